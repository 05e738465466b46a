// The divergence-time service's taxon records kept in the analysis
// descriptor: a taxon mapped in one calibration editor is in the
// descriptor's slot of that taxon (the descriptor orders its taxa unlike the
// tree), an editor opened later over the same analysis shows it again,
// clearing it empties the slot, and the taxa's species names reach the
// records of a node's look-up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "data/otu_info.h"
#include "divtime/calibration_editor.h"
#include "divtime/chronora_lookups.h"
#include "divtime/chronora_records.h"
#include "platform/recording_dialogs.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/calibration_descriptor.h"
#include "treeexplorer/calibration_tree.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

constexpr char CalibrationDescriptorTree[] = "(((Hsap:1,Ptro:1):1,Ggor:2):1,Mmus:3);";

// A descriptor over the tree's taxa in the opposite order; Ptro and Hsap
// have species names.
std::unique_ptr<TAnalysisInfo> CalibrationDescriptorInfo() {
  auto info = std::make_unique<TAnalysisInfo>();
  std::vector<std::unique_ptr<TOtuInfo>> taxa;
  for (const char* name : {"Mmus", "Ggor", "Ptro", "Hsap"}) {
    auto t = std::make_unique<TOtuInfo>();
    t->SetName(name);
    if (std::string(name) == "Ptro") t->SetSpName("Pan troglodytes");
    if (std::string(name) == "Hsap") t->SetSpName("Homo sapiens");
    taxa.push_back(std::move(t));
  }
  info->SetOwnedOtuInfos(std::move(taxa));
  return info;
}

struct TCalibrationDescriptorEditor {
  TTreeBoxDrawing Box{tttOriTree};
  TCalibrationTreeBox Tree{Box};
  TCalibrationEditor Editor;
  explicit TCalibrationDescriptorEditor(TAnalysisInfo* Info) {
    auto list = std::make_unique<TTreeList>();
    EXPECT_TRUE(list->ImportFromNewick(CalibrationDescriptorTree));
    EXPECT_TRUE(Box.SetTreeList(std::move(list), true));
    const TTreeList& l = *Box.GetTreeList();
    Editor.SetAnalysisTaxa(l.OTUNameList(), false);
    Editor.SetTreeData(*l.Items(0), l.OTUNameList());
    LendTreeToCalibrationEditor(Editor, &Tree);
    ConnectCalibrationEditorToAnalysis(Editor, Info);
  }
  ~TCalibrationDescriptorEditor() { LendTreeToCalibrationEditor(Editor, nullptr); }
  int32_t Leaf(const std::string& Name) const { return Editor.OtuNames().IndexOf(Name); }
  void Map(const std::string& Name, int32_t NcbiId, const std::string& ServiceName) {
    TChronoraTaxonData r;
    r.OtuIndex = Leaf(Name);
    r.OtuName = Name;
    r.NcbiId = NcbiId;
    r.ChronoraName = ServiceName;
    Editor.Chronora().UpdateChronoraTaxonData(r);
  }
};

TEST(CalibrationDescriptor, MappedTaxaAreKeptInTheAnalysisAndShownAgain) {
  TScopedRecordingDialogs dialogs;
  const auto info = CalibrationDescriptorInfo();
  {
    TCalibrationDescriptorEditor first(info.get());
    first.Map("Hsap", 9606, "Homo sapiens");
    first.Map("Ptro", 9598, "Pan troglodytes");
    first.Map("Mmus", 10090, "Mus musculus");
    // Slots in the descriptor's order: Mmus 0, Ggor 1, Ptro 2, Hsap 3.
    ASSERT_EQ(info->ChronoraTaxonDataCount(), 3);
    ASSERT_TRUE(AnalysisChronoraTaxonData(*info, 3));
    EXPECT_EQ(AnalysisChronoraTaxonData(*info, 3)->NcbiId, 9606);
    EXPECT_EQ(AnalysisChronoraTaxonData(*info, 3)->OtuIndex, 3);
    EXPECT_EQ(AnalysisChronoraTaxonData(*info, 0)->ChronoraName, "Mus musculus");
    EXPECT_FALSE(AnalysisChronoraTaxonData(*info, 1));

    // The look-up of the Hsap-Ptro node carries the taxa's species names.
    first.Box.FocusOnNode(first.Box.FindMRCA("Hsap", "Ptro"));
    const std::unique_ptr<TChronoraMap> map = first.Editor.Chronora().GetChronoraMapForFocusedNode();
    ASSERT_EQ(map->GetCount(), 2);
    for (int32_t i = 0; i < map->GetCount(); ++i) {
      const TChronoraTaxonData& r = *map->GetItems(i);
      EXPECT_EQ(r.SpeciesName, r.OtuName == "Hsap" ? "Homo sapiens" : "Pan troglodytes") << r.OtuName;
    }
  }
  // A later editor over the same analysis shows the names again, and a
  // cleared name leaves its slot.
  TCalibrationDescriptorEditor second(info.get());
  const TChronoraTaxonData* hsap = second.Editor.Chronora().TaxonData(second.Leaf("Hsap"));
  ASSERT_TRUE(hsap);
  EXPECT_EQ(hsap->NcbiId, 9606);
  EXPECT_EQ(second.Box.GetNode(second.Leaf("Hsap") + 1)->PrivateName, "<Homo sapiens>");
  EXPECT_EQ(second.Editor.Chronora().ChronoraTaxonDataCount(), 3);
  second.Box.FocusOnNode(second.Leaf("Mmus") + 1);
  second.Editor.Chronora().ClearNameMapActionExecute();
  EXPECT_FALSE(AnalysisChronoraTaxonData(*info, 0));
  EXPECT_EQ(info->ChronoraTaxonDataCount(), 2);
  // Disconnected, the editor no longer writes to the analysis.
  ConnectCalibrationEditorToAnalysis(second.Editor, nullptr);
  second.Editor.Chronora().ClearAllMappedNamesActionExecute();
  EXPECT_EQ(info->ChronoraTaxonDataCount(), 2);
  EXPECT_EQ(second.Editor.Chronora().ChronoraTaxonDataCount(), 0);
}

}  // namespace
}  // namespace zova
