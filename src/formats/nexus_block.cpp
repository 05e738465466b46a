/*
 * Stores the tokens of a NEXUS block, checks the frame of the block and offers the label and
 * integer readers that block types build on. FTokens owns the tokens, while FCleanTokens holds
 * plain pointers to those outside comments, and parsing works on that second list.
 * UpdateCleanList, called from Validate, must therefore run before anything is parsed. Faults are
 * either gathered in ErrorMessage or thrown as EZovaError, with the position kept in ErrorLine and
 * ErrorColumn when RaiseParseError throws. The factory at the end maps a block name to a type and
 * the type to a new object.
 */
#include "formats/nexus_block.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "formats/nexus_characters_block.h"
#include "formats/nexus_tree_block.h"

namespace zova {

// ---- Tokens ----

void TNexusBlock::AddToken(std::unique_ptr<TNexusToken> Token) { FTokens.push_back(std::move(Token)); }

// Clearing the source leaves no emptied pointers behind in it. The new tokens reach the clean list
// only at the next UpdateCleanList.
void TNexusBlock::AddTokens(TNexusTokenList&& Tokens) {
  for (auto& t : Tokens) FTokens.push_back(std::move(t));
  Tokens.clear();
}

int32_t TNexusBlock::TokenCount(bool UseClean) const {
  return static_cast<int32_t>(UseClean ? FCleanTokens.size() : FTokens.size());
}

TNexusToken* TNexusBlock::TokenAt(int32_t Index, bool UseClean) const {
  if (Index < 0 || Index >= TokenCount(UseClean)) throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
  return UseClean ? FCleanTokens[static_cast<size_t>(Index)] : FTokens[static_cast<size_t>(Index)].get();
}

bool TNexusBlock::HasToken(const std::string& Name, bool UseClean) const {
  int32_t index = -1;
  return HasToken(Name, index, UseClean);
}

// Index is written only on a hit, so a caller that needs to tell the cases apart must look at the
// result or preset the index. The comparison with Pattern is exact, including case.
bool TNexusBlock::HasToken(const std::string& Name, int32_t& Index, bool UseClean) const {
  const int32_t n = TokenCount(UseClean);
  for (int32_t i = 0; i < n; ++i)
    if (TokenAt(i, UseClean)->Pattern == Name) {
      Index = i;
      return true;
    }
  return false;
}

// Looks at the clean list only, so a word inside a comment is not found; null when there is no
// match.
TNexusToken* TNexusBlock::GetToken(const std::string& Name) const {
  for (TNexusToken* t : FCleanTokens)
    if (t->Pattern == Name) return t;
  return nullptr;
}

// The search begins after Start, so passing the last hit moves on to the next one. With ";" at 4
// and 9, Start 4 gives 9 and Start 9 gives -1; a negative Start searches from 0.
int32_t TNexusBlock::NextOccurrence(int32_t Start, const std::string& Text, bool UseClean) const {
  const int32_t n = TokenCount(UseClean);
  for (int32_t i = (Start < 0 ? 0 : Start + 1); i < n; ++i)
    if (TokenAt(i, UseClean)->Pattern == Text) return i;
  return -1;
}

// The position is stored before the throw, so whoever catches the exception can still read it from
// the block. Without a token both numbers are 0.
void TNexusBlock::RaiseParseError(const TNexusToken* Token, const std::string& Msg) {
  ErrorLine = Token ? Token->Line : 0;
  ErrorColumn = Token ? Token->Column : 0;
  throw EZovaError(fmt::format("{}(row: {}, column: {})", Msg, ErrorLine, ErrorColumn));
}

// Rebuilds the text from First to Last, quotes included, taking the blanks from the columns.
// EndColumn is the column just after a token: "Homo" at column 5 ends at 9, so "sapiens" at column
// 10 gets one blank. Columns compare only within one line, hence the line check.
bool TNexusBlock::ConstructQuotedLabel(int32_t First, int32_t Last, std::string& Label, bool UseClean) {
  const TNexusToken* first = TokenAt(First, UseClean);
  if (first->Line != TokenAt(Last, UseClean)->Line)
    RaiseParseError(first, "quoted lables may not be split over multiple lines");
  Label = first->Original;
  int32_t column = first->EndColumn();
  for (int32_t i = First + 1; i <= Last; ++i) {
    const TNexusToken* t = TokenAt(i, UseClean);
    if (t->Column > column) Label.append(static_cast<size_t>(t->Column - column), ' ');
    Label += t->Original;
    column = t->EndColumn();
  }
  return true;
}

// Walks the full list once with three states. Comments are dropped with their brackets, while
// brackets inside quotes are kept as text and quotes inside a comment have no effect. The clean
// list points into FTokens and must be rebuilt whenever that list changes.
void TNexusBlock::UpdateCleanList() {
  FCleanTokens.clear();
  enum { sNormal, sComment, sQuoted } state = sNormal;
  for (auto& owned : FTokens) {
    TNexusToken* t = owned.get();
    const TNexusTokenType type = t->FNexusTokenType;
    switch (state) {
      case sNormal:
        if (type == nttLBracket) {
          state = sComment;
        } else if (type == nttRBracket) {
          throw EZovaError(fmt::format(
              "Nexus format error. Found comment end character \"]\" outside of a comment at row: {} col: {}", t->Line,
              t->Column));
        } else {
          // The quote tokens themselves stay in the clean list, because the label readers find the
          // ends of a label by them.
          if (type == nttSnglQuote) state = sQuoted;
          FCleanTokens.push_back(t);
        }
        break;
      case sComment:
        if (type == nttLBracket)
          throw EZovaError(fmt::format(
              "Nexus format error. Found comment begin character \"[\" inside of a comment at row: {} col: {}. Nested "
              "comments are not allowed",
              t->Line, t->Column));
        if (type == nttRBracket) state = sNormal;
        break;
      case sQuoted:
        // A doubled quote needs no case of its own: in 'O''Brien' the second quote closes and the
        // third reopens at once, so Brien is still handled as quoted text.
        if (type == nttSnglQuote) {
          state = sNormal;
        } else if (type != nttString && type != nttInt && type != nttFloat) {
          // A word inside quotes is text, never a keyword or a mark.
          t->Pattern = t->Original;
          // The change is made in the token that FTokens owns, so the full list shows it too.
          t->FNexusTokenType = nttString;
        }
        FCleanTokens.push_back(t);
        break;
    }
  }
}

void TNexusBlock::AddError(const std::string& Msg) {
  ErrorMessage += "\n";
  ErrorMessage += Msg;
}

// The two quotes must touch: one at column 12 ends at 13, so the next has to stand at 13 on the
// same line. Limit is exclusive, and a quote just before it has no partner.
bool TNexusBlock::IsDoubledQuote(int32_t Index, int32_t Limit) const {
  if (Index + 1 >= Limit) return false;
  const TNexusToken& a = Clean(Index);
  const TNexusToken& b = Clean(Index + 1);
  return a.FNexusTokenType == nttSnglQuote && b.FNexusTokenType == nttSnglQuote && a.Line == b.Line &&
         b.Column == a.EndColumn();
}

// Returns the label at Index and moves Index just past it. An unquoted label is a single token; a
// quoted one keeps its outer quotes. A closing quote must come before Limit, or the error is
// raised at the opening quote.
std::string TNexusBlock::ReadLabel(int32_t& Index, int32_t Limit, const std::string& MalformedMsg) {
  const TNexusToken& first = Clean(Index);
  if (first.FNexusTokenType != nttSnglQuote) {
    ++Index;
    return first.Original;
  }
  // Inside a quoted label two quotes side by side stand for one quote
  // character ('O''Brien'); they neither close the label nor reach the residues.
  int32_t close = -1;
  for (int32_t i = Index + 1; i < Limit; ++i) {
    if (Clean(i).FNexusTokenType != nttSnglQuote) continue;
    if (IsDoubledQuote(i, Limit)) {
      ++i;
      continue;
    }
    close = i;
    break;
  }
  if (close < 0) RaiseParseError(&first, MalformedMsg);
  // Blanks between the tokens come back one for one from the columns.
  std::string label = first.Original;
  int32_t column = first.EndColumn();
  int32_t line = first.Line;
  for (int32_t i = Index + 1; i <= close; ++i) {
    const TNexusToken& t = Clean(i);
    // Columns of different lines cannot be compared, so a token that starts a new line is joined
    // without a blank.
    if (t.Line == line && t.Column > column) label.append(static_cast<size_t>(t.Column - column), ' ');
    label += t.Original;
    column = t.EndColumn();
    line = t.Line;
    // The second quote of a pair is skipped, but its end column is taken over so that no false
    // blank follows. For 'O''Brien' with tokens 0 to 5, close is 5, token 3 is left out, the label
    // becomes 'O'Brien' and Index ends at 6.
    if (i < close && IsDoubledQuote(i, Limit)) column = Clean(++i).EndColumn();
  }
  Index = close + 1;
  return label;
}

// Reads "keyword = integer" with the keyword at Index, so NTAX at 4 needs "=" at 5 and the number
// at 6. MissingAsParseError chooses how too few tokens are told: through RaiseParseError, which
// also stores the position, or as a plain exception with the position only in its text.
int32_t TNexusBlock::ParseIntegerValue(int32_t Index, const std::string& MissingMsg, bool MissingAsParseError,
                                       const std::string& IntegerWord) {
  const TNexusToken& keyword = Clean(Index);
  if (Index + 2 >= CleanCount()) {
    if (MissingAsParseError) RaiseParseError(&keyword, MissingMsg);
    throw EZovaError(fmt::format("{} - row: {} column: {}", MissingMsg, keyword.Line, keyword.Column));
  }
  const TNexusToken& eq = Clean(Index + 1);
  if (eq.FNexusTokenType != nttEquals)
    RaiseParseError(&eq, fmt::format("expected an \"=\" character but found \"{}\"", eq.Pattern));
  const TNexusToken& value = Clean(Index + 2);
  int32_t result = 0;
  if (!TryStrToInt(value.Pattern, result))
    RaiseParseError(&value, fmt::format("Expected an {} value but found \"{}\"", IntegerWord, value.Pattern));
  return result;
}

// ---- Validation ----

bool TNexusBlock::Validate() {
  // This return comes before the clean list is built, which is why TTaxaBlock::Validate tests for
  // an empty clean list before it reads on.
  if (FTokens.size() <= 5) {
    ErrorMessage = "Nexus blocks require at least 8 tokens";
    return false;
  }
  // Everything below reads the clean list. A misplaced comment bracket throws from here instead of
  // giving a false result.
  UpdateCleanList();

  int32_t index = -1;
  if (HasToken("TITLE", index, true) && index + 1 < CleanCount()) {
    const TNexusToken& next = Clean(index + 1);
    if (next.FNexusTokenType == nttSnglQuote) {
      // The search starts at the opening quote and so finds the next one after it.
      const int32_t close = NextOccurrence(index + 1, "'", true);
      if (close < 0) RaiseParseError(&next, "failed to parse TITLE command");
      std::string label;
      ConstructQuotedLabel(index + 1, close, label, true);
      SetTitle(label);
    } else {
      SetTitle(next.Original);
    }
  }
  index = -1;
  // The three tokens after LINK are joined without blanks: "LINK Taxa = Birds;" gives
  // "Taxa=Birds".
  if (HasToken("LINK", index, true) && index + 3 < CleanCount())
    SetLink(Clean(index + 1).Original + Clean(index + 2).Original + Clean(index + 3).Original);

  std::string msg;
  const int32_t n = CleanCount();
  // The frame is tested at both ends of the clean list: BEGIN first, then END and ";" as the last
  // two tokens. The tests of n come first so that an empty or very short list is never indexed out
  // of range.
  if (n == 0 || Clean(0).Pattern != "BEGIN") msg = "missing block BEGIN command";
  if (n == 0 || Clean(n - 1).Pattern != ";") msg += "\nmissing end semicolon";
  if (n < 2 || Clean(n - 2).Pattern != "END") msg += "\nmissing END commmand";
  ErrorMessage = Trim(ErrorMessage + msg);
  // The result rests on the frame faults found in this call alone; older text in ErrorMessage does
  // not make it false.
  return Trim(msg).empty();
}

std::unique_ptr<TStringList> TNexusBlock::DebugWriteTokens() const {
  auto list = std::make_unique<TStringList>();
  list->Add("*** BEGIN-BLOCK - " + BlockTypeString());
  for (const auto& t : FTokens) list->Add(t->AsString());
  list->Add("*** END-BLOCK - " + BlockTypeString());
  return list;
}

std::unique_ptr<TStringList> TNexusBlock::DebugWriteData() {
  auto list = std::make_unique<TStringList>();
  list->Add("");
  list->Add("--------- BEGIN NEW BLOCK ----------");
  list->Add(fmt::format("{:<40} = {}", "TITLE", Title));
  list->Add(fmt::format("{:<40} = {}", "LINK", Link));
  return list;
}

std::string TNexusBlock::BlockTypeString() const {
  switch (FBlockType) {
    case nbtTaxa:
      return "TaxaBlock";
    case nbtCharacters:
      return "CharactersBlock";
    case nbtTree:
      return "TreesBlock";
    case nbtNotes:
      return "NotesBlock";
    case nbtUnaligned:
      return "UnalignedBlock";
    case nbtAssumptions:
      return "AssumptionsBlock";
    case nbtCodons:
      return "CodonsBlock";
    case nbtSets:
      return "SetsBlock";
    case nbtDistances:
      return "DistancesBlock";
    case nbtPrivate:
      return "PrivateBlock";
    default:
      return "UnknownBlock";
  }
}

void TNexusBlock::Clear() {
  // Both lists must go together, as the clean list only points to tokens that FTokens owns.
  FCleanTokens.clear();
  FTokens.clear();
}

// ---- TAXA ----

bool TTaxaBlock::Validate() {
  // The base check runs first because it builds the clean list used below. Its exceptions are not
  // caught here and reach the caller.
  const bool result = TNexusBlock::Validate();
  if (FTokens.size() <= 4) {
    ErrorMessage = "Taxa block requires at least 5 tokens";
    return result;
  }
  // Without a clean list (too few tokens) there is nothing more to read.
  if (!result && CleanCount() == 0) return result;
  // Each missing part adds its own line and the checks go on, so one run reports them together.
  if (CleanCount() < 2 || Clean(1).Pattern != "TAXA") AddError("missing TAXA command");
  if (CleanCount() < 3 || Clean(2).Pattern != ";") AddError("missing semicolon");
  if (!HasToken("TAXLABELS", true)) AddError("missing TAXLABELS command");
  if (!HasToken("DIMENSIONS", true)) AddError("missing DIMENSIONS command");
  if (!HasToken("NTAX", true)) AddError("missing NTAX command");
  // Faults thrown while parsing become text in ErrorMessage. The dimension comes first, since the
  // labels are checked against FNumTaxa; if it throws, the labels are not read.
  try {
    ParseDimension();
    ParseTaxaLabels();
  } catch (const EZovaError& E) {
    AddError(E.what());
  }
  ErrorMessage = Trim(ErrorMessage);
  // The block is reported valid; its complaints stay in ErrorMessage.
  return true;
}

void TTaxaBlock::ParseDimension() {
  int32_t start = -1;
  if (!HasToken("DIMENSIONS", start, true)) throw EZovaError("missing required DIMENSIONS command");
  const int32_t stop = NextOccurrence(start, ";", true);
  if (stop < 0) RaiseParseError(&Clean(start), "invalid DIMENSIONS command, did not find a terminating semicolon");
  // Only the tokens up to the command's own ";" are searched, so an NTAX elsewhere in the block is
  // not taken.
  for (int32_t i = start + 1; i < stop; ++i)
    if (Clean(i).Pattern == "NTAX") ParseNumTaxa(i);
  // A count of zero or less ends here too: "NTAX = 0" parses as an integer but is refused.
  if (FNumTaxa <= 0) throw EZovaError("failed to parse the required NTAX command");
}

void TTaxaBlock::ParseNumTaxa(int32_t Index) {
  FNumTaxa = ParseIntegerValue(Index, "failed to parse the NTAX command", true, "integer");
}

void TTaxaBlock::ParseTaxaLabels() {
  int32_t start = -1;
  if (!HasToken("TAXLABELS", start, true)) throw EZovaError("missing required TAXLABELS command");
  const int32_t stop = NextOccurrence(start, ";", true);
  if (stop < 0) RaiseParseError(&Clean(start), "invalid TAXLABELS command, did not find a terminating semicolon");
  int32_t i = start + 1;
  std::string label;
  // ParseTaxaLabel moves i forward by at least one token per call, so the loop ends. An unquoted
  // label is one token, so Homo sapiens without quotes counts as two taxa if it arrives as two
  // tokens.
  while (i < stop) {
    ParseTaxaLabel(i, label, stop);
    FTaxaLabels.Add(label);
  }
  // The labels read must match NTAX exactly; 3 labels with NTAX 4 throw, though the 3 stay in
  // FTaxaLabels.
  if (FTaxaLabels.Count() != FNumTaxa) throw EZovaError("failed to parse the NTAX command");
}

void TTaxaBlock::ParseTaxaLabel(int32_t& Index, std::string& Label, int32_t Limit) {
  const TNexusToken& first = Clean(Index);
  if (first.FNexusTokenType != nttSnglQuote) {
    Label = first.Original;
    ++Index;
    return;
  }
  int32_t close = -1;
  // The token right after the opening quote is taken as the first word, so the search for the
  // closing quote starts one further on.
  for (int32_t i = Index + 2; i < Limit; ++i)
    if (Clean(i).FNexusTokenType == nttSnglQuote) {
      close = i;
      break;
    }
  if (close < 0) RaiseParseError(Index + 1 < CleanCount() ? &Clean(Index + 1) : &first, "malformed quoted label");
  // The opening quote joins the first word directly; later tokens get the
  // blanks that stood before them.
  Label = first.Original + Clean(Index + 1).Original;
  int32_t column = Clean(Index + 1).EndColumn();
  for (int32_t i = Index + 2; i <= close; ++i) {
    const TNexusToken& t = Clean(i);
    if (t.Column > column) Label.append(static_cast<size_t>(t.Column - column), ' ');
    Label += t.Original;
    column = t.EndColumn();
  }
  // For 'Homo sapiens' with its quotes at 7 and 10, Index becomes 11 and the label keeps both
  // quotes.
  Index = close + 1;
}

// ---- Factory ----

TNexusBlockType TNexusBlockFactory::StringToBlockType(const std::string& Name) {
  // Names are compared exactly and in upper case. Any other name, "taxa" in lower case included,
  // gives nbtPrivate.
  if (Name == "TAXA") return nbtTaxa;
  if (Name == "CHARACTERS") return nbtCharacters;
  if (Name == "DATA") return nbtData;
  if (Name == "TREES") return nbtTree;
  if (Name == "NOTES") return nbtNotes;
  if (Name == "UNALIGNED") return nbtUnaligned;
  if (Name == "ASSUMPTIONS") return nbtAssumptions;
  if (Name == "CODONS") return nbtCodons;
  if (Name == "SETS") return nbtSets;
  if (Name == "DISTANCES") return nbtDistances;
  return nbtPrivate;
}

std::unique_ptr<TNexusBlock> TNexusBlockFactory::CreateBlock(TNexusBlockType BlockType) {
  switch (BlockType) {
    case nbtTaxa:
      return std::make_unique<TTaxaBlock>();
    case nbtData:
      return std::make_unique<TDataBlock>();
    case nbtCharacters:
      return std::make_unique<TCharactersBlock>();
    case nbtTree:
      return std::make_unique<TTreeBlock>();
    case nbtNotes:
      return std::make_unique<TNotesBlock>();
    case nbtUnaligned:
      return std::make_unique<TUnalignedBlock>();
    case nbtAssumptions:
      return std::make_unique<TAssumptionsBlock>();
    case nbtCodons:
      return std::make_unique<TCodonsBlock>();
    case nbtSets:
      return std::make_unique<TSetsBlock>();
    case nbtDistances:
      return std::make_unique<TDistancesBlock>();
    default:
      // Types without a case of their own become a private block, so the caller never gets null.
      return std::make_unique<TPrivateBlock>();
  }
}

}  // namespace zova
