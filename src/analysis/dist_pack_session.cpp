// The distance option record of tree-session files.

#include <fmt/format.h>

#include <istream>
#include <ostream>

#include "analysis/dist_pack.h"
#include "analysis/session_records.h"
#include "common/errors.h"
#include "common/session_io.h"

namespace zova {

using namespace session_io;
using namespace session_records;

void TDistPack::WriteToFile(std::ostream& F) const {
  // The length is checked before the first byte goes out, so a refused name leaves the stream
  // untouched. ReadFromFile passes the same limit when it reads the name back.
  if (GeneticCode.size() > static_cast<std::size_t>(MaxGeneticCodeLength))
    throw EFileError(fmt::format("The genetic code name \"{}...\" is longer than {} characters and cannot be stored",
                                 GeneticCode.substr(0, 40), MaxGeneticCodeLength));
  WriteInt32(F, SessionRecordVersion);
  uint8_t Slots[MaxDistTypes];
  // Each option is narrowed to one byte, the width ReadFromFile takes per slot.
  for (int32_t i = 0; i < MaxDistTypes; ++i) Slots[i] = DistType[static_cast<size_t>(i)];
  WriteBytes(F, Slots, MaxDistTypes);
  WriteDouble(F, GammaParameter);
  WriteDouble(F, InaRValue);
  WriteInt32(F, BootReps);
  WriteInt32(F, RandSeed);
  WriteInt32(F, Where);
  WriteString(F, GeneticCode);
}

void TDistPack::ReadFromFile(std::istream& F) {
  // All values go into a copy that replaces this object only at the end, so a record that fails
  // halfway changes nothing.
  TDistPack Read = *this;
  try {
    const int32_t Version = ReadInt32(F);
    if (Version < 1 || Version > SessionRecordVersion)
      RaiseDamaged(fmt::format("distance option record of unknown version {}", Version));
    for (int32_t i = 0; i < MaxDistTypes; ++i) {
      const uint8_t t = ReadByte(F);
      // The byte is unsigned, so an upper bound is enough; the check must come before the cast to
      // TDistType.
      if (t >= EnumMemberCount<TDistType>)
        RaiseDamaged(fmt::format("distance option {} in slot {} is no known option", t, i));
      Read.DistType[static_cast<size_t>(i)] = static_cast<TDistType>(t);
    }
    Read.GammaParameter = ReadDouble(F);
    Read.InaRValue = ReadDouble(F);
    Read.BootReps = ReadInt32(F);
    Read.RandSeed = ReadInt32(F);
    Read.Where = ReadInt32(F);
    // Where is a count, not an index, so MaxDistTypes itself is allowed.
    if (Read.Where < 0 || Read.Where > MaxDistTypes)
      RaiseDamaged(fmt::format("distance option count {} is outside 0..{}", Read.Where, MaxDistTypes));
    // Version 1 records end after Where; for them the copy keeps the name this object already had.
    if (Version > 1) Read.GeneticCode = ReadString(F, MaxGeneticCodeLength);
  } catch (...) {
    RethrowAsDamaged("distance option record");
  }
  *this = std::move(Read);
}

}  // namespace zova
