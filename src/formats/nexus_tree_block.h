#pragma once
// TTreeBlock reads a NEXUS TREES block: the optional TRANSLATE table and the
// TREE statements. Each tree is handed on as Newick text taken verbatim from
// the file (comments removed, tokens joined); translation keys inside the
// Newick text are not replaced and no tree objects are built here.

#include <cstdint>
#include <memory>
#include <string>

#include "common/string_list.h"
#include "formats/nexus_block.h"

namespace zova {

class TTreeBlock : public TNexusBlock {
 public:
  TTreeBlock() : TNexusBlock(nbtTree) {}

  bool Validate() override;
  // The AsString line of every raw token.
  std::unique_ptr<TStringList> Write() override;
  std::unique_ptr<TStringList> DebugWriteData() override;

  // The number of TREE statements (0 before validation).
  int32_t GetNumTrees() const;
  // One name per TREE statement, in file order.
  std::unique_ptr<TStringList> GetTreeNames();
  // The Newick text of tree Index (0-based); false when the block is invalid
  // or the tree yields no text.
  bool GetNewickString(int32_t Index, std::string& Newick);
  // The keys of the translation table.
  std::unique_ptr<TStringList> GetLabels() const;
  // key=value lines; values lose enclosing single quotes, blanks become "_".
  std::unique_ptr<TStringList> GetTranslation() const;

  bool FHasTranslation = false;
  std::unique_ptr<TStringList> FTranslation;

 private:
  bool ParseTranslation();
  // A token, or the quoted label starting at Index (quotes and blanks kept).
  std::string ReadQuoted(int32_t& Index, const std::string& MalformedMsg, const TNexusToken* ErrorAt);
};

}  // namespace zova
