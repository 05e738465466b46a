/*
 * Converts sequence files to the program's own format through the editor and compares the names
 * and sequences, not the layout, with reference readings. Answer fills in the file-and-format
 * dialog through a hook, Files then answers the save prompt, and DoConvertAction runs the whole
 * conversion. The remaining tests cover refused choices, the guessing of a format from a file name
 * and the menu of recent files.
 */
#include <QAction>
#include <QComboBox>
#include <QMenu>

#include "common/string_list.h"
#include "editor_test_support.h"
#include "formats/ui/format_convert_opt_dlg.h"

namespace zova {
namespace {

using test::EditorTest;

bool IsOwnFormatHeader(const std::string& Line) {
  std::string a = Line;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can have as plain char.
  for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a == "#zova";
}

// Names and sequences of an own-format text (a "#name" line, then sequence lines).
std::vector<std::pair<std::string, std::string>> OwnFormatSequences(const std::string& Text) {
  std::vector<std::pair<std::string, std::string>> seqs;
  std::istringstream in(Text);
  for (std::string line; std::getline(in, line);) {
    // The header must be skipped before the test for a leading # below, or #zova would be taken
    // for a sequence name.
    if (line.empty() || line[0] == '!' || IsOwnFormatHeader(line)) continue;
    // All text after the # is the name, and the lines that follow are joined without spaces: #a,
    // then AC GT, then TT gives a with ACGTTT. Sequence text before the first name is ignored.
    if (line[0] == '#')
      seqs.emplace_back(line.substr(1), "");
    else if (!seqs.empty())
      for (char c : line)
        if (c != ' ') seqs.back().second += c;
  }
  return seqs;
}

class ConvertTest : public EditorTest {
 protected:
  // Answers the file-and-format dialog with a file and a format.
  void Answer(const std::string& File, TImportFormatType Format) {
    // File and format are captured by value because the hook runs later, when the parameters of
    // Answer no longer exist.
    EditorForm->ConvertDialogHook = [File, Format](TFormatConvertOptDlg& Dlg) {
      // Setting the file name also guesses a format from its extension, so the wanted format has
      // to be set after it. The enum value doubles as the row in the combo box.
      Dlg.SetImportFileName(File);
      Dlg.FormatCbx->setCurrentIndex(Format);
      return true;
    };
  }
};

std::vector<std::pair<std::string, std::string>> ReadExpected(const std::string& Path) {
  std::vector<std::pair<std::string, std::string>> out;
  std::ifstream in(Path);
  for (std::string line; std::getline(in, line);) {
    // Each line holds a name, a tab and a sequence. The cut is made at the first tab, and lines
    // without one are skipped.
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return out;
}

// Biopython's and EMBOSS's own reading of the fixtures is the reference.
TEST_F(ConvertTest, ForeignFilesBecomeOwnFormatFilesWithTheSameSequences) {
  struct TCase {
    const char* Fixture;
    TImportFormatType Format;
  };
  for (const TCase c : {TCase{"dna_biopython.clustal", gm_ALN}, TCase{"prot_emboss.msf", gm_MSF},
                        TCase{"dna_biopython.fasta", gm_FASTA}, TCase{"dna_emboss.nbrf", gm_NBRF}}) {
    SCOPED_TRACE(c.Fixture);
    const std::string fixture = std::string(ZOVA_TEST_DATA_DIR) + "/formats/foreign/" + c.Fixture;
    const std::string source = Dir / c.Fixture;
    // The conversion works on a copy in the scratch folder, so neither reading nor writing touches
    // the fixtures.
    std::filesystem::copy_file(fixture, source, std::filesystem::copy_options::overwrite_existing);
    FindTextEditorWindow(false);
    Answer(source, c.Format);
    const std::string target = Dir / (std::string(c.Fixture) + ".zov");
    Files.PushAnswer(target);
    Dialogs.Clear();
    EditorForm->DoConvertAction();
    ASSERT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(OwnFormatSequences(Read(target)), ReadExpected(fixture + ".expected"));
    EXPECT_EQ(Dialogs.Shown().back().Msg.rfind("File conversion complete.  Please note", 0), 0u);
    // The written file is shown.
    EXPECT_GE(EditorForm->FindOpenFilePage(target), 0);
    // Deleting the window skips the questions that closing would ask, and the next fixture starts
    // with a new one.
    delete EditorForm.data();
  }
}

TEST_F(ConvertTest, UnsavedEditsAreConvertedAndChoicesWithoutAFileKeepTheResult) {
  const std::string source = Write(Dir, "mine.fas", ">a\nACGT\n>b\nACGA\n");
  OpenFileAndFocus(source, 1, 0);
  // The file on disk still says ACGT, so TTTT in the result proves that the open page is converted
  // and not the file.
  EditorForm->GetActiveMemo()->LoadTextBytes(">a\nTTTT\n>b\nACGA\n");  // edited, not saved
  Answer(source, gm_FASTA);
  // The save dialog proposes the own extension.
  Files.PushAnswer("");
  EditorForm->DoConvertAction();
  ASSERT_EQ(Files.Calls().size(), 1u);
  EXPECT_EQ(Files.Calls()[0].Options.FileName, "mine.zov");
  // An empty answer to the save prompt does not lose the result: it becomes a second, untitled and
  // modified page beside the source.
  ASSERT_EQ(EditorForm->PageCount(), 2);
  TInnerForm* page = EditorForm->GetActiveInnerForm();
  EXPECT_EQ(page->Title(), "Untitled");
  EXPECT_TRUE(page->GetNeedsSaved());
  EXPECT_EQ(OwnFormatSequences(std::string(page->SynMemo1->TextView())),
            (std::vector<std::pair<std::string, std::string>>{{"a", "TTTT"}, {"b", "ACGA"}}));
  EXPECT_EQ(Dialogs.Shown().back().Msg.rfind("File conversion complete.", 0), 0u);

  // No to overwriting: the file keeps its text, the user is told, the result stays on screen.
  const std::string existing = Write(Dir, "keep.zov", "precious\n");
  Answer(source, gm_FASTA);
  Files.PushAnswer(existing);
  Dialogs.Clear();
  // Replies to message boxes and answers to file prompts wait in separate queues, so this No goes
  // to the overwrite question.
  Dialogs.PushReply(mrNo);
  EditorForm->DoConvertAction();
  EXPECT_EQ(Read(existing), "precious\n");
  ASSERT_EQ(Dialogs.Shown().size(), 2u);
  EXPECT_EQ(Dialogs.Shown()[0].Caption, "Overwrite File?");
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "The specified file already exists. Do you want to overwrite it?");
  EXPECT_NE(Dialogs.Shown()[1].Msg.find("not written"), std::string::npos) << Dialogs.Shown()[1].Msg;
  // The refused result is kept as a further page, which raises the count from 2 to 3.
  EXPECT_EQ(EditorForm->PageCount(), 3);
  // Yes writes it.
  Answer(source, gm_FASTA);
  Files.PushAnswer(existing);
  Dialogs.PushReply(mrYes);
  EditorForm->DoConvertAction();
  EXPECT_EQ(OwnFormatSequences(Read(existing)),
            (std::vector<std::pair<std::string, std::string>>{{"a", "TTTT"}, {"b", "ACGA"}}));
}

TEST_F(ConvertTest, BadChoicesSaySoAndWriteNothing) {
  FindTextEditorWindow(false);
  struct TCase {
    std::string File;
    TImportFormatType Format;
    std::string Message;
  };
  // This file exists and is named as NEXUS but holds only a tree and no sequences, so the
  // conversion itself has to fail.
  const std::string bad = Write(Dir, "trees.nex", "#NEXUS\nBEGIN TREES; TREE a = (A,B); END;\n");
  // The first file does not exist either, yet the message is about the type, so the format is
  // checked before the file.
  const TCase cases[] = {
      {Dir / "x.fas", gm_NONE, "Unknown input file type to import."},
      {Dir / "nowhere.fas", gm_FASTA, "File [" + (Dir / "nowhere.fas") + "] doesn't exist!"},
      {bad, gm_NEXUS, "Sorry.  The file conversion failed!"},
  };
  for (const TCase& c : cases) {
    Dialogs.Clear();
    Answer(c.File, c.Format);
    EditorForm->DoConvertAction();
    ASSERT_FALSE(Dialogs.Shown().empty()) << c.File;
    EXPECT_EQ(Dialogs.Shown().back().Msg, c.Message);
  }
  // None of the three rows may get as far as asking where to save.
  EXPECT_TRUE(Files.Calls().empty());
}

TEST_F(ConvertTest, FormatDialogGuessesTheFormatFromTheName) {
  TFormatConvertOptDlg dlg;
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Z12: Select File and Format");
  EXPECT_EQ(dlg.GetImportFileType(), gm_NONE);
  dlg.SetImportFileName("/data/primates.aln");
  EXPECT_EQ(dlg.GetImportFileType(), gm_ALN);
  dlg.SetImportFileName("/data/primates.fas");
  EXPECT_EQ(dlg.GetImportFileType(), gm_FASTA);
  // A name without an extension resets the guess to gm_NONE and does not keep the gm_FASTA from
  // before.
  dlg.SetImportFileName("/data/primates");
  EXPECT_EQ(dlg.GetImportFileType(), gm_NONE);
  // Browsing puts the chosen file in and guesses again.
  const std::string chosen = Write(Dir, "x.msf", "");
  Files.PushAnswer(chosen);
  dlg.BitBtn4->click();
  EXPECT_EQ(dlg.GetImportFileName(), chosen);
  EXPECT_EQ(dlg.GetImportFileType(), gm_MSF);
}

TEST_F(ConvertTest, ReopenListsOpenedFilesNewestFirst) {
  const std::string a = Write(Dir, "a.txt", "a\n"), b = Write(Dir, "b.txt", "b\n");
  OpenFileAndFocus(a, 1, 0);
  OpenFileAndFocus(b, 1, 0);
  QList<QAction*> items = EditorForm->ReopenMenu->actions();
  // The menu may hold further actions, so only a lower limit is required. The text shows the short
  // name and the status tip the full path.
  ASSERT_GE(items.size(), 2);
  EXPECT_EQ(items[0]->text().toStdString(), "b.txt");
  EXPECT_EQ(items[0]->statusTip().toStdString(), b);
  EXPECT_EQ(items[1]->text().toStdString(), "a.txt");
  // A deleted file: reported and dropped.
  delete EditorForm.data();
  // The file is removed while no window exists, so the new window reads the stored list again and
  // leaves a.txt out.
  std::filesystem::remove(a);
  FindTextEditorWindow(false);
  items = EditorForm->ReopenMenu->actions();
  ASSERT_FALSE(items.isEmpty());
  EXPECT_EQ(items[0]->text().toStdString(), "b.txt");
  // The menu was built while b.txt still existed, so its entry is now stale and the click meets a
  // missing file.
  std::filesystem::remove(b);
  items[0]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Dialogs.Shown().back().Msg, "Uh oh! Cannot find the file specified: " + b);
  EXPECT_FALSE(EditorForm->RecentFiles().HasFile(b));
  // The actions are fetched again because items still holds the ones from before the click.
  for (QAction* a2 : EditorForm->ReopenMenu->actions()) EXPECT_NE(a2->statusTip().toStdString(), b);
  // Only menu items and actions name a file.
  EditorForm->RecentlyUsedFilesItemClick(EditorForm);
  EXPECT_EQ(Dialogs.Shown().back().Msg, "Application Error: Invalid event sender for recently used file list");
}

}  // namespace
}  // namespace zova
