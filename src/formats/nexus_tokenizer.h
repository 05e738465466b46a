#pragma once
// The NEXUS reader's tokens: the generic tokenizer run with the NEXUS
// delimiters, each token classified as a keyword, a punctuation mark, a
// number or a plain string. Keywords are matched ignoring case (unless
// upper case is enforced) and their text is then upper-cased, so later
// stages compare keywords in upper case only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/generic_tokenizer.h"

namespace zova {

enum TNexusTokenType : uint8_t {
  nttBegin,
  nttEnd,
  nttNexus,
  nttString,
  nttInt,
  nttFloat,
  nttSemicolon,
  nttTaxa,
  nttTitle,
  nttDimensions,
  nttNTax,
  nttTaxLabels,
  nttData,
  nttCharacters,
  nttLink,
  nttFormat,
  nttDataType,
  nttSymbols,
  nttMissing,
  nttGap,
  nttNChar,
  nttMatrix,
  nttTranslate,
  nttTree,
  nttTrees,
  nttTaxLabel,
  nttLBracket,
  nttRBracket,
  nttEquals,
  nttWhitespace,
  nttComma,
  nttSnglQuote,
  nttDblQuote,
  nttUnknown
};

class TNexusToken : public TTokenBase {
 public:
  TNexusToken() = default;
  TNexusToken(int32_t ALine, int32_t AColumn) : TTokenBase(ALine, AColumn) {}

  void SetFNexusTokenType(TNexusTokenType Value) { FNexusTokenType = Value; }
  TNexusTokenType NexusTokenType() const { return FNexusTokenType; }
  int32_t PatternLength() const { return static_cast<int32_t>(Pattern.size()); }
  // Compares S with the text ignoring case.
  bool HasSameText(std::string_view S) const;
  bool GetIsCommandToken() const { return false; }
  std::string GetNexusTypeString() const;
  std::string AsString() const override;

  TNexusTokenType FNexusTokenType = nttUnknown;
  // The text as it stands in the file; Pattern is upper-cased for keywords.
  // Labels, sequences and tree texts are taken from here.
  std::string Original;
};

// The NEXUS type of a generic token (keywords compared exactly when
// EnforceUppercase, else ignoring case).
TNexusTokenType GetTokenType(const TTokenBase& Token, bool EnforceUppercase);

// The NEXUS delimiters: tab, LF, blank, the two quotes, comma, semicolon,
// equals sign and the square brackets.
const TDelimSet& NexusDelimiters();

class TNexusTokenizer {
 public:
  // Opens the file (EFileError when it cannot be opened).
  explicit TNexusTokenizer(const std::string& FileName);

  void NextToken(TNexusToken& Token);
  bool GetHasNext() const { return FTokenizer->HasNext(); }
  int32_t GetProgress() const { return FTokenizer->GetProgress(); }
  bool ReloadFile() { return FTokenizer->ReloadFile(); }
  const std::string& GetSrcFile() const { return FTokenizer->FileName(); }
  // Replaces the recorded name only; the open file stays.
  void SetSrcFile(const std::string& Name) { FTokenizer->SetFileName(Name); }
  void SetEnforceUppercaseCommands(bool Value) { EnforceUppercaseCommands = Value; }

  bool EnforceUppercaseCommands = false;

 private:
  void ChangeCommandToUppercase(TNexusToken& Token) const;

  std::unique_ptr<TGTokenizer> FTokenizer;
};

}  // namespace zova
