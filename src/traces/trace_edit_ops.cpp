// The editing operations of the trace edit state: bases, reverse complement,
// masks, undo, search, keys, clipboard texts and files.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <string_view>

#include "common/file_utils.h"
#include "traces/trace_edit.h"

namespace zova {
namespace {

// The casts matter because toupper is undefined for negative char values.
bool SameBase(char A, char B) {
  return std::toupper(static_cast<unsigned char>(A)) == std::toupper(static_cast<unsigned char>(B));
}

template <typename T>
void EraseAt(std::vector<T>& V, int32_t I) {
  V.erase(V.begin() + I);
}
template <typename T>
void InsertAt(std::vector<T>& V, int32_t I, T Value) {
  V.insert(V.begin() + I, Value);
}

}  // namespace

// Copies the masks and the base at Index as they are now, so it has to run before the edit. Index
// is -1 when a reverse or a mask clearing happens without a selection; the base fields then keep
// their defaults.
void TTraceEditState::Record(TEditAction Action, int32_t Index, bool Continues) {
  TUndoItem Item;
  Item.Action = Action;
  Item.Index = Index;
  Item.LeftMask = FData->LeftMask;
  Item.RightMask = FData->RightMask;
  Item.Continues = Continues;
  // An insert has no old base to save; InsertBase fills in the letter and the cursor itself after
  // this call.
  if (Action != eaInsert && Index >= 0 && Index < FData->NoOfBases) {
    const auto I = static_cast<size_t>(Index);
    Item.Base = FData->Bases[I];
    Item.PeakPosition = FData->PeakPositions[I];
    Item.Score = FData->Scores[I];
    for (int Ch = 0; Ch < 4; ++Ch) Item.Probabilities[Ch] = FData->Probabilities[Ch][I];
  }
  FUndo.push_back(Item);
}

// Takes one base out of all the parallel arrays and records nothing, so DeleteBase and Undo can
// share it.
void TTraceEditState::DeleteBaseCustom(int32_t I) {
  TTraceData& D = *FData;
  if (I < 0 || I >= D.NoOfBases) return;
  // A selection that reaches the last base would run past the new end, so it is shortened, or
  // moved left when it is a single base.
  if (FSelStart >= 0 && FSelStart + FSelLength >= D.NoOfBases) {
    if (FSelLength == 1 && FSelStart == D.NoOfBases - 1) {
      --FSelStart;
    } else if (FSelLength < 2) {
      --FSelStart;
    } else {
      --FSelLength;
    }
  }
  EraseAt(D.Bases, I);
  EraseAt(D.PeakPositions, I);
  EraseAt(D.Scores, I);
  for (auto& P : D.Probabilities) EraseAt(P, I);
  --D.NoOfBases;
  // The first right-masked base has index RightMask - 1, so deleting a base before it lowers
  // RightMask. With 10 bases and RightMask 11, a deletion leaves 9 and 10, which still means no
  // right mask.
  if (I < D.LeftMask) --D.LeftMask;
  if (I < D.RightMask - 1) --D.RightMask;
}

void TTraceEditState::DeleteBase() {
  if (!FData || FSelStart < 0) return;
  // Copied because DeleteBaseCustom may change the selection while the loop runs.
  const int32_t Start = FSelStart, Length = FSelLength;
  // Going from the last base down keeps the remaining indexes valid. Deleting bases 5 to 7 records
  // 7, 6, 5, the last two as continuations, so Undo puts them back as 5, 6, 7.
  for (int32_t K = Length - 1; K >= 0; --K) {
    Record(eaDelete, Start + K, K != Length - 1);
    DeleteBaseCustom(Start + K);
  }
  FSelLength = 1;
  FSelStart = -1;
  FModified = true;
  Changed();
}

void TTraceEditState::ChangeBaseCustom(char Letter) {
  if (FSelStart >= 0 && FSelStart < FData->NoOfBases) FData->Bases[static_cast<size_t>(FSelStart)] = Letter;
}

void TTraceEditState::ChangeBase(char Letter) {
  // Case counts here: turning "a" into "A" is an edit. With a longer selection only its first base
  // changes.
  if (!FData || FSelStart < 0 || FData->Bases[static_cast<size_t>(FSelStart)] == Letter) return;
  Record(eaChange, FSelStart, false);
  ChangeBaseCustom(Letter);
  FModified = true;
  Changed();
}

// D may equal NoOfBases, which appends. Score and probabilities start at zero; when undoing a
// deletion, Undo writes the recorded values over them afterwards.
void TTraceEditState::InsertBaseCustom(int32_t D, char Letter, int32_t Peak) {
  TTraceData& T = *FData;
  InsertAt(T.Bases, D, Letter);
  InsertAt(T.PeakPositions, D, Peak);
  InsertAt(T.Scores, D, 0);
  for (auto& P : T.Probabilities) InsertAt(P, D, 0.0);
  ++T.NoOfBases;
  if (D < T.LeftMask) ++T.LeftMask;
  // A base put just before the first right-masked one (D = RightMask - 1) counts as unmasked.
  // Appending to 10 bases with RightMask 11 gives 12, still no right mask.
  if (D < T.RightMask) ++T.RightMask;
  FCursor = -1;
  // NoOfBases has to be raised by now, or SetSelStart would refuse an appended base.
  SetSelStart(D);
}

void TTraceEditState::InsertBase(char Letter) {
  if (!FData || FSelStart >= 0 || FCursor < 0) return;
  // Ends at the first base right of the cursor; a base at exactly the cursor's x stays in front of
  // the new one.
  int32_t D = 0;
  while (D < FData->NoOfBases && BaseX(D) <= FCursor) ++D;
  Record(eaInsert, D, false);
  FUndo.back().Base = Letter;
  FUndo.back().PeakPosition = FCursor;
  // The peak of the new base: the cursor's sample, halves to even.
  const auto Peak = static_cast<int32_t>(std::nearbyint(FCursor / FHorzScale));
  // The cursor may stand beyond the samples, so the peak is held to 0 to Width - 1; CheckPeaks
  // refuses a file whose peak lies outside that range.
  InsertBaseCustom(D, Letter, std::clamp(Peak, 0, std::max(FData->Width - 1, 0)));
  FModified = true;
  Changed();
}

void TTraceEditState::ReverseComplementCustom() {
  FData->ReverseComplement();
  FCursor = -1;
  // Mirrors the selection so it covers the same bases: of 10 bases, start 2 with length 3 (bases 2
  // to 4) becomes start 5 (bases 5 to 7).
  if (FSelStart >= 0) FSelStart = FData->NoOfBases - FSelStart - FSelLength;
}

void TTraceEditState::ReverseComplement() {
  if (!FData) return;
  Record(eaReverse, FSelStart, false);
  ReverseComplementCustom();
  FModified = true;
}

void TTraceEditState::MaskLeftCustom(int32_t N) { FData->LeftMask = N; }
void TTraceEditState::MaskRightCustom(int32_t N) { FData->RightMask = N; }

void TTraceEditState::MaskLeft() {
  if (!FData || FSelStart < 0) return;
  // Masking again at the current boundary takes the mask off.
  if (FData->LeftMask == FSelStart + 1) return ClearLeftMask();
  // The limit lets the masks meet but not cross: with RightMask 6 and base 7 selected, LeftMask
  // becomes 5 and no base stays unmasked.
  const int32_t N = std::min(FSelStart + 1, FData->RightMask - 1);
  if (N == FData->LeftMask) return;
  Record(eaMaskLeft, FSelStart, false);
  MaskLeftCustom(N);
  FModified = true;
}

void TTraceEditState::MaskRight() {
  if (!FData || FSelStart < 0) return;
  if (FData->RightMask == FSelStart + 1) return ClearRightMask();
  // The selected base becomes the first masked one: base 7 gives RightMask 8. LeftMask is the
  // floor, so with LeftMask 3 and base 1 selected the result is 4.
  const int32_t N = std::max(FSelStart, FData->LeftMask) + 1;
  if (N == FData->RightMask) return;
  Record(eaMaskRight, FSelStart, false);
  MaskRightCustom(N);
  FModified = true;
}

void TTraceEditState::ClearLeftMask() {
  if (!FData || FData->LeftMask <= 0) return;
  Record(eaClearMask, FSelStart, false);
  MaskLeftCustom(0);
  FModified = true;
}

void TTraceEditState::ClearRightMask() {
  if (!FData || FData->RightMask == FData->NoOfBases + 1) return;
  Record(eaClearMask, FSelStart, false);
  MaskRightCustom(FData->NoOfBases + 1);
  FModified = true;
}

void TTraceEditState::ClearMask() {
  if (!FData || (FData->LeftMask <= 0 && FData->RightMask == FData->NoOfBases + 1)) return;
  Record(eaClearMask, FSelStart, false);
  MaskLeftCustom(0);
  MaskRightCustom(FData->NoOfBases + 1);
  FModified = true;
}

// Takes back one user action: entries are popped until one that does not continue an earlier
// entry. The work goes through the Custom helpers, so undoing records nothing.
void TTraceEditState::Undo() {
  if (!FData || FUndo.empty()) return;
  int32_t Count = 0;
  bool Continues = true;
  while (Continues && !FUndo.empty()) {
    const TUndoItem Item = FUndo.back();
    FUndo.pop_back();
    Continues = Item.Continues;
    switch (Item.Action) {
      case eaDelete: {
        FSelStart = -1;
        FSelLength = 1;
        InsertBaseCustom(Item.Index, Item.Base, Item.PeakPosition);
        const auto I = static_cast<size_t>(Item.Index);
        FData->Scores[I] = Item.Score;
        for (int Ch = 0; Ch < 4; ++Ch) FData->Probabilities[Ch][I] = Item.Probabilities[Ch];
        ++Count;
        // The entry without Continues was recorded first and is popped last, so its masks are
        // those from before the whole deletion. They replace whatever the single inserts made of
        // them.
        if (!Item.Continues) {
          FData->LeftMask = Item.LeftMask;
          FData->RightMask = Item.RightMask;
          FSelStart = -1;
          FSelLength = 1;
          // Once bases 5, 6 and 7 are back, Item.Index is 7 and Count is 3, so the selection is
          // start 5 with length 3 again.
          SetSelStart(Item.Index - Count + 1 >= 0 ? Item.Index - Count + 1 : 0);
          SetSelLength(Count);
        }
        break;
      }
      case eaChange:
        SetSelStart(Item.Index);
        ChangeBaseCustom(Item.Base);
        break;
      case eaInsert:
        SetSelStart(Item.Index);
        DeleteBaseCustom(Item.Index);
        // Setting the cursor clears the selection: only one of them shows.
        FSelStart = -1;
        FSelLength = 1;
        SetCursor(Item.PeakPosition);
        break;
      case eaReverse:
        ReverseComplementCustom();
        break;
      case eaMaskLeft:
        MaskLeftCustom(Item.LeftMask);
        break;
      case eaMaskRight:
        MaskRightCustom(Item.RightMask);
        break;
      case eaClearMask:
        MaskLeftCustom(Item.LeftMask);
        MaskRightCustom(Item.RightMask);
        break;
    }
  }
  if (FUndo.empty()) FModified = false;
}

bool TTraceEditState::MatchesAt(const std::string& Query, int32_t I) const {
  const auto Len = static_cast<int32_t>(Query.size());
  // FindPrev relies on this range test, as it may try a start too near the end for the whole
  // query.
  if (I < 0 || I + Len > FData->NoOfBases) return false;
  for (int32_t K = 0; K < Len; ++K)
    if (!SameBase(FData->Bases[static_cast<size_t>(I + K)], Query[static_cast<size_t>(K)])) return false;
  return true;
}

void TTraceEditState::SelectMatch(int32_t I, int32_t Length) {
  SetSelLength(1);
  SetSelStart(I);
  // Has to follow SetSelStart, because the room for a length is measured from the current start.
  SetSelLength(Length);
  FCursor = -1;
}

bool TTraceEditState::Find(const std::string& Query) {
  const auto Len = static_cast<int32_t>(Query.size());
  if (!FData || Len == 0 || Len > FData->NoOfBases) return false;
  for (int32_t I = 0; I <= FData->NoOfBases - Len; ++I)
    if (MatchesAt(Query, I)) return SelectMatch(I, Len), true;
  return false;
}

bool TTraceEditState::FindNext(const std::string& Query) {
  const auto Len = static_cast<int32_t>(Query.size());
  if (!FData || Len == 0) return false;
  if (FSelStart < 0) return Find(Query);
  if (FData->NoOfBases - FSelStart < Len) return false;
  // Starts one base after the current start, not after the match, so overlapping hits are found:
  // "AA" in "AAA" matches at 0 and then at 1.
  for (int32_t I = FSelStart + 1; I <= FData->NoOfBases - Len; ++I)
    if (MatchesAt(Query, I)) return SelectMatch(I, Len), true;
  return false;
}

bool TTraceEditState::FindPrev(const std::string& Query) {
  const auto Len = static_cast<int32_t>(Query.size());
  if (!FData || Len == 0 || FSelStart <= Len) return false;
  for (int32_t I = FSelStart - 1; I >= 0; --I)
    if (MatchesAt(Query, I)) return SelectMatch(I, Len), true;
  return false;
}

void TTraceEditState::KeyDown(TTraceKey Key, char Letter, TTraceKeyModifiers Mods) {
  if (!FData || !EditEnabled) return;
  const bool ShiftAlone = Mods.Shift && !Mods.Ctrl && !Mods.Alt;
  switch (Key) {
    case TTraceKey::Left:
      if (FSelStart <= 0) return;
      if (ShiftAlone && FSelLength > 1) {
        SetSelLength(FSelLength - 1);
      } else {
        SetSelLength(1);
        SetSelStart(FSelStart - 1);
      }
      return;
    case TTraceKey::Right:
      if (FSelStart < 0 || FSelStart == FData->NoOfBases - 1) return;
      if (ShiftAlone) {
        // No range check is needed, as SetSelLength ignores a length past the last base.
        SetSelLength(FSelLength + 1);
      } else if (FSelStart + FSelLength < FData->NoOfBases) {
        // Worked out before the length is reset: start 2 with length 3 moves on to base 5.
        const int32_t Next = FSelStart + FSelLength;
        SetSelLength(1);
        SetSelStart(Next);
      }
      return;
    case TTraceKey::Delete: {
      const int32_t Old = FSelStart;
      DeleteBase();
      // DeleteBase clears the selection. Selecting the base that slid into the gap lets repeated
      // Delete keys go on; after deleting the tail nothing is selected.
      if (Old >= 0 && Old < FData->NoOfBases) SetSelStart(Old);
      return;
    }
    case TTraceKey::Letter: {
      if (Mods.Ctrl) return;
      const char Upper = static_cast<char>(std::toupper(static_cast<unsigned char>(Letter)));
      if (std::string_view("ABCDGHKMNRSTUVWY").find(Upper) == std::string_view::npos) return;
      if (FSelStart >= 0 && FSelLength > 1) {
        // The first letter typed over several bases only narrows the selection to its first base;
        // the next one changes that base.
        SetSelLength(1);
        return;
      }
      // The case comes from Shift alone, not from the case of Letter.
      const char Typed = Mods.Shift ? Upper : static_cast<char>(std::tolower(static_cast<unsigned char>(Upper)));
      if (FSelStart < 0)
        InsertBase(Typed);
      else
        ChangeBase(Typed);
      return;
    }
    case TTraceKey::Other:
      return;
  }
}

std::string TTraceEditState::SequenceClipboardText() const { return FData ? TraceFastaClipboardText(*FData) : ""; }
std::string TTraceEditState::BasesClipboardText() const { return FData ? FData->GetUnmaskedBases() : ""; }
std::string TTraceEditState::SelectionClipboardText() const {
  return FSelStart >= 0 && FSelLength >= 2 ? SelectedSequence() : "";
}

bool TTraceEditState::LoadFromFile(const std::string& Path) {
  // A separate object takes the load, so a false result or an exception leaves the shown read,
  // selection and undo list in place.
  auto Read = std::make_unique<TTraceData>();
  if (!Read->LoadFromFile(Path)) return false;
  SetData(std::move(Read));
  return true;
}

void TTraceEditState::SaveToFile(const std::string& Path) {
  if (!FData) return;
  // Comes first because a failed write throws, and the sample name and modified flag then stay as
  // they were.
  FData->SaveToFile(Path);
  FData->SampleName = TraceSampleNameFromPath(Path);
  FModified = false;
}

void TTraceEditState::ExportToFastaFile(const std::string& Path) {
  if (!FData) return;
  const std::string Text = TraceFastaFileText(*FData);
  SaveFileReplacing(Path, Text);
  FData->SampleName = TraceSampleNameFromPath(Path);
}

}  // namespace zova
