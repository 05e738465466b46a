#pragma once
// Grouping the selected sequences by identity at the sites whose minor
// allele lies in a chosen frequency range, away from the user interface.
//
// TAlleleFreqsThread computes the allele frequencies of every site of the
// share of the data set its launcher gave it, picks the comparison sites
// and, when there are any, finds every group of selected taxa identical at
// those sites (TD_InputSeqData::GroupIdenticalSeqs). The group names are its
// result: the completion installs them (InstallGroupNames) on the main
// thread, so the explorer keeps drawing the names it has meanwhile. The
// data set reports to the thread's own check; each report crosses to the
// user-interface thread to ask the progress window, which can stop it (the
// search then ends early and the thread keeps what was found), and Cancel
// stops it at its next report from any thread. It is a reader of the set
// (data/seq_data_workers.h): the explorer's edits wait for it. Its owner
// starts it, waits for it or lets OnTerminate hand it back, and frees it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/zova_thread.h"
#include "data/seq_data_workers.h"

namespace zova {

class IRuntimeProgress;
class TD_InputSeqData;
class TStringList;

inline constexpr char MsgGroupingNeedsTwoSequences[] =
    "grouping by sequence identity requires that at least 2 sequences are selected";
inline constexpr char MsgReferenceMustBeSelected[] =
    "when using the first sequence to reference major alleles, it must be selected";

// Why grouping cannot start on Data ("" when it can): fewer than two
// selected taxa, or (when the first sequence is to be the reference) a
// first taxon that is not selected.
std::string GroupingRefusal(const TD_InputSeqData& Data, bool FirstSequenceIsReference);

class TAlleleFreqsThread : public TZOVAThread {
 public:
  // Main thread. Progress: not owned (may be null). The bounds are
  // fractions (0.01 for 1 %).
  TAlleleFreqsThread(TSeqDataReader SeqData, IRuntimeProgress* ProgressWindow, bool FirstSeqIsReference,
                     bool UseRefSeqInFrequency, double MinFrequency, double MaxFrequency);
  ~TAlleleFreqsThread() override;

  // The search's progress callback: true to stop.
  bool ProgressCheckCancel(int32_t Percent, const std::string& Status);
  // Stops the search at its next report (any thread).
  void Cancel() { FCancel.store(true); }

  // Main thread, after the run: gives the taxa of Data the names found
  // (nothing unless the run succeeded on Data).
  void InstallGroupNames(TD_InputSeqData& Data) const;

  bool UseRefSeqInFrequency;
  bool FirstSeqIsReference;
  double MinFrequency;
  double MaxFrequency;
  int32_t NumGroups = 0;
  bool Cancelled = false;
  int32_t ProgressPercent = 0;
  std::string ProgressStatus;
  // The allele-frequency report (header and one line per comparison site); null before the run.
  std::unique_ptr<TStringList> Report;
  // The group of each taxon (taxa-list order; "" none) after a successful run.
  std::vector<std::string> GroupNames;

 protected:
  void Execute() override;

 private:
  TSeqDataReader FSeqData;
  // The set read, once the share has been let go.
  std::weak_ptr<TD_InputSeqData> FReadSet;
  IRuntimeProgress* FProgressWindow;
  std::atomic<bool> FCancel{false};
};

// The question after a successful grouping.
std::string GroupingReportQuestion(int32_t NumGroups);

}  // namespace zova
