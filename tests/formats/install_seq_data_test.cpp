/*
 * Checks the step that turns parsed sequences into the global active data set D_InputSeqData.
 * Install reads a text in the program's own format and passes the reader to
 * ActivateParsedSequenceData, while other tests call InstallSequenceData or ActivateFastaData
 * directly. A recording host takes the place of the windows and scripted dialogs answer the
 * questions, so the tests can compare both the data and the exact order of window calls. Data left
 * active by one install are still there for the next unless a test frees them.
 */
#include "formats/install_seq_data.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/genetic_codes.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "formats/data_file_info.h"
#include "formats/fasta_reader.h"
#include "formats/open_data_file.h"
#include "formats/own_format_test_support.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using own_format_test::ErrorOf;
using own_format_test::SeqReader;

// Records what the installation asks of the windows; answers the
// genetic-code dialog as told.
class TRecordingInstallHost : public ISeqDataInstallHost {
 public:
  // Registers itself and remembers the host it replaces; the destructor puts that one back. Nested
  // hosts must therefore end in reverse order of creation.
  TRecordingInstallHost() : FPrevious(SetSeqDataInstallHost(this)) {}
  ~TRecordingInstallHost() override { SetSeqDataInstallHost(FPrevious); }

  void CreateTaxaGpsDlg() override { Calls.push_back("TaxaGpsDlg"); }
  void CreateGeneDomainDlg() override { Calls.push_back("GeneDomainDlg"); }
  void CreateSeqDataExplorerViewState() override { Calls.push_back("ViewState"); }
  // The caption is stored with the call, so one comparison checks order and title together.
  void CreateSeqDataExplorer(const std::string& Caption) override { Calls.push_back("Explorer " + Caption); }
  void InitializeSeqDataExplorer() override { Calls.push_back("InitExplorer"); }
  void InitializeSeqDataExplorerViewState() override { Calls.push_back("InitViewState"); }
  void FreeSeqDataExplorers() override { Calls.push_back("Free"); }
  void ShowLargeDataInfo(const std::string&) override { Calls.push_back("LargeDataInfo"); }
  bool ShowGeneticCodeDialog() override {
    // Recorded before the throw, so a failing dialog still shows up in Calls.
    Calls.push_back("GeneticCodeDialog");
    if (CodeDialogFails) throw EZovaError("the genetic-code dialog failed");
    return CodeDialogAnswer;
  }

  std::vector<std::string> Calls;
  // False stands for a user who cancels the genetic-code dialog.
  bool CodeDialogAnswer = true;
  bool CodeDialogFails = false;

 private:
  // Only put back, not deleted, by this class.
  ISeqDataInstallHost* FPrevious;
};

class InstallSeqDataTest : public ::testing::Test {
 protected:
  void SetUp() override { FPreviousOpener = SetDataFileOpenerHost(&Opener); }
  void TearDown() override {
    // Runs while the Host and Opener members still exist and are registered, so anything the
    // freeing asks of them reaches a live object.
    FreeActiveSeqData();
    SetDataFileOpenerHost(FPreviousOpener);
  }

  // Reads Text and installs it.
  bool Install(const std::string& Text, bool CreateExplorers = true, TSnTokenCode GivenType = snNoToken) {
    // Follows the reader's required order: ReadHeader finds out whether there is a format
    // statement, and only without one does GivenType set the data type, which must be known before
    // ReadData. The file name is a label for the caption and the data set; the content comes from
    // Text.
    auto r = SeqReader(Text);
    r->FDataFileName = "/data/apes.zov";
    r->ReadHeader();
    if (!r->FFormatSeen) r->FDataType = GivenType;
    r->ReadData();
    return ActivateParsedSequenceData(*r, &Progress, CreateExplorers);
  }

  TScopedRecordingDialogs Dialogs;
  TRecordingInstallHost Host;
  TDefaultDataFileOpenerHost Opener;
  TSilentReaderProgress Progress;

 private:
  IDataFileOpenerHost* FPreviousOpener = nullptr;
};

