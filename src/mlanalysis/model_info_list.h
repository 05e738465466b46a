#pragma once
// TModelInfoList: the ordered results of a model selection, one TModelInfo
// per fitted substitution model. The analyzer keeps every model test's
// results in one; the staged and subsampling model tests build and filter
// their candidate lists with it, and the results presenter reads it.
//
// Indexing from 0. Ownership: the list owns its records. Records move from
// one list to another with Extract / TakeAll (the old "drop the reference"
// operations); Delete, Clear and DeleteAll free what they remove. A slot may
// hold null after SetItems(i, nullptr) or Extract; Pack removes such slots.
//
// Not thread safe: one owner at a time (model-selection workers write into
// their own records and the coordinator adds them).
//
// Failure: AddByDataType raises EZovaError past the cap of its data type and
// keeps the record; an index outside 0 .. Count-1 raises std::out_of_range.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "likelihood/model_info.h"

namespace zova {

class TModelInfoList {
 public:
  TModelInfoList() = default;
  TModelInfoList(const TModelInfoList&) = delete;
  TModelInfoList& operator=(const TModelInfoList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // The record at Index (null for an emptied slot).
  TModelInfo* GetItems(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
  TModelInfo* operator[](int32_t Index) const { return GetItems(Index); }
  // Replaces the record at Index and hands the former one back.
  std::unique_ptr<TModelInfo> SetItems(int32_t Index, std::unique_ptr<TModelInfo> Info);

  // Appends and returns the new index.
  int32_t Add(std::unique_ptr<TModelInfo> Info);
  // Appends, then raises "TModelInfoList has more models (%d) than allowed
  // when using amino acid data is %s " when the new index reaches
  // MaxModels(IsAminoAcid); the record stays in the list either way.
  int32_t AddByDataType(std::unique_ptr<TModelInfo> Info, bool IsAminoAcid);
  // 64 for amino-acid data, 24 otherwise.
  static int32_t MaxModels(bool IsAminoAcid) { return IsAminoAcid ? 64 : 24; }

  // Frees the record at Index and closes the gap.
  void Delete(int32_t Index);
  // Takes the record at Index out of the list (the gap closes).
  std::unique_ptr<TModelInfo> Extract(int32_t Index);
  // Takes every record out, in list order; the list is empty afterwards.
  std::vector<std::unique_ptr<TModelInfo>> TakeAll();
  // Removes null slots.
  void Pack();
  // Frees every record, from the last to the first, and empties the list.
  void DeleteAll();
  void Clear() { DeleteAll(); }

  // Frees this list's records, then appends an independent copy of each of
  // Source's records (TModelInfo::Assign over a fresh record); null slots
  // of Source stay null.
  void Assign(const TModelInfoList& Source);

  // True when some record has Info's full model name (exact comparison).
  bool ContainsSameModelInfo(const TModelInfo& Info) const;
  // The first record whose BaseModelName() equals BaseName; null when none.
  TModelInfo* GetBaseModel(const std::string& BaseName) const;
  // The short model names in list order joined by ", "; "" when empty.
  std::string ModelNames() const;

  // In-place sort by a less-than comparison (not stable). Null slots go last.
  void Sort(const std::function<bool(const TModelInfo&, const TModelInfo&)>& Less);

 private:
  std::vector<std::unique_ptr<TModelInfo>> FItems;
};

// One result list per subsample iteration of the subsampling model selection.
using TModelInfoListArray = std::vector<std::unique_ptr<TModelInfoList>>;

}  // namespace zova
