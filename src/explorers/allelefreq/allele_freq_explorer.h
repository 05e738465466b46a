#pragma once
// TAlleleFreqExplorerState: the allele-frequency explorer without its window.
// It holds allele-frequency data of several loci in several populations
// (subpopulations), the populations' used flags, the grid the window draws
// (which population each row shows, which locus and allele each column
// shows), the frequency / p-value display switch, and computes the three
// population analyses (allele_freq_stats.cpp) and their reports
// (allele_freq_reports.cpp).
//
// Indexing: loci, alleles and populations are 0-based in data order. Grid
// row 0 names the loci, row 1 the alleles, row r >= 2 shows population
// DisplayedPop(r); grid column 0 names the populations, column c >= 1 shows
// allele ColAllele(c) of locus ColLocus(c).
//
// Data: the creator hands in the loci and the frequency records (owned here)
// and the population records (not owned: their names and used flags). A
// record with genotype frequencies but without allele frequencies gets them
// from its genotypes when the explorer initialises: an allele's frequency is
// its homozygote's plus half of every heterozygote that carries it. Any
// missing value (-1) marks the record as having missing data. Genotype
// records of counts carry the number of genotyped individuals as their
// sample size (the reader sets it).
//
// Sizes are checked when the data are set; mismatched data raise EZovaError
// and the explorer keeps nothing. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/loci.h"

namespace zova {

class TOtuInfo;

using TAlleleFreqPopRecords = std::vector<std::unique_ptr<TLocusPopFreqInfo>>;

// What one grid cell shows.
struct TAlleleFreqCell {
  enum class TKind : uint8_t { LocusHeader, AlleleHeader, Population, LocusName, AlleleName, Frequency, PValue };
  TKind Kind = TKind::Frequency;
  // The text; for a frequency the characters before its units digit are in
  // Lead and the rest in Text, so the window aligns the units digits.
  std::string Lead;
  std::string Text;
  bool Checked = false;          // population rows: the box
  bool Red = false;              // a missing frequency
  bool GreyText = false;         // a zero frequency, or a p-value text "NA"
  bool GreenBackground = false;  // a p-value above 0.95
};

// Which analyses the window offers.
struct TAlleleFreqEnabling {
  bool ShowSelectedPops = false;
  bool OneLocusOnePop = true;
  bool OneLocusMultiPop = false;
  bool MultiLocusMultiPop = false;
};

// Within-population statistics of one locus; -1 for every value of a record
// with missing data. P is NaN when the test cannot be made (no genotypes,
// no sample size, fewer than two alleles present); F is -1 when He is 0.
struct TOneLocusOnePopAttr {
  double Ho = -1;
  double He = -1;
  double F = -1;
  double P = -1;
  double ChiSquare = -1;
  int32_t Df = 0;
};

// Among-population statistics of one locus (Nei and Chesser 1983). Ho is -1
// without genotypes; the F-statistics are -1 when their divisor is not
// above 0; NBar is -1 when the harmonic mean sample size is below 1.
struct TOneLocusMultiPopAttr {
  double NBar = -1;
  double Ho = -1;
  double Hs = 0;
  double Ht = 0;
  double Fis = -1;
  double Fit = -1;
  double Fst = -1;
  double Dst = 0;
};

// The summary over loci. Gst and Dm are NaN where their divisor is 0.
struct TMultiLocusMultiPopAttr {
  double Hs = 0;
  double Ht = 0;
  double Dst = 0;
  double Gst = 0;
  double Dm = 0;
  int32_t NoOfLoci = 0;
};

// The choices of the three option dialogs, as the reports use them: a
// statistic is chosen when its box is ticked and enabled.
struct TOneLocusOnePopChoices {
  bool AlleleFreq = false;
  bool ObsH = true;
  bool ExpH = true;
  bool FIndex = true;
  bool HWTest = true;
  bool MeanAlleleFreq = false;
};
struct TOneLocusMultiPopChoices {
  bool Ho = true;
  bool Hs = true;
  bool Ht = true;
  bool Dst = true;
  bool Fis = true;
  bool Fst = true;
  bool Fit = true;
};
struct TMultiLocusMultiPopChoices {
  bool Hs = true;
  bool Ht = true;
  bool Dst = true;
  bool Gst = true;
  bool Dm = true;
  bool WriteLocusNames = true;
  bool WritePopNames = true;
};

// The dialogs' remembered choices for the rest of the run (not written to
// disk); each dialog starts from them and writes them back on OK.
TOneLocusOnePopChoices& OneLocusOnePopSettings();
TOneLocusMultiPopChoices& OneLocusMultiPopSettings();
TMultiLocusMultiPopChoices& MultiLocusMultiPopSettings();

inline constexpr char MsgCannotUnselectAllPops[] = "Sorry, you cannot unselect all sequences";
inline constexpr char MsgNoLociAfterCompleteDeletion[] =
    "There are no loci in the data after complete-deletion-by locus operation";
inline constexpr char MsgTooFewPopulations[] = "At least 2 or more populations needed.";
inline constexpr char MsgTooFewLociAfterCompleteDeletion[] =
    "There are less than 2 loci in the data after complete-deletion-by locus operation";

class TAlleleFreqExplorerState {
 public:
  TAlleleFreqExplorerState() = default;
  TAlleleFreqExplorerState(const TAlleleFreqExplorerState&) = delete;
  TAlleleFreqExplorerState& operator=(const TAlleleFreqExplorerState&) = delete;

