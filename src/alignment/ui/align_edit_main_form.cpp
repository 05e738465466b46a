// TAlignEditMainForm: creation, the two pages, the status bar, closing,
// recently used files, stored properties and the welcome dialog.
#include "alignment/ui/align_edit_main_form.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

#include "alignment/align_explorer_state.h"
#include "alignment/align_grid.h"
#include "alignment/alignment_file_opener.h"
#include "alignment/clustal/clustalw.h"
#include "alignment/ui/align_explorer_hooks.h"
#include "alignment/ui/align_grid_view.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/genetic_codes.h"
#include "common/main_menu_preferences.h"
#include "common/private_files.h"
#include "common/taxon_names.h"
#include "common/version.h"
#include "data/sequence_list.h"
#include "editor/recently_used_files.h"
#include "links/muscle_link.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/window_placement.h"

namespace zova {

namespace {

// Keeps the single explorer window alive and in step with its two grids, AlignGrid1 for the data
// and AlignGrid2 for their translation. FindAlignmentEditorWindow makes the window on demand, and
// gForm turns null when it is deleted on close. PageChanging fills the translated grid before a
// switch and PageChanged writes its edits back, while CurAlignGrid follows the page shown. A timer
// calls the action update, which derives the state of the actions from the current grid. Closing
// goes through a save question that is put only when AlignGrid1 was modified.
QPointer<TAlignEditMainForm> gForm;

constexpr char GeneticCodePreference[] = "Alignment Explorer: Do not prompt to use currently selected genetic code.";

}  // namespace

// One shared set of hooks, made at the first call. A hook may be unset, so callers test it before
// use.
TAlignExplorerHooks& AlignExplorerHooks() {
  static TAlignExplorerHooks hooks;
  return hooks;
}

TAlignEditMainForm* AlignEditMainForm() { return gForm.data(); }

namespace {

// Web pages import into the explorer, which is made when first needed.
class TExplorerImportTarget final : public ISequenceImportTarget {
 public:
  // The questions do not create a window: without one the answers are no run, no translated page,
  // empty and DNA. The calls that change something go through Form(), which creates it.
  bool AlignmentInProgress() const override { return gForm && gForm->AlignmentInProgress(); }
  bool ShowsTranslatedPage() const override { return gForm && gForm->ShowsTranslatedPage(); }
  void ShowNucleotidePage() override { Form().ShowNucleotidePage(); }
  bool IsEmpty() const override { return !gForm || gForm->IsEmpty(); }
  bool IsDNA() const override { return !gForm || gForm->IsDNA(); }
  void SetDataType(bool Value) override { Form().SetDataType(Value); }
  void AppendSequences(const TSequenceList& List) override { Form().AppendSequences(List); }
  void ShowAndInit() override { Form().ShowAndInit(); }

