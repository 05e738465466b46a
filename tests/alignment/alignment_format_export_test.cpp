/*
 * Checks the FASTA, NEXUS and own-format writers in three ways: against literal text, through
 * readers that share no code with the program, and by loading the own format back. Every path
 * starts with a row list turned into TAlignExportRows, whose fields are then adjusted before
 * writing. The writers differ on purpose in how they treat unknown residues and descriptions, so
 * one set of rows has several correct results.
 */
#include "alignment/alignment_format_export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "alignment/alignment_file_loader.h"
#include "alignment_files_test_support.h"
#include "common/errors.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "independent_readers.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using test::ReadFileBytes;

using test::MakeRows;

// What an independent reader (tests/data/read_exports.py) finds in File.
nlohmann::json ReadIndependently(const std::string& Kind, const std::string& File) {
  std::vector<std::string> argv{test::ReaderPython(), std::string(ZOVA_SOURCE_DIR) + "/tests/data/read_exports.py",
                                Kind, File};
  std::string out, err;
  const int code = test::RunProgram(argv, out, err, File + ".stderr");
  // The reader's error output goes to a file beside the export and is already held in err, so the
  // file can go whether or not the run succeeded.
  std::filesystem::remove(File + ".stderr");
  if (code != 0) {
    // ADD_FAILURE records the failure without leaving the function, since the ASSERT macros cannot
    // be used where a value is returned. The export's own text is added to show what the reader
    // stumbled over.
    ADD_FAILURE() << "The independent " << Kind << " reader failed (exit " << code << "): " << err << "\n"
                  << ReadFileBytes(File);
    return {};
  }
  return nlohmann::json::parse(out);
}

// Takes any of the text writers as a function pointer, so the same rows can be compared in each
// format without touching the disk.
std::string Write(void (*Writer)(std::ostream&, const TAlignExportRows&), const TAlignExportRows& Data) {
  std::ostringstream out;
  Writer(out, Data);
  return out.str();
}

TEST(AlignExport, NamesDescriptionsAndUnknownResidues) {
  auto list = MakeRows({{"Homo sapiens", "ACGTn", "isolate 5"}, {"Pan", "AC-T"}});
  const TAlignExportRows data = TAlignExportRows::FromList(*list);
  // FASTA keeps the lower-case n and puts the description after a space. The other two formats
  // write the n as a question mark; NEXUS drops the description, and the own format adds it in
  // quotes with underscores for spaces.
  EXPECT_EQ(Write(WriteFastaText, data), ">Homo_sapiens isolate 5\nACGTn\n>Pan\nAC-T\n");
  // Sequences start in a common column, four spaces past the longest name: Homo_sapiens has 12
  // characters, so Pan is followed by 13 spaces. NCHAR is 5, from the longer row.
  EXPECT_EQ(Write(WritePaupText, data),
            "#NEXUS\n"
            "[ TITLE Test]\n"
            "BEGIN TAXA;\n"
            "       DIMENSIONS NTAX=2;\n"
            "       TAXLABELS\n"
            "             Homo_sapiens\n"
            "             Pan\n"
            ";\n"
            "END;\n"
            "BEGIN CHARACTERS;\n"
            "       DIMENSIONS NCHAR=5;\n"
            "       FORMAT MISSING=? GAP=- MATCHCHAR=. datatype=nucleotide;\n"
            "MATRIX\n"
            "\n"
            "Homo_sapiens    ACGT?\n"
            "Pan             AC-T\n"
            ";\n"
            "END;\n");
  EXPECT_EQ(Write(WriteZovaText, data),
            "#zova\n!Title Test;\n!Format DataType=DNA indel=-;\n\n"
            "#Homo_sapiens_\"isolate_5\"\nACGT?\n\n#Pan\nAC-T\n\n");
}

