// The per-format conversions of TFormatConvertToZova. Each reads FInStrings,
// appends own-format lines ("#name" then the sequence lines) to FOutStrings
// after the header the driver wrote, and gathers the sequences for FSeqMap.
// Faults raise EZovaError naming the line (1-based) where that helps.

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "data/sequence_name_filter.h"
#include "formats/format_convert_to_zova.h"
#include "formats/nexus_alignment_converter.h"
#include "platform/dialogs.h"
#include "platform/replace_file.h"

namespace zova {

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// The text before the first blank of an already trimmed line.
std::string_view FirstWord(std::string_view Trimmed) {
  // The result points into the argument's text, so the string behind it must outlive it. A line
  // that starts with a blank gives an empty word, hence the trimming first.
  size_t i = 0;
  while (i < Trimmed.size() && !IsBlank(Trimmed[i])) ++i;
  return Trimmed.substr(0, i);
}

// The trimmed text after the first word.
std::string_view AfterFirstWord(std::string_view Trimmed) {
  size_t i = 0;
  while (i < Trimmed.size() && !IsBlank(Trimmed[i])) ++i;
  return TrimView(Trimmed.substr(i));
}

std::string WithoutBlanks(std::string_view Text) {
  std::string s;
  s.reserve(Text.size());
  for (char c : Text)
    if (!IsBlank(c)) s += c;
  return s;
}

bool AllDigits(std::string_view Text) {
  if (Text.empty()) return false;
  for (char c : Text)
    if (c < '0' || c > '9') return false;
  return true;
}

// MSF and GCG write gaps as "." or "~"; the own format reads "." as the
// identical symbol, so gaps become "-".
std::string MsfGapsToDashes(std::string_view Text) {
  std::string s(Text);
  for (char& c : s)
    if (c == '.' || c == '~') c = '-';
  return s;
}

bool ContainsNoCase(std::string_view Text, std::string_view Word, size_t* At = nullptr) {
  if (Word.size() > Text.size()) return false;
  for (size_t i = 0; i + Word.size() <= Text.size(); ++i)
    if (SameText(Text.substr(i, Word.size()), Word)) {
      if (At) *At = i;
      return true;
    }
  return false;
}

// Names in the order first seen, each with the lines of its sequence.
class TNamedLines {
 public:
  // -1 when Name is not known.
  int32_t IndexOf(std::string_view Name) const {
    auto it = FIndex.find(std::string(Name));
    return it == FIndex.end() ? -1 : it->second;
  }
  int32_t AddName(const std::string& Name) {
    auto [it, added] = FIndex.try_emplace(Name, static_cast<int32_t>(Names.size()));
    if (added) {
      Names.push_back(Name);
      Lines.emplace_back();
    }
    return it->second;
  }
  // Names and Lines run in parallel: index k means the same sequence in both, and AddName keeps
  // them equally long by adding to the two together.
  std::vector<std::string> Names;
  std::vector<std::vector<std::string>> Lines;

 private:
  std::unordered_map<std::string, int32_t> FIndex;
};

}  // namespace

// ---- FASTA ----

