// Reading ABIF and SCF traces, writing SCF, and what damaged files do.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <nlohmann/json.hpp>
#include <sstream>

#include "independent_readers.h"
#include "scratch_dir.h"
#include "traces/trace_data.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

using Bytes = std::vector<uint8_t>;

std::string FixturePath(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/traces/" + Name; }

// Reads in 64 KiB pieces until gzread returns zero or less. gzread passes data that is not gzipped
// through unchanged, so a plain file works here too.
Bytes Gunzip(const std::string& Path) {
  gzFile F = gzopen(Path.c_str(), "rb");
  if (!F) throw std::runtime_error("cannot open " + Path);
  Bytes Out;
  uint8_t Buf[65536];
  int N;
  while ((N = gzread(F, Buf, sizeof Buf)) > 0) Out.insert(Out.end(), Buf, Buf + N);
  gzclose(F);
  return Out;
}

// The stream is a temporary, so the file is flushed and closed before the path is returned, and
// callers can load it at once. Opening truncates, which lets the loops below write one name again
// and again.
std::string WriteBytes(const test::TTempDir& Dir, const std::string& Name, const Bytes& B) {
  const std::string Path = Dir / Name;
  std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(B.data()), static_cast<long>(B.size()));
  return Path;
}

// Big-endian, most significant byte first: 0x7fffff00 is stored as 7f ff ff 00. It overwrites in
// place, so B must already hold At + 4 bytes.
void Put32(Bytes& B, size_t At, uint32_t V) {
  for (int K = 0; K < 4; ++K) B[At + K] = static_cast<uint8_t>(V >> (24 - 8 * K));
}
void Put16(Bytes& B, size_t At, uint16_t V) {
  B[At] = static_cast<uint8_t>(V >> 8);
  B[At + 1] = static_cast<uint8_t>(V);
}

// A small ABIF file: each entry's data goes after the header, the directory last.
struct TAbifItem {
  // Needs at least four characters: MakeAbif copies exactly four.
  std::string Name;
  // Tells entries of one name apart, as DATA 9 to 12 below.
  int32_t Number;
  // Counts elements, not bytes: four peak locations are 8 bytes of Data. It is written as given
  // and not checked against Data.
  int32_t Count;
  Bytes Data;  // inline when 4 bytes or fewer
};

// Works in two passes, because an entry can only be written once the offset of its data is known.
// The caller's order of items is the order of the directory, and the damage tests find entries by
// that position.
Bytes MakeAbif(const std::vector<TAbifItem>& Items) {
  Bytes B(128, 0);
  std::copy_n("ABIF", 4, B.begin());
  std::vector<uint32_t> Offsets;
  for (const auto& I : Items) {
    // Recorded for inline items too, though not used for them, so that Offsets[K] stays in step
    // with Items[K].
    Offsets.push_back(static_cast<uint32_t>(B.size()));
    if (I.Data.size() > 4) B.insert(B.end(), I.Data.begin(), I.Data.end());
  }
  const size_t Dir = B.size();
  // The zero fill stands for the fields not set below, bytes 8 to 11 and 24 to 27 of each 28-byte
  // entry.
  B.resize(Dir + 28 * Items.size(), 0);
  for (size_t K = 0; K < Items.size(); ++K) {
    const size_t E = Dir + 28 * K;
    const auto& I = Items[K];
    std::copy_n(I.Name.begin(), 4, B.begin() + static_cast<long>(E));
    Put32(B, E + 4, static_cast<uint32_t>(I.Number));
    Put32(B, E + 12, static_cast<uint32_t>(I.Count));
    Put32(B, E + 16, static_cast<uint32_t>(I.Data.size()));
    // Data of four bytes or fewer sits in the offset field itself, from its first byte: "AC" fills
    // bytes 20 and 21 and leaves 22 and 23 zero.
    if (I.Data.size() > 4)
      Put32(B, E + 20, Offsets[K]);
    else
      std::copy(I.Data.begin(), I.Data.end(), B.begin() + static_cast<long>(E + 20));
  }
  // The header holds an entry of the same layout from byte 6 on, describing the directory: its
  // count is at 6 + 12 = 18 and its offset at 6 + 20 = 26.
  Put32(B, 18, static_cast<uint32_t>(Items.size()));
  Put32(B, 26, static_cast<uint32_t>(Dir));
  return B;
}

Bytes Shorts(std::initializer_list<int> Values) {
  Bytes B;
  for (int V : Values) {
    // The cast to 16 bits comes before the shift so that negative samples give their two's
    // complement bytes: -2 becomes ff fe.
    B.push_back(static_cast<uint8_t>(static_cast<uint16_t>(V) >> 8));
    B.push_back(static_cast<uint8_t>(V));
  }
  return B;
}

