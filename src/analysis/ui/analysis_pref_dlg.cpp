// TAnalysisPrefDlg: the window, its pages and buttons, the modal run, the
// layout of the grid and the program-wide instance.

#include "analysis/ui/analysis_pref_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/options_grid_widths.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "common/zova_consts.h"
#include "common/zova_switches.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

// The length limit also holds for text set by code: setText cuts a longer symbol to its first
// character, and the textChanged handler then stores the cut text. The field can also be empty.
QLineEdit* OneCharEdit(QWidget* Parent, const char* Name) {
  auto* edit = new QLineEdit(Parent);
  edit->setObjectName(QString::fromLatin1(Name));
  edit->setMaxLength(1);
  edit->setAlignment(Qt::AlignCenter);
  edit->setFixedWidth(40);
  return edit;
}

std::string ChooseZaoFile(QWidget* Parent, const std::string& Title, const std::string& FileName,
                          const std::string& Filter, const std::string& InitialDir) {
  const QString start = InitialDir.empty() ? ToQString(FileName) : ToQString(InitialDir + "/" + FileName);
  return GuardedSaveFileName(Parent, ToQString(Title), start, QtFileFilter(Filter), nullptr,
                             QFileDialog::DontConfirmOverwrite)
      .toStdString();
}

}  // namespace

// ---- Creation ----

TAnalysisPrefDlg::TAnalysisPrefDlg(QWidget* Owner, std::string SettingsFile)
    : QDialog(Owner), FPrefs(std::make_unique<TAnalysisPrefs>(std::move(SettingsFile))) {
  setObjectName(QStringLiteral("AnalysisPrefDlg"));
  setModal(true);
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Analysis Preferences"));
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  OptionsPageControl = new QTabWidget(this);
  OptionsPageControl->setObjectName(QStringLiteral("OptionsPageControl"));
  BuildOptionsPage();
  AppOptionsSheet = new QWidget;
  AppOptionsSheet->setObjectName(QStringLiteral("AppOptionsSheet"));
  BuildDataSettingsPage();
  OptionsPageControl->addTab(OptionsSummaryTab, QStringLiteral("Options Summary"));
  top->addWidget(OptionsPageControl, 1);
  BuildButtonsPanel();
  top->addWidget(ButtonsPanel);
  resize(539, 657);
}

// The body takes the grid down while FPrefs still exists. Left to the QWidget destructor, the
// children would go after the members, so the grid would outlive the rules object it reads through
// its model and delegate.
TAnalysisPrefDlg::~TAnalysisPrefDlg() {
  // Pages never put on the page control have no parent to free them.
  const bool ownDataPage = DataSettingsPage->parent() == nullptr;
  // Both parents are looked at before the page control is deleted, since it frees the pages it
  // holds and their pointers must not be followed afterwards. The parent is tested, not the tab
  // index, because a page taken off by removeTab stays a child of the control's inner stack and is
  // freed with it.
  const bool ownAppSheet = AppOptionsSheet->parent() == nullptr;
  // The grid reads the rules object; it goes first, also when a workflow's
  // settings panel has taken it in to show it.
  delete OptionsChosenGrid;
  delete OptionsPageControl;
  OptionsPageControl = nullptr;
  OptionsChosenGrid = nullptr;
  if (ownDataPage) delete DataSettingsPage;
  if (ownAppSheet) delete AppOptionsSheet;
}

void TAnalysisPrefDlg::BuildOptionsPage() {
  OptionsSummaryTab = new QWidget;
  OptionsSummaryTab->setObjectName(QStringLiteral("OptionsSummaryTab"));
  auto* layout = new QVBoxLayout(OptionsSummaryTab);
  layout->setContentsMargins(0, 0, 0, 0);
  OptionsChosenGrid = new QTableView(OptionsSummaryTab);
  OptionsChosenGrid->setObjectName(QStringLiteral("OptionsChosenGrid"));
  // Model and delegate belong to the dialog, not to the grid, so deleting the grid leaves them in
  // place. Both are given references to the rules object and to this window.
  FModel = new TAnalysisPrefGridModel(*FPrefs, *this, this);
  FDelegate = new TAnalysisPrefDelegate(*FPrefs, *this, this);
  OptionsChosenGrid->setModel(FModel);
  OptionsChosenGrid->setItemDelegate(FDelegate);
  OptionsChosenGrid->verticalHeader()->hide();
  OptionsChosenGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  OptionsChosenGrid->verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
  OptionsChosenGrid->horizontalHeader()->setStretchLastSection(true);
  OptionsChosenGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // CurrentChanged opens an editor as soon as an editable cell becomes current. Conversely, the OK
  // and save commands make no cell current, to close an open editor and get its value.
  OptionsChosenGrid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                                     QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  OptionsChosenGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  OptionsChosenGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  OptionsChosenGrid->setFrameShape(QFrame::NoFrame);
  OptionsChosenGrid->setGridStyle(Qt::SolidLine);
  OptionsChosenGrid->setShowGrid(false);
  QPalette pal = OptionsChosenGrid->palette();
  pal.setColor(QPalette::Base, QColor(0xF8, 0xF8, 0xF7));
  OptionsChosenGrid->setPalette(pal);
  layout->addWidget(OptionsChosenGrid);
  OptionsChosenGrid->viewport()->installEventFilter(this);
}

