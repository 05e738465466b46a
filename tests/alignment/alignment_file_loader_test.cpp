/*
 * Runs the alignment loaders from file text to finished row list, with recorders standing in for
 * the editor, the dialogs and the options prompt where a test depends on them. Each test writes
 * its own scratch file, builds a loader on it, calls LoadFile and compares rows, log text and what
 * the recorders saw. The recorders are reached through hooks set outside the loader, so they have
 * to be installed before LoadFile runs. A refused or cancelled load must leave the sequence list
 * empty.
 */
#include "alignment/alignment_file_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "alignment_files_test_support.h"
#include "common/errors.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "formats/data_file_info.h"
#include "formats/input_options_prompt.h"
#include "formats/open_data_file.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using ::testing::HasSubstr;

// Records the requested position instead of opening an editor. An empty File and a position of -1,
// -1 mean the loader never asked, which the concatenation case relies on.
struct TOpenedAt : TDefaultDataFileOpenerHost {
  void OpenFileAndFocus(const std::string& FileName, int32_t Line, int32_t Column) override {
    File = FileName;
    At = {Line, Column};
  }
  std::string File;
  std::pair<int32_t, int32_t> At{-1, -1};
};

// Puts Host in place for one scope and restores the previous one on exit. Only a pointer is
// installed, so the host must be declared before this object and thereby outlive it.
struct TScopedHost {
  explicit TScopedHost(IDataFileOpenerHost& Host) : Previous(SetDataFileOpenerHost(&Host)) {}
  ~TScopedHost() { SetDataFileOpenerHost(Previous); }
  IDataFileOpenerHost* Previous;
};

// Answers the options question without a window and counts how often it was put. Only the data
// type is filled in; the other options stay as the loader passed them. An Answer of false plays
// the user's Cancel.
struct TScriptedPrompt : IInputOptionsPrompt {
  bool PromptInputDataOptions(TInputDataOptions& Options, bool) override {
    ++Asked;
    Options.DataType = DataType;
    return Answer;
  }
  int Asked = 0;
  bool Answer = true;
  TSnTokenCode DataType = snProtein;
};

using test::WriteScratchFile;

const char* const GoodOwn =
    "#zova\n!Title Apes;\n!Format DataType=DNA indel=-;\n\n#Homo_sapiens{Hominids}\nACGT-A\n#Pan\nAC.TTA\n";

TEST(AlignFileLoader, OwnFormatWithFormatStatementAsksNothing) {
  TScopedRecordingDialogs dialogs;
  TScriptedPrompt prompt;
  TScopedInputOptionsPrompt scopedPrompt(prompt);
  test::TTempDir dir;
  TZovaAlignmentFileLoader loader(WriteScratchFile(dir, "a.zov", GoodOwn), true);
  EXPECT_EQ(loader.GetLogText(), "");
  ASSERT_TRUE(loader.LoadFile()) << loader.GetLogText();
  EXPECT_EQ(prompt.Asked, 0);
  const TSequenceList& list = loader.GetSequenceList();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Title, "Apes");
  EXPECT_TRUE(list.IsDNA);
  EXPECT_EQ(list[0]->SeqName, "Homo sapiens");
  EXPECT_EQ(list[0]->GroupName, "Hominids");
  EXPECT_EQ(list[1]->RawData, "ACGTTA");  // identical symbol resolved
  auto copy = loader.CloneSequenceList();
  EXPECT_EQ(copy->Count(), 2);
  char gap = 0, identical = 0, missing = 0;
  EXPECT_TRUE(loader.TryGetSpecialChars(gap, identical, missing));
  // The order is gap, identical, missing. Only the gap was stated in the file; the dot and the
  // question mark are the defaults.
  EXPECT_EQ(std::string({gap, identical, missing}), "-.?");
  EXPECT_TRUE(dialogs.Shown().empty());
}

