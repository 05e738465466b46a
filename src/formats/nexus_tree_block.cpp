/*
 * Checks a TREES block and extracts its translation table, tree names and Newick texts from the
 * block's clean tokens. Validate fills the table through ParseTranslation; GetNewickString runs
 * Validate again on each call, so the table is rebuilt every time a tree is requested. Keywords
 * are compared through the upper-cased Pattern, while labels and tree text come from Original.
 * ReadQuoted is the shared step that moves an index past one token or one whole quoted label.
 */
#include "formats/nexus_tree_block.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "common/string_utils.h"

namespace zova {

bool TTreeBlock::Validate() {
  // Each tree request validates again; the messages of an earlier run go.
  ErrorMessage.clear();
  const bool result = TNexusBlock::Validate();
  if (FTokens.size() <= 7) {
    ErrorMessage = "Tree block requires at least 8 tokens";
    return result;
  }
  // The count is tested first so that Clean is not asked for a token beyond the end. Clean token 0
  // is the BEGIN, so the block name is expected at 1 and its semicolon at 2.
  if (CleanCount() < 2 || Clean(1).Pattern != "TREES") AddError("missing TREES command");
  if (CleanCount() < 3 || Clean(2).Pattern != ";") AddError("missing semicolon");
  if (!HasToken("TREE", true)) AddError("missing TREE command");
  ErrorMessage = Trim(ErrorMessage);
  // A fault in the TRANSLATE command becomes part of ErrorMessage here, so the block turns invalid
  // instead of the exception leaving Validate.
  try {
    FHasTranslation = ParseTranslation();
  } catch (const EZovaError& E) {
    AddError(E.what());
    ErrorMessage = Trim(ErrorMessage);
  }
  return ErrorMessage.empty();
}

// Index is moved for the caller: by one for a plain token, or to just after the closing quote.
// With quotes at 10 and 13 it ends at 14. A missing closing quote raises an error placed at
// ErrorAt, or at the opening quote when that is null.
std::string TTreeBlock::ReadQuoted(int32_t& Index, const std::string& MalformedMsg, const TNexusToken* ErrorAt) {
  const TNexusToken& t = Clean(Index);
  if (t.FNexusTokenType != nttSnglQuote) {
    ++Index;
    return t.Original;
  }
  const int32_t close = NextOccurrence(Index, "'", true);
  if (close < 0) RaiseParseError(ErrorAt ? ErrorAt : &t, MalformedMsg);
  std::string label;
  ConstructQuotedLabel(Index, close, label, true);
  Index = close + 1;
  return label;
}

// For "TRANSLATE 1 Homo, 2 Pan;" with TRANSLATE at token 3, stop is 9. The first pass reads tokens
// 4 and 5, adds "1=Homo" and steps over the comma at 6; the second adds "2=Pan" and ends the loop
// at the semicolon.
bool TTreeBlock::ParseTranslation() {
  int32_t start = -1;
  if (!HasToken("TRANSLATE", start, true)) return false;
  if (FTranslation)
    FTranslation->Clear();
  else
    FTranslation = std::make_unique<TStringList>();
  const int32_t stop = NextOccurrence(start, ";", true);
  if (stop < 0) throw EZovaError("Expected a semicolon to terminate the TRANSLATE command but it was not found");
  const std::string malformed = "malformed label in TRANSLATE command";
  int32_t i = start + 1;
  while (i < stop) {
    const TNexusToken* pairStart = &Clean(i);
    const std::string key = ReadQuoted(i, malformed, nullptr);
    if (i >= stop) {
      // The key is followed by the command's semicolon: no value.
      FTranslation->Add(key + "=;");
      throw EZovaError("Expected label/taxon pairs in the TRANSLATE command but an odd number of tokens were found");
    }
    const std::string value = ReadQuoted(i, malformed, pairStart);
    // A value is one token or one quoted label, so "1 Homo sapiens" fails at sapiens. The last
    // pair needs no comma because i has then reached stop.
    if (i < stop && Clean(i).FNexusTokenType != nttComma) {
      const TNexusToken& t = Clean(i);
      throw EZovaError(
          fmt::format("Expected a comma but found \"{}\" when parsing the TRANSLATE statement- row: {} column: {}",
                      t.Pattern, t.Line, t.Column));
    }
    FTranslation->Add(key + "=" + value);
    ++i;  // past the comma
  }
  return true;
}

int32_t TTreeBlock::GetNumTrees() const {
  int32_t n = 0;
  for (int32_t i = 0; i < CleanCount(); ++i)
    if (Clean(i).Pattern == "TREE") ++n;
  return n;
}

std::unique_ptr<TStringList> TTreeBlock::GetTreeNames() {
  auto names = std::make_unique<TStringList>();
  for (int32_t i = 0; i + 1 < CleanCount(); ++i) {
    if (Clean(i).Pattern != "TREE") continue;
    int32_t k = i + 1;
    if (Clean(k).FNexusTokenType == nttSnglQuote) {
      names->Add(ReadQuoted(k, "failed to parse TREE command", nullptr));
      continue;
    }
    std::string name;
    // Unquoted name tokens are rejoined with single blanks, so "TREE my best = ..." gives "my
    // best".
    for (; k < CleanCount() && Clean(k).FNexusTokenType != nttEquals; ++k) {
      if (!name.empty()) name += ' ';
      name += Clean(k).Original;
    }
    names->Add(Trim(name));
  }
  return names;
}

bool TTreeBlock::GetNewickString(int32_t Index, std::string& Newick) {
  if (!Validate()) return false;
  int32_t seen = -1;
  int32_t i = 0;
  // The count rises only on a TREE token: for Index 1 the first one makes seen 0 and the second
  // stops the loop. A negative or too large Index runs to the end and gives false.
  for (; i < CleanCount(); ++i)
    if (Clean(i).Pattern == "TREE" && ++seen == Index) break;
  if (i >= CleanCount() || Index < 0) return false;
  while (i < CleanCount() && Clean(i).FNexusTokenType != nttEquals) ++i;
  ++i;
  std::string text;
  while (i < CleanCount()) {
    const TNexusToken& t = Clean(i);
    if (t.FNexusTokenType == nttSnglQuote) {
      text += ReadQuoted(i, "malformed quoted label in Newick string of NEXUS file", nullptr);
      continue;
    }
    // Tokens are joined without blanks, so "(A, B);" becomes "(A,B);". The semicolon is added
    // before the loop stops and closes the text.
    text += t.Original;
    ++i;
    if (t.Pattern == ";") break;
  }
  text = Trim(text);
  if (text.empty()) return false;
  Newick = text;
  return true;
}

std::unique_ptr<TStringList> TTreeBlock::GetLabels() const {
  auto list = std::make_unique<TStringList>();
  if (FTranslation)
    for (int32_t i = 0; i < FTranslation->Count(); ++i) list->Add(FTranslation->Names(i));
  return list;
}

std::unique_ptr<TStringList> TTreeBlock::GetTranslation() const {
  auto list = std::make_unique<TStringList>();
  if (!FTranslation) return list;
  for (int32_t i = 0; i < FTranslation->Count(); ++i) {
    std::string value = FTranslation->ValueFromIndex(i);
    // The length test keeps a lone quote from being cut as a pair. Only the copy changes: "1='Homo
    // sapiens'" is listed as "1=Homo_sapiens" and the stored table keeps its quotes.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
    for (char& c : value)
      if (c == ' ') c = '_';
    list->Add(FTranslation->Names(i) + "=" + value);
  }
  return list;
}

std::unique_ptr<TStringList> TTreeBlock::Write() {
  auto list = std::make_unique<TStringList>();
  for (const auto& t : FTokens) list->Add(t->AsString());
  return list;
}

std::unique_ptr<TStringList> TTreeBlock::DebugWriteData() {
  auto list = TNexusBlock::DebugWriteData();
  list->Add(fmt::format("{:<40} = {}", "HAS_TRANSLATION", BoolToStr(FHasTranslation)));
  list->Add(fmt::format("{:<40} = {}", "NUM_TREES", GetNumTrees()));
  if (FTranslation)
    for (int32_t i = 0; i < FTranslation->Count(); ++i)
      list->Add(fmt::format("{:<40} = {}", fmt::format("TRANSLATION-{}", i), FTranslation->Get(i)));
  const int32_t n = GetNumTrees();
  for (int32_t i = 0; i < n; ++i) {
    std::string newick;
    const bool ok = GetNewickString(i, newick);
    list->Add(
        fmt::format("{:<40} = {}", fmt::format("NEWICK-{}", i), ok ? newick : "FAILED TO RETRIEVE NEWICK STRING"));
  }
  return list;
}

}  // namespace zova
