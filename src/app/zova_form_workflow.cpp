// TZovaForm: workflow mode opens the workflow editor and its catalogue. The
// data active before the mode began step aside while the mode's template
// data serve the steps' settings, and come back when the mode ends.
#include "app/zova_form.h"
#include "common/file_utils.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/data_export.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/seq_data_explorer.h"
#include "workflow/ui/workflow_form.h"

namespace zova {

// The active data with what the main window and the explorers show of them.
struct TZovaForm::TSetAsideData {
  std::shared_ptr<TD_InputSeqData> Seq;
  std::unique_ptr<TSeqExplorerView> SeqView;
  std::unique_ptr<TD_InputDistdata> Dist;
  std::unique_ptr<TDistExplorerView> DistView;
  std::string FileName, Title, Description, CodeTable, CodeTableName;
  TSnTokenCode DataType = snNoToken;
  bool ExplorersDisabled = false;
  bool SessionHandled = false;
  // What the user changed in the explorer and has not saved yet.
  bool SubsetChanged = false;
  bool ViewChanged = false;
};

void TZovaForm::TSetAsideDataDeleter::operator()(TSetAsideData* Data) const { delete Data; }

void TZovaForm::OpenWorkflowEditor() {
  TWorkflowForm* Editor = GetWorkflowForm(this);
  Editor->SetSequenceDataType(FDataType == snCoding ? snNucleotide : FDataType,
                              FDataType == snCoding || FProtoCoding);
  // Executing runs the analyses for real: the main window leaves workflow mode.
  Editor->OnSetGuiRunMode = [this] {
    if (IsPrototyper) {
      ZovaRunMode = zrmGui;
      IsPrototyper = false;
      EnableMenusForActiveDataType();
      EnableMenusForRunMode();
    }
  };
  Editor->OnClosing = [this] { return EndWorkflowSession(); };
  Editor->ShowCratell();
}

void TZovaForm::BeginWorkflowSession() {
  if (FWorkflowSession) return;
  FWorkflowSession = true;
  // Template data of the prototyper are no one's work; the user's data are kept.
  if (IsPrototyper || !HasActiveData()) return;
  TSetAsideDataPtr aside(new TSetAsideData);
  if (D_InputSeqData) aside->SeqView = std::make_unique<TSeqExplorerView>(CurrentSeqExplorerView(*D_InputSeqData));
  if (D_InputDistData) aside->DistView = std::make_unique<TDistExplorerView>(D_InputDistData->ViewState());
  aside->SubsetChanged = HasDataSubsetChanged();
  aside->ViewChanged = HasDataViewChanged();
  // The explorers view the active set: they go, and are made again for it.
  FreeSeqDataExplorers();
  FreeDistDataExplorers();
  // Workers still reading the set hold shares of their own.
  aside->Seq = TakeActiveSeqData();
  aside->Dist.reset(D_InputDistData);
  D_InputDistData = nullptr;
  aside->FileName = FDataFileName;
  aside->Title = FDataTitle;
  aside->Description = FDataDescription;
  aside->CodeTable = FCodeTable;
  aside->CodeTableName = FCodeTableName;
  aside->DataType = FDataType;
  aside->ExplorersDisabled = FExplorersDisabled;
  aside->SessionHandled = FDataSessionHandled;
  FDataBeforeWorkflow = std::move(aside);
  FDataExplorerButton = nullptr;
  FDataTitle.clear();
  FDataDescription.clear();
  FDataType = snNoToken;
  SetDataFile("");
  SetExplorersDisabledForLargeData(false);
  FDataSessionHandled = false;
  EnableMenusForActiveDataType();
  UpdateDataInfo();
}

bool TZovaForm::EndWorkflowSession() {
  if (!FWorkflowSession) return true;
  // What the mode made active (its template, a run's input) goes; choices
  // made in it since are offered for saving first.
  if (HasActiveData()) {
    if (!IsPrototyper && !OfferToSaveChanges()) return false;
    ClearData();
  }
  FWorkflowSession = false;
  ZovaRunMode = zrmGui;
  IsPrototyper = false;
  if (TSetAsideDataPtr aside = std::move(FDataBeforeWorkflow)) {
    const std::string name = ExtractFileName(aside->FileName);
    if (aside->Seq) {
      RestoreActiveSeqData(std::move(aside->Seq));
      RestoreSeqDataExplorer(this, *aside->SeqView,
                             VER_ZOVA_WIN_CAPTION_PREFIX() + ": Sequence Data Explorer (" + name + ")");
    }
    if (aside->Dist) {
      SetActiveDistData(std::move(aside->Dist));
      RestoreDistDataExplorer(this, *aside->DistView,
                              VER_ZOVA_WIN_CAPTION_PREFIX() + ": Distance Data Explorer (" + name + ")");
    }
    FDataTitle = aside->Title;
    FDataDescription = aside->Description;
    FCodeTable = aside->CodeTable;
    FCodeTableName = aside->CodeTableName;
    FDataType = aside->DataType;
    SetDataFile(aside->FileName);
    SetExplorersDisabledForLargeData(aside->ExplorersDisabled);
    FDataSessionHandled = aside->SessionHandled;
    // The remade explorer takes its restored view as unchanged; the user's
    // unsaved choices are still to be offered for saving.
    if (VS_SeqDataExplorer) {
      VS_SeqDataExplorer->SubsetChanged = aside->SubsetChanged;
      VS_SeqDataExplorer->ViewChanged = aside->ViewChanged;
    }
    if (VS_DistDataExplorer) {
      VS_DistDataExplorer->SubsetChanged = aside->SubsetChanged;
      VS_DistDataExplorer->ViewChanged = aside->ViewChanged;
    }
  }
  EnableMenusForActiveDataType();
  EnableMenusForRunMode();
  UpdateDataInfo();
  return true;
}

bool TZovaForm::CloseWorkflowEditorForQuit() {
  if (!FWorkflowSession) return true;
  if (QWidget* editor = FindWorkflowForm(); editor && editor->isVisible()) return editor->close();
  return EndWorkflowSession();
}

bool TZovaForm::WorkflowStepsMayGo() {
  // The editor keeps its workflow while hidden, but not past the program.
  TWorkflowForm* editor = FindWorkflowForm();
  return !editor || editor->ConfirmQuit();
}

}  // namespace zova
