/*
 * Writes an alignment session through a checksumming stream and reads it back field by field.
 * Saving runs the head, row, tail and ClustalW writers over one TCrcStreamBuf, then appends its
 * sum to the stream underneath. Reading checks the magic and version, scans the file for the
 * trailer check, returns to the same position and parses into a local content object that is moved
 * out last. The format has no field tags, so each writer and its reader must handle the same
 * fields in the same order, and version numbers decide which fields are present.
 */
#include "alignment/alignment_session.h"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <streambuf>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/numeric_utils.h"
#include "common/session_io.h"
#include "common/string_utils.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "platform/dialogs.h"
#include "platform/replace_file.h"

namespace zova {

namespace {

using namespace session_io;
using TSessionClock = std::chrono::steady_clock;

// The platform field: the width of the writer's extended type (4 for 10 bytes).
constexpr int32_t SessionPlatformCode = 4;
constexpr int32_t MaxFontNameBytes = 4095;
// The stored length includes a terminating zero byte, so a name can have at most 63 characters.
constexpr int32_t MaxMatrixNameBytes = 64;
constexpr int32_t MaxTextBytes = INT32_MAX;

// Passes bytes on to the file and keeps the running CRC of all of them.
class TCrcStreamBuf : public std::streambuf {
 public:
  explicit TCrcStreamBuf(std::streambuf* Target) : FTarget(Target) {}
  // Inverts a copy, so FCrc stays the running value and more bytes may follow. With no bytes
  // written the result is 0.
  uint32_t Crc() const { return ~FCrc; }

 protected:
  int_type overflow(int_type Ch) override {
    // An eof argument carries no character to write; returning not_eof reports success, since eof
    // would mean failure.
    if (traits_type::eq_int_type(Ch, traits_type::eof())) return traits_type::not_eof(Ch);
    const char c = traits_type::to_char_type(Ch);
    return xsputn(&c, 1) == 1 ? Ch : traits_type::eof();
  }
  // The sum covers all Count bytes even when the target accepts fewer. A short count makes the
  // standard ostream write set badbit, which SaveAlignmentSession has turned into an exception, so
  // such a sum is not used.
  std::streamsize xsputn(const char* Data, std::streamsize Count) override {
    CalcCRC32(Data, static_cast<size_t>(Count), FCrc);
    return FTarget->sputn(Data, Count);
  }

