#include "alignment/handoff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "alignment/alignment_file_opener.h"
#include "alignment_files_test_support.h"
#include "browser/web_links.h"
#include "common/private_files.h"
#include "data/input_seq_data.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "formats/open_data_file.h"
#include "independent_readers.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// The user's folders of this test program lie in its scratch folder.
class AnalysisHandoff : public ::testing::Test {
 protected:
  void SetUp() override { setenv(UserDataDirEnvVar, (test::ScratchDir() / "user").c_str(), 1); }
};

using test::MakeRows;

// The analysis hand-off writes into a fresh folder of the user's own, opens
// that file, and removes it afterwards; each hand-off gets its own folder.
TEST_F(AnalysisHandoff, WritesPrivatelyOpensAndCleansUp) {
  TScopedRecordingDialogs dialogs;
  auto list = MakeRows({{"a", "ACGTAC"}, {"b", "ACG"}}, true);
  std::vector<std::string> opened;
  std::string content;
  TAnalysisHandoffSteps steps;
  steps.AskProteinCoding = [] { return true; };
  steps.CloseActiveData = [] { return true; };
  steps.OpenData = [&](const std::string& File) {
    opened.push_back(File);
    content = test::ReadFileBytes(File);
    struct stat st {};
    EXPECT_EQ(stat(fs::path(File).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    return true;
  };
  bool coding = false;
  EXPECT_EQ(RunAnalysisHandoff(TAlignExportRows::FromList(*list), steps, coding), TAnalysisHandoffResult::Opened);
  EXPECT_EQ(RunAnalysisHandoff(TAlignExportRows::FromList(*list), steps, coding), TAnalysisHandoffResult::Opened);
  EXPECT_TRUE(coding);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_NE(opened[0], opened[1]);
  for (const std::string& f : opened) {
    EXPECT_EQ(fs::path(f).filename(), "PhyloAnalysis.zov");
    EXPECT_EQ(f.rfind(GetPrivateDir(), 0), 0u) << f;
    EXPECT_FALSE(fs::exists(fs::path(f).parent_path()));
  }
  EXPECT_THAT(content, ::testing::HasSubstr("!Title Phylogenetic Analysis;"));
  EXPECT_THAT(content, ::testing::HasSubstr("!Domain=Data property=Coding CodonStart=1;"));
  EXPECT_THAT(content, ::testing::HasSubstr("#b\nACG\n---\n"));  // padded to one length
  EXPECT_TRUE(dialogs.Shown().empty());
}

// The hand-off ends in the real data reader: the written file becomes the
// active data set with the explorer's rows, padded to one length.
TEST_F(AnalysisHandoff, TheAlignmentBecomesTheActiveData) {
  TScopedRecordingDialogs dialogs;
  auto list = MakeRows({{"Homo sapiens", "ACGTACGTA"}, {"Pan", "ACGTTCG"}, {"Mus", "AC-TACGTA"}}, true);
  TAnalysisHandoffSteps steps;
  steps.AskProteinCoding = [] { return false; };
  steps.CloseActiveData = [] { return D_InputSeqData == nullptr; };
  steps.OpenData = [](const std::string& File) { return DoOpenDataFile(File, false); };
  bool coding = true;
  ASSERT_EQ(RunAnalysisHandoff(TAlignExportRows::FromList(*list), steps, coding), TAnalysisHandoffResult::Opened)
      << (dialogs.Shown().empty() ? "" : dialogs.Shown()[0].Msg);
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 3);
  EXPECT_EQ(D_InputSeqData->GetNoOfSites(), 9);
  FreeActiveSeqData();
}

// Without an explorer window an alignment session opened as data goes
// straight to the analyses; the session's rows become the active data.
TEST_F(AnalysisHandoff, ASessionOpenedAsDataBecomesTheActiveData) {
  // The main window's host passes alignment sessions to the explorer's opener.
  struct THost : TDefaultDataFileOpenerHost {
    bool OpenAlignmentSession(const std::string& FileName) override {
      return AlignmentExplorerOpener().OpenSessionAsActiveData(FileName);
    }
  } host;
  IDataFileOpenerHost* previous = SetDataFileOpenerHost(&host);
  TScopedRecordingDialogs dialogs;
  dialogs.PushReply(mrNo);  // not protein-coding
  const bool opened = DoOpenDataFile(test::AlignFixture("session_v1200.zas"), false);
  SetDataFileOpenerHost(previous);
  ASSERT_TRUE(opened) << (dialogs.Shown().empty() ? "" : dialogs.Shown().back().Msg);
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 3);
  EXPECT_EQ(D_InputSeqData->GetNoOfSites(), 10);
  FreeActiveSeqData();
}

