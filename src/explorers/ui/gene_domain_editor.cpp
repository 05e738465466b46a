/*
 * Lets the user edit one gene or domain record in a modal dialog, with a second dialog for picking
 * its start or end site in the sequence, and builds the frame for labelling sites. A record flows
 * in through InitFromDomainInfo, which fills the gene or the domain page and a working copy. Picks
 * change only the page's texts and that copy. The caller's record is written after OK has passed
 * validation. Sites are counted from 0 in records and from 1 in texts, the spin box and grid
 * columns, and -1 means undefined.
 */
#include "explorers/ui/gene_domain_editor.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/version.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "explorers/ui/explorer_modal.h"
#include "platform/dialogs.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialog_buttons.h"

namespace zova {

namespace {

// Unpacks red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, so 0xFF8000 gives (255,
// 128, 0). Higher bits are ignored.
QColor ColorOf(uint32_t Rgb) { return QColor((Rgb >> 16) & 0xFF, (Rgb >> 8) & 0xFF, Rgb & 0xFF); }

// Grey brackets that box each codon of a coding record: position 1 opens,
// position 3 closes.
void PaintCodonBracket(QPainter& Painter, const QRect& Cell, const TDomainInfo* Record, int32_t Site) {
  // A site without a record, or in a non-coding one, gets no bracket, so callers may pass null.
  if (!Record || !Record->IsCoding) return;
  // The top and bottom lines are drawn for whatever position comes back, and only the side lines
  // depend on it. A middle position thus shows two lines that visually join its neighbours into
  // one box.
  const TSiteAttr attr = Record->GetCodonSiteAttr(Site);
  const QRect r = Cell.adjusted(2, 2, -3, -3);
  Painter.setPen(QColor(128, 128, 128));
  Painter.drawLine(r.topLeft(), r.topRight());
  Painter.drawLine(r.bottomLeft(), r.bottomRight());
  if (attr.Contains(zov1stBase)) Painter.drawLine(r.topLeft(), r.bottomLeft());
  if (attr.Contains(zov3rdBase)) Painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

// ---- The site picker ----

// One row: the first taxon's name, then its characters.
class TSitePickModel : public QAbstractTableModel {
 public:
  TSitePickModel(TD_InputSeqData& Data, QObject* Parent) : QAbstractTableModel(Parent), FData(Data) {}
  // A valid parent means a cell, and cells have no children in a table. Only the root reports the
  // single row.
  int rowCount(const QModelIndex& P) const override { return P.isValid() ? 0 : 1; }
  // Column 0 holds the name, so the extra column shifts the sites: site s sits in column s + 1,
  // and 900 sites give 901 columns.
  int columnCount(const QModelIndex& P) const override { return P.isValid() ? 0 : FData.GetCharDataLength() + 1; }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole || !Index.isValid()) return {};
    if (Index.column() == 0) return QString::fromStdString(TaxonText());
    // Without taxa there is no sequence to read and the cell stays blank. The character is read
    // without a bounds check, so the sequence must hold at least GetCharDataLength characters.
    const char* seq = FData.GetNoOfTaxa() > 0 ? FData.GetOtuInfos()->GetOtuInfo(FirstTaxon())->GetSequence() : nullptr;
    return seq ? QString(QLatin1Char(seq[Index.column() - 1])) : QString();
  }
  std::string TaxonText() const {
    if (FData.GetNoOfTaxa() <= 0) return {};
    const TOtuInfo* otu = FData.GetOtuInfos()->GetOtuInfo(FirstTaxon());
    std::string text = otu->GetName();
    if (!otu->GetGpName().empty()) text += " {" + otu->GetGpName() + "}";
    return text;
  }
  // The first displayed taxon (its nucleotides, also while the explorer shows a translation).
  int32_t FirstTaxon() const {
    // Falls back to taxon 0 when the display list is null or empty. Callers check GetNoOfTaxa
    // first, because 0 is no valid index when there are no taxa.
    const TLongintList* order = FData.GetDispTaxaList();
    return order && order->Count() > 0 ? order->Get(0) : 0;
  }
  TD_InputSeqData& FData;
  // Edited and EndSiteMode do not affect data(). The form sets them and the delegate reads them at
  // each paint, so the record, which is not owned, must stay alive while the grid can still
  // repaint.
  const TDomainInfo* Edited = nullptr;
  bool EndSiteMode = false;
};

namespace {
class TSitePickDelegate : public QStyledItemDelegate {
 public:
  TSitePickDelegate(TSitePickModel& Model, QObject* Parent) : QStyledItemDelegate(Parent), FModel(Model) {}
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    // The view hands the same painter to successive cells, so the pen set here must not leak into
    // the next one.
    Painter->save();
    const QString text = Index.data().toString();
    // The name cell is painted black on white whatever the selection, as it stands for no site.
    if (Index.column() == 0) {
      Painter->fillRect(Option.rect, Qt::white);
      Painter->setPen(Qt::black);
      Painter->drawText(Option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
      const int32_t site = Index.column() - 1;
      // Built afresh for each cell from the model's current fields, so a change of edited record
      // or mode shows with the next repaint.
      const TSitePickState state(FModel.FData, FModel.Edited, FModel.EndSiteMode);
      const auto colors = state.CellColors(site, Option.state & QStyle::State_Selected);
      Painter->fillRect(Option.rect, ColorOf(colors.Background));
      // Drawn after the background, which would cover it, and before the letter, which must stay
      // on top.
      PaintCodonBracket(*Painter, Option.rect,
                        FModel.FData.GetDomainMarks() ? FModel.FData.GetDomainMarks()->GetDomainMark(site) : nullptr,
                        site);
      Painter->setPen(ColorOf(colors.Text));
      Painter->drawText(Option.rect, Qt::AlignCenter, text);
    }
    Painter->restore();
  }

