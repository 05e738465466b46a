// TAlignEditMainForm: the action list, the menus, the tool bars, the pop-up
// menus and the periodic update that enables them.
#include <QActionGroup>
#include <QDesktopServices>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "alignment/align_grid.h"
#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/align_explorer_hooks.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

using A = TAlignAct;

// One table row becomes one QAction. The strings must not be null, because CreateActions reads the
// first character of Shortcut and Hint to test for empty.
struct TActDef {
  // Decides the object name and the slot in FActs, so the order of the table rows has no effect on
  // lookups. Entries without a row, such as SiteIndexLabel or WGapRBtn, get no QAction here and
  // are reached through ControlOf in ApplyLooks.
  A Act;
  const char* Caption;
  // Empty means no key. Setting shortcuts later replaces this one, which is why CreateActions
  // names Ctrl+G again when it gives Find Next its second key.
  const char* Shortcut;
  // When empty, the tool tip falls back to the caption without its ampersands, so "Delete
  // Gap-&Only Sites" shows as "Delete Gap-Only Sites", and the status tip stays empty.
  const char* Hint;
  bool Checkable = false;
};

// Captions, shortcuts and hints in list order. Find Marked Site keeps F4:
// Ctrl+M belongs to Mark/Unmark Site, and one key for two actions would
// fire neither. The Open sub-menu's session item gives Ctrl+O to "&Open".
const TActDef ActDefs[] = {
    {A::ActionNewFile, "Create &New", "Ctrl+Alt+N", "Create a new blank sequence alignment"},
    {A::ActionOpenFile, "&Open", "Ctrl+O", "Open ZOVA/FASTA formatted file"},
    {A::ActionExportFASTA, "&FASTA Format", "", "Export the alignment to a FASTA formatted file"},
    {A::ActionExit, "&Quit", "Alt+F4", "Quit Alignment Explorer"},
    {A::ActionUndo, "&Undo", "Ctrl+Z", "Undo the last editing action"},
    {A::ActionMuscleAlign, "Align by &MUSCLE", "", "Align using the MUSCLE algorithm"},
    {A::ActionCopy, "&Copy", "Ctrl+C", "Copy the selected block to the clipboard"},
    {A::ActionCut, "Cu&t", "Ctrl+X", "Cut the selected block"},
    {A::ActionEditSequenceName, "Edit Sequence Name", "", "Edit the name of the currently selected sequence"},
    {A::ActionPaste, "&Paste", "Ctrl+V", "Paste from the clipboard"},
    {A::ActionEditGrpName, "Edit &Group Name", "", "Edit the selected group name"},
    {A::ActionDelete, "&Delete", "", "Delete selected block"},
    {A::ActionAddSeq, "&Insert Blank Sequence", "Ctrl+N", "Insert a new blank sequence"},
    {A::ActionAddClipbrd, "Insert Sequence From Clipboard", "Ctrl+B", "Insert sequence from clipboard"},
    {A::ActionSelectAll, "Select &All", "Ctrl+A", "Select all data"},
    {A::ActionFind, "&Find Motif", "Ctrl+F", "Find motif sequence"},
    {A::ActionFindNext, "Find &Next", "Ctrl+G", "Jump to next motif sequence"},
    {A::ActionFindPrevious, "Find &Previous", "Shift+F3", "Jump to previous motif sequence"},
    {A::ActionHighlightMotif, "&Highlight Motif", "", "Highlight motif sequence", true},
    {A::ActionMarkSite, "Ma&rk/Unmark Site", "Ctrl+M", "Mark or unmark a site (Ctrl + mouse click)"},
    {A::ActionFindMark, "Find M&arked Site", "F4", "Find marked site in current sequence"},
    {A::ActionAlignMarkedSites, "&Align Marked Sites", "Ctrl+L", "Align marked sites"},
    {A::ActionUnmarkSite, "U&nmark All Sites", "", ""},
    {A::ActionClustalAlign, "Align by &ClustalW", "", "Align selected block by ClustalW"},
    {A::ActionSetupClustal, "Setup ClustalW", "", "Setup parameters for ClustalW"},
    {A::ActionTranslate, "&Translate/Untranslate", "", "Translate DNA to protein and vice versa"},
    {A::ActionGeneticCode, "&Genetic Code", "", "Select genetic code table for translating DNA sequences to protein"},
    {A::ActionRevComp, "&Reverse Complement", "", "Reverse selected DNA sequences to complementary strand"},
    {A::ActionDelGap, "Delete &Gaps", "Ctrl+Del", "Delete only gaps in selected block"},
    {A::ActionDelGapOnlySites, "Delete Gap-&Only Sites", "", ""},
    {A::ActionFillEnd, "Auto-&Fill Gaps", "", "", true},
    {A::ActionMoveLeft, "Move &Left", "", "Move selected block left (Alt + left arrow)"},
    {A::ActionMoveRight, "Move &Right", "", "Move selected block right (alt + right arrow)"},
    {A::ActionSelectSeq, "Select Se&quence(s)", "", ""},
    {A::ActionSelectSite, "Select &Site(s)", "", ""},
    {A::ActionUseColor, "&Use Color", "", "", true},
    {A::ActionShowBgColor, "&Background Color", "", "Toggle the display of background colors", true},
    {A::ActionExportZOVA, "&ZOVA Format", "", "Export the alignment to a ZOVA formatted file"},
    {A::ActionAddFromFile, "I&nsert Sequence From File", "Ctrl+I",
     "Insert sequences from ZOVA/FASTA/Text/Sequencer files"},
    {A::ActionBlast, "Do &BLAST Search", "", "BLAST selected sequence(s)"},
    {A::ActionBrowse, "&Show Browser", "", "Browse database and fetch sequences"},
    {A::ActionDelSeq, "Delete Se&quence", "Shift+Del", "Delete selected sequence(s)"},
    {A::ActionFontSetup, "&Font", "", "Edit editor fonts"},
    {A::ActionEditEnabled, "Allow Base &Editing", "", "Toggle editing of sequences", true},
    {A::ActionEditSeqName, "Edit Sequence &Name", "", "Edit sequence name"},
    {A::ActionSelectSiteOnClick, "Select Site", "", ""},
    {A::ActionSelectSeqOnClick, "Select Sequence", "", ""},
    {A::ActionDataType, "&Toggle DNA/Protein", "", ""},
    {A::ActionTraceEdit, "&Edit Sequencer File", "", "View/Edit trace data from DNA sequencers"},
    {A::ActionShowInfo, "Show &Information", "", ""},
    {A::ActionSaveSession, "&Save Session", "Ctrl+S", "Save the alignment to a ZOVA session file"},
    {A::ActionClose, "C&lose", "", "Close current active data"},
    {A::ActionQuery, "&Query Genbank", "", "Query the Genbank database"},
    {A::ActionAnalyze, "Phylogenetic &Analysis", "", "Activate the alignment for phylogenetic analysis"},
    {A::ActionSetupMuscle, "Setup Muscle", "", ""},
    {A::ActionSpeciesVisible, "&Show Species/Abbr", "", "", true},
    {A::ActionGroupNameVisible, "Show &Group", "", "", true},
    {A::ActionRev, "Re&verse", "", ""},
    {A::ActionComp, "&Complement", "", ""},
    {A::ActionToUpper, "Modify All Bases To &Upper Case", "", ""},
    {A::ActionExportPaup, "&NEXUS/PAUP Format", "", "Export in PAUP format"},
    {A::ActionMuscleAlignCodons, "Align by M&USCLE (Codons)", "",
     "Align selected by codons using the MUSCLE algorithm"},
    {A::ActionClustalAlignCodons, "Align by C&lustalW (Codons)", "",
     "Align selected by codons using the ClustalW algorithm"},
    {A::ActionShowHelp, "&Contents", "Ctrl+H", ""},
    {A::ActionReferToGenbank, "Refer to Genbank", "", "Open browser to show sequence on database"},
    {A::ActionShowSeqInfo, "Show Full Sequence Names", "", "", true},
    // Menu items that are not actions of the list; the update enables them too.
    {A::OpenFileItem, "&Open", "", "Open ZOVA/FASTA formatted file"},
    {A::OpenAlignmentSessionItem, "&Saved Alignment Session", "", ""},
    {A::ImportFromFileItem, "&Retrieve Sequences From File", "", ""},
    {A::SaveFileItem, "E&xport Alignment", "", ""},
    {A::DNAMenuItem, "&DNA Sequences", "", "", true},
    {A::ProteinMenuItem, "&Protein Sequences", "", "", true},
    {A::MarkConserved1, "T&oggle Conserved Sites", "", "", true},
    {A::Mark50Level1, "at &50% Level", "", "", true},
    {A::Mark60Level1, "at &60% Level", "", "", true},
    {A::Mark70Level1, "at &70% Level", "", "", true},
    {A::Mark80Level1, "at &80% Level", "", "", true},
    {A::Mark90Level1, "at &90% Level", "", "", true},
    {A::Mark100Level1, "at &100% Level", "", "", true},
    {A::Mark_none1, "&None", "", "", true},
};

}  // namespace

