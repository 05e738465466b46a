/*
 * Reads, unpacks and writes zip archives through libzip. Unpacking opens the archive once, lists
 * its names, tests the whole list, then copies entries out by their index in that list. Writing
 * applies the same name test first, then builds the archive at a temporary path handed to it by
 * ReplaceFileFromPath. The libzip handles sit in unique_ptr, so a throw or an early return frees
 * them.
 */
#include "platform/zip_archive.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <unordered_set>

#include "platform/platform_error.h"
#include "platform/replace_file.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// Drops the handle without writing anything back, which suits a read-only archive and also a
// half-built one on the failure paths of WriteZipArchive.
struct TZipCloser {
  void operator()(zip_t* Z) const { zip_discard(Z); }
};
using TZipHandle = std::unique_ptr<zip_t, TZipCloser>;

struct TZipFileCloser {
  void operator()(zip_file_t* F) const { zip_fclose(F); }
};

TZipHandle OpenArchive(const std::string& Archive) {
  int error = 0;
  zip_t* z = zip_open(Archive.c_str(), ZIP_RDONLY, &error);
  if (!z) {
    zip_error_t zerr;
    zip_error_init_with_code(&zerr, error);
    // The text belongs to zerr, so it is copied into msg before zip_error_fini releases it.
    const std::string msg = "cannot open zip archive " + Archive + ": " + zip_error_strerror(&zerr);
    zip_error_fini(&zerr);
    throw EPlatformError(msg);
  }
  return TZipHandle(z);
}

// Position i in the result is entry i of the archive: an unreadable name throws instead of being
// skipped, since ExtractSelected uses the position as the libzip index.
std::vector<std::string> NamesOf(zip_t* Z, const std::string& Archive) {
  const zip_int64_t n = zip_get_num_entries(Z, 0);
  if (n < 0) throw EPlatformError("cannot read the entries of zip archive " + Archive);
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(n));
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(Z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!name) throw EPlatformError("cannot read the entries of zip archive " + Archive);
    names.emplace_back(name);
  }
  return names;
}

void WriteEntry(zip_t* Z, zip_int64_t Index, const std::string& Name, const fs::path& Target) {
  std::unique_ptr<zip_file_t, TZipFileCloser> in(zip_fopen_index(Z, static_cast<zip_uint64_t>(Index), 0));
  if (!in) throw EPlatformError("cannot read zip entry " + Name);
  std::string error;
  const bool written = ReplaceFileSafely(
      Target.string(),
      [&](std::ostream& Out) {
        char buffer[65536];
        for (;;) {
          const zip_int64_t got = zip_fread(in.get(), buffer, sizeof buffer);
          // A read error throws rather than ending the loop as 0 does, so a cut-off entry is not
          // taken for a complete one.
          if (got < 0) throw EPlatformError("cannot read zip entry " + Name);
          if (got == 0) break;
          Out.write(buffer, got);
        }
      },
      error);
  if (!written) throw EPlatformError(error);
}

}  // namespace

bool IsSafeZipEntryName(std::string_view Name) {
  if (Name.empty() || Name.front() == '/' || Name.find('\\') != std::string_view::npos ||
      Name.find('\0') != std::string_view::npos)
    return false;
  if (Name.size() >= 2 && Name[1] == ':') return false;  // a drive letter
  // Walks the segments between slashes. "dir/" gives "dir" and then an empty segment with end ==
  // 4, the size, which passes; "a//b" has an empty segment with end == 2, neither 3 nor 4, and is
  // refused.
  size_t start = 0;
  while (start <= Name.size()) {
    size_t end = Name.find('/', start);
    if (end == std::string_view::npos) end = Name.size();
    const std::string_view segment = Name.substr(start, end - start);
    if (segment == ".." || segment == ".") return false;
    // An empty segment is allowed only as the final "/" of a folder entry.
    if (segment.empty() && end != Name.size() - 1 && end != Name.size()) return false;
    start = end + 1;
  }
  return true;
}

