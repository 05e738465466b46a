// The model-fit record: its texts, captions, names and binary block.

#include "likelihood/model_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/block_bytes.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// Checks how a model-fit record is printed, named, assigned and stored, using one filled
// nucleotide record whose fields are mostly distinct so that a mixed-up field shows. The text
// tests compare exact lines, with Padded supplying the label column. For the binary block,
// LayoutOf builds the expected bytes without calling the writer, so writing and reading are each
// tested against an independent layout. Matrix entries encode their position: row i, column j
// holds 0.01 * (10i + j + 1), with zeros on the diagonal.
TModelInfo HkyRecord() {
  TModelInfo m;
  m.ModelName = "HKY+G+I";
  m.FullName = "Hasegawa-Kishino-Yano (1985) model (+G+I)";
  m.DataType = "DNA";
  m.NoOfParams = 13;
  m.NoOfSamples = 12345;
  m.LnL = -2345.6789;
  m.AICc = 4717.25;
  m.BIC = 4790.5;
  m.Gamma = 0.61234;
  m.Invar = 0.2;
  m.NoOfSites = 1500;
  m.NoOfCommonSites = 1400;
  m.NoOfInvarSites = 700;
  m.NoOfGapSites = 12;
  m.SiteCoverage = 6;
  m.UseInvar = true;
  m.R = 2.5;
  m.NoOfRates = 4;
  m.Rate = {0.05, 0.3, 0.9, 2.75};
  m.Freq = {0.1, 0.2, 0.3, 0.4};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m.Matrix[i][j] = (i == j) ? 0.0 : 0.01 * (10 * i + j + 1);
  return m;
}

// Pads the label to 40 columns, so "Model" gets 35 blanks before the equals sign. Label must not
// exceed 40 characters, as the unsigned subtraction would wrap to a huge count.
std::string Padded(const std::string& Label) { return Label + std::string(40 - Label.size(), ' ') + "= "; }

TEST(ModelInfo, NameValueTextOfANucleotideRecord) {
  const TModelInfo m = HkyRecord();
  const auto L = m.ToStringList(0);
  // The 31 lines are six for the fit, five for sites, three for invariant sites and gamma, one for
  // Ts/Tv, four rates and twelve off-diagonal matrix entries.
  ASSERT_EQ(L->Count(), 31);
  EXPECT_EQ((*L)[0], Padded("Model") + "Hasegawa-Kishino-Yano (1985) model (+G+I)");
  EXPECT_EQ((*L)[1], Padded("No. of params") + "      13");
  EXPECT_EQ((*L)[2], Padded("No. of rates") + "       4");
  EXPECT_EQ((*L)[3], Padded("AICc") + "4717.250");
  EXPECT_EQ((*L)[5], Padded("LnL") + "-2345.679");
  EXPECT_EQ((*L)[6], Padded("No. of sites") + "1,500");
  EXPECT_EQ((*L)[10], Padded("Site coverage") + "6");
  EXPECT_EQ((*L)[11], Padded("Use invar") + "True");
  EXPECT_EQ((*L)[12], Padded("Invar") + "0.20000");
  EXPECT_EQ((*L)[13], Padded("Gamma") + "0.61234");
  EXPECT_EQ((*L)[14], Padded("Ts/Tv") + "   2.500");
  EXPECT_EQ((*L)[15], Padded("Rate[1]") + "0.05");
  EXPECT_EQ((*L)[18], Padded("Rate[4]") + "2.75");
  // Rows and columns run in the order A, T, C, G. A to T is Matrix[0][1] = 0.01 * (0 + 1 + 1) =
  // 0.02, and the last line, G to C, is Matrix[3][2] = 0.01 * (30 + 2 + 1) = 0.33.
  EXPECT_EQ((*L)[19], Padded("r(A->T)") + "0.02");
  EXPECT_EQ((*L)[30], Padded("r(G->C)") + "0.33");
  // The argument is subtracted from the parameter count: 13 - 3 = 10.
  EXPECT_EQ(m.ToStringList(3)->Get(1), Padded("No. of params") + "      10");
}

