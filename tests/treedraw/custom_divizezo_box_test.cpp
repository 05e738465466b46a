// The time-tree box: the step of its time axis (hand-computed table), the
// times and error bars it asks of the time tree, the drawing (time axis from
// the tips, node times, the outgroup level with the tips) and its session
// record with the time tree's own record behind it. Also the divergence-time
// labels of every tree control, which the box relies on.

#include "treedraw/custom_divizezo_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "common/errors.h"
#include "common/number_format.h"
#include "treebox_test_support.h"
#include "treedraw_test_support.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using namespace test;

// A time tree whose node k has the time Base + k and the range Base + k -
// Spread .. Base + k + Spread; its record is "LBS <base>".
class TFakeTimeTree : public TLittleBootstrapsDivizezo {
 public:
  explicit TFakeTimeTree(double IngroupRoot, double Base = 100) : FIngroupRoot(IngroupRoot), FBase(Base) {}
  double DivTime(int32_t NodeId) const override {
    Asked.push_back(NodeId);
    return FBase + NodeId;
  }
  double MinTime(int32_t NodeId) const override { return DivTime(NodeId) - Spread; }
  double MaxTime(int32_t NodeId) const override { return DivTime(NodeId) + Spread; }
  void ErrorBarHeight(int32_t NodeId, double& err0, double& err1) const override {
    Asked.push_back(NodeId);
    err0 = Spread;
    err1 = 2 * Spread;
  }
  double GetIngroupRootDivTime() const override { return FIngroupRoot; }
  bool HasCalibrations() const override { return Calibrations != nullptr; }
  void SetCalibrations(TCalibrations* Value) override { Calibrations = Value; }
  std::string GetNewickNoOutgroup(bool UseDivTimes) const override {
    return UseDivTimes ? "(A:20,B:20);" : "(A:0.4,B:0.4);";
  }
  bool SaveToSessionFile(std::ostream& F) const override {
    if (!CanSave) return false;
    F << "LBS " << FBase << ' ';
    return true;
  }
  int32_t GetNumOtus() const override { return 2; }
  void GetTreeData(TTreeData&) const override {}
  double TimeFactor() const override { return 0; }

  mutable std::vector<int32_t> Asked;
  double Spread = 0.25;
  bool CanSave = true;
  TCalibrations* Calibrations = nullptr;

 private:
  double FIngroupRoot;
  double FBase;
};

// Reads what TFakeTimeTree writes; anything else is refused.
std::unique_ptr<TLittleBootstrapsDivizezo> ReadFakeTimeTree(std::istream& F, int32_t, bool, int32_t NoOfOtus,
                                                            const TStringList& Names) {
  std::string Tag;
  double Base = 0;
  if (!(F >> Tag >> Base) || Tag != "LBS") throw EZovaError("not a time tree");
  if (NoOfOtus != Names.Count()) throw EZovaError("names and count differ");
  return std::make_unique<TFakeTimeTree>(2.0, Base);
}

// A time-tree box that records what it draws.
class TRecordedTimeTreeBox : public TCustomDivizezoDrawing {
 public:
  explicit TRecordedTimeTreeBox(std::unique_ptr<TLittleBootstrapsDivizezo> Tree)
      : TTreeDrawing(tttCustomDivizezoBox), TCustomDivizezoDrawing(std::move(Tree)) {
    InstallRenderer(tdtCanvas, std::make_unique<TRecordingRenderer>(&Calls));
    SetPixelsPerOTU(20);
  }
  void DrawAll() {
    Refresh();
    Calls.clear();
    SetClientSize(std::max(BoxWidth(), 1), std::max(BoxHeight(), 1));
    Canvas().ClipRect = TRect{0, 0, std::max(BoxWidth(), 1), std::max(BoxHeight(), 1)};
    DrawTree();
  }
  std::vector<TRecordedCall> Calls;
};

// A time tree of three taxa: (A,B) is the ingroup, 2 time units deep; the
// outgroup C hangs from the root on a short branch.
constexpr char TimeTreeNewick[] = "((A:2,B:2):1,C:1);";

