/*
 * Joins several alignment files into one active data set and checks the result from three sides:
 * the installed data, the dialogs shown, and what the windows were asked to do. The fixture
 * replaces the program-wide opener, install and prompt hosts with recording ones, so a test first
 * queues dialog replies and sets prompt answers, then opens a folder, then reads what was
 * recorded. Most failure cases install a small sentinel data set first and compare its pointer
 * afterwards. Later tests drive the worker thread, either launched with a completion handler or
 * with its steps called directly on the test's own thread. Expected sequences and site ranges are
 * written out by hand rather than computed.
 */
#include "formats/concatenate_alignments.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_list.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "data/sequence_list.h"
#include "formats/data_file_info.h"
#include "formats/formats_test_files.h"
#include "formats/input_options_prompt.h"
#include "formats/install_seq_data.h"
#include "formats/open_data_file.h"
#include "formats/recording_opener_host.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// Records what the installation asks of the windows; answers the genetic-code dialog as told.
class TConcatInstallHost : public ISeqDataInstallHost {
 public:
  // Keeping the captions in a list lets a test tell "no explorer was asked for" (empty) from
  // "asked for once" (one entry).
  void CreateSeqDataExplorer(const std::string& Caption) override { Captions.push_back(Caption); }
  bool ShowGeneticCodeDialog() override {
    ++CodeDialogs;
    return CodeDialogAnswer;
  }
  std::vector<std::string> Captions;
  int CodeDialogs = 0;
  bool CodeDialogAnswer = true;
};

// Stands in for the user's answers on symbols and data type. With Answer false it returns before
// touching Options, which acts as a cancelled dialog; Asked still counts that call, so a test can
// check both how often and with what outcome the question came up.
struct TCountingPrompt : IInputOptionsPrompt {
  bool PromptInputDataOptions(TInputDataOptions& Options, bool) override {
    ++Asked;
    if (!Answer) return false;
    Options = Answers;
    return true;
  }
  int Asked = 0;
  bool Answer = true;
  TInputDataOptions Answers;
};

// The joined data of concat_mixed, worked out by hand: the first file's taxa
// in its order, then the new taxon of the second file; "?" where a taxon has
// no sequence in a file.
struct TJoinedRow {
  const char* Name;
  const char* Sequence;
};
// clang-format off
constexpr TJoinedRow MixedJoined[] = {
    {"Homo sapiens", "ATGTTCGCC" "ACCTAC" "TT?A"},
    {"Pan troglodytes", "ATGCTCACC" "??????" "TT-A"},
    {"Gorilla gorilla", "ATGTT-GCA" "ACTTA?" "????"},
    {"Pongo abelii", "?????????" "GCCTAT" "????"},
};
// clang-format on

struct TDomainRange {
  // From and To are zero-based and both inclusive. The three parts of a joined row are 9, 6 and 4
  // sites long, so the ranges are 0 to 8, 9 to 14 and 15 to 18, and the joined length is 19.
  const char* Name;
  const char* GeneName;
  int32_t From;
  int32_t To;
};
constexpr TDomainRange MixedDomains[] = {
    {"Data-1", "a_cox1", 0, 8},
    {"Data-2", "b_cytb", 9, 14},
    {"Data-3", "c_rbcl", 15, 18},
};

