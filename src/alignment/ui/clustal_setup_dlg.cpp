/*
 * Lets the user edit the settings of a ClustalW run on a DNA page or a protein page, with one
 * panel of common fields that moves to whichever page is shown. The constructor builds every
 * control and fills it with default settings; SetClustalW then ties the dialog to a component and
 * reloads the controls from it. SetIsDNA and SetCodonFlag both end in PlaceSharedPanel, which
 * brings the layout in line with the two flags. LoadControls and ReadControls are mirror images,
 * so a new setting needs a line in each. Values reach the component on OK, and only after the
 * number texts have passed their check.
 */
#include "alignment/ui/clustal_setup_dlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "alignment/clustal/clustalw.h"
#include "platform/dialogs.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialog_buttons.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

QLabel* Header(const char* Caption, QWidget* Parent) {
  auto* label = new QLabel(QString::fromLatin1(Caption), Parent);
  label->setAutoFillBackground(true);
  label->setStyleSheet(QStringLiteral("background-color: #16A2B1; color: white; font-weight: bold; padding: 3px;"));
  return label;
}

// The field is a plain line edit without a validator, so the user can type anything; the texts are
// checked together in ReadControls when OK is chosen.
QLineEdit* NumberEdit(const char* Name, QWidget* Parent) {
  auto* e = new QLineEdit(Parent);
  e->setObjectName(QString::fromLatin1(Name));
  e->setMaximumWidth(90);
  return e;
}

// The object name is the control's own member name, so it can be looked up by that name. An empty
// Items list is allowed: the genetic code list starts that way and is filled by UpdateGeneticCode.
QComboBox* ListBox(const char* Name, QStringList Items, QWidget* Parent) {
  auto* c = new QComboBox(Parent);
  c->setObjectName(QString::fromLatin1(Name));
  c->addItems(Items);
  return c;
}

// The order is a rule: ON is index 0 and OFF is index 1. OnOffIndex writes by it and ReadControls
// tests for index 0, so all three must change together.
QComboBox* OnOff(const char* Name, QWidget* Parent) {
  return ListBox(Name, {QStringLiteral("ON"), QStringLiteral("OFF")}, Parent);
}

// Takes any range whose elements offer data() and size(). The length is passed along, so an
// element needs no terminating zero. The order is kept, because LoadControls and ReadControls use
// the list index as the enum value.
QStringList Labels(auto Names) {
  QStringList out;
  for (auto n : Names) out << QString::fromLatin1(n.data(), static_cast<int>(n.size()));
  return out;
}

// The four penalty fields of a page under "Pairwise Alignment" and "Multiple Alignment".
void AddPenalties(QVBoxLayout* Page, QWidget* Parent, QLineEdit* PwOpen, QLineEdit* PwExt, QLineEdit* Open,
                  QLineEdit* Ext) {
  Page->addWidget(Header("Alignment", Parent));
  // The row has no parent yet; addLayout at the end hands it to the page's layout, which then owns
  // it. The same holds for the box and form made for each group.
  auto* row = new QHBoxLayout();
  auto group = [&](const char* Caption, QLineEdit* A, QLineEdit* B) {
    auto* box = new QVBoxLayout();
    box->addWidget(new QLabel(QString::fromLatin1(Caption), Parent));
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Gap Opening Penalty"), A);
    form->addRow(QStringLiteral("Gap Extension Penalty"), B);
    box->addLayout(form);
    row->addLayout(box);
  };
  // The two groups stand side by side in the row, pairwise on the left. The four edits are all of
  // the same type, so a swapped argument would compile and put a field under the wrong caption.
  group("Pairwise Alignment", PwOpen, PwExt);
  group("Multiple Alignment", Open, Ext);
  Page->addLayout(row);
}

// Turns a flag into an index of an OnOff list: true gives 0 (ON), false gives 1 (OFF).
int OnOffIndex(bool On) { return On ? 0 : 1; }

}  // namespace

