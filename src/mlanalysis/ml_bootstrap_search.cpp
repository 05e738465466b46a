#include "common/errors.h"
#include "mlanalysis/ml_bootstrap_thread.h"

namespace zova {

bool TBootstrapMLThread::SearchTree(bool /*IsReplicate*/) {
  throw EZovaError("The ML tree search is not available in this build");
}

}  // namespace zova
