#pragma once
// The rules of the tip-date parse dialog (ui/parse_tip_dates_form.h)
// without its window: its settings as a record, when a search may run, how
// the settings drive the finder, the check of a typed date format, and the
// preview rows (label, sample date, height above the latest sample).
// Rows are formatted on demand so a grid of many labels formats only what
// it shows.

#include <cstdint>
#include <string>
#include <vector>

#include "divtime/tip_dates_finder.h"

namespace zova {

struct TTipDateSearchSettings {
  bool IsCalendarDate = false;  // "Calendar Date", else "Number"
  int32_t Digits = 4;
  std::string DateFormat = "yyyy-mm-dd";
  bool UsingDelimiter = false;  // "Locate Using Delimiter", else by position
  std::string Delimiter;
  int32_t PositionIndex = 0;  // the position list's item
};

// The eight items of the position list, in order.
const std::vector<std::string>& TipDatePositionItems();

// False when the settings cannot search (a calendar date without a format,
// a delimiter search without a delimiter).
bool CanSearchTipDates(const TTipDateSearchSettings& S);
// Runs the finder's label search under S (always the custom rule).
void SearchTipDates(TTipDatesFinder& Finder, const TTipDateSearchSettings& S, const std::vector<std::string>& Labels);

// The position item that reads a date from the most Labels under S (a
// number of S's digits, or a calendar date of its format): S's own item
// when it reads every label or no other item reads more, else the first
// item, in the list's order, that reads the most. A delimiter search keeps
// its item. The finder holds the last search tried.
int32_t BestTipDatePosition(TTipDatesFinder& Finder, TTipDateSearchSettings S, const std::vector<std::string>& Labels);

// Empty when Format may be applied, else the message to show.
std::string ValidateTipDateFormat(const std::string& Format);

// The last search as the grid shows it.
class TTipDatePreview {
 public:
  // Entries aligned with Labels (null: no date); the dates stay the finder's.
  void Assign(const std::vector<const TTipDate*>& Entries, const std::vector<std::string>& Labels);
  int32_t RowCount() const { return static_cast<int32_t>(FLabels.size()); }
  // Column 0 the label, 1 the date "yyyy-mm-dd  ", 2 the height "%.4f  ";
  // an undated row has "?  " in columns 1 and 2.
  std::string Cell(int32_t Row, int32_t Col) const;
  bool IsDated(int32_t Row) const;
  double LatestDate() const { return FLatest; }
  // "Found %d tip dates" or "Failed to find all tip dates - %d dates out of %d labels were found".
  std::string StatusText() const;

 private:
  std::vector<const TTipDate*> FEntries;
  std::vector<std::string> FLabels;
  std::vector<double> FTimes;  // decimal years of the dated entries
  double FLatest = 0;
  int32_t FFound = 0;
};

}  // namespace zova