TEST_F(InstallSeqDataTest, OwnFormatDataBecomeTheActiveDataSet) {
  // Covers the ways to describe a taxon in braces: named fields, values by position (group, then
  // species), and a lone group. Spaces within a sequence do not count, so each taxon has six
  // sites.
  ASSERT_TRUE(
      Install("#zova !Title Apes; !Description Four apes; !Format DataType=DNA Missing=N Indel=-;\n"
              "!Gene=g1;\n"
              "#Homo_{group=Hominini|species=Homo_sapiens|country=Kenya|year=1999} ACG TAC\n"
              "#Pan{Hominini|Pan_paniscus} A.G TA.\n"
              "#Gorilla ACG T-C\n"
              "#Pongo{outgroup} nCG TAA\n"
              "!Label a_b_cc;\n",
              true, snNucleotide));
  ASSERT_NE(D_InputSeqData, nullptr);
  TD_InputSeqData& d = *D_InputSeqData;
  EXPECT_EQ(d.GetDataFileName(), "/data/apes.zov");
  EXPECT_EQ(d.GetNoOfTaxa(), 4);
  EXPECT_EQ(d.GetNoOfSites(), 6);
  EXPECT_TRUE(d.GetIsNuc());
  EXPECT_FALSE(d.GetIsAmino());
  EXPECT_FALSE(d.GetIsCoding());
  // The statement says N, but the symbol is kept in lower case.
  EXPECT_EQ(d.GetMissSym(), 'n');
  EXPECT_EQ(d.GetGapSym(), '-');
  EXPECT_EQ(d.GetIdenSym(), '.');
  const TAllOtuInfo& taxa = *d.GetOtuInfos();
  EXPECT_FALSE(taxa.IsDirty);
  // The underscore before the brace is dropped from the name, and those inside a species name
  // become spaces.
  EXPECT_EQ(taxa[0]->GetName(), "Homo");
  EXPECT_EQ(taxa[0]->GetGpName(), "Hominini");
  EXPECT_EQ(taxa[0]->GetSpName(), "Homo sapiens");
  EXPECT_EQ(taxa[0]->GetCountry(), "Kenya");
  EXPECT_EQ(taxa[0]->GetYear(), 1999);
  EXPECT_EQ(taxa[1]->GetSpName(), "Pan paniscus");
  // Each "." takes the base of the first taxon at that site: "A.GTA." against "ACGTAC" gives
  // "ACGTAC".
  EXPECT_EQ(std::string(taxa[1]->GetSequence()), "ACGTAC");
  EXPECT_EQ(std::string(taxa[2]->GetSequence()), "ACGT-C");
  // The group name "outgroup" alone marks the taxon as an outgroup member.
  EXPECT_TRUE(taxa[3]->IsOutgroupMember);
  EXPECT_EQ(taxa[3]->GetGpName(), "outgroup");
  EXPECT_EQ(taxa[3]->Id, 3);
  EXPECT_TRUE(taxa[3]->IsUsed);
  ASSERT_EQ(d.GetNoOfDomains(), 1);
  EXPECT_EQ(d.GetAllDomainInfo()->GetDomainInfo(0)->Name, "g1 data");
  EXPECT_FALSE(d.GetDomainMarks()->IsDirty);
  EXPECT_EQ(d.GetDomainMarks()->GetOwnSiteMark(0), 'a');
  // In the label "a_b_cc" an underscore means an unmarked site, stored as a space, so sites 0 to 5
  // hold a, space, b, space, c, c.
  EXPECT_EQ(d.GetDomainMarks()->GetOwnSiteMark(1), ' ');
  EXPECT_EQ(d.GetDomainMarks()->GetOwnSiteMark(5), 'c');
  // The whole list is compared, so an extra, missing or reordered window call fails. The caption
  // shows the file name without its folder.
  EXPECT_EQ(Host.Calls, (std::vector<std::string>{"TaxaGpsDlg", "GeneDomainDlg", "ViewState",
                                                  "Explorer Z12: Sequence Data Explorer (apes.zov)", "InitExplorer",
                                                  "InitViewState"}));
  EXPECT_EQ(Opener.DataTitle, "Apes");
  EXPECT_EQ(Opener.DataDescription, "Four apes");
  EXPECT_EQ(Progress.LastPercent, 100);
  EXPECT_TRUE(Dialogs.Shown().empty());  // a format statement: no question
}

TEST_F(InstallSeqDataTest, WithoutExplorersOnlyTheViewStateIsMade) {
  ASSERT_TRUE(Install("#zova !Title t; !Format DataType=Protein;\n#a MKV\n#b MKL\n", false));
  // The two dialogs and the explorer are left out, but this path still makes the view state.
  EXPECT_EQ(Host.Calls, (std::vector<std::string>{"ViewState"}));
  EXPECT_TRUE(D_InputSeqData->GetIsAmino());
}

