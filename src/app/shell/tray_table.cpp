/*
 * Maps what a window tells about itself to a button's strip, picture and hint, and keeps no state
 * between calls. GetFormHintAndIconIndex is the main table, tested from top to bottom;
 * TrayHoverHint answers some windows itself and takes the rest from that table. IsTrayForm repeats
 * the Tray rows as a list of its own, so a window that changes strips must be changed in both
 * places.
 */
#include "app/shell/tray_table.h"

#include <fmt/format.h>

#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

namespace {

std::string N(int64_t Value) { return FormatFloatN(static_cast<long double>(Value), 0); }

// Sets Found, so an answer built here means a button. The no-button answers start from a plain
// TTrayEntry, whose Found is false and Picture is -1.
TTrayEntry Entry(TTrayStrip Strip, int32_t Picture, std::string Hint) {
  TTrayEntry e;
  e.Found = true;
  e.Strip = Strip;
  e.Picture = Picture;
  e.Hint = std::move(Hint);
  return e;
}

bool Is(const TTrayWindowFacts& W, const char* Name) { return SameText(W.ClassName, Name); }

}  // namespace

// A picture index counts within its strip: 9 is the Mutation Explorer among the pin-ups but the
// Help Browser in the tray. Pin-up pictures 8 and 10 and tray picture 4 belong to the constants in
// the header, so a new row must not reuse them.
TTrayEntry GetFormHintAndIconIndex(const TTrayWindowFacts& W, bool ExplorersDisabled) {
  using enum TTrayStrip;
  if (Is(W, "TMutationExplorerForm"))
    return Entry(Pinups, 9, fmt::format("Mutation Explorer - {} prediction(s)", W.Count1));
  if (Is(W, "TTreeViewForm")) return Entry(Pinups, 7, fmt::format("Tree Explorer ({} taxa) {}", N(W.Count1), W.Text));
  if (Is(W, "TV_SeqDataExplorer")) {
    // Disabling changes the hint alone; strip and picture stay, so the button keeps its place.
    if (ExplorersDisabled)
      return Entry(Tray, 0,
                   fmt::format("Sequence Data Explorer is disabled because the active data is too large to display "
                               "({} sequences with {} sites)",
                               N(W.Count1), N(W.Count2)));
    return Entry(Tray, 0, fmt::format("Sequence Data Explorer ({} sequences with {} sites)", N(W.Count1), N(W.Count2)));
  }
  if (Is(W, "TAlignEditMainForm")) return Entry(Pinups, 5, fmt::format("Alignment Editor ({} sequences)", N(W.Count1)));
  if (Is(W, "TEditorForm")) return Entry(Pinups, 0, fmt::format("Text Editor ({} documents)", W.Count1));
  if (Is(W, "TDisplayMatrixDlg")) {
    std::string hint;
    // Count1 is taxa and Count2 groups, and a zero part is left out: 12 and 0 give "Matrix Display
    // (12 taxa)". With both zero the button is still made, with an empty hint.
    if (W.Count1 > 0 && W.Count2 > 0)
      hint = fmt::format("Matrix Display ({} taxa with {} groups)", N(W.Count1), N(W.Count2));
    else if (W.Count1 > 0)
      hint = fmt::format("Matrix Display ({} taxa)", N(W.Count1));
    else if (W.Count2 > 0)
      hint = fmt::format("Matrix Display ({} groups)", N(W.Count2));
    return Entry(Pinups, 3, hint);
  }
  if (Is(W, "TTraceEditForm")) return Entry(Pinups, 6, fmt::format("Trace Editor ({} bases)", N(W.Count1)));
  if (Is(W, "TZovaBrowserFrm")) {
    switch (W.BrowserMode) {
      case bmResults:
        return Entry(Pinups, 1, fmt::format("Results Browser ({})", W.Text));
      case bmCaption:
        return Entry(Pinups, 2, "Caption: " + W.Text);
      case bmBrowser:
      case bmDefaultBrowser:
        return Entry(Pinups, 4, W.Text);
      case bmHelpBrowser:
        return Entry(Tray, 9, "Help Browser");
      case bmCitation:
      case bmFileViewer:
        return {};
    }
    return {};
  }
  if (Is(W, "TV_DistDataExplorer")) return Entry(Tray, 2, fmt::format("Distance Data Explorer ({})", N(W.Count1)));
  if (Is(W, "TTreeInputForm")) return Entry(Tray, 3, fmt::format("Tree Input Form ({})", N(W.Count1)));
  if (Is(W, "TCalibrationDlg")) return Entry(Tray, 5, "Calibration Times Editor");
  if (Is(W, "TDiviZezoWizardForm")) return Entry(Tray, 6, "Chronora Wizard");
  if (Is(W, "TAnalysisWizardForm")) return Entry(Tray, 6, "Analysis Wizard");
  if (Is(W, "TZovaInfoForm"))
    return Entry(Tray, 7, "Sequence Data Explorer is disabled because the active data is too large to display");
  if (Is(W, "TRuntimeProgressDlg")) return Entry(Tray, 8, "Progress");
  // Unlike the browser modes that return a bare entry, an unknown class fills Error, so the caller
  // can tell a missing table row from a window meant to have no button.
  TTrayEntry none;
  none.Error = "ZOVA has encountered an error, we could not locate the proper icon for the form: " + W.ClassName;
  return none;
}