 private:
  static TAlignEditMainForm& Form() { return *FindAlignmentEditorWindow(false); }
};

// The main window's roads into the explorer.
class TExplorerOpener final : public IAlignmentExplorerOpener {
 public:
  bool ShowAlignmentFromFile(const std::string& FileName) override {
    // The qualifier is needed, since the member of the same name hides the free function and would
    // call itself.
    return zova::ShowAlignmentFromFile(FileName) != nullptr;
  }
  void ShowNewAlignment() override { ShowWelcomeMessage(); }
  void OpenAlignmentSessionDialog() override { FindAlignmentEditorWindow(true)->OpenAlignmentSessionItemClick(); }
  bool OpenSessionAsActiveData(const std::string& FileName) override {
    // The window stays hidden here, as the session is only passing through to the analysis.
    return FindAlignmentEditorWindow(false)->OpenSessionForAnalysis(FileName);
  }
};

}  // namespace

IAlignmentExplorerOpener& AlignExplorerWindowOpener() {
  static TExplorerOpener opener;
  return opener;
}

ISequenceImportTarget& AlignExplorerImportTarget() {
  static TExplorerImportTarget target;
  return target;
}

// Never returns null. With Show off, a new window is made but left hidden until a later call such
// as InitForm shows it.
TAlignEditMainForm* FindAlignmentEditorWindow(bool Show) {
  if (!gForm) {
    QWidget* owner = AlignExplorerHooks().MainWindow ? AlignExplorerHooks().MainWindow() : nullptr;
    gForm = new TAlignEditMainForm(owner);
  }
  if (Show) {
    PlaceNewWindow(*gForm);
    gForm->show();
  }
  // A minimized window is restored even when Show is off.
  if (gForm->isMinimized()) gForm->showNormal();
  return gForm.data();
}

// The order matters: the views refer to the grids, the menus and bars use the actions, and
// RestoreProperties needs the bars and the views. UpdateActionsNow also touches the status bar's
// site box, so it comes last.
TAlignEditMainForm::TAlignEditMainForm(QWidget* Parent) : QMainWindow(Parent, Qt::Window) {
  setObjectName(QStringLiteral("AlignEditMainForm"));
  // Closing destroys the window with its data, so the next request gets a fresh one.
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  AlignGrid1 = std::make_unique<TAlignGrid>();
  AlignGrid2 = std::make_unique<TAlignGrid>();
  CurAlignGrid = AlignGrid1.get();
  CreateActions();
  CreateMenus();
  CreateToolBars();
  CreatePopupMenus();
  CreatePages();
  CreateStatusBar();
  InitRecentlyUsedFiles();
  InitHelpContexts();
  RestoreProperties();
  AskClustalSetup = [this](TClustalW& Clustal, bool Codons) { return RunClustalSetup(Clustal, Codons); };
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Alignment Explorer"));
  resize(1000, 680);
  FLastActionUpdate.start();
  // The periodic update; it throttles itself.
  FUpdateTimer = new QTimer(this);
  FUpdateTimer->setInterval(100);
  connect(FUpdateTimer, &QTimer::timeout, this, [this] { ActionList1Update(); });
  FUpdateTimer->start();
  UpdateActionsNow();
}

TAlignEditMainForm::~TAlignEditMainForm() {
  RemoveWindowFromTray(this);
  // A run still going ends here without calling back into the window.
  if (FClustalW) {
    FClustalW->OnTerminate = nullptr;
    FClustalW.reset();
  }
  // The header computations end before the grids go.
  AlignGrid1->WaitForHeader();
  AlignGrid2->WaitForHeader();
  // The views paint from the grids: they go first. The tab bar's filter goes
  // before them, as the tab widget sends its bar events while it is destroyed.
  PageControl1->tabBar()->removeEventFilter(this);
  delete PageControl1;
  PageControl1 = nullptr;
}

void TAlignEditMainForm::CreatePages() {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  DataTabSheet = new QWidget;
  DataTabSheet->setObjectName(QStringLiteral("DataTabSheet"));
  ProteinTabSheet = new QWidget;
  ProteinTabSheet->setObjectName(QStringLiteral("ProteinTabSheet"));
  AlignGridView1 = new TAlignGridView(*AlignGrid1, "AlignGrid1", "HorizScrollbar", "VertScrollbar", DataTabSheet);
  AlignGridView2 = new TAlignGridView(*AlignGrid2, "AlignGrid2", "HorizScrollbar2", "VertScrollbar2", ProteinTabSheet);
  for (auto [sheet, view] : {std::pair{DataTabSheet, AlignGridView1}, {ProteinTabSheet, AlignGridView2}}) {
    auto* l = new QVBoxLayout(sheet);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
  }
  PageControl1->addTab(DataTabSheet, QStringLiteral("DNA Sequences"));
  PageControl1->addTab(ProteinTabSheet, QStringLiteral("Translated Protein Sequences"));
  // Hidden until InitForm finds DNA that is marked as protein coding.
  PageControl1->setTabVisible(1, false);
  setCentralWidget(PageControl1);
  InitAlignGrid(AlignGridView1, true);
  InitAlignGrid(AlignGridView2, false);
  // Clicks on the tabs are vetted first (eventFilter).
  PageControl1->tabBar()->installEventFilter(this);
  // Connected after the tabs were added: the first addTab already emits currentChanged, and
  // PageChanged uses the genetic code label, which CreateStatusBar makes later.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
  // The pages appear when InitForm runs, so an untouched explorer shows none.
  PageControl1->setVisible(false);
}

void TAlignEditMainForm::InitAlignGrid(TAlignGridView* View, bool DataPage) {
  TAlignGrid& g = View->Grid();
  // Column 0 holds the names and column 1 the group names. Other code finds the group column by
  // that index, so the order must stay.
  if (g.ColList().GetCount() == 0) {
    g.ColList().Add("Species/Abbrv");
    g.ColList().Add("Group Name")->SetVisible(false);
  }
  g.ShowColor = g.ShowBGColor = g.HighlightSearchBox = true;
  // Only the data page can be edited and aligned; the translated page keeps its row order and has
  // its own highlight colors.
  if (DataPage) {
    g.AlignEnabled = g.EditEnabled = g.ForceAlignment = true;
  } else {
    g.FixedOrder = true;
    View->HighlightColor = AlignMagenta;
    View->HighlightFontColor = AlignWhite;
  }
  g.OnChanged = [View] { View->viewport()->update(); };
  g.OnHeaderChanged = [View] { View->viewport()->update(); };
  View->OnMouseDown = [this, View](QMouseEvent* E, int C, int R) { GridMouseDown(View, E, C, R); };
  View->OnMouseMove = [this, View](QMouseEvent* E, int C, int R) { GridMouseMove(View, E, C, R); };
  View->OnMouseUp = [this, View](QMouseEvent* E, int C, int R) { GridMouseUp(View, E, C, R); };
  View->OnContextMenu = [this, View](int C, int R, const QPoint& P) { GridContextMenu(View, C, R, P); };
  View->OnNameEdited = [this, View](int32_t Index, bool Group, const std::string& Text) {
    int32_t badPos = 0;
    // An empty text means the name was accepted. Otherwise the text is shown and false tells the
    // view that the edit was refused.
    const std::string error = View->Grid().ApplyEditedName(Index, Text, Group, badPos);
    if (error.empty()) return true;
    Dialogs().ShowMessage(error);
    return false;
  };
  if (DataPage) {
    View->OnSelectionChanged = [this] { DoOnSelection(); };
    View->OnKeyOnEmptyGrid = [this](QChar Ch) {
      // Typing into an empty explorer starts a sequence with that character.
      AlignGrid1->InsertBlankSequence();
      AlignGrid1->SetCursor(AlignGrid1->FixedCols(), AlignGrid1->FixedRows());
      // A character beyond ASCII starts the blank row but is not typed into it.
      if (Ch.unicode() < 128) AlignGrid1->TypeChar(static_cast<char>(Ch.unicode()));
      FOpenedByCaller = true;
      InitForm();
      RefreshAll();
    };
  }
}

void TAlignEditMainForm::CreateStatusBar() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("StatusBar"));
  auto* l = new QHBoxLayout(panel);
  l->setContentsMargins(4, 2, 4, 2);
  SiteIndexLabel = new QLabel(QStringLiteral("Site #"), panel);
  SiteIndexLabel->setObjectName(QStringLiteral("SiteIndexLabel"));
  SiteIndexNSEdit = new QSpinBox(panel);
  SiteIndexNSEdit->setObjectName(QStringLiteral("SiteIndexNSEdit"));
  // The upper end is a placeholder; UpdateActionsNow sets it to the number of sites.
  SiteIndexNSEdit->setRange(1, 1);
  SiteIndexNSEdit->setMinimumWidth(90);
  WGapRBtn = new QRadioButton(QStringLiteral("with"), panel);
  WGapRBtn->setObjectName(QStringLiteral("WGapRBtn"));
  WGapRBtn->setChecked(true);
  WOGapRBtn = new QRadioButton(QStringLiteral("w/o gaps"), panel);
  WOGapRBtn->setObjectName(QStringLiteral("WOGapRBtn"));
  StatusBarLabel = new QLabel(panel);
  StatusBarLabel->setObjectName(QStringLiteral("StatusBarLabel"));
  GeneticCodeLabel = new QLabel(QStringLiteral("Editing Non-coding Data"), panel);
  GeneticCodeLabel->setObjectName(QStringLiteral("GeneticCodeLabel"));
  for (QWidget* w :
       {static_cast<QWidget*>(SiteIndexLabel), static_cast<QWidget*>(SiteIndexNSEdit), static_cast<QWidget*>(WGapRBtn),
        static_cast<QWidget*>(WOGapRBtn), static_cast<QWidget*>(StatusBarLabel)})
    l->addWidget(w);
  l->addStretch(1);
  l->addWidget(GeneticCodeLabel);
  statusBar()->addWidget(panel, 1);
  statusBar()->setSizeGripEnabled(true);
  // The site box moves the cursor only when the user changes it.
  connect(SiteIndexNSEdit, &QSpinBox::valueChanged, this, [this](int Value) {
    // The lock marks values set by the program, and the focus test drops changes the user did not
    // make in the box.
    if (FSiteEditLock || CurAlignGrid->Empty() || !SiteIndexNSEdit->hasFocus()) return;
    FSiteEditLock = true;
    CurAlignGrid->JumpToSite(Value, WGapRBtn->isChecked());
    FSiteEditLock = false;
    CurView()->SyncFromGrid(false);
  });
  // Finishing the entry jumps to the site once more and returns the focus to the grid.
  connect(SiteIndexNSEdit, &QSpinBox::editingFinished, this, [this] {
    if (!CurAlignGrid->Empty()) {
      CurAlignGrid->JumpToSite(SiteIndexNSEdit->value(), WGapRBtn->isChecked());
      CurView()->SyncFromGrid(false);
      CurView()->setFocus();
    }
  });
  for (QRadioButton* b : {WGapRBtn, WOGapRBtn})
    connect(b, &QRadioButton::clicked, this, [this] {
      if (isVisible() && CurView()->isEnabled()) CurView()->setFocus();
      // The site number depends on the chosen gap mode, so the action update, which refreshes it,
      // is marked as due.
      FLastActionUpdate.invalidate();
    });
}

