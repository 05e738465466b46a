// TV_SeqDataExplorer: creation, actions, menus, tool bar, panels, the copy
// of the core's state, the host members and the globals.
#include "explorers/ui/seq_data_explorer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <set>
#include <tuple>

#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "common/zova_consts.h"
#include "common/zova_switches.h"
#include "data/command_data.h"
#include "data/input_seq_data.h"
#include "explorers/sequence/seq_explorer_actions.h"
#include "explorers/ui/genetic_code_dlg.h"
#include "explorers/ui/grid_check_image.h"
#include "explorers/ui/seq_bird_view.h"
#include "explorers/ui/seq_explorer_features.h"
#include "explorers/ui/seq_explorer_help.h"
#include "explorers/ui/seq_grid.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "formats/open_data_file.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/window_placement.h"

namespace zova {

// A QPointer turns null when the window is deleted, also when its owner deletes it, so the
// functions at the end can test it before use.
QPointer<TV_SeqDataExplorer> V_SeqDataExplorer;

namespace {

// Owns the view state. VS_SeqDataExplorer is a plain pointer to the same object, so code that
// replaces or resets this slot must also deal with that pointer.
std::unique_ptr<TVS_SeqDataExplorer>& SeqViewSlot() {
  static std::unique_ptr<TVS_SeqDataExplorer> view;
  return view;
}

// Starts as an empty function, which CodeTableChanged tests for before calling.
TCodeTableChanged& SeqCodeTableHandler() {
  static TCodeTableChanged handler;
  return handler;
}

// Font, colour, search type and session folder are stored under this name; changing it would lose
// the settings users have saved.
constexpr char SeqFormSection[] = "TV_SeqDataExplorer";

// Short texts of the tool buttons (the menus show the captions).
const std::map<std::string, const char*>& SeqToolTexts() {
  // Names missing here keep the icon text that Qt derives from the caption. A text set from this
  // table stays the same when SyncFromCore changes the caption.
  static const std::map<std::string, const char*> texts = {
      {"ActionExportData", "Export"},
      {"ActionEditGroups", "Taxa/Groups"},
      {"ActionEditGenesDomains", "Genes/Domains"},
      {"ActionUseIdenticalSymbol", "= ."},
      {"ActionFindSeqName", "Find Name"},
      {"ActionFindMotif", "Find Motif"},
      {"ActionHighlightConserved", "C"},
      {"ActionHighlightVariableSites", "V"},
      {"ActionHighlightParsimInfoSites", "Pi"},
      {"ActionHighlightSingletonSites", "S"},
      {"ActionHighlight0FoldDegenSites", "0"},
      {"ActionHighlight2FoldDegenSites", "2"},
      {"ActionHighlight4FoldDegenSites", "4"},
      {"ActionTranslate", "TA"},
      {"ActionPreviousHighlight", "\u25C0"},
      {"ActionNextHighlight", "\u25B6"},
      {"ActionHighlightLabelledSites", "L"},
  };
  return texts;
}

// The assistant's address; an empty one disables its menu item.
std::string SeqAssistantAddress() {
  // The properties are read at each call, so the menu item's enabled state and the address it
  // opens come from the same stored value.
  TFormProperties props(SeqFormSection);
  return props.Value(QStringLiteral("AssistantUrl"), QString::fromLatin1(ZovaAssistantUrl)).toString().toStdString();
}

}  // namespace

// Returns the spelling found in the installed list, not the one asked for. An empty list, or one
// without the family, gives the fallback.
std::string SeqGridFontFamily(const std::string& Wanted, const std::vector<std::string>& Installed,
                              const std::string& Fallback) {
  for (const std::string& family : Installed)
    if (SameText(family, Wanted)) return family;
  return Fallback;
}

// Courier New is stored as the word default, and GridFontNameFromIni turns that word, or an empty
// value, back into Courier New. Other names pass through both functions unchanged, so the two must
// be altered together.
std::string GridFontNameToIni(const std::string& Name) { return Name == "Courier New" ? "default" : Name; }

std::string GridFontNameFromIni(const std::string& Name) {
  return Name.empty() || Name == "default" ? "Courier New" : Name;
}

// ---- Creation ----

TV_SeqDataExplorer::TV_SeqDataExplorer(QWidget* Owner, TVS_SeqDataExplorer& View, const std::string& Caption)
    : QMainWindow(Owner, Qt::Window), FView(View), FCore(View, this) {
  setObjectName(QStringLiteral("V_SeqDataExplorer"));
  setWindowTitle(ToQString(Caption));
  // CheckBoxWidth reports the width of the checked picture, so the pictures are made before the
  // grid and before its sizes are updated.
  FCheckedImage = GridCheckImage(this, true);
  FUncheckedImage = GridCheckImage(this, false);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The order of the calls gives the order on screen: search panel, grid, summary strip, bottom
  // panel.
  CreateSearchPanel(central);
  layout->addWidget(MainSearchPanel);
  DataGrid = new TSeqGrid(FCore, central);
  DataGrid->SetCheckImages(FCheckedImage, FUncheckedImage);
  layout->addWidget(DataGrid, 1);
  Bird = new TSeqBirdView(FCore, central);
  Bird->hide();
  layout->addWidget(Bird);
  // Unlike the search panel, the bottom panel adds itself to the parent's layout, so that layout
  // must already exist and hold the widgets above it.
  CreateBottomPanel(central);
  setCentralWidget(central);

  // The actions come first because the menus and the tool bar look them up with FActions[...],
  // which would quietly insert a null pointer for a name not yet made.
  CreateActions();
  CreateMenus();
  CreateToolBar();
  AssignSeqExplorerHelp(*this);
  ConnectGrid();
  // The features object is made after the menus, tool bar and grid connections. Callbacks set up
  // earlier read FFeatures when they run, and those that can fire before this point test it for
  // null.
  FFeatures = std::make_unique<TSeqExplorerFeatures>(*this, layout);
  // A widget in a QToolBar is shown and hidden through the action addWidget returns, not through
  // the widget itself, so that action is kept.
  if (auto* bar = findChild<QToolBar*>(QStringLiteral("MainToolbar")))
    FFeatures->DiagnoseToolAction = bar->addWidget(FFeatures->DiagnoseButton);
  if (FFeatures->DiagnoseToolAction) FFeatures->DiagnoseToolAction->setVisible(false);

  // The grid font and highlight colour kept between runs.
  TFormProperties props(SeqFormSection);
  // With nothing stored, the name default becomes Courier New and the size is the view state's
  // own. ApplyGridFont then replaces the family if it is not installed.
  QFont wanted(ToQString(GridFontNameFromIni(
      props.Value(QStringLiteral("FontDialog1.Font.Name"), QStringLiteral("default")).toString().toStdString())));
  wanted.setPointSize(props.Value(QStringLiteral("FontDialog1.Font.Size"), FView.FontSize).toInt());
  ApplyGridFont(wanted);
  bool colourOk = false;
  // A missing or unreadable value leaves colourOk false, and the view state keeps its colour. A
  // stored 0 counts as a real value: black.
  const int colour = props.Value(QStringLiteral("ColorDialog1.Color")).toInt(&colourOk);
  if (colourOk) FView.HighlightColor = colour;
  // The clamp keeps a stored index within the three entries; 7 would become 2. If the index
  // differs from 0, the combo box's signal also passes it to the core, so this must follow the
  // creation of the widgets SyncFromCore uses.
  SearchTypeCbx->setCurrentIndex(std::clamp(props.Value(QStringLiteral("searchTypeCbx.ItemIndex"), 0).toInt(), 0, 2));

  // Every change of the status texts reaches the status bar.
  FView.FStatusStrings.OnChange = [this] { SyncStatus(); };
  // The first interval is the wait before a hint appears; the second is the time after which a
  // standing hint is shown again.
  FHintTimer.setInterval(1500);
  FHintRelease.setInterval(4000);
  connect(&FHintTimer, &QTimer::timeout, this, [this] { ShowCellHint(); });
  connect(&FHintRelease, &QTimer::timeout, this, [this] { ShowCellHint(); });

  resize(1000, 600);
  // In prototyper mode the window is left out of the tray.
  if (!IsPrototyper) AddWindowToTray(this);
}

// The core is told and loses its host first, so that nothing done during destruction calls back
// into a half-destroyed window. The view state can outlive the window, so its OnChange, which
// captures this window, has to be cleared as well.
TV_SeqDataExplorer::~TV_SeqDataExplorer() {
  FCore.SetDestroying();
  FCore.SetHost(nullptr);
  FView.FStatusStrings.OnChange = nullptr;
  FHintTimer.stop();
  FHintRelease.stop();
  RemoveWindowFromTray(this);
}

TTrayWindowFacts TV_SeqDataExplorer::TrayFacts() const {
  TTrayWindowFacts f;
  f.ClassName = "TV_SeqDataExplorer";
  f.Count1 = FCore.GetNumSeqs();
  f.Count2 = FCore.GetNumSites();
  return f;
}

void TV_SeqDataExplorer::CreateActions() {
  for (const TSeqActionDef& action : SeqExplorerActionDefs()) {
    auto* a = new QAction(QString::fromUtf8(action.Caption), this);
    a->setObjectName(QString::fromLatin1(action.Name));
    // An empty hint is skipped, which leaves Qt's default tool tip made from the caption.
    if (*action.Hint) a->setToolTip(QString::fromUtf8(action.Hint));
    if (*action.Hint) a->setStatusTip(QString::fromUtf8(action.Hint));
    if (*action.Shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(action.Shortcut)));
    a->setCheckable(action.Checkable);
    a->setChecked(action.Checked);
    if (auto it = SeqToolTexts().find(action.Name); it != SeqToolTexts().end())
      a->setIconText(QString::fromUtf8(it->second));
    // The lambda needs a copy of its own, because it runs long after this loop has ended.
    const std::string name = action.Name;
    // The signal is triggered rather than toggled: setChecked does not emit it, so SyncFromCore
    // can set ticks without running commands.
    connect(a, &QAction::triggered, this, [this, name] { RunAction(name); });
    // Every action works from the keyboard, whether or not a menu shows it.
    addAction(a);
    FActions[name] = a;
  }
}