TEST_F(AnalysisHandoff, EmptyProteinAndKeptData) {
  TScopedRecordingDialogs dialogs;
  int asked = 0;
  TAnalysisHandoffSteps steps;
  steps.AskProteinCoding = [&] { return ++asked, true; };
  steps.CloseActiveData = [] { return false; };
  steps.OpenData = [](const std::string&) { return true; };
  bool coding = false;
  auto empty = MakeRows({{"a", ""}, {"b", ""}}, true);
  EXPECT_EQ(RunAnalysisHandoff(TAlignExportRows::FromList(*empty), steps, coding), TAnalysisHandoffResult::Empty);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, MsgEmptyAnalysisData);
  auto protein = MakeRows({{"a", "MKLV"}}, false);
  EXPECT_EQ(RunAnalysisHandoff(TAlignExportRows::FromList(*protein), steps, coding),
            TAnalysisHandoffResult::KeptActiveData);
  EXPECT_EQ(asked, 0);  // protein data: no coding question
}

// Without a viewer (the program installs one at start-up) a developer
// error is shown and the row keeps its trace.
TEST(TraceEditHandoff, OpensTheRowsTraceAndSaysSoWithoutAViewer) {
  struct TRecorder : ITraceEditorOpener {
    std::optional<std::string> OpenFileInNewTraceEditorWindow(const std::string& FileName) override {
      Asked.push_back(FileName);
      return FileName.empty() ? std::string() : "/moved/" + FileName;
    }
    std::vector<std::string> Asked;
  } recorder;
  ITraceEditorOpener* previous = SetTraceEditorOpener(&recorder);
  TSequence row;
  row.TraceFileName = "a.ab1";
  RunTraceEditHandoff(&row);
  EXPECT_EQ(row.TraceFileName, "/moved/a.ab1");
  TSequence none;
  RunTraceEditHandoff(&none);  // no trace: an empty editor, the row unchanged
  RunTraceEditHandoff(nullptr);
  EXPECT_EQ(recorder.Asked, (std::vector<std::string>{"a.ab1", "", ""}));
  EXPECT_EQ(none.TraceFileName, "");
  SetTraceEditorOpener(previous);
  TScopedRecordingDialogs dialogs;
  RunTraceEditHandoff(&row);
  EXPECT_EQ(row.TraceFileName, "/moved/a.ab1");
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, MsgTraceViewerNotInstalled);
}

TEST(BlastAndGenBank, QueriesAndAccessionsAreEncoded) {
  EXPECT_EQ(BlastQueryText("AC-G T--A"), "ACGTA");
  const std::string blast = BlastSearchAddress("AC-GT&CMD=Delete#x", true);
  EXPECT_THAT(blast, ::testing::EndsWith("&QUERY=ACGT%26CMD%3DDelete%23x"));
  EXPECT_EQ(blast.rfind(BlastSiteUrl(), 0), 0u);
  EXPECT_EQ(GenBankRecordAddress("NM_000546.6", true), NcbiSiteUrl() + "/nuccore/NM_000546.6");
  EXPECT_EQ(GenBankRecordAddress("P04637", false), NcbiSiteUrl() + "/protein/P04637");
  EXPECT_EQ(GenBankRecordAddress("../../evil?x=1#y", true), NcbiSiteUrl() + "/nuccore/..%2F..%2Fevil%3Fx%3D1%23y");
  EXPECT_EQ(GenBankRecordAddress("a b%", true), NcbiSiteUrl() + "/nuccore/a%20b%25");
  EXPECT_EQ(GenBankRecordAddress("..", true), "");
  EXPECT_EQ(GenBankRecordAddress("", true), "");
}

}  // namespace
}  // namespace zova