void TFormatConvertToZova::Convert_From_Fasta() {
  std::string name;
  int64_t runLength = 0;
  int32_t start = FOutStrings.Count();
  bool sawRecord = false;
  // Files the finished record in the map, taking its text back from the lines written to
  // FOutStrings since start. It must run before name, runLength and start are set for the next
  // record. A record with a name but no sequence keeps its "#name" line and gets no map entry;
  // repeated names get an entry each, through AddNewMapEntry.
  auto flush = [&] {
    if (name.empty() || runLength == 0) return;
    std::string text;
    for (int32_t i = start; i < FOutStrings.Count(); ++i) text += FOutStrings[i];
    AddNewMapEntry(name, text);
  };
  for (int32_t i = 0; i < FInStrings.Count(); ++i) {
    ++FCurrentLine;
    const std::string_view line = TrimView(FInStrings[i]);
    if (line.empty()) continue;
    if (line[0] != '>') {
      FOutStrings.Add(std::string(line));
      runLength += static_cast<int64_t>(line.size());
      continue;
    }
    flush();
    sawRecord = true;
    name = std::string(line.substr(1));
    TrimTaxaName(name);
    // A "#" opens a name line in the own format and "=" ends the name in a map entry, so neither
    // may stay in a name; blanks become "_" too. This loop turns "Homo sap=1#b" into
    // "Homo_sap_1*b".
    for (char& c : name) {
      if (c == '#') c = '*';
      if (c == ' ' || c == '\t' || c == '=') c = '_';
    }
    FOutStrings.Add("#" + name);
    runLength = 0;
    start = FOutStrings.Count();
  }
  // The last record has no following ">" line that would file it.
  flush();
  if (!sawRecord) throw EZovaError("no FASTA record was found: no line begins with \">\"");
}

// ---- PIR and NBRF ----

void TFormatConvertToZova::Convert_From_PIR() {
  // Rewrites the PIR lines as FASTA and leaves the rest to Convert_From_Fasta: ">P1;HUMAN" becomes
  // ">HUMAN", the description line goes, and "ACGT*" becomes "ACGT". FInStrings is replaced on the
  // way, so FCurrentLine counts rewritten lines, not those of the file.
  TStringList rewritten;
  bool descriptionNext = false;
  for (int32_t i = 0; i < FInStrings.Count(); ++i) {
    std::string line = FInStrings[i];
    if (descriptionNext) {
      // The line after ">P1;name" describes the entry; it is not sequence.
      descriptionNext = false;
      continue;
    }
    const size_t semi = line.find(';');
    if (semi != std::string::npos) {
      descriptionNext = TrimView(line).substr(0, 1) == ">";
      line = ">" + line.substr(semi + 1);
    }
    const size_t star = line.find('*');
    if (star != std::string::npos) line.erase(star, 1);
    rewritten.Add(line);
  }
  FInStrings.Assign(rewritten);
  Convert_From_Fasta();
}

void TFormatConvertToZova::Convert_From_NBRF() { Convert_From_PIR(); }

// ---- MSF ----

void TFormatConvertToZova::Convert_From_MSF() {
  // Names come from the header above the first "//" line, and rows below it are recognised only by
  // a first word that is one of those names; both limits depend on this position.
  int32_t slashes = -1;
  for (int32_t i = 0; i < FInStrings.Count(); ++i)
    if (TrimView(FInStrings[i]) == "//") {
      slashes = i;
      break;
    }
  if (slashes < 0) throw EZovaError("the MSF file has no \"//\" line to end its header");

  TNamedLines seqs;
  for (int32_t i = 0; i < slashes; ++i) {
    const std::string_view t = TrimView(FInStrings[i]);
    if (FirstWord(t) != "Name:") continue;
    const std::string_view name = FirstWord(AfterFirstWord(t));
    if (name.empty()) throw EZovaError(fmt::format("the MSF Name: line {} holds no name", i + 1));
    seqs.AddName(std::string(name));
  }
  if (seqs.Names.empty()) throw EZovaError("the MSF header names no sequences (no \"Name:\" lines before \"//\")");

  for (int32_t i = slashes + 1; i < FInStrings.Count(); ++i) {
    const std::string_view t = TrimView(FInStrings[i]);
    const int32_t k = seqs.IndexOf(FirstWord(t));
    // Rulers, blank lines and anything else whose first word is not a header name drop out here. A
    // blank line gives an empty word, which is never a known name because the header pass refuses
    // one.
    if (k < 0) continue;
    const std::string rest = MsfGapsToDashes(AfterFirstWord(t));
    if (!rest.empty()) seqs.Lines[static_cast<size_t>(k)].push_back(rest);
  }
  for (size_t k = 0; k < seqs.Names.size(); ++k) {
    FOutStrings.Add("#" + seqs.Names[k]);
    for (const auto& l : seqs.Lines[k]) {
      FOutStrings.Add(l);
      AddToMap(seqs.Names[k], l);
    }
    // A named sequence without rows still gets a map entry, an empty one, so the map covers the
    // same sequences as the "#" lines.
    if (seqs.Lines[k].empty()) AddToMap(seqs.Names[k], "");
    FOutStrings.Add("");
  }
}

