// TTreeViewForm: sessions, exports, images, printing, the clipboard, group
// and taxon names, taxon images and the window's stored preferences.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabBar>
#include <filesystem>
#include <fstream>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "common/display_styles.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_folder.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"
#include "results/matrix/display_matrix.h"
#include "results/summary/analysis_summary.h"
#include "results/ui/display_matrix_dlg.h"
#include "results/ui/form_storage.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/tree_export_choices.h"
#include "treeexplorer/tree_view_names_files.h"
#include "treeexplorer/ui/export_options_dialogs.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Moves the window's results in and out: sessions, text exports, images, printing, names and
// stored preferences. Commands that need a file name get it from a caller-supplied callback when
// one is set and otherwise from a dialog, and they take an empty name as cancelled. Text exports
// end in ShowText, which opens a page instead of writing a file. Image and print commands work on
// the current tree. Preferences are restored before they can be saved, because restoring creates
// the storage that saving needs.
std::string SaveFile(TTreeViewForm& W, const std::string& Title, const std::string& Filter,
                     const std::string& Proposed) {
  if (W.AskSaveFile) return W.AskSaveFile(Title, Filter, Proposed);
  return GuardedSaveFileName(&W, QString::fromStdString(Title), QString::fromStdString(Proposed),
                             QString::fromStdString(Filter))
      .toStdString();
}

// The counterpart of SaveFile for reading, with the same rule that an empty result means no file
// was chosen.
std::string OpenFile(TTreeViewForm& W, const std::string& Title, const std::string& Filter) {
  if (W.AskOpenFile) return W.AskOpenFile(Title, Filter);
  return GuardedOpenFileName(&W, QString::fromStdString(Title), {}, QString::fromStdString(Filter)).toStdString();
}

std::string MainDataFile() { return DataHost().GetDataFileName(); }

}  // namespace

// OpenTextPage, when set, takes the page; otherwise the shared result display shows it. Note that
// the two take title and lines in opposite order.
void TTreeViewForm::ShowText(const std::string& Title, const std::vector<std::string>& Lines) {
  if (OpenTextPage)
    OpenTextPage(Title, Lines);
  else
    ResultDisplay().ShowTextPage(Lines, Title);
}

// ---- sessions ----

bool TTreeViewForm::SaveSession(const std::string& FileName, std::string& ErrorMsg) {
  return FModel->SaveSession(FileName, ErrorMsg);
}

// Returns true only when the session was written. False covers both a cancelled dialog and a
// failed save, and only the failure shows a message.
bool TTreeViewForm::ActionSaveSessionExecute() {
  const TAnalysisInfo* info = FModel->AnalysisInfo();
  const std::string proposed = ProposeSessionFileName(FModel->SessionFileName, FModel->OwnDataFileName(),
                                                      MainDataFile(), info ? info->UserTreeFile : "");
  const std::string file = SaveFile(*this, "Save Tree Session", "ZOVA Tree Sessions (*.ztsx *.zts)", proposed);
  if (file.empty()) return false;
  std::string msg;
  if (!FModel->SaveSession(file, msg)) {
    // The window's session file stays the one that holds its results.
    Dialogs().ShowMessage("Failed to save tree session: " + msg);
    return false;
  }
  // Set only after a successful save, since later proposals for session and image names start from
  // it.
  FModel->SessionFileName = file;
  return true;
}

// Clones by a round trip: the session is written to a temporary file and a new window loads it, so
// the copy gets its state through the session format. Returns null after any failure, which has
// then already been shown to the user.
TTreeViewForm* TTreeViewForm::CloneSession() {
  // Declared outside the try block so that the handler can release a window that was created but
  // failed to load.
  TTreeViewForm* w = nullptr;
  try {
    // The copy passes through a folder of its own, gone with everything in
    // it (the ".saving" file too) when the clone is made.
    const TPrivateFolder folder({}, "zova-clone-");
    const std::string temp = folder.File("clone.ztsx");
    std::string msg;
    if (!FModel->SaveSessionCopy(temp, msg)) throw EZovaError(msg);
    w = new TTreeViewForm(nullptr, false);
    // The callbacks are not taken from the session file but handed over here, so the clone asks
    // for files and opens text pages the same way as this window.
    w->AskSaveFile = AskSaveFile;
    w->AskOpenFile = AskOpenFile;
    w->OpenTextPage = OpenTextPage;
    // The load has to finish inside this block, because the folder and its file are removed when
    // it ends.
    if (!w->RetrieveSession(temp)) throw EZovaError("failed to load temporary session file");
    w->Show();
    // Shifts the clone 40 pixels left and up so it doesn't cover its source exactly: a window at
    // (300, 200) moves to (260, 160).
    w->move(w->pos() - QPoint(40, 40));
    w->raise();
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Application error when cloning tree session: ") + UserErrorText(E));
    // w is still null when the failure came before the window was made, for example from the
    // session copy.
    if (w) w->Release();
    w = nullptr;
  }
  return w;
}

