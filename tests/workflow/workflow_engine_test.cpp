// The workflow engine with stand-in elements: how a run advances, ends once
// with its outcome, hands side inputs on, and treats messages that analyses
// leave in the program's error log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "common/error_handling.h"
#include "scratch_dir.h"
#include "workflow/workflow.h"
#include "workflow/workflow_test_support.h"

namespace zova::test {
namespace {

// A step that finishes at once (or only returns Result).
class TStep : public TWorkflowInputDataElement {
 public:
  explicit TStep(std::string AName, bool AResult = true, bool ASignal = true)
      : TWorkflowInputDataElement(std::move(AName)), Result(AResult), Signal(ASignal) {}
  bool PerformOperation() override {
    ++Runs;
    if (!LogOnRun.empty()) ZovaErrorHandler().AddMessage(LogOnRun);
    if (Signal) SignalDone();
    return Result;
  }
  bool Result, Signal;
  int Runs = 0;
  std::string LogOnRun;
};

class TOutput : public TWorkflowOutputDataElement {
 public:
  explicit TOutput(bool AResult) : TWorkflowOutputDataElement("out"), Result(AResult) {}
  bool PerformOperation() override {
    ++Runs;
    return Result;
  }
  bool Result;
  int Runs = 0;
};

// A calculation that records the side-input files it was given instead of running.
class TRecordingCalc : public TNativeCalculation {
 public:
  TRecordingCalc() : TNativeCalculation("calc", {}, nullptr) {}
  bool PerformOperation() override {
    Groups = ProcessPack.GroupsFileName;
    Calibrations = ProcessPack.CalibrationFileName;
    SignalDone();
    return true;
  }
  std::string Groups, Calibrations;
};

// A calculation that starts and then waits, as an analysis on its worker
// thread does, until the test ends it one way or another.
class TWaitingCalc : public TNativeCalculation {
 public:
  TWaitingCalc() : TNativeCalculation("waiting calc", {}, nullptr) {}
  bool PerformOperation() override {
    ++Runs;
    return true;
  }
  void Finish() { SignalDone(); }
  void Fail(const std::string& Message) {
    if (OnElementFailed) OnElementFailed(*this, Message);
  }
  int Runs = 0;
};

class WorkflowEngine : public ::testing::Test {
 protected:
  void SetUp() override { ZovaErrorHandler().Reset(); }
  void TearDown() override { ZovaErrorHandler().Reset(); }
  template <class T, class... A>
  T& Add(A&&... Args) {
    auto E = std::make_unique<T>(std::forward<A>(Args)...);
    T& Made = *E;
    W.AddElement(std::move(E));
    return Made;
  }
  void Launch() {
    W.WorkflowDoneNotify = [this](TBaseWorkflow& Sender) {
      ++Done;
      DoneSuccess.push_back(Sender.IsSuccess);
    };
    W.LaunchWorkflow(0);
  }
  TWorkflow W;
  int Done = 0;
  std::vector<bool> DoneSuccess;
};

TEST_F(WorkflowEngine, AChainRunsToItsOutputAndReportsOnce) {
  auto& In = Add<TStep>("in");
  auto& Out = Add<TOutput>(true);
  Launch();
  EXPECT_EQ(In.Runs, 1);
  EXPECT_EQ(Out.Runs, 1);
  EXPECT_EQ(DoneSuccess, std::vector<bool>{true});
  EXPECT_FALSE(W.GetInProgress());
  EXPECT_EQ(W.DevToString(), "Workflow = -1. in {} -> -1. out {}");
}

TEST_F(WorkflowEngine, AnOutputThatFailsEndsTheRunOnceAsFailed) {
  // Before: the output reported success from inside its own operation and
  // then the failure of that operation, two ends for one run.
  Add<TStep>("in");
  Add<TOutput>(false);
  Launch();
  EXPECT_EQ(DoneSuccess, std::vector<bool>{false});
  EXPECT_EQ(W.Log.Text(), "workflow element failed to perform operation: out\n");
}

TEST_F(WorkflowEngine, AChainWithoutAnOutputFailsAtItsLastStep) {
  Add<TStep>("in");
  Add<TRecordingCalc>();
  Launch();
  EXPECT_EQ(DoneSuccess, std::vector<bool>{false});
  EXPECT_EQ(W.Log[0], "invalid workflow - last element is not an output");
  EXPECT_FALSE(W.GetInProgress());
}

TEST_F(WorkflowEngine, AFirstStepThatCannotStartIsRaisedWithoutADoneEvent) {
  Add<TStep>("in", false, false);
  Add<TOutput>(true);
  EXPECT_EQ(RaisedMessage([&] { Launch(); }), "failed to launch workflow - first workflow element failed");
  EXPECT_EQ(Done, 0);
  EXPECT_FALSE(W.GetInProgress());
}

TEST_F(WorkflowEngine, MessagesOfEarlierAnalysesDoNotFailANewRunButThisRunsDo) {
  // Before: a message left by an analysis before the launch failed the first step.
  ZovaErrorHandler().AddMessage("an old failure");
  auto& In = Add<TStep>("in");
  Add<TOutput>(true);
  Launch();
  EXPECT_EQ(DoneSuccess, std::vector<bool>{true});
  // A message recorded during the run fails the next step with its text.
  In.LogOnRun = "distance could not be computed";
  DoneSuccess.clear();
  W.LaunchWorkflow(0);
  EXPECT_EQ(DoneSuccess, std::vector<bool>{false});
  EXPECT_EQ(W.Log[0], "distance could not be computed");
  EXPECT_FALSE(ZovaErrorHandler().GetHasMessages());
}

TEST_F(WorkflowEngine, ACalculationReceivesItsSideInputFilesBeforeItStarts) {
  TTempDir Scratch;
  const std::string Groups = (Scratch.Path() / "taxa.groups").string();
  const std::string Calibrations = (Scratch.Path() / "times.calibrations").string();
  std::ofstream(Groups) << "a=g1\n";
  std::ofstream(Calibrations) << "!MRCA='x' TaxonA='a' TaxonB='b' minTime=1;\n";
  Add<TStep>("in");
  Add<TGroupsInputDataElement>("groups", Groups).NodeId = 5;
  Add<TCalibrationsInputDataElement>("calibrations", Calibrations).NodeId = 6;
  auto& Calc = Add<TRecordingCalc>();
  Calc.InputElementIds = {5, 6};
  Add<TOutput>(true);
  Launch();
  EXPECT_EQ(DoneSuccess, std::vector<bool>{true}) << W.Log.Text();
  EXPECT_EQ(Calc.Groups, Groups);
  EXPECT_EQ(Calc.Calibrations, Calibrations);
  // A side input whose file is gone fails the run with its name.
  std::filesystem::remove(Groups);
  DoneSuccess.clear();
  W.LaunchWorkflow(0);
  EXPECT_EQ(DoneSuccess, std::vector<bool>{false});
  EXPECT_EQ(W.Log[0], "input groups file not found: " + Groups);
}

TEST_F(WorkflowEngine, AFailureReportedFromAFinishedAnalysisEndsTheRun) {
  // An analysis calls back with no descriptor: the element's failure ends
  // the run instead of reaching the analysis's completion code.
  Add<TStep>("in");
  auto& Calc = Add<TNativeCalculation>("calc", TStepSettings{}, nullptr);
  Add<TOutput>(true);
  W.WorkflowDoneNotify = [this](TBaseWorkflow& S) { DoneSuccess.push_back(S.IsSuccess); };
  // Started by hand: the element's own start would run an analysis.
  W.CurrentIndex = 1;
  Calc.ElementFinishedCallback()(nullptr);
  EXPECT_EQ(DoneSuccess, std::vector<bool>{false});
  EXPECT_EQ(W.Log[0], "TNativeCalculation requires TAnalysisInfo but got nil");
}

TEST_F(WorkflowEngine, AStoppedStepEndsTheRunAsStoppedHoweverItEnds) {
  // Before: a Stop made the running analysis end without a result and the
  // run was reported as failed ("... stopped without a result").
  struct TCase {
    const char* Name;
    std::function<void(TWaitingCalc&)> End;
  };
  const TCase Cases[] = {
      {"the analysis still finishes", [](TWaitingCalc& C) { C.Finish(); }},
      {"the analysis reports no result", [](TWaitingCalc& C) { C.Fail("waiting calc stopped without a result"); }},
      {"the analysis leaves an error message",
       [](TWaitingCalc& C) {
         ZovaErrorHandler().AddMessage("calculation cancelled by the user");
         C.Finish();
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TWorkflow Run;
    Run.AddElement(std::make_unique<TStep>("in"));
    auto Calc = std::make_unique<TWaitingCalc>();
    TWaitingCalc& C = *Calc;
    Run.AddElement(std::move(Calc));
    auto Out = std::make_unique<TOutput>(true);
    TOutput& O = *Out;
    Run.AddElement(std::move(Out));
    std::vector<std::pair<bool, bool>> Ends;  // (IsSuccess, IsStopped) per done event
    Run.WorkflowDoneNotify = [&](TBaseWorkflow& S) { Ends.push_back({S.IsSuccess, S.IsStopped}); };
    Run.LaunchWorkflow(0);
    ASSERT_EQ(C.Runs, 1);
    Run.StopWorkflow();
    EXPECT_TRUE(Run.GetInProgress()) << "the stopped step has not ended yet";
    EXPECT_TRUE(Ends.empty());
    Case.End(C);
    EXPECT_EQ(Ends, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_EQ(Run.Log.Count(), 0) << Run.Log.Text();
    EXPECT_FALSE(Run.GetInProgress());
    EXPECT_EQ(O.Runs, 0) << "no step starts after a Stop";
    EXPECT_FALSE(ZovaErrorHandler().GetHasMessages());
    // A late signal of the stopped step changes nothing; a new run is not stopped.
    C.Finish();
    EXPECT_EQ(Ends.size(), 1u);
    Run.LaunchWorkflow(0);
    C.Finish();
    EXPECT_EQ(Ends.back(), std::make_pair(true, false));
    EXPECT_EQ(O.Runs, 1);
  }
}

TEST_F(WorkflowEngine, AStopWithoutARunDoesNothing) {
  Add<TStep>("in");
  Add<TOutput>(true);
  W.StopWorkflow();
  EXPECT_FALSE(W.GetStopRequested());
  Launch();
  EXPECT_EQ(DoneSuccess, std::vector<bool>{true});
  EXPECT_FALSE(W.IsStopped);
}

TEST(WorkflowElements, ResultFormsAreKeptOnceAndDroppedWhenClosed) {
  struct TForm : IResultForm, IObservedForm {
    bool Open = true;
    int Brought = 0;
    IFormObserver* Observer = nullptr;
    bool IsStillOpen() const override { return Open; }
    void BringUp() override { ++Brought; }
    void AddFormObserver(IFormObserver* O) override { Observer = O; }
    void RemoveFormObserver(IFormObserver* O) override {
      if (Observer == O) Observer = nullptr;
    }
  } A, B, Kept;
  {
    // A step freed before its window (the next run frees the last
    // workflow) leaves the window's observers: its close would reach a gone step.
    TOutput Gone(true);
    Gone.AddResultForm(&Kept);
    EXPECT_EQ(Kept.Observer, &Gone);
  }
  EXPECT_EQ(Kept.Observer, nullptr);
  TOutput E(true);
  E.AddResultForm(&A);
  E.AddResultForm(&A);
  E.AddResultForm(nullptr);
  E.AddResultForm(&B);
  EXPECT_EQ(E.ResultsForms().size(), 2u);
  EXPECT_EQ(A.Observer, &E);
  B.Open = false;
  EXPECT_TRUE(E.TWorkflowElement::HasDisplayData());
  EXPECT_EQ(E.ResultsForms().size(), 1u);
  EXPECT_TRUE(E.TWorkflowElement::DisplayData());
  EXPECT_EQ(A.Brought, 1);
  EXPECT_EQ(E.RemoveResultsForm(&A), 0);
  EXPECT_EQ(E.RemoveResultsForm(&A), -1);
  EXPECT_FALSE(E.TWorkflowElement::DisplayData());
}

TEST(WorkflowElements, AFileIteratorSelectsItsFileAndRefusesIndexesPastTheEnd) {
  TFileIteratorElement It("files", {"a.fas", "b.fas"});
  EXPECT_EQ(It.NumIterations(), 2);
  It.SetIteration(1);
  EXPECT_EQ(It.InputFileName, "b.fas");
  EXPECT_EQ(RaisedMessage([&] { It.SetIteration(2); }), "index out of bounds");
  It.Index = 2;
  EXPECT_EQ(It.CurrentFileName(), "");
  EXPECT_EQ(RaisedMessage([&] { It.PerformOperation(); }), "Input file not found: ");
}

TEST(WorkflowElements, StepSettingsAreReadWholeOrNotAtAll) {
  TProcessPack Pack;
  TStepSettings Step;
  Step.ProcessTypes = {"ppInfer", "PPNJ"};
  Step.Settings = TStringList{"Model/Method=Kimura 2-parameter model", "containsCodingNuc=True"};
  ParseStepSettings(Step, Pack);
  EXPECT_TRUE(Pack.HasProcessType(ppInfer));
  EXPECT_TRUE(Pack.HasProcessType(ppNJ));
  EXPECT_EQ(Pack.Settings.Values("Model/Method"), "Kimura 2-parameter model");
  EXPECT_TRUE(Pack.ContainsCodingNuc);
  TProcessPack Other;
  Step.ProcessTypes = {"ppInfer", "ppNJJ"};
  EXPECT_EQ(RaisedMessage([&] { ParseStepSettings(Step, Other); }),
            "failed to parse analysis settings: unknown process type \"ppNJJ\"");
  Step.ProcessTypes = {"ppInfer"};
  Step.Settings = TStringList{"[ AnalysisSettings ]"};
  EXPECT_EQ(RaisedMessage([&] { ParseStepSettings(Step, Other); }),
            "failed to parse analysis settings: \"[ AnalysisSettings ]\" is not name=value");
  EXPECT_EQ(Other.NumProcessTypes, 0);
  EXPECT_TRUE(Other.Settings.IsEmpty());
}

TEST(WorkflowElements, IteratedOutputsAreNamedAfterTheirInput) {
  EXPECT_EQ(IterationOutputName("/out/nj.nwk", "/in/sub/a.fas", true), "/out/nj_a.nwk");
  EXPECT_EQ(IterationOutputName("/out/nj.nwk", "/in/a.fas", false), "/out/nj.nwk");
  EXPECT_EQ(IterationOutputName("", "/in/a.fas", true), "");
}

}  // namespace
}  // namespace zova::test
