#pragma once
// The program's own ini store: "[Section]" headers, "Name=Value" lines and
// ";" comment lines, held in memory as ordered sections of ordered entries
// and written back whole.
//
// Parsing never fails: every line is trimmed (blanks and control characters),
// blank lines are skipped, comment lines before the first section form a
// leading comment block (a pseudo-section named by its first line), other
// lines before the first section are dropped, a line without "=" inside a
// section becomes an entry with an empty ident. Repeated section names and
// idents are kept; lookups find the first. Names compare ignoring the case of
// A to Z unless CaseSensitive is set; an empty name or one beginning with ";"
// is never found.
//
// Writing: a store over a file name rewrites the file after every change
// (WriteString, EraseSection, DeleteKey) unless updates are cached; a caching
// store (TZovaMemIniFile, or SetCacheUpdates(true)) only marks itself dirty
// and writes in UpdateFile, when caching is switched off, or when destroyed
// (where a failed write is ignored). After a write the store re-reads what it
// wrote, so values come back trimmed. A write that cannot be saved raises
// EFileError and keeps the change in memory (a caching store stays dirty).
// A store over a stream writes at the stream's current position when the
// stream can be written, else nothing.
//
// Values are stored unchanged (no quoting, no escaping). Integers are
// decimal, booleans "1"/"0" (read as true when the first character is "1"),
// floats the shortest text of FloatToStr, dates "yyyy-mm-dd", times
// "hh:nn:ss", binary data two upper-case hex digits per byte. A value that
// does not convert reads as the default.
//
// One thread at a time.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"
#include "common/string_list.h"

namespace zova {

inline constexpr char IniCommentChar = ';';
inline constexpr char IniSeparator = '=';
inline constexpr char IniSectionStart = '[';
inline constexpr char IniSectionEnd = ']';
inline constexpr char IniLineContinuation = '\\';

// True for a text that is not empty and begins with ";".
bool IsIniComment(std::string_view S);
// True only for "1".
bool IniCharToBool(char C);
char IniBoolToChar(bool B);

// One entry; a comment line keeps its whole text as Ident and an empty Value.
struct TZovaIniFileKey {
  TZovaIniFileKey(std::string AIdent, std::string AValue) : Ident(std::move(AIdent)), Value(std::move(AValue)) {}
  bool IsComment() const { return IsIniComment(Ident); }
  std::string Ident;
  std::string Value;
};

// The entries of one section in file order; owns them.
class TZovaIniFileKeyList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // nullptr outside 0..Count-1.
  TZovaIniFileKey* GetItem(int32_t Index) const;
  TZovaIniFileKey* Add(std::string Ident, std::string Value);
  // Removes and frees Key; nothing when it is not in the list.
  void Remove(const TZovaIniFileKey* Key);
  // Frees the entries from the last to the first.
  void Clear();
  // The first non-comment entry named Name; nullptr when none.
  TZovaIniFileKey* KeyByName(std::string_view Name, bool CaseSensitive) const;

 private:
  std::vector<std::unique_ptr<TZovaIniFileKey>> FItems;
};

class TZovaIniFileSection {
 public:
  // The name is stored trimmed of blanks and control characters.
  explicit TZovaIniFileSection(std::string_view AName);
  const std::string& Name() const { return FName; }
  TZovaIniFileKeyList& KeyList() { return FKeyList; }
  const TZovaIniFileKeyList& KeyList() const { return FKeyList; }
  // True when every entry is a comment (also when there is none).
  bool Empty() const;

 private:
  std::string FName;
  TZovaIniFileKeyList FKeyList;
};

// The sections in file order; owns them.
class TZovaIniFileSectionList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TZovaIniFileSection* GetItem(int32_t Index) const;
  TZovaIniFileSection* Add(std::string_view Name);
  void Remove(const TZovaIniFileSection* Section);
  void Clear();
  // The first section named Name; nullptr when none (always for a name that
  // is empty or begins with ";").
  TZovaIniFileSection* SectionByName(std::string_view Name, bool CaseSensitive) const;

 private:
  std::vector<std::unique_ptr<TZovaIniFileSection>> FItems;
};

