#include "analysis/ui/analysis_pref_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "analysis/analysis_settings.h"
#include "analysis/dist_pack.h"
#include "analysis/process_pack.h"
#include "analysis/tree_pack.h"
#include "common/zova_switches.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

class AnalysisPrefDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Path = Scratch / "prefs.json";
    IsPrototyper = false;
    ZovaRunMode = zrmGui;
    Dlg = std::make_unique<TAnalysisPrefDlg>(nullptr, Path);
  }
  void TearDown() override { Dlg.reset(); }
  void Setup(TDistTreeDlgOption Kind, bool Coding = false) {
    TAnalysisPrefs& p = Dlg->Prefs();
    p.SetOperation(Kind);
    p.SetIsNuc(true);
    p.SetIsCoding(Coding);
    p.SetNumSites(1000);
  }
  // Runs Script inside the modal loop and answers the dialog's result.
  TModalResult Run(std::function<void()> Script) {
    QTimer::singleShot(0, Dlg.get(), [this, Script] {
      QApplication::processEvents();
      Script();
      // A script that leaves the window open is followed by Cancel.
      if (Dlg->isVisible()) Dlg->CancelAction->trigger();
    });
    return Dlg->ShowModal();
  }
  int Rows() const { return Dlg->OptionsChosenGrid->model()->rowCount(); }
  std::string Value(const std::string& Caption) const {
    const int row = Dlg->ModelRowOf(Caption);
    if (row < 0) return "<not shown>";
    return Dlg->OptionsChosenGrid->model()->index(row, 1).data().toString().toStdString();
  }
  // Picks Item in the grid's pick-list editor of Caption, as a user does.
  void Pick(const std::string& Caption, const QString& Item) {
    const int row = Dlg->ModelRowOf(Caption);
    ASSERT_GE(row, 0) << Caption;
    QTableView* grid = Dlg->OptionsChosenGrid;
    const QModelIndex index = grid->model()->index(row, 1);
    // Standing on the cell opens its editor.
    grid->setCurrentIndex(index);
    if (!grid->indexWidget(index)) grid->edit(index);
    auto* box = qobject_cast<QComboBox*>(grid->indexWidget(index));
    ASSERT_NE(box, nullptr) << Caption;
    const int item = box->findText(Item);
    ASSERT_GE(item, 0) << Item.toStdString();
    box->setCurrentIndex(item);
    emit box->activated(item);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  test::TTempDir Scratch;  // this test's own folder, removed with the fixture
  std::string Path;
  std::unique_ptr<TAnalysisPrefDlg> Dlg;
  TScopedRecordingDialogs Dialogs;
};

