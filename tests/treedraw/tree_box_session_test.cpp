// The tree box record of tree session files: the writer against the layout
// built by hand, round trips of everything the box keeps, records of older
// versions, and damaged records.

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "common/errors.h"
#include "treebox_test_support.h"
#include "treedraw/tree_box.h"
#include "treedraw_test_support.h"
#include "trees/session_bytes.h"
#include "trees/tree_session.h"

namespace zova {
namespace {

using namespace test;

// The record of a box over the tree list written as List, laid out as the
// layout table gives it; Version picks which fields are present.
struct TBoxRecord {
  int32_t Version = 16;
  int32_t SessionVersion = 1210;
  bool LatestTime = true;
  int32_t NoOfTrees = 1;
  int32_t NoOfOTUs = 4;
  std::string ListBytes;
  int32_t TreeIndex = 1;
  int32_t CondenseValue = 50;
  double PixelsPerUnit = 0;
  int32_t Width = 400;
  uint8_t TreeStyle = 0;
  std::string ScaleText;
  int32_t Attribs = 1;  // with the subtree attributes appended by hand
  std::string AttribBytes;
  int32_t GroupOfFirstTip = -1;
  std::string GroupBytes;  // G and the records
  int32_t CalibratedNode = 3;
  int32_t CharStateFontNameLength = -1;  // -1: "Courier"

