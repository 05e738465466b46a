/*
 * Holds the one replaceable runner for modal dialogs, which defaults to CommandDialogResult.
 */
#include "explorers/ui/explorer_modal.h"

#include "platform_qt/command_dialog.h"

namespace zova {

TModalRunner& ExplorerModalRunner() {
  static TModalRunner runner = [](QDialog& Dialog) { return CommandDialogResult(Dialog); };
  return runner;
}

}  // namespace zova
