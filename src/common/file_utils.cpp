/*
 * Splits path text, tests what exists on disk, picks free file names, reads whole files and walks
 * folder trees. The existence tests use the error_code forms of std::filesystem, so a path that
 * cannot be checked reads as absent instead of throwing. EntryNames does throw for an unreadable
 * folder, and its callers turn that into a skipped branch, a zero count or a false result. Saving
 * is handed to the platform's replace functions, whose error text becomes an EFileError. No data
 * is kept between calls, but SwitchDirectory changes the current folder of the whole process.
 */
#include "common/file_utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/text_input.h"
#include "platform/dialogs.h"
#include "platform/replace_file.h"

namespace fs = std::filesystem;

namespace zova {

namespace {

// Folder and name joined with exactly one "/".
std::string JoinPath(const std::string& Folder, const std::string& Name) {
  if (Folder.empty()) return Name;
  if (Folder.back() == '/') return Folder + Name;
  return Folder + "/" + Name;
}

// The entry names of Folder in name order, without "." and "..". Throws
// std::filesystem::filesystem_error when the folder cannot be read.
std::vector<std::string> EntryNames(const std::string& Folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder)) names.push_back(entry.path().filename().string());
  // Plain byte order: "Z.fas" comes before "a.fas", and "x10" before "x2".
  std::sort(names.begin(), names.end());
  return names;
}

bool IsHiddenName(const std::string& Name) { return !Name.empty() && Name[0] == '.'; }

// Always throws, so the callers need no return after it.
void InvalidPath(const std::string& FileName) {
  throw EZovaError("Invalid file path provided to NextAvailableFileName().  Filename provided was: " + FileName);
}

// Folder, name without extension and extension of FileName.
void SplitFileName(const std::string& FileName, std::string& Folder, std::string& Base, std::string& Ext) {
  Folder = ExtractFilePath(FileName);
  Ext = ExtractFileExt(FileName);
  const std::string name = ExtractFileName(FileName);
  // The three parts joined give FileName again. "/d/x.tar.gz" splits into "/d/", "x.tar" and
  // ".gz"; "/d/.profile" has an empty Base, because the whole name counts as its extension.
  Base = name.substr(0, name.size() - Ext.size());
}

// The result is in local time. A time that cannot be converted gives MinDateTime, which loses
// every comparison for the newest file.
TDateTime UnixTimeToDateTime(const timespec& T) {
  std::tm local{};
  const time_t seconds = T.tv_sec;
  if (!localtime_r(&seconds, &local)) return MinDateTime;
  TDateTime date = 0;
  if (!TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date)) return MinDateTime;
  // Seconds since midnight as a share of the day: 06:00:00 is 21600 / 86400 = 0.25. The
  // nanoseconds keep files written within the same second apart.
  const double dayFraction = (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + T.tv_nsec / 1e9) / 86400.0;
  return ComposeDateTime(date, dayFraction);
}

// stat follows symbolic links, so a link reports the time of its target and a link to nothing
// fails. Time is left as it was on failure.
bool ModifiedTime(const std::string& Path, TDateTime& Time) {
  struct stat st {};
  if (stat(Path.c_str(), &st) != 0) return false;
  Time = UnixTimeToDateTime(st.st_mtim);
  return true;
}

// Lists this folder's own entries first and descends afterwards, so the entries of one folder stay
// together in List.
void ListFilesNotFolders(const std::string& Folder, int32_t Attributes, TStringList& List, bool Recursive) {
  const std::string folder = WithSlash(Folder);
  std::vector<std::string> subFolders;
  std::vector<std::string> names;
  try {
    names = EntryNames(folder);
  } catch (const std::exception&) {
    return;  // an unreadable folder lists nothing
  }
  for (const std::string& name : names) {
    const std::string path = folder + name;
    const bool isDir = DirExists(path);
    // A folder skipped here is not descended into either, so Recursive has an effect only together
    // with faDirectory. The hidden test below cuts off whole branches in the same way.
    if (isDir && !(Attributes & faDirectory)) continue;
    if (IsHiddenName(name) && !(Attributes & faHidden)) continue;
    // A folder such as ".git" has the extension ".git", so with faHidden it is added to List as an
    // entry and its content is not searched.
    if (isDir && ExtractFileExt(name).empty())
      subFolders.push_back(path + "/");
    else
      List.Add(path);
  }
  if (Recursive)
    for (const std::string& sub : subFolders) ListFilesNotFolders(sub, Attributes, List, Recursive);
}

