/*
 * Builds two settings dialogs whose controls act at once, with no OK or Apply step. The display
 * dialog reads the main window's values a single time, in its constructor, before its handlers are
 * connected, so filling the controls sends nothing back. The developer dialog ties its controls to
 * program-wide switches and reads those again whenever it is shown, with FLoading set meanwhile so
 * that the handlers ignore changes the user did not make. Closing only hides either window, so the
 * same object can be shown again.
 */
#include "app/settings_windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/zova_form.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/stay_in_front.h"

namespace zova {

namespace {
// Adds a Close button at the end of Layout and returns it, so the caller can attach more work to
// the click. Qt calls slots in the order of their connection: hide() is connected here first, so
// whatever the caller adds runs after the window has gone.
QPushButton* CloseButton(QDialog* Owner, QVBoxLayout* Layout) {
  auto* box = new QDialogButtonBox(Owner);
  QPushButton* b = box->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
  b->setObjectName(QStringLiteral("CloseButton"));
  b->setToolTip(QStringLiteral("Close this window"));
  QObject::connect(b, &QPushButton::clicked, Owner, &QDialog::hide);
  Layout->addWidget(box);
  return b;
}
}  // namespace

// ---- Display settings ----

TDisplaySettingsForm::TDisplaySettingsForm(TZovaForm* Main) : QDialog(Main), FMain(Main) {
  setObjectName(QStringLiteral("DisplaySettingsForm"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Display Settings"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Main Form"), this);
  auto* form = new QFormLayout(group);
  DefaultImagesBtn = new QRadioButton(QStringLiteral("Default Size"), group);
  DefaultImagesBtn->setObjectName(QStringLiteral("DefaultImagesBtn"));
  LargeImagesBtn = new QRadioButton(QStringLiteral("Large Size"), group);
  LargeImagesBtn->setObjectName(QStringLiteral("LargeImagesBtn"));
  (Main->UseLargeIconSize() ? LargeImagesBtn : DefaultImagesBtn)->setChecked(true);
  auto* sizes = new QVBoxLayout;
  sizes->addWidget(DefaultImagesBtn);
  sizes->addWidget(LargeImagesBtn);
  form->addRow(QStringLiteral("Toolbar Buttons"), sizes);
  ScaledIconsCbox = new QCheckBox(QStringLiteral("Scaled"), group);
  ScaledIconsCbox->setObjectName(QStringLiteral("ScaledIconsCbox"));
  ScaledIconsCbox->setToolTip(QStringLiteral("Scale the size of icons according to the current system resolution"));
  ScaledIconsCbox->setChecked(true);
  StretchedIconsCbox = new QCheckBox(QStringLiteral("Stretch To Full Size"), group);
  StretchedIconsCbox->setObjectName(QStringLiteral("StretchedIconsCbox"));
  StretchedIconsCbox->setToolTip(QStringLiteral("Stretch icons to the maximum size"));
  StretchedIconsCbox->setChecked(Main->StretchIcons());
  ProportionalCbox = new QCheckBox(QStringLiteral("Keep Proportional"), group);
  ProportionalCbox->setObjectName(QStringLiteral("ProportionalCbox"));
  ProportionalCbox->setChecked(Main->ProportionalIcons());
  auto* other = new QVBoxLayout;
  other->addWidget(ScaledIconsCbox);
  other->addWidget(StretchedIconsCbox);
  other->addWidget(ProportionalCbox);
  form->addRow(QStringLiteral("Other Images"), other);
  SpinEdit1 = new QSpinBox(group);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  // The range has to come before the value. A spin box starts with a maximum of 99, so a stored
  // width of 150 set first would be cut to 99.
  SpinEdit1->setRange(72, 200);
  // A width of 0 or less is shown as 72. Other values are held to the range by the spin box: 60
  // shows as 72, 250 as 200.
  SpinEdit1->setValue(Main->ButtonWidth() > 0 ? Main->ButtonWidth() : 72);
  form->addRow(QStringLiteral("Button Width"), SpinEdit1);
  layout->addWidget(group);
  CloseButton(this, layout);

  // One click toggles both radio buttons, so this runs twice, and both calls arrive at the same
  // answer. When Large is chosen, the call for DefaultImagesBtn gives !false and the call for
  // LargeImagesBtn gives true. FChanging drops a call that arrives while SetUseLargeIconSize is
  // still at work.
  auto sizeChanged = [this](QRadioButton* Sender) {
    if (FChanging) return;
    FChanging = true;
    FMain->SetUseLargeIconSize(Sender == LargeImagesBtn ? LargeImagesBtn->isChecked() : !DefaultImagesBtn->isChecked());
    FChanging = false;
  };
  // The handlers are connected only now, after the initial values are in place; earlier,
  // setChecked and setValue above would already have called into the main window.
  connect(DefaultImagesBtn, &QRadioButton::toggled, this, [=, this] { sizeChanged(DefaultImagesBtn); });
  connect(LargeImagesBtn, &QRadioButton::toggled, this, [=, this] { sizeChanged(LargeImagesBtn); });
  connect(StretchedIconsCbox, &QCheckBox::toggled, this, [this](bool On) { FMain->SetStretchIcons(On); });
  connect(ProportionalCbox, &QCheckBox::toggled, this, [this](bool On) { FMain->SetProportionalIcons(On); });
  // With the spin box's default keyboard tracking, each arrow step and each accepted keystroke
  // sets the width, not just the end of editing.
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int V) { FMain->SetButtonWidth(V); });
}