TEST_F(AnalysisPrefDlgTest, DistanceKindModelChoiceAndOk) {
  Setup(dtdoPairwiseDist);
  const TModalResult r = Run([&] {
    EXPECT_EQ(Dlg->windowTitle().toStdString(), "Z12: Analysis Preferences");
    EXPECT_EQ(Rows(), Dlg->Prefs().GridRowCount() - 1);
    EXPECT_EQ(Dlg->OptionsChosenGrid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Option"));
    EXPECT_EQ(Value("Model/Method"), "Maximum Composite Likelihood");
    EXPECT_EQ(Dlg->OkButton->defaultAction(), Dlg->OkAction);
    Pick("Model/Method", QStringLiteral("p-distance"));
    EXPECT_EQ(Value("Model/Method"), "p-distance");
    // The variance rows follow: a bootstrap makes the replicates a grid row.
    EXPECT_EQ(Value("Bootstrap Replicates"), "<not shown>");
    Pick("Variance Estimation Method", QStringLiteral("Bootstrap method"));
    EXPECT_EQ(Value("Bootstrap Replicates"), "500");
    Dlg->OkAction->trigger();
  });
  EXPECT_EQ(r, mrOk);
  EXPECT_TRUE(Dlg->Prefs().GetDistPack().DoesContain(gdPropDist));
  EXPECT_EQ(Dlg->Prefs().GetBootVarReps(), 500);
  EXPECT_TRUE(std::filesystem::exists(Path));
}

// The rows stand on the "Options Summary" tab, whose tab shows whether or not
// a second page (the prototyper's data settings) stands beside it: the help
// pages send the user to it by name.
TEST_F(AnalysisPrefDlgTest, TheOptionsSummaryTabShowsWithOrWithoutASecondPage) {
  for (const bool prototyper : {false, true}) {
    SCOPED_TRACE(prototyper ? "prototyper" : "analysis");
    IsPrototyper = prototyper;
    ZovaRunMode = prototyper ? zrmPrototyper : zrmGui;
    Setup(dtdoNJTree);
    Run([&] {
      QTabBar* tabs = Dlg->OptionsPageControl->tabBar();
      EXPECT_TRUE(tabs->isVisible());
      ASSERT_GE(tabs->count(), 1);
      EXPECT_EQ(tabs->tabText(0), QStringLiteral("Options Summary"));
      EXPECT_EQ(tabs->count(), prototyper ? 2 : 1);
    });
  }
  IsPrototyper = false;
  ZovaRunMode = zrmGui;
}

// Names from the user's data in the triplet rows: every taxon is an item of
// the list, markup stays text, a control character shows as its symbol, and
// the chosen item is the taxon at its position.
TEST_F(AnalysisPrefDlgTest, TheTripletListsOfferHostileNamesAsText) {
  Setup(dtdoTajimaClockTest);
  TStringList taxa;
  for (const char* n : {"</script><b>bold</b>", "say \"hi\", then", "bell\x07", "plain"}) taxa.Add(n);
  Dlg->Prefs().SetTaxaList(taxa);
  const TModalResult r = Run([&] {
    EXPECT_EQ(Value("Taxon A"), "</script><b>bold</b>");
    EXPECT_EQ(Value("Outgroup"), "bell\u2407");
    const int row = Dlg->ModelRowOf("Outgroup");
    QTableView* grid = Dlg->OptionsChosenGrid;
    grid->setCurrentIndex(grid->model()->index(row, 1));
    if (!grid->indexWidget(grid->model()->index(row, 1))) grid->edit(grid->model()->index(row, 1));
    auto* box = qobject_cast<QComboBox*>(grid->indexWidget(grid->model()->index(row, 1)));
    ASSERT_NE(box, nullptr);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("</script><b>bold</b>"), QStringLiteral("say \"hi\", then"),
                                  QStringLiteral("bell\u2407"), QStringLiteral("plain")}));
    Pick("Outgroup", QStringLiteral("say \"hi\", then"));
    EXPECT_EQ(Value("Outgroup"), "say \"hi\", then");
    Pick("Taxon B", QStringLiteral("plain"));
    Dlg->OkAction->trigger();
  });
  EXPECT_EQ(r, mrOk);
  const auto index = [&](const char* Caption) {
    return dynamic_cast<const TPickListAnalysisSetting*>(Dlg->Prefs().CurrentOption(Caption))->GetItemIndex();
  };
  EXPECT_EQ(index("Taxon A"), 0);
  EXPECT_EQ(index("Taxon B"), 3);
  EXPECT_EQ(index("Outgroup"), 1);
}

TEST_F(AnalysisPrefDlgTest, WindowKeepsItsSizeAcrossOpeningsAndShowsEveryRow) {
  Setup(dtdoPairwiseDist);
  // The last row ends inside the grid's visible area.
  auto lastRowShown = [&] {
    QTableView* grid = Dlg->OptionsChosenGrid;
    const int last = Rows() - 1;
    return grid->rowViewportPosition(last) >= 0 &&
           grid->rowViewportPosition(last) + grid->rowHeight(last) <= grid->viewport()->height();
  };
  QSize first;
  for (int opening = 0; opening < 4; ++opening) {
    SCOPED_TRACE(opening);
    Run([&] {
      if (opening == 0) first = Dlg->size();
      EXPECT_EQ(Dlg->size(), first);
      EXPECT_TRUE(lastRowShown());
    });
  }
  // A choice that adds a row: the new last row shows whole.
  Run([&] {
    const int before = Rows();
    Pick("Variance Estimation Method", QStringLiteral("Bootstrap method"));
    ASSERT_GT(Rows(), before);
    EXPECT_TRUE(lastRowShown());
    EXPECT_EQ(Dlg->width(), first.width());
  });
}

