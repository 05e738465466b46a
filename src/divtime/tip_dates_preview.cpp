/*
 * Drives a tip date finder from a settings record and turns the result into grid rows.
 * CanSearchTipDates is the gate: BestTipDatePosition asks it before trying any item, while
 * SearchTipDates itself checks nothing. SearchTipDates copies each setting into the finder and
 * then runs it, and BestTipDatePosition repeats that per position item. TTipDatePreview afterwards
 * takes the entries and labels and formats cells on request.
 */
#include "divtime/tip_dates_preview.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/string_utils.h"

namespace zova {

const std::vector<std::string>& TipDatePositionItems() {
  static const std::vector<std::string> items{"Beginning of Name",       "End of Name",  "First Number",
                                              "Second Number",           "Third Number", "Third Number From Last",
                                              "Second Number From Last", "Last Number"};
  return items;
}

bool CanSearchTipDates(const TTipDateSearchSettings& S) {
  if (S.IsCalendarDate && Trim(S.DateFormat).empty()) return false;
  if (S.UsingDelimiter && S.Delimiter.empty()) return false;
  return true;
}

void SearchTipDates(TTipDatesFinder& Finder, const TTipDateSearchSettings& S, const std::vector<std::string>& Labels) {
  Finder.SetDigits(S.Digits);
  Finder.SetIsCalendarDate(S.IsCalendarDate);
  Finder.SetDateFormat(Trim(S.DateFormat));
  Finder.SetUsingDelimiter(S.UsingDelimiter);
  Finder.SetDelimiter(S.Delimiter);
  Finder.SetTipDatePosition(IntToDatePosition(S.PositionIndex));
  Finder.SetParseRule(tdprCustom);
  Finder.FindTipDates(Labels);
}

// S is taken by value because each trial overwrites its PositionIndex. The finder may end up
// holding a weaker item's result, so run SearchTipDates again with the returned item before
// reading its dates.
int32_t BestTipDatePosition(TTipDatesFinder& Finder, TTipDateSearchSettings S, const std::vector<std::string>& Labels) {
  const int32_t own = S.PositionIndex;
  if (S.UsingDelimiter || !CanSearchTipDates(S) || Labels.empty()) return own;
  // A year the calendar cannot hold (a number 0000) ends a search: that
  // item reads nothing.
  auto found = [&](int32_t Item) {
    S.PositionIndex = Item;
    try {
      SearchTipDates(Finder, S, Labels);
      return Finder.NumberOfTipDates();
    } catch (const std::exception&) {
      return 0;
    }
  };
  int32_t best = own, most = found(own);
  if (most == static_cast<int32_t>(Labels.size())) return own;
  const int32_t items = static_cast<int32_t>(TipDatePositionItems().size());
  for (int32_t i = 0; i < items; ++i) {
    if (i == own) continue;
    // With 10 labels, an own item reading 3 and items 2 and 5 reading 7 each, the strict
    // comparison keeps item 2.
    if (const int32_t n = found(i); n > most) {
      most = n;
      best = i;
    }
  }
  return best;
}

std::string ValidateTipDateFormat(const std::string& Format) {
  if (Format.find_first_not_of("ymd/- ") != std::string::npos)
    return "The specified data format will probably not work - the set of valid characters that can be used are: "
           "\"y\", \"m\", \"d\", \"/\", \"-\", and the space character";
  // A letter that occurs must occur once as a run of the allowed lengths.
  auto runOk = [&Format](char Letter, std::initializer_list<size_t> Lengths) {
    const size_t n = static_cast<size_t>(std::count(Format.begin(), Format.end(), Letter));
    if (n == 0) return true;
    const size_t first = Format.find(Letter);
    if (Format.find_first_not_of(Letter, first) != std::string::npos &&
        Format.find(Letter, Format.find_first_not_of(Letter, first)) != std::string::npos)
      return false;
    return std::find(Lengths.begin(), Lengths.end(), n) != Lengths.end();
  };
  std::string msg;
  if (!runOk('d', {2})) msg += "Error with day format in date.\n";
  if (!runOk('m', {2})) msg += "Error with month format in date.\n";
  if (!runOk('y', {2, 4})) msg += "Error with year format in date.\n";
  return msg;
}

void TTipDatePreview::Assign(const std::vector<const TTipDate*>& Entries, const std::vector<std::string>& Labels) {
  FEntries = Entries;
  FLabels = Labels;
  // Undated rows keep time 0, which Cell does not show because it tests IsDated first. Cell
  // follows the entry pointers on each call, so they must stay valid until the next Assign.
  FTimes.assign(FEntries.size(), 0);
  FLatest = 0;
  FFound = 0;
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i]) {
      FTimes[i] = static_cast<double>(TipDateDecimalYear(*FEntries[i]));
      FLatest = std::max(FLatest, FTimes[i]);
      ++FFound;
    }
}

bool TTipDatePreview::IsDated(int32_t Row) const {
  return Row >= 0 && static_cast<size_t>(Row) < FEntries.size() && FEntries[static_cast<size_t>(Row)];
}

std::string TTipDatePreview::Cell(int32_t Row, int32_t Col) const {
  if (Row < 0 || Row >= RowCount()) return {};
  const size_t r = static_cast<size_t>(Row);
  if (!IsDated(Row)) return Col == 0 ? FLabels[r] : (Col <= 2 ? "?  " : "");
  switch (Col) {
    case 0:
      return FEntries[r]->Name;
    case 1:
      return TipDateString(*FEntries[r]) + "  ";
    case 2:
      // With a latest date of 2020.5, a sample at 2018.25 shows 2.2500 and the latest sample
      // itself 0.0000.
      return fmt::format("{:.4f}  ", FLatest - FTimes[r]);
    default:
      return {};
  }
}

std::string TTipDatePreview::StatusText() const {
  // An empty preview takes this branch too, as 0 equals 0, and reads "Found 0 tip dates".
  if (FFound == RowCount()) return fmt::format("Found {} tip dates", FFound);
  return fmt::format("Failed to find all tip dates - {} dates out of {} labels were found", FFound, RowCount());
}

}  // namespace zova