Bytes Text(const std::string& S) { return Bytes(S.begin(), S.end()); }

// Four bases over five samples; the channel order G, A, T, C.
Bytes SmallAbif() {
  // The sample name is a length byte, 3, and its three characters. The first three items are
  // inline, so the peak locations start at 128, the channels at 136, 146, 156 and 166, and the
  // directory at 176; the file is 400 bytes long. Changing an item here moves the places the
  // damage tests patch.
  return MakeAbif({{"FWO_", 1, 4, Text("GATC")},
                   {"SMPL", 1, 4, Bytes{3, 'a', 'b', 'c'}},
                   {"PBAS", 1, 4, Text("ACGT")},
                   {"PLOC", 1, 4, Shorts({0, 1, 3, 4})},
                   {"DATA", 9, 5, Shorts({1, 2, 3, 4, 5})},
                   {"DATA", 10, 5, Shorts({10, 20, 30, 40, 50})},
                   {"DATA", 11, 5, Shorts({100, 200, 300, 400, 500})},
                   {"DATA", 12, 5, Shorts({-1, -2, -3, -4, 1000})}});
}

// Leaves out the sample and file names, since a read loaded from SCF takes its name from the path.
// Callers compare the names where they should agree.
void ExpectSameRead(const TTraceData& A, const TTraceData& B) {
  EXPECT_EQ(A.Width, B.Width);
  EXPECT_EQ(A.NoOfBases, B.NoOfBases);
  for (int Ch = 0; Ch < 4; ++Ch) EXPECT_EQ(A.Traces[Ch], B.Traces[Ch]) << "channel " << Ch;
  EXPECT_EQ(A.PeakPositions, B.PeakPositions);
  EXPECT_EQ(A.Bases, B.Bases);
  EXPECT_EQ(A.LeftMask, B.LeftMask);
  EXPECT_EQ(A.RightMask, B.RightMask);
}

TEST(TraceFiles, AbifReadsAsBiopythonReadsIt) {
  // The keys are the names of the gzipped fixtures. For each channel the values hold its length,
  // sum, sum of squares and samples at the peaks, which pin it down without listing the whole
  // trace.
  std::ifstream In(FixturePath("abif_fixtures.json"));
  const auto Fixtures = nlohmann::json::parse(In);
  test::TTempDir Dir;
  for (const auto& [Name, Want] : Fixtures.items()) {
    SCOPED_TRACE(Name);
    const Bytes Raw = Gunzip(FixturePath(Name));
    TTraceData D;
    ASSERT_TRUE(D.LoadFromFile(WriteBytes(Dir, "read.ab1", Raw)));
    EXPECT_EQ(D.SampleName, Want["sample"].get<std::string>());
    EXPECT_EQ(std::string(D.Bases.begin(), D.Bases.end()), Want["bases"].get<std::string>());
    EXPECT_EQ(D.PeakPositions, Want["peaks"].get<std::vector<int32_t>>());
    EXPECT_EQ(D.LeftMask, 0);
    // The masks count bases from 1: left 0 and right NoOfBases + 1 mean that nothing is masked.
    EXPECT_EQ(D.RightMask, D.NoOfBases + 1);
    int32_t Max = 0;
    for (const char* Letter : {"A", "C", "G", "T"}) {
      const auto& C = Want["channels"][Letter];
      // Channels are looked up by letter, since Traces has a fixed order, A, C, G, T, whatever
      // order the file uses.
      const auto& S = D.Traces[TTraceData::ChannelOf(Letter[0])];
      ASSERT_EQ(static_cast<int32_t>(S.size()), C["length"].get<int32_t>()) << Letter;
      int64_t Sum = 0, Squares = 0;
      // The squares need 64 bits: two samples of -32768 already add up to 2^31, past the range of
      // int32_t.
      for (int16_t V : S) Sum += V, Squares += int64_t{V} * V, Max = std::max<int32_t>(Max, V);
      EXPECT_EQ(Sum, C["sum"].get<int64_t>()) << Letter;
      EXPECT_EQ(Squares, C["sum_squares"].get<int64_t>()) << Letter;
      std::vector<int> AtPeaks;
      for (int32_t P : D.PeakPositions) AtPeaks.push_back(S[static_cast<size_t>(P)]);
      EXPECT_EQ(AtPeaks, C["at_peaks"].get<std::vector<int>>()) << Letter;
    }
    EXPECT_EQ(D.MaxPeak, Max);

    // The same file behind any 128-byte header reads the same.
    Bytes Prefixed(128, 0x5a);
    // Raw goes in unchanged, so its offsets still count from its own start. The loader has to add
    // 128 to each of them to read the same data.
    Prefixed.insert(Prefixed.end(), Raw.begin(), Raw.end());
    TTraceData P;
    ASSERT_TRUE(P.LoadFromFile(WriteBytes(Dir, "prefixed.ab1", Prefixed)));
    ExpectSameRead(P, D);
    EXPECT_EQ(P.SampleName, D.SampleName);
  }
}