 private:
  TSitePickModel& FModel;
};
}  // namespace

TSitePickForm::TSitePickForm(TD_InputSeqData& Data, QWidget* Owner) : QDialog(Owner), FData(Data) {
  setObjectName(QStringLiteral("SitePickForm"));
  setWindowTitle(QStringLiteral("Pick Start or End Site for a Domain"));
  auto* top = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  LeaveUndefinedCheckBox = new QCheckBox(QStringLiteral("Leave Domain Undefined"), this);
  LeaveUndefinedCheckBox->setObjectName(QStringLiteral("LeaveUndefinedCheckBox"));
  SiteSpinEdit = new QSpinBox(this);
  SiteSpinEdit->setObjectName(QStringLiteral("SiteSpinEdit"));
  // With no data the upper bound is still 1, which keeps the range valid.
  SiteSpinEdit->setRange(1, std::max(1, Data.GetCharDataLength()));
  TDialogButtons buttons = CreateDialogButtons(this);
  buttons.HelpAction->setVisible(false);
  OkAction = buttons.OkAction;
  CancelAction = buttons.CancelAction;
  bar->addWidget(LeaveUndefinedCheckBox);
  bar->addWidget(SiteSpinEdit);
  bar->addSpacing(20);
  bar->addWidget(buttons.ToolBar);
  bar->addStretch();
  top->addLayout(bar);
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("SitePickGrid"));
  FModel = new TSitePickModel(Data, this);
  Grid->setModel(FModel);
  Grid->setItemDelegate(new TSitePickDelegate(*FModel, this));
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setShowGrid(false);
  QFont narrow(QStringLiteral("Arial Narrow"));
  Grid->setFont(narrow);
  const QFontMetrics fm(narrow);
  const int colWidth = fm.horizontalAdvance(QLatin1Char('W')) + 4;
  // One-letter columns can be narrower than the style's usual minimum, so the minimum is lowered
  // first.
  Grid->horizontalHeader()->setMinimumSectionSize(4);
  Grid->horizontalHeader()->setDefaultSectionSize(colWidth);
  Grid->verticalHeader()->setDefaultSectionSize(fm.height() + 2);
  Grid->setColumnWidth(0, colWidth * 10);
  // Room for exactly one row and the horizontal scroll bar, with a small margin for the frame.
  Grid->setFixedHeight(fm.height() + 2 + Grid->horizontalScrollBar()->sizeHint().height() + 6);
  top->addWidget(Grid);
  auto* status = new QStatusBar(this);
  NamePanel = new QLabel(QStringLiteral("Seq Name"), status);
  NamePanel->setMinimumWidth(200);
  RecordPanel = new QLabel(QStringLiteral("Gene/Domain"), status);
  status->addWidget(NamePanel);
  status->addWidget(RecordPanel, 1);
  top->addWidget(status);
  resize(640, sizeHint().height());
  connect(OkAction, &QAction::triggered, this, [this] { TryAccept(); });
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  // Must come after setModel, which gives the view a new selection model; a connection to an
  // earlier one would report nothing.
  connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionChanged(); });
  // Spin box and grid follow each other. The 1-based site number is also the column, so value 12
  // selects column 12, which is site 11. Moving the grid runs SelectionChanged, which writes the
  // spin box with its signals blocked and so ends the loop.
  connect(SiteSpinEdit, &QSpinBox::valueChanged, this, [this](int Value) {
    const int32_t sites = FData.GetCharDataLength();
    // The range was fixed at construction while the length is read now. Setting the lower value
    // runs this handler again, hence the return. With no sites, 0 is clamped back to 1, nothing
    // changes and the handler does not recur.
    if (Value > sites) {
      SiteSpinEdit->setValue(sites);
      return;
    }
    const QModelIndex index = FModel->index(0, Value);
    if (Grid->currentIndex() != index) Grid->setCurrentIndex(index);
    Grid->scrollTo(index, QAbstractItemView::PositionAtTop);
  });
  NamePanel->setText(QString::fromStdString(FModel->TaxonText()));
}

