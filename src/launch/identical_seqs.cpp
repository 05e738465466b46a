#include "launch/identical_seqs.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

#include "analysis/analysis_info.h"
#include "common/char_codes.h"
#include "data/data_services.h"
#include "platform/dialogs.h"

namespace zova {

TShannonEntropy::TShannonEntropy(const char* Sequence, int32_t Length, const std::vector<int32_t>& Sites,
                                 bool AminoAcid)
    : FSequence(Sequence), FLength(Length) {
  std::array<int32_t, 21> Counts{};
  int32_t Counted = 0;
  for (int32_t Site : Sites) {
    if (Site < 0 || Site >= Length) continue;
    const char c = Sequence[Site];
    ++Counts[AminoAcid ? AminoToDistMap(c) : NucToDistMap(c)];
    ++Counted;
  }
  if (Sites.empty() || Counted == 0) return;
  long double Sum = 0;
  for (int32_t Count : Counts) {
    if (Count == 0) continue;
    const double p = static_cast<double>(Count) / static_cast<double>(Sites.size());
    Sum -= p * std::log2(p);
  }
  FEntropy = Sum;
}

namespace {

bool SameSequence(const TShannonEntropy& A, const TShannonEntropy& B, int32_t Length) {
  if (A.Length() != B.Length()) return false;
  const int32_t n = std::min(Length, A.Length());
  return std::memcmp(A.Sequence(), B.Sequence(), static_cast<size_t>(std::max(n, 0))) == 0;
}

}  // namespace

TStringList TFindIdenticalSeqs::FindIdenticalSequences(const TStringList& Seqs, const TStringList& Names,
                                                       IRuntimeProgress* Progress) {
  TStringList Pairs;
  FEntropies.clear();
  const int32_t n = Seqs.Count();
  if (n == 0) return Pairs;
  const int32_t Length = static_cast<int32_t>(Seqs[0].size());
  std::vector<int32_t> Sites(static_cast<size_t>(Length));
  for (int32_t s = 0; s < Length; ++s) Sites[static_cast<size_t>(s)] = s;
  for (int32_t i = 0; i < n; ++i)
    FEntropies.push_back(std::make_unique<TShannonEntropy>(Seqs[i].data(), static_cast<int32_t>(Seqs[i].size()),
                                                           Sites, FAminoAcid));
  if (n < 2) return Pairs;
  auto Last = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < n - 1; ++i) {
    for (int32_t j = i + 1; j < n; ++j)
      if (FEntropies[i]->Entropy() == FEntropies[j]->Entropy() && SameSequence(*FEntropies[i], *FEntropies[j], Length))
        Pairs.Add(Names[j] + "=" + Names[i]);
    if (Progress && std::chrono::steady_clock::now() - Last >= std::chrono::milliseconds(200)) {
      Last = std::chrono::steady_clock::now();
      Progress->SetProgress(static_cast<int32_t>(std::lround(static_cast<double>(i) / n * 100)));
    }
  }
  return Pairs;
}

TStringList TFindIdenticalSeqs::FindIdenticalSequences(const std::vector<const char*>& Seqs, const TStringList& Names,
                                                       int32_t NoOfSites) {
  TStringList Pairs;
  FEntropies.clear();
  const int32_t n = static_cast<int32_t>(Seqs.size());
  std::vector<int32_t> Sites(static_cast<size_t>(std::max(NoOfSites, 0)));
  for (int32_t s = 0; s < NoOfSites; ++s) Sites[static_cast<size_t>(s)] = s;
  for (const char* Seq : Seqs) FEntropies.push_back(std::make_unique<TShannonEntropy>(Seq, NoOfSites, Sites, FAminoAcid));
  for (int32_t i = 0; i + 1 < n; ++i)
    for (int32_t j = i + 1; j < n; ++j)
      if (std::fabs(FEntropies[i]->Entropy() - FEntropies[j]->Entropy()) <= 1e-12L &&
          SameSequence(*FEntropies[i], *FEntropies[j], NoOfSites))
        Pairs.Add(Names[j] + "=" + Names[i]);
  return Pairs;
}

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

bool CheckAbortForIdenticalSeqsML(const TAnalysisInfo& Info) {
  TCheckAbortVelocron Check(Info.isAminoAcid());
  static const TStringList NoSeqs;
  return Check.CheckAbortML(Info.MySeqStrings ? *Info.MySeqStrings : NoSeqs, Info.MyOtuNames, Info.GetARP());
}

}  // namespace zova
