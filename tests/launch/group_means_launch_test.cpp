// Group means from the Taxa/Groups dialog's state to the numbers: two groups
// made and saved in the dialog's state over woodmouse, then the within- and
// between-group Tamura-Nei means through the options dialog, the launcher and
// the worker, against ape's TN93 pair distances averaged by group
// (tests/fixtures/launch/make_group_mean_fixtures.R).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "explorers/taxa_gps_state.h"
#include "launch/launch_test_support.h"
#include "results/matrix/display_matrix.h"

namespace zova::test {
namespace {

// kind -> "group" or "group1/group2" -> mean
std::map<std::string, std::map<std::string, double>> ApeGroupMeans() {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/launch/woodmouse_group_means_tn93.tsv");
  std::map<std::string, std::map<std::string, double>> Means;
  std::string Line;
  std::getline(In, Line);  // header
  while (std::getline(In, Line)) {
    std::istringstream Row(Line);
    std::string Kind, G1, G2, Mean;
    std::getline(Row, Kind, '\t');
    std::getline(Row, G1, '\t');
    std::getline(Row, G2, '\t');
    std::getline(Row, Mean, '\t');
    Means[Kind][G2 == "-" ? G1 : G1 + "/" + G2] = std::stod(Mean);
  }
  return Means;
}

class GroupMeansLaunch : public LaunchTest {
 protected:
  // The user's steps in Taxa/Groups: a new group, renamed, the taxa picked in
  // the ungrouped list and moved in; then Save.
  static void MakeGroup(TTaxaGpsDlgState& State, const std::string& Name, const std::vector<std::string>& Taxa) {
    State.Select(State.Root());
    TTaxaGpsNode* Group = State.AddGroup();
    ASSERT_NE(Group, nullptr);
    ASSERT_TRUE(State.BeginEdit(Group));
    EXPECT_EQ(State.EndEdit(Name), Name);
    State.ClearTaxaListSelection();
    for (size_t i = 0; i < State.TaxaList().size(); ++i)
      for (const std::string& Taxon : Taxa)
        if (State.TaxaList()[i].Otu->GetName() == Taxon) State.SetTaxaListSelected(static_cast<int32_t>(i), true);
    State.Select(Group);
    State.MoveLeft();
    EXPECT_EQ(Group->ChildCount(), static_cast<int32_t>(Taxa.size())) << Name;
  }
  void DefineTwoGroups() {
    TTaxaGpsDlgState State;
    State.Initialize();
    MakeGroup(State, "North", {"No305", "No304", "No306", "No0906S", "No0908S"});
    MakeGroup(State, "South", {"No0909S", "No0910S", "No0912S", "No0913S", "No1103S", "No1007S"});
    ASSERT_TRUE(State.Save());
  }
  // The shown value of group Name in a one-column result.
  static double ColumnValue(const TD_DisplayMatrix& M, const std::string& Name) {
    for (int32_t g = 0; g < M.NoOfGps(); ++g)
      if (M.GetGpName(g) == Name) return M.F1xNDist[static_cast<size_t>(g)];
    ADD_FAILURE() << Name << " is not a group of the result";
    return -1;
  }
};

TEST_F(GroupMeansLaunch, WithinAndBetweenGroupMeansOfTwoDialogGroupsEqualApe) {
  LoadWoodmouse();
  DefineTwoGroups();
  const auto Ape = ApeGroupMeans();
  const TOptionChoices Choices = {{"Model/Method", "Tamura-Nei model"}, {"Variance Estimation Method", "None"}};

  Run({ppDistEst, ppWithinGpAvg}, Choices);
  ASSERT_EQ(Recorder.Matrices.size(), 1u) << ::testing::PrintToString(Messages());
  const TD_DisplayMatrix& Within = *Recorder.Matrices[0]->Data;
  EXPECT_EQ(Within.FDisplayKind, gdWithinGroupMean);
  ASSERT_EQ(Within.NoOfGps(), 2);
  for (const char* Group : {"North", "South"})
    EXPECT_NEAR(ColumnValue(Within, Group), Ape.at("within").at(Group), 1e-9) << Group;

  Run({ppDistEst, ppBetweenGpAvg}, Choices);
  ASSERT_EQ(Recorder.Matrices.size(), 2u) << ::testing::PrintToString(Messages());
  const TD_DisplayMatrix& Between = *Recorder.Matrices[1]->Data;
  EXPECT_EQ(Between.FDisplayKind, gdBetweenGroupMean);
  ASSERT_EQ(Between.NoOfGps(), 2);
  EXPECT_NEAR(Between.FNxNDist.Value(1, 0), Ape.at("between").at("North/South"), 1e-9);
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
  EXPECT_TRUE(AllProgressWindowsGone());
}

}  // namespace
}  // namespace zova::test