TSitePickForm::~TSitePickForm() = default;

// Call this before GotoSite, as both pick methods do, because moving the selection uses the record
// and mode set here. Edited is only pointed to, not owned.
void TSitePickForm::SetEdited(const TDomainInfo* Edited, bool EndSiteMode) {
  FEdited = Edited;
  FEndSiteMode = EndSiteMode;
  FModel->Edited = Edited;
  FModel->EndSiteMode = EndSiteMode;
  // Forgetting the last record makes the next move to a new column inside a record rewrite the
  // panel for the newly edited one.
  FLastRecord = nullptr;
  // The model sends no change signal for these fields, so the repaint has to be requested here.
  Grid->viewport()->update();
}

// Selects a 0-based site and scrolls it to the left edge. A negative site goes to column 1, the
// first site. It also clears the undefined box, so that a pick starts with a site to take.
void TSitePickForm::GotoSite(int32_t Site) {
  LeaveUndefinedCheckBox->setChecked(false);
  const int column = Site < 0 ? 1 : Site + 1;
  const QModelIndex index = FModel->index(0, column);
  Grid->setCurrentIndex(index);
  Grid->scrollTo(index, QAbstractItemView::PositionAtTop);
  SiteSpinEdit->setValue(column);
}

// Returns the 0-based site, or -1 when the record is to be left undefined. No selection (column
// -1) and the name cell (column 0) both count as column 1 and give site 0; column 12 gives site
// 11.
int32_t TSitePickForm::GetSitePicked() const {
  if (LeaveUndefinedCheckBox->isChecked()) return -1;
  return std::max(Grid->currentIndex().column(), 1) - 1;
}

