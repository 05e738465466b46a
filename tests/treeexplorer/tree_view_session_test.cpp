// The tree session file: what a save holds and a load restores, byte
// identity of save, load and save again, the checks of the header, and
// damaged files (cut short, bytes changed) refused without harm.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/errors.h"
#include "common/session_io.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_data.h"
#include "parsimony/parsim_info_services.h"
#include "scratch_dir.h"
#include "treeexplorer/anchored_ml_run.h"
#include "treeexplorer/time_tree_run.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "trees/calibration_records.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using test::FileBytes;
using test::TTestExplorer;

// Where two byte strings first differ (their common length when one is a
// prefix of the other); npos when equal.
size_t FirstDifference(const std::string& A, const std::string& B) {
  if (A == B) return std::string::npos;
  const auto m = std::mismatch(A.begin(), A.end(), B.begin(), B.end());
  return static_cast<size_t>(m.first - A.begin());
}

std::string SaveOf(TTreeViewModel& Model, const std::string& File) {
  std::string msg;
  EXPECT_TRUE(Model.SaveSession(File, msg)) << msg;
  return FileBytes(File);
}

TEST(TreeSession, ADistanceResultSavesLoadsAndSavesAgainToTheSameBytes) {
  test::TTempDir dir;
  TTestExplorer a;
  a.Model.SetData(test::NJResult());
  a.Model.RootOnMidpointChecked = true;
  a.Model.BalancedTreeChecked = false;
  a.Model.InputOrderTreeChecked = true;
  a.Ori.SetOutgroup(3, true);
  a.Ori.SetMarker(2, TNodeMarker{msFilledCircle, 0x0000FF});
  const std::string first = SaveOf(a.Model, dir / "nj.ztsx");
  ASSERT_GT(first.size(), 100u);
  EXPECT_EQ(first.substr(0, 4), "#ZTS");

  TTestExplorer b;
  b.Model.RetrieveSession(dir / "nj.ztsx");
  EXPECT_TRUE(b.Model.FromSessionFile);
  EXPECT_TRUE(b.Model.TreesChanged);
  EXPECT_EQ(b.Model.SessionFileName, dir / "nj.ztsx");
  EXPECT_EQ(b.Ori.NoOfOTUs(), 15);
  EXPECT_TRUE(b.Ori.GetOutgroup(3));
  EXPECT_FALSE(b.Ori.GetOutgroup(4));
  EXPECT_EQ(b.Ori.GetMarker(2).Shape, msFilledCircle);
  EXPECT_EQ(b.Ori.GetMarker(2).Color, 0x0000FFu);
  EXPECT_EQ(b.Ori.GetMarker(5).Shape, msNone);
  EXPECT_TRUE(b.Model.RootOnMidpointChecked);
  EXPECT_FALSE(b.Model.BalancedTreeChecked);
  EXPECT_TRUE(b.Model.InputOrderTreeChecked);
  ASSERT_NE(b.Model.AnalysisInfo(), nullptr);
  EXPECT_EQ(b.Model.AnalysisInfo()->InitialUsrOperation, dtdoNJTree);
  EXPECT_EQ(b.Model.AnalysisInfo()->DataFilename, dir / "nj.ztsx") << "names window titles and export files";
  ASSERT_TRUE(b.Model.AnalysisInfo()->MyDistPack);
  EXPECT_EQ(b.Model.AnalysisInfo()->MyDistPack->GammaParameter, 0.75);
  // The matrix comes back square, mirrored, with a zero diagonal and the
  // woodmouse distances in it.
  const auto c = dtrees_test::LoadCase("dtrees_woodmouse.txt");
  const TDistanceMatrix& d = b.Model.DistanceMatrix();
  ASSERT_EQ(d.NoOfTaxa(), 15);
  for (int32_t i = 0; i < 15; ++i) {
    EXPECT_EQ(d[i][i], 0.0);
    for (int32_t j = 0; j < i; ++j) {
      EXPECT_EQ(d[i][j], d[j][i]);
      EXPECT_EQ(d[i][j], c.D[i][j]);
    }
  }
  EXPECT_EQ(FirstDifference(SaveOf(b.Model, dir / "again.ztsx"), first), std::string::npos);
}

