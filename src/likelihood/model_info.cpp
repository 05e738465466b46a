/*
 * Holds the results of one fitted model, stores them in session files and turns them into report
 * text, table rows and captions. Writing and reading follow the same fixed field order, so the two
 * must change together. The text methods share the letter order of the frequency and matrix
 * arrays, the clamp on the number of rates and the test for a usable Ts/Tv ratio. Base names are
 * found by stripping option suffixes from the stored names.
 */
#include "likelihood/model_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "common/char_codes.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/session_io.h"
#include "common/string_builder.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"

namespace zova {

namespace {

namespace sio = session_io;

// Position in these strings is the index into Freq and Matrix: nucleotide 1 is T, not C, and amino
// acid 19 is V. Reordering them would mislabel the values.
constexpr char NucLetters[] = "ATCG";
constexpr char AminoLetters[] = "ARNDCQEGHILKMFPSTWYV";
constexpr int32_t LabelWidth = 40;

std::string Line(const std::string& Label, const std::string& Value) {
  return MakePrettyString(Label, LabelWidth) + "= " + Value;
}

// A stored text; a length of 0 or less leaves the field unchanged.
void ReadText(std::istream& F, std::string& Field) {
  const int32_t Length = sio::ReadInt32(F);
  if (Length <= 0) return;
  // The length comes from the file, so it is checked against MaxModelInfoText before the string is
  // allocated.
  sio::CheckCount(F, "model text length", Length, MaxModelInfoText, 1);
  std::string s(static_cast<size_t>(Length), '\0');
  sio::ReadBytes(F, s.data(), Length);
  Field = std::move(s);
}

// Erases one occurrence at most; a text without What is left as it is.
void RemoveFirst(std::string& S, const char* What) {
  const size_t p = S.find(What);
  if (p != std::string::npos) S.erase(p, std::strlen(What));
}

// Keeps loops over Rate inside the fixed array: a negative count gives 0, and one above
// ModelInfoMaxRates gives that maximum.
int32_t UsedRates(int32_t NoOfRates) { return std::clamp(NoOfRates, 0, ModelInfoMaxRates); }

constexpr const char* NotApplicable = "n/a";

}  // namespace

// The negated comparison also catches NaN, so zero, negative and undefined transversions all give
// the not-applicable value instead of a division. With 3 transitions and 1.5 transversions the
// result is 2.
double TsTvRatio(long double Transitions, long double Transversions) {
  if (!(Transversions > 0.0L)) return TsTvNotApplicable;
  return static_cast<double>(Transitions / Transversions);
}

// Zero counts as a real ratio; negative values, infinities and NaN do not.
bool HasTsTvRatio(double R) { return std::isfinite(R) && R >= 0.0; }

std::string TsTvText(double R, int32_t Decimals) {
  return HasTsTvRatio(R) ? FormatFixed(R, Decimals) : std::string(NotApplicable);
}

void TModelInfo::Assign(const TModelInfo& Source) {
  if (&Source == this) return;
  ModelName = Source.ModelName;
  FullName = Source.FullName;
  DataType = Source.DataType;
  NoOfParams = Source.NoOfParams;
  NoOfSamples = Source.NoOfSamples;
  LnL = Source.LnL;
  AICc = Source.AICc;
  BIC = Source.BIC;
  Gamma = Source.Gamma;
  Invar = Source.Invar;
  R = Source.R;
  NoOfRates = Source.NoOfRates;
  Rate = Source.Rate;
  Freq = Source.Freq;
  Matrix = Source.Matrix;
}

// All array entries are written whatever NoOfRates or DataType says, so the numeric part has a
// fixed size: 440 doubles for the three arrays. Any change of field order or width must be
// repeated in ReadFromFile.
void TModelInfo::WriteToFile(std::ostream& F) const {
  sio::WriteString(F, ModelName);
  sio::WriteString(F, FullName);
  sio::WriteString(F, DataType);
  sio::WriteInt32(F, NoOfParams);
  sio::WriteInt64(F, static_cast<int64_t>(NoOfSamples));
  sio::WriteDouble(F, LnL);
  sio::WriteDouble(F, AICc);
  sio::WriteDouble(F, BIC);
  sio::WriteDouble(F, Gamma);
  sio::WriteDouble(F, Invar);
  sio::WriteInt32(F, NoOfSites);
  sio::WriteInt32(F, NoOfCommonSites);
  sio::WriteInt32(F, NoOfInvarSites);
  sio::WriteInt32(F, NoOfGapSites);
  sio::WriteInt32(F, SiteCoverage);
  sio::WriteBool(F, UseInvar);
  sio::WriteDouble(F, R);
  sio::WriteInt32(F, NoOfRates);
  for (double v : Rate) sio::WriteDouble(F, v);
  for (double v : Freq) sio::WriteDouble(F, v);
  for (const auto& Row : Matrix)
    for (double v : Row) sio::WriteDouble(F, v);
}

bool TModelInfo::ReadFromFile(std::istream& F, int32_t /*SessionVersion*/) {
  // Values go into a copy that replaces the record only after the last read succeeds, so an
  // exception leaves this object unchanged. Starting from the current values also lets ReadText
  // keep a text whose stored length is 0.
  TModelInfo Read = *this;
  try {
    ReadText(F, Read.ModelName);
    ReadText(F, Read.FullName);
    ReadText(F, Read.DataType);
    Read.NoOfParams = sio::ReadInt32(F);
    Read.NoOfSamples = static_cast<uint64_t>(sio::ReadInt64(F));
    for (double* v : {&Read.LnL, &Read.AICc, &Read.BIC, &Read.Gamma, &Read.Invar}) *v = sio::ReadDouble(F);
    for (int32_t* v :
         {&Read.NoOfSites, &Read.NoOfCommonSites, &Read.NoOfInvarSites, &Read.NoOfGapSites, &Read.SiteCoverage})
      *v = sio::ReadInt32(F);
    Read.UseInvar = sio::ReadBool(F);
    Read.R = sio::ReadDouble(F);
    Read.NoOfRates = sio::ReadInt32(F);
    // The exception is caught below and gets the same "model record" wording as a failed read.
    if (Read.NoOfRates < 0 || Read.NoOfRates > ModelInfoMaxRates)
      throw EFileError(fmt::format("{} rate categories (at most {})", Read.NoOfRates, ModelInfoMaxRates));
    // The fixed arrays: 20 rates, 20 frequencies, 400 matrix entries.
    sio::CheckCount(F, "model record values", 440, 440, 8);
    for (double& v : Read.Rate) v = sio::ReadDouble(F);
    for (double& v : Read.Freq) v = sio::ReadDouble(F);
    for (auto& Row : Read.Matrix)
      for (double& v : Row) v = sio::ReadDouble(F);
  } catch (const EFileError& E) {
    // Every report names the record: "Damaged session data: model record: ...".
    std::string_view Msg = E.what();
    // The common prefix is cut so that it does not appear twice in the final message. Msg still
    // points into the exception's text, so it is copied into a string inside the handler.
    if (Msg.starts_with(MsgDamagedSessionData)) Msg.remove_prefix(std::string_view(MsgDamagedSessionData).size());
    sio::RaiseDamaged("model record: " + std::string(Msg));
  }
  *this = std::move(Read);
  return true;
}

// Indices start at 0. Any DataType other than "DNA" uses the amino acid letters, so Letter(1) is T
// for DNA and R otherwise; an index outside the alphabet gives '?'.
char TModelInfo::Letter(int32_t i) const {
  const bool Dna = DataType == "DNA";
  const int32_t n = Dna ? 4 : 20;
  if (i < 0 || i >= n) return '?';
  return Dna ? NucLetters[i] : AminoLetters[i];
}

// ParamsOffset is subtracted from the parameter count in the text only. A DataType that is neither
// "DNA" nor "Protein" gives NS = 0 and therefore no matrix lines.
std::unique_ptr<TStringList> TModelInfo::ToStringList(int32_t ParamsOffset) const {
  auto List = std::make_unique<TStringList>();
  const int32_t NS = DataType == "DNA" ? 4 : (DataType == "Protein" ? 20 : 0);
  List->Add(Line("Model", FullName));
  List->Add(Line("No. of params", fmt::format("{:8d}", NoOfParams - ParamsOffset)));
  List->Add(Line("No. of rates", fmt::format("{:8d}", NoOfRates)));
  List->Add(Line("AICc", FormatDoubleSafe(AICc, 3, 8, false)));
  List->Add(Line("BIC", FormatDoubleSafe(BIC, 3, 8, false)));
  List->Add(Line("LnL", FormatDoubleSafe(LnL, 3, 8, false)));
  if (NoOfSites > 0) {
    List->Add(Line("No. of sites", FormatFloatN(NoOfSites, 0)));
    List->Add(Line("No. of common sites", FormatFloatN(NoOfCommonSites, 0)));
    List->Add(Line("No. of invar sites", FormatFloatN(NoOfInvarSites, 0)));
    List->Add(Line("No. of gap sites", FormatFloatN(NoOfGapSites, 0)));
    List->Add(Line("Site coverage", FormatFloatN(SiteCoverage, 0)));
  }
  List->Add(Line("Use invar", BoolToStr(UseInvar)));
  // A proportion of up to 0.001 is shown as not applicable. The second test absorbs rounding just
  // above that limit: 0.001 + 5e-13 is still "n/a", while 0.002 prints as 0.00200.
  const bool NoInvar = Invar <= 0.001 || std::fabs(Invar - 0.001) < 1e-12;
  List->Add(Line("Invar", NoInvar ? "n/a" : fmt::format("{:.5f}", Invar)));
  // Both sides are narrowed to float, so the comparison is made in single precision; zero and
  // negative shapes print "n/a".
  const bool NoGamma = static_cast<float>(Gamma) <= static_cast<float>(1e-12);
  List->Add(Line("Gamma", NoGamma ? "n/a" : fmt::format("{:.5f}", Gamma)));
  if (DataType == "DNA")
    List->Add(Line("Ts/Tv", HasTsTvRatio(R) ? FormatDoubleSafe(R, 3, 8, false) : std::string(NotApplicable)));
  // Labels count from 1 but the array from 0, hence i - 1.
  for (int32_t i = 1; i <= UsedRates(NoOfRates); ++i)
    List->Add(Line(fmt::format("Rate[{}]", i), fmt::format("{:.2f}", Rate[static_cast<size_t>(i - 1)])));
  // The diagonal is skipped, leaving 12 lines for DNA and 380 for protein. The row is the state
  // changed from, the column the state changed to.
  for (int32_t i = 0; i < NS; ++i)
    for (int32_t j = 0; j < NS; ++j)
      if (i != j)
        List->Add(Line(std::string("r(") + Letter(i) + "->" + Letter(j) + ")",
                       FloatToStr(Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)])));
  return List;
}

