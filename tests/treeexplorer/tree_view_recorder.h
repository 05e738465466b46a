/*
 * Stands between the engine and a test: the engine asks the installed factory for a window and
 * drives it through ITreeViewWindow, while the test reads the same object afterwards. Calls keeps
 * the order of the logged calls, and the other fields keep what was handed over or the last state
 * set. Answers are plain fields, so a test sets them before the engine asks, through Prepare when
 * the window does not exist yet.
 */
#pragma once
// A Tree Explorer stand-in for the tests of the engine: records every call it
// gets, keeps what it is handed, and answers the import and session calls
// from its settings. TScopedTreeViewRecorderFactory installs a factory that
// makes such windows and keeps them for inspection.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_info_services.h"
#include "treeexplorer/tree_view_window.h"
#include "trees/tree_list.h"

namespace zova::test {

class TTreeViewRecorder : public ITreeViewWindow {
 public:
  void SetData(std::unique_ptr<TAnalysisInfo> Info) override {
    Calls.push_back("SetData");
    AnalysisInfo = std::move(Info);
  }
  void SetComputeParsimInfo(std::unique_ptr<TComputeParsimInfo> Info) override {
    Calls.push_back("SetComputeParsimInfo");
    ParsimInfo = std::move(Info);
  }
  bool ImportNewickStandard(const std::string& FileName, bool IgnoreRoot) override {
    // The arguments become part of the entry: "a.nwk" with IgnoreRoot set logs
    // "ImportNewickStandard a.nwk unrooted".
    Calls.push_back("ImportNewickStandard " + FileName + (IgnoreRoot ? " unrooted" : ""));
    return ImportSucceeds;
  }
  bool ImportTreeList(std::unique_ptr<TTreeList> List, bool AutoFit, const std::string& FileName) override {
    Calls.push_back("ImportTreeList " + FileName + (AutoFit ? " fit" : ""));
    // The list is kept even when ImportSucceeds is false, so a test can look at a refused import
    // too.
    TreeList = std::move(List);
    return ImportSucceeds;
  }
  bool RetrieveSession(const std::string& FileName) override {
    Calls.push_back("RetrieveSession " + FileName);
    return SessionSucceeds;
  }
  void Show() override {
    Calls.push_back("Show");
    Shown = true;
  }
  void AdjustTreeForBestFitToWindow(bool Refresh) override { Calls.push_back(Refresh ? "Fit refresh" : "Fit"); }
  void RefreshCurrentTree() override { Calls.push_back("RefreshCurrentTree"); }
  void RefreshCaption() override { Calls.push_back("RefreshCaption"); }
  void CheckComputeMPBLens() override { Calls.push_back("CheckComputeMPBLens"); }
  void ActionAncStateShowAllExecute() override { Calls.push_back("AncStateShowAll"); }
  void ActionLinearizedExecute() override { Calls.push_back("Linearized"); }
  void ActionRootByOutgroupExecute() override { Calls.push_back("RootByOutgroup"); }
  void ActionTopologyExecute() override { Calls.push_back("Topology"); }
  void ActionDataCoverageDisplayExecute() override { Calls.push_back("DataCoverage"); }
  void ShowGeneDupMarkers(bool HasGeneDups, bool HasSpeciations) override {
    Calls.push_back(std::string("GeneDupMarkers") + (HasGeneDups ? " dups" : "") + (HasSpeciations ? " specs" : ""));
  }
  void RootOnNode(int32_t Index) override { Calls.push_back("RootOnNode " + std::to_string(Index)); }
  void SetCharStateTipsOnly(bool Value) override { Calls.push_back(Value ? "TipsOnly" : "AllNodes"); }
  void HideCaption() override { Calls.push_back("HideCaption"); }
  void SetTitle(const std::string& Title) override { this->Title = Title; }
  void DisableExportAllTrees() override { Calls.push_back("DisableExportAllTrees"); }
  std::string AskForTreeFile() override {
    Calls.push_back("AskForTreeFile");
    return ChosenFile;
  }
  // Writes no file itself. SavedFile is set before the hook runs, and ErrorMsg is touched only
  // when SaveSucceeds is false.
  bool SaveSession(const std::string& FileName, std::string& ErrorMsg) override {
    Calls.push_back("SaveSession");
    SavedFile = FileName;
    if (OnSaveSession) OnSaveSession(FileName);
    if (!SaveSucceeds) ErrorMsg = "disk full";
    return SaveSucceeds;
  }
  void SetFormIsClosing(bool Value) override { Closing = Value; }
  // Logs the request and nothing more: IsStillOpen stays true and no observer is told, unlike
  // CloseByUser.
  void Close() override { Calls.push_back("Close"); }
  // Sets a flag instead of destroying the object, which its owner still holds, so it can be
  // inspected after its release.
  void Release() override { Released = true; }
  void SetAncestralSiteNum(int64_t ASite) override { Calls.push_back("AncestralSite " + std::to_string(ASite)); }
  bool IsStillOpen() const override { return !Closing; }
  void BringUp() override { ++BroughtUp; }
  void AddFormObserver(IFormObserver* Observer) override {
    // An observer added twice is held once, so CloseByUser tells it once.
    if (std::find(Observers.begin(), Observers.end(), Observer) == Observers.end()) Observers.push_back(Observer);
  }
  void RemoveFormObserver(IFormObserver* Observer) override { std::erase(Observers, Observer); }
  // What the window does when the user closes it: its observers forget it.
  void CloseByUser() {
    // Set before the observers are told, so one that asks IsStillOpen from its callback gets
    // false.
    Closing = true;
    // The loop runs over a copy because an observer may call RemoveFormObserver from its callback,
    // and erasing from the list being walked would invalidate the iterators.
    const std::vector<IFormObserver*> Told = Observers;
    Observers.clear();
    for (IFormObserver* o : Told) o->RemoveResultsForm(this);
  }

