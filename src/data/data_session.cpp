/*
 * Writes and reads the binary data session: a header, a sequence or distance body, and a closing
 * marker. Saving runs from SaveSession through WriteSeqDataSession to FinishDataSession; loading
 * runs from ReadDataSessionFile through the header and one body reader to ReadDataSessionEnd. The
 * stream carries no field names, so a reader must take the fields in exactly the order and width
 * in which the writer put them, with older layouts told apart by the version number. Sequence data
 * are read into an image, from which RestoreSessionSiteState and RestoreSeqExplorerView then fill
 * the data set and the view.
 */
#include "data/data_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "common/environment_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/session_io.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"

namespace zova {

// ---- Primitives ----

using namespace session_io;

// The text ends at its first zero byte, because ReadStringFromFile cuts there as well.
// EncodeCommaList therefore writes a zero byte inside an item as %00 before the text gets here.
void WriteStringToFile(std::ostream& Stream, std::string_view S) {
  const std::string_view text = S.substr(0, std::min(S.find('\0'), S.size()));
  try {
    WriteString(Stream, text);
  } catch (const std::exception& E) {
    throw EFileError(fmt::format("Unable to write string \"{}\" to file {}", text, UserErrorText(E)));
  }
}

// Stores the low Size bytes, lowest first, whatever the byte order of the machine: 258 with Size 2
// becomes the bytes 2 and 1. Sizes outside 0 to 4 are clamped. The shifts work on an unsigned
// copy, so negative values keep their bit pattern.
void WriteIntToFile(std::ostream& Stream, int32_t Value, int32_t Size) {
  try {
    const uint32_t v = static_cast<uint32_t>(Value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
    WriteBytes(Stream, bytes, static_cast<size_t>(std::clamp(Size, 0, 4)));
  } catch (const std::exception& E) {
    throw EFileError(
        fmt::format("Unable to write integer \"{}\" of size {} to file {}", Value, Size, UserErrorText(E)));
  }
}

// A null list is stored as count 0 and so comes back as an empty list.
void WriteLongintListToFile(std::ostream& Stream, const TLongintList* List) {
  const int32_t n = List ? List->Count() : 0;
  WriteIntToFile(Stream, n);
  for (int32_t i = 0; i < n; ++i) WriteIntToFile(Stream, List->Get(i));
}

// Joins the items with commas. If at least one item holds a comma, a byte 1 or a zero byte, the
// whole list is escaped and a mark is put in front: "a,b" and "5%" become the mark followed by
// a%2Cb,5%25. Otherwise the items go out as they are, so "5%" alone stays 5%. An empty list and a
// list of one empty item both give empty text, which DecodeCommaList reads as one empty item.
std::string EncodeCommaList(const std::vector<std::string>& Items) {
  const bool escape = std::any_of(Items.begin(), Items.end(), [](const std::string& s) {
    return s.find_first_of(std::string_view(",\x01\0", 3)) != std::string::npos;
  });
  std::string text;
  if (escape) text += EscapedCommaListMark;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (i > 0) text += ',';
    if (!escape) {
      text += Items[i];
      continue;
    }
    for (char c : Items[i]) {
      switch (c) {
        // A percent sign does not trigger escaping by itself, but in a marked list it has to be
        // escaped too. Otherwise an item that contains the literal text %2C would come back with a
        // comma in its place.
        case '%':
          text += "%25";
          break;
        case ',':
          text += "%2C";
          break;
        case '\x01':
          text += "%01";
          break;
        case '\0':
          text += "%00";
          break;
        default:
          text += c;
      }
    }
  }
  return text;
}

void WriteCommaListToFile(std::ostream& Stream, const std::vector<std::string>& Items) {
  WriteStringToFile(Stream, EncodeCommaList(Items));
}

// A byte other than 1 counts as false, so a damaged flag is read as off and raises no error.
bool ReadBooleanFromFile(std::istream& Stream) { return ReadByte(Stream) == 1; }

// A length of zero or less gives an empty string. A positive length is checked against the stream
// before memory is taken for it. The full length is consumed even when the text is then cut at a
// zero byte, so the next field starts at the right place.
std::string ReadStringFromFile(std::istream& Stream) {
  try {
    const int32_t n = ReadInt32(Stream);
    if (n <= 0) return {};
    CheckCount(Stream, "string length", n, INT32_MAX, 1);
    std::string s(static_cast<size_t>(n), '\0');
    ReadBytes(Stream, s.data(), n);
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
  } catch (const std::exception& E) {
    throw EFileError(std::string("Unable to read string from file Error: ") + UserErrorText(E));
  }
}

// Four bytes per number must still be available. The check comes before List is cleared, so a
// count that is refused leaves the old contents in place.
void ReadLongintListFromFile(std::istream& Stream, TLongintList& List) {
  const int32_t n = ReadInt32(Stream);
  CheckCount(Stream, "number list", n, INT32_MAX, 4);
  List.Clear();
  List.SetCapacity(n);
  for (int32_t i = 0; i < n; ++i) List.Add(ReadInt32(Stream));
}

// Reverses EncodeCommaList. Percent sequences are decoded only when the text starts with the mark;
// in unmarked text, %2C stays three characters. The result has at least one item: empty text gives
// one empty item, and "a,,b" gives three items with an empty one in the middle.
std::vector<std::string> DecodeCommaList(std::string_view Text) {
  const bool escaped = !Text.empty() && Text.front() == EscapedCommaListMark;
  if (escaped) Text.remove_prefix(1);
  std::vector<std::string> items(1);
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    // Splitting looks at the raw text, before decoding. A comma written as %2C therefore ends up
    // inside its item and does not start a new one. A percent sign without two hex digits after it
    // is kept as it stands.
    if (c == ',') {
      items.emplace_back();
    } else if (escaped && c == '%' && i + 2 < Text.size() && hex(Text[i + 1]) >= 0 && hex(Text[i + 2]) >= 0) {
      items.back() += static_cast<char>(hex(Text[i + 1]) * 16 + hex(Text[i + 2]));
      i += 2;
    } else {
      items.back() += c;
    }
  }
  return items;
}

std::vector<std::string> ReadCommaListFromFile(std::istream& Stream) {
  return DecodeCommaList(ReadStringFromFile(Stream));
}

// ---- Taxa record ----

namespace {

// Bounds of what an explorer view in a session holds: the decimals of a
// distance and the pixels of its integer part.
constexpr int32_t MaxDecimalPlaces = 18;
constexpr int32_t MaxIntegerPartWidth = 1 << 16;

// A count of sites (used, of an attribute) of a table of Sites sites.
void CheckSiteCount(int32_t Count, int32_t Sites, const char* What) {
  if (Count < 0 || Count > Sites) RaiseDamaged(fmt::format("{} {} of {} sites", Count, What, Sites));
}

// A missing or blank label is stored as the NoGeographicalInfo text, which FillTaxon recognises
// and skips. The label lists thus keep one entry per taxon.
std::string LabelOf(const TOtuInfo& Info) {
  const std::string label = Info.GeographicalInfo ? Info.GeographicalInfo->ZovFileCommandString() : std::string();
  return Trim(label).empty() ? std::string(NoGeographicalInfo) : label;
}

// Lets a list that is shorter than the taxa, or absent in an older version, be read as empty
// items. The result refers to the list or to a static string, so it must not outlive Items.
const std::string& ItemOr(const std::vector<std::string>& Items, size_t Index) {
  static const std::string empty;
  return Index < Items.size() ? Items[Index] : empty;
}

// Sets the name, group and labels of a restored taxon: the group list first,
// then the label command, which comes later in the file and so decides a
// group it names; one that names none leaves the listed group.
void FillTaxon(TOtuInfo& Info, const std::string& Name, const std::string& Group, const std::string& Label) {
  Info.SetName(Name);
  Info.SetGpName(Group);
  if (!Label.empty() && Label != NoGeographicalInfo) {
    try {
      Info.GeographicalInfo->InitFromZovaFileCommandString(Label);
    } catch (const std::exception& E) {
      throw EFileError(fmt::format("The labels of taxon {} cannot be read: {}", Name, UserErrorText(E)));
    }
    // Reading the label command can leave the group empty when the command names none; the group
    // from the list is then put back.
    if (Info.GetGpName().empty()) Info.SetGpName(Group);
  }
  // The reserved name and the outgroup flag are derived from the final group name, so they have to
  // be set after the label and the fallback have had their say.
  Info.RsvGpName = Info.GetGpName();
  Info.IsOutgroupMember = SameText(Info.GetGpName(), "outgroup");
}

}  // namespace

