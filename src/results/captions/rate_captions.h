#pragma once
// The caption sentences of likelihood rate results: the gamma shape estimate
// (TGammaParameterCaption) with the state-frequencies sentence shared with
// the substitution-pattern caption, the transition/transversion bias
// (TMLTsTvCaption) and the full substitution matrix
// (TMLSubstitutionPatternCaption). Each reads the descriptor and a model fit
// and changes neither; exceptions of the objects read pass to the caller.

#include <string>

namespace zova {

class TAnalysisInfo;
class TModelInfo;

class TGammaParameterCaption {
 public:
  TGammaParameterCaption(const TAnalysisInfo& AnalysisInfo, const TModelInfo& ModelInfo)
      : FInfo(AnalysisInfo), FModel(ModelInfo) {}
  std::string GenerateCaption() const;
  std::string CatRates() const;
  std::string Frequencies() const;
  std::string SubsamplingCaption() const;

 private:
  const TAnalysisInfo& FInfo;
  const TModelInfo& FModel;
};

class TMLTsTvCaption {
 public:
  TMLTsTvCaption(const TAnalysisInfo& AnalysisInfo, const TModelInfo& ModelInfo)
      : FInfo(AnalysisInfo), FModel(ModelInfo) {}
  std::string GenerateCaption() const;

 private:
  const TAnalysisInfo& FInfo;
  const TModelInfo& FModel;
};

class TMLSubstitutionPatternCaption {
 public:
  TMLSubstitutionPatternCaption(const TAnalysisInfo& AnalysisInfo, const TModelInfo& ModelInfo)
      : FInfo(AnalysisInfo), FModel(ModelInfo) {}
  std::string GenerateCaption() const;

 private:
  const TAnalysisInfo& FInfo;
  const TModelInfo& FModel;
};

// " The nucleotide frequencies are 25.00% (A), ..." or the twenty amino-acid
// frequencies, each as a percentage with two decimals.
std::string FrequenciesCaption(bool IsAminoAcid, const TModelInfo& ModelInfo);

std::string GenerateGammaParameterCaption(const TAnalysisInfo& AnalysisInfo, const TModelInfo& ModelInfo);
std::string GenerateMLTsTvCaption(const TAnalysisInfo& AnalysisInfo, const TModelInfo& ModelInfo);
std::string GenerateMLSubstitutionPatternCaption(const TAnalysisInfo& AnalysisInfo, const TModelInfo& ModelInfo);

}  // namespace zova
