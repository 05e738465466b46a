/*
 * Composes the caption sentences that tell which candidates of a model selection have no fit and
 * why. ModelSelectionCaptionText joins the filter's sentence to the stop's, and WithModelsLeftOut
 * appends one sentence for each distinct reason. The filter's sentence carries no closing full
 * stop, so the code that joins texts has to supply it.
 */
#include "mlanalysis/model_selection_caption.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace zova {

std::string ModelsOmittedByFilterText(int32_t Omitted) {
  return fmt::format(
      "To enhance computational efficiency, ML calculations were omitted for {} substitution models deemed likely "
      "suboptimal based on BIC and AICc values of base models",
      std::max(0, Omitted));
}

std::string StoppedModelSelectionText(int32_t Fitted, int32_t Candidates) {
  // Fitted is raised to 0 first and then serves as the lower bound for Candidates, so 5 and 3 read
  // as "5 of the 5" and -1 and -4 as "0 of the 0".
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

std::string ModelsLeftOutText(const std::vector<TModelLeftOut>& LeftOut) {
  std::vector<std::string> Reasons;
  // Collects the distinct reasons in the order they first appear. The comparison is exact, so two
  // wordings that differ only in a final full stop make two sentences.
  for (const TModelLeftOut& m : LeftOut)
    if (std::find(Reasons.begin(), Reasons.end(), m.Reason) == Reasons.end()) Reasons.push_back(m.Reason);
  std::string Text;
  for (const std::string& Reason : Reasons) {
    std::vector<std::string> Names;
    for (const TModelLeftOut& m : LeftOut)
      if (m.Reason == Reason) Names.push_back(m.Model);
    std::string List;
    for (size_t k = 0; k < Names.size(); ++k) {
      // With three names k = 1 adds a comma and k = 2 adds "and"; with two names k = 1 already
      // adds "and".
      if (k > 0) List += k + 1 == Names.size() ? " and " : ", ";
      List += Names[k];
    }
    std::string Why = Reason;
    // The reason is fitted into the middle of a sentence that ends with its own full stop, hence
    // the lower-case start and the trimming below. The cast is needed because tolower is undefined
    // for negative char values.
    if (!Why.empty()) Why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(Why[0])));
    while (!Why.empty() && Why.back() == '.') Why.pop_back();
    if (!Text.empty()) Text += " ";
    Text += fmt::format("{} {} left out of this selection, as {} cannot be fitted to these data: {}.", List,
                        Names.size() == 1 ? "was" : "were", Names.size() == 1 ? "it" : "they", Why);
  }
  return Text;
}

std::string WithModelsLeftOut(std::string Text, const std::vector<TModelLeftOut>& LeftOut) {
  const std::string More = ModelsLeftOutText(LeftOut);
  if (More.empty()) return Text;
  if (!Text.empty()) Text += Text.back() == '.' ? " " : ". ";
  return Text + More;
}

}  // namespace zova
