/*
 * Shows allele-frequency data in a grid window and runs three analyses on them. The form owns the
 * explorer state; the grid's model and delegate only refer to it and ask it for the look of a cell
 * when needed, so a change of state must be followed by a grid reset or a repaint. The open
 * functions at the end build a form, hand it the data and the population records and show it, and
 * the first show initialises the state and sizes the grid. An analysis action asks the state for a
 * refusal, runs its option dialog and passes the finished lines to a results window.
 */
#include "explorers/allelefreq/ui/allele_freq_disp_form.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>

#include "common/error_handling.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "explorers/allelefreq/ui/allele_freq_dlgs.h"
#include "formats/allele_freq_reader.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"

namespace zova {

// The three option dialogs and the results window are run through this function object, so
// assigning another one changes how all four are run. The font dialog does not use it.
std::function<int(QDialog&)> TAlleleFreqDispForm::ModalRunner = [](QDialog& Dialog) {
  return CommandDialogResult(Dialog);
};

namespace {
// Side of the population tick box in pixels. Painting, the click test and the width of the first
// column share it, so the box drawn is the box that reacts.
constexpr int BoxSize = 13;
}

// The grid's cells as the engine describes them; the delegate paints them.
class TAlleleFreqGridModel : public QAbstractTableModel {
 public:
  // Keeps a reference, so the state must outlive the model.
  explicit TAlleleFreqGridModel(const TAlleleFreqExplorerState& State, QObject* Parent)
      : QAbstractTableModel(Parent), FState(State) {}
  int rowCount(const QModelIndex& Parent) const override {
    // Before initialisation the state would still count its two header rows and its name column,
    // so the model reports an empty table until then. A valid parent has no children in a flat
    // table.
    return Parent.isValid() || !FState.Initialized() ? 0 : FState.RowCount();
  }
  int columnCount(const QModelIndex& Parent) const override {
    return Parent.isValid() || !FState.Initialized() ? 0 : FState.ColCount();
  }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole || !Index.isValid()) return {};
    // CellLook takes the column first, the reverse of the usual order in Qt models. Lead and Text
    // are joined here because only the delegate aligns them separately.
    const TAlleleFreqCell cell = FState.CellLook(Index.column(), Index.row());
    return QString::fromStdString(cell.Lead + cell.Text);
  }
  // Called after the state has changed, so there is nothing to do between the two calls. The view
  // then asks again for sizes and contents, and its selection is dropped.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const TAlleleFreqExplorerState& FState;
};

