#pragma once
// TTokenizer: the character-level reader under every reader of the program's
// own text data format (files that begin with "#zova"). It reads a file, or
// lines held in memory, through a window; splits the text into tokens under
// a mode the caller switches; tracks line and column; reads bracketed
// comments and terminated strings; checks "variable=value" assignments
// against the keyword file; reads the "!Format" statement (handing every
// assignment to its descendant); keeps the title, description, data type,
// layout and the missing, identical and gap symbols; moves a progress gauge
// and honours a stop request while it reads; and raises parse errors that
// name the line. Its descendants read sequence files (TLexSeq) and distance
// files (TLexDist). Taxon labels are read here too (taxon_labels.cpp).
//
// Token kinds: 0 at the end of the data, 1 for a symbol, otherwise the
// delimiter itself: ! " # ; = [ ] { }. A delimiter is always a token of its own.
//
// The window is 100,000 bytes; a token longer than the window widens it, so
// a line of any length reads (a long sequence on one line is ordinary data).
// Lines end with LF, CR LF or CR alone; each counts once.

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/errors.h"
#include "common/token_codes.h"
#include "formats/taxon_labels.h"

namespace zova {

class IRuntimeProgress;
class TStringList;

// The help context of the own-format readers' parse errors.
inline constexpr int32_t HC_OwnFormatParseError = 4525;

// A syntax or content error of an own-format file. The message already ends
// with " (in line N)"; Line is that 1-based line, Column the 0-based column
// of the scan position (-1 when unknown).
class EOwnFormatParseError : public EZovaError {
 public:
  EOwnFormatParseError(const std::string& Msg, int32_t ALine, int32_t AColumn)
      : EZovaError(Msg, HC_OwnFormatParseError), Line(ALine), Column(AColumn) {}
  const char* ClassName() const override { return "EParserError"; }
  int32_t Line;
  int32_t Column;
};

// Token kinds that are not delimiters.
inline constexpr char toEOF = 0;
inline constexpr char toSymbol = 1;

// Token modes.
inline constexpr char tmGeneral = 0;  // word characters - . 0-9 A-Z a-z
inline constexpr char tmWord = 1;     // a letter, then letters and digits
inline constexpr char tmNumber = '0';
inline constexpr char tmChar = 'c';
inline constexpr char tmName = 'o';

class TTokenizer : public TOtuLabelFields, public TTaxonLabelLists {
 public:
  static constexpr size_t DefaultWindowSize = 100000;
  // The format handlers the descendants install.
  using TOptionHandler = std::function<void(const std::string& Variable, const std::string& Value)>;
  using TDefaultsHandler = std::function<void()>;

  TTokenizer();
  virtual ~TTokenizer();
  TTokenizer(const TTokenizer&) = delete;
  TTokenizer& operator=(const TTokenizer&) = delete;

  // ---- Set-up (in this order) ----
  // Loads the keyword file: lines "name=type" (type int, char, name, bool, or
  // a list ",a,b,c,"); blank lines and lines starting with ";" are skipped.
  // Adds "Keywords=" + FileName to FInfo. Raises EFileError when it cannot
  // be read.
  void SetKeywords(const std::string& FileName);
  // The same from lines held in memory.
  void SetKeywordLines(const std::vector<std::string>& Lines);
  // Opens FileName for reading; raises EFileError when it cannot. FInfo is
  // cleared and gets "Filename=" + FileName.
  void SetDataFile(const std::string& FileName);
  // Reads the lines, each followed by a line break; FInfo gets "Filename=none".
  void SetDataFromStringList(const std::vector<std::string>& Lines);
  void SetDataFromStringList(const TStringList& Lines);
  // Reads Text as it stands (tests and callers holding a whole file).
  void SetDataFromText(std::string Text);
  // Takes the progress window's gauge (set to 0 here).
  void SetRuntimeProgress(IRuntimeProgress* Progress);
  // Stop asks the stop button; while it answers true reading stops with
  // "User aborted process...".
  void SetStopButton(std::function<bool()> Stop);
  // Caption receives the status texts ("Reading Format statement"); cleared here.
  void SetProgressCaption(std::function<void(const std::string&)> Caption);
  // Only for tests: a smaller window exercises the refills.
  void SetWindowSize(size_t Bytes);