// Stores the taxa of distance data in the order that RestoreOtuInfosFromFile expects: five comma
// lists, the ids, the used flags, then one row of n distances per taxon. The data type and the
// number of taxa are checked before anything is written. A taxon without a distance row is found
// later, when part of the record is already in the stream, so after an exception the output has to
// be discarded.
void WriteOtuInfosToFile(std::ostream& Stream, const TAllOtuInfo& Infos, TOtuDataType DataType) {
  if (DataType != DataDist) throw EZovaError("Only distance data are stored with the taxa record");
  const int32_t n = Infos.GetNoOfOtus();
  if (n < 1) throw EZovaError("There are no taxa to save");
  std::vector<std::string> names, groups, species, populations, labels;
  for (int32_t i = 0; i < n; ++i) {
    const TOtuInfo& info = *Infos.GetOtuInfo(i);
    names.push_back(info.GetName());
    groups.push_back(info.GetGpName());
    species.push_back(info.GetSpName());
    populations.push_back(info.GetPopName());
    labels.push_back(LabelOf(info));
  }
  WriteCommaListToFile(Stream, names);
  WriteCommaListToFile(Stream, groups);
  WriteCommaListToFile(Stream, species);
  WriteCommaListToFile(Stream, populations);
  WriteCommaListToFile(Stream, labels);
  for (int32_t i = 0; i < n; ++i) WriteIntToFile(Stream, Infos.GetOtuInfo(i)->Id);
  for (int32_t i = 0; i < n; ++i) WriteBool(Stream, Infos.GetOtuInfo(i)->IsUsed);
  // Each row goes out in one write, its values little-endian.
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 8);
  for (int32_t i = 0; i < n; ++i) {
    const TOtuInfo& info = *Infos.GetOtuInfo(i);
    const double* row = info.GetDistRow();
    if (!row) throw EZovaError(fmt::format("Taxon {} has no distances", info.GetName()));
    for (int32_t k = 0; k < n; ++k) {
      uint64_t v = 0;
      // The double is copied bit for bit into an integer so that its bytes can be taken by
      // shifting. The stored order then does not depend on the machine, and the value returns
      // exactly.
      std::memcpy(&v, &row[k], sizeof v);
      for (int b = 0; b < 8; ++b)
        bytes[static_cast<size_t>(k) * 8 + static_cast<size_t>(b)] = static_cast<uint8_t>(v >> (8 * b));
    }
    WriteBytes(Stream, bytes.data(), bytes.size());
  }
}

// Fills Infos from the record written by WriteOtuInfosToFile. Species and population lists exist
// after version 1000 and labels after version 1011, so a file of version 1005 has the first two
// but no labels. The distances go into Rows, and the taxa merely point into them; the caller has
// to keep Rows together with Infos.
void RestoreOtuInfosFromFile(std::istream& Stream, TAllOtuInfo& Infos, TOtuDataType DataType, int32_t Version,
                             std::vector<PArrayOfDouble>& Rows) {
  const std::vector<std::string> names = ReadCommaListFromFile(Stream);
  const std::vector<std::string> groups = ReadCommaListFromFile(Stream);
  std::vector<std::string> species, populations, labels;
  if (Version > 1000) {
    species = ReadCommaListFromFile(Stream);
    populations = ReadCommaListFromFile(Stream);
  }
  if (Version > 1011) labels = ReadCommaListFromFile(Stream);
  // The number of names decides the number of taxa. With distances, ten taxa need at least 5 + 8 *
  // 10 = 85 bytes each: four for the id, one for the flag and 80 for the row.
  const int32_t n = static_cast<int32_t>(names.size());
  // Ids and flags, then the rows, must still be in the file.
  CheckCount(Stream, "taxa", n, INT64_MAX, DataType == DataDist ? 5 + 8 * static_cast<int64_t>(n) : 5);
  Infos.SetNoOfOtus(n);
  for (int32_t i = 0; i < n; ++i) {
    auto info = std::make_unique<TOtuInfo>();
    const size_t k = static_cast<size_t>(i);
    FillTaxon(*info, names[k], ItemOr(groups, k), ItemOr(labels, k));
    // Indexing the list directly is fine here, since a non-empty result of ItemOr means that the
    // index lies within the list.
    if (!ItemOr(species, k).empty()) info->SetSpName(species[k]);
    if (!ItemOr(populations, k).empty()) info->SetPopName(populations[k]);
    Infos.SetOtuInfo(i, std::move(info));
  }
  // The ids must be a permutation of 0 to n - 1. As n of them are read, refusing values out of
  // range and repeats is enough to prove it: with three taxa, the ids 0, 2, 2 fail at the third.
  std::vector<uint8_t> seen(static_cast<size_t>(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t id = ReadInt32(Stream);
    if (id < 0 || id >= n || seen[static_cast<size_t>(id)])
      RaiseDamaged(fmt::format("taxon {} has the input position {}", i + 1, id));
    seen[static_cast<size_t>(id)] = 1;
    Infos.GetOtuInfo(i)->Id = id;
  }
  for (int32_t i = 0; i < n; ++i) Infos.GetOtuInfo(i)->IsUsed = ReadBooleanFromFile(Stream);
  Rows.clear();
  if (DataType != DataDist) return;
  Rows.reserve(static_cast<size_t>(n));
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 8);
  for (int32_t i = 0; i < n; ++i) {
    PArrayOfDouble row = NewDistArray(n);
    ReadBytes(Stream, bytes.data(), bytes.size());
    for (int32_t k = 0; k < n; ++k) {
      uint64_t v = 0;
      for (int b = 0; b < 8; ++b)
        v |= static_cast<uint64_t>(bytes[static_cast<size_t>(k) * 8 + static_cast<size_t>(b)]) << (8 * b);
      std::memcpy(&row[static_cast<size_t>(k)], &v, sizeof v);
      // A missing distance is stored as a negative number, never as one
      // that is none: an analysis would carry it into every result.
      if (!std::isfinite(row[static_cast<size_t>(k)]))
        RaiseDamaged(fmt::format("the distance between taxa {} and {} is no number", i + 1, k + 1));
    }
    Rows.push_back(std::move(row));
    // The taxon gets a plain pointer to the numbers held by Rows, not a copy.
    // ReadDistDataSessionBody hands both to the data object in one call for this reason.
    Infos.GetOtuInfo(i)->SetDistRow(Rows.back().data());
  }
}

// ---- Domain records ----

void WriteDomainInfoToFile(std::ostream& Stream, const TDomainInfo& Info) {
  WriteStringToFile(Stream, Info.Name);
  WriteStringToFile(Stream, Info.GeneName);
  WriteBool(Stream, Info.IsGene);
  WriteBool(Stream, Info.IsCoding);
  WriteIntToFile(Stream, Info.CodonStart);
  WriteIntToFile(Stream, Info.FromSite);
  WriteIntToFile(Stream, Info.ToSite);
  WriteBool(Stream, Info.IsUsed);
}

