/*
 * Hands out analysis summaries through one process-wide factory guarded by FactoryLock, falling
 * back to TBasicAnalysisSummary while none is installed.
 */
#include "analysis/analysis_summary.h"

#include <algorithm>
#include <mutex>

namespace zova {

namespace {
std::mutex FactoryLock;
TAnalysisSummaryFactory& InstalledFactory() {
  static TAnalysisSummaryFactory f;
  return f;
}
}  // namespace

void TBasicAnalysisSummary::AddMessage(const std::string& Text) {
  if (std::find(Messages.begin(), Messages.end(), Text) == Messages.end()) Messages.push_back(Text);
}

std::unique_ptr<IAnalysisSummary> CreateAnalysisSummary() {
  TAnalysisSummaryFactory f;
  {
    // Only the copy is made under the lock; f runs after its release, so a factory may itself call
    // SetAnalysisSummaryFactory without deadlock.
    std::lock_guard Guard(FactoryLock);
    f = InstalledFactory();
  }
  if (f) return f();
  return std::make_unique<TBasicAnalysisSummary>();
}

TAnalysisSummaryFactory SetAnalysisSummaryFactory(TAnalysisSummaryFactory Factory) {
  std::lock_guard Guard(FactoryLock);
  std::swap(InstalledFactory(), Factory);
  return Factory;
}

}  // namespace zova
