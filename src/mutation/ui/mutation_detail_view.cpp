/*
 * Shows one variant as a read-only property grid and, on request, fetches its species alignment
 * and starts ancestral inference on it. A variant comes in through UpdateDetailView and is drawn
 * by RefreshView. Both ActivateAlignment overloads lead to StartFetch, which downloads on a worker
 * and queues the result back to FetchDone on the main thread. There the alignment hook opens the
 * file, and a stored continuation such as RunInference follows. FFetchPending and FFetchNumber
 * decide whether a result that arrives still counts.
 */
#include "mutation/ui/mutation_detail_view.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>
#include <QScreen>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/private_files.h"
#include "mutation/mutation_service.h"
#include "mutation/predictions_table.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/window_placement.h"

namespace zova {

namespace {

// A function-local static is built on first use, so the hooks can be set or read at any point of
// start-up. One set serves the whole process.
TMutationAlignmentHooks& Hooks() {
  static TMutationAlignmentHooks h;
  return h;
}


}  // namespace

void SetMutationAlignmentHooks(TMutationAlignmentHooks H) { Hooks() = std::move(H); }
const TMutationAlignmentHooks& MutationAlignmentHooks() { return Hooks(); }

TMutationDetailViewForm::TMutationDetailViewForm(QWidget* Owner) : QWidget(Owner, Qt::Window) {
  // Beside the explorer it serves, and never buried by it or the main window.
  KeepInFrontOfOwner(*this, Owner);
  setObjectName("MutationDetailViewForm");
  setWindowTitle("Detail View");
  SetHelpPage(this, 0, "Mutation_Detail_View.htm");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar;
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  FGetAlignmentAction = new QAction("&Explore Alignment", this);
  FGetAlignmentAction->setObjectName("GetAlignmentAction");
  FGetAlignmentAction->setToolTip("View 46 species sequence alignment for the selected gene");
  connect(FGetAlignmentAction, &QAction::triggered, this, [this] {
    try {
      ActivateAlignment();
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("ZOVA error when retrieving the species alignment: ") + UserErrorText(e));
    }
  });
  bar->addAction(FGetAlignmentAction);
  bar->addSeparator();
  FAncMLAction = new QAction("Infer Ancestral Seqs (ML)", this);
  FAncMLAction->setObjectName("AncMLAction");
  FAncParsimonyAction = new QAction("Infer Ancestral Seqs (MP)", this);
  FAncParsimonyAction->setObjectName("AncParsimonyAction");
  connect(FAncMLAction, &QAction::triggered, this, [this] { InferAncestors(true); });
  connect(FAncParsimonyAction, &QAction::triggered, this, [this] { InferAncestors(false); });
  auto* menu = new QMenu(this);
  menu->addAction(FAncParsimonyAction);
  menu->addAction(FAncMLAction);
  FAncestorsButton = new QToolButton;
  FAncestorsButton->setText("Explore &Ancestors");
  FAncestorsButton->setMenu(menu);
  FAncestorsButton->setPopupMode(QToolButton::InstantPopup);
  bar->addWidget(FAncestorsButton);
  layout->addWidget(bar);
  // Grid rows count from 0 while the detail rows of RefreshView count from 1, so detail row r sits
  // in grid row r - 1.
  FGrid = new QTableWidget(DetailRowCount, 3);
  FGrid->setObjectName("DetailsDrawGrid");
  FGrid->setHorizontalHeaderLabels({"", "Property", "Value"});
  FGrid->verticalHeader()->hide();
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setShowGrid(false);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  // The selected row carries the marker in the first column.
  connect(FGrid, &QTableWidget::currentCellChanged, this, [this](int Row, int, int Previous, int) {
    // Both rows are -1 when there is no such cell. Going from row 4 to row 6 empties the marker of
    // row 4 and writes ">" in row 6.
    for (const int r : {Previous, Row}) {
      if (r < 0) continue;
      QTableWidgetItem* item = FGrid->item(r, 0);
      if (!item) continue;
      item->setText(r == Row ? ">" : "");
      QFont f = item->font();
      f.setBold(true);
      item->setFont(f);
      item->setForeground(QColor(128, 0, 0));
    }
  });
  layout->addWidget(FGrid);
  // Filled before the columns are sized, since resizeColumnsToContents measures the texts already
  // in the grid.
  RefreshView();
  FGrid->resizeColumnsToContents();
  FGrid->setColumnWidth(2, 160);
  resize(328, 443 + 42);
  RestoreWindowGeometry(*this, "TMutationDetailViewForm");
  FFetchProgress = new QProgressDialog(this);
  FFetchProgress->setObjectName("FetchProgress");
  FFetchProgress->setWindowTitle("Explore Alignment");
  FFetchProgress->setWindowModality(Qt::WindowModal);
  FFetchProgress->setAutoClose(false);
  FFetchProgress->setAutoReset(false);
  FFetchProgress->setMinimumDuration(0);
  FFetchProgress->setMinimumWidth(420);
  // A new QProgressDialog starts a timer that would show it by itself; reset stops that timer, so
  // the dialog stays away until StartFetch shows it.
  FFetchProgress->reset();
  FFetchProgress->hide();
  // Cancel abandons the request under way and gives the window back at
  // once: a request stuck in a connection that does not answer ends on its
  // own later, and what it brings is dropped.
  connect(FFetchProgress, &QProgressDialog::canceled, this, [this] { AbandonFetch(); });
}

