// The model-selection results: the workbook (read back by openpyxl), the
// HTML model table and the caption, on model records whose values are set by
// hand, so every number shown can be traced to a record.

#include "mlanalysis/model_test_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <regex>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/recording_dialogs.h"
#include "results/caption_engine/legend_generator.h"
#include "results/tables/results_exporters.h"
#include "results/workbook_reader.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using nlohmann::json;

// Every record carries the same parameter count, gamma, invariant share and R, so an "n/a" shown
// for one model and not for another can only follow from its name. AICc and LnL are derived from
// BIC: 90 gives 80 and -45. A NaN BIC makes both NaN too.
std::unique_ptr<TModelInfo> Model(const std::string& Name, double BIC, bool Amino = false) {
  auto m = std::make_unique<TModelInfo>();
  m->ModelName = Name;
  m->FullName = Name + " model";
  m->DataType = Amino ? "Protein" : "DNA";
  m->NoOfParams = 12;
  m->BIC = BIC;
  m->AICc = BIC - 10;
  m->LnL = -BIC / 2;
  m->Gamma = 0.4567;
  m->Invar = 0.1234;
  m->R = 2.3456;
  const int n = Amino ? 20 : 4;
  for (int i = 0; i < n; ++i) {
    // Equal frequencies: 0.25 for each of 4 bases, 0.05 for each of 20 amino acids.
    m->Freq[static_cast<size_t>(i)] = 1.0 / n;
    // The row step and the column step differ, so the matrix is not symmetric and swapped "from"
    // and "to" would show: [0][1] is 0.01246 but [1][0] is 0.02123. The diagonal stays 0.
    for (int j = 0; j < n; ++j)
      m->Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)] = i == j ? 0 : 0.01 * (i + 1) + 0.00123 * (j + 1);
  }
  return m;
}

// The smallest analysis the results can be built from. Info owns the analyzer and Analyzer only
// points at it, so Models() is valid as long as Info keeps that object. The 5 sequences and 100
// sites set here come back in the caption that the empty-list test reads.
struct TModelTestRun {
  TAnalysisInfo Info;
  TMLTreeAnalyzer* Analyzer = nullptr;
  explicit TModelTestRun(bool Amino) {
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(Amino ? gdAmino : gdOneNuc);
    Info.NoOfSeqs = 5;
    Info.NoOfSites = 100;
    auto a = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(), nullptr, nullptr);
    a->ModelInfoList = std::make_unique<TModelInfoList>();
    // The pointer has to be taken before the move below, which leaves a null.
    Analyzer = a.get();
    Info.MyMLAnalyzer = std::move(a);
  }
  TModelInfoList& Models() { return *Analyzer->ModelInfoList; }
};

// Counts occurrences, overlapping ones included, as each search resumes one character after the
// last hit: "aa" occurs twice in "aaa".
size_t CountOf(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) ++n;
  return n;
}