void TAnalysisPrefDlg::BuildDataSettingsPage() {
  DataSettingsPage = new QWidget;
  DataSettingsPage->setObjectName(QStringLiteral("DataSettingsPage"));
  auto* form = new QFormLayout(DataSettingsPage);
  DataTypeLabel = new QLabel(QStringLiteral("Nucleotide (non-coding)"), DataSettingsPage);
  DataTypeLabel->setObjectName(QStringLiteral("DataTypeLabel"));
  form->addRow(QStringLiteral("Data Type:"), DataTypeLabel);
  GapSymbolEdit = OneCharEdit(DataSettingsPage, "GapSymbolEdit");
  IdenticalSymbolEdit = OneCharEdit(DataSettingsPage, "IdenticalSymbolEdit");
  MissingSymbolEdit = OneCharEdit(DataSettingsPage, "MissingSymbolEdit");
  form->addRow(QStringLiteral("Gap Symbol"), GapSymbolEdit);
  form->addRow(QStringLiteral("Identical Base"), IdenticalSymbolEdit);
  form->addRow(QStringLiteral("Missing Base"), MissingSymbolEdit);
  auto* defaults = new QPushButton(QStringLiteral("Restore Defaults"), DataSettingsPage);
  defaults->setObjectName(QStringLiteral("DataSettingsDefaultsBtn"));
  form->addRow(QString(), defaults);
  auto* note = new QLabel(
      QStringLiteral("Please note that if missing, identical, or gap symbol options are specified in the 'Format' "
                     "command of a .zov file, those options will override the options specified here, which are "
                     "saved in the ZOVA Analysis Options (.zao) file."),
      DataSettingsPage);
  note->setWordWrap(true);
  form->addRow(note);
  ProtoLabelledSitesCombo = new QComboBox(DataSettingsPage);
  ProtoLabelledSitesCombo->setObjectName(QStringLiteral("ProtoLabelledSitesCombo"));
  ProtoLabelledSitesCombo->addItems(
      {QStringLiteral("All Sites"), QStringLiteral("Labelled Sites"), QStringLiteral("Unlabelled Sites")});
  form->addRow(QStringLiteral("Sites to Include"), ProtoLabelledSitesCombo);
  ProtoLabelsToUseEdit = new QLineEdit(DataSettingsPage);
  ProtoLabelsToUseEdit->setObjectName(QStringLiteral("ProtoLabelsToUseEdit"));
  form->addRow(QStringLiteral("Labels to Include"), ProtoLabelsToUseEdit);

  // The member pointer names the field, and DataSettings() is asked anew at each change, so no
  // pointer into the settings is kept. textChanged fires for setText too: LoadDataSettingsPage
  // thus writes the values it shows back into their own fields.
  auto bind = [this](QLineEdit* Edit, std::string TDataSettingsPage::*Field) {
    connect(Edit, &QLineEdit::textChanged, this,
            [this, Field](const QString& Text) { FPrefs->DataSettings().*Field = Text.toStdString(); });
  };
  bind(GapSymbolEdit, &TDataSettingsPage::GapSymbol);
  bind(IdenticalSymbolEdit, &TDataSettingsPage::IdenticalSymbol);
  bind(MissingSymbolEdit, &TDataSettingsPage::MissingSymbol);
  bind(ProtoLabelsToUseEdit, &TDataSettingsPage::LabelsToUse);
  connect(defaults, &QPushButton::clicked, this, [this] {
    FPrefs->DataSettingsDefaultsBtnClick();
    LoadDataSettingsPage();
  });
  // Connected after addItems, which makes item 0 current by itself, so filling the list does not
  // overwrite the stored index.
  connect(ProtoLabelledSitesCombo, &QComboBox::currentIndexChanged, this, [this](int Index) {
    FPrefs->DataSettings().LabelledSitesIndex = Index;
    ProtoLabelsToUseEdit->setEnabled(FPrefs->DataSettings().LabelsEditEnabled());
  });
}

