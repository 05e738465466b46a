// The side panel's sections: their controls, their list operations and the
// subtree-format sections' loading and writing of an attribute.

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "platform/dialogs.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_image_files.h"
#include "treeexplorer/ui/side_panel_frames.h"

namespace zova {

namespace {

// A captioned row: label, control, optional unit.
QWidget* Row(TTreeToolbarFrame* F, const QString& Caption, QWidget* Control, const QString& Unit = {}) {
  // Row lays its parts out from position 0: the caption if there is one, then the control, the
  // unit and a stretch. Callers rely on these positions when they insert a neighbour. After a
  // captioned control without a unit that is position 2, and after an uncaptioned one it is
  // position 1. A new part in the row would shift those positions.
  auto* row = new QWidget(F->Panel2);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(6);
  if (!Caption.isEmpty()) {
    auto* l = new QLabel(Caption, row);
    l->setMinimumWidth(96);
    h->addWidget(l);
  }
  // Spin, Combo and Button make their controls without a parent, so from here on the row owns the
  // control and deletes it with the section.
  Control->setParent(row);
  h->addWidget(Control);
  if (!Unit.isEmpty()) h->addWidget(new QLabel(Unit, row));
  // The stretch takes up the spare width and keeps the parts to the left. A widget appended to the
  // row later lands behind it, at the right edge. To sit beside the control it has to be inserted
  // by position.
  h->addStretch(1);
  F->BodyLayout()->addWidget(row);
  return row;
}

// Returns the widget it was given with its own type, so a control can be made, named and stored in
// one expression. The object name is what findChild looks for, so changing it breaks any lookup by
// name.
template <typename W>
W* Named(W* Widget, const char* Name) {
  Widget->setObjectName(Name);
  return Widget;
}

QSpinBox* Spin(const char* Name, int Min, int Max, int Value, int Step = 1) {
  auto* s = Named(new QSpinBox, Name);
  // The range goes in before the value because a spin box clamps a value to the range it has at
  // that moment, and a new box allows just 0 to 99. Nothing is connected yet, so these writes
  // reach no handler.
  s->setRange(Min, Max);
  s->setValue(Value);
  s->setSingleStep(Step);
  s->setMinimumWidth(64);
  return s;
}

QDoubleSpinBox* FloatSpin(const char* Name, double Min, double Max, double Value, int Decimals, double Step) {
  auto* s = Named(new QDoubleSpinBox, Name);
  // The decimals come first because the box rounds its limits and its value to them. A new box has
  // two places, so the 0.005 used for BLensHideIfShorterSpinEdit would be rounded away if it were
  // set before the four places asked for.
  s->setDecimals(Decimals);
  s->setRange(Min, Max);
  s->setSingleStep(Step);
  s->setValue(Value);
  s->setMinimumWidth(80);
  return s;
}

QComboBox* Combo(const char* Name, const QStringList& Items) {
  auto* c = Named(new QComboBox, Name);
  c->addItems(Items);
  // The list starts at its first item. A section that wants another start sets it after this call
  // and before it connects the change signal, as BracketStyleCmbBx does with position 2.
  c->setCurrentIndex(0);
  return c;
}

// Adds the box to the end of the body at once, unlike Spin, Combo and Button, which leave placing
// to the caller. The order of the calls in a constructor is therefore the order on the panel.
QCheckBox* Check(TTreeToolbarFrame* F, const char* Name, const QString& Caption, bool Checked = false) {
  auto* c = Named(new QCheckBox(Caption, F->Panel2), Name);
  c->setChecked(Checked);
  F->BodyLayout()->addWidget(c);
  return c;
}

QPushButton* Button(const char* Name, const QString& Caption) { return Named(new QPushButton(Caption), Name); }

// Shared by the statistics sections and the branch section, so a position stands for the same
// placement in both. Reordering the texts changes what a stored position means.
const QStringList Placements{"Automatic", "Above Branch", "Below Branch"};
// Position 0 is 1 pt here, so position 2 reads 3 pt. The list of BranchWidthCmbBx begins with Min
// instead, which puts 3 pt at position 3, so a position from one list can't be used in the other.
const QStringList Widths{"1 pt", "2 pt", "3 pt", "4 pt", "5 pt"};

}  // namespace

// ---- Commonly Used ----

TCommonlyUsedToolsFrame::TCommonlyUsedToolsFrame(QWidget* Owner)
    : TTreeToolbarFrame(Owner, "Commonly Used", TSideSection::CommonlyUsed) {
  // The section's ToggleCollapseBodyPanel does nothing, so the arrow is hidden as well: it would
  // show a state that can't change.
  FCollapsible = false;
  Image1->setVisible(false);
  RowsPanel = new QWidget(Panel2);
  auto* rows = new QVBoxLayout(RowsPanel);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  BodyLayout()->addWidget(RowsPanel);
  // These three labels get neither a parent nor a place here. They are meant for action rows, and
  // until a row takes them in they are not part of the panel and nothing deletes them.
  VertAutoSizeLabel = Named(new QLabel("Auto-fit Vertically"), "VertAutoSizeLabel");
  HorizAutoSizeLabel = Named(new QLabel("Auto-fit Horizontally"), "HorizAutoSizeLabel");
  TopologyOnlyLabel = Named(new QLabel("Topology Only"), "TopologyOnlyLabel");
  // Tree size.
  auto* size = new QWidget(Panel2);
  auto* sg = new QHBoxLayout(size);
  sg->setContentsMargins(0, 0, 0, 0);
  // The increments 5 and 10 equal the single steps of TaxonSeparationSpinEdit and
  // TreeWidthSpinEdit in the Tree section. Change them together, or one click will move the tree
  // by a different amount in each section.
  TaxonSeparationUpDown = Named(new TUpDown(size, false, 5), "TaxonSeparationUpDown");
  TreeWidthUpDown = Named(new TUpDown(size, true, 10), "TreeWidthUpDown");
  sg->addWidget(new QLabel("Taxon Separation", size));
  sg->addWidget(TaxonSeparationUpDown);
  sg->addSpacing(8);
  sg->addWidget(new QLabel("Tree Width", size));
  sg->addWidget(TreeWidthUpDown);
  sg->addStretch(1);
  BodyLayout()->addWidget(size);
  // Font.
  auto* font = new QWidget(Panel2);
  auto* fh = new QHBoxLayout(font);
  fh->setContentsMargins(0, 0, 0, 0);
  ToolButton1 = Named(new QToolButton(font), "ToolButton1");
  ToolButton1->setText("Aa");
  ToolButton1->setToolTip("Set global font properties for all tree elements");
  FontNameLabel = Named(new QLabel("Font Name...", font), "FontNameLabel");
  FontSizeSpinEdit = Named(new TUpDown(font, false, 1), "FontSizeSpinEdit");
  fh->addWidget(ToolButton1);
  fh->addWidget(FontNameLabel);
  fh->addSpacing(8);
  fh->addWidget(new QLabel("Font Size", font));
  fh->addWidget(FontSizeSpinEdit);
  fh->addStretch(1);
  BodyLayout()->addWidget(font);
  // Check boxes.
  auto* checks = new QWidget(Panel2);
  auto* cg = new QGridLayout(checks);
  cg->setContentsMargins(0, 2, 0, 2);
  cg->setVerticalSpacing(2);
  BranchLengthsChbox = Named(new QCheckBox("&Branch Lengths", checks), "BranchLengthsChbox");
  ScaleBarChbox = Named(new QCheckBox("&Scale Bar", checks), "ScaleBarChbox");
  GroupNamesChbox = Named(new QCheckBox("&Group Names", checks), "GroupNamesChbox");
  CaptionChbox = Named(new QCheckBox("&Caption", checks), "CaptionChbox");
  TipImagesChbox = Named(new QCheckBox("Tip &Images", checks), "TipImagesChbox");
  ShowAncestorsChbox = Named(new QCheckBox("Show Ancestors", checks), "ShowAncestorsChbox");
  AncStatesSiteLabel = Named(new QLabel("Site#", checks), "AncStatesSiteLabel");
  // The range 1 to 1 admits a single site until someone widens it, so a larger number written
  // before that is clamped back to 1.
  AncestorsSiteSpinEdit = Spin("AncestorsSiteSpinEdit", 1, 1, 1);
  AncestorsSiteSpinEdit->setParent(checks);
  cg->addWidget(BranchLengthsChbox, 0, 0);
  cg->addWidget(ScaleBarChbox, 0, 1);
  cg->addWidget(GroupNamesChbox, 1, 0);
  cg->addWidget(CaptionChbox, 1, 1);
  cg->addWidget(TipImagesChbox, 2, 0);
  auto* anc = new QWidget(checks);
  auto* ah = new QHBoxLayout(anc);
  ah->setContentsMargins(0, 0, 0, 0);
  ah->addWidget(ShowAncestorsChbox);
  ah->addWidget(AncStatesSiteLabel);
  ah->addWidget(AncestorsSiteSpinEdit);
  ah->addStretch(1);
  cg->addWidget(anc, 3, 0, 1, 2);
  BodyLayout()->addWidget(checks);
  // Node display.
  auto* nodes = new QWidget(Panel2);
  auto* ng = new QGridLayout(nodes);
  ng->setContentsMargins(0, 2, 0, 2);
  ng->setVerticalSpacing(2);
  // The four buttons share one parent, which makes them exclude each other: checking one unchecks
  // the others. A button moved to another parent would drop out of the group.
  BootstrapsRadioBtn = Named(new QRadioButton("Node Stats", nodes), "BootstrapsRadioBtn");
  SiteCoverageRadioBtn = Named(new QRadioButton("Site Coverage", nodes), "SiteCoverageRadioBtn");
  NodeIdsRadioBtn = Named(new QRadioButton("Node IDs", nodes), "NodeIdsRadioBtn");
  NoneRadioButton = Named(new QRadioButton("&None", nodes), "NoneRadioButton");
  NoneRadioButton->setChecked(true);
  ng->addWidget(BootstrapsRadioBtn, 0, 0);
  ng->addWidget(SiteCoverageRadioBtn, 0, 1);
  ng->addWidget(NodeIdsRadioBtn, 1, 0);
  ng->addWidget(NoneRadioButton, 1, 1);
  BodyLayout()->addWidget(nodes);
  // Search.
  auto* search = new QWidget(Panel2);
  auto* sv = new QVBoxLayout(search);
  sv->setContentsMargins(0, 2, 0, 0);
  auto* sh = new QHBoxLayout;
  SearchTipNamesEdit = Named(new QLineEdit(search), "SearchTipNamesEdit");
  SearchTipNamesEdit->setPlaceholderText("Find Tip Names");
  FindNextButton = Named(new QToolButton(search), "FindNextButton");
  FindNextButton->setText("Find &Next");
  FindNextButton->setToolTip("Search tip names");
  sh->addWidget(SearchTipNamesEdit, 1);
  sh->addWidget(FindNextButton);
  sv->addLayout(sh);
  SearchResultsLabel = Named(new QLabel("0 matches found", search), "SearchResultsLabel");
  QFont bold = SearchResultsLabel->font();
  bold.setBold(true);
  SearchResultsLabel->setFont(bold);
  SearchResultsLabel->setWordWrap(true);
  sv->addWidget(SearchResultsLabel);
  BodyLayout()->addWidget(search);
  // The button and the Return key run the same callback. It is empty until the owner sets it, and
  // calling an empty std::function throws, hence the test at each of the three places that call
  // it.
  connect(FindNextButton, &QToolButton::clicked, this, [this] {
    if (OnSearchTipNames) OnSearchTipNames();
  });
  connect(SearchTipNamesEdit, &QLineEdit::returnPressed, this, [this] {
    if (OnSearchTipNames) OnSearchTipNames();
  });
  // Each edit wipes the old result text, since it described another search. Emptying the field
  // also forgets PreviousSearch and runs the callback with the empty text. PreviousSearch is
  // cleared first, so the callback doesn't see the old search. The signal also fires when code
  // sets the text, not just when the user types.
  connect(SearchTipNamesEdit, &QLineEdit::textChanged, this, [this](const QString& T) {
    SearchResultsLabel->clear();
    if (T.isEmpty()) {
      PreviousSearch.clear();
      if (OnSearchTipNames) OnSearchTipNames();
    }
  });
}

void TCommonlyUsedToolsFrame::SetSearchResultsInfo(int32_t NumMatches, int32_t CurrentMatch) {
  // Without a match there is nothing for a next search to continue from, so the remembered text is
  // dropped. A negative count is treated like zero.
  if (NumMatches <= 0) PreviousSearch.clear();
  SearchResultsLabel->setText(QString::fromStdString(SearchResultsText(NumMatches, CurrentMatch)));
}

// Returns the type names the statistics sections use, not the button texts: the button shown as
// Node Stats yields Frequency. With none of the first three checked the answer is the word
// nothing, not an empty string.
std::string TCommonlyUsedToolsFrame::GetSelectedStatsDisplayType() const {
  if (BootstrapsRadioBtn->isChecked()) return "Frequency";
  if (SiteCoverageRadioBtn->isChecked()) return "Site Coverage";
  if (NodeIdsRadioBtn->isChecked()) return "Node IDs";
  return "nothing";
}

void TCommonlyUsedToolsFrame::SetSelectedStatsDisplayType(const std::string& Type) {
  // Both bootstrap types share one button, so the way back is not exact: after setting Range,
  // GetSelectedStatsDisplayType returns Frequency. A name that isn't known here, the empty one
  // included, checks None.
  if (Type == "Frequency" || Type == "Range")
    BootstrapsRadioBtn->setChecked(true);
  else if (Type == "Site Coverage")
    SiteCoverageRadioBtn->setChecked(true);
  else if (Type == "Node IDs")
    NodeIdsRadioBtn->setChecked(true);
  else
    NoneRadioButton->setChecked(true);
}

bool TCommonlyUsedToolsFrame::IsMyRadioButton(QObject* B) const {
  // Compares addresses, so it works for a sender of unknown type, and a null pointer gives false.
  return B == BootstrapsRadioBtn || B == SiteCoverageRadioBtn || B == NodeIdsRadioBtn || B == NoneRadioButton;
}

// ---- statistics sections ----

TStatsFrameBase::TStatsFrameBase(QWidget* Owner, const std::string& Caption, TSideSection Kind,
                                 std::vector<std::string> Types, const char* ShowCaption)
    : TTreeToolbarFrame(Owner, Caption, Kind) {
  auto* top = new QWidget(Panel2);
  auto* th = new QHBoxLayout(top);
  th->setContentsMargins(0, 0, 0, 0);
  ShowStatsCheckBx = Named(new QCheckBox(ShowCaption, top), "ShowStatsCheckBx");
  StatTypeComboBox = Named(new QComboBox(top), "StatTypeComboBox");
  // The first item added to an empty combo box becomes the current one, so a section starts on the
  // first type it passes in: Site Coverage for the node section and Frequency for the bootstrap
  // section.
  for (const std::string& t : Types) StatTypeComboBox->addItem(QString::fromStdString(t));
  th->addWidget(ShowStatsCheckBx);
  th->addWidget(StatTypeComboBox);
  th->addStretch(1);
  BodyLayout()->addWidget(top);
  StatsFontBtn = Button("StatsFontBtn", "Font...");
  StatsFontSizeSpinEdit = Spin("StatsFontSizeSpinEdit", 0, 96, 9);
  auto* fontRow = Row(this, "Font Size", StatsFontSizeSpinEdit);
  StatsFontBtn->setParent(fontRow);
  // This appends behind the row's stretch, so the font button stands at the right edge and not
  // next to the size box.
  fontRow->layout()->addWidget(StatsFontBtn);
  StatsPlacementComboBox = Combo("StatsPlacementComboBox", Placements);
  Row(this, "Placement", StatsPlacementComboBox);
  StatsHorizDistanceSpinEdit = Spin("StatsHorizDistanceSpinEdit", -1000, 1000, 12);
  StatsVertDistanceSpinEdit = Spin("StatsVertDistanceSpinEdit", -1000, 1000, 4);
  Row(this, "Horizontal", StatsHorizDistanceSpinEdit, "pixels");
  Row(this, "Vertical", StatsVertDistanceSpinEdit, "pixels");
}

// The combo box is the one store of the type list. Each call builds a fresh TStatDisplayTypes from
// its texts and position, and a change to that copy has no effect until WriteTypes puts it back.
// With an empty combo box the position handed over is -1.
TStatDisplayTypes TStatsFrameBase::ReadTypes() const {
  TStatDisplayTypes t(GetStatsDisplayTypes());
  t.SetSelected(StatTypeComboBox->currentIndex());
  return t;
}

void TStatsFrameBase::WriteTypes(const TStatDisplayTypes& T) {
  // Rebuilding the list is visible to handlers of the combo box. With two items and the second
  // selected, the current position goes to -1 on clearing, to 0 with the first item added and to 1
  // at the end. A handler on this signal has to cope with -1.
  StatTypeComboBox->clear();
  for (const std::string& s : T.Items()) StatTypeComboBox->addItem(QString::fromStdString(s));
  StatTypeComboBox->setCurrentIndex(T.Selected());
}

std::vector<std::string> TStatsFrameBase::GetStatsDisplayTypes() const {
  std::vector<std::string> r;
  for (int i = 0; i < StatTypeComboBox->count(); ++i) r.push_back(StatTypeComboBox->itemText(i).toStdString());
  return r;
}

void TStatsFrameBase::SetStatsDisplayTypes(const std::vector<std::string>& Types) {
  // The earlier selection is not carried over: what gets selected is the starting selection of the
  // newly built list.
  WriteTypes(TStatDisplayTypes(Types));
}

bool TStatsFrameBase::HasStatType(const std::string& Type) const { return ReadTypes().Has(Type); }

void TStatsFrameBase::AddStatDisplayType(const std::string& Type) {
  // Adding and removing both read the list, change the copy and write it back, so the rules for
  // duplicates and for the selection afterwards live in TStatDisplayTypes and not in the widgets.
  TStatDisplayTypes t = ReadTypes();
  t.Add(Type);
  WriteTypes(t);
}

void TStatsFrameBase::RemoveStatsDisplayType(const std::string& Type) {
  TStatDisplayTypes t = ReadTypes();
  t.Remove(Type);
  WriteTypes(t);
}

std::string TStatsFrameBase::GetCurrentStatDisplayType() const { return ReadTypes().Current(); }

TNodeStatsFrame::TNodeStatsFrame(QWidget* Owner)
    : TStatsFrameBase(Owner, "Node", TSideSection::Node, {"Site Coverage", "Node IDs"}, "Show Info") {
  DisplayNodeLabelsChBox = Check(this, "DisplayNodeLabelsChBox", "Show Node Names");
  auto* buttons = new QWidget(Panel2);
  // Two buttons a row: the three side by side are wider than the panel.
  auto* bg = new QGridLayout(buttons);
  bg->setContentsMargins(0, 0, 0, 0);
  LabelFontBtn = Button("LabelFontBtn", "Name Font...");
  AutoNameNodesBtn = Button("AutoNameNodesBtn", "Auto-name Nodes");
  ClearNodeLabelsBtn = Button("ClearNodeLabelsBtn", "Clear Node Names");
  int k = 0;
  // The counter k fills the grid row by row: 0 goes to row 0 column 0, 1 to row 0 column 1 and 2
  // to row 1 column 0. A fourth button would take row 1 column 1.
  for (QPushButton* b : {LabelFontBtn, AutoNameNodesBtn, ClearNodeLabelsBtn}) {
    b->setParent(buttons);
    bg->addWidget(b, k / 2, k % 2);
    ++k;
  }
  BodyLayout()->addWidget(buttons);
}

void TNodeStatsFrame::SetCurrentStatDisplayType(const std::string& Type) {
  TStatDisplayTypes t = ReadTypes();
  // SetCurrent gets the present check state along with the wanted type and answers whether the
  // statistic should be shown. The list is written back before the box is checked, so a handler of
  // the check box already finds the new type when it asks for the current one.
  const bool show = t.SetCurrent(Type, TStatsSection::Node, ShowStatsCheckBx->isChecked());
  WriteTypes(t);
  ShowStatsCheckBx->setChecked(show);
}

void TNodeStatsFrame::SetDisplayNodeNames(bool Value) {
  if (DisplayNodeLabelsChBox->isChecked() != Value) DisplayNodeLabelsChBox->setChecked(Value);
}

TBootstrapFrame::TBootstrapFrame(QWidget* Owner)
    : TStatsFrameBase(Owner, "Bootstraps", TSideSection::Bootstraps, {"Frequency", "Range"}, "Show Bootstrap Values") {
  StatsHideIfLowerThanCheckBx = Named(new QCheckBox("Hide Values Lower Than"), "StatsHideIfLowerThanCheckBx");
  StatsHideIfLowerThanSpinEdit = Spin("StatsHideIfLowerThanSpinEdit", 0, 100, 50);
  Row(this, {}, StatsHideIfLowerThanCheckBx);
  StatsHideIfLowerThanCheckBx->parentWidget()->layout()->addWidget(StatsHideIfLowerThanSpinEdit);
  StatsHideIfLowerThanSpinEdit->setParent(StatsHideIfLowerThanCheckBx->parentWidget());
  // Position 1 lies between the check box and the stretch, and the percent sign then takes
  // position 2. The row ends up as check box, number, percent sign, stretch. The casts hold
  // because Row lays its parts out in a QHBoxLayout, and insertWidget isn't offered by the plain
  // QLayout that layout() returns.
  static_cast<QHBoxLayout*>(StatsHideIfLowerThanCheckBx->parentWidget()->layout())
      ->insertWidget(1, StatsHideIfLowerThanSpinEdit);
  static_cast<QHBoxLayout*>(StatsHideIfLowerThanCheckBx->parentWidget()->layout())
      ->insertWidget(2, new QLabel("%", StatsHideIfLowerThanCheckBx->parentWidget()));
}

void TBootstrapFrame::SetCurrentStatDisplayType(const std::string& Type) {
  TStatDisplayTypes t = ReadTypes();
  // The same steps as in the node section, but with the Bootstraps rules of TStatDisplayTypes.
  // StatTypeChange is not called from here, so the hide-lower controls are brought up to date by
  // whoever handles the combo box.
  const bool show = t.SetCurrent(Type, TStatsSection::Bootstraps, ShowStatsCheckBx->isChecked());
  WriteTypes(t);
  ShowStatsCheckBx->setChecked(show);
}

void TBootstrapFrame::StatTypeChange() {
  // Disabling leaves the check mark and the percentage as they are, so they come back unchanged
  // when Frequency is chosen again. Code that reads them while Range is current still gets those
  // values.
  const bool frequency = GetCurrentStatDisplayType() == "Frequency";
  StatsHideIfLowerThanCheckBx->setEnabled(frequency);
  StatsHideIfLowerThanSpinEdit->setEnabled(frequency);
}

// ---- Tip Labels ----

TTaxaNamesFrame::TTaxaNamesFrame(QWidget* Owner) : TTreeToolbarFrame(Owner, "Tip Labels", TSideSection::TipLabels) {
  ShowTaxaNamesCheckBx = Check(this, "ShowTaxaNamesCheckBx", "Show Taxa Names", true);
  TaxaNameFontBtn = Button("TaxaNameFontBtn", "Font...");
  TaxaFontSizeSpinEdit = Spin("TaxaFontSizeSpinEdit", 0, 96, 11);
  auto* row = Row(this, "Font Size", TaxaFontSizeSpinEdit);
  TaxaNameFontBtn->setParent(row);
  // Position 2 is right after the caption and the size box and before the stretch, which puts the
  // button next to the number it belongs with. The Branch and Times sections place their font
  // buttons the same way.
  static_cast<QHBoxLayout*>(row->layout())->insertWidget(2, TaxaNameFontBtn);
  HideOverlappingTaxaCheckBx = Check(this, "HideOverlappingTaxaCheckBx", "Hide Overlapping Taxa", true);
  ShowNodeMarkersCheckBx = Check(this, "ShowNodeMarkersCheckBx", "Show Taxon Markers");
  EditMarkersBtn = Button("EditMarkersBtn", "Edit Markers...");
  Row(this, {}, EditMarkersBtn);
  BodyLayout()->addWidget(new QLabel("Arrange Taxa", Panel2));
  BalancedShapeRadioBtn = Named(new QRadioButton("For Balanced Shape"), "BalancedShapeRadioBtn");
  InputOrderRadioBtn = Named(new QRadioButton("By Input Order"), "InputOrderRadioBtn");
  BalancedShapeRadioBtn->setChecked(true);
  // Both arrangement buttons have to sit in this one row widget. Radio buttons exclude each other
  // among siblings, so a row for each would let both stay checked.
  auto* arrange = Row(this, {}, BalancedShapeRadioBtn);
  InputOrderRadioBtn->setParent(arrange);
  static_cast<QHBoxLayout*>(arrange->layout())->insertWidget(1, InputOrderRadioBtn);
}

// ---- Branch ----

TBranchLengthsFrame::TBranchLengthsFrame(QWidget* Owner) : TTreeToolbarFrame(Owner, "Branch", TSideSection::Branch) {
  BLensCheckBx = Check(this, "BLensCheckBx", "Show Branch Lengths", true);
  BLensFontBtn = Button("BLensFontBtn", "Font...");
  BlensFontSizeSpinEdit = Spin("BlensFontSizeSpinEdit", 0, 96, 11);
  auto* row = Row(this, "Font Size", BlensFontSizeSpinEdit);
  BLensFontBtn->setParent(row);
  static_cast<QHBoxLayout*>(row->layout())->insertWidget(2, BLensFontBtn);
  LineWidthComboBox = Combo("LineWidthComboBox", Widths);
  Row(this, "Line Width", LineWidthComboBox);
  BLensPlacementComboBx = Combo("BLensPlacementComboBx", Placements);
  Row(this, "Placement", BLensPlacementComboBx);
  BLensPrecisionSpinEdit = Spin("BLensPrecisionSpinEdit", 0, 12, 3);
  Row(this, "Precision", BLensPrecisionSpinEdit);
  BLensHideIfShorterCheckBx = Named(new QCheckBox("Hide if Shorter Than"), "BLensHideIfShorterCheckBx");
  // Four decimals are needed to hold the default of 0.005. A typed value with more places is
  // rounded to four.
  BLensHideIfShorterSpinEdit = FloatSpin("BLensHideIfShorterSpinEdit", 0, 100, 0.005, 4, 0.1);
  auto* hide = Row(this, {}, BLensHideIfShorterCheckBx);
  BLensHideIfShorterSpinEdit->setParent(hide);
  static_cast<QHBoxLayout*>(hide->layout())->insertWidget(1, BLensHideIfShorterSpinEdit);
}

// ---- Times ----

TDivergenceTimesFrame::TDivergenceTimesFrame(QWidget* Owner) : TTreeToolbarFrame(Owner, "Times", TSideSection::Times) {
  DivTimesDisplayCheckBx = Check(this, "DivTimesDisplayCheckBx", "Show Times");
  FontBtn = Button("FontBtn", "Font...");
  DivTimesFontSizeSpinEdit = Spin("DivTimesFontSizeSpinEdit", 0, 96, 9);
  auto* row = Row(this, "Font Size", DivTimesFontSizeSpinEdit);
  FontBtn->setParent(row);
  static_cast<QHBoxLayout*>(row->layout())->insertWidget(2, FontBtn);
  DivTimesPrecisionSpinEdit = Spin("DivTimesPrecisionSpinEdit", 0, 12, 2);
  Row(this, "Precision", DivTimesPrecisionSpinEdit, "decimal places");
  HideOverlappingDivTimesCheckBx =
      Check(this, "HideOverlappingDivTimesCheckBx", "Hide Overlapping Divergence Times", true);
  ShowNodeHeightErrBarsCheckBx = Check(this, "ShowNodeHeightErrBarsCheckBx", "Show Confidence Intervals (2SE)");
}

// ---- Scale Bar ----

TDistanceScaleFrame::TDistanceScaleFrame(QWidget* Owner)
    : TTreeToolbarFrame(Owner, "Scale Bar", TSideSection::ScaleBar) {
  // The distance scale and the time scale are two pages of one stack, so one of them is visible at
  // a time while the controls of both exist and keep their values.
  FPages = new QStackedWidget(Panel2);
  BodyLayout()->addWidget(FPages);
  // The two pages share their rows; only the two scale rows differ.
  struct TScaleRows {
    QCheckBox* Show;
    QComboBox* LineWidth;
    QLineEdit* Caption;
    QSpinBox* FontSize;
    QPushButton* FontBtn;
    // The pair holds a caption and a plain QWidget because the types differ: the distance page has
    // a QDoubleSpinBox and a QSpinBox here, the time page two QDoubleSpinBox.
    std::pair<const char*, QWidget*> Scale[2];
    QSpinBox* Precision;
  };
  // Builds a page from controls that have no parent yet. Putting them in the grid gives them to
  // the page, so the page must already exist. The returned pointer is kept, because the tabs are
  // later told apart by it.
  auto page = [this](const char* Name, const TScaleRows& Rows) {
    auto* p = Named(new QWidget(FPages), Name);
    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(3);
    FPages->addWidget(p);
    auto add = [g](int R, const char* Caption, QWidget* W) {
      g->addWidget(new QLabel(Caption), R, 0);
      g->addWidget(W, R, 1);
    };
    g->addWidget(Rows.Show, 0, 0, 1, 2);
    add(1, "Line Width", Rows.LineWidth);
    add(2, "Caption", Rows.Caption);
    add(3, "Font Size", Rows.FontSize);
    // The font button shares row 3 with the font size, one column further right. The check box
    // above spans the first two columns only, so column 2 belongs to this button.
    g->addWidget(Rows.FontBtn, 3, 2);
    add(4, Rows.Scale[0].first, Rows.Scale[0].second);
    add(5, Rows.Scale[1].first, Rows.Scale[1].second);
    add(6, "Precision", Rows.Precision);
    return p;
  };
  DistanceScaleCheckBx = Named(new QCheckBox("Show Scale"), "DistanceScaleCheckBx");
  DistanceScaleCheckBx->setChecked(true);
  LineWidthComboBx = Combo("LineWidthComboBx", Widths);
  CaptionEdit = Named(new QLineEdit, "CaptionEdit");
  DistScaleFontSizeSpinEdit = Spin("DistScaleFontSizeSpinEdit", 0, 96, 9);
  DistScaleFontBtn = Button("DistScaleFontBtn", "Font...");
  DistScaleLengthSpinEdit = FloatSpin("DistScaleLengthSpinEdit", 0, 1e9, 0.05, 4, 0.01);
  DistScaleTickIntervalSpinEdit = Spin("DistScaleTickIntervalSpinEdit", 0, 1000000, 1);
  DistScalePrecisionSpinEdit = Spin("DistScalePrecisionSpinEdit", 0, 16, 3);
  DistScalePanel = page("DistScalePanel",
                        {DistanceScaleCheckBx,
                         LineWidthComboBx,
                         CaptionEdit,
                         DistScaleFontSizeSpinEdit,
                         DistScaleFontBtn,
                         {{"Scale Length", DistScaleLengthSpinEdit}, {"Tick Interval", DistScaleTickIntervalSpinEdit}},
                         DistScalePrecisionSpinEdit});
  TimescaleCheckBx = Named(new QCheckBox("Show Scale"), "TimescaleCheckBx");
  TimeScaleLineWidthComboBox = Combo("TimeScaleLineWidthComboBox", Widths);
  TimescaleCaptionEdit = Named(new QLineEdit, "TimescaleCaptionEdit");
  TimescaleFontSizeSpinEdit = Spin("TimescaleFontSizeSpinEdit", 0, 96, 9);
  TimescaleFontBtn = Button("TimescaleFontBtn", "Font...");
  // The limit of 1e300 leaves time ticks without a bound in practice, while the distance scale
  // length stops at 1e9.
  TimeMajorTickSpinEdit = FloatSpin("TimeMajorTickSpinEdit", 0, 1e300, 0.05, 4, 0.01);
  TimescaleMinorTickSpinEdit = FloatSpin("TimescaleMinorTickSpinEdit", 0, 1e300, 1, 4, 0.01);
  TimescalePrecisionSpinEdit = Spin("TimescalePrecisionSpinEdit", 0, 16, 2);
  TimescalePanel =
      page("TimescalePanel", {TimescaleCheckBx,
                              TimeScaleLineWidthComboBox,
                              TimescaleCaptionEdit,
                              TimescaleFontSizeSpinEdit,
                              TimescaleFontBtn,
                              {{"Major Tick", TimeMajorTickSpinEdit}, {"Minor Tick", TimescaleMinorTickSpinEdit}},
                              TimescalePrecisionSpinEdit});
  OpenDistScaleTab();
}

// Pages are chosen and recognised by their pointer, not by an index, so the order in which the
// constructor adds them can change without touching these three methods.
void TDistanceScaleFrame::OpenDistScaleTab() { FPages->setCurrentWidget(DistScalePanel); }
void TDistanceScaleFrame::OpenTimeScaleTab() { FPages->setCurrentWidget(TimescalePanel); }
bool TDistanceScaleFrame::TimeTabShown() const { return FPages->currentWidget() == TimescalePanel; }

// ---- Caption ----

TCaptionFrame::TCaptionFrame(QWidget* Owner) : TTreeToolbarFrame(Owner, "Caption", TSideSection::Caption) {
  Panel3 = new QWidget(Panel2);
  auto* h = new QHBoxLayout(Panel3);
  h->setContentsMargins(0, 0, 0, 0);
  DisplayCaptionCheckBox = Named(new QCheckBox("Display Caption", Panel3), "DisplayCaptionCheckBox");
  h->addWidget(DisplayCaptionCheckBox);
  BodyLayout()->addWidget(Panel3);
  ShowInNewWindowLabel = Named(new QLabel("Display Caption in New Window"), "ShowInNewWindowLabel");
  SaveToTextLabel = Named(new QLabel("Save to Text File"), "SaveToTextLabel");
  ClipboardLabel = Named(new QLabel("Copy to Clipboard"), "ClipboardLabel");
  PrintLabel = Named(new QLabel("Print Caption"), "PrintLabel");
  ZoomOutLabel = Named(new QLabel("Zoom Out"), "ZoomOutLabel");
  ZoomInLabel = Named(new QLabel("Zoom In"), "ZoomInLabel");
}

// ---- Select Tree ----

TMultiTreesFrame::TMultiTreesFrame(QWidget* Owner) : TTreeToolbarFrame(Owner, "Select Tree", TSideSection::SelectTree) {
  TreeNumSEdit = Spin("TreeNumSEdit", 1, 1, 1);
  // Plain text that doesn't follow the range of TreeNumSEdit. Whoever changes the number of trees
  // has to update both.
  NumTreesLabel = Named(new QLabel("out of 1 trees"), "NumTreesLabel");
  auto* row = Row(this, "Showing Tree #", TreeNumSEdit);
  NumTreesLabel->setParent(row);
  static_cast<QHBoxLayout*>(row->layout())->insertWidget(2, NumTreesLabel);
  PreserveTaxaOrderCheckbox = Check(this, "PreserveTaxaOrderCheckbox", "Preserve Taxa Order");
  PreserveRootCheckbox = Check(this, "PreserveRootCheckbox", "Preserve Root");
}

// ---- Layout ----

TLayoutFrame::TLayoutFrame(QWidget* Owner) : TTreeToolbarFrame(Owner, "Layout", TSideSection::Layout) {
  // As in the Commonly Used section, these labels wait for an action row to adopt them, so the
  // body of this section is still empty when the constructor returns.
  ManualResizeLabel = Named(new QLabel("Drag to Resize Tree"), "ManualResizeLabel");
  AutoSizeTreeLabel = Named(new QLabel("Auto-size Tree"), "AutoSizeTreeLabel");
  RootOnOutgroupLabel = Named(new QLabel("Root on Outgroup"), "RootOnOutgroupLabel");
  RootOnMidpointLabel = Named(new QLabel("Root on Midpoint"), "RootOnMidpointLabel");
  TopologyOnlyLabel = Named(new QLabel("Toggle Scaling of the Tree"), "TopologyOnlyLabel");
}

void TLayoutFrame::UpdateCheckStates() {
  // The toolbar isn't made in the constructor. Before it is set there are no style buttons to
  // press, and the call does nothing.
  if (!TreeStyleToolbar) return;
  // The cast skips actions that have no tool button in the bar, such as separators. setDown
  // changes only how the button looks: it emits no click and doesn't trigger the action, so
  // showing the state can't change the tree style.
  for (QAction* a : TreeStyleToolbar->actions())
    if (auto* b = qobject_cast<QToolButton*>(TreeStyleToolbar->widgetForAction(a))) b->setDown(a->isChecked());
}

// ---- Tree ----

TTreeOptionsFrame::TTreeOptionsFrame(QWidget* Owner) : TTreeToolbarFrame(Owner, "Tree", TSideSection::Tree) {
  PageControl1 = new QStackedWidget(Panel2);
  BodyLayout()->addWidget(PageControl1);
  // Pages are numbered in the order of these calls: rectangular 0, circle 1, radiation 2. ShowPage
  // and CurrentPage use those numbers, so a new page has to be added after the existing ones.
  auto page = [this] {
    auto* p = new QWidget(PageControl1);
    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    PageControl1->addWidget(p);
    return g;
  };
  QGridLayout* rect = page();
  // The box and its track bar both run from 1 to 144 and both start at 80, so they agree from the
  // beginning. Change the limits of the two together.
  TaxonSeparationSpinEdit = Spin("TaxonSeparationSpinEdit", 1, 144, 80, 5);
  TaxonSeparationTrackBar = Named(new QSlider(Qt::Horizontal), "TaxonSeparationTrackBar");
  TaxonSeparationTrackBar->setRange(1, 144);
  TaxonSeparationTrackBar->setPageStep(5);
  TaxonSeparationTrackBar->setValue(80);
  TreeWidthSpinEdit = Spin("TreeWidthSpinEdit", 0, 8192, 75, 10);
  TreeWidthTrackBar = Named(new QSlider(Qt::Horizontal), "TreeWidthTrackBar");
  TreeWidthTrackBar->setRange(1, 2048);
  TreeWidthTrackBar->setPageStep(10);
  TreeWidthTrackBar->setValue(1);
  rect->addWidget(new QLabel("Taxon Separation"), 0, 0);
  rect->addWidget(TaxonSeparationSpinEdit, 0, 1);
  rect->addWidget(TaxonSeparationTrackBar, 1, 0, 1, 2);
  rect->addWidget(new QLabel("Tree Width"), 2, 0);
  rect->addWidget(TreeWidthSpinEdit, 2, 1);
  rect->addWidget(TreeWidthTrackBar, 3, 0, 1, 2);
  QGridLayout* circle = page();
  HorizNamesChBox = Named(new QCheckBox("Display Taxa Names Horizontally"), "HorizNamesChBox");
  // A clock position from 0 to 11. The radiation page has a box with the same limits, because
  // SetStartAngle writes one value to both.
  StartAngleSpinEdit = Spin("StartAngleSpinEdit", 0, 11, 0);
  RadiusSpinEdit = Spin("RadiusSpinEdit", 1, 8192, 1);
  CenterHoleSpinEdit = Spin("CenterHoleSpinEdit", 20, 80, 20);
  circle->addWidget(HorizNamesChBox, 0, 0, 1, 3);
  circle->addWidget(new QLabel("Start Angle"), 1, 0);
  circle->addWidget(StartAngleSpinEdit, 1, 1);
  circle->addWidget(new QLabel("O'Clock"), 1, 2);
  circle->addWidget(new QLabel("Radius"), 2, 0);
  circle->addWidget(RadiusSpinEdit, 2, 1);
  circle->addWidget(new QLabel("Pixels"), 2, 2);
  circle->addWidget(new QLabel("Center Hole"), 3, 0);
  circle->addWidget(CenterHoleSpinEdit, 3, 1);
  circle->addWidget(new QLabel("%"), 3, 2);
  QGridLayout* rad = page();
  RadiationHorizNamesChBox = Named(new QCheckBox("Display Taxa Names Horizontally"), "RadiationHorizNamesChBox");
  RadiationBranchLengthSpinEdit = Spin("RadiationBranchLengthSpinEdit", 0, 8192, 1);
  BlensFactorLabel = Named(new QLabel("Pixels"), "BlensFactorLabel");
  RadiationStartAngleSpinEdit = Spin("RadiationStartAngleSpinEdit", 0, 11, 0);
  rad->addWidget(RadiationHorizNamesChBox, 0, 0, 1, 3);
  rad->addWidget(new QLabel("Branch Length"), 1, 0);
  rad->addWidget(RadiationBranchLengthSpinEdit, 1, 1);
  rad->addWidget(BlensFactorLabel, 1, 2);
  rad->addWidget(new QLabel("Start Angle"), 2, 0);
  rad->addWidget(RadiationStartAngleSpinEdit, 2, 1);
  rad->addWidget(new QLabel("O'Clock"), 2, 2);
  // The spin boxes move their track bars, whose change reaches the window.
  connect(TaxonSeparationSpinEdit, qOverload<int>(&QSpinBox::valueChanged), this, [this](int V) {
    // Typing 90 moves the bar to 90, and the bar's own change signal carries it on. While a setter
    // runs this link is off, since the setter writes the bar itself. No link is made here in the
    // other direction: a dragged bar brings the box along when SetTaxonSeparation is called with
    // the new value.
    if (!Updating) TaxonSeparationTrackBar->setValue(V);
  });
  connect(TreeWidthSpinEdit, qOverload<int>(&QSpinBox::valueChanged), this, [this](int V) {
    if (!Updating) TreeWidthTrackBar->setValue(V);
  });
}

namespace {
// Raises Updating while a setter runs.
struct TUpdating {
  bool& Flag;
  explicit TUpdating(bool& F) : Flag(F) { Flag = true; }
  // The flag is lowered even if a setter leaves by an exception. It is set to false and not to its
  // former value, so a setter must not call another one: the inner one would lower the flag while
  // the outer one is still writing.
  ~TUpdating() { Flag = false; }
};
// An equal value is not written again, so a number the user is typing isn't reformatted when the
// window sends the same value back.
void SetIfDiffers(QSpinBox* S, int V) {
  if (S->value() != V) S->setValue(V);
}
void SetIfDiffers(QSlider* S, int V) {
  if (S->value() != V) S->setValue(V);
}
}  // namespace

void TTreeOptionsFrame::SetTaxonSeparation(int32_t Value) {
  // The guard must come before the first write, because both writes emit change signals. Values
  // outside the range are clamped by the controls: 200 leaves the box and the bar at 144.
  TUpdating u(Updating);
  SetIfDiffers(TaxonSeparationSpinEdit, Value);
  SetIfDiffers(TaxonSeparationTrackBar, Value);
}

void TTreeOptionsFrame::SetTreeWidth(int32_t Value) {
  TUpdating u(Updating);
  // The box reaches from 0 to 8192 but the bar from 1 to 2048, so the two can differ after this
  // call: for 3000 the box shows 3000 and the bar stands at its end, 2048.
  SetIfDiffers(TreeWidthSpinEdit, Value);
  SetIfDiffers(TreeWidthTrackBar, Value);
}

void TTreeOptionsFrame::SetBranchLength(int32_t Value, int32_t MaxValue, const std::string& UnitsCaption) {
  TUpdating u(Updating);
  BlensFactorLabel->setText(QString::fromStdString(UnitsCaption));
  // The maximum goes in before the value, otherwise a value above the old maximum would be cut
  // down to it. Limiting it to at least 0 keeps the lower end of the range at 0, because a smaller
  // maximum would pull the minimum down with it. Lowering the maximum can already change the
  // value, which is why the guard stands above it.
  RadiationBranchLengthSpinEdit->setMaximum(std::max(MaxValue, 0));
  SetIfDiffers(RadiationBranchLengthSpinEdit, Value);
}

void TTreeOptionsFrame::SetHorizTaxaNames(bool Value) {
  TUpdating u(Updating);
  // The circle page and the radiation page each have this box. Writing both keeps the setting the
  // same when the window changes from one page to the other.
  HorizNamesChBox->setChecked(Value);
  RadiationHorizNamesChBox->setChecked(Value);
}

void TTreeOptionsFrame::SetStartAngle(int32_t Value) {
  TUpdating u(Updating);
  // Both pages get the same hour. The boxes clamp and don't wrap round, so 12 would become 11 and
  // not 0, and callers have to reduce the hour beforehand.
  SetIfDiffers(StartAngleSpinEdit, Value);
  SetIfDiffers(RadiationStartAngleSpinEdit, Value);
}

void TTreeOptionsFrame::SetCenterMargin(int32_t Value) {
  TUpdating u(Updating);
  // The box holds 20 to 80 percent, so a margin of 10 is shown as 20.
  SetIfDiffers(CenterHoleSpinEdit, Value);
}

void TTreeOptionsFrame::SetRadius(int32_t Value) {
  TUpdating u(Updating);
  SetIfDiffers(RadiusSpinEdit, Value);
}

void TTreeOptionsFrame::SetStretchImages(bool) {}

// Numbers outside 0 to 2 go to the nearest page: -1 shows the rectangular page and 7 the radiation
// page.
void TTreeOptionsFrame::ShowPage(int Page) { PageControl1->setCurrentIndex(std::clamp(Page, 0, 2)); }
int TTreeOptionsFrame::CurrentPage() const { return PageControl1->currentIndex(); }

// ---- Subtree ----

TSubtreeFrame::TSubtreeFrame(QWidget* Owner) : TTreeToolbarFrame(Owner, "Subtree", TSideSection::Subtree) {
  DrawingOptionsPanel = new QWidget(Panel2);
  auto* g = new QGridLayout(DrawingOptionsPanel);
  g->setContentsMargins(0, 0, 0, 0);
  ToolBar1 = new QToolBar(DrawingOptionsPanel);
  // The button is made without text, icon or handler. It gets its look and its work from whoever
  // connects it.
  FormatSubtreeBtn = Named(new QToolButton(ToolBar1), "FormatSubtreeBtn");
  ToolBar1->addWidget(FormatSubtreeBtn);
  DrawingOptionsLabel = Named(new QLabel("Drawing Options...", DrawingOptionsPanel), "DrawingOptionsLabel");
  UseSubtreeOptionsCheckBx =
      Named(new QCheckBox("Use Subtree Options", DrawingOptionsPanel), "UseSubtreeOptionsCheckBx");
  UseGroupOptionsCheckBx = Named(new QCheckBox("Use Group Options", DrawingOptionsPanel), "UseGroupOptionsCheckBx");
  g->addWidget(ToolBar1, 0, 0);
  g->addWidget(DrawingOptionsLabel, 0, 1);
  g->addWidget(UseSubtreeOptionsCheckBx, 1, 0, 1, 2);
  g->addWidget(UseGroupOptionsCheckBx, 2, 0, 1, 2);
  BodyLayout()->addWidget(DrawingOptionsPanel);
  // These six labels are not in the body yet and have no parent. They join the section when a row
  // of action buttons is built with them.
  CompressLabel = Named(new QLabel("Compress/Expand Subtree"), "CompressLabel");
  FlipLabel = Named(new QLabel("Flip Subtree"), "FlipLabel");
  SwapLabel = Named(new QLabel("Swap Subtree"), "SwapLabel");
  RootTreeLabel = Named(new QLabel("Root Tree"), "RootTreeLabel");
  PointerLabel = Named(new QLabel("Activate Pointer"), "PointerLabel");
  DisplayTreeSeparatelyLabel = Named(new QLabel("Display Subtree in New Window"), "DisplayTreeSeparatelyLabel");
}

// ---- Collapse/Expand Lineages ----

TCollapseNodesFrame::TCollapseNodesFrame(QWidget* Owner)
    : TTreeToolbarFrame(Owner, "Collapse/Expand Lineages", TSideSection::CollapseNodes) {
  CollapseNodesChbx = Check(this, "CollapseNodesChbx", "Collapse Nodes");
  CollapseGroupsBtn = Named(new QRadioButton("By Groups"), "CollapseGroupsBtn");
  Row(this, {}, CollapseGroupsBtn);
  CollapseSizeBtn = Named(new QRadioButton("By Cluster Size"), "CollapseSizeBtn");
  CollapseSizeBtn->setChecked(true);
  // A cluster has at least two members here. The upper end is the largest 32-bit signed number, so
  // the box itself sets no practical limit.
  ClusterSizeSpinEdit = Spin("ClusterSizeSpinEdit", 2, 2147483647, 2);
  auto* size = Row(this, {}, CollapseSizeBtn);
  ClusterSizeSpinEdit->setParent(size);
  static_cast<QHBoxLayout*>(size->layout())->insertWidget(1, ClusterSizeSpinEdit);
  CollapseByDiffBtn = Named(new QRadioButton("By Sequence Difference"), "CollapseByDiffBtn");
  // Six decimals let a small cutoff such as 0.000125 survive, although the arrows move in steps of
  // 0.001.
  CollapseBranchesCutoffSpinEdit = FloatSpin("CollapseBranchesCutoffSpinEdit", 0, 1e9, 0, 6, 0.001);
  auto* diff = Row(this, {}, CollapseByDiffBtn);
  CollapseBranchesCutoffSpinEdit->setParent(diff);
  static_cast<QHBoxLayout*>(diff->layout())->insertWidget(1, CollapseBranchesCutoffSpinEdit);
  ShowClusterSizeCheckbox = Check(this, "ShowClusterSizeCheckbox", "Display Cluster Size");
  ShowClusterSizeCheckbox->setToolTip("Toggle the display of cluster sizes");
}

// ---- Gene Duplications/Speciations ----

TGeneDuplicationsFrame::TGeneDuplicationsFrame(QWidget* Owner)
    : TTreeToolbarFrame(Owner, "Gene Duplications/Speciations", TSideSection::GeneDups) {
  ShowGeneDupsChbx = Check(this, "ShowGeneDupsChbx", "Display Gene Duplications", true);
  ShowSpeciationsChbx = Check(this, "ShowSpeciationsChbx", "Display Speciation Events", true);
  BodyLayout()->addWidget(new QLabel("Display Name", Panel2));
  DisplaySequenceNamesBtn = Named(new QRadioButton("Sequence Names"), "DisplaySequenceNamesBtn");
  DisplaySpeciesNamesBtn = Named(new QRadioButton("Species Names"), "DisplaySpeciesNamesBtn");
  DisplaySequenceNamesBtn->setChecked(true);
  // The second button is moved into the row of the first so that the two are siblings and exclude
  // each other. DisplayNameIsSequenceName and DisplayNameIsSpeciesName rely on this to give
  // opposite answers.
  auto* names = Row(this, {}, DisplaySequenceNamesBtn);
  DisplaySpeciesNamesBtn->setParent(names);
  static_cast<QHBoxLayout*>(names->layout())->insertWidget(1, DisplaySpeciesNamesBtn);
  SearchBtn = Named(new TSpeedButton, "SearchBtn");
  SearchBtn->setText(QString::fromUtf8("\U0001F50D"));
  auto* search = Row(this, {}, SearchBtn);
  static_cast<QHBoxLayout*>(search->layout())->insertWidget(1, new QLabel("Find Duplications/Speciations...", search));
}

bool TGeneDuplicationsFrame::DisplayNameIsSequenceName() const { return DisplaySequenceNamesBtn->isChecked(); }
bool TGeneDuplicationsFrame::DisplayNameIsSpeciesName() const { return DisplaySpeciesNamesBtn->isChecked(); }

// ---- Compute ----

TComputeFrame::TComputeFrame(QWidget* Owner) : TTreeToolbarFrame(Owner, "Compute", TSideSection::Compute) {
  // The bar, button and label come in as references to the section's own pointers, so one call
  // fills three members. Rows appear in the order of the calls, and each cutoff row has to be
  // added right after the operation it belongs to.
  auto op = [this](QToolBar*& Bar, QToolButton*& Btn, QLabel*& Label, const char* BarName, const char* BtnName,
                   const char* LabelName, const char* Caption) {
    auto* row = new QWidget(Panel2);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    Bar = Named(new QToolBar(row), BarName);
    Btn = Named(new QToolButton(Bar), BtnName);
    Bar->addWidget(Btn);
    Label = Named(new QLabel(Caption, row), LabelName);
    h->addWidget(Bar);
    h->addWidget(Label);
    h->addStretch(1);
    BodyLayout()->addWidget(row);
  };
  op(OperationToolbar, ComputeDivizezoBtn, OperationLabel, "OperationToolbar", "ComputeDivizezoBtn", "OperationLabel",
     "Compute Divizezo");
  op(RatelinkToolbar, RatelinkBtn, RatelinkLabel, "RatelinkToolbar", "RatelinkBtn", "RatelinkLabel", "Ratelink");
  op(ConsensusToolbar, ConsensusTreeBtn, ConsensusLabel, "ConsensusToolbar", "ConsensusTreeBtn", "ConsensusLabel",
     "Compute Consensus Tree");
  ConsensusTreeCutoffSpinEdit = Spin("ConsensusTreeCutoffSpinEdit", 1, 100, 50);
  Row(this, "Cutoff Value", ConsensusTreeCutoffSpinEdit, "%");
  op(CondensedToolbar, CondensedTreeBtn, CondensedLabel, "CondensedToolbar", "CondensedTreeBtn", "CondensedLabel",
     "Compute Condensed Tree");
  CondensedTreeCutoffSpinEdit = Spin("CondensedTreeCutoffSpinEdit", 1, 100, 50);
  Row(this, "Cutoff Value", CondensedTreeCutoffSpinEdit, "%");
}

// ---- Ancestors ----

TAncestorsFrame::TAncestorsFrame(QWidget* Owner) : TTreeToolbarFrame(Owner, "Ancestors", TSideSection::Ancestors) {
  AncSiteNumSpinEdit = Spin("AncSiteNumSpinEdit", 1, 1, 1);
  PrevChangeBtn = Named(new TSpeedButton, "PrevChangeBtn");
  PrevChangeBtn->setArrowType(Qt::LeftArrow);
  PrevChangeBtn->setToolTip("Jump to the previous site with ancestral state change for the selected branch");
  NextChangeBtn = Named(new TSpeedButton, "NextChangeBtn");
  NextChangeBtn->setArrowType(Qt::RightArrow);
  NextChangeBtn->setToolTip("Jump to the next site with ancestral state change for the selected branch");
  auto* site = Row(this, "Site # ", AncSiteNumSpinEdit);
  for (QToolButton* b : {PrevChangeBtn, NextChangeBtn}) {
    // Both arrows are appended behind the row's stretch and so stand at the right edge, apart from
    // the site number.
    b->setParent(site);
    site->layout()->addWidget(b);
  }
  // The four choices have Panel2 itself as their parent and so form one exclusive group.
  // AncStatesDisplaySelection depends on that: it returns the first checked button it finds.
  AncShowAllRadioBtn = Named(new QRadioButton("Show All", Panel2), "AncShowAllRadioBtn");
  AncShowAllRadioBtn->setChecked(true);
  AncMostProbableRadioBtn = Named(new QRadioButton("Show Most Probable", Panel2), "AncMostProbableRadioBtn");
  AncHideAmbiguousRadioBtn = Named(new QRadioButton("Hide Ambiguous", Panel2), "AncHideAmbiguousRadioBtn");
  AncShowNoneRadioBtn = Named(new QRadioButton("None", Panel2), "AncShowNoneRadioBtn");
  for (QRadioButton* r : {AncShowAllRadioBtn, AncMostProbableRadioBtn, AncHideAmbiguousRadioBtn, AncShowNoneRadioBtn})
    BodyLayout()->addWidget(r);
  AncExtendedCharsCheckBx = Check(this, "AncExtendedCharsCheckBx", "Extended Character Format");
  AncFontBtn = Button("AncFontBtn", "Font...");
  AncStateFontSizeSpinEdit = Spin("AncStateFontSizeSpinEdit", 6, 96, 7);
  auto* font = Row(this, "Font Size", AncStateFontSizeSpinEdit);
  AncFontBtn->setParent(font);
  static_cast<QHBoxLayout*>(font->layout())->insertWidget(2, AncFontBtn);
  AncExportSpeedBtn = Named(new TSpeedButton, "AncExportSpeedBtn");
  AncExportSpeedBtn->setText("Export");
  // The list starts with all five choices, and UpdateExportOptions narrows it to those that fit
  // the method. The texts serve as keys: this list, UpdateExportOptions and
  // GetSelectedExportOption must spell them alike.
  AncExportComboBx = Combo("AncExportComboBx", {"Most Probable", "Current Site Ancestors", "All Site Ancestors",
                                                "Changes List", "Detailed Text Export"});
  auto* exp = Row(this, {}, AncExportSpeedBtn);
  AncExportComboBx->setParent(exp);
  static_cast<QHBoxLayout*>(exp->layout())->insertWidget(1, AncExportComboBx);
}

int32_t TAncestorsFrame::AncStatesDisplaySelection() const {
  if (AncShowAllRadioBtn->isChecked()) return 0;
  if (AncMostProbableRadioBtn->isChecked()) return 1;
  if (AncHideAmbiguousRadioBtn->isChecked()) return 2;
  if (AncShowNoneRadioBtn->isChecked()) return 3;
  return -1;
}

// Most Probable is open to the ML case and the extended character format to the other one, so the
// two are not enabled together. Disabling doesn't uncheck: a checked Most Probable that becomes
// disabled still makes AncStatesDisplaySelection return 1.
void TAncestorsFrame::SetRadioButtonsEnabled(bool AEnabled, bool IsML) {
  AncShowAllRadioBtn->setEnabled(AEnabled);
  AncHideAmbiguousRadioBtn->setEnabled(AEnabled);
  AncShowNoneRadioBtn->setEnabled(AEnabled);
  AncMostProbableRadioBtn->setEnabled(AEnabled && IsML);
  AncExtendedCharsCheckBx->setEnabled(AEnabled && !IsML);
}

// The lists differ in order as well as in content. Current Site Ancestors is at position 0 for
// parsimony and at position 1 otherwise, which is why the choice is read back by its text.
// Rebuilding drops the user's choice and selects the first entry.
void TAncestorsFrame::UpdateExportOptions(bool IsParsimony) {
  AncExportComboBx->clear();
  if (!IsParsimony) AncExportComboBx->addItem("Most Probable");
  AncExportComboBx->addItem("Current Site Ancestors");
  if (IsParsimony) AncExportComboBx->addItem("All Site Ancestors");
  AncExportComboBx->addItem("Changes List");
  if (!IsParsimony) AncExportComboBx->addItem("Detailed Text Export");
  AncExportComboBx->setCurrentIndex(0);
}

TAncestralStatesExportType TAncestorsFrame::GetSelectedExportOption() const {
  // An empty list, or one with nothing selected, gives an empty text. That matches none of the
  // choices and ends in the exception.
  const QString t = AncExportComboBx->currentText();
  if (t == "Most Probable") return asExportMostProbable;
  if (t == "Current Site Ancestors") return asExportCurrentSite;
  if (t == "All Site Ancestors") return asExportAllSites;
  if (t == "Changes List") return asExportChangesList;
  if (t == "Detailed Text Export") return asExportDetails;
  throw EZovaError("Application Error: missing ancestral states export type");
}

void TAncestorsFrame::SetIncludedSites(const std::vector<int32_t>& Sites) {
  // The list is stored before the range changes, because setRange may move the current value and
  // so call handlers, which should find the new sites. The first and last entry become the limits,
  // so the list must be ascending. With 3, 7 and 12 the box runs from 3 to 12 and still accepts 5,
  // which is not an included site. An empty list leaves the range as it was.
  FSites.SetIncludedSites(Sites);
  if (!Sites.empty()) AncSiteNumSpinEdit->setRange(Sites.front(), Sites.back());
}

void TAncestorsFrame::SetSiteByIndex(int32_t Index) {
  // With no included sites an index has no site number to show, so the box and the lock are left
  // alone.
  if (FSites.Empty()) return;
  const int32_t site = FSites.SetSiteByIndex(Index);
  // The lock lets a handler of the spin box tell this write from an edit by the user. It has to be
  // raised before setValue, which emits its signal at once. Afterwards it is simply lowered, so a
  // lock set earlier through SetLockedForSiteNumberEditing doesn't outlast this call.
  LockedForSiteNumberEditing = true;
  AncSiteNumSpinEdit->setValue(site);
  LockedForSiteNumberEditing = false;
}

int32_t TAncestorsFrame::AutoAdjustSiteIndex(int32_t SiteNumber) { return FSites.AutoAdjustSiteIndex(SiteNumber); }

// ---- the subtree-format sections ----

TSubtreeSectionBase::TSubtreeSectionBase(QWidget* Owner, const std::string& Caption, TSideSection Kind)
    : TTreeToolbarFrame(Owner, Caption, Kind) {}

void TSubtreeSectionBase::Changed(QObject* Sender) {
  // A change that comes while the section is loading is dropped, not kept for later. The sender
  // tells the receiver which control changed, and without a receiver the call does nothing.
  if (!FNotificationsDisabled && FOnOptionsChanged) FOnOptionsChanged(Sender);
}

namespace {
// Loading raises the section's flag for its duration.
struct TLoading {
  bool& Flag;
  explicit TLoading(bool& F) : Flag(F) { Flag = true; }
  // Lowers the flag instead of restoring what it was. A second load started inside a first one
  // would therefore switch notifications on again too early.
  ~TLoading() { Flag = false; }
};

// The click handler keeps a reference to Store and uses it for as long as the button exists, so
// Store must be a member of the section that owns the button. The callers' Changed functions read
// their button pointer at the click, by which time the constructor has assigned it.
QPushButton* ColourButton(const char* Name, TGraphicsColor& Store, std::function<void()> Changed) {
  auto* b = Named(new QPushButton, Name);
  ShowColourOnButton(b, Store);
  QObject::connect(b, &QPushButton::clicked, b, [b, &Store, Changed] {
    // The red part is in the lowest byte, green in the next and blue in the third. The value
    // 0xFF8000 gives red 0, green 128 and blue 255. RGBToColor packs the answer back after the
    // dialog.
    const QColor start(static_cast<int>(Store & 0xFF), static_cast<int>((Store >> 8) & 0xFF),
                       static_cast<int>((Store >> 16) & 0xFF));
    const QColor c = GuardedColor(start, b);
    // Qt's colour dialog answers with an invalid colour when it is cancelled. The old colour then
    // stays and no change is reported.
    if (!c.isValid()) return;
    // The colour is stored before Changed runs, so a listener that calls GetSubtreeAttrib straight
    // away gets the new one.
    Store = RGBToColor(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
    ShowColourOnButton(b, Store);
    Changed();
  });
  return b;
}
}  // namespace

TSubtreeBranchesFrame::TSubtreeBranchesFrame(QWidget* Owner)
    : TSubtreeSectionBase(Owner, "Branch Drawing", TSideSection::SubtreeBranches) {
  // The position is cast to TBranchOption and back, so the entries must keep the order of that
  // enumeration. The same holds for the styles below and TFPPenStyle.
  BranchOptionCmbBx = Combo("BranchOptionCmbBx", {"Full Branch", "Half Branch", "No Branch", "BranchOnly"});
  BranchWidthCmbBx = Combo("BranchWidthCmbBx",
                           {"  Min", "  1 pt", "  2 pt", "  3 pt", "  4 pt", "  5 pt", "  6 pt", "  8 pt", "10 pt"});
  BranchWidthCmbBx->setCurrentIndex(1);
  BranchStyleCmbBx = Combo("BranchStyleCmbBx", {"Solid", "Dash", "Dot"});
  ColorCmbBx = ColourButton("ColorCmbBx", LineColor, [this] { Changed(ColorCmbBx); });
  Row(this, "Lines", BranchOptionCmbBx);
  Row(this, "Width", BranchWidthCmbBx);
  Row(this, "Style", BranchStyleCmbBx);
  Row(this, "Color", ColorCmbBx);
  connect(BranchOptionCmbBx, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { Changed(BranchOptionCmbBx); });
  // Dashed and dotted lines are one pixel wide.
  connect(BranchStyleCmbBx, qOverload<int>(&QComboBox::activated), this, [this](int I) {
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so this
    // handler and the one for the width can set each other's list without calling each other.
    // Picking Dash while the width is 4 pt sets the width to 1 pt and reports a single change.
    if (I == 1 || I == 2) BranchWidthCmbBx->setCurrentIndex(1);
    Changed(BranchStyleCmbBx);
  });
  connect(BranchWidthCmbBx, qOverload<int>(&QComboBox::activated), this, [this](int I) {
    // The reverse of the rule above: any width but 1 pt makes the line solid again, so the list
    // can't be left on a wide dashed line by the user.
    if (I != 1) BranchStyleCmbBx->setCurrentIndex(0);
    Changed(BranchWidthCmbBx);
  });
}

void TSubtreeBranchesFrame::SetSubtreeAttrib(const TNodeAttrib& A) {
  TLoading l(FNotificationsDisabled);
  LineColor = A.GetLineColor();
  ShowColourOnButton(ColorCmbBx, LineColor);
  // A width, style or option that the lists don't have leaves the list where it was.
  // GetSubtreeAttrib later writes what the list shows, so such a value is replaced when the
  // section is written back.
  if (A.GetLineWidth() >= 0 && A.GetLineWidth() <= 8) BranchWidthCmbBx->setCurrentIndex(A.GetLineWidth());
  if (A.GetLineStyle() <= psDot) BranchStyleCmbBx->setCurrentIndex(A.GetLineStyle());
  if (A.BranchOption <= boBranchOnly) BranchOptionCmbBx->setCurrentIndex(A.BranchOption);
}

void TSubtreeBranchesFrame::GetSubtreeAttrib(TNodeAttrib& A) const {
  A.SetLineColor(LineColor);
  // The position itself is the stored width, so the entry 3 pt at position 3 gives 3.
  A.SetLineWidth(BranchWidthCmbBx->currentIndex());
  // With nothing selected the position is -1, which becomes the first style. The branch option
  // below is left unchanged in the same case.
  A.SetLineStyle(static_cast<TFPPenStyle>(std::max(0, BranchStyleCmbBx->currentIndex())));
  if (BranchOptionCmbBx->currentIndex() >= 0)
    A.BranchOption = static_cast<TBranchOption>(BranchOptionCmbBx->currentIndex());
}

TSubtreeBracketFrame::TSubtreeBracketFrame(QWidget* Owner)
    : TSubtreeSectionBase(Owner, "Bracket", TSideSection::SubtreeBracket) {
  ShowBracketCBx = Check(this, "ShowBracketCBx", "Display Bracket");
  // The positions are cast to TBracketStyle, so the entries have to follow its order.
  BracketStyleCmbBx = Combo("BracketStyleCmbBx", {"Square", "Line", "None"});
  BracketStyleCmbBx->setCurrentIndex(2);
  BracketColorCmbBx = ColourButton("BracketColorCmbBx", BracketColor, [this] { Changed(BracketColorCmbBx); });
  BracketWidthSEdit = Spin("BracketWidthSEdit", 1, 10, 1);
  Row(this, "Style", BracketStyleCmbBx);
  Row(this, "Color", BracketColorCmbBx);
  Row(this, "Line Width", BracketWidthSEdit);
  // These signals also fire when code writes the controls, unlike the activated signal used in the
  // branch section. The loading flag in SetSubtreeAttrib is what keeps a load from being reported
  // as edits.
  connect(ShowBracketCBx, &QCheckBox::toggled, this, [this] { Changed(ShowBracketCBx); });
  connect(BracketStyleCmbBx, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { Changed(BracketStyleCmbBx); });
  connect(BracketWidthSEdit, qOverload<int>(&QSpinBox::valueChanged), this, [this] { Changed(BracketWidthSEdit); });
}

void TSubtreeBracketFrame::SetSubtreeAttrib(const TNodeAttrib& A) {
  TLoading l(FNotificationsDisabled);
  ShowBracketCBx->setChecked(A.ShowBracket);
  if (A.BracketStyle <= brsNone) BracketStyleCmbBx->setCurrentIndex(A.BracketStyle);
  BracketColor = A.GetBracketLineColor();
  ShowColourOnButton(BracketColorCmbBx, BracketColor);
  // The box holds 1 to 10. A stored width of 12 is shown as 10, and GetSubtreeAttrib then writes
  // 10.
  BracketWidthSEdit->setValue(A.GetBracketLineWidth());
}

void TSubtreeBracketFrame::GetSubtreeAttrib(TNodeAttrib& A) const {
  A.SetShowBracket(ShowBracketCBx->isChecked());
  if (BracketStyleCmbBx->currentIndex() >= 0)
    A.BracketStyle = static_cast<TBracketStyle>(BracketStyleCmbBx->currentIndex());
  A.SetBracketLineColor(BracketColor);
  A.SetBracketLineWidth(BracketWidthSEdit->value());
}

TSubtreeCaptionFrame::TSubtreeCaptionFrame(QWidget* Owner)
    : TSubtreeSectionBase(Owner, "Subtree Caption", TSideSection::SubtreeCaption) {
  ShowCaptionCBx = Check(this, "ShowCaptionCBx", "Display Caption");
  AlignVerticallyCheckbox = Check(this, "AlignVerticallyCheckbox", "Align Vertically");
  NameEditBx = Named(new QLineEdit, "NameEditBx");
  auto* row = Row(this, "Name/Caption", NameEditBx);
  FontButton = Button("FontButton", "Font...");
  FontButton->setParent(row);
  FontButton->setFixedWidth(60);
  static_cast<QHBoxLayout*>(row->layout())->insertWidget(2, FontButton);
  connect(ShowCaptionCBx, &QCheckBox::toggled, this, [this] { Changed(ShowCaptionCBx); });
  connect(AlignVerticallyCheckbox, &QCheckBox::toggled, this, [this] { Changed(AlignVerticallyCheckbox); });
  connect(NameEditBx, &QLineEdit::textChanged, this, [this] { Changed(NameEditBx); });
  connect(FontButton, &QPushButton::clicked, this, [this] {
    bool ok = false;
    // A QFont needs a point size above 0, so an unset or zero size opens the dialog at 1.
    QFont start(QString::fromStdString(CaptionFont.Name), std::max(1, CaptionFont.Size));
    const QFont f = GuardedFont(&ok, start, this);
    if (!ok) return;
    CaptionFont.Name = f.family().toStdString();
    CaptionFont.Size = f.pointSize();
    // The style is rebuilt from the answer: it is emptied first, then bold and italic are put in
    // if chosen. Any other style the caption font had is gone after a new choice.
    CaptionFont.Style.Clear();
    if (f.bold()) CaptionFont.Style.Include(fsBold);
    if (f.italic()) CaptionFont.Style.Include(fsItalic);
    Changed(FontButton);
  });
}

void TSubtreeCaptionFrame::SetSubtreeAttrib(const TNodeAttrib& A) {
  // If a load is already running, this one is left out. Its guard would lower the flag at the end,
  // and the rest of the outer load would be reported as edits by the user.
  if (FNotificationsDisabled) return;
  TLoading l(FNotificationsDisabled);
  ShowCaptionCBx->setChecked(A.ShowCaption);
  NameEditBx->setText(QString::fromStdString(A.Caption));
  CaptionFont = A.CaptionFont;
}

void TSubtreeCaptionFrame::GetSubtreeAttrib(TNodeAttrib& A) const {
  // The vertical alignment is not part of what is written here or loaded above. It goes through
  // GetAlignCaption and SetAlignCaption, so a caller that moves a whole caption setup has to
  // handle it separately.
  A.Caption = NameEditBx->text().toStdString();
  A.ShowCaption = ShowCaptionCBx->isChecked();
  A.CaptionFont = CaptionFont;
}

bool TSubtreeCaptionFrame::GetAlignCaption() const { return AlignVerticallyCheckbox->isChecked(); }

void TSubtreeCaptionFrame::SetAlignCaption(bool Value) {
  TLoading l(FNotificationsDisabled);
  AlignVerticallyCheckbox->setChecked(Value);
}

TSubtreeImageFrame::TSubtreeImageFrame(QWidget* Owner)
    : TSubtreeSectionBase(Owner, "Image", TSideSection::SubtreeImage) {
  ShowImageCkBx = Check(this, "ShowImageCkBx", "Display Image");
  // The entries must stand in the order of ImagePositionOrder, which turns a position into an
  // alignment and back.
  ImagePositionCBx = Combo("ImagePositionCBx", {"After Text", "Before Text", "Above Text", "Below Text"});
  Row(this, "Image Position", ImagePositionCBx);
  Image = Named(new QLabel(Panel2), "Image");
  Image->setFixedSize(96, 96);
  Image->setAlignment(Qt::AlignCenter);
  Image->setFrameShape(QFrame::Box);
  BodyLayout()->addWidget(Image);
  auto* buttons = new QWidget(Panel2);
  auto* bh = new QHBoxLayout(buttons);
  bh->setContentsMargins(0, 0, 0, 0);
  ImageLoadBtn = Button("ImageLoadBtn", "&Load");
  ImageClearBtn = Button("ImageClearBtn", "&Clear");
  ImageExportBtn = Button("ImageExportBtn", "&Export");
  for (QPushButton* b : {ImageLoadBtn, ImageClearBtn, ImageExportBtn}) {
    b->setParent(buttons);
    bh->addWidget(b);
  }
  BodyLayout()->addWidget(buttons);
  connect(ShowImageCkBx, &QCheckBox::toggled, this, [this] { Changed(ShowImageCkBx); });
  connect(ImagePositionCBx, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { Changed(ImagePositionCBx); });
  connect(ImageLoadBtn, &QPushButton::clicked, this, [this] { LoadImage(); });
  connect(ImageExportBtn, &QPushButton::clicked, this, [this] { ExportImage(); });
  connect(ImageClearBtn, &QPushButton::clicked, this, [this] { ClearImage(); });
  // Sets the starting state: with no picture, Export and Clear are disabled. It touches the image
  // label and both buttons, so it has to come after they are made.
  ShowPreview();
}

void TSubtreeImageFrame::ShowPreview() {
  if (Preview.Empty()) {
    Image->clear();
  } else {
    // The QImage only refers to the pixels in Preview, four bytes each and Width times 4 per line,
    // so it must not outlive them. The copy below gives the picture its own data. Scaling keeps
    // the proportions: 200 by 100 pixels become 96 by 48 in the square label.
    QImage img(reinterpret_cast<const uchar*>(Preview.Pixels.data()), Preview.Width, Preview.Height, Preview.Width * 4,
               QImage::Format_ARGB32);
    Image->setPixmap(
        QPixmap::fromImage(img.copy()).scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
  // The buttons follow Preview, so each place that replaces it has to call ShowPreview afterwards.
  ImageExportBtn->setEnabled(!Preview.Empty());
  ImageClearBtn->setEnabled(!Preview.Empty());
}

void TSubtreeImageFrame::SetSubtreeAttrib(const TNodeAttrib& A) {
  TLoading l(FNotificationsDisabled);
  ShowImageCkBx->setChecked(A.ShowImage);
  const auto& order = ImagePositionOrder();
  const auto it = std::find(order.begin(), order.end(), A.GraphicAlign);
  // An alignment that the list doesn't have leaves the shown position unchanged.
  if (it != order.end()) ImagePositionCBx->setCurrentIndex(static_cast<int>(it - order.begin()));
  Preview = A.Bitmap;
  ShowPreview();
}

void TSubtreeImageFrame::GetSubtreeAttrib(TNodeAttrib& A) const {
  if (ImagePositionCBx->currentIndex() >= 0)
    A.GraphicAlign = ImagePositionOrder()[static_cast<size_t>(ImagePositionCBx->currentIndex())];
  // An empty preview removes the picture from the attribute, so clearing here reaches the tree as
  // well. ShowImage is written last, so the check box decides whatever the two calls above do to
  // it.
  if (Preview.Empty())
    A.ClearImage();
  else
    A.AssignBitmap(Preview);
  A.ShowImage = ShowImageCkBx->isChecked();
}

void TSubtreeImageFrame::LoadImage() {
  const std::string file =
      AskOpenPicture ? AskOpenPicture()
                     : GuardedOpenFileName(this, "Load Image", {},
                                           "Pictures (*.png *.bmp *.jpg *.jpeg *.gif *.tif *.tiff);;All Files (*)")
                           .toStdString();
  if (file.empty()) return;
  std::string error;
  try {
    // Pictures are read by what they are, whatever their extension says.
    TNodeAttrib scratch;
    scratch.LoadBitmapFromFile(file);
    // Preview is replaced after the file has been read in full. If reading throws, the previous
    // picture stays.
    Preview = scratch.Bitmap;
  } catch (const std::exception& e) {
    error = UserErrorText(e);
  }
  // The section is redrawn and the change reported before the message appears, so the panel is up
  // to date while the user reads it. This also runs after a failed load, with the earlier picture.
  ShowPreview();
  Changed(ImageLoadBtn);
  if (!error.empty()) Dialogs().ShowMessage("Failed to load image: " + error);
}

void TSubtreeImageFrame::ExportImage() {
  if (Preview.Empty()) return;
  const std::string file =
      AskSavePicture
          ? AskSavePicture()
          : GuardedSaveFileName(this, "Export Image", {}, "PNG (*.png);;Bitmap (*.bmp);;JPEG (*.jpg)").toStdString();
  if (file.empty()) return;
  // The file holds the format its name says (PNG for .png ...).
  QImage img(reinterpret_cast<const uchar*>(Preview.Pixels.data()), Preview.Width, Preview.Height, Preview.Width * 4,
             QImage::Format_ARGB32);
  std::string error;
  if (!SaveImageReplacing(img, file, error)) Dialogs().ShowMessage("Application error when saving image: " + error);
}

void TSubtreeImageFrame::ClearImage() {
  // Preview is emptied before the report, so a listener that reads the section back finds no
  // picture and clears the attribute's too.
  Preview = TTreeImage{};
  ShowPreview();
  Changed(ImageClearBtn);
}

TSubtreeCompressFrame::TSubtreeCompressFrame(QWidget* Owner)
    : TSubtreeSectionBase(Owner, "Compress Subtree", TSideSection::SubtreeCompress) {
  CompressSubtreeCBx = Check(this, "CompressSubtreeCBx", "Compress");
  PixelsPerGroupSEdit = Spin("PixelsPerGroupSEdit", 0, 10, 0);
  Row(this, "Vertical Unit", PixelsPerGroupSEdit, "Pixels/Taxon");
  // The entries must stand in the order of FillPatternOrder. A pattern added to one and not to the
  // other would shift or miss the choices.
  FillStyleCmbBx = Combo("FillStyleCmbBx", {"Solid", "Clear", "Backward diagonal", "Forward diagonal", "Cross",
                                            "Diagonal cross", "Horizontal", "Vertical"});
  Row(this, "Fill Pattern", FillStyleCmbBx);
  connect(CompressSubtreeCBx, &QCheckBox::toggled, this, [this] { Changed(CompressSubtreeCBx); });
  connect(PixelsPerGroupSEdit, qOverload<int>(&QSpinBox::valueChanged), this, [this] { Changed(PixelsPerGroupSEdit); });
  connect(FillStyleCmbBx, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Changed(FillStyleCmbBx); });
}

void TSubtreeCompressFrame::SetSubtreeAttrib(const TNodeAttrib& A) {
  if (FNotificationsDisabled) return;
  TLoading l(FNotificationsDisabled);
  CompressSubtreeCBx->setChecked(A.GetManualCompressed());
  const auto& order = FillPatternOrder();
  const auto it = std::find(order.begin(), order.end(), A.GetFillStyle());
  // A pattern missing from FillPatternOrder is reported and the list keeps its entry, so the shown
  // pattern is then not the one in the attribute.
  if (it == order.end())
    Dialogs().ShowMessage("missing fill pattern handler");
  else
    FillStyleCmbBx->setCurrentIndex(static_cast<int>(it - order.begin()));
}

void TSubtreeCompressFrame::GetSubtreeAttrib(TNodeAttrib& A) const {
  if (FillStyleCmbBx->currentIndex() >= 0)
    A.SetFillStyle(FillPatternOrder()[static_cast<size_t>(FillStyleCmbBx->currentIndex())]);
  // PixelsPerGroupSEdit is not written here: the vertical unit goes through
  // GetPixelsPerGroupMember and SetPixelsPerGroupMember, and a caller has to fetch it separately.
  A.SetManualCompressed(CompressSubtreeCBx->isChecked());
}

int32_t TSubtreeCompressFrame::GetPixelsPerGroupMember() const { return PixelsPerGroupSEdit->value(); }

void TSubtreeCompressFrame::SetPixelsPerGroupMember(int32_t Value) {
  TLoading l(FNotificationsDisabled);
  PixelsPerGroupSEdit->setValue(Value);
}

TSubtreeMarkersFrame::TSubtreeMarkersFrame(QWidget* Owner)
    : TSubtreeSectionBase(Owner, "Marker", TSideSection::SubtreeMarkers) {
  OverwriteMarkerCkBx = Check(this, "OverwriteMarkerCkBx", "Apply to Taxa Markers");
  // The position is cast to TNodeMarkerShape, so none must stay first and the symbols must follow
  // the order of that enumeration.
  MarkerShapeCmbBx =
      Combo("MarkerShapeCmbBx", {"none", QString::fromUtf8("\u25CB"), QString::fromUtf8("\u25CF"),
                                 QString::fromUtf8("\u25A1"), QString::fromUtf8("\u25A0"), QString::fromUtf8("\u25B3"),
                                 QString::fromUtf8("\u25B2"), QString::fromUtf8("\u25BD"), QString::fromUtf8("\u25BC"),
                                 QString::fromUtf8("\u25C7"), QString::fromUtf8("\u25C6")});
  MarkerColorCmbBx = ColourButton("MarkerColorCmbBx", MarkerColor, [this] { Changed(MarkerColorCmbBx); });
  Row(this, "Shape", MarkerShapeCmbBx);
  Row(this, "Color", MarkerColorCmbBx);
  connect(OverwriteMarkerCkBx, &QCheckBox::toggled, this, [this] { Changed(OverwriteMarkerCkBx); });
  connect(MarkerShapeCmbBx, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { Changed(MarkerShapeCmbBx); });
}

void TSubtreeMarkersFrame::SetSubtreeAttrib(const TNodeAttrib& A) {
  TLoading l(FNotificationsDisabled);
  OverwriteMarkerCkBx->setChecked(A.OverwriteMarker);
  // The list has eleven entries, so a shape above 10 is shown as the last one and is written back
  // as that one.
  MarkerShapeCmbBx->setCurrentIndex(std::min<int>(A.Marker.Shape, MarkerShapeCmbBx->count() - 1));
  MarkerColor = A.Marker.Color;
  ShowColourOnButton(MarkerColorCmbBx, MarkerColor);
}

void TSubtreeMarkersFrame::GetSubtreeAttrib(TNodeAttrib& A) const {
  // With nothing selected the position is -1, which becomes 0, the entry none.
  A.Marker.Shape = static_cast<TNodeMarkerShape>(std::max(0, MarkerShapeCmbBx->currentIndex()));
  A.Marker.Color = MarkerColor;
  A.OverwriteMarker = OverwriteMarkerCkBx->isChecked();
}

}  // namespace zova