TEST(ModelTestResults, NucleotideModelsInBicOrderWithGreyRowsAndAWorksheetPerModel) {
  TScopedRecordingDialogs dialogs;
  TModelTestRun run(false);
  run.Models().Add(Model("GTR+G+I", 100));
  // NaN compares false with every number, so a plain "less than" cannot place this record. It is
  // added between valid ones, where it would upset a sort that gives it no rule of its own.
  run.Models().Add(Model("T92+G", std::numeric_limits<double>::quiet_NaN()));
  run.Models().Add(Model("HKY", 90));
  run.Models().Add(Model("K2+I", 110));
  TModelTestResults results(run.Info);
  // Best first; an undefined BIC last.
  EXPECT_EQ(run.Models().ModelNames(), "HKY, GTR+G+I, K2+I, T92+G");

  test::TTempDir dir;
  TModelTestMatrixExport& exporter = results.GetMatrixExport();
  ASSERT_NE(exporter.Workbook(), nullptr);
  const std::string file = dir / "models.xlsx";
  // Saving is asserted before the reader is looked for, so writing the file is tested even where
  // openpyxl is not installed.
  ASSERT_TRUE(exporter.Workbook()->SaveFile(file, ExportExelXML));
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json book = test::ReadWithIndependentReader("xlsx", file);
  // Info and Caption, then one worksheet for each of the four models in BIC order.
  ASSERT_EQ(book["sheets"].size(), 6u);
  const std::vector<std::string> sheets = {"Info", "Caption", "HKY", "GTR+G+I", "K2+I", "T92+G"};
  for (size_t i = 0; i < sheets.size(); ++i) EXPECT_EQ(book["sheets"][i]["name"], sheets[i]);

  const json& info = book["sheets"][0];
  // Eight general columns, 4 frequencies and 4 x 3 = 12 rates off the diagonal make 24, so column
  // 24 below must be absent. The bases run A, T, C, G, which is also the index order of Freq and
  // Matrix.
  const std::vector<std::string> header = {
      "Model", "#Param", "BIC",  "AICc", "lnL",  "Invariant", "Gamma", "R",    "Freq A", "Freq T", "Freq C", "Freq G",
      "A=>T",  "A=>C",   "A=>G", "T=>A", "T=>C", "T=>G",      "C=>A",  "C=>T", "C=>G",   "G=>A",   "G=>T",   "G=>C"};
  for (size_t c = 0; c < header.size(); ++c) {
    const json* cell = test::FindCell(info, 0, static_cast<int>(c));
    ASSERT_NE(cell, nullptr) << c;
    EXPECT_EQ((*cell)["v"], header[c]);
    EXPECT_TRUE((*cell)["bold"]);
    EXPECT_EQ((*cell)["halign"], "center");
  }
  EXPECT_EQ(test::FindCell(info, 0, 24), nullptr);
  // Rows 1 and 3 of the models are grey, 2 and 4 are not.
  for (int r = 1; r <= 4; ++r) {
    // Row 0 is the header, so row r holds the model ranked r.
    const json* cell = test::FindCell(info, r, 0);
    ASSERT_NE(cell, nullptr);
    if (r % 2 == 1)
      EXPECT_EQ((*cell)["fill"], "D2D2D2") << r;
    else
      EXPECT_TRUE((*cell)["fill"].is_null()) << r;
  }
  auto at = [&](int r, int c) { return (*test::FindCell(info, r, c))["v"]; };
  EXPECT_EQ(at(1, 0), "HKY");
  EXPECT_EQ(at(1, 5), "n/a");  // neither +I nor +G
  EXPECT_EQ(at(1, 6), "n/a");
  // Row 2 is GTR+G+I. Gamma, the invariant share and R keep all their decimals on this sheet,
  // unlike the rates from column 12 on; the HTML table shortens them to two.
  EXPECT_DOUBLE_EQ(at(2, 5).get<double>(), 0.1234);
  EXPECT_DOUBLE_EQ(at(2, 6).get<double>(), 0.4567);
  EXPECT_EQ(at(3, 6), "n/a");  // K2+I: gamma n/a
  EXPECT_DOUBLE_EQ(at(1, 2).get<double>(), 90);
  EXPECT_DOUBLE_EQ(at(1, 7).get<double>(), 2.3456);
  // A=>T is rate [0][1] = 0.01 + 0.00246, rounded to 3 decimals.
  EXPECT_DOUBLE_EQ(at(1, 12).get<double>(), 0.012);
  // G=>C is [3][2] = 0.04 + 0.00369.
  EXPECT_DOUBLE_EQ(at(1, 23).get<double>(), 0.044);

  // Row 0 and column 0 hold the labels, so rate [i][j] stands at cell (i + 1, j + 1): the A=>T
  // rate [0][1] is at (1, 2). Four bases and the header fill rows 0 to 4, and row 5 must not
  // exist.
  const json& hky = book["sheets"][2];
  EXPECT_EQ((*test::FindCell(hky, 0, 0))["v"], "From\\To");
  EXPECT_EQ((*test::FindCell(hky, 0, 4))["v"], "G");
  // The diagonal is shown as a dash, though the record stores 0 there.
  EXPECT_EQ((*test::FindCell(hky, 2, 2))["v"], "-");
  EXPECT_NEAR((*test::FindCell(hky, 1, 2))["v"].get<double>(), 0.01246, 1e-15);  // unrounded
  EXPECT_EQ(test::FindCell(hky, 5, 0), nullptr);
  EXPECT_EQ((*test::FindCell(hky, 3, 3))["halign"], "center");
  EXPECT_TRUE((*test::FindCell(hky, 0, 2))["borders"].contains("bottom"));
  EXPECT_TRUE((*test::FindCell(hky, 2, 0))["borders"].contains("right"));
  // The caption's lines are the second worksheet.
  EXPECT_NE(test::FindCell(book["sheets"][1], 0, 0), nullptr);

  const std::string html = results.MatrixTableHtml();
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // prefix.
  EXPECT_EQ(html.rfind("<TABLE class=\"preventwrap\"><TR><TH>Model </TH><TH>Parameters </TH>", 0), 0u);
  EXPECT_EQ(CountOf(html, "<TH><i>r</i>("), 12u);
  EXPECT_EQ(CountOf(html, "<TH><i>f</i>("), 4u);
  EXPECT_EQ(CountOf(html, "<TH><i>R</i> </TH>"), 1u);
  EXPECT_EQ(CountOf(html, "<TR class=\"lastRow\">"), 1u);
  EXPECT_NE(html.find("<TR class=\"lastRow\"><TD>T92+G</TD>"), std::string::npos);
  EXPECT_NE(html.find("<TR><TD>HKY</TD><TD>12 </TD><TD>90.000 </TD><TD>80.000 </TD><TD>-45.000 </TD>"
                      "<TD>n/a </TD><TD>n/a </TD><TD> 2.35 </TD><TD>0.250 </TD>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<TD>0.12 </TD><TD>0.46 </TD>"), std::string::npos);  // GTR+G+I: +I, then +G
  // Rates [0][1] = 0.01246 and [0][2] = 0.01369 to three decimals. Rate cells are written with a
  // lowercase tag and the other cells with an uppercase one, which lets the amino-acid test count
  // the rates alone.
  EXPECT_NE(html.find("<td>0.012 </td><td>0.014 </td>"), std::string::npos);
  EXPECT_EQ(html.substr(html.size() - 13), "</TR></TABLE>");

  // The caption page with the table parses without a single error in
  // html5lib, the parser of the HTML standard.
  ZOVA_SKIP_WITHOUT_READER("html5lib");
  const std::string page = dir / "models.html";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // checker opens the page.
  std::ofstream(page) << results.GetCaptionExpert().GenerateLegend();
  std::string out, err;
  const int code = test::RunProgram(
      {test::ReaderPython(), std::string(ZOVA_SOURCE_DIR) + "/tests/results/captions/check_html.py", page}, out, err,
      dir / "check.stderr");
  EXPECT_EQ(code, 0) << out << err;
}