void TSitePickForm::SelectionChanged() {
  const int col = Grid->currentIndex().column();
  // The name cell is not a site, so selecting it leaves the spin box and panel at the last one.
  if (col == FLastCol || col < 1) return;
  FLastCol = col;
  // Without the block, setValue would run the spin box handler, which scrolls the grid and would
  // shift it under the user's click.
  SiteSpinEdit->blockSignals(true);
  SiteSpinEdit->setValue(col);
  SiteSpinEdit->blockSignals(false);
  const TDomainInfo* record = FData.GetDomainMarks() ? FData.GetDomainMarks()->GetDomainMark(col - 1) : nullptr;
  // The panel is rewritten only when the record changes. The test for the initial caption covers
  // the first selection: a site outside all records yields null, which equals the cleared
  // FLastRecord, yet the caption must still go.
  if (record != FLastRecord || RecordPanel->text() == QLatin1String("Gene/Domain")) {
    FLastRecord = record;
    RecordPanel->setText(QString::fromStdString(TSitePickState(FData, FEdited, FEndSiteMode).RecordText(col - 1)));
  }
}

bool TSitePickForm::TryAccept() {
  // With the record left undefined there is no site to take.
  if (LeaveUndefinedCheckBox->isChecked()) return false;
  // CheckPick answers with the text of its objection, and an empty text means the site is
  // acceptable. On refusal the picker stays open for another choice.
  const std::string refusal = TSitePickState(FData, FEdited, FEndSiteMode).CheckPick(GetSitePicked());
  if (!refusal.empty()) {
    Dialogs().ShowMessage(refusal);
    return false;
  }
  accept();
  return true;
}

// ---- The properties editor ----

namespace {
// Loading in the constructor and SaveProperties must share this section, or the saved texts are
// not found again.
constexpr char EditorSection[] = "TGenesDomainsPropertiesEditor";

// Hands the widgets of one page from MakeEditorPage to the constructor. It owns nothing: the
// widgets belong to Page through Qt's parent links.
struct TEditorPage {
  QWidget* Page;
  QLineEdit* Name;
  QLineEdit* From;
  QLineEdit* To;
  QCheckBox* Used;
  QCheckBox* Coding;
  QComboBox* CodonStart;
  QPushButton* FromPick;
  QPushButton* ToPick;
};

TEditorPage MakeEditorPage(QWidget* Parent, const char* Prefix, const char* NameLabel) {
  TEditorPage p;
  p.Page = new QWidget(Parent);
  auto* form = new QFormLayout(p.Page);
  // The object names built here are also the keys for the saved texts, for example "GeneNameEdit".
  // Changing a prefix or suffix loses the stored value.
  auto name = [Prefix](const char* Suffix) { return QString::fromLatin1(Prefix) + QString::fromLatin1(Suffix); };
  p.Name = new QLineEdit(p.Page);
  p.Name->setObjectName(name("NameEdit"));
  form->addRow(QString::fromLatin1(NameLabel), p.Name);
  // Edit and Pick are references to pointers, so the lambda fills the fields of p directly. The
  // button's name adds "Pick" to the edit's, as in "GeneFromSiteEditPick".
  auto siteRow = [&](QLineEdit*& Edit, QPushButton*& Pick, const char* Suffix, const char* Text, const char* Label) {
    Edit = new QLineEdit(QString::fromLatin1(Text), p.Page);
    Edit->setObjectName(name(Suffix));
    Pick = new QPushButton(QStringLiteral("..."), p.Page);
    Pick->setObjectName(name(Suffix) + QStringLiteral("Pick"));
    Pick->setFixedWidth(32);
    auto* row = new QHBoxLayout;
    row->addWidget(Edit);
    row->addWidget(Pick);
    form->addRow(QString::fromLatin1(Label), row);
  };
  siteRow(p.From, p.FromPick, "FromSiteEdit", "1", "From Site");
  siteRow(p.To, p.ToPick, "ToSiteEdit", "99999999", "To Site");
  p.Used = new QCheckBox(QStringLiteral("Is Used"), p.Page);
  // The two pages spell this name differently, with a small b for the gene, and lookups by object
  // name are case-sensitive.
  p.Used->setObjectName(name(std::string(Prefix) == "Gene" ? "IsUsedCheckbox" : "IsUsedCheckBox"));
  p.Used->setChecked(true);
  form->addRow(p.Used);
  p.Coding = new QCheckBox(QStringLiteral("Is Coding"), p.Page);
  p.Coding->setObjectName(name("IsCodingCheckBox"));
  p.Coding->setChecked(true);
  form->addRow(p.Coding);
  p.CodonStart = new QComboBox(p.Page);
  p.CodonStart->setObjectName(name("CodonStartComboBox"));
  // The order matters: the list index 0 to 2 is itself the CodonStart value that
  // InitFromDomainInfo sets and Page reads back.
  p.CodonStart->addItems({QStringLiteral("1st Site"), QStringLiteral("2nd Site"), QStringLiteral("3rd Site")});
  form->addRow(QStringLiteral("Codon Start"), p.CodonStart);
  return p;
}
}  // namespace

