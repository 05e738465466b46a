#pragma once
// The choices a Tree Explorer makes around its exports and files, without a
// window: what the Newick export dialog offers and returns, the image formats
// of the image export dialog and of the window's save dialog, the file names
// the window proposes, and which files open as tree sessions.
//
// Pure functions; the file checks of the image dialog look at the file
// system only. Any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "common/zova_consts.h"
#include "trees/newick_export_options.h"

namespace zova {

// ---- Newick export options ----

// The Newick export dialog's controls.
struct TNewickExportForm {
  struct TBox {
    bool Checked = false;
    bool Enabled = false;
  };
  TBox BranchLengths, BootstrapValues, BootstrapStdDev, NodeLabels, GeneDuplications, Speciations;
  TBox QuotedNodeLabels{true, true};
  TBox RelativeTimes, DivergenceTimes;  // two buttons of one group; Checked = selected
  // Header colours: silver when nothing of the group can be chosen.
  bool GeneralHeaderSilver = false;
  bool ChronoraHeaderSilver = false;
  bool GeneTreeHeaderSilver = false;
};
// The form prepared for what the tree can export: each of the six options is
// checked and enabled exactly when offered, so the user can only turn off
// what the tree provides.
TNewickExportForm SelectEnabledCheckboxes(const TNewickExportOptions& Offered);
// Checking "Node Labels" enables "Quote Node Labels".
void SetNodeLabelsChecked(TNewickExportForm& Form, bool Checked);
// The record the user confirmed; quoted labels are read also when disabled.
TNewickExportOptions GetExportOptions(const TNewickExportForm& Form);

// ---- Image formats ----

// The entries of the image export dialog (EMF is removed when the dialog is
// made, so five remain): position, caption, format, extension and the filter
// of its save dialog. Null outside 0 .. count-1.
struct TImageFormatEntry {
  const char* Caption;
  TImageFileFormat Format;
  const char* Extension;
  const char* Filter;
};
int32_t ImageExportEntryCount();
const TImageFormatEntry* ImageExportEntry(int32_t Position);
// The position of Format; raises EZovaError "Invalid image file format" for
// JPEG and EMF, which have no entry.
int32_t ImageExportPosition(TImageFileFormat Format);
// FileName with its extension replaced by Extension (".png"); a blank name
// stays as it is.
std::string ChangeImageExtension(const std::string& FileName, const std::string& Extension);

// What the dialog's Export command decides.
enum class TImageExportCheck : uint8_t { MissingFolder, AskOverwrite, Ok };
// MissingFolder when the folder of FileName does not exist; otherwise the
// name gets the entry's extension and the result asks for the overwrite when
// that file exists.
TImageExportCheck CheckImageExportFileName(std::string& FileName, const TImageFormatEntry& Entry);

// The Tree Explorer's own save dialog for images.
inline constexpr char TreeImageSaveFilter[] =
    "Bitmap (.bmp)|*.bmp|Portable Document Format (.pdf)|*.pdf|Portable Network Graphics (.png)|*.png|Scalable "
    "Vector Graphics (.svg)|*.svg|Tagged Image Format (.tif)|*.tif|Enhanced Metafile (.emf)|*.emf";
// "png", "bmp", "tif", "jpg", "pdf", "emf", "svg".
std::string TreeImageDefaultExt(TImageFileFormat Format);
// The 1-based filter index of Format in TreeImageSaveFilter (JPEG has none: 0).
int32_t TreeImageFilterIndex(TImageFileFormat Format);
// The format written for the filter index chosen at confirmation; none for an
// index outside 1 .. 6.
std::optional<TImageFileFormat> TreeImageFormatOfFilterIndex(int32_t Index);
// The extension of filter entry Index (1-based) of Filter, without "*.":
// "png" for 3 of TreeImageSaveFilter; empty when there is no such entry.
std::string FilterExtension(const std::string& Filter, int32_t Index);

// ---- Proposed file names ----

// The window's own names come before the main window's data file, which
// may be another data set than the one the window shows: the first that is
// not empty of the session file, the descriptor's data file, its user tree
// file and the main window's data file, in its folder (a shipped example's or
// the program's own folder gives way to the user's, see
// OutsideProgramFolders), with its extension replaced by DefaultExt; else
// "ZOVA_tree_image." and DefaultExt.
std::string ProposeTreeImageFileName(const std::string& SessionFileName, const std::string& DataFilename,
                                     const std::string& MainDataFile, const std::string& UserTreeFile,
                                     const std::string& DefaultExt);
// The session file with ".ztsx"; else the same choice of names as above
// with ".ztsx"; else "ZOVA_tree_session.ztsx".
std::string ProposeSessionFileName(const std::string& SessionFileName, const std::string& DataFilename,
                                   const std::string& MainDataFile, const std::string& UserTreeFile);

// Whether a file opens as a tree session: the extension ".zts" or ".ztsx" in
// any letter case. Everything else (".nwk", ".tre", no extension, ".z",
// ".zt", a bare dot) is read as Newick.
bool IsTreeSessionFileName(const std::string& FileName);

}  // namespace zova
