/*
 * Fills an analysis descriptor from the active sequence data, with a separate preparation for
 * distance, parsimony and likelihood runs. The three share one pattern: a TDataPreparation on the
 * stack holds the data set and points its progress at the run, a data routine fills the
 * descriptor, and the destructor takes the progress reference off again. The likelihood path
 * settles the user tree first and takes hold of the data afterwards.
 */
#include "launch/launch_data.h"

#include <fstream>

#include "analysis/analysis_info.h"
#include "analysis/on_screen_tree.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/result_kinds.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/private_folder.h"
#include "data/command_data.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"
#include "platform/dialogs.h"

namespace zova {

TDataPreparation::TDataPreparation(const TAnalysisInfo& Info, IRuntimeProgress* Progress)
    : FData(TSeqDataReader::OfActiveSet()) {
  // Both checks come before SetProgress because a constructor that throws gets no destructor call,
  // so nothing would take Progress off the set again.
  if (!FData) throw EZovaError("This analysis requires sequence data.");
  if (!Info.TaxaSourceIsActive()) throw EZovaError(MsgDataChangedDuringPrompt);
  FData->SetProgress(Progress);
}

// The data set can live longer than the run, so it must not keep a pointer to the run's progress
// object.
TDataPreparation::~TDataPreparation() { FData->SetProgress(nullptr); }

void PrepareDistanceSubset(TAnalysisInfo& Info, const TOtuInfoList& Taxa) {
  TDataPreparation Preparation(Info, Info.GetARP());
  TD_InputSeqData& Data = Preparation.Data();
  int32_t NoOfTaxa = 0, NoOfSites = 0;
  Info.MyDistSeqData.Clear();
  Info.SiteNumbers = PrepareDataForDistAnalysis(Data, Info.SubsetOptions, Info.MyDistSeqData, Taxa, NoOfTaxa, NoOfSites,
                                                Info.MyLabelsUsed, Info.RecodeScheme, Info.SiteCoverage());
  Info.DistCodeTable = Data.GetCodeTable();
  // The counts pass through locals, so when the preparation raises, NoOfSeqs and NoOfSites keep
  // their earlier values although MyDistSeqData is already cleared.
  Info.NoOfSeqs = NoOfTaxa;
  Info.NoOfSites = NoOfSites;
}

// Unlike the distance preparation, this one takes its taxa from Info.MyUsedOtuInfos, which must be
// filled before the call.
void PrepareParsimonySubset(TAnalysisInfo& Info) {
  TDataPreparation Preparation(Info, Info.GetARP());
  TD_InputSeqData& Data = Preparation.Data();
  int32_t NoOfTaxa = 0, NoOfSites = 0, InfoSites = 0, Const = 0;
  Info.MySiteData.Clear();
  Info.SiteNumbers =
      PrepareDataForParsimAnalysis(Data, Info.SubsetOptions, Info.MySiteData, Info.MyUsedOtuInfos, NoOfTaxa, NoOfSites,
                                   InfoSites, Const, Info.MyLabelsUsed, Info.RecodeScheme, Info.SiteCoverage());
  Info.NoOfSeqs = NoOfTaxa;
  Info.NoOfSites = NoOfSites;
  Info.NoOfInfoSites = InfoSites;
  Info.ConstContribute = Const;
}

namespace {

// The tree on screen as the run's tree file, in a private folder that goes
// when the tree has been read (the descriptor keeps its text); false, with
// a message shown, when no Tree Explorer shows a tree any more.
bool WriteOnScreenTreeFile(TAnalysisInfo& Info, TPrivateFolder& Folder) {
  TOnScreenTree Tree;
  if (!GetOnScreenTree(Tree)) {
    Dialogs().ShowMessage(
        "No Tree Explorer shows a tree any more. Open the tree in a Tree Explorer, or choose a tree file in the "
        "analysis options.");
    return false;
  }
  Folder = TPrivateFolder(std::string(), "zova-tree-");
  const std::string File = Folder.File("tree_explorer_tree.nwk");
  std::ofstream Out(File);
  Out << Tree.Newick << '\n';
  // The stream is buffered, so a full disk may show up as late as the close; testing Out after it
  // catches that too.
  Out.close();
  if (!Out) throw EZovaError("The tree of the Tree Explorer could not be written to " + File);
  Info.UserTreeFile = File;
  if (Info.MyTreePack) Info.MyTreePack->TreeFile = File;
  return true;
}

}  // namespace

bool PrepareLikelihoodSubset(TAnalysisInfo& Info, TRuntimeProgress& Progress, TDistTreeDlgOption Kind,
                             bool UserTreeRequired) {
  Progress.Show();
  Progress.WriteAnalysisOptionsToStdOut();
  Progress.AddRunStatusInfo("Status", "Preparing data");
  Progress.Refresh();
  Info.GetSeqStrings().Clear();
  // Declared at function level so that the folder still exists when GetUserTreeInput reads the
  // file; the early returns remove it as well.
  TPrivateFolder OnScreenTreeFolder;
  if (TreePackHas(Info, ttUserTree) && Info.HasStringSetting("Tree to Use") &&
      Info.GetStringSetting("Tree to Use") == UseOnScreenTreeItem && !WriteOnScreenTreeFile(Info, OnScreenTreeFolder))
    return false;
  // The variant service's runs bring their own reference tree (set by the launcher).
  if (TreePackHas(Info, ttUserTree) && !Info.IsQuenbyAnalysis &&
      !Info.GetUserTreeInput(Kind, Info.UserTreeFile, &Progress, nullptr, ttNJ, UserTreeRequired))
    return false;
  // Taken after the tree step, so data replaced during that step is caught by the constructor's
  // check of the taxa source.
  TDataPreparation Preparation(Info, &Progress);
  if (!Progress.GetIsVisible()) Progress.Show();
  Info.SiteNumbers = PrepareDataForMLAnalysis(Preparation.Data(), &Info, Info.NeedsMissingDataCounted());
  return true;
}

}  // namespace zova
