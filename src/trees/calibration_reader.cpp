// Calibration-file lines: "!" commands of key=value pairs, one calibration
// (or tip date) per line, read into records; and the list's text input and
// output.

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "platform/replace_file.h"
#include "trees/calibration_records.h"

namespace zova {

namespace {

// One key=value word of a line; Quoted when any part of it stood in quotes.
struct TToken {
  std::string Text;
  bool Quoted = false;
};

// Tokens at white space; a part in single or double quotes keeps its white
// space, its quotes are dropped, and the other kind of quote inside it is
// an ordinary character (so names with apostrophes survive). Quoted parts
// next to each other join into one word.
std::vector<TToken> Tokens(const std::string& Text) {
  std::vector<TToken> Out;
  TToken Cur;
  // Any records that a word has begun even if its text is empty, so that a bare pair of quotes
  // still gives a token.
  bool Any = false;
  char Quote = 0;
  for (char c : Text) {
    if (Quote) {
      if (c == Quote)
        Quote = 0;
      else
        Cur.Text += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      Quote = c;
      // TaxonA='Homo sapiens' becomes one token, TaxonA=Homo sapiens, with its blank kept. The
      // Quoted mark later selects how CalibrationTaxonName cleans the value.
      Any = Cur.Quoted = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (Any || !Cur.Text.empty()) Out.push_back(Cur);
      Cur = TToken{};
      Any = false;
      continue;
    }
    Cur.Text += c;
    Any = true;
  }
  // The last word has no white space after it and is pushed here. A quote left open also ends
  // here, with everything after it in one token.
  if (Any || !Cur.Text.empty()) Out.push_back(Cur);
  return Out;
}

bool ReadNumber(std::string Text, double& Value) {
  // Commas count as thousands separators: "1,250.5" reads as 1250.5. A decimal comma is not
  // understood, so "1,5" reads as 15.
  Text = ReplaceAll(Text, ",", "");
  return TryStrToFloat(Text, Value);
}

// The values one line gives beside the record (-1: not given).
struct TLineValues {
  double Min = -1, Max = -1, Time = -1, Mean = -1, StdDev = -1, Lambda = -1, Rate = -1;
  TCalibrationDensityDistribution Dist = cddNone;
};

}  // namespace

// In a quoted name, underscores, white space and control characters all count as blanks; each run
// becomes one space, and those at either end go. "_Homo__sapiens " gives "Homo sapiens". The
// result is cut to MaxTaxaNameLength bytes. Unquoted names are left to TrimmedTaxaName.
std::string CalibrationTaxonName(const std::string& Value, bool Quoted) {
  if (!Quoted) return TrimmedTaxaName(Value);
  std::string Out;
  for (char c : Value) {
    // The cast matters where char is signed: bytes of accented UTF-8 letters would be negative,
    // compare as below the space and be lost as blanks.
    const bool Blank = c == '_' || static_cast<unsigned char>(c) <= ' ';
    if (!Blank)
      Out += c;
    else if (!Out.empty() && Out.back() != ' ')
      Out += ' ';
  }
  if (!Out.empty() && Out.back() == ' ') Out.pop_back();
  if (Out.size() > static_cast<size_t>(MaxTaxaNameLength)) Out.resize(MaxTaxaNameLength);
  return Out;
}

// Turns a date into a decimal year: the year plus the day of the year over the year's length. For
// 2020-03-01 the day is 1 + 31 + 29 = 61, giving 2020 + 61/366, about 2020.167. Days count from 1,
// so 1 January already adds one day's share. Malformed or impossible dates throw EConvertError.
long double SampleTimeStrToSampleTime(const std::string& Text) {
  const std::string s = Trim(Text);
  int32_t y = 0, m = 0, d = 0;
  const size_t a = s.find('-'), b = a == std::string::npos ? a : s.find('-', a + 1);
  if (a == std::string::npos || b == std::string::npos || !TryStrToInt(s.substr(0, a), y) ||
      !TryStrToInt(s.substr(a + 1, b - a - 1), m) || !TryStrToInt(s.substr(b + 1), d) || y < 1 || m < 1 || m > 12)
    throw EConvertError("'" + Text + "' is not a valid date (expected yyyy-mm-dd)");
  const bool Leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  static constexpr int32_t Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month was checked to be 1 to 12 above, which keeps m - 1 inside the table. February gains
  // its leap day here and again in the sum below.
  const int32_t InMonth = Days[m - 1] + (m == 2 && Leap ? 1 : 0);
  if (d < 1 || d > InMonth) throw EConvertError("'" + Text + "' is not a valid date (expected yyyy-mm-dd)");
  int32_t DayOfYear = d;
  for (int32_t k = 0; k < m - 1; ++k) DayOfYear += Days[k] + (k == 1 && Leap ? 1 : 0);
  return y + static_cast<long double>(DayOfYear) / (Leap ? 366 : 365);
}

namespace {

// The density a line's distribution names, checked against the values it
// gave; without one, the category that its minimum and maximum times make.
void ApplyDensityOrCategory(TCalibrationTime& C, const TLineValues& L) {
  switch (L.Dist) {
    case cddNormal:
      // Written as a negated >= so that a value not given (-1) and a NaN both fail; the other
      // cases use the same form. Zero passes.
      if (!(L.Mean >= 0 && L.StdDev >= 0))
        throw EZovaError("invalid params for normal distribution - need mean and stddev");
      C.SetCalibrationDensity(
          std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateNormalDist(L.Mean, L.StdDev)));
      break;
    case cddExponential:
      if (!(L.Time >= 0 && (L.Lambda >= 0 || L.Mean >= 0)))
        throw EZovaError("invalid params for exponential distribution - need time and decay");
      // time= wrote the same number into both bounds, which would read as a fixed time. For an
      // exponential it is the offset of the curve, so the bounds are cleared before the density is
      // attached.
      C.MinTime = C.MaxTime = -1;
      C.SetCalibrationDensity(std::make_unique<TCalibrationDensity>(
          L.Lambda > 0 ? TCalibrationDensity::CreateExponentialDistUsingLambda(L.Time, L.Lambda)
                       : TCalibrationDensity::CreateExponentialDistUsingMean(L.Time, L.Mean)));
      break;
    case cddUniform:
      if (!(L.Min >= 0 && L.Max >= 0))
        throw EZovaError("invalid params for uniform distribution - need minTime and maxTime");
      C.SetCalibrationDensity(
          std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateUniformDist(L.Min, L.Max)));
      break;
    case cddLognormal:
      if (!(L.Mean >= 0 && L.StdDev >= 0 && L.Time >= 0))
        throw EZovaError("invalid params for log-normal distribution - need offset, mean, and stddev");
      C.SetCalibrationDensity(
          std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateLogNormalDist(L.Time, L.Mean, L.StdDev)));
      break;
    default: {
      const double Min = C.GetMinTime(), Max = C.GetMaxTime();
      // A bound must exceed 1e-12 to count, so zero is the same as none: minTime=0 maxTime=10
      // gives ccMaxTimeOnly. minTime=5 maxTime=10 gives ccMinMaxTime, and time=7, which fills both
      // bounds, gives ccFixedTime. With neither bound the category stays as it was.
      const bool HasMin = static_cast<float>(Min) > 1e-12f, HasMax = static_cast<float>(Max) > 1e-12f;
      if (HasMin && HasMax && std::fabs(Max - Min) <= 1e-12)
        C.SetCalibrationCategory(ccFixedTime);
      else if (HasMin && HasMax && Max > Min)
        C.SetCalibrationCategory(ccMinMaxTime);
      else if (HasMin && !HasMax)
        C.SetCalibrationCategory(ccMinTimeOnly);
      else if (HasMax && !HasMin)
        C.SetCalibrationCategory(ccMaxTimeOnly);
      break;
    }
  }
}

}  // namespace

