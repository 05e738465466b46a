#pragma once
// Data of the model-selection tests: the likelihood module's alignments and
// trees (tests/fixtures/likelihood/tree) and the simulated alignments of
// tests/fixtures/mlanalysis (make_simulated.R), and a progress object that
// records what reaches it.

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/zova_thread.h"
#include "data/data_services.h"
#include "likelihood/tree_fixtures.h"

namespace zova::mltest {

struct TData {
  test::TAlignment Aln;
  std::unique_ptr<TTreeData> Tree;
  std::string Newick;  // the tree's file
};

// Name: "woodmouse", "laurasiatherian" (likelihood fixtures) or
// "sim_hky_g" (simulated on sim_tree.nwk), "sim_wag_g" (on sim_aa_tree.nwk).
inline TData LoadData(const std::string& Name) {
  const bool Simulated = Name.starts_with("sim_");
  const std::string Prefix = Simulated ? "../../mlanalysis/" : "";
  TData d;
  d.Aln = test::ReadFasta(Prefix + Name + ".fasta");
  const std::string Tree =
      !Simulated ? Name + ".nwk" : Prefix + (Name == "sim_wag_g" ? "sim_aa_tree.nwk" : "sim_tree.nwk");
  d.Tree = test::ReadTree(Tree, d.Aln.Names);
  std::ifstream In(test::TreeFixturePath(Tree));
  std::getline(In, d.Newick, '\0');
  return d;
}

// Keeps the cancellables registered with it; Stop() does what the window's
// Stop button does to them.
class TStoppableProgress : public IRuntimeProgress {
 public:
  void SetProgress(int32_t) override {}
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    std::lock_guard<std::mutex> Guard(Lock);
    Rows.push_back(Name + "=" + Value);
  }
  // Stop is answered when StopWhen says so for the row.
  bool ProgressAndStatusCheckCancel(int32_t, const std::string& Name, const std::string& Text) override {
    std::lock_guard<std::mutex> Guard(Lock);
    Rows.push_back(Name + "=" + Text);
    return StopWhen && StopWhen(Name, Text);
  }
  void SetAnalysisInfo(TAnalysisInfo* Info, TProgressDataSizesFunc = {}) override { FInfo = Info; }
  TAnalysisInfo* GetAnalysisInfo() const override { return FInfo; }
  bool HasRow(const std::string& Row) {
    std::lock_guard<std::mutex> Guard(Lock);
    return std::find(Rows.begin(), Rows.end(), Row) != Rows.end();
  }
  void Show() override {}
  void Hide() override { Hidden = true; }
  bool GetIsVisible() const override { return !Hidden; }
  void SetThread(TZOVAThread* T) override {
    std::lock_guard<std::mutex> Guard(Lock);
    Thread = T;
  }
  TZOVAThread* GetThread() const override { return Thread; }
  void RegisterCancellable(TCancellable* Object) override {
    std::lock_guard<std::mutex> Guard(Lock);
    if (std::find(Registered.begin(), Registered.end(), Object) == Registered.end()) Registered.push_back(Object);
    ++Registrations;
  }
  void UnregisterCancellable(TCancellable* Object) override {
    std::lock_guard<std::mutex> Guard(Lock);
    Registered.erase(std::remove(Registered.begin(), Registered.end(), Object), Registered.end());
  }
  // Terminates the registered thread and cancels every registered object,
  // the last registered first.
  void Stop() {
    std::lock_guard<std::mutex> Guard(Lock);
    if (Thread) Thread->Terminate();
    for (auto it = Registered.rbegin(); it != Registered.rend(); ++it) (*it)->SetCancelled(true);
    Registered.clear();
  }
  size_t RegisteredCount() {
    std::lock_guard<std::mutex> Guard(Lock);
    return Registered.size();
  }

  std::mutex Lock;
  std::vector<std::string> Rows;
  std::vector<TCancellable*> Registered;
  // Read by the test while workers register.
  std::atomic<int32_t> Registrations{0};
  TZOVAThread* Thread = nullptr;
  std::function<bool(const std::string& Name, const std::string& Text)> StopWhen;
  bool Hidden = false;

 private:
  TAnalysisInfo* FInfo = nullptr;
};

}  // namespace zova::mltest