namespace {

// Paints the whole cell itself and reads CellLook directly, because the model's display text
// carries neither the kind of cell nor its colour flags.
class TAlleleFreqDelegate : public QStyledItemDelegate {
 public:
  TAlleleFreqDelegate(const TAlleleFreqExplorerState& State, QObject* Parent)
      : QStyledItemDelegate(Parent), FState(State) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    using K = TAlleleFreqCell::TKind;
    const TAlleleFreqCell cell = FState.CellLook(Index.column(), Index.row());
    const QRect r = Option.rect;
    const QPalette& pal = Option.palette;
    // The two header rows and the name column look like buttons and are not shown as selected,
    // even when the selection covers them.
    const bool fixed = Index.row() < 2 || Index.column() == 0;
    const bool selected = !fixed && (Option.state & QStyle::State_Selected);
    // Later assignments win: a selected cell with a high p-value shows the highlight, not green.
    QColor background = fixed ? pal.color(QPalette::Button) : QColor(Qt::white);
    if (cell.GreenBackground) background = QColor(0, 255, 0);
    if (selected) background = pal.color(QPalette::Highlight);
    Painter->save();
    Painter->fillRect(r, background);
    // Only the bottom and right edges are drawn, so neighbouring cells do not double their lines.
    // The table's own grid is switched off in the form's constructor.
    Painter->setPen(pal.color(QPalette::Mid));
    Painter->drawLine(r.bottomLeft(), r.bottomRight());
    Painter->drawLine(r.topRight(), r.bottomRight());
    // Here too the order ranks the colours: red for a missing frequency wins even in a selected
    // cell, while grey gives way to the selection colour.
    QColor text = selected ? pal.color(QPalette::HighlightedText) : QColor(Qt::black);
    if (cell.GreyText && !selected) text = pal.color(QPalette::Disabled, QPalette::Text);
    if (cell.Red) text = Qt::red;
    Painter->setPen(text);
    Painter->setFont(Option.font);
    const QString body = QString::fromStdString(cell.Text);
    switch (cell.Kind) {
      case K::LocusHeader:
      case K::AlleleHeader:
        Painter->drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, body);
        break;
      case K::Population: {
        // GridClick computes the same rectangle for its hit test, so a change of position here
        // must be made there too.
        const QRect box(r.left() + 1, r.top() + (r.height() - BoxSize) / 2, BoxSize, BoxSize);
        Painter->setPen(Qt::black);
        Painter->fillRect(box, Qt::white);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, so it is shrunk to stay inside the filled box.
        Painter->drawRect(box.adjusted(0, 0, -1, -1));
        if (cell.Checked) {
          QPen tick(Qt::black, 2);
          Painter->setPen(tick);
          Painter->drawLine(box.left() + 3, box.center().y(), box.left() + 5, box.bottom() - 3);
          Painter->drawLine(box.left() + 5, box.bottom() - 3, box.right() - 3, box.top() + 3);
        }
        // The box and tick were drawn in black, so the text colour has to be set again.
        Painter->setPen(text);
        Painter->drawText(r.adjusted(BoxSize + 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, body);
        break;
      }
      case K::LocusName:
        Painter->drawText(r.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, body);
        break;
      case K::AlleleName:
        Painter->drawText(r, Qt::AlignCenter, body);
        break;
      case K::Frequency: {
        // The text of a missing frequency has no units digit to align, so it is centred.
        if (cell.Red) {
          Painter->drawText(r, Qt::AlignCenter, body);
          break;
        }
        // Units digits line up: leading digits go right-aligned into the
        // strip before them.
        const int digit = std::max(Option.fontMetrics.horizontalAdvance(QLatin1Char('0')),
                                   Option.fontMetrics.horizontalAdvance(QLatin1Char('1')));
        // Left edge of the units digit. With a cell starting at 100 and digits 7 wide it is 108; a
        // Lead ends against it and Text starts on it.
        const int units = r.left() + digit + 1;
        if (!cell.Lead.empty())
          Painter->drawText(QRect(r.left(), r.top(), units - r.left(), r.height()), Qt::AlignRight | Qt::AlignVCenter,
                            QString::fromStdString(cell.Lead));
        Painter->drawText(QRect(units, r.top(), r.right() - units, r.height()), Qt::AlignLeft | Qt::AlignVCenter, body);
        break;
      }
      case K::PValue:
        Painter->drawText(r.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, body);
        break;
    }
    // Pairs with the save above, so pen and font do not carry over into the next cell.
    Painter->restore();
  }

 private:
  const TAlleleFreqExplorerState& FState;
};

}  // namespace

// The state is created in the initialiser list because the model and the delegate take references
// to it in the body. The grid stays empty until InitializeView runs.
TAlleleFreqDispForm::TAlleleFreqDispForm(QWidget* Owner)
    : QMainWindow(Owner), FState(std::make_unique<TAlleleFreqExplorerState>()) {
  setObjectName(QStringLiteral("AlleleFreqDispForm"));
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Allele Frequencies"));
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("DataGrid"));
  FModel = new TAlleleFreqGridModel(*FState, this);
  Grid->setModel(FModel);
  Grid->setItemDelegate(new TAlleleFreqDelegate(*FState, this));
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setShowGrid(false);
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  // A table view receives its mouse events through the viewport, so a filter on the view itself
  // would miss the clicks on boxes.
  Grid->viewport()->installEventFilter(this);
  setCentralWidget(Grid);
  FileNamePanel = new QLabel(QStringLiteral("Input Data File Name"), this);
  FileNamePanel->setMinimumWidth(300);
  statusBar()->addWidget(FileNamePanel);
  auto* panel1 = new QLabel(this);
  panel1->setMinimumWidth(50);
  statusBar()->addWidget(panel1);
  FGridFont = Grid->font();
  CreateActions();
  resize(720, 420);
}

TAlleleFreqDispForm::~TAlleleFreqDispForm() = default;

