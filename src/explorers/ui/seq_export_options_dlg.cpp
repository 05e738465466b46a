/*
 * Shows the sequence export choices and turns them into export options, leaving the rules between
 * the choices to TSeqExportDlgState. A change of format, interleaving or site numbering makes a
 * round trip: State copies the controls into a plain record, the record applies its rule, and
 * ShowState writes the outcome back. FUpdating is set during that write and while stored choices
 * load, so that the signals raised do not start another round. Closing the dialog stores its
 * choices for the next one.
 */
#include "explorers/ui/seq_export_options_dlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/version.h"
#include "data/data_export.h"
#include "platform/dialogs.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialog_buttons.h"

namespace zova {

namespace {

// N is deduced from the item table, so a list follows its table when entries are added. Other code
// uses these positions as numbers, so reordering a table changes what a stored or forced index
// selects.
template <size_t N>
QComboBox* MakeList(QWidget* Parent, const char* Name, const char* const (&Items)[N]) {
  auto* box = new QComboBox(Parent);
  box->setObjectName(QString::fromLatin1(Name));
  for (const char* item : Items) box->addItem(QString::fromUtf8(item));
  box->setCurrentIndex(0);
  return box;
}

// For the codon position boxes the object name is also the key of the stored setting; renaming one
// loses the user's saved choice.
QCheckBox* MakeBox(QWidget* Parent, const char* Name, const char* Caption, bool Checked) {
  auto* box = new QCheckBox(QString::fromUtf8(Caption), Parent);
  box->setObjectName(QString::fromLatin1(Name));
  box->setChecked(Checked);
  return box;
}

// Loading and saving share this section name; changing it leaves earlier stored choices unread.
constexpr char PropertiesSection[] = "TSeqDataExportOptionsDlg";

}  // namespace

TSeqDataExportOptionsDlg::TSeqDataExportOptionsDlg(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("SeqDataExportOptionsDlg"));
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Sequence Data Export Options"));
  SetHelpPage(this, SeqExportOptionsHelpContext);
  setModal(true);
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  TitleEdit = new QLineEdit(this);
  TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
  form->addRow(QStringLiteral("Title"), TitleEdit);
  DescriptionEdit = new QPlainTextEdit(this);
  DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
  DescriptionEdit->setFixedHeight(60);
  form->addRow(QStringLiteral("Description"), DescriptionEdit);
  FormatCBx = MakeList(this, "FormatCBx", SeqExportFormatItems);
  form->addRow(QStringLiteral("Format"), FormatCBx);
  SiteNumCBx = MakeList(this, "SiteNumCBx", SeqExportSiteNumItems);
  form->addRow(QStringLiteral("Site Numbers"), SiteNumCBx);
  MissingAndGapDataCBx = MakeList(this, "MissingAndGapDataCBx", SeqExportMissingGapItems);
  form->addRow(QStringLiteral("Missing Data and Alignment Gaps"), MissingAndGapDataCBx);
  ExportSitesCBx = MakeList(this, "ExportSitesCBx", SeqExportSitesItems);
  form->addRow(QStringLiteral("Selected Sites to Include"), ExportSitesCBx);
  SitesPerLineSE = new QSpinBox(this);
  SitesPerLineSE->setObjectName(QStringLiteral("SitesPerLineSE"));
  SitesPerLineSE->setRange(1, SeqExportSitesPerLineLimit);
  SitesPerLineSE->setValue(80);
  form->addRow(QStringLiteral("Sites Per Line"), SitesPerLineSE);
  top->addLayout(form);
  InterleavedChkBx = MakeBox(this, "InterleavedChkBx", "&Interleaved Output", false);
  top->addWidget(InterleavedChkBx);

  auto* positions = new QGroupBox(QStringLiteral("Include Codon Positions"), this);
  auto* row = new QHBoxLayout(positions);
  NoncodingChkBx = MakeBox(positions, "NoncodingChkBx", "&Noncoding", true);
  Pos1stChkBx = MakeBox(positions, "Pos1stChkBx", "&1st", true);
  Pos2ndChkBx = MakeBox(positions, "Pos2ndChkBx", "&2nd", true);
  Pos3rdChkBx = MakeBox(positions, "Pos3rdChkBx", "&3rd", true);
  for (QCheckBox* b : {NoncodingChkBx, Pos1stChkBx, Pos2ndChkBx, Pos3rdChkBx}) row->addWidget(b);
  top->addWidget(positions);
  KeepFullCodonsCbox = MakeBox(this, "KeepFullCodonsCbox", "Keep Full Codons", false);
  top->addWidget(KeepFullCodonsCbox);

