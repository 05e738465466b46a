// The rules of the service windows and the editor's look-ups, headless, with
// the requests answered by a stand-in HTTPS service and their ends handed
// over through a pumped main thread: a time search and its texts, one search
// per node, a panel gone before its search ends, maps of nodes past the first
// tree's size; name and id searches, results kept with their taxon and freed
// when replaced; mapping taxa, fetching a node's time and applying it as a
// calibration of the editor.
#include "divtime/chronora_lookups.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/string_utils.h"
#include "divtime/calibration_editor.h"
#include "divtime/chronora_api.h"
#include "loopback_https_server.h"
#include "platform/file_dialogs.h"
#include "platform/pumped_main_thread.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

using test::TLoopbackHttpsServer;

constexpr char Estimate[] =
    R"({"precomputed_ci_low": 7.5, "precomputed_ci_high": 9.3, "precomputed_age": 8.2, "taxon_id": 207598,
        "study_data": [{"first_author": "Kumar S", "title": "T", "pub_year": 2005, "tree_count": 3,
                        "age_estimate": "8.1"}]})";

// The service and the main thread of every test here.
class ChronoraLookups : public ::testing::Test {
 protected:
  void SetUp() override {
    Server.SaveCertificate(Dir / "ca.pem");
    TChronoraSettings s;
    s.BaseUrl = Server.BaseUrl();
    s.Http.CaFile = Dir / "ca.pem";
    s.Http.TotalTimeoutSeconds = 1;
    Previous = ChronoraSettings();
    SetChronoraSettings(s);
    PreviousMain = SetMainThread(&Main);
  }
  void TearDown() override {
    // Workers still running hand their ends over before the main thread goes.
    WaitThreads();
    SetMainThread(PreviousMain);
    SetChronoraSettings(Previous);
  }
  template <class P>
  bool PumpUntil(P Done) {
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Done() && std::chrono::steady_clock::now() < Until) {
      Main.WaitForWork(std::chrono::milliseconds(10));
      Main.Pump();
    }
    return Done();
  }
  void WaitThreads() {
    PumpUntil([&] { return TZOVAThread::LiveCount() == Live; });
  }
  test::TTempDir Dir;
  TLoopbackHttpsServer Server;
  TPumpedMainThread Main;
  IMainThread* PreviousMain = nullptr;
  TChronoraSettings Previous;
  TScopedRecordingDialogs Dialogs;
  const int32_t Live = TZOVAThread::LiveCount();
};

TChronoraMap NodeMap(int32_t Node) {
  TChronoraMap m(Node);
  TChronoraTaxonData a, b;
  a.NcbiId = 9606;
  a.OtuName = "Homo sapiens";
  a.IsDescendantOne = true;
  b.NcbiId = 9598;
  b.OtuName = "Pan troglodytes";
  m.Add(a);
  m.Add(b);
  return m;
}