// ---- exports ----

void TTreeViewForm::ExportNewick(bool All) {
  // The model's options are the starting point; the callback edits them in place, while the dialog
  // is preset from them and read back.
  TNewickExportOptions options = FModel->GetNewickExportOptions();
  if (AskNewickOptions) {
    if (!AskNewickOptions(options)) return;
  } else {
    TCommandDialog<TNewickExportOptionsForm> dlg(this);
    dlg->SelectEnabledCheckboxes(options);
    // Only the dialog's own export result goes on; every other way of closing it cancels the
    // export.
    if (!dlg.Answered(TNewickExportOptionsForm::ExportResult)) return;
    options = dlg->GetExportOptions();
  }
  if (All)
    ShowText("Newick Export.nwk", FModel->AllTreesNewick(options).ToVector());
  else
    ShowText("Newick Export.nwk", {FModel->CurrentTreeNewick(options)});
}

void TTreeViewForm::ExportAnalysisSummary() {
  const TAnalysisInfo* info = FModel->AnalysisInfo();
  // Without an analysis the command quietly does nothing, but an analysis without a summary raises
  // an error to the caller, as no guard surrounds this method.
  if (!info) return;
  // The cast gives null both for a missing summary and for one of another type.
  auto* summary = dynamic_cast<TAnalysisSummary*>(info->AnalysisSummary.get());
  if (!summary) throw EZovaError("The analysis has no summary");
  ShowText("Analysis Summary", summary->ToStringList().ToVector());
}

void TTreeViewForm::ExportPartitionList() {
  RunGuarded("Oh no! An error occured when exporting the partition list: ", [this] {
    TPartitionList* parts = Tree()->GetPartitionList();
    if (!parts) throw EZovaError("The tree holds no partitions");
    // The consensus value is a percentage and the summary takes a fraction: 50 becomes 0.5. Zero
    // or a negative value gives a cutoff of 0.
    const double cutoff = Tree()->GetConsensusValue() > 0 ? Tree()->GetConsensusValue() / 100.0 : 0.0;
    const TAnalysisInfo* info = FModel->AnalysisInfo();
    // The larger of the two counts is used, so NoOfReps of 1 with 500 bootstrap replicates gives
    // 500. Without an analysis it is 0.
    const int32_t reps = info ? std::max(info->NoOfReps, info->GetMyBootReps()) : 0;
    parts->BuildPartitionsSummary(reps, cutoff);
    ShowText("Partions List", parts->GetPartitionsSummary().ToVector());
  });
}

void TTreeViewForm::ExportTreeTabular() { ShowText("Export Table", Tree()->WriteTreeInTableFormat().ToVector()); }

void TTreeViewForm::ExportPairwiseDistances() {
  // The distances are sums of branch lengths, so a tree with topology alone is refused before any
  // window is made.
  if (!Tree()->GetIsBranchLength()) {
    Dialogs().ShowMessage("Cannot compute pairwise distances because the active tree does not have branch lengths.");
    return;
  }
  RunGuarded("Application Error: ", [this] {
    const bool times = FModel->IsVelocronTree();
    // Made without a parent and set to delete itself on close, so nothing here keeps or frees the
    // pointer.
    auto* w = new TDisplayMatrixDlg(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->LinkVisualStatusClass(std::make_unique<TVS_DisplayMatrix>());
    w->LinkDataClass(FModel->PairwiseDistanceTable());
    const TAnalysisInfo* info = FModel->AnalysisInfo();
    const std::string source = info ? ExtractFileName(info->DataFilename) : FModel->TreeFileName;
    // times changes only the title: on a time tree the table is named as divergence times,
    // otherwise as patristic distances.
    w->setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() +
                                             (times ? ": Pairwise Divergence Times" : ": Patristic Distances") + " (" +
                                             source + ")"));
    w->show();
  });
}

// ---- images, printing, clipboard ----

