#pragma once
// The sentence of a model-selection caption that says what the run left
// out: models the BIC/AICc filter kept from being fitted and, for a run the
// user stopped, how many of the candidates were fitted before the stop. A
// stopped run never counts the models it had no time for as filtered out.
// Pure text; counts below 0 read as 0.

#include <cstdint>
#include <string>

namespace zova {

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
