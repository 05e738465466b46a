// A calibration record's times, kind, node numbers, names, texts and
// calibration-file line, and its density sampling.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/integer_histogram.h"
#include "common/number_format.h"
#include "common/random.h"
#include "common/string_utils.h"
#include "trees/calibration_records.h"

namespace zova {

namespace {

constexpr double TimeEps = 1e-8;

std::string N8(double v) { return FormatFloatN(v, 8); }

}  // namespace

// Single quotes are the default; double quotes are chosen only when the name holds an apostrophe
// and no double quote of its own, so O'Brien becomes "O'Brien" and plain Homo becomes 'Homo'.
std::string QuotedCalibrationName(const std::string& Name) {
  if (Name.find('\'') != std::string::npos && Name.find('"') == std::string::npos) return '"' + Name + '"';
  return '\'' + Name + '\'';
}

// While a density is held, the record's own MinTime and MaxTime are ignored, so code that needs
// the effective bounds must go through these getters and not read the fields.
double TCalibrationTime::GetMinTime() const { return CalibrationDensity ? CalibrationDensity->MinTime() : MinTime; }
double TCalibrationTime::GetMaxTime() const { return CalibrationDensity ? CalibrationDensity->MaxTime() : MaxTime; }

// Refused while a density is held because GetMinTime would go on answering from the density and
// the new value would have no effect. Remove the density first.
void TCalibrationTime::SetMinTime(double Value) {
  if (CalibrationDensity) throw EZovaError("cannot set min time when using a density distribution");
  MinTime = Value;
}

void TCalibrationTime::SetMaxTime(double Value) {
  if (CalibrationDensity) throw EZovaError("cannot set max time when using a density distribution");
  MaxTime = Value;
}

void TCalibrationTime::SetCalibrationCategory(TCalibrationCategory Value) {
  // Setting the category already held changes nothing, a held density included.
  if (Value == CalibrationCategory) return;
  CalibrationCategory = Value;
  // These four kinds are described by MinTime and MaxTime alone. A density left in place would
  // still override both in the getters and in the texts.
  if (Value == ccMinTimeOnly || Value == ccMaxTimeOnly || Value == ccMinMaxTime || Value == ccFixedTime)
    CalibrationDensity.reset();
}

void TCalibrationTime::SetCalibrationDensity(std::unique_ptr<TCalibrationDensity> Density) {
  CalibrationDensity = std::move(Density);
  // With no density the category stays as it was; a caller that clears the density picks the new
  // category itself.
  if (CalibrationDensity) CalibrationCategory = DensityDistributToCalibrationCategory(CalibrationDensity->Distribution);
}

void TCalibrationTime::SetCalibrationTarget(TCalibrationTarget Value) {
  CalibrationTarget = Value;
  // Assigned directly and not through SetCalibrationCategory, so a density already held is kept.
  if (Value == ctLeafNode) CalibrationCategory = ccFixedTime;
}

void TCalibrationTime::SetIsSamplingTime(bool Value) {
  FIsSamplingTime = Value;
  // Turning the flag off only moves the target back to an internal node; the category keeps its
  // last value.
  SetCalibrationTarget(Value ? ctLeafNode : ctInternalNode);
}

int32_t TCalibrationTime::GetVelocronTreeIndex() const {
  // A tip date's NodeID is its taxon index, which is already the engine index.
  if (FIsSamplingTime) return NodeID;
  // In 64 bits: numbers that no tree has give -1, no node, rather than an overflow.
  const int64_t n = NumTaxa, id = NodeID;
  // NodeID lists the n - 1 internal nodes before the taxa. With 5 taxa, NodeID 1 is below 4 and
  // gives 5 + 1 = 6, while NodeID 5 gives 5 - 5 + 1 = 1, the second taxon.
  const int64_t index = id < n - 1 ? n + id : id - n + 1;
  // INT32_MAX itself is refused too, so that callers can add 1 to the result without overflow.
  return index < INT32_MIN || index >= INT32_MAX ? -1 : static_cast<int32_t>(index);
}

int32_t TCalibrationTime::GetTreeViewFormIndex() const {
  // An unset id has to stop here: the conversion below would turn -1 into n - 1, the index of a
  // real taxon.
  if (NodeID == -1) return -1;
  // A number that was given wins over the one derived from NodeID and NumTaxa.
  if (TreeViewFormNodeId >= 0) return TreeViewFormNodeId;
  const int32_t index = GetVelocronTreeIndex();
  return index < 0 ? -1 : index + 1;
}

// NumTaxa must be set before the call for an internal-node calibration, as it decides whether the
// number means a taxon or an internal node.
void TCalibrationTime::SetNodeIdFromTreeViewFormId(int32_t a) {
  TreeViewFormNodeId = a;
  NodeID = a - 1;
  if (FIsSamplingTime) {
    // A tip date is defined by a single taxon, so both defining taxa are that same index.
    NodeIDA = NodeIDB = NodeID;
  } else {
    // The inverse of GetVelocronTreeIndex plus one. With 5 taxa, number 7 gives 6 - 5 = 1 and
    // number 2 gives 1 + 5 - 1 = 5; converted back they are 7 and 2 again.
    NodeID = a - 1 < NumTaxa ? a - 1 + NumTaxa - 1 : a - 1 - NumTaxa;
  }
}

void TCalibrationTime::SetTaxonAFromTreeViewFormId(int32_t a) {
  // Applies the numbering of SetNodeIdFromTreeViewFormId, so NumTaxa must be known here as well.
  NodeIDA = FIsSamplingTime ? a - 1 : (a - 1 < NumTaxa ? a + NumTaxa - 2 : a - 1 - NumTaxa);
}

void TCalibrationTime::SetTaxonBFromTreeViewFormId(int32_t a) {
  NodeIDB = FIsSamplingTime ? a - 1 : (a - 1 < NumTaxa ? a + NumTaxa - 2 : a - 1 - NumTaxa);
}

// Given names are tried first; the MRCA name built from the taxa is the last resort, since
// GetMrcaName would otherwise hide a given calibration name.
std::string TCalibrationTime::GetNodeLabel() const {
  if (!GetNodeName().empty()) return GetNodeName();
  if (!MrcaName.empty()) return MrcaName;
  if (!CalibrationName.empty()) return CalibrationName;
  return GetMrcaName();
}

bool TCalibrationTime::NeedsDescendentsResolved() const {
  // One defining taxon is enough to make this false.
  return NodeA.empty() && NodeB.empty() && !GetNodeName().empty();
}

int32_t TCalibrationTime::MaxSessionString() const {
  size_t m = 0;
  // The same five texts that WriteToFile stores, with the MRCA name in its derived form, so the
  // result can be held against the session limit on text length.
  for (const std::string& s : {GetMrcaName(), GetNodeName(), NodeA, NodeB, CalibrationName}) m = std::max(m, s.size());
  return static_cast<int32_t>(m);
}

std::string TCalibrationTime::TaxaListString() const {
  return " TaxonA=" + QuotedCalibrationName(NodeA) + " TaxonB=" + QuotedCalibrationName(NodeB);
}

std::string TGroupCalibrationTime::TaxaListString() const {
  std::string s = " Taxa=\"";
  // Names take plain single quotes here, not QuotedCalibrationName, because double quotes enclose
  // the whole list and AddTaxaFromCalibrationString ends it at the next one.
  for (size_t i = 0; i < FTaxaNames.size(); ++i) s += (i ? "," : "") + ('\'' + FTaxaNames[i] + '\'');
  return s + "\"";
}

std::string TCalibrationTime::TimeString() const {
  const double Min = GetMinTime(), Max = GetMaxTime();
  // A bound not above 0 counts as absent, so a minimum of 0 with a maximum of 20 is written as
  // MaxTime alone.
  if (Min > 0 && Max > 0 && std::fabs(Min - Max) > TimeEps) return " MinTime=" + N8(Min) + " MaxTime=" + N8(Max);
  if (Min > 0 && Max > 0) return " Time=" + N8(Min);
  if (Min > 0) return " MinTime=" + N8(Min);
  if (Max > 0) return " MaxTime=" + N8(Max);
  return {};
}

std::string TCalibrationTime::NameString() const {
  // Tests the field, not the getter: a derived name is not written, and so does not come back as a
  // given one when the line is read.
  if (!CalibrationName.empty()) return " calibrationName=" + QuotedCalibrationName(GetCalibrationName()) + ";";
  return ";";
}

std::string TCalibrationTime::AsShortString() const {
  if (FIsSamplingTime) return AsSampleTimeString();
  // The qualified call bypasses the override, so a group too is shown by its TaxonA and TaxonB
  // here and not by its list.
  return TCalibrationTime::TaxaListString() + TimeString() + NameString();
}

std::string TCalibrationTime::AsString() const {
  return FIsSamplingTime ? AsSampleTimeString() : AsCalibrationString();
}

std::string TCalibrationTime::AsSampleTimeString() const {
  return "!Taxon=" + QuotedCalibrationName(NodeA.empty() ? GetNodeName() : NodeA) + " Time=" + N8(GetMinTime());
}

std::string TCalibrationTime::AsCalibrationString() const {
  // A density writes its own parameters in place of the bounds, which could not restore the
  // distribution.
  const std::string Times = CalibrationDensity ? " " + CalibrationDensity->AsCalibrationString() : TimeString();
  const bool Ingroup = dynamic_cast<const TIngroupRootCalibration*>(this) != nullptr;
  const bool Group = dynamic_cast<const TGroupCalibrationTime*>(this) != nullptr;
  const bool HasTaxa = !NodeA.empty() && !NodeB.empty();
  // Comes before the label is worked out, as the keyword alone identifies the node.
  if (Ingroup) return "!IngroupRoot" + Times + NameString();
  std::string Label = GetMrcaName();
  if (Label.empty()) Label = GetNodeName();
  if (Group || HasTaxa) {
    // Reached by a group without an MRCA or node name. With 5 taxa, NodeID 1 and no Tree Explorer
    // number set, the label is Node_7.
    if (Label.empty()) Label = "Node_" + std::to_string(GetTreeViewFormIndex());
    return "!MRCA=" + QuotedCalibrationName(Label) + TaxaListString() + Times + NameString();
  }
  // Known by a node name or a Tree Explorer number only: the reader finds
  // the node by that name, or by the number it is given again.
  if (Label.empty()) return "!NodeNumber=" + std::to_string(GetTreeViewFormIndex()) + Times + NameString();
  return "!NodeName=" + QuotedCalibrationName(Label) + Times + NameString();
}

std::string TCalibrationTime::DisplayString(int32_t NameWidth) const {
  // Pads short names to NameWidth and leaves longer ones whole. The clamp matters because fmt
  // raises an error for a negative width.
  std::string s = fmt::format("{:<{}}", GetCalibrationName(), std::max(0, NameWidth));
  if (CalibrationCategory == ccFixedRate) throw EZovaError("fixed rates are not supported");
  if (CalibrationDensity)
    return s + fmt::format(" [{:.1f} - {:.1f} MYA]", CalibrationDensity->MinTime(), CalibrationDensity->MaxTime());
  switch (CalibrationCategory) {
    case ccMinTimeOnly:
      return s + fmt::format(" [\u2265 {:.1f}]", MinTime);
    case ccMaxTimeOnly:
      return s + fmt::format(" [\u2264 {:.1f}]", MaxTime);
    case ccMinMaxTime:
      return s + fmt::format(" [{:.1f} - {:.1f}]", MinTime, MaxTime);
    case ccFixedTime:
      // A fixed time is shown from MaxTime, so that field must hold it even when MinTime is equal.
      return s + fmt::format(" [{:.1f}]", MaxTime);
    default:
      return s;
  }
}

std::string TCalibrationTime::IntervalString() const {
  if (CalibrationCategory == ccFixedRate) throw EZovaError("fixed rates are not supported");
  if (CalibrationDensity)
    return fmt::format("[{:.1f} - {:.1f}]", CalibrationDensity->MinTime(), CalibrationDensity->MaxTime());
  switch (CalibrationCategory) {
    case ccMinTimeOnly:
      return fmt::format("[\u2265 {:.1f}]", MinTime);
    case ccMaxTimeOnly:
      return fmt::format("[\u2264 {:.1f}]", MaxTime);
    case ccMinMaxTime:
      return fmt::format("[{:.1f} - {:.1f}]", MinTime, MaxTime);
    case ccFixedTime:
      return fmt::format("[= {:.1f}]", MaxTime);
    default:
      return {};
  }
}

// Draws from the general generator, so the values depend on how far it has already advanced; pass
// a generator of the replicate's own for repeatable draws.
void TCalibrationTime::DoCalibrationDensitySample(int32_t i) { DoCalibrationDensitySample(i, GeneralRandom()); }

void TCalibrationTime::DoCalibrationDensitySample(int32_t i, std::mt19937_64& Rng) {
  if (i < 0 || i >= NumSamples) throw EZovaError(fmt::format("sample {} is outside 0..{}", i, NumSamples - 1));
  // All three arrays are made together at full length, whichever of the two sampling methods runs
  // first; SamplingDataToList indexes them in step.
  if (SampledMinTimes.empty()) {
    SampledMinTimes.assign(NumSamples, 0);
    SampledMaxTimes.assign(NumSamples, 0);
    SampledDivTimes.assign(NumSamples, 0);
  }
  long double lo = 0, hi = 0;
  if (CalibrationDensity) {
    CalibrationDensity->GetSampleTimesFromDistribution(lo, hi, Rng);
  } else {
    lo = MinTime > 0 ? MinTime : 0;
    // Without a maximum the interval is open above, expressed as 2^31 - 1: MinTime 5 and MaxTime
    // -1 are stored as 5 and 2147483647.
    hi = MaxTime > 0 ? MaxTime : 2147483647.0;
  }
  SampledMinTimes[static_cast<size_t>(i)] = lo;
  SampledMaxTimes[static_cast<size_t>(i)] = hi;
}

void TCalibrationTime::SetSamplingDivTime(int32_t i, long double t) {
  if (i < 0 || i >= NumSamples) throw EZovaError(fmt::format("sample {} is outside 0..{}", i, NumSamples - 1));
  if (SampledDivTimes.empty()) {
    SampledMinTimes.assign(NumSamples, 0);
    SampledMaxTimes.assign(NumSamples, 0);
    SampledDivTimes.assign(NumSamples, 0);
  }
  SampledDivTimes[static_cast<size_t>(i)] = t;
}

namespace {
long double ValueAt(const TDivTimesArray& a, int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(a.size()) ? a[static_cast<size_t>(i)] : 0;
}
}  // namespace

long double TCalibrationTime::GetSamplingMinTime(int32_t i) const { return ValueAt(SampledMinTimes, i); }
long double TCalibrationTime::GetSamplingMaxTime(int32_t i) const { return ValueAt(SampledMaxTimes, i); }
long double TCalibrationTime::GetSamplingDivTime(int32_t i) const { return ValueAt(SampledDivTimes, i); }

void TCalibrationTime::FinalizeCalibrationDensity(int32_t Count) {
  if (!CalibrationDensity) return;
  // Recorded before the finalized bounds are set below, since the getters read from the density.
  OrigMinTime = GetMinTime();
  OrigMaxTime = GetMaxTime();
  // Replicates that were not run still hold 0 in the arrays. After 1000 replicates, Count must be
  // 1000, or the 9000 zeros would pull the lower bound down to 0.
  const size_t Used = Count < 0 ? SampledDivTimes.size() : std::min(SampledDivTimes.size(), static_cast<size_t>(Count));
  TDivTimesArray Sorted(SampledDivTimes.begin(), SampledDivTimes.begin() + static_cast<std::ptrdiff_t>(Used));
  // Without sampled times the density keeps its bounds; only the Orig fields have been filled.
  if (Sorted.empty()) return;
  std::sort(Sorted.begin(), Sorted.end());
  const int64_t m = static_cast<int64_t>(Sorted.size());
  // Rounded to the nearest integer, halves to the even neighbour.
  auto Round = [](double x) { return static_cast<int64_t>(std::nearbyint(x)); };
  // Ranks become 0-based positions: 1000 times give 25 - 1 = 24 and 975 - 1 = 974. With 10 times
  // the lower rank rounds to 0, and the clamp keeps the position at 0.
  const int64_t lo = std::max<int64_t>(0, Round(m * 0.025) - 1);
  const int64_t hi = std::min<int64_t>(m - 1, Round(m * 0.975) - 1);
  CalibrationDensity->SetFinalizedMinTime(static_cast<double>(Sorted[static_cast<size_t>(lo)]));
  CalibrationDensity->SetFinalizedMaxTime(static_cast<double>(Sorted[static_cast<size_t>(std::max<int64_t>(hi, 0))]));
}

void TCalibrationTime::ForgetDensitySampling() {
  // A record without a density returns untouched, with any samples it has.
  if (!CalibrationDensity) return;
  CalibrationDensity->SetFinalizedMinTime(-1);
  CalibrationDensity->SetFinalizedMaxTime(-1);
  OrigMinTime = OrigMaxTime = -1;
  // Emptied rather than zeroed: the sampling getters then answer 0, and the next sample makes the
  // arrays afresh.
  SampledMinTimes.clear();
  SampledMaxTimes.clear();
  SampledDivTimes.clear();
}

std::vector<std::string> TCalibrationTime::SamplingDataToList() const {
  std::vector<std::string> L;
  // Adding 1 turns the engine index into the 1-based number of the Tree Explorer.
  L.push_back(fmt::format("NodeID:       {}", GetVelocronTreeIndex() + 1));
  L.push_back(fmt::format("OrigMinTime:  {:.4f}", OrigMinTime));
  L.push_back(fmt::format("OrigMaxTime:  {:.4f}", OrigMaxTime));
  L.push_back(fmt::format("FinalMinTime:      {:.4f}", GetMinTime()));
  L.push_back(fmt::format("FinalMaxTime:      {:.4f}", GetMaxTime()));
  if (CalibrationDensity) {
    L.push_back("Distribution: " + CalibrationDensity->DistributionNameString());
    L.push_back("Params:");
    L.push_back(CalibrationDensity->ParamsCaptionString());
  }
  L.push_back("");
  L.push_back("Calibration Density Sample Times:");
  L.push_back("Iteration,SampledMinTime,SampledMaxTime,ComputedDivTime");
  for (size_t i = 0; i < SampledDivTimes.size(); ++i)
    L.push_back(fmt::format("{},{:.4f},{:.4f},{:.4f}", i + 1, static_cast<double>(SampledMinTimes[i]),
                            static_cast<double>(SampledMaxTimes[i]), static_cast<double>(SampledDivTimes[i])));
  return L;
}

bool TCalibrationTime::SamplingHistogramDataToFile(const std::string& FileName) const {
  // Minimum and maximum samples are pooled, so the histogram does not tell them apart. Once
  // sampling has begun it counts 20000 values, among them the zeros of replicates not drawn.
  TDivTimesArray Both = SampledMinTimes;
  Both.insert(Both.end(), SampledMaxTimes.begin(), SampledMaxTimes.end());
  const TBinArray Bins = TIntegerHistogram().GenerateHistogram(Both);
  return TCsvHistogramWriter().WriteToFile(Bins, FileName);
}

void TGroupCalibrationTime::AddTaxaFromCalibrationString(const std::string& Line) {
  const size_t At = Line.find("Taxa=");
  if (At == std::string::npos) throw EZovaError("failed to split calibration string by comma separator: " + Line);
  // Skips the five characters of Taxa= and the opening quote. The limit keeps substr from throwing
  // when the line ends right after the equals sign.
  std::string Rest = Line.substr(std::min(Line.size(), At + 6));
  if (!Rest.empty() && Rest[0] == '"') Rest.erase(0, 1);
  const size_t End = Rest.find('"');
  if (End != std::string::npos) Rest.resize(End);
  Rest = ReplaceAll(Rest, "\"", "");
  // Names are gathered here first, so a line that raises leaves the group's list unchanged.
  std::vector<std::string> Names;
  size_t Start = 0;
  for (;;) {
    const size_t Comma = Rest.find(',', Start);
    std::string Piece = Trim(Rest.substr(Start, Comma == std::string::npos ? std::string::npos : Comma - Start));
    // The length test keeps a lone apostrophe from counting as both opening and closing quote.
    if (Piece.size() >= 2 && Piece.front() == '\'' && Piece.back() == '\'') Piece = Piece.substr(1, Piece.size() - 2);
    // Blank pieces are dropped: 'a',,'b' gives a and b.
    if (!Trim(Piece).empty()) Names.push_back(Trim(Piece));
    if (Comma == std::string::npos) break;
    Start = Comma + 1;
  }
  if (Names.empty()) throw EZovaError("failed to split calibration string by comma separator: " + Line);
  for (const std::string& Name : Names) AddTaxonName(Name);
}

}  // namespace zova