// Each line passes through three steps: split into tokens, apply the keys in order to a record and
// to L, then run the checks that need the whole line. Any bad line throws, and the records read so
// far are dropped with Result.
std::vector<std::unique_ptr<TCalibrationTime>> TCalibrationReader::ReadCalibrationStrings(
    const TStringList& Lines) const {
  std::vector<std::unique_ptr<TCalibrationTime>> Result;
  for (int32_t LineNo = 1; LineNo <= Lines.Count(); ++LineNo) {
    // The untouched line is kept because a Taxa key hands it whole to the group record. Blank
    // lines are skipped but still counted, so LineNo matches the input.
    const std::string Raw = Lines.Get(LineNo - 1);
    std::string Line = Trim(Raw);
    if (Line.empty()) continue;
    if (Line[0] != '!') throw EZovaError("Calibration commands must start with '!'");
    Line.erase(0, 1);
    if (!Line.empty() && Line.back() == ';') Line.pop_back();
    const std::vector<TToken> Toks = Tokens(Line);
    auto KeyOf = [](const std::string& t) { return Trim(t.substr(0, t.find('='))); };
    if (Toks.empty()) throw EZovaError("Invalid command, expecting MRCA or NodeName.");
    {
      // Only the first word is checked here, as it says how the node is named. IngroupRoot is
      // compared as a whole token, so in first place it must stand without "=value".
      const std::string Cmd = KeyOf(Toks[0].Text);
      if (!SameText(Cmd, "MRCA") && !SameText(Cmd, "NodeName") && !SameText(Cmd, "Taxa") && !SameText(Cmd, "Taxon") &&
          !SameText(Cmd, "NodeNumber") && !SameText(Toks[0].Text, "IngroupRoot"))
        throw EZovaError("Invalid command, expecting MRCA or NodeName.");
    }
    // Each line starts as a plain calibration; an IngroupRoot or Taxa key swaps in a record of its
    // own type. That type is what the resolving code later tests with dynamic_cast.
    std::unique_ptr<TCalibrationTime> c = std::make_unique<TCalibrationTime>(false);
    TLineValues L;
    bool IsGroup = false, IsIngroup = false;
    int32_t NodeNumber = -1;
    for (size_t t = 0; t < Toks.size(); ++t) {
      const std::string& Tok = Toks[t].Text;
      const int32_t Param = static_cast<int32_t>(t + 1);
      const size_t Eq = Tok.find('=');
      const std::string Key = Trim(Tok.substr(0, Eq));
      // The split is at the first '=', so a value may itself hold one. A word without '=' has an
      // empty value.
      const std::string Value = Eq == std::string::npos ? std::string() : Trim(Tok.substr(Eq + 1));
      if (Key.empty())
        throw EZovaError(fmt::format("Invalid calibration entry.  Error on line# {}. Parameter #{} - {}", LineNo, Param,
                                     Tok));
      auto Is = [&Key](const char* k) { return SameText(Key, k); };
      auto Number = [&](const char* Message) {
        double v = 0;
        if (!ReadNumber(Value, v)) throw EZovaError(Message);
        return v;
      };
      if (Is("TaxonA") || Is("TaxonB")) {
        const bool A = Is("TaxonA");
        // Mine and Other let one branch serve both keys, so the duplicate and same-name tests hold
        // whichever taxon comes first.
        std::string& Mine = A ? c->NodeA : c->NodeB;
        const std::string& Other = A ? c->NodeB : c->NodeA;
        if (!Mine.empty()) throw EZovaError(A ? "Duplicate TaxonA specified." : "Duplicate TaxonB specified.");
        if (!Other.empty() && SameText(Value, Other))
          throw EZovaError(A ? "TaxonA refers to the same name as Taxon B. Both are " + Value
                             : "TaxonB refers to the same name as Taxon A. Both are " + Value);
        if (Value.empty()) throw EZovaError(A ? "No name specified for TaxonA" : "No name specified for TaxonB");
        Mine = CalibrationTaxonName(Value, Toks[t].Quoted);
      } else if (Is("minTime")) {
        // time, offset, sampleTime and tipDate fill MinTime too and make this same test, so a
        // second of these keys on one record is refused as a duplicate.
        if (c->MinTime != -1) throw EZovaError("Duplicate minTime specified.");
        if (Value.empty()) throw EZovaError("No time specified for the mintime entry.");
        double v = 0;
        if (!ReadNumber(Value, v))
          throw EZovaError(fmt::format("Minimum time was not a valid number format.   Error on line#{}", LineNo));
        if (v < 0) throw EZovaError("Minimum time is required to be a number larger than or equal to 0.");
        // The keys may come in either order, so the bounds are compared by whichever is read
        // second: here, or under maxTime. Equal bounds pass and later make a fixed time.
        if (L.Max >= 0 && L.Max < v) throw EZovaError("Minimum time is larger than maximum time.");
        c->SetMinTime(v);
        L.Min = v;
      } else if (Is("time") || Is("offset")) {
        if (c->MinTime != -1) throw EZovaError("Duplicate time specified.");
        if (Value.empty()) throw EZovaError("No value specified for the time entry.");
        double v = 0;
        if (!ReadNumber(Value, v))
          throw EZovaError(fmt::format("The time value was not a valid number format.   Error on line#{}", LineNo));
        if (v <= 0) throw EZovaError("The time value is required to be a number larger than 0.");
        c->SetMinTime(v);
        c->SetMaxTime(v);
        L.Time = v;
      } else if (Is("maxTime")) {
        if (c->MaxTime != -1) throw EZovaError("Duplicate maxTime specified.");
        if (Value.empty()) throw EZovaError("No time specified for the maxTime entry.");
        double v = 0;
        if (!ReadNumber(Value, v))
          throw EZovaError(fmt::format("Maximum time was not a valid number format.   Error on line#{}", LineNo));
        if (v <= 0) throw EZovaError("Maximum time is required to be a number larger than 0.");
        if (L.Min >= 0 && L.Min > v) throw EZovaError("Minimum time is larger than maximum time.");
        c->SetMaxTime(v);
        L.Max = v;
      } else if (Is("MRCA")) {
        if (!c->GetMrcaName().empty()) throw EZovaError("Duplicate MRCA name specified.");
        c->SetMrcaName(Value);
      } else if (Is("NodeName")) {
        // An ingroup-root record is born with the name "ingroup-root", which must not count as a
        // name given earlier.
        if (!c->GetNodeName().empty() && c->GetNodeName() != "ingroup-root")
          throw EZovaError("Duplicate NodeName specified.");
        c->SetNodeName(Value);
      } else if (Is("NodeNumber")) {
        int32_t v = 0;
        if (!TryStrToInt(Value, v) || v < 1)
          throw EZovaError(fmt::format("Invalid node number.  Error on line# {}. Parameter # {}", LineNo, Param));
        // Held back until the whole line is read, since a later key may replace the record it
        // belongs to.
        NodeNumber = v;
      } else if (Is("CalibrationName")) {
        c->SetCalibrationName(Value);
      } else if (Is("Taxon")) {
        if (!c->GetNodeName().empty()) throw EZovaError("Duplicate Taxon specified.");
        if (Value.empty()) throw EZovaError("No name specified for Taxon");
        const std::string Name = CalibrationTaxonName(Value, Toks[t].Quoted);
        // One tip fills all three names: ResolveCalibrationTimeName looks a sampling time up by
        // its node name, while GetCalibrationName builds from NodeA.
        c->SetNodeName(Name);
        c->NodeA = Name;
        c->NodeB = Name;
        c->SetIsSamplingTime(true);
      } else if (Is("Distribution")) {
        // Only the kind is noted. Its parameters may stand before or after this key, so
        // ApplyDensityOrCategory checks them after the loop.
        const std::string d = LowerCase(Value);
        if (d == "normal")
          L.Dist = cddNormal;
        else if (d == "exponential")
          L.Dist = cddExponential;
        else if (d == "uniform")
          L.Dist = cddUniform;
        else if (d == "lognormal" || d == "log-normal" || d == "log_normal")
          L.Dist = cddLognormal;
        else
          throw EZovaError("invalid density distribution: " + Value);
      } else if (Is("mean")) {
        L.Mean = Number("invalid mean specified");
      } else if (Is("stddev") || Is("sd")) {
        L.StdDev = Number("invalid stddev specified");
      } else if (Is("lambda")) {
        L.Lambda = Number("invalid lambda specified");
      } else if (Is("rate")) {
        L.Rate = Number("invalid rate specified");
      } else if (Is("sampleTime") || Is("tipDate")) {
        if (c->MinTime != -1) throw EZovaError("Duplicate time specified.");
        if (Value.empty()) throw EZovaError("No value specified for the time entry.");
        // The date becomes a decimal year, held as equal minimum and maximum like a time= value.
        const double v = static_cast<double>(SampleTimeStrToSampleTime(ReplaceAll(Value, ",", "")));
        if (v <= 0) throw EZovaError("The time value is required to be a number larger than 0.");
        c->SetMinTime(v);
        c->SetMaxTime(v);
        L.Time = v;
      } else if (Is("IngroupRoot")) {
        c = std::make_unique<TIngroupRootCalibration>();
        IsIngroup = true;
        IsGroup = false;
      } else if (Is("Taxa")) {
        const std::string Kept = c->GetNodeName();
        auto g = std::make_unique<TGroupCalibrationTime>();
        // The group record reads its taxa from the raw line, not from the tokens. The node name is
        // carried over by hand because the new record replaces the old one.
        g->AddTaxaFromCalibrationString(Raw);
        g->SetNodeName(Kept);
        c = std::move(g);
        IsGroup = true;
        IsIngroup = false;
      } else {
        throw EZovaError(fmt::format("Invalid calibration key({}).  Error on line# {}. Parameter # {}", Key, LineNo,
                                     Param));
      }
    }
    // Two taxa are required only when nothing else names the node: no tip, group, ingroup root,
    // node number or node name.
    if (!c->IsSamplingTime() && !IsGroup && !IsIngroup && NodeNumber < 0) {
      if (c->GetNodeName().empty() && c->NodeA.empty()) throw EZovaError("No name for TaxonA was specified");
      if (c->GetNodeName().empty() && c->NodeB.empty()) throw EZovaError("No name for TaxonB was specified");
    }
    c->Index = static_cast<int32_t>(Result.size()) + 1;
    c->NumTaxa = FNumTaxa;
    if (NodeNumber > 0) {
      // A displayed node number can be converted only when the number of taxa is known; otherwise
      // it is stored as given.
      if (FNumTaxa > 0)
        c->SetNodeIdFromTreeViewFormId(NodeNumber);
      else
        c->TreeViewFormNodeId = NodeNumber;
    }
    ApplyDensityOrCategory(*c, L);
    // The field is tested rather than GetMrcaName, which could return a name built from NodeA and
    // NodeB and hide that none was given.
    if (IsGroup && c->MrcaName.empty()) c->SetMrcaName(c->GetCalibrationName());
    Result.push_back(std::move(c));
  }
  return Result;
}