// ---- Clustal ----

void TFormatConvertToZova::Convert_From_ALN() {
  // Line 0 is the title; the first block names the sequences. Sequence rows
  // start at the first column, while the conservation row under each block
  // is indented, so indented rows are never names.
  int32_t i = 1;
  while (i < FInStrings.Count() && TrimView(FInStrings[i]).empty()) ++i;
  TNamedLines seqs;
  for (; i < FInStrings.Count(); ++i) {
    const std::string& line = FInStrings[i];
    if (TrimView(line).empty()) break;
    if (IsBlank(line[0])) continue;
    const std::string_view name = FirstWord(TrimView(line));
    if (!name.empty()) seqs.AddName(std::string(name));
  }
  if (seqs.Names.empty()) throw EZovaError("no sequence rows were found in the first block of the Clustal file");

  for (int32_t r = 1; r < FInStrings.Count(); ++r) {
    const std::string& line = FInStrings[r];
    if (line.empty() || IsBlank(line[0])) continue;
    const std::string_view t = TrimView(line);
    const int32_t k = seqs.IndexOf(FirstWord(t));
    if (k < 0) continue;
    std::string_view rest = AfterFirstWord(t);
    // A row may end in the running residue count.
    const size_t lastBlank = rest.find_last_of(" \t");
    // The last word goes only when it is all digits and something stands before it: "ACGT-ACG 58"
    // leaves "ACGT-ACG".
    if (lastBlank != std::string_view::npos && AllDigits(rest.substr(lastBlank + 1)))
      rest = TrimView(rest.substr(0, lastBlank));
    if (rest.empty()) continue;
    seqs.Lines[static_cast<size_t>(k)].emplace_back(rest);
  }
  for (size_t k = 0; k < seqs.Names.size(); ++k) {
    FOutStrings.Add("#" + seqs.Names[k]);
    for (const auto& l : seqs.Lines[k]) {
      FOutStrings.Add(l);
      AddToMap(seqs.Names[k], l);
    }
    if (seqs.Lines[k].empty()) AddToMap(seqs.Names[k], "");
    FOutStrings.Add("");
  }
}

// ---- PHYLIP ----

namespace {

// Text is trimmed and never empty: the caller drops blank lines, and SplitName relies on that when
// it looks at the first character.
struct TPhylipLine {
  int32_t LineNo;  // 1-based line of the file
  std::string Text;
};

// Outcome of one reading. On a fault Ok stays false, Error holds the message, and Names and Seqs
// may be partly filled. Progress ranks the failed readings, so that the one that got furthest
// supplies the message shown.
struct TPhylipResult {
  bool Ok = false;
  std::string Error;
  size_t Progress = 0;  // data lines read before the fault
  std::vector<std::string> Names;
  std::vector<std::string> Seqs;
};

class TPhylipReader {
 public:
  // Both counts must be above zero, which the caller checks on the first line of the file:
  // Interleaved divides by FNumTaxa.
  TPhylipReader(std::vector<TPhylipLine> Lines, int32_t NumTaxa, int32_t NumSites)
      : FLines(std::move(Lines)), FNumTaxa(static_cast<size_t>(NumTaxa)), FNumSites(static_cast<size_t>(NumSites)) {}

