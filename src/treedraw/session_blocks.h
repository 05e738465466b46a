#pragma once
// The building blocks of the tree drawing's session records (the node
// attribute record and the tree box record): texts of at most 4,095 bytes,
// style words whose width depends on the session version, pen and font
// blocks, and pictures as BMP file images. Little-endian, no padding.
//
// Readers treat the bytes as untrusted: a text of 4,096 bytes or more, an
// enumeration value outside its members or a picture that cannot be decoded
// raises EFileError "Damaged session data: ..." naming the field. Writers
// cut a longer text to 4,095 bytes (on a character boundary).

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "treedraw/canvas_state.h"
#include "treedraw/node_attrib.h"

namespace zova::session_blocks {

// Longest text a record holds (the readers' buffer keeps a terminating zero).
inline constexpr int32_t MaxRecordText = 4095;
// Session versions from which style words are four bytes wide.
inline constexpr int32_t WideStyleSessionVersion = 703;
// Widest pen a record holds: the drawing adds pen widths to its sizes, and no
// window offers a line anywhere near this wide.
inline constexpr int32_t MaxPenWidth = 1000;

void WriteText(std::ostream& F, const std::string& Text);
// A negative or zero length reads as the empty text.
std::string ReadText(std::istream& F, const char* What);

// Always written four bytes wide.
void WriteStyle(std::ostream& F, int32_t Value);
// Four bytes from WideStyleSessionVersion on, else one byte.
int32_t ReadStyle(std::istream& F, int32_t SessionVersion);

void WritePen(std::ostream& F, const TTreePen& Pen);
void WriteFont(std::ostream& F, const TTreeFont& Font);
// Font block into Font: the name only when stored non-empty; colour, size and
// the style set reduced to bold, italic, underline and strike-out.
void ReadFont(std::istream& F, int32_t SessionVersion, TTreeFont& Font, const char* What);

// A byte that must be an ordinal below Count.
uint8_t ReadEnumByte(std::istream& F, int32_t Count, const char* What);
// A 4-byte integer that must lie in Lo..Hi ("What V is outside Lo..Hi").
int32_t ReadBounded(std::istream& F, int32_t Lo, int32_t Hi, const char* What);

// The picture as a 32-bit BMP file image (bottom-up rows, BGRA).
std::vector<uint8_t> EncodeBmp(const TTreeImage& Image);
// BMP file images of 24 or 32 bits without compression are read here; other
// kinds go to the installed picture decoder. False when neither can read them.
bool DecodeBmp(const std::vector<uint8_t>& Bytes, TTreeImage& Image);

}  // namespace zova::session_blocks
