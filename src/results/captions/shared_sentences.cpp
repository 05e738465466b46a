/*
 * Writes the sentences that several captions have in common, mainly what data was analyzed, how it
 * was subsampled and which rate model was fitted. The data-subset builder runs through the
 * descriptor in a fixed order, and its helpers return fragments that it joins and closes with a
 * full stop. The other two builders pick one complete text, or return a neutral result when there
 * is nothing to tell. No state is kept between calls, except that the last function registers the
 * data-subset builder with the descriptor.
 */
#include "results/captions/shared_sentences.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/little_bootstraps_summary.h"
#include "common/version_info.h"
#include "likelihood/model_info.h"
#include "results/caption_engine/legend_generator.h"
#include "results/captions/caption_facts.h"
#include "results/captions/caption_text.h"

namespace zova {

using namespace caption_text;
using namespace caption_facts;

// The pointer is borrowed: the descriptor's smart pointer keeps ownership, so callers must not
// delete it.
const IMLAnalyzerInfo* AnalyzerOf(const TAnalysisInfo& AnalysisInfo) { return AnalysisInfo.MyMLAnalyzer.get(); }

std::string ReleaseSentence(int32_t SessionVersion) {
  const int32_t v = MapSessionVersionToZovaVersion(sftZts, SessionVersion);
  const std::string key = MapMajorVersionToCitation(v);
  // A version no release wrote has no release to name.
  if (v < 0 || key.empty()) return {};
  // Release 10 is written with a blank before the number, the others without one.
  if (v == 10) return " Evolutionary analyses were conducted in ZOVA 10 " + Marker(key);
  return fmt::format(" Evolutionary analyses were conducted in ZOVA{} ", v) + Marker(key);
}

// ---- Data subset ----

std::string TDataSubsetCaption::CodonPositionsSummary() const {
  // Codon positions mean something only for coding data. The fragment continues the caller's
  // sentence, so it has no full stop.
  if (!FInfo.IsCoding()) return {};
  const std::string positions = FInfo.CodonPositions();
  return positions.empty() ? std::string() : " using " + positions + " positions";
}

// The options are tested in turn, so one at most is described. Its sentence is left open because
// the ending depends on what follows. Partial deletion with 95% coverage and 300 sites reads "...
// less than 95% site coverage resulting in a final data set comprising 300 positions."
std::string TDataSubsetCaption::DeletionOptionSummary() const {
  std::string s;
  if (FInfo.IsCompleteDeletion())
    s = " The complete deletion option was applied to eliminate positions containing gaps and missing data";
  else if (FInfo.IsPairwiseDeletion())
    s = " The pairwise deletion option was applied to all ambiguous positions for each sequence pair";
  else if (FInfo.IsPartialDeletion())
    s = fmt::format(
        " The partial deletion option was applied to eliminate all positions with less than {}% site coverage",
        FInfo.SiteCoverage());
  // Here the number of sites per subsample is reported instead of NoOfSites. The full stop is
  // added only if a deletion sentence was begun; otherwise a stray one would appear.
  if (FInfo.IsPruvex()) {
    if (FInfo.HasDeletionOption()) s += ".";
    s += " There were a total of " + Count(FInfo.NumSitesPerSubSample) + " positions in the final dataset, " +
         FInfo.PruvexCaption;
  } else if (FInfo.HasDeletionOption()) {
    s += " resulting in a final data set comprising " + Count(FInfo.NoOfSites) + " positions.";
  }
  return s;
}

std::string TDataSubsetCaption::GenerateCaption() const {
  const bool amino = IsAminoAcidData(FInfo);
  std::string s = "The analytical procedure encompassed " + Count(FInfo.NoOfSeqs);
  if (FInfo.NoOfSites <= 0) {
    // Distance data: taxa, and no sequences or positions to count.
    s += " taxa.";
  } else {
    // Nucleotide data is marked by the word "coding", amino acid data by the genetic code used for
    // its translation, or "N/A" if there is no distance pack.
    if (amino) {
      s += " amino acid sequences";
    } else {
      if (FInfo.IsCoding()) s += " coding";
      s += " nucleotide sequences";
    }
    if (amino && FInfo.IsCoding())
      s += " having coding data translated using a " +
           (FInfo.MyDistPack ? FInfo.MyDistPack->GetGeneticCode() : std::string("N/A")) + " genetic code table";
    s += CodonPositionsSummary();
    // Either DeletionOptionSummary states the number of positions or the else branch does, so the
    // count is given once.
    const bool deletionSentence = FInfo.HasDeletionOption() || FInfo.IsPruvex();
    if (deletionSentence) {
      s += ".";
      s += DeletionOptionSummary();
    } else {
      s += " with " + Count(FInfo.NoOfSites) + " positions in the final dataset.";
    }
  }
  // The label text is escaped because the caption is an HTML fragment, in which characters such as
  // "<" would be read as markup.
  if (!FInfo.SiteLabelsCaption().empty())
    s += " Only sites with user-specified labels (" + EscapeCaptionText(FInfo.SiteLabelsCaption()) + ") were included.";
  if (FInfo.CodonsTreatedAsMissingData)
    s += " Stop codons found in the input alignment were converted to missing data.";
  if (FInfo.SessionVersion > 0) s += ReleaseSentence(FInfo.SessionVersion);
  s += Marker("ZovaPlatformCitation");
  // Continues the open sentence, which the full stop in the return closes. A single thread is not
  // mentioned.
  if (FInfo.NumberOfThreads > 1)
    s += fmt::format(" utilizing up to {} parallel computing threads", FInfo.NumberOfThreads);
  return s + ".";
}

// ---- Subsampling ----

std::string TSubsamplingCaption::GenerateCaption() const {
  const TLittleBootstrapsSummary* S = FInfo.LittleBootstrapsSummary.get();
  if (!S || !S->SubsamplingWasUsed()) return {};
  const std::string refs = Marker("LittleBootstrapsCitation") + Marker("ZovaCitation");
  switch (FInfo.InitialUsrOperation) {
    case dtdoLbsAnalyzeTree:
    case dtdoLbsGamma:
    case dtdoLbsTsTvBias:
      // When the whole alignment was forced there is no subsample to describe. ClosingSentence in
      // the rate captions relies on the empty result and then adds no blank.
      if (S->FullAlignmentWasForciblyUsed) return {};
      // A final size of 500 out of 2000 sites is reported as a random subsample; a size of 2000
      // means that the growing sample reached the full alignment.
      if (S->FinalSubsampleSize < FInfo.NoOfSites)
        return "The analysis used a subsample that comprised " + Count(S->FinalSubsampleSize) +
               " sites selected randomly from the input alignment " + refs + ".";
      return "The subsampling option was used but the sample size was iteratively increased until all sites were "
             "used " +
             refs + ".";
    case dtdoLbsInference:
    case dtdoLbsTiming:
      if (S->FullAlignmentWasForciblyUsed) return {};
      // A stopped run's supports stand on the replicates it finished: the
      // caption counts those, not the plan.
      {
        // Singular and plural are chosen separately for each number, as in "1 subsample with 20
        // replicates".
        const std::string samples =
            fmt::format("{} {} with {} {}", S->FinalNumSamples, S->FinalNumSamples == 1 ? "subsample" : "subsamples",
                        Count(S->FinalNumReps), S->FinalNumReps == 1 ? "replicate" : "replicates");
        if (S->IsPartialResult)
          return "The analysis was stopped before it ended; its result used the " + samples +
                 " each that it had completed, with " + Count(S->FinalSubsampleSize) + " sites per sample" + refs + ".";
        return "The analysis used a subsampling procedure that included " + samples + " per sample and " +
               Count(S->FinalSubsampleSize) + " sites per sample" + refs + ".";
      }
    // Other kinds of analysis give no sentence, even if the summary says that subsampling was
    // used.
    default:
      return {};
  }
}

// ---- Rates and patterns ----

std::string TMLRatesAndPatternsCaption::GenerateCaption() const {
  // Both the analyzer and the distance pack are needed: the first gives the fitted values, the
  // second says which of them were part of the model.
  if (!FAnalyzer) return "N/A";
  TModelInfo fit;
  FAnalyzer->GetModelInfo(fit);
  const TDistPack* P = FInfo.MyDistPack.get();
  if (!P) return "N/A";
  // Left without a full stop so that it can end as it is or take the invariant share.
  const std::string gamma = fmt::format(
      "The evolutionary rate differences among sites were modeled using a discrete Gamma distribution "
      "across {} categories (<i>+G</i>, parameter = {})",
      fit.NoOfRates, Fixed(fit.Gamma, 4));
  // The combined option is tested first, so the invariant share is not lost should the plain gamma
  // test hold as well.
  if (P->GetComputeGammaAndInvarParameters())
    return gamma + ", with " + Fixed(fit.Invar * 100, 2) + "% of sites deemed evolutionarily invariant (<i>+I</i>).";
  if (P->GetIsComputeGamma()) return gamma + ".";
  if (P->GetIsComputeInvar())
    return "The rate model allowed for " + Fixed(fit.Invar * 100, 2) +
           "% of sites to be evolutionarily invariable (<i>I</i>).";
  return "N/A";
}

std::string GenerateDataSubsetCaption(const TAnalysisInfo& AnalysisInfo) {
  return TDataSubsetCaption(AnalysisInfo).GenerateCaption();
}

std::string GenerateSubsamplingCaption(const TAnalysisInfo& AnalysisInfo) {
  return TSubsamplingCaption(AnalysisInfo).GenerateCaption();
}

std::string GenerateMLRatesAndPatternsCaption(const TAnalysisInfo& AnalysisInfo, const IMLAnalyzerInfo* Analyzer) {
  return TMLRatesAndPatternsCaption(AnalysisInfo, Analyzer).GenerateCaption();
}

// Only readers of the descriptor's property depend on this call. Captions that call
// GenerateDataSubsetCaption directly, such as the parsimony tree's, work without it.
void InstallDataSubsetCaptionGenerator() { SetDataSubsetCaptionGenerator(GenerateDataSubsetCaption); }

}  // namespace zova
