// The analyzer in tree sessions: a saved analysis reopens with the same
// model, tree, answers and stored log likelihood; older layouts keep what
// they do not hold; a damaged block changes nothing; the developer dump.

#include <gtest/gtest.h>

#include <sstream>

#include "common/errors.h"
#include "likelihood/test_models.h"
#include "mlanalysis/ml_analyzer_fixtures.h"
#include "mlanalysis/ml_block_bytes.h"

namespace zova::test {
namespace {

std::string SavedMLBlock(const TMLTreeAnalyzer& a) {
  std::ostringstream F;
  a.WriteToFile(F);
  return F.str();
}

std::unique_ptr<TMLTreeAnalyzer> ReopenedAnalyzer(const std::string& Bytes, int32_t V = 1210, bool Ext = true,
                                                  const TBoolArray& Outgroup = {}) {
  // The analyzer starts with no sequences, tree or model, so whatever the tests find in it
  // afterwards came from the block or from its own defaults.
  auto b = std::make_unique<TMLTreeAnalyzer>(nullptr, nullptr, nullptr);
  std::istringstream F(Bytes);
  EXPECT_TRUE(b->ReadFromFile(F, V, Ext, Outgroup));
  // The reader must consume the block to its last byte. Bytes left over would mean that reader and
  // writer disagree about the layout, even if the values looked right.
  EXPECT_EQ(F.peek(), std::char_traits<char>::eof());
  return b;
}

TEST(MLAnalyzerSession, SavedAnalysisReopensTheSame) {
  auto a = WoodmouseAnalyzer();
  const int32_t n = a->GetNoOfSeqs();
  a->FNoOfRates = 3;
  a->FSearchLevel = 5;
  a->FIsGlobalClock = true;
  a->FGlobalClockLevel = 1;
  a->NoOfClockOTUs = 7;
  // Quarters have an exact binary form, so the times can be compared for equality after the round
  // trip.
  for (int32_t i = 0; i < n; ++i) a->SamplingTimes[static_cast<size_t>(i)] = i * 0.25L;
  a->ClockSessionValues.Nodes.resize(static_cast<size_t>(2 * n - 1));
  // Most values depend on the node number, so a shifted or swapped record shows up. Node 9 gets
  // 0.5 * 9 = 4.5 as its last value, which is the minh checked below.
  for (int32_t i = 0; i < 2 * n - 1; ++i)
    a->ClockSessionValues.Nodes[static_cast<size_t>(i)] = {1.0L + i, 0.1L, 0.2L, 0.3L, i / 3.0L, 2.0L * i, 0.5L * i};
  a->ClockSessionValues.FTimeFactor = 12.5L;
  a->ClockSessionValues.FLatestTime = 2020.25L;
  // Taken before the stored value is overwritten, so that the real log likelihood of this tree
  // remains known for the comparison after reopening.
  const long double Computed = a->MLTree->ComputeLogLikelihood();
  a->MLTree->SetLogLikelihood(-1234.5L);  // a stored value wins over the recomputed one

  const std::string Bytes = SavedMLBlock(*a);
  auto b = ReopenedAnalyzer(Bytes);

  EXPECT_EQ(b->Version, 4);
  EXPECT_EQ(b->FNoOfRates, 3);
  EXPECT_EQ(b->FSearchLevel, 5);
  EXPECT_TRUE(b->FIsGlobalClock);
  EXPECT_EQ(b->FGlobalClockLevel, 1);
  EXPECT_EQ(b->NoOfClockOTUs, 7);
  EXPECT_TRUE(b->Seqs->Equals(*a->Seqs));
  EXPECT_EQ(b->SamplingTimes, a->SamplingTimes);
  ASSERT_EQ(b->ClockSessionValues.Nodes.size(), static_cast<size_t>(2 * n - 1));
  EXPECT_EQ(b->ClockSessionValues.Nodes[9].minh, 4.5L);
  EXPECT_EQ(b->ClockSessionValues.FLatestTime, 2020.25L);

  // The model as saved, not estimated again from the sequences.
  const auto* M = dynamic_cast<const THKYModel*>(b->Model.get());
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->GetKappa(), 4.0L);
  EXPECT_EQ(M->Gamma(), a->Model->Gamma());
  EXPECT_NEAR(static_cast<double>(M->GetFreqT()), 0.35, 1e-15);
  EXPECT_EQ(b->GetLogLikelihood(), -1234.5L);
  // The stored value and the computed one are kept apart: the getter returns -1234.5, while a new
  // computation on the reopened tree gives what the saved tree gave. This needs the same model,
  // lengths and sequences.
  EXPECT_NEAR(static_cast<double>(b->MLTree->ComputeLogLikelihood()), static_cast<double>(Computed), 1e-8);

