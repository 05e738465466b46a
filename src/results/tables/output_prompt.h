#pragma once
// Asking the user what a result becomes and where it goes (the output
// dialog), for results that engine code writes out. The application installs
// its dialog; tests install a script. Without one the answer is EXnone, as
// if the user had cancelled. Main thread only.

#include <functional>
#include <string>

#include "common/zova_consts.h"

namespace zova {

// FileName comes in as the proposed name and goes out as the chosen file
// (a fresh temporary one for the displayed spreadsheet kinds). Only the
// families of the Allowed kinds are offered. EXnone when cancelled.
using TOutputPromptFunc = std::function<TExportType(std::string& FileName, bool HideSites, TExportType Default,
                                                    const TExportTypeSet& Allowed)>;

TExportType PromptForOutput(std::string& FileName, bool HideSites, TExportType Default, const TExportTypeSet& Allowed);
// Installs Prompt (empty: none); returns the previous one.
TOutputPromptFunc SetOutputPrompt(TOutputPromptFunc Prompt);

}  // namespace zova
