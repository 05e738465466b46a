// TZovaForm: the analysis commands. Each runs the common procedure of
// analysis_commands.h over the main window's data and questions.
#include <QAction>

#include "app/shell/analysis_commands.h"
#include "app/zova_form.h"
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
    NotAvailableYet(Name);
    return;
  }
  TCommandSender sender;
  if (auto* action = qobject_cast<QAction*>(Sender)) {
    sender.HasSender = true;
    sender.Caption = action->text().toStdString();
  }
  TCommandHost host(*this, Name);
  zova::RunAnalysisCommand(*command, host, sender);
}

void TZovaForm::AnalyzeLbsUserTreeActionExecute(QObject* Sender) { RunAnalysisCommand("AnalyzeLbsUserTree", Sender); }

void TZovaForm::ComputeCompositionStats(TCompositionStat Stat) {
  if (!HasSequenceData()) {
    Dialogs().ShowMessage("Composition statistics require sequence data.");
    return;
  }
  std::string FileName = DataFileNameOnly();
  const TExportType Kind = PromptUserWriteOutput(FileName, true, EXtext);
  if (Kind == EXnone) return;
  LaunchCompositionStatsThread(Stat, FileName, Kind);
}

}  // namespace zova
