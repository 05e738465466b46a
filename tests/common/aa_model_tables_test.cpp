// The compiled amino-acid tables against copies of the published tables
// (tests/fixtures/common/aa_models/*.tsv: a '#' header, 20 rows of 20 values,
// a "freq" line).

#include "common/aa_model_tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zova {
namespace {

struct TParsedTable {
  TAAMatrix Table{};
  TAAFrequencies Freq{};
};

TParsedTable ReadTsv(const std::string& Name) {
  TParsedTable t;
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/common/aa_models/" + Name + ".tsv");
  EXPECT_TRUE(In.good()) << Name;
  std::string Line;
  std::getline(In, Line);
  EXPECT_EQ(Line.rfind("# " + Name + ":", 0), 0u) << Line;
  for (int i = 0; i < 20; ++i) {
    std::getline(In, Line);
    std::istringstream s(Line);
    for (int j = 0; j < 20; ++j) s >> t.Table[i][j];
    EXPECT_FALSE(s.fail()) << Name << " row " << i;
  }
  std::getline(In, Line);
  std::istringstream s(Line);
  std::string Tag;
  s >> Tag;
  EXPECT_EQ(Tag, "freq");
  for (int i = 0; i < 20; ++i) s >> t.Freq[i];
  EXPECT_FALSE(s.fail()) << Name << " frequencies";
  return t;
}

TEST(AAModelTables, EqualThePublishedTables) {
  const auto& Tables = AAModelTables();
  const char* Names[] = {"Dayhoff", "JTT", "mtREV24", "cpREV", "rtREV", "WAG", "LG"};
  for (size_t m = 0; m < Tables.size(); ++m) {
    const TAAModelTable& t = Tables[m];
    ASSERT_STREQ(t.Name, Names[m]);
    const TParsedTable Want = ReadTsv(t.Name);
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ((*t.Table)[i][i], 0.0L) << t.Name;
      for (int j = 0; j < 20; ++j) {
        // Both sides read the same decimal text into long double.
        EXPECT_EQ((*t.Table)[i][j], Want.Table[i][j]) << t.Name << " [" << i << "][" << j << "]";
        EXPECT_EQ((*t.Table)[i][j], (*t.Table)[j][i]) << t.Name << " is symmetric";
      }
      EXPECT_EQ((*t.PublishedFreq)[i], Want.Freq[i]) << t.Name << " frequency " << i;
    }
  }
}

// Published frequencies sum to 1 up to their rounding (at most 1e-4 off);
// the ones the models use are those divided by the sum, and sum to 1.
TEST(AAModelTables, FrequenciesSumToOne) {
  for (const TAAModelTable& t : AAModelTables()) {
    long double Published = 0.0L, Used = 0.0L;
    for (int i = 0; i < 20; ++i) {
      EXPECT_GT((*t.PublishedFreq)[i], 0.0L) << t.Name;
      Published += (*t.PublishedFreq)[i];
      Used += (*t.Freq)[i];
    }
    EXPECT_NEAR(static_cast<double>(Published), 1.0, 1.0001e-4) << t.Name;
    EXPECT_NEAR(static_cast<double>(Used), 1.0, 1e-15) << t.Name;
    for (int i = 0; i < 20; ++i)
      EXPECT_NEAR(static_cast<double>((*t.Freq)[i] * Published), static_cast<double>((*t.PublishedFreq)[i]), 1e-17)
          << t.Name << " " << i;
  }
  long double Poisson = 0.0L;
  for (long double f : PoissonFreq) Poisson += f;
  EXPECT_NEAR(static_cast<double>(Poisson), 1.0, 1e-15);
}

TEST(AAModelTables, FormsAndIdentifyingEntries) {
  const auto& T = AAModelTables();
  EXPECT_EQ(T[0].Form, TAAModelTableForm::Counts);
  EXPECT_EQ(T[1].Form, TAAModelTableForm::Counts);
  for (size_t m = 2; m < T.size(); ++m) EXPECT_EQ(T[m].Form, TAAModelTableForm::Direct) << T[m].Name;
  // Row A to R, N, D and the frequency of A of each publication.
  struct Finger {
    const TAAMatrix* M;
    long double R, N, D, FreqA;
    const TAAFrequencies* F;
  };
  for (const Finger& f : {Finger{&DayhoffMatrix, 30, 109, 154, 0.0871L, &DayhoffPublishedFreq},
                          Finger{&JTTMatrix, 247, 216, 386, 0.0769L, &JTTPublishedFreq},
                          Finger{&mtREV24Matrix, 122, 142, 93, 0.072L, &mtREV24PublishedFreq},
                          Finger{&rtREVMatrix, 34, 51, 10, 0.0646L, &rtREVPublishedFreq},
                          Finger{&WAGMatrix, 0.551571L, 0.509848L, 0.738998L, 0.0866279L, &WAGPublishedFreq},
                          Finger{&LGMatrix, 0.425093L, 0.276818L, 0.395144L, 0.079066L, &LGPublishedFreq}}) {
    EXPECT_EQ((*f.M)[0][1], f.R);
    EXPECT_EQ((*f.M)[0][2], f.N);
    EXPECT_EQ((*f.M)[0][3], f.D);
    EXPECT_EQ((*f.F)[0], f.FreqA);  // as printed
  }
  EXPECT_STREQ(AAModelStateOrder, "ARNDCQEGHILKMFPSTWYV");
}

}  // namespace
}  // namespace zova
