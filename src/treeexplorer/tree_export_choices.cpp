/*
 * Translates between what a tree or a session offers and what the export and save dialogs show,
 * return or propose. The Newick part is a round trip: an offered record becomes a form, edits
 * change the form, and the form is read back as a record. The image export dialog works from one
 * constant table, while the window's save dialog uses separate switches with their own numbering.
 * Both name proposals take the first non-empty candidate through a shared helper. Nothing is kept
 * between calls.
 */
#include "treeexplorer/tree_export_choices.h"

#include <array>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"

namespace zova {

TNewickExportForm SelectEnabledCheckboxes(const TNewickExportOptions& Offered) {
  TNewickExportForm f;
  auto offer = [](TNewickExportForm::TBox& Box, bool Value) { Box.Checked = Box.Enabled = Value; };
  offer(f.BranchLengths, Offered.BranchLengths);
  offer(f.BootstrapValues, Offered.BootstrapValues);
  offer(f.BootstrapStdDev, Offered.BootstrapStdDev);
  offer(f.NodeLabels, Offered.NodeLabels);
  offer(f.GeneDuplications, Offered.GeneDuplications);
  offer(f.Speciations, Offered.Speciations);
  // Needs the NodeLabels box to be filled in already, so it stays after the offer calls.
  f.QuotedNodeLabels.Enabled = f.NodeLabels.Enabled && f.NodeLabels.Checked;
  // The check mark is carried over even when the box is disabled, so GetExportOptions hands the
  // preference back unchanged.
  f.QuotedNodeLabels.Checked = Offered.QuotedNodeLabels;
  f.RelativeTimes.Enabled = Offered.RelativeTimes;
  // Divergence times depend on relative times: offered alone, they leave both buttons disabled and
  // unselected. When both are offered, divergence times are the one selected below, so the group
  // never starts with two selections.
  f.DivergenceTimes.Enabled = Offered.RelativeTimes && Offered.DivergenceTimes;
  if (!Offered.RelativeTimes) {
    f.ChronoraHeaderSilver = true;
  } else if (Offered.DivergenceTimes) {
    f.DivergenceTimes.Checked = true;
  } else {
    f.RelativeTimes.Checked = true;
  }
  f.GeneralHeaderSilver = !f.BranchLengths.Enabled && !f.BootstrapValues.Enabled && !f.NodeLabels.Enabled;
  f.GeneTreeHeaderSilver = !f.GeneDuplications.Enabled && !f.Speciations.Enabled;
  return f;
}

void SetNodeLabelsChecked(TNewickExportForm& Form, bool Checked) {
  Form.NodeLabels.Checked = Checked;
  // Only Enabled follows the node labels. The quote box keeps its check mark, so clearing and
  // checking node labels again brings back the earlier choice.
  Form.QuotedNodeLabels.Enabled = Form.NodeLabels.Enabled && Checked;
}

TNewickExportOptions GetExportOptions(const TNewickExportForm& Form) {
  TNewickExportOptions o;
  o.BranchLengths = Form.BranchLengths.Checked;
  o.BootstrapValues = Form.BootstrapValues.Checked;
  o.BootstrapStdDev = Form.BootstrapStdDev.Checked;
  o.NodeLabels = Form.NodeLabels.Checked;
  o.GeneDuplications = Form.GeneDuplications.Checked;
  o.Speciations = Form.Speciations.Checked;
  // The two time buttons count only while enabled; the other options are read from their check
  // mark alone.
  o.DivergenceTimes = Form.DivergenceTimes.Enabled && Form.DivergenceTimes.Checked;
  o.RelativeTimes = Form.RelativeTimes.Enabled && Form.RelativeTimes.Checked;
  o.QuotedNodeLabels = Form.QuotedNodeLabels.Checked;
  return o;
}

namespace {

// The array index is the dialog position, so reordering rows changes what ImageExportPosition
// returns. This numbering is not that of TreeImageFilterIndex: PNG is position 2 here and filter
// index 3 there.
constexpr std::array<TImageFormatEntry, 5> ImageEntries = {{
    {"BMP (Windows Bitmap)", iffBitmap, ".bmp", "Windows Bitmap(.bmp)|*.bmp|All files|*.*"},
    {"PDF (Portable Document Format)", iffPdf, ".pdf", "Portable Document Format(.pdf)|*.pdf|All files|*.*"},
    {"PNG (Portable Network Graphic)", iffPng, ".png", "Portable Network Graphics(.png)|*.png|All files|*.*"},
    {"SVG (Scalable Vector Graphic)", iffSvg, ".svg", "Scalable Vector Graphics (.svg)|*.svg|All files|*.*"},
    {"TIFF (Tagged Image File Format)", iffTiff, ".tif", "Tagged Image Format(.tif)|*.tif|All files|*.*"},
}};

// The extension of a file-name part, with its dot.
std::string StripExtension(const std::string& FileName) {
  const std::string ext = ExtractFileExt(FileName);
  // The extension must be a suffix of the name, because the unsigned subtraction relies on it; an
  // empty extension leaves the name whole.
  return FileName.substr(0, FileName.size() - ext.size());
}

// The first name given, without its extension, kept in its folder unless
// that folder is the program's own.
std::string FirstNonEmptyBase(std::initializer_list<const std::string*> Names) {
  // List order is priority. The test is for an empty string, so a name of blanks counts as given.
  for (const std::string* n : Names)
    if (!n->empty()) return StripExtension(OutsideProgramFolders(*n));
  return {};
}

}  // namespace

int32_t ImageExportEntryCount() { return static_cast<int32_t>(ImageEntries.size()); }

const TImageFormatEntry* ImageExportEntry(int32_t Position) {
  if (Position < 0 || Position >= ImageExportEntryCount()) return nullptr;
  // Points into the constant table, so the entry stays valid and the caller must not free it.
  return &ImageEntries[static_cast<size_t>(Position)];
}

int32_t ImageExportPosition(TImageFileFormat Format) {
  for (int32_t i = 0; i < ImageExportEntryCount(); ++i)
    if (ImageEntries[static_cast<size_t>(i)].Format == Format) return i;
  throw EZovaError("Invalid image file format");
}

std::string ChangeImageExtension(const std::string& FileName, const std::string& Extension) {
  // Without this return an empty name would turn into a bare ".png".
  if (Trim(FileName).empty()) return FileName;
  return StripExtension(FileName) + Extension;
}

// FileName is both input and output: it is left untouched for MissingFolder and carries the
// entry's extension in the other two results.
TImageExportCheck CheckImageExportFileName(std::string& FileName, const TImageFormatEntry& Entry) {
  std::string folder = ExtractFilePath(FileName);
  // A bare file name has no folder part, so the current folder is checked instead.
  if (folder.empty()) folder = ".";
  if (!DirExists(folder)) return TImageExportCheck::MissingFolder;
  // The extension is set before the existence test, so the overwrite question concerns the final
  // name: "plot.jpg" with the PNG entry tests "plot.png". A folder of that name also gives
  // AskOverwrite.
  FileName = StripExtension(FileName) + Entry.Extension;
  return FileOrDirExists(FileName) ? TImageExportCheck::AskOverwrite : TImageExportCheck::Ok;
}

std::string TreeImageDefaultExt(TImageFileFormat Format) {
  switch (Format) {
    case iffPng:
      return "png";
    case iffBitmap:
      return "bmp";
    case iffTiff:
      return "tif";
    case iffJpeg:
      return "jpg";
    case iffPdf:
      return "pdf";
    case iffEmf:
      return "emf";
    case iffSvg:
      return "svg";
  }
  return "png";
}

// These numbers follow the order of entries in TreeImageSaveFilter and are reversed by
// TreeImageFormatOfFilterIndex; a change to one needs the other two changed as well. The 0 for
// JPEG maps back to no format.
int32_t TreeImageFilterIndex(TImageFileFormat Format) {
  switch (Format) {
    case iffBitmap:
      return 1;
    case iffPdf:
      return 2;
    case iffPng:
      return 3;
    case iffSvg:
      return 4;
    case iffTiff:
      return 5;
    case iffEmf:
      return 6;
    case iffJpeg:
      return 0;
  }
  return 0;
}

std::optional<TImageFileFormat> TreeImageFormatOfFilterIndex(int32_t Index) {
  switch (Index) {
    case 1:
      return iffBitmap;
    case 2:
      return iffPdf;
    case 3:
      return iffPng;
    case 4:
      return iffSvg;
    case 5:
      return iffTiff;
    case 6:
      return iffEmf;
    default:
      return std::nullopt;
  }
}

std::string FilterExtension(const std::string& Filter, int32_t Index) {
  if (Index < 1) return {};
  const TStringList parts = SplitOnSingleChar(Filter, '|', false);
  // Captions and patterns alternate, so pattern Index sits at 2 * Index - 1. For index 3 of
  // TreeImageSaveFilter that is part 5, "*.png", which gives "png".
  const int32_t at = 2 * Index - 1;
  // The length test keeps substr(2) from throwing on a pattern shorter than two characters.
  if (at >= parts.Count() || parts[at].size() < 2) return {};
  return parts[at].substr(2);
}

std::string ProposeTreeImageFileName(const std::string& SessionFileName, const std::string& DataFilename,
                                     const std::string& MainDataFile, const std::string& UserTreeFile,
                                     const std::string& DefaultExt) {
  // The user tree file is tried before the main data file, although the parameters come in the
  // opposite order.
  const std::string base = FirstNonEmptyBase({&SessionFileName, &DataFilename, &UserTreeFile, &MainDataFile});
  return (base.empty() ? std::string("ZOVA_tree_image") : base) + "." + DefaultExt;
}

std::string ProposeSessionFileName(const std::string& SessionFileName, const std::string& DataFilename,
                                   const std::string& MainDataFile, const std::string& UserTreeFile) {
  // Unlike the other candidates, the session name skips OutsideProgramFolders and so stays in its
  // own folder; "a.zts" becomes "a.ztsx".
  if (!SessionFileName.empty()) return StripExtension(SessionFileName) + ".ztsx";
  const std::string base = FirstNonEmptyBase({&DataFilename, &UserTreeFile, &MainDataFile});
  return (base.empty() ? std::string("ZOVA_tree_session") : base) + ".ztsx";
}

bool IsTreeSessionFileName(const std::string& FileName) {
  const std::string ext = LowerCase(ExtractFileExt(FileName));
  return ext == ".zts" || ext == ".ztsx";
}

}  // namespace zova
