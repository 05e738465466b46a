#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace zova {

bool TBootstrapMLThread::SearchTree(bool IsReplicate) {
  // A replicate search reports to the progress window through the sub-task
  // callback; the search of the original data through the analyzer's window.
  return MLTreeAnalyzer->SearchMLTree(true, IsReplicate, IsReplicate ? ProgressDlg() : nullptr);
}

}  // namespace zova