bool TModelInfo::SaveToFile(const std::string& FileName) const {
  ToStringList(0)->SaveToFile(FileName);
  std::error_code Ec;
  // The error_code overload returns false on a file system error instead of throwing.
  return std::filesystem::exists(FileName, Ec);
}

// Column order and widths must match ToTabularString, or the headings no longer stand over their
// values. SVR heads the Ts/Tv column.
std::string TModelInfo::TabularHeaderString() {
  return fmt::format("{:>12} {:>16} {:>16} {:>16} {:>8} {:>8} {:>8} {:>8} {:>8} {:>8}", "model", "BIC", "AICc", "LogL",
                     "Gamma", "Invar", "SVR", "nParams", "nRates", "nSamples");
}

std::string TModelInfo::ToTabularString() const {
  return fmt::format("{:>12} {:>16} {:>16} {:>16} {:8.2f} {:8.2f} {:>8} {:8d} {:8d} {:8d}", ModelName, FloatN(BIC, 2),
                     FloatN(AICc, 2), FloatN(LnL, 2), Gamma, Invar, TsTvText(R, 2), NoOfParams, NoOfRates, NoOfSamples);
}

std::string TModelInfo::CatRatesCaption() const {
  TZovaStringBuilder b;
  b.Add(" and mean evolutionary rates in these categories were ");
  b.Add(FormatFixed(Rate[0], 2));
  const int32_t n = UsedRates(NoOfRates);
  // Rate[0] is already written, so the loop adds the rest and puts "and" before the last: four
  // categories read "a, b, c, and d". With one category or none it adds nothing.
  for (int32_t i = 1; i < n; ++i) {
    b.Add(i == n - 1 ? ", and " : ", ");
    b.Add(FormatFixed(Rate[static_cast<size_t>(i)], 2));
  }
  b.Add(" substitutions per site.");
  return b.GenerateString();
}

