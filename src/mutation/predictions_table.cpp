/*
 * Turns TMutationDiagnosis records into what the predictions grid, its spreadsheet, its clipboard
 * text and the detail view show. The grid side hangs on one column number, 0 to 18, which indexes
 * Columns for header, alignment and export kind and selects the value in RawText. Cell text flows
 * from RawText through PredictionsCellText into BuildPredictionsSheet, and
 * PredictionsClipboardText cuts its lines out of that sheet. The find walk keeps its place in a
 * TFindState owned by the caller, which FindFirst sets up before FindNext can go on. The detail
 * view has its own row numbers, 1 to 32.
 */
#include "mutation/predictions_table.h"

#include <array>
#include <charconv>
#include <filesystem>

#include "common/string_list.h"
#include "common/string_utils.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

struct TColumn {
  const char* Header;
  TCellAlign Align;
  TExportKind Export;
};

constexpr TCellAlign L = TCellAlign::Left, C = TCellAlign::Center, R = TCellAlign::Right;
constexpr TExportKind I = TExportKind::Integer, N = TExportKind::Number, T = TExportKind::Text;

// Indexed by grid column, so the order must match the cases of RawText. An entry too many does not
// compile, but one too few does and leaves a null Header at the end, from which PredictionsHeader
// would build a string.
const std::array<TColumn, PredictionsColumnCount> Columns{{
    {"", C, TExportKind::None},
    {"rsID", R, I},
    {"Peptide ID", L, N},
    {"mRNA ID", L, I},
    {"AA Pos", C, I},
    {"Reference (AA)", C, N},
    {"Mutant (AA)", L, N},
    {"Consensus", L, N},
    {"Tarsel", C, N},
    {"Tarsel P-value", L, N},
    {"Polyphen-2 Original", L, N},
    {"Polyphen-2 Balanced", L, T},
    {"SIFT Original", L, N},
    {"SIFT Balanced", R, T},
    {"Tarsel", R, N},
    {"Polyphen-2", R, T},
    {"SIFT", R, N},
    {"Grantham Distance", R, T},
    {"Blosum 62", L, T},
}};

bool ValidColumn(int32_t Column) { return Column >= 0 && Column < PredictionsColumnCount; }

// Precision reaches the scores in columns 14 to 18; the P-value in column 9 is formatted without
// it.
std::string RawText(const TMutationDiagnosis& D, int32_t Column, int32_t Precision) {
  switch (Column) {
    case 1: return D.RsID;
    case 2: return D.PeptideID;
    case 3: return D.MRNAID;
    case 4: return FormatWhole(D.AAPos);
    case 5: return D.WildAllele;
    case 6: return D.MutantAllele;
    case 7: return D.ConsPred;
    case 8: return D.TarselPred;
    case 9: return FormatPValue(D.TarselPVal);
    case 10: return D.PolyPhenPred;
    case 11: return D.PolyPhenPred_Balanced;
    case 12: return D.SiftPred;
    case 13: return D.SiftPred_Balanced;
    case 14: return FormatScore(D.TarselScore, Precision);
    case 15: return FormatScore(D.PolyPhenScore, Precision);
    case 16: return FormatScore(D.SiftScore, Precision);
    case 17: return FormatScore(D.GranthamDist, Precision);
    case 18: return FormatScore(D.Blosum62, Precision);
    default: return {};
  }
}

// Succeeds when the whole trimmed text is one integer that fits 64 bits. The trim is needed
// because right-aligned cells arrive with two blanks at the end: "123  " gives 123, while "rs123"
// and "12a" answer false. Value may have been written even then, so use it after a true answer.
bool AsWhole(std::string_view S, int64_t& Value) {
  const std::string_view t = TrimView(S);
  if (t.empty()) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), Value);
  return ec == std::errc() && p == t.data() + t.size();
}

bool AsNumber(std::string_view S, double& Value) {
  const std::string_view t = TrimView(S);
  bool digit = false;
  // from_chars would also read "inf" and "nan" as doubles; asking for a digit first keeps such
  // words as text.
  for (char c : t) digit = digit || (c >= '0' && c <= '9');
  if (!digit) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), Value);
  return ec == std::errc() && p == t.data() + t.size();
}