TEST(TreeSession, ATimeTreeSavesAndReopens) {
  // A session whose engine holds an anchored time tree gives the same times
  // back, and saves again to the same bytes.
  test::TTempDir dir;
  TTestExplorer a;
  a.Model.SetData(test::NJResult());
  TTreeList List;
  ASSERT_TRUE(List.ImportFromNewick("(((A:0.5,B:0.5):0.5,C:1):0.5,OUT:1.5);"));
  List.Items(0)->SetIsOutgroupMember(List.OTUNameList().IndexOf("OUT"), true);
  TVelocronComputer& E = *a.Model.VelocronComputer;
  ASSERT_TRUE(E.ComputeVelocronBLens(*List.Items(0), 20));
  TDivTimesArray Min(static_cast<size_t>(E.NumNodes()), 0), Max = Min;
  Min[static_cast<size_t>(E.Root()->des1->index)] = 20;
  Max[static_cast<size_t>(E.Root()->des1->index)] = 40;
  ASSERT_TRUE(E.AnchorClockTree(Min, Max));
  const std::string first = SaveOf(a.Model, dir / "time.ztsx");
  TTestExplorer b;
  b.Model.RetrieveSession(dir / "time.ztsx");
  const TVelocronComputer& R = *b.Model.VelocronComputer;
  ASSERT_EQ(R.NumNodes(), E.NumNodes());
  for (int32_t i = 0; i < E.NumNodes(); ++i) {
    EXPECT_EQ(R.DivTime(i), E.DivTime(i)) << i;
    EXPECT_EQ(R.MaxDivTime(i), E.MaxDivTime(i)) << i;
  }
  EXPECT_EQ(R.ChronoraToNewickString(List.OTUNameList(), true), E.ChronoraToNewickString(List.OTUNameList(), true));
  EXPECT_EQ(FirstDifference(SaveOf(b.Model, dir / "again.ztsx"), first), std::string::npos);
}

// A time tree reopens as it was shown: the axis keeps its title, and the
// outgroup's inner node (no time of its own) keeps showing none.
TEST(TreeSession, ATimeTreeReopensWithItsAxisTitleAndOutgroup) {
  test::TTempDir dir;
  TTestExplorer a;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("((((A:1,B:1):1,C:2):1,D:3):1,(O1:0.5,O2:0.5):3.5);"));
  std::string err;
  ASSERT_TRUE(a.Model.ImportTreeList(std::move(list), "t.nwk", err)) << err;
  a.Ori.SetOutgroup(a.Ori.FindNodeId("O1"), true);
  a.Ori.SetOutgroup(a.Ori.FindNodeId("O2"), true);
  TCalibrations calibrations;
  auto c = std::make_unique<TCalibrationTime>();
  c->NodeA = "A";
  c->NodeB = "D";
  c->SetCalibrationCategory(ccFixedTime);
  c->SetMinTime(30);
  c->SetMaxTime(30);
  ASSERT_TRUE(a.Ori.FinalizeCalibration(*c));
  calibrations.Add(std::move(c));
  a.Model.ComputeDivizezo(&calibrations);
  ASSERT_TRUE(a.Model.IsVelocronTree());
  SaveOf(a.Model, dir / "time.ztsx");
  TTestExplorer b;
  b.Model.RetrieveSession(dir / "time.ztsx");
  ASSERT_TRUE(b.Model.IsVelocronTree());
  EXPECT_EQ(a.Velocron.TimeUnit, "Divergence Time");
  EXPECT_EQ(b.Velocron.TimeUnit, a.Velocron.TimeUnit);
  EXPECT_EQ(b.Velocron.ShowTimeScale, a.Velocron.ShowTimeScale);
  EXPECT_EQ(b.Velocron.ShowDivergenceTimes, a.Velocron.ShowDivergenceTimes);
  ASSERT_EQ(b.Velocron.GetNoOfNodes(), a.Velocron.GetNoOfNodes());
  bool outgroupNode = false;
  for (int32_t i = a.Velocron.NoOfOTUs() + 1; i <= a.Velocron.GetNoOfNodes(); ++i) {
    const std::string clade = test::Clade(a.Velocron, i);
    int32_t j = b.Velocron.NoOfOTUs() + 1;
    while (j <= b.Velocron.GetNoOfNodes() && test::Clade(b.Velocron, j) != clade) ++j;
    ASSERT_LE(j, b.Velocron.GetNoOfNodes()) << clade;
    SCOPED_TRACE(clade);
    EXPECT_EQ(b.Velocron.GetNode(j)->Outgroup, a.Velocron.GetNode(i)->Outgroup);
    EXPECT_NEAR(b.Velocron.GetDivergenceTime(j), a.Velocron.GetDivergenceTime(i), 1e-9);
    if (clade == "O1,O2") {
      outgroupNode = true;
      EXPECT_TRUE(a.Velocron.GetNode(i)->Outgroup);
      EXPECT_NEAR(a.Velocron.GetDivergenceTime(i), 0, 1e-9);
    }
  }
  EXPECT_TRUE(outgroupNode);
}

