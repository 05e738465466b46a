#pragma once
// The calibration editor's window over a woodmouse tree box lent to it, as a
// Tree Explorer lends it, shared by the window's tests; Shot photographs a
// window when ZOVA_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "divtime/ui/calibration_dlg.h"
#include "divtime/ui/calibration_params_dlg.h"
#include "platform/recording_dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/calibration_tree.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "zova_test_paths.h"

namespace zova::test {

inline void Shot(QWidget& W, const std::string& Name) {
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  if (!dir) return;
  QTest::qWait(200);
  W.grab().save(QString::fromStdString(std::string(dir) + "/" + Name + ".png"));
}

inline std::string Woodmouse() {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/treeexplorer/woodmouse_iqtree.treefile");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window with a woodmouse tree box (or another tree) lent to it, as a
// Tree Explorer lends it.
struct TCalibrationWindow {
  TScopedRecordingDialogs Dialogs;
  TCalibrationDlg Dlg;
  TTreeBox* Box = new TTreeBox(nullptr, tttOriTree);
  TCalibrationTreeBox Tree{*Box};
  std::vector<std::string> Saved;
  explicit TCalibrationWindow(TCalibrationTarget Target = ctInternalNode, const std::string& Newick = Woodmouse()) {
    auto list = std::make_unique<TTreeList>();
    EXPECT_TRUE(list->ImportFromNewick(Newick));
    EXPECT_TRUE(Box->SetTreeList(std::move(list), true));
    Box->SetPixelsPerOTU(24);
    Dlg.SetCalibrationType(Target);
    TCalibrationEditor& e = Dlg.Editor();
    e.CurrentYear = 2020;
    const TTreeList& l = *Box->GetTreeList();
    e.SetAnalysisTaxa(l.OTUNameList(), false);
    e.SetTreeData(*l.Items(0), l.OTUNameList());
    Dlg.PlaceTree(Box);
    LendTreeToCalibrationEditor(e, &Tree);
    e.SaveChangesCallBack = [this](TCalibrations& C) {
      for (int32_t i = 0; i < C.Count(); ++i)
        if (C.GetCalibration(i)->IsSelected) Saved.push_back(C.GetCalibration(i)->AsString());
    };
    Dlg.SetFileName("/data/woodmouse.fas");
    Dlg.show();
    Box->Refresh();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Dlg));
    // The shortcuts act in the active window.
    Dlg.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Dlg));
  }
  ~TCalibrationWindow() {
    Dlg.TakeTree();
    delete Box;
  }
  int32_t Mrca(const char* A, const char* B) const { return Box->FindMRCA(A, B); }
  void Focus(int32_t Node) {
    Box->FocusOnNode(Node);
    Dlg.Editor().FocusedNodeChanged(Node);
  }
  // The parameters dialog answers with P (its checks applied).
  void Answer(TCalibrationParams P) {
    Dlg.Editor().ParamsPrompt = [P](TCalibrationTime& C, TCalibrationCategory) {
      return ApplyCalibrationParams(P, C).empty();
    };
  }
};

}  // namespace zova::test
