/*
 * Runs the dialog that edits a tree in two modes: mapping its names to the active data, or editing
 * its topology. The tree lives in TreeEditBox and the editing logic in State, which works on that
 * box; the form turns menus, mouse events and list clicks into calls on State and then redraws.
 * Most edits pass through Guarded, which reports errors and calls AfterEdit on success.
 * FIsUpdating mutes list signals while code fills the lists. The first show queues FormShow, which
 * picks the tree to open, and closing passes through EndEditing, which settles the recovery file.
 */
#include "treeexplorer/ui/tree_input_form.h"

#include <fmt/format.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "explorers/ui/taxon_dialogs.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/help_key.h"
#include "treedraw/ui/tree_edit_box.h"
#include "trees/tree_list.h"
#include "trees/tree_loader.h"

namespace zova {

namespace {

constexpr int32_t TreeInputHelpContext = 5515;
// Button codes of the two questions in FormShow. They must differ from one another and from
// mrNone, the value FormShow starts with before a question has been asked.
constexpr TModalResult AnswerFromFile = 1000;
constexpr TModalResult AnswerFromScratch = 1001;
constexpr TModalResult AnswerRandom = 1002;
constexpr TModalResult AnswerCancel = 1003;
constexpr TModalResult AnswerRestore = 1004;
constexpr char TreeEditorCaption[] = "Tree Editor";

// Q and its counterpart S convert between Qt strings and the UTF-8 std::string used by State and
// the file functions.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The icon theme's picture when the desktop has one, else the style's.
QIcon ToolIcon(const char* Theme, QStyle::StandardPixmap Fallback) {
  return QIcon::fromTheme(QString::fromLatin1(Theme), QApplication::style()->standardIcon(Fallback));
}
std::string S(const QString& s) { return s.toStdString(); }

// Returns nullopt on cancel, which callers must tell apart from a confirmed empty text: the first
// ends the command, the second is still an answer to be judged.
std::optional<std::string> DefaultAskText(QWidget* Parent, const std::string& Caption, const std::string& Prompt,
                                          const std::string& Default) {
  bool Ok = false;
  const QString Text = GuardedText(Parent, Q(Caption), Q(Prompt), QLineEdit::Normal, Q(Default), &Ok);
  if (!Ok) return std::nullopt;
  return S(Text);
}

// "Newick files|*.nwk;...|All Files|*.*" as Qt writes filters.
// The find dialog searches the editor's tree.
class TEditBoxSearchTarget final : public ITreeNameSearchTarget {
 public:
  // Holds the box by reference and keeps no search position itself. MatchPosition goes through by
  // reference, so what the box writes there reaches the dialog for its next search.
  explicit TEditBoxSearchTarget(TTreeEditBox& Box) : FBox(Box) {}
  int32_t SearchTipNames(const std::string& Query, bool Contains, bool HighlightAll, bool NewSearch,
                         int32_t& MatchPosition) override {
    return FBox.SearchTipNames(Query, Contains, HighlightAll, NewSearch, MatchPosition);
  }
  int32_t SearchLabelledNodes(const std::string& Query, bool Contains, bool HighlightAll, bool NewSearch,
                              int32_t& MatchPosition) override {
    return FBox.SearchLabelledNodes(Query, Contains, HighlightAll, NewSearch, MatchPosition);
  }

 private:
  TTreeEditBox& FBox;
};

// A dialog's start: the file in the folder, or the folder alone.
QString DialogStart(const std::string& Folder, const std::string& File) {
  if (File.empty()) return Q(Folder);
  // A file that brings its own path wins over the folder. With folder "/data", "a.nwk" becomes
  // "/data/a.nwk", while "/tmp/b.nwk" stays as it is. SaveTree relies on this when it proposes a
  // full path for the second copy.
  if (Folder.empty() || !ExtractFilePath(File).empty()) return Q(File);
  return Q((std::filesystem::path(Folder) / File).string());
}

QString QtFilter(const char* Filter) {
  const QStringList Parts = QString::fromLatin1(Filter).split('|');
  QStringList Out;
  for (int i = 0; i + 1 < Parts.size(); i += 2)
    Out << QStringLiteral("%1 (%2)").arg(Parts[i], QString(Parts[i + 1]).replace(';', ' '));
  return Out.join(QStringLiteral(";;"));
}

}  // namespace

// Settings not stored yet come back as empty texts, OnlyUnmapped off and HideMappedTreeNames on.
// The keys must stay the same as those in Save, or a stored choice is lost.
void TTreeInputFormProperties::Load() {
  TFormProperties Props("TTreeInputForm");
  FontDialogFont = S(Props.Value(QStringLiteral("FontDialog.Font")).toString());
  OnlyUnmapped = Props.Value(QStringLiteral("OnlyUnmappedChk.Checked"), false).toBool();
  HideMappedTreeNames = Props.Value(QStringLiteral("HideMappedTreeNamesChk.Checked"), true).toBool();
  OpenDialogFileName = S(Props.Value(QStringLiteral("OpenDialog.FileName")).toString());
  OpenDialogInitialDir = S(Props.Value(QStringLiteral("OpenDialog.InitialDir")).toString());
  SaveDialogFileName = S(Props.Value(QStringLiteral("SaveDialog.FileName")).toString());
  SaveDialogInitialDir = S(Props.Value(QStringLiteral("SaveDialog.InitialDir")).toString());
}

void TTreeInputFormProperties::Save() const {
  TFormProperties Props("TTreeInputForm");
  // An empty font means none was stored or chosen, so the key is not written in that case.
  if (!FontDialogFont.empty()) Props.SetValue(QStringLiteral("FontDialog.Font"), Q(FontDialogFont));
  Props.SetValue(QStringLiteral("OnlyUnmappedChk.Checked"), OnlyUnmapped);
  Props.SetValue(QStringLiteral("HideMappedTreeNamesChk.Checked"), HideMappedTreeNames);
  Props.SetValue(QStringLiteral("OpenDialog.FileName"), Q(OpenDialogFileName));
  Props.SetValue(QStringLiteral("OpenDialog.InitialDir"), Q(OpenDialogInitialDir));
  Props.SetValue(QStringLiteral("SaveDialog.FileName"), Q(SaveDialogFileName));
  Props.SetValue(QStringLiteral("SaveDialog.InitialDir"), Q(SaveDialogInitialDir));
  Props.Sync();
}

// The order matters. State needs the tree box, the layout needs the actions, the menu bar needs
// the layout, and the check boxes need State and the name list because changing them runs their
// handlers at once.
TTreeInputForm::TTreeInputForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("TreeInputForm"));
  SetHelpPage(this, TreeInputHelpContext);
  resize(823, 575);
  SetupTreeBox();
  State = std::make_unique<TTreeInputState>(*TreeEditBox);
  State->RecentTreesFile = GetPrivateFile(TreeEditorMruFile, false);
  // The questions to the user are kept as callables. The code that uses them tests for an empty
  // one first and treats it like a cancelled question.
  AskText = [this](const std::string& Caption, const std::string& Prompt, const std::string& Default) {
    return DefaultAskText(this, Caption, Prompt, Default);
  };
  Properties.Load();
  // Reads Properties when it is called, not when it is set up, so a later question starts in the
  // folder of the file opened last.
  AskOpenFile = [this] {
    return S(GuardedOpenFileName(this, QString(),
                                 DialogStart(Properties.OpenDialogInitialDir, Properties.OpenDialogFileName),
                                 QtFilter(NewickFilesFilter)));
  };
  AskSaveFile = [this](const std::string& Proposed) {
    return S(GuardedSaveFileName(this, QString(), DialogStart(Properties.SaveDialogInitialDir, Proposed),
                                 QtFilter(NewickFilesFilter)));
  };
  CreateActions();
  CreateLayout();
  CreateMenus();
  // setChecked signals only when the value differs from the present one. A stored OnlyUnmapped of
  // true therefore runs the handler, which passes it to State and rebuilds the rows; false leaves
  // things as they are.
  OnlyUnmappedChk->setChecked(Properties.OnlyUnmapped);
  HideMappedTreeNamesChk->setChecked(Properties.HideMappedTreeNames);
  // A list of recent trees that cannot be read costs a message, not the window: construction goes
  // on and the menu shows what State holds.
  try {
    State->RestoreRecentFilesList(State->RecentTreesFile);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application eror when retrieving previously edited tree files: ") +
                          UserErrorText(e));
  }
  RebuildRecentMenu();
  // Enabling depends on what is focused in the tree and on whether a name is being edited. Polling
  // every 300 ms lets the actions follow such changes without each of them having to call
  // UpdateActions.
  FEnablingTimer = new QTimer(this);
  FEnablingTimer->setInterval(300);
  connect(FEnablingTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
  FEnablingTimer->start();
  UpdateActions();
}

