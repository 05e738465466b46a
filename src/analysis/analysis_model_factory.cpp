/*
 * Translates the distance and tree options of an analysis into a TModelRequest and passes it to
 * the CreateSubstitutionModel overload that takes such a request.
 */
#include "analysis/analysis_model_factory.h"

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "likelihood/model_factory.h"

namespace zova {

std::unique_ptr<TGammaRateVariationModel> CreateSubstitutionModel(TAnalysisInfo& Info,
                                                                  const TCheckCancelFunc& CheckCancel) {
  if (!Info.MyDistPack) throw EZovaError("AnalysisInfo is missing packs");
  const TDistPack& D = *Info.MyDistPack;
  TModelRequest R;
  R.DistModel = D.GetDistModel();
  R.UseGamma = D.DoesContain(gdGamma);
  R.NoOfGammaCats = D.GetNoOfGammaCats();
  R.UseInvar = D.DoesContain(gdInvar);
  R.Nucleotide = D.DoesContain(gdOneNuc);
  // Pruvex wins when the tree pack holds both flags; with neither flag or no tree pack, Selection
  // keeps its default.
  if (Info.MyTreePack && Info.MyTreePack->DoesContain(ttPruvex))
    R.Selection = TModelSelection::Pruvex;
  else if (Info.MyTreePack && Info.MyTreePack->DoesContain(ttModelTest))
    R.Selection = TModelSelection::ModelTest;
  R.OrigNumSites = Info.OrigNumSites();
  R.IsSubsampling = Info.IsSubsampling;
  // Stores an address, so the table must outlive its use through R.
  R.SiteWeights = &Info.BootTable;
  R.Seqs = Info.MySeqStrings;
  R.NumThreads = Info.NumberOfThreads;
  // Info is updated before the model is built, so the count stays even if the next call throws.
  Info.NoOfGammaCat = R.NoOfRates();
  return CreateSubstitutionModel(R, CheckCancel);
}

}  // namespace zova
