/*
 * Presents a model selection as a workbook, an HTML table and a caption, all drawn from the model
 * list held by the analysis's likelihood analyzer. TModelTestResults sorts that list when it is
 * made and builds the workbook and the caption on first demand, keeping them until they are taken.
 * The workbook includes the caption's text and the caption embeds the HTML table, so asking for
 * the workbook sets off the whole chain. A separate function prepares a stopped run by clearing
 * the list and wording its caption.
 */
#include "mlanalysis/model_test_results.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "likelihood/model_info.h"
#include "mlanalysis/adaptive_model_test_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_info_list.h"
#include "mlanalysis/model_selection_caption.h"
#include "results/caption_engine/legend_generator.h"
#include "results/tables/results_exporters.h"

namespace zova {

namespace {

constexpr TSheetColor LightGrey = 0xD2D2D2u;

// Raises instead of returning null because the constructor binds its members to the result and to
// the list inside it.
TMLTreeAnalyzer& AnalyzerOf(TAnalysisInfo& Info) {
  auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  if (!analyzer || !analyzer->ModelInfoList) throw EZovaError("The model selection has no likelihood analysis to show");
  return *analyzer;
}

// Looks for the mark anywhere in the name, so "HKY+G+I" has both "+G" and "+I". The name therefore
// decides whether a parameter is shown or given as "n/a", not the stored number.
bool HasMark(const TModelInfo& M, const char* Mark) { return M.ModelName.find(Mark) != std::string::npos; }

// Header cells and HTML cells share the order of the ordered pairs (i, j), i != j.
template <class F>
void ForEachPair(int32_t n, F&& Do) {
  // Goes row by row: for ATCG the pairs run AT, AC, AG, TA and so on. Four states give 12 calls
  // and twenty give 380.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      if (i != j) Do(i, j);
}

std::string Fixed(double v, int32_t Decimals = 3) { return FormatFixed(v, Decimals); }

}  // namespace

int32_t KeepFittedModelsOfStoppedTest(TAnalysisInfo& Info) {
  auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get());
  // With no analyzer or list the caption stays untouched and the count is 0.
  if (!analyzer || !analyzer->ModelInfoList) return 0;
  // Taken before the clearing, after which the list no longer tells how many candidates there
  // were. If 24 shrink to 9, the caption reads "9 of the 24".
  const int32_t candidates = analyzer->ModelInfoList->Count();
  analyzer->ClearUnevaluatedModels(true);
  const int32_t fitted = analyzer->ModelInfoList->Count();
  // Passing false and 0 leaves out the filter's sentence, so the text starts with the stop's and
  // goes on with the models that could not be fitted.
  Info.ModelSelectionCaption =
      WithModelsLeftOut(ModelSelectionCaptionText(false, 0, true, fitted, candidates), analyzer->ModelsNotApplicable);
  return fitted;
}

// The letters of FStates label the rows and columns of Matrix and the entries of Freq by position,
// so they must keep the order of those arrays. Its length, 4 or 20, is also how the other methods
// tell nucleotide from amino-acid data. FModels is initialised through FAnalyzer, which therefore
// has to be declared before it.
TModelTestResults::TModelTestResults(TAnalysisInfo& AnalysisInfo)
    : FAnalysisInfo(AnalysisInfo),
      FAnalyzer(AnalyzerOf(AnalysisInfo)),
      FModels(*FAnalyzer.ModelInfoList),
      FStates(AnalysisInfo.isAminoAcid() ? "ARNDCQEGHILKMFPSTWYV" : "ATCG") {
  // Reorders the analyzer's own list, not a copy, so an index taken before this point may name
  // another model afterwards.
  FModels.Sort(CompBICLess);
}

TModelTestResults::~TModelTestResults() = default;

TModelTestMatrixExport& TModelTestResults::GetMatrixExport() {
  if (!FMatrixExport) GenerateMatrixExport();
  return *FMatrixExport;
}

std::unique_ptr<TModelTestMatrixExport> TModelTestResults::TakeMatrixExport() {
  // Makes sure there is something to take. The move leaves the member null, so a later
  // GetMatrixExport builds a new workbook.
  GetMatrixExport();
  return std::move(FMatrixExport);
}

TLegendGenerator& TModelTestResults::GetCaptionExpert() {
  if (!FCaptionGenerator) GenerateCaptionExpert();
  return *FCaptionGenerator;
}

std::unique_ptr<TLegendGenerator> TModelTestResults::TakeCaptionExpert() {
  // As with the workbook, a later request builds a new generator; caption text already cached by
  // GetCaption stays.
  GetCaptionExpert();
  return std::move(FCaptionGenerator);
}

const TStringList& TModelTestResults::GetCaption() {
  if (!FCaption) {
    auto lines = std::make_unique<TStringList>();
    GetCaptionExpert().GenerateNoteAsText(*lines);
    // Stored only once filled, so an exception while generating leaves no half-made caption and
    // the next call tries again.
    FCaption = std::move(lines);
  }
  return *FCaption;
}

