/*
 * Turns the text of the matrix file into score matrices indexed by residue code. The first lookup
 * by name reads and parses the file into a process-wide store, and later lookups search that
 * store. A caller passes the table it gets, with the cross-reference for its residue order, to the
 * expansion step, which unpacks the triangle into a symmetric square and scales it. Errors in the
 * file surface as exceptions at lookup, while a table with no mapped residue is reported by a zero
 * return.
 */
#include "alignment/clustal/clustal_matrices.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <map>
#include <mutex>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"

namespace zova {

namespace {

// Order may hold at most 32 letters. The amino-acid order has no U, so its index 18 (V) maps to
// code 19.
TClustalXref MakeXref(std::string_view Order) {
  TClustalXref x;
  x.fill(-1);
  for (size_t k = 0; k < Order.size(); ++k) x[k] = static_cast<int32_t>(ClustalResidueCodes.find(Order[k]));
  return x;
}

struct TMatrixStore {
  // The load catches its own exception, so the flag counts as done even after a failure. The file
  // is not read again, and each later lookup rethrows the stored error.
  std::once_flag Once;
  std::map<std::string, TClustalMatrixTable, std::less<>> Tables;
  std::exception_ptr Failure;
};

TMatrixStore& Store() {
  static TMatrixStore store;
  return store;
}

}  // namespace

uint8_t ClustalCodeOf(char C) {
  if (C == '-') return InputGapCode;
  // toupper is undefined for negative values, hence the cast through unsigned char.
  const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  // The last position wins for a letter listed twice; the string has none.
  const size_t p = ClustalResidueCodes.rfind(u);
  if (p == std::string_view::npos || u == '-') return static_cast<uint8_t>(ClustalResidueCodes.find('X'));
  return static_cast<uint8_t>(p);
}

char ClustalLetterOf(uint8_t Code) { return Code <= LastResidueCode ? ClustalResidueCodes[Code] : '-'; }

// Numbers go to the latest matrix line's table however they are split over lines; only their total
// is checked, at the end.
std::vector<TClustalMatrixTable> ParseClustalMatrices(std::string_view Text, const std::string& FileName) {
  std::vector<TClustalMatrixTable> out;
  size_t pos = 0;
  int32_t lineNo = 0;
  auto fail = [&](const std::string& why) {
    throw EZovaError(fmt::format("The weight matrix file {} is damaged at line {}: {}.", FileName, lineNo, why));
  };
  while (pos < Text.size()) {
    size_t end = Text.find('\n', pos);
    if (end == std::string_view::npos) end = Text.size();
    std::string_view line = Text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.starts_with("matrix ")) {
      // The name starts at 7, after "matrix ". In "matrix IDMAT ABC" the next space is at 12, so
      // the name is 5 characters and the order starts at 13.
      const size_t sp = line.find(' ', 7);
      if (sp == std::string_view::npos) fail("a matrix line needs a name and a residue order");
      TClustalMatrixTable t;
      t.Name = std::string(line.substr(7, sp - 7));
      t.Order = std::string(line.substr(sp + 1));
      for (char c : t.Order)
        if (ClustalResidueCodes.find(c) == std::string_view::npos || c == '-') fail("unknown residue in the order");
      out.push_back(std::move(t));
      continue;
    }
    if (out.empty()) fail("values before the first matrix line");
    const char* p = line.data();
    const char* e = line.data() + line.size();
    while (p < e) {
      while (p < e && *p == ' ') ++p;
      if (p == e) break;
      int32_t v = 0;
      auto [q, ec] = std::from_chars(p, e, v);
      // Values beyond 32 bits fail here too, as does "3.5", where parsing stops at the point.
      if (ec != std::errc() || (q < e && *q != ' ')) fail("not a whole number");
      out.back().Packed.push_back(v);
      p = q;
    }
  }
  for (const auto& t : out) {
    const size_t n = t.Order.size();
    // A triangle with its diagonal: 3 letters need 6 values.
    if (t.Packed.size() != n * (n + 1) / 2)
      throw EZovaError(fmt::format("The weight matrix file {} is damaged: {} holds {} values instead of {}.", FileName,
                                   t.Name, t.Packed.size(), n * (n + 1) / 2));
  }
  return out;
}

