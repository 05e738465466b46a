/*
 * Builds the form in code and reads its widgets anew for each query, so no second copy of the
 * choices exists to fall out of step. OK passes the two cutoffs to the shared check and closes the
 * form only when that returns no message; Cancel closes it without a check. The error line appears
 * on a refused OK and goes away at the next cutoff edit or the next showing. Showing and resizing
 * both centre the button bar again.
 */
#include "launch/ui/sequence_identity_options_dlg.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform_qt/qt_dialog_buttons.h"

namespace zova {

namespace {

QDoubleSpinBox* NewCutoffEdit(QWidget* Parent, const char* Name, double Value) {
  auto* Edit = new QDoubleSpinBox(Parent);
  Edit->setObjectName(QString::fromLatin1(Name));
  // The range has to come before the value: a new spin box stops at 99.99, so a Value of 100 set
  // first would be cut to 99.99.
  Edit->setRange(0, 100);
  Edit->setDecimals(2);
  Edit->setSingleStep(1);
  Edit->setValue(Value);
  return Edit;
}

}  // namespace

TSequenceIdentityOptionsDlg::TSequenceIdentityOptionsDlg(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("SequenceIdentityOptionsDlg"));
  setWindowTitle(QStringLiteral("Sequence Identity Options"));
  // CustomizeWindowHint drops the default title bar buttons and only the title is asked back, so
  // the form is left through its actions or the Escape key.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  // This text is only a start value; OkBtnClick replaces it with the message of the check before
  // the label is shown.
  ErrorMsg = new QLabel(QStringLiteral("Min cannot be greater than max value"), this);
  ErrorMsg->setObjectName(QStringLiteral("ErrorMsg"));
  ErrorMsg->setAlignment(Qt::AlignCenter);
  ErrorMsg->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  ErrorMsg->setWordWrap(true);
  ErrorMsg->hide();

  Label1 = new QLabel(QStringLiteral("Minor Allele Frequency Range (0%-100%)"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  Label2 = new QLabel(QStringLiteral("Min"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label3 = new QLabel(QStringLiteral("Max"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  MinCutoffEdit = NewCutoffEdit(this, "MinCutoffEdit", 1);
  MaxCutoffEdit = NewCutoffEdit(this, "MaxCutoffEdit", 100);

  IncludeReferenceCheckbx = new QCheckBox(QStringLiteral("Use Reference Sequence in Frequency Calculation"), this);
  IncludeReferenceCheckbx->setObjectName(QStringLiteral("IncludeReferenceCheckbx"));
  AutoFindMajorAllele = new QRadioButton(QStringLiteral("Major Allele is Most Frequently Occuring Allele"), this);
  AutoFindMajorAllele->setObjectName(QStringLiteral("AutoFindMajorAllele"));
  // Radio buttons with the same parent exclude each other, so checking this one settles the pair
  // and FirstSequenceIsReference needs to read only UseFirstSeqBtn.
  AutoFindMajorAllele->setChecked(true);
  UseFirstSeqBtn = new QRadioButton(QStringLiteral("First Selected Sequence is Reference (for Major Allele)"), this);
  UseFirstSeqBtn->setObjectName(QStringLiteral("UseFirstSeqBtn"));

  // A message about the old cutoffs no longer fits once either one changes; the new pair is judged
  // at the next OK.
  auto HideError = [this] { ErrorMsg->hide(); };
  connect(MinCutoffEdit, &QDoubleSpinBox::valueChanged, this, HideError);
  connect(MaxCutoffEdit, &QDoubleSpinBox::valueChanged, this, HideError);

  auto* Range = new QGridLayout;
  Range->addWidget(Label2, 0, 0);
  Range->addWidget(MinCutoffEdit, 0, 1);
  Range->addWidget(Label3, 0, 2);
  Range->addWidget(MaxCutoffEdit, 0, 3);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(ErrorMsg);
  Layout->addWidget(Label1);
  Layout->addLayout(Range);
  Layout->addWidget(AutoFindMajorAllele);
  Layout->addWidget(UseFirstSeqBtn);
  Layout->addWidget(IncludeReferenceCheckbx);
  Layout->addStretch(1);
  const TDialogButtons Buttons = AddCancelOkRow(this, Layout);
  ToolBar1 = Buttons.ToolBar;
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  OkAction = Buttons.OkAction;
  CancelAction = Buttons.CancelAction;
  connect(OkAction, &QAction::triggered, this, &TSequenceIdentityOptionsDlg::OkBtnClick);
  connect(CancelAction, &QAction::triggered, this, &TSequenceIdentityOptionsDlg::CancelBtnClick);
  resize(482, 205);
}

bool TSequenceIdentityOptionsDlg::FirstSequenceIsReference() const { return UseFirstSeqBtn->isChecked(); }
double TSequenceIdentityOptionsDlg::MinCutoffValue() const { return MinCutoffEdit->value(); }
double TSequenceIdentityOptionsDlg::MaxCutoffValue() const { return MaxCutoffEdit->value(); }
bool TSequenceIdentityOptionsDlg::UseRefSeqInFrequencyCalculation() const {
  return IncludeReferenceCheckbx->isChecked();
}

// The values go in by position, and the two cutoffs are both doubles, so swapping them would still
// compile. An untouched form gives false, 1, 100, false.
TSequenceIdentityOptions TSequenceIdentityOptionsDlg::Options() const {
  return {FirstSequenceIsReference(), MinCutoffValue(), MaxCutoffValue(), UseRefSeqInFrequencyCalculation()};
}

void TSequenceIdentityOptionsDlg::OkBtnClick() {
  const std::string Error = CheckSequenceIdentityCutoffs(MinCutoffValue(), MaxCutoffValue());
  if (!Error.empty()) {
    ErrorMsg->setText(QString::fromStdString(Error));
    ErrorMsg->show();
    return;
  }
  accept();
}

void TSequenceIdentityOptionsDlg::CancelBtnClick() { reject(); }

// Hiding the message first keeps a refusal from an earlier showing out of a reopened form.
void TSequenceIdentityOptionsDlg::showEvent(QShowEvent* Event) {
  ErrorMsg->hide();
  QDialog::showEvent(Event);
  CenterToolBar();
}

void TSequenceIdentityOptionsDlg::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  CenterToolBar();
}

void TSequenceIdentityOptionsDlg::CenterToolBar() {
  // The layout keeps the bar centred; this keeps it so when it is wider
  // than its hint allows.
  const int32_t Left = CenteredToolBarLeft(ToolBar1->width(), width(), ToolBar1->x());
  // The bar is moved only when its place really changes, and its height in the form stays as the
  // layout set it.
  if (Left != ToolBar1->x()) ToolBar1->move(Left, ToolBar1->y());
}

}  // namespace zova
