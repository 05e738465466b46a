#pragma once
// Site patterns of an alignment: compression into the distinct patterns
// with their counts as weights, and subsamples of sites drawn without
// replacement that hold at least a given share of the sites and of the
// distinct patterns, upsampled to a weight table whose weights add up to the
// full number of sites, so that a likelihood on the subsample stands for the
// whole alignment (model selection on subsamples, little bootstraps).
//
// An alignment is a TStringList of equal-length sequences; site c (from 1)
// is the c-th character of every sequence and its pattern is that column.
// Patterns compare as exact byte strings.
//
// Random draws come from the generator the caller passes in (one per
// analysis, seeded from its options), never from a process-wide one, so the
// same seed draws the same subsample.
//
// One engine draws one subsample in its life. Not thread safe.
//
// Compression is linear in taxa x sites and reads the alignment row by row:
// every column gets a 128-bit hash, equal hashes are then checked to be
// equal columns (a collision falls back on comparing the column texts).
//
// Failure: drawing past the end of the alignment raises "brute force
// subsampling range error - sampling past the end of the alignment"; a
// weight table that cannot reach its total raises "invalid boot table
// frequencies - total freq should be %d but boot table has %d".

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"

namespace zova {

class TSubsampleUpSample {
 public:
  // SubsampleIndex 1 marks the first subsample of a run (it logs the
  // minimum size); 0 or less means unnumbered.
  TSubsampleUpSample(int32_t SubsampleIndex, std::mt19937& Random);

  // Draws sites in a random order, each at most once, until at least
  // round(Fraction x L) sites are drawn and at least
  // round(Fraction x TargetNumPatterns) distinct patterns are among them
  // (rounding halves to even).
  virtual void BruteForceSubsample(const TStringList& Seqs, double Fraction, int32_t TargetNumPatterns);
  // Elements 0 .. b of BootTable (b = drawn sites; the table grows when
  // shorter) get the weights of the drawn sites in draw order (element 0 is
  // 0), adding up to TotalFreq: each drawn site 1 when AtLeastOnce, then one
  // more to a uniformly chosen drawn site for every remaining unit. SeqData
  // receives the subsample alignment (one text per sequence, drawn columns
  // in draw order).
  virtual void BruteForceUpsample(int32_t TotalFreq, PArrayOfInt& BootTable, TStringList& SeqData, bool AtLeastOnce);
  virtual ~TSubsampleUpSample() = default;

  // The alignment of the distinct site patterns, one column each, ordered
  // by descending count (first occurrence first among equal counts).
  std::unique_ptr<TStringList> CompressData(const TStringList& Seqs);
  // CompressData, and BootTable := k + 1 weights (element 0 is 0, element j
  // the count of pattern j) adding up to the number of sites;
  // NumSubsamplePatterns() := k.
  std::unique_ptr<TStringList> CompressDataAndUpdateBootTable(const TStringList& Seqs, PArrayOfInt& BootTable);
  // Distinct patterns found by the last compression.
  int32_t GetNumSitePatterns() const { return static_cast<int32_t>(FPatternCounts.size()); }

  int32_t GetBruteForceSubsampleSize() const { return static_cast<int32_t>(FSubsampleSites.size()); }
  int32_t GetSubsampleLength() const { return GetBruteForceSubsampleSize(); }
  int32_t NumSubsamplePatterns() const { return FNumSubsamplePatterns; }
  // The drawn site numbers (from 1), in draw order.
  const std::vector<int32_t>& SubsampleSites() const { return FSubsampleSites; }
  // The drawn columns (one character per sequence), in draw order.
  const std::vector<std::string>& SubsampleColumns() const { return FSubsampleColumns; }

  // Receives every log line; unset drops them.
  std::function<void(const std::string&)> OnLog;

 protected:
  // One string per sequence: the drawn columns in draw order.
  void FillSubsampleAlignment(TStringList& SeqData) const;
  std::mt19937& Random() { return FRandom; }
  // By a 128-bit hash per column, read row by row; false when two columns
  // of equal hash differ (the records are then incomplete).
  bool CountPatternsByHash(const TStringList& Seqs);
  // By the column texts themselves (the fallback).
  void CountPatternsExactly(const TStringList& Seqs);
  const std::vector<int32_t>& PatternCounts() const { return FPatternCounts; }

