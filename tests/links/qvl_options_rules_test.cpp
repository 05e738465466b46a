// The rules of the Ophrix settings window: spin-box bounds from the
// alignment, the order of the launch checks, Quorvel's options and the
// summary rows.

#include "links/qvl_options_rules.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zova {
namespace {

TEST(QvlOptionsRules, PartitionCountsAndTheSitesSpinBox) {
  struct TCase {
    int32_t Sites, PerPartition, Groups;
  };
  // A last, shorter partition is a group of its own.
  for (const TCase& c : {TCase{1000, 300, 4}, TCase{1000, 250, 4}, TCase{1000, 999, 2}, TCase{1000, 1000, 1},
                         TCase{1000, 0, 0}, TCase{0, 10, 0}})
    EXPECT_EQ(QvlPartitionCount(c.Sites, c.PerPartition), c.Groups) << c.Sites << "/" << c.PerPartition;
  // 400 sites: 500 per partition drops to a third of the length.
  const TQvlSpinBounds shortOne = QvlSitesPerPartitionFor(400, 500);
  EXPECT_EQ(shortOne.Value, 133);
  EXPECT_EQ(shortOne.Maximum, 399);
  const TQvlSpinBounds longOne = QvlSitesPerPartitionFor(1000, 500);
  EXPECT_EQ(longOne.Value, 500);
  EXPECT_EQ(longOne.Maximum, 999);
}

TEST(QvlOptionsRules, LaunchChecksComeInOrder) {
  TQvlOphrixChoices c;
  c.Source = TQvlDataSource::FastaFolder;
  c.Rows = 0;
  c.Columns = 0;
  EXPECT_EQ(QvlOphrixLaunchProblem(c, false), "The specified FASTA directory was not found");
  EXPECT_EQ(QvlOphrixLaunchProblem(c, true), MsgQvlNeedCharType);
  c.Protein = true;
  EXPECT_EQ(QvlOphrixLaunchProblem(c, true), "\"No. of Groups (columns)\" must be a value greater than zero");
  c.Columns = 10;
  EXPECT_EQ(QvlOphrixLaunchProblem(c, true), "\"No. of Species/Taxa (rows)\" must be a value greater than zero");
  c.Rows = 12;
  EXPECT_EQ(QvlOphrixLaunchProblem(c, true), "");
  // The folder matters only when the files come from it.
  c.Source = TQvlDataSource::Partition;
  EXPECT_EQ(QvlOphrixLaunchProblem(c, false), "");
}

TEST(QvlOptionsRules, OptionsAndSummaryFollowTheChoices) {
  TQvlOphrixChoices c;
  c.Rows = 12;
  c.Columns = 4;
  using TOptions = std::vector<std::pair<std::string, std::string>>;
  EXPECT_THROW(QvlOphrixCommandOptions(c), EZovaError);
  struct TCase {
    bool Nucleotide, Protein;
    const char* DataType;
  };
  for (const TCase& t : {TCase{true, true, "molecular"}, TCase{true, false, "nucleotide"}, TCase{false, true, "protein"}}) {
    c.Nucleotide = t.Nucleotide;
    c.Protein = t.Protein;
    EXPECT_EQ(QvlOphrixCommandOptions(c),
              (TOptions{{"--Ophrix", " "}, {"--data_type", t.DataType}, {"--m_grid", "12,4"}}));
  }
  c.Source = TQvlDataSource::Partition;
  c.SitesPerPartition = 300;
  EXPECT_EQ(QvlOphrixSummaryRows(c, 12, 40),
            (std::vector<std::string>{"Data Segmented By=fixed size", "No. of Sites Per Partition=300",
                                      "Encode Nucleotide Chars=False", "Encode Protein Chars=True", "No. of Rows=12",
                                      "No. of Columns=4", "Target Clade Size=12", "No. of Taxa in Tree=40"}));
  c.Source = TQvlDataSource::GenesDomains;
  EXPECT_EQ(QvlOphrixSummaryRows(c, 12, 40).front(), "Data Segmented By=genes_and_domains");
}

}  // namespace
}  // namespace zova