TTreeInputForm::~TTreeInputForm() {
  if (FEnablingTimer) FEnablingTimer->stop();
  // The dialog points at the search target, which goes first.
  delete FindDialog;
  FindDialog = nullptr;
  try {
    // The check boxes hold the current values, so they are copied back into Properties before
    // saving. The folders and file names were already kept there by the open and save commands.
    Properties.OnlyUnmapped = OnlyUnmappedChk->isChecked();
    Properties.HideMappedTreeNames = HideMappedTreeNamesChk->isChecked();
    Properties.Save();
  } catch (...) {
    // Settings that cannot be written cost only the settings.
  }
}

int32_t TTreeInputForm::NumTaxa() const { return TreeEditBox ? TreeEditBox->NoOfOTUs() : 0; }

TTrayWindowFacts TTreeInputForm::TrayFacts() const {
  TTrayWindowFacts f;
  f.ClassName = "TTreeInputForm";
  f.Count1 = NumTaxa();
  return f;
}

// ---- construction ----

void TTreeInputForm::SetupTreeBox() {
  TreeEditBox = new TTreeEditBox(nullptr, tttEditBox);
  TTreeFont Names("Arial", 12);
  TreeEditBox->OTU_Font() = Names;
  // The statistics, branch length, time and scale fonts take the name font and then a size of 10
  // instead of 12.
  for (TTreeFont* F :
       {&TreeEditBox->StatsFont(), &TreeEditBox->BLensFont(), &TreeEditBox->TimesFont(), &TreeEditBox->ScaleFont()}) {
    *F = Names;
    F->Size = 10;
  }
  TreeEditBox->CharStateFont() = Names;
  TreeEditBox->NodeLabelFont() = Names;
  TreeEditBox->CaptionFont() = Names;
  TreeEditBox->PrivateFont() = Names;
  // Called by the box after a name was edited in place. The rows of the name map are not rebuilt
  // here, only the status bar.
  TreeEditBox->OnNameEdited = [this] {
    State->NameEdited();
    UpdateStatusBar();
  };
  TreeEditBox->OnTreeEdited = [this] {
    // A subtree moved by the mouse is an edit like the tool bar's.
    State->IsEdited = true;
    State->WriteRecoveryFile();
  };
  // Drops and mouse events of a scroll area arrive at its viewport, so both the drop setting and
  // the event filter belong there and not on the box itself.
  TreeEditBox->viewport()->setAcceptDrops(true);
  TreeEditBox->viewport()->installEventFilter(this);
}

void TTreeInputForm::CreateActions() {
  // Creates an action and stores it in the member passed by reference. The commands run only when
  // triggered, so they may name widgets, such as EditHistoryPanel, that CreateLayout makes later.
  auto make = [this](QAction*& A, const char* Name, const char* Caption, const char* Hint, QKeySequence Key,
                     std::function<void()> Run) {
    A = new QAction(QString::fromUtf8(Caption), this);
    A->setObjectName(QString::fromLatin1(Name));
    if (*Hint) A->setToolTip(QString::fromUtf8(Hint));
    if (!Key.isEmpty()) A->setShortcut(Key);
    connect(A, &QAction::triggered, this, [Run = std::move(Run)] { Run(); });
  };
  make(ActionUpload, "ActionUpload", "&Open...", "Open a tree file", QKeySequence(Qt::CTRL | Qt::Key_O),
       [this] { SelectTreeFile(); });
  make(ActionNewTree, "ActionNewTree", "&New", "Generate a new tree", QKeySequence(Qt::CTRL | Qt::Key_N),
       [this] { GenerateRandomTree(0); });
  make(ActionSave, "ActionSave", "&Save...", "Save the current tree to disk", QKeySequence(Qt::CTRL | Qt::Key_S),
       [this] { SaveTree(); });
  make(ActionFont, "ActionFont", "&Font...", "Edit the tree font", {}, [this] { ChangeFont(); });
  make(ActionFind, "ActionFind", "&Find Taxon Name", "Search for taxa by name", QKeySequence(Qt::CTRL | Qt::Key_F),
       [this] { FindTaxon(); });
  make(ActionCopy, "ActionCopy", "&Copy", "Copy the tree image to the clipboard", QKeySequence(Qt::CTRL | Qt::Key_C),
       [this] { TreeEditBox->CopyImageToClipboard(); });
  // Refresh comes after the undo so that the box lays out the restored tree before Guarded redraws
  // it through AfterEdit.
  make(ActionUndo, "ActionUndo", "&Undo", "Undo the last completed action", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
    Guarded("Application error when undoing the last action: ", [this] {
      State->Undo();
      TreeEditBox->Refresh();
      RebuildRows();
    });
  });
  make(ActionAddOTU, "ActionAddOTU", "&Add OTU", "Insert the selected taxon into the selected subtree.",
       QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), [this] {
         // The history entry is taken before the edit, as it must hold the tree to go back to. The
         // remove, root and flip commands below follow the same order.
         AddTreeToHistory(EAdd);
         Guarded("Application Error when adding a new OTU: ", [this] { State->AddOTU(); });
       });
  make(ActionRemoveOTU, "ActionRemoveOTU", "Remove OTU", "Remove the selected taxon", QKeySequence(Qt::Key_Delete),
       [this] {
         AddTreeToHistory(EDelete);
         Guarded("Application error when removing a taxon: ", [this] { State->RemoveOTU(); });
       });
  make(ActionRoot, "ActionRoot", "&Root", "Move the selected subtree to the root", {}, [this] {
    AddTreeToHistory(ERoot);
    Guarded("Application error when rooting the tree: ", [this] { State->RootOnFocusedBranch(); });
  });
  make(ActionFlip, "ActionFlip", "&Flip", "Flip the selected subtree", {}, [this] {
    AddTreeToHistory(EFlip);
    Guarded("Application error when flipping a subtree: ", [this] { State->FlipFocused(); });
  });
  make(ActionAutosize, "ActionAutosize", "&Autosize", "Toggle automatic resizing of tree", {},
       [this] { ResizeTreeToFit(); });
  make(ActionResize, "ActionResize", "&Manual Resize", "Manually resize the tree", {}, [this] { ToggleResizeMode(); });
  ActionResize->setCheckable(true);
  make(ActionToggleHistory, "ActionToggleHistory", "&History", "Toggle the history log", {},
       [this] { EditHistoryPanel->setVisible(!EditHistoryPanel->isVisible()); });
  // The history log is a developer's tool: without IsDeveloper its button is hidden here and
  // AddTreeToHistory records nothing.
  ActionToggleHistory->setVisible(IsDeveloper.load());
  make(ActionMrca, "ActionMrca", "Find Most Recent Common Ancestor",
       "Find the Most Recent Common Ancestor of multiple taxa", {}, [this] { FindMrca(); });
  make(ActionBLenEditMode, "ActionBLenEditMode", "Toggle editing of node ages", "", {}, [this] {
    TTreeEditBox& Box = *TreeEditBox;
    if (!State->ShowAsTopologyEditor) {
      Box.SetShowBLen(!Box.GetShowBLen());
    } else if (Box.GetShowBLen()) {
      Box.SetShowBLen(false);
      Box.ShowDivergenceTimes = true;
      ActionBLenEditMode->setToolTip(QStringLiteral("Toggle editing of node ages"));
    } else {
      Box.SetShowBLen(true);
      Box.ShowDivergenceTimes = false;
      ActionBLenEditMode->setToolTip(QStringLiteral("Toggle editing of branch lengths"));
    }
    // Qt has already flipped the check mark of a checkable action when its command runs. Setting
    // it from the box makes the box's state the one that counts.
    ActionBLenEditMode->setChecked(Box.GetShowBLen());
    Box.Refresh();
    Box.viewport()->update();
  });
  ActionBLenEditMode->setCheckable(true);
  make(ActionToggleTopology, "ActionToggleTopology", "Displaying tree topology only", "Toggle topology-only display",
       {}, [this] {
         TreeEditBox->SetTopologyOnly(!TreeEditBox->GetTopologyOnly());
         TreeEditBox->Refresh();
         TreeEditBox->viewport()->update();
       });
  ActionToggleTopology->setCheckable(true);
  // Flips the flag alone; the tree itself is not changed here. The check mark and the long tool
  // tip follow in UpdateActions.
  make(ActionToggleRoot, "ActionToggleRoot", "Treating as rooted tree", "", {}, [this] {
    TreeEditBox->IsRooted = !TreeEditBox->IsRooted;
    TreeEditBox->viewport()->update();
  });
  ActionToggleRoot->setCheckable(true);
  // One button serves both modes: the topology editor records the tree and closes, while the
  // mapping dialog first checks the names and then accepts.
  make(OkAction, "OkAction", "&Save Changes and Close Editor", "", QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
    if (State->ShowAsTopologyEditor)
      DoneEditingNotify();
    else
      OKBtnClick();
  });
  // Ctrl+S belongs to Save while the editor is open; OK keeps its caption.
  OkAction->setShortcut(QKeySequence());
  make(CancelAction, "CancelAction", "&Quit Without Saving", "", {}, [this] { CancelWindow(); });
  make(HelpAction, "HelpAction", "&Help Contents", "", QKeySequence(Qt::Key_F1), [this] {
    try {
      const std::string Page = Trim(MapHelpContextToKeyword(TreeInputHelpContext));
      // When the help context has no page, the help opens by the dialog's name instead.
      Dialogs().ShowContextSensitiveHelp(Page.empty() ? "Tree Input Dialog" : Page);
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("Application error when initializing the help browser: ") + UserErrorText(e));
    }
  });
  make(DoneEditingAction, "DoneEditingAction", "&Quit", "", QKeySequence(Qt::CTRL | Qt::Key_Q),
       [this] { DoneEditingNotify(); });
  for (QAction* A : {ActionUpload, ActionNewTree, ActionSave, ActionFind, ActionCopy, ActionUndo, ActionAddOTU,
                     ActionRemoveOTU, ActionMrca, DoneEditingAction, HelpAction})
    A->setShortcutContext(Qt::WindowShortcut);
  const std::pair<QAction*, QIcon> Icons[] = {
      {ActionUpload, ToolIcon("document-open", QStyle::SP_DialogOpenButton)},
      {ActionNewTree, ToolIcon("document-new", QStyle::SP_FileIcon)},
      {ActionSave, ToolIcon("document-save", QStyle::SP_DialogSaveButton)},
      {ActionFont, ToolIcon("preferences-desktop-font", QStyle::SP_FileDialogDetailedView)},
      {ActionFind, ToolIcon("edit-find", QStyle::SP_FileDialogContentsView)},
      {ActionCopy, ToolIcon("edit-copy", QStyle::SP_DialogApplyButton)},
      {ActionUndo, ToolIcon("edit-undo", QStyle::SP_ArrowBack)},
      {ActionAddOTU, ToolIcon("list-add", QStyle::SP_ArrowRight)},
      {ActionRemoveOTU, ToolIcon("list-remove", QStyle::SP_TrashIcon)},
      {ActionRoot, ToolIcon("go-top", QStyle::SP_ArrowUp)},
      {ActionFlip, ToolIcon("object-flip-vertical", QStyle::SP_BrowserReload)},
      {ActionAutosize, ToolIcon("zoom-fit-best", QStyle::SP_TitleBarMaxButton)},
      {ActionResize, ToolIcon("transform-scale", QStyle::SP_TitleBarNormalButton)},
      {ActionToggleHistory, ToolIcon("document-open-recent", QStyle::SP_FileDialogListView)},
      {ActionBLenEditMode, ToolIcon("format-indent-more", QStyle::SP_MediaSeekForward)},
      {ActionToggleTopology, ToolIcon("view-list-tree", QStyle::SP_TitleBarShadeButton)},
      {ActionToggleRoot, ToolIcon("go-bottom", QStyle::SP_ArrowDown)},
  };
  // Runs after the actions exist, since the table copies their pointers. A null pointer from an
  // action created later would be dereferenced here.
  for (const auto& [A, I] : Icons) A->setIcon(I);
  // Adding the actions to the dialog itself makes their shortcuts work in the whole window,
  // whether or not a button or menu entry is visible.
  addActions({ActionUpload, ActionNewTree, ActionSave, ActionFind, ActionCopy, ActionUndo, ActionAddOTU,
              ActionRemoveOTU, HelpAction, DoneEditingAction});
}