std::string TModelInfo::FrequenciesCaption() const {
  TZovaStringBuilder b;
  // Freq holds fractions, so 0.25 is shown as 25.00.
  auto Pct = [&](size_t i) { return FormatFixed(100.0 * Freq[i], 2); };
  if (DataType == "DNA") {
    b.Add(" The nucleotide frequencies are");
    b.Add(fmt::format(" {}% (A),", Pct(0)));
    b.Add(fmt::format(" {}% (T/U),", Pct(1)));
    b.Add(fmt::format(" {}% (C),", Pct(2)));
    b.Add(fmt::format(" and {}% (G).", Pct(3)));
  } else {
    b.Add(" The amino acid frequencies are");
    // The first 19 amino acids share one pattern; V, at index 19, is written separately to close
    // the sentence.
    for (size_t i = 0; i < 19; ++i) b.Add(fmt::format(" {}% ({}),", Pct(i), AminoLetters[i]));
    b.Add(fmt::format(" and {}% (V).", Pct(19)));
  }
  return b.GenerateString();
}

std::string TModelInfo::BaseModelName() const {
  std::string s = ModelName;
  // The empty brackets must go last, since removing the options is what empties them: "JTT (+F)"
  // becomes "JTT ()", then "JTT" after trimming.
  for (const char* What : {"+G", "+I", "+F", "()"}) RemoveFirst(s, What);
  return Trim(s);
}

