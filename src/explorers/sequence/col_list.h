#pragma once
// TColList: the named fixed columns a data grid shows before its data
// columns ("Name" and "Group" in the Sequence Data Explorer, the species and
// group columns of the alignment grid). Each TCol has a caption, a
// visibility, widths, the sort order its header arrow shows and a pressed
// state for its header.
//
// Slots: the list keeps an array of slots, each holding a column or nothing;
// it starts with 10 empty slots and after every add its length becomes the
// column count + 1, so one empty slot always follows the last column.
// Indexes are 0-based. The list owns its columns.
//
// Change notices go to the owner only when it asks for them (the Sequence
// Data Explorer implements IColListOwner); other owners get none.
// Failures: "Accessing a col that does not exist!" for a slot beyond the
// array and for a blank name. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zova {

enum TColumnsSortOrder : uint8_t { soNone, soAscending, soDescending };

class TColList;

// The owner that is told when a column changes.
class IColListOwner {
 public:
  virtual ~IColListOwner() = default;
  virtual void CustomColsChanged() = 0;
};

inline constexpr char MsgColDoesNotExist[] = "Accessing a col that does not exist!";

class TCol {
 public:
  TCol() = default;
  TCol(const TCol&) = delete;
  TCol& operator=(const TCol&) = delete;

  bool GetVisible() const { return FVisible; }
  // Stores the value and notifies the owner list.
  void SetVisible(bool Value);
  int32_t GetWidth() const { return FWidth; }
  void SetWidth(int32_t Value);
  // soNone and soDescending become soAscending; soAscending becomes soDescending.
  void SwapSort();
  // Copies Name, SortOrder, HeaderPressed, Visible (notifying) and DefaultWidth; not Width or the owner.
  void Assign(const TCol& Source);

  std::string Name;
  TColumnsSortOrder SortOrder = soNone;
  bool HeaderPressed = false;
  int32_t DefaultWidth = 0;
  TColList* Owner = nullptr;

 private:
  bool FVisible = true;
  int32_t FWidth = 0;
};

class TColList {
 public:
  // Owner may be null; it is told of changes only when it is an IColListOwner.
  explicit TColList(IColListOwner* Owner = nullptr);
  ~TColList();
  TColList(const TColList&) = delete;
  TColList& operator=(const TColList&) = delete;

  // A new column of that name, DefaultWidth 80; Flag has no effect. Notifies.
  TCol* Add(const std::string& Name, bool Flag = true);
  // Takes Col over, makes this list its owner. Notifies.
  TCol* Add(std::unique_ptr<TCol> Col);
  // Nothing when Source holds no column; otherwise replaces every column by
  // copies of Source's and takes Source's owner.
  void Assign(const TColList& Source);
  // Frees the columns (the slot array keeps its length). Notifies.
  void Clear();
  // The content of slot Index (null for an empty slot); raises beyond the array.
  TCol* GetCol(int32_t Index) const;
  // Stores Col in slot Index without notice and without changing its owner.
  void SetCol(int32_t Index, std::unique_ptr<TCol> Col);
  // The N-th visible column (from 0); null when fewer are visible.
  TCol* GetVisibleCol(int32_t N) const;
  // First column whose name equals Name ignoring case; null when none; raises for a blank name.
  TCol* GetColByName(const std::string& Name) const;
  int32_t GetCount() const;
  int32_t GetIndex(const TCol* Col) const;
  int32_t GetVisibleCount() const;
  // Position among the visible columns; -1 when absent or hidden.
  int32_t GetVisibleIndex(const TCol* Col) const;
  // The change notice.
  void ColChanged();
  IColListOwner* Owner() const { return FOwner; }
  int32_t SlotCount() const { return static_cast<int32_t>(FSlots.size()); }

 private:
  std::vector<std::unique_ptr<TCol>> FSlots;
  IColListOwner* FOwner;
};

}  // namespace zova