// Owns the recording hosts as members and lends their addresses to the global setters. Each setter
// hands back the host it replaced, which is kept in an FPrevious pointer so that it can be put
// back.
class ConcatenateAlignmentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from no active data, so a pointer or null check in a test can't be satisfied by what
    // an earlier test left behind.
    FreeActiveSeqData();
    FPreviousOpener = SetDataFileOpenerHost(&Opener);
    FPreviousInstall = SetSeqDataInstallHost(&Install);
    FPreviousPrompt = SetInputOptionsPrompt(&Prompt);
    FStartDir = std::filesystem::current_path();
  }
  // Has to run while the members still exist: the globals point at Opener, Install and Prompt, and
  // would dangle once the fixture is destroyed. gtest calls TearDown before the destructor, also
  // after a failed ASSERT. The working directory is put back too, whatever a test did to it.
  void TearDown() override {
    std::filesystem::current_path(FStartDir);
    SetDataFileOpenerHost(FPreviousOpener);
    SetSeqDataInstallHost(FPreviousInstall);
    SetInputOptionsPrompt(FPreviousPrompt);
    FreeActiveSeqData();
  }

  static std::string Fixture(const std::string& Folder) { return test::FixturePath(Folder); }

  // A folder of scratch files, emptied first.
  static std::string ScratchFolder(const std::string& Name,
                                   const std::vector<std::pair<std::string, std::string>>& Files) {
    const auto dir = test::ScratchDir() / Name;
    // Leftovers of an earlier run would be picked up by the folder search and joined as well, so
    // the folder is deleted before it is filled. For the same reason, files added by hand must be
    // written after this call.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& [file, text] : Files) test::WriteScratch(Name + "/" + file, text);
    return dir.string();
  }

  // An active data set that a failed open must leave alone.
  TD_InputSeqData* InstallSentinel() {
    auto data = std::make_unique<TD_InputSeqData>();
    data->SetIsNuc(true);
    data->AddTaxon("sentinel_a", "ACGT");
    data->AddTaxon("sentinel_b", "ACGA");
    data->Initialize();
    SetActiveSeqData(std::move(data));
    // The local pointer is empty after the move, so the address is taken from the global. The
    // result doesn't own the data; tests use it to see whether the same object is still active,
    // and it dangles once the active data is freed or replaced.
    return D_InputSeqData;
  }

  std::string LastMessage() const {
    // An empty string means that no dialog was shown. Only the newest message is returned, so a
    // test with several runs clears Dialogs in between to avoid reading an old one.
    const auto shown = Dialogs.Shown();
    return shown.empty() ? std::string() : shown.back().Msg;
  }

  void ExpectMixedJoin() const {
    // An ASSERT here leaves only this helper, not the calling test. It still protects the lines
    // below from a null data set, and the counts asserted further down protect the loops from
    // indexing too far.
    ASSERT_NE(D_InputSeqData, nullptr);
    const TD_InputSeqData& d = *D_InputSeqData;
    ASSERT_EQ(d.GetNoOfTaxa(), 4);
    EXPECT_EQ(d.GetNoOfSites(), 19);
    EXPECT_TRUE(d.GetIsNuc());
    EXPECT_FALSE(d.GetIsAmino());
    EXPECT_EQ(d.GetGapSym(), '-');
    EXPECT_EQ(d.GetMissSym(), '?');
    EXPECT_EQ(d.GetIdenSym(), '.');
    for (int32_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const TOtuInfo& taxon = *d.GetOtuInfos()->GetOtuInfo(i);
      EXPECT_EQ(taxon.GetName(), MixedJoined[i].Name);
      EXPECT_EQ(std::string(taxon.GetSequence()), MixedJoined[i].Sequence);
      EXPECT_FALSE(taxon.IsOutgroupMember);
      EXPECT_EQ(taxon.GetGpName(), "");
    }
    const TAllDomainInfo& domains = *d.GetAllDomainInfo();
    ASSERT_EQ(domains.Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const TDomainInfo& domain = *domains[i];
      EXPECT_EQ(domain.Name, MixedDomains[i].Name);
      EXPECT_EQ(domain.GeneName, MixedDomains[i].GeneName);
      EXPECT_TRUE(domain.GetIsDomain());
      EXPECT_EQ(domain.FromSite, MixedDomains[i].From);
      EXPECT_EQ(domain.ToSite, MixedDomains[i].To);
      // Both ends of a domain must be marked with the very object in the domain list, not an equal
      // copy. Checking site 8 against the first domain and site 9 against the second pins the
      // border between them to the exact site.
      EXPECT_EQ(d.GetDomainMarks()->GetDomainMark(MixedDomains[i].From), &domain);
      EXPECT_EQ(d.GetDomainMarks()->GetDomainMark(MixedDomains[i].To), &domain);
    }
  }

  TScopedRecordingDialogs Dialogs;
  test::TRecordingOpenerHost Opener;
  TConcatInstallHost Install;
  TCountingPrompt Prompt;

 private:
  IDataFileOpenerHost* FPreviousOpener = nullptr;
  ISeqDataInstallHost* FPreviousInstall = nullptr;
  IInputOptionsPrompt* FPreviousPrompt = nullptr;
  std::filesystem::path FStartDir;
};

