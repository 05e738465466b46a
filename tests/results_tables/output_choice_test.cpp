/*
 * Checks how the place and format of a result file are settled: from typed fields, from names
 * handed out in the temporary results folder, or from the TWriteOutputChoices list. It also covers
 * what the user is told when a file cannot be opened or already exists. Recording objects stand in
 * for message boxes, file dialogs and the document opener while they are in scope; replies are
 * pushed before the call and the messages are read after it. The temporary folder is shared by the
 * whole process, so tests that expect the number 0 remove it first.
 */
#include "results/tables/output_choice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "results/result_recorders.h"
#include "scratch_dir.h"

namespace zova {
namespace {

TEST(OutputChoice, FileTypesOfExtensionsIgnoreCaseAndNeedTheDot) {
  const struct {
    const char* Ext;
    TOutputFileType Type;
  } cases[] = {
      {".xlsx", ExportExelXML}, {".XLS", ExportExcel}, {".ODS", ExportODS},       {".csv", ExportCSV},
      {".txt", ExportText},     {".TEXT", ExportText}, {".zov", ExportZova},      {".fas", ExportFasta},
      {".fasta", ExportFasta},  {".fst", ExportFasta}, {".Fa", ExportFasta},      {"ods", ExportInvalid},
      {".doc", ExportInvalid},  {"", ExportInvalid},   {".xlsx ", ExportInvalid},
  };
  // The quotes in the failure text make the trailing blank of ".xlsx " visible; the whole string
  // must match, so that blank alone makes it ExportInvalid.
  for (const auto& c : cases) EXPECT_EQ(OutputFileTypeForFileExt(c.Ext), c.Type) << '"' << c.Ext << '"';
}

// There must be at least one character on both sides of the dot: "a.x" passes, while ".xls" and
// "a." fail. A separator is refused because the folder is a field of its own.
TEST(OutputChoice, FileNameFieldAcceptsOnlyNamesWithAnExtension) {
  const struct {
    const char* Name;
    bool Valid;
  } cases[] = {
      {"a.x", true},      {"ab.c", true},     {"out.xlsx", true}, {".xls", false},      {"ab", false},
      {"a.", false},      {"a:b.csv", false}, {"a*b.csv", false}, {"dir/a.csv", false}, {"a\"b.csv", false},
      {"a|b.csv", false}, {"a<b.csv", false}, {"a?.csv", false},  {"x", false},         {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidOutputFileName(c.Name), c.Valid) << c.Name;
}

TEST(OutputChoice, FieldsCheckTheFolderFirstAndJoinWithOneSeparator) {
  test::TTempDir dir;
  const std::string folder = dir.Path().string();
  EXPECT_EQ(CheckOutputFields(folder, "a.csv"), TOutputFieldsCheck::ofcOk);
  // An empty folder passes the check; the folder is refused when it is given and does not exist.
  EXPECT_EQ(CheckOutputFields("", "a.csv"), TOutputFieldsCheck::ofcOk);
  // Both fields are wrong here, as "ab" has no extension, so the answer shows which of them is
  // checked first.
  EXPECT_EQ(CheckOutputFields(folder + "/missing", "ab"), TOutputFieldsCheck::ofcBadDirectory);
  EXPECT_EQ(CheckOutputFields(folder, "ab"), TOutputFieldsCheck::ofcBadFileName);
  // A folder with or without its trailing separator names the same file.
  EXPECT_EQ(OutputFilePath("/tmp/sub", "a.csv"), "/tmp/sub/a.csv");
  EXPECT_EQ(OutputFilePath("/tmp/sub/", "a.csv"), "/tmp/sub/a.csv");
}

TEST(OutputChoice, DisplayedResultsGetFreshNamesInAPrivateFolder) {
  RemoveResultsTempFolder();
  const std::string first = GetSaveLocation(EXcsvDisp);
  // The folder's name ends with its separator, which is why file names are appended to it
  // directly.
  const std::string folder = ResultsTempFolder();
  EXPECT_EQ(first, folder + "ZOVA-result0.csv");
  // The name is taken as soon as it is handed out.
  EXPECT_EQ(GetSaveLocation(EXcsvSave), folder + "ZOVA-result1.csv");
  // Numbers count per name with its extension.
  EXPECT_EQ(GetSaveLocation(ExportExelXML), folder + "ZOVA-result0.xlsx");
  EXPECT_EQ(GetSaveLocation(EXtext), folder + "ZOVA-result0.txt");
  // This kind gets no extension, so it counts on the bare name and starts at 0 although
  // ZOVA-result0.csv is taken.
  EXPECT_EQ(GetSaveLocation(EXzova), folder + "ZOVA-result0");
  EXPECT_EQ(GetSaveLocation(EXzova), folder + "ZOVA-result1");
  EXPECT_EQ(GetSaveLocation(ExportODS), folder + "ZOVA-result0.ods");

  // Only its owner may enter the folder.
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  // A find from the back that may only match at position 0 is a prefix test: the folder lies under
  // GetTemp().
  EXPECT_EQ(folder.rfind(GetTemp(), 0), 0u);

  RemoveResultsTempFolder();
  EXPECT_FALSE(std::filesystem::exists(folder));
  // A new folder is made on the next request.
  const std::string again = GetSaveLocation(EXcsvDisp);
  // The new folder has another name, so a path kept from before the removal must not be used
  // again.
  EXPECT_NE(ResultsTempFolder(), folder);
  // The file exists before anything is written to it: creating it is what reserves the name.
  EXPECT_TRUE(std::filesystem::exists(again));
  RemoveResultsTempFolder();
}

// The folder goes when the program ends through exit() (the window program's
// paths that end it at once), and its removal at exit finds the registry of
// scratch places alive, though that was made after the folder's keeper. The
// program runs afresh (the death test's own process), so nothing made
// either earlier; a fault there stops it under the address sanitizer.
TEST(OutputChoiceDeathTest, TheResultsFolderGoesWhenTheProgramExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test again up to the statement: it writes where its
  // parent reads, named in the variable the parent set.
  const char* const inherited = std::getenv("ZOVA_TEST_EXIT_NOTE");
  // Only the parent makes and owns this folder. std::exit does not destroy local objects, so a
  // folder made by the child here would be left behind.
  std::optional<test::TTempDir> dir;
  if (!inherited) dir.emplace();
  const std::string note = inherited ? inherited : *dir / "folder.txt";
  // This must come before EXPECT_EXIT, since the child takes over the environment as it is when it
  // starts.
  setenv("ZOVA_TEST_EXIT_NOTE", note.c_str(), 1);
  // The unnamed stream is destroyed at the end of its statement, so the path is written out before
  // std::exit runs. A crash during the removal at exit would fail the check for exit code 0.
  EXPECT_EXIT(
      {
        std::ofstream(note) << ResultsTempFolder();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // If it stayed set, a repeated run in this process would take itself for the child and write
  // into a folder that is gone.
  unsetenv("ZOVA_TEST_EXIT_NOTE");
  std::ifstream in(note);
  const std::string folder{std::istreambuf_iterator<char>(in), {}};
  // An empty path does not exist either, so without this check a child that wrote nothing would
  // pass the next one.
  ASSERT_FALSE(folder.empty());
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
}

TEST(OutputChoice, ARefusedOpenIsReportedAndTheCallReturns) {
  TScopedRecordingDialogs dialogs;
  test::TRecordingDocumentOpener opener;
  RunAProgram("/tmp/x.csv");
  ASSERT_EQ(opener.Opened.size(), 1u);
  EXPECT_TRUE(dialogs.Shown().empty());
  // The refusal text becomes the end of the message, after the fixed words and the colon.
  opener.Refusal = "no application";
  RunAProgram("/tmp/x.csv");
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Oh no! An error occurred when trying to open a document: no application");
}

// A displayed result that no program opens: the user hears where it is and
// may keep a copy; the temporary folder's file is never lost unasked.
TEST(OutputChoice, AFileNoProgramOpensIsShownWhereItIsAndCanBeCopied) {
  TScopedRecordingDialogs dialogs;
  TScopedRecordingFileDialogs files;
  test::TRecordingDocumentOpener opener;
  // Unlike a refusal, which is only reported, a missing program leads to a question with a choice.
  opener.NoProgram = true;
  test::TTempDir dir;
  RemoveResultsTempFolder();
  const std::string shown = GetSaveLocation(EXcsvDisp);
  std::ofstream(shown) << "a,b\n1,2\n";
  // An empty Target stands for a file dialog closed without a choice: the user said yes, but
  // nothing is copied.
  const struct {
    TModalResult Answer;
    std::string Target;
    bool Copied;
  } cases[] = {{mrNo, "", false}, {mrYes, "", false}, {mrYes, dir / "kept.csv", true}};
  for (const auto& c : cases) {
    dialogs.Clear();
    files.Clear();
    // A copy left by an earlier turn would make the check for Copied meaningless.
    std::filesystem::remove(dir / "kept.csv");
    dialogs.PushReply(c.Answer);
    files.PushAnswer(c.Target);
    RunAProgram(shown);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Msg,
              "No program on this computer opens ZOVA-result0.csv, so it could not be shown.\n\n"
              "It was saved as\n" +
                  shown +
                  "\n\nThat folder is removed when ZOVA closes. Would you like to save a copy "
                  "elsewhere?");
    EXPECT_EQ(files.Calls().size(), c.Answer == mrYes ? 1u : 0u);
    EXPECT_EQ(std::filesystem::exists(dir / "kept.csv"), c.Copied);
    if (c.Copied) {
      std::ifstream in(dir / "kept.csv", std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a,b\n1,2\n");
    }
  }
  // The lists are cleared on each turn, so this is the call of the last case. The dialog proposes
  // the file's own name and puts its type first in the filter.
  ASSERT_EQ(files.Calls().size(), 1u);
  EXPECT_EQ(files.Calls()[0].Options.FileName, "ZOVA-result0.csv");
  EXPECT_EQ(files.Calls()[0].Options.Filter, "CSV Files|*.csv|All Files|*");
  // A file of the user's own folder is not said to go away.
  EXPECT_EQ(UnopenedFileMessage("/home/u/d.xlsx", false),
            "No program on this computer opens d.xlsx, so it could not be shown.\n\nIt was saved as\n/home/u/d.xlsx\n\n"
            "Would you like to save a copy elsewhere?");
  // An attempt that finds no program leaves no entry in Opened.
  EXPECT_TRUE(opener.Opened.empty());
  RemoveResultsTempFolder();
}

TEST(OutputChoice, DecliningToOverwriteAsksForAnotherFile) {
  test::TTempDir dir;
  const std::string taken = dir / "taken.csv";
  std::ofstream(taken) << "x";
  const std::string question = "The specified file already exists. Shall we overwrite it?";
  // Picks holds the files chosen round by round, Answers the replies to the question. In the first
  // case taken.csv exists, so one question is asked; mrNo leads to the second pick, new.csv, which
  // does not exist and is returned unasked. mrCancel gives an empty path without another round.
  const struct {
    std::vector<std::string> Picks;
    std::vector<TModalResult> Answers;
    std::string Result;
    size_t Questions;
  } cases[] = {
      {{taken, dir / "new.csv"}, {mrNo}, dir / "new.csv", 1},
      {{taken}, {mrYes}, taken, 1},
      {{taken}, {mrCancel}, "", 1},
      {{taken, ""}, {mrNo}, "", 1},
      {{dir / "fresh.csv"}, {}, dir / "fresh.csv", 0},
      {{""}, {}, "", 0},
  };
  for (const auto& c : cases) {
    TScopedRecordingDialogs dialogs;
    for (TModalResult a : c.Answers) dialogs.PushReply(a);
    size_t next = 0;
    // at() throws when more files are asked for than the case lists, so a loop that does not end
    // shows up as a failure. The count checked below catches one that stops too early.
    const std::string got = ConfirmSaveLocation([&] { return c.Picks.at(next++); }, question);
    EXPECT_EQ(got, c.Result);
    EXPECT_EQ(next, c.Picks.size());
    ASSERT_EQ(dialogs.Shown().size(), c.Questions);
    if (c.Questions) {
      EXPECT_EQ(dialogs.Shown()[0].Msg, question);
    }
  }
}

// Takes indexes into OutputChoices(), not positions in the shown list: 0 is XLSX, 1 XLS, 2 ODS, 3
// CSV, 4 TXT and 5 FASTA.
std::vector<std::string> Items(std::initializer_list<int> Families) {
  std::vector<std::string> items;
  for (int f : Families) items.emplace_back(OutputChoices()[static_cast<size_t>(f)].Text);
  return items;
}

TEST(WriteOutputChoices, StartsWithEverythingButFastaAndTheLastChoiceSelected) {
  TWriteOutputChoices c;
  EXPECT_EQ(c.Items(), Items({0, 1, 2, 3, 4}));
  EXPECT_EQ(c.SelectedText(), "TXT: Text File");
  EXPECT_EQ(c.ChosenKind(false), EXtext);
  // The argument tells saving from displaying, and the same selected item gives a different kind
  // for each.
  EXPECT_EQ(c.ChosenKind(true), EXtextSave);
  EXPECT_FALSE(c.IsAllowed(EXfasta));
  EXPECT_FALSE(c.IsAllowed(EXzova));
}

TEST(WriteOutputChoices, DisallowingTheSelectedLastChoiceMovesTheSelectionUp) {
  TWriteOutputChoices c;
  // Either kind of a family removes the whole family, here the save kind of text.
  c.Disallow(EXtextSave);
  EXPECT_EQ(c.Items(), Items({0, 1, 2, 3}));
  EXPECT_EQ(c.SelectedText(), "CSV: Comma-Separated-Values");
  c.Allow(EXfasta);
  EXPECT_EQ(c.Items(), Items({0, 1, 2, 3, 5}));
  EXPECT_EQ(c.SelectedText(), "CSV: Comma-Separated-Values");
  // Positions count the shown items: with text gone, position 4 is FASTA, family 5.
  c.SetItemIndex(4);
  EXPECT_EQ(c.ChosenKind(true), EXFastaSave);
  c.Disallow(EXfasta);
  EXPECT_EQ(c.SelectedText(), "CSV: Comma-Separated-Values");
  // The ODS family and nothing else.
  c.Disallow(EXodsSave);
  EXPECT_EQ(c.Items(), Items({0, 1, 3}));
  // EXnone and EXInvalid are errors here, while a real kind without a family, such as EXzova
  // below, is ignored.
  EXPECT_THROW(c.Allow(EXnone), EZovaError);
  EXPECT_THROW(c.Disallow(EXInvalid), EZovaError);
  c.Allow(EXzova);  // no family: nothing changes
  EXPECT_EQ(c.Items(), Items({0, 1, 3}));
}

TEST(WriteOutputChoices, DefaultsSelectTheirFamilyAndTheRadioButtons) {
  const struct {
    TExportType Default;
    const char* Selected;
    TOutputRadioChange Radio;
  } cases[] = {
      {EXcsvDisp, "CSV: Comma-Separated-Values", TOutputRadioChange::orcDisplay},
      {EXexcelXmlSave, "XLSX: MS Excel workbook (2007+)", TOutputRadioChange::orcSave},
      {EXodsDisp, "ODS: Open/Libre Office Workbook", TOutputRadioChange::orcDisplay},
      {EXtext, "TXT: Text File", TOutputRadioChange::orcKeep},
      {EXtextSave, "TXT: Text File", TOutputRadioChange::orcSave},
      {EXexcelDisp, "XLS: MS Excel Workbook (all versions)", TOutputRadioChange::orcDisplay},
  };
  for (const auto& k : cases) {
    TWriteOutputChoices c;
    // Starting at the first item means that every default except XLSX has to move the selection.
    c.SetItemIndex(0);
    EXPECT_EQ(c.SelectDefault(k.Default), k.Radio) << k.Selected;
    EXPECT_EQ(c.SelectedText(), k.Selected);
  }
  TWriteOutputChoices c;
  // A position that is neither first nor last shows that a default which is not offered leaves the
  // selection alone.
  c.SetItemIndex(1);
  EXPECT_EQ(c.SelectDefault(EXzova), TOutputRadioChange::orcKeep);
  EXPECT_EQ(c.SelectDefault(EXfasta), TOutputRadioChange::orcKeep);  // FASTA is not offered
  EXPECT_EQ(c.SelectDefault(EXnone), TOutputRadioChange::orcKeep);
  EXPECT_EQ(c.ItemIndex(), 1);
  EXPECT_THROW(c.SelectDefault(EXInvalid), EZovaError);
}

TEST(WriteOutputChoices, WithFewerThanFiveChoicesTheFirstIsShownSelected) {
  TWriteOutputChoices c;
  c.Disallow(EXtext);
  // This default is dropped by PrepareToShow: without text four items remain, so the first is
  // selected instead of CSV.
  c.SelectDefault(EXcsvDisp);
  c.PrepareToShow();
  EXPECT_EQ(c.SelectedText(), "XLSX: MS Excel workbook (2007+)");
  EXPECT_EQ(c.ChosenKind(false), EXexcelXmlDisp);
  // Five choices keep the default.
  TWriteOutputChoices five;
  five.SelectDefault(EXcsvDisp);
  five.PrepareToShow();
  EXPECT_EQ(five.ChosenKind(false), EXcsvDisp);
}

TEST(WriteOutputChoices, FileNameFollowsTheChosenFormat) {
  TWriteOutputChoices c;
  c.SelectDefault(EXexcelXmlSave);
  EXPECT_EQ(c.FileNameForChoice("out"), "out.xlsx");
  // Only the last extension is replaced, so ".zov" stays part of the name.
  EXPECT_EQ(c.FileNameForChoice("data.zov.txt"), "data.zov.xlsx");
  // A name of blanks counts as empty and becomes "Result".
  EXPECT_EQ(c.FileNameForChoice("  "), "Result.xlsx");
  EXPECT_EQ(c.DefaultExtension(), "xlsx");
  c.SelectDefault(EXcsvSave);
  EXPECT_EQ(c.FileNameForChoice("out.xlsx"), "out.csv");
  // With nothing selected the kind is EXnone, whether saving or displaying.
  c.SetItemIndex(-1);
  EXPECT_EQ(c.ChosenKind(true), EXnone);
}

}  // namespace
}  // namespace zova