  ASSERT_NE(b->InitTree, nullptr);
  EXPECT_EQ(b->InitTree->GetBLen(3), a->InitTree->GetBLen(3));
  // Same node numbers, same answers.
  TAncStateRecArray Pa(4), Pb(4);
  // Nodes 0 to n - 1 are the taxa, so the loop visits the internal nodes, n to 2n - 2.
  for (int32_t Node = n; Node < 2 * n - 1; ++Node)
    for (int32_t Site : {1, 40, 400}) {
      EXPECT_EQ(a->GetAncStateProbAlphabetical(Node, Site, Pa), b->GetAncStateProbAlphabetical(Node, Site, Pb));
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(Pa[k].Prob, Pb[k].Prob, 1e-12) << Node << " " << Site;
    }
  // Saving again gives the same bytes, although the log likelihood was computed on b in between;
  // that computation must not replace the stored value.
  EXPECT_EQ(SavedMLBlock(*b), Bytes);

  // A copy keeps the clock values too.
  TMLTreeAnalyzer c(nullptr, nullptr, nullptr);
  c.Assign(*b);
  ASSERT_EQ(c.ClockSessionValues.Nodes.size(), static_cast<size_t>(2 * n - 1));
  EXPECT_EQ(c.ClockSessionValues.Nodes[9].minh, 4.5L);
  EXPECT_EQ(c.ClockSessionValues.FLatestTime, 2020.25L);
}

TEST(MLAnalyzerSession, OlderLayoutsKeepWhatTheyLack) {
  // The versions come in pairs around a change of layout: the root flag is read from 1005 but not
  // 1004, the little bootstrap flag from 1207 but not 1206, and the log likelihood from 605 but
  // not 604.
  const struct {
    int32_t V;
    bool Ext;
    bool RootFlagRead, LbsFlagRead, LnLRead;
  } Cases[] = {{1004, true, false, false, true}, {1005, true, true, false, true},  {1206, false, true, false, true},
               {1207, true, true, true, true},   {604, true, false, false, false}, {605, false, false, false, true}};
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.V);
    TBlockSpec s;
    s.V = c.V;
    s.Ext = c.Ext;
    auto b = ReopenedAnalyzer(MakeBlock(s), c.V, c.Ext);
    // A flag that the layout does not hold stays false, as in a new analyzer.
    EXPECT_EQ(b->NeedsRootByOutgroup, c.RootFlagRead);
    EXPECT_EQ(b->IsLittleBootstrap, c.LbsFlagRead);
    // A reopened replicate still counts the sites it was fitted on.
    EXPECT_EQ(b->GetNoOfSites(), static_cast<int32_t>((*b->Seqs)[0].size()));
    // Without a stored value the getter has to agree with a computation on the reopened tree.
    if (c.LnLRead)
      EXPECT_EQ(b->GetLogLikelihood(), -40.5L);
    else
      EXPECT_EQ(b->GetLogLikelihood(), b->MLTree->ComputeLogLikelihood());
    EXPECT_EQ(b->SamplingTimes, (ArrayOfExtended{0.0L, 0.25L, 0.5L}));
    EXPECT_EQ(b->ClockSessionValues.FTimeFactor, 2.0L);
  }

  // A block of version 1 (no heights, no sampling times) is written again in
  // its own layout and reads back.
  TBlockSpec s;
  // Version is the block's own number and is separate from the session version V, which stays at
  // the helper's default here.
  s.Version = 1;
  auto b = ReopenedAnalyzer(MakeBlock(s));
  EXPECT_TRUE(b->SamplingTimes.empty());
  std::istringstream F(SavedMLBlock(*b));
  // The block is read without an analyzer, so the check sees the layout as written: the version is
  // still 1 and has not been raised to the current 4.
  const TMLSessionBlock Again = ReadMLSessionBlock(F, 1210, true);
  EXPECT_EQ(Again.Settings.Version, 1);
  EXPECT_FALSE(Again.SamplingTimes.has_value());
  // Three taxa give 2 * 3 - 1 = 5 nodes. The rate of the last one survives, and its height, which
  // this layout lacks, reads as 0.
  ASSERT_EQ(Again.Clock.Nodes.size(), 5u);
  EXPECT_EQ(Again.Clock.Nodes[4].rate, 5.0L);
  EXPECT_EQ(Again.Clock.Nodes[4].height, 0.0L);
}

