/*
 * Writes and reads length-prefixed integer arrays and gives read errors the uniform damage
 * message. ReadIntArray must mirror the layout WriteIntArray produces.
 */
#include "analysis/session_records.h"

#include <exception>
#include <istream>
#include <ostream>

#include "common/errors.h"
#include "common/session_io.h"
#include "common/string_utils.h"

namespace zova::session_records {

void WriteIntArray(std::ostream& F, const std::vector<int32_t>& Values) {
  session_io::WriteInt32(F, static_cast<int32_t>(Values.size()));
  for (int32_t v : Values) session_io::WriteInt32(F, v);
}

std::vector<int32_t> ReadIntArray(std::istream& F, const char* What, int32_t MaxCount) {
  const int32_t n = session_io::ReadInt32(F);
  // Checked before the vector is sized, so a damaged count is caught before memory is claimed; 4
  // is the bytes per value.
  session_io::CheckCount(F, What, n, MaxCount, 4);
  std::vector<int32_t> Values(static_cast<std::size_t>(n));
  for (int32_t& v : Values) v = session_io::ReadInt32(F);
  return Values;
}

// The bare throw needs an exception in flight; outside a catch block it would terminate the
// program.
void RethrowAsDamaged(const std::string& Record) {
  try {
    throw;
  } catch (const EFileError& E) {
    // Passing these on keeps the prefix from appearing twice.
    if (BeginsWith(E.what(), MsgDamagedSessionData)) throw;
    session_io::RaiseDamaged(Record + ": " + E.what());
  } catch (const std::bad_alloc&) {
    session_io::RaiseDamaged(Record + ": a count is too large to hold");
  }
}

}  // namespace zova::session_records
