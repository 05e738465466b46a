/*
 * Turns finished analyses into what the user sees: a table of site rates, or result pages for the
 * molecular clock test, the substitution pattern, model selection and the Ratelink test. The
 * displays collect fitted values from the descriptor and its likelihood analyzer, fill a caption
 * template, and hand a page to ResultDisplay or write a file. Functions that take the descriptor
 * by unique_ptr own it until they return; those that take a reference leave it with the caller.
 * Two replaceable hooks, the output prompt and the model test presenter factory, must be installed
 * before site rates or model selection can show their results.
 */
#include "treeexplorer/rate_results_display.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/process_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "divtime/correlation_test.h"
#include "likelihood/model_info.h"
#include "mlanalysis/model_info_list.h"
#include "likelihood/substitution_model.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"
#include "results/caption_engine/legend_generator.h"
#include "results/captions/caption_text.h"
#include "results/captions/rate_captions.h"
#include "results/summary/analysis_summary.h"
#include "results/tables/output_choice.h"
#include "results/tables/results_exporters.h"
#include "table_writer/excel_write.h"
#include "treeexplorer/tree_display_setup.h"
#include "trees/timed_tree.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Kept as a function-local static, so it is constructed on first use and can be set from other
// static initializers. It starts empty, and callers test it before calling.
TResultOutputPrompt& OutputPrompt() {
  static TResultOutputPrompt p;
  return p;
}
TModelTestPresenterFactory& PresenterFactory() {
  static TModelTestPresenterFactory f;
  return f;
}

// The bright green frame of the title and of each site's best category.
constexpr TSheetColor RateFrameColor = static_cast<TSheetColor>(0x21FF21);

// A table export behind a result page.
class TMatrixPageExport : public IResultPageExport {
 public:
  explicit TMatrixPageExport(std::unique_ptr<TMatrixExport> Export) : FExport(std::move(Export)) {}
  std::string ExportProcedureString() const override { return FExport->ExportProcedureString(); }
  void DoResultsExport(uint8_t ExportType, const std::string& FileName) override {
    // The page interface carries the format as a plain byte, so the value passed in must be one of
    // TExportType.
    FExport->DoResultsExport(static_cast<TExportType>(ExportType), FileName);
  }

 private:
  std::unique_ptr<TMatrixExport> FExport;
};

// Throws when the analyzer is missing or of another type, so callers use the result without a null
// check. The reference points into Info and is valid only while Info keeps that analyzer.
TMLTreeAnalyzer& AnalyzerOf(TAnalysisInfo& Info) {
  auto* a = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  if (!a) throw EZovaError("The analysis holds no likelihood analyzer");
  return *a;
}

// Hides the run's progress window at once and frees it when the display ends.
struct TRunProgressScope {
  explicit TRunProgressScope(TAnalysisInfo& Info) : I(Info) {
    if (IRuntimeProgress* p = I.GetARP()) p->Hide();
  }
  // Runs on early returns and exceptions too. As a local of a function that owns the descriptor
  // through a parameter, the scope is destroyed first, so ReleaseProgress still works on a live
  // descriptor.
  ~TRunProgressScope() { ReleaseProgress(I); }
  TAnalysisInfo& I;
};

// Returns an empty list when the descriptor has no summary or one of another type.
std::vector<std::string> SummaryLines(const TAnalysisInfo& Info) {
  if (const auto* s = dynamic_cast<const TAnalysisSummary*>(Info.AnalysisSummary.get()))
    return s->ToStringList().ToVector();
  return {};
}

}  // namespace

// Hands back the previous prompt, so that a caller can install one temporarily and restore the old
// one afterwards.
TResultOutputPrompt SetResultOutputPrompt(TResultOutputPrompt Prompt) {
  TResultOutputPrompt old = std::move(OutputPrompt());
  OutputPrompt() = std::move(Prompt);
  return old;
}

TModelTestPresenterFactory SetModelTestPresenterFactory(TModelTestPresenterFactory Factory) {
  TModelTestPresenterFactory old = std::move(PresenterFactory());
  PresenterFactory() = std::move(Factory);
  return old;
}

// ---- site rates ----

