/*
 * Saves over files in scratch folders and checks what is left: the new bytes with the old mode,
 * owner and group after a success, the old bytes after a failure, and no temporary file beside
 * them. The usual path is that Put writes the old file, a save runs, and Slurp, ModeOf or StatOf
 * and a folder listing show the result. A full disk is imitated by a file size limit held just
 * around the save. Root passes permission checks, so for the closed folders AsNobody runs the save
 * in a child process and brings its answer back as text.
 */
#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string without a failure, so comparing with
// non-empty text also proves that the file exists.
std::string Slurp(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream is closed at the end of the statement, so the text has left its buffer
// before the next line of a test runs. An existing file is emptied and rewritten, which keeps its
// mode.
void Put(const std::string& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

// The mask drops the file type bits and keeps the permission, set-id and sticky bits. A failed
// stat is reported and gives 0, because st starts zeroed.
mode_t ModeOf(const std::string& Path) {
  struct stat st {};
  EXPECT_EQ(::stat(Path.c_str(), &st), 0) << Path;
  return st.st_mode & 07777;
}

TEST(ReplaceFile, ReplacesTheFileKeepingItsModeAndLeavesNothingBeside) {
  test::TTempDir dir;
  const std::string file = dir / "calibrations.txt";
  Put(file, "old calibrations\n");
  ::chmod(file.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(ReplaceFileSafely(
      file, [](std::ostream& Out) { Out << "new\n"
                                        << std::string(200000, 'x'); }, error))
      << error;
  EXPECT_EQ(Slurp(file), "new\n" + std::string(200000, 'x'));
  EXPECT_EQ(ModeOf(file), 0640u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"calibrations.txt"});

  // A new file gets the mode a plain create would give under the umask.
  const mode_t mask = ::umask(022);
  // A plain create asks for 0666, and the umask 022 takes away the write bits of group and others:
  // 0666 & ~022 = 0644. The umask belongs to the whole process, so it is put back before the
  // checks.
  ASSERT_TRUE(ReplaceFileText(dir / "new.txt", "a", error)) << error;
  ::umask(mask);
  EXPECT_EQ(ModeOf(dir / "new.txt"), 0644u);
  EXPECT_EQ(Slurp(dir / "new.txt"), "a");
}

TEST(ReplaceFile, AFullDiskKeepsTheOldFileAndTheMessageNamesFileAndReason) {
  test::TTempDir dir;
  const std::string file = dir / "session.txt";
  const std::string old = "the calibrations the user had\n";
  Put(file, old);
  const std::string big(1 << 20, 'n');
  struct TCase {
    const char* Name;
    std::function<bool(std::string&)> Save;
  } cases[] = {
      {"stream",
       [&](std::string& E) {
         return ReplaceFileSafely(
             file, [&](std::ostream& O) { O << big; }, E);
       }},
      {"text", [&](std::string& E) { return ReplaceFileText(file, big, E); }},
      // A producer whose stream raises on the failed write, as session writers set it.
      {"raising stream",
       [&](std::string& E) {
         // The failed write throws std::ios_base::failure inside the producer. That must still
         // come back as false with a message, unlike a producer's own exception, which the next
         // test expects to pass through.
         return ReplaceFileSafely(
             file,
             [&](std::ostream& O) {
               O.exceptions(std::ios::badbit);
               for (int i = 0; i < 64; ++i) O << big;
             },
             E);
       }},
      {"by path",
       [&](std::string& E) {
         return ReplaceFileFromPath(
             file,
             [&](const std::string& Temp, std::string& Why) {
               std::ofstream out(Temp, std::ios::binary);
               out << big;
               // Closing flushes what the stream still buffers, so a write that fails this late
               // shows in its state before the result is read.
               out.close();
               if (!out) Why = "Cannot write \"" + Temp + "\": the disk refused it";
               return static_cast<bool>(out);
             },
             E);
       }},
  };
  // The cases share one folder and one old file, so each starts from what the one before it left:
  // a changed file or a leftover temporary would show.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string error;
    bool saved = true;
    {
      // The limit lasts for this block only. Each case writes at least 1 MiB against 4096 bytes,
      // so the write fails part way, not at opening.
      test::TFileSizeLimit disk(4096);
      saved = c.Save(error);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(Slurp(file), old);
    EXPECT_NE(error.find("\"" + file + "\""), std::string::npos) << error;
    // The by-path writer puts the temporary path into its own message on purpose, so this also
    // checks that such a text is not handed on with that name in it.
    EXPECT_EQ(error.find(".session.txt."), std::string::npos) << "the temporary name leaked: " << error;
    // The by-path writer words its own reason and never quotes the system's, so the system text is
    // expected from the other cases only.
    if (std::string(c.Name) != "by path") {
      EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    }
    EXPECT_NE(error.find("left as it was"), std::string::npos) << error;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"session.txt"});
  }
}

