// TZovaForm: the bottom tool bar of help, links and settings, the tool-bar
// toggles of the analysis families, icon sizes for the screen, the display
// and developer settings windows, and the window's kept size and place.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/image_form.h"
#include "app/settings_windows.h"
#include "app/zova_form.h"
#include "common/zova_switches.h"
#include "platform/dialogs.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

// The analysis-family buttons of the top strip and their toggle items.
struct TFamilyToggle {
  // Object name given to the checkable menu item, not text the user sees; the visible text is
  // Caption.
  const char* Item;
  const char* Caption;
  // Must equal the object name of the button on FToolBar1 exactly, since the toggle finds its
  // button by comparing names. A name that matches no widget leaves a toggle that changes nothing.
  const char* Button;
};
// The order here is the order of the items in the toolbar menu, and a new row is enough to get a
// new toggle.
constexpr TFamilyToggle FamilyToggles[] = {
    {"AlignToolMenuItem", "Align", "AlignBtn"},
    {"DataToolMenuItem", "Data", "DataBtn"},
    {"ModelsToolMenuItem", "Models", "ModelsBtn"},
    {"DistanceToolMenuItem", "Distance", "DistanceBtn"},
    {"DiversityToolMenuItem", "Diversity", "DiversityBtn"},
    {"PhylogenyToolMenuItem", "Phylogeny", "PhylogenyBtn"},
    {"UserTreeToolMenuItem", "User Tree", "UserTreeBtn"},
    {"AncestorsToolMenuItem", "Ancestors", "AncestorsBtn"},
    {"SelectionToolMenuItem", "Selection", "SelectionBtn"},
    {"RatesToolMenuItem", "Rates", "RatesBtn"},
    {"ClocksToolMenuItem", "Clocks", "ClocksBtn"},
    {"DiagnoseToolMenuItem", "Diagnose", "DiagnoseBtn"},
};

// Pixel sizes at normal scale; ApplyIconSizes multiplies them by 1 or 2, so the 32 of the top bar
// becomes 64 with large icons.
constexpr int NormalTopIcon = 32, NormalBottomIcon = 24, NormalTrayIcon = 47, NormalPinupIcon = 60;
constexpr int NormalToolsIcon = 44, NormalToolsButtonWidth = 73;

}  // namespace

void TZovaForm::CreateDisplayActions() {
  NewAction(
      "DisplaySettingsAction", "&Display Settings", [this] { DisplaySettingsActionExecute(); },
      "Adjust display settings", "preferences-desktop")
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  NewAction("DevSettingsAction", "&Developer Settings...", [this] { DevSettingsActionExecute(); });
  QAction* dev = NewAction("DeveloperAction", "DeveloperAction", [] {
    Dialogs().ShowMessage(
        "You have accessed a feature in ZOVA that is only available for developers. The action has therefore been "
        "aborted");
  });
  dev->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
  // Starts disabled, which also silences its shortcut; InitDeveloperMessage enables it when
  // IsDeveloper is set.
  dev->setEnabled(false);
  // Qt fires a shortcut only for an action that belongs to a widget. This one is put in no menu or
  // bar here, so the window itself has to hold it.
  addAction(dev);
}