  std::string Bytes() const {
    TBytes b;
    b.I(NoOfTrees);
    b.I(NoOfOTUs);
    b.s += ListBytes;
    b.I(0);  // no consensus tree
    b.I(TreeIndex);
    for (int k = 0; k < 2; ++k)
      for (int32_t i = 0; i <= NoOfTrees; ++i) b.B(i == TreeIndex ? 1 : 0);
    b.I(0), b.I(0), b.I(0), b.I(2);  // decimals: frequency, value, value 2, branch length
    b.I(CondenseValue), b.I(50);     // condense, consensus cut-offs
    b.D(PixelsPerUnit);
    b.I(Width), b.I(Width);  // tree widths
    b.I(24), b.I(8), b.I(300), b.I(0), b.I(20), b.I(0);
    b.B(0);           // support position
    b.I(12), b.I(4);  // support margin
    b.D(0), b.D(0), b.D(0);
    b.D(0.05);  // branch length cut-off
    b.B(1);     // bipAboveBranch
    b.D(0.1), b.D(0.02), b.D(0), b.D(0), b.D(2.5);
    if (LatestTime) b.D(2020.5);
    b.S(ScaleText), b.S("subs"), b.S(""), b.S("Ma");
    b.B(TreeStyle), b.B(0), b.B(0), b.B(0), b.B(1), b.B(0), b.B(0);  // style .. align caption
    b.B(1), b.B(0);                                                  // base: names, markers
    b.B(1), b.B(1), b.B(1), b.B(0), b.B(0);                          // show: lengths .. sampling scale
    b.I(40);                                                         // saved condense cut-off
    b.I(Attribs);
    for (int k = 0; k < 5; ++k) b.I(0);
    b.I(Version);
    if (Version >= 1)
      b.I(Attribs);
    else
      b.I(0);
    b.B(1);  // ShowRoot (or the skipped byte)
    b.B(0);
    for (int k = 0; k < 2; ++k) b.I(0x123456), b.I(2), Style(b, 2);  // branch pen, psDot
    b.S("Liberation Serif"), b.I(0x0000FF), b.I(13), Style(b, 2);    // taxon font, italic
    b.I(0xFFFFFF), Style(b, 0);                                      // fill brush
    b.s += AttribBytes;
    if (SessionVersion >= 1007) {
      b.I(NoOfTrees + 1);
      for (int32_t i = 0; i <= NoOfTrees; ++i) b.I(0);
      b.I(3), b.I(NoOfTrees + 1);
      for (int32_t k = 0; k < 3 * (NoOfTrees + 1); ++k) b.B(0);
    }
    if (Version >= 6) {
      for (int32_t i = 0; i < NoOfOTUs; ++i) b.I(i == 0 ? GroupOfFirstTip : -1);
      if (GroupBytes.empty())
        b.I(0);
      else
        b.s += GroupBytes;
    }
    if (Version >= 8) b.B(1), b.B(0);
    b.I(0), b.I(1), Style(b, 0);  // scale pen
    b.S("Arial"), b.I(0), b.I(9), Style(b, 0);
    b.S("Arial"), b.I(0), b.I(10), Style(b, 1);
    if (CharStateFontNameLength < 0)
      b.S("Courier");
    else
      b.I(CharStateFontNameLength), b.s += std::string(static_cast<size_t>(CharStateFontNameLength), 'x');
    b.I(0), b.I(8), Style(b, 0);
    if (Version >= 2) b.B(1);  // force linearized
    if (Version >= 13) {
      b.B(1);  // times
      b.D(0);  // divergence time
      b.I(1), b.I(CalibratedNode);
      b.B(1), b.D(2.5);  // time factor
      b.B(1), b.B(1), b.B(2), b.I(80), b.I(16), b.I(3);
      b.S("Arial"), b.I(0), b.I(9), Style(b, 0);
      if (SessionVersion >= 1003) b.B(0);
      b.S("Arial"), b.I(0), b.I(9), Style(b, 0);
      b.B(1);
    }
    if (Version >= 15) b.B(0), b.B(1), b.B(1), b.B(0), b.B(0);
    return b.s;
  }
  void Style(TBytes& b, int32_t v) const {
    if (SessionVersion >= 703)
      b.I(v);
    else
      b.B(static_cast<uint8_t>(v));
  }
};

std::string ListBytesOf(const std::string& Newick) {
  auto L = ListOf(Newick);
  std::ostringstream out;
  L->WriteToFile(out);
  return out.str();
}

// A list whose tree holds Support on one branch, of at most MaxStats.
// A Frequency of -1 keeps the tree's own.
std::string ListWithSupport(double Support, double MaxStats = 100, double Frequency = -1) {
  auto L = ListOf("((A:1,B:2)90:1,(C:1,D:1)80:2);");
  L->Items(0)->SetIsStats(true);
  L->SetMaxStats(MaxStats);
  L->Items(0)->SetStats(4, Support);
  if (Frequency != -1) L->Items(0)->Freq = Frequency;
  std::ostringstream out;
  L->WriteToFile(out);
  return out.str();
}

TBoxRecord SimpleRecord() {
  TBoxRecord r;
  r.ListBytes = ListBytesOf("((A:1,B:2):1,(C:1,D:1):2);");
  return r;
}

void ExpectDamaged(const std::string& Bytes, int32_t SessionVersion, const std::string& What) {
  TTreeBoxDrawing Box(tttOriTree);
  ASSERT_TRUE(Box.SetTreeList(ListOf("((A,B),(C,D));"), false));
  std::istringstream in(Bytes);
  try {
    Box.ReadFromFile(in, SessionVersion);
    ADD_FAILURE() << "accepted";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find("Damaged session data: "), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(What), std::string::npos) << e.what();
  }
  EXPECT_EQ(Box.NoOfTrees(), 0) << "the box is left empty";
  EXPECT_EQ(Box.GetTreeList(), nullptr);
  EXPECT_EQ(Box.SubtreeAttribCount(0) + Box.SubtreeAttribCount(1), 0);
}

TEST(TreeBoxRecord, ReadsTheLayoutOfEveryVersionFieldByField) {
  struct TRow {
    int32_t Version, SessionVersion;
    bool LatestTime;
  };
  // Versions 16 and 14 carry the latest time, 12 does not; 5 has no groups,
  // attribute switches, times or gene duplications.
  const TRow Rows[] = {{16, 1210, true}, {14, 1210, true}, {12, 1210, false}, {5, 1210, false}};
  for (const TRow& r : Rows) {
    SCOPED_TRACE(r.Version);
    TBoxRecord rec = SimpleRecord();
    rec.Version = r.Version;
    rec.SessionVersion = r.SessionVersion;
    rec.LatestTime = r.LatestTime;
    rec.ScaleText = "0,25";
    TTreeBoxDrawing Box(tttOriTree);
    std::istringstream in(rec.Bytes());
    ASSERT_TRUE(Box.ReadFromFile(in, r.SessionVersion));
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "every byte read";
    EXPECT_EQ(Box.SessionReadVersion(), r.Version);
    EXPECT_EQ(Box.NoOfTrees(), 1);
    EXPECT_EQ(Box.DataSource(), "ZTS");
    EXPECT_EQ(Box.BLenDecimals, 2);
    EXPECT_EQ(Box.BLenPosition, bipAboveBranch);
    EXPECT_DOUBLE_EQ(Box.GetBLenCutoff(), 0.05);
    EXPECT_DOUBLE_EQ(Box.TimeFactor, r.Version >= 13 ? 2.5 : 2.5);
    EXPECT_DOUBLE_EQ(Box.LatestTime, r.LatestTime ? 2020.5 : 0.0);
    EXPECT_EQ(Box.ScaleText, "0.25") << "a decimal comma is read";
    EXPECT_EQ(Box.ScaleUnit, "subs");
    EXPECT_EQ(Box.TimeUnit, "Ma");
    EXPECT_EQ(Box.BranchPen, (TTreePen{psDot, 2, 0x123456}));
    EXPECT_EQ(Box.OTU_Font().Name, "Liberation Serif");
    EXPECT_TRUE(Box.OTU_Font().Style.Contains(fsItalic));
    EXPECT_EQ(Box.AttribList[0]->LinePen.Color, 0x123456u) << "the base attribute follows the branch pen";
    EXPECT_EQ(Box.ForceLinearized, r.Version >= 2);
    EXPECT_EQ(Box.CalibratedNodeIndices, r.Version >= 13 ? std::vector<int32_t>{3} : std::vector<int32_t>{});
    EXPECT_EQ(Box.ShowSpeciationMarkers, r.Version >= 15);
    EXPECT_EQ(NodeByName(Box, "A")->Anc, NodeByName(Box, "B")->Anc);
  }
}

// Whether the latest time is stored follows the record's own version, not
// the version of the record read before into the same box.
TEST(TreeBoxRecord, TheLatestTimeFollowsTheRecordsOwnVersion) {
  TTreeBoxDrawing Box(tttOriTree);
  double Latest = 0;  // a record without the field keeps what the box had
  for (int32_t Version : {12, 16, 12, 14}) {
    SCOPED_TRACE(Version);
    TBoxRecord rec = SimpleRecord();
    rec.Version = Version;
    rec.LatestTime = Version >= 14;
    std::istringstream in(rec.Bytes());
    ASSERT_TRUE(Box.ReadFromFile(in, 1210));
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "every byte read, none past the record";
    EXPECT_EQ(Box.SessionReadVersion(), Version);
    if (Version >= 14) Latest = 2020.5;
    EXPECT_DOUBLE_EQ(Box.LatestTime, Latest);
  }
}

TEST(TreeBoxRecord, TheWriterGivesTheLayout) {
  TBoxRecord rec = SimpleRecord();
  TTreeBoxDrawing Box(tttOriTree);
  std::istringstream in(rec.Bytes());
  ASSERT_TRUE(Box.ReadFromFile(in, 1210));
  std::ostringstream out;
  Box.WriteToFile(out);
  EXPECT_EQ(out.str(), rec.Bytes());
}

TEST(TreeBoxRecord, EverythingTheBoxKeepsRoundTrips) {
  TTreeBoxDrawing Box(tttBootTree);
  auto L = ListOf(
      "((A:1,B:2):1,((C:1,D:1):1,E:1):2);"
      "((A:1,C:2):1,((B:1,D:1):1,E:1):2);"
      "((A:1,B:2):1,((C:3,E:1):1,D:1):1);");
  L->FreqName = "Frequency";
  L->Information().Add("Title=three trees");
  ASSERT_TRUE(Box.SetTreeList(std::move(L), false));
  TNodeAttrib Red;
  Red.LinePen.Color = 0x0000FF;
  Red.Caption = "reds";
  Box.SetSubtreeAttrib(Red, NodeByName(Box, "A")->Anc->Index);
  Box.SetTreeIndex(3);
  TNodeAttrib Blue;
  Blue.LinePen.Color = 0xFF0000;
  Box.SetSubtreeAttrib(Blue, NodeByName(Box, "C")->Anc->Index);
  Box.SetSubtreeAttrib(Red, NodeByName(Box, "A")->Anc->Index);
  Box.CompressClustersBySize(2);
  Box.SetGroupInfo(TStringList{"A=apes", "B=apes", "E=outgroup"});
  Box.SetCalibratedNodeIndices(std::vector<int32_t>{7, 2});
  Box.SetTreeIndex(0);
  std::stringstream io;
  Box.WriteToFile(io);
  const std::string First = io.str();

  TTreeBoxDrawing Back(tttBootTree);
  ASSERT_TRUE(Back.ReadFromFile(io, TreeSessionVersion));
  EXPECT_EQ(Back.NoOfTrees(), 3);
  EXPECT_EQ(Back.GetTreeIndex(), 0);
  EXPECT_TRUE(Back.isConsensus());
  EXPECT_EQ(Back.SubtreeAttribCount(1), 1);
  EXPECT_EQ(Back.SubtreeAttribCount(2), 0);
  ASSERT_EQ(Back.SubtreeAttribCount(3), 2);
  EXPECT_EQ(Back.SubtreeAttribOf(3, 0)->LinePen.Color, 0xFF0000u) << "in the same order";
  EXPECT_EQ(Back.SubtreeAttribOf(3, 1)->Caption, "reds");
  EXPECT_EQ(Back.CompressedListOf(3).Count(), Box.CompressedListOf(3).Count());
  EXPECT_EQ(Back.GetGroupNames().ToVector(), Box.GetGroupNames().ToVector());
  EXPECT_EQ(Back.CalibratedNodeIndices, (std::vector<int32_t>{7, 2}));
  EXPECT_EQ(Back.GetInformation().Values("Title"), "three trees");
  Back.SetTreeIndex(3);
  EXPECT_TRUE(Back.ClustersAreAutoCompressed());
  EXPECT_EQ(NodeByName(Back, "A")->Anc, NodeByName(Back, "B")->Anc);
  // Written again, read and written once more, the record is the same
  // bytes (the first reading puts the scale text into its standard form).
  Back.SetTreeIndex(0);
  std::stringstream again;
  Back.WriteToFile(again);
  EXPECT_EQ(Back.ScaleText, "1");
  TTreeBoxDrawing Third(tttBootTree);
  ASSERT_TRUE(Third.ReadFromFile(again, TreeSessionVersion));
  std::ostringstream last;
  Third.WriteToFile(last);
  EXPECT_EQ(last.str(), again.str());
  EXPECT_EQ(First.size(), again.str().size() + 3) << "\"1.00\" became \"1\", nothing else changed size";
}

TEST(TreeBoxRecord, ABoxWithoutTreesWritesNothing) {
  TTreeBoxDrawing Box(tttOriTree);
  std::ostringstream out;
  Box.WriteToFile(out);
  EXPECT_TRUE(out.str().empty());
}

TEST(TreeBoxRecord, DamagedRecordsAreRefusedAndLeaveTheBoxEmpty) {
  struct TCase {
    const char* Name;
    std::function<void(TBoxRecord&)> Damage;
    const char* What;
  };
  TNodeAttrib Plain;
  std::ostringstream attrib;
  attrib.str("");
  {
    TBytes b;
    b.I(7);  // a tree index beyond the record's trees
    b.s += [&] {
      std::ostringstream o;
      Plain.WriteToFile(o);
      return o.str();
    }();
    TCase Cases[] = {
        {"tree index", [&](TBoxRecord& r) { r.TreeIndex = 5; }, "the shown tree 5"},
        {"condense cut-off", [&](TBoxRecord& r) { r.CondenseValue = 140; }, "condense cut-off 140"},
        {"tree style", [&](TBoxRecord& r) { r.TreeStyle = 9; }, "tree style 9"},
        {"record version", [&](TBoxRecord& r) { r.Version = 17; }, "record version 17"},
        {"attribute tree",
         [&, b](TBoxRecord& r) {
           r.Attribs = 2;
           r.AttribBytes = b.s;
         },
         "an attribute of tree 7"},
        {"group index", [&](TBoxRecord& r) { r.GroupOfFirstTip = 3; }, "taxon 1 is in group 3"},
        {"calibrated node", [&](TBoxRecord& r) { r.CalibratedNode = 99; }, "calibrated node 99"},
        {"font name", [&](TBoxRecord& r) { r.CharStateFontNameLength = 4096; }, "character state font name"},
        {"scale text", [&](TBoxRecord& r) { r.ScaleText = "abc"; }, "scale text"},
        {"huge support value", [&](TBoxRecord& r) { r.ListBytes = ListWithSupport(1e300); }, "support value 1e+300"},
        {"support value no number",
         [&](TBoxRecord& r) { r.ListBytes = ListWithSupport(std::numeric_limits<double>::quiet_NaN()); },
         "support value nan"},
        {"support value no percentage", [&](TBoxRecord& r) { r.ListBytes = ListWithSupport(3e9); }, "support value"},
        // The consensus tree's support values are sums of the trees' frequencies.
        {"tree frequency no number",
         [&](TBoxRecord& r) { r.ListBytes = ListWithSupport(50, 100, std::numeric_limits<double>::quiet_NaN()); },
         "a tree of frequency nan"},
        {"largest support value no number",
         [&](TBoxRecord& r) { r.ListBytes = ListWithSupport(50, std::numeric_limits<double>::quiet_NaN()); },
         "the largest support value nan"},
    };
    for (const TCase& c : Cases) {
      SCOPED_TRACE(c.Name);
      TBoxRecord rec = SimpleRecord();
      c.Damage(rec);
      ExpectDamaged(rec.Bytes(), 1210, c.What);
    }
  }
  // A node array that is no tree, and a record cut short anywhere.
  TBoxRecord rec = SimpleRecord();
  std::string Bytes = rec.Bytes();
  ExpectDamaged(Bytes.substr(0, Bytes.size() - 5), 1210, "");
  auto L = ListOf("((A,B),(C,D));");
  L->Items(0)->SetNode(1, 4, 5);
  std::ostringstream bad;
  L->WriteToFile(bad);
  rec.ListBytes = bad.str();
  ExpectDamaged(rec.Bytes(), 1210, "");
}

}  // namespace
}  // namespace zova
