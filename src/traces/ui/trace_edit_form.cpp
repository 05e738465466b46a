/*
 * Runs the trace window: it builds commands, menus and sliders around one TTraceEdit and turns
 * commands into calls on that widget or its edit state. The state holds the read, selection, masks
 * and undo list; UpdateActions reads it back to set what is enabled, the slider positions and the
 * status line. Files come in through LoadFile and leave through Save, ExportFasta, printing, the
 * clipboard or the alignment window. Closing passes through AskToClose unless the quit question
 * was already answered, and then stores the settings that the constructor restores.
 */
#include "traces/ui/trace_edit_form.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "alignment/ui/align_edit_main_form.h"
#include "browser/ui/zova_browser_frm.h"
#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/version.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialogs.h"
#include "platform_qt/window_placement.h"
#include "traces/ui/trace_edit_widget.h"

namespace zova {
namespace {

// RestoreProperties and StoreProperties both use this section name; with a new name the settings
// users already have would no longer be found.
constexpr char Section[] = "TTraceEditForm";
constexpr int32_t HelpContext = 2026;
constexpr char OpenFilter[] = "ABI File (*.abi, *.ab1)|*.abi;*.ab1|Staden File (*.scf)|*.scf|All Files (*.*)|*.*";
constexpr char SaveFilter[] = "SCF files (*.scf)|*.scf|All files (*.*)|*.*";
constexpr char ExportFilter[] =
    "FASTA File (*.fas;*.fst;*.fta;*.fasta)|*.fas;*.fst;*.fta;*.fasta|All Files|*.*";
constexpr char NotFound[] = "The query sequence was not found.";

std::string InvalidFormatMessage(const std::string& File) {
  return "Invalid file format. '" + ExtractFileName(File) + "' file could not be opened.";
}

// The strings are never null, as CreateActions looks at their first character. An empty Hint makes
// the tool tip fall back to Caption; an empty Shortcut or Icon is left unset.
struct TActionInfo {
  TTraceAction Id;
  const char* Caption;
  const char* Hint;
  const char* Shortcut;
  const char* Icon;
};

// LineWidth has no row here: CreateActions fills its map entry from a group of checkable actions.
// A new command needs a row, or FActions[Id] would yield a null action.
const TActionInfo ActionInfos[] = {
    {TTraceAction::OpenNewWindow, "Open File in New Window", "Open file in a new window", "", "window-new"},
    {TTraceAction::Open, "Open File", "Open ABI or Staden file", "Ctrl+O", "document-open"},
    {TTraceAction::Save, "Save File", "Save as Staden file", "Ctrl+S", "document-save"},
    {TTraceAction::Print, "Print", "Print unmarked trace data.", "Ctrl+P", "document-print"},
    {TTraceAction::Send, "Add to AlnExplorer", "Add unmasked sequence to Alignment Explorer", "Ctrl+A", "go-next"},
    {TTraceAction::Export, "Export FASTA File", "", "Ctrl+E", "document-save-as"},
    {TTraceAction::Exit, "Exit", "Exit the trace viewer", "", "application-exit"},
    {TTraceAction::FindInFile, "Open New File and Find", "Find the specified sequence in a separate file.", "",
     "system-search"},
    {TTraceAction::Blast, "Do BLAST Search", "Do BLAST search for the specified sequence.", "", "network-server"},
    {TTraceAction::Undo, "Undo", "Undo the last edit action", "Ctrl+Z", "edit-undo"},
    {TTraceAction::CopyFasta, "FASTA format", "Copy unmasked sequence and its name to Clipboard in FASTA format",
     "Ctrl+B", ""},
    {TTraceAction::CopyText, "Plain Text", "Copy unmasked sequence to Clipboard", "Ctrl+C", ""},
    {TTraceAction::CopyImage, "Trace Image in Window", "", "", ""},
    {TTraceAction::MaskLeft, "Mask Upstream", "Mask upstream of the cursor", "", "go-first"},
    {TTraceAction::MaskRight, "Mask Downstream", "Mask downstream of the cursor", "", "go-last"},
    {TTraceAction::ClearMask, "Clear Mask", "Clear masked area", "", ""},
    {TTraceAction::Reverse, "Reverse Complement", "Reverse complement sequence", "", "object-flip-horizontal"},
    {TTraceAction::Find, "Find", "Find the first position of the specified sequence.", "Ctrl+F", "edit-find"},
    {TTraceAction::FindNext, "Find Next", "Find the next specified sequence from cursor", "Ctrl+G", "go-down"},
    {TTraceAction::FindPrev, "Find Previous", "Find the previous specified sequence from cursor", "Shift+F3",
     "go-up"},
    {TTraceAction::NextN, "Next N", "Jump to next N site from cursor", "Ctrl+N", "go-jump"},
    {TTraceAction::Font, "Font", "Select font for sequence", "", ""},
};

}  // namespace

TTraceEditForm::TTraceEditForm(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName("TraceEditForm");
  // The window deletes itself once a close is accepted, so it must be made with new, and a pointer
  // to it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Trace Data Viewer/Editor"));
  SetHelpPage(this, HelpContext);
  setMinimumSize(665, 246);
  resize(760, 330);
  // This comes first because the actions, menus and sliders made below all reach into the widget
  // or its state.
  FTraceEdit = new TTraceEdit(this);
  QFont F("Arial", 10);
  FTraceEdit->setFont(F);
  FTraceEdit->State().SetHorzScale(1.0);
  connect(FTraceEdit, &TTraceEdit::Moved, this, [this] {
    // With no selection and a negative cursor the scroll target would be 0, and the view would
    // jump to the start of the trace.
    if (FTraceEdit->State().HasSelection() || FTraceEdit->State().Cursor() >= 0) ScrollToCursor();
    UpdateActions();
  });
  connect(FTraceEdit, &TTraceEdit::Changed, this, &TTraceEditForm::UpdateActions);
  CreateActions();
  CreateMenus();
  CreateToolBarAndScales();
  statusBar()->setSizeGripEnabled(true);
  RestoreProperties();
  // Runs last, since it needs the actions and both sliders and moves the sliders to the scales
  // just restored.
  UpdateActions();
}

// closeEvent removes the window from the tray too, but a window deleted without being closed, as
// OpenFiles does after a failed load, only passes here.
TTraceEditForm::~TTraceEditForm() { RemoveWindowFromTray(this); }

int32_t TTraceEditForm::GetNoOfBases() const {
  const TTraceData* D = FTraceEdit ? FTraceEdit->State().Data() : nullptr;
  return D ? D->NoOfBases : 0;
}

std::string TTraceEditForm::ShownFile() const {
  const TTraceData* D = FTraceEdit->State().Data();
  return D ? D->FileName : std::string();
}

TTrayWindowFacts TTraceEditForm::TrayFacts() const {
  TTrayWindowFacts F;
  F.ClassName = "TTraceEditForm";
  F.Count1 = GetNoOfBases();
  return F;
}

void TTraceEditForm::CreateActions() {
  for (const auto& I : ActionInfos) {
    auto* A = new QAction(QString::fromUtf8(I.Caption), this);
    A->setStatusTip(QString::fromUtf8(I.Hint));
    A->setToolTip(QString::fromUtf8(*I.Hint ? I.Hint : I.Caption));
    if (*I.Shortcut) A->setShortcut(QKeySequence(QString::fromLatin1(I.Shortcut)));
    if (*I.Icon) A->setIcon(QIcon::fromTheme(QString::fromLatin1(I.Icon)));
    FActions[I.Id] = A;
  }
  // The group is exclusive by default, so one width at a time is ticked.
  auto* Line = new QActionGroup(this);
  for (int W = 1; W <= 3; ++W) {
    auto* A = new QAction(QString("%1 pixel%2").arg(W).arg(W > 1 ? "s" : ""), Line);
    A->setCheckable(true);
    A->setData(W);
    connect(A, &QAction::triggered, this, [this, W] { FTraceEdit->SetLineWidth(W); });
  }
  // Any member would do here: the entry only serves to reach the whole group through
  // actionGroup().
  FActions[TTraceAction::LineWidth] = Line->actions().first();
  const auto On = [this](TTraceAction Id, auto&& Fn) { connect(FActions[Id], &QAction::triggered, this, Fn); };
  // The lambdas below keep this reference for the life of the window, so State() must go on
  // returning the same object when LoadFile puts in another read.
  TTraceEditState& S = FTraceEdit->State();
  On(TTraceAction::OpenNewWindow, [] {
    if (auto* W = CreateNewTraceEditorWindow()) W->show();
  });
  On(TTraceAction::Open, [this] { OpenFiles(); });
  On(TTraceAction::Save, [this] { Save(); });
  On(TTraceAction::Print, [this] { Print(); });
  On(TTraceAction::Send, [this] { SendToAlignmentExplorer(); });
  On(TTraceAction::Export, [this] { ExportFasta(); });
  On(TTraceAction::Exit, [this] { close(); });
  On(TTraceAction::FindInFile, [this] { FindInFile(); });
  On(TTraceAction::Blast, [this] { Blast(); });
  // Undo does more than the edits wrapped below: it also refreshes the scroll range and brings the
  // cursor or selection back into view.
  On(TTraceAction::Undo, [this, &S] {
    S.Undo();
    FTraceEdit->UpdateScrollRange();
    FTraceEdit->viewport()->update();
    ScrollToCursor();
    UpdateActions();
  });
  // Wraps a change to the state with the repaint and the UpdateActions call that must follow it,
  // so that Undo, Clear Mask and the status line match the new state.
  const auto Edit = [this](auto&& Fn) {
    return [this, Fn] {
      Fn();
      FTraceEdit->viewport()->update();
      UpdateActions();
    };
  };
  On(TTraceAction::MaskLeft, Edit([&S] { S.MaskLeft(); }));
  On(TTraceAction::MaskRight, Edit([&S] { S.MaskRight(); }));
  On(TTraceAction::ClearMask, Edit([&S] { S.ClearMask(); }));
  On(TTraceAction::Reverse, Edit([&S] { S.ReverseComplement(); }));
  On(TTraceAction::CopyFasta, [&S] { QGuiApplication::clipboard()->setText(QString::fromStdString(S.SequenceClipboardText())); });
  On(TTraceAction::CopyText, [&S] {
    // A selection of one base counts as none here: the text then comes from BasesClipboardText,
    // and from two bases on it is the selection itself.
    const std::string T = S.SelLength() < 2 ? S.BasesClipboardText() : S.SelectionClipboardText();
    QGuiApplication::clipboard()->setText(QString::fromStdString(T));
  });
  On(TTraceAction::CopyImage, [this] { CopyBitmapToClipboard(); });
  On(TTraceAction::Find, [this] { Find(); });
  On(TTraceAction::FindNext, [this] { FindNext(); });
  On(TTraceAction::FindPrev, [this] { FindPrev(); });
  On(TTraceAction::NextN, [this] { NextN(); });
  On(TTraceAction::Font, [this] {
    bool Ok = false;
    const QFont F = GuardedFont(&Ok, FTraceEdit->font(), this);
    // On cancel the current font stays.
    if (Ok) {
      FTraceEdit->setFont(F);
      FTraceEdit->viewport()->update();
    }
  });
  // The control keeps the arrow and letter keys; these work from anywhere in the window.
  for (auto& [Id, A] : FActions) A->setShortcutContext(Qt::WindowShortcut);
}

void TTraceEditForm::CreateMenus() {
  const auto A = [this](TTraceAction Id) { return FActions[Id]; };
  QMenu* Data = menuBar()->addMenu("&Data");
  Data->addActions({A(TTraceAction::OpenNewWindow), A(TTraceAction::Open)});
  Data->addSeparator();
  Data->addActions({A(TTraceAction::Save), A(TTraceAction::Print)});
  // A separate action gives the menu a longer caption than the tool bar has. It passes its click
  // on to the real Send action and copies that one's enabled state whenever it changes, so
  // UpdateActions need not know of it.
  QAction* Send = Data->addAction("Add to Alignment Explorer");
  connect(Send, &QAction::triggered, A(TTraceAction::Send), &QAction::trigger);
  connect(A(TTraceAction::Send), &QAction::changed, Send, [Send, this] { Send->setEnabled(FActions[TTraceAction::Send]->isEnabled()); });
  Data->addAction(A(TTraceAction::Export));
  Data->addSeparator();
  Data->addAction(A(TTraceAction::Exit));

  QMenu* Edit = menuBar()->addMenu("&Edit ");
  Edit->addAction(A(TTraceAction::Undo));
  Edit->addSeparator();
  QMenu* Copy = Edit->addMenu("Copy");
  Copy->setToolTip("Copy sequence to Clipboard");
  Copy->addActions({A(TTraceAction::CopyFasta), A(TTraceAction::CopyText)});
  Copy->addSeparator();
  Copy->addAction(A(TTraceAction::CopyImage));
  Edit->addActions({A(TTraceAction::MaskLeft), A(TTraceAction::MaskRight)});
  Edit->addSeparator();
  Edit->addAction(A(TTraceAction::Reverse));

  QMenu* Search = menuBar()->addMenu("&Search");
  Search->addActions({A(TTraceAction::Find), A(TTraceAction::FindNext), A(TTraceAction::FindPrev)});
  Search->addSeparator();
  Search->addAction(A(TTraceAction::NextN));
  Search->addSeparator();
  QAction* InFile = Search->addAction("Find in File");
  connect(InFile, &QAction::triggered, A(TTraceAction::FindInFile), &QAction::trigger);
  Search->addAction(A(TTraceAction::Blast));

  QMenu* Display = menuBar()->addMenu("D&isplay");
  Display->addAction(A(TTraceAction::Font));
  QMenu* Line = Display->addMenu("Line Width");
  Line->addActions(A(TTraceAction::LineWidth)->actionGroup()->actions());

  QMenu* Windows = menuBar()->addMenu("&Windows");
  // Filled each time the menu is about to open, so nothing has to keep it current in between.
  connect(Windows, &QMenu::aboutToShow, this, [this, Windows] { UpdateMenuForPinupItems(Windows, this); });
  QMenu* Help = menuBar()->addMenu("&Help ");
  connect(Help->addAction("&Contents"), &QAction::triggered, this, [] { Dialogs().ShowHelpContext(HelpContext); });
}

void TTraceEditForm::CreateToolBarAndScales() {
  QToolBar* Bar = addToolBar("Trace");
  Bar->setObjectName("TraceToolBar");
  Bar->setMovable(false);
  Bar->setIconSize(QSize(22, 22));
  for (TTraceAction Id : {TTraceAction::OpenNewWindow, TTraceAction::Open, TTraceAction::Save, TTraceAction::Print,
                          TTraceAction::Send})
    Bar->addAction(FActions[Id]);
  Bar->addSeparator();
  for (TTraceAction Id : {TTraceAction::Undo, TTraceAction::MaskLeft, TTraceAction::MaskRight, TTraceAction::Reverse})
    Bar->addAction(FActions[Id]);
  Bar->addSeparator();
  for (TTraceAction Id : {TTraceAction::Find, TTraceAction::FindNext, TTraceAction::FindPrev, TTraceAction::NextN})
    Bar->addAction(FActions[Id]);
  Bar->addSeparator();
  Bar->addActions({FActions[TTraceAction::FindInFile], FActions[TTraceAction::Blast]});
  // The stretching empty widget pushes the wave length slider to the right end of the bar.
  auto* Spacer = new QWidget(Bar);
  Spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  Bar->addWidget(Spacer);
  FHorzTrackBar = new QSlider(Qt::Horizontal, Bar);
  FHorzTrackBar->setObjectName("HorzTrackBar");
  FHorzTrackBar->setRange(1, 10);
  // Position 4 stands for scale 1.0 (4 * 0.25). The value is set before the signal is connected,
  // so OnHorzTrackBar does not run while the window is still being built.
  FHorzTrackBar->setValue(4);
  FHorzTrackBar->setFixedWidth(130);
  FHorzTrackBar->setToolTip("Control wave length");
  // Without focus the slider cannot take the arrow keys away from the trace.
  FHorzTrackBar->setFocusPolicy(Qt::NoFocus);
  Bar->addWidget(FHorzTrackBar);
  connect(FHorzTrackBar, &QSlider::valueChanged, this, &TTraceEditForm::OnHorzTrackBar);

  auto* Centre = new QWidget(this);
  auto* Row = new QHBoxLayout(Centre);
  Row->setContentsMargins(0, 0, 0, 0);
  Row->setSpacing(0);
  Row->addWidget(FTraceEdit, 1);
  FVertTrackBar = new QSlider(Qt::Vertical, Centre);
  FVertTrackBar->setObjectName("VertTrackBar");
  FVertTrackBar->setRange(1, 10);
  // A vertical slider normally has its minimum at the bottom. Inverted, position 1, which means
  // scale 5.0, is at the top, so moving the handle up makes the waves taller.
  FVertTrackBar->setInvertedAppearance(true);
  // Position 9 stands for scale 1.0, as (11 - 9) * 0.5 is 1.0.
  FVertTrackBar->setValue(9);
  FVertTrackBar->setTickPosition(QSlider::TicksLeft);
  FVertTrackBar->setToolTip("Control wave height");
  FVertTrackBar->setFocusPolicy(Qt::NoFocus);
  FVertTrackBar->setMaximumHeight(151);
  Row->addWidget(FVertTrackBar, 0, Qt::AlignTop);
  setCentralWidget(Centre);
  connect(FVertTrackBar, &QSlider::valueChanged, this, &TTraceEditForm::OnVertTrackBar);
}

// Brings everything the window shows about the state up to date. Code that changes the state, the
// line width or FFindString has to call it or cause a signal that does. It needs the sliders, so
// it cannot run before CreateToolBarAndScales.
void TTraceEditForm::UpdateActions() {
  const TTraceEditState& S = FTraceEdit->State();
  for (auto& [Id, A] : FActions)
    if (Id != TTraceAction::LineWidth) A->setEnabled(TraceActionEnabled(Id, S, FFindString));
  for (QAction* A : FActions[TTraceAction::LineWidth]->actionGroup()->actions()) {
    A->setEnabled(!S.Empty());
    // setChecked does not emit triggered, so ticking the current width here does not call
    // SetLineWidth again.
    A->setChecked(A->data().toInt() == FTraceEdit->LineWidth());
  }
  FHorzTrackBar->setEnabled(!S.Empty());
  FVertTrackBar->setEnabled(!S.Empty());
  // The sliders have fewer steps than the scales have values, so their signals are held back here.
  // Scale 1.2 shows as position 4, but OnHorzTrackBar rounds 4.8 to 5, sees a difference and would
  // set the scale to 1.0.
  const QSignalBlocker B1(FHorzTrackBar), B2(FVertTrackBar);
  FHorzTrackBar->setValue(HorzTrackBarPosition(S.HorzScale()));
  FVertTrackBar->setValue(VertTrackBarPosition(S.VertScale()));
  // Unmasked bases lie strictly between the two masks: LeftMask 20 and RightMask 481 leave 460.
  // The count stops at 0 when the masks meet or cross.
  if (const TTraceData* D = S.Data())
    statusBar()->showMessage(QString("%1: %2 bases, %3 unmasked%4")
                                 .arg(QString::fromStdString(D->SampleName))
                                 .arg(D->NoOfBases)
                                 .arg(std::max(D->RightMask - D->LeftMask - 1, 0))
                                 .arg(S.Modified() ? " (modified)" : ""));
}

void TTraceEditForm::OnHorzTrackBar(int Position) {
  const TTraceEditState& S = FTraceEdit->State();
  // Nothing to do when the scale already rounds to this position; this keeps an in-between scale
  // from being snapped to a slider step.
  if (Position == static_cast<int>(std::lround(4 * S.HorzScale()))) return;
  const int32_t Width = FTraceEdit->viewport()->width();
  // Worked out before SetHorzScale, because the sum needs the old scale. The result is in pixels
  // of the new scale, so it is applied after the scale has changed.
  const int32_t Offset = HorzOffsetKeepingCentre(Position, FTraceEdit->HorzPosition(), Width, S.HorzScale());
  FTraceEdit->SetHorzScale(HorzScaleForPosition(Position));
  FTraceEdit->SetHorzPosition(Offset);
  FTraceEdit->viewport()->update();
}

// Height does not move samples sideways, so unlike OnHorzTrackBar this leaves the scroll offset
// alone.
void TTraceEditForm::OnVertTrackBar(int Position) {
  if (Position == static_cast<int>(std::lround(11 - 2 * FTraceEdit->State().VertScale()))) return;
  FTraceEdit->SetVertScale(VertScaleForPosition(Position));
}

bool TTraceEditForm::LoadFile(const std::string& Path) {
  // The file is read into a fresh object, so a bad file leaves the read on show untouched. A false
  // result is reported here, while an exception goes on to the caller, which reports it itself.
  auto Read = std::make_unique<TTraceData>();
  if (!Read->LoadFromFile(Path)) {
    Dialogs().ShowMessage(InvalidFormatMessage(Path));
    return false;
  }
  // The widget takes over the read; Read is empty from here on.
  FTraceEdit->SetData(std::move(Read));
  SetCaption();
  UpdateActions();
  return true;
}

void TTraceEditForm::SetCaption() {
  const TTraceData* D = FTraceEdit->State().Data();
  if (!D || D->FileName.empty()) return;
  setWindowTitle(QString::fromStdString("TraceEditor (" + ExtractFileName(D->FileName) + ")"));
  // The next Open dialog starts in the folder of the read now shown, and StoreProperties keeps
  // that folder for later windows.
  FOpenFolder = ExtractFilePath(D->FileName);
}

void TTraceEditForm::ScrollToCursor() {
  const int32_t Target =
      ScrollTargetForCursor(FTraceEdit->State(), FTraceEdit->HorzPosition(), FTraceEdit->viewport()->width());
  // A target of -1 means the view can stay where it is. Others, which can be negative near the
  // start of the trace, go to SetHorzPosition.
  if (Target != -1 || FTraceEdit->State().HasSelection()) {
    if (Target != -1) FTraceEdit->SetHorzPosition(Target);
  }
}

// Loads the chosen files one by one and goes on after a failure, so one bad file does not stop the
// rest. With three files, the first two get new windows and the third goes into this one. A
// cancelled dialog gives an empty list, and nothing happens.
void TTraceEditForm::OpenFiles() {
  const std::vector<std::string> Files = FileDialogs().OpenFileNames({"Open", OpenFilter, FOpenFolder, "", "", 1, false});
  // Every file but the last opens in a window of its own; the last replaces this window's read.
  for (size_t K = 0; K < Files.size(); ++K) {
    const std::string& File = Files[K];
    const bool Last = K + 1 == Files.size();
    TTraceEditForm* Target = Last ? this : new TTraceEditForm();
    try {
      if (Target->LoadFile(File)) {
        if (Target->isMinimized()) Target->showNormal();
        Target->show();
        continue;
      }
    } catch (const std::exception& E) {
      Dialogs().ShowMessage(InvalidFormatMessage(File) + "\n" + UserErrorText(E));
    }
    // Reached only when the load failed. The new window was never shown or closed, so it would not
    // delete itself.
    if (!Last) delete Target;
  }
}

void TTraceEditForm::Save() {
  TTraceEditState& S = FTraceEdit->State();
  if (S.Empty()) return;
  const std::string Proposed = ProposedTraceFileName(*S.Data(), FSaveFolder, ".scf");
  // The dialog starts where the read lies (the proposed name carries the
  // folder, but a dialog takes only its name part).
  const std::string File = FileDialogs().SaveFileName(
      {"Save", SaveFilter, TraceDialogFolder(*S.Data(), FSaveFolder), Proposed, "scf", 1, true});
  if (File.empty()) return;
  try {
    S.SaveToFile(File);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(UserErrorText(E, "Could not save the trace file"));
    return;
  }
  // The folder and title change only after a successful write, so a failed save does not alter
  // where the next dialog starts.
  FSaveFolder = ExtractFilePath(File);
  setWindowTitle(QString::fromStdString("TraceEdit (" + ExtractFileName(File) + ")"));
  UpdateActions();
}

void TTraceEditForm::ExportFasta() {
  TTraceEditState& S = FTraceEdit->State();
  if (S.Empty()) return;
  // Exports remember their folder apart from saves, so using one dialog does not move the other.
  const std::string Proposed = ProposedTraceFileName(*S.Data(), FExportFolder, ".fas");
  const std::string File =
      FileDialogs().SaveFileName({"Export FASTA File", ExportFilter, TraceDialogFolder(*S.Data(), FExportFolder),
                                  Proposed, "fas", 1, true});
  if (File.empty()) return;
  try {
    S.ExportToFastaFile(File);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(UserErrorText(E, "Could not export the sequence as FASTA"));
    return;
  }
  FExportFolder = ExtractFilePath(File);
  UpdateActions();
}

void TTraceEditForm::ShowNotFound() const { Dialogs().ShowMessage(NotFound); }

void TTraceEditForm::Find() {
  TTraceEditState& S = FTraceEdit->State();
  // A selection of two or more bases becomes the proposed query and replaces the last one, even if
  // the dialog is then cancelled.
  if (S.HasSelection() && S.SelLength() > 1) FFindString = S.SelectedSequence();
  // The dialog edits a copy, so text typed before a cancel is dropped.
  std::string Query = FFindString;
  if (!FileDialogs().InputQuery("Find", "Enter the sequence to search", Query)) return;
  FFindString = Query;
  if (S.Find(Query))
    ScrollToCursor();
  else
    ShowNotFound();
  // Needed even when nothing was found: Find Next and Find Previous are enabled by FFindString
  // being non-empty.
  UpdateActions();
}

void TTraceEditForm::FindNext() {
  if (FTraceEdit->State().FindNext(FFindString))
    ScrollToCursor();
  else
    ShowNotFound();
}

void TTraceEditForm::FindPrev() {
  if (FTraceEdit->State().FindPrev(FFindString))
    ScrollToCursor();
  else
    ShowNotFound();
}

void TTraceEditForm::NextN() {
  // Leaves FFindString alone, so Find Next still looks for the user's own query. When there is no
  // further N, nothing moves and no message appears.
  if (FTraceEdit->State().FindNext("N")) ScrollToCursor();
}

void TTraceEditForm::FindInFile() {
  // Taken from this window's selection, since the search itself runs in the new window.
  const std::string Query = FTraceEdit->State().SelectedSequence();
  TTraceEditForm* W = CreateNewTraceEditorWindow();
  if (!W) return;
  // frameGeometry takes in the title bar and borders, so the new window starts just below this one
  // and both can be compared.
  W->move(x(), frameGeometry().bottom() + 1);
  W->show();
  W->SetFindString(Query);
  // Find still asks the user, with Query already filled in.
  W->Find();
}

void TTraceEditForm::SendToAlignmentExplorer() {
  const TTraceData* D = FTraceEdit->State().Data();
  if (!D) return;
  auto Seq = std::make_unique<TSequence>();
  Seq->SeqName = D->SampleName;
  // Masked ends are left out; only the bases between the masks reach the alignment.
  Seq->SetSeqData(D->GetUnmaskedBases());
  Seq->TraceFileName = D->FileName;
  TAlignEditMainForm* Explorer = FindAlignmentEditorWindow(false);
  // Seq is still owned here, so leaving early, at this point or on Cancel below, frees it and adds
  // nothing.
  if (!Explorer) return;
  // Done before the IsDNA question and the append, so that both see the page this leaves open.
  if (Explorer->OnTranslatedPage()) Explorer->ActionTranslateExecute();
  if (!Explorer->IsDNA() &&
      Dialogs().MessageDlg("You are inserting DNA data in protein data.", TMsgDlgType::mtWarning, {mbCancel, mbIgnore},
                           0) == mrCancel)
    return;
  TSequenceList List;
  List.Add(std::move(Seq));
  Explorer->AppendSequences(List);
  Explorer->InitForm();
  if (Explorer->isMinimized()) Explorer->showNormal();
  Explorer->show();
  // Showing the explorer may put it in front; this asks for the trace window to be active again
  // before the message appears.
  activateWindow();
  Dialogs().MessageDlg("Sequence data added to AlnExplorer successfully.", TMsgDlgType::mtInformation, {mbOK}, 0);
}

void TTraceEditForm::Blast() {
  const TTraceEditState& S = FTraceEdit->State();
  if (S.Empty()) return;
  // As with Plain Text, fewer than two selected bases means the query comes from
  // BasesClipboardText instead of the selection.
  const std::string Query = S.SelLength() < 2 ? S.BasesClipboardText() : S.SelectedSequence();
  if (TZovaBrowserFrm* B = CreateNewChromiumBrowserWindow(bmBrowser, nullptr, false)) B->Blast(Query, true);
}

void TTraceEditForm::CopyBitmapToClipboard() {
  QImage Image(FTraceEdit->viewport()->size(), QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it must be filled before drawing.
  Image.fill(Qt::white);
  QPainter P(&Image);
  const int32_t Left = FTraceEdit->HorzPosition();
  FTraceEdit->DrawTraceData(P, Left, Left + FTraceEdit->viewport()->width(), 0, 0);
  // The painter must be finished before the image is handed on.
  P.end();
  QGuiApplication::clipboard()->setImage(Image);
}

// Prints the trace as a stack of rows, each a slice drawn by the same DrawTraceData that paints
// the screen. Sizes are worked out in screen pixels, and the painter's scale turns them into
// printer dots. A read with no bases prints nothing.
void TTraceEditForm::PrintTo(QPrinter& Printer) {
  const TTraceEditState& S = FTraceEdit->State();
  const TTraceData* D = S.Data();
  if (!D || D->NoOfBases == 0) return;
  // The unmasked range, in rows as wide as the page holds at screen scale.
  const auto Mid = [&](int32_t A, int32_t B) { return (S.BaseX(A) + S.BaseX(B)) / 2; };
  // LeftMask 20 masks indexes 0 to 19, so the cut falls between 19 and 20. With no left mask,
  // printing starts at pixel 0; the upper bound keeps the second index within the read.
  const int32_t X0 = D->LeftMask > 0 && D->LeftMask < D->NoOfBases ? Mid(D->LeftMask - 1, D->LeftMask) : 0;
  // RightMask counts from 1: 481 makes index 480 the first masked base, and the cut falls between
  // 479 and 480. With no right mask, the end is the last sample at the current scale. The test for
  // 2 keeps the first index from going below 0.
  const int32_t X1 = D->RightMask <= D->NoOfBases && D->RightMask >= 2 ? Mid(D->RightMask - 2, D->RightMask - 1)
                                                                        : static_cast<int32_t>((D->Width - 1) * S.HorzScale());
  const int32_t RowH = FTraceEdit->viewport()->height() + FTraceEdit->RowHeight();
  const QRectF Page = Printer.pageRect(QPrinter::DevicePixel);
  // At 1200 dots per inch this is 12.5, so a page 9600 dots wide holds rows of 768 pixels.
  const double Dots = Printer.resolution() / 96.0;  // printer dots per screen pixel
  // The lower bound also keeps the row loop moving forward, as Left grows by RowW.
  const int32_t RowW = std::max(static_cast<int32_t>(Page.width() / Dots), 100);
  QPainter P;
  if (!P.begin(&Printer)) throw EZovaError("The printer could not be started");
  P.scale(Dots, Dots);
  const int32_t F = FTraceEdit->RowHeight();
  P.setFont(FTraceEdit->font());
  P.drawText(4 * F, F, QString::fromStdString("Sample: " + D->SampleName + "    File: " + D->FileName));
  int32_t Y = 2 * F;
  // Room for the heading, 2 * F, is taken off for all pages. With 1056 pixels of height, F 16 and
  // RowH 236, 1024 / 236 gives 4 rows. At least 1 is needed, since the loop takes a remainder by
  // this number.
  const int32_t RowsPerPage = std::max(static_cast<int32_t>((Page.height() / Dots - 2 * F) / RowH), 1);
  int32_t Row = 0;
  for (int32_t Left = X0; Left < X1; Left += RowW) {
    // With 4 rows a page, new pages start before rows 4 and 8; testing Row > 0 avoids an empty
    // first page. Later pages have no heading, so Y starts again at 0.
    if (Row > 0 && Row % RowsPerPage == 0) {
      Printer.newPage();
      Y = 0;
    }
    // Rows meet without overlap: for 0 to 2000 with RowW 768 they are 0 to 767, 768 to 1535 and
    // 1536 to 2000.
    FTraceEdit->DrawTraceData(P, Left, std::min(Left + RowW - 1, X1), 0, Y);
    Y += RowH;
    ++Row;
  }
  P.end();
}

void TTraceEditForm::Print() {
  QPrinter Printer(QPrinter::HighResolution);
  TCommandDialog<QPrintDialog> Dlg(&Printer, this);
  if (!Dlg.Answered()) return;
  // PrintTo throws when the printer cannot be started; caught here, that becomes a message and
  // does not leave the command handler.
  try {
    PrintTo(Printer);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when printing: ") + UserErrorText(E));
  }
}

void TTraceEditForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  PlaceNewWindow(*this);
  AddWindowToTray(this);
}

// Returns true when the window may close: there is nothing unsaved, the user chose No, or the save
// went through. No drops the edits without further question.
bool TTraceEditForm::AskToClose() {
  if (!FTraceEdit->State().Modified()) return true;
  // Asked at a quit from the main window, with several traces open: the
  // question names this window's file and belongs to this window, so that
  // it stands over it rather than over the window the user quit from.
  const TDialogOwnerScope Owner(this);
  const std::string File = ShownFile();
  const std::string Which = File.empty() ? std::string() : " (" + ExtractFileName(File) + ")";
  const TModalResult Answer =
      Dialogs().MessageDlg("Closing Trace Editor" + Which + ". Do you wish to save the data to file?",
                           TMsgDlgType::mtConfirmation, {mbYes, mbNo, mbCancel}, 0);
  if (Answer == mrCancel) return false;
  if (Answer == mrYes) {
    Save();
    // A save that was cancelled or failed keeps the window and its edits.
    if (FTraceEdit->State().Modified()) return false;
  }
  return true;
}

bool TTraceEditForm::AskForQuit() { return AskToClose(); }

void TTraceEditForm::CloseAfterQuitAnswers() {
  // Makes closeEvent skip its question, so the user is not asked twice. Call this only after
  // AskForQuit returned true, or unsaved edits are lost without a word.
  FQuitAnswered = true;
  close();
}

void TTraceEditForm::closeEvent(QCloseEvent* Event) {
  if (!FQuitAnswered && !AskToClose()) return Event->ignore();
  // Settings are stored only once the close is certain, while the widget they are read from still
  // exists. With several windows open, the one closed last leaves its values.
  StoreProperties();
  RemoveWindowFromTray(this);
  Event->accept();
}

// Reads what StoreProperties wrote; the keys in both must match. It sets values on the widget
// only, so the constructor calls UpdateActions afterwards to move the sliders.
void TTraceEditForm::RestoreProperties() {
  TFormProperties P(Section);
  FOpenFolder = P.Value("OpenDlg.InitialDir").toString().toStdString();
  FSaveFolder = P.Value("SaveDlg.InitialDir").toString().toStdString();
  FExportFolder = P.Value("ExportDlg.InitialDir").toString().toStdString();
  FTraceEdit->setFont(P.FontValue("TraceEdit.Font", FTraceEdit->font()));
  // Only widths 1 to 3 have a menu entry, so a stored 7 becomes 3 and a 0 becomes 1.
  FTraceEdit->SetLineWidth(std::clamp(P.Value("TraceEdit.LineWidth", 1).toInt(), 1, 3));
  FTraceEdit->SetHorzScale(P.Value("TraceEdit.HorzScale", 1.0).toDouble());
  FTraceEdit->SetVertScale(P.Value("TraceEdit.VertScale", 1.0).toDouble());
  const QColor Mask(P.Value("TraceEdit.MaskColor", "#c0c0c0").toString());
  // A stored text that is not a colour leaves the widget's own mask colour in place.
  if (Mask.isValid()) FTraceEdit->SetMaskColor(Mask);
}

void TTraceEditForm::StoreProperties() {
  TFormProperties P(Section);
  P.SetValue("OpenDlg.InitialDir", QString::fromStdString(FOpenFolder));
  P.SetValue("SaveDlg.InitialDir", QString::fromStdString(FSaveFolder));
  P.SetValue("ExportDlg.InitialDir", QString::fromStdString(FExportFolder));
  P.SetFontValue("TraceEdit.Font", FTraceEdit->font());
  P.SetValue("TraceEdit.LineWidth", FTraceEdit->LineWidth());
  P.SetValue("TraceEdit.HorzScale", FTraceEdit->State().HorzScale());
  P.SetValue("TraceEdit.VertScale", FTraceEdit->State().VertScale());
  P.SetValue("TraceEdit.MaskColor", FTraceEdit->MaskColor().name());
  P.Sync();
}

// Returns a window that holds a read, or null when the dialog was cancelled or the last chosen
// file failed. Other chosen files may still have opened in windows of their own. The caller must
// show the returned window.
TTraceEditForm* CreateNewTraceEditorWindow() {
  auto* W = new TTraceEditForm();
  W->OpenFiles();
  if (W->GetNoOfBases() > 0 || !W->TraceEdit()->State().Empty()) return W;
  delete W;
  return nullptr;
}

// An empty path, a missing file or a folder leads to the Open dialog instead of an error. As
// above, the window comes back not yet shown.
TTraceEditForm* OpenFileInNewTraceEditorWindow(const std::string& File) {
  if (File.empty() || !FileExistsNotDir(File)) return CreateNewTraceEditorWindow();
  auto* W = new TTraceEditForm();
  try {
    W->LoadFile(File);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(InvalidFormatMessage(File) + "\n" + UserErrorText(E));
  }
  // Covers both ways a load can fail, a false result and an exception, since neither leaves a read
  // in the new window.
  if (W->TraceEdit()->State().Empty()) {
    delete W;
    return nullptr;
  }
  return W;
}

}  // namespace zova