TEST(TraceFiles, AbifEntriesFollowTheChannelOrderAndTheirTags) {
  test::TTempDir Dir;
  TTraceData D;
  ASSERT_TRUE(D.LoadFromFile(WriteBytes(Dir, "small.ab1", SmallAbif())));
  EXPECT_EQ(D.SampleName, "abc");  // three characters lie inline in the entry
  EXPECT_EQ(D.Traces[2], (TTraceSeries{1, 2, 3, 4, 5}));       // DATA 9 is G
  EXPECT_EQ(D.Traces[0], (TTraceSeries{10, 20, 30, 40, 50}));  // DATA 10 is A
  EXPECT_EQ(D.Traces[3], (TTraceSeries{100, 200, 300, 400, 500}));
  // The last letter of the order, C, belongs to DATA 12. Its negative samples must come back
  // signed.
  EXPECT_EQ(D.Traces[1], (TTraceSeries{-1, -2, -3, -4, 1000}));
  EXPECT_EQ(D.PeakPositions, (std::vector<int32_t>{0, 1, 3, 4}));
  // The maximum is taken over all four channels: 1000 is the last sample of C, while the others
  // stop at 5, 50 and 500.
  EXPECT_EQ(D.MaxPeak, 1000);
  EXPECT_EQ(D.FileName, Dir / "small.ab1");

  // Only the calls of tag number 2: no bases.
  TTraceData Second;
  // A file without any channel still loads: the result is an empty read, not a refusal.
  ASSERT_TRUE(Second.LoadFromFile(WriteBytes(
      Dir, "tag2.ab1", MakeAbif({{"PBAS", 2, 2, Text("AC")}, {"PLOC", 2, 2, Shorts({0, 1})}}))));
  EXPECT_EQ(Second.NoOfBases, 0);
  EXPECT_EQ(Second.RightMask, 1);
}

TEST(TraceFiles, ScfRoundTripAndItsHeaderRules) {
  test::TTempDir Dir;
  TTraceData D;
  ASSERT_TRUE(D.LoadFromFile(WriteBytes(Dir, "small.ab1", SmallAbif())));
  // Left 1 masks the first base and right 4 masks the fourth, so of ACGT the unmasked bases are
  // CG, as checked after loading.
  D.LeftMask = 1;
  D.RightMask = 4;
  const std::string Path = Dir / "my read.v1.scf";
  D.SaveToFile(Path);
  EXPECT_EQ(D.FileName, Path);
  const std::string Saved = test::ReadFileBytes(Path);
  // Header of 128 bytes, 8 bytes per sample (four channels of two bytes) and 12 per base: 128 + 40
  // + 48 = 216.
  EXPECT_EQ(Saved.size(), 128u + 8 * 5 + 12 * 4);
  EXPECT_EQ(Saved.substr(36, 4), "3.00");

  TTraceData Back;
  ASSERT_TRUE(Back.LoadFromFile(Path));
  ExpectSameRead(Back, D);
  // The name now comes from the path, not from the ABIF file's "abc". Only the last extension is
  // dropped, so the dot before v1 stays.
  EXPECT_EQ(Back.SampleName, "my read.v1");
  EXPECT_EQ(Back.GetUnmaskedBases(), "CG");

  Bytes B(Saved.begin(), Saved.end());
  // The right clip lies at byte 20. Zero there is read as NoOfBases + 1, here 5, not as a mask
  // over the whole read.
  Put32(B, 20, 0);  // no right clip: none masked at the end
  TTraceData NoClip;
  ASSERT_TRUE(NoClip.LoadFromFile(WriteBytes(Dir, "noclip.scf", B)));
  EXPECT_EQ(NoClip.RightMask, 5);

  B[36] = '2';  // versions 1 and 2 are not read
  TTraceData Old;
  // Version 2.00 is a number but not supported, so the load returns false and the read stays
  // empty. Below, "x.00" is no number at all, which throws instead.
  EXPECT_FALSE(Old.LoadFromFile(WriteBytes(Dir, "v2.scf", B)));
  EXPECT_EQ(Old.NoOfBases, 0);
  B[36] = 'x';
  EXPECT_THROW(Old.LoadFromFile(WriteBytes(Dir, "vx.scf", B)), EConvertError);
}

