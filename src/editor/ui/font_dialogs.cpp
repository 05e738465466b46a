/*
 * Both dialogs fill list widgets from name vectors and redraw a preview when a row changes.
 * FUpdating keeps signals raised by the code's own changes from being taken for user input.
 * Helpers that can run inside one another save its old value and restore it, so an outer guard
 * stays in force. In the name dialog the current list row is the answer; in the full dialog the
 * font of SampleLabel is, with the colour held in FColor. Buttons and shortcuts both trigger the
 * same actions, which accept or reject the dialog.
 */
#include "editor/ui/font_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/version.h"
#include "editor/font_dialog_rules.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

// Names are converted to UTF-8 std::string, the form the list rules work on.
std::vector<std::string> ScreenFonts() {
  std::vector<std::string> fonts;
  for (const QString& f : QFontDatabase::families()) fonts.push_back(f.toStdString());
  return fonts;
}

// The match is exact, including case. If the text is not in the list, the current row stays as it
// is.
void SelectText(QListWidget* List, const QString& Text) {
  const auto items = List->findItems(Text, Qt::MatchExactly);
  if (!items.isEmpty()) List->setCurrentItem(items.front());
}

// Red goes into the lowest byte and blue into the third; alpha is dropped. Red 252, green 233 and
// blue 0 give 252 + 233 * 256 = 59900.
uint32_t ToBgr(const QColor& C) {
  return static_cast<uint32_t>(C.red()) | static_cast<uint32_t>(C.green()) << 8 | static_cast<uint32_t>(C.blue()) << 16;
}

// Makes an action and a push button that triggers it, so the key and the click arrive at the same
// triggered signal. Owner is the parent of both and frees them. The button copies caption and hint
// once; later changes to the action do not reach it.
QAction* ButtonAction(QDialog* Owner, const char* Name, const char* Caption, const QKeySequence& Key, const char* Hint,
                      QHBoxLayout* Row) {
  auto* a = new QAction(QString::fromUtf8(Caption), Owner);
  a->setObjectName(QString::fromLatin1(Name));
  a->setShortcut(Key);
  a->setToolTip(QString::fromUtf8(Hint));
  // The action has to belong to the dialog's widget for its shortcut to work there.
  Owner->addAction(a);
  auto* b = new QPushButton(a->text(), Owner);
  b->setMinimumSize(115, 30);
  b->setToolTip(a->toolTip());
  QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
  Row->addWidget(b);
  return a;
}

}  // namespace

// ---- Font name ----

TZovaFontNameDialog::TZovaFontNameDialog(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("ZovaFontNameDialog"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Tree Explorer Font"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Available Fonts"), this));
  SearchEdit = new QLineEdit(this);
  SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
  layout->addWidget(SearchEdit);
  FontsListBox = new QListWidget(this);
  FontsListBox->setObjectName(QStringLiteral("FontsListBox"));
  layout->addWidget(FontsListBox, 1);
  layout->addWidget(new QLabel(QStringLiteral("Preview"), this));
  PreviewPanel = new QLabel(QString::fromLatin1(FontNamePreviewText), this);
  PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
  PreviewPanel->setAutoFillBackground(true);
  PreviewPanel->setStyleSheet(QStringLiteral("background: white; padding: 6px"));
  PreviewPanel->setMinimumHeight(48);
  layout->addWidget(PreviewPanel);
  OverwriteNodeFontsCheckbox = new QCheckBox(QStringLiteral("Overwrite Subtree-specific Fonts"), this);
  OverwriteNodeFontsCheckbox->setToolTip(
      QStringLiteral("Overwrite font names that have been changed for specific subtrees"));
  OverwriteGroupFontsCheckbox = new QCheckBox(QStringLiteral("Overwrite Group-specific Fonts"), this);
  OverwriteGroupFontsCheckbox->setToolTip(
      QStringLiteral("Overwrite font names that have been changed for groups in the tree"));
  layout->addWidget(OverwriteNodeFontsCheckbox);
  layout->addWidget(OverwriteGroupFontsCheckbox);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  CancelAction = ButtonAction(this, "CancelAction", "Cancel", QKeySequence(Qt::Key_Escape), "", buttons);
  OkAction = ButtonAction(this, "OkAction", "OK", QKeySequence(Qt::CTRL | Qt::Key_S), "", buttons);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(OkAction, &QAction::triggered, this, &QDialog::accept);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(SearchEdit, &QLineEdit::textChanged, this, [this](const QString& T) { SearchChanged(T); });
  connect(FontsListBox, &QListWidget::currentRowChanged, this, [this] { SelectionChanged(); });
  // Only the names are stored here. The list box is filled by SetFonts, which showEvent calls.
  FFonts = ScreenFonts();
  resize(360, 480);
}