TSiteRateTable ComputeSiteRates(TMLTreeAnalyzer& Analyzer, const std::vector<int32_t>& SiteNumbers, bool HasTimes,
                                double ElapsedTime, double SBL) {
  // Works in two passes, because relative and absolute rates need the sum over all sites. With
  // rates 0.5 and 1.5 the sum is 2 and the mean 1, so the relative rates are 0.5 and 1.5. With SBL
  // 0.2 and elapsed time 10, the first absolute rate is 0.5 / 2 * (2 * 0.2) / 10 * 1000 = 10, and
  // the second is 30.
  const TSubstitutionModel* model = Analyzer.GetModel();
  if (!model) throw EZovaError("The analysis holds no substitution model");
  TSiteRateTable t;
  t.Categories = model->NoOfRates();
  t.HasInvar = model->UseInvar();
  t.HasTimes = HasTimes;
  for (int32_t j = 0; j < t.Categories; ++j) t.CategoryRates.push_back(static_cast<double>(Analyzer.GetRate(j)));
  // The proportion of invariant sites, or 0 when the model has none, which makes the later
  // division by 1 - q do nothing.
  const double q = t.HasInvar ? static_cast<double>(model->Invar()) : 0.0;
  const int32_t n = Analyzer.GetNoOfSites();
  std::vector<long double> p;
  std::vector<double> rates(static_cast<size_t>(n));
  t.Rows.resize(static_cast<size_t>(n));
  // The analyzer numbers sites from 1, while the rows and rates count from 0.
  for (int32_t s = 1; s <= n; ++s) {
    Analyzer.GetProbOfRateCategoryAtSite(s, p);
    TSiteRateRow& row = t.Rows[static_cast<size_t>(s - 1)];
    // A site beyond the end of SiteNumbers is labelled with its own position in the analysis.
    row.SiteNo = static_cast<size_t>(s - 1) < SiteNumbers.size() ? SiteNumbers[static_cast<size_t>(s - 1)] : s;
    // Starting best at -1 lets the first category win even with probability 0. The strict
    // comparison below keeps the lower category on a tie: 0.4, 0.4, 0.2 selects category 0.
    double rate = 0, best = -1;
    for (int32_t j = 0; j < t.Categories; ++j) {
      const double pj = static_cast<double>(p[static_cast<size_t>(j)]);
      row.Probs.push_back(pj);
      rate += t.CategoryRates[static_cast<size_t>(j)] * pj;
      if (pj > best) {
        best = pj;
        row.BestCategory = j;
      }
    }
    // The invariant class sits just after the gamma categories in p. It is stored for the table
    // but adds nothing to the rate.
    if (t.HasInvar) row.Invar = static_cast<double>(p[static_cast<size_t>(t.Categories)]);
    // Rescales the weighted rate for the invariant share: with q = 0.2, a weighted sum of 0.8
    // becomes 1.0.
    rates[static_cast<size_t>(s - 1)] = rate / (1 - q);
    t.Sum += rates[static_cast<size_t>(s - 1)];
  }
  t.Mean = n > 0 ? t.Sum / n : 0;
  // The mean divides every relative rate below. An analysis with no sites also has mean 0 and ends
  // here, so no empty table is returned.
  if (std::fabs(t.Mean) <= 1e-12) throw EZovaError("division by zero in ExportSiteRateExecute");
  const double total = static_cast<double>(n) * SBL;
  for (int32_t s = 0; s < n; ++s) {
    TSiteRateRow& row = t.Rows[static_cast<size_t>(s)];
    row.RelRate = rates[static_cast<size_t>(s)] / t.Mean;
    // Without times, or with an elapsed time of 0, AbsRate keeps its initial value.
    if (HasTimes && ElapsedTime != 0) row.AbsRate = rates[static_cast<size_t>(s)] / t.Sum * total / ElapsedTime * 1000;
  }
  return t;
}

