#pragma once
// TNexusFile reads a whole NEXUS file into block objects and gives access to
// them by kind: it checks the "#NEXUS" header, cuts the token stream into
// BEGIN ... END; blocks (comments outside blocks are set aside), creates each
// block through the block factory, validates all blocks and reports the
// first failure with its line and column.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "data/input_seq_data.h"
#include "formats/nexus_block.h"
#include "formats/nexus_characters_block.h"
#include "formats/nexus_tokenizer.h"
#include "formats/nexus_tree_block.h"

namespace zova {

class TNexusFile : public IDataSourceFile {
 public:
  explicit TNexusFile(bool AEnforceUppercaseCommands = false);
  ~TNexusFile() override;
  TNexusFile(const TNexusFile&) = delete;
  TNexusFile& operator=(const TNexusFile&) = delete;

  void SetFilename(const std::string& Name) { FFileName = Name; }
  const std::string& GetFilename() const { return FFileName; }

  // Reads the file. False means a reported failure (ErrorString); structural
  // faults and failures inside validation raise EZovaError; a file that
  // cannot be opened raises EFileError.
  bool Parse();
  // "Line %d, Column %d - %s"
  std::string ErrorString() const;

  TNexusBlock* GetItem(int32_t Index) const;
  int32_t Count() const { return static_cast<int32_t>(FBlocks.size()); }

  // ---- CHARACTERS and DATA blocks ----
  int32_t NumCharacterBlocks() const { return static_cast<int32_t>(FCharacterBlocks.size()); }
  // Null outside the list.
  TCharactersBlock* GetCharacterBlock(int32_t Index) const;
  TCharactersBlock* GetSelectedCharsBlock() const { return GetCharacterBlock(FSelectedCharsBlockIndex); }
  void SetSelectedCharsBlockIndex(int32_t Index) { FSelectedCharsBlockIndex = Index; }
  std::unique_ptr<TStringList> GetCharacterBlocksNames() const;
  int32_t NumSequences(int32_t Index) const;
  int32_t NumSites(int32_t Index) const;
  TSnTokenCode SeqDataType(int32_t Index) const;

  // ---- TAXA blocks ----
  int32_t NumTaxaBlocks() const { return static_cast<int32_t>(FTaxaBlocks.size()); }
  TTaxaBlock* GetTaxaBlock(int32_t Index) const;

  // ---- TREES blocks ----
  int32_t NumTreeBlocks() const { return static_cast<int32_t>(FTreeBlocks.size()); }
  TTreeBlock* GetTreeBlock(int32_t Index) const;
  // The first TREES block whose LINK equals Name ignoring case.
  TTreeBlock* GetTreeBlock(const std::string& Name) const;
  bool HasTreeBlock(const std::string& Name) const { return GetTreeBlock(Name) != nullptr; }
  int32_t NumTreesInBlock(int32_t Index) const;
  int32_t NumTrees() const;
  std::unique_ptr<TStringList> GetTreeNames() const;
  // Raises "Error parsing Nexus file: ..." for an invalid block.
  std::string GetNewickString(int32_t BlockIndex, int32_t TreeIndex) const;
  void SetSelectedTreeIndex(int32_t Index);
  std::string GetSelectedTree() const;
  TTreeBlock* GetSelectedTreeBlock() const { return GetTreeBlock(FSelectedTreeBlockIndex); }

  std::unique_ptr<TStringList> DebugWriteTokens() const;
  std::unique_ptr<TStringList> DebugWriteData() const;
  // Frees every block.
  void Clear();

  bool EnforceUppercaseCommands = false;
  int32_t ErrorColumn = -1;
  int32_t ErrorLine = -1;
  std::string ErrorMessage;

 private:
  void NewBlock(TNexusTokenList& Tokens);
  bool Validate();
  void RecordError(const TNexusToken& Token, const std::string& Msg);

  int32_t FSelectedCharsBlockIndex = -1;
  int32_t FSelectedTreeBlockIndex = 0;
  int32_t FSelectedTreeIndex = -1;
  std::unique_ptr<TNexusTokenizer> FTokenizer;
  std::vector<std::unique_ptr<TNexusBlock>> FBlocks;
  std::vector<TTreeBlock*> FTreeBlocks;
  std::vector<TCharactersBlock*> FCharacterBlocks;
  std::vector<TTaxaBlock*> FTaxaBlocks;
  TNexusTokenList FCommentTokens;
  std::string FFileName;
};

}  // namespace zova