// The progress window of a load: its rows, and the percentage over the taxa.
TEST(AlignFileLoader, ProgressOverTheTaxa) {
  struct TProgress : TSilentReaderProgress {
    void SetProgress(int32_t Percent) override { Percents.push_back(Percent); }
    std::vector<int32_t> Percents;
  };
  TProgress* made = nullptr;
  TReaderProgressFactory previous = SetReaderProgressFactory([&](const std::string& Caption) {
    auto p = std::make_unique<TProgress>();
    p->Caption = Caption;
    // This pointer is only borrowed, since ownership leaves with the returned unique_ptr. The
    // checks below therefore read it while the loader is still in scope.
    made = p.get();
    return p;
  });
  test::TTempDir dir;
  const std::string file =
      WriteScratchFile(dir, "three.zov", "#zova\n!Format DataType=DNA indel=-;\n#a\nACGT\n#b\nACGA\n#c\nACGG\n");
  {
    TZovaAlignmentFileLoader loader(file, true);
    ASSERT_TRUE(loader.LoadFile()) << loader.GetLogText();
    ASSERT_NE(made, nullptr);
    // Percentages are truncated, not rounded: with three taxa, one done is 100/3 = 33 and two done
    // are 200/3 = 66, after a starting 0.
    EXPECT_EQ(made->Percents, (std::vector<int32_t>{0, 33, 66, 100}));
    EXPECT_EQ(made->Row("Data file"), file);
    EXPECT_EQ(made->Row("Status"), "Organizing sequence information");
    EXPECT_THAT(made->Caption, ::testing::EndsWith(": Reading Input Data File"));
    EXPECT_FALSE(made->Visible);
  }
  // The lambda refers to the local variable made, so the earlier factory goes back before that
  // variable disappears.
  SetReaderProgressFactory(previous);
}

TEST(AlignFileLoader, OwnFormatWithoutStatementAsksAndCancelIsQuiet) {
  TScopedRecordingDialogs dialogs;
  TScriptedPrompt prompt;
  TScopedInputOptionsPrompt scopedPrompt(prompt);
  test::TTempDir dir;
  const std::string file = WriteScratchFile(dir, "p.zov", "#zova\n!Title P;\n#a\nMKLV\n#b\nMKLI\n");
  prompt.Answer = false;
  TZovaAlignmentFileLoader cancelled(file, false);
  EXPECT_FALSE(cancelled.LoadFile());
  EXPECT_EQ(prompt.Asked, 1);
  // A cancel is the user's own decision, so it fails the load without a message.
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ(cancelled.GetSequenceList().Count(), 0);
  prompt.Answer = true;
  // A fresh loader reads the same file, this time with the prompt accepted. The file states no
  // data type, so IsDNA comes out false because the prompt answered snProtein.
  TZovaAlignmentFileLoader asked(file, false);
  int done = 0;
  asked.OnDone = [&] { ++done; };
  ASSERT_TRUE(asked.LoadFile()) << asked.GetLogText();
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(asked.GetSequenceList().IsDNA);
  EXPECT_EQ(asked.GetSequenceList()[1]->RawData, "MKLI");
}

// An error on line 7 opens the file in the editor on line 7, shows the error
// and logs it; in concatenation the same error is raised and nothing shown.
TEST(AlignFileLoader, OwnFormatErrorsOpenTheEditorAtTheLine) {
  test::TTempDir dir;
  const std::string file =
      WriteScratchFile(dir, "bad.zov", "#zova\n!Title Apes;\n!Format DataType=DNA indel=-;\n\n#a\nACGT\n#b\nAC%T\n");
  {
    TScopedRecordingDialogs dialogs;
    TOpenedAt host;
    TScopedHost scoped(host);
    TZovaAlignmentFileLoader loader(file, false);
    EXPECT_FALSE(loader.LoadFile());
    EXPECT_EQ(host.File, file);
    EXPECT_EQ(host.At.first, 8);
    EXPECT_EQ(loader.ErrorLine(), 8);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    // The log holds the very text that was shown, so a caller reading only the log learns the same
    // reason and line.
    EXPECT_EQ(loader.GetLogText(), dialogs.Shown()[0].Msg);
    EXPECT_THAT(loader.GetLogText(), HasSubstr("line 8"));
    EXPECT_EQ(loader.GetSequenceList().Count(), 0);
  }
  {
    TScopedRecordingDialogs dialogs;
    TOpenedAt host;
    TScopedHost scoped(host);
    TZovaAlignmentFileLoader loader(file, false);
    // This switch turns the shown error into an exception, leaving it to the code that joins the
    // files to report it.
    loader.SetIsConcatenatingFiles(true);
    EXPECT_THROW(loader.LoadFile(), EZovaError);
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_EQ(host.File, "");
  }
  // A distance matrix is no alignment; a binary file is refused with a message.
  for (const std::string& text :
       {std::string("#zova\n!Format DataType=distance;\n#a\n#b\n1\n"), std::string("\x7f"
                                                                                   "ELF\x02\x01\x01\0\0\0\0\0",
                                                                                   12)}) {
    // The binary text is built with an explicit length of 12 because it contains NUL bytes, which
    // would otherwise end it early. Its literal is split after \x7f since the E that follows would
    // be read as another hex digit.
    TScopedRecordingDialogs dialogs;
    TOpenedAt host;
    TScopedHost scoped(host);
    TZovaAlignmentFileLoader loader(WriteScratchFile(dir, "other.zov", text), false);
    EXPECT_FALSE(loader.LoadFile());
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(loader.GetSequenceList().Count(), 0);
  }
  // Neither own format, FASTA nor NEXUS: refused before reading.
  TScopedRecordingDialogs dialogs;
  // The same content loads under the .zov extension in the first test, so the refusal here comes
  // from the file name alone.
  TZovaAlignmentFileLoader other(WriteScratchFile(dir, "a.zdsx", GoodOwn), false);
  EXPECT_FALSE(other.LoadFile());
  EXPECT_EQ(other.GetLogText(), MsgInvalidDataFileFormat);
}

