#include "common/file_replacing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/errors.h"

namespace zova {

namespace {

// Permissions a file made with open(..., 0666) would get under the current umask.
mode_t DefaultFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

struct TTempFile {
  std::string Path;
  bool Keep = false;
  ~TTempFile() {
    if (!Keep && !Path.empty()) ::unlink(Path.c_str());
  }
};

[[noreturn]] void RaiseWriteError(const std::string& FileName, const std::string& Why) {
  throw EFileError("Cannot write \"" + FileName + "\": " + Why);
}

}  // namespace

std::string SystemErrorText(int Code) { return std::strerror(Code); }

std::string WriteFailureText(int Code) {
  switch (Code) {
    case ENOSPC:
    case EDQUOT:
      return "the disk is full. Free some space on it, or save to another disk, and try again.";
    case EFBIG:
      return "the file would be larger than this system allows. Save to another disk, and try again.";
    case 0:
      return "the disk refused the data. Check the disk, or save to another one, and try again.";
    default:
      return "the disk refused the data (" + SystemErrorText(Code) + "). Check the disk, or save to another one, "
             "and try again.";
  }
}

void WriteFileReplacing(const std::string& FileName, const std::function<void(std::ostream& Out)>& Produce) {
  namespace fs = std::filesystem;
  if (FileName.empty()) throw EFileError("No file name was given");
  const fs::path target(FileName);
  std::error_code ec;
  if (fs::is_directory(target, ec)) RaiseWriteError(FileName, "it is a folder");
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  TTempFile temp;
  temp.Path = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.Path.data());
  if (fd < 0) {
    const int code = errno;
    temp.Path.clear();
    RaiseWriteError(FileName, SystemErrorText(code));
  }
  // An existing file keeps its permissions; a new one gets the usual ones.
  struct stat old {};
  const mode_t mode = ::stat(FileName.c_str(), &old) == 0 ? (old.st_mode & 07777) : DefaultFileMode();
  ::fchmod(fd, mode);
  ::close(fd);
  {
    std::ofstream out(temp.Path, std::ios::binary | std::ios::trunc);
    if (!out) RaiseWriteError(FileName, SystemErrorText(errno));
    errno = 0;
    try {
      Produce(out);
      out.flush();
    } catch (const std::ios_base::failure&) {
      // The stream's own words ("basic_ios::clear: iostream error") say
      // nothing to a user; the system's reason does.
      RaiseWriteError(FileName, WriteFailureText(errno));
    }
    if (!out) RaiseWriteError(FileName, WriteFailureText(errno));
  }
  // On disk before the rename, so a crash cannot leave an empty file in the target's place.
  const int sync = ::open(temp.Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (sync >= 0) {
    const bool synced = ::fsync(sync) == 0;
    const int code = errno;
    ::close(sync);
    if (!synced) RaiseWriteError(FileName, WriteFailureText(code));
  }
  if (::rename(temp.Path.c_str(), FileName.c_str()) != 0) RaiseWriteError(FileName, SystemErrorText(errno));
  temp.Keep = true;
}

}  // namespace zova
