#include "common/zova_ini_file.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// Blanks and control characters at both ends go, as in every ini line.
std::string TrimIni(std::string_view S) {
  size_t b = 0;
  size_t e = S.size();
  while (b < e && static_cast<unsigned char>(S[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
  return std::string(S.substr(b, e - b));
}

bool SameName(std::string_view A, std::string_view B, bool CaseSensitive) {
  return CaseSensitive ? A == B : SameText(A, B);
}

bool Findable(std::string_view Name) { return !Name.empty() && !IsIniComment(Name); }

// One pair of matching double or single quotes around a value goes.
std::string MaybeUnquoted(const std::string& V, bool StripQuotes) {
  if (StripQuotes && V.size() >= 2 && (V.front() == '"' || V.front() == '\'') && V.back() == V.front())
    return V.substr(1, V.size() - 2);
  return V;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

bool IsIniComment(std::string_view S) { return !S.empty() && S.front() == IniCommentChar; }
bool IniCharToBool(char C) { return C == '1'; }
char IniBoolToChar(bool B) { return B ? '1' : '0'; }

// ---- Key and section lists ----

TZovaIniFileKey* TZovaIniFileKeyList::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)].get();
}

TZovaIniFileKey* TZovaIniFileKeyList::Add(std::string Ident, std::string Value) {
  FItems.push_back(std::make_unique<TZovaIniFileKey>(std::move(Ident), std::move(Value)));
  return FItems.back().get();
}

void TZovaIniFileKeyList::Remove(const TZovaIniFileKey* Key) {
  auto it = std::find_if(FItems.begin(), FItems.end(), [Key](const auto& k) { return k.get() == Key; });
  if (it != FItems.end()) FItems.erase(it);
}

void TZovaIniFileKeyList::Clear() {
  while (!FItems.empty()) FItems.pop_back();
}

TZovaIniFileKey* TZovaIniFileKeyList::KeyByName(std::string_view Name, bool CaseSensitive) const {
  if (!Findable(Name)) return nullptr;
  for (const auto& k : FItems)
    if (SameName(k->Ident, Name, CaseSensitive)) return k.get();
  return nullptr;
}

TZovaIniFileSection::TZovaIniFileSection(std::string_view AName) : FName(TrimIni(AName)) {}

bool TZovaIniFileSection::Empty() const {
  for (int32_t i = 0; i < FKeyList.Count(); ++i)
    if (!FKeyList.GetItem(i)->IsComment()) return false;
  return true;
}

TZovaIniFileSection* TZovaIniFileSectionList::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)].get();
}

TZovaIniFileSection* TZovaIniFileSectionList::Add(std::string_view Name) {
  FItems.push_back(std::make_unique<TZovaIniFileSection>(Name));
  return FItems.back().get();
}

void TZovaIniFileSectionList::Remove(const TZovaIniFileSection* Section) {
  auto it = std::find_if(FItems.begin(), FItems.end(), [Section](const auto& s) { return s.get() == Section; });
  if (it != FItems.end()) FItems.erase(it);
}

void TZovaIniFileSectionList::Clear() {
  while (!FItems.empty()) FItems.pop_back();
}

TZovaIniFileSection* TZovaIniFileSectionList::SectionByName(std::string_view Name, bool CaseSensitive) const {
  if (!Findable(Name)) return nullptr;
  for (const auto& s : FItems)
    if (SameName(s->Name(), Name, CaseSensitive)) return s.get();
  return nullptr;
}

// ---- Typed values over ReadString and WriteString ----

TZovaCustomIniFile::TZovaCustomIniFile(std::string FileName, bool EscapeLineFeeds)
    : FFileName(std::move(FileName)), FEscapeLineFeeds(EscapeLineFeeds) {}

bool TZovaCustomIniFile::SectionExists(const std::string& Section) const {
  const TZovaIniFileSection* s = FSectionList.SectionByName(Section, FCaseSensitive);
  return s && !s->Empty();
}

