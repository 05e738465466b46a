// Randomised corruption of the format fixtures: each case flips, cuts,
// inserts or repeats bytes of a fixture and feeds the result to the NEXUS
// reader, the foreign-format converters and both FASTA readers. Every run
// must end in a result or an error with a message of the program's own (no
// crash, no hang, no raw library message). The mutations come from a fixed
// seed, so a failure repeats; inputs that once failed are kept in
// fixtures/formats/fuzz/ and run first.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/errors.h"
#include "formats/data_file_info.h"
#include "formats/fasta_parser.h"
#include "formats/format_convert_to_zova.h"
#include "formats/formats_test_files.h"
#include "formats/nexus_file.h"
#include "formats/raw_fasta_loader.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// Messages of the standard library ("basic_string::substr", "vector::_M_...")
// mean a fault escaped unchecked. (Messages may quote the file, so "::"
// alone proves nothing.)
void ExpectOwnMessage(const std::string& Msg, const std::string& Context) {
  EXPECT_FALSE(Msg.empty()) << Context;
  for (const char* sign : {"basic_string", "vector::", "_M_", "std::", "bad_alloc", "stoi", "stol"})
    EXPECT_EQ(Msg.find(sign), std::string::npos) << Context << ": " << Msg;
}

// A false Parse must leave a message and a line number that is not negative. After a successful
// parse, each block is also turned into output, because damage the parser accepted can still
// surface there. An EZovaError is a proper ending; another std::exception fails the case.
void RunNexus(const std::string& Path, const std::string& Context) {
  TNexusFile file(false);
  file.SetFilename(Path);
  try {
    if (!file.Parse()) {
      ExpectOwnMessage(file.ErrorMessage, Context);
      EXPECT_GE(file.ErrorLine, 0) << Context;
      return;
    }
    for (int32_t i = 0; i < file.NumCharacterBlocks(); ++i) {
      auto* b = file.GetCharacterBlock(i);
      // The output calls below rely on this: each sequence of a block is as long as its site
      // count.
      for (int32_t k = 0; k < b->NumSequences(); ++k)
        EXPECT_EQ(static_cast<int32_t>(b->FSequences[k].size()), b->FNumSites) << Context;
      // The returned text is dropped; the call is made to see that building it raises nothing
      // unexpected.
      b->GetZovaSequenceAlignmentFileStrings();
    }
    for (int32_t i = 0; i < file.NumTreeBlocks(); ++i)
      for (int32_t k = 0; k < file.NumTreesInBlock(i); ++k) try {
          // The try stands inside the loop, so one unreadable tree does not keep the next ones
          // from being read.
          file.GetNewickString(i, k);
        } catch (const EZovaError& E) {
          ExpectOwnMessage(E.what(), Context);
        }
  } catch (const EZovaError& E) {
    ExpectOwnMessage(E.what(), Context);
  } catch (const std::exception& E) {
    ADD_FAILURE() << Context << ": unexpected exception " << E.what();
  }
}

// Only loading may end in an EZovaError. Convert stands outside the try block, so an exception
// from it reaches GoogleTest and fails the test; its complaints are expected as recorded dialogs,
// and a null result is accepted.
void RunConverter(const std::string& Path, TImportFormatType Format, const std::string& Context) {
  TScopedRecordingDialogs dialogs;
  // Queued ahead, so a yes/no question during the run gets an answer instead of waiting for a
  // user.
  dialogs.PushReply(mrYes);
  TFormatConvertToZova conv(Path);
  try {
    conv.DoLoadInputData();
  } catch (const EZovaError& E) {
    ExpectOwnMessage(E.what(), Context);
    return;
  }
  conv.FFileType = Format;
  TStringList* out = conv.Convert(Format);
  for (const auto& d : dialogs.Shown()) ExpectOwnMessage(d.Msg, Context);
  if (out) {
    EXPECT_GE(out->Count(), 1) << Context;
  }
}

// Both readers get the same gap, missing and identical symbols but report differently:
// TFastaParser by exception, TRawFastaLoader by a false result with its log text.
void RunFastaReaders(const std::string& Path, const std::string& Context) {
  TDataFileInfo info;
  info.SetDataType(snNucleotide);
  info.SetGapSymbol('-');
  info.SetMissingBaseSymbol('?');
  info.SetIdenticalBaseSymbol('.');
  TFastaParser parser(&info, Path);
  try {
    parser.Parse();
  } catch (const EZovaError& E) {
    ExpectOwnMessage(E.what(), Context);
  } catch (const std::exception& E) {
    ADD_FAILURE() << Context << ": unexpected exception " << E.what();
  }
  TRawFastaLoader loader(Path, '-', '.', '?');
  if (loader.Parse()) {
    loader.FilterSequenceNames();
  } else {
    ExpectOwnMessage(loader.GetLogText(), Context);
  }
}

TImportFormatType FormatOf(const std::string& Name) {
  // Without a dot, rfind gives npos and npos + 1 wraps to 0, so the whole name is taken as the
  // extension. The comparisons below are case-sensitive.
  const std::string ext = Name.substr(Name.rfind('.') + 1);
  if (ext == "clustal" || ext == "aln") return gm_ALN;
  // Matches by prefix, so an extension with something added after "phylip" counts too.
  if (ext.rfind("phylip", 0) == 0 || ext == "phy") return gm_PHYLIP;
  if (ext == "nexus" || ext == "nex") return gm_NEXUS;
  if (ext == "fasta" || ext == "fas") return gm_FASTA;
  if (ext == "pir") return gm_PIR;
  if (ext == "nbrf") return gm_NBRF;
  if (ext == "msf") return gm_MSF;
  if (ext == "gcg") return gm_GCG;
  if (ext == "ig") return gm_IG;
  if (ext == "xml") return gm_XML;
  return gm_NONE;
}

