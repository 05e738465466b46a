/*
 * Checks the genetic code tables against a fixture of NCBI tables: the built-in getters, the
 * shipped ini file, and the lookups by index that fall back to built-in tables. A table is a
 * string of 64 amino acid letters, so whole codes are compared as strings. The fixture is parsed
 * once and shared through Ncbi(). Files and environment variables a test needs for itself are held
 * by scope objects, which undo the change when the test ends, also after a failed ASSERT.
 */
#include "common/genetic_codes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/private_files.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// The NCBI translation tables as Biopython's Bio.Data.CodonTable gives them,
// generated once into the fixture (see make_ncbi_codon_tables.py beside it).
struct TNcbiTable {
  int Id = 0;
  std::vector<std::string> Names;
  std::string Letters;
};

std::map<int, TNcbiTable> LoadNcbiTables() {
  // A missing fixture raises no error here: the stream reads nothing and the map stays empty,
  // which FixtureHoldsTheNcbiTables then reports.
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/data/ncbi_codon_tables.tsv");
  std::map<int, TNcbiTable> tables;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    // The tab-separated fields are the id, the names joined by '|', and the letters. at() throws
    // on a line with too few fields instead of reading past the end.
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    TNcbiTable t;
    t.Id = std::stoi(fields.at(0));
    std::stringstream names(fields.at(1));
    while (std::getline(names, field, '|')) t.Names.push_back(field);
    t.Letters = fields.at(2);
    tables[t.Id] = t;
  }
  return tables;
}

const std::map<int, TNcbiTable>& Ncbi() {
  static const std::map<int, TNcbiTable> tables = LoadNcbiTables();
  return tables;
}

std::string ShippedTablesFile() { return std::string(ZOVA_SOURCE_DIR) + "/Private/Ini/ZCodetables.ini"; }

class TempDir {
 public:
  // The process id separates test programs running side by side, the counter separates several
  // objects within one program.
  TempDir() {
    FPath = test::ScratchDir() / ("zova_gc_" + std::to_string(::getpid()) + "_" + std::to_string(Counter()++));
    fs::create_directories(FPath);
  }
  ~TempDir() {
    // With an error_code, remove_all reports a failed deletion instead of throwing, which in a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(FPath, ec);
  }
  std::string File(const std::string& Name, const std::string& Content) const {
    const fs::path p = FPath / Name;
    // The temporary stream is closed at the end of this statement, so the content is written
    // before the path is returned.
    std::ofstream(p, std::ios::binary) << Content;
    return p.string();
  }
  std::string Path() const { return FPath.string(); }

 private:
  static int& Counter() {
    static int c = 0;
    return c;
  }
  fs::path FPath;
};

// Sets an environment variable for one scope and puts back the earlier state. Only the pointer to
// the name is kept, so the name must outlive the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* Name, const std::string& Value) : FName(Name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv gave.
    if (const char* old = std::getenv(Name)) FOld = old;
    ::setenv(Name, Value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (FOld)
      ::setenv(FName, FOld->c_str(), 1);
    else
      ::unsetenv(FName);
  }

 private:
  const char* FName;
  // No value means the variable was not set, which differs from being set to an empty text: the
  // destructor unsets it in the first case and restores the empty text in the second.
  std::optional<std::string> FOld;
};

TEST(GeneticCodes, FixtureHoldsTheNcbiTables) {
  ASSERT_GE(Ncbi().size(), 20u);
  for (const auto& [id, t] : Ncbi()) EXPECT_EQ(t.Letters.size(), 64u) << id;
  EXPECT_EQ(Ncbi().at(1).Names.at(0), "Standard");
}