// ---- Developer settings ----

TDeveloperSettingsDlg::TDeveloperSettingsDlg(TZovaForm* Main) : QDialog(Main), FMain(Main) {
  setObjectName(QStringLiteral("DeveloperSettingsDlg"));
  setWindowTitle(QStringLiteral("Developer Settings"));
  // Agrees with the initial tick of KeepOnTopChbox below, whose handler is connected too late to
  // run for that tick.
  SetStayInFront(*this, true);
  auto* layout = new QVBoxLayout(this);
  // Makes a True/False box. TrueFirst only decides which entry is at index 0 and so is shown
  // before LoadSwitches runs; the code below goes by the text.
  auto boolBox = [this](const char* Name, bool TrueFirst) {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(Name));
    if (TrueFirst)
      c->addItems({QStringLiteral("True"), QStringLiteral("False")});
    else
      c->addItems({QStringLiteral("False"), QStringLiteral("True")});
    return c;
  };
  auto* general = new QGroupBox(QStringLiteral("General"), this);
  auto* g = new QFormLayout(general);
  IsDeveloperComboBx = boolBox("IsDeveloperComboBx", false);
  VeskDevModeComboBx = boolBox("VeskDevModeComboBx", false);
  QuorvelComboBx = boolBox("QuorvelComboBx", false);
  DisplayLogsComboBx = boolBox("DisplayLogsComboBx", false);
  IQTreeComboBox = boolBox("IQTreeComboBox", false);
  g->addRow(QStringLiteral("Developer Mode"), IsDeveloperComboBx);
  g->addRow(QStringLiteral("Vesk Dev Mode"), VeskDevModeComboBx);
  g->addRow(QStringLiteral("Quorvel Enabled"), QuorvelComboBx);
  g->addRow(QStringLiteral("Display Logs"), DisplayLogsComboBx);
  g->addRow(QStringLiteral("IQTree Enabled"), IQTreeComboBox);
  layout->addWidget(general);
  auto* sub = new QGroupBox(QStringLiteral("Phylogenomic Subsampling Upsampling"), this);
  auto* s = new QFormLayout(sub);
  UseMeanBclCBox = new QCheckBox(QStringLiteral("Use Mean BCL for Stopping Rules"), sub);
  UseMeanBclCBox->setObjectName(QStringLiteral("UseMeanBclCBox"));
  EnableSubsamplingComboBx = boolBox("EnableSubsamplingComboBx", true);
  s->addRow(UseMeanBclCBox);
  s->addRow(QStringLiteral("Enable Subsampling"), EnableSubsamplingComboBx);
  layout->addWidget(sub);
  KeepOnTopChbox = new QCheckBox(QStringLiteral("Keep On Top"), this);
  KeepOnTopChbox->setObjectName(QStringLiteral("KeepOnTopChbox"));
  KeepOnTopChbox->setChecked(true);
  layout->addWidget(KeepOnTopChbox);
  QPushButton* close = CloseButton(this, layout);
  // Closing shows the IQ-TREE commands as the switch now says.
  connect(close, &QPushButton::clicked, this, [this] { FMain->EnableMenusForRunMode(); });

  // Compares the text because the index means different things: index 0 is "True" in
  // EnableSubsamplingComboBx and "False" in the other boxes.
  auto isTrue = [](QComboBox* C) { return C->currentText() == QStringLiteral("True"); };
  // Ties a combo box to one switch. The switch is captured by reference and so must outlive the
  // dialog. After runs once the switch holds the new value, so InitDeveloperMessage can already
  // rely on it.
  auto onChange = [this, isTrue](QComboBox* C, std::atomic<bool>& Switch, std::function<void()> After = {}) {
    connect(C, &QComboBox::currentIndexChanged, this, [this, C, &Switch, isTrue, After] {
      if (FLoading) return;
      Switch = isTrue(C);
      if (After) After();
    });
  };
  onChange(IsDeveloperComboBx, IsDeveloper, [this] { FMain->InitDeveloperMessage(); });
  onChange(VeskDevModeComboBx, IsVeskDevMode);
  onChange(DisplayLogsComboBx, ShowLogFiles);
  onChange(IQTreeComboBox, IQTreeEnabled);
  onChange(EnableSubsamplingComboBx, EnableSubsamplingAnalyses);
  // No switch behind it: the main window's command itself holds the state,
  // so opening this window again never changes it.
  connect(QuorvelComboBx, &QComboBox::currentIndexChanged, this, [this, isTrue] {
    if (!FLoading) SetQuorvelEnabled(isTrue(QuorvelComboBx));
  });
  connect(UseMeanBclCBox, &QCheckBox::toggled, this, [this](bool On) {
    if (!FLoading) UseLbsMeanForCutoffs = On;
  });
  // Needs no FLoading test, since LoadSwitches does not touch this box.
  connect(KeepOnTopChbox, &QCheckBox::toggled, this, [this](bool On) { SetStayInFront(*this, On); });
}