std::vector<std::string> ZipEntryNames(const std::string& Archive) {
  TZipHandle z = OpenArchive(Archive);
  return NamesOf(z.get(), Archive);
}

namespace {

// A null Names selects every entry; an empty list selects none, though Folder is still created.
void ExtractSelected(const std::string& Archive, const std::string& Folder, const std::vector<std::string>* Names) {
  TZipHandle z = OpenArchive(Archive);
  const std::vector<std::string> entries = NamesOf(z.get(), Archive);
  for (const std::string& name : entries)
    if (!IsSafeZipEntryName(name))
      throw EPlatformError("zip archive " + Archive + " holds an unsafe entry: " + name);
  std::unordered_set<std::string> wanted;
  if (Names) wanted.insert(Names->begin(), Names->end());
  const fs::path root(Folder);
  std::error_code ec;
  fs::create_directories(root, ec);
  // Judged by what is on disk, not by ec, so a folder that already existed will do.
  if (!fs::is_directory(root)) throw EPlatformError("cannot create folder " + Folder);
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& name = entries[i];
    if (Names && !wanted.count(name)) continue;
    const fs::path target = root / fs::path(name);
    // back() needs a non-empty name, which the check above has ensured.
    if (name.back() == '/') {
      fs::create_directories(target, ec);
      if (!fs::is_directory(target)) throw EPlatformError("cannot create folder " + target.string());
      continue;
    }
    // An archive need not list a folder before its files, so "a/b.htm" has "a" made here.
    fs::create_directories(target.parent_path(), ec);
    if (!fs::is_directory(target.parent_path()))
      throw EPlatformError("cannot create folder " + target.parent_path().string());
    WriteEntry(z.get(), static_cast<zip_int64_t>(i), name, target);
  }
}

}  // namespace

void ExtractZipEntries(const std::string& Archive, const std::string& Folder, const std::vector<std::string>& Names) {
  ExtractSelected(Archive, Folder, &Names);
}

void ExtractZipArchive(const std::string& Archive, const std::string& Folder) {
  ExtractSelected(Archive, Folder, nullptr);
}

}  // namespace zova

namespace zova {

void WriteZipArchive(const std::string& Archive, const std::vector<TZipSource>& Entries) {
  for (const TZipSource& e : Entries)
    if (!IsSafeZipEntryName(e.EntryName)) throw EPlatformError("unsafe zip entry name: " + e.EntryName);
  std::string error;
  const bool written = ReplaceFileFromPath(
      Archive,
      [&](const std::string& temp, std::string& why) {
        int code = 0;
        TZipHandle z(zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
        if (!z) {
          why = "cannot create zip archive " + Archive;
          return false;
        }
        std::error_code ec;
        for (const TZipSource& e : Entries) {
          // Tested now because libzip reads the bytes only in zip_close; the source files must
          // stay in place until then.
          if (!std::filesystem::is_regular_file(e.FilePath, ec)) {
            why = "cannot read " + e.FilePath + " for zip archive " + Archive;
            return false;
          }
          zip_source_t* src = zip_source_file(z.get(), e.FilePath.c_str(), 0, -1);
          if (!src) {
            why = "cannot read " + e.FilePath + " for zip archive " + Archive;
            return false;
          }
          // On success the archive owns src; on failure it is still ours to free. With
          // ZIP_FL_OVERWRITE a repeated EntryName replaces the earlier entry instead of failing.
          if (zip_file_add(z.get(), e.EntryName.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            why = "cannot add " + e.EntryName + " to zip archive " + Archive;
            return false;
          }
        }
        // zip_close writes the archive; on failure the handle is still ours to discard.
        if (zip_close(z.get()) != 0) {
          why = std::string("cannot write zip archive ") + Archive + ": " + zip_strerror(z.get());
          return false;
        }
        // A successful zip_close has already freed the handle, so the closer must not run on it
        // again.
        z.release();
        return true;
      },
      error);
  if (!written) throw EPlatformError(error);
}

}  // namespace zova
