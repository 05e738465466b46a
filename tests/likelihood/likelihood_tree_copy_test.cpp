// The copy of a likelihood tree and its text dumps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>

#include "scratch_dir.h"
#include "common/string_list.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tree_fixtures.h"

namespace zova::test {

// The copy holds its own sequences and a model of the source's class with
// all its parameters: it computes the same likelihood after the source and
// its model are gone, and rerooting it leaves the source alone.
TEST(LikelihoodTreeCopy, CopyIsIndependentAndComputes) {
  const TAlignment a = ReadFasta("woodmouse.fasta");
  const auto Tree = ReadTree("woodmouse.nwk", a.Names);
  auto M = std::make_unique<THKYModel>(0.0, true, 4);
  auto Source = std::make_unique<TMLTree>(a.Seqs, *Tree, *M);
  Source->NoOfThreads = 1;
  Source->Initialize(true, true);
  M->SetParams(7.5);
  M->SetGamma(0.9);
  M->SetInvar(0.4);
  Source->ResetProb();
  Source->SetLogLikelihood(Source->ResetL1());
  const long double L = Source->LogLikelihood();

  THKYModel Other(0.0, false, 4);
  TMLTree Copy(a.Seqs, *Tree, Other);
  Copy.Assign(*Source);
  EXPECT_EQ(Copy.Root->index, Source->Root->index);
  EXPECT_EQ(Copy.Root->des1->index, Source->Root->des1->index);
  EXPECT_NE(Copy.Root->des1, Source->Root->des1);
  for (const auto& v : Copy.Node) {
    if (!v) continue;
    for (const TMLTreeNode* p : {v->anc, v->des1, v->des2}) {
      if (p) {
        EXPECT_EQ(p, Copy.Node[static_cast<size_t>(p->index)].get());
      }
    }
  }
  const auto* Hky = dynamic_cast<const THKYModel*>(&Copy.Model());
  ASSERT_NE(Hky, nullptr);
  EXPECT_EQ(Hky->GetName(), "HKY");
  EXPECT_EQ(Hky->GetKappa(), 7.5L);
  EXPECT_EQ(Hky->Invar(), static_cast<long double>(0.4));
  EXPECT_EQ(Copy.LogLikelihood(), L);

  TMLTreeNode* SourceDes1 = Source->Root->des1;
  Copy.ChangeRoot(Copy.Node[7].get());
  EXPECT_EQ(Source->Root->des1, SourceDes1);
  Copy.Initialize(false, true);
  Source.reset();
  M.reset();
  EXPECT_NEAR(static_cast<double>(Copy.LogLikelihood()), static_cast<double>(L), 1e-9);
}

// A copy made into a tree built over other data (fewer distinct columns)
// takes the source's per-configuration tables too, so its +I term reads the
// source's columns and gives the source's likelihood.
TEST(LikelihoodTreeCopy, CopyOverOtherDataKeepsTheInvariantTables) {
  const TAlignment a = ReadFasta("woodmouse.fasta");
  const auto Tree = ReadTree("woodmouse.nwk", a.Names);
  THKYModel M(0.0, true, 4);
  TMLTree Source(a.Seqs, *Tree, M);
  Source.NoOfThreads = 1;
  Source.Initialize(true, true);
  M.SetParams(5.0);
  M.SetGamma(0.7);
  M.SetInvar(0.3);
  Source.ResetProb();
  Source.SetLogLikelihood(Source.ResetL1());
  const long double L = Source.LogLikelihood();

  TStringList Flat;
  for (int32_t i = 0; i < a.Seqs.Count(); ++i) {
    std::string Seq = a.Seqs[i];
    std::fill(Seq.begin(), Seq.begin() + static_cast<std::ptrdiff_t>(Seq.size() / 2), 'A');
    Flat.Add(Seq);
  }
  THKYModel Other(0.0, true, 4);
  TMLTree Copy(Flat, *Tree, Other);
  Copy.NoOfThreads = 1;
  Copy.Assign(Source);
  EXPECT_EQ(Copy.ConfInvMask, Source.ConfInvMask);
  Copy.ResetProb();
  EXPECT_NEAR(static_cast<double>(Copy.ResetL1()), static_cast<double>(L), 1e-9);
}

TEST(LikelihoodTreeCopy, StateDumps) {
  TStringList Seqs{"ACGT", "ACGA", "ACTT", "GCTT"};
  const auto TreeP = FourTaxaTree([](int i) { return 0.1 * (i + 1); });
  const TTreeData& Tree = *TreeP;
  THKYModel M(0.0, false, 1);
  TMLTree T(Seqs, Tree, M);
  const std::string H = T.DebugHeaderString();
  EXPECT_EQ(H.substr(0, 7), " index\t");
  EXPECT_EQ(H.substr(H.size() - 7), "height\t");
  EXPECT_EQ(T.DebugStrings()->Count(), 8);
  auto List = T.StateToStringList("");
  EXPECT_EQ((*List)[0], "TMLTree=MyName");
  EXPECT_EQ((*List)[1].rfind("TMLTree.NoOfSites=4", 0), 0u);
  EXPECT_EQ((*List)[List->Count() - 1], "node[7] is nil");
  EXPECT_EQ((*T.StateToStringList("why"))[1], "TMLTree.Comment=why");
  EXPECT_EQ(T.Node[0]->DebugString(), "0     \t4   \t-\t-\t0     \t0.10000\t0.00000000\t");
  EXPECT_NE(T.DescString().find("[NoOfSeqs] 4\n"), std::string::npos);
  const test::TTempDir Scratch;
  const std::string File = Scratch / "zova_mltree_state.txt";
  EXPECT_TRUE(T.StateToFile(File, "x"));
  std::filesystem::remove(File);
  EXPECT_FALSE(T.ExportDebugStrings(File));
}

}  // namespace zova::test