void TDeveloperSettingsDlg::SetQuorvelEnabled(bool Value) { FMain->SetQuorvelEnabled(Value); }

// FLoading covers all the assignments; without it, setting IsDeveloperComboBx would write the
// switch back and run InitDeveloperMessage. QuorvelComboBx is not loaded and keeps what it last
// showed.
void TDeveloperSettingsDlg::LoadSwitches() {
  FLoading = true;
  // Looks the entry up by its label, which works for both item orders.
  auto set = [](QComboBox* C, bool Value) { C->setCurrentIndex(C->findText(Value ? "True" : "False")); };
  set(IsDeveloperComboBx, IsDeveloper);
  set(VeskDevModeComboBx, IsVeskDevMode);
  set(DisplayLogsComboBx, ShowLogFiles);
  set(IQTreeComboBox, IQTreeEnabled);
  set(EnableSubsamplingComboBx, EnableSubsamplingAnalyses);
  UseMeanBclCBox->setChecked(UseLbsMeanForCutoffs);
  FLoading = false;
}

// Loads before the base class handles the event, so switches changed elsewhere while the window
// was hidden are shown correctly.
void TDeveloperSettingsDlg::showEvent(QShowEvent* Event) {
  LoadSwitches();
  QDialog::showEvent(Event);
}

}  // namespace zova