  TDialogButtons buttons = CreateDialogButtons(this);
  OkAction = buttons.OkAction;
  CancelAction = buttons.CancelAction;
  HelpAction = buttons.HelpAction;
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  bar->addWidget(buttons.ToolBar);
  bar->addStretch();
  top->addLayout(bar);
  connect(OkAction, &QAction::triggered, this, &QDialog::accept);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(HelpAction, &QAction::triggered, this, [] { Dialogs().ShowHelpContext(SeqExportOptionsHelpContext); });
  connect(FormatCBx, &QComboBox::currentIndexChanged, this, [this] { FormatCBxChange(); });
  connect(InterleavedChkBx, &QCheckBox::toggled, this, [this] { InterleavedChkBxChange(); });
  connect(SiteNumCBx, &QComboBox::currentIndexChanged, this, [this] { SiteNumCBxChange(); });
  // Both calls need the finished controls. The signals are already connected here, which is why
  // LoadProperties guards its writes with FUpdating.
  SetIsChooseBases(false);
  LoadProperties();
}

TSeqDataExportOptionsDlg::~TSeqDataExportOptionsDlg() = default;

// The record is a copy: a caller that lets it change must write the result back to the controls
// itself.
TSeqExportDlgState TSeqDataExportOptionsDlg::State() const {
  TSeqExportDlgState s;
  s.IsNucData = IsNucData;
  s.HasHighlightedSites = HasHighlightedSites;
  s.SetIsChooseBases(FIsChooseBases);
  s.Title = TitleEdit->text().toStdString();
  // Splitting an empty text still gives one empty line, so the record gets at least one
  // description line.
  const QStringList lines = DescriptionEdit->toPlainText().split(QLatin1Char('\n'));
  s.DescriptionLines.clear();
  for (const QString& line : lines) s.DescriptionLines.push_back(line.toStdString());
  s.FormatIndex = FormatCBx->currentIndex();
  s.SiteNumIndex = SiteNumCBx->currentIndex();
  s.MissingGapIndex = MissingAndGapDataCBx->currentIndex();
  s.SitesIndex = ExportSitesCBx->currentIndex();
  s.SitesPerLine = SitesPerLineSE->value();
  s.SitesPerLineMax = SitesPerLineSE->maximum();
  s.Interleaved = InterleavedChkBx->isChecked();
  s.InterleavedEnabled = InterleavedChkBx->isEnabled();
  s.Noncoding = NoncodingChkBx->isChecked();
  s.Pos1st = Pos1stChkBx->isChecked();
  s.Pos2nd = Pos2ndChkBx->isChecked();
  s.Pos3rd = Pos3rdChkBx->isChecked();
  s.KeepFullCodonsBox = KeepFullCodonsCbox->isChecked();
  return s;
}

// Without FUpdating each write would fire a handler, which would read a half-written set of
// controls and apply its rule to that. Only the controls named here are written, so a rule that
// changes another field of the record needs a line here to show on screen.
void TSeqDataExportOptionsDlg::ShowState(const TSeqExportDlgState& S) {
  FUpdating = true;
  FormatCBx->setCurrentIndex(S.FormatIndex);
  SiteNumCBx->setCurrentIndex(S.SiteNumIndex);
  // The maximum goes first because a spin box clamps its value to the current range: going from a
  // maximum of 100 to 200 with a value of 150 would otherwise leave 100.
  SitesPerLineSE->setMaximum(S.SitesPerLineMax);
  SitesPerLineSE->setValue(S.SitesPerLine);
  InterleavedChkBx->setChecked(S.Interleaved);
  InterleavedChkBx->setEnabled(S.InterleavedEnabled);
  FUpdating = false;
}

void TSeqDataExportOptionsDlg::FormatCBxChange() {
  if (FUpdating) return;
  TSeqExportDlgState s = State();
  s.FormatChanged();
  ShowState(s);
}

void TSeqDataExportOptionsDlg::InterleavedChkBxChange() {
  if (FUpdating) return;
  TSeqExportDlgState s = State();
  s.InterleavedChanged();
  ShowState(s);
}

void TSeqDataExportOptionsDlg::SiteNumCBxChange() {
  if (FUpdating) return;
  TSeqExportDlgState s = State();
  const std::string message = s.SiteNumChanged();
  // The controls show the settled state before the message appears, so the user reads it beside
  // the choice it is about.
  ShowState(s);
  if (!message.empty()) Dialogs().ShowMessage(message);
}

// Only the enabling changes; the boxes keep their check marks while disabled, and State still
// reports those marks along with the flag.
void TSeqDataExportOptionsDlg::SetIsChooseBases(bool Value) {
  FIsChooseBases = Value;
  for (QCheckBox* b : {NoncodingChkBx, Pos1stChkBx, Pos2ndChkBx, Pos3rdChkBx, KeepFullCodonsCbox}) b->setEnabled(Value);
}

// A fresh record serves only to apply its title rule to Text; the other controls are neither read
// nor changed.
void TSeqDataExportOptionsDlg::SetFileTitle(const std::string& Text) {
  TSeqExportDlgState s;
  s.SetFileTitle(Text);
  TitleEdit->setText(QString::fromStdString(s.Title));
}