// The option names of the grid are whole (section captions, drawn in
// capitals, too); a value cut by a narrow window gives its whole text as the
// cell's hint, and the real hint event shows it.
TEST_F(AnalysisPrefDlgTest, OptionNamesAreWholeAndACutValueShowsItsWholeTextAsItsHint) {
  auto* delegate = static_cast<TAnalysisPrefDelegate*>(Dlg->OptionsChosenGrid->itemDelegate());
  auto cellOption = [&](const QModelIndex& Index) {
    QStyleOptionViewItem option;
    option.initFrom(Dlg->OptionsChosenGrid->viewport());
    option.widget = Dlg->OptionsChosenGrid;
    option.rect = Dlg->OptionsChosenGrid->visualRect(Index);
    return option;
  };
  for (const TDistTreeDlgOption kind : {dtdoPairwiseDist, dtdoMLTree, dtdoNJTree}) {
    SCOPED_TRACE(kind);
    Setup(kind);
    Run([&] {
      QAbstractItemModel* model = Dlg->OptionsChosenGrid->model();
      for (int row = 0; row < Rows(); ++row) {
        const QModelIndex caption = model->index(row, 0);
        EXPECT_TRUE(delegate->CutTextToolTip(cellOption(caption), caption).isEmpty())
            << caption.data().toString().toStdString() << " is cut";
      }
    });
  }
  Setup(dtdoPairwiseDist);
  Run([&] {
    const QModelIndex value = Dlg->OptionsChosenGrid->model()->index(Dlg->ModelRowOf("Model/Method"), 1);
    EXPECT_TRUE(delegate->CutTextToolTip(cellOption(value), value).isEmpty());
    // Narrowed by the user: the setting column keeps only 50 pixels.
    Dlg->resize(Dlg->OptionsChosenGrid->columnWidth(0) + 60, Dlg->height());
    QApplication::processEvents();
    EXPECT_EQ(Dlg->OptionsChosenGrid->columnWidth(1),
              std::max(50, Dlg->OptionsChosenGrid->viewport()->width() - Dlg->OptionsChosenGrid->columnWidth(0)));
    const QString tip = delegate->CutTextToolTip(cellOption(value), value);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Maximum Composite Likelihood"))) << tip.toStdString();
    const QPoint at = Dlg->OptionsChosenGrid->visualRect(value).center();
    QHelpEvent hint(QEvent::ToolTip, at, Dlg->OptionsChosenGrid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(Dlg->OptionsChosenGrid->viewport(), &hint);
    EXPECT_EQ(QToolTip::text(), tip);
    QToolTip::hideText();
  });
}

TEST_F(AnalysisPrefDlgTest, ParsimonySearchMethodTakesRowsOutOfTheGrid) {
  Setup(dtdoMPTree);
  Run([&] {
    Pick("MP Search Method", QStringLiteral("Subtree-Pruning-Regrafting (SPR)"));
    const int before = Rows();
    ASSERT_NE(Value("MP Search level"), "<not shown>");
    Pick("MP Search Method", QStringLiteral("Max-mini Branch-&-bound"));
    EXPECT_EQ(Value("MP Search level"), "<not shown>");
    EXPECT_EQ(Value("No. of Initial Trees (random addition)"), "<not shown>");
    EXPECT_EQ(Rows(), before - 2);
    Dlg->OkAction->trigger();
  });
  EXPECT_TRUE(Dlg->Prefs().GetTreePack().DoesContain(ttMP));
}

TEST_F(AnalysisPrefDlgTest, LikelihoodOkRefusesAMissingTreeFileAndStaysOpen) {
  Setup(dtdoMLTree);
  const TModalResult r = Run([&] {
    Pick("Rates among Sites", QStringLiteral("Uniform Rates"));
    EXPECT_EQ(Value("Gamma Parameter"), "<not shown>");
    Pick("Initial Tree for ML", QStringLiteral("Use tree from file"));
    Dlg->OkAction->trigger();
    EXPECT_TRUE(Dlg->isVisible());
    ASSERT_FALSE(Dialogs.Shown().empty());
    EXPECT_EQ(Dialogs.Shown().back().Msg, "You must specify a tree file in order to continue.");
    Dlg->CancelAction->trigger();
  });
  EXPECT_EQ(r, mrCancel);
}

// One click on a setting opens its editor, also while another row's editor
// is open: the change that editor hands over lays the grid out again, which
// used to close the editor just opened.
TEST_F(AnalysisPrefDlgTest, OneClickOnAnySettingOpensItsEditor) {
  for (const TDistTreeDlgOption kind : {dtdoMLClockTest, dtdoMLTree, dtdoPairwiseDist}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Dlg = std::make_unique<TAnalysisPrefDlg>(nullptr, Path);
    Setup(kind);
    Run([&] {
      QTableView* grid = Dlg->OptionsChosenGrid;
      ASSERT_TRUE(QTest::qWaitForWindowExposed(Dlg.get()));
      std::vector<int> editable;
      for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->flags(grid->model()->index(row, 1)) & Qt::ItemIsEditable) editable.push_back(row);
      ASSERT_GE(editable.size(), 2u);
      for (const int row : editable) {
        const QModelIndex index = grid->model()->index(row, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QApplication::processEvents();
        EXPECT_NE(grid->indexWidget(index), nullptr)
            << grid->model()->index(row, 0).data().toString().toStdString() << ": no editor after one click";
        // The next click, on the next row, leaves this editor as a user does.
      }
      Dlg->CancelAction->trigger();
    });
  }
}

// Ok's key, named on every preferences page, answers as soon as the dialog
// is up: before the user has clicked anywhere in it, no control has the
// focus, and the key reaches only the window.
TEST_F(AnalysisPrefDlgTest, OksKeyWorksFromTheMomentTheDialogShows) {
  Setup(dtdoPairwiseDist);
  const TModalResult r = Run([&] {
    ASSERT_TRUE(QTest::qWaitForWindowActive(Dlg.get()));
    QTest::keyClick(Dlg->windowHandle(), Qt::Key_S, Qt::ControlModifier);
  });
  EXPECT_EQ(r, mrOk);
}

TEST_F(AnalysisPrefDlgTest, PanelsSitOnTheirRows) {
  Setup(dtdoPairwiseDist, true);
  Run([&] {
    const int row = Dlg->ModelRowOf("Select Codon Positions");
    ASSERT_GE(row, 0);
    QWidget* panel = Dlg->OptionsChosenGrid->indexWidget(Dlg->OptionsChosenGrid->model()->index(row, 1));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("SelectCodonPosPanel"));
    // The panel's cell has no editor of its own.
    EXPECT_FALSE(Dlg->OptionsChosenGrid->model()->index(row, 1).flags() & Qt::ItemIsEditable);
    for (const char* name : {"Pos1ChkBx", "Pos2ChkBx", "Pos3ChkBx"}) panel->findChild<QCheckBox*>(name)->click();
    auto* last = panel->findChild<QCheckBox*>(QStringLiteral("NoncodingChkBx"));
    last->click();
    EXPECT_TRUE(last->isChecked());
    EXPECT_EQ(Dialogs.Shown().back().Msg, "Please select at least one type of position.");
    Dlg->OkAction->trigger();
  });
  EXPECT_TRUE(Dlg->Prefs().GetIncludeCodonPos().Contains(zovNoncoding));
  EXPECT_FALSE(Dlg->Prefs().GetIncludeCodonPos().Contains(zov1stSite));
}

