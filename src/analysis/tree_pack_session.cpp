// The tree option record of tree-session files.

#include <fmt/format.h>

#include <istream>
#include <ostream>

#include "analysis/session_records.h"
#include "analysis/tree_pack.h"
#include "common/session_io.h"

namespace zova {

using namespace session_io;
using namespace session_records;

// The order of these writes is the record format: ReadFromFile takes the values back in the same
// order, without names or lengths. TreeFile, GlobalClock and GlobalClockLevel are not part of it.
void TTreePack::WriteToFile(std::ostream& F) const {
  WriteInt32(F, SessionRecordVersion);
  uint8_t Slots[MaxTreeTypes];
  for (int32_t i = 0; i < MaxTreeTypes; ++i) Slots[i] = TreeType[static_cast<size_t>(i)];
  WriteBytes(F, Slots, MaxTreeTypes);
  WriteInt32(F, BootReps);
  WriteInt32(F, RandSeed);
  WriteInt32(F, RandomAddReps);
  WriteBool(F, Locked);
  WriteInt32(F, MaxTrees);
  WriteDouble(F, SearchFactor);
  WriteInt32(F, SearchLevel);
  WriteInt32(F, TvWeight);
  WriteInt32(F, Where);
  WriteInt32(F, FMLInitialTreesMethod);
}

// Everything is read into a copy of the pack, which replaces it in one step at the end. What the
// record does not hold, such as the tree file and the clock fields, therefore keeps its value.
void TTreePack::ReadFromFile(std::istream& F) {
  TTreePack Read = *this;
  try {
    const int32_t Version = ReadInt32(F);
    if (Version < 1 || Version > SessionRecordVersion)
      RaiseDamaged(fmt::format("tree option record of unknown version {}", Version));
    // Records before version 3 stored only the first 11 slots.
    const int32_t Stored = Version >= 3 ? MaxTreeTypes : 11;
    for (int32_t i = 0; i < Stored; ++i) {
      const uint8_t t = ReadByte(F);
      // Checked before the cast: with 52 flags, bytes 0 to 51 pass and 52 raises.
      if (t >= EnumMemberCount<TTreeType>)
        RaiseDamaged(fmt::format("tree option {} in slot {} is no known option", t, i));
      Read.TreeType[static_cast<size_t>(i)] = static_cast<TTreeType>(t);
    }
    Read.BootReps = ReadInt32(F);
    Read.RandSeed = ReadInt32(F);
    Read.RandomAddReps = ReadInt32(F);
    Read.Locked = ReadBool(F);
    Read.MaxTrees = ReadInt32(F);
    Read.SearchFactor = ReadDouble(F);
    Read.SearchLevel = ReadInt32(F);
    Read.TvWeight = ReadInt32(F);
    Read.Where = ReadInt32(F);
    // 21 is allowed, as Where stands there once all slots are filled.
    if (Read.Where < 0 || Read.Where > MaxTreeTypes)
      RaiseDamaged(fmt::format("tree option count {} is outside 0..{}", Read.Where, MaxTreeTypes));
    // A version 1 record ends with Where.
    if (Version > 1) Read.FMLInitialTreesMethod = ReadInt32(F);
  } catch (...) {
    RethrowAsDamaged("tree option record");
  }
  *this = std::move(Read);
}

}  // namespace zova