// Has to run before CreateMenus, CreateToolBars and CreatePopupMenus, which fetch their entries
// through Act. The form is the parent of each action and deletes it; menus and bars just refer to
// it. One action shared by several places means a single change of its state shows in all of them.
void TAlignEditMainForm::CreateActions() {
  for (const TActDef& d : ActDefs) {
    auto* a = new QAction(QString::fromUtf8(d.Caption), this);
    a->setObjectName(QString::fromLatin1(AlignActName(d.Act)));
    if (*d.Shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(d.Shortcut)));
    // The ampersand is stripped from whichever text was chosen, so a hint that needs a literal "&"
    // would lose it here.
    a->setToolTip(QString::fromUtf8(*d.Hint ? d.Hint : d.Caption).remove(QLatin1Char('&')));
    a->setStatusTip(QString::fromUtf8(d.Hint));
    a->setCheckable(d.Checkable);
    // Stored by enum value rather than by table position; ApplyLooks walks the same index.
    FActs[static_cast<size_t>(d.Act)] = a;
    // Actions in no menu still answer their shortcuts.
    addAction(a);
  }
  // Find Next keeps F3 beside its Ctrl+G.
  Act(A::ActionFindNext)->setShortcuts({QKeySequence(QStringLiteral("Ctrl+G")), QKeySequence(Qt::Key_F3)});
  // These four start checked to match the defaults in TAlignExplorerState (EditEnabled,
  // SpeciesColVisible, ShowColor, ShowBGColor); the group column starts hidden, so its action
  // stays unchecked. They are set before ConnectActions, so nothing connected there is run by
  // these first changes. Later, ApplyLooks overwrites them from FLooks.
  Act(A::ActionEditEnabled)->setChecked(true);
  Act(A::ActionSpeciesVisible)->setChecked(true);
  Act(A::ActionUseColor)->setChecked(true);
  Act(A::ActionShowBgColor)->setChecked(true);
  // Tool buttons carry short words; menus and hints keep the full captions.
  const std::pair<A, const char*> shortTexts[] = {
      {A::ActionNewFile, "New"},           {A::ActionOpenFile, "Open"},   {A::ActionSaveSession, "Save"},
      {A::ActionTranslate, "Translate"},   {A::ActionBlast, "BLAST"},     {A::ActionQuery, "GenBank"},
      {A::ActionTraceEdit, "Trace"},       {A::ActionMarkSite, "Mark"},   {A::ActionAlignMarkedSites, "Align Marks"},
      {A::ActionDelGap, "Delete Gaps"},    {A::ActionAddSeq, "New Row"},  {A::ActionAddFromFile, "Insert File"},
      {A::ActionMoveLeft, "Left"},         {A::ActionMoveRight, "Right"}, {A::ActionFind, "Find"},
      {A::ActionFindPrevious, "Previous"}, {A::ActionFindNext, "Next"},   {A::ActionFindMark, "Find Mark"}};
  // A text-only tool button shows the icon text, while a menu shows the full text. An action left
  // out of this list falls back to its caption without the ampersand, so Copy needs no entry.
  for (const auto& [act, text] : shortTexts) Act(act)->setIconText(QString::fromLatin1(text));
  ConnectActions();
}