TEST(TraceFiles, OneByteScfSamplesDecodeModulo256) {
  Bytes B(128, 0);
  std::copy_n(".scf", 4, B.begin());
  Put32(B, 4, 3);    // samples
  Put32(B, 8, 128);  // samples offset
  Put32(B, 12, 0);   // bases
  // The bases section starts after four channels of three one-byte samples: 128 + 12 = 140.
  Put32(B, 24, 140);
  std::copy_n("3.10", 4, B.begin() + 36);
  Put32(B, 40, 1);  // one-byte samples
  // The samples are stored as differences of differences, undone by two running sums modulo 256.
  // The first turns 10, 246, 246 into 10, 0, 246, the second turns that into 10, 10, 0.
  for (int Ch = 0; Ch < 4; ++Ch) B.insert(B.end(), {10, 246, 246});
  test::TTempDir Dir;
  TTraceData D;
  ASSERT_TRUE(D.LoadFromFile(WriteBytes(Dir, "onebyte.scf", B)));
  // T is the last channel in the file, so it only comes out right if the three before it were
  // stepped over one byte per sample.
  EXPECT_EQ(D.Traces[3], (TTraceSeries{10, 10, 0}));
}

TEST(TraceFiles, OurScfReadsTheSameInStadensReader) {
  const char* Dump = "/usr/bin/scf_dump";
  if (access(Dump, X_OK) != 0) GTEST_SKIP() << "scf_dump not installed (Debian package staden-io-lib-utils)";
  test::TTempDir Dir;
  TTraceData D;
  ASSERT_TRUE(D.LoadFromFile(WriteBytes(Dir, "310.ab1", Gunzip(FixturePath("310.ab1.gz")))));
  D.LeftMask = 12;
  D.RightMask = 800;
  D.SaveToFile(Dir / "310.scf");
  std::string Out, Err;
  ASSERT_EQ(test::RunProgram({Dump, Dir / "310.scf"}, Out, Err, Dir / "err.txt"), 0) << Err;

  // [Header] lines are "value # field"; [Bases] "letter peak ..."; traces one value a line.
  std::istringstream Lines(Out);
  std::string Line, Section;
  std::map<std::string, std::string> Header;
  std::vector<int32_t> Peaks;
  std::string Letters;
  std::map<std::string, TTraceSeries> Channels;
  while (std::getline(Lines, Line)) {
    if (Line.empty()) continue;
    if (Line[0] == '[') {
      Section = Line;
      continue;
    }
    std::istringstream F(Line);
    if (Section == "[Header]") {
      std::string Value, Hash, Field;
      F >> Value >> Hash >> Field;
      Header[Field] = Value;
    } else if (Section == "[Bases]") {
      char Letter;
      int32_t Peak;
      F >> Letter >> Peak;
      Letters += Letter, Peaks.push_back(Peak);
    } else if (Section.size() == 9 && Section.substr(2) == "_Trace]") {
      int V;
      F >> V;
      Channels[Section.substr(1, 1)].push_back(static_cast<int16_t>(V));
    }
  }
  // A field missing from the dump gives an empty string here, so the comparison fails instead of
  // throwing.
  EXPECT_EQ(Header["samples"], std::to_string(D.Width));
  EXPECT_EQ(Header["bases"], std::to_string(D.NoOfBases));
  EXPECT_EQ(Header["bases_left_clip"], "12");
  EXPECT_EQ(Header["bases_right_clip"], "800");
  EXPECT_EQ(Header["version"], "3.00");
  EXPECT_EQ(Peaks, D.PeakPositions);
  EXPECT_EQ(Letters, std::string(D.Bases.begin(), D.Bases.end()));
  EXPECT_EQ(Channels["A"], D.Traces[0]);
  EXPECT_EQ(Channels["C"], D.Traces[1]);
  EXPECT_EQ(Channels["G"], D.Traces[2]);
  EXPECT_EQ(Channels["T"], D.Traces[3]);
}

