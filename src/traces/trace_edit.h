#pragma once
// The state and the editing operations of the trace edit control, without
// any drawing: the read shown (owned), the selection (start -1 = none,
// length at least 1), the insertion cursor (an unscrolled pixel x, -1 =
// none), the scales, the undo list and the modified flag. The control widget
// paints this state and forwards the user's input to it; tests drive it
// directly.
//
// Bases are 0-based; a base's x is truncate(peak x HorzScale). Every edit
// records what undo needs; one user action may record several entries, the
// later ones flagged as continuing the first. Edits whose preconditions are
// not met do nothing and record nothing. Mask edits set the modified flag as
// base edits do, so closing a window never drops them unasked.
//
// OnChange follows a deleted, changed or inserted base; OnMoved follows a
// change of the selection start, of the selection length while a selection
// exists, or of the cursor. Not thread safe.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "traces/trace_data.h"

namespace zova {

enum TEditAction : uint8_t { eaDelete, eaChange, eaInsert, eaReverse, eaMaskLeft, eaMaskRight, eaClearMask };

struct TUndoItem {
  TEditAction Action = eaDelete;
  int32_t Index = 0;
  char Base = 0;
  int32_t PeakPosition = 0;  // eaInsert: the cursor position the base was inserted at
  int32_t Score = 0;
  std::array<double, 4> Probabilities{};
  int32_t LeftMask = 0;
  int32_t RightMask = 0;
  bool Continues = false;
};

// The keys the control handles itself.
enum class TTraceKey : uint8_t { Left, Right, Delete, Letter, Other };
struct TTraceKeyModifiers {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};

class TTraceEditState {
 public:
  std::function<void()> OnChange;
  std::function<void()> OnMoved;
  bool EditEnabled = true;

  // ---- state (trace_edit.cpp) ----
  // Takes the read; clears selection, cursor, undo list and modified flag.
  void SetData(std::unique_ptr<TTraceData> NewData);
  void Clear() { SetData(nullptr); }
  bool Empty() const { return !FData; }
  TTraceData* Data() { return FData.get(); }
  const TTraceData* Data() const { return FData.get(); }
  int32_t SelStart() const { return FSelStart; }
  int32_t SelLength() const { return FSelLength; }
  bool HasSelection() const { return FSelStart >= 0; }
  int32_t Cursor() const { return FCursor; }
  bool Modified() const { return FModified; }
  const std::vector<TUndoItem>& UndoList() const { return FUndo; }
  double HorzScale() const { return FHorzScale; }
  double VertScale() const { return FVertScale; }
  // Ignores i equal to the start, no read, i >= NoOfBases; -1 clears.
  void SetSelStart(int32_t I);
  // Ignores n equal to the length, n < 1 and lengths past the last base.
  void SetSelLength(int32_t N);
  void SetCursor(int32_t X);
  // Ignored for the same scale or outside 1e-12..1e11; a cursor keeps its sample.
  void SetHorzScale(double X);
  void SetVertScale(double X);
  // Unscrolled x of base i's peak.
  int32_t BaseX(int32_t I) const;
  // The first base among 0..NoOfBases-2 whose x is at or right of X, else the last.
  int32_t PosToSite(int32_t X) const;
  // Mean pixel distance of neighbouring unmasked bases; 0 without data or
  // with fewer than three unmasked bases.
  int32_t GetPitch() const;
  // The selected bases; empty without a selection.
  std::string SelectedSequence() const;

  // ---- editing (trace_edit_ops.cpp) ----
  void DeleteBase();
  void ChangeBase(char Letter);
  void InsertBase(char Letter);
  void ReverseComplement();
  void MaskLeft();
  void MaskRight();
  void ClearLeftMask();
  void ClearRightMask();
  void ClearMask();
  void Undo();
  bool Find(const std::string& Query);
  bool FindNext(const std::string& Query);
  bool FindPrev(const std::string& Query);
  void KeyDown(TTraceKey Key, char Letter, TTraceKeyModifiers Mods);
  // Clipboard texts; empty when the operation's needs are not met.
  std::string SequenceClipboardText() const;
  std::string BasesClipboardText() const;
  std::string SelectionClipboardText() const;
  // Files: a read the reader does not recognise leaves the state as it was.
  bool LoadFromFile(const std::string& Path);
  // SCF; the sample name becomes the file's name; clears the modified flag.
  void SaveToFile(const std::string& Path);
  // FASTA; the sample name becomes the file's name.
  void ExportToFastaFile(const std::string& Path);

 private:
  void Moved() {
    if (OnMoved) OnMoved();
  }
  void Changed() {
    if (OnChange) OnChange();
  }
  void Record(TEditAction Action, int32_t Index, bool Continues);
  void DeleteBaseCustom(int32_t I);
  void ChangeBaseCustom(char Letter);
  void InsertBaseCustom(int32_t D, char Letter, int32_t CursorX);
  void ReverseComplementCustom();
  void MaskLeftCustom(int32_t N);
  void MaskRightCustom(int32_t N);
  void SelectMatch(int32_t I, int32_t Length);
  bool MatchesAt(const std::string& Query, int32_t I) const;

  std::unique_ptr<TTraceData> FData;
  int32_t FSelStart = -1;
  int32_t FSelLength = 1;
  int32_t FCursor = -1;
  double FHorzScale = 1.25;
  double FVertScale = 1.0;
  bool FModified = false;
  std::vector<TUndoItem> FUndo;
};

// ---- geometry (trace_geometry.cpp): pure functions the control paints with ----

// The y of one sample in a client area of Height pixels whose traces start
// below the top margin TopMargin: tall peaks are cut at TopMargin + 1.
int32_t TraceSampleY(int32_t Sample, double VertScale, int32_t MaxPeak, int32_t Height, int32_t TopMargin);
// Pixels per scroll unit: Width div NoOfBases, at least 1.
int32_t TraceScrollUnit(const TTraceData& Data);
// The largest scroll offset: Ceil(Width x HorzScale - client width), 0 when
// it fits, else raised to a multiple of the scroll unit.
int32_t TraceMaxScroll(const TTraceData& Data, double HorzScale, int32_t ClientWidth);
// The number drawn above base t: its 1-based position in the read, on every
// tenth base whether masked or not; else 0.
int32_t TraceBaseNumber(const TTraceData& Data, int32_t T);

}  // namespace zova
