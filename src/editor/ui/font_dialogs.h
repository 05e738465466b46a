#pragma once
// The two font choosers of the program:
//
// - TZovaFontNameDialog ("Tree Explorer Font"): a searchable list of the
//   installed fonts with a preview and two choices whether fonts set for
//   subtrees or for groups are overwritten too. It chooses a font name only.
// - TZovaFontDialog ("Font"): name, style, size, underline, strike-out and
//   colour, with filter boxes over the three lists and a sample; it hands
//   back a new font and its colour.
//
// The list rules are engine functions (editor/font_dialog_rules.h). Both are
// shown modally. User-interface thread only.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zova {

class TZovaFontNameDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TZovaFontNameDialog(QWidget* Owner = nullptr);
  // The tree control whose font is shown; its font is preselected: FontName
  // (the tree's own font) when given, else the control's family. A name the
  // screen lacks selects the family it is drawn with.
  void SetTree(QWidget* Tree, const std::string& FontName = {});
  std::string SelectedFontName() const;
  bool GetOverwriteGroupSpecificFonts() const;
  bool GetOverwriteNodeSpecificFonts() const;
  // The fonts listed (the screen's, unless a test gives its own).
  void SetFonts(const std::vector<std::string>& Fonts);

  QListWidget* FontsListBox = nullptr;
  QLineEdit* SearchEdit = nullptr;
  QLabel* PreviewPanel = nullptr;
  QCheckBox* OverwriteNodeFontsCheckbox = nullptr;
  QCheckBox* OverwriteGroupFontsCheckbox = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void SearchChanged(const QString& Text);
  void SelectionChanged();
  void ShowPreview();
  void SelectTreeFont();
  QPointer<QWidget> FTree;
  std::string FTreeFontName;
  std::vector<std::string> FFonts;
  bool FUpdating = false;
};

class TZovaFontDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TZovaFontDialog(QWidget* Owner = nullptr);
  // Sets the lists, effects, colour and sample from Font and Color (an
  // invalid colour keeps the button's).
  void Initialize(const QFont& Font, const QColor& Color = QColor());
  bool Execute();
  QFont GetSelectedFont() const;
  QColor GetSelectedColor() const { return FColor; }
  void SetColor(const QColor& Color);
  // The fonts listed (the screen's, unless a test gives its own).
  void SetScreenFonts(const std::vector<std::string>& Fonts);

  QLineEdit* edtFont = nullptr;
  QListWidget* lbFonts = nullptr;
  QLineEdit* edtStyle = nullptr;
  QListWidget* lbStyles = nullptr;
  QLineEdit* edtSize = nullptr;
  QListWidget* lbSizes = nullptr;
  QCheckBox* StrikethroughCheckbox = nullptr;
  QCheckBox* UnderlineCheckbox = nullptr;
  QPushButton* ColorButton = nullptr;
  QLabel* ColorLabel = nullptr;
  QLabel* SampleLabel = nullptr;
  QAction* SaveAction = nullptr;
  QAction* CancelAction = nullptr;

 private:
  void FillFonts(const std::string& Filter);
  void FillStyles(const std::string& Filter);
  void FillSizes(const std::string& Filter);
  void UpdatePreview();
  void ChooseColor();
  std::vector<std::string> FScreenFonts;
  QColor FColor = Qt::black;
  bool FUpdating = false;
};

}  // namespace zova
