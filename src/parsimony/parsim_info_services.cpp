/*
 * Supplies the progress window and the many-paths dialog through replaceable factories, and checks
 * a typed path count. While a factory is empty, its Create function falls back to a silent
 * implementation that never cancels or waits.
 */
#include "parsimony/parsim_info_services.h"

#include <charconv>
#include <map>

namespace zova {

namespace {

class TSilentParsimProgress : public IParsimProgress {
 public:
  void SetProgress(int32_t) override {}
  void UpdateRunStatusInfo(const std::string&, const std::string&) override {}
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
  bool GetUserCancelled() const override { return false; }
  void SetStopButtonDown(bool) override {}
};

class TCountdownEvoPathsDialog : public IEvoPathsDialog {
 public:
  // Accepts the offered number at once and leaves AskAgain set.
  TEvoPathsAnswer ShowModal(int32_t NumPathsToTry) override { return {mrOk, NumPathsToTry, true}; }
};

TParsimProgressFactory& ProgressFactory() {
  // Built on first use, so a factory can be installed even during another file's static
  // initialisation.
  static TParsimProgressFactory F;
  return F;
}

TEvoPathsDialogFactory& DialogFactory() {
  static TEvoPathsDialogFactory F;
  return F;
}

}  // namespace

std::unique_ptr<IParsimProgress> CreateParsimProgress(const std::string& Caption) {
  if (ProgressFactory()) return ProgressFactory()(Caption);
  return std::make_unique<TSilentParsimProgress>();
}

TParsimProgressFactory SetParsimProgressFactory(TParsimProgressFactory Factory) {
  // After the swap Factory holds the previous one, which the caller can reinstall later; passing
  // an empty factory brings the silent version back.
  std::swap(ProgressFactory(), Factory);
  return Factory;
}

std::unique_ptr<IEvoPathsDialog> CreateEvoPathsDialog() {
  if (DialogFactory()) return DialogFactory()();
  return std::make_unique<TCountdownEvoPathsDialog>();
}

TEvoPathsDialogFactory SetEvoPathsDialogFactory(TEvoPathsDialogFactory Factory) {
  std::swap(DialogFactory(), Factory);
  return Factory;
}

bool ParseNumPaths(const std::string& Text, int32_t& N) {
  if (Text.empty()) return false;
  // from_chars alone would take a minus sign and would stop quietly at the "a" of "12a".
  for (char c : Text)
    if (c < '0' || c > '9') return false;
  int32_t v = 0;
  const auto R = std::from_chars(Text.data(), Text.data() + Text.size(), v);
  // Digits too large for int32_t set R.ec, and "0" fails the lower bound; N is written only after
  // both checks.
  if (R.ec != std::errc() || v < 1) return false;
  N = v;
  return true;
}

}  // namespace zova