const TClustalMatrixTable& ClustalMatrixTable(std::string_view Name) {
  TMatrixStore& s = Store();
  std::call_once(s.Once, [&s] {
    try {
      const std::string file = GetPrivateFile(ClustalMatricesFile, false);
      const std::string text = FileToString(file);
      if (text.empty()) throw EZovaError("The weight matrix file " + file + " is missing or empty.");
      // The first table of a repeated name is kept.
      for (auto& t : ParseClustalMatrices(text, file)) s.Tables.emplace(t.Name, std::move(t));
    } catch (...) {
      s.Failure = std::current_exception();
    }
  });
  if (s.Failure) std::rethrow_exception(s.Failure);
  auto it = s.Tables.find(Name);
  if (it == s.Tables.end())
    throw EZovaError(fmt::format("The weight matrix {} is missing from {}.", Name, ClustalMatricesFile));
  return it->second;
}

const TClustalXref& ProteinOrderToCode() {
  static const TClustalXref x = MakeXref(ClustalAminoAcidOrder);
  return x;
}

const TClustalXref& NucleotideOrderToCode() {
  static const TClustalXref x = MakeXref(ClustalNucleotideOrder);
  return x;
}

// Rows are placed by Xref alone; Table.Order gives only their number, so both must follow the same
// letter order.
int32_t GetClustalMatrix(const TClustalMatrixTable& Table, const TClustalXref& Xref, TClustalScoreMatrix& Matrix,
                         bool KeepNegative, int32_t Scale, int32_t& AverageMismatch) {
  for (auto& row : Matrix) row.fill(0);
  const int32_t orderLen = static_cast<int32_t>(Table.Order.size());
  size_t k = 0;
  int32_t counted = 0;
  for (int32_t i = 0; i <= LastResidueCode && i < orderLen; ++i) {
    for (int32_t j = 0; j <= i; ++j) {
      // k advances even for skipped cells, to stay in step with the packed triangle.
      const int32_t v = Table.Packed[k++];
      if (Xref[i] < 0 || Xref[j] < 0) continue;
      Matrix[Xref[i]][Xref[j]] = v * Scale;
      Matrix[Xref[j]][Xref[i]] = v * Scale;
      if (i == j) ++counted;
    }
  }
  // AverageMismatch is left unset on this path.
  if (counted == 0) return 0;
  int64_t offDiagonal = 0;
  for (int32_t i = 0; i <= LastResidueCode; ++i)
    for (int32_t j = 0; j < i; ++j) offDiagonal += Matrix[i][j];
  const int64_t m = counted - 1;
  const int64_t pairs = m * (m - 1) / 2;
  // The sum is already scaled, and the division truncates before the sign changes: a sum of -500
  // over 231 pairs gives 2.
  AverageMismatch = pairs > 0 ? static_cast<int32_t>(-(offDiagonal / pairs)) : 0;
  int32_t minimum = Matrix[0][0];
  for (int32_t i = 0; i <= LastResidueCode; ++i)
    for (int32_t j = 1; j <= i; ++j) minimum = std::min(minimum, Matrix[i][j]);
  if (!KeepNegative && minimum < 0) {
    // Codes outside the cross-reference, such as U for proteins, stay 0 instead of being lifted.
    std::array<bool, ClustalMatrixSide> used{};
    for (int32_t x : Xref)
      if (x >= 0) used[x] = true;
    for (int32_t i = 0; i < ClustalMatrixSide; ++i)
      for (int32_t j = 0; j < ClustalMatrixSide; ++j)
        if (used[i] && used[j]) Matrix[i][j] -= minimum;
  }
  for (int32_t c = 0; c < AlignerGapCode; ++c) {
    Matrix[c][AlignerGapCode] = Matrix[AlignerGapCode][c] = 0;
    Matrix[c][InputGapCode] = Matrix[InputGapCode][c] = 0;
  }
  Matrix[AlignerGapCode][AlignerGapCode] = Matrix[AlignerGapCode][InputGapCode] = 1;
  Matrix[InputGapCode][AlignerGapCode] = Matrix[InputGapCode][InputGapCode] = 1;
  return counted + 1;
}

int32_t ClustalTransitionScore(double Weight, int32_t Match) {
  return static_cast<int32_t>(static_cast<float>(Weight) * static_cast<float>(Match));
}

}  // namespace zova
