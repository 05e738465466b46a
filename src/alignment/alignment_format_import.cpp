/*
 * Reads one named row of residues from a trace or text file and tells the kinds apart by their
 * leading bytes. The trace readers work on bytes already in memory: they drop a leading MacBinary
 * header, check the magic, and then follow offsets stored in the file, with range checks made by
 * one slicing helper that throws. The text reader opens its file itself and leaves the judgement
 * of characters to callbacks. The two dialog functions put the matching questions to the user and
 * treat any answer but Ignore as a refusal.
 */
#include "alignment/alignment_format_import.h"

#include <fmt/format.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"
#include "platform/replace_file.h"

namespace zova {

namespace {

constexpr size_t MacBinaryHeader = 128;
constexpr size_t AbifDirEntrySize = 28;

// Reads four bytes without a range check, so the caller must have shown that At + 4 lies within B.
// The casts to unsigned char stop a byte such as 0xFF from being sign-extended over the higher
// bytes. Bytes 00 00 01 02 give 258.
uint32_t BigEndian32(std::string_view B, size_t At) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(B[At])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(B[At + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(B[At + 2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(B[At + 3]));
}

// Bytes [At, At + Count) of B, checked to lie inside it.
std::string_view Slice(std::string_view B, uint64_t At, uint64_t Count, const char* What) {
  // At is compared first so that the subtraction cannot wrap, and At + Count is never formed
  // because a huge Count could overflow it. The 64-bit parameters let callers pass products of
  // 32-bit fields untruncated.
  if (At > B.size() || Count > B.size() - At)
    throw EZovaError(fmt::format("The trace file is damaged: its {} lies outside the file", What));
  return B.substr(static_cast<size_t>(At), static_cast<size_t>(Count));
}

bool HasMagicAt(std::string_view B, size_t At, std::string_view Magic) {
  return B.size() >= At + Magic.size() && B.substr(At, Magic.size()) == Magic;
}

// Drops a MacBinary header in front of Magic.
std::string_view SkipMacBinary(std::string_view B, std::string_view Magic) {
  // The returned view starts at the magic, so offsets stored in the file count from there and not
  // from the start of the MacBinary header. Nothing is copied, and the bytes must outlive the
  // view.
  if (!HasMagicAt(B, 0, Magic) && HasMagicAt(B, MacBinaryHeader, Magic) && B.size() > MacBinaryHeader + 4)
    return B.substr(MacBinaryHeader);
  return B;
}

// The data of an ABIF directory entry: inside its offset field when it is at
// most four bytes, else at its offset.
std::string_view AbifEntryData(std::string_view B, size_t Entry, uint32_t Size, bool InlineUpTo4) {
  // Entry must lie in a directory that was already range-checked, since the offset field is read
  // directly. The caller decides from Size whether the data sit in that field.
  if (InlineUpTo4) return Slice(B, Entry + 20, Size, "directory");
  return Slice(B, BigEndian32(B, Entry + 20), Size, "data");
}

}  // namespace

TInsertFileKind DetectInsertFileKind(std::string_view FirstBytes) {
  const std::string_view head = FirstBytes.substr(0, 256);
  // The trace magics are tested before '>', because a binary trace may well hold that byte among
  // its first 256 and would then pass for FASTA.
  if (HasMagicAt(head, 0, "ABIF") || HasMagicAt(head, MacBinaryHeader, "ABIF")) return TInsertFileKind::Abif;
  if (HasMagicAt(head, 0, ".scf") || HasMagicAt(head, MacBinaryHeader, ".scf")) return TInsertFileKind::Scf;
  if (head.find('>') != std::string_view::npos) return TInsertFileKind::Fasta;
  return TInsertFileKind::Text;
}

TInsertFileKind DetectInsertFileKind(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError("Cannot open the file \"" + FileName + "\": " + SystemErrorText(errno));
  char head[256];
  in.read(head, sizeof head);
  // A file shorter than 256 bytes ends the read early, which is no error here. Only the gcount
  // bytes are looked at, as the rest of the array is uninitialised.
  return DetectInsertFileKind(std::string_view(head, static_cast<size_t>(in.gcount())));
}

std::string ReadWholeFile(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError("Cannot open the file \"" + FileName + "\": " + SystemErrorText(errno));
  std::ostringstream s;
  // For an empty file this sets the fail state of s, not of in, so the result is an empty string
  // and no error.
  s << in.rdbuf();
  if (in.bad()) throw EFileError("Cannot read the file \"" + FileName + "\"");
  return std::move(s).str();
}

std::string RowNameFromFileName(const std::string& FileName) {
  const std::string name = ExtractFileName(FileName);
  return name.substr(0, name.size() - ExtractFileExt(name).size());
}

std::optional<TImportedRow> ReadAbifRow(std::string_view Bytes) {
  const std::string_view b = SkipMacBinary(Bytes, "ABIF");
  if (!HasMagicAt(b, 0, "ABIF")) return std::nullopt;
  // Covers the count at 18 and the directory offset at 26, which are read without further checks.
  Slice(b, 0, 34, "header");
  const uint32_t count = BigEndian32(b, 18);
  const uint32_t dirOffset = BigEndian32(b, 26);
  // The product is formed in 64 bits: 200,000,000 entries of 28 bytes would overflow 32. Once this
  // passes, the fields of every entry in the loop lie inside b.
  Slice(b, dirOffset, static_cast<uint64_t>(count) * AbifDirEntrySize, "directory");
  TImportedRow row;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = dirOffset + static_cast<size_t>(i) * AbifDirEntrySize;
    const std::string_view tag = b.substr(entry, 4);
    const uint32_t number = BigEndian32(b, entry + 4);
    const uint32_t size = BigEndian32(b, entry + 16);
    // PBAS entries with another number are skipped; a second one numbered 1 would replace the
    // first. A trace with no such entry still gives a row, with empty text.
    if (tag == "PBAS" && number == 1) {
      row.Text = std::string(AbifEntryData(b, entry, size, size <= 4));
    } else if (tag == "SMPL") {
      const std::string_view data = AbifEntryData(b, entry, size, size < 5);
      if (!data.empty()) {
        // The first byte is the length of the name: 03 'A' 'b' 'c' gives "Abc". Read as unsigned,
        // it may go up to 255, and a length beyond the entry's data raises the damage error.
        // Several SMPL entries are joined in directory order.
        const auto length = static_cast<unsigned char>(data[0]);
        row.Name += std::string(Slice(data, 1, length, "sample name"));
      }
    }
  }
  return row;
}

std::optional<TImportedRow> ReadScfRow(std::string_view Bytes, const std::string& Name) {
  const std::string_view b = SkipMacBinary(Bytes, ".scf");
  if (!HasMagicAt(b, 0, ".scf")) return std::nullopt;
  // Must come before the fixed fields below, the last of which ends at byte 44.
  Slice(b, 0, 128, "header");
  const char version = b[36];
  if (version < '0' || version > '9')
    throw EZovaError(fmt::format("The SCF file's version \"{}\" is not a number", std::string(b.substr(36, 4))));
  // Only the first digit decides: "3.00" goes on, "2.00" gives no row.
  if (version - '0' <= 2) return std::nullopt;
  const uint64_t samples = BigEndian32(b, 4);
  const uint64_t bases = BigEndian32(b, 12);
  const uint32_t leftClip = BigEndian32(b, 16);
  const uint32_t rightClip = BigEndian32(b, 20);
  const uint64_t sampleSize = BigEndian32(b, 40);
  // Checked before the offset is computed, because the position of the calls depends on it.
  if (sampleSize != 1 && sampleSize != 2)
    throw EZovaError(fmt::format("The SCF file is damaged: sample size {}", sampleSize));
  // With 1000 samples of 2 bytes and 500 bases, the calls are the 500 bytes at 128 + 8000 + 4000 =
  // 12128. The factors are 64-bit, so the sum cannot wrap.
  const std::string_view calls = Slice(b, 128 + 4 * samples * sampleSize + 8 * bases, bases, "base calls");
  // Kept: 1-based calls L + 1 .. R - 1.
  const uint64_t left = leftClip >= 1 ? leftClip : 0;
  // A clip point of 0 means none on that side. With 10 bases and clips 2 and 9, left is 2 and last
  // is 8, so calls 3 to 8 are kept; without clips, right is 11 and all 10 are.
  const uint64_t right = rightClip >= 1 ? rightClip : bases + 1;
  TImportedRow row;
  row.Name = Name;
  if (right > left + 1) {
    // A right clip beyond the bases is cut back to their count, and the next test keeps substr
    // from starting past the end. Clip points that meet or cross give a row with empty text, not
    // nullopt.
    const uint64_t last = std::min<uint64_t>(right - 1, bases);
    if (last > left) row.Text = std::string(calls.substr(static_cast<size_t>(left), static_cast<size_t>(last - left)));
  }
  return row;
}

std::optional<TImportedRow> ReadTextFileRow(const std::string& FileName, const std::function<bool(char)>& IsValid,
                                            const std::function<bool(char)>& AskContinue, bool& Empty) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError("Cannot open the file \"" + FileName + "\": " + SystemErrorText(errno));
  TImportedRow row;
  row.Name = RowNameFromFileName(FileName);
  std::string line;
  Empty = true;
  while (std::getline(in, line)) {
    // A file holding just a line break has one line, so it gives a row with empty text; only a
    // file of zero bytes leaves Empty true.
    Empty = false;
    for (char c : line)
      if (static_cast<unsigned char>(c) > ' ') row.Text += c;
  }
  if (Empty) return std::nullopt;
  // Runs on the joined text, so blanks, tabs and carriage returns are gone and never questioned.
  // AskContinue gets the character in its original case and is called again for every further
  // refused one.
  for (char c : row.Text)
    if (c != '-' && !IsValid(UpperChar(c)) && !AskContinue(c)) return std::nullopt;
  return row;
}

bool AskInvalidCharacterContinue() {
  return Dialogs().MessageDlg("Invalid character found. Continue?", TMsgDlgType::mtWarning, {mbCancel, mbIgnore}, 0) ==
         mrIgnore;
}

bool ConfirmTraceIntoProteinData() {
  return Dialogs().MessageDlg("You are inserting DNA data in protein data.", TMsgDlgType::mtWarning,
                              {mbCancel, mbIgnore}, 0) == mrIgnore;
}

}  // namespace zova
