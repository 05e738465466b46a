// Evolutionary probabilities end to end: woodmouse with gaps on its timed
// UPGMA tree against the reference (phangorn's focal-tip probabilities per
// pruned tree, weighted in Python with DendroPy; tests/fixtures/mlanalysis/ep),
// the outputs, the completion handler, and the failures and stops.

#include "mlanalysis/ep_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "mlanalysis/ep_thread_terminator.h"
#include "mlanalysis/ml_fixtures.h"
#include "platform/recording_dialogs.h"
#include "results/result_recorders.h"
#include "results/tables/output_prompt.h"
#include "results/workbook_reader.h"
#include "table_writer/excel_write.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using nlohmann::json;

std::string EpFixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/ep/" + Name; }

// A progress window that records rows and can press Stop when a row shows
// a given text: the registered thread is asked to end and every registered
// computation cancelled, as the window's Stop does.
class TEpProgress : public mltest::TRecordingProgress {
 public:
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    mltest::TRecordingProgress::UpdateRunStatusInfo(Name, Value);
    if (!StopAt.empty() && Value == StopAt) Stop();
  }
  void SetThread(TZOVAThread* Thread) override { FThread = Thread; }
  void Stop() {
    if (FThread) FThread->Terminate();
    std::lock_guard<std::mutex> guard(Lock);
    for (TCancellable* c : Registered) c->SetCancelled(true);
  }
  std::string StopAt;

 private:
  TZOVAThread* FThread = nullptr;
};

struct TEpRun {
  explicit TEpRun(const std::string& Newick = "", const std::string& Focal = "No1103S", bool KeepTimes = true) {
    std::ifstream f(EpFixture("ep_woodmouse.fasta"));
    std::string line;
    while (std::getline(f, line)) {
      if (line.empty()) continue;
      if (line[0] == '>') {
        Names.Add(line.substr(1));
        Seqs.Add("");
      } else {
        Seqs.Put(Seqs.Count() - 1, Seqs.Get(Seqs.Count() - 1) + line);
      }
    }
    std::string tree = Newick;
    if (tree.empty()) std::getline(std::ifstream(EpFixture("ep_woodmouse_timed.nwk")), tree);
    auto info = std::make_unique<TAnalysisInfo>();
    info->InitialUsrOperation = dtdoEpML;
    info->MySeqStrings = &Seqs;
    info->MyOtuNames.Assign(Names);
    info->NoOfSeqs = Seqs.Count();
    info->NoOfSites = static_cast<int32_t>(Seqs.Get(0).size());
    for (int32_t s = 1; s <= info->NoOfSites; ++s) info->SiteNumbers.push_back(s);
    info->MyDistPack = std::make_unique<TDistPack>();
    info->MyDistPack->AddType(gdOneNuc);
    info->MyDistPack->AddType(gdJukesCantor);
    info->MyTreePack = std::make_unique<TTreePack>();
    info->MyTreePack->AddType(ttUserTree);
    info->MyUserNewickTree = tree;
    info->KeepUserTreeTimes = KeepTimes;
    info->EpFocalSequenceName = Focal;
    info->NumberOfThreads = 1;
    info->MLSearchFilter = -1;
    info->AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    auto list = std::make_unique<TTreeList>();
    EXPECT_TRUE(list->ImportFromNewick(tree, &Names)) << list->ErrorMsg;
    info->SetMyOriTreeList(std::move(list));
    info->SetARP(&Progress);
    Progress.SetAnalysisInfo(info.get());
    Info = std::move(info);
  }

  // Runs the thread to its end; the completion handler runs when given.
  TEpThread& Run(bool WithTerminator = false) {
    Thread = std::make_unique<TEpThread>(std::move(Info));
    Thread->FreeOnTerminate = false;
    Thread->RunStatusProc = [this](const std::string& Name, const std::string& Value) {
      Progress.UpdateRunStatusInfo(Name, Value);
    };
    if (WithTerminator) Thread->OnTerminate = [this](TZOVAThread* Sender) { Terminator.OnThreadDone(Sender); };
    Progress.SetThread(Thread.get());
    Thread->Start();
    Thread->WaitFor();
    return *Thread;
  }

