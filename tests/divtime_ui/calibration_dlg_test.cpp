// The calibration editor's window over a woodmouse tree box, walked from a
// table of steps: calibrate nodes with minimum and maximum times and a
// density, import the example lines, export, Finished; tip dates with their
// fields; the shortcuts; the window's switch between the two kinds. With
// ZOVA_SCREENSHOT_DIR set the window is photographed on the way:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24"
//   build/tests/divtime_ui/test_divtime_ui

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTabWidget>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "calibration_window_fixture.h"
#include "divtime/ui/calibration_dlg.h"
#include "divtime/ui/calibration_params_dlg.h"
#include "divtime/ui/parse_tip_dates_form.h"
#include "platform/file_dialogs.h"
#include "platform/result_display.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/calibration_tree.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using TWindow = test::TCalibrationWindow;

TEST(CalibrationWindow, NodeCalibrationsFromTheTreeTheMenusAndAFileThenFinished) {
  TWindow w(ctInternalNode);
  EXPECT_EQ(w.Dlg.windowTitle().toStdString(), "Z12: Node Calibration Editor - woodmouse.fas");
  EXPECT_FALSE(w.Dlg.Tabs->isTabVisible(0));
  EXPECT_TRUE(w.Dlg.Tabs->isTabVisible(1));
  // Minimum and maximum on a focused node through the Ctrl+Alt+N command and
  // a normal density through Ctrl+N (neither has a menu item: both create
  // the default kind, which the parameters dialog may change).
  TCalibrationParams bounds;
  bounds.Category = ccMinMaxTime;
  bounds.MinTime = "6";
  bounds.MaxTime = "8";
  bounds.Name = "pair";
  w.Answer(bounds);
  w.Box->FocusOnNode(w.Mrca("No304", "No0913S"));
  QAction* selected = w.Dlg.Action("CalibrateSelectedNodeAction");
  EXPECT_EQ(selected->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
  selected->trigger();
  TCalibrationParams normal;
  normal.Category = ccDensityNormal;
  normal.Mean = "10";
  normal.StdDev = "1";
  normal.TaxonA = "No0909S";
  normal.TaxonB = "No1208S";
  w.Answer(normal);
  QTest::keyClick(&w.Dlg, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(w.Dlg.NodeList->count(), 2) << (w.Dialogs.Shown().empty() ? "" : w.Dialogs.Shown().back().Msg);
  EXPECT_TRUE(w.Dlg.NodeList->item(0)->text().contains("pair"));
  EXPECT_EQ(w.Box->CalibratedNodeIndices.size(), 2u);
  EXPECT_TRUE(w.Dlg.Action("RemoveCalibrationAction")->isEnabled());
  // The lines of another file.
  TStringList lines;
  lines.Add("!MRCA='x' TaxonA='No0910S' TaxonB='No1202S' MinTime=1 MaxTime=3 calibrationName='third';");
  EXPECT_TRUE(w.Dlg.Editor().TryLoadData(lines, false)) << w.Dialogs.Shown().back().Msg;
  EXPECT_EQ(w.Dlg.NodeList->count(), 3);
  test::Shot(w.Dlg, "calibration_editor_nodes");
  // Unchecking a row takes the calibration out of the run.
  w.Dlg.NodeList->item(2)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(w.Dlg.Editor().GetCalibrations().GetCalibration(2)->IsSelected);
  std::vector<std::string> exported;
  w.Dlg.Editor().OpenTextPage = [&](const std::vector<std::string>& L, const std::string&) { exported = L; };
  w.Dlg.Action("ExportCalibrationDataAction")->trigger();
  EXPECT_EQ(exported.size(), 3u);
  QTest::mouseClick(w.Dlg.OkButton, Qt::LeftButton);
  EXPECT_EQ(w.Saved.size(), 2u) << (w.Dialogs.Shown().empty() ? "" : w.Dialogs.Shown().back().Msg);
}

// Calibrate MRCA through the real parameters dialog, as a user types it:
// the taxon boxes offer the analysis's taxa (a name may be typed), and the
// uniform bounds are what was typed in each field.
TEST(CalibrationWindow, AnMrcaIsCalibratedByTypingItsTaxaAndBounds) {
  TWindow w(ctInternalNode);
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<TCalibrationParamsDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    seen = true;
    EXPECT_EQ(dlg->TaxonAComboBox->count(), 15);
    EXPECT_TRUE(dlg->TaxonAComboBox->isEnabled());
    EXPECT_EQ(dlg->ActivePage(), TParamsPage::Uniform);
    QTest::keyClicks(dlg->TaxonAComboBox->lineEdit(), "No304");
    dlg->TaxonBComboBox->setCurrentIndex(dlg->TaxonBComboBox->findText(QStringLiteral("No0913S")));
    QTest::keyClicks(dlg->UniformDistMinTimeEdit, "6");
    dlg->UniformDistMaxTimeEdit->setFocus();
    EXPECT_EQ(dlg->UniformDistMaxTimeEdit->text().toStdString(), "");
    QTest::keyClicks(dlg->UniformDistMaxTimeEdit, "8");
    EXPECT_EQ(dlg->UniformDistMaxTimeEdit->text().toStdString(), "8");
    EXPECT_EQ(dlg->IntervalLabels[TParamsPage::Uniform]->text().toStdString(), "95% CI: 6.00 - 8.00");
    test::Shot(*dlg, "calibration_params_mrca");
    QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
  });
  w.Dlg.Editor().AddCalibration(TCalibrationMenuKind::Uniform);
  ASSERT_TRUE(seen);
  ASSERT_EQ(w.Dlg.Editor().GetNumCalibrations(), 1) << (w.Dialogs.Shown().empty() ? "" : w.Dialogs.Shown().back().Msg);
  const TCalibrationTime& c = *w.Dlg.Editor().GetCalibrations().GetCalibration(0);
  EXPECT_EQ(c.NodeA, "No304");
  EXPECT_EQ(c.NodeB, "No0913S");
  EXPECT_EQ(c.GetTreeViewFormIndex(), w.Mrca("No304", "No0913S"));
  EXPECT_EQ(c.GetMinTime(), 6);
  EXPECT_EQ(c.GetMaxTime(), 8);
}

