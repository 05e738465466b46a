/*
 * Checks that analysis settings survive being written as JSON and read back, one at a time and as
 * a remembered collection in a file. GetSettingFromJSON creates the class that the stored type
 * names, and LoadJSON fills an existing object. TRememberedSettings keeps its settings by name and
 * saves them under numbered keys. Bad JSON raises at the level of a single setting, but the file
 * functions turn failures into a recorded dialog, so the fixture's dialogs are part of what is
 * checked.
 */
#include "analysis/remembered_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/errors.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// Two settings are compared through this text, which covers every stored key and its order at
// once.
std::string JsonOf(const TAnalysisSetting& s) { return s.GetJSON().dump(); }

TEST(SettingJsonTest, KeysInOrderAndRoundTripOfEveryClass) {
  TIntegerAnalysisSetting i(1);
  i.SetName("Number of Threads");
  i.SetMax(64);
  i.SetIntValue(8);
  // A blank hint is not stored: the expected text below has no FHint key.
  i.SetHint("  ");
  EXPECT_EQ(i.GetJSON().dump(),
            R"({"FName":"Number of Threads","FDisplayName":"Number of Threads","FSettingType":"stInteger",)"
            R"("FIsReadOnly":false,"FIsApplicable":true,"FIsChecked":false,"FIsOptional":false,"FIndentLevel":1,)"
            R"("FShortCmdFlag":"","FLongCmdFlag":"","FIsAdvancedSetting":false,"FIsVisible":true,)"
            R"("FValue":8,"FIncrement":1,"FMax":64,"FMin":0})");

  TFloatAnalysisSetting f(0);
  f.SetName("Gamma Parameter");
  f.SetFloatValue(0.25);
  f.SetPrecision(4);
  f.SetHint("shape");
  TStringAnalysisSetting s(2);
  s.SetName("File");
  s.SetStringValue("a b");
  TPickListValueSetting v(0);
  v.SetName("Model");
  v.SetStringValue("JC");
  TPickListAnalysisSetting p(0, "Models");
  p.SetName("Model/Method");
  p.SetPickList("JC,K2P");
  p.SetStringValue("K2P");
  p.SetIsOptional(true);

  // Goes through base pointers, so the class of each reread object has to come from the JSON.
  // Comparing the full text again catches fields that the single checks miss.
  for (const TAnalysisSetting* x : std::initializer_list<const TAnalysisSetting*>{&i, &f, &s, &v, &p}) {
    auto back = GetSettingFromJSON(JsonOf(*x));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSettingType(), x->GetSettingType());
    EXPECT_EQ(back->GetName(), x->GetName());
    EXPECT_EQ(back->GetIndentLevel(), x->GetIndentLevel());
    EXPECT_EQ(back->StoredValueString(), x->StoredValueString()) << x->GetName();
    EXPECT_EQ(JsonOf(*back), JsonOf(*x));
  }
  nlohmann::ordered_json padded = f.GetJSON();
  // Surrounding spaces are trimmed from a hint on loading.
  padded["FHint"] = " shape ";
  EXPECT_EQ(GetSettingFromJSON(padded.dump())->GetHint(), "shape");
}

TEST(SettingJsonTest, LoadedPickListAnswersItsValueBeforeAListIsSet) {
  TPickListAnalysisSetting p(0, "Models");
  p.SetName("Model/Method");
  p.SetPickList("JC,K2P,HKY");
  p.SetStringValue("HKY");
  auto back = GetSettingFromJSON(JsonOf(p));
  // The reread object has no list of items yet, so the value must come from the stored text and
  // not from a lookup in the list.
  EXPECT_EQ(back->GetStringValue(), "HKY");
  auto* bp = dynamic_cast<TPickListAnalysisSetting*>(back.get());
  ASSERT_NE(bp, nullptr);
  EXPECT_EQ(bp->GetPickListName(), "Models");
  EXPECT_EQ(bp->GetShortCmdValue(), "");

  TMultiPickListSetting m(0, "pos");
  m.SetName("Codon positions");
  m.SetPickList("1st,2nd,3rd");
  m.SetChecked(1, true);
  auto mb = GetSettingFromJSON(JsonOf(m));
  ASSERT_EQ(mb->GetSettingType(), stMultiPickList);
  EXPECT_EQ(mb->GetStringValue(), "");  // check marks are not stored
}

