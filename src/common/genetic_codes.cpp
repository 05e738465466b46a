/*
 * Hands out genetic code tables from two sources: fixed strings compiled in, and a list read from
 * a text file. The fixed getters copy one of the constants, and several share a constant where
 * their tables agree. The indexed functions load the file, answer from its lines, and fall back to
 * the built-in list for an index the file does not cover. The overloads without a file name first
 * resolve the private path and then call the others. Nothing is cached, so two calls can see
 * different contents if the file changes in between.
 */
#include "common/genetic_codes.h"

#include <array>
#include <exception>

#include "common/private_files.h"
#include "common/string_list.h"

namespace zova {

namespace {

// NCBI translation tables, TCAG codon order.
constexpr char Ncbi1[] = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
// Reading example: AGA is A 2, G 3, A 2, so its letter stands at 16 x 2 + 4 x 3 + 2 = 46. That is
// '*' here and 'R' in Ncbi1.
constexpr char Ncbi2[] = "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG";
constexpr char Ncbi3[] = "FFLLSSSSYY**CCWWTTTTPPPPHHQQRRRRIIMMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
constexpr char Ncbi4[] = "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
constexpr char Ncbi5[] = "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSSSSVVVVAAAADDEEGGGG";
constexpr char Ncbi6[] = "FFLLSSSSYYQQCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
constexpr char Ncbi9[] = "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNNKSSSSVVVVAAAADDEEGGGG";
constexpr char Ncbi10[] = "FFLLSSSSYY**CCCWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
// Differs from Ncbi1 in one letter: CTG, at 16 x 1 + 4 x 0 + 3 = 19, is 'S' instead of 'L'.
constexpr char Ncbi12[] = "FFLLSSSSYY**CC*WLLLSPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
constexpr char Ncbi13[] = "FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSSGGVVVVAAAADDEEGGGG";
constexpr char Ncbi14[] = "FFLLSSSSYYY*CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNNKSSSSVVVVAAAADDEEGGGG";
constexpr char Ncbi15[] = "FFLLSSSSYY*QCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
constexpr char Ncbi16[] = "FFLLSSSSYY*LCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";

// Both pointers refer to string constants that live as long as the program, so an entry owns
// nothing.
struct TNamedTable {
  const char* Name;
  const char* Table;
};

// Used whenever the code-table file cannot be read or holds no line.
constexpr std::array<TNamedTable, 4> FallbackTables{{
    {"Standard", Ncbi1},
    {"Vertebrate_Mitochondrial", Ncbi2},
    {"Yeast_Mitochondrial", Ncbi3},
    {"Invertebrate_Mitochondrial", Ncbi5},
}};

// The private file's path; empty when the file service cannot resolve it.
std::string CodeTablesPath() {
  try {
    return GetPrivateFile(CodeTablesFileName, true);
  } catch (const std::exception&) {
    // LoadTables takes the empty path as "no file", which leads the callers to the built-in list.
    return {};
  }
}

// The file's lines; empty when it cannot be read.
TStringList LoadTables(const std::string& FileName) {
  TStringList lines;
  if (FileName.empty()) return lines;
  try {
    lines.LoadFromFile(FileName);
  } catch (const std::exception&) {
    // Drops whatever was read before the failure, so a half-read file counts as empty and not as a
    // shorter list.
    lines.Clear();
  }
  return lines;
}

// A line without '=' has no name and gives an empty string; otherwise the name is everything
// before the first '=', with spaces kept.
std::string NameOfLine(const std::string& Line) {
  const auto eq = Line.find('=');
  return eq == std::string::npos ? std::string() : Line.substr(0, eq);
}

// Folds only the ASCII letters a to z, independent of the locale; every other byte must match
// exactly.
bool SameTextAtoZ(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char a = A[i], b = B[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

std::string GetStandardGeneticCode() { return Ncbi1; }
std::string GetVertebrateMtGeneticCode() { return Ncbi2; }
std::string GetInvertebrateMtGeneticCode() { return Ncbi5; }
std::string GetYeastMtGeneticCode() { return Ncbi3; }
std::string GetMoldMtGeneticCode() { return Ncbi4; }
std::string GetCoelentrateMtGeneticCode() { return Ncbi4; }
std::string GetMycoplasmaGeneticCode() { return Ncbi4; }
std::string GetSpiroplasmaGeneticCode() { return Ncbi4; }
std::string GetCiliateNcGeneticCode() { return Ncbi6; }
std::string GetPasycladaceanNcGeneticCode() { return Ncbi6; }
std::string GetHexamitaNcGeneticCode() { return Ncbi6; }
std::string GetEchinodermGeneticCode() { return Ncbi9; }
std::string GetEuplotidNcGeneticCode() { return Ncbi10; }
std::string GetBacterialPlastidGeneticCode() { return Ncbi1; }
std::string GetPlantPlastidGeneticCode() { return Ncbi1; }
std::string GetAlternativeYeastMtGeneticCode() { return Ncbi12; }
std::string GetChlorophyceanMtGeneticCode() { return Ncbi16; }
std::string GetAscidianMtGeneticCode() { return Ncbi13; }
std::string GetFlatwormMtGeneticCode() { return Ncbi14; }
std::string GetBlepharismaGeneticCode() { return Ncbi15; }

int32_t GetNoOfDefaultCodeTables(const std::string& FileName) {
  const TStringList lines = LoadTables(FileName);
  return lines.IsEmpty() ? static_cast<int32_t>(FallbackTables.size()) : lines.Count();
}

std::string GetDefaultCodeTableName(int32_t I, const std::string& FileName) {
  const TStringList lines = LoadTables(FileName);
  // The file takes precedence index by index: with a two-line file, 0 and 1 come from the file,
  // while 2 and 3 still reach the built-in entries below.
  if (I >= 0 && I < lines.Count()) return NameOfLine(lines[I]);
  if (I >= 0 && I < static_cast<int32_t>(FallbackTables.size())) return FallbackTables[I].Name;
  return {};
}

std::string GetDefaultCodeTable(int32_t I, const std::string& FileName) {
  const TStringList lines = LoadTables(FileName);
  if (I >= 0 && I < lines.Count()) {
    // The index selects a name, and the name selects the letters. With the lines "A=x" and "a=y",
    // index 1 gives "x", because the first line of that name wins.
    const std::string name = NameOfLine(lines[I]);
    for (const std::string& line : lines) {
      const auto eq = line.find('=');
      // If '=' is the last character, eq + 1 equals the line's length, which substr accepts and
      // answers with an empty string.
      if (eq != std::string::npos && SameTextAtoZ(line.substr(0, eq), name)) return line.substr(eq + 1);
    }
    return {};
  }
  if (I >= 0 && I < static_cast<int32_t>(FallbackTables.size())) return FallbackTables[I].Table;
  return {};
}

int32_t GetNoOfDefaultCodeTables() { return GetNoOfDefaultCodeTables(CodeTablesPath()); }
std::string GetDefaultCodeTableName(int32_t I) { return GetDefaultCodeTableName(I, CodeTablesPath()); }
std::string GetDefaultCodeTable(int32_t I) { return GetDefaultCodeTable(I, CodeTablesPath()); }

}  // namespace zova