TEST_F(AnalysisPrefDlgTest, HiddenWindowLaysNothingOut) {
  Setup(dtdoMPTree);
  Dlg->Prefs().InitSettings();
  const int32_t passes = Dlg->LayoutPasses();
  for (int i = 0; i < 5; ++i) {
    Dlg->ApplyPickListChoice(1, 0);
    Dlg->RefreshGrid();
  }
  QApplication::processEvents();
  EXPECT_EQ(Dlg->LayoutPasses(), passes);
  Dlg->show();
  QApplication::processEvents();
  EXPECT_EQ(Dlg->LayoutPasses(), passes + 1);
  EXPECT_EQ(Rows(), Dlg->Prefs().GridRowCount() - 1);
  Dlg->hide();
}

TEST_F(AnalysisPrefDlgTest, PrototyperModeSavesSettingsAndShowsTheDataPage) {
  IsPrototyper = true;
  ZovaRunMode = zrmPrototyper;
  Setup(dtdoNJTree);
  TProcessPack pack;
  pack.IsWorkflowPack = true;
  Dlg->Prefs().SetProcessPack(&pack);
  const TModalResult r = Run([&] {
    EXPECT_EQ(Dlg->OkButton->defaultAction(), Dlg->SaveSettingsAction);
    EXPECT_GE(Dlg->OptionsPageControl->indexOf(Dlg->DataSettingsPage), 0);
    Dlg->OkButton->click();
  });
  EXPECT_EQ(r, mrCancel);
  EXPECT_FALSE(pack.Settings.IsEmpty());
  Dlg->Prefs().SetProcessPack(nullptr);
  IsPrototyper = false;
  ZovaRunMode = zrmGui;
}

}  // namespace
}  // namespace zova

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
