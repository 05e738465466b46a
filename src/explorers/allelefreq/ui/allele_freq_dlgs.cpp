/*
 * Builds the option dialogs and the report window that the allele-frequency explorer shows around
 * its analyses. Each option dialog loads its ticks from a settings record that outlives it, and OK
 * writes them back before accepting, so a cancelled dialog leaves the record as it was. A caller
 * that knows the data lacks genotype frequencies or has a single population should say so through
 * the SetHas methods before reading Choices(), because disabled boxes are left out there. The
 * report window holds its text only in the editor, and saving, copying and printing all start from
 * that one document.
 */
#include "explorers/allelefreq/ui/allele_freq_dlgs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "common/string_utils.h"
#include "common/version.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/replace_file.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/qt_dialog_buttons.h"

namespace zova {

namespace {

QString Q(const std::string& Text) { return QString::fromStdString(Text); }

// Parent owns the new box through Qt, so nothing here deletes it. An ampersand in Caption marks
// the keyboard mnemonic and is not shown as a character. Name becomes the object name, which is
// how findChild can reach the box from outside.
QCheckBox* AddBox(QWidget* Parent, QVBoxLayout* Layout, const char* Caption, const char* Name, bool Checked) {
  auto* box = new QCheckBox(QString::fromUtf8(Caption), Parent);
  box->setObjectName(QString::fromLatin1(Name));
  box->setChecked(Checked);
  Layout->addWidget(box);
  return box;
}

// A tick alone is not enough: a box disabled for lack of data keeps its tick on screen but must
// not request its part of the report. For example, a remembered tick on ObsHChkBx reads as false
// here after SetHasGenotypeFreq(false).
bool Chosen(const QCheckBox* Box) { return Box->isChecked() && Box->isEnabled(); }

// Cancel and OK centred at the foot of an option dialog.
void AddCancelOk(QDialog* Dialog, QVBoxLayout* Layout, QAction*& Ok, QAction*& Cancel, bool OkShortcut) {
  // Cancel is wired to reject here, while OK is left unconnected so that each dialog can attach
  // its own OkClick, which has to store the settings before it accepts.
  const TDialogButtons buttons = AddCancelOkRow(Dialog, Layout);
  Ok = buttons.OkAction;
  Cancel = buttons.CancelAction;
  // An empty key sequence removes whatever shortcut the shared row gave OK; the action can still
  // be triggered by its button.
  if (!OkShortcut) Ok->setShortcut(QKeySequence());
  QObject::connect(Cancel, &QAction::triggered, Dialog, &QDialog::reject);
}

// A plain-text view with a gutter of line numbers.
class TReportTextView : public QPlainTextEdit {
 public:
  // The gutter is a child widget of the view, painted beside the text and not part of it, so the
  // numbers never enter Text(), the clipboard, a saved file or a printout. NoWrap keeps one report
  // line on one screen row, which also keeps table columns aligned in the monospaced font.
  explicit TReportTextView(QWidget* Parent) : QPlainTextEdit(Parent), FGutter(new TGutter(this)) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    // The margin depends on how many digits the last line number has, so it is worked out again
    // whenever the number of lines changes.
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateMargin(); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& Rect, int Dy) {
      // A non-zero Dy means the text moved vertically, so the gutter pixels are shifted by the
      // same amount to stay level with it. Otherwise only the strip beside the repainted rectangle
      // is refreshed.
      if (Dy)
        FGutter->scroll(0, Dy);
      else
        FGutter->update(0, Rect.y(), FGutter->width(), Rect.height());
    });
    UpdateMargin();
  }
  // Gives the width of the largest line number plus 8 pixels of padding. With 120 lines there are
  // 3 digits, so at 7 pixels a digit the gutter is 8 + 21 = 29 pixels wide. An empty document
  // still gets room for one digit.
  int GutterWidth() const {
    const int digits = QString::number(std::max(1, blockCount())).size();
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
  }

 protected:
  void resizeEvent(QResizeEvent* Event) override {
    // The base class lays out the viewport first; the gutter is then placed over the left strip
    // that UpdateMargin keeps free of text, at the full height of the contents.
    QPlainTextEdit::resizeEvent(Event);
    const QRect r = contentsRect();
    FGutter->setGeometry(QRect(r.left(), r.top(), GutterWidth(), r.height()));
  }

 private:
  // Passes its painting back to the view, because the block geometry functions needed to line up
  // the numbers are protected members of QPlainTextEdit and cannot be called from an unrelated
  // widget.
  class TGutter : public QWidget {
   public:
    explicit TGutter(TReportTextView* View) : QWidget(View), FView(View) {}
    QSize sizeHint() const override { return {FView->GutterWidth(), 0}; }

   protected:
    void paintEvent(QPaintEvent* Event) override { FView->PaintGutter(Event->rect()); }

   private:
    TReportTextView* FView;
  };
  // Reserves the left strip for the gutter; without it the viewport would start at the edge and
  // the numbers would cover the first characters of each line.
  void UpdateMargin() { setViewportMargins(GutterWidth(), 0, 0, 0); }
  // Only the numbers of the visible lines are drawn.
  void PaintGutter(const QRect& Rect) {
    QPainter painter(FGutter);
    painter.fillRect(Rect, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    // The block's geometry is in document coordinates; adding contentOffset turns it into viewport
    // coordinates, which run level with the gutter's own. From here top is advanced by each
    // block's height instead of being looked up again.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= Rect.bottom()) {
      const int height = qRound(blockBoundingRect(block).height());
      // Blocks that end above the dirty rectangle are stepped over without drawing, and the loop
      // stops at the first one starting below it. Block numbers count from zero, hence the + 1,
      // and the 4 pixels taken off the width keep the digits away from the text.
      if (block.isVisible() && top + height >= Rect.top())
        painter.drawText(0, top, FGutter->width() - 4, height, Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(block.blockNumber() + 1));
      block = block.next();
      top += height;
    }
  }
  TGutter* FGutter;
};

}  // namespace

