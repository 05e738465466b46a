// The ClustalW weight matrices: the shipped file reads whole, the IUB matrix
// comes out as documented, and a damaged file is named with its line.

#include "alignment/clustal/clustal_matrices.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zova {
namespace {

int32_t Code(char C) { return ClustalCodeOf(C); }

// ClustalW documents IUB as "matches 1.9, mismatches 0" with N matching every
// code: that is the table once its negatives are lifted (scale 100).
TEST(ClustalMatrices, IubLiftedIsMatchNineteenMismatchZero) {
  TClustalScoreMatrix m;
  int32_t avg = 0;
  ASSERT_GT(GetClustalMatrix(ClustalMatrixTable("SWGAPDNAMT"), NucleotideOrderToCode(), m, false, 100, avg), 0);
  EXPECT_EQ(m[Code('A')][Code('A')], 1900);
  EXPECT_EQ(m[Code('A')][Code('C')], 0);
  EXPECT_EQ(m[Code('A')][Code('R')], 1900);
  EXPECT_EQ(m[Code('C')][Code('R')], 0);
  EXPECT_EQ(m[Code('N')][Code('Y')], 1900);
  EXPECT_EQ(m[Code('T')][Code('U')], 1900);
  EXPECT_EQ(m[Code('A')][AlignerGapCode], 0);
  EXPECT_EQ(m[InputGapCode][AlignerGapCode], 1);
  ASSERT_GT(GetClustalMatrix(ClustalMatrixTable("SWGAPDNAMT"), NucleotideOrderToCode(), m, true, 100, avg), 0);
  EXPECT_EQ(m[Code('A')][Code('C')], -900);
}

TEST(ClustalMatrices, EveryNamedTableIsThere) {
  for (const char* name : {"BLOSUM30MT", "BLOSUM40MT", "BLOSUM45MT", "BLOSUM62MT2", "BLOSUM80MT", "PAM20MT", "PAM60MT",
                           "PAM120MT", "PAM350MT", "GON80MT", "GON120MT", "GON160MT", "GON250MT", "GON350MT", "IDMAT",
                           "SWGAPDNAMT", "CLUSTALVDNAMT"}) {
    SCOPED_TRACE(name);
    const TClustalMatrixTable& t = ClustalMatrixTable(name);
    const size_t n = t.Order.size();
    EXPECT_EQ(t.Packed.size(), n * (n + 1) / 2);
  }
  // Gonnet 250 as published (Gonnet, Cohen and Benner 1992), in tenths: C-C 11.5, W-W 14.2.
  TClustalScoreMatrix m;
  int32_t avg = 0;
  GetClustalMatrix(ClustalMatrixTable("GON250MT"), ProteinOrderToCode(), m, true, 1, avg);
  EXPECT_EQ(m[Code('C')][Code('C')], 115);
  EXPECT_EQ(m[Code('W')][Code('W')], 142);
  EXPECT_EQ(m[Code('W')][Code('D')], -52);
}

// Cells where clustalw 2.1's published tables differ from tables derived
// elsewhere (Gonnet series raised from Gonnet 250, EMBOSS's BLOSUM 62, U
// matching T): read from clustalw 2.1's matrices.
TEST(ClustalMatrices, TablesAreClustalwsOwn) {
  struct TCell {
    const char* Table;
    char A, B;
    int32_t Value;
  };
  const TCell cells[] = {
      {"GON80MT", 'C', 'C', 154},     {"GON80MT", 'A', 'A', 75},     {"GON350MT", 'C', 'C', 93},
      {"BLOSUM62MT2", 'A', 'A', 8},   {"BLOSUM62MT2", 'B', 'A', -4}, {"CLUSTALVDNAMT", 'T', 'T', 10},
      {"CLUSTALVDNAMT", 'U', 'T', 0},
  };
  for (const auto& c : cells) {
    const bool dna = std::string(c.Table) == "CLUSTALVDNAMT";
    TClustalScoreMatrix m;
    int32_t avg = 0;
    ASSERT_GT(GetClustalMatrix(ClustalMatrixTable(c.Table), dna ? NucleotideOrderToCode() : ProteinOrderToCode(), m,
                               true, 1, avg),
              0);
    EXPECT_EQ(m[Code(c.A)][Code(c.B)], c.Value) << c.Table << " " << c.A << c.B;
  }
}

TEST(ClustalMatrices, DamagedFileNamesTheLine) {
  struct TCase {
    const char* Text;
    const char* Message;
  };
  const TCase cases[] = {
      {"1 2\n", "at line 1: values before the first matrix line"},
      {"matrix X AC\n1\n2 x\n", "at line 3: not a whole number"},
      {"matrix X A?\n1\n", "at line 1: unknown residue in the order"},
      {"# ok\nmatrix X AC\n1\n2\n", "X holds 2 values instead of 3"},
  };
  for (const auto& c : cases) {
    try {
      ParseClustalMatrices(c.Text, "m.txt");
      ADD_FAILURE() << c.Text;
    } catch (const EZovaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("m.txt"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zova
