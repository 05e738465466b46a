/*
 * Builds the options window and passes requests for its contents to the model behind the grid
 * frame. Buttons trigger actions, and the actions end the dialog through done(), so the result
 * code is what the caller acts on. Restore Defaults ends it too, then calls the handler installed
 * by the owner. The dialog fits its size to the rows whenever it is shown.
 */
#include "links/ui/app_options_dlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "links/ui/options_grid_frame.h"
#include "platform/dialogs.h"
#include "platform_qt/help_key.h"

namespace zova {

TAppOptions::TAppOptions(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("AppOptions"));
  setWindowTitle(QStringLiteral("AppOptions"));
  setModal(true);
  resize(559, 548);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  FOptionsFrame = new TOptionsGridFrame(this);
  top->addWidget(FOptionsFrame, 1);

  FButtonsPanel = new QWidget(this);
  FButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
  FButtonsPanel->setFixedHeight(41);
  auto* bar = new QHBoxLayout(FButtonsPanel);
  bar->setContentsMargins(8, 5, 8, 5);
  bar->addStretch(1);
  // Adding the action to the dialog makes its shortcut work without a menu. Save Settings gets no
  // button below, so within this dialog it is reached by Ctrl+S.
  auto makeAction = [this](QAction*& Action, const char* Name, const char* Caption, const char* Hint,
                           const QKeySequence& Key) {
    Action = new QAction(QString::fromUtf8(Caption), this);
    Action->setObjectName(QString::fromUtf8(Name));
    Action->setToolTip(QString::fromUtf8(Hint));
    Action->setShortcut(Key);
    addAction(Action);
  };
  makeAction(HelpAction, "HelpAction", "&Help", "Display the help documentation", QKeySequence(Qt::Key_F1));
  makeAction(RestoreDefaultsAction, "RestoreDefaultsAction", "&Restore Defaults",
             "Restore all settings to their defaults", QKeySequence(Qt::Key_F5));
  makeAction(CancelAction, "CancelAction", "&Cancel", "Cancel your changes", QKeySequence(Qt::Key_Escape));
  makeAction(ComputeAction, "ComputeAction", "&Compute", "Launch the analysis with the current settings",
             QKeySequence(Qt::CTRL | Qt::Key_C));
  makeAction(SaveSettingsAction, "SaveSettingsAction", "&Save Settings...", "Save current settings to an zao file",
             QKeySequence(Qt::CTRL | Qt::Key_S));
  // In prototyper mode Compute saves the options instead of running.
  if (ZovaRunMode == zrmPrototyper) ComputeAction->setText(QStringLiteral("&Save Settings..."));
  // Buttons copy the action's text once, so the caption change for prototyper mode has to come
  // before this loop.
  for (QAction* a : {HelpAction, RestoreDefaultsAction, CancelAction, ComputeAction}) {
    auto* b = new QPushButton(a->text(), FButtonsPanel);
    b->setObjectName(a->objectName() + QStringLiteral("Button"));
    b->setToolTip(a->toolTip());
    b->setMinimumSize(115, 30);
    // Push buttons in a dialog are auto-default otherwise, and Enter pressed while working in the
    // grid could set one off.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    bar->addWidget(b);
  }
  bar->addStretch(1);
  top->addWidget(FButtonsPanel);

  // A dialog given a page of its own (SetHelpPage) opens it when it has no context.
  connect(HelpAction, &QAction::triggered, this, [this] {
    if (FHelpContext == 0 && !HelpKeywordOf(this).empty())
      ShowWindowHelp(this);
    else if (!FHelpSection.empty())
      Dialogs().ShowContextSensitiveHelp(Trim(MapHelpContextToKeyword(FHelpContext)) + "#" + FHelpSection);
    else
      Dialogs().ShowHelpContext(FHelpContext);
  });
  connect(CancelAction, &QAction::triggered, this, [this] { done(mrCancel); });
  connect(ComputeAction, &QAction::triggered, this, [this] { done(mrOk); });
  connect(SaveSettingsAction, &QAction::triggered, this, [this] { done(mrOk); });
  connect(RestoreDefaultsAction, &QAction::triggered, this, [this] { RestoreDefaults(); });
  // Room for four buttons at their minimum width, three gaps and the edges: 460 + 18 + 36 = 514.
  setMinimumWidth(4 * 115 + 3 * 6 + 36);
}

void TAppOptions::RestoreDefaults() {
  // done() hides the dialog and sets the result, but exec() returns only after this slot has
  // finished. The handler therefore reloads the rows before the caller sees the Retry code.
  done(DialogResultRetry);
  if (OnRestoreDefaults) OnRestoreDefaults(FDataType);
}

bool TAppOptions::LoadJSON(const std::string& FileName, TSnTokenCode DataType) {
  FDataType = DataType;
  return FOptionsFrame->LoadJSON(FileName, DataType);
}

// dump() without arguments writes one compact line and throws when a string is not valid UTF-8.
std::string TAppOptions::GetJSONString() const { return FOptionsFrame->Model().GetJSON().dump(); }

void TAppOptions::GetCmdArgs(TStringList& List) const { FOptionsFrame->Model().GetCmdArgs(List); }

void TAppOptions::GetShortCmdArgs(TStringList& List) const { FOptionsFrame->Model().GetShortCmdArgs(List); }

bool TAppOptions::GetZaoStrings(TStringList& List, const TProcessPack& Pack) const {
  return FOptionsFrame->Model().GetZaoStrings(List, Pack);
}

// Reads the natural column widths before AdjustColWidths stretches the setting column. Columns of
// 100, 16 and 200 give 324, so the minimum of 514 wins; the height stops at 900 and longer lists
// scroll.
void TAppOptions::SizeFormToFitOptions() {
  FOptionsFrame->ResizeColumns();
  const int h = FOptionsFrame->DefaultRowHeight() * FOptionsFrame->GridRowCount() + 41 +
                TOptionsGridFrame::GetHeaderHeight() + 4;
  QTableView* g = FOptionsFrame->Grid();
  const int w = std::max(g->columnWidth(0) + g->columnWidth(1) + g->columnWidth(2) + 8, minimumWidth());
  resize(w, std::min(h, 900));
  FOptionsFrame->AdjustColWidths();
}

// Runs again when the dialog returns after a Retry, as the reloaded rows may need another size.
void TAppOptions::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  SizeFormToFitOptions();
  FOptionsFrame->Grid()->setFocus();
}

}  // namespace zova