// A reopened likelihood time tree shows as the run showed it: its root
// focused (the green mark), and its calibrated nodes' labels in the tree,
// so that the Newick export offers them and writes them ('wood',
// 'ingroup'). The session keeps the labels with the engine's tree only.
TEST(TreeSession, AReopenedTimeTreeKeepsItsRootMarkAndNodeLabels) {
  test::TTempDir dir;
  const std::unique_ptr<TCalibrations> calibrations = test::CalibrationsOf({
      "!MRCA='wood' TaxonA='No0909S' TaxonB='No0912S' Distribution=uniform mintime=6 maxtime=8;",
      "!MRCA='ingroup' TaxonA='No0909S' TaxonB='No0906S' Distribution=normal mean=40 stddev=2;",
  });
  TStringList seqs;
  TTestExplorer a;
  a.Model.SetData(test::AnchoredRun(seqs, *calibrations));
  ASSERT_TRUE(a.Model.IsVelocronTree());
  ASSERT_TRUE(a.Velocron.IsFocusedOnRoot());
  TNewickExportOptions offered = a.Model.GetNewickExportOptions();
  ASSERT_TRUE(offered.NodeLabels);
  const std::string newick = a.Model.CurrentTreeNewick(offered);
  ASSERT_NE(newick.find("'wood'"), std::string::npos) << newick;
  ASSERT_NE(newick.find("'ingroup'"), std::string::npos) << newick;
  SaveOf(a.Model, dir / "labels.ztsx");
  TTestExplorer b;
  b.Model.RetrieveSession(dir / "labels.ztsx");
  ASSERT_TRUE(b.Model.IsVelocronTree());
  EXPECT_TRUE(b.Velocron.IsFocusedOnRoot());
  EXPECT_EQ(b.Model.GetNewickExportOptions(), offered);
  EXPECT_EQ(b.Model.CurrentTreeNewick(offered), newick);
  // Recalibrated unchanged, the reopened tree keeps them in its table too.
  const std::string table = a.Model.DivizezoTableLines().Text();
  ASSERT_NE(table.find("\nwood "), std::string::npos) << table;
  TCalibrations again;
  again.Assign(*b.Model.AnalysisInfo()->Calibrations);
  again.ForgetDensitySampling();
  b.Model.RecalibrateDivizezo(again);
  EXPECT_EQ(b.Model.DivizezoTableLines().Text(), table);
  EXPECT_EQ(b.Model.CurrentTreeNewick(offered), newick);
}