void TTreeInputForm::CreateLayout() {
  auto* Outer = new QVBoxLayout(this);
  Outer->setContentsMargins(0, 0, 0, 0);
  Outer->setSpacing(0);
  auto* Split = new QSplitter(Qt::Horizontal, this);
  Split->setObjectName(QStringLiteral("MainSplitter"));
  Split->setHandleWidth(5);

  LeftPanel = new QWidget(Split);
  LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
  auto* Left = new QVBoxLayout(LeftPanel);
  Left->setContentsMargins(2, 2, 2, 2);
  auto* Caption = new QLabel(QStringLiteral("Match Active Data and Tree Labels"), LeftPanel);
  Caption->setAlignment(Qt::AlignCenter);
  Left->addWidget(Caption);
  auto* LeftSplit = new QSplitter(Qt::Vertical, LeftPanel);
  NameMapListView = new QTreeWidget(LeftSplit);
  NameMapListView->setObjectName(QStringLiteral("NameMapListView"));
  NameMapListView->setColumnCount(2);
  NameMapListView->setHeaderLabels({QStringLiteral("Active Data Names"), QStringLiteral("Map to User Tree Name")});
  NameMapListView->setColumnWidth(0, 115);
  NameMapListView->header()->setStretchLastSection(true);
  NameMapListView->setRootIsDecorated(false);
  NameMapListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  NameMapListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  NameMapListView->setDragEnabled(true);
  NameMapListView->setDragDropMode(QAbstractItemView::DragOnly);
  NameMapListView->setFrameShape(QFrame::NoFrame);
  connect(NameMapListView, &QTreeWidget::itemSelectionChanged, this, [this] { NameMapSelectionChanged(); });
  // A click on the tree name column opens the list of names to map to. Rows marked as user added
  // have no such choice, and a click there or on the first column closes an open list.
  connect(NameMapListView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* Item, int Column) {
    if (Column == 1 && Item && !Item->text(1).startsWith(QStringLiteral("<user added>")))
      ShowMapDropDown(S(Item->text(0)));
    else
      TreeToActiveMatchLbx->hide();
  });
  EditHistoryPanel = new QWidget(LeftSplit);
  auto* History = new QVBoxLayout(EditHistoryPanel);
  History->setContentsMargins(0, 0, 0, 0);
  History->addWidget(new QLabel(QStringLiteral("Current Tree Edit History (most recent at top)"), EditHistoryPanel));
  EditHistory = new QListWidget(EditHistoryPanel);
  EditHistory->setObjectName(QStringLiteral("EditHistory"));
  History->addWidget(EditHistory);
  connect(EditHistory, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* Item) {
    // Row n of the list stands for FHistory[n], because both are appended to together. The range
    // check protects the index in case they differ.
    const int Row = EditHistory->row(Item);
    if (Row < 0 || Row >= static_cast<int>(FHistory.size())) return;
    Guarded("Application error when restoring an earlier tree: ", [&] {
      State->RestoreToForm(FHistory[static_cast<size_t>(Row)]);
      // Going back drops the chosen entry and those after it: with 5 entries, restoring row 2
      // leaves rows 0 and 1. The list is cut to the same length to keep the two in step.
      FHistory.resize(static_cast<size_t>(Row));
      while (EditHistory->count() > Row) delete EditHistory->takeItem(Row);
      RebuildRows();
    });
  });
  EditHistoryPanel->hide();
  Left->addWidget(LeftSplit);
  // The drop-down is a child of the dialog, not of the name list, so it can lie over the panels.
  // ShowMapDropDown therefore works out its place in the dialog's coordinates.
  TreeToActiveMatchLbx = new QListWidget(this);
  TreeToActiveMatchLbx->setObjectName(QStringLiteral("TreeToActiveMatchLbx"));
  TreeToActiveMatchLbx->hide();
  connect(TreeToActiveMatchLbx, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* Item) { MapItemChanged(Item); });

  auto* Right = new QWidget(Split);
  auto* RightLayout = new QHBoxLayout(Right);
  RightLayout->setContentsMargins(0, 0, 0, 0);
  RightLayout->setSpacing(0);
  TreeToolBar = new QToolBar(Right);
  TreeToolBar->setObjectName(QStringLiteral("TreeToolBar"));
  TreeToolBar->setOrientation(Qt::Vertical);
  TreeToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  TreeToolBar->setIconSize(QSize(20, 20));
  for (QAction* A : {ActionUpload, ActionNewTree, ActionSave, ActionFont, ActionFind, ActionCopy, ActionUndo,
                     ActionAddOTU, ActionRemoveOTU, ActionRoot, ActionFlip, ActionAutosize, ActionResize,
                     ActionToggleHistory, ActionBLenEditMode, ActionToggleTopology, ActionToggleRoot})
    TreeToolBar->addAction(A);
  RecentTreesMenu = new QMenu(this);
  RecentTreesMenu->setObjectName(QStringLiteral("RecentTreesMenu"));
  auto* RecentButton = new QToolButton(TreeToolBar);
  RecentButton->setObjectName(QStringLiteral("RecentTreesButton"));
  RecentButton->setIcon(ToolIcon("document-open-recent", QStyle::SP_DirOpenIcon));
  RecentButton->setToolTip(QStringLiteral("Open recently edited trees"));
  RecentButton->setMenu(RecentTreesMenu);
  RecentButton->setPopupMode(QToolButton::InstantPopup);
  // Placed before the New action, which puts the recent trees button directly after Open.
  TreeToolBar->insertWidget(ActionNewTree, RecentButton);
  RightLayout->addWidget(TreeToolBar);
  ScrollSizeContainer = new QWidget(Right);
  ScrollSizeContainer->setObjectName(QStringLiteral("ScrollSizeContainer"));
  auto* Box = new QVBoxLayout(ScrollSizeContainer);
  Box->setContentsMargins(0, 0, 0, 0);
  // Gives the box, created without a parent, its place and its owner. ResizeTreeToFit measures
  // this container, not the box, to learn how much room there is.
  TreeEditBox->setParent(ScrollSizeContainer);
  Box->addWidget(TreeEditBox);
  RightLayout->addWidget(ScrollSizeContainer, 1);
  Split->addWidget(LeftPanel);
  Split->addWidget(Right);
  // Extra width goes to the tree when the window grows. The starting sizes 347 and 476 add up to
  // the window's width of 823.
  Split->setStretchFactor(1, 1);
  Split->setSizes({347, 476});
  Outer->addWidget(Split, 1);

  auto* Bottom = new QWidget(this);
  Bottom->setObjectName(QStringLiteral("OKCancelPanel"));
  auto* BottomLayout = new QVBoxLayout(Bottom);
  BottomLayout->setContentsMargins(4, 2, 4, 0);
  auto* Row = new QHBoxLayout();
  OnlyUnmappedChk = new QCheckBox(QStringLiteral("Show Only Unmapped Taxa"), LeftPanel);
  OnlyUnmappedChk->setObjectName(QStringLiteral("OnlyUnmappedChk"));
  HideMappedTreeNamesChk = new QCheckBox(QStringLiteral("Hide Mapped Tree Names"), LeftPanel);
  HideMappedTreeNamesChk->setObjectName(QStringLiteral("HideMappedTreeNamesChk"));
  // Checked before the signal is connected, so the handler does not run during construction. It
  // runs later if the stored setting differs from this.
  HideMappedTreeNamesChk->setChecked(true);
  connect(OnlyUnmappedChk, &QCheckBox::toggled, this, [this](bool Checked) {
    State->OnlyUnmapped = Checked;
    State->UpdateDispTaxaList();
    RebuildRows();
  });
  // The meaning is reversed between the two: a checked box hides the mapped names, so the tree box
  // receives the opposite value.
  connect(HideMappedTreeNamesChk, &QCheckBox::toggled, this, [this](bool Checked) {
    TreeEditBox->ShowMappedTreeNames = !Checked;
    TreeEditBox->viewport()->update();
  });
  // The two switches of the name map sit under it.
  Left->addWidget(OnlyUnmappedChk);
  Left->addWidget(HideMappedTreeNamesChk);
  Row->addStretch(1);
  for (QAction* A : {HelpAction, CancelAction, OkAction}) {
    auto* Button = new QToolButton(Bottom);
    // Builds names such as "CancelActionButton". ApplyMode finds the Cancel button by that name,
    // so the suffix and the action's object name must not change on their own.
    Button->setObjectName(A->objectName() + QStringLiteral("Button"));
    Button->setDefaultAction(A);
    Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Row->addWidget(Button);
  }
  BottomLayout->addLayout(Row);
  auto* Progress = new QHBoxLayout();
  ProgressLabel = new QLabel(QStringLiteral("Ready"), Bottom);
  ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
  Progress->addWidget(ProgressLabel);
  ProgressBar = new QProgressBar(Bottom);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setFixedHeight(6);
  ProgressBar->setTextVisible(false);
  ProgressBar->setValue(0);
  Progress->addWidget(ProgressBar, 1);
  BottomLayout->addLayout(Progress);
  StatusBar = new QStatusBar(Bottom);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(StatusBar);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    // The last panel takes the spare width, as it shows the file name; the other two keep the
    // width of their texts.
    StatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
  }
  BottomLayout->addWidget(StatusBar);
  Outer->addWidget(Bottom);
}