// Returns the widget for the status bar entries that have one, and null for the others.
QWidget* TAlignEditMainForm::ControlOf(TAlignAct A) const {
  switch (A) {
    case TAlignAct::SiteIndexLabel:
      return SiteIndexLabel;
    case TAlignAct::SiteIndexNSEdit:
      return SiteIndexNSEdit;
    case TAlignAct::WGapRBtn:
      return WGapRBtn;
    case TAlignAct::WOGapRBtn:
      return WOGapRBtn;
    default:
      return nullptr;
  }
}

TAlignGridView* TAlignEditMainForm::CurView() const {
  return CurAlignGrid == AlignGrid2.get() ? AlignGridView2 : AlignGridView1;
}

bool TAlignEditMainForm::OnTranslatedPage() const { return PageControl1->currentIndex() == 1; }

// ---- Showing ----

void TAlignEditMainForm::InitForm() {
  // The page title and the translated tab both follow the data, so set type and coding flag before
  // InitForm.
  const bool dna = AlignGrid1->GetIsDNA();
  PageControl1->setTabText(0, dna ? QStringLiteral("DNA Sequences") : QStringLiteral("Protein Sequences"));
  PlaceNewWindow(*this);
  show();
  PageControl1->setTabVisible(1, dna && AlignGrid1->GetIsProteinCoding());
  AlignGrid1->ResetSize();
  AlignGrid2->ResetSize();
  // If the translated page was showing, this change runs PageChanged and with it the write-back.
  PageControl1->setCurrentIndex(0);
  PageControl1->setVisible(true);
  InitScrollBars1(false);
  InitScrollBars2(false);
  UpdateGeneticCodeLabel();
  UpdateActionsNow();
}

TTrayWindowFacts TAlignEditMainForm::TrayFacts() const {
  TTrayWindowFacts f;
  f.ClassName = "TAlignEditMainForm";
  f.Count1 = NumSequences();
  return f;
}

int32_t TAlignEditMainForm::NumSequences() const {
  // Falls back to the translated grid only if the data grid is empty.
  if (!AlignGrid1->Empty()) return AlignGrid1->GetNoOfSeqs();
  return AlignGrid2->GetNoOfSeqs();
}

std::string TAlignEditMainForm::GetCurGeneticCode() const { return CurAlignGrid->CodeTable; }
std::string TAlignEditMainForm::GetCurGeneticCodeName() const { return CurAlignGrid->CodeTableName; }

void TAlignEditMainForm::UpdateGeneticCodeLabel() {
  // The data type is read from the tab's title, so the title must be set first, and its wording
  // must match the text used here.
  const bool protein = PageControl1->tabText(0) == QStringLiteral("Protein Sequences");
  GeneticCodeLabel->setText(ToQString(AlignGeneticCodeLabel(protein, CurAlignGrid->CodeTableName, OnTranslatedPage())));
}

