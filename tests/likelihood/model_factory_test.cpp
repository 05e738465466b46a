// The model factory and model copies: the class of every option model, the
// categories, +I and +F passed on, parameters estimated from the sequences
// with the given progress callback installed only meanwhile, the model of an
// open model selection, copies of every class with all their state, and the
// type codes under which models are stored.

#include "likelihood/model_factory.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/aa_gtr_model.h"
#include "likelihood/distance_fixtures.h"
#include "likelihood/gtr_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/model_checks.h"
#include "likelihood/t92_model.h"
#include "likelihood/tn93_model.h"

namespace zova {
namespace {

// Builds substitution models from small requests and checks their class, rate setup, fitted
// parameters and copies against expected names and exact values. Request turns a model option and
// a set of sequences into a TModelRequest, from which CreateSubstitutionModel makes the model
// under test. Nucleotide data mostly come from the MCL fixture, while these four nearly identical
// sequences serve the protein models. The copy tests compare serialized blocks and probabilities,
// so a parameter lost on the way shows up as a difference in bytes or values.
const TStringList ProteinSeqs{"ARNDCQEGHILKMFPSTVYAWW", "ARNDCQEGHILKMFPSTWYAVW", "ARNDCQEGHILKMFPSTVYWAW",
                              "ARNDCQEGHILKLFPSTVYAWW"};

// The request stores only a pointer to Seqs, so the list must outlive it; a temporary would leave
// it dangling. The data type is read from the first sequence alone: ProteinSeqs[0] starts with
// ARN, so its R marks it as protein. The list must not be empty, and DNA holding the ambiguity
// code R would count as protein too.
TModelRequest Request(TDistType Model, const TStringList& Seqs) {
  TModelRequest r;
  r.DistModel = Model;
  r.Seqs = &Seqs;
  r.Nucleotide = Seqs[0].find('R') == std::string::npos;
  return r;
}

TEST(ModelFactory, EveryOptionModelGivesItsClass) {
  const test::TMCLFixture f = test::ReadMCLFixture();
  struct {
    TDistType Model;
    const char* Name;
    bool PlusF;
  } const Table[] = {{gdJukesCantor, "JC", false},  {gdKimura2para, "K2", false},    {gdTamura, "T92", false},
                     {gdHKY, "HKY", false},         {gdREV, "GTR", false},           {gdTamuraNei, "TN93", false},
                     {gdPoisson, "Poisson", false}, {gdEqualInput, "Poisson", true}, {gdJones, "JTT", false},
                     {gdJonesPi, "JTT", true},      {gdDayhoff, "Dayhoff", false},   {gdDayhoffPi, "Dayhoff", true},
                     {gdMtRev24, "mtREV24", false}, {gdMtRev24Pi, "mtREV24", true},  {gdCpRev, "cpREV", false},
                     {gdCpRevPi, "cpREV", true},    {gdRtRev, "rtREV", false},       {gdRtRevPi, "rtREV", true},
                     {gdWAG, "WAG", false},         {gdWAGPi, "WAG", true},          {gdLG, "LG", false},
                     {gdLGPi, "LG", true}};
  for (const auto& e : Table) {
    // find_first_of gives 0 only when the first letter is in the set, so K2, HKY, GTR and TN93
    // count as nucleotide models, while WAG (G at position 2) and LG (G at position 1) stay
    // protein. JC needs its whole name compared because JTT shares its first letter. A new table
    // row must fit this rule or it gets the wrong kind of sequences.
    const bool Protein =
        std::string(e.Name) != "JC" && std::string(e.Name).find_first_of("KHGTN") != 0 && std::string(e.Name) != "T92";
    TModelRequest r = Request(e.Model, Protein ? ProteinSeqs : f.Seqs);
    r.UseGamma = true;
    r.NoOfGammaCats = 4;
    r.UseInvar = true;
    r.NumThreads = 3;
    auto m = CreateSubstitutionModel(r, nullptr);
    EXPECT_EQ(m->GetName(), e.Name);
    EXPECT_EQ(m->NoOfRates(), 4);
    EXPECT_TRUE(m->UseInvar());
    EXPECT_FALSE(m->FixedGamma());
    EXPECT_TRUE(m->ParamsInitialized());
    EXPECT_EQ(m->NoOfThreads(), 3);
    // For a model outside this class the cast gives null and the +F check is skipped.
    if (auto* p = dynamic_cast<TProteinMatrixModel*>(m.get())) {
      EXPECT_EQ(p->UseFreq(), e.PlusF) << e.Name;
    }
  }
  // Without gamma one category.
  TModelRequest r = Request(gdHKY, f.Seqs);
  // UseGamma is left unset, so the four requested categories must have no effect on either the
  // request or the model.
  r.NoOfGammaCats = 4;
  EXPECT_EQ(r.NoOfRates(), 1);
  EXPECT_EQ(CreateSubstitutionModel(r, nullptr)->NoOfRates(), 1);
}

TEST(ModelFactory, ModelSelectionAndErrors) {
  const test::TMCLFixture f = test::ReadMCLFixture();
  TModelRequest r = Request(gdNone, f.Seqs);
  try {
    CreateSubstitutionModel(r, nullptr);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_EQ(std::string(e.what()), "Programming bug, as no applicable model is transmitted");
  }
  // DistModel is still gdNone; setting the selection alone makes the same request valid. The
  // starting model then follows the data: TN93 for these nucleotides, JTT without +F for the
  // protein request below.
  r.Selection = TModelSelection::ModelTest;
  auto m = CreateSubstitutionModel(r, nullptr);
  auto* tn = dynamic_cast<TTN93Model*>(m.get());
  ASSERT_NE(tn, nullptr);
  EXPECT_TRUE(tn->ParamsInitialized());
  EXPECT_NE(tn->GetKappaR(), 1.0L);  // fitted to the sequences
  EXPECT_EQ(m->OrigNoOfSites(), static_cast<int64_t>(f.Seqs[0].size()));
  TModelRequest a = Request(gdNone, ProteinSeqs);
  a.Selection = TModelSelection::Pruvex;
  auto j = CreateSubstitutionModel(a, nullptr);
  EXPECT_EQ(j->GetName(), "JTT");
  EXPECT_FALSE(dynamic_cast<TJTTModel&>(*j).UseFreq());
}

TEST(ModelFactory, ProgressCallbackOnlyWhileEstimating) {
  const test::TMCLFixture f = test::ReadMCLFixture();
  TModelRequest r = Request(gdTamuraNei, f.Seqs);
  int32_t Calls = 0;
  auto m = CreateSubstitutionModel(r, [&](int32_t, const std::string&) {
    ++Calls;
    return false;
  });
  EXPECT_GT(Calls, 0);
  // The lambda refers to the local Calls, so a model that kept it could later call into a scope
  // that has ended. An unchanged count after more work shows that the factory took the callback
  // out again.
  const int32_t After = Calls;
  m->SetSiteCover(f.Seqs);  // reports through the model's own callback
  EXPECT_EQ(Calls, After);
}

TEST(ModelFactory, SiteWeightsOfCompressedData) {
  // Each site pattern counted twice gives the frequencies of the plain data
  // and the doubled sample count.
  const TStringList Seqs{"ACGTTGCAAC", "ACGTAGCAAC", "ACCTTGCATC"};
  // Weight 2 on each of the ten columns stands for 20 original sites, the number OrigNumSites must
  // state.
  PArrayOfInt W(11, 2);
  TModelRequest r = Request(gdHKY, Seqs);
  r.OrigNumSites = 20;
  r.SiteWeights = &W;
  auto m = CreateSubstitutionModel(r, nullptr);
  EXPECT_EQ(m->OrigNoOfSites(), 20);
  TModelRequest Plain = Request(gdHKY, Seqs);
  PArrayOfInt Empty;
  Plain.OrigNumSites = 10;
  Plain.SiteWeights = &Empty;  // uncompressed data carry no weights
  auto p = CreateSubstitutionModel(Plain, nullptr);
  // Exact comparison works because doubling a count and its total leaves the quotient the same:
  // three A in ten sites of the first sequence give 3/10, and weighted 6/20.
  EXPECT_EQ(m->Freqs(), p->Freqs());
  EXPECT_EQ(m->NoOfSamples(), 2 * p->NoOfSamples());
}

TEST(ModelCopy, EveryClassCopiesToItselfWithItsState) {
  const test::TMCLFixture f = test::ReadMCLFixture();
  std::vector<std::unique_ptr<TGammaRateVariationModel>> Models;
  for (TDistType t : {gdJukesCantor, gdKimura2para, gdTamura, gdHKY, gdTamuraNei, gdREV}) {
    TModelRequest r = Request(t, f.Seqs);
    r.UseGamma = true;
    r.NoOfGammaCats = 3;
    Models.push_back(CreateSubstitutionModel(r, nullptr));
  }
  for (TDistType t : {gdDayhoffPi, gdJones, gdWAGPi, gdLG, gdMtRev24, gdCpRevPi, gdRtRev, gdEqualInput}) {
    TModelRequest r = Request(t, ProteinSeqs);
    r.UseInvar = true;
    Models.push_back(CreateSubstitutionModel(r, nullptr));
  }
  auto Gtr = std::make_unique<TProteinGTRModel>(0.0L, false, 2);
  auto x = Gtr->Exchangeabilities();
  // One changed exchangeability gives the copy a value of its own to carry over, besides what is
  // estimated from the sequences.
  x[42] = 3.25L;
  Gtr->SetExchangeabilities(x);
  Gtr->SetParamsFromSeqs(ProteinSeqs);
  Models.push_back(std::move(Gtr));
  for (const auto& m : Models) {
    m->SetMaxIter(7);
    auto c = CopyModel(m.get());
    ASSERT_NE(c, nullptr);
    // Dereferencing makes typeid report the dynamic class; on the pointers it would compare only
    // the declared types and pass for a copy of the wrong class.
    EXPECT_EQ(typeid(*c), typeid(*m)) << m->GetName();
    EXPECT_EQ(test::BlockOf(*c), test::BlockOf(*m)) << m->GetName();
    EXPECT_EQ(c->GetDescription(), m->GetDescription());
    EXPECT_EQ(c->ParamsInitialized(), m->ParamsInitialized());
    const int32_t n = m->NoOfStates();
    PMatrixOfExtended P(n), Q(n);
    m->ComputeProb(P, 0.2L);
    c->ComputeProb(Q, 0.2L);
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) EXPECT_EQ(P[i][j], Q[i][j]) << m->GetName();
  }
  EXPECT_EQ(CopyModel(nullptr), nullptr);
}

TEST(ModelCopy, TypeCodesAndTheirModels) {
  const std::pair<int32_t, const char*> Codes[] = {{1, "JC"},       {2, "K2"},       {3, "T92"},         {4, "HKY"},
                                                   {5, "TN93"},     {6, "GTR"},      {11, "Dayhoff"},    {12, "JTT"},
                                                   {13, "WAG"},     {14, "mtREV24"}, {15, "cpREV"},      {16, "rtREV"},
                                                   {17, "Poisson"}, {18, "LG"},      {19, "Protein GTR"}};
  for (const auto& [Code, Name] : Codes) {
    auto m = CreateModelOfTypeCode(Code);
    ASSERT_NE(m, nullptr) << Code;
    EXPECT_EQ(m->GetName(), Name);
    EXPECT_EQ(ModelTypeCode(*m), Code);
    EXPECT_EQ(m->NoOfRates(), 1);
    EXPECT_FALSE(m->UseInvar());
  }
  // These codes lie just outside the two used ranges, 1 to 6 and 11 to 19, plus a negative one; an
  // unknown code gives null instead of an exception.
  for (int32_t Code : {0, 7, 10, 20, -1}) EXPECT_EQ(CreateModelOfTypeCode(Code), nullptr);
  // A stored protein GTR model reads back into the model of its code.
  TProteinGTRModel g(0.5L, true, 4);
  // The new model starts with one rate category and no invariant sites, whereas g has four and
  // uses them, so equal bytes after reading prove that the block itself carries these settings.
  auto r = CreateModelOfTypeCode(ModelTypeCode(g));
  test::ExpectBlockRoundTrip(g, *r);
}

}  // namespace
}  // namespace zova
