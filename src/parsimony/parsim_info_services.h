#pragma once
// What the parsimony information of a given tree needs of the user
// interface: the progress window of the average branch lengths (with its Stop
// button) and the dialog that asks whether to go on enumerating the
// reconstructions of a site with very many of them. The user interface
// installs factories of real windows; until then silent stand-ins apply (no
// stop; the dialog answers as when its countdown runs out).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/data_services.h"
#include "platform/dialogs.h"

namespace zova {

class IParsimProgress : public IRuntimeProgress {
 public:
  // True once the Stop button was pressed.
  virtual bool GetUserCancelled() const = 0;
  // Releases the Stop button (false).
  virtual void SetStopButtonDown(bool Value) = 0;
  virtual void SetFixedColWidthForStr(const std::string& /*Text*/) {}
};

using TParsimProgressFactory = std::function<std::unique_ptr<IParsimProgress>(const std::string& Caption)>;
std::unique_ptr<IParsimProgress> CreateParsimProgress(const std::string& Caption);
TParsimProgressFactory SetParsimProgressFactory(TParsimProgressFactory Factory);

// The answer of the "many evolutionary paths" dialog.
struct TEvoPathsAnswer {
  // mrOk: continue at this site; mrAbort: go to the next site; anything else: closed.
  TModalResult Result = mrOk;
  int32_t NumPaths = 0;
  bool AskAgain = true;
};

// One dialog lives for one site's enumeration (its countdown is not restarted).
class IEvoPathsDialog {
 public:
  virtual ~IEvoPathsDialog() = default;
  virtual TEvoPathsAnswer ShowModal(int32_t NumPathsToTry) = 0;
};

using TEvoPathsDialogFactory = std::function<std::unique_ptr<IEvoPathsDialog>()>;
std::unique_ptr<IEvoPathsDialog> CreateEvoPathsDialog();
TEvoPathsDialogFactory SetEvoPathsDialogFactory(TEvoPathsDialogFactory Factory);

// The check of the dialog's edit: a whole number of paths (digits only, at
// least 1). False (N unchanged) for anything else.
bool ParseNumPaths(const std::string& Text, int32_t& N);

}  // namespace zova
