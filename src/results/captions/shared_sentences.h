#pragma once
// The caption sentences that several tree and rate captions share: the
// data-subset sentence (which data, codon positions, deletion option, site
// labels, stop codons, program release), the subsampling sentence of little
// bootstraps and the rates-and-patterns sentence of a likelihood fit.
// Sentences are HTML fragments; pieces that start a sentence carry their own
// leading space; literature references are citation markers that the caption
// engine numbers.
//
// Each builder reads the descriptor (and analyzer) and changes nothing;
// exceptions of the objects read pass to the caller.

#include <string>

namespace zova {

class IMLAnalyzerInfo;
class TAnalysisInfo;

class TDataSubsetCaption {
 public:
  explicit TDataSubsetCaption(const TAnalysisInfo& AnalysisInfo) : FInfo(AnalysisInfo) {}
  std::string GenerateCaption() const;

 private:
  std::string CodonPositionsSummary() const;
  std::string DeletionOptionSummary() const;
  const TAnalysisInfo& FInfo;
};

class TSubsamplingCaption {
 public:
  explicit TSubsamplingCaption(const TAnalysisInfo& AnalysisInfo) : FInfo(AnalysisInfo) {}
  // Empty without a little-bootstraps summary or when no subsampling was used.
  std::string GenerateCaption() const;

 private:
  const TAnalysisInfo& FInfo;
};

class TMLRatesAndPatternsCaption {
 public:
  TMLRatesAndPatternsCaption(const TAnalysisInfo& AnalysisInfo, const IMLAnalyzerInfo* Analyzer)
      : FInfo(AnalysisInfo), FAnalyzer(Analyzer) {}
  // "N/A" without an analyzer or when the distance pack chose neither gamma
  // rates nor invariant sites.
  std::string GenerateCaption() const;

 private:
  const TAnalysisInfo& FInfo;
  const IMLAnalyzerInfo* FAnalyzer;
};

std::string GenerateDataSubsetCaption(const TAnalysisInfo& AnalysisInfo);
std::string GenerateSubsamplingCaption(const TAnalysisInfo& AnalysisInfo);
std::string GenerateMLRatesAndPatternsCaption(const TAnalysisInfo& AnalysisInfo, const IMLAnalyzerInfo* Analyzer);

// " Evolutionary analyses were conducted in ZOVA12 [marker]" for the program
// release that wrote a tree session of SessionVersion ("ZOVA 10" for
// release 10); empty for an unknown version.
std::string ReleaseSentence(int32_t SessionVersion);

// The descriptor's likelihood analyzer, or null.
const IMLAnalyzerInfo* AnalyzerOf(const TAnalysisInfo& AnalysisInfo);

// Installs GenerateDataSubsetCaption as the descriptor's data-subset
// sentence (its DataSubsetSummary property).
void InstallDataSubsetCaptionGenerator();

}  // namespace zova
