/*
 * Runs the composition, codon usage and pair frequency reports on tiny alignments whose results
 * can be worked out by hand. A report writes the same figures twice, as text lines into Results
 * and as cells into a TExcelWrite, and the tests compare both. File name and title come from the
 * installed data host. The choice of sites and of spreadsheet output comes from the explorer in
 * VS_SeqDataExplorer, or from a view passed to the call, so the fixture installs the host before a
 * test and resets both globals after it.
 */
#include "data/composition_stats.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/genetic_codes.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "data/seq_data_builders.h"
#include "platform/recording_dialogs.h"
#include "table_writer/excel_write.h"

namespace zova {
namespace {

using namespace testing_data;

// The explorer's view state with the choices the reports read.
class TStatsExplorerState : public TSeqDataExplorerState, public ICompositionStatsExplorerState {
 public:
  // The three getters hand out the public fields below, so a test changes what a report sees by
  // assigning to them.
  bool GetUseOnlyHighlightedSites() const override { return OnlyHighlighted; }
  std::string GetHighlightCountText() const override { return CountText; }
  bool IsXLS() const override { return XLS; }
  bool OnlyHighlighted = false;
  std::string CountText;
  // Read by the codon usage report, which creates its own writer and turns spreadsheet output on
  // accordingly.
  bool XLS = true;
};

// The text of a cell, or a number in its shortest form; "" for an empty cell.
std::string Cell(const TExcelWrite& XL, int Sheet, uint32_t Row, uint32_t Col) {
  // A missing sheet and a missing cell both give an empty text, so a wrong index shows up as a
  // failed comparison and not as a crash.
  const TWorksheet* sheet = XL.Workbook().GetWorksheetByIndex(static_cast<size_t>(Sheet));
  const TWorksheetCell* cell = sheet ? sheet->FindCell(Row, Col) : nullptr;
  if (!cell) return {};
  // Numbers are compared by stored value, not by displayed digits: a cell shown as 40.0 comes back
  // as 40.
  if (cell->Content == TCellContent::ccNumber) return fmt::format("{}", cell->Number);
  return sheet->GetCellText(Row, Col);
}

// Prepares a writer the way the reports expect it. The tables then land on sheet 0, and the "Info"
// sheet added here is sheet 1, with the notes on file, sites and units.
std::unique_ptr<TExcelWrite> MakeWriter(const std::string& Title) {
  auto xl = std::make_unique<TExcelWrite>(Title);
  xl->SetIsExcelOutput(true);
  xl->AddWorksheet("Info");
  return xl;
}

class CompositionStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host.DataFileName = "/data/dir/sample.zov";
    Host.DataTitle = "Sample data";
    // SetDataHost hands back the host installed before. It is kept because the new one is a member
    // of this fixture and must not stay installed after it.
    FPrevious = SetDataHost(&Host);
  }
  void TearDown() override {
    SetDataHost(FPrevious);
    // The explorer a test installs is a local of its body, so the global pointer must not be
    // carried into the next test.
    VS_SeqDataExplorer = nullptr;
  }
  std::vector<std::string> Lines() const { return Results.ToVector(); }

  TDefaultDataHost Host;
  TScopedRecordingDialogs Dialogs;
  TStringList Results;

 private:
  IDataHost* FPrevious = nullptr;
};

const std::vector<std::string> CompositionHeader = {"",
                                                    "Data Filename: sample.zov",
                                                    "Data Title: Sample data",
                                                    "Nucleotide Frequencies",
                                                    "Sites Used: All selected",
                                                    "All frequencies are given in percent."};

