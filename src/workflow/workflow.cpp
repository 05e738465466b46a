#include "workflow/workflow.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "platform/main_thread.h"
#include "workflow/workflow_generator.h"
#include "workflow/workflow_nodes.h"

namespace zova {

// ---- TBaseWorkflow ----

void TBaseWorkflow::LogException(const std::string& Message) {
  IsSuccess = false;
  Log.Add(Message);
}

bool TBaseWorkflow::WriteToJSONFile(const std::string&) { throw EZovaError("not implemented"); }
bool TBaseWorkflow::LoadFromJSONFile(const std::string&) { throw EZovaError("not implemented"); }

void TBaseWorkflow::FinishRun(const std::string& Message) {
  // One run, one report: a late signal after the end changes nothing.
  if (FDoneReported) return;
  if (FStopRequested) {
    // What a stopped step reports (no result, a cancelled analysis's
    // error) is the stop, not a failure.
    FinishStopped();
    return;
  }
  FDoneReported = true;
  if (!Message.empty()) LogException(Message);
  FInProgress = false;
  if (WorkflowDoneNotify) WorkflowDoneNotify(*this);
}

void TBaseWorkflow::FinishStopped() {
  if (FDoneReported) return;
  FDoneReported = true;
  IsStopped = true;
  IsSuccess = false;
  Log.Clear();
  FInProgress = false;
  if (WorkflowDoneNotify) WorkflowDoneNotify(*this);
}

void TBaseWorkflow::ResetRunState() {
  IsSuccess = true;
  IsStopped = false;
  Log.Clear();
  FDoneReported = false;
  FStopRequested = false;
}

void TBaseWorkflow::StopWorkflow() {
  if (FInProgress) FStopRequested = true;
}

// ---- TWorkflow ----

TWorkflow::~TWorkflow() {
  // Elements may still be named by a running analysis's descriptor; they
  // must not call back into a workflow that is gone.
  for (auto& E : FElements) {
    E->OnElementDone = nullptr;
    E->OnElementFailed = nullptr;
  }
}

int32_t TWorkflow::AddElement(std::unique_ptr<TWorkflowElement> Element) {
  Element->OnElementDone = [this](TWorkflowElement& Sender) { ElementDoneNotify(Sender); };
  Element->OnElementFailed = [this](TWorkflowElement& Sender, const std::string& Message) {
    ElementFailedNotify(Sender, Message);
  };
  FElements.push_back(std::move(Element));
  return ElementCount() - 1;
}

std::unique_ptr<TWorkflowElement> TWorkflow::RemoveElement(TWorkflowElement* Element) {
  const auto It = std::find_if(FElements.begin(), FElements.end(), [&](const auto& E) { return E.get() == Element; });
  if (It == FElements.end()) return nullptr;
  std::unique_ptr<TWorkflowElement> Result = std::move(*It);
  FElements.erase(It);
  Result->OnElementDone = nullptr;
  Result->OnElementFailed = nullptr;
  return Result;
}

bool TWorkflow::HasElement(const TWorkflowElement* Element) const {
  return std::any_of(FElements.begin(), FElements.end(), [&](const auto& E) { return E.get() == Element; });
}

TWorkflowElement* TWorkflow::GetElementByNodeId(int32_t Id) const {
  for (const auto& E : FElements)
    if (E->NodeId == Id) return E.get();
  return nullptr;
}

void TWorkflow::SetIteration(int32_t Iteration) {
  for (const auto& E : FElements)
    if (auto* It = dynamic_cast<IIsWorkflowIterator*>(E.get())) It->SetIteration(Iteration);
}

void TWorkflow::LaunchWorkflow(int32_t Iteration) {
  if (FElements.empty()) throw EZovaError("failed to launch workflow - the workflow has no elements");
  if (!WorkflowDoneNotify) throw EZovaError("missing workflow done notification event");
  SetIteration(Iteration);
  // Messages left by analyses before this run belong to them, not to this run.
  ZovaErrorHandler().Reset();
  ResetRunState();
  FInProgress = true;
  CurrentIndex = 0;
  bool Started = false;
  try {
    Started = FElements.front()->PerformOperation();
  } catch (...) {
    FInProgress = false;
    throw;
  }
  if (!Started) {
    FInProgress = false;
    throw EZovaError("failed to launch workflow - first workflow element failed");
  }
}

void TWorkflow::StopWorkflow() {
  if (!FInProgress || FDoneReported) return;
  TBaseWorkflow::StopWorkflow();
  if (CurrentIndex >= 0 && CurrentIndex < ElementCount()) Element(CurrentIndex)->StopAnalysis();
}

void TWorkflow::ElementFailedNotify(TWorkflowElement& Sender, const std::string& Message) {
  if (!HasElement(&Sender)) return;
  FinishRun(Message);
}

void TWorkflow::ElementDoneNotify(TWorkflowElement& Sender) {
  if (FDoneReported) return;
  if (FStopRequested) {
    // A stopped analysis may leave its complaint in the error log: it goes with the stop.
    ZovaErrorHandler().Reset();
    FinishStopped();
    return;
  }
  try {
    if (ZovaErrorHandler().GetHasMessages()) {
      const std::string Text = Trim(ZovaErrorHandler().MessagesText());
      ZovaErrorHandler().Reset();
      throw EZovaError(Text);
    }
    if (CurrentIndex < 0 || CurrentIndex >= ElementCount() || Element(CurrentIndex) != &Sender)
      throw EZovaError("ElementDoneNotify called by unexpected sender. This is a bug");
    if (dynamic_cast<TWorkflowOutputDataElement*>(&Sender)) {
      FinishRun({});
      return;
    }
  } catch (const std::exception& E) {
    FinishRun(UserErrorText(E));
    return;
  }
  // The next step opens or replaces the data: not under a dialog the user is
  // answering, whose command goes on with the data it started on.
  MainThread().WhenNoModalDialog([this, Alive = std::weak_ptr<bool>(FAlive), Sender = &Sender] {
    const auto A = Alive.lock();
    if (!A || !*A || FDoneReported) return;
    if (FStopRequested) {
      FinishStopped();
      return;
    }
    try {
      StartNext(*Sender);
    } catch (const std::exception& E) {
      FinishRun(UserErrorText(E));
    }
  });
}

namespace {

// The descriptor of the last calculation up to Index, which the next
// calculation or output takes (side inputs between them pass it on).
TAnalysisInfo* LastAnalysisInfo(const TWorkflow& W, int32_t Index) {
  for (int32_t i = Index; i >= 0; --i)
    if (auto* Calc = dynamic_cast<TNativeCalculation*>(W.Element(i))) return Calc->AnalysisInfo;
  return nullptr;
}

}  // namespace

void TWorkflow::StartNext(TWorkflowElement& Current) {
  if (CurrentIndex >= ElementCount() - 1) throw EZovaError("invalid workflow - last element is not an output");
  ++CurrentIndex;
  TWorkflowElement& Next = *Element(CurrentIndex);
  if (auto* Align = dynamic_cast<TWorkflowAlignmentElement*>(&Next)) {
    auto* Input = dynamic_cast<TWorkflowInputDataElement*>(&Current);
    if (!Input) throw EZovaError("an alignment step must follow an input step");
    Align->SourceAlignmentFile = Input->InputFileName;
    if (!Align->PerformOperation())
      throw EZovaError("workflow alignment element failed to perform operation: " + Align->ErrorMessage);
    return;
  }
  if (auto* Calc = dynamic_cast<TNativeCalculation*>(&Next)) {
    for (int32_t Id : Calc->InputElementIds)
      if (TWorkflowElement* Source = GetElementByNodeId(Id); Source && dynamic_cast<IGetsInputDataFilename*>(Source))
        Calc->FindInputFiles(*Source);
  }
  if (auto* Taker = dynamic_cast<IGetsDataFromAnalysisInfo*>(&Next)) {
    auto* Output = dynamic_cast<TWorkflowOutputDataElement*>(&Next);
    if (Output && Iterated)
      if (auto* Start = dynamic_cast<TWorkflowInputDataElement*>(Element(0)))
        Output->SetOutputBaseFileName(IterationOutputName(Output->OutputBaseFileName, Start->InputFileName, true));
    Taker->FindInputElements(LastAnalysisInfo(*this, CurrentIndex - 1));
    if (!Next.PerformOperation()) throw EZovaError("workflow element failed to perform operation: " + Next.Name);
    // An output's work is done when it returns: the run ends here, once.
    if (Output) FinishRun({});
    return;
  }
  if (dynamic_cast<IGetsInputDataFilename*>(&Next)) {
    // A side input (groups, calibrations, a tree file) only has to exist;
    // the calculations after it read its file name.
    Next.PerformOperation();
    StartNext(Next);
    return;
  }
  throw EZovaError("invalid workflow - the step after " + Current.Name + " cannot be started");
}

std::string TWorkflow::DevToString() const {
  std::string Text = "Workflow = ";
  for (size_t i = 0; i < FElements.size(); ++i) {
    if (i > 0) Text += " -> ";
    Text += FElements[i]->DevToString();
  }
  return Text;
}

// ---- TWorkflowIterator ----

TWorkflowIterator::TWorkflowIterator(TGuiNodeList& ANodeList) : FNodeList(ANodeList) {}

TWorkflowIterator::~TWorkflowIterator() { *FAlive = false; }

void TWorkflowIterator::InitNumIterations() {
  NumIterations = 0;
  for (int32_t i = 0; i < FNodeList.GetCount(); ++i) {
    auto* Counted = dynamic_cast<IHasIterationCount*>(FNodeList.GetNode(i));
    if (!Counted) continue;
    const int32_t N = Counted->NumIterations();
    if (NumIterations != 0 && N != NumIterations)
      throw EZovaError(
          fmt::format("iterable workflow elements have differing number of items ({} and {})", NumIterations, N));
    if (NumIterations == 0) NumIterations = N;
  }
}

void TWorkflowIterator::LaunchWorkflow(int32_t /*Iteration*/) {
  if (!WorkflowDoneNotify) throw EZovaError("WorkflowDoneNotify procedure not set");
  ResetRunState();
  Iteration = 0;
  FInProgress = true;
  try {
    InitNumIterations();
  } catch (...) {
    FInProgress = false;
    throw;
  }
  DoIteration();
}

void TWorkflowIterator::StopWorkflow() {
  if (!FInProgress) return;
  FStopRequested = true;
  // Between iterations nothing runs: the queued next one sees the stop.
  if (FCurrentWorkflow) FCurrentWorkflow->StopWorkflow();
}

void TWorkflowIterator::DoIteration() {
  if (FStopRequested) {
    FinishStopped();
    return;
  }
  try {
    // Chains still on the call stack (a main-thread queue that runs work at
    // once nests the iterations) are kept until the outermost call.
    if (FDepth == 0) FRetiredWorkflows.clear();
    if (FCurrentWorkflow) FRetiredWorkflows.push_back(std::move(FCurrentWorkflow));
    ++FDepth;
    struct TLeave {
      int32_t& Depth;
      ~TLeave() { --Depth; }
    } Leave{FDepth};
    TGuiWorkflowGenerator Generator;
    bool Success = false;
    std::unique_ptr<TWorkflow> Next = Generator.GenerateStandardWorkflow(Success, FNodeList);
    if (!Success)
      throw EZovaError(
          fmt::format("Failed to launch workflow iteration #{}: {}", Iteration + 1, Trim(Generator.Log.Text())));
    Next->Iterated = true;
    Next->WorkflowDoneNotify = [this](TBaseWorkflow& Sender) { IterationDone(Sender); };
    FCurrentWorkflow = std::move(Next);
    const int32_t This = Iteration++;
    try {
      FCurrentWorkflow->LaunchWorkflow(This);
    } catch (const std::exception& E) {
      throw EZovaError(fmt::format("failed workflow iteration #{}: {}", Iteration, UserErrorText(E)));
    }
  } catch (const std::exception& E) {
    FinishRun(UserErrorText(E));
  }
}

void TWorkflowIterator::IterationDone(TBaseWorkflow& Sender) {
  try {
    if (&Sender != FCurrentWorkflow.get()) throw EZovaError("invalid workflow iteration");
    if (Sender.IsStopped || FStopRequested) {
      // The remaining files are not processed.
      FinishStopped();
      return;
    }
    if (!Sender.IsSuccess)
      throw EZovaError(fmt::format("failed workflow iteration #{}: {}", Iteration, Trim(Sender.Log.Text())));
    if (Iteration < NumIterations) {
      // The finished chain is still on the call stack: start the next one
      // from the queue, where it can be freed.
      std::weak_ptr<bool> Alive = FAlive;
      QueueOnMainThread([this, Alive] {
        // Its first step opens the next file: not under a dialog being answered.
        MainThread().WhenNoModalDialog([this, Alive] {
          if (const auto A = Alive.lock(); A && *A) DoIteration();
        });
      });
      return;
    }
    IsSuccess = true;
    FinishRun({});
  } catch (const std::exception& E) {
    FinishRun(UserErrorText(E));
  }
}

std::string TWorkflowIterator::DevToString() const {
  return fmt::format("WorkflowIterator: {}", FNodeList.ToDevString());
}

}  // namespace zova
