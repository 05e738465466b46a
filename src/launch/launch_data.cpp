#include "launch/launch_data.h"

#include "analysis/analysis_info.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/result_kinds.h"
#include "common/errors.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"

namespace zova {

TDataProgressLink::TDataProgressLink(IRuntimeProgress* Progress) {
  if (D_InputSeqData) D_InputSeqData->SetProgress(Progress);
}

TDataProgressLink::~TDataProgressLink() {
  if (D_InputSeqData) D_InputSeqData->SetProgress(nullptr);
}

namespace {

TD_InputSeqData& ActiveSeqData() {
  if (!D_InputSeqData) throw EZovaError("This analysis requires sequence data.");
  return *D_InputSeqData;
}

}  // namespace

void PrepareDistanceSubset(TAnalysisInfo& Info, const TOtuInfoList& Taxa) {
  TD_InputSeqData& Data = ActiveSeqData();
  TDataProgressLink Link(Info.GetARP());
  int32_t NoOfTaxa = 0, NoOfSites = 0;
  Info.MyDistSeqData.Clear();
  Info.SiteNumbers = PrepareDataForDistAnalysis(Data, Info.SubsetOptions, Info.MyDistSeqData, Taxa, NoOfTaxa, NoOfSites,
                                                Info.MyLabelsUsed, Info.RecodeScheme, Info.SiteCoverage());
  Info.NoOfSeqs = NoOfTaxa;
  Info.NoOfSites = NoOfSites;
}

void PrepareParsimonySubset(TAnalysisInfo& Info) {
  TD_InputSeqData& Data = ActiveSeqData();
  TDataProgressLink Link(Info.GetARP());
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

bool PrepareLikelihoodSubset(TAnalysisInfo& Info, TRuntimeProgress& Progress, TDistTreeDlgOption Kind,
                             bool UserTreeRequired) {
  Progress.Show();
  Progress.WriteAnalysisOptionsToStdOut();
  Progress.AddRunStatusInfo("Status", "Preparing data");
  Progress.Refresh();
  Info.GetSeqStrings().Clear();
  // The variant service's runs bring their own reference tree (set by the launcher).
  if (TreePackHas(Info, ttUserTree) && !Info.IsQuenbyAnalysis &&
      !Info.GetUserTreeInput(Kind, Info.UserTreeFile, &Progress, nullptr, ttNJ, UserTreeRequired))
    return false;
  TD_InputSeqData& Data = ActiveSeqData();
  if (!Progress.GetIsVisible()) Progress.Show();
  TDataProgressLink Link(&Progress);
  Info.SiteNumbers = PrepareDataForMLAnalysis(Data, &Info, Info.NeedsMissingDataCounted());
  return true;
}

}  // namespace zova
