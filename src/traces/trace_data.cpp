/*
 * Holds a sequencing trace as four channel curves plus per-base calls, peak positions,
 * probabilities and scores, and derives the latter two from the curves. Scores build on the
 * highest peak and the probabilities, so SetMaxPeak and SetProb have to run before SetScore, and
 * again after the curves change. The masks limit which bases reach the FASTA text.
 */
#include "traces/trace_data.h"

#include <algorithm>
#include <cctype>

namespace zova {

// Keeps all per-base arrays at one length, which the index checks elsewhere rely on. Existing
// entries survive up to the new length, added ones are zero, and a negative count becomes 0. The
// masks are not adjusted.
void TTraceData::SetNoOfBases(int32_t N) {
  N = std::max(N, 0);
  NoOfBases = N;
  const auto Size = static_cast<size_t>(N);
  Bases.resize(Size, 0);
  PeakPositions.resize(Size, 0);
  Scores.resize(Size, 0);
  for (auto& Series : Probabilities) Series.resize(Size, 0.0);
}

void TTraceData::SetWidth(int32_t N) {
  N = std::max(N, 0);
  Width = N;
  for (auto& Series : Traces) Series.resize(static_cast<size_t>(N), 0);
}

// Starting from 0 means that empty or wholly negative curves give 0.
void TTraceData::SetMaxPeak() {
  int32_t Max = 0;
  for (const auto& Series : Traces)
    for (int16_t V : Series) Max = std::max<int32_t>(Max, V);
  MaxPeak = Max;
}

// LeftMask counts the masked bases at the start; RightMask is the 1-based position of the first
// masked base at the end. With 10 bases, LeftMask 2 and RightMask 8, indexes 2 to 6 are returned.
// Masks that meet or cross give an empty string.
std::string TTraceData::GetUnmaskedBases() const {
  const int32_t First = std::max(LeftMask, 0);
  const int32_t End = std::min(RightMask - 1, NoOfBases);  // one past the last unmasked base
  if (End <= First) return {};
  return std::string(Bases.begin() + First, Bases.begin() + End);
}

// Maps a base of either case to its curve index. Ambiguity codes and gaps have no curve of their
// own and give -1, which SetScoreAt turns into a score of 0.
int32_t TTraceData::ChannelOf(char Base) {
  switch (std::toupper(static_cast<unsigned char>(Base))) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T':
    case 'U': return 3;
    default: return -1;
  }
}

// Handles the ambiguity codes too and keeps the letter's case. U becomes A, but A always becomes
// T, so complementing RNA twice yields DNA letters.
char TTraceData::ComplementOf(char Base) {
  const bool Lower = std::islower(static_cast<unsigned char>(Base)) != 0;
  char C;
  switch (std::toupper(static_cast<unsigned char>(Base))) {
    case 'A': C = 'T'; break;
    case 'T': C = 'A'; break;
    case 'U': C = 'A'; break;
    case 'C': C = 'G'; break;
    case 'G': C = 'C'; break;
    case 'R': C = 'Y'; break;
    case 'Y': C = 'R'; break;
    case 'K': C = 'M'; break;
    case 'M': C = 'K'; break;
    case 'B': C = 'V'; break;
    case 'V': C = 'B'; break;
    case 'D': C = 'H'; break;
    case 'H': C = 'D'; break;
    case 'S': C = 'S'; break;
    case 'W': C = 'W'; break;
    case 'N': C = 'N'; break;
    default: return '?';
  }
  return Lower ? static_cast<char>(std::tolower(static_cast<unsigned char>(C))) : C;
}

void TTraceData::ReverseComplement() {
  // A<->T and C<->G exchange channels; every series runs backwards.
  constexpr std::array<int, 4> Partner{3, 2, 1, 0};
  // Built aside because channels swap in pairs: writing A in place would destroy the data T still
  // needs.
  TTrace NewTraces;
  TProb NewProbs;
  for (int Ch = 0; Ch < 4; ++Ch) {
    NewTraces[Ch].assign(Traces[Partner[Ch]].rbegin(), Traces[Partner[Ch]].rend());
    NewProbs[Ch].assign(Probabilities[Partner[Ch]].rbegin(), Probabilities[Partner[Ch]].rend());
  }
  Traces = std::move(NewTraces);
  Probabilities = std::move(NewProbs);
  std::reverse(Scores.begin(), Scores.end());
  std::reverse(Bases.begin(), Bases.end());
  for (char& B : Bases) B = ComplementOf(B);
  std::reverse(PeakPositions.begin(), PeakPositions.end());
  // Positions are mirrored as well as reordered, so they ascend again: with Width 100, a peak at
  // 10 moves to 89.
  for (int32_t& P : PeakPositions) P = Width - 1 - P;
  // The old left mask is saved because both new masks depend on the old pair. With 10 bases, masks
  // 2 and 8 become 3 and 9, so kept indexes 2 to 6 become 3 to 7.
  const int32_t OldLeft = LeftMask;
  LeftMask = NoOfBases - RightMask + 1;
  RightMask = NoOfBases - OldLeft + 1;
}

