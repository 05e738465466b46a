// Display settings as JSON: the members written, reading them back, the
// order rules (the last of the exclusive label switches wins), words that
// name no style, the range of the centre margin, the font members, and the
// settings file (blank, damaged, unwritable), plus the diagnostic dumps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/private_files.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "treedraw_test_support.h"

namespace zova {
namespace {

using namespace test;

void WriteFile(const std::string& Name, const std::string& Text) { std::ofstream(Name, std::ios::binary) << Text; }

TEST(TreeSettingsJson, RoundTripThroughAFile) {
  test::TTempDir dir;
  TRecordedDrawing a;
  LoadNewick(a, "((a:1,b:2):1,(c:1,d:3):2);", true);
  a.SetTreeStyle(tsCircle);
  a.SetBranchStyle(bsCurved);
  a.Radius = 444;
  a.StartAngle = 33;
  a.SetCenterMargin(55);
  a.DivTimeDecimals = 5;
  a.BLenPosition = bipBelowBranch;
  a.SetShowStats(false);
  a.SetShowDataCoverage(true);
  a.ShowScale = false;
  a.HorzTaxonName = true;
  a.ControlFont.Name = "Liberation Serif";
  a.ControlFont.Size = 14;
  a.ControlFont.Style.Include(fsItalic);
  ASSERT_TRUE(a.SaveSessionProperties(dir / "s.json"));
  // One line of compact JSON with every member.
  std::ifstream in(dir / "s.json");
  std::string line;
  std::getline(in, line);
  const nlohmann::json obj = nlohmann::json::parse(line);
  EXPECT_EQ(obj.size(), 38u);
  EXPECT_EQ(obj["TreeStyle"], "circle");
  EXPECT_EQ(obj["BLenPosition"], "belowBranch");
  EXPECT_EQ(obj["ShowBLen"], false);

  TRecordedDrawing b;
  LoadNewick(b, "((a:1,b:2):1,(c:1,d:3):2);", true);
  ASSERT_TRUE(b.LoadSessionProperties(dir / "s.json"));
  nlohmann::json back = nlohmann::json::object();
  b.GetSessionProperties(back);
  EXPECT_EQ(back, obj);
  EXPECT_EQ(b.GetTreeStyle(), tsCircle);
  EXPECT_EQ(b.GetCenterMargin(), 55);
  EXPECT_TRUE(b.GetShowDataCoverage());
}

TEST(TreeSettingsJson, ReadingRules) {
  TRecordedDrawing d;
  LoadNewick(d, "((a,b),(c,d));", true);  // no branch lengths
  d.SetCenterMargin(30);
  d.SetSessionProperties(nlohmann::json::parse(R"({
      "ShowStats": true, "ShowNodeIds": true,
      "TreeStyle": "radiation",
      "CenterMargin": 95,
      "BranchStyle": "Curvy",
      "StatsPosition": "belowBranch",
      "Radius": "big",
      "FontName": "Liberation Mono", "FontSize": 20, "FontBold": true
  })"));
  // The last of the exclusive label switches wins.
  EXPECT_TRUE(d.GetShowNodeIds());
  EXPECT_FALSE(d.GetShowStats());
  // Radiation needs branch lengths; the margin keeps its range.
  EXPECT_EQ(d.GetTreeStyle(), tsTraditional);
  EXPECT_EQ(d.GetCenterMargin(), 30);
  // A word that names no style is skipped and what follows still applies.
  EXPECT_EQ(d.GetBranchStyle(), bsRectangular);
  EXPECT_EQ(d.StatsPosition, bipBelowBranch);
  // A member of the wrong JSON type is skipped.
  EXPECT_EQ(d.Radius, 300);
  // The font name reaches the label, caption and base attribute fonts; the size only the control's font.
  EXPECT_EQ(d.ControlFont.Name, "Liberation Mono");
  EXPECT_EQ(d.NodeLabelFont().Name, "Liberation Mono");
  EXPECT_EQ(d.CaptionFont().Name, "Liberation Mono");
  EXPECT_EQ(d.AttribList[0]->Font.Name, "Liberation Mono");
  EXPECT_EQ(d.AttribList[0]->CaptionFont.Name, "Liberation Mono");
  EXPECT_EQ(d.ControlFont.Size, 20);
  EXPECT_NE(d.AttribList[0]->Font.Size, 20);
  EXPECT_TRUE(d.ControlFont.Style.Contains(fsBold));

  // Branch lengths shown in the traditional style are written false in a circle.
  TRecordedDrawing c;
  LoadNewick(c, "((a:1,b:2):1,(c:1,d:3):2);", true);
  c.SetShowBLen(true);
  c.SetTreeStyle(tsCircle);
  nlohmann::json obj = nlohmann::json::object();
  c.GetSessionProperties(obj);
  EXPECT_EQ(obj["ShowBLen"], false);
}

TEST(TreeSettingsJson, BlankDamagedAndUnwritableFiles) {
  test::TTempDir dir;
  TScopedRecordingDialogs dialogs;
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:2):1,(c:1,d:3):2);", true);
  nlohmann::json before = nlohmann::json::object();
  d.GetSessionProperties(before);
  EXPECT_TRUE(d.LoadSessionProperties(dir / "missing.json"));
  WriteFile(dir / "blank.json", " \n\t\n");
  EXPECT_TRUE(d.LoadSessionProperties(dir / "blank.json"));
  EXPECT_TRUE(dialogs.Shown().empty());