void TAnalysisPrefDlg::LoadDataSettingsPage() {
  const TDataSettingsPage& d = FPrefs->DataSettings();
  DataTypeLabel->setText(ToQString(d.DataTypeText));
  GapSymbolEdit->setText(ToQString(d.GapSymbol));
  IdenticalSymbolEdit->setText(ToQString(d.IdenticalSymbol));
  MissingSymbolEdit->setText(ToQString(d.MissingSymbol));
  for (QLineEdit* e : {GapSymbolEdit, IdenticalSymbolEdit, MissingSymbolEdit}) e->setEnabled(d.SymbolsEnabled);
  ProtoLabelledSitesCombo->setCurrentIndex(d.LabelledSitesIndex);
  ProtoLabelsToUseEdit->setText(ToQString(d.LabelsToUse));
  // Set here as well as in the index handler: setCurrentIndex sends no signal when the index stays
  // the same, and the edit would then keep the state it had before.
  ProtoLabelsToUseEdit->setEnabled(d.LabelsEditEnabled());
}

void TAnalysisPrefDlg::BuildButtonsPanel() {
  ButtonsPanel = new QWidget(this);
  ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
  ButtonsPanel->setFixedHeight(44);
  auto* row = new QHBoxLayout(ButtonsPanel);
  row->setContentsMargins(4, 4, 4, 4);
  ToolBar1 = new QToolBar(ButtonsPanel);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto action = [this](const char* Name, const char* Caption, const char* Hint) {
    auto* a = new QAction(QString::fromUtf8(Caption), this);
    a->setObjectName(QString::fromLatin1(Name));
    a->setToolTip(QString::fromUtf8(Hint));
    // The keys answer whenever the dialog is the active window: as it shows
    // no control has the focus yet (none takes it by itself), and an editor
    // closed in the grid leaves none either.
    a->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only when its action belongs to a widget. Added to the dialog, the action
    // keeps its key even while no button shows it, as happens to OkAction when the OK button
    // carries SaveSettingsAction.
    addAction(a);
    return a;
  };
  HelpAction = action("HelpAction", "&Help", "Open the help manual");
  HelpAction->setShortcut(QKeySequence(Qt::Key_F1));
  CancelAction = action("CancelAction", "&Cancel", "Abort the current action");
  OkAction = action("OkAction", "&Ok", "Save the current settings and continue");
  // Ctrl+S triggers OkAction also when the button shows the save command; OkBtnClick asks for the
  // mode itself and then passes on to SaveSettingsBtnClick.
  OkAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  SaveSettingsAction =
      action("SaveSettingsAction", "&Save Settings", "Save the current settings to a .zao control file");
  auto button = [this](QAction* Action, const char* Name) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(QString::fromLatin1(Name));
    b->setDefaultAction(Action);
    b->setFixedSize(115, 30);
    ToolBar1->addWidget(b);
    return b;
  };
  button(HelpAction, "HelpButton");
  button(CancelAction, "CancelButton");
  OkButton = button(OkAction, "OkButton");
  row->addStretch();
  row->addWidget(ToolBar1);
  row->addStretch();
  connect(HelpAction, &QAction::triggered, this, &TAnalysisPrefDlg::HelpBtnClick);
  connect(CancelAction, &QAction::triggered, this, &TAnalysisPrefDlg::CancelBtnClick);
  connect(OkAction, &QAction::triggered, this, &TAnalysisPrefDlg::OkBtnClick);
  connect(SaveSettingsAction, &QAction::triggered, this, &TAnalysisPrefDlg::SaveSettingsBtnClick);
}

