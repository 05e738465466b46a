/*
 * Turns the clean tokens of a CHARACTERS or DATA block into sizes, symbols, taxon labels and
 * aligned sequences, and writes the result in the own text format. Validate drives the reading in
 * a fixed order: DIMENSIONS first, because FNumSites decides where a sequential row ends, then
 * FORMAT, whose layout flag and matching character steer the matrix, then MATRIX. The parse steps
 * report a fault by raising EZovaError, which Validate catches and adds to ErrorMessage.
 * ParseMatrix gathers its rows in local vectors and passes them to InitSeqList after its checks,
 * so a faulty matrix leaves FSeqNames and FSequences as they were.
 */
#include "formats/nexus_characters_block.h"

#include <fmt/format.h>

#include <cstring>
#include <unordered_map>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"

namespace zova {

namespace {

// The null character stands for a value without characters: ParseSymbolCommand passes it when the
// token's text is empty, so an empty value is refused like punctuation.
bool IsRefusedSymbol(char Symbol) { return Symbol == '\0' || std::strchr("()[]{}/\\,;:=*<>^\"'", Symbol) != nullptr; }

bool IsNexusQuote(const TNexusToken& Token) {
  return Token.FNexusTokenType == nttSnglQuote || Token.FNexusTokenType == nttDblQuote;
}

}  // namespace

// ---- Setters ----

bool TCharactersBlock::SetGapSymbol(char Symbol) {
  // A refused symbol leaves the former one in force, at first the default from the class; the two
  // setters below work the same way.
  if (IsRefusedSymbol(Symbol)) return false;
  FGapSymbol = Symbol;
  return true;
}

bool TCharactersBlock::SetMissingSymbol(char Symbol) {
  if (IsRefusedSymbol(Symbol)) return false;
  FMissingSymbol = Symbol;
  return true;
}

bool TCharactersBlock::SetIdenticalSymbol(char Symbol) {
  if (IsRefusedSymbol(Symbol)) return false;
  FIdenticalSymbol = Symbol;
  return true;
}

// The nucleotide words share one code, so DNA and RNA cannot be told apart afterwards. STANDARD
// gives snNoToken, which is also the value FDataType has before a DATATYPE is read.
bool TCharactersBlock::SetDataType(const std::string& S) {
  const std::string u = UpperCase(S);
  if (u == "DNA" || u == "RNA" || u == "NUCLEOTIDE") {
    FDataType = snNucleotide;
  } else if (u == "PROTEIN") {
    FDataType = snProtein;
  } else if (u == "STANDARD") {
    FDataType = snNoToken;
  } else {
    return false;
  }
  return true;
}

// The lists and FNumTaxa are replaced before the counts are compared, so a false result does not
// mean that the former contents were kept. FNumTaxa becomes the number of labels, whatever NTAX
// said.
bool TCharactersBlock::InitSeqList(const TStringList& Names, const TStringList& Sequences) {
  FSeqNames.Assign(Names);
  FSequences.Assign(Sequences);
  FNumTaxa = Names.Count();
  return FNumTaxa > 0 && FNumTaxa == Sequences.Count();
}

// ---- Validation ----

bool TCharactersBlock::Validate() {
  const bool result = TNexusBlock::Validate();
  if (FTokens.size() <= 7) {
    ErrorMessage = "Characters block requires at least 8 tokens";
    return result;
  }
  // Clean does no range check, so each count test must stand before the access it guards. The
  // frame expected here is BEGIN at 0, the block's keyword at 1 and the semicolon at 2; FKeyword
  // is what lets TDataBlock share this method.
  if (CleanCount() < 2 || Clean(1).Pattern != FKeyword) AddError("missing " + FKeyword + " command");
  if (CleanCount() < 3 || Clean(2).Pattern != ";") AddError("missing semicolon");
  if (!HasToken("MATRIX", true)) AddError("missing MATRIX command");
  if (!HasToken("DIMENSIONS", true)) AddError("missing DIMENSIONS command");
  if (!HasToken("NCHAR", true)) AddError("missing NCHAR command");
  // The first parse error ends the three steps: a bad FORMAT, for example, means that MATRIX is
  // not read at all. Its text joins the errors gathered above, so one call can report several
  // faults.
  try {
    ParseDimension();
    if (HasToken("FORMAT", true)) ParseFormatCommand();
    ParseMatrix();
  } catch (const EZovaError& E) {
    AddError(E.what());
  }
  // AddError puts a line feed before each message; trimming removes the leading one. An empty text
  // is the sign of success, so an error recorded earlier fails the block even when the parsing
  // went well.
  ErrorMessage = Trim(ErrorMessage);
  return ErrorMessage.empty();
}

void TCharactersBlock::ParseDimension() {
  int32_t start = -1;
  if (!HasToken("DIMENSIONS", start, true)) throw EZovaError("missing required DIMENSIONS command");
  const int32_t stop = NextOccurrence(start, ";", true);
  if (stop < 0) RaiseParseError(&Clean(start), "invalid DIMENSIONS command, did not find a terminating semicolon");
  for (int32_t i = start + 1; i < stop; ++i) {
    const std::string& word = Clean(i).Pattern;
    if (SameText(word, "NEWTAXA"))
      FHasNewTaxa = true;
    else if (word == "NCHAR")
      ParseNumChars(i);
    else if (word == "NTAX")
      ParseNumTaxa(i);
  }
  // FNumSites starts at -1, so a DIMENSIONS command without NCHAR and one that gives zero both end
  // here. ParseMatrix can count on at least one site per row.
  if (FNumSites <= 0) throw EZovaError("failed to parse the required NCHAR command.");
}

void TCharactersBlock::ParseNumChars(int32_t Index) {
  FNumSites = ParseIntegerValue(Index, "failed to parse the NCHARS command", false, "intEger");
}

// FNumTaxaGiven records that the file itself stated NTAX, and ParseMatrix compares the row count
// just in that case. FNumTaxa could not serve as the sign, since InitSeqList overwrites it with
// the number of labels.
void TCharactersBlock::ParseNumTaxa(int32_t Index) {
  FNumTaxa = ParseIntegerValue(Index, "failed to parse the NTAXA command", true, "intEger");
  FNumTaxaGiven = true;
}

bool TCharactersBlock::FormatWordIs(const TNexusToken& Token, const char* Word) const {
  return EnforceUppercaseCommands ? Token.Pattern == Word : SameText(Token.Pattern, Word);
}

void TCharactersBlock::ParseFormatCommand() {
  int32_t start = -1;
  // The result can be ignored because Validate calls this method only after it has found FORMAT;
  // start is therefore a valid index.
  HasToken("FORMAT", start, true);
  const int32_t stop = NextOccurrence(start, ";", true);
  if (stop < 0) throw EZovaError("failed to parse the FORMAT command - terminating semicolon not found");
  for (int32_t i = start + 1; i < stop; ++i) {
    const TNexusToken& t = Clean(i);
    if (FormatWordIs(t, "DATATYPE")) {
      ParseSymbolCommand(i, skDataType);
    } else if (FormatWordIs(t, "MISSING")) {
      ParseSymbolCommand(i, skMissing);
    } else if (FormatWordIs(t, "GAP")) {
      ParseSymbolCommand(i, skGap);
    } else if (FormatWordIs(t, "MATCHCHAR")) {
      ParseSymbolCommand(i, skMatchChar);
    } else if (FormatWordIs(t, "INTERLEAVE")) {
      // INTERLEAVE alone or =YES is interleaved; =NO keeps the sequential layout.
      FIsInterleaved = true;
      // The bound keeps the value inside the command: in "INTERLEAVE ;" there is no room for "="
      // and a word before the semicolon, and the flag stays true.
      if (i + 2 < stop && Clean(i + 1).FNexusTokenType == nttEquals) {
        const std::string& value = Clean(i + 2).Pattern;
        if (SameText(value, "NO") || SameText(value, "FALSE")) FIsInterleaved = false;
      }
    } else if (FormatWordIs(t, "TRANSPOSE")) {
      RaiseParseError(&t, "the TRANSPOSE command is not supported");
    }
  }
}

// Reads "<keyword> = <value>" from three tokens in a row and leaves the judgement of the value to
// the matching setter. Both text tables are indexed by Kind, so their order must follow
// TSymbolKind. Errors point at the token at fault: the keyword when the list ends too early, then
// the sign, then the value.
void TCharactersBlock::ParseSymbolCommand(int32_t Index, TSymbolKind Kind) {
  static const char* const FailureTexts[] = {"failed to parse the DATATYPE command",
                                             "failed to parse the MISSING command", "failed to parse the GAP command",
                                             "failed to parse the MATCHCHAR command"};
  static const char* const RefusalTexts[] = {
      "unsupported DATATYPE (must be one of (DNA, RNA, NUCLEOTIDE, PROTEIN, STANDARD) but found \"",
      "unsupported MISSING symbol - found \"", "unsupported GAP symbol - found \"",
      "unsupported MATCHCHAR symbol - found \""};
  const TNexusToken& keyword = Clean(Index);
  if (Index + 2 >= CleanCount()) RaiseParseError(&keyword, FailureTexts[Kind]);
  const TNexusToken& eq = Clean(Index + 1);
  if (eq.FNexusTokenType != nttEquals)
    RaiseParseError(&eq, fmt::format("expected an \"=\" character but found \"{}\"", eq.Pattern));
  const TNexusToken& value = Clean(Index + 2);
  // Symbols are single characters, so just the first one of a longer value counts; DATATYPE uses
  // the whole word instead.
  const char first = value.Pattern.empty() ? '\0' : value.Pattern[0];
  bool accepted = false;
  switch (Kind) {
    case skDataType:
      accepted = SetDataType(value.Pattern);
      break;
    case skMissing:
      accepted = SetMissingSymbol(first);
      break;
    case skGap:
      accepted = SetGapSymbol(first);
      break;
    case skMatchChar:
      accepted = SetIdenticalSymbol(first);
      break;
  }
  if (!accepted) RaiseParseError(&value, std::string(RefusalTexts[Kind]) + value.Pattern + "\"");
}

// Reads label and sequence in turn up to the semicolon, in one of two layouts. A missing command
// or semicolon is raised outside the try block and so goes without the "error when parsing" prefix
// that the row errors get.
void TCharactersBlock::ParseMatrix() {
  int32_t start = -1;
  if (!HasToken("MATRIX", start, true)) throw EZovaError("missing required MATRIX command");
  const int32_t stop = NextOccurrence(start, ";", true);
  if (stop < 0) throw EZovaError("failed to parse the MATRIX command, missing semicolon not found");
  const TNexusToken& matrixToken = Clean(start);
  const size_t numSites = static_cast<size_t>(FNumSites > 0 ? FNumSites : 0);

  try {
    // names, seqs and rowTokens run in parallel: the same index means the same taxon in each.
    // byName maps an upper-cased label to that index and is used by the interleaved layout alone.
    std::vector<std::string> names;
    std::vector<std::string> seqs;
    std::vector<const TNexusToken*> rowTokens;  // the label token of each taxon's first row
    std::unordered_map<std::string, size_t> byName;
    int32_t i = start + 1;
    while (i < stop) {
      const TNexusToken* labelToken = &Clean(i);
      // ReadLabel moves i past the label, which may span several tokens when quoted. That is why i
      // - 1 below is the label's last token, whose line decides where an interleaved row's
      // characters are looked for.
      const std::string label = ReadLabel(i, stop, "malformed quoted label");
      CheckTaxonName(label, *labelToken);
      const TNexusToken& labelLast = Clean(i - 1);
      std::string seq;
      // A quote is never a residue: it is a label's, misplaced.
      auto residues = [&](const TNexusToken& Token) -> const std::string& {
        if (IsNexusQuote(Token))
          RaiseParseError(
              &Token, fmt::format("the sequence of taxon {} holds a quote character ({}), which is no residue", label,
                                  Token.Original));
        return Token.Original;
      };
      if (!FIsInterleaved) {
        // A sequential row ends when it holds NCHAR characters, on whatever line.
        while (seq.size() < numSites && i < stop) {
          seq += residues(Clean(i));
          if (seq.size() > numSites)
            RaiseParseError(&Clean(i), fmt::format("the sequence of taxon {} has more than {} characters (NCHAR)",
                                                   label, numSites));
          ++i;
        }
        // Still too short here means that the semicolon was reached first.
        if (seq.size() < numSites)
          RaiseParseError(labelToken, fmt::format("the sequence of taxon {} has {} characters but NCHAR is {}", label,
                                                  seq.size(), numSites));
        names.push_back(label);
        seqs.push_back(std::move(seq));
        rowTokens.push_back(labelToken);
        continue;
      }
      // A row's piece is the rest of the label's line. When the label stands alone on its line,
      // the piece is the single token that follows, so it must not be split by blanks.
      if (i < stop) {
        if (Clean(i).Line == labelLast.Line) {
          const int32_t line = labelLast.Line;
          while (i < stop && Clean(i).Line == line) seq += residues(Clean(i++));
        } else {
          seq = residues(Clean(i++));
        }
      }
      // Later pieces find their taxon by label, ignoring case. With NCHAR 8, "Cat ACGT" and
      // further down "CAT TTGA" join to ACGTTTGA under the name Cat, the spelling seen first.
      const std::string key = UpperCase(label);
      auto it = byName.find(key);
      if (it != byName.end()) {
        seqs[it->second] += seq;
      } else {
        // names.size() is the index the new row is about to get, so it has to be taken before the
        // push.
        byName.emplace(key, names.size());
        names.push_back(label);
        seqs.push_back(std::move(seq));
        rowTokens.push_back(labelToken);
      }
      // Too many characters can be seen after each piece, but too few only when the whole matrix
      // is read; that check waits for the loop below.
      if (seqs[byName[key]].size() > numSites)
        RaiseParseError(labelToken,
                        fmt::format("the sequence of taxon {} has more than {} characters (NCHAR)", label, numSites));
    }

    // Equal lengths are also what makes first[k] valid in the replacement of matching characters
    // further down, so this check must come before it.
    for (size_t t = 0; t < seqs.size(); ++t)
      if (seqs[t].size() != numSites)
        RaiseParseError(rowTokens[t], fmt::format("the sequence of taxon {} has {} characters but NCHAR is {}",
                                                  names[t], seqs[t].size(), numSites));
    if (FNumTaxaGiven && static_cast<int64_t>(names.size()) != FNumTaxa)
      RaiseParseError(&matrixToken, fmt::format("NTAX is {} but the matrix holds {} taxa", FNumTaxa, names.size()));

    // Matching characters stand for the first row's character at that site.
    if (!seqs.empty()) {
      // The first row has nothing above it to refer to, so a matching character there is an error.
      // It stays unchanged while later rows are resolved against it: with first row ACGT, the row
      // ".C.A" becomes ACGA.
      const std::string& first = seqs[0];
      if (first.find(FIdenticalSymbol) != std::string::npos)
        RaiseParseError(rowTokens[0], fmt::format("the matching character \"{}\" was found in the first sequence ({})",
                                                  FIdenticalSymbol, names[0]));
      for (size_t t = 1; t < seqs.size(); ++t) {
        std::string& s = seqs[t];
        for (size_t k = 0; k < s.size(); ++k)
          if (s[k] == FIdenticalSymbol) s[k] = first[k];
      }
    }

    TStringList nameList(names);
    TStringList seqList;
    seqList.Reserve(static_cast<int32_t>(seqs.size()));
    // The strings are moved out, which leaves seqs and the reference to its first row without
    // usable content from here on.
    for (auto& s : seqs) seqList.Add(std::move(s));
    InitSeqList(nameList, seqList);
  } catch (const EZovaError& E) {
    throw EZovaError(std::string("error when parsing the MATRIX command: ") + E.what());
  }
}

void TCharactersBlock::CheckTaxonName(const std::string& Label, const TNexusToken& At) {
  // The data set keeps a name without its quotes and without the characters
  // a name cannot hold; nothing left is no name.
  if (!TrimmedTaxaName(Label).empty()) return;
  // The label still has its quotes at this point, so an empty quoted name arrives as two quote
  // characters and gets a message of its own.
  if (Label == "''") RaiseParseError(&At, "the taxon name '' is empty");
  RaiseParseError(&At, fmt::format("the taxon name {} holds no letter or digit", Label));
}

// ---- Own-format text ----

void TCharactersBlock::FormatLabelsForZovaFile() {
  for (int32_t i = 0; i < FSeqNames.Count(); ++i) {
    std::string label = FSeqNames[i];
    // The length test keeps a lone quote, which is both front and back, from being cut. 'Homo
    // sapiens' with its quotes becomes Homo_sapiens.
    if (label.size() >= 2 && label.front() == '\'' && label.back() == '\'') label = label.substr(1, label.size() - 2);
    for (char& c : label)
      if (c == ' ') c = '_';
    FSeqNames.Put(i, label);
  }
}

void TCharactersBlock::FormatSequenceBlock(const std::string& Seq, TStringList& Lines) {
  Lines.Clear();
  std::string line;
  for (size_t i = 0; i < Seq.size(); ++i) {
    line += Seq[i];
    // Every 80th character is also a tenth one, so the blank is added before the line is closed
    // and a full line has 88 characters. A sequence of 95 gives one such line and a second with 10
    // characters, a blank and 5 more; one of exactly 80 leaves no second line, and an empty one
    // gives no line.
    if ((i + 1) % 10 == 0) line += ' ';
    if ((i + 1) % 80 == 0) {
      Lines.Add(line);
      line.clear();
    }
  }
  if (!line.empty()) Lines.Add(line);
}

std::string TCharactersBlock::GetSourceFileName() const {
  std::string name = ExtractFileName(SourceFileName);
  const std::string ext = ExtractFileExt(name);
  return name.substr(0, name.size() - ext.size());
}

std::unique_ptr<TStringList> TCharactersBlock::GetZovaSequenceAlignmentFileStrings() {
  FormatLabelsForZovaFile();
  auto out = std::make_unique<TStringList>();
  out->Add("#zova");
  out->Add(fmt::format("!TITLE {};", Title));
  out->Add("");
  out->Add(fmt::format("!FORMAT DataType={} Indel={} Identical={} Missing={};", TokenCodeString(FDataType), FGapSymbol,
                       FIdenticalSymbol, FMissingSymbol));
  out->Add(fmt::format("!DESCRIPTION - Converted from {} NEXUS file;", GetSourceFileName()));
  TStringList lines;
  // The counts are public fields and lists that can differ, so the loop stops at the smallest of
  // the three; a label without a sequence is not written.
  const int32_t n = FNumTaxa < FSeqNames.Count() ? FNumTaxa : FSeqNames.Count();
  for (int32_t i = 0; i < n && i < FSequences.Count(); ++i) {
    out->Add("");
    out->Add("#" + FSeqNames[i]);
    FormatSequenceBlock(FSequences[i], lines);
    out->AddStrings(lines);
  }
  return out;
}

std::unique_ptr<TStringList> TCharactersBlock::DebugWriteData() {
  // The base class supplies the first lines; the fields and then one line per sequence are
  // appended to the same list.
  auto list = TNexusBlock::DebugWriteData();
  auto row = [&](const char* name, const std::string& value) { list->Add(fmt::format("{:<40} = {}", name, value)); };
  row("FContainsCodingNuc", BoolToStr(FContainsCodingNuc));
  row("FDataType", TokenCodeToString(FDataType));
  row("FGapSymbol", std::string(1, FGapSymbol));
  row("FIdenticalSymbol", std::string(1, FIdenticalSymbol));
  row("FIsInterleaved", BoolToStr(FIsInterleaved));
  row("FMissingSymbol", std::string(1, FMissingSymbol));
  row("FNumSites", std::to_string(FNumSites));
  row("FHasNewTaxa", BoolToStr(FHasNewTaxa));
  for (int32_t i = 0; i < FSeqNames.Count() && i < FSequences.Count(); ++i)
    list->Add(fmt::format("{:<40} {}", FSeqNames[i], FSequences[i]));
  return list;
}

}  // namespace zova