TEST(ModelInfo, NameValueTextEdgeCases) {
  TModelInfo m = HkyRecord();
  m.NoOfSites = 0;
  m.Invar = 0.001;
  m.Gamma = 0.0;
  auto L = m.ToStringList(0);
  // Zero sites drops the five site lines, 31 - 5 = 26, and moves Invar from index 12 to 7 and
  // Gamma from 13 to 8.
  EXPECT_EQ(L->Count(), 26);  // no site lines
  EXPECT_EQ((*L)[7], Padded("Invar") + "n/a");
  EXPECT_EQ((*L)[8], Padded("Gamma") + "n/a");
  m.Invar = 0.001 + 1e-13;  // equal within 1e-12 counts as at most 0.001
  EXPECT_EQ(m.ToStringList(0)->Get(7), Padded("Invar") + "n/a");
  m.Invar = 0.0011;
  EXPECT_EQ(m.ToStringList(0)->Get(7), Padded("Invar") + "0.00110");

  TModelInfo p;
  p.DataType = "Protein";
  p.FullName = "WAG";
  p.NoOfRates = 1;
  auto P = p.ToStringList(0);
  // Nine lines remain once the site, Ts/Tv, rate and matrix lines are taken away; to these come
  // one rate and 20 * 19 = 380 ordered pairs of different amino acids. The first pair therefore
  // sits at index 10.
  EXPECT_EQ(P->Count(), 9 + 1 + 380);  // no Ts/Tv, one rate, 380 rate lines
  EXPECT_EQ((*P)[10], Padded("r(A->R)") + "0");
  EXPECT_EQ((*P)[P->Count() - 1], Padded("r(V->Y)") + "0");

  m.LnL = std::numeric_limits<double>::quiet_NaN();
  try {
    m.ToStringList(0);
    FAIL() << "a NaN log likelihood must not print";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "A calculated value is NAN (Not a Number)");
  }
}

TEST(ModelInfo, TableLineAndCaptions) {
  const TModelInfo m = HkyRecord();
  EXPECT_EQ(TModelInfo::TabularHeaderString(),
            "       model              BIC             AICc             LogL    Gamma    Invar      SVR  nParams   "
            "nRates nSamples");
  // Header and row share their column widths, so a change to one needs the same change in the
  // other. BIC comes before AICc here, the reverse of the name-value text, and large values are
  // grouped and cut to two decimals.
  EXPECT_EQ(
      m.ToTabularString(),
      "     HKY+G+I         4,790.50         4,717.25        -2,345.68     0.61     0.20     2.50       13        "
      "4    12345");
  EXPECT_EQ(m.CatRatesCaption(),
            " and mean evolutionary rates in these categories were 0.05, 0.30, 0.90, and 2.75 substitutions per site.");
  // Rate still holds four values, but NoOfRates decides how many are printed. The last of several
  // gets ", and" even when there are just two, and a single rate gets no "and".
  TModelInfo Two = m;
  Two.NoOfRates = 2;
  EXPECT_EQ(Two.CatRatesCaption(),
            " and mean evolutionary rates in these categories were 0.05, and 0.30 substitutions per site.");
  TModelInfo One = m;
  One.NoOfRates = 1;
  EXPECT_EQ(One.CatRatesCaption(),
            " and mean evolutionary rates in these categories were 0.05 substitutions per site.");
  EXPECT_EQ(m.FrequenciesCaption(),
            " The nucleotide frequencies are 10.00% (A), 20.00% (T/U), 30.00% (C), and 40.00% (G).");
  TModelInfo p;
  p.DataType = "Protein";
  for (int i = 0; i < 20; ++i) p.Freq[i] = 0.05;
  const std::string c = p.FrequenciesCaption();
  // Finding the text at position 0 with rfind(text, 0) is a prefix test; the 26 characters checked
  // next are exactly the ending from " 5.00% (Y)" on.
  EXPECT_EQ(c.rfind(" The amino acid frequencies are 5.00% (A), 5.00% (R),", 0), 0u);
  EXPECT_EQ(c.substr(c.size() - 26), " 5.00% (Y), and 5.00% (V).");
}