  // Compares whole entries: "ImportTreeList" does not match "ImportTreeList a.nwk fit".
  bool Has(const std::string& Call) const {
    for (const auto& c : Calls)
      if (c == Call) return true;
    return false;
  }

  std::vector<std::string> Calls;
  std::unique_ptr<TAnalysisInfo> AnalysisInfo;
  std::unique_ptr<TComputeParsimInfo> ParsimInfo;
  std::unique_ptr<TTreeList> TreeList;
  std::string Title;
  std::string ChosenFile;
  std::string SavedFile;
  // Looks at the session file while it is being saved.
  std::function<void(const std::string&)> OnSaveSession;
  bool ImportSucceeds = true;
  bool SessionSucceeds = true;
  bool SaveSucceeds = true;
  bool Shown = false;
  bool Closing = false;
  bool Released = false;
  int BroughtUp = 0;
  // Not owned; an observer must outlive its registration here.
  std::vector<IFormObserver*> Observers;
};

// Installs a factory of recorders while it lives; Windows holds them all.
class TScopedTreeViewRecorderFactory {
 public:
  TScopedTreeViewRecorderFactory() {
    // The lambda captures this, so the factory must not stay installed beyond this object's life.
    FPrevious = SetTreeViewWindowFactory([this] {
      Windows.push_back(std::make_unique<TTreeViewRecorder>());
      // Runs after the window is stored, so Last() already names it, and before the engine gets
      // the pointer.
      if (Prepare) Prepare(*Windows.back());
      return Windows.back().get();
    });
  }
  // Puts the earlier factory back before the members, Windows among them, are destroyed. Nested
  // scopes must therefore end in reverse order.
  ~TScopedTreeViewRecorderFactory() { SetTreeViewWindowFactory(std::move(FPrevious)); }
  // Needs at least one window made; back() on an empty vector is undefined.
  TTreeViewRecorder& Last() { return *Windows.back(); }

  // Owns the recorders, so the raw pointers given to the engine end with this scope. Growth of the
  // vector moves the unique_ptrs, not the windows, and earlier pointers stay valid.
  std::vector<std::unique_ptr<TTreeViewRecorder>> Windows;
  std::function<void(TTreeViewRecorder&)> Prepare;

 private:
  TTreeViewWindowFactory FPrevious;
};

}  // namespace zova::test
