#pragma once
// The text toolkit shared by every module: splitting, white-space handling,
// searching and counting, fixed-width filling and shortening, escaping for
// regular expressions, URLs and JavaScript, caption clean-up, two sort
// comparisons for string lists and the font-picker script fragment.
//
// Strings are single-byte (UTF-8 is handled byte by byte). White space means
// blank, TAB, CR and LF. Trim removes every byte at or below the blank from
// both ends (control characters included). Case-insensitive operations fold
// the letters A-Z only. Positions are 0-based; "none" is -1.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/string_list.h"

namespace zova {

// A name and the text it maps to (name look-up tables).
struct TStringMap {
  std::string Name;
  std::string MappedText;
  TStringMap() = default;
  TStringMap(std::string AName, std::string AMappedText) : Name(std::move(AName)), MappedText(std::move(AMappedText)) {}
};

// ---- Basics ----
inline bool IsWhiteSpaceChar(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }
std::string_view TrimView(std::string_view S);
std::string Trim(std::string_view S);
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);
// "True" or "False", as the dumps and reports print a flag.
inline std::string BoolToStr(bool Value) { return Value ? "True" : "False"; }
inline char LowerChar(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C; }
inline char UpperChar(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C; }
std::string LowerCase(std::string_view S);
std::string UpperCase(std::string_view S);
bool SameText(std::string_view A, std::string_view B);
// < 0, 0, > 0 comparing bytes after folding A-Z.
int CompareText(std::string_view A, std::string_view B);
// Every occurrence of From (non-empty) replaced by To, left to right.
std::string ReplaceAll(std::string_view S, std::string_view From, std::string_view To);
// Appends the UTF-8 bytes of a code point; nothing above U+10FFFF.
void AppendUtf8(std::string& Out, uint32_t CodePoint);

// ---- Splitting ----
// Clears List, then adds the untrimmed pieces of S between occurrences of
// Separator; with SkipBlank, pieces that are empty or blank are left out.
void SplitStr(std::string_view S, std::string_view Separator, TStringList& List, bool SkipBlank);
TStringList SplitOnSingleChar(std::string_view S, char Delimiter, bool SkipBlank);
// The bulk splitter. Clears List. With MergeWhiteSpace, S is trimmed first and
// white space also delimits. Runs of delimiters count as one; the last
// character of the text is never taken as a delimiter (so "a,b," gives "a"
// and "b,"). Pieces are trimmed. False only when something failed.
bool SplitOnSingleCharFaster(std::string_view S, char Delimiter, TStringList& List, bool MergeWhiteSpace);
TStringList SplitOnWhiteSpace(std::string_view S);
void SplitOnWhiteSpace2(std::string_view S, TStringList& List);
// White space inside '...' or "..." belongs to the token; quotes are dropped.
TStringList SplitOnWhiteSpaceRespQuotes(std::string_view S);

// ---- White space and captions ----
// S is exactly one of: blank, TAB, CR LF, LF, CR.
bool IsWhiteSpace(std::string_view S);
std::string ReplaceWhiteSpace(std::string_view S, char Replacement);
std::string RemoveWhiteSpace(std::string_view S);
std::string StripSpaces(std::string_view S);
std::string StripGaps(std::string_view S);
// Every LF becomes a blank; CR stays.
std::string RemoveLineEndings(std::string_view S);
// A character as a message can show it: itself when visible, else its name
// ("line feed", "carriage return", "tab", "blank") or "character code N"
// (control codes and bytes above 126).
std::string ReadableChar(char Ch);
// Trims every line and deletes the lines left empty.
void MinimizeCaptionWhiteSpace(TStringList& List);
std::string CleanupZovaCaptionText(std::string_view S);
// Lines trimmed, runs of empty lines reduced to one, a line feed after each.
std::string MinimizeWhiteSpace(std::string_view S);
void ZovaSafeTrim(std::string& S);
// The first "&" (menu accelerator) removed, then trimmed.
std::string CaptionToText(std::string_view S);

