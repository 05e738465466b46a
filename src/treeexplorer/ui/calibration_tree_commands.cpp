/*
 * Turns a command word into a change of the tree box, and fits the tree into its panel. A fit
 * gathers its measurements into one TCalibrationTreeFitInput, lets the calculation functions work
 * on those numbers alone, and writes the answer back as a tree width or a number of pixels per
 * taxon. SetAttrIndex then has to run before Refresh, so that the repaint uses the new sizes.
 * Mouse releases take another path: they pass the box's focus on to the editor and may open its
 * menu.
 */
#include "treeexplorer/ui/calibration_tree_commands.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "common/number_format.h"
#include "divtime/calibration_editor.h"
#include "divtime/chronora_lookups.h"
#include "divtime/ui/calibration_dlg.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "treedraw/ui/tree_box.h"

namespace zova {

namespace {

// A positive index is not enough: the box must also report that a node or a branch holds the
// focus.
bool CalibrationTreeNodeFocused(const TTreeBox& Box) {
  return Box.FocusedIndex() > 0 && (Box.NodeFocused() || Box.BranchFocused());
}

// The tree's size and the focused node's branch, for "Show Info".
std::string CalibrationTreeInfoText(TTreeBox& Box) {
  std::string text = "No. of Taxa: " + std::to_string(Box.NoOfOTUs());
  if (Box.GetIsBranchLength()) text += "\nSum of branch lengths: " + FormatFloatN(Box.GetSBL(Box.GetTreeIndex()), 5);
  if (CalibrationTreeNodeFocused(Box)) {
    const TpNode n = Box.GetNode(Box.FocusedIndex());
    text += "\nNode: " + std::to_string(n->Index);
    if (n->IsOTU) text += " (" + Box.GetOTUName(n->Index) + ")";
    // A node without an ancestor, such as the root, gets no branch line.
    if (Box.GetIsBranchLength() && n->Anc) text += "\nBranch length: " + FormatFloatN(n->Branch.Length, 5);
  }
  return text;
}

// These are values of the moment, so the input has to be gathered again after the box or the panel
// changes.
TCalibrationTreeFitInput CalibrationTreeFitInputOf(TTreeBox& Box, const QWidget& Panel) {
  TCalibrationTreeFitInput in;
  in.Taxa = Box.NoOfOTUs();
  in.PanelWidth = Panel.contentsRect().width();
  in.PanelHeight = Panel.contentsRect().height();
  in.ScrollBarWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  in.TopMargin = Box.GetTopMargin();
  in.LeftMargin = Box.GetLeftMargin();
  // The condition groups as (ShowScale || ShowTimeScale) ? height : 0, so either scale reserves
  // the room.
  in.ScaleBarHeight = Box.ShowScale || Box.ShowTimeScale ? Box.ScaleBarHeight() : 0;
  in.TreeHeight = Box.TreeHeight();
  in.BoxWidth = Box.DrawingWidth();
  in.BoxHeight = Box.DrawingHeight();
  in.WidestName = Box.LargestWidthOfOTUNames();
  in.PixelsPerOTU = Box.GetPixelsPerOTU();
  return in;
}

}  // namespace

// A branch that reaches the end of the chain is repainted by the final Refresh. One that returns
// early has changed nothing to repaint or, like AutoSize, leaves the repaint to the function it
// calls. "Pointer" matches no branch and only repaints.
void RunCalibrationTreeCommand(TTreeBox& Box, const QWidget& Panel, const std::string& Command) {
  if (Box.NoOfOTUs() == 0) return;
  if (Command == "Swap" || Command == "Flip") {
    if (!CalibrationTreeNodeFocused(Box)) {
      Dialogs().ShowMessage("Please select a node or a branch first");
      return;
    }
    if (Command == "Swap")
      Box.FlipCluster();
    else
      Box.FlipAllCluster();
  } else if (Command == "Topology") {
    Box.SetTopologyOnly(!Box.GetTopologyOnly());
  } else if (Command == "NodeIds") {
    Box.SetShowNodeIds(!Box.GetShowNodeIds());
  } else if (Command == "Find") {
    std::string query;
    if (!FileDialogs().InputQuery("Find Taxon Name", "Taxon name:", query) || query.empty()) return;
    int32_t match = 0;
    if (Box.SearchTipNames(query, true, true, true, match) <= 0)
      Dialogs().ShowMessage("No taxon name contains \"" + query + "\"");
  } else if (Command == "Resize") {
    std::string width = std::to_string(Box.GetTreeWidth());
    if (!FileDialogs().InputQuery("Manual Resize", "Width of the tree in pixels:", width)) return;
    int32_t value = 0;
    // 19 is refused and 20 accepted; text that is no whole number gets the same message and leaves
    // the width alone.
    if (!TryStrToInt(width, value) || value < 20) {
      Dialogs().ShowMessage("The width must be a whole number of pixels, 20 or more");
      return;
    }
    Box.SetTreeWidth(value);
  } else if (Command == "Info") {
    Dialogs().ShowMessage(CalibrationTreeInfoText(Box), "Tree Information");
    return;
  } else if (Command == "Copy") {
    Box.CopyImageToClipboard();
    return;
  } else if (Command == "AutoSize") {
    FitCalibrationTreeToPanel(Box, Panel);
    return;
  } else if (Command == "AutoSizeHorizontally" || Command == "AutoSizeVertically") {
    // A tree style that cannot be fitted in one direction yields a text to show; an empty text
    // means go ahead.
    if (const std::string refusal = CalibrationTreeDirectionalFitRefusal(Box.GetTreeStyle()); !refusal.empty()) {
      Dialogs().ShowMessage(refusal);
      return;
    }
    TCalibrationTreeFitInput in = CalibrationTreeFitInputOf(Box, Panel);
    if (Command == "AutoSizeHorizontally") {
      Box.SetTreeWidth(std::max(20, CalibrationTreeHorizontalFitWidth(in)));
    } else {
      // The scale bar takes no height in a topology-only view, so its room goes to the taxa.
      if (Box.GetTopologyOnly()) in.ScaleBarHeight = 0;
      Box.SetPixelsPerOTU(CalibrationTreeVerticalFitPixels(in));
    }
    Box.SetAttrIndex();
  } else if (Command != "Pointer") {
    return;
  }
  Box.Refresh();
}

// The order matters: a right click moves the focus first, so the index handed to the editor is
// already the new one.
void CalibrationTreeMouseUp(TTreeBox& Box, TCalibrationDlg& Dlg, Qt::MouseButton Button, int32_t X, int32_t Y) {
  if (Button == Qt::RightButton) Box.FocusOnPoint(TPoint{X, Y});
  TCalibrationEditor& editor = Dlg.Editor();
  editor.FocusedNodeChanged(Box.FocusedIndex());
  if (!editor.IsTipDates()) editor.Chronora().NodeFocusedChangeNotify();
  Box.Refresh();
  // The menu opens once the release is handled: opened inside it, the
  // popup could not take the pointer and closed at once.
  if (Button == Qt::RightButton) {
    // The dialog may be gone before the queued call runs, hence the guarded pointer. The screen
    // position is worked out now, and the hold lives inside the closure until that is destroyed.
    QPointer<TCalibrationDlg> dlg(&Dlg);
    const QPoint at = Box.mapToGlobal(QPoint(X, Y));
    QTimer::singleShot(0, &Dlg, [dlg, at, Hold = TDataChangeHold()] {
      if (dlg) dlg->ShowTreeContextMenu(at);
    });
  }
}

void FitCalibrationTreeToPanel(TTreeBox& Box, const QWidget& Panel) {
  if (Box.NoOfOTUs() == 0) return;
  const TCalibrationTreeFit fit = CalibrationTreeAutoFit(CalibrationTreeFitInputOf(Box, Panel));
  if (!fit.Changed) return;
  Box.SetPixelsPerOTU(fit.PixelsPerOTU);
  // A proposed width of 20 or less is dropped and the current one stays.
  if (fit.TreeWidth > 20) Box.SetTreeWidth(fit.TreeWidth);
  Box.SetAttrIndex();
  Box.Refresh();
  // The rule's margins leave much of a narrow panel empty (a quarter of it
  // used): the drawing, its labels and group captions included, is widened
  // or narrowed to the panel's visible width, less a vertical scroll bar and
  // a small gap.
  constexpr int32_t Gap = 8;
  const int32_t visible =
      Panel.contentsRect().width() - QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) - Gap;
  for (int step = 0; step < 3; ++step) {
    // Only the difference is added, since labels keep their size while the branches stretch. With
    // 576 visible, a tree width of 400 and a drawing of 500, the new width is 400 + 576 - 500 =
    // 476. Should the drawing not follow exactly, up to three passes close in on the target,
    // stopping once the width no longer changes.
    const int32_t width = std::max(20, Box.GetTreeWidth() + visible - Box.DrawingWidth());
    if (width == Box.GetTreeWidth()) break;
    Box.SetTreeWidth(width);
    Box.SetAttrIndex();
    Box.Refresh();
  }
}

void FitCalibrationTreeLabels(TTreeBox& Box, const QWidget& Panel) {
  if (Box.NoOfOTUs() == 0) return;
  const int32_t width = CalibrationTreeWidthForLabels(CalibrationTreeFitInputOf(Box, Panel), Box.GetTreeWidth());
  if (width != Box.GetTreeWidth()) Box.SetTreeWidth(width);
  // The labels' new widths make the drawing's extent.
  Box.SetAttrIndex();
  Box.Refresh();
}

}  // namespace zova
