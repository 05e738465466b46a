#pragma once
// The Sequence Data Explorer's search for sampling dates in the taxon names:
// a TParseTipDatesThread with a progress window of its own ("Searching for
// timestamps in sequence names", with Stop), both owned by the search,
// which the explorer owns. Freeing the search stops the thread, waits for
// it and closes the window; its Done runs on the main thread after the
// thread has ended, and never once the search is gone.

#include <memory>
#include <string>
#include <vector>

#include "explorers/sequence/seq_explorer_core.h"

namespace zova {

// Main thread: starts the search (installed with SetTipDateParser).
std::unique_ptr<ITipDateSearch> StartTipDateSearch(std::vector<std::string> Names, const std::string& DateFormat,
                                                   TTipDatesDone Done);

}  // namespace zova