void TModelTestResults::GenerateMatrixExport() {
  const bool nuc = FStates.size() == 4;
  const auto n = static_cast<int32_t>(FStates.size());
  auto book = std::make_unique<TExcelWrite>("Info");
  book->SetIsExcelOutput(true);
  // Made ahead of the per-model worksheets but filled last, when the caption is fetched.
  const int32_t captionSheet = book->AddWorksheet("Caption");

  for (const char* h : {"Model", "#Param", "BIC", "AICc", "lnL", "Invariant", "Gamma"}) book->Add(h);
  if (nuc) book->Add("R");
  for (char s : FStates) book->Add(std::string("Freq ") + s);
  if (nuc) ForEachPair(n, [&](int32_t i, int32_t j) { book->Add(fmt::format("{}=>{}", FStates[i], FStates[j])); });
  // Seven common columns, then R, 4 frequencies and 12 rates for nucleotides, 24 in all, or 20
  // frequencies for proteins, 27 in all. It must match the headers added above, since the bold and
  // centred range ends at columns - 1.
  const int32_t columns = 7 + (nuc ? 1 + n + 12 : n);
  book->WriteLine(0);
  const TCellRect header = book->LastCellWriteXY(0);
  book->BoldCells({0, header.Top, columns - 1, header.Top});
  book->AlignCells({0, header.Top, columns - 1, header.Top}, aCenter, aNone, 0);

  for (int32_t m = 0; m < FModels.Count(); ++m) {
    const TModelInfo* info = FModels.GetItems(m);
    if (!info) continue;
    const TSheetColor bg = m % 2 == 0 ? LightGrey : TExcelWrite::White;
    // The cells from here to the end of the row must follow the header's order, with "n/a" holding
    // the place of a value the model lacks; leaving a cell out would shift those after it.
    book->Add(info->ModelName, bg);
    book->Add(info->NoOfParams, bg);
    book->Add(info->BIC, bg);
    book->Add(info->AICc, bg);
    book->Add(info->LnL, bg);
    if (HasMark(*info, "+I"))
      book->Add(info->Invar, bg);
    else
      book->Add("n/a", bg);
    if (HasMark(*info, "+G"))
      book->Add(info->Gamma, bg);
    else
      book->Add("n/a", bg);
    if (nuc) {
      if (HasTsTvRatio(info->R))
        book->Add(info->R, bg);
      else
        book->Add("n/a", bg);
    }
    for (int32_t k = 0; k < n; ++k) book->Add(info->Freq[static_cast<size_t>(k)], bg);
    if (nuc)
      ForEachPair(n, [&](int32_t i, int32_t j) {
        // The summary row shows rates reduced by FloatToPrecision, whereas the model's own
        // worksheet below receives the stored values.
        book->Add(FloatToPrecision(info->Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)], 3), bg);
      });
    // The summary row has to be closed before the cells of the model's own worksheet are added, as
    // both go through the same Add calls.
    book->WriteLine(0);

    // The model's whole rate matrix on a worksheet of its own.
    const int32_t sheet = book->AddWorksheet(info->ModelName);
    book->Add("From\\To");
    for (char s : FStates) book->Add(s);
    book->WriteLine(sheet);
    for (int32_t i = 0; i < n; ++i) {
      book->Add(FStates[static_cast<size_t>(i)]);
      for (int32_t j = 0; j < n; ++j) {
        // The diagonal holds minus the sum of its row, not a rate of change, so a dash stands
        // there.
        if (i == j)
          book->Add("-");
        else
          book->Add(info->Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)]);
      }
      book->WriteLine(sheet);
    }
    // Index n is included because the header row and column come on top of the n states: 5 by 5
    // cells for nucleotides, 21 by 21 for proteins.
    book->AlignCells({0, 0, n, n}, aCenter, aNone, sheet);
    book->ColorCells({0, 0, n, 0}, scBlack, xlBorderBottom, sheet);
    book->ColorCells({0, 0, 0, n}, scBlack, xlBorderRight, sheet);
  }
  book->AddCaptionAsWorksheet(GetCaption(), captionSheet);

  auto exporter = std::make_unique<TModelTestMatrixExport>();
  exporter->DataType = nuc ? "DNA" : "Protein";
  exporter->SetCaption(GetCaption());
  exporter->SetWorkbook(std::move(book));
  // Assigned as the last step, so a failure on the way leaves the member null and a later request
  // starts afresh.
  FMatrixExport = std::move(exporter);
}

