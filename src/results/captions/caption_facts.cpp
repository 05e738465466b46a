/*
 * Answers questions about a descriptor for the caption builders, replacing a missing pack or fit
 * with a neutral value so that they need no null checks of their own. The sentence helpers return
 * either an empty string or text that starts with a space, ready to append.
 */
#include "results/captions/caption_facts.h"

#include "common/string_utils.h"
#include "results/captions/caption_text.h"
#include "results/captions/shared_sentences.h"

namespace zova::caption_facts {

bool IsAminoAcidData(const TAnalysisInfo& Info) {
  try {
    return Info.isAminoAcid();
  } catch (const std::exception&) {
    return false;
  }
}

const TTreePack& TreePackOf(const TAnalysisInfo& Info) {
  // One constant empty pack serves all callers. It is static because a reference to it is returned
  // and must outlive the call.
  static const TTreePack Empty;
  return Info.MyTreePack ? *Info.MyTreePack : Empty;
}

std::string DistCitation(const TAnalysisInfo& Info) {
  return Info.MyDistPack ? Info.MyDistPack->GetMethodCitation() : std::string("None");
}

TDistType DistModelOf(const TAnalysisInfo& Info) { return Info.MyDistPack ? Info.MyDistPack->GetDistModel() : gdNone; }

bool DistPackHas(const TAnalysisInfo& Info, TDistType Type) {
  // gdNone is never reported as contained, whatever the pack would answer.
  return Info.MyDistPack && Type != gdNone && Info.MyDistPack->DoesContain(Type);
}

bool AnalyzesUserTree(const TAnalysisInfo& Info) {
  return TreePackHas(Info, ttUserTree) && !TreePackHas(Info, ttInferTree);
}

TModelInfo ModelFitOf(const TAnalysisInfo& Info, const IMLAnalyzerInfo* Analyzer, bool* HasFit) {
  TModelInfo fit;
  bool has = true;
  // The analyzer takes precedence even when the descriptor also holds a stored fit.
  if (Analyzer)
    Analyzer->GetModelInfo(fit);
  else if (Info.ModelInfo)
    fit = *Info.ModelInfo;
  else
    has = false;
  if (HasFit) *HasFit = has;
  return fit;
}

std::string StoppedBootstrapSentence(const TAnalysisInfo& Info, int32_t Reps) {
  // Zero means the test was not stopped, a negative value that it was stopped without a fixed
  // count, and a positive one how many were asked for. With -1 the sentence ends after the
  // replicates used; with 500 it goes on to name the 500.
  const int32_t Asked = Info.BootRepsAskedBeforeStop;
  if (Asked == 0) return {};
  const std::string Used = caption_text::Count(Reps) + (Reps == 1 ? " replicate" : " replicates");
  if (Asked < 0) return " The bootstrap test was stopped by the user after " + Used + ".";
  return " The bootstrap test was stopped by the user after " + Used + " of the " + caption_text::Count(Asked) +
         " asked for.";
}

std::string RatesSentence(const TAnalysisInfo& Info, const IMLAnalyzerInfo* Analyzer) {
  const std::string s = GenerateMLRatesAndPatternsCaption(Info, Analyzer);
  if (s.empty() || SameText(s, "N/A")) return {};
  return " " + s;
}

}  // namespace zova::caption_facts
