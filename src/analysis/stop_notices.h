#pragma once
// What the user is told of a run the user stopped: one wording per run kind,
// each saying that the run was stopped (never that replicates failed) and
// what its result then uses. The bootstrap kinds (distance, parsimony,
// likelihood) share their wording; the little bootstraps count subsamples.

#include <cstdint>
#include <string>

namespace zova {

// A bootstrap stopped after Completed of Requested replicates (Requested 0
// or less when the count was adaptive): with two or more the question
// whether to view the partial supports (CanShow), else why none can be shown.
struct TStoppedBootstrapNotice {
  bool CanShow = false;
  std::string Caption;
  std::string Text;
};
TStoppedBootstrapNotice StoppedBootstrapNotice(int32_t Completed, int32_t Requested);

// Whether a bootstrap told to stop had in fact completed every replicate
// asked for (Requested above 0): its result is then the whole one, and
// nothing in it was stopped.
bool BootstrapCompletedBeforeTheStop(int32_t Completed, int32_t Requested);

// The notice shown with the tree of a stopped bootstrap whose partial
// supports are shown without a question (distance and parsimony trees);
// with fewer than two replicates, StoppedBootstrapNotice's reason.
std::string StoppedBootstrapTreeNotice(int32_t Completed, int32_t Requested);

// A likelihood run without replicates (a tree search, rates among sites, a
// fit of a user tree) stopped before its end: it has no result to show. The
// lead words are the ones users and their notes already know for a stop.
inline constexpr char StoppedLikelihoodRunNotice[] =
    "ML calculation cancelled : the analysis was stopped by the user before it finished, so there is no result to "
    "show.";

// A little-bootstraps run stopped with its result made of Samples whole
// subsamples of RepsEach replicates (of Finished replicates done).
std::string StoppedLbsResultNotice(int32_t Samples, int32_t RepsEach, int32_t Finished);
// One stopped before its replicates began.
inline constexpr char StoppedLbsBeforeAnyReplicate[] =
    "The little bootstraps analysis was stopped before any replicate was completed.";
// One stopped with too few whole subsamples for a result: Complete of
// Planned subsamples had their RepsEach replicates (Finished replicates in
// all); a result needs MinSamples subsamples of MinReps replicates.
std::string StoppedLbsWithoutResultNotice(int32_t Complete, int32_t Planned, int32_t RepsEach, int32_t Finished,
                                          int32_t MinSamples, int32_t MinReps);

}  // namespace zova