// Takes A by value, so the shared header constant stays as it is.
std::vector<std::string> Join(std::vector<std::string> A, const std::vector<std::string>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// ---- Nucleotide composition ----

TEST_F(CompositionStatsTest, NucleotideCompositionByHand) {
  auto data = MakeSeqDataOf({"AACGT", "AAC-T"});
  data->Initialize();
  auto xl = MakeWriter("Nucleotide Composition");
  StatNucComposition(*data, Results, *xl, "");
  // t1: T1 C1 A2 G1; t2: T1 C1 A2 (the gap is not counted); average T1 C1 A2 G0.5.
  EXPECT_EQ(Lines(), Join(CompositionHeader,
                          {"Independent Sites", "          T(U)   C     A     G    Total ",
                           "t1        20.0  20.0  40.0  20.0     5 ", "t2        25.0  25.0  50.0   0.0     4 ",
                           "Avg.      22.2  22.2  44.4  11.1     4.5", "", ""}));
  EXPECT_EQ(Cell(*xl, 0, 0, 0), "Independent Sites");
  EXPECT_EQ(Cell(*xl, 0, 1, 1), "T(U)");
  EXPECT_EQ(Cell(*xl, 0, 2, 0), "t1");
  EXPECT_EQ(Cell(*xl, 0, 2, 3), "40");
  EXPECT_EQ(Cell(*xl, 0, 2, 5), "5");
  // The average row is built from mean counts and not from mean percentages. The mean total is (5
  // + 4) / 2 = 4.5, so T is 1 / 4.5 = 22.2 %, where the mean of 20 and 25 would be 22.5.
  EXPECT_EQ(Cell(*xl, 0, 4, 5), "4.5");
  // The cells keep the whole percentages (1 of 4.5 bases is 200/9 %) and
  // show, in the workbook and in CSV, the digits the report shows.
  EXPECT_DOUBLE_EQ(xl->Workbook().GetWorksheetByIndex(0)->FindCell(4, 1)->Number, 200.0 / 9);
  // The group name's row is padded with commas to the six columns of the table.
  EXPECT_EQ(xl->GetCSVText(),
            "Independent Sites,,,,,\n,T(U),C,A,G,Total\nt1,20.0,20.0,40.0,20.0,5\n"
            "t2,25.0,25.0,50.0,0.0,4\nAvg.,22.2,22.2,44.4,11.1,4.5\n");
  EXPECT_EQ(Cell(*xl, 1, 0, 1), "sample.zov");
  EXPECT_EQ(Cell(*xl, 1, 2, 0), "Nucleotide Frequencies");
  EXPECT_EQ(Cell(*xl, 1, 3, 0), "Sites Used:");
  EXPECT_EQ(Cell(*xl, 1, 4, 0), "All frequencies are given in percent.");
}

TEST_F(CompositionStatsTest, CodingGroupsShowTheThreePositions) {
  auto data = MakeCodingData({"ATGGCT", "ATGGCA"});
  // An unused taxon gets no row. With one taxon left the average row goes too, which leaves five
  // lines after the header: group name, column names, t1 and two empty lines.
  data->GetOtuInfos()->GetOtuInfo(1)->IsUsed = false;
  auto xl = MakeWriter("Nucleotide Composition");
  StatNucComposition(*data, Results, *xl, "");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), CompositionHeader.size() + 5);
  // A coding group repeats the five columns for each codon position. ATGGCT has A and G at first
  // positions, T and C at second, G and T at third, hence 50.0 twice and a total of 2 in each
  // block.
  EXPECT_EQ(lines[6], "Domain: gene");
  EXPECT_EQ(lines[7],
            "          T(U)   C     A     G    Total  T-1   C-1   A-1   G-1  Pos #1  T-2   C-2   A-2   G-2  Pos #2 "
            " T-3   C-3   A-3   G-3  Pos #3 ");
  // One used taxon: no average row.
  EXPECT_EQ(lines[8],
            "t1        33.3  16.7  16.7  33.3     6   0.0   0.0  50.0  50.0     2  50.0  50.0   0.0   0.0     2 "
            " 50.0   0.0   0.0  50.0     2 ");
  EXPECT_EQ(Cell(*xl, 0, 1, 6), "T-1");
  EXPECT_EQ(Cell(*xl, 0, 1, 10), "Pos #1");
}

TEST_F(CompositionStatsTest, SeveralGroupsAddAnAllTableAndUnusedDomainsAreLeftOut) {
  auto data = MakeSeqDataOf({"AACGGTTT", "CCCCCCCC"});
  // Domain bounds count from 0 and include both ends: d1 covers AAC, and "off", whose last
  // argument marks it unused, takes the final TT out of the report.
  AddDomains(*data, {{0, 2, false, "d1"}, {6, 7, false, "off", "", 0, false}});
  data->Initialize();
  data->GetOtuInfos()->GetOtuInfo(1)->IsUsed = false;
  auto xl = MakeWriter("Nucleotide Composition");
  // Sites 3 to 5 belong to no domain and form "Independent Sites" with GGT. The "All" table adds
  // the counts of both groups, T1 C1 A2 G2 of 6, so the TT of the unused domain is missing there
  // too.
  StatNucComposition(*data, Results, *xl, "");
  EXPECT_EQ(
      Lines(),
      Join(CompositionHeader,
           {"Domain: d1", "          T(U)   C     A     G    Total ", "t1         0.0  33.3  66.7   0.0     3 ",
            "Independent Sites", "          T(U)   C     A     G    Total ", "t1        33.3   0.0   0.0  66.7     3 ",
            "          T(U)   C     A     G    Total ", "All       16.7  16.7  33.3  33.3     6 ", "", ""}));
}

