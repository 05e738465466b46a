#include "data/data_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>

#include "common/environment_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"

namespace zova {

// ---- Output ----

void TSessionWriter::Write(const void* Bytes, size_t Count) {
  if (FBuffer) {
    FBuffer->append(static_cast<const char*>(Bytes), Count);
    return;
  }
  FOut->write(static_cast<const char*>(Bytes), static_cast<std::streamsize>(Count));
  if (!*FOut) throw EFileError("the file could not be written");
}

void TSessionWriter::Overwrite(int64_t Offset, const void* Bytes, size_t Count) {
  if (FBuffer) {
    if (Offset < 0 || static_cast<size_t>(Offset) + Count > FBuffer->size())
      throw EFileError("write outside the data written");
    std::memcpy(FBuffer->data() + Offset, Bytes, Count);
    return;
  }
  const auto end = FOut->tellp();
  FOut->seekp(Offset);
  FOut->write(static_cast<const char*>(Bytes), static_cast<std::streamsize>(Count));
  FOut->seekp(end);
  if (!*FOut) throw EFileError("the file could not be written");
}

int64_t TSessionWriter::Position() const {
  if (FBuffer) return static_cast<int64_t>(FBuffer->size());
  return static_cast<int64_t>(FOut->tellp());
}

namespace {

void PutInt32(TSessionWriter& Stream, int32_t Value, int32_t Size = 4) {
  const uint32_t v = static_cast<uint32_t>(Value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 24)};
  Stream.Write(bytes, static_cast<size_t>(std::clamp(Size, 0, 4)));
}

}  // namespace

void WriteStringToFile(TSessionWriter& Stream, std::string_view S) {
  const std::string_view text = S.substr(0, std::min(S.find('\0'), S.size()));
  try {
    PutInt32(Stream, static_cast<int32_t>(text.size()));
    if (!text.empty()) Stream.Write(text.data(), text.size());
  } catch (const std::exception& E) {
    throw EFileError(fmt::format("Unable to write string \"{}\" to file {}", text, E.what()));
  }
}

void WriteIntToFile(TSessionWriter& Stream, int32_t Value, int32_t Size) {
  try {
    PutInt32(Stream, Value, Size);
  } catch (const std::exception& E) {
    throw EFileError(fmt::format("Unable to write integer \"{}\" of size {} to file {}", Value, Size, E.what()));
  }
}

void WriteBooleanToFile(TSessionWriter& Stream, bool Value) {
  const uint8_t b = Value ? 1 : 0;
  Stream.Write(&b, 1);
}

void WriteDoubleToFile(TSessionWriter& Stream, double Value) {
  uint64_t v = 0;
  std::memcpy(&v, &Value, sizeof v);
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
  Stream.Write(bytes, 8);
}

void WriteLongintListToFile(TSessionWriter& Stream, const TLongintList* List) {
  const int32_t n = List ? List->Count() : 0;
  WriteIntToFile(Stream, n);
  for (int32_t i = 0; i < n; ++i) WriteIntToFile(Stream, List->Get(i));
}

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

void WriteCommaListToFile(TSessionWriter& Stream, const std::vector<std::string>& Items) {
  WriteStringToFile(Stream, EncodeCommaList(Items));
}

// ---- Input ----

TSessionReader::TSessionReader(std::istream& In) : FIn(In) {
  const std::streampos start = In.tellg();
  In.seekg(0, std::ios::end);
  const std::streampos end = In.tellg();
  In.seekg(start);
  if (start < 0 || end < 0 || !In) throw EFileError("The data session file cannot be read");
  FSize = static_cast<int64_t>(end - start);
}

void TSessionReader::Read(void* Bytes, size_t Count) {
  if (static_cast<int64_t>(Count) > Remaining())
    throw EFileError(fmt::format(
        "The data session file is damaged: it ends at byte {} where {} more bytes were expected", FSize, Count));
  FIn.read(static_cast<char*>(Bytes), static_cast<std::streamsize>(Count));
  if (FIn.gcount() != static_cast<std::streamsize>(Count)) throw EFileError("The data session file could not be read");
  FPosition += static_cast<int64_t>(Count);
}

void TSessionReader::Skip(int64_t Count) {
  CheckCount("skipped block", Count, 1);
  FIn.seekg(Count, std::ios::cur);
  if (!FIn) throw EFileError("The data session file could not be read");
  FPosition += Count;
}

void TSessionReader::CheckCount(const char* What, int64_t Count, int64_t BytesEach) const {
  if (Count < 0 || (BytesEach > 0 && Count > Remaining() / BytesEach))
    throw EFileError(
        fmt::format("The data session file is damaged: the {} count {} does not fit in the file", What, Count));
}

