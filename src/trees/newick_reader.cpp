// The Newick reader of TTreeList. Lenient: repairs unbalanced and redundant
// parentheses, asks before accepting a missing final semicolon, recognises
// support values written in several ways, resolves multifurcations into
// pairs and decides whether the trees are rooted.
//
// Every stage is one linear pass over the text that builds a new string (no
// repeated searches or deletions), and groups are parsed with an explicit
// stack, so deep trees of tens of thousands of taxa neither take quadratic
// time nor exhaust the thread's stack.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/text_input.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

constexpr char Tab = '\t';

// An import failure with its reason; caught inside ImportFromNewick.
class ENewickImportFailure : public EZovaError {
 public:
  using EZovaError::EZovaError;
};

[[noreturn]] void Fail(const std::string& Reason) { throw ENewickImportFailure(Reason); }

// Integer with thousands separators ("%.0n").
std::string FormatCount(int64_t v) { return FormatFloatN(static_cast<long double>(v), 0); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A name or label may be quoted with single or double quotes (other
// programs write either); the quote that opens it closes it.
bool IsQuote(char c) { return c == '\'' || c == '"'; }

// Length of the quoted text starting at s[i] (a quote; q when given), through
// its closing quote; doubled quotes inside belong to the text. npos when
// unterminated.
size_t QuotedLength(std::string_view s, size_t i, char q = '\0') {
  if (q == '\0') q = s[i];
  size_t j = i + 1;
  while (j < s.size()) {
    if (s[j] == q) {
      if (j + 1 < s.size() && s[j + 1] == q) {
        j += 2;
        continue;
      }
      return j - i + 1;
    }
    ++j;
  }
  return std::string_view::npos;
}

// Where a scan goes on when a quoted name (or, with Comments, a bracketed
// comment) starts at s[i]: just past it; i itself when neither starts there;
// npos when it is not closed.
size_t PastQuoteOrComment(std::string_view s, size_t i, bool Comments = true) {
  if (IsQuote(s[i])) {
    const size_t len = QuotedLength(s, i);
    return len == std::string_view::npos ? len : i + len;
  }
  if (Comments && s[i] == '[') {
    const size_t close = s.find(']', i + 1);
    return close == std::string_view::npos ? close : close + 1;
  }
  return i;
}

// Marks of text outside brackets and single quotes, for the support-value rules.
std::vector<uint8_t> OutsideMask(std::string_view s) {
  std::vector<uint8_t> out(s.size(), 0);
  size_t i = 0;
  while (i < s.size()) {
    const size_t next = PastQuoteOrComment(s, i);
    if (next == std::string_view::npos) break;
    if (next != i) {
      i = next;
      continue;
    }
    out[i] = 1;
    ++i;
  }
  return out;
}

std::string RemoveChars(std::string_view s, char a, char b) {
  std::string out;
  out.reserve(s.size());
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != a && s[i] != b) continue;
    out.append(s.data() + start, i - start);
    start = i + 1;
  }
  out.append(s.data() + start, s.size() - start);
  return out;
}

// Deletes blanks outside single-quoted names.
std::string RemoveBlanksOutsideQuotes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t start = 0, i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (IsQuote(c)) {
      const size_t len = QuotedLength(s, i);
      i = len == std::string_view::npos ? s.size() : i + len;
    } else if (c == ' ') {
      out.append(s.data() + start, i - start);
      start = ++i;
    } else {
      ++i;
    }
  }
  out.append(s.data() + start, s.size() - start);
  return out;
}

// The parenthesis check: every tree has left parentheses, as many left as
// right ones, and a comma in every group. Returns the reason, empty when fine.
std::string CheckNewickParentheses(std::string_view s) {
  int64_t left = 0, right = 0, commas = 0;
  const size_t last = s.empty() ? 0 : s.size() - 1;  // the final character is not examined
  size_t i = 0;
  while (i < last) {
    const size_t next = PastQuoteOrComment(s, i);
    if (next == std::string_view::npos) break;
    if (next != i) {
      i = next;
      continue;
    }
    const char c = s[i];
    if (c == ';') {
      if (left == 0) return "no left parentheses were found in the input Newick file.";
      if (left != right)
        return fmt::format("the tree has {} left parentheses and {} right parentheses but their number must be equal.",
                           FormatCount(left), FormatCount(right));
      left = right = commas = 0;
    } else if (c == '(') {
      ++left;
      commas = 0;
    } else if (c == ')') {
      ++right;
      if (commas == 0)
        return fmt::format("missing required comma inside of parenthesis near column {} in the Newick file.",
                           FormatCount(static_cast<int64_t>(i) + 1));
    } else if (c == ',') {
      ++commas;
    }
    ++i;
  }
  if (left != right)
    return fmt::format("the tree has {} left parentheses and {} right parentheses but their number must be equal.",
                       FormatCount(left), FormatCount(right));
  return {};
}

