// The line a reader names for a fault is the line the fault stands on, in
// every reader: a sequence that ends too soon (in the middle, last, with or
// without a final line end, followed by blank lines), a record without a
// sequence, a file that ends inside a statement. Each reader used to count
// the line end after the fault, or the end of the file, as one line more.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "common/errors.h"
#include "formats/fasta_parser.h"
#include "formats/fasta_reader.h"
#include "formats/formats_test_files.h"
#include "formats/mutation_reader.h"
#include "formats/nexus_file.h"
#include "formats/own_format_reader.h"
#include "formats/own_format_test_support.h"
#include "formats/raw_fasta_loader.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// A reader's message for Text, and the line it names (-1 for none).
struct TFault {
  std::string Message;
  int32_t Line = -1;
};

// Returns the number in the first group of Pattern, which must therefore have one. An empty
// message, as after a read without a fault, matches nothing and gives -1.
int32_t LineIn(const std::string& Message, const char* Pattern) {
  std::smatch m;
  const std::regex r(Pattern);
  return std::regex_search(Message, m, r) ? std::stoi(m[1]) : -1;
}

TFault OwnSeq(const std::string& Text) {
  const std::string m = own_format_test::ErrorOf([&] { own_format_test::ReadSeq(Text); });
  // The outer parentheses are escaped because they are part of the message; the inner pair is the
  // group LineIn reads.
  return {m, LineIn(m, R"(\(in line ([0-9]+)\))")};
}

TFault OwnDist(const std::string& Text) {
  const std::string m = own_format_test::ErrorOf([&] { own_format_test::ReadDist(Text); });
  return {m, LineIn(m, R"(\(in line ([0-9]+)\))")};
}

TFault Mutations(const std::string& Text) {
  // All four steps run inside the lambda, so a fault in the header is caught as well as one in the
  // data. The keywords and the text are set before anything is read.
  const std::string m = own_format_test::ErrorOf([&] {
    TLexMutations r;
    r.SetKeywords(own_format_test::KeywordFile());
    r.SetDataFromText(Text);
    r.ReadHeader();
    r.ReadData();
  });
  return {m, LineIn(m, R"(\(in line ([0-9]+)\))")};
}

TFault FastaReader(const std::string& Text) {
  TFastaAlignmentReader reader(snNucleotide, '-', '?', '.');
  TFastaAlignment alignment;
  // Must start at -1 to agree with LineIn when no line is named.
  int32_t line = -1;
  std::string m;
  try {
    reader.Read(test::WriteScratch("fault_lines.fas", Text), alignment, line);
  } catch (const EZovaError& e) {
    m = e.what();
  }
  // The line handed back for the editor is the one the message names.
  EXPECT_EQ(line, LineIn(m, "On line: ([0-9]+)")) << m;
  return {m, line};
}

// Parse hands back no line of its own, so the line is read out of the message.
TFault FastaParser(const std::string& Text) {
  TDataFileInfo info;
  info.SetDataType(snNucleotide);
  info.SetGapSymbol('-');
  info.SetMissingBaseSymbol('?');
  info.SetIdenticalBaseSymbol('.');
  TFastaParser parser(&info, test::WriteScratch("fault_lines_parsed.fas", Text));
  std::string m;
  try {
    parser.Parse();
  } catch (const EZovaError& e) {
    m = e.what();
  }
  return {m, LineIn(m, "On line: ([0-9]+)")};
}

TFault RawFasta(const std::string& Text) {
  // The symbols are given in another order than for TFastaAlignmentReader: here '.' comes before
  // '?'.
  TRawFastaLoader loader(test::WriteScratch("fault_lines_raw.fas", Text), '-', '.', '?');
  const bool read = loader.Parse();
  // This loader reports a fault by returning false and keeping the text in its log, so there is
  // nothing to catch.
  const std::string m = read ? std::string() : loader.GetLogText();
  return {m, LineIn(m, "On line: ([0-9]+)")};
}

TFault Nexus(const std::string& Text) {
  TNexusFile file(false);
  file.SetFilename(test::WriteScratch("fault_lines.nex", Text));
  // An empty TFault has no message, and the test reports that as a read without a fault.
  if (file.Parse()) return {};
  return {file.ErrorString(), file.ErrorLine};
}