// Only ever narrows the column. In a window 1000 wide, 65 percent allows 650: a column of 800
// shrinks to 650 and one of 300 stays.
void TAlignEditMainForm::ShrinkNameColToFit(int32_t Percent) {
  const int32_t w = static_cast<int32_t>(static_cast<int64_t>(width()) * Percent / 100);
  if (w < AlignGrid1->NameColWidth()) AlignGrid1->SetNameColWidth(w);
}

void TAlignEditMainForm::InitScrollBars1(bool Reset) { AlignGridView1->SyncFromGrid(Reset); }
void TAlignEditMainForm::InitScrollBars2(bool Reset) { AlignGridView2->SyncFromGrid(Reset); }

void TAlignEditMainForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // FOpenedByCaller tells that rows are being loaded or started, in which case the empty grid
  // keeps its pages.
  if (!FOpenedByCaller && AlignGrid1->Empty()) PageControl1->setVisible(false);
  AddWindowToTray(this);
  // Without a chosen code the standard one (the grids' table) is named.
  for (TAlignGrid* g : {AlignGrid1.get(), AlignGrid2.get()})
    if (g->CodeTableName.empty() && g->CodeTable == GetStandardGeneticCode()) g->CodeTableName = "Standard";
  UpdateGeneticCodeLabel();
}

void TAlignEditMainForm::keyPressEvent(QKeyEvent* Event) {
  // Typing into an empty explorer starts a sequence with that character.
  const QString text = Event->text();
  // Does for keys that reach the window what the view does for its own, but only for letters, so
  // other keys keep their normal handling.
  if (AlignGrid1->Empty() && !text.isEmpty() && text[0].isLetter() && AlignGridView1->OnKeyOnEmptyGrid) {
    AlignGridView1->OnKeyOnEmptyGrid(text[0]);
    return;
  }
  QMainWindow::keyPressEvent(Event);
}

void TAlignEditMainForm::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  // Hidden pages too: their grids size the name column of the next data
  // against the window's width.
  InitScrollBars1(false);
  InitScrollBars2(false);
}

void TAlignEditMainForm::RefreshAll() {
  CurView()->SyncFromGrid(false);
  FLastActionUpdate.invalidate();
  UpdateActionsNow();
}

// Brings CurAlignGrid, the actions and the site box in line with the active page at once, where
// the timer's update is throttled.
void TAlignEditMainForm::UpdateActionsNow() {
  // The current grid follows the active page.
  CurAlignGrid = OnTranslatedPage() ? AlignGrid2.get() : AlignGrid1.get();
  FHasData = !CurAlignGrid->Empty();
  FOnNucleotidePage = CurAlignGrid == AlignGrid1.get();
  // The rules only fill FLooks; ApplyLooks then carries the result over to the actions and
  // controls.
  ApplyAlignExplorerRules(
      GatherAlignExplorerState(*CurAlignGrid, *AlignGrid1, FAnalyzing, QApplication::clipboard()->text().toStdString()),
      FLooks);
  ApplyLooks();
  // The box starts at 1, so a grid without sites still needs an upper end of 1.
  SiteIndexNSEdit->setMaximum(std::max(1, CurAlignGrid->GetMaxNoOfSites()));
  // A number the user is typing is not overwritten.
  if (FHasData && SearchToolbar->isVisible() && !SiteIndexNSEdit->hasFocus())
    SetSiteSpinEditValue(CurAlignGrid->SiteIndex(WGapRBtn->isChecked()));
  FLastActionUpdate.start();
}

// setValue emits valueChanged, whose handler would move the cursor again; the lock stops that.
void TAlignEditMainForm::SetSiteSpinEditValue(int Value) {
  FSiteEditLock = true;
  if (SiteIndexNSEdit->value() != Value) SiteIndexNSEdit->setValue(Value);
  FSiteEditLock = false;
}

void TAlignEditMainForm::DoOnSelection() {
  // Undo follows every edit at once (it costs nothing to ask); the other
  // rules wait for the next periodic update, which is due now.
  Act(TAlignAct::ActionUndo)->setEnabled(CurAlignGrid->UndoEnabled());
  FLastActionUpdate.invalidate();
  // Sites count from 1: with two fixed columns, grid column 2 is site 1.
  if (!FSiteEditLock) SetSiteSpinEditValue(AlignGrid1->Col() - AlignGrid1->FixedCols() + 1);
  // Stored in FLooks as well as in the action, so that the two agree until the rules run again.
  LookOf(FLooks, TAlignAct::ActionDelGap).Enabled = FHasData && CurAlignGrid->DelGapEnabled();
  Act(TAlignAct::ActionDelGap)->setEnabled(LookOf(FLooks, TAlignAct::ActionDelGap).Enabled);
}

// ---- Pages ----