// Where the text's parentheses do not pair: the first parenthesis without a
// partner, by its column (and line, for a text of several lines), in words;
// empty when every tree's parentheses pair. Quoted names and comments are
// skipped as the reader skips them. The repair of unpaired parentheses may
// make a tree the text did not mean: when the repaired text fails, this is
// the reason.
std::string UnpairedParenthesisReason(std::string_view s) {
  const bool severalLines = s.find('\n') != std::string_view::npos;
  auto where = [&](size_t pos) {
    const size_t lineStart = pos == 0 ? std::string_view::npos : s.rfind('\n', pos - 1);
    const size_t column = lineStart == std::string_view::npos ? pos + 1 : pos - lineStart;
    if (!severalLines) return fmt::format("column {}", FormatCount(static_cast<int64_t>(column)));
    const int64_t line = 1 + std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(pos), '\n');
    return fmt::format("line {}, column {}", FormatCount(line), FormatCount(static_cast<int64_t>(column)));
  };
  std::vector<size_t> open;
  int64_t tree = 1;
  size_t i = 0;
  while (i < s.size()) {
    const size_t next = PastQuoteOrComment(s, i);
    if (next == std::string_view::npos) break;
    if (next != i) {
      i = next;
      continue;
    }
    const char c = s[i];
    if (c == '(') {
      open.push_back(i);
    } else if (c == ')') {
      if (open.empty())
        return fmt::format("The right parenthesis at {} of tree {} closes no group", where(i), FormatCount(tree));
      open.pop_back();
    } else if (c == ';') {
      if (!open.empty())
        return fmt::format("The left parenthesis at {} of tree {} is not closed before its semicolon at {}",
                           where(open.back()), FormatCount(tree), where(i));
      ++tree;
    }
    ++i;
  }
  if (!open.empty())
    return fmt::format("The left parenthesis at {} of tree {} is not closed before the end of the text",
                       where(open.back()), FormatCount(tree));
  return {};
}

// Support-value rule a: colons (outside brackets and quotes) follow only ")".
bool ColonValuesOnlyAfterGroups(std::string_view s, const std::vector<uint8_t>& outside) {
  bool afterGroup = false;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] != ':' || !outside[i]) continue;
    if (s[i - 1] == ')' && outside[i - 1])
      afterGroup = true;
    else
      return false;
  }
  return afterGroup;
}

// End of the text that follows a ")" at position p: the next "," or ")" (or ";").
size_t SegmentEnd(std::string_view s, size_t p) {
  size_t j = p + 1;
  while (j < s.size() && s[j] != ',' && s[j] != ')' && s[j] != ';') ++j;
  return j;
}

// Support-value rule b: a "[" follows some ")" before the next "," or ")".
bool HasBracketedSupports(std::string_view s, const std::vector<uint8_t>& outside) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != ')' || !outside[i]) continue;
    const size_t end = SegmentEnd(s, i);
    for (size_t j = i + 1; j < end; ++j)
      if (s[j] == '[') return true;
  }
  return false;
}

// Rule b's rewrite: in the text after each ")", every "[" before the first "]"
// becomes a tab and that "]" is deleted.
std::string RewriteBracketedSupports(std::string_view s, const std::vector<uint8_t>& outside) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    out += s[i];
    if (s[i] == ')' && outside[i]) {
      const size_t end = SegmentEnd(s, i);
      size_t j = i + 1;
      bool closed = false;
      for (; j < end; ++j) {
        const char c = s[j];
        if (!closed && c == '[') {
          out += Tab;
        } else if (!closed && c == ']') {
          closed = true;
        } else {
          out += c;
        }
      }
      i = end;
      continue;
    }
    ++i;
  }
  return out;
}

// Position after a ")" at p and the quoted node label that may follow it.
size_t AfterGroupLabel(std::string_view s, size_t p) {
  size_t j = p + 1;
  if (j < s.size() && IsQuote(s[j])) {
    const size_t len = QuotedLength(s, j);
    if (len != std::string_view::npos) j += len;
  }
  return j;
}

// Support-value rule c: the leading groups carry numeric labels. A quoted
// node label may stand between the ")" and the number (the writer puts
// labels first), so the number is looked for after it.
bool HasNumericLabels(std::string_view s, const std::vector<uint8_t>& outside) {
  bool yes = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != ')' || !outside[i]) continue;
    const size_t j = AfterGroupLabel(s, i);
    const char next = j < s.size() ? s[j] : '\0';
    if (IsDigit(next))
      yes = true;
    else if (next != ':')
      break;
  }
  return yes;
}