void WriteSiteRateTable(const TSiteRateTable& Table, TExcelWrite& W) {
  // The number of columns before the first category: site number and relative rate, plus one each
  // for absolute rate and invariant probability when present. It ranges from 2 to 4, and both the
  // headers and the highlighted cell depend on it.
  const int32_t lead = 2 + (Table.HasTimes ? 1 : 0) + (Table.HasInvar ? 1 : 0);
  W.Add("Position-by-Position Rates");
  W.WriteLine();
  W.ColorCells(TCellRect{0, 0, 5, 0}, RateFrameColor, xlBorderAll);
  W.AddBlankCells(lead);
  W.Add("Gamma Categories");
  W.WriteLine();
  W.AddBlankCells(lead);
  for (int32_t j = 1; j <= Table.Categories; ++j) W.Add("#" + std::to_string(j));
  W.WriteLine();
  // The optional columns must come in the same order and under the same conditions here as in the
  // row loop below, or the headers shift away from their values.
  W.Add("Site No.");
  if (Table.HasTimes) W.Add("Abs. Rate (x 1,000)");
  W.Add("Rel. Rate");
  if (Table.HasInvar) W.Add("Invar");
  for (double r : Table.CategoryRates) W.Add(r);
  W.WriteLine();
  for (const TSiteRateRow& row : Table.Rows) {
    W.Add(row.SiteNo);
    if (Table.HasTimes) W.Add(row.AbsRate);
    W.Add(row.RelRate);
    if (Table.HasInvar) W.Add(row.Invar);
    for (double p : row.Probs) W.Add(p);
    W.WriteLine();
    // The row is asked of the writer after the line is written, so the highlight follows the data
    // however many header lines precede it. With lead 4 and best category 2, column 6 is framed,
    // counting from 0.
    const TCellRect last = W.LastCellWriteXY(0);
    const int32_t col = lead + row.BestCategory;
    W.ColorCells(TCellRect{col, last.Top, col, last.Top}, RateFrameColor, xlBorderAll);
  }
}

void ShowSiteRateResults(std::unique_ptr<TAnalysisInfo> Info) {
  if (!Info) return;
  // There is no catch in this function: an error such as a missing analyzer reaches the caller,
  // after the scope has released the progress.
  const TRunProgressScope progress(*Info);
  TMLTreeAnalyzer& a = AnalyzerOf(*Info);
  // Passed to the prompt along with the file name it fills in. 32760 sites and 250 taxa leave it
  // false; one more of either sets it.
  const bool noXls = Info->NoOfSites >= 32761 || (Info->MyOriTreeList && Info->MyOriTreeList->NoOfOTUs() >= 251);
  std::string file;
  // Without an installed prompt the answer counts as EXnone, and the function ends before any rate
  // is computed.
  const TExportType kind = OutputPrompt() ? OutputPrompt()(file, noXls) : EXnone;
  if (kind == EXnone) return;
  // Absolute rates divide by the time the timed user tree spans (the
  // launcher has checked that it is ultrametric).
  double height = 0;
  // The height is asked for only when the tree contains times. If either condition fails, the
  // absolute rate column is left out of the table.
  const bool times = Info->TreeContainsTimes && UltrametricRootHeight(Info->MyUserNewickTree, Info->MyOtuNames, height);
  const double sbl =
      Info->MyOriTreeList && Info->MyOriTreeList->NoOfTrees() > 0 ? (*Info->MyOriTreeList)[0]->GetSBL() : 0;
  const TSiteRateTable table = ComputeSiteRates(a, Info->SiteNumbers, times, height, sbl);
  TExcelWrite writer(nullptr, "Rates");
  writer.SetIsExcelOutput(true);
  WriteSiteRateTable(table, writer);
  // The caption of the table as its second worksheet.
  TLegendGenerator caption;
  TStringList lines;
  // When the template cannot be loaded, the table is still delivered, just without its caption
  // worksheet.
  if (caption.LoadTemplateFromFile("Estimate_position_by_position_rates.htm")) {
    TModelInfo fit;
    a.GetModelInfo(fit);
    caption.AssignData("Title", "Position-by-Position rates");
    caption.AssignData("LogL", FormatFixed(fit.LnL, 3));
    caption.AssignData("NoOfSeqs", std::to_string(a.GetNoOfSeqs()));
    caption.AssignData("NoOfSites", std::to_string(a.GetNoOfSites()));
    caption.AssignData("ModelName", fit.ModelName);
    // The fitted proportion is a fraction and the caption wants a percentage: 0.25 is written as
    // 25.0000.
    caption.AssignData("PropOfInvariant", table.HasInvar ? FormatFixed(fit.Invar * 100, 4) : "N/A");
    caption.AssignData("GammaPara", table.Categories < 2 ? "N/A" : FormatFixed(fit.Gamma, 4));
    caption.AssignData("NoOfGCats", std::to_string(fit.NoOfRates));
    caption.BindData(Info->MyDistPack.get());
    caption.BindData(Info.get());
    caption.GenerateLegendAsText(lines);
    writer.AddCaptionAsWorksheet(lines, "Caption");
  }
  switch (kind) {
    case EXtext:
      // Both text choices take the writer's CSV lines directly, one to a page and the other to a
      // file; the remaining formats go through SaveFile.
      ResultDisplay().ShowTextPage(writer.GetCSVList()->ToVector(), "Position-by-Position Rates.csv");
      break;
    case EXtextSave:
      writer.GetCSVList()->SaveToFile(file);
      break;
    case EXcsvDisp:
    case EXcsvSave:
      writer.SaveFile(file, ExportCSV);
      break;
    case EXexcelDisp:
    case EXexcelSave:
      writer.SaveFile(file, ExportExcel);
      break;
    case EXexcelXmlDisp:
    case EXexcelXmlSave:
      writer.SaveFile(file, ExportExelXML);
      break;
    case EXodsDisp:
    case EXodsSave:
      writer.SaveFile(file, ExportODS);
      break;
    default:
      break;
  }
  // Display choices differ from save choices only in this step. The file must have been written by
  // the switch above before a program can open it.
  if (kind == EXcsvDisp || kind == EXexcelDisp || kind == EXexcelXmlDisp || kind == EXodsDisp) RunAProgram(file);
}

