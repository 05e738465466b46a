#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace zova {

bool TBootstrapMLThread::SearchTree(TMLTreeAnalyzer& A, bool IsReplicate) {
  // A replicate search reports to the progress window through the sub-task
  // callback; the search of the original data through the analyzer's window.
  return IsReplicate ? A.SearchMLTree(true, true, ProgressDlg(), 1) : A.SearchMLTree(true, false, nullptr);
}

}  // namespace zova
