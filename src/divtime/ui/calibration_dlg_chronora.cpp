// The divergence-time service in the calibration editor's window: its
// commands, their menu, the tree's context menu, and the two service
// windows, made on first use and kept (hidden, not destroyed) for the
// window's lifetime.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "divtime/chronora_lookups.h"
#include "divtime/ui/calibration_dlg.h"
#include "divtime/ui/chronora_search_dlg.h"
#include "divtime/ui/chronora_search_frame.h"

namespace zova {

// The handlers and the three callbacks below keep L by reference, so the object behind
// FEditor.Chronora() has to outlive the actions. The AddAction calls come before the menu is
// filled because the loop fetches each command by its name.
void TCalibrationDlg::CreateChronoraTools() {
  TChronoraLookups& L = FEditor.Chronora();
  AddAction(
      "ChronoraNameSearchAction", "Map NCBI ID", [&L] { L.ChronoraNameSearchActionExecute(); },
      "Search the Chronora database for the selected name");
  AddAction(
      "ChronoraTimeSearchAction", "Fetch Time from Chronora", [&L] { L.ChronoraTimeSearchActionExecute(); },
      "Search the Chronora database for an estimated divergence time");
  AddAction(
      "EditNcbiIdAction", "Set/Edit NCBI Id", [&L] { L.EditNcbiIdActionExecute(); },
      "Manually enter/edit the NCBI ID for the selected taxon");
  AddAction(
      "ClearNameMapAction", "Clear Mapped Name", [&L] { L.ClearNameMapActionExecute(); },
      "Remove the taxon name search result from the selected taxon");
  AddAction(
      "ClearAllMappedNamesAction", "Clear All Mapped Names", [&L] { L.ClearAllMappedNamesActionExecute(); },
      "Remove all name mappings");
  FChronoraMenu = menuBar()->addMenu(QStringLiteral("Ch&ronora"));
  for (const char* n : {"ChronoraNameSearchAction", "ChronoraTimeSearchAction", "EditNcbiIdAction",
                        "ClearNameMapAction", "ClearAllMappedNamesAction"})
    FChronoraMenu->addAction(Action(n));
  // Enabling is worked out just before the menu drops down, so changes of the focus or of the
  // mapped names need not refresh it.
  connect(FChronoraMenu, &QMenu::aboutToShow, this, [this] { UpdateChronoraMenu(); });

  // A tool window is made at the first request and only if its search object exists; later
  // requests reuse the same window. The window is its parent, which also frees it.
  L.ShowTool = [this, &L](TChronoraTool Tool, TChronoraPlacement Where) {
    QWidget* w = nullptr;
    if (Tool == TChronoraTool::SearchDlg) {
      if (!FChronoraSearchDlg && L.NameSearch()) FChronoraSearchDlg = new TChronoraSearchDlg(*L.NameSearch(), this);
      w = FChronoraSearchDlg;
    } else {
      if (!FChronoraCalibrationDlg && L.TimeSearch())
        FChronoraCalibrationDlg = new TChronoraCalibrationDlg(*L.TimeSearch(), this);
      w = FChronoraCalibrationDlg;
    }
    // Nothing to show: the search object is not there and no window was made earlier.
    if (!w) return;
    // Positions are offsets from the editor's outer frame. With the frame at left 100, top 50 and
    // 900 wide, BelowEditor gives (140, 350); for a tool 400 wide, EditorRight gives x = 100 + 900
    // - 400 + 30 = 630, so it sticks out about 30 pixels on the right.
    const QRect g = frameGeometry();
    switch (Where) {
      case TChronoraPlacement::BelowEditor:
        w->move(g.left() + 40, g.top() + 300);
        break;
      case TChronoraPlacement::EditorRight:
        w->move(g.left() + g.width() - w->width() + 30, g.top() + 300);
        break;
      case TChronoraPlacement::NearEditor:
        w->move(g.left() + 25, g.top() + 150);
        break;
      // The tool stays where it is, for instance where the user dragged it.
      case TChronoraPlacement::Own:
        break;
    }
    w->show();
    // show() does nothing for a window already visible, so raise() brings a covered one to the
    // front.
    w->raise();
  };
  // Hiding a tool that was never made does nothing.
  L.HideTool = [this](TChronoraTool Tool) {
    if (QWidget* w = Tool == TChronoraTool::SearchDlg ? static_cast<QWidget*>(FChronoraSearchDlg)
                                                      : static_cast<QWidget*>(FChronoraCalibrationDlg))
      w->hide();
  };
  L.ToolShown = [this](TChronoraTool Tool) {
    const QWidget* w = Tool == TChronoraTool::SearchDlg ? static_cast<QWidget*>(FChronoraSearchDlg)
                                                        : static_cast<QWidget*>(FChronoraCalibrationDlg);
    // A tool not yet made counts as not shown.
    return w && w->isVisible();
  };
}

// The actions are shared by the menu bar and the tree's context menu, so the state set here holds
// for both until the next call.
void TCalibrationDlg::UpdateChronoraMenu() {
  const TChronoraMenuState m = FEditor.Chronora().MenuState();
  Action("ChronoraNameSearchAction")->setEnabled(m.MapName);
  Action("EditNcbiIdAction")->setEnabled(m.EditId);
  Action("ChronoraTimeSearchAction")->setEnabled(m.FetchTime);
  Action("ClearNameMapAction")->setEnabled(m.ClearName);
  Action("ClearAllMappedNamesAction")->setEnabled(m.ClearAll);
}

// The menu is built anew for each call from one reading of the editor's state, and the call
// returns only after the menu has closed.
void TCalibrationDlg::ShowTreeContextMenu(const QPoint& At) {
  const TCalibrationTreeMenuState m = FEditor.TreeMenuState();
  const bool tips = FEditor.IsTipDates();
  QMenu Menu(this);
  Menu.setObjectName(QStringLiteral("TreePopupMenu"));
  if (!tips) {
    QMenu* create = Menu.addMenu(QStringLiteral("&Create Calibration"));
    create->setEnabled(m.CreateCalibration);
    struct TKind {
      TCalibrationMenuKind Kind;
      const char* Caption;
    };
    constexpr TKind kinds[] = {{TCalibrationMenuKind::Normal, "&Normal Distribution"},
                               {TCalibrationMenuKind::LogNormal, "&Log-normal Distribution"},
                               {TCalibrationMenuKind::Exponential, "&Exponential Distribution"},
                               {TCalibrationMenuKind::Uniform, "&Uniform Distribution"},
                               {TCalibrationMenuKind::MinTime, "M&in Time Only"},
                               {TCalibrationMenuKind::MaxTime, "M&ax Time Only"},
                               {TCalibrationMenuKind::FixedTime, "Fixed &Time"}};
    for (const TKind& k : kinds) {
      // Copied so that the handler holds the kind itself, not a reference to the loop's table.
      const TCalibrationMenuKind kind = k.Kind;
      create->addAction(QString::fromUtf8(k.Caption), this, [this, kind] { FEditor.CalibrateSelectedNode(kind); });
    }
    // The menu does not own the window's actions; they outlive it, and so does the enabled state
    // set on them here.
    Menu.addAction(Action("TreeEditCalibrationAction"));
    Action("TreeEditCalibrationAction")->setEnabled(m.EditCalibration);
  } else {
    Menu.addAction(Action("TreeCreateTipDateAction"));
    Action("TreeCreateTipDateAction")->setEnabled(m.CreateTipDate);
  }
  Menu.addAction(Action("TreeDeleteCalibrationAction"));
  Action("TreeDeleteCalibrationAction")->setEnabled(m.DeleteCalibration);
  if (!tips) {
    // The aboutToShow handler belongs to the menu bar's menu, so this menu has to refresh the
    // service commands itself.
    UpdateChronoraMenu();
    Menu.addSeparator();
    for (const char* n : {"ChronoraNameSearchAction", "ChronoraTimeSearchAction", "EditNcbiIdAction",
                          "ClearNameMapAction", "ClearAllMappedNamesAction"})
      Menu.addAction(Action(n));
  }
  Menu.addSeparator();
  for (const char* n : {"ViewInfoAction", "ViewSwapAction", "ViewFlipAction", "ViewFindAction", "ViewAutoSizeAction",
                        "ViewResizeAction", "ViewPointerAction"})
    Menu.addAction(Action(n));
  Action("ViewInfoAction")->setEnabled(m.ShowInfo);
  if (OnTreeMenu) OnTreeMenu(Menu);
  Menu.exec(At);
  // The info command was switched off only for this focus; it is shared with the window and must
  // not stay disabled after the menu closes.
  Action("ViewInfoAction")->setEnabled(true);
}

}  // namespace zova