// ---- molecular clock test ----

std::vector<std::string> MakeClockTestSummary(const TClockTestValues& V, const std::string& PValue,
                                              const std::string& FullModelName, const std::string& DegreesOfFreedom) {
  // The likelihoods and the P value arrive as text, and are parsed so that they can be lined up in
  // fixed-width columns and compared.
  const double withClock = static_cast<double>(StrToFloat(V.LogLikelihoodWithClock));
  const double withoutClock = static_cast<double>(StrToFloat(V.LogLikelihoodWithoutClock));
  const double p = static_cast<double>(StrToFloat(PValue));
  // The text is parsed only when the analysis used gamma rates; otherwise the column shows n/a and
  // the string is not looked at. The invariant column works the same way.
  auto gamma = [&](const std::string& G) {
    return V.HasGamma ? fmt::format("{:7.3f}", static_cast<double>(StrToFloat(G))) : std::string("n/a");
  };
  auto invar = [&](const std::string& I) {
    return V.HasInvar ? fmt::format("{:9.3f}", static_cast<double>(StrToFloat(I))) : std::string("n/a");
  };
  std::vector<std::string> lines;
  lines.push_back(fmt::format("               {:>9} {:>6} {:>7} {:>6}", "lnL", "Params", "Gamma", "Invariant"));
  lines.push_back(fmt::format("With_Clock     {:8.3f} {:6d} {:>7} {:>9}", withClock, V.ClockModelParameters(),
                              gamma(V.GammaWithClock), invar(V.InvarWithClock)));
  lines.push_back(fmt::format("Without_Clock  {:8.3f} {:6d} {:>7} {:>9}", withoutClock, V.ParametersOfNoClockModel,
                              gamma(V.GammaWithoutClock), invar(V.InvarWithoutClock)));
  std::string note =
      "NOTE.-- The molecular clock test was performed by comparing the ML value for the given topology with and "
      "without the molecular clock constraints under the " +
      FullModelName + ".";
  if (V.HasGamma)
    note +=
        " Differences in evolutionary rates among sites were modeled using a discrete Gamma (G) distribution (shape "
        "parameter shown)";
  if (V.HasInvar) note += " and allowed for invariant (I) sites to exist  (Estimate of invariant sites is shown";
  note += ". The null hypothesis of equal evolutionary rates throughout the tree was ";
  // The comparison is strict, so P = 0.049 rejects the null hypothesis and P = 0.05 does not.
  note += p < 0.05 ? "rejected " : "not rejected ";
  note += "at a 5% significance level(P = " + FormatExponent(p, 5) + ", chi-square = " +
          FormatExponent(V.Statistic(), 5) + ", df = " + DegreesOfFreedom + ").";
  lines.push_back(note);
  return lines;
}