void TAlleleFreqDispForm::CreateActions() {
  // Makes an action owned by the window, with an object name by which it can be found. Without a
  // hint Qt derives the tooltip from the caption.
  auto make = [this](const char* Caption, const char* Name, const char* Hint = nullptr) {
    auto* a = new QAction(QString::fromUtf8(Caption), this);
    a->setObjectName(QString::fromLatin1(Name));
    if (Hint) a->setToolTip(QString::fromUtf8(Hint));
    return a;
  };
  ShowSelectedPopsAction = make("Show Only Selected &Populations", "ShowSelectedPopsAction");
  ShowSelectedPopsAction->setCheckable(true);
  EditFontAction = make("Change &Font", "EditFontAction");
  DisplayFreqsAction = make("Frequencies", "DisplayFreqsAction", "Display allele frequencies in the data grid");
  DisplayFreqsAction->setShortcut(QKeySequence(Qt::Key_F));
  DisplayFreqsAction->setCheckable(true);
  // Matches the state, which starts with frequencies displayed.
  DisplayFreqsAction->setChecked(true);
  DisplayPValuesAction =
      make("P-values", "DisplayPValuesAction", "Toggle the display between allele frequencies and p-values");
  DisplayPValuesAction->setShortcut(QKeySequence(Qt::Key_P));
  DisplayPValuesAction->setCheckable(true);
  OneLocusOnePopAction = make("Analyze Individual Loci &Within Populations", "OneLocusOnePopAction");
  OneLocusMultiPopAction = make("Analyze Individual Loci in a Subdivided populations", "OneLocusMultiPopAction");
  MultiLocusMultiPopAction = make("Analyze Multiple Loci in a Subdivided Population", "MultiLocusMultiPopAction");

  QMenu* data = menuBar()->addMenu(QStringLiteral("&Data"));
  QMenu* display = data->addMenu(QStringLiteral("&Display"));
  display->addAction(DisplayFreqsAction);
  display->addAction(DisplayPValuesAction);
  data->addAction(ShowSelectedPopsAction);
  data->addAction(EditFontAction);
  QMenu* analysis = menuBar()->addMenu(QStringLiteral("&Analysis"));
  analysis->addAction(OneLocusOnePopAction);
  analysis->addAction(OneLocusMultiPopAction);
  analysis->addAction(MultiLocusMultiPopAction);
  QToolBar* bar = addToolBar(QStringLiteral("Display"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(DisplayFreqsAction);
  bar->addAction(DisplayPValuesAction);

  connect(ShowSelectedPopsAction, &QAction::triggered, this, [this](bool Checked) {
    FState->SetShowSelectedPopsOnly(Checked);
    // The number of rows can change with this switch, so a repaint alone would not do.
    ResetGrid();
  });
  connect(EditFontAction, &QAction::triggered, this, [this] {
    bool ok = false;
    const QFont font = GuardedFont(&ok, FGridFont, this);
    // A cancelled font dialog leaves the grid and its font as they are.
    if (ok) SetGridFont(font);
  });
  // The signal is triggered, not toggled: setChecked does not emit it, so the two actions can set
  // each other without calling back and forth. Choosing the ticked action again unticks it and
  // ticks the other, so one of them stays ticked.
  connect(DisplayFreqsAction, &QAction::triggered, this, [this](bool Checked) {
    DisplayPValuesAction->setChecked(!Checked);
    FState->SetDisplayPValues(!Checked);
    // Only the contents of the cells change, not their number, so a repaint is enough and the
    // selection survives.
    Grid->viewport()->update();
  });
  connect(DisplayPValuesAction, &QAction::triggered, this, [this](bool Checked) {
    DisplayFreqsAction->setChecked(!Checked);
    FState->SetDisplayPValues(Checked);
    Grid->viewport()->update();
  });
  connect(OneLocusOnePopAction, &QAction::triggered, this, [this] { OneLocusOnePopActionExecute(); });
  connect(OneLocusMultiPopAction, &QAction::triggered, this, [this] { OneLocusMultiPopActionExecute(); });
  connect(MultiLocusMultiPopAction, &QAction::triggered, this, [this] { MultiLocusMultiPopActionExecute(); });
}

// The state keeps the full name, which ShowReport passes on; the status bar and the title show it
// without the folder.
void TAlleleFreqDispForm::SetSourceFileName(const std::string& Name) {
  FState->SetSourceFileName(Name);
  FileNamePanel->setText(QString::fromStdString(FState->SourceFileNameOnly()));
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Allele Frequencies (" +
                                        FState->SourceFileNameOnly() + ")"));
}

// Runs at each show, for instance after the window was hidden, but InitializeView does its work
// only once.
void TAlleleFreqDispForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  InitializeView();
}

// The state must be initialised first: the enabling, the grid's size and the column widths are all
// read from it. SetGridFont comes last and fills the grid through ResetGrid.
void TAlleleFreqDispForm::InitializeView() {
  if (FState->Initialized()) return;
  FState->Initialize();
  FileNamePanel->setText(QString::fromStdString(FState->SourceFileNameOnly()));
  UpdateEnabling();
  SetGridFont(FGridFont);
}