// With folders a and b, and a/x inside a, the order in List is a, b, a/x. Each level catches its
// own error, so an unreadable sub-folder ends only its own branch and its siblings are still
// searched.
void CollectSubFolders(const std::string& Folder, TStringList& List) {
  std::vector<std::string> direct;
  try {
    for (const std::string& name : EntryNames(Folder)) {
      const std::string path = JoinPath(Folder, name);
      if (DirExists(path)) {
        direct.push_back(path);
        List.Add(path);
      }
    }
  } catch (const std::exception&) {
    return;
  }
  for (const std::string& sub : direct) CollectSubFolders(sub, List);
}

// For a folder holding a.txt and d, with b.txt inside d, the count is 2 + 1 = 3. An unreadable
// sub-folder adds nothing for its content but has already been counted once as an entry of its
// parent.
int64_t CountBelow(const std::string& Folder) {
  int64_t count = 0;
  std::vector<std::string> subs;
  try {
    for (const std::string& name : EntryNames(Folder)) {
      const std::string path = JoinPath(Folder, name);
      ++count;
      std::error_code ec;
      // symlink_status looks at the link itself, so a link to a folder counts as one entry and is
      // not entered. A link pointing back up the tree therefore cannot make the recursion run in
      // circles.
      if (fs::is_directory(fs::symlink_status(path, ec))) subs.push_back(path);
    }
  } catch (const std::exception&) {
    return 0;
  }
  for (const std::string& sub : subs) count += CountBelow(sub);
  return count;
}

// Adds to the values it is given, which is how the levels of the recursion sum up. The caller must
// set the start values and catch what EntryNames throws; GetDirInfo does both.
bool DirInfo(const std::string& Folder, TDateTime& Newest, int32_t& FileCount, int32_t& DirCount, bool Recursive,
             bool CountHidden) {
  std::vector<std::string> subs;
  for (const std::string& name : EntryNames(Folder)) {
    const std::string path = JoinPath(Folder, name);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec) return false;
    if (fs::is_directory(st)) {
      // CountHidden concerns files only: a folder whose name begins with "." is counted, and
      // entered when Recursive, in either case.
      ++DirCount;
      subs.push_back(path);
      continue;
    }
    if (!IsHiddenName(name) || CountHidden) ++FileCount;
    TDateTime t = MinDateTime;
    // A link whose target is gone has no time to read. It is tolerated, and t stays at MinDateTime
    // so that Newest does not change; for anything else the failure ends the whole count.
    if (!ModifiedTime(path, t) && !fs::is_symlink(st)) return false;
    Newest = std::max(Newest, t);
  }
  if (Recursive)
    for (const std::string& sub : subs)
      if (!DirInfo(sub, Newest, FileCount, DirCount, Recursive, CountHidden)) return false;
  return true;
}

std::string HomeFromEnvironment() {
  const char* home = std::getenv("HOME");
  return home ? std::string(home) : std::string();
}

// If "data(3).fas" is taken, the base "data(3)" is cut to "data" and the candidates are
// "data(0).fas", "data(1).fas" and so on. A blank Folder leaves the name relative to the current
// folder.
std::string AvailableFileName(const std::string& Folder, const std::string& FileName) {
  const std::string folder = Trim(Folder).empty() ? std::string() : Folder;
  const std::string first = JoinPath(folder, FileName);
  if (!FileOrDirExists(first)) return first;
  const std::string ext = ExtractFileExt(FileName);
  std::string base = FileName.substr(0, FileName.size() - ext.size());
  // StripNumbers would remove any bracketed ending, so the stricter test comes first: "notes(old)"
  // keeps its text and becomes "notes(old)(0)".
  if (EndsWithCopyNumber(base)) StripNumbers(base);
  for (int64_t n = 0;; ++n) {
    const std::string candidate = JoinPath(folder, base + "(" + std::to_string(n) + ")" + ext);
    if (!FileOrDirExists(candidate)) return candidate;
  }
}

}  // namespace