TClockTestValues ClockTestValuesOf(TAnalysisInfo& Info) {
  TMLTreeAnalyzer& a = AnalyzerOf(Info);
  // Both fits must exist before they are read. Their order is fixed: item 0 is the fit without the
  // clock and item 1 the fit with it. Swapping them would exchange likelihoods and parameter
  // counts in the test.
  if (!a.ModelInfoList || a.ModelInfoList->Count() < 2 || !a.ModelInfoList->GetItems(0) ||
      !a.ModelInfoList->GetItems(1))
    throw EZovaError("The molecular clock test holds no fits with and without the clock");
  TClockTestValues v;
  v.LogLikelihoodWithClock = Info.LogLikelihoodWithClock;
  v.LogLikelihoodWithoutClock = Info.LogLikelihoodWithoutClock;
  v.ParametersOfNoClockModel = a.ModelInfoList->GetItems(0)->NoOfParams;
  v.ParametersOfClockModel = a.ModelInfoList->GetItems(1)->NoOfParams;
  v.LnLWithoutClock = a.ModelInfoList->GetItems(0)->LnL;
  v.LnLWithClock = a.ModelInfoList->GetItems(1)->LnL;
  v.HasGamma = Info.MyDistPack && Info.MyDistPack->GetIsComputeGamma();
  v.HasInvar = Info.MyDistPack && Info.MyDistPack->GetIsComputeInvar();
  v.GammaWithClock = Info.GammaWithClock;
  v.GammaWithoutClock = Info.GammaWithoutClock;
  v.InvarWithClock = Info.InvarWithClock;
  v.InvarWithoutClock = Info.InvarWithoutClock;
  return v;
}

void ShowClockTestResults(std::unique_ptr<TAnalysisInfo> Info) {
  if (!Info) return;
  const TRunProgressScope progress(*Info);
  // Errors are shown to the user here and do not reach the caller, unlike in the site rate and
  // pattern displays.
  try {
    const TClockTestValues v = ClockTestValuesOf(*Info);
    TLegendGenerator caption;
    caption.LoadTemplateFromFile("Molecular_clock.htm");
    caption.AssignData("LogLWithClock", Info->LogLikelihoodWithClock);
    caption.AssignData("LogLWithoutClock", Info->LogLikelihoodWithoutClock);
    caption.AssignData("NoOfParamsWClock", std::to_string(v.ClockModelParameters()));
    caption.AssignData("NoOfParamsWoClock", std::to_string(v.ParametersOfNoClockModel));
    caption.AssignData("NoOfSeqs", std::to_string(AnalyzerOf(*Info).GetNoOfSeqs()));
    caption.AssignData("MolClockTest", Info->MolecularClockTest);
    caption.AssignData("InvarWClock", Info->InvarWithClock);
    caption.AssignData("InvarWoClock", Info->InvarWithoutClock);
    caption.AssignData("GammaWClock", Info->GammaWithClock);
    caption.AssignData("GammaWoClock", Info->GammaWithoutClock);
    caption.AssignData("FullModelName", Info->FullModelName);
    caption.AssignData("DegreesOfFreedom", Info->DegreesOfFreedom);
    caption.AssignData("ChiStatistic", FormatFixed(v.Statistic(), 3));
    caption.BindData(Info->MyDistPack.get());
    caption.BindData(Info.get());
    caption.BindData(Info->MyTreePack.get());
    TStringList note;
    // Generated only after the values are assigned and the packs bound, because the note is built
    // from them. The export table keeps it beside the numbers.
    caption.GenerateNoteAsText(note);
    auto table = std::make_unique<TClockTestExport>();
    table->Initialize(v, note);
    TResultPage page;
    page.Kind = TResultPageKind::rpResults;
    page.Title = "Molecular Clock Test";
    page.HelpTopic = MapHelpContextToKeyword(3059);
    page.Html = caption.GenerateLegend();
    page.Export = std::make_unique<TMatrixPageExport>(std::move(table));
    // The summary must be filled before SummaryLines copies its text into the page. The two list
    // items can be dereferenced because ClockTestValuesOf has already checked them.
    if (auto* s = dynamic_cast<TAnalysisSummary*>(Info->AnalysisSummary.get())) {
      s->AddAnalysisInfo(Info.get());
      const TMLTreeAnalyzer& a = AnalyzerOf(*Info);
      s->ModelInfoList = std::make_unique<TStringList>();
      ModelInfoToStringList(*a.ModelInfoList->GetItems(0), *s->ModelInfoList);
      s->ModelInfoListWithClock = std::make_unique<TStringList>();
      ModelInfoToStringList(*a.ModelInfoList->GetItems(1), *s->ModelInfoListWithClock);
    }
    page.Summary = SummaryLines(*Info);
    ResultDisplay().ShowResultPage(std::move(page));
  } catch (const std::exception& e) {
    ShowErrorMessage(e);
  }
}

// ---- substitution pattern ----

