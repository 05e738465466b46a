/*
 * Parses a frequency text token by token into two parallel lists, one locus and one list of
 * population records per #Command block. ReadHeader goes first: it loads the keyword lists and
 * leaves the current token where ReadData picks up. ReadData then repeats command statement,
 * allele names and population lines until the end of the file. The helpers share the lexer's
 * current token, so each one relies on where the one before it stopped. The first locus fixes the
 * population names and their number, and later loci are checked against them.
 */
#include "formats/allele_freq_reader.h"

#include <fmt/format.h>

#include <cmath>

#include "common/number_format.h"
#include "common/private_files.h"
#include "common/taxon_names.h"
#include "platform/dialogs.h"

namespace zova {

// -1 means that no locus has fixed the number of populations yet; ReadPopulationName and
// CheckPopulationCount branch on it.
TLexAlleleFreq::TLexAlleleFreq() { FNoOfTaxa = -1; }

void TLexAlleleFreq::LoadKeywordFiles() {
  TStringList keywords, tokens;
  keywords.LoadFromFile(GetPrivateFile("Private/Ini/AlleleFreqKeywords.ini", true));
  tokens.LoadFromFile(GetPrivateFile("Private/Ini/StringToToken.ini", true));
  LoadKeywords(keywords);
  LoadStringToToken(tokens);
  ProcessStringToTokenList();
}

// ---- Header ----

bool TLexAlleleFreq::ReadHeader() {
  Unwind();
  if (!KeywordsLoaded()) LoadKeywordFiles();
  for (const char* symbol : {"#", "ZOVA", "#", "Title"}) {
    NextToken();
    CheckTokenSymbol(symbol);
  }
  ReadSpecialStringToken('\r');
  FTitle = TokenString();
  NextToken();
  // Both statements are optional, so this looks ahead. It may stop on "#" or on the "Command"
  // after it, and ReadData accepts either.
  if (TokenSymbolIs("#")) {
    NextToken();
    if (TokenSymbolIs("Format")) {
      FFormatRead = true;
      ReadFormat();
      NextToken();
      if (TokenSymbolIs("#")) {
        NextToken();
        if (TokenSymbolIs("Description")) ReadDescription();
      }
    } else {
      FFormatRead = false;
      if (TokenSymbolIs("Description")) ReadDescription();
    }
  }
  return true;
}

void TLexAlleleFreq::ReadDescription() {
  ReadSpecialStringToken(';');
  FDescription = TokenString();
  NextToken();
}

bool TLexAlleleFreq::TokenIsSemicolon() const {
  return (FTokenKind == snJustChar || FTokenKind == snSymbol) && TokenString() == ";";
}

bool TLexAlleleFreq::TokenIsMissingSymbol() const {
  return FMissingSym != '\0' && TokenString().size() == 1 && TokenString()[0] == FMissingSym;
}

template <class FCheck>
void TLexAlleleFreq::ReadAssignments(const char* Statement, FCheck&& CheckVariable) {
  NextToken();
  TSnTokenCode variable, option;
  int32_t number = 0;
  while (!TokenIsSemicolon()) {
    if (AtEndOfFile()) ErrorStr(std::string("Unexpected end of file in the ") + Statement + " statement.");
    // The token was only tested for ";" and goes back, so that the assignment is read whole. With
    // "NAlleles=3" the variable has no options, so UpdateOptions gets snInteger and takes 3 from
    // the current token, which must not move before that call.
    PushBack();
    ReadAssignmentStatement(variable, option, number);
    CheckVariable(variable);
    // A variable with options takes its option; a free value is told by its token's kind.
    UpdateOptions(variable, number > 0 ? option : FTokenKind);
    NextToken();
  }
}

void TLexAlleleFreq::ReadFormat() {
  ReadAssignments("#Format", [this](TSnTokenCode Variable) {
    if (Variable != snNLoci) TokenFormatVariableIs(Variable);
  });
}

void TLexAlleleFreq::UpdateOptions(TSnTokenCode Variable, TSnTokenCode Value) {
  switch (Variable) {
    case snDataType:
      if (Value != snGenotypeFreq && Value != snMicrosatellites && Value != snAlleleFreq) ErrorStr("Invalid Property");
      FDataType = Value;
      break;
    case snNLoci:
      if (Value != snInteger) ErrorStr("Number Expected");
      FNoOfLoci = TokenInt();
      break;
    case snNAlleles:
      if (Value != snInteger) ErrorStr("Number Expected");
      FNoOfAlleles = TokenInt();
      break;
    case snMissing: {
      // The symbol comes as a one-character token of whatever kind ("?" is a
      // single character, "X" a word).
      const std::string& text = TokenString();
      if (AtEndOfFile() || text.size() != 1 || text[0] == ';' || text[0] == '#')
        ErrorStr("The missing-data symbol must be a single character, not \"" + text + "\"");
      FMissingSym = text[0];
      break;
    }
    case snLocusName:
      if (Value != snString && Value != snSymbol) ErrorStr("Invalid Property");
      if (FCurLocus) FCurLocus->Name = TokenString();
      break;
    default:
      break;
  }
}

// ---- Data ----

bool TLexAlleleFreq::ReadData() {
  FTaxa = std::make_unique<TStringList>();
  FTaxa->SetCaseSensitive(true);
  FFreqs.clear();
  FLoci.clear();
  while (!AtEndOfFile()) {
    // Each pass reads one locus. After the header the token may be "#"; after a locus it is
    // already "Command", consumed by ReadPopulationName.
    if (TokenSymbolIs("#")) NextToken();
    if (!TokenSymbolIs("Command"))
      ErrorStr("Need a #Command statement in file with LocusName and NAlleles information. See manual.");
    ProcessCommandStatement();
    ReadAlleleNames();
    if (FDataType == snGenotypeFreq)
      ReadGenotypeFreqs();
    else
      ReadAlleleFreqs();
  }
  if (FNoOfLoci < 1) FNoOfLoci = static_cast<int32_t>(FLoci.size());
  return true;
}

void TLexAlleleFreq::ProcessCommandStatement() {
  // Reset, so a count from #Format or from the previous locus cannot stand in for a missing
  // NAlleles.
  FNoOfAlleles = -1;
  FCurLocusIndex = -1;
  // The locus is stored before its statement is parsed because UpdateOptions writes the name
  // through FCurLocus. The pointer survives growth of FLoci, which holds unique_ptr.
  FLoci.push_back(std::make_unique<TLocusInfo>());
  FCurLocus = FLoci.back().get();
  ReadAssignments("#Command", [this](TSnTokenCode Variable) {
    if (Variable != snNAlleles && Variable != snLocusName)
      ErrorStr("Invalid Domain information command: " + TokenString());
  });
  if (FNoOfAlleles < 1) ErrorStr("Number of alleles is not specified or locus contains less than one allele.");
  if (FCurLocus->Name.empty()) ErrorStr("Locus name missing from the Command statment.");
  if (FNoOfLoci > 0 && static_cast<int32_t>(FLoci.size()) > FNoOfLoci)
    ErrorStr("No. of loci found exceed the number expected.  Change the format statment.");
  for (size_t i = 0; i + 1 < FLoci.size(); ++i)
    if (FLoci[i]->Name == FCurLocus->Name) ErrorStr("Duplicate locus names are not allowed.");
  FCurLocusIndex = static_cast<int32_t>(FLoci.size()) - 1;
  // Opened only after the checks, so FFreqs and FLoci keep the same indices.
  FFreqs.emplace_back();
}

void TLexAlleleFreq::ReadAlleleNames() {
  // Reads exactly FNoOfAlleles names and then requires "#": with NAlleles=3, "a1 a2 #" fails at
  // the third name and "a1 a2 a3 a4 #" at the final check.
  for (int32_t i = 0; i < FNoOfAlleles; ++i) {
    NextToken();
    if (TokenSymbolIs("#")) ErrorStr("Not enough allele names found.");
    if (FTokenKind != snSymbol && FTokenKind != snInteger && FTokenKind != snFloat)
      ErrorStr("Allele name should be a number or a name.");
    const std::string name = TrimmedTaxaName(TokenString());
    if (FCurLocus->GetHasName(name)) ErrorStr("Duplicate allele names are not allowed for a given locus");
    FCurLocus->AddAlleleName(name);
  }
  NextToken();
  CheckTokenSymbol("#");
}

bool TLexAlleleFreq::ReadPopulationName(int32_t& Counter, std::string& Name) {
  NextToken();
  if (FTokenKind != snSymbol || TokenString() == "#" || TokenString() == "=" || TokenString() == "]")
    ErrorStr("Symbol Expected");
  if (TokenSymbolIs("Command")) return false;
  Name = TrimmedTaxaName(TokenString());
  // While FNoOfTaxa is unset the first locus collects the names. Later loci must repeat them in
  // the same order, since records are matched to names by position; the count is tested first to
  // keep the index in range.
  if (FNoOfTaxa > 0) {
    if (Counter >= FNoOfTaxa) ErrorStr("No of populations found is greater than that expected.");
    if ((*FTaxa)[Counter] != Name) ErrorStr("Populations are not written in the same order.");
  } else {
    if (FTaxa->IndexOf(Name) >= 0) ErrorStr("Duplicate population names are not allowed");
    FTaxa->Add(Name);
  }
  ++Counter;
  return true;
}

double TLexAlleleFreq::ReadFreqValue() {
  NextToken();
  if (FTokenKind == snInteger || FTokenKind == snFloat) return static_cast<double>(TokenFloat());
  if (TokenIsMissingSymbol()) return -1;
  if (AtEndOfFile()) ErrorStr("Premature end of file.");
  ErrorStr("Number Expected");
}

// One "#" can do two jobs: it ends a population line, and when the next word is "Command" it was
// the start of "#Command", which ReadPopulationName then reports. The last line may end at the end
// of the file instead.
bool TLexAlleleFreq::ReadPopulationEnd() {
  NextToken();
  if (AtEndOfFile()) return false;
  if (FTokenKind == snJustChar) ErrorStr("Error reading data file.");
  CheckTokenSymbol("#");
  return true;
}

void TLexAlleleFreq::CheckPopulationCount(int32_t Counter) {
  if (FNoOfTaxa <= 0) {
    FNoOfTaxa = Counter;
  } else if (Counter != FNoOfTaxa) {
    ErrorStr(fmt::format("Expecting {} populations, but found {} populations.  Please check data file.", FNoOfTaxa,
                         Counter));
  }
}

void TLexAlleleFreq::ConfirmSum(const char* Kind, const std::string& Population, long double Sum) const {
  const std::string question = fmt::format(
      "{} frequencies for Locus {} for population {} do not sum to 1. The sum is {}. Is it OK to proceed "
      "further?",
      Kind, FCurLocus->Name, Population, FloatToStr(Sum));
  // Any answer but No keeps the values as they were read; nothing is rescaled.
  if (Dialogs().MessageDlg(question, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrNo)
    ErrorStr("User aborted operation");
}

void TLexAlleleFreq::ReadAlleleFreqs() {
  int32_t counter = 0;
  std::string name;
  bool more = true;
  while (more && ReadPopulationName(counter, name)) {
    FNChr = -1;
    NextToken();  // the word before "=" (NChr in written files)
    NextToken();
    CheckTokenSymbol("=");
    NextToken();
    if (FTokenKind != snInteger && FTokenKind != snFloat) ErrorStr("Number Expected");
    FNChr = static_cast<double>(TokenFloat());
    if (FNChr < 0) ErrorStr("NChr has to be >= 0");
    auto record = std::make_unique<TLocusPopFreqInfo>();
    record->NoOfAlleles = FNoOfAlleles;
    record->NChr = FNChr;
    record->Freqs.assign(static_cast<size_t>(FNoOfAlleles), -1.0);
    long double sum = 0;
    for (double& freq : record->Freqs) {
      const double value = ReadFreqValue();
      // The value is still read, to move past its token, but the entry stays at -1.
      if (FNChr == 0) continue;  // nothing sampled: every value missing
      freq = value;
      if (value >= 0) sum += value;
    }
    if (FNChr > 0) {
      // Counts are recognised by their sum: 4, 10 and 6 with NChr = 20 become 0.2, 0.5 and 0.3.
      // NChr = 1 is left out because a sum of 1 already means frequencies. Zeros and missing
      // values stay as they are.
      if (sum == FNChr && FNChr > 1) {
        for (double& freq : record->Freqs)
          if (freq > 0) freq /= FNChr;
      } else if (std::fabs(sum - 1) > 1e-10L) {
        ConfirmSum("Allele", name, sum);
      }
    }
    FFreqs.back().push_back(std::move(record));
    more = ReadPopulationEnd();
  }
  CheckPopulationCount(counter);
}

void TLexAlleleFreq::ReadGenotypeFreqs() {
  int32_t counter = 0;
  std::string name;
  bool more = true;
  while (more && ReadPopulationName(counter, name)) {
    FNChr = -1;
    NextToken();  // the token after the name
    auto record = std::make_unique<TLocusPopFreqInfo>();
    record->NoOfAlleles = FNoOfAlleles;
    // Genotype lines state no sample size, so NChr stays -1 unless the values turn out to be
    // counts.
    record->NChr = FNChr;
    record->FreqMatrix = TDistanceMatrix(FNoOfAlleles, false);
    long double sum = 0;
    for (int32_t i = 0; i < FNoOfAlleles; ++i)
      for (double& value : record->FreqMatrix.Row(i)) {
        value = ReadFreqValue();
        if (value > 0) sum += value;
      }
    // Counts such as 5, 10 and 5 sum to 20 and become 0.25, 0.5 and 0.25, with NChr 20. Sums from
    // 0.999 to 1.001 pass unasked, so the question comes only for smaller sums.
    if (sum > 1.001L) {
      for (int32_t i = 0; i < FNoOfAlleles; ++i)
        for (double& value : record->FreqMatrix.Row(i))
          if (value > 0) value = static_cast<double>(value / sum);
      // Counts of genotyped individuals: their number is the sample size the
      // Hardy-Weinberg test and the sample-size corrections need.
      record->NChr = static_cast<double>(sum);
    } else if (std::fabs(sum - 1) > 0.0010000001L) {
      ConfirmSum("Genotype", name, sum);
    }
    FFreqs.back().push_back(std::move(record));
    more = ReadPopulationEnd();
  }
  CheckPopulationCount(counter);
}

std::vector<std::unique_ptr<TLocusInfo>> TLexAlleleFreq::GetLocusInfo() {
  // Cleared because it points into the list being handed over. A second call returns an empty
  // list.
  FCurLocus = nullptr;
  return std::move(FLoci);
}

std::vector<TLocusPopFreqList> TLexAlleleFreq::GetFreqInfo() { return std::move(FFreqs); }

}  // namespace zova
