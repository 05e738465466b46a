// The user-tree editor window, offscreen: the topology editor driven through
// its actions and the mouse from a case table, the tree input dialog mapping
// names by drop and by its drop-down, OK pruning the unmapped tips, the
// start-up questions, and the main window's opening of the editor.

#include "treeexplorer/ui/tree_input_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/private_files.h"
#include "common/version.h"
#include "explorers/ui/taxon_dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/form_properties.h"
#include "scratch_dir.h"
#include "treedraw/ui/tree_edit_box.h"
#include "trees/tree_input_session.h"
#include "trees/tree_list.h"
#include "trees/tree_loader.h"

namespace zova {
namespace {

// Walks the tip indices 1 to NoOfOTUs and returns the first tip of that name, or null. Interior
// nodes are not searched. The tests call it afresh after an edit instead of holding a node
// pointer, and many of them dereference the result at once, so the tip must exist there.
TpNode Named(TTreeEditBox& Box, const std::string& Name) {
  for (int32_t i = 1; i <= Box.NoOfOTUs(); ++i)
    if (Box.GetNode(i)->Name == Name) return Box.GetNode(i);
  return nullptr;
}

// A point of the box's viewport on the branch above node Index.
QPoint BranchPoint(TTreeEditBox& Box, int32_t Index) {
  // Hit-tests pixel by pixel, rows from the top and columns from the right, so the answer is the
  // rightmost hit in the first row that has one. A branch that is not in the viewport gives (-1,
  // -1), which callers must check before using the point.
  const QSize s = Box.viewport()->size();
  for (int y = 0; y < s.height(); ++y)
    for (int x = s.width() - 1; x >= 0; --x)
      if (Box.GetBranchIndexAtCoords(x, y) == Index) return {x, y};
  return {-1, -1};
}

// Parses the Newick text and joins its tip names in sorted order, so a comparison does not depend
// on the order of tips or on branch lengths. "((B,A),C);" gives "A,B,C,", with a comma after the
// last name too.
std::string Sorted(const std::string& Newick) {
  TTreeList L;
  L.ImportFromNewick(Newick);
  std::vector<std::string> Names;
  for (int32_t i = 0; i < L.OTUNameList().Count(); ++i) Names.push_back(L.OTUNameList()[i]);
  std::sort(Names.begin(), Names.end());
  std::string J;
  for (const auto& n : Names) J += n + ",";
  return J;
}

// Members are destroyed in reverse order, so Form goes first, while the dialog recorder and the
// scratch directory it may still use are alive. Keep Form declared last.
class TreeInputFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every window starts from the settings of a first run.
    TTreeInputFormProperties().Save();
    // Built after the defaults are saved, because a new window takes its check boxes, folders and
    // font from the stored settings.
    Form = std::make_unique<TTreeInputForm>();
    // Both paths are redirected into the scratch directory before a test opens or edits anything,
    // so the test's trees are recorded there.
    Form->State->RecentTreesFile = Dir / "Private/Ini/TreeEditorMruFiles.txt";
    Form->State->RecoveryFile = Dir / "recoveryFile.nwk";
    Form->resize(823, 575);
  }
  // The recovery file is written by exports that may still be running when a test body ends. This
  // wait runs before the members are destroyed, so those writes finish while Dir still exists.
  void TearDown() override { WaitForNewickExports(); }
  // An action's enabled state is refreshed by UpdateActions, and QAction::trigger does nothing on
  // a disabled action. The assertion turns that silence into a failure. It returns from this
  // helper alone, so the calling test goes on.
  void Trigger(QAction* A) {
    Form->UpdateActions();
    ASSERT_TRUE(A->isEnabled()) << A->objectName().toStdString();
    A->trigger();
  }
  std::string Newick() { return Form->TreeEditBox->GetNewickTree(); }

  test::TTempDir Dir;
  TScopedRecordingDialogs Dialogs;
  std::unique_ptr<TTreeInputForm> Form;
};