// Builds the menu bar from the shared actions. Entries that belong to TAlignAct are enabled and
// checked by ApplyLooks; the few made on the spot here, such as the toolbar switches and the help
// links, are outside it and look after their own state.
void TAlignEditMainForm::CreateMenus() {
  auto add = [this](QMenu* M, std::initializer_list<A> Acts) {
    for (A a : Acts) M->addAction(Act(a));
  };
  QMenuBar* bar = menuBar();
  DataMenu = bar->addMenu(QStringLiteral("&Data"));
  DataMenu->setObjectName(QStringLiteral("DataMenu"));
  add(DataMenu, {A::ActionNewFile});
  // Attached to the OpenFileItem action instead of being made by addMenu, so that the item which
  // opens the sub-menu is the one ApplyLooks enables. QAction::setMenu does not take ownership,
  // hence the form as parent. The export and conserved-site sub-menus follow the same pattern.
  auto* openMenu = new QMenu(QStringLiteral("&Open"), this);
  openMenu->setObjectName(QStringLiteral("OpenFileMenu"));
  Act(A::OpenFileItem)->setMenu(openMenu);
  add(openMenu, {A::OpenAlignmentSessionItem, A::ImportFromFileItem});
  DataMenu->addAction(Act(A::OpenFileItem));
  // Made by addMenu with an action of its own that has no TAlignAct entry, so ApplyLooks does not
  // change it. It gets no entries here.
  DataRecentlyUsedFilesSessionsItem = DataMenu->addMenu(QStringLiteral("Open a Recently Used File"));
  DataRecentlyUsedFilesSessionsItem->setObjectName(QStringLiteral("DataRecentlyUsedFilesSessionsItem"));
  add(DataMenu, {A::ActionClose});
  DataMenu->addSeparator();
  add(DataMenu, {A::ActionAnalyze});
  DataMenu->addSeparator();
  add(DataMenu, {A::ActionSaveSession});
  auto* exportMenu = new QMenu(QStringLiteral("E&xport Alignment"), this);
  add(exportMenu, {A::ActionExportZOVA, A::ActionExportFASTA, A::ActionExportPaup});
  Act(A::SaveFileItem)->setMenu(exportMenu);
  DataMenu->addAction(Act(A::SaveFileItem));
  DataMenu->addSeparator();
  // No exclusive group is made for this pair here. A click flips the check mark of the clicked
  // item, and the next ApplyLooks sets both marks from FLooks. The conserved levels below work the
  // same way.
  add(DataMenu, {A::DNAMenuItem, A::ProteinMenuItem});
  DataMenu->addSeparator();
  add(DataMenu, {A::ActionTranslate, A::ActionGeneticCode});
  DataMenu->addSeparator();
  add(DataMenu, {A::ActionRevComp, A::ActionRev, A::ActionComp});
  DataMenu->addSeparator();
  add(DataMenu, {A::ActionExit});

  EditMenu = bar->addMenu(QStringLiteral("&Edit "));
  EditMenu->setObjectName(QStringLiteral("EditMenu"));
  add(EditMenu, {A::ActionUndo});
  EditMenu->addSeparator();
  add(EditMenu, {A::ActionCopy, A::ActionCut, A::ActionPaste, A::ActionDelete, A::ActionDelGap});
  EditMenu->addSeparator();
  add(EditMenu, {A::ActionAddSeq, A::ActionAddFromFile});
  EditMenu->addSeparator();
  add(EditMenu, {A::ActionSelectSite, A::ActionSelectSeq, A::ActionSelectAll});
  EditMenu->addSeparator();
  add(EditMenu, {A::ActionEditEnabled});
  EditMenu->addSeparator();
  add(EditMenu, {A::ActionToUpper});

  SearchMenu = bar->addMenu(QStringLiteral("&Search"));
  SearchMenu->setObjectName(QStringLiteral("SearchMenu"));
  add(SearchMenu, {A::ActionFind, A::ActionFindNext, A::ActionFindPrevious, A::ActionFindMark});
  SearchMenu->addSeparator();
  add(SearchMenu, {A::ActionHighlightMotif});

  AlignmentMenu = bar->addMenu(QStringLiteral("&Alignment"));
  AlignmentMenu->setObjectName(QStringLiteral("AlignmentMenu"));
  add(AlignmentMenu,
      {A::ActionClustalAlign, A::ActionClustalAlignCodons, A::ActionMuscleAlign, A::ActionMuscleAlignCodons});
  AlignmentMenu->addSeparator();
  add(AlignmentMenu, {A::ActionMarkSite, A::ActionAlignMarkedSites, A::ActionUnmarkSite});
  AlignmentMenu->addSeparator();
  add(AlignmentMenu, {A::ActionDelGapOnlySites, A::ActionFillEnd});

  WebMenu = bar->addMenu(QStringLiteral("&Web"));
  WebMenu->setObjectName(QStringLiteral("WebMenu"));
  add(WebMenu, {A::ActionQuery, A::ActionBlast});
  WebMenu->addSeparator();
  add(WebMenu, {A::ActionBrowse});

  SequencerMenu = bar->addMenu(QStringLiteral("Se&quencer"));
  SequencerMenu->setObjectName(QStringLiteral("SequencerMenu"));
  add(SequencerMenu, {A::ActionTraceEdit});

  DisplayMenu = bar->addMenu(QStringLiteral("D&isplay"));
  DisplayMenu->setObjectName(QStringLiteral("DisplayMenu"));
  QMenu* toolbars = DisplayMenu->addMenu(QStringLiteral("&Toolbars"));
  FileToolbarItem = toolbars->addAction(QStringLiteral("&File Tools"));
  EditToolbarItem = toolbars->addAction(QStringLiteral("&Edit Tools"));
  SearchToolbarItem = toolbars->addAction(QStringLiteral("&Search Tools"));
  QMenu* columns = DisplayMenu->addMenu(QStringLiteral("&Columns"));
  add(columns, {A::ActionSpeciesVisible, A::ActionGroupNameVisible});
  DisplayMenu->addSeparator();
  add(DisplayMenu, {A::ActionShowSeqInfo, A::ActionUseColor, A::ActionShowBgColor});
  auto* conserved = new QMenu(QStringLiteral("T&oggle Conserved Sites"), this);
  add(conserved,
      {A::Mark50Level1, A::Mark60Level1, A::Mark70Level1, A::Mark80Level1, A::Mark90Level1, A::Mark100Level1});
  conserved->addSeparator();
  add(conserved, {A::Mark_none1});
  Act(A::MarkConserved1)->setMenu(conserved);
  DisplayMenu->addAction(Act(A::MarkConserved1));
  DisplayMenu->addSeparator();
  add(DisplayMenu, {A::ActionFontSetup});

  WindowsMenuItem = bar->addMenu(QStringLiteral("&Windows"));
  WindowsMenuItem->setObjectName(QStringLiteral("WindowsMenuItem"));
  // Runs just before each showing, so the entries can follow the state at that moment. Passing the
  // form as context ends the connection when the form is destroyed.
  connect(WindowsMenuItem, &QMenu::aboutToShow, this, [this] { UpdateMenuForPinupItems(WindowsMenuItem, this); });

  QMenu* help = bar->addMenu(QStringLiteral("&Help "));
  help->setObjectName(QStringLiteral("HelpMenu"));
  add(help, {A::ActionShowHelp});
  QAction* firstTime = help->addAction(QStringLiteral("&First Time User..."));
  connect(firstTime, &QAction::triggered, this, [] {
    // The hook is looked up on the click, not while the menu is built, so one installed later
    // still works. With no hook the click does nothing.
    if (AlignExplorerHooks().FirstTimeUser) AlignExplorerHooks().FirstTimeUser();
  });
  QAction* assistant = help->addAction(QStringLiteral("Ask &ZOVA Assistant"));
  assistant->setObjectName(QStringLiteral("MenuItem82"));
  connect(assistant, &QAction::triggered, this,
          [] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(AssistantAddress))); });

  // Pairs each switch with the address of the member that holds its bar. The first pair is written
  // out because the braced rows after it take their type from it.
  for (const auto& pair : {std::pair{FileToolbarItem, &FileToolBar},
                            {EditToolbarItem, &EditToolbar},
                            {SearchToolbarItem, &SearchToolbar}}) {
    // Plain copies: lambdas may not capture structured bindings before clang 16.
    QAction* item = pair.first;
    // A pointer to the member, not a copy of its value: the bar may be created after this menu,
    // and a copy would keep whatever the member held at this point.
    QToolBar** bar2 = pair.second;
    item->setCheckable(true);
    item->setChecked(true);
    // Listens to triggered, which setChecked does not emit, so correcting the mark inside the
    // handler cannot call it again.
    connect(item, &QAction::triggered, this, [item, bar2] {
      (*bar2)->setVisible(!(*bar2)->isVisible());
      // Qt has already flipped the mark when this runs, so it is set again from the bar itself.
      // Example: the bar was hidden by other means while the mark was still on; the click turns
      // the mark off, the bar is shown, and this line turns the mark back on.
      item->setChecked((*bar2)->isVisible());
    });
  }
  FileToolbarItem->setObjectName(QStringLiteral("FileToolbarItem"));
  EditToolbarItem->setObjectName(QStringLiteral("EditToolbarItem"));
  SearchToolbarItem->setObjectName(QStringLiteral("SearchToolbarItem"));
}

