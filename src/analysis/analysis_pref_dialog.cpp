/*
 * Holds two program-wide hooks, the installed dialog and the factory for private ones, both
 * guarded by one mutex. When a hook is empty, a dialog without a window takes its place. Such a
 * dialog runs InitSettings, then one action, then FormClose, and answers with the action's result.
 */
#include "analysis/analysis_pref_dialog.h"

#include <mutex>

#include "analysis/analysis_prefs.h"

namespace zova {

namespace {

std::mutex DialogHooksLock;
IAnalysisPrefDialog* InstalledPrefDlg = nullptr;

TAnalysisPrefDialogFactory& InstalledFactory() {
  static TAnalysisPrefDialogFactory Factory;
  return Factory;
}

}  // namespace

IAnalysisPrefDialog* GetAnalysisPrefDlg() {
  std::lock_guard Guard(DialogHooksLock);
  return InstalledPrefDlg;
}

void SetAnalysisPrefDlg(IAnalysisPrefDialog* Dialog) {
  std::lock_guard Guard(DialogHooksLock);
  InstalledPrefDlg = Dialog;
}

IAnalysisPrefDialog& ProgramAnalysisPrefDlg() {
  if (IAnalysisPrefDialog* Installed = GetAnalysisPrefDlg()) return *Installed;
  // Made once and then shared, so options and show count carry over between calls until a dialog
  // is installed.
  static THeadlessAnalysisPrefDialog Headless;
  return Headless;
}

std::unique_ptr<IAnalysisPrefDialog> CreateAnalysisPrefDialog() {
  TAnalysisPrefDialogFactory Factory;
  {
    // The factory is copied under the lock but called after its release: std::mutex is not
    // recursive, so a factory that used these hooks would deadlock.
    std::lock_guard Guard(DialogHooksLock);
    Factory = InstalledFactory();
  }
  if (Factory) return Factory();
  return std::make_unique<THeadlessAnalysisPrefDialog>();
}

TAnalysisPrefDialogFactory SetAnalysisPrefDialogFactory(TAnalysisPrefDialogFactory Factory) {
  std::lock_guard Guard(DialogHooksLock);
  std::swap(InstalledFactory(), Factory);
  return Factory;
}

THeadlessAnalysisPrefDialog::THeadlessAnalysisPrefDialog(std::string SettingsFile, TScript Script)
    : FPrefs(std::make_unique<TAnalysisPrefs>(std::move(SettingsFile))), FScript(std::move(Script)) {}

// Defined here because unique_ptr needs the complete TAnalysisPrefs to delete it.
THeadlessAnalysisPrefDialog::~THeadlessAnalysisPrefDialog() = default;

TModalResult THeadlessAnalysisPrefDialog::ShowModal() {
  ++FShowCount;
  FPrefs->InitSettings();
  const TModalResult Result = FScript ? FScript(*FPrefs) : FPrefs->OkBtnClick();
  FPrefs->FormClose();
  return Result;
}

TModalResult RunOkWithoutUser(TAnalysisPrefs& Prefs) {
  Prefs.InitSettings();
  const TModalResult Result = Prefs.OkBtnClick();
  Prefs.FormClose();
  return Result;
}

TModalResult RunSaveSettingsWithoutUser(TAnalysisPrefs& Prefs) {
  Prefs.InitSettings();
  const TModalResult Result = Prefs.SaveSettingsBtnClick().ModalResult;
  Prefs.FormClose();
  return Result;
}

}  // namespace zova