  // ---- The data (before Initialize) ----
  // Pops: one record per population (not owned; names and used flags).
  // FreqInfo: per locus, one record per population in Pops order. Raises
  // EZovaError naming the first mismatch (a locus without records, a
  // record count other than the number of populations, a record whose
  // allele count or arrays differ from its locus).
  void SetData(bool HasGenotypeFreq, char MissingSymbol, std::vector<TOtuInfo*> Pops,
               std::vector<std::unique_ptr<TLocusInfo>> Loci, std::vector<TAlleleFreqPopRecords> FreqInfo);
  void SetSourceFileName(const std::string& Name) { FSourceFileName = Name; }
  const std::string& SourceFileName() const { return FSourceFileName; }
  // The file name without its folder (the status bar's text).
  std::string SourceFileNameOnly() const;

  // At the first activation: allele frequencies of genotype records, the
  // complete-deletion flags, the row and column maps. Later calls do nothing.
  void Initialize();
  bool Initialized() const { return FInitialized; }

  // ---- Data facts ----
  bool HasGenotypeFreq() const { return FHasGenotypeFreq; }
  char MissingSymbol() const { return FMissingSymbol; }
  int32_t NoOfPops() const { return FNoOfPops; }
  int32_t NoOfUsedPops() const { return FNoOfUsedPops; }
  int32_t NoOfLoci() const { return FNoOfLoci; }
  const std::string& PopName(int32_t Pop) const;
  bool PopUsed(int32_t Pop) const;
  const TLocusInfo& Locus(int32_t Index) const { return *FLoci.at(static_cast<size_t>(Index)); }
  const TLocusPopFreqInfo& Record(int32_t Locus, int32_t Pop) const;
  // A locus left out by complete deletion (unused, or missing data in a used population).
  bool CompDelExcluded(int32_t Locus) const { return FCompDelExcluded.at(static_cast<size_t>(Locus)) != 0; }
  int32_t NoOfCompDelLoci() const;
  bool GetHasMissingDataInSubPop(int32_t Locus) const;
  double GetSampleSize(int32_t Locus, int32_t Pop) const;
  // m / sum(1/n) over the used populations with n > 0; -1 when there is none.
  double GetSampleSizeHarmonicMean(int32_t Locus) const;
  int32_t GetMaxPopNameLen() const { return FMaxPopNameLen; }
  int32_t GetMaxLocusNameLen() const { return FMaxLocusNameLen; }
  // The longest allele name of a locus, at least 1.
  int32_t GetMaximumAlleleNameLen(int32_t Locus) const;
  TAlleleFreqEnabling Enabling() const;