// Reads the fields in the order of WriteDomainInfoToFile. The codon start is checked here, while
// the range of sites is not, because the length of the table is unknown at this point;
// RestoreSiteDomainMarkSection checks the range for its entries.
void RestoreDomainInfoFromFile(std::istream& Stream, TDomainInfo& Info) {
  Info.Name = ReadStringFromFile(Stream);
  Info.GeneName = ReadStringFromFile(Stream);
  Info.IsGene = ReadBooleanFromFile(Stream);
  Info.IsCoding = ReadBooleanFromFile(Stream);
  Info.CodonStart = ReadInt32(Stream);
  Info.FromSite = ReadInt32(Stream);
  Info.ToSite = ReadInt32(Stream);
  Info.IsUsed = ReadBooleanFromFile(Stream);
  // The codon start is stored zero-based, 0 to 2, and reported one-based. The sum is made in 64
  // bits because a damaged value could be the largest 32-bit integer.
  if (Info.CodonStart < 0 || Info.CodonStart > 2)
    RaiseDamaged(fmt::format("{} has the codon start {}", Info.Name, int64_t{Info.CodonStart} + 1));
}

namespace {
// The smallest domain record: two empty strings, three flags, three integers.
constexpr int64_t MinDomainRecordSize = 4 + 4 + 1 + 1 + 4 + 4 + 4 + 1;
}  // namespace

// The count covers the entries up to the first null one, and entries behind a null are not stored.
// Counting first is needed because the number stands before the records.
void WriteAllDomainInfoToFile(std::ostream& Stream, const TAllDomainInfo& Infos) {
  const auto& items = Infos.DomainInfos();
  int32_t count = 0;
  while (count < static_cast<int32_t>(items.size()) && items[static_cast<size_t>(count)]) ++count;
  WriteIntToFile(Stream, count);
  for (int32_t i = 0; i < count; ++i) WriteDomainInfoToFile(Stream, *items[static_cast<size_t>(i)]);
}

// A record takes at least 23 bytes, so a count of 100 is accepted only with 2300 bytes left. The
// records are added to whatever Infos already holds.
void RestoreAllDomainInfoFromFile(std::istream& Stream, TAllDomainInfo& Infos) {
  const int32_t count = ReadInt32(Stream);
  CheckCount(Stream, "gene and domain", count, INT64_MAX, MinDomainRecordSize);
  for (int32_t i = 0; i < count; ++i) {
    auto info = std::make_unique<TDomainInfo>();
    RestoreDomainInfoFromFile(Stream, *info);
    Infos.Add(std::move(info));
  }
}

// ---- Site-mark section ----

namespace {

// Gives the place of the site in its codon, 0 to 2, or -1 when the record assigns it no codon
// position.
int32_t CodonIndex(const TDomainInfo& Info, int32_t Site) {
  const TSiteAttr attr = Info.GetCodonSiteAttr(Site);
  if (attr.Contains(zov1stBase)) return 0;
  if (attr.Contains(zov2ndBase)) return 1;
  if (attr.Contains(zov3rdBase)) return 2;
  return -1;
}

// An override label on the site takes precedence over the site's own mark.
char LabelAt(const TAllSiteDomainMark& Marks, int32_t Site) {
  if (const TSiteLabel* label = Marks.GetLabelOverride(Site)) return label->LabelChar;
  return Marks.GetOwnSiteMark(Site);
}

// Compares the same eight fields that WriteDomainInfoToFile stores. A reader has nothing else to
// recognise a repeated record by, so a field added to the stored record belongs in this comparison
// as well.
bool SameStoredRecord(const TDomainInfo& A, const TDomainInfo& B) {
  return A.Name == B.Name && A.GeneName == B.GeneName && A.IsGene == B.IsGene && A.IsCoding == B.IsCoding &&
         A.CodonStart == B.CodonStart && A.FromSite == B.FromSite && A.ToSite == B.ToSite && A.IsUsed == B.IsUsed;
}

// The entry written for Record over First..Last: the codon start keeps the
// frame the record gives the sites from First on.
std::unique_ptr<TDomainInfo> StoredEntry(const TDomainInfo& Record, int32_t First, int32_t Last) {
  auto entry = std::make_unique<TDomainInfo>();
  entry->Assign(Record);
  entry->FromSite = First;
  entry->ToSite = Last;
  if (Record.IsCoding) {
    // The codon start is the number of sites to pass before a codon begins. If First is the second
    // base of a codon, index is 1 and the result is (3 - 1) % 3 = 2: the second and third base are
    // passed. A first base gives 0 and a third base gives 1. Without a codon position at First,
    // the record's own start is kept.
    const int32_t index = CodonIndex(Record, First);
    entry->CodonStart = index < 0 ? Record.CodonStart : (3 - index) % 3;
  }
  return entry;
}

// Marks sites from the entries of the section as every reader of it does:
// an entry equal in every field to an earlier one is the same record written
// again for another of its runs and takes the sites of its range that no
// record holds yet; any other entry is a record of its own over its range.
class TEntryMarker {
 public:
  // Owners start at -1, meaning that no record holds the site yet.
  explicit TEntryMarker(int32_t M) : FOwner(static_cast<size_t>(M), -1) {}
  // Entry must satisfy 0 <= FromSite <= ToSite < M, since the range is turned into iterators
  // unchecked. RestoreSiteDomainMarkSection tests this before it calls.
  void Add(const TDomainInfo& Entry) {
    const auto first = FOwner.begin() + Entry.FromSite, last = FOwner.begin() + Entry.ToSite + 1;
    for (size_t r = 0; r < FRecords.size(); ++r)
      if (SameStoredRecord(*FRecords[r], Entry)) {
        // A repeated entry fills just the free sites, whereas a new record below takes over its
        // whole range, even from earlier records. The order of entries therefore matters: A over 0
        // to 9, B over 3 to 5 and A again leave A with 0 to 2 and 6 to 9, and B with 3 to 5.
        std::replace(first, last, -1, static_cast<int32_t>(r));
        return;
      }
    FRecords.push_back(std::make_unique<TDomainInfo>());
    FRecords.back()->Assign(Entry);
    std::fill(first, last, static_cast<int32_t>(FRecords.size() - 1));
  }
  // The record of each site (an index into Records), -1 for none.
  const std::vector<int32_t>& Owners() const { return FOwner; }
  const std::vector<std::unique_ptr<TDomainInfo>>& Records() const { return FRecords; }
  // Hands the records over (the marker is done with).
  std::vector<std::unique_ptr<TDomainInfo>> TakeRecords() { return std::move(FRecords); }