// Row n of the list box is entry n of FFonts, and SearchChanged relies on this when it turns an
// index into a row, so the list must not be sorted or filtered on its own. FUpdating ends up false
// whatever it was before, so do not call this inside a guarded stretch.
void TZovaFontNameDialog::SetFonts(const std::vector<std::string>& Fonts) {
  FFonts = Fonts;
  FUpdating = true;
  FontsListBox->clear();
  for (const std::string& f : FFonts) FontsListBox->addItem(ToQString(f));
  FUpdating = false;
}

// Before the first show the list may still be empty and the selection finds nothing. The values
// are kept so that showEvent can repeat it on the filled list.
void TZovaFontNameDialog::SetTree(QWidget* Tree, const std::string& FontName) {
  FTree = Tree;
  FTreeFontName = FontName;
  SelectTreeFont();
}

void TZovaFontNameDialog::SelectTreeFont() {
  // Past this test, an empty name means that there is a tree, so FTree can be used on the next
  // line. The pointer turns null by itself if the tree is destroyed.
  if (!FTree && FTreeFontName.empty()) return;
  const QString name = FTreeFontName.empty() ? FTree->font().family() : ToQString(FTreeFontName);
  const bool was = FUpdating;
  // Guarded so that the preselection does not write the font name into the search box.
  FUpdating = true;
  // This comparison ignores case, so "arial" finds "Arial". If nothing fits, QFontInfo tells which
  // family the system really uses for the name, and that one is looked up instead.
  if (FontsListBox->findItems(name, Qt::MatchFixedString).isEmpty())
    SelectText(FontsListBox, QFontInfo(QFont(name)).family());
  else
    FontsListBox->setCurrentItem(FontsListBox->findItems(name, Qt::MatchFixedString).front());
  FUpdating = was;
}

// Empty when no row is current.
std::string TZovaFontNameDialog::SelectedFontName() const {
  const QListWidgetItem* item = FontsListBox->currentItem();
  return item ? item->text().toStdString() : std::string();
}

bool TZovaFontNameDialog::GetOverwriteGroupSpecificFonts() const { return OverwriteGroupFontsCheckbox->isChecked(); }
bool TZovaFontNameDialog::GetOverwriteNodeSpecificFonts() const { return OverwriteNodeFontsCheckbox->isChecked(); }

// The order matters: SetFonts empties the list and loses the current row, so the tree's font is
// selected after it and the scrolling comes after that. Each show therefore starts again from the
// tree's font, not from the last choice. The preview is drawn explicitly because the guarded
// selection did not do it.
void TZovaFontNameDialog::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FUpdating = false;
  PreviewPanel->setText(QString::fromLatin1(FontNamePreviewText));
  SetFonts(FFonts);
  SelectTreeFont();
  if (const QListWidgetItem* item = FontsListBox->currentItem()) FontsListBox->scrollToItem(item);
  ShowPreview();
}

void TZovaFontNameDialog::ShowPreview() {
  if (const QListWidgetItem* item = FontsListBox->currentItem()) {
    // Starting from the panel's own font changes the family alone and keeps the size. With no
    // current row the last font stays.
    QFont f = PreviewPanel->font();
    f.setFamily(item->text());
    PreviewPanel->setFont(f);
  }
  PreviewPanel->update();
}

// A negative index means no font fits, and the current row is then left alone. The guard matters
// while the user types: without it the new row would reach SelectionChanged, which would replace
// the typed letters with the full font name.
void TZovaFontNameDialog::SearchChanged(const QString& Text) {
  const bool was = FUpdating;
  FUpdating = true;
  const int32_t at = FindFontByPrefix(FFonts, Text.toStdString());
  if (at >= 0) FontsListBox->setCurrentRow(at);
  ShowPreview();
  FUpdating = was;
}

void TZovaFontNameDialog::SelectionChanged() {
  // Stops the chain in which a new row sets the search text and the search sets a row again.
  if (FUpdating) return;
  FUpdating = true;
  if (const QListWidgetItem* item = FontsListBox->currentItem()) {
    SearchEdit->setText(item->text());
    // setText already leads to SearchChanged through textChanged, but Qt sends that signal only if
    // the text differs, so the direct call covers a box that already shows this name.
    SearchChanged(item->text());
  }
  ShowPreview();
  FUpdating = false;
}