std::string InsertTabsBeforeNumericLabels(std::string_view s, const std::vector<uint8_t>& outside) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ')' && outside[i]) {
      const size_t j = AfterGroupLabel(s, i);
      out.append(s.substr(i, j - i));
      if (j < s.size() && (IsDigit(s[j]) || (s[j] == '-' && j + 1 < s.size() && IsDigit(s[j + 1])))) out += Tab;
      i = j;
      continue;
    }
    out += s[i++];
  }
  return out;
}

// Deletes comments ("[...]") outside quoted names. Returns false for a "["
// without "]" or a "]" without "[".
bool RemoveComments(std::string_view s, std::string& out) {
  out.clear();
  out.reserve(s.size());
  size_t start = 0, i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (IsQuote(c)) {
      const size_t len = QuotedLength(s, i);
      i = len == std::string_view::npos ? s.size() : i + len;
    } else if (c == '[') {
      const size_t close = s.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      out.append(s.data() + start, i - start);
      start = i = close + 1;
    } else if (c == ']') {
      return false;
    } else {
      ++i;
    }
  }
  out.append(s.data() + start, s.size() - start);
  return true;
}

// Scans for c outside single-quoted names from position from; npos when none.
size_t FindOutsideQuotes(std::string_view s, char c, size_t from = 0) {
  size_t i = from;
  while (i < s.size()) {
    if (IsQuote(s[i])) {
      const size_t len = QuotedLength(s, i);
      if (len == std::string_view::npos) return std::string_view::npos;
      i += len;
      continue;
    }
    if (s[i] == c) return i;
    ++i;
  }
  return std::string_view::npos;
}

// Unescapes a quoted name: the text between the quotes, doubled quotes read as one.
std::string UnquoteName(std::string_view quoted) {
  std::string out;
  out.reserve(quoted.size());
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    out += quoted[i];
    if (quoted[i] == quoted.front() && i + 1 < quoted.size() - 1 && quoted[i + 1] == quoted.front()) ++i;
  }
  return out;
}

struct TStringViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using TNameIndex = std::unordered_map<std::string, int32_t, TStringViewHash, std::equal_to<>>;

// Parses the trees of a prepared text into a tree list.
class TNewickTreeParser {
 public:
  TNewickTreeParser(TTreeList& List, const TStringList* NamesList, int32_t NoOfOTUs, bool IsBLen)
      : FList(List), FNamesList(NamesList), n(NoOfOTUs), FIsBLen(IsBLen) {
    if (FNamesList)
      for (int32_t k = 0; k < FNamesList->Count(); ++k) FListIndex.emplace((*FNamesList)[k], k);
  }

  // Parses one tree, TreeOne being the text from its first "(" through ";".
  void ParseTree(std::string_view TreeOne) {
    s = TreeOne;
    i = 0;
    FTaxonSlot = 0;
    FInternalSlot = 0;
    auto tree = std::make_unique<TTreeData>(n, FIsBLen, false, true);
    tree->Freq = 1.0;
    FTree = tree.get();
    FList.Add(std::move(tree));
    FWritten.emplace_back(static_cast<size_t>(std::max(n - 1, 0)), 0);
    if (FNamesList) CheckNamesFit();
    const int32_t root = ParseSubtree();
    if (root < 0) Fail(FReason.empty() ? "The Newick text could not be parsed" : FReason);
    if (!EveryTaxonPlacedOnce()) Fail(fmt::format("Tree {} does not hold every taxon exactly once", FList.NoOfTrees()));
    if (FList.NoOfTrees() == 1) FList.CheckForDuplicateNames();
    if (i < s.size() && IsQuote(s[i])) {
      const size_t len = QuotedLength(s, i);
      if (len != std::string_view::npos) {
        if (root >= n) FTree->SetInternalNodeLabel(root - n, std::string(s.substr(i + 1, len - 2)));
        i += len;
      }
    }
    CheckTrailing();
  }

  // Per tree and internal node: whether the text writes the group (1) or the
  // node only resolves a multifurcation into pairs (0, no length or support
  // of its own).
  const std::vector<std::vector<uint8_t>>& WrittenGroups() const { return FWritten; }

 private:
  // A root branch length or a numeric root label may follow the last group.
  void CheckTrailing() {
    for (size_t j = i; j < s.size(); ++j) {
      const char c = s[j];
      if (c == Tab || c == '.' || IsDigit(c) || c == ':' || c == ';' || c == '-' || c == '+' || c == 'e' || c == 'E')
        continue;
      Fail(fmt::format("Bad Newick string. Processing terminated early at character {} of {} in the Newick string",
                       FormatCount(static_cast<int64_t>(i) + 1), FormatCount(static_cast<int64_t>(s.size()))));
    }
  }

