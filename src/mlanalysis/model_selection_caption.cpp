#include "mlanalysis/model_selection_caption.h"

#include <fmt/format.h>

#include <algorithm>

namespace zova {

std::string ModelsOmittedByFilterText(int32_t Omitted) {
  return fmt::format(
      "To enhance computational efficiency, ML calculations were omitted for {} substitution models deemed likely "
      "suboptimal based on BIC and AICc values of base models",
      std::max(0, Omitted));
}

std::string StoppedModelSelectionText(int32_t Fitted, int32_t Candidates) {
  Fitted = std::max(0, Fitted);
  return fmt::format(
      "This model selection was stopped before it finished: ML fits were made for {} of the {} candidate "
      "substitution models, and only those are listed.",
      Fitted, std::max(Fitted, Candidates));
}

std::string ModelSelectionCaptionText(bool Filtered, int32_t Omitted, bool Stopped, int32_t Fitted,
                                      int32_t Candidates) {
  std::string Text;
  if (Filtered && (!Stopped || Omitted > 0)) Text = ModelsOmittedByFilterText(Omitted);
  if (!Stopped) return Text;
  if (!Text.empty()) Text += ". ";
  return Text + StoppedModelSelectionText(Fitted, Candidates);
}

}  // namespace zova