 private:
  std::vector<int32_t> FOwner;
  std::vector<std::unique_ptr<TDomainInfo>> FRecords;
};

// One entry per run of sites owned by one record, in site order. A record
// with several runs is written with the span of its runs in every entry, so
// that a reader knows them as one record and distinct records that share a
// name stay distinct; where that form would not give back every site as it
// is (sites of no record inside the span, runs of records interleaved), the
// record is written run by run and comes back as one record per run.
std::vector<std::unique_ptr<TDomainInfo>> SiteMarkEntries(const TAllSiteDomainMark& Marks) {
  // For sites marked A A B B A, the span of A is 0 to 4, and the entries are A 0-4, B 2-3, A 0-4.
  // Read back, A takes everything, B takes its two sites, and the repeat changes nothing. With A
  // A, an unmarked site, then A, the span would also cover the gap, so A is written as 0-1 and 3-3
  // instead.
  const int32_t m = Marks.GetNoOfSites();
  struct TRun {
    const TDomainInfo* Record;
    int32_t First, Last;
  };
  std::vector<TRun> runs;
  std::map<const TDomainInfo*, std::pair<int32_t, int32_t>> span;  // of records with several runs
  std::map<const TDomainInfo*, int32_t> runCount;
  for (int32_t s = 0; s < m; ++s) {
    const TDomainInfo* mark = Marks.GetDomainMark(s);
    // Skips unmarked sites and sites that continue a run already recorded, so a run is added once,
    // at its first site.
    if (!mark || (s > 0 && Marks.GetDomainMark(s - 1) == mark)) continue;
    int32_t last = s;
    while (last + 1 < m && Marks.GetDomainMark(last + 1) == mark) ++last;
    runs.push_back({mark, s, last});
    if (++runCount[mark] == 1)
      span[mark] = {s, last};
    else
      span[mark].second = last;
  }
  // The records still written with their span. It starts with those that have several runs and
  // shrinks when a trial reading shows that the span does not work.
  std::set<const TDomainInfo*> spanned;
  for (const auto& [record, count] : runCount)
    if (count > 1) spanned.insert(record);
  // A pass builds the entries, reads them back through TEntryMarker and compares the outcome with
  // the real marks. Records involved in a mismatch lose their span and the next pass tries again.
  // A failing pass removes at least one record from a finite set, so the loop ends.
  for (;;) {
    std::vector<std::unique_ptr<TDomainInfo>> entries;
    std::vector<const TDomainInfo*> origin;
    for (const TRun& run : runs) {
      const bool whole = spanned.contains(run.Record);
      const auto [first, last] = whole ? span[run.Record] : std::pair{run.First, run.Last};
      entries.push_back(StoredEntry(*run.Record, first, last));
      origin.push_back(run.Record);
    }
    TEntryMarker marker(m);
    // Maps a record of the marker back to the record it came from. An entry is noted only if it
    // made a new record, which keeps the indexes in step with the owners.
    std::vector<const TDomainInfo*> recordOrigin;
    for (size_t e = 0; e < entries.size(); ++e) {
      const size_t before = marker.Records().size();
      marker.Add(*entries[e]);
      if (marker.Records().size() > before) recordOrigin.push_back(origin[e]);
    }
    std::set<const TDomainInfo*> wrong;
    for (int32_t s = 0; s < m; ++s) {
      const TDomainInfo* mark = Marks.GetDomainMark(s);
      // A site is right when it returns to the same record and also has the same codon position.
      // The second test is needed because a changed starting point could shift the reading frame
      // although the owner is correct.
      const int32_t owner = marker.Owners()[static_cast<size_t>(s)];
      const TDomainInfo* got = owner < 0 ? nullptr : recordOrigin[static_cast<size_t>(owner)];
      if (got == mark &&
          (!mark || marker.Records()[static_cast<size_t>(owner)]->GetCodonSiteAttr(s) == mark->GetCodonSiteAttr(s)))
        continue;
      // Either pointer may be null here, for a site without a record on one side. The set holds no
      // null, so the lookup also filters these out.
      for (const TDomainInfo* record : {mark, got})
        if (spanned.contains(record)) wrong.insert(record);
    }
    if (wrong.empty()) return entries;
    for (const TDomainInfo* record : wrong) spanned.erase(record);
  }
}

}  // namespace

// Stores the entries, one label character per site, two flags, the labelled count and the label
// types. RestoreSiteDomainMarkSection replays the entries with the same TEntryMarker that
// SiteMarkEntries used for its trial, so a change to the marking rules affects both sides.
void WriteSiteDomainMarkToFile(std::ostream& Stream, const TAllSiteDomainMark& Marks) {
  const int32_t m = Marks.GetNoOfSites();
  const auto entries = SiteMarkEntries(Marks);
  WriteIntToFile(Stream, static_cast<int32_t>(entries.size()));
  for (const auto& entry : entries) WriteDomainInfoToFile(Stream, *entry);
  std::string labels(static_cast<size_t>(m), ' ');
  std::vector<std::string> typeList;
  auto addType = [&typeList](char c) {
    const std::string t(1, c);
    if (std::find(typeList.begin(), typeList.end(), t) == typeList.end()) typeList.push_back(t);
  };
  // The known label types go first to keep their order; types found merely on sites are appended
  // after them. The list has no duplicates.
  for (int32_t i = 0; i < Marks.GetNoOfSiteLabelTypes(); ++i) addType(Marks.GetSiteLabelType(i));
  for (int32_t s = 0; s < m; ++s) {
    const char c = LabelAt(Marks, s);
    // A site without a label is stored as a blank. A zero byte would end the string in
    // WriteStringToFile and lose the labels behind it.
    labels[static_cast<size_t>(s)] = c == '\0' ? ' ' : c;
    if (c != ' ' && c != '\0') addType(c);
  }
  WriteStringToFile(Stream, labels);
  WriteBool(Stream, Marks.IsDirty);
  WriteBool(Stream, Marks.UseIndependentSites);
  WriteIntToFile(Stream, Marks.LabelledSiteCount);
  WriteCommaListToFile(Stream, typeList);
}

// Rebuilds the marks in steps that depend on each other: the entries decide which record owns a
// site, the records move into Domains, and the sites are then pointed at them. The stored dirty
// flag and labelled count are returned in the result and not put into Marks.
TSiteMarkSectionInfo RestoreSiteDomainMarkSection(std::istream& Stream, int32_t M, TAllSiteDomainMark& Marks,
                                                  TAllDomainInfo& Domains) {
  TSiteMarkSectionInfo info;
  info.RunCount = ReadInt32(Stream);
  CheckCount(Stream, "gene and domain run", info.RunCount, INT64_MAX, MinDomainRecordSize);
  Marks.SetNoOfSites(M);
  TEntryMarker marker(M);
  for (int32_t r = 0; r < info.RunCount; ++r) {
    TDomainInfo entry;
    RestoreDomainInfoFromFile(Stream, entry);
    if (entry.FromSite < 0 || entry.ToSite < entry.FromSite || entry.ToSite >= M)
      RaiseDamaged(fmt::format("the gene or domain \"{}\" covers sites {} to {} of a table of {} sites", entry.Name,
                               int64_t{entry.FromSite} + 1, int64_t{entry.ToSite} + 1, M));
    marker.Add(entry);
  }
  std::vector<TDomainInfo*> records;
  // Domains takes ownership, and the pointers it returns are collected in the marker's order, so
  // that an owner index also works as an index into records.
  for (auto& record : marker.TakeRecords()) records.push_back(Domains.Add(std::move(record)));
  for (int32_t s = 0; s < M; ++s)
    if (const int32_t owner = marker.Owners()[static_cast<size_t>(s)]; owner >= 0)
      Marks.SetDomainMark(s, records[static_cast<size_t>(owner)]);
  const std::string labels = ReadStringFromFile(Stream);
  const bool isDirty = ReadBooleanFromFile(Stream);
  Marks.UseIndependentSites = ReadBooleanFromFile(Stream);
  info.LabelledSiteCount = ReadInt32(Stream);
  CheckSiteCount(info.LabelledSiteCount, M, "labelled sites");
  info.IsDirty = isDirty;
  const std::vector<std::string> types = ReadCommaListFromFile(Stream);
  // The label types in their stored order, before the labels add theirs.
  if (M > 0)
    for (const std::string& t : types) {
      if (t.empty() || t[0] == ' ') continue;
      // Putting a type on site 0 and restoring the old mark leaves the site as it was; it is done
      // for the list of types that SetSiteMark extends. Site 0 must exist, hence the test for M
      // above.
      const char before = Marks.GetOwnSiteMark(0);
      Marks.SetSiteMark(0, t[0]);
      Marks.SetSiteMark(0, before);
    }
  // The label string may be shorter than the table, and the remaining sites then stay unlabelled.
  // Characters beyond the table are ignored.
  const int32_t n = std::min<int32_t>(M, static_cast<int32_t>(labels.size()));
  for (int32_t s = 0; s < n; ++s)
    if (labels[static_cast<size_t>(s)] != ' ') Marks.SetSiteMark(s, labels[static_cast<size_t>(s)]);
  // Cleared last, after the calls above have changed the marks.
  Marks.IsDirty = false;
  return info;
}

// ---- Writing sessions ----