void TAlleleFreqDispForm::UpdateEnabling() {
  const TAlleleFreqEnabling e = FState->Enabling();
  ShowSelectedPopsAction->setEnabled(e.ShowSelectedPops);
  OneLocusOnePopAction->setEnabled(e.OneLocusOnePop);
  OneLocusMultiPopAction->setEnabled(e.OneLocusMultiPop);
  MultiLocusMultiPopAction->setEnabled(e.MultiLocusMultiPop);
}

void TAlleleFreqDispForm::SetGridFont(const QFont& Font) {
  FGridFont = Font;
  Grid->setFont(Font);
  ResetGrid();
}

// Resets the model before setting widths, because the width of column 0 can be set only once the
// view knows that column. The sizes come from FGridFont, so a new font also passes through here.
void TAlleleFreqDispForm::ResetGrid() {
  FModel->Reset();
  const QFontMetrics fm(FGridFont);
  const int rowHeight = fm.height() + 4;
  const int colWidth = fm.horizontalAdvance(QStringLiteral("Locus #99"));
  // Qt keeps the default section size at or above the minimum, so the minimum is lowered first to
  // let small fonts give low rows.
  Grid->verticalHeader()->setMinimumSectionSize(1);
  Grid->verticalHeader()->setDefaultSectionSize(rowHeight);
  Grid->horizontalHeader()->setDefaultSectionSize(colWidth);
  // The two header texts are drawn right-aligned 2 pixels in from the edge: the column holds the wider whole.
  const int headers = std::max(fm.horizontalAdvance(QString::fromStdString(FState->CellLook(0, 0).Text)),
                               fm.horizontalAdvance(QString::fromStdString(FState->CellLook(0, 1).Text))) + 6;
  // Estimates the longest name as that many letters W, which is wide enough for ordinary text,
  // plus the box and a margin. Ten letters at 12 pixels give 120 + 13 + 4 = 137.
  const int firstCol =
      std::max(headers, FState->GetMaxPopNameLen() * fm.horizontalAdvance(QLatin1Char('W')) + BoxSize + 4);
  if (FModel->columnCount({}) > 0) Grid->setColumnWidth(0, firstCol);
}

// Looks at the release of the left button and still passes the event on, so the table's own
// selection handling works as usual.
bool TAlleleFreqDispForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Grid->viewport() && Event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(Event);
    if (mouse->button() == Qt::LeftButton) GridClick(mouse->position().toPoint());
  }
  return QMainWindow::eventFilter(Watched, Event);
}

// Pos is in viewport coordinates, as indexAt and visualRect expect. Clicks in the header rows, in
// other columns or beside the box change nothing.
void TAlleleFreqDispForm::GridClick(const QPoint& Pos) {
  const QModelIndex index = Grid->indexAt(Pos);
  if (!index.isValid() || index.column() != 0 || index.row() < 2) return;
  const QRect cell = Grid->visualRect(index);
  const QRect box(cell.left() + 1, cell.top() + (cell.height() - BoxSize) / 2, BoxSize, BoxSize);
  if (!box.contains(Pos)) return;
  std::string message;
  // A refusal, such as unticking the last used population, leaves the flags as they were, so the
  // grid needs no reset.
  if (!FState->TogglePopulation(index.row(), message)) {
    if (!message.empty()) Dialogs().ShowMessage(message);
    return;
  }
  ResetGrid();
}

// The results window is a child of this one, so it is freed with it at the latest. Text and file
// name are set before ModalRunner, which may return only when the window is closed.
void TAlleleFreqDispForm::ShowReport(const std::string& Caption, const std::vector<std::string>& Lines) {
  auto* results = new TAlleleFreqResultsForm(this);
  results->setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": " + Caption));
  std::string text;
  for (const std::string& line : Lines) text += line + "\n";
  results->SetText(text);
  results->SetSourceFileName(FState->SourceFileName());
  ModalRunner(*results);
}

// Checks for a refusal before the dialog opens, so the user does not choose options for an
// analysis that cannot run.
void TAlleleFreqDispForm::OneLocusOnePopActionExecute() {
  try {
    if (const std::string refusal = FState->OneLocusOnePopRefusal(); !refusal.empty()) {
      Dialogs().ShowMessage(refusal);
      return;
    }
    TCommandDialog<TOneLocusOnePopDlg> dialog(this);
    dialog->SetHasGenotypeFreq(FState->HasGenotypeFreq());
    // Counts the used populations, not all of them: the report writes its "Avg" line only under
    // this same condition.
    dialog->SetHasMultiplePops(FState->NoOfUsedPops() > 1);
    // Tested before the choices are read, so nothing is taken from a dialog that was cancelled or
    // is gone.
    if (ModalRunner(*dialog) != QDialog::Accepted || dialog.Gone()) return;
    ShowReport("Analysis for one locus in one population", FState->OneLocusOnePopReport(dialog->Choices()));
  } catch (const std::exception& E) {
    // Exceptions must end here, since Qt does not support them passing out of a slot into its
    // event loop.
    Dialogs().ShowMessage(UserErrorText(E, "Could not make the report"));
  }
}