  // ---- Scanning ----
  // Restarts at the beginning of the data: the window is emptied and filled
  // from the start of the source, line 1.
  void Unwind();
  char NextToken();
  std::string TokenString() const { return std::string(TokenView()); }
  std::string_view TokenView() const;
  bool TokenSymbolIs(std::string_view S) const;
  // Raises "Symbol Expected" unless TokenSymbolIs(S).
  void CheckTokenSymbol(std::string_view S);
  // Every character is '-', '.' or a digit (true for the empty text).
  static bool TokenSymbolIsFloat(std::string_view S);
  // The token as a decimal number; raises a parse error naming the text and
  // the line when it does not convert.
  long double TokenFloat();
  int32_t TokenInt();
  long double TokenAsFloat();
  int32_t TokenAsInt();
  // Raises "Identifier Expected" (kind 1), "String Expected" (2, 5), "Number
  // Expected" (3, 4) or "Char Expected" unless the current kind is Kind.
  void CheckToken(char Kind);
  std::string TokenComponentIdent();
  // Reads a comment (']', nesting), a quoted string ('"'), a command text
  // (';') or the rest of a line (13: CR or LF) after the opening delimiter;
  // the trimmed text goes to FStringData and the terminator is returned.
  char GetStringToken(char Terminator);
  // The next byte without consuming it (0 at the end of the data).
  char PeekNextChar();
  char GetNextChar();
  void SkipBlanks();
  // Consumes bytes up to (not including) StopChar or the end of the data.
  void SkipUntilChar(char StopChar);
  // Offset in the source of the start of the current token.
  int64_t SourcePos() const;
  int32_t GetColPosition() const;
  int32_t GetRowPosition() const { return FLine - 1; }
  int32_t GetLine() const { return FLine; }
  // Size of the source in bytes; -1 before a source is set.
  int64_t DataSize() const { return FDataSize; }
  char GetToken() const { return FToken; }
  char GetTokenMode() const { return FTokenMode; }
  void SetTokenMode(char Mode) { FTokenMode = Mode; }
  void PushBack() { FPushedBack = true; }

  // ---- Statements ----
  void ReadAssignmentStatement(std::string& Variable, std::string& Value);
  bool IsValidVariable(std::string_view Name) const;
  bool IsValidOption(std::string_view Variable, std::string_view Value) const;
  void ReadFormat();
  // Finds the data type of a file from its header without reading it whole.
  void CheckDataType();

  // ---- Errors ----
  // Message + " (in line N)", help context 4525.
  [[noreturn]] void Error(const std::string& Message) const;
  // The same, at the given line (a fault found away from its line).
  [[noreturn]] void ErrorAtLine(const std::string& Message, int32_t Line) const;
  [[noreturn]] void ErrorStr(const std::string& Message) const { Error(Message); }
  // A general error without a line number (help context -1).
  [[noreturn]] static void ErrorLimitationStr(const std::string& Message);

  // ---- Taxon labels (taxon_labels.cpp) ----
  // Reads the label of the row whose hash has been read (or pushed back).
  void ReadOtuLabel();
  void ParseOtuLabelCommand(std::string_view Text) { zova::ParseOtuLabelCommand(Text, *this, FLine); }
  // Raises "List Index Error" outside the list.
  std::string GetTaxon(int32_t Index) const;
  // "" when the list is empty; "List Index Error" outside the taxa.
  std::string GetGpName(int32_t Index) const;
  std::string GetSpName(int32_t Index) const;
  std::string GetPopName(int32_t Index) const;
  // False outside the list.
  bool GetIsOutgroupMember(int32_t Index) const;
  // Null outside the list; the record stays owned by the reader.
  const TGeographicalInfo* GetGeographicalInfo(int32_t Index) const;
  int32_t GetNoOfGps() const { return CountDistinctNamesIgnoringCase(FGroupNames); }
  int32_t GetNoOfSps() const { return CountDistinctNamesIgnoringCase(FSpeciesNames); }
  int32_t GetNoOfPops() const { return CountDistinctNamesIgnoringCase(FPopNames); }