void TTreeViewForm::DoImageExport(TImageFileFormat Format) {
  const TAnalysisInfo* info = FModel->AnalysisInfo();
  const std::string proposed =
      ProposeTreeImageFileName(FModel->SessionFileName, FModel->OwnDataFileName(), MainDataFile(),
                               info ? info->UserTreeFile : "", TreeImageDefaultExt(Format));
  // The filter of the chosen format first; the written format follows the
  // name's extension, as the user may change it.
  const std::string filter = "Image (*." + TreeImageDefaultExt(Format) + ");;All Files (*)";
  std::string file = SaveFile(*this, "Save Tree Image", filter, proposed);
  if (file.empty()) return;
  std::optional<TImageFileFormat> format;
  const std::string ext = LowerCase(ExtractFileExt(file));
  // Compares the lower-cased extension with each format's own, so the user can switch format by
  // typing another known extension.
  for (TImageFileFormat f : {iffBitmap, iffPdf, iffPng, iffSvg, iffTiff})
    if (ext == "." + TreeImageDefaultExt(f)) format = f;
  // An unknown or missing extension falls back to the requested format and is extended, not
  // replaced: for a PNG request, "tree.v2" keeps its ".v2" and gets the PNG extension after it.
  if (!format) {
    format = Format;
    file += "." + TreeImageDefaultExt(Format);
  }
  RunGuarded("An error has occurred: ", [&] {
    // Starts false, so a format without a case below ends in the error instead of passing as
    // written.
    bool ok = false;
    switch (*format) {
      case iffBitmap:
        ok = Tree()->SaveToBitmap(file);
        break;
      case iffPdf:
        ok = Tree()->SaveToPDF(file);
        break;
      case iffPng:
        ok = Tree()->SaveToPNG(file);
        break;
      case iffSvg:
        ok = Tree()->SaveToSVG(file);
        break;
      case iffTiff:
        ok = Tree()->SaveToTIFF(file);
        break;
      default:
        break;
    }
    // A writer that reports failure without raising is not taken for done.
    if (!ok) throw EFileError("The image could not be written to " + file);
  });
}

void TTreeViewForm::PrinterSetup() {
  // Created on first use and kept by the window, so that PrintTree later prints with the same page
  // setup. PrintTree makes it in the same way when setup was never opened.
  if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  TCommandDialog<QPageSetupDialog> dlg(FPrinter.get(), this);
  // The dialog sets the printer up itself; nothing follows it.
  static_cast<void>(dlg.Run());
}

void TTreeViewForm::PrintTree(bool Small) {
  RunGuarded("Oh no! An error occurred when printing the tree image: ", [&] {
    // The printer keeps what Printer Setup chose for this window.
    if (!FPrinter) FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& printer = *FPrinter;
    if (AskPrinter) {
      if (!AskPrinter(printer)) return;
    } else {
      // The dialog works directly on the kept printer, so choices made here also last for the next
      // print.
      TCommandDialog<QPrintDialog> dlg(&printer, this);
      if (!dlg.Answered()) return;
    }
    if (Small)
      Tree()->PrintSmall(printer);
    else
      Tree()->Print(printer);
  });
}

void TTreeViewForm::CopyToClipboard() {
  // The caption is copied only when it is visible and the tree lacks the keyboard focus; in every
  // other case the tree image is copied.
  if (CaptionViewer && CaptionViewer->isVisible() && !Tree()->hasFocus())
    Action("CaptionCopyToClipboardAction")->trigger();
  else
    Tree()->CopyImageToClipboard();
}

// ---- names and groups ----

void TTreeViewForm::ImportGroupNames() {
  const std::string file = OpenFile(*this, "Select a Group Names File", "Text File (*.txt)");
  if (file.empty()) return;
  const TStringList lines = ReadGroupNamesFile(file);
  // A file that yields no lines leaves the present groups as they are.
  if (lines.IsEmpty()) return;
  Tree()->SetGroupInfo(lines);
  Tree()->Refresh();
}

void TTreeViewForm::ImportNameTranslations() {
  const std::string file = OpenFile(*this, "Import Name Translations", "Text File (*.txt);;All Files (*)");
  if (file.empty()) return;
  TStringList lines;
  lines.LoadFromFile(file);
  // The returned count of replaced names goes into the message, so the user also learns when no
  // name matched.
  const int32_t replaced = Tree()->ReplaceTaxaNames(lines);
  Tree()->update();
  Dialogs().ShowMessage(NameTranslationMessage(replaced));
}

void TTreeViewForm::ExportGroupNames() {
  const TStringList lines = GroupNamesExport(*Tree());
  if (lines.IsEmpty()) {
    Dialogs().ShowMessage("No groups have been defined. Nothing to export");
    return;
  }
  ShowText("group_names.txt", lines.ToVector());
}