// The export commands open a text page even when the driver installed no
// page of its own (the wizard's editor): the button and the File menu's
// item both give the calibrations' lines.
TEST(CalibrationWindow, ExportWithoutADriversPageOpensATextPage) {
  struct TPages : IResultDisplay {
    TPages() : Previous(SetResultDisplay(this)) {}
    ~TPages() override { SetResultDisplay(Previous); }
    void ShowTextPage(const std::vector<std::string>& Lines, const std::string& Title) override {
      Shown.emplace_back(Title, Lines);
    }
    void ShowCaptionPage(const std::string&, int32_t, int32_t) override {}
    std::vector<std::pair<std::string, std::vector<std::string>>> Shown;
    IResultDisplay* Previous;
  } pages;
  TWindow w(ctInternalNode);
  TStringList lines;
  lines.Add("!MRCA='x' TaxonA='No0910S' TaxonB='No1202S' MinTime=1.00000000 MaxTime=3.00000000 calibrationName='third';");
  ASSERT_TRUE(w.Dlg.Editor().TryLoadData(lines, false));
  QWidget* button = nullptr;
  for (QToolBar* bar : w.Dlg.findChildren<QToolBar*>())
    if (QWidget* b = bar->widgetForAction(w.Dlg.Action("ExportCalibrationDataAction"))) button = b;
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  for (QAction* a : w.Dlg.menuBar()->actions())
    if (a->menu() && a->text() == QStringLiteral("&File"))
      for (QAction* item : a->menu()->actions())
        if (item->text() == QStringLiteral("E&xport Calibration Data")) item->trigger();
  ASSERT_EQ(pages.Shown.size(), 2u);
  for (const auto& [title, page] : pages.Shown) {
    EXPECT_EQ(title, "Calibrations Export");
    EXPECT_EQ(page, lines.ToVector());
  }
}

