/*
 * Keeps owned columns in an array of slots, some of which may be empty, and passes change notices
 * from a column through its list to one owner. GetCol and SetCol address raw slots, while the
 * counting and index methods skip empty ones, so the two kinds of index agree only while the
 * columns fill the front slots. A column without an owner list changes silently.
 */
#include "explorers/sequence/col_list.h"

#include "common/errors.h"
#include "common/string_utils.h"

namespace zova {

void TCol::SetVisible(bool Value) {
  FVisible = Value;
  if (Owner) Owner->ColChanged();
}

void TCol::SetWidth(int32_t Value) {
  FWidth = Value;
  if (Owner) Owner->ColChanged();
}

void TCol::SwapSort() { SortOrder = SortOrder == soAscending ? soDescending : soAscending; }

void TCol::Assign(const TCol& Source) {
  Name = Source.Name;
  SortOrder = Source.SortOrder;
  HeaderPressed = Source.HeaderPressed;
  // The notice goes out here, before DefaultWidth is copied, so a listener still sees the old
  // default width.
  SetVisible(Source.GetVisible());
  DefaultWidth = Source.DefaultWidth;
}

TColList::TColList(IColListOwner* Owner) : FSlots(10), FOwner(Owner) {}

TColList::~TColList() = default;

TCol* TColList::Add(const std::string& Name, bool /*Flag*/) {
  auto col = std::make_unique<TCol>();
  col->Name = Name;
  col->DefaultWidth = 80;
  return Add(std::move(col));
}

TCol* TColList::Add(std::unique_ptr<TCol> Col) {
  Col->Owner = this;
  TCol* raw = Col.get();
  // The count serves as the index of the free slot, so the columns must fill the slots from 0
  // without gaps. The first add to a new list stores into slot 0 and cuts the ten slots to two.
  const int32_t count = GetCount();
  // The new column goes into the first slot after the columns.
  if (static_cast<int32_t>(FSlots.size()) <= count) FSlots.resize(static_cast<size_t>(count) + 1);
  FSlots[static_cast<size_t>(count)] = std::move(Col);
  FSlots.resize(static_cast<size_t>(count) + 2);
  ColChanged();
  return raw;
}

void TColList::Assign(const TColList& Source) {
  if (Source.GetCount() == 0) return;
  // This frees the old columns, so pointers obtained from Add or GetCol become invalid.
  for (auto& slot : FSlots) slot.reset();
  FSlots.resize(1);
  for (const auto& slot : Source.FSlots) {
    if (!slot) continue;
    auto col = std::make_unique<TCol>();
    col->Assign(*slot);
    Add(std::move(col));
  }
  // The owner changes only after the loop, so the previous owner receives the notice for each
  // added column and the new one receives none.
  FOwner = Source.FOwner;
}

void TColList::Clear() {
  for (auto& slot : FSlots) slot.reset();
  ColChanged();
}

TCol* TColList::GetCol(int32_t Index) const {
  if (Index < 0 || Index >= static_cast<int32_t>(FSlots.size())) throw EZovaError(MsgColDoesNotExist);
  return FSlots[static_cast<size_t>(Index)].get();
}

void TColList::SetCol(int32_t Index, std::unique_ptr<TCol> Col) {
  if (Index < 0 || Index >= static_cast<int32_t>(FSlots.size())) throw EZovaError(MsgColDoesNotExist);
  // The column that was in the slot is freed. The new one notifies this list only if its Owner was
  // already set.
  FSlots[static_cast<size_t>(Index)] = std::move(Col);
}

TCol* TColList::GetVisibleCol(int32_t N) const {
  int32_t seen = 0;
  for (const auto& slot : FSlots)
    if (slot && slot->GetVisible() && seen++ == N) return slot.get();
  return nullptr;
}

TCol* TColList::GetColByName(const std::string& Name) const {
  if (Trim(Name).empty()) throw EZovaError(MsgColDoesNotExist);
  for (const auto& slot : FSlots)
    if (slot && SameText(slot->Name, Name)) return slot.get();
  return nullptr;
}

int32_t TColList::GetCount() const {
  int32_t count = 0;
  for (const auto& slot : FSlots)
    if (slot) ++count;
  return count;
}

int32_t TColList::GetIndex(const TCol* Col) const {
  int32_t index = 0;
  for (const auto& slot : FSlots) {
    if (!slot) continue;
    // For slots holding A, nothing and C, the index of C is 1, although GetCol(1) returns null.
    if (slot.get() == Col) return index;
    ++index;
  }
  return -1;
}

int32_t TColList::GetVisibleCount() const {
  int32_t count = 0;
  for (const auto& slot : FSlots)
    if (slot && slot->GetVisible()) ++count;
  return count;
}

int32_t TColList::GetVisibleIndex(const TCol* Col) const {
  int32_t index = 0;
  for (const auto& slot : FSlots) {
    if (!slot || !slot->GetVisible()) continue;
    if (slot.get() == Col) return index;
    ++index;
  }
  return -1;
}

void TColList::ColChanged() {
  if (FOwner) FOwner->CustomColsChanged();
}

}  // namespace zova