TEST(GeneticCodes, BuiltInTablesEqualTheNcbiTables) {
  // Several getters share one NCBI table: four are checked against table 4, three against 6 and
  // two against 11. Name serves only the failure message.
  const struct {
    std::string (*Get)();
    int Ncbi;
    const char* Name;
  } cases[] = {
      {GetStandardGeneticCode, 1, "standard"},
      {GetVertebrateMtGeneticCode, 2, "vertebrate mt"},
      {GetInvertebrateMtGeneticCode, 5, "invertebrate mt"},
      {GetYeastMtGeneticCode, 3, "yeast mt"},
      {GetMoldMtGeneticCode, 4, "mould mt"},
      {GetCoelentrateMtGeneticCode, 4, "coelenterate mt"},
      {GetMycoplasmaGeneticCode, 4, "mycoplasma"},
      {GetSpiroplasmaGeneticCode, 4, "spiroplasma"},
      {GetCiliateNcGeneticCode, 6, "ciliate"},
      {GetPasycladaceanNcGeneticCode, 6, "dasycladacean"},
      {GetHexamitaNcGeneticCode, 6, "hexamita"},
      {GetEchinodermGeneticCode, 9, "echinoderm mt"},
      {GetEuplotidNcGeneticCode, 10, "euplotid"},
      {GetBacterialPlastidGeneticCode, 11, "bacterial"},
      {GetPlantPlastidGeneticCode, 11, "plant plastid"},
      {GetAlternativeYeastMtGeneticCode, 12, "alternative yeast"},
      {GetChlorophyceanMtGeneticCode, 16, "chlorophycean mt"},
      {GetAscidianMtGeneticCode, 13, "ascidian mt"},
      {GetFlatwormMtGeneticCode, 14, "flatworm mt"},
      {GetBlepharismaGeneticCode, 15, "blepharisma"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Get(), Ncbi().at(c.Ncbi).Letters) << c.Name;
}

TEST(GeneticCodes, StandardCodeStopsAndStart) {
  const std::string code = GetStandardGeneticCode();
  std::vector<size_t> stops, methionines;
  // The position is 16 * first + 4 * second + third base, with T=0, C=1, A=2, G=3. So TGA is 0 +
  // 12 + 2 = 14 and ATG is 32 + 0 + 3 = 35.
  for (size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '*') stops.push_back(i);
    if (code[i] == 'M') methionines.push_back(i);
  }
  EXPECT_EQ(stops, (std::vector<size_t>{10, 11, 14}));  // TAA, TAG, TGA
  EXPECT_EQ(methionines, (std::vector<size_t>{35}));    // ATG
}

// Every line of the shipped file is an NCBI table under one of its names, and
// every NCBI table is there.
TEST(GeneticCodes, ShippedFileListsEveryNcbiTable) {
  const std::string file = ShippedTablesFile();
  const int32_t n = GetNoOfDefaultCodeTables(file);
  std::map<std::string, std::string> byName;
  for (const auto& [id, t] : Ncbi())
    for (const std::string& name : t.Names) byName[name] = t.Letters;
  // The file has one line for each distinct name, so a table with several names is listed several
  // times.
  ASSERT_EQ(static_cast<size_t>(n), byName.size());
  std::map<std::string, int> seenTables;
  for (int32_t i = 0; i < n; ++i) {
    std::string name = GetDefaultCodeTableName(i, file);
    const std::string table = GetDefaultCodeTable(i, file);
    ASSERT_EQ(table.size(), 64u) << name;
    for (char& c : name)
      if (c == '_') c = ' ';
    ASSERT_TRUE(byName.count(name)) << name;
    EXPECT_EQ(table, byName[name]) << name;
    ++seenTables[table];
  }
  for (const auto& [id, t] : Ncbi()) EXPECT_TRUE(seenTables.count(t.Letters)) << "NCBI table " << id;
  EXPECT_EQ(GetDefaultCodeTableName(0, file), "Standard");
  EXPECT_EQ(GetDefaultCodeTable(0, file), GetStandardGeneticCode());
  EXPECT_EQ(GetDefaultCodeTableName(n, file), "");
}

