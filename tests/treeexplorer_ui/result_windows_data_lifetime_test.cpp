// Tree Explorer windows of every analysis kind keep the taxa they came from.
// A window is shown over taxa set up from an open data set as the launchers
// do it; then another data file is opened, or the data are closed, and each
// command that reads the window's taxa runs: it shows the window's own names,
// groups and species, and no message. Under AddressSanitizer a read of the
// freed data set is reported.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "divtime/ui/calibration_dlg.h"
#include "platform/recording_dialogs.h"
#include "results/matrix/display_matrix.h"
#include "results/ui/display_matrix_dlg.h"
#include "scratch_dir.h"
#include "tree_view_windows_cleanup.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/time_tree_run.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// The window's own taxa: group "own_a" or "own_b" by position, species
// "sp<name>"; the outgroup is OUT where a taxon has that name, else the
// first taxon.
std::string OwnGroup(int32_t I) { return I % 2 ? "own_b" : "own_a"; }

void OpenOwnData(const TStringList& Names, const TStringList* Seqs) {
  auto d = TD_InputSeqData::CreateWithoutGUI();
  d->SetIsNuc(true);
  const bool hasOut = Names.IndexOf("OUT") >= 0;
  for (int32_t i = 0; i < Names.Count(); ++i) {
    const bool outgroup = hasOut ? Names[i] == "OUT" : i == 0;
    TOtuInfo* t = d->AddTaxon(Names[i], Seqs ? (*Seqs)[i] : std::string("ACGTACGTAC"), OwnGroup(i));
    t->SetSpName("sp" + Names[i]);
    t->IsOutgroupMember = outgroup;
  }
  SetActiveSeqData(std::move(d));
}

// Another file: as many taxa, other names, groups and species.
void OpenOtherData(int32_t Count) {
  auto d = TD_InputSeqData::CreateWithoutGUI();
  d->SetIsNuc(true);
  for (int32_t i = 0; i < Count; ++i)
    d->AddTaxon("other" + std::to_string(i), "TTTTTTTTTT", "other_gp")->SetSpName("other_sp");
  SetActiveSeqData(std::move(d));
}

struct TWindowKind {
  const char* Name;
  std::function<std::unique_ptr<TAnalysisInfo>(TStringList& Seqs)> Make;
  std::function<void(std::unique_ptr<TAnalysisInfo>)> Show;
  bool SequencesFromRun = false;  // the data set holds the run's own sequences
  // The window asks whether to compute branch lengths (answered Yes).
  bool AsksForBranchLengths = false;
};

const std::vector<TWindowKind>& WindowKinds() {
  static const std::vector<TWindowKind> kinds = {
      {"neighbor-joining tree", [](TStringList&) { return test::NJResult(); }, ShowDistTree},
      {"bootstrap tree", [](TStringList&) { return test::NJBootResult(10); }, ShowDistBootTree},
      {"parsimony tree", [](TStringList&) { return test::MPResult(); }, ShowParsimTree, false, true},
      {"likelihood tree", [](TStringList& Seqs) { return test::MLResult(Seqs); }, ShowMLTree, true},
      {"time tree", [](TStringList&) { return test::BLensRun(); }, ShowVelocronBLenResults},
  };
  return kinds;
}

class ResultWindowsDataLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    FPreviousHost = SetDataHost(&Host);
    FPrevious = SetTreeViewWindowFactory([this]() -> ITreeViewWindow* {
      auto* w = new TTreeViewForm(nullptr, true);
      w->OpenTextPage = [this](const std::string& Title, const std::vector<std::string>& Lines) {
        Pages.emplace_back(Title, Lines);
      };
      Windows.push_back(w);
      return w;
    });
    SetGeneDupsWizardOpener(
        [this](TTreeViewForm&, std::unique_ptr<TAnalysisInfo> Info, bool) { GeneDupsInfo = std::move(Info); });
  }
  void TearDown() override {
    SetGeneDupsWizardOpener({});
    test::ReleaseOpenTreeViewWindows();
    SetTreeViewWindowFactory(std::move(FPrevious));
    FreeActiveSeqData();
    SetDataHost(FPreviousHost);
  }

  // The data change, as the main window makes it.
  void ChangeData(bool Close) {
    if (Close) {
      FreeActiveSeqData();
      Host.DataFileName = Host.DataTitle = "";
    } else {
      OpenOtherData(Names.Count());
      Host.DataFileName = "/data/other.zov";
      Host.DataTitle = "Other data";
    }
  }

  // The kind's window over taxa set up from its own data set.
  TTreeViewForm* ShowOver(const TWindowKind& Kind) {
    std::unique_ptr<TAnalysisInfo> info = Kind.Make(Seqs);
    Names = info->MyOtuNames;
    OpenOwnData(Names, Kind.SequencesFromRun ? &Seqs : nullptr);
    Host.DataFileName = "/data/own.zov";
    Host.DataTitle = "Own data";
    // The launchers name the run's data as they set the taxa up.
    info->DataFilename = Host.DataFileName;
    // The launchers set the taxa up before the run counts its sites.
    const int32_t sites = info->NoOfSites;
    info->SetupUsedOtuInfos(info->InitialUsrOperation);
    info->NoOfSites = sites;
    EXPECT_EQ(info->MyOtuNames.ToVector(), Names.ToVector());
    Windows.clear();
    if (Kind.AsksForBranchLengths) Dialogs_.PushReply(mrYes);
    Kind.Show(std::move(info));
    if (Windows.empty()) return nullptr;
    TTreeViewForm* w = Windows.back();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    if (Kind.AsksForBranchLengths) {
      EXPECT_EQ(Dialogs_.Shown().size(), 1u);
      Dialogs_.Clear();
      EXPECT_TRUE(QTest::qWaitFor([w] { return !w->IsComputingMPBLens(); }, 10000));
    }
    ExpectNoMessage("showing the window");
    return w;
  }

  void ExpectNoMessage(const std::string& Command) {
    for (const TRecordedDialog& d : Dialogs_.Shown()) ADD_FAILURE() << Command << ": " << d.Msg;
    Dialogs_.Clear();
  }

  TScopedRecordingDialogs Dialogs_;
  std::vector<TTreeViewForm*> Windows;
  std::vector<std::pair<std::string, std::vector<std::string>>> Pages;
  std::unique_ptr<TAnalysisInfo> GeneDupsInfo;
  TStringList Seqs, Names;
  TDefaultDataHost Host;

 private:
  TTreeViewWindowFactory FPrevious;
  IDataHost* FPreviousHost = nullptr;
};