  int32_t Join(int32_t a, int32_t b) {
    if (FInternalSlot > n - 2) {
      FReason = "The Newick tree has more groups than its number of taxa allows";
      return -1;
    }
    FTree->SetNode(FInternalSlot, a, b);
    return n + FInternalSlot++;
  }

  // Groups are parsed with an explicit stack: a frame holds the node joined so
  // far and the number of children seen.
  struct TFrame {
    int32_t Node = -1;
    int32_t Children = 0;
  };

  int32_t ParseSubtree() {
    std::vector<TFrame>& stack = FStack;
    stack.clear();
    if (!OpenGroup()) return -1;
    for (;;) {
      // i stands where a child begins.
      int32_t child;
      if (i < s.size() && s[i] == '(') {
        if (!OpenGroup()) return -1;
        continue;
      }
      child = ParseLeaf();
      if (child < 0) return -1;
      // Finish the child and every group it completes.
      for (;;) {
        if (!ParseNodeAnnotations(child)) return -1;
        TFrame& f = stack.back();
        if (f.Children == 0) {
          f.Node = child;
          f.Children = 1;
          if (i >= s.size()) return -1;
          ++i;  // the separator
          break;
        }
        const int32_t joined = Join(f.Node, child);
        if (joined < 0) return -1;
        f.Node = joined;
        FList.SetIsRooted(f.Children == 1);
        ++f.Children;
        if (i < s.size() && s[i] == ',') {
          ++i;
          break;
        }
        ++i;  // past the ")"
        const int32_t done = f.Node;
        FWritten.back()[static_cast<size_t>(done - n)] = 1;
        stack.pop_back();
        if (stack.empty()) return done;
        child = done;
      }
    }
  }

  bool OpenGroup() {
    if (i + 1 >= s.size() || s[i] == ';') {
      FReason = "The Newick text ends inside a group";
      return false;
    }
    ++i;
    FStack.push_back(TFrame{});
    return true;
  }

  int32_t ParseLeaf() {
    if (i + 1 >= s.size()) {
      FReason = "The Newick text ends where a taxon name was expected";
      return -1;
    }
    const size_t start = i;
    if (IsQuote(s[i])) {
      const size_t len = QuotedLength(s, i);
      if (len == std::string_view::npos) {
        FReason = "A quoted taxon name is not closed";
        return -1;
      }
      i += len;
    } else {
      while (i < s.size() && s[i] != Tab && s[i] != ')' && s[i] != ',' && s[i] != ':') ++i;
    }
    const std::string_view raw = s.substr(start, i - start);

    // Later trees repeat the first tree's tokens: look the raw token up first.
    if (auto it = FRawIndex.find(raw); it != FRawIndex.end()) return it->second;
    std::string name = LeafName(raw);
    int32_t index = -1;
    if (FNamesList) {
      index = IndexInNamesList(name);
      if (index < 0) {
        FReason = fmt::format("The taxon \"{}\" of the tree is not among the names given", name);
        return -1;
      }
      if (index >= n) {
        FReason = fmt::format("The taxon \"{}\" is not among the first {} names given", name, n);
        return -1;
      }
      FList.SetOTUName(index, name);
    } else if (FList.OTUNameList().Count() == FTaxonSlot && FList.NoOfTrees() == 1) {
      if (FTaxonSlot >= n) {
        FReason = "The Newick tree has more taxa than its first count showed";
        return -1;
      }
      index = FTaxonSlot++;
      FList.SetOTUName(index, name);
      FNameIndex.emplace(name, index);  // the first of duplicate names keeps its index
    } else {
      const auto it = FNameIndex.find(name);
      if (it == FNameIndex.end()) {
        FReason = fmt::format("The taxon \"{}\" of tree {} is not in the first tree", name, FList.NoOfTrees());
        return -1;
      }
      index = it->second;
    }
    // Only tokens of later trees are cached: in the first tree a repeated
    // token is a duplicate name that gets its own index.
    if (FNamesList || FList.NoOfTrees() > 1) FRawIndex.emplace(std::string(raw), index);
    return index;
  }

  static std::string LeafName(std::string_view Raw) {
    return Raw.size() && IsQuote(Raw.front()) ? UnquoteName(Raw) : TrimmedTaxaName(std::string(Raw));
  }

  // The entry of the caller's names a taxon name matches: the name as
  // read, else cleaned; -1 for none.
  int32_t IndexInNamesList(const std::string& Name) const {
    auto it = FListIndex.find(Name);
    if (it == FListIndex.end()) it = FListIndex.find(TrimmedTaxaName(Name));
    return it == FListIndex.end() ? -1 : it->second;
  }