  WriteFile(dir / "bad.json", "{\"Radius\": 500, ");
  EXPECT_FALSE(d.LoadSessionProperties(dir / "bad.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.json"));
  EXPECT_TRUE(std::filesystem::exists(dir / "bad.json.damaged"));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].DlgType, TMsgDlgType::mtWarning);
  EXPECT_NE(dialogs.Shown()[0].Msg.find("bad.json.damaged"), std::string::npos);
  WriteFile(dir / "array.json", "[1, 2]");
  EXPECT_FALSE(d.LoadSessionProperties(dir / "array.json"));
  nlohmann::json after = nlohmann::json::object();
  d.GetSessionProperties(after);
  EXPECT_EQ(after, before);

  EXPECT_FALSE(d.SaveSessionProperties(dir / "no/such/folder.json"));
  EXPECT_FALSE(d.LastSettingsError().empty());
}

TEST(TreeSettingsJson, EachKindOfTreeBoxHasItsFileInTheUserFolder) {
  test::TTempDir dir;
  const char* old = std::getenv(UserDataDirEnvVar);
  const std::string saved = old ? old : "";
  setenv(UserDataDirEnvVar, (dir / "user").c_str(), 1);
  const std::pair<TTreeboxType, std::string> kinds[] = {
      {tttOriTree, "sfOriTreeBox.json"},
      {tttBootTree, "sfBootTreeBox.json"},
      {tttVelocronTree, "sfVelocronTreeBox.json"},
      {tttCustomDivizezoBox, "sfCustomChronoraBox.json"},
  };
  for (const auto& [kind, name] : kinds) {
    const std::string file = TreeBoxSettingsFile(kind);
    EXPECT_TRUE(file.starts_with(dir / "user")) << file;
    EXPECT_TRUE(file.ends_with("/Private/Ini/" + name)) << file;
    EXPECT_FALSE(std::filesystem::exists(file));  // nothing shipped is copied
  }
  EXPECT_EQ(TreeBoxSettingsFile(tttEditBox), "");
  // Saved by one tree box, restored by the next of its kind.
  TRecordedDrawing a;
  LoadNewick(a, "((a:1,b:2):1,(c:1,d:3):2);", true);
  a.SetBranchStyle(bsStraight);
  ASSERT_TRUE(a.SaveSessionProperties(TreeBoxSettingsFile(tttBootTree)));
  TRecordedDrawing b;
  LoadNewick(b, "((a:1,b:2):1,(c:1,d:3):2);", true);
  ASSERT_TRUE(b.LoadSessionProperties(TreeBoxSettingsFile(tttBootTree)));
  EXPECT_EQ(b.GetBranchStyle(), bsStraight);
  if (old)
    setenv(UserDataDirEnvVar, saved.c_str(), 1);
  else
    unsetenv(UserDataDirEnvVar);
}

TEST(TreeDumps, NodeAndFontLines) {
  TRecordedDrawing d;
  LoadNewick(d, "((a:1,b:2)90:1,(c:1,d:3):2);", true);
  const TpNode a = NodeByName(d, "a");
  a->Branch.Stats = 12.5;
  a->Branch.Stats2 = 12;
  EXPECT_EQ(d.StatsDebugString(a->Index), fmt::format("{:<4}  12.5000   12 a", a->Index));
  EXPECT_EQ(d.DebugStrings().Count(), d.GetNoOfNodes());
  a->Position = {12345, 7};
  EXPECT_EQ(d.DebugPositionString(a->Index), "x=12,345 y=7 hidden=False");
  EXPECT_EQ(d.DebugFontStrings().Count(), 10);
  EXPECT_EQ(d.DebugFontStrings()[0], "Font           = Arial");
  EXPECT_NE(d.DebugString(a->Index).find("Des1=-1"), std::string::npos);
}

}  // namespace
}  // namespace zova