// Runs at each ShowModal, since one window can serve runs of different modes. indexOf gives -1 for
// a page that is not on the control, so a tab is neither added twice nor removed twice. removeTab
// leaves the page alive, to be added again in a later run.
void TAnalysisPrefDlg::PositionButtonsPanel() {
  OkButton->setDefaultAction(FPrefs->OkRunsSaveSettings() ? SaveSettingsAction : OkAction);
  const bool dataPage = FPrefs->DataSettingsPageVisible();
  const int index = OptionsPageControl->indexOf(DataSettingsPage);
  if (dataPage && index < 0)
    OptionsPageControl->addTab(DataSettingsPage, QStringLiteral("Gaps/Identical/Missing Data Treatment"));
  else if (!dataPage && index >= 0)
    OptionsPageControl->removeTab(index);
}

// ---- The modal run ----

TModalResult TAnalysisPrefDlg::ShowModal() {
  // Comes first: the OK command, the data page, the row count and the column widths used below are
  // read from the rules object it prepares.
  FPrefs->InitSettings();
  FLayoutStale = true;
  PositionButtonsPanel();
  LoadDataSettingsPage();
  OptionsPageControl->setCurrentWidget(FShowDataPageNext && FPrefs->DataSettingsPageVisible() ? DataSettingsPage
                                                                                              : OptionsSummaryTab);
  FShowDataPageNext = false;
  SizeFormToFitOptions();
  int result = QDialog::Rejected;
  // Gone while it waited, with the window it was made over: cancelled.
  if (!RunCommandDialog(this, &result)) return mrCancel;
  FPrefs->FormClose();
  // Closing by the window's own means counts as Cancel.
  return result == QDialog::Rejected ? mrCancel : static_cast<TModalResult>(result);
}

// done ends the modal run, and its number comes back to ShowModal as the result. It is called
// directly and not by way of reject, which this class sends through CancelBtnClick and so back
// here.
void TAnalysisPrefDlg::Finish(TModalResult Result) {
  if (Result == mrNone) return;
  done(static_cast<int>(Result));
}

void TAnalysisPrefDlg::OkBtnClick() {
  if (FPrefs->OkRunsSaveSettings()) {
    SaveSettingsBtnClick();
    return;
  }
  // An editor still open hands its value over first.
  OptionsChosenGrid->setCurrentIndex({});
  Finish(FPrefs->OkBtnClick());
}

void TAnalysisPrefDlg::CancelBtnClick() { Finish(FPrefs->CancelBtnClick()); }

// Escape and the window's close button end in reject, so they ask the rules object just as the
// Cancel button does; when it answers mrNone the window stays open.
void TAnalysisPrefDlg::reject() { CancelBtnClick(); }

void TAnalysisPrefDlg::HelpBtnClick() {
  // The same page, at the same section, as F1: the kind's own place.
  Dialogs().ShowContextSensitiveHelp(FPrefs->GetHelpKeyword());
}

void TAnalysisPrefDlg::SaveSettingsBtnClick() {
  // Losing the current cell closes an open editor, whose value is handed over before the settings
  // are saved.
  OptionsChosenGrid->setCurrentIndex({});
  TSaveSettingsResult r;
  try {
    r = FPrefs->SaveSettingsBtnClick();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not save the settings"));
    return;
  }
  if (r.ShowDataSettingsPage) {
    OptionsPageControl->setCurrentWidget(DataSettingsPage);
    FShowDataPageNext = true;
  }
  // Here the queued call ends the run with the result of SaveZaoFile, and r.ModalResult is not
  // used. As the timer has this window as its context, the call is dropped if the window goes
  // first. The lambda owns Hold, which lasts while the call is pending.
  if (r.QueueSaveZaoFile) {
    // Asked after the current event, as the command's own button is released.
    QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] {
      Finish(FPrefs->SaveZaoFile(
          [this](const std::string& Title, const std::string& FileName, const std::string& Filter,
                 const std::string& InitialDir) { return ChooseZaoFile(this, Title, FileName, Filter, InitialDir); }));
    });
    return;
  }
  Finish(r.ModalResult);
}

// ---- Edits from the grid ----

void TAnalysisPrefDlg::ApplyPickListChoice(int32_t Row, int32_t Item) {
  FPrefs->ChoosePickListItem(Row, Item);
  RefreshGrid();
}

void TAnalysisPrefDlg::ApplyInteger(int32_t Row, int32_t Value) {
  FPrefs->SetIntegerValue(Row, Value);
  RefreshGrid();
}

void TAnalysisPrefDlg::ApplyFloat(int32_t Row, double Value) {
  FPrefs->SetFloatValue(Row, Value);
  RefreshGrid();
}

void TAnalysisPrefDlg::ApplyTreeFileText(int32_t Row, const std::string& Text) {
  FPrefs->TreeFileEditExit(Row, Text);
  RefreshGrid();
}