// Uses find, so asking for an unknown name returns null and adds nothing to the map, unlike the
// FActions[...] look-ups.
QAction* TV_SeqDataExplorer::Action(const std::string& Name) const {
  auto it = FActions.find(Name);
  return it == FActions.end() ? nullptr : it->second;
}

void TV_SeqDataExplorer::CreateMenus() {
  std::map<std::string, QMenu*> menus;
  // Returns the menu for a path, making it on first use. A path has at most two levels, split at
  // the first slash; for "Display/S&ort Sequences" the Display menu is found or made first and the
  // rest becomes its submenu.
  auto menuFor = [&](const std::string& Path) -> QMenu* {
    if (auto it = menus.find(Path); it != menus.end()) return it->second;
    QMenu* m = nullptr;
    const size_t slash = Path.find('/');
    if (slash == std::string::npos) {
      m = menuBar()->addMenu(QStringLiteral("&") + ToQString(Path));
    } else {
      QMenu* parent = menus.count(Path.substr(0, slash)) ? menus[Path.substr(0, slash)] : nullptr;
      if (!parent) {
        parent = menuBar()->addMenu(QStringLiteral("&") + ToQString(Path.substr(0, slash)));
        menus[Path.substr(0, slash)] = parent;
      }
      m = parent->addMenu(ToQString(Path.substr(slash + 1)));
    }
    // Ampersands and spaces are dropped but the slash stays, so "Display/S&ort Sequences" gives
    // the object name "Display/SortSequencesMenu".
    m->setObjectName(ToQString(ReplaceAll(ReplaceAll(Path, "&", ""), " ", "")) + QStringLiteral("Menu"));
    menus[Path] = m;
    return m;
  };
  // The menus in the order of the menu bar; the Windows menu belongs to the main window.
  for (const char* top : {"Data", "Display", "Search", "Groups", "Highlight", "Statistics"}) menuFor(top);
  WindowsMenu = menuBar()->addMenu(QStringLiteral("&Windows"));
  WindowsMenu->setObjectName(QStringLiteral("WindowsMenu"));
  menuFor("Help");
  QMenu* developer = menuFor("Developer");
  // The menu is filled in either case; for other users its entry in the menu bar is hidden.
  developer->menuAction()->setVisible(IsDeveloper);
  // Actions that begin a new section of their menu. The line is left out when the action would be
  // the menu's first entry.
  static const std::set<std::string> separatorBefore = {"ActionQuit",
                                                        "ActionAddLabelsBySiteNumber",
                                                        "ActionSelectHighlightColor",
                                                        "ActionDispTaxaNames",
                                                        "ActionChangeFont",
                                                        "ActionFindMotif",
                                                        "ActionNextHighlight",
                                                        "ActionSelectOneFromEachGroup",
                                                        "ActionCoverage",
                                                        "ActionAllSelectedSites",
                                                        "ActionStatDispInXls",
                                                        "ActionAskAssistant"};
  for (const TSeqActionDef& action : SeqExplorerActionDefs()) {
    // An action without a menu path appears in no main menu; it can still be used by shortcut,
    // tool bar or context menu.
    if (!*action.Menu) continue;
    QMenu* m = menuFor(action.Menu);
    if (separatorBefore.count(action.Name) && !m->isEmpty()) m->addSeparator();
    m->addAction(FActions[action.Name]);
  }
  // The sort submenu sits where the Display menu lists it: before "Restore Input Order".
  if (QMenu* sort = menus["Display/S&ort Sequences"]) {
    // The loop above placed the submenu where its first action occurred, so it is taken out and
    // inserted again. Only its position changes; the QMenu and its actions stay the same.
    QMenu* display = menus["Display"];
    display->removeAction(sort->menuAction());
    display->insertMenu(FActions["ActionRestoreInputOrder"], sort);
  }

  // Context menus of the grid.
  NamesPopupMenu = new QMenu(this);
  NamesPopupMenu->setObjectName(QStringLiteral("NamesColumnPopupMenu"));
  NamesPopupMenu->addAction(FActions["MoveToTopItem"]);
  NamesPopupMenu->addAction(FActions["MoveToBottomItem"]);
  QMenu* sortPopup = NamesPopupMenu->addMenu(QStringLiteral("Sort Sequences"));
  sortPopup->setObjectName(QStringLiteral("SortSequencesPopupMenu"));
  for (const char* name : {"ActionSortBySimilarityToFirstSequence", "ActionSortByNameAsc", "ActionSortByNameDesc",
                           "ActionRestoreInputOrder", "ActionSortByTaxaGpsDlg"})
    sortPopup->addAction(FActions[name]);
  NamesPopupMenu->addAction(FActions["ActionRestoreInputOrder"]);
  // Stays empty here; FillNameMenu fills it anew for the clicked row each time it opens.
  GroupPopupMenu = new QMenu(this);
  GroupPopupMenu->setObjectName(QStringLiteral("EditGroupPopup"));
  GeneDomainPopupMenu = new QMenu(this);
  GeneDomainPopupMenu->setObjectName(QStringLiteral("GeneDomainPopupMenu"));
  GeneDomainPopupMenu->addAction(FActions["ActionAddGeneInfo"]);
  GeneDomainPopupMenu->addAction(FActions["ActionDeleteGeneInfo"]);
  GeneDomainPopupMenu->addSeparator();
  for (const char* name : {"ActionEditDomainInfo", "ActionAddDomainInfo", "ActionDeleteDomainInfo"})
    GeneDomainPopupMenu->addAction(FActions[name]);
}

