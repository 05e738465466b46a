#pragma once
// The developer dump of a sequence list (see common/diagnostic_dumps.h for
// the family's rules).

#include <string>

namespace zova {

class TSequenceList;

// Appends (creating the file when missing) one line per sequence: "#", its
// name, a blank and its raw characters. A failure is shown in plain words
// (what failed and why); the result is then false.
bool SequenceListToFile(const TSequenceList& List, const std::string& FileName);

}  // namespace zova
