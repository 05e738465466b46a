// Which sites no model of given frequencies can give a likelihood, and the
// message that refuses such a model: the letters (an ambiguity code with the
// bases it allows), the sites that hold them, the bases of frequency 0;
// sites of weight 0 do not count, gaps and N never do, and the likelihood
// tree refuses the model before any likelihood with the same message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/substitution_model.h"
#include "trees/tree_list.h"

namespace zova::test::impossible {
namespace {

struct TCase {
  const char* Name;
  std::vector<const char*> Seqs;
  TSeqDataType Type;
  std::vector<long double> Freq;  // A T C G, or the 20 amino acids
  std::vector<int32_t> Weights;   // by site from 1; empty: none
  const char* Want;               // the whole message, or "" for every site possible
};

std::vector<long double> Amino(int32_t Zero) {
  std::vector<long double> f(20, 1.0L / 19.0L);
  f[static_cast<size_t>(Zero)] = 0.0L;
  return f;
}

const std::vector<TCase>& Cases() {
  static const std::vector<TCase> c = {
      {"a Y among purines",
       {"AGGAY", "AGGAA", "GGGAA"},
       TSeqDataType::DNA,
       {0.5L, 0.0L, 0.0L, 0.5L},
       {},
       "The sequences hold Y (C or T) at 1 site, but the model gives C and T the frequency 0 (the sequences hold no "
       "unambiguous C or T): such a site has no likelihood under this model. Models of equal base frequencies "
       "(Jukes-Cantor, Kimura 2-parameter) can be fitted to these data"},
      {"R in upper and lower case among pyrimidines",
       {"CTrCT", "CTCRC", "TTCCR"},
       TSeqDataType::DNA,
       {0.0L, 0.5L, 0.5L, 0.0L},
       {},
       "The sequences hold R (A or G) at 3 sites, but the model gives A and G the frequency 0 (the sequences hold no "
       "unambiguous A or G): such a site has no likelihood under this model. Models of equal base frequencies "
       "(Jukes-Cantor, Kimura 2-parameter) can be fitted to these data"},
      {"a code of a base of frequency 0 and of one present",
       {"ACGCA", "ACGKA", "ACGGA"},
       TSeqDataType::DNA,
       {0.4L, 0.0L, 0.3L, 0.3L},
       {},
       ""},
      {"a base the data hold at frequency 0, alone",
       {"ACGTA", "ACGWA", "ACGTA"},
       TSeqDataType::DNA,
       {0.0L, 0.0L, 0.5L, 0.5L},
       {},
       "The sequences hold A, T and W (A or T) at 3 sites, but the model gives A and T the frequency 0: such a site "
       "has no likelihood under this model. Models of equal base frequencies (Jukes-Cantor, Kimura 2-parameter) "
       "can be fitted to these data"},
      {"codes that allow a base present, gaps, N, ? and other letters",
       {"AGRN-", "AGS?X", "GAVDK"},
       TSeqDataType::DNA,
       {0.5L, 0.0L, 0.0L, 0.5L},
       {},
       ""},
      {"the site of the Y left out by its weight",
       {"AGGAY", "AGGAA", "GGGAA"},
       TSeqDataType::DNA,
       {0.5L, 0.0L, 0.0L, 0.5L},
       {0, 2, 1, 1, 3, 0},
       ""},
      {"the site of the Y weighed twice",
       {"AGGAY", "AGGAA", "GGGAA"},
       TSeqDataType::DNA,
       {0.5L, 0.0L, 0.0L, 0.5L},
       {0, 0, 1, 1, 1, 2},
       "The sequences hold Y (C or T) at 1 site, but the model gives C and T the frequency 0 (the sequences hold no "
       "unambiguous C or T): such a site has no likelihood under this model. Models of equal base frequencies "
       "(Jukes-Cantor, Kimura 2-parameter) can be fitted to these data"},
      {"an amino acid of frequency 0",
       {"ARNDW", "ARNDC", "ARBZX"},
       TSeqDataType::Protein,
       Amino(17),
       {},
       "The sequences hold W at 1 site, but the model gives W the frequency 0: such a site has no likelihood under "
       "this model"},
  };
  return c;
}

TEST(ImpossibleSites, AreNamedWithTheirLettersBasesAndSites) {
  for (const TCase& c : Cases()) {
    TStringList Seqs;
    for (const char* s : c.Seqs) Seqs.Add(s);
    const PArrayOfExtended Freq(c.Freq.begin(), c.Freq.end());
    const PArrayOfInt Weights(c.Weights.begin(), c.Weights.end());
    const PArrayOfInt* W = c.Weights.empty() ? nullptr : &Weights;
    EXPECT_EQ(ImpossibleSitesText(Seqs, c.Type, Freq, W), c.Want) << c.Name;
    if (std::string(c.Want).empty()) continue;
    try {
      RequirePossibleSites(Seqs, c.Type, Freq, W);
      ADD_FAILURE() << c.Name << ": not refused";
    } catch (const EModelNotApplicable& e) {
      EXPECT_EQ(std::string(e.what()), c.Want) << c.Name;
    }
  }
}

// The likelihood tree refuses such a model before any likelihood, whether
// the frequencies come from the data or are set afterwards.
TEST(ImpossibleSites, RefuseTheModelBeforeAnyLikelihood) {
  TStringList Names, Seqs;
  for (const char* s : {"AGGAYAGGAA", "AGGAAAGAAA", "GGGAAGGAAG", "GAGAAGGAAA"}) {
    Names.Add(std::string(1, static_cast<char>('a' + Names.Count())));
    Seqs.Add(s);
  }
  TTreeList List;
  ASSERT_TRUE(List.ImportFromNewick("((a:0.1,b:0.1):0.05,c:0.1,d:0.1);", &Names));
  THKYModel M(0.0L, false, 1);
  try {
    TMLTree T(Seqs, *List[0], M);
    ADD_FAILURE() << "the tree was made";
  } catch (const EModelNotApplicable& e) {
    EXPECT_NE(std::string(e.what()).find("hold Y (C or T) at 1 site, but the model gives C and T the frequency 0"),
              std::string::npos)
        << e.what();
  }
  // Possible frequencies first, then a change that rules a site out.
  TStringList Known;
  for (const char* s : {"AGGACAGGAT", "AGGAAAGAAA", "GGGAAGGAAG", "GAGAAGGAAA"}) Known.Add(s);
  THKYModel K(0.0L, false, 1);
  TMLTree T(Known, *List[0], K);
  T.Initialize(false, true);
  EXPECT_LT(T.LogLikelihood(), 0.0L);
  K.SetFreqs(0.5L, 0.0L, 0.2L, 0.3L);
  try {
    T.Initialize(false, false);
    ADD_FAILURE() << "refitted at " << static_cast<double>(T.LogLikelihood());
  } catch (const EModelNotApplicable& e) {
    EXPECT_NE(std::string(e.what()).find("hold T at 1 site, but the model gives T the frequency 0"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace zova::test::impossible
