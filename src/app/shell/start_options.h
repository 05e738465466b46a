#pragma once
// The options of the command line that are answered before any window (or
// display connection) exists, following the Qt convention: "--help" and
// "--version" print to standard output and end the program with status 0;
// an unknown option (an argument beginning with "-") is named on standard
// error and ends it with status 2. Qt's own options (-platform, -style, ...)
// and the program's developer entries ("--demo-progress FILE", "--demo-matrix
// FILE", "--demo-groups FILE", "--demo-browser") pass through; "--" ends the
// options, so a file whose name begins with "-" can still be opened.
//
// Pure functions; main() acts on the result.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zova {

enum class TStartAction : uint8_t { Run, Help, Version, UnknownOption };

struct TStartOptions {
  TStartAction Action = TStartAction::Run;
  // The unknown option, as given.
  std::string Unknown;
  // The arguments that are not options, in order ("--" removed).
  std::vector<std::string> Arguments;
};

// Args: the command line without the program name.
TStartOptions ParseStartOptions(const std::vector<std::string>& Args);

// Prints what Options asks for and returns the exit status, or -1 when the
// program is to start.
int AnswerStartOptions(const TStartOptions& Options, std::ostream& Out, std::ostream& Err);

}  // namespace zova