int32_t ReadIntFromFile(TSessionReader& Stream) {
  uint8_t b[4];
  Stream.Read(b, 4);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                              (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
}

bool ReadBooleanFromFile(TSessionReader& Stream) {
  uint8_t b = 0;
  Stream.Read(&b, 1);
  return b == 1;
}

double ReadDoubleFromFile(TSessionReader& Stream) {
  uint8_t b[8];
  Stream.Read(b, 8);
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b[i]) << (8 * i);
  double d = 0;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

std::string ReadStringFromFile(TSessionReader& Stream) {
  try {
    const int32_t n = ReadIntFromFile(Stream);
    if (n <= 0) return {};
    Stream.CheckCount("string length", n, 1);
    std::string s(static_cast<size_t>(n), '\0');
    Stream.Read(s.data(), s.size());
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
  } catch (const std::exception& E) {
    throw EFileError(std::string("Unable to read string from file Error: ") + E.what());
  }
}

void ReadLongintListFromFile(TSessionReader& Stream, TLongintList& List) {
  const int32_t n = ReadIntFromFile(Stream);
  Stream.CheckCount("number list", n, 4);
  List.Clear();
  List.SetCapacity(n);
  for (int32_t i = 0; i < n; ++i) List.Add(ReadIntFromFile(Stream));
}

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

std::vector<std::string> ReadCommaListFromFile(TSessionReader& Stream) {
  return DecodeCommaList(ReadStringFromFile(Stream));
}

// ---- Taxa record ----

namespace {

std::string LabelOf(const TOtuInfo& Info) {
  const std::string label = Info.GeographicalInfo ? Info.GeographicalInfo->ZovFileCommandString() : std::string();
  return Trim(label).empty() ? std::string(NoGeographicalInfo) : label;
}

const std::string& ItemOr(const std::vector<std::string>& Items, size_t Index) {
  static const std::string empty;
  return Index < Items.size() ? Items[Index] : empty;
}

// Sets the name, group and labels of a restored taxon.
void FillTaxon(TOtuInfo& Info, const std::string& Name, const std::string& Group, const std::string& Label) {
  Info.SetName(Name);
  if (!Label.empty() && Label != NoGeographicalInfo) {
    try {
      Info.GeographicalInfo->InitFromZovaFileCommandString(Label);
    } catch (const std::exception& E) {
      throw EFileError(fmt::format("The labels of taxon {} cannot be read: {}", Name, E.what()));
    }
  }
  // The group list is the record of the group; a label that names none leaves it.
  if (!Group.empty() || Info.GetGpName().empty()) Info.SetGpName(Group);
  Info.RsvGpName = Info.GetGpName();
  Info.IsOutgroupMember = SameText(Info.GetGpName(), "outgroup");
}

}  // namespace

void WriteOtuInfosToFile(TSessionWriter& Stream, const TAllOtuInfo& Infos, TOtuDataType DataType) {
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
  for (int32_t i = 0; i < n; ++i) WriteBooleanToFile(Stream, Infos.GetOtuInfo(i)->IsUsed);
  // Each row goes out in one write, its values little-endian.
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 8);
  for (int32_t i = 0; i < n; ++i) {
    const TOtuInfo& info = *Infos.GetOtuInfo(i);
    const double* row = info.GetDistRow();
    if (!row) throw EZovaError(fmt::format("Taxon {} has no distances", info.GetName()));
    for (int32_t k = 0; k < n; ++k) {
      uint64_t v = 0;
      std::memcpy(&v, &row[k], sizeof v);
      for (int b = 0; b < 8; ++b)
        bytes[static_cast<size_t>(k) * 8 + static_cast<size_t>(b)] = static_cast<uint8_t>(v >> (8 * b));
    }
    Stream.Write(bytes.data(), bytes.size());
  }
}

