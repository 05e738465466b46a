#pragma once
// TParseTipDatesForm: the dialog in which the user says how sampling dates
// are written in the taxon labels (a year or a calendar date, found by
// position or after a delimiter). Every change runs the tip-date finder over
// all labels and the grid previews what it found (divtime/tip_dates_preview.h);
// Save leaves the result in the finder, whose calibration lines the caller
// takes. The dialog owns neither the finder nor the labels.
// User-interface thread only.

#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "divtime/tip_dates_preview.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace zova {

class TTipDatesModel;

class TParseTipDatesForm : public QDialog {
  Q_OBJECT
 public:
  explicit TParseTipDatesForm(QWidget* Parent = nullptr);
  ~TParseTipDatesForm() override;
  void SetFinder(TTipDatesFinder* Finder) { FFinder = Finder; }
  void SetLabels(const std::vector<std::string>& Labels);
  TTipDateSearchSettings Settings() const;
  // Runs the search when the settings allow it and shows its result.
  void RefreshTipDatesSearch();
  const TTipDatePreview& Preview() const { return FPreview; }

  QRadioButton* IsNumberBtn = nullptr;
  QSpinBox* DigitsEdit = nullptr;
  QRadioButton* IsDateBtn = nullptr;
  QLineEdit* DateFormatEdit = nullptr;
  QPushButton* ApplyDateBtn = nullptr;
  QRadioButton* PositionBtn = nullptr;
  QComboBox* PositionComboBox = nullptr;
  QRadioButton* DelimitedBtn = nullptr;
  QLineEdit* DelimiterEdit = nullptr;
  QPushButton* ApplyDelimBtn = nullptr;
  QTableView* TipDatesDrawGrid = nullptr;
  QLabel* StatusBar1 = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  QWidget* CreateFormatGroup();
  QWidget* CreateLocateGroup();
  void ConnectHandlers();
  void ApplyDate();
  void UpdateDelimiterApply();
  TTipDatesFinder* FFinder = nullptr;
  std::vector<std::string> FLabels;
  TTipDatePreview FPreview;
  TTipDatesModel* FModel = nullptr;
  bool FIsUpdating = false;
};

// The dialog over a finder of its own; the calibration lines of the labels
// that gave a date, nothing at all when cancelled.
std::optional<std::vector<std::string>> AskTipDatesFromLabels(QWidget* Parent, const std::vector<std::string>& Labels);

}  // namespace zova
