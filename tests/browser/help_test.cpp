#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "browser/help_context.h"
#include "browser/help_files.h"
#include "platform/zip_archive.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HelpContexts, TableHasItsContextsAndTellingRows) {
  const auto& table = HelpContextTable();
  EXPECT_EQ(table.size(), 182u);
  std::set<std::string> topics;
  for (const auto& [context, topic] : table) topics.insert(topic);
  EXPECT_EQ(topics.size(), 138u);
  EXPECT_FALSE(topics.count(DefaultHelpTopic));
  struct TCase {
    int32_t Context;
    const char* Topic;
  };
  const TCase cases[] = {
      {2000, "Alignment_Explorer.htm"},
      {2014,
       "Part_II_Assembling_Data_For_Analysis%2FBuilding_Sequence_Alignments%2FMenu_Items_In_Alignment_Explorer%2F"
       "Edit_Menu.htm"},
      {2023, "Part_II_Assembling_Data_For_Analysis%2FWeb_Browser_and_Data_Miner.htm"},
      // The likelihood analyses' preferences: a page with a section per kind,
      // not the page of one of its rows.
      {2585, "Analysis_Preferences_Likelihood_Analyses.htm"},
      {2588, "Estimate_Selection_for_each_Codon_HyPhy.htm"},
      // The gene-duplication wizard's own page, not the tree editor's.
      {3094, "Gene_Duplication_Wizard.htm"},
      {3077, "Estimate_Selection_for_each_Codon_HyPhy.htm"},
      {3501, "Export_Data_(Sequence_Data_Explorer).htm"},
      // The output format dialog of a table result (its Help button).
      {3558, "Select_Output_Format.htm"},
      {3540, "Display_Menu_in_Sequence_Data_Explorer.htm"},
      {5007, "Part_II_Assembling_Data_For_Analysis%2FText_Editor_And_Utilities%2FText_Editor.htm"},
      {5023, "Part_II_Assembling_Data_For_Analysis%2FText_Editor_And_Utilities%2FConvert_to_ZOVA_Format.htm"},
      {5511, "Scale_Bar_tab_in_Options_dialog_box.htm"},
      {6000, "Introduction.htm"},
      {2001, "First_Time_User.htm"},
      {5015, "First_Time_User.htm"},
      {6013, "First_Time_User.htm"},
      {-1, "First_Time_User.htm"}};
  for (const TCase& c : cases) EXPECT_EQ(HelpContextTopic(c.Context), c.Topic) << c.Context;
  EXPECT_EQ(HelpTopicToPath("A%2FB%2fc.htm"), "A/B/c.htm");
  EXPECT_EQ(HelpAddress("/u/help/index.htm", "Introduction.htm"), "/u/help/index.htm#t=Introduction.htm");
  // A section travels beside the page: the address keeps one fragment.
  EXPECT_EQ(HelpAddress("/u/help/index.htm", "A%2FB.htm#ml-tree"), "/u/help/index.htm#t=A%2FB.htm&s=ml-tree");
  EXPECT_EQ(HelpTopicToPath("A%2FB.htm#ml-tree"), "A/B.htm");
}

// The manual this build ships: every topic of the table is a page of it, and
// no link or script of a page points at a file that is not there.
TEST(HelpArchive, EveryTopicIsAPageAndNoInternalLinkIsDead) {
  const std::vector<std::string> names = ZipEntryNames(ZOVA_HELP_ARCHIVE);
  const std::set<std::string> entries(names.begin(), names.end());
  EXPECT_TRUE(entries.count("index.htm"));
  EXPECT_TRUE(entries.count(DefaultHelpTopic));
  for (const auto& [context, topic] : HelpContextTable())
    EXPECT_TRUE(entries.count(HelpTopicToPath(topic))) << context << " " << topic;

  test::TTempDir dir;
  ExtractZipArchive(ZOVA_HELP_ARCHIVE, dir / "m");
  const std::regex ref(R"((?:href|src)\s*=\s*"([^"#]*)[^"]*")", std::regex::icase);
  int links = 0;
  for (const std::string& name : names) {
    if (!name.ends_with(".htm")) continue;
    const fs::path page = dir.Path() / "m" / name;
    const std::string text = ReadFile(page);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), ref); m != std::sregex_iterator(); ++m) {
      const std::string target = (*m)[1];
      if (target.empty() || target.find("://") != std::string::npos || target.starts_with("mailto:")) continue;
      ++links;
      EXPECT_TRUE(fs::exists(page.parent_path() / target)) << name << " -> " << target;
    }
  }
  EXPECT_GT(links, 300);
}

