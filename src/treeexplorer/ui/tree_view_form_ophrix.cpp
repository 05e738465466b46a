// The Tree Explorer's Ophrix command: the focused clade, checked, named and
// handed with the rooted tree and the facts of the window's own data (its
// descriptor's taxa, not the data open now) to the Ophrix settings window,
// which runs the analysis.

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_info.h"
#include "common/error_handling.h"
#include "common/string_list.h"
#include "data/input_seq_data.h"
#include "explorers/seq_data_export_thread.h"
#include "links/ui/qvl_options_dlg.h"
#include "platform/dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ui/tree_view_form.h"

namespace zova {

namespace {

// Why the focus cannot be an Ophrix target; "" when it can.
std::string OphrixFocusRefusal(const TTreeBox& T) {
  if (T.FocusedIndex() < 1 || !(T.NodeFocused() || T.BranchFocused()))
    return "No node in the tree is selected. Please select a node before launching Ophrix.";
  if (T.FocusedIndex() <= T.NoOfOTUs())
    return "The Ophrix analysis is only available for internal nodes. It cannot be applied to tip nodes in the tree. "
           "Please select in internal node to launch Ophrix.";
  if (T.IsFocusedOnRoot())
    return "Ophrix cannot be applied to the root node in the tree. Please selected an internal node that is not the "
           "root before launching Ophrix.";
  const TpNode n = T.GetNode(T.FocusedIndex());
  if (!n || n->Size < 3)
    return "The Ophrix analysis requires a clade with at least 3 tips. Please select an internal node with at least 3 "
           "tips before launching Ophrix.";
  if (T.FocusedOnOutgroup()) return "The Ophrix analysis cannot be applied to an outgroup.";
  return {};
}

// The alignment of the window's own analysis: its taxa, in analysis order,
// with all their sites, kept by the settings window's writers.
struct TOphrixAlignment {
  std::vector<std::pair<std::string, std::string>> Taxa;
  bool Protein = false;
};

bool OphrixDataIsProtein(const TAnalysisInfo& Info) {
  try {
    return Info.isAminoAcid();
  } catch (const std::exception&) {
    // A descriptor without its option packs still has its characters to tell.
    for (const TOtuInfo* otu : Info.MyUsedOtuInfos)
      if (const char* seq = otu ? otu->GetSequence() : nullptr)
        for (const char* c = seq; *c && c - seq < 1000; ++c)
          if (std::strchr("EFIJLOPQXZefijlopqxz", *c)) return true;
    return false;
  }
}

// Writes the FASTA files of Alignment as the data explorers write them, from
// a data set of its own (never the one open now).
bool ExportOphrixSegments(const TOphrixAlignment& Alignment, int32_t Length, const std::string& Folder,
                          const TNewLineProc& Line) {
  std::shared_ptr<TD_InputSeqData> data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(!Alignment.Protein);
  data->SetIsAmino(Alignment.Protein);
  for (const auto& [name, seq] : Alignment.Taxa) data->AddTaxon(name, seq);
  data->Initialize();
  return ExportDataInSegmentsToFastaFiles(std::move(data), Folder, Length, Line);
}

// The facts of the window's own data and the writers of its FASTA files;
// absent when the window has no sequences of its own (a tree from a file or
// a session). Its descriptor keeps no genes or domains: none are offered.
TQvlActiveData OphrixWindowData(const TAnalysisInfo* Info) {
  TQvlActiveData d;
  if (!Info || Info->MyUsedOtuInfos.empty()) return d;
  const TStringList seqs = Info->SequencesToStringList();
  if (seqs.Count() != static_cast<int32_t>(Info->MyUsedOtuInfos.size()) || seqs[0].empty()) return d;
  auto alignment = std::make_shared<TOphrixAlignment>();
  for (int32_t i = 0; i < seqs.Count(); ++i)
    alignment->Taxa.emplace_back(Info->MyUsedOtuInfos[static_cast<size_t>(i)]->GetName(), seqs[i]);
  alignment->Protein = OphrixDataIsProtein(*Info);
  d.Present = true;
  d.Sites = static_cast<int32_t>(seqs[0].size());
  d.Protein = alignment->Protein;
  d.Domains = 0;
  d.Segments = [alignment](int32_t Length) -> TQvlFastaExporter {
    return [alignment, Length](const std::string& Folder, const TNewLineProc& Line) {
      return ExportOphrixSegments(*alignment, Length, Folder, Line);
    };
  };
  return d;
}

}  // namespace

void TTreeViewForm::OphrixActionExecute() {
  TTreeBox* t = Tree();
  if (const std::string refusal = OphrixFocusRefusal(*t); !refusal.empty()) {
    Dialogs().ShowMessage(refusal);
    return;
  }
  if (!t->IsRooted &&
      Dialogs().QuestionDlg("Verify Tree Rooting",
                            "Ophrix results depend on correct rooting of the tree. Continue with the tree rooted as is "
                            "or root the tree as needed before using Ophrix.",
                            TMsgDlgType::mtInformation, {{"Launch Ophrix", mrYes}, {"Root the Tree", mrCancel}},
                            0) != mrYes) {
    Dialogs().ShowMessage(
        "The rooting tool has been activated. Please click a branch or node to root the tree on. Press the \"ESC\" key "
        "to deactivate the rooting tool.");
    t->ClearFocus();
    RootOnBranchAction();
    return;
  }
  try {
    const int32_t node = t->FocusedIndex();
    const int32_t tips = t->GetNode(node)->Size;
    const std::string former = t->GetInternalNodeLabel(node);
    std::string name = t->GetNodeLabelForFocusedNode(true);
    if (name.empty()) name = "OPHRIXTARGETNODE";
    // The tree goes out with the target carrying its name, then the node gets its own back.
    t->SetInternalNodeLabel(node, name);
    std::string newick = t->GetRootedNewickTreeNoBcl();
    t->SetInternalNodeLabel(node, former);
    for (char& c : newick)
      if (c == ' ') c = '_';
    delete QvlOptionsDlg();
    auto* dlg = new TQvlOptionsDlg(this);
    dlg->setWindowFlag(Qt::Window);
    dlg->SetIsOphrix(true);
    dlg->CladeSize = tips;
    dlg->NumTaxaInTree = t->NoOfOTUs();
    dlg->SetNewickString(newick, tips);
    dlg->TargetNodeName = name;
    dlg->SetNumTaxaInTargetClade(tips);
    dlg->SetActiveData(OphrixWindowData(FModel->AnalysisInfo()));
    dlg->show();
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Application error when running the Ophrix utility: ") + UserErrorText(E));
  }
}

}  // namespace zova
