// The main window's tree editor: Edit/Draw Tree opens the user-tree editor
// as topology editor over the names of the active data.

#include <filesystem>

#include "app/zova_form.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "treeexplorer/ui/tree_input_form.h"

namespace zova {

namespace {

TStringList ActiveDataNames() {
  TStringList Names;
  if (D_InputSeqData) {
    if (auto List = D_InputSeqData->GetTaxaNamesList()) Names.Assign(*List);
  } else if (D_InputDistData && D_InputDistData->GetOtuInfos()) {
    for (const auto& Info : D_InputDistData->GetOtuInfos()->Items()) Names.Add(Info->GetName());
  }
  return Names;
}

}  // namespace

void TZovaForm::EditTreeActionExecute() {
  try {
    auto* Form = new TTreeInputForm(this);
    Form->setWindowFlag(Qt::Window);
    Form->setAttribute(Qt::WA_DeleteOnClose);
    Form->SetShowAsTopologyEditor(true);
    Form->SetActiveDataNames(ActiveDataNames());
    std::error_code ec;
    if (!FDataFileName.empty() && std::filesystem::is_regular_file(FDataFileName, ec))
      Form->SetDataFileName(FDataFileName);
    AddWindowToTray(Form, true);
    Form->show();
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error occurred when opening the tree editor: ", e);
  }
}

}  // namespace zova
