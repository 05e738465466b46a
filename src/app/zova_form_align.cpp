// TZovaForm: what the Alignment Explorer needs of the main window, and the
// explorer installed as the opener of alignment files and the target of
// web imports.
#include "alignment/alignment_file_opener.h"
#include "alignment/handoff.h"
#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/align_explorer_hooks.h"
#include "alignment/ui/clustal_progress_dlg.h"
#include "app/zova_form.h"
#include "browser/html_options.h"
#include "traces/ui/trace_edit_form.h"

namespace zova {

namespace {

// The explorer's Edit Sequencer File opens the trace in a viewer of its own.
class TTraceViewerOpener final : public ITraceEditorOpener {
 public:
  std::optional<std::string> OpenFileInNewTraceEditorWindow(const std::string& FileName) override {
    TTraceEditForm* w = zova::OpenFileInNewTraceEditorWindow(FileName);
    if (!w) return std::nullopt;
    w->show();
    return w->ShownFile();
  }
};

}  // namespace

void TZovaForm::InstallAlignmentExplorer() {
  SetSequenceImportTarget(&AlignExplorerImportTarget());
  SetAlignmentExplorerOpener(&AlignExplorerWindowOpener());
  InstallClustalWProgressWindows();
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
  static TTraceViewerOpener traceViewer;
  SetTraceEditorOpener(&traceViewer);
}

}  // namespace zova
