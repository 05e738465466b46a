// The chain of checks of a calibration list against its tree: bounds
// present and in order on every record, bounds that agree along the tree,
// nothing on the root or the outgroup, tip dates complete and not in the
// future; rejected records are the ones unselected.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/errors.h"
#include "common/string_list.h"
#include "trees/calibration_records.h"
#include "trees/calibration_validator.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

const char* const Newick = "((((A:1,B:1):1,C:2):1,(D:1.5,E:1.5):1.5):1,(O1:1,O2:1):3);";

struct TSetUp {
  TTreeList Trees;
  TCalibrations List;
  std::string Msg;
  bool Result = false;
  // Loads Lines, resolves them on the tree, lets Change alter the records,
  // then runs the whole chain.
  TSetUp(const std::vector<std::string>& Lines, const std::function<void(TCalibrations&)>& Change = nullptr) {
    EXPECT_TRUE(Trees.ImportFromNewick(Newick));
    Trees.MarkTaxonAsOutgroupMember("O1");
    Trees.MarkTaxonAsOutgroupMember("O2");
    List.NumTaxa = Trees.OTUNameList().Count();
    List.CurrentYear = 2026;
    EXPECT_TRUE(List.LoadFromList(TStringList(Lines)));
    Trees.ResolveCalibrationTimeNames(List);
    if (Change) Change(List);
    Result = List.DoAllValidations(Msg, true, Trees.OTUNameList(), *Trees.Items(0));
  }
  bool Selected(int32_t i) const { return List.GetCalibration(i)->IsSelected && List.GetCalibration(i)->IsValid; }
};

TEST(CalibrationChecks, DivergenceCalibrationsAgainstTheTree) {
  const std::string AB = "!MRCA='ab' TaxonA='A' TaxonB='B' MinTime=10 MaxTime=20;";
  const std::string AD = "!MRCA='ad' TaxonA='A' TaxonB='D' MinTime=30 MaxTime=40;";
  struct TCase {
    std::string Name;
    std::vector<std::string> Lines;
    std::function<void(TCalibrations&)> Change;
    bool Result;
    std::string MsgStart;
    std::vector<bool> Selected;
  };
  const std::vector<TCase> Cases{
      {"good", {AB, AD}, nullptr, true, "", {true, true}},
      {"minima only",
       {"!MRCA='ab' TaxonA='A' TaxonB='B' MinTime=10;"},
       nullptr,
       false,
       "When calibrations are used, at least one minimum time and one maximum time are required",
       {true}},
      // A later record's bounds out of order are found too, and that
      // record (not its neighbour) is left out.
      {"later record out of order",
       {AB, "!MRCA='ac' TaxonA='A' TaxonB='C' MinTime=15 MaxTime=25;", AD},
       [](TCalibrations& L) {
         L.GetCalibration(0)->IsSelected = false;
         L.GetCalibration(2)->SetMinTime(50);
       },
       false,
       "Invalid calibration: ",
       {false, true, false}},
      {"maximum below a descendant's minimum",
       {"!MRCA='ab' TaxonA='A' TaxonB='B' MinTime=40;", "!MRCA='ad' TaxonA='A' TaxonB='D' MaxTime=30;"},
       nullptr,
       false,
       "Calibration(s) are invalid. At least one max time calibration is less than the min time calibration of a "
       "descendent node",
       {true, true}},
      {"outgroup clade",
       {AB, AD, "!MRCA='out' TaxonA='O1' TaxonB='O2' MinTime=5 MaxTime=6;"},
       nullptr,
       false,
       "At least one calibration refers to a node in the outgroup cluster and this is not allowed.",
       {true, true, false}},
      {"root",
       {AB, AD, "!MRCA='root' TaxonA='A' TaxonB='O1' MinTime=50 MaxTime=60;"},
       nullptr,
       false,
       "A calibration refers to the root node and this is not allowed.",
       {true, true, false}},
  };
  for (const TCase& c : Cases) {
    TSetUp S(c.Lines, c.Change);
    EXPECT_EQ(S.Result, c.Result) << c.Name << ": " << S.Msg;
    EXPECT_EQ(S.Msg.substr(0, c.MsgStart.size()), c.MsgStart) << c.Name << ": " << S.Msg;
    for (size_t i = 0; i < c.Selected.size(); ++i)
      EXPECT_EQ(S.Selected(static_cast<int32_t>(i)), c.Selected[i]) << c.Name << " record " << i;
  }
}

