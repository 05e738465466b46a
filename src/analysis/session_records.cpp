#include "analysis/session_records.h"

#include <exception>
#include <istream>
#include <ostream>

#include "common/errors.h"
#include "common/string_utils.h"
#include "trees/session_io.h"

namespace zova::session_records {

namespace {
constexpr char DamagePrefix[] = "Damaged session data: ";
}  // namespace

void WriteBytes(std::ostream& F, const uint8_t* Bytes, std::size_t Count) {
  if (Count == 0) return;
  F.write(reinterpret_cast<const char*>(Bytes), static_cast<std::streamsize>(Count));
  if (!F) throw EFileError("Error writing session file");
}

void WriteByte(std::ostream& F, uint8_t Value) { WriteBytes(F, &Value, 1); }

uint8_t ReadByte(std::istream& F) {
  char c = 0;
  session_io::ReadBytes(F, &c, 1);
  return static_cast<uint8_t>(c);
}

void WriteIntArray(std::ostream& F, const std::vector<int32_t>& Values) {
  session_io::WriteInt32(F, static_cast<int32_t>(Values.size()));
  for (int32_t v : Values) session_io::WriteInt32(F, v);
}

std::vector<int32_t> ReadIntArray(std::istream& F, const char* What, int32_t MaxCount) {
  const int32_t n = session_io::ReadInt32(F);
  session_io::CheckCount(F, What, n, MaxCount, 4);
  std::vector<int32_t> Values(static_cast<std::size_t>(n));
  for (int32_t& v : Values) v = session_io::ReadInt32(F);
  return Values;
}

void ThrowDamaged(const std::string& What) { throw EFileError(DamagePrefix + What); }

void RethrowAsDamaged(const std::string& Record) {
  try {
    throw;
  } catch (const EFileError& E) {
    if (BeginsWith(E.what(), DamagePrefix)) throw;
    ThrowDamaged(Record + ": " + E.what());
  } catch (const std::bad_alloc&) {
    ThrowDamaged(Record + ": a count is too large to hold");
  }
}

}  // namespace zova::session_records
