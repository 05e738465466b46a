/*
 * Builds the sentences shown after a user stops a bootstrap or little-bootstraps run, from the
 * counts alone. The functions keep no state; the bootstrap wordings share DoneOf, and the small
 * count helpers keep singular and plural right.
 */
#include "analysis/stop_notices.h"

#include <fmt/format.h>

namespace zova {

namespace {

// Only a count of exactly 1 is singular: "1 replicate", but "0 replicates".
std::string Replicates(int32_t Count) { return fmt::format("{} {}", Count, Count == 1 ? "replicate" : "replicates"); }

std::string Subsamples(int32_t Count) { return fmt::format("{} {}", Count, Count == 1 ? "subsample" : "subsamples"); }

// "24 of 100 replicates", or "24 replicates" when the count was adaptive.
std::string DoneOf(int32_t Completed, int32_t Requested) {
  // Without a fixed target there is no total to name, so only the finished count appears.
  if (Requested <= 0) return Replicates(Completed);
  return fmt::format("{} of {} replicates", Completed, Requested);
}

}  // namespace

TStoppedBootstrapNotice StoppedBootstrapNotice(int32_t Completed, int32_t Requested) {
  TStoppedBootstrapNotice Notice;
  const std::string Done = DoneOf(Completed, Requested);
  // Two replicates are the minimum for supports. With 24 of 100 done, CanShow is set and the text
  // names "24 of 100 replicates"; in the other two branches CanShow and Caption keep their empty
  // defaults.
  if (Completed >= 2) {
    Notice.CanShow = true;
    Notice.Caption = "Display Partial Result?";
    Notice.Text = fmt::format(
        "The bootstrap analysis was stopped after {}. Do you want to view the tree with bootstrap supports from "
        "these {} replicates?",
        Done, Completed);
  } else if (Completed == 1) {
    Notice.Text = fmt::format(
        "The bootstrap analysis was stopped after {}; at least 2 replicates are needed for bootstrap "
        "supports.",
        Done);
  } else {
    Notice.Text = "The bootstrap analysis was stopped before any replicate was completed.";
  }
  return Notice;
}

bool BootstrapCompletedBeforeTheStop(int32_t Completed, int32_t Requested) {
  // The first test keeps adaptive runs out: with Requested 0, any count would otherwise pass as
  // complete.
  return Requested > 0 && Completed >= Requested;
}

std::string StoppedBootstrapTreeNotice(int32_t Completed, int32_t Requested) {
  if (Completed < 2) return StoppedBootstrapNotice(Completed, Requested).Text;
  return fmt::format("The bootstrap analysis was stopped after {}; the bootstrap supports are based on these {}.",
                     DoneOf(Completed, Requested), Replicates(Completed));
}

std::string StoppedLbsResultNotice(int32_t Samples, int32_t RepsEach, int32_t Finished) {
  // The product is the number of replicates used: 5 subsamples of 20 give "100 of the 130
  // replicates finished" when 130 were done.
  return fmt::format(
      "The little bootstraps analysis was stopped; its result uses {} with {} each ({} of the {} finished).",
      Subsamples(Samples), Replicates(RepsEach), Samples * RepsEach, Replicates(Finished));
}

// All six parameters are int32_t, so swapped arguments compile without complaint; keep calls in
// the declared order.
std::string StoppedLbsWithoutResultNotice(int32_t Complete, int32_t Planned, int32_t RepsEach, int32_t Finished,
                                          int32_t MinSamples, int32_t MinReps) {
  return fmt::format(
      "The little bootstraps analysis was stopped with {} of its {} subsamples complete ({} each; {} finished in "
      "all); a result needs at least {} of at least {} each, so none is shown.",
      Complete, Planned, Replicates(RepsEach), Replicates(Finished), Subsamples(MinSamples), Replicates(MinReps));
}

}  // namespace zova