// Moves the state just past the hit, so that FindNext does not find it again. Value 17 is the last
// of a row: a hit at K = 5 in row 2 goes on at row 2, value 6, and a hit at K = 17 at row 3, value
// 1. Row may then equal the number of rows, which FindNext takes as the end.
TFindHit HitAt(int32_t Row, int32_t K, TFindState& State) {
  if (K < 17) {
    State.Row = Row;
    State.Col = K + 1;
  } else {
    State.Row = Row + 1;
    State.Col = 1;
  }
  return {Row, GridColumnOfSearchValue(K)};
}

}  // namespace

std::string PredictionsHeader(int32_t Column) { return ValidColumn(Column) ? Columns[Column].Header : ""; }
TCellAlign PredictionsAlignment(int32_t Column) { return ValidColumn(Column) ? Columns[Column].Align : L; }
TExportKind PredictionsExportKind(int32_t Column) {
  return ValidColumn(Column) ? Columns[Column].Export : TExportKind::None;
}

// The padding is part of the text itself, so it also reaches the spreadsheet, where the number
// parsers trim it again. An invalid column gives an empty text without padding.
std::string PredictionsCellText(const TMutationDiagnosis& Row, int32_t Column, int32_t Precision) {
  std::string s = RawText(Row, Column, Precision);
  // Right-aligned texts keep off the cell's border.
  if (Column >= 1 && PredictionsAlignment(Column) == TCellAlign::Right) s += "  ";
  return s;
}

// The searchable values leave out grid column 4, AA Pos, so from value 4 on the grid is one ahead:
// K = 3 is column 3, K = 4 is column 5 and K = 17 is column 18.
int32_t GridColumnOfSearchValue(int32_t K) { return K <= 3 ? K : K + 1; }

TFindHit FindFirst(const std::vector<TMutationDiagnosis>& Rows, const std::string& Term, TFindState& State) {
  State.Term = Term;
  State.Row = 0;
  if (Trim(Term).empty()) return {};
  for (size_t i = 0; i < Rows.size(); ++i) {
    const int32_t k = Rows[i].TextSearch(Term, 1);
    if (k > 0) return HitAt(static_cast<int32_t>(i), k, State);
  }
  return {};
}

// A negative row means that no FindFirst has run on this state. A miss leaves the state as it was,
// so asking again searches the same remainder.
TFindHit FindNext(const std::vector<TMutationDiagnosis>& Rows, TFindState& State) {
  if (State.Row < 0) return {};
  for (size_t i = static_cast<size_t>(State.Row); i < Rows.size(); ++i) {
    // The stored value applies to the row where the state stands; later rows are searched from
    // value 1.
    const int32_t start = static_cast<int32_t>(i) == State.Row ? State.Col : 1;
    const int32_t k = Rows[i].TextSearch(State.Term, start);
    if (k > 0) return HitAt(static_cast<int32_t>(i), k, State);
  }
  return {};
}

std::string NotFoundMessage(const std::string& Term) { return "The search term \"" + Term + "\" was not found"; }

std::unique_ptr<TExcelWrite> BuildPredictionsSheet(const std::vector<TMutationDiagnosis>& Rows, int32_t Precision,
                                                   const std::function<bool(int32_t)>& Progress) {
  auto sheet = std::make_unique<TExcelWrite>("ZOVA_MD Data");
  sheet->SetIsExcelOutput(true);
  for (int32_t c = 1; c < PredictionsColumnCount; ++c) sheet->Add(TCellValue(PredictionsHeader(c)));
  sheet->WriteLine();
  for (size_t i = 0; i < Rows.size(); ++i) {
    for (int32_t c = 1; c < PredictionsColumnCount; ++c) {
      const std::string text = PredictionsCellText(Rows[i], c, Precision);
      int64_t whole = 0;
      double number = 0;
      const TExportKind kind = PredictionsExportKind(c);
      // The column's kind picks the parser and the text decides whether it applies: an Integer
      // cell such as "rs123" fails AsWhole and is written as text, without a try at AsNumber.
      // Columns of kind Text, such as 15 and 17, stay text even when they show a number.
      if (kind == TExportKind::Integer && AsWhole(text, whole))
        sheet->AddP(TCellValue(whole), 0);
      else if (kind == TExportKind::Number && AsNumber(text, number))
        sheet->AddP(TCellValue(number), 0);
      else
        sheet->AddP(TCellValue(text), 0);
    }
    sheet->WriteLine();
    // The row is already written when Progress is asked, so a cancel keeps it and the shorter
    // sheet is returned. With 4 rows the calls get 0, 25, 50 and 75; 100 is not reported.
    if (Progress && !Progress(static_cast<int32_t>(i * 100 / Rows.size()))) break;
  }
  return sheet;
}

