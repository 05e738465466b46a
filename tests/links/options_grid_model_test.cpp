// The options-grid rules: loading (all or nothing), visible rows and the
// advanced toggle, cells, editors, the three argument forms, JSON and zao.
#include "links/options_grid_model.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "analysis/process_pack.h"
#include "analysis/zao_file.h"
#include "common/errors.h"
#include "links/iqtree_option_defs.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

std::string Shipped(TIQTreeAnalysis A, TIQTreeDataKind K) {
  return std::string(ZOVA_SOURCE_DIR) + "/" + IQTreeDefinitionRelativePath(A, K);
}

// Loads the shipped DNA tree-inference rows with a fixed input name. The name need not exist as a
// file; it reappears as the value of the read-only alignment row and so as the -s argument.
TOptionsGridModel LoadDNAInference() {
  TOptionsGridModel m;
  m.InputFileName = "/run/data.nex";
  std::string msg;
  EXPECT_TRUE(m.LoadJSON(Shipped(TIQTreeAnalysis::TreeInference, TIQTreeDataKind::DNA), snNucleotide, msg)) << msg;
  return m;
}

// A small hand-made document: a header, an optional integer, a read-only
// file row, an advanced pick list and an invisible row.
const char SmallDoc[] = R"({"Count": 5,
 "FSettings-0": {"FName":"Head","FDisplayName":"Head","FSettingType":"stString","FIsReadOnly":true,
   "FIsApplicable":true,"FIndentLevel":0,"FShortCmdFlag":"","FLongCmdFlag":"","FStringValue":"===================="},
 "FSettings-1": {"FName":"Reps","FDisplayName":"Reps","FSettingType":"stInteger","FIsReadOnly":false,
   "FIsApplicable":true,"FIsOptional":true,"FIsChecked":false,"FIndentLevel":1,"FShortCmdFlag":"-r",
   "FLongCmdFlag":"vparam.reps_","FValue":5,"FIncrement":1,"FMin":1,"FMax":10,"FHint":"How many"},
 "FSettings-2": {"FName":"Alignment File","FDisplayName":"Alignment File","FSettingType":"stString",
   "FIsReadOnly":true,"FIsApplicable":true,"FIndentLevel":1,"FShortCmdFlag":"-s","FLongCmdFlag":"input.infile_",
   "FStringValue":""},
 "FSettings-3": {"FName":"Mode","FDisplayName":"Mode","FSettingType":"stPicklist","FIsReadOnly":false,
   "FIsApplicable":true,"FIsAdvancedSetting":true,"FIndentLevel":1,"FShortCmdFlag":"-b","FLongCmdFlag":"mode",
   "FItemIndex":0,"FPickListString":"Fast, Slow","FShortCmdFlagPickList":"-b, -B",
   "FLongCmdFlagPickList":"mode=fast, mode=slow","FValue":"Fast","FPickListName":""},
 "FSettings-4": {"FName":"Hidden","FDisplayName":"Hidden","FSettingType":"stString","FIsReadOnly":false,
   "FIsApplicable":true,"FIsVisible":false,"FIndentLevel":1,"FShortCmdFlag":"-h","FLongCmdFlag":"hidden",
   "FStringValue":"yes"}})";

// Row 0 is the column header, so settings start at row 1. The toggle row comes last: at row 4
// while the advanced rows are folded, and at row 5 once "Mode" has moved into row 4.
TEST(OptionsGridModel, RowsAdvancedToggleAndInvisibleRows) {
  TOptionsGridModel m;
  m.InputFileName = "in.nex";
  std::string msg;
  ASSERT_TRUE(m.LoadJSONText(SmallDoc, snNucleotide, msg)) << msg;
  // Header, Head, Reps, Alignment File, then the advanced row.
  EXPECT_EQ(m.RowCount(), 5);
  EXPECT_TRUE(m.IsShowAdvancedRow(4));
  EXPECT_EQ(m.Cell(4, 0).Text, "Show Advanced Settings ");
  EXPECT_EQ(m.Cell(4, 1).Mark, gmEmpty);
  EXPECT_FALSE(m.ClickMarkColumn(4, true, false));  // not on the check mark
  EXPECT_TRUE(m.ClickMarkColumn(4, true, true));
  EXPECT_EQ(m.RowCount(), 6);
  EXPECT_EQ(m.SettingAtRow(4)->GetName(), "Mode");
  EXPECT_EQ(m.Cell(5, 1).Mark, gmChecked);
  m.ToggleAdvancedOptions(false);
  EXPECT_EQ(m.RowCount(), 5);
  // The invisible row never shows but still gives arguments.
  TStringList args;
  m.GetShortCmdArgs(args);
  // What is shown and what is passed on are separate: "Mode" gives its argument although it is
  // folded away again, and "Hidden" does so without a row. "Reps" is missing because it is
  // optional and unchecked. The value of -b is the lower-case "fast", not the caption "Fast".
  EXPECT_EQ(args.ToVector(), (std::vector<std::string>{"-s=in.nex", "-b=fast", "-h=yes"}));

  TOptionsGridModel empty;
  ASSERT_TRUE(empty.LoadJSONText(R"({"Count": 0})", snNucleotide, msg));
  // A document without settings is valid. It leaves the header row alone, without a toggle row,
  // since there is nothing to unfold.
  EXPECT_EQ(empty.RowCount(), 1);
}

