// A user tree whose taxa do not fit the data, through the analyses that
// read one: the question "Taxa Name Mismatch" names the taxa, whichever
// analysis asked. And the clock test's outgroup: the one the user saves when
// asked reaches the run, and a run that fails says why in its own words.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "data/otu_info.h"
#include "launch/launch_test_support.h"
#include "launch/ml_launch_support.h"

namespace zova::test {
namespace {

// The sorted names of the taxa below Node.
std::vector<std::string> TaxaBelow(const TTreeData& Tree, const TTreeList& Trees, int32_t Node) {
  std::vector<std::string> Names;
  std::vector<int32_t> Open{Node};
  while (!Open.empty()) {
    const int32_t k = Open.back();
    Open.pop_back();
    if (k < Tree.NoOfOTUs()) {
      Names.push_back(Trees.GetOTUName(k));
      continue;
    }
    const TNodeData d = Tree.GetNode(k - Tree.NoOfOTUs());
    Open.push_back(d.des1);
    Open.push_back(d.des2);
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

class UserTreeFitLaunch : public LaunchTest {
 protected:
  // The first six taxa of woodmouse, 300 sites.
  void LoadSixTaxa() {
    auto Seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
    Seqs.resize(6);
    for (auto& s : Seqs) s.second = s.second.substr(0, 300);
    LoadSequences(Seqs);
  }
  std::string WriteTree(const std::string& Newick) {
    const std::string File = (Scratch.Path() / "user.nwk").string();
    std::ofstream(File) << Newick << "\n";
    return File;
  }
};

TEST_F(UserTreeFitLaunch, ATreeThatDoesNotFitAsksTaxaNameMismatchNamingTheTaxa) {
  struct TAnalysis {
    const char* Name;
    std::vector<TProcessType> Types;
    TOptionChoices Choices;
  };
  const TOptionChoices JukesCantor = {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}};
  const TAnalysis Analyses[] = {
      {"likelihood branch lengths", {ppAnalyzeUserTree, ppML}, JukesCantor},
      {"likelihood clock test", {ppMLClock}, JukesCantor},
      {"likelihood ancestral states", {ppAncSeq, ppML}, JukesCantor},
      {"parsimony branch lengths", {ppAnalyzeUserTree, ppMP}, {}},
      {"least-squares branch lengths", {ppAnalyzeUserTree, ppLeastSquares}, {{"Model/Method", "p-distance"}}},
  };
  // The data: No305, No304, No306, No0906S, No0908S, No0909S.
  struct TTree {
    const char* Name;
    const char* Newick;
    const char* Lines;
  };
  const TTree Trees[] = {
      {"one short", "((No305,No304),(No306,(No0906S,No0908S)));", "Taxa of the data not in the tree: No0909S.\n"},
      {"one twice", "((No305,No304),(No306,(No0906S,No0908S)),(No0909S,No304));",
       "Taxa more than once in the tree: No304.\n"},
      {"several at once", "((No305,No305),(No306,(t33,No0908S)),(No0909S,t34));",
       "Taxa of the data not in the tree: No304 and No0906S.\nTaxa of the tree not in the data: t33 and t34.\n"
       "Taxa more than once in the tree: No305.\n"},
  };
  LoadSixTaxa();
  for (const TAnalysis& a : Analyses) {
    for (const TTree& t : Trees) {
      SCOPED_TRACE(std::string(a.Name) + ", " + t.Name);
      Dialogs.Clear();
      const std::string File = WriteTree(t.Newick);
      const TOptionChoices Choices = a.Choices;
      Dialog->SetScript([File, Choices](TAnalysisPrefs& P) { return WithTreeFile(P, File, Choices); });
      Dialogs.PushReply(1002);  // Cancel Analysis
      Perform(a.Types);
      WaitUntil([&] { return !Dialogs.Shown().empty() || Recorder.Count() > 0; }, 20000);
      ASSERT_FALSE(Dialogs.Shown().empty());
      EXPECT_EQ(Dialogs.Shown()[0].Caption, "Taxa Name Mismatch");
      EXPECT_EQ(Dialogs.Shown()[0].Msg, std::string("The contents of this tree file need to be edited.\n\r") + t.Lines +
                                            "How would you like to resolve this?");
      EXPECT_TRUE(Recorder.Trees.empty());
      WaitUntil([] { return false; }, 20);
    }
  }
}

// The Taxa/Groups dialog as its outgroup page saves: the chosen taxa of the
// active data become outgroup members of the group "outgroup".
class TMarkingOutgroupEditor : public IOutgroupEditor {
 public:
  explicit TMarkingOutgroupEditor(std::vector<std::string> Names) : FNames(std::move(Names)) {}
  bool EditOutgroup() override {
    TAllOtuInfo* Taxa = D_InputSeqData ? D_InputSeqData->GetOtuInfos() : nullptr;
    if (!Taxa) return false;
    for (const std::string& Name : FNames) {
      TOtuInfo* Taxon = Taxa->GetOtuInfoByName(Name);
      if (!Taxon) continue;
      Taxon->IsOutgroupMember = true;
      if (!Taxon->GeographicalInfo) Taxon->GeographicalInfo = std::make_unique<TGeographicalInfo>();
      Taxon->SetGpName("outgroup");
    }
    return true;
  }
  int32_t NumActiveOutgroupMembers() const override {
    return D_InputSeqData && D_InputSeqData->GetOtuInfos() ? D_InputSeqData->GetOtuInfos()->NumActiveOutgroupMembers()
                                                           : 0;
  }

 private:
  std::vector<std::string> FNames;
};

// The clock test on an unrooted tree asks for an outgroup; the taxa the user
// saves in the dialog (the data's taxa) reach the run, whose taxa are copies
// taken before the question: the clock tree is rooted between them and the
// rest. (The run used to find no outgroup and fail.) A run that fails says
// why in the failure's own words, never by an exception's class.
TEST_F(UserTreeFitLaunch, TheOutgroupSavedWhenTheClockTestAsksReachesTheRun) {
  LoadWoodmouse();
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/woodmouse.nwk");
  std::string Newick;
  std::getline(In, Newick);
  const std::string File = WriteTree(Newick);
  const TOptionChoices Choices = {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}};
  struct TCase {
    const char* Name;
    std::vector<std::string> Outgroup;
    const char* Failure;  // null: the results are shown
  };
  const std::vector<std::string> Everyone = {"No305",   "No304",   "No306",   "No0906S", "No0908S",
                                             "No0909S", "No0910S", "No0912S", "No0913S", "No1103S",
                                             "No1007S", "No1114S", "No1202S", "No1206S", "No1208S"};
  const TCase Cases[] = {
      {"two taxa", {"No305", "No1114S"}, nullptr},
      {"every taxon", Everyone,
       "Velocron analysis failed: Error when computing Velocron branch lengths: every taxon is marked as outgroup"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    LoadWoodmouse();  // no outgroup yet
    Dialogs.Clear();
    Recorder.Trees.clear();
    TMarkingOutgroupEditor Editor(c.Outgroup);
    IOutgroupEditor* Previous = SetOutgroupEditor(&Editor);
    Dialog->SetScript([File, Choices](TAnalysisPrefs& P) { return WithTreeFile(P, File, Choices); });
    Dialogs.PushReply(mrOk);  // "The molecular clock test requires a rooted tree. ..."
    Perform({ppMLClock});
    WaitUntil([&] { return Recorder.Count() > 0 || Dialogs.Shown().size() > 1; }, 120000);
    SetOutgroupEditor(Previous);
    ASSERT_FALSE(Dialogs.Shown().empty());
    EXPECT_EQ(Dialogs.Shown()[0].Msg.rfind("The molecular clock test requires a rooted tree.", 0), 0u);
    if (!c.Failure) {
      ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
      EXPECT_EQ(Recorder.Trees[0].Call, "ShowClockTestResults");
      const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
      ASSERT_TRUE(Info.MyOriTreeList && Info.MyOriTreeList->NoOfTrees() == 2);
      const TTreeList& Trees = *Info.MyOriTreeList;
      const TTreeData& Clock = *Trees.Items(1);
      // The outgroup is marked, and the root has it on one side, the rest on the other.
      std::vector<std::string> Marked;
      for (int32_t i = 0; i < Clock.NoOfOTUs(); ++i)
        if (Clock.IsOutgroupMember(i)) Marked.push_back(Trees.GetOTUName(i));
      EXPECT_EQ(Marked, (std::vector<std::string>{"No305", "No1114S"}));
      const TNodeData Root = Clock.GetNode(Clock.RootIndex() - Clock.NoOfOTUs());
      std::vector<std::string> Side = TaxaBelow(Clock, Trees, Root.des1);
      if (Side.size() > 2) Side = TaxaBelow(Clock, Trees, Root.des2);
      EXPECT_EQ(Side, (std::vector<std::string>{"No1114S", "No305"}));
    } else {
      EXPECT_TRUE(Recorder.Trees.empty());
      ASSERT_EQ(Dialogs.Shown().size(), 2u) << ::testing::PrintToString(Messages());
      EXPECT_EQ(Dialogs.Shown()[1].Msg, c.Failure);
      EXPECT_TRUE(AllProgressWindowsGone());
    }
  }
}

}  // namespace
}  // namespace zova::test
