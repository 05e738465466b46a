// The Tree Explorer's Ophrix command: the focused clade, checked, named and
// handed with the rooted tree and the active data's facts to the Ophrix
// settings window, which runs the analysis.

#include <memory>

#include "common/error_handling.h"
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

// The active alignment's facts and its FASTA writers. A writer holds the
// data from the launch until it has run, and refuses data closed meanwhile.
TQvlActiveData OphrixActiveData() {
  TQvlActiveData d;
  TD_InputSeqData* data = D_InputSeqData;
  if (!data) return d;
  // The pointer alone could be a set opened later at the freed one's address.
  const uint64_t serial = ActiveSeqDataSerial();
  d.Present = true;
  d.Sites = data->GetNoOfSites();
  d.Protein = data->GetIsAmino();
  d.Domains = data->GetNoOfDomains();
  d.Segments = [data, serial](int32_t Length) {
    return HoldSeqDataForQvlExport(data, serial, [Length](TD_InputSeqData* Data, const std::string& Folder,
                                                  const TNewLineProc& Line) {
      return ExportDataInSegmentsToFastaFiles(Data, Folder, Length, Line);
    });
  };
  d.DomainsExport = [data, serial] {
    return HoldSeqDataForQvlExport(data, serial, [](TD_InputSeqData* Data, const std::string& Folder,
                                            const TNewLineProc& Line) {
      return ExportActiveDomainsToFastaFiles(Data, Folder, Line);
    });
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
    dlg->SetActiveData(OphrixActiveData());
    dlg->show();
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Application error when running the Ophrix utility: ") + UserErrorText(E));
  }
}

}  // namespace zova