// The build order matters at the end: the closing calls touch controls of both pages and the
// shared panel, so all of these must exist by then. Qt parents own the widgets, so nothing is
// deleted by hand.
TClustalSetupDlg::TClustalSetupDlg(QWidget* Owner) : QDialog(Owner) {
  setWindowTitle(QStringLiteral("ClustalW Parameters"));
  SetHelpPage(this, ClustalSetupHelpContext);
  setModal(true);
  auto* top = new QVBoxLayout(this);
  Pages = new QStackedWidget(this);
  top->addWidget(Pages);

  DNAPage = new QWidget(Pages);
  auto* dna = new QVBoxLayout(DNAPage);
  DNAPWGapOpenNEdit = NumberEdit("DNAPWGapOpenNEdit", DNAPage);
  DNAPWGapExtendNEdit = NumberEdit("DNAPWGapExtendNEdit", DNAPage);
  DNAGapOpenNEdit = NumberEdit("DNAGapOpenNEdit", DNAPage);
  DNAGapExtendNEdit = NumberEdit("DNAGapExtendNEdit", DNAPage);
  AddPenalties(dna, DNAPage, DNAPWGapOpenNEdit, DNAPWGapExtendNEdit, DNAGapOpenNEdit, DNAGapExtendNEdit);
  dna->addWidget(Header("Matrix", DNAPage));
  auto* dnaForm = new QFormLayout();
  DNAMatrixCBx = ListBox("DNAMatrixCBx", Labels(DNAMatrixLabels), DNAPage);
  TransitionWeightNEdit = NumberEdit("TransitionWeightNEdit", DNAPage);
  dnaForm->addRow(QStringLiteral("DNA Weight Matrix"), DNAMatrixCBx);
  dnaForm->addRow(QStringLiteral("Transition Weight"), TransitionWeightNEdit);
  dna->addLayout(dnaForm);
  // An empty holder at the foot of the page, where PlaceSharedPanel puts the common fields. Its
  // layout attaches itself to the holder on construction, and the zero margins keep the panel from
  // being indented twice.
  FDNASharedSlot = new QWidget(DNAPage);
  new QVBoxLayout(FDNASharedSlot);
  FDNASharedSlot->layout()->setContentsMargins(0, 0, 0, 0);
  dna->addWidget(FDNASharedSlot);
  Pages->addWidget(DNAPage);

  ProteinPage = new QWidget(Pages);
  auto* protein = new QVBoxLayout(ProteinPage);
  ProteinPWGapOpenNEdit = NumberEdit("ProteinPWGapOpenNEdit", ProteinPage);
  ProteinPWGapExtendNEdit = NumberEdit("ProteinPWGapExtendNEdit", ProteinPage);
  ProteinGapOpenNEdit = NumberEdit("ProteinGapOpenNEdit", ProteinPage);
  ProteinGapExtendNEdit = NumberEdit("ProteinGapExtendNEdit", ProteinPage);
  AddPenalties(protein, ProteinPage, ProteinPWGapOpenNEdit, ProteinPWGapExtendNEdit, ProteinGapOpenNEdit,
               ProteinGapExtendNEdit);
  protein->addWidget(Header("Matrix", ProteinPage));
  auto* proteinForm = new QFormLayout();
  ProteinMatrixCBx = ListBox("ProteinMatrixCBx", Labels(ProteinMatrixLabels), ProteinPage);
  ResidueSpecificCBx = OnOff("ResidueSpecificCBx", ProteinPage);
  HidrophilicCBx = OnOff("HidrophilicCBx", ProteinPage);
  GapSeparationDistNEdit = NumberEdit("GapSeparationDistNEdit", ProteinPage);
  EndGapSeparationCBx = OnOff("EndGapSeparationCBx", ProteinPage);
  // Left empty here; UpdateGeneticCode gives it its single entry before the constructor ends.
  GeneticCodeCombo = ListBox("GeneticCodeCombo", {}, ProteinPage);
  proteinForm->addRow(QStringLiteral("Protein Weight Matrix"), ProteinMatrixCBx);
  proteinForm->addRow(QStringLiteral("Residue-specific Penalties"), ResidueSpecificCBx);
  proteinForm->addRow(QStringLiteral("Hydrophilic Penalties"), HidrophilicCBx);
  proteinForm->addRow(QStringLiteral("Gap Separation Distance"), GapSeparationDistNEdit);
  proteinForm->addRow(QStringLiteral("End Gap Separation"), EndGapSeparationCBx);
  proteinForm->addRow(QStringLiteral("Genetic Code Table"), GeneticCodeCombo);
  protein->addLayout(proteinForm);
  FProteinSharedSlot = new QWidget(ProteinPage);
  new QVBoxLayout(FProteinSharedSlot);
  FProteinSharedSlot->layout()->setContentsMargins(0, 0, 0, 0);
  protein->addWidget(FProteinSharedSlot);
  Pages->addWidget(ProteinPage);

  // There is one panel for both pages, so a common value typed while one page is shown is still
  // there after a switch to the other. It starts as a child of the dialog, outside any layout,
  // until SetIsDNA places it.
  MatrixSettingsPanel = new QWidget(this);
  MatrixSettingsPanel->setObjectName(QStringLiteral("MatrixSettingsPanel"));
  auto* shared = new QFormLayout(MatrixSettingsPanel);
  UseNegativeCBx = OnOff("UseNegativeCBx", MatrixSettingsPanel);
  DivergentCutoffNEdit = NumberEdit("DivergentCutoffNEdit", MatrixSettingsPanel);
  KeepGapsCBx = new QCheckBox(QStringLiteral("Keep Predefined Gaps"), MatrixSettingsPanel);
  KeepGapsCBx->setObjectName(QStringLiteral("KeepGapsCBx"));
  SelectedGuideTreeEdit = new QLineEdit(MatrixSettingsPanel);
  SelectedGuideTreeEdit->setObjectName(QStringLiteral("SelectedGuideTreeEdit"));
  SelectGuideTreeBtn = new QPushButton(QStringLiteral("..."), MatrixSettingsPanel);
  SelectGuideTreeBtn->setObjectName(QStringLiteral("SelectGuideTreeBtn"));
  auto* treeRow = new QHBoxLayout();
  treeRow->addWidget(SelectedGuideTreeEdit);
  treeRow->addWidget(SelectGuideTreeBtn);
  shared->addRow(QStringLiteral("Use Negative Matrix"), UseNegativeCBx);
  shared->addRow(QStringLiteral("Delay Divergent Cutoff (%)"), DivergentCutoffNEdit);
  shared->addRow(KeepGapsCBx);
  shared->addRow(QStringLiteral("Guide Tree"), treeRow);

  auto* bottom = new QHBoxLayout();
  ToolBar = new QToolBar(this);
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  HelpAction = ToolBar->addAction(QStringLiteral("Help"));
  ResetAction = ToolBar->addAction(QStringLiteral("Reset"));
  ResetAction->setToolTip(QStringLiteral("Reset this form to use the default values"));
  CancelAction = ToolBar->addAction(QStringLiteral("Cancel"));
  OkAction = ToolBar->addAction(QStringLiteral("OK"));
  HelpAction->setObjectName(QStringLiteral("HelpAction"));
  ResetAction->setObjectName(QStringLiteral("ResetAction"));
  CancelAction->setObjectName(QStringLiteral("CancelAction"));
  OkAction->setObjectName(QStringLiteral("OkAction"));
  bottom->addWidget(ToolBar, 0, Qt::AlignHCenter);
  top->addLayout(bottom);

  // OK runs through its own handler instead of accept, so that a refused value can keep the dialog
  // open. Cancel goes straight to reject and reads no control.
  connect(OkAction, &QAction::triggered, this, &TClustalSetupDlg::OkActionExecute);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(ResetAction, &QAction::triggered, this, &TClustalSetupDlg::ResetActionExecute);
  connect(HelpAction, &QAction::triggered, this, [] { ShowHelpPage(ClustalSetupHelpContext); });
  connect(SelectGuideTreeBtn, &QPushButton::clicked, this, [this] {
    const QString file = GuardedOpenFileName(this, QStringLiteral("Guide Tree"), SelectedGuideTreeEdit->text());
    // An empty name means no file was chosen, and the path already in the field stays.
    if (!file.isEmpty()) SelectedGuideTreeEdit->setText(file);
  });
  // The list holds only the current code; choosing another goes through the
  // explorer's genetic-code dialog.
  connect(GeneticCodeCombo, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
    // Qt emits activated for a user's choice even when the entry is already the current one, which
    // is what lets a list of one entry work as a button. Refilling the list from code does not
    // emit it, so UpdateGeneticCode cannot call back into this handler.
    if (SelectGeneticCode) SelectGeneticCode();
    UpdateGeneticCode();
  });
  UpdateGeneticCode();
  // Gives the controls valid values even if no component is ever set.
  LoadControls(TClustalSettings{});
  SetIsDNA(true);
}