void TV_SeqDataExplorer::CreateToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("MainToolbar"));
  bar->setObjectName(QStringLiteral("MainToolbar"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(FActions["ActionExportData"]);
  bar->addSeparator();
  // Three more export buttons, each a shortcut to the export with a kind chosen.
  for (const auto& [name, text, force] : std::vector<std::tuple<const char*, const char*, int>>{
           {"ExportDataXlBtn", "XL", 2}, {"ExportDataCsvBtn", "CSV", 3}, {"ExportDataTextBtn", "TXT", 1}}) {
    // These buttons are not entered in FActions, so SyncFromCore leaves their state alone and
    // RunAction is not involved.
    auto* a = new QAction(QString::fromLatin1(text), this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(QStringLiteral("Export the current data to a preferred format"));
    // The structured binding is copied by an init-capture, since a C++17 lambda cannot capture it
    // by name.
    connect(a, &QAction::triggered, this, [this, force = force] { FFeatures->ExportData(force); });
    bar->addAction(a);
  }
  bar->addSeparator();
  bar->addAction(FActions["ActionEditGroups"]);
  bar->addAction(FActions["ActionEditGenesDomains"]);
  bar->addSeparator();
  bar->addAction(FActions["ActionUseIdenticalSymbol"]);
  bar->addSeparator();
  for (const char* name :
       {"ActionFindSeqName", "ActionFindMotif", "ActionHighlightConserved", "ActionHighlightVariableSites",
        "ActionHighlightParsimInfoSites", "ActionHighlightSingletonSites", "ActionHighlight0FoldDegenSites",
        "ActionHighlight2FoldDegenSites", "ActionHighlight4FoldDegenSites", "ActionTranslate"})
    bar->addAction(FActions[name]);
  SpecialBtn = new QToolButton(bar);
  SpecialBtn->setObjectName(QStringLiteral("SpecialBtn"));
  SpecialBtn->setText(QStringLiteral("Special"));
  // The tick does not follow the click; SyncFromCore sets it from the core's SpecialButtonDown.
  SpecialBtn->setCheckable(true);
  SpecialBtn->setPopupMode(QToolButton::InstantPopup);
  auto* special = new QMenu(SpecialBtn);
  special->addAction(FActions["ActionCoverage"]);
  special->addAction(FActions["ActionCpG"]);
  SpecialBtn->setMenu(special);
  bar->addWidget(SpecialBtn);
  bar->addSeparator();
  bar->addAction(FActions["ActionPreviousHighlight"]);
  bar->addAction(FActions["ActionNextHighlight"]);
  bar->addAction(FActions["ActionHighlightLabelledSites"]);
  GroupSourceBtn = new QToolButton(bar);
  GroupSourceBtn->setObjectName(QStringLiteral("GroupSourceButton"));
  GroupSourceBtn->setText(QStringLiteral("Group Source"));
  GroupSourceBtn->setToolTip(QStringLiteral("Set the source to be used for defining groups"));
  GroupSourceBtn->setPopupMode(QToolButton::InstantPopup);
  auto* sources = new QMenu(GroupSourceBtn);
  sources->setObjectName(QStringLiteral("SetGroupTagPopup"));
  // The drop-down's items stand for the same sources as the Groups menu's.
  for (const char* item : GroupTagItemNames()) {
    const std::string name = item;
    // The caption is copied once, here. Later syncs carry over the tick and the enabled state, but
    // not a changed caption.
    auto* a = new QAction(FActions[name]->text(), sources);
    // The name must be the main action's name plus exactly one character, because SyncFromCore
    // cuts off the last one to find the twin action.
    a->setObjectName(ToQString(name + "2"));
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, name] { RunAction(name); });
    sources->addAction(a);
  }
  GroupSourceBtn->setMenu(sources);
  bar->addWidget(GroupSourceBtn);
}

