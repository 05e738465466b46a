// The calibration editor's tree view commands while the wizard drives it:
// the wizard lends the editor a plain tree box, not a Tree Explorer, so the
// commands act on that box here.

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

#include "common/number_format.h"
#include "divtime/ui/calibration_dlg.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "timewizard/ui/divizezo_wizard_form.h"
#include "treedraw/ui/qt_tree_canvas.h"
#include "treedraw/ui/tree_box.h"

namespace zova {

namespace {

bool WizardTreeNodeFocused(const TTreeBox& Box) {
  return Box.FocusedIndex() > 0 && (Box.NodeFocused() || Box.BranchFocused());
}

// The tree's size and the focused node's branch, for "Show Info".
std::string WizardTreeInfoText(TTreeBox& Box) {
  std::string text = "No. of Taxa: " + std::to_string(Box.NoOfOTUs());
  if (Box.GetIsBranchLength()) text += "\nSum of branch lengths: " + FormatFloatN(Box.GetSBL(Box.GetTreeIndex()), 5);
  if (WizardTreeNodeFocused(Box)) {
    const TpNode n = Box.GetNode(Box.FocusedIndex());
    text += "\nNode: " + std::to_string(n->Index);
    if (n->IsOTU) text += " (" + Box.GetOTUName(n->Index) + ")";
    if (Box.GetIsBranchLength() && n->Anc) text += "\nBranch length: " + FormatFloatN(n->Branch.Length, 5);
  }
  return text;
}

}  // namespace

void TDiviZezoWizardForm::RunCalibrationTreeCommand(const std::string& Command) {
  TTreeBox* box = FCalibrationTree;
  if (!box || box->NoOfOTUs() == 0) return;
  if (Command == "Swap" || Command == "Flip") {
    if (!WizardTreeNodeFocused(*box)) {
      Dialogs().ShowMessage("Please select a node or a branch first");
      return;
    }
    if (Command == "Swap")
      box->FlipCluster();
    else
      box->FlipAllCluster();
  } else if (Command == "Topology") {
    box->SetTopologyOnly(!box->GetTopologyOnly());
  } else if (Command == "NodeIds") {
    box->SetShowNodeIds(!box->GetShowNodeIds());
  } else if (Command == "Find") {
    std::string query;
    if (!FileDialogs().InputQuery("Find Taxon Name", "Taxon name:", query) || query.empty()) return;
    int32_t match = 0;
    if (box->SearchTipNames(query, true, true, true, match) <= 0)
      Dialogs().ShowMessage("No taxon name contains \"" + query + "\"");
  } else if (Command == "Resize") {
    std::string width = std::to_string(box->GetTreeWidth());
    if (!FileDialogs().InputQuery("Manual Resize", "Width of the tree in pixels:", width)) return;
    int32_t value = 0;
    if (!TryStrToInt(width, value) || value < 20) {
      Dialogs().ShowMessage("The width must be a whole number of pixels, 20 or more");
      return;
    }
    box->SetTreeWidth(value);
  } else if (Command == "Info") {
    Dialogs().ShowMessage(WizardTreeInfoText(*box), "Tree Information");
    return;
  } else if (Command == "Copy") {
    box->CopyImageToClipboard();
    return;
  } else if (Command == "AutoSize") {
    FitCalibrationTree();
    return;
  } else if (Command != "Pointer") {
    return;
  }
  box->Refresh();
}

// The tree fitted into the editor's tree panel (the panel holds the tree
// box only: the tool bar stands beside it).
void TDiviZezoWizardForm::FitCalibrationTree() {
  TTreeBox* box = FCalibrationTree;
  if (!box || !FCalibrationDlg || box->NoOfOTUs() == 0) return;
  const QWidget* panel = FCalibrationDlg->TreePanel;
  TCalibrationTreeFitInput in;
  in.Taxa = box->NoOfOTUs();
  in.PanelWidth = panel->contentsRect().width();
  in.PanelHeight = panel->contentsRect().height();
  in.ScrollBarWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  in.TopMargin = box->GetTopMargin();
  in.LeftMargin = box->GetLeftMargin();
  in.ScaleBarHeight = box->ShowScale || box->ShowTimeScale ? box->ScaleBarHeight() : 0;
  in.TreeHeight = box->TreeHeight();
  in.BoxWidth = box->DrawingWidth();
  in.BoxHeight = box->DrawingHeight();
  const QFontMetrics metrics(ToQFont(box->OTU_Font()));
  for (int32_t i = 1; i <= box->NoOfOTUs(); ++i)
    in.WidestName = std::max(in.WidestName, metrics.horizontalAdvance(QString::fromStdString(box->GetOTUName(i))));
  in.PixelsPerOTU = box->GetPixelsPerOTU();
  const TCalibrationTreeFit fit = CalibrationTreeAutoFit(in);
  if (!fit.Changed) return;
  box->SetPixelsPerOTU(fit.PixelsPerOTU);
  if (fit.TreeWidth > 20) box->SetTreeWidth(fit.TreeWidth);
  box->SetAttrIndex();
  box->Refresh();
}

}  // namespace zova