// A ratio without a value (no transversion can occur) prints "n/a" in every
// printer of the record instead of raising or writing "inf"; a block holding
// it, or an infinity written by an earlier build, reads back as the same.
TEST(ModelInfo, ATsTvRatioWithoutAValueIsNotApplicableInEveryPrinterAndFile) {
  // The marker constant, infinity and a negative number must all be treated as no ratio, so a test
  // of R against the marker alone would not be enough.
  for (const double R : {TsTvNotApplicable, std::numeric_limits<double>::infinity(), -1.0}) {
    TModelInfo m = HkyRecord();
    m.R = R;
    const std::string Case = "R = " + std::to_string(R);
    std::unique_ptr<TStringList> L;
    ASSERT_NO_THROW(L = m.ToStringList(0)) << Case;
    EXPECT_EQ((*L)[14], Padded("Ts/Tv") + "n/a") << Case;
    EXPECT_EQ(
        m.ToTabularString(),
        "     HKY+G+I         4,790.50         4,717.25        -2,345.68     0.61     0.20      n/a       13        "
        "4    12345")
        << Case;
    TStringList Pairs;
    ModelInfoToStringList(m, Pairs);
    // Index 7 is the last line before the matrix entries, so a ratio without a value still keeps
    // its line and the later lines do not shift.
    EXPECT_EQ(Pairs.IndexOf("R=n/a"), 7) << Case;
    EXPECT_FALSE(HasTsTvRatio(m.R)) << Case;
    EXPECT_EQ(TsTvText(m.R, 4), "n/a") << Case;

    std::ostringstream Out;
    m.WriteToFile(Out);
    std::istringstream In(Out.str());
    TModelInfo Back;
    ASSERT_TRUE(Back.ReadFromFile(In, 1000)) << Case;
    EXPECT_FALSE(HasTsTvRatio(Back.R)) << Case;
    EXPECT_EQ(Back.ToStringList(0)->Get(14), Padded("Ts/Tv") + "n/a") << Case;
  }
  // A ratio of 0 (both classes present, no transition possible) is a value.
  TModelInfo z = HkyRecord();
  // Zero is the border case: it must stay a printable ratio although negative values mean that
  // there is none.
  z.R = 0.0;
  EXPECT_TRUE(HasTsTvRatio(z.R));
  EXPECT_EQ(TsTvText(z.R, 4), "0.0000");
  EXPECT_EQ(z.ToStringList(0)->Get(14), Padded("Ts/Tv") + "0.00E+000");  // at most 1e-6: the exponent form, as AICc
  // The second argument is the divisor. Zero of either sign and NaN yield no ratio, while 3.0 over
  // 1.5 gives 2.
  EXPECT_FALSE(HasTsTvRatio(TsTvRatio(1.5L, 0.0L)));
  EXPECT_FALSE(HasTsTvRatio(TsTvRatio(1.5L, -0.0L)));
  EXPECT_FALSE(HasTsTvRatio(TsTvRatio(1.5L, std::numeric_limits<long double>::quiet_NaN())));
  EXPECT_EQ(TsTvRatio(3.0L, 1.5L), 2.0);
}

TEST(ModelInfo, BaseNames) {
  struct Case {
    const char* Model;
    const char* Full;
    const char* Base;
    const char* FullBase;
    bool PlusF;
  };
  for (const Case& c : {Case{"HKY+G+I", "Hasegawa-Kishino-Yano (1985) model (+G+I)", "HKY",
                             "Hasegawa-Kishino-Yano (1985) model", false},
                        Case{"JTT+G+F", "Jones-Taylor-Thornton (1992) model (+Gamma +Freq)", "JTT",
                             "Jones-Taylor-Thornton (1992) model (+Freq)", true},
                        Case{"WAG+G+I+F", "Whelan-Goldman (2001) WAG model (+Gamma +Invar +Freq)", "WAG",
                             "Whelan-Goldman (2001) WAG model (+Freq)", true},
                        Case{"GTR", "General Time Reversible", "GTR", "General Time Reversible", false}}) {
    TModelInfo m;
    m.ModelName = c.Model;
    m.FullName = c.Full;
    EXPECT_EQ(m.BaseModelName(), c.Base);
    EXPECT_EQ(m.FullBaseModelName(), c.FullBase);
    EXPECT_EQ(m.IsPlusFModel(), c.PlusF);
  }
  TModelInfo a, b, j;
  a.ModelName = "WAG+G";
  b.ModelName = "WAG+I";
  j.ModelName = "JTT+G";
  EXPECT_TRUE(a.IsSameBaseModel(b));
  EXPECT_FALSE(a.IsSameBaseModel(j));
}