TEST_F(InstallSeqDataTest, NucleotideDataWithoutFormatStatementAskWhetherTheyCode) {
  // Yes, then a cancelled genetic code: without a format statement the data end non-coding.
  Dialogs.PushReply(mrYes);
  // The user says the data code for protein but then cancels the choice of a code.
  Host.CodeDialogAnswer = false;
  ASSERT_TRUE(Install("#zova !Title t;\n#a ATGAAA\n#b ATGAAG\n", true, snNucleotide));
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, ProteinCodingQuestion);
  EXPECT_FALSE(D_InputSeqData->GetIsCoding());
  const TDomainInfo* data = D_InputSeqData->GetAllDomainInfo()->GetDomainInfo(0);
  EXPECT_FALSE(data->IsCoding);
  // -1 marks a domain without a codon start.
  EXPECT_EQ(data->CodonStart, -1);
  // Gives the second half an empty start, so its results cannot come from the first data set.
  FreeActiveSeqData();

  // Yes and OK: coding with the chosen (standard) code.
  Dialogs.Clear();
  Dialogs.PushReply(mrYes);
  Host.CodeDialogAnswer = true;
  ASSERT_TRUE(Install("#zova !Title t;\n#a ATGAAA\n#b ATGAAG\n", true, snNucleotide));
  EXPECT_TRUE(D_InputSeqData->GetIsCoding());
  EXPECT_EQ(D_InputSeqData->GetCodeName(), GetDefaultCodeTableName(0));
  EXPECT_EQ(D_InputSeqData->GetCodeTable(), GetStandardGeneticCode());
}

// With a format statement the coding question is not asked, since the gene itself says it codes.
// The dialog appears because no code table is named, and cancelling it leaves the data coding,
// unlike in the test above.
TEST_F(InstallSeqDataTest, ACancelledGeneticCodeKeepsCodingGenesOfAFormattedFile) {
  Host.CodeDialogAnswer = false;
  ASSERT_TRUE(Install("#zova !Title t; !Format DataType=DNA;\n!Gene=g property=coding;\n#a ATGAAA\n#b ATGAAG\n"));
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "GeneticCodeDialog"), 1);
  EXPECT_TRUE(D_InputSeqData->GetIsCoding());
}

TEST_F(InstallSeqDataTest, TheFilesCodeTableIsUsedWhenKnown) {
  ASSERT_TRUE(
      Install("#zova !Title t; !Format DataType=DNA CodeTable=vertebrate_mitochondrial;\n!Gene=g property=coding;\n"
              "#a ATGAAA\n#b ATGAAG\n"));
  EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "GeneticCodeDialog"), 0);
  // The name is found regardless of letter case, and the data set gets the table's own spelling.
  EXPECT_EQ(D_InputSeqData->GetCodeName(), "Vertebrate_Mitochondrial");
  EXPECT_EQ(D_InputSeqData->GetCodeTable(), GetVertebrateMtGeneticCode());
  FreeActiveSeqData();

  // An unknown one is reported, then the user chooses.
  Host.Calls.clear();
  ASSERT_TRUE(Install(
      "#zova !Title t; !Format DataType=DNA CodeTable=Martian;\n!Gene=g property=coding;\n#a ATGAAA\n#b ATGAAG\n"));
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Code Table : Martian was not found.");
  EXPECT_EQ(std::count(Host.Calls.begin(), Host.Calls.end(), "GeneticCodeDialog"), 1);
}

TEST_F(InstallSeqDataTest, AFailedInstallationLeavesTheActiveDataAlone) {
  ASSERT_TRUE(Install("#zova !Title first; !Format DataType=DNA;\n#a ACGT\n#b ACGA\n"));
  // Kept to compare the pointer: the same object must stay active, not an equal copy.
  TD_InputSeqData* first = D_InputSeqData;
  // Removes the calls of the successful first installation, so the final list shows the failed one
  // alone.
  Host.Calls.clear();
  TSeqDataToInstall data;
  data.DataType = snNucleotide;
  data.NoOfTaxa = 2;
  data.NoOfSites = 4;
  data.SetUpTaxon = [](int32_t i, TOtuInfo& Info) { Info.SetName("t" + std::to_string(i)); };
  data.FillSequence = [](int32_t i, char* Buffer) {
    // Fails on the second taxon, when the first has already been filled, so a half-built data set
    // has to be thrown away.
    if (i == 1) throw EZovaError("cannot read taxon 2");
    // Writes exactly NoOfSites bytes, with no terminating zero.
    std::memcpy(Buffer, "ACGT", 4);
  };
  // The exception does not reach the caller; it becomes a false result and a dialog with its
  // message.
  EXPECT_FALSE(InstallSequenceData(data, &Progress, true));
  EXPECT_EQ(D_InputSeqData, first);
  ASSERT_FALSE(Dialogs.Shown().empty());
  EXPECT_EQ(Dialogs.Shown().back().Msg, "cannot read taxon 2");
  // No window is created for data that never became active.
  EXPECT_EQ(Host.Calls, (std::vector<std::string>{"Free"}));
}

