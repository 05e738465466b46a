#pragma once
// The independent readers of the tests: Python scripts over libraries that
// know the formats (openpyxl, xlrd, odfpy, Biopython, DendroPy, html5lib),
// so that what the program writes is checked by someone else's reader.
// scripts/setup-debian.sh installs them. Their interpreter is
// $ZOVA_TEST_PYTHON, else /usr/bin/python3 (pointing it at an interpreter
// without the modules shows the suite without them).
//
// A test that needs one skips with the missing Debian package named when it
// is absent, as the tests of outside programs do:
//   ZOVA_SKIP_WITHOUT_READER("openpyxl");
// The readers themselves (workbook_reader.h, data_writers_test_support.h)
// still fail a test that reaches them without its module.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace zova::test {

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs Argv (no shell); returns the exit code, stdout and stderr.
inline int RunProgram(const std::vector<std::string>& Argv, std::string& Out, std::string& Err,
                      const std::string& ErrFile) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const auto& a : Argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    Err = std::string("cannot start ") + Argv[0] + ": " + strerror(rc);
    return -1;
  }
  char buf[65536];
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) Out.append(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Err = ReadFileBytes(ErrFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReaderPython() {
  const char* chosen = std::getenv("ZOVA_TEST_PYTHON");
  return chosen && *chosen ? std::string(chosen) : std::string("/usr/bin/python3");
}

// The Debian package of a reader module.
inline std::string ReaderPackage(std::string_view Module) {
  static const std::map<std::string_view, const char*> Packages = {
      {"openpyxl", "python3-openpyxl"}, {"xlrd", "python3-xlrd"},         {"odf", "python3-odf"},
      {"Bio", "python3-biopython"},     {"dendropy", "python3-dendropy"}, {"html5lib", "python3-html5lib"}};
  const auto it = Packages.find(Module);
  return it == Packages.end() ? "the package of Python module " + std::string(Module) : it->second;
}

// The module of the workbook reader of Kind ("xlsx", "xls", "ods"; the csv
// reader is Python's own): empty for none.
inline const char* WorkbookReaderModule(std::string_view Kind) {
  if (Kind == "xlsx") return "openpyxl";
  if (Kind == "xls") return "xlrd";
  if (Kind == "ods") return "odf";
  return "";
}

// The module of the export reader of Kind (tests/data/read_exports.py):
// Biopython for the alignment formats; the own formats need none.
inline const char* ExportReaderModule(std::string_view Kind) {
  return Kind == "nexus" || Kind == "fasta" || Kind.rfind("phylip", 0) == 0 ? "Bio" : "";
}

// Empty when the interpreter runs and imports each of Modules (empty names
// are ignored); else what is missing, naming its Debian package.
inline std::string MissingReaderPackage(std::initializer_list<std::string_view> Modules) {
  static std::mutex lock;
  static std::map<std::string, bool> known;  // (interpreter, module) -> importable
  const std::string python = ReaderPython();
  if (access(python.c_str(), X_OK) != 0)
    return "python3 is not installed (" + python + "; the independent readers need it)";
  std::lock_guard<std::mutex> guard(lock);
  for (std::string_view module : Modules) {
    if (module.empty()) continue;
    const std::string key = python + "\n" + std::string(module);
    auto it = known.find(key);
    if (it == known.end()) {
      std::string out, err;
      const std::string errFile = ::testing::TempDir() + "zova-reader-check-" + std::to_string(getpid()) + ".err";
      const int code = RunProgram({python, "-c", "import " + std::string(module)}, out, err, errFile);
      std::remove(errFile.c_str());
      it = known.emplace(key, code == 0).first;
    }
    if (!it->second)
      return ReaderPackage(module) + " is not installed (the independent reader's Python module " +
             std::string(module) + ")";
  }
  return {};
}

}  // namespace zova::test

// Skips the test, naming the missing Debian package, unless the reader
// modules given (names such as "openpyxl"; empty ones ignored) and their
// interpreter are there.
#define ZOVA_SKIP_WITHOUT_READER(...)                                                         \
  do {                                                                                        \
    const std::string zovaMissingReader_ = ::zova::test::MissingReaderPackage({__VA_ARGS__}); \
    if (!zovaMissingReader_.empty()) GTEST_SKIP() << zovaMissingReader_;                      \
  } while (false)