  // ---- The grid ----
  int32_t RowCount() const { return static_cast<int32_t>(FDisplayedPops.size()) + 2; }
  int32_t ColCount() const { return static_cast<int32_t>(FColLocus.size()) + 1; }
  int32_t DisplayedPop(int32_t Row) const;
  int32_t ColLocus(int32_t Col) const;
  int32_t ColAllele(int32_t Col) const;
  bool ShowSelectedPopsOnly() const { return FShowSelectedOnly; }
  void SetShowSelectedPopsOnly(bool Value);
  bool DisplayPValues() const { return FDisplayPValues; }
  void SetDisplayPValues(bool Value) { FDisplayPValues = Value; }
  int32_t Decimals() const { return FDecimals; }
  TAlleleFreqCell CellLook(int32_t Col, int32_t Row) const;
  // The box of a population row was clicked: toggles its used flag. Unticking
  // the last used population is refused (false, Message set).
  bool TogglePopulation(int32_t Row, std::string& Message);

  // ---- Analyses (allele_freq_stats.cpp) ----
  TOneLocusOnePopAttr GetOneLocusOnePopAttr(int32_t Locus, int32_t Pop, bool HWTest) const;
  TOneLocusMultiPopAttr GetOneLocusMultiPopAttr(int32_t Locus) const;
  TMultiLocusMultiPopAttr GetMultiLocusMultiPopAttr() const;

  // ---- Reports (allele_freq_reports.cpp) ----
  // The refusal of an analysis before its dialog ("" when it may run).
  std::string OneLocusOnePopRefusal() const;
  std::string OneLocusMultiPopRefusal() const;
  std::string MultiLocusMultiPopRefusal() const;
  std::vector<std::string> OneLocusOnePopReport(const TOneLocusOnePopChoices& Choices) const;
  std::vector<std::string> OneLocusMultiPopReport(const TOneLocusMultiPopChoices& Choices) const;
  std::vector<std::string> MultiLocusMultiPopReport(const TMultiLocusMultiPopChoices& Choices) const;

 private:
  void CheckData(const std::vector<TOtuInfo*>& Pops, const std::vector<std::unique_ptr<TLocusInfo>>& Loci,
                 const std::vector<TAlleleFreqPopRecords>& FreqInfo) const;
  void RebuildRows();
  // Sum of squares and sum over the used populations of one locus's allele frequencies.
  void FrequencySums(int32_t Locus, double& JS, double& JT, int32_t& Used) const;

  bool FHasGenotypeFreq = false;
  char FMissingSymbol = '?';
  int32_t FNoOfPops = -1;
  std::vector<TOtuInfo*> FPops;
  int32_t FNoOfLoci = 0;
  std::vector<std::unique_ptr<TLocusInfo>> FLoci;
  std::vector<TAlleleFreqPopRecords> FFreqInfo;
  std::string FSourceFileName;

  bool FInitialized = false;
  bool FShowSelectedOnly = false;
  bool FDisplayPValues = false;
  int32_t FNoOfUsedPops = 0;
  std::vector<int32_t> FDisplayedPops;
  std::vector<int32_t> FColLocus;
  std::vector<int32_t> FColAllele;
  std::vector<uint8_t> FCompDelExcluded;
  int32_t FMaxPopNameLen = 0;
  int32_t FMaxLocusNameLen = 0;
  int32_t FDecimals = 3;
};

// A statistic in a report column: fixed notation right-aligned in Width,
// "n/a" (right-aligned) for a value that is infinite or not a number.
std::string StatToStrWidth(double Value, int32_t Width, int32_t Decimals);

}  // namespace zova
