/*
 * Builds the Search and Replace windows, runs their matching against the bound memo and opens them
 * for the editor. ShowSearchReplaceDialog creates a dialog, binds it to the active memo, fills its
 * controls through LoadOptions and then shows it. A click on the main button goes through the
 * virtual OkClick: it reads the controls with BuildOptions, gets byte offsets from the search
 * engine, moves the memo's selection and reports in the status bar or a message box. Choices pass
 * from one dialog to the next through the shared EditorSearchState, which closeEvent fills by way
 * of SaveOptions. Positions are byte offsets into the memo's text, and lengths come from the
 * query's byte size.
 */
#include "editor/ui/text_search_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "editor/text_search.h"
#include "editor/ui/editor_form.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/inner_form.h"
#include "platform/dialogs.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/stay_in_front.h"

namespace zova {

namespace {

std::vector<std::string> ComboItems(const QComboBox* Box) {
  std::vector<std::string> items;
  for (int i = 0; i < Box->count(); ++i) items.push_back(Box->itemText(i).toStdString());
  return items;
}

// Replaces the whole list. Clearing and refilling can also change the edit text of an editable
// box, so callers read that text before the call or set it afterwards.
void SetComboItems(QComboBox* Box, const std::vector<std::string>& Items) {
  Box->clear();
  for (const std::string& s : Items) Box->addItem(ToQString(s));
}

// Moves the box's text to the front of its items.
void AddToHistory(QComboBox* Box) {
  // Read before SetComboItems clears the box, since the refill may lose what the user typed. An
  // empty text leaves the history as it was.
  const std::string text = Box->currentText().toStdString();
  if (text.empty()) return;
  std::vector<std::string> items = ComboItems(Box);
  HistoryAdd(items, text);
  SetComboItems(Box, items);
  // HistoryAdd has put the text first, so index 0 shows the same text again after the refill.
  Box->setCurrentIndex(0);
}

QComboBox* HistoryBox(QWidget* Parent, const char* Name) {
  auto* box = new QComboBox(Parent);
  box->setObjectName(QString::fromLatin1(Name));
  box->setEditable(true);
  // Without NoInsert, pressing Enter would let Qt add the typed text to the list itself; this way
  // the history grows through AddToHistory, which also sets the order.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumWidth(260);
  return box;
}

}  // namespace

// ---- Search dialog ----

TTextSearchDialog::TTextSearchDialog(QWidget* Owner, bool ForReplace) : QDialog(Owner, Qt::Tool) {
  setObjectName(ForReplace ? QStringLiteral("TextReplaceDialog") : QStringLiteral("TextSearchDialog"));
  SetStayInFront(*this, true);
  // Closing deletes the dialog, so it must be made with new, and a plain pointer to it is dead
  // once it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(ForReplace ? QStringLiteral("Replace Text") : QStringLiteral("Search Text"));
  auto* layout = new QVBoxLayout(this);
  auto* searchRow = new QHBoxLayout();
  auto* searchLabel = new QLabel(QStringLiteral("&Search for:"), this);
  cbSearchText = HistoryBox(this, "cbSearchText");
  searchLabel->setBuddy(cbSearchText);
  searchRow->addWidget(searchLabel);
  searchRow->addWidget(cbSearchText, 1);
  layout->addLayout(searchRow);
  // An empty placeholder, hidden in the search dialog. It has to exist when this constructor ends,
  // because the replace dialog's constructor then lays its own controls into it.
  FReplaceRow = new QWidget(this);
  FReplaceRow->setVisible(ForReplace);
  layout->addWidget(FReplaceRow);

  auto* groups = new QHBoxLayout();
  auto* options = new QGroupBox(QStringLiteral("Options"), this);
  auto* optionsLayout = new QVBoxLayout(options);
  cbSearchCaseSensitive = new QCheckBox(QStringLiteral("C&ase sensitivity"), options);
  cbSearchCaseSensitive->setObjectName(QStringLiteral("cbSearchCaseSensitive"));
  cbSearchWholeWords = new QCheckBox(QStringLiteral("&Whole words only"), options);
  cbSearchWholeWords->setObjectName(QStringLiteral("cbSearchWholeWords"));
  cbSearchFromStart = new QCheckBox(QStringLiteral("Search from &start"), options);
  cbSearchFromStart->setObjectName(QStringLiteral("cbSearchFromStart"));
  cbSearchSelectedOnly = new QCheckBox(QStringLiteral("&Selected text only"), options);
  cbSearchSelectedOnly->setObjectName(QStringLiteral("cbSearchSelectedOnly"));
  for (QCheckBox* b : {cbSearchCaseSensitive, cbSearchWholeWords, cbSearchFromStart, cbSearchSelectedOnly})
    optionsLayout->addWidget(b);
  groups->addWidget(options);
  auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
  direction->setObjectName(QStringLiteral("rgSearchDirection"));
  auto* directionLayout = new QVBoxLayout(direction);
  rbForward = new QRadioButton(QStringLiteral("&Forward"), direction);
  rbBackward = new QRadioButton(QStringLiteral("&Backward"), direction);
  rbForward->setChecked(true);
  directionLayout->addWidget(rbForward);
  directionLayout->addWidget(rbBackward);
  directionLayout->addStretch(1);
  groups->addWidget(direction);
  layout->addLayout(groups);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  btnOK = new QPushButton(ForReplace ? QStringLiteral("Replace") : QStringLiteral("Search"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  CountStatusBar = new QStatusBar(this);
  CountStatusBar->setObjectName(QStringLiteral("CountStatusBar"));
  CountStatusBar->setSizeGripEnabled(false);
  layout->addWidget(CountStatusBar);

  // OkClick is virtual, so this one connection also serves the replace dialog's own version.
  connect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
  // Cancel is wired to close rather than reject, so closeEvent runs and the choices are kept on
  // Cancel too.
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);

  TFormProperties props("TTextSearchDialog");
  cbSearchCaseSensitive->setChecked(props.Value(QStringLiteral("cbSearchCaseSensitive"), false).toBool());
  cbSearchWholeWords->setChecked(props.Value(QStringLiteral("cbSearchWholeWords"), false).toBool());
  cbSearchSelectedOnly->setChecked(props.Value(QStringLiteral("cbSearchSelectedOnly"), false).toBool());
  // The fallback of 420 by 220 is used while no size has been stored.
  resize(props.Value(QStringLiteral("Width"), 420).toInt(), props.Value(QStringLiteral("Height"), 220).toInt());
}

TTextSearchDialog::~TTextSearchDialog() = default;

void TTextSearchDialog::SetMemo(TEditorMemo* Memo) {
  // FMemo is a QPointer and turns null when the memo is destroyed. The search, count and replace
  // methods test it first, which covers a click that arrives between the memo's end and the
  // dialog's.
  FMemo = Memo;
  // A dialog never searches a page that has gone.
  if (Memo) connect(Memo, &QObject::destroyed, this, &QDialog::close);
}

void TTextSearchDialog::LoadOptions() {
  // Checking one radio button unchecks the other, as both share the Direction group box as parent,
  // so just the chosen one needs setting.
  const TEditorSearchState& s = EditorSearchState();
  (s.SearchBackwards ? rbBackward : rbForward)->setChecked(true);
  cbSearchCaseSensitive->setChecked(s.SearchCaseSensitive);
  cbSearchFromStart->setChecked(s.SearchFromStart);
  cbSearchSelectedOnly->setChecked(s.SearchSelectionOnly);
  SetComboItems(cbSearchText, SplitHistory(s.SearchTextHistory));
  // Set after the list is filled, because adding the first item to an empty box makes that item
  // current and would overwrite the text.
  cbSearchText->setEditText(ToQString(s.SearchText));
  cbSearchWholeWords->setChecked(s.SearchWholeWords);
}

TTextSearchOptions TTextSearchDialog::BuildOptions() const {
  TTextSearchOptions o;
  o.Backwards = rbBackward->isChecked();
  o.CaseSensitive = cbSearchCaseSensitive->isChecked();
  o.EntireScope = cbSearchFromStart->isChecked();
  o.SelectedOnly = cbSearchSelectedOnly->isChecked();
  o.WholeWord = cbSearchWholeWords->isChecked();
  return o;
}

// Writes to the shared state although the method is const: the dialog itself does not change. If
// several dialogs are open, the one closed last decides what the next one starts with.
void TTextSearchDialog::SaveOptions() const {
  TEditorSearchState& s = EditorSearchState();
  s.SearchBackwards = rbBackward->isChecked();
  s.SearchCaseSensitive = cbSearchCaseSensitive->isChecked();
  s.SearchFromStart = cbSearchFromStart->isChecked();
  s.SearchSelectionOnly = cbSearchSelectedOnly->isChecked();
  s.SearchWholeWords = cbSearchWholeWords->isChecked();
  s.SearchText = cbSearchText->currentText().toStdString();
  s.SearchTextHistory = JoinHistory(ComboItems(cbSearchText));
}

void TTextSearchDialog::closeEvent(QCloseEvent* Event) {
  // The virtual call lets a replace dialog store its replacement text, history and Replace All
  // choice as well.
  SaveOptions();
  // The replace dialog inherits this handler, so both kinds share one stored entry, including the
  // window size.
  TFormProperties props("TTextSearchDialog");
  props.SetValue(QStringLiteral("cbSearchCaseSensitive"), cbSearchCaseSensitive->isChecked());
  props.SetValue(QStringLiteral("cbSearchWholeWords"), cbSearchWholeWords->isChecked());
  props.SetValue(QStringLiteral("cbSearchSelectedOnly"), cbSearchSelectedOnly->isChecked());
  props.SetValue(QStringLiteral("Width"), width());
  props.SetValue(QStringLiteral("Height"), height());
  QDialog::closeEvent(Event);
}

std::string TTextSearchDialog::StatusText() const { return CountStatusBar->currentMessage().toStdString(); }

void TTextSearchDialog::SearchHistoryAdd() { AddToHistory(cbSearchText); }

// Finds one match and selects it. Without "Search from start" the search goes on from the current
// selection: with bytes 10 to 15 selected, a forward search starts at 15 and a backward one is
// limited by 10, so repeated clicks step from match to match. With it, the search starts at the
// edge of the scope, the end when going backward. When nothing is found the selection stays as it
// was.
bool TTextSearchDialog::SearchOnce() {
  if (!FMemo) return false;
  const std::string query = cbSearchText->currentText().toStdString();
  const TTextSearchOptions o = BuildOptions();
  const std::string_view text = FMemo->TextView();
  const TTextMatchRules rules{o.CaseSensitive, o.WholeWord};
  TTextRange scope{0, text.size()};
  if (o.SelectedOnly) scope = {FMemo->SelectionStartByte(), FMemo->SelectionEndByte()};
  std::optional<size_t> hit;
  if (o.Backwards)
    hit = FindBackward(text, query, rules, scope, o.EntireScope ? scope.End : FMemo->SelectionStartByte());
  else
    hit = FindForward(text, query, rules, scope, o.EntireScope ? scope.Begin : FMemo->SelectionEndByte());
  if (!hit) return false;
  // The end is taken from the query's length, as the rules have no patterns that could match a
  // longer or shorter text.
  FMemo->SelectBytes(*hit, *hit + query.size());
  return true;
}

// Must follow a successful SearchOnce, since the rank is looked up from the selection start that
// SearchOnce has just set. It passes no scope to FindAllMatches, so the count does not follow the
// "Selected text only" choice.
void TTextSearchDialog::CountWord() {
  if (!FMemo) return;
  const std::string query = cbSearchText->currentText().toStdString();
  const TTextSearchOptions o = BuildOptions();
  const std::vector<size_t> all = FindAllMatches(FMemo->TextView(), query, {o.CaseSensitive, o.WholeWord});
  const int32_t rank = MatchRank(all, FMemo->SelectionStartByte());
  CountStatusBar->showMessage(ToQString(FoundRankMessage(rank, static_cast<int32_t>(all.size()))));
}

void TTextSearchDialog::OkClick() {
  if (!FMemo) return;
  if (SearchOnce()) {
    CountWord();
  } else {
    Dialogs().ShowMessage(SearchNotFoundMessage(cbSearchText->currentText().toStdString()));
    // Removes the rank of an earlier hit, which would not fit the failed search.
    CountStatusBar->clearMessage();
  }
  // Runs after both outcomes, so a query that found nothing is remembered too.
  SearchHistoryAdd();
}

// ---- Replace dialog ----

TTextReplaceDialog::TTextReplaceDialog(QWidget* Owner) : TTextSearchDialog(Owner, true) {
  // The base constructor has already made FReplaceRow. LoadOptions cannot be called from there,
  // because a virtual call during base construction would not reach this class, and cbReplaceText
  // would still be null.
  auto* row = new QHBoxLayout(FReplaceRow);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("&Replace with:"), FReplaceRow);
  cbReplaceText = HistoryBox(FReplaceRow, "cbReplaceText");
  label->setBuddy(cbReplaceText);
  cbReplaceAll = new QCheckBox(QStringLiteral("Replace All"), FReplaceRow);
  cbReplaceAll->setObjectName(QStringLiteral("cbReplaceAll"));
  row->addWidget(label);
  row->addWidget(cbReplaceText, 1);
  row->addWidget(cbReplaceAll);
}

void TTextReplaceDialog::LoadOptions() {
  const TEditorSearchState& s = EditorSearchState();
  SetComboItems(cbReplaceText, SplitHistory(s.ReplaceTextHistory));
  cbReplaceText->setEditText(ToQString(s.ReplaceText));
  cbReplaceAll->setChecked(s.ReplaceAll);
  TTextSearchDialog::LoadOptions();
}

TTextSearchOptions TTextReplaceDialog::BuildOptions() const {
  TTextSearchOptions o = TTextSearchDialog::BuildOptions();
  o.Replace = true;
  o.ReplaceAll = cbReplaceAll->isChecked();
  // Replacing works from the edge of the scope, not from the cursor. SearchOnce calls BuildOptions
  // virtually, so it does the same when used on a replace dialog.
  o.EntireScope = true;
  return o;
}

void TTextReplaceDialog::SaveOptions() const {
  TTextSearchDialog::SaveOptions();
  TEditorSearchState& s = EditorSearchState();
  s.ReplaceText = cbReplaceText->currentText().toStdString();
  s.ReplaceTextHistory = JoinHistory(ComboItems(cbReplaceText));
  s.ReplaceAll = cbReplaceAll->isChecked();
}

void TTextReplaceDialog::ReplaceHistoryAdd() { AddToHistory(cbReplaceText); }

// Collects the match offsets first and hands them to the memo in one call, then selects the last
// replacement. Replace All takes every match in the scope; otherwise it is the first one from the
// scope's edge in the chosen direction. Returns 0 and leaves the memo alone when nothing matches.
int32_t TTextReplaceDialog::ReplaceOnce() {
  if (!FMemo) return 0;
  const std::string query = cbSearchText->currentText().toStdString();
  const std::string replacement = cbReplaceText->currentText().toStdString();
  const TTextSearchOptions o = BuildOptions();
  const std::string_view text = FMemo->TextView();
  const TTextMatchRules rules{o.CaseSensitive, o.WholeWord};
  TTextRange scope{0, text.size()};
  if (o.SelectedOnly) scope = {FMemo->SelectionStartByte(), FMemo->SelectionEndByte()};
  std::vector<size_t> hits;
  if (o.ReplaceAll) {
    hits = FindAllMatches(text, query, rules, scope);
  } else {
    const auto hit = o.Backwards ? FindBackward(text, query, rules, scope, scope.End)
                                 : FindForward(text, query, rules, scope, scope.Begin);
    if (hit) hits.push_back(*hit);
  }
  if (hits.empty()) return 0;
  // text is a view that does not own its bytes, so it must not be read after this edit; the lines
  // below use the saved offsets and lengths.
  FMemo->ReplaceRanges(hits, query.size(), replacement);
  // The last hit moves by the length difference of each replacement before it, which needs the
  // hits in ascending order and without overlap. With hits at 0, 10 and 20, a query of 3 bytes and
  // a replacement of 5, the last one ends up at 20 + 2*5 - 2*3 = 24. A single hit does not move.
  const size_t last = hits.back();
  // Later matches moved by the earlier replacements.
  const size_t shifted = last + (hits.size() - 1) * replacement.size() - (hits.size() - 1) * query.size();
  FMemo->SelectBytes(shifted, shifted + replacement.size());
  return static_cast<int32_t>(hits.size());
}

void TTextReplaceDialog::OkClick() {
  if (!FMemo) return;
  const std::string query = cbSearchText->currentText().toStdString();
  const int32_t count = ReplaceOnce();
  if (count == 0)
    Dialogs().ShowMessage(ReplaceNotFoundMessage(query));
  else
    CountStatusBar->showMessage(ToQString(ReplacedMessage(count, query, cbReplaceText->currentText().toStdString())));
  SearchHistoryAdd();
  ReplaceHistoryAdd();
}

// ---- The editor's command ----

TTextSearchDialog* TEditorForm::ShowSearchReplaceDialog(bool Replace) {
  TEditorMemo* memo = GetActiveMemo();
  if (!memo) return nullptr;
  TTextSearchDialog* dialog = nullptr;
  try {
    dialog = Replace ? new TTextReplaceDialog(this) : new TTextSearchDialog(this);
    dialog->SetMemo(memo);
    // Has to come after construction, so that the replace dialog's version runs, and before show,
    // so that the window appears with its choices filled in.
    dialog->LoadOptions();
    dialog->show();
  } catch (...) {
    if (dialog && dialog->isVisible()) dialog->close();
    return nullptr;
  }
  return dialog;
}

}  // namespace zova