TEST(OptionsGridModel, CellsEditorsAndOptionalRows) {
  TOptionsGridModel m;
  std::string msg;
  ASSERT_TRUE(m.LoadJSONText(SmallDoc, snNucleotide, msg));
  EXPECT_EQ(m.Cell(0, 0).Text, "Option");
  EXPECT_EQ(m.Cell(0, 2).Text, "Setting");
  EXPECT_EQ(m.Cell(0, 0).Background, GridHeaderColor);
  // The section header: upper-cased name on the highlight colour, no value.
  EXPECT_EQ(m.Cell(1, 0).Text, "HEAD  ");
  EXPECT_TRUE(m.Cell(1, 0).Bold);
  EXPECT_EQ(m.Cell(1, 2).Text, "");
  EXPECT_EQ(m.GetCellColor(1), MyHighlightBgColor);
  // An optional unchecked row: empty box, not applicable, no editor, no argument.
  EXPECT_EQ(m.Cell(2, 1).Mark, gmEmpty);
  EXPECT_EQ(m.Cell(2, 2).Text, "Not Applicable");
  EXPECT_EQ(m.Cell(2, 2).TextColor, MyNotApplicableColor);
  EXPECT_EQ(m.EditorFor(2, 2), TGridEditor::None);
  EXPECT_EQ(m.CellHint(2), "How many");
  // Changes the wording of the cell; the row itself is still unchecked.
  m.SetUseNotSelectedString(true);
  EXPECT_EQ(m.Cell(2, 2).Text, "Not Selected");
  // On an ordinary row the click counts even with both flags false, whereas the toggle row needs
  // the last one to be true. Checking the row brings back its value 5 from the document and, in
  // column 2, its editor.
  EXPECT_TRUE(m.ClickMarkColumn(2, false, false));
  EXPECT_EQ(m.Cell(2, 1).Mark, gmChecked);
  EXPECT_EQ(m.Cell(2, 2).Text, "5");
  EXPECT_EQ(m.EditorFor(2, 2), TGridEditor::Integer);
  EXPECT_EQ(m.EditorFor(2, 0), TGridEditor::None);
  EXPECT_EQ(m.GetCellColor(2), MyEditableCellColor);
  // Read-only rows: arrow, default background, no editor.
  EXPECT_EQ(m.Cell(3, 1).Mark, gmArrow);
  EXPECT_EQ(m.EditorFor(3, 2), TGridEditor::None);
  EXPECT_EQ(m.GetCellColor(3), MyDefaultBgColor);
}

TEST(OptionsGridModel, LongValuesAreShortenedOnlyOnScreen) {
  const std::string longPath = "/a/very/long/folder/name/that/goes/on/and/on/data.nex";
  // The path has 53 characters and is cut to 40, with the dots included in the 40.
  EXPECT_EQ(GridValueText(longPath, false).size(), 40u);
  EXPECT_NE(GridValueText(longPath, false).find("..."), std::string::npos);
  TOptionsGridModel m;
  m.InputFileName = longPath;
  std::string msg;
  ASSERT_TRUE(m.LoadJSONText(SmallDoc, snNucleotide, msg));
  TStringList args;
  m.GetShortCmdArgs(args);
  // The argument must keep the full path, since a shortened one would not name an existing file.
  EXPECT_EQ(args.Get(0), "-s=" + longPath);
}

