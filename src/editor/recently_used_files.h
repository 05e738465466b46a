#pragma once
// TRecentlyUsedFilesList: a window's list of recently used files, kept in a
// plain text file of full paths, one per line, oldest first. In memory the
// newest file comes first: opening a file puts it on top (a file already
// listed moves up), and when the list would hold more than its maximum (20)
// the oldest entries are dropped. The window shows the entries as menu items
// in list order; this class knows nothing of menus.
//
// Load keeps only files that exist; Save leaves the file untouched when the
// list is empty. File errors raise EFileError. Not thread safe.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

struct TRecentlyUsedItem {
  std::string FileName;  // without folder: the menu caption
  std::string FullName;  // the full path: the menu hint and the key
};

class TRecentlyUsedFilesList {
 public:
  static constexpr int32_t DefaultMaxItems = 20;

  // Remembers the list file; call Load to read it.
  explicit TRecentlyUsedFilesList(std::string StorageFilePath = {});

  // Replaces the entries by the existing files named in the list file (the
  // last lines are the newest); false when none was taken. A missing list
  // file gives an empty list.
  bool Load();
  // Writes the entries oldest first, replacing the file; false (nothing
  // written) for an empty list.
  bool Save() const;

  int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
  // Null outside 0 .. count - 1.
  const TRecentlyUsedItem* GetItem(int32_t Index) const;
  // Exact, case-sensitive comparison of full paths; -1 when absent.
  int32_t IndexOf(const std::string& FullName) const;
  bool HasFile(const std::string& FullName) const { return IndexOf(FullName) >= 0; }
  // Puts FullName on top (moving it when listed) and drops the oldest
  // entries beyond the maximum. An empty name changes nothing; returns
  // whether the list changed.
  bool Add(const std::string& FullName);
  // Drops the entry of FullName; its former index, -1 when absent.
  int32_t Remove(const std::string& FullName);
  void Clear() { FItems.clear(); }
  int32_t GetMaxItems() const { return FMaxItems; }
  // Drops the oldest entries until the count fits.
  void SetMaxItems(int32_t Value);
  const std::string& StorageFilePath() const { return FStorageFilePath; }
  void SetStorageFilePath(const std::string& Path) { FStorageFilePath = Path; }

 private:
  std::vector<TRecentlyUsedItem> FItems;  // newest first
  int32_t FMaxItems = DefaultMaxItems;
  std::string FStorageFilePath;
};

}  // namespace zova
