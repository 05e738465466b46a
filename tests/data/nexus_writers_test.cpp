// The NEXUS files written for outside programs. The files of the quoted-name
// cases are kept as fixtures; tests/fixtures/data/nexus/check_nexus_fixtures.py
// read them once with Biopython and DendroPy and ran IQ-TREE 2 on them, and
// readers.json records what those programs found.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"
#include "data/nexus_writers.h"
#include "scratch_dir.h"
#include "seq_data_builders.h"

namespace zova {
namespace {

std::string NexusFixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/data/nexus/" + Name; }

// Binary mode leaves line ends untouched, so comparisons are byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadNexusFile(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string NexusTempFile(const std::string& Name) {
  return test::ScratchPath(Name);
}

// Names that need quoting: blanks, quotes and NEXUS punctuation.
const std::vector<std::string> HardNames = {"Homo sapiens", "O'Brien's taxon", "a;b,c(d)", "x[y]=z", "plain_name"};

struct TNexusCase {
  const char* Fixture;
  bool IsAmino;
  // One row for each entry of HardNames, in the same order. The writer test indexes this list by
  // the position of the name, so it must not be shorter.
  std::vector<std::string> Seqs;
};

// Rows of one case have equal length, 27 sites for DNA and 18 for protein. The first row of each
// holds a gap and the undetermined letter, and the DNA one is also in lower case, so it covers the
// conversions that the readers test checks.
const std::vector<TNexusCase> NexusCases = {
    {"iqtree_dna.nex",
     false,
     {"acgtacgtnnacgt-acgtacgtacgt", "ACGTACGTACACGTTACGTACGGACGT", "ACGAACGTACACGTTACGTTCGTACGT",
      "ACGTTCGTACTCGTTACGAACGTACGA", "TCGTACGTACACGTTACGTACGTAAGT"}},
    {"iqtree_protein.nex",
     true,
     {"MKVLAAGXVALLLA-SCQ", "MKVLTAGIVALLLAASCQ", "MKILAAGIVPLLLAASCQ", "MKVLAAGIVALLWAASCE", "MRVLAAGIVALLLAGSCQ"}},
};

TEST(NexusWriters, IQTreeInputMatchesTheCheckedFixtures) {
  // The sequence in this object plays no part, since names and rows are passed in. It only
  // supplies the missing and gap symbols.
  auto data = testing_data::MakeSeqDataOf({"ACGT"});
  for (const TNexusCase& c : NexusCases) {
    SCOPED_TRACE(c.Fixture);
    TStringList names, seqs;
    for (size_t i = 0; i < HardNames.size(); ++i) {
      names.Add(HardNames[i]);
      seqs.Add(c.Seqs[i]);
    }
    const std::string file = NexusTempFile(c.Fixture);
    data->WriteIQTreeInputToNexus(names, seqs, c.IsAmino, file);
    EXPECT_EQ(ReadNexusFile(file), ReadNexusFile(NexusFixture(c.Fixture)));
    std::filesystem::remove(file);
  }
}

// No outside program runs here; the test reads their recorded results. It is tied to the writer
// through the byte comparison in the test above, so a changed layout needs new fixtures and a new
// readers.json together.
TEST(NexusWriters, OutsideReadersSeeTheIntendedNamesAndRows) {
  std::ifstream in(NexusFixture("readers.json"));
  const nlohmann::json readers = nlohmann::json::parse(in);
  for (const TNexusCase& c : NexusCases) {
    SCOPED_TRACE(c.Fixture);
    const auto& r = readers.at(c.Fixture);
    EXPECT_EQ(r.at("biopython").at("names").get<std::vector<std::string>>(), HardNames);
    EXPECT_EQ(r.at("dendropy").at("names").get<std::vector<std::string>>(), HardNames);
    EXPECT_TRUE(r.at("iqtree_ran").get<bool>());
    // Rows as written: upper case, the undetermined letter as the missing symbol.
    std::string first = c.Seqs[0];
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& ch : first) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : first)
      if (ch == (c.IsAmino ? 'X' : 'N')) ch = '?';
    EXPECT_EQ(r.at("biopython").at("seqs")[0].get<std::string>(), first);
  }
}