// Unlike the summary sheet, this table gives the pairwise rates for proteins as well, which makes
// 7 + 20 + 380 = 407 columns against 24 for nucleotides. Header and rows both use ForEachPair,
// which keeps each rate under its own heading.
std::string TModelTestResults::MatrixTableHtml() const {
  const bool nuc = FStates.size() == 4;
  const auto n = static_cast<int32_t>(FStates.size());
  std::string t =
      "<TABLE class=\"preventwrap\"><TR><TH>Model </TH><TH>Parameters </TH><TH>BIC </TH><TH>AICc </TH>"
      "<TH><i>lnL</i> </TH><TH>(+<i>I</i>) </TH><TH>(+<i>G</i>) </TH>";
  if (nuc) t += "<TH><i>R</i> </TH>";
  for (char s : FStates) t += fmt::format("<TH><i>f</i>({}) </TH>", s);
  ForEachPair(n, [&](int32_t i, int32_t j) { t += fmt::format("<TH><i>r</i>({}{}) </TH>", FStates[i], FStates[j]); });
  t += "</TR>";
  const int32_t last = FModels.Count() - 1;
  for (int32_t m = 0; m <= last; ++m) {
    const TModelInfo* info = FModels.GetItems(m);
    if (!info) continue;
    t += m == last ? "<TR class=\"lastRow\">" : "<TR>";
    t += "<TD>" + info->ModelName + "</TD>";
    t += fmt::format("<TD>{} </TD>", info->NoOfParams);
    for (double v : {info->BIC, info->AICc, info->LnL}) t += "<TD>" + Fixed(v) + " </TD>";
    t += HasMark(*info, "+I") ? "<TD>" + Fixed(info->Invar, 2) + " </TD>" : "<TD>n/a </TD>";
    t += HasMark(*info, "+G") ? "<TD>" + Fixed(info->Gamma, 2) + " </TD>" : "<TD>n/a </TD>";
    if (nuc)
      t += HasTsTvRatio(info->R) ? "<TD> " + Fixed(FloatToPrecision(info->R, 2), 2) + " </TD>" : "<TD> n/a </TD>";
    for (int32_t k = 0; k < n; ++k) t += "<TD>" + Fixed(info->Freq[static_cast<size_t>(k)]) + " </TD>";
    ForEachPair(n, [&](int32_t i, int32_t j) {
      t += "<td>" + Fixed(info->Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)]) + " </td>";
    });
    t += "</TR>";
  }
  return t + "</TABLE>";
}

void TModelTestResults::GenerateCaptionExpert() {
  auto g = std::make_unique<TLegendGenerator>();
  // A template that cannot be loaded leaves a visible note; the data still go in.
  g->LoadTemplateFromFile("Model_Test_Template.htm");
  g->AssignData("NoOfSeqs", std::to_string(FAnalysisInfo.NoOfSeqs));
  // An unrooted tree of n sequences has 2n - 3 branches, 17 for 10 sequences, the same term that
  // FittedParameterCount starts from.
  g->AssignData("NoOfBLenPara", std::to_string(2 * FAnalysisInfo.NoOfSeqs - 3));
  g->AssignData("NoOfSites", std::to_string(FAnalysisInfo.NoOfSites));
  g->AssignData("NoOfGammaCat", std::to_string(FAnalyzer.FNoOfRates));
  // The table's "n/a" under R says nothing by itself: a model whose
  // frequencies leave out every purine or every pyrimidine has no
  // transversion to compare with.
  bool RatioNotApplicable = false;
  // The size test in the loop condition skips the scan for proteins, whose table has no R column.
  // One nucleotide model without a ratio is enough to set the flag.
  for (int32_t m = 0; FStates.size() == 4 && m < FModels.Count(); ++m)
    if (const TModelInfo* info = FModels.GetItems(m)) RatioNotApplicable = RatioNotApplicable || !HasTsTvRatio(info->R);
  // In the format string doubled braces stand for single ones, so the citation comes out as
  // [{POST_PROCESS_CITATION:ZovaTopologyCitation}], a marker left in the text for a later step.
  // The note on R, when present, ends in a space so that the topology sentence can follow
  // directly.
  g->AssignMarkup("TreeUsedString",
                  std::string(RatioNotApplicable ? "The transition/transversion bias (R) is n/a for the models whose "
                                                   "nucleotide frequencies, estimated from these data, leave no "
                                                   "transversion possible. "
                                                 : "") +
                      (FAnalyzer.GetIsUserSuppliedTree()
                           ? std::string("The ML analyses were conducted using a user-specified topology.")
                           : fmt::format("The ML analyses were conducted using an automatically generated tree "
                                         "topology [{{{}:ZovaTopologyCitation}}].",
                                         "POST_PROCESS_CITATION")));
  // The table is built from FModels at this moment, so a later change to the list does not reach a
  // caption already generated.
  g->AssignMarkup("MatrixTable", MatrixTableHtml());
  g->BindData(&FAnalysisInfo);
  g->BindData(FAnalysisInfo.MyDistPack.get());
  FCaptionGenerator = std::move(g);
}

}  // namespace zova