std::unique_ptr<TTreeList> TimeTreeList() {
  auto L = ListOf(TimeTreeNewick);
  for (int32_t i = 0; i < L->NoOfOTUs(); ++i) L->Items(0)->SetIsOutgroupMember(i, L->GetOTUName(i) == "C");
  return L;
}

struct TReaderInstalled {
  TReaderInstalled() { SetLittleBootstrapsReader(ReadFakeTimeTree); }
  ~TReaderInstalled() { SetLittleBootstrapsReader({}); }
};

TEST(TimeTreeBox, TheTimeStepIsAFifthOfTheRootTimeOnTheOneTwoFiveSeries) {
  // Root time, tick, its text with LatestTime 0 and 2000 (decimals of the tick).
  struct TCase {
    double RootTime, Tick;
    const char* Text;
    const char* TextFrom2000;
  };
  const TCase Cases[] = {
      {100, 20, "20", "2020"},       {37, 5, "5", "2005"},         {45, 10, "10", "2010"},
      {0.6, 0.1, "0.10", "2000.10"}, {7000, 1000, "1000", "3000"}, {125, 20, "20", "2020"},  // 2.5 -> 2
      {18, 5, "5", "2005"},          {38, 10, "10", "2010"},                                 // 7.6 rounds to 8
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.RootTime);
    TCustomDivizezoDrawing Box(std::make_unique<TFakeTimeTree>(c.RootTime));
    EXPECT_NEAR(Box.TimeValue, c.Tick, c.Tick * 1e-12);
    EXPECT_NEAR(Box.TimeTick, c.Tick, c.Tick * 1e-12);
    EXPECT_EQ(Box.TimeText, c.Text);
    Box.LatestTime = 2000;
    EXPECT_NEAR(Box.GetBestTimeScale(), c.Tick, c.Tick * 1e-12);
    EXPECT_EQ(Box.TimeText, c.TextFrom2000);
  }
  // No time tree, or a root time whose fifth is below 1e-14: no step, and
  // the tick and its text stay as they were.
  TCustomDivizezoDrawing Empty(nullptr);
  EXPECT_EQ(Empty.TimeValue, 0.0);
  Empty.TimeTick = 3;
  Empty.TimeText = "3";
  EXPECT_EQ(Empty.GetBestTimeScale(), 0.0);
  TCustomDivizezoDrawing Tiny(std::make_unique<TFakeTimeTree>(4e-14));
  EXPECT_EQ(Tiny.TimeValue, 0.0);
  EXPECT_EQ(Tiny.TimeTick, 0.0);
  EXPECT_EQ(Empty.TimeTick, 3.0);
  EXPECT_EQ(Empty.TimeText, "3");
}

TEST(TimeTreeBox, TimesAndErrorBarsComeFromTheTimeTreeByZeroBasedNode) {
  auto Owned = std::make_unique<TFakeTimeTree>(2.0);
  TFakeTimeTree& Tree = *Owned;
  TCustomDivizezoDrawing Box(std::move(Owned));
  Tree.Asked.clear();
  EXPECT_EQ(Box.MinTime(1), 99.75);
  EXPECT_EQ(Box.MaxTime(1), 100.25);
  EXPECT_EQ(Box.DivTime(5), 104.0);
  EXPECT_EQ(Tree.Asked, (std::vector<int32_t>{0, 0, 4}));
  // The control's callbacks are the box's.
  EXPECT_EQ(Box.DivTimeFunc(3), 102.0);
  EXPECT_EQ(Box.MinTimeFunc(3), 101.75);
  EXPECT_EQ(Box.MaxTimeFunc(3), 102.25);
  double e0 = 0, e1 = 0;
  Box.HeightErrBarProc(4, e0, e1);
  EXPECT_EQ(e0, 0.25);
  EXPECT_EQ(e1, 0.5);
  EXPECT_EQ(Tree.Asked.back(), 3);

  // The Newick text has relative times until a calibration list is attached.
  EXPECT_EQ(Box.GetNewickNoOutgroup(), "(A:0.4,B:0.4);");
  auto* Calibrations = reinterpret_cast<TCalibrations*>(&Tree);  // only its address is kept
  Box.SetCalibrations(Calibrations);
  EXPECT_EQ(Tree.Calibrations, Calibrations);
  EXPECT_EQ(Box.GetNewickNoOutgroup(), "(A:20,B:20);");

  TCustomDivizezoDrawing Empty(nullptr);
  EXPECT_EQ(Empty.MinTime(1), -1.0);
  EXPECT_EQ(Empty.MaxTime(1), -1.0);
  EXPECT_EQ(Empty.DivTime(1), -1.0);
  Empty.ErrBarBounds(1, e0, e1);
  EXPECT_EQ(e0, -1.0);
  EXPECT_EQ(e1, -1.0);
  EXPECT_EQ(Empty.GetNewickNoOutgroup(), "");
  Empty.SetCalibrations(Calibrations);  // nothing to hand it to
}

