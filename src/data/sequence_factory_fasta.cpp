// TSequenceFactory: FASTA records, reverse complements and the data-type guess.

#include <algorithm>
#include <array>

#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/sequence_factory.h"

namespace zova {
namespace {

// Stands in for a missing ID number as well as an unknown source; the code below also compares
// against it, so both uses have to share this one constant.
constexpr std::string_view FastaUndefined = "undefined";

// Database tags of FASTA title lines, tried in this order.
constexpr std::array<std::string_view, 13> FastaTags = {"gb",  "emb", "pir", "sp", "ref", "dbj", "prf",
                                                        "tpg", "tpe", "tpd", "tr", "gpp", "nat"};

// Accepts ASCII letters only, so digits, blanks and bytes above 127 all make a data line invalid.
bool IsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

TStringList TitlePieces(std::string_view Title) { return SplitOnSingleChar(Title, '|', true); }

}  // namespace

bool TSequenceFactory::ValidateFastaSequenceId(std::string_view Line) { return Line.find('>') != std::string_view::npos; }

// Text passes when each character is '*', '-' or a letter other than J and O in either case. Empty
// text passes too.
bool TSequenceFactory::ValidateSequenceData(std::string_view Text) {
  for (char c : Text) {
    if (c == '*' || c == '-') continue;
    const char u = UpperChar(c);
    if (!IsLetter(c) || u == 'J' || u == 'O') return false;
  }
  return true;
}

bool TSequenceFactory::ValidateFasta(std::string_view Title, std::string_view Data) {
  return ValidateFastaSequenceId(Title) && ValidateSequenceData(Data);
}

bool TSequenceFactory::ValidateFasta(TStringList& ALines) {
  // Walks backwards because Delete shifts the later lines down. The caller's list really loses
  // these lines, whatever the result.
  for (int32_t i = ALines.Count() - 1; i >= 0; --i)
    if (ContainsText(ALines[i], "External link")) ALines.Delete(i);
  for (int32_t i = 0; i < ALines.Count(); ++i) {
    const std::string line = Trim(ALines[i]);
    if (line.empty()) continue;
    if (line[0] == '>' ? !ValidateFastaSequenceId(line) : !ValidateSequenceData(line)) return false;
  }
  return true;
}

// Looser than ValidateFasta: lines before the first title are ignored, and only the first data
// line after it is checked. A title with no data still passes.
bool TSequenceFactory::ValidateMessyFasta(const TStringList& ALines) {
  bool titleSeen = false;
  for (int32_t i = 0; i < ALines.Count(); ++i) {
    const std::string line = Trim(ALines[i]);
    if (line.empty()) continue;
    if (line[0] == '>') {
      if (!ValidateFastaSequenceId(line)) return false;
      titleSeen = true;
    } else if (titleSeen) {
      return ValidateSequenceData(line);
    }
  }
  return titleSeen;
}

std::string TSequenceFactory::PullOutSequenceName(std::string_view Title) {
  const std::string title = Trim(Title);
  const TStringList pieces = TitlePieces(title);
  // The last piece is taken as the name: ">gb|X1|mouse" gives "mouse". Without a '|' the whole
  // title counts, less its first character.
  if (pieces.Count() >= 2) return pieces[pieces.Count() - 1];
  return title.empty() ? std::string() : title.substr(1);
}

std::string TSequenceFactory::PullOutIdNumber(std::string_view Title, std::string_view Tag) {
  if (Title.find('|') == std::string_view::npos) return std::string(FastaUndefined);
  const TStringList pieces = TitlePieces(Title);
  // Stopping one short keeps pieces[i + 1] in range; a tag that is the last piece has no number
  // and yields "undefined".
  for (int32_t i = 0; i + 1 < pieces.Count(); ++i)
    if (pieces[i] == Tag) return pieces[i + 1];
  return std::string(FastaUndefined);
}

std::unique_ptr<TSequence> TSequenceFactory::GenerateFastaSequenceObject(std::string_view Title,
                                                                         std::string_view Data) {
  auto seq = std::make_unique<TSequence>();
  seq->SetSeqData(Trim(Data));
  seq->SeqName = PullOutSequenceName(Title);
  // Falls back to the whole title without its first character, so ">gb|X1|undefined" is named
  // "gb|X1|undefined".
  if (seq->SeqName.empty() || seq->SeqName == FastaUndefined)
    seq->SeqName = Title.empty() ? std::string() : std::string(Title.substr(1));
  if (BeginsWith(Title, ">gi")) {
    seq->IdNumber = PullOutIdNumber(Title, ">gi");
    seq->IdSource = "gi";
  } else {
    seq->IdSource = std::string(FastaUndefined);
    for (std::string_view tag : FastaTags) {
      // The '>' stays on the tag because splitting the title at '|' leaves it on the first piece,
      // which PullOutIdNumber compares whole.
      const std::string prefixed = ">" + std::string(tag);
      if (!BeginsWith(Title, prefixed)) continue;
      seq->IdNumber = PullOutIdNumber(Title, prefixed);
      seq->IdSource = std::string(tag);
      break;
    }
  }
  if (seq->IdSource == FastaUndefined) seq->IdNumber = std::string(FastaUndefined);
  return seq;
}

// Reverses first, then complements in place: "AACG" becomes "GCAA", then "CGTT".
std::string TSequenceFactory::ReverseComplement(std::string_view Text) {
  std::string result(Text.rbegin(), Text.rend());
  for (char& c : result) {
    const char u = UpperChar(c);
    const char complement = ComplementNucleotide(u);
    // Characters that are no nucleotide code keep their own (upper-case) letter.
    c = (complement == '?' && u != '?') ? u : complement;
  }
  return result;
}

TSnTokenCode TSequenceFactory::DetermineDataType(std::string_view Text) {
  const std::string_view t = TrimView(Text);
  int32_t n = static_cast<int32_t>(std::min<size_t>(500, t.size()));
  // The loop bound is fixed here because n shrinks inside the loop, where gaps and N are taken out
  // of the divisor.
  const int32_t examined = n;
  int32_t nucleotides = 0;
  for (int32_t i = 0; i < examined; ++i) {
    const char c = t[static_cast<size_t>(i)];
    switch (UpperChar(c)) {
      case 'A':
      case 'C':
      case 'G':
      case 'T':
      case 'U':
        ++nucleotides;
        break;
      default:
        if (c == '-' || c == 'N') --n;
    }
  }
  // Nothing left to judge, as with empty or all-gap text, counts as nucleotide; this also avoids
  // dividing by zero.
  if (n == 0) return snNucleotide;
  // The limit is inclusive: 9 nucleotide letters out of 10 counted give nucleotide, 8 out of 10
  // give protein.
  return static_cast<double>(nucleotides) / static_cast<double>(n) >= 0.9 ? snNucleotide : snProtein;
}

}  // namespace zova