bool TCalibrations::LoadFromList(const TStringList& Lines) {
  if (Lines.Count() == 0) return false;
  TCalibrationReader Reader(NumTaxa);
  auto Read = Reader.ReadCalibrationStrings(Lines);
  // All lines are parsed before the first Add, so a bad line throws with the list unchanged. The
  // type check follows the adding because it works on the list itself.
  for (auto& c : Read) Add(std::move(c));
  std::string Msg;
  if (!CheckCalibrationsType(Msg)) throw EZovaError(Msg);
  return true;
}

bool TCalibrations::LoadFromFile(const std::string& FileName) {
  std::error_code Ec;
  if (!std::filesystem::is_regular_file(FileName, Ec)) return false;
  TStringList Lines;
  std::ifstream F(FileName, std::ios::binary);
  if (!F) throw EFileError("Cannot open " + FileName);
  std::string Line;
  while (std::getline(F, Line)) {
    // The file is opened in binary, so the carriage return of a Windows line ending is still there
    // and is removed by hand.
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    Lines.Add(Line);
  }
  // An empty file counts as loaded with nothing in it. LoadFromList would answer false, which here
  // is the answer for a path that is not a regular file.
  if (Lines.Count() == 0) return true;
  return LoadFromList(Lines);
}

void TCalibrations::SaveToList(TStringList& Lines) const {
  Lines.Clear();
  for (const auto& c : FItems) Lines.Add(c->AsString());
}

void TCalibrations::SaveSelectedToList(TStringList& Lines) const {
  Lines.Clear();
  for (const auto& c : FItems)
    if (c->IsSelected) Lines.Add(c->AsString());
}

bool TCalibrations::SaveToFile(const std::string& FileName) const {
  TStringList Lines;
  SaveToList(Lines);
  std::string Text;
  for (int32_t i = 0; i < Lines.Count(); ++i) Text += Lines.Get(i) + '\n';
  std::string Error;
  // The text in Error is dropped; the caller learns only whether the file was replaced and exists
  // afterwards.
  return ReplaceFileText(FileName, Text, Error) && std::filesystem::exists(FileName);
}

}  // namespace zova