TEST(TreeSession, ALikelihoodResultKeepsItsAnalyzer) {
  test::TTempDir dir;
  TStringList seqs;
  TTestExplorer a;
  a.Model.SetData(test::MLResult(seqs));
  ASSERT_NE(a.Model.MLAnalyzer(), nullptr);
  const double lnL = static_cast<double>(a.Model.MLAnalyzer()->GetLogLikelihood());
  const std::string first = SaveOf(a.Model, dir / "ml.ztsx");

  TTestExplorer b;
  b.Model.RetrieveSession(dir / "ml.ztsx");
  ASSERT_NE(b.Model.MLAnalyzer(), nullptr);
  EXPECT_NEAR(static_cast<double>(b.Model.MLAnalyzer()->GetLogLikelihood()), lnL, 1e-9);
  EXPECT_NEAR(b.Ori.GetValue(b.Ori.GetTreeIndex()), lnL, 1e-9) << "the tree's value is the log likelihood";
  EXPECT_TRUE(static_cast<bool>(b.Ori.BLenFunc)) << "the analyzer computes branch lengths for the boxes";
  EXPECT_EQ(FirstDifference(SaveOf(b.Model, dir / "again.ztsx"), first), std::string::npos);
}

// The value of the information window's Ts/Tv row, "missing" without one.
std::string TsTvRow(const TTreeViewModel& Model) {
  for (const TInfoRow& r : Model.TreeInfoRows())
    if (r.Name == "Ts/Tv") return r.Value;
  return "missing";
}

// A and G only under HKY: the frequencies of C and T are 0, so no
// transversion can occur and the Ts/Tv row says n/a (it said "INF"), in the
// window and in the window a saved session opens; the row of ordinary data
// keeps its number.
TEST(TreeSession, ATsTvRatioWithoutAValueIsNotApplicableInTheWindowAndItsSession) {
  test::TTempDir dir;
  TStringList seqs, names;
  for (const char* s : {"AAGGGGAGAA", "AAAAAAGGGA", "AAGAAAGAGA", "AAGAAAAGAG"}) seqs.Add(s);
  for (const char* n : {"t1", "t2", "t3", "t4"}) names.Add(n);
  TTestExplorer a;
  a.Model.SetData(test::MLUserTreeResult(seqs, names, "(t1,t4,(t3,t2));", false, "", gdHKY));
  ASSERT_NE(a.Model.MLAnalyzer(), nullptr);
  EXPECT_EQ(TsTvRow(a.Model), "n/a");
  SaveOf(a.Model, dir / "ag.ztsx");
  TTestExplorer b;
  b.Model.RetrieveSession(dir / "ag.ztsx");
  ASSERT_NE(b.Model.MLAnalyzer(), nullptr);
  EXPECT_EQ(TsTvRow(b.Model), "n/a");

  TStringList ordinary;
  TTestExplorer c;
  c.Model.SetData(test::MLResult(ordinary));
  const std::string Row = TsTvRow(c.Model);
  EXPECT_EQ(Row, "0.5000") << "JC's ratio is 1/2";
}

// The likelihood worker leaves the analyzer as a session load would give
// it: showing the result rebuilds nothing on the user-interface thread (on
// large data that rebuild held up the window's first paint).
TEST(TreeSession, ShowingALikelihoodResultRebuildsNothing) {
  TStringList seqs;
  auto info = test::MLResult(seqs);
  auto* a = dynamic_cast<TMLTreeAnalyzer*>(info->MyMLAnalyzer.get());
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->SessionNormalized());
  const void* Tree = a->MLTree.get();
  TTestExplorer x;
  x.Model.SetData(std::move(info));
  ASSERT_EQ(x.Model.MLAnalyzer(), a);
  EXPECT_EQ(static_cast<const void*>(a->MLTree.get()), Tree);
}