void TV_SeqDataExplorer::CreateSearchPanel(QWidget* Parent) {
  MainSearchPanel = new QWidget(Parent);
  MainSearchPanel->setObjectName(QStringLiteral("MainSearchPanel"));
  auto* row = new QHBoxLayout(MainSearchPanel);
  row->setContentsMargins(4, 2, 4, 2);
  CloseSearchPanel = new QToolButton(MainSearchPanel);
  CloseSearchPanel->setObjectName(QStringLiteral("CloseSearchPanel"));
  CloseSearchPanel->setText(QStringLiteral("\u2715"));
  CloseSearchPanel->setToolTip(QStringLiteral("Close the search bar"));
  row->addWidget(CloseSearchPanel);
  SearchTypeCbx = new QComboBox(MainSearchPanel);
  SearchTypeCbx->setObjectName(QStringLiteral("searchTypeCbx"));
  SearchTypeCbx->addItems({QStringLiteral("Name"), QStringLiteral("Group"), QStringLiteral("Motif")});
  SearchTypeCbx->setToolTip(QStringLiteral("Select the type of search to perform"));
  row->addWidget(SearchTypeCbx);
  SearchBox = new QComboBox(MainSearchPanel);
  SearchBox->setObjectName(QStringLiteral("SearchBox"));
  SearchBox->setEditable(true);
  // The list mirrors the core's search history. Without this policy, Enter would insert the typed
  // text into the list behind the core's back.
  SearchBox->setInsertPolicy(QComboBox::NoInsert);
  SearchBox->setMinimumWidth(220);
  // The filter watches the line edit inside the combo box, since that is the widget that receives
  // the focus in an editable box.
  SearchBox->lineEdit()->installEventFilter(this);
  row->addWidget(SearchBox);
  auto makeButton = [this](const char* Name, const char* Text) {
    auto* b = new QToolButton(MainSearchPanel);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(QString::fromUtf8(Text));
    return b;
  };
  SearchBtn = makeButton("SearchBtn", "Search");
  FindPrevBtn = makeButton("FindPrevBtn", "Find &Previous");
  FindNextBtn = makeButton("FindNextBtn", "Find &Next");
  row->addWidget(FindPrevBtn);
  row->addWidget(FindNextBtn);
  row->addWidget(SearchBtn);
  MotifCountLabel = new QLabel(MainSearchPanel);
  MotifCountLabel->setObjectName(QStringLiteral("MotifCountLabel"));
  row->addWidget(MotifCountLabel);
  row->addStretch(1);
  // Hidden until the core's SearchPanelVisible says otherwise; SyncSearchPanel does the showing.
  MainSearchPanel->hide();

  connect(CloseSearchPanel, &QToolButton::clicked, this, [this] {
    FCore.CloseSearchPanel();
    SyncFromCore();
  });
  connect(SearchTypeCbx, &QComboBox::currentIndexChanged, this, [this](int Index) {
    // SyncSearchPanel sets this index too. The guard keeps such a change from going back to the
    // core and from being saved as the user's choice.
    if (FSyncingSearch) return;
    FCore.SetSearchType(static_cast<TSeqSearchType>(Index));
    TFormProperties props(SeqFormSection);
    props.SetValue(QStringLiteral("searchTypeCbx.ItemIndex"), Index);
    props.SetValue(QStringLiteral("searchTypeCbx.Text"), SearchTypeCbx->currentText());
    SyncFromCore();
  });
  connect(SearchBox, &QComboBox::editTextChanged, this, [this](const QString& Text) {
    if (FSyncingSearch) return;
    FCore.SearchBoxChanged(Text.toStdString());
    // Typing updates just the search panel; a full SyncFromCore would redo the grid and the
    // actions for each letter.
    SyncSearchPanel();
  });
  // The first Enter starts a search; once the core reports a found state, further presses move to
  // the next hit. Text of blanks alone does nothing.
  connect(SearchBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    if (!SearchBox->currentText().trimmed().isEmpty())
      RunAction(FCore.SearchFoundState() ? "ActionFindNext" : "ActionFindSeq");
  });
  connect(SearchBtn, &QToolButton::clicked, this, [this] { RunAction("ActionFindSeq"); });
  connect(FindPrevBtn, &QToolButton::clicked, this, [this] { RunAction("ActionFindPrevious"); });
  connect(FindNextBtn, &QToolButton::clicked, this, [this] { RunAction("ActionFindNext"); });
}

void TV_SeqDataExplorer::CreateBottomPanel(QWidget* Parent) {
  auto* bottom = new QWidget(Parent);
  bottom->setObjectName(QStringLiteral("BottomPanel"));
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(4, 0, 0, 0);
  row->setSpacing(2);
  auto* siteLabel = new QLabel(QStringLiteral("Site# "), bottom);
  QFont big = siteLabel->font();
  big.setPixelSize(16);
  siteLabel->setFont(big);
  row->addWidget(siteLabel);
  SiteNumSpinEdit = new QSpinBox(bottom);
  SiteNumSpinEdit->setObjectName(QStringLiteral("SiteNumSpinEdit"));
  SiteNumSpinEdit->setAlignment(Qt::AlignRight);
  // A wide starting range; SyncFromCore narrows the maximum to the core's SiteBoxMax.
  SiteNumSpinEdit->setRange(1, 9999999);
  SiteNumSpinEdit->setValue(1);
  SiteNumSpinEdit->installEventFilter(this);
  row->addWidget(SiteNumSpinEdit);
  auto* status = new QStatusBar(bottom);
  status->setObjectName(QStringLiteral("StatusBar"));
  status->setSizeGripEnabled(true);
  // SyncStatus writes four texts by position, so there must be at least four panels. The last one
  // stretches over the space left.
  for (int i = 0; i < 4; ++i) {
    auto* panel = new QLabel(status);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setMinimumWidth(200);
    panel->setFrameShape(QFrame::StyledPanel);
    status->addWidget(panel, i == 3 ? 1 : 0);
    StatusPanels.push_back(panel);
  }
  StatusPanels[1]->setText(QStringLiteral("Highlighted:"));
  row->addWidget(status, 1);
  Parent->layout()->addWidget(bottom);
  connect(SiteNumSpinEdit, &QSpinBox::valueChanged, this, [this](int Value) {
    // The guard separates numbers set by SyncFromCore from those the user enters; without it a
    // sync would be taken for a jump to a site.
    if (FSyncingSiteBox) return;
    FCore.SiteBoxChanged(Value);
  });
}

// Joins the grid's and the strip's callbacks to the core. Several of them only tell the core,
// while those that change the view by themselves call SyncFromCore directly.
void TV_SeqDataExplorer::ConnectGrid() {
  DataGrid->OnViewChanged = [this] {
    SyncFromCore();
    // FFeatures is tested because the constructor connects the grid before it creates that object.
    if (FFeatures) FFeatures->FollowDiagnoseSite();
  };
  DataGrid->OnFixedCellClick = [this](int Row, bool Shift) { FCore.FixedCellClick(Row, Shift); };
  DataGrid->OnTaxonCheckClick = [this](int Row) { FCore.TaxonCheckClick(Row); };
  DataGrid->OnNamesHeaderCheckClick = [this] { FCore.NamesHeaderCheckClick(); };
  DataGrid->OnHeaderClick = [this](int Col) { FCore.HeaderClick(Col); };
  DataGrid->OnRowMoved = [this](int From, int To) { FCore.MoveRow(From, To); };
  DataGrid->OnContextMenu = [this](int Col, int Row, const QPoint& Global) { ShowGridContextMenu(Col, Row, Global); };
  DataGrid->OnHideFixedCol = [this](int Col) {
    // Column 0 holds the names and column 1 the groups; clicks on columns further right are
    // ignored.
    if (Col > 1) return;
    const std::string question = Col == 0 ? "Hide column Sequence Names?" : "Hide column Group Names?";
    // The question runs its own event loop, in which this window may be deleted. The guard is
    // checked before any member is used again.
    const QPointer<TV_SeqDataExplorer> self(this);
    const bool yes = ConfirmHook
                         ? ConfirmHook(question)
                         : Dialogs().MessageDlg(question, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
    if (!self) return;
    if (yes) FCore.HideFixedCol(Col);
    SyncFromCore();
  };
  DataGrid->OnMouseOverCell = [this](int Col, int Row, const QPoint& Pos) {
    // Kept in screen coordinates at the moment of the move, as ShowCellHint uses it later, from a
    // timer.
    FHintPos = DataGrid->viewport()->mapToGlobal(Pos);
    MouseOverCell(Col, Row);
  };
  Bird->OnFocused = [this] { SyncFromCore(); };
}

// ---- Running actions ----

void TV_SeqDataExplorer::RunAction(const std::string& Name) {
  // A command that asks the user may find the window gone after the answer
  // (it closes with its data).
  const QPointer<TV_SeqDataExplorer> self(this);
  try {
    // The core is asked first, and a false result means the action belongs to the window. The
    // guard is tested between the two, since Execute may have waited for the user.
    if (!FCore.Execute(Name) && self) RunWindowAction(Name);
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! An error has occurred: ") + UserErrorText(e), TMsgDlgType::mtError, {mbOK},
                         0);
  }
  // The sync also follows a failed command, so controls that Qt has already changed, such as a
  // tick, return to the core's state.
  if (self) SyncFromCore();
}