void ShowPatternResults(std::unique_ptr<TAnalysisInfo> Info) {
  if (!Info) return;
  const TRunProgressScope progress(*Info);
  TModelInfo fit;
  // These two operations can bring their own fit in the descriptor. Without it, and for other
  // operations, the fit comes from the analyzer, and AnalyzerOf throws if there is none.
  if ((Info->InitialUsrOperation == dtdoLbsGamma || Info->InitialUsrOperation == dtdoLbsTsTvBias) && Info->ModelInfo)
    fit.Assign(*Info->ModelInfo);
  else
    AnalyzerOf(*Info).GetModelInfo(fit);
  TLegendGenerator caption;
  caption.LoadTemplateFromFile("ML_substitution_Pattern.htm");
  // Gamma and transition/transversion captions share one template key, while the full pattern
  // caption has its own. Other operations leave both keys unassigned.
  switch (Info->InitialUsrOperation) {
    case dtdoMLGammRates:
    case dtdoLbsGamma:
      caption.AssignMarkup("SubstitutionPatternCaption", GenerateGammaParameterCaption(*Info, fit));
      break;
    case dtdoMLTsTvBias:
    case dtdoLbsTsTvBias:
      caption.AssignMarkup("SubstitutionPatternCaption", GenerateMLTsTvCaption(*Info, fit));
      break;
    case dtdoMLComputePattern:
      caption.AssignMarkup("MLSubstitutionPatternCaption", GenerateMLSubstitutionPatternCaption(*Info, fit));
      break;
    default:
      break;
  }
  // Any data type other than DNA gets the twenty amino acid labels. The label order must match the
  // row and column order of fit.Matrix.
  const bool dna = fit.DataType == "DNA";
  const std::vector<std::string> labels =
      dna ? std::vector<std::string>{"A", "T/U", "C", "G"}
          : std::vector<std::string>{"A", "R", "N", "D", "C", "Q", "E", "G", "H", "I",
                                     "L", "K", "M", "F", "P", "S", "T", "W", "Y", "V"};
  std::string table = "<TABLE><TR><TH>&nbsp;</TH>";
  for (const std::string& l : labels) table += "<TH>" + l + "</TH>";
  table += "</TR>";
  const size_t n = labels.size();
  for (size_t i = 0; i < n; ++i) {
    table += i + 1 == n ? "<TR class=\"lastRow\">" : "<TR>";
    table += "<TD class=\"rowHeader\">" + labels[i] + "</TD>";
    for (size_t j = 0; j < n; ++j) {
      table += "<TD align=\"center\" nowrap = \"nowrap\">";
      if (i == j) {
        table += "-";
      } else {
        std::string v = FormatFixed(fit.Matrix[i][j] * 100, 2);
        // In the order A, T/U, C, G the index sum is 3 exactly for the transitions, A with G (0 +
        // 3) and T/U with C (1 + 2). These are set in bold and the transversions in italics, so
        // reordering the labels would break the test.
        if (dna) v = (i + j == 3) ? "<B>" + v + "</B>" : "<I>" + v + "</I>";
        table += v;
      }
      table += "</TD>";
    }
    table += "</TR>";
  }
  table += "</TABLE>";
  caption.AssignMarkup("MatrixTable", table);
  const std::pair<TTreeType, std::pair<const char*, const char*>> kinds[] = {
      {ttPattern, {"Matrix", "Substitution Matrix"}},
      {ttTsTvBias, {"TsTvBias", "Transition/Transversion Bias"}},
      {ttSiteRates, {"SiteRates", "Evolutionary Rates at Sites"}},
      {ttGamma, {"Gamma", "Gamma Parameter for Site Rates"}}};
  // The first type found in the tree pack decides the wording, so the order of the array matters
  // when a pack contains more than one.
  for (const auto& [type, texts] : kinds)
    if (Info->MyTreePack && Info->MyTreePack->DoesContain(type)) {
      caption.AssignData("SubstitutionType", texts.first);
      caption.AssignData("Title", texts.second);
      break;
    }
  caption.BindData(Info.get());
  caption.BindData(Info->MyDistPack.get());
  auto exportTable = std::make_unique<TPatternTestMatrixExport>();
  // Twenty values are passed for each row even with DNA, so a matrix row must always have room for
  // twenty; the data type goes along with them.
  for (int32_t r = 0; r < TPatternTestMatrixExport::MaxStates; ++r)
    exportTable->SetPatternDataRow(std::span<const double>(fit.Matrix[static_cast<size_t>(r)].data(), 20), r,
                                   fit.DataType);
  TStringList lines;
  caption.GenerateLegendAsText(lines);
  if (Info->InitialUsrOperation == dtdoMLComputePattern) {
    // Drops the lines ahead of the first one containing NOTE. If that line has index 3, the first
    // line is deleted three times, as the list moves up after each deletion. If no line contains
    // NOTE, the whole caption is removed.
    int32_t note = 0;
    while (note < lines.Count() && lines[note].find("NOTE") == std::string::npos) ++note;
    for (int32_t k = 0; k < note; ++k) lines.Delete(0);
  }
  exportTable->SetCaption(lines);
  TResultPage page;
  page.Kind = TResultPageKind::rpResults;
  page.Title = "Pattern Results";
  // The page of the command that asked for these results.
  static constexpr std::pair<TDistTreeDlgOption, int32_t> PatternPages[] = {
      {dtdoMLComputePattern, 3071}, {dtdoMCLComputePattern, 3060}, {dtdoMLTsTvBias, 3072},
      {dtdoMCLTsTvBias, 3061},      {dtdoMLGammRates, 3073},       {dtdoMLInferSiteBySiteRates, 3076}};
  // An operation that is not in the list leaves the page with its initial help topic.
  for (const auto& [kind, context] : PatternPages)
    if (Info->InitialUsrOperation == kind) page.HelpTopic = MapHelpContextToKeyword(context);
  page.Html = caption.GenerateLegend();
  page.Export = std::make_unique<TMatrixPageExport>(std::move(exportTable));
  if (auto* s = dynamic_cast<TAnalysisSummary*>(Info->AnalysisSummary.get())) s->AddAnalysisInfo(Info.get());
  page.Summary = SummaryLines(*Info);
  page.Width = 600;
  page.Height = 500;
  ResultDisplay().ShowResultPage(std::move(page));
}

