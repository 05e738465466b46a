// Randomised corruption of the own-format fixtures: each mutated file must
// read or fail with a clear error of the program's own kind, in little time,
// and a file that reads must hand out every sequence whole. The seed is
// fixed, so a failure repeats; the inputs that once failed are kept as
// fixtures (own_fuzz_*) and read by the last test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "common/errors.h"
#include "data/input_seq_data.h"
#include "formats/install_seq_data.h"
#include "formats/own_format_dist_reader.h"
#include "formats/own_format_reader.h"
#include "formats/own_format_test_support.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using own_format_test::FixturePath;
using own_format_test::KeywordFile;

std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Bytes that steer the grammar, so mutations reach the interesting paths.
constexpr char Interesting[] = "#!;=[]{}\"|_.?-\r\n \t0123456789AaCcGgTtNnXx";

class TMutator {
 public:
  explicit TMutator(uint32_t Seed) : FRng(Seed) {}

  std::string Mutate(std::string S) {
    const int ops = 1 + static_cast<int>(Next(3));
    for (int k = 0; k < ops; ++k) {
      if (S.empty()) S = "#";
      const size_t at = Next(S.size());
      switch (Next(4)) {
        case 0:  // flip a byte
          S[at] = RandomByte();
          break;
        case 1: {  // cut a stretch
          const size_t len = 1 + Next(std::min<size_t>(S.size() - at, 64));
          S.erase(at, len);
          break;
        }
        case 2: {  // insert bytes
          std::string bytes;
          const size_t len = 1 + Next(8);
          for (size_t i = 0; i < len; ++i) bytes += RandomByte();
          S.insert(at, bytes);
          break;
        }
        default: {  // repeat a stretch elsewhere
          const size_t len = 1 + Next(std::min<size_t>(S.size() - at, 40));
          const std::string piece = S.substr(at, len);
          S.insert(Next(S.size() + 1), piece);
          break;
        }
      }
    }
    return S;
  }

 private:
  size_t Next(size_t N) { return N == 0 ? 0 : static_cast<size_t>(FRng() % N); }
  char RandomByte() {
    if (Next(4) == 0) return static_cast<char>(Next(256));
    return Interesting[Next(sizeof(Interesting) - 1)];
  }
  std::mt19937 FRng;
};

// Reads Text as a sequence file; checks what a successful read hands out.
void ReadSequenceText(const std::string& Text, size_t Window, bool Install) {
  TLexSeq r;
  r.SetKeywords(KeywordFile());
  r.SetDataFromText(Text);
  r.SetWindowSize(Window);
  r.ReadHeader();
  if (!r.FFormatSeen) r.FDataType = snNucleotide;
  r.ReadData();
  ASSERT_GT(r.FNoOfTaxa, 0);
  ASSERT_GT(r.FNoOfSites, 0);
  for (int32_t i = 0; i < r.FNoOfTaxa; ++i) {
    const auto seq = r.GetSequence(i);
    ASSERT_EQ(std::strlen(seq.get()), static_cast<size_t>(r.FNoOfSites));
    r.GetTaxon(i);
    r.GetGpName(i);
  }
  if (Install) {
    ActivateParsedSequenceData(r, nullptr, false);
    FreeActiveSeqData();
  } else {
    r.ConstructAllSiteDomainMark();
  }
}

void ReadDistanceText(const std::string& Text, size_t Window) {
  TLexDist r;
  r.SetKeywords(KeywordFile());
  r.SetDataFromText(Text);
  r.SetWindowSize(Window);
  r.ReadHeader();
  r.ReadData();
  for (int32_t i = 0; i < r.FNoOfTaxa; ++i)
    for (int32_t j = 0; j < r.FNoOfTaxa; ++j) r.GetDist(i, j);
}