TEST(AlignExport, OwnFormatLinesOfSixtyAndPadding) {
  // The lengths are chosen around the line width of 60. With padding to 125, row a fills exactly
  // two lines and its 5 dashes follow after a blank line, while row b needs a third line for its
  // last 5 residues. The empty row c becomes 125 dashes in a single line, so padding is not
  // wrapped.
  auto list = MakeRows({{"a", std::string(120, 'A'), "", "Apes"}, {"b", std::string(125, 'C')}, {"c", ""}},
                       /*IsDNA=*/false);
  TAlignExportRows data = TAlignExportRows::FromList(*list);
  data.ForceAlignment = true;
  const std::string a60(60, 'A');
  const std::string c60(60, 'C');
  EXPECT_EQ(Write(WriteZovaText, data),
            "#zova\n!Title Test;\n!Format DataType=Protein indel=-;\n\n"
            "#a_{Apes}\n" +
                a60 + "\n" + a60 +
                "\n\n-----\n"
                "#b\n" +
                c60 + "\n" + c60 +
                "\nCCCCC\n\n"
                "#c\n\n" +
                std::string(125, '-') + "\n");
  // Coding data name their code table and mark the domain.
  list->IsDNA = true;
  // The rows are taken again because the list's type has changed. This replaces the whole object,
  // so the padding switched on above is off again.
  data = TAlignExportRows::FromList(*list);
  data.IsProteinCoding = true;
  data.CodeTableName = "Vertebrate Mitochondrial";
  EXPECT_THAT(Write(WriteZovaText, data),
              ::testing::StartsWith("#zova\n!Title Test;\n!Format DataType=DNA indel=- "
                                    "CodeTable=Vertebrate_Mitochondrial;\n\n!Domain=Data property=Coding "
                                    "CodonStart=1;\n#a_{Apes}\n"));
}

TEST(AlignExport, ForceAlignmentPadsAndNcharIsTheLongestRow) {
  auto list = MakeRows({{"a", "ACGTAC"}, {"b", "AC"}});
  TAlignExportRows data = TAlignExportRows::FromList(*list);
  EXPECT_EQ(Write(WriteFastaText, data), ">a\nACGTAC\n>b\nAC\n");
  // NCHAR follows the longest row even when the shorter one is left unpadded.
  EXPECT_THAT(Write(WritePaupText, data), ::testing::HasSubstr("NCHAR=6;"));
  EXPECT_THAT(Write(WritePaupText, data), ::testing::HasSubstr("\nb    AC\n;"));
  data.ForceAlignment = true;
  EXPECT_EQ(Write(WriteFastaText, data), ">a\nACGTAC\n>b\nAC----\n");
  EXPECT_THAT(Write(WritePaupText, data), ::testing::HasSubstr("\nb    AC----\n;"));
}

TEST(AlignExport, EmptyGridWritesNoFile) {
  test::TTempDir dir;
  TSequenceList empty;
  const TAlignExportRows data = TAlignExportRows::FromList(empty);
  // With no rows the writers return false and create nothing. A path that cannot be opened is a
  // different matter and throws, as the last check shows.
  EXPECT_FALSE(SaveToFastaFile(dir / "a.fas", data));
  EXPECT_FALSE(SaveToPaupFile(dir / "a.nexus", data));
  EXPECT_FALSE(SaveToZovaFile(dir / "a.zov", data));
  EXPECT_TRUE(dir.Entries().empty());
  auto list = MakeRows({{"a", "AC"}});
  EXPECT_THROW(SaveToFastaFile(dir / "no/such/folder.fas", TAlignExportRows::FromList(*list)), EFileError);
}

// The three exports read by readers that are not the program's: Biopython's
// AlignIO (FASTA, NEXUS) and a reader of the own format written from its
// grammar. Names with NEXUS punctuation come back whole.
TEST(AlignExport, IndependentReadersReadTheExports) {
  // Bio is the package name of Biopython; a machine without it skips this test instead of failing
  // it.
  ZOVA_SKIP_WITHOUT_READER("Bio");
  test::TTempDir dir;
  auto list = MakeRows({{"Homo sapiens", "ACGTNA-", "isolate 5"},
                        {"Pan (troglodytes)", "ACG"},
                        {"Gorilla=g:1", "ACGTTTT"},
                        {"Pongo-abelii", "AnGTT?-"}});
  TAlignExportRows data = TAlignExportRows::FromList(*list);
  // AlignIO accepts only rows of equal length, so the three-letter row has to be padded to seven.
  data.ForceAlignment = true;
  data.Title = "draft [2] of ]the[ set";  // brackets would end or nest the NEXUS comment
  ASSERT_TRUE(SaveToFastaFile(dir / "a.fas", data));
  ASSERT_TRUE(SaveToPaupFile(dir / "a.nexus", data));
  ASSERT_TRUE(SaveToZovaFile(dir / "a.zov", data));
  const std::vector<std::string> names{"Homo_sapiens", "Pan_(troglodytes)", "Gorilla=g:1", "Pongo-abelii"};
  const nlohmann::json fasta = ReadIndependently("fasta", dir / "a.fas");
  EXPECT_EQ(fasta["names"], nlohmann::json(names));
  // FASTA returns N and n unchanged, whereas the NEXUS and own-format results below have a
  // question mark in both places. A question mark already in the data stays as it is.
  EXPECT_EQ(fasta["seqs"], nlohmann::json({"ACGTNA-", "ACG----", "ACGTTTT", "AnGTT?-"}));
  const nlohmann::json nexus = ReadIndependently("nexus", dir / "a.nexus");
  EXPECT_EQ(nexus["names"], nlohmann::json({"Homo_sapiens", "Pan_(troglodytes)", "Gorilla=g:1", "Pongo-abelii"}));
  EXPECT_EQ(nexus["seqs"], nlohmann::json({"ACGT?A-", "ACG----", "ACGTTTT", "A?GTT?-"}));
  const nlohmann::json own = ReadIndependently("zova", dir / "a.zov");
  EXPECT_EQ(own["seqs"], nlohmann::json({"ACGT?A-", "ACG----", "ACGTTTT", "A?GTT?-"}));
}

