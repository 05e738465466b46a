// Tajima's tests: the worked values, D of woodmouse against DendroPy, the
// relative-rate test of three woodmouse sequences against scipy, what the
// result pages hold, and the tables read back by openpyxl.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "data/data_subsets.h"
#include "launch/launch_results.h"
#include "launch/launch_test_support.h"
#include "launch/tajima_stats.h"
#include "results/caption_engine/legend_generator.h"
#include "results/tables/results_exporters.h"
#include "results/workbook_reader.h"

namespace zova::test {
namespace {

nlohmann::json Reference() {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/launch/woodmouse_tests.json");
  return nlohmann::json::parse(In);
}

// Rows of distance codes (A 0, T 1, C 2, G 3, missing 4) from letters.
TSeqRowList CodeRows(const std::vector<std::string>& Seqs) {
  TSeqRowList Rows;
  for (const std::string& s : Seqs) {
    auto Row = std::make_unique<uint8_t[]>(s.size() + 1);
    for (size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      Row[i] = c == 'A' ? 0 : c == 'T' ? 1 : c == 'C' ? 2 : c == 'G' ? 3 : 4;
    }
    Rows.Add(std::move(Row));
  }
  return Rows;
}

TEST(TajimaNeutrality, WorkedExample) {
  const TSeqRowList Rows = CodeRows({"AAAAAAAAAA", "AAAAAAAAAA", "CAAAAAAAAA", "CTAAAAAAAA"});
  TTajimaNeutralityResult R;
  ASSERT_TRUE(ComputeTajimaNeutrality(Rows, 4, 10, false, R));
  EXPECT_EQ(R.S, 2);
  EXPECT_EQ(R.Total, 7);
  const auto V = TajimaNeutralityCaptionValues(R);
  EXPECT_EQ(V.at("pS"), "0.200000");
  EXPECT_EQ(V.at("pi"), "0.116667");
  EXPECT_EQ(V.at("a1"), "1.833333");
  EXPECT_EQ(V.at("a2"), "1.361111");
  EXPECT_EQ(V.at("Theta"), "0.109091");
  EXPECT_EQ(V.at("Diff"), "7.57576E-002");
  EXPECT_EQ(V.at("SE"), "1.28060E-001");
  EXPECT_EQ(V.at("D"), "0.591580");
}

TEST(TajimaNeutrality, NoVariationAndMissingBasesGiveNoSegregatingSite) {
  // Identical sequences; and a site where one sequence lacks its base.
  for (const auto& Seqs : {std::vector<std::string>{"ACGTACGTAC", "ACGTACGTAC", "ACGTACGTAC"},
                           std::vector<std::string>{"ACGTACGTAC", "NCGTACGTAC", "ACGTACGTAC"}}) {
    TTajimaNeutralityResult R;
    ASSERT_TRUE(ComputeTajimaNeutrality(CodeRows(Seqs), 3, 10, false, R));
    EXPECT_EQ(R.S, 0);
    const auto V = TajimaNeutralityCaptionValues(R);
    EXPECT_EQ(V.at("pS"), "0.000000");
    EXPECT_EQ(V.at("Theta"), "0.00000E+000");
    EXPECT_EQ(V.at("D"), "n/c");
  }
}

TEST(TajimaNeutrality, AVarianceThatIsZeroInExactArithmeticGivesNoD) {
  // With three sequences both variance terms vanish; rounding may leave a
  // tiny value of either sign, which must never become a NaN.
  for (int64_t S = 1; S <= 50; ++S) {
    TTajimaNeutralityResult R;
    R.n = 3;
    R.m = 100;
    R.S = S;
    R.Total = S;
    TajimaNeutralityFromCounts(R);
    EXPECT_FALSE(std::isnan(static_cast<double>(R.SE)));
    EXPECT_FALSE(R.HasD()) << S;
    EXPECT_EQ(TajimaNeutralityCaptionValues(R).at("D"), "n/c");
  }
}

TEST(TajimaClock, StatisticAndDegreesOfFreedomByComponent) {
  EXPECT_NEAR(static_cast<double>(TajimaTest(10, 2)), 64.0 / 12.0, 1e-15);
  EXPECT_EQ(TajimaTest(0, 0), 0);
  // Sites: ts in A, ts in A, tv in A, ts in B, divergent, unique C, identical, missing.
  const std::string A = "GGTACCAA", B = "AAAGTCAN", C = "AAAAAAAA";
  const TSeqRowList Rows = CodeRows({A, B, C});
  TTajimaClockCounts Counts;
  ASSERT_TRUE(CountTajimaClockSites(Rows[0], Rows[1], Rows[2], 8, false, Counts));
  EXPECT_EQ(Counts.TransitionsA, 2);
  EXPECT_EQ(Counts.TransversionsA, 1);
  EXPECT_EQ(Counts.TransitionsB, 1);
  EXPECT_EQ(Counts.Divergent, 1);
  EXPECT_EQ(Counts.UniqueC, 1);
  EXPECT_EQ(Counts.Identical, 1);  // the site with a missing base is left out
  struct TCase {
    TDistType Component;
    bool Amino;
    int32_t Df;
    long double Chi;
  };
  const TCase Cases[] = {
      {gdAll, false, 1, TajimaTest(3, 1)},
      {gdNucTsOnly, false, 1, TajimaTest(2, 1)},
      {gdNucTvOnly, false, 1, TajimaTest(1, 0)},
      {gdNucSeparateTsTv, false, 2, TajimaTest(2, 1) + TajimaTest(1, 0)},
      {gdNucSeparateTsTv, true, 1, TajimaTest(3, 1)},
  };
  for (const TCase& c : Cases) {
    TTajimaClockResult R;
    R.Counts = Counts;
    TajimaClockStatistic(R, c.Component, c.Amino);
    EXPECT_EQ(R.DegreesOfFreedom, c.Df);
    EXPECT_NEAR(static_cast<double>(R.ChiSquare), static_cast<double>(c.Chi), 1e-15);
  }
  TTajimaClockResult Identical;
  TajimaClockStatistic(Identical, gdAll, false);
  EXPECT_EQ(static_cast<double>(Identical.P), 0.999999);
  // The upper tail against scipy.stats.chi2.sf, on the counts of the woodmouse fixture.
  const nlohmann::json Ref = Reference()["rate_test"];
  TTajimaClockResult Woodmouse;
  Woodmouse.Counts.UniqueA = Ref["uniqueA"].get<int64_t>();
  Woodmouse.Counts.UniqueB = Ref["uniqueB"].get<int64_t>();
  TajimaClockStatistic(Woodmouse, gdAll, false);
  EXPECT_NEAR(static_cast<double>(Woodmouse.ChiSquare), Ref["chi2"].get<double>(), 1e-12);
  // The incomplete gamma function is good to about 1e-7 relative.
  EXPECT_NEAR(static_cast<double>(Woodmouse.P), Ref["p"].get<double>(), 1e-6 * Ref["p"].get<double>());
}

class TajimaLaunch : public LaunchTest {};

TEST_F(TajimaLaunch, DOfWoodmouseEqualsDendroPy) {
  const nlohmann::json Ref = Reference()["neutrality"];
  LoadWoodmouse();
  Run({ppTajimaNeutrality}, {{"Gaps/Missing Data", "Complete deletion"}});
  ASSERT_EQ(Recorder.Pages.size(), 1u) << (Messages().empty() ? "" : Messages().back());
  TResultPage& Page = Recorder.Pages[0];
  EXPECT_EQ(Page.Title, "Tajima Neutrality Test");
  EXPECT_EQ(Page.Width, 800);
  EXPECT_EQ(Page.Height, 400);
  ASSERT_TRUE(Page.Export);
  // The table behind the page, read back by openpyxl.
  const std::string File = (Scratch.Path() / "neutrality.xlsx").string();
  Page.Export->DoResultsExport(EXexcelXmlSave, File);
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const nlohmann::json Book = ReadWithIndependentReader("xlsx", File);
  ASSERT_FALSE(Book.is_null());
  const nlohmann::json& Sheet = Book["sheets"][0];
  EXPECT_EQ(Sheet["name"], "Tajima Neutrality Test");
  EXPECT_EQ((*FindCell(Sheet, 0, 0))["v"], "Results From Tajima's Neutrality Test");
  EXPECT_EQ((*FindCell(Sheet, 1, 3))["v"], "\u0398");
  EXPECT_EQ((*FindCell(Sheet, 2, 0))["v"].get<double>(), Ref["n"].get<double>());
  EXPECT_EQ((*FindCell(Sheet, 2, 1))["v"].get<double>(), Ref["S"].get<double>());
  EXPECT_NEAR((*FindCell(Sheet, 2, 5))["v"].get<double>(), Ref["D"].get<double>(), 1e-6);
  EXPECT_EQ(Book["sheets"][1]["name"], "Caption");
  // The summary carries the values.
  bool SummaryHasD = false;
  for (const std::string& Line : Page.Summary) SummaryHasD |= Line.rfind("D=", 0) == 0;
  EXPECT_TRUE(SummaryHasD);
  EXPECT_TRUE(AllProgressWindowsGone());
}

TEST_F(TajimaLaunch, NineCommonSitesAreRefusedTenAccepted) {
  LoadSequences({{"a", "ACGTACGTA"}, {"b", "ACGTACGTT"}, {"c", "ACGAACGTA"}});
  Run({ppTajimaNeutrality}, {}, 10000);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back().rfind("Less than 10 common sites found!  If you selected", 0), 0u);
  LoadSequences({{"a", "ACGTACGTAC"}, {"b", "ACGTACGTTC"}, {"c", "ACGAACGTAC"}});
  Dialogs.Clear();
  Run({ppTajimaNeutrality}, {}, 10000);
  EXPECT_EQ(Recorder.Pages.size(), 1u) << (Messages().empty() ? "" : Messages().back());
}

// The caption says what kind of sequences were tested (it is written after
// the run has handed its descriptor on).
TEST_F(TajimaLaunch, TheNeutralityCaptionNamesAminoAcidSequences) {
  LoadSequences({{"a", "MKVLAAGIVL"}, {"b", "MKVLSAGIVL"}, {"c", "MRVLAAGIVW"}}, true);
  Run({ppTajimaNeutrality}, {}, 10000);
  ASSERT_EQ(Recorder.Pages.size(), 1u) << (Messages().empty() ? "" : Messages().back());
  std::string Text;
  for (const std::string& Line : HtmlToTextLines(Recorder.Pages[0].Html)) Text += Line + " ";
  EXPECT_NE(Text.find("3 amino acid sequences"), std::string::npos) << Text;
}

TEST_F(TajimaLaunch, RelativeRateTestOfWoodmouseEqualsScipy) {
  const nlohmann::json Ref = Reference()["rate_test"];
  LoadWoodmouse();
  Run({ppTajimaRelativeRate}, {{"Taxon A", Ref["A"]}, {"Taxon B", Ref["B"]}, {"Outgroup", Ref["C"]}});
  ASSERT_EQ(Recorder.Pages.size(), 1u) << (Messages().empty() ? "" : Messages().back());
  TResultPage& Page = Recorder.Pages[0];
  EXPECT_EQ(Page.Title, "Tajima Clock Test");
  EXPECT_EQ(Page.Width, 700);
  EXPECT_EQ(Page.Height, 510);
  // The caption counts the sites compared: each is of exactly one kind.
  int Sites = 0;
  for (const char* Key : {"identical", "divergent", "uniqueA", "uniqueB", "uniqueC"}) Sites += Ref[Key].get<int>();
  std::string Text;
  for (const std::string& Line : HtmlToTextLines(Page.Html)) Text += Line + " ";
  EXPECT_NE(Text.find("3 nucleotide sequences and " + std::to_string(Sites) + " positions"), std::string::npos)
      << Text;
  const std::string File = (Scratch.Path() / "rate.xlsx").string();
  Page.Export->DoResultsExport(EXexcelXmlSave, File);
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const nlohmann::json Book = ReadWithIndependentReader("xlsx", File);
  ASSERT_FALSE(Book.is_null());
  const nlohmann::json& Sheet = Book["sheets"][0];
  EXPECT_EQ((*FindCell(Sheet, 0, 0))["v"], "Results from the Tajima's Test for 3 Sequences");
  const std::pair<int, const char*> Rows[] = {
      {2, "identical"}, {3, "divergent"}, {4, "uniqueA"}, {5, "uniqueB"}, {6, "uniqueC"}};
  for (const auto& [Row, Key] : Rows) EXPECT_EQ((*FindCell(Sheet, Row, 1))["v"], std::to_string(Ref[Key].get<int>()));
  EXPECT_EQ(Book["sheets"][1]["name"], "Note");
  // chi-square and P in the summary, against scipy.stats.chi2.sf.
  std::map<std::string, std::string> Values;
  for (const std::string& Line : Page.Summary) {
    const size_t Eq = Line.find('=');
    if (Eq != std::string::npos) Values[Line.substr(0, Eq)] = Line.substr(Eq + 1);
  }
  EXPECT_NEAR(std::stod(Values["Chi Square"]), Ref["chi2"].get<double>(), 0.005);
  EXPECT_NEAR(std::stod(Values["Chi Square P"]), Ref["p"].get<double>(), 0.005);
  EXPECT_NE(Page.Html.find("0.04550"), std::string::npos);
}

// The three names of the relative-rate test come from the user's data:
// markup in them shows as written on the result page and never becomes part
// of it (no element, no script, no tag of the template).
TEST_F(TajimaLaunch, RelativeRateTestNamesShowAsWrittenAndNeverBecomeMarkup) {
  const std::string A = "<img src=x onerror=alert(1)>", B = "</script><script>alert(2)</script>",
                    C = "{TLegendGenerator.NoOfSites} & 'c'";
  LoadSequences({{A, "ACGTACGTACGTAC"}, {B, "ACGTACGTTCGTAA"}, {C, "ACGAACGTACGTTC"}});
  // The triplet is the first three sequences unless chosen otherwise.
  Run({ppTajimaRelativeRate});
  ASSERT_EQ(Recorder.Pages.size(), 1u) << (Messages().empty() ? "" : Messages().back());
  const std::string& Html = Recorder.Pages[0].Html;
  for (const char* Element : {"<img", "<script", "</script"})
    EXPECT_EQ(Html.find(Element), std::string::npos) << Element << " in\n" << Html;
  std::string Text;
  for (const std::string& Line : HtmlToTextLines(Html)) Text += Line + "\n";
  for (const std::string& Name : {A, B, C})
    EXPECT_NE(Text.find(" in " + Name + " "), std::string::npos) << Name << "\n" << Text;
  EXPECT_NE(Text.find("sequences " + A + " and " + B + ", with sequence " + C + " used"), std::string::npos) << Text;
}

}  // namespace
}  // namespace zova::test
