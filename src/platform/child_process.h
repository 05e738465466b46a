#pragma once
// Running an outside program (IQ-TREE 2 and the like) as a child process.
// The program gets an argument list, never a command line for a shell, so no
// text from data files or settings can turn into a command; it runs in a
// folder the caller names, reads nothing (standard input is /dev/null), and
// its standard output and error arrive merged, line by line, while it runs.
//
// One object runs one child. Start and Run belong to one thread (the worker
// that waits for the program); Terminate may come from any thread (the
// progress window's Stop) and ends the child's whole process group: a polite
// signal first, a kill after a grace period. A child still running when the
// object goes is killed and reaped, so none is left behind.
//
// Failures raise std::runtime_error naming the program: not found, not
// startable, a working folder that does not exist. The program's own
// failure is its exit code, not an exception.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zova {

// The full path of an executable file named Name: Name itself when it holds a
// "/", else the first match along PATH. Empty when there is none.
std::string FindExecutable(const std::string& Name);

class TChildProcess {
 public:
  TChildProcess() = default;
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Starts Program (a path, or a name looked up along PATH) with Args in
  // WorkingDir (the current folder when empty). Raises when it cannot start
  // or when a child is already running.
  void Start(const std::string& Program, const std::vector<std::string>& Args, const std::string& WorkingDir = "");

  // Reads the child's output until it ends. OnLine (may be empty) gets every
  // line without its line break, a last line without one included;
  // ShouldStop (may be empty) is asked after every batch of output and at
  // least every PollInterval, and its true ends the child as Terminate does.
  // Returns the exit code, or minus the signal number that ended the child.
  int Run(const std::function<void(const std::string&)>& OnLine = {}, const std::function<bool()>& ShouldStop = {});

  // Ends a running child (SIGTERM to its process group, SIGKILL after
  // GraceTime). Safe from any thread; nothing when no child runs.
  void Terminate();
  // Terminate was called, or ShouldStop answered true, for this child.
  bool WasTerminated() const { return FTerminateRequested.load(); }
  bool Running() const;

  std::chrono::milliseconds PollInterval{100};
  std::chrono::milliseconds GraceTime{2000};

 private:
  void KillGroup(int Signal);
  // Waits for the child and returns its status code as Run does.
  int Reap(bool Block);

  mutable std::mutex FLock;  // guards FPid against reuse after the child is reaped
  pid_t FPid = -1;
  int FOutput = -1;
  std::atomic<bool> FTerminateRequested{false};
  std::chrono::steady_clock::time_point FTerminateTime;
  std::string FProgram;
};

}  // namespace zova
