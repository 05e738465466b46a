#pragma once
// TJumpToGeneDupForm: the small window "Gene Duplication \ Speciation
// Events" of a gene tree shown in a Tree Explorer. It counts the tree's
// gene duplications and speciations and steps the focus to the next or
// previous one of either kind (wrapping at the ends), naming the focused
// event's ordinal; the window brings the found node into view.

#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

namespace zova {

class TTreeBox;

class TJumpToGeneDupForm : public QDialog {
  Q_OBJECT
 public:
  explicit TJumpToGeneDupForm(QWidget* Owner);

  // Set by the window each time it shows the form.
  TTreeBox* Tree = nullptr;
  std::function<void(int32_t NodeIndex)> OnJumpToNode;

  // Counts and current indices from the tree (on show).
  void FormShow();
  void NextGeneDupActionExecute() { Jump(true, true); }
  void PrevGeneDupActionExecute() { Jump(true, false); }
  void NextSpeciationActionExecute() { Jump(false, true); }
  void PrevSpeciationActionExecute() { Jump(false, false); }
  void UpdateLabels();

  QLabel* GeneDupCountLbl = nullptr;
  QLabel* GeneDupCurrentLbl = nullptr;
  QLabel* SpeciationsCountLbl = nullptr;
  QLabel* SpeciationsCurrentLbl = nullptr;
  QLabel* StatusText = nullptr;
  QPushButton* PrevGeneDupBtn = nullptr;
  QPushButton* NextGeneDupBtn = nullptr;
  QPushButton* PrevSpeciationBtn = nullptr;
  QPushButton* NextSpeciationBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void Jump(bool GeneDup, bool Forward);
};

}  // namespace zova