// Symbolic links are followed, so a link to a folder counts as a folder. Walkers that must not
// enter links use symlink_status instead.
bool DirExists(const std::string& Path) {
  std::error_code ec;
  return !Path.empty() && fs::is_directory(Path, ec);
}

bool FileExistsNotDir(const std::string& Path) {
  std::error_code ec;
  return !Path.empty() && fs::exists(Path, ec) && !fs::is_directory(Path, ec);
}

bool RegularFileExists(const std::string& Path) {
  std::error_code ec;
  return !Path.empty() && fs::is_regular_file(Path, ec);
}

bool FileOrDirExists(const std::string& Path) {
  std::error_code ec;
  return !Path.empty() && fs::exists(Path, ec);
}

std::string WithSlash(const std::string& Folder) {
  return (!Folder.empty() && Folder.back() == '/') ? Folder : Folder + "/";
}

// ---- Path pieces ----

std::string ExtractFilePath(const std::string& FileName) {
  const size_t p = FileName.rfind('/');
  return p == std::string::npos ? std::string() : FileName.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& FileName) {
  const size_t p = FileName.rfind('/');
  return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

// Only the part after the last "/" is searched, so the dot in "/a.b/c" does not count and the
// result is empty.
std::string ExtractFileExt(const std::string& FileName) {
  const std::string name = ExtractFileName(FileName);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// ---- Extension tests ----

bool HasFastaFileExtension(const std::string& FileName) {
  const std::string ext = ExtractFileExt(FileName);
  // The test for empty is needed because find reports an empty string at position 0, which would
  // let every name without an extension pass.
  return !ext.empty() && std::string_view(FastaFileExtensions).find(ext) != std::string_view::npos;
}

// This list is independent of FastaFileExtensions: ".faa" and ".fsta" occur there but are not
// accepted here. A new format may need an entry in both.
bool FileExtValidForAnalysis(const std::string& Extension) {
  for (const char* e : {".fas", ".fst", ".fta", ".fsa", ".fasta", ".zov", ".zdsx", ".zova", ".zas"})
    if (SameText(Extension, e)) return true;
  return false;
}

bool FileExtValidForTree(const std::string& Extension) {
  for (const char* e : {".nwk", ".tre", ".dnd", ".ph", ".phb", ".newick", ".treefile"})
    if (SameText(Extension, e)) return true;
  return false;
}

// ---- Free file names ----

std::string NextAvailableFileName(const std::string& FileName) {
  std::string folder, base, ext;
  SplitFileName(FileName, folder, base, ext);
  // A bare name such as "x.fas" has an empty folder part, for which DirExists is false, so it
  // raises too. Callers must pass a path that contains a "/".
  if (!DirExists(folder)) InvalidPath(FileName);
  if (!FileOrDirExists(FileName)) return FileName;
  for (int64_t n = 0;; ++n) {
    std::string candidate = folder + base + "-" + std::to_string(n) + ext;
    if (!FileOrDirExists(candidate)) {
      if (!candidate.empty() && candidate[0] == '-') candidate[0] = '_';
      return candidate;
    }
  }
}

// If x.fas and x0.fas exist in the folder, the answer for x.fas is "1". Only files block a number
// here; a folder of the same name does not.
std::string NextAvailableFileNumber(const std::string& FileName) {
  std::string folder, base, ext;
  SplitFileName(FileName, folder, base, ext);
  if (!DirExists(folder)) InvalidPath(FileName);
  if (!FileExistsNotDir(FileName)) return {};
  for (int64_t n = 0;; ++n)
    if (!FileExistsNotDir(folder + base + std::to_string(n) + ext)) return std::to_string(n);
}

int32_t NextAvailableFileNumber(const std::string& Folder, const TStringList& Names) {
  if (Names.Count() == 0) return -1;
  bool anyExists = false;
  for (int32_t i = 0; i < Names.Count(); ++i)
    if (FileExistsNotDir(JoinPath(Folder, Names[i]))) anyExists = true;
  if (!anyExists) return -1;
  // A number counts only when it is free for all names at once. With a.fas and b.nwk, an existing
  // a-0.fas rules out 0 and an existing b-1.nwk rules out 1, so the answer is 2. The inner loop
  // stops at the first name that is taken.
  for (int32_t n = 0; n <= 1000; ++n) {
    bool taken = false;
    for (int32_t i = 0; i < Names.Count() && !taken; ++i) {
      const std::string ext = ExtractFileExt(Names[i]);
      const std::string base = Names[i].substr(0, Names[i].size() - ext.size());
      taken = FileExistsNotDir(JoinPath(Folder, base + "-" + std::to_string(n) + ext));
    }
    if (!taken) return n;
  }
  // Numbers 0 to 1000 were all taken; 1001 itself has not been tested.
  return 1001;
}

// ---- Whole files ----

std::string LoadFileContents(const std::string& FileName) {
  // Tested before the read so that a folder gets a message of its own.
  if (DirExists(FileName)) throw EFileError("Cannot open file \"" + FileName + "\". It is a folder");
  TStringList lines;
  lines.LoadFromFile(FileName);
  std::string result;
  for (int32_t i = 0; i < lines.Count(); ++i) {
    // The text is rebuilt from lines, so it ends with "\n" even if the last line of the file has
    // no line break.
    result += lines[i];
    result += '\n';
  }
  return result;
}

void SaveFileReplacing(const std::string& FileName, const std::string& Text) {
  std::string error;
  if (!ReplaceFileText(FileName, Text, error)) throw EFileError(error);
}

void WriteFileReplacing(const std::string& FileName, const std::function<void(std::ostream& Out)>& Produce) {
  std::string error;
  if (!ReplaceFileSafely(FileName, Produce, error)) throw EFileError(error);
}

std::string ReadDataFromFile(const std::string& FileName) {
  // A folder gives an empty text here, whereas LoadFileContents raises for one.
  if (!FileExistsNotDir(FileName)) return {};
  return LoadFileContents(FileName);
}

std::string FileToString(const std::string& FileName, bool /*ProcessMessages*/) {
  if (!FileExistsNotDir(FileName)) return {};
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return {};
  constexpr size_t BlockSize = 0x40000;
  std::string result;
  std::string block(BlockSize, '\0');
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(BlockSize));
    // The last read usually comes up short and sets the stream's fail state, yet its bytes count,
    // so gcount is appended before the loop tests the stream again. A file of 300000 bytes arrives
    // as 262144 and then 37856.
    result.append(block.data(), static_cast<size_t>(in.gcount()));
  }
  StripUtf8Bom(result);
  return result;
}

