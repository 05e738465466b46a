/*
 * Turns the choices for an analysis into checks, numbers and text, keeping no state between calls.
 * QvlOphrixLaunchProblem is the check to pass first: QvlOphrixCommandOptions throws without a
 * character type, but does not test the row and column counts. Its pairs have the form
 * QvlCommandLines takes, and the summary rows the form AttachAnalysisInfo takes.
 */
#include "links/qvl_options_rules.h"

#include <fmt/format.h>

#include "common/errors.h"

namespace zova {

int32_t QvlPartitionCount(int32_t Sites, int32_t SitesPerPartition) {
  if (Sites <= 0 || SitesPerPartition <= 0) return 0;
  // 1050 sites at 500 each give 2 full partitions and a rest of 50, so 3. Testing the remainder
  // avoids adding to Sites first, which could overflow for very large values.
  return Sites / SitesPerPartition + (Sites % SitesPerPartition != 0 ? 1 : 0);
}

TQvlSpinBounds QvlSitesPerPartitionFor(int32_t Sites, int32_t Current) {
  TQvlSpinBounds b{Current, Sites - 1};
  // With 300 sites and a current value of 500, the value becomes 100 and the maximum is 299.
  if (Sites < Current) b.Value = Sites / 3;
  return b;
}

std::string QvlOphrixLaunchProblem(const TQvlOphrixChoices& Choices, bool FolderExists) {
  if (Choices.Source == TQvlDataSource::FastaFolder && !FolderExists) return "The specified FASTA directory was not found";
  if (!Choices.Nucleotide && !Choices.Protein) return MsgQvlNeedCharType;
  if (Choices.Columns <= 0) return fmt::format("\"{}\" must be a value greater than zero", QvlColumnsLabel);
  if (Choices.Rows <= 0) return fmt::format("\"{}\" must be a value greater than zero", QvlRowsLabel);
  return {};
}

std::vector<std::pair<std::string, std::string>> QvlOphrixCommandOptions(const TQvlOphrixChoices& Choices) {
  std::vector<std::pair<std::string, std::string>> options{{"--Ophrix", " "}};
  // The combined case must come first, or a choice of both types would be passed on as nucleotide
  // alone.
  if (Choices.Nucleotide && Choices.Protein)
    options.emplace_back("--data_type", "molecular");
  else if (Choices.Nucleotide)
    options.emplace_back("--data_type", "nucleotide");
  else if (Choices.Protein)
    options.emplace_back("--data_type", "protein");
  else
    throw EZovaError(MsgQvlNeedCharType);
  // Rows come before columns: 20 rows and 10 columns give "20,10".
  options.emplace_back("--m_grid", fmt::format("{},{}", Choices.Rows, Choices.Columns));
  return options;
}

std::vector<std::string> QvlOphrixSummaryRows(const TQvlOphrixChoices& Choices, int32_t CladeSize,
                                              int32_t TaxaInTree) {
  std::vector<std::string> rows;
  switch (Choices.Source) {
    case TQvlDataSource::GenesDomains:
      rows.emplace_back("Data Segmented By=genes_and_domains");
      break;
    case TQvlDataSource::Partition:
      rows.emplace_back("Data Segmented By=fixed size");
      rows.push_back(fmt::format("No. of Sites Per Partition={}", Choices.SitesPerPartition));
      break;
    case TQvlDataSource::FastaFolder:
      rows.emplace_back("Data Segmented By=fasta_files");
      break;
    case TQvlDataSource::None:
      break;
  }
  rows.push_back(fmt::format("Encode Nucleotide Chars={}", Choices.Nucleotide ? "True" : "False"));
  rows.push_back(fmt::format("Encode Protein Chars={}", Choices.Protein ? "True" : "False"));
  rows.push_back(fmt::format("No. of Rows={}", Choices.Rows));
  rows.push_back(fmt::format("No. of Columns={}", Choices.Columns));
  rows.push_back(fmt::format("Target Clade Size={}", CladeSize));
  rows.push_back(fmt::format("No. of Taxa in Tree={}", TaxaInTree));
  return rows;
}

}  // namespace zova