void WriteDataSessionHeader(std::ostream& Stream, int32_t Kind) {
  // The file begins with a placeholder until FinishDataSession replaces it. A session whose
  // writing stopped halfway is thus recognised by ReadDataSessionHeader as not fully saved.
  WriteBytes(Stream, SessionPlaceholderMagic, 4);
  WriteIntToFile(Stream, DataSessionVersion);
  WriteIntToFile(Stream, VerifiedTargetPlatform());
  WriteIntToFile(Stream, Kind);
  WriteStringToFile(Stream, DataHost().GetDataTitle());
  WriteStringToFile(Stream, DataHost().GetDataDescr());
}

// Writes the closing marker before it turns the placeholder at the start into the real one, so a
// valid start implies that the end was reached. The stream must be seekable and have the header at
// position 0. The write position is put back to the end, and the final check also catches an
// earlier failure, since stream errors persist.
void FinishDataSession(std::ostream& Stream) {
  WriteBytes(Stream, SessionMagic, 4);
  const std::streampos end = Stream.tellp();
  Stream.seekp(0);
  WriteBytes(Stream, SessionMagic, 4);
  Stream.seekp(end);
  if (!Stream) throw EFileError("the file could not be written");
}

namespace {

// Packs the first four bytes of the set, lowest first, into one integer. ReadSeqDataSessionBody
// unpacks them in the same order and passes a limit of 32 members.
uint32_t LowAttrBits(const TSiteAttr& Attr) {
  const auto& raw = Attr.Raw();
  return static_cast<uint32_t>(raw[0]) | (static_cast<uint32_t>(raw[1]) << 8) | (static_cast<uint32_t>(raw[2]) << 16) |
         (static_cast<uint32_t>(raw[3]) << 24);
}

}  // namespace

// The positions in this array are part of the file format. RestoreSeqExplorerView addresses the
// flags by index, for instance 9 for HighlightLabelled and 18 for DispSelTaxaRestored, so
// inserting or moving an entry changes the meaning of stored files.
std::array<bool, SessionViewFlagCount> SeqExplorerViewFlags(const TSeqExplorerView& View) {
  return {View.DispTaxaNames,
          View.DispSelTaxaItem,
          View.UseIdenticalSymbol,
          View.DispGroupNames,
          View.ColorCells,
          View.HighlightConserved,
          View.HighlightVariable,
          View.HighlightParsimInfo,
          View.HighlightSingleton,
          View.HighlightLabelled,
          View.Highlight0Fold,
          View.Highlight2Fold,
          View.Highlight4Fold,
          View.StatsHighlightedSitesOnly,
          View.StatsAllSelectedSites,
          View.StatDispInXl,
          View.StatDispInCsv,
          View.StatDispInText,
          View.DispSelTaxaRestored,
          View.ReservedFlag20,
          View.HideMotifSearchResults,
          View.ReservedFlag22};
}

// The fields follow the order of ReadSeqDataSessionBody. Buffer should arrive empty: writing
// starts at its beginning, and longer old text would remain behind the session. If an exception is
// thrown, Buffer has already been moved from and its content must not be used.
void WriteSeqDataSession(TD_InputSeqData& Data, const TSeqExplorerView& View, std::string& Buffer) {
  // Written into Buffer's own storage, so room reserved there is used.
  std::ostringstream w(std::move(Buffer));
  WriteDataSessionHeader(w, SessionKindSequences);

  const TAllOtuInfo* taxa = Data.GetOtuInfos();
  const int32_t n = taxa ? taxa->GetNoOfOtus() : 0;
  if (n < 1) throw EZovaError("There are no taxa to save");
  const TAllSiteDomainMark* marks = Data.GetDomainMarks();
  // The length of the mark table, not GetNoOfSites, determines how many characters per taxon and
  // how many site attributes are stored. GetNoOfSites is written as a value of its own.
  const int32_t m = marks ? marks->GetNoOfSites() : 0;

  // The length of a reserved block, which is empty here; the reader skips as many bytes as this
  // number says.
  WriteIntToFile(w, 0);
  WriteBool(w, Data.GetIsNuc());
  WriteBool(w, Data.GetIsCoding());
  WriteBool(w, Data.GetIsAmino());
  WriteBool(w, View.DispTranslated);
  std::vector<std::string> names, groups;
  for (int32_t i = 0; i < n; ++i) {
    names.push_back(taxa->GetOtuInfo(i)->GetName());
    groups.push_back(taxa->GetOtuInfo(i)->GetGpName());
  }
  WriteCommaListToFile(w, names);
  WriteCommaListToFile(w, groups);
  WriteIntToFile(w, Data.GetNoOfSites());
  WriteIntToFile(w, Data.GetNoOfSitesUsed());
  WriteIntToFile(w, m);
  // The number of attribute counts goes ahead of them, so a reader that knows more or fewer
  // attributes can still find the next field.
  WriteIntToFile(w, static_cast<int32_t>(EnumMemberCount<TSiteAttrType>));
  for (size_t a = 0; a < EnumMemberCount<TSiteAttrType>; ++a)
    WriteIntToFile(w, Data.GetAttrCount(static_cast<TSiteAttrType>(a)));
  for (int32_t i = 0; i < n; ++i) {
    const TOtuInfo& info = *taxa->GetOtuInfo(i);
    const char* seq = info.GetSequence();
    if (!seq && m > 0) throw EZovaError(fmt::format("Taxon {} has no sequence data", info.GetName()));
    if (m > 0) WriteBytes(w, seq, static_cast<size_t>(m));
  }
  const char symbols[3] = {Data.GetGapSym(), Data.GetMissSym(), Data.GetIdenSym()};
  WriteBytes(w, symbols, 3);
  // The codon lists are present only for coding nucleotide data. The reader repeats this test on
  // the two flags written earlier, so the conditions on both sides must stay the same.
  if (Data.GetIsNuc() && Data.GetIsCoding()) {
    WriteLongintListToFile(w, Data.GetCodonPos1());
    WriteLongintListToFile(w, Data.GetCodonPos2());
    WriteLongintListToFile(w, Data.GetCodonPos3());
  }
  WriteLongintListToFile(w, Data.GetDispTaxaList());
  for (int32_t i = 0; i < n; ++i) WriteBool(w, taxa->GetOtuInfo(i)->IsUsed);
  for (int32_t i = 0; i < n; ++i) WriteBool(w, taxa->GetOtuInfo(i)->IsHidden);
  for (int32_t i = 0; i < n; ++i) WriteStringToFile(w, LabelOf(*taxa->GetOtuInfo(i)));
  for (int32_t s = 0; s < m; ++s) {
    uint32_t bits = 0;
    // A site without computed attributes is stored as 0, which keeps one integer per site and the
    // later fields in place.
    try {
      bits = LowAttrBits(Data.GetSiteAttr(s));
    } catch (const std::out_of_range&) {
      // Attributes not computed for this site (a data set never initialised).
    }
    WriteIntToFile(w, static_cast<int32_t>(bits));
  }
  WriteIntToFile(w, Data.GetNoOfCodonSitesUsed());
  if (marks) {
    WriteSiteDomainMarkToFile(w, *marks);
  } else {
    // The section has no flag that says it is absent, so a data set without marks writes an empty
    // one.
    TAllSiteDomainMark none;
    none.SetNoOfSites(0);
    WriteSiteDomainMarkToFile(w, none);
  }
  WriteStringToFile(w, Data.GetCodeName());
  const std::string table = Data.GetCodeTable();
  // A table made up solely of zero bytes is stored as an empty string. The reader accepts an empty
  // table or one of exactly 64 letters.
  WriteStringToFile(w, table.find_first_not_of('\0') == std::string::npos ? std::string() : table);
  // A pointer cannot be stored, so the first site that carries the shown record stands for it: a
  // gene over sites 12 to 40 is saved as 12. A null record matches the first unmarked site.
  // Without a match the value is 0. If there are no marks, m is 0 and the loop does not touch
  // them.
  int32_t statusSite = 0;
  for (int32_t s = 0; s < m; ++s)
    if (marks->GetDomainMark(s) == View.StatusBarDomain) {
      statusSite = s;
      break;
    }
  WriteIntToFile(w, statusSite);
  WriteIntToFile(w, View.HighlightColor);
  for (bool flag : SeqExplorerViewFlags(View)) WriteBool(w, flag);
  WriteStringToFile(w, View.FontName);
  WriteIntToFile(w, View.FontCharset);
  WriteIntToFile(w, View.FontColor);
  WriteIntToFile(w, View.FontSize);
  WriteBool(w, View.FontBold);
  WriteBool(w, View.FontItalic);
  WriteBool(w, View.FontUnderline);
  WriteBool(w, View.FontStrikeOut);
  WriteIntToFile(w, Data.GetNumOfSearchRes());
  for (int32_t h = 0; h < Data.GetNumOfSearchRes(); ++h) {
    const TSearchResult& hit = *Data.GetSearchResult(h);
    WriteIntToFile(w, hit.StartSite);
    WriteIntToFile(w, hit.SeqIndex);
    WriteIntToFile(w, hit.EndSite);
    WriteStringToFile(w, hit.UserMotif);
    WriteStringToFile(w, hit.SearchedMotif);
    WriteStringToFile(w, hit.MatchedText);
  }
  WriteStringToFile(w, View.MotifQuery);
  WriteStringToFile(w, View.NameQuery);
  WriteIntToFile(w, std::max(View.GridRow, 1));
  WriteIntToFile(w, std::max(View.GridCol, 1));
  // The length in bytes of the set of pending jobs, followed by its single byte. The reader uses
  // the first byte and skips the others, should the length be greater.
  WriteIntToFile(w, 1);
  const uint8_t jobs = Data.GetJobsPending().Raw()[0];
  WriteBytes(w, &jobs, 1);
  FinishDataSession(w);
  Buffer = std::move(w).str();
}

