#pragma once
// The modal options dialog of an outside program (MUSCLE, ClustalW,
// IQ-TREE 2): one options grid above Help, Restore Defaults, Cancel and
// Compute. Compute (and Save Settings) close with OK (1), Cancel with 2,
// Restore Defaults with Retry (4) after the restore handler reloaded the
// defaults; the option manager shows it again after a Retry.

#include <QDialog>
#include <functional>
#include <string>

#include "common/string_list.h"
#include "common/token_codes.h"

class QToolBar;
class QAction;

namespace zova {

class TOptionsGridFrame;
class TProcessPack;

// Reloads the defaults for a data type; false when that failed.
using TRestoreDefaultsCallback = std::function<bool(TSnTokenCode DataType)>;

inline constexpr int DialogResultRetry = 4;

class TAppOptions : public QDialog {
  Q_OBJECT

 public:
  explicit TAppOptions(QWidget* Parent = nullptr);

  bool LoadJSON(const std::string& FileName, TSnTokenCode DataType);
  TSnTokenCode DataType() const { return FDataType; }
  TOptionsGridFrame& Frame() const { return *FOptionsFrame; }
  std::string GetJSONString() const;
  void GetCmdArgs(TStringList& List) const;
  void GetShortCmdArgs(TStringList& List) const;
  bool GetZaoStrings(TStringList& List, const TProcessPack& Pack) const;
  void SizeFormToFitOptions();
  void SetHelpContext(int32_t Value) { FHelpContext = Value; }
  // The section of the context's page that speaks for this grid ("" its top).
  void SetHelpSection(std::string Value) { FHelpSection = std::move(Value); }
  int32_t HelpContext() const { return FHelpContext; }
  TRestoreDefaultsCallback OnRestoreDefaults;

  QAction* ComputeAction = nullptr;
  QAction* CancelAction = nullptr;
  QAction* RestoreDefaultsAction = nullptr;
  QAction* HelpAction = nullptr;
  QAction* SaveSettingsAction = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void RestoreDefaults();

  TOptionsGridFrame* FOptionsFrame = nullptr;
  QWidget* FButtonsPanel = nullptr;
  TSnTokenCode FDataType = snNoToken;
  int32_t FHelpContext = 0;
  std::string FHelpSection;
};

}  // namespace zova
