#pragma once
// TQvlLinker: one run of the sparse-learning program Quorvel for an Ophrix
// analysis of one clade. It makes the run's numbered input and output
// folders under a root folder, has its input preparer write the gene
// alignments, writes the tree and the clade list, runs Quorvel through the
// outside-program base (arguments, never a shell; Stop ends it with 999),
// keeps the run log beside the results and collects them by kind.
//
// Execute runs on the caller's thread (the run's worker) and never raises:
// the outcome is ErrorCode(), Succeeded() and the run log. The results
// commands (show, save, clear) run on the user-interface thread and reach
// the windows through IQvlResultsHost.
//
// Quorvel is no public package: its path is a setting of the installation,
// Quorvel= in the [Outside Programs] section of the settings file.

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
#include "results/captions/caption_sources.h"

namespace zova {

inline constexpr char QvlProgramSection[] = "Outside Programs";
inline constexpr char QvlProgramKey[] = "Quorvel";
// Key's value (trimmed) in the [Outside Programs] section of the preferences
// file, read when asked so that a value added while the program runs is used;
// "" without the file or the key.
std::string ReadQvlSetting(const char* Key);
// The Quorvel program: the override when set (tests), else the setting;
// "" when neither is set.
std::string GetQvlExePath();
// Tests point runs at a stand-in; "" clears the override.
void SetQvlExePathOverride(const std::string& Path);
// "" when Path names an executable file; else what is wrong and which
// setting to fill.
std::string QvlExecutableProblem(const std::string& Path);

class TQvlLinker;
class TAnalysisInfo;
class TProcessPack;

// What the results commands need of the windows.
class IQvlResultsHost {
 public:
  enum class TAnswer { Yes, No, Cancel };
  virtual ~IQvlResultsHost() = default;
  // A text result, as a page of the text editor titled Title.
  virtual void ShowTextPage(const std::vector<std::string>& Lines, const std::string& Title) = 0;
  virtual void CloseTextPage(const std::string& Title) = 0;
  // The run's model grid (its caption from the link) in the image viewer.
  virtual void ShowGridImage(TQvlLinker& Link, const std::string& Title) = 0;
  virtual void CloseGridImage(TQvlLinker& Link) = 0;
  // A folder to save into; "" when the user gave up.
  virtual std::string ChooseFolder() = 0;
  // Unsaved results are about to go: Yes saves first, No discards, Cancel keeps them.
  virtual TAnswer AskSaveBeforeClear() = 0;
  // Some saved names are taken: Yes overwrites, No numbers the files, Cancel saves nothing.
  virtual TAnswer AskOverwrite() = 0;
  virtual void ShowError(const std::string& Message) = 0;
};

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
  // A results-menu command by its caption: a result's display name shows
  // it, QvlSaveResultsCommand saves, QvlClearResultsCommand clears. False
  // for a caption no result has, or a result whose file is gone. Cleared
  // tells whether the results went (not when the user kept them or a save
  // before clearing did not complete): only then may the link be freed.
  bool DoResultsCommand(const std::string& Caption, IQvlResultsHost& Host, bool& Cleared);
  // The path of the result with that display name; "" when none.
  std::string GetFilePath(const std::string& DisplayName) const;
  // The last ".png" among the results; "" when none.
  std::string GetGridImageFile() const;
  // What the grid's caption says of this run.
  TOphrixCaptionFacts CaptionFacts() const;
  // Set by the options dialog: the grid's rows (taxa) and columns (groups).
  int32_t NumGridRows = 0, NumGridColumns = 0;
  // The run's descriptor, owned with its request (one Ophrix process): its
  // summary holds the settings rows ("name=value"), the start time and,
  // after the input was prepared, the numbers of files and sequences.
  void AttachAnalysisInfo(const std::vector<std::string>& SettingsRows);
  TAnalysisInfo* AnalysisInfo() const { return FAnalysisInfoOwned.get(); }

  bool ComputeCmdArgs(const TStringList& Options, TStringList& Args) override;
  void UpdateStatus(const std::string& Status) override { FLog.Add(Status); }

 private:
  void PrepareAndRun();
  void CopyDataToExecEnvironment();
  void CleanupTempFiles();
  // Saves through Host; true when every result was copied.
  bool SaveResultsThrough(IQvlResultsHost& Host);
  bool ClearResultsThrough(IQvlResultsHost& Host);
  TStringList FLog;
  std::vector<TQvlResultFile> FResultsFiles;
  std::string FInputDir, FOutputDir, FTreeFile, FCladeListFile, FAlignmentListFile;
  int32_t FNumFiles = 0, FNumSequences = 0;
  bool FSucceeded = false;
  bool FResultsUnsaved = false;
  uint64_t FId;
  // The descriptor unlinks from its request, so it goes first.
  std::unique_ptr<TProcessPack> FProcessPack;
  std::unique_ptr<TAnalysisInfo> FAnalysisInfoOwned;
};

// The finished runs whose results the main window offers.
using TQvlLinkList = TAppLinkList<TQvlLinker>;
TQvlLinkList& QvlAppLinksList();

inline constexpr char QvlSaveResultsCommand[] = "Save Results to File System...";
inline constexpr char QvlClearResultsCommand[] = "Clear Results";
// The results menu of a finished run: each result (display name, its file
// name without extension as hint), then saving and clearing. An item's
// caption is its command.
std::vector<TResultsMenuItem> QvlResultsMenuItems(const TQvlLinker& Link);

}  // namespace zova