TGenesDomainsPropertiesEditor::TGenesDomainsPropertiesEditor(TD_InputSeqData& Data, QWidget* Owner)
    : QDialog(Owner), FData(Data), FWorking(std::make_unique<TDomainInfo>()) {
  setObjectName(QStringLiteral("GenesDomainsPropertiesEditor"));
  setWindowTitle(QStringLiteral("Genes and Domains Properties"));
  SetHelpPage(this, 3055);
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  auto* top = new QVBoxLayout(this);
  Pages = new QStackedWidget(this);
  const TEditorPage gene = MakeEditorPage(Pages, "Gene", "Gene Name");
  const TEditorPage domain = MakeEditorPage(Pages, "Domain", "Domain Name");
  GeneNameEdit = gene.Name;
  GeneFromSiteEdit = gene.From;
  GeneToSiteEdit = gene.To;
  GeneIsUsedCheckbox = gene.Used;
  GeneIsCodingCheckBox = gene.Coding;
  GeneCodonStartComboBox = gene.CodonStart;
  DomainNameEdit = domain.Name;
  DomainFromSiteEdit = domain.From;
  DomainToSiteEdit = domain.To;
  DomainIsUsedCheckBox = domain.Used;
  DomainIsCodingCheckBox = domain.Coding;
  DomainCodonStartComboBox = domain.CodonStart;
  // SetIsEditingGene relies on this order, gene page at index 0 and domain page at 1.
  Pages->addWidget(gene.Page);
  Pages->addWidget(domain.Page);
  top->addWidget(Pages);
  TDialogButtons buttons = CreateDialogButtons(this);
  OkAction = buttons.OkAction;
  CancelAction = buttons.CancelAction;
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  bar->addWidget(buttons.ToolBar);
  bar->addStretch();
  top->addLayout(bar);
  // A failed check leaves the dialog open and stores nothing. The texts are saved before accept,
  // so only validated input is remembered.
  connect(OkAction, &QAction::triggered, this, [this] {
    if (ValidateForm()) {
      SaveProperties();
      accept();
    }
  });
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(buttons.HelpAction, &QAction::triggered, this, [] { Dialogs().ShowHelpContext(3055); });
  for (QCheckBox* box : {GeneIsCodingCheckBox, DomainIsCodingCheckBox})
    connect(box, &QCheckBox::toggled, this, [this] { UpdateCodingEnabling(); });
  connect(gene.FromPick, &QPushButton::clicked, this, [this] { PickStartSite(); });
  connect(domain.FromPick, &QPushButton::clicked, this, [this] { PickStartSite(); });
  connect(gene.ToPick, &QPushButton::clicked, this, [this] { PickEndSite(); });
  connect(domain.ToPick, &QPushButton::clicked, this, [this] { PickEndSite(); });
  // One picker serves all four buttons and keeps its state between uses, so each pick has to set
  // it up again.
  SitePicker = new TSitePickForm(Data, this);
  // This is the number of sites, which equals the highest 1-based site number.
  FMaxSiteIndex = Data.GetCharDataLength();
  // The texts of both pages as the last use left them.
  TFormProperties props(EditorSection);
  // The text already in each edit serves as the default, so a value that was never saved leaves
  // the edit as built.
  for (QLineEdit* e :
       {GeneNameEdit, GeneFromSiteEdit, GeneToSiteEdit, DomainNameEdit, DomainFromSiteEdit, DomainToSiteEdit})
    e->setText(props.Value(e->objectName(), e->text()).toString());
  SetIsEditingGene(true);
}