// ---- model selection ----

void ShowModelTestResults(TAnalysisInfo& Info, TExportType ExportType, const std::string& FileName,
                          IFormObserver* Step) {
  // The descriptor belongs to the caller here, and progress is released explicitly at the end. The
  // catch below lets that last step run after a failure as well.
  if (IRuntimeProgress* p = Info.GetARP()) p->Hide();
  try {
    if (!PresenterFactory()) throw EZovaError("the model selection results cannot be presented by this program");
    std::unique_ptr<IModelTestPresenter> presenter = PresenterFactory()(Info);
    if (!presenter) throw EZovaError("no model selection results were produced");
    std::unique_ptr<TMatrixExport> table = presenter->TakeMatrixExport();
    TProcessPack* pack = Info.GetMyProcessPack();
    const bool workflow = pack && pack->IsWorkflowPack;
    // Writing straight to a file needs both an export type and a workflow. Outside a workflow the
    // type is ignored and the page is shown. A presenter without a table writes nothing.
    if (ExportType != EXnone && workflow) {
      if (table) table->DoResultsExport(ExportType, FileName);
    } else {
      TResultPage page;
      page.Title = "Models Test";
      page.HelpTopic = MapHelpContextToKeyword(3070);
      page.Html = presenter->CaptionHtml();
      if (table) page.Export = std::make_unique<TMatrixPageExport>(std::move(table));
      page.Summary = SummaryLines(Info);
      page.Width = 750;
      page.Height = 430;
      // A given Step takes precedence; otherwise the workflow element observes the page if it
      // implements the interface. The pack is dereferenced only when workflow is true, which
      // implies that it is not null.
      page.Observer = Step ? Step : workflow ? dynamic_cast<IFormObserver*>(pack->WorkflowElement) : nullptr;
      ResultDisplay().ShowResultPage(std::move(page));
    }
  } catch (const std::exception& E) {
    // A display that fails says so instead of leaving the user waiting.
    Dialogs().ShowMessage(std::string("The model selection results could not be displayed: ") + UserErrorText(E));
  }
  ReleaseProgress(Info);
}

}  // namespace zova

// ---- the Ratelink test of correlated rates ----

