// Starts the program's own X server and window manager (x_session.h), then
// the tests on them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "x_session.h"

extern char** environ;

namespace zova::test {
namespace {

std::string& Missing() {
  static std::string missing;
  return missing;
}

bool OnPath(const std::string& Program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string file = dirs.substr(start, end - start) + "/" + Program;
    if (access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Starts Args (a program on the path and its arguments); its descriptor 3 is
// Fd3 when that is not negative; what it says goes to Log (or nowhere). -1
// when it cannot start.
pid_t Spawn(const std::vector<std::string>& Args, int Fd3 = -1, const std::string& Log = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (Fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, Fd3, 3);
  const int quiet = open(Log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (quiet >= 0) {
    posix_spawn_file_actions_adddup2(&actions, quiet, 1);
    posix_spawn_file_actions_adddup2(&actions, quiet, 2);
  }
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (quiet >= 0) close(quiet);
  return failed ? -1 : pid;
}

// Whether a window manager holds the root window: some client asks the
// server to redirect the root's children (asked without asking for it, which
// would race the window manager's own start). One that says so on the root
// window (Ready, openbox: once its start is done) has said it.
bool ManagerRuns(const std::string& Display, bool Ready) {
  xcb_connection_t* c = xcb_connect(Display.c_str(), nullptr);
  bool held = false;
  if (!xcb_connection_has_error(c)) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
    held = reply && (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
    std::free(reply);
    if (held && Ready) {
      const char name[] = "_NET_SUPPORTING_WM_CHECK";
      xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
      xcb_get_property_reply_t* check =
          atom && atom->atom != XCB_NONE
              ? xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr)
              : nullptr;
      held = check && xcb_get_property_value_length(check) > 0;
      std::free(check);
      std::free(atom);
    }
  }
  xcb_disconnect(c);
  return held;
}

// Whether the window manager frames a window mapped now: a window of its
// own is mapped and waited for until it is reparented, at most Limit ms.
// Openbox drops what reached it as its start ends (a map asked for then is
// never done, and the first window of the tests stood unframed): a probe
// not framed within a second is mapped again.
bool ManagerFrames(const std::string& Display, int Limit) {
  xcb_connection_t* c = xcb_connect(Display.c_str(), nullptr);
  bool framed = false;
  if (!xcb_connection_has_error(c)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    QDeadlineTimer limit(Limit);
    while (!framed && !limit.hasExpired()) {
      xcb_unmap_window(c, probe);
      xcb_map_window(c, probe);
      xcb_flush(c);
      QDeadlineTimer again(1000);
      while (!framed && !again.hasExpired() && !limit.hasExpired()) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, probe), nullptr);
        framed = tree && tree->parent != tree->root;
        std::free(tree);
        if (!framed) QThread::msleep(20);
      }
    }
    xcb_destroy_window(c, probe);
    xcb_flush(c);
  }
  xcb_disconnect(c);
  return framed;
}

// The process that holds the X server lock of Display (":N"); -1 for none.
pid_t LockHolder(const std::string& Display) {
  const std::string file = "/tmp/.X" + Display.substr(1) + "-lock";
  pid_t holder = -1;
  if (FILE* f = std::fopen(file.c_str(), "r")) {
    long pid = 0;
    if (std::fscanf(f, "%ld", &pid) == 1) holder = static_cast<pid_t>(pid);
    std::fclose(f);
  }
  return holder;
}

std::string LastLine(const std::string& File) {
  std::string last, line;
  if (FILE* f = std::fopen(File.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, f)) {
      line = buffer;
      if (line.find("font for charset") == std::string::npos) last = line;
    }
    std::fclose(f);
  }
  while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
  return last;
}

std::string& ManagerName() {
  static std::string name = "twm";
  return name;
}