class TZovaCustomIniFile {
 public:
  TZovaCustomIniFile(std::string FileName, bool EscapeLineFeeds);
  virtual ~TZovaCustomIniFile() = default;
  TZovaCustomIniFile(const TZovaCustomIniFile&) = delete;
  TZovaCustomIniFile& operator=(const TZovaCustomIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }
  bool EscapeLineFeeds() const { return FEscapeLineFeeds; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  // Whether ReadString unwraps a value enclosed in matching quotes.
  bool StripQuotes() const { return FStripQuotes; }
  void SetStripQuotes(bool Value) { FStripQuotes = Value; }

  // True when the section exists and holds more than comments.
  virtual bool SectionExists(const std::string& Section) const;
  virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const = 0;
  virtual void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) = 0;
  virtual int32_t ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) const;
  virtual void WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value);
  // A missing or empty value gives Default; otherwise true when it begins with "1".
  virtual bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
  virtual void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  virtual TDateTime ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default) const;
  virtual TDateTime ReadDateTime(const std::string& Section, const std::string& Ident, TDateTime Default) const;
  virtual double ReadFloat(const std::string& Section, const std::string& Ident, double Default) const;
  virtual TDateTime ReadTime(const std::string& Section, const std::string& Ident, TDateTime Default) const;
  // Appends the bytes of a hex value to Target at its position and returns
  // their number (0 for a missing value). A pair that is not hex gives 0; an
  // odd last digit is ignored.
  virtual int32_t ReadBinaryStream(const std::string& Section, const std::string& Name, std::ostream& Target) const;
  virtual void WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value);
  virtual void WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value);
  virtual void WriteFloat(const std::string& Section, const std::string& Ident, double Value);
  virtual void WriteTime(const std::string& Section, const std::string& Ident, TDateTime Value);
  // Stores the whole of Source (from its start, whatever its position) as hex.
  virtual void WriteBinaryStream(const std::string& Section, const std::string& Name, std::istream& Source);
  virtual void ReadSection(const std::string& Section, TStringList& Strings) const = 0;
  virtual void ReadSections(TStringList& Strings) const = 0;
  virtual void ReadSectionValues(const std::string& Section, TStringList& Strings) const = 0;
  virtual void EraseSection(const std::string& Section) = 0;
  virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
  virtual void UpdateFile() = 0;
  // True when the entry exists; comment entries never match.
  virtual bool ValueExists(const std::string& Section, const std::string& Ident) const;

  const TZovaIniFileSectionList& Sections() const { return FSectionList; }

 protected:
  std::string FFileName;
  TZovaIniFileSectionList FSectionList;
  bool FEscapeLineFeeds;
  bool FCaseSensitive = false;
  bool FStripQuotes = false;
};

class TZovaIniFile : public TZovaCustomIniFile {
 public:
  // Loads FileName when it exists (a missing file gives an empty store; one
  // that exists but cannot be read raises EFileError). Strip-quotes on.
  TZovaIniFile(const std::string& FileName, bool EscapeLineFeeds);
  // Loads the lines from Stream's current position; keeps Stream (not owned)
  // for UpdateFile. Strip-quotes off.
  TZovaIniFile(std::istream& Stream, bool EscapeLineFeeds);
  // A dirty caching store writes itself; errors are ignored.
  ~TZovaIniFile() override;

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) const override;
  // Sets or appends the entry (ignored for an empty section or ident), then
  // writes the file unless updates are cached, also when it was ignored.
  void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) override;
  // Non-comment entries as "ident=value" (quotes kept).
  void ReadSection(const std::string& Section, TStringList& Strings) const override;
  // Non-comment entries as "ident=value", or the value alone for an empty ident.
  void ReadSectionRaw(const std::string& Section, TStringList& Strings) const;
  // Names of all sections but the leading comment block, repeats included.
  void ReadSections(TStringList& Strings) const override;
  // Every entry, comments included: "ident=" + value (quotes stripped when
  // the flag is on), or the value alone for an empty ident.
  void ReadSectionValues(const std::string& Section, TStringList& Strings) const override;
  // Removes the first section of that name; nothing (no write) when missing.
  void EraseSection(const std::string& Section) override;
  // Removes the first matching entry; nothing (no write) when none.
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  // Writes the whole store to the file, else to the stream, then re-reads it.
  void UpdateFile() override;

  bool CacheUpdates() const { return FCacheUpdates; }
  bool Dirty() const { return FDirty; }
  // Switching caching off while dirty writes the store first.
  void SetCacheUpdates(bool Value);
  // Remove Section from the store without writing; MaybeDeleteSection only
  // when it holds nothing but comments.
  void DeleteSection(const TZovaIniFileSection* Section);
  void MaybeDeleteSection(const TZovaIniFileSection* Section);

  // Replaces the store by the parse of Lines.
  void FillSectionList(const TStringList& Lines);

 protected:
  struct TCachingTag {};
  // For TZovaMemIniFile: strip-quotes off and caching on from the start.
  TZovaIniFile(const std::string& FileName, bool EscapeLineFeeds, TCachingTag);

  void LoadFile(const std::string& FileName);
  void MaybeUpdateFile();
  // The file text as lines; BlankAfterComments adds the blank line after the
  // leading comment block too.
  TStringList BuildLines(bool BlankAfterComments) const;

  std::istream* FStream = nullptr;
  bool FCacheUpdates = false;
  bool FDirty = false;
};

// A store that caches every change until UpdateFile or destruction.
class TZovaMemIniFile : public TZovaIniFile {
 public:
  TZovaMemIniFile(const std::string& FileName, bool EscapeLineFeeds);
  // Removes all sections; no write.
  void Clear();
  // Appends the file text lines, a blank line after every section but the last.
  void GetStrings(TStringList& List) const;
  void SetStrings(const TStringList& List);
  // Sets the file name and drops the stream; with Reload loads that file
  // (EFileError when it does not exist).
  void Rename(const std::string& FileName, bool Reload);
};

}  // namespace zova