TEST(MLAnalyzerSession, DamagedBlockChangesNothing) {
  auto a = WoodmouseAnalyzer();
  // Plain pointers are kept to compare addresses afterwards. An equal copy would not pass, so the
  // reader may replace members only once the whole block has been accepted.
  const TMLTree* Tree = a->MLTree.get();
  const TStringList* Seqs = a->Seqs.get();
  const long double LnL = a->GetLogLikelihood();
  TBlockSpec Bad;
  Bad.ModelCode = 8;
  TBlockSpec Positive;
  Positive.LogLikelihood = 1.5;
  const struct {
    std::string Bytes;
    const char* Message;
  } Cases[] = {{MakeBlock(Bad), "failed to read model type"},
               {MakeBlock(Positive), "log likelihood cannot be a positive value"},
               {MakeBlock(TBlockSpec{}).substr(0, 600), "Damaged session data"}};
  // The same analyzer takes all three blocks in turn, so a change left behind by one would also
  // show in the next round. The last block is cut off after 600 bytes.
  for (const auto& c : Cases) {
    std::istringstream F(c.Bytes);
    try {
      a->ReadFromFile(F, 1210, true, {});
      ADD_FAILURE() << c.Message;
    } catch (const EZovaError& e) {
      // Only a part of the message is compared, which leaves room for text around it.
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
    EXPECT_EQ(a->MLTree.get(), Tree);
    EXPECT_EQ(a->Seqs.get(), Seqs);
    EXPECT_EQ(a->GetLogLikelihood(), LnL);
    EXPECT_EQ(a->Version, 4);
  }
}

TEST(MLAnalyzerSession, OutgroupFlagsMarkTheTaxa) {
  const std::string Bytes = MakeBlock(TBlockSpec{});
  // More flags than taxa: the extra ones are ignored.
  auto b = ReopenedAnalyzer(Bytes, 1210, true, TBoolArray{0, 1, 1, 1, 1});
  // The stored record marks taxon 0, so the 0 passed for it must clear that mark: given flags
  // replace the stored ones and are not added to them.
  EXPECT_FALSE(b->MLTree->Node[0]->outgroup);
  EXPECT_TRUE(b->MLTree->Node[1]->outgroup);
  // Without flags the tree's own stay (taxon 0 in the stored record).
  auto c = ReopenedAnalyzer(Bytes);
  EXPECT_TRUE(c->MLTree->Node[0]->outgroup);
  EXPECT_FALSE(c->MLTree->Node[1]->outgroup);
}

TEST(MLAnalyzerSession, OnlyWhatCanBeReopenedIsSaved) {
  std::ostringstream F;
  TMLTreeAnalyzer Empty(nullptr, nullptr, nullptr);
  // The stream is shared with the second attempt, so the check for an empty stream at the end
  // covers both refusals.
  EXPECT_THROW(Empty.WriteToFile(F), EZovaError);

  TStringList Protein{"ARND", "ARNE", "ARQD", "AKND"};
  auto Tree = std::make_unique<TTreeData>(4, true, false, false);
  // Internal nodes are numbered after the 4 taxa: this joins taxa 0 and 1 as node 4, the next call
  // makes node 5 from taxa 2 and 3, and the root joins 4 and 5. That leaves 6 branches to give a
  // length.
  Tree->SetNode(0, 0, 1);
  Tree->SetNode(1, 2, 3);
  Tree->SetNode(2, 4, 5);
  for (int i = 0; i < 6; ++i) Tree->SetBLen(i, 0.1);
  auto a = FixedAnalyzer(Protein, *Tree, std::make_unique<TEqualRatesProteinModel>(0.0L, false, 1));
  try {
    a->WriteToFile(F);
    ADD_FAILURE() << "saved";
  } catch (const EZovaError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be stored in a tree session"), std::string::npos) << e.what();
  }
  // The model has to be checked before the first byte is written, or a refused save would leave
  // half a block in the session.
  EXPECT_TRUE(F.str().empty());
}

TEST(MLAnalyzerSession, StateDump) {
  TMLTreeAnalyzer a(nullptr, nullptr, nullptr);
  const auto Lines = a.StateToStringList("")->ToVector();
  // Order matters as well as content, since the lists are compared whole. The thread count is
  // taken from the analyzer instead of being written as a fixed number.
  const std::vector<std::string> Expected = {"TMLTreeAnalyzer=MyName",
                                             "TMLTreeAnalyzer.InitialTreeOption=4",
                                             "TMLTreeAnalyzer.FNoOfThreadsToUse=" + std::to_string(a.FNoOfThreadsToUse),
                                             "TMLTreeAnalyzer.FNoOfRates=5",
                                             "TMLTreeAnalyzer.FSearchLevel=2",
                                             "TMLTreeAnalyzer.FGlobalClockLevel=2",
                                             "TMLTreeAnalyzer.SearchFilter=1.00000",
                                             "TMLTreeAnalyzer.FIsGlobalClock=False",
                                             "TMLTreeAnalyzer.FIsUserSuppliedTree=False",
                                             "TMLTreeAnalyzer.OptimizeMessage=Optimizing tree",
                                             "TMLTreeAnalyzer.InitTree=nil",
                                             "TMLTreeAnalyzer.NonClockTree=nil",
                                             "TMLTreeAnalyzer.MLTree=nil",
                                             "TMLTreeAnalyzer.ModelInfoList=nil"};
  EXPECT_EQ(Lines, Expected);

  auto w = SmallAnalyzer();
  const TStringList Names{"a", "b", "c", "d", "e"};
  // The analyzer is given the address of the list, so Names has to live until the dump has been
  // made.
  w->SeqNames = &Names;
  const auto Full = w->StateToStringList("saved")->ToVector();
  // Gives the position of a line, so that the order of the sections can be checked without fixing
  // the whole dump.
  auto At = [&](const std::string& Line) { return std::find(Full.begin(), Full.end(), Line) - Full.begin(); };
  EXPECT_EQ(Full[1], "TMLTreeAnalyzer.Comment=saved");
  // A line holding just a line break closes the list of names; another one stands before the ML
  // tree.
  EXPECT_EQ(Full[At("TMLTreeAnalyzer.SeqNames[4]=e") + 1], "\n");
  EXPECT_LT(At("TMLTreeAnalyzer.InitTree=MyName"), At("TMLTreeAnalyzer.MLTree=MyName"));
  EXPECT_EQ(Full[At("TMLTreeAnalyzer.MLTree=MyName") - 1], "\n");
  EXPECT_EQ(Full.back(), "TMLTreeAnalyzer.ModelInfoList=nil");
}

}  // namespace
}  // namespace zova::test
