/*
 * Reads a distance data file in the own format: header options first, then "#" taxon labels, then
 * the pairwise values, which end up in a lower-triangular matrix. ReadHeader has to run before
 * ReadData, because the options it collects decide the layout of the values and the taxon count to
 * check, and ReadData goes on from where the header stopped. Label and value reading share one
 * token of lookahead, held in FToken. GetDist answers from the finished matrix.
 */
#include "formats/own_format_dist_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "common/error_handling.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/zova_switches.h"

namespace zova {

namespace {

// Above this many cells a matrix is allocated only when the rest of the
// data can hold one character per cell; a short file with many labels must
// not claim gigabytes.
constexpr int64_t SmallMatrixCells = 8 * 1024 * 1024;

}  // namespace

// Both callbacks hold this object's address, so they are tied to this instance and must not
// outlive it.
TLexDist::TLexDist() {
  FOnOption = [this](const std::string& Variable, const std::string& Value) { UpdateOptions(Variable, Value); };
  FOnDefaults = [this] { UpdateDefaults(); };
}

TLexDist::~TLexDist() = default;

bool TLexDist::ReadHeader() {
  Unwind();
  // A command word other than Title, Description and Format ends the header
  // and is consumed: the data section begins after it.
  ReadHeaderCommands(false);
  return true;
}

// Variable names and keywords match in any letter case. The raw pair goes into FInfo before it is
// checked, so "NTaxa=5" is kept there as written while FNoOfTaxa becomes 5.
void TLexDist::UpdateOptions(const std::string& Variable, const std::string& Value) {
  FInfo.push_back(Variable + "=" + Value);
  const std::string v = LowerCase(Variable);
  if (v == "datatype") {
    if (!SameText(Value, "distance")) Error("Invalid Property");
    FDataType = snDistance;
  } else if (v == "ntaxa") {
    int32_t n = 0;
    if (!TryStrToInt(Value, n)) Error("Invalid Property");
    FNoOfTaxa = n;
  } else if (v == "dataformat") {
    if (SameText(Value, "lowerleft"))
      FDataFormat = snLowerMatrix;
    else if (SameText(Value, "upperright"))
      FDataFormat = snUpperMatrix;
    else if (SameText(Value, "column"))
      FDataFormat = snColumn;
    else
      Error("Invalid Property");
  } else {
    Error("Invalid statement in format");
  }
}

// Fills in only what the header left unset, so the second call from ReadData cannot override a
// stated layout.
void TLexDist::UpdateDefaults() {
  if (FDataFormat == snNoToken) FDataFormat = snLowerMatrix;
}

bool TLexDist::ReadData() {
  UpdateDefaults();
  SetCaption("Reading distances");
  ReadDistMatrix();
  SetGaugePosition(100);
  SetCaption("Done Reading");
  return true;
}

// Expects the value already in FToken and leaves the token after it there, which is how the caller
// notices the end of the file. "?" and negative numbers both yield InvalidDistValue.
double TLexDist::ReadCellValue() {
  double value = InvalidDistValue;
  if (FToken == toSymbol) {
    const std::string_view text = TokenView();
    if (text == "?") {
      value = InvalidDistValue;
    } else if (TokenSymbolIsFloat(text)) {
      value = static_cast<double>(TokenFloat());
      if (value < 0) value = InvalidDistValue;
    } else {
      Error("Expecting a distance value, but found :" + std::string(text));
    }
  } else if (FToken != toEOF) {
    // A stray delimiter would otherwise count as a missing distance and shift
    // every later value into the wrong cell.
    Error("Expecting a distance value, but found :" + std::string(1, static_cast<char>(FToken)));
  }
  FPushedBack = false;
  NextToken();
  SkipCommentsAndStrings();
  return value;
}

void TLexDist::ReadDistMatrix() {
  int32_t n = 0;
  std::unordered_set<std::string> seen;  // lower-case names
  for (;;) {
    NextToken();
    if (FToken == '!') Error("Command statements are not allowed in the distance data files.");
    if (FToken == '"') {
      GetStringToken('"');
      continue;
    }
    if (FToken == '[') {
      GetStringToken(']');
      continue;
    }
    if (FToken != '#') {
      // This token already belongs to the matrix, so it is kept for the first ReadCellValue
      // instead of being lost.
      FPushedBack = true;
      break;
    }
    ReadOtuLabel();
    // Trimming comes before the duplicate check, so names are compared in the form in which they
    // are stored; "Human" and "human" count as duplicates.
    for (std::string* s : {&FOtuName, &FGroupName, &FSpeciesName, &FPopulationName, &FContinent, &FCountry, &FCity})
      TrimTaxaName(*s);
    if (!seen.insert(LowerCase(FOtuName)).second) Error("ZOVA has detected duplicate taxa labels.");
    auto info = std::make_unique<TGeographicalInfo>();
    std::string msg;
    if (!info->InitFromLabels(FGroupName, FSpeciesName, FPopulationName, FContinent, FCountry, FCity, FYear, FMonth,
                              FDay, FTime, msg))
      Error(fmt::format("Failed to parse otu name command statement({}) - {}", FRawLabel, msg));
    // The three lists grow together: one index means the same taxon in all of them and in the
    // matrix.
    FGeoInfos.push_back(std::move(info));
    FTaxa.push_back(FOtuName);
    FGroupNames.push_back(FGroupName);
    ++n;
  }
  if (FToken == toEOF) Error("Unexpected end of file while reading taxa names.");
  // A count of 0 means none was declared, and the check is skipped.
  if (FNoOfTaxa > 0 && FNoOfTaxa != n)
    Error(fmt::format(
        "Number of declared taxa ({} in !Format section) doens't match the number ZOVA read ({}).  Check for "
        "invalid characters in taxa names; Taxa which are missing or added but not declared in the !Format "
        "section.",
        FNoOfTaxa, n));
  if (n < 3) ErrorLimitationStr("Pairwise distance for at least 3 taxa should be included in the file.");

  // The product is formed in 64 bits, since n * (n - 1) overflows 32 bits from 46342 taxa on. The
  // size check below starts to matter at 4097 taxa, with 8390656 cells.
  const int64_t cells = static_cast<int64_t>(n) * (n - 1) / 2;
  if (cells > SmallMatrixCells && FDataFormat != snColumn) {
    // Each value takes at least one character.
    const int64_t remaining = DataSize() - SourcePos();
    if (remaining < cells) Error(fmt::format("The file is too short to hold the {} distances of {} taxa", cells, n));
  }
  FDistMatrix = NewDistMatrix(n, false);

  // The token pushed back after the labels is the first value.
  FPushedBack = false;
  // Values arrive row by row above the diagonal but are stored mirrored below it: for 4 taxa the
  // order is [1][0], [2][0], [3][0], [2][1], [3][1], [3][2].
  if (FDataFormat == snUpperMatrix) {
    for (int32_t r = 0; r <= n - 2; ++r) {
      for (int32_t c = r + 1; c <= n - 1; ++c) {
        FDistMatrix[c][r] = ReadCellValue();
        // The file may end right after the final value, so the end of the file is an error only
        // before that cell.
        const bool lastCell = r == n - 2 && c == n - 1;
        if (FToken == toEOF && !lastCell) {
          if (c < n - 1)
            Error(fmt::format("End of file seen prematurely while reading the distance pair {},{}", r + 1, c + 2));
          Error(fmt::format("End of file seen prematurely at the distance pair {},{}", r + 2, c + 2));
        }
      }
    }
  } else if (FDataFormat == snColumn) {
    // This layout has no reading order here: one value is read, none kept.
    ReadCellValue();
  } else {
    // Here file order and storage order agree: [1][0], [2][0], [2][1], [3][0] and so on.
    for (int32_t r = 1; r <= n - 1; ++r) {
      for (int32_t c = 0; c <= r - 1; ++c) {
        FDistMatrix[r][c] = ReadCellValue();
        const bool lastCell = r == n - 1 && c == r - 1;
        if (FToken == toEOF && !lastCell) {
          if (c < r - 1)
            Error(fmt::format("End of file seen prematurely while reading the distance pair {},{}", r + 1, c + 2));
          Error(fmt::format("End of file seen prematurely at the distance pair {},{}", r + 2, c + 2));
        }
      }
    }
  }
  // From here on the count is the number of labels read, declared or not; GetDist checks its
  // indices against it.
  FNoOfTaxa = n;

  if (IsStrellAnalysis.load()) {
    // The query taxon, read last, goes first; its group and attributes move with it.
    SwapDistEntries(FDistMatrix, n, 0, n - 1);
    const auto last = static_cast<size_t>(n - 1);
    std::swap(FTaxa[0], FTaxa[last]);
    std::swap(FGroupNames[0], FGroupNames[last]);
    std::swap(FGeoInfos[0], FGeoInfos[last]);
  }
}

double TLexDist::GetDist(int32_t I, int32_t J) const {
  if (I < 0 || J < 0 || I >= FNoOfTaxa || J >= FNoOfTaxa || !FDistMatrix.Assigned() ||
      std::max(I, J) >= FDistMatrix.NoOfTaxa())
    RaiseErrorMessage(HC_Unexpected_Error, "Index overrun in TLexDist.");
  if (I == J) return 0.0;
  return FDistMatrix[std::max(I, J)][std::min(I, J)];
}

}  // namespace zova
