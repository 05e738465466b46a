/*
 * Checks how calibrations given by taxon name or node label are tied to nodes of a tree. List()
 * builds a small labelled tree; a test fills a record by name, passes it to a resolve method, and
 * reads back the node number, names and label left in the record and the tree. Message() turns an
 * exception into text for comparison. The node number depends on the kind of record: an internal
 * record index for a pair or group, a taxon index for a tip date, a whole-tree node number for the
 * ingroup root.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/string_list.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// ((A,B)ab,(C,(D,E)de)); internal nodes: 0 = AB, 1 = DE, 2 = CDE, 3 = root.
std::unique_ptr<TTreeList> List() {
  auto L = std::make_unique<TTreeList>();
  for (const char* Name : {"A", "B", "C", "D", "E"}) L->SetOTUName(L->OTUNameList().Count(), Name);
  auto t = std::make_unique<TTreeData>(5, false, false, true);
  // Children below 5 are taxa and 5 + k is internal record k, so {2, 6} joins C with record 1 (DE)
  // and {5, 7} joins AB with CDE.
  const TNodeData Nodes[] = {{0, 1}, {3, 4}, {2, 6}, {5, 7}};
  for (int i = 0; i < 4; ++i) t->SetNode(i, Nodes[i]);
  t->SetInternalNodeLabel(0, "ab");
  t->SetInternalNodeLabel(1, "de");
  L->Add(std::move(t));
  return L;
}

std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& E) {
    return E.what();
  }
  // Returned when f throws nothing, so a missing error shows up as a text mismatch.
  return "(no error)";
}

TEST(CalibrationNamesTest, TwoTaxaResolveIgnoringCase) {
  auto L = List();
  TCalibrationTime c;
  c.NodeA = " a ";
  c.NodeB = "b";
  L->ResolveCalibrationTimeName(c);
  EXPECT_EQ(c.NodeIDA, 0);
  EXPECT_EQ(c.NodeIDB, 1);
  EXPECT_EQ(c.NodeID, 0);
  // The name is trimmed but keeps the caller's case; it does not become the tree's "A".
  EXPECT_EQ(c.NodeA, "a");
  // The derived MRCA name labels the node.
  EXPECT_EQ(L->Items(0)->GetInternalNodeLabel(0), "a-b");

  TCalibrationTime d;
  d.NodeA = "C";
  d.NodeB = "E";
  d.MrcaName = "Crown";
  L->ResolveCalibrationTimeName(d);
  // E sits under record 1 (DE), so the first node that also covers C is record 2.
  EXPECT_EQ(d.NodeID, 2);
  EXPECT_EQ(L->Items(0)->GetInternalNodeLabel(2), "Crown");
  EXPECT_EQ(L->FindMrca("A", "E"), 3);
  EXPECT_EQ(L->FindMrca("A", "Z"), -1);

  TCalibrationTime e;
  e.NodeA = "C";
  e.NodeB = "Zed";
  EXPECT_EQ(Message([&] { L->ResolveCalibrationTimeName(e); }), "Invalid taxon name 'Zed");
}

TEST(CalibrationNamesTest, LabelsPickTheLowerNodeAndFillTheTaxa) {
  auto L = List();
  // Ignoring case, "de" now fits both record 1 and record 2.
  L->Items(0)->SetInternalNodeLabel(2, "DE");
  TCalibrationTime c;
  c.SetNodeName("de");
  L->ResolveCalibrationTimeName(c);
  EXPECT_EQ(c.NodeID, 1);
  EXPECT_EQ(c.NodeA, "D");
  EXPECT_EQ(c.NodeB, "E");
  EXPECT_EQ(L->Items(0)->GetInternalNodeLabel(1), "de");
  TCalibrationTime Missing;
  Missing.SetNodeName("xy");
  EXPECT_EQ(Message([&] { L->ResolveCalibrationTimeName(Missing); }),
            "Invalid node label 'xy' provided for calibration, not found in tree file");
}

TEST(CalibrationNamesTest, FailingCalibrationIsNumbered) {
  auto L = List();
  TCalibrations Cals;
  for (const char* Label : {"ab", "de", "nope"}) {
    auto c = std::make_unique<TCalibrationTime>();
    c->SetNodeName(Label);
    Cals.Add(std::move(c));
  }
  const std::string m = Message([&] { L->ResolveCalibrationTimeNames(Cals); });
  // rfind at position 0 makes this a prefix test. The message counts calibrations from 1,
  // GetCalibration from 0.
  EXPECT_EQ(m.rfind("Error parsing calibration #3: ", 0), 0u) << m;
  EXPECT_EQ(Cals.GetCalibration(1)->NodeID, 1);  // the earlier ones were resolved
}

TEST(CalibrationNamesTest, TipDates) {
  auto L = List();
  TCalibrationTime Tip(true);
  Tip.SetNodeName("d");
  L->ResolveCalibrationTimeName(Tip);
  // For a tip date this is the taxon index, 3 for D, not an internal record.
  EXPECT_EQ(Tip.NodeID, 3);
  TCalibrationTime Absent(true);
  Absent.SetNodeName("Q");
  EXPECT_EQ(Message([&] { L->ResolveCalibrationTimeName(Absent); }),
            "Invalid taxon name 'Q' provided for sampling time, not found in tree file");
  TCalibrationTime Unknown(true);
  Unknown.NodeA = "Q";
  // An absent taxon makes ResolveCalibrationTimeName throw, whereas FinalizeCalibration returns
  // true and shows the failure in the record's cleared flags.
  EXPECT_TRUE(L->FinalizeCalibration(Unknown));
  EXPECT_FALSE(Unknown.IsValid);
  EXPECT_FALSE(Unknown.IsSelected);
  EXPECT_FALSE(Unknown.NeedsMRCA);
  TCalibrationTime Known(true);
  Known.NodeA = "b";
  L->FinalizeCalibration(Known);
  EXPECT_EQ(Known.NodeID, 1);
  EXPECT_TRUE(Known.IsValid);
}

TEST(CalibrationNamesTest, AnyNameTheTreeReaderKeepsCanBeCalibrated) {
  // Quoted Newick keeps every character; the calibration reader keeps a
  // quoted name too, and cleans a bare word as the tree reader does.
  TTreeList L;
  // A doubled quote inside quoted Newick stands for one quote. Taxa are numbered as they appear,
  // so index 3 is plain_name, whose underscore is read as a space.
  ASSERT_TRUE(L.ImportFromNewick("(('O''Brien''s frog','Sample#1'),(('Say \"hi\" moth',plain_name),'x, y'));"))
      << L.ErrorMsg;
  ASSERT_EQ(L.GetOTUName(0), "O'Brien's frog");
  ASSERT_EQ(L.GetOTUName(3), "plain name");
  struct TCase {
    const char* Line;
    const char* TaxonA;  // as the tree holds them
    const char* TaxonB;
  } Cases[] = {
      {"!MRCA='frogs' TaxonA=\"O'Brien's frog\" TaxonB='Sample#1' Time=3;", "O'Brien's frog", "Sample#1"},
      // A calibration written with cleaned names still finds the tree's own.
      {"!MRCA='frogs' TaxonA=O_Brien_s_frog TaxonB=Sample#1 Time=3;", "O'Brien's frog", "Sample#1"},
      {"!MRCA='moths' TaxonA='Say \"hi\" moth' TaxonB=plain_name Time=3;", "Say \"hi\" moth", "plain name"},
      {"!MRCA='crown' TaxonA='plain name' TaxonB='x, y' Time=3;", "plain name", "x, y"},
      {"!MRCA='root' TaxonA='x,_y' TaxonB=\"O'Brien's_frog\" Time=3;", "x, y", "O'Brien's frog"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Line);
    TCalibrations Cals;
    ASSERT_TRUE(Cals.LoadFromList(TStringList({c.Line})));
    L.ResolveCalibrationTimeNames(Cals);
    const TCalibrationTime& r = *Cals.GetCalibration(0);
    // Needed beside the next check: if neither lookup found a node, both sides could be -1 and
    // compare equal.
    EXPECT_GE(r.NodeID, 0);
    EXPECT_EQ(r.NodeID, L.FindMrca(c.TaxonA, c.TaxonB));
    // The record ends with the tree's spelling: O_Brien_s_frog comes back as O'Brien's frog.
    EXPECT_EQ(r.NodeA, c.TaxonA);
    EXPECT_EQ(r.NodeB, c.TaxonB);
  }
  // Tip dates, and their times by name.
  TCalibrations Tips;
  ASSERT_TRUE(Tips.LoadFromList(
      TStringList({"!Taxon=\"O'Brien's frog\" sampleTime=2001-01-01;", "!Taxon='Sample#1' sampleTime=2002-01-01;"})));
  L.ResolveCalibrationTimeNames(Tips);
  EXPECT_EQ(Tips.GetCalibration(0)->NodeID, 0);
  EXPECT_EQ(Tips.GetCalibration(1)->NodeID, 1);
  TDivTimesArray Times;
  // Times are placed by taxon index; the third taxon has no date and reads 0.
  Tips.PrepareSamplingTimeArray(Times, L.OTUNameList());
  EXPECT_GT(Times[0], 2001);
  EXPECT_GT(Times[1], 2002);
  EXPECT_EQ(Times[2], 0);
}

TEST(CalibrationNamesTest, GroupsAndTheIngroupRoot) {
  auto L = List();
  TGroupCalibrationTime g({"C", "e", "D"});
  g.MrcaName = "CDE";
  L->ResolveGroupCalibrationTimeName(g);
  EXPECT_EQ(g.NodeID, 2);
  // Two taxa stand for the group, one from each child of record 2, and "e" takes the tree's
  // spelling.
  EXPECT_EQ(g.NodeA, "C");
  EXPECT_EQ(g.NodeB, "E");
  EXPECT_EQ(L->Items(0)->GetInternalNodeLabel(2), "CDE");
  TGroupCalibrationTime Bad({"C", "Nobody"});
  EXPECT_EQ(Message([&] { L->ResolveGroupCalibrationTimeName(Bad); }),
            "calibration taxa names not validated properly (Nobody) should have been removed from the list as it "
            "does not exist in the current data set ");

  L->SetOutgroupMember(0, true);
  L->SetOutgroupMember(1, true);
  // CDE, internal record 2: node 5 + 2 (a calibration's node, not a tip).
  EXPECT_EQ(GetIngroupRootIndex(*L->Items(0)), 7);
  TIngroupRootCalibration r;
  L->ResolveCalibrationTimeName(r);
  // The same node as the group's record 2, but for this kind NodeID holds 5 + 2 = 7, and
  // GetVelocronTreeIndex gives that same number.
  EXPECT_EQ(r.NodeID, 7);
  EXPECT_EQ(r.GetVelocronTreeIndex(), 7);
  EXPECT_EQ(r.NodeA, "C");
  EXPECT_EQ(r.NodeB, "E");
  // An outgroup inside the tree: the node next to its edge.
  L->ClearOutgroup();
  L->SetOutgroupMember(3, true);
  L->SetOutgroupMember(4, true);
  // D and E hang from node 6, whose parent is node 7, so the answer matches the one for outgroup A
  // and B.
  EXPECT_EQ(GetIngroupRootIndex(*L->Items(0)), 7);
}

TEST(CalibrationNamesTest, MrcaNames) {
  TCalibrationTime c;
  // A derived name needs both taxa; with either one missing it is empty.
  EXPECT_EQ(c.GetMrcaName(), "");
  c.NodeA = "a";
  EXPECT_EQ(c.GetMrcaName(), "");
  c.NodeB = "b";
  EXPECT_EQ(c.GetMrcaName(), "a-b");
  c.NodeA = std::string(50, 'x');
  c.NodeB = std::string(45, 'y');
  // Each side shortened to 40 characters around "...": 18 first, 19 last.
  EXPECT_EQ(c.GetMrcaName(), std::string(18, 'x') + "..." + std::string(19, 'x') + "-" + std::string(18, 'y') + "..." +
                                 std::string(19, 'y'));
  // A given name wins over the derived one, although both taxa are still set.
  c.MrcaName = "Given";
  EXPECT_EQ(c.GetMrcaName(), "Given");
}

}  // namespace
}  // namespace zova