// Fits under frequencies without pyrimidines have no transition/transversion
// ratio: the table and the workbook say n/a in its column (a stored infinity
// of an earlier build too), never "inf" or "nan", and the other values stay.
TEST(ModelTestResults, ARatioWithoutAValueIsNotApplicableInTheTableAndTheWorkbook) {
  TScopedRecordingDialogs dialogs;
  TModelTestRun run(false);
  auto Hky = Model("HKY", 90);
  // Both ways of having no ratio are covered: the marker value here and a stored infinity in the
  // next record.
  Hky->R = TsTvNotApplicable;
  auto Gtr = Model("GTR", 95);
  Gtr->R = std::numeric_limits<double>::infinity();
  run.Models().Add(std::move(Hky));
  run.Models().Add(std::move(Gtr));
  run.Models().Add(Model("K2", 100));
  TModelTestResults results(run.Info);
  const std::string html = results.MatrixTableHtml();
  EXPECT_NE(html.find("<TR><TD>HKY</TD><TD>12 </TD><TD>90.000 </TD><TD>80.000 </TD><TD>-45.000 </TD>"
                      "<TD>n/a </TD><TD>n/a </TD><TD> n/a </TD><TD>0.250 </TD>"),
            std::string::npos)
      << html;
  // The lnL picks out the GTR row: -95 / 2 = -47.5.
  EXPECT_NE(html.find("<TD>-47.500 </TD><TD>n/a </TD><TD>n/a </TD><TD> n/a </TD>"), std::string::npos) << html;
  EXPECT_NE(html.find("<TD> 2.35 </TD>"), std::string::npos) << html;  // K2 keeps its value
  // The letters may not occur anywhere in the table, so header texts count as well as cells.
  for (const char* Bad : {"inf", "INF", "nan", "NAN"}) EXPECT_EQ(html.find(Bad), std::string::npos) << Bad;
  // The note says why, once; a table whose ratios all have values says nothing of it.
  const std::string why = "The transition/transversion bias (R) is n/a for the models whose nucleotide frequencies";
  EXPECT_EQ(CountOf(results.GetCaptionExpert().GenerateLegend(), why), 1u);
  {
    TModelTestRun all(false);
    all.Models().Add(Model("K2", 100));
    TModelTestResults valued(all.Info);
    EXPECT_EQ(CountOf(valued.GetCaptionExpert().GenerateLegend(), why), 0u);
  }

  test::TTempDir dir;
  const std::string file = dir / "models.xlsx";
  ASSERT_TRUE(results.GetMatrixExport().Workbook()->SaveFile(file, ExportExelXML));
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json book = test::ReadWithIndependentReader("xlsx", file);
  const json& info = book["sheets"][0];
  // Makes sure column 7 is the ratio before the rows are read there. By BIC, rows 1 and 2 are HKY
  // and GTR, and row 3 is K2.
  ASSERT_EQ((*test::FindCell(info, 0, 7))["v"], "R");
  for (int r = 1; r <= 2; ++r) EXPECT_EQ((*test::FindCell(info, r, 7))["v"], "n/a") << r;
  EXPECT_DOUBLE_EQ((*test::FindCell(info, 3, 7))["v"].get<double>(), 2.3456);
}