// Defined here, where TDomainInfo is a complete type, as deleting FWorking requires.
TGenesDomainsPropertiesEditor::~TGenesDomainsPropertiesEditor() = default;

// Stores the texts of both pages, including the one not being edited. Check boxes and codon starts
// are not kept.
void TGenesDomainsPropertiesEditor::SaveProperties() {
  TFormProperties props(EditorSection);
  for (QLineEdit* e :
       {GeneNameEdit, GeneFromSiteEdit, GeneToSiteEdit, DomainNameEdit, DomainFromSiteEdit, DomainToSiteEdit})
    props.SetValue(e->objectName(), e->text());
  props.Sync();
}

void TGenesDomainsPropertiesEditor::SetIsEditingGene(bool Value) {
  FIsEditingGene = Value;
  Pages->setCurrentIndex(Value ? 0 : 1);
}

void TGenesDomainsPropertiesEditor::SetHasDNA(bool Value) {
  FHasDNA = Value;
  GeneIsCodingCheckBox->setEnabled(Value);
  DomainIsCodingCheckBox->setEnabled(Value);
  // Enabling a box does not emit toggled, so the codon lists have to be updated explicitly.
  UpdateCodingEnabling();
}

// A codon start can be chosen only for nucleotide data and a coding record. A ticked box alone is
// not enough: it may keep its tick while disabled for other data.
void TGenesDomainsPropertiesEditor::UpdateCodingEnabling() {
  GeneCodonStartComboBox->setEnabled(FHasDNA && GeneIsCodingCheckBox->isChecked());
  DomainCodonStartComboBox->setEnabled(FHasDNA && DomainIsCodingCheckBox->isChecked());
}

// Record must outlive the dialog run, since FEdited keeps pointing at it for validation and
// picking. The page and FHasDNA are set first because the lines below choose widgets by
// FIsEditingGene and read the properties with FHasDNA.
void TGenesDomainsPropertiesEditor::InitFromDomainInfo(TDomainInfo& Record) {
  FWorking->Assign(Record);
  // Set explicitly, so that the working copy has the record's parent gene whatever Assign does
  // with that link.
  FWorking->ParentGene = Record.ParentGene;
  FEdited = &Record;
  SetIsEditingGene(!Record.GetIsDomain());
  SetHasDNA(FData.GetIsNuc());
  const TDomainProperties p = PropertiesOfRecord(Record, FHasDNA);
  QLineEdit* name = FIsEditingGene ? GeneNameEdit : DomainNameEdit;
  name->setText(QString::fromStdString(p.Name));
  (FIsEditingGene ? GeneFromSiteEdit : DomainFromSiteEdit)->setText(QString::fromStdString(p.FromText));
  (FIsEditingGene ? GeneToSiteEdit : DomainToSiteEdit)->setText(QString::fromStdString(p.ToText));
  (FIsEditingGene ? GeneIsUsedCheckbox : DomainIsUsedCheckBox)->setChecked(p.IsUsed);
  (FIsEditingGene ? GeneIsCodingCheckBox : DomainIsCodingCheckBox)->setChecked(p.IsCoding);
  (FIsEditingGene ? GeneCodonStartComboBox : DomainCodonStartComboBox)->setCurrentIndex(p.CodonStart);
}

