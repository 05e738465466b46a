// Start-up of the likelihood results' helpers: the Tree Explorer's model
// table is presented by the model-selection results; tables that engine code
// writes out ask for their form in the output dialog; the likelihood
// launchers let the user define an outgroup in the Taxa/Groups dialog.

#include <QPointer>
#include <memory>

#include "app/app_result_display.h"
#include "app/zova_form.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "launch/ml_launch_support.h"
#include "mlanalysis/lbs_time_tree.h"
#include "mlanalysis/model_test_results.h"
#include "platform_qt/command_dialog.h"
#include "results/caption_engine/legend_generator.h"
#include "results/tables/output_choice.h"
#include "results/tables/output_prompt.h"
#include "results/tables/results_exporters.h"
#include "results/ui/write_output_dlg.h"
#include "treeexplorer/rate_results_display.h"

namespace zova {

namespace {

class TModelTestPresenter final : public IModelTestPresenter {
 public:
  explicit TModelTestPresenter(TAnalysisInfo& Info) : FResults(Info) {}
  std::unique_ptr<TMatrixExport> TakeMatrixExport() override { return FResults.TakeMatrixExport(); }
  std::string CaptionHtml() override { return FResults.GetCaptionExpert().GenerateLegend(); }

 private:
  TModelTestResults FResults;
};

// The Taxa/Groups dialog of the active data, opened on its outgroup page.
class TTaxaGpsOutgroupEditor final : public IOutgroupEditor {
 public:
  bool EditOutgroup() override {
    TTaxaGpsDlg* dlg = TaxaGpsDlg ? TaxaGpsDlg.data() : CreateTaxaGpsDlg(ZovaForm);
    if (!dlg) return false;
    dlg->FillGroupTreeViewFromOtuInfo(true);
    dlg->JumpToOutgroupPage();
    dlg->State().OutgroupSelectionMode = true;
    int result = QDialog::Rejected;
    // The dialog goes with its data: none were chosen.
    if (!RunCommandDialog(dlg, &result)) return false;
    dlg->State().OutgroupSelectionMode = false;
    dlg->JumpToTaxaPage();
    return result == QDialog::Accepted;
  }
  int32_t NumActiveOutgroupMembers() const override {
    return D_InputSeqData && D_InputSeqData->GetOtuInfos() ? D_InputSeqData->GetOtuInfos()->NumActiveOutgroupMembers()
                                                           : 0;
  }
};

TTaxaGpsOutgroupEditor& OutgroupEditor() {
  static TTaxaGpsOutgroupEditor editor;
  return editor;
}

}  // namespace

void InstallLikelihoodResults() {
  SetModelTestPresenterFactory([](TAnalysisInfo& Info) -> std::unique_ptr<IModelTestPresenter> {
    return std::make_unique<TModelTestPresenter>(Info);
  });
  // Only the families the table can take are offered, for this question.
  SetOutputPrompt([](std::string& FileName, bool HideSites, TExportType Default, const TExportTypeSet& Allowed) {
    TWriteOutputDlg& dlg = WriteOutputDlg();
    std::vector<TExportType> removed;
    for (const TOutputChoice& c : OutputChoices())
      if (!Allowed.Contains(c.DisplayKind) && !Allowed.Contains(c.SaveKind) && dlg.Choices().IsAllowed(c.DisplayKind)) {
        dlg.Disallow(c.DisplayKind);
        removed.push_back(c.DisplayKind);
      }
    const TExportType chosen = PromptUserWriteOutput(FileName, HideSites, Default);
    for (TExportType k : removed) dlg.Allow(k);
    return chosen;
  });
  SetOutgroupEditor(&OutgroupEditor());
  // Tree sessions with a little-bootstraps time tree read it back.
  InstallLbsTimeTreeReader();
}

void UninstallLikelihoodResults() {
  SetModelTestPresenterFactory({});
  SetOutputPrompt({});
  SetOutgroupEditor(nullptr);
}

}  // namespace zova
