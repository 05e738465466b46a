#pragma once
// Tajima's relative-rate test and test of neutrality: launchers and
// threads.
//
// ProcessTajimaClockCommand and ProcessTajimaNeutralityTestCommand build the
// descriptor and its progress object, ask for the options (the three
// sequences of the relative-rate test among them), prepare the distance
// coding of the chosen taxa, check the number of common sites and start the
// test thread, which ends in the main window's TajimaClockTestDone or
// TajimaNeutralityTestDone. The threads own the descriptor (and its progress
// object) until the completion handler takes it; they compute with the
// functions of tajima_stats.h, keep a caller-set cancel check (the progress
// object's ProgressCheckCancel, asked from the worker: the progress object
// takes reports from any thread) and record failures instead of raising.
// The completion handler reads the caption values, the table and the
// summary entries on the user-interface thread after the thread has ended.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/dist_type.h"
#include "common/zova_thread.h"
#include "data/otu_info.h"
#include "launch/tajima_stats.h"

namespace zova {

class IAnalysisSummarySink;
class TAnalysisInfo;
class TProcessPack;

void ProcessTajimaClockCommand(TProcessPack& Pack);
void ProcessTajimaNeutralityTestCommand(TProcessPack& Pack);

// What both test threads share: the descriptor, the cancel check and the
// outcome flags.
class TTajimaTestThread : public TZOVAThread {
 public:
  ~TTajimaTestThread() override;
  // Check answers true to stop; Percent is 0 to 100.
  void SetCheckCancelFunc(std::function<bool(int32_t Percent)> Check) { FCheckCancel = std::move(Check); }
  bool Cancelled() const { return FCancelled; }
  const std::string& ErrorMessage() const { return FErrorMessage; }
  TAnalysisInfo* Info() const { return FInfo.get(); }
  std::unique_ptr<TAnalysisInfo> TakeAnalysisInfo();

 protected:
  explicit TTajimaTestThread(std::unique_ptr<TAnalysisInfo> Info);
  void Execute() override;
  // The test; false when it was stopped.
  virtual bool RunTest() = 0;
  bool AskCancel(int32_t Percent);

  std::unique_ptr<TAnalysisInfo> FInfo;
  std::function<bool(int32_t)> FCheckCancel;
  bool FCancelled = false;
  std::string FErrorMessage;
  // The codon positions used, kept from the run: the caption is made after
  // the descriptor has been taken from the thread.
  std::string FIncludedPositions;
};

class TTajimaClockTestThread : public TTajimaTestThread {
 public:
  // Three: A, B and the outgroup C, records of the descriptor (Info owns them).
  TTajimaClockTestThread(std::unique_ptr<TAnalysisInfo> Info, TOtuInfoList Three);
  std::string AnalysisDescription() const override { return "Tajima Clock Test"; }

  const TTajimaClockResult& Result() const { return FResult; }
  TDistType Component() const { return FComponent; }
  bool IsAmino() const { return FAmino; }
  const TOtuInfoList& Sequences() const { return FThree; }
  // The values the caption template binds ("Mode" .. "ChiSquareP").
  std::map<std::string, std::string> CaptionValues() const;
  // The calculated values of the analysis summary, in their order.
  void UpdateSummary(IAnalysisSummarySink& Summary) const;

 protected:
  bool RunTest() override;

 private:
  TOtuInfoList FThree;
  TDistType FComponent = gdAll;
  bool FAmino = false;
  TTajimaClockResult FResult;
  int32_t FNoOfSites = 0;  // kept from the run, as the positions are
};

class TTajimaNeutralityTestThread : public TTajimaTestThread {
 public:
  explicit TTajimaNeutralityTestThread(std::unique_ptr<TAnalysisInfo> Info);
  std::string AnalysisDescription() const override { return "Tajima Neutrality Test"; }

  const TTajimaNeutralityResult& Result() const { return FResult; }
  bool IsAmino() const { return FAmino; }
  std::map<std::string, std::string> CaptionValues() const;
  void UpdateSummary(IAnalysisSummarySink& Summary) const;

 protected:
  bool RunTest() override;

 private:
  bool FAmino = false;
  TTajimaNeutralityResult FResult;
};

}  // namespace zova