// ---- TOneLocusOnePopDlg ----

TOneLocusOnePopDlg::TOneLocusOnePopDlg(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("OneLocusOnePopDlg"));
  setWindowTitle(Q(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Within Population Description of Loci"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Compute for Each Locus (within subpopulations)"), this);
  auto* boxes = new QVBoxLayout(group);
  const TOneLocusOnePopChoices& s = OneLocusOnePopSettings();
  AlleleFreqChkBx = AddBox(group, boxes, "A&llele Frequencies", "AlleleFreqChkBx", s.AlleleFreq);
  ObsHChkBx = AddBox(group, boxes, "Observed &Heterozygosity (ho)", "ObsHChkBx", s.ObsH);
  ExpHChkBx = AddBox(group, boxes, "&Expected Heterozygosity (he)", "ExpHChkBx", s.ExpH);
  FIndexChkBx = AddBox(group, boxes, "&Fixation Index (F)", "FIndexChkBx", s.FIndex);
  HWTestChkBx = AddBox(group, boxes, "Chi-&Square Test for H. W. Genotype Freqs", "HWTestChkBx", s.HWTest);
  MeanAlleleFreqChkBx =
      AddBox(group, boxes, "Mean Allele Frequencies in Subpopulations", "MeanAlleleFreqChkBx", s.MeanAlleleFreq);
  layout->addWidget(group);
  // The signal carries the new state, so ticking the mean box ticks Allele Frequencies and
  // unticking it unticks that box too. The link runs one way only: Allele Frequencies can still be
  // changed by itself. It is made after the remembered states are loaded, so loading them does not
  // move the other box.
  connect(MeanAlleleFreqChkBx, &QCheckBox::toggled, AlleleFreqChkBx, &QCheckBox::setChecked);
  AddCancelOk(this, layout, OkAction, CancelAction, false);
  connect(OkAction, &QAction::triggered, this, [this] { OkClick(); });
}

// Disables the boxes whose figures need genotype counts, not just allele frequencies. Their ticks
// are left alone, so they reappear unchanged when the boxes are enabled again.
void TOneLocusOnePopDlg::SetHasGenotypeFreq(bool Value) {
  ObsHChkBx->setEnabled(Value);
  FIndexChkBx->setEnabled(Value);
  HWTestChkBx->setEnabled(Value);
}