TEST(ModelTestResults, AminoAcidTablesHaveNoRAndRatesOnlyOnTheirOwnSheets) {
  TScopedRecordingDialogs dialogs;
  TModelTestRun run(true);
  run.Models().Add(Model("JTT+G+F", 200, true));
  TModelTestResults results(run.Info);
  // Read straight from memory, so this test needs no outside reader.
  const TWorkbook& book = results.GetMatrixExport().Workbook()->Workbook();
  const TWorksheet& info = *book.GetWorksheetByIndex(0);
  // Seven general columns, as R is left out, and 20 frequencies: Freq A moves up to column 7 and
  // Freq V ends the sheet at 26.
  EXPECT_EQ(info.ColCount(), 27u);
  EXPECT_EQ(info.GetCellText(0, 7), "Freq A");
  EXPECT_EQ(info.GetCellText(0, 26), "Freq V");
  EXPECT_EQ(info.GetCellText(1, 5), "n/a");  // +G but not +I
  const TWorksheet& jtt = *book.GetWorksheetByIndex(2);
  EXPECT_EQ(jtt.Name(), "JTT+G+F");
  // One row or column of labels and 20 amino acids.
  EXPECT_EQ(jtt.RowCount(), 21u);
  EXPECT_EQ(jtt.ColCount(), 21u);
  EXPECT_EQ(jtt.GetCellText(20, 0), "V");
  EXPECT_EQ(jtt.GetCellText(20, 20), "-");
  const std::string html = results.MatrixTableHtml();
  // 20 x 19 ordered pairs of different amino acids.
  EXPECT_EQ(CountOf(html, "<TH><i>r</i>("), 380u);
  EXPECT_EQ(CountOf(html, "<td>"), 380u);
  EXPECT_EQ(CountOf(html, "<i>R</i>"), 0u);
  EXPECT_NE(html.find("<TR class=\"lastRow\"><TD>JTT+G+F</TD>"), std::string::npos);
}

