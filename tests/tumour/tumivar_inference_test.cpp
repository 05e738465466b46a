// The clone inference: its parsimony steps against phangorn (fixture made by
// tests/fixtures/tumour/make_parsimony_fixture.R), its tests against R's t
// distribution, the data checks, and whole runs on read counts drawn from a
// known clone tree (make_clone_fixtures.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/errors.h"
#include "common/string_list.h"
#include "scratch_dir.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "tumour/clone_data_parsers.h"
#include "tumour/tumivar_inference.h"
#include "tumour/tumivar_thread.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

// The writer's words for a full disk: the system's, or its own advice.
bool ExchangeSaysDiskFull(const std::string& Text) {
  return Text.find("No space left on device") != std::string::npos || Text.find("disk is full") != std::string::npos;
}

std::string Fixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/tumour/" + Name; }

struct TMpFixture {
  int32_t Length = 0;
  std::string Newick;
  std::vector<std::string> Names, Seqs;
  std::map<std::string, std::vector<std::string>> NodeSets;  // sorted tip names -> set per site
};

TMpFixture LoadMpFixture() {
  TMpFixture f;
  std::ifstream in(Fixture("mp_fixture.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "length") {
      words >> f.Length;
    } else if (kind == "tree") {
      words >> f.Newick;
    } else if (kind == "seq") {
      std::string n, s;
      words >> n >> s;
      f.Names.push_back(n);
      f.Seqs.push_back(s);
    } else if (kind == "node") {
      std::string tips, set;
      words >> tips;
      while (words >> set) f.NodeSets[tips].push_back(set);
    }
  }
  return f;
}

std::string SortedLetters(std::string S) {
  std::sort(S.begin(), S.end());
  return S;
}

TEST(TumivarParsimony, TreeLengthAndAncestralSetsMatchPhangorn) {
  const TMpFixture f = LoadMpFixture();
  ASSERT_EQ(f.Names.size(), 7u);
  const TTumivarTree best = BuildTumivarMPTree(f.Names, f.Seqs, {}, {});
  EXPECT_EQ(best.Length, f.Length);

  TTreeList list;
  TStringList names;
  for (const auto& n : f.Names) names.Add(n);
  ASSERT_TRUE(list.ImportFromNewick(f.Newick, &names));
  TTumivarTree fixed;
  fixed.Tree = std::make_unique<TTreeData>(7, false, false, false);
  fixed.Tree->Assign(*list[0]);
  const auto sets = AncestralStateSets(fixed, f.Seqs);
  // Name each internal node by the tips below it.
  const int32_t n = 7;
  std::vector<std::vector<std::string>> below(2 * n - 1);
  for (int32_t i = 0; i < n; ++i) below[i] = {f.Names[i]};
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData d = fixed.Tree->GetNode(i);
    below[n + i] = below[d.des1];
    below[n + i].insert(below[n + i].end(), below[d.des2].begin(), below[d.des2].end());
  }
  int32_t compared = 0;
  for (int32_t k = n; k < 2 * n - 1; ++k) {
    std::vector<std::string> tips = below[k];
    std::sort(tips.begin(), tips.end());
    std::string key;
    for (const auto& t : tips) key += (key.empty() ? "" : ",") + t;
    const auto it = f.NodeSets.find(key);
    ASSERT_NE(it, f.NodeSets.end()) << key;
    for (size_t s = 0; s < f.Seqs[0].size(); ++s)
      EXPECT_EQ(SortedLetters(sets[k][s]), SortedLetters(it->second[s])) << key << " site " << s + 1;
    ++compared;
  }
  EXPECT_EQ(compared, 6);
  // A wins an A/T tie in the genotype.
  EXPECT_EQ(AncestralGenotypes(fixed, f.Seqs)[2 * n - 2][1], 'A');
}