// ---- Full font dialog ----

TZovaFontDialog::TZovaFontDialog(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("ZovaFontDialog"));
  setWindowTitle(QStringLiteral("Font"));
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QGridLayout();
  // Builds one column of label, filter box and list, and stores the new widgets in the members
  // passed by reference. The object names come from Name: "Font" gives edtFont and lbFonts.
  auto column = [&](int Col, const char* Label, QLineEdit*& Edit, QListWidget*& List, const char* Name) {
    lists->addWidget(new QLabel(QString::fromLatin1(Label), this), 0, Col);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("edt%1").arg(QString::fromLatin1(Name)));
    lists->addWidget(Edit, 1, Col);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("lb%1s").arg(QString::fromLatin1(Name)));
    lists->addWidget(List, 2, Col);
  };
  column(0, "Font:", edtFont, lbFonts, "Font");
  column(1, "Style:", edtStyle, lbStyles, "Style");
  column(2, "Size:", edtSize, lbSizes, "Size");
  lists->setColumnStretch(0, 3);
  lists->setColumnStretch(1, 2);
  lists->setColumnStretch(2, 1);
  layout->addLayout(lists, 1);
  auto* lower = new QHBoxLayout();
  auto* effects = new QGroupBox(QStringLiteral("Effects"), this);
  auto* effectsLayout = new QVBoxLayout(effects);
  StrikethroughCheckbox = new QCheckBox(QStringLiteral("Strikethrough"), effects);
  UnderlineCheckbox = new QCheckBox(QStringLiteral("Underline"), effects);
  auto* colourRow = new QHBoxLayout();
  ColorButton = new QPushButton(effects);
  ColorButton->setObjectName(QStringLiteral("ColorButton"));
  ColorButton->setFixedSize(20, 20);
  ColorLabel = new QLabel(QStringLiteral("Black"), effects);
  ColorLabel->setObjectName(QStringLiteral("ColorLabel"));
  colourRow->addWidget(ColorButton);
  colourRow->addWidget(ColorLabel, 1);
  effectsLayout->addWidget(StrikethroughCheckbox);
  effectsLayout->addWidget(UnderlineCheckbox);
  effectsLayout->addLayout(colourRow);
  lower->addWidget(effects);
  auto* sample = new QGroupBox(QStringLiteral("Sample"), this);
  auto* sampleLayout = new QVBoxLayout(sample);
  SampleLabel = new QLabel(QString::fromLatin1(FontSampleText), sample);
  SampleLabel->setObjectName(QStringLiteral("SampleLabel"));
  SampleLabel->setWordWrap(true);
  SampleLabel->setAlignment(Qt::AlignCenter);
  sampleLayout->addWidget(SampleLabel);
  lower->addWidget(sample, 1);
  layout->addLayout(lower);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  CancelAction = ButtonAction(this, "CancelAction", "Cancel", QKeySequence(Qt::Key_Escape), "Discard changes", buttons);
  SaveAction = ButtonAction(this, "SaveAction", "Ok", QKeySequence(Qt::CTRL | Qt::Key_S),
                            "Apply the current font settings", buttons);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(SaveAction, &QAction::triggered, this, &QDialog::accept);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(ColorButton, &QPushButton::clicked, this, [this] { ChooseColor(); });
  for (QListWidget* l : {lbFonts, lbStyles, lbSizes})
    connect(l, &QListWidget::currentRowChanged, this, [this] { UpdatePreview(); });
  for (QCheckBox* c : {StrikethroughCheckbox, UnderlineCheckbox})
    connect(c, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  connect(edtFont, &QLineEdit::textChanged, this, [this](const QString& T) { FillFonts(T.toStdString()); });
  connect(edtStyle, &QLineEdit::textChanged, this, [this](const QString& T) { FillStyles(T.toStdString()); });
  connect(edtSize, &QLineEdit::textChanged, this, [this](const QString& T) { FillSizes(T.toStdString()); });

  // The signals are already connected, so filling the lists would run UpdatePreview on a
  // half-built state. The guard holds it back until lists and colour are set, and then it runs
  // once.
  FUpdating = true;
  FScreenFonts = ScreenFonts();
  FillFonts("");
  FillStyles("");
  FillSizes("");
  SetColor(Qt::black);
  FUpdating = false;
  UpdatePreview();
  resize(520, 420);
}

