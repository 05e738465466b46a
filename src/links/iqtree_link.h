#pragma once
// IQ-TREE 2 as an outside program: tree inference with optional bootstrap,
// or model selection. The link names every file of a run (all inside the
// run's private folder), turns the options grid's "flag=value" lines into
// IQ-TREE's arguments, runs the program through the link base, reads the
// report afterwards and serves the results (trees, text files, likelihood
// map, saving to a folder, clean-up) through a host the windows provide.
//
// The program is the setting IQTreeProgram() ("iqtree2", Debian package
// iqtree), found along PATH; it is never a private file made executable.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/private_folder.h"
#include "common/published_properties.h"
#include "common/string_list.h"
#include "links/app_link.h"

namespace zova {

// The program run for IQ-TREE 2 (a name looked up along PATH, or a path);
// tests point it at a stand-in.
std::string& IQTreeProgram();
inline constexpr char MsgIQTreeMissing[] = "IQ-TREE 2 is not installed (Debian package iqtree)";
// Whether the IQ-TREE program is there; Msg says why not.
bool ExtractIQTreeFiles(std::string& Msg);

inline constexpr char IQTreeResultPrefix[] = "IQTree-2-result";

class TIQTreeLink;

// What the results commands need of the windows.
class IIQTreeResultsHost {
 public:
  virtual ~IIQTreeResultsHost() = default;
  // Brings the run's Tree Explorer to the front on the tab of its inferred
  // (Consensus false) or consensus tree; nothing when there is none.
  virtual void ShowTreeTab(TIQTreeLink& Link, bool Consensus) = 0;
  // Opens a text file in the text editor and focuses it.
  virtual void OpenTextFile(const std::string& Path) = 0;
  // Shows a picture (SVG) in the browser.
  virtual void ShowPicture(const std::string& Path, const std::string& Title) = 0;
  // A folder to save into; "" when the user gave up.
  virtual std::string ChooseFolder(const std::string& StartFolder) = 0;
  // Closes the run's Tree Explorer (which then calls TreeViewerClosed), or
  // false when the run has none.
  virtual bool CloseTreeViewer(TIQTreeLink& Link) = 0;
};

class TIQTreeLink : public TAppLink, public IPublishedProperties {
 public:
  // A run whose files live in a new private folder under ParentFolder.
  explicit TIQTreeLink(const std::string& ParentFolder);
  // A link that only checks option lists: no folder, never deletes a file.
  static std::unique_ptr<TIQTreeLink> CreateArgsValidator();
  // A link that runs in a folder its caller owns (and cleans up).
  static std::unique_ptr<TIQTreeLink> CreateInFolder(const std::string& Folder);
  ~TIQTreeLink() override;

  // Builds the arguments of Options; false with Msg (the run log) when they
  // cannot be built. Nothing of Options stays in the link.
  bool ValidateCmdArgs(const TStringList& Options, std::string& Msg);
  bool ComputeCmdArgs(const TStringList& Options, TStringList& Args) override;
  const TStringList& GetOptions() const override { return FOptions; }
  void SetOptions(const TStringList& Options) { FOptions.Assign(Options); }
  void AppNewLine(const std::string& NewLine) override;
  void UpdateStatus(const std::string& Status) override;
  // Runs the program with exactly these arguments instead of the options
  // (the user-tree analysis builds its own).
  void SetExplicitArgs(std::vector<std::string> Args) { FExplicitArgs = std::move(Args); }

  // Records the start, lists the options, runs the program, then loads the report.
  void Execute();

  bool FIsTreeSearch = false;
  bool FFixedModel = false;
  bool FHasUnsavedResults = true;
  std::string FUserTreeFile;  // the run's own copy (the run's taxon names)
  TStringList FTreeInfo;
  // The real taxon names; the run's files call them T1, T2, ...
  TStringList TaxonNames;
  // A number that identifies the link for as long as it lives.
  uint64_t Id() const { return FId; }

  // ---- Files ----
  const std::string& Folder() const { return FFolder.Path(); }
  std::string PrefixPath() const { return FPrefix + FIncrement; }
  const std::string& Increment() const { return FIncrement; }
  std::string ResultsPrefix() const { return std::string(IQTreeResultPrefix) + FIncrement; }
  std::string InputNexusFile() const { return PrefixPath() + ".nex"; }
  std::string PartitionsFile() const { return PrefixPath() + "_partitions.nex"; }
  std::string TreeFile() const { return FTreeFile; }
  void SetTreeFile(const std::string& Path) { FTreeFile = Path; }
  std::string ReportFile() const { return PrefixPath() + ".iqtree"; }
  std::string BranchLikelihoodsFile() const { return PrefixPath() + ".mldist"; }
  std::string RunLogFile() const { return PrefixPath() + ".log"; }
  std::string ConsensusTreeFile() const { return PrefixPath() + ".contree"; }
  std::string SplitsFile() const { return PrefixPath() + ".splits.nex"; }
  std::string LikelihoodMapFile() const { return PrefixPath() + ".lmap.svg"; }
  int32_t NumTreeFiles() const;
  const TStringList& Report() const { return FReport; }
  const TStringList& RunLog() const { return FRunLog; }