std::string TModelInfo::FullBaseModelName() const {
  std::string s = FullName;
  // The long forms, with their trailing space, must be tried before the short ones; otherwise "+G"
  // would match inside "+Gamma " and leave "amma ". Unlike BaseModelName, this keeps +F, so
  // "LG+G+I+F" gives "LG+F".
  for (const char* What : {"+Gamma ", "+Invar ", "+G", "+I", "()"}) RemoveFirst(s, What);
  return Trim(s);
}

bool TModelInfo::IsPlusFModel() const { return ModelName.find("+F") != std::string::npos; }

// Compares the short names without their options, so WAG+G and WAG+I+F count as the same base
// model.
bool TModelInfo::IsSameBaseModel(const TModelInfo& Other) const { return BaseModelName() == Other.BaseModelName(); }

// Appends plain key=value lines to a list the caller owns, without clearing it. The matrix part
// covers four states, which gives 12 lines without the diagonal.
void ModelInfoToStringList(const TModelInfo& MI, TStringList& List) {
  List.Add("Model=" + MI.FullName);
  List.Add("Num of params=" + std::to_string(MI.NoOfParams));
  List.Add("AICc=" + FloatToStr(MI.AICc));
  List.Add("BIC=" + FloatToStr(MI.BIC));
  List.Add("LnL=" + FloatToStr(MI.LnL));
  List.Add("Invar=" + FloatToStr(MI.Invar));
  List.Add("Gamma=" + FloatToStr(MI.Gamma));
  List.Add("R=" + (HasTsTvRatio(MI.R) ? FloatToStr(MI.R) : std::string(NotApplicable)));
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j)
      if (i != j)
        List.Add("r(" + IntMapToNuc(i) + IntMapToNuc(j) +
                 ")=" + FloatToStr(MI.Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)]));
}

void ModelInfoToFile(const TModelInfo& MI, const std::string& FileName, int32_t NumTreesExplored) {
  auto List = MI.ToStringList(0);
  // Inserted at 0 so that the count stands above the model's own lines.
  List->Insert(0, "NumTreesExplored=" + std::to_string(NumTreesExplored));
  List->SaveToFile(FileName);
}

void ModelInfoToFile(const TModelInfo& MI, const std::string& FileName) {
  auto List = MI.ToStringList(0);
  List->Insert(0, "[ modelInfo ]");
  List->SaveToFile(FileName);
}

}  // namespace zova
