/*
 * Turns the text of a NEXUS file into classified tokens. NextToken takes a token from the generic
 * tokenizer, keeps its exact text, has GetTokenType sort it by the keyword table or by its
 * delimiter character, and then upper-cases keyword text. The keyword table and the switch in
 * ChangeCommandToUppercase must agree: a word found only in the table would be classified yet keep
 * its file spelling, and later comparisons with upper-case text would miss it.
 */
#include "formats/nexus_tokenizer.h"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "common/string_utils.h"

namespace zova {

namespace {

// Whole words are compared, so TREE and TREES cannot be taken for each other and the order of the
// rows does not matter. The array size is written out by hand; a size above the number of rows
// would leave null words for the search to compare with.
constexpr std::array<std::pair<const char*, TNexusTokenType>, 22> Keywords = {{
    {"BEGIN", nttBegin},
    {"END", nttEnd},
    {"NEXUS", nttNexus},
    {"TAXA", nttTaxa},
    {"TITLE", nttTitle},
    {"DIMENSIONS", nttDimensions},
    {"NTAX", nttNTax},
    {"TAXLABEL", nttTaxLabel},
    {"TAXLABELS", nttTaxLabels},
    {"DATA", nttData},
    {"CHARACTERS", nttCharacters},
    {"LINK", nttLink},
    {"FORMAT", nttFormat},
    {"DATATYPE", nttDataType},
    {"SYMBOLS", nttSymbols},
    {"MISSING", nttMissing},
    {"GAP", nttGap},
    {"NCHAR", nttNChar},
    {"MATRIX", nttMatrix},
    {"TRANSLATE", nttTranslate},
    {"TREE", nttTree},
    {"TREES", nttTrees},
}};

TDelimSet MakeNexusDelimiters() {
  TDelimSet set;
  for (char c : std::string_view("\t\n \"',;=[]")) set.set(static_cast<unsigned char>(c));
  return set;
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for every tokenizer.
const TDelimSet& NexusDelimiters() {
  static const TDelimSet Delims = MakeNexusDelimiters();
  return Delims;
}

bool TNexusToken::HasSameText(std::string_view S) const { return SameText(S, Pattern); }

std::string TNexusToken::GetNexusTypeString() const {
  switch (FNexusTokenType) {
    case nttBegin:
      return "block-begin";
    case nttEnd:
      return "block-end";
    case nttNexus:
      return "format";
    case nttString:
      return "string";
    case nttInt:
      return "integer";
    case nttFloat:
      return "double";
    case nttSemicolon:
      return "semicolon";
    case nttTaxa:
    case nttCharacters:
    case nttTrees:
      return "blockname";
    case nttData:
    case nttUnknown:
      return "unknown";
    case nttLBracket:
      return "comment-begin";
    case nttRBracket:
      return "comment-end";
    case nttEquals:
      return "equals";
    case nttWhitespace:
      return "whitespace";
    case nttComma:
      return "comma";
    case nttSnglQuote:
      return "snglquote";
    case nttDblQuote:
      return "dblquote";
    default:
      return "command";
  }
}

std::string TNexusToken::AsString() const {
  return fmt::format("Row: {:<7} Col: {:<7} BaseType: {:<15} NexusType: {:<15} Pattern: {}", Line, Column,
                     GetTokenTypeString(), GetNexusTypeString(), Pattern);
}

TNexusTokenType GetTokenType(const TTokenBase& Token, bool EnforceUppercase) {
  switch (Token.TokenType) {
    case ttInt:
      return nttInt;
    case ttReal:
      return nttFloat;
    case ttUnknown:
      return nttUnknown;
    case ttString:
      // Context plays no part: a taxon label spelled Data is typed as a keyword too. With upper
      // case enforced, "tree" fails against "TREE" and ends as nttString; otherwise it gives
      // nttTree.
      for (const auto& [word, type] : Keywords)
        if (EnforceUppercase ? Token.Pattern == word : SameText(Token.Pattern, word)) return type;
      return nttString;
    case ttDelim:
      if (Token.Pattern.size() == 1) {
        switch (Token.Pattern[0]) {
          case ';':
            return nttSemicolon;
          case '=':
            return nttEquals;
          case ',':
            return nttComma;
          case '"':
            return nttDblQuote;
          case '\'':
            return nttSnglQuote;
          case '[':
            return nttLBracket;
          case ']':
            return nttRBracket;
          default:
            break;
        }
      }
      // Tab, line feed and blank end here, as does a delimiter token that is not exactly one
      // character long.
      return nttWhitespace;
  }
  return nttUnknown;
}

TNexusTokenizer::TNexusTokenizer(const std::string& FileName)
    : FTokenizer(std::make_unique<TGTokenizer>(FileName, NexusDelimiters())) {}

void TNexusTokenizer::NextToken(TNexusToken& Token) {
  FTokenizer->NextToken(Token);
  // The copy must come before the upper-casing: for a label spelled Data, Pattern becomes DATA and
  // only Original still holds the file's spelling.
  Token.Original = Token.Pattern;
  Token.SetFNexusTokenType(GetTokenType(Token, EnforceUppercaseCommands));
  // Under enforcement a keyword has matched exactly, so its text is already in upper case.
  if (!EnforceUppercaseCommands) ChangeCommandToUppercase(Token);
}

void TNexusTokenizer::ChangeCommandToUppercase(TNexusToken& Token) const {
  switch (Token.FNexusTokenType) {
    case nttBegin:
    case nttEnd:
    case nttNexus:
    case nttTaxa:
    case nttTitle:
    case nttDimensions:
    case nttNTax:
    case nttTaxLabels:
    case nttData:
    case nttCharacters:
    case nttLink:
    case nttFormat:
    case nttDataType:
    case nttSymbols:
    case nttMissing:
    case nttGap:
    case nttNChar:
    case nttMatrix:
    case nttTranslate:
    case nttTree:
    case nttTrees:
    case nttTaxLabel:
      Token.Pattern = UpperCase(Token.Pattern);
      break;
    default:
      break;
  }
}

}  // namespace zova