// Every stop flag is raised before the first Join, so the workers wind down side by side instead
// of one after the other. A result still in the main thread's queue then finds its QPointer null
// and only deletes the downloaded folder.
TMutationDetailViewForm::~TMutationDetailViewForm() {
  if (FFetchCancelled) FFetchCancelled->store(true);
  for (auto& abandoned : FAbandonedFetches) abandoned.Cancelled->store(true);
  FFetchThread->Join();
  for (auto& abandoned : FAbandonedFetches) abandoned.Thread->Join();
}

void TMutationDetailViewForm::AbandonFetch() {
  if (!FFetchPending) return;
  // The flag is set before the pointer is moved away, because FFetchCancelled is null after the
  // move. The worker holds its own share of the flag and sees the change.
  FFetchCancelled->store(true);
  // Its worker still runs; a new fetch must not wait on it.
  FAbandonedFetches.push_back({std::move(FFetchCancelled), std::move(FFetchThread)});
  FFetchThread = std::make_unique<TWorkerThread>();
  FFetchCancelled = std::make_shared<std::atomic<bool>>(false);
  // The queued result of the abandoned fetch carries the old number and no longer matches. If
  // fetch 3 is given up, the counter goes to 4 and the next StartFetch runs as 5.
  ++FFetchNumber;
  FFetchPending = false;
  FFetchProgress->reset();
  FFetchProgress->hide();
  SetActionsEnabled(true);
}

void TMutationDetailViewForm::hideEvent(QHideEvent* Event) {
  QWidget::hideEvent(Event);
  SaveWindowGeometry(*this, "TMutationDetailViewForm");
}

// Takes a copy, so the caller may change or free its rows afterwards. Null means that no variant
// is shown: the values go blank and ActivateAlignment raises. Each call marks the alignment as
// outdated, even when the same variant is handed in again.
void TMutationDetailViewForm::UpdateDetailView(const TMutationDiagnosis* Diagnosis) {
  FAlignmentNeedsUpdate = true;
  FHasDiagnosis = Diagnosis != nullptr;
  if (Diagnosis) FDiagnosis = *Diagnosis;
  RefreshView();
}

void TMutationDetailViewForm::SetPrecision(int32_t Value) {
  FPrecision = Value;
  RefreshView();
}

void TMutationDetailViewForm::SetActionsEnabled(bool Value) {
  FGetAlignmentAction->setEnabled(Value);
  FAncestorsButton->setEnabled(Value);
  FAncMLAction->setEnabled(Value);
}

std::string TMutationDetailViewForm::CellText(int Row, int Column) const {
  const QTableWidgetItem* item = FGrid->item(Row, Column);
  return item ? item->text().toStdString() : std::string();
}

// Builds all cells anew from FDiagnosis and FPrecision. setItem owns the new item and deletes the
// one it replaces, so pointers to grid items must not be kept across a refresh. The marker of the
// current row is written again because its old item goes too.
void TMutationDetailViewForm::RefreshView() {
  const QColor grid(233, 233, 233), header(160, 199, 210);
  for (int32_t r = 1; r <= DetailRowCount; ++r) {
    const bool section = IsDetailSectionRow(r);
    // Section rows are headings and have no value, and without a variant every value is empty
    // while the labels stay.
    const std::string value = FHasDiagnosis && !section ? DetailValue(FDiagnosis, r, FPrecision) + "  " : "";
    const std::string texts[3] = {FGrid->currentRow() == r - 1 ? ">" : "", DetailLabel(r), value};
    for (int c = 0; c < 3; ++c) {
      auto* item = new QTableWidgetItem(ToQString(texts[c]));
      item->setBackground(c == 0 ? palette().button().color() : section ? header : grid);
      if (c == 0) item->setForeground(QColor(128, 0, 0));
      if ((section && c == 1) || c == 0) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
      }
      FGrid->setItem(r - 1, c, item);
    }
  }
}

