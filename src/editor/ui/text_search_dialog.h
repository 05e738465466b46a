#pragma once
// The Find and Replace dialogs of the text editor: TTextSearchDialog ("Search
// Text") and its descendant TTextReplaceDialog ("Replace Text"). Each is a
// non-modal tool window bound to the page that was active when it opened;
// several may be open at once. Matching follows the engine's rules
// (editor/text_search.h): no regular expressions, case, whole words,
// direction, search from the start and the selection only. Counts and ranks
// honour the case and whole-word choices. Closing a dialog stores its
// choices for the next dialog of the run; a dialog whose page closes closes
// too. User-interface thread only.

#include <QDialog>
#include <QPointer>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace zova {

class TEditorMemo;

// The choices of one search, as the dialogs build them.
struct TTextSearchOptions {
  bool Backwards = false;
  bool CaseSensitive = false;
  bool EntireScope = false;
  bool SelectedOnly = false;
  bool WholeWord = false;
  bool Replace = false;
  bool ReplaceAll = false;
};

class TTextSearchDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TTextSearchDialog(QWidget* Owner, bool ForReplace = false);
  ~TTextSearchDialog() override;

  // Binds the dialog to a page's memo; the dialog closes with the page.
  void SetMemo(TEditorMemo* Memo);
  TEditorMemo* Memo() const { return FMemo; }
  // Sets the controls from the module-wide state of the run.
  virtual void LoadOptions();
  virtual TTextSearchOptions BuildOptions() const;
  virtual void SaveOptions() const;

  // The Search (or Replace) button.
  virtual void OkClick();
  // Searches once with the dialog's choices; true when a match was selected.
  bool SearchOnce();
  void SearchHistoryAdd();
  std::string StatusText() const;

  QComboBox* cbSearchText = nullptr;
  QCheckBox* cbSearchCaseSensitive = nullptr;
  QCheckBox* cbSearchWholeWords = nullptr;
  QCheckBox* cbSearchFromStart = nullptr;
  QCheckBox* cbSearchSelectedOnly = nullptr;
  QRadioButton* rbForward = nullptr;
  QRadioButton* rbBackward = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QStatusBar* CountStatusBar = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void CountWord();
  QPointer<TEditorMemo> FMemo;
  QWidget* FReplaceRow = nullptr;  // the replace controls' place
};

class TTextReplaceDialog : public TTextSearchDialog {
  Q_OBJECT
 public:
  explicit TTextReplaceDialog(QWidget* Owner);
  void LoadOptions() override;
  TTextSearchOptions BuildOptions() const override;
  void SaveOptions() const override;
  void OkClick() override;
  // Replaces with the dialog's choices; the number of replacements.
  int32_t ReplaceOnce();
  void ReplaceHistoryAdd();

  QComboBox* cbReplaceText = nullptr;
  QCheckBox* cbReplaceAll = nullptr;
};

}  // namespace zova