TEST(TumivarTests, ClusterAndWeightTestsMatchR) {
  double p1 = -1, p2 = -1;
  // se = sqrt(0.4 x 0.6 / 3); t = 0.2 / se, 2 df: R pt(t, 2, lower.tail = FALSE).
  TestClu(p1, p2, {0.3, 0.4, 0.5}, {0.1, 0.3}, 0.4, 0.2);
  EXPECT_NEAR(p1, 0.276393202250021, 1e-12);
  TestClu(p1, p2, {0.0, 0.0}, {0.3, 0.5}, 0.0, 0.4);
  EXPECT_EQ(p1, 0.0);
  TestClu(p1, p2, {0.3, 0.5}, {0.2, 0.6}, 0.4, 0.4);
  EXPECT_NEAR(p1, 0.5, 1e-12);
  // A negative mean has no binomial error: 0, never the root of a negative number.
  TestClu(p1, p2, {-0.2, -0.4}, {0.3, 0.5}, -0.3, 0.4);
  EXPECT_EQ(p1, 0.0);
  EXPECT_FALSE(std::isnan(p2));
  // R: t.test(w, alternative = "greater")$p.value
  EXPECT_NEAR(CloneWeightPValue({0.1, 0.3, 0.2, 0.0}), 0.0513640394291995, 1e-12);
  EXPECT_NEAR(CloneWeightPValue({0.01, 0.03, 0.02}), 0.0370899501137243, 1e-12);
  EXPECT_EQ(CloneWeightPValue({0.0, 0.0, 0.0}), 1.0);
}

TEST(TumivarChecks, DataChecksCarryTheirCodes) {
  struct {
    std::vector<std::string> Seqs;
    int32_t Code;
    const char* Start;
  } cases[] = {
      {{"", "", "", ""}, HC_NoCommonSites, "No common sites found."},
      {{"AAA", "TAA", "ATA", "AAT"}, HC_NoCommonSites, "There are no parsimony informative sites"},
      {{"AAA", "TTA", "TTA"}, HC_NotEnoughTaxa, "At least four samples are needed for the Tumivar analysis"},
  };
  for (const auto& c : cases) {
    try {
      CheckTumivarData(c.Seqs);
      ADD_FAILURE() << c.Start;
    } catch (const EZovaError& e) {
      EXPECT_EQ(e.HelpContext(), c.Code);
      EXPECT_EQ(std::string(e.what()).rfind(c.Start, 0), 0u) << e.what();
    }
  }
  EXPECT_NO_THROW(CheckTumivarData({"AAA", "TTA", "TTA", "TAA"}));
}

std::unique_ptr<TTumorSampleProfileList> MixtureProfiles() {
  TDefaultCloneDataParser parser;
  parser.SetInputDataFile(Fixture("clone_mixture_read_counts.txt"));
  std::string msg;
  EXPECT_TRUE(parser.Parse(msg)) << msg;
  return parser.GetTumorSampleProfiles();
}

TEST(TumivarRun, RecoversTheClonesOfAKnownMixture) {
  const auto profiles = MixtureProfiles();
  test::TTempDir dir;
  TTumivarInference run(*profiles, TTumivarOptions(), {}, dir.Path().string());
  const TTumivarResult result = run.Run();
  ASSERT_NE(result.Frequencies, nullptr);
  ASSERT_EQ(result.Frequencies->Count(), 6);
  const std::string c1 = std::string(10, 'T') + std::string(20, 'A');
  const std::string c2 = std::string(20, 'T') + std::string(10, 'A');
  const std::string c3 = std::string(10, 'T') + std::string(10, 'A') + std::string(10, 'T');
  const auto frequencyOf = [&](int32_t Tumor, const std::string& Genotype) {
    for (int32_t c = 0; c < result.Clones.Count(); ++c)
      if (result.Clones.GetItems(c)->Genotype == Genotype) return result.Frequencies->GetCloneFrequency(Tumor, c);
    ADD_FAILURE() << "no clone " << Genotype;
    return -1.0;
  };
  // Cell fractions of the mixture, within the binomial noise of 200 reads.
  EXPECT_NEAR(frequencyOf(0, c1), 1.0, 0.1);
  EXPECT_NEAR(frequencyOf(1, c2), 1.0, 0.1);
  EXPECT_NEAR(frequencyOf(3, c1), 0.5, 0.1);
  EXPECT_NEAR(frequencyOf(3, c2), 0.5, 0.1);
  // Tumour 5 (C2 0.6, C3 0.4) is also fitted by its own all-variant
  // genotype; whatever the split, the clones must give back its allele
  // frequencies: 0.5 on the trunk, 0.3 and 0.2 on the two branches.
  const auto fitted = [&](int32_t Tumor, int32_t Site) {
    double vaf = 0.0;
    for (int32_t c = 0; c < result.Clones.Count(); ++c)
      if (result.Clones.GetItems(c)->Genotype[Site] == 'T') vaf += 0.5 * result.Frequencies->GetCloneFrequency(Tumor, c);
    return vaf;
  };
  EXPECT_NEAR(fitted(4, 0), 0.5, 0.05);
  EXPECT_NEAR(fitted(4, 15), 0.3, 0.05);
  EXPECT_NEAR(fitted(4, 25), 0.2, 0.05);
  EXPECT_NEAR(frequencyOf(5, c3), 0.8, 0.1);
  EXPECT_LE(result.Passes, TTumivarInference::MaxPasses);
  EXPECT_EQ(result.CloneSequences[4], "#Normal");
  // The clone tree descends from the normal sample: it is a child of the root.
  const auto trees = CloneTreeList(result.CloneTree);
  const int32_t n = trees->NoOfOTUs();
  const TNodeData root = trees->Items(0)->GetNode(n - 2);
  const std::string top1 = root.des1 < n ? trees->GetOTUName(root.des1) : "", top2 = root.des2 < n ? trees->GetOTUName(root.des2) : "";
  EXPECT_TRUE(top1 == "Normal" || top2 == "Normal") << top1 << " " << top2;
  // The exchange files stay in the run's own folder.
  const auto files = dir.Entries();
  EXPECT_NE(std::find(files.begin(), files.end(), "obs_freqs.txt"), files.end());
  EXPECT_NE(std::find(files.begin(), files.end(), "clone_genotypes.txt"), files.end());
}