  // With the caller's names, every taxon of the tree must be one of them,
  // once, and the first tree's taxa the first of them (a caller may give
  // more names than the tree holds); later trees hold the first tree's taxa.
  // The reason names every taxon that does not fit, not the first one the
  // parse trips over (a tree one taxon short used to fail at a taxon it does
  // hold).
  void CheckNamesFit() {
    FSeen.assign(static_cast<size_t>(FNamesList->Count()), 0);
    TStringList extra, repeated;
    bool beyond = false;  // a taxon past the first n names
    std::unordered_set<std::string> extraSeen;
    size_t j = 0;
    while (j < s.size()) {
      const char c = s[j];
      if (IsQuote(c)) {
        const size_t len = QuotedLength(s, j);
        if (len == std::string_view::npos) return;  // the parse says why
        j += len;
        continue;
      }
      ++j;
      if ((c != '(' && c != ',') || j >= s.size() || s[j] == '(') continue;
      // A taxon starts at j, read as ParseLeaf reads it.
      const size_t start = j;
      if (IsQuote(s[j])) {
        const size_t len = QuotedLength(s, j);
        if (len == std::string_view::npos) return;
        j += len;
      } else {
        while (j < s.size() && s[j] != Tab && s[j] != ')' && s[j] != ',' && s[j] != ':') ++j;
      }
      const std::string_view raw = s.substr(start, j - start);
      if (raw.empty()) continue;  // the parse says why
      int32_t index;
      if (auto it = FRawIndex.find(raw); it != FRawIndex.end()) {
        index = it->second;
      } else {
        std::string name = LeafName(raw);
        index = IndexInNamesList(name);
        if (index < 0) {
          if (extraSeen.insert(name).second) extra.Add(std::move(name));
          continue;
        }
      }
      if (++FSeen[static_cast<size_t>(index)] == 2) repeated.Add((*FNamesList)[index]);
      beyond = beyond || index >= n;
    }
    // The first tree holds every name given, once (a tree lacking only the
    // last names would be read over the first ones, and fail only where a
    // run needs them all); the reason names every name it lacks. A later
    // tree must hold the first tree's.
    const bool first = FList.NoOfTrees() == 1;
    if (first && !beyond && extra.IsEmpty() && repeated.IsEmpty() && n == FNamesList->Count()) return;
    TStringList missing;
    for (int32_t k = 0; k < (first ? FNamesList->Count() : n); ++k)
      if (FSeen[static_cast<size_t>(k)] == 0) missing.Add((*FNamesList)[k]);
    if (missing.IsEmpty() && extra.IsEmpty() && repeated.IsEmpty()) return;
    std::string reason = FList.NoOfTrees() > 1 ? fmt::format("Tree {}:", FList.NoOfTrees()) : std::string();
    for (const std::string& line : TaxaMismatchLines(missing, extra, repeated))
      reason += (reason.empty() ? "" : " ") + line;
    Fail(reason);
  }

  bool ParseNodeAnnotations(int32_t node) {
    if (i >= s.size()) {
      FReason = "The Newick text ends inside a group";
      return false;
    }
    while (i < s.size() && s[i] != ')' && s[i] != ',') {
      const char c = s[i];
      if (IsQuote(c)) {
        const size_t len = QuotedLength(s, i);
        if (len == std::string_view::npos) {
          FReason = "A quoted node label is not closed";
          return false;
        }
        if (node >= n) FTree->SetInternalNodeLabel(node - n, std::string(s.substr(i + 1, len - 2)));
        i += len;
      } else if (c == ':') {
        const size_t start = ++i;
        while (i < s.size() && s[i] != Tab && s[i] != ',' && s[i] != ')') ++i;
        double v;
        const std::string_view text = s.substr(start, i - start);
        if (!TryStrToFloat(text, v)) {
          FReason = fmt::format("Could not read the branch length \"{}\"", text);
          return false;
        }
        if (FTree->isBLen()) FTree->SetBLen(node, v);
      } else if (c == Tab) {
        const size_t start = ++i;
        while (i < s.size() && s[i] != ':' && s[i] != ',' && s[i] != ')') ++i;
        const std::string text(s.substr(start, i - start));
        std::string value = text;
        if (text.find("[stddev=") != std::string::npos) {
          std::string dev;
          if (!TTreeList::ParseStatsAndStdDevStr(text, value, dev)) {
            FReason = fmt::format("failed to parse bootstrap std dev from {}", text);
            return false;
          }
          if (!FTree->isStatsStdDev()) FTree->SetIsStatsStdDev(true);
          double d;
          if (!dev.empty() && TryStrToFloat(Trim(dev), d)) FTree->SetStatsStdDev(node, d);
        }
        double v;
        if (!TryStrToFloat(Trim(value), v)) {
          FReason = fmt::format("Could not read the support value \"{}\"", value);
          return false;
        }
        FTree->SetStats(node, v);
        if (value.find('.') != std::string::npos && v > FList.MaxStats())
          FList.SetMaxStats(v < 1.0 ? 1.0 : std::pow(10.0, std::ceil(std::log10(v))));
      } else {
        ++i;  // an unquoted label or a leftover comment
      }
    }
    return true;
  }

