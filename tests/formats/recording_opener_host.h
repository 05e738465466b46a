#pragma once
// A data-file opener host for the format tests: records what the readers ask the
// program to open or show instead of opening windows.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/open_data_file.h"

namespace zova::test {

struct TRecordingOpenerHost : TDefaultDataFileOpenerHost {
  bool OpenTreeFile(const std::string& FileName) override {
    Trees.push_back(FileName);
    return true;
  }
  bool OpenAlignmentSession(const std::string& FileName) override {
    Alignments.push_back(FileName);
    return true;
  }
  void OpenFileAndFocus(const std::string& FileName, int32_t Line, int32_t) override {
    Opened = FileName;
    OpenedLine = Line;
  }
  void SessionTestFinished() override { ++TestFinished; }

  std::vector<std::string> Trees;
  std::vector<std::string> Alignments;
  std::string Opened;
  int32_t OpenedLine = -2;
  int TestFinished = 0;
};

}  // namespace zova::test