TEST(SettingJsonTest, BadJsonIsRefused) {
  TIntegerAnalysisSetting i(0);
  i.SetName("n");
  // Valid JSON to start from; each case damages exactly one key, so the message can be tied to
  // that key.
  nlohmann::ordered_json j = i.GetJSON();
  struct TCase {
    std::string Key;
    nlohmann::ordered_json Value;  // null: remove the key
    const char* Message;
  };
  // Covers absent keys and keys of the wrong type. Both get the "missing" wording: the text "1"
  // for a numeric indent level counts as missing, just as a removed FMax does.
  const TCase Cases[] = {
      {"FName", nullptr, "missing setting name"},    {"FIsApplicable", "yes", "missing FIsApplicable"},
      {"FIndentLevel", "1", "missing indent level"}, {"FLongCmdFlag", nullptr, "missing long command flag"},
      {"FValue", nullptr, "missing FValue"},         {"FMax", nullptr, "missing max value"},
  };
  for (const TCase& c : Cases) {
    nlohmann::ordered_json bad = j;
    if (c.Value.is_null())
      bad.erase(c.Key);
    else
      bad[c.Key] = c.Value;
    TIntegerAnalysisSetting t(0);
    // A marker for partial loading. With FMax removed the name in the JSON is still good, yet it
    // must not be taken over, so LoadJSON has to check everything before it changes the object.
    t.SetName("before");
    try {
      t.LoadJSON(bad.dump());
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.Key;
    } catch (const EZovaError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_EQ(t.GetName(), "before");
  }
  // Well-formed JSON that is not an object is refused with the same exception type as the broken
  // text after it.
  EXPECT_THROW(i.LoadJSON("[1,2]"), EZovaError);
  EXPECT_THROW(i.LoadJSON("{\"FName\":"), EZovaError);

  nlohmann::ordered_json none = j;
  // A setting of type stNone gives a null pointer, not an exception, so callers must test for
  // both.
  none["FSettingType"] = "stNone";
  EXPECT_EQ(GetSettingFromJSON(none.dump()), nullptr);
  nlohmann::ordered_json noIndent = j;
  noIndent["FIndentLevel"] = "0";
  try {
    GetSettingFromJSON(noIndent.dump());
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    // GetSettingFromJSON reports a bad indent level in general words, where LoadJSON above names
    // the key.
    EXPECT_STREQ(e.what(), "failed to parse JSON settings");
  }
  try {
    GetSettingFromJSON("3");
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Failed to parse JSON file");
  }
}

// Gives each test a file named after it, so tests do not share state on disk, and records dialogs
// instead of showing them.
class RememberedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Path = (test::ScratchDir() /
            ("zova_settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json"))
               .string();
    // Clears what an interrupted earlier run may have left; removing a file that does not exist is
    // not an error.
    std::filesystem::remove(Path);
  }
  void TearDown() override { std::filesystem::remove(Path); }
  // Binary mode keeps line ends as given on every platform. The temporary stream closes at the end
  // of the statement, so the content is complete before a load.
  void Write(const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

  TScopedRecordingDialogs Dialogs;
  std::string Path;
};