bool IsTrayForm(const TTrayWindowFacts& W) {
  // Exact class names, not descendants.
  for (const char* name : {"TV_SeqDataExplorer", "TV_DistDataExplorer", "TTreeInputForm", "TCalibrationDlg",
                           "TAnalysisWizardForm", "TDiviZezoWizardForm", "TZovaInfoForm", "TRuntimeProgressDlg"})
    if (W.ClassName == name) return true;
  // Help is the one browser mode the table puts in the tray strip.
  return W.ClassName == "TZovaBrowserFrm" && W.BrowserMode == bmHelpBrowser;
}

std::string ProgressWindowHint(int32_t Position, const std::string& StatisticalMethod) {
  // The space belongs to the format, so it stays when the method is empty: 5 gives "5% ".
  return fmt::format("{}% ", Position) + StatisticalMethod;
}

std::string TrayHoverHint(const TTrayWindowFacts& W, bool ExplorersDisabled) {
  if (SameText(W.ClassName, "TRuntimeProgressDlg")) return ProgressWindowHint(W.ProgressPosition, W.StatisticalMethod);
  if (Is(W, "TDisplayMatrixDlg")) return fmt::format("Matrix Display ({} taxa)", N(W.Count1));
  if (Is(W, "TZovaBrowserFrm")) {
    if (W.BrowserMode == bmCaption) return fmt::format("Caption: ({})", W.Text);
    // Results and help fall through to the table; the remaining modes show their bare text, even
    // those that get no button there.
    if (W.BrowserMode != bmResults && W.BrowserMode != bmHelpBrowser) return W.Text;
  }
  // The table has hints for these windows, so they must be caught before it is asked.
  for (const char* quiet : {"TCalibrationDlg", "TDiviZezoWizardForm", "TAnalysisWizardForm", "TZovaInfoForm"})
    if (Is(W, quiet)) return {};
  const TTrayEntry e = GetFormHintAndIconIndex(W, ExplorersDisabled);
  return e.Found ? e.Hint : std::string();
}

std::string WindowMenuCaption(const std::string& Hint) {
  // Sixty characters, not bytes: a cut never splits a UTF-8 sequence.
  size_t chars = 0;
  for (size_t i = 0; i < Hint.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted.
    if ((static_cast<unsigned char>(Hint[i]) & 0xC0) == 0x80) continue;
    // The old count is compared, so this fires at the start of the 61st character, and i is where
    // it begins. 61 ASCII letters are cut to 60 bytes, 61 two-byte letters to 120; exactly 60
    // characters come back whole.
    if (chars++ == 60) return Hint.substr(0, i);
  }
  return Hint;
}

}  // namespace zova
