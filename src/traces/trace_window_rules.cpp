/*
 * Works out, from the edit state and plain numbers, which commands are available, where the
 * sliders stand, where the view scrolls and which file name a dialog proposes. Nothing here
 * touches a widget or keeps anything between calls. The slider functions come in pairs that turn a
 * scale into a position and back, and ProposedTraceFileName builds on TraceDialogFolder so that
 * folder and name agree.
 */
#include "traces/trace_window_rules.h"

#include <cmath>

#include "common/private_files.h"

namespace zova {

bool TraceActionEnabled(TTraceAction Action, const TTraceEditState& State, const std::string& FindString) {
  const bool Data = !State.Empty();
  switch (Action) {
    case TTraceAction::OpenNewWindow:
    case TTraceAction::Open:
    case TTraceAction::Exit:
      return true;
    case TTraceAction::FindInFile:
      return State.HasSelection() && State.SelLength() > 1;
    case TTraceAction::Undo:
      return !State.UndoList().empty();
    case TTraceAction::MaskLeft:
    case TTraceAction::MaskRight:
      return State.HasSelection();
    case TTraceAction::ClearMask:
      // A read of 500 bases with LeftMask 0 and RightMask 501 has no mask, so there is nothing to
      // clear; RightMask 500 already masks the last base.
      return Data && (State.Data()->LeftMask > 0 || State.Data()->RightMask <= State.Data()->NoOfBases);
    case TTraceAction::FindNext:
    case TTraceAction::FindPrev:
      return Data && !FindString.empty();
    default:
      return Data;
  }
}

int32_t HorzTrackBarPosition(double HorzScale) { return static_cast<int32_t>(4 * HorzScale); }
int32_t VertTrackBarPosition(double VertScale) { return 11 - static_cast<int32_t>(2 * VertScale); }
double VertScaleForPosition(int32_t Position) { return (11 - Position) * 0.5; }
double HorzScaleForPosition(int32_t Position) { return Position * 0.25; }

int32_t HorzOffsetKeepingCentre(int32_t Position, int32_t Offset, int32_t ClientWidth, double OldScale) {
  const int32_t Centre = Offset + ClientWidth / 2;
  // Position 8, offset 300, width 400 and old scale 1.0: centre 500 becomes 1000, giving offset
  // 800. OldScale must not be zero.
  return static_cast<int32_t>(Position * Centre * 0.25 / OldScale) - ClientWidth / 2;
}

int32_t ScrollTargetForCursor(const TTraceEditState& State, int32_t Offset, int32_t ClientWidth) {
  int32_t Target = 0;
  if (State.HasSelection() && State.Data())
    Target = State.BaseX(std::min(State.SelStart() + State.SelLength() - 1, State.Data()->NoOfBases - 1));
  else if (State.Cursor() >= 0)
    Target = State.Cursor();
  if (Target > Offset && Target < Offset + ClientWidth) return -1;
  return Target - ClientWidth / 2;
}

std::string TraceDialogFolder(const TTraceData& Data, const std::string& DialogFolder) {
  std::string Folder = DialogFolder;
  if (Folder.empty()) {
    const size_t Slash = Data.FileName.find_last_of('/');
    if (Slash != std::string::npos) Folder = Data.FileName.substr(0, Slash);
  }
  if (Folder.empty()) return Folder;
  // A shipped example is read in place; what is written from it goes to the
  // user's folder, not among the program's own files.
  const std::string Placed =
      OutsideProgramFolders(Folder + "/" + (Data.SampleName.empty() ? "trace" : Data.SampleName));
  // Only the folder part is kept; the file name, "trace" if the sample has none, was there to make
  // a whole path.
  const size_t Slash = Placed.find_last_of('/');
  return Slash == std::string::npos ? Folder : Placed.substr(0, Slash);
}

std::string ProposedTraceFileName(const TTraceData& Data, const std::string& DialogFolder, const std::string& Ext) {
  const std::string Folder = TraceDialogFolder(Data, DialogFolder);
  return (Folder.empty() ? "" : Folder + "/") + Data.SampleName + Ext;
}

}  // namespace zova