  // Reads one sequence after another, taking lines until the declared site count is reached; that
  // count is the only sign of where a sequence ends. With 150 sites, lines of 60, 60 and 30 finish
  // a sequence and the next line opens another, while three lines of 60 give 180 and a fault.
  // Lines left over at the end are a fault too.
  TPhylipResult Sequential(bool Strict, bool NamesOnOwnLine) const {
    TPhylipResult r;
    size_t k = 0;
    try {
      for (size_t t = 0; t < FNumTaxa; ++t) {
        if (k >= FLines.size()) throw EZovaError(TaxaMismatch());
        std::string name;
        std::string seq;
        if (NamesOnOwnLine) {
          name = FLines[k].Text;
        } else {
          std::string part;
          SplitName(FLines[k], Strict, name, part);
          seq = WithoutBlanks(part);
        }
        ++k;
        while (seq.size() < FNumSites && k < FLines.size()) seq += WithoutBlanks(FLines[k++].Text);
        r.Progress = k;
        if (seq.size() != FNumSites) throw EZovaError(WrongSites(seq.size(), t));
        r.Names.push_back(std::move(name));
        r.Seqs.push_back(std::move(seq));
      }
      if (k < FLines.size()) throw EZovaError(TaxaMismatch());
      r.Ok = true;
    } catch (const EZovaError& E) {
      r.Error = E.what();
    }
    return r;
  }

  // Takes names and first pieces from the first FNumTaxa lines and deals the later lines out in
  // the same order. Blank lines are gone by now, so position alone says whose line it is: with 3
  // taxa, line index 7 gives (7 - 3) % 3 = 1, the second sequence.
  TPhylipResult Interleaved(bool Strict) const {
    TPhylipResult r;
    try {
      if (FLines.size() < FNumTaxa) throw EZovaError(TaxaMismatch());
      for (size_t t = 0; t < FNumTaxa; ++t) {
        std::string name;
        std::string part;
        SplitName(FLines[t], Strict, name, part);
        r.Names.push_back(std::move(name));
        r.Seqs.push_back(WithoutBlanks(part));
      }
      r.Progress = FNumTaxa;
      // Later blocks may repeat the names or give the sequence alone.
      for (size_t k = FNumTaxa; k < FLines.size(); ++k) {
        const size_t t = (k - FNumTaxa) % FNumTaxa;
        std::string_view text = FLines[k].Text;
        // A repeated name is cut off only when it equals the name of the sequence whose turn it
        // is; otherwise the line is taken as sequence from its first character.
        if (Strict) {
          if (text.size() > 10 && SameText(Trim(text.substr(0, 10)), r.Names[t])) text = text.substr(10);
        } else if (SameText(FirstWord(text), r.Names[t])) {
          text = AfterFirstWord(text);
        }
        r.Seqs[t] += WithoutBlanks(text);
        // Too many sites can be told at once, and Progress then shows how far the reading got; too
        // few can be known only after the last line.
        if (r.Seqs[t].size() > FNumSites) throw EZovaError(WrongSites(r.Seqs[t].size(), t));
        r.Progress = k + 1;
      }
      for (size_t t = 0; t < FNumTaxa; ++t)
        if (r.Seqs[t].size() != FNumSites) throw EZovaError(WrongSites(r.Seqs[t].size(), t));
      r.Ok = true;
    } catch (const EZovaError& E) {
      r.Error = E.what();
    }
    return r;
  }

 private:
  static std::string TaxaMismatch() {
    return "Number of taxa specified does not match the data found in this file. Maybe it is interleaved?";
  }
  std::string WrongSites(size_t Found, size_t Taxon) const {
    return fmt::format(
        "A sequence with an incorrect number of sites was encountered. {} sites were expected but {} were found for "
        "sequence #{}. Please validate your Phylip file.",
        FNumSites, Found, Taxon + 1);
  }