TEST_F(ConcatenateAlignmentsTest, OwnFormatFastaAndNexusFilesJoinByTaxonName) {
  const std::string folder = Fixture("concat_mixed");
  std::unique_ptr<TStringList> files = ListAlignmentFiles(folder);
  ASSERT_EQ(files->Count(), 3);  // notes.txt is no alignment
  EXPECT_EQ(ExtractFileName((*files)[2]), "c_rbcl.nex");

  // The reply is queued before the call because the question is asked, and answered from the
  // queue, while the folder is being opened.
  Dialogs.PushReply(mrNo);  // not protein-coding
  // A folder path given to DoOpenDataFile ends up in the concatenation. The true asks for the
  // explorer window, whose caption is checked below; the other tests pass false.
  ASSERT_TRUE(DoOpenDataFile(folder, true)) << LastMessage();
  ExpectMixedJoin();
  EXPECT_EQ(Prompt.Asked, 0);  // the first file states its format
  // The exact count shows that the single dialog was the protein-coding question, and it guards
  // the index on the next line.
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, ProteinCodingQuestion);
  EXPECT_FALSE(D_InputSeqData->GetIsCoding());
  EXPECT_EQ(Install.CodeDialogs, 0);
  EXPECT_EQ(D_InputSeqData->GetDataFileName(), "Concatenated Sequences");
  EXPECT_EQ(Install.Captions, std::vector<std::string>{"Z12: Sequence Data Explorer (Concatenated Alignments)"});
  EXPECT_EQ(Opener.DataFile, "Concatenated alignments");
  EXPECT_EQ(Opener.DataTitle, "");
  EXPECT_EQ(Opener.DataDescription, "Concatenated DNA alignments");
  EXPECT_EQ(Opener.DataType, snNucleotide);
  EXPECT_EQ(Opener.ActiveDataFileName, folder);
}

TEST_F(ConcatenateAlignmentsTest, ProteinCodingAnswersMakeEveryFileCoding) {
  // Yes and a chosen code: every domain codes from its first site.
  Dialogs.PushReply(mrYes);
  ASSERT_TRUE(OpenConcatenatedAlignments(Fixture("concat_mixed"), false));
  EXPECT_EQ(Install.CodeDialogs, 1);
  EXPECT_TRUE(D_InputSeqData->GetIsCoding());
  for (const auto& domain : D_InputSeqData->GetAllDomainInfo()->DomainInfos()) {
    EXPECT_TRUE(domain->IsCoding) << domain->Name;
    EXPECT_EQ(domain->CodonStart, 0);
  }
  EXPECT_TRUE(Install.Captions.empty());  // no explorer asked for
  FreeActiveSeqData();

  // Yes, then the genetic code cancelled: the first domain stops coding, the data set too.
  Dialogs.PushReply(mrYes);
  Install.CodeDialogAnswer = false;
  // Cancelling the genetic code doesn't cancel the join: the call still returns true and the data
  // is installed, only without being marked as coding. The second domain keeps its coding flag, so
  // the data set's flag can't be worked out by looking for any coding domain.
  ASSERT_TRUE(OpenConcatenatedAlignments(Fixture("concat_mixed"), false));
  EXPECT_FALSE(D_InputSeqData->GetIsCoding());
  const TAllDomainInfo& domains = *D_InputSeqData->GetAllDomainInfo();
  EXPECT_FALSE(domains[0]->IsCoding);
  EXPECT_EQ(domains[0]->CodonStart, -1);
  EXPECT_TRUE(domains[1]->IsCoding);
}

TEST_F(ConcatenateAlignmentsTest, NexusFilesAloneStateTheirTypeAndNothingIsAsked) {
  ASSERT_TRUE(OpenConcatenatedAlignments(Fixture("concat_nexus_protein"), false)) << LastMessage();
  EXPECT_EQ(Prompt.Asked, 0);
  EXPECT_TRUE(Dialogs.Shown().empty());  // protein data: no protein-coding question
  const TD_InputSeqData& d = *D_InputSeqData;
  EXPECT_TRUE(d.GetIsAmino());
  EXPECT_EQ(d.GetMissSym(), 'X');  // the files' own, and what pads a taxon a file lacks
  // The second file adds three sites, 6 to 8. Rattus ends in "XXX" there, because the missing
  // symbol of these files is X and not the usual question mark.
  const TJoinedRow expected[] = {{"Mus", "MKV-LEWXC"}, {"Rattus", "MKVQLEXXX"}, {"Homo", "MRVQL-WYC"}};
  ASSERT_EQ(d.GetNoOfTaxa(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.GetOtuInfos()->GetOtuInfo(i)->GetName(), expected[i].Name);
    EXPECT_EQ(std::string(d.GetOtuInfos()->GetOtuInfo(i)->GetSequence()), expected[i].Sequence);
  }
  ASSERT_EQ(d.GetAllDomainInfo()->Count(), 2);
  EXPECT_EQ(d.GetAllDomainInfo()->GetDomainInfo(1)->GeneName, "p2");
  EXPECT_EQ(d.GetAllDomainInfo()->GetDomainInfo(1)->FromSite, 6);
  EXPECT_EQ(d.GetAllDomainInfo()->GetDomainInfo(1)->ToSite, 8);
  EXPECT_EQ(Opener.DataDescription, "Concatenated protein alignments");
}

