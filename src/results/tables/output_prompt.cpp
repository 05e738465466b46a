/*
 * Keeps one process-wide prompt function in a function-local static; SetOutputPrompt swaps it, and
 * PromptForOutput calls it or answers EXnone when it is empty.
 */
#include "results/tables/output_prompt.h"

#include <utility>

namespace zova {

namespace {

TOutputPromptFunc& Installed() {
  static TOutputPromptFunc prompt;
  return prompt;
}

}  // namespace

TExportType PromptForOutput(std::string& FileName, bool HideSites, TExportType Default, const TExportTypeSet& Allowed) {
  return Installed() ? Installed()(FileName, HideSites, Default, Allowed) : EXnone;
}

TOutputPromptFunc SetOutputPrompt(TOutputPromptFunc Prompt) { return std::exchange(Installed(), std::move(Prompt)); }

}  // namespace zova
