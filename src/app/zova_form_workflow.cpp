// TZovaForm: workflow mode opens the workflow editor and its catalogue.
#include "app/zova_form.h"
#include "common/zova_switches.h"
#include "workflow/ui/workflow_form.h"

namespace zova {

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
  Editor->ShowCratell();
}

}  // namespace zova