void TTreeInputForm::CreateMenus() {
  auto* Bar = new QMenuBar(this);
  Bar->setObjectName(QStringLiteral("MainMenu"));
  QMenu* File = Bar->addMenu(QStringLiteral("&File"));
  File->addActions({ActionUpload, ActionSave, ActionNewTree, DoneEditingAction, CancelAction});
  QMenu* Edit = Bar->addMenu(QStringLiteral("&Edit"));
  Edit->addAction(ActionCopy);
  Edit->addSeparator();
  Edit->addActions({ActionAutosize, ActionResize});
  Edit->addSeparator();
  Edit->addActions({ActionAddOTU, ActionRemoveOTU, ActionFlip, ActionUndo});
  Edit->addSeparator();
  Edit->addAction(ActionFont);
  Bar->addMenu(QStringLiteral("&Search"))->addAction(ActionFind);
  Bar->addMenu(QStringLiteral("&Help"))->addAction(HelpAction);
  // The menu bar is attached to the dialog's layout, so CreateLayout must have run. The layout
  // then keeps room for it above the splitter.
  layout()->setMenuBar(Bar);
}

void TTreeInputForm::RebuildRecentMenu() {
  // Starts from an empty menu, so it can be called after each change of the list without doubling
  // entries.
  RecentTreesMenu->clear();
  QAction* First = RecentTreesMenu->addAction(QStringLiteral("&Recent Trees"));
  First->setEnabled(false);
  for (int32_t i = 0; i < State->RecentTrees.Count(); ++i) {
    const std::string Key = State->RecentTrees.Names(i);
    QAction* A = RecentTreesMenu->addAction(Q(Key));
    // The command keeps its own copy of the name. An index would point at another tree once the
    // list has changed, and a reference would end with this turn of the loop.
    connect(A, &QAction::triggered, this, [this, Key] { RecentFilesMenuItemClick(Key); });
  }
}

// ---- modes and showing ----

void TTreeInputForm::SetShowAsTopologyEditor(bool Value) {
  // Without a change nothing is applied, so a window that keeps its starting mode gets its
  // appearance from ApplyMode in FormShow.
  if (Value == State->ShowAsTopologyEditor) return;
  State->ShowAsTopologyEditor = Value;
  if (!Value) {
    TreeEditBox->SetShowBLen(false);
    ActionBLenEditMode->setChecked(false);
  }
  ApplyMode();
}

// Brings widgets, editing rights and title in line with the mode stored in State. It can be called
// again at will, and FormShow calls it once more after the tree has been loaded.
void TTreeInputForm::ApplyMode() {
  const bool Topology = State->ShowAsTopologyEditor;
  LeftPanel->setVisible(!Topology);
  OnlyUnmappedChk->setVisible(!Topology);
  HideMappedTreeNamesChk->setVisible(!Topology);
  CancelAction->setVisible(!Topology);
  // Hiding an action does not hide a tool button that has it as default action, so the button is
  // hidden separately.
  if (auto* Cancel = findChild<QToolButton*>(QStringLiteral("CancelActionButton"))) Cancel->setVisible(!Topology);
  ActionBLenEditMode->setVisible(!Topology);
  // Names, times and the tree may be edited in the box in topology mode only; in mapping mode
  // changes come from the name list and the commands. ToggleResizeMode must restore the same value
  // of EditEnabled.
  TreeEditBox->AllowNameEdit = Topology;
  TreeEditBox->AllowTimeEdit = Topology;
  TreeEditBox->EditEnabled = Topology;
  if (Topology) TreeEditBox->ShowDivergenceTimes = false;
  setWindowTitle(Q(VER_ZOVA_WIN_CAPTION_PREFIX() + (Topology ? ": Tree Topology Editor" : ": Tree Input Dialog")));
  UpdateStatusBar();
}

void TTreeInputForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // The questions belong to the first show; hiding and showing the window again must not ask them
  // or replace the tree.
  if (FShown) return;
  FShown = true;
  // After the window is on the screen, so that its questions come over it.
  QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { FormShow(); });
}

// Decides which tree to start with. A file set beforehand skips the questions; otherwise a
// topology editor with a recovery file offers that first, and anything but restoring leads on to
// the general question. Cancelling there, or choosing no usable file, closes the window and
// returns before the display steps below.
void TTreeInputForm::FormShow() {
  if (!State->TreeToOpenOnShow.empty()) {
    OpenTree(State->TreeToOpenOnShow);
  } else {
    TModalResult Answer = mrNone;
    const std::string Recovery = State->RecoveryFile.empty() ? NewickRecoveryFileName() : State->RecoveryFile;
    std::error_code ec;
    // The error code version of the test does not throw for a path that cannot be read; the file
    // then counts as absent and the offer is left out.
    if (State->ShowAsTopologyEditor && std::filesystem::is_regular_file(Recovery, ec))
      Answer = Dialogs().QuestionDlg(
          TreeEditorCaption,
          "A previous tree editing session can be restored. Would you like to open that tree for editing?",
          TMsgDlgType::mtConfirmation, {{"Restore Previous Session", AnswerRestore}, {"Skip", AnswerCancel}}, 0);
    if (Answer != AnswerRestore)
      Answer =
          Dialogs().QuestionDlg(TreeEditorCaption, "How would you like to edit a tree:", TMsgDlgType::mtConfirmation,
                                {{"From a File", AnswerFromFile},
                                 {"From Scratch", AnswerFromScratch},
                                 {"Random Tree From Active Data", AnswerRandom},
                                 {"Cancel", AnswerCancel}},
                                0);
    if (Answer == AnswerRestore) {
      OpenTree(Recovery);
    } else if (Answer == AnswerFromFile) {
      if (!SelectTreeFile()) {
        CancelWindow();
        return;
      }
    } else if (Answer == AnswerFromScratch) {
      Guarded("Application Error in GenerateRandomTree: ", [this] { State->GenerateScratchTree(); });
    } else if (Answer == AnswerRandom) {
      GenerateRandomTree(0);
    } else if (Answer == AnswerCancel || Answer == mrCancel) {
      // mrCancel is treated like the Cancel button, so an answer that is none of the four buttons
      // still closes the window.
      CancelWindow();
      return;
    }
  }
  State->SetHighlight();
  // Set after loading, so that it overrides whatever the loaded tree left in the flag: the
  // topology editor starts out rooted.
  if (State->ShowAsTopologyEditor) TreeEditBox->IsRooted = true;
  ApplyMode();
  // Repeats the fit that OpenTree may have done already, because ApplyMode can hide the left panel
  // and so change the room for the tree.
  ResizeTreeToFit();
  RebuildRows();
  UpdateActions();
}

bool TTreeInputForm::ShowModal() { return CommandDialogAnswered(this); }

// A modal dialog must end with a result, which reject() supplies. A modeless window is closed by
// an event instead. Both ways reach EndEditing.
void TTreeInputForm::CancelWindow() {
  if (isModal())
    reject();
  else
    close();
}

// Must bear being run twice for one closing: closeEvent calls it, and QDialog's handling of the
// event then calls reject(), which calls it again.
void TTreeInputForm::EndEditing() {
  // Closing stays allowed, from the title bar too: an edited tree not yet
  // recorded goes to the Recent Trees list as done editing records it, so
  // that it can be opened again. The recovery file goes only once it has.
  if (!State->ShowAsTopologyEditor) return;
  if (State->HasUnrecordedEdits()) {
    try {
      State->RecordTree(true);
      RebuildRecentMenu();
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("Application error when saving the recently edited trees list: ") +
                            UserErrorText(e));
      // Leaves before the recovery file is deleted, because that file may now be the only stored
      // copy of the edits.
      return;
    }
  }
  try {
    // Uses the same choice of path as FormShow, so the file removed is the one that would be
    // offered on the next start.
    DeleteRecoveryFile(State->RecoveryFile.empty() ? NewickRecoveryFileName() : State->RecoveryFile);
  } catch (const std::exception&) {
    // A recovery file left behind is offered again next time; nothing more.
  }
}

void TTreeInputForm::reject() {
  // Escape closes the window without a close event.
  EndEditing();
  QDialog::reject();
}

void TTreeInputForm::closeEvent(QCloseEvent* Event) {
  EndEditing();
  unsetCursor();
  RemoveWindowFromTray(this);
  QDialog::closeEvent(Event);
}

// ---- the ITreeInputEditor face ----

void TTreeInputForm::SetActiveDataNames(const TStringList& Names) {
  State->SetActiveDataNames(Names);
  RebuildRows();
}

void TTreeInputForm::SetTreeFromFile(const std::string& FileName) {
  State->SetTreeFromFile(FileName);
  RebuildRows();
}

void TTreeInputForm::InitializeActiveDataAndTreeNameMatches() {
  State->InitializeActiveDataAndTreeNameMatches();
  RebuildRows();
}

bool TTreeInputForm::DoesTreeHaveAllActiveNames() const { return State->DoesTreeHaveAllActiveNames(); }

// ---- loading ----