void TAlignEditMainForm::PageChanging(int From, int To, bool& Allowed) {
  Allowed = true;
  // A hidden window changes pages without questions and without a new translation.
  if (!isVisible() || From == To) return;
  // Only leaving the data page needs preparation. The way back is handled in PageChanged, after
  // the switch.
  if (From == 0) {
    // Remembered because WriteBackTranslation must select the same segment again before it
    // replaces it.
    const TGridRect s = AlignGrid1->CacheSelectionData();
    FCachedSel[0] = s.Left;
    FCachedSel[1] = s.Top;
    FCachedSel[2] = s.Right;
    FCachedSel[3] = s.Bottom;
    FTranslateSelectedOnly = false;
    // With everything selected, the segment is the whole alignment and the question is left out.
    if (!AlignGrid1->AllSelected() && (AlignGrid1->SequenceSelected() || AlignGrid1->BlockSelected()))
      FTranslateSelectedOnly = Dialogs().MessageDlg("Translate only the selected segment?", TMsgDlgType::mtConfirmation,
                                                    {mbYes, mbNo}, 0) == mrYes;
    // A codon takes 3 sites, so a block of 2 has nothing to translate. Whole rows are not held to
    // this limit.
    if (FTranslateSelectedOnly && AlignGrid1->BlockSelected() && AlignGrid1->GetNoOfSelectedSites() < 3) {
      Dialogs().ShowMessage("At least 3 sites must be selected in order to translate DNA to protein");
      Allowed = false;
      return;
    }
    bool dontAsk = false;
    std::string value;
    TryToGetPreferencesMainMenu(GeneticCodePreference, dontAsk, value);
    // The confirmation of the genetic code is skipped once the user has ticked the check box.
    // Closing the data or the window turns it on again.
    if (!dontAsk) {
      TCheckDialogRequest r;
      r.Msg = "The current Genetic Code is: " + GetCurGeneticCodeName() + ". Is this correct?";
      r.CheckText = "Use the selected genetic code for rest of the Alignment Session.";
      r.UseYesNoButtons = true;
      bool checked = false;
      const bool yes = Dialogs().MessageDlgCheck(r, checked) == mrYes;
      // The tick is stored even when the answer was no; the user then picks the code right below.
      UpdatePreferencesMainMenu(GeneticCodePreference, checked, yes ? "true" : "false");
      // The user picks the code before the translation.
      if (!yes) ActionGeneticCodeExecute();
    } else {
      UpdatePreferencesMainMenu(GeneticCodePreference, true, "true");
    }
    // The translated page shows a translated copy of the data (or of the
    // selected segment).
    TSequenceList seqs;
    AlignGrid1->GetSeqData(seqs);
    if (FTranslateSelectedOnly) {
      int32_t left = 0, top = 0, right = 0, bottom = 0;
      AlignGrid1->SelectedBlock(left, top, right, bottom);
      TSequenceList part;
      // Rows count from 0 here, while the sites of the block count from 1.
      for (int32_t r = top; r <= bottom && r < seqs.Count(); ++r) {
        // Copies the whole sequence, so its name and other details stay; only the residues and the
        // mark are cut to the segment.
        auto seq = std::make_unique<TSequence>(*seqs[r]);
        const std::string& t = seqs[r]->GetSeqData();
        // A block from site 4 to 9 starts at offset 3 and takes 9 - 4 + 1 = 6 characters. A row
        // that ends before the block gives an empty string.
        const size_t from = static_cast<size_t>(std::max(0, left - 1));
        seq->SetSeqData(from < t.size() ? t.substr(from, static_cast<size_t>(right - left + 1)) : std::string());
        const int32_t mark = seqs[r]->MarkedSite;
        // Marks are renumbered within the segment: with a block from 4 to 9, site 5 becomes 2, and
        // a mark outside the block becomes 0.
        seq->MarkedSite = mark >= left && mark <= right ? mark - left + 1 : 0;
        part.Add(std::move(seq));
      }
      part.IsDNA = true;
      part.IsProteinCoding = true;
      AlignGrid2->SetSeqData(part);
    } else {
      AlignGrid2->SetSeqData(seqs);
    }
    // The code table must be in place before Translate, and it replaces the one left from an
    // earlier translation.
    AlignGrid2->CodeTable = AlignGrid1->CodeTable;
    AlignGrid2->CodeTableName = AlignGrid1->CodeTableName;
    AlignGrid2->Translate();
  }
}

void TAlignEditMainForm::PageChanged() {
  if (PageControl1->currentIndex() == 0) {
    // Done while arriving on the data page, so the rows are current before the view is
    // synchronized below.
    WriteBackTranslation();
    CurAlignGrid = AlignGrid1.get();
    InitScrollBars1(false);
  } else {
    CurAlignGrid = AlignGrid2.get();
    // Editing starts switched off each time the translated page opens.
    AlignGrid2->EditEnabled = false;
    InitScrollBars2(true);
  }
  CurView()->setEnabled(true);
  CurView()->setFocus();
  UpdateGeneticCodeLabel();
  UpdateActionsNow();
}

void TAlignEditMainForm::WriteBackTranslation() {
  // An empty translated grid has nothing to give back. The flag stops a second run if the page
  // changes again during this one.
  if (AlignGrid2->Empty() || FWritingBack) return;
  FWritingBack = true;
  try {
    int32_t pLeft = 0, pTop = 0, pRight = 0, pBottom = 0;
    // The selection is read before Untranslate and Clear, which change the grid it belongs to.
    AlignGrid2->SelectedBlock(pLeft, pTop, pRight, pBottom);
    const bool singleCell = !AlignGrid2->BlockSelected() && !AlignGrid2->SequenceSelected();
    AlignGrid2->Untranslate();
    TSequenceList back;
    AlignGrid2->GetSeqData(back);
    // Cleared once the rows are copied out, so a later call finds nothing and returns at once.
    AlignGrid2->Clear();
    TLines lines;
    std::vector<int32_t> marks;
    for (int32_t i = 0; i < back.Count(); ++i) {
      lines.push_back(back[i]->GetSeqData());
      marks.push_back(back[i]->MarkedSite);
    }
    // Noted before the selection is changed below for the replacement.
    const bool hadSelection = AlignGrid1->BlockSelected() || AlignGrid1->SequenceSelected();
    if (!FTranslateSelectedOnly)
      AlignGrid1->SelectAll();
    else
      AlignGrid1->SetSelection(TGridRect{FCachedSel[0], FCachedSel[1], FCachedSel[2], FCachedSel[3]});
    // Only what the translated page changed goes back as an edit.
    TSequenceList current;
    AlignGrid1->GetSeqData(current);
    // Only a full translation can be compared row by row. A segment covers part of the rows, so it
    // goes back without this check.
    bool same = !FTranslateSelectedOnly && current.Count() == static_cast<int32_t>(lines.size());
    for (int32_t i = 0; same && i < current.Count(); ++i)
      same = current[i]->GetSeqData() == lines[static_cast<size_t>(i)];
    // Skipped for equal rows, so merely looking at the translation does not count as an edit.
    if (!same) AlignGrid1->ReplaceKeepingMarks(lines, marks);
    // If the data page had no selection, it takes over the one from the translated page, converted
    // from protein sites to DNA sites.
    if (!hadSelection) {
      int32_t first = 0, last = 0;
      ProteinToCodonSites(pLeft, pRight, singleCell, first, last);
      AlignGrid1->SelectBlock(first, pTop, last, pBottom);
    }
    StatusBarLabel->setText(AlignGrid1->EditEnabled ? QStringLiteral("Editing enabled")
                                                    : QStringLiteral("Editing disabled."));
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred: ") + UserErrorText(e));
  }
  // Reached after an error too, as the handler above does not rethrow; otherwise later write-backs
  // would be blocked.
  FWritingBack = false;
}