// Open, random tree, add, remove, root, flip, drag a subtree, then undo
// back to the tree first loaded.
TEST_F(TreeInputFormTest, TheTopologyEditorEditsAndUndoesToTheStart) {
  const std::string File = Dir / "start.nwk";
  std::ofstream(File) << "(((A:1,B:1):1,C:2):1,(D:1,(E:1,F:1):1):1);\n";
  // The mode is chosen before the window is shown, since FormShow acts on it, as it does on the
  // file queued in the next line.
  Form->SetShowAsTopologyEditor(true);
  Form->TreeToOpenTreeOnShow(File);
  Form->show();
  Form->FormShow();
  TTreeEditBox& Box = *Form->TreeEditBox;
  ASSERT_EQ(Box.NoOfOTUs(), 6);
  EXPECT_TRUE(Box.EditEnabled);
  EXPECT_EQ(Form->windowTitle().toStdString(), VER_ZOVA_WIN_CAPTION_PREFIX() + ": Tree Topology Editor");
  EXPECT_FALSE(Form->LeftPanel->isVisible());
  // Taken from the box after loading, not from the file's text, so the comparison after the undos
  // is between two strings from the same writer.
  const std::string Start = Newick();

  // Run does the edit and Check looks at the result. The steps form a chain: each works on the
  // tree the one before it left, so reordering or dropping one changes what the later ones find.
  struct TStep {
    const char* Name;
    std::function<void()> Run;
    std::function<void()> Check;
  };
  const TStep Steps[] = {
      {"add",
       [&] {
         // The new tip splits the focused branch, so it must end up sharing an ancestor with C.
         // The tree then has seven tips.
         Box.FocusOnBranch(Named(Box, "C")->Index);
         Trigger(Form->ActionAddOTU);
       },
       [&] {
         ASSERT_NE(Named(Box, "New Node 1"), nullptr);
         EXPECT_EQ(Named(Box, "New Node 1")->Anc, Named(Box, "C")->Anc);
       }},
      {"remove",
       [&] {
         Box.FocusOnBranch(Named(Box, "A")->Index);
         Trigger(Form->ActionRemoveOTU);
       },
       [&] { EXPECT_EQ(Named(Box, "A"), nullptr); }},
      {"root",
       [&] {
         // Rooting on D's branch puts D directly below the root. The check accepts either child
         // slot, as the side is not part of the rule.
         Box.FocusOnBranch(Named(Box, "D")->Index);
         Trigger(Form->ActionRoot);
       },
       [&] { EXPECT_TRUE(Box.Root()->Des1 == Named(Box, "D") || Box.Root()->Des2 == Named(Box, "D")); }},
      {"flip",
       [&] {
         // Flip needs an interior node, so the focus goes to the ancestor of E and F. E was its
         // first child, and after the swap F must be.
         Box.FocusOnNode(Named(Box, "E")->Anc->Index);
         Trigger(Form->ActionFlip);
       },
       [&] { EXPECT_EQ(Named(Box, "E")->Anc->Des1, Named(Box, "F")); }},
      {"drag",
       [&] {
         // The scan for points reads the drawn layout, so the box is refreshed after the flip
         // before any coordinates are taken.
         Box.Refresh();
         const QPoint From = BranchPoint(Box, Named(Box, "B")->Index);
         // Dropping B on the branch of E makes the two siblings, which the check reads as a shared
         // Anc.
         const QPoint To = BranchPoint(Box, Named(Box, "E")->Index);
         // A point of -1 means the branch was not found. Stopping here keeps the mouse events from
         // being sent to a place outside the viewport.
         ASSERT_GE(From.x(), 0);
         ASSERT_GE(To.x(), 0);
         QTest::mousePress(Box.viewport(), Qt::LeftButton, Qt::NoModifier, From);
         QTest::mouseMove(Box.viewport(), To);
         // A move event built by hand: the button is NoButton because a move changes no button,
         // while the held buttons include the left one, which marks it as a drag.
         QMouseEvent Move(QEvent::MouseMove, QPointF(To), QPointF(Box.viewport()->mapToGlobal(To)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(Box.viewport(), &Move);
         QTest::mouseRelease(Box.viewport(), Qt::LeftButton, Qt::NoModifier, To);
       },
       [&] { EXPECT_EQ(Named(Box, "B")->Anc, Named(Box, "E")->Anc); }},
  };
  for (const TStep& s : Steps) {
    SCOPED_TRACE(s.Name);
    // Taken anew for each step, so a step that leaves the tree as it was fails even if its own
    // check passes. A flip counts as a change too, because Newick text lists children in order.
    const std::string Before = Newick();
    s.Run();
    s.Check();
    EXPECT_NE(Newick(), Before);
    EXPECT_TRUE(Form->State->IsEdited);
  }
  Form->UpdateActions();
  // The undo text names the newest edit, which is the drag.
  EXPECT_EQ(Form->ActionUndo->text().toStdString(), "&Undo Move Node");
  // The enabled state is refreshed before each test of the condition, as it would otherwise be
  // stale. The limit of 20 is far above the five edits and ends the loop if undo stayed enabled.
  int32_t Undos = 0;
  for (Form->UpdateActions(); Form->ActionUndo->isEnabled() && Undos < 20; Form->UpdateActions(), ++Undos)
    Form->ActionUndo->trigger();
  EXPECT_EQ(Newick(), Start);
  // The export must be finished before the file is read, or the text could be from an earlier
  // state. The undos are exported as well, so the file ends at the starting tree.
  WaitForNewickExports();
  std::ifstream Recovery(Form->State->RecoveryFile);
  std::string Text;
  std::getline(Recovery, Text);
  EXPECT_EQ(Text, Start) << "the recovery file holds the latest state";
}

TEST_F(TreeInputFormTest, ARandomTreeAsksForItsSizeUntilTheAnswerIsANumber) {
  Form->SetShowAsTopologyEditor(true);
  // Zero, a word and 2147483647 are each refused and asked again, and 7 is taken. Four questions
  // therefore prove three refusals.
  std::vector<std::string> Answers{"0", "lots", "2147483647", "7"};
  size_t Asked = 0;
  Form->AskText = [&](const std::string& Caption, const std::string& Prompt, const std::string&) {
    EXPECT_EQ(Caption, "Number of taxa needed");
    EXPECT_EQ(Prompt, "How many taxa would you like in this random tree? (max is 2,147,483,648)");
    // at() throws if a fifth question comes, so a loop that refused 7 would fail instead of
    // running on.
    return std::optional<std::string>(Answers.at(Asked++));
  };
  Form->ActionNewTree->trigger();
  EXPECT_EQ(Asked, 4u);
  EXPECT_EQ(Form->TreeEditBox->NoOfOTUs(), 7);
  // Tips are numbered from 1, so index 7 is the last one, and the generated names follow the
  // index.
  EXPECT_EQ(Form->TreeEditBox->GetNode(7)->Name, "Taxon 7");
  // An empty optional is the answer of a cancelled prompt. It must end the asking and leave the
  // seven tips in place.
  Form->AskText = [](const std::string&, const std::string&, const std::string&) { return std::nullopt; };
  Form->ActionNewTree->trigger();
  EXPECT_EQ(Form->TreeEditBox->NoOfOTUs(), 7) << "cancel changes nothing";
}

// The dialog of an analysis: two names pair themselves, one is dropped on
// a tip, one chosen in the drop-down; OK drops the unmapped tip.
TEST_F(TreeInputFormTest, TheDialogMapsNamesAndOkPrunesUnmappedTips) {
  const std::string File = Dir / "user.nwk";
  // Homo_sapiens pairs with "Homo sapiens" despite the underscore, and pongo with "Pongo" despite
  // the case. The tips gor and Hylo have no counterpart in the data.
  std::ofstream(File) << "((Homo_sapiens:1,Pan:1):1,((gor:1,pongo:1):1,Hylo:1):1);\n";
  TStringList Data{"Homo sapiens", "Pan", "Gorilla", "Pongo"};
  // Matching needs both sides, so the data names and the tree are set before
  // InitializeActiveDataAndTreeNameMatches compares them.
  Form->SetActiveDataNames(Data);
  Form->SetTreeFromFile(File);
  Form->InitializeActiveDataAndTreeNameMatches();
  Form->TreeToOpenTreeOnShow(File);
  Form->show();
  Form->FormShow();
  TTreeEditBox& Box = *Form->TreeEditBox;
  EXPECT_EQ(Form->windowTitle().toStdString(), VER_ZOVA_WIN_CAPTION_PREFIX() + ": Tree Input Dialog");
  ASSERT_EQ(Form->NameMapListView->topLevelItemCount(), 4);
  EXPECT_EQ(Form->NameMapListView->topLevelItem(3)->text(1).toStdString(), "Pongo") << "pongo pairs itself";
  // Gorilla has no tip yet, so three of the four data names are covered.
  EXPECT_FALSE(Form->DoesTreeHaveAllActiveNames());
  // Gorilla dropped on the tip gor.
  Box.Refresh();
  Box.FocusOnName(Named(Box, "gor")->Index);
  // The name focus marks the tip that receives the drop. It is set by hand here because no real
  // drag takes place.
  Box.FocusedNameIndex = Named(Box, "gor")->Index;
  Form->State->DropActiveName("Gorilla");
  // The drop went straight to State, past the form, so the form's rows are rebuilt explicitly.
  Form->RebuildRows();
  // The mapping is held in PrivateName, while Name keeps the tree's own label. That is why Named
  // still finds the tip as "gor".
  EXPECT_EQ(Named(Box, "gor")->PrivateName, "Gorilla");
  // Pan remapped to Hylo through the drop-down: the item is grayed (taken
  // by nobody else), checking it maps it.
  Form->ShowMapDropDown("Pan");
  ASSERT_TRUE(Form->TreeToActiveMatchLbx->isVisible());
  QList<QListWidgetItem*> Hylo = Form->TreeToActiveMatchLbx->findItems(QStringLiteral("Hylo"), Qt::MatchExactly);
  ASSERT_EQ(Hylo.size(), 1);
  EXPECT_EQ(Hylo.front()->checkState(), Qt::Unchecked);
  // Changing the check state makes the list report the item as changed, and that is what performs
  // the mapping.
  Hylo.front()->setCheckState(Qt::Checked);
  EXPECT_EQ(Named(Box, "Hylo")->PrivateName, "Pan");
  // A data name belongs to one tip at a time, so giving Pan to Hylo frees the tip called Pan. It
  // becomes the one unmapped tip of five.
  EXPECT_EQ(Named(Box, "Pan")->PrivateName, "<unmapped>");
  EXPECT_TRUE(Form->DoesTreeHaveAllActiveNames());
  // All four data names are mapped, so OK has nothing to ask and no reply is queued.
  Form->OKBtnClick();
  EXPECT_EQ(Form->result(), QDialog::Accepted);
  Form->RebuildTreeNames();
  // The result carries data names: "Pan" here is the former tip Hylo, and the tip first named Pan
  // has been pruned.
  EXPECT_EQ(Sorted(Form->GetNewickTree()), "Gorilla,Homo sapiens,Pan,Pongo,");
  EXPECT_TRUE(Form->TaxaRemoved());
  EXPECT_EQ(Form->State->RecentTrees.Count(), 1);
}

TEST_F(TreeInputFormTest, OkRefusesOneMappedNameAndAsksAboutUnmappedOnes) {
  const std::string File = Dir / "user.nwk";
  std::ofstream(File) << "((A,B),(C,D));\n";
  // Only A is in both lists, so one name is mapped, below the minimum of two.
  Form->SetActiveDataNames(TStringList{"A", "X", "Y", "Z"});
  Form->SetTreeFromFile(File);
  Form->InitializeActiveDataAndTreeNameMatches();
  Form->OKBtnClick();
  ASSERT_FALSE(Dialogs.Shown().empty());
  EXPECT_EQ(Dialogs.Shown().back().Msg, "At least 2 names must be resolved in the tree to continue");
  // With X on B two names are mapped, which is enough to go on. Y and Z remain, and they are the 2
  // names counted in the question.
  Form->State->SetTreeNameForActive("X", "B");
  // Replies are queued before the click because the question is asked and answered inside
  // OKBtnClick.
  Dialogs.PushReply(mrNo);
  Form->OKBtnClick();
  EXPECT_EQ(Dialogs.Shown().back().Msg,
            "2 names in the active data are not included in the tree. Continue without using sequence data for those "
            "names?");
  // Answering No leaves no trace: the unused names are recorded after a Yes, as the next click
  // shows.
  EXPECT_FALSE(Form->HasUnusedSequenceData());
  Dialogs.PushReply(mrYes);
  Form->OKBtnClick();
  EXPECT_EQ(Form->UnusedSequenceNames().ToVector(), (std::vector<std::string>{"Y", "Z"}));
}

TEST_F(TreeInputFormTest, TheStartQuestionsOfTheTopologyEditor) {
  Form->SetShowAsTopologyEditor(true);
  // The recovery file must exist before FormShow, since finding it is what brings up the restore
  // question.
  std::ofstream(Form->State->RecoveryFile) << "((r1:1,r2:1):1,r3:1);\n";
  Dialogs.PushReply(1004);  // restore the previous session
  Form->show();
  Form->FormShow();
  EXPECT_EQ(Form->TreeEditBox->NoOfOTUs(), 3);
  EXPECT_NE(Named(*Form->TreeEditBox, "r1"), nullptr);
  // One dialog in all: after restoring a session the question of how to edit a tree is not asked.
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].ButtonCaptions, (std::vector<std::string>{"Restore Previous Session", "Skip"}));

  TTreeInputForm Second;
  // A path with no file behind it skips the restore question, so the first dialog is the one about
  // how to edit.
  Second.State->RecoveryFile = Dir / "none.nwk";
  Second.SetShowAsTopologyEditor(true);
  // Clears the log of the first window, so the count below covers this window alone.
  Dialogs.Clear();
  Dialogs.PushReply(1001);  // from scratch
  Second.show();
  Second.FormShow();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "How would you like to edit a tree:");
  // A tree from scratch starts with two tips.
  EXPECT_EQ(Second.TreeEditBox->NoOfOTUs(), 2);
  Dialogs.PushReply(1003);  // cancel closes a window shown modeless
  TTreeInputForm Third;
  Third.State->RecoveryFile = Dir / "none.nwk";
  Third.SetShowAsTopologyEditor(true);
  Third.show();
  Third.FormShow();
  EXPECT_FALSE(Third.isVisible());
}

