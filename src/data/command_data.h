#pragma once
// What a command that asks the user holds of the data it started on.
//
// A modal dialog (a question, an options dialog, a file chooser) runs an
// event loop of its own, and the command that opened it goes on after the
// answer. Meanwhile the data may have been closed or replaced, and the
// command's window may have gone (an explorer closes with its data). The
// rule for every such command:
//   1. Before its first prompt it takes TCommandData::OfActiveData() and a
//      guard of its window (a QPointer, or the weak pointer the window
//      keeps); platform_qt/command_dialog.h holds a dialog made over that
//      window.
//   2. After each prompt it goes on only while the window is there and
//      StillActive(): else it does nothing (or says why) and touches neither.
//   3. It works on its share (Seq(), Reader() for a worker), never on the
//      active set it would find after the prompt.
// Changes nobody asked for in the open dialog (a handed-over file, a
// workflow's next input, a completion's edit) wait until no modal dialog is
// open and no command holds one of these (platform_qt/modal_wait.h), so
// step 2 is a net for what still slips through; it is what keeps a late
// window or set from being reached.
//
// Main thread only (made, asked and released there).

#include <cstdint>
#include <memory>
#include <string>

#include "data/seq_data_workers.h"
#include "platform/data_change_hold.h"

namespace zova {

class TD_InputDistdata;
class TD_InputSeqData;

class TCommandData {
 public:
  TCommandData() = default;
  // A share of the active sequence set and the identity of the active
  // distance set (either may be none).
  static TCommandData OfActiveData();

  // Whether the active data are still those the command started on: neither
  // closed nor replaced (none before and none now counts as the same).
  bool StillActive() const;
  // Whether it started with any data.
  bool HadData() const { return FSeq || FDist; }

  // The sequence set it started on (null: none); lives as long as this.
  TD_InputSeqData* Seq() const { return FSeq.get(); }
  const std::shared_ptr<TD_InputSeqData>& SeqShare() const { return FSeq; }
  // A worker's share of that set (reads nothing without one).
  TSeqDataReader Reader() const { return TSeqDataReader(FSeq); }
  // The distance set it started on while it is still the active one, else null.
  TD_InputDistdata* Dist() const;

 private:
  std::shared_ptr<TD_InputSeqData> FSeq;
  TD_InputDistdata* FDist = nullptr;
  uint64_t FDistChanges = 0;
  TDataChangeHold FHold;
};

// What a command says when it does not go on because its data went.
inline constexpr char MsgDataChangedDuringPrompt[] =
    "The data were closed or replaced while the dialog was open: nothing was done with them.";

}  // namespace zova
