// TZovaForm: the analysis commands. Each runs the common procedure of
// analysis_commands.h over the main window's data and questions.
#include <QAction>

#include "app/shell/analysis_commands.h"
#include "app/shell/composition_commands.h"
#include "app/zova_form.h"
#include "data/command_data.h"
#include "data/data_services.h"
#include "explorers/sequence/seq_explorer_state.h"
#include "launch/composition_threads.h"
#include "platform/dialogs.h"
#include "results/ui/write_output_dlg.h"

namespace zova {

namespace {

class TCommandHost : public IAnalysisCommandHost {
 public:
  TCommandHost(TZovaForm& Form, std::string Action) : F(Form), FAction(std::move(Action)) {}
  bool MultithreadedCalcIsRunning() const override { return F.MultithreadedCalcIsRunning; }
  // The command is its own continuation: a file chosen here may finish
  // reading later, and the command then runs again on the new data.
  bool AskUserToActivateDataFile() override {
    TZovaForm* form = &F;
    const std::string action = FAction;
    return F.AskUserToActivateDataFile([form, action](TDataFileInfo&) { form->RunAnalysisCommand(action, nullptr); });
  }
  bool HasSequenceData() const override { return F.HasSequenceData(); }
  bool HasDistanceData() const override { return F.HasDistanceData(); }
  bool HasNucleotideData() const override { return F.HasNucleotideData(); }
  bool HasCodonData() const override { return F.HasCodonData(); }
  bool AskUserToSpecifyCodons() override { return F.AskUserToSpecifyCodons(); }

 private:
  TZovaForm& F;
  std::string FAction;
};

}  // namespace

void TZovaForm::RunAnalysisCommand(const std::string& Name, QObject* Sender) {
  const TAnalysisCommand* command = FindAnalysisCommand(Name);
  if (!command) {
    // Every analysis action comes from the command table: this is a fault of ours.
    Dialogs().MessageDlg("Application error: no analysis is bound to the command \"" + Name + "\".",
                         TMsgDlgType::mtError, {mbOK}, 0);
    return;
  }
  TCommandSender sender;
  if (auto* action = qobject_cast<QAction*>(Sender)) {
    sender.HasSender = true;
    sender.Caption = action->text().toStdString();
    // The variant detail view's actions carry the variant's site.
    sender.IsDiagnosisMLAction = sender.Caption == DiagnosisAncMLCaption;
    const QVariant site = action->property(DiagnosedSiteProperty);
    if (site.isValid()) sender.DiagnosedSite = site.toInt();
  }
  TCommandHost host(*this, Name);
  zova::RunAnalysisCommand(*command, host, sender);
}

void TZovaForm::AnalyzeLbsUserTreeActionExecute(QObject* Sender) { RunAnalysisCommand("AnalyzeLbsUserTree", Sender); }

void TZovaForm::ComputeCompositionStats(TCompositionStat Stat) {
  // Without data the command asks for a file and runs again once it is read.
  if (!HasActiveData()) {
    if (!AskUserToActivateDataFile([this, Stat](TDataFileInfo&) { ComputeCompositionStats(Stat); })) return;
    if (!HasActiveData()) return;
  }
  TCompositionDataFacts facts;
  facts.HasSequenceData = HasSequenceData();
  facts.HasNucleotideData = HasNucleotideData();
  facts.HasCodonData = HasCodonData();
  facts.HasAminoAcidData = HasAminoAcidData();
  facts.TranslatedView = VS_SeqDataExplorer && VS_SeqDataExplorer->DispTranslated;
  if (const std::string refusal = CompositionCommandRefusal(Stat, facts); !refusal.empty()) {
    Dialogs().ShowMessage(refusal);
    return;
  }
  // The last output kind chosen is offered again.
  static TExportType lastKind = EXexcelXmlDisp;
  try {
    std::string fileName = CompositionOutputFileName(Stat, DataFileNameOnly());
    const bool hideSites = !VS_SeqDataExplorer || VS_SeqDataExplorer->CurAttrDisp == zovNone;
    auto* view = dynamic_cast<TVS_SeqDataExplorer*>(VS_SeqDataExplorer);
    TWriteOutputDlg& dlg = WriteOutputDlg();
    // The nucleotide command offers the sites choice used last.
    if (Stat == TCompositionStat::NucComposition && view)
      dlg.SetSitesChoice(CompositionSitesPreset(view->StatsHighlightedSitesOnly, false));
    const TCommandData started = TCommandData::OfActiveData();
    const TExportType kind = PromptUserWriteOutput(fileName, hideSites, lastKind);
    if (kind == EXnone) return;
    // The report is of the data the command started on (and their view).
    if (!started.StillActive()) {
      Dialogs().ShowMessage(MsgDataChangedDuringPrompt);
      return;
    }
    if (view && !hideSites) {
      // The reports count all selected sites or the highlighted ones.
      if (dlg.GetIsUseUnhighlightedSites()) {
        Dialogs().ShowMessage(CompositionUnhighlightedRefusal);
        return;
      }
      view->StatsHighlightedSitesOnly = dlg.GetIsUseHighlightedSites();
      view->StatsAllSelectedSites = !view->StatsHighlightedSitesOnly;
    }
    lastKind = kind;
    LaunchCompositionStatsThread(started.Reader(), Stat, fileName, kind);
  } catch (const std::exception& e) {
    ShowCommandError(CompositionErrorPrefix(Stat), e);
  }
}

}  // namespace zova