  // ---- Report values (caption templates) ----
  std::string LogLikelihoodStr() const { return ReportValue("Log-likelihood of the tree:", false); }
  std::string ConsensusLogLikelihoodStr() const { return ReportValue("Log-likelihood of consensus tree:", false); }
  std::string AnalysisTypeStr() const { return ReportValue("Type of analysis:", true); }
  int32_t NumBootReps() const;
  std::string BootstrapTestCitation() const;
  std::string ModelTestCitation() const { return FFixedModel ? std::string() : "ModelFinderCitation"; }
  std::string IQTreeCitation() const { return "IQTree2Citation"; }
  // The values above (with CommandLine and ResultsPrefix) as the IQ-TREE
  // caption template reads them.
  std::string PublishedClassName() const override { return "TIQTreeLink"; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override;
  bool PublishesProperty(std::string_view Name) const override;
  std::vector<std::string> PublishedPropertyNames() const override;

  // ---- Results commands ----
  static constexpr char InferredTreeCommand[] = "Inferred ML Tree";
  static constexpr char ConsensusTreeCommand[] = "Bootstrap Consensus Tree";
  static constexpr char BranchLikelihoodCommand[] = "Branch Likelihoods";
  static constexpr char SplitsCommand[] = "Tree Splits";
  static constexpr char LogFileCommand[] = "IQ-TREE2 Run Log";
  static constexpr char SummaryCommand[] = "Analysis Summary";
  static constexpr char QuartetsCommand[] = "Likelihood Map (Quartets)";
  static constexpr char SaveResultsCommand[] = "Save Results to File System...";
  static constexpr char CloseCommand[] = "Clear Results";

  // Runs a command by its caption; false for an unknown caption. Cleared
  // tells whether "Clear Results" let the results go (not when the user
  // cancelled or a save did not complete): only then may the link be freed.
  bool DoResultsCommand(const std::string& Caption, IIQTreeResultsHost& Host, bool& Cleared);
  // Copies the result files into a folder the user picks; true when they
  // were saved (false when cancelled or failed).
  bool SaveResultsFiles(IIQTreeResultsHost& Host);
  void CleanupFiles();
  // The run's Tree Explorer went away.
  void TreeViewerClosed() { FHasTreeViewer = false; }
  void SetHasTreeViewer(bool Value) { FHasTreeViewer = Value; }
  bool HasTreeViewer() const { return FHasTreeViewer; }

 private:
  TIQTreeLink();
  void InitFiles();
  std::string ReportValue(const std::string& Key, bool ToEnd) const;
  bool BuildArgs(const TStringList& Options, TStringList& Args);
  bool BuildProgramArgs(std::vector<std::string>& Args) override;
  bool RunCommand(const std::string& Caption, IIQTreeResultsHost& Host, bool& Cleared);

  uint64_t FId;
  TPrivateFolder FFolder;
  std::string FPrefix;
  std::string FIncrement;
  std::string FTreeFile;
  bool FCleanupOnDestroy = true;
  bool FHasTreeViewer = false;
  TStringList FOptions;
  TStringList FReport;
  TStringList FRunLog;
  std::vector<std::string> FExplicitArgs;
};

// The thread of a link run: forwards the link's output to the progress
// window and stops the program on Stop.
class TIQTreeLinkThread : public TAppLinkThread {
 public:
  explicit TIQTreeLinkThread(std::unique_ptr<TIQTreeLink> Link);
  ~TIQTreeLinkThread() override;
  std::string AnalysisDescription() const override { return "IQ-TREE 2"; }
  TIQTreeLink* Link() const { return FLink.get(); }
  std::unique_ptr<TIQTreeLink> ReleaseLink();
  std::string MessagesLogText() const { return FThreadLog.Text(); }
  int32_t PauseAfterRunMs = 500;

 protected:
  void Execute() override;

 private:
  bool RunTargetApplication();
  std::unique_ptr<TIQTreeLink> FLink;
  TStringList FThreadLog;
};

// The "name=value" lines of additional command flags typed by the user:
// "-a 1 -b" gives "-a=1" and "-b=". Raises "unable to parse additional
// command flags" for text that cannot be split.
TStringList ParseCustomFlags(const std::string& Text);

}  // namespace zova