void TTreeInputForm::Guarded(const char* ErrorPrefix, const std::function<void()>& Edit) {
  try {
    Edit();
    AfterEdit();
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string(ErrorPrefix) + UserErrorText(e), TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// The common refresh after a change. Actions come last and read the box and State as the edit left
// them, instead of waiting for the next timer tick.
void TTreeInputForm::AfterEdit() {
  TreeEditBox->viewport()->update();
  RebuildRows();
  UpdateStatusBar();
  UpdateActions();
}

void TTreeInputForm::OpenTree(const std::string& FileName) {
  // Hidden while loading, so that a tree in the middle of being replaced is not painted. Errors
  // are caught here, which lets show() follow after a failed load too.
  TreeEditBox->hide();
  try {
    State->OpenTree(FileName);
    ResizeTreeToFit();
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(UserErrorText(e, "Could not open the tree file"), TMsgDlgType::mtError, {mbOK}, 0);
  }
  TreeEditBox->show();
  // Done after a failure as well, as the rows and the status bar must match whatever tree State
  // now holds.
  RebuildRows();
  UpdateStatusBar();
}

// Returns false when no file was chosen, which makes FormShow close the window. OpenTree reports
// its own errors and returns nothing, so after a choice the result is whether the box holds taxa.
bool TTreeInputForm::SelectTreeFile() {
  try {
    const std::string File = AskOpenFile ? AskOpenFile() : std::string();
    if (File.empty()) return false;
    // Folder and name are stored apart and before the file is opened, so the next question starts
    // in this folder even if the file turns out to be unreadable.
    Properties.OpenDialogInitialDir = ExtractFilePath(File);
    Properties.OpenDialogFileName = ExtractFileName(File);
    OpenTree(File);
    return TreeEditBox->NoOfOTUs() > 0;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Error opening tree file: ") + UserErrorText(e));
    return false;
  }
}

// A TaxonCount below 1 means the number is not known. The topology editor then asks for it,
// proposing the number of active names if there are any; the mapping dialog hands the value on to
// State unchanged.
void TTreeInputForm::GenerateRandomTree(int32_t TaxonCount) {
  int32_t Count = TaxonCount;
  if (Count < 1 && State->ShowAsTopologyEditor) {
    const std::string Prompt =
        "How many taxa would you like in this random tree? (max is " + FormatFloatN(2147483648.0L, 0) + ")";
    const std::string Start = State->ActiveNames.Count() > 0 ? std::to_string(State->ActiveNames.Count()) : "";
    while (true) {
      const std::optional<std::string> Answer =
          AskText ? AskText("Number of taxa needed", Prompt, Start) : std::nullopt;
      if (!Answer) return;
      int32_t n = 0;
      // Blanks around the number are accepted, so " 12 " gives 12. Text that is no number, or 0,
      // brings the question back with the first proposal, and cancelling leaves the present tree
      // alone.
      if (TryStrToInt(Trim(*Answer), n) && n >= 1 && n <= 2147483646) {
        Count = n;
        break;
      }
    }
  }
  Guarded("Application Error in GenerateRandomTree: ", [&] {
    State->GenerateRandomTree(State->ShowAsTopologyEditor ? Count : TaxonCount);
    ResizeTreeToFit();
  });
  // Empties the bar after a failure too, since Guarded has already dealt with the exception.
  ProgressBar->setValue(0);
}

// ---- the tool bar's edits ----

void TTreeInputForm::AddTreeToHistory(TEditType Kind) {
  if (!IsDeveloper.load()) return;
  static const char* const Texts[] = {"A root was placed", "A node was flipped", "A taxon was deleted",
                                      "A taxon was added"};
  const QTime Now = QTime::currentTime();
  // The stored tree and its line are added together, which keeps row numbers valid as indexes into
  // FHistory.
  FHistory.push_back(State->FillFromForm());
  EditHistory->addItem(Q(fmt::format("{} at {}:{}:{}", Texts[Kind], Now.hour(), Now.minute(), Now.second())));
}

// Topology mode writes one file with the tree's own names. Mapping mode writes the tree with the
// private names and then offers a second file with the original ones. An empty answer to a file
// question ends that step without writing.
void TTreeInputForm::SaveTree() {
  try {
    TTreeEditBox& Box = *TreeEditBox;
    // Asked before the file name. Yes changes the tree in the editor too, not just the saved text;
    // No goes on and saves it as unrooted.
    if (!Box.IsRooted &&
        Dialogs().MessageDlg("Your tree is currently set as an unrooted tree.  Some branch length information at the "
                             "root may be lost if you attempt to save it as unrooted.  Would you like to change it to "
                             "a rooted tree before saving?",
                             TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes) {
      Box.IsRooted = true;
      Box.viewport()->update();
    }
    // Ends the Newick text with a line break and hands the whole content over at once.
    auto WriteLine = [](const std::string& File, const std::string& Text) { SaveFileReplacing(File, Text + '\n'); };
    const std::string File = AskSaveFile ? AskSaveFile(ExtractFileName(State->TreeName)) : std::string();
    if (File.empty()) return;
    // Kept before writing, so the folder also serves as the start for later questions.
    Properties.SaveDialogInitialDir = ExtractFilePath(File);
    Properties.SaveDialogFileName = ExtractFileName(File);
    if (State->ShowAsTopologyEditor) {
      WriteLine(File, Box.GetNewickTree());
      return;
    }
    WriteLine(File, Box.GetNewickPrivateTree());
    if (Dialogs().MessageDlg("Would you like to save a copy of the tree with the original tree names also?",
                             TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
      return;
    const std::string Ext = ExtractFileExt(File);
    // For "/data/tree.nwk" the extension is cut off and the proposal becomes
    // "/data/tree_orig.nwk", which NextAvailableFileName may still change. The user can pick
    // another name or cancel, and the first file stays.
    const std::string Orig = NextAvailableFileName(File.substr(0, File.size() - Ext.size()) + "_orig.nwk");
    const std::string Second = AskSaveFile ? AskSaveFile(Orig) : std::string();
    if (!Second.empty()) WriteLine(Second, Box.GetNewickTree());
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(
        std::string("Application error when trying to save the newick tree to a file: ") + UserErrorText(e),
        TMsgDlgType::mtError, {mbOK}, 0);
  }
}

void TTreeInputForm::ChangeFont() {
  bool Ok = false;
  const TTreeFont& Current = TreeEditBox->OTU_Font();
  // The question starts with the name and size of the present taxon font. Cancelling returns
  // before anything is stored or changed.
  QFont Start(Q(Current.Name), Current.Size);
  const QFont Chosen = GuardedFont(&Ok, Start, this);
  if (!Ok) return;
  Properties.FontDialogFont = S(Chosen.toString());
  TTreeFont F(S(Chosen.family()), Chosen.pointSize());
  if (Chosen.bold()) F.Style.Include(fsBold);
  if (Chosen.italic()) F.Style.Include(fsItalic);
  TreeEditBox->OTU_Font() = F;
  // The font goes into the first attribute entry as well as the taxon font, and Refresh follows
  // because another font changes the space the names need.
  TreeEditBox->AttribList[0]->Font = F;
  TreeEditBox->Refresh();
  TreeEditBox->viewport()->update();
}

void TTreeInputForm::FindTaxon() {
  // Target and dialog are made once and then reused, so the dialog keeps its contents between
  // calls. It holds a plain pointer to the target, which must therefore live longer; the
  // destructor deletes the dialog first for that reason.
  if (!FindDialog) {
    FSearchTarget = std::make_unique<TEditBoxSearchTarget>(*TreeEditBox);
    FindDialog = new TFindDlg(this);
    FindDialog->SetIsNodeSearch(false);
    FindDialog->TreeControl = FSearchTarget.get();
  }
  FindDialog->show();
  FindDialog->raise();
  FindDialog->activateWindow();
}

void TTreeInputForm::FindMrca() {
  const std::optional<std::string> Answer =
      AskText ? AskText("Find MRCA of taxa", "Enter a comma delimited list of taxa names whose MRCA is to be found", "")
              : std::nullopt;
  if (!Answer) return;
  try {
    TStringList Parts;
    SplitOnSingleCharFaster(*Answer, ',', Parts, false);
    TStringList Names;
    for (std::string Name : Parts) {
      // Each name is trimmed on its own, so "A, B ,C" and "A,B,C" look for the same taxa.
      TrimTaxaName2(Name);
      Names.Add(Name);
    }
    const int32_t Node = TreeEditBox->FindMRCA(Names);
    // Node numbers start above 0; zero or less means there was no match. The message is shown and
    // the present focus stays where it was.
    if (Node <= 0) {
      Dialogs().ShowMessage("MRCA was not found for the specified taxa");
      return;
    }
    TreeEditBox->FocusOnNode(Node);
    TreeEditBox->viewport()->update();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error when navigating to MRCA of taxa group: ") + UserErrorText(e));
  }
}

// Called by the action and by the mouse release that ends a drag. Entering switches off editing
// and the selection mark, so a drag cannot change the tree; leaving undoes this and updates
// positions and scroll bounds for the new size.
void TTreeInputForm::ToggleResizeMode() {
  TTreeEditBox& Box = *TreeEditBox;
  FInResizeMode = !FInResizeMode;
  if (FInResizeMode) {
    Box.BeginResize();
    Box.viewport()->setCursor(Qt::SizeFDiagCursor);
    Box.EditEnabled = false;
    Box.SetShowSelection(false);
  } else {
    Box.EndResize();
    Box.viewport()->unsetCursor();
    // Editing returns only in topology mode, in line with ApplyMode; setting it to true would open
    // the mapping dialog to edits in the box.
    Box.EditEnabled = State->ShowAsTopologyEditor;
    Box.SetShowSelection(true);
    Box.SetAttrIndex();
    Box.ResetScrollBounds();
    Box.viewport()->update();
  }
  // Needed because the end of a drag calls this directly, without the click that would have
  // flipped the action's mark.
  ActionResize->setChecked(FInResizeMode);
}

void TTreeInputForm::ResizeTreeToFit() {
  TTreeEditBox& Box = *TreeEditBox;
  // Guards the division below; an empty box has nothing to fit.
  if (Box.NoOfOTUs() == 0) return;
  const int32_t Height = std::max(ScrollSizeContainer->height(), 100);
  // Shares the height among the taxa, with the font's height as the least row. With a height of
  // 541 and 20 taxa, (541 - 21) / 20 gives 26. With 100 taxa it gives 5, so a font height of 18
  // wins and the tree grows taller than the window.
  const int32_t Rows = std::max((Height - 21) / Box.NoOfOTUs(), 1);
  const int32_t h = std::max(Rows, Box.StrHeight(" ", Box.OTU_Font()));
  Box.SetPixelsPerOTU(h);
  Box.SetTreeWidth(std::max(ScrollSizeContainer->width(), 200) - 20 - Box.LargestWidthOfOTUNames() - 115);
  Box.SetAttrIndex();
  Box.Refresh();
  Box.viewport()->update();
}

// ---- enabling and status ----

void TTreeInputForm::UpdateActions() {
  TTreeEditBox& Box = *TreeEditBox;
  // True while a name is being edited in place. The edit commands are then disabled, and a
  // disabled action gives up its shortcut, so Delete, Ctrl+C and Ctrl+Z stay with the text.
  const bool Editing = Box.GetEditBox() && Box.GetEditBox()->isVisible();
  ActionToggleTopology->setChecked(Box.GetTopologyOnly());
  ActionToggleRoot->setChecked(Box.IsRooted);
  ActionToggleRoot->setToolTip(
      Box.IsRooted ? QStringLiteral("Currently treating as rooted tree. Will export rooted Newick files and "
                                    "automatically adjust branch lengths when rearranging nodes.")
                   : QStringLiteral("Currently treating as unrooted tree. Will export unrooted Newick files and leave "
                                    "branch lengths as-is when rearranging nodes."));
  ActionResize->setChecked(FInResizeMode);
  const bool Tree = Box.NoOfOTUs() > 0;
  ActionCopy->setEnabled(!Editing && Tree);
  ActionAutosize->setEnabled(!Editing);
  ActionRoot->setEnabled(!Editing && State->CanRoot());
  ActionFlip->setEnabled(!Editing && State->CanFlip());
  ActionUndo->setEnabled(!Editing && Box.CanUndo());
  ActionAddOTU->setEnabled(!Editing && Tree && State->CanAddOTU());
  ActionRemoveOTU->setEnabled(!Editing && State->CanRemoveOTU());
  // The hint names the operation that undo would take back, so it is read again each time.
  const QString Hint = Q(State->EditOperationHintText());
  ActionUndo->setToolTip(QStringLiteral("Undo ") + Hint);
  ActionUndo->setText(QStringLiteral("&Undo ") + Hint);
}

void TTreeInputForm::UpdateStatusBar() {
  StatusPanels[0]->setText(State->ShowAsTopologyEditor ? QStringLiteral("Editing topology")
                                                       : QStringLiteral("Mapping taxa names"));
  StatusPanels[1]->setText(Q(FormatFloatN(TreeEditBox->NoOfOTUs(), 0) + " taxa"));
  // Shows the name without its folder.
  StatusPanels[2]->setText(Q(ExtractFileName(State->TreeName)));
}

// ---- the name map ----

void TTreeInputForm::RebuildRows() {
  // Clearing the list and choosing a row both signal a new selection. The flag keeps
  // NameMapSelectionChanged from moving the highlight and the view because of a mere refresh.
  FIsUpdating = true;
  // The name is copied because clear() deletes the items. The selection returns to the row with
  // the same active name; if that name is no longer listed, nothing is selected.
  const QString Selected = NameMapListView->currentItem() ? NameMapListView->currentItem()->text(0) : QString();
  NameMapListView->clear();
  QFont Bold = NameMapListView->font();
  Bold.setBold(true);
  for (const TNameMapRow& Row : State->Rows) {
    auto* Item = new QTreeWidgetItem(NameMapListView, QStringList{Q(Row.Active), Q(Row.Tree)});
    Item->setFont(0, Bold);
    if (Item->text(0) == Selected) NameMapListView->setCurrentItem(Item);
  }
  FIsUpdating = false;
  TreeEditBox->viewport()->update();
}

// Moves the highlight in the tree to the name that the chosen row is mapped to. The former
// highlight goes first, so a row without a tree name ends with none.
void TTreeInputForm::NameMapSelectionChanged() {
  if (FIsUpdating) return;
  QTreeWidgetItem* Item = NameMapListView->currentItem();
  TTreeEditBox& Box = *TreeEditBox;
  if (!State->LastHighlightedName.empty()) {
    const int32_t Last = Box.GetIndexOfName(State->LastHighlightedName);
    // The name may have left the tree since it was highlighted, in which case the index is not
    // above 0 and there is nothing to reset.
    if (Last > 0) Box.SetCustomHilightColorOTUName(Last, false, 0xFFFFFF);
    State->SetHighlight();
  }
  if (Item && !Item->text(1).isEmpty()) {
    const int32_t Tip = Box.GetIndexOfName(S(Item->text(1)));
    if (Tip > 0) {
      Box.SetCustomHilightColorOTUName(Tip, true, 0xFF0000);
      // Remembered by name and not by index, since edits to the tree can renumber the tips before
      // the next selection.
      State->LastHighlightedName = S(Item->text(1));
      Box.BringOTUNameIntoView(State->LastHighlightedName);
    }
  }
  Box.viewport()->update();
}

// Opens the list of tree names for one active name. Callers are a click on the map's second column
// and a double click on a taxon in the tree, so the row is looked up by name, and a name that is
// not listed opens nothing.
void TTreeInputForm::ShowMapDropDown(const std::string& ActiveName) {
  QList<QTreeWidgetItem*> Found = NameMapListView->findItems(Q(ActiveName), Qt::MatchExactly, 0);
  if (Found.isEmpty() || Found.front()->text(1).startsWith(QStringLiteral("<user added>"))) return;
  // Remembered for MapItemChanged, which learns from its signal only which tree name was clicked.
  FDropDownRow = ActiveName;
  // Setting check states signals a change like a click does. Without the flag, filling the list
  // would map names.
  FIsUpdating = true;
  TreeToActiveMatchLbx->clear();
  for (const auto& [Name, Check] : State->MapItems(ActiveName)) {
    auto* Item = new QListWidgetItem(Q(Name), TreeToActiveMatchLbx);
    Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    Item->setCheckState(Check == TMapCheck::Checked  ? Qt::Checked
                        : Check == TMapCheck::Grayed ? Qt::PartiallyChecked
                                                     : Qt::Unchecked);
    // The state at opening is kept with the item, because the change signal arrives after the new
    // state is set and the old one is needed to undo a refused click.
    Item->setData(Qt::UserRole, static_cast<int>(Item->checkState()));
  }
  FIsUpdating = false;
  // The list opens under the row, at the left edge of the second column. The point is turned from
  // the map's viewport into the dialog's coordinates, as the dialog is the list's parent.
  const QRect Row = NameMapListView->visualItemRect(Found.front());
  const QPoint At = NameMapListView->viewport()->mapTo(this, QPoint(NameMapListView->columnWidth(0), Row.bottom()));
  const int ItemHeight = TreeToActiveMatchLbx->fontMetrics().height() + 2;
  const int Wanted = ItemHeight * TreeToActiveMatchLbx->count() + 20;
  // The height is what the names need, cut to the room below. With items 18 high, 40 names want
  // 740; at y 200 in a window 575 high, 575 - 200 - 73 leaves 302. Near the lower edge one item
  // plus 20 remains the least.
  TreeToActiveMatchLbx->setGeometry(At.x(), At.y(), std::max(NameMapListView->columnWidth(1), 120),
                                    std::min(Wanted, std::max(height() - At.y() - 73, ItemHeight + 20)));
  TreeToActiveMatchLbx->show();
  TreeToActiveMatchLbx->raise();
}

void TTreeInputForm::MapItemChanged(QListWidgetItem* Item) {
  if (FIsUpdating || !Item) return;
  const auto Before = static_cast<Qt::CheckState>(Item->data(Qt::UserRole).toInt());
  const Qt::CheckState Now = Item->checkState();
  // A click on a free item maps it, on a checked or grayed one unmaps it.
  const bool Map = Now == Qt::Checked || (Now == Qt::PartiallyChecked && Before == Qt::Unchecked);
  try {
    // The callback is for a tree name that already belongs to another active name. Answering No
    // makes MapClick's caller treat the click as not done, provided State reports it so.
    const bool Done = State->MapClick(FDropDownRow, S(Item->text()), Map, [] {
      return Dialogs().MessageDlg(
                 "This tree name is already associated with another ZOVA name, would you like to change the name "
                 "association?",
                 TMsgDlgType::mtWarning, {mbYes, mbNo}, 0) == mrYes;
    });
    if (!Done) {
      FIsUpdating = true;
      // Puts the check mark back and leaves the list open for another choice. The flag keeps this
      // correction from arriving here again as a new click.
      Item->setCheckState(Before);
      FIsUpdating = false;
      return;
    }
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not change the taxon mapping"));
  }
  // Reached after a change and after an error. The marks in the list no longer need to match
  // State, so it is closed and filled afresh when opened again.
  TreeToActiveMatchLbx->hide();
  TreeEditBox->Refresh();
  AfterEdit();
}

// Adds an active name to the tree at the place where it was dropped. The focus is set from the
// drop point first, because State->DropActiveName receives the name alone and no position.
void TTreeInputForm::DropActiveNameAt(QPoint Point, const std::string& ActiveName) {
  if (State->ShowAsTopologyEditor) return;
  TreeEditBox->FocusOnClosest(TPoint{Point.x(), Point.y()}, 10);
  // A drop far from the tree focuses nothing and is passed over without a message.
  if (!TreeEditBox->NodeFocused() && !TreeEditBox->BranchFocused() && !TreeEditBox->NameFocused()) return;
  AddTreeToHistory(EAdd);
  const std::string Refused = State->DropActiveName(ActiveName);
  // An empty text means the name was added. Otherwise the text is the reason, and it is shown
  // instead of refreshing.
  if (!Refused.empty()) {
    Dialogs().MessageDlg(Refused, TMsgDlgType::mtWarning, {mbOK}, 0);
    return;
  }
  AfterEdit();
}

// Watches the tree's viewport. Returning true ends the event here; returning false lets the box
// handle it as well, which it needs for its own focus and editing. Events of other objects go to
// QDialog.
bool TTreeInputForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched != TreeEditBox->viewport()) return QDialog::eventFilter(Watched, Event);
  switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // One cast serves both events, because QDragEnterEvent is derived from QDragMoveEvent.
      auto* Drag = static_cast<QDragMoveEvent*>(Event);
      if (Drag->source() == NameMapListView && !State->ShowAsTopologyEditor) {
        // The focus follows the drag, so the user sees which part of the tree the name would join.
        // DropActiveNameAt picks the place by the same call.
        TreeEditBox->FocusOnClosest(TPoint{Drag->position().toPoint().x(), Drag->position().toPoint().y()}, 10);
        TreeEditBox->viewport()->update();
      }
      Drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* Drop = static_cast<QDropEvent*>(Event);
      QTreeWidgetItem* Row = NameMapListView->currentItem();
      // The dragged name is taken from the map's current row, not from the data of the drag, so
      // the source has to be the map itself.
      if (Drop->source() == NameMapListView && Row) DropActiveNameAt(Drop->position().toPoint(), S(Row->text(0)));
      Drop->acceptProposedAction();
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* Mouse = static_cast<QMouseEvent*>(Event);
      // Kept for three uses: the focus on a right click, the start of a resize drag, and the test
      // on release whether the mouse has moved.
      FMouseDownPoint = Mouse->position().toPoint();
      if (Mouse->button() == Qt::RightButton)
        TreeEditBox->FocusOnPoint(TPoint{FMouseDownPoint.x(), FMouseDownPoint.y()});
      if (FInResizeMode && Mouse->button() == Qt::LeftButton && TreeEditBox->NoOfOTUs() > 0) {
        FResizeDragging = true;
        // Size at the press. Moves are counted from here, so the box must not see this press and
        // change its focus.
        FResizeStartWidth = TreeEditBox->GetTreeWidth();
        FResizeStartPixelsPerOTU = TreeEditBox->GetPixelsPerOTU();
        return true;
      }
      return false;
    }
    case QEvent::MouseMove: {
      if (!FResizeDragging) return false;
      // The press point is the tree's lower right corner: right widens the
      // tree, down spreads the rows.
      const QPoint Delta = static_cast<QMouseEvent*>(Event)->position().toPoint() - FMouseDownPoint;
      TTreeEditBox& Box = *TreeEditBox;
      Box.SetTreeWidth(std::max(FResizeStartWidth + Delta.x(), 1));
      // Movement is taken from the press point each time, so rounding does not add up. With width
      // 400, rows of 20 and 10 taxa, a drag of 60 right and 50 down gives 460 and 25. Less than 10
      // down leaves the rows unchanged, and neither size falls below 1.
      Box.SetPixelsPerOTU(std::max(FResizeStartPixelsPerOTU + Delta.y() / std::max(Box.NoOfOTUs(), 1), 1));
      Box.Refresh();
      Box.viewport()->update();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* Mouse = static_cast<QMouseEvent*>(Event);
      if (FResizeDragging && Mouse->button() == Qt::LeftButton) {
        // The end of the drag ends the resize mode.
        FResizeDragging = false;
        // The mode is tested because the action may have ended it during the drag; toggling then
        // would switch it on again.
        if (FInResizeMode) ToggleResizeMode();
        return true;
      }
      if (Mouse->button() == Qt::RightButton) {
        QMenu Popup(this);
        Popup.addActions({ActionAddOTU, ActionRemoveOTU, ActionRoot, ActionFlip});
        Popup.addSeparator();
        Popup.addActions({ActionFind, ActionAutosize, ActionUndo, ActionFont});
        Popup.exec(Mouse->globalPosition().toPoint());
        return true;
      }
      if (Mouse->button() == Qt::LeftButton && Mouse->position().toPoint() == FMouseDownPoint && !FInResizeMode)
        QTimer::singleShot(0, this, [this, P = FMouseDownPoint, Hold = TDataChangeHold()] { TreeClicked(P); });
      return false;
    }
    case QEvent::MouseButtonDblClick:
      // Queued for the same reason: the box gets the double click before the focused name is read.
      QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { TreeDoubleClicked(); });
      return false;
    default:
      return false;
  }
}

