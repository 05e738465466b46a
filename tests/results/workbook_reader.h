#pragma once
// Test helpers: the independent readers
// (openpyxl, xlrd, odfpy, Python's csv module) run through
// tests/results/dump_workbook.py, whose JSON answer the tests compare.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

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

// What the independent reader of Kind ("xlsx", "xls", "ods", "csv") finds in File.
inline nlohmann::json ReadWithIndependentReader(const std::string& Kind, const std::string& File,
                                                const std::string& Delimiter = ",") {
  const std::string python = "/usr/bin/python3";
  if (access(python.c_str(), X_OK) != 0) {
    ADD_FAILURE() << python << " is missing; scripts/setup-debian.sh installs it with the reader modules";
    return {};
  }
  std::vector<std::string> argv{python, std::string(ZOVA_SOURCE_DIR) + "/tests/results/dump_workbook.py", Kind, File};
  if (Kind == "csv") argv.push_back(Delimiter);
  std::string out, err;
  const int code = RunProgram(argv, out, err, File + ".stderr");
  std::filesystem::remove(File + ".stderr");
  if (code != 0) {
    ADD_FAILURE() << "The " << Kind << " reader failed on " << File << " (exit " << code << "): " << err;
    return {};
  }
  return nlohmann::json::parse(out);
}

// The cell (r, c) of a sheet of the reader's answer; null when absent.
inline const nlohmann::json* FindCell(const nlohmann::json& Sheet, int r, int c) {
  for (const auto& cell : Sheet["cells"])
    if (cell["r"] == r && cell["c"] == c) return &cell;
  return nullptr;
}

}  // namespace zova::test