class TXSession {
 public:
  TXSession() {
    const std::string wm = ManagerName();
    for (const char* program : {"Xvfb", wm.c_str()}) {
      if (!OnPath(program)) {
        Missing() = std::string(program) + " is not installed";
        return;
      }
    }
    // A display far above those people pick by hand, by the process number;
    // one another server holds is skipped (its lock file says so).
    const int first = 300 + static_cast<int>(getpid() % 200);
    for (int display = first; display < first + 40 && FDisplay.empty(); ++display)
      if (LockHolder(":" + std::to_string(display)) < 0) StartServer(":" + std::to_string(display));
    if (FDisplay.empty()) {
      Missing() = "Xvfb did not start";
      return;
    }
    setenv("DISPLAY", FDisplay.c_str(), 1);
    // Windows the program does not place go where twm likes: by default it
    // lets the user place them, holding the whole server until a click. The
    // bare server has one font, which twm's defaults do not name. Dialogs
    // have title bars, as in twm's own default setup. Openbox runs as it is
    // set up on the machine.
    char folder[] = "/tmp/zova-wm-XXXXXX";
    if (mkdtemp(folder)) {
      FConfig = std::string(folder) + "/twmrc";
      if (FILE* f = wm == "twm" ? std::fopen(FConfig.c_str(), "w") : nullptr) {
        for (const char* line :
             {"RandomPlacement", "NoGrabServer", "DecorateTransients", "TitleFont \"fixed\"", "ResizeFont \"fixed\"",
              "MenuFont \"fixed\"", "IconFont \"fixed\"", "IconManagerFont \"fixed\""})
          std::fprintf(f, "%s\n", line);
        std::fclose(f);
      }
    }
    const std::string log = FConfig + ".log";
    FManager = wm == "twm" ? Spawn({"twm", "-f", FConfig}, -1, log) : Spawn({wm, "--sm-disable"}, -1, log);
    int status = 0;
    QDeadlineTimer managerLimit(60000);
    while (FManager > 0 && !managerLimit.hasExpired() && !ManagerRuns(FDisplay, wm != "twm")) {
      if (waitpid(FManager, &status, WNOHANG) == FManager) {
        FManager = -1;
        Missing() = wm + " ended as it started (status " + std::to_string(status) + "): " + LastLine(log);
        return;
      }
      QThread::msleep(20);
    }
    if (!ManagerRuns(FDisplay, wm != "twm"))
      Missing() = wm + " did not take the screen within a minute";
    else if (!ManagerFrames(FDisplay, 60000))
      Missing() = wm + " framed no window within a minute";
  }
  // Starts Xvfb on Display (":N") and waits until it takes connections;
  // FDisplay names it then, else it is empty and the server stopped (the
  // display was another server's).
  void StartServer(const std::string& Display) {
    // No reset when the last client goes: the check below is the first.
    FServer = Spawn({"Xvfb", Display, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
    if (FServer <= 0) return;
    QDeadlineTimer limit(30000);
    bool ended = false;  // reaped already
    while (!limit.hasExpired()) {
      if (waitpid(FServer, nullptr, WNOHANG) == FServer) {
        ended = true;
        break;
      }
      // Ours once it holds the display's lock; till then a connection might
      // reach the server that has the display.
      if (LockHolder(Display) == FServer) {
        xcb_connection_t* c = xcb_connect(Display.c_str(), nullptr);
        const bool open = !xcb_connection_has_error(c);
        xcb_disconnect(c);
        if (open) {
          FDisplay = Display;
          return;
        }
      }
      QThread::msleep(20);
    }
    if (!ended) {
      kill(FServer, SIGTERM);
      waitpid(FServer, nullptr, 0);
    }
    FServer = -1;
  }

  ~TXSession() {
    for (pid_t pid : {FManager, FServer}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (FConfig.empty()) return;
    std::remove(FConfig.c_str());
    std::remove((FConfig + ".log").c_str());
    rmdir(FConfig.substr(0, FConfig.rfind('/')).c_str());
  }
  TXSession(const TXSession&) = delete;
  TXSession& operator=(const TXSession&) = delete;

 private:
  pid_t FServer = -1, FManager = -1;
  std::string FDisplay, FConfig;
};

}  // namespace

const std::string& XSessionMissing() { return Missing(); }
const std::string& XSessionWindowManager() { return ManagerName(); }

}  // namespace zova::test

int main(int argc, char** argv) {
  // Listing the tests needs no display.
  // --window-manager=NAME (twm, openbox) runs the tests under that one.
  bool listing = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (std::strncmp(argv[i], "--window-manager=", 17) == 0)
      zova::test::ManagerName() = argv[i] + 17;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  std::unique_ptr<zova::test::TXSession> session;
  if (listing)
    zova::test::Missing() = "listing only";
  else
    session = std::make_unique<zova::test::TXSession>();
  qputenv("QT_QPA_PLATFORM", zova::test::XSessionMissing().empty() ? "xcb" : "offscreen");
  int status = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  return status;
}
