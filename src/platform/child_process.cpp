/*
 * Starts an external program in its own process group, passes its output on line by line, and
 * stops and reaps it. Start resolves the program and spawns it with both output streams on one
 * pipe; Run then polls that pipe, asks whether to stop, and returns the exit code. Terminate only
 * sends SIGTERM and notes the time; the loops in Run and Reap send SIGKILL once GraceTime has
 * passed. FLock guards the process id, which becomes -1 as soon as the child is reaped, so signals
 * go only to a child not yet reaped.
 */
#include "platform/child_process.h"
#include "platform/platform_error.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zova {

namespace {

bool IsExecutableFile(const std::string& Path) {
  // The regular-file test matters because directories usually carry the execute permission as
  // well.
  struct stat st {};
  return ::stat(Path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(Path.c_str(), X_OK) == 0;
}

// posix_spawn's attribute and file-action records, released on every path.
struct TSpawnSetup {
  posix_spawn_file_actions_t Actions{};
  posix_spawnattr_t Attr{};
  TSpawnSetup() {
    posix_spawn_file_actions_init(&Actions);
    posix_spawnattr_init(&Attr);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attr);
  }
};

// An exit with 3 gives 3, and a death by SIGKILL (9) gives -9, so signals show up as negative
// codes.
int StatusToCode(int Status) {
  if (WIFEXITED(Status)) return WEXITSTATUS(Status);
  if (WIFSIGNALED(Status)) return -WTERMSIG(Status);
  return -1;
}

}  // namespace

