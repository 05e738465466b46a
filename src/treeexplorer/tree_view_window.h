#pragma once
// The Tree Explorer as the engine sees it. The display set-up of finished
// analyses, the main window's file opening and the session self-test reach
// the window (TTreeViewForm, a Qt window in ui/) only through this interface
// and make new windows through the installed factory; tests install a
// recorder instead.
//
// Ownership: a window made by the factory belongs to the platform (it frees
// itself when closed); its maker calls Release to free a window it never
// showed or no longer wants. Whatever is handed to a window through a
// unique_ptr belongs to the window from then on.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/result_forms.h"

namespace zova {

class TAnalysisInfo;
class TComputeParsimInfo;
class TLittleBootstrapsDivizezo;
class TTreeList;

// A workflow step that opened the window keeps it as a result form and
// observes it (platform/result_forms.h).
class ITreeViewWindow : public IResultForm, public IObservedForm {
 public:
  ~ITreeViewWindow() override = default;

  // ---- filling (exactly one of these, before Show) ----
  // Takes the descriptor with its trees, partitions, matrices and analyzer.
  virtual void SetData(std::unique_ptr<TAnalysisInfo> AnalysisInfo) = 0;
  // Takes a little-bootstraps time tree and shows it on the time-tree tab
  // (after SetData).
  virtual void SetLbsTimeTree(std::unique_ptr<TLittleBootstrapsDivizezo> /*TimeTree*/) {}
  // Takes the parsimony statistics of the trees (before SetData).
  virtual void SetComputeParsimInfo(std::unique_ptr<TComputeParsimInfo> Info) = 0;
  // Reads a Newick file into the original tree box; false when the box
  // refused it (the window then stays empty).
  virtual bool ImportNewickStandard(const std::string& FileName, bool IgnoreRoot) = 0;
  // Takes the list; false (with the message shown) when it could not be shown.
  virtual bool ImportTreeList(std::unique_ptr<TTreeList> List, bool AutoFit, const std::string& FileName) = 0;
  // Reads a tree session; false when it could not (the window has said why).
  virtual bool RetrieveSession(const std::string& FileName) = 0;

  // ---- showing and commands the set-up runs ----
  virtual void Show() = 0;
  virtual void AdjustTreeForBestFitToWindow(bool Refresh) = 0;
  virtual void RefreshCurrentTree() = 0;
  virtual void RefreshCaption() = 0;
  virtual void CheckComputeMPBLens() = 0;
  virtual void ActionAncStateShowAllExecute() = 0;
  virtual void ActionLinearizedExecute() = 0;
  virtual void ActionRootByOutgroupExecute() = 0;
  virtual void ActionTopologyExecute() = 0;
  // Turns the current tree's site-coverage labels on (the data-coverage
  // command of the window, with what it also turns off).
  virtual void ActionDataCoverageDisplayExecute() = 0;
  virtual void SetTitle(const std::string& Title) = 0;
  // The gene-duplication display of the current tree: its markers on, the
  // two "has" flags as given, no linearization.
  virtual void ShowGeneDupMarkers(bool /*HasGeneDups*/, bool /*HasSpeciations*/) {}
  // Roots the current tree on the branch above node Index (0-based, the
  // tree data's numbering).
  virtual void RootOnNode(int32_t /*Index*/) {}
  // Character states drawn at the tips only (true) or at every node.
  virtual void SetCharStateTipsOnly(bool /*Value*/) {}
  virtual void HideCaption() {}
  // Opens the ancestors panel on site ASite (1-based), the site a variant
  // query asked about.
  virtual void SetAncestralSiteNum(int64_t /*ASite*/) {}
  // Disables the "Export All Trees" command of the File menu.
  virtual void DisableExportAllTrees() = 0;
  // The window's open dialog for tree files; empty when cancelled.
  virtual std::string AskForTreeFile() = 0;

  // ---- sessions ----
  // False with the reason in ErrorMsg; the previous file of that name stays.
  virtual bool SaveSession(const std::string& FileName, std::string& ErrorMsg) = 0;

  // ---- life ----
  // IResultForm and IObservedForm: a window that cannot be shown again and
  // has no observers, unless the implementation says otherwise.
  bool IsStillOpen() const override { return true; }
  void BringUp() override {}
  void AddFormObserver(IFormObserver* /*Observer*/) override {}
  void RemoveFormObserver(IFormObserver* /*Observer*/) override {}
  virtual void SetFormIsClosing(bool Value) = 0;
  // Closes the window (it frees itself).
  virtual void Close() = 0;
  // Frees a window at once (one never shown, or given up).
  virtual void Release() = 0;
};

// Makes a new, empty Tree Explorer window; null when none can be made.
using TTreeViewWindowFactory = std::function<ITreeViewWindow*()>;
// Installs Factory (an empty one removes it); returns the previous one.
TTreeViewWindowFactory SetTreeViewWindowFactory(TTreeViewWindowFactory Factory);
// A factory is installed (the application's windows, or a test's).
bool TreeViewWindowsAvailable();
// A new window; raises EZovaError "The Tree Explorer is not available" when
// no factory is installed.
ITreeViewWindow* NewTreeViewWindow();

}  // namespace zova
