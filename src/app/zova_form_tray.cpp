// TZovaForm: the window tray. Every window that announces itself gets a
// button in the tray strip (data windows, wizards, progress) or the pin-up
// strip (all others) with a picture and hint from the tray table; the same
// list fills each window's Windows menu. The pin-up strip also carries the
// drop-down buttons of outside-program results.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "app/image_form.h"
#include "app/shell/tray_table.h"
#include "app/zova_form.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/zova_info_form.h"

namespace zova {

namespace {

// Keeps the list of open windows in the two toolbars themselves: a button holds its window in a
// dynamic property, and lookups and menus walk the bars' actions. Adding a window reads its facts,
// takes picture and hint from the tray table, picks the strip and places the button. Hovering,
// clicking and building the Windows menu go back from button to window through that property. A
// button belongs to its toolbar action, so removal deletes the action.
constexpr char OwnerProperty[] = "TrayOwner";

// Pictures of the two strips, by the tray table's index.
const char* const TrayPictures[] = {"format-justify-fill",
                                    "",
                                    "accessories-calculator",
                                    "applications-graphics",
                                    "window-close",
                                    "appointment-new",
                                    "applications-engineering",
                                    "dialog-information",
                                    "system-run",
                                    "help-browser"};
// The position is the picture number, and the two arrays number differently: 3 is
// applications-graphics in the tray but accessories-calculator here.
const char* const PinupPictures[] = {
    "accessories-text-editor", "emblem-documents", "insert-text",           "accessories-calculator", "web-browser",
    "format-justify-fill",     "media-record",     "applications-graphics", "applications-science",   "dialog-warning",
    "applications-science"};

// Gives an empty icon for an index below zero or past the strip's array. TrayPictures has ten
// entries, so 9 gives help-browser and 10 gives no picture.
QIcon PictureOf(TTrayStrip Strip, int32_t Index) {
  if (Index < 0) return {};
  if (Strip == TTrayStrip::Tray)
    return Index < static_cast<int32_t>(std::size(TrayPictures)) ? TImageForm::ThemeIcon(TrayPictures[Index]) : QIcon();
  return Index < static_cast<int32_t>(std::size(PinupPictures)) ? TImageForm::ThemeIcon(PinupPictures[Index]) : QIcon();
}

QObject* OwnerOf(const QObject* Button) { return Button ? Button->property(OwnerProperty).value<QObject*>() : nullptr; }

// Refreshes a button's hint from its window when the mouse comes over it.
class THoverHint : public QObject {
 public:
  // Disabled is a callback, not a value, so the hint follows the flag as it stands when the mouse
  // arrives. The filter is a child of the button and goes with it.
  THoverHint(QObject* Parent, std::function<bool()> Disabled) : QObject(Parent), FDisabled(std::move(Disabled)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // An event filter runs before the button handles the event, so on ToolTip the new text is set
    // before the tip is shown.
    if (Event->type() == QEvent::Enter || Event->type() == QEvent::ToolTip) {
      try {
        if (auto* owner = qobject_cast<QWidget*>(OwnerOf(Watched))) {
          const std::string hint = TrayHoverHint(TrayFactsOf(owner), FDisabled());
          if (!QString::fromStdString(hint).trimmed().isEmpty())
            static_cast<QWidget*>(Watched)->setToolTip(QString::fromStdString(hint));
        }
      } catch (const std::exception& e) {
        Dialogs().ShowMessage(std::string("Application error when calling TrayToobarButtonMouseMove: ") +
                              UserErrorText(e));
      }
    }
    return false;
  }