  TStringList Names;
  TStringList Seqs;
  std::unique_ptr<TAnalysisInfo> Info;
  TEpProgress Progress;
  TEpThreadTerminator Terminator;
  std::unique_ptr<TEpThread> Thread;
};

struct TExpectedSite {
  double Ep[4];
  double Span;
  double Normalized;
};

std::vector<TExpectedSite> ReadExpected() {
  std::vector<TExpectedSite> rows;
  std::ifstream f(EpFixture("ep_expected.txt"));
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    int32_t site = 0;
    TExpectedSite e{};
    in >> site >> e.Ep[0] >> e.Ep[1] >> e.Ep[2] >> e.Ep[3] >> e.Span >> e.Normalized;
    rows.push_back(e);
  }
  return rows;
}

TEST(EpThread, WoodmouseWithGapsEqualsTheWeightedPhangornProbabilities) {
  TScopedRecordingDialogs dialogs;
  TEpRun run;
  const auto start = std::chrono::steady_clock::now();
  TEpThread& ep = run.Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(ep.IsSuccess) << ep.Messages().Text();
  EXPECT_FALSE(ep.Cancelled());
  EXPECT_EQ(ep.ReturnValue, 0);
  RecordProperty("EpWoodmouseSeconds", std::to_string(seconds));
  // The focal taxon was fifth: it goes first.
  EXPECT_EQ(ep.Messages().Text(), "Focal sequence has been moved to the first position in the sequence alignment\n");
  EXPECT_EQ(ep.PrunedNewick().Count(), 3);
  EXPECT_EQ(ep.StateNames(), (std::vector<std::string>{"A", "C", "G", "T"}));
  EXPECT_EQ(ep.Info().NoOfSeqs, 15);

  const std::vector<TExpectedSite> want = ReadExpected();
  ASSERT_EQ(want.size(), 965u);
  ASSERT_EQ(ep.EpValues().size(), 4u);
  double worst = 0;
  for (size_t s = 0; s < want.size(); ++s) {
    for (size_t k = 0; k < 4; ++k) {
      const double d = std::fabs(static_cast<double>(ep.EpValues()[k][s]) - want[s].Ep[k]);
      worst = std::max(worst, d);
      EXPECT_NEAR(static_cast<double>(ep.EpValues()[k][s]), want[s].Ep[k], 1e-4) << "site " << s + 1 << " state " << k;
    }
    EXPECT_NEAR(static_cast<double>(ep.UngappedTimes()[0][s]), want[s].Span, 1e-11) << "site " << s + 1;
  }
  RecordProperty("EpLargestDifference", std::to_string(worst));

  // The text table: one line per site, then the caption.
  const std::unique_ptr<TStringList> text = ep.GetTextOutput();
  EXPECT_EQ(text->Get(0),
            "Site\tBase\tA         \tC         \tG         \tT         \tAbsolute-Timespan\t"
            "Timespan-Normalized-to-1");
  std::istringstream line600(text->Get(600));
  std::string site, base;
  line600 >> site >> base;
  EXPECT_EQ(site, "600");
  EXPECT_EQ(base, "-");  // the focal sequence is gapped there, its EP is still given
  EXPECT_NE(text->Get(600).find(fmt::format("{:10.8f}\t{:10.8f}", want[599].Span, want[599].Normalized)),
            std::string::npos)
      << text->Get(600);
  EXPECT_EQ(text->Get(966), "");
  EXPECT_GT(text->Count(), 967);
  for (const TRecordedDialog& d : dialogs.Shown()) ADD_FAILURE() << d.Msg;

  // The workbook, read back by openpyxl.
  test::TTempDir dir;
  const std::string file = dir / "ep.xlsx";
  ASSERT_TRUE(ep.GetXlOutput()->SaveFile(file, ExportExelXML));
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json book = test::ReadWithIndependentReader("xlsx", file);
  ASSERT_EQ(book["sheets"].size(), 2u);
  EXPECT_EQ(book["sheets"][0]["name"], "Evolutionary Probabilities");
  EXPECT_EQ(book["sheets"][1]["name"], "Caption");
  const json& sheet = book["sheets"][0];
  EXPECT_EQ((*test::FindCell(sheet, 0, 7))["v"], "Timespan-Normalized-to-1");
  EXPECT_DOUBLE_EQ((*test::FindCell(sheet, 965, 0))["v"].get<double>(), 965);
  EXPECT_NEAR((*test::FindCell(sheet, 1, 2))["v"].get<double>(), want[0].Ep[0], 2e-4);
  EXPECT_NEAR((*test::FindCell(sheet, 600, 7))["v"].get<double>(), want[599].Normalized, 1e-9);
}

