#pragma once
// Test helpers: the independent readers
// (openpyxl, xlrd, odfpy, Python's csv module) run through
// tests/results/dump_workbook.py, whose JSON answer the tests compare. A
// test skips without them: ZOVA_SKIP_WITHOUT_READER(WorkbookReaderModule(Kind)).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "independent_readers.h"
#include "scratch_dir.h"

namespace zova::test {

// What the independent reader of Kind ("xlsx", "xls", "ods", "csv") finds in File.
inline nlohmann::json ReadWithIndependentReader(const std::string& Kind, const std::string& File,
                                                const std::string& Delimiter = ",") {
  const std::string python = ReaderPython();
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
