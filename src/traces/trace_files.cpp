// Reading ABIF and SCF traces and writing SCF "3.00". Every number in both
// formats is big-endian. Offsets and counts come from the file, so each is
// checked against the buffer before it is used.

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/file_utils.h"
#include "traces/trace_data.h"

namespace zova {
namespace {

constexpr size_t MacBinaryHeader = 128;
constexpr size_t ScfHeaderSize = 128;
constexpr size_t AbifEntrySize = 28;

// Big-endian reads that refuse to go past the buffer.
class TBigEndianReader {
 public:
  explicit TBigEndianReader(std::span<const uint8_t> Buffer) : FBuf(Buffer) {}
  size_t Size() const { return FBuf.size(); }
  // Compares Count with the bytes left after Offset instead of adding the two, so a huge value
  // can't wrap round and pass. An Offset equal to the file size passes only with Count 0.
  void Need(uint64_t Offset, uint64_t Count, const char* What) const {
    if (Offset > FBuf.size() || Count > FBuf.size() - Offset)
      throw ETraceFileError(fmt::format("The trace file is damaged: {} (bytes {} to {}) lies outside the file of {} bytes",
                                        What, Offset, Offset + Count, FBuf.size()));
  }
  // U8, U16, U32 and Chars do no checking, so a caller has to cover the range with Need first.
  // Count checks its own four bytes.
  uint8_t U8(uint64_t Off) const { return FBuf[Off]; }
  uint16_t U16(uint64_t Off) const { return static_cast<uint16_t>(FBuf[Off] << 8 | FBuf[Off + 1]); }
  uint32_t U32(uint64_t Off) const {
    // Each cast comes before its shift because a byte of 128 or more, shifted by 24 as a signed
    // int, would not fit.
    return static_cast<uint32_t>(FBuf[Off]) << 24 | static_cast<uint32_t>(FBuf[Off + 1]) << 16 |
           static_cast<uint32_t>(FBuf[Off + 2]) << 8 | FBuf[Off + 3];
  }
  // A count or offset field: negative values (as signed) are refused.
  int32_t Count(uint64_t Off, const char* What) const {
    Need(Off, 4, What);
    const auto V = static_cast<int32_t>(U32(Off));
    if (V < 0) throw ETraceFileError(fmt::format("The trace file is damaged: {} is negative ({})", What, V));
    return V;
  }
  std::string Chars(uint64_t Off, size_t N) const { return std::string(FBuf.begin() + Off, FBuf.begin() + Off + N); }