TEST_F(TreeInputFormTest, RemoveIsRefusedOnTwoTipsAndFlipOnATip) {
  const std::string File = Dir / "two.nwk";
  std::ofstream(File) << "(A:1,B:1);\n";
  Form->SetShowAsTopologyEditor(true);
  // OpenTree loads the file at once, so this test needs neither show nor FormShow.
  Form->OpenTree(File);
  // Index 1 is a tip, as tips take the lowest indices. Removing it would leave a single tip, and a
  // tip has no children to flip, but its branch can still carry the root.
  Form->TreeEditBox->FocusOnBranch(1);
  Form->UpdateActions();
  EXPECT_FALSE(Form->ActionRemoveOTU->isEnabled());
  EXPECT_FALSE(Form->ActionFlip->isEnabled());
  EXPECT_TRUE(Form->ActionRoot->isEnabled());
  // Without a focused branch there is no place for the root, so that action goes off too.
  Form->TreeEditBox->ClearFocus();
  Form->UpdateActions();
  EXPECT_FALSE(Form->ActionRoot->isEnabled());
}

// The check boxes and the folders of the file dialogs come back in the
// next window; the font chosen last is kept too.
TEST_F(TreeInputFormTest, SettingsAndDialogFoldersAreKeptBetweenWindows) {
  EXPECT_FALSE(Form->OnlyUnmappedChk->isChecked());
  // The box says hide and the tree's property says show, so the two hold opposite values, here and
  // after the reload below.
  EXPECT_TRUE(Form->HideMappedTreeNamesChk->isChecked());
  EXPECT_FALSE(Form->TreeEditBox->ShowMappedTreeNames);
  const std::string File = Dir / "start.nwk";
  std::ofstream(File) << "((A:1,B:1):1,(C:1,D:1):1);\n";
  // The hooks answer in place of the file dialogs, and the folder and file name they give are
  // remembered as a dialog's would be.
  Form->AskOpenFile = [&] { return File; };
  ASSERT_TRUE(Form->SelectTreeFile());
  Form->AskSaveFile = [&](const std::string&) { return Dir / "saved.nwk"; };
  Form->TreeEditBox->IsRooted = true;
  Trigger(Form->ActionSave);
  Form->OnlyUnmappedChk->setChecked(true);
  Form->HideMappedTreeNamesChk->setChecked(false);
  Form->Properties.FontDialogFont = QFont(QStringLiteral("Liberation Sans"), 15).toString().toStdString();
  // Destroying the window ends its life before the store is read, so the checks below see what was
  // saved, not what the old window held in memory.
  Form.reset();

  TFormProperties Stored("TTreeInputForm");
  // The path is kept in two parts: the folder with its trailing slash, and the bare file name.
  EXPECT_EQ(Stored.Value(QStringLiteral("OpenDialog.InitialDir")).toString().toStdString(), Dir.Path().string() + "/");
  EXPECT_EQ(Stored.Value(QStringLiteral("OpenDialog.FileName")).toString().toStdString(), "start.nwk");
  EXPECT_EQ(Stored.Value(QStringLiteral("SaveDialog.FileName")).toString().toStdString(), "saved.nwk");
  // A fresh window must pick these values up while it is being made, as nothing is loaded or shown
  // before the checks.
  Form = std::make_unique<TTreeInputForm>();
  EXPECT_TRUE(Form->OnlyUnmappedChk->isChecked());
  EXPECT_FALSE(Form->HideMappedTreeNamesChk->isChecked());
  EXPECT_TRUE(Form->TreeEditBox->ShowMappedTreeNames);
  EXPECT_EQ(Form->Properties.OpenDialogInitialDir, Dir.Path().string() + "/");
  EXPECT_EQ(Form->Properties.SaveDialogInitialDir, Dir.Path().string() + "/");
  QFont Kept;
  ASSERT_TRUE(Kept.fromString(QString::fromStdString(Form->Properties.FontDialogFont)));
  EXPECT_EQ(Kept.pointSize(), 15);
}

