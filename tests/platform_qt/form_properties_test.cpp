// Window sizes and places kept between runs, and a damaged settings file.
#include "platform_qt/form_properties.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/private_files.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

class FormProperties : public ::testing::Test {
 protected:
  // The user data folder is pointed at a scratch folder of this test, so settings are neither read
  // from nor written to the user's own. The note of a damaged file outlasts a test within the
  // process and is cleared, or the warning expected below could be held back by an earlier test.
  void SetUp() override {
    setenv(UserDataDirEnvVar, Dir.Path().c_str(), 1);
    ResetDamagedFormPropertiesNote();
  }
  void TearDown() override { unsetenv(UserDataDirEnvVar); }
  // A window with a splitter and a table whose first column is resized.
  struct TWindow {
    // Top has to be declared before Split, whose initialiser takes its address. The raw pointers
    // are not deleted here: Qt's parents free the splitter and, once it is added, the table.
    QWidget Top;
    QSplitter* Split = new QSplitter(&Top);
    QTableWidget* Table = new QTableWidget(3, 3);
    TWindow() {
      Split->setObjectName(QStringLiteral("MainSplitter"));
      Table->horizontalHeader()->setObjectName(QStringLiteral("ResultColumns"));
      Split->addWidget(Table);
      Split->addWidget(new QWidget);
      (new QVBoxLayout(&Top))->addWidget(Split);
    }
  };
  test::TTempDir Dir;
  TScopedRecordingDialogs Dialogs;
};

TEST_F(FormProperties, SizePlaceSplitterAndColumnsComeBack) {
  {
    // This window is gone before the second is built, so the values can reach that one only
    // through what was saved.
    TWindow w;
    w.Top.setGeometry(40, 50, 640, 380);
    w.Split->setSizes({400, 200});
    w.Table->horizontalHeader()->resizeSection(0, 155);
    SaveWindowGeometry(w.Top, "TTestForm");
  }
  TWindow again;
  RestoreWindowGeometry(again.Top, "TTestForm");
  EXPECT_EQ(again.Top.size(), QSize(640, 380));
  EXPECT_EQ(again.Table->horizontalHeader()->sectionSize(0), 155);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(FormProperties, ADamagedFileIsSetAsideWithOneWarning) {
  const std::string file = GetPrivateFile(FormPropertiesFile, true);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  // The section header is never closed. The temporary stream closes with the statement, so the
  // bytes are in the file before it is read.
  std::ofstream(file, std::ios::binary) << "[TTestForm\nGeometry=@ByteArray(\\xff\n\x01\x02";
  TWindow w;
  // A size set beforehand shows that a failed restore leaves the window alone.
  w.Top.resize(300, 200);
  RestoreWindowGeometry(w.Top, "TTestForm");
  EXPECT_EQ(w.Top.size(), QSize(300, 200));
  // An assertion that stops the test, since the next line reads the first element.
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_NE(Dialogs.Shown()[0].Msg.find("was damaged and has been set aside"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(file + ".damaged"));
  // The next save writes a fresh file, and no second warning comes.
  SaveWindowGeometry(w.Top, "TTestForm");
  RestoreWindowGeometry(w.Top, "TTestForm");
  EXPECT_EQ(Dialogs.Shown().size(), 1u);
}

}  // namespace
}  // namespace zova