// Tries the window's own actions first and then the features object. A name that neither handles
// is reported, so a new action without a handler is noticed when it is used.
void TV_SeqDataExplorer::RunWindowAction(const std::string& Name) {
  if (Name == "ActionSaveSession") return SaveSessionItemClick();
  if (Name == "ActionQuit") {
    // This ends in closeEvent, which hides the window and leaves the object alive.
    close();
    return;
  }
  if (Name == "ActionChangeFont") return ChangeFont();
  if (Name == "ActionSelectHighlightColor") return SelectHighlightColor();
  if (Name == "ActionHelpContents") {
    try {
      Dialogs().ShowContextSensitiveHelp(SeqExplorerHelpKeyword);
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("Oh no! Failed to initialize the help browser: ") + UserErrorText(e));
    }
    return;
  }
  if (Name == "ActionAskAssistant") {
    const std::string address = SeqAssistantAddress();
    if (!address.empty()) QDesktopServices::openUrl(QUrl(ToQString(address)));
    return;
  }
  // A QAction carries no row, so the one stored by ShowGridContextMenu is used.
  if (Name == "MoveToTopItem") return FCore.MoveToTop(FPopupRow);
  if (Name == "MoveToBottomItem") return FCore.MoveToBottom(FPopupRow);
  // Returns without doing anything, so that the name does not reach the report at the end.
  if (Name == "ActionSortSequences") return;
  if (FFeatures && FFeatures->Run(Name)) return;
  // Every action of the explorer has a handler above.
  const TSeqActionDef* action = FindSeqActionDef(Name);
  TSeqExplorerCore::ReportActionWithoutHandler(action ? action->Caption : Name);
}

// ---- The copy of the core's state ----

void TV_SeqDataExplorer::SyncFromCore() {
  // Setting widgets fires signals whose handlers may call the core, which answers through Changed.
  // Such nested calls stop here instead of recursing.
  if (FSyncing) return;
  FSyncing = true;
  // The features update the action states in the core first; the loop below then copies the result
  // to the QActions.
  if (FFeatures) FFeatures->UpdateActionStates();
  for (const auto& [name, state] : FCore.Actions().All()) {
    QAction* a = Action(name);
    if (!a) continue;
    a->setEnabled(state.Enabled);
    if (a->isCheckable()) a->setChecked(state.Checked);
    a->setVisible(state.Visible);
    const QString caption = ToQString(state.Caption);
    // Captions and shortcuts are set only when they differ, which saves Qt from updating menus and
    // re-registering keys at each sync.
    if (a->text() != caption) a->setText(caption);
    const QKeySequence key(ToQString(state.Shortcut));
    if (a->shortcut() != key) a->setShortcut(key);
  }
  // Must follow the loop, which has just set this action's enabled state from the core.
  if (QAction* ask = Action("ActionAskAssistant")) ask->setEnabled(!SeqAssistantAddress().empty());
  if (QAction* translate = Action("ActionTranslate")) translate->setToolTip(ToQString(FCore.TranslateHint()));
  if (GroupSourceBtn) {
    GroupSourceBtn->setEnabled(FCore.GroupSourceEnabled());
    for (QAction* item : GroupSourceBtn->menu()->actions()) {
      const std::string name = item->objectName().toStdString();
      // The last character is the added 2, so cutting it off gives the name of the main action,
      // whose tick and enabled state were set in the loop above.
      if (QAction* twin = Action(name.substr(0, name.size() - 1))) {
        item->setChecked(twin->isChecked());
        item->setEnabled(twin->isEnabled());
      }
    }
  }
  if (SpecialBtn) SpecialBtn->setChecked(FCore.SpecialButtonDown());
  DataGrid->SyncFromCore();
  // The strip's columns are rebuilt as it appears, because the updates and window resizes that
  // came while it was hidden did not rebuild them.
  if (Bird->isVisible() != FView.FDispBirdsEyeView) {
    Bird->setVisible(FView.FDispBirdsEyeView);
    if (FView.FDispBirdsEyeView) Bird->Rebuild();
  }
  Bird->update();
  // Lowering the maximum can change the value and emit valueChanged, so the flag is raised before
  // setMaximum and not just around setValue.
  FSyncingSiteBox = true;
  // At least 1, so that the range stays valid when the core has no sites.
  SiteNumSpinEdit->setMaximum(std::max(FCore.SiteBoxMax(), 1));
  // While the box has the focus and already holds the core's value it is left alone, since
  // setValue would rewrite the text under the user's cursor.
  if (!SiteNumSpinEdit->hasFocus() || SiteNumSpinEdit->value() != FCore.SiteBoxValue())
    SiteNumSpinEdit->setValue(FCore.SiteBoxValue());
  FSyncingSiteBox = false;
  SyncSearchPanel();
  SyncStatus();
  FSyncing = false;
}

// Besides full syncs, typing and entering the search box call this directly. FSyncingSearch stays
// raised to the end because both combo boxes emit change signals while they are filled.
void TV_SeqDataExplorer::SyncSearchPanel() {
  FSyncingSearch = true;
  MainSearchPanel->setVisible(FCore.SearchPanelVisible());
  const int type = static_cast<int>(FCore.SearchType());
  // A negative type means there is none to show, and the box keeps its entry.
  if (type >= 0 && SearchTypeCbx->currentIndex() != type) SearchTypeCbx->setCurrentIndex(type);
  // The history list, most recent first; the text the core holds.
  QStringList history;
  for (const std::string& h : FCore.SearchHistory()) history << ToQString(h);
  QStringList shown;
  for (int i = 0; i < SearchBox->count(); ++i) shown << SearchBox->itemText(i);
  const QString text = ToQString(FCore.SearchText());
  // The list is rebuilt only when the history differs. Clearing it also empties the edit field, so
  // the core's text is put back at once.
  if (history != shown) {
    SearchBox->clear();
    SearchBox->addItems(history);
    SearchBox->setEditText(text);
  }
  // While typing, the texts already agree and this is skipped; setting the text would move the
  // cursor to the end.
  if (SearchBox->currentText() != text) SearchBox->setEditText(text);
  const bool found = FCore.SearchFoundState();
  // Search gives way to Previous and Next once something is found, and returns when the core drops
  // the found state.
  SearchBtn->setVisible(!found);
  FindPrevBtn->setVisible(found);
  FindNextBtn->setVisible(found);
  MotifCountLabel->setText(ToQString(FCore.MotifCountText()));
  FSyncingSearch = false;
}

void TV_SeqDataExplorer::SyncStatus() {
  const std::array<std::string, 4> panels = FCore.StatusPanels();
  for (size_t i = 0; i < panels.size(); ++i) {
    const QString text = ToQString(panels[i]);
    // Writing only changed texts spares the labels a repaint, as this runs with each change of the
    // status strings.
    if (StatusPanels[i]->text() != text) StatusPanels[i]->setText(text);
  }
}