// Collects the visible page as plain values, with sites still as text, so that validation and
// ApplyProperties work on the same input.
TDomainProperties TGenesDomainsPropertiesEditor::Page() const {
  TDomainProperties p;
  p.IsGene = FIsEditingGene;
  p.Name = (FIsEditingGene ? GeneNameEdit : DomainNameEdit)->text().toStdString();
  p.FromText = (FIsEditingGene ? GeneFromSiteEdit : DomainFromSiteEdit)->text().toStdString();
  p.ToText = (FIsEditingGene ? GeneToSiteEdit : DomainToSiteEdit)->text().toStdString();
  p.IsUsed = (FIsEditingGene ? GeneIsUsedCheckbox : DomainIsUsedCheckBox)->isChecked();
  QCheckBox* coding = FIsEditingGene ? GeneIsCodingCheckBox : DomainIsCodingCheckBox;
  p.IsCoding = coding->isChecked();
  // Passed along with the tick because a disabled box can still be checked.
  p.CodingEnabled = coding->isEnabled();
  p.CodonStart = (FIsEditingGene ? GeneCodonStartComboBox : DomainCodonStartComboBox)->currentIndex();
  return p;
}

// Writes straight into Record without checking, so ValidateForm must have passed first, as it has
// once the dialog is accepted.
void TGenesDomainsPropertiesEditor::GetDomainInfoProperties(TDomainInfo& Record) const {
  ApplyProperties(Page(), Record);
}

// Shows the message, then puts the cursor in the field at fault on the current page. Returning
// false keeps the dialog open.
bool TGenesDomainsPropertiesEditor::ValidateForm() {
  const TPropertyCheck check = ValidateDomainProperties(Page(), FMaxSiteIndex, &FData, FEdited);
  if (check.Ok()) return true;
  Dialogs().ShowMessage(check.Message);
  QLineEdit* focus = nullptr;
  switch (check.Focus) {
    case TPropertyField::Name:
      focus = FIsEditingGene ? GeneNameEdit : DomainNameEdit;
      break;
    case TPropertyField::From:
      focus = FIsEditingGene ? GeneFromSiteEdit : DomainFromSiteEdit;
      break;
    case TPropertyField::To:
      focus = FIsEditingGene ? GeneToSiteEdit : DomainToSiteEdit;
      break;
    case TPropertyField::None:
      break;
  }
  if (focus) focus->setFocus();
  return false;
}

void TGenesDomainsPropertiesEditor::PickStartSite() {
  // The name comes from the working copy, so a name just typed on the page does not appear in the
  // title.
  const std::string name = FIsEditingGene ? FWorking->GeneName : FWorking->Name;
  SitePicker->SetEdited(FEdited, false);
  SitePicker->setWindowTitle(QString::fromStdString("Start site for " + name));
  // With an undefined start the picker stays where its last use left it.
  if (FWorking->FromSite >= 0) SitePicker->GotoSite(FWorking->FromSite);
  // The editor goes with its explorer, which may go while the picker waits.
  const QPointer<TGenesDomainsPropertiesEditor> self(this);
  // The pointer is tested after the run. If the editor was destroyed meanwhile, SitePicker and
  // every other member are gone with it.
  if (RunExplorerModal(*SitePicker) != QDialog::Accepted || !self) return;
  const int32_t picked = SitePicker->GetSitePicked();
  if (picked < 0) return;
  (FIsEditingGene ? GeneFromSiteEdit : DomainFromSiteEdit)->setText(QString::number(picked + 1));
  // Keeps the 0-based site, while the edit shows it plus one: site 11 appears as "12". The next
  // pick then opens here; the caller's record is unchanged until OK.
  FWorking->FromSite = picked;
}

