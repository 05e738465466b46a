// The shipped examples read with the program's own readers, the way a user
// opens them: the data files become the active data with their taxa, sites,
// domains and groups; the trees, calibrations, densities, outgroups and
// sampling times fit the data they go with.
#include <QTest>
#include <algorithm>
#include <fstream>
#include <set>

#include "common/string_list.h"
#include "data/domain_info.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "explorers/taxon_dialogs_rules.h"
#include "main_window_fixture.h"
#include "trees/calibration_records.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// The path climbs two levels from the test data directory, which is fixed when the test is
// compiled, so the working directory does not matter.
std::string Example(const std::string& Name) {
  return std::string(ZOVA_TEST_DATA_DIR) + "/../../Private/Examples/" + Name;
}

// Sorted, so that a tree's taxa compare equal to SeqTaxa() whatever order the Newick file lists
// them in. A failed import is recorded against the file name, but the function still returns the
// names the list holds.
std::vector<std::string> TreeTaxa(const std::string& File) {
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewickFile(Example(File))) << File;
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.NoOfOTUs(); ++i) names.push_back(list.GetOTUName(i));
  std::sort(names.begin(), names.end());
  return names;
}

// The application is started once for the suite, while each test gets its own main window.
class ExampleData : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("examples"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override { OpenMainWindow("examples"); }
  void TearDown() override { CloseMainWindow(); }
  // Streamed into the load checks, so a failed load reports what the program told the user.
  std::string Said() const {
    std::string all;
    for (const TRecordedDialog& d : FDialogs.Shown()) all += d.Msg + "\n";
    return all;
  }
  // The sorted names of the active sequence data.
  static std::vector<std::string> SeqTaxa() {
    // Needs active sequence data: the pointer is used unchecked, so callers assert it first.
    std::vector<std::string> names;
    for (int32_t i = 0; i < D_InputSeqData->GetNoOfTaxa(); ++i)
      names.push_back(D_InputSeqData->GetOtuInfos()->GetOtuInfo(i)->GetName());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ExampleData, SequenceAndDistanceExamplesBecomeTheActiveData) {
  ASSERT_TRUE(FForm->ProcessFile(Example("Distance_Data.zov"))) << Said();
  ASSERT_NE(D_InputDistData, nullptr);
  EXPECT_EQ(D_InputDistData->GetNoOfTaxa(), 15);
  // Cleared between files; otherwise the next pointer check could pass on the data of the file
  // before.
  FForm->ClearData();

  ASSERT_TRUE(FForm->ProcessFile(Example("command_statements_dists.zov"))) << Said();
  ASSERT_NE(D_InputDistData, nullptr);
  // The set reduces the taxa to their distinct group names, so one taxon with another name, or an
  // empty one, makes the comparison fail.
  std::set<std::string> groups;
  for (int32_t i = 0; i < D_InputDistData->GetNoOfTaxa(); ++i) groups.insert(D_InputDistData->GetGpName(i));
  EXPECT_EQ(groups, (std::set<std::string>{"North", "South"}));
  FForm->ClearData();

  ASSERT_TRUE(FForm->ProcessFile(Example("command_statements.zov"))) << Said();
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 15);
  EXPECT_EQ(D_InputSeqData->GetNoOfSites(), 965);
  ASSERT_NE(D_InputSeqData->GetAllDomainInfo(), nullptr);
  EXPECT_EQ(D_InputSeqData->GetAllDomainInfo()->GetNoOfDomains(), 3);
  // Copied out before the data are cleared, since the tree, outgroup and calibrations below are
  // compared with these names.
  const std::vector<std::string> woodmice = SeqTaxa();
  FForm->ClearData();

  // The woodmice's tree, outgroup and calibrations name the woodmice.
  EXPECT_EQ(TreeTaxa("mtCDNA.nwk"), woodmice);
  TStringList outgroupLines;
  outgroupLines.LoadFromFile(Example("mtCDNAOutgroup.txt"));
  // The ingroup starts as all the taxa and is handed to the import. The calibration taxa are then
  // looked up in it as the import left it, not in the full list.
  std::vector<std::string> ingroup = woodmice, outgroup;
  EXPECT_FALSE(ImportOutgroupLines(outgroupLines, ingroup, outgroup).has_value());
  EXPECT_EQ(outgroup.size(), 2u);
  for (const char* file : {"mtCDNACalibration.txt", "mtCDNACalibrationDensities.txt"}) {
    TCalibrations calibrations;
    ASSERT_TRUE(calibrations.LoadFromFile(Example(file))) << file;
    ASSERT_EQ(calibrations.Count(), 1) << file;
    const TCalibrationTime* c = calibrations.GetCalibration(0);
    for (const std::string& taxon : {c->NodeA, c->NodeB})
      EXPECT_TRUE(std::find(ingroup.begin(), ingroup.end(), taxon) != ingroup.end()) << file << ": " << taxon;
    // The file name decides what is expected: "mtCDNACalibration.txt" must give no density,
    // "mtCDNACalibrationDensities.txt" must give one.
    EXPECT_EQ(c->GetCalibrationDensity() != nullptr, std::string(file).find("Densities") != std::string::npos);
  }

  // The dated tips: 20 sequences, each with its sampling time, on the tree's taxa.
  ASSERT_TRUE(FForm->ProcessFile(Example("velocron_with_dated_tips_VCDT_alignment.zov"))) << Said();
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfSites(), 1500);
  const std::vector<std::string> tips = SeqTaxa();
  EXPECT_EQ(tips.size(), 20u);
  EXPECT_EQ(TreeTaxa("velocron_with_dated_tips_VCDT_tree.nwk"), tips);
  TCalibrations times;
  ASSERT_TRUE(times.LoadFromFile(Example("velocron_with_dated_tips_VCDT_sample_times.txt")));
  ASSERT_EQ(times.Count(), 20);
  // The set sorts names as SeqTaxa() does and drops duplicates. With 20 records and 20 tips, a tip
  // dated twice would leave another missing and the comparison would fail.
  std::set<std::string> dated;
  for (int32_t i = 0; i < times.Count(); ++i) {
    EXPECT_TRUE(times.GetCalibration(i)->IsSamplingTime());
    // A record without a NodeA is identified by its node name instead.
    dated.insert(times.GetCalibration(i)->NodeA.empty() ? times.GetCalibration(i)->GetNodeName()
                                                        : times.GetCalibration(i)->NodeA);
  }
  EXPECT_EQ(std::vector<std::string>(dated.begin(), dated.end()), tips);
  TStringList vcdtOutgroup;
  vcdtOutgroup.LoadFromFile(Example("velocron_with_dated_tips_VCDT_outgroup.txt"));
  // The import works on a copy, which leaves the list of tips as it was.
  std::vector<std::string> in = tips, out;
  EXPECT_FALSE(ImportOutgroupLines(vcdtOutgroup, in, out).has_value());
  EXPECT_EQ(out, std::vector<std::string>{"Outgroup 2020"});  // names are shown with blanks
  FForm->ClearData();
}

}  // namespace
}  // namespace zova