QString TV_SeqDataExplorer::StatusText(int Panel) const {
  // A panel number out of range gives an empty string.
  return Panel >= 0 && Panel < static_cast<int>(StatusPanels.size()) ? StatusPanels[static_cast<size_t>(Panel)]->text()
                                                                     : QString();
}

// ---- ISeqExplorerHost ----

int32_t TV_SeqDataExplorer::TextWidth(const std::string& Text) const {
  // Measured in the font stored by ApplyGridFont, so the core's widths match what the grid draws.
  return QFontMetrics(FGridFont).horizontalAdvance(ToQString(Text));
}

int32_t TV_SeqDataExplorer::TextHeight() const { return QFontMetrics(FGridFont).height(); }

int32_t TV_SeqDataExplorer::CheckBoxWidth() const { return FCheckedImage.width(); }

int32_t TV_SeqDataExplorer::WindowWidth() const { return width(); }

void TV_SeqDataExplorer::Changed() {
  // The core receives this window as its host at construction, before there is a grid. A call that
  // early has nothing to copy to and is dropped.
  if (DataGrid) SyncFromCore();
}

void TV_SeqDataExplorer::RefillTaxaGpsTree() {
  if (TaxaGpsDlg) TaxaGpsDlg->FillGroupTreeViewFromOtuInfo(false);
}

// Both parameters are written only after the dialog has been shown and ended normally; when the
// result is false they are unchanged.
bool TV_SeqDataExplorer::ShowTaxaGpsDlg(int32_t& GroupTagIndex, bool& GroupTagSourceChanged) {
  if (!TaxaGpsDlg) return false;
  TaxaGpsDlg->SetGroupTagIndex(GroupTagIndex);
  // Gone with this window or its data: nothing to show.
  if (!RunCommandDialog(TaxaGpsDlg, nullptr, this)) return false;
  GroupTagIndex = TaxaGpsDlg->GroupSourceCombo->currentIndex();
  GroupTagSourceChanged = TaxaGpsDlg->State().GroupTagSourceChanged;
  return true;
}

// Name goes in as the current choice, and Name and Table come out only when the dialog was
// answered. A false result leaves both as they were.
bool TV_SeqDataExplorer::ChooseGeneticCode(std::string& Name, std::string& Table) {
  if (ChooseCodeHook) return ChooseCodeHook(Name, Table);
  TCommandDialog<TSelectGeneticCodeDlg> dialog(this);
  try {
    // SetCodeTableName raises for an unknown name. The message is shown and the dialog still
    // opens, with its own starting choice, so the user can pick another table.
    dialog->SetCodeTableName(Name);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not choose the genetic code"));
  }
  // Gone with this window while it waited: no choice.
  if (dialog.Gone() || !dialog.Answered()) return false;
  Name = dialog->GetCodeTableName();
  Table = dialog->GetCodeTable();
  return true;
}

void TV_SeqDataExplorer::CodeTableChanged(const std::string& Name, const std::string& Table) {
  if (SeqCodeTableHandler()) SeqCodeTableHandler()(Name, Table);
}

std::unique_ptr<IPleaseWait> TV_SeqDataExplorer::CreateWait() { return CreatePleaseWait(false); }

// ---- Life cycle ----

bool TV_SeqDataExplorer::Initialize(bool FromSession) {
  const bool ok = FCore.Initialize(FromSession);
  // A failed start hides the window through closeEvent; the object remains until the functions
  // below or its owner delete it.
  if (!ok) {
    close();
    return false;
  }
  // The site box is as wide as the largest site number needs.
  SiteNumSpinEdit->setMinimumWidth(
      SiteNumSpinEdit->fontMetrics().horizontalAdvance(QStringLiteral("---%1---").arg(FCore.SiteBoxMax())) + 20);
  // Filling the window from data is not a change by the user, so neither flag may remain set.
  FView.ViewChanged = FView.SubsetChanged = false;
  SyncFromCore();
  return true;
}

void TV_SeqDataExplorer::ApplyUpdate() {
  try {
    FCore.ApplyUpdate();
  } catch (...) {
    // The widgets are brought into line even when the update fails halfway; the error then goes on
    // to the caller.
    SyncFromCore();
    throw;
  }
  // The strip caches its columns, so a repaint alone would still show the old genes and domains.
  if (Bird->isVisible()) Bird->Rebuild();
  SyncFromCore();
}

void TV_SeqDataExplorer::ApplyToVisual() {
  FCore.ApplyToVisual();
  if (Bird->isVisible()) Bird->Rebuild();
  // Restoring is not a change the user made.
  FView.ViewChanged = FView.SubsetChanged = false;
  SyncFromCore();
}

// ---- Settings ----

void TV_SeqDataExplorer::ApplyGridFont(const QFont& Font) {
  QFont font = Font;
  // The installed families are collected as plain strings because SeqGridFontFamily works without
  // Qt types.
  QStringList families = QFontDatabase::families();
  std::vector<std::string> installed;
  installed.reserve(static_cast<size_t>(families.size()));
  for (const QString& f : families) installed.push_back(f.toStdString());
  const std::string fallback = QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString();
  font.setFamily(ToQString(SeqGridFontFamily(Font.family().toStdString(), installed, fallback)));
  font.setStyleHint(QFont::Monospace);
  FGridFont = font;
  DataGrid->setFont(font);
  // Cells drawn in the old font would otherwise stay in the cache.
  DataGrid->ClearCellCache();
  // The view state keeps the name asked for (a session stays readable elsewhere).
  FView.FontName = Font.family().toStdString();
  // A font given in pixels reports a point size of -1; the previous size is then kept.
  FView.FontSize = font.pointSize() > 0 ? font.pointSize() : FView.FontSize;
  FView.FontBold = font.bold();
  FView.FontItalic = font.italic();
  FView.FontUnderline = font.underline();
  FView.FontStrikeOut = font.strikeOut();
  // Follows the assignment of FGridFont, because the host functions TextWidth and TextHeight
  // measure with it.
  FCore.UpdateGridSizes();
}

void TV_SeqDataExplorer::ChangeFont() {
  QFont font = FGridFont;
  bool chosen = false;
  const QPointer<TV_SeqDataExplorer> self(this);
  if (ChooseFontHook) {
    chosen = ChooseFontHook(font);
  } else {
    font = GuardedFont(&chosen, font, this, QStringLiteral("zova"), QFontDialog::DontUseNativeDialog);
  }
  // The guard comes first: if the window went while the font dialog waited, the members used below
  // no longer exist.
  if (!self || !chosen) return;
  ApplyGridFont(font);
  TFormProperties props(SeqFormSection);
  // Stores the family chosen, not the substitute ApplyGridFont may have found, so the choice works
  // again where that font is installed.
  props.SetValue(QStringLiteral("FontDialog1.Font.Name"), ToQString(GridFontNameToIni(font.family().toStdString())));
  props.SetValue(QStringLiteral("FontDialog1.Font.Size"), font.pointSize());
  FView.ViewChanged = true;
  SyncFromCore();
}