TEST_F(ChronoraLookups, ATimeSearchShowsItsEstimateAndHandsTheChosenKindOver) {
  Server.Script("/mrca/id/", {200, Estimate});
  TChronoraTimeSearch Panel;
  std::vector<TChronoraMap> Applied;
  Panel.UpdateChronoraMapProc = [&](const TChronoraMap& m) { Applied.push_back(*m.Clone()); };
  Panel.Initialize(7);
  Panel.SetChronoraMap(NodeMap(5));
  // Nothing fetched yet: nothing to apply.
  Panel.ApplyCalibrationActionExecute();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, MsgNoTimeDataToApply);
  Panel.TimeSearchActionExecute();
  EXPECT_TRUE(Panel.Searching);
  EXPECT_FALSE(Panel.TimeToolsEnabled);
  // A second request for the same node while the first runs is refused.
  Panel.TimeSearchActionExecute();
  Panel.SetChronoraMap(NodeMap(5));
  ASSERT_TRUE(PumpUntil([&] { return !Panel.Searching; }));
  WaitThreads();
  EXPECT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(Panel.Feedback, MsgTimeEstimateFound);
  EXPECT_EQ(Panel.MedianText, "8.2");
  EXPECT_EQ(Panel.IntervalText, "7.5 - 9.3");
  EXPECT_EQ(Panel.SelectedCategory, ccDensityUniform);
  EXPECT_EQ(Panel.ApplyCaption, "Calibrate Target Node (Uniform Distribution)");
  EXPECT_EQ(Panel.StudiesCaption, "Details for 1 study");
  Panel.CalibrationTypeChanged(ccMaxTimeOnly);
  EXPECT_EQ(Panel.ApplyCaption, "Calibrate Target Node (Max Time Only)");
  Panel.ApplyCalibrationActionExecute();
  ASSERT_EQ(Applied.size(), 1u);
  EXPECT_EQ(Applied[0].Category, ccMaxTimeOnly);
  EXPECT_EQ(Applied[0].GetCalibrationString(),
            "!MRCA='Homo_sapiens-Pan_troglodytes-split' TaxonA=Homo_sapiens TaxonB=Pan_troglodytes "
            "maxTime=8.20000000");
  // Shown again later, the stored kind is selected.
  Panel.ClearChronoraMap();
  Panel.SetChronoraMap(5);
  EXPECT_EQ(Panel.SelectedCategory, ccMaxTimeOnly);
  EXPECT_EQ(ChronoraStudiesCaption(1234), "Details for 1,234 studies");
}

TEST_F(ChronoraLookups, DefaultKindsFailuresAndNodesPastTheFirstTree) {
  TChronoraTimeSearch Panel;
  Panel.Initialize(3);
  // A node number past the maps the first tree sized.
  TChronoraMap Far = NodeMap(40);
  Far.MinTime = Far.MaxTime = 0;
  Far.MedianTime = 3;
  Panel.SetChronoraMap(Far);
  ASSERT_TRUE(Panel.HasChronoraMap(40));
  EXPECT_FALSE(Panel.HasChronoraMap(41));
  EXPECT_EQ(Panel.CurrentNode(), 40);
  EXPECT_EQ(Panel.SelectedCategory, ccMinTimeOnly);
  EXPECT_EQ(Panel.ApplyCaption, "Calibrate Target Node (Min Time Only)");
  Far.Category = ccFixedTime;
  Panel.SetChronoraMap(Far);
  Panel.SetChronoraMap(40);
  EXPECT_EQ(Panel.SelectedCategory, ccFixedTime);
  // A failed search: the stored map keeps what it had.
  Server.Script("/mrca/id/", {200, R"({"error": "no tree"})"});
  Panel.TimeSearchActionExecute();
  ASSERT_TRUE(PumpUntil([&] { return !Panel.Searching; }));
  EXPECT_EQ(Panel.Feedback, "The time search failed with the following message: Error parsing age response: no tree");
  EXPECT_EQ(Panel.MedianText, "N/A");
  EXPECT_FALSE(Panel.StudiesEnabled);
  EXPECT_DOUBLE_EQ(Panel.CurrentMap()->MedianTime, 3);
  // The service unreachable.
  SetChronoraBaseUrl("https://127.0.0.1:1");
  Panel.TimeSearchActionExecute();
  ASSERT_TRUE(PumpUntil([&] { return !Panel.Searching; }));
  EXPECT_EQ(Panel.Feedback,
            std::string("The time search failed with the following message: ") + MsgChronoraUnreachable);
}

TEST_F(ChronoraLookups, APanelGoneBeforeItsSearchEndsDropsTheResult) {
  Server.Script("/mrca/id/", {200, Estimate});
  {
    TChronoraTimeSearch Panel;
    Panel.Initialize(7);
    Panel.SetChronoraMap(NodeMap(5));
    Panel.TimeSearchActionExecute();
  }
  WaitThreads();
  EXPECT_EQ(TZOVAThread::LiveCount(), Live);
}

