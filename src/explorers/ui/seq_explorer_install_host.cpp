/*
 * Carries out the steps of installing new data through the explorer's functions and dialogs, and
 * holds the chosen genetic code as a pair of name and table. A flag links the steps: creating or
 * freeing the explorer clears it, initialising sets it from the result, and the view-state step
 * shows the window only when it is set. The steps therefore run in the order create, initialise,
 * view state.
 */
#include "explorers/ui/seq_explorer_install_host.h"

#include "common/error_handling.h"
#include "common/zova_switches.h"
#include "explorers/ui/genetic_code_dlg.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/zova_info_form.h"

namespace zova {

TSeqExplorerInstallHost::TSeqExplorerInstallHost(std::function<QWidget*()> Owner) : FOwner(std::move(Owner)) {
  // The standard code until a table is named or chosen.
  const TGeneticCodeChoice codes;
  FCodeName = codes.GetCodeTableName();
  FCodeTable = codes.GetCodeTable();
}

void TSeqExplorerInstallHost::CreateTaxaGpsDlg() { zova::CreateTaxaGpsDlg(Owner()); }

void TSeqExplorerInstallHost::CreateSeqDataExplorerViewState() {
  FExplorerInitialized = false;
  zova::CreateSeqDataExplorerViewState();
}

void TSeqExplorerInstallHost::CreateSeqDataExplorer(const std::string& Caption) {
  FExplorerInitialized = false;
  CreateSeqDataExplorerWindow(Owner(), Caption);
}

void TSeqExplorerInstallHost::InitializeSeqDataExplorer() {
  FExplorerInitialized = V_SeqDataExplorer && V_SeqDataExplorer->Initialize();
}

void TSeqExplorerInstallHost::InitializeSeqDataExplorerViewState() {
  zova::InitializeSeqDataExplorerViewState();
  if (TaxaGpsDlg) TaxaGpsDlg->Initialize();
  // The pointer is tested again because the flag alone does not prove that the window still
  // exists; with IsPrototyper set it is not shown.
  if (FExplorerInitialized && V_SeqDataExplorer && !IsPrototyper) V_SeqDataExplorer->show();
}

void TSeqExplorerInstallHost::FreeSeqDataExplorers() {
  FExplorerInitialized = false;
  zova::FreeSeqDataExplorers();
}

void TSeqExplorerInstallHost::ShowLargeDataInfo(const std::string& Text) {
  // The information window stays in the tray while the explorers are off.
  ShowZovaInfo(Owner(), Text);
}

void TSeqExplorerInstallHost::RepaintMainWindow() {
  if (QWidget* owner = Owner()) owner->update();
}

// A name that throws leaves the former code in place, since both fields are assigned only after a
// local choice has accepted the name.
bool TSeqExplorerInstallHost::SetCodeTableName(const std::string& Name, std::string& ErrorMessage) {
  try {
    TGeneticCodeChoice codes;
    codes.SetCodeTableName(Name);
    FCodeName = codes.GetCodeTableName();
    FCodeTable = codes.GetCodeTable();
    return true;
  } catch (const std::exception& e) {
    ErrorMessage = UserErrorText(e);
    return false;
  }
}

bool TSeqExplorerInstallHost::ShowGeneticCodeDialog() {
  TCommandDialog<TSelectGeneticCodeDlg> dialog(Owner());
  try {
    dialog->SetCodeTableName(FCodeName);
  } catch (const std::exception&) {
    // A name the list no longer has: the dialog starts at its first table.
  }
  const bool ok = RunCodeDialogHook ? RunCodeDialogHook(*dialog) : dialog.Answered();
  // The dialog can be gone when its run returns, so this test must come before it is read;
  // cancelling keeps the former code.
  if (!ok || dialog.Gone()) return false;
  FCodeName = dialog->GetCodeTableName();
  FCodeTable = dialog->GetCodeTable();
  return true;
}

}  // namespace zova