std::string PredictionsClipboardText(const std::vector<TMutationDiagnosis>& Rows, int32_t First, int32_t Last,
                                     int32_t Precision) {
  if (First < 0 || Last < 0) return {};
  std::unique_ptr<TExcelWrite> sheet = BuildPredictionsSheet(Rows, Precision);
  std::unique_ptr<TStringList> lines = sheet->GetAsTabDelimitedList();
  std::string s;
  for (int32_t i = First; i <= Last; ++i)
    if (i <= static_cast<int32_t>(Rows.size()) && i < lines->Count()) s += (*lines)[i] + "\n";
  return Trim(s);
}

// The extension is compared in lower case, but a fitting spreadsheet name is returned untouched,
// so "Run.XLSX" stays as typed. "run.txt" and "run" both become "run.xlsx", and with Csv
// "run.xlsx" becomes "run.csv".
std::string ExportFileName(const std::string& Chosen, bool Csv) {
  std::filesystem::path p(Chosen);
  if (Csv) return p.replace_extension(".csv").string();
  const std::string ext = LowerCase(p.extension().string());
  if (ext == ".xls" || ext == ".xlsx") return Chosen;
  return p.replace_extension(".xlsx").string();
}

// Entry 0 is blank so that property rows index the array directly. Rows out of range are clamped:
// -1 gives the blank entry, 40 the label of row 32. The array is static, so the returned reference
// stays valid after the call.
const std::string& DetailLabel(int32_t Row) {
  static const std::array<std::string, DetailRowCount + 1> Labels{
      "",
      "Mutations",
      "  rsID",
      "  Peptide ID",
      "  mRNA Accession",
      "  Reference (AA)",
      "  Mutant (AA)",
      "Predictions",
      " Consensus",
      " Tarsel",
      " Tarsel P-value",
      " PolyPhen-2",
      " PolyPhen-2 Balanced",
      " SIFT",
      " SIFT Balanced",
      "Impact",
      "  Tarsel",
      "  PolyPhen-2",
      "  SIFT",
      "  Grantham Distance",
      "  Blosum 62",
      "Evolutionary Features",
      "  Substitution Rate",
      "  Position Time Span",
      "  Mutation Time Span",
      "Coordinate Info",
      "  Chromosome",
      "  Chromosome Position",
      "  Strand",
      "  Nucleotide Position",
      "  AA Position",
      "  Wild Nucleotide",
      "  Mutant Nucleotide"};
  return Labels[static_cast<size_t>(std::clamp(Row, 0, DetailRowCount))];
}

// These are the headings in DetailLabel and the rows DetailValue has no case for; inserting a
// property shifts the numbers in all three.
bool IsDetailSectionRow(int32_t Row) { return Row == 1 || Row == 7 || Row == 15 || Row == 21 || Row == 25; }

std::string DetailValue(const TMutationDiagnosis& D, int32_t Row, int32_t Precision) {
  auto f = [Precision](double v) { return FormatScore(v, Precision); };
  switch (Row) {
    case 2: return D.RsID;
    case 3: return D.PeptideID;
    case 4: return D.MRNAID;
    case 5: return D.WildAllele;
    case 6: return D.MutantAllele;
    case 8: return D.ConsPred;
    case 9: return D.TarselPred;
    case 10: return FormatPValue(D.TarselPVal);
    case 11: return D.PolyPhenPred;
    case 12: return D.PolyPhenPred_Balanced;
    case 13: return D.SiftPred;
    case 14: return D.SiftPred_Balanced;
    case 16: return f(D.TarselScore);
    case 17: return f(D.PolyPhenScore);
    case 18: return f(D.SiftScore);
    case 19: return f(D.GranthamDist);
    case 20: return f(D.Blosum62);
    case 22: return f(D.RateVertebrate);
    case 23: return f(D.TimeFitchVertebrate);
    case 24: return f(D.TimeMutVertebrate);
    case 26: return D.Chromosome;
    case 27: return FormatWhole(D.ChromosomePos);
    case 28: return D.Strand;
    case 29: return FormatWhole(D.NucPos);
    case 30: return FormatWhole(D.AAPos);
    case 31: return D.WildNuc;
    case 32: return D.MutantNuc;
    default: return {};
  }
}

}  // namespace zova
