#pragma once
// TLittleBootstrapsSummary: how a little-bootstraps run went (subsampling
// settings after the first pass and at the end, support statistics,
// precision, branch-length variance, partial or full-alignment results, the
// likelihood analyzer's version). The subsampling thread fills it; the
// analysis descriptor owns it and keeps it in session files. This unit holds
// the record and its stored form; the subsampling module fills it.

#include <cstdint>
#include <iosfwd>

#include "common/published_properties.h"
#include "common/string_list.h"

namespace zova {

class TLittleBootstrapsSummary : public IPublishedProperties {
 public:
  double AvgBcl = -1.0;
  double AvgBlensMeanSqErr = -1.0;
  int32_t AvgNumConfigsUsed = -1;
  double AvgPrecision_BCL95 = -1.0;
  int32_t FinalNumReps = -1;
  int32_t FinalNumSamples = -1;
  int32_t FinalSubsampleSize = 0;
  double FinalTargetPercentSitePatterns = -1.0;
  bool FullAlignmentWasForciblyUsed = false;
  bool IsPartialResult = false;
  int32_t InitialNumReps = -1;
  int32_t InitialNumSamples = -1;
  int32_t MeanSitePatternsPerSample = 0;
  int32_t MLAnalyzerVersion = -1;
  int32_t NumSampleSizeIncreases = 0;
  int64_t NumSitePatterns = -1;
  int32_t InitialSubsampleSize = -1;
  double InitialTargetPercentSitePatterns = -1.0;
  double PercentBcl_95 = -1.0;

  // More than one subsample or replicate, or a final size below 100 percent.
  bool SubsamplingWasUsed() const;
  void SetNumSitePatterns(int64_t Value) { NumSitePatterns = Value; }
  double GetActualFinalPercentPatternsUsed() const;

  // Published properties (pack_properties.cpp).
  std::string PublishedClassName() const override { return "TLittleBootstrapsSummary"; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override;
  bool PublishesProperty(std::string_view Name) const override;
  std::vector<std::string> PublishedPropertyNames() const override;

  // Always the 98 bytes of the newest layout.
  void WriteToFile(std::ostream& F) const;
  // MLAnalyzerVersion is stored from session version 1208 on. Short data
  // raise EFileError and change nothing. True when NumSitePatterns > 0.
  bool ReadFromFile(std::istream& F, int32_t SessionVersion);
};

// The double-check report: a header and one row per property, the first
// record's value (the run) beside the second's (the double-check pass). The
// branch-length variance row appears only when the first record has one,
// in exponent form when it is below 0.01.
TStringList SummaryReport(const TLittleBootstrapsSummary& First, const TLittleBootstrapsSummary& Second);

// The expected site patterns of a subsample of Percent of NumSitePatterns:
// rounded, never more than there are.
int32_t ExpectedPatternsPerSubsample(int64_t NumSitePatterns, double Percent);

}  // namespace zova