void TOneLocusOnePopDlg::SetHasMultiplePops(bool Value) { MeanAlleleFreqChkBx->setEnabled(Value); }
bool TOneLocusOnePopDlg::GetAlleleFreqs() const { return Chosen(AlleleFreqChkBx); }
bool TOneLocusOnePopDlg::GetObsH() const { return Chosen(ObsHChkBx); }
bool TOneLocusOnePopDlg::GetExpH() const { return Chosen(ExpHChkBx); }
bool TOneLocusOnePopDlg::GetFIndex() const { return Chosen(FIndexChkBx); }
bool TOneLocusOnePopDlg::GetHWTest() const { return Chosen(HWTestChkBx); }
bool TOneLocusOnePopDlg::GetMeanAlleleFreq() const { return Chosen(MeanAlleleFreqChkBx); }

TOneLocusOnePopChoices TOneLocusOnePopDlg::Choices() const {
  // The values are matched to the record by position, so their order must follow its fields; a
  // swap between two flags would still compile.
  return {GetAlleleFreqs(), GetObsH(), GetExpH(), GetFIndex(), GetHWTest(), GetMeanAlleleFreq()};
}

void TOneLocusOnePopDlg::OkClick() {
  // Stores the bare ticks and not Choices(), so a box that is disabled for this data set keeps its
  // remembered tick. If Observed Heterozygosity was ticked and the current file has no genotypes,
  // the report omits it, yet the next file with genotypes starts with it ticked.
  OneLocusOnePopSettings() = {AlleleFreqChkBx->isChecked(), ObsHChkBx->isChecked(),   ExpHChkBx->isChecked(),
                              FIndexChkBx->isChecked(),     HWTestChkBx->isChecked(), MeanAlleleFreqChkBx->isChecked()};
  accept();
}

// ---- TOneLocusMultiPopDlg ----

TOneLocusMultiPopDlg::TOneLocusMultiPopDlg(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("OneLocusMultiPopDlg"));
  setWindowTitle(Q(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Among Population Description of Loci"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Compute for Each Locus (among subpopulations)"), this);
  auto* boxes = new QVBoxLayout(group);
  const TOneLocusMultiPopChoices& s = OneLocusMultiPopSettings();
  HoChkBx = AddBox(group, boxes, "Observed Heterozygosities over all subpopulations (ho)", "HoChkBx", s.Ho);
  HsChkBx = AddBox(group, boxes, "Expected Heterozygosities over all subpopulations (hs)", "HsChkBx", s.Hs);
  HtChkBx = AddBox(group, boxes, "Total observed heterozygosity (ht)", "HtChkBx", s.Ht);
  DstChkBx = AddBox(group, boxes, "Average allele differentiation (d'st)", "DstChkBx", s.Dst);
  layout->addWidget(group);
  auto* fGroup = new QGroupBox(QStringLiteral("F-Statistics"), this);
  auto* fBoxes = new QVBoxLayout(fGroup);
  FisChkBx = AddBox(fGroup, fBoxes, "Fis", "FisChkBx", s.Fis);
  FstChkBx = AddBox(fGroup, fBoxes, "Fst", "FstChkBx", s.Fst);
  FitChkBx = AddBox(fGroup, fBoxes, "Fit", "FitChkBx", s.Fit);
  layout->addWidget(fGroup);
  AddCancelOk(this, layout, OkAction, CancelAction, true);
  OkAction->setObjectName(QStringLiteral("Action1"));
  connect(OkAction, &QAction::triggered, this, [this] { OkClick(); });
  SetHasGenotypeFreq(true);
}

// Fis and Fit both compare against observed heterozygosity, so they depend on genotypes just as ho
// does. Fst is built from expected values alone and stays available.
void TOneLocusMultiPopDlg::SetHasGenotypeFreq(bool Value) {
  HoChkBx->setEnabled(Value);
  FisChkBx->setEnabled(Value);
  FitChkBx->setEnabled(Value);
}