// A damaged or crafted file is refused with a message naming the problem,
// and the read already held is kept whole.
TEST(TraceFiles, DamagedFilesAreRefusedAndKeepTheReadHeld) {
  const Bytes Good = SmallAbif();
  // The directory is the last eight entries of 28 bytes: 400 - 224 = 176. Entry 0 is FWO_, 2 is
  // PBAS and 4 is DATA 9.
  const size_t DirAt = Good.size() - 8 * 28;
  struct TCase {
    const char* What;
    // Builds the damaged bytes when its case runs, from a copy of Good, so that no case sees the
    // damage of another.
    std::function<Bytes()> Make;
    const char* Says;
  };
  const std::vector<TCase> Cases = {
      {"cut inside the directory", [&] { return Bytes(Good.begin(), Good.end() - 10); }, "the directory"},
      {"directory past the end",
       [&] {
         Bytes B = Good;
         // Still positive as a signed 32-bit number, so it is the range that is wrong and not the
         // sign.
         Put32(B, 26, 0x7fffff00);
         return B;
       },
       "the directory"},
      {"a channel longer than the file",
       [&] {
         Bytes B = Good;
         // Count and byte size are raised together, 1000000 samples of two bytes, so that they
         // agree with each other and only the file's length contradicts them.
         Put32(B, DirAt + 4 * 28 + 12, 1000000);
         Put32(B, DirAt + 4 * 28 + 16, 2000000);
         return B;
       },
       "a trace channel"},
      {"a negative element count",
       [&] {
         Bytes B = Good;
         // 0xffffff00 is -256 when read as a signed number.
         Put32(B, DirAt + 2 * 28 + 12, 0xffffff00);
         return B;
       },
       "negative"},
      {"a peak past the trace",
       [&] {
         Bytes B = Good;
         // The peak locations lie after FWO_ (inline), SMPL (inline), PBAS (inline).
         Put16(B, 128 + 6, 5);
         return B;
       },
       "outside the trace of 5 samples"},
      {"an unknown channel letter",
       [&] {
         Bytes B = Good;
         // The order is inline in entry 0, from its byte 20, so this makes it "GXTC".
         B[DirAt + 20 + 1] = 'X';
         return B;
       },
       "channel order"},
      {"a short SCF header", [&] { return Text(".scf3"); }, "SCF header"},
  };
  test::TTempDir Dir;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TTraceData D;
    ASSERT_TRUE(D.LoadFromFile(WriteBytes(Dir, "good.ab1", Good)));
    const TTraceData Before = D;
    try {
      // Loads into the object that already holds the good read, since what is tested is that a
      // refusal leaves it untouched.
      D.LoadFromFile(WriteBytes(Dir, "bad.ab1", C.Make()));
      ADD_FAILURE() << "no error";
    } catch (const ETraceFileError& E) {
      EXPECT_NE(std::string(E.what()).find(C.Says), std::string::npos) << E.what();
    }
    ExpectSameRead(D, Before);
    EXPECT_EQ(D.SampleName, Before.SampleName);
    EXPECT_EQ(D.FileName, Before.FileName);
  }
  TTraceData D;
  // Content of no known format returns false, while a file that cannot be opened throws.
  EXPECT_FALSE(D.LoadFromFile(WriteBytes(Dir, "text.ab1", Text("just some text, not a trace at all"))));
  EXPECT_THROW(D.LoadFromFile(Dir / "missing.ab1"), EFileError);
  EXPECT_THROW(D.SaveToFile(Dir / "no such folder/x.scf"), EFileError);
}

// Random damage never reads past the file: each load reads, refuses or says
// it is no trace.
TEST(TraceFiles, RandomlyDamagedFilesNeverReadOutsideThemselves) {
  test::TTempDir Dir;
  TTraceData Good;
  ASSERT_TRUE(Good.LoadFromFile(WriteBytes(Dir, "small.ab1", SmallAbif())));
  Good.SaveToFile(Dir / "small.scf");
  const std::string Scf = test::ReadFileBytes(Dir / "small.scf");
  const std::vector<Bytes> Seeds = {SmallAbif(), Bytes(Scf.begin(), Scf.end())};
  // The fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 Random(7);
  for (int Round = 0; Round < 200; ++Round) {
    Bytes B = Seeds[static_cast<size_t>(Round % 2)];
    for (int K = 0; K < 3; ++K) B[Random() % B.size()] = static_cast<uint8_t>(Random());
    // Cuts every fifth round, possibly to nothing. Even rounds are ABIF and odd ones SCF, so each
    // format is cut 20 times.
    if (Round % 5 == 0) B.resize(Random() % B.size());
    TTraceData D;
    try {
      // An accepted file must still hold together: its peaks lie inside the trace and its bases
      // match their count. An exception of another type than the two caught below fails the test.
      if (D.LoadFromFile(WriteBytes(Dir, "fuzz", B))) {
        for (int32_t P : D.PeakPositions) ASSERT_TRUE(P >= 0 && P < D.Width);
        ASSERT_EQ(D.Bases.size(), static_cast<size_t>(D.NoOfBases));
      }
    } catch (const EFileError&) {
    } catch (const EConvertError&) {
    }
  }
}

}  // namespace
}  // namespace zova