void TV_SeqDataExplorer::SelectHighlightColor() {
  // The colour is packed with red in the lowest byte, then green, then blue. The value 33023
  // (0x80FF) unpacks to red 255, green 128, blue 0. The shifts are done on an unsigned copy.
  const uint32_t bgr = static_cast<uint32_t>(FView.HighlightColor);
  QColor colour(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  bool chosen = false;
  const QPointer<TV_SeqDataExplorer> self(this);
  if (ChooseColourHook) {
    chosen = ChooseColourHook(colour);
  } else {
    const QColor picked = GuardedColor(colour, this);
    // An invalid colour means the dialog was cancelled.
    chosen = picked.isValid();
    if (chosen) colour = picked;
  }
  if (!self || !chosen) return;
  // Packs in the same byte order as above: 255 | (128 << 8) | (0 << 16) is 33023 again.
  const int32_t value = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
  FCore.SetHighlightColor(value);
  TFormProperties props(SeqFormSection);
  props.SetValue(QStringLiteral("ColorDialog1.Color"), value);
  // The cache may hold cells painted in the old highlight colour.
  DataGrid->ClearCellCache();
  DataGrid->setFocus();
  SyncFromCore();
}

// The timer's lambda owns the hold, which therefore lasts from the click until DoSaveSession
// returns. With this window as the context object, Qt drops the call if the window is deleted
// first.
void TV_SeqDataExplorer::SaveSessionItemClick() {
  // The save runs after the current event, as the main window's command does.
  QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { DoSaveSession(); });
}

void TV_SeqDataExplorer::DoSaveSession() {
  if (!D_InputSeqData) return;
  TFormProperties props(SeqFormSection);
  TFileDialogOptions options;
  options.Filter = ZovaSessionFilesFilter;
  // The active file's name is preferred for the proposal, and the name kept in the data stands in
  // when that is empty.
  std::string dataFile = DataFileOpenerHost().GetActiveDataFileName();
  if (dataFile.empty()) dataFile = D_InputSeqData->GetDataFileName();
  options.FileName = TSeqExplorerCore::ProposedSessionFileName(dataFile);
  options.Title = "Please Choose a name for your Zova Data Session file";
  options.InitialDir = ChangeInitialDirectorySaveDialogForMac(
      props.Value(QStringLiteral("SaveDialog1.InitialDir")).toString().toStdString());
  options.OverwritePrompt = true;
  // Notes which data the command began with, since the file dialog lets events run and other data
  // may be active when it returns.
  const TCommandData started = TCommandData::OfActiveData();
  const QPointer<TV_SeqDataExplorer> self(this);
  std::string file = FileDialogs().SaveFileName(options);
  // Ends quietly when the user cancels, the window is gone or the data has changed, so a session
  // is not written from data other than that the user asked to save.
  if (file.empty() || !self || !started.StillActive()) return;
  // The extension is settled before the name is remembered, so the stored name is the one written.
  file = TSeqExplorerCore::SessionFileNameWithExtension(file);
  // Folder and name are remembered even if the save below fails.
  props.SetValue(QStringLiteral("SaveDialog1.InitialDir"), ToQString(ExtractFilePath(file)));
  props.SetValue(QStringLiteral("SaveDialog1.FileName"), ToQString(file));
  // The change flags are cleared only after a successful save, so a failure still counts as
  // unsaved work.
  if (FCore.SaveSessionTo(file)) FView.ViewChanged = FView.SubsetChanged = false;
}

// ---- Context menus and hints ----

void TV_SeqDataExplorer::FillNameMenu(QMenu* Menu, TSeqExplorerCore::TNameMenuKind Kind, int Row) {
  // QMenu::clear deletes the entries the menu owns. The shared add action appended below belongs
  // to the window and survives.
  Menu->clear();
  for (const TSeqExplorerCore::TNameMenuItem& item : FCore.NameMenuItems(Kind, Row)) {
    QAction* a = Menu->addAction(ToQString(item.Caption));
    a->setCheckable(true);
    a->setChecked(item.Checked);
    // Caption, kind and row are copied into the lambda, because the list of items is gone by the
    // time an entry is chosen.
    const std::string caption = item.Caption;
    connect(a, &QAction::triggered, this, [this, Kind, caption, Row] {
      FCore.ChangeNameClick(Kind, caption, Row);
      SyncFromCore();
    });
  }
  if (!Menu->isEmpty()) Menu->addSeparator();
  const char* last = Kind == TSeqExplorerCore::TNameMenuKind::Group     ? "ActionAddGroup"
                     : Kind == TSeqExplorerCore::TNameMenuKind::Species ? "ActionAddSpecies"
                                                                        : "ActionAddPopulation";
  Menu->addAction(FActions[last]);
}

void TV_SeqDataExplorer::ShowGridContextMenu(int Col, int Row, const QPoint& Global) {
  // Stored before a menu opens, for MoveToTopItem and MoveToBottomItem, which are run by name
  // later.
  FPopupRow = Row;
  // The menus share their actions with the menu bar, so the states are refreshed before they are
  // shown.
  SyncFromCore();
  // Column 1 holds groups only when a second fixed column is displayed. With one fixed column it
  // is already a site, fails the second test and gets the gene and domain menu.
  if (Col == 0) {
    NamesPopupMenu->popup(Global);
  } else if (Col == 1 && FView.DispGroupNames && FCore.FixedCols() > 1) {
    FillNameMenu(GroupPopupMenu, TSeqExplorerCore::TNameMenuKind::Group, Row);
    GroupPopupMenu->popup(Global);
  } else if (Col >= FCore.FixedCols()) {
    FFeatures->GeneDomainPopup(Col);
    // GeneDomainPopup comes first and prepares for the clicked column; this second sync carries
    // the resulting states to the actions before the menu opens.
    SyncFromCore();
    GeneDomainPopupMenu->popup(Global);
  }
}

void TV_SeqDataExplorer::MouseOverCell(int Col, int Row) {
  // The wait starts again only when the mouse reaches another row. Moves along one row change the
  // text below but let the timer run on.
  if (Row != FLastMouseRow) {
    FHintTimer.start();
    FHintRelease.stop();
  }
  FLastMouseRow = Row;
  FCellHintText.clear();
  try {
    // Grid positions include the heading row and the fixed columns, search results do not. With
    // two fixed columns, cell column 5 in row 3 asks for sequence 2, site 3, both counted from 0.
    if (Row > 0 && Col >= FCore.FixedCols() && D_InputSeqData && D_InputSeqData->GetNumOfSearchRes() > 0)
      if (const TSearchResult* hit = FCore.GetSearchResult(Row - 1, Col - FCore.FixedCols()))
        FCellHintText = hit->UserMotif;
  } catch (const std::exception&) {
    // No hint where the look-up fails.
    FCellHintText.clear();
  }
}

// Both timers end here. Stopping the first makes it fire once per row entered, while the second
// brings the hint back as long as there is text and the mouse stays in the row.
void TV_SeqDataExplorer::ShowCellHint() {
  FHintTimer.stop();
  if (FCellHintText.empty()) {
    FHintRelease.stop();
    return;
  }
  int col = 0, row = 0;
  // The cursor is read afresh, since it may have left the grid or the row since the last move was
  // reported.
  if (!DataGrid->CellAt(DataGrid->viewport()->mapFromGlobal(QCursor::pos()), col, row) || row != FLastMouseRow) return;
  QToolTip::showText(FHintPos + QPoint(10, 10), ToQString(FCellHintText), DataGrid);
  FHintRelease.start();
}