TEST(ModelInfo, AssignKeepsTheSiteCounts) {
  const TModelInfo Source = HkyRecord();
  TModelInfo Target;
  // These counts and the UseInvar flag differ from those of the source, so a field copied by
  // mistake would be noticed.
  Target.NoOfSites = 9;
  Target.NoOfCommonSites = 8;
  Target.NoOfInvarSites = 7;
  Target.NoOfGapSites = 6;
  Target.SiteCoverage = 5;
  Target.UseInvar = false;
  Target.Assign(Source);
  EXPECT_EQ(Target.ModelName, Source.ModelName);
  EXPECT_EQ(Target.Matrix, Source.Matrix);
  EXPECT_EQ(Target.Rate, Source.Rate);
  EXPECT_EQ(Target.NoOfSites, 9);
  EXPECT_EQ(Target.NoOfCommonSites, 8);
  EXPECT_EQ(Target.NoOfInvarSites, 7);
  EXPECT_EQ(Target.NoOfGapSites, 6);
  EXPECT_EQ(Target.SiteCoverage, 5);
  EXPECT_FALSE(Target.UseInvar);
}

// The block layout, built byte by byte.
test::TBlockBytes LayoutOf(const TModelInfo& m) {
  test::TBlockBytes b;
  b.Str(m.ModelName).Str(m.FullName).Str(m.DataType).I32(m.NoOfParams).I64(static_cast<int64_t>(m.NoOfSamples));
  b.F64(m.LnL).F64(m.AICc).F64(m.BIC).F64(m.Gamma).F64(m.Invar);
  b.I32(m.NoOfSites).I32(m.NoOfCommonSites).I32(m.NoOfInvarSites).I32(m.NoOfGapSites).I32(m.SiteCoverage);
  b.Byte(m.UseInvar ? 1 : 0).F64(m.R).I32(m.NoOfRates);
  for (double v : m.Rate) b.F64(v);
  for (double v : m.Freq) b.F64(v);
  for (const auto& Row : m.Matrix)
    for (double v : Row) b.F64(v);
  return b;
}

// Doubles are compared exactly, since a binary round trip must not round. A NaN field would fail
// even against itself, so the records passed in must hold none.
void ExpectSameRecord(const TModelInfo& a, const TModelInfo& b) {
  EXPECT_EQ(a.ModelName, b.ModelName);
  EXPECT_EQ(a.FullName, b.FullName);
  EXPECT_EQ(a.DataType, b.DataType);
  EXPECT_EQ(a.NoOfParams, b.NoOfParams);
  EXPECT_EQ(a.NoOfSamples, b.NoOfSamples);
  EXPECT_EQ(a.LnL, b.LnL);
  EXPECT_EQ(a.AICc, b.AICc);
  EXPECT_EQ(a.BIC, b.BIC);
  EXPECT_EQ(a.Gamma, b.Gamma);
  EXPECT_EQ(a.Invar, b.Invar);
  EXPECT_EQ(a.NoOfSites, b.NoOfSites);
  EXPECT_EQ(a.NoOfCommonSites, b.NoOfCommonSites);
  EXPECT_EQ(a.NoOfInvarSites, b.NoOfInvarSites);
  EXPECT_EQ(a.NoOfGapSites, b.NoOfGapSites);
  EXPECT_EQ(a.SiteCoverage, b.SiteCoverage);
  EXPECT_EQ(a.UseInvar, b.UseInvar);
  EXPECT_EQ(a.R, b.R);
  EXPECT_EQ(a.NoOfRates, b.NoOfRates);
  EXPECT_EQ(a.Rate, b.Rate);
  EXPECT_EQ(a.Freq, b.Freq);
  EXPECT_EQ(a.Matrix, b.Matrix);
}

TEST(ModelInfo, BinaryBlockFollowsTheLayoutAndReadsBack) {
  TModelInfo m = HkyRecord();
  // The value is 4294967301; cut to 32 bits it would come back as 5.
  m.NoOfSamples = 0x1'0000'0005ull;  // beyond 32 bits
  std::ostringstream Out;
  m.WriteToFile(Out);
  const test::TBlockBytes Want = LayoutOf(m);
  EXPECT_EQ(Out.str(), Want.Bytes());
  // Three text lengths of 4 bytes, the texts (3 for "DNA"), the parameter count, six 8-byte fields
  // from NoOfSamples to Invar, five site counts, the flag, R and NoOfRates. The final 3520 is 8 *
  // (20 rates + 20 frequencies + 400 matrix entries).
  EXPECT_EQ(Want.Size(), 3 * 4 + m.ModelName.size() + m.FullName.size() + 3 + 4 + 8 * 6 + 4 * 5 + 1 + 8 + 4 + 3520);

  std::istringstream In(Want.Bytes());
  TModelInfo r;
  ASSERT_TRUE(r.ReadFromFile(In, 1000));
  ExpectSameRecord(r, m);
  EXPECT_EQ(In.peek(), std::char_traits<char>::eof());
}

