// The display of an imputation of missing bases: the tree with its states
// at the tips and the imputation table written where the user asks. (Its own
// file: the table writer's font styles and the tree drawing's share names.)
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "platform/recording_dialogs.h"
#include "results/result_recorders.h"
#include "results/tables/output_prompt.h"
#include "scratch_dir.h"
#include "table_writer/excel_write.h"
#include "treeexplorer/ml_result_fixture.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/tree_view_recorder.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using test::TScopedTreeViewRecorderFactory;

TEST(AnalysisTreeDisplays, AnImputationTreeShowsTipStatesAndWritesItsTableWhereAsked) {
  struct TCase {
    TExportType Kind;
    int32_t Pages;
    bool File;
  };
  test::TTempDir dir;
  for (const TCase& c : {TCase{EXnone, 0, false}, TCase{EXtext, 1, false}, TCase{EXcsvSave, 0, true}}) {
    TStringList seqs;
    auto info = test::MLResult(seqs, true);
    info->InitialUsrOperation = dtdoVIMP;
    info->MyTreePack->AddType(ttAncState);
    info->MyOriTreeList->SetIsRooted(true);
    auto table = std::make_unique<TExcelWrite>("VIMP");
    table->Add(TCellValue(std::string("Site")));
    table->Add(TCellValue(std::string("Imputed")));
    table->WriteLine();
    const std::string file = (dir.Path() / "vimp.csv").string();
    TOutputPromptFunc previous = SetOutputPrompt([&](std::string& FileName, bool, TExportType, const TExportTypeSet&) {
      FileName = file;
      return c.Kind;
    });
    TScopedTreeViewRecorderFactory windows;
    TScopedRecordingDialogs dialogs;
    test::TRecordingResultDisplay display;
    ShowVimpResults(std::move(info), std::move(table));
    SetOutputPrompt(previous);
    ASSERT_EQ(windows.Windows.size(), 1u);
    auto& w = windows.Last();
    EXPECT_TRUE(w.Has("TipsOnly"));
    EXPECT_TRUE(w.Has("AncStateShowAll"));
    EXPECT_FALSE(w.AnalysisInfo->MyOriTreeList->isRooted());
    ASSERT_EQ(static_cast<int32_t>(display.TextPages.size()), c.Pages);
    if (c.Pages) EXPECT_EQ(display.TextPages[0].Title, "VIMP Results");
    EXPECT_EQ(std::filesystem::exists(file), c.File);
    EXPECT_TRUE(dialogs.Shown().empty());
  }
}

}  // namespace
}  // namespace zova
