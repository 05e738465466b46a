// A Quorvel run's output folder read back: six result kinds in menu order,
// working folders and other files left out; the run's argument list; the
// names results are saved under.

#include "links/qvl_results.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

TEST(QvlResults, SixKindsInMenuOrderAndNoWorkingFiles) {
  test::TTempDir Dir;
  const std::string Out = Dir / "qvl_output";
  fs::create_directories(Out + "/gene_part3");
  // Nine files, of which six are results. notes.txt fits no kind, M-Grid_y.png lies in a subfolder
  // that is not searched, and pss_x_summary.txt is left out because the case of the prefix counts.
  for (const char* Name : {"Ophrix.log", "GSS_x_summary.txt", "notes.txt", "M-Grid_x.txt", "SPS_x_summary.txt",
                           "PSS_x_summary.txt", "M-Grid_x.png", "gene_part3/M-Grid_y.png", "pss_x_summary.txt"})
    std::ofstream(Out + "/" + Name) << "x";
  const auto R = CollectQvlResults(Out, "Clade A");
  std::vector<std::string> Names;
  // The image and the text of the grid share the base name M-Grid_x, so the display name is what
  // tells them apart.
  for (const auto& F : R) Names.push_back(F.DisplayName + " | " + F.BaseName);
  EXPECT_EQ(Names, (std::vector<std::string>{
                       "Model Grid (Gene Contribution Weights - Graphical) | M-Grid_x",
                       "Model Grid (Gene Contribution Weights - Textual) | M-Grid_x",
                       "PSS (Position Sparsity Score) | PSS_x_summary",
                       "SPS-SPP (Species Prediction Score and Probability) | SPS_x_summary",
                       "GSS (Group Sparsity Score) | GSS_x_summary",
                       "Ophrix Run Log | Ophrix",
                   }));
  EXPECT_EQ(R.front().RunLabel, "Clade A");
  // A missing folder is an error, not an empty list.
  EXPECT_THROW(CollectQvlResults(Dir / "missing", "A"), EZovaError);
}

TEST(QvlResults, ArgumentsSavedNamesAndMessages) {
  std::vector<std::string> Args;
  // Each line is split into the words an argument list needs. The blank value of --Ophrix adds no
  // word of its own, and the alignment list comes last without an option name.
  for (const std::string& L : QvlCommandLines({{"--Ophrix", " "}, {"--data_type", "nucleotide"}, {"--m_grid", "10,20"}},
                                              "/in/t.nwk", "/out", "/in/clade_list.txt", "/in/alignment_files.txt"))
    AppendOptionLineArgs(L, Args);
  EXPECT_EQ(Args, (std::vector<std::string>{"--tree", "/in/t.nwk", "--Ophrix", "--data_type", "nucleotide", "--m_grid",
                                            "10,20", "--output", "/out", "--clade_list", "/in/clade_list.txt",
                                            "/in/alignment_files.txt"}));
  EXPECT_EQ(QvlSavedFileName("/x/qvl_output/M-Grid_qvl_output.png"), "M-Grid.png");
  // A single _qvl_output ending is removed: of the two here the first stays, so a clade name that
  // itself ends that way is kept whole.
  EXPECT_EQ(QvlSavedFileName("/x/PSS_a_qvl_output_qvl_output.txt"), "PSS_a_qvl_output.txt");
  EXPECT_EQ(QvlErrorCodeMessage(FatalException), "QVL has encountered a Fatal Exception.");
  EXPECT_EQ(QvlErrorCodeMessage(UnknownOption), "unknown error code");
}

}  // namespace
}  // namespace zova