  bool EveryTaxonPlacedOnce() {
    std::vector<int32_t> counts(static_cast<size_t>(n), 0);
    const TNodeData* nodes = FTree->NodeArray();
    for (int32_t k = 0; k < n - 1; ++k)
      for (int32_t d : {nodes[k].des1, nodes[k].des2})
        if (d >= 0 && d < n) ++counts[static_cast<size_t>(d)];
    for (int32_t c : counts)
      if (c != 1) return false;
    return FInternalSlot == n - 1;
  }

  TTreeList& FList;
  const TStringList* FNamesList;
  const int32_t n;
  const bool FIsBLen;
  std::string_view s;
  size_t i = 0;
  int32_t FTaxonSlot = 0;
  int32_t FInternalSlot = 0;
  TTreeData* FTree = nullptr;
  std::string FReason;
  std::vector<TFrame> FStack;
  std::vector<std::vector<uint8_t>> FWritten;
  std::vector<int32_t> FSeen;  // per entry of the caller's names: how often the tree holds it
  TNameIndex FListIndex;  // names given by the caller -> first index
  TNameIndex FNameIndex;  // names of the first tree -> first index
  TNameIndex FRawIndex;   // tokens as written -> taxon index
};

// Counts the taxa of the first tree: every "(" or "," outside quotes that is
// not directly followed by "(".
int32_t CountTaxa(std::string_view firstTree) {
  int32_t count = 0;
  size_t i = 0;
  while (i < firstTree.size()) {
    const size_t next = PastQuoteOrComment(firstTree, i, false);
    if (next == std::string_view::npos) break;
    if (next != i) {
      i = next;
      continue;
    }
    const char c = firstTree[i];
    if ((c == '(' || c == ',') && !(i + 1 < firstTree.size() && firstTree[i + 1] == '(')) ++count;
    ++i;
  }
  return count;
}

}  // namespace

// Decides whether the values after colons also stand for support values.
// Written marks the groups the text writes: a node that only resolves a
// multifurcation has length 0 and says nothing of frequencies.
static void ReconcileSupportAndLengths(TTreeList& List, const std::vector<std::vector<uint8_t>>& Written) {
  if (!List.isBLen() || List.NoOfTrees() == 0) return;
  const TTreeData& first = *List.Items(0);
  const int32_t n = first.NoOfOTUs();
  if (first.GetSBL() < 1e-13) {
    List.SetIsBLen(false);
    return;
  }
  // Numbers after colons are branch lengths. Only a text that holds no
  // support value of its own and reads like a consensus of frequencies (every
  // taxon branch at one full value, every group at or below it, some group
  // below it) also lends them as supports; the lengths stay in every case.
  if (List.MaxStats() > -1e-13 || n < 3) return;
  const double full = first.GetBLen(0);
  if (full <= 1e-11) return;
  bool partial = false;
  for (int32_t t = 0; t < List.NoOfTrees(); ++t) {
    const TTreeData& tree = *List.Items(t);
    for (int32_t k = 0; k < n; ++k)
      if (std::fabs(tree.GetBLen(k) - full) > 1e-14) return;
    const std::vector<uint8_t>& written = Written[static_cast<size_t>(t)];
    for (int32_t k = n; k < tree.NumBranches(); ++k) {
      if (!written[static_cast<size_t>(k - n)]) continue;
      if (tree.GetBLen(k) > full + 1e-14) return;
      if (tree.GetBLen(k) < full - 1e-14) partial = true;
    }
  }
  if (!partial) return;
  for (int32_t t = 0; t < List.NoOfTrees(); ++t) {
    TTreeData& tree = *List.Items(t);
    for (int32_t k = 0; k < tree.NumBranches(); ++k) tree.SetStats(k, tree.GetBLen(k));
  }
  List.SetMaxStats(full);
  List.StatsName.clear();
}

