#pragma once
// The workers that read the active sequence data set without locks (data
// exports, identity grouping). While one runs, taxa, groups, genes, domains
// and sites must not be edited: the explorer's editing commands wait until
// none runs. A worker registers when its work starts and unregisters when
// it ends (TSeqDataWorkerScope); the count is safe from any thread.

#include <cstdint>

namespace zova {

void RegisterSeqDataWorker();
void UnregisterSeqDataWorker();
int32_t RunningSeqDataWorkers();
// On the user-interface thread: serves the workers' synchronised calls until
// none runs.
void WaitForSeqDataWorkers();

// Registers a worker for the life of the scope.
struct TSeqDataWorkerScope {
  TSeqDataWorkerScope() { RegisterSeqDataWorker(); }
  ~TSeqDataWorkerScope() { UnregisterSeqDataWorker(); }
  TSeqDataWorkerScope(const TSeqDataWorkerScope&) = delete;
  TSeqDataWorkerScope& operator=(const TSeqDataWorkerScope&) = delete;
};

}  // namespace zova
