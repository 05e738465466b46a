#pragma once
// The rules of the Ophrix settings window as plain functions: the bounds of
// its spin boxes, the checks before a launch, Quorvel's options and the
// settings rows of the run's summary.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zova {

enum class TQvlDataSource : uint8_t { None, GenesDomains, Partition, FastaFolder };

// What the user chose on the Ophrix page.
struct TQvlOphrixChoices {
  TQvlDataSource Source = TQvlDataSource::FastaFolder;
  std::string FastaFolder;
  bool Nucleotide = false;
  bool Protein = false;
  int32_t Rows = 0;     // species/taxa shown in the grid
  int32_t Columns = 0;  // groups shown in the grid
  int32_t SitesPerPartition = 500;
};

inline constexpr char QvlRowsLabel[] = "No. of Species/Taxa (rows)";
inline constexpr char QvlColumnsLabel[] = "No. of Groups (columns)";
inline constexpr char MsgQvlNeedCharType[] = "At least one character type for encoding must be selected";

// The groups an alignment of Sites sites gives in partitions of
// SitesPerPartition (a last, shorter partition counts); 0 when either is not positive.
int32_t QvlPartitionCount(int32_t Sites, int32_t SitesPerPartition);

struct TQvlSpinBounds {
  int32_t Value = 0;
  int32_t Maximum = 0;
};
// The sites-per-partition spin box for an alignment of Sites sites: a value
// above the length drops to a third of it; the bound is Sites - 1.
TQvlSpinBounds QvlSitesPerPartitionFor(int32_t Sites, int32_t Current);

// The first reason the choices cannot be launched, "" when they can.
// FolderExists tells whether the chosen FASTA folder exists.
std::string QvlOphrixLaunchProblem(const TQvlOphrixChoices& Choices, bool FolderExists);

// Quorvel's options as name=value pairs (a value of one blank is a flag).
// Raises EZovaError MsgQvlNeedCharType without a character type.
std::vector<std::pair<std::string, std::string>> QvlOphrixCommandOptions(const TQvlOphrixChoices& Choices);

// The settings rows of the run's summary, "name=value" each.
std::vector<std::string> QvlOphrixSummaryRows(const TQvlOphrixChoices& Choices, int32_t CladeSize,
                                              int32_t TaxaInTree);

}  // namespace zova