TEST_F(CompositionStatsTest, HighlightedSitesOnlyWhenTheExplorerAsks) {
  auto data = MakeSeqDataOf({"AAC", "AAG"});
  data->Initialize();
  TStatsExplorerState explorer;
  explorer.CurAttrDisp = zovVar;
  // This flag turns the restriction on, and CurAttrDisp selects which sites count as highlighted.
  // Only the third site varies, so t1 is left with a single C, 100 percent of a total of 1.
  explorer.OnlyHighlighted = true;
  explorer.CountText = "Variable: 1/3";
  VS_SeqDataExplorer = &explorer;
  auto xl = MakeWriter("Nucleotide Composition");
  StatNucComposition(*data, Results, *xl, "");
  const auto lines = Lines();
  // The explorer's count text is taken over as it stands and replaces "All selected".
  EXPECT_EQ(lines[4], "Sites Used: Variable: 1/3");
  EXPECT_EQ(lines[8], "t1         0.0 100.0   0.0   0.0     1 ");
  EXPECT_EQ(Cell(*xl, 1, 3, 1), "Variable: 1/3");
}

TEST_F(CompositionStatsTest, CancellingTheNucleotideReportKeepsTheTextWithoutAWorkbook) {
  auto data = MakeSeqDataOf({"AACGT", "AAC-T"});
  data->Initialize();
  // Starts from the current settings and replaces just the cancel callback, which now answers yes
  // at its first call.
  TCompositionStatsView stopping = CurrentCompositionStatsView();
  stopping.CheckCancel = [](int32_t, const std::string&) { return true; };
  auto xl = MakeWriter("Nucleotide Composition");
  EXPECT_NO_THROW(StatNucComposition(*data, Results, *xl, "", &stopping));
  // The nucleotide report returns normally when cancelled. Its header lines stay in Results, and
  // turning spreadsheet output off tells the caller that there is no workbook to show.
  EXPECT_FALSE(xl->IsExcelOutput());
  EXPECT_EQ(Lines(), CompositionHeader);

  // Enough work for the amino-acid report to ask.
  auto protein = MakeSeqDataOf({std::string(60, 'A'), std::string(60, 'C')}, false);
  protein->Initialize();
  // The first report's header lines are still in Results.
  Results.Clear();
  auto amino = MakeWriter("Amino Acid Composition");
  try {
    // Unlike the nucleotide report, this one leaves by an exception. The EAbort handler comes
    // first, so an abort fails the test even if it would match EZovaError as well.
    StatAminoAcidComposition(*protein, Results, *amino, "", &stopping);
    FAIL() << "not cancelled";
  } catch (const EAbort&) {
    FAIL() << "the amino-acid report raises a plain error";
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "user cancelled");
  }
  EXPECT_FALSE(amino->IsExcelOutput());
}

// ---- Amino-acid composition ----

