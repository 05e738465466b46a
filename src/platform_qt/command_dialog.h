#pragma once
// A dialog a command makes over its window for one prompt. The command owns
// it; but a window that goes while the dialog waits takes its children with
// it, so a dialog on the command's stack would be freed twice. This holds it
// by a guard and frees it at the end of the command only while it is still
// there. Ask Gone() after the prompt: the window took it. User-interface
// thread only.

#include <QPointer>
#include <utility>

namespace zova {

template <class TDialog>
class TCommandDialog {
 public:
  template <class... TArgs>
  explicit TCommandDialog(TArgs&&... Args) : FDialog(new TDialog(std::forward<TArgs>(Args)...)) {}
  ~TCommandDialog() { delete FDialog.data(); }
  TCommandDialog(const TCommandDialog&) = delete;
  TCommandDialog& operator=(const TCommandDialog&) = delete;

  TDialog* operator->() const { return FDialog.data(); }
  TDialog& operator*() const { return *FDialog; }
  TDialog* get() const { return FDialog.data(); }
  bool Gone() const { return FDialog.isNull(); }

 private:
  QPointer<TDialog> FDialog;
};

}  // namespace zova