TEST(TumivarRun, StopIsACancelNotAFailure) {
  const auto profiles = MixtureProfiles();
  test::TTempDir dir;
  TTumivarInference run(*profiles, TTumivarOptions(), {}, dir.Path().string());
  run.CheckCancel = [](int32_t, const std::string&) { return true; };
  EXPECT_THROW(run.Run(), EAbort);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

TEST(TumivarRun, ASolverThatCannotRunFailsTheRun) {
  // The exchange files cannot be written: the run fails instead of going
  // on with the weights of an earlier regression.
  const auto profiles = MixtureProfiles();
  TTumivarInference run(*profiles, TTumivarOptions(), {}, "/nonexistent-zova-folder/run");
  EXPECT_THROW(run.Run(), std::exception);
}

TEST(TumivarRun, AnExchangeFileTheDiskRefusesFailsTheRun) {
  // A full disk refuses a short text only when it is flushed: the run must
  // notice it and not go on as if the file were whole. Each file stands for
  // one write road: a whole file and a solver input.
  for (const char* name : {"ExpFreqs2.txt", "obs_freqs.txt"}) {
    SCOPED_TRACE(name);
    const auto profiles = MixtureProfiles();
    test::TTempDir dir;
    std::filesystem::create_symlink("/dev/full", dir / name);
    TTumivarInference run(*profiles, TTumivarOptions(), {}, dir.Path().string());
    try {
      run.Run();
      ADD_FAILURE() << "the run passed over a refused write";
    } catch (const EFileError& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
      EXPECT_TRUE(ExchangeSaysDiskFull(e.what())) << e.what();
    }
  }
}

TEST(TumivarRun, RegressionKeepsAWeightForEveryCloneBeyondTheTumourCount) {
  // Eight genotype columns for six tumours: the clone in the last column is
  // the one tumour 1 is made of, so its weight must survive.
  const auto profiles = MixtureProfiles();
  test::TTempDir dir;
  TTumivarInference run(*profiles, TTumivarOptions(), {}, dir.Path().string());
  std::vector<std::string> genotypes(7, std::string(30, 'A'));
  genotypes.push_back(std::string(10, 'T') + std::string(20, 'A'));
  const auto weights = run.Regression(genotypes, "clone");
  ASSERT_EQ(weights.size(), 6u);
  ASSERT_EQ(weights[0].size(), 8u);
  EXPECT_NEAR(weights[0][7], 1.0, 0.1);
}

TEST(TumivarRun, ClustersOfATumourAreNumberedApart) {
  // Tumour 4 mixes C1 and C2; two wider clones each explain only part of
  // what it shows, so each gives a cluster of its own.
  const auto profiles = MixtureProfiles();
  test::TTempDir dir;
  TTumivarInference run(*profiles, TTumivarOptions(), {}, dir.Path().string());
  const std::vector<std::string> genotypes = {std::string(20, 'T') + std::string(10, 'T'),
                                              std::string(10, 'T') + std::string(10, 'A') + std::string(10, 'T')};
  const auto clusters = run.TumorClusters(3, genotypes, {0.3, 0.2});
  ASSERT_EQ(clusters.size(), 2u);
  EXPECT_EQ(clusters[0].GetName(), "T4Clu0");
  EXPECT_EQ(clusters[1].GetName(), "T4Clu1");
  EXPECT_EQ(clusters[0].Sequence, std::string(20, 'T') + std::string(10, 'A'));
  EXPECT_EQ(clusters[1].Sequence, std::string(10, 'T') + std::string(20, 'A'));
  // A clone below the weight that makes expected frequencies (0.02) gives none.
  EXPECT_TRUE(run.TumorClusters(3, genotypes, {0.019, 0.0}).empty());
}

std::vector<std::string> ReadAllLines(const std::string& FileName) {
  std::ifstream in(FileName);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TumivarRun, DecompositionDiagnosticsDescribeEachTumour) {
  const auto profiles = MixtureProfiles();
  test::TTempDir dir;
  TTumivarInference run(*profiles, TTumivarOptions(), {}, dir.Path().string());
  const std::vector<std::string> genotypes = {std::string(10, 'T') + std::string(20, 'A'), std::string(30, 'T')};
  run.WriteDecompositionDiagnostics(0, genotypes, {0.3, 0.019});
  run.WriteDecompositionDiagnostics(1, genotypes, {0.0, 0.5});
  // Tumour T1 reads 92/108 at site 0: observed 0.54; 0.5 x 0.3 expected.
  const auto expected = ReadAllLines(dir / "ExpFreqs2.txt");
  ASSERT_EQ(expected.size(), 2u * 61);
  EXPECT_EQ(expected[0], "T-T1");
  EXPECT_EQ(expected[1], "0.15");
  EXPECT_EQ(expected[11], "0");   // site 10: genotype 0 has no variant
  EXPECT_EQ(expected[31], "0");   // genotype 1 weighs 0.019, below 0.02
  EXPECT_EQ(expected[61], "T-T2");
  EXPECT_EQ(expected[61 + 31], "0.25");
  const auto sites = ReadAllLines(dir / "SL.txt");
  EXPECT_EQ(sites[1].rfind(" S0: 0.54 Diff: -0.39", 0), 0u) << sites[1];
  EXPECT_EQ(sites[11], " S10: 0 Diff: 0 Exp: 0");
  const auto pos = ReadAllLines(dir / "PosSNVArray.txt");
  ASSERT_GE(pos.size(), 11u);
  EXPECT_EQ(pos[1], "0");
  EXPECT_EQ(pos[10], "9");
  EXPECT_EQ(pos[11], "T-T2");
  EXPECT_EQ(ReadAllLines(dir / "NegSNVArray.txt"), (std::vector<std::string>{"T-T1", "T-T2"}));
  const auto zero = ReadAllLines(dir / "ZeroSNVArray.txt");
  EXPECT_EQ(zero[1].rfind("10 11 ", 0), 0u);
  EXPECT_EQ(ReadAllLines(dir / "ExpArr.txt"), (std::vector<std::string>{"T-T1", "0.30.019", "T-T2", "00.5"}));
}

TEST(TumivarThread, EachRunWorksInItsOwnFolder) {
  const auto profiles = MixtureProfiles();
  std::unique_ptr<TTumivarThread> threads[2];
  for (auto& t : threads) {
    t = std::make_unique<TTumivarThread>();
    t->SetProfileList(*profiles);
    t->Start();
  }
  for (auto& t : threads) t->WaitFor();
  ASSERT_TRUE(threads[0]->IsSuccess) << threads[0]->GetLogText();
  ASSERT_TRUE(threads[1]->IsSuccess);
  EXPECT_NE(threads[0]->RunFolder(), threads[1]->RunFolder());
  EXPECT_TRUE(std::filesystem::exists(threads[0]->RunFolder() + "obs_freqs.txt"));
  EXPECT_EQ(threads[0]->NumClones(), threads[1]->NumClones());
  const std::string folder = threads[0]->RunFolder();
  EXPECT_TRUE(threads[0]->RemoveTempFiles());
  EXPECT_FALSE(std::filesystem::exists(folder));
  threads[1]->RemoveTempFiles();
  EXPECT_THROW(threads[1]->SetInputDataFormat("fasta"), std::exception);
  EXPECT_NO_THROW(threads[1]->SetInputDataFormat("SNV"));
}

}  // namespace
}  // namespace zova