// A stopped test of every candidate: the records it never fitted (BIC 0) are
// not listed, and the note that the window shows and the files carry says
// the test was stopped and how many candidates were fitted.
TEST(ModelTestResults, AStoppedTestListsOnlyItsFitsAndItsNoteSaysItWasStopped) {
  TScopedRecordingDialogs dialogs;
  TModelTestRun run(false);
  run.Models().Add(Model("GTR+G+I", 100));
  run.Models().Add(Model("HKY+G", 0));
  run.Models().Add(Model("HKY", 90));
  run.Models().Add(Model("K2", 0));
  // Has to come before the results are built. They are given only run.Info, so the total of 4
  // candidates that the note quotes must reach them through it.
  EXPECT_EQ(KeepFittedModelsOfStoppedTest(run.Info), 2);
  TModelTestResults results(run.Info);
  EXPECT_EQ(run.Models().ModelNames(), "HKY, GTR+G+I");
  const std::string stopped =
      "This model selection was stopped before it finished: ML fits were made for 2 of the 4 candidate substitution "
      "models, and only those are listed.";
  EXPECT_EQ(CountOf(results.GetCaption().Text(), stopped), 1u) << results.GetCaption().Text();
  EXPECT_EQ(CountOf(results.GetCaptionExpert().GenerateLegend(), stopped), 1u);
  // Candidates left out by the stop must not also be reported with the wording for omitted ones.
  EXPECT_EQ(CountOf(results.GetCaption().Text(), "omitted for"), 0u);
}

TEST(ModelTestResults, AnEmptyListGivesHeadersAndTheCaptionSaysWhatWasAnalysed) {
  TScopedRecordingDialogs dialogs;
  TModelTestRun run(false);
  TModelTestResults results(run.Info);
  // The caption first: the workbook built later takes the same lines.
  const TStringList& caption = results.GetCaption();
  const std::string text = caption.Text();
  // An unrooted binary tree of n sequences has 2n - 3 branches: 2 x 5 - 3 = 7.
  EXPECT_NE(text.find("including 7 branch lengths"), std::string::npos) << text;
  EXPECT_NE(text.find("5 rate categories"), std::string::npos) << text;
  EXPECT_NE(text.find("This analysis involved 5 sequences and 100 positions"), std::string::npos) << text;
  EXPECT_NE(text.find("automatically generated tree topology"), std::string::npos) << text;
  EXPECT_EQ(text.find("POST_PROCESS_CITATION"), std::string::npos) << "citations are resolved";
  const TWorkbook& book = results.GetMatrixExport().Workbook()->Workbook();
  // With no models there are just Info, holding its header row alone, and Caption.
  ASSERT_EQ(book.GetWorksheetCount(), 2u);
  EXPECT_EQ(book.GetWorksheetByIndex(0)->RowCount(), 1u);
  EXPECT_EQ(book.GetWorksheetByIndex(1)->GetCellText(0, 0), caption.Get(0));
  EXPECT_EQ(results.MatrixTableHtml().find("<TR><TD>"), std::string::npos);
  const std::string legend = results.GetCaptionExpert().GenerateLegend();
  EXPECT_NE(legend.find("<TABLE class=\"preventwrap\">"), std::string::npos);
  // Each recorded message becomes a failure of its own without ending the test, so all of them are
  // listed.
  for (const TRecordedDialog& d : dialogs.Shown()) ADD_FAILURE() << "unexpected message: " << d.Msg;
  // Taken parts belong to the caller; asking again builds new ones.
  auto taken = results.TakeMatrixExport();
  EXPECT_NE(taken, nullptr);
  // The taken exporter is still alive here, so a newly built one cannot share its address and the
  // comparison is reliable.
  EXPECT_NE(&results.GetMatrixExport(), taken.get());
}

}  // namespace
}  // namespace zova
