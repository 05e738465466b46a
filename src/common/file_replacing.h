#pragma once
// Writing a file so that a failed or stopped write never damages the file it
// was to replace: the new content goes into a temporary file beside the
// target (made with mkstemp, so no other user can have placed anything under
// its name), is flushed to disk and only then renamed over the target; an
// existing target's permissions carry over. On any failure the temporary
// file is removed, the target is as it was, and EFileError says why (the
// operating system's reason included). Sizes are 64-bit throughout: files
// over 2 GiB are fine.
//
// Main thread or worker: nothing here keeps state.

#include <functional>
#include <iosfwd>
#include <string>

namespace zova {

// Calls Produce with a binary stream open on the temporary file, then puts
// that file in place of FileName. Produce may raise: its error (EAbort for a
// user's stop included) passes on after the clean-up. A missing folder, a
// folder without write permission or a full disk raise EFileError naming
// FileName and the reason.
void WriteFileReplacing(const std::string& FileName, const std::function<void(std::ostream& Out)>& Produce);

// The system's text for errno value Code ("Permission denied").
std::string SystemErrorText(int Code);
// Why a write of data failed (errno value Code, 0 when unknown) and what the
// user can do, in a user's words: a full disk is named as such.
std::string WriteFailureText(int Code);

}  // namespace zova
