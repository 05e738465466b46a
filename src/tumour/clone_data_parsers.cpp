/*
 * Reads delimited tables of read counts, cancer cell fractions, copy numbers and clone frequencies
 * into lists of profiles. RunParse loads the whole file as tokens, lets ParseHeader set up the
 * columns, and then calls ParseNextRow until the tokens run out. A row is as many tokens as the
 * header calls for, wherever the line ends fall, so the header decides how the rest is read.
 * Parsers report bad data through Fail, whose messages RunParse hands to the caller as one text.
 * TCloneDataParserFactory picks a read-count parser from the file's first line.
 */
#include "tumour/clone_data_parsers.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/numeric_utils.h"
#include "common/string_utils.h"
#include "common/text_input.h"
#include "formats/generic_tokenizer.h"

namespace zova {

namespace {

constexpr const char* NoDataMsg = "No data found in input file";
// A sample's first column is the last title on the header line: whatever
// follows is data, so the column the header lacks is named instead.
// Title is the file's text, quoted as QuotedPart does; Partner is built from such quotes.
std::string MissingPartnerMsg(const std::string& Title, const std::string& Partner) {
  return "Invalid header. Reference count column not found: line 1 has no column to pair with " + QuotedPart(Title) +
         " (" + Partner + " expected)";
}

constexpr const char* MoreSampleDataMsg = "Expected more sample data. Please check the input file formatting.";
constexpr const char* MoreCloneDataMsg = "Expected more clone frequency data. Please check the input file formatting.";

// With Colon a title such as "T1:ref" is cut at the colon. Parsers that call SplitTitle need the
// title whole, so their files have to be read without it.
TDelimSet TumourDelimiters(bool Colon) {
  TDelimSet set;
  set.set(' ');
  set.set('\t');
  set.set('\n');
  if (Colon) set.set(':');
  return set;
}

// The pieces of a column title around its colons; empty pieces count.
std::vector<std::string> SplitTitle(const std::string& Title) {
  // Starting with one piece means a title without a colon still gives one: "T1" gives 1, "T1:ref"
  // gives 2, "a:b:ref" gives 3. The callers accept exactly 2.
  std::vector<std::string> parts(1);
  for (char c : Title) {
    if (c == ':')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// Asked before a cast to int32_t, because casting a double outside that range is undefined. NaN
// fails both comparisons and so does not fit.
bool FitsInt32(double Value) { return Value >= -2147483648.0 && Value <= 2147483647.0; }

// Infinity and NaN are refused even where the conversion accepts them, so later arithmetic starts
// from finite numbers.
bool ReadDecimal(const std::string& Text, double& Value) { return TryStrToFloat(Text, Value) && std::isfinite(Value); }

}  // namespace

// ---- Tokens ----

TTumourTokenStream::TTumourTokenStream(const std::string& FileName, bool Colon) {
  // Reads all tokens at once and keeps the line and column of each, which the error messages quote
  // later.
  TGTokenizer tokenizer(FileName, TumourDelimiters(Colon));
  TTokenBase token;
  while (tokenizer.HasNext()) {
    tokenizer.NextToken(token);
    // Skipping empty tokens is what lets the row parsers take Text[0] without a length check, and
    // keeps repeated blanks from counting as columns.
    if (token.Pattern.empty()) continue;
    FTokens.push_back({token.Pattern, token.Line, token.Column});
  }
}

// ---- Shared reading ----

std::string QuotedPart(const std::string& Text) {
  constexpr size_t Shown = 40;
  std::string out;
  for (size_t i = 0; i < Text.size() && out.size() < Shown; ++i) {
    const auto c = static_cast<unsigned char>(Text[i]);
    out += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
  }
  if (Text.size() > Shown) out += "...";
  return out;
}

// Returns false so that a parser can record the message and stop in one statement, "return
// Fail(...)".
bool TTumourParserBase::Fail(const std::string& Message) {
  FMessages.push_back(Message);
  return false;
}

std::string TTumourParserBase::LogText() const {
  std::string text;
  for (const auto& m : FMessages) text += m + "\n";
  return text;
}

// Exceptions from opening, checking or reading the file become ErrorMsg and a false result instead
// of reaching the caller. Rows stored before a failure are not taken back, so after false the
// lists may hold part of the file.
bool TTumourParserBase::RunParse(std::string& ErrorMsg, bool Colon) {
  try {
    RefuseBinaryFile(InputDataFile);
    FTokens = std::make_unique<TTumourTokenStream>(InputDataFile, Colon);
    bool ok = ParseHeader();
    // Has to come before the row loop: a row parser that takes its tokens column by column would
    // take none without columns, and the loop would not end. A blank first line can lead to this.
    if (ok && !HasColumns()) ok = Fail("No sample or clone columns found on the first line of the input file");
    int32_t rows = 0;
    // Each ParseNextRow is entered with at least one token left, which is why some of them call
    // Next at once without asking HasNext.
    for (; ok && FTokens->HasNext(); ++rows) ok = ParseNextRow();
    if (ok && rows == 0) ok = Fail("The file holds a header line but no rows of data");
    // The tokens are needed only during the run; they are released here and in the handler below,
    // whichever way it ends.
    FTokens.reset();
    if (!ok) ErrorMsg = LogText();
    return ok;
  } catch (const std::exception& e) {
    FTokens.reset();
    ErrorMsg = UserErrorText(e);
    return false;
  }
}

// ---- Read counts ----

std::unique_ptr<TTumorSampleProfileList> TAbstractCloneDataParser::GetTumorSampleProfiles() const {
  // The caller owns the new list; the parser keeps its own.
  auto copy = std::make_unique<TTumorSampleProfileList>();
  copy->Assign(FProfiles);
  return copy;
}

// Takes two tokens for each sample, so three samples need six numbers per row. Each sample gets
// its own TReadCount filled from Template, which carries the row's identifier and annotation into
// every profile. After a complete row the profiles have grown by one entry each, so the same index
// means the same row in all of them; a row that fails midway leaves the earlier samples one entry
// ahead.
bool TAbstractCloneDataParser::ParseCountPairs(const TReadCount& Template) {
  for (int32_t i = 0; i < FProfiles.GetCount(); ++i) {
    if (!FTokens->HasNext()) return Fail(MoreSampleDataMsg);
    const TTumourToken& ref = FTokens->Next();
    auto rc = std::make_unique<TReadCount>();
    rc->Assign(Template);
    if (!TryStrToInt(ref.Text, rc->RefCount))
      return Fail(
          fmt::format("Invalid ref count string at row {}, col {} ({})", ref.Line, ref.Column, QuotedPart(ref.Text)));
    // No token is left to point at here, so the message names the line of the reference count.
    if (!FTokens->HasNext()) return Fail(fmt::format("Alt count not found at line {}", ref.Line));
    const TTumourToken& alt = FTokens->Next();
    if (!TryStrToInt(alt.Text, rc->AltCount))
      return Fail(
          fmt::format("Invalid alt count string at row {}, col {} ({})", alt.Line, alt.Column, QuotedPart(alt.Text)));
    FProfiles.GetTumorSampleProfile(i).Add(std::move(rc));
  }
  return true;
}

// Tokens is expected empty on entry, since the found count is its size. With Count 4 and two
// tokens left in the file, the message says that only 2 were found.
bool TDefaultCloneDataParser::ReadAnnotation(size_t Count, std::vector<TTumourToken>& Tokens) {
  while (Tokens.size() < Count && FTokens->HasNext()) Tokens.push_back(FTokens->Next());
  if (Tokens.size() == Count) return true;
  return Fail(fmt::format("invalid data on row {}. Expected more tokens but only found {}", FTokens->LastLine(),
                          Tokens.size()));
}

bool TDefaultCloneDataParser::ParseHeader() {
  if (FTokens->Empty()) return Fail(NoDataMsg);
  while (FTokens->NextOnLine1())
    if (!ParseHeaderSegment()) return false;
  return true;
}

// Turns one pair of titles into one profile: "T1:ref T1:alt" adds the sample "T1". The sample
// parts are compared ignoring case, and the spelling of the first title becomes the name.
bool TDefaultCloneDataParser::ParseHeaderSegment() {
  const std::string first = FTokens->Next().Text;
  const std::vector<std::string> refParts = SplitTitle(first);
  if (refParts.size() != 2) return Fail("invalid column header: " + QuotedPart(first));
  // The pair's second title belongs on the header line too: a data value of
  // the next line is no title, and the column the header lacks is named.
  if (!FTokens->NextOnLine1()) {
    // The suffix decides which column is named as missing: a lone "T1:ref" asks for "T1:alt",
    // while a lone "T1:x" asks for "a second column of sample T1".
    const std::string kind = LowerCase(refParts[1]);
    const std::string sample = QuotedPart(refParts[0]);
    const std::string partner = kind == "ref" ? sample + ":alt" : kind == "alt" ? sample + ":ref" : "";
    return Fail(MissingPartnerMsg(first, partner.empty() ? "a second column of sample " + sample : partner));
  }
  const std::string second = FTokens->Next().Text;
  const std::vector<std::string> altParts = SplitTitle(second);
  if (altParts.size() != 2) return Fail("invalid column header: " + QuotedPart(second));
  if (!SameText(refParts[0], altParts[0]))
    return Fail("Invalid header. Alternative and reference count columns must be grouped in pairs");
  auto profile = std::make_unique<TTumorSampleProfile>();
  profile->SetName(refParts[0]);
  FProfiles.Add(std::move(profile));
  return true;
}

// This format has no identifier column, so each read count gets the Id "-1".
bool TDefaultCloneDataParser::ParseNextRow() {
  TReadCount plain;
  plain.Id = "-1";
  return ParseCountPairs(plain);
}

// Checks up to four annotation titles, then the inherited ParseHeader goes on from the same place
// in the stream with the sample pairs. A title such as "Position" or "Mutant" passes because only
// a part of it is matched. A header that ends after the annotation adds no profile, which RunParse
// then reports.
bool TAnnotatedCloneDataParser::ParseHeader() {
  for (int32_t i = 0; i < 4 && FTokens->NextOnLine1(); ++i) {
    const std::string title = FTokens->Next().Text;
    const std::string lower = LowerCase(title);
    const bool known =
        lower == "chr" || lower == "chromosome" || Contains(lower, "posi") || lower == "wild" || Contains(lower, "mut");
    if (!known) return Fail("Invalid header token found: " + QuotedPart(title));
  }
  return TDefaultCloneDataParser::ParseHeader();
}

// Reads the annotation by place: chromosome, position, wild base, mutant base. The file's columns
// have to stand in that order.
bool TAnnotatedCloneDataParser::ParseNextRow() {
  std::vector<TTumourToken> annotation;
  if (!ReadAnnotation(4, annotation)) return false;
  TReadCount rc;
  rc.Id = "-1";
  rc.SetChr(annotation[0].Text);
  int32_t position = 0;
  if (!TryStrToInt(annotation[1].Text, position))
    return Fail(fmt::format("invalid token ({}) for chromosome position at line {}", QuotedPart(annotation[1].Text),
                            annotation[1].Line));
  rc.SetPosition(position);
  // Only the first character is kept, so "ACG" is stored as 'A'. The tokens cannot be empty, as
  // the token stream drops empty ones.
  rc.SetWild(annotation[2].Text[0]);
  rc.SetMut(annotation[3].Text[0]);
  return ParseCountPairs(rc);
}

// Same scheme as the four-column parser, but with three titles that must match in full, ignoring
// case.
bool TAnnotatedCloneDataParser2::ParseHeader() {
  for (int32_t i = 0; i < 3 && FTokens->NextOnLine1(); ++i) {
    const std::string title = FTokens->Next().Text;
    if (!SameText(title, "snvid") && !SameText(title, "wild") && !SameText(title, "mut"))
      return Fail("Invalid header token found: " + QuotedPart(title));
  }
  return TDefaultCloneDataParser::ParseHeader();
}

// The order is identifier, wild base, mutant base. The Id comes from the file here, and no
// chromosome or position is set.
bool TAnnotatedCloneDataParser2::ParseNextRow() {
  std::vector<TTumourToken> annotation;
  if (!ReadAnnotation(3, annotation)) return false;
  TReadCount rc;
  rc.Id = annotation[0].Text;
  rc.SetWild(annotation[1].Text[0]);
  rc.SetMut(annotation[2].Text[0]);
  return ParseCountPairs(rc);
}

// Works in two steps: the rows first store each fraction as a whole percentage in AltCount, and
// the loop below turns these into read counts. The percentage is therefore not a count until this
// method has finished.
bool TCancerCellFractionsParser::Parse(std::string& ErrorMsg) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values. It
  // stands outside RunParse, so this error reaches the caller as an exception.
  if (!(ReadCoverage > 0.0)) throw EZovaError("read coverage is required for parsing cancer cell fraction data");
  // The conversion also runs when parsing failed, on the rows that were read. ErrorMsg is written
  // below only while ok is still true, so the parser's own message, or the first count that does
  // not fit, is the one kept.
  bool ok = RunParse(ErrorMsg, false);
  // A heterozygous mutation in a fraction f of the cells gives a mutant read
  // share of f/2.
  for (int32_t p = 0; p < FProfiles.GetCount(); ++p) {
    TTumorSampleProfile& profile = FProfiles.GetTumorSampleProfile(p);
    for (int32_t i = 0; i < profile.GetCount(); ++i) {
      TReadCount& rc = profile.GetReadCount(i);
      // A fraction of 0.8 was stored as 80; at a coverage of 100 this gives 80 * 100 * 0.5 / 100 =
      // 40 mutant reads and 100 - 40 = 60 reference reads. Taking the reference count from the
      // rounded mutant count keeps their sum at the coverage when that is a whole number.
      const double alt = std::nearbyint(rc.AltCount * ReadCoverage * 0.5 / 100.0);
      const double ref = std::nearbyint(ReadCoverage - alt);
      if (!FitsInt32(alt) || !FitsInt32(ref)) {
        if (ok)
          ErrorMsg = fmt::format("read counts of sample {} at row {} do not fit the read coverage {}\n",
                                 QuotedPart(profile.Name), i + 1, ReadCoverage);
        ok = false;
        // A count that does not fit keeps its stored percentage, and the remaining rows are still
        // converted.
        continue;
      }
      rc.AltCount = static_cast<int32_t>(alt);
      rc.RefCount = static_cast<int32_t>(ref);
    }
  }
  return ok;
}

// One title makes one sample, since a fraction has no partner column. The title is used whole as
// the name.
bool TCancerCellFractionsParser::ParseHeaderSegment() {
  auto profile = std::make_unique<TTumorSampleProfile>();
  profile->SetName(FTokens->Next().Text);
  FProfiles.Add(std::move(profile));
  return true;
}

// Takes one fraction per sample and leaves RefCount for Parse to fill in.
bool TCancerCellFractionsParser::ParseNextRow() {
  for (int32_t i = 0; i < FProfiles.GetCount(); ++i) {
    if (!FTokens->HasNext()) return Fail(MoreSampleDataMsg);
    const TTumourToken& token = FTokens->Next();
    double fraction = 0.0;
    // A fraction whose percentage does not fit a read count is no count either.
    if (!ReadDecimal(token.Text, fraction) || !FitsInt32(std::nearbyint(fraction * 100.0)))
      return Fail(
          fmt::format("Invalid count string at row {}, col {} ({})", token.Line, token.Column, QuotedPart(token.Text)));
    auto rc = std::make_unique<TReadCount>();
    rc->Id = "-1";
    // Rounds to whole percent: 0.126 becomes 13. The range check above has to come first, as the
    // cast relies on it.
    rc->AltCount = static_cast<int32_t>(RoundEven(fraction * 100.0));
    FProfiles.GetTumorSampleProfile(i).Add(std::move(rc));
  }
  return true;
}

// Expects "gene_id" and then each sample name twice: "gene_id T1 T1 T2 T2" gives two profiles.
bool TAncestreeCloneDataParser::ParseHeader() {
  if (FTokens->Empty()) return Fail(NoDataMsg);
  const std::string first = FTokens->Next().Text;
  if (!SameText(first, "gene_id")) return Fail("Invalid header. Expected 'gene_id' but found " + QuotedPart(first));
  while (FTokens->NextOnLine1())
    if (!ParseHeaderSegment()) return false;
  return true;
}

bool TAncestreeCloneDataParser::ParseHeaderSegment() {
  const std::string name = FTokens->Next().Text;
  // As above: the second name belongs on the header line.
  if (!FTokens->NextOnLine1()) return Fail(MissingPartnerMsg(name, "a second " + QuotedPart(name)));
  if (!SameText(FTokens->Next().Text, name))
    return Fail("Invalid header. Alternative and reference count columns must be grouped in pairs");
  auto profile = std::make_unique<TTumorSampleProfile>();
  profile->SetName(name);
  FProfiles.Add(std::move(profile));
  return true;
}

// The first token of a row is its identifier, and the count pairs follow.
bool TAncestreeCloneDataParser::ParseNextRow() {
  TReadCount rc;
  rc.Id = FTokens->Next().Text;
  return ParseCountPairs(rc);
}

// ---- Copy numbers and the ECM table ----

std::unique_ptr<TCnvProfileList> TCnvFileParser::GetCnvProfiles() const {
  auto copy = std::make_unique<TCnvProfileList>();
  copy->Assign(FProfiles);
  return copy;
}

// Each title is one sample, without pairing, and the column order becomes the profile order that
// ParseNextRow relies on.
bool TCnvFileParser::ParseHeader() {
  if (FTokens->Empty()) return Fail(NoDataMsg);
  while (FTokens->NextOnLine1()) {
    auto profile = std::make_unique<TCnvProfile>();
    profile->SetName(FTokens->Next().Text);
    FProfiles.Add(std::move(profile));
  }
  return true;
}

bool TCnvFileParser::ParseNextRow() {
  for (int32_t i = 0; i < FProfiles.GetCount(); ++i) {
    if (!FTokens->HasNext()) return Fail("Expected more sample data. Please check the input CNV file formatting.");
    TCnvProfile* profile = FProfiles.GetCnvProfile(i);
    auto data = std::make_unique<TCnvData>();
    data->SetId(profile->Name);
    // The value is passed on as the file's text; no number check takes place here, so a word in a
    // data column does not stop the parse.
    data->SetValue(FTokens->Next().Text);
    profile->Add(std::move(data));
  }
  return true;
}

std::unique_ptr<TCancerCellFractionList> TCcfFileParser::GetCancerCellFractions() const {
  auto copy = std::make_unique<TCancerCellFractionList>();
  copy->Assign(FFractions);
  return copy;
}

// The three titles must come in this order, compared ignoring case. Unlike the other headers, they
// are not tied to the first line.
bool TCcfFileParser::ParseHeader() {
  static const char* const Expected[3] = {"ECM1", "ECM2", "ECpt"};
  for (int32_t i = 0; i < 3; ++i) {
    // A file that ends after ECM1 passes this check with an empty token, so that the message below
    // can name ECM2 as the missing column.
    if (!FTokens->HasNext() && i != 1) return Fail("missing header token");
    const std::string token = FTokens->HasNext() ? FTokens->Next().Text : std::string();
    // The message quotes what the file has, so that a blank or a stray word is seen.
    if (token.empty())
      return Fail(fmt::format("the header ends before \"{}\" (a CCF file begins with the columns ECM1 ECM2 ECpt)",
                              Expected[i]));
    if (!SameText(token, Expected[i]))
      return Fail(fmt::format(
          "the header has \"{}\" where \"{}\" should be (a CCF file begins with the columns ECM1 ECM2 ECpt)",
          QuotedPart(token), Expected[i]));
  }
  return true;
}

// The entry is created only after all three numbers were read, so a failed row adds nothing to
// FFractions.
bool TCcfFileParser::ParseNextRow() {
  double values[3] = {0.0, 0.0, 0.0};
  for (double& value : values) {
    if (!FTokens->HasNext())
      return Fail(fmt::format("cancer cell fraction value not found at line {}", FTokens->LastLine()));
    const TTumourToken& token = FTokens->Next();
    if (!ReadDecimal(token.Text, value))
      return Fail(fmt::format("Invalid cancer cell fraction value at row {}, col {} ({})", token.Line, token.Column,
                              QuotedPart(token.Text)));
  }
  auto fraction = std::make_unique<TCancerCellFraction>();
  fraction->SetEcm1(values[0]);
  fraction->SetEcm2(values[1]);
  fraction->SetEcpt(values[2]);
  FFractions.Add(std::move(fraction));
  return true;
}

// ---- Clone frequencies ----

std::unique_ptr<TTumorCloneFrequenciesList> TCloneFrequencyParser::GetCloneFrequenciesList() const {
  auto copy = std::make_unique<TTumorCloneFrequenciesList>();
  copy->Assign(FList);
  return copy;
}

// The names after "Tumor" are kept in column order, and that position is the clone index used for
// each row.
bool TCloneFrequencyParser::ParseHeader() {
  if (FTokens->Empty()) return Fail(NoDataMsg);
  const std::string first = FTokens->Next().Text;
  if (!SameText(first, "Tumor")) return Fail("Invalid header. Expected 'Tumor' but found " + QuotedPart(first));
  while (FTokens->NextOnLine1()) FCloneNames.push_back(FTokens->Next().Text);
  return true;
}

bool TCloneFrequencyParser::ParseNextRow() {
  auto item = std::make_unique<TTumorCloneFrequencies>();
  item->SetTumorName(FTokens->Next().Text);
  // The number of clones has to be set before the loop, because SetCloneFrequency addresses
  // entries by index.
  item->SetNumClones(static_cast<int32_t>(FCloneNames.size()));
  for (size_t i = 0; i < FCloneNames.size(); ++i) {
    if (!FTokens->HasNext()) return Fail(MoreCloneDataMsg);
    const TTumourToken& token = FTokens->Next();
    TCloneFrequencyEntry entry;
    entry.CloneName = FCloneNames[i];
    if (!ReadDecimal(token.Text, entry.Frequency))
      return Fail(fmt::format("Invalid clone frequency string at row {}, col {} ({})", token.Line, token.Column,
                              QuotedPart(token.Text)));
    item->SetCloneFrequency(static_cast<int32_t>(i), entry);
  }
  // Added last, so a row that breaks off is dropped with its item and the list holds complete rows
  // only.
  FList.Add(std::move(item));
  return true;
}

// Adds p-values to a list that exists already, so the clone frequencies must have been read before
// this runs. An empty target raises an exception, whereas bad file content returns false. Rows
// handled before a failure have already changed the target.
bool TCloneFrequencyPvalueParser::Parse(std::string& ErrorMsg) {
  if (!FTarget || FTarget->Count() == 0)
    throw EZovaError("invalid TTumorCloneFrequenciesList (not initialized) in TCloneFrequencyPvalueParser.Create");
  return RunParse(ErrorMsg, false);
}

// The first item whose name matches, ignoring case, is returned. The pointer refers into the
// target list, so changes made through it are changes to that list.
TTumorCloneFrequencies* TCloneFrequencyPvalueParser::GetTumorCloneFrequencies(const std::string& TumorName) const {
  if (!FTarget) return nullptr;
  for (int32_t i = 0; i < FTarget->Count(); ++i)
    if (SameText(FTarget->GetItem(i)->TumorName, TumorName)) return FTarget->GetItem(i);
  return nullptr;
}

bool TCloneFrequencyPvalueParser::ParseNextRow() {
  const TTumourToken& name = FTokens->Next();
  TTumorCloneFrequencies* item = GetTumorCloneFrequencies(name.Text);
  if (!item) return Fail(fmt::format("invalid tumor name ({}) found at line {}", QuotedPart(name.Text), name.Line));
  // A row wider than the tumour's clones would write past its entries.
  if (static_cast<int32_t>(FCloneNames.size()) > item->GetNumClones())
    return Fail(fmt::format("too many p-value columns ({}) for tumor {} with {} clones at line {}", FCloneNames.size(),
                            QuotedPart(name.Text), item->GetNumClones(), name.Line));
  // Columns are matched to the tumour's clones by position, not by name, so both files need the
  // same clone order. Clones beyond the last column keep the entry they had.
  for (size_t i = 0; i < FCloneNames.size(); ++i) {
    if (!FTokens->HasNext()) return Fail(MoreCloneDataMsg);
    const TTumourToken& token = FTokens->Next();
    // The existing entry is read, changed and written back so that its clone name and frequency
    // survive.
    TCloneFrequencyEntry entry = item->GetCloneFrequency(static_cast<int32_t>(i));
    double value = 0.0;
    // "0.04567" is stored as "0.046"; text that is no finite number, such as "NA", is kept as it
    // stands instead of failing the row.
    entry.PValue = ReadDecimal(token.Text, value) ? fmt::format("{:.3f}", value) : token.Text;
    item->SetCloneFrequency(static_cast<int32_t>(i), entry);
  }
  return true;
}

// ---- Format detection ----

std::unique_ptr<TAbstractCloneDataParser> TCloneDataParserFactory::GetParserForSelectedFormat(
    const std::string& FileName) {
  // With an error code the file test returns false instead of throwing, so a path that cannot be
  // examined also ends in the "missing" error.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FileName, ec)) throw EZovaError("missing read counts file");
  RefuseBinaryFile(FileName);
  std::ifstream in(FileName, std::ios::binary);
  std::string first;
  // Only a file without any bytes fails here. A blank first line is read as an empty string,
  // matches no format and leads to the null result.
  if (!in || !std::getline(in, first)) throw EZovaError("empty read counts file");
  const std::string line = LowerCase(first);
  const auto has = [&line](const char* part) { return line.find(part) != std::string::npos; };
  // The tests run from the most specific to the most general. An annotated header with ":ref" and
  // ":alt" columns would also satisfy the last test, and its annotation titles would then be
  // refused as sample columns.
  if (has("chr") && has("posi") && has("wild") && has("mut") && has(":alt") && has(":ref"))
    return std::make_unique<TAnnotatedCloneDataParser>();
  if (has("snvid") && has("wild") && has("mut")) return std::make_unique<TAnnotatedCloneDataParser2>();
  if (has(":alt") && has(":ref")) return std::make_unique<TDefaultCloneDataParser>();
  // Null means that the header was not recognised; the caller has to check for it.
  return nullptr;
}

// False stands for an unknown header only. A missing, binary or empty file raises here just as in
// GetParserForSelectedFormat.
bool TCloneDataParserFactory::CanDetectFormat(const std::string& FileName) {
  return GetParserForSelectedFormat(FileName) != nullptr;
}

}  // namespace zova
