// Connects the main window's analysis commands to the analysis dispatcher:
// each command's request becomes a process pack handed to PerformAnalysis,
// and the descriptors learn the active data type from the main window, which
// also knows the type chosen in the prototyper run mode.
#include "analysis/analysis_host.h"
#include "analysis/process_pack.h"
#include "app/shell/analysis_commands.h"
#include "app/zova_form.h"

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
  int32_t NumSingleThreadedMLAnalyses() const override { return ZovaForm ? ZovaForm->NumSingleThreadedMLAnalyses : 0; }
  bool MultithreadedCalcIsRunning() const override { return ZovaForm && ZovaForm->MultithreadedCalcIsRunning; }

 private:
  TDefaultAnalysisHost FDefault;
};

TMainWindowAnalysisHost MainWindowAnalysisHost;

}  // namespace

void InstallAnalysisDispatch() {
  SetAnalysisHost(&MainWindowAnalysisHost);
  SetAnalysisDispatcher([](const TAnalysisRequest& Request) {
    // The command owns its pack; it is freed when PerformAnalysis returns.
    TProcessPack pack;
    for (TProcessType t : Request.ProcessTypes) pack.AddProcessType(t);
    pack.CommonName = Request.CommonName;
    pack.PerformAnalysis();
  });
}

}  // namespace zova