// Pages once said of built windows that they were missing from the build;
// every page now describes its window or says what this version leaves out.
TEST(HelpArchive, NoPageCallsItsSubjectMissingFromTheBuild) {
  test::TTempDir dir;
  ExtractZipArchive(ZOVA_HELP_ARCHIVE, dir / "m");
  int pages = 0;
  for (const std::string& name : ZipEntryNames(ZOVA_HELP_ARCHIVE)) {
    if (!name.ends_with(".htm")) continue;
    ++pages;
    const std::string text = ReadFile(dir.Path() / "m" / name);
    EXPECT_EQ(text.find("not yet part of this build"), std::string::npos) << name;
    EXPECT_EQ(text.find("its menu command reports that it is not available"), std::string::npos) << name;
    // A page has a heading of its own and a way back to the contents.
    EXPECT_NE(text.find("<h1>"), std::string::npos) << name;
    if (name != "index.htm") {
      EXPECT_NE(text.find("index.htm\">Contents</a>"), std::string::npos) << name;
    }
  }
  EXPECT_GT(pages, 150);
}

class HelpFilesCheck : public ::testing::Test {
 protected:
  std::string Archive() const { return ZOVA_HELP_ARCHIVE; }
  std::string Index() const { return Dir / "help/index.htm"; }
  test::TTempDir Dir;
};

TEST_F(HelpFilesCheck, UnpacksOnlyWhatIsMissingAndNeverReplacesFiles) {
  THelpFilesManager m;
  ASSERT_TRUE(m.CheckHelpFiles(Archive(), Index()));
  EXPECT_EQ(m.LastError, "");
  const fs::path intro = Dir.Path() / "help/Introduction.htm";
  const fs::path first = Dir.Path() / "help/First_Time_User.htm";
  ASSERT_TRUE(fs::exists(intro));
  // A page the user has and one that is gone: only the gone one comes back.
  std::ofstream(first) << "kept";
  fs::remove(intro);
  ASSERT_TRUE(m.CheckHelpFiles(Archive(), Index()));
  EXPECT_TRUE(fs::exists(intro));
  EXPECT_EQ(ReadFile(first), "kept");
  // Everything present: nothing to do, still a success.
  EXPECT_TRUE(m.CheckHelpFiles(Archive(), Index()));
}

// A newer build's manual replaces the pages an older one unpacked; what the
// user put there or changed is not lost.
TEST_F(HelpFilesCheck, ANewerManualReplacesTheUnpackedPages) {
  const fs::path src = Dir.Path() / "old";
  fs::create_directories(src);
  std::ofstream(src / "index.htm") << "old start";
  std::ofstream(src / "Introduction.htm") << "old introduction";
  std::ofstream(src / "First_Time_User.htm") << "old first";
  const std::string oldArchive = Dir / "old.zip";
  WriteZipArchive(oldArchive, {{"index.htm", (src / "index.htm").string()},
                               {"Introduction.htm", (src / "Introduction.htm").string()},
                               {"First_Time_User.htm", (src / "First_Time_User.htm").string()}});
  const fs::path help = Dir.Path() / "help";
  const fs::path kept = Dir.Path() / "help_kept";
  THelpFilesManager m;
  ASSERT_TRUE(m.CheckHelpFiles(oldArchive, Index()));
  ASSERT_EQ(ReadFile(help / "Introduction.htm"), "old introduction");
  // The user edits one page and adds a file of their own.
  std::ofstream(help / "Introduction.htm") << "my notes";
  std::ofstream(help / "mine.htm") << "mine";
  ASSERT_TRUE(m.CheckHelpFiles(Archive(), Index()));
  fs::path shipped = Dir.Path() / "shipped";
  ExtractZipArchive(Archive(), shipped.string());
  for (const char* page : {"index.htm", "Introduction.htm", "First_Time_User.htm", "Tumivar.htm"})
    EXPECT_EQ(ReadFile(help / page), ReadFile(shipped / page)) << page;
  EXPECT_EQ(ReadFile(help / "mine.htm"), "mine");
  EXPECT_EQ(ReadFile(kept / "Introduction.htm"), "my notes");
  // Only the changed page was kept aside, not the unchanged old ones.
  EXPECT_FALSE(fs::exists(kept / "First_Time_User.htm"));
  EXPECT_FALSE(fs::exists(Dir.Path() / "help.unpacking"));
  // The same manual again: a page the user changes now stays as it is.
  std::ofstream(help / "First_Time_User.htm") << "kept";
  ASSERT_TRUE(m.CheckHelpFiles(Archive(), Index()));
  EXPECT_EQ(ReadFile(help / "First_Time_User.htm"), "kept");
}