TEST(CalibrationWindow, TipDatesWithTheirFields) {
  TWindow w(ctLeafNode);
  EXPECT_EQ(w.Dlg.windowTitle().toStdString(), "Z12: Tip Dates Editor - woodmouse.fas");
  EXPECT_TRUE(w.Dlg.Tabs->isTabVisible(0));
  EXPECT_EQ(w.Dlg.TaxonBox->count(), 15);
  w.Box->FocusOnNode(w.Box->FindNodeId("No305"));
  w.Dlg.Action("CalibrateSelectedNodeAction")->trigger();
  ASSERT_EQ(w.Dlg.TipList->count(), 1);
  EXPECT_EQ(w.Dlg.NameEdit->text().toStdString(), "No305-sample_time");
  QTest::keyClicks(w.Dlg.SampleTimeEdit, "0");
  EXPECT_TRUE(w.Dlg.SampleTimeError->isVisible());
  QTest::keyClicks(w.Dlg.SampleTimeEdit, ".5");
  EXPECT_FALSE(w.Dlg.SampleTimeError->isVisible());
  EXPECT_DOUBLE_EQ(w.Dlg.Editor().GetCalibrations().GetCalibration(0)->GetMinTime(), 0.5);
  QTest::keyClick(&w.Dlg, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(w.Dlg.TipList->count(), 2);
  EXPECT_TRUE(w.Dlg.TaxonBox->isEnabled());
  test::Shot(w.Dlg, "calibration_editor_tip_dates");
}

// "Extract Sample Times From Names" works in any editor (a Tree Explorer's
// too): the tip-date dialog opens over the editor's taxon names, on the
// position that reads them, and Save brings the dates in.
TEST(CalibrationWindow, SampleTimesAreExtractedFromTheNamesInAnyEditor) {
  TWindow w(ctLeafNode, "((V01-1998:1,V02-1999:1):1,(V03-2000:1,V04-2004:1):1);");
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TParseTipDatesForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    seen = true;
    EXPECT_EQ(form->StatusBar1->text().toStdString(), "Found 4 tip dates");
    test::Shot(*form, "calibration_editor_parse_tip_dates");
    QTest::mouseClick(form->SaveBtn, Qt::LeftButton);
  });
  w.Dlg.Action("ParseTipDatesAction")->trigger();
  ASSERT_TRUE(seen);
  ASSERT_EQ(w.Dlg.TipList->count(), 4) << (w.Dialogs.Shown().empty() ? "" : w.Dialogs.Shown().back().Msg);
  const TCalibrations& c = w.Dlg.Editor().GetCalibrations();
  for (int32_t i = 0; i < c.Count(); ++i)
    if (c.GetCalibration(i)->GetNodeName() == "V04-2004")
      EXPECT_NEAR(c.GetCalibration(i)->GetMinTime(), 2004 + 1.0 / 366, 1e-9);
  for (const auto& m : w.Dialogs.Shown()) EXPECT_EQ(m.Msg.find("not available"), std::string::npos) << m.Msg;
  // Cancel is no search that found nothing: no word, and the dates stay.
  const size_t said = w.Dialogs.Shown().size();
  QTimer::singleShot(0, [] {
    if (auto* form = qobject_cast<TParseTipDatesForm*>(QApplication::activeModalWidget())) form->reject();
  });
  w.Dlg.Action("ParseTipDatesAction")->trigger();
  EXPECT_EQ(w.Dialogs.Shown().size(), said) << w.Dialogs.Shown().back().Msg;
  EXPECT_EQ(w.Dlg.TipList->count(), 4);
  // The notice a wizard gives for dates it inferred.
  w.Dlg.Editor().WarnToCheckInferredTipDates();
  EXPECT_EQ(w.Dialogs.Shown().back().Msg, MsgCheckInferredTipDates);
}

TEST(CalibrationWindow, AnEmptyAssistantAddressDisablesItsCommand) {
  TScopedRecordingDialogs dialogs;
  TCalibrationDlg dlg;
  std::vector<std::string> opened;
  dlg.OpenUrl = [&](const std::string& U) { opened.push_back(U); };
  dlg.Action("AskAssistantAction")->trigger();
  EXPECT_EQ(opened.size(), 1u);
  dlg.SetAssistantAddress("");
  EXPECT_FALSE(dlg.Action("AskAssistantAction")->isEnabled());
}