// Three gorillas for every name, one record for every id.
constexpr char Gorillas[] =
    R"([{"ncbi_id": 9593, "scientific_name": "Gorilla gorilla", "c_syn_name": "western gorilla"},
        {"ncbi_id": 9595, "scientific_name": "Gorilla gorilla gorilla"},
        {"ncbi_id": 9592, "scientific_name": "Gorilla", "taxonomic_rank": "genus"}])";

TEST_F(ChronoraLookups, NameSearchesKeepTheirResultsWithTheirTaxonAndFreeWhatTheyReplace) {
  Server.Script("/names/", {200, Gorillas});
  Server.Script("/taxon/", {200, R"({"ncbi_id": 9606, "scientific_name": "Homo sapiens", "c_syn_name": "human"})"});
  const int64_t Records = TChronoraTaxonData::LiveCount();
  {
    TChronoraNameSearch Dlg;
    std::vector<TChronoraTaxonData> Applied;
    Dlg.UpdateChronoraDataProc = [&](const TChronoraTaxonData& r) { Applied.push_back(r); };
    Dlg.Initialize(7);
    TStringList Names;
    for (const char* n : {"Gorilla_gorilla", "Homo_sapiens", "Pan_troglodytes", "Pongo_abelii"}) Names.Add(n);
    Dlg.SetTaxaNames(Names, 0);
    EXPECT_EQ(Dlg.SearchText, "Gorilla_gorilla");
    Dlg.ApplyNameActionExecute();
    EXPECT_EQ(Dialogs.Shown().back().Msg, "Please execute a new search to find a taxon name to apply");
    Dlg.SetSearchText("gorilla");
    Dlg.NameSearchActionExecute();
    ASSERT_TRUE(PumpUntil([&] { return !Dlg.Searching; }));
    EXPECT_EQ(Dlg.Feedback,
              "The search for \"gorilla\" returned 3 results. Please select the preferred result to apply.");
    EXPECT_EQ(Dlg.ApplyCaption, "Apply \"Gorilla gorilla\" to \"Gorilla_gorilla\"");
    ASSERT_EQ(Dlg.CurrentResults()->size(), 3u);
    Dlg.ApplyNameActionExecute();
    EXPECT_EQ(Dialogs.Shown().back().Msg, "Please select a taxon name search result to apply.");
    Dlg.SelectRow(1);
    EXPECT_TRUE(Dlg.ApplyNameActionExecute());
    ASSERT_EQ(Applied.size(), 1u);
    EXPECT_EQ(Applied[0].NcbiId, 9595);
    EXPECT_EQ(Applied[0].OtuIndex, 0);
    EXPECT_EQ(Applied[0].OtuName, "Gorilla_gorilla");
    // Focusing the taxon again shows the applied row.
    Dlg.SetFocusedTaxon(2);
    EXPECT_EQ(Dlg.CurrentResults(), nullptr);
    Dlg.SetFocusedTaxon(0);
    EXPECT_EQ(Dlg.SelectedRow, 1);
    Dlg.KeepOnTop = true;
    EXPECT_FALSE(Dlg.ApplyNameActionExecute());

    // A search started for one taxon keeps its results there when another is chosen meanwhile.
    Dlg.TargetChanged(1);
    Dlg.SetSearchText("9606");
    Dlg.NameSearchActionExecute();
    Dlg.TargetChanged(2);
    ASSERT_TRUE(PumpUntil([&] { return !Dlg.Searching; }));
    EXPECT_EQ(Dlg.CurrentResults(), nullptr);
    Dlg.TargetChanged(1);
    ASSERT_NE(Dlg.CurrentResults(), nullptr);
    EXPECT_EQ(Dlg.CurrentResults()->front()->OtuIndex, 1);
    EXPECT_EQ(Dlg.CurrentResults()->front()->ChronoraName, "Homo sapiens");
    const std::string Last = Server.Requests().back();
    EXPECT_EQ(Last.rfind("GET /taxon/9606 ", 0), 0u);

    // A newer search of a taxon frees the list it replaces; new taxa drop every list.
    Dlg.TargetChanged(0);
    Dlg.SetSearchText("gorilla");
    Dlg.NameSearchActionExecute();
    ASSERT_TRUE(PumpUntil([&] { return !Dlg.Searching; }));
    WaitThreads();
    EXPECT_EQ(TChronoraTaxonData::LiveCount() - Records, 3 + 1 + static_cast<int64_t>(Applied.size()));
    Dlg.SetTaxaNames(Names, 0);
    EXPECT_EQ(Dlg.SearchText, "gorilla");
    EXPECT_EQ(Dlg.Query(1), "9606");
    EXPECT_EQ(TChronoraTaxonData::LiveCount() - Records, static_cast<int64_t>(Applied.size()));
    Dlg.SetSearchText("  ");
    Dlg.NameSearchActionExecute();
    EXPECT_EQ(Dlg.Feedback, MsgSpecifySearchTerm);
    // A failed search says why.
    Server.Script("/names/", {404, ""});
    Dlg.SetSearchText("Nemo");
    Dlg.NameSearchActionExecute();
    ASSERT_TRUE(PumpUntil([&] { return !Dlg.Searching; }));
    EXPECT_EQ(Dlg.Feedback,
              "The search for \"Nemo\" failed with the following message: The divergence-time service answered with "
              "HTTP status 404");
  }
  WaitThreads();
  EXPECT_EQ(TChronoraTaxonData::LiveCount(), Records);
}