// ZOVA_FUZZ_SCALE multiplies the number of mutations and ZOVA_FUZZ_SEED
// shifts the seeds, for longer runs by hand (under a sanitizer build).
int Scaled(int Count) {
  const char* scale = std::getenv("ZOVA_FUZZ_SCALE");
  return scale ? Count * std::max(1, std::atoi(scale)) : Count;
}
uint32_t Seeded(uint32_t Seed) {
  const char* shift = std::getenv("ZOVA_FUZZ_SEED");
  return shift ? Seed + static_cast<uint32_t>(std::atoi(shift)) * 1000u : Seed;
}

struct TOutcome {
  int Read = 0;
  int Rejected = 0;
};

// Runs Count mutations of the fixture through Reader; a failure other than
// the program's own errors, a crash of an assertion or a slow read fails the
// test and writes the input next to the build for inspection.
template <class F>
TOutcome Fuzz(const std::string& Fixture, uint32_t Seed, int Count, F Reader) {
  const std::string original = ReadFile(FixturePath(Fixture));
  Seed = Seeded(Seed);
  Count = Scaled(Count);
  EXPECT_FALSE(original.empty()) << Fixture;
  TMutator mutator(Seed);
  TOutcome outcome;
  for (int i = 0; i < Count; ++i) {
    const std::string text = mutator.Mutate(original);
    const auto start = std::chrono::steady_clock::now();
    std::string failure;
    try {
      Reader(text, i);
      ++outcome.Read;
    } catch (const EZovaError&) {
      ++outcome.Rejected;
    } catch (const std::exception& e) {
      failure = std::string("unexpected exception: ") + e.what();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > 2.0) failure = "slow read: " + std::to_string(seconds) + " s";
    if (failure.empty() && ::testing::Test::HasFatalFailure()) failure = "a check of the result failed";
    if (!failure.empty()) {
      const std::string saved = "own_fuzz_failure_" + std::to_string(Seed) + "_" + std::to_string(i) + ".zov";
      std::ofstream(saved, std::ios::binary) << text;
      ADD_FAILURE() << Fixture << " mutation " << i << ": " << failure << " (input saved as " << saved << ")";
      return outcome;
    }
  }
  return outcome;
}

TEST(OwnFormatFuzz, MutatedSequenceFilesReadOrFailCleanly) {
  TScopedRecordingDialogs dialogs;  // declared-count questions answer with the default
  for (const auto& [fixture, seed] :
       {std::pair{"own_interleaved_coding.zov", 1u}, std::pair{"own_labels_domains.zov", 2u}}) {
    const TOutcome o = Fuzz(fixture, seed, 2500, [](const std::string& Text, int I) {
      ReadSequenceText(Text, I % 3 == 0 ? 64 : TTokenizer::DefaultWindowSize, I % 10 == 0);
    });
    // The mutations must reach both outcomes, or they test too little.
    EXPECT_GT(o.Read, 50) << fixture;
    EXPECT_GT(o.Rejected, 500) << fixture;
  }
}

TEST(OwnFormatFuzz, MutatedDistanceFilesReadOrFailCleanly) {
  for (const auto& [fixture, seed] :
       {std::pair{"own_distance_lower.zov", 3u}, std::pair{"own_distance_upper.zov", 4u}}) {
    const TOutcome o = Fuzz(fixture, seed, 2500, [](const std::string& Text, int I) {
      ReadDistanceText(Text, I % 3 == 0 ? 64 : TTokenizer::DefaultWindowSize);
    });
    EXPECT_GT(o.Read, 50) << fixture;
    EXPECT_GT(o.Rejected, 500) << fixture;
  }
}

TEST(OwnFormatFuzz, InputsThatOnceFailedReadOrFailCleanly) {
  TScopedRecordingDialogs dialogs;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ZOVA_TEST_DATA_DIR) + "/formats")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("own_fuzz_", 0) != 0) continue;
    ++files;
    const std::string text = ReadFile(entry.path().string());
    const bool distance = name.find("_dist") != std::string::npos;
    for (const size_t window : {size_t{64}, TTokenizer::DefaultWindowSize}) {
      try {
        if (distance)
          ReadDistanceText(text, window);
        else
          ReadSequenceText(text, window, true);
      } catch (const EZovaError&) {
      }
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace zova