std::string TTreeList::StripExtraneousParens(const std::string& Data) {
  try {
    std::string s = Trim(Data);
    std::vector<uint8_t> mark;
    auto buildMarks = [&]() {
      mark.assign(s.size(), 0);
      // Quoted text, as the reader reads it: a quote of either kind opens a
      // name that the same kind closes (the other kind is part of it).
      size_t i = 0;
      while (i < s.size()) {
        if (IsQuote(s[i])) {
          size_t len = QuotedLength(s, i);
          if (len == std::string::npos) len = s.size() - i;
          for (size_t j = i; j < i + len; ++j) mark[j] = 1;
          i += len;
        } else {
          ++i;
        }
      }
    };
    buildMarks();

    int64_t open = 0, close = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (mark[i]) continue;
      if (s[i] == '(') ++open;
      if (s[i] == ')') ++close;
    }
    if (open != close) {
      std::vector<uint8_t> drop(s.size(), 0);
      if (close > open) {
        // The rightmost ones go, quoted or not, until the unquoted counts agree.
        int64_t extra = close - open;
        for (size_t i = s.size(); i-- > 1 && extra > 0;)
          if (s[i] == ')') {
            drop[i] = 1;
            if (!mark[i]) --extra;
          }
        ParserWarningsList().Add(
            "Extra closing parenthesis characters - \")\" - were found in the Newick string and were removed");
      } else {
        int64_t extra = open - close;
        for (size_t i = 0; i + 1 < s.size() && extra > 0; ++i)
          if (s[i] == '(') {
            drop[i] = 1;
            if (!mark[i]) --extra;
          }
        ParserWarningsList().Add(
            "Extra open parenthesis characters - \"(\" - were found in the Newick string and were removed");
      }
      std::string t;
      t.reserve(s.size());
      for (size_t i = 0; i < s.size(); ++i)
        if (!drop[i]) t += s[i];
      s.swap(t);
      buildMarks();
    }

    // Pair the parentheses; a pair without a comma of its own encloses one
    // item and goes, with the support value or length written after it.
    std::vector<size_t> openStack;
    std::vector<int64_t> commaStack;
    for (size_t i = 0; i < s.size(); ++i) {
      if (mark[i]) continue;
      const char c = s[i];
      if (c == '(') {
        openStack.push_back(i);
        commaStack.push_back(0);
      } else if (c == ',') {
        if (!commaStack.empty()) ++commaStack.back();
        mark[i] = 1;
      } else if (c == ')') {
        if (openStack.empty()) return Data;
        const size_t o = openStack.back();
        const int64_t commas = commaStack.back();
        openStack.pop_back();
        commaStack.pop_back();
        if (commas > 0) {
          mark[o] = mark[i] = 1;
        } else {
          mark[o] = mark[i] = 2;
          size_t j = i + 1;
          while (j < s.size() && !mark[j] && (s[j] == '.' || s[j] == ':' || IsDigit(s[j]))) mark[j++] = 2;
          i = j - 1;
        }
      }
    }
    std::string result;
    result.reserve(s.size());
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (mark[i] != 2) continue;
      result.append(s.data() + start, i - start);
      start = i + 1;
      ParserWarningsList().Add(
          fmt::format("When removing extra parentheses, ZOVA removed the character \"{}\" at column {}", s[i],
                      FormatCount(static_cast<int64_t>(i) + 1)));
    }
    result.append(s.data() + start, s.size() - start);
    return result;
  } catch (const std::exception&) {
    return Data;
  }
}

