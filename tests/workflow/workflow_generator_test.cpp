// From the drawn graph to a workflow: which elements the chain gets, how it
// follows the first output pins, and the log lines of graphs it refuses.
#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "workflow/workflow_generator.h"
#include "workflow/workflow_test_support.h"

namespace zova::test {
namespace {

// Each test draws a graph into List with MakeNode, wires it with Link and hands it to Generate.
// The outcome comes back two ways: Success, which the call sets through a reference, and
// Generator.Log, which holds the reason for a refusal. Read Success only after Generate has
// returned.
class WorkflowGenerator : public ::testing::Test {
 protected:
  TGuiNodeList List;
  TGuiWorkflowGenerator Generator;
  bool Success = false;
  std::unique_ptr<TWorkflow> Generate() { return Generator.GenerateStandardWorkflow(Success, List); }
  static void Link(TGuiWorkflowNode& From, TGuiWorkflowNode& To) { From.AutoConnectTo(To); }
};

TEST_F(WorkflowGenerator, AnInputAnAnalysisAndAnOutputMakeAChainOfThree) {
  auto& In = MakeNode<TGuiInputNode>(List, "FASTA Alignment", {"ppFastaAlignment"});
  In.SetFileName("/data/x.fas");
  auto& ML = MakeNode<TGuiComputeNode>(List, "ML Tree", {"ppInfer", "ppML"});
  auto& Out = MakeNode<TGuiOutputNode>(List, "Tree Explorer", {"ppTreeExplorer"});
  Link(In, ML);
  Link(ML, Out);
  auto W = Generate();
  ASSERT_TRUE(Success) << Generator.Log.Text();
  ASSERT_EQ(W->ElementCount(), 3);
  auto* E0 = dynamic_cast<TWorkflowInputDataElement*>(W->Element(0));
  ASSERT_NE(E0, nullptr);
  // The cast above would also accept a subclass; comparing typeid pins the element to exactly the
  // plain input class.
  EXPECT_EQ(typeid(*E0), typeid(TWorkflowInputDataElement));
  EXPECT_EQ(E0->InputFileName, "/data/x.fas");
  EXPECT_NE(dynamic_cast<TWorkflowTreeSearchElement*>(W->Element(1)), nullptr);
  EXPECT_NE(dynamic_cast<TWorkflowOutputTreeElement*>(W->Element(2)), nullptr);
  // Generation also writes back into the graph: each drawn node points at the very element made
  // for it, in chain order.
  EXPECT_EQ(In.Element, W->Element(0));
  EXPECT_EQ(ML.Element, W->Element(1));
  EXPECT_EQ(Out.Element, W->Element(2));
  // Each entry reads as number, name, then in braces the numbers of the nodes feeding it, so "2.
  // ML Tree {1}" takes its input from node 1.
  EXPECT_EQ(W->DevToString(), "Workflow = 1. FASTA Alignment {} -> 2. ML Tree {1} -> 3. Tree Explorer {2}");
}

TEST_F(WorkflowGenerator, RefusedGraphsLeaveTheirReasonInTheLog) {
  struct TCase {
    std::vector<std::pair<std::string, std::vector<std::string>>> Nodes;  // name, types; "!" marks an output
    const char* Message;
  };
  // The second and third graphs both have two nodes. The one without a compute node gets the
  // operation message, so that reason wins over the node count.
  const TCase Cases[] = {
      {{}, "failed to find the workflow starting point"},
      {{{"FASTA Alignment", {"ppFastaAlignment"}}, {"!Tree Explorer", {"ppTreeExplorer"}}},
       "required operation node not found"},
      {{{"FASTA Alignment", {"ppFastaAlignment"}}, {"NJ", {"ppInfer", "ppNJ"}}},
       "at least 3 nodes are needed for generating a workflow"},
      {{{"Mystery", {"ppNewickIn"}}, {"NJ", {"ppInfer", "ppNJ"}}, {"!Tree Explorer", {"ppTreeExplorer"}}},
       "missing handler for input data type"},
      {{{"FASTA Alignment", {"ppFastaAlignment"}}, {"NJ", {"ppInfer", "ppNJ"}}, {"!Caption", {"ppDistanceNewickOut"}}},
       "needed workflow output element not found"},
      {{{"FASTA Alignment", {"ppFastaAlignment"}}, {"NJ", {"ppInfer", "ppNJ"}}, {"!Sheet", {"ppExcelSpreadsheet"}}},
       "save location for spreadsheet results does not exist"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Message);
    // A fresh list and generator for each case keep earlier nodes and log lines out of the exact
    // log comparison below.
    TGuiNodeList L;
    TGuiWorkflowNode* Prev = nullptr;
    for (const auto& [Name, Types] : c.Nodes) {
      TGuiWorkflowNode* N = nullptr;
      if (Name[0] == '!')
        N = &MakeNode<TGuiOutputNode>(L, Name.substr(1), Types);
      else if (Types[0] == "ppFastaAlignment" || Types[0] == "ppNewickIn")
        N = &MakeNode<TGuiInputNode>(L, Name, Types);
      else
        N = &MakeNode<TGuiComputeNode>(L, Name, Types);
      // Only the spreadsheet case gets a path, one in a folder that does not exist, which is what
      // its expected message is about.
      if (auto* Out = dynamic_cast<TGuiOutputNode*>(N); Out && Out->Name == "Sheet")
        Out->OutputFileName = "/no/such/folder/x.xml";
      if (Prev) Link(*Prev, *N);
      Prev = N;
    }
    TGuiWorkflowGenerator G;
    // Starts as true so that a refusal which forgets to clear the flag fails the test.
    bool Ok = true;
    G.GenerateStandardWorkflow(Ok, L);
    EXPECT_FALSE(Ok);
    EXPECT_EQ(G.Log.Text(), std::string("ERROR in GenerateWorkflow: ") + c.Message + "\n");
  }
}

TEST_F(WorkflowGenerator, TheChainFollowsFirstOutputsElseTheNextNodeNotTaken) {
  auto& In = MakeNode<TGuiInputNode>(List, "FASTA Alignment", {"ppFastaAlignment"});
  auto& A = MakeNode<TGuiComputeNode>(List, "A NJ", {"ppInfer", "ppNJ"});
  auto& Out = MakeNode<TGuiOutputNode>(List, "Tree Explorer", {"ppTreeExplorer"});
  auto& B = MakeNode<TGuiComputeNode>(List, "B Clock", {"ppMLClock"});
  Link(In, A);
  // A's tree goes to B, B's first output is unwired: the chain goes on with Out.
  A.GetOutputPin(0)->SetConnect(B.GetInputPin(1));
  auto W = Generate();
  ASSERT_TRUE(Success) << Generator.Log.Text();
  // Numbers follow creation, not position: B was made fourth but runs third. Tree Explorer comes
  // last with empty braces because nothing is wired to it.
  EXPECT_EQ(W->DevToString(),
            "Workflow = 1. FASTA Alignment {} -> 2. A NJ {1} -> 4. B Clock {2} -> 3. Tree Explorer {}");
}

TEST_F(WorkflowGenerator, AGraphWithAFolderBecomesAnIterator) {
  MakeNode<TGuiInputIteratorNode>(List, "File Iterator", {"ppSequenceFileIterator"});
  TGuiWorkflowGenerator G;
  // Starts as false, so the generator must set it. One unwired node is enough here, unlike the
  // three a standard workflow needs.
  bool Ok = false;
  auto W = G.GenerateWorkflow(Ok, List);
  EXPECT_TRUE(Ok);
  EXPECT_NE(dynamic_cast<TWorkflowIterator*>(W.get()), nullptr);
}

}  // namespace
}  // namespace zova::test
