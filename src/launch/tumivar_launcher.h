#pragma once
// The launcher of the tumour clone inference (ProcessTumivarCommand) and its
// completion handler (TTumivarDone). The launcher asks for the options
// (the tumour options dialog, then the parsimony search settings), checks
// the SNV alignment of the tumour window's read counts (no site or no
// informative site: 4511; fewer than four samples: 4513), and starts a
// TTumivarThread on a copy of the read counts. On success the clone tree,
// rooted on the normal sample, opens in the tumour display with the clones'
// parsimony states, and the clones, sequences and frequencies go to the
// tumour window (ITumivarHost); a failure shows "The Tumivar analysis
// returned failure: " with the last five log lines (at most 200
// characters); a stop shows nothing. Main thread only.

#include <memory>
#include <string>

#include "common/analysis_kinds.h"

namespace zova {

class TAnalysisInfo;
class TProcessPack;
class TStringList;
class TTumivarOptions;
struct TTumivarResult;
class TTumivarThread;

void ProcessTumivarCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);
// Starts the thread; from then on the thread's completion owns Info.
void ComputeClones(std::unique_ptr<TAnalysisInfo> Info, const TTumivarOptions& Options);
void ComputeBootstrapClones(TAnalysisInfo& Info);
// Makes Info describe the clone tree of Result for the display: the tree's
// taxa as names ("hg19" as "Normal"), their genotypes as parsimony site rows
// (the normal sample all "A"), and the tree rooted on the normal sample.
// Its taxon records become the clones' own, owned by Info: the active data
// the run began with may be replaced before the display reads them.
void DescribeClones(TAnalysisInfo& Info, const TTumivarResult& Result);

class TTumivarDone {
 public:
  // The thread's completion (main thread): shows the results or the failure.
  void ComputeClonesFinished(TTumivarThread& Thread, std::unique_ptr<TAnalysisInfo> Info);
  // The last Count lines of Messages, the last first, each followed by a line feed.
  static std::string GetLastLinesOfMessages(const TStringList& Messages, int32_t Count);
};

}  // namespace zova