// ---- Searching and comparing ----
// S starts with Prefix, ignoring case.
bool BeginsWith(std::string_view S, std::string_view Prefix);
bool Contains(std::string_view S, std::string_view Part);
bool ContainsText(std::string_view S, std::string_view Part);
// Non-overlapping occurrences, counted from the left; 0 for an empty Pattern.
int32_t NumOccurences(std::string_view S, std::string_view Pattern, bool IgnoreCase);
// Start of the last occurrence of Pattern in S; -1 when none, when Pattern is
// empty or when S is empty or blank.
int32_t LastOccurrence(std::string_view Pattern, std::string_view S);
// Start of the last occurrence of Pattern in S; -1 when none. An empty
// Pattern gives the index of S's last character (-1 for an empty S).
int32_t LastPos(std::string_view Pattern, std::string_view S);
// Index of the first entry exactly equal to S; -1 when none or no list.
int32_t StrListIndexOf(const TStringList* List, std::string_view S);
// Index of the first option equal to S ignoring case; -1 when none.
int32_t StringToCaseSelect(std::string_view S, std::span<const std::string_view> Options);
int32_t StringToCaseSelect(std::string_view S, std::initializer_list<std::string_view> Options);
// Two entries equal ignoring case.
bool ListHasDuplicateStrings(const TStringList& List);
// Different non-empty entries (exact comparison); 0 for no list.
int32_t StrListCountDistinctStr(const TStringList* List);
// Ids (one per entry) get group numbers in order of first occurrence; the
// first empty entry and all after it keep -1. Ids shorter than the list get
// only the slots they have.
void GenerateStrListMapIds(const TStringList& List, std::span<int32_t> Ids);
std::string LongestString(const TStringList& List);
std::string LongestName(const TStringList& List);
int32_t LengthOfLongestString(const TStringList& List);
int32_t LengthOfLongestName(const TStringList& List);
// Sort comparisons for TStringList::CustomSort.
int PartitionsListStringsCompare(const TStringList& List, int32_t Index1, int32_t Index2);
int StringListNaturalCompare(const TStringList& List, int32_t Index1, int32_t Index2);
// The natural comparison of two texts (item2 before item10).
int NaturalCompare(std::string_view A, std::string_view B);
// Decimals of a fixed format such as "%10.4f"; -1 when it cannot be read.
int32_t ExtractPrecisionFromFloatFormatString(std::string_view Format);

// ---- Widths and shortening ----
std::string BlankString(int32_t N);
// S filled with blanks to Width when shorter and Width < 1024; never cut.
std::string StrToStrWidth(std::string_view S, int32_t Width);
std::string PadStrToWidth(std::string_view S, int32_t Width);
// Longer texts become head + "..." + tail of MaxLength characters.
std::string Mince(std::string_view S, int32_t MaxLength);
std::string RemoveTrailingZeros(std::string_view S);
std::string AbbreviateGenusInSpeciesName(std::string_view S);
// Lines kept once (ignoring case), trimmed, a line feed after each.
std::string RemoveDuplicateStrings(std::string_view S);

// ---- Escaping and replacing ----
std::string UrlEncode(std::string_view S);
// Percent-encodes every byte but the unreserved A-Z a-z 0-9 - . _ ~, so the
// text stays one query value or one path segment ("/", "&", "=" encoded).
std::string UrlEncodeComponent(std::string_view S);
// Backslash before each of \ [ ^ $ . | ? * + ( ) { } so S matches literally.
std::string EscapeSpecialCharsInStringLiteral(std::string_view S);
// Safe inside a single- or double-quoted JavaScript string literal.
std::string SanitizeForJavaScript(std::string_view S);
std::string ReplaceDisallowedChars(std::string_view S);
std::string PutBackDisallowedChars(std::string_view S);
// Every match of Pattern replaced by the literal Replacement, in the name
// and the value of name=value lines separately (an empty value stays empty).
// Raises EZovaError for an invalid pattern.
TStringList RegexReplaceAStringList(const TStringList& List, const std::string& Pattern,
                                    const std::string& Replacement);
// Every match of Pattern in S replaced by the literal Replacement.
std::string RegexReplaceAll(const std::string& S, const std::string& Pattern, const std::string& Replacement);

// ---- Script fragment ----
// The script attaching the font picker to element ElementId, offering
// FontNames (the system's font list, in its order).
std::string JavaScriptFontPickerOptions(std::string_view ElementId, const std::vector<std::string>& FontNames);

}  // namespace zova