// ((Homo,Pan),(Gorilla,Pongo)): Tree Explorer nodes 1-4 the taxa, 5 = (Homo,Pan),
// 6 = (Gorilla,Pongo), 7 the root.
class TFakeTree : public ICalibrationTree {
 public:
  int32_t Focus = 0;
  std::vector<std::string> Names{"Homo_sapiens", "Pan_troglodytes", "Gorilla_gorilla", "Pongo_abelii"};
  std::map<int32_t, std::string> Mapped;
  int32_t NoOfOTUs() const override { return 4; }
  int32_t FocusedNode() const override { return Focus; }
  bool FocusedOnBranch() const override { return false; }
  bool IsRoot(int32_t Node) const override { return Node == 7; }
  bool HoldsOutgroup(int32_t) const override { return false; }
  std::string TaxonName(int32_t Node) const override { return Names.at(static_cast<size_t>(Node - 1)); }
  int32_t FindMrca(const TCalibrationTime&) const override { return 0; }
  void FocusOnNode(int32_t Node) override { Focus = Node; }
  std::vector<int32_t> CalibratedNodeIndices() const override { return {}; }
  void SetCalibratedNodeIndices(const std::vector<int32_t>&) override {}
  void SetShowCalibratedNodeMarkers(bool) override {}
  void UpdateCalibratedNodes(const TCalibrations&, bool) override {}
  void ClearCalibratedNodeMarkers() override {}
  void Repaint(bool) override {}
  void SetMappedName(int32_t Leaf, const std::string& Name) override { Mapped[Leaf] = Name; }
};

