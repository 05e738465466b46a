#pragma once
// Data session files (.zdsx): the active sequence or distance data set with
// the state of the explorer that shows it, written field by field in one
// binding layout:
//
//   "#ZDS" (or "#BAD" while unfinished), Int32 version 1200, Int32 platform,
//   Int32 kind (1 sequences, 2 distances), title, description, the body of
//   the kind, "#ZDS".
//
// Integers are Int32 little-endian, floating-point values 8-byte doubles, a
// flag one byte (only 1 reads as true), a string an Int32 byte count and the
// bytes (ending at the first NUL when read), a number list an Int32 count and
// the values, a comma list one string of items joined by ",".
//
// Comma lists and names that hold a comma: a list none of whose items holds a
// comma is written exactly as above. Otherwise the list text starts with the
// byte 0x01 and, inside every item, "%" is written "%25", "," "%2C" and the
// byte 0x01 "%01". A reader that knows nothing of this still finds the right
// number of items; ReadCommaListFromFile gives the items back exactly. Lists
// written by older writers never start with 0x01 (cleaned names and labels
// hold no control characters), so they read as before.
//
// Everything read from a file is untrusted: every count and length is checked
// against what the file still holds before anything is allocated for it, and
// every index against what it indexes.
//
// The writers here are complete. The reading side consists of the record
// readers the session reader builds on (the taxa record, domain records, the
// site-mark section) and readers of the two bodies into plain results; the
// reader that installs a session as the active data set and restores the
// explorer, with its dialogs, builds on them.

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/longint_list.h"
#include "common/zova_consts.h"
#include "data/data_export.h"
#include "data/domain_info.h"
#include "data/input_dist_data.h"
#include "data/otu_info.h"
#include "data/site_attributes.h"