 private:
  std::span<const uint8_t> FBuf;
};

// Needs the final Width and peaks, so the readers call it last. Width 100 allows peaks 0 to 99;
// with Width 0 a read that has bases is refused.
void CheckPeaks(const TTraceData& D) {
  for (int32_t I = 0; I < D.NoOfBases; ++I) {
    const int32_t P = D.PeakPositions[static_cast<size_t>(I)];
    if (P < 0 || P >= D.Width)
      throw ETraceFileError(fmt::format("The trace file is damaged: the peak of base {} lies at sample {}, outside the "
                                        "trace of {} samples",
                                        I + 1, P, D.Width));
  }
}

// The first character of an SCF version field as a number; a non-digit is a
// conversion error.
int ScfVersionDigit(uint8_t C) {
  if (C < '0' || C > '9')
    throw EConvertError(fmt::format("The SCF version \"{}\" is not a number", static_cast<char>(C)));
  return C - '0';
}

// Undoes the SCF second differences in Bits-wide arithmetic.
void UndoSecondDifferences(TTraceSeries& Series, unsigned Bits) {
  // Each pass is a running sum, so two passes take back two rounds of differences: 5, 65535, 65535
  // becomes 5, 4, 3 and then 5, 9, 12. The mask makes 65535 act as -1.
  const uint32_t Mask = Bits == 16 ? 0xFFFFu : 0xFFu;
  for (int Pass = 0; Pass < 2; ++Pass) {
    uint32_t Sum = 0;
    for (int16_t& V : Series) {
      Sum = (Sum + (static_cast<uint32_t>(V) & Mask)) & Mask;
      // A 16-bit sum is read as signed, while an 8-bit sum stays 0 to 255.
      V = Bits == 16 ? static_cast<int16_t>(static_cast<uint16_t>(Sum)) : static_cast<int16_t>(Sum);
    }
  }
}

// Channel of each analysed DATA series (tag numbers 9 to 12) from "FWO_".
std::array<int, 4> AbifChannelOrder(const TBigEndianReader& R, int32_t Entries, uint64_t DirOffset) {
  std::string Order = "GATC";  // the sequencers' usual order, for files that do not say
  for (int32_t E = 0; E < Entries; ++E) {
    // No check here: LoadFromABIFile has already made sure that the whole directory lies inside
    // the buffer.
    const uint64_t At = DirOffset + static_cast<uint64_t>(E) * AbifEntrySize;
    // The four letters lie inside the entry, at byte 20. If the tag occurs twice, the later one
    // counts.
    if (R.Chars(At, 4) == "FWO_") Order = R.Chars(At + 20, 4);
  }
  std::array<int, 4> Channel{};
  for (int K = 0; K < 4; ++K) {
    // "GATC" gives 2, 0, 3, 1: DATA 9 goes to channel 2 (G) and DATA 12 to channel 1 (C).
    Channel[K] = TTraceData::ChannelOf(Order[static_cast<size_t>(K)]);
    if (Channel[K] < 0)
      throw ETraceFileError(fmt::format("The trace file is damaged: the channel order \"{}\" is not made of A, C, G and T",
                                        Order));
  }
  return Channel;
}

struct TAbifEntry {
  std::string Name;
  int32_t Number = 0;
  int32_t Elements = 0;
  int32_t DataSize = 0;
  uint64_t DataAt = 0;  // where the data lies: inline in the entry when it has 4 bytes or fewer
};

TAbifEntry ReadAbifEntry(const TBigEndianReader& R, uint64_t At) {
  TAbifEntry E;
  E.Name = R.Chars(At, 4);
  E.Number = static_cast<int32_t>(R.U32(At + 4));
  E.Elements = R.Count(At + 12, "an element count");
  E.DataSize = R.Count(At + 16, "a data size");
  // Data of 4 bytes or fewer sits in the offset field, so DataAt points into the entry itself.
  // Otherwise the field is an offset from the file, which ReadAbifEntryData has to check before
  // use.
  E.DataAt = E.DataSize > 4 ? R.U32(At + 20) : At + 20;
  return E;
}

// Copies an entry into D when its name and number are among those handled here and passes over the
// rest. Each branch checks its range before it resizes or reads.
void ReadAbifEntryData(const TBigEndianReader& R, const TAbifEntry& E, const std::array<int, 4>& Channel,
                       TTraceData& D) {
  if (E.Name == "SMPL") {
    R.Need(E.DataAt, 1, "the sample name");
    // The name is stored with its length in the first byte, so the text starts one byte later.
    const uint8_t Len = R.U8(E.DataAt);
    R.Need(E.DataAt + 1, Len, "the sample name");
    // An inline name has 4 bytes, one of them the length, which leaves 3 for text; a longer one
    // would run into the bytes after the field.
    if (E.DataSize <= 4 && Len > 3)
      throw ETraceFileError("The trace file is damaged: the sample name is longer than its entry");
    D.SampleName += R.Chars(E.DataAt + 1, Len);
  } else if (E.Name == "PBAS" && E.Number == 1) {
    R.Need(E.DataAt, static_cast<uint64_t>(E.Elements), "the base calls");
    // PBAS and PLOC may come in either order. Both set the size, and resizing to the same count
    // keeps what the other has filled in.
    D.SetNoOfBases(E.Elements);
    for (int32_t I = 0; I < E.Elements; ++I) D.Bases[static_cast<size_t>(I)] = static_cast<char>(R.U8(E.DataAt + I));
  } else if (E.Name == "PLOC" && E.Number == 1) {
    R.Need(E.DataAt, 2ull * static_cast<uint64_t>(E.Elements), "the peak locations");
    D.SetNoOfBases(E.Elements);
    for (int32_t I = 0; I < E.Elements; ++I)
      D.PeakPositions[static_cast<size_t>(I)] = static_cast<int16_t>(R.U16(E.DataAt + 2ull * I));
  } else if (E.Name == "DATA" && E.Number >= 9 && E.Number <= 12) {
    R.Need(E.DataAt, 2ull * static_cast<uint64_t>(E.Elements), "a trace channel");
    D.SetWidth(E.Elements);
    // Channel turns the file's dye order into the fixed A, C, G, T order of Traces.
    auto& Series = D.Traces[Channel[static_cast<size_t>(E.Number - 9)]];
    for (int32_t I = 0; I < E.Elements; ++I)
      Series[static_cast<size_t>(I)] = static_cast<int16_t>(R.U16(E.DataAt + 2ull * I));
  }
}

std::vector<uint8_t> ReadWholeFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  // On some systems a directory opens as a stream without an error, so it is refused explicitly.
  if (!In || std::filesystem::is_directory(Path)) throw EFileError("Cannot open file \"" + Path + "\"");
  std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (In.bad()) throw EFileError("Cannot read file \"" + Path + "\"");
  return Bytes;
}

void PutU32(std::vector<uint8_t>& Out, uint32_t V) {
  // Writes the highest byte first: 258 comes out as 0, 0, 1, 2.
  for (int Shift = 24; Shift >= 0; Shift -= 8) Out.push_back(static_cast<uint8_t>(V >> Shift));
}
void PutU16(std::vector<uint8_t>& Out, uint16_t V) {
  Out.push_back(static_cast<uint8_t>(V >> 8));
  Out.push_back(static_cast<uint8_t>(V));
}

}  // namespace

