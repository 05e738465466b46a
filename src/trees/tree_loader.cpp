#include "trees/tree_loader.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/private_files.h"
#include "trees/tree_list.h"

namespace zova {

std::mutex SaveNewickCS;

namespace {

std::atomic<uint64_t> NextSequence{1};
// Guarded by SaveNewickCS: the newest sequence written to (or deleted from) each file.
std::map<std::string, uint64_t>& LastSequence() {
  static std::map<std::string, uint64_t> last;
  return last;
}

std::mutex PendingLock;
std::condition_variable PendingDone;
int64_t PendingExports = 0;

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
    MessagesLog.Add(std::string("Error when loading the newick tree: ") + e.what());
  }
  return false;
}

TNewickExportThread::TNewickExportThread(std::string NewickText, std::string FileName)
    : TZOVAThread(true),
      FNewickText(std::move(NewickText)),
      FFileName(std::move(FileName)),
      FSequence(NextSequence.fetch_add(1)) {
  FreeOnTerminate = true;
  std::lock_guard<std::mutex> guard(PendingLock);
  ++PendingExports;
}

void TNewickExportThread::Execute() {
  {
    std::lock_guard<std::mutex> guard(SaveNewickCS);
    uint64_t& last = LastSequence()[FileKey(FFileName)];
    if (FSequence > last) {
      last = FSequence;
      std::ofstream f(FFileName, std::ios::binary | std::ios::trunc);
      if (f) f << FNewickText << '\n';  // a failed write is silent
    }
  }
  std::lock_guard<std::mutex> guard(PendingLock);
  --PendingExports;
  PendingDone.notify_all();
}

std::string NewickRecoveryFileName() { return GetPrivateOutputFile("Private/TreeEditor/recoveryFile.nwk"); }

void SaveNewickRecoveryFile(const std::string& NewickText, const std::string& FileName) {
  auto* thread = new TNewickExportThread(NewickText, FileName);
  try {
    thread->Start();
  } catch (...) {
    delete thread;  // never started: nothing will write
    std::lock_guard<std::mutex> guard(PendingLock);
    --PendingExports;
    PendingDone.notify_all();
    throw;
  }
}

void DeleteRecoveryFile(const std::string& FileName) {
  std::lock_guard<std::mutex> guard(SaveNewickCS);
  try {
    // Writes requested before now must not bring the file back.
    LastSequence()[FileKey(FileName)] = NextSequence.fetch_add(1);
    std::error_code ec;
    if (std::filesystem::exists(FileName, ec)) std::filesystem::remove(FileName, ec);
  } catch (const std::exception&) {
  }
}

void WaitForNewickExports() {
  std::unique_lock<std::mutex> lock(PendingLock);
  PendingDone.wait(lock, [] { return PendingExports == 0; });
}

}  // namespace zova