// Reacts to a click on a taxon in the mapping dialog by choosing its row in the map; a click
// elsewhere just closes an open drop-down. The point is not needed, since the box has already set
// the focus.
void TTreeInputForm::TreeClicked(QPoint) {
  TreeToActiveMatchLbx->hide();
  TTreeEditBox& Box = *TreeEditBox;
  if (State->ShowAsTopologyEditor || !Box.NameFocused()) return;
  const std::string Private = Box.GetNode(Box.FocusedNameIndex)->PrivateName;
  // The highlight is set directly below, so the row is chosen without running
  // NameMapSelectionChanged.
  FIsUpdating = true;
  QList<QTreeWidgetItem*> Found = NameMapListView->findItems(Q(Private), Qt::MatchExactly, 0);
  if (!Found.isEmpty()) NameMapListView->setCurrentItem(Found.front());
  FIsUpdating = false;
  Box.SetCustomHilightColorOTUName(Box.FocusedNameIndex, true, 0xFF0000);
  Box.SetDrawBoxForHighlightedNames(true);
  // Stored so that the next selection in the map can take this highlight away again.
  State->LastHighlightedName = Box.GetNode(Box.FocusedNameIndex)->Name;
  Box.viewport()->update();
}

void TTreeInputForm::TreeDoubleClicked() {
  TTreeEditBox& Box = *TreeEditBox;
  if (State->ShowAsTopologyEditor || !Box.NameFocused()) return;
  // Opens the list by the taxon's private name, which is the text of the map's first column. A tip
  // whose private name is not listed there opens nothing.
  ShowMapDropDown(Box.GetNode(Box.FocusedNameIndex)->PrivateName);
}