TEST(NexusWriters, LayoutAndSymbols) {
  auto data = testing_data::MakeSeqDataOf({"ACGT"});
  // The MISSING line shows the symbol in upper case, while the rows carry it as set: "acgn" is
  // upper-cased to "ACGN" and its N then becomes x, giving "ACGx".
  data->SetMissSym('x');
  data->SetGapSym('~');
  const std::string file = NexusTempFile("layout.nex");
  data->WriteIQTreeInputToNexus(TStringList{"A", "B", "C"}, TStringList{"acgn", "ACGT", "AC-T"}, false, file);
  std::vector<std::string> lines;
  std::ifstream in(file);
  // The lines are read back without their line ends, so the list below checks their text and
  // number.
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::remove(file);
  const std::vector<std::string> expected = {"#NEXUS",
                                             "",
                                             "BEGIN TAXA;",
                                             "        DIMENSIONS NTAX=3;",
                                             "        TAXLABELS",
                                             "                'A' 'B' 'C' ;",
                                             "END;",
                                             "",
                                             "BEGIN CHARACTERS;",
                                             "        DIMENSIONS NCHAR=4;",
                                             "        FORMAT",
                                             "                DATATYPE=DNA",
                                             "                GAP=~",
                                             "                MISSING=X",
                                             "        ;",
                                             "",
                                             "MATRIX",
                                             "      'A' ACGx",
                                             "      'B' ACGT",
                                             "      'C' AC-T",
                                             "        ;",
                                             "END;"};
  EXPECT_EQ(lines, expected);
}

TEST(NexusWriters, CodonRowsKeepTheirBytesAndTheStoredMissingSymbol) {
  auto data = testing_data::MakeSeqDataOf({"ACGTAC", "ACGTTT"});
  data->SetMissSym('n');
  TSeqRowList rows;
  // Each row is six letters and a closing zero, hence the seven bytes. The explicit \0 is that
  // seventh byte.
  for (const char* text : {"ACGnnn\0", "TTTAAA\0"}) {
    auto row = std::make_unique<uint8_t[]>(7);
    std::memcpy(row.get(), text, 7);
    rows.Add(std::move(row));
  }
  const TOtuInfoList taxa = testing_data::AllTaxa(*data);
  TStringList lines;
  // The lines follow the same layout as the file in the test above: 3 is the taxon count, 5 the
  // labels, 9 the site count, 13 the missing symbol and 17 the first row. Unlike there, lower-case
  // n stays as it is in both the MISSING line and the row.
  data->WriteCodonMapsToNexus(lines, rows, 6, "DNA", taxa);
  EXPECT_EQ(lines[3], "        DIMENSIONS NTAX=2;");
  EXPECT_EQ(lines[5], "                't1' 't2' ;");
  EXPECT_EQ(lines[13], "                MISSING=n");
  EXPECT_EQ(lines[17], "      't1' ACGnnn");
  TStringList empty;
  // The site count comes from the argument, not from the rows. With 0 each taxon line is still
  // written, with its name and no letters.
  data->WriteCodonMapsToNexus(empty, rows, 0, "DNA", taxa);
  EXPECT_EQ(empty[9], "        DIMENSIONS NCHAR=0;");
  EXPECT_EQ(empty[17], "      't1' ");
}

// Names are quoted even when empty, and an inner quote is written twice, the NEXUS way to keep it
// from ending the name.
TEST(NexusWriters, QuotesAreDoubledInsideNames) {
  EXPECT_EQ(QuoteNexusName("O'Brien"), "'O''Brien'");
  EXPECT_EQ(QuoteNexusName(""), "''");
  EXPECT_EQ(QuoteNexusName("a b;c"), "'a b;c'");
}

TEST(NexusWriters, NoTaxaWritesZeroCharacters) {
  // With empty lists there is no first row to take a length from, so the site count must come out
  // as 0. The data type depends on the flag alone, so PROTEIN is written even without rows.
  auto data = testing_data::MakeSeqDataOf({"ACGT"});
  const std::string file = NexusTempFile("empty.nex");
  data->WriteIQTreeInputToNexus(TStringList{}, TStringList{}, true, file);
  const std::string text = ReadNexusFile(file);
  std::filesystem::remove(file);
  EXPECT_NE(text.find("DIMENSIONS NTAX=0;"), std::string::npos);
  EXPECT_NE(text.find("DIMENSIONS NCHAR=0;"), std::string::npos);
  EXPECT_NE(text.find("DATATYPE=PROTEIN"), std::string::npos);
}

}  // namespace
}  // namespace zova