TEST(CalibrationChecks, EveryCalibrationRejectedEndsTheRun) {
  TSetUp S({"!MRCA='out' TaxonA='O1' TaxonB='O2' MinTime=5 MaxTime=6;"});
  EXPECT_FALSE(S.Result);
  EXPECT_NE(S.Msg.find("Aborting analysis because all constraints are invalid."), std::string::npos) << S.Msg;
  EXPECT_TRUE(S.List.ValidationMessages.Contains(vsError));
}

TEST(CalibrationChecks, TipDates) {
  const std::vector<std::string> AllDated{"!Taxon='A' Time=2000;", "!Taxon='B' Time=2001;", "!Taxon='C' Time=2002;",
                                          "!Taxon='D' Time=2003;", "!Taxon='E' Time=2004;"};
  TSetUp Good(AllDated);
  EXPECT_TRUE(Good.Result) << Good.Msg;
  // Next year still counts as now; beyond it is a date in the future.
  auto Future = AllDated;
  Future[2] = "!Taxon='C' Time=2027;";
  EXPECT_TRUE(TSetUp(Future).Result);
  Future[2] = "!Taxon='C' Time=2028.5;";
  TSetUp Late(Future);
  EXPECT_FALSE(Late.Result);
  EXPECT_NE(Late.Msg.find("(time is 2028.50)"), std::string::npos) << Late.Msg;
  EXPECT_FALSE(Late.Selected(2));
  EXPECT_TRUE(Late.Selected(1));
  // An ingroup taxon without a date (the outgroup needs none).
  TSetUp Missing({AllDated.begin(), AllDated.end() - 1});
  EXPECT_FALSE(Missing.Result);
  EXPECT_NE(Missing.Msg.find("Sample times are required for all ingroup taxa. Please fix this to continue"),
            std::string::npos)
      << Missing.Msg;
}

TEST(CalibrationChecks, PreValidateRunsTheBoundAndOutgroupChecksOnly) {
  // Bounds out of order within one record pass here (that is the general
  // check's concern); a maximum below a descendant's minimum and a bound
  // on the outgroup do not, and both texts come back, the bounds' first.
  TSetUp S({"!MRCA='ab' TaxonA='A' TaxonB='B' MinTime=40;", "!MRCA='ad' TaxonA='A' TaxonB='D' MaxTime=30;",
            "!MRCA='out' TaxonA='O1' TaxonB='O2' MinTime=5 MaxTime=6;"});
  for (int32_t i = 0; i < S.List.Count(); ++i) S.List.GetCalibration(i)->IsSelected = S.List.GetCalibration(i)->IsValid = true;
  std::string Msg = "left over";
  EXPECT_FALSE(S.List.PreValidate(Msg, S.Trees.OTUNameList(), *S.Trees.Items(0)));
  EXPECT_EQ(Msg,
            "Calibration(s) are invalid. At least one max time calibration is less than the min time calibration of a "
            "descendent node\nAt least one calibration refers to a node in the outgroup cluster and this is not "
            "allowed. The following divergence time constraints were disregarded because they are invalid:\n" +
                S.List.GetCalibration(2)->AsShortString());
  EXPECT_FALSE(S.Selected(2));
  TSetUp Good({"!MRCA='ab' TaxonA='A' TaxonB='B' MinTime=10 MaxTime=20;"});
  EXPECT_TRUE(Good.List.PreValidate(Msg, Good.Trees.OTUNameList(), *Good.Trees.Items(0)));
  EXPECT_EQ(Msg, "");
}