// Builds the complete session in memory and then passes it to SaveFileReplacing. An error while
// collecting the data thus occurs before the target file is touched. Failures are shown to the
// user and reported as false. With a null View the installed explorer's state is looked up, which
// is meant for the main thread.
bool SaveSession(TD_InputSeqData& Data, const std::string& FileName, const TSeqExplorerView* View) {
  const TSeqExplorerView view = View ? *View : CurrentSeqExplorerView(Data);
  auto show = [](const std::string& Msg) { ShowErrorMessage(EZovaError(Msg)); };
  std::string buffer;
  try {
    // The estimate is calculated in floating point because sites times taxa can exceed 32 bits:
    // 100000 sites of 50000 taxa give 6000000000 bytes with the surcharge. Reserving this much up
    // front also reveals a lack of memory before any work is done.
    const double size = static_cast<double>(std::max(Data.GetNoOfSites(), 0)) *
                        static_cast<double>(std::max(Data.GetNoOfTaxa(), 0)) * 1.2;
    buffer.reserve(static_cast<size_t>(std::llround(size)));
  } catch (const std::exception& E) {
    show(fmt::format("Unable to create file \"{}\" : {}", FileName, UserErrorText(E)));
    return false;
  }
  try {
    WriteSeqDataSession(Data, view, buffer);
    SaveFileReplacing(FileName, buffer);
    return true;
  } catch (const EFileError& E) {
    show(std::string("Unable to fully write file, please make sure hard disk is not full : ") + E.what());
  } catch (const std::exception& E) {
    show(std::string("Unable to write file, please try again : ") + UserErrorText(E));
  }
  return false;
}

// ---- Restoring the per-site state of a session ----

void TD_InputSeqData::RestoreSessionSiteState(const TSeqDataSessionImage& Image) {
  // An image with a different number of sites is ignored as a whole, and the data set keeps its
  // own values.
  if (Image.SiteAttrs.size() != FSiteAttrArray.size()) return;
  for (size_t s = 0; s < FSiteAttrArray.size(); ++s) FSiteAttrArray[s] = Image.SiteAttrs[s];
  FAttrCounts = Image.AttrCounts;
  // These counts belong to the attributes just replaced.
  FComputedAttrCounts.Clear();
  FNoOfSitesUsed = Image.NoOfSitesUsed;
  FNoOfCodonSitesUsed = Image.NoOfCodonSitesUsed;
  // This assignment replaces the whole set, so the jobs added further down have to come after it.
  FJobsPending = Image.JobsPending;
  const bool coding = FIsNuc && FIsCoding;
  // The three codon lists are taken over only with equal lengths, since an entry of each together
  // forms a codon. Otherwise they are left as they are and scheduled for an update.
  const bool evenLists =
      Image.CodonPos1.Count() == Image.CodonPos2.Count() && Image.CodonPos1.Count() == Image.CodonPos3.Count();
  if (coding && Image.HasCodonPositions && evenLists && FCodonPos1) {
    *FCodonPos1 = Image.CodonPos1;
    *FCodonPos2 = Image.CodonPos2;
    *FCodonPos3 = Image.CodonPos3;
  } else if (coding) {
    FJobsPending.Include(svUpdateCodonStarts);
  }
  // Not in the file: the translated buffers and the codon degeneracy members.
  if (coding) FJobsPending += TToJobsPending{svUpdateAASeq, svUpdateDegeneracy};
  // Saved translated, the summary members speak of codons; restored untranslated.
  if (Image.Translated) FJobsPending.Include(svUpdateBasicCounts);
}

// ---- Reading sessions ----

TDataSessionHeader ReadDataSessionHeader(std::istream& Stream) {
  TDataSessionHeader header;
  char magic[4] = {0, 0, 0, 0};
  if (RemainingBytes(Stream) < 4) throw EZovaError(MsgNotASessionFile);
  ReadBytes(Stream, magic, 4);
  // An unfinished save is told apart from a foreign file, so that the user gets the fitting
  // message.
  if (std::memcmp(magic, SessionPlaceholderMagic, 4) == 0) throw EZovaError(MsgSessionNotFullySaved);
  if (std::memcmp(magic, SessionMagic, 4) != 0) throw EZovaError(MsgNotASessionFile);
  header.Version = ReadInt32(Stream);
  // Files up to version 1000 have no platform number; reading one there would swallow the kind,
  // and the following fields would be misread.
  if (header.Version > 1000) header.Platform = ReadInt32(Stream);
  header.Kind = ReadInt32(Stream);
  header.Title = ReadStringFromFile(Stream);
  header.Description = ReadStringFromFile(Stream);
  if (header.Kind != SessionKindSequences && header.Kind != SessionKindDistances)
    throw EZovaError(MsgUnknownSessionKind);
  return header;
}

// The marker must come directly after the body, so this also catches a body that was read with the
// wrong length. Bytes behind the marker are not looked at.
void ReadDataSessionEnd(std::istream& Stream) {
  char magic[4] = {0, 0, 0, 0};
  if (RemainingBytes(Stream) < 4) throw EZovaError(MsgMissingEndMarker);
  ReadBytes(Stream, magic, 4);
  if (std::memcmp(magic, SessionMagic, 4) != 0) throw EZovaError(MsgMissingEndMarker);
}

