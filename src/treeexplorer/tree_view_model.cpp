// TTreeViewModel: construction, the current box, the descriptor and its
// engines, small queries.

#include "treeexplorer/tree_view_model.h"

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "data/otu_info.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_info_services.h"
#include "treedraw/custom_divizezo_box.h"
#include "treedraw/tree_box.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

TTreeViewModel::TTreeViewModel(TTreeBoxDrawing& Ori, TTreeBoxDrawing& Boot, TTreeBoxDrawing& Velocron)
    : OriTree(&Ori), BootTree(&Boot), VelocronTree(&Velocron), Tree(&Ori) {
  VelocronTree->IsLinearized = true;
}

TTreeViewModel::~TTreeViewModel() {
  // The boxes may outlive the model by a moment (widgets are freed by their
  // parent): nothing of the model may be called back from them.
  for (TTreeBoxDrawing* box : {OriTree, BootTree, VelocronTree}) {
    box->BLenFunc = nullptr;
    box->LinearizeFunc = nullptr;
  }
  // The descriptor's tree list went to the original box; the box frees it.
  if (FAnalysisInfo) FAnalysisInfo->SetMyProcessPack(nullptr);
}

bool TTreeViewModel::HoldsTrees(const TTreeBoxDrawing* Box) { return Box && Box->NoOfTrees() > 0; }

TTreeViewCloseOutcome TreeViewCloseOutcome(const TTreeViewCloseFacts& F) {
  if (F.SessionTest || F.CloseConfirmed) return TTreeViewCloseOutcome::Close;
  if (F.ComputingMPBLens) return TTreeViewCloseOutcome::RefuseWhileComputing;
  if (F.RootingWindow || F.SessionPromptShown || !F.HoldsTrees || F.SessionSaved) return TTreeViewCloseOutcome::Close;
  return TTreeViewCloseOutcome::AskToSave;
}

TCurrentBox TTreeViewModel::CurrentBoxKind() const {
  if (!Tree) return TCurrentBox::None;
  if (Tree == OriTree) return TCurrentBox::Ori;
  if (Tree == BootTree) return TCurrentBox::Boot;
  if (Tree == VelocronTree) return TCurrentBox::Velocron;
  return TCurrentBox::CustomDivizezo;
}

std::optional<TDistTreeDlgOption> TTreeViewModel::Kind() const {
  if (!FAnalysisInfo) return std::nullopt;
  return FAnalysisInfo->InitialUsrOperation;
}

void TTreeViewModel::SetAncStateData(std::unique_ptr<TComputeParsimInfo> Info) {
  FAncStateData = std::move(Info);
  FMPBLens.clear();  // lengths of other data
}

int32_t TTreeViewModel::NumTaxa() const {
  if (FAnalysisInfo && FAnalysisInfo->NoOfSeqs > 0) return FAnalysisInfo->NoOfSeqs;
  return Tree ? Tree->NoOfOTUs() : 0;
}

bool TTreeViewModel::ShowingStrictClockTree() const {
  return Tree == VelocronTree &&
         (DivizezoFlags.Contains(tttStrictClocksLocal) || DivizezoFlags.Contains(tttStrictClocksMain));
}

bool TTreeViewModel::PreserveOriginalTreeRoot() const {
  return FAnalysisInfo && FAnalysisInfo->MyTreePack && FAnalysisInfo->MyTreePack->DoesContain(ttUserTree) &&
         !FAnalysisInfo->MyTreePack->DoesContain(ttInferTree);
}

}  // namespace zova