void TAlignEditMainForm::ActionTranslateExecute() {
  if (!OnTranslatedPage()) {
    bool allowed = true;
    // setCurrentIndex alone would skip the questions and the translation, so they are run by hand
    // first.
    PageChanging(0, 1, allowed);
    // A refused change stays on the data page.
    if (allowed) PageControl1->setCurrentIndex(1);
  } else {
    PageControl1->setCurrentIndex(0);
  }
}

void TAlignEditMainForm::ShowNucleotidePage() {
  if (OnTranslatedPage()) PageControl1->setCurrentIndex(0);
}

void TAlignEditMainForm::DNAMenuItemClick() {
  AlignGrid1->SetIsDNA(true);
  PageControl1->setTabText(0, QStringLiteral("DNA Sequences"));
  PageControl1->setTabVisible(1, AlignGrid1->GetIsProteinCoding());
  RefreshAll();
}

void TAlignEditMainForm::ProteinMenuItemClick() {
  AlignGrid1->SetIsDNA(false);
  PageControl1->setTabText(0, QStringLiteral("Protein Sequences"));
  // Protein rows cannot be translated, so the second page is taken away whatever the coding flag
  // says.
  PageControl1->setTabVisible(1, false);
  RefreshAll();
}

// ---- Sequence import from web pages ----

bool TAlignEditMainForm::IsEmpty() const { return AlignGrid1->Empty(); }
bool TAlignEditMainForm::IsDNA() const { return AlignGrid1->GetIsDNA(); }
void TAlignEditMainForm::SetDataType(bool Value) { AlignGrid1->SetIsDNA(Value); }

// Adds a copy of each sequence; the caller's list is left unchanged.
void TAlignEditMainForm::AppendSequences(const TSequenceList& List) {
  for (int32_t i = 0; i < List.Count(); ++i) AlignGrid1->AppendSequence(std::make_unique<TSequence>(*List[i]));
}

void TAlignEditMainForm::ShowAndInit() {
  // Set before InitForm shows the window, so that showEvent does not hide the pages even if
  // nothing was appended.
  FOpenedByCaller = true;
  InitForm();
  raise();
  activateWindow();
}

// ---- Closing ----

void TAlignEditMainForm::closeEvent(QCloseEvent* Event) {
  // Nothing unsaved: no question, the close passes at once (so quitting the
  // program does not stop at an untouched explorer).
  if (!AlignGrid1->Modified()) FCanCloseNow = true;
  if (!FCanCloseNow) {
    // This request is refused and the question put from the event loop. If the user agrees,
    // CheckSaveChanges sets FCanCloseNow and closes again, and that second request passes.
    Event->ignore();
    // The question comes after this request has returned.
    QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { CheckSaveChanges(); });
    return;
  }
  FClosing = true;
  StoreProperties();
  // The tick that skips the genetic code question holds only for the session that ends here.
  if (!AlignGrid1->Empty()) UpdatePreferencesMainMenu(GeneticCodePreference, false, "false");
  Event->accept();
}

// True means the window may go: nothing was changed, the changes were saved, or the user gave them
// up.
bool TAlignEditMainForm::AskToClose() {
  if (!AlignGrid1->Modified()) return true;
  const TModalResult r = Dialogs().QuestionDlg(
      "Save Changes?", "Closing Alignment Explorer. Would you like to save the current alignment session to file?",
      TMsgDlgType::mtCustom, {{"Save Session...", mrYes}, {"Discard Changes", mrNo}, {"Cancel", mrCancel}}, 0);
  // A save that did not take place keeps the window.
  if (r == mrYes) return SaveSession(true) && !AlignGrid1->Modified();
  if (r == mrNo) return true;
  // Cancelling withdraws an earlier permission, so the next close request asks again.
  if (r == mrCancel) {
    FClosing = false;
    FCanCloseNow = false;
  }
  return false;
}

void TAlignEditMainForm::CheckSaveChanges() {
  if (!AskToClose()) return;
  FCanCloseNow = true;
  close();
}

bool TAlignEditMainForm::CloseForQuit() { return AskForQuit() && CloseAfterQuitAnswers(); }

// Asks only and leaves the window open. CloseAfterQuitAnswers then closes it without a further
// question, so the two steps can be run apart.
bool TAlignEditMainForm::AskForQuit() {
  // Asked now, not deferred: the program's close goes on with the answer.
  return AskToClose();
}

bool TAlignEditMainForm::CloseAfterQuitAnswers() {
  FCanCloseNow = true;
  return close();
}