TEST_F(CompositionStatsTest, AminoAcidCompositionByHand) {
  auto data = MakeSeqDataOf({"ACDA", "AAAA", "XBZ*"}, false);
  data->Initialize();
  // The third sequence consists of symbols outside the twenty columns. As it is unused, it adds
  // neither a row nor anything to the average.
  data->GetOtuInfos()->GetOtuInfo(2)->IsUsed = false;
  auto xl = MakeWriter("Amino Acid Composition");
  StatAminoAcidComposition(*data, Results, *xl, "");
  // Column names are in the order of the one-letter codes, A, C, D, E and so on. Three letters and
  // three blanks make the six characters that a figure such as " 0.00 " fills.
  std::string header = std::string(9, ' ');
  for (const char* code : {"Ala", "Cys", "Asp", "Glu", "Phe", "Gly", "His", "Ile", "Lys", "Leu",
                           "Met", "Asn", "Pro", "Gln", "Arg", "Ser", "Thr", "Val", "Trp", "Tyr"})
    header += std::string(code) + "   ";
  header += "Total";
  std::string zeros;
  // Only Ala, Cys and Asp occur, which leaves 17 of the 20 columns at zero.
  for (int i = 0; i < 17; ++i) zeros += " 0.00 ";
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[3], "Amino acid Frequencies");
  EXPECT_EQ(lines[6], "Independent Sites");
  EXPECT_EQ(lines[7], header);
  EXPECT_EQ(lines[8], "t1       50.00 25.00 25.00 " + zeros + "    4 ");
  // 100 percent is written in full, one character wider than its column.
  EXPECT_EQ(lines[9], "t2       100.00  0.00  0.00 " + zeros + "    4 ");
  // Mean counts are Ala 3, Cys 0.5 and Asp 0.5 of 4, so 75, 12.5 and 12.5 percent.
  EXPECT_EQ(lines[10], "Avg      75.00 12.50 12.50 " + zeros + "    4 ");
  EXPECT_EQ(Cell(*xl, 0, 0, 0), "All frequencies are given in percent.");
  EXPECT_EQ(Cell(*xl, 0, 2, 1), "Ala");
  // The worksheet labels the row "Avg." while the text report writes "Avg" without the dot. Its
  // row 5 follows the note, the group name, the column names and two taxa.
  EXPECT_EQ(Cell(*xl, 0, 5, 0), "Avg.");
  EXPECT_EQ(Cell(*xl, 0, 5, 1), "75");
  // CSV shows the two decimals of the text.
  const std::string csv = xl->GetCSVText();
  std::string avg = "\nAvg.,75.00,12.50,12.50";
  for (int i = 0; i < 17; ++i) avg += ",0.00";
  // The leading line break ties the match to the start of a row, and the final ",4" to its last
  // cell.
  EXPECT_NE(csv.find(avg + ",4\n"), std::string::npos) << csv;
}

// ---- Codon usage ----

TEST_F(CompositionStatsTest, CodonUsageWithRelativeSynonymousCodonUsage) {
  // Codons of t1: TTT TTT TTC TAA; of t2: TTT CTG TTA TAG.
  auto data = MakeCodingData({"TTTTTTTTCTAA", "TTTCTGTTATAG"});
  data->SetCodeName("Standard");
  TStatsExplorerState explorer;
  VS_SeqDataExplorer = &explorer;
  Results.Add("old line");
  // Passed in empty, because this report creates the writer itself and hands it back through the
  // reference.
  std::unique_ptr<TExcelWrite> xl;
  StatCodonUsage(*data, Results, xl, "");
  ASSERT_NE(xl, nullptr);
  const auto lines = Lines();
  const std::vector<std::string> head = {"",
                                         "Codon Usage",
                                         "Code Table: Standard",
                                         "Codons Used: All selected",
                                         "No. of sequences used: 2",
                                         "Sequences used",
                                         "  t1",
                                         "  t2",
                                         "All frequencies are averages over all taxa.",
                                         "Relative synonymous codon usage is given in parentheses",
                                         "following the codon frequency",
                                         "",
                                         "Domain: gene"};
  ASSERT_GE(lines.size(), head.size() + 20);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(head.size())), head);
  const size_t t = head.size();
  // Averages: TTT 1.5, TTC 0.5 (RSCU 1.5, 0.5); TTA and CTG 0.5 of six Leu codons (3.0);
  // TAA and TAG 0.5 of three stops (1.5).
  EXPECT_EQ(lines[t], "UUU(F) 1.5(1.50) | UCU(S) 0.0(0.00) | UAU(Y) 0.0(0.00) | UGU(C) 0.0(0.00) | ");
  EXPECT_EQ(lines[t + 1], "UUC(F) 0.5(0.50) | UCC(S) 0.0(0.00) | UAC(Y) 0.0(0.00) | UGC(C) 0.0(0.00) | ");
  // Relative usage is a codon's count divided by the mean count of its family. The six Leu codons
  // add up to 1.0, so UUA has 0.5 / (1 / 6) = 3.00. The three stops also add up to 1.0, giving 0.5
  // / (1 / 3) = 1.50.
  EXPECT_EQ(lines[t + 2], "UUA(L) 0.5(3.00) | UCA(S) 0.0(0.00) | UAA(*) 0.5(1.50) | UGA(*) 0.0(0.00) | ");
  // An empty line follows each block of four rows sharing a first base. CUG is the last row of the
  // second block, 5 + 3 = 8 lines down, and the codon average comes after four such blocks, at 20.
  EXPECT_EQ(lines[t + 4], "");
  EXPECT_EQ(lines[t + 8], "CUG(L) 0.5(3.00) | CCG(P) 0.0(0.00) | CAG(Q) 0.0(0.00) | CGG(R) 0.0(0.00) | ");
  EXPECT_EQ(lines[t + 20], "Average# codons=     4 ");
  EXPECT_EQ(lines.back(), "");

  // Worksheet 0: the two notes, an empty row, the group name, the header row, the table.
  EXPECT_EQ(Cell(*xl, 0, 0, 0), "All frequencies are averages over all taxa.");
  EXPECT_EQ(Cell(*xl, 0, 3, 0), "Domain: gene");
  // A codon takes three columns, name, count and relative usage, so the next name column is 3.
  EXPECT_EQ(Cell(*xl, 0, 4, 3), "Codon");
  EXPECT_EQ(Cell(*xl, 0, 5, 0), "UUU(F)");
  EXPECT_EQ(Cell(*xl, 0, 5, 1), "1.5");
  EXPECT_EQ(Cell(*xl, 0, 7, 2), "3");
  // The worksheet has no empty rows between the blocks: 16 rows from row 5 on put the codon
  // average at row 21.
  EXPECT_EQ(Cell(*xl, 0, 21, 0), "Average# codons=4");
  EXPECT_EQ(Cell(*xl, 1, 0, 0), "Codon Usage");
  EXPECT_EQ(Cell(*xl, 1, 3, 1), "2");
}

