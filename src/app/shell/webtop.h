#pragma once
// Answers for outside front ends: "zova -webtop <id> -dataTypes
// -showAnalyses nuc ..." writes the answers into the status file
// "status/ZOVA<id>" in the per-build user folder and ends, before any window
// or the widget library starts (an answer takes milliseconds). Each answer
// line ends with a line feed and a carriage return, in that order.
//
// Switches are compared ignoring the case of ASCII letters; an argument is
// the parameter after its switch. A "-webtop" without a numeric identifier
// is an error with a message of its own: nothing is written and no window
// opens. Errors while answering become "Error:<text>" lines in the file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zova {

inline constexpr char WebtopDataTypesLine[] =
    "{\"datatypes\": [{\"descName\":\"Nucleotide (Non-Coding)\", \"flag\":\"nuc\"}, "
    "{\"descName\":\"Nucleotide (Coding)\", \"flag\":\"coding\"}, "
    "{\"descName\":\"Protein (Amino Acid)\", \"flag\":\"amino\"}, "
    "{\"descName\":\"Distance (ZOVA Format)\", \"flag\":\"dist\"} ]}";
inline constexpr char WebtopListsFolder[] = "Private/Webtop/";

// Whether the arguments (program name excluded) ask for the service.
bool IsWebtopRequest(const std::vector<std::string>& Args);

struct TWebtopResult {
  int32_t ExitCode = 0;
  std::string StatusFile;  // the file written; empty when none
  std::string Error;       // a message for the caller's error stream
};

// Answers the requests. StatusFolder: where "ZOVA<id>" goes (created);
// ListFile: turns "nuc.txt" into the readable path of the shipped list.
TWebtopResult ProcessParamsForWebtop(const std::vector<std::string>& Args, const std::string& StatusFolder,
                                     const std::function<std::string(const std::string&)>& ListFile);

// The same with the program's folders: status/ in the per-build user folder
// and the shipped Private/Webtop/ lists.
TWebtopResult ProcessParamsForWebtop(const std::vector<std::string>& Args);

}  // namespace zova
