#include "alignment/alignment_format_import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "alignment_files_test_support.h"
#include "common/errors.h"
#include "independent_readers.h"
#include "platform/recording_dialogs.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

using test::AlignFixture;
using test::ReadFileBytes;
using test::WriteScratchFile;

// Lines of a reader's output file: Biopython's id then calls; extract_seq's
// FASTA title then calls.
std::vector<std::string> Lines(const std::string& File) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFileBytes(File));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AlignImport, KindsByContent) {
  const std::string mac = std::string(128, '\0');
  struct TCase {
    std::string Head;
    TInsertFileKind Kind;
  } cases[] = {{"ABIF\x00\x65", TInsertFileKind::Abif},
               {mac + "ABIF", TInsertFileKind::Abif},
               {".scf\0\0", TInsertFileKind::Scf},
               {mac + ".scf", TInsertFileKind::Scf},
               {"; comment\n>a\nACGT", TInsertFileKind::Fasta},
               {"ACGT ACGT\nTT", TInsertFileKind::Text},
               {std::string(300, 'A') + ">", TInsertFileKind::Text}};  // '>' beyond the first 256 bytes
  for (const TCase& c : cases) EXPECT_EQ(DetectInsertFileKind(std::string_view(c.Head)), c.Kind) << c.Head;
  EXPECT_EQ(DetectInsertFileKind(AlignFixture("trace.ab1")), TInsertFileKind::Abif);
  EXPECT_EQ(DetectInsertFileKind(AlignFixture("trace.scf")), TInsertFileKind::Scf);
}

// The calls and sample name equal what Biopython's SeqIO.read(f, "abi")
// found in the fixture (tests/fixtures/alignment/make_trace_fixtures.py).
TEST(AlignImport, AbifCallsEqualBiopythons) {
  const std::vector<std::string> bio = Lines(AlignFixture("trace.ab1.bio.txt"));
  ASSERT_EQ(bio.size(), 2u);
  for (const char* file : {"trace.ab1", "trace_mac.ab1"}) {
    const auto row = ReadAbifRow(ReadFileBytes(AlignFixture(file)));
    ASSERT_TRUE(row) << file;
    EXPECT_EQ(row->Name, bio[0]) << file;
    EXPECT_EQ(row->Text, bio[1]) << file;
  }
  // The user's edited calls (PBAS 1) win over the base caller's (PBAS 2).
  const auto edited = ReadAbifRow(ReadFileBytes(AlignFixture("trace_edited.ab1")));
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->Text.substr(0, 1), "N");
  EXPECT_EQ(edited->Text.size(), bio[1].size());
  EXPECT_NE(edited->Text, bio[1]);
  EXPECT_FALSE(ReadAbifRow("not a trace"));
}

// The shipped example trace carries the first 240 bases of the woodmouse
// example's No305 sequence (unknown bases called N), which is what
// scripts/examples/make_abi_example.py drew (Biopython read the same calls).
TEST(AlignImport, TheExampleTraceReadsAsTheWoodmouseBasesItWasDrawnFrom) {
  const std::string examples = std::string(ZOVA_SOURCE_DIR) + "/Private/Examples/";
  std::string no305;
  for (const std::string& line : Lines(examples + "mtCDNA.zov"))
    if (line.rfind("#No305", 0) == 0) no305 = line.substr(line.find_first_not_of(' ', 6));
  ASSERT_GE(no305.size(), 240u);
  std::string expected = no305.substr(0, 240);
  for (char& c : expected)
    if (std::string("ACGT").find(c) == std::string::npos) c = 'N';
  const auto row = ReadAbifRow(ReadFileBytes(examples + "ABI01.abi"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Name, "No305 cyt b");
  EXPECT_EQ(row->Text, expected);
}

// The calls equal those of extract_seq (Debian staden-io-lib-utils) on the
// SCF file its convert_trace made from the ABIF fixture.
TEST(AlignImport, ScfCallsEqualExtractSeq) {
  const std::vector<std::string> ref = Lines(AlignFixture("trace.scf.extract_seq.txt"));
  ASSERT_GE(ref.size(), 2u);
  std::string calls;
  for (size_t i = 1; i < ref.size(); ++i) calls += ref[i];
  const auto row = ReadScfRow(ReadFileBytes(AlignFixture("trace.scf")), "trace");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Name, "trace");
  EXPECT_EQ(row->Text, calls);
  // Clip points 3 and 30 keep calls 4 .. 29.
  const auto clipped = ReadScfRow(ReadFileBytes(AlignFixture("trace_clip.scf")), "trace");
  ASSERT_TRUE(clipped);
  EXPECT_EQ(clipped->Text, calls.substr(3, 26));
  // Version 2.10: no row, no error.
  EXPECT_FALSE(ReadScfRow(ReadFileBytes(AlignFixture("trace_v2.scf")), "trace"));
  EXPECT_EQ(RowNameFromFileName("/data/run 1/trace.v3.scf"), "trace.v3");
}