TEST_F(ChronoraLookups, MappedTaxaGiveANodeItsPublishedTimeAsACalibration) {
  Server.Script("/mrca/id/", {200, Estimate});
  TFakeTree Tree;
  TCalibrationEditor Editor;
  TStringList Names;
  for (const auto& n : Tree.Names) Names.Add(n);
  TTreeData Data(4, true, false, false);
  Data.SetNode(0, 0, 1);
  Data.SetNode(1, 2, 3);
  Data.SetNode(2, 4, 5);
  Editor.SetAnalysisTaxa(Names, false);
  Editor.SetTreeData(Data, Names);
  Editor.SetTree(&Tree);
  Editor.FinalizeCalibrationFunc = [&](TCalibrationTime& c) {
    auto Leaf = [&](const std::string& n) {
      for (int32_t i = 0; i < 4; ++i)
        if (SameText(ReplaceAll(Tree.Names[static_cast<size_t>(i)], "_", " "), n)) return i;
      return -1;
    };
    const int32_t a = Leaf(c.NodeA), b = Leaf(c.NodeB);
    if (a < 0 || b < 0) return false;
    c.SetNodeIdFromTreeViewFormId(Data.MRCA(a, b) + 4 + 1);
    return true;
  };
  std::vector<std::pair<TChronoraTool, TChronoraPlacement>> Opened;
  TChronoraLookups& L = Editor.Chronora();
  L.ShowTool = [&](TChronoraTool t, TChronoraPlacement p) { Opened.emplace_back(t, p); };
  L.ToolShown = [&](TChronoraTool t) {
    for (const auto& o : Opened)
      if (o.first == t) return true;
    return false;
  };

  // Nothing mapped yet; then a leaf instead of an internal node.
  Tree.Focus = 5;
  L.ChronoraTimeSearchActionExecute();
  EXPECT_EQ(Dialogs.Shown().back().Msg, MsgResolveNamesFirst);
  auto Map = [&](int32_t Leaf, int32_t Id) {
    TChronoraTaxonData r;
    r.NcbiId = Id;
    r.OtuIndex = Leaf - 1;
    r.OtuName = Tree.Names[static_cast<size_t>(Leaf - 1)];
    r.ChronoraName = "taxon " + std::to_string(Id);
    L.UpdateChronoraTaxonData(r);
  };
  Map(1, 9606);
  EXPECT_EQ(Tree.Mapped[1], "<taxon 9606>");
  Tree.Focus = 1;
  L.ChronoraTimeSearchActionExecute();
  EXPECT_EQ(Dialogs.Shown().back().Msg, MsgSelectInternalNode);
  // One lineage only; then both lineages the same service taxon.
  Tree.Focus = 5;
  L.ChronoraTimeSearchActionExecute();
  EXPECT_EQ(Dialogs.Shown().back().Msg, MsgMapBothLineages);
  Map(2, 9606);
  L.ChronoraTimeSearchActionExecute();
  EXPECT_EQ(Dialogs.Shown().back().Msg, MsgTwoDistinctTaxa);
  EXPECT_TRUE(Opened.empty());
  EXPECT_TRUE(Server.Requests().empty());

  // The context menu's service items follow the focus.
  TChronoraMenuState m = L.MenuState();
  EXPECT_TRUE(!m.MapName && m.FetchTime && !m.ClearName && m.ClearAll);
  Tree.Focus = 1;
  m = L.MenuState();
  EXPECT_TRUE(m.MapName && !m.FetchTime && m.ClearName);
  Tree.Focus = 3;
  EXPECT_FALSE(L.MenuState().ClearName);
  // An internal node with a leaf not mapped yet offers both the time
  // search and the name search (which opens on that leaf).
  Tree.Focus = 6;
  m = L.MenuState();
  EXPECT_TRUE(m.MapName && m.FetchTime && !m.EditId && !m.ClearName);
  // "Map NCBI ID" on an internal node opens the search on a leaf of it without a mapped name.
  L.ChronoraNameSearchActionExecute();
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].first, TChronoraTool::SearchDlg);
  EXPECT_EQ(L.NameSearch()->TargetIndex(), 2);
  // "Clear Mapped Name" on an internal node does nothing; on a leaf it clears.
  L.ClearNameMapActionExecute();
  EXPECT_EQ(L.ChronoraTaxonDataCount(), 2);
  Tree.Focus = 2;
  L.ClearNameMapActionExecute();
  EXPECT_EQ(L.ChronoraTaxonDataCount(), 1);
  EXPECT_EQ(Tree.Mapped[2], "");
  Map(2, 9598);

  Tree.Focus = 5;
  L.ChronoraTimeSearchActionExecute();
  ASSERT_EQ(Opened.size(), 2u);
  EXPECT_EQ(Opened[1].first, TChronoraTool::CalibrationDlg);
  ASSERT_TRUE(PumpUntil([&] { return !L.TimeSearch()->Searching; }));
  EXPECT_EQ(Server.Requests().at(0).rfind("GET /mrca/id/9606+9598/json ", 0), 0u);
  L.TimeSearch()->ApplyCalibrationActionExecute();
  ASSERT_EQ(Editor.GetNumCalibrations(), 1);
  const TCalibrationTime& c = *Editor.GetCalibrations().GetCalibration(0);
  EXPECT_EQ(c.GetTreeViewFormIndex(), 5);
  EXPECT_TRUE(c.FromChronora);
  EXPECT_DOUBLE_EQ(c.GetMinTime(), 7.5);
  EXPECT_DOUBLE_EQ(c.GetMaxTime(), 9.3);
  ASSERT_NE(L.CalibrationMap(5), nullptr);
  EXPECT_EQ(L.CalibrationMap(5)->ChronoraId, 207598);
  // Applying again asks before it overwrites; Cancel keeps the first.
  Dialogs.PushReply(mrCancel);
  L.TimeSearch()->ApplyCalibrationActionExecute();
  EXPECT_EQ(Dialogs.Shown().back().Msg,
            "A calibration for the selected node already exists. Overwrite the existing calibration?");
  EXPECT_EQ(Editor.GetNumCalibrations(), 1);
  // Clearing every mapping takes the records out of the calibration's map too.
  L.ClearAllMappedNamesActionExecute();
  EXPECT_FALSE(L.HasChronoraData());
  EXPECT_EQ(L.CalibrationMap(5)->GetCount(), 0);
}