// ---- Window events ----

bool TV_SeqDataExplorer::eventFilter(QObject* Watched, QEvent* Event) {
  // The core is told when the user enters and leaves the site box. The events are only watched:
  // they still go on to the widgets through the base class.
  if (Watched == SiteNumSpinEdit) {
    if (Event->type() == QEvent::FocusIn) {
      FCore.SiteBoxEnter();
    } else if (Event->type() == QEvent::FocusOut) {
      FCore.SiteBoxExit();
    }
  } else if (SearchBox && Watched == SearchBox->lineEdit() && Event->type() == QEvent::FocusIn) {
    FCore.SearchBoxEnter();
    // The core may change the panel's state on entry, so the panel is copied again at once.
    SyncSearchPanel();
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void TV_SeqDataExplorer::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // The first sizing waits until there is data, so a window shown empty is still fitted at a later
  // showing. Afterwards the user's own size is kept.
  if (!FShownOnce && FCore.Data()) {
    FShownOnce = true;
    FCore.FormShow();
    // As tall as the rows need, at most 0.3 of the screen more than the grid.
    const int rows = FCore.RowCount() * FCore.DefaultRowHeight();
    const int screenHeight = screen() ? screen()->availableGeometry().height() : 900;
    // With height 600, grid height 450, rows needing 2000 and a screen of 1000 this gives 600 +
    // min(300, 2000) - 450 + 50 = 500. The result is also limited to the screen height.
    resize(width(), std::min(height() + std::min(screenHeight * 3 / 10, rows) - DataGrid->height() + 50, screenHeight));
    if (FView.FDispBirdsEyeView) Bird->Rebuild();
  }
  // Grown, or shown again, where it stood, the window could reach past the screen's edge.
  KeepOnScreen(*this);
  SyncFromCore();
}

void TV_SeqDataExplorer::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  // Both gaining and losing activation arrive as this event; only gaining it goes on.
  if (Event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  FCore.FormActivate();
  // The Windows menu is brought up to date at each activation, as other windows may have opened or
  // closed meanwhile.
  if (WindowsMenu) UpdateMenuForPinupItems(WindowsMenu, this);
  SyncFromCore();
}

void TV_SeqDataExplorer::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  // Bird is tested because a resize can arrive before the constructor has made the strip.
  if (Bird && Bird->isVisible()) Bird->Rebuild();
}

void TV_SeqDataExplorer::closeEvent(QCloseEvent* Event) {
  // Closing only hides the explorer; it lives as long as its data.
  Event->accept();
  hide();
}

// ---- The globals ----

TVS_SeqDataExplorer* SeqDataExplorerViewState() { return SeqViewSlot().get(); }

void CreateSeqDataExplorerViewState() {
  // The window reads its view state: it goes first.
  delete V_SeqDataExplorer.data();
  V_SeqDataExplorer = nullptr;
  // Cleared only if it points at the state about to be destroyed; a pointer set to something else
  // is left alone.
  if (VS_SeqDataExplorer == SeqViewSlot().get()) VS_SeqDataExplorer = nullptr;
  SeqViewSlot() = std::make_unique<TVS_SeqDataExplorer>();
  VS_SeqDataExplorer = SeqViewSlot().get();
}

// The window holds a reference to the view state, so a state must exist first. One that is already
// there is reused with its settings, and only a missing one is made.
void CreateSeqDataExplorerWindow(QWidget* Owner, const std::string& Caption) {
  delete V_SeqDataExplorer.data();
  if (!SeqViewSlot()) CreateSeqDataExplorerViewState();
  V_SeqDataExplorer = new TV_SeqDataExplorer(Owner, *SeqViewSlot(), Caption);
}

void InitializeSeqDataExplorer() {
  if (V_SeqDataExplorer) V_SeqDataExplorer->Initialize();
}

// Does nothing without a view state or data. The count of selected taxa is 0 when the data has no
// taxa information.
void InitializeSeqDataExplorerViewState() {
  TVS_SeqDataExplorer* view = SeqViewSlot().get();
  if (!view || !D_InputSeqData) return;
  view->Initialize(D_InputSeqData->GetOtuInfos() ? D_InputSeqData->GetOtuInfos()->GetNoOfSelOtus() : 0);
  if (V_SeqDataExplorer) {
    TSeqExplorerCore& core = V_SeqDataExplorer->Core();
    core.AdjustEnabledStatus();
    // The status bar tells where the first cell lies from the start.
    core.UpdateCurStatisticsStrings(core.Col(), core.Row());
    V_SeqDataExplorer->SyncFromCore();
  }
}

// Rebuilds the explorer from a stored session in a fixed order: old window and state away, taxa
// dialog, new view state with the stored values, window, initialization, showing. The window reads
// font and colour from the view state while it is built, so the stored values must be in place by
// then.
void RestoreSeqDataExplorer(QWidget* Owner, const TSeqExplorerView& Stored, const std::string& Caption) {
  FreeSeqDataExplorers();
  CreateTaxaGpsDlg(Owner);
  CreateSeqDataExplorerViewState();
  // Assigns only the stored base part; members that TVS_SeqDataExplorer adds keep their fresh
  // values.
  static_cast<TSeqExplorerView&>(*SeqViewSlot()) = Stored;
  SeqViewSlot()->FStatusStrings.Clear();
  // One empty string for each of the four status panels.
  for (int i = 0; i < 4; ++i) SeqViewSlot()->FStatusStrings.Add("");
  if (D_InputSeqData && D_InputSeqData->GetOtuInfos())
    SeqViewSlot()->FNoOfSelOtus = D_InputSeqData->GetOtuInfos()->GetNoOfSelOtus();
  if (TaxaGpsDlg) TaxaGpsDlg->Initialize();
  CreateSeqDataExplorerWindow(Owner, Caption);
  // On failure Initialize has already closed the window. The new view state stays, and nothing
  // more is restored.
  if (!V_SeqDataExplorer->Initialize(true)) return;
  // The commands follow the restored data (a non-coding set offers no
  // translation), as for data read from any other file.
  V_SeqDataExplorer->Core().AdjustEnabledStatus(/*KeepHighlight=*/true);
  // Shown before ApplyToVisual, so the work of the first showing, FormShow included, is done when
  // the stored view is applied and the change flags are cleared.
  V_SeqDataExplorer->show();
  V_SeqDataExplorer->ApplyToVisual();
}

// The window goes first because it refers to the view state, and its destructor still writes to
// it. The state itself is freed last, after the global pointer to it is cleared.
void FreeSeqDataExplorers(bool WithTaxaGpsDlg) {
  delete V_SeqDataExplorer.data();
  V_SeqDataExplorer = nullptr;
  if (WithTaxaGpsDlg) FreeTaxaGpsDlg();
  if (VS_SeqDataExplorer == SeqViewSlot().get()) VS_SeqDataExplorer = nullptr;
  SeqViewSlot().reset();
}

// An empty handler switches the notice off, since CodeTableChanged tests for one.
void SetSeqExplorerCodeTableHandler(TCodeTableChanged Handler) { SeqCodeTableHandler() = std::move(Handler); }

}  // namespace zova
