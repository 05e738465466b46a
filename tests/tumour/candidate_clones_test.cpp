// Candidate clones, cluster clones and the SNV alignments built from them.

#include "tumour/candidate_clones.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "scratch_dir.h"
#include "tumour/tumivar_alignment.h"
#include "tumour/tumor_sample_profile.h"

namespace zova {
namespace {

// Names the clones C0, C1 and so on in the order given, so a name still tells the starting
// position after removals.
TCandidateClones Set(std::initializer_list<const char*> Genotypes) {
  TCandidateClones set;
  int32_t i = 0;
  for (const char* g : Genotypes) set.AddCandidateClone("C" + std::to_string(i++), g);
  return set;
}

// A file that cannot be opened yields an empty string, which then fails the caller's comparison.
std::string ReadAll(const std::string& Path) {
  std::ifstream in(Path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CandidateClones, DuplicatesAndInsignificantClones) {
  TCandidateClones set = Set({"AAT", "TTA", "AAT", "TTA", "ATA"});
  // Counts the copies beyond each first occurrence: AAT and TTA both appear twice, which makes 2.
  EXPECT_EQ(set.NumDuplicateGenotypes(), 2);
  EXPECT_EQ(set.RemoveDuplicateGenotypes(), 2);
  EXPECT_EQ(set.Genotypes(), (std::vector<std::string>{"AAT", "TTA", "ATA"}));
  // The first occurrences stay in order and keep their names, so ATA moves to position 2 but is
  // still C4.
  EXPECT_EQ(set.GetItems(2)->Name, "C4");
  EXPECT_EQ(Set({}).RemoveDuplicateGenotypes(), 0);

  TCandidateClones freqs = Set({"AAT", "TTA", "ATA", "TTT"});
  // One row per clone, one column per tumour. The row sums are 0, -0.3, about 0.4 and 0.4.
  const long double f[4][2] = {{0.2L, -0.2L}, {-0.3L, 0.0L}, {0.0000000000005L, 0.4L}, {-0.1L, 0.5L}};
  for (int32_t c = 0; c < 4; ++c)
    for (int32_t t = 0; t < 2; ++t) freqs.GetItems(c)->AddFrequency("T" + std::to_string(t + 1), f[c][t]);
  TCandidateClones zero;
  // Works on a copy, because freqs must still hold all four clones for the check on sums below.
  zero.Assign(freqs);
  // Looks at tumour 0 alone, so the zero of the second clone in T2 does not remove it.
  EXPECT_EQ(zero.RemoveCandidatesWithZeroFreq(0), 1);  // 5e-13 counts as 0; -0.1 stays
  EXPECT_EQ(zero.Count(), 3);
  // Judges the sum over tumours, not single values: TTT has -0.1 in T1 but stays with a sum of
  // 0.4.
  EXPECT_EQ(freqs.RemoveInsignificantCandidates(), 2);  // sums 0 and -0.3
  EXPECT_EQ(freqs.Genotypes(), (std::vector<std::string>{"ATA", "TTT"}));

  TCandidateClones cut = Set({"AAT", "TTA"});
  cut.GetItems(0)->AddFrequency("T1", 0.03L);
  cut.GetItems(1)->AddFrequency("T1", 0.05L);
  // Drops frequency records, not clones. A value equal to the cutoff stays: 0.05 is kept and 0.03
  // goes.
  cut.DiscardInsignificantFrequencies(0.05L);
  EXPECT_TRUE(cut.GetItems(0)->Frequencies.empty());
  EXPECT_EQ(cut.GetItems(1)->Frequencies.size(), 1u);
}

TEST(CandidateClones, FrequencyRecordsAndFiles) {
  TClone clone("C1", "ATA");
  clone.AddFrequency("T1", 0.25L);
  // The lookup ignores case and surrounding blanks.
  EXPECT_EQ(clone.TumorNameToFrequencyIndex("  t1 "), 0);
  // Sites count from 1: site 2 of ATA is T, and site 0 gives an empty string.
  EXPECT_EQ(clone.GetItems(0), "");
  EXPECT_EQ(clone.GetItems(2), "T");
  TCloneFrequency f("T1", "C2", 0.25L);
  EXPECT_EQ(f.GetIdentifier(), "T1C2");
  EXPECT_EQ(f.DisplayString(), "T1 0.2500");
  // An identifier set by hand takes the place of the one joined from tumour and clone names.
  f.SetIdentifier("x");
  EXPECT_EQ(f.GetIdentifier(), "x");

  test::TTempDir dir;
  ASSERT_TRUE(CloneFrequencyArrayArrayToFile({{TCloneFrequency("T1", "C1", 0.25L)}, {}}, dir / "f.txt"));
  // The record's own line end is followed by two more, one blank line for each inner list, the
  // empty one included.
  EXPECT_EQ(ReadAll(dir / "f.txt"), "0.2500 tumor=T1 clone=C1\n\n\n");
  ASSERT_TRUE(TumivarClusterCloneArrayToFile({TTumivarClusterClone("T3", "Clu2", "AATTA", 0.3L)}, dir / "c.txt"));
  EXPECT_EQ(ReadAll(dir / "c.txt"), "freq=0.3000 T3Clu2=AATTA\n");
  EXPECT_THROW(CloneFrequencyArrayArrayToFile({}, dir / "no/such/folder.txt"), std::exception);
  // A disk that refuses the data is a failure, not a short file passed as whole.
  std::filesystem::create_symlink("/dev/full", dir / "full.txt");
  // Opening /dev/full succeeds and the write fails with a full-disk error. Text this short may sit
  // in the buffer until the flush, so the writer has to check the stream after that.
  EXPECT_THROW(TumivarClusterCloneArrayToFile({TTumivarClusterClone("T3", "Clu2", "AATTA", 0.3L)}, dir / "full.txt"),
               EFileError);
  TTumivarAlignment alignment;
  ASSERT_TRUE(alignment.InitializeFromNamedSeqs({{"hg19", "AAAA"}, {"Clone1", "TTAA"}}));
  EXPECT_THROW(alignment.WriteAlignmentStringsToFile(dir / "full.txt", false), EFileError);
  ASSERT_TRUE(alignment.WriteAlignmentStringsToFile(dir / "a.zov", false));
  EXPECT_EQ(ReadAll(dir / "a.zov").rfind("#", 0), 0u);
}

TEST(CandidateClones, ClusterCandidatesNeedFivePercentMutantSites) {
  TCandidateClones set = Set({"AAT", "TTA"});
  // A clone with frequency 0 in the chosen tumour is no candidate, so C0 is left out and C1 heads
  // the result.
  set.GetItems(0)->AddFrequency("T1", 0.0L);
  set.GetItems(1)->AddFrequency("T1", 0.4L);
  const std::vector<TTumivarClusterClone> clusters = {
      {"T1", "Clu0", "T" + std::string(19, 'A'), 0.1L},  // 1 in 20
      {"T1", "Clu1", "T" + std::string(20, 'A'), 0.1L},  // 1 in 21
  };
  // 1 in 20 is exactly 5% and passes, while 1 in 21 is about 4.8% and does not. Cluster clones
  // follow the candidate clones and carry the tumour's name in front.
  const auto result = GetClusterCloneCandidates(set, 0, clusters);
  ASSERT_EQ(result->Count(), 2);
  EXPECT_EQ(result->GetItems(0)->Name, "C1");
  EXPECT_EQ(result->GetItems(1)->Name, "T1Clu0");
}

TEST(TumivarAlignment, SamplesBecomeAnOwnFormatAlignment) {
  TTumorSampleProfileList profiles;
  // Rows are tumours, columns are sites. A site with variant reads becomes T and one without
  // becomes A, so {0, 3, 5, 0} reads ATTA.
  const int32_t alt[2][4] = {{0, 3, 5, 0}, {2, 0, 0, 0}};
  for (int32_t t = 0; t < 2; ++t) {
    auto p = std::make_unique<TTumorSampleProfile>();
    p->SetName("T" + std::to_string(t + 1));
    for (int32_t s = 0; s < 4; ++s) {
      auto rc = std::make_unique<TReadCount>();
      rc->AltCount = alt[t][s];
      p->Add(std::move(rc));
    }
    profiles.Add(std::move(p));
  }
  TTumivarAlignment alignment;
  ASSERT_TRUE(alignment.Initialize(profiles));
  EXPECT_EQ(alignment.GetAlignmentStrings(false),
            (std::vector<std::string>{"#ZOVA", "!Title SNVs;", "!Format datatype=dna;", "", "#Normal", "AAAA", "#T1",
                                      "ATTA", "#T2", "TAAA"}));

  std::vector<std::string> lines = {"#Normal", "AAAA", "#T1", "ATTA", "#T2", "atta", "#T3", "AAAA"};
  // Lines come in pairs of name and sequence. Case is ignored, so "atta" joins T1, and T3 equals
  // the normal sequence; two of the four pairs remain.
  EXPECT_TRUE(TTumivarAlignment::RemoveDuplicateSeqs(lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"#Normal", "AAAA", "#T1", "ATTA"}));
  // The same, naming what went into what, for the user.
  lines = {"#Normal", "AAAA", "#T1", "ATTA", "#T2", "atta", "#T3", "AAAA"};
  const std::vector<TMergedSample> merged = TTumivarAlignment::RemoveDuplicateSeqsNoting(lines);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].Dropped, "T2");
  EXPECT_EQ(merged[0].KeptAs, "T1");
  EXPECT_EQ(merged[1].Dropped, "T3");
  EXPECT_EQ(merged[1].KeptAs, "Normal");
  // Two lines make one sequence, so the four lines left give a count of 2.
  EXPECT_EQ(MergedSamplesMessage(merged, lines.size() / 2),
            "Samples that carry the same variants were merged into one sequence:\n  \"T2\" into \"T1\"\n  \"T3\" into "
            "\"Normal\" (no variants)\n2 sequences remain, the normal sample included.");
  EXPECT_EQ(MergedSamplesMessage({}, 3), "");
  std::vector<std::string> odd = {"#Normal", "AAAA", "#T1"};
  // A name without its sequence is refused before anything is changed, so the list keeps its three
  // lines.
  EXPECT_THROW(TTumivarAlignment::RemoveDuplicateSeqs(odd), std::exception);
  EXPECT_EQ(odd.size(), 3u);

  TTumivarAlignment empty;
  // No clones is valid input and leaves the normal sample with an empty sequence, whereas an empty
  // list of named sequences is refused.
  EXPECT_TRUE(empty.InitializeFromCandidateClones(TCandidateClones()));
  EXPECT_EQ(empty.Lines(), (std::vector<std::string>{"#Normal", ""}));
  EXPECT_FALSE(empty.InitializeFromNamedSeqs({}));
}

}  // namespace
}  // namespace zova