// Reads the body written by WriteSeqDataSession into a separate image and checks sizes and indexes
// along the way; a data set is not changed here. Character rows come from Allocate if it is given,
// and their ownership is then not taken over by the image. Without it they belong to
// OwnedCharData, and the taxa point into that memory.
std::unique_ptr<TSeqDataSessionImage> ReadSeqDataSessionBody(std::istream& Stream, int32_t Version,
                                                             const TSequenceBufferAllocator& Allocate) {
  auto image = std::make_unique<TSeqDataSessionImage>();
  TSeqDataSessionImage& im = *image;
  const int32_t reserved = ReadInt32(Stream);
  if (reserved > 0) SkipBytes(Stream, reserved);
  im.IsNuc = ReadBooleanFromFile(Stream);
  im.IsCoding = ReadBooleanFromFile(Stream);
  im.IsAmino = ReadBooleanFromFile(Stream);
  im.Translated = ReadBooleanFromFile(Stream);
  const std::vector<std::string> names = ReadCommaListFromFile(Stream);
  const std::vector<std::string> groups = ReadCommaListFromFile(Stream);
  const int32_t n = static_cast<int32_t>(names.size());
  im.NoOfSites = ReadInt32(Stream);
  im.NoOfSitesUsed = ReadInt32(Stream);
  const int32_t m = ReadInt32(Stream);
  if (m < 0) RaiseDamaged(fmt::format("{} sites", m));
  im.NoOfMarkedSites = m;
  // Counts of sites: the analyses size their work by them.
  CheckSiteCount(im.NoOfSitesUsed, m, "sites used");
  const int32_t counts = ReadInt32(Stream);
  CheckCount(Stream, "attribute", counts, INT64_MAX, 4);
  // Attributes the file does not have are set to 0, and surplus ones are skipped below: three more
  // than known means 12 bytes to pass over.
  for (size_t a = 0; a < im.AttrCounts.size(); ++a) {
    im.AttrCounts[a] = static_cast<int32_t>(a) < counts ? ReadInt32(Stream) : 0;
    CheckSiteCount(im.AttrCounts[a], m, "sites of an attribute");
  }
  if (counts > static_cast<int32_t>(im.AttrCounts.size()))
    SkipBytes(Stream, 4 * static_cast<int64_t>(counts - static_cast<int32_t>(im.AttrCounts.size())));

  // The character data, n rows of m bytes, before any buffer is made.
  CheckCount(Stream, "character", static_cast<int64_t>(n) * m, INT64_MAX, 1);
  std::vector<char*> rows(static_cast<size_t>(n), nullptr);
  for (int32_t i = 0; i < n; ++i) {
    // One byte more than the stored row, for the closing zero that makes it a C string.
    const size_t bytes = static_cast<size_t>(m) + 1;
    char* buffer = nullptr;
    if (Allocate) {
      buffer = Allocate(bytes);
    } else {
      im.OwnedCharData.push_back(std::make_unique<char[]>(bytes));
      buffer = im.OwnedCharData.back().get();
    }
    if (m > 0) ReadBytes(Stream, buffer, static_cast<size_t>(m));
    buffer[m] = '\0';
    rows[static_cast<size_t>(i)] = buffer;
  }
  char symbols[3];
  ReadBytes(Stream, symbols, 3);
  im.GapSym = symbols[0];
  im.MissSym = symbols[1];
  im.IdenSym = symbols[2];
  if (im.IsNuc && im.IsCoding) {
    im.HasCodonPositions = true;
    ReadLongintListFromFile(Stream, im.CodonPos1);
    ReadLongintListFromFile(Stream, im.CodonPos2);
    ReadLongintListFromFile(Stream, im.CodonPos3);
    // The positions index the columns of the table, so values outside 0 to m - 1 are refused here,
    // before anything uses them.
    for (const TLongintList* list : {&im.CodonPos1, &im.CodonPos2, &im.CodonPos3})
      for (int32_t v : list->Values())
        if (v < 0 || v >= m) RaiseDamaged(fmt::format("codon position at site {} of {}", int64_t{v} + 1, m));
  }
  ReadLongintListFromFile(Stream, im.DispTaxaList);
  for (int32_t v : im.DispTaxaList.Values())
    if (v < 0 || v >= n) RaiseDamaged(fmt::format("display row of taxon {} of {}", int64_t{v} + 1, n));
  std::vector<uint8_t> used(static_cast<size_t>(n)), hidden(static_cast<size_t>(n));
  for (auto& u : used) u = ReadBooleanFromFile(Stream);
  for (auto& h : hidden) h = ReadBooleanFromFile(Stream);
  std::vector<std::string> labels;
  if (Version >= 1012) {
    CheckCount(Stream, "taxon label", n, INT64_MAX, 4);
    for (int32_t i = 0; i < n; ++i) labels.push_back(ReadStringFromFile(Stream));
  }
  im.OtuInfos = std::make_unique<TAllOtuInfo>();
  im.OtuInfos->SetNoOfOtus(n);
  for (int32_t i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    auto info = std::make_unique<TOtuInfo>();
    // Ids are not stored for sequence data; the position in the file becomes the id.
    info->Id = i;
    FillTaxon(*info, names[k], ItemOr(groups, k), ItemOr(labels, k));
    info->IsUsed = used[k] != 0;
    info->IsHidden = hidden[k] != 0;
    // The taxon refers to the row buffer without copying it, so the buffer has to live as long as
    // the taxon uses it.
    info->SetSequence(rows[k]);
    im.OtuInfos->SetOtuInfo(i, std::move(info));
  }
  im.OtuInfos->IsDirty = false;

  CheckCount(Stream, "site attribute", m, INT64_MAX, 4);
  im.SiteAttrs.resize(static_cast<size_t>(m));
  for (int32_t s = 0; s < m; ++s) {
    const uint32_t bits = static_cast<uint32_t>(ReadInt32(Stream));
    std::array<uint8_t, TSiteAttr::ByteSize> raw{};
    // Splits the integer into bytes in the order in which LowAttrBits combined them; the remaining
    // bytes stay zero.
    for (int b = 0; b < 4; ++b) raw[static_cast<size_t>(b)] = static_cast<uint8_t>(bits >> (8 * b));
    im.SiteAttrs[static_cast<size_t>(s)] = TSiteAttr::FromRaw(raw, 32);
  }
  im.NoOfCodonSitesUsed = ReadInt32(Stream);
  CheckSiteCount(im.NoOfCodonSitesUsed, m, "codon sites used");
  im.DomainInfos = std::make_unique<TAllDomainInfo>();
  im.DomainMarks = std::make_unique<TAllSiteDomainMark>();
  im.SiteMarkInfo = RestoreSiteDomainMarkSection(Stream, m, *im.DomainMarks, *im.DomainInfos);
  im.CodeName = ReadStringFromFile(Stream);
  im.CodeTable = ReadStringFromFile(Stream);
  if (!im.CodeTable.empty() && im.CodeTable.size() != 64)
    RaiseDamaged(fmt::format("a genetic code of {} letters", im.CodeTable.size()));
  im.StatusBarDomainSite = ReadInt32(Stream);
  // A bad site only affects what the status bar shows, so it is replaced by 0 and does not make
  // the file unreadable. Using at least 1 as the limit keeps 0 valid for an empty table.
  if (im.StatusBarDomainSite < 0 || im.StatusBarDomainSite >= std::max(m, 1)) im.StatusBarDomainSite = 0;
  im.HighlightColor = ReadInt32(Stream);
  for (size_t f = 0; f < im.ViewFlags.size(); ++f) {
    if (f == 9 && Version < 1013) continue;  // flag 10 arrived with version 1013
    im.ViewFlags[f] = ReadBooleanFromFile(Stream);
  }
  im.FontName = ReadStringFromFile(Stream);
  im.FontCharset = ReadInt32(Stream);
  im.FontColor = ReadInt32(Stream);
  im.FontSize = ReadFontSize(Stream);
  for (bool& style : im.FontStyles) style = ReadBooleanFromFile(Stream);
  const int32_t hits = ReadInt32(Stream);
  // A hit needs at least 24 bytes: three integers and the lengths of three empty strings.
  CheckCount(Stream, "motif hit", hits, INT64_MAX, 24);
  for (int32_t h = 0; h < hits; ++h) {
    auto hit = std::make_unique<TSearchResult>();
    hit->StartSite = ReadInt32(Stream);
    hit->SeqIndex = ReadInt32(Stream);
    // The end may equal the number of sites but not exceed it: in a table of 100 sites, 95 to 100
    // is accepted and 95 to 101 is refused.
    hit->EndSite = ReadInt32(Stream);
    hit->UserMotif = ReadStringFromFile(Stream);
    hit->SearchedMotif = ReadStringFromFile(Stream);
    hit->MatchedText = ReadStringFromFile(Stream);
    // The explorer marks the hit in its row.
    if (hit->SeqIndex < 0 || hit->SeqIndex >= n || hit->StartSite < 0 || hit->StartSite > hit->EndSite ||
        hit->EndSite > m)
      RaiseDamaged(fmt::format("a motif hit at sites {} to {} of taxon {} in {} taxa of {} sites", hit->StartSite,
                               hit->EndSite, int64_t{hit->SeqIndex} + 1, n, m));
    im.SearchResults.push_back(std::move(hit));
  }
  im.MotifQuery = ReadStringFromFile(Stream);
  im.NameQuery = ReadStringFromFile(Stream);
  im.GridRow = ReadInt32(Stream);
  im.GridCol = ReadInt32(Stream);
  if (im.GridRow < 0 || im.GridCol < 0) RaiseDamaged(fmt::format("the grid cell {}, {}", im.GridRow, im.GridCol));
  const int32_t jobsLength = ReadInt32(Stream);
  CheckCount(Stream, "pending jobs", jobsLength, INT64_MAX, 1);
  if (jobsLength > 0) {
    uint8_t jobs = 0;
    ReadBytes(Stream, &jobs, 1);
    im.JobsPending = TToJobsPending::FromRaw(&jobs, EnumMemberCount<TToDoSvType>);
    SkipBytes(Stream, jobsLength - 1);
  }
  return image;
}