TEST_F(ConcatenateAlignmentsTest, FastaFoldersTakeTheUsersAnswers) {
  const std::string folder =
      ScratchFolder("fasta_only", {{"one.fas", ">a\nAC~G\n>b\nACTG\n"}, {"two.fsta", ">b\nTT\n>c\nGG\n"}});
  // Plain FASTA has no place to state its symbols, so they come from the prompt. The tilde must be
  // accepted as a gap inside "AC~G", and N becomes the padding: taxon a is absent from two.fsta
  // and gets "NN" at its end, while c is absent from one.fas and gets "NNNN" at its front.
  Prompt.Answers.GapSym = '~';
  Prompt.Answers.MissingSym = 'N';
  Dialogs.PushReply(mrNo);
  ASSERT_TRUE(OpenConcatenatedAlignments(folder, false)) << LastMessage();
  EXPECT_EQ(Prompt.Asked, 1);  // once for the folder
  EXPECT_EQ(D_InputSeqData->GetGapSym(), '~');
  EXPECT_EQ(std::string(D_InputSeqData->GetOtuInfos()->GetOtuInfo(0)->GetSequence()), "AC~GNN");
  EXPECT_EQ(std::string(D_InputSeqData->GetOtuInfos()->GetOtuInfo(2)->GetSequence()), "NNNNGG");
  FreeActiveSeqData();

  // A cancelled question says so and installs nothing.
  Dialogs.Clear();
  Prompt.Answer = false;
  // Installed after the first result was freed, so the pointer comparison below proves that a
  // cancelled prompt neither replaces nor clears the active data.
  TD_InputSeqData* sentinel = InstallSentinel();
  EXPECT_FALSE(OpenConcatenatedAlignments(folder, false));
  EXPECT_EQ(LastMessage(), "user cancelled operation");
  EXPECT_EQ(D_InputSeqData, sentinel);
}

TEST_F(ConcatenateAlignmentsTest, ExtensionsInAnyCaseAreFoundAndRead) {
  // The second file lists its taxa in the opposite order. Rows are matched by name, not by
  // position, so a becomes ACGT plus GG although GG is the last row of b.Fasta.
  const std::string folder =
      ScratchFolder("upper", {{"A.FAS", ">a\nACGT\n>b\nACTG\n"}, {"b.Fasta", ">b\nTT\n>a\nGG\n"}, {"c.TXT", "x"}});
  const auto files = ListAlignmentFiles(folder);
  ASSERT_EQ(files->Count(), 2);
  Dialogs.PushReply(mrNo);
  ASSERT_TRUE(OpenConcatenatedAlignments(folder, false)) << LastMessage();
  EXPECT_EQ(std::string(D_InputSeqData->GetOtuInfos()->GetOtuInfo(0)->GetSequence()), "ACGTGG");
  EXPECT_EQ(std::string(D_InputSeqData->GetOtuInfos()->GetOtuInfo(1)->GetSequence()), "ACTGTT");
  FreeActiveSeqData();
}