  // Strict PHYLIP: the name fills the first ten columns. Otherwise a name in
  // quotes (its blanks become "_") or the text before the first blank.
  static void SplitName(const TPhylipLine& Line, bool Strict, std::string& Name, std::string& Rest) {
    const std::string& text = Line.Text;
    try {
      if (Strict) {
        Name = Trim(text.substr(0, std::min<size_t>(10, text.size())));
        Rest = text.size() > 10 ? text.substr(10) : std::string();
      } else if (text[0] == '\'' || text[0] == '"') {
        // The search starts at 1 to pass the opening quote. In 'Homo sapiens' ACGT the closing
        // quote is at 13: the name is the 12 characters from 1, stored as Homo_sapiens, and the
        // rest starts at 14.
        const size_t close = text.find(text[0], 1);
        if (close == std::string::npos) throw EZovaError("the quoted name has no closing quote");
        Name = text.substr(1, close - 1);
        for (char& c : Name)
          if (c == ' ') c = '_';
        Rest = text.substr(close + 1);
      } else {
        size_t p = 0;
        while (p < text.size() && !IsBlank(text[p])) ++p;
        // A line without a blank offers no name. The empty Name makes the test at the end refuse
        // it, which is how the relaxed reading fails on a name that stands alone on its line.
        if (p == text.size()) {
          Name.clear();
          Rest = text;
        } else {
          Name = text.substr(0, p);
          Rest = text.substr(p);
        }
      }
    } catch (const EZovaError& E) {
      throw EZovaError(fmt::format("Error in ReadName: Invalid name found at line {} ({})", Line.LineNo, E.what()));
    }
    if (Trim(Name).empty())
      throw EZovaError(fmt::format("Error in ReadName: Invalid name found at line {}", Line.LineNo));
  }

  std::vector<TPhylipLine> FLines;
  size_t FNumTaxa;
  size_t FNumSites;
};

bool SameResult(const TPhylipResult& A, const TPhylipResult& B) { return A.Names == B.Names && A.Seqs == B.Seqs; }

}  // namespace