// The threads the dialog chooses reach every fit of the run (each pruned
// tree's, and the branch lengths' when the tree's times are not kept): the
// probabilities are the reference's and one thread's on any count.
TEST(EpThread, TheProbabilitiesAreTheSameOnOneAndSeveralThreads) {
  TScopedRecordingDialogs dialogs;
  const std::vector<TExpectedSite> want = ReadExpected();
  ASSERT_EQ(want.size(), 965u);
  // The fitted lengths are timed by a maker that keeps the tree (the
  // divergence-time engine is not part of this program).
  TEpTimeTreeMaker previous = SetEpTimeTreeMaker([](const TTreeData& Tree, long double) { return Tree.Clone(); });
  for (const bool keepTimes : {true, false}) {
    SCOPED_TRACE(keepTimes ? "the tree's times" : "fitted branch lengths");
    std::vector<std::vector<double>> one;
    for (const int32_t threads : {1, 3}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      TEpRun run("", "No1103S", keepTimes);
      if (!keepTimes) run.Info->MyOriTreeList->SetOutgroupMembers(TStringList({"No305", "No1114S"}));
      run.Info->NumberOfThreads = threads;
      TEpThread& ep = run.Run();
      ASSERT_TRUE(ep.IsSuccess) << ep.Messages().Text();
      ASSERT_EQ(ep.EpValues().size(), 4u);
      std::vector<std::vector<double>> got(4);
      for (size_t k = 0; k < 4; ++k)
        for (size_t s = 0; s < want.size(); ++s) got[k].push_back(static_cast<double>(ep.EpValues()[k][s]));
      if (threads == 1) {
        one = got;
        if (keepTimes)
          for (size_t s = 0; s < want.size(); ++s)
            for (size_t k = 0; k < 4; ++k) ASSERT_NEAR(got[k][s], want[s].Ep[k], 1e-4) << "site " << s + 1;
        continue;
      }
      for (size_t k = 0; k < 4; ++k)
        for (size_t s = 0; s < want.size(); ++s)
          ASSERT_NEAR(got[k][s], one[k][s], 1e-6) << "site " << s + 1 << " state " << k;
    }
  }
  SetEpTimeTreeMaker(previous);
  for (const TRecordedDialog& d : dialogs.Shown()) ADD_FAILURE() << d.Msg;
}

