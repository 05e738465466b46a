// The single-instance guard meets only the user's own copies: where its
// socket lives, and both ends against a program of another user. The tests
// with another user need root (to take that user's id in a child process)
// and are skipped without it.
#include "app/unique_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "scratch_dir.h"

namespace zova {
namespace {

constexpr uid_t OtherUser = 65534;  // "nobody"

// Sets an environment variable for the lifetime of the object.
class TScopedEnv {
 public:
  TScopedEnv(const char* Name, const std::string& Value) : FName(Name) {
    const char* old = std::getenv(Name);
    FHad = old != nullptr;
    if (FHad) FOld = old;
    setenv(Name, Value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (FHad)
      setenv(FName, FOld.c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  const char* FName;
  bool FHad = false;
  std::string FOld;
};

mode_t ModeOf(const std::string& Path) {
  struct stat st {};
  return lstat(Path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Waits (serving Qt's events) until Fd has data or Ms pass.
bool WaitReadable(int Fd, int Ms) {
  for (int waited = 0; waited < Ms; waited += 5) {
    pollfd p{Fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) return true;
    QTest::qWait(5);
  }
  return false;
}

// Reads the number a child wrote to Fd (-1 when none came).
int ReadReport(int Fd) {
  int value = -1;
  return read(Fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value) ? value : -1;
}

class UniqueInstanceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char arg0[] = "zova";
    static char* argv[] = {arg0, nullptr};
    FApp = new QCoreApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete FApp;
    FApp = nullptr;
  }
  bool IsRoot() const { return geteuid() == 0; }

  test::TTempDir Scratch;  // made with mode 0700
  TScopedEnv Runtime{"XDG_RUNTIME_DIR", Scratch.Path().string()};
  TScopedEnv Id{InstanceIdEnvVar, "test-" + std::to_string(getpid())};
  static inline QCoreApplication* FApp = nullptr;
};

TEST_F(UniqueInstanceTest, TheSocketLivesInAFolderOnlyTheUserMayEnter) {
  // The runtime folder of the session, when it is private.
  EXPECT_EQ(TUniqueInstance::ServerName().toStdString(),
            Scratch.Path().string() + "/zova12-test-" + std::to_string(getpid()) + ".sock");
  {
    TScopedEnv odd(InstanceIdEnvVar, "../a b");
    EXPECT_EQ(TUniqueInstance::ServerName().toStdString(), Scratch.Path().string() + "/zova12-.._a_b.sock");
  }

  // A runtime folder that others may enter is passed over for a private
  // folder of the user's in the temporary folder, made 0700.
  test::TTempDir tmp;
  TScopedEnv tmpDir("TMPDIR", tmp.Path().string());
  ASSERT_EQ(chmod(Scratch.Path().c_str(), 0755), 0);
  const std::string own = tmp.Path().string() + "/zova12-" + std::to_string(geteuid());
  EXPECT_EQ(TUniqueInstance::UserRuntimeFolder(), own);
  EXPECT_EQ(ModeOf(own), static_cast<mode_t>(0700));
  // Opened up, the user's own folder is closed again.
  ASSERT_EQ(chmod(own.c_str(), 0777), 0);
  EXPECT_EQ(TUniqueInstance::UserRuntimeFolder(), own);
  EXPECT_EQ(ModeOf(own), static_cast<mode_t>(0700));

  // A link in its place is refused, and the guard is off.
  std::filesystem::remove(own);
  std::filesystem::create_directory_symlink(Scratch.Path(), own);
  EXPECT_EQ(TUniqueInstance::UserRuntimeFolder(), "");
  EXPECT_TRUE(TUniqueInstance::ServerName().isEmpty());
  TUniqueInstance guard;
  EXPECT_FALSE(guard.Enable());
  EXPECT_FALSE(TUniqueInstance::SendToRunningInstance({"data.fas"}, 200));
  std::filesystem::remove(own);

  // So is a folder of that name that belongs to another user.
  if (IsRoot()) {
    ASSERT_TRUE(std::filesystem::create_directory(own));
    ASSERT_EQ(chmod(own.c_str(), 0700), 0);
    ASSERT_EQ(chown(own.c_str(), OtherUser, OtherUser), 0);
    EXPECT_EQ(TUniqueInstance::UserRuntimeFolder(), "");
  }
}

TEST_F(UniqueInstanceTest, ASecondLaunchHandsNothingToAListenerOfAnotherUser) {
  if (!IsRoot()) GTEST_SKIP() << "taking another user's id needs root";
  const std::string path = TUniqueInstance::ServerName().toStdString();
  ASSERT_FALSE(path.empty());
  ASSERT_LT(path.size(), sizeof(sockaddr_un{}.sun_path));
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another user's program squatting on the name: it listens as "nobody",
    // reads what comes and answers as the running copy would.
    close(report[0]);
    int got = -1;
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        syscall(SYS_setresuid, -1, OtherUser, -1) == 0 && listen(s, 4) == 0) {
      pollfd p{s, POLLIN, 0};
      if (poll(&p, 1, 5000) > 0) {
        const int c = accept(s, nullptr, nullptr);
        got = 0;
        char buffer[4096];
        pollfd q{c, POLLIN, 0};
        while (poll(&q, 1, 1000) > 0) {
          const ssize_t n = read(c, buffer, sizeof buffer);
          if (n <= 0) break;
          got += static_cast<int>(n);
          if (write(c, "OK", 2) != 2) break;
        }
      }
    }
    if (write(report[1], &got, sizeof got) != static_cast<ssize_t>(sizeof got)) _exit(1);
    _exit(0);
  }
  close(report[1]);
  for (int waited = 0; !std::filesystem::exists(path) && waited < 5000; waited += 5) QTest::qWait(5);
  QTest::qWait(50);  // the child switches user and listens

  EXPECT_FALSE(TUniqueInstance::SendToRunningInstance({"/home/qwerty/private.fas"}, 1000));
  ASSERT_TRUE(WaitReadable(report[0], 10000));
  EXPECT_EQ(ReadReport(report[0]), 0) << "bytes the other user's listener received";
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  std::filesystem::remove(path);
}

TEST_F(UniqueInstanceTest, TheRunningCopyDropsAConnectionOfAnotherUser) {
  if (!IsRoot()) GTEST_SKIP() << "taking another user's id needs root";
  TUniqueInstance guard;
  ASSERT_TRUE(guard.Enable());
  int handedOver = 0;
  guard.OnOtherInstance = [&](const std::vector<std::string>&) { ++handedOver; };
  const std::string path = TUniqueInstance::ServerName().toStdString();
  const QByteArray message = TUniqueInstance::EncodeArgs({"/home/qwerty/data.fas"});

  // A launch of the user itself is answered; one of another user is not.
  for (const bool otherUser : {false, true}) {
    SCOPED_TRACE(otherUser ? "another user" : "the same user");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      int answer = -1;
      const int s = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
      // As "nobody", yet still able to reach the private folder: the file
      // system checks go by the file-system id, the peer check by the
      // effective one.
      const bool ready = !otherUser || (syscall(SYS_setresuid, -1, OtherUser, -1) == 0 &&
                                        (syscall(SYS_setfsuid, 0), syscall(SYS_setfsuid, -1) == 0));
      if (s >= 0 && ready && connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
          write(s, message.constData(), static_cast<size_t>(message.size())) == message.size()) {
        answer = 0;
        char buffer[16];
        pollfd p{s, POLLIN, 0};
        if (poll(&p, 1, 3000) > 0) {
          const ssize_t n = read(s, buffer, sizeof buffer);
          answer = n > 0 ? static_cast<int>(n) : 0;
        }
      }
      if (write(report[1], &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer)) _exit(1);
      _exit(0);
    }
    close(report[1]);
    ASSERT_TRUE(WaitReadable(report[0], 10000));
    const int answer = ReadReport(report[0]);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    QTest::qWait(20);
    if (otherUser) {
      EXPECT_EQ(answer, 0) << "bytes of reply the other user got";
      EXPECT_EQ(handedOver, 1);  // still only the user's own launch
    } else {
      EXPECT_EQ(answer, 2);  // "OK"
      EXPECT_EQ(handedOver, 1);
    }
  }
}

}  // namespace
}  // namespace zova
