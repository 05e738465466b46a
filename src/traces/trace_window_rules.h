#pragma once
// The trace editor window's rules as plain functions: which commands are
// enabled, the track bars' positions and what moving them does, where the
// view scrolls to keep the selection in sight, and the file names the save
// and export dialogs propose. The window applies them; tests call them.

#include <cstdint>
#include <string>

#include "traces/trace_edit.h"

namespace zova {

enum class TTraceAction : uint8_t {
  OpenNewWindow, Open, Save, Print, Send, Export, Exit, FindInFile, Blast, Undo, CopyFasta, CopyText,
  CopyImage, MaskLeft, MaskRight, ClearMask, Reverse, Find, FindNext, FindPrev, NextN, Font, LineWidth
};

bool TraceActionEnabled(TTraceAction Action, const TTraceEditState& State, const std::string& FindString);

// Track bars: horizontal 1..10 gives 0.25..2.5 pixels a sample; vertical
// 1..10 gives 5.0 down to 0.5.
int32_t HorzTrackBarPosition(double HorzScale);
int32_t VertTrackBarPosition(double VertScale);
double VertScaleForPosition(int32_t Position);
double HorzScaleForPosition(int32_t Position);
// The scroll offset that keeps the sample at the view's centre in place
// when the horizontal scale goes from OldScale to that of Position.
int32_t HorzOffsetKeepingCentre(int32_t Position, int32_t Offset, int32_t ClientWidth, double OldScale);

// Where ScrollToCursor moves the view: -1 when the target (the last selected
// base, else the cursor, else 0) is already strictly inside it.
int32_t ScrollTargetForCursor(const TTraceEditState& State, int32_t Offset, int32_t ClientWidth);

// The folder the save and export dialogs start in: the one the dialog last
// used, else the read's own folder ("" when the read has no file); the
// user's folder (GetHomeDirectory, without its last "/") in place of one of
// the program's own folders, such as that of the shipped examples.
std::string TraceDialogFolder(const TTraceData& Data, const std::string& DialogFolder);
// The file the save (".scf") or export (".fas") dialog proposes: the sample
// name in TraceDialogFolder.
std::string ProposedTraceFileName(const TTraceData& Data, const std::string& DialogFolder, const std::string& Ext);

}  // namespace zova
