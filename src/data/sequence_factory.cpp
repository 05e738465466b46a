// TSequenceFactory: GenBank records (header, FEATURES table, ORIGIN block)
// and the reading of CDS locations. FASTA records and the data-type guess are
// in sequence_factory_fasta.cpp.

#include "data/sequence_factory.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"

namespace zova {
namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// The line begins with Keyword exactly (case-sensitive, from column 1).
bool StartsExactly(std::string_view Line, std::string_view Keyword) { return Line.substr(0, Keyword.size()) == Keyword; }

// The value of a qualifier: after its name, its "=" and the opening quote, up
// to the next quote or the end of the line. Name includes "=" unless it is
// one of the two searched without it, whose value starts at the same place.
bool QualifierValue(std::string_view Line, std::string_view Name, std::string& Value) {
  // The name may stand anywhere in the line. For /gene="env" with Name "/gene=" the match is at 0,
  // so start is 0 + 6 + 1 = 7, the "e" of env. "/product" is 8 long and gets one more for its "=",
  // which gives start 10.
  const size_t pos = Line.find(Name);
  if (pos == std::string_view::npos) return false;
  const size_t nameLength = Name.back() == '=' ? Name.size() : Name.size() + 1;
  const size_t start = pos + nameLength + 1;
  // A line that ends at the "=" or at the opening quote still counts as a match, with an empty
  // value.
  if (start >= Line.size()) {
    Value.clear();
    return true;
  }
  const size_t end = Line.find('"', start);
  Value = std::string(Line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  return true;
}

// ---- CDS locations ----

// A recursive reader of GenBank location text: ranges, single sites, "<" and
// ">" partial ends, join(...), order(...) and complement(...). Between-site
// locations (a^b) take no sites and give no range.
class TLocationReader {
 public:
  // The reader keeps a view, so the text must outlive it.
  explicit TLocationReader(std::string_view Text) : FText(Text) {}

  // Ranges in written order; Complement set on those inside complement(...)
  // below the top level.
  void Read(TCds& Cds) {
    SkipBlanks();
    // An outermost complement goes into the flag and its contents are read as uncomplemented,
    // because RegionText turns the joined text round once at the end. complement(join(1..3,7..9))
    // gives 1..3 and 7..9, both unmarked, with IsComplement true.
    if (Keyword("complement")) {
      Cds.IsComplement = true;
      Expect('(');
      ReadExpression(Cds.Ranges, false);
      Expect(')');
    } else {
      ReadExpression(Cds.Ranges, false);
    }
    SkipBlanks();
    // Text left over after a complete expression makes the whole location invalid, as in "1..5)".
    if (FPos != FText.size()) Fail();
    Cds.NumRanges = static_cast<int32_t>(Cds.Ranges.size());
  }

 private:
  // Recursive descent: each call appends the ranges of one expression to Out. join and order are
  // treated alike. Complemented tells whether an odd number of complements below the top level
  // encloses the expression.
  void ReadExpression(std::vector<TCdsRange>& Out, bool Complemented) {
    SkipBlanks();
    if (Keyword("join") || Keyword("order")) {
      Expect('(');
      ReadExpression(Out, Complemented);
      while (Accept(',')) ReadExpression(Out, Complemented);
      Expect(')');
    } else if (Keyword("complement")) {
      Expect('(');
      std::vector<TCdsRange> inner;
      // The inner ranges are collected apart so that reversing them leaves earlier parts of Out
      // alone. In join(20..22,complement(join(1..3,7..9))) the result is 20..22, then 7..9 and
      // 1..3, both marked. A complement within a complement flips the flag back and reverses the
      // order twice, which restores the plain reading.
      ReadExpression(inner, !Complemented);
      Expect(')');
      // The complement of a join reads its parts from the last to the first.
      std::reverse(inner.begin(), inner.end());
      Out.insert(Out.end(), inner.begin(), inner.end());
    } else {
      ReadRange(Out, Complemented);
    }
  }

  void ReadRange(std::vector<TCdsRange>& Out, bool Complemented) {
    const int32_t start = ReadSite();
    SkipBlanks();
    if (FText.substr(FPos, 2) == "..") {
      FPos += 2;
      const int32_t end = ReadSite();
      Out.push_back({start, end, Complemented});
    } else if (Accept('^')) {
      // The second site is still read, so that the position moves past it and a malformed one is
      // rejected.
      ReadSite();  // between two sites: no sites taken
    } else {
      // A single site becomes a range of length one: "7" gives 7..7.
      Out.push_back({start, start, Complemented});
    }
  }

  int32_t ReadSite() {
    SkipBlanks();
    // The partial-end mark is skipped and not recorded: "<1..>206" gives the same range as
    // "1..206".
    if (FPos < FText.size() && (FText[FPos] == '<' || FText[FPos] == '>')) ++FPos;
    const size_t first = FPos;
    int64_t value = 0;
    while (FPos < FText.size() && IsDigit(FText[FPos])) {
      value = value * 10 + (FText[FPos] - '0');
      // Checking after each digit keeps the 64-bit value itself from overflowing, however long the
      // number is. 2147483647 passes and 2147483648 fails.
      if (value > std::numeric_limits<int32_t>::max()) Fail();
      ++FPos;
    }
    // At least one digit is required. This is also what rejects a reference to another record,
    // whose name starts with a letter.
    if (FPos == first) Fail();
    return static_cast<int32_t>(value);
  }

  // Consumes the word on a match and leaves the position alone otherwise, so alternatives can be
  // tried in turn. It does not skip blanks; callers do that first.
  bool Keyword(std::string_view Word) {
    if (FText.substr(FPos, Word.size()) != Word) return false;
    FPos += Word.size();
    return true;
  }
  bool Accept(char C) {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == C) {
      ++FPos;
      return true;
    }
    return false;
  }
  void Expect(char C) {
    if (!Accept(C)) Fail();
  }
  void SkipBlanks() {
    while (FPos < FText.size() && IsWhiteSpaceChar(FText[FPos])) ++FPos;
  }
  [[noreturn]] void Fail() const { throw EZovaError(fmt::format("Invalid CDS location: {}", FText)); }

  std::string_view FText;
  size_t FPos = 0;
};

// Open parentheses not yet closed.
int32_t OpenParentheses(std::string_view Text) {
  int32_t open = 0;
  // Each comparison counts as 0 or 1, so "(" adds one and ")" takes one away: "join(1..5," gives
  // 1. A surplus of ")" makes the result negative.
  for (char c : Text) open += (c == '(') - (c == ')');
  return open;
}

// The characters From..To (1-based, inclusive) of Data; what lies beyond the data is left out.
std::string_view RangeText(const std::string& Data, int32_t From, int32_t To) {
  // The bounds are clipped in 64 bits: with 10 characters, 8..15 gives characters 8 to 10. A range
  // wholly outside the data, or with its end before its start, gives an empty view. The view
  // points into Data and must not outlive it.
  const int64_t first = std::max<int64_t>(From, 1);
  const int64_t last = std::min<int64_t>(To, static_cast<int64_t>(Data.size()));
  if (last < first) return {};
  return std::string_view(Data).substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

std::string RegionText(const std::string& Data, const TCds& Region) {
  std::string text;
  // Taking the smaller count keeps the loop inside Ranges even if NumRanges is larger.
  const int32_t count = std::min<int32_t>(Region.NumRanges, static_cast<int32_t>(Region.Ranges.size()));
  for (int32_t r = 0; r < count; ++r) {
    const TCdsRange& range = Region.Ranges[static_cast<size_t>(r)];
    const std::string_view piece = RangeText(Data, range.Start, range.End);
    text += range.Complement ? TSequenceFactory::ReverseComplement(piece) : std::string(piece);
  }
  // Marked ranges were already turned one by one; this turns the joined text as a whole. With data
  // AACGT, complement(join(1..2,4..5)) joins AA and GT to AAGT and returns ACTT.
  return Region.IsComplement ? TSequenceFactory::ReverseComplement(text) : text;
}

}  // namespace

void CopyCDS(const TCds& Source, TCds& Destination) {
  Destination.Gene = Source.Gene;
  Destination.Allele = Source.Allele;
  Destination.IsComplement = Source.IsComplement;
  Destination.NumRanges = Source.NumRanges;
  Destination.Ranges = Source.Ranges;
}

void ParseCdsLocation(std::string_view Location, TCds& Cds) {
  // The reader appends to Ranges, so old ranges must go first. NumRanges is set at the very end of
  // a successful read, so it stays 0 if the location raises an error. Gene, Allele and Accession
  // are not touched.
  Cds.IsComplement = false;
  Cds.Ranges.clear();
  Cds.NumRanges = 0;
  TLocationReader(Location).Read(Cds);
}

// ---- Lines ----

int32_t TSequenceFactory::LineCount() const { return Lines ? Lines->Count() : 0; }
// There is no check here: Lines must be set and Index must lie below LineCount(), which is 0 while
// Lines is null.
const std::string& TSequenceFactory::Line(int32_t Index) const { return (*Lines)[Index]; }

int32_t TSequenceFactory::FindLineBeginning(std::string_view Keyword) const {
  for (int32_t i = 0; i < LineCount(); ++i)
    if (StartsExactly(Line(i), Keyword)) return i;
  return -1;
}

int32_t TSequenceFactory::FindAccessionLine() const { return FindLineBeginning("ACCESSION"); }
int32_t TSequenceFactory::FindDefinitionLine() const { return FindLineBeginning("DEFINITION"); }
int32_t TSequenceFactory::FindFeaturesLine() const { return FindLineBeginning("FEATURES"); }
int32_t TSequenceFactory::FindOrigin() const { return FindLineBeginning("ORIGIN"); }

bool TSequenceFactory::ValidateGenbank(const TStringList& ALines) const {
  if (ALines.Count() < 3) return false;
  bool originSeen = false;
  for (int32_t i = 0; i < ALines.Count(); ++i) {
    // The terminator is tested before the flag is set, so a "//" above the ORIGIN line or on that
    // same line does not count.
    if (originSeen && Contains(ALines[i], "//")) return true;
    if (Contains(ALines[i], "ORIGIN")) originSeen = true;
  }
  return false;
}

std::string TSequenceFactory::ExtractAccession(std::string_view Line) {
  // Ten characters cover "ACCESSION" and one blank; Trim removes the remaining padding. "ACCESSION
  // U12345" gives "U12345", and a line of ten characters or fewer gives "".
  return Line.size() > 10 ? Trim(Line.substr(10)) : std::string();
}

std::string TSequenceFactory::FindGenbankAccessionNum(const TStringList& ALines) {
  for (int32_t i = 0; i < ALines.Count(); ++i)
    if (StartsExactly(ALines[i], "ACCESSION")) return ExtractAccession(ALines[i]);
  return {};
}

std::string TSequenceFactory::ExtractVersion(std::string_view Line) {
  const std::string upper = UpperCase(Line);
  const size_t gi = upper.find("GI:");
  // The position found in the upper-case copy is used on the original line. Reading stops at the
  // first non-digit, so "GI:123 x" gives "123", and the result is empty when no digit stands at
  // the start position.
  size_t pos = gi == std::string::npos ? 2 : gi + 3;
  std::string digits;
  while (pos < Line.size() && IsDigit(Line[pos])) digits += Line[pos++];
  return digits;
}

bool TSequenceFactory::IsBoundary(std::string_view Line) {
  static constexpr std::array<std::string_view, 11> Keywords = {
      "ACCESSION", "VERSION", "KEYWORDS", "SOURCE", "ORGANISM", "AUTHORS",
      "TITLE",     "JOURNAL", "PUBMED",   "REMARK", "REFERENCE"};
  for (std::string_view k : Keywords)
    if (BeginsWith(Line, k)) return true;
  return false;
}

// ---- Definition and features ----

bool TSequenceFactory::ExtractDefinition(TSequence& Seq) {
  const int32_t first = FindDefinitionLine();
  if (first < 0) return false;
  Seq.SeqName = Line(first).size() > 10 ? Trim(std::string_view(Line(first)).substr(10)) : std::string();
  // Continuation lines run up to the next header keyword, or to the end of the record if none
  // follows.
  for (int32_t i = first + 1; i < LineCount() && !IsBoundary(Line(i)); ++i) Seq.SeqName += " " + Trim(Line(i));
  return !Trim(Seq.SeqName).empty();
}

bool TSequenceFactory::ExtractFeatures(TSequence& Seq) {
  const int32_t features = FindFeaturesLine();
  if (features < 0) return false;
  Seq.Organism.clear();
  Seq.Strain.clear();
  Seq.Host.clear();
  Seq.Serotype.clear();
  Seq.Gene.clear();
  Seq.Allele.clear();
  // Resetting the count is enough to drop the previous record's regions; the slots stay allocated
  // and ReadCdsRecord clears each one before reuse.
  CdsCount = 0;
  int32_t i = features + 1;
  // Each block reader starts after the line it is given and returns the index of the first line it
  // did not consume. That line is then tested here again, so a CDS line that ends a source or gene
  // block is still dispatched, and the index moves forward on every pass.
  while (i < LineCount()) {
    const std::string& line = Line(i);
    if (BeginsWith(line, "ORIGIN")) break;
    if (Contains(line, "source"))
      i = ReadSourceBlock(i, Seq);
    else if (Contains(line, "gene"))
      i = ReadGeneBlock(i, Seq);
    else if (Contains(Trim(line), "CDS "))
      i = ReadCdsRecord(i);
    else
      ++i;
  }
  return true;
}

// Reads qualifiers until a line holding "gene" or "CDS", or the ORIGIN line, and returns that
// line's index for ExtractFeatures to handle. Several qualifiers share a field through the member
// pointers in the table; when more than one occurs, the later line replaces the earlier value.
int32_t TSequenceFactory::ReadSourceBlock(int32_t Start, TSequence& Seq) const {
  struct TSourceQualifier {
    std::string_view Name;
    std::string TSequence::*Field;
    bool OnlyWhenEmpty;
  };
  // Checked in this order; the first one the line holds applies.
  static const std::array<TSourceQualifier, 12> Qualifiers = {{{"/organism=", &TSequence::Organism, false},
                                                               {"/sub_species=", &TSequence::SubSpecies, false},
                                                               {"/cultivar=", &TSequence::SubSpecies, false},
                                                               {"/variety=", &TSequence::SubSpecies, false},
                                                               {"/serovar=", &TSequence::SubSpecies, false},
                                                               {"/strain=", &TSequence::Strain, false},
                                                               {"/ecotype=", &TSequence::Strain, false},
                                                               {"/pop_variant=", &TSequence::Strain, false},
                                                               {"/specimen_voucher=", &TSequence::Strain, false},
                                                               {"/isolate=", &TSequence::Strain, true},
                                                               {"/host=", &TSequence::Host, false},
                                                               {"/serotype=", &TSequence::Serotype, false}}};
  std::string value;
  int32_t i = Start + 1;
  for (; i < LineCount(); ++i) {
    const std::string& line = Line(i);
    if (Contains(line, "gene") || Contains(line, "CDS")) return i;
    for (const TSourceQualifier& q : Qualifiers) {
      if (!QualifierValue(line, q.Name, value)) continue;
      // An isolate fills Strain if nothing else has, so it does not displace a strain read before
      // it, while a strain on a later line replaces the isolate.
      if (!q.OnlyWhenEmpty || (Seq.*q.Field).empty()) Seq.*q.Field = value;
      break;
    }
    if (BeginsWith(line, "ORIGIN")) return i;
  }
  return i;
}

int32_t TSequenceFactory::ReadGeneBlock(int32_t Start, TSequence& Seq) const {
  std::string value;
  int32_t i = Start + 1;
  for (; i < LineCount(); ++i) {
    const std::string& line = Line(i);
    if (QualifierValue(line, "/gene=", value)) {
      // Gene collects the names met in the block: "env" followed by "gag" gives "env, gag", and a
      // value the list already starts with is not added again.
      if (Seq.Gene.empty())
        Seq.Gene = value;
      else if (!Seq.Gene.starts_with(value))
        Seq.Gene += ", " + value;
    } else if (Seq.Gene.empty() && QualifierValue(line, "/locus_tag", value)) {
      // A locus tag, like a product name, is a fallback used while Gene is empty. A /gene= value
      // read later is appended after it.
      Seq.Gene = value;
    } else if (Seq.Gene.empty() && QualifierValue(line, "/product", value)) {
      Seq.Gene = value;
    } else if (QualifierValue(line, "/allele=", value) || QualifierValue(line, "/haplotype=", value)) {
      Seq.Allele = value;
    }
    if (Contains(line, "CDS") || BeginsWith(line, "ORIGIN")) return i;
  }
  return i;
}

int32_t TSequenceFactory::ReadCdsRecord(int32_t Start) {
  // The array grows before the reference below is taken, since resizing can move the records and
  // would leave an earlier reference dangling.
  if (CdsCount >= static_cast<int32_t>(CdsRecords.size())) CdsRecords.resize(CdsRecords.size() + 100);
  TCds& cds = CdsRecords[static_cast<size_t>(CdsCount)];
  // The slot may hold a region of an earlier record, whose gene or allele would otherwise show
  // through when this one has none.
  cds = TCds();

  // The location follows the key; a location split over lines continues
  // while its parentheses are open.
  const std::string& first = Line(Start);
  std::string location = Trim(std::string_view(first).substr(first.find("CDS") + 3));
  int32_t i = Start + 1;
  // "join(1..5," leaves one parenthesis open, so the next line "7..9)" is added and the count
  // falls to 0. A qualifier line or ORIGIN ends the loop even when the parentheses never balance;
  // the parser then raises the error.
  while (i < LineCount() && OpenParentheses(location) > 0 && !Contains(Line(i), "/") &&
         !BeginsWith(Line(i), "ORIGIN"))
    location += Trim(Line(i++));
  ParseCdsLocation(location, cds);

  std::string value;
  for (; i < LineCount() && Contains(Line(i), "/") && !StartsExactly(Line(i), "//"); ++i) {
    const std::string& line = Line(i);
    if (QualifierValue(line, "/gene=", value))
      cds.Gene = value;
    else if (QualifierValue(line, "/allele=", value) || QualifierValue(line, "/haplotype=", value))
      cds.Allele = value;
  }
  // Counted last, so a location that raises an error leaves no half-read record within
  // 0..CdsCount-1.
  ++CdsCount;
  return i;
}

// ---- Sequence data ----

int32_t TSequenceFactory::ReadSequenceData(std::string& Data) const {
  const int32_t origin = FindOrigin();
  // Without an ORIGIN line reading starts at the first line, so bare sequence lines are accepted
  // too.
  int32_t i = origin < 0 ? 0 : origin + 1;
  for (; i < LineCount(); ++i) {
    const std::string& line = Line(i);
    if (StartsExactly(line, "//")) break;
    const size_t gap = line.find("[gap ");
    if (gap != std::string::npos) {
      // "[gap 100]" stands for 100 unknown bases and appends 100 "N", which keeps the positions of
      // the bases after it in step with the CDS ranges. The rest of such a line is ignored.
      size_t p = gap + 5;
      while (p < line.size() && line[p] == ' ') ++p;
      size_t q = p;
      while (q < line.size() && IsDigit(line[q])) ++q;
      int32_t count = 0;
      if (!TryStrToInt(std::string_view(line).substr(p, q - p), count) || count < 0)
        throw EConvertError(fmt::format("Invalid gap length in line: {}", line));
      Data.append(static_cast<size_t>(count), 'N');
      continue;
    }
    // Drops the position numbers and the blanks between blocks: "61 acgt ttga" adds ACGTTTGA.
    for (char c : line)
      if (!IsDigit(c) && !IsWhiteSpaceChar(c)) Data += UpperChar(c);
  }
  return i;
}

bool TSequenceFactory::ExtractSequenceData(TSequence& Seq) {
  // The data are gathered in a copy, so an error in a gap line leaves Seq's text as it was.
  // Because that copy starts with the current text, a second call on the same sequence appends the
  // data again.
  std::string data = Seq.GetSeqData();
  ReadSequenceData(data);
  Seq.SetSeqData(data);
  return !Trim(data).empty();
}

int32_t TSequenceFactory::ExtractSequenceData(const TStringList& ALines, TSequence& Seq) {
  // The pointer stays set after the call, so ALines must live as long as later calls use the
  // factory's current record.
  Lines = &ALines;
  std::string data = Seq.GetSeqData();
  const int32_t stop = ReadSequenceData(data);
  Seq.SetSeqData(data);
  return stop;
}

bool TSequenceFactory::ExtractCDSs(const TCdsArray& Regions, TSequence& Seq) {
  // Checked first because ReadSequenceData would otherwise start at the first line and take the
  // header text for bases.
  if (FindOrigin() < 0) throw EZovaError("failed to find sequence data ORIGIN in Genbank result");
  // Ranges count from the first character of this string, so Seq should come in with empty text;
  // anything already there would shift every region.
  std::string data = Seq.GetSeqData();
  ReadSequenceData(data);
  if (Regions.size() == 1) {
    std::string text = RegionText(data, Regions[0]);
    // Gene and Allele are taken from the region when its text replaces the data; otherwise those
    // already in Seq stay.
    if (text.size() < data.size()) {
      Seq.Gene = Regions[0].Gene;
      Seq.Allele = Regions[0].Allele;
      data = std::move(text);
    }
  } else if (Regions.size() > 1) {
    Seq.Gene.clear();
    Seq.Allele.clear();
    std::string joined;
    for (const TCds& region : Regions) {
      // The separator is one codon long, so it translates to a single "-" and does not shift the
      // reading frame: ATGAAA and CCC become ATGAAA---CCC. None is added while the joined text is
      // still empty.
      if (!joined.empty()) joined += "---";
      joined += RegionText(data, region);
      if (region.Gene.empty()) continue;
      if (!Seq.Gene.empty()) Seq.Gene += ", ";
      Seq.Gene += region.Gene;
    }
    data = std::move(joined);
  }
  Seq.SetSeqData(data);
  return !Trim(data).empty();
}

bool TSequenceFactory::CheckHasCDSs(const TStringList& ALines) {
  Lines = &ALines;
  if (FindFeaturesLine() < 0) return false;
  // The qualifiers go into a throwaway sequence, but CdsCount and CdsRecords are those of this
  // record afterwards. A location that cannot be read raises an error here instead of giving
  // false.
  TSequence scratch;
  return ExtractFeatures(scratch) && CdsCount > 0;
}

TCdsArray TSequenceFactory::GetCDSsForData(const TStringList& ALines) {
  Lines = &ALines;
  TCdsArray result;
  if (FindFeaturesLine() < 0) return result;
  TSequence scratch;
  if (!ExtractFeatures(scratch)) return result;
  if (CdsCount == 0) {
    // The data are read here just to learn their length, which becomes the end of the single
    // range.
    ExtractSequenceData(scratch);
    TCds whole;
    whole.Accession = FindGenbankAccessionNum(ALines);
    whole.Gene = "full sequence";
    whole.Ranges.push_back({1, scratch.GetNoOfSites(), false});
    whole.NumRanges = 0;
    result.push_back(std::move(whole));
    return result;
  }
  result.resize(static_cast<size_t>(CdsCount));
  // The caller gets copies, so reading another record into CdsRecords does not change them.
  // CopyCDS leaves Accession empty in these regions.
  for (int32_t i = 0; i < CdsCount; ++i) CopyCDS(CdsRecords[static_cast<size_t>(i)], result[static_cast<size_t>(i)]);
  return result;
}

bool TSequenceFactory::ExtractAllGenbankData(const TStringList& ALines, TSequence& Seq) {
  Lines = &ALines;
  const std::string accession = Trim(FindGenbankAccessionNum(ALines));
  if (!accession.empty()) Seq.Accession = accession;
  // The steps stop at the first failure, and whatever the earlier ones wrote stays in Seq. An
  // accession Seq already had is kept when the record has none.
  return ExtractDefinition(Seq) && ExtractFeatures(Seq) && ExtractSequenceData(Seq);
}

bool TSequenceFactory::ExtractAllGenbankData(const TStringList& ALines, const TCdsArray& Regions, TSequence& Seq) {
  Lines = &ALines;
  const std::string accession = Trim(FindGenbankAccessionNum(ALines));
  if (!accession.empty()) Seq.Accession = accession;
  // The features must be read before the regions are cut: ExtractFeatures clears and refills Gene
  // and Allele, and would wipe the values ExtractCDSs takes from the chosen regions.
  return ExtractDefinition(Seq) && ExtractFeatures(Seq) && ExtractCDSs(Regions, Seq);
}

std::unique_ptr<TSequence> TSequenceFactory::GenerateGenbankSequenceObject(const TStringList& ALines) {
  auto seq = std::make_unique<TSequence>();
  // The success flag is dropped, so a caller has to judge by the fields and text of the result. If
  // an error is raised, the unique_ptr frees the partly filled sequence.
  ExtractAllGenbankData(ALines, *seq);
  return seq;
}

}  // namespace zova
