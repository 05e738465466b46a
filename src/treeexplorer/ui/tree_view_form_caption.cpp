// TTreeViewForm: the caption panel and its commands, the status bar and the
// information window.

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <fstream>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "browser/ui/zova_browser_frm.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/zova_switches.h"
#include "editor/ui/editor_form.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"
#include "results/caption_engine/style_sheet.h"
#include "results/summary/analysis_summary.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/tree_view_caption.h"
#include "treeexplorer/ui/tree_info_form.h"
#include "treeexplorer/ui/tree_view_form.h"

namespace zova {

// Builds the caption panel and routes caption text, status text and information pages from the
// model to the window. A refresh renews the tree information first, then has FCaption build the
// HTML and sends it to the docked viewer or, with the panel hidden, to a visible caption window.
// Docking, zooming and opening a caption window pass through that refresh, while saving and
// printing read the docked viewer's document. The information commands fill the pages of
// TreeInfoForm, whose tree length the caption also uses.
void TTreeViewForm::CreateCaptionPanel(QWidget* Parent) {
  FCaptionPanel = new QWidget(Parent);
  FCaptionPanel->setObjectName("CaptionPanel");
  auto* layout = new QVBoxLayout(FCaptionPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  CaptionViewer = new QTextBrowser(FCaptionPanel);
  CaptionViewer->setObjectName("CaptionViewer");
  CaptionViewer->setOpenLinks(false);
  layout->addWidget(CaptionViewer);
}

// Does nothing while the window closes, while a tree is only being rooted, or without an analysis,
// so callers can't rely on new HTML after the call.
void TTreeViewForm::RefreshCaption() {
  if (FormIsClosing || FModel->JustRootingATree || !FModel->AnalysisInfo()) return;
  try {
    // Must come before the caption is built: it sets the TreeLength passed on the next line, and a
    // later call would give the caption the previous tree's length.
    RenewTreeInfo();
    const std::string& html = FCaption->Refresh(ActiveTabName(), TreeInfoForm->TreeLength);
    // isVisibleTo asks whether the panel itself is hidden, so a docked caption is filled even
    // while the whole window is not yet on screen.
    if (FCaptionPanel->isVisibleTo(this) && CaptionViewer)
      CaptionViewer->setHtml(QString::fromStdString(html));
    else if (CaptionWindow && CaptionWindow->isVisible())
      CaptionWindow->LoadHtmlFromString(html);
  } catch (const std::exception& E) {
    if (IsSessionTest) {
      // The self-test run ends on the first caption that fails.
      QCoreApplication::exit(500);
      return;
    }
    Dialogs().ShowMessage(std::string("An application error occurred when refreshing the tree caption: ") +
                          UserErrorText(E));
  }
}

void TTreeViewForm::CaptionDock() {
  // DisableCaption turns the viewer off, and this test is what then refuses docking.
  if (!CaptionViewer || !CaptionViewer->isEnabled()) {
    Dialogs().ShowMessage("Caption not available");
    return;
  }
  FCaptionPanel->show();
  Action("CaptionShowInNewWindowAction")->setChecked(false);
  RefreshCaption();
  // The refresh can return early; the viewer then still gets the last HTML that FCaption holds.
  CaptionViewer->setHtml(QString::fromStdString(FCaption->CaptionHtml()));
}

void TTreeViewForm::CaptionHide() {
  if (!FCaptionPanel->isVisibleTo(this)) return;
  FCaptionPanel->hide();
  Tree()->update();
}

void TTreeViewForm::CaptionShowInNewWindow() {
  RefreshCaption();
  // Tested after the refresh, since a caption never built leaves the HTML empty and there would be
  // nothing to show.
  if (FCaption->CaptionHtml().empty()) {
    Dialogs().ShowMessage("Caption not available");
    return;
  }
  TZovaBrowserFrm* w = GenerateCapViewerForCurrentTree();
  if (!w) return;
  // Hiding the panel also redirects later refreshes: with it hidden, RefreshCaption writes to the
  // visible caption window instead.
  FCaptionPanel->hide();
  Action("CaptionDockInTEAction")->setChecked(false);
  w->LoadHtmlFromString(FCaption->CaptionHtml());
  w->show();
  w->raise();
}

// Keeps one caption window per tree box and makes it on first request. CaptionWindow is set to the
// window of the current tree, which is the one RefreshCaption updates.
TZovaBrowserFrm* TTreeViewForm::GenerateCapViewerForCurrentTree() {
  const std::array<TTreeBox*, 3> boxes{OriTree, BootTree, VelocronTree};
  const auto at = std::find(boxes.begin(), boxes.end(), Tree());
  if (at == boxes.end()) {
    Dialogs().ShowMessage("Current tree not assigned. This is a bug!");
    return CaptionWindow;
  }
  // The position in boxes is the slot number, so with BootTree current the difference is 1 and
  // FCaptionWindows[1] is used. The order of boxes must therefore stay fixed. QPointer turns null
  // when its window is destroyed, which makes the slot free again.
  QPointer<TZovaBrowserFrm>& slot = FCaptionWindows[static_cast<size_t>(at - boxes.begin())];
  if (!slot) {
    TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(bmCaption, this, true);
    w->DocumentTitle = "Caption";
    w->SetTargetDimensions(800, 400);
    // A caption window only hides when closed: it is let go, and the next
    // request makes a new one.
    w->OnWindowClosed = [w](QObject*) { w->deleteLater(); };
    slot = w;
  }
  CaptionWindow = slot;
  return slot;
}

void TTreeViewForm::CaptionZoom(int Delta) {
  // The caption's own style sheet keeps its sizes within its bounds.
  TStyleSheet& sheet = FCaption->Generator().GetStyleSheet();
  // Only the sign of Delta counts: 1 and 5 both enlarge by one step, while 0 and negative values
  // reduce.
  if (Delta > 0)
    sheet.IncrementFontSizes();
  else
    sheet.DecrementFontSize();
  RefreshCaption();
}

void TTreeViewForm::CaptionSaveToText() {
  RunGuarded("Oh no! An error has occurred: ", [this] {
    const std::string file =
        AskSaveFile ? AskSaveFile("Save Caption", "Text Files (*.txt);;All Files (*)", "Caption.txt")
                    : GuardedSaveFileName(this, "Save Caption", "Caption.txt", "Text Files (*.txt);;All Files (*)")
                          .toStdString();
    // An empty name means the user cancelled; the return leaves only the lambda.
    if (file.empty()) return;
    SaveFileReplacing(file, CaptionViewer->toPlainText().toStdString());
    // The saved text opens in the text editor.
    if (OpenTextPage)
      OpenTextPage(file, {});
    else
      OpenFileAndFocus(file, 0, 0);
  });
}

void TTreeViewForm::CaptionPrint() {
  RunGuarded("Application error when printing the caption: ", [this] {
    QPrinter printer(QPrinter::HighResolution);
    if (AskPrinter) {
      if (!AskPrinter(printer)) return;
    } else {
      TCommandDialog<QPrintDialog> dlg(&printer, this);
      if (!dlg.Answered()) return;
    }
    CaptionViewer->document()->print(&printer);
  });
}

void TTreeViewForm::DisableCaption() {
  FCaptionPanel->hide();
  if (CaptionViewer) CaptionViewer->setEnabled(false);
  for (const char* n : {"CaptionDockInTEAction", "CaptionShowInNewWindowAction", "CaptionPrintAction"})
    Action(n)->setEnabled(false);
}

// ---- status bar and information window ----

void TTreeViewForm::ResetStatusBar() {
  // Both bootstrap tabs, Boot and BootConsensus, ask the model for the bootstrap form of the text.
  const TSelectedTab tab = SelectedTab();
  StatusPanel0->setText(
      QString::fromStdString(FModel->StatusBarText(tab == TSelectedTab::Boot || tab == TSelectedTab::BootConsensus)));
}

void TTreeViewForm::RenewTreeInfo() {
  // The parsimony caption reads the length from here.
  TreeInfoForm->TreeLength = static_cast<int32_t>(std::lround(FModel->ParsimonyTreeLength()));
  TreeInfoForm->Pages().DisplayTreeInfo(FModel->TreeInfoRows());
  TreeInfoForm->ApplyUpdates();
}

void TTreeViewForm::RenewBranchInfo() {
  // With the information window switched off the branch rows aren't computed at all.
  if (!Action("ActionInfo")->isChecked()) return;
  TStringList taxa;
  const auto rows = FModel->BranchInfoRows(Action("ActionStatsRangeDisplay")->isEnabled(), taxa);
  TreeInfoForm->Pages().DisplayBranchInfo(rows, taxa);
  TreeInfoForm->ApplyUpdates();
}

void TTreeViewForm::ActionInfoExecute() {
  QAction* info = Action("ActionInfo");
  // The action toggles its check mark itself when triggered from a menu;
  // called directly it is toggled here.
  if (sender() != info) info->setChecked(!info->isChecked());
  if (!info->isChecked()) {
    TreeInfoForm->hide();
    return;
  }
  // Lifted before the pages are filled below.
  TreeInfoForm->Pages().Suspended = false;
  TreeInfoForm->Pages().DisplayGeneralInfo(FModel->MethodInfoLines());
  if (const TAnalysisInfo* a = FModel->AnalysisInfo())
    if (auto* summary = dynamic_cast<const TAnalysisSummary*>(a->AnalysisSummary.get()))
      TreeInfoForm->Pages().DisplayAnalysisInfo(summary->StringsForInfoBox());
  RenewTreeInfo();
  TreeInfoForm->SetPageVisible(TTreeInfoPage::AncState, false);
  TreeInfoForm->SetPageVisible(TTreeInfoPage::AncRate, false);
  TreeInfoForm->SetPageVisible(TTreeInfoPage::Summary, FModel->AnalysisInfo() != nullptr);
  // An index above 0 means something in the tree has the focus, so the branch page opens;
  // otherwise the tree page does. RenewBranchInfo needs the check mark set, which holds at this
  // point.
  if (Tree()->FocusedIndex() > 0) {
    RenewBranchInfo();
    TreeInfoForm->SetActivePage(TTreeInfoPage::Branch);
  } else {
    TreeInfoForm->SetActivePage(TTreeInfoPage::Tree);
  }
  TreeInfoForm->show();
  TreeInfoForm->ApplyUpdates();
}

}  // namespace zova