// The dialog keeps the bare pointer and does not own the component, which must therefore outlive
// its use here. With null, the controls keep what they show, and OK checks the fields but stores
// nothing.
void TClustalSetupDlg::SetClustalW(TCustomClustalW* ClustalW) {
  FClustalW = ClustalW;
  if (!FClustalW) return;
  LoadControls(FClustalW->Settings());
  SetCodonFlag(FClustalW->Settings().RequestUntranslate);
}

// The flag decides whether the genetic code list is visible. It can be set while the DNA page is
// shown; the list sits on the protein page and appears with it.
void TClustalSetupDlg::SetCodonFlag(bool Value) {
  FCodonFlag = Value;
  PlaceSharedPanel();
}

// Switches the page only; no field is cleared or reloaded, so edits on the page left behind
// survive and are still read on OK.
void TClustalSetupDlg::SetIsDNA(bool IsDNA) {
  FIsDNA = IsDNA;
  Pages->setCurrentWidget(IsDNA ? DNAPage : ProteinPage);
  PlaceSharedPanel();
}

void TClustalSetupDlg::PlaceSharedPanel() {
  QWidget* slot = FIsDNA ? FDNASharedSlot : FProteinSharedSlot;
  // Adding the panel to this slot's layout takes it out of the other one and makes the slot its
  // parent. Calling this again for the same page does no harm.
  slot->layout()->addWidget(MatrixSettingsPanel);
  // Qt hides a widget when its parent changes, so the panel has to be shown again after the move.
  MatrixSettingsPanel->show();
  GeneticCodeCombo->setVisible(FCodonFlag);
  if (auto* form = qobject_cast<QFormLayout*>(ProteinPage->layout()->itemAt(4)->layout()))
    if (QWidget* label = form->labelForField(GeneticCodeCombo)) label->setVisible(FCodonFlag);
  // Only the shown page counts for the window's size.
  DNAPage->setSizePolicy(QSizePolicy::Preferred, FIsDNA ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  // A stacked layout sizes itself for its largest page, but counts an Ignored height as zero. Only
  // the vertical policy changes, so both pages still count for the width. The policies must be set
  // before adjustSize, which works from the resulting size hint.
  ProteinPage->setSizePolicy(QSizePolicy::Preferred, FIsDNA ? QSizePolicy::Ignored : QSizePolicy::Preferred);
  adjustSize();
}

// Without a callback, or when it returns an empty name, the list shows "Standard". The list is
// emptied first, so repeated calls leave one entry and not a growing list.
void TClustalSetupDlg::UpdateGeneticCode() {
  std::string name = CurrentGeneticCodeName ? CurrentGeneticCodeName() : std::string();
  if (name.empty()) name = "Standard";
  GeneticCodeCombo->clear();
  GeneticCodeCombo->addItem(ToQString(name));
  GeneticCodeCombo->setCurrentIndex(0);
}

// Numbers go through ClustalSettingsToTexts, the counterpart of the parser used in ReadControls.
// The matrix enums are used directly as list indexes, so their values must follow the label order
// from 0.
void TClustalSetupDlg::LoadControls(const TClustalSettings& S) {
  const TClustalSettingTexts t = ClustalSettingsToTexts(S);
  DNAMatrixCBx->setCurrentIndex(static_cast<int>(S.DNAMatrix));
  ProteinMatrixCBx->setCurrentIndex(static_cast<int>(S.ProteinMatrix));
  DNAPWGapOpenNEdit->setText(ToQString(t.DNAPWGapOpenPenalty));
  DNAPWGapExtendNEdit->setText(ToQString(t.DNAPWGapExtendPenalty));
  DNAGapOpenNEdit->setText(ToQString(t.DNAGapOpenPenalty));
  DNAGapExtendNEdit->setText(ToQString(t.DNAGapExtendPenalty));
  ProteinPWGapOpenNEdit->setText(ToQString(t.ProteinPWGapOpenPenalty));
  ProteinPWGapExtendNEdit->setText(ToQString(t.ProteinPWGapExtendPenalty));
  ProteinGapOpenNEdit->setText(ToQString(t.ProteinGapOpenPenalty));
  ProteinGapExtendNEdit->setText(ToQString(t.ProteinGapExtendPenalty));
  TransitionWeightNEdit->setText(ToQString(t.TransitionWeight));
  DivergentCutoffNEdit->setText(ToQString(t.DivergentCutoff));
  GapSeparationDistNEdit->setText(ToQString(t.GapSeparationDistance));
  UseNegativeCBx->setCurrentIndex(OnOffIndex(S.UseNegativeMatrix));
  ResidueSpecificCBx->setCurrentIndex(OnOffIndex(S.ResidueSpecificPenalty));
  HidrophilicCBx->setCurrentIndex(OnOffIndex(S.HydrophilicPenalty));
  EndGapSeparationCBx->setCurrentIndex(OnOffIndex(S.EndGapSeparation));
  // The box states the opposite of the setting: ResetGaps false shows as checked, and ReadControls
  // negates it again.
  KeepGapsCBx->setChecked(!S.ResetGaps);
  SelectedGuideTreeEdit->setText(ToQString(S.GuideTreeFile));
}

// S changes only on success; on failure the message is shown and S is left as it was. The fields
// of both pages are read, whichever one is shown.
bool TClustalSetupDlg::ReadControls(TClustalSettings& S) {
  auto text = [](const QLineEdit* E) { return E->text().toStdString(); };
  TClustalSettingTexts t;
  t.DNAPWGapOpenPenalty = text(DNAPWGapOpenNEdit);
  t.DNAPWGapExtendPenalty = text(DNAPWGapExtendNEdit);
  t.DNAGapOpenPenalty = text(DNAGapOpenNEdit);
  t.DNAGapExtendPenalty = text(DNAGapExtendNEdit);
  t.ProteinPWGapOpenPenalty = text(ProteinPWGapOpenNEdit);
  t.ProteinPWGapExtendPenalty = text(ProteinPWGapExtendNEdit);
  t.ProteinGapOpenPenalty = text(ProteinGapOpenNEdit);
  t.ProteinGapExtendPenalty = text(ProteinGapExtendNEdit);
  t.TransitionWeight = text(TransitionWeightNEdit);
  t.DivergentCutoff = text(DivergentCutoffNEdit);
  t.GapSeparationDistance = text(GapSeparationDistNEdit);
  // Starting from a copy of S keeps settings that have no control here, such as
  // RequestUntranslate.
  TClustalSettings out = S;
  std::string msg;
  if (!ClustalSettingsFromTexts(t, out, msg)) {
    Dialogs().ShowMessage(msg);
    return false;
  }
  // A list without a selection reports -1; max turns that into 0, the first matrix, so no negative
  // value is cast to the enum.
  out.DNAMatrix = static_cast<TDNAMatrix>(std::max(0, DNAMatrixCBx->currentIndex()));
  out.ProteinMatrix = static_cast<TProteinMatrix>(std::max(0, ProteinMatrixCBx->currentIndex()));
  out.UseNegativeMatrix = UseNegativeCBx->currentIndex() == 0;
  out.ResidueSpecificPenalty = ResidueSpecificCBx->currentIndex() == 0;
  out.HydrophilicPenalty = HidrophilicCBx->currentIndex() == 0;
  out.EndGapSeparation = EndGapSeparationCBx->currentIndex() == 0;
  out.ResetGaps = !KeepGapsCBx->isChecked();
  out.GuideTreeFile = text(SelectedGuideTreeEdit);
  S = out;
  return true;
}

// Works on a copy of the component's settings, so a refused field leaves both the component and
// the open dialog as they were. Settings() returns a reference, and assigning to it is what stores
// the result.
void TClustalSetupDlg::OkActionExecute() {
  TClustalSettings s = FClustalW ? FClustalW->Settings() : TClustalSettings{};
  if (!ReadControls(s)) return;
  if (FClustalW) FClustalW->Settings() = s;
  accept();
}

// With a component, its own defaults are set first and then read back, so the controls show what
// it really holds. The codon flag is taken again as well, since it comes from the same settings.
void TClustalSetupDlg::ResetActionExecute() {
  if (FClustalW) {
    FClustalW->SetDefaults();
    LoadControls(FClustalW->Settings());
    SetCodonFlag(FClustalW->Settings().RequestUntranslate);
  } else {
    // Without a component the codon flag has no source, so it stays as it was and only the
    // controls return to default values.
    LoadControls(TClustalSettings{});
  }
}

}  // namespace zova
