// Whether the desktop names a program for a file type, asked the way the
// desktop's own opener asks (xdg-mime), in a desktop set up from scratch:
// none at first, then one registered spreadsheet program.
#include "platform_qt/qt_document_opener.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "scratch_dir.h"

namespace zova {
namespace {

// Points every freedesktop folder into Root for the life of the object.
class TScratchDesktop {
 public:
  explicit TScratchDesktop(const std::filesystem::path& Root) {
    // The file types stay those of the system; only the programs are ours.
    const QString mime = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                                QStandardPaths::LocateDirectory);
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP",
          "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
      const char* value = std::getenv(name);
      FSaved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
    std::filesystem::create_directories(Root / "data/applications");
    std::filesystem::create_directories(Root / "config");
    if (!mime.isEmpty()) std::filesystem::create_directory_symlink(mime.toStdString(), Root / "data/mime");
    setenv("XDG_DATA_HOME", (Root / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (Root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (Root / "config").c_str(), 1);
  }
  ~TScratchDesktop() {
    for (const auto& [name, value] : FSaved)
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

TEST(QtDocumentOpener, ADesktopWithoutASpreadsheetProgramIsToldApart) {
  if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) GTEST_SKIP() << "xdg-mime is not installed";
  if (QStandardPaths::locate(QStandardPaths::GenericDataLocation, "mime", QStandardPaths::LocateDirectory).isEmpty())
    GTEST_SKIP() << "shared-mime-info is not installed";
  test::TTempDir root;
  TScratchDesktop desktop(root.Path());
  EXPECT_EQ(DesktopHasProgramFor("/tmp/ZOVA-result0.xlsx"), false);

  // One program that says it opens workbooks, made the default for them.
  const char* sheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  std::ofstream(root.Path() / "data/applications/sheets.desktop")
      << "[Desktop Entry]\nType=Application\nName=Sheets\nExec=true %f\nMimeType=" << sheet << ";\n";
  std::ofstream(root.Path() / "config/mimeapps.list") << "[Default Applications]\n" << sheet << "=sheets.desktop\n";
  EXPECT_EQ(DesktopHasProgramFor("/tmp/ZOVA-result0.xlsx"), true);
  EXPECT_EQ(DesktopHasProgramFor("/tmp/ZOVA-result0.csv"), false);
}

}  // namespace
}  // namespace zova