// The bootstrap consensus tree gets its lengths from a copy of the
// analyzer: the window's analyzer keeps the likelihood tree it shows (the
// caption gave its log likelihood as 0.00 once the consensus was fitted).
TEST(TreeSession, FittingTheConsensusLeavesTheShownLikelihoodTree) {
  TStringList seqs;
  auto info = test::MLResult(seqs);
  info->MyTreePack->AddType(ttBootstrap);
  info->MyBootPartitionList = std::make_unique<TPartitionList>(info->NoOfSeqs, 0, false, false);
  info->MyBootPartitionList->AddWithFreq(info->MyOriTreeList->Items(0)->NodeArray(), 0, 1);
  auto* a = dynamic_cast<TMLTreeAnalyzer*>(info->MyMLAnalyzer.get());
  ASSERT_NE(a, nullptr);
  const double lnL = static_cast<double>(a->GetLogLikelihood());
  ASSERT_LT(lnL, 0);
  TTestExplorer x;
  x.Model.SetData(std::move(info));
  ASSERT_TRUE(x.Model.HasBootTree);
  ASSERT_TRUE(static_cast<bool>(x.Boot.BLenFunc));
  // Another topology of the ten taxa (t2 and t6 change places).
  TTreeList Other;
  ASSERT_TRUE(
      Other.ImportFromNewick("((((t1,t6),t3),(t4,t5)),((t2,t7),(t8,(t9,t10))));", &x.Model.AnalysisInfo()->MyOtuNames));
  TTreeData T(Other[0]->NoOfOTUs(), true, false, false);
  T.Assign(*Other[0]);
  EXPECT_GT(x.Boot.BLenFunc(T), 0.0);
  EXPECT_NEAR(static_cast<double>(a->GetLogLikelihood()), lnL, 1e-9);
}

TEST(TreeSession, ParsimonyRowsAreStoredPerTaxonOfTheShownTree) {
  test::TTempDir dir;
  TTestExplorer a;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("((A,B),(C,(D,E)));"));
  std::string err;
  ASSERT_TRUE(a.Model.ImportTreeList(std::move(list), "five.nwk", err)) << err;
  const std::vector<std::string> seqs = {"ACGTA", "ACGTT", "AGGTA", "TGGCA", "TGGCN"};
  TParsimTextMaps maps(seqs, false);
  auto info = std::make_unique<TComputeParsimInfo>();
  info->SetNucData(true);
  info->NoOfSites = 5;
  info->SetSeqs(maps.Rows());
  a.Model.SetAncStateData(std::move(info));
  const std::string first = SaveOf(a.Model, dir / "mp.ztsx");

  TTestExplorer b;
  b.Model.RetrieveSession(dir / "mp.ztsx");
  ASSERT_NE(b.Model.AncStateData(), nullptr);
  const TParsimMapRows& rows = b.Model.AncStateData()->Seqs();
  ASSERT_EQ(rows.NoOfTaxa(), 5);
  ASSERT_EQ(rows.NoOfSites(), 5);
  for (int32_t t = 0; t < 5; ++t)
    for (int32_t s = 0; s < 5; ++s) EXPECT_EQ(rows.Code(t, s), maps.Rows().Code(t, s)) << t << " " << s;
  EXPECT_EQ(b.Ori.GetMaxSiteIndex(), 4);
  EXPECT_EQ(FirstDifference(SaveOf(b.Model, dir / "again.ztsx"), first), std::string::npos);
}

// The bytes of a small valid session.
std::string SmallSession(const test::TTempDir& Dir) {
  TTestExplorer a;
  a.Model.SetData(test::NJResult());
  return SaveOf(a.Model, Dir / "small.ztsx");
}

void ExpectRefused(const std::string& File, const std::string& Start) {
  TTestExplorer b;
  try {
    b.Model.RetrieveSession(File);
    FAIL() << "read " << File;
  } catch (const EZovaError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(Start, 0), 0u) << e.what();
  }
  EXPECT_EQ(b.Ori.NoOfOTUs(), 0) << "nothing half-read stays";
  EXPECT_EQ(b.Model.AnalysisInfo(), nullptr);
  EXPECT_FALSE(b.Model.IsLoadingSession);
}