// ape::read.nexus.data read the NEXUS export kept as a fixture
// (tests/fixtures/alignment/make_ape_fixture.R); the writer still writes
// exactly that file for the same rows.
TEST(AlignExport, NexusExportMatchesTheFileApeRead) {
  auto list = MakeRows({{"Homo sapiens", "ACGTNA-"}, {"Pan (troglodytes)", "ACG"}, {"Gorilla", "ACGTTTT"}});
  TAlignExportRows data = TAlignExportRows::FromList(*list);
  data.Title = "ape check";
  data.ForceAlignment = true;
  const std::string fixtureDir = std::string(ZOVA_TEST_DATA_DIR) + "/alignment/";
  // The comparison is byte for byte, spacing included. R is not run here: the second file only
  // records what ape returned, so a deliberate change to the writer calls for making both fixtures
  // again.
  EXPECT_EQ(Write(WritePaupText, data), ReadFileBytes(fixtureDir + "paup_export.nexus"));
  // What ape found: one "name<TAB>sequence" line per taxon, in lower case.
  EXPECT_EQ(ReadFileBytes(fixtureDir + "paup_export_ape.txt"),
            "Homo_sapiens\tacgt?a-\nPan_(troglodytes)\tacg----\nGorilla\tacgtttt\n");
}

// Descriptions hold free text; the own-format export stays readable whatever they hold.
TEST(AlignExport, OwnFormatDescriptionsStayReadable) {
  TScopedRecordingDialogs dialogs;
  test::TTempDir dir;
  // The description and the title contain characters that have a meaning in the own format, such
  // as quotes, braces, semicolons and hash signs. Any of them let through could end a name or
  // start a new statement, which would show as a wrong row count or wrong residues.
  auto list = MakeRows({{"a", "ACGT", "strain \"X\" {1|2} ; #3 [4] !5 =6"}, {"b", "ACGA", "plain"}});
  TAlignExportRows data = TAlignExportRows::FromList(*list);
  data.Title = "run 1; \"draft\" [x] #2";
  ASSERT_TRUE(SaveToZovaFile(dir / "d.zov", data));
  TZovaAlignmentFileLoader loader(dir / "d.zov", false);
  ASSERT_TRUE(loader.LoadFile()) << loader.GetLogText() << "\n" << ReadFileBytes(dir / "d.zov");
  ASSERT_EQ(loader.GetSequenceList().Count(), 2);
  EXPECT_EQ(loader.GetSequenceList()[0]->RawData, "ACGT");
  EXPECT_EQ(loader.GetSequenceList()[1]->RawData, "ACGA");
}

// The own-format export is read back by the explorer's own-format loader.
TEST(AlignExport, OwnFormatExportLoadsBack) {
  TScopedRecordingDialogs dialogs;
  test::TTempDir dir;
  // The trip is not an identity for every residue: N is written as a question mark and comes back
  // as one. Underscores in names turn back into spaces, and the short third row returns with its
  // padding.
  auto list = MakeRows({{"Homo sapiens", "ACGTNA-", "", "Apes"}, {"Pan", "ACGTTTT", "", "Apes"}, {"Mus", "ACG"}});
  TAlignExportRows data = TAlignExportRows::FromList(*list);
  data.ForceAlignment = true;
  ASSERT_TRUE(SaveToZovaFile(dir / "a.zov", data));
  TZovaAlignmentFileLoader loader(dir / "a.zov", false);
  ASSERT_TRUE(loader.LoadFile()) << loader.GetLogText();
  const TSequenceList& back = loader.GetSequenceList();
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back[0]->SeqName, "Homo sapiens");
  EXPECT_EQ(back[0]->GroupName, "Apes");
  EXPECT_EQ(back[0]->RawData, "ACGT?A-");
  EXPECT_EQ(back[2]->RawData, "ACG----");
  EXPECT_TRUE(dialogs.Shown().empty());
}

}  // namespace
}  // namespace zova