void TTreeViewForm::LoadTaxonImages() {
  const std::string folder = GuardedExistingDirectory(this).toStdString();
  if (folder.empty()) return;
  LoadTaxonImagesFromFolder(*Tree(), folder);
  Tree()->Refresh();
}

// ---- preferences ----

namespace {
// The fonts the window keeps between runs, by their stored names.
using TFontOf = TTreeFont& (TTreeDrawing::*)() const;
// Pairs a stored key with the getter of the font it belongs to.
struct TStoredFont {
  const char* Key;
  TFontOf Font;
};
// Both restoring and saving loop over this table, so a font added here is kept without further
// code. The keys are what the storage is searched by: changing one makes fonts saved under the old
// key go unread.
constexpr TStoredFont StoredFonts[] = {
    {"otu_font", &TTreeDrawing::OTU_Font},        {"blens_font", &TTreeDrawing::BLensFont},
    {"stats_font", &TTreeDrawing::StatsFont},     {"times_font", &TTreeDrawing::TimesFont},
    {"scale_font", &TTreeDrawing::ScaleFont},     {"charstate_font", &TTreeDrawing::CharStateFont},
    {"caption_font", &TTreeDrawing::CaptionFont}, {"private_font", &TTreeDrawing::PrivateFont},
};

// The call goes through the drawing itself, not a tree box: g++ 12's
// dynamic-type check of a member-pointer call on the derived box reads a
// stack slot instead of the object and reports an overflow that is not there.
TTreeFont& FontOf(const TTreeDrawing& Drawing, TFontOf Font) { return (Drawing.*Font)(); }
}  // namespace

void TTreeViewForm::RestorePreferences() {
  // Created before anything can fail, and its presence is what allows SavePreferences to run.
  FStorage = std::make_unique<TFormStorage>("TTreeViewForm");
  try {
    Action("ActionHideOverlappingTaxa")->setChecked(FStorage->ReadBool("ActionHideOverlappingTaxa.Checked", true));
    // An empty or unreadable value keeps the default font.
    for (const TStoredFont& f : StoredFonts) {
      const std::string css = FStorage->ReadString(f.Key, "");
      if (css.empty()) continue;
      // One stored font is applied to all three boxes, matching SavePreferences, which writes the
      // fonts of OriTree only.
      for (TTreeBox* box : {OriTree, BootTree, VelocronTree}) UpdateFontFromCssString(FontOf(*box, f.Font), css);
    }
    for (TTreeBox* box : {OriTree, BootTree, VelocronTree}) {
      // Guarded box by box, so one unreadable settings file doesn't stop the remaining boxes from
      // loading theirs.
      try {
        box->LoadSessionProperties(TreeBoxSettingsFile(box->GetTreeboxType()));
      } catch (const std::exception&) {
        // A damaged settings file goes; the box keeps its defaults.
        std::error_code ec;
        // The error_code form doesn't throw when the file can't be removed, so the loop goes on.
        std::filesystem::remove(TreeBoxSettingsFile(box->GetTreeboxType()), ec);
      }
    }
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Application Error when restoring tree viewer properties: ") + UserErrorText(E) +
                          ". Some preferences may be reset to defaults");
  }
}

void TTreeViewForm::SavePreferences() {
  // Nothing is saved before preferences were restored, when they are to be ignored, or while the
  // tree is being rooted or calibrated, so those temporary states don't become the defaults.
  // Tree() is checked for null before it is asked.
  if (!FStorage || IgnorePreferences || FModel->JustRootingATree || (Tree() && Tree()->IsDoingCalibrations())) return;
  try {
    FStorage->WriteBool("ActionHideOverlappingTaxa.Checked", Action("ActionHideOverlappingTaxa")->isChecked());
    for (const TStoredFont& f : StoredFonts) FStorage->WriteString(f.Key, CssStringForFont(FontOf(*OriTree, f.Font)));
    FStorage->Save();
    for (TTreeBox* box : {OriTree, BootTree, VelocronTree}) {
      // A box without trees is skipped, which leaves its settings file from an earlier run
      // untouched.
      if (box->NoOfTrees() < 1) continue;
      try {
        box->SaveSessionProperties(TreeBoxSettingsFile(box->GetTreeboxType()));
      } catch (const std::exception&) {
        std::error_code ec;
        // After a failed save the file is dropped, as it may be incomplete; the next start then
        // uses that box's defaults.
        std::filesystem::remove(TreeBoxSettingsFile(box->GetTreeboxType()), ec);
      }
    }
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Application Error when saving tree viewer preferences: ") + UserErrorText(E));
  }
}

}  // namespace zova