bool TOneLocusMultiPopDlg::GetHo() const { return Chosen(HoChkBx); }
// This dialog never disables the Hs, Ht, Dst and Fst boxes, so their ticks are read directly; the
// other three go through Chosen. A box that becomes subject to SetHasGenotypeFreq needs its getter
// changed as well.
bool TOneLocusMultiPopDlg::GetHs() const { return HsChkBx->isChecked(); }
bool TOneLocusMultiPopDlg::GetHt() const { return HtChkBx->isChecked(); }
bool TOneLocusMultiPopDlg::GetDst() const { return DstChkBx->isChecked(); }
bool TOneLocusMultiPopDlg::GetFis() const { return Chosen(FisChkBx); }
bool TOneLocusMultiPopDlg::GetFst() const { return FstChkBx->isChecked(); }
bool TOneLocusMultiPopDlg::GetFit() const { return Chosen(FitChkBx); }

TOneLocusMultiPopChoices TOneLocusMultiPopDlg::Choices() const {
  return {GetHo(), GetHs(), GetHt(), GetDst(), GetFis(), GetFst(), GetFit()};
}

void TOneLocusMultiPopDlg::OkClick() {
  // As in the within-population dialog, raw ticks are remembered so that disabled boxes do not
  // lose theirs. The order again has to match the record's fields.
  OneLocusMultiPopSettings() = {HoChkBx->isChecked(),  HsChkBx->isChecked(),  HtChkBx->isChecked(),
                                DstChkBx->isChecked(), FisChkBx->isChecked(), FstChkBx->isChecked(),
                                FitChkBx->isChecked()};
  accept();
}

// ---- TMultiLocusMultiPopDlg ----

TMultiLocusMultiPopDlg::TMultiLocusMultiPopDlg(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("MultiLocusMultiPopDlg"));
  setWindowTitle(Q(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Analysis of Multiple Loci in Subpopulations"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Compute for all loci over all subpopulation"), this);
  auto* boxes = new QVBoxLayout(group);
  const TMultiLocusMultiPopChoices& s = MultiLocusMultiPopSettings();
  HsChkBx = AddBox(group, boxes, "Average Gene Diversity (Hs)", "HsChkBx", s.Hs);
  HtChkBx = AddBox(group, boxes, "Total Gene Diversity (Ht)", "HtChkBx", s.Ht);
  DstChkBx = AddBox(group, boxes, "Total Allele Frequency Differentiation (Dst)", "DstChkBx", s.Dst);
  GstChkBx = AddBox(group, boxes, "Relative Gene Differentiation Among Subpopulations (Gst)", "GstChkBx", s.Gst);
  DmChkBx = AddBox(group, boxes, "Absolute Gene Differentiation Among Subpopulations (Dm)", "DmChkBx", s.Dm);
  layout->addWidget(group);
  auto* names = new QVBoxLayout;
  WriteLocusNamesChkBx = AddBox(this, names, "Write Used Locus Names", "WriteLocusNamesChkBx", s.WriteLocusNames);
  WritePopNamesChkBx = AddBox(this, names, "Write Used Population Names", "WritePopNamesChkBx", s.WritePopNames);
  layout->addLayout(names);
  AddCancelOk(this, layout, OkAction, CancelAction, true);
  connect(OkAction, &QAction::triggered, this, [this] { OkClick(); });
}

bool TMultiLocusMultiPopDlg::GetNeedHs() const { return HsChkBx->isChecked(); }
bool TMultiLocusMultiPopDlg::GetNeedHt() const { return HtChkBx->isChecked(); }
bool TMultiLocusMultiPopDlg::GetNeedDst() const { return DstChkBx->isChecked(); }
bool TMultiLocusMultiPopDlg::GetNeedGst() const { return GstChkBx->isChecked(); }
bool TMultiLocusMultiPopDlg::GetNeedDm() const { return DmChkBx->isChecked(); }
bool TMultiLocusMultiPopDlg::GetWriteLocusNames() const { return WriteLocusNamesChkBx->isChecked(); }
bool TMultiLocusMultiPopDlg::GetWritePopNames() const { return WritePopNamesChkBx->isChecked(); }

TMultiLocusMultiPopChoices TMultiLocusMultiPopDlg::Choices() const {
  return {GetNeedHs(), GetNeedHt(), GetNeedDst(), GetNeedGst(), GetNeedDm(), GetWriteLocusNames(), GetWritePopNames()};
}

void TMultiLocusMultiPopDlg::OkClick() {
  // No box in this dialog is ever disabled by it, so the report's choices and the remembered ticks
  // are the same and Choices() can serve for both.
  MultiLocusMultiPopSettings() = Choices();
  accept();
}

