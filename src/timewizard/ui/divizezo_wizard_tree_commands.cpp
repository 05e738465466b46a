// The calibration editor's tree view commands while the wizard drives it:
// the wizard lends the editor a plain tree box, not a Tree Explorer, so the
// commands act on that box, as on a Tree Explorer's lent tree.

#include "divtime/ui/calibration_dlg.h"
#include "timewizard/ui/divizezo_wizard_form.h"
#include "treeexplorer/ui/calibration_tree_commands.h"

namespace zova {

void TDiviZezoWizardForm::RunCalibrationTreeCommand(const std::string& Command) {
  if (FCalibrationTree && FCalibrationDlg)
    zova::RunCalibrationTreeCommand(*FCalibrationTree, *FCalibrationDlg->TreePanel, Command);
}

void TDiviZezoWizardForm::FitCalibrationTree() {
  if (FCalibrationTree && FCalibrationDlg) FitCalibrationTreeToPanel(*FCalibrationTree, *FCalibrationDlg->TreePanel);
}

}  // namespace zova
