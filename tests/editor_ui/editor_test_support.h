#pragma once
// What the editor window tests share: a fresh editor per test, scripted
// message and file dialogs, and quick file helpers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/ui/editor_form.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/inner_form.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova::test {

class EditorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (EditorForm) {
      // Nothing may ask while the fixture clears up.
      for (int32_t i = 0; i < EditorForm->PageCount(); ++i) EditorForm->Page(i)->SetModified(false);
      delete EditorForm.data();
    }
    QApplication::processEvents();
  }
  static std::string Write(const TTempDir& Dir, const std::string& Name, const std::string& Text) {
    const std::string path = Dir / Name;
    std::ofstream(path, std::ios::binary) << Text;
    return path;
  }
  static std::string Read(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::vector<std::string> Messages(const TRecordingDialogs& D) {
    std::vector<std::string> out;
    for (const auto& d : D.Shown()) out.push_back(d.Msg);
    return out;
  }
  TScopedRecordingDialogs Dialogs;
  TScopedRecordingFileDialogs Files;
  TTempDir Dir;
};

}  // namespace zova::test