// ---- Listing ----

void FindAllFilesNotFolders(const std::string& Folder, int32_t Attributes, TStringList& List, bool Recursive) {
  ListFilesNotFolders(Folder, Attributes, List, Recursive);
}

bool FindAllFilesInDir(const std::string& Folder, std::unique_ptr<TStringList>& List, const TStringList& Extensions) {
  if (!DirExists(Folder) || Extensions.Count() == 0) return false;
  try {
    std::vector<std::string> wanted;
    for (int32_t i = 0; i < Extensions.Count(); ++i) wanted.push_back(ExtractFileExt(Extensions[i]));
    // Matches are gathered here first, so an error while listing leaves the caller's List as it
    // was.
    std::vector<std::string> found;
    for (const std::string& name : EntryNames(Folder)) {
      const std::string path = JoinPath(Folder, name);
      if (DirExists(path)) continue;
      const std::string ext = ExtractFileExt(name);
      // Extensions are compared as text, not as patterns. An entry without a dot, such as "fas",
      // yields an empty w and matches nothing.
      for (const std::string& w : wanted)
        if (!w.empty() && SameText(ext, w)) found.push_back(path);
    }
    if (!List) List = std::make_unique<TStringList>();
    List->Clear();
    for (const std::string& path : found) List->Add(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool FindAllDirs(const std::string& Folder, std::unique_ptr<TStringList>& List, bool Recursive) {
  if (!DirExists(Folder)) return false;
  try {
    if (!List) List = std::make_unique<TStringList>();
    // Entries the caller already had in List are kept but not searched.
    const int32_t first = List->Count();
    for (const std::string& name : EntryNames(Folder)) List->Add(JoinPath(Folder, name));
    if (Recursive) {
      // Each folder added is searched in turn; the list grows as it goes.
      for (int32_t i = first; i < List->Count(); ++i) {
        // Taken as a copy, since the Add calls below make the list grow while the path is still in
        // use.
        const std::string path = (*List)[i];
        std::error_code ec;
        // Links to folders are listed but not entered, which keeps this growing loop from
        // following a link in circles.
        if (!fs::is_directory(fs::symlink_status(path, ec))) continue;
        for (const std::string& name : EntryNames(path)) List->Add(JoinPath(path, name));
      }
    }
    return true;
  } catch (const std::exception&) {
    // What was added before the error stays in List.
    return false;
  }
}

// A missing or unreadable Folder gives an empty list, not null. The caller owns the result.
std::unique_ptr<TStringList> FindAllDirs(const std::string& Folder) {
  auto list = std::make_unique<TStringList>();
  CollectSubFolders(Folder, *list);
  return list;
}

bool GetFileList(const std::string& Folder, TStringList& List, bool Recursive) {
  try {
    std::vector<std::string> subs;
    for (const std::string& name : EntryNames(Folder)) {
      const std::string path = JoinPath(Folder, name);
      if (DirExists(path))
        subs.push_back(path);
      else
        List.Add(path);
    }
    // Sub-folders come after this folder's own files. The first one that fails stops the rest, and
    // the files found so far remain in List.
    if (Recursive)
      for (const std::string& sub : subs)
        if (!GetFileList(sub, List, Recursive)) return false;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int64_t CountFilesAndDirs(const std::string& Folder) { return CountBelow(Folder); }

bool GetDirInfo(const std::string& Folder, TDateTime& Newest, int32_t& FileCount, int32_t& DirCount, bool Recursive,
                bool CountHidden) {
  Newest = MinDateTime;
  FileCount = 0;
  DirCount = 0;
  bool ok = false;
  try {
    ok = DirExists(Folder) && DirInfo(Folder, Newest, FileCount, DirCount, Recursive, CountHidden);
  } catch (const std::exception&) {
    ok = false;
  }
  // DirInfo may have stopped halfway, so its partial sums are cleared rather than handed out.
  if (!ok) {
    Newest = MinDateTime;
    FileCount = 0;
    DirCount = 0;
  }
  return ok;
}

bool GetDirModifiedTime(const std::string& Folder, TDateTime& Time) {
  Time = MinDateTime;
  if (!DirExists(Folder)) return false;
  const size_t p = Folder.rfind('/');
  if (p == std::string::npos) return false;
  // For "/data" the last "/" is at 0 and the cut would be empty, which DirExists rejects, so the
  // root is named directly.
  const std::string parent = p == 0 ? std::string("/") : Folder.substr(0, p);
  if (!DirExists(parent)) return false;
  try {
    for (const std::string& name : EntryNames(parent)) {
      const std::string path = JoinPath(parent, name);
      // Compares text, so Folder must be spelled as JoinPath builds it, without a final "/". When
      // nothing matches, the loop ends and the result is true with MinDateTime.
      if (path == Folder) return ModifiedTime(path, Time);
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool GetHomeDir(std::string& Folder) {
  Folder = HomeFromEnvironment();
  if (Folder.empty()) return false;
  std::error_code ec;
  if (DirExists(Folder)) return true;
  fs::create_directories(Folder, ec);
  // The outcome is judged by looking again, not by ec, so a folder that something else created in
  // the meantime also counts as success.
  return DirExists(Folder);
}

bool GetAppDataDir(std::string& Folder) { return GetHomeDir(Folder); }

std::string GetAvailableFileName(const std::string& Folder, const std::string& FileName) {
  return AvailableFileName(Folder, FileName);
}

bool GetAvailableAppDirFileName(std::string& FileName) {
  std::string home;
  if (!GetHomeDir(home)) return false;
  // FileName goes in as a name and comes out as a full path in the home folder. It is unchanged
  // when the function gives false.
  FileName = AvailableFileName(home, FileName);
  return true;
}

bool EndsWithCopyNumber(const std::string& Name) {
  if (Name.size() < 3 || Name.back() != ')') return false;
  // The search starts just before the final ")". For "x(12)" open is 1 and inner is "12". An open
  // of 0, as in "(1)", is refused because nothing would be left of the name without its number.
  const size_t open = Name.rfind('(', Name.size() - 2);
  if (open == std::string::npos || open == 0) return false;
  const std::string inner = Name.substr(open + 1, Name.size() - open - 2);
  if (inner.empty()) return false;
  size_t i = (inner[0] == '-' || inner[0] == '+') ? 1 : 0;
  // Refuses a sign without digits, as in "x(-)", and more than nine digits, so an accepted number
  // fits in 32 bits.
  if (i == inner.size() || inner.size() - i > 9) return false;
  for (; i < inner.size(); ++i)
    if (inner[i] < '0' || inner[i] > '9') return false;
  return true;
}

// Does not look at what the brackets hold: "notes(old)" becomes "notes". Only the last group goes,
// so "x(1)(2)" becomes "x(1)".
void StripNumbers(std::string& Name) {
  if (Name.empty() || Name.back() != ')') return;
  const size_t open = Name.rfind('(');
  if (open == std::string::npos || open == 0) return;
  Name.erase(open);
}

bool GetUniqueFileName(std::string& FileName, const std::string& Folder, const std::string& Name, int32_t MaxTries) {
  std::error_code ec;
  if (!DirExists(Folder)) fs::create_directories(Folder, ec);
  if (!DirExists(Folder)) return false;
  std::string candidate = JoinPath(Folder, Name);
  if (!FileOrDirExists(candidate)) {
    FileName = candidate;
    return true;
  }
  // The plain name counts as the first, so numbering starts at 2; with MaxTries 3 the prefixes
  // tried are (2), (3) and (4). FileName is set only on success.
  for (int32_t n = 2; n <= MaxTries + 1; ++n) {
    candidate = JoinPath(Folder, "(" + std::to_string(n) + ")" + Name);
    if (!FileOrDirExists(candidate)) {
      FileName = candidate;
      return true;
    }
  }
  return false;
}

// ---- Folders and paths ----

bool DirectoryExistsCreate(const std::string& Folder) {
  if (DirExists(Folder)) return true;
  if (Folder.empty()) return false;
  // Dropping the last character keeps a final "/" from being taken for the parent's end: "/a/b/"
  // and "/a/b" both give the parent "/a/".
  const std::string shorter = Folder.substr(0, Folder.size() - 1);
  const int32_t slash = LastPos("/", shorter);
  const std::string parent = slash < 0 ? std::string() : shorter.substr(0, static_cast<size_t>(slash) + 1);
  // create_directory makes a single level, so missing parents are made first, from the top down.
  // If a parent fails, the attempt on Folder still follows, and each level that fails shows its
  // own warning.
  if (!parent.empty() && !DirExists(parent)) DirectoryExistsCreate(parent);
  std::error_code ec;
  fs::create_directory(Folder, ec);
  if (!DirExists(Folder))
    Dialogs().MessageDlg("Unable to create directory: " + Folder, TMsgDlgType::mtWarning, {mbOK}, 0);
  return DirExists(Folder);
}

bool SwitchDirectory(const std::string& Path) {
  // Whatever follows the last "/" is taken as a file name: "/data/x.fas" and "/data/" both lead to
  // "/data/", but "/data" leads to "/".
  const std::string folder = ExtractFilePath(Trim(Path));
  if (!DirExists(folder)) return false;
  return chdir(folder.c_str()) == 0;
}

bool EndsWith(const std::string& S, const std::string& Suffix) {
  // Without this test the unsigned subtraction would wrap around and compare would throw
  // std::out_of_range.
  if (Suffix.size() > S.size()) return false;
  return S.compare(S.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

std::string MoveFileAside(const std::string& FileName, std::string& Error) {
  std::error_code ec;
  std::string aside = FileName + ".damaged";
  for (int n = 1; std::filesystem::exists(aside, ec) && n < 1000; ++n) aside = FileName + ".damaged" + std::to_string(n);
  std::filesystem::rename(FileName, aside, ec);
  // rename sets ec anew, so a problem met by the exists checks above has no influence here.
  if (ec) {
    Error = ec.message();
    return {};
  }
  Error.clear();
  return aside;
}

}  // namespace zova
