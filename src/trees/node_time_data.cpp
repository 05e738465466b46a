/*
 * Reduces replicate time estimates of a node to point values with bounds, and carries them to CSV
 * text and session streams. Finalising pools the samples' lists for the point values, then asks
 * each sample for its distances to the bounds and combines those into an interval. IsFinalized
 * guards the cached result: reads compute it on demand, while saving requires it to be set
 * already. Both classes reuse a scratch list, so even calls that look like queries change the
 * object.
 */
#include "trees/node_time_data.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>

#include "common/errors.h"
#include "common/extended_io.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/session_io.h"

namespace zova {

namespace {

// Serves as the slack in the interval checks and as the level below which a variance or mean
// distance is treated as nil.
constexpr long double TimeTol = 1e-12L;

// Passing through float keeps about seven significant digits, which removes tiny differences
// before the comparisons with zero or TimeTol.
long double SingleRounded(long double x) { return static_cast<float>(x); }

// Largest magnitude of a stored time: the time tree's drawing places nodes
// and error bars by them.
constexpr long double MaxNodeTime = 1e100L;

// The seven times of a node's record, each finite and within MaxNodeTime.
void ReadNodeTimes(std::istream& F, bool IsExtended, long double (&Values)[7]) {
  for (long double& x : Values) {
    BlockReadExtendedType(F, x, IsExtended);
    // The comparison is negated so that NaN, which fails every ordering test, is refused along
    // with infinities and oversized values.
    if (!(std::fabs(x) <= MaxNodeTime))
      session_io::RaiseDamaged(fmt::format("a node time of {}", static_cast<double>(x)));
  }
}

// The identifier's length as stored, refused before its bytes are read.
std::string ReadNodeTimeId(std::istream& F, int32_t Length) {
  if (Length > MaxNodeTimeIdLength)
    throw EZovaError(fmt::format(
        "Application Error: invalid number of characters(got {} but limit is 65,536) when loading node time data",
        FormatFloatN(Length, 0)));
  // A length of zero or less reads no bytes and gives an empty identifier, which the loaders take
  // as "keep the present one".
  if (Length <= 0) return {};
  session_io::CheckCount(F, "node time identifier", Length, MaxNodeTimeIdLength, 1);
  std::string Id(static_cast<size_t>(Length), '\0');
  session_io::ReadBytes(F, Id.data(), Length);
  return Id;
}

// Both save methods call this before their first write, so an identifier that is too long leaves
// the stream untouched.
void CheckIdForSaving(const std::string& Id) {
  if (Id.size() > static_cast<size_t>(MaxNodeTimeIdLength))
    throw EZovaError(
        fmt::format("A node time identifier of {} characters is longer than the 65,536 a session keeps", Id.size()));
}

// The mean of every value of the lists together; 0 without values.
template <class Pick>
long double PooledMean(const std::vector<std::unique_ptr<TNodeTimeData>>& Samples, Pick List) {
  // Every value weighs the same, whatever its sample: lists {1, 2, 3} and {6} give 12 / 4 = 3, not
  // the 4 that averaging the two sample means would give.
  long double Sum = 0;
  int64_t Count = 0;
  for (const auto& s : Samples)
    for (long double v : List(*s).Values()) {
      Sum += v;
      ++Count;
    }
  return Count ? Sum / static_cast<long double>(Count) : 0;
}

}  // namespace

// Count sets how many replicates are visited, and Delta reads the parallel lists at the same
// position r. The lists it reads must therefore be at least as long as Count. The distances are
// gathered in FWork, whose earlier contents are dropped.
bool TNodeTimeData::DeltaStats(const TExtendedList& Count, bool UseMean, long double& Mean, long double& StdDev,
                               long double (*Delta)(const TNodeTimeData&, int32_t)) {
  FWork.Clear();
  Mean = StdDev = 0;
  if (Count.Count() == 0) return false;
  for (int32_t r = 0; r < Count.Count(); ++r) FWork.Add(Delta(*this, r));
  long double Variance = 0;
  if (UseMean) {
    FWork.CalcMeanAndVariance(Mean, Variance);
  } else {
    Mean = FWork.GetMedian();
    Variance = FWork.GetVariance();
  }
  // A variance of 0.04 gives a deviation of 0.2. One at or below TimeTol is passed on unchanged,
  // so the square root never sees a value that rounding has pushed below zero.
  StdDev = Variance > TimeTol ? std::sqrt(Variance) : Variance;
  return true;
}

bool TNodeTimeData::MeanStdDevVelocronDeltaUpperBound(bool UseMean, long double& Mean, long double& StdDev) {
  return DeltaStats(Velocrons, UseMean, Mean, StdDev,
                    [](const TNodeTimeData& d, int32_t r) { return d.MaxVelocrons[r] - d.Velocrons[r]; });
}

bool TNodeTimeData::MeanStdDevVelocronDeltaLowerBound(bool UseMean, long double& Mean, long double& StdDev) {
  return DeltaStats(Velocrons, UseMean, Mean, StdDev, [](const TNodeTimeData& d, int32_t r) {
    // The distance is rounded to single precision before the sign test; a replicate below its own
    // lower bound then counts as distance 0.
    const long double x = SingleRounded(d.Velocrons[r] - d.MinVelocrons[r]);
    return x < 0 ? 0.0L : x;
  });
}

bool TNodeTimeData::MeanStdDevDivTimeDeltaUpperBound(bool UseMean, long double& Mean, long double& StdDev) {
  return DeltaStats(DivTimes, UseMean, Mean, StdDev,
                    [](const TNodeTimeData& d, int32_t r) { return d.MaxDivTimes[r] - d.DivTimes[r]; });
}

// Unlike the relative-time version, distances here are neither rounded nor held at zero, so a
// negative one lowers the mean.
bool TNodeTimeData::MeanStdDevDivTimeDeltaLowerBound(bool UseMean, long double& Mean, long double& StdDev) {
  return DeltaStats(DivTimes, UseMean, Mean, StdDev,
                    [](const TNodeTimeData& d, int32_t r) { return d.DivTimes[r] - d.MinDivTimes[r]; });
}

TStringList TNodeTimeData::ToCsvStringList(const std::string& NumberFormat) const {
  TStringList L;
  // The array fixes the order of the output lines, and pointers spare copying the lists.
  const std::pair<const char*, const TExtendedList*> Rows[] = {{"MinVelocron", &MinVelocrons},
                                                               {"Velocron", &Velocrons},
                                                               {"MaxVelocron", &MaxVelocrons},
                                                               {"MinDivtime", &MinDivTimes},
                                                               {"Divtime", &DivTimes},
                                                               {"MaxDivtime", &MaxDivTimes},
                                                               {"StdErr", &StdErrs}};
  for (const auto& [Label, List] : Rows) L.Add(std::string(Label) + ": " + List->ToCsvString(NumberFormat));
  return L;
}

std::string TNodeTimeData::ToCsvString(const std::string& NumberFormat) const {
  const TStringList L = ToCsvStringList(NumberFormat);
  std::string Text;
  for (int32_t i = 0; i < L.Count(); ++i) Text += L[i] + '\n';
  return Text;
}

bool TNodeTimeData::CsvStringToFile(const std::string& FileName, const std::string& NumberFormat) const {
  // Appending in place could leave half a record on a full disk; the old
  // text and the new one are written together instead.
  std::error_code Ec;
  // Stays empty when the file does not exist, so the new record then becomes the whole file.
  std::string Text;
  if (std::filesystem::is_regular_file(FileName, Ec)) {
    std::ifstream In(FileName, std::ios::binary);
    if (In) Text.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    // Without this stop, a file that exists but cannot be read would be replaced by the new record
    // alone.
    if (!In.is_open() || In.bad()) throw EFileError("Cannot read \"" + FileName + "\" to add the node times to it");
  }
  // ToCsvString already ends in a line break, so the extra one leaves a blank line after each
  // record.
  Text += ToCsvString(NumberFormat) + '\n';
  SaveFileReplacing(FileName, Text);
  return std::filesystem::exists(FileName, Ec);
}

// Only the mean of each list is written, so a record with many replicates comes back with one
// entry per list. The order of the seven values must match the Lists array in LoadFromSessionFile.
void TNodeTimeData::SaveToSessionFile(std::ostream& F) const {
  CheckIdForSaving(Id);
  session_io::WriteInt32(F, NodeIndex);
  for (long double v : {Velocron(), MinVelocron(), MaxVelocron(), DivTime(), MinDivTime(), MaxDivTime(), StdErr()})
    WriteExtended(F, v);
  session_io::WriteString(F, Id);
}

void TNodeTimeData::LoadFromSessionFile(std::istream& F, bool IsExtended) {
  // Everything is read and checked before the record changes.
  const int32_t Index = session_io::ReadInt32(F);
  long double v[7];
  ReadNodeTimes(F, IsExtended, v);
  const std::string NewId = ReadNodeTimeId(F, session_io::ReadInt32(F));
  NodeIndex = Index;
  TExtendedList* Lists[] = {&Velocrons, &MinVelocrons, &MaxVelocrons, &DivTimes, &MinDivTimes, &MaxDivTimes, &StdErrs};
  // Values are appended, not replaced: loading 5 into a list holding {1, 3} moves its mean from 2
  // to 3. A fresh record ends up with exactly the stored means.
  for (int i = 0; i < 7; ++i) Lists[i]->Add(v[i]);
  if (!NewId.empty()) Id = NewId;
}

TMultiSampleNodeTimeData::TMultiSampleNodeTimeData(int32_t NumSamples, std::string AId) : Id(std::move(AId)) {
  Reset(NumSamples);
  IsFinalized = false;
}

// The record stays owned by this object; the pointer is valid until Reset or a SetNodeTimeData at
// the same index destroys it.
TNodeTimeData* TMultiSampleNodeTimeData::GetNodeTimeData(int32_t Index) const {
  if (Index < 0 || Index >= NumSamples()) return nullptr;
  return FSamples[static_cast<size_t>(Index)].get();
}

// The record previously at Index is destroyed. Record should not be null, because finalising
// dereferences every sample.
void TMultiSampleNodeTimeData::SetNodeTimeData(int32_t Index, std::unique_ptr<TNodeTimeData> Record) {
  if (Index < 0 || Index >= NumSamples()) throw EZovaError("list index out of bounds");
  FSamples[static_cast<size_t>(Index)] = std::move(Record);
}

// Existing samples and their replicates are discarded, and a negative Count gives no samples. The
// new records take the current Id and NodeIndex, so set those first.
void TMultiSampleNodeTimeData::Reset(int32_t Count) {
  FSamples.clear();
  for (int32_t i = 0; i < std::max(0, Count); ++i) {
    FSamples.push_back(std::make_unique<TNodeTimeData>(Id));
    FSamples.back()->NodeIndex = NodeIndex;
  }
  IsFinalized = false;
}

long double TMultiSampleNodeTimeData::Bound(long double Point, bool Upper, bool DivTimes) {
  FWork.Clear();
  long double M = 0, S = 0;
  int32_t K = 0;
  for (auto& s : FSamples) {
    long double Mean = 0, Sd = 0;
    const bool Ok = DivTimes ? (Upper ? s->MeanStdDevDivTimeDeltaUpperBound(true, Mean, Sd)
                                      : s->MeanStdDevDivTimeDeltaLowerBound(true, Mean, Sd))
                             : (Upper ? s->MeanStdDevVelocronDeltaUpperBound(true, Mean, Sd)
                                      : s->MeanStdDevVelocronDeltaLowerBound(true, Mean, Sd));
    // A sample without replicates is left out of K as well, so it does not pull the averages
    // towards zero.
    if (!Ok) continue;
    M += Mean;
    S += Sd;
    FWork.Add(Mean);
    ++K;
  }
  // Without replicates the pooled point value is 0 too, so the interval check still passes.
  if (K == 0) return 0;
  M /= K;
  S /= K;
  const long double q = FWork.Quantile(0.975);
  // With practically no distance the bound collapses onto Point; this also keeps M from being a
  // zero divisor below.
  if (!(SingleRounded(M) > TimeTol)) return Point;
  if (Upper) return Point + M + S * q / M;
  const long double b = SingleRounded(Point - M - S * q / M);
  // A lower bound cannot fall below zero: Point 0.1 with a shift of 0.275 gives 0.
  return b < 0 ? 0 : b;
}

namespace {

// Either side may be off by up to TimeTol, which absorbs rounding. End is appended to the message
// and is how the divergence-time texts get their closing full stop.
void CheckInterval(const char* What, long double Point, long double Lo, long double Hi, const char* End) {
  if (Point - Hi > TimeTol)
    throw EZovaError(fmt::format("invalid CI - {} is {:.8f} but upper bound is {:.8f}{}", What,
                                 static_cast<double>(Point), static_cast<double>(Hi), End));
  if (Lo - Point > TimeTol)
    throw EZovaError(fmt::format("invalid CI - {} is {:.8f} but lower bound is {:.8f}{}", What,
                                 static_cast<double>(Point), static_cast<double>(Lo), End));
}

}  // namespace

// IsFinalized is set only after all checks pass. If one throws, FValues may be partly updated, but
// the flag is not raised and the next read computes again.
bool TMultiSampleNodeTimeData::FinalizeUsingMean() {
  TValues& V = FValues;
  V.Velocron = PooledMean(FSamples, [](const TNodeTimeData& d) -> const TExtendedList& { return d.Velocrons; });
  V.StdErr = PooledMean(FSamples, [](const TNodeTimeData& d) -> const TExtendedList& { return d.StdErrs; });
  // HasDivTimes must be set before finalising; otherwise the divergence values keep what they
  // held, 0 in a new object.
  if (HasDivTimes)
    V.DivTime = PooledMean(FSamples, [](const TNodeTimeData& d) -> const TExtendedList& { return d.DivTimes; });
  V.MaxVelocron = Bound(V.Velocron, true, false);
  // Point doubles as the lower bound here, so only the upper side is tested before the lower one
  // has been computed.
  CheckInterval("velocron", V.Velocron, V.Velocron, V.MaxVelocron, "");
  V.MinVelocron = Bound(V.Velocron, false, false);
  CheckInterval("velocron", V.Velocron, V.MinVelocron, V.MaxVelocron, "");
  if (HasDivTimes) {
    V.MaxDivTime = Bound(V.DivTime, true, true);
    CheckInterval("divtime", V.DivTime, V.DivTime, V.MaxDivTime, ".");
    V.MinDivTime = Bound(V.DivTime, false, true);
    CheckInterval("divtime", V.DivTime, V.MinDivTime, V.MaxDivTime, ".");
  }
  IsFinalized = true;
  return true;
}

// Bounds are medians of the stored bound lists, not the point value shifted by distances. The
// accessors finalise with the mean when nothing has been finalised, so this must be called before
// the first read to take effect.
bool TMultiSampleNodeTimeData::FinalizeUsingMedian() {
  // The median over the samples of each sample's median (an empty sample
  // counts as 0); the samples' own lists keep their order.
  auto MedianOf = [this](const TExtendedList& (*Pick)(const TNodeTimeData&)) {
    FWork.Clear();
    for (const auto& s : FSamples) {
      TExtendedList Copy = Pick(*s);
      // With sample medians 2, 4 and 9 the result is 4; an additional empty sample would enter a 0
      // into that list.
      FWork.Add(Copy.Count() ? Copy.GetMedian() : 0);
    }
    return FWork.Count() ? FWork.GetMedian() : 0.0L;
  };
  TValues& V = FValues;
  V.Velocron = MedianOf([](const TNodeTimeData& d) -> const TExtendedList& { return d.Velocrons; });
  V.StdErr = MedianOf([](const TNodeTimeData& d) -> const TExtendedList& { return d.StdErrs; });
  if (HasDivTimes) V.DivTime = MedianOf([](const TNodeTimeData& d) -> const TExtendedList& { return d.DivTimes; });
  V.MaxVelocron = MedianOf([](const TNodeTimeData& d) -> const TExtendedList& { return d.MaxVelocrons; });
  CheckInterval("velocron", V.Velocron, V.Velocron, V.MaxVelocron, "");
  V.MinVelocron = MedianOf([](const TNodeTimeData& d) -> const TExtendedList& { return d.MinVelocrons; });
  CheckInterval("velocron", V.Velocron, V.MinVelocron, V.MaxVelocron, "");
  if (HasDivTimes) {
    V.MaxDivTime = MedianOf([](const TNodeTimeData& d) -> const TExtendedList& { return d.MaxDivTimes; });
    CheckInterval("divtime", V.DivTime, V.DivTime, V.MaxDivTime, ".");
    V.MinDivTime = MedianOf([](const TNodeTimeData& d) -> const TExtendedList& { return d.MinDivTimes; });
    CheckInterval("divtime", V.DivTime, V.MinDivTime, V.MaxDivTime, ".");
  }
  IsFinalized = true;
  return true;
}

void TMultiSampleNodeTimeData::SaveToSessionFile(std::ostream& F) const {
  if (!IsFinalized) throw EZovaError("trying to save session for TMultiTreeNodeTimeData which has not been finalized");
  CheckIdForSaving(Id);
  const TValues& V = FValues;
  session_io::WriteBool(F, HasDivTimes);
  // This order is the declaration order of TValues, on which the loader's positional assignment
  // depends.
  for (long double v : {V.Velocron, V.DivTime, V.MaxVelocron, V.MinVelocron, V.MaxDivTime, V.MinDivTime, V.StdErr})
    WriteExtended(F, v);
  // The finalised flag can be written as a constant because an unfinalised object was refused
  // above.
  session_io::WriteBool(F, true);
  session_io::WriteInt32(F, NodeIndex);
  session_io::WriteInt32(F, NumSamples());
  session_io::WriteString(F, Id);
}

// All fields are read into locals first, so a damaged or truncated record that raises an error
// leaves the object as it was.
void TMultiSampleNodeTimeData::LoadFromSessionFile(std::istream& F, bool IsExtended) {
  const bool Div = session_io::ReadBool(F);
  long double v[7];
  ReadNodeTimes(F, IsExtended, v);
  const bool Finalized = session_io::ReadBool(F);
  const int32_t Index = session_io::ReadInt32(F);
  const int32_t Samples = session_io::ReadInt32(F);
  if (Samples < 0) session_io::RaiseDamaged("a negative number of samples of a node's times");
  const std::string NewId = ReadNodeTimeId(F, session_io::ReadInt32(F));
  HasDivTimes = Div;
  // The values are assigned by position; reordering the members of TValues would silently swap
  // times between fields.
  FValues = {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
  // When the stored flag is true, the accessors return the loaded values without computing
  // anything from the samples.
  IsFinalized = Finalized;
  NodeIndex = Index;
  if (!NewId.empty()) Id = NewId;
}

}  // namespace zova
