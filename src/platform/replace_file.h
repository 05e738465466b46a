#pragma once
// The one way the program writes a file over another: the new content goes
// into a temporary file beside the target (made with mkstemp, so nobody can
// have placed anything under its name), is flushed and synced to disk, gets
// the old file's owner, group and permissions (a new file the usual ones
// under the umask) and only then is renamed over the target. A full disk, a
// missing folder or a stop in the middle therefore leave the old file exactly
// as it was, and a reader at the same moment sees the old file or the new
// one, never half of one. A symbolic link is followed: the file it points to
// is replaced and the link stays. A target that exists but is no regular file
// (a device such as /dev/null, a pipe) is written directly: there is nothing
// to keep.
//
// A file the user may write but not replace (its folder takes no new file,
// a sticky folder, another user's file whose owner a new file could not
// keep) is written over where it is, and only once the whole new content is
// ready in the system's temporary folder (TMPDIR, else /tmp): a copy of the
// old content is kept there first, put back when the write fails, and named
// in the message when even that fails. Without room for that copy the save
// is refused, naming the folder as the cause. A name too long for a
// temporary name beside it gets a shortened one.
//
// Failures never raise: they answer false with Error naming the file and the
// operating system's reason ("Cannot save \"/home/u/a.txt\": No space left on
// device. The file on disk was left as it was."). An exception raised by the
// producer (a user's stop included) passes on after the temporary file is
// removed. Main thread or worker: nothing here keeps state, and two writers
// of one file at once each complete their own; the last rename wins.

#include <functional>
#include <iosfwd>
#include <string>

namespace zova {

// Calls Produce with a binary stream open on the temporary file, then puts
// that file in place of FileName. A write error in the stream (ENOSPC, EIO,
// EFBIG) is kept and reported even when Produce ignores the stream's state,
// and also when Produce raised after it (its own "cannot write" error).
bool ReplaceFileSafely(const std::string& FileName, const std::function<void(std::ostream& Out)>& Produce,
                       std::string& Error);

// The same for writers that take a file name (libraries that write a whole
// file themselves): Produce writes TempPath (it may create it afresh) and
// answers false with its own Error when it fails.
bool ReplaceFileFromPath(const std::string& FileName,
                         const std::function<bool(const std::string& TempPath, std::string& Error)>& Produce,
                         std::string& Error);

// Text as the whole content of FileName, the same way.
bool ReplaceFileText(const std::string& FileName, const std::string& Text, std::string& Error);

// The system's text for errno value Code ("Permission denied").
std::string SystemErrorText(int Code);
// Why a write of data failed (errno value Code, 0 when unknown) and what the
// user can do, in a user's words: a full disk is named as such.
std::string WriteFailureText(int Code);

}  // namespace zova