// The converter runs for each format, while NEXUS and FASTA files go through their own readers
// first.
void RunAll(const std::string& Path, TImportFormatType Format, const std::string& Context) {
  if (Format == gm_NEXUS) RunNexus(Path, Context);
  if (Format == gm_FASTA) RunFastaReaders(Path, Context);
  RunConverter(Path, Format, Context);
}

// Applies one to three edits to its own copy of the text. The result depends on the state of Rng,
// so adding, removing or reordering a draw changes this case and those after it.
std::string Mutate(std::string Text, std::mt19937& Rng) {
  // Characters that carry meaning in the formats, such as quotes, brackets, line ends and digits,
  // reach deeper into the readers than random bytes do.
  static const std::string Marks = ";[]'\"=,>#\n\r\t 0123456789.-*/:!<";
  // Gives an index below n, and 0 for n == 0, where the modulo would divide by zero.
  auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(Rng() % n); };
  // About one byte in three is an arbitrary value; the others come from Marks.
  auto byte = [&]() -> char { return (Rng() % 3 == 0) ? static_cast<char>(Rng() % 256) : Marks[pick(Marks.size())]; };
  const int edits = 1 + static_cast<int>(Rng() % 3);
  for (int e = 0; e < edits; ++e) {
    switch (Rng() % 5) {
      case 0:  // flip one byte
        if (!Text.empty()) Text[pick(Text.size())] = byte();
        break;
      case 1: {  // cut a range
        const size_t at = pick(Text.size() + 1);
        // Cuts 1 to 64 bytes. A start equal to the size is legal and removes nothing, and erase
        // stops at the end of the text.
        Text.erase(at, pick(64) + 1);
        break;
      }
      case 2: {  // insert bytes
        const size_t at = pick(Text.size() + 1);
        std::string ins;
        for (size_t n = pick(8) + 1; n > 0; --n) ins += byte();
        Text.insert(at, ins);
        break;
      }
      case 3: {  // repeat a range
        if (Text.empty()) break;
        const size_t at = pick(Text.size());
        const std::string piece = Text.substr(at, pick(80) + 1);
        // The copy, at most 80 bytes, goes to a newly drawn place, so it need not stand next to
        // its source.
        Text.insert(pick(Text.size() + 1), piece);
        break;
      }
      default:  // cut the end
        // The new length runs from 0 to the present size, so the text may become empty or stay
        // whole.
        Text.resize(pick(Text.size() + 1));
        break;
    }
  }
  return Text;
}

TEST(FormatsFuzz, CasesThatOnceFailed) {
  const fs::path dir = test::FixturePath("fuzz");
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const TImportFormatType format = FormatOf(name);
    // Files with an unknown extension, such as notes, are passed over and not counted.
    if (format == gm_NONE) continue;
    RunAll(entry.path().string(), format, name);
    ++n;
  }
  // Without this check, a folder with no usable file would pass unnoticed.
  EXPECT_GT(n, 0);
}

TEST(FormatsFuzz, MutatedFixturesEndInAResultOrAClearError) {
  std::vector<fs::path> fixtures;
  for (const char* dir : {"foreign", "fuzz"})
    for (const auto& entry : fs::directory_iterator(test::FixturePath(dir)))
      if (entry.path().extension() != ".expected" && FormatOf(entry.path().filename().string()) != gm_NONE)
        fixtures.push_back(entry.path());
  // Directory order is unspecified. All fixtures draw from one generator, so without sorting the
  // same seed could give other mutations on another machine.
  std::sort(fixtures.begin(), fixtures.end());
  ASSERT_FALSE(fixtures.empty());

  // ZOVA_FUZZ_ITERATIONS runs a longer search by hand.
  int perFixture = 80;
  // atoi gives 0 for text that is no number, and max raises that to 1, so "abc", "0" and "-5" each
  // mean one case per fixture.
  if (const char* env = std::getenv("ZOVA_FUZZ_ITERATIONS")) perFixture = std::max(1, std::atoi(env));
  // Shared by the whole run: the second fixture's cases continue where the first one's draws
  // stopped, so another iteration count also changes the later fixtures' mutations.
  std::mt19937 rng(20261216);
  for (const auto& fixture : fixtures) {
    const std::string name = fixture.filename().string();
    const TImportFormatType format = FormatOf(name);
    const std::string original = test::ReadFileBytes(fixture.string());
    for (int i = 0; i < perFixture; ++i) {
      const std::string text = Mutate(original, rng);
      const std::string ext = name.substr(name.rfind('.'));
      // The same scratch file is overwritten for each case with that extension, so the bytes must
      // be kept in text for the report below.
      const std::string path = test::WriteScratch("fuzz_case" + ext, text);
      const std::string context = name + " #" + std::to_string(i);
      const auto start = std::chrono::steady_clock::now();
      RunAll(path, format, context);
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      EXPECT_LT(ms, 5000) << context << " took too long";
      // Also sees failures recorded inside the Run functions. The first failing case is saved and
      // FAIL leaves the test, so later cases do not run.
      if (::testing::Test::HasFailure()) {
        // Keep the input that failed for a look, in the test's working folder.
        std::ofstream(fs::current_path() / ("zova_fuzz_failed_" + std::to_string(i) + "_" + name), std::ios::binary)
            << text;
        FAIL() << "failing input: " << context;
      }
    }
  }
}

}  // namespace
}  // namespace zova