  // ---- Results read by the callers (written between ReadHeader and
  // ReadData when a file has no "!Format" statement) ----
  std::string FDataFileName;
  std::string FTitle = "Untitled";
  std::string FDescription;
  char FMissingSym = '?';
  char FIdenticalSym = 0;
  char FGapSym = 0;
  bool FFormatSeen = false;
  int32_t FFormatLine = 0;  // the line of the Format statement, 0 before one
  TSnTokenCode FDataType = snNoToken;
  TSnTokenCode FDataFormat = snNoToken;
  int32_t FNoOfTaxa = 0;
  // "Keywords=", "Filename=", "Title=", "Description=" lines and one
  // "variable=value" line per format assignment, in reading order.
  std::vector<std::string> FInfo;
  // Text of the last string token.
  std::string FStringData;
  bool FStopAtNewline = false;

 protected:
  // For the fast loops of the descendants, which scan the window
  // [FReadPos, FBufEnd) directly: refills (moving the window) when no byte
  // is left; false at the end of the data.
  bool EnsureBytes();
  // Consumes one byte of the window (line tracking and progress included).
  void ConsumeByte();
  // Consumes N bytes that hold no line break.
  void ConsumePlainBytes(size_t N);
  // Forgets the current token's text, so a refill need not keep it.
  void ReleaseToken() { FTokenPtr = FSourcePtr = FReadPos; }
  const char* WindowData() const { return FBuffer.data(); }
  size_t FReadPos = 0;    // next byte to read
  size_t FBufEnd = 0;     // end of the bytes in the window
  size_t FTokenPtr = 0;   // start of the current token
  size_t FSourcePtr = 0;  // just after the current token

  TOptionHandler FOnOption;
  TDefaultsHandler FOnDefaults;
  char FTokenMode = tmGeneral;
  bool FSingleChar = false;
  int32_t FMaxTokenLen = -1;
  bool FPushedBack = false;
  char FToken = toEOF;

  // Reads "#zova" and the title, description and format commands after it
  // (an old header: "Title" and the rest of its line). True when the header
  // ended at another command word, which is pushed back when PushBackCommand.
  bool ReadHeaderCommands(bool PushBackCommand);

  // Skips comments and quoted strings at the current token: each is read
  // whole and the next token taken, until the token is neither.
  char SkipCommentsAndStrings();

 private:
  // Reads the "#" and the "zova" that open a file.
  void ReadZovaMark();
  // At the word after a "!": reads a Title or Description command (each
  // allowed once) and answers true; false, reading nothing, for another word.
  bool ReadTitleOrDescription();
  // Reads the source into the window after the kept part; false at the end.
  bool Refill();
  void ResetScanState();
  // Back to the start of the input, after a UTF-8 byte-order mark.
  void RewindStream();
  void ProgressTick();
  void NewLine();
  int GetByte();  // -1 at the end of the data
  // The type of a variable in the keyword file; null when absent.
  const std::string* KeywordType(std::string_view Name) const;

  std::unique_ptr<std::istream> FStream;
  std::vector<char> FBuffer;
  size_t FWindowSize = DefaultWindowSize;
  int64_t FOrigin = 0;       // offset in the source of FBuffer[0]
  bool FSourceDone = false;  // the source has no more bytes
  int32_t FLine = 1;
  // The line of the last byte read that is not white space: a fault found
  // after a row or at the end of the text is on that line, not on the one
  // the reader has moved to.
  int32_t FContentLine = 1;
  int64_t FLineStart = 0;  // source offset where the current line starts
  bool FAfterCR = false;   // the previous byte was a CR (a following LF ends no new line)

  std::unordered_map<std::string, std::string> FKeywords;  // lower-case name -> type

  IRuntimeProgress* FProgress = nullptr;
  std::function<bool()> FStop;
  std::function<void(const std::string&)> FProgressCaption;
  int64_t FProgressStep = 1;
  int64_t FProgressCount = 0;
  int32_t FProgressPosition = 0;
  int64_t FDataSize = -1;

 protected:
  void SetCaption(const std::string& Text) {
    if (FProgressCaption) FProgressCaption(Text);
  }
  void SetGaugePosition(int32_t Percent);
};

// ! " # ; = [ ] { }
bool IsOwnFormatDelimiter(unsigned char C);

// A byte as it appears in a message: itself when printable, else "#N" with its code.
std::string PrintableChar(char Ch);

}  // namespace zova