 private:
  void DoLog(const std::string& Line) const;
  // Distinct patterns in column order with their counts and first sites.
  void CountPatterns(const TStringList& Seqs);

  int32_t FSubsampleIndex;
  int32_t FNumSubsamplePatterns = 0;
  std::mt19937& FRandom;
  // The drawn columns (the pattern of each drawn site) and their sites.
  std::vector<std::string> FSubsampleColumns;
  std::vector<int32_t> FSubsampleSites;
  int32_t FNumSeqs = 0;
  // Compression: the first site of each distinct pattern and its count.
  std::vector<int32_t> FPatternFirstSites;
  std::vector<int32_t> FPatternCounts;
};

// The little-bootstrap engine: after the draw it keeps only the drawn
// columns and a weight table for them, regenerated by every upsampling as a
// multinomial draw of the full site count over the drawn columns.
class TBootstrapSubsampleUpsample : public TSubsampleUpSample {
 public:
  TBootstrapSubsampleUpsample(int32_t SubsampleIndex, std::mt19937& Random);
  void BruteForceSubsample(const TStringList& Seqs, double Fraction, int32_t TargetNumPatterns) override;
  // FBootTable[1..b] := n draws with replacement over the b drawn columns.
  void BootstrapUpsample(int32_t TotalFreq);
  // A new alignment of the drawn columns (the caller owns it).
  std::unique_ptr<TStringList> GetSubsampleData() const;
  const PArrayOfInt& BootTable() const { return FBootTable; }
  // DistinctWeightedColumns of the drawn columns under Table. Safe to call
  // from several threads while the engine is not changed.
  std::unique_ptr<TStringList> WeightedPatterns(const PArrayOfInt& Table, PArrayOfInt& Weights) const;

 private:
  PArrayOfInt FBootTable;
  // Per drawn column, the number of the first drawn column equal to it.
  std::vector<int32_t> FFirstEqualColumn;
};

// The columns of Seqs (one character per sequence), site 1 first. Raises
// "Sequence %d has %d sites, but the first has %d" for unequal lengths.
std::vector<std::string> AlignmentColumns(const TStringList& Seqs);
// Per column, the number (from 0) of the first column equal to it.
std::vector<int32_t> FirstEqualColumns(const std::vector<std::string>& Columns);
// The replicate that Table (b + 1 weights over the b Columns, element 0
// unused) makes, as the distinct columns with a weight above 0, in the order
// of their first weighted column: their alignment, and in Weights (m + 1
// elements, element 0 is 0) the sum of the weights of the columns equal to
// each. FirstEqual is FirstEqualColumns(Columns). The likelihood of a tree is
// the same on both forms; the short one costs less (no column of weight 0,
// no repeated column). Linear in taxa x b. Raises "the weight table does not
// fit the subsample" for a table or FirstEqual of another size.
std::unique_ptr<TStringList> DistinctWeightedColumns(const std::vector<std::string>& Columns,
                                                     const std::vector<int32_t>& FirstEqual, const PArrayOfInt& Table,
                                                     PArrayOfInt& Weights);

// b weights adding up to n: each 1 when AtLeastOnce (else 0), then one more
// to a uniformly chosen element for each remaining unit (draws with
// replacement; none when b is 0 or above n). Raises the boot-table error when
// the weights do not add up to n.
std::vector<int32_t> GenerateBruteForceBootTable(int32_t b, int32_t n, bool AtLeastOnce, std::mt19937& Random);
// The same into Table[0..b-1], which the caller sizes (no allocation).
void FillBruteForceBootTable(int32_t* Table, int32_t b, int32_t n, bool AtLeastOnce, std::mt19937& Random);

// The first sequence with the lowest coverage: true, with its name, index
// (from 0) and coverage, when that coverage is below NumSitePatterns; false
// (outputs untouched) otherwise.
bool CheckForSparseSequence(int64_t NumSitePatterns, const TStringList& Names, const TIntArray& Coverages,
                            std::string& SeqName, int32_t& SeqIndex, int32_t& MinCoverage);

// The site-pattern coverage report: the header and an empty line when
// Header is not empty, the total, an explanation, an empty line, then one
// right-aligned row per sequence "Seq #i name: c/N = p%".
TStringList GenerateSitePatternCoveragesReport(const TStringList& Names, const TIntArray& Coverages,
                                               int64_t NumSitePatterns, const std::string& Header);

}  // namespace zova