TDisplayMatrixDlg* ShownMatrix() {
  TDisplayMatrixDlg* found = nullptr;
  for (QWidget* x : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<TDisplayMatrixDlg*>(x); m && m->isVisible()) found = m;
  return found;
}

// Each window kind, after another file is opened and after the data are
// closed, runs every command that reads its taxa: the pairwise distances
// (rows grouped by the window's own groups), recalibration, the
// gene-duplication search (the window's own species names), the group-name
// export, sorting by group, rooting on the outgroup, and a clone of the
// window (its own taxa again).
TEST_F(ResultWindowsDataLifetime, EveryCommandReadsTheWindowsOwnTaxaAfterTheDataChange) {
  for (const TWindowKind& kind : WindowKinds()) {
    for (const bool closed : {false, true}) {
      SCOPED_TRACE(std::string(kind.Name) + (closed ? ", data closed" : ", another file opened"));
      TTreeViewForm* w = ShowOver(kind);
      ASSERT_NE(w, nullptr);
      ChangeData(closed);
      // Shown again (after the calibration editor, say), it names its own data.
      w->hide();
      w->show();
      EXPECT_EQ(w->windowTitle().toStdString(), "Z12: Tree Explorer: (own.zov)");

      w->Action("ExportPairwiseDistancesAction")->trigger();
      ExpectNoMessage("Export Pairwise Distances");
      TDisplayMatrixDlg* matrix = ShownMatrix();
      ASSERT_NE(matrix, nullptr);
      ASSERT_NE(matrix->Data(), nullptr);
      EXPECT_EQ(matrix->Data()->FTitle, "Own data");
      for (int32_t i = 0; i < matrix->NumTaxa() && i < matrix->Data()->GpNames().Count(); ++i) {
        const std::string group = matrix->Data()->GetGpName(i);
        EXPECT_TRUE(group.empty() || group == "own_a" || group == "own_b") << group;
      }
      matrix->close();

      GeneDupsInfo.reset();
      w->Action("ActionLaunchGeneDupsSearch")->trigger();
      ExpectNoMessage("Find Gene Duplications");
      ASSERT_NE(GeneDupsInfo, nullptr);
      ASSERT_NE(GeneDupsInfo->MyOriTreeList, nullptr);
      const TTreeList& genes = *GeneDupsInfo->MyOriTreeList;
      for (int32_t i = 0; i < genes.NoOfOTUs(); ++i) EXPECT_EQ(genes.SpeciesName(i), "sp" + genes.GetOTUName(i));
      test::ReleaseOpenTreeViewWindows();  // the search took the window over
      w = ShowOver(kind);
      ASSERT_NE(w, nullptr);
      ChangeData(closed);

      // Quitting the recalibration shows the time tree again, where the
      // gene-duplication search above is not offered.
      if (QAction* a = w->Action("ActionRecalibrateDivizezo"); a->isEnabled()) {
        a->trigger();
        ExpectNoMessage("Recalibrate Divizezo");
        ASSERT_NE(w->CalibrationDlg(), nullptr);
        EXPECT_TRUE(w->CalibrationDlg()->isVisible());
        w->CalibrationDlg()->Action("CloseAction")->trigger();
        EXPECT_TRUE(w->isVisible());
      }

      Pages.clear();
      w->Action("ActionExportGpNames")->trigger();
      ExpectNoMessage("Export Group Names");
      ASSERT_EQ(Pages.size(), 1u);
      for (const std::string& line : Pages[0].second) EXPECT_EQ(line.find("other"), std::string::npos) << line;

      for (const char* command : {"SortTreeByGroup", "ActionRootByOutgroup"})
        if (QAction* a = w->Action(command); a->isEnabled()) {
          a->trigger();
          ExpectNoMessage(command);
        }

      TTreeViewForm* clone = w->CloneSession();
      ExpectNoMessage("Clone Session");
      ASSERT_NE(clone, nullptr);
      TStringList cloned;
      clone->OriTree->GetOTUNames(cloned);
      for (int32_t i = 0; i < cloned.Count(); ++i) EXPECT_GE(Names.IndexOf(cloned[i]), 0) << cloned[i];
      test::ReleaseOpenTreeViewWindows();
      FreeActiveSeqData();
    }
  }
}

}  // namespace
}  // namespace zova
