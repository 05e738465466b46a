#pragma once
// The maximum-likelihood launcher: the one entry through which the analysis
// dispatcher runs every likelihood analysis of the active sequence data
// (tree inference with or without bootstrap, analyses of a given tree,
// model selection, the clock test, pattern, bias, gamma and site-rate
// estimates, evolutionary probabilities). It makes the run (descriptor and
// progress object), shows the options, reads the user tree, prepares and
// checks the data, counts the run on the main window and starts one worker
// thread; the thread ends in TMLThreadTerminator.
//
// Every failure is reported here and releases the run; the count on the
// main window is undone on every way out that starts no thread. User
// interface thread only.

#include <memory>

#include "common/analysis_kinds.h"

namespace zova {

class TAnalysisInfo;
class TProcessPack;

void ProcessSeqMLPhylogenyCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);

// The thread starters: each takes the run over and starts its thread, or
// raises (the run is then freed) when it cannot.
void DoMLSearch(std::unique_ptr<TAnalysisInfo> Info);
void DoMLBootstrap(std::unique_ptr<TAnalysisInfo> Info);
void DoMLAnalyzeUserTree(std::unique_ptr<TAnalysisInfo> Info);
void DoMLModelTest(std::unique_ptr<TAnalysisInfo> Info);
// The molecular clock test on the user tree (rooted, or rooted on its outgroup).
void DoMLClockTest(std::unique_ptr<TAnalysisInfo> Info);
void DoAdaptiveModelTest(std::unique_ptr<TAnalysisInfo> Info);

// The kind this program does not run here, and why.
inline constexpr char MsgLocalClockNotAvailable[] =
    "ZOVA does not run \"ML Identify Local Clocks\": what that analysis computes is not defined. Nothing was run.";

}  // namespace zova