TEST(TimeTreeBox, DrawsATimeAxisFromTheTipsNodeTimesAndTheOutgroupLevelWithTheTips) {
  TRecordedTimeTreeBox Box(std::make_unique<TFakeTimeTree>(2.0));
  ASSERT_TRUE(Box.SetTreeList(TimeTreeList(), false));
  EXPECT_FALSE(Box.GetShowBLen());
  EXPECT_FALSE(Box.ShowRoot);
  EXPECT_FALSE(Box.ShowScale);
  Box.LatestTime = 10;
  Box.DrawAll();
  const TpNode A = NodeByName(Box, "A");
  const TpNode C = NodeByName(Box, "C");
  ASSERT_TRUE(A && C);
  EXPECT_EQ(Box.OutgroupNode(), C->Index);
  // C's branch ends at time 2 below the root; it is drawn at the tips.
  EXPECT_EQ(C->Position.X, A->Position.X);

  // Step 0.5 (a fifth of 2), labels with one decimal, counting from the tips
  // (time 10) to the ingroup root (time 12).
  EXPECT_DOUBLE_EQ(Box.TimeValue, 0.5);
  EXPECT_EQ(Box.TimeFactor, 1.0);
  std::map<std::string, int32_t> x;
  std::map<std::string, TGraphicsColor> colour;
  for (const auto& c : Box.Calls)
    if (c.Kind == "text") {
      x[c.Text] = c.Points[0].X + Box.TextWidth(c.Text) / 2;
      colour[c.Text] = c.Font.Color;
    }
  for (const char* label : {"10.0", "10.5", "11.0", "11.5", "12.0"}) ASSERT_TRUE(x.count(label)) << label;
  EXPECT_FALSE(x.count("12.5"));
  EXPECT_NEAR(x["10.0"], Box.GetLeftMargin() + A->Position.X, 1);
  EXPECT_NEAR(x["12.0"], Box.GetLeftMargin() + A->Anc->Position.X, 1);

  // Every inner node but the root carries its time from the time tree (node
  // i is the time tree's node i - 1), in the times font.
  const int32_t Ingroup = A->Anc->Index;
  const std::string Time = FormatFixed(100 + Ingroup - 1, Box.DivTimeDecimals);
  ASSERT_TRUE(x.count(Time)) << Time;
  EXPECT_GT(x[Time], Box.GetLeftMargin() + A->Anc->Position.X);
  EXPECT_EQ(colour[Time], Box.TimesFont().Color);
  EXPECT_FALSE(x.count(FormatFixed(100 + Box.GetNoOfNodes() - 1, Box.DivTimeDecimals)));
}

