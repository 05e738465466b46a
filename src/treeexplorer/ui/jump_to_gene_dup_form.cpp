/*
 * Builds a window with two like sections, one for gene duplications and one for speciations, and
 * steps through the events of either kind. Showing the window makes FormShow read the counts and
 * positions from Tree; a button makes Jump search for the next event and report its node through
 * OnJumpToNode. Both write their numbers first and call UpdateLabels last, which replaces the
 * number of a kind that is not in focus with a dash. Until Tree is set, both do nothing.
 */
#include "treeexplorer/ui/jump_to_gene_dup_form.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "treedraw/ui/tree_box.h"

namespace zova {

namespace {

QPushButton* JumpGeneDupButton(QWidget* Parent, const char* Caption, const char* Hint, const QKeySequence& Key) {
  auto* b = new QPushButton(QString::fromUtf8(Caption), Parent);
  b->setToolTip(QString::fromUtf8(Hint));
  b->setShortcut(Key);
  // Push buttons in a dialog are auto-default in Qt, so Enter could otherwise trigger a jump.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TJumpToGeneDupForm::TJumpToGeneDupForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("JumpToGeneDupForm"));
  setWindowTitle(QStringLiteral("Gene Duplication \\ Speciation Events"));
  // Not modal, so the tree can still be used while the window is open.
  setModal(false);
  auto* top = new QVBoxLayout(this);
  // The labels and buttons come in as references to the member pointers, which this call fills.
  // The clicks can therefore be connected only after both sections are built.
  auto section = [this, top](const char* Heading, QLabel*& Count, QLabel*& Current, QPushButton*& Prev,
                             QPushButton*& Next, const char* PrevHint, const char* NextHint, Qt::Key Key) {
    auto* head = new QLabel(QString::fromUtf8(Heading), this);
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    top->addWidget(head);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Count:"), this), 0, 0);
    Count = new QLabel(QStringLiteral("-"), this);
    g->addWidget(Count, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Current Index:"), this), 1, 0);
    Current = new QLabel(QStringLiteral("-"), this);
    g->addWidget(Current, 1, 1);
    // The plain key goes forward and Shift with it goes back: F3 and Shift+F3 for duplications, F5
    // and Shift+F5 for speciations.
    Prev = JumpGeneDupButton(this, "\u25C0 Previous", PrevHint, QKeySequence(Qt::SHIFT | Key));
    Next = JumpGeneDupButton(this, "Next \u25B6", NextHint, QKeySequence(Key));
    g->addWidget(Prev, 2, 0);
    g->addWidget(Next, 2, 1);
    top->addLayout(g);
  };
  section("Gene Duplications", GeneDupCountLbl, GeneDupCurrentLbl, PrevGeneDupBtn, NextGeneDupBtn,
          "Jump to the previous gene duplication event", "Jump to the next gene duplication event", Qt::Key_F3);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  top->addWidget(line);
  section("Speciations", SpeciationsCountLbl, SpeciationsCurrentLbl, PrevSpeciationBtn, NextSpeciationBtn,
          "Jump to the previous speciation event", "Jump to the next speciation event", Qt::Key_F5);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  CloseBtn->setToolTip(QStringLiteral("Close this dialog"));
  top->addWidget(CloseBtn, 0, Qt::AlignHCenter);
  StatusText = new QLabel(this);
  StatusText->setObjectName(QStringLiteral("StatusText"));
  StatusText->setFrameShape(QFrame::StyledPanel);
  top->addWidget(StatusText);
  connect(PrevGeneDupBtn, &QPushButton::clicked, this, [this] { PrevGeneDupActionExecute(); });
  connect(NextGeneDupBtn, &QPushButton::clicked, this, [this] { NextGeneDupActionExecute(); });
  connect(PrevSpeciationBtn, &QPushButton::clicked, this, [this] { PrevSpeciationActionExecute(); });
  connect(NextSpeciationBtn, &QPushButton::clicked, this, [this] { NextSpeciationActionExecute(); });
  // Hiding keeps the object, and the next show reads the tree again.
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::hide);
  resize(220, 295);
}

// Refreshing here rather than in the constructor picks up a tree that was set or changed while the
// window was hidden.
void TJumpToGeneDupForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormShow();
}

// The two kinds differ at zero: duplications show the number 0 and keep their buttons, while
// speciations show a dash and lose theirs.
void TJumpToGeneDupForm::FormShow() {
  if (!Tree) return;
  GeneDupCountLbl->setText(QString::number(Tree->GetNumGeneDups()));
  GeneDupCurrentLbl->setText(QString::number(Tree->GeneDupFocusedIndex(true)));
  const int32_t speciations = Tree->GetNumSpeciations();
  SpeciationsCountLbl->setText(speciations == 0 ? QStringLiteral("-") : QString::number(speciations));
  SpeciationsCurrentLbl->setText(QString::number(Tree->GeneDupFocusedIndex(false)));
  PrevSpeciationBtn->setEnabled(speciations > 0);
  NextSpeciationBtn->setEnabled(speciations > 0);
  UpdateLabels();
}

void TJumpToGeneDupForm::Jump(bool GeneDup, bool Forward) {
  if (!Tree) return;
  int32_t ordinal = 0, found = -1;
  // A failed search only shows a message; the labels stay as they were and no jump is reported.
  if (!Tree->SearchGeneDup(ordinal, found, Forward ? sdForward : sdBackward, GeneDup)) {
    if (!GeneDup)
      Dialogs().ShowMessage("Oops! No speciation events found in the tree");
    else
      Dialogs().ShowMessage(Forward ? "Oops! No gene duplications found in the tree"
                                    : "Oops! No gene duplication events found in the tree");
    return;
  }
  (GeneDup ? GeneDupCurrentLbl : SpeciationsCurrentLbl)->setText(QString::number(ordinal));
  UpdateLabels();
  // Calling an empty std::function would throw, so the callback is optional.
  if (OnJumpToNode) OnJumpToNode(found);
}

// Without a tree both tests are false, so both positions become dashes and the status is cleared.
// If both were true, the speciation text, written last, would stand.
void TJumpToGeneDupForm::UpdateLabels() {
  const bool dup = Tree && Tree->FocusedOnGeneDup();
  const bool speciation = Tree && Tree->FocusedOnSpeciation();
  if (dup)
    StatusText->setText(QStringLiteral("Focused on gene duplication event"));
  else
    GeneDupCurrentLbl->setText(QStringLiteral("-"));
  if (speciation)
    StatusText->setText(QStringLiteral("Focused on speciation event"));
  else
    SpeciationsCurrentLbl->setText(QStringLiteral("-"));
  if (!dup && !speciation) StatusText->clear();
}

}  // namespace zova
