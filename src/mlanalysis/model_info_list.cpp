/*
 * Keeps model records in a vector of owning pointers, where an empty slot is a legal element that
 * counts towards Count and that the searches step over. Records change hands by moving, and Assign
 * is the one operation that duplicates them. Pointers from GetItems and GetBaseModel are borrowed:
 * they survive a Sort, which moves the owners and not the records, but end when the record is
 * freed.
 */
#include "mlanalysis/model_info_list.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/errors.h"

namespace zova {

std::unique_ptr<TModelInfo> TModelInfoList::SetItems(int32_t Index, std::unique_ptr<TModelInfo> Info) {
  // A negative Index turns into a huge unsigned value, so at() rejects it like one past the end,
  // before anything is swapped.
  auto& slot = FItems.at(static_cast<size_t>(Index));
  std::swap(slot, Info);
  return Info;
}

int32_t TModelInfoList::Add(std::unique_ptr<TModelInfo> Info) {
  FItems.push_back(std::move(Info));
  return Count() - 1;
}

int32_t TModelInfoList::AddByDataType(std::unique_ptr<TModelInfo> Info, bool IsAminoAcid) {
  const int32_t index = Add(std::move(Info));
  // The position is what is tested, so null slots use up the allowance too. For nucleotide data
  // index 23 passes and index 24, the 25th entry, raises.
  if (index < MaxModels(IsAminoAcid)) return index;
  throw EZovaError(fmt::format("TModelInfoList has more models ({}) than allowed when using amino acid data is {} ",
                               index, IsAminoAcid ? "True" : "False"));
}

// Dropping the returned pointer frees the record.
void TModelInfoList::Delete(int32_t Index) { Extract(Index); }

std::unique_ptr<TModelInfo> TModelInfoList::Extract(int32_t Index) {
  // Checked by hand because iterator arithmetic and erase do not check their range.
  if (Index < 0 || Index >= Count()) throw std::out_of_range(fmt::format("List index out of bounds ({})", Index));
  auto it = FItems.begin() + static_cast<std::ptrdiff_t>(Index);
  // The record must be moved out before the erase, which would otherwise destroy it with its slot.
  std::unique_ptr<TModelInfo> taken = std::move(*it);
  FItems.erase(it);
  return taken;
}

std::vector<std::unique_ptr<TModelInfo>> TModelInfoList::TakeAll() {
  std::vector<std::unique_ptr<TModelInfo>> all = std::move(FItems);
  FItems.clear();
  return all;
}

void TModelInfoList::Pack() {
  std::erase_if(FItems, [](const std::unique_ptr<TModelInfo>& p) { return !p; });
}

void TModelInfoList::DeleteAll() {
  while (!FItems.empty()) FItems.pop_back();
}

void TModelInfoList::Assign(const TModelInfoList& Source) {
  // Without this test, assigning a list to itself would free the records it is about to copy.
  if (&Source == this) return;
  DeleteAll();
  FItems.reserve(Source.FItems.size());
  for (const auto& item : Source.FItems) {
    if (!item) {
      FItems.push_back(nullptr);
      continue;
    }
    // Assign leaves the site-count fields of the target as they are, so the
    // fresh record takes them from a plain copy first.
    auto copy = std::make_unique<TModelInfo>(*item);
    copy->Assign(*item);
    FItems.push_back(std::move(copy));
  }
}

bool TModelInfoList::ContainsSameModelInfo(const TModelInfo& Info) const {
  return std::any_of(FItems.begin(), FItems.end(),
                     [&](const std::unique_ptr<TModelInfo>& p) { return p && p->FullName == Info.FullName; });
}

TModelInfo* TModelInfoList::GetBaseModel(const std::string& BaseName) const {
  for (const auto& p : FItems)
    if (p && p->BaseModelName() == BaseName) return p.get();
  return nullptr;
}

std::string TModelInfoList::ModelNames() const {
  std::string names;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i > 0) names += ", ";
    if (FItems[i]) names += FItems[i]->ModelName;
  }
  return names;
}

void TModelInfoList::Sort(const std::function<bool(const TModelInfo&, const TModelInfo&)>& Less) {
  std::sort(FItems.begin(), FItems.end(),
            [&](const std::unique_ptr<TModelInfo>& a, const std::unique_ptr<TModelInfo>& b) {
              // Less never sees a null. Two nulls compare as equivalent and a record comes before
              // a null, so the order stays valid for std::sort as long as Less is itself a strict
              // ordering.
              if (!a || !b) return a && !b;
              return Less(*a, *b);
            });
}

}  // namespace zova