TEST_F(ConcatenateAlignmentsTest, BadInputNamesTheFileAndLeavesTheActiveDataAlone) {
  // A small distance matrix in the program's own format. It is used twice below, as the first and
  // as a later file, because the two positions give different messages: the first file sets what
  // the join holds, and a later one is compared with it.
  const std::string distance = "#zova\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=2;\n#a\n#b\n1.0\n";
  struct TCase {
    std::string Folder;
    std::string Message;  // the whole message, or its start when Prefix
    bool Prefix;
  };
  // The scratch folders are written while this list is being built, before the loop starts, so
  // each case needs a folder name of its own; a repeated name would empty the earlier folder.
  // Prefix is set where the end of the message is reader detail that the test leaves open.
  const std::vector<TCase> cases = {
      {ScratchFolder("empty", {{"readme.txt", "no alignments here"}}),
       "Failed to concatenate alignments: no sequence alignment files found. Valid file extensions are .zov, .fas, "
       ".fasta, .fst, or .fsta",
       false},
      {Fixture("concat_types"),
       "Failed to concatenate alignments: b_protein.nex: the file holds protein sequences, but the alignments to "
       "join hold nucleotide sequences",
       false},
      {Fixture("concat_bad_nexus"), "Failed to concatenate alignments: b_broken.nex: Line 7, Column", true},
      {ScratchFolder("bad_own", {{"a.zov", "#zova\n!Format DataType=DNA;\n#x ACGT\n#y AC\n"}}),
       "Failed to concatenate alignments: a.zov: ", true},
      {ScratchFolder("bad_fasta", {{"a.zov", "#zova\n!Format DataType=DNA;\n#x ACGT\n#y ACGA\n"},
                                   {"b.fas", ">x\nACGT\n>y\nACJT\n"}}),
       "Failed to concatenate alignments: b.fas: Invalid base found.  Expecting a nucleotide base, but found 'J'  On "
       "line: 4",
       false},
      {ScratchFolder("twice", {{"a.zov", "#zova\n!Format DataType=DNA;\n#x ACGT\n#y ACGA\n"},
                               {"b.fas", ">y\nAAA\n>x\nCCC\n>y\nGGG\n"}}),
       "Failed to concatenate alignments: b.fas: the taxon \"y\" occurs more than once", false},
      {ScratchFolder("distance_first", {{"a.zov", distance}, {"b.zov", "#zova\n!Format DataType=DNA;\n#x A\n"}}),
       "Failed to concatenate alignments: alignment concatenation utility is only available for sequence alignment "
       "data",
       false},
      {ScratchFolder("distance_later",
                     {{"a.zov", "#zova\n!Format DataType=DNA;\n#a ACGT\n#b ACGA\n"}, {"b.zov", distance}}),
       "Failed to concatenate alignments: b.zov: the file holds a distance matrix, but the alignments to join hold "
       "nucleotide sequences",
       false},
      // Files that speak other symbols are not converted behind the user's back.
      {ScratchFolder("gap_differs",
                     {{"a.zov", "#zova\n!Format DataType=DNA indel=- missing=? identical=.;\n#a ACGT\n#b AC?A\n"},
                      {"b.nex", "#NEXUS\nBEGIN DATA;\nDIMENSIONS NTAX=2 NCHAR=2;\nFORMAT DATATYPE=DNA MISSING=? "
                                "GAP=~;\nMATRIX\na A~\nb CC\n;\nEND;\n"}}),
       "Failed to concatenate alignments: b.nex: All files must use the same special symbols for indels, "
       "identicals, and missing data",
       false},
      {ScratchFolder("missing_differs",
                     {{"a.zov", "#zova\n!Format DataType=DNA indel=- missing=? identical=.;\n#a ACGT\n#b AC-A\n"},
                      {"b.zov", "#zova\n!Format DataType=DNA indel=- missing=N identical=.;\n#a AN\n#b CC\n"}}),
       "Failed to concatenate alignments: b.zov: All files must use the same special symbols for indels, "
       "identicals, and missing data",
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Folder);
    Dialogs.Clear();
    // Each case gets a new sentinel, which replaces the one before. Both the pointer and the count
    // of two taxa are checked, so swapping the data set and adding rows to it would each be
    // noticed.
    TD_InputSeqData* sentinel = InstallSentinel();
    EXPECT_FALSE(DoOpenDataFile(c.Folder, false));
    EXPECT_EQ(D_InputSeqData, sentinel);
    EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 2);
    if (c.Prefix)
      EXPECT_EQ(LastMessage().substr(0, c.Message.size()), c.Message) << LastMessage();
    else
      EXPECT_EQ(LastMessage(), c.Message);
  }
  // The own-format reader names the line.
  Dialogs.Clear();
  // Index 3 is the "bad_own" folder, whose second row has two sites where the first has four.
  // Inserting a case before it shifts the index and makes this check read another folder.
  EXPECT_FALSE(DoOpenDataFile(cases[3].Folder, false));
  EXPECT_NE(LastMessage().find("(in line"), std::string::npos) << LastMessage();
}

