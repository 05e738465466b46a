/*
 * Splits a NEXUS file into blocks, has the blocks check themselves and answers questions about the
 * sequences and trees they hold. Parse sorts the tokens into comments and the current block's
 * tokens, passes the latter to NewBlock at each END, and runs Validate once the file is read.
 * FBlocks owns the blocks; the taxa, characters and trees lists point into it and serve the
 * getters, so Parse has to come first. Faults reach the caller either as false with ErrorLine,
 * ErrorColumn and ErrorMessage set, or as an EZovaError.
 */
#include "formats/nexus_file.h"

#include <fmt/format.h>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"

namespace zova {

TNexusFile::TNexusFile(bool AEnforceUppercaseCommands) : EnforceUppercaseCommands(AEnforceUppercaseCommands) {}

TNexusFile::~TNexusFile() { Clear(); }

std::string TNexusFile::ErrorString() const {
  // A block's parse error ends with its own "(row: L, column: C)": the line
  // and column lead the text already, and are not said twice.
  std::string message = TrimRight(ErrorMessage);
  const std::string position = fmt::format("(row: {}, column: {})", ErrorLine, ErrorColumn);
  if (message.size() > position.size() && message.ends_with(position))
    message = TrimRight(message.substr(0, message.size() - position.size()));
  return fmt::format("Line {}, Column {} - {}", ErrorLine, ErrorColumn, message);
}

void TNexusFile::RecordError(const TNexusToken& Token, const std::string& Msg) {
  ErrorLine = Token.Line;
  ErrorColumn = Token.Column;
  ErrorMessage = Msg;
}

bool TNexusFile::Parse() {
  FTokenizer = std::make_unique<TNexusTokenizer>(FFileName);
  FTokenizer->SetEnforceUppercaseCommands(EnforceUppercaseCommands);
  // Frees the tokenizer on each way out of Parse, early returns and exceptions included. It holds
  // a reference to the member, so the member is null again afterwards.
  struct TFreeTokenizer {
    std::unique_ptr<TNexusTokenizer>& T;
    ~TFreeTokenizer() { T.reset(); }
  } freeTokenizer{FTokenizer};

  // The first token is only compared, not stored; block tokens are gathered from the second one
  // on.
  TNexusToken first;
  FTokenizer->NextToken(first);
  if (!SameText(first.Pattern, "#NEXUS")) {
    RecordError(first, "Nexus files must begin with the #NEXUS command");
    return false;
  }

  TNexusTokenList pending;
  int32_t depth = 0;
  bool inBlock = false;
  bool failed = false;
  // Points at a token owned by pending. Growth of that vector moves the owning pointers and not
  // the tokens, so the address stays good until the tokens go to a block.
  const TNexusToken* blockBegin = nullptr;
  while (FTokenizer->GetHasNext() && !failed) {
    auto token = std::make_unique<TNexusToken>();
    FTokenizer->NextToken(*token);
    const TNexusTokenType type = token->FNexusTokenType;
    // Brackets are counted, so a comment inside a comment is still a comment, and a BEGIN within
    // one opens no block.
    if (type == nttLBracket) ++depth;
    if (type == nttRBracket) --depth;
    if (type == nttBegin && depth <= 0) {
      inBlock = true;
      blockBegin = token.get();
    }
    // Only an END outside comments ends a block: a comment such as
    // [end of matrix] belongs to the block it stands in.
    const bool endsBlock = type == nttEnd && depth <= 0;
    // Inside a block comments are kept with its tokens; between blocks they go to FCommentTokens.
    // The closing bracket needs its own test because depth is back at 0 when it arrives: for "[x]"
    // the depths are 1, 1 and 0. Without the test it would stand before the next BEGIN, and
    // NewBlock would refuse the list. Another stray word between blocks does end up there and is
    // refused that way.
    if (inBlock || (depth <= 0 && type != nttRBracket))
      pending.push_back(std::move(token));
    else
      FCommentTokens.push_back(std::move(token));
    if (!endsBlock) continue;

    // The END was certainly put in pending: endsBlock implies depth 0 or less and a type other
    // than a closing bracket.
    const TNexusToken& endToken = *pending.back();
    if (!FTokenizer->GetHasNext()) {
      RecordError(endToken, fmt::format("missing semicolon after block END command. Line {}", endToken.Line));
      failed = true;
      break;
    }
    auto next = std::make_unique<TNexusToken>();
    FTokenizer->NextToken(*next);
    if (next->Pattern != ";") {
      RecordError(*next, fmt::format("missing semicolon after block END command. Line {}", next->Line));
      failed = true;
    }
    // The token after END belongs to the block too, so a block's list runs from BEGIN to the final
    // semicolon.
    pending.push_back(std::move(next));
    NewBlock(pending);
    // NewBlock takes the list by reference and moves its tokens out; clearing puts the vector back
    // in a known empty state for the next block.
    pending.clear();
    inBlock = false;
    blockBegin = nullptr;
  }
  // A block still open at the end of the file has lost its END; it is
  // reported rather than dropped without a word.
  if (!failed && inBlock && blockBegin) {
    const std::string name = pending.size() > 1 ? UpperCase(pending[1]->Pattern) : std::string();
    RecordError(*blockBegin,
                fmt::format("the {} block that begins at line {} has no END; command before the end of the file",
                            name.empty() ? std::string("last") : name, blockBegin->Line));
    failed = true;
  }
  // The blocks are validated only when the whole file could be split.
  if (failed) return false;
  return Validate();
}

// Takes over the tokens of one block, creates the matching object and enters it in the lists. The
// type must be read before AddTokens, which gets the tokens by move. The size test comes first
// because the first two tokens are accessed by index.
void TNexusFile::NewBlock(TNexusTokenList& Tokens) {
  if (Tokens.size() < 4) throw EZovaError("Error parsing Nexus file. Thought we found a block but were wrong");
  const TNexusToken& first = *Tokens[0];
  if (first.FNexusTokenType != nttBegin)
    throw EZovaError(fmt::format("Error parsing Nexus file. Expected BEGIN command but got '{}' at line {} column {}",
                                 first.Pattern, first.Line, first.Column));
  const TNexusBlockType type = TNexusBlockFactory::StringToBlockType(UpperCase(Tokens[1]->Pattern));
  std::unique_ptr<TNexusBlock> block = TNexusBlockFactory::CreateBlock(type);
  block->AddTokens(std::move(Tokens));
  block->SourceFileName = FFileName;
  TNexusBlock* raw = block.get();
  FBlocks.push_back(std::move(block));
  // These casts are unchecked: CreateBlock must return, for each type, an object of the class
  // named here. DATA blocks share the characters list since TDataBlock derives from
  // TCharactersBlock.
  switch (type) {
    case nbtTaxa:
      FTaxaBlocks.push_back(static_cast<TTaxaBlock*>(raw));
      if (raw->Title.empty()) raw->SetTitle(fmt::format("Taxa Block - {}", FTaxaBlocks.size()));
      break;
    case nbtData:
    case nbtCharacters:
      FCharacterBlocks.push_back(static_cast<TCharactersBlock*>(raw));
      // The number is the block's place in the shared list after the push, counting from 1: a DATA
      // block that follows one CHARACTERS block is titled "Data Block - 2".
      if (raw->Title.empty())
        raw->SetTitle(
            fmt::format("{} - {}", type == nbtData ? "Data Block" : "Characters Block", FCharacterBlocks.size()));
      // The first characters block becomes the selected one; later blocks leave the choice alone.
      // Trees blocks do the same with the first tree.
      if (FSelectedCharsBlockIndex < 0) FSelectedCharsBlockIndex = 0;
      break;
    case nbtTree:
      FTreeBlocks.push_back(static_cast<TTreeBlock*>(raw));
      if (raw->Title.empty()) raw->SetTitle(fmt::format("Trees Block - {}", FTreeBlocks.size()));
      if (FSelectedTreeIndex < 0) FSelectedTreeIndex = 0;
      break;
    default:
      break;
  }
}

bool TNexusFile::Validate() {
  bool result = true;
  std::vector<std::string> messages;
  try {
    // Going from last to first leaves the position of the topmost faulty block in ErrorLine and
    // ErrorColumn. Its message also comes last in the joined text, which is where ErrorString
    // looks for a repeated position. If blocks 0 and 2 are faulty, the message of 2 stands first
    // and the position is that of 0.
    for (int32_t i = Count() - 1; i >= 0; --i) {
      TNexusBlock* block = FBlocks[static_cast<size_t>(i)].get();
      if (!block->Validate()) {
        messages.push_back(block->ErrorMessage);
        ErrorLine = block->ErrorLine;
        ErrorColumn = block->ErrorColumn;
        result = false;
      }
    }
  } catch (const std::exception& E) {
    // An exception ends the check at once; the messages gathered so far are not copied to
    // ErrorMessage.
    throw EZovaError(std::string("An error occurred while validating the Nexus file: ") + UserErrorText(E));
  }
  if (!result) {
    ErrorMessage.clear();
    for (const auto& m : messages) ErrorMessage += m + "\n";
  }
  return result;
}

TNexusBlock* TNexusFile::GetItem(int32_t Index) const {
  // An index outside the list raises here, while the typed getters below return null for it and
  // the counts built on them return 0.
  if (Index < 0 || Index >= Count()) throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
  return FBlocks[static_cast<size_t>(Index)].get();
}

TCharactersBlock* TNexusFile::GetCharacterBlock(int32_t Index) const {
  if (Index < 0 || Index >= NumCharacterBlocks()) return nullptr;
  return FCharacterBlocks[static_cast<size_t>(Index)];
}

std::unique_ptr<TStringList> TNexusFile::GetCharacterBlocksNames() const {
  auto list = std::make_unique<TStringList>();
  for (auto* b : FCharacterBlocks) list->Add(b->Title);
  return list;
}

int32_t TNexusFile::NumSequences(int32_t Index) const {
  const TCharactersBlock* b = GetCharacterBlock(Index);
  return b ? b->NumSequences() : 0;
}

int32_t TNexusFile::NumSites(int32_t Index) const {
  const TCharactersBlock* b = GetCharacterBlock(Index);
  return b ? b->FNumSites : 0;
}

TSnTokenCode TNexusFile::SeqDataType(int32_t Index) const {
  const TCharactersBlock* b = GetCharacterBlock(Index);
  return b ? b->FDataType : snNoToken;
}

TTaxaBlock* TNexusFile::GetTaxaBlock(int32_t Index) const {
  if (Index < 0 || Index >= NumTaxaBlocks()) return nullptr;
  return FTaxaBlocks[static_cast<size_t>(Index)];
}

TTreeBlock* TNexusFile::GetTreeBlock(int32_t Index) const {
  if (Index < 0 || Index >= NumTreeBlocks()) return nullptr;
  return FTreeBlocks[static_cast<size_t>(Index)];
}

TTreeBlock* TNexusFile::GetTreeBlock(const std::string& Name) const {
  for (auto* b : FTreeBlocks)
    if (SameText(b->Link, Name)) return b;
  return nullptr;
}

int32_t TNexusFile::NumTreesInBlock(int32_t Index) const {
  const TTreeBlock* b = GetTreeBlock(Index);
  return b ? b->GetNumTrees() : 0;
}

int32_t TNexusFile::NumTrees() const {
  int32_t n = 0;
  for (auto* b : FTreeBlocks) n += b->GetNumTrees();
  return n;
}

std::unique_ptr<TStringList> TNexusFile::GetTreeNames() const {
  auto list = std::make_unique<TStringList>();
  // With a single trees block its names need no prefix. With several, the block's title is put
  // before each name, so equal tree names in different blocks can be told apart.
  if (FTreeBlocks.size() == 1) return FTreeBlocks[0]->GetTreeNames();
  for (auto* b : FTreeBlocks) {
    if (b->GetNumTrees() == 0) continue;
    auto names = b->GetTreeNames();
    for (const auto& n : *names) list->Add(b->Title + ": " + n);
  }
  return list;
}

std::string TNexusFile::GetNewickString(int32_t BlockIndex, int32_t TreeIndex) const {
  TTreeBlock* b = GetTreeBlock(BlockIndex);
  if (!b) throw EZovaError(fmt::format("Error parsing Nexus file: no TREES block number {}", BlockIndex + 1));
  // The block is validated again on each call, so its own error text is at hand when it is faulty.
  // BlockIndex counts from 0, the number in the message above from 1.
  if (!b->Validate()) throw EZovaError("Error parsing Nexus file: " + b->ErrorMessage);
  std::string newick;
  if (!b->GetNewickString(TreeIndex, newick))
    throw EZovaError("Unknown error when parsing Nexus file. Failed to retrieve newick string");
  return newick;
}

// Index counts trees across the blocks in file order. With blocks of 3 and 2 trees, index 3 is not
// below the first total of 3 but is below 5, so block 1 is selected.
void TNexusFile::SetSelectedTreeIndex(int32_t Index) {
  if (Index == FSelectedTreeIndex) return;
  FSelectedTreeIndex = Index;
  FSelectedTreeBlockIndex = 0;
  int32_t total = 0;
  for (size_t i = 0; i < FTreeBlocks.size(); ++i) {
    total += FTreeBlocks[i]->GetNumTrees();
    if (total > Index) {
      FSelectedTreeBlockIndex = static_cast<int32_t>(i);
      break;
    }
  }
}

std::string TNexusFile::GetSelectedTree() const {
  if (FSelectedTreeIndex < 0 || FTreeBlocks.empty()) return {};
  std::string newick;
  if (FTreeBlocks.size() < 2) {
    if (!FTreeBlocks[0]->GetNewickString(FSelectedTreeIndex, newick)) return {};
    return newick;
  }
  // Finds the block afresh from FSelectedTreeIndex and turns it into an index within that block.
  // With blocks of 3 and 2 trees, index 4 gives 4 - 3 = 1, the second tree of the second block. An
  // index beyond the last tree gives an empty string.
  int32_t running = 0;
  for (auto* b : FTreeBlocks) {
    const int32_t n = b->GetNumTrees();
    if (n == 0) continue;
    if (FSelectedTreeIndex < running + n) {
      if (!b->GetNewickString(FSelectedTreeIndex - running, newick)) return {};
      return newick;
    }
    running += n;
  }
  return {};
}

std::unique_ptr<TStringList> TNexusFile::DebugWriteTokens() const {
  auto list = std::make_unique<TStringList>();
  for (const auto& b : FBlocks) list->AddStrings(*b->DebugWriteTokens());
  return list;
}

std::unique_ptr<TStringList> TNexusFile::DebugWriteData() const {
  auto list = std::make_unique<TStringList>();
  for (const auto& b : FBlocks) list->AddStrings(*b->DebugWriteData());
  return list;
}

void TNexusFile::Clear() {
  // The pointer lists are emptied before FBlocks destroys the objects, so they do not hold
  // pointers to freed blocks.
  FTreeBlocks.clear();
  FCharacterBlocks.clear();
  FTaxaBlocks.clear();
  FBlocks.clear();
}

}  // namespace zova
