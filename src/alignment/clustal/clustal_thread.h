#pragma once
// TClustalWThread: one ClustalW run on a worker. The component makes one per
// Align, hands it the settings and the cleaned rows, and reads Output after
// OnTerminate. Progress and the "too divergent" question cross to the main
// thread through synchronised calls; Terminate (the progress window's
// Cancel) stops the run at its next check.
//
// ReturnValue: 0 when the rows were aligned (Output holds them), 1 otherwise;
// ErrorMessage names a failure ("" for a stop or a declined warning).

#include <string>
#include <vector>

#include "alignment/clustal/clustal_engine.h"
#include "common/zova_thread.h"

namespace zova {

class IClustalWProgress;

class TClustalWThread : public TZOVAThread {
 public:
  TClustalWThread(const TClustalEngineSettings& Settings, std::vector<std::string> Rows, IClustalWProgress* Progress);
  ~TClustalWThread() override;

  bool Aborted() const { return FAborted; }
  const std::vector<std::string>& Output() const { return FOutput; }
  std::vector<std::string>& Output() { return FOutput; }
  const std::string& ErrorMessage() const { return FErrorMessage; }
  std::string AnalysisDescription() const override { return "ClustalW alignment"; }

 protected:
  void Execute() override;

 private:
  TClustalEngineSettings FSettings;
  std::vector<std::string> FRows;
  IClustalWProgress* FProgress;
  std::vector<std::string> FOutput;
  std::string FErrorMessage;
  bool FAborted = false;
};

}  // namespace zova