// True lets the caller replace the data. That includes the answer No, after which Modified is
// still set.
bool TAlignEditMainForm::AskSaveBeforeReplacing(const char* Question) {
  if (!AlignGrid1->Modified()) return true;
  const TModalResult r = Dialogs().MessageDlg(Question, TMsgDlgType::mtConfirmation, {mbYes, mbNo, mbCancel}, 0);
  if (r == mrCancel) return false;
  // A save counts only if the grid no longer reports changes afterwards; a cancelled file dialog
  // therefore stops the replacement.
  if (r == mrYes) return SaveSession(true) && !AlignGrid1->Modified();
  return true;
}

void TAlignEditMainForm::ResetGeneticCode() {
  for (TAlignGrid* g : {AlignGrid1.get(), AlignGrid2.get()}) {
    g->CodeTable = GetStandardGeneticCode();
    g->CodeTableName.clear();
  }
}

void TAlignEditMainForm::ClearData() {
  // Both grids are emptied before the page changes below. Coming from the translated page,
  // PageChanged would otherwise write the old translation back into the data grid.
  AlignGrid1->Clear();
  AlignGrid2->Clear();
  // The next rows bring their own genetic code, or have the standard one.
  ResetGeneticCode();
  FInputFileName.clear();
  PageControl1->setCurrentIndex(0);
  PageControl1->setVisible(false);
  setWindowTitle(ToQString(ConvertToZovaWinCaption("Alignment Explorer")));
  // New data must have their genetic code confirmed again, even if the user had switched the
  // question off.
  UpdatePreferencesMainMenu(GeneticCodePreference, false, "false");
  UpdateActionsNow();
}

// Leaves the data in place if the user cancels. Callers such as OpenFile test the grid to learn
// the outcome.
void TAlignEditMainForm::ActionCloseExecute() {
  if (!AskSaveBeforeReplacing("Save the current alignment session to file?")) return;
  ClearData();
}

// ---- Help ----

void TAlignEditMainForm::InitHelpContexts() {
  SetHelpContext(this, 2000);
  const std::pair<QMenu*, int32_t> menus[] = {{DataMenu, 2013},      {EditMenu, 2014}, {SearchMenu, 2015},
                                              {AlignmentMenu, 2016}, {WebMenu, 2017},  {SequencerMenu, 2018},
                                              {DisplayMenu, 2019}};
  // A sub-menu opens the page of the menu it is in.
  const std::function<void(QMenu*, int32_t)> spread = [&spread](QMenu* Menu, int32_t Context) {
    SetHelpContext(Menu, Context);
    // Goes down through nested menus. The lambda captures the std::function by reference so that
    // it can call itself.
    for (QAction* a : Menu->actions())
      if (a->menu()) spread(a->menu(), Context);
  };
  for (const auto& [menu, context] : menus) spread(menu, context);
  // The tool bars, with the menus of their aligner buttons, open the tool bar's page.
  for (QToolBar* bar : {FileToolBar, EditToolbar, SearchToolbar}) SetHelpContext(bar, 2012);
  for (QMenu* m : {ClustalOptionsPopup, MuscleOptionsPopup}) SetHelpContext(m, 2012);
  InstallHelpKey(this, AlignExplorerHelpKeyword, "Oh no! An error occurred when initializing the help browser: ");
}

// ---- Recently used files ----

void TAlignEditMainForm::InitRecentlyUsedFiles() {
  FRecentFiles = std::make_unique<TRecentlyUsedFilesList>(GetPrivateOutputFile(AlignExplorerMruFile));
  try {
    FRecentFiles->Load();
  } catch (const std::exception&) {
    // A list that cannot be read starts empty and does not keep the window from opening.
    FRecentFiles->Clear();
  }
  for (int32_t i = 0; i < FRecentFiles->GetCount(); ++i) AddRecentMenuItem(FRecentFiles->GetItem(i)->FullName);
}

void TAlignEditMainForm::AddRecentMenuItem(const std::string& FullName) {
  QAction* a = DataRecentlyUsedFilesSessionsItem->addAction(ToQString(ExtractFileName(FullName)));
  // The menu text is only the short file name. The tooltip holds the full path, by which
  // RecentlyUsedFileClicked finds the entry to remove.
  a->setToolTip(ToQString(FullName));
  a->setStatusTip(ToQString(FullName));
  connect(a, &QAction::triggered, this, [this, FullName] { RecentlyUsedFileClicked(FullName); });
}

void TAlignEditMainForm::UpdateRecentFilesList(const std::string& FileName) {
  // A listed file keeps its place; a new one is added once.
  if (FileName.empty() || FRecentFiles->HasFile(FileName)) return;
  // List and menu are extended together, so that they show the same files.
  FRecentFiles->Add(FileName);
  AddRecentMenuItem(FileName);
  try {
    FRecentFiles->Save();
  } catch (const std::exception&) {
    // The list is a convenience; a read-only folder keeps it for this run.
  }
}

void TAlignEditMainForm::RecentlyUsedFileClicked(const std::string& FileName) {
  if (FileExistsNotDir(FileName)) {
    ShowAlignmentFromFile(FileName);
    return;
  }
  // A file that has gone is taken out of the menu and the stored list, so it is not offered again.
  Dialogs().ShowMessage("Uh oh! Cannot find the file specified: " + FileName);
  for (QAction* a : DataRecentlyUsedFilesSessionsItem->actions()) {
    if ((a->toolTip()).toStdString() == FileName) {
      DataRecentlyUsedFilesSessionsItem->removeAction(a);
      // This runs inside the action's own triggered signal, so the deletion waits until control is
      // back in the event loop.
      a->deleteLater();
      break;
    }
  }
  FRecentFiles->Remove(FileName);
  try {
    FRecentFiles->Save();
  } catch (const std::exception&) {
  }
}

// ---- Stored properties ----

