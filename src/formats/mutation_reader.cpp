/*
 * Reads a mutation list in two phases: ReadHeader rewinds the data and takes the header commands,
 * then ReadData gathers the reference sequence and the mutation records. The order matters,
 * because the header supplies the data type and special symbols that decide which bases are valid,
 * and leaves in FPendingReferenceCommand whether a reference command is already under way.
 * ReadMutationsData first joins the reference parts into FReference up to the first "#", then
 * turns each "#" statement into a record in FMutations. Sites are checked against the finished
 * reference, so its length must be fixed before the first statement is read.
 */
#include "formats/mutation_reader.h"

#include <fmt/format.h>

#include <array>

#include "common/char_codes.h"
#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

TLexMutations::TLexMutations() {
  FOnOption = [this](const std::string& Variable, const std::string& Value) { OnFormatOption(Variable, Value); };
  FOnDefaults = [] {};
}

void TLexMutations::OnFormatOption(const std::string& Variable, const std::string& Value) {
  static constexpr std::array<std::string_view, 12> Allowed = {"datatype",   "ntaxa",    "nsites",  "dataformat",
                                                               "indel",      "missing",  "identical", "codetable",
                                                               "codonstart", "domain",   "gene",    "property"};
  // Only the comparison uses lower case, so "NTaxa" passes as "ntaxa"; UpdateOptions still gets
  // the name as it was written.
  const std::string v = LowerCase(Variable);
  if (std::find(Allowed.begin(), Allowed.end(), v) == Allowed.end()) Error("Invalid statement in format");
  UpdateOptions(Variable, Value);
}

bool TLexMutations::ReadHeader() {
  Unwind();
  FSingleChar = false;
  FMaxTokenLen = -1;
  // A true result makes ReadMutationsData start inside ReadReferencePart, without looking for a
  // "!" first.
  FPendingReferenceCommand = ReadHeaderCommands(true);
  return true;
}

bool TLexMutations::ReadData() {
  FDataFormat = snNoToken;
  SetGaugePosition(0);
  SetCaption("Reading sequences");
  ReadMutationsData();
  SetGaugePosition(100);
  SetCaption("Done Reading");
  return true;
}

bool TLexMutations::IsValidBase(char Ch) const {
  // ReadSequence passes a zero character for an empty token. The zero test keeps that from
  // matching a special symbol whose own value is zero.
  if (Ch != '\0' && (Ch == FMissingSym || Ch == FGapSym || Ch == FIdenticalSym)) return true;
  const char u = UpperChar(Ch);
  if (FDataType == snNucleotide) return IsNucleotideLetter(u);
  if (FDataType == snProtein) return u >= 'A' && u <= 'Z' && u != 'J' && u != 'O' && u != 'U';
  return false;
}

std::string TLexMutations::GetSequence(int32_t Index) const {
  if (Index != 0) throw EZovaError("Index overrun in TLexMutations.");
  return FReference;
}

// ---- The reference ----

void TLexMutations::ReadMutationsData() {
  FSingleChar = false;
  FMaxTokenLen = -1;
  FReference.clear();
  FMutations.clear();
  if (FPendingReferenceCommand) {
    ReadReferencePart();
    FPendingReferenceCommand = false;
  }
  for (;;) {
    NextToken();
    if (FToken == toEOF) Error("Unexpected end of file in the reference sequence");
    // The first "#" ends the reference. Data that end before a "#" raise the error above, so at
    // least one mutation statement has to follow the reference.
    if (FToken == '#') break;
    if (FToken == '[' || FToken == '"') {
      GetStringToken(FToken == '[' ? ']' : '"');
      continue;
    }
    if (FToken != '!') Error("Unexpected symbol : " + TokenString());
    ReadReferencePart();
  }
  // The "#" goes back so that the second loop meets it as the start of the first mutation
  // statement. The call after it reads no new statement and only deals with the part still open at
  // the end of the reference.
  PushBack();
  ProcessReferenceCommand(false);
  // ReadSiteValue uses this count as its upper limit, so it must be set before the loop over the
  // mutation statements.
  FNoOfSites = static_cast<int32_t>(FReference.size());
  if (FNoOfSites == 0) Error("Reference sequence is of length zero.");
  ConstructAllSiteDomainMark();

  for (;;) {
    NextToken();
    if (FToken == toEOF) break;
    if (FToken == '[' || FToken == '"')
      GetStringToken(FToken == '[' ? ']' : '"');
    else if (FToken == '#')
      ReadMutationStatement();
  }
}