void TFormatConvertToZova::Convert_From_PHYLIP() {
  try {
    const std::string first = Trim(FInStrings[0]);
    std::string_view taxaText = FirstWord(first);
    int32_t numTaxa = 0;
    if (!TryStrToInt(taxaText, numTaxa) || numTaxa <= 0)
      throw EZovaError("Expected number of sequences, no number found.");
    const std::string_view rest = AfterFirstWord(first);
    if (rest.empty()) throw EZovaError("Expected number of sites, no number found.");
    int32_t numSites = 0;
    if (!TryStrToInt(FirstWord(rest), numSites) || numSites <= 0)
      throw EZovaError("Expected number of sites, no number found.");
    if (!AfterFirstWord(rest).empty())
      throw EZovaError(
          "The first line should ONLY contain the number of sequences, and the number of sites.  eg. 2 150 would mean "
          "2 sequences, 150 sites.");

    std::vector<TPhylipLine> lines;
    for (int32_t i = 1; i < FInStrings.Count(); ++i) {
      std::string t = Trim(FInStrings[i]);
      if (!t.empty()) lines.push_back({i + 1, std::move(t)});
    }
    if (lines.size() < static_cast<size_t>(numTaxa))
      throw EZovaError("Number of taxa specified does not match the data found in this file. Maybe it is interleaved?");

    // Sequential and interleaved files, strict, relaxed and own-line names
    // are told apart by which reading accounts for every line with the
    // declared sizes. The likeliest reading is tried first (its fault is the
    // one reported): names on lines of their own when the first data line is
    // a short single word, strict names when it holds exactly ten characters
    // more than the sites.
    enum TNaming { nmOwnLine, nmStrict, nmRelaxed };
    std::vector<TNaming> order;
    // Taken before lines is moved into the reader. With "2 150" on the first line of the file, a
    // first data line "Human" puts own-line names first, one of 160 characters puts strict names
    // first, and other lines start with relaxed names.
    const size_t firstLength = lines[0].Text.size();
    if (firstLength <= 10 && lines[0].Text.find_first_of(" \t") == std::string::npos)
      order = {nmOwnLine, nmRelaxed, nmStrict};
    else if (firstLength == static_cast<size_t>(numSites) + 10)
      order = {nmStrict, nmRelaxed, nmOwnLine};
    else
      order = {nmRelaxed, nmStrict, nmOwnLine};
    TPhylipReader reader(std::move(lines), numTaxa, numSites);

    // Two readings for each of three namings. The pointers chosen and best point into this array,
    // so its elements must stay in place: a container that grows could leave them dangling.
    TPhylipResult tries[6];
    int n = 0;
    const TPhylipResult* chosen = nullptr;
    TNaming chosenNaming = order[0];
    const TPhylipResult* best = nullptr;
    for (TNaming naming : order) {
      TPhylipResult& seq = tries[n++] = reader.Sequential(naming == nmStrict, naming == nmOwnLine);
      // Own-line names are read sequentially only. The empty result put here has Ok false and no
      // Error, so the choice below and the search for the best fault both pass over it.
      TPhylipResult& inter = tries[n++] =
          naming == nmOwnLine ? TPhylipResult{} : reader.Interleaved(naming == nmStrict);
      // The user is asked only when both readings fit the declared sizes and differ in their
      // result; without a Yes the sequential one is taken. When each sequence fills a single line
      // the two agree and no question is needed.
      if (seq.Ok && inter.Ok)
        chosen = SameResult(seq, inter) || !AskIfInterleaved() ? &seq : &inter;
      else if (seq.Ok)
        chosen = &seq;
      else if (inter.Ok)
        chosen = &inter;
      if (chosen) {
        chosenNaming = naming;
        break;
      }
      // A later reading replaces best only with more Progress, so at a tie the fault of the
      // likelier naming stays.
      for (const TPhylipResult* r : {&seq, &inter})
        if (!r->Error.empty() && (!best || r->Progress > best->Progress)) best = r;
    }
    if (!chosen) throw EZovaError(best ? best->Error : std::string("the file holds no sequence data"));
    if (chosenNaming == nmRelaxed)
      Dialogs().MessageDlg("Please check your results carefully", TMsgDlgType::mtWarning, {mbOK}, 0);

    // A repeated name would start an interleaved block in the own format:
    // it is numbered here, as every reader numbers it.
    std::vector<std::string> names = chosen->Names;
    const std::string renamed = SeqNameChangesMessage(MakeSeqNamesDistinct(names));
    if (!renamed.empty()) Dialogs().ShowMessage(renamed);
    TStringList lines80;
    for (size_t t = 0; t < names.size(); ++t) {
      FOutStrings.Add("#" + names[t]);
      FormatSequence(chosen->Seqs[t], lines80);
      FOutStrings.AddStrings(lines80);
      FOutStrings.Add("");
      AddToMap(names[t], chosen->Seqs[t]);
    }
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("There was a problem converting your file to the ZOVA format.\n\rError: ") +
                          UserErrorText(E));
  }
}

// ---- GCG ----