TEST(GeneticCodes, MissingFileGivesTheFourBuiltInTables) {
  TempDir dir;
  const std::string missing = dir.Path() + "/none.ini";
  ASSERT_EQ(GetNoOfDefaultCodeTables(missing), 4);
  const std::vector<std::string> names = {"Standard", "Vertebrate_Mitochondrial", "Yeast_Mitochondrial",
                                          "Invertebrate_Mitochondrial"};
  // The index is not the NCBI id: index 3 is table 5, as table 4 is not among the four.
  const std::vector<int> ncbi = {1, 2, 3, 5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(GetDefaultCodeTableName(i, missing), names[i]);
    EXPECT_EQ(GetDefaultCodeTable(i, missing), Ncbi().at(ncbi[i]).Letters);
  }
  EXPECT_EQ(GetDefaultCodeTable(2, missing).substr(32, 4), "IIMM");  // yeast mt reads ATA as M
  EXPECT_EQ(GetDefaultCodeTableName(4, missing), "");
  EXPECT_EQ(GetDefaultCodeTable(4, missing), "");
  EXPECT_EQ(GetDefaultCodeTableName(-1, missing), "");
  // An empty file is treated like a missing one.
  const std::string empty = dir.File("empty.ini", "");
  EXPECT_EQ(GetNoOfDefaultCodeTables(empty), 4);
  EXPECT_EQ(GetDefaultCodeTableName(3, empty), "Invertebrate_Mitochondrial");
}

TEST(GeneticCodes, FileLinesAndFallbackBeyondThem) {
  TempDir dir;
  const std::string std1 = GetStandardGeneticCode();
  const std::string one = dir.File("one.ini", "Standard=" + std1 + "\n");
  EXPECT_EQ(GetNoOfDefaultCodeTables(one), 1);
  EXPECT_EQ(GetDefaultCodeTable(0, one), std1);
  // The file holds index 0 only; index 1 comes from the same position in the built-in list,
  // although the count stays 1.
  EXPECT_EQ(GetDefaultCodeTableName(1, one), "Vertebrate_Mitochondrial");
  EXPECT_EQ(GetDefaultCodeTable(1, one), GetVertebrateMtGeneticCode());

  // Two lines of the same name (compared ignoring case): both entries give the
  // first line's table. Windows line ends are read too.
  const std::string yeast = GetYeastMtGeneticCode();
  const std::string twice = dir.File("twice.ini", "Mine=" + std1 + "\r\nMINE=" + yeast + "\r\n");
  EXPECT_EQ(GetNoOfDefaultCodeTables(twice), 2);
  EXPECT_EQ(GetDefaultCodeTableName(0, twice), "Mine");
  EXPECT_EQ(GetDefaultCodeTableName(1, twice), "MINE");
  EXPECT_EQ(GetDefaultCodeTable(0, twice), std1);
  EXPECT_EQ(GetDefaultCodeTable(1, twice), std1);
}

// Through the private-file service the shipped file is found.
TEST(GeneticCodes, PrivateFileIsRead) {
  TempDir userDir;
  // Destruction runs in reverse order: both variables are restored before the folder that userData
  // names is removed.
  ScopedEnv privateDir(PrivateDirEnvVar, std::string(ZOVA_SOURCE_DIR) + "/Private");
  ScopedEnv userData(UserDataDirEnvVar, userDir.Path());
  const int32_t shipped = GetNoOfDefaultCodeTables(ShippedTablesFile());
  EXPECT_EQ(GetNoOfDefaultCodeTables(), shipped);
  EXPECT_EQ(GetDefaultCodeTableName(0), "Standard");
  // The last entry lies beyond the four built-in tables, so it can only match if the file was
  // really read.
  EXPECT_EQ(GetDefaultCodeTable(shipped - 1), GetDefaultCodeTable(shipped - 1, ShippedTablesFile()));
}

}  // namespace
}  // namespace zova