bool TZovaCustomIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
  const TZovaIniFileSection* s = FSectionList.SectionByName(Section, FCaseSensitive);
  return s && s->KeyList().KeyByName(Ident, FCaseSensitive);
}

int32_t TZovaCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const {
  int32_t v = 0;
  return TryStrToInt(ReadString(Section, Ident, ""), v) ? v : Default;
}

void TZovaCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

bool TZovaCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
  const std::string s = ReadString(Section, Ident, "");
  return s.empty() ? Default : IniCharToBool(s.front());
}

void TZovaCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, std::string(1, IniBoolToChar(Value)));
}

double TZovaCustomIniFile::ReadFloat(const std::string& Section, const std::string& Ident, double Default) const {
  double v = 0;
  return TryStrToFloat(ReadString(Section, Ident, ""), v) ? v : Default;
}

void TZovaCustomIniFile::WriteFloat(const std::string& Section, const std::string& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

TDateTime TZovaCustomIniFile::ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default) const {
  TDateTime v = 0;
  return TryStrToDate(ReadString(Section, Ident, ""), v) ? v : Default;
}

TDateTime TZovaCustomIniFile::ReadDateTime(const std::string& Section, const std::string& Ident,
                                           TDateTime Default) const {
  TDateTime v = 0;
  return TryStrToDateTime(ReadString(Section, Ident, ""), v) ? v : Default;
}

TDateTime TZovaCustomIniFile::ReadTime(const std::string& Section, const std::string& Ident, TDateTime Default) const {
  TDateTime v = 0;
  return TryStrToTime(ReadString(Section, Ident, ""), v) ? v : Default;
}

void TZovaCustomIniFile::WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateToStr(Value));
}

void TZovaCustomIniFile::WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateTimeToStr(Value));
}

void TZovaCustomIniFile::WriteTime(const std::string& Section, const std::string& Ident, TDateTime Value) {
  WriteString(Section, Ident, TimeToStr(Value));
}

int32_t TZovaCustomIniFile::ReadBinaryStream(const std::string& Section, const std::string& Name,
                                             std::ostream& Target) const {
  const std::string hex = ReadString(Section, Name, "");
  const size_t n = hex.size() / 2;
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    const int hi = HexDigit(hex[2 * i]);
    const int lo = HexDigit(hex[2 * i + 1]);
    bytes[i] = (hi < 0 || lo < 0) ? '\0' : static_cast<char>(hi * 16 + lo);
  }
  Target.write(bytes.data(), static_cast<std::streamsize>(n));
  return static_cast<int32_t>(n);
}

void TZovaCustomIniFile::WriteBinaryStream(const std::string& Section, const std::string& Name, std::istream& Source) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  Source.clear();
  Source.seekg(0);
  std::string hex;
  for (auto it = std::istreambuf_iterator<char>(Source); it != std::istreambuf_iterator<char>(); ++it) {
    const auto b = static_cast<unsigned char>(*it);
    hex += Digits[b >> 4];
    hex += Digits[b & 15];
  }
  WriteString(Section, Name, hex);
}

// ---- The store ----

TZovaIniFile::TZovaIniFile(const std::string& FileName, bool EscapeLineFeeds)
    : TZovaCustomIniFile(FileName, EscapeLineFeeds) {
  FStripQuotes = true;
  LoadFile(FileName);
}

TZovaIniFile::TZovaIniFile(const std::string& FileName, bool EscapeLineFeeds, TCachingTag)
    : TZovaCustomIniFile(FileName, EscapeLineFeeds) {
  FCacheUpdates = true;
  LoadFile(FileName);
}

TZovaIniFile::TZovaIniFile(std::istream& Stream, bool EscapeLineFeeds)
    : TZovaCustomIniFile(std::string(), EscapeLineFeeds), FStream(&Stream) {
  TStringList lines;
  lines.LoadFromStream(Stream);
  FillSectionList(lines);
}

TZovaIniFile::~TZovaIniFile() {
  if (FDirty && FCacheUpdates) {
    try {
      UpdateFile();
    } catch (...) {
      // Nothing can be reported from here; the caller chose to cache.
    }
  }
}

