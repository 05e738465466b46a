// Pairs outside an analysis: coding of a pair with and without deletion, and
// the distances of consecutive pairs under a descriptor's options.

#include <gtest/gtest.h>

#include "analysis/analysis_info.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "distance/distance_utilities.h"
#include "distance_test_support.h"

namespace zova::test_distance {
namespace {

std::unique_ptr<TSequence> Seq(const std::string& Text) {
  auto s = std::make_unique<TSequence>();
  s->RawData = Text;
  return s;
}

TEST(DistanceUtilities, PairsAreCodedWithOrWithoutDeletion) {
  const auto a = Seq("ACGTU-NRa"), b = Seq("ACGT?TGAc");
  int32_t sites = -1;
  const TCodedPair kept = PrepareRnaDataForDistAnalysis(*a, *b, TDataSubsetOptions(), sites);
  EXPECT_EQ(sites, 9);
  EXPECT_EQ(kept[0], (std::vector<uint8_t>{0, 2, 3, 1, 1, 4, 4, 4, 0, 0}));  // a spare cell at the end
  EXPECT_EQ(kept[1], (std::vector<uint8_t>{0, 2, 3, 1, 4, 1, 3, 0, 2, 0}));
  const TCodedPair pairwise = PrepareRnaDataForDistAnalysis(*a, *b, TDataSubsetOptions{dsoPairwiseDeletion}, sites);
  EXPECT_EQ(sites, 5);  // the gap, N, R and ? columns go
  EXPECT_EQ(pairwise[0], (std::vector<uint8_t>{0, 2, 3, 1, 0, 0}));
  EXPECT_EQ(pairwise[1], (std::vector<uint8_t>{0, 2, 3, 1, 2, 0}));
  const TCodedPair amino =
      PrepareAminoDataForDistAnalysis(*Seq("MK-VX"), *Seq("MKLVW"), TDataSubsetOptions{dsoCompleteDeletion}, sites);
  EXPECT_EQ(sites, 3);
  EXPECT_EQ(amino[1], (std::vector<uint8_t>{gdResiM, gdResiK, gdResiV, 0}));
}

TEST(DistanceUtilities, ConsecutivePairsUnderTheDescriptorsOptions) {
  TSequenceList list;
  list.Add(Seq("ACGTACGTACGTACGTACGT"));
  list.Add(Seq("GCGTACGTATGTACGTACGA"));  // A-G, C-T and T-A of 20
  list.Add(Seq("ACGT-CGTAC"));
  list.Add(Seq("ACGTTCGAAC"));  // 1 of 9 compared
  list.Add(Seq("ACGTACGTAC"));  // odd one out: not used
  TAnalysisInfo info;
  info.SubsetOptions = TDataSubsetOptions{dsoPairwiseDeletion};
  info.MyDistPack = std::make_unique<TDistPack>(MakePack({gdOneNuc, gdPairwise, gdPropDist}));
  const std::vector<double> d = ComputePairwiseDistances(list, info);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_NEAR(d[0], 0.15, 1e-15);
  EXPECT_NEAR(d[1], 1.0 / 9, 1e-15);
  // The joint estimate of one pair is its Tamura-Nei distance.
  info.MyDistPack = std::make_unique<TDistPack>(MakePack({gdOneNuc, gdPairwise, gdTamuraNei}));
  const std::vector<double> tn = ComputePairwiseDistances(list, info);
  info.MyDistPack = std::make_unique<TDistPack>(MakePack({gdOneNuc, gdPairwise, gdMCL}));
  const std::vector<double> mcl = ComputePairwiseDistances(list, info);
  EXPECT_NEAR(mcl[0], tn[0], 1e-6);

  // Amino-acid options code the pair as residues: 1 of 5 differs. Coded as
  // nucleotides only A and C would be compared and the pair would look equal.
  TSequenceList proteins;
  proteins.Add(Seq("ACDEF"));
  proteins.Add(Seq("ACDEG"));
  info.MyDistPack = std::make_unique<TDistPack>(MakePack({gdAmino, gdPairwise, gdPropDist}));
  EXPECT_NEAR(ComputePairwiseDistances(proteins, info).at(0), 0.2, 1e-15);

  // A pair that cannot be computed raises.
  TSequenceList far;
  far.Add(Seq("AAAA"));
  far.Add(Seq("CCCC"));
  info.MyDistPack = std::make_unique<TDistPack>(MakePack({gdOneNuc, gdPairwise, gdJukesCantor}));
  EXPECT_THROW(ComputePairwiseDistances(far, info), EDistComputationError);
  info.MyDistPack.reset();
  EXPECT_THROW(ComputePairwiseDistances(far, info), EZovaError);
}

}  // namespace
}  // namespace zova::test_distance
