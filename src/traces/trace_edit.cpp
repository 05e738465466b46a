/*
 * Keeps the selection, cursor and scales of one owned read consistent and turns them into pixel
 * geometry. SetSelStart and SetSelLength drop requests that don't fit the read, and Moved() runs
 * only after a value has really changed. BaseX is the one mapping from a base to its unscrolled x,
 * and PosToSite searches through it. The free functions at the end work from their arguments alone
 * and touch no state.
 */
#include <algorithm>
#include <cmath>

#include "traces/trace_edit.h"

namespace zova {

void TTraceEditState::SetData(std::unique_ptr<TTraceData> NewData) {
  FData = std::move(NewData);
  FSelStart = -1;
  FSelLength = 1;
  FCursor = -1;
  FUndo.clear();
  FModified = false;
}

void TTraceEditState::SetSelStart(int32_t I) {
  if (I == FSelStart || !FData || I >= FData->NoOfBases || I < -1) return;
  FSelStart = I;
  // The old length may not fit at the new start: with 10 bases, length 4 and start 8 it drops to
  // 2.
  if (I >= 0) FSelLength = std::min(FSelLength, FData->NoOfBases - I);
  Moved();
}

void TTraceEditState::SetSelLength(int32_t N) {
  if (N == FSelLength || N < 1 || !FData) return;
  const int32_t Room = FSelStart >= 0 ? FData->NoOfBases - FSelStart : FData->NoOfBases;
  if (N > Room) return;
  FSelLength = N;
  if (FSelStart >= 0) Moved();
}

void TTraceEditState::SetCursor(int32_t X) {
  if (X == FCursor) return;
  FCursor = X;
  Moved();
}

void TTraceEditState::SetHorzScale(double X) {
  if (X == FHorzScale || X < 1e-12 || X > 1e11) return;
  // Has to come before FHorzScale is replaced, as it divides by the old scale: x 125 at 1.25
  // becomes 250 at 2.5.
  if (FCursor > 0) FCursor = static_cast<int32_t>(FCursor / FHorzScale * X);
  FHorzScale = X;
}

void TTraceEditState::SetVertScale(double X) {
  if (X < 1e-12 || X > 1e11) return;
  FVertScale = X;
}

int32_t TTraceEditState::BaseX(int32_t I) const {
  return static_cast<int32_t>(FData->PeakPositions[static_cast<size_t>(I)] * FHorzScale);
}

int32_t TTraceEditState::PosToSite(int32_t X) const {
  if (!FData || FData->NoOfBases == 0) return -1;
  for (int32_t I = 0; I < FData->NoOfBases - 1; ++I)
    if (BaseX(I) >= X) return I;
  return FData->NoOfBases - 1;
}

int32_t TTraceEditState::GetPitch() const {
  if (!FData) return 0;
  const int32_t L = FData->LeftMask, R = FData->RightMask;
  // Needs two gaps' worth of room: fewer unmasked bases give no mean distance.
  if (R - L - 2 < 1 || L < 0 || R - 2 >= FData->NoOfBases) return 0;
  // Bases L and R - 2 are the first and last unmasked ones, with R - L - 2 gaps between them: L =
  // 2 and R = 9 give bases 2 to 7 and 5 gaps.
  const double Gap =
      static_cast<double>(FData->PeakPositions[static_cast<size_t>(R - 2)] - FData->PeakPositions[static_cast<size_t>(L)]) /
      (R - L - 2);
  return static_cast<int32_t>(std::ceil(Gap * FHorzScale));
}

std::string TTraceEditState::SelectedSequence() const {
  if (!FData || FSelStart < 0) return {};
  const auto First = FData->Bases.begin() + FSelStart;
  return std::string(First, First + std::min(FSelLength, FData->NoOfBases - FSelStart));
}

// ---- geometry ----

int32_t TraceSampleY(int32_t Sample, double VertScale, int32_t MaxPeak, int32_t Height, int32_t TopMargin) {
  const int32_t Room = std::max(Height - TopMargin, 1);
  // Adding 1 keeps the divisor above zero and the tallest peak inside Room at scale 1: MaxPeak
  // 1000 in Room 200 gives 6, so that peak is 166 pixels high.
  const int32_t Divisor = MaxPeak / Room + 1;
  const auto V = static_cast<int32_t>(Sample * VertScale / Divisor);
  return V < Height - TopMargin ? Height - 1 - V : TopMargin + 1;
}

int32_t TraceScrollUnit(const TTraceData& Data) {
  // A read with fewer samples than bases would give 0 and stall the scroll bar.
  return Data.NoOfBases > 0 ? std::max(Data.Width / Data.NoOfBases, 1) : 1;
}

int32_t TraceMaxScroll(const TTraceData& Data, double HorzScale, int32_t ClientWidth) {
  const auto Max = static_cast<int32_t>(std::ceil(Data.Width * HorzScale - ClientWidth));
  if (Max <= 0) return 0;
  const int32_t Unit = TraceScrollUnit(Data);
  // Rounds up to a whole unit: 917 with unit 10 becomes 920.
  return (Max + Unit - 1) / Unit * Unit;
}

int32_t TraceBaseNumber(const TTraceData& Data, int32_t T) {
  // Positions in the read: masking an end must not renumber the bases the
  // researcher is reading.
  if (T < 0 || T >= Data.NoOfBases) return 0;
  return (T + 1) % 10 == 0 ? T + 1 : 0;
}

}  // namespace zova