TEST(CalibrationChecks, CalibrationsSpreadOverEveryInternalNode) {
  // By hand on ((((A,B),C),(D,E)),(O1,O2)) with A-B in 10..20 and the
  // ingroup root A-D in 30..40: the uncalibrated nodes below A-D take its
  // maximum 40, A-C takes A-B's minimum 10, the root takes A-D's minimum
  // 30, and the outgroup's node stays open.
  TSetUp S({"!MRCA='ab' TaxonA='A' TaxonB='B' MinTime=10 MaxTime=20;",
            "!MRCA='ad' TaxonA='A' TaxonB='D' MinTime=30 MaxTime=40;"});
  ASSERT_TRUE(S.Result) << S.Msg;
  TCalibrationsValidator V;
  const TStringList Names = S.Trees.OTUNameList();
  auto Lines = V.PropogateCalibrationsOverAllNodes(*S.Trees.Items(0), Names,
                                                   {S.List.GetCalibration(0), S.List.GetCalibration(1)});
  ASSERT_EQ(Lines->Count(), 6);
  std::vector<std::string> Sorted;
  for (int32_t i = 0; i < Lines->Count(); ++i) Sorted.push_back(Lines->Get(i));
  std::sort(Sorted.begin(), Sorted.end());
  EXPECT_EQ(Sorted, (std::vector<std::string>{
                        "!MRCA='A-C' TaxonA='A' TaxonB='C' MinTime=10.00000000 MaxTime=40.00000000;",
                        "!MRCA='A-O2' TaxonA='A' TaxonB='O2' MinTime=30.00000000;",
                        "!MRCA='D-E' TaxonA='D' TaxonB='E' MaxTime=40.00000000;",
                        "!MRCA='O1-O2' TaxonA='O1' TaxonB='O2';",
                        "!MRCA='ab' TaxonA='A' TaxonB='B' MinTime=10.00000000 MaxTime=20.00000000 "
                        "calibrationName='A-B-split';",
                        "!MRCA='ad' TaxonA='A' TaxonB='E' MinTime=30.00000000 MaxTime=40.00000000 "
                        "calibrationName='A-D-split';",
                    }));
  TStringList Short;
  Short.Add("A");
  EXPECT_THROW(V.PropogateCalibrationsOverAllNodes(*S.Trees.Items(0), Short, {}), EZovaError);
  TCalibrationTime Lost;
  EXPECT_THROW(V.PropogateCalibrationsOverAllNodes(*S.Trees.Items(0), Names, {&Lost}), EZovaError);
}

TEST(CalibrationChecks, ValidatorTargetsAndNames) {
  TTreeList Trees;
  ASSERT_TRUE(Trees.ImportFromNewick(Newick));
  TCalibrationTime Same(false), Two(false), Blank(false);
  for (TCalibrationTime* c : {&Same, &Two, &Blank}) c->CalibrationTarget = ctLeafNode;
  Same.NodeA = Same.NodeB = "A";
  Two.NodeA = "A";
  Two.NodeB = "B";
  Blank.NodeA = "A";
  Blank.NodeB = "  ";
  Same.Index = 1;
  Two.Index = 2;
  Blank.Index = 3;
  TCalibrationsValidator V;
  V.SetData(*Trees.Items(0), {&Same, &Two, &Blank}, &Trees.OTUNameList());
  std::string Msg;
  EXPECT_FALSE(V.ValidateAllAreInternalNodes(Msg));
  EXPECT_EQ(V.InvalidIndices, (std::vector<int32_t>{1, 3}));
  // Names match exactly, letter case included.
  EXPECT_EQ(V.GetOtuIndex("C"), 2);
  EXPECT_EQ(V.GetOtuIndex("c"), -1);
  TCalibrationsValidator Empty;
  Empty.SetData(*Trees.Items(0), {});
  EXPECT_FALSE(Empty.ValidateCalibrations(Msg));
  EXPECT_EQ(Msg, "No calibrations provided");
  EXPECT_TRUE(Empty.ValidateAllSampleTimesProvided(Msg));
}

}  // namespace
}  // namespace zova
