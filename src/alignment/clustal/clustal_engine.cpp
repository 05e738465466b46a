/*
 * Translates the ClustalW settings record for the engine, encodes the input rows and drives a
 * whole run. SetSeqArray fills FCodes and FSeqLengths and must come first; DoMultipleAlignment
 * then runs the pairwise stage, the guide tree and the progressive stage in that order, and
 * AlignedSequences decodes FCodes into letters.
 */
#include "alignment/clustal/clustal_engine.h"

#include <algorithm>

#include "trees/tree_data.h"

namespace zova {

// One matrix choice serves both the pairwise and the multiple stage. Members not assigned here,
// such as EqualWeights and PenaliseEndGaps, keep their defaults.
TClustalEngineSettings ClustalEngineSettingsFrom(const TClustalSettings& S, bool IsDNA, int32_t NoOfThreads) {
  TClustalEngineSettings e;
  e.NucleotideMatrix = e.PairwiseNucleotideMatrix = S.DNAMatrix;
  e.ProteinSeries = e.PairwiseProteinSeries = S.ProteinMatrix;
  e.PairwiseDNAGapOpening = S.DNAPWGapOpenPenalty;
  e.PairwiseDNAGapExtension = S.DNAPWGapExtendPenalty;
  e.MultipleDNAGapOpening = S.DNAGapOpenPenalty;
  e.MultipleDNAGapExtension = S.DNAGapExtendPenalty;
  e.PairwiseProteinGapOpening = S.ProteinPWGapOpenPenalty;
  e.PairwiseProteinGapExtension = S.ProteinPWGapExtendPenalty;
  e.MultipleProteinGapOpening = S.ProteinGapOpenPenalty;
  e.MultipleProteinGapExtension = S.ProteinGapExtendPenalty;
  e.DelayIdentity = S.DivergentCutoff;
  e.TransitionWeight = S.TransitionWeight;
  e.KeepNegativeScores = S.UseNegativeMatrix;
  // The record says whether a penalty is on, the engine whether it is off, hence the negation here
  // and in the next line.
  e.ResidueSpecificOff = !S.ResidueSpecificPenalty;
  e.HydrophilicOff = !S.HydrophilicPenalty;
  e.CountEndGaps = S.EndGapSeparation;
  e.GapSeparation = S.GapSeparationDistance;
  e.IsNucleotide = IsDNA;
  e.NoOfThreads = NoOfThreads;
  return e;
}

TClustalWEngine::TClustalWEngine(const TClustalEngineSettings& Settings, TClustalEngineHooks Hooks)
    : FSettings(Settings), FHooks(std::move(Hooks)) {}

// Defined here because unique_ptr needs the complete TTreeData to delete it, and the header only
// declares that class.
TClustalWEngine::~TClustalWEngine() = default;

void TClustalWEngine::SetSeqArray(const std::vector<std::string>& Rows) {
  FCodes.clear();
  FSeqLengths.clear();
  FSeqCount = 0;
  if (Rows.size() < 2) return;
  FSeqCount = static_cast<int32_t>(Rows.size());
  FCodes.resize(FSeqCount);
  FSeqLengths.resize(FSeqCount);
  // The caller's data type stands: nucleotide rows that open with an IUB
  // ambiguity code ("R", "Y") are still nucleotides.
  for (int32_t i = 0; i < FSeqCount; ++i) {
    const std::string& s = Rows[i];
    std::vector<uint8_t>& row = FCodes[i];
    // "ACG" gets five slots: a spare one, three codes in 1 to 3, and the end marker in 4.
    row.assign(s.size() + 2, ClustalEndMarker);
    for (size_t p = 0; p < s.size(); ++p) row[p + 1] = ClustalCodeOf(s[p]);
    FSeqLengths[i] = static_cast<int32_t>(s.size());
  }
}

std::vector<std::string> TClustalWEngine::AlignedSequences() const {
  std::vector<std::string> out(FSeqCount);
  for (int32_t i = 0; i < FSeqCount; ++i) {
    std::string& s = out[i];
    s.reserve(FSeqLengths[i]);
    for (int32_t p = 1; p <= FSeqLengths[i]; ++p) {
      const uint8_t c = FCodes[i][p];
      if (c == ClustalEndMarker) break;
      s.push_back(ClustalLetterOf(c));
    }
  }
  return out;
}

bool TClustalWEngine::DoMultipleAlignment(std::vector<std::string>& Output, std::string& ErrorMessage) {
  ErrorMessage.clear();
  if (FSeqCount < 2) return false;
  // A negative result sets the message, while 0 leaves it empty, which is how a caller tells a
  // stop from a failure.
  const int32_t pw = PairAlign();
  if (pw < 0) ErrorMessage = ClustalInternalErrorMsg;
  if (pw < 1) return false;
  MakeGuideTree();
  const int32_t m = MAlign();
  if (m < 0) ErrorMessage = ClustalInternalErrorMsg;
  if (m < 1) return false;
  // Output is first touched here, so an unsuccessful run leaves the caller's rows as they were.
  Output = AlignedSequences();
  return true;
}

}  // namespace zova