void RestoreOtuInfosFromFile(TSessionReader& Stream, TAllOtuInfo& Infos, TOtuDataType DataType, int32_t Version,
                             std::vector<PArrayOfDouble>& Rows) {
  const std::vector<std::string> names = ReadCommaListFromFile(Stream);
  const std::vector<std::string> groups = ReadCommaListFromFile(Stream);
  std::vector<std::string> species, populations, labels;
  if (Version > 1000) {
    species = ReadCommaListFromFile(Stream);
    populations = ReadCommaListFromFile(Stream);
  }
  if (Version > 1011) labels = ReadCommaListFromFile(Stream);
  const int32_t n = static_cast<int32_t>(names.size());
  // Ids and flags, then the rows, must still be in the file.
  Stream.CheckCount("taxa", n, DataType == DataDist ? 5 + 8 * static_cast<int64_t>(n) : 5);
  Infos.SetNoOfOtus(n);
  for (int32_t i = 0; i < n; ++i) {
    auto info = std::make_unique<TOtuInfo>();
    const size_t k = static_cast<size_t>(i);
    FillTaxon(*info, names[k], ItemOr(groups, k), ItemOr(labels, k));
    if (!ItemOr(species, k).empty()) info->SetSpName(species[k]);
    if (!ItemOr(populations, k).empty()) info->SetPopName(populations[k]);
    Infos.SetOtuInfo(i, std::move(info));
  }
  std::vector<uint8_t> seen(static_cast<size_t>(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t id = ReadIntFromFile(Stream);
    if (id < 0 || id >= n || seen[static_cast<size_t>(id)])
      throw EFileError(fmt::format("The data session file is damaged: taxon {} has the input position {}", i + 1, id));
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
    Stream.Read(bytes.data(), bytes.size());
    for (int32_t k = 0; k < n; ++k) {
      uint64_t v = 0;
      for (int b = 0; b < 8; ++b)
        v |= static_cast<uint64_t>(bytes[static_cast<size_t>(k) * 8 + static_cast<size_t>(b)]) << (8 * b);
      std::memcpy(&row[static_cast<size_t>(k)], &v, sizeof v);
    }
    Rows.push_back(std::move(row));
    Infos.GetOtuInfo(i)->SetDistRow(Rows.back().data());
  }
}

// ---- Domain records ----

void WriteDomainInfoToFile(TSessionWriter& Stream, const TDomainInfo& Info) {
  WriteStringToFile(Stream, Info.Name);
  WriteStringToFile(Stream, Info.GeneName);
  WriteBooleanToFile(Stream, Info.IsGene);
  WriteBooleanToFile(Stream, Info.IsCoding);
  WriteIntToFile(Stream, Info.CodonStart);
  WriteIntToFile(Stream, Info.FromSite);
  WriteIntToFile(Stream, Info.ToSite);
  WriteBooleanToFile(Stream, Info.IsUsed);
}

void RestoreDomainInfoFromFile(TSessionReader& Stream, TDomainInfo& Info) {
  Info.Name = ReadStringFromFile(Stream);
  Info.GeneName = ReadStringFromFile(Stream);
  Info.IsGene = ReadBooleanFromFile(Stream);
  Info.IsCoding = ReadBooleanFromFile(Stream);
  Info.CodonStart = ReadIntFromFile(Stream);
  Info.FromSite = ReadIntFromFile(Stream);
  Info.ToSite = ReadIntFromFile(Stream);
  Info.IsUsed = ReadBooleanFromFile(Stream);
  if (Info.CodonStart < 0 || Info.CodonStart > 2)
    throw EFileError(
        fmt::format("The data session file is damaged: {} has the codon start {}", Info.Name, Info.CodonStart + 1));
}

namespace {
// The smallest domain record: two empty strings, three flags, three integers.
constexpr int64_t MinDomainRecordSize = 4 + 4 + 1 + 1 + 4 + 4 + 4 + 1;
}  // namespace

void WriteAllDomainInfoToFile(TSessionWriter& Stream, const TAllDomainInfo& Infos) {
  const auto& items = Infos.DomainInfos();
  int32_t count = 0;
  while (count < static_cast<int32_t>(items.size()) && items[static_cast<size_t>(count)]) ++count;
  WriteIntToFile(Stream, count);
  for (int32_t i = 0; i < count; ++i) WriteDomainInfoToFile(Stream, *items[static_cast<size_t>(i)]);
}

void RestoreAllDomainInfoFromFile(TSessionReader& Stream, TAllDomainInfo& Infos) {
  const int32_t count = ReadIntFromFile(Stream);
  Stream.CheckCount("gene and domain", count, MinDomainRecordSize);
  for (int32_t i = 0; i < count; ++i) {
    auto info = std::make_unique<TDomainInfo>();
    RestoreDomainInfoFromFile(Stream, *info);
    Infos.Add(std::move(info));
  }
}

// ---- Site-mark section ----

namespace {

int32_t CodonIndex(const TDomainInfo& Info, int32_t Site) {
  const TSiteAttr attr = Info.GetCodonSiteAttr(Site);
  if (attr.Contains(zov1stBase)) return 0;
  if (attr.Contains(zov2ndBase)) return 1;
  if (attr.Contains(zov3rdBase)) return 2;
  return -1;
}

char LabelAt(const TAllSiteDomainMark& Marks, int32_t Site) {
  if (const TSiteLabel* label = Marks.GetLabelOverride(Site)) return label->LabelChar;
  return Marks.GetOwnSiteMark(Site);
}

}  // namespace

void WriteSiteDomainMarkToFile(TSessionWriter& Stream, const TAllSiteDomainMark& Marks) {
  const int32_t m = Marks.GetNoOfSites();
  WriteIntToFile(Stream, Marks.GetNoOfDomains());
  for (int32_t s = 0; s < m; ++s) {
    const TDomainInfo* mark = Marks.GetDomainMark(s);
    if (!mark || (s > 0 && Marks.GetDomainMark(s - 1) == mark)) continue;
    int32_t last = s;
    while (last + 1 < m && Marks.GetDomainMark(last + 1) == mark) ++last;
    // The record as this run sees it: a reader marks exactly the stored
    // range, so the range is the run's, and the codon start keeps the frame
    // the record gives the run's sites.
    TDomainInfo run;
    run.Assign(*mark);
    run.FromSite = s;
    run.ToSite = last;
    if (mark->IsCoding) {
      const int32_t index = CodonIndex(*mark, s);
      run.CodonStart = index < 0 ? mark->CodonStart : (3 - index) % 3;
    }
    WriteDomainInfoToFile(Stream, run);
  }
  std::string labels(static_cast<size_t>(m), ' ');
  std::string types;
  std::vector<std::string> typeList;
  auto addType = [&typeList](char c) {
    const std::string t(1, c);
    if (std::find(typeList.begin(), typeList.end(), t) == typeList.end()) typeList.push_back(t);
  };
  for (int32_t i = 0; i < Marks.GetNoOfSiteLabelTypes(); ++i) addType(Marks.GetSiteLabelType(i));
  for (int32_t s = 0; s < m; ++s) {
    const char c = LabelAt(Marks, s);
    labels[static_cast<size_t>(s)] = c == '\0' ? ' ' : c;
    if (c != ' ' && c != '\0') addType(c);
  }
  WriteStringToFile(Stream, labels);
  WriteBooleanToFile(Stream, Marks.IsDirty);
  WriteBooleanToFile(Stream, Marks.UseIndependentSites);
  WriteIntToFile(Stream, Marks.LabelledSiteCount);
  WriteCommaListToFile(Stream, typeList);
}

TSiteMarkSectionInfo RestoreSiteDomainMarkSection(TSessionReader& Stream, int32_t M, TAllSiteDomainMark& Marks,
                                                  TAllDomainInfo& Domains) {
  TSiteMarkSectionInfo info;
  info.RunCount = ReadIntFromFile(Stream);
  Stream.CheckCount("gene and domain run", info.RunCount, MinDomainRecordSize);
  Marks.SetNoOfSites(M);
  std::vector<TDomainInfo*> restored;
  for (int32_t r = 0; r < info.RunCount; ++r) {
    TDomainInfo run;
    RestoreDomainInfoFromFile(Stream, run);
    if (run.FromSite < 0 || run.ToSite < run.FromSite || run.ToSite >= M)
      throw EFileError(fmt::format(
          "The data session file is damaged: the gene or domain \"{}\" covers sites {} to {} of a table of {} sites",
          run.Name, run.FromSite + 1, run.ToSite + 1, M));
    TDomainInfo* target = nullptr;
    for (TDomainInfo* candidate : restored) {
      if (candidate->Name == run.Name && candidate->GeneName == run.GeneName && candidate->IsGene == run.IsGene &&
          candidate->IsCoding == run.IsCoding && candidate->IsUsed == run.IsUsed &&
          (!run.IsCoding || CodonIndex(*candidate, run.FromSite) == CodonIndex(run, run.FromSite))) {
        target = candidate;
        break;
      }
    }
    if (target) {
      // The same record again: this writer stores each run of it; older
      // writers stored its whole range once per run, over the records
      // between its runs, so only sites no record holds yet are its.
      target->FromSite = std::min(target->FromSite, run.FromSite);
      target->ToSite = std::max(target->ToSite, run.ToSite);
      for (int32_t s = run.FromSite; s <= run.ToSite; ++s)
        if (!Marks.GetDomainMark(s)) Marks.SetDomainMark(s, target);
    } else {
      auto record = std::make_unique<TDomainInfo>();
      record->Assign(run);
      target = Domains.Add(std::move(record));
      restored.push_back(target);
      Marks.SetDomainMarks(run.FromSite, run.ToSite, target);
    }
  }
  const std::string labels = ReadStringFromFile(Stream);
  const bool isDirty = ReadBooleanFromFile(Stream);
  Marks.UseIndependentSites = ReadBooleanFromFile(Stream);
  info.LabelledSiteCount = ReadIntFromFile(Stream);
  info.IsDirty = isDirty;
  const std::vector<std::string> types = ReadCommaListFromFile(Stream);
  // The label types in their stored order, before the labels add theirs.
  if (M > 0)
    for (const std::string& t : types) {
      if (t.empty() || t[0] == ' ') continue;
      const char before = Marks.GetOwnSiteMark(0);
      Marks.SetSiteMark(0, t[0]);
      Marks.SetSiteMark(0, before);
    }
  const int32_t n = std::min<int32_t>(M, static_cast<int32_t>(labels.size()));
  for (int32_t s = 0; s < n; ++s)
    if (labels[static_cast<size_t>(s)] != ' ') Marks.SetSiteMark(s, labels[static_cast<size_t>(s)]);
  Marks.IsDirty = false;
  return info;
}

// ---- Writing sessions ----

namespace {

void WriteMagic(TSessionWriter& Stream, const char* Magic) { Stream.Write(Magic, 4); }

void WriteHeader(TSessionWriter& Stream, int32_t Kind) {
  WriteMagic(Stream, SessionPlaceholderMagic);
  WriteIntToFile(Stream, DataSessionVersion);
  WriteIntToFile(Stream, VerifiedTargetPlatform());
  WriteIntToFile(Stream, Kind);
  WriteStringToFile(Stream, DataHost().GetDataTitle());
  WriteStringToFile(Stream, DataHost().GetDataDescr());
}

uint32_t LowAttrBits(const TSiteAttr& Attr) {
  const auto& raw = Attr.Raw();
  return static_cast<uint32_t>(raw[0]) | (static_cast<uint32_t>(raw[1]) << 8) | (static_cast<uint32_t>(raw[2]) << 16) |
         (static_cast<uint32_t>(raw[3]) << 24);
}

}  // namespace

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

void WriteSeqDataSession(TD_InputSeqData& Data, const TSeqExplorerView& View, std::string& Buffer) {
  TSessionWriter w(Buffer);
  WriteHeader(w, SessionKindSequences);

  const TAllOtuInfo* taxa = Data.GetOtuInfos();
  const int32_t n = taxa ? taxa->GetNoOfOtus() : 0;
  if (n < 1) throw EZovaError("There are no taxa to save");
  const TAllSiteDomainMark* marks = Data.GetDomainMarks();
  const int32_t m = marks ? marks->GetNoOfSites() : 0;

  WriteIntToFile(w, 0);
  WriteBooleanToFile(w, Data.GetIsNuc());
  WriteBooleanToFile(w, Data.GetIsCoding());
  WriteBooleanToFile(w, Data.GetIsAmino());
  WriteBooleanToFile(w, View.DispTranslated);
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
  WriteIntToFile(w, static_cast<int32_t>(EnumMemberCount<TSiteAttrType>));
  for (size_t a = 0; a < EnumMemberCount<TSiteAttrType>; ++a)
    WriteIntToFile(w, Data.GetAttrCount(static_cast<TSiteAttrType>(a)));
  for (int32_t i = 0; i < n; ++i) {
    const TOtuInfo& info = *taxa->GetOtuInfo(i);
    const char* seq = info.GetSequence();
    if (!seq && m > 0) throw EZovaError(fmt::format("Taxon {} has no sequence data", info.GetName()));
    if (m > 0) w.Write(seq, static_cast<size_t>(m));
  }
  const char symbols[3] = {Data.GetGapSym(), Data.GetMissSym(), Data.GetIdenSym()};
  w.Write(symbols, 3);
  if (Data.GetIsNuc() && Data.GetIsCoding()) {
    WriteLongintListToFile(w, Data.GetCodonPos1());
    WriteLongintListToFile(w, Data.GetCodonPos2());
    WriteLongintListToFile(w, Data.GetCodonPos3());
  }
  WriteLongintListToFile(w, Data.GetDispTaxaList());
  for (int32_t i = 0; i < n; ++i) WriteBooleanToFile(w, taxa->GetOtuInfo(i)->IsUsed);
  for (int32_t i = 0; i < n; ++i) WriteBooleanToFile(w, taxa->GetOtuInfo(i)->IsHidden);
  for (int32_t i = 0; i < n; ++i) WriteStringToFile(w, LabelOf(*taxa->GetOtuInfo(i)));
  for (int32_t s = 0; s < m; ++s) {
    uint32_t bits = 0;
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
    TAllSiteDomainMark none;
    none.SetNoOfSites(0);
    WriteSiteDomainMarkToFile(w, none);
  }
  WriteStringToFile(w, Data.GetCodeName());
  const std::string table = Data.GetCodeTable();
  WriteStringToFile(w, table.find_first_not_of('\0') == std::string::npos ? std::string() : table);
  int32_t statusSite = 0;
  for (int32_t s = 0; s < m; ++s)
    if (marks->GetDomainMark(s) == View.StatusBarDomain) {
      statusSite = s;
      break;
    }
  WriteIntToFile(w, statusSite);
  WriteIntToFile(w, View.HighlightColor);
  for (bool flag : SeqExplorerViewFlags(View)) WriteBooleanToFile(w, flag);
  WriteStringToFile(w, View.FontName);
  WriteIntToFile(w, View.FontCharset);
  WriteIntToFile(w, View.FontColor);
  WriteIntToFile(w, View.FontSize);
  WriteBooleanToFile(w, View.FontBold);
  WriteBooleanToFile(w, View.FontItalic);
  WriteBooleanToFile(w, View.FontUnderline);
  WriteBooleanToFile(w, View.FontStrikeOut);
  WriteIntToFile(w, static_cast<int32_t>(Data.FSearchResults.size()));
  for (const auto& hit : Data.FSearchResults) {
    WriteIntToFile(w, hit->StartSite);
    WriteIntToFile(w, hit->SeqIndex);
    WriteIntToFile(w, hit->EndSite);
    WriteStringToFile(w, hit->UserMotif);
    WriteStringToFile(w, hit->SearchedMotif);
    WriteStringToFile(w, hit->MatchedText);
  }
  WriteStringToFile(w, View.MotifQuery);
  WriteStringToFile(w, View.NameQuery);
  WriteIntToFile(w, std::max(View.GridRow, 1));
  WriteIntToFile(w, std::max(View.GridCol, 1));
  WriteIntToFile(w, 1);
  const uint8_t jobs = Data.GetJobsPending().Raw()[0];
  w.Write(&jobs, 1);
  WriteMagic(w, SessionMagic);
  w.Overwrite(0, SessionMagic, 4);
}

bool SaveSession(TD_InputSeqData& Data, const std::string& FileName, const TSeqExplorerView* View) {
  const TSeqExplorerView view = View ? *View : CurrentSeqExplorerView(Data);
  auto show = [](const std::string& Msg) { ShowErrorMessage(EZovaError(Msg)); };
  std::string buffer;
  try {
    const double size = static_cast<double>(std::max(Data.GetNoOfSites(), 0)) *
                        static_cast<double>(std::max(Data.GetNoOfTaxa(), 0)) * 1.2;
    buffer.reserve(static_cast<size_t>(std::llround(size)));
  } catch (const std::exception& E) {
    show(fmt::format("Unable to create file \"{}\" : {}", FileName, E.what()));
    return false;
  }
  try {
    WriteSeqDataSession(Data, view, buffer);
    std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
    if (!out) throw EFileError("the file cannot be created");
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.close();
    if (out.fail()) throw EFileError("the file could not be written");
    return true;
  } catch (const EFileError& E) {
    show(std::string("Unable to fully write file, please make sure hard disk is not full : ") + E.what());
  } catch (const std::exception& E) {
    show(std::string("Unable to write file, please try again : ") + E.what());
  }
  return false;
}

// ---- Reading sessions ----

TDataSessionHeader ReadDataSessionHeader(TSessionReader& Stream) {
  TDataSessionHeader header;
  char magic[4] = {0, 0, 0, 0};
  if (Stream.Remaining() < 4) throw EZovaError(MsgNotASessionFile);
  Stream.Read(magic, 4);
  if (std::memcmp(magic, SessionPlaceholderMagic, 4) == 0) throw EZovaError(MsgSessionNotFullySaved);
  if (std::memcmp(magic, SessionMagic, 4) != 0) throw EZovaError(MsgNotASessionFile);
  header.Version = ReadIntFromFile(Stream);
  if (header.Version > 1000) header.Platform = ReadIntFromFile(Stream);
  header.Kind = ReadIntFromFile(Stream);
  header.Title = ReadStringFromFile(Stream);
  header.Description = ReadStringFromFile(Stream);
  if (header.Kind != SessionKindSequences && header.Kind != SessionKindDistances)
    throw EZovaError(MsgUnknownSessionKind);
  return header;
}

void ReadDataSessionEnd(TSessionReader& Stream) {
  char magic[4] = {0, 0, 0, 0};
  if (Stream.Remaining() < 4) throw EZovaError(MsgMissingEndMarker);
  Stream.Read(magic, 4);
  if (std::memcmp(magic, SessionMagic, 4) != 0) throw EZovaError(MsgMissingEndMarker);
}

std::unique_ptr<TSeqDataSessionImage> ReadSeqDataSessionBody(TSessionReader& Stream, int32_t Version,
                                                             const TSequenceBufferAllocator& Allocate) {
  auto image = std::make_unique<TSeqDataSessionImage>();
  TSeqDataSessionImage& im = *image;
  const int32_t reserved = ReadIntFromFile(Stream);
  if (reserved > 0) Stream.Skip(reserved);
  im.IsNuc = ReadBooleanFromFile(Stream);
  im.IsCoding = ReadBooleanFromFile(Stream);
  im.IsAmino = ReadBooleanFromFile(Stream);
  im.Translated = ReadBooleanFromFile(Stream);
  const std::vector<std::string> names = ReadCommaListFromFile(Stream);
  const std::vector<std::string> groups = ReadCommaListFromFile(Stream);
  const int32_t n = static_cast<int32_t>(names.size());
  im.NoOfSites = ReadIntFromFile(Stream);
  im.NoOfSitesUsed = ReadIntFromFile(Stream);
  const int32_t m = ReadIntFromFile(Stream);
  if (m < 0) throw EFileError(fmt::format("The data session file is damaged: it has {} sites", m));
  im.NoOfMarkedSites = m;
  const int32_t counts = ReadIntFromFile(Stream);
  Stream.CheckCount("attribute", counts, 4);
  for (size_t a = 0; a < im.AttrCounts.size(); ++a)
    im.AttrCounts[a] = static_cast<int32_t>(a) < counts ? ReadIntFromFile(Stream) : 0;
  if (counts > static_cast<int32_t>(im.AttrCounts.size()))
    Stream.Skip(4 * static_cast<int64_t>(counts - static_cast<int32_t>(im.AttrCounts.size())));

  // The character data, n rows of m bytes, before any buffer is made.
  Stream.CheckCount("character", static_cast<int64_t>(n) * m, 1);
  std::vector<char*> rows(static_cast<size_t>(n), nullptr);
  for (int32_t i = 0; i < n; ++i) {
    const size_t bytes = static_cast<size_t>(m) + 1;
    char* buffer = nullptr;
    if (Allocate) {
      buffer = Allocate(bytes);
    } else {
      im.OwnedCharData.push_back(std::make_unique<char[]>(bytes));
      buffer = im.OwnedCharData.back().get();
    }
    if (m > 0) Stream.Read(buffer, static_cast<size_t>(m));
    buffer[m] = '\0';
    rows[static_cast<size_t>(i)] = buffer;
  }
  char symbols[3];
  Stream.Read(symbols, 3);
  im.GapSym = symbols[0];
  im.MissSym = symbols[1];
  im.IdenSym = symbols[2];
  if (im.IsNuc && im.IsCoding) {
    im.HasCodonPositions = true;
    ReadLongintListFromFile(Stream, im.CodonPos1);
    ReadLongintListFromFile(Stream, im.CodonPos2);
    ReadLongintListFromFile(Stream, im.CodonPos3);
    for (const TLongintList* list : {&im.CodonPos1, &im.CodonPos2, &im.CodonPos3})
      for (int32_t v : list->Values())
        if (v < 0 || v >= m)
          throw EFileError(fmt::format("The data session file is damaged: codon position at site {} of {}", v + 1, m));
  }
  ReadLongintListFromFile(Stream, im.DispTaxaList);
  for (int32_t v : im.DispTaxaList.Values())
    if (v >= n)
      throw EFileError(fmt::format("The data session file is damaged: display row of taxon {} of {}", v + 1, n));
  std::vector<uint8_t> used(static_cast<size_t>(n)), hidden(static_cast<size_t>(n));
  for (auto& u : used) u = ReadBooleanFromFile(Stream);
  for (auto& h : hidden) h = ReadBooleanFromFile(Stream);
  std::vector<std::string> labels;
  if (Version >= 1012) {
    Stream.CheckCount("taxon label", n, 4);
    for (int32_t i = 0; i < n; ++i) labels.push_back(ReadStringFromFile(Stream));
  }
  im.OtuInfos = std::make_unique<TAllOtuInfo>();
  im.OtuInfos->SetNoOfOtus(n);
  for (int32_t i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    auto info = std::make_unique<TOtuInfo>();
    info->Id = i;
    FillTaxon(*info, names[k], ItemOr(groups, k), ItemOr(labels, k));
    info->IsUsed = used[k] != 0;
    info->IsHidden = hidden[k] != 0;
    info->SetSequence(rows[k]);
    im.OtuInfos->SetOtuInfo(i, std::move(info));
  }
  im.OtuInfos->IsDirty = false;

  Stream.CheckCount("site attribute", m, 4);
  im.SiteAttrs.resize(static_cast<size_t>(m));
  for (int32_t s = 0; s < m; ++s) {
    const uint32_t bits = static_cast<uint32_t>(ReadIntFromFile(Stream));
    std::array<uint8_t, TSiteAttr::ByteSize> raw{};
    for (int b = 0; b < 4; ++b) raw[static_cast<size_t>(b)] = static_cast<uint8_t>(bits >> (8 * b));
    im.SiteAttrs[static_cast<size_t>(s)] = TSiteAttr::FromRaw(raw, 32);
  }
  im.NoOfCodonSitesUsed = ReadIntFromFile(Stream);
  im.DomainInfos = std::make_unique<TAllDomainInfo>();
  im.DomainMarks = std::make_unique<TAllSiteDomainMark>();
  im.SiteMarkInfo = RestoreSiteDomainMarkSection(Stream, m, *im.DomainMarks, *im.DomainInfos);
  im.CodeName = ReadStringFromFile(Stream);
  im.CodeTable = ReadStringFromFile(Stream);
  if (!im.CodeTable.empty() && im.CodeTable.size() != 64)
    throw EFileError(
        fmt::format("The data session file is damaged: its genetic code has {} letters", im.CodeTable.size()));
  im.StatusBarDomainSite = ReadIntFromFile(Stream);
  if (im.StatusBarDomainSite < 0 || im.StatusBarDomainSite >= std::max(m, 1)) im.StatusBarDomainSite = 0;
  im.HighlightColor = ReadIntFromFile(Stream);
  for (size_t f = 0; f < im.ViewFlags.size(); ++f) {
    if (f == 9 && Version < 1013) continue;  // flag 10 arrived with version 1013
    im.ViewFlags[f] = ReadBooleanFromFile(Stream);
  }
  im.FontName = ReadStringFromFile(Stream);
  im.FontCharset = ReadIntFromFile(Stream);
  im.FontColor = ReadIntFromFile(Stream);
  im.FontSize = ReadIntFromFile(Stream);
  for (bool& style : im.FontStyles) style = ReadBooleanFromFile(Stream);
  const int32_t hits = ReadIntFromFile(Stream);
  Stream.CheckCount("motif hit", hits, 24);
  for (int32_t h = 0; h < hits; ++h) {
    auto hit = std::make_unique<TSearchResult>();
    hit->StartSite = ReadIntFromFile(Stream);
    hit->SeqIndex = ReadIntFromFile(Stream);
    hit->EndSite = ReadIntFromFile(Stream);
    hit->UserMotif = ReadStringFromFile(Stream);
    hit->SearchedMotif = ReadStringFromFile(Stream);
    hit->MatchedText = ReadStringFromFile(Stream);
    im.SearchResults.push_back(std::move(hit));
  }
  im.MotifQuery = ReadStringFromFile(Stream);
  im.NameQuery = ReadStringFromFile(Stream);
  im.GridRow = ReadIntFromFile(Stream);
  im.GridCol = ReadIntFromFile(Stream);
  const int32_t jobsLength = ReadIntFromFile(Stream);
  Stream.CheckCount("pending jobs", jobsLength, 1);
  if (jobsLength > 0) {
    uint8_t jobs = 0;
    Stream.Read(&jobs, 1);
    im.JobsPending = TToJobsPending::FromRaw(&jobs, EnumMemberCount<TToDoSvType>);
    Stream.Skip(jobsLength - 1);
  }
  return image;
}

TDistDataSession ReadDistDataSessionBody(TSessionReader& Stream, int32_t Version) {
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
  view.DecimalPlaces = ReadIntFromFile(Stream);
  view.IntegerPartWidth = ReadIntFromFile(Stream);
  view.FontName = ReadStringFromFile(Stream);
  view.FontCharset = ReadIntFromFile(Stream);
  view.FontSize = ReadIntFromFile(Stream);
  ReadIntFromFile(Stream);  // reserved
  session.Data->ComputeMaximumDistance();
  return session;
}

TDataSessionContents ReadDataSessionFile(const std::string& FileName, const TSequenceBufferAllocator& Allocate) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError("Unable to open the data session file \"" + FileName + "\"");
  TSessionReader stream(in);
  TDataSessionContents contents;
  contents.Header = ReadDataSessionHeader(stream);
  if (contents.Header.Kind == SessionKindSequences) {
    contents.Sequences = ReadSeqDataSessionBody(stream, contents.Header.Version, Allocate);
  } else {
    contents.Distances = std::make_unique<TDistDataSession>(ReadDistDataSessionBody(stream, contents.Header.Version));
  }
  ReadDataSessionEnd(stream);
  return contents;
}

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
  for (int i = 0; i < 7; ++i) {
    *exclusive[i] = f[ExclusiveFlag[i]] && View.CurAttrDisp == zovNone;
    if (*exclusive[i]) View.CurAttrDisp = ExclusiveAttr[i];
  }
  View.HighlightLabelled = f[9];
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
  View.GridRow = std::max(Image.GridRow, 1);
  View.GridCol = std::max(Image.GridCol, 1);
  View.StatusBarDomain = Image.DomainMarks && Image.NoOfMarkedSites > 0
                             ? Image.DomainMarks->GetDomainMark(Image.StatusBarDomainSite)
                             : nullptr;
}

}  // namespace zova