const std::string OwnHeader = "#zova\n!Title t;\n!Format DataType=DNA;\n";
const std::string DistHeader = "#zova\n!Title d;\n!Format DataType=Distance DataFormat=LowerLeft;\n";
const std::string NexusHead = "#NEXUS\nBEGIN CHARACTERS;\n  DIMENSIONS NCHAR=4;\n  MATRIX\n";

TEST(FaultLines, EveryReaderNamesTheLineOfTheFault) {
  // Records the dialogs a reader may raise, so none waits for an answer.
  TScopedRecordingDialogs dialogs;
  struct TCase {
    const char* Name;
    // Holds one of the wrapper functions above, so that readers with different interfaces share
    // one table.
    std::function<TFault(const std::string&)> Read;
    std::string Text;
    int32_t Line;
  } cases[] = {
      {"own format, a short sequence in the middle", OwnSeq, OwnHeader + "#a ACGT\n#b ACG\n#c ACGT\n", 5},
      {"own format, a short sequence on line 6", OwnSeq, OwnHeader + "#a ACGT\n#x ACGT\n#b ACG\n#c ACGT\n", 6},
      {"own format, a short last sequence", OwnSeq, OwnHeader + "#a ACGT\n#b ACGT\n#c ACG\n", 6},
      {"own format, a short last sequence, no final line end", OwnSeq, OwnHeader + "#a ACGT\n#b ACGT\n#c ACG", 6},
      {"own format, blank lines after a short sequence", OwnSeq, OwnHeader + "#a ACGT\n#b ACG\n\n\n#c ACGT\n", 5},
      {"own format, a sequence over two lines ends short", OwnSeq, OwnHeader + "#a ACGTAC\n#b ACG\n  TA\n#c ACGTAC\n",
       6},
      {"own format, the last block one sequence short", OwnSeq, OwnHeader + "#a AC\n#b AC\n#a GT\n", 6},
      {"own format, a statement open at the end", OwnSeq, OwnHeader + "#a AC\n#b AC\n!Label x\n\n", 6},
      {"own format, no sequence after the header", OwnSeq, OwnHeader + "\n\n", 3},
      {"own distances, the matrix ends early", OwnDist, DistHeader + "#a #b #c #d\n1\n2 3\n\n", 6},
      {"own distances, the names end the file", OwnDist, DistHeader + "#a #b #c\n", 4},
      {"mutations, the reference ends the file", Mutations, OwnHeader + "!Gene=g;\nACGT\n\n", 5},
      {"FASTA, a short sequence in the middle", FastaReader, ">a\nACGT\n>b\nACG\n>c\nACGT\n", 4},
      {"FASTA, a short sequence over lines", FastaReader, ">a\nACGTAC\n>b\nACG\nTA\n\n>c\nACGTAC\n", 5},
      {"FASTA, a short last sequence", FastaReader, ">a\nACGT\n>b\nACG\n", 4},
      {"FASTA, a short last sequence, no final line end", FastaReader, ">a\nACGT\n>b\nACG", 4},
      {"FASTA, a record without a sequence", FastaReader, ">a\nACGT\n>b\n\n>c\nACGT\n", 3},
      {"FASTA, a name missing", FastaReader, ">a\nACGT\n>  \nACGT\n", 3},
      {"FASTA, only blank lines", FastaReader, "\n\n  \n", 3},
      {"FASTA (parser), a short sequence in the middle", FastaParser, ">a\nACGT\n>b\nACG\n>c\nACGT\n", 4},
      {"FASTA (parser), a short last sequence", FastaParser, ">a\nACGT\n>b\nACG\n\n", 4},
      {"FASTA (parser), a record without a sequence", FastaParser, ">a\nACGT\n>b\n\n>c\nACGT\n", 3},
      {"FASTA (raw), a record without a sequence", RawFasta, ">a\nACGT\n>b\n\n>c\nACGT\n", 3},
      {"FASTA (raw), a record without a sequence, CR LF", RawFasta, ">a\r\nAC\r\n>b\r\n\r\n>c\r\nAC\r\n", 3},
      {"NEXUS, a short last row", Nexus, NexusHead + "A ACGT\nB ACG\n;\nEND;\n", 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TFault f = c.Read(c.Text);
    // Checked apart from the line, because a text that is read without complaint is a different
    // failure from a wrong line number.
    EXPECT_FALSE(f.Message.empty()) << "read without a fault";
    EXPECT_EQ(f.Line, c.Line) << f.Message;
  }
}

}  // namespace
}  // namespace zova