// Damaged traces are refused with a message; nothing is read past the file.
TEST(AlignImport, DamagedTracesAreRefused) {
  const std::string abif = ReadFileBytes(AlignFixture("trace.ab1"));
  const std::string scf = ReadFileBytes(AlignFixture("trace.scf"));
  std::string badDir = abif;
  badDir[26] = '\x7f';  // directory far past the end
  std::string badCount = abif;
  badCount[18] = '\x40';  // a billion entries
  std::string badScf = scf;
  badScf[4] = '\x7f';  // samples past the end
  std::string badVersion = scf;
  badVersion[36] = 'x';
  for (const std::string& bytes : {badDir, badCount, abif.substr(0, 20)}) EXPECT_THROW(ReadAbifRow(bytes), EZovaError);
  for (const std::string& bytes : {badScf, badVersion, scf.substr(0, 100)})
    EXPECT_THROW(ReadScfRow(bytes, "x"), EZovaError);
}

TEST(AlignImport, TextFilesAndTheirInvalidCharacters) {
  test::TTempDir dir;
  auto isNucleotide = [](char c) { return std::string_view("ACGTUNRYKMSWBDHV?").find(c) != std::string_view::npos; };
  bool empty = false;
  int asked = 0;
  auto ignore = [&](char) { return ++asked, true; };
  auto row =
      ReadTextFileRow(WriteScratchFile(dir, "my seq.txt", "  ACG TT  \r\n\n ac-gt\n"), isNucleotide, ignore, empty);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Name, "my seq");
  EXPECT_EQ(row->Text, "ACGTTac-gt");
  EXPECT_EQ(asked, 0);
  row = ReadTextFileRow(WriteScratchFile(dir, "x.seq", "AC!GZ\n"), isNucleotide, ignore, empty);
  ASSERT_TRUE(row);
  EXPECT_EQ(asked, 2);  // once per invalid character
  row = ReadTextFileRow(
      WriteScratchFile(dir, "y.seq", "AC!GZ\n"), isNucleotide, [](char) { return false; }, empty);
  EXPECT_FALSE(row);
  EXPECT_FALSE(empty);
  row = ReadTextFileRow(WriteScratchFile(dir, "z.seq", ""), isNucleotide, ignore, empty);
  EXPECT_FALSE(row);
  EXPECT_TRUE(empty);
  TScopedRecordingDialogs dialogs;
  dialogs.PushReply(mrCancel);
  EXPECT_FALSE(AskInvalidCharacterContinue());
  dialogs.PushReply(mrIgnore);
  EXPECT_TRUE(ConfirmTraceIntoProteinData());
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Invalid character found. Continue?");
  EXPECT_EQ(dialogs.Shown()[1].Msg, "You are inserting DNA data in protein data.");
}

}  // namespace
}  // namespace zova