// Pages unpacked by a build from before the stamp are replaced too; each one
// that differs from the new manual is kept aside, an earlier kept copy
// included.
TEST_F(HelpFilesCheck, PagesWithoutAStampAreReplacedAndKeptAside) {
  const fs::path help = Dir.Path() / "help";
  const fs::path kept = Dir.Path() / "help_kept";
  fs::create_directories(help);
  fs::create_directories(kept);
  std::ofstream(help / "index.htm") << "unstamped start";
  std::ofstream(kept / "index.htm") << "kept before";
  THelpFilesManager m;
  ASSERT_TRUE(m.CheckHelpFiles(Archive(), Index()));
  EXPECT_NE(ReadFile(help / "index.htm"), "unstamped start");
  EXPECT_EQ(ReadFile(kept / "index.htm"), "kept before");
  EXPECT_EQ(ReadFile(kept / "index.htm.1"), "unstamped start");
  EXPECT_TRUE(fs::exists(help / HelpStampFileName));
}

TEST_F(HelpFilesCheck, FailuresAreReportedWithThePath) {
  THelpFilesManager m;
  EXPECT_FALSE(m.CheckHelpFiles(Dir / "none.zip", Index()));
  EXPECT_EQ(m.LastError, "missing help archive: " + (Dir / "none.zip"));
  // An archive without the start page.
  const std::string other = std::string(ZOVA_TEST_DATA_DIR) + "/platform/pages.zip";
  EXPECT_TRUE(m.CheckHelpFiles(other, Dir / "other/index.htm"));
  EXPECT_FALSE(m.CheckHelpFiles(other, Dir / "other/start.htm"));
  EXPECT_EQ(m.LastError, "");
  // Entries that would land outside the folder stop the check.
  EXPECT_THROW(
      m.CheckHelpFiles(std::string(ZOVA_TEST_DATA_DIR) + "/platform/unsafe_parent.zip", Dir / "evil/index.htm"),
      std::exception);
  EXPECT_FALSE(fs::exists(Dir.Path() / "escaped.htm"));
}

TEST_F(HelpFilesCheck, TemplatesUnpackOnlyWithoutTheMarker) {
  TWebDialogFilesManager m;
  const std::string marker = Dir / "dialogs/seqdata_export.html";
  ASSERT_TRUE(m.CheckWebDialogFiles(ZOVA_DIALOGS_ARCHIVE, marker));
  for (const char* page : {"js_message_dialog.html", "select_cds_to_import.html", "seqname_option.html",
                           "input_data_options.html", "jquery.min.js", "select2.min.js", "select2.min.css"})
    EXPECT_TRUE(fs::exists(Dir.Path() / "dialogs" / page)) << page;
  // With the marker present nothing is unpacked, whatever else is missing.
  fs::remove(Dir.Path() / "dialogs/js_message_dialog.html");
  EXPECT_TRUE(m.CheckWebDialogFiles(ZOVA_DIALOGS_ARCHIVE, marker));
  EXPECT_FALSE(fs::exists(Dir.Path() / "dialogs/js_message_dialog.html"));
  EXPECT_FALSE(m.CheckWebDialogFiles(Dir / "none.zip", Dir / "other/seqdata_export.html"));
  EXPECT_EQ(m.LastError, "missing web dialogs files archive: " + (Dir / "none.zip"));
}

TEST(HelpFilesThread, ReportsTheFailureInItsLog) {
  test::TTempDir dir;
  setenv("ZOVA_USER_DATA_DIR", (dir / "user").c_str(), 1);
  setenv("ZOVA_PRIVATE_DIR", (dir / "private").c_str(), 1);
  auto* thread = new TCheckHelpFilesThread(true);
  bool success = true;
  std::string log;
  thread->OnTerminate = [&](TZOVAThread* T) {
    success = T->IsSuccess;
    log = static_cast<TCheckHelpFilesThread*>(T)->LogText;
  };
  thread->Start();
  thread->WaitFor();
  delete thread;
  unsetenv("ZOVA_USER_DATA_DIR");
  unsetenv("ZOVA_PRIVATE_DIR");
  EXPECT_FALSE(success);
  EXPECT_TRUE(log.starts_with("An error occurred when extracting the ZOVA help files: missing help archive: ")) << log;
}

}  // namespace
}  // namespace zova