TEST(CalibrationParams, TheFieldsAreCheckedBeforeAnythingChanges) {
  TCalibrationTime c;
  c.NodeA = "a";
  c.NodeB = "b";
  c.SetTreeViewFormNodeId(7);
  c.NeedsMRCA = false;
  struct TCase {
    TCalibrationCategory Category;
    const char *Min, *Max, *Mean, *Sd, *Problem;
  } cases[] = {
      {ccMinMaxTime, "5", "3", "", "", "The minimum time is above the maximum time"},
      {ccMinTimeOnly, "", "", "", "", "Please give the minimum time"},
      {ccMinMaxTime, "-1", "3", "", "", "Times and parameters must be numbers greater than zero"},
      {ccDensityNormal, "", "", "10", "", "Please give the mean and the standard deviation"},
      {ccFixedTime, "4", "", "", "", ""},
  };
  for (const auto& k : cases) {
    TCalibrationParams p = ParamsOf(c, k.Category);
    p.MinTime = k.Min;
    p.MaxTime = k.Max;
    p.Mean = k.Mean;
    p.StdDev = k.Sd;
    EXPECT_EQ(ApplyCalibrationParams(p, c), k.Problem);
  }
  EXPECT_EQ(c.GetMinTime(), 4);
  EXPECT_EQ(c.GetMaxTime(), 4);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The documented example lines of the calibration format, in a tree that
// holds their taxa.
constexpr char CalibrationLinesTree[] =
    "(((('Homo sapiens':1,'Pan troglodytes':1):2,(A:1.5,B:1.5):1.5):1,(seq1:3.5,C:3.5):0.5):1,OUT:5);";
constexpr char PrimatesLine[] =
    "!MRCA='Homo-Pan' TaxonA='Homo sapiens' TaxonB='Pan troglodytes' MinTime=6.00000000 MaxTime=8.00000000 "
    "calibrationName='primates';";
constexpr char DensityLine[] = "!MRCA='A-B' TaxonA='A' TaxonB='B' Distribution=normal mean=10.00000000 stddev=1.00000000;";
constexpr char TipDateLine[] = "!Taxon='seq1' Time=2,009.50000000";
constexpr char ImportError[] = "An error occurred while parsing calibration data: ";

// Files imported through the window's Import command, from a case table:
// the documented lines come in, export and save as they stand; a file the
// reader refuses, one naming a taxon not in the tree (the message names it),
// one mixing tip dates
// with node calibrations and one that cannot be read add nothing and say
// why.
TEST(CalibrationWindow, FilesImportedFromTheMenuAllOrNothingThenExportedAndSaved) {
  struct TImportCase {
    TCalibrationTarget Target;
    std::vector<std::string> Lines;  // empty: no file
    int Rows;
    std::vector<std::string> Exported;
    std::string Message;  // the start of the message shown ("": none)
    const char* Why;
  } cases[] = {
      // The density gets the name of its split.
      {ctInternalNode,
       {PrimatesLine, DensityLine},
       2,
       {PrimatesLine, std::string(DensityLine).insert(std::strlen(DensityLine) - 1, " calibrationName='A-B-split'")},
       "",
       "node calibrations"},
      // One tip date where every taxon needs one: added, but marked invalid.
      {ctLeafNode,
       {TipDateLine},
       1,
       {TipDateLine},
       "Problems were encountered when validating calibrations. Invalid sample time",
       "a tip date"},
      {ctInternalNode,
       {PrimatesLine, "!MRCA='x' TaxonA='A' TaxonB='A' MinTime=1 MaxTime=2;"},
       0,
       {},
       std::string(ImportError) + "TaxonB refers to the same name as Taxon A",
       "a line the reader refuses"},
      {ctInternalNode,
       {PrimatesLine, "!MRCA='x' TaxonA='Gorilla' TaxonB='A' MinTime=1 MaxTime=2;"},
       0,
       {},
       std::string(ImportError) + "Invalid taxon name 'Gorilla",
       "a taxon not in the tree"},
      {ctInternalNode, {PrimatesLine, TipDateLine}, 0, {}, ImportError, "tip dates with node calibrations"},
      {ctInternalNode, {}, 0, {}, ImportError, "no such file"},
  };
  test::TTempDir dir;
  for (const TImportCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TScopedRecordingFileDialogs files;
    TWindow w(c.Target, CalibrationLinesTree);
    const std::string file = dir / "import.txt";
    std::filesystem::remove(file);
    if (!c.Lines.empty()) {
      std::ofstream out(file);
      for (const std::string& l : c.Lines) out << l << "\n";
    }
    files.PushAnswer(file);
    w.Dlg.Action("LoadDataAction")->trigger();
    QListWidget* list = c.Target == ctLeafNode ? w.Dlg.TipList : w.Dlg.NodeList;
    EXPECT_EQ(list->count(), c.Rows);
    EXPECT_EQ(w.Dlg.Editor().GetNumCalibrations(), c.Rows);
    const auto shown = w.Dialogs.Shown();
    if (c.Message.empty()) {
      EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown.back().Msg);
    } else {
      ASSERT_FALSE(shown.empty());
      EXPECT_EQ(shown.back().Msg.rfind(c.Message, 0), 0u) << shown.back().Msg;
    }
    if (c.Rows == 0) {
      EXPECT_TRUE(w.Box->CalibratedNodeIndices.empty());
      continue;
    }
    // Exported and saved, the lines are the file's.
    std::vector<std::string> exported;
    w.Dlg.Editor().OpenTextPage = [&](const std::vector<std::string>& L, const std::string&) { exported = L; };
    w.Dlg.Action("ExportCalibrationDataAction")->trigger();
    EXPECT_EQ(exported, c.Exported);
    if (c.Target == ctLeafNode) {
      EXPECT_EQ(w.Dlg.SampleTimeEdit->text().toStdString(), "2009.50");
      continue;
    }
    EXPECT_EQ(w.Box->CalibratedNodeIndices.size(), 2u);
    test::Shot(w.Dlg, "calibration_editor_imported");
    w.Dlg.Editor().SetDisplayMode(cdmJustGeneratingCalibrations);
    int done = 0;
    w.Dlg.Editor().DoneCallBack = [&] { ++done; };
    const std::string saved = dir / "calibrations.txt";
    w.Dialogs.PushReply(mrYes);
    files.PushAnswer(saved);
    QTest::mouseClick(w.Dlg.OkButton, Qt::LeftButton);
    EXPECT_EQ(done, 1) << (w.Dialogs.Shown().empty() ? "" : w.Dialogs.Shown().back().Msg);
    TStringList back;
    back.LoadFromFile(saved);
    EXPECT_EQ(back.ToVector(), c.Exported);
  }
}

}  // namespace
}  // namespace zova
