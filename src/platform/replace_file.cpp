#include "platform/replace_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <vector>

namespace zova {

namespace {

// Permissions a file made with open(..., 0666) would get under the process's
// umask, read without changing it: umask(2) is process-wide, and another
// thread creating a file at that moment would get it wide open.
mode_t NewFileMode() {
  mode_t mask = 022;
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "Umask:", 6) == 0) {
        mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
        break;
      }
    std::fclose(status);
  }
  return static_cast<mode_t>(0666 & ~mask);
}

bool WriteAll(int Fd, const char* Data, size_t Size, int& Errno) {
  while (Size > 0) {
    const ssize_t n = ::write(Fd, Data, Size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Errno = errno;
      return false;
    }
    if (n == 0) {
      Errno = EIO;
      return false;
    }
    Data += n;
    Size -= static_cast<size_t>(n);
  }
  return true;
}

// A stream buffer over a file descriptor that keeps the first errno of a
// failed write: std::ofstream loses it, and "the disk is full" is the one
// thing the user needs to hear.
class TFdWriteBuf : public std::streambuf {
 public:
  explicit TFdWriteBuf(int Fd) : FFd(Fd), FBuffer(1u << 16) { setp(FBuffer.data(), FBuffer.data() + FBuffer.size()); }
  int Errno() const { return FErrno; }

 protected:
  int_type overflow(int_type Ch) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(Ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(Ch);
      pbump(1);
    }
    return traits_type::not_eof(Ch);
  }
  std::streamsize xsputn(const char* S, std::streamsize N) override {
    if (N >= static_cast<std::streamsize>(FBuffer.size())) {
      if (!Drain() || !WriteAll(FFd, S, static_cast<size_t>(N), FErrno)) return 0;
      return N;
    }
    return std::streambuf::xsputn(S, N);
  }
  int sync() override { return Drain() ? 0 : -1; }
  // Writers that go back to fill in a header (tellp, seekp) work on the file itself.
  pos_type seekoff(off_type Off, std::ios_base::seekdir Dir, std::ios_base::openmode Which) override {
    if (!(Which & std::ios_base::out) || !Drain()) return pos_type(off_type(-1));
    const int whence = Dir == std::ios_base::beg ? SEEK_SET : Dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(FFd, static_cast<off_t>(Off), whence);
    return at < 0 ? pos_type(off_type(-1)) : pos_type(static_cast<off_type>(at));
  }
  pos_type seekpos(pos_type Pos, std::ios_base::openmode Which) override {
    return seekoff(off_type(Pos), std::ios_base::beg, Which);
  }

 private:
  bool Drain() {
    if (FErrno != 0) return false;
    const size_t pending = static_cast<size_t>(pptr() - pbase());
    if (pending > 0 && !WriteAll(FFd, pbase(), pending, FErrno)) return false;
    setp(FBuffer.data(), FBuffer.data() + FBuffer.size());
    return true;
  }

  int FFd;
  int FErrno = 0;
  std::vector<char> FBuffer;
};

struct TTarget {
  std::string Path;  // the file to replace, symbolic links followed
  bool Exists = false;
  bool Direct = false;  // a device or a pipe: written in place
  mode_t Mode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
};

std::string FailureText(const std::string& FileName, const std::string& Reason, bool Existed) {
  std::string text = "Cannot save \"" + FileName + "\": " + Reason;
  if (text.back() != '.') text += '.';
  if (Existed) text += " The file on disk was left as it was.";
  return text;
}

std::string FolderOf(const std::string& Path) {
  const size_t slash = Path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : Path.substr(0, slash);
}