bool TTreeList::ImportFromNewick(const std::string& NewickStr, const TStringList* NamesList, bool ShowProgress) {
  (void)ShowProgress;  // progress is not shown by the reader itself
  if (NewickStr.empty())
    throw EZovaError("The newick tree file you specified was empty.  Please check that your tree file is valid.");
  ErrorMsg.clear();
  const bool hasStdDev = NewickStr.find("[stddev=") != std::string::npos;
  const std::string unpaired = UnpairedParenthesisReason(SkipUtf8Bom(NewickStr));
  std::string text = RemoveChars(SkipUtf8Bom(NewickStr), '\n', '\r');
  std::string treeStr = StripExtraneousParens(text);

  if (FindOutsideQuotes(treeStr, ';') == std::string::npos) {
    TModalResult answer = mrNo;
    Synchronize([&]() {
      answer = Dialogs().MessageDlg(
          "While reading in your newick tree file we noticed it did not terminate with a semicolon as the newick "
          "standard requires.\nThis could indicate a corrupted file, would you like to continue?",
          TMsgDlgType::mtWarning, {mbYes, mbNo}, 0, "Semicolon Missing");
    });
    if (answer != mrYes) {
      ErrorMsg = "The Newick text does not end with a semicolon";
      return false;
    }
    treeStr += ';';
  }

  Clear();
  try {
    treeStr = RemoveChars(treeStr, Tab, Tab);
    treeStr = RemoveBlanksOutsideQuotes(treeStr);
    if (const std::string reason = CheckNewickParentheses(treeStr); !reason.empty()) Fail(reason);
    SetMaxStats(0.0);

    const bool marks = HasGeneDupsOrSpeciationMarkers(treeStr);
    std::vector<uint8_t> outside = OutsideMask(treeStr);
    bool numericLabels = false;
    if (!marks && !hasStdDev) {
      if (ColonValuesOnlyAfterGroups(treeStr, outside)) {
        for (size_t i = 0; i < treeStr.size(); ++i)
          if (treeStr[i] == ':' && outside[i]) treeStr[i] = Tab;
        StatsName = "Unknown";
      } else if (HasBracketedSupports(treeStr, outside)) {
        treeStr = RewriteBracketedSupports(treeStr, outside);
        StatsName = "Unknown";
      } else if (HasNumericLabels(treeStr, outside)) {
        numericLabels = true;
      }
    } else if (hasStdDev && HasNumericLabels(treeStr, outside)) {
      numericLabels = true;
    }
    if (numericLabels) {
      treeStr = InsertTabsBeforeNumericLabels(treeStr, outside);
      StatsName = "Unknown";
    }
    if (!hasStdDev) {
      std::string stripped;
      if (!RemoveComments(treeStr, stripped)) Fail("The comment brackets [ ] of the Newick text are not balanced");
      treeStr.swap(stripped);
    }

    const size_t firstSemi = FindOutsideQuotes(treeStr, ';');
    if (firstSemi == std::string::npos) Fail("The Newick text holds no semicolon");
    const bool isBLen = FindOutsideQuotes(treeStr, ':') != std::string::npos;
    SetMaxStats((treeStr.find(Tab) != std::string::npos || hasStdDev) ? 0.0 : -1.0);
    const int32_t noOfOTUs = CountTaxa(std::string_view(treeStr).substr(0, firstSemi));
    if (noOfOTUs <= 1) Fail("The Newick tree must hold at least two taxa");

    TNewickTreeParser parser(*this, NamesList, noOfOTUs, isBLen);
    const std::string_view all(treeStr);
    size_t pos = 0;
    for (;;) {
      const size_t semi = FindOutsideQuotes(all, ';', pos);
      if (semi == std::string_view::npos) break;
      std::string_view one = all.substr(pos, semi - pos + 1);
      const size_t open = FindOutsideQuotes(one, '(');
      if (open == std::string_view::npos) Fail(fmt::format("Tree {} holds no left parenthesis", NoOfTrees() + 1));
      one.remove_prefix(open);
      pos = semi + 1;
      parser.ParseTree(one);
    }
    if (NoOfTrees() == 0) Fail("The Newick text holds no tree");
    ReconcileSupportAndLengths(*this, parser.WrittenGroups());
    if (static_cast<float>(FMaxStats) > 1e-12f) StatsName = "Branch Support";
    return true;
  } catch (const std::exception& e) {
    Clear();
    ErrorMsg = unpaired.empty() ? UserErrorText(e) : unpaired;
    return false;
  }
}

void ImportRunUserTree(TTreeList& List, const std::string& Newick, const TStringList& Names) {
  std::string reason;
  try {
    if (List.ImportFromNewick(Newick, &Names) && List.NoOfTrees() > 0) {
      if (List.NoOfOTUs() == Names.Count()) return;
      // Read over the first names only: the run needs every one of them.
      TStringList missing;
      for (int32_t k = List.NoOfOTUs(); k < Names.Count(); ++k) missing.Add(Names[k]);
      List.Clear();
      reason = TaxaMismatchLines(missing, TStringList(), TStringList()).front();
    } else {
      reason = List.ErrorMsg.empty() ? "the text holds no tree" : List.ErrorMsg;
    }
  } catch (const EZovaError& e) {
    reason = e.what();
  }
  throw EZovaError("failed to load the newick string: " + reason);
}

bool TTreeList::ImportFromNewickFile(const std::string& FileName, const TStringList* NamesList, bool ShowProgress) {
  std::error_code ec;
  if (!std::filesystem::exists(FileName, ec)) {
    ErrorMsg = "The Newick file does not exist: " + FileName;
    return false;
  }
  std::string text;
  {
    std::ifstream f(FileName, std::ios::binary);
    if (!f) throw EFileError("Cannot open the file " + FileName);
    SkipUtf8Bom(f);
    // The lines are joined with nothing between them (the reader drops the
    // line breaks; it keeps them until then to name the line of a fault).
    std::string line;
    bool firstLine = true;
    while (std::getline(f, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!firstLine) text += '\n';
      firstLine = false;
      text += line;
    }
    if (f.bad()) throw EFileError("Cannot read the file " + FileName);
  }
  return ImportFromNewick(text, NamesList, ShowProgress);
}

}  // namespace zova
