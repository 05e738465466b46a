#pragma once
// The analysis-options dialog as the engine sees it. The descriptor fills
// the dialog's rules and state (TAnalysisPrefs) with what it knows of the
// data and the analysis, asks the dialog to show itself modally, and reads
// the chosen options back from the same state. The application installs its
// Qt dialog as the program-wide one (SetAnalysisPrefDlg) and a factory for
// the private instances of workflow steps; without them a dialog without a
// window serves, which accepts the options as set up (headless runs, tests).
//
// User-interface thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/dialogs.h"

namespace zova {

class TAnalysisPrefs;

class IAnalysisPrefDialog {
 public:
  virtual ~IAnalysisPrefDialog() = default;
  // The rows, the data the descriptor gives and the chosen options.
  virtual TAnalysisPrefs& Prefs() = 0;
  // Shows the window modally. The window sets its rows up for the analysis
  // kind (InitSettings) when it opens and saves the remembered choices when
  // it closes. Answers mrOk, mrCancel, mrRetry (show again) or mrIgnore
  // (options stored for an outside program).
  virtual TModalResult ShowModal() = 0;
};

// The program-wide dialog; null until one is installed.
IAnalysisPrefDialog* GetAnalysisPrefDlg();
// Installs Dialog (not owned; null uninstalls).
void SetAnalysisPrefDlg(IAnalysisPrefDialog* Dialog);
// The installed dialog, else a program-wide dialog without a window made on first use.
IAnalysisPrefDialog& ProgramAnalysisPrefDlg();

// A new private dialog (for one workflow step) from the installed factory,
// else a dialog without a window.
using TAnalysisPrefDialogFactory = std::function<std::unique_ptr<IAnalysisPrefDialog>()>;
std::unique_ptr<IAnalysisPrefDialog> CreateAnalysisPrefDialog();
// Installs Factory (empty restores the default); returns the previous one.
TAnalysisPrefDialogFactory SetAnalysisPrefDialogFactory(TAnalysisPrefDialogFactory Factory);

// The dialog without a window: ShowModal sets the rows up, runs Script on
// them (by default the OK action) and closes.
class THeadlessAnalysisPrefDialog : public IAnalysisPrefDialog {
 public:
  using TScript = std::function<TModalResult(TAnalysisPrefs& Prefs)>;
  // SettingsFile: the remembered-settings file (the per-user one when empty).
  explicit THeadlessAnalysisPrefDialog(std::string SettingsFile = {}, TScript Script = {});
  ~THeadlessAnalysisPrefDialog() override;
  TAnalysisPrefs& Prefs() override { return *FPrefs; }
  TModalResult ShowModal() override;
  void SetScript(TScript Script) { FScript = std::move(Script); }
  int32_t ShowCount() const { return FShowCount; }

 private:
  std::unique_ptr<TAnalysisPrefs> FPrefs;
  TScript FScript;
  int32_t FShowCount = 0;
};

// The dialog set up, its OK action (or its Save Settings action) run and
// closed without a user, as the session self-tests and the Tumivar options
// road need it. Answers the action's modal result.
TModalResult RunOkWithoutUser(TAnalysisPrefs& Prefs);
TModalResult RunSaveSettingsWithoutUser(TAnalysisPrefs& Prefs);

}  // namespace zova