// Reads the taxa record with its distances, then the display list and the view settings. The taxa
// and the rows they point into are handed to the data object together.
TDistDataSession ReadDistDataSessionBody(std::istream& Stream, int32_t Version) {
  TDistDataSession session;
  auto infos = std::make_unique<TAllOtuInfo>();
  std::vector<PArrayOfDouble> rows;
  RestoreOtuInfosFromFile(Stream, *infos, DataDist, Version, rows);
  infos->IsDirty = false;
  session.Data = std::make_unique<TD_InputDistdata>();
  session.Data->SetOtuInfos(std::move(infos), std::move(rows));
  TLongintList disp;
  ReadLongintListFromFile(Stream, disp);
  session.Data->SetDispTaxaList(disp);
  TDistExplorerView& view = session.View;
  view.DispSelTaxaItem = ReadBooleanFromFile(Stream);
  view.DispGpNamesItem = ReadBooleanFromFile(Stream);
  view.DecimalPlaces = ReadInt32(Stream);
  if (view.DecimalPlaces < 0 || view.DecimalPlaces > MaxDecimalPlaces)
    RaiseDamaged(fmt::format("{} decimal places", view.DecimalPlaces));
  view.IntegerPartWidth = ReadInt32(Stream);
  if (view.IntegerPartWidth < 0 || view.IntegerPartWidth > MaxIntegerPartWidth)
    RaiseDamaged(fmt::format("an integer part {} pixels wide", view.IntegerPartWidth));
  view.FontName = ReadStringFromFile(Stream);
  view.FontCharset = ReadInt32(Stream);
  view.FontSize = ReadFontSize(Stream);
  // The value is not used but must be consumed, or the end marker would be looked for four bytes
  // too early.
  ReadInt32(Stream);  // reserved
  // The maximum is not part of the file, so it is computed once the rows are in place.
  session.Data->ComputeMaximumDistance();
  return session;
}

// Binary mode keeps the platform from translating line-end bytes within the data. Exceptions from
// the readers pass through to the caller. The contents are returned only after the end marker has
// been found, so a truncated file yields no partial result.
TDataSessionContents ReadDataSessionFile(const std::string& FileName, const TSequenceBufferAllocator& Allocate) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError("Unable to open the data session file \"" + FileName + "\"");
  TDataSessionContents contents;
  contents.Header = ReadDataSessionHeader(in);
  // The header reader has refused other kinds, so the second branch can only mean distances.
  if (contents.Header.Kind == SessionKindSequences) {
    contents.Sequences = ReadSeqDataSessionBody(in, contents.Header.Version, Allocate);
  } else {
    contents.Distances = std::make_unique<TDistDataSession>(ReadDistDataSessionBody(in, contents.Header.Version));
  }
  ReadDataSessionEnd(in);
  return contents;
}

// Copies the stored display choices by the positions that SeqExplorerViewFlags defines. The two
// functions have to be changed together.
void RestoreSeqExplorerView(const TSeqDataSessionImage& Image, TSeqExplorerView& View) {
  const auto& f = Image.ViewFlags;
  View.DispTaxaNames = f[0];
  View.DispSelTaxaItem = f[1];
  View.UseIdenticalSymbol = f[2];
  View.DispGroupNames = f[3];
  View.ColorCells = f[4];
  // At most one of these is on in the explorer; the first one set wins.
  bool* const exclusive[7] = {&View.HighlightConserved, &View.HighlightVariable, &View.HighlightParsimInfo,
                              &View.HighlightSingleton, &View.Highlight0Fold,    &View.Highlight2Fold,
                              &View.Highlight4Fold};
  static constexpr size_t ExclusiveFlag[7] = {5, 6, 7, 8, 10, 11, 12};
  static constexpr TSiteAttrType ExclusiveAttr[7] = {zovConst, zovVar,   zovParsimInfo, zovSingleton,
                                                     zov0Fold, zov2Fold, zov4Fold};
  View.CurAttrDisp = zovNone;
  // Walks through the flags in this order until one has set CurAttrDisp; the later ones are then
  // switched off. If flags 5 and 10 are both set, HighlightConserved stays on with zovConst, and
  // Highlight0Fold becomes false.
  for (int i = 0; i < 7; ++i) {
    *exclusive[i] = f[ExclusiveFlag[i]] && View.CurAttrDisp == zovNone;
    if (*exclusive[i]) View.CurAttrDisp = ExclusiveAttr[i];
  }
  View.HighlightLabelled = f[9];
  // The labelled flag is kept even beside another highlight, but it determines the shown attribute
  // only when none of the seven did.
  if (View.CurAttrDisp == zovNone && View.HighlightLabelled) View.CurAttrDisp = zovLabelled;
  View.StatsHighlightedSitesOnly = f[13];
  View.StatsAllSelectedSites = f[14];
  View.StatDispInXl = f[15];
  View.StatDispInCsv = f[16];
  View.StatDispInText = f[17];
  View.DispSelTaxaRestored = f[18];
  View.ReservedFlag20 = f[19];
  View.HideMotifSearchResults = f[20];
  View.ReservedFlag22 = f[21];
  View.DispTranslated = Image.Translated;
  View.HighlightColor = Image.HighlightColor;
  View.FontName = Image.FontName;
  View.FontCharset = Image.FontCharset;
  View.FontColor = Image.FontColor;
  View.FontSize = Image.FontSize;
  View.FontBold = Image.FontStyles[0];
  View.FontItalic = Image.FontStyles[1];
  View.FontUnderline = Image.FontStyles[2];
  View.FontStrikeOut = Image.FontStyles[3];
  View.MotifQuery = Image.MotifQuery;
  View.NameQuery = Image.NameQuery;
  // The reader lets 0 pass as a grid cell, while the view counts from 1, so smaller values are
  // raised here.
  View.GridRow = std::max(Image.GridRow, 1);
  View.GridCol = std::max(Image.GridCol, 1);
  // Turns the stored site back into its record. The pointer leads into the records restored with
  // the image, so they must be kept alive as long as the view uses it. A table without sites gives
  // null.
  View.StatusBarDomain = Image.DomainMarks && Image.NoOfMarkedSites > 0
                             ? Image.DomainMarks->GetDomainMark(Image.StatusBarDomainSite)
                             : nullptr;
}

}  // namespace zova