void TZovaIniFile::LoadFile(const std::string& FileName) {
  std::error_code ec;
  if (FileName.empty() || !std::filesystem::exists(FileName, ec)) {
    FSectionList.Clear();
    return;
  }
  TStringList lines;
  lines.LoadFromFile(FileName);
  FillSectionList(lines);
}

void TZovaIniFile::FillSectionList(const TStringList& Lines) {
  FSectionList.Clear();
  std::vector<std::string> lines = Lines.ToVector();
  if (FEscapeLineFeeds && lines.size() >= 2) {
    // Upwards, so that a chain of continued lines ends up as one line.
    for (size_t i = lines.size() - 1; i-- > 0;) {
      if (!lines[i].empty() && lines[i].back() == IniLineContinuation) {
        lines[i].pop_back();
        lines[i] += lines[i + 1];
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i + 1));
      }
    }
  }
  TZovaIniFileSection* section = nullptr;
  for (const std::string& raw : lines) {
    const std::string line = TrimIni(raw);
    if (line.empty()) continue;
    if (IsIniComment(line) && !section) {
      section = FSectionList.Add(line);
      continue;
    }
    if (line.front() == IniSectionStart && line.back() == IniSectionEnd && line.size() >= 2) {
      section = FSectionList.Add(line.substr(1, line.size() - 2));
      continue;
    }
    if (!section) continue;
    if (IsIniComment(line)) {
      section->KeyList().Add(line, std::string());
      continue;
    }
    const size_t eq = line.find(IniSeparator);
    if (eq == std::string::npos)
      section->KeyList().Add(std::string(), line);
    else
      section->KeyList().Add(TrimIni(std::string_view(line).substr(0, eq)),
                             TrimIni(std::string_view(line).substr(eq + 1)));
  }
}

std::string TZovaIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                     const std::string& Default) const {
  const TZovaIniFileSection* s = FSectionList.SectionByName(Section, FCaseSensitive);
  const TZovaIniFileKey* k = s ? s->KeyList().KeyByName(Ident, FCaseSensitive) : nullptr;
  if (!k) return Default;
  return MaybeUnquoted(k->Value, FStripQuotes);
}

void TZovaIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  if (!Section.empty() && !Ident.empty()) {
    TZovaIniFileSection* s = FSectionList.SectionByName(Section, FCaseSensitive);
    if (!s) s = FSectionList.Add(Section);
    if (TZovaIniFileKey* k = s->KeyList().KeyByName(Ident, FCaseSensitive))
      k->Value = Value;
    else
      s->KeyList().Add(Ident, Value);
  }
  MaybeUpdateFile();
}

void TZovaIniFile::ReadSection(const std::string& Section, TStringList& Strings) const {
  Strings.Clear();
  const TZovaIniFileSection* s = FSectionList.SectionByName(Section, FCaseSensitive);
  if (!s) return;
  for (int32_t i = 0; i < s->KeyList().Count(); ++i) {
    const TZovaIniFileKey* k = s->KeyList().GetItem(i);
    if (!k->IsComment()) Strings.Add(k->Ident + IniSeparator + k->Value);
  }
}

void TZovaIniFile::ReadSectionRaw(const std::string& Section, TStringList& Strings) const {
  Strings.Clear();
  const TZovaIniFileSection* s = FSectionList.SectionByName(Section, FCaseSensitive);
  if (!s) return;
  for (int32_t i = 0; i < s->KeyList().Count(); ++i) {
    const TZovaIniFileKey* k = s->KeyList().GetItem(i);
    if (k->IsComment()) continue;
    Strings.Add(k->Ident.empty() ? k->Value : k->Ident + IniSeparator + k->Value);
  }
}

void TZovaIniFile::ReadSections(TStringList& Strings) const {
  Strings.Clear();
  for (int32_t i = 0; i < FSectionList.Count(); ++i) {
    const TZovaIniFileSection* s = FSectionList.GetItem(i);
    if (!IsIniComment(s->Name())) Strings.Add(s->Name());
  }
}

