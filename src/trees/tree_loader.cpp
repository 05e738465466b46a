#include "trees/tree_loader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/error_handling.h"
#include "common/private_files.h"
#include "platform/main_thread.h"
#include "platform/replace_file.h"
#include "trees/tree_list.h"

namespace zova {

std::mutex SaveNewickCS;

namespace {

std::atomic<uint64_t> NextSequence{1};

// What the writers share. Writers are self-freeing threads that nobody waits
// for, so one may still run while the program exits: the state is made once
// and never destroyed, so that a late writer finds it whole.
struct TExportState {
  std::map<std::string, uint64_t> LastSequence;  // guarded by SaveNewickCS: newest written or deleted per file
  std::mutex PendingLock;
  std::condition_variable PendingDone;
  int64_t PendingExports = 0;  // guarded by PendingLock
};

TExportState& ExportState() {
  static TExportState* const state = new TExportState;
  return *state;
}

void ExportEnded() {
  TExportState& s = ExportState();
  std::lock_guard<std::mutex> guard(s.PendingLock);
  --s.PendingExports;
  s.PendingDone.notify_all();
}

std::string FileKey(const std::string& FileName) {
  std::error_code ec;
  const auto p = std::filesystem::absolute(FileName, ec);
  return ec ? FileName : p.lexically_normal().string();
}

}  // namespace

TLoadTreeThread::TLoadTreeThread() : TZOVAThread(true) { FreeOnTerminate = true; }

TLoadTreeThread::~TLoadTreeThread() = default;

void TLoadTreeThread::Execute() { IsSuccess = LoadTree(); }

bool TLoadNewickTreeThread::LoadTree() {
  MessagesLog.Clear();
  std::error_code ec;
  if (!std::filesystem::exists(FileName, ec)) {
    MessagesLog.Add("The specified newick file does not exist: " + FileName);
    return false;
  }
  if (!FTreeList) {
    MessagesLog.Add("Error when loading the newick tree: no tree list to fill");
    return false;
  }
  try {
    if (FTreeList->ImportFromNewickFile(FileName, nullptr, false)) return true;
    MessagesLog.Add(FTreeList->ErrorMsg);
  } catch (const std::exception& e) {
    MessagesLog.Add(std::string("Error when loading the newick tree: ") + UserErrorText(e));
  }
  return false;
}

TNewickExportThread::TNewickExportThread(std::string NewickText, std::string FileName)
    : TZOVAThread(true),
      FNewickText(std::move(NewickText)),
      FFileName(std::move(FileName)),
      FSequence(NextSequence.fetch_add(1)) {
  FreeOnTerminate = true;
  TExportState& s = ExportState();
  std::lock_guard<std::mutex> guard(s.PendingLock);
  ++s.PendingExports;
}

void TNewickExportThread::Execute() {
  {
    std::lock_guard<std::mutex> guard(SaveNewickCS);
    uint64_t& last = ExportState().LastSequence[FileKey(FFileName)];
    if (FSequence > last) {
      last = FSequence;
      std::string error;
      ReplaceFileText(FFileName, FNewickText + '\n', error);  // a failed write is silent
    }
  }
}

// A writer counts as pending until it is freed (on the main thread, after
// Execute), so a wait leaves nothing behind for the program's end.
TNewickExportThread::~TNewickExportThread() { ExportEnded(); }

std::string NewickRecoveryFileName() { return GetPrivateOutputFile("Private/TreeEditor/recoveryFile.nwk"); }

void SaveNewickRecoveryFile(const std::string& NewickText, const std::string& FileName) {
  auto* thread = new TNewickExportThread(NewickText, FileName);
  try {
    thread->Start();
  } catch (...) {
    delete thread;  // never started: nothing will write
    throw;
  }
}

void DeleteRecoveryFile(const std::string& FileName) {
  std::lock_guard<std::mutex> guard(SaveNewickCS);
  try {
    // Writes requested before now must not bring the file back.
    ExportState().LastSequence[FileKey(FileName)] = NextSequence.fetch_add(1);
    std::error_code ec;
    if (std::filesystem::exists(FileName, ec)) std::filesystem::remove(FileName, ec);
  } catch (const std::exception&) {
  }
}

void WaitForNewickExports() {
  TExportState& s = ExportState();
  const bool onMainThread = MainThread().IsMainThread();
  std::unique_lock<std::mutex> lock(s.PendingLock);
  while (s.PendingExports != 0) {
    if (!onMainThread) {
      s.PendingDone.wait(lock);
      continue;
    }
    // The writers free themselves through the main thread: serve them.
    s.PendingDone.wait_for(lock, std::chrono::milliseconds(1));
    lock.unlock();
    MainThread().ProcessPendingWork();
    lock.lock();
  }
}

}  // namespace zova
