#pragma once
// File and folder utilities of the windows, readers and exporters: the filter
// texts of open and save dialogs, extension tests, the next free file name for
// an export, whole-file reading, folder listings, folder chains and a few
// small path operations. Paths are plain strings with "/" as delimiter;
// nothing here keeps state. Listings are returned in name order so that
// results do not depend on the file system's own order.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "common/date_time.h"

namespace zova {

class TStringList;

// ---- Open and save dialog filters ----

// PHYLIP alignments use ".phy": no Newick filter offers it.
inline constexpr char NewickFilesFilter[] = "Newick files|*.nwk;*.newick;*.tre;*.dnd;*.ph;*.pub|All Files|*.*";
inline constexpr char TreeSessionFilesFilter[] = "ZOVA Tree Sessions|*.ztsx;*.zts";
inline constexpr char NewickAndTreeSessionFilesFilter[] =
    "ZOVA Tree Sessions|*.ztsx;*.zts|Newick files|*.nwk;*.newick;*.tre;*.dnd;*.ph;*.pub|All Files|*.*";
inline constexpr char ZovaFilesFilter[] = "ZOVA file|*.zov; *.zdsx";
inline constexpr char ZovaSessionFilesFilter[] = "ZOVA Session file|*.zdsx; *.zov";
inline constexpr char FastaFilesFilter[] = "Fasta file|*.fasta; *.fas";
inline constexpr char NexusFilesFilter[] = "NEXUS file|*.nex; *.nexus; *.nexorg";
inline constexpr char PhylipFilesFilter[] = "PHYLIP file|*.phy; *.phylip; *.phylip2";
inline constexpr char TextFilesFilter[] = "Text file|*.txt";
inline constexpr char AllFilesFilter[] = "All files|*.*";

// The FASTA patterns that HasFastaFileExtension searches.
inline constexpr char FastaFileExtensions[] = "*.fas;*.fst;*.fta;*.fsa;*.fasta;*.fsta;*.faa";

// Search attributes of FindAllFilesNotFolders: a folder is listed only with
// faDirectory, a hidden entry (name beginning with ".") only with faHidden.
inline constexpr int32_t faReadOnly = 0x01;
inline constexpr int32_t faHidden = 0x02;
inline constexpr int32_t faSysFile = 0x04;
inline constexpr int32_t faVolumeId = 0x08;
inline constexpr int32_t faDirectory = 0x10;
inline constexpr int32_t faArchive = 0x20;
inline constexpr int32_t faAnyFile = 0x3F;

// ---- Path pieces ----

// Up to and including the last "/"; "" when there is none.
std::string ExtractFilePath(const std::string& FileName);
// After the last "/".
std::string ExtractFileName(const std::string& FileName);
// The extension of the file-name part with its dot; "" when none.
std::string ExtractFileExt(const std::string& FileName);

// ---- Existence ----

// Path names an existing folder (false for "" and when it cannot be checked).
bool DirExists(const std::string& Path);
// Path names an existing entry that is not a folder.
bool FileExistsNotDir(const std::string& Path);
// Path names an existing regular file (not a folder, device or pipe).
bool RegularFileExists(const std::string& Path);
// Path names an existing entry of any kind.
bool FileOrDirExists(const std::string& Path);
// Folder with one "/" at its end ("" becomes "/").
std::string WithSlash(const std::string& Folder);

// ---- Extension tests ----

// The extension (with its dot) occurs anywhere in FastaFileExtensions
// (case-sensitive): .fa and .fas are true, .FAS and no extension false.
bool HasFastaFileExtension(const std::string& FileName);
// Extension (dot included) is one of .fas .fst .fta .fsa .fasta .zov .zdsx .zova .zas, any case.
bool FileExtValidForAnalysis(const std::string& Extension);
// Extension (dot included) is one of .nwk .tre .dnd .ph .phb .newick .treefile, any case.
bool FileExtValidForTree(const std::string& Extension);

// ---- Free file names ----

// FileName when no file or folder of that name exists, else the first free
// Folder + Base + "-" + n + Ext for n = 0, 1, ... Raises "Invalid file path
// provided to NextAvailableFileName().  Filename provided was: " + FileName
// when the folder part does not exist.
std::string NextAvailableFileName(const std::string& FileName);
// "" when no file FileName exists, else the decimal text of the first n for
// which no file Folder + Base + n + Ext exists. Same error as above.
std::string NextAvailableFileNumber(const std::string& FileName);
// One free number n for files written together (Folder/Base-n.Ext for every
// name): -1 when Names is empty or none of them exists in Folder; the search
// gives up with 1001.
int32_t NextAvailableFileNumber(const std::string& Folder, const TStringList& Names);

// ---- Whole files ----

// The file's lines, each followed by "\n". Raises EFileError when it cannot be read.
std::string LoadFileContents(const std::string& FileName);
// The same, but "" for a missing file.
std::string ReadDataFromFile(const std::string& FileName);
// Text as the whole file, through the one writer that replaces a file
// safely (platform/replace_file.h): a failed or interrupted write, or a
// reader at the same moment, never finds half a file. Raises EFileError
// naming the file and the reason (the file then as it was).
void SaveFileReplacing(const std::string& FileName, const std::string& Text);
// The same with Produce writing the content into a binary stream. An
// exception of Produce (EAbort for a user's stop included) passes on after
// the clean-up, the old file untouched.
void WriteFileReplacing(const std::string& FileName, const std::function<void(std::ostream& Out)>& Produce);
// The file's bytes unchanged; "" for a missing or unreadable file. The engine
// has no events to process between blocks; ProcessMessages is accepted for
// the callers' sake.
std::string FileToString(const std::string& FileName, bool ProcessMessages = false);

// ---- Listing ----

// Adds Folder + name for every entry that matches Attributes except
// sub-folders whose names have no extension; those are searched afterwards
// when Recursive (a folder named Data.app is listed as a file).
void FindAllFilesNotFolders(const std::string& Folder, int32_t Attributes, TStringList& List, bool Recursive);
// Clears List (creating it when null) and adds Folder/name for every file
// whose extension matches, ignoring case, that of an entry of Extensions
// ("*.fas", ".fas" and "x.fas" all mean .fas), once per matching entry.
// False, List untouched, for a missing folder or no extensions.
bool FindAllFilesInDir(const std::string& Folder, std::unique_ptr<TStringList>& List, const TStringList& Extensions);
// Adds Folder/name for every entry (files included), creating List when null;
// with Recursive, then the entries of each added folder in turn. False for a
// missing folder or any error.
bool FindAllDirs(const std::string& Folder, std::unique_ptr<TStringList>& List, bool Recursive);
// All sub-folders below Folder: the direct ones first, then for each of them
// its own, found recursively. Errors end the search with what was found.
std::unique_ptr<TStringList> FindAllDirs(const std::string& Folder);
// Adds Folder/name for every file; with Recursive, then the files of each
// sub-folder. False when an error occurred.
bool GetFileList(const std::string& Folder, TStringList& List, bool Recursive);
// Files plus sub-folders at all levels below Folder; a folder that cannot be
// read counts 0.
int64_t CountFilesAndDirs(const std::string& Folder);
// Counts the files of Folder (hidden ones only with CountHidden) and its
// sub-folders, and the newest modification time of its files (hidden ones
// included; MinDateTime when none); sub-folders are descended into only when
// Recursive. Any failure resets the outputs and gives false.
bool GetDirInfo(const std::string& Folder, TDateTime& Newest, int32_t& FileCount, int32_t& DirCount, bool Recursive,
                bool CountHidden);
// The modification time of Folder as listed in its parent (MinDateTime when
// not found there); false when Folder or its parent does not exist.
bool GetDirModifiedTime(const std::string& Folder, TDateTime& Time);
inline bool PathsAreSame(const std::string& A, const std::string& B) { return A == B; }
// Folder := $HOME; true when that folder exists or can be created.
bool GetHomeDir(std::string& Folder);
bool GetAppDataDir(std::string& Folder);
// Folder/FileName, or when that file exists the first free Folder/Base(n)Ext
// for n = 0, 1, ..., a copy number that FileName's base already ends with
// being replaced.
std::string GetAvailableFileName(const std::string& Folder, const std::string& FileName);
// The same in the home folder; false when it cannot be found or created.
bool GetAvailableAppDirFileName(std::string& FileName);
// Name ends with "(" integer ")" (the "(" not being the first character).
bool EndsWithCopyNumber(const std::string& Name);
// Removes a final "(...)" group when Name ends with ")" and a "(" follows its first character.
void StripNumbers(std::string& Name);
// Creates Folder when missing; FileName := the first free Folder/Name,
// Folder/(2)Name, ..., Folder/(MaxTries + 1)Name. False when the folder
// cannot be made or every candidate exists.
bool GetUniqueFileName(std::string& FileName, const std::string& Folder, const std::string& Name, int32_t MaxTries);

// ---- Folders and paths ----

// Creates Folder and its missing parents; a failure shows the warning
// "Unable to create directory: " + Folder. True when Folder exists afterwards.
bool DirectoryExistsCreate(const std::string& Folder);
// Makes the folder part of the trimmed Path the current folder when it exists.
bool SwitchDirectory(const std::string& Path);
// Save dialogs start in the folder they are given.
inline std::string ChangeInitialDirectorySaveDialogForMac(const std::string& Folder) { return Folder; }
// Moves a damaged file out of the way, to FileName + ".damaged" (or
// ".damaged1", ".damaged2", ... when taken). Answers the new name; empty,
// with Error set, when the file stays where it is.
std::string MoveFileAside(const std::string& FileName, std::string& Error);
// The last characters of S equal Suffix exactly; an empty Suffix gives true.
bool EndsWith(const std::string& S, const std::string& Suffix);

}  // namespace zova
