// The model of an analysis descriptor: the option packs choose the class and
// the categories, which go back into the descriptor.

#include "analysis/analysis_model_factory.h"

#include <gtest/gtest.h>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/hky_model.h"

namespace zova {
namespace {

TEST(AnalysisModelFactory, OptionPacksChooseTheModel) {
  TStringList Seqs{"ACGTACGTTAGCATGCAAGT", "ACGTACGTTAGCTTGCAAGT", "ACGAACGTTAGCATGCAAGA", "ACGTACCTTAGCATGGAAGT"};
  for (bool Gamma : {true, false}) {
    TAnalysisInfo Info;
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(gdOneNuc);
    Info.MyDistPack->AddType(gdHKY);
    if (Gamma) Info.MyDistPack->AddType(gdGamma);
    // Set in both rounds, but it counts only together with gdGamma: with that option the model has
    // 4 rates, without it 1, and the descriptor's own count follows.
    Info.MyDistPack->NoOfGammaCategories = 4;
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MySeqStrings = &Seqs;
    Info.NumberOfThreads = 2;
    auto m = CreateSubstitutionModel(Info, nullptr);
    // The cast checks the class that was built, not just its name, and a null result ends the test
    // before the model is used.
    ASSERT_NE(dynamic_cast<THKYModel*>(m.get()), nullptr);
    EXPECT_EQ(m->GetName(), "HKY");
    EXPECT_EQ(m->NoOfRates(), Gamma ? 4 : 1);
    EXPECT_EQ(Info.NoOfGammaCat, Gamma ? 4 : 1);
    EXPECT_TRUE(m->ParamsInitialized());
    // The sequence list is a local that serves both rounds, so the descriptor lets go of it before
    // it is destroyed.
    Info.MySeqStrings = nullptr;
  }
  TAnalysisInfo NoPack;
  // Without a distance pack there is nothing to choose a model from, and the call throws.
  EXPECT_THROW(CreateSubstitutionModel(NoPack, nullptr), EZovaError);
}

}  // namespace
}  // namespace zova