TEST_F(ConcatenateAlignmentsTest, TheThreadHandsItsResultToTheCompletionHandler) {
  // The thread and its handlers use progress, done and asked by reference, so these locals have to
  // outlive the run. Waiting for the future below is what keeps them alive until the handler has
  // delivered its result.
  TSilentReaderProgress progress;
  std::promise<bool> done;
  std::vector<std::string> asked;  // the cancel check sees each file's status
  TAlignConcatThread* thread = LaunchConcatenateAlignmentsThread(
      Fixture("concat_mixed"),
      [&asked](int32_t, const std::string& Status) {
        asked.push_back(Status);
        // False means carry on. The last run of this test returns true instead, which cancels.
        return false;
      },
      &progress,
      [&](TAlignConcatThread& Thread) {
        EXPECT_EQ(Thread.GetNumFiles(), 3);
        EXPECT_EQ(Thread.GetLogMessages(), "");
        // The question about protein coding comes up inside ConcatenateFilesDone, not while the
        // files are being read, so the reply is queued in the handler just before that call.
        Dialogs.PushReply(mrNo);
        done.set_value(ConcatenateFilesDone(Thread, &progress, false));
      });
  ASSERT_NE(thread, nullptr);
  // The handler reports through a promise because it may run on another thread. Once the future is
  // ready, what the handler and the cancel check wrote, such as the list of statuses, can be read
  // here without a lock. The 30 seconds turn a hang into a failed assertion.
  auto result = done.get_future();
  ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(result.get());
  ExpectMixedJoin();
  EXPECT_FALSE(progress.Visible);
  EXPECT_EQ(asked, (std::vector<std::string>{"Processing file: a_cox1.zov", "Processing file: b_cytb.fasta",
                                             "Processing file: c_rbcl.nex"}));

  // A failing run reports the start of its log; a cancelled one nothing.
  FreeActiveSeqData();
  Dialogs.Clear();
  std::promise<bool> failed;
  // An empty cancel check is allowed; the run then simply has nobody to ask.
  LaunchConcatenateAlignmentsThread(Fixture("concat_types"), {}, &progress, [&](TAlignConcatThread& Thread) {
    failed.set_value(ConcatenateFilesDone(Thread, &progress, false));
  });
  auto failure = failed.get_future();
  ASSERT_EQ(failure.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_FALSE(failure.get());
  EXPECT_EQ(D_InputSeqData, nullptr);
  // 61 characters are compared: 41 for the fixed text up to and including the space after
  // "failed:", and 20 from the log itself. That is enough to see that the log starts with the name
  // of the offending file.
  EXPECT_EQ(LastMessage().substr(0, 61), "Concatenation of alignment files failed: b_protein.nex: the f");

  Dialogs.Clear();
  std::promise<bool> stopped;
  // Answers true at the first check, so the run is cancelled. ConcatenateFilesDone then returns
  // false like after a failure, but shows no dialog; Dialogs was cleared above so that the empty
  // list proves it.
  LaunchConcatenateAlignmentsThread(
      Fixture("concat_mixed"), [](int32_t, const std::string&) { return true; }, &progress,
      [&](TAlignConcatThread& Thread) {
        EXPECT_TRUE(Thread.IsCancelled());
        stopped.set_value(ConcatenateFilesDone(Thread, &progress, false));
      });
  auto stop = stopped.get_future();
  ASSERT_EQ(stop.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_FALSE(stop.get());
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(ConcatenateAlignmentsTest, LaunchErrorsAreShownAndStartNoThread) {
  const std::string empty = ScratchFolder("launch_empty", {});
  // Both launches fail on the calling thread: the null result comes back together with a message
  // already shown, so there is no thread to wait for and no completion handler is needed.
  EXPECT_EQ(LaunchConcatenateAlignmentsThread(empty, {}, nullptr), nullptr);
  EXPECT_EQ(LastMessage(),
            "Failed to concatenate alignments: no sequence alignment files found. Valid file extensions are .zov, "
            ".fas, .fasta, .fst, or .fsta");
  Prompt.Answer = false;
  // A folder with only FASTA files has to ask for its symbols before a thread can start, so a
  // cancelled prompt stops the launch.
  const std::string fasta = ScratchFolder("launch_fasta", {{"a.fas", ">a\nACGT\n"}});
  EXPECT_EQ(LaunchConcatenateAlignmentsThread(fasta, {}, nullptr), nullptr);
  EXPECT_EQ(LastMessage(), "user cancelled operation");
}

// The thread's own steps, run on this thread: which files it reads, in
// which order, and what it tells the progress window.
class ConcatenationFilesTest : public ConcatenateAlignmentsTest {
 protected:
  // The symbols must agree with the format line written by Own, because files whose symbols differ
  // from those of the join are refused. Change the two together.
  static std::unique_ptr<TDataFileInfo> DnaInfo(const std::string& AnyFile) {
    auto info = std::make_unique<TDataFileInfo>(AnyFile);
    info->SetDataType(snNucleotide);
    info->SetGapSymbol('-');
    info->SetMissingBaseSymbol('?');
    info->SetIdenticalBaseSymbol('.');
    return info;
  }
  static std::string Own(const std::string& Rows) {
    return "#zova\n!Format DataType=DNA indel=- missing=? identical=.;\n" + Rows;
  }
  // Returns what the thread would read, in its reading order, without reading it. Folders are
  // stripped so that the expected lists don't depend on where the scratch directory lies.
  static std::vector<std::string> Names(const TAlignConcatThread& Thread) {
    std::vector<std::string> names;
    for (const std::string& f : Thread.FindAlignmentFiles()) names.push_back(ExtractFileName(f));
    return names;
  }
  static std::string Row(const TAlignConcatThread& Thread, int32_t I) { return Thread.GetSequences()->GetItems(I)->GetSeqData(); }
};

TEST_F(ConcatenationFilesTest, AGivenListIsJoinedInNameOrderWithoutAFolderSearch) {
  const std::string one = ScratchFolder("list_one", {{"B.zov", Own("#t1 CC\n#t2 GG\n")}, {"other.fas", ">t1\nAAAA\n"}});
  const std::string two = ScratchFolder("list_two", {{"a.zov", Own("#t1 AAA\n#t3 TTT\n")}});
  TStringList files;
  files.Add(one + "/B.zov");
  files.Add(two + "/a.zov");
  // The taxa appear in the order t1, t2, t3, since the first file brings two and the second adds
  // one. The files are 2 and 3 sites wide, so t2 is padded with three question marks at the end
  // and t3 with two at the front.
  TAlignConcatThread thread(files, DeriveConcatenationInfo(files));
  // Full names ignoring case: list_one/B.zov before list_two/a.zov; other.fas is not in the list.
  EXPECT_EQ(Names(thread), (std::vector<std::string>{"B.zov", "a.zov"}));
  thread.ConcatenateFiles();
  ASSERT_EQ(thread.GetSequences()->Count(), 3);
  EXPECT_EQ(Row(thread, 0), "CCAAA");
  EXPECT_EQ(Row(thread, 1), "GG???");
  EXPECT_EQ(Row(thread, 2), "??TTT");
  EXPECT_EQ(thread.GetAllDomainInfo()->GetDomainInfo(1)->GeneName, "a");

  struct TCase {
    std::vector<std::string> Files;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {{}, "No alignment type files found in the supplied files list"},
      {{one + "/B.zov", one + "/table.phy"}, "table.phy: Only ZOVA and FASTA alignment files are currently supported"},
  };
  for (const TCase& c : cases) {
    TStringList list;
    for (const std::string& f : c.Files) list.Add(f);
    TAlignConcatThread t(list, DnaInfo(one + "/B.zov"));
    // Through Start, an error ends up in IsSuccess and the log instead of being thrown, unlike the
    // direct ConcatenateFiles calls in the next test. Both are read only after WaitFor, when the
    // thread has finished with them.
    t.Start();
    t.WaitFor();
    EXPECT_FALSE(t.IsSuccess);
    EXPECT_EQ(t.GetLogMessages().substr(0, c.Message.size()), c.Message) << t.GetLogMessages();
  }
}

TEST_F(ConcatenationFilesTest, TheFolderSearchLooksIntoSubFoldersOnlyWhenAsked) {
  const std::string top = ScratchFolder("tree", {{"a.zov", Own("#t1 AC\n#t2 AG\n")}});
  // Written after ScratchFolder, which would otherwise delete it along with the rest of the tree.
  test::WriteScratch("tree/deeper/b.zov", Own("#t1 TT\n#t2 TA\n"));
  TAlignConcatThread thread(top, DnaInfo(top + "/a.zov"));
  EXPECT_EQ(Names(thread), std::vector<std::string>{"a.zov"});
  // The setting acts on the next search, so the same thread object finds one file before it and
  // two after. ConcatenateFiles then joins both, giving t1 the row AC plus TT.
  thread.SetDoRecursiveSearch(true);
  EXPECT_EQ(Names(thread), (std::vector<std::string>{"a.zov", "b.zov"}));
  thread.ConcatenateFiles();
  EXPECT_EQ(Row(thread, 0), "ACTT");
  EXPECT_EQ(ListAlignmentFiles(top, true)->Count(), 2);

  TAlignConcatThread missing(top + "/nowhere", DnaInfo(top + "/a.zov"));
  // EXPECT_THROW checks only the type. The inner catch compares the text and throws again, so that
  // the outer check still sees the exception.
  EXPECT_THROW(
      {
        try {
          missing.ConcatenateFiles();
        } catch (const EZovaError& e) {
          EXPECT_EQ(std::string(e.what()), "Source directory not found(" + top + "/nowhere)");
          throw;
        }
      },
      EZovaError);
  const std::string bare = ScratchFolder("bare", {{"notes.txt", "x"}});
  TAlignConcatThread none(bare, DnaInfo(bare + "/notes.txt"));
  EXPECT_THROW(none.ConcatenateFiles(), EZovaError);
}

TEST_F(ConcatenationFilesTest, StatusRowsComeAfterTheFirstFileAndEveryFifth) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 1; i <= 7; ++i)
    files.emplace_back(fmt::format("f{}.zov", i), Own(fmt::format("#t{} ACG\n#shared TTT\n", i)));
  const std::string folder = ScratchFolder("seven", files);
  TAlignConcatThread thread(folder, DnaInfo(folder + "/f1.zov"));
  std::vector<std::string> rows;
  thread.SetUpdateRunStatusInfoProc([&rows](const std::string& Name, const std::string& Value) {
    // Rows named "Status" are left out, so the comparison covers just the three counters.
    if (Name != "Status") rows.push_back(Name + " = " + Value);
  });
  std::vector<int32_t> percents;
  thread.SetCheckCancel([&percents](int32_t Percent, const std::string&) {
    // The check is called once per file with the share done before that file, which is why the
    // list starts at 0 and ends at 86 rather than 100.
    percents.push_back(Percent);
    return false;
  });
  thread.ConcatenateFiles();
  EXPECT_EQ(rows, (std::vector<std::string>{"No. of files read = 1", "No. of taxa found = 2", "No. of sites read = 3",
                                            "No. of files read = 6", "No. of taxa found = 7",
                                            "No. of sites read = 18"}));
  // i / 7 x 100, rounded: 0 14 29 43 57 71 86.
  EXPECT_EQ(percents, (std::vector<int32_t>{0, 14, 29, 43, 57, 71, 86}));
}

TEST_F(ConcatenateAlignmentsTest, TheInstallationNeverReadsPastAShortSequence) {
  TD_InputSeqData* sentinel = InstallSentinel();
  TSequenceList seqs;
  seqs.IsDNA = false;
  for (const auto& [name, text] : {std::pair{"a", "MKVL"}, std::pair{"b", "MK"}}) {
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = name;
    seq->SetSeqData(text);
    seqs.Add(std::move(seq));
  }
  // The first sequence sets the expected length, here 4, so b with 2 sites is refused before
  // anything is installed. Null domains are accepted.
  EXPECT_FALSE(SetupConcatenatedSequencesInformation(seqs, nullptr, nullptr, false));
  EXPECT_EQ(LastMessage(), "The sequence of b has 2 sites; 4 expected");
  EXPECT_EQ(D_InputSeqData, sentinel);

  // Longer ones give their first sites; a domain reaching past the end marks what exists.
  seqs[1]->SetSeqData("MKVLEE");
  auto domains = std::make_unique<TAllDomainInfo>();
  auto domain = std::make_unique<TDomainInfo>();
  domain->Name = "Data-1";
  domain->FromSite = 2;
  // The domain runs from 2 to 10 but the data ends at site 3. Site 1 lies before it and stays
  // unmarked; site 3 is the last that exists and is marked.
  domain->ToSite = 10;
  domains->Add(std::move(domain));
  ASSERT_TRUE(SetupConcatenatedSequencesInformation(seqs, std::move(domains), nullptr, false));
  EXPECT_EQ(std::string(D_InputSeqData->GetOtuInfos()->GetOtuInfo(1)->GetSequence()), "MKVL");
  EXPECT_EQ(D_InputSeqData->GetDomainMarks()->GetDomainMark(1), nullptr);
  EXPECT_NE(D_InputSeqData->GetDomainMarks()->GetDomainMark(3), nullptr);
}

}  // namespace
}  // namespace zova
