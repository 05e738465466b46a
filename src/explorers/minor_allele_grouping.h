#pragma once
// Grouping the selected sequences by identity at the sites whose minor
// allele lies in a chosen frequency range, away from the user interface.
//
// TAlleleFreqsThread computes the allele frequencies of every site of the
// active data set, picks the comparison sites and, when there are any,
// gives every group of selected taxa identical at those sites a new group
// name (TD_InputSeqData::GroupIdenticalSeqs). While it runs it is the data
// set's progress listener; each report crosses to the user-interface thread
// to ask the progress window, which can stop it (the data set then ends
// early and the thread keeps what was found). It is a data-set worker
// (RegisterSeqDataWorker): the explorer's editing commands wait for it.
// Its owner starts it, waits for it or lets OnTerminate hand it back, and
// frees it.

#include <cstdint>
#include <memory>
#include <string>

#include "common/zova_thread.h"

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
  // Progress: not owned (may be null). The bounds are fractions (0.01 for 1 %).
  TAlleleFreqsThread(TD_InputSeqData* SeqData, IRuntimeProgress* ProgressWindow, bool FirstSeqIsReference,
                     bool UseRefSeqInFrequency, double MinFrequency, double MaxFrequency);
  ~TAlleleFreqsThread() override;

  // The data set's progress callback: true to stop.
  bool ProgressCheckCancel(int32_t Percent, const std::string& Status);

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

 protected:
  void Execute() override;

 private:
  TD_InputSeqData* FSeqData;
  IRuntimeProgress* FProgressWindow;
};

// The question after a successful grouping.
std::string GroupingReportQuestion(int32_t NumGroups);

}  // namespace zova
