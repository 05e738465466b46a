#pragma once
// NEXUS blocks: every BEGIN ... END; block of a NEXUS file becomes one block
// object that owns the block's tokens and knows how to check and interpret
// them. TNexusBlock keeps the raw tokens and a clean list without comments,
// finds commands, rebuilds quoted labels, reads TITLE and LINK and checks the
// BEGIN ... END; frame. TTaxaBlock reads NTAX and TAXLABELS; the blocks that
// are stored but not interpreted (NOTES, SETS, private blocks and the like)
// are here too. CHARACTERS/DATA and TREES have files of their own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "formats/nexus_tokenizer.h"

namespace zova {

enum TNexusBlockType : uint8_t {
  nbtTaxa,
  nbtData,
  nbtCharacters,
  nbtTree,
  nbtNotes,
  nbtUnaligned,
  nbtAssumptions,
  nbtCodons,
  nbtSets,
  nbtDistances,
  nbtPrivate
};

using TNexusTokenList = std::vector<std::unique_ptr<TNexusToken>>;

class TNexusBlock {
 public:
  explicit TNexusBlock(TNexusBlockType BlockType) : FBlockType(BlockType) {}
  virtual ~TNexusBlock() = default;
  TNexusBlock(const TNexusBlock&) = delete;
  TNexusBlock& operator=(const TNexusBlock&) = delete;

  // Checks the block and reads what it holds; false with ErrorMessage set
  // when it is faulty. Exceptions from the comment and TITLE checks reach
  // the caller.
  virtual bool Validate();
  // The block as text lines; null when the block has no text form.
  virtual std::unique_ptr<TStringList> Write() = 0;
  virtual std::unique_ptr<TStringList> DebugWriteTokens() const;
  virtual std::unique_ptr<TStringList> DebugWriteData();

  // ---- Tokens ----
  void AddToken(std::unique_ptr<TNexusToken> Token);
  void AddTokens(TNexusTokenList&& Tokens);
  int32_t TokenCount(bool UseClean) const;
  // The token at Index of the clean or raw list; EZovaError outside the list.
  TNexusToken* TokenAt(int32_t Index, bool UseClean) const;
  bool HasToken(const std::string& Name, bool UseClean) const;
  // Also gives the index of the first such token (Index unchanged when none).
  bool HasToken(const std::string& Name, int32_t& Index, bool UseClean) const;
  // The first clean token with that text; null when none.
  TNexusToken* GetToken(const std::string& Name) const;
  // Index of the first token after Start whose text is Text; -1 when none.
  int32_t NextOccurrence(int32_t Start, const std::string& Text, bool UseClean) const;
  // Records the token's position as the block's error position and raises
  // Msg followed by "(row: <line>, column: <column>)".
  [[noreturn]] void RaiseParseError(const TNexusToken* Token, const std::string& Msg);
  // Rebuilds a quoted label that the tokenizer split at blanks, from token
  // First to token Last (the quote tokens themselves, so the quotes stay).
  bool ConstructQuotedLabel(int32_t First, int32_t Last, std::string& Label, bool UseClean);
  // Rebuilds the clean list: the raw tokens without comments.
  void UpdateCleanList();

  void SetTitle(const std::string& Value) { Title = Value; }
  void SetLink(const std::string& Value) { Link = Value; }
  std::string GetName() const { return {}; }
  void SetEnforceUppercaseCommands(bool Value) { EnforceUppercaseCommands = Value; }
  TNexusBlockType BlockType() const { return FBlockType; }
  std::string BlockTypeString() const;
  // Frees every token.
  void Clear();

  bool EnforceUppercaseCommands = false;
  std::string Link;
  std::string Title;
  std::string ErrorMessage;
  int32_t ErrorLine = 0;
  int32_t ErrorColumn = 0;
  // The file the block was read from (set by the file reader).
  std::string SourceFileName;

 protected:
  // Appends a line feed and Msg to the error message.
  void AddError(const std::string& Msg);
  const TNexusToken& Clean(int32_t Index) const { return *FCleanTokens[static_cast<size_t>(Index)]; }
  int32_t CleanCount() const { return static_cast<int32_t>(FCleanTokens.size()); }
  // The label at Index of the clean list: one token, or a quoted label with
  // its quotes and inner blanks, a doubled quote inside it read as one quote
  // character; Index moves past it. MalformedMsg is raised at the opening
  // quote when the closing one is missing before Limit.
  std::string ReadLabel(int32_t& Index, int32_t Limit, const std::string& MalformedMsg);
  // The clean tokens at Index and Index + 1 (before Limit) are two quotes side by side.
  bool IsDoubledQuote(int32_t Index, int32_t Limit) const;
  // Reads "<keyword> = <integer>" at clean index Index; raises the parse
  // errors of the size commands.
  int32_t ParseIntegerValue(int32_t Index, const std::string& MissingMsg, bool MissingAsParseError,
                            const std::string& IntegerWord);

  TNexusTokenList FTokens;
  std::vector<TNexusToken*> FCleanTokens;
  TNexusBlockType FBlockType;
};

class TTaxaBlock : public TNexusBlock {
 public:
  TTaxaBlock() : TNexusBlock(nbtTaxa) {}
  bool Validate() override;
  std::unique_ptr<TStringList> Write() override { return nullptr; }

  int32_t FNumTaxa = 0;
  TStringList FTaxaLabels;

 private:
  void ParseDimension();
  void ParseNumTaxa(int32_t Index);
  void ParseTaxaLabels();
  void ParseTaxaLabel(int32_t& Index, std::string& Label, int32_t Limit);
};

// Blocks that are kept but not interpreted: they validate without checks.
class TUninterpretedBlock : public TNexusBlock {
 public:
  using TNexusBlock::TNexusBlock;
  bool Validate() override { return true; }
  std::unique_ptr<TStringList> Write() override { return nullptr; }
};

class TNotesBlock : public TUninterpretedBlock {
 public:
  TNotesBlock() : TUninterpretedBlock(nbtNotes) {}
};
class TUnalignedBlock : public TUninterpretedBlock {
 public:
  TUnalignedBlock() : TUninterpretedBlock(nbtUnaligned) {}
};
class TAssumptionsBlock : public TUninterpretedBlock {
 public:
  TAssumptionsBlock() : TUninterpretedBlock(nbtAssumptions) {}
};
class TCodonsBlock : public TUninterpretedBlock {
 public:
  TCodonsBlock() : TUninterpretedBlock(nbtCodons) {}
};
class TSetsBlock : public TUninterpretedBlock {
 public:
  TSetsBlock() : TUninterpretedBlock(nbtSets) {}
};
class TDistancesBlock : public TUninterpretedBlock {
 public:
  TDistancesBlock() : TUninterpretedBlock(nbtDistances) {}
};
class TPrivateBlock : public TUninterpretedBlock {
 public:
  TPrivateBlock() : TUninterpretedBlock(nbtPrivate) {}
};

// Maps block names to block types and creates the matching block objects.
class TNexusBlockFactory {
 public:
  // Exact comparison of the (upper-cased) name; unknown names are private blocks.
  static TNexusBlockType StringToBlockType(const std::string& Name);
  static std::unique_ptr<TNexusBlock> CreateBlock(TNexusBlockType BlockType);
};

}  // namespace zova