TEST(TreeSession, HeadersAreChecked) {
  test::TTempDir dir;
  const std::string good = SmallSession(dir);
  auto withInt = [&](size_t At, int32_t Value) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[At + i] = static_cast<char>((static_cast<uint32_t>(Value) >> (8 * i)) & 0xFF);
    test::WriteBytes(dir / "x.ztsx", s);
    return dir / "x.ztsx";
  };
  ExpectRefused(dir / "missing.ztsx", "The specified tree session file does not exist: ");
  ExpectRefused(withInt(0, 0x534C5A23), MsgNotATreeSession);  // "#ZLS"
  ExpectRefused(withInt(4, 603), "This session file was created with ZOVA 6 and cannot be opened");
  ExpectRefused(withInt(4, 450), "This session file was created with Unknown and cannot be opened");
  ExpectRefused(withInt(4, 1211), "This tree session was written by a newer version of ZOVA (session version 1211)");
  ExpectRefused(withInt(12, 9), "Damaged session data: the content flags 9");
  test::WriteBytes(dir / "empty.ztsx", "");
  ExpectRefused(dir / "empty.ztsx", "Damaged session data");
}

// A likelihood session (with its analyzer record) and a parsimony one (with
// the per-taxon state rows).
std::string LikelihoodSession(const test::TTempDir& Dir) {
  TStringList seqs;
  TTestExplorer a;
  a.Model.SetData(test::MLResult(seqs));
  return SaveOf(a.Model, Dir / "ml.ztsx");
}

std::string ParsimonySession(const test::TTempDir& Dir) {
  TTestExplorer a;
  auto list = std::make_unique<TTreeList>();
  EXPECT_TRUE(list->ImportFromNewick("((A,B),(C,(D,E)));"));
  std::string err;
  EXPECT_TRUE(a.Model.ImportTreeList(std::move(list), "five.nwk", err)) << err;
  TParsimTextMaps maps({"ACGTA", "ACGTT", "AGGTA", "TGGCA", "TGGCN"}, false);
  auto info = std::make_unique<TComputeParsimInfo>();
  info->SetNucData(true);
  info->NoOfSites = 5;
  info->SetSeqs(maps.Rows());
  a.Model.SetAncStateData(std::move(info));
  return SaveOf(a.Model, Dir / "mp.ztsx");
}

// Every position is tried when ZOVA_EVERY_BYTE is set (for the sanitizer
// runs); otherwise about a hundred spread over the file.
size_t DamageStride(size_t Size) { return std::getenv("ZOVA_EVERY_BYTE") ? 1 : std::max<size_t>(1, Size / 100); }

TEST(TreeSession, DamagedSessionsAreRefusedWithoutHarm) {
  test::TTempDir dir;
  for (const std::string& good : {SmallSession(dir), LikelihoodSession(dir), ParsimonySession(dir)}) {
    SCOPED_TRACE(good.size());
    const size_t stride = DamageStride(good.size());
    // Cut short anywhere: refused, never read past the end.
    for (size_t cut = 0; cut < good.size(); cut += stride) {
      test::WriteBytes(dir / "cut.ztsx", good.substr(0, cut));
      TTestExplorer b;
      EXPECT_THROW(b.Model.RetrieveSession(dir / "cut.ztsx"), EZovaError) << cut;
      EXPECT_EQ(b.Ori.NoOfOTUs(), 0);
    }
    // A changed byte anywhere: either read (the byte was a value) or refused
    // with a message; never a crash or a runaway allocation.
    for (size_t at = 0; at < good.size(); at += stride) {
      for (uint8_t flip : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x01}}) {
        std::string s = good;
        s[at] = static_cast<char>(static_cast<uint8_t>(s[at]) ^ flip);
        test::WriteBytes(dir / "flip.ztsx", s);
        TTestExplorer b;
        try {
          b.Model.RetrieveSession(dir / "flip.ztsx");
        } catch (const EZovaError&) {
          EXPECT_EQ(b.Ori.NoOfOTUs(), 0) << at;
        }
      }
    }
  }
}

