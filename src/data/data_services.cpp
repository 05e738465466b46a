/*
 * Keeps three hooks through which upper layers plug in the wait dialog, the data host and the
 * event pump, and falls back to silent behaviour while none is installed. The hooks sit in
 * function-local statics built on first use, so one can be installed during static initialisation
 * elsewhere. One mutex guards the three. The factory and the pump are copied under it and run
 * after its release, so they may call back in here without a deadlock. The explorer pointers are
 * plain globals outside that lock.
 */
#include "data/data_services.h"

#include <mutex>

#include "platform/data_change_hold.h"
#include "platform/main_thread.h"

namespace zova {

TSeqDataExplorerState* VS_SeqDataExplorer = nullptr;
TDistDataExplorerState* VS_DistDataExplorer = nullptr;

namespace {

std::mutex& HooksLock() {
  static std::mutex lock;
  return lock;
}

TPleaseWaitFactory& WaitFactory() {
  static TPleaseWaitFactory factory;
  return factory;
}

TDefaultDataHost& DefaultHost() {
  static TDefaultDataHost host;
  return host;
}

IDataHost*& InstalledHost() {
  static IDataHost* host = nullptr;
  return host;
}

std::function<void()>& EventsPump() {
  static std::function<void()> pump;
  return pump;
}

}  // namespace

std::unique_ptr<IPleaseWait> CreatePleaseWait(bool NoGUI) {
  TPleaseWaitFactory factory;
  {
    std::lock_guard<std::mutex> guard(HooksLock());
    factory = WaitFactory();
  }
  if (factory) {
    if (auto dialog = factory(NoGUI)) return dialog;
  }
  return std::make_unique<TSilentPleaseWait>();
}

TPleaseWaitFactory SetPleaseWaitFactory(TPleaseWaitFactory Factory) {
  std::lock_guard<std::mutex> guard(HooksLock());
  TPleaseWaitFactory previous = std::move(WaitFactory());
  WaitFactory() = std::move(Factory);
  return previous;
}

IDataHost& DataHost() {
  std::lock_guard<std::mutex> guard(HooksLock());
  IDataHost* host = InstalledHost();
  return host ? *host : DefaultHost();
}

IDataHost* SetDataHost(IDataHost* Impl) {
  std::lock_guard<std::mutex> guard(HooksLock());
  IDataHost* previous = InstalledHost();
  InstalledHost() = Impl;
  return previous;
}

void ProcessPendingEvents() {
  std::function<void()> pump;
  {
    std::lock_guard<std::mutex> guard(HooksLock());
    pump = EventsPump();
  }
  if (!pump) return;
  // The events come in the middle of the caller's work (a file half read):
  // a change of the data nobody asked for waits until that work is done.
  if (MainThread().IsMainThread()) {
    const TDataChangeHold hold;
    pump();
  } else {
    pump();
  }
}

void SetPendingEventsPump(std::function<void()> Pump) {
  std::lock_guard<std::mutex> guard(HooksLock());
  EventsPump() = std::move(Pump);
}

}  // namespace zova