void TFormatConvertToZova::Convert_From_GCG() {
  // Each entry: optional "!!" marker and comment lines, then the header line
  // "NAME  Length: n  Type: N  Check: c  ..", then numbered sequence lines.
  TNamedLines seqs;
  std::vector<std::string> order;
  int32_t current = -1;
  std::string lastText;  // the last non-empty line before a header
  for (int32_t i = 0; i < FInStrings.Count(); ++i) {
    const std::string_view t = TrimView(FInStrings[i]);
    if (t.empty()) continue;
    if (t.substr(0, 2) == "!!") {
      current = -1;
      lastText.clear();
      continue;
    }
    size_t at = 0;
    // For "HUMAN  Length: 120  Check: 77  .." the position at is 7 and the name is HUMAN. When
    // nothing stands before "Length:", or that word is absent, the first word of the last text
    // line is the name.
    if (t.size() >= 2 && t.substr(t.size() - 2) == ".." && ContainsNoCase(t, "CHECK:")) {
      std::string name;
      if (ContainsNoCase(t, "LENGTH:", &at)) name = std::string(FirstWord(TrimView(t.substr(0, at))));
      if (name.empty()) name = std::string(FirstWord(TrimView(lastText)));
      if (name.empty()) throw EZovaError(fmt::format("the GCG header at line {} names no sequence", i + 1));
      // AddName would return the old index and the second sequence would be joined to the first,
      // so a repeated name ends the conversion instead.
      if (seqs.IndexOf(name) >= 0)
        throw EZovaError(fmt::format("the sequence {} appears twice (line {})", name, i + 1));
      current = seqs.AddName(name);
      continue;
    }
    if (current < 0) {
      lastText = std::string(t);
      continue;
    }
    std::string_view s = t;
    // Drops the position number: "51 ACGTACGTAC ACGT" gives "ACGTACGTACACGT". This has to come
    // before the blanks are removed, because the first blank is what separates the number from the
    // residues.
    if (s[0] >= '0' && s[0] <= '9') s = AfterFirstWord(s);
    const std::string residues = MsfGapsToDashes(WithoutBlanks(s));
    if (!residues.empty()) seqs.Lines[static_cast<size_t>(current)].push_back(residues);
  }
  if (seqs.Names.empty())
    throw EZovaError("no GCG sequence header was found (a line with \"Check:\" that ends in \"..\")");
  TStringList lines80;
  for (size_t k = 0; k < seqs.Names.size(); ++k) {
    std::string seq;
    for (const auto& l : seqs.Lines[k]) seq += l;
    FOutStrings.Add("#" + seqs.Names[k]);
    FormatSequence(seq, lines80);
    FOutStrings.AddStrings(lines80);
    FOutStrings.Add("");
    AddToMap(seqs.Names[k], seq);
  }
}

// ---- IG ----

void TFormatConvertToZova::Convert_From_IG() {
  // Comment lines (";") open an entry; the next line names it; the sequence
  // ends with the mark "1".
  TStringList kept;
  // One flag for each line in kept, blank ones included, so the same index serves both once kept
  // has replaced FInStrings.
  std::vector<bool> isName;
  bool nameNext = false;
  for (int32_t i = 0; i < FInStrings.Count(); ++i) {
    const std::string_view t = TrimView(FInStrings[i]);
    if (!t.empty() && t[0] == ';') {
      if (i == FInStrings.Count() - 1)
        throw EZovaError(
            fmt::format("the IG file ends with a comment line (line {}) where a name should follow", i + 1));
      nameNext = true;
      continue;
    }
    kept.Add(FInStrings[i]);
    // A blank line between the comment and the name is not taken as the name and leaves nameNext
    // set for the line after it.
    isName.push_back(nameNext && !t.empty());
    if (!t.empty()) nameNext = false;
  }
  FInStrings.Assign(kept);
  std::string name;
  for (int32_t i = 0; i < FInStrings.Count(); ++i) {
    std::string t = Trim(FInStrings[i]);
    if (t.empty()) continue;
    if (isName[static_cast<size_t>(i)]) {
      name = t;
      FOutStrings.Add("#" + t);
      continue;
    }
    // Only sequence lines get here, so a name such as HUMAN1 keeps its digit. "ACGT1" becomes
    // "ACGT"; a "1" on its own leaves an empty line in the output.
    if (t.back() == '1') t.pop_back();
    FOutStrings.Add(t);
    if (!name.empty()) AddToMap(name, t);
  }
}

// ---- XML ----