int TAnalysisPrefDlg::ModelRowOf(const std::string& Caption) const {
  // Row 0 is the header, so the search begins at 1 and the result is one less: a caption found in
  // grid row 3 gives model row 2.
  for (int32_t r = 1; r < FPrefs->GridRowCount(); ++r)
    if (FPrefs->ShownRow(r)->GetName() == Caption) return r - 1;
  return -1;
}

// ---- Layout ----

bool TAnalysisPrefDlg::LayoutAllowed() const { return isVisible() || FPrefs->GetIsWorkflowDialog(); }

void TAnalysisPrefDlg::RefreshGrid() {
  // Marked stale even when no layout is allowed or one is already queued. A hidden window catches
  // up in showEvent, and several edits made before the queued call runs share one layout.
  FLayoutStale = true;
  if (!LayoutAllowed() || FRefreshQueued) return;
  // The editor that made the change is still being closed; lay out after it.
  FRefreshQueued = true;
  QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] {
    FRefreshQueued = false;
    // Asked again, because by now the window may be hidden, or showEvent or FormResize may have
    // done the layout.
    if (LayoutAllowed() && FLayoutStale) LayOutGrid();
  });
}

void TAnalysisPrefDlg::LayOutGrid() {
  // Cleared before the work, so that a change arriving during the layout marks the grid stale
  // again and is not lost.
  FLayoutStale = false;
  ++FLayoutPasses;
  // A click on another row commits the open editor, whose change lays the
  // grid out after the click has opened the next row's editor: that editor
  // is opened again on its row, found by name, as rows come and go.
  std::string editing;
  int editingColumn = 1;
  const QModelIndex current = OptionsChosenGrid->currentIndex();
  // indexWidget also finds an editor the view opened itself. The name is noted before Reload,
  // since afterwards the old index need not stand for the same row.
  if (current.isValid() && OptionsChosenGrid->indexWidget(current))
    if (const TAnalysisSetting* r = FPrefs->ShownRow(GridRow(current))) {
      editing = r->GetName();
      editingColumn = current.column();
    }
  // The order matters: the rows are renewed first, the panels are then installed for them, the
  // columns are measured, and the window height is worked out last from the rows now present.
  FModel->Reload();
  InstallPanels();
  ResizeColumns();
  GrowToShowAllRows();
  if (editing.empty()) return;
  const int row = ModelRowOf(editing);
  if (row < 0) return;
  const QModelIndex again = FModel->index(row, editingColumn);
  OptionsChosenGrid->setCurrentIndex(again);
  // setCurrentIndex alone may have opened the editor through the CurrentChanged trigger; edit is
  // called only when the cell has no widget yet and can be edited.
  if (!OptionsChosenGrid->indexWidget(again) && (FModel->flags(again) & Qt::ItemIsEditable))
    OptionsChosenGrid->edit(again);
}

void TAnalysisPrefDlg::GrowToShowAllRows() {
  if (!isVisible()) return;
  const int rowsHeight = OptionsChosenGrid->verticalHeader()->length();
  // All that is not viewport stays as it is, and the rows take the viewport's place: a window 400
  // high with a viewport of 300 and 15 rows of 24 needs 400 - 300 + 360 = 460.
  const int needed = height() - OptionsChosenGrid->viewport()->height() + rowsHeight;
  if (needed <= height()) return;
  int limit = needed;
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
    limit = screen->availableGeometry().height() - 60;
  // The outer max keeps a window that is already taller than the limit from shrinking. With 1040
  // usable pixels the limit is 980, so a need of 1200 gives 980, but a window of 1000 stays at
  // 1000.
  resize(width(), std::max(height(), std::min(needed, limit)));
}

