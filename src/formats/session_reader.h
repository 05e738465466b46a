#pragma once
// The data session reader: opens a data session file (.zdsx) as the active
// sequence or distance data set, with the explorer state it was saved with.
// The file's layout and its record readers belong to the data model
// (data/data_session.h); this reader checks the frame, warns about older
// versions, installs the result and reports every failure as "Unable to open
// Zova Session file : " followed by the reason. A damaged file never leaves a
// half-built data set active, and the data already active stay untouched
// until the whole file has been read.

#include <string>

namespace zova {

inline constexpr char ReadingSavedSessionCaption[] = ": Reading Saved Session File";
inline constexpr char MsgUnableToOpenSession[] = "Unable to open Zova Session file : ";
inline constexpr char MsgUnableToOpenSessionForReading[] = "Unable to open Zova Session file for reading : ";

// Reads FileName and installs it; true on success. Errors are shown, not
// raised. In the session self-test no older-version warning is shown and
// the host is told when the test has finished (after success or failure).
bool ProcessDataSessionFile(const std::string& FileName);

}  // namespace zova
