/*
 * InstallDistData turns a list of taxa and a distance matrix into the active data set and opens an
 * explorer on it, and ExplorerTest undoes that after each test. The data, the explorer and the
 * editor window are program-wide, so TearDown has to release them before the next test starts.
 * While a test runs, recorders stand in for message and file dialogs, and LastMessage reads back
 * what was shown.
 */
#pragma once
// Distance data for the explorer window tests: a small data set installed as
// the active one, with its explorer and Taxa/Groups dialog made as the
// distance reader makes them.

#include <gtest/gtest.h>

#include <QApplication>

#include "data/input_dist_data.h"
#include "data/otu_info.h"
#include "editor/ui/editor_form.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/inner_form.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova::test {

struct TDistTaxon {
  std::string Name;
  std::string Group;
};

// Matrix needs a row for every taxon, because row i is read with the taxon's index. Ids run 0, 1,
// 2 in list order.
inline void InstallDistData(const std::vector<TDistTaxon>& Taxa, const std::vector<std::vector<double>>& Matrix) {
  auto infos = std::make_unique<TAllOtuInfo>();
  infos->SetNoOfOtus(static_cast<int32_t>(Taxa.size()));
  std::vector<PArrayOfDouble> rows;
  for (size_t i = 0; i < Taxa.size(); ++i) {
    auto otu = std::make_unique<TOtuInfo>();
    otu->Id = static_cast<int32_t>(i);
    otu->SetName(Taxa[i].Name);
    otu->SetGpName(Taxa[i].Group);
    otu->IsUsed = true;
    infos->SetOtuInfo(static_cast<int32_t>(i), std::move(otu));
    rows.emplace_back(Matrix[i].begin(), Matrix[i].end());
  }
  auto data = std::make_unique<TD_InputDistdata>();
  data->SetOtuInfos(std::move(infos), std::move(rows));
  CreateTaxaGpsDlg(nullptr);
  CreateDistDataExplorerViewState();
  CreateDistDataExplorerWindow(nullptr, "Z12: Distance Data Explorer (test.zov)");
  data->Initialize();
  data->GetOtuInfos()->IsDirty = false;
  // The explorer's initialization takes no argument, so the data must already be the active set
  // when it runs.
  SetActiveDistData(std::move(data));
  InitializeDistDataExplorer();
}

class ExplorerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeDistDataExplorers();
    FreeActiveDistData();
    if (EditorForm) {
      // No page may still count as modified when the form that holds it is deleted.
      for (int32_t i = 0; i < EditorForm->PageCount(); ++i) EditorForm->Page(i)->SetModified(false);
      delete EditorForm.data();
    }
    QApplication::processEvents();
  }
  // Four taxa in two groups; one missing distance.
  void InstallSmall() {
    // The missing value stands at [1][3] and [3][1], the pair Rattus and Pan, so the matrix stays
    // symmetric.
    const double m = InvalidDistValue;
    InstallDistData({{"Mus musculus", "rodents"}, {"Rattus", "rodents"}, {"Homo", "primates"}, {"Pan", "primates"}},
                    {{0, 0.1, 0.5, 0.52}, {0.1, 0, 0.55, m}, {0.5, 0.55, 0, 0.02}, {0.52, m, 0.02, 0}});
  }
  // The last message shown; "" when none was.
  std::string LastMessage() const {
    const auto shown = Dialogs.Shown();
    return shown.empty() ? std::string() : shown.back().Msg;
  }
  TScopedRecordingDialogs Dialogs;
  TScopedRecordingFileDialogs Files;
  TTempDir Dir;
};

}  // namespace zova::test