TEST(EpThread, TheCompletionHandlerWritesTheChosenFormAndReportsWhatWentWrong) {
  TScopedRecordingDialogs dialogs;
  test::TRecordingResultDisplay display;
  test::TRecordingDocumentOpener opener;
  test::TTempDir dir;
  TExportTypeSet offered;
  std::string proposed;
  TExportType answer = EXtext;
  std::string chosenFile;
  const TOutputPromptFunc previous =
      SetOutputPrompt([&](std::string& FileName, bool HideSites, TExportType Default, const TExportTypeSet& Allowed) {
        EXPECT_TRUE(HideSites);
        EXPECT_EQ(Default, EXexcelXmlDisp);
        proposed = FileName;
        offered = Allowed;
        if (!chosenFile.empty()) FileName = chosenFile;
        return answer;
      });
  {
    TEpRun run;
    run.Run(true);
    EXPECT_EQ(proposed, "Evolutionary_Probabilities") << "no data file: the dialog's folder";
    EXPECT_FALSE(offered.Contains(EXfasta));
    EXPECT_FALSE(offered.Contains(EXFastaSave));
    EXPECT_TRUE(offered.Contains(EXodsSave));
    ASSERT_EQ(display.TextPages.size(), 1u);
    EXPECT_EQ(display.TextPages[0].Title, "Evolutionary Probabilities");
    EXPECT_TRUE(dialogs.Shown().empty());
  }
  {
    // A save that cannot happen is reported, not passed over.
    answer = EXexcelXmlSave;
    chosenFile = "/no/such/folder/ep.xlsx";
    TEpRun run;
    run.Run(true);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(
        dialogs.Shown()[0].Msg.rfind("EP calculation failed: the table could not be saved to /no/such/folder/ep", 0),
        0u)
        << dialogs.Shown()[0].Msg;
  }
  {
    // A table to show that no program on the computer opens is not lost: the
    // user is told where it was written and offered a copy elsewhere.
    dialogs.Clear();
    opener.NoProgram = true;
    answer = EXcsvDisp;
    chosenFile = dir / "unshown.csv";
    dialogs.PushReply(mrNo);
    TEpRun run;
    run.Run(true);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(
        dialogs.Shown()[0].Msg.rfind("No program on this computer opens unshown.csv, so it could not be shown.", 0), 0u)
        << dialogs.Shown()[0].Msg;
    EXPECT_NE(dialogs.Shown()[0].Msg.find("It was saved as\n" + chosenFile), std::string::npos)
        << dialogs.Shown()[0].Msg;
    EXPECT_TRUE(std::filesystem::exists(chosenFile));
    opener.NoProgram = false;
  }
  {
    // A saved table goes where the user chose, proposed beside the data, and
    // the user is told where it went.
    dialogs.Clear();
    const std::string data = dir / "data";
    std::filesystem::create_directories(data + "/out");
    answer = EXcsvSave;
    chosenFile = data + "/out/ep.csv";
    TEpRun run;
    run.Info->DataFilename = data + "/woodmouse.fas";
    run.Run(true);
    EXPECT_EQ(proposed, data + "/Evolutionary_Probabilities");
    EXPECT_TRUE(std::filesystem::exists(chosenFile));
    EXPECT_FALSE(std::filesystem::exists(data + "/ep.csv"));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_NE(dialogs.Shown()[0].Msg.find(chosenFile), std::string::npos) << dialogs.Shown()[0].Msg;
  }
  ZOVA_SKIP_WITHOUT_READER("");
  {
    dialogs.Clear();
    answer = EXcsvDisp;
    chosenFile = dir / "ep.csv";
    TEpRun run;
    run.Run(true);
    EXPECT_TRUE(dialogs.Shown().empty());
    ASSERT_EQ(opener.Opened.size(), 1u);
    const json rows = test::ReadWithIndependentReader("csv", opener.Opened[0])["rows"];
    EXPECT_EQ(rows.size(), 966u);
  }
  SetOutputPrompt(previous);
}