void TAlleleFreqDispForm::OneLocusMultiPopActionExecute() {
  try {
    if (const std::string refusal = FState->OneLocusMultiPopRefusal(); !refusal.empty()) {
      Dialogs().ShowMessage(refusal);
      return;
    }
    TCommandDialog<TOneLocusMultiPopDlg> dialog(this);
    dialog->SetHasGenotypeFreq(FState->HasGenotypeFreq());
    if (ModalRunner(*dialog) != QDialog::Accepted || dialog.Gone()) return;
    // The report is computed after the dialog closes, from the used flags as they stand then.
    ShowReport("One Locus in Multiple Populations Analysis", FState->OneLocusMultiPopReport(dialog->Choices()));
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(UserErrorText(E, "Could not make the report"));
  }
}

void TAlleleFreqDispForm::MultiLocusMultiPopActionExecute() {
  try {
    if (const std::string refusal = FState->MultiLocusMultiPopRefusal(); !refusal.empty()) {
      Dialogs().ShowMessage(refusal);
      return;
    }
    // This dialog is told nothing about genotypes, because the multilocus statistics are computed
    // from allele frequencies alone.
    TCommandDialog<TMultiLocusMultiPopDlg> dialog(this);
    if (ModalRunner(*dialog) != QDialog::Accepted || dialog.Gone()) return;
    ShowReport("Multilocus Multipopulation Analysis", FState->MultiLocusMultiPopReport(dialog->Choices()));
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(UserErrorText(E, "Could not make the report"));
  }
}

// Returns null after showing a message when reading or checking fails. Until the release at the
// end, the form and the population records are held by unique pointers, so a failure on the way
// frees them.
TAlleleFreqDispForm* OpenAlleleFreqFile(const std::string& FileName, QWidget* Owner) {
  try {
    TLexAlleleFreq reader;
    reader.SetFileName(FileName);
    reader.ReadHeader();
    reader.ReadData();
    std::vector<std::unique_ptr<TOtuInfo>> pops;
    // Plain pointers for the state. They stay valid when the owning vector is moved into the form,
    // because the move transfers ownership and leaves the records in place.
    std::vector<TOtuInfo*> popLinks;
    for (int32_t p = 0; p < reader.FNoOfTaxa; ++p) {
      pops.push_back(std::make_unique<TOtuInfo>());
      pops.back()->SetName(reader.GetTaxon(p));
      pops.back()->IsUsed = true;
      popLinks.push_back(pops.back().get());
    }
    auto form = std::make_unique<TAlleleFreqDispForm>(Owner);
    // Raises an error on mismatched data. It has to come before show, which initialises the state
    // from these data.
    form->State().SetData(reader.FDataType == snGenotypeFreq, reader.FMissingSym, popLinks, reader.GetLocusInfo(),
                          reader.GetFreqInfo());
    form->AdoptPopulations(std::move(pops));
    form->SetSourceFileName(FileName);
    // Together with the release below this hands the form's lifetime to Qt: closing the window
    // deletes it, so callers must not keep the pointer beyond that.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form.release();
  } catch (const std::exception& E) {
    Dialogs().ShowMessage("Unable to read the allele frequency file " + FileName + ": " + UserErrorText(E));
    return nullptr;
  }
}

// Shows the data of a single locus without genotype frequencies. There is no handler here, so an
// error from SetData goes to the caller.
TAlleleFreqDispForm* OpenCloneCompositionView(TCloneAlleleFreqData Data, const std::string& SourceFile,
                                              QWidget* Owner) {
  std::vector<TOtuInfo*> pops;
  // The plain pointers are collected before Data.Pops is moved away, since the vector is empty
  // afterwards.
  for (const auto& p : Data.Pops) pops.push_back(p.get());
  std::vector<TAlleleFreqPopRecords> freqs(1);
  freqs[0] = std::move(Data.Freqs);
  auto form = std::make_unique<TAlleleFreqDispForm>(Owner);
  form->State().SetData(false, '?', pops, std::move(Data.Locus), std::move(freqs));
  // The form takes over the records the state only points to, so they live on after Data is
  // destroyed.
  form->AdoptPopulations(std::move(Data.Pops));
  form->SetSourceFileName(SourceFile);
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->show();
  return form.release();
}

}  // namespace zova