TEST_F(CompositionStatsTest, CodonUsageOfUnobservedFamiliesIsZero) {
  auto data = MakeCodingData({"ATGTGG", "ATGTGG"});
  data->GetOtuInfos()->GetOtuInfo(1)->IsUsed = false;
  std::unique_ptr<TExcelWrite> xl;
  // Leu never occurs here, so its family mean is 0. The report gives 0.00 for such codons, where a
  // plain division would be undefined.
  StatCodonUsage(*data, Results, xl, "");
  const auto lines = Lines();
  // One taxon: no averages note. Trp (one codon, observed) has RSCU 1.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "All frequencies are averages over all taxa."), 0);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "UUG(L) 0.0(0.00) | UCG(S) 0.0(0.00) | UAG(*) 0.0(0.00) | UGG(W) 1.0(1.00) | "),
            lines.end());
  EXPECT_FALSE(xl->IsExcelOutput());  // no explorer asked for a spreadsheet
}

// ---- Pair frequencies ----

TEST_F(CompositionStatsTest, PairFrequenciesByHand) {
  // Pairs per site (later taxon first): site 1 AA GA GA, site 2 CC x3, site 3 GG x3, site 4 AT TT TA.
  auto data = MakeSeqDataOf({"ACGT", "ACGA", "GCGT"});
  data->Initialize();
  // The directional report keeps 16 ordered pairs, the other one merges them to 10. AT and TA
  // occur once each: apart they are 1/3 and round to 0, merged as TA they are 2/3 and show as 1.
  for (const bool directional : {true, false}) {
    Results.Clear();
    auto xl = MakeWriter("Nuc Pair Frequencies");
    StatPairFreq(*data, Results, *xl, "", directional);
    const auto lines = Lines();
    // Sums are divided by the 3 taxon pairs. Identical pairs are 8 / 3, shown as 3. Transitions
    // and transversions are 2 / 3 each, shown as 1, and their ratio R is 1.0. The total is 12 / 3
    // = 4.0.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[3], "Nucleotide Pair Frequencies");
    EXPECT_EQ(lines[5], "No. of sequences used: 3");
    EXPECT_EQ(lines[10], "All frequencies are averages (rounded) over all taxa.");
    EXPECT_EQ(lines[12], "si = Transitionsal Pairs");
    if (directional) {
      EXPECT_EQ(lines[15],
                "Domain      ii   si   sv   R    TT   TC   TA   TG   CT   CC   CA   CG   AT   AC   AA   AG   GT   GC "
                "  GA   GG Total  Domain Info");
      EXPECT_EQ(lines[16],
                "   1. Avg    3    1    1  1.0    0    0    0    0    0    1    0    0    0    0    0    0    0    0 "
                "   1    1    4.0  Sites with no domain definition");
    } else {
      EXPECT_EQ(lines[15],
                "Domain      ii   si   sv   R    TT   TC   TA   TG   CC   CA   CG   AA   AG   GG Total  Domain Info");
      EXPECT_EQ(lines[16],
                "   1. Avg    3    1    1  1.0    0    0    1    0    1    0    0    0    1    1    4.0  Sites with no "
                "domain definition");
    }
    EXPECT_EQ(Cell(*xl, 0, 5, 0), "Domain");
    EXPECT_EQ(Cell(*xl, 0, 5, 5), "R");
    EXPECT_EQ(Cell(*xl, 0, 6, 0), "1");
    EXPECT_EQ(Cell(*xl, 0, 6, 2), "3");
    // The ratio in column 5 follows the row number, its label and the ii, si and sv counts.
    EXPECT_EQ(Cell(*xl, 0, 6, 5), "1");
  }
}