// Needs the actions from CreateActions. Bars are placed in the order they are made, so the two
// makeBar calls after the break form the second row.
void TAlignEditMainForm::CreateToolBars() {
  auto add = [this](QToolBar* T, std::initializer_list<A> Acts) {
    for (A a : Acts) T->addAction(Act(a));
  };
  auto makeBar = [this](const char* Name) {
    auto* t = new QToolBar(QString::fromLatin1(Name), this);
    // The object name lets the bar be found by name, and QMainWindow uses it to recognise a bar
    // when its layout is saved or restored.
    t->setObjectName(QString::fromLatin1(Name));
    t->setMovable(false);
    t->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, t);
    return t;
  };
  FileToolBar = makeBar("FileToolBar");
  add(FileToolBar, {A::ActionNewFile, A::ActionOpenFile, A::ActionSaveSession, A::ActionTranslate});
  FileToolBar->addSeparator();
  add(FileToolBar, {A::ActionBlast, A::ActionQuery, A::ActionTraceEdit});
  FileToolBar->addSeparator();
  // Owned by the form, since QToolButton::setMenu does not take ownership of the menu it is given.
  ClustalOptionsPopup = new QMenu(this);
  ClustalOptionsPopup->setObjectName(QStringLiteral("ClustalOptionsPopup"));
  MuscleOptionsPopup = new QMenu(this);
  MuscleOptionsPopup->setObjectName(QStringLiteral("MuscleOptionsPopup"));
  for (QMenu* m : {ClustalOptionsPopup, MuscleOptionsPopup}) {
    const bool muscle = m == MuscleOptionsPopup;
    // The order is fixed: the aboutToShow handler below addresses these items by position (0 DNA,
    // 1 codons, 2 protein). A new item must go at the end, or the indexes must change with it.
    for (const char* c : {"Align &DNA", "Align &Codons", "Align &Protein"}) {
      QAction* item = m->addAction(QString::fromLatin1(c));
      // Compared as std::string, because == on two char pointers would compare addresses. DNA and
      // Protein both give false and start the same call; they differ in when they are visible.
      const bool codons = std::string(c) == "Align &Codons";
      connect(item, &QAction::triggered, this, [this, muscle, codons] {
        if (muscle)
          ActionMuscleAlignExecute(codons);
        else
          ActionClustalAlignExecute(codons);
      });
    }
    // The items that fit the current grid's data.
    connect(m, &QMenu::aboutToShow, this, [this, m] {
      // Coding DNA shows items 0 and 1, other DNA shows item 0 alone, and protein data shows item
      // 2 alone. The grid is read at each showing, so a change of the current grid needs no extra
      // call.
      const QList<QAction*> items = m->actions();
      const bool dna = CurAlignGrid->GetIsDNA();
      items[0]->setVisible(dna);
      items[1]->setVisible(dna && CurAlignGrid->GetIsProteinCoding());
      items[2]->setVisible(!dna);
    });
  }
  // Uses FileToolBar, so it can be called once that bar exists. The button has no action of its
  // own: InstantPopup opens the menu on a press. addWidget appends, which puts both aligner
  // buttons between the separators around them.
  auto aligner = [&](const char* Caption, const char* Hint, QMenu* Menu) {
    auto* b = new QToolButton(FileToolBar);
    b->setText(QString::fromLatin1(Caption).remove(QLatin1Char('&')));
    b->setToolTip(QString::fromLatin1(Hint));
    b->setMenu(Menu);
    b->setPopupMode(QToolButton::InstantPopup);
    FileToolBar->addWidget(b);
  };
  aligner("ClustalW", "Align selected by codons using the ClustalW algorithm", ClustalOptionsPopup);
  aligner("MUSCLE", "Align using the MUSCLE algorithm", MuscleOptionsPopup);
  FileToolBar->addSeparator();
  add(FileToolBar, {A::ActionMarkSite, A::ActionAlignMarkedSites});

  // The buttons show words: the edit and search bars take a second row so
  // none is cut off.
  addToolBarBreak(Qt::TopToolBarArea);
  EditToolbar = makeBar("EditToolbar");
  add(EditToolbar, {A::ActionUndo, A::ActionCopy, A::ActionCut, A::ActionPaste, A::ActionDelete, A::ActionDelGap});
  EditToolbar->addSeparator();
  add(EditToolbar, {A::ActionAddSeq, A::ActionAddFromFile});
  EditToolbar->addSeparator();
  add(EditToolbar, {A::ActionMoveLeft, A::ActionMoveRight});

  SearchToolbar = makeBar("SearchToolbar");
  add(SearchToolbar, {A::ActionFind, A::ActionFindPrevious, A::ActionFindNext, A::ActionFindMark});
}

