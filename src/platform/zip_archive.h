#pragma once
// Reading zip archives (over libzip): the entry names in archive order, and
// unpacking chosen entries into a folder with their relative paths.
//
// Archives come from outside, so entry names are checked before anything is
// written: a name that is absolute ("/x", "C:x", "\\x"), holds a ".." segment,
// a backslash or a NUL, or is empty, is refused, and an archive holding one is
// refused as a whole (nothing unpacked). Files are written through a
// temporary file renamed into place, so a reader never sees half a page.
//
// Failures raise std::runtime_error with a message naming the archive or the
// entry. Stateless; safe on any thread for different archives.

#include <string>
#include <string_view>
#include <vector>

namespace zova {

// A relative path made of plain segments that stays inside the folder it is
// unpacked into ("a/b.htm", "dir/" for a folder entry).
bool IsSafeZipEntryName(std::string_view Name);

// Every entry name, in archive order. Raises when the archive cannot be
// opened or read.
std::vector<std::string> ZipEntryNames(const std::string& Archive);

// Unpacks the entries named in Names into Folder (created with its parents
// when missing), keeping their relative paths; folder entries become
// folders. A name in Names that the archive lacks is skipped. Raises on an
// unsafe name anywhere in the archive (before writing anything), an
// unreadable entry or a file that cannot be written.
void ExtractZipEntries(const std::string& Archive, const std::string& Folder, const std::vector<std::string>& Names);
// The same for every entry of the archive.
void ExtractZipArchive(const std::string& Archive, const std::string& Folder);

// One entry of an archive to write: its name inside the archive and the file
// whose bytes it holds.
struct TZipSource {
  std::string EntryName;
  std::string FilePath;
};
// Writes a new archive (replacing Archive) holding the files in the order
// given, deflated. Raises, leaving no archive, on an unsafe entry name, a
// source file that cannot be read or an archive that cannot be written.
void WriteZipArchive(const std::string& Archive, const std::vector<TZipSource>& Entries);

}  // namespace zova