void TAlignEditMainForm::RestoreProperties() {
  // Values not stored yet default to true, so the first start shows both colorings and the three
  // tool bars.
  TFormProperties p(AlignExplorerSection);
  Act(TAlignAct::ActionShowBgColor)->setChecked(p.Value(QStringLiteral("ActionShowBgColor.Checked"), true).toBool());
  Act(TAlignAct::ActionUseColor)->setChecked(p.Value(QStringLiteral("ActionUseColor.Checked"), true).toBool());
  // Both grids share one setting, taken from the actions restored just above.
  AlignGrid1->ShowBGColor = AlignGrid2->ShowBGColor = Act(TAlignAct::ActionShowBgColor)->isChecked();
  AlignGrid1->ShowColor = AlignGrid2->ShowColor = Act(TAlignAct::ActionUseColor)->isChecked();
  for (auto [bar, item, key] : {std::tuple{FileToolBar, FileToolbarItem, "FileToolBar.Visible"},
                                {EditToolbar, EditToolbarItem, "EditToolbar.Visible"},
                                {SearchToolbar, SearchToolbarItem, "SearchToolbar.Visible"}}) {
    const bool visible = p.Value(QString::fromLatin1(key), true).toBool();
    bar->setVisible(visible);
    item->setChecked(visible);
  }
  FOpenDir = (p.Value(QStringLiteral("FileOpenDlg.InitialDir"), QString()).toString()).toStdString();
  QFont f = p.FontValue(QStringLiteral("Font"), AlignGridView1->font());
  // A stored Courier New is passed over in favor of the view's own font.
  if (f.family() == QStringLiteral("Courier New")) f = AlignGridView1->font();
  AlignGridView1->setFont(f);
  AlignGridView2->setFont(f);
  AlignGridView1->FontChanged();
  AlignGridView2->FontChanged();
}

// The keys must match those in RestoreProperties, or a setting silently falls back to its default.
void TAlignEditMainForm::StoreProperties() {
  TFormProperties p(AlignExplorerSection);
  p.SetValue(QStringLiteral("ActionShowBgColor.Checked"), Act(TAlignAct::ActionShowBgColor)->isChecked());
  p.SetValue(QStringLiteral("ActionUseColor.Checked"), Act(TAlignAct::ActionUseColor)->isChecked());
  // Taken from the menu items and not from the bars, since a bar in a hidden window reports itself
  // as not visible.
  p.SetValue(QStringLiteral("FileToolBar.Visible"), FileToolbarItem->isChecked());
  p.SetValue(QStringLiteral("EditToolbar.Visible"), EditToolbarItem->isChecked());
  p.SetValue(QStringLiteral("SearchToolbar.Visible"), SearchToolbarItem->isChecked());
  p.SetValue(QStringLiteral("FileOpenDlg.InitialDir"), ToQString(FOpenDir));
  p.SetFontValue(QStringLiteral("Font"), AlignGridView1->font());
  p.Sync();
}

// ---- Welcome dialog ----

void ShowWelcomeMessage() {
  QWidget* owner = AlignExplorerHooks().MainWindow ? AlignExplorerHooks().MainWindow() : nullptr;
  TCommandDialog<QDialog> d(owner);
  d->setObjectName(QStringLiteral("WelcomeForm"));
  d->setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Alignment Editor"));
  SetHelpPage(d.get(), 0, AlignExplorerHelpKeyword + std::string("#edit-build-alignment"));
  auto* l = new QVBoxLayout(d.get());
  auto* title = new QLabel(QStringLiteral("<b>Select an Option</b>"), d.get());
  title->setObjectName(QStringLiteral("Label1"));
  l->addWidget(title);
  auto* newBtn = new QRadioButton(QStringLiteral("Create a &New Alignment"), d.get());
  newBtn->setObjectName(QStringLiteral("NewAlignmentBtn"));
  auto* sessionBtn = new QRadioButton(QStringLiteral("Open a Saved Alignment &Session"), d.get());
  sessionBtn->setObjectName(QStringLiteral("OpenSessionBtn"));
  auto* fileBtn = new QRadioButton(QStringLiteral("Retrieve Sequences From a &File"), d.get());
  fileBtn->setObjectName(QStringLiteral("OpenFileBtn"));
  for (QRadioButton* b : {newBtn, sessionBtn, fileBtn}) l->addWidget(b);
  // The last choice comes back.
  TFormProperties props("TWelcomeForm");
  // 0 is a new alignment, 1 a saved session and 2 a sequence file; an unknown number falls back to
  // the new alignment.
  const int last = props.Value(QStringLiteral("Choice"), 0).toInt();
  (last == 1 ? sessionBtn : last == 2 ? fileBtn : newBtn)->setChecked(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d.get());
  buttons->button(QDialogButtonBox::Ok)->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  QObject::connect(buttons, &QDialogButtonBox::accepted, d.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d.get(), &QDialog::reject);
  l->addWidget(buttons);
  PlaceNewWindow(*d);
  int result = QDialog::Rejected;
  // The main window it was asked over went: nothing to open.
  if (!d.Run(&result)) return;
  // The choice is remembered even when the dialog was cancelled.
  props.SetValue(QStringLiteral("Choice"), sessionBtn->isChecked() ? 1 : fileBtn->isChecked() ? 2 : 0);
  props.Sync();
  TAlignEditMainForm* form = FindAlignmentEditorWindow(false);
  if (result != QDialog::Accepted) {
    // The explorer goes as well if the user cancels. An unmodified one closes at once, and one
    // with changes puts its save question first.
    form->close();
    return;
  }
  // The window may still be hidden at this point; the chosen action shows it through InitForm once
  // there is something to show.
  if (newBtn->isChecked())
    form->ActionNewFileExecute();
  else if (sessionBtn->isChecked())
    form->OpenAlignmentSessionItemClick();
  else
    form->ImportFromFileItemClick();
}

}  // namespace zova