TEST_F(ChronoraLookups, TheNcbiIdOfALeafIsAskedAndLookedUp) {
  Server.Script("/taxon/", {200, R"({"ncbi_id": 9598, "scientific_name": "Pan troglodytes"})"});
  TScopedRecordingFileDialogs Files;
  TFakeTree Tree;
  TCalibrationEditor Editor;
  TStringList Names;
  for (const auto& n : Tree.Names) Names.Add(n);
  TTreeData Data(4, true, false, false);
  Data.SetNode(0, 0, 1);
  Data.SetNode(1, 2, 3);
  Data.SetNode(2, 4, 5);
  Editor.SetAnalysisTaxa(Names, false);
  Editor.SetTreeData(Data, Names);
  Editor.SetTree(&Tree);
  TChronoraLookups& L = Editor.Chronora();
  Tree.Focus = 6;
  L.EditNcbiIdActionExecute();
  EXPECT_EQ(Dialogs.Shown().back().Msg, "NCBI IDs can only be edited for leaf nodes");
  Tree.Focus = 2;
  Files.PushAnswer("chimp");
  L.EditNcbiIdActionExecute();
  EXPECT_EQ(Dialogs.Shown().back().Msg, "NCBI Id must be an integer value");
  EXPECT_EQ(Files.Calls().back().Prompt, "NCBI Id for Pan_troglodytes:");
  Files.PushAnswer("9598");
  L.EditNcbiIdActionExecute();
  ASSERT_NE(L.NameSearch(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !L.NameSearch()->Searching; }));
  EXPECT_EQ(L.NameSearch()->TargetIndex(), 1);
  EXPECT_EQ(L.NameSearch()->SelectedRow, 0);
  EXPECT_TRUE(L.NameSearch()->ApplyNameActionExecute());
  ASSERT_NE(L.TaxonData(1), nullptr);
  EXPECT_EQ(L.TaxonData(1)->NcbiId, 9598);
  EXPECT_EQ(Tree.Mapped[2], "<Pan troglodytes>");
}

}  // namespace
}  // namespace zova