TEST(TimeTreeBox, DivergenceTimeLabelsOfAnyTreeControl) {
  // Without a time callback every label reads 0; the outgroup's node, with
  // no time of its own, shows none.
  TRecordedDrawing d;
  LoadNewick(d, "(((a:1,b:1):1,c:2):1,(d:1,e:1):2);", true);
  d.ShowDivergenceTimes = true;
  d.Refresh();
  const TpNode Outgroup = NodeByName(d, "d")->Anc;
  Outgroup->Outgroup = true;
  d.DrawAll();
  int32_t Zeros = 0;
  for (const auto& c : d.CallsOf("text"))
    if (c.Text == "0.00") {
      ++Zeros;
      EXPECT_NE(c.Font.Color, 0xC0C0C0u);
    }
  EXPECT_EQ(Zeros, 2);  // the two ingroup nodes below the root
  // No focused node: the range of its time is 0.
  EXPECT_EQ(d.GetMinDivergenceTime(), 0.0);
  d.MaxTimeFunc = [](int32_t Index) { return 10.0 * Index; };
  d.FocusOnNode(NodeByName(d, "a")->Anc->Index);
  EXPECT_EQ(d.GetMaxDivergenceTime(), 10.0 * NodeByName(d, "a")->Anc->Index);
  EXPECT_EQ(d.GetMinDivergenceTime(), 0.0);  // no callback
}

TEST(TimeTreeBox, TheSessionRecordCarriesTheTimeTreeBehindTheTreeBoxRecord) {
  TReaderInstalled Reader;
  auto Owned = std::make_unique<TFakeTimeTree>(2.0, 7);
  TFakeTimeTree& Tree = *Owned;
  TCustomDivizezoDrawing Box(std::move(Owned));
  ASSERT_TRUE(Box.SetTreeList(TimeTreeList(), false));
  std::ostringstream Out;
  Box.WriteToFile(Out);
  const std::string Bytes = Out.str();
  ASSERT_EQ(Bytes.substr(Bytes.size() - 6), "LBS 7 ");

  {  // Read into a box made without a time tree, as the session reader does.
    TCustomDivizezoDrawing Read(nullptr);
    std::istringstream In(Bytes);
    ASSERT_TRUE(Read.ReadFromFile(In, 1210, true));
    EXPECT_EQ(Read.NoOfOTUs(), 3);
    EXPECT_EQ(Read.DivTime(2), 8.0);
    const TpNode C = NodeByName(Read, "C");
    ASSERT_TRUE(C);
    EXPECT_TRUE(C->Outgroup);
    EXPECT_FALSE(NodeByName(Read, "A")->Outgroup);
  }
  {  // A damaged time tree: false, the tree box part stays loaded.
    TCustomDivizezoDrawing Read(nullptr);
    std::istringstream In(Bytes.substr(0, Bytes.size() - 6) + "XYZ 7 ");
    EXPECT_FALSE(Read.ReadFromFile(In, 1210, true));
    EXPECT_EQ(Read.NoOfOTUs(), 3);
    EXPECT_EQ(Read.NoOfTrees(), 1);
    EXPECT_EQ(Read.GetLbsTree(), nullptr);
    EXPECT_EQ(Read.DivTime(1), -1.0);
  }
  {  // A damaged tree box record raises, as the tree box's reader does.
    TCustomDivizezoDrawing Read(nullptr);
    std::istringstream In(Bytes.substr(0, 40));
    EXPECT_THROW(Read.ReadFromFile(In, 1210, true), EFileError);
  }
  SetLittleBootstrapsReader({});
  {  // Without a reader of time trees the time tree cannot be read.
    TCustomDivizezoDrawing Read(nullptr);
    std::istringstream In(Bytes);
    EXPECT_FALSE(Read.ReadFromFile(In, 1210, true));
    EXPECT_EQ(Read.NoOfOTUs(), 3);
  }

  // A time tree that cannot be written, or none, fails the save by name.
  Tree.CanSave = false;
  std::ostringstream Failed;
  try {
    Box.WriteToFile(Failed);
    ADD_FAILURE() << "no error";
  } catch (const EFileError& e) {
    EXPECT_STREQ(e.what(), MsgSaveCustomDivizezoBoxFailed);
  }
  TCustomDivizezoDrawing Empty(nullptr);
  ASSERT_TRUE(Empty.SetTreeList(TimeTreeList(), false));
  std::ostringstream None;
  EXPECT_THROW(Empty.WriteToFile(None), EFileError);
}

}  // namespace
}  // namespace zova
