#include "analysis/progress/ui/progress_windows.h"

#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/ui/please_wait.h"
#include "analysis/progress/ui/runtime_progress_dlg.h"

namespace zova {

void InstallProgressWindows() {
  SetRuntimeProgressViewFactory(
      [](TRuntimeProgress& Owner) { return TRuntimeProgressViewPtr(new TRuntimeProgressDlg(Owner)); });
  SetPleaseWaitFactory([](bool NoGUI) -> std::unique_ptr<IPleaseWait> {
    if (NoGUI) return TPleaseWait::CreateWithoutGUI();
    return std::make_unique<TPleaseWait>();
  });
}

}  // namespace zova