std::string BaseOf(const std::string& Path) {
  const size_t slash = Path.find_last_of('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// Where new content waits, and old content is kept, when the target's own
// folder takes no new file.
std::string SystemTempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env ? env : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool ResolveTarget(const std::string& FileName, TTarget& Target, std::string& Error) {
  if (FileName.empty()) {
    Error = "Cannot save: no file name was given.";
    return false;
  }
  Target.Path = FileName;
  struct stat link {};
  if (::lstat(FileName.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // A dangling link is replaced itself; a live one keeps pointing at its file.
    char resolved[PATH_MAX];
    if (::realpath(FileName.c_str(), resolved)) Target.Path = resolved;
  }
  struct stat old {};
  Target.Exists = ::stat(Target.Path.c_str(), &old) == 0;
  if (Target.Exists && S_ISDIR(old.st_mode)) {
    Error = FailureText(FileName, "a folder of that name exists", false);
    return false;
  }
  // A file the user may not write stays refused, as a direct write would be.
  if (Target.Exists && ::access(Target.Path.c_str(), W_OK) != 0) {
    Error = FailureText(FileName, SystemErrorText(errno), true);
    return false;
  }
  Target.Direct = Target.Exists && !S_ISREG(old.st_mode);
  Target.Mode = Target.Exists ? (old.st_mode & 07777) : NewFileMode();
  Target.Owner = old.st_uid;
  Target.Group = old.st_gid;
  return true;
}

// The temporary file beside the target; removed unless it was put in place.
struct TTempFile {
  std::string Path;
  int Fd = -1;
  bool Placed = false;
  ~TTempFile() {
    if (Fd >= 0) ::close(Fd);
    if (!Placed && !Path.empty()) ::unlink(Path.c_str());
  }
  int CloseFd() {
    const int rc = ::close(Fd);
    Fd = -1;
    return rc == 0 ? 0 : errno;
  }
};

// A fresh file in Folder named after Base, readable by this user only; errno
// on failure, else 0. Base is cut so that the name fits the file system.
int MakeFileIn(const std::string& Folder, const std::string& Prefix, std::string Base, TTempFile& Temp) {
  const long nameMax = ::pathconf(Folder.c_str(), _PC_NAME_MAX);
  const size_t room = static_cast<size_t>(nameMax > 0 ? nameMax : NAME_MAX) - Prefix.size() - 7;
  if (Base.size() > room) {
    Base.resize(room);
    // Cut at a character's start: a name ending in half a UTF-8 character shows as garbage.
    while (!Base.empty() && (static_cast<unsigned char>(Base.back()) & 0xC0) == 0x80) Base.pop_back();
    if (!Base.empty() && static_cast<unsigned char>(Base.back()) >= 0xC0) Base.pop_back();
  }
  std::string pattern = (Folder == "/" ? std::string() : Folder) + "/" + Prefix + Base + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  Temp.Path = pattern;
  Temp.Fd = fd;
  return 0;
}

// Gives the new file the old one's owner, group and mode; false when the
// owner or the group cannot be kept (another user's file), which the caller
// answers by writing the file in place. Owner first: a change of owner
// clears the set-id bits that the mode then puts back.
bool TakeOverOwnership(int Fd, const TTarget& Target) {
  bool kept = true;
  if (Target.Exists) {
    struct stat now {};
    if (::fstat(Fd, &now) != 0) return false;
    if (now.st_uid != Target.Owner || now.st_gid != Target.Group) {
      if (::fchown(Fd, Target.Owner, Target.Group) != 0)
        kept = now.st_uid == Target.Owner && ::fchown(Fd, static_cast<uid_t>(-1), Target.Group) == 0;
    }
  }
  ::fchmod(Fd, Target.Mode);
  return kept;
}

// The new version beside the target, or, when that folder takes no new file
// but the file itself may be written, in the system's temporary folder
// (InPlace is then set: the file can only be written over where it is).
bool MakeTemp(const std::string& FileName, const TTarget& Target, TTempFile& Temp, bool& InPlace, std::string& Error) {
  const std::string dir = FolderOf(Target.Path);
  const int code = MakeFileIn(dir, ".", BaseOf(Target.Path), Temp);
  if (code == 0) {
    InPlace = !TakeOverOwnership(Temp.Fd, Target);
    return true;
  }
  const bool refused = code == EACCES || code == EPERM;
  if (refused && Target.Exists && MakeFileIn(SystemTempFolder(), "zova-new-", BaseOf(Target.Path), Temp) == 0) {
    InPlace = true;
    return true;
  }
  std::string reason = SystemErrorText(code);
  if (code == ENOENT) reason = "the folder \"" + dir + "\" does not exist (" + reason + ")";
  if (refused)
    reason =
        "the folder \"" + dir + "\" does not let this user make files in it (" + reason + "). Save to another folder";
  Error = FailureText(FileName, reason, Target.Exists);
  return false;
}

// Why the new version could not be written. When it waits outside the file's
// folder (the system's temporary folder), the full disk is that folder's,
// not the file's, and the user must hear which.
std::string NewVersionFailureText(int Code, const std::string& TempPath, const TTarget& Target) {
  const std::string folder = FolderOf(TempPath);
  if (TempPath.empty() || folder == FolderOf(Target.Path)) return WriteFailureText(Code);
  if (Code == ENOSPC || Code == EDQUOT)
    return "the disk of the temporary folder \"" + folder +
           "\", where the new version is written first, is full. Free some space on that disk, or set TMPDIR to a "
           "folder on another disk, and try again.";
  return "the new version could not be written in the temporary folder \"" + folder + "\": " + WriteFailureText(Code);
}

int SyncDir(const std::string& Folder) {
  const int dirFd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return errno;
  ::fsync(dirFd);
  ::close(dirFd);
  return 0;
}

// Copies all of From (from its start) to To and syncs To; errno or 0.
int CopyAll(int From, int To) {
  if (::lseek(From, 0, SEEK_SET) < 0) return errno;
  std::vector<char> buffer(1u << 16);
  int code = 0;
  for (;;) {
    const ssize_t n = ::read(From, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    if (!WriteAll(To, buffer.data(), static_cast<size_t>(n), code)) return code;
  }
  return ::fsync(To) == 0 ? 0 : errno;
}

// Writes the ready new content over the file itself, which keeps its owner,
// group, mode and links. A copy of the old content is made first; when the
// write fails it is put back, or, if that fails too, the message names
// where it is kept.
bool WriteInPlace(const std::string& FileName, const TTarget& Target, TTempFile& Ready, std::string& Error) {
  TTempFile kept;
  const int oldFd = ::open(Target.Path.c_str(), O_RDONLY | O_CLOEXEC);
  int code = oldFd < 0 ? errno : MakeFileIn(SystemTempFolder(), "zova-old-", BaseOf(Target.Path), kept);
  if (code == 0) code = CopyAll(oldFd, kept.Fd);
  if (oldFd >= 0) ::close(oldFd);
  if (code != 0) {
    const std::string folder = FolderOf(Target.Path);
    const std::string why = ::access(folder.c_str(), W_OK) != 0
                                ? "the folder \"" + folder + "\" does not let this user make files in it"
                                : "the file cannot be replaced by a new one (it belongs to another user)";
    Error = FailureText(FileName,
                        why + ", and no copy of its old content could be kept in \"" + SystemTempFolder() + "\" (" +
                            SystemErrorText(code) + "). Save to another folder",
                        true);
    return false;
  }
  const int fd = ::open(Target.Path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    Error = FailureText(FileName, SystemErrorText(errno), true);
    return false;
  }
  code = CopyAll(Ready.Fd, fd);
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code == 0) return true;
  const int back = ::open(Target.Path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool restored = back >= 0 && CopyAll(kept.Fd, back) == 0;
  if (back >= 0 && ::close(back) != 0) restored = false;
  kept.Placed = !restored;  // the only copy left of the old content stays
  Error = FailureText(FileName, WriteFailureText(code), restored);
  if (!restored) Error += " Its old content is kept in \"" + kept.Path + "\".";
  return false;
}

// Data and name on disk: a crash after the rename cannot leave an empty file
// in the target's place. A folder that lets the user make files but not
// replace this one (a sticky folder, another user's file) gets the file
// written in place.
bool SyncAndPlace(const std::string& FileName, const TTarget& Target, TTempFile& Temp, bool InPlace,
                  std::string& Error) {
  int code = ::fsync(Temp.Fd) == 0 ? 0 : errno;
  if (code == 0 && InPlace) return WriteInPlace(FileName, Target, Temp, Error);
  const int closeCode = Temp.CloseFd();
  if (code == 0) code = closeCode;
  if (code == 0 && ::rename(Temp.Path.c_str(), Target.Path.c_str()) != 0) code = errno;
  if ((code == EPERM || code == EACCES) && Target.Exists) {
    Temp.Fd = ::open(Temp.Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Temp.Fd >= 0) return WriteInPlace(FileName, Target, Temp, Error);
  }
  if (code != 0) {
    Error = FailureText(FileName, NewVersionFailureText(code, Temp.Path, Target), Target.Exists);
    return false;
  }
  Temp.Placed = true;
  SyncDir(FolderOf(Target.Path));
  return true;
}

bool ProduceInto(int Fd, const std::function<void(std::ostream& Out)>& Produce, int& Errno) {
  TFdWriteBuf buffer(Fd);
  std::ostream out(&buffer);
  try {
    Produce(out);
    out.exceptions(std::ios::goodbit);
    out.flush();
  } catch (...) {
    // A producer that raised because its writes failed: the disk's reason is what the user needs.
    if (buffer.Errno() == 0) throw;
  }
  Errno = buffer.Errno();
  if (Errno == 0 && !out) Errno = EIO;
  return Errno == 0;
}

bool WriteDirect(const std::string& FileName, const TTarget& Target,
                 const std::function<void(std::ostream& Out)>& Produce, std::string& Error) {
  const int fd = ::open(Target.Path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    Error = FailureText(FileName, SystemErrorText(errno), false);
    return false;
  }
  TTempFile guard;  // only closes the descriptor
  guard.Fd = fd;
  int code = 0;
  if (!ProduceInto(fd, Produce, code) || (code = guard.CloseFd()) != 0) {
    Error = FailureText(FileName, SystemErrorText(code), false);
    return false;
  }
  return true;
}

void ReplaceAll(std::string& Text, const std::string& What, const std::string& With) {
  if (What.empty()) return;
  for (size_t at = Text.find(What); at != std::string::npos; at = Text.find(What, at + With.size()))
    Text.replace(at, What.size(), With);
}

}  // namespace

std::string SystemErrorText(int Code) { return std::strerror(Code); }

std::string WriteFailureText(int Code) {
  switch (Code) {
    case ENOSPC:
    case EDQUOT:
      return "the disk is full. Free some space on it, or save to another disk, and try again.";
    case EFBIG:
      return SystemErrorText(Code) +
             ": the file would be larger than this system allows. Save to another disk, "
             "and try again.";
    case 0:
      return "the disk refused the data. Check the disk, or save to another one, and try again.";
    default:
      return "the disk refused the data (" + SystemErrorText(Code) +
             "). Check the disk, or save to another one, "
             "and try again.";
  }
}

bool ReplaceFileSafely(const std::string& FileName, const std::function<void(std::ostream& Out)>& Produce,
                       std::string& Error) {
  TTarget target;
  if (!ResolveTarget(FileName, target, Error)) return false;
  if (target.Direct) return WriteDirect(FileName, target, Produce, Error);
  TTempFile temp;
  bool inPlace = false;
  if (!MakeTemp(FileName, target, temp, inPlace, Error)) return false;
  int code = 0;
  if (!ProduceInto(temp.Fd, Produce, code)) {
    Error = FailureText(FileName, NewVersionFailureText(code, temp.Path, target), target.Exists);
    return false;
  }
  return SyncAndPlace(FileName, target, temp, inPlace, Error);
}

bool ReplaceFileFromPath(const std::string& FileName,
                         const std::function<bool(const std::string& TempPath, std::string& Error)>& Produce,
                         std::string& Error) {
  TTarget target;
  if (!ResolveTarget(FileName, target, Error)) return false;
  if (target.Direct) {
    std::string why;
    if (Produce(target.Path, why)) return true;
    Error = why.empty() ? FailureText(FileName, "the data could not be written", false) : why;
    return false;
  }
  TTempFile temp;
  bool inPlace = false;
  if (!MakeTemp(FileName, target, temp, inPlace, Error)) return false;
  temp.CloseFd();
  std::string why;
  if (!Produce(temp.Path, why)) {
    // The producer only knows the temporary name; the user knows the file's.
    ReplaceAll(why, temp.Path, FileName);
    Error = why.empty() ? FailureText(FileName, "the data could not be written", target.Exists)
                        : why + (target.Exists ? " The file on disk was left as it was." : "");
    return false;
  }
  // The producer may have made the file afresh: open it again for its owner, mode and the sync.
  temp.Fd = ::open(temp.Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (temp.Fd < 0) {
    Error = FailureText(FileName, SystemErrorText(errno), target.Exists);
    return false;
  }
  if (inPlace)
    ::fchmod(temp.Fd, 0600);  // it waits in a shared folder
  else
    inPlace = !TakeOverOwnership(temp.Fd, target);
  return SyncAndPlace(FileName, target, temp, inPlace, Error);
}

bool ReplaceFileText(const std::string& FileName, const std::string& Text, std::string& Error) {
  return ReplaceFileSafely(
      FileName, [&](std::ostream& Out) { Out.write(Text.data(), static_cast<std::streamsize>(Text.size())); }, Error);
}

}  // namespace zova