 private:
  std::function<bool()> FDisabled;
};

QString MenuText(const std::string& Caption) {
  // A "&" in a hint is text, not an accelerator.
  return QString::fromStdString(Caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

void TZovaForm::TrayRequest(QWidget* Form, bool Add) {
  try {
    if (Add)
      AddWindowToTray(Form, true);
    else
      RemoveWindowFromTray(Form);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error in the OnIdle function: ") + UserErrorText(e));
  }
}

// The zova:: prefix picks the free function; without it the name would find this method, which
// takes a widget and not facts.
bool TZovaForm::IsTrayForm(QWidget* Form) const { return Form && zova::IsTrayForm(TrayFactsOf(Form)); }

// Picture and Hint are written only on success. On false they keep what the caller put there, and
// a table error, if there was one, has already been shown.
bool TZovaForm::GetFormHintAndIconIndex(QWidget* Form, int32_t& Picture, std::string& Hint) const {
  try {
    const TTrayEntry e = zova::GetFormHintAndIconIndex(TrayFactsOf(Form), FExplorersDisabled);
    if (!e.Found) {
      if (!e.Error.empty()) Dialogs().ShowMessage(e.Error);
      return false;
    }
    Picture = e.Picture;
    Hint = e.Hint;
    return true;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not list the window"));
    return false;
  }
}

// Compares owner pointers. Actions whose widget is not a QToolButton are passed over, and so is
// the close-data button.
QToolButton* TZovaForm::FindButtonIn(QToolBar* Bar, QWidget* Owner) const {
  for (QAction* a : Bar->actions()) {
    auto* b = qobject_cast<QToolButton*>(Bar->widgetForAction(a));
    if (b && b != FCloseDataBtn && OwnerOf(b) == Owner) return b;
  }
  return nullptr;
}

QToolButton* TZovaForm::WindowButtonInTray(QWidget* Form) const {
  try {
    if (!Form) return nullptr;
    // A tray window missing from the tray strip is still looked for among the pin-ups, so a miss
    // here is not yet the answer.
    if (IsTrayForm(Form))
      if (QToolButton* b = FindButtonIn(FTrayToolbar, Form)) return b;
    return FindButtonIn(FPinupsToolbar, Form);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Error in WindowButtonInTray: ") + UserErrorText(e));
    return nullptr;
  }
}

void TZovaForm::PlaceTrayButton(QToolBar* Bar, QToolButton* Button, bool AtEnd) {
  // insertAction appends when given null, so null serves both AtEnd and an empty bar.
  QAction* before = nullptr;
  if (!AtEnd && !Bar->actions().isEmpty()) before = Bar->actions().front();
  // The QWidgetAction takes ownership of the button and supplies it as its widget in the bar. That
  // lets widgetForAction find the button later and makes deleting the action delete the button
  // too.
  auto* holder = new QWidgetAction(Bar);
  holder->setDefaultWidget(Button);
  Bar->insertAction(before, holder);
}

void TZovaForm::AddWindowToTray(QWidget* Form, bool ShowCloseData) {
  try {
    if (!Form) return;
    int32_t picture = -1;
    std::string hint;
    // A repeated request just refreshes the hint, so it neither adds a second button nor raises
    // the progress count.
    if (QToolButton* existing = WindowButtonInTray(Form)) {
      if (GetFormHintAndIconIndex(Form, picture, hint)) existing->setToolTip(QString::fromStdString(hint));
      return;
    }
    if (!GetFormHintAndIconIndex(Form, picture, hint)) return;
    const TTrayWindowFacts facts = TrayFactsOf(Form);
    const bool trayWindow = zova::IsTrayForm(facts);
    const bool helpBrowser = facts.ClassName == "TZovaBrowserFrm" && facts.BrowserMode == bmHelpBrowser;
    const bool progress = facts.ClassName == "TRuntimeProgressDlg";
    QToolBar* bar = trayWindow ? FTrayToolbar : FPinupsToolbar;

    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("TrayButton"));
    button->setProperty(OwnerProperty, QVariant::fromValue<QObject*>(Form));
    button->setIcon(PictureOf(trayWindow ? TTrayStrip::Tray : TTrayStrip::Pinups, picture));
    button->setIconSize(bar->iconSize());
    if (!hint.empty()) button->setToolTip(QString::fromStdString(hint));
    button->installEventFilter(new THoverHint(button, [this] { return FExplorersDisabled; }));
    connect(button, &QToolButton::clicked, this, [this, button] { TrayButtonClick(button); });
    if (facts.ClassName == "TV_SeqDataExplorer" || facts.ClassName == "TV_DistDataExplorer")
      FDataExplorerButton = button;
    // Pin-ups, the help browser and progress windows go to the end of their strip; other tray
    // windows go to the front, newest first.
    PlaceTrayButton(bar, button, !trayWindow || helpBrowser || progress);
    if (trayWindow && !helpBrowser && ShowCloseData) {
      // The close-data button follows the data explorer's button.
      FTrayToolbar->removeAction(FCloseDataBtnAction);
      QAction* after = nullptr;
      // Read after the close-data action was taken out, so that action cannot be chosen as its own
      // neighbour. With the explorer at 0 and a wizard at 1, the wizard's action becomes "after"
      // and the close button lands between them. With the explorer last or absent, "after" stays
      // null and the button goes to the end.
      const QList<QAction*> actions = FTrayToolbar->actions();
      for (qsizetype i = 0; i < actions.size(); ++i)
        if (FDataExplorerButton && FTrayToolbar->widgetForAction(actions[i]) == FDataExplorerButton)
          after = i + 1 < actions.size() ? actions[i + 1] : nullptr;
      FTrayToolbar->insertAction(after, FCloseDataBtnAction);
      FCloseDataBtnAction->setVisible(true);
    }
    if (progress) ++FProgressWindowCount;
    // Destroying the window takes its button with it.
    QPointer<QToolButton> guard(button);
    // The handler works from the button alone and leaves Form untouched, as the window is already
    // being torn down when destroyed is emitted. The guard is null if the button went earlier.
    connect(Form, &QObject::destroyed, this, [this, guard] {
      if (!guard) return;
      for (QToolBar* b : {FTrayToolbar, FPinupsToolbar})
        for (QAction* a : b->actions())
          if (b->widgetForAction(a) == guard) delete a;
    });
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not list the window"));
  }
}

void TZovaForm::RemoveWindowFromTray(QWidget* Form) {
  try {
    if (!Form) return;
    const TTrayWindowFacts facts = TrayFactsOf(Form);
    if (facts.ClassName == "TRuntimeProgressDlg") --FProgressWindowCount;
    if (QToolButton* button = WindowButtonInTray(Form)) {
      if (facts.ClassName == "TV_SeqDataExplorer" || facts.ClassName == "TV_DistDataExplorer" ||
          facts.ClassName == "TZovaInfoForm")
        FCloseDataBtnAction->setVisible(false);
      // actions() returns its list by value, so deleting an action does not disturb the walk.
      for (QToolBar* b : {FTrayToolbar, FPinupsToolbar})
        for (QAction* a : b->actions())
          if (b->widgetForAction(a) == button) delete a;
    }
    // Must follow the deletion, because the menu is built from the buttons still on the strips.
    UpdateMenuForPinupItems(FWindowsMenuItem, this);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Error in RemoveWindowFromTray: ") + UserErrorText(e));
  }
}

// Serves tray buttons and Windows menu items alike, since both carry the owner property. A sender
// without a window throws, and the handler below turns that into a message.
void TZovaForm::TrayButtonClick(QObject* Sender) {
  try {
    auto* window = qobject_cast<QWidget*>(OwnerOf(Sender));
    if (!window) throw EZovaError("no window");
    // The information window asks to be read before anything else goes on.
    if (auto* info = qobject_cast<TZovaInfoForm*>(window); info && info == ZovaInfoForm()) {
      if (info->isVisible() && info->isModal()) {
        info->raise();
        return;
      }
      info->hide();  // a window's modality changes only while it is hidden
      // Nothing follows the window here.
      static_cast<void>(RunCommandDialog(info));
      return;
    }
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    // A disabled window is brought into view but not given the focus.
    if (window->isEnabled()) window->activateWindow();
  } catch (const std::exception&) {
    Dialogs().ShowMessage("ZOVA has encountered an error in retrieving the window you requested.");
  }
}

// Rebuilds the menu from the strips, pin-ups first, leaving out the window it belongs to. clear()
// also deletes the old items the menu owns, and their connections with them.
void TZovaForm::UpdateMenuForPinupItems(QMenu* MenuItem, QWidget* Window) {
  if (!MenuItem) return;
  MenuItem->clear();
  if (Window != this) {
    QAction* main = MenuItem->addAction(QStringLiteral("&Main Form"));
    main->setStatusTip(QStringLiteral("Display the ZOVA main form"));
    connect(main, &QAction::triggered, this, [this] {
      if (isMinimized()) showNormal();
      raise();
      activateWindow();
    });
  }
  for (QToolBar* bar : {FPinupsToolbar, FTrayToolbar}) {
    for (QAction* a : bar->actions()) {
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
      if (!button || button == FCloseDataBtn) continue;
      auto* owner = qobject_cast<QWidget*>(OwnerOf(button));
      // Drop-down buttons have the main window as owner, so the last test keeps them out of the
      // menu.
      if (!owner || owner == Window || owner == this) continue;
      // Calls the free function, not the method, so a table error opens no dialog here. The button
      // then keeps its old tooltip, which also supplies the caption.
      const TTrayEntry entry = zova::GetFormHintAndIconIndex(TrayFactsOf(owner), FExplorersDisabled);
      if (entry.Found) button->setToolTip(QString::fromStdString(entry.Hint));
      QAction* item = MenuItem->addAction(MenuText(WindowMenuCaption(button->toolTip().toStdString())));
      item->setProperty(OwnerProperty, QVariant::fromValue<QObject*>(owner));
      connect(item, &QAction::triggered, this, [this, item] { TrayButtonClick(item); });
    }
  }
}

void TZovaForm::AddDropDownToTray(QMenu* Menu, int32_t Picture, const std::string& Hint) {
  try {
    auto* button = new QToolButton;
    button->setProperty(OwnerProperty, QVariant::fromValue<QObject*>(this));
    // The button does not take ownership of the menu; RemoveDropDownLater deletes it separately.
    button->setMenu(Menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setIcon(PictureOf(TTrayStrip::Pinups, Picture));
    button->setIconSize(FPinupsToolbar->iconSize());
    button->setToolTip(QString::fromStdString(Hint));
    AddSettingsToPopupMenu(Menu);
    PlaceTrayButton(FPinupsToolbar, button, true);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not list the window"));
  }
}

// Deletes the button that shows Menu and leaves the menu itself alive. Menu must not be null,
// since a button without a menu reports null as well.
void TZovaForm::RemoveDropDownFromTray(QMenu* Menu) {
  const QList<QAction*> actions = FPinupsToolbar->actions();
  for (qsizetype i = actions.size() - 1; i >= 0; --i) {
    auto* button = qobject_cast<QToolButton*>(FPinupsToolbar->widgetForAction(actions[i]));
    if (button && button->menu() == Menu) {
      delete actions[i];
      return;
    }
  }
}

void TZovaForm::RemoveDropDownLater(QMenu* Menu) {
  FDropDownsToRemove.emplace_back(Menu);
  Queue([this] {
    try {
      while (!FDropDownsToRemove.empty()) {
        QPointer<QMenu> menu = FDropDownsToRemove.back();
        // Taken off the list before the work, so an exception cannot bring the same entry up
        // again; the remaining ones stay listed for a later run.
        FDropDownsToRemove.pop_back();
        if (!menu) continue;
        // The button goes first, because it is found through its menu, which must still exist.
        RemoveDropDownFromTray(menu);
        delete menu;
      }
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("An application error occurred in the idle function: ") + UserErrorText(e));
    }
  });
}

}  // namespace zova