TEST(EpThread, BadTreesAndAStopEndTheRunWithTheirMessages) {
  TScopedRecordingDialogs dialogs;
  struct TCase {
    const char* Name;
    std::string Newick;
    std::string Message;
  };
  std::string timed;
  std::getline(std::ifstream(EpFixture("ep_woodmouse_timed.nwk")), timed);
  std::string stretched = timed;
  stretched.replace(stretched.find("No305:0.00773793113965"), 22, "No305:0.00793793113965");  // 2e-4 longer
  // The outgroup pair dissolved into the root: three children, still ultrametric.
  std::string trifurcated = timed;
  const std::string pair = "(No305:0.00773793113965,No1114S:0.00773793113965):0.00121417011818";
  ASSERT_NE(trifurcated.find(pair), std::string::npos);
  trifurcated.replace(trifurcated.find(pair), pair.size(), "No305:0.00895210125783,No1114S:0.00895210125783");
  const std::vector<TCase> cases = {
      {"not ultrametric", stretched, "EP calculation failed because the provided tree with times is not ultrametric"},
      {"unrooted", trifurcated, "EP calculation requires a rooted tree but the input tree is not rooted"},
  };
  for (const TCase& c : cases) {
    TEpRun run(c.Newick);
    TEpThread& ep = run.Run(true);
    EXPECT_FALSE(ep.IsSuccess) << c.Name;
    EXPECT_NE(ep.Messages().Text().find(c.Message), std::string::npos) << c.Name << ": " << ep.Messages().Text();
  }
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Msg.rfind("EP calculation failed: ", 0), 0u);

  // An unknown focal name is refused when the run is made.
  try {
    TEpRun run("", "NoSuchTaxon");
    TEpThread ep(std::move(run.Info));
    ADD_FAILURE() << "made";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Application Error: focal sequence for EP calculation is not defined");
  }

  // Without the user tree's times the time tree needs the divergence-time
  // engine, which the program installs at start-up; without it the run
  // fails before any fitting.
  {
    TEpRun run("", "No1103S", false);
    TEpThread& ep = run.Run();
    EXPECT_FALSE(ep.IsSuccess);
    EXPECT_NE(ep.Messages().Text().find(MsgEpTimeTreeMakerNotInstalled), std::string::npos) << ep.Messages().Text();
    EXPECT_FALSE(run.Progress.HasRow("EP thread=computing branch lengths"));
  }

  // A stop while the second pruned tree is evaluated: the third is not, and
  // the run ends as stopped, not failed.
  {
    dialogs.Clear();
    TEpRun run;
    run.Progress.StopAt = "Evaluating tree 2/3";
    TEpThread& ep = run.Run(true);
    EXPECT_TRUE(ep.Cancelled());
    EXPECT_FALSE(ep.IsSuccess);
    EXPECT_FALSE(run.Progress.HasRow("Posterior Probs thread=Evaluating tree 3/3"));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Msg, "EP calculation was cancelled");
  }
}

TEST(EpThread, FittedBranchLengthsGoThroughTheTimeTreeMakerAndItsTreeMustMatch) {
  TScopedRecordingDialogs dialogs;
  // A maker that keeps the tree: the run then goes as with the user's times.
  int32_t made = 0;
  TEpTimeTreeMaker previous = SetEpTimeTreeMaker([&](const TTreeData& Tree, long double) {
    ++made;
    return Tree.Clone();
  });
  const std::string withOutgroup = [] {
    std::string t;
    std::getline(std::ifstream(EpFixture("ep_woodmouse_timed.nwk")), t);
    return t;
  }();
  {
    TEpRun run(withOutgroup, "No1103S", false);
    run.Info->MyOriTreeList->SetOutgroupMembers(TStringList({"No305", "No1114S"}));
    TEpThread& ep = run.Run();
    EXPECT_TRUE(ep.IsSuccess) << ep.Messages().Text();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(run.Progress.HasRow("EP thread=computing branch lengths"));
  }
  // A stop during the branch-length fit stops the run.
  {
    TEpRun run(withOutgroup, "No1103S", false);
    run.Info->MyOriTreeList->SetOutgroupMembers(TStringList({"No305", "No1114S"}));
    run.Progress.StopAt = "computing branch lengths";
    TEpThread& ep = run.Run();
    EXPECT_TRUE(ep.Cancelled());
    EXPECT_FALSE(run.Progress.HasRow("EP thread=Pruning trees"));
  }
  // A time tree whose taxa sit elsewhere would pair the wrong trees: refused.
  // (The focal taxon, moved to place 0, changes places with No305, moved to 9.)
  SetEpTimeTreeMaker([](const TTreeData& Tree, long double) {
    auto t = Tree.Clone();
    for (int32_t i = 0; i < t->NoOfOTUs() - 1; ++i) {
      TNodeData d = t->GetNode(i);
      auto swap = [](int32_t& x) { x = x == 0 ? 9 : x == 9 ? 0 : x; };
      swap(d.des1);
      swap(d.des2);
      t->SetNode(i, d);
    }
    return t;
  });
  {
    TEpRun run(withOutgroup, "No1103S", false);
    run.Info->MyOriTreeList->SetOutgroupMembers(TStringList({"No305", "No1114S"}));
    TEpThread& ep = run.Run();
    EXPECT_FALSE(ep.IsSuccess);
    EXPECT_NE(ep.Messages().Text().find("The time tree does not match the pruned trees: "), std::string::npos)
        << ep.Messages().Text();
  }
  SetEpTimeTreeMaker(previous);
}

}  // namespace
}  // namespace zova