// ---- TAlleleFreqResultsForm ----

TAlleleFreqResultsForm::TAlleleFreqResultsForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("AlleleFreqResultsForm"));
  resize(760, 480);
  auto* layout = new QVBoxLayout(this);
  ToolBar = new QToolBar(this);
  SaveAction = ToolBar->addAction(QStringLiteral("&Save"));
  SaveAction->setObjectName(QStringLiteral("SaveAction"));
  SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  SaveAction->setToolTip(QStringLiteral("Save the results to a text file"));
  CopyAction = ToolBar->addAction(QStringLiteral("Copy"));
  CopyAction->setObjectName(QStringLiteral("CopyAction"));
  CopyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  CopyAction->setToolTip(QStringLiteral("Copy results to the system clipboard"));
  PrintAction = ToolBar->addAction(QStringLiteral("Print"));
  PrintAction->setObjectName(QStringLiteral("PrintAction"));
  PrintAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  PrintAction->setToolTip(QStringLiteral("Send the results to a printer"));
  layout->addWidget(ToolBar);
  SynEdit1 = new TReportTextView(this);
  SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
  layout->addWidget(SynEdit1, 1);
  auto* closeBar = new QToolBar(this);
  CloseAction = closeBar->addAction(QStringLiteral("Close"));
  CloseAction->setObjectName(QStringLiteral("CloseAction"));
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(closeBar);
  row->addStretch();
  layout->addLayout(row);
  connect(SaveAction, &QAction::triggered, this, [this] { Save(); });
  connect(CopyAction, &QAction::triggered, this, [this] { Copy(); });
  connect(PrintAction, &QAction::triggered, this, [this] { Print(); });
  // Ends the dialog with a result of its own, different from Accepted (1) and Rejected (0), so a
  // modal caller can tell the Close button from Escape, which rejects.
  connect(CloseAction, &QAction::triggered, this, [this] { done(11 /* mrClose */); });
}

void TAlleleFreqResultsForm::SetText(const std::string& Text) { SynEdit1->setPlainText(Q(Text)); }

std::string TAlleleFreqResultsForm::Text() const { return SynEdit1->toPlainText().toStdString(); }

void TAlleleFreqResultsForm::Save() {
  TFileDialogOptions options;
  options.Title = "Save Results As";
  options.Filter = "Text Files|*.txt|All Files|*.*";
  options.DefaultExt = "txt";
  // Starts the file dialog in the folder of the data file when one was set; otherwise the starting
  // folder is left to the dialog's default.
  if (!FSourceFileName.empty()) options.InitialDir = std::filesystem::path(FSourceFileName).parent_path().string();
  const std::string file = FileDialogs().SaveFileName(options);
  // An empty name means that no file was chosen, and nothing is written.
  if (file.empty()) return;
  if (std::filesystem::exists(file) && Dialogs().MessageDlg("Overwrite the existing file?", TMsgDlgType::mtConfirmation,
                                                            {mbYes, mbNo}, 0, "Confirm File Overwrite") != mrYes)
    return;
  std::string text = Text();
  // Ends the last line with a newline if it lacks one; an empty report is saved as an empty file,
  // not as a single blank line.
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::string error;
  // A failed write is reported with the error text and the window stays open, so the report is
  // still there to be saved elsewhere.
  if (!ReplaceFileText(file, text, error))
    Dialogs().ShowMessage("Oh no! An error occurred when saving the results file to disk: " + error);
}

void TAlleleFreqResultsForm::Copy() {
  const std::string text = Text();
  // A report that trims to nothing leaves the clipboard as it is, so earlier contents are not
  // replaced by blanks.
  if (Trim(text).empty()) return;
  QApplication::clipboard()->setText(Q(text));
}

void TAlleleFreqResultsForm::PrintTo(QPrinter& Printer) { SynEdit1->print(&Printer); }

void TAlleleFreqResultsForm::Print() {
  QPrinter printer(QPrinter::HighResolution);
  // The dialog works on this printer object, so the chosen device and page settings are already in
  // it when PrintTo runs. If the dialog is not answered, nothing is printed.
  TCommandDialog<QPrintDialog> dialog(&printer, this);
  if (dialog.Answered()) PrintTo(printer);
}

}  // namespace zova
