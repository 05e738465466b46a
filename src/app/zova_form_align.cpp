// TZovaForm: the roads into the Alignment Explorer and what the explorer
// needs of the main window.
#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/align_explorer_hooks.h"
#include "app/zova_form.h"
#include "browser/html_options.h"
#include "common/errors.h"
#include "formats/open_data_file.h"

namespace zova {

void TZovaForm::InstallAlignmentExplorer() {
  SetSequenceImportTarget(&AlignExplorerImportTarget());
  TAlignExplorerHooks& h = AlignExplorerHooks();
  h.MainWindow = [] { return static_cast<QWidget*>(ZovaForm); };
  h.PromptCloseCurrentlyActive = [] {
    if (ZovaForm) ZovaForm->PromptCloseCurrentlyActive();
  };
  h.HasActiveData = [] { return ZovaForm && ZovaForm->HasActiveData(); };
  h.OpenAsActiveData = [](const std::string& FileName) {
    return ZovaForm && ZovaForm->OpenAsActiveData(FileName, true, {});
  };
  h.AddFileNameToStatusBar = [](const std::string& FileName) {
    if (ZovaForm) ZovaForm->AddFileNameToStatusBar(FileName);
  };
}

bool TZovaForm::OpenInAlignmentExplorer(const std::string& FileName) {
  if (ShowAlignmentFromFile(FileName)) return true;
  return false;
}

bool TZovaForm::OpenAlignmentSessionAsData(const std::string& FileName) {
  TAlignEditMainForm* form = FindAlignmentEditorWindow(false);
  if (!form) throw EZovaError(MsgAlignmentEditorUnavailable);
  return form->OpenSessionForAnalysis(FileName);
}

}  // namespace zova