// Measures captions in bold and settings in italic, with spare room for each: four blanks after a
// caption, 16 pixels after a setting. SizeFormToFitOptions works from the stored results.
void TAnalysisPrefDlg::ResizeColumns() {
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics captions(bold);
  QFont italic = font();
  italic.setItalic(true);
  const QFontMetrics values(italic);
  int w0 = captions.horizontalAdvance(QStringLiteral("Option"));
  for (const auto& row : FPrefs->CurrentOptions())
    w0 = std::max(w0, captions.horizontalAdvance(ToQString(row->GetDisplayName() + "    ")));
  w0 = OptionsCaptionColumnWidth(w0);
  int w1 = values.horizontalAdvance(QStringLiteral("Setting"));
  for (int32_t r = 1; r < FPrefs->GridRowCount(); ++r) {
    const TAnalysisSetting* row = FPrefs->ShownRow(r);
    // The texts of these two rows do not count toward the width, so a long one is cut and does not
    // widen the whole column.
    if (row->GetName() == "User Tree File" || row->GetName() == "Tree to Use") continue;
    w1 = std::max(w1, values.horizontalAdvance(ToQString(row->GetStringValue())) + 16);
  }
  if (FPrefs->PanelVisible(TEllipsisPanel::SelectCodonPos)) w1 = std::max(w1, 330);
  FCaptionColumnWidth = w0;
  FSettingColumnWidth = OptionsSettingColumnWidth(w1);
  OptionsChosenGrid->setColumnWidth(0, FCaptionColumnWidth);
  OptionsChosenGrid->setColumnWidth(1, FSettingColumnWidth);
}

// Works from the nominal row height, as ShowModal calls it before the window shows. The row count
// includes the header, hence rows - 1: with 11 grid rows, a header of 25, the panel's 44 and no
// tabs the height is 240 + 25 + 44 + 16 = 325.
void TAnalysisPrefDlg::SizeFormToFitOptions() {
  ResizeColumns();
  const int rows = FPrefs->GridRowCount();
  const int header = OptionsChosenGrid->horizontalHeader()->sizeHint().height();
  const int tabs = OptionsPageControl->tabBar()->isVisible() ? OptionsPageControl->tabBar()->sizeHint().height() : 0;
  int height = DefaultRowHeight * (rows - 1) + header + ButtonsPanel->height() + tabs + 16;
  const int width = std::max(FCaptionColumnWidth + FSettingColumnWidth + 24, ToolBar1->sizeHint().width() + 20);
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const int available = screen->availableGeometry().height() - 60;
    height = std::min(height, available);
  }
  resize(width, std::max(height, 200));
}

void TAnalysisPrefDlg::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // The kind, and with it the page, is known once the rows are set up. The
  // keyword is the kind's own place, also for the kinds whose help context
  // opens a page about something else.
  SetHelpPage(this, 0, FPrefs->GetHelpKeyword());
  if (FLayoutStale) LayOutGrid();
  // A count of 1 means the header alone, without a cell to select. The selection follows the
  // layout, since the index must refer to the rows just loaded.
  if (FPrefs->GridRowCount() > 1) OptionsChosenGrid->setCurrentIndex(FModel->index(0, 0));
}

void TAnalysisPrefDlg::FillSettingColumn() {
  // The setting column takes what the caption column leaves.
  if (OptionsChosenGrid)
    OptionsChosenGrid->setColumnWidth(
        1, OptionsSettingColumnFill(OptionsChosenGrid->viewport()->width(), OptionsChosenGrid->columnWidth(0)));
}

bool TAnalysisPrefDlg::eventFilter(QObject* Watched, QEvent* Event) {
  // The grid may be shown in another window's panel: it follows its own
  // width, not the dialog's.
  if (Event->type() == QEvent::Resize && OptionsChosenGrid && Watched == OptionsChosenGrid->viewport())
    FillSettingColumn();
  return QDialog::eventFilter(Watched, Event);
}

void TAnalysisPrefDlg::FormResize() {
  if (LayoutAllowed() && FLayoutStale) LayOutGrid();
  FillSettingColumn();
}

// ---- The program-wide instance ----

TQtAnalysisPrefDialogs::TQtAnalysisPrefDialogs(QWidget* Owner) : FDialog(std::make_unique<TAnalysisPrefDlg>(Owner)) {
  FPreviousDialog = GetAnalysisPrefDlg();
  SetAnalysisPrefDlg(FDialog.get());
  FPreviousFactory = SetAnalysisPrefDialogFactory([] { return std::make_unique<TAnalysisPrefDlg>(); });
}

// The old dialog is put back only while this one is still the installed one, so a dialog installed
// later is not displaced. FDialog is destroyed after this body, when the program-wide pointer no
// longer leads to it.
TQtAnalysisPrefDialogs::~TQtAnalysisPrefDialogs() {
  if (GetAnalysisPrefDlg() == FDialog.get()) SetAnalysisPrefDlg(FPreviousDialog);
  SetAnalysisPrefDialogFactory(std::move(FPreviousFactory));
}

}  // namespace zova
