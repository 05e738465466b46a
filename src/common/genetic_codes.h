#pragma once
// Genetic code tables. A table is a string of exactly 64 amino-acid letters
// ('*' for a stop) in TCAG codon order: T 0, C 1, A 2, G 3, and the letter of a
// codon stands at 16 x first + 4 x second + third. Codon codes index it directly.
//
// The named tables the user chooses from are read from the private file
// "Private/Ini/ZCodetables.ini", one "name=letters" line per table, afresh on
// every call; when it cannot be read or is empty a built-in list of four
// tables (Standard, Vertebrate, Yeast and Invertebrate mitochondrial) applies.

#include <cstdint>
#include <string>

namespace zova {

// Built-in tables, each equal to the NCBI translation table noted.
std::string GetStandardGeneticCode();            // 1
std::string GetVertebrateMtGeneticCode();        // 2
std::string GetInvertebrateMtGeneticCode();      // 5
std::string GetYeastMtGeneticCode();             // 3
std::string GetMoldMtGeneticCode();              // 4
std::string GetCoelentrateMtGeneticCode();       // 4
std::string GetMycoplasmaGeneticCode();          // 4
std::string GetSpiroplasmaGeneticCode();         // 4
std::string GetCiliateNcGeneticCode();           // 6
std::string GetPasycladaceanNcGeneticCode();     // 6
std::string GetHexamitaNcGeneticCode();          // 6
std::string GetEchinodermGeneticCode();          // 9
std::string GetEuplotidNcGeneticCode();          // 10
std::string GetBacterialPlastidGeneticCode();    // 11
std::string GetPlantPlastidGeneticCode();        // 11
std::string GetAlternativeYeastMtGeneticCode();  // 12
std::string GetChlorophyceanMtGeneticCode();     // 16
std::string GetAscidianMtGeneticCode();          // 13
std::string GetFlatwormMtGeneticCode();          // 14
std::string GetBlepharismaGeneticCode();         // 15

// The relative path of the code-table file.
inline constexpr char CodeTablesFileName[] = "Private/Ini/ZCodetables.ini";

// Number of tables: the lines of the file, or 4 for the built-in list.
int32_t GetNoOfDefaultCodeTables();
// Name of table I (0-based); the built-in name when the file has no line I;
// empty beyond that.
std::string GetDefaultCodeTableName(int32_t I);
// Letters of table I: the first line (names compared ignoring case) carrying
// the name of line I; the built-in table when the file has no line I.
std::string GetDefaultCodeTable(int32_t I);

// The same, reading the given file instead of the private one.
int32_t GetNoOfDefaultCodeTables(const std::string& FileName);
std::string GetDefaultCodeTableName(int32_t I, const std::string& FileName);
std::string GetDefaultCodeTable(int32_t I, const std::string& FileName);

}  // namespace zova
