#pragma once
// TSeqExplorerInstallHost: what a sequence reader reaches while it installs
// new data (ISeqDataInstallHost, formats/install_seq_data.h): the Sequence
// Data Explorer with its view state, the Taxa/Groups dialog, the information
// window of disabled explorers and the genetic-code dialog, whose choice
// (with tables the user added or edited there) the new data take.
// User-interface thread only.

#include <QWidget>
#include <functional>
#include <string>

#include "formats/install_seq_data.h"

namespace zova {

class TSelectGeneticCodeDlg;

class TSeqExplorerInstallHost : public ISeqDataInstallHost {
 public:
  // Owner gives the window the explorer and the dialogs belong to (may give null).
  explicit TSeqExplorerInstallHost(std::function<QWidget*()> Owner = {});

  void CreateTaxaGpsDlg() override;
  void CreateSeqDataExplorerViewState() override;
  void CreateSeqDataExplorer(const std::string& Caption) override;
  void InitializeSeqDataExplorer() override;
  // The view state, then the dialog; the window is shown when it was initialised.
  void InitializeSeqDataExplorerViewState() override;
  void FreeSeqDataExplorers() override;
  void ShowLargeDataInfo(const std::string& Text) override;
  void RepaintMainWindow() override;

  bool SetCodeTableName(const std::string& Name, std::string& ErrorMessage) override;
  bool ShowGeneticCodeDialog() override;
  std::string GetCodeTableName() const override { return FCodeName; }
  std::string GetCodeTable() const override { return FCodeTable; }

  // Replaces the dialog's modal run (tests): true for OK.
  std::function<bool(TSelectGeneticCodeDlg& Dialog)> RunCodeDialogHook;

 private:
  QWidget* Owner() const { return FOwner ? FOwner() : nullptr; }
  std::function<QWidget*()> FOwner;
  std::string FCodeName;
  std::string FCodeTable;
  bool FExplorerInitialized = false;
};

}  // namespace zova
