/*
 * Checks how three bases are packed into one small integer, how a genetic code is laid over it,
 * and the degeneracy, site and pathway figures derived from both. Expected values are worked out
 * by hand or recomputed by an enumeration written here. TCodonInfo works in stages: a code table
 * is installed first, then GenerateSynSiteTable and GenerateDsDnMatrices fill the tables that the
 * getters and the text and spreadsheet writers read. Installing a different code drops those
 * tables, so they must be generated again. The packed code is also the row index in the written
 * tables, hence the offsets computed with Codon().
 */
#include "data/codons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/genetic_codes.h"
#include "common/string_list.h"
#include "table_writer/excel_write.h"

namespace zova {
namespace {

// Reads exactly three characters, so Text needs at least three, and whatever follows the third is
// ignored. T and U pack alike, which lets the tests write DNA letters while the printed tables
// show U.
uint8_t Codon(const char* Text) { return TCodons::MakeCodonBitMap(Text[0], Text[1], Text[2]); }

// Gives an object at its first stage: the code is installed, but neither the site table nor the
// pathway matrices exist yet. A test that needs them calls the generating methods itself.
TCodonInfo Standard() {
  TCodonInfo info;
  info.SetCodeTable(GetStandardGeneticCode());
  return info;
}

// The whole message is compared, so an empty Message demands an exception with an empty text.
// Exceptions that are not EZovaError pass through and fail the test. ADD_FAILURE does not stop the
// test, so later checks still run.
void ExpectError(const std::function<void()>& Call, const std::string& Message) {
  try {
    Call();
    ADD_FAILURE() << "no exception, expected \"" << Message << "\"";
  } catch (const EZovaError& e) {
    EXPECT_EQ(std::string(e.what()), Message);
  }
}

// Bases count T=0, C=1, A=2, G=3, and the first base takes the highest bits: code = 16 * first + 4
// * second + third. TCT gives 0 + 4 + 0 = 4.
TEST(Codons, CodonCodes) {
  EXPECT_EQ(Codon("TTT"), 0);
  EXPECT_EQ(Codon("TTC"), 1);
  EXPECT_EQ(Codon("TCT"), 4);
  EXPECT_EQ(Codon("GGG"), 63);
  EXPECT_EQ(Codon("uuu"), 0);
  EXPECT_EQ(TCodons::MakeCodonBitMap('a', 'c', 'g'), 39);
  // The known bases keep their bits, 32 for A and 4 for C, and the unreadable third one adds 192,
  // which makes 228. A code of 64 or more therefore cannot index a 64-letter code table.
  EXPECT_EQ(TCodons::MakeCodonBitMap('a', 'c', '-'), 228);
  EXPECT_TRUE(TCodons::IsAmbiguousCodon(Codon("NNN")));
  EXPECT_GE(Codon("AN?"), 192);
  EXPECT_FALSE(TCodons::IsAmbiguousCodon(63));
  EXPECT_TRUE(TCodons::IsAmbiguousCodon(64));
  EXPECT_EQ(TCodons::MakeCodonString(0), "UUU");
  EXPECT_EQ(TCodons::MakeCodonString(39), "ACG");
  // Every code round-trips through its letters.
  for (int c = 0; c < 64; ++c) {
    const std::string s = TCodons::MakeCodonString(static_cast<uint8_t>(c));
    EXPECT_EQ(Codon(s.c_str()), c);
  }
}

TEST(Codons, PositionOperations) {
  TCodons codons;
  const uint8_t ucu = Codon("TCT"), aca = Codon("ACA");
  EXPECT_EQ(codons.NoOfDifferences(ucu, aca), 2);
  EXPECT_EQ(codons.NoOfDifferences(ucu, ucu), 0);
  // Positions count from 0. ACA is 2, 1, 2 in base numbers, so positions 0 and 1 give 2 and 1.
  EXPECT_EQ(codons.BaseAt(aca, 0), 2);
  EXPECT_EQ(codons.BaseAt(aca, 1), 1);
  EXPECT_THROW(codons.BaseAt(aca, 3), EZovaError);
  EXPECT_THROW(codons.BaseAt(200, 0), EZovaError);
  // MutateTo copies one base of the second codon into the first and leaves the other two alone:
  // UCU with the A of ACA at position 0 becomes ACU.
  EXPECT_EQ(codons.MutateTo(ucu, aca, 0), Codon("ACT"));
  EXPECT_EQ(codons.MutateTo(ucu, aca, 2), Codon("TCA"));
  // A<->G and C<->T are transitions.
  const struct {
    const char* A;
    const char* B;
    // The two scales differ: 1 is a transversion for CppCompareCodonPos but a transition for
    // DiffType, so their results cannot be exchanged.
    int32_t Compare;
    int32_t Type;
  } cases[] = {
      {"AAA", "GAA", -1, 1}, {"ACA", "ATA", -1, 1}, {"AAA", "CAA", 1, 2}, {"AAT", "AAG", 1, 2}, {"AAA", "AAA", 0, 0}};
  for (const auto& c : cases) {
    // Picks the first position where the codons differ. The equal pair falls through to position
    // 2, where both comparisons must give 0.
    const int32_t pos = c.A[0] != c.B[0] ? 0 : c.A[1] != c.B[1] ? 1 : 2;
    EXPECT_EQ(codons.CppCompareCodonPos(Codon(c.A), Codon(c.B), pos), c.Compare) << c.A << c.B;
    EXPECT_EQ(codons.DiffType(Codon(c.A), Codon(c.B), pos), c.Type) << c.A << c.B;
    EXPECT_EQ(codons.IsTsDiff(Codon(c.A), Codon(c.B), pos), c.Compare == -1);
    EXPECT_EQ(codons.IsTvDiff(Codon(c.A), Codon(c.B), pos), c.Compare == 1);
    EXPECT_EQ(codons.IsDifferent(Codon(c.A), Codon(c.B), pos), c.Compare != 0);
  }
}

TEST(Codons, CodeTables) {
  TCodons codons;
  EXPECT_FALSE(codons.HasCodeTable());
  // An object without a table reports 64 stops, the same length as a real code. Only HasCodeTable
  // tells the two apart, and looking up an amino acid throws.
  EXPECT_EQ(codons.GetCodeTable(), std::string(64, '*'));
  ExpectError([&] { codons.GetAminoAcid(0); }, "");
  const std::string standard = GetStandardGeneticCode();
  ExpectError([&] { codons.SetCodeTable(standard.substr(0, 63)); }, "Invalid code table: " + standard.substr(0, 63));
  EXPECT_FALSE(codons.HasCodeTable());
  // Installing a table also normalises it: X and b end up as stops, while a lower-case l is
  // accepted as L.
  std::string odd = standard;
  odd[0] = 'X';
  odd[1] = 'b';
  odd[2] = 'l';
  codons.SetCodeTable(odd);
  EXPECT_TRUE(codons.HasCodeTable());
  EXPECT_EQ(codons.GetAminoAcid(0), '*');
  EXPECT_EQ(codons.GetAminoAcid(1), '*');
  EXPECT_EQ(codons.GetAminoAcid(2), 'L');
  // Index 35 is AUG: 32 for A, 0 for U, 3 for G.
  EXPECT_EQ(codons.GetIntAminoAcid(35), 'M');
  ExpectError([&] { codons.GetAminoAcid(64); }, "");
  ExpectError([&] { codons.GetIntAminoAcid(-1); }, "");
  // A failed install leaves no table.
  EXPECT_THROW(codons.SetCodeTable(""), EZovaError);
  EXPECT_FALSE(codons.HasCodeTable());
}

TEST(Codons, Degeneracy) {
  TCodonInfo info = Standard();
  const struct {
    const char* Codon;
    // Expected results of CppRedundancyAt, GetRedundancy and GetExtendedRedundancy, by position.
    // They part in two places: a three-fold site is reported as 2 by GetRedundancy, and a site
    // whose one synonymous change is a transversion is 1 in the extended kind.
    std::array<int32_t, 3> Plain, Reported, Extended;
  } cases[] = {
      {"TTT", {0, 0, 2}, {0, 0, 2}, {0, 0, 2}},  // UUC synonymous by a transition
      {"GGG", {0, 0, 4}, {0, 0, 4}, {0, 0, 4}}, {"ATA", {0, 0, 3}, {0, 0, 2}, {0, 0, 3}},  // Ile: AUU, AUC
      {"AGA", {2, 0, 2}, {2, 0, 2}, {1, 0, 2}},  // CGA by a transversion, AGG by a transition
      {"TTA", {2, 0, 2}, {2, 0, 2}, {2, 0, 2}},  // CUA and UUG (both transitions)
      {"TAA", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},  // stops are never degenerate
      {"TGG", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases)
    for (int32_t pos = 0; pos < 3; ++pos) {
      EXPECT_EQ(info.CppRedundancyAt(info.GetCodeTable(), Codon(c.Codon), pos), c.Plain[pos]) << c.Codon << pos;
      EXPECT_EQ(info.GetRedundancy(Codon(c.Codon), pos), c.Reported[pos]) << c.Codon << pos;
      EXPECT_EQ(info.GetExtendedRedundancy(Codon(c.Codon), pos), c.Extended[pos]) << c.Codon << pos;
    }
  // CppRedundancyAt answers 0 for a position outside 0 to 2, whereas the two getters below throw.
  EXPECT_EQ(info.CppRedundancyAt(info.GetCodeTable(), 0, 3), 0);
  ExpectError([&] { info.GetRedundancy(0, 3); }, "Invalid argument in TCodons.GetRedundancy");
  ExpectError([&] { info.GetRedundancy(64, 0); }, "Invalid argument in TCodons.GetRedundancy");
  ExpectError([&] { info.GetExtendedRedundancy(0, -1); }, "Invalid argument in TCodons.GetExtendedRedundancy");
  TCodons empty;
  // Codon and position are valid here. The missing code table alone brings the same message as a
  // bad argument.
  ExpectError([&] { empty.GetRedundancy(0, 0); }, "Invalid argument in TCodons.GetRedundancy");
  ExpectError([&] { empty.GenerateRedundancy(); }, "");
}

// Both degeneracy kinds come from one object, and follow a change of code.
TEST(Codons, DegeneracyFollowsTheCodeTable) {
  // The kinds are asked for in turn, extended, plain, extended, so that a result kept from one
  // kind and returned for the other would show.
  TCodonInfo info = Standard();
  const uint8_t aga = Codon("AGA");
  EXPECT_EQ(info.GetExtendedRedundancy(aga, 0), 1);
  EXPECT_EQ(info.GetRedundancy(aga, 0), 2);
  EXPECT_EQ(info.GetExtendedRedundancy(aga, 0), 1);
  info.SetCodeTable(GetVertebrateMtGeneticCode());  // AGA is a stop there
  EXPECT_EQ(info.GetRedundancy(aga, 0), 0);
  EXPECT_EQ(info.GetExtendedRedundancy(aga, 0), 0);
}

// Nei-Gojobori sites with changes to stop codons left out, by hand:
// a position contributes (synonymous neighbours) / (non-stop neighbours).
TEST(Codons, SynonymousSitesByHand) {
  TCodonInfo info = Standard();
  ASSERT_TRUE(info.GenerateSynSiteTable());
  const struct {
    const char* Codon;
    // Sum over the three positions. The nonsynonymous sites are whatever remains of 3, which gives
    // the stop codon UAA 0 synonymous and 3 nonsynonymous sites.
    double Syn;
  } cases[] = {
      {"TTT", 1.0 / 3},            // UUC
      {"GGG", 1.0},                // third position four-fold
      {"TGG", 0.0},                // Trp
      {"TAA", 0.0},                // stop
      {"ATA", 2.0 / 3},            // AUU, AUC of AUU, AUC, AUG
      {"CTT", 1.0},                // third position four-fold
      {"CTA", 1.0 / 3 + 1.0},      // UUA at the first position
      {"AGA", 1.0 / 2 + 1.0 / 3},  // CGA of CGA, GGA (UGA is a stop); AGG of three
      {"TAT", 1.0},                // UAC is the only non-stop third-position neighbour
      {"ATG", 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(info.GetSynSites(Codon(c.Codon)), c.Syn, 1e-12) << c.Codon;
    EXPECT_NEAR(info.GetNonSynSites(Codon(c.Codon)), 3.0 - c.Syn, 1e-12) << c.Codon;
  }
  // Transitions weighted twice: UUU's one synonymous change is a transition.
  TCodonInfo weighted = Standard();
  // The weight has to be set before the table is generated. For UUU the third position becomes 2 /
  // (2 + 1 + 1) = 0.5: the transition to UUC counts twice, the transversions to UUA and UUG once
  // each.
  weighted.TsWeight = 2.0;
  weighted.GenerateSynSiteTable();
  EXPECT_NEAR(weighted.GetSynSites(Codon("TTT")), 0.5, 1e-12);
  EXPECT_NEAR(weighted.GetSynSites(Codon("ATA")), 0.5, 1e-12);  // AUU, AUC transversions vs AUG transition
  // GetNoOfSynSites takes its weight from the argument and not from TsWeight, so a weight of 1
  // gives the unweighted third again.
  EXPECT_NEAR(weighted.GetNoOfSynSites(Codon("TTT"), 1.0), 1.0 / 3, 1e-12);
}

TEST(Codons, SynonymousSiteErrors) {
  TCodonInfo info;
  ExpectError([&] { info.GetNoOfSynSites(0, 1.0); }, "Codon table missing in TCodons.GetNoOfSynSites");
  ExpectError([&] { info.GenerateSynSiteTable(); }, "");
  info.SetCodeTable(GetStandardGeneticCode());
  // With a code installed but no site table generated, both getters throw instead of returning
  // zeros, each with its own message.
  ExpectError([&] { info.GetSynSites(0); }, "Caller function must issue GenerateSynSiteTable command");
  ExpectError([&] { info.GetNonSynSites(0); }, "TCodonInfo");
  info.GenerateSynSiteTable();
  ExpectError([&] { info.GetSynSites(64); }, "TCodonInfo");
  ExpectError([&] { info.GetNonSynSites(200); }, "TCodonInfo");
  ExpectError([&] { info.TotalDsDn(0, 64); }, "TCodonInfo");
  TCodonInfo noTable;
  ExpectError([&] { noTable.GenerateDsDnMatrices(); }, "");
}

// Differences are means over the shortest pathways, changing one differing position at a time. A
// pathway is left out when a codon in between is a stop. A stop at either end does not drop it.
TEST(Codons, PathwayDifferencesByHand) {
  TCodonInfo info = Standard();
  ASSERT_TRUE(info.GenerateDsDnMatrices());
  EXPECT_TRUE(info.DsDnGenerated);
  const struct {
    const char* A;
    const char* B;
    // CCC to GGG has 3! = 6 pathways of 3 steps, 18 steps in all, 6 synonymous and 12 not. Divided
    // by the 6 pathways that is 1 and 2.
    double Syn, NonSyn;
  } cases[] = {
      {"TAT", "TGG", 0, 2},  // via UGU only; UAG is a stop
      {"TTA", "CTG", 2, 0},  // via CUA and UUG, both steps synonymous
      {"TGG", "TAA", 0, 0},  // both intermediates are stops
      {"CCC", "GGG", 1, 2},  // six pathways, each one synonymous step
      {"TTT", "TTC", 1, 0},  // one synonymous transition
      {"TTT", "TTA", 0, 1}, {"GGG", "GGG", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(info.GetSynDiff(Codon(c.A), Codon(c.B)), c.Syn) << c.A << "-" << c.B;
    EXPECT_DOUBLE_EQ(info.GetNonSynDiff(Codon(c.A), Codon(c.B)), c.NonSyn) << c.A << "-" << c.B;
    EXPECT_DOUBLE_EQ(info.GetSynDiff(Codon(c.B), Codon(c.A)), c.Syn) << "symmetric";
  }
  // UAU-UGG: UGG->UGU is a transversion, UGU->UAU a transition.
  EXPECT_DOUBLE_EQ(info.GetTsNonSynDiff(Codon("TAT"), Codon("TGG")), 1);
  EXPECT_DOUBLE_EQ(info.GetTvNonSynDiff(Codon("TAT"), Codon("TGG")), 1);
  EXPECT_DOUBLE_EQ(info.GetTsSynDiff(Codon("TAT"), Codon("TGG")), 0);
  // TotalDsDn counts steps over the kept pathways without averaging: one pathway of two steps
  // gives 2.
  EXPECT_EQ(info.TotalDsDn(Codon("TAT"), Codon("TGG")), 2);
  EXPECT_EQ(info.TotalDsDn(Codon("CCC"), Codon("GGG")), 18);  // 6 pathways x 3 steps
  EXPECT_EQ(info.TotalDsDn(Codon("TGG"), Codon("TAA")), 0);
  // An ambiguous codon such as 200 yields a difference of 0, not an exception.
  EXPECT_EQ(info.GetSynDiff(Codon("TTT"), 200), 0);
}

TEST(Codons, DifferencesAreNegativeBeforeGeneration) {
  TCodonInfo info = Standard();
  // A negative value marks matrices that were never generated, so it cannot be mistaken for a real
  // difference, which is 0 or more.
  EXPECT_LT(info.GetSynDiff(Codon("TTT"), Codon("TTC")), 0);
  EXPECT_LT(info.GetNonSynDiff(Codon("TTT"), Codon("GGG")), 0);
}

// Every pair of codons under several codes against a plain enumeration of all
// shortest pathways, dropping those through a stop codon.
TEST(Codons, PathwayCountsMatchEnumerationOfAllPathways) {
  for (const std::string& code :
       {GetStandardGeneticCode(), GetVertebrateMtGeneticCode(), GetYeastMtGeneticCode(), GetCiliateNcGeneticCode()}) {
    TCodonInfo info;
    info.SetCodeTable(code);
    info.GenerateDsDnMatrices();
    for (int a = 0; a < 64; ++a)
      for (int b = 0; b < 64; ++b) {
        // Positions where the two codons differ. Position p sits at bit 4 - 2 * p, so positions 0,
        // 1 and 2 use shifts 4, 2 and 0.
        std::vector<int> positions;
        for (int p = 0; p < 3; ++p)
          if (((a >> (4 - 2 * p)) & 3) != ((b >> (4 - 2 * p)) & 3)) positions.push_back(p);
        double tsSyn = 0, tsNon = 0, tvSyn = 0, tvNon = 0;
        int pathways = 0;
        // next_permutation visits all orders only when it starts from the sorted one.
        std::sort(positions.begin(), positions.end());
        do {
          int cur = a;
          std::vector<std::array<int, 2>> steps;  // (from, to)
          bool dropped = false;
          for (size_t k = 0; k < positions.size(); ++k) {
            const int shift = 4 - 2 * positions[k];
            // Clears the two bits of this position and takes them from b. From UCU (4) towards ACA
            // (38) at position 0: 4 | 32 = 36, which is ACU.
            const int next = (cur & ~(3 << shift)) | (b & (3 << shift));
            // The last step ends on b itself, which may be a stop, so only the earlier steps are
            // tested.
            if (k + 1 < positions.size() && code[next] == '*') dropped = true;
            steps.push_back({cur, next});
            cur = next;
          }
          // In a do-while loop, continue still evaluates the condition, so the next order is
          // tried. For equal codons the list is empty and the loop ends after one pass with no
          // pathway counted.
          if (dropped || positions.empty()) continue;
          ++pathways;
          for (size_t k = 0; k < steps.size(); ++k) {
            const int shift = 4 - 2 * positions[k];
            const int x = (steps[k][0] >> shift) & 3, y = (steps[k][1] >> shift) & 3;
            // T and C are 0 and 1, A and G are 2 and 3, so a transition flips just the low bit.
            const bool ts = (x ^ y) == 1;
            const bool syn = code[steps[k][0]] == code[steps[k][1]];
            (ts ? (syn ? tsSyn : tsNon) : (syn ? tvSyn : tvNon)) += 1;
          }
        } while (std::next_permutation(positions.begin(), positions.end()));
        // With all pathways dropped, or equal codons, the mean is 0 instead of a division by zero.
        const auto mean = [&](double v) { return pathways ? v / pathways : 0.0; };
        const auto ca = static_cast<uint8_t>(a), cb = static_cast<uint8_t>(b);
        ASSERT_NEAR(info.GetSynDiff(ca, cb), mean(tsSyn + tvSyn), 1e-12) << a << " " << b;
        ASSERT_NEAR(info.GetNonSynDiff(ca, cb), mean(tsNon + tvNon), 1e-12) << a << " " << b;
        ASSERT_NEAR(info.GetTsSynDiff(ca, cb), mean(tsSyn), 1e-12) << a << " " << b;
        ASSERT_NEAR(info.GetTsNonSynDiff(ca, cb), mean(tsNon), 1e-12) << a << " " << b;
        ASSERT_NEAR(info.GetTvSynDiff(ca, cb), mean(tvSyn), 1e-12) << a << " " << b;
        ASSERT_NEAR(info.GetTvNonSynDiff(ca, cb), mean(tvNon), 1e-12) << a << " " << b;
        ASSERT_EQ(info.TotalDsDn(ca, cb), pathways * static_cast<int>(positions.size())) << a << " " << b;
      }
  }
}

TEST(Codons, ChangingTheCodeResetsTheTables) {
  TCodonInfo info = Standard();
  info.GenerateSynSiteTable();
  info.GenerateDsDnMatrices();
  info.SetCodeTable(GetStandardGeneticCode());  // the same code keeps them
  EXPECT_TRUE(info.SynSitesGenerated);
  EXPECT_TRUE(info.DsDnGenerated);
  info.SetCodeTable(GetVertebrateMtGeneticCode());
  EXPECT_FALSE(info.SynSitesGenerated);
  EXPECT_FALSE(info.DsDnGenerated);
  info.GenerateSynSiteTable();
  info.GenerateDsDnMatrices();
  // AGA is a stop in the vertebrate mitochondrial code.
  EXPECT_EQ(info.GetSynSites(Codon("AGA")), 0.0);
  // AUA-AUG is synonymous (both Met) there.
  EXPECT_DOUBLE_EQ(info.GetSynDiff(Codon("ATA"), Codon("ATG")), 1);
}

TEST(Codons, TextTables) {
  TCodonInfo info = Standard();
  TStringList lines;
  info.WriteIntrinsicTables(lines, false, false);
  EXPECT_EQ(lines.Count(), 0);
  TCodonInfo noTable;
  EXPECT_THROW(noTable.WriteIntrinsicTables(lines, true, false), EZovaError);

  info.GenerateSynSiteTable();
  info.WriteIntrinsicTables(lines, true, false);
  // Seven heading lines, one row per codon and a closing rule. The exact count also shows that the
  // two calls above added nothing, the one that threw included.
  ASSERT_EQ(lines.Count(), 7 + 64 + 1);
  EXPECT_EQ(lines[0], "S = No. of synonymous sites");
  EXPECT_EQ(lines[5], "Codon      S     N    1st 2nd 3rd");
  EXPECT_EQ(lines[7], "UUU (F)  0.333 2.667   0   0   2   ");
  EXPECT_EQ(lines[7 + Codon("ATA")], "AUA (I)  0.667 2.333   0   0   3   ");
  EXPECT_EQ(lines[7 + 63], "GGG (G)  1.000 2.000   0   0   4   ");
  EXPECT_EQ(lines[71], "---------------------------------");

  // The pair table before the matrices are generated: " -  " off the diagonal.
  TStringList pairs;
  info.WriteIntrinsicTables(pairs, false, true);
  // Two heading lines, then the 64 columns in two halves of 32. Each half is a column header and
  // 64 rows, and a line with a single blank parts them.
  ASSERT_EQ(pairs.Count(), 2 + 65 + 1 + 65);
  EXPECT_EQ(pairs[2].substr(0, 17), "         UUU UUC ");
  // A row label takes 9 characters and each codon column 4.
  EXPECT_EQ(pairs[2].size(), 9u + 32 * 4);
  EXPECT_EQ(
      pairs[3], "UUU (F)      " + [] {
        std::string s;
        for (int i = 1; i < 32; ++i) s += " -  ";
        return s;
      }());
  EXPECT_EQ(pairs[67], " ");
  EXPECT_EQ(pairs[68].substr(0, 13), "         AUU ");

  info.GenerateDsDnMatrices();
  pairs.Clear();
  info.WriteIntrinsicTables(pairs, false, true);
  // Row UUC, column UUU: the one synonymous step of the pair.
  const std::string rowUUC = pairs[3 + 1];
  EXPECT_EQ(rowUUC.substr(0, 9), "UUC (F)  ");
  // Below the diagonal stand synonymous steps, above it nonsynonymous ones. The four blanks after
  // the 1 are the diagonal cell.
  EXPECT_EQ(rowUUC.substr(9, 8), " 1      ");
  // Row CCC, column GGG (second half): the nonsynonymous steps of all six
  // pathways, two each.
  const std::string rowCCC = pairs[68 + 1 + Codon("CCC")];
  // GGG is code 63, column 31 of the second half. The cell shows the sum over pathways, 12, where
  // GetNonSynDiff gives the mean, 2.
  EXPECT_EQ(rowCCC.substr(9 + 4 * (63 - 32), 4), "12  ");
}

// The fields of a CSV line without the empty ones that pad it to the sheet's width.
std::vector<std::string> SplitCsv(const std::string& Line) {
  // Starts with one empty field, so even an empty line has an element 0. Commas are split without
  // regard to quotes, which suits cells that contain none.
  std::vector<std::string> fields(1);
  for (char c : Line) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  while (fields.size() > 1 && fields.back().empty()) fields.pop_back();
  return fields;
}

TEST(Codons, SpreadsheetTables) {
  TCodonInfo info = Standard();
  TExcelWrite noTableWriter("Codons");
  TCodonInfo noTable;
  EXPECT_THROW(noTable.WriteIntrinsicTablesExcel(noTableWriter, false, true), EZovaError);

  info.GenerateSynSiteTable();
  info.GenerateDsDnMatrices();
  TExcelWrite writer("Codons");
  writer.SetIsExcelOutput(true);
  info.WriteIntrinsicTablesExcel(writer, true, true);
  const auto lines = writer.GetCSVList();
  // Three notes, two header rows and 64 codons, then the pair table: two heading lines and two
  // halves of 65 rows with one line between them.
  ASSERT_EQ(lines->Count(), 3 + 2 + 64 + 2 + 65 + 1 + 65);
  EXPECT_EQ(SplitCsv((*lines)[0])[0], "S = No. of synonymous sites");
  EXPECT_EQ(SplitCsv((*lines)[3]), (std::vector<std::string>{"", "No. Sites for codon", "", "Redundancy"}));
  EXPECT_EQ(SplitCsv((*lines)[4]), (std::vector<std::string>{"Codon", "S", "N", "Pos 1st", "Pos 2nd", "Pos 3rd"}));
  const auto uuu = SplitCsv((*lines)[5]);
  ASSERT_EQ(uuu.size(), 6u);
  EXPECT_EQ(uuu[0], "UUU (F)");
  EXPECT_NEAR(std::stod(uuu[1]), 1.0 / 3, 1e-9);
  EXPECT_NEAR(std::stod(uuu[2]), 8.0 / 3, 1e-9);
  EXPECT_EQ(std::vector<std::string>(uuu.begin() + 3, uuu.end()), (std::vector<std::string>{"0", "0", "2"}));
  const auto ata = SplitCsv((*lines)[5 + Codon("ATA")]);
  EXPECT_EQ(ata[5], "3");  // three-fold shows as 3

  const int pairStart = 5 + 64;
  EXPECT_EQ(SplitCsv((*lines)[pairStart])[0], "Number of syn (lower) and nonsyn (upper) changes between codons");
  const auto header = SplitCsv((*lines)[pairStart + 2]);
  // The label column plus 32 codons. Column k of the first half holds code k - 1.
  ASSERT_EQ(header.size(), 33u);
  EXPECT_EQ(header[0], "");
  EXPECT_EQ(header[1], "UUU");
  EXPECT_EQ(header[32], "CGG");  // code 31
  const auto rowUUC = SplitCsv((*lines)[pairStart + 3 + 1]);
  EXPECT_EQ(rowUUC[0], "UUC (F)  ");
  EXPECT_EQ(rowUUC[1], "1");  // synonymous UUC-UUU
  EXPECT_EQ(rowUUC[2], "");   // the diagonal
  EXPECT_EQ(rowUUC[3], "1");  // above the diagonal: UUC-UUA, one nonsynonymous step
  const int secondHalf = pairStart + 3 + 64 + 1;
  EXPECT_EQ(SplitCsv((*lines)[secondHalf])[1], "AUU");
  const auto rowCCC = SplitCsv((*lines)[secondHalf + 1 + Codon("CCC")]);
  // The label takes field 0 and the second half starts at code 32, so GGG lies in field 1 + 63 -
  // 32 = 32.
  EXPECT_EQ(rowCCC[1 + 63 - 32], "12");

  // Before the matrices are generated the pair cells show '-'.
  TCodonInfo fresh = Standard();
  TExcelWrite second("Codons");
  second.SetIsExcelOutput(true);
  fresh.WriteIntrinsicTablesExcel(second, false, true);
  const auto freshLines = second.GetCSVList();
  EXPECT_EQ(SplitCsv((*freshLines)[3])[2], "-");
}

}  // namespace
}  // namespace zova
