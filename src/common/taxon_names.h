#pragma once
// Cleaning taxon names and the forms names take on the way out (own data
// format, Newick, text columns, window captions). All rules work on single
// bytes: any byte outside ASCII letters and digits (so every byte of a
// non-ASCII UTF-8 character) counts as not allowed where a rule speaks of
// allowed characters.

#include <cstdint>
#include <string>
#include <string_view>

namespace zova {

class TStringList;

// Longest cleaned taxon name.
inline constexpr int32_t MaxTaxaNameLength = 1024;

// True for the characters a cleaned taxon name may hold: letters, digits and
// ( ) * + - . / : = \ |.
bool IsValidTaxaNameChar(char Ch);
// True for the characters that may begin a cleaned name: letters, digits, + - .
bool IsValidTaxaNameStartChar(char Ch);

// Normalises a taxon name in place: leading characters that cannot begin a
// name and every character outside the allowed set become blanks, runs of
// blanks shrink to one, the name is trimmed and cut to 1024 characters.
void TrimTaxaName(std::string& Name);
// The same normalisation (kept as its own entry for the callers that name it).
void TrimTaxaName2(std::string& Name);
// Returning form of TrimTaxaName.
std::string TrimmedTaxaName(std::string Name);
// Position of Name in Names: the first equal one ignoring case, else the
// first that cleans (TrimmedTaxaName) to what Name cleans to, so that names
// compare like with like whether one side was cleaned or kept as written
// ("O'Brien's frog" finds "O Brien s frog" and the other way round); -1 when
// none, and for a name that cleans to nothing.
int32_t IndexOfTaxonName(const TStringList& Names, const std::string& Name);

// Trimmed; "_" becomes a blank; runs of blanks and control characters shrink
// to their first character; cut to MaxLength when it is positive.
void TrimName(std::string& Name, int32_t MaxLength);
// Everything but letters and digits becomes a blank; trimmed, single blanks,
// cut to MaxLength when it is positive.
void TrimNameWithAllowAlphaNum(std::string& Name, int32_t MaxLength);

// The own data format's form: trimmed, blanks become "_".
std::string OtuNameToZovaStr(std::string_view Name);
// Trimmed; ( ) : ; removed; blanks become "_".
std::string NewickCompatibleName(std::string_view Name);
// Attaches a taxon beside the whole tree: "(" + tree + "," + Name + ");".
// Warns (and attaches to nothing) when the tree has no semicolon.
std::string AddTaxaNameToNewickString(std::string_view Name, std::string_view Newick);

// Name fitted to exactly Width characters: padded with blanks, or shortened
// with "[...]" in the middle.
std::string MakePrettyTaxonNameString(std::string_view Name, int32_t Width);
// S padded with blanks towards Width, never beyond 40 characters.
std::string MakePrettyString(std::string_view S, int32_t Width);
// "Z12: " + the trimmed caption.
std::string ConvertToZovaWinCaption(std::string_view Caption);

}  // namespace zova
