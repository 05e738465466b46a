/*
 * Builds the calibration editor window around FEditor, which holds the rows, the selection and the
 * mode. Menus, tool bars and buttons lead to named actions or straight to FEditor calls; the
 * editor reports back through OnChange, and UpdateView then copies its state into the widgets.
 * Signals are blocked during that copy so that it does not come back as user input.
 * SetCalibrationType switches between sample times and node calibrations by showing one of each
 * pair of controls. The tree widget is only lent, and goes in and out through PlaceTree and
 * TakeTree.
 */
#include "divtime/ui/calibration_dlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "common/error_handling.h"
#include "common/version.h"
#include "divtime/ui/calibration_params_dlg.h"
#include "divtime/ui/parse_tip_dates_form.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"
#include "platform/dialogs.h"
#include "platform/document_opener.h"
#include "platform/file_dialogs.h"

namespace zova {

namespace {

struct TKindItem {
  TCalibrationMenuKind Kind;
  const char* MenuCaption;   // the main menu's submenus
  const char* PopupCaption;  // the drop-down buttons' pop-up
};
// KindMenu walks this table, so a row added here appears in both submenus and both drop-down
// buttons, in this order. The Default kind has no row; it is reached through the actions that
// create a calibration without asking for a type.
constexpr TKindItem KindItems[] = {
    {TCalibrationMenuKind::Normal, "Normal Distribution", "Normal Distribution"},
    {TCalibrationMenuKind::LogNormal, "Log-normal Distribution", "Log-normal Distribution"},
    {TCalibrationMenuKind::Exponential, "Exponential Distribution", "Exponential Distribution"},
    {TCalibrationMenuKind::Uniform, "Uniform Distribution", "Uniform Distribution"},
    {TCalibrationMenuKind::MinTime, "Min Time", "Min Time Only"},
    {TCalibrationMenuKind::MaxTime, "Max Time", "Max Time Only"},
    {TCalibrationMenuKind::FixedTime, "Fixed Time", "Fixed Time"},
};


constexpr char ToolBarStyle[] = "QToolBar { background: rgb(247, 248, 248); }";

}  // namespace

// The order of the steps matters. Actions come first because the menus, tool bars and bottom
// buttons look them up by name, and the panels come before WireDetailFields, which connects their
// widgets. SetCalibrationType is last because it touches menus, tabs and tool bar actions and ends
// in UpdateView.
TCalibrationDlg::TCalibrationDlg(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName(QStringLiteral("CalibrationDlg"));
  // Closing only hides the window, so the editor's state and the widgets survive and the same
  // object can be shown again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(967, 777);
  FAssistantAddress = ZovaAssistantUrl;
  CreateActions();
  CreateMenus();
  CreateChronoraTools();
  SetHelpPage(this, 3095);
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* split = new QSplitter(Qt::Horizontal, central);
  split->setHandleWidth(2);
  split->addWidget(CreateEditorPanel());
  split->addWidget(CreateTreePanel());
  // Stretch factors 0 and 1 give extra width to the tree when the window grows. The starting sizes
  // are 362 and 605, which together make the 967 of the window.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({362, 967 - 362});
  outer->addWidget(split, 1);
  outer->addWidget(CreateBottomBar());
  setCentralWidget(central);
  WireDetailFields();
  // Changes made inside the editor reach the widgets through this hook, so it is set before the
  // first SetCalibrationType below.
  FEditor.OnChange = [this] { UpdateView(); };
  // The two taxa of an MRCA are chosen among the analysis's taxa (the tip
  // dates' taxon box holds them only in that mode).
  FEditor.ParamsPrompt = [this](TCalibrationTime& C, TCalibrationCategory Category) {
    const TStringList& names = FEditor.OtuNames();
    std::vector<std::string> taxa;
    for (int32_t i = 0; i < names.Count(); ++i) taxa.push_back(names[i]);
    return AskCalibrationParams(this, C, Category, taxa);
  };
  FEditor.AskSaveFile = [](const std::string& Proposed) {
    TFileDialogOptions o;
    o.Title = "Save Calibrations";
    o.Filter = "Text Files|*.txt|All Files|*.*";
    // The folder is read when the prompt opens, so it is the process's current directory at that
    // moment and not the one at start-up.
    o.InitialDir = std::filesystem::current_path().string();
    o.FileName = Proposed;
    o.OverwritePrompt = true;
    return FileDialogs().SaveFileName(o);
  };
  OpenUrl = [](const std::string& Url) { DocumentOpener().OpenUrl(Url); };
  // The tip-date dialog over the analysis's taxon names, whoever drives the
  // editor.
  ParseTipDates = [this] {
    const TStringList& names = FEditor.OtuNames();
    std::vector<std::string> labels;
    for (int32_t i = 0; i < names.Count(); ++i) labels.push_back(names[i]);
    return AskTipDatesFromLabels(this, labels);
  };
  SetCalibrationType(ctInternalNode);
}

TCalibrationDlg::~TCalibrationDlg() {
  // The lent tree belongs to its Tree Explorer.
  if (FTreeBox) FTreeBox->setParent(nullptr);
}

// Creates an action owned by the window and files it in FActions under Name; a second call with
// the same name would replace the map entry. Hint has to point to a string, if only an empty one,
// because its first character is read.
QAction* TCalibrationDlg::AddAction(const std::string& Name, const char* Caption, std::function<void()> Handler,
                                    const char* Hint, const QKeySequence& Shortcut) {
  auto* a = new QAction(QString::fromUtf8(Caption), this);
  a->setObjectName(ToQString(Name));
  if (*Hint) a->setStatusTip(QString::fromUtf8(Hint));
  if (!Shortcut.isEmpty()) {
    a->setShortcut(Shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window itself lets its shortcut work even when no menu or tool bar
    // contains it.
    addAction(a);
  }
  // The handler runs inside a Qt signal, and exceptions must not travel through the event loop.
  // Errors derived from std::exception therefore end here as a message, and the window stays
  // usable.
  connect(a, &QAction::triggered, this, [Handler = std::move(Handler)] {
    try {
      Handler();
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(UserErrorText(e, "Could not carry out the command"));
    }
  });
  FActions[Name] = a;
  return a;
}

QAction* TCalibrationDlg::Action(const std::string& Name) const {
  const auto it = FActions.find(Name);
  // An unknown name gives null, and the callers in this class use the result without testing it,
  // so the names they pass have to match those given to AddAction exactly.
  return it == FActions.end() ? nullptr : it->second;
}

void TCalibrationDlg::CreateActions() {
  // The lambdas below capture e by reference. It names the member FEditor, so they remain valid
  // after this function returns, for as long as the window lives.
  TCalibrationEditor& e = FEditor;
  AddAction("LoadDataAction", "&Load Calibration Data", [this] { ImportFile(); },
            "Load calibration data from a text file", QKeySequence(Qt::CTRL | Qt::Key_O));
  AddAction("ExportCalibrationDataAction", "E&xport Calibrations", [&e] { e.ExportCalibrations(); },
            "Export all calibration data to a text file", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  // The shortcuts have no menu item of their own: they create the default kind.
  AddAction("AddCalibrationAction", "Calibrate &MRCA", [&e] { e.AddCalibration(TCalibrationMenuKind::Default); },
            "Add a new calibration point", QKeySequence(Qt::CTRL | Qt::Key_N));
  AddAction("CalibrateSelectedNodeAction", "&Calibrate Selected Node",
            [&e] { e.CalibrateSelectedNode(TCalibrationMenuKind::Default); },
            "Add a divergence time calibration constraint to the selected node",
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
  AddAction("RemoveCalibrationAction", "&Delete Calibration", [&e] { e.RemoveCalibration(); },
            "Delete the currently selected calibration point", QKeySequence(Qt::Key_Delete));
  AddAction("ClearCalibrationsAction", "Clear Calibrations", [&e] { e.ClearAllCalibrations(); },
            "Delete all calibration constraints");
  AddAction("RemoveInvalidCalibrationsAction", "Remove Invalid Calibrations", [&e] { e.RemoveInvalidCalibrations(); },
            "Remove all calibrations that are not valid");
  AddAction("EditCalibrationAction", "Edit Calibration", [&e] { e.EditCalibration(); });
  // There are three outcomes: a cancelled dialog changes nothing, a finished search without dates
  // shows a message, and found lines are copied into a TStringList and loaded like calibration
  // text.
  AddAction("ParseTipDatesAction", "Extract Sample Times From Names", [this] {
    if (!ParseTipDates) return;
    // A cancelled dialog is no search that found nothing.
    const std::optional<std::vector<std::string>> found = ParseTipDates();
    if (!found) return;
    const std::vector<std::string>& lines = *found;
    if (lines.empty()) {
      Dialogs().ShowMessage("No tip dates were inferred from the taxa names");
      return;
    }
    TStringList list;
    for (const auto& l : lines) list.Add(l);
    FEditor.TryLoadData(list, false);
  });
  AddAction("CreateChronoraAction", "&Finished", [this] { FEditor.Finished(isVisible()); },
            "Save your changes and close this dialog");
  AddAction("CloseAction", "&Quit    ", [this] { FEditor.Quit(); }, "Close this dialog, do not pass go and do not collect $200",
            QKeySequence(Qt::CTRL | Qt::Key_Q));
  AddAction("HelpAction", "&Help", [] { Dialogs().ShowHelpContext(3095); }, "Display help for using this dialog",
            QKeySequence(Qt::CTRL | Qt::Key_H));
  AddAction("QuickHelpAction", "First Time User?",
            [] {
              Dialogs().ShowMessage(
                  "To create calibrations manually:\n    • Right-click an internal node and select a calibration "
                  "type from the \"Create Calibration\" menu.",
                  "Calibrations Quick Help");
            },
            "Get help on how to generate calibrations using this window");
  AddAction("AskAssistantAction", "Ask &ZOVA Assistant", [this] {
    // Both an address and an opener are needed; if either is absent the command does nothing.
    if (!FAssistantAddress.empty() && OpenUrl) OpenUrl(FAssistantAddress);
  });
  QAction* toggle = AddAction("ToggleWelcomeAction", "Display \"First Time User\" link", [this] {
    WelcomeLabel->setVisible(Action("ToggleWelcomeAction")->isChecked());
  }, "Toggle the display of the \"First Time User\" link");
  toggle->setCheckable(true);
  // setChecked emits toggled but not triggered, and the handler is connected to triggered. It
  // therefore does not run here, where WelcomeLabel has not been created yet.
  toggle->setChecked(true);
  struct TViewCommand {
    const char *Name, *Caption, *Hint;
  };
  const TViewCommand view[] = {
      {"Pointer", "&Pointer", "Select the pointer tool"},
      {"Swap", "S&wap Subtree", "Swap descendent lineages for the selected node/branch"},
      {"Flip", "&Flip Subtree", "Flip the subtree for the selected node/branch"},
      {"Find", "&Find", "Search for a taxon in the tree"},
      {"Topology", "Show &Topology Only", "Toggle the display between scaled and topology only"},
      {"NodeIds", "No&de IDs", "Toggle the display of node IDs"},
      {"Resize", "Manual &Resize", "Manually resize the tree"},
      {"Info", "Show &Info", "Show the tree information window"},
      {"Copy", "&Copy to Clipboard", "Copy the tree image to the clipboard"},
      {"AutoSize", "&Auto-size", "Resize the tree to fit inside the window"},
      {"AutoSizeHorizontally", "Auto-size &Horizontally",
       "Automatically resize the tree horizontally to fit in the current display"},
      {"AutoSizeVertically", "Auto-size &Vertically",
       "Automatically resize the tree vertically to fit in the current display"}};
  for (const TViewCommand& v : view) {
    // The bare name is what OnTreeCommand receives, while the action is filed under a longer one:
    // "Swap" is sent as the command and found as "ViewSwapAction". The lambda keeps its own copy
    // of the string, since it outlives the loop.
    const std::string command = v.Name;
    AddAction(std::string("View") + v.Name + "Action", v.Caption, [this, command] {
      if (OnTreeCommand) OnTreeCommand(command);
    }, v.Hint);
  }
  // The tree's context menu copies of the calibration commands.
  AddAction("TreeEditCalibrationAction", "&Edit Calibration", [&e] { e.EditCalibration(); });
  // This is a separate action from RemoveCalibrationAction, so enabling or disabling that one in
  // UpdateView does not carry over to it.
  AddAction("TreeDeleteCalibrationAction", "&Delete Calibration", [&e] { e.RemoveCalibration(); });
  AddAction("TreeCreateTipDateAction", "Create Calibration",
            [&e] { e.CalibrateSelectedNode(TCalibrationMenuKind::Default); });
  e.OpenTreeMenu = [this] { ShowTreeContextMenu(QCursor::pos()); };
}

// Makes a menu with one entry per kind. Mrca decides what an entry does: true adds a calibration
// through AddCalibration, false calibrates the node selected in the tree. Parent owns the menu,
// and the menu owns its entries.
QMenu* TCalibrationDlg::KindMenu(const char* Title, bool Mrca, QWidget* Parent) {
  auto* m = new QMenu(QString::fromUtf8(Title), Parent);
  for (const TKindItem& k : KindItems) {
    const TCalibrationMenuKind kind = k.Kind;
    QAction* a = m->addAction(QString::fromUtf8(Mrca ? k.MenuCaption : k.MenuCaption));
    connect(a, &QAction::triggered, this, [this, kind, Mrca] {
      if (Mrca)
        FEditor.AddCalibration(kind);
      else
        FEditor.CalibrateSelectedNode(kind);
    });
  }
  return m;
}

void TCalibrationDlg::CreateMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  // This entry and the export and delete entries are stand-alone actions that trigger the named
  // one, which lets the menu carry a different caption from the tool bar. Visibility and enabled
  // state set on the named action are not copied to them.
  QAction* import = file->addAction(QStringLiteral("&Import Calibration Data"));
  connect(import, &QAction::triggered, Action("LoadDataAction"), &QAction::trigger);
  QAction* exportAll = file->addAction(QStringLiteral("E&xport Calibration Data"));
  connect(exportAll, &QAction::triggered, Action("ExportCalibrationDataAction"), &QAction::trigger);
  file->addAction(Action("CreateChronoraAction"));
  file->addAction(Action("CloseAction"));
  menuBar()->addMenu(QStringLiteral("&Edit "))->addAction(Action("ViewCopyAction"));
  menuBar()->addMenu(QStringLiteral("&Search"))->addAction(Action("ViewFindAction"));
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  for (const char* n : {"ViewTopologyAction", "ViewSwapAction", "ViewFlipAction", "ViewAutoSizeAction",
                        "ViewResizeAction"})
    view->addAction(Action(n));
  view->addSeparator();
  view->addAction(Action("ViewNodeIdsAction"));
  view->addAction(Action("ToggleWelcomeAction"));
  QMenu* cal = menuBar()->addMenu(QStringLiteral("&Calibration"));
  // Both submenus are kept in members because SetCalibrationType hides them in tip date mode,
  // where a calibration has no distribution to pick.
  FMrcaSubmenu = KindMenu("Calibrate &MRCA", true, cal);
  FSelectedSubmenu = KindMenu("&Calibrate Selected Node", false, cal);
  cal->addMenu(FMrcaSubmenu);
  cal->addMenu(FSelectedSubmenu);
  cal->addAction(Action("CalibrateSelectedNodeAction"));
  QAction* del = cal->addAction(QStringLiteral("&Delete"));
  connect(del, &QAction::triggered, Action("RemoveCalibrationAction"), &QAction::trigger);
  for (const char* n : {"ClearCalibrationsAction", "RemoveInvalidCalibrationsAction", "EditCalibrationAction",
                        "ParseTipDatesAction"})
    cal->addAction(Action(n));
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help "));
  for (const char* n : {"HelpAction", "QuickHelpAction", "AskAssistantAction"}) help->addAction(Action(n));
}

// Builds the left side: two tool bar rows above a tab for sample times and a tab for node
// calibrations. The widgets are left empty here and filled by UpdateView.
QWidget* TCalibrationDlg::CreateEditorPanel() {
  auto* panel = new QWidget(this);
  panel->setMinimumWidth(362);
  auto* v = new QVBoxLayout(panel);
  v->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(panel);
  bar->setStyleSheet(QString::fromLatin1(ToolBarStyle));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addAction(Action("LoadDataAction"));
  bar->addAction(Action("ExportCalibrationDataAction"));
  v->addWidget(bar);
  // The calibration commands on a row of their own: the panel is too
  // narrow for all four captions.
  bar = new QToolBar(panel);
  bar->setStyleSheet(QString::fromLatin1(ToolBarStyle));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FMrcaButton = new QToolButton(bar);
  FMrcaButton->setText(QStringLiteral("Calibrate &MRCA"));
  FMrcaButton->setToolTip(QStringLiteral("Add a new calibration point"));
  FMrcaButton->setPopupMode(QToolButton::InstantPopup);
  FMrcaButton->setMenu(KindMenu("-- Select a calibration type --", true, FMrcaButton));
  // The command exists twice on this bar: a drop-down that asks for a kind, and a plain action
  // that uses the default kind. SetCalibrationType shows one of them. A widget in a QToolBar has
  // to be shown or hidden through the action that addWidget returns, so that action is kept.
  FMrcaButtonAction = bar->addWidget(FMrcaButton);
  FTipMrcaAction = bar->addAction(QStringLiteral("Calibrate &MRCA"), this,
                                  [this] { FEditor.AddCalibration(TCalibrationMenuKind::Default); });
  FTipMrcaAction->setToolTip(QStringLiteral("Add a new calibration point"));
  bar->addAction(Action("RemoveCalibrationAction"));
  v->addWidget(bar);

  Tabs = new QTabWidget(panel);
  auto* tips = new QWidget(Tabs);
  auto* tv = new QVBoxLayout(tips);
  auto* group = new QGroupBox(QStringLiteral("Tip Date Calibrations"), tips);
  auto* gv = new QVBoxLayout(group);
  TipList = new QListWidget(group);
  gv->addWidget(TipList);
  tv->addWidget(group, 1);
  auto* details = new QGroupBox(QStringLiteral("Details for Selected Calibration"), tips);
  auto* dv = new QVBoxLayout(details);
  dv->addWidget(new QLabel(QStringLiteral("Taxon"), details));
  TaxonBox = new QComboBox(details);
  TaxonBox->setMaxVisibleItems(20);
  dv->addWidget(TaxonBox);
  dv->addWidget(new QLabel(QStringLiteral("Calibration Name"), details));
  NameEdit = new QLineEdit(details);
  // The name is display only; UpdateView fills it from the editor's NameField.
  NameEdit->setReadOnly(true);
  dv->addWidget(NameEdit);
  dv->addWidget(new QLabel(QStringLiteral("Sample Time"), details));
  auto* row = new QHBoxLayout;
  SampleTimeEdit = new QLineEdit(details);
  SampleTimeError = new QLabel(QStringLiteral("Needs to be a positive numeric value"), details);
  SampleTimeError->setStyleSheet(QStringLiteral("color: red;"));
  SampleTimeError->hide();
  row->addWidget(SampleTimeEdit);
  row->addWidget(SampleTimeError);
  dv->addLayout(row);
  tv->addWidget(details);
  // The order of the two addTab calls is relied on elsewhere: SetCalibrationType addresses sample
  // times as tab 0 and calibrations as tab 1.
  Tabs->addTab(tips, QStringLiteral("Sample Times"));
  NodeList = new QListWidget(Tabs);
  QFont f = NodeList->font();
  f.setPointSize(11);
  NodeList->setFont(f);
  Tabs->addTab(NodeList, QStringLiteral("Calibrations"));
  v->addWidget(Tabs, 1);
  return panel;
}

// Builds the right side: a vertical bar of view commands, a top bar, and the white area that
// receives the lent tree.
QWidget* TCalibrationDlg::CreateTreePanel() {
  auto* panel = new QWidget(this);
  auto* h = new QHBoxLayout(panel);
  h->setContentsMargins(0, 0, 0, 0);
  auto* left = new QToolBar(panel);
  left->setOrientation(Qt::Vertical);
  left->setStyleSheet(QString::fromLatin1(ToolBarStyle));
  for (const char* n : {"ViewPointerAction", "ViewSwapAction", "ViewFlipAction", "ViewFindAction",
                        "ViewAutoSizeAction", "ViewResizeAction", "ViewAutoSizeHorizontallyAction",
                        "ViewAutoSizeVerticallyAction", "ViewNodeIdsAction"})
    left->addAction(Action(n));
  h->addWidget(left);
  auto* right = new QWidget(panel);
  auto* v = new QVBoxLayout(right);
  v->setContentsMargins(0, 0, 0, 0);
  auto* top = new QToolBar(right);
  top->setStyleSheet(QString::fromLatin1(ToolBarStyle));
  for (const char* n : {"ViewCopyAction", "ViewInfoAction", "ViewTopologyAction"}) top->addAction(Action(n));
  FSelectedNodeButton = new QToolButton(top);
  FSelectedNodeButton->setText(QStringLiteral("&Calibrate Selected Node"));
  FSelectedNodeButton->setToolTip(QStringLiteral("Add a divergence time calibration constraint to the selected node"));
  FSelectedNodeButton->setPopupMode(QToolButton::InstantPopup);
  FSelectedNodeButton->setMenu(KindMenu("-- Select a calibration type --", false, FSelectedNodeButton));
  // As with the MRCA command, a drop-down and a plain action stand side by side and the mode shows
  // one of them. The returned action is what hides the button.
  FSelectedNodeButtonAction = top->addWidget(FSelectedNodeButton);
  FTipSelectedAction = top->addAction(QStringLiteral("&Calibrate Selected Node"), this,
                                      [this] { FEditor.CalibrateSelectedNode(TCalibrationMenuKind::Default); });
  FTipSelectedAction->setToolTip(QStringLiteral("Add a divergence time calibration constraint to the selected node"));
  v->addWidget(top);
  TreePanel = new QWidget(right);
  // A plain child QWidget does not paint its palette's background unless this is set, so the white
  // below would have no effect.
  TreePanel->setAutoFillBackground(true);
  QPalette p = TreePanel->palette();
  p.setColor(QPalette::Window, Qt::white);
  TreePanel->setPalette(p);
  FTreeLayout = new QVBoxLayout(TreePanel);
  FTreeLayout->setContentsMargins(0, 0, 0, 0);
  // The label is a child of TreePanel but is not in FTreeLayout. It floats at a fixed point above
  // the tree, which is why it needs its own move, adjustSize and raise calls.
  WelcomeLabel = new QLabel(QStringLiteral("First time User? Click Here."), TreePanel);
  WelcomeLabel->setStyleSheet(QStringLiteral("color: rgb(194, 58, 0);"));
  WelcomeLabel->move(10, 10);
  WelcomeLabel->hide();
  v->addWidget(TreePanel, 1);
  h->addWidget(right, 1);
  return panel;
}

QWidget* TCalibrationDlg::CreateBottomBar() {
  auto* bar = new QWidget(this);
  bar->setFixedHeight(39);
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(4, 4, 4, 4);
  h->addStretch(1);
  // Each button triggers a named action instead of calling the editor, so a click takes the same
  // path as the menu entry, including the error message for a failed handler.
  auto button = [&](const char* Caption, const char* ActionName) {
    auto* b = new QPushButton(QString::fromUtf8(Caption), bar);
    b->setFixedSize(115, 30);
    connect(b, &QPushButton::clicked, Action(ActionName), &QAction::trigger);
    h->addWidget(b);
    return b;
  };
  HelpButton = button("Help", "HelpAction");
  CancelButton = button("Quit", "CloseAction");
  OkButton = button("Finished", "CreateChronoraAction");
  return bar;
}

// Connects user input to the editor. Each handler first drops values the editor already has, or
// uses a signal that Qt emits only for user actions, so a refresh cannot feed itself.
void TCalibrationDlg::WireDetailFields() {
  connect(NodeList, &QListWidget::currentRowChanged, this, [this](int Row) {
    // A list without a current row reports -1, which is not passed on. A row that is already
    // selected is skipped as well.
    if (Row >= 0 && Row != FEditor.SelectedRow()) FEditor.ListClick(Row);
  });
  connect(TipList, &QListWidget::currentRowChanged, this, [this](int Row) {
    if (Row >= 0 && Row != FEditor.SelectedRow()) FEditor.ListClick(Row);
  });
  for (QListWidget* list : {NodeList, TipList})
    connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem* Item) {
      const int row = list->row(Item);
      const bool checked = Item->checkState() == Qt::Checked;
      // itemChanged also fires for a new text or colour, so the check state is compared with the
      // editor's row, and only a real difference counts as a click on the box.
      if (row >= 0 && row < static_cast<int>(FEditor.Rows().size()) && FEditor.Rows()[row].Checked != checked)
        FEditor.ListCheckClick(row, checked);
    });
  connect(NodeList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { FEditor.EditCalibration(); });
  // activated and textEdited are emitted for user input only; setCurrentIndex and setText in
  // UpdateView do not cause them.
  connect(TaxonBox, qOverload<int>(&QComboBox::activated), this, [this](int Index) { FEditor.TaxonChanged(Index); });
  connect(SampleTimeEdit, &QLineEdit::textEdited, this,
          [this](const QString& Text) { FEditor.SampleTimeChanged(Text.toStdString()); });
}

// Copies the editor's whole state into the widgets of the current mode and empties the list of the
// other mode. It can be called at any time after construction, and nothing is written back to the
// editor.
void TCalibrationDlg::UpdateView() {
  const bool tips = FEditor.IsTipDates();
  QListWidget* list = tips ? TipList : NodeList;
  QListWidget* other = tips ? NodeList : TipList;
  // Without the blockers, clearing, filling and selecting in the lists would emit row and item
  // changes, and WireDetailFields would send them to the editor in the middle of the update.
  const QSignalBlocker b1(list), b2(other), b3(TaxonBox), b4(SampleTimeEdit);
  other->clear();
  // Existing items are reused and only the surplus is removed, from the end: with 5 items and 3
  // rows, index 4 goes first and then 3. takeItem hands over ownership, so each removed item must
  // be deleted.
  const auto& rows = FEditor.Rows();
  while (list->count() > static_cast<int>(rows.size())) delete list->takeItem(list->count() - 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    QListWidgetItem* item = static_cast<int>(i) < list->count() ? list->item(static_cast<int>(i)) : nullptr;
    if (!item) {
      // Constructing an item with the list as parent appends it, so its position equals i and rows
      // and items stay aligned.
      item = new QListWidgetItem(list);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    const TCalibrationRow& r = rows[i];
    // A row with an interval shows it before the caption, separated by one space; without one the
    // caption stands alone.
    item->setText(ToQString(r.Interval.empty() ? r.Caption : r.Interval + " " + r.Caption));
    item->setCheckState(r.Checked ? Qt::Checked : Qt::Unchecked);
    item->setForeground(r.Valid ? QColor(Qt::black) : QColor(128, 128, 128));
  }
  list->setCurrentRow(FEditor.SelectedRow());
  if (tips) {
    const auto& items = FEditor.TaxonItems();
    if (TaxonBox->count() != static_cast<int>(items.size())) {
      TaxonBox->clear();
      for (const auto& t : items) TaxonBox->addItem(ToQString(t));
    }
    TaxonBox->setCurrentIndex(FEditor.TaxonIndex());
    TaxonBox->setEnabled(FEditor.TaxonBoxEnabled());
    NameEdit->setText(ToQString(FEditor.NameField()));
    // setText moves the cursor to the end of the line, which would disturb someone typing in the
    // middle, so the box is written only when its text differs.
    if (SampleTimeEdit->text().toStdString() != FEditor.SampleTimeField())
      SampleTimeEdit->setText(ToQString(FEditor.SampleTimeField()));
    SampleTimeError->setVisible(FEditor.SampleTimeErrorShown());
  }
  // The editor decides which commands make sense at the moment, and the result is applied to the
  // shared actions, so each menu or tool bar that holds one of them follows.
  const TCalibrationEditorCommands c = FEditor.Commands();
  Action("ClearCalibrationsAction")->setEnabled(c.Clear);
  Action("ExportCalibrationDataAction")->setEnabled(c.Export);
  Action("RemoveCalibrationAction")->setEnabled(c.Delete);
  Action("CreateChronoraAction")->setEnabled(FEditor.OkEnabled);
  // update only queues a repaint, so several refreshes in a row can be painted as one.
  if (FTreeBox) FTreeBox->update();
}

// Switches the window between tip dates (ctLeafNode) and node calibrations. The editor is switched
// first, because FileCaption and UpdateView below ask it for the mode.
void TCalibrationDlg::SetCalibrationType(TCalibrationTarget Target) {
  FEditor.SetCalibrationType(Target);
  const bool tips = Target == ctLeafNode;
  Tabs->setTabVisible(0, tips);
  Tabs->setTabVisible(1, !tips);
  Tabs->setCurrentIndex(tips ? 0 : 1);
  FMrcaButtonAction->setVisible(!tips);
  FSelectedNodeButtonAction->setVisible(!tips);
  FTipMrcaAction->setVisible(tips);
  FTipSelectedAction->setVisible(tips);
  FMrcaSubmenu->menuAction()->setVisible(!tips);
  FSelectedSubmenu->menuAction()->setVisible(!tips);
  Action("CalibrateSelectedNodeAction")->setVisible(tips);
  Action("EditCalibrationAction")->setVisible(!tips);
  Action("ParseTipDatesAction")->setVisible(tips);
  Action("ParseTipDatesAction")->setEnabled(tips);
  FChronoraMenu->menuAction()->setVisible(!tips);
  setWindowTitle(ToQString(FileCaption()));
  UpdateView();
}

std::string TCalibrationDlg::FileCaption() const {
  const bool tips = FEditor.IsTipDates();
  std::string caption = VER_ZOVA_WIN_CAPTION_PREFIX() + (tips ? ": Tip Dates Editor" : ": Node Calibration Editor");
  // Only the last path component is shown: "data/primates.txt" adds " - primates.txt" to the
  // caption. An empty file name adds nothing.
  const std::string name = std::filesystem::path(FFileName).filename().string();
  if (!name.empty()) caption += " - " + name;
  return caption;
}

void TCalibrationDlg::SetFileName(const std::string& FileName) {
  FFileName = FileName;
  setWindowTitle(ToQString(FileCaption()));
}

// Puts a lent tree box into the window, detaching any earlier one first. Passing null just removes
// the current box; it is left without a parent, so its owner must still hold it.
void TCalibrationDlg::PlaceTree(QWidget* TreeBox) {
  if (FTreeBox == TreeBox) return;
  TakeTree();
  FTreeBox = TreeBox;
  if (!TreeBox) return;
  TreeBox->setParent(TreePanel);
  FTreeLayout->addWidget(TreeBox);
  // setParent hides a widget, so it has to be shown again here. The newly added box could then
  // cover the floating label, hence the raise.
  TreeBox->show();
  WelcomeLabel->raise();
}

// Gives the tree box back without a parent, and therefore hidden, or returns null when none was
// placed. Clearing FTreeBox keeps UpdateView and the destructor from touching a widget this window
// no longer holds.
QWidget* TCalibrationDlg::TakeTree() {
  QWidget* box = FTreeBox;
  if (box) {
    FTreeLayout->removeWidget(box);
    box->setParent(nullptr);
  }
  FTreeBox = nullptr;
  return box;
}

void TCalibrationDlg::ShowWelcomeMsg() {
  QFont f = WelcomeLabel->font();
  f.setPointSize(12);
  WelcomeLabel->setFont(f);
  // No layout sizes the label, so after the font change it must fit itself to the larger text or
  // the text would be cut off.
  WelcomeLabel->adjustSize();
  WelcomeLabel->move(10, 10);
  // A user who switched the link off in the View menu does not get it back here.
  WelcomeLabel->setVisible(Action("ToggleWelcomeAction")->isChecked());
  WelcomeLabel->raise();
}

void TCalibrationDlg::HideWelcomeMsg() { WelcomeLabel->hide(); }

// An empty address disables the command, and the command's own handler tests for it too.
void TCalibrationDlg::SetAssistantAddress(const std::string& Address) {
  FAssistantAddress = Address;
  Action("AskAssistantAction")->setEnabled(!Address.empty());
}

void TCalibrationDlg::ImportFile() {
  // The file prompt opens only while the window is on screen. A cancelled prompt returns an empty
  // name, and nothing is loaded.
  if (!isVisible()) return;
  TFileDialogOptions o;
  o.Title = "Import Calibration Data";
  o.Filter = "Text Files|*.txt|All Files|*.*";
  const std::string file = FileDialogs().OpenFileName(o);
  if (!file.empty()) FEditor.TryLoadData(file);
}

// The editor prepares itself in FormShow first, and the widgets are then refreshed from the state
// it leaves.
void TCalibrationDlg::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  FEditor.FormShow();
  if (SampleTimeEdit->text().isEmpty()) SampleTimeError->hide();
  UpdateView();
}

void TCalibrationDlg::closeEvent(QCloseEvent* Event) {
  // The editor is told before the base class handles the event. Since closing only hides the
  // window, a later show runs FormShow again on the same editor.
  FEditor.FormClose();
  QMainWindow::closeEvent(Event);
}

}  // namespace zova
