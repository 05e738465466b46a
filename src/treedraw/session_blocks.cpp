/*
 * Reads and writes the building blocks of session records: texts, pens, fonts, styles and BMP
 * pictures. The stream carries no field names, so a reader must take the fields in exactly the
 * order and width in which they were written. Text lengths, font sizes and enumeration bytes
 * outside their limits end in RaiseDamaged. Pictures go through DecodeBmp, which tries the plain
 * BMP reader here and then the installed decoder, so what EncodeBmp writes does not depend on a
 * decoder being installed.
 */
#include "treedraw/session_blocks.h"

#include <fmt/format.h>

#include <istream>
#include <ostream>

#include "common/display_styles.h"
#include "common/session_io.h"

namespace zova::session_blocks {

using namespace session_io;

namespace {

// Cuts Text to at most Max bytes without splitting a UTF-8 character.
std::string CutRecordText(const std::string& Text, size_t Max) {
  if (Text.size() <= Max) return Text;
  // Text[k] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the cut
  // lies inside a character, so it moves left to the lead byte. With Max 4 and "abc" plus a
  // two-byte character, k goes from 4 to 3 and "abc" remains.
  size_t k = Max;
  while (k > 0 && (static_cast<unsigned char>(Text[k]) & 0xC0) == 0x80) --k;
  return Text.substr(0, k);
}

// Puts the value together from little-endian bytes, whatever the byte order of the machine. The
// caller must make sure that At + 3 lies inside B.
uint32_t LoadU32(const std::vector<uint8_t>& B, size_t At) {
  return static_cast<uint32_t>(B[At]) | static_cast<uint32_t>(B[At + 1]) << 8 | static_cast<uint32_t>(B[At + 2]) << 16 |
         static_cast<uint32_t>(B[At + 3]) << 24;
}

uint16_t LoadU16(const std::vector<uint8_t>& B, size_t At) { return static_cast<uint16_t>(B[At] | B[At + 1] << 8); }

void StoreU32(std::vector<uint8_t>& B, uint32_t Value) {
  for (int k = 0; k < 4; ++k) B.push_back(static_cast<uint8_t>(Value >> (8 * k)));
}

void StoreU16(std::vector<uint8_t>& B, uint16_t Value) {
  B.push_back(static_cast<uint8_t>(Value));
  B.push_back(static_cast<uint8_t>(Value >> 8));
}

// The uncompressed 24- and 32-bit BMP files this program writes (and most
// others); false for anything else.
bool DecodePlainBmp(const std::vector<uint8_t>& B, TTreeImage& Image) {
  // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed-offset reads
  // below stay inside the data.
  if (B.size() < 54 || B[0] != 'B' || B[1] != 'M') return false;
  const uint32_t DataOffset = LoadU32(B, 10);
  const uint32_t HeaderSize = LoadU32(B, 14);
  if (HeaderSize < 40) return false;
  const int32_t W = static_cast<int32_t>(LoadU32(B, 18));
  const int32_t RawH = static_cast<int32_t>(LoadU32(B, 22));
  const uint16_t Planes = LoadU16(B, 26);
  const uint16_t Bits = LoadU16(B, 28);
  const uint32_t Compression = LoadU32(B, 30);
  // 3 is BI_BITFIELDS, which this program's own writer never uses but whose
  // common 32-bit layout is BGRA as well.
  if (Planes != 1 || (Bits != 24 && Bits != 32) || (Compression != 0 && !(Compression == 3 && Bits == 32)))
    return false;
  // The negated INT32_MIN would not fit the int32 height of the image.
  if (W <= 0 || RawH == 0 || RawH == INT32_MIN) return false;
  const bool TopDown = RawH < 0;
  const int64_t H = TopDown ? -static_cast<int64_t>(RawH) : RawH;
  // BMP rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 9 bytes and take 12.
  const int64_t RowBytes = ((static_cast<int64_t>(W) * Bits + 31) / 32) * 4;
  if (DataOffset > B.size() || RowBytes * H > static_cast<int64_t>(B.size() - DataOffset)) return false;
  Image.Width = W;
  Image.Height = static_cast<int32_t>(H);
  Image.Pixels.assign(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
  const int Step = Bits / 8;
  for (int64_t y = 0; y < H; ++y) {
    // A positive height means that the bottom row is stored first: with 4 rows, y = 0 reads stored
    // row 3.
    const int64_t SrcRow = TopDown ? y : H - 1 - y;
    const uint8_t* Row = B.data() + DataOffset + SrcRow * RowBytes;
    uint32_t* Dest = Image.Pixels.data() + y * W;
    for (int32_t x = 0; x < W; ++x) {
      const uint8_t* Px = Row + static_cast<int64_t>(x) * Step;
      // 24-bit pixels carry no alpha and are made opaque.
      const uint32_t Alpha = Bits == 32 ? Px[3] : 0xFFu;
      Dest[x] = Alpha << 24 | static_cast<uint32_t>(Px[2]) << 16 | static_cast<uint32_t>(Px[1]) << 8 | Px[0];
    }
  }
  return true;
}

}  // namespace

// Shortens a text to the limit above which ReadText raises, so that an overlong name does not make
// the record unreadable.
void WriteText(std::ostream& F, const std::string& Text) { WriteString(F, CutRecordText(Text, MaxRecordText)); }

std::string ReadText(std::istream& F, const char* What) {
  const int32_t N = ReadInt32(F);
  if (N <= 0) return {};
  if (N > MaxRecordText) RaiseDamaged(fmt::format("{} of {} bytes", What, N));
  CheckCount(F, What, N, MaxRecordText, 1);
  std::string Text(static_cast<size_t>(N), '\0');
  ReadBytes(F, Text.data(), N);
  return Text;
}

void WriteStyle(std::ostream& F, int32_t Value) { WriteInt32(F, Value); }

int32_t ReadStyle(std::istream& F, int32_t SessionVersion) {
  // Older sessions hold a style in one byte, newer ones in four; the wrong choice would shift
  // every field after it.
  return SessionVersion >= WideStyleSessionVersion ? ReadInt32(F) : ReadByte(F);
}

void WritePen(std::ostream& F, const TTreePen& Pen) {
  WriteInt32(F, static_cast<int32_t>(Pen.Color));
  WriteInt32(F, Pen.Width);
  WriteStyle(F, Pen.Style);
}

void WriteFont(std::ostream& F, const TTreeFont& Font) {
  WriteText(F, Font.Name);
  WriteInt32(F, static_cast<int32_t>(Font.Color));
  WriteInt32(F, Font.Size);
  WriteStyle(F, Font.Style.Raw()[0]);
}

void ReadFont(std::istream& F, int32_t SessionVersion, TTreeFont& Font, const char* What) {
  std::string Name = ReadText(F, What);
  // An empty stored name keeps the name the font already has.
  if (!Name.empty()) Font.Name = std::move(Name);
  Font.Color = static_cast<TGraphicsColor>(ReadInt32(F));
  Font.Size = ReadInt32(F);
  if (Font.Size < -MaxTreeFontSize || Font.Size > MaxTreeFontSize)
    RaiseDamaged(fmt::format("{}: font size {}", What, Font.Size));
  // Only the low byte counts, matching the single style byte that WriteFont stores.
  Font.Style = ValidFontStyles(static_cast<uint8_t>(ReadStyle(F, SessionVersion) & 0xFF));
}

int32_t ReadBounded(std::istream& F, int32_t Lo, int32_t Hi, const char* What) {
  const int32_t v = ReadInt32(F);
  if (v < Lo || v > Hi) RaiseDamaged(fmt::format("{} {} is outside {}..{}", What, v, Lo, Hi));
  return v;
}

uint8_t ReadEnumByte(std::istream& F, int32_t Count, const char* What) {
  const uint8_t Value = ReadByte(F);
  // Count is the number of members, so with 3 members the bytes 0 to 2 pass and 3 raises, before
  // the caller casts the value.
  if (Value >= Count) RaiseDamaged(fmt::format("{} {} is none of its {} values", What, Value, Count));
  return Value;
}

std::vector<uint8_t> EncodeBmp(const TTreeImage& Image) {
  std::vector<uint8_t> B;
  if (Image.Empty()) return B;
  const uint32_t PixelBytes = static_cast<uint32_t>(Image.Width) * static_cast<uint32_t>(Image.Height) * 4;
  B.reserve(54 + PixelBytes);
  B.push_back('B');
  B.push_back('M');
  // The file size: a picture of 2 by 2 has 16 pixel bytes and makes 70.
  StoreU32(B, 54 + PixelBytes);
  StoreU32(B, 0);
  StoreU32(B, 54);
  StoreU32(B, 40);
  StoreU32(B, static_cast<uint32_t>(Image.Width));
  StoreU32(B, static_cast<uint32_t>(Image.Height));
  StoreU16(B, 1);
  StoreU16(B, 32);
  StoreU32(B, 0);
  StoreU32(B, PixelBytes);
  StoreU32(B, 2835);  // 72 dots per inch
  StoreU32(B, 2835);
  StoreU32(B, 0);
  StoreU32(B, 0);
  // The height is stored as positive, so the rows must go out from the bottom up. At 4 bytes a
  // pixel they need no padding.
  for (int32_t y = Image.Height - 1; y >= 0; --y) {
    const uint32_t* Row = Image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(Image.Width);
    for (int32_t x = 0; x < Image.Width; ++x) {
      const uint32_t P = Row[x];
      B.push_back(static_cast<uint8_t>(P));
      B.push_back(static_cast<uint8_t>(P >> 8));
      B.push_back(static_cast<uint8_t>(P >> 16));
      B.push_back(static_cast<uint8_t>(P >> 24));
    }
  }
  return B;
}

bool DecodeBmp(const std::vector<uint8_t>& Bytes, TTreeImage& Image) {
  if (DecodePlainBmp(Bytes, Image)) return true;
  std::string Error;
  // Decoding into a local keeps a failed decoder from leaving a partial picture in Image.
  TTreeImage Decoded;
  if (!DecodeTreePicture(Bytes, Decoded, Error)) return false;
  Image = std::move(Decoded);
  return true;
}

}  // namespace zova::session_blocks
