#pragma once
// TUndoInfo and TUndoInfoList: the undo records of the alignment grid. Every
// edit leaves one or more records; the records of one operation form a chain
// (the first has Continues false, every later one true), so one undo step takes
// back the whole operation. Records store what changed (the removed text, the
// old name), never copies of the grid.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zova {

// upTransform: a reverse or complement of rows in place; it stores only the
// characters the inverse transform cannot give back (lower case, U, others).
enum TUndoProc : uint8_t {
  upDelete,
  upInsert,
  upSeqMove,
  upMark,
  upAddSeq,
  upDelSeq,
  upGrpName,
  upSeqName,
  upReplace,
  upTransform
};

// The transforms of upTransform records.
enum TRowTransform : uint8_t { rtReverseComplement, rtReverse, rtComplement };

// A rectangle of grid cells (columns and rows, 0-based, inclusive).
struct TGridRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TGridRect&) const = default;
};

// A grid cell (column, row).
struct TGridCoord {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TGridCoord&) const = default;
};

class TUndoInfo {
 public:
  TUndoProc Proc = upDelete;
  int32_t X0 = 0;  // first site (1-based) or the kind's first number
  int32_t Y0 = 0;  // first row (0-based) or the kind's second number
  int32_t X1 = 0;
  int32_t Y1 = 0;
  int32_t Col = 0;  // cursor cell to restore
  int32_t Row = 0;
  int32_t LeftCol = 0;  // first visible column and row to restore
  int32_t TopRow = 0;
  TGridRect Selection;
  std::vector<std::string> Data;  // saved text, one line per row from Y0 on
  bool Continues = false;         // undo goes on with the record below
  TRowTransform Transform = rtReverseComplement;  // upTransform only
};

// Called with the first changed site when a record is added.
using TColumnEditedNotify = std::function<void(int64_t SiteIndex)>;

class TUndoInfoList {
 public:
  explicit TUndoInfoList(TColumnEditedNotify Notify = nullptr) : Notify(std::move(Notify)) {}
  // Appends Item and returns its index; then notifies: X0 for upDelete and
  // upInsert, 1 for upAddSeq, upDelSeq and upReplace, nothing for the others.
  int32_t Add(std::unique_ptr<TUndoInfo> Item);
  // Frees the record at Index; nothing when Index is outside the list.
  void Delete(int32_t Index);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TUndoInfo* Items(int32_t Index) const { return FItems[static_cast<size_t>(Index)].get(); }
  TUndoInfo* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

  // Public so that edits adding many records can detach it while they work.
  TColumnEditedNotify Notify;

 private:
  std::vector<std::unique_ptr<TUndoInfo>> FItems;
};

}  // namespace zova