void TLexMutations::ReadReferencePart() {
  NextToken();
  SkipCommentsAndStrings();
  if (!TokenSymbolIs("gene") && !TokenSymbolIs("domain"))
    Error("All data command statements in sequence data files must begin with gene, domain or mark commands");
  // The command is handled before its characters are read, so the length of FReference is then the
  // 0-based start of the new part. With 30 characters read so far the call passes 30.
  ProcessReferenceCommand(true);
  ReadSequence();
}

void TLexMutations::ProcessReferenceCommand(bool ReadNew) {
  // Comparing the number of domains before and after shows whether the statement closed a part.
  // With no change, or with data other than nucleotides, no information lines are added.
  const int32_t before = GetNoOfDomains();
  ProcessCommandStatement(static_cast<int32_t>(FReference.size()), ReadNew);
  if (GetNoOfDomains() == before || FDataType != snNucleotide) return;
  const TDomainInfo* closed = FAllDomainInfo->GetDomainInfo(GetNoOfDomains() - 1);
  FInfo.push_back("Domain : " + closed->Name);
  // The stored sites count from 0 and the lines shown count from 1: FromSite 0 and ToSite 29 print
  // as "1 to 30".
  FInfo.push_back(fmt::format(" From  : {} to {}", closed->FromSite + 1, closed->ToSite + 1));
  if (closed->IsCoding) FInfo.push_back(fmt::format(" Coding with codon start at {}", closed->CodonStart + 1));
}

void TLexMutations::ReadSequence() {
  // In character mode with a token length of 1 each base arrives as its own token. The first token
  // that is not a symbol ends the run and is pushed back for the caller, and the mode is put back
  // for the commands that follow.
  const char oldMode = FTokenMode;
  FTokenMode = tmChar;
  FMaxTokenLen = 1;
  for (;;) {
    NextToken();
    SkipCommentsAndStrings();
    if (FToken != toSymbol) break;
    const char ch = TokenView().empty() ? '\0' : TokenView()[0];
    if (!IsValidBase(ch)) Error("Invalid base found: " + PrintableChar(ch));
    // IsValidBase accepts the identical symbol, but the reference has no earlier sequence to
    // repeat, so it is refused here. Gap and missing symbols stay in and count as sites.
    if (ch == FIdenticalSym) Error("Invalid base :" + PrintableChar(ch));
    FReference += ch;
  }
  PushBack();
  FTokenMode = oldMode;
  FMaxTokenLen = -1;
}

// ---- Mutation statements ----

int32_t TLexMutations::ReadSiteValue(const std::string& Value) const {
  int32_t site = 0;
  // Both ends are allowed: on a reference of 40 sites, 1 and 40 pass while 0 and 41 raise the
  // error.
  if (!TryStrToInt(Value, site) || site < 1 || site > FNoOfSites) Error("Invalid site no: " + Value);
  return site;
}

void TLexMutations::ReadMutationStatement() {
  auto info = std::make_unique<TMutationInfo>();
  NextToken();
  SkipCommentsAndStrings();
  const std::string word = LowerCase(TokenString());
  // The directive decides which entries are legal: change only for a polymorphism, length only for
  // a deletion or insertion, site for all three. Entries may come in any order and a repeated one
  // replaces the earlier value. An entry left out keeps its default, so "#snp site=12 change=T;"
  // gives Site 12, Change "T" and Length -1.
  const bool polymorphism = word == "polymorphism" || word == "snp";
  if (polymorphism)
    info->SetIsPolymorphism(true);
  else if (word == "deletion")
    info->SetIsDeletion(true);
  else if (word == "insertion")
    info->SetIsInsertion(true);
  else
    Error("Unknown directive : " + TokenString());

  std::string variable, value;
  for (;;) {
    NextToken();
    SkipCommentsAndStrings();
    if (FToken == ';') break;
    // The start of another statement or the end of the data here means that the ";" of this one is
    // missing.
    if (FToken == '#' || FToken == '!' || FToken == toEOF) Error(" all mutation statements should end with a semicolon.");
    ReadAssignmentStatement(variable, value);
    const std::string v = LowerCase(variable);
    if (v == "site") {
      info->Site = ReadSiteValue(value);
    } else if (polymorphism && v == "change") {
      for (char c : value)
        if (!IsValidBase(c)) Error("Invalid base found: " + value);
      info->Change = value;
    } else if (!polymorphism && v == "length") {
      int32_t length = 0;
      if (!TryStrToInt(value, length) || length < 1) Error("Zero length insertions/deletions are not allowed");
      info->Length = length;
    } else {
      Error("Invalid entry");
    }
  }
  // The record is added only after its ";" was reached, so a statement that raises an error leaves
  // no partial record in the list.
  FMutations.push_back(std::move(info));
}

}  // namespace zova