std::string TSeqDataExportOptionsDlg::GetFileTitle() const { return State().GetFileTitle(); }

void TSeqDataExportOptionsDlg::SetFileDescription(const std::string& Text) {
  TSeqExportDlgState s;
  s.SetFileDescription(Text);
  // Replaces the whole memo with the record's first line; front() requires that SetFileDescription
  // has left at least one.
  DescriptionEdit->setPlainText(QString::fromStdString(s.DescriptionLines.front()));
}

// Not const, because reading the description also rewrites the memo: the record may change its
// lines while it builds the text, and the record is only a copy.
std::string TSeqDataExportOptionsDlg::GetFileDescription() {
  TSeqExportDlgState s = State();
  const std::string text = s.GetFileDescription();
  // The memo keeps its lines right-trimmed.
  QStringList lines;
  for (const std::string& line : s.DescriptionLines) lines << QString::fromStdString(line);
  DescriptionEdit->setPlainText(lines.join(QLatin1Char('\n')));
  return text;
}

int32_t TSeqDataExportOptionsDlg::GetSitesPerLine() const { return SitesPerLineSE->value(); }
// In the three Force methods a new index fires currentIndexChanged, so FormatCBxChange applies the
// format's rules just as for a user's choice. Forcing the format already shown fires nothing and
// leaves the other controls alone.
void TSeqDataExportOptionsDlg::ForceZovaFormat() { FormatCBx->setCurrentIndex(0); }
void TSeqDataExportOptionsDlg::ForceExcelFormat() { FormatCBx->setCurrentIndex(SeqExportExcelFormatIndex); }
void TSeqDataExportOptionsDlg::ForceCsvFormat() { FormatCBx->setCurrentIndex(5); }
bool TSeqDataExportOptionsDlg::IsEXCELFormat() const { return FormatCBx->currentIndex() == SeqExportExcelFormatIndex; }

// The caller owns the returned options. As in GetFileDescription, the lines are put back into the
// memo after the record has used them, so the dialog shows them as the record left them.
std::unique_ptr<TSeqExportOptions> TSeqDataExportOptionsDlg::ExportOptions() {
  TSeqExportDlgState s = State();
  auto options = s.ExportOptions();
  QStringList lines;
  for (const std::string& line : s.DescriptionLines) lines << QString::fromStdString(line);
  DescriptionEdit->setPlainText(lines.join(QLatin1Char('\n')));
  return options;
}

void TSeqDataExportOptionsDlg::LoadProperties() {
  TFormProperties props(PropertiesSection);
  // Restored values are taken as they were stored; the change handlers stay silent and apply no
  // rule to them.
  FUpdating = true;
  auto index = [&props](const char* Key, QComboBox* Box) {
    // A stored index outside the list falls back to the first entry: with 4 entries, 3 is kept
    // while 4 and -1 become 0. Text that is not a number also reads as 0.
    const int i = props.Value(QString::fromLatin1(Key), 0).toInt();
    Box->setCurrentIndex(i >= 0 && i < Box->count() ? i : 0);
  };
  index("FormatCBx", FormatCBx);
  index("SiteNumCBx", SiteNumCBx);
  index("MissingAndGapDataCBx", MissingAndGapDataCBx);
  index("ExportSitesCBx", ExportSitesCBx);
  for (QCheckBox* b : {NoncodingChkBx, Pos1stChkBx, Pos2ndChkBx, Pos3rdChkBx})
    b->setChecked(props.Value(b->objectName(), true).toBool());
  // The spin box clamps a stored number to its range, so 0 becomes 1.
  SitesPerLineSE->setValue(props.Value(QStringLiteral("SitesPerLineSE"), 80).toInt());
  FUpdating = false;
}

// The keys must match those in LoadProperties. Title, description, interleaving and Keep Full
// Codons are not stored, so a new dialog starts with their defaults.
void TSeqDataExportOptionsDlg::SaveProperties() {
  TFormProperties props(PropertiesSection);
  props.SetValue(QStringLiteral("FormatCBx"), FormatCBx->currentIndex());
  props.SetValue(QStringLiteral("SiteNumCBx"), SiteNumCBx->currentIndex());
  props.SetValue(QStringLiteral("MissingAndGapDataCBx"), MissingAndGapDataCBx->currentIndex());
  props.SetValue(QStringLiteral("ExportSitesCBx"), ExportSitesCBx->currentIndex());
  for (QCheckBox* b : {NoncodingChkBx, Pos1stChkBx, Pos2ndChkBx, Pos3rdChkBx})
    props.SetValue(b->objectName(), b->isChecked());
  props.SetValue(QStringLiteral("SitesPerLineSE"), SitesPerLineSE->value());
  props.Sync();
}

// QDialog's accept and reject both end here, so the choices are stored after Cancel as well as
// after OK.
void TSeqDataExportOptionsDlg::done(int Result) {
  SaveProperties();
  QDialog::done(Result);
}

}  // namespace zova