bool TMutationDetailViewForm::ActivateAlignment(std::function<void()> Then) {
  if (!FHasDiagnosis) throw EZovaError("No variant is selected");
  // When a fetch is already under way, Then is dropped without being called; it is not queued
  // behind that fetch.
  if (FetchRunning()) return false;
  // The open alignment is used again only when no UpdateDetailView came since it was opened, its
  // peptide is the shown one and an open succeeded before. Then runs inside this call in that
  // case.
  if (!FAlignmentNeedsUpdate && FOpenPeptideId == FDiagnosis.PeptideID && FHasAlignment) {
    if (Then) Then();
    return false;
  }
  // The transcript as the service names it: the first gene its search finds.
  StartFetch(FDiagnosis.MRNAID, true, FDiagnosis.PeptideID, static_cast<int32_t>(FDiagnosis.AAPos),
             "ZOVA error when retrieving the species alignment: ", std::move(Then));
  return true;
}

bool TMutationDetailViewForm::ActivateAlignment(const std::string& Nmid, const std::string& PeptideId) {
  if (FetchRunning()) return false;
  StartFetch(Nmid, false, PeptideId, 1, "An error occurred when activating the specified alignment: ", {});
  return true;
}

void TMutationDetailViewForm::StartFetch(const std::string& Transcript, bool Search, const std::string& PeptideId,
                                         int32_t Site, std::string ErrorPrefix, std::function<void()> Then) {
  // Settings and the temporary folder are read here on the main thread and handed to the worker as
  // copies, so a later change of the settings does not reach a running fetch.
  const TMutationServiceSettings settings = MutationServiceSettings();
  // An address that cannot be used is said before any worker starts.
  CheckedBaseUrl(settings);
  // Both callers have checked that no fetch is pending, so this worker has at most its last steps
  // left. It must be joined before the same thread object starts again.
  FFetchThread->Join();
  // Abandoned fetches that have ended go; the others keep running until they notice.
  std::erase_if(FAbandonedFetches, [](TAbandonedFetch& Abandoned) {
    if (Abandoned.Thread->Running()) return false;
    Abandoned.Thread->Join();
    return true;
  });
  // Each fetch gets a flag of its own. With a shared one, starting a new fetch would clear the
  // stop request of an abandoned worker that still runs.
  FFetchCancelled = std::make_shared<std::atomic<bool>>(false);
  const uint64_t number = ++FFetchNumber;
  FFetchPending = true;
  SetActionsEnabled(false);
  FFetchProgress->setLabelText(ToQString("Contacting the variant-diagnosis service"));
  // An empty range turns the bar into a busy indicator, as the length of the request is not known.
  FFetchProgress->setRange(0, 0);
  FFetchProgress->show();
  // Over this window, whole on its screen (placed once shown, at its own size).
  const QRect avail = screen() ? screen()->availableGeometry() : QRect();
  QRect at(QPoint(), FFetchProgress->frameGeometry().size());
  at.moveCenter(frameGeometry().center());
  if (!avail.isEmpty()) {
    // std::clamp needs its upper bound not to lie below the lower one, which std::max ensures for
    // a dialog wider than the screen. On a screen from 0 with width 1920, a dialog 420 wide may
    // have its left edge between 0 and 1500.
    at.moveLeft(std::clamp(at.left(), avail.left(), std::max(avail.left(), avail.left() + avail.width() - at.width())));
    at.moveTop(std::clamp(at.top(), avail.top(), std::max(avail.top(), avail.top() + avail.height() - at.height())));
  }
  FFetchProgress->move(at.topLeft());
  QPointer<TMutationDetailViewForm> self(this);
  const std::string temp = GetTemp();
  FFetchThread->Start([self, cancelled = FFetchCancelled, number, settings, Transcript, Search, PeptideId, Site, temp,
                      ErrorPrefix = std::move(ErrorPrefix), Then = std::move(Then)] {
    TAlignmentFetch fetch = FetchSpeciesAlignment(
        settings, Transcript, Search, temp, [cancelled] { return cancelled->load(); },
        [self](const std::string& Step) {
          QueueOnMainThread([self, Step] {
            // This runs later on the main thread, when the window may be gone or the dialog hidden
            // by Cancel, so both are checked before the label is touched.
            if (self && self->FFetchProgress->isVisible()) self->FFetchProgress->setLabelText(ToQString(Step + "..."));
          });
        });
    QueueOnMainThread([self, number, fetch = std::move(fetch), PeptideId, Site, ErrorPrefix, Then] {
      if (self && self->FFetchPending && self->FFetchNumber == number)
        return self->FetchDone(fetch, PeptideId, Site, ErrorPrefix, Then);
      // The window went first, or the user gave up on this fetch: what was fetched goes too.
      std::error_code ec;
      // The whole folder around the file is removed, not just the file, so a fetch has to put its
      // download into a folder of its own. The error code keeps a failed removal from throwing.
      if (!fetch.File.empty()) std::filesystem::remove_all(std::filesystem::path(fetch.File).parent_path(), ec);
    });
  });
}