// Find opens one modeless find dialog over the tree, searching tip names.
TEST_F(TreeInputFormTest, FindSearchesTheTipsInTheFindDialog) {
  const std::string File = Dir / "start.nwk";
  std::ofstream(File) << "((Alpha:1,Beta:1):1,(Gamma:1,Delta:1):1);\n";
  Form->SetShowAsTopologyEditor(true);
  Form->TreeToOpenTreeOnShow(File);
  Form->show();
  Form->FormShow();
  Trigger(Form->ActionFind);
  TFindDlg* Find = Form->FindDialog;
  ASSERT_NE(Find, nullptr);
  EXPECT_TRUE(Find->isVisible());
  EXPECT_FALSE(Find->isModal());
  EXPECT_EQ(Find->windowTitle().toStdString(), "Find Taxon Name");
  // The search matches inside names: "amm" occurs in Gamma and in no other tip, so there is one
  // match and the focus moves to it.
  Find->Search("amm");
  TTreeEditBox& Box = *Form->TreeEditBox;
  EXPECT_EQ(Box.FocusedIndex(), Named(Box, "Gamma")->Index);
  EXPECT_EQ(Find->State().NumMatches(), 1);
  // A second Find must bring back the same dialog, so the pointer is compared and not just its
  // presence.
  Trigger(Form->ActionFind);
  EXPECT_EQ(Form->FindDialog, Find) << "one dialog for the window's life";
}