std::string TraceSampleNameFromPath(const std::string& Path) {
  std::string Name = Path.substr(Path.find_last_of('/') == std::string::npos ? 0 : Path.find_last_of('/') + 1);
  // Only the last dot ends the name: "/data/run.7.scf" gives "run.7", and a name without a dot is
  // kept whole.
  const size_t Dot = Name.find_last_of('.');
  return Dot == std::string::npos ? Name : Name.substr(0, Dot);
}

bool TTraceData::LoadFromFile(const std::string& Path) {
  const std::vector<uint8_t> Bytes = ReadWholeFile(Path);
  const std::span<const uint8_t> All(Bytes);
  const auto MagicAt = [&](size_t Off, const char* Magic) {
    // The size test makes a file too short for the magic a plain mismatch, not an error.
    return All.size() >= Off + 4 && std::equal(Magic, Magic + 4, All.begin() + static_cast<ptrdiff_t>(Off));
  };
  // Called only once ".scf" has matched, so files of other kinds never raise a version error.
  const auto ScfVersionAtLeast3 = [&](size_t Off) {
    if (All.size() <= Off) throw ETraceFileError("The trace file is damaged: the SCF header is cut short");
    return ScfVersionDigit(All[Off]) >= 3;
  };
  // Read into a copy, so that a damaged file leaves this read as it was.
  TTraceData Read = *this;
  bool Ok = false;
  if (MagicAt(0, ".scf") && ScfVersionAtLeast3(36)) {
    Read.LoadFromSCFFile(All, TraceSampleNameFromPath(Path));
    Ok = true;
  } else if (MagicAt(0, "ABIF")) {
    Read.LoadFromABIFile(All);
    Ok = true;
  } else if (All.size() >= MacBinaryHeader + 5) {
    // Offsets inside the contents count from after the MacBinary header, so the reader gets a span
    // that begins there.
    const auto Rest = All.subspan(MacBinaryHeader);
    if (MagicAt(MacBinaryHeader, ".scf") && ScfVersionAtLeast3(MacBinaryHeader + 36)) {
      Read.LoadFromSCFFile(Rest, TraceSampleNameFromPath(Path));
      Ok = true;
    } else if (MagicAt(MacBinaryHeader, "ABIF")) {
      Read.LoadFromABIFile(Rest);
      Ok = true;
    }
  }
  // LoadFromABIFile leaves RightMask at 0, and an SCF may hold 0 too. It becomes "no right mask"
  // here: 11 for 10 bases.
  if (Read.RightMask == 0) Read.RightMask = Read.NoOfBases + 1;
  Read.SetMaxPeak();
  if (Ok) Read.FileName = Path;
  *this = std::move(Read);
  return Ok;
}

void TTraceData::LoadFromABIFile(std::span<const uint8_t> Buffer) {
  const TBigEndianReader R(Buffer);
  // Covers the entry count at byte 18 and the directory offset at byte 26.
  R.Need(0, 34, "the file header");
  const int32_t Entries = R.Count(18, "the number of directory entries");
  const uint64_t DirOffset = R.U32(26);
  // The product is formed in 64 bits, so a large entry count can't wrap. AbifChannelOrder and
  // ReadAbifEntry depend on this check.
  R.Need(DirOffset, static_cast<uint64_t>(Entries) * AbifEntrySize, "the directory");
  // Needs its own pass over the directory, because "FWO_" may come after the DATA entries that
  // depend on it.
  const std::array<int, 4> Channel = AbifChannelOrder(R, Entries, DirOffset);
  TTraceData D = *this;
  for (int32_t E = 0; E < Entries; ++E)
    ReadAbifEntryData(R, ReadAbifEntry(R, DirOffset + static_cast<uint64_t>(E) * AbifEntrySize), Channel, D);
  D.LeftMask = 0;
  D.RightMask = 0;
  CheckPeaks(D);
  *this = std::move(D);
}

