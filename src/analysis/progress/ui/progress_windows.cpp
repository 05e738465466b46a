#include "analysis/progress/ui/progress_windows.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/ui/please_wait.h"
#include "analysis/progress/ui/runtime_progress_dlg.h"
#include "platform/data_change_hold.h"
#include "platform_qt/window_order.h"

namespace zova {

void InstallProgressWindows() {
  // A progress window stays in front of the window its run was started
  // from: the window order follows the activations from now on.
  InstallWindowOrder();
  SetRuntimeProgressViewFactory(
      [](TRuntimeProgress& Owner) { return TRuntimeProgressViewPtr(new TRuntimeProgressDlg(Owner)); });
  SetPleaseWaitFactory([](bool NoGUI) -> std::unique_ptr<IPleaseWait> {
    if (NoGUI) return TPleaseWait::CreateWithoutGUI();
    return std::make_unique<TPleaseWait>();
  });
}

namespace {

QDialog* OpenOwnedDialog(const QWidget& Window) {
  for (QDialog* dialog : Window.findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
    if (dialog->isVisible()) return dialog;
  return nullptr;
}

}  // namespace

bool OwnsOpenDialog(const QWidget& Window) { return OpenOwnedDialog(Window) != nullptr; }

void DeleteAfterOwnedDialogs(QWidget* Window) {
  if (!Window) return;
  Window->hide();
  QDialog* open = OpenOwnedDialog(*Window);
  if (!open) {
    Window->deleteLater();
    return;
  }
  // A box of the message dialogs lives on its caller's stack and is
  // destroyed once its event loop has returned: the window goes after that,
  // from the loop the caller returns to. The timer dies with the window
  // when the window goes first (its children are destroyed with it).
  QPointer<QWidget> window(Window);
  QObject::connect(open, &QObject::destroyed, Window, [window] {
    if (window)
      QTimer::singleShot(0, window.data(),
                         [window, Hold = TDataChangeHold()] { DeleteAfterOwnedDialogs(window.data()); });
  });
}

}  // namespace zova