// In resize mode a drag moves the tree's lower right corner; its end ends
// the mode.
TEST_F(TreeInputFormTest, AResizeDragSetsTheTreesSizeAndEndsTheMode) {
  const std::string File = Dir / "start.nwk";
  std::ofstream(File) << "((A:1,B:1):1,(C:1,D:1):1);\n";
  Form->SetShowAsTopologyEditor(true);
  Form->TreeToOpenTreeOnShow(File);
  Form->show();
  Form->FormShow();
  TTreeEditBox& Box = *Form->TreeEditBox;
  Trigger(Form->ActionResize);
  ASSERT_TRUE(Form->InResizeMode());
  // The sizes before the drag are the base for the checks, which test differences and so do not
  // depend on the default layout.
  const int32_t Width = Box.GetTreeWidth();
  const int32_t Rows = Box.GetPixelsPerOTU();
  const QPoint From(40, 40);
  // Moving 60 pixels right widens the tree by 60. Moving 40 down is shared among the four tips, so
  // each row grows by 10.
  const QPoint To = From + QPoint(60, 4 * 10);
  QTest::mousePress(Box.viewport(), Qt::LeftButton, Qt::NoModifier, From);
  QMouseEvent Move(QEvent::MouseMove, QPointF(To), QPointF(Box.viewport()->mapToGlobal(To)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Box.viewport(), &Move);
  // Checked before the release: the size follows the mouse during the drag.
  EXPECT_EQ(Box.GetTreeWidth(), Width + 60);
  EXPECT_EQ(Box.GetPixelsPerOTU(), Rows + 10);
  EXPECT_TRUE(Box.IsResizing());
  QTest::mouseRelease(Box.viewport(), Qt::LeftButton, Qt::NoModifier, To);
  EXPECT_FALSE(Form->InResizeMode());
  EXPECT_FALSE(Box.IsResizing());
  // The release comes at the point of the last move, so it must add nothing to the width.
  EXPECT_EQ(Box.GetTreeWidth(), Width + 60);
}

// A close from the title bar (the window system's close event), or by
// Escape, keeps an edited tree: it goes to the Recent Trees list as done
// editing records it, and the next editor opens it again from there. Closing stays allowed; a
// tree left as it was loaded records nothing, and done editing followed by
// the close records once. (The edited tree once went with the window, and
// its recovery file with it.)
TEST_F(TreeInputFormTest, AnEditedTreeClosedFromTheTitleBarIsKeptInRecentTrees) {
  // The list every editor reads when it is made.
  const std::string Mru = GetPrivateFile(TreeEditorMruFile, false);
  // Entries left in this list would shift the counts and positions checked below, so it starts out
  // missing.
  std::filesystem::remove(Mru);
  const std::string File = Dir / "start.nwk";
  std::ofstream(File) << "(((A:1,B:1):1,C:2):1,(D:1,(E:1,F:1):1):1);\n";
  // Gives all the editors of this test one recent list and one recovery file, so what one window
  // records the next can read. This replaces the scratch list the fixture set for Form.
  auto Open = [&](TTreeInputForm& Editor) {
    Editor.State->RecentTreesFile = Mru;
    Editor.State->RecoveryFile = Dir / "recoveryFile.nwk";
    Editor.SetShowAsTopologyEditor(true);
    Editor.TreeToOpenTreeOnShow(File);
    Editor.show();
    Editor.FormShow();
  };
  auto CloseFromTheTitleBar = [](TTreeInputForm& Editor) {
    // The native window exists once the widget has been shown. The event is sent to it, not to the
    // widget, to take the route of a close by the window system.
    ASSERT_NE(Editor.windowHandle(), nullptr);
    QCloseEvent Close;
    QApplication::sendEvent(Editor.windowHandle(), &Close);
    EXPECT_TRUE(Close.isAccepted()) << "closing is always allowed";
    EXPECT_FALSE(Editor.isVisible());
  };
  // The edit shared by the cases below: removing A leaves five of the six tips and makes the tree
  // count as edited.
  auto RemoveA = [&](TTreeInputForm& Editor) {
    Editor.TreeEditBox->FocusOnBranch(Named(*Editor.TreeEditBox, "A")->Index);
    Editor.UpdateActions();
    ASSERT_TRUE(Editor.ActionRemoveOTU->isEnabled());
    Editor.ActionRemoveOTU->trigger();
    Editor.UpdateActions();
    EXPECT_TRUE(Editor.ActionUndo->isEnabled()) << "Undo is lit";
  };

  Open(*Form);
  CloseFromTheTitleBar(*Form);
  EXPECT_EQ(Form->State->RecentTrees.Count(), 0) << "nothing was edited";

  std::string Edited;
  {
    // The scope destroys this editor before the next one is made, and the next reads the list in
    // its constructor.
    TTreeInputForm Editor;
    Open(Editor);
    RemoveA(Editor);
    Edited = Editor.TreeEditBox->GetNewickTree();
    // The recovery file is written in the background, so its existence can be tested only after
    // this wait.
    WaitForNewickExports();
    EXPECT_TRUE(std::filesystem::exists(Editor.State->RecoveryFile));
    CloseFromTheTitleBar(Editor);
    ASSERT_EQ(Editor.State->RecentTrees.Count(), 1);
    EXPECT_EQ(Editor.State->RecentTrees.Names(0), File + " (edited)");
    // Waits again, so that an export still under way cannot bring the file back after the check.
    WaitForNewickExports();
    EXPECT_FALSE(std::filesystem::exists(Editor.State->RecoveryFile)) << "kept in the list, the recovery file goes";
  }
  {
    // Escape closes the editor without a close event: the same.
    TTreeInputForm Editor;
    Open(Editor);
    RemoveA(Editor);
    QTest::keyClick(&Editor, Qt::Key_Escape);
    EXPECT_FALSE(Editor.isVisible());
    ASSERT_EQ(Editor.State->RecentTrees.Count(), 2);
    // The same file was edited and closed before, so its plain entry name is taken and this one
    // gets "::1" to stay distinct.
    EXPECT_EQ(Editor.State->RecentTrees.Names(1), File + "::1 (edited)");
    WaitForNewickExports();
    EXPECT_FALSE(std::filesystem::exists(Editor.State->RecoveryFile));
  }
  {
    // The next editor offers it and opens it as it was closed.
    TTreeInputForm Next;
    const QList<QAction*> Items = Next.RecentTreesMenu->actions();
    // Two trees are recorded but the menu holds three actions. The first tree sits at position 1.
    ASSERT_EQ(Items.size(), 3);
    EXPECT_EQ(Items[1]->text().toStdString(), File + " (edited)");
    // Choosing the entry loads the tree directly, without FormShow. Comparing with Edited proves
    // that the edited tree was stored, not just the path of the file.
    Items[1]->trigger();
    EXPECT_EQ(Next.TreeEditBox->NoOfOTUs(), 5);
    EXPECT_EQ(Named(*Next.TreeEditBox, "A"), nullptr);
    EXPECT_EQ(Next.TreeEditBox->GetNewickTree(), Edited);
  }
  {
    TTreeInputForm Done;
    Open(Done);
    RemoveA(Done);
    Done.DoneEditingNotify();
    EXPECT_FALSE(Done.isVisible());
    // The list held two entries, so one record makes three. A second one from the close would make
    // four.
    EXPECT_EQ(Done.State->RecentTrees.Count(), 3) << "done editing, then the close, records once";
  }
  // The list lies outside the scratch directory, so it is removed by hand to keep later windows
  // from reading it.
  std::filesystem::remove(Mru);
}

// Pictures of both modes for looking at (ZOVA_SCREENSHOT_DIR set).
TEST_F(TreeInputFormTest, Screenshots) {
  const char* Out = std::getenv("ZOVA_SCREENSHOT_DIR");
  if (!Out) GTEST_SKIP() << "set ZOVA_SCREENSHOT_DIR to take the pictures";
  const std::string File = Dir / "user.nwk";
  std::ofstream(File) << "((Homo_sapiens:1,Pan:1):1,((gor:1,pongo:1):1,Hylo:1):1);\n";
  Form->SetShowAsTopologyEditor(true);
  Form->TreeToOpenTreeOnShow(File);
  Form->show();
  Form->FormShow();
  Form->TreeEditBox->FocusOnBranch(Named(*Form->TreeEditBox, "Pan")->Index);
  // Runs the event loop for a moment so that pending layout and painting are done before the
  // picture is taken.
  QTest::qWait(200);
  Form->grab().save(QString::fromStdString(std::string(Out) + "/tree_editor_topology.png"));
  Form->FindTaxon();
  // Setting the text puts the search term in the picture. The search itself is started by the call
  // that follows.
  Form->FindDialog->TaxaNameEdit->setText(QStringLiteral("o"));
  Form->FindDialog->Search("o");
  QTest::qWait(200);
  Form->FindDialog->grab().save(QString::fromStdString(std::string(Out) + "/tree_editor_find.png"));
  Form->grab().save(QString::fromStdString(std::string(Out) + "/tree_editor_found.png"));
  // A second window without the topology mode, so it comes up as the tree input dialog.
  TTreeInputForm Dialog;
  Dialog.State->RecentTreesFile = Dir / "mru.txt";
  Dialog.SetActiveDataNames(TStringList{"Homo sapiens", "Pan", "Gorilla", "Pongo"});
  Dialog.SetTreeFromFile(File);
  Dialog.InitializeActiveDataAndTreeNameMatches();
  Dialog.TreeToOpenTreeOnShow(File);
  Dialog.resize(823, 575);
  Dialog.show();
  Dialog.FormShow();
  // Gorilla has no matching tip, so the picture shows the drop-down for a name still to be mapped.
  Dialog.ShowMapDropDown("Gorilla");
  QTest::qWait(200);
  Dialog.grab().save(QString::fromStdString(std::string(Out) + "/tree_editor_dialog.png"));
}

}  // namespace
}  // namespace zova
