#pragma once
// Site patterns of an alignment: counting the distinct columns, building the
// alignment of distinct columns, the frequency of each site's pattern, the
// per-sequence coverage of patterns, and expanding a resampled alignment given
// as pattern counts back into full sequences.
//
// An alignment is a TStringList of sequences of equal length, one per taxon.
// The column of a site is the string of that site's character in every
// sequence, in list order. Site numbers given to callers count from 1. Lists
// returned are new objects owned by the caller. Every routine checks that the
// sequences are as long as the first and raises through RaiseErrorMessage
// (code 4523) when one is not.

#include <cstdint>
#include <memory>
#include <string>

#include "common/string_list.h"
#include "common/zova_consts.h"

namespace zova {

// A pattern (a column string) with the site it was first met at and how often
// it occurs.
class TStringCount {
 public:
  TStringCount(std::string Text, int32_t FirstSite) : FText(std::move(Text)), FFirstSite(FirstSite) {}
  virtual ~TStringCount() = default;

  void Increment() { ++FCount; }
  void Assign(const TStringCount& Other);

  const std::string& Text() const { return FText; }
  int32_t FirstSite() const { return FFirstSite; }
  int32_t Count() const { return FCount; }
  void SetCount(int32_t Value) { FCount = Value; }

 protected:
  std::string FText;
  int32_t FFirstSite;
  int32_t FCount = 0;
};

class TSitePatternFrequency : public TStringCount {
 public:
  // The third argument is accepted and not kept.
  TSitePatternFrequency(std::string Pattern, int32_t FirstSite, int32_t /*Extra*/ = 0)
      : TStringCount(std::move(Pattern), FirstSite) {}
  const std::string& Pattern() const { return FText; }
  int32_t GetPatternLength() const { return static_cast<int32_t>(FText.size()); }
  std::unique_ptr<TSitePatternFrequency> Clone() const;
};

// Sorts by count, largest first: -1 when A's count is the greater, 0 when equal, 1 otherwise.
int CompareSitePatternFrequency(const TSitePatternFrequency& A, const TSitePatternFrequency& B);
// Ordinal, case-sensitive comparison of the two patterns.
int CompareSitePatternString(const TSitePatternFrequency& A, const TSitePatternFrequency& B);

// Whether S contains GapChar.
bool HasIndels(const std::string& S, char GapChar);
// Adds one to Coverages[i] for each position i of Column whose upper-cased
// character occurs in Bases (the letters that count as data, in upper case).
// Coverages grows to the column's length when shorter.
void UpdateCoverages(const std::string& Column, const std::string& Bases, TIntArray& Coverages);

// The number of distinct columns. For every distinct column, Coverages[i]
// grows by one when sequence i has a valid letter there (Coverages is not
// reset; it grows to the number of sequences when shorter).
int32_t NumSiteConfigurations(const TStringList& Alignment, const std::string& Bases, TIntArray& Coverages);
// The same; the form for alignments of at most 255 sequences.
int32_t NumSiteConfigurationsFewSeqs(const TStringList& Alignment, const std::string& Bases, TIntArray& Coverages);

// The alignment of the distinct columns, each once, in the order of first
// occurrence. The hashed forms compare columns exactly; the slow form
// compares them without regard to case (aca and ACA are one pattern). The
// first picks a hashed form and falls back on the slow one should that fail.
std::unique_ptr<TStringList> GetAlignmentOfUniqueSiteConfigurations(const TStringList& Alignment);
std::unique_ptr<TStringList> GetAlignmentOfUniqueSiteConfigurationsFewSeqs(const TStringList& Alignment);
std::unique_ptr<TStringList> GetAlignmentOfUniqueSiteConfigurationsUsingStrHashMap(const TStringList& Alignment);
std::unique_ptr<TStringList> GetAlignmentOfUniqueSiteConfigurationsSlow(const TStringList& Alignment);

// The distinct column strings, sorted without regard to case, duplicates
// (ignoring case) left out.
std::unique_ptr<TStringList> DebugUniqueStringsInverted(const TStringList& Alignment);
// The alignment whose columns are those of DebugUniqueStringsInverted, in its order.
std::unique_ptr<TStringList> DebugUniqueConfigsSorted(const TStringList& Alignment);

// One entry per site: the number of sites whose column equals this site's.
TArrayOfInt64 GetSitePatternFrequencies(const TStringList& Alignment);

// Expands a resampled alignment: Patterns holds one row per sequence, one
// column per pattern; Counts[p] (p = 1 .. NumPatterns; entry 0 unused) says
// how often pattern p occurs. Each row becomes pattern p's character repeated
// Counts[p] times for p in order, filled up to NumSites with '-'. Raises when
// Counts or a row is too short for NumPatterns, or the counts add up to more
// than NumSites.
std::unique_ptr<TStringList> ExpandBootAlignmentToFullSeqData(const PArrayOfInt& Counts, int32_t NumPatterns,
                                                              int32_t NumSites, const TStringList& Patterns);
// The expanded rows as a FASTA file (">" + name, then the sequence on one
// line), one record per name (there must be no more names than rows).
// Returns whether the file exists afterwards; EFileError when it cannot be written.
bool ExpandBootAlignmentToFasta(const PArrayOfInt& Counts, int32_t NumPatterns, int32_t NumSites,
                                const TStringList& Patterns, const TStringList& Names, const std::string& FileName);

// The target share of sites (percent) for a subsample:
// NumPatterns^-1.043 x 2297.1 x 100 (amino acids) or x 4594.2 x 100
// (nucleotides). From 30 on the result is 100 and Message explains that the
// full alignment is used; otherwise Message is empty.
double CalculateTargetSitePatternCountFactor(int32_t NumPatterns, bool IsAminoAcid, std::string& Message);

}  // namespace zova