 private:
  std::streambuf* FTarget;
  uint32_t FCrc = 0xFFFFFFFFu;
};

// The length counts the closing zero: "iub" is stored as the number 4, the three letters and a
// zero byte. ReadMatrixName removes that byte again.
void WriteNameText(std::ostream& F, const std::string& Name) {
  WriteInt32(F, static_cast<int32_t>(Name.size() + 1));
  WriteBytes(F, Name.data(), Name.size());
  WriteByte(F, 0);
}

void WriteText(std::ostream& F, const std::string& Text) {
  // ReadText applies the same limit, so a longer text could not be read back.
  if (Text.size() > static_cast<size_t>(MaxTextBytes)) throw EFileError("a text is too long for a session file");
  WriteString(F, Text);
}

// The closing 0 stands for no member of the row. ReadRow reads and drops it, so it must stay or
// the next record would start four bytes off.
void WriteRow(std::ostream& F, const TSequence& Row) {
  WriteText(F, Row.SeqName);
  WriteText(F, Row.SeqInfo);
  WriteText(F, Row.UId);
  WriteText(F, Row.Accession);
  WriteText(F, Row.RawData);
  WriteInt32(F, Row.MarkedSite);
  WriteText(F, Row.TraceFileName);
  WriteInt32(F, 0);
}

// The grid block carries its own version besides the one in the file header, and ReadGridBlock
// chooses its layout by this one. RowCount comes last because the row records follow it directly.
void WriteGridHead(std::ostream& F, const TAlignGridSessionState& G, int32_t RowCount) {
  WriteInt32(F, AlignSessionVersion);
  WriteText(F, G.Title);
  WriteBool(F, G.IsDNA);
  WriteBool(F, G.IsProteinCoding);
  WriteText(F, G.CodeTableName);
  WriteText(F, G.CodeTable);
  WriteInt32(F, 0);
  WriteInt32(F, 0);
  WriteInt32(F, RowCount);
}

void WriteGridTail(std::ostream& F, const TAlignGridSessionState& G) {
  for (int i = 0; i < 4; ++i) WriteInt32(F, 0);
  WriteText(F, G.SearchBox);
  for (bool flag : {G.HighlightSearchBox, G.EditEnabled, G.AlignEnabled, G.ForceAlignment, G.ShowColor, G.ShowBGColor})
    WriteBool(F, flag);
  WriteText(F, G.FontName);
  WriteInt32(F, G.FontColor);
  WriteInt32(F, G.FontSize);
  WriteInt32(F, G.FontStyle);
  WriteInt32(F, G.LeftCol);
  WriteInt32(F, G.TopRow);
  // Left, right, top, bottom: the order the files have always had.
  WriteInt32(F, G.SelLeft);
  WriteInt32(F, G.SelRight);
  WriteInt32(F, G.SelTop);
  WriteInt32(F, G.SelBottom);
  WriteBool(F, G.ShowConservedSites);
  WriteInt32(F, G.ConservedLevel);
}

// The enum values index the name tables, so both must keep the same order; ReadClustal casts the
// table position back to the enum.
void WriteClustal(std::ostream& F, const TClustalSessionSettings& C) {
  WriteNameText(F, std::string(DNAMatrixJSONNames[static_cast<size_t>(C.DNAMatrix)]));
  WriteNameText(F, std::string(ProteinMatrixJSONNames[static_cast<size_t>(C.ProteinMatrix)]));
  for (double v :
       {C.DNAPWGapOpenPenalty, C.DNAPWGapExtendPenalty, C.DNAGapOpenPenalty, C.DNAGapExtendPenalty,
        C.ProteinPWGapOpenPenalty, C.ProteinPWGapExtendPenalty, C.ProteinGapOpenPenalty, C.ProteinGapExtendPenalty})
    WriteDouble(F, v);
  WriteInt32(F, C.DivergentCutoff);
  WriteDouble(F, C.TransitionWeight);
  WriteBool(F, C.UseNegativeMatrix);
  WriteBool(F, C.ResidueSpecificPenalty);
  WriteBool(F, C.HydrophilicPenalty);
  WriteBool(F, C.EndGapSeparation);
  WriteInt32(F, C.GapSeparationDistance);
  WriteBool(F, C.ResetGaps);
}

// Looks at the clock after each row, so one very long row delays the check until it is written.
// The interval restarts after StopCheck returns, which leaves the time spent in the callback out
// of it. With no rows the loop is skipped and nothing is divided by zero.
void WriteRows(std::ostream& F, const std::vector<const TSequence*>& Rows, const TAlignSessionStopCheck& StopCheck,
               int32_t IntervalMs) {
  auto last = TSessionClock::now();
  const size_t count = Rows.size();
  for (size_t i = 0; i < count; ++i) {
    WriteRow(F, *Rows[i]);
    if (StopCheck && TSessionClock::now() - last >= std::chrono::milliseconds(IntervalMs)) {
      // Uses the index of the row just written, not the number done: with 4 rows the possible
      // values are 0, 25, 50 and 75.
      const auto percent = static_cast<int32_t>(std::lround(static_cast<double>(i) / static_cast<double>(count) * 100));
      if (StopCheck(percent)) throw EAbort("Saving the alignment session was stopped");
      last = TSessionClock::now();
    }
  }
}

// ---- Reading ----

std::string ReadText(std::istream& F) { return ReadString(F, MaxTextBytes); }

// The position of the stored name in Names.
int32_t ReadMatrixName(std::istream& F, const char* What, const auto& Names) {
  const int32_t n = ReadInt32(F);
  CheckCount(F, What, n, MaxMatrixNameBytes, 1);
  // The pop_back below needs at least one character, so a length of 0 has to end here.
  if (n < 1) RaiseDamaged(std::string(What) + " is empty");
  std::string name(static_cast<size_t>(n), '\0');
  ReadBytes(F, name.data(), n);
  name.pop_back();  // the terminating zero byte
  for (size_t k = 0; k < Names.size(); ++k)
    if (SameText(name, std::string(Names[k]))) return static_cast<int32_t>(k);
  RaiseDamaged(fmt::format("{} \"{}\" is not known", What, name));
}

std::unique_ptr<TSequence> ReadRow(std::istream& F, int32_t BlockVersion) {
  auto row = std::make_unique<TSequence>();
  row->SeqName = ReadText(F);
  row->SeqInfo = ReadText(F);
  row->UId = ReadText(F);
  if (BlockVersion >= 1011) row->Accession = ReadText(F);
  row->RawData = ReadText(F);
  // Has to follow RawData, whose length bounds it: a row of 5 characters accepts 0 to 5.
  row->MarkedSite = ReadInt32(F);
  // 0: none; else a site of the row, which the grid's edits move along.
  if (row->MarkedSite < 0 || row->MarkedSite > static_cast<int64_t>(row->RawData.size()))
    RaiseDamaged(fmt::format("the marked site {} of a row of {} sites", row->MarkedSite, row->RawData.size()));
  row->TraceFileName = ReadText(F);
  ReadInt32(F);
  return row;
}

// Smallest bytes one row record takes (for checking the count before reading).
int64_t MinRowBytes(int32_t BlockVersion) { return BlockVersion >= 1011 ? 6 * 4 + 4 + 4 : 5 * 4 + 4 + 4; }

// The version tests use the block's own number, not FileVersion. Blocks from 1011 on have an
// Accession in each row, those up to 112 keep the font style in one byte, and those below 110 end
// after the selection.
void ReadGridBlock(std::istream& F, TAlignSessionContent& C) {
  TAlignGridSessionState& g = C.Grid;
  const int32_t v = ReadInt32(F);
  C.GridBlockVersion = v;
  g.Title = ReadText(F);
  g.IsDNA = ReadBool(F);
  g.IsProteinCoding = ReadBool(F);
  g.CodeTableName = ReadText(F);
  g.CodeTable = ReadText(F);
  ReadInt32(F);
  ReadInt32(F);
  const int32_t count = ReadInt32(F);
  // With every text empty a row still takes 32 bytes, or 28 before version 1011, so a count of
  // 1000 needs at least 32000 or 28000 bytes to follow.
  CheckCount(F, "sequence count", count, INT32_MAX, MinRowBytes(v));
  C.Sequences = std::make_unique<TSequenceList>();
  for (int32_t i = 0; i < count; ++i) C.Sequences->Add(ReadRow(F, v));
  C.Sequences->Title = g.Title;
  C.Sequences->IsDNA = g.IsDNA;
  C.Sequences->IsProteinCoding = g.IsProteinCoding;
  C.Sequences->CodeTable = g.CodeTable;
  for (int i = 0; i < 4; ++i) ReadInt32(F);
  g.SearchBox = ReadText(F);
  for (bool* flag :
       {&g.HighlightSearchBox, &g.EditEnabled, &g.AlignEnabled, &g.ForceAlignment, &g.ShowColor, &g.ShowBGColor})
    *flag = ReadBool(F);
  g.FontName = ReadString(F, MaxFontNameBytes);
  g.FontColor = ReadInt32(F);
  g.FontSize = ReadFontSize(F);
  // Reading the wrong width would shift every later field. The mask keeps the four style bits, so
  // 19 (16 + 2 + 1) becomes 3.
  g.FontStyle = (v <= 112 ? ReadByte(F) : ReadInt32(F)) & 15;
  g.LeftCol = ReadInt32(F);
  g.TopRow = ReadInt32(F);
  g.SelLeft = ReadInt32(F);
  g.SelRight = ReadInt32(F);
  g.SelTop = ReadInt32(F);
  g.SelBottom = ReadInt32(F);
  // In an older block the ClustalW settings begin here, and reading these two fields would eat
  // into their first bytes.
  if (v >= 110) {
    g.ShowConservedSites = ReadBool(F);
    g.ConservedLevel = ReadInt32(F);
    if (g.ConservedLevel < 0 || g.ConservedLevel > 100)
      RaiseDamaged(fmt::format("the conserved-site level {} (a percentage)", g.ConservedLevel));
  }
}

// The pointer list must match the value list in WriteClustal; two swapped entries would exchange
// their penalties without a read error.
void ReadClustal(std::istream& F, TClustalSessionSettings& C) {
  C.DNAMatrix = static_cast<TDNAMatrix>(ReadMatrixName(F, "DNA matrix name", DNAMatrixJSONNames));
  C.ProteinMatrix = static_cast<TProteinMatrix>(ReadMatrixName(F, "protein matrix name", ProteinMatrixJSONNames));
  for (double* v :
       {&C.DNAPWGapOpenPenalty, &C.DNAPWGapExtendPenalty, &C.DNAGapOpenPenalty, &C.DNAGapExtendPenalty,
        &C.ProteinPWGapOpenPenalty, &C.ProteinPWGapExtendPenalty, &C.ProteinGapOpenPenalty, &C.ProteinGapExtendPenalty})
    *v = ReadDouble(F);
  C.DivergentCutoff = ReadInt32(F);
  C.TransitionWeight = ReadDouble(F);
  C.UseNegativeMatrix = ReadBool(F);
  C.ResidueSpecificPenalty = ReadBool(F);
  C.HydrophilicPenalty = ReadBool(F);
  C.EndGapSeparation = ReadBool(F);
  C.GapSeparationDistance = ReadInt32(F);
  C.ResetGaps = ReadBool(F);
  // The aligner turns the numbers into whole matrix scores.
  std::string Error;
  if (!CheckClustalSettings(C, Error)) RaiseDamaged("the ClustalW settings: " + Error);
}

// Any answer other than Yes counts as no.
bool AskYes(const char* Question) {
  return Dialogs().MessageDlg(Question, TMsgDlgType::mtError, {mbYes, mbNo}, 0) == mrYes;
}

// Compares the trailer with the CRC of everything before it, reading in
// blocks. False when they differ (a file shorter than a trailer included).
bool TrailerMatches(std::istream& F) {
  F.seekg(0, std::ios::end);
  const int64_t size = static_cast<int64_t>(F.tellg());
  if (size < 4) return false;
  F.seekg(0);
  std::vector<char> block(1 << 20);
  uint32_t crc = 0xFFFFFFFFu;
  int64_t left = size - 4;
  // Leaves out the four trailer bytes and holds at most 1 MiB at a time: a file of 2500004 bytes
  // is summed in blocks of 1048576, 1048576 and 402848.
  while (left > 0) {
    const auto n = static_cast<std::streamsize>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
    if (!F.read(block.data(), n)) throw EFileError("the session file could not be read to its end");
    CalcCRC32(block.data(), static_cast<size_t>(n), crc);
    left -= n;
  }
  uint8_t stored[4];
  if (!F.read(reinterpret_cast<char*>(stored), 4)) throw EFileError("the session file could not be read to its end");
  // Built by shifts, so the machine's byte order does not matter: the bytes 78 56 34 12 give
  // 0x12345678.
  const uint32_t value = static_cast<uint32_t>(stored[0]) | (static_cast<uint32_t>(stored[1]) << 8) |
                         (static_cast<uint32_t>(stored[2]) << 16) | (static_cast<uint32_t>(stored[3]) << 24);
  return value == ~crc;
}

// False when the user chose not to go on with a file that failed the check.
bool CheckTrailer(std::istream& F) {
  // The caller has already read the header, so parsing must resume from this position after the
  // scan.
  const std::streampos here = F.tellg();
  bool goOn = true;
  try {
    if (!TrailerMatches(F)) goOn = AskYes(MsgAlignSessionCrcFailed);
  } catch (const std::exception&) {
    // A read that fails during the scan ends here with its own question, and the user may still go
    // on.
    goOn = AskYes(MsgAlignSessionCheckError);
  }
  // The error flags have to go first, because seekg does not move a stream whose failbit is set.
  F.clear();
  F.seekg(here);
  return goOn;
}

std::ifstream OpenForReading(const std::string& FileName) {
  std::ifstream F(FileName, std::ios::binary);
  if (!F) throw EFileError("Cannot open the file \"" + FileName + "\": " + SystemErrorText(errno));
  return F;
}

}  // namespace

// Same start value and final inversion as TCrcStreamBuf, so one call over a buffer equals the sum
// of the same bytes written in pieces.
uint32_t AlignSessionCrc(const void* Data, size_t Count) {
  uint32_t crc = 0xFFFFFFFFu;
  CalcCRC32(Data, Count, crc);
  return ~crc;
}

// Judges by the name alone and opens nothing.
bool IsAlignmentSessionFileExt(const std::string& FileName) {
  const std::string ext = ExtractFileExt(FileName);
  return SameText(ext, ".zas") || SameText(ext, ".zasx");
}

void SaveAlignmentSession(const std::string& FileName, const TAlignGridSessionState& Grid,
                          const std::vector<const TSequence*>& Rows, const TClustalSessionSettings& ClustalW,
                          const TAlignSessionStopCheck& StopCheck, int32_t StopCheckIntervalMs) {
  // The row count is stored as an int32, and the cast below would change a larger one.
  if (Rows.size() > static_cast<size_t>(INT32_MAX)) throw EFileError("too many sequences for a session file");
  WriteFileReplacing(FileName, [&](std::ostream& Out) {
    TCrcStreamBuf crcBuf(Out.rdbuf());
    std::ostream F(&crcBuf);
    // Without this a failed write would only set a flag, and the remaining writers would run on to
    // a normal end.
    F.exceptions(std::ios::badbit);
    WriteInt32(F, AlignSessionMagic);
    WriteInt32(F, AlignSessionVersion);
    WriteInt32(F, SessionPlatformCode);
    WriteGridHead(F, Grid, static_cast<int32_t>(Rows.size()));
    WriteRows(F, Rows, StopCheck, StopCheckIntervalMs);
    WriteGridTail(F, Grid);
    WriteClustal(F, ClustalW);
    F.flush();
    // TCrcStreamBuf has no put area of its own, so every byte has passed through xsputn by now and
    // the sum is complete.
    const uint32_t crc = crcBuf.Crc();
    // Goes to Out and not to F, which keeps the trailer out of its own sum.
    WriteInt32(Out, static_cast<int32_t>(crc));
  });
}

TAlignSessionReadResult ReadAlignmentSession(const std::string& FileName, TAlignSessionContent& Out) {
  std::ifstream F = OpenForReading(FileName);
  uint8_t magic[4];
  // A file of fewer than four bytes also counts as not a session.
  if (!F.read(reinterpret_cast<char*>(magic), 4) || std::string_view(reinterpret_cast<char*>(magic), 4) != "#ZAS")
    return TAlignSessionReadResult::NotASession;
  TAlignSessionContent content;
  content.FileVersion = ReadInt32(F);
  // Tested before the trailer, so an old file is turned away without being scanned.
  if (content.FileVersion <= 111) {
    Dialogs().MessageDlg(MsgOldAlignSession, TMsgDlgType::mtError, {mbOK}, 0);
    return TAlignSessionReadResult::OldVersion;
  }
  // The platform field exists only from 1001 on and its value is not used. In files of versions
  // 112 to 1000 the grid block follows the version directly.
  if (content.FileVersion >= 1001) ReadInt32(F);
  // Going on after a failed check skips only the checksum; the readers below still raise on
  // damaged fields.
  if (!CheckTrailer(F)) return TAlignSessionReadResult::Declined;
  ReadGridBlock(F, content);
  ReadClustal(F, content.ClustalW);
  Out = std::move(content);
  return TAlignSessionReadResult::Read;
}

// Shows no dialog and does not check the trailer, and it returns old version numbers too. Unlike
// ReadAlignmentSession, it raises for a file shorter than the magic.
int32_t GetAlignSessionVersion(const std::string& FileName) {
  std::ifstream F = OpenForReading(FileName);
  char magic[4];
  if (!F.read(magic, 4)) throw EFileError("Cannot read the file \"" + FileName + "\"");
  if (std::string_view(magic, 4) != "#ZAS") return -1;
  return ReadInt32(F);
}

}  // namespace zova
