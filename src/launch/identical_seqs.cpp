/*
 * Finds pairs of identical sequences and asks the user whether a Velocron run should go on in
 * spite of them. Entropies are computed for all sequences first and serve as a cheap filter before
 * the byte comparison. The two entry points at the end take the sequences from a descriptor, as
 * strings or as coded rows, and both end in the same question. A result of true means that the
 * caller should stop.
 */
#include "launch/identical_seqs.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <span>

#include "analysis/analysis_info.h"
#include "data/allele_frequency.h"
#include "data/data_services.h"
#include "platform/dialogs.h"

namespace zova {

// Fills FEntropies in the order of Seqs, replacing the values of an earlier call. All sequences
// share one list of sites 0 to Length - 1 and use a prefix of it: with Length 10, a sequence of 8
// uses sites 0 to 7 and one of 12 uses all ten.
void TFindIdenticalSeqs::ComputeEntropies(const std::vector<const char*>& Seqs, const std::vector<int32_t>& Lengths,
                                          int32_t Length) {
  std::vector<int32_t> Sites(static_cast<size_t>(std::max(Length, 0)));
  for (int32_t s = 0; s < Length; ++s) Sites[static_cast<size_t>(s)] = s;
  FEntropies.clear();
  for (size_t i = 0; i < Seqs.size(); ++i) {
    // A shorter sequence is read over its own sites only.
    const size_t Own = static_cast<size_t>(std::clamp(Lengths[i], 0, Length));
    FEntropies.push_back(TShannonEntropy(Seqs[i], std::span<const int32_t>(Sites.data(), Own), FAminoAcid).Entropy());
  }
}

TStringList TFindIdenticalSeqs::FindIdenticalSequences(const TStringList& Seqs, const TStringList& Names,
                                                       IRuntimeProgress* Progress) {
  TStringList Pairs;
  const int32_t n = Seqs.Count();
  // Has to come before Seqs[0] is read for the common length.
  if (n == 0) return Pairs;
  const int32_t Length = static_cast<int32_t>(Seqs[0].size());
  // The pointers borrow the text held by Seqs, which must stay unchanged until the comparison is
  // over.
  std::vector<const char*> Raw;
  std::vector<int32_t> Lengths;
  for (int32_t i = 0; i < n; ++i) {
    Raw.push_back(Seqs[i].data());
    Lengths.push_back(static_cast<int32_t>(Seqs[i].size()));
  }
  ComputeEntropies(Raw, Lengths, Length);
  if (n < 2) return Pairs;
  auto Last = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < n - 1; ++i) {
    // The byte comparison runs only when entropy and length agree. Three equal sequences A, B and
    // C give the pairs B=A, C=A and C=B.
    for (int32_t j = i + 1; j < n; ++j)
      // Sequences of different lengths are not identical, whatever their common part.
      if (FEntropies[i] == FEntropies[j] && Lengths[i] == Lengths[j] &&
          std::memcmp(Raw[i], Raw[j], static_cast<size_t>(std::min(Length, Lengths[i]))) == 0)
        Pairs.Add(Names[j] + "=" + Names[i]);
    // The clock is looked at once per outer step, not per pair. At i = 50 of 200 sequences the bar
    // is set to 25.
    if (Progress && std::chrono::steady_clock::now() - Last >= std::chrono::milliseconds(200)) {
      Last = std::chrono::steady_clock::now();
      Progress->SetProgress(static_cast<int32_t>(std::lround(static_cast<double>(i) / n * 100)));
    }
  }
  return Pairs;
}

// Each pointer must lead to at least NoOfSites readable characters, as no lengths are passed that
// could limit the reading. Names are matched to sequences by index.
TStringList TFindIdenticalSeqs::FindIdenticalSequences(const std::vector<const char*>& Seqs, const TStringList& Names,
                                                       int32_t NoOfSites) {
  TStringList Pairs;
  const int32_t n = static_cast<int32_t>(Seqs.size());
  ComputeEntropies(Seqs, std::vector<int32_t>(Seqs.size(), NoOfSites), NoOfSites);
  for (int32_t i = 0; i + 1 < n; ++i)
    for (int32_t j = i + 1; j < n; ++j)
      if (std::fabs(FEntropies[i] - FEntropies[j]) <= 1e-12L &&
          std::memcmp(Seqs[i], Seqs[j], static_cast<size_t>(std::max(NoOfSites, 0))) == 0)
        Pairs.Add(Names[j] + "=" + Names[i]);
  return Pairs;
}

// For the pair "B=A" the question names B, then A. Only Yes goes on; any other answer, such as
// closing the dialog, counts as a wish to stop.
bool TCheckAbortVelocron::CheckAbort(const TStringList& Pairs) {
  if (Pairs.IsEmpty()) return false;
  const std::string Text = fmt::format(
      "At least one sequence pair ({} and {}) with identical data (after subsetting) was found. This may negatively "
      "affect the Velocron calculation. Do you want to continue anyway?",
      Pairs.Names(0), Pairs.ValueFromIndex(0));
  return Dialogs().MessageDlg(Text, TMsgDlgType::mtWarning, {mbYes, mbNo}, 0, "Identical Sequence Data Found") != mrYes;
}

bool TCheckAbortVelocron::CheckAbortML(const TStringList& Seqs, const TStringList& Names, IRuntimeProgress* Progress) {
  TFindIdenticalSeqs Finder(FAminoAcid);
  return CheckAbort(Finder.FindIdenticalSequences(Seqs, Names, Progress));
}

bool TCheckAbortVelocron::CheckAbortOLS(const std::vector<const char*>& Seqs, const TStringList& Names,
                                        int32_t NoOfSites) {
  TFindIdenticalSeqs Finder(FAminoAcid);
  return CheckAbort(Finder.FindIdenticalSequences(Seqs, Names, NoOfSites));
}

// Without prepared strings an empty list is checked, which yields no pair and so no question.
bool CheckAbortForIdenticalSeqsML(const TAnalysisInfo& Info) {
  TCheckAbortVelocron Check(Info.isAminoAcid());
  static const TStringList NoSeqs;
  return Check.CheckAbortML(Info.MySeqStrings ? *Info.MySeqStrings : NoSeqs, Info.MyOtuNames, Info.GetARP());
}

bool CheckAbortForIdenticalSeqsLS(const TAnalysisInfo& Info) {
  // The comparison works on plain bytes, so wide rows are not checked and the run goes on without
  // a question.
  if (Info.MyDistSeqData.IsWide()) return false;
  std::vector<const char*> Rows;
  for (int32_t i = 0; i < Info.MyDistSeqData.Count(); ++i)
    Rows.push_back(reinterpret_cast<const char*>(Info.MyDistSeqData[i]));
  if (Rows.empty()) return false;
  return TCheckAbortVelocron(Info.isAminoAcid()).CheckAbortOLS(Rows, Info.MyOtuNames, Info.NoOfSites);
}

}  // namespace zova