TEST(ModelInfo, DamagedBlocksRaiseAndEmptyTextsKeepTheField) {
  const TModelInfo m = HkyRecord();
  // A stored length of 0 or less leaves the field as it was.
  test::TBlockBytes b = LayoutOf(TModelInfo{});
  // The default record has no name text after its length, so the first four bytes can be replaced
  // without shifting the fields that follow.
  std::string Bytes = b.Bytes();
  Bytes[0] = '\xFF';  // ModelName length -1 (FF 00 00 00 is 255; make it -1)
  Bytes[1] = Bytes[2] = Bytes[3] = '\xFF';
  TModelInfo Keep;
  Keep.ModelName = "kept";
  std::istringstream In1(Bytes);
  ASSERT_TRUE(Keep.ReadFromFile(In1, 1));
  EXPECT_EQ(Keep.ModelName, "kept");

  // Short file.
  const std::string Full = LayoutOf(m).Bytes();
  // Losing three bytes damages only the last matrix value, after all other fields could be read.
  // That the record is still unchanged below shows that nothing is stored until the whole block
  // has been read.
  std::istringstream In2(Full.substr(0, Full.size() - 3));
  TModelInfo r;
  r.ModelName = "before";
  try {
    r.ReadFromFile(In2, 1);
    FAIL() << "a short block must not read";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Damaged session data: model record", 0), 0u) << e.what();
  }
  EXPECT_EQ(r.ModelName, "before");  // nothing changed
  EXPECT_EQ(r.NoOfParams, 0);
  // A text length far beyond the file is refused before anything is allocated.
  test::TBlockBytes Huge;
  Huge.I32(2000000000);
  std::istringstream In3(Huge.Bytes() + std::string(10, 'x'));
  EXPECT_THROW(r.ReadFromFile(In3, 1), EFileError);
  // Too many rate categories.
  TModelInfo Bad = m;
  // One more than the 20 places in Rate. LayoutOf still writes a block of normal size, so the
  // count itself must cause the refusal, not a lack of bytes.
  Bad.NoOfRates = 21;
  std::istringstream In4(LayoutOf(Bad).Bytes());
  EXPECT_THROW(r.ReadFromFile(In4, 1), EFileError);
}

TEST(ModelInfo, KeyValueTextAndFiles) {
  TModelInfo p;
  p.FullName = "Poisson model";
  p.DataType = "Protein";
  p.NoOfParams = 0;
  p.LnL = -10.5;
  p.Matrix[0][1] = 0.125;
  TStringList L;
  ModelInfoToStringList(p, L);
  // Eight leading lines and 4 * 3 = 12 pairs; a protein record gets no more than the nucleotide
  // part of its matrix here, unlike the 380 lines of ToStringList.
  ASSERT_EQ(L.Count(), 8 + 12);
  EXPECT_EQ(L[0], "Model=Poisson model");
  EXPECT_EQ(L[1], "Num of params=0");
  EXPECT_EQ(L[4], "LnL=-10.5");
  EXPECT_EQ(L[8], "r(AT)=0.125");  // nucleotide letters whatever the data type
  EXPECT_EQ(L[19], "r(GC)=0");

  const test::TTempDir Dir;
  const std::string A = Dir / "a.txt", B = Dir / "b.txt", C = Dir / "c.txt";
  const TModelInfo m = HkyRecord();
  EXPECT_TRUE(m.SaveToFile(A));
  // A tree count puts its own line first and pushes the record down by one, so b[1] matches a[0];
  // without a count the file opens with a section heading instead.
  ModelInfoToFile(m, B, 17);
  ModelInfoToFile(m, C);
  TStringList a, b, c;
  a.LoadFromFile(A);
  b.LoadFromFile(B);
  c.LoadFromFile(C);
  EXPECT_EQ(a.Count(), 31);
  EXPECT_EQ(b[0], "NumTreesExplored=17");
  EXPECT_EQ(c[0], "[ modelInfo ]");
  EXPECT_EQ(b[1], a[0]);
}

}  // namespace
}  // namespace zova