TEST(OptionsGridModel, FailedLoadsKeepNothingAndSayWhy) {
  // The reasons separate the stages of a load. "[1,2]" is valid JSON but not an object and gets
  // the same reason as text that is no JSON. A missing Count, and a Count of 2 with one setting
  // present, fail on the list of settings; the last case fails on the setting itself.
  struct TCase {
    std::string Text;
    std::string Reason;
  } cases[] = {
      {"not json", "Failed to parse JSON file"},
      {"[1,2]", "Failed to parse JSON file"},
      {R"({"Rows": 1})", "failed to parse JSON settings"},
      {R"({"Count": 2, "FSettings-0": {"FName":"A","FDisplayName":"A","FSettingType":"stString",
         "FIsReadOnly":false,"FIsApplicable":true,"FIndentLevel":1,"FShortCmdFlag":"-a","FLongCmdFlag":"a",
         "FStringValue":"x"}})",
       "failed to parse JSON settings"},
      {R"({"Count": 1, "FSettings-0": {"FName":"A","FSettingType":"stNone","FIndentLevel":1}})",
       "Failed to load analysis setting from JSON"},
  };
  for (const TCase& c : cases) {
    TOptionsGridModel m;
    std::string msg;
    // A good document is loaded first, so the empty list afterwards shows that a failed load also
    // drops the rows that were there before.
    ASSERT_TRUE(m.LoadJSONText(SmallDoc, snNucleotide, msg));
    EXPECT_FALSE(m.LoadJSONText(c.Text, snNucleotide, msg)) << c.Text;
    EXPECT_EQ(msg, std::string(MsgLoadJsonFailedPrefix) + c.Reason) << c.Text;
    EXPECT_TRUE(m.Settings().empty());
    EXPECT_EQ(m.RowCount(), 1);
  }
  TOptionsGridModel m;
  std::string msg;
  EXPECT_FALSE(m.LoadJSON("/nonexistent/x.json", snNucleotide, msg));
  EXPECT_EQ(msg, std::string(MsgLoadJsonFailedPrefix) + "Missing JSON file: /nonexistent/x.json");
  // A raise of the rows-loaded callback fails the load.
  m.OnSettingsLoaded = [](TSettingsList&) { throw EZovaError("no taxa"); };
  EXPECT_FALSE(m.LoadJSONText(SmallDoc, snNucleotide, msg));
  EXPECT_EQ(msg, std::string(MsgLoadJsonFailedPrefix) + "no taxa");
}

TEST(OptionsGridModel, ArgumentFormsOfTheIQTreeRows) {
  TOptionsGridModel m = LoadDNAInference();
  TStringList shortArgs, longArgs, human;
  m.GetShortCmdArgs(shortArgs);
  m.GetCmdArgs(longArgs);
  m.GetHumanReadableArgs(human);
  // Only the rows that apply without a check mark: the input file (read-only,
  // short form only), the data type, and nothing optional.
  EXPECT_EQ(shortArgs.ToVector(), (std::vector<std::string>{"-s=/run/data.nex", "-st=DNA"}));
  EXPECT_TRUE(longArgs.IsEmpty());
  EXPECT_TRUE(human.IsEmpty());

  auto check = [&](const std::string& Name) { m.GetSetting(Name)->SetIsChecked(true); };
  check("DNA model");
  check("State frequency");
  check("Rate heterogeneity");
  check("Approximate Bayes Test");
  check("Starting Tree");
  check("No. of stop iterations");
  // The row is checked and has a choice, yet neither list below has an entry for it: a choice may
  // map to no argument at all.
  static_cast<TPickListAnalysisSetting*>(m.GetSetting("Starting Tree"))->SetItemIndex(2);  // User Tree
  shortArgs.Clear();
  longArgs.Clear();
  m.GetShortCmdArgs(shortArgs);
  m.GetCmdArgs(longArgs);
  EXPECT_EQ(shortArgs.ToVector(),
            (std::vector<std::string>{"-s=/run/data.nex", "-st=DNA", "-m=HKY", "-freqtype=+F", "-ratetype=+I",
                                      "-n=100", "=-abayes"}));
  // The Bayes test has no short flag: its value is the whole argument. "User Tree" has no remote entry; the Bayes test gives "-abayes".
  EXPECT_EQ(longArgs.ToVector(),
            (std::vector<std::string>{"vparam.specify_dnamodel_=HKY", "vparam.specify_modelfreq_=+F",
                                      "vparam.specify_modelrate_=+I", "vparam.num_tostop_=100",
                                      "bayestest=-abayes"}));
  static_cast<TPickListAnalysisSetting*>(m.GetSetting("Approximate Bayes Test"))->SetItemIndex(1);
  longArgs.Clear();
  m.GetCmdArgs(longArgs);
  // Item 1 of the Bayes test has no long form, so its entry disappears and five become four.
  EXPECT_EQ(longArgs.Count(), 4);
}