void TZovaForm::CreateBottomToolBar() {
  FBottomToolbar = new QToolBar(QStringLiteral("Help and settings"), this);
  FBottomToolbar->setObjectName(QStringLiteral("BottomToolbar"));
  FBottomToolbar->setMovable(false);
  // Built at normal size whatever FUseLargeIconSize says; a later ApplyIconSizes brings the bar to
  // the chosen scale.
  FBottomToolbar->setIconSize(QSize(NormalBottomIcon, NormalBottomIcon));
  FBottomToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  addToolBar(Qt::BottomToolBarArea, FBottomToolbar);
  // Puts the break before this bar, so it starts a row of its own instead of sharing one with
  // another bar of the bottom area.
  insertToolBarBreak(FBottomToolbar);

  // Adds a button whose single click opens Menu at once. QToolButton does not take ownership of
  // its menu, which is why the menus made below have the form as parent. The button is returned
  // for callers that set more on it, as the Preferences one does with its tool tip.
  auto dropDown = [this](const char* Name, const char* Caption, const char* Icon, QMenu* Menu) {
    auto* b = new QToolButton(FBottomToolbar);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(QString::fromLatin1(Caption));
    b->setIcon(TImageForm::ThemeIcon(Icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setMenu(Menu);
    FBottomToolbar->addWidget(b);
    return b;
  };
  auto* help = new QMenu(this);
  help->setObjectName(QStringLiteral("HelpDocsPopupMenu"));
  AddSettingsToPopupMenu(help);
  for (const char* a : {"DisplayHelpContentsAction", "FirstTimeUserAction", "TutorialAction", "OnlineManualAction",
                        "ZovaPrototyperOnlineManualAction", "AskZovaAssistantAction", "AboutWindowAction"})
    help->addAction(Action(a));
  dropDown("HelpBtn", "Help", "help-browser", help);
  for (const char* a : {"ExamplesBtn", "CitationBtn", "BugReportBtn", "UpdatesBtn"}) {
    FBottomToolbar->addAction(Action(a));
    // The bar makes the button for a plain action itself, so it can be named only after addAction,
    // through widgetForAction. Action and button then share one name.
    if (QWidget* w = FBottomToolbar->widgetForAction(Action(a))) w->setObjectName(QString::fromLatin1(a));
  }
  auto* links = new QMenu(this);
  links->setObjectName(QStringLiteral("LinksPopupMenu"));
  AddSettingsToPopupMenu(links);
  for (const char* a : {"ZOVAWebsiteAction", "ChronoraWebsiteAction", "NodeTimeAction", "TimelineAction",
                        "DivizezoAction", "ShowWebBrowserAction"})
    links->addAction(Action(a));
  dropDown("LinksBtn", "Links", "applications-internet", links);

  FToolbarPopupMenu = new QMenu(this);
  FToolbarPopupMenu->setObjectName(QStringLiteral("ToolbarPopupMenu"));
  AddSettingsToPopupMenu(FToolbarPopupMenu);
  for (const TFamilyToggle& t : FamilyToggles) {
    QAction* item = FToolbarPopupMenu->addAction(QString::fromLatin1(t.Caption));
    item->setObjectName(QString::fromLatin1(t.Item));
    item->setCheckable(true);
    // Checked before the connect below, so building the menu does not run the handler.
    item->setChecked(true);
    const QString button = QString::fromLatin1(t.Button);
    // The button goes and comes with its toggle; its commands stay in the main menu.
    connect(item, &QAction::toggled, this, [this, button](bool On) {
      // Visibility is set on the action because a QToolBar ignores show and hide on widgets added
      // to it. Unchecking "Data", for example, looks for the widget named "DataBtn" and hides its
      // action. The bar is searched at each toggle, so buttons added to it after this menu was
      // built are found too.
      for (QAction* a : FToolBar1->actions())
        if (QWidget* w = FToolBar1->widgetForAction(a); w && w->objectName() == button) a->setVisible(On);
    });
  }
  FToolbarPopupMenu->addSeparator();
  // The same action that CreateDisplayActions registers under this name, so that method has to run
  // first.
  FToolbarPopupMenu->addAction(Action("DisplaySettingsAction"));
  dropDown("ToolbarBtn", "Toolbar", "preferences-system", FToolbarPopupMenu);
  QToolButton* prefs = dropDown("PreferencesBtn", "Preferences", "preferences-other", FPreferencesMenu);
  prefs->setToolTip(QStringLiteral("Preferences of questions and of usage data collection"));
  CreateBottomLinks();

  FDeveloperLabel = new QLabel(QStringLiteral("NOTICE: This version is for in-house use only. Please DO NOT "
                                              "distribute this version to unauthorized parties."),
                               this);
  FDeveloperLabel->setObjectName(QStringLiteral("DeveloperLabel"));
  FDeveloperLabel->setWordWrap(true);
  FDeveloperLabel->setStyleSheet(QStringLiteral("color: #800000;"));
  statusBar()->addWidget(FDeveloperLabel);
  // Comes last because it needs the label in place; it decides whether the label just added to the
  // status bar shows.
  InitDeveloperMessage();
}

// Brings the notice, the developer shortcut and the clock calibration command in line with
// IsDeveloper. It can be called again after the switch changes, and each target is tested for
// null, so it does not depend on all of them having been created.
void TZovaForm::InitDeveloperMessage() {
  if (FDeveloperLabel) FDeveloperLabel->setVisible(IsDeveloper);
  if (QAction* a = Action("DeveloperAction")) a->setEnabled(IsDeveloper);
  if (QAction* a = Action("CalibrateClockAction")) a->setVisible(IsDeveloper);
}

// ---- Icon sizes ----

void TZovaForm::ApplyIconSizes() {
  // One factor for all bars. Bars that do not exist yet are skipped, so the setters may be called
  // before the window is complete.
  const int f = FUseLargeIconSize ? 2 : 1;
  if (FToolBar1) FToolBar1->setIconSize(QSize(NormalTopIcon * f, NormalTopIcon * f));
  if (FBottomToolbar) FBottomToolbar->setIconSize(QSize(NormalBottomIcon * f, NormalBottomIcon * f));
  if (FTrayToolbar) FTrayToolbar->setIconSize(QSize(NormalTrayIcon * f, NormalTrayIcon * f));
  if (FPinupsToolbar) FPinupsToolbar->setIconSize(QSize(NormalPinupIcon * f, NormalPinupIcon * f));
  // The outside-tools column grows with its pictures.
  if (FToolsColumn) {
    FToolsColumn->setIconSize(QSize(NormalToolsIcon * f, NormalToolsIcon * f));
    for (QToolButton* b : FToolsColumn->findChildren<QToolButton*>()) {
      b->setIconSize(FToolsColumn->iconSize());
      // The minimum grows with the picture: 73 by 44 at normal size, 146 by 88 with large icons.
      b->setMinimumSize(NormalToolsButtonWidth * f, NormalToolsIcon * f);
    }
  }
  // Buttons added as widgets (the drop-down families) do not follow the bar's icon size by themselves.
  for (QToolBar* bar : {FToolBar1, FBottomToolbar}) {
    if (!bar) continue;
    for (QToolButton* b : bar->findChildren<QToolButton*>()) {
      b->setIconSize(bar->iconSize());
      // The width applies to the top bar only and is not multiplied by the icon factor; zero or
      // less sets no minimum.
      if (bar == FToolBar1 && FButtonWidth > 0) b->setMinimumWidth(FButtonWidth);
      // Tells the layout that the button's size hint has changed, so that the bar makes room for
      // it.
      b->updateGeometry();
    }
  }
  // The logo doubles only when large icons and stretching are both on: 160 then, 80 in the other
  // three cases.
  if (auto* logo = findChild<QLabel*>(QStringLiteral("ZovaLogoImg")))
    logo->setPixmap(TImageForm::DrawLogo(FStretchIcons ? 80 * f : 80));
  update();
}

void TZovaForm::SetUseLargeIconSize(bool Value) {
  // An unchanged value returns early, which spares a pass over all the bars and a redraw of the
  // logo.
  if (Value == FUseLargeIconSize) return;
  FUseLargeIconSize = Value;
  ApplyIconSizes();
}

void TZovaForm::SetStretchIcons(bool Value) {
  if (Value == FStretchIcons) return;
  FStretchIcons = Value;
  ApplyIconSizes();
}

// Both settings drive one flag; the last one set wins.
void TZovaForm::SetProportionalIcons(bool Value) {
  if (Value == FProportionalIcons) return;
  FProportionalIcons = Value;
  FStretchIcons = Value;
  ApplyIconSizes();
}

void TZovaForm::SetButtonWidth(int32_t Value) {
  if (Value == FButtonWidth) return;
  FButtonWidth = Value;
  ApplyIconSizes();
}

void TZovaForm::CheckForHighDPI() {
  const QScreen* s = screen();
  if (!s) return;
  // Font scaling and pixel ratio are multiplied, with the font part held at 1 or more. 144 dpi at
  // ratio 1 gives 1.5, and 72 dpi at ratio 2 gives 2.0 rather than 1.5.
  const double scale = std::max(1.0, s->logicalDotsPerInch() / 96.0) * s->devicePixelRatio();
  // Strictly above 1.25, with a small margin for rounding: 120 dpi at ratio 1 gives exactly 1.25
  // and keeps the current icons. Lower scales change nothing, so this never turns large icons off.
  if (scale > 1.25 + 1e-12) {
    SetUseLargeIconSize(true);
    // Keeps the logo at 80 while the icons double.
    SetStretchIcons(false);
  }
}

// ---- Settings windows ----

void TZovaForm::DisplaySettingsActionExecute() {
  // Made at the first use and then shown again, with the main window as its parent.
  if (!FDisplaySettings) FDisplaySettings = new TDisplaySettingsForm(this);
  FDisplaySettings->show();
  // show does nothing for a window that is already visible, so raise brings it out from behind
  // others.
  FDisplaySettings->raise();
}

void TZovaForm::DevSettingsActionExecute() {
  if (!FDevSettings) FDevSettings = new TDeveloperSettingsDlg(this);
  FDevSettings->show();
  FDevSettings->raise();
}

// Null until the display settings have been opened once, so callers must test it.
TDisplaySettingsForm* TZovaForm::DisplaySettingsWindow() const { return FDisplaySettings; }

TDeveloperSettingsDlg* TZovaForm::DeveloperSettingsWindow() const { return FDevSettings; }

// ---- Size and place ----

void TZovaForm::SaveWindowProperties() { SaveWindowGeometry(*this, "TZovaForm"); }

// Must use the same key as SaveWindowProperties, or the kept size and place would not be found.
void TZovaForm::RestoreWindowProperties() { RestoreWindowGeometry(*this, "TZovaForm"); }

}  // namespace zova