// In concatenation nothing is asked: a file without its own description
// takes the one the caller expects, and without one it is refused.
TEST(AlignFileLoader, ConcatenationUsesTheExpectedDescription) {
  TScopedRecordingDialogs dialogs;
  TScriptedPrompt prompt;
  TScopedInputOptionsPrompt scopedPrompt(prompt);
  test::TTempDir dir;
  const std::string file = WriteScratchFile(dir, "p.zov", "#zova\n!Title P;\n#a\nMKLV\n#b\nMK-I\n");
  // The description covers everything the file leaves out: the data type and all three symbols.
  // The gap matters for the second row, which must come back as MK-I.
  TDataFileInfo expected(file);
  expected.SetDataType(snProtein);
  expected.SetGapSymbol('-');
  expected.SetMissingBaseSymbol('?');
  expected.SetIdenticalBaseSymbol('.');
  TZovaAlignmentFileLoader loader(file, false);
  loader.SetIsConcatenatingFiles(true);
  loader.UpdateExpectedFileInfo(expected);
  ASSERT_TRUE(loader.LoadFile()) << loader.GetLogText();
  EXPECT_FALSE(loader.GetSequenceList().IsDNA);
  EXPECT_EQ(loader.GetSequenceList()[1]->RawData, "MK-I");
  // The same file and mode, but no UpdateExpectedFileInfo call: with nothing to fall back on, the
  // load throws instead of guessing or asking.
  TZovaAlignmentFileLoader without(file, false);
  without.SetIsConcatenatingFiles(true);
  EXPECT_THROW(without.LoadFile(), EZovaError);
  EXPECT_EQ(prompt.Asked, 0);
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST(AlignFileLoader, FastaWithTheCallersDescription) {
  test::TTempDir dir;
  TDataFileInfo info;
  info.SetDataType(snProtein);
  info.SetGapSymbol('~');
  info.SetMissingBaseSymbol('?');
  info.SetIdenticalBaseSymbol('.');
  {
    TFastaAlignmentLoader loader(WriteScratchFile(dir, "a.fas", ">x desc\nMK~V\n>y\nMKLV\n"), info, false);
    // The symbols are available before LoadFile here, because they come from the caller's
    // description and not from the file.
    char gap = 0, identical = 0, missing = 0;
    EXPECT_TRUE(loader.TryGetSpecialChars(gap, identical, missing));
    EXPECT_EQ(gap, '~');
    ASSERT_TRUE(loader.LoadFile()) << loader.GetLogText();
    EXPECT_EQ(loader.GetSequenceList().Count(), 2);
    EXPECT_FALSE(loader.GetSequenceList().IsDNA);
  }
  TScopedRecordingDialogs dialogs;
  TOpenedAt host;
  TScopedHost scoped(host);
  // Row y has two residues where its neighbours have four, so the file is no alignment and the
  // whole load is refused, including the good row x.
  TFastaAlignmentLoader bad(WriteScratchFile(dir, "b.fas", ">x\nMKLV\n>y\nMK\n>z\nMKLV\n"), info, false);
  EXPECT_FALSE(bad.LoadFile());
  EXPECT_EQ(host.File, dir / "b.fas");
  // Only a position past the first line is required, not an exact one.
  EXPECT_GT(host.At.first, 1);
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(bad.GetSequenceList().Count(), 0);
}

}  // namespace
}  // namespace zova