TEST(OptionsGridModel, MultiPickListsGiveTheirCheckedItems) {
  TOptionsGridModel m;
  std::string msg;
  ASSERT_TRUE(
      m.LoadJSON(Shipped(TIQTreeAnalysis::ModelSelection, TIQTreeDataKind::DNA), snNucleotide, msg));
  // dynamic_cast also checks the type: if the definition turned this row into a plain pick list,
  // the result would be null and the test would stop here.
  auto* rates = dynamic_cast<TMultiPickListSetting*>(m.GetSetting("Rate heterogeneity"));
  ASSERT_NE(rates, nullptr);
  rates->SetIsChecked(true);
  TStringList args;
  m.GetShortCmdArgs(args);
  // rfind with position 0 tests for a prefix. A checked row with no item picked must give no
  // argument, not an empty "-mrate=".
  for (const std::string& a : args.ToVector()) EXPECT_NE(a.rfind("-mrate", 0), 0u) << a;  // nothing checked
  rates->SetChecked(1, true);
  rates->SetChecked(2, true);
  args.Clear();
  m.GetShortCmdArgs(args);
  EXPECT_EQ(args.Get(args.Count() - 1), "-mrate=I,G");
  args.Clear();
  m.GetCmdArgs(args);
  // In the long form this row still uses its short flag, while the rows before it use their long
  // names.
  EXPECT_EQ(args.ToVector(), (std::vector<std::string>{"vparam.specify_merit_=AIC", "vparam.specify_model_=TESTONLY", "-mrate=I,G"}));
}

TEST(OptionsGridModel, FileRowsTakeOnlyExistingFiles) {
  test::TTempDir dir;
  const std::string file = (dir / "parts.nex");
  std::ofstream(file) << "#nexus\n";
  TOptionsGridModel m = LoadDNAInference();
  m.ToggleAdvancedOptions(true);
  int32_t row = -1;
  // The row is searched for by name after unfolding, because row numbers depend on the toggle.
  // SettingAtRow may return null for a row without a setting, so it is tested before use.
  for (int32_t r = 1; r < m.RowCount(); ++r)
    if (m.SettingAtRow(r) && m.SettingAtRow(r)->GetName() == "Cluster File") row = r;
  ASSERT_GT(row, 0);
  m.SettingAtRow(row)->SetIsChecked(true);
  EXPECT_EQ(m.EditorFor(row, 2), TGridEditor::FileName);
  std::string msg;
  EXPECT_FALSE(m.AcceptFileName(row, (dir / "missing.nex"), msg));
  EXPECT_EQ(msg, MsgInputFileNotFound);
  // A refused name leaves the editor in place, so the user can try again. An accepted one becomes
  // the row's value, and the row then offers no editor.
  EXPECT_EQ(m.EditorFor(row, 2), TGridEditor::FileName);
  EXPECT_TRUE(m.AcceptFileName(row, file, msg));
  EXPECT_EQ(m.EditorFor(row, 2), TGridEditor::None);
  EXPECT_EQ(m.SettingAtRow(row)->GetStringValue(), file);
}

TEST(OptionsGridModel, ZaoLinesReadBackByTheZaoReader) {
  TOptionsGridModel m = LoadDNAInference();
  m.GetSetting("DNA model")->SetIsChecked(true);
  TProcessPack pack;
  pack.AddProcessType(ppML);
  pack.AddProcessType(ppInfer);
  TStringList lines;
  ASSERT_TRUE(m.GetZaoStrings(lines, pack));
  TProcessPack back;
  // Starts as true, so the check below shows that the reader really set it from the lines.
  bool coding = true;
  ASSERT_TRUE(ParseAnalysisPreferencesStrings(lines, back, coding));
  EXPECT_FALSE(coding);
  EXPECT_TRUE(back.HasProcessType(ppML));
  EXPECT_TRUE(back.HasProcessType(ppInfer));
  const TStringList settings = ZaoSettingsOf(lines);
  EXPECT_EQ(settings.Values("DNA model"), "HKY");
  EXPECT_EQ(settings.Values("datatype"), "snNucleotide");
  // Every name is padded to the longest name.
  const size_t width = std::string("Median approximation for Gamma rate heterogeneity").size();
  // The longest name has 49 characters, so each " = " starts at position 49; "DNA model", with 9
  // characters, is followed by 40 blanks of padding. Lines without " = " are not settings and are
  // passed over.
  for (const std::string& l : lines.ToVector())
    if (l.find(" = ") != std::string::npos) EXPECT_EQ(l.find(" = "), width) << l;
}

TEST(OptionsGridModel, GeneticCodesByIQTreeName) {
  // The name is given with a trailing blank and must still be found. An unknown name throws, so a
  // wrong table cannot be used unnoticed.
  EXPECT_EQ(IQTreeGeneticCodeTable("The Standard Code "),
            "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG");
  EXPECT_EQ(IQTreeGeneticCodeTable("The Vertebrate Mitochondrial Code"),
            "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG");
  EXPECT_THROW(IQTreeGeneticCodeTable("Martian Code"), std::exception);
}

}  // namespace
}  // namespace zova
