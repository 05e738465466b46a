#pragma once
// The alignment session file (.zas; the self-test writes .zasx, the reader
// takes either and looks only at the content): the explorer's data-page grid
// (title, data type, genetic code, one record per row, display switches,
// font, scroll position, selection, conserved-site level) and the ClustalW
// settings, little-endian, ending with the CRC-32 (zlib's) of every byte
// before it.
//
// Writing: the grid's state and a view of its rows go into a temporary file
// beside the target, which is renamed over it when complete with its
// trailer; a failure raises EFileError saying why and a stop by the user
// raises EAbort, and in both cases the file of that name is left as it was.
// Files of any size: offsets and sizes are 64-bit.
//
// Reading: untrusted input. Every count and length is checked against what
// the file still holds before anything is allocated; a damaged or short file
// raises EFileError ("Damaged session data: ..."). The result is handed out
// only when the whole file was read, so a failed read leaves the caller's
// content untouched. Questions (failed trailer check) and the message about
// files of old versions go through the platform's dialogs.
//
// Flags are written as 0 or 1. Save, open and save again give the same bytes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alignment/clustal/clustal_settings.h"

namespace zova {

class TSequence;
class TSequenceList;

inline constexpr int32_t AlignSessionVersion = 1200;
// "#ZAS" read as a little-endian int32.
inline constexpr int32_t AlignSessionMagic = 0x53415A23;

inline constexpr char MsgOldAlignSession[] =
    "The active alignment session file was made with an older version of ZOVA and cannot be opened in this "
    "version of ZOVA. However, you can open the session file in the version of ZOVA that was used to create it and "
    "export it to either a FASTA or .zov file which can both be opened in this version of ZOVA";
inline constexpr char MsgAlignSessionCrcFailed[] =
    "Cyclic Redundancy Check (CRC) has failed for this alignment session file.\nThis means the file is likely "
    "corrupt!\n\nWould you like to try to restore the file anyway?";
inline constexpr char MsgAlignSessionCheckError[] =
    "ZOVA Encountered an error while checking the integrity of this file.  This could mean that it is corrupt or "
    "ZOVA has a bug.\nPlease send us a bug report with the file and instructions on what happened before the "
    "error.\n\nWould you like to attempt to open the file regardless?";
inline constexpr char MsgInsertSessionNotImplemented[] =
    "Inserting sequences from session files is not yet implemented. You can open session files by clicking "
    "Data->Open->Saved Alignment Session";

// The ClustalW component's settings as the session keeps them: the
// component's own record (its guide-tree file and codon flag are not stored).
// Matrices are written by name: "iub" or "clustalw"; "blosum", "pam",
// "gonnet" or "identity".
using TClustalSessionSettings = TClustalSettings;

// Everything of the grid block except the rows. Columns and rows are the
// grid's; the font style holds 1 bold, 2 italic, 4 underline, 8 strike-out.
struct TAlignGridSessionState {
  std::string Title;
  bool IsDNA = true;
  bool IsProteinCoding = false;
  std::string CodeTableName;
  std::string CodeTable;
  std::string SearchBox;
  bool HighlightSearchBox = false;
  bool EditEnabled = true;
  bool AlignEnabled = true;
  bool ForceAlignment = false;
  bool ShowColor = true;
  bool ShowBGColor = true;
  std::string FontName = "Open Sans";  // an empty name read from a file keeps the grid's
  int32_t FontColor = 0;
  int32_t FontSize = 8;
  int32_t FontStyle = 0;
  int32_t LeftCol = 0;
  int32_t TopRow = 0;
  int32_t SelLeft = 0;
  int32_t SelRight = 0;
  int32_t SelTop = 0;
  int32_t SelBottom = 0;
  // Absent from grid blocks of version 109 or less (the defaults stay).
  bool ShowConservedSites = false;
  int32_t ConservedLevel = 100;

  bool operator==(const TAlignGridSessionState&) const = default;
};

// What a session holds. Rows keep name, SeqInfo, UId (the NCBI identifier),
// Accession, their text (RawData), MarkedSite and TraceFileName; group
// names are not stored.
struct TAlignSessionContent {
  int32_t FileVersion = AlignSessionVersion;
  int32_t GridBlockVersion = AlignSessionVersion;
  TAlignGridSessionState Grid;
  TClustalSessionSettings ClustalW;
  std::unique_ptr<TSequenceList> Sequences;  // never null after a read; may be empty
};

// Called while rows are written, at most every StopCheckIntervalMs (500 by
// default), with the percentage done; true stops the save.
using TAlignSessionStopCheck = std::function<bool(int32_t Percent)>;

// Writes the session (Rows in grid order, not owned; each row's RawData is
// written). Raises EFileError naming the reason, EAbort when stopped.
void SaveAlignmentSession(const std::string& FileName, const TAlignGridSessionState& Grid,
                          const std::vector<const TSequence*>& Rows, const TClustalSessionSettings& ClustalW,
                          const TAlignSessionStopCheck& StopCheck = {}, int32_t StopCheckIntervalMs = 500);

enum class TAlignSessionReadResult : uint8_t {
  Read,         // Out holds the session
  NotASession,  // no "#ZAS" at the start; nothing shown
  OldVersion,   // version 111 or less; MsgOldAlignSession was shown
  Declined,     // the trailer check failed and the user did not go on
};

// Reads FileName into Out (replaced only on success). A file that cannot be
// opened and damaged content raise EFileError.
TAlignSessionReadResult ReadAlignmentSession(const std::string& FileName, TAlignSessionContent& Out);

// The file version, or -1 when the file does not begin with the magic;
// EFileError when it cannot be opened or read.
int32_t GetAlignSessionVersion(const std::string& FileName);

// True for the extensions ".zas" and ".zasx" in any case.
bool IsAlignmentSessionFileExt(const std::string& FileName);

// The CRC-32 trailer value of Count bytes (zlib's crc32 from 0).
uint32_t AlignSessionCrc(const void* Data, size_t Count);

}  // namespace zova
