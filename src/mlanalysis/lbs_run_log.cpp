/*
 * Builds the fixed-width text rows of the run log and keeps them in one list. The layout chosen at
 * construction decides the header, and for fixed-tree rows also the column widths. Both row
 * writers first make sure that the header stands at the top, then pad each value to the width its
 * header column has. Time and memory come from replaceable callbacks, with the system's own
 * readings as the fallback.
 */
#include "mlanalysis/lbs_run_log.h"

#include <fmt/format.h>

#include <ctime>

#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/zova_thread.h"

namespace zova {

TLbsLogLayout LbsLogLayoutFor(bool InferTree, TDistTreeDlgOption Kind) {
  if (InferTree) return TLbsLogLayout::Inference;
  switch (Kind) {
    case dtdoLbsGamma:
      return TLbsLogLayout::Gamma;
    case dtdoLbsTsTvBias:
      return TLbsLogLayout::TsTv;
    case dtdoLbsAnalyzeTree:
      return TLbsLogLayout::BLens;
    case dtdoLbsTiming:
      return TLbsLogLayout::Timing;
    default:
      return TLbsLogLayout::None;
  }
}

std::string TLbsRunLog::Header() const {
  switch (FLayout) {
    case TLbsLogLayout::Inference:
      return fmt::format("{:<20} {:>5} {:<55} {:>8} {:>8} {:>10} [{:>8}%] {:>12} {:>12} {:>12} {:>16} {:>12}", "Time",
                         "Rep", "Info", "nSamples", "nReps", "nSites", "Avg(BCL)", "delta", "%BCL>=95", "Avg(Prec)",
                         "Avg(Prec BCL>=95)", "Memory");
    case TLbsLogLayout::Gamma:
    case TLbsLogLayout::TsTv: {
      const bool g = FLayout == TLbsLogLayout::Gamma;
      return fmt::format("{:<20} {:>5}    {:<65} {:>12} {:>12} {:>12} {:>12} {:>12}", "Time", "Reps", "Info",
                         "SampleSize", g ? "mean-Gamma" : "mean-TS/TV", g ? "Gamma" : "TS/TV",
                         g ? "delta-Gamma" : "delta-TS/TV", "RAM");
    }
    case TLbsLogLayout::BLens:
    case TLbsLogLayout::Timing:
      return fmt::format("{:<20} {:>5}    {:<65} {:>12} {:>8} {:>12} {:>12} {:>12}", "Time", "Reps", "Info",
                         "SampleSize", "SBL", "MMAD-Blens", "MMAD-Delta", "RAM");
    case TLbsLogLayout::None:
      break;
  }
  return {};
}

std::string TLbsRunLog::Stamp() const {
  if (Clock) return Clock();
  const std::time_t now = std::time(nullptr);
  // localtime_r fills a local structure, whereas localtime would share one static buffer between
  // threads. The formatted time takes 19 characters and its terminator, well within the buffer.
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

std::string TLbsRunLog::Memory() const {
  return fmt::format("{:>12}", FormatFloatN(MemoryMB ? MemoryMB() : GetCurrentProcessMemoryMB(), 2));
}

void TLbsRunLog::AddHeaderOnce() {
  // The empty list itself is the flag. Clearing the lines through Lines() brings the header back
  // with the next row, and a line added from outside before the first row keeps it out.
  if (FLines.Count() == 0) FLines.Add(Header());
}

// The layout is not checked here, unlike in AddUserTreeRow: the columns match the header only in a
// log made with the Inference layout.
void TLbsRunLog::AddInferenceRow(const std::string& Rep, const std::string& Info, int32_t Subsamples,
                                 int32_t RepsPerSample, int64_t SubsampleSites, const TLbsLogStats* Stats) {
  AddHeaderOnce();
  const std::string na12 = fmt::format("{:>12}", "NA"), na16 = fmt::format("{:>16}", "NA");
  // The blank after this NA stands where a number has its percent sign, so the bracketed column is
  // nine characters wide either way. The other placeholders likewise have the full width of their
  // columns, since most are inserted without further padding.
  std::string bcl = fmt::format("{:>8} ", "NA"), delta = na12, bcl95 = na12, prec = na12, prec95 = na16;
  if (Stats) {
    bcl = fmt::format("{:8.2f}%", Stats->AvgBcl);
    delta = Stats->Temporary ? na12 : fmt::format("{:11.2f}%", Stats->Delta);
    bcl95 = fmt::format("{:11.2f}%", Stats->PercentBcl95);
    if (Stats->HasPrecision && !Stats->Temporary) {
      prec = fmt::format("{:12.2f}", Stats->AvgPrecision);
      prec95 = fmt::format("{:16.2f}", Stats->AvgPrecisionBcl95);
    }
  }
  FLines.Add(fmt::format("{:<20} {:>5} {:<55} {:>8} {:>8} {:>10} [{}] {} {} {:>12} {:>16} {} MB", Stamp(), Rep, Info,
                         Subsamples, RepsPerSample, FormatFloatN(static_cast<long double>(SubsampleSites), 0), bcl,
                         delta, bcl95, prec, prec95, Memory()));
}

void TLbsRunLog::AddUserTreeRow(const std::string& Message, int64_t Sites, int64_t Reps,
                                const TLbsUserTreeColumns* Columns) {
  // These two layouts have no fixed-tree columns, so such a row is dropped before the header is
  // written and the log stays as it was.
  if (Trim(Message).empty() || FLayout == TLbsLogLayout::None || FLayout == TLbsLogLayout::Inference) return;
  AddHeaderOnce();
  const std::string size = Sites > 0 ? fmt::format("{:>12}", FormatFloatN(static_cast<long double>(Sites), 0))
                                     : fmt::format("{:>12}", "-");
  const std::string reps = Sites > 0 ? std::to_string(Reps) : "-";
  // The placeholders may be narrower than their column, because the row format pads them again:
  // the 8-character dash is right-aligned in 12 for gamma and Ts/Tv, and fits exactly in the
  // 8-wide fifth column of the other layouts.
  const std::string c5 = Columns ? Columns->Fifth : fmt::format("{:>8}", "-");
  const std::string c6 = Columns ? Columns->Sixth : fmt::format("{:>8}", "-");
  const std::string c7 = Columns ? Columns->Seventh : fmt::format("{:>12}", "-");
  if (FLayout == TLbsLogLayout::Gamma || FLayout == TLbsLogLayout::TsTv)
    FLines.Add(fmt::format("{:<20} {:>5}    {:<65} {:>12} {:>12} {:>12} {:>12} {:>12}", Stamp(), reps, Message, size,
                           c5, c6, c7, Memory()));
  else
    FLines.Add(fmt::format("{:<20} {:>5}    {:<65} {:>12} {:>8} {:>12} {:>12} {:>12}", Stamp(), reps, Message, size,
                           c5, c6, c7, Memory()));
}

}  // namespace zova