TEST(TreeSession, AFailedSaveKeepsThePreviousFile) {
  test::TTempDir dir;
  const std::string previous = SmallSession(dir);
  TTestExplorer a;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("((A,B),(C,D));"));
  std::string err;
  ASSERT_TRUE(a.Model.ImportTreeList(std::move(list), "four.nwk", err));
  // Parsimony rows for fewer taxa than the tree: the save fails half-way.
  const std::vector<std::string> seqs = {"ACGT", "ACGT"};
  TParsimTextMaps maps(seqs, false);
  auto info = std::make_unique<TComputeParsimInfo>();
  info->NoOfSites = 4;
  info->SetSeqs(maps.Rows());
  a.Model.SetAncStateData(std::move(info));
  std::string msg;
  EXPECT_FALSE(a.Model.SaveSession(dir / "small.ztsx", msg));
  EXPECT_EQ(msg, "The parsimony data do not match the tree");
  EXPECT_EQ(FileBytes(dir / "small.ztsx"), previous);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"small.ztsx"}) << "no half-written file is left";
  // An empty window has nothing to save.
  TTestExplorer empty;
  EXPECT_FALSE(empty.Model.SaveSession(dir / "none.ztsx", msg));
  EXPECT_EQ(msg, "There is no tree to save");
}

TEST(TreeSession, PlatformCodesDecideTheWidthOfExtendedValues) {
  // The same session as a platform with 8-byte extended values wrote it:
  // platform code 2 and the engine block in doubles.
  test::TTempDir dir;
  const std::string good = SmallSession(dir);
  std::ostringstream engine10;
  TVelocronComputer().WriteToFile(engine10);
  using namespace session_io;
  std::ostringstream engine8;
  WriteInt32(engine8, -1);
  WriteDouble(engine8, 0);
  WriteBool(engine8, false);
  WriteBool(engine8, true);
  WriteInt32(engine8, 0);
  WriteDouble(engine8, 1.0);
  WriteInt32(engine8, 0);
  WriteInt32(engine8, 0);
  WriteBool(engine8, false);
  WriteDouble(engine8, 2.5);  // a z value this program would not write
  WriteBool(engine8, false);
  WriteInt32(engine8, 0);
  for (int i = 0; i < 4; ++i) WriteDouble(engine8, 0);
  WriteBool(engine8, false);
  WriteDouble(engine8, 20);
  for (int i = 0; i < 7; ++i) WriteInt32(engine8, 0);
  WriteDouble(engine8, 1.0);
  WriteBool(engine8, false);
  WriteBool(engine8, false);
  std::string narrow = good.substr(0, good.size() - engine10.str().size()) + engine8.str();
  narrow[8] = 2;
  test::WriteBytes(dir / "narrow.ztsx", narrow);
  TTestExplorer b;
  b.Model.RetrieveSession(dir / "narrow.ztsx");
  EXPECT_DOUBLE_EQ(static_cast<double>(b.Model.VelocronComputer->FZValue), 2.5);
  // Read as 10-byte values, the same bytes are damage.
  narrow[8] = 6;
  test::WriteBytes(dir / "narrow.ztsx", narrow);
  ExpectRefused(dir / "narrow.ztsx", "Damaged session data");
}

TEST(TreeSession, RecordsThisProgramCannotShowAreRefusedByName) {
  test::TTempDir dir;
  TTestExplorer a;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("((A:1,B:2):1,(C:1,D:1):1);"));
  std::string err;
  ASSERT_TRUE(a.Model.ImportTreeList(std::move(list), "four.nwk", err));
  std::ostringstream box;
  a.Ori.WriteToFile(box);
  using namespace session_io;
  std::ostringstream lbs;
  WriteInt32(lbs, TreeSessionMagic);
  WriteInt32(lbs, 1210);
  WriteInt32(lbs, 6);
  WriteInt32(lbs, 0);
  lbs << box.str();
  for (int t = 0; t < 4; ++t) {
    WriteByte(lbs, 0);
    WriteInt32(lbs, 0);
  }
  WriteInt32(lbs, 3);
  WriteByte(lbs, 1);
  test::WriteBytes(dir / "lbs.ztsx", lbs.str());
  // A little-bootstraps time tree whose records are missing is damaged.
  ExpectRefused(dir / "lbs.ztsx", "Damaged session data: ");
}

}  // namespace
}  // namespace zova
