/*
 * Converts alignments from nine foreign formats into the program's own text format and checks both
 * products: the lines Convert returns and FSeqMap, which pairs each name with its joined sequence.
 * ConvertLines starts from text and a stated format, ConvertFile from a path whose format the
 * converter works out; both collect the products and the dialog messages in a TConverted. A null
 * result means failure, but faults in a PHYLIP text leave the header lines and a message. The
 * later tests run fixture files written by other programs, also with CR LF line ends, and compare
 * with the expected names and sequences.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "formats/format_convert_to_zova.h"
#include "formats/formats_test_files.h"
#include "file_size_limit.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using ::testing::HasSubstr;

// Returns the text unchanged when From does not occur, so a test that relies on the change must be
// sure that it does.
std::string ReplaceFirst(std::string Text, const std::string& From, const std::string& To) {
  const size_t at = Text.find(From);
  if (at != std::string::npos) Text.replace(at, From.size(), To);
  return Text;
}

// Copies of all that a conversion produced. Out begins with three header lines, which the format
// tests skip with begin() + 3.
struct TConverted {
  bool Ok = false;
  std::vector<std::string> Out;
  std::vector<std::pair<std::string, std::string>> Map;
  std::vector<std::string> Messages;
};

TConverted ConvertLines(const std::string& Text, TImportFormatType Format, const std::string& FileName = "x") {
  // Declared before the converter, so that it is in place for every message the conversion shows.
  TScopedRecordingDialogs dialogs;
  TStringList lines;
  lines.SetText(Text);
  TFormatConvertToZova conv(lines, Format);
  conv.FFileName = FileName;
  TConverted r;
  TStringList* out = conv.Convert(Format);
  r.Ok = out != nullptr;
  // Copied while conv is alive, so the result does not depend on the returned pointer once the
  // function ends.
  if (out) r.Out = out->ToVector();
  for (int32_t i = 0; i < conv.FSeqMap.Count(); ++i)
    r.Map.emplace_back(conv.FSeqMap.Names(i), conv.FSeqMap.ValueFromIndex(i));
  for (const auto& d : dialogs.Shown()) r.Messages.push_back(d.Msg);
  return r;
}

TConverted ConvertFile(const std::string& Path) {
  TScopedRecordingDialogs dialogs;
  TFormatConvertToZova conv(Path);
  conv.UpdateFileType(true);
  TConverted r;
  // FFileType is read after UpdateFileType, so the format follows from the file and is not chosen
  // by the test.
  TStringList* out = conv.Convert(conv.FFileType);
  r.Ok = out != nullptr;
  if (out) r.Out = out->ToVector();
  for (int32_t i = 0; i < conv.FSeqMap.Count(); ++i)
    r.Map.emplace_back(conv.FSeqMap.Names(i), conv.FSeqMap.ValueFromIndex(i));
  for (const auto& d : dialogs.Shown()) r.Messages.push_back(d.Msg);
  return r;
}

// ---- Detection and shared routines ----

TEST(FormatDetection, ByPrefixAndByList) {
  struct TCase {
    const char* Name;
    // Prefix is the answer of GetInFileType, Extended that of GetInFileTypeExtended; they are kept
    // apart because the two can disagree.
    TImportFormatType Prefix;
    TImportFormatType Extended;
  };
  // The first function accepts the beginning of a format name, the second looks for a listed
  // extension. So "x.f" is FASTA for the first alone, "x.fst" for the second alone, and "x.n" is
  // NEXUS for one and NBRF for the other. Case does not matter, and a dot in a directory name is
  // not taken for the extension.
  const std::vector<TCase> cases = {
      {"x.FASTA", gm_FASTA, gm_FASTA}, {"x.fst", gm_NONE, gm_FASTA},  {"x.f", gm_FASTA, gm_NONE},
      {"x.n", gm_NEXUS, gm_NBRF},      {"x.nex", gm_NEXUS, gm_NEXUS}, {"x.phy", gm_PHYLIP, gm_PHYLIP},
      {"x", gm_NONE, gm_NONE},         {"x.a", gm_ALN, gm_ALN},       {"dir.d/x.msf", gm_MSF, gm_MSF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetInFileType(c.Name), c.Prefix) << c.Name;
    EXPECT_EQ(GetInFileTypeExtended(c.Name), c.Extended) << c.Name;
  }
}

TEST(FormatDetection, SplitString) {
  TStringList list;
  // Empty pieces count, also the one after the last comma: a, nothing, b, nothing.
  EXPECT_EQ(SplitString("a,,b,", ',', list), 4);
  EXPECT_EQ(list.ToVector(), (std::vector<std::string>{"a", "", "b", ""}));
  // An empty text gives no piece at all and leaves the list as it was, with the four entries from
  // the call before.
  EXPECT_EQ(SplitString("", ',', list), 0);
  EXPECT_EQ(list.Count(), 4);
}

TEST(FormatDetection, IsNotSequenceAndFormatSequence) {
  EXPECT_FALSE(IsNotSequence("acgu-.? "));
  EXPECT_FALSE(IsNotSequence(""));
  // N is enough to make a text "not a sequence", although it is a valid nucleotide code elsewhere;
  // an empty text, on the other hand, passes as one.
  EXPECT_TRUE(IsNotSequence("ACGN"));
  EXPECT_TRUE(IsNotSequence("seq1"));
  TStringList lines;
  FormatSequence(std::string(25, 'A'), lines);
  // The row is split into groups of ten, so 25 letters become 10 + 10 + 5.
  EXPECT_EQ(lines.ToVector(), std::vector<std::string>{"AAAAAAAAAA AAAAAAAAAA AAAAA"});
}

TEST(FormatConvert, HeaderAndFailures) {
  // The format is the one passed in, in spite of the .aln in the name. The name serves for the
  // title, without its directories.
  auto r = ConvertLines(">a\nACGT\n", gm_FASTA, "/data/run/x.aln");
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(std::vector<std::string>(r.Out.begin(), r.Out.begin() + 3),
            (std::vector<std::string>{"#Zova", "!Title x.aln;", ""}));
  r = ConvertLines(">a\nACGT\n", gm_FASTA, "");
  EXPECT_EQ(r.Out[1], "!Title ;");

  r = ConvertLines("ACGT\n", gm_NONE);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Messages, std::vector<std::string>{
                            "Conversion failed: Unknown data file format. Please use one of the prespecified filename "
                            "extensions so that ZOVA can infer the file format."});

  // No lines at all is a failure too, even with a known format.
  TFormatConvertToZova empty(TStringList{}, gm_FASTA);
  EXPECT_EQ(empty.Convert(gm_FASTA), nullptr);
}

// ---- Per-format behaviour ----

TEST(FormatConvert, Fasta) {
  // A blank, '=' and '#' in a name become underscores, and the empty line is dropped. The record
  // without a name and the one without a sequence stay in the output but do not enter the map.
  const auto r = ConvertLines(">a b=c#d\nAC GT\n\nTT\n>\nGG\n>e\n", gm_FASTA);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(std::vector<std::string>(r.Out.begin() + 3, r.Out.end()),
            (std::vector<std::string>{"#a_b_c_d", "AC GT", "TT", "#", "GG", "#e"}));
  EXPECT_EQ(r.Map, (std::vector<std::pair<std::string, std::string>>{{"a_b_c_d", "ACGTTT"}}));
  EXPECT_FALSE(ConvertLines("ACGT\nTTTT\n", gm_FASTA).Ok);
}

TEST(FormatConvert, PirSkipsTheDescriptionLine) {
  // The line after the name is skipped whatever it holds, so the empty line under seqB counts as
  // its description and AC is already sequence. The '*' that ends a sequence is removed.
  const auto r = ConvertLines(">P1;seqA\nsome description; with a semicolon\nACGT*\n>P1;seqB\n\nAC\nGG*\n", gm_PIR);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(std::vector<std::string>(r.Out.begin() + 3, r.Out.end()),
            (std::vector<std::string>{"#seqA", "ACGT", "#seqB", "AC", "GG"}));
  EXPECT_EQ(r.Map, (std::vector<std::pair<std::string, std::string>>{{"seqA", "ACGT"}, {"seqB", "ACGG"}}));
}

TEST(FormatConvert, Msf) {
  // Both '.' and '~' stand for gaps and become '-', and the ruler line with 1 and 10 is not taken
  // for a sequence. Each row has 10 + 2 sites, the 12 of the header.
  const std::string text =
      "PileUp\n\n  x.msf MSF: 12 Type: N Check: 1 ..\n\n Name: s1 Len: 12 Check: 1 Weight: 1\n"
      " Name: s2 Len: 12 Check: 1 Weight: 1\n\n//\n\n        1        10\ns1  ACGTA.GTAC ~~\ns2  ACGTACGTAC GT\n";
  auto r = ConvertLines(text, gm_MSF);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(std::vector<std::string>(r.Out.begin() + 3, r.Out.end()),
            (std::vector<std::string>{"#s1", "ACGTA-GTAC --", "", "#s2", "ACGTACGTAC GT", ""}));
  EXPECT_EQ(r.Map, (std::vector<std::pair<std::string, std::string>>{{"s1", "ACGTA-GTAC--"}, {"s2", "ACGTACGTACGT"}}));
  // "//" with a trailing blank still ends the header; no "//" at all is a clear fault.
  EXPECT_TRUE(ConvertLines(ReplaceFirst(text, "//\n", "// \n"), gm_MSF).Ok);
  // Only the "//" goes; its line end stays, so the rest of the text is the same and the missing
  // mark alone causes the fault.
  r = ConvertLines(ReplaceFirst(text, "//\n", "\n"), gm_MSF);
  EXPECT_FALSE(r.Ok);
  EXPECT_THAT(r.Messages[0], HasSubstr("no \"//\" line"));
}

TEST(FormatConvert, Clustal) {
  // The name AAGT consists of base letters and must still be read as a name. The counts at the
  // ends of the rows and the lines of conservation marks are dropped, and the two blocks are put
  // together per sequence: 10 + 1 = 11 sites.
  const std::string text =
      "CLUSTAL W (1.83) multiple sequence alignment\n\n"
      "seq1      ACGTACGTAC 10\nAAGT      ACGTACGTAA 10\n          ********:.\n\n"
      "seq1      G 11\nAAGT      T 11\n          .\n";
  const auto r = ConvertLines(text, gm_ALN);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(std::vector<std::string>(r.Out.begin() + 3, r.Out.end()),
            (std::vector<std::string>{"#seq1", "ACGTACGTAC", "G", "", "#AAGT", "ACGTACGTAA", "T", ""}));
  EXPECT_EQ(r.Map,
            (std::vector<std::pair<std::string, std::string>>{{"seq1", "ACGTACGTACG"}, {"AAGT", "ACGTACGTAAT"}}));
}

TEST(FormatConvert, PhylipHeaderFaults) {
  struct TCase {
    std::string Text;
    std::string Message;
  };
  // The first three rows fail on the header line itself. The fourth has 3 sites where 4 were
  // promised, and the fifth announces five sequences but holds two.
  const std::vector<TCase> cases = {
      {"3\nA ACGT\n", "Expected number of sites, no number found."},
      {"x 10\n", "Expected number of sequences, no number found."},
      {"3 10 I\n",
       "The first line should ONLY contain the number of sequences, and the number of sites.  eg. 2 150 "
       "would mean 2 sequences, 150 sites."},
      {"2 4\nA ACGT\nB ACG\n",
       "A sequence with an incorrect number of sites was encountered. 4 sites were expected "
       "but 3 were found for sequence #2. Please validate your Phylip file."},
      {"5 4\nA ACGT\nB ACGT\n",
       "Number of taxa specified does not match the data found in this file. Maybe it is interleaved?"},
  };
  for (const auto& c : cases) {
    const auto r = ConvertLines(c.Text, gm_PHYLIP);
    EXPECT_TRUE(r.Ok);  // the converter reports its own faults and returns the header
    // Three lines are the header alone, so no half-converted sequence is given out.
    EXPECT_EQ(r.Out.size(), 3u);
    ASSERT_FALSE(r.Messages.empty()) << c.Text;
    EXPECT_EQ(r.Messages.back(), "There was a problem converting your file to the ZOVA format.\n\rError: " + c.Message);
  }
}

TEST(FormatConvert, PhylipLayouts) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<std::pair<std::string, std::string>> Map;
  };
  // The layout has to be found from the counts in the first line and the rows. With strict names
  // the first ten characters are the name, so "Homo sapie" runs straight into its sequence and
  // keeps its blank, while a blank in a quoted name becomes an underscore. In "2 8" a row of 4
  // sites is half a sequence, and the other half comes either next or in a later block.
  const std::vector<TCase> cases = {
      {"strict names",
       "2 10\nHomo sapieACGTACGTAC\nPan       ACGTACGTAA\n",
       {{"Homo sapie", "ACGTACGTAC"}, {"Pan", "ACGTACGTAA"}}},
      {"quoted names", "2 4\n'Homo sapiens' ACGT\n\"Pan pan\" ACGA\n", {{"Homo_sapiens", "ACGT"}, {"Pan_pan", "ACGA"}}},
      {"sequential over lines", "2 8\nA ACGT\nACGT\nB TTTT\nTTTT\n", {{"A", "ACGTACGT"}, {"B", "TTTTTTTT"}}},
      {"interleaved, names repeated",
       "2 8\nA ACGT\nB TTTT\n\nA ACGA\nB TTTA\n",
       {{"A", "ACGTACGA"}, {"B", "TTTTTTTA"}}},
      {"interleaved, names once", "2 8\nA ACGT\nB TTTT\n\nACGA\nTTTA\n", {{"A", "ACGTACGA"}, {"B", "TTTTTTTA"}}},
      {"names on their own lines", "2 4\nA\nACGT\nB\nAC\nGT\n", {{"A", "ACGT"}, {"B", "ACGT"}}},
  };
  for (const auto& c : cases) {
    const auto r = ConvertLines(c.Text, gm_PHYLIP);
    ASSERT_TRUE(r.Ok) << c.Name;
    // The last message is added to the output because a PHYLIP fault still gives a non-null result
    // and would otherwise show as nothing but a wrong map.
    EXPECT_EQ(r.Map, c.Map) << c.Name << (r.Messages.empty() ? "" : ": " + r.Messages.back());
  }
}

TEST(FormatConvert, GcgStripsNumbersAndTakesTheHeaderName) {
  // The name is the word before "Length:", not the title line above it. The position numbers 1 and
  // 21 are removed, and the two rows are joined and set again in groups of ten: 10 + 10 + 5 = 25
  // sites.
  const std::string text =
      "!!NA_SEQUENCE 1.0\nHuman globin\nHBB  Length: 25  Type: N  Check: 1234  ..\n\n     1 ACGTACGTAC ACGT.CGTAC\n\n"
      "    21 ACGTA\n";
  const auto r = ConvertLines(text, gm_GCG);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(std::vector<std::string>(r.Out.begin() + 3, r.Out.end()),
            (std::vector<std::string>{"#HBB", "ACGTACGTAC ACGT-CGTAC ACGTA", ""}));
  EXPECT_EQ(r.Map, (std::vector<std::pair<std::string, std::string>>{{"HBB", "ACGTACGTACACGT-CGTACACGTA"}}));
  // Without a header there is no name to take, and the conversion fails.
  EXPECT_FALSE(ConvertLines("ACGT\n", gm_GCG).Ok);
}

TEST(FormatConvert, Ig) {
  // Comment lines come before the name, and the 1 at the end of a sequence closes it and is not
  // kept. Blanks after a name are cut off.
  const auto r = ConvertLines("; comment\n; more\nseq1\nACGT\nACGT1\n;\nseq2  \nTTTT1\n", gm_IG);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(std::vector<std::string>(r.Out.begin() + 3, r.Out.end()),
            (std::vector<std::string>{"#seq1", "ACGT", "ACGT", "#seq2", "TTTT"}));
  EXPECT_EQ(r.Map, (std::vector<std::pair<std::string, std::string>>{{"seq1", "ACGTACGT"}, {"seq2", "TTTT"}}));
  const auto bad = ConvertLines("; c\nseq1\nACGT1\n; last\n", gm_IG);
  EXPECT_FALSE(bad.Ok);
  EXPECT_THAT(bad.Messages[0], HasSubstr("line 4"));
}

TEST(FormatConvert, Xml) {
  // The first entry has tags and content on one line, the second spreads them over several, and
  // its closing tag follows directly on the last bases. Both must read alike.
  const std::string text =
      "<seqs>\n<entry>\n<name>abc</name>\n<seq-data>ACGT</seq-data>\n</entry>\n<entry>\n<name>\nxyz\n</name>\n"
      "<seq-data>\nAC\nGT</seq-data>\n</entry>\n</seqs>\n";
  const auto r = ConvertLines(text, gm_XML);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(std::vector<std::string>(r.Out.begin() + 3, r.Out.end()),
            (std::vector<std::string>{"#abc", "ACGT", "#xyz", "AC", "GT"}));
  EXPECT_EQ(r.Map, (std::vector<std::pair<std::string, std::string>>{{"abc", "ACGT"}, {"xyz", "ACGT"}}));
}

TEST(FormatConvert, NexusReadsTheFileAndFillsTheMap) {
  const std::string path = test::WriteScratch(
      "conv.nex", "#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=2 NCHAR=4; MATRIX\n'a b' ACGT\nc AC-T\n;\nEND;\n");
  auto r = ConvertFile(path);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Out[0], "#zova");
  // The quotes around 'a b' are removed and its blank becomes an underscore, as for other formats.
  EXPECT_EQ(r.Map, (std::vector<std::pair<std::string, std::string>>{{"a_b", "ACGT"}, {"c", "AC-T"}}));
  // A file with trees but no alignment is well-formed NEXUS, yet there is nothing to convert.
  r = ConvertFile(test::WriteScratch("conv_bad.nex", "#NEXUS\nBEGIN TREES; TREE a = (A,B); END;\n"));
  EXPECT_EQ(r.Messages, std::vector<std::string>{"Conversion failed: alignment data not found in NEXUS file"});
  // A failed conversion gives nothing to write.
  EXPECT_FALSE(r.Ok);
}

// The text handed over is converted, not the file of that name (an editor
// page with unsaved edits).
TEST(FormatConvert, NexusConvertsTheLinesItIsGiven) {
  const std::string path = test::WriteScratch(
      "conv_disk.nex", "#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=2 NCHAR=4; MATRIX\na ACGT\nb ACGT\n;\nEND;\n");
  // Both sequences differ from those in the file on disk, so the map shows which of the two was
  // converted.
  const TStringList edited{"#NEXUS", "BEGIN DATA; DIMENSIONS NTAX=2 NCHAR=4; MATRIX", "a TTTT", "b ACGA", ";", "END;"};
  TScopedRecordingDialogs dialogs;
  TFormatConvertToZova conv(edited, gm_NEXUS);
  conv.FFileName = path;
  ASSERT_NE(conv.Convert(gm_NEXUS), nullptr);
  std::vector<std::pair<std::string, std::string>> map;
  for (int32_t i = 0; i < conv.FSeqMap.Count(); ++i)
    map.emplace_back(conv.FSeqMap.Names(i), conv.FSeqMap.ValueFromIndex(i));
  EXPECT_EQ(map, (std::vector<std::pair<std::string, std::string>>{{"a", "TTTT"}, {"b", "ACGA"}}));

  // The private copy cannot be written (a full disk): the message says why.
  const TStringList large{"#NEXUS", "BEGIN DATA; DIMENSIONS NTAX=2 NCHAR=4000; MATRIX", "a " + std::string(4000, 'T'),
                          "b " + std::string(4000, 'A'), ";", "END;"};
  TFormatConvertToZova full(large, gm_NEXUS);
  full.FFileName = path;
  {
    // The sequences alone are 8000 letters, far above this limit. The inner block ends the limit
    // before the messages are checked.
    test::TFileSizeLimit limit(1000);
    EXPECT_EQ(full.Convert(gm_NEXUS), nullptr);
  }
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_THAT(dialogs.Shown().back().Msg, ::testing::HasSubstr("larger than this system allows"));
}

// ---- Files written by other programs ----

class ForeignFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(ForeignFiles, ConvertToTheNamesAndSequencesTheWriterReadsBack) {
  const std::string path = test::FixturePath("foreign/" + GetParam());
  const auto expected = test::ReadExpected(path);
  ASSERT_FALSE(expected.empty()) << path;
  // The list of extensions comes first. The three tests below then set the format for extensions
  // that are spelled out, such as clustal.
  TImportFormatType format = GetInFileTypeExtended(path);
  const std::string ext = GetParam().substr(GetParam().find('.') + 1);
  if (ext == "clustal") format = gm_ALN;
  // Tests for a beginning, so that phylip-sequential and phylip-relaxed are caught together with
  // plain phylip.
  if (ext.rfind("phylip", 0) == 0) format = gm_PHYLIP;
  if (ext == "nexus") format = gm_NEXUS;
  ASSERT_NE(format, gm_NONE) << path;

  TScopedRecordingDialogs dialogs;
  TFormatConvertToZova conv(path);
  conv.DoLoadInputData();
  // Set by hand, as UpdateFileType is not called here; the test is about converting, not about
  // detection.
  conv.FFileType = format;
  TStringList* out = conv.Convert(format);
  ASSERT_NE(out, nullptr);
  std::vector<std::pair<std::string, std::string>> map;
  for (int32_t i = 0; i < conv.FSeqMap.Count(); ++i)
    map.emplace_back(conv.FSeqMap.Names(i), conv.FSeqMap.ValueFromIndex(i));
  EXPECT_EQ(map, expected);
  // The request to check the results is the one message allowed; any other means that the
  // converter met trouble it did not return as a failure.
  for (const auto& d : dialogs.Shown()) EXPECT_EQ(d.Msg, "Please check your results carefully") << "unexpected message";

  // The own-format text holds the same names and sequences.
  std::vector<std::pair<std::string, std::string>> fromText;
  // Starts at 1 because the first line, the format mark, also begins with '#' and would be taken
  // for a sequence name.
  for (int32_t i = 1; i < out->Count(); ++i) {
    const std::string& line = (*out)[i];
    if (line.empty() || line[0] == '!') continue;
    if (line[0] == '#') {
      fromText.emplace_back(line.substr(1), "");
    } else if (!fromText.empty()) {
      // Sequence rows are joined and the blanks between groups left out, which gives the same form
      // as the expected data.
      for (char c : line)
        if (c != ' ') fromText.back().second += c;
    }
  }
  EXPECT_EQ(fromText, expected);
}

TEST(ForeignFilesWithCrLf, ConvertLikeTheirLineFeedForms) {
  for (const std::string name : {"dna_biopython.clustal", "dna_biopython.phylip", "dna_biopython.nexus",
                                 "dna_emboss.msf", "dna_emboss.gcg", "dna_emboss.ig", "dna_emboss.nbrf"}) {
    const std::string path = test::FixturePath("foreign/" + name);
    std::string crlf;
    // Works byte by byte: a line feed becomes CR LF, and the rest is copied unchanged.
    for (char c : test::ReadFileBytes(path)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The prefix goes before the name, so the extension stays as it was.
    const std::string copy = test::WriteScratch("crlf_" + name, crlf);
    TScopedRecordingDialogs dialogs;
    TFormatConvertToZova conv(copy);
    conv.DoLoadInputData();
    const std::string ext = name.substr(name.find('.') + 1);
    conv.FFileType = ext == "clustal" ? gm_ALN : ext == "phylip" ? gm_PHYLIP : GetInFileTypeExtended(name);
    ASSERT_NE(conv.Convert(conv.FFileType), nullptr) << name;
    std::vector<std::pair<std::string, std::string>> map;
    for (int32_t i = 0; i < conv.FSeqMap.Count(); ++i)
      map.emplace_back(conv.FSeqMap.Names(i), conv.FSeqMap.ValueFromIndex(i));
    // The expected data are looked up by the path of the original, since other line ends must not
    // change the result.
    EXPECT_EQ(map, test::ReadExpected(path)) << name;
  }
}

// Gives 34 names: three tags with 7 + 4 extensions each make 33, and the interleaved NEXUS file is
// added by hand. Each needs its fixture and expected data, or its test fails.
std::vector<std::string> ForeignFixtureNames() {
  std::vector<std::string> names;
  for (const char* tag : {"dna", "prot", "long"}) {
    for (const char* f : {"clustal", "phylip", "phylip-sequential", "phylip-relaxed", "pir", "nexus", "fasta"})
      names.push_back(std::string(tag) + "_biopython." + f);
    for (const char* f : {"msf", "gcg", "ig", "nbrf"}) names.push_back(std::string(tag) + "_emboss." + f);
  }
  names.push_back("long_biopython_interleaved.nexus");
  return names;
}

std::string FixtureTestName(const ::testing::TestParamInfo<std::string>& Info) {
  std::string s = Info.param;
  // GoogleTest accepts letters, digits and underscores in the name of a parameterised test, so
  // "dna_biopython.phylip-relaxed" becomes dna_biopython_phylip_relaxed. The cast is needed
  // because isalnum is undefined for negative values, which a plain char can have.
  std::replace_if(
      s.begin(), s.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return s;
}

// Makes one test per file name, so a failing format is reported by its own name and does not hide
// the others.
INSTANTIATE_TEST_SUITE_P(BiopythonAndEmboss, ForeignFiles, ::testing::ValuesIn(ForeignFixtureNames()), FixtureTestName);

}  // namespace
}  // namespace zova
