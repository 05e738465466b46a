#include "explorers/ui/explorer_modal.h"

namespace zova {

TModalRunner& ExplorerModalRunner() {
  static TModalRunner runner = [](QDialog& Dialog) { return Dialog.exec(); };
  return runner;
}

}  // namespace zova