// Right-click menus made from the same actions as the menu bar, so they need no enabling code of
// their own. CreateActions must have run first.
void TAlignEditMainForm::CreatePopupMenus() {
  auto make = [this](const char* Name, std::initializer_list<A> Acts) {
    auto* m = new QMenu(this);
    m->setObjectName(QString::fromLatin1(Name));
    for (A a : Acts) {
      // Count is the end marker of the enum and has no action, which frees it to stand for a
      // separator. It must be caught before Act is called with it.
      if (a == A::Count)
        m->addSeparator();
      else
        m->addAction(Act(a));
    }
    return m;
  };
  constexpr A Sep = A::Count;
  PopupMenu1 = make("PopupMenu1", {A::ActionSelectSite, A::ActionSelectSeq, A::ActionSelectAll, Sep, A::ActionMarkSite,
                                   Sep, A::ActionCopy, A::ActionCut, A::ActionPaste, A::ActionDelete});
  PopupMenu2 =
      make("PopupMenu2", {A::ActionCopy, A::ActionCut, A::ActionPaste, A::ActionDelete, Sep, A::ActionDelGap, Sep,
                          A::ActionSelectSite, A::ActionSelectSeq, A::ActionSelectAll, Sep, A::ActionUndo});
  PopupMenu3 = make("PopupMenu3", {A::ActionCopy, A::ActionCut, A::ActionPaste, A::ActionDelete, Sep, A::ActionDelGap,
                                   Sep, A::ActionUndo});
  // Differs from PopupMenu3 by the Reverse Complement entry.
  PopupMenu4 = make("PopupMenu4", {A::ActionCopy, A::ActionCut, A::ActionPaste, A::ActionDelete, Sep, A::ActionRevComp,
                                   Sep, A::ActionDelGap, Sep, A::ActionUndo});
  // Built in two steps, because the BLAST item in the middle is not a TAlignAct entry and make
  // accepts nothing else. The loop after it starts with Sep to divide that item from the editing
  // entries.
  PopupMenu5 = make("PopupMenu5", {A::ActionEditSeqName, A::ActionEditGrpName, A::ActionShowInfo, A::ActionShowSeqInfo,
                                   Sep, A::ActionTraceEdit, Sep, A::ActionReferToGenbank});
  QAction* blast = PopupMenu5->addAction(QStringLiteral("BLAST Sequence"));
  blast->setObjectName(QStringLiteral("MenuItem121"));
  // Calls its own handler rather than ActionBlast, so enabling or disabling that action does not
  // affect this item.
  connect(blast, &QAction::triggered, this, [this] { MenuItem121Click(); });
  for (A a : {Sep, A::ActionCopy, A::ActionCut, A::ActionPaste, A::ActionDelete, Sep, A::ActionRevComp, Sep,
              A::ActionDelGap, Sep, A::ActionUndo}) {
    if (a == Sep)
      PopupMenu5->addSeparator();
    else
      PopupMenu5->addAction(Act(a));
  }
  PopupMenu6 = make("PopupMenu6", {A::ActionSelectSiteOnClick});
}

