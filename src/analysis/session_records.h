#pragma once
// Small additions to the session-file helpers (common/session_io.h) for the
// records of this module (option packs, the analysis descriptor and the
// records it holds): integer arrays and turning a record cut short into
// damage. Every failed read of a record ends in EFileError with a message
// that begins "Damaged session data: ".

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zova::session_records {

// A 32-bit count followed by that many 32-bit values; a count outside
// 0..MaxCount or beyond what the stream holds is damage.
void WriteIntArray(std::ostream& F, const std::vector<int32_t>& Values);
std::vector<int32_t> ReadIntArray(std::istream& F, const char* What, int32_t MaxCount);

// For use in a catch block around the reading of Record: passes on errors
// that already say the data are damaged, and turns any other read error
// (a record cut short) into "Damaged session data: <Record>: <cause>".
[[noreturn]] void RethrowAsDamaged(const std::string& Record);

}  // namespace zova::session_records