// Each channel's probability is its share of the summed heights at the peak, so heights 60, 20, 10
// and 10 give 0.6, 0.2, 0.1 and 0.1. A peak outside the curves, or a sum that is not positive,
// gives zeros.
void TTraceData::SetProbAt(int32_t I) {
  if (I < 0 || I >= NoOfBases) return;
  const int32_t P = PeakPositions[static_cast<size_t>(I)];
  if (P < 0 || P >= Width) {
    for (auto& Series : Probabilities) Series[static_cast<size_t>(I)] = 0.0;
    return;
  }
  double Sum = 0.0;
  for (const auto& Series : Traces) Sum += Series[static_cast<size_t>(P)];
  for (int Ch = 0; Ch < 4; ++Ch)
    Probabilities[Ch][static_cast<size_t>(I)] = Sum > 0.0 ? Traces[Ch][static_cast<size_t>(P)] / Sum : 0.0;
}

void TTraceData::SetProb() {
  for (int32_t I = 0; I < NoOfBases; ++I) SetProbAt(I);
}

void TTraceData::SetScoreAt(int32_t I) {
  if (I < 0 || I >= NoOfBases || Width == 0) return;
  const auto& Pk = PeakPositions;
  const auto At = [&](int32_t K) { return Pk[static_cast<size_t>(K)]; };
  // The window between the midpoints to the neighbouring peaks.
  int32_t A, B;
  if (NoOfBases == 1) {
    A = 0;
    B = Width - 1;
  } else if (I == 0) {
    // The first base has no left neighbour, so half the gap to the next peak is mirrored: peaks 10
    // and 22 give a window from 4 to 16. The last base does the same on the right.
    A = std::max((3 * At(0) - At(1)) / 2, 0);
    B = (At(0) + At(1)) / 2;
  } else if (I == NoOfBases - 1) {
    A = (At(I - 1) + At(I)) / 2;
    B = std::min((3 * At(I) - At(I - 1)) / 2, Width - 1);
  } else {
    A = (At(I - 1) + At(I)) / 2;
    B = (At(I + 1) + At(I)) / 2;
  }
  const auto Clamp = [&](int32_t X) { return std::clamp(X, 0, Width - 1); };
  const int32_t Ch = ChannelOf(Bases[static_cast<size_t>(I)]);
  double H = -1.0, LeftDrop = 0.0, RightDrop = 0.0;
  if (Ch >= 0) {
    const auto& S = Traces[Ch];
    H = S[static_cast<size_t>(Clamp(At(I)))];
    LeftDrop = H - S[static_cast<size_t>(Clamp(A))];
    RightDrop = H - S[static_cast<size_t>(Clamp(B))];
  }
  int32_t Score = 0;
  // H stays -1 for a base without a channel; this test also keeps zero heights out of the division
  // below.
  if (H >= 0.1) {
    const double Prob = Probabilities[Ch][static_cast<size_t>(I)];
    // The mean drop relative to the peak height is weighted by probability: MaxPeak 1000, H 800,
    // drops 600 and 400 and probability 0.8 give 1000 * 0.625 * 0.8 = 500.
    Score = static_cast<int32_t>(MaxPeak * ((LeftDrop + RightDrop) * 0.5 / H) * Prob);
  }
  Scores[static_cast<size_t>(I)] = std::min(Score, MaxPeak);
}

void TTraceData::SetScore() {
  for (int32_t I = 0; I < NoOfBases; ++I) SetScoreAt(I);
}

std::string TraceFastaFileText(const TTraceData& Data) {
  return ">" + Data.SampleName + "\n" + Data.GetUnmaskedBases() + "\n";
}

// Unlike the file text, this uses a CR LF break after the name and ends without a line break.
std::string TraceFastaClipboardText(const TTraceData& Data) {
  return ">" + Data.SampleName + "\r\n" + Data.GetUnmaskedBases();
}

}  // namespace zova