// The gate in front of the periodic update. A call that is turned away changes nothing, and the
// controls keep their state until a later call passes. With 120 ms on the clock, for example, the
// period of 300 ms has not passed and the call returns.
void TAlignEditMainForm::ActionList1Update() {
  // An invalidated clock means an update is due at once.
  const int64_t since = FLastActionUpdate.isValid() ? FLastActionUpdate.elapsed() : AlignActionUpdatePeriodMs;
  if (!AlignActionUpdateDue(FClosing, isVisible(), FAlignmentInProgress, since)) return;
  // Not in the middle of an edit whose wait window lets the timer run.
  if (AlignGrid1->InOperation() || AlignGrid2->InOperation()) return;
  // Both grids were asked above, not just the current one, since an operation may be running in
  // the grid of the other page.
  UpdateActionsNow();
}

// Copies FLooks onto the window. An entry with a QAction takes that path, one without is looked up
// as a widget, and one that has neither is skipped.
void TAlignEditMainForm::ApplyLooks() {
  for (int32_t i = 0; i < AlignActCount; ++i) {
    // The cast is valid because the enum values run without gaps from 0 to Count - 1. Giving an
    // entry an explicit value would break this loop and the arrays indexed by it.
    const auto act = static_cast<A>(i);
    const TAlignActLook& l = FLooks[static_cast<size_t>(i)];
    if (QAction* a = FActs[static_cast<size_t>(i)]) {
      // Disabling an action also stops its shortcut, so this decides what the keys do as well as
      // how menus and buttons look.
      a->setEnabled(l.Enabled);
      // Emits toggled when the mark changes, but not triggered. A command connected to toggled
      // would therefore run from this update as well as from a click.
      if (a->isCheckable()) a->setChecked(l.Checked);
    } else if (QWidget* w = ControlOf(act)) {
      // Widgets take the enabled flag alone; Checked is not used for them.
      w->setEnabled(l.Enabled);
    }
  }
}

}  // namespace zova