// Applies the text now in the filter box to the new names, so the list keeps agreeing with the
// box.
void TZovaFontDialog::SetScreenFonts(const std::vector<std::string>& Fonts) {
  FScreenFonts = Fonts;
  FillFonts(edtFont->text().toStdString());
}

// Refilling drops the current row without touching the sample. UpdatePreview leaves the family as
// it is while no row is current, so filtering does not lose the font chosen before.
void TZovaFontDialog::FillFonts(const std::string& Filter) {
  const bool was = FUpdating;
  FUpdating = true;
  lbFonts->clear();
  for (const std::string& f : FilterFontNames(FScreenFonts, Filter)) lbFonts->addItem(ToQString(f));
  FUpdating = was;
}

void TZovaFontDialog::FillStyles(const std::string& Filter) {
  const bool was = FUpdating;
  FUpdating = true;
  lbStyles->clear();
  for (const std::string& s : FilterStyleNames(Filter)) lbStyles->addItem(ToQString(s));
  FUpdating = was;
}

void TZovaFontDialog::FillSizes(const std::string& Filter) {
  const bool was = FUpdating;
  FUpdating = true;
  lbSizes->clear();
  // Sizes are listed as plain numbers, the same text that Initialize builds to find its row.
  for (int32_t size : FilterFontSizes(Filter)) lbSizes->addItem(QString::number(size));
  FUpdating = was;
}

// Updates the stored colour, the button and its label, but not the sample, which takes FColor in
// UpdatePreview.
void TZovaFontDialog::SetColor(const QColor& Color) {
  FColor = Color;
  ColorButton->setStyleSheet(QStringLiteral("background: %1; border: 2px solid grey").arg(Color.name()));
  ColorLabel->setText(ToQString(ColorDisplayName(ToBgr(Color))));
}

void TZovaFontDialog::ChooseColor() {
  const QColor chosen = GuardedColor(FColor, this);
  // An invalid colour means that nothing was chosen, and the present one stays.
  if (!chosen.isValid()) return;
  SetColor(chosen);
  UpdatePreview();
}

void TZovaFontDialog::Initialize(const QFont& Font, const QColor& Color) {
  // Without the guard each control set below would run UpdatePreview and mix new values with those
  // left from before.
  FUpdating = true;
  SelectText(lbFonts, Font.family());
  // A font sized in pixels has a point size of -1, which matches no row.
  SelectText(lbSizes, QString::number(Font.pointSize()));
  SelectText(lbStyles, ToQString(FontStyleName(Font.bold(), Font.italic())));
  StrikethroughCheckbox->setChecked(Font.strikeOut());
  UnderlineCheckbox->setChecked(Font.underline());
  if (Color.isValid()) SetColor(Color);
  // The sample takes the whole font, so a family or size that the lists do not offer is still
  // returned by GetSelectedFont.
  SampleLabel->setFont(Font);
  FUpdating = false;
}

void TZovaFontDialog::UpdatePreview() {
  if (FUpdating) return;
  // Builds on the sample's present font: a family or size without a current row keeps its value,
  // and attributes that the dialog has no control for pass through unchanged.
  QFont f = SampleLabel->font();
  if (const QListWidgetItem* font = lbFonts->currentItem()) f.setFamily(font->text());
  if (const QListWidgetItem* size = lbSizes->currentItem())
    f.setPointSize(FontSizeFromText(size->text().toStdString()));
  bool bold = false, italic = false;
  if (const QListWidgetItem* style = lbStyles->currentItem()) FontStyleFlags(style->text().toStdString(), bold, italic);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(UnderlineCheckbox->isChecked());
  f.setStrikeOut(StrikethroughCheckbox->isChecked());
  SampleLabel->setFont(f);
  QPalette p = SampleLabel->palette();
  // QLabel draws its text in the WindowText colour.
  p.setColor(QPalette::WindowText, FColor);
  SampleLabel->setPalette(p);
}

bool TZovaFontDialog::Execute() { return CommandDialogAnswered(this); }

// The label is the only place where the chosen font is kept, so a control added later must write
// to it through UpdatePreview to have an effect on the result.
QFont TZovaFontDialog::GetSelectedFont() const { return SampleLabel->font(); }

}  // namespace zova