namespace zova {

class TD_InputSeqData;

// ---- Layout constants ----
inline constexpr char SessionMagic[] = "#ZDS";
inline constexpr char SessionPlaceholderMagic[] = "#BAD";
inline constexpr int32_t DataSessionVersion = 1200;
inline constexpr int32_t SessionKindSequences = 1;
inline constexpr int32_t SessionKindDistances = 2;
inline constexpr char NoGeographicalInfo[] = "NO_GEOGRAPHICAL_INFO";
inline constexpr int32_t SessionViewFlagCount = 22;
// The first byte of a comma list written in the escaped form.
inline constexpr char EscapedCommaListMark = '\x01';

// ---- Messages of the readers ----
inline constexpr char MsgSessionNotFullySaved[] =
    "The file selected is a ZOVA session file, but appears to have been not fully saved when it was created";
inline constexpr char MsgNotASessionFile[] =
    "The file selected does not appear to be a Zova Session File, it may be corrupt";
inline constexpr char MsgOlderSessionVersion[] =
    "This Zova Session file was created with an older version of Zova; only settings that are compatable with this "
    "version of Zova will be restored";
inline constexpr char MsgUnknownSessionKind[] =
    "Can not identify Type of Zova Session, please upgrade to the newest version of Zova to open this file";
inline constexpr char MsgMissingEndMarker[] = "Data integrity marker at the end of the file was not found";
inline constexpr char MsgDistanceSessionNotForAlignment[] =
    "This is a distance file, it contains no sequences and can not be open for alignment.";

// ---- Primitives ----
// Built on the common session primitives (common/session_io.h), which the
// other fields are written and read with directly; every read past the end
// or count beyond what the stream holds raises "Damaged session data: ...".
// The session streams are seekable and start at position 0.

// Count, then the bytes of S up to its first NUL. Raises "Unable to write
// string "S" to file " + reason on failure.
void WriteStringToFile(std::ostream& Stream, std::string_view S);
// Size (always 4) bytes of Value, little-endian. Raises "Unable to write
// integer "V" of size N to file " + reason.
void WriteIntToFile(std::ostream& Stream, int32_t Value, int32_t Size = 4);
// Count and values; no list writes a count of 0.
void WriteLongintListToFile(std::ostream& Stream, const TLongintList* List);
// One string of the items joined by "," (escaped form when needed, see above).
void WriteCommaListToFile(std::ostream& Stream, const std::vector<std::string>& Items);
std::string EncodeCommaList(const std::vector<std::string>& Items);

// A count of 0 or below gives ""; the text ends at its first NUL. Raises
// "Unable to read string from file Error: " + reason.
std::string ReadStringFromFile(std::istream& Stream);
// True only for the byte 1.
bool ReadBooleanFromFile(std::istream& Stream);
void ReadLongintListFromFile(std::istream& Stream, TLongintList& List);
// Cuts at every "," keeping empty items ("" gives one empty item); undoes
// the escaped form.
std::vector<std::string> ReadCommaListFromFile(std::istream& Stream);
std::vector<std::string> DecodeCommaList(std::string_view Text);

// ---- Record writers and their readers ----

// The taxa record (names, groups, species, populations, labels, Ids, selected
// flags, then for DataDist every taxon's row of n distances indexed by Id).
// Only DataDist has a layout.
void WriteOtuInfosToFile(std::ostream& Stream, const TAllOtuInfo& Infos, TOtuDataType DataType);
// Fills the empty list Infos from a taxa record of the given version and, for
// DataDist, hands the distance rows (in list order) to Rows. Raises for an
// Id outside 0 .. n - 1 or a repeated Id; Infos keeps what was read so far.
void RestoreOtuInfosFromFile(std::istream& Stream, TAllOtuInfo& Infos, TOtuDataType DataType, int32_t Version,
                             std::vector<PArrayOfDouble>& Rows);

// One domain record: name, gene name, gene flag, coding flag, codon start,
// first and last site, used flag.
void WriteDomainInfoToFile(std::ostream& Stream, const TDomainInfo& Info);
void RestoreDomainInfoFromFile(std::istream& Stream, TDomainInfo& Info);
// A count and that many records; the count stops at the first empty slot.
void WriteAllDomainInfoToFile(std::ostream& Stream, const TAllDomainInfo& Infos);
// Appends a new record for each stored one.
void RestoreAllDomainInfoFromFile(std::istream& Stream, TAllDomainInfo& Infos);

// The genes, domains and site labels section: the run count, one record per
// run of sites owned by one record (written at the run's first site; the
// range is the run's, or for a record of several runs the span from its
// first to its last site in every one of its entries, so that a reader knows
// them as one record; the codon start keeps the frame the record gives the
// sites from the range's start on), the label text (each site's label, an
// override before its own, a blank for none), the changed flag, the
// use-sites-outside-genes flag, the labelled-site count and the label types
// as a comma list. Where the span would not give back every site as it is
// (sites of no record, or interleaved runs, inside the span), a record of
// several runs is written run by run.
void WriteSiteDomainMarkToFile(std::ostream& Stream, const TAllSiteDomainMark& Marks);

// What the section stored besides the marks.
struct TSiteMarkSectionInfo {
  int32_t RunCount = 0;
  bool IsDirty = false;
  int32_t LabelledSiteCount = 0;
};
// Reads the section for a table of M sites into Marks (which must have no
// sites yet) and Domains: a record equal in every field to an earlier one is
// that record written again for another of its runs (this writer's span form
// and older writers' whole ranges) and takes only the sites of its range that
// no record holds yet; every other record is a record of its own, marking its
// range. Marks.IsDirty ends cleared. Raises for a site range outside the table.
TSiteMarkSectionInfo RestoreSiteDomainMarkSection(std::istream& Stream, int32_t M, TAllSiteDomainMark& Marks,
                                                  TAllDomainInfo& Domains);

// ---- Writing sessions ----

// The placeholder magic and the header of the given kind (title and
// description from the data host).
void WriteDataSessionHeader(std::ostream& Stream, int32_t Kind);
// The end marker, then "#ZDS" over the placeholder at the stream's start.
void FinishDataSession(std::ostream& Stream);

// Writes the active sequence data set Data and the explorer's state View (the
// installed explorer's when View is null) as a kind-1 session, built in
// memory and saved in one write. Failures are shown in an error box and
// false is returned; nothing is raised.
bool SaveSession(TD_InputSeqData& Data, const std::string& FileName, const TSeqExplorerView* View = nullptr);
// The same session into a buffer; raises on failure (used by SaveSession).
void WriteSeqDataSession(TD_InputSeqData& Data, const TSeqExplorerView& View, std::string& Buffer);

// ---- Reading sessions ----

struct TDataSessionHeader {
  int32_t Version = 0;
  int32_t Platform = 0;  // present only above version 1000
  int32_t Kind = 0;
  std::string Title;
  std::string Description;
  // Below 1200 the reader is to warn once that only compatible settings are
  // restored (MsgOlderSessionVersion).
  bool IsOlderVersion() const { return Version < DataSessionVersion; }
};
// Reads and checks the magic (the placeholder and any other magic are
// refused with their messages, as EZovaError), the version, the platform
// code (skipped) and the kind, title and description. An unknown kind is
// refused with MsgUnknownSessionKind.
TDataSessionHeader ReadDataSessionHeader(std::istream& Stream);
// Raises MsgMissingEndMarker unless the next 4 bytes are "#ZDS".
void ReadDataSessionEnd(std::istream& Stream);

// Everything a kind-1 body holds, as read. The taxa carry their names,
// groups (a group "outgroup" in any case marks an outgroup member), labels,
// selected and hidden flags, and point at their character data.
struct TSeqDataSessionImage {
  bool IsNuc = false;
  bool IsCoding = false;
  bool IsAmino = false;
  bool Translated = false;
  std::unique_ptr<TAllOtuInfo> OtuInfos;
  int32_t NoOfSites = 0;  // of the view when saved (codons while translated)
  int32_t NoOfSitesUsed = 0;
  int32_t NoOfMarkedSites = 0;  // M: sites of the site-mark table and of each taxon's data
  std::array<int32_t, EnumMemberCount<TSiteAttrType>> AttrCounts{};
  char GapSym = '-';
  char MissSym = '?';
  char IdenSym = '.';
  bool HasCodonPositions = false;
  TLongintList CodonPos1;
  TLongintList CodonPos2;
  TLongintList CodonPos3;
  // As stored; the data set rebuilds its display order from the
  // show-only-selected choice when it installs the session.
  TLongintList DispTaxaList;
  std::vector<TSiteAttr> SiteAttrs;  // M sets, members 0 .. 31
  int32_t NoOfCodonSitesUsed = 0;
  std::unique_ptr<TAllDomainInfo> DomainInfos;
  std::unique_ptr<TAllSiteDomainMark> DomainMarks;
  TSiteMarkSectionInfo SiteMarkInfo;
  std::string CodeName;
  std::string CodeTable;  // 64 letters or empty
  int32_t StatusBarDomainSite = 0;
  // The explorer's state.
  int32_t HighlightColor = 0;
  std::array<bool, SessionViewFlagCount> ViewFlags{};  // as stored, in file order
  std::string FontName;
  int32_t FontCharset = 0;
  int32_t FontColor = 0;
  int32_t FontSize = 0;
  std::array<bool, 4> FontStyles{};  // bold, italic, underline, strike-out
  TSearchResults SearchResults;
  std::string MotifQuery;
  std::string NameQuery;
  int32_t GridRow = 1;
  int32_t GridCol = 1;
  TToJobsPending JobsPending;
  // The character buffers when no allocator was given (else the allocator's owner has them).
  std::vector<std::unique_ptr<char[]>> OwnedCharData;
};

// Gives a zero-filled buffer of the given size that outlives the image (the
// data set's AddSequenceBuffer).
using TSequenceBufferAllocator = std::function<char*(size_t Bytes)>;
// Reads a kind-1 body written by the given version. Each taxon's M
// characters go into a buffer of M + 1 bytes from Allocate (or owned by the
// image when Allocate is empty).
std::unique_ptr<TSeqDataSessionImage> ReadSeqDataSessionBody(std::istream& Stream, int32_t Version,
                                                             const TSequenceBufferAllocator& Allocate = {});

// A kind-2 body as read: the data set with its taxa, rows and display order
// (its largest distance computed), and the explorer's stored choices.
struct TDistDataSession {
  std::unique_ptr<TD_InputDistdata> Data;
  TDistExplorerView View;
};
TDistDataSession ReadDistDataSessionBody(std::istream& Stream, int32_t Version);

// A whole file: header, the body of its kind, end marker.
struct TDataSessionContents {
  TDataSessionHeader Header;
  std::unique_ptr<TSeqDataSessionImage> Sequences;  // kind 1
  std::unique_ptr<TDistDataSession> Distances;      // kind 2
};
// Raises EFileError when the file cannot be opened, and the readers' errors.
TDataSessionContents ReadDataSessionFile(const std::string& FileName, const TSequenceBufferAllocator& Allocate = {});

// The 22 view flags of a view state, in file order.
std::array<bool, SessionViewFlagCount> SeqExplorerViewFlags(const TSeqExplorerView& View);
// The explorer choices of an image applied to a view state: the 22 flags
// (of the highlight flags 6-9 and 11-13 only the first one set), the colour,
// font, queries and grid position, the translated view and the highlighted
// attribute that the highlight flag stands for.
void RestoreSeqExplorerView(const TSeqDataSessionImage& Image, TSeqExplorerView& View);

}  // namespace zova