TEST_F(CompositionStatsTest, PairFrequenciesWithoutTransversionsShowNc) {
  auto data = MakeSeqDataOf({"ACGT", "ACGT"});
  data->Initialize();
  auto xl = MakeWriter("Nuc Pair Frequencies");
  StatPairFreq(*data, Results, *xl, "", false);
  const auto lines = Lines();
  // R divides transitions by transversions. Without transversions there is no divisor, so text and
  // cell both show "nc". The row is found from the end, since two empty lines close the report.
  EXPECT_EQ(lines[lines.size() - 3].substr(0, 29), "   1. Avg    4    0    0   nc");
  EXPECT_EQ(Cell(*xl, 0, 6, 5), "nc");
}

TEST_F(CompositionStatsTest, PairFrequenciesNeedTwoSequences) {
  auto data = MakeSeqDataOf({"ACGT", "ACGT"});
  data->Initialize();
  data->GetOtuInfos()->GetOtuInfo(1)->IsUsed = false;
  auto xl = MakeWriter("Nuc Pair Frequencies");
  try {
    StatPairFreq(*data, Results, *xl, "", true);
    FAIL();
  } catch (const EAbort&) {
    FAIL() << "not a cancellation";
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "You need to select at least two sequences.");
  }
  // The number of used taxa is checked before anything is written, so the text stays empty and
  // spreadsheet output is turned off.
  EXPECT_TRUE(Results.IsEmpty());
  EXPECT_FALSE(xl->IsExcelOutput());
}

TEST_F(CompositionStatsTest, CodingPairGroupsAddOneRowPerPosition) {
  auto data = MakeSeqDataOf({"ATGGCT", "ATGGCA"});
  AddDomains(*data, {{0, 5, true, "cds", "abc"}});
  data->Initialize();
  auto xl = MakeWriter("Nuc Pair Frequencies");
  StatPairFreq(*data, Results, *xl, "", false);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[15].substr(0, 9), "   1. Avg");
  EXPECT_EQ(lines[15].substr(lines[15].size() - 11), "  cds (abc)");
  EXPECT_EQ(lines[16].substr(0, 9), "    . 1st");
  EXPECT_EQ(lines[18].substr(0, 9), "    . 3rd");
  // A position row repeats the name of its domain after its own label. The domain's second text,
  // "abc", follows in parentheses.
  EXPECT_EQ(lines[18].substr(lines[18].size() - 19), "  3rd Pos cds (abc)");
}

TEST_F(CompositionStatsTest, LongestTaxonNameIsNeverLowered) {
  auto data = MakeSeqDataOf({"A", "A"});
  data->Initialize();
  data->GetOtuInfos()->GetOtuInfo(0)->SetName("a-rather-long-name");
  CalculateMaxTaxaNameLen(*data);
  // The new name has 18 characters. The second call, with names of one and two characters, must
  // leave the stored length at 18, so the function can raise the value but not reduce it.
  EXPECT_EQ(data->FMaxTaxaNameLen, 18);
  data->GetOtuInfos()->GetOtuInfo(0)->SetName("x");
  CalculateMaxTaxaNameLen(*data);
  EXPECT_EQ(data->FMaxTaxaNameLen, 18);
}

}  // namespace
}  // namespace zova
