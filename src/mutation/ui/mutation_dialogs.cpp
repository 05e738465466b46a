/*
 * Holds three small dialogs and a helper that shows a message list. The welcome form asks how
 * variants will be given and passes control to the explorer window, which it creates when needed
 * under its own parent. The search dialog only collects a term that its caller reads from Edit1.
 * The message dialog takes text through AddLines and resizes itself to fit; ShowQuenbyMessages
 * drives it, or hands the text to the recorder when dialogs are being recorded.
 */
#include "mutation/ui/mutation_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "mutation/ui/mutation_explorer_form.h"
#include "platform/dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"

namespace zova {

// ---- TMdWelcomeForm ----

const char* TMdWelcomeForm::WizardHelp() {
  return "The wizard system allows you to first search for a gene by name, product, or RefSeq Id (mRNA Id or "
         "peptide Id) and then select an amino acid position and mutation(s) of interest using a graphical alignment "
         "explorer.";
}

const char* TMdWelcomeForm::FileHelp() {
  return "When specifying mutations via text file, coordinate information for each variant of interest should be "
         "specified on its own line using the following format:\n\n      Peptide_Id  Amino_acid_Position  "
         "Mutant_Amino_Acid\n\nfor example:\n\n      NP_000252   76   K";
}

TMdWelcomeForm::TMdWelcomeForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName("MdWelcomeForm");
  setWindowTitle("Select Run Mode");
  // The first question of the diagnosis: F1 opens the explorer's page.
  SetHelpPage(this, 3096);
  // CustomizeWindowHint with only the title hint leaves the title bar without a close button, so
  // the buttons inside are the visible ways out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setStyleSheet("QDialog { background: white; }");
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(
      "Do you wish to specify coordinate information for variants of interest using the search wizard or a text "
      "file?");
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  auto* buttons = new QHBoxLayout;
  // Builds one column: a button bound to a named action, with a flat help button beneath it. Slot
  // is a generic parameter, so a member function pointer can be passed straight to connect.
  auto addChoice = [&](const char* Caption, const char* Help, const char* Name, auto Slot) {
    auto* column = new QVBoxLayout;
    auto* action = new QAction(Caption, this);
    action->setObjectName(Name);
    action->setToolTip(Help);
    connect(action, &QAction::triggered, this, Slot);
    auto* b = new QToolButton;
    b->setDefaultAction(action);
    b->setMinimumSize(90, 30);
    column->addWidget(b);
    auto* what = new QPushButton("What's This?");
    what->setFlat(true);
    what->setStyleSheet("color: rgb(0, 0, 255);");
    // The help text is copied into a string that the lambda captures by value, since the click
    // comes long after this helper has returned.
    const std::string help = Help;
    connect(what, &QPushButton::clicked, this, [help] { Dialogs().ShowMessage(help); });
    column->addWidget(what);
    buttons->addLayout(column);
  };
  addChoice("&Wizard...", WizardHelp(), "WizardAction", &TMdWelcomeForm::DoInteractiveButtonClick);
  addChoice("&File...", FileHelp(), "FileAction", &TMdWelcomeForm::LoadFileButtonClick);
  auto* cancel = new QToolButton;
  auto* cancelAction = new QAction("Cancel", this);
  cancelAction->setObjectName("CancelAction");
  connect(cancelAction, &QAction::triggered, this, &QDialog::reject);
  cancel->setDefaultAction(cancelAction);
  cancel->setMinimumSize(90, 30);
  buttons->addWidget(cancel, 0, Qt::AlignTop);
  layout->addLayout(buttons);
  resize(288, 160);
}

// Brings up the explorer on its gene search page. The minimized state is cleared first, because
// show alone would leave a minimized window in the task bar. The explorer belongs to this dialog's
// parent, so it outlives the dialog.
void TMdWelcomeForm::DoInteractiveButtonClick() {
  TMutationExplorerForm* w = MutationExplorerForm(parentWidget(), true);
  w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  w->GeneSearchActionExecute();
  w->show();
  w->raise();
  w->SearchEdit()->setFocus();
  reject();
}

