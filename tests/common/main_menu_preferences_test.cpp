/*
 * Plays whole program runs of the preferences menu against its ini file: loading opens a store and
 * fills the menu PrefMenu points to, updates change the menu and write the file at once, and the
 * save at exit writes again and closes the store. The file keeps the value of a preference under
 * [settings] and its check mark under [checked]; menu items are built from the second. PrefMenu
 * and the store are shared state, so the fixture resets both around a test.
 */
#include "common/main_menu_preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/common_test_support.h"
#include "common/private_files.h"
#include "common/zova_switches.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace zova {
namespace {

using test::ReadFileText;

// A scratch preferences file, the menu installed as PrefMenu, recorded dialogs
// and a scratch shared folder.
class Preferences : public ::testing::Test {
 protected:
  // Test name and process id make the folder unique to one test in one process; remove_all clears
  // leftovers of an earlier run with the same id.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    FDir = test::ScratchDir() / (std::string("zova_prefs_") + info->name() + std::to_string(getpid()));
    fs::remove_all(FDir);
    fs::create_directories(FDir);
    // Copied before setenv replaces it. An empty string stands for not set, and TearDown then
    // unsets the variable.
    FOldUserDir = std::getenv(UserDataDirEnvVar) ? std::getenv(UserDataDirEnvVar) : "";
    setenv(UserDataDirEnvVar, (FDir / "user").c_str(), 1);
    PrefMenu = &FMenu;
  }
  void TearDown() override {
    // Closes a store the test left open, while PrefMenu is still valid. A test that points
    // PrefMenu at a local menu must therefore set it back to FMenu, since the local is gone by
    // now.
    SaveMainMenuPreferencesOnDestroy();
    PrefMenu = nullptr;
    if (FOldUserDir.empty())
      unsetenv(UserDataDirEnvVar);
    else
      setenv(UserDataDirEnvVar, FOldUserDir.c_str(), 1);
    fs::remove_all(FDir);
  }
  std::string File() const { return (FDir / "Settings.ini").string(); }
  void Write(const std::string& Text) { std::ofstream(File(), std::ios::binary) << Text; }

  fs::path FDir;
  std::string FOldUserDir;
  TPreferencesMenu FMenu;
  TScopedRecordingDialogs FDialogs;
};