// ---- finishing ----

void TTreeInputForm::OKBtnClick() {
  if (!State->ShowAsTopologyEditor) {
    const TTreeInputOk Check = State->OkCheck();
    if (Check == TTreeInputOk::TooFewMapped) {
      Dialogs().ShowMessage("At least 2 names must be resolved in the tree to continue");
      return;
    }
    if (Check == TTreeInputOk::AskAboutUnmapped) {
      if (Dialogs().MessageDlg(TTreeInputState::UnmappedQuestion(State->UnmappedCount()), TMsgDlgType::mtConfirmation,
                               {mbYes, mbNo}, 0) != mrYes)
        return;
      // Runs only after the user agreed to go on with names that are not in the tree; a complete
      // mapping skips both the question and this step.
      State->CollectUnusedSequences();
    }
  }
  try {
    State->RecordTree(false);
    RebuildRecentMenu();
  } catch (const std::exception& e) {
    // The list of recent trees is a convenience, so a failure to save it is reported and the
    // mapping is still accepted below.
    Dialogs().ShowMessage(std::string("Application error when saving the recently edited trees list: ") +
                          UserErrorText(e));
  }
  accept();
}

void TTreeInputForm::DoneEditingNotify() {
  // Recorded before close(), because closing runs EndEditing, which removes the recovery file.
  State->RecordTree(true);
  RebuildRecentMenu();
  close();
}

void TTreeInputForm::RecentFilesMenuItemClick(const std::string& Key) {
  // The empty prefix shows the error text by itself. Guarded has refreshed the window by the time
  // the tree is fitted to the space below.
  Guarded("", [&] { State->RestoreRecentTree(Key); });
  ResizeTreeToFit();
}

}  // namespace zova