void TMdWelcomeForm::LoadFileButtonClick() {
  TMutationExplorerForm* w = MutationExplorerForm(parentWidget(), true);
  // The explorer shows itself once every reply of the query is handled.
  w->PageControl()->setTabVisible(0, false);
  w->PageControl()->setCurrentIndex(1);
  // Closes this dialog before the import starts, so the file chooser does not open on top of it.
  reject();
  w->ImportQueryDataFileActionExecute();
}

// ---- TQuenbySearchDlg ----

TQuenbySearchDlg::TQuenbySearchDlg(QWidget* Owner) : QDialog(Owner) {
  setObjectName("QuenbySearchDlg");
  setWindowTitle("ZOVA-MD Search Dialog");
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Search For"));
  Edit1 = new QLineEdit;
  Edit1->setObjectName("Edit1");
  row->addWidget(Edit1);
  layout->addLayout(row);
  auto* box = new QDialogButtonBox;
  box->addButton("Search", QDialogButtonBox::AcceptRole)->setDefault(true);
  box->addButton("Cancel", QDialogButtonBox::RejectRole);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);
  resize(262, 74);
}

// The explorer keeps one instance and shows it again for each search. The former term is therefore
// still there, and selecting it lets typing replace it while Enter repeats it.
void TQuenbySearchDlg::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (!Edit1->text().isEmpty()) Edit1->selectAll();
  Edit1->setFocus();
}

// ---- TQuenbyMessageDlg ----

TQuenbyMessageDlg::TQuenbyMessageDlg(QWidget* Owner) : QDialog(Owner) {
  setObjectName("QuenbyMessageDlg");
  setWindowTitle("ZOVA-MD: Messages");
  auto* layout = new QVBoxLayout(this);
  Memo1 = new QPlainTextEdit;
  Memo1->setObjectName("Memo1");
  Memo1->setFrameShape(QFrame::NoFrame);
  // A line wider than the screen allows wraps rather than running past the
  // dialog's edge.
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setPlainText("");
  layout->addWidget(Memo1, 1);
  auto* close = new QPushButton("Close");
  // Escape acts as a click on Close, so it ends the dialog as accepted rather than through the
  // usual rejection.
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  close->setMinimumSize(115, 30);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(close, 0, Qt::AlignHCenter);
  resize(401, 299);
}

void TQuenbyMessageDlg::AddLines(const std::string& Text) {
  Memo1->appendPlainText(ToQString(Text));
  FitToText();
}

// Measures the text in the memo's font, adds the space taken by margins, scroll bar and button,
// and limits the result to the screen. It runs after each AddLines, since the size depends on the
// whole text.
void TQuenbyMessageDlg::FitToText() {
  // Wide enough for the longest line and tall enough for all of them, as
  // far as the screen allows.
  const QFontMetrics fm(Memo1->font());
  int longest = 0;
  const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
  for (const QString& line : lines) longest = std::max(longest, fm.horizontalAdvance(line));
  const QMargins m = layout()->contentsMargins();
  // Frame and document margin count once per side. With no frame and a document margin of 4 this
  // gives 2 * (0 + 4) + 8 = 16.
  const int text = 2 * (Memo1->frameWidth() + static_cast<int>(Memo1->document()->documentMargin())) + 8;
  const int chrome = m.left() + m.right() + text + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int textHeight = static_cast<int>(lines.size()) * fm.lineSpacing();
  // The 30 matches the minimum height of the Close button set in the constructor and has to change
  // along with it.
  const int heightChrome = m.top() + m.bottom() + layout()->spacing() + 30 + text;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect avail = s ? s->availableGeometry() : QRect(0, 0, 1600, 1000);
  resize(std::clamp(longest + chrome, 401, avail.width() * 9 / 10),
         std::clamp(textHeight + heightChrome, 299, avail.height() * 8 / 10));
}

void ShowQuenbyMessages(QWidget* Owner, const std::string& Text) {
  // Where the dialogs are recorded (tests, scripted runs) the text is a message like any other.
  if (dynamic_cast<TRecordingDialogs*>(&Dialogs())) {
    Dialogs().ShowMessage(Text, "ZOVA-MD: Messages");
    return;
  }
  TCommandDialog<TQuenbyMessageDlg> dlg(Owner);
  dlg->AddLines(Text);
  static_cast<void>(dlg.Run());  // messages only; nothing follows them
}

}  // namespace zova
