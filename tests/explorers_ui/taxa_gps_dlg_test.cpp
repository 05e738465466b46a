/*
 * Drives the taxa and groups dialog against a small installed data set and checks both what the
 * dialog shows and what reaches the taxon records in D_InputDistData. Mouse clicks, actions and
 * key presses go in through the widgets, while Dlg->State() holds the selection and the node tree
 * that the actions work on. Tree nodes are found by their text and turned into model indexes. File
 * names and message boxes are answered by recorders from the shared fixture, so answers are queued
 * before the action that asks for them.
 */
#include "explorers/ui/taxa_gps_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "explorers_ui_support.h"

namespace zova {
namespace {

using test::ExplorerTest;

class TaxaGpsDlgTest : public ExplorerTest {
 protected:
  // The data are installed before the dialog is fetched. Showing it and processing events lays out
  // the tree, which ClickIcon needs for its coordinates.
  void SetUp() override {
    InstallSmall();
    Dlg = TaxaGpsDlg;
    Dlg->show();
    QApplication::processEvents();
  }
  TOtuInfo* Otu(const std::string& Name) { return D_InputDistData->GetOtuInfos()->GetOtuInfoByName(Name); }
  // Takes the first node with exactly this text. If there is none the index is invalid, which the
  // new-group test uses to see whether "apes" exists.
  QModelIndex IndexOf(const std::string& Text) {
    for (TTaxaGpsNode* n : Dlg->State().AllNodes())
      if (n->Text == Text) return Dlg->TreeModel->IndexOf(n);
    return {};
  }
  // A click on the check-box picture of a node.
  void ClickIcon(const std::string& Text) {
    const QModelIndex i = IndexOf(Text);
    // visualRect is relative to the viewport and is of use only for an item in view, so the scroll
    // comes first. The click goes to the viewport, which receives the mouse for an item view, 6
    // pixels in from the left edge of the item, on the picture.
    Dlg->GroupTreeView->scrollTo(i);
    const QRect r = Dlg->GroupTreeView->visualRect(i);
    QTest::mouseClick(Dlg->GroupTreeView->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 6, r.center().y()));
  }
  // A QPointer turns null when the dialog is destroyed, so it never dangles after the explorers
  // are freed.
  QPointer<TTaxaGpsDlg> Dlg;
};

TEST_F(TaxaGpsDlgTest, TheTreeShowsGroupsAndPressesOnPicturesSwitchTaxa) {
  EXPECT_EQ(Dlg->windowTitle().toStdString(), "Z12: Select/Edit Taxa/Groups");
  EXPECT_FALSE(Dlg->PageControl->isTabVisible(1));  // the hidden Clusters page
  ASSERT_EQ(Dlg->TreeModel->rowCount({}), 1);
  const QModelIndex root = Dlg->TreeModel->index(0, 0, {});
  EXPECT_EQ(Dlg->TreeModel->data(root, Qt::DisplayRole).toString().toStdString(), "All");
  EXPECT_EQ(Dlg->TreeModel->rowCount(root), 2);  // primates, rodents
  // A press on a group switches all its taxa, so both rodents go off and the root turns partial.
  // Rattus is then switched on alone, leaving 3 taxa selected.
  ClickIcon("rodents");
  EXPECT_FALSE(Otu("Mus musculus")->IsUsed);
  EXPECT_FALSE(Otu("Rattus")->IsUsed);
  EXPECT_TRUE(D_InputDistData->GetOtuInfos()->IsDirty);
  EXPECT_EQ(Dlg->State().Root()->ImageIndex, TaxaGpsImage::GroupPartial);
  ClickIcon("Rattus");
  EXPECT_TRUE(Otu("Rattus")->IsUsed);
  // The opener re-applies the data.
  V_DistDataExplorer->ApplyUpdate();
  EXPECT_EQ(D_InputDistData->GetOtuInfos()->GetNoOfSelOtus(), 3);
}

TEST_F(TaxaGpsDlgTest, NewGroupsAreNamedInPlaceAndTaxaMoveIn) {
  Dlg->State().Select(Dlg->State().Root());
  Dlg->AddGroupAction->trigger();
  QApplication::processEvents();
  // The in-place editor is a line edit that the tree creates for the name being edited, so it is
  // looked up after events have run. Return commits the text.
  auto* editor = Dlg->GroupTreeView->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text().toStdString(), "New Group 1");
  editor->setText(QStringLiteral("apes"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(IndexOf("apes").isValid());
  // Taxa ungrouped, then moved into the new group.
  Dlg->State().Select(Dlg->TreeModel->NodeOf(IndexOf("primates")));
  Dlg->UngroupAction->trigger();
  ASSERT_EQ(Dlg->TaxaList->count(), 2);
  Dlg->TaxaList->item(0)->setSelected(true);
  Dlg->TaxaList->item(1)->setSelected(true);
  // The selected tree node is the target of the move, so apes must be selected before the action
  // runs.
  Dlg->State().Select(Dlg->TreeModel->NodeOf(IndexOf("apes")));
  Dlg->MoveLeftAction->trigger();
  EXPECT_EQ(Otu("Homo")->GetGpName(), "apes");
  EXPECT_EQ(Otu("Pan")->GetGpName(), "apes");
  EXPECT_EQ(Dlg->TaxaList->count(), 0);
  EXPECT_EQ(Dlg->GroupCountLabel->text().toStdString(), "2 taxa in the group");
}

TEST_F(TaxaGpsDlgTest, GroupFilesExportToTheEditorAndImportWithACountOfSkippedLines) {
  Dlg->ExportGroupsAction->trigger();
  ASSERT_TRUE(EditorForm);
  TInnerForm* page = EditorForm->GetActiveInnerForm();
  EXPECT_EQ(page->Title(), "group names.grp");
  EXPECT_EQ(std::string(page->SynMemo1->TextView()),
            "Mus_musculus=rodents\nRattus=rodents\nHomo=primates\nPan=primates\n");
  const std::string file = Dir / "groups.grp";
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the import. Nobody is no known taxon and "no equals" has no equals sign, which makes
  // the 2 skipped lines of 5. An underscore in a group name is read as a space, and the group
  // outgroup marks Rattus as an outgroup member.
  std::ofstream(file) << "Homo=great_apes\nPan=great_apes\nNobody=x\nno equals\nRattus=outgroup\n";
  Files.PushAnswer(file);
  Dlg->ImportGroupsAction->trigger();
  EXPECT_EQ(Otu("Homo")->GetGpName(), "great apes");
  EXPECT_TRUE(Otu("Rattus")->IsOutgroupMember);
  ASSERT_FALSE(Dialogs.Shown().empty());
  EXPECT_EQ(LastMessage().rfind("2 of the 5 lines of the group file were skipped", 0), 0u);
  EXPECT_EQ(Dlg->TaxaInOutgroupLb->count(), 1);
  EXPECT_EQ(Files.Calls()[0].Options.Filter, "Text File & Group File(*.txt,*.grp)|*.txt;*.grp");
  // A file that cannot be read says so and changes nothing.
  Dialogs.Clear();
  Files.PushAnswer(Dir / "missing.grp");
  Dlg->ImportGroupsAction->trigger();
  EXPECT_EQ(LastMessage().rfind("The group file could not be read: ", 0), 0u);
}

TEST_F(TaxaGpsDlgTest, OutgroupSelectionModeReturnsOkWithTheChosenTaxa) {
  FreeDistDataExplorers();
  FreeActiveDistData();
  test::InstallDistData({{"a", ""}, {"b", ""}, {"c", ""}}, {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}});
  // Fetched again after the old explorers and data were freed and the new data installed; the
  // pointer from SetUp belongs to the earlier data.
  TTaxaGpsDlg* dlg = TaxaGpsDlg;
  dlg->FillGroupTreeViewFromOtuInfo(true);
  dlg->JumpToOutgroupPage();
  dlg->State().OutgroupSelectionMode = true;
  // exec() blocks until the dialog closes, so the steps are queued first and run once its event
  // loop starts. Row 2 is taxon c.
  QTimer::singleShot(0, [dlg] {
    dlg->AvailableOutgroupTaxaLb->setCurrentRow(2);
    dlg->AddTaxaToOutgroupBtn->click();
    dlg->CloseFormAction->trigger();
  });
  EXPECT_EQ(dlg->exec(), QDialog::Accepted);
  EXPECT_EQ(dlg->PageControl->currentIndex(), 2);
  TAllOtuInfo* infos = D_InputDistData->GetOtuInfos();
  EXPECT_TRUE(infos->GetOtuInfoByName("c")->IsOutgroupMember);
  EXPECT_EQ(infos->GetOtuInfoByName("c")->GetGpName(), "outgroup");
  EXPECT_EQ(infos->NumActiveOutgroupMembers(), 1);
  dlg->JumpToTaxaPage();
  EXPECT_EQ(dlg->PageControl->currentIndex(), 0);
}

TEST_F(TaxaGpsDlgTest, ClosingWhileANameIsEditedKeepsTheDialog) {
  const QModelIndex pan = IndexOf("Pan");
  Dlg->State().Select(Dlg->TreeModel->NodeOf(pan));
  Dlg->EditNameAction->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(Dlg->State().IsEditing());
  // An open name editor holds back the close. The taken name is refused with a message and Pan
  // keeps its name, but editing has ended, so the second close goes through.
  Dlg->close();
  EXPECT_TRUE(Dlg->isVisible());
  auto* editor = Dlg->GroupTreeView->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("Homo"));  // taken
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(LastMessage(), "Name : Homo is not unique. Please give a unique name.");
  EXPECT_EQ(Otu("Pan")->GetName(), "Pan");
  Dlg->close();
  EXPECT_FALSE(Dlg->isVisible());
}

}  // namespace
}  // namespace zova