TEST(ReplaceFile, AProducersErrorPassesOnAndTheOldFileStays) {
  test::TTempDir dir;
  const std::string file = dir / "tree.nwk";
  Put(file, "(a,b);\n");
  std::string error;
  EXPECT_THROW(ReplaceFileSafely(
                   file,
                   [](std::ostream& Out) {
                     // Some output comes before the throw, so a save that wrote straight into the
                     // file would leave "(a," there.
                     Out << "(a,";
                     throw std::runtime_error("stopped");
                   },
                   error),
               std::runtime_error);
  EXPECT_EQ(Slurp(file), "(a,b);\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"tree.nwk"});
}

TEST(ReplaceFile, RefusalsNameTheFileAndTouchNothing) {
  test::TTempDir dir;
  fs::create_directory(dir / "taken");
  std::string error;
  EXPECT_FALSE(ReplaceFileText(dir / "taken", "x", error));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(dir / "taken"));

  EXPECT_FALSE(ReplaceFileText(dir / "no/such/f.txt", "x", error));
  // The / binds tighter than the +, so the path is joined first and the quotes are then put around
  // the whole of it.
  EXPECT_NE(error.find("\"" + dir / "no/such/f.txt" + "\""), std::string::npos) << error;
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;

  EXPECT_FALSE(ReplaceFileText("", "x", error));
  EXPECT_NE(error.find("no file name"), std::string::npos) << error;

  if (::geteuid() != 0) {  // root may write anything
    // The folder is writable, so a rename over the read-only file would succeed. The refusal has
    // to come from the mode of the file itself.
    Put(dir / "locked.txt", "keep");
    ::chmod((dir / "locked.txt").c_str(), 0444);
    EXPECT_FALSE(ReplaceFileText(dir / "locked.txt", "x", error));
    EXPECT_EQ(Slurp(dir / "locked.txt"), "keep");
  }
}

