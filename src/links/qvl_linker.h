#pragma once
// TQvlLinker: one run of the sparse-learning program Quorvel for an Ophrix
// analysis of one clade. It makes the run's numbered input and output
// folders under a root folder, has its input preparer write the gene
// alignments, writes the tree and the clade list, runs Quorvel through the
// outside-program base (arguments, never a shell; Stop ends it with 999),
// keeps the run log beside the results and collects them by kind.
//
// Execute runs on the caller's thread (the run's worker) and never raises:
// the outcome is ErrorCode(), Succeeded() and the run log. User-interface
// work on the results (showing, saving, clearing) is not here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/string_list.h"
#include "links/app_link.h"
#include "links/iqtree_wizard_rules.h"
#include "links/qvl_input_preparers.h"
#include "links/qvl_results.h"
#include "links/qvl_upload.h"

namespace zova {

class TQvlLinker : public TAppLink {
 public:
  TQvlLinker();
  ~TQvlLinker() override;

  // Set before Execute.
  std::string RootDir;  // the per-user QVL root folder
  std::string DataSource = "FASTA_FILES";
  std::string TargetNodeName;
  std::string NewickText;
  int32_t CladeSize = 0;
  std::vector<std::pair<std::string, std::string>> CommandOptions;
  // Made by the run's thread for the data source; its target folders come
  // from InputDir() after InitializeQvlExecutionDir.
  std::unique_ptr<IPrepareQvlInputData> InputPreparer;

  // Makes the numbered input and output folders and finds the executable;
  // false with the reason in the log.
  bool InitializeQvlExecutionDir();
  // One run (see the header comment).
  void Execute();

  bool Succeeded() const { return FSucceeded; }
  const TStringList& Log() const { return FLog; }
  const std::vector<TQvlResultFile>& ResultsFiles() const { return FResultsFiles; }
  const std::string& InputDir() const { return FInputDir; }
  const std::string& OutputDir() const { return FOutputDir; }
  std::string GetInputAlignmentsPath() const { return FInputDir + "/" + QvlAlignmentsFolderName; }
  int32_t NumFiles() const { return FNumFiles; }
  int32_t NumSequences() const { return FNumSequences; }
  // Removes the input folder; false when it was missing or could not go.
  bool RemoveTempExecutionDir();

  // ---- the results after the run (user-interface thread) ----
  enum class TOverwrite { Yes, No, Cancel };
  // Copies every result into Folder (made when missing) under its saved
  // name. When one of those names is taken, AskOverwrite decides: Yes
  // overwrites, No saves every file with "-n" before its extension (the
  // first n free for all), Cancel saves nothing. True when all were copied;
  // raises EZovaError naming a folder or file that cannot be written.
  bool SaveResultsFiles(const std::string& Folder, const std::function<TOverwrite()>& AskOverwrite);
  bool ResultsUnsaved() const { return FResultsUnsaved; }
  // Names this run while it lives, whatever other runs come and go.
  uint64_t Id() const { return FId; }
  // Deletes the results and the output folder.
  void CloseResultsFiles();

  bool ComputeCmdArgs(const TStringList& Options, TStringList& Args) override;
  void UpdateStatus(const std::string& Status) override { FLog.Add(Status); }

 private:
  void PrepareAndRun();
  void CopyDataToExecEnvironment();
  void CleanupTempFiles();
  TStringList FLog;
  std::vector<TQvlResultFile> FResultsFiles;
  std::string FInputDir, FOutputDir, FTreeFile, FCladeListFile, FAlignmentListFile;
  int32_t FNumFiles = 0, FNumSequences = 0;
  bool FSucceeded = false;
  bool FResultsUnsaved = false;
  uint64_t FId;
};

inline constexpr char QvlSaveResultsCommand[] = "Save Results to File System...";
inline constexpr char QvlClearResultsCommand[] = "Clear Results";
// The results menu of a finished run: each result (display name, its file
// name without extension as hint), then saving and clearing. An item's
// caption is its command.
std::vector<TResultsMenuItem> QvlResultsMenuItems(const TQvlLinker& Link);

}  // namespace zova