namespace zova {

std::string RatelinkCaptionHtml(TAnalysisInfo& Info, const TCorrelationTest& Test, const TModelInfo* Fit) {
  TLegendGenerator caption;
  caption.LoadTemplateFromFile("ratelink.htm");
  caption.BindData(&Info);
  caption.BindData(Info.MyDistPack.get());
  caption.BindData(Info.MyTreePack.get());
  auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  // Likelihood details need both a fit and an analyzer. If either is missing, the caption ends
  // after the score and the template is told that IsML is false.
  const bool ml = Fit && analyzer;
  caption.AssignData("IsML", ml ? "true" : "false");
  caption.AssignMarkup("RatelinkCaptionString", Test.GetCaptionString());
  caption.AssignData("RatelinkCitation", "RatelinkCitation");
  caption.AssignData("RatelinkScore", FormatDoubleSafe(static_cast<double>(Test.Score), 4, 8, true));
  if (!ml) return caption.GenerateLegend();
  caption.AssignData("LogLikelihoodCE", caption_text::Grouped(static_cast<double>(analyzer->GetLogLikelihood()), 2));
  const bool gamma = Info.MyDistPack && Info.MyDistPack->GetIsComputeGamma();
  const bool invar = Info.MyDistPack && Info.MyDistPack->GetIsComputeInvar();
  if (gamma) {
    caption.AssignData("GammaPara", FormatDoubleSafe(Fit->Gamma, 4, 12, false));
    caption.AssignData("NoOfGCats", std::to_string(Fit->NoOfRates));
    std::string rates;
    // The loop is bounded by the fixed array size as well as the category count, so a larger count
    // cannot read past the array. Three rates read as "0.25, 1.00, 1.75".
    for (int32_t i = 0; i < Fit->NoOfRates && i < ModelInfoMaxRates; ++i)
      rates += (i ? ", " : "") + FormatFixed(Fit->Rate[static_cast<size_t>(i)], 2);
    caption.AssignData("CatRates", rates);
  } else {
    caption.AssignData("GammaPara", "N/A");
  }
  // Given as a whole percentage: a proportion of 0.237 becomes 24.
  caption.AssignData("PropOfInvariant", invar ? FormatFixed(Fit->Invar * 100, 0) : "N/A");
  return caption.GenerateLegend();
}

namespace {

// The result page of a Ratelink test; the descriptor stays with the caller.
void ShowRatelinkPage(TAnalysisInfo& Info, const TCorrelationTest& Test, bool ML, bool WithSummary) {
  // Left empty for a test without likelihood, which reaches the caption as a null pointer. With ML
  // set and no analyzer, AnalyzerOf throws, and the callers turn that into a message.
  std::optional<TModelInfo> fit;
  if (ML) {
    fit.emplace();
    AnalyzerOf(Info).GetModelInfo(*fit);
  }
  TResultPage page;
  page.Kind = TResultPageKind::rpCaption;
  page.Title = "Ratelink";
  page.HelpTopic = MapHelpContextToKeyword(3098);
  page.Html = RatelinkCaptionHtml(Info, Test, fit ? &*fit : nullptr);
  // Without this flag the descriptor's summary is neither extended nor shown.
  if (WithSummary) {
    if (auto* s = dynamic_cast<TAnalysisSummary*>(Info.AnalysisSummary.get())) s->AddAnalysisInfo(&Info);
    page.Summary = SummaryLines(Info);
  }
  page.Width = 750;
  page.Height = 350;
  ResultDisplay().ShowResultPage(std::move(page));
}

void ShowRatelinkResult(std::unique_ptr<TAnalysisInfo> Info, std::unique_ptr<TCorrelationTest> Test, bool ML) {
  if (!Info) return;
  const TRunProgressScope progress(*Info);
  try {
    // A missing result is reported as an error message, after the progress window has been hidden;
    // a missing descriptor ends the function silently.
    if (!Test) throw EZovaError("The rate correlation test returned no result");
    ShowRatelinkPage(*Info, *Test, ML, true);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred: ") + UserErrorText(e));
  }
}

}  // namespace

void ShowRatelinkMLResult(std::unique_ptr<TAnalysisInfo> Info, std::unique_ptr<TCorrelationTest> Test) {
  ShowRatelinkResult(std::move(Info), std::move(Test), true);
}

void ShowRatelinkBLenResult(std::unique_ptr<TAnalysisInfo> Info, std::unique_ptr<TCorrelationTest> Test) {
  // Passing false keeps the fit out of the caption even if the descriptor holds an analyzer.
  ShowRatelinkResult(std::move(Info), std::move(Test), false);
}

void ShowRatelinkTreeExplorerResult(TAnalysisInfo& Info, const TCorrelationTest& Test) {
  try {
    // The likelihood form is chosen by the presence of an analyzer, so AnalyzerOf cannot throw on
    // this path. Progress is not touched, and the descriptor stays with the caller.
    ShowRatelinkPage(Info, Test, dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get()) != nullptr, false);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error when displaying Ratelink result: ") + UserErrorText(e));
  }
}

}  // namespace zova