TEST_F(RememberedSettingsTest, StoreSaveAndLoad) {
  TRememberedSettings store;
  TIntegerAnalysisSetting i(0);
  i.SetName("Bootstrap Replicates");
  i.SetMax(10000);
  i.SetIntValue(500);
  store.StoreOption(i);
  // Changing the caller's object does not reach the store; the option has to be stored again, and
  // the same name then updates the entry. Three calls therefore leave two settings.
  i.SetIntValue(1000);
  store.StoreOption(i);  // assigned into the remembered one
  TPickListAnalysisSetting p(0, "Gaps");
  p.SetName("Gaps/Missing Data Treatment");
  // No value is chosen for this list; after loading it answers with the second of its three items.
  p.SetPickList("Complete deletion,Pairwise deletion,Partial deletion");
  store.StoreOption(p);
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(store.Find("Bootstrap Replicates")->GetStringValue(), "1000");

  const std::string text = store.ToJSONText();
  EXPECT_EQ(text.back(), '\n');
  // The first line break is also the last character, so the whole file is a single line.
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  auto root = nlohmann::json::parse(text);
  EXPECT_EQ(root["numSettings"], 2);
  // Keys are numbered from zero in the order of first storing, so this is the second setting.
  EXPECT_EQ(root["settings-1"]["FName"], "Gaps/Missing Data Treatment");

  store.SaveSettingsToFile(Path);
  TRememberedSettings loaded;
  loaded.LoadSettingsFromFile(Path);
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.Find("Bootstrap Replicates")->GetStringValue(), "1000");
  EXPECT_EQ(loaded.Find("Gaps/Missing Data Treatment")->GetStringValue(), "Pairwise deletion");
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(RememberedSettingsTest, MissingBlankAndEmptyFiles) {
  TRememberedSettings store;
  TStringAnalysisSetting s(0);
  s.SetName("kept");
  store.StoreOption(s);
  // None of the three loads may drop the setting already held or show a message: no file, a blank
  // file and a count of 0 all mean there is nothing to load.
  store.LoadSettingsFromFile(Path);  // no file
  Write("  \n\n ");
  store.LoadSettingsFromFile(Path);
  Write("{\"numSettings\":0}\n");
  store.LoadSettingsFromFile(Path);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(RememberedSettingsTest, DamagedFilesRestoreTheDefaults) {
  TIntegerAnalysisSetting i(0);
  i.SetName("a");
  const std::string one = i.GetJSON().dump();
  nlohmann::json noType = nlohmann::json::parse(one);
  noType["FSettingType"] = "stNone";
  // Each text is paired with a part of the warning it must cause. The first announces three
  // settings but holds two, so the third lookup fails. The one cut off after the colon is 15
  // characters long, which is the position reported.
  const std::pair<std::string, std::string> Cases[] = {
      {"{\"numSettings\":3,\"settings-0\":" + one + ",\"settings-1\":" + one + "}", "failed to parse JSON settings"},
      {"{\"numSettings\":1,\"settings-0\":" + noType.dump() + "}", "Failed to load analysis setting from JSON"},
      {"[1]", "the analysis settings are not a JSON object"},
      {"{\"numSettings\":\"2\"}", "missing numSettings"},
      {"{\"numSettings\":", "the text is not valid JSON (reading stopped at character 15)"},
      // A number beyond the library's range, in the file or in a setting.
      {"{\"numSettings\":8E888}", "a number in the text is too large"},
      {"{\"numSettings\":1,\"settings-0\":{\"FName\":\"a\",\"FValue\":8E888}}", "a number in the text is too large"},
  };
  for (const auto& [text, cause] : Cases) {
    // Forgets the previous case's warning, so the size check below counts this case alone.
    Dialogs.Clear();
    TRememberedSettings store;
    store.StoreOption(i);
    Write(text);
    store.LoadSettingsFromFile(Path);
    // The setting stored before the load is dropped too; a damaged file resets the whole store
    // instead of leaving a mixture.
    EXPECT_EQ(store.Count(), 0) << text;
    const auto shown = Dialogs.Shown();
    ASSERT_EQ(shown.size(), 1u) << text;
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // prefix test.
    EXPECT_EQ(shown[0].Msg.rfind("Failed to load saved analysis settings - restoring default settings: ", 0), 0u);
    EXPECT_NE(shown[0].Msg.find(cause), std::string::npos) << shown[0].Msg;
    EXPECT_EQ(shown[0].Msg.find("json.exception"), std::string::npos) << "the library's own words";
    EXPECT_EQ(shown[0].DlgType, TMsgDlgType::mtWarning);
    // The damaged file is set aside with its content, so the next save keeps it.
    EXPECT_FALSE(std::filesystem::exists(Path)) << text;
    const std::string marker = " (the damaged file was moved to ";
    const size_t at = shown[0].Msg.find(marker);
    ASSERT_NE(at, std::string::npos) << shown[0].Msg;
    // The path runs from the end of the marker to just before the closing parenthesis, the last
    // character of the message, hence the final minus 1.
    const std::string aside = shown[0].Msg.substr(at + marker.size(), shown[0].Msg.size() - at - marker.size() - 1);
    std::ifstream in(aside);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, text);
    // The moved file has a name of its own, which TearDown does not know, so it is removed here.
    std::filesystem::remove(aside);
  }
}

TEST_F(RememberedSettingsTest, UnwritableFileIsReported) {
  TRememberedSettings store;
  // The folder does not exist, so the file cannot be opened. The failure must end in one dialog
  // and not in an exception.
  store.SaveSettingsToFile("/nonexistent-folder/zova/AnalysisSettings.json");
  const auto shown = Dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Msg.rfind("Failed to save state of analysis settings for future use: ", 0), 0u);
}

}  // namespace
}  // namespace zova
