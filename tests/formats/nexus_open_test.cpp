// Opening NEXUS files as the active data set, from DoOpenDataFile to the
// installed taxa and sequences, and the hand-over of a parsed file.

#include <gtest/gtest.h>

#include <filesystem>

#include "common/taxon_names.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "formats/data_file_info.h"
#include "formats/formats_test_files.h"
#include "formats/install_seq_data.h"
#include "formats/nexus_alignment_converter.h"
#include "formats/nexus_file.h"
#include "formats/open_data_file.h"
#include "formats/recording_opener_host.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// Gives every test an empty active data set, recorded dialogs and a host that notes what the
// opening code asks of the windows. The active data, the opener host and the working directory
// belong to the whole process, so SetUp keeps the old host and folder and TearDown puts them back.
class NexusOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeActiveSeqData();
    FPrevious = SetDataFileOpenerHost(&Host);
    FStartDir = std::filesystem::current_path();
  }
  void TearDown() override {
    // A successful open can move the process into the folder of the file, which would change how
    // later tests resolve relative paths.
    std::filesystem::current_path(FStartDir);
    // Host is a member of the fixture, so the global pointer has to let go of it before the
    // fixture is destroyed.
    SetDataFileOpenerHost(FPrevious);
    FreeActiveSeqData();
  }

  // A copy of a fixture under Name in a folder of its own.
  static std::string Copy(const std::string& Fixture, const std::string& Name) {
    std::filesystem::create_directories(test::ScratchDir() / "nexus_open");
    return test::WriteScratch("nexus_open/" + Name, test::ReadFileBytes(test::FixturePath(Fixture)));
  }

  // Makes a small nucleotide set the active one and returns a plain pointer to it. The global
  // keeps the ownership; a test compares the pointer after a failed open to see that the old set
  // was not replaced.
  TD_InputSeqData* InstallSentinel() {
    auto data = std::make_unique<TD_InputSeqData>();
    data->SetIsNuc(true);
    data->AddTaxon("sentinel_a", "ACGT");
    data->AddTaxon("sentinel_b", "ACGA");
    data->Initialize();
    SetActiveSeqData(std::move(data));
    // The unique_ptr was moved from above and is empty now, so the address is taken from the
    // global.
    return D_InputSeqData;
  }

  // Gives an empty string when no dialog was shown, so it can be streamed into an assertion
  // without a check.
  std::string LastMessage() const {
    const auto shown = Dialogs.Shown();
    return shown.empty() ? std::string() : shown.back().Msg;
  }

  TScopedRecordingDialogs Dialogs;
  test::TRecordingOpenerHost Host;

 private:
  IDataFileOpenerHost* FPrevious = nullptr;
  std::filesystem::path FStartDir;
};