TEST_F(Preferences, FirstRunCreatesItemsThatTheNextRunLoads) {
  LoadMainMenuPreferencesOnCreate(File());
  // A file that does not exist yet is no error: the store opens empty and no dialog appears, as
  // the end of the test checks.
  EXPECT_TRUE(FMenu.Items.empty());
  UpdatePreferencesMainMenu(PrefNoPrototyperNotification, false, "False");
  EXPECT_EQ(ReadFileText(File()), std::string("[settings]\n") + PrefNoPrototyperNotification + "=False\n\n[checked]\n" +
                                      PrefNoPrototyperNotification + "=False\n");
  UpdatePreferencesMainMenu(PrefExitWithoutConfirmation, true, "True");
  SaveMainMenuPreferencesOnDestroy();
  EXPECT_FALSE(PreferencesStoreIsOpen());

  TPreferencesMenu next;
  PrefMenu = &next;
  LoadMainMenuPreferencesOnCreate(File());
  ASSERT_EQ(next.Items.size(), 2u);
  EXPECT_EQ(next.Items[0].Caption, PrefNoPrototyperNotification);
  EXPECT_FALSE(next.Items[0].Checked);
  EXPECT_EQ(next.Items[1].Caption, PrefExitWithoutConfirmation);
  EXPECT_TRUE(next.Items[1].Checked);
  bool checked = false;
  std::string value = "unchanged";
  ASSERT_TRUE(TryToGetPreferencesMainMenu(PrefExitWithoutConfirmation, checked, value));
  EXPECT_TRUE(checked);
  EXPECT_EQ(value, "True");
  PrefMenu = &FMenu;
  EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(Preferences, LookupsNeedAnItemAndAnOpenStore) {
  Write("[settings]\nMain Form: Remember to reuse currently active data.=False\n");
  LoadMainMenuPreferencesOnCreate(File());
  // Only "settings": no items until saved once.
  EXPECT_TRUE(FMenu.Items.empty());
  bool checked = true;
  std::string value = "kept";
  // Without an item the lookup fails and leaves value alone, although the file has the setting.
  EXPECT_FALSE(TryToGetPreferencesMainMenu(PrefReuseActiveData, checked, value));
  EXPECT_EQ(value, "kept");
  UpdatePreferencesMainMenu(PrefReuseActiveData, false, "False");
  value = "default";
  ASSERT_TRUE(TryToGetPreferencesMainMenu(PrefReuseActiveData, checked, value));
  EXPECT_FALSE(checked);
  EXPECT_EQ(value, "False");
  // This item has no entry in the store: the lookup succeeds and the caller's text stays as the
  // default.
  FMenu.Items.push_back({"No value stored", true});
  value = "incoming";
  ASSERT_TRUE(TryToGetPreferencesMainMenu("No value stored", checked, value));
  EXPECT_EQ(value, "incoming");

  SaveMainMenuPreferencesOnDestroy();
  // Closed: changes reach only the menu, lookups answer false.
  UpdatePreferencesMainMenu(PrefReuseActiveData, true, "True");
  EXPECT_TRUE(FMenu.Find(PrefReuseActiveData)->Checked);
  EXPECT_FALSE(TryToGetPreferencesMainMenu(PrefReuseActiveData, checked, value));
}

TEST_F(Preferences, ARememberedAnswerSurvivesARestartAsGiven) {
  // "Use the active data?" answered No with "Remember" ticked.
  LoadMainMenuPreferencesOnCreate(File());
  // Checked means the answer is remembered, the value is the answer itself, so true with "False"
  // is a valid pair.
  UpdatePreferencesMainMenu(PrefReuseActiveData, true, "False");
  auto nextRun = [&](TPreferencesMenu& Menu) {
    PrefMenu = &Menu;
    LoadMainMenuPreferencesOnCreate(File());
    bool checked = false;
    std::string value;
    EXPECT_TRUE(TryToGetPreferencesMainMenu(PrefReuseActiveData, checked, value));
    EXPECT_TRUE(checked);
    EXPECT_EQ(value, "False");
  };
  // The first run ends without its save at exit (killed, session closed).
  TPreferencesMenu second;
  // No save came before this, so the answer can be read back only because the update wrote the
  // file at once.
  nextRun(second);
  // The second ends normally: the save keeps the answer as given.
  SaveMainMenuPreferencesOnDestroy();
  TPreferencesMenu third;
  nextRun(third);
  SaveMainMenuPreferencesOnDestroy();
  PrefMenu = &FMenu;
}

TEST_F(Preferences, SaveWritesCheckedStatesUnderCaptionsWithoutAmpersand) {
  LoadMainMenuPreferencesOnCreate(File());
  FMenu.Items.push_back({"&Fast mode", true});
  FMenu.Items.push_back({"Same", false});
  // Two items with one caption share a key, so the later state, True, is what stays.
  FMenu.Items.push_back({"Same", true});
  SaveMainMenuPreferencesOnDestroy();
  // Items pushed straight into the menu had no stored value, so saving gives them their check mark
  // as value; a value already stored is kept, as the test above shows.
  EXPECT_EQ(ReadFileText(File()), "[checked]\nFast mode=True\nSame=True\n\n[settings]\nFast mode=True\nSame=True\n");
}

TEST_F(Preferences, LoadedItemsReadBooleanTextsAndGetClickActions) {
  Write(std::string("[settings]\nx=1\n[checked]\nA=true\nB=0\nC=2\nD=yes\n") + PrefCollectUsageData + "=True\n");
  LoadMainMenuPreferencesOnCreate(File());
  ASSERT_EQ(FMenu.Items.size(), 5u);
  // "true", "True" and 2 read as checked, 0 and "yes" as not checked.
  const bool expected[] = {true, false, true, false, true};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(FMenu.Items[i].Checked, expected[i]) << FMenu.Items[i].Caption;
  EXPECT_EQ(FMenu.Items[0].Click, TPreferenceClick::EnableAll);
  EXPECT_EQ(FMenu.Items[4].Click, TPreferenceClick::DataCollection);
  EXPECT_TRUE(CollectUsageDataIsAllowed());

  bool reported = false;
  // Becomes true only if the mark was already flipped when the callback ran.
  FMenu.OnDataCollectionClicked = [&](const TPreferenceItem& Item) { reported = !Item.Checked; };
  FMenu.Items[1].Enabled = false;
  FMenu.Toggle(0);
  EXPECT_FALSE(FMenu.Items[0].Checked);
  EXPECT_TRUE(FMenu.Items[1].Enabled);
  FMenu.Toggle(4);
  EXPECT_TRUE(reported);
  EXPECT_FALSE(CollectUsageDataIsAllowed());
}

TEST_F(Preferences, DamagedFileIsSetAsideWithAWarning) {
  for (const std::string& damaged : {std::string("[settings]\nA=\0\x01", 14), std::string("[checked]\nA=\xff\xfe\n")}) {
    Write(damaged);
    FDialogs.Clear();
    LoadMainMenuPreferencesOnCreate(File());
    const auto shown = FDialogs.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].DlgType, TMsgDlgType::mtWarning);
    EXPECT_NE(shown[0].Msg.find("moved to"), std::string::npos) << shown[0].Msg;
    EXPECT_TRUE(PreferencesStoreIsOpen());
    EXPECT_FALSE(fs::exists(File()));
    UpdatePreferencesMainMenu("A", true, "True");
    EXPECT_EQ(ReadFileText(File()), "[settings]\nA=True\n\n[checked]\nA=True\n");
    SaveMainMenuPreferencesOnDestroy();
    fs::remove(File());
  }
  EXPECT_EQ(ReadFileText(File() + ".damaged"), std::string("[settings]\nA=\0\x01", 14));
  // The second damaged file gets another name, so the first one is not overwritten.
  EXPECT_TRUE(fs::exists(File() + ".damaged1"));
}