void TFormatConvertToZova::Convert_From_XML() {
  // The conversion works line by line. tag keeps the first tag of the latest line that had a ">",
  // so text on the following lines still counts as part of that element. Tags are compared whole:
  // only the exact texts "name" and "seq-data" are picked out.
  std::string tag;
  std::string name;
  for (int32_t i = 0; i < FInStrings.Count(); ++i) {
    std::string line = Trim(FInStrings[i]);
    // On "ACGT</seq-data>" tag changes to "/seq-data" before the text is handled; previous still
    // says "seq-data", so the ACGT in front of the closing tag is kept as residues.
    const std::string previous = tag;
    const size_t gt = line.find('>');
    if (gt != std::string::npos) {
      tag = line.substr(0, gt);
      const size_t lt = tag.find('<');
      if (lt != std::string::npos) tag = tag.substr(lt + 1);
      tag = Trim(tag);
    }
    bool isResidues = false;
    if (!line.empty() && line[0] != '<' && line.find('<') != std::string::npos &&
        (previous == "seq-data" || previous == "name")) {
      // Text that shares its line with the closing tag of the element it belongs to.
      const std::string text = Trim(line.substr(0, line.find('<')));
      if (previous == "name") {
        line = "#" + text;
      } else {
        line = text;
        isResidues = true;
      }
    } else if (tag == "name") {
      std::string rest = gt != std::string::npos ? line.substr(gt + 1) : line;
      const size_t lt = rest.find('<');
      line = "#" + Trim(lt != std::string::npos ? rest.substr(0, lt) : rest);
      // A "<name>" with its text on the next line gives a bare "#". It is dropped, and the next
      // line supplies the name because tag is unchanged.
      if (line == "#") line.clear();
    } else if (tag == "seq-data") {
      std::string rest = gt != std::string::npos ? line.substr(gt + 1) : line;
      const size_t lt = rest.find('<');
      line = Trim(lt != std::string::npos ? rest.substr(0, lt) : rest);
      isResidues = true;
    } else if (IsNotSequence(line)) {
      // Outside the two elements, a line made up only of characters that IsNotSequence accepts
      // still goes to FOutStrings, but not into the map, since isResidues stays false.
      line.clear();
    }
    if (line.empty()) continue;
    FOutStrings.Add(line);
    if (line[0] == '#')
      name = line.substr(1);
    else if (isResidues && !name.empty())
      AddToMap(name, line);
  }
}

// ---- NEXUS ----

void TFormatConvertToZova::ConvertFromNexus() {
  // The NEXUS parser reads files: the lines given (an editor page, unsaved
  // edits included) go through a private temporary copy, so that what is
  // converted is what the caller handed over.
  std::string pattern = (std::filesystem::temp_directory_path() / "zova-nexus-XXXXXX").string();
  // mkstemp writes the final name into pattern in place and creates the file, so the name is taken
  // from here on. The descriptor is closed at once because the later steps work by path.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw EFileError("Cannot create a temporary file for the NEXUS conversion");
  close(fd);
  // Removes the copy on every way out from here on, the throws below included. The error_code form
  // of remove reports a failure without throwing, since an exception leaving a destructor would
  // end the program.
  struct TRemove {
    std::string Path;
    ~TRemove() {
      std::error_code ec;
      std::filesystem::remove(Path, ec);
    }
  } removeLater{pattern};
  std::string error;
  if (!ReplaceFileSafely(
          pattern,
          [&](std::ostream& Out) {
            for (int32_t i = 0; i < FInStrings.Count(); ++i) Out << FInStrings[i] << '\n';
          },
          error))
    throw EFileError("Cannot convert the NEXUS data, its temporary copy could not be written. " + error);
  TNexusAlignmentConverter converter;
  // A failure must not come back as a converted file: Convert reports it and returns nothing.
  if (!converter.ConvertNexusToZovaAlignment(pattern, FOutStrings)) throw EZovaError(Trim(converter.FMessages.Text()));
  // Reached only after a successful conversion, and used while converter still exists. The loop
  // stops at the shorter of the two lists, so a name without a sequence gets no map entry.
  const TCharactersBlock* block = converter.ConvertedBlock();
  for (int32_t i = 0; i < block->FSeqNames.Count() && i < block->FSequences.Count(); ++i)
    AddToMap(block->FSeqNames[i], block->FSequences[i]);
}

}  // namespace zova