void TZovaIniFile::ReadSectionValues(const std::string& Section, TStringList& Strings) const {
  Strings.Clear();
  const TZovaIniFileSection* s = FSectionList.SectionByName(Section, FCaseSensitive);
  if (!s) return;
  for (int32_t i = 0; i < s->KeyList().Count(); ++i) {
    const TZovaIniFileKey* k = s->KeyList().GetItem(i);
    const std::string v = MaybeUnquoted(k->Value, FStripQuotes);
    Strings.Add(k->Ident.empty() ? v : k->Ident + IniSeparator + v);
  }
}

void TZovaIniFile::EraseSection(const std::string& Section) {
  const TZovaIniFileSection* s = FSectionList.SectionByName(Section, FCaseSensitive);
  if (!s) return;
  FSectionList.Remove(s);
  MaybeUpdateFile();
}

void TZovaIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  TZovaIniFileSection* s = FSectionList.SectionByName(Section, FCaseSensitive);
  const TZovaIniFileKey* k = s ? s->KeyList().KeyByName(Ident, FCaseSensitive) : nullptr;
  if (!k) return;
  s->KeyList().Remove(k);
  MaybeUpdateFile();
}

void TZovaIniFile::DeleteSection(const TZovaIniFileSection* Section) { FSectionList.Remove(Section); }

void TZovaIniFile::MaybeDeleteSection(const TZovaIniFileSection* Section) {
  if (Section && Section->Empty()) DeleteSection(Section);
}

TStringList TZovaIniFile::BuildLines(bool BlankAfterComments) const {
  TStringList lines;
  for (int32_t i = 0; i < FSectionList.Count(); ++i) {
    const TZovaIniFileSection* s = FSectionList.GetItem(i);
    const bool commentBlock = IsIniComment(s->Name());
    lines.Add(commentBlock ? s->Name() : IniSectionStart + s->Name() + IniSectionEnd);
    for (int32_t j = 0; j < s->KeyList().Count(); ++j) {
      const TZovaIniFileKey* k = s->KeyList().GetItem(j);
      lines.Add(k->IsComment() ? k->Ident : k->Ident + IniSeparator + k->Value);
    }
    if (i < FSectionList.Count() - 1 && (BlankAfterComments || !commentBlock)) lines.Add(std::string());
  }
  return lines;
}

void TZovaIniFile::UpdateFile() {
  const TStringList lines = BuildLines(false);
  if (!TrimIni(FFileName).empty()) {
    lines.SaveToFile(FFileName);
  } else if (FStream) {
    auto* out = dynamic_cast<std::ostream*>(FStream);
    if (out) {
      lines.SaveToStream(*out);
      out->flush();
      if (!*out) throw EFileError("Error writing the settings to their stream");
    }
  }
  FillSectionList(lines);
  FDirty = false;
}

void TZovaIniFile::MaybeUpdateFile() {
  if (FCacheUpdates)
    FDirty = true;
  else
    UpdateFile();
}

void TZovaIniFile::SetCacheUpdates(bool Value) {
  if (FCacheUpdates && !Value && FDirty) UpdateFile();
  FCacheUpdates = Value;
}

// ---- The caching store ----

TZovaMemIniFile::TZovaMemIniFile(const std::string& FileName, bool EscapeLineFeeds)
    : TZovaIniFile(FileName, EscapeLineFeeds, TCachingTag{}) {}

void TZovaMemIniFile::Clear() { FSectionList.Clear(); }

void TZovaMemIniFile::GetStrings(TStringList& List) const { List.AddStrings(BuildLines(true)); }

void TZovaMemIniFile::SetStrings(const TStringList& List) { FillSectionList(List); }

void TZovaMemIniFile::Rename(const std::string& FileName, bool Reload) {
  FFileName = FileName;
  FStream = nullptr;
  if (!Reload) return;
  TStringList lines;
  lines.LoadFromFile(FileName);
  FillSectionList(lines);
}

}  // namespace zova