// The user adds the addresses of the web services to the file while the
// program runs: the program's own writes keep them.
TEST_F(Preferences, WhatTheUserAddsWhileTheProgramRunsIsKept) {
  Write("[settings]\nA=True\n\n[checked]\nA=True\n");
  LoadMainMenuPreferencesOnCreate(File());
  std::ofstream(File(), std::ios::binary | std::ios::app)
      << "\n[Web Addresses]\nVariantDiagnosis=https://md.example.org\n";
  // The update has to take in the file as it is now; writing just what was loaded earlier would
  // drop the appended section.
  UpdatePreferencesMainMenu(PrefReuseActiveData, true, "False");
  EXPECT_NE(ReadFileText(File()).find("[Web Addresses]\nVariantDiagnosis=https://md.example.org"), std::string::npos)
      << ReadFileText(File());
  // Appended text joins the last section of the file, so this line counts on [Web Addresses] being
  // last.
  std::ofstream(File(), std::ios::binary | std::ios::app) << "Website=https://www.example.org\n";
  SaveMainMenuPreferencesOnDestroy();
  const std::string text = ReadFileText(File());
  EXPECT_NE(text.find("VariantDiagnosis=https://md.example.org\nWebsite=https://www.example.org"), std::string::npos)
      << text;
  EXPECT_NE(text.find(std::string(PrefReuseActiveData) + "=False"), std::string::npos) << text;

  // A file the user damaged meanwhile is left as they made it.
  LoadMainMenuPreferencesOnCreate(File());
  const std::string damaged = std::string("[settings]\nA=\0\xff", 15);
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << damaged;
  // Unlike loading, which moves a damaged file away, updating and saving leave it in place and
  // unwritten, so B is not stored.
  UpdatePreferencesMainMenu("B", true, "True");
  SaveMainMenuPreferencesOnDestroy();
  EXPECT_EQ(ReadFileText(File()), damaged);
}

TEST_F(Preferences, SaveErrorsAreShownAndTheProgramGoesOn) {
  // The folder does not exist, so each write fails: one dialog from the update and one from the
  // save, two in total.
  const std::string path = (FDir / "missing_folder" / "Settings.ini").string();
  LoadMainMenuPreferencesOnCreate(path);
  UpdatePreferencesMainMenu("A", true, "True");
  auto shown = FDialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Msg.rfind("Application Error when saving preferences: ", 0), 0u) << shown[0].Msg;
  EXPECT_TRUE(FMenu.Find("A")->Checked);
  SaveMainMenuPreferencesOnDestroy();
  EXPECT_EQ(FDialogs.Shown().size(), 2u);
  EXPECT_FALSE(PreferencesStoreIsOpen());
}

TEST_F(Preferences, PrototyperItemIsEnabledWhenAsked) {
  EXPECT_FALSE(CloseProtoTyperPopup());
  // The third field is Enabled, false here, and the call turns it on. The answer tells whether
  // such an item was found.
  FMenu.Items.push_back({PrefNoPrototyperNotification, true, false});
  EXPECT_TRUE(CloseProtoTyperPopup());
  EXPECT_TRUE(FMenu.Items[0].Enabled);
}

TEST_F(Preferences, UserTypeAndDataCollectionFiles) {
  const std::string typeFile = GetZovaGlobalFile(UserTypeFileName, false);
  ASSERT_FALSE(typeFile.empty());
  EXPECT_EQ(GetUserType(), "Other");
  // The part after "Other=" is taken only when the spelling matches and no second "=" follows:
  // "Other=a=b" gives just "Other", and "other=x" stays whole.
  const struct {
    const char* Line;
    const char* Type;
  } cases[] = {
      {"Other=biologist", "biologist"}, {"Other=a=b", "Other"}, {"Student", "Student"}, {"other=x", "other=x"}};
  for (const auto& c : cases) {
    SaveUserType(c.Line);
    EXPECT_EQ(GetUserType(), c.Type) << c.Line;
    EXPECT_EQ(USER_TYPE(), c.Type);
  }
  SetUserType("Unknown");

  EXPECT_FALSE(CheckIfDataCollectPrefSpecified());
  // After the first check the file exists with this text, which still counts as no choice.
  EXPECT_EQ(ReadFileText(GetZovaGlobalFile(DataCollectPrefsFileName, false)), "not specified\n");
  EXPECT_FALSE(CheckIfDataCollectPrefSpecified());
  // A refusal is a choice too, so saving false counts as specified.
  SaveDataCollectPrefs(false);
  EXPECT_TRUE(CheckIfDataCollectPrefSpecified());
  std::ofstream(GetZovaGlobalFile(DataCollectPrefsFileName, false)) << "Allowed\n";
  EXPECT_FALSE(CheckIfDataCollectPrefSpecified());
}

}  // namespace
}  // namespace zova