TEST(ReplaceFile, ALinkKeepsPointingAtTheFileItNames) {
  test::TTempDir dir;
  Put(dir / "real.txt", "old");
  // The link holds a relative name, which is resolved from the link's own folder and not from the
  // working directory. A rename onto the link itself would turn it into a plain file and leave
  // "old" in real.txt.
  fs::create_symlink("real.txt", dir / "link.txt");
  std::string error;
  ASSERT_TRUE(ReplaceFileText(dir / "link.txt", "new", error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(Slurp(dir / "real.txt"), "new");
}

TEST(ReplaceFile, ADeviceIsWrittenInPlaceAndKept) {
  std::string error;
  ASSERT_TRUE(ReplaceFileText("/dev/null", "gone", error)) << error;
  EXPECT_FALSE(fs::is_regular_file("/dev/null"));
  // On Linux this device fails each write with ENOSPC, which gives a real "no space" error without
  // filling a disk. Other systems may not have it.
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(ReplaceFileText("/dev/full", std::string(100000, 'x'), error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_FALSE(fs::is_regular_file("/dev/full"));
  }
}

TEST(ReplaceFile, AWriterByPathMayMakeTheFileAfreshAndItStillGetsTheOldMode) {
  test::TTempDir dir;
  const std::string file = dir / "book.xlsx";
  Put(file, "old");
  ::chmod(file.c_str(), 0600);
  std::string error;
  ASSERT_TRUE(ReplaceFileFromPath(
      file,
      [](const std::string& Temp, std::string&) {
        // Libraries that write archives remove and create their file.
        ::unlink(Temp.c_str());
        // The new file gets its mode from the umask, for example 0644 under 022. The 0600 checked
        // below can therefore only hold if the mode is applied after the writer returns.
        Put(Temp, "new");
        return true;
      },
      error))
      << error;
  EXPECT_EQ(Slurp(file), "new");
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"book.xlsx"});
}

// Runs Body as the user "nobody" in a child process and brings back its
// answer; nothing (the test skips) unless this process may change its user.
std::optional<std::string> AsNobody(const std::function<std::string()>& Body) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || !nobody) return std::nullopt;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  // The child leaves through _exit, so the scopes copied from the parent, with their TTempDir and
  // the test runner, are not unwound a second time.
  if (child == 0) {
    ::close(pipeFds[0]);
    // The group is changed first: once the user is no longer root, setgid to another group would
    // be refused.
    std::string answer = ::setgid(gid) == 0 && ::setuid(uid) == 0 ? Body() : "could not become nobody";
    // A write to a pipe may take fewer bytes than asked, so the loop goes on from where the last
    // one stopped.
    for (size_t done = 0; done < answer.size();) {
      const ssize_t n = ::write(pipeFds[1], answer.data() + done, answer.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string answer;
  char buffer[512];
  // Reading ends when no write end is open, which is why the parent closes its own first. Waiting
  // for the child before reading could block both, since an answer larger than the pipe holds
  // keeps the child in write.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return answer;
}

// The word struct is needed in the return type because stat is also the name of a function.
struct stat StatOf(const std::string& Path) {
  struct stat st {};
  EXPECT_EQ(::stat(Path.c_str(), &st), 0) << Path;
  return st;
}

// The groups this user is in besides its effective one.
std::vector<gid_t> OtherGroups() {
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> all(static_cast<size_t>(count > 0 ? count : 0));
  // The second call can give fewer groups than the first counted, or -1 on failure; the list is
  // cut to what was really filled in.
  if (count > 0) all.resize(static_cast<size_t>(std::max(0, ::getgroups(count, all.data()))));
  std::vector<gid_t> others;
  for (const gid_t g : all)
    if (g != ::getegid()) others.push_back(g);
  return others;
}

// The new version is made by this user, in its own group: a user in two
// groups saving a file of the other group keeps that group (and root keeps
// another user's file that user's).
TEST(ReplaceFile, TheOwnerAndTheGroupOfTheOldFileAreKept) {
  struct TCase {
    const char* Name;
    uid_t Owner;
    gid_t Group;
  };
  std::vector<TCase> cases;
  // A user who is not root may give an own file to another group only when belonging to it, so
  // this case needs a second group. Changing the owner takes root, hence the condition on the next
  // case.
  if (const std::vector<gid_t> others = OtherGroups(); !others.empty())
    cases.push_back({"a file of the user's other group", ::geteuid(), others.front()});
  if (::geteuid() == 0) cases.push_back({"another user's file", 65534, 65534});
  if (cases.empty()) GTEST_SKIP() << "this user is in one group only";
  test::TTempDir dir;
  // A folder of the user's own group, without set-group-id, so that a new
  // file in it would not have the old file's group by chance.
  ASSERT_EQ(::chown(dir.Path().c_str(), static_cast<uid_t>(-1), ::getegid()), 0);
  ::chmod(dir.Path().c_str(), 0700);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = dir / "shared.zov";
    Put(file, "old");
    ASSERT_EQ(::chown(file.c_str(), c.Owner, c.Group), 0) << std::strerror(errno);
    ::chmod(file.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(ReplaceFileText(file, "new", error)) << error;
    EXPECT_EQ(Slurp(file), "new");
    EXPECT_EQ(StatOf(file).st_uid, c.Owner);
    EXPECT_EQ(StatOf(file).st_gid, c.Group);
    EXPECT_EQ(ModeOf(file), 0640u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"shared.zov"});
  }
}

// Where the file's folder takes no new file, the new version waits in the
// temporary folder. When that disk is full, the message names the temporary
// folder, not the file's disk, which has room; the file stays as it was.
TEST(ReplaceFile, AFullTemporaryFolderIsNamedAndTheFileStays) {
  test::TTempDir dir;
  ::chmod(dir.Path().c_str(), 0755);
  const std::string waiting = dir / "waiting";
  fs::create_directory(waiting);
  ::chmod(waiting.c_str(), 0777);
  const std::string folder = dir / "closed";
  fs::create_directory(folder);
  const std::string file = folder + "/alignment.zov";
  Put(file, ">a\nACGT\n");
  ::chmod(file.c_str(), 0666);
  ::chmod(folder.c_str(), 0555);
  // Gives "saved" or the error text, a single string, so that the same lambda serves in this
  // process and through the pipe of AsNobody. The size limit is set inside it and so acts in the
  // process that saves.
  const auto save = [&] {
    std::string error;
    bool saved = false;
    {
      test::TFileSizeLimit disk(4096);
      saved = ReplaceFileText(file, std::string(1 << 20, 'n'), error);
    }
    return saved ? std::string("saved") : error;
  };
  std::optional<std::string> answer;
  if (::geteuid() == 0) {
    // Root makes files anywhere: the folder is closed to the user nobody.
    answer = AsNobody([&] {
      ::setenv("TMPDIR", waiting.c_str(), 1);
      return save();
    });
  } else {
    const char* before = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. An empty optional
    // stands for a variable that was not set, which is then unset again and not set to "".
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("TMPDIR", waiting.c_str(), 1);
    answer = save();
    if (kept)
      ::setenv("TMPDIR", kept->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(answer) << "needs root to act as the user nobody";
  EXPECT_NE(answer->find("the temporary folder \"" + waiting + "\""), std::string::npos) << *answer;
  EXPECT_NE(answer->find("Cannot save \"" + file + "\""), std::string::npos) << *answer;
  EXPECT_NE(answer->find("The file on disk was left as it was."), std::string::npos) << *answer;
  EXPECT_EQ(Slurp(file), ">a\nACGT\n");
  // An iterator equal to the default one is at its end, so this says that the folder is empty.
  EXPECT_EQ(fs::directory_iterator(waiting), fs::directory_iterator()) << "a copy was left behind";
}

// Files the user may write in folders where a new file cannot take the old
// one's place: each is still saved, over itself, keeping its owner.
TEST(ReplaceFile, AWritableFileIsSavedWhereItsFolderTakesNoNewFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to the user nobody and act as it";
  test::TTempDir dir;
  ::chmod(dir.Path().c_str(), 0755);
  const std::string waiting = dir / "waiting";
  fs::create_directory(waiting);
  ::chmod(waiting.c_str(), 0777);
  const struct {
    const char* Name;
    mode_t FolderMode;
    bool OwnedByNobody;
  } cases[] = {
      {"a folder only root may write", 0755, true},
      {"a sticky folder, the file root's", 01777, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The mode is printed in decimal, so 0755 gives "f493" and 01777 gives "f1023". The last part
    // of the test uses "f493" by that name.
    const std::string folder = dir / (std::string("f") + std::to_string(c.FolderMode));
    fs::create_directory(folder);
    ::chmod(folder.c_str(), c.FolderMode);
    const std::string file = folder / fs::path("alignment.fas");
    Put(file, ">a\nACGT\n");
    // In the sticky folder the file stays root's: its mode 0666 lets nobody write into it, but the
    // sticky bit forbids renaming another file over it.
    if (c.OwnedByNobody) ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ::chmod(file.c_str(), 0666);
    const auto answer = AsNobody([&] {
      ::setenv("TMPDIR", waiting.c_str(), 1);
      std::string error;
      return ReplaceFileText(file, ">a\nACGTTT\n", error) ? std::string("saved") : error;
    });
    if (!answer) GTEST_SKIP() << "needs root to act as the user nobody";
    EXPECT_EQ(*answer, "saved");
    EXPECT_EQ(Slurp(file), ">a\nACGTTT\n");
    // A file put in by rename would belong to the user who made it, so root as owner in the sticky
    // case shows that the old file was written over.
    EXPECT_EQ(StatOf(file).st_uid, c.OwnedByNobody ? 65534u : 0u);
    EXPECT_EQ(fs::directory_iterator(waiting), fs::directory_iterator()) << "a copy was left behind";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }

  // No room anywhere for the copy of the old content: refused, naming the
  // folder, and the file is as it was.
  const std::string folder = dir / "f493";
  // TMPDIR now names the closed folder itself, so the copy can be made neither beside the file nor
  // in the temporary folder. The file still holds the text saved by the first case.
  const auto answer = AsNobody([&] {
    ::setenv("TMPDIR", folder.c_str(), 1);
    std::string error;
    return ReplaceFileText(folder + "/alignment.fas", "lost", error) ? std::string("saved") : error;
  });
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->find("the folder \"" + folder + "\" does not let this user make files in it"), std::string::npos)
      << *answer;
  EXPECT_NE(answer->find("The file on disk was left as it was."), std::string::npos) << *answer;
  EXPECT_EQ(Slurp(folder + "/alignment.fas"), ">a\nACGTTT\n");
}

TEST(ReplaceFile, ANameAsLongAsTheFileSystemAllowsCanBeSaved) {
  test::TTempDir dir;
  const long nameMax = ::pathconf(dir.Path().c_str(), _PC_NAME_MAX);
  // The name fills the limit exactly: with 255, 251 letters and the 4 characters of ".txt". A
  // temporary name made by adding to the full name would be too long to create.
  const std::string name = std::string(static_cast<size_t>(nameMax > 0 ? nameMax : 255) - 4, 'n') + ".txt";
  const std::string file = dir / name;
  Put(file, "old");
  // Put reports no failure, so this shows that the file system really took the long name.
  ASSERT_EQ(Slurp(file), "old");
  std::string error;
  ASSERT_TRUE(ReplaceFileText(file, "new", error)) << error;
  EXPECT_EQ(Slurp(file), "new");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{name});
}

}  // namespace
}  // namespace zova