std::string FindExecutable(const std::string& Name) {
  if (Name.empty()) return {};
  // A name with a slash is a path already and is not looked up in PATH.
  if (Name.find('/') != std::string::npos) return IsExecutableFile(Name) ? Name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The comparison includes the size so that an empty last entry is tried: in "/bin:" the second
  // round starts at 5, finds an empty name and uses the current folder.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + Name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

TChildProcess::~TChildProcess() {
  pid_t pid;
  {
    std::lock_guard<std::mutex> g(FLock);
    // The id is taken and cleared under the lock, so no other call can signal it while the wait
    // below runs unlocked. The wait is needed to leave no zombie behind.
    pid = FPid;
    FPid = -1;
  }
  if (pid > 0) {
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (FOutput >= 0) ::close(FOutput);
}

bool TChildProcess::Running() const {
  std::lock_guard<std::mutex> g(FLock);
  return FPid > 0;
}

void TChildProcess::Start(const std::string& Program, const std::vector<std::string>& Args,
                          const std::string& WorkingDir) {
  if (Running()) throw EPlatformError("A child process is already running for " + FProgram);
  const std::string exe = FindExecutable(Program);
  if (exe.empty()) throw EPlatformError("The program " + Program + " was not found");
  if (!WorkingDir.empty()) {
    struct stat st {};
    if (::stat(WorkingDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throw EPlatformError("The run folder of " + Program + " does not exist: " + WorkingDir);
  }
  int fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child; the copies made by adddup2 on
  // 1 and 2 do not inherit that flag and stay open.
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw EPlatformError("Cannot open a pipe for " + Program + ": " + std::strerror(errno));

  TSpawnSetup setup;
  // Input from /dev/null makes a program that reads it see the end at once instead of waiting.
  posix_spawn_file_actions_addopen(&setup.Actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.Actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&setup.Actions, fds[1], 2);
  if (!WorkingDir.empty()) posix_spawn_file_actions_addchdir_np(&setup.Actions, WorkingDir.c_str());
  // A group of its own, so Terminate reaches whatever the program starts; the
  // signals this process blocks or ignores are not handed down.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigmask(&setup.Attr, &none);
  posix_spawnattr_setsigdefault(&setup.Attr, &defaults);
  posix_spawnattr_setpgroup(&setup.Attr, 0);
  // The mask, default signals and group set above take effect only through these flags.
  posix_spawnattr_setflags(&setup.Attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(Program.c_str()));
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawn returns the error number itself, hence strerror(rc) below. The parent's write end
  // is closed straight after, or the reader would never see the end of the output.
  const int rc = ::posix_spawn(&pid, exe.c_str(), &setup.Actions, &setup.Attr, argv.data(), environ);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    throw EPlatformError("Cannot start " + Program + ": " + std::strerror(rc));
  }
  ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  std::lock_guard<std::mutex> g(FLock);
  // Output left from an earlier child that was never read by Run is closed here.
  if (FOutput >= 0) ::close(FOutput);
  FOutput = fds[0];
  FPid = pid;
  FProgram = Program;
  FTerminateRequested.store(false);
}

void TChildProcess::KillGroup(int Signal) {
  std::lock_guard<std::mutex> g(FLock);
  if (FPid > 0) ::kill(-FPid, Signal);
}

void TChildProcess::Terminate() {
  std::lock_guard<std::mutex> g(FLock);
  // Only the first request counts, so repeated calls cannot push back the moment of the SIGKILL.
  if (FPid <= 0 || FTerminateRequested.load()) return;
  FTerminateTime = std::chrono::steady_clock::now();
  FTerminateRequested.store(true);
  ::kill(-FPid, SIGTERM);
}

// Returns the exit code, INT32_MIN when Block is false and the child still runs, or -1 when there
// is no child to wait for. Each check takes the lock only briefly, so Terminate can get in between
// from another thread.
int TChildProcess::Reap(bool Block) {
  for (;;) {
    {
      std::lock_guard<std::mutex> g(FLock);
      if (FPid <= 0) return -1;
      int status = 0;
      const pid_t r = ::waitpid(FPid, &status, WNOHANG);
      if (r == FPid) {
        FPid = -1;
        return StatusToCode(status);
      }
      if (r < 0 && errno != EINTR) {
        FPid = -1;
        return -1;
      }
    }
    if (!Block) return INT32_MIN;
    if (FTerminateRequested.load()) {
      std::chrono::steady_clock::time_point since;
      {
        std::lock_guard<std::mutex> g(FLock);
        since = FTerminateTime;
      }
      if (std::chrono::steady_clock::now() - since >= GraceTime) KillGroup(SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int TChildProcess::Run(const std::function<void(const std::string&)>& OnLine, const std::function<bool()>& ShouldStop) {
  if (FOutput < 0) throw EPlatformError("No child process was started");
  std::string pending;
  char buffer[8192];
  // Hands over complete lines and keeps the rest: from "ab\r\ncd" it emits "ab" and leaves "cd"
  // for the next read.
  auto emitLines = [&] {
    size_t start = 0;
    for (size_t nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n', start)) {
      std::string line = pending.substr(start, nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (OnLine) OnLine(line);
      start = nl + 1;
    }
    pending.erase(0, start);
  };
  // Reads what is there without waiting; false at the end of the output.
  auto drain = [&] {
    for (;;) {
      const ssize_t k = ::read(FOutput, buffer, sizeof buffer);
      if (k > 0) {
        pending.append(buffer, static_cast<size_t>(k));
        continue;
      }
      if (k < 0 && errno == EINTR) continue;
      emitLines();
      // An empty but open pipe (EAGAIN) gives true; this relies on the non-blocking mode set in
      // Start, without which the loop would hang in read.
      return !(k == 0 || (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK));
    }
  };

  int code = INT32_MIN;
  bool open = true;
  while (open) {
    pollfd p{FOutput, POLLIN, 0};
    // The timeout lets a silent program still be stopped. A closed pipe also wakes poll, and drain
    // then finds the end.
    const int r = ::poll(&p, 1, static_cast<int>(PollInterval.count()));
    if (r > 0) open = drain();
    if (ShouldStop && !FTerminateRequested.load() && ShouldStop()) Terminate();
    if (FTerminateRequested.load()) {
      std::chrono::steady_clock::time_point since;
      {
        std::lock_guard<std::mutex> g(FLock);
        since = FTerminateTime;
      }
      if (std::chrono::steady_clock::now() - since >= GraceTime) KillGroup(SIGKILL);
    }
    // A program that has ended while something it started keeps the pipe
    // open is done all the same.
    if (open && code == INT32_MIN) {
      code = Reap(false);
      if (code != INT32_MIN) {
        // Picks up what was written between the last read and the exit.
        drain();
        open = false;
      }
    }
  }
  // The last line may lack a newline, so emitLines has left it here.
  if (!pending.empty()) {
    if (pending.back() == '\r') pending.pop_back();
    if (OnLine) OnLine(pending);
    pending.clear();
  }
  ::close(FOutput);
  FOutput = -1;
  // The pipe closed before an exit code was seen; the blocking wait still applies the grace time
  // if a stop was requested.
  if (code == INT32_MIN) code = Reap(true);
  return code;
}

}  // namespace zova
