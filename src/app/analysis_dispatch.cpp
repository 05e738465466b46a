// Connects the main window's analysis commands to the analysis dispatcher:
// each command's request becomes a process pack handed to PerformAnalysis,
// and the descriptors learn the active data type from the main window, which
// also knows the type chosen in the prototyper run mode.
#include <fmt/format.h>

#include "alignment/align_command.h"
#include "analysis/analysis_host.h"
#include "analysis/analysis_info.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_launchers.h"
#include "analysis/process_pack.h"
#include "platform/dialogs.h"
#include "app/shell/analysis_commands.h"
#include "app/shell/completion_handlers.h"
#include "launch/launch_support.h"
#include "app/zova_form.h"
#include "explorers/ui/dist_data_explorer.h"

namespace zova {

namespace {

class TMainWindowAnalysisHost : public IAnalysisHost {
 public:
  TSnTokenCode GetDataType() const override {
    return ZovaForm ? ZovaForm->DataType() : FDefault.GetDataType();
  }
  bool GetIsCodingData() const override { return ZovaForm ? ZovaForm->HasCodonData() : FDefault.GetIsCodingData(); }
  std::string GetCodeTableName() const override {
    if (!ZovaForm) return FDefault.GetCodeTableName();
    const std::string name = ZovaForm->GetCodeTableName();
    return name.empty() ? FDefault.GetCodeTableName() : name;
  }

 private:
  TDefaultAnalysisHost FDefault;
};

TMainWindowAnalysisHost MainWindowAnalysisHost;

// A family whose computation is not installed yet still asks for its
// options, so every command reaches the options dialog; after OK the run
// stops with a note. Installed launchers replace these.
void OptionsOnlyLauncher(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TAnalysisInfo info(Kind, &Pack);
  if (!info.GetAnalysisOptions(Kind)) return;
  Dialogs().MessageDlg(fmt::format("The options of \"{}\" were accepted, but this version of ZOVA cannot run the "
                                   "analysis yet.",
                                   OperationTypeString(Kind)),
                       TMsgDlgType::mtInformation, {mbOK}, 0);
}

void InstallOptionsOnlyLaunchers() {
  for (size_t i = 0; i < EnumMemberCount<TAnalysisLauncher>; ++i) {
    const auto launcher = static_cast<TAnalysisLauncher>(i);
    // The tumour analysis has an options dialog of its own.
    if (launcher == alTumivar || HasLauncher(launcher)) continue;
    RegisterLauncher(launcher, OptionsOnlyLauncher);
  }
}

}  // namespace

void InstallAnalysisDispatch() {
  SetAnalysisHost(&MainWindowAnalysisHost);
  SetAnalysisDispatcher([](const TAnalysisRequest& Request) {
    // The command owns its pack; it is freed when PerformAnalysis returns.
    TProcessPack pack;
    for (TProcessType t : Request.ProcessTypes) pack.AddProcessType(t);
    pack.CommonName = Request.CommonName;
    pack.QuenbySite = Request.DiagnosedSite;
    pack.PerformAnalysis();
  });
  InstallCompletionHandlers();
  InstallLaunchers();
  // Group means of distance data come from the data set itself; the
  // Distance Data Explorer's windows show them (a module above the launchers).
  RegisterLauncher(alDistGroupAverages,
                   [](TDistTreeDlgOption Kind, TProcessPack&) { AvgGpsCalculation(GroupMeanDistType(Kind)); });
  InstallAlignLauncher();
  InstallStrellAligner();
  InstallOptionsOnlyLaunchers();
}

}  // namespace zova
