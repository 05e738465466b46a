/*
 * Keeps an ordered list of file paths in memory and moves it to and from a text file. Memory holds
 * the newest entry first while the file holds it last, so saving walks the list backwards and
 * loading passes the lines through Add in file order. Add also removes duplicates and enforces the
 * maximum, which gives loaded and newly opened files the same treatment.
 */
#include "editor/recently_used_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/file_utils.h"

namespace zova {

TRecentlyUsedFilesList::TRecentlyUsedFilesList(std::string StorageFilePath)
    : FStorageFilePath(std::move(StorageFilePath)) {}

bool TRecentlyUsedFilesList::Load() {
  FItems.clear();
  // With an error code the file tests report a failure as false instead of throwing, so an
  // unreachable path is skipped like a missing one.
  std::error_code ec;
  if (FStorageFilePath.empty() || !std::filesystem::is_regular_file(FStorageFilePath, ec)) return false;
  std::ifstream in(FStorageFilePath, std::ios::binary);
  if (!in) throw EFileError("Cannot read the recently used files list " + FStorageFilePath);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // The stream is binary and getline cuts at LF, so a CR LF file leaves a CR that would spoil
    // the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // Oldest first in the file: adding in file order leaves the newest on top.
  for (const std::string& path : lines)
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) Add(path);
  return !FItems.empty();
}

bool TRecentlyUsedFilesList::Save() const {
  if (FItems.empty() || FStorageFilePath.empty()) return false;
  std::string text;
  for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) text += it->FullName + '\n';
  SaveFileReplacing(FStorageFilePath, text);
  return true;
}

// The pointer leads into the vector; adding, removing or loading entries can make it invalid, so
// don't keep it.
const TRecentlyUsedItem* TRecentlyUsedFilesList::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= GetCount()) return nullptr;
  return &FItems[static_cast<size_t>(Index)];
}

int32_t TRecentlyUsedFilesList::IndexOf(const std::string& FullName) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].FullName == FullName) return static_cast<int32_t>(i);
  return -1;
}

bool TRecentlyUsedFilesList::Add(const std::string& FullName) {
  if (FullName.empty()) return false;
  const int32_t at = IndexOf(FullName);
  if (at == 0) return false;
  if (at > 0) {
    // Moves one entry to the front and keeps the order of the rest: A, B, C with at = 2 becomes C,
    // A, B.
    std::rotate(FItems.begin(), FItems.begin() + at, FItems.begin() + at + 1);
    return true;
  }
  FItems.insert(FItems.begin(), TRecentlyUsedItem{ExtractFileName(FullName), FullName});
  SetMaxItems(FMaxItems);
  return true;
}

int32_t TRecentlyUsedFilesList::Remove(const std::string& FullName) {
  const int32_t at = IndexOf(FullName);
  if (at >= 0) FItems.erase(FItems.begin() + at);
  return at;
}

void TRecentlyUsedFilesList::SetMaxItems(int32_t Value) {
  // A negative maximum counts as 0. Resizing cuts the tail, where the oldest entries are.
  FMaxItems = std::max(Value, 0);
  if (FItems.size() > static_cast<size_t>(FMaxItems)) FItems.resize(static_cast<size_t>(FMaxItems));
}

}  // namespace zova