void TMutationDetailViewForm::FetchDone(TAlignmentFetch Fetch, const std::string& PeptideId, int32_t Site,
                                        const std::string& ErrorPrefix, const std::function<void()>& Then) {
  using TOutcome = TAlignmentFetch::TOutcome;
  FFetchThread->Join();
  // The pending state and the dialog are cleared before any message, hook or continuation runs, so
  // that code finds the form ready for another fetch.
  FFetchPending = false;
  FFetchProgress->reset();
  FFetchProgress->hide();
  SetActionsEnabled(true);
  switch (Fetch.Outcome) {
    case TOutcome::Cancelled:
      return;  // the user's Stop: nothing to say
    case TOutcome::NoGene:
      FAlignmentNeedsUpdate = false;
      Dialogs().ShowMessage("Oh no! Failed to download the alignment file: " + Fetch.Message);
      return;
    case TOutcome::Failed:
      Dialogs().ShowMessage(ErrorPrefix + Fetch.Message);
      return;
    case TOutcome::Fetched:
      break;
  }
  // Stays false when no hook is installed, when the hook declines and when it throws; each of
  // these ends in the message below without touching the record of the open alignment.
  bool opened = false;
  try {
    if (Hooks().OpenAlignment) opened = Hooks().OpenAlignment(Fetch.File, Fetch.Nmid, PeptideId, Site);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(ErrorPrefix + UserErrorText(e));
  }
  std::error_code ec;
  // The download goes whether or not it was opened, so the hook must have read all it needs from
  // the file by the time it returns.
  std::filesystem::remove_all(std::filesystem::path(Fetch.File).parent_path(), ec);
  if (!opened) {
    Dialogs().ShowMessage(ErrorPrefix + "The species alignment of " + Fetch.Nmid + " could not be opened");
    return;
  }
  // The state is updated before the callbacks, because they read it: OnAlignmentOpened leads the
  // explorer to ask HasAlignment when it enables its actions.
  FHasAlignment = true;
  FOpenPeptideId = PeptideId;
  FAlignmentNeedsUpdate = false;
  if (OnAlignmentOpened) OnAlignmentOpened();
  if (Then) Then();
}

namespace {

const char* InferenceErrorPrefix(bool Ml) {
  return Ml ? "ZOVA error occurred when inferring ancestral sequences: "
            : "An error occurred when inferring ancestral sequences: ";
}

}  // namespace

// Passes the inference on as the continuation of ActivateAlignment, so it runs at once when the
// alignment is open and after FetchDone otherwise. A failed or cancelled fetch never reaches it.
void TMutationDetailViewForm::InferAncestors(bool Ml) {
  try {
    // The inference runs on the variant's alignment once it is open.
    QPointer<TMutationDetailViewForm> self(this);
    ActivateAlignment([self, Ml] {
      if (self) self->RunInference(Ml);
    });
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(InferenceErrorPrefix(Ml) + UserErrorText(e));
  }
}

// Both actions are off while the hook runs. Its exceptions end in the message here, so control
// reaches the lines that switch the actions on again.
void TMutationDetailViewForm::RunInference(bool Ml) {
  try {
    FAncMLAction->setEnabled(false);
    FAncParsimonyAction->setEnabled(false);
    if (!Hooks().InferAncestors) throw EZovaError("Ancestral inference is not available here");
    Hooks().InferAncestors(Ml, static_cast<int32_t>(FDiagnosis.AAPos));
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(InferenceErrorPrefix(Ml) + UserErrorText(e));
  }
  FAncMLAction->setEnabled(true);
  FAncParsimonyAction->setEnabled(true);
}

}  // namespace zova
