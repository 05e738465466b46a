#pragma once
// TSequenceNameFilter cleans the names of a freshly read sequence list, one
// row at a time: characters an own-format name may not hold go, names longer
// than MaxNameLength are shortened to exactly that length ("..." at the end),
// a name left empty becomes "Sequence n", and a name that another row also
// has gets "(2)", "(3)" ... directly after it. The other rows are compared
// with their names as they stand then, so rows filtered in order end up with
// names that all differ.
//
// The list is borrowed; the rows compared are fixed when the filter is made.
// Rows are 0-based; the positions CheckZovaSeqName reports are 1-based.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zova {

class TSequence;
class TSequenceList;

// A name the rule below changed: 0-based row, old and new name.
struct TSeqNameChange {
  int32_t Row = 0;
  std::string Old;
  std::string New;
};

// Keeps Names apart by the filter's rule alone (a name that another row also
// has gets "(2)", "(3)" ...; nothing else is cleaned), so every reader of
// sequences numbers a repeated name the same way. Returns the changes in row order.
std::vector<TSeqNameChange> MakeSeqNamesDistinct(std::vector<std::string>& Names, int32_t MaxNameLength = 1024);
// The notice telling the user which names were changed (the first ten); "" for none.
std::string SeqNameChangesMessage(const std::vector<TSeqNameChange>& Changes);

class TSequenceNameFilter {
 public:
  // MaxNameLength below 4 is raised to 4.
  TSequenceNameFilter(TSequenceList& List, int32_t MaxNameLength);

  // The first row r, Start <= r < SeqCount, named Name (exactly); -1 when none.
  int32_t CheckSeqName(const std::string& Name, int32_t Start) const;
  // 0 for a valid name (the empty one included); 1 when the first character
  // is not allowed; else the 1-based position of the first later character
  // not allowed; MaxNameLength + 1 for a name that is only too long.
  int32_t CheckZovaSeqName(const std::string& Name) const;
  // Rewrites Seq's name; Row is its own row in the list.
  void FilterName(TSequence& Seq, int32_t Row) const;
  // Filters every row in order, as FilterName row by row would, in one pass
  // over the list (a loader's hundreds of thousands of rows). Between is
  // called after each row (a progress report; it may raise to stop).
  void FilterAll(const std::function<void(int32_t Row)>& Between = {}) const;

  // Whether a character may stand first, and later, in a name.
  static bool IsValidFirstChar(char C);
  static bool IsValidLaterChar(char C);

  int32_t MaxNameLength;

 private:
  // Name cleaned, or numbered when nothing is left, and made one that Taken denies.
  std::string FilteredName(std::string Name, const std::function<bool(const std::string&)>& Taken) const;

 public:
  int32_t SeqCount;
  TSequenceList* SeqList;
};

}  // namespace zova
