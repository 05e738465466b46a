#pragma once
// A full disk for the tests: while a TFileSizeLimit lives, no file of this
// process may grow beyond Bytes (setrlimit RLIMIT_FSIZE), so a write past it
// fails with EFBIG the way a full disk fails with ENOSPC, on any file
// system and without privileges. The signal such a write raises is ignored
// meanwhile. Keep the scope short: it holds for every thread of the process.

#include <signal.h>
#include <sys/resource.h>

#include <stdexcept>

namespace zova::test {

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &FOld) != 0) throw std::runtime_error("getrlimit failed");
    FOldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FOld;
    limit.rlim_cur = Bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    ::signal(SIGXFSZ, FOldHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit FOld{};
  sighandler_t FOldHandler = SIG_DFL;
};

}  // namespace zova::test