void TTraceData::LoadFromSCFFile(std::span<const uint8_t> Buffer, const std::string& Name) {
  const TBigEndianReader R(Buffer);
  R.Need(0, ScfHeaderSize, "the SCF header");
  const int32_t Samples = R.Count(4, "the number of samples");
  const uint64_t SamplesOffset = R.U32(8);
  const int32_t NBases = R.Count(12, "the number of bases");
  const auto LeftClip = static_cast<int32_t>(R.U32(16));
  const auto RightClip = static_cast<int32_t>(R.U32(20));
  const uint64_t BasesOffset = R.U32(24);
  // Any other value is read as one byte per sample.
  const bool TwoByte = R.U32(40) == 2;
  const uint64_t SampleBytes = TwoByte ? 2 : 1;
  R.Need(SamplesOffset, 4 * SampleBytes * static_cast<uint64_t>(Samples), "the samples");
  // Covers 4 bytes of peak, 4 of probabilities and 1 letter per base. The 3 spare bytes that
  // ToSCFBytes adds are not read, so they need not be there.
  R.Need(BasesOffset, 9ull * static_cast<uint64_t>(NBases), "the bases");

  TTraceData D = *this;
  D.SampleName = Name;
  D.SetWidth(Samples);
  D.SetNoOfBases(NBases);
  D.LeftMask = std::clamp(LeftClip, 0, NBases);
  // Clips are read as signed and cut to the range: with 100 bases, -1 becomes 0 and 500 becomes
  // 101.
  D.RightMask = std::clamp(RightClip, 0, NBases + 1);
  for (int Ch = 0; Ch < 4; ++Ch) {
    auto& Series = D.Traces[Ch];
    // The channels follow one another: with 1000 two-byte samples, channel 2 starts 4000 bytes
    // after SamplesOffset.
    const uint64_t Start = SamplesOffset + static_cast<uint64_t>(Ch) * static_cast<uint64_t>(Samples) * SampleBytes;
    for (int32_t I = 0; I < Samples; ++I)
      Series[static_cast<size_t>(I)] = TwoByte ? static_cast<int16_t>(R.U16(Start + 2ull * I))
                                               : static_cast<int16_t>(R.U8(Start + I));
    UndoSecondDifferences(Series, TwoByte ? 16 : 8);
  }
  for (int32_t I = 0; I < NBases; ++I) {
    D.PeakPositions[static_cast<size_t>(I)] = static_cast<int32_t>(R.U32(BasesOffset + 4ull * I));
    // The letters come after the peaks (4 bytes per base) and the four probability arrays (1 byte
    // each), hence 8 * NBases.
    D.Bases[static_cast<size_t>(I)] = static_cast<char>(R.U8(BasesOffset + 8ull * NBases + I));
  }
  CheckPeaks(D);
  *this = std::move(D);
}

std::vector<uint8_t> TTraceData::ToSCFBytes() const {
  const auto W = static_cast<uint32_t>(Width), N = static_cast<uint32_t>(NoOfBases);
  std::vector<uint8_t> Out;
  Out.reserve(ScfHeaderSize + 8ull * W + 12ull * N);
  Out.insert(Out.end(), {'.', 's', 'c', 'f'});
  // Samples take 8 bytes per position and bases 12 each: 1000 samples and 100 bases put the base
  // section at 8128 and the end of the file at 9328.
  for (uint32_t V : {W, 128u, N, static_cast<uint32_t>(LeftMask), static_cast<uint32_t>(RightMask), 128 + 8 * W, 0u,
                     128 + 8 * W + 12 * N})
    PutU32(Out, V);
  Out.insert(Out.end(), {'3', '.', '0', '0'});
  // The 2 lands at byte 40, where LoadFromSCFFile looks for two-byte samples.
  for (uint32_t V : {2u, 4u, 0u, 0u}) PutU32(Out, V);
  Out.resize(ScfHeaderSize, 0);  // 18 spare words
  for (const auto& Series : Traces) {
    // Second differences, twice, in two-byte arithmetic.
    std::vector<uint16_t> D(Series.begin(), Series.end());
    for (int Pass = 0; Pass < 2; ++Pass) {
      uint16_t Prev = 0;
      for (uint16_t& V : D) {
        // The next difference needs the value from before this one is overwritten. 5, 9, 12
        // becomes 5, 4, 3 and then 5, 65535, 65535, which UndoSecondDifferences sums back.
        const uint16_t Old = V;
        V = static_cast<uint16_t>(V - Prev);
        Prev = Old;
      }
    }
    for (uint16_t V : D) PutU16(Out, V);
  }
  for (int32_t P : PeakPositions) PutU32(Out, static_cast<uint32_t>(P));
  // The zeros hold the place, so the letters begin where the reader expects them.
  Out.resize(Out.size() + 4ull * N, 0);  // the four probability arrays
  Out.insert(Out.end(), Bases.begin(), Bases.end());
  Out.resize(Out.size() + 3ull * N, 0);  // spare
  return Out;
}

void TTraceData::SaveToFile(const std::string& Path) {
  const std::vector<uint8_t> Bytes = ToSCFBytes();
  SaveFileReplacing(Path, std::string(Bytes.begin(), Bytes.end()));
  // Set after the write, so a failed save keeps the old name.
  FileName = Path;
}

}  // namespace zova