// The sequences the writer of each fixture meant, from its .expected companion
// (made by an independent tool); names as the data set keeps them.
void ExpectActiveDataHold(const std::string& Fixture) {
  const auto expected = test::ReadExpected(test::FixturePath(Fixture));
  // Guards the access to expected[0] below.
  ASSERT_FALSE(expected.empty());
  ASSERT_NE(D_InputSeqData, nullptr);
  const TD_InputSeqData& d = *D_InputSeqData;
  // A wrong count has to stop the check here, because the loop fetches taxa by the indices of the
  // expected list.
  ASSERT_EQ(d.GetNoOfTaxa(), static_cast<int32_t>(expected.size()));
  EXPECT_EQ(d.GetNoOfSites(), static_cast<int32_t>(expected[0].second.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    const TOtuInfo& taxon = *d.GetOtuInfos()->GetOtuInfo(static_cast<int32_t>(i));
    // The companion holds the full name, so it goes through the same trimming before the
    // comparison.
    EXPECT_EQ(taxon.GetName(), TrimmedTaxaName(expected[i].first));
    EXPECT_EQ(std::string(taxon.GetSequence()), expected[i].second);
    EXPECT_EQ(taxon.GetGpName(), "");
  }
}

TEST_F(NexusOpenTest, OpeningANexusFileInstallsItsMatrix) {
  struct TCase {
    const char* Fixture;
    const char* Name;
    bool Protein;
  };
  const TCase cases[] = {
      {"foreign/dna_biopython.nexus", "dna.nexus", false},
      {"foreign/long_biopython_interleaved.nexus", "interleaved.nex", false},
      {"foreign/prot_biopython.nexus", "protein.nex", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fixture);
    // Without the reset, data or dialogs left by the case before could satisfy the checks of this
    // one.
    FreeActiveSeqData();
    Dialogs.Clear();
    const std::string path = Copy(c.Fixture, c.Name);
    ASSERT_TRUE(DoOpenDataFile(path, false)) << LastMessage();
    ExpectActiveDataHold(c.Fixture);
    const TD_InputSeqData& d = *D_InputSeqData;
    EXPECT_EQ(d.GetIsAmino(), c.Protein);
    EXPECT_EQ(d.GetIsNuc(), !c.Protein);
    EXPECT_FALSE(d.GetIsCoding());
    EXPECT_EQ(d.GetGapSym(), '-');
    EXPECT_EQ(d.GetMissSym(), '?');
    EXPECT_EQ(d.GetDataFileName(), path);
    // One domain "Data" over all sites; the question of coding is never put.
    ASSERT_EQ(d.GetAllDomainInfo()->Count(), 1);
    EXPECT_EQ(d.GetAllDomainInfo()->GetDomainInfo(0)->Name, "Data");
    // ToSite is the zero-based index of the last site: a matrix of 10 sites ends at 9.
    EXPECT_EQ(d.GetAllDomainInfo()->GetDomainInfo(0)->ToSite, d.GetNoOfSites() - 1);
    EXPECT_TRUE(Dialogs.Shown().empty());
    EXPECT_EQ(Host.DataTitle, "NEXUS file");
    EXPECT_EQ(Host.ActiveDataFileName, path);
    ASSERT_NE(CurrentDataFileInfo, nullptr);
    EXPECT_EQ(CurrentDataFileInfo->GetFileName(), path);
  }
}

TEST_F(NexusOpenTest, AFaultyNexusFileIsShownAtItsLineAndChangesNothing) {
  struct TCase {
    std::string Path;
    std::string Message;
    int32_t Line;  // -1: the reader knows none
  };
  // Copy and WriteScratch run while the array is built, so the files are on disk before the loop
  // starts.
  const TCase cases[] = {
      {Copy("concat_bad_nexus/b_broken.nex", "broken.nex"),
       "Line 7, Column 5 - error when parsing the MATRIX command: the sequence of taxon Pan_paniscus has 3 "
       "characters but NCHAR is 4",
       7},
      {test::WriteScratch("nexus_open/taxa_only.nex",
                          "#NEXUS\nBEGIN TAXA;\n DIMENSIONS NTAX=2;\n TAXLABELS a b;\nEND;\n"),
       "No CHARACTERS block was found in the NEXUS file", -1},
      {test::WriteScratch("nexus_open/no_header.nex", "BEGIN DATA;\nEND;\n"),
       "Line 1, Column 1 - Nexus files must begin with the #NEXUS command", 1},
  };
  std::string brokenMessage;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    Dialogs.Clear();
    Host.Opened.clear();
    // Each round installs its own sentinel and compares with that address, so a set swapped for
    // one with equal content would still be noticed.
    TD_InputSeqData* sentinel = InstallSentinel();
    EXPECT_FALSE(DoOpenDataFile(c.Path, false));
    EXPECT_EQ(D_InputSeqData, sentinel);
    EXPECT_EQ(D_InputSeqData->GetTaxaName(0), "sentinel_a");
    // The parser may add the detail of a failed block on further lines.
    EXPECT_EQ(LastMessage().substr(0, c.Message.size()), c.Message) << LastMessage();
    // The host is asked to show the faulty file, at the reported line or at -1 when the message
    // carries no position.
    EXPECT_EQ(Host.Opened, c.Path);
    EXPECT_EQ(Host.OpenedLine, c.Line);
    EXPECT_NE(Host.ActiveDataFileName, c.Path);
    if (c.Line == 7) brokenMessage = LastMessage();
  }
  EXPECT_NE(brokenMessage.find("has 3 characters but NCHAR is 4"), std::string::npos) << brokenMessage;
}

// Skips DoOpenDataFile: the test parses the file itself and passes the parser on. The hand-over
// takes the unique_ptr, so file is empty afterwards.
TEST_F(NexusOpenTest, AParsedFileIsHandedToTheActiveDataSet) {
  auto file = std::make_unique<TNexusFile>(false);
  file->SetFilename(test::FixturePath("foreign/dna_biopython.nexus"));
  ASSERT_TRUE(file->Parse());
  ASSERT_TRUE(HandNexusDataToActiveDataSet(std::move(file), false));
  ExpectActiveDataHold("foreign/dna_biopython.nexus");

  // A file without matrix installs nothing and says why.
  TD_InputSeqData* sentinel = InstallSentinel();
  // This parser was never given a file name nor run, so it holds no matrix and ends in the same
  // message as the taxa-only file above.
  EXPECT_FALSE(HandNexusDataToActiveDataSet(std::make_unique<TNexusFile>(false), false));
  EXPECT_EQ(D_InputSeqData, sentinel);
  EXPECT_EQ(LastMessage(), "No CHARACTERS block was found in the NEXUS file");
}

}  // namespace
}  // namespace zova