TEST_F(InstallSeqDataTest, TheLargeDataSwitchStaysWithTheDataThatRemainActive) {
  auto large = TD_InputSeqData::CreateWithoutGUI();
  large->SetIsNuc(true);
  // 40,001 sites times 50,000 taxa is 2,000,050,000 bases, just over the limit of 2,000,000,000.
  large->SetNoOfSites(40001);
  large->SetNoOfTaxa(50000);
  large->Initialize();
  // Ownership moves to the active slot, so large must not be used afterwards. Activating the set
  // also turns the switch on, as the next line confirms.
  SetActiveSeqData(std::move(large));
  ASSERT_TRUE(DataHost().GetExplorersDisabledForLargeData());
  const std::string coding = "#zova !Title t; !Format DataType=DNA;\n!Gene=g property=coding;\n#a ATGAAA\n#b ATGAAG\n";
  // Small data that fail after their size was judged leave the large set and its switch.
  Host.CodeDialogFails = true;
  // The failure comes from the genetic-code dialog, which this coding gene without a code table
  // makes necessary.
  EXPECT_FALSE(Install(coding));
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 50000);
  EXPECT_TRUE(DataHost().GetExplorersDisabledForLargeData());
  // Opened over it, they switch the explorers on.
  Host.CodeDialogFails = false;
  // Two taxa with six sites are far below the limit, so replacing the large set lifts the switch.
  ASSERT_TRUE(Install(coding));
  EXPECT_FALSE(DataHost().GetExplorersDisabledForLargeData());
}

TEST_F(InstallSeqDataTest, FastaDataAreInstalledFromTheReadersBuffers) {
  TDataFileInfo info("/data/seqs.fas");
  info.SetDataType(snNucleotide);
  info.SetGapSymbol('-');
  info.SetMissingBaseSymbol('?');
  info.SetIdenticalBaseSymbol('.');
  TFastaAlignment alignment;
  for (const auto& [name, seq] : {std::pair{"one", "ACGTAC"}, std::pair{"two", "ACGTTC"}}) {
    alignment.Names.push_back(name);
    // Six bases and the terminating zero. The memcpy below copies all seven, so the literals must
    // be exactly six characters long.
    auto buffer = std::make_unique<char[]>(7);
    std::memcpy(buffer.get(), seq, 7);
    alignment.Sequences.push_back(std::move(buffer));
  }
  alignment.SiteCount = 6;
  Dialogs.PushReply(mrNo);  // not protein-coding
  // The last argument is false, and here, unlike with the own format, not even a view state is
  // made.
  ASSERT_TRUE(ActivateFastaData(info, alignment, &Progress, false));
  EXPECT_EQ(Dialogs.Shown().size(), 1u);  // asked without regard to a format statement
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 2);
  EXPECT_EQ(std::string(D_InputSeqData->GetOtuInfos()->GetOtuInfo(1)->GetSequence()), "ACGTTC");
  EXPECT_EQ(D_InputSeqData->GetOtuInfos()->GetOtuInfo(1)->GetGpName(), "");
  // The buffers are moved, not copied, so the alignment no longer holds its sequences after a
  // successful call.
  EXPECT_EQ(alignment.Sequences[0], nullptr);  // handed over
  EXPECT_EQ(Opener.DataTitle, "fasta file");
  EXPECT_EQ(Host.Calls, std::vector<std::string>{});  // no explorer, no view state
}

// The limit itself is still allowed. 50,000 * 50,000 is 2,500,000,000, more than a signed 32-bit
// integer holds, so the product needs a wider type.
TEST(InstallSeqDataLimits, LargeDataDisableTheExplorersOutsideDeveloperModes) {
  EXPECT_FALSE(ExceedsLargeDataLimit(40000, 50000));  // exactly 2,000,000,000 bases
  EXPECT_TRUE(ExceedsLargeDataLimit(50000, 50000));
  EXPECT_TRUE(ExceedsLargeDataLimit(1, 2000000001));
  // The two switches are global and set one at a time, which shows that either alone lifts the
  // limit. Each must be reset, or later tests in the same process would run with it.
  IsDeveloper = true;
  EXPECT_FALSE(ExceedsLargeDataLimit(50000, 50000));
  IsDeveloper = false;
  IsPrototyper = true;
  EXPECT_FALSE(ExceedsLargeDataLimit(50000, 50000));
  IsPrototyper = false;
  // Counts are shown with thousands separators, and the data type appears both in the table and in
  // the closing sentence.
  EXPECT_EQ(LargeDataInfoText("Nucleotide (Non-coding)", 50000, 50000),
            "    The Sequence Data Explorer is disabled because the size of the active dataset exceeds it's "
            "capacity.\n\n"
            "    No. of Taxa:  50,000\n"
            "    No. of Sites: 50,000\n"
            "    Data Type:    Nucleotide (Non-coding)\n\n"
            "    The active data is currently stored in memory and analyses can still be run using the active "
            "Nucleotide (Non-coding) data.");
}

}  // namespace
}  // namespace zova