void TGenesDomainsPropertiesEditor::PickEndSite() {
  QLineEdit* from = FIsEditingGene ? GeneFromSiteEdit : DomainFromSiteEdit;
  // An end is picked relative to a start, so a blank From text, spaces included, stops here before
  // the picker opens.
  if (from->text().trimmed().isEmpty()) {
    Dialogs().ShowMessage(FIsEditingGene ? "Please identify a gene start site first"
                                         : "Please identify a domain start site first");
    return;
  }
  const std::string name = FIsEditingGene ? FWorking->GeneName : FWorking->Name;
  SitePicker->SetEdited(FEdited, true);
  SitePicker->setWindowTitle(QString::fromStdString("End site for " + name));
  // Opens at the known end, else at the start, else at the first site. With ToSite -1 and FromSite
  // 299 the picker shows site number 300.
  SitePicker->GotoSite(FWorking->ToSite >= 0 ? FWorking->ToSite : (FWorking->FromSite >= 0 ? FWorking->FromSite : 0));
  const QPointer<TGenesDomainsPropertiesEditor> self(this);
  if (RunExplorerModal(*SitePicker) != QDialog::Accepted || !self) return;
  const int32_t picked = SitePicker->GetSitePicked();
  if (picked < 0) return;
  (FIsEditingGene ? GeneToSiteEdit : DomainToSiteEdit)->setText(QString::number(picked + 1));
  FWorking->ToSite = picked;
}

// The returned function holds a plain pointer to this editor and must not be called after the
// editor is destroyed. It yields true only when the record was changed through OK; on cancel the
// record keeps its values.
TEditRecord TGenesDomainsPropertiesEditor::Editor() {
  return [this](TDomainInfo& Record) {
    InitFromDomainInfo(Record);
    const QPointer<TGenesDomainsPropertiesEditor> self(this);
    // If the editor was destroyed during the run, neither its widgets nor Record may be touched,
    // so this leaves before reading the page.
    if (RunExplorerModal(*this) != QDialog::Accepted || !self) return false;
    GetDomainInfoProperties(Record);
    return true;
  };
}

// ---- The site-label frame ----

TEditSiteLabelsFrame::TEditSiteLabelsFrame(QWidget* Parent) : QFrame(Parent) {
  // The constructor only lays out and names the widgets; it connects no signals.
  setObjectName(QStringLiteral("EditSiteLabelsFrame"));
  auto* row = new QHBoxLayout(this);
  auto* labelColumn = new QVBoxLayout;
  labelColumn->addWidget(new QLabel(QStringLiteral("Label"), this));
  LabelEdit = new QLineEdit(this);
  LabelEdit->setObjectName(QStringLiteral("LabelEdit"));
  LabelEdit->setAlignment(Qt::AlignCenter);
  LabelEdit->setFixedWidth(60);
  labelColumn->addWidget(LabelEdit);
  labelColumn->addStretch();
  row->addLayout(labelColumn);
  auto* sitesColumn = new QVBoxLayout;
  sitesColumn->addWidget(new QLabel(QStringLiteral("Sites (comma separated list)"), this));
  SitesMemo = new QPlainTextEdit(this);
  SitesMemo->setObjectName(QStringLiteral("SitesMemo"));
  SitesMemo->setFixedHeight(48);
  sitesColumn->addWidget(SitesMemo);
  // The stretch gives spare width to the site list, while the label edit keeps its fixed width.
  row->addLayout(sitesColumn, 1);
  auto* buttons = new QVBoxLayout;
  ApplyBtn = new QPushButton(QStringLiteral("Apply"), this);
  ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
  HighlighLabelledSitesCBox = new QCheckBox(QStringLiteral("Highlight Labelled Sites"), this);
  // Lookups by object name must use this exact spelling.
  HighlighLabelledSitesCBox->setObjectName(QStringLiteral("HighlighLabelledSitesCBox"));
  buttons->addWidget(ApplyBtn);
  buttons->addWidget(HighlighLabelledSitesCBox);
  buttons->addStretch();
  row->addLayout(buttons);
  CloseBtn = new QToolButton(this);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  CloseBtn->setText(QStringLiteral("x"));
  CloseBtn->setAutoRaise(true);
  row->addWidget(CloseBtn, 0, Qt::AlignTop);
}

// Empties the two inputs but leaves the highlight box as the user set it.
void TEditSiteLabelsFrame::Clear() {
  LabelEdit->clear();
  SitesMemo->clear();
}

}  // namespace zova
