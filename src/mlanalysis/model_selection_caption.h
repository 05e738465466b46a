#pragma once
// The sentence of a model-selection caption that says what the run left
// out: models the BIC/AICc filter kept from being fitted, models that cannot
// be fitted to the data and, for a run the user stopped, how many of the
// candidates were fitted before the stop. A stopped run never counts the
// models it had no time for as filtered out. Pure text; counts below 0 read
// as 0.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

// A candidate the selection left out because it cannot be fitted to the
// data at all (EModelNotApplicable): its name as the table gives it
// ("HKY+G+I") and the reason, a sentence of its own.
struct TModelLeftOut {
  std::string Model;
  std::string Reason;
};

// "HKY, HKY+I and TN93 were left out of this selection, as they cannot be
// fitted to these data: <reason>." for each reason (in the order the models
// come), the reason's first letter in lower case; "" when none.
std::string ModelsLeftOutText(const std::vector<TModelLeftOut>& LeftOut);
// Text, then those sentences (after ". ", or a space when Text ends with a
// full stop) when there are any.
std::string WithModelsLeftOut(std::string Text, const std::vector<TModelLeftOut>& LeftOut);

// "To enhance computational efficiency, ML calculations were omitted for N
// substitution models ..." (a finished filtered run says it also for 0).
std::string ModelsOmittedByFilterText(int32_t Omitted);
// "This model selection was stopped before it finished: ML fits were made
// for Fitted of the Candidates candidate substitution models, and only those
// are listed."
std::string StoppedModelSelectionText(int32_t Fitted, int32_t Candidates);
// The caption of a run: the filter's sentence when the run filtered (a
// stopped one only when the filter left some out), then the stop's.
std::string ModelSelectionCaptionText(bool Filtered, int32_t Omitted, bool Stopped, int32_t Fitted, int32_t Candidates);

}  // namespace zova
