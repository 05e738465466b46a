/*
 * Saves and restores the settings of a divergence-time engine that holds no computed results. The
 * stream carries no field tags, so WriteToFile and ReadFromFile must handle the same fields in the
 * same order and width. WriteToFile puts a zero count where a computed engine would have an array,
 * and ReadFromFile rejects a block whose counts, root or tree flags show results. The writer has
 * one layout, the one the reader expects from session version 1203 on.
 */
#include "treeexplorer/velocron_session_block.h"

#include <istream>
#include <ostream>

#include "common/errors.h"
#include "common/extended_io.h"
#include "common/session_io.h"

namespace zova {

using namespace session_io;

namespace {

// Most taxa a tree session describes; bounds the counts before anything is
// read for them.
constexpr int64_t MaxVelocronCount = 1 << 24;

long double ReadExt(std::istream& F, bool IsExtended) {
  long double v = 0;
  BlockReadExtendedType(F, v, IsExtended);
  return v;
}

// A count of extended values; an engine with any of them is a computed one.
void ReadEmptyArray(std::istream& F, const char* What, bool IsExtended) {
  const int32_t n = ReadInt32(F);
  // The element size follows the stored float format: 10 bytes when extended, otherwise 8.
  CheckCount(F, What, n, MaxVelocronCount, IsExtended ? 10 : 8);
  if (n > 0) throw EZovaError(MsgVelocronSessionUnsupported);
}

}  // namespace

void TEmptyVelocronEngine::WriteToFile(std::ostream& F) const {
  // The reader takes any negative root as none and refuses 0 and above.
  WriteInt32(F, -1);  // no root
  WriteExtended(F, LatestSampleTime);
  WriteBool(F, IsLittleBootstraps);
  WriteBool(F, PropagateConstraints);
  // ReadFromFile discards this value, but its place must be kept or every later field shifts.
  WriteInt32(F, 0);
  WriteDouble(F, StrictClockRate);
  WriteInt32(F, 0);  // sample times
  WriteInt32(F, 0);  // raw Velocron times
  WriteBool(F, HasSE);
  WriteExtended(F, ZValue);
  WriteBool(F, IsBlensOnly);
  WriteInt32(F, NoOfOtus);
  WriteExtended(F, TimeFactor);
  WriteExtended(F, MinTimeFactor);
  WriteExtended(F, MaxTimeFactor);
  WriteExtended(F, LatestTime);
  WriteBool(F, IsSamplingTime);
  WriteExtended(F, MaxRateRatio);
  for (int i = 0; i < 4; ++i) WriteInt32(F, 0);  // min/max time constraints, min/max times
  WriteInt32(F, VarianceMethod);
  WriteString(F, "");  // caption
  WriteInt32(F, 0);    // nodes
  // Second copy of the rate; on reading, it replaces the first.
  WriteDouble(F, StrictClockRate);
  WriteBool(F, false);  // working tree
  WriteBool(F, false);  // Ratelink tree
}

// Fields collect in a local engine that is assigned at the end, so a throw leaves this object
// unchanged, though the stream has moved on. A version 1100 session starts at HasSE, keeps the
// defaults for the skipped fields, and still reads the trailing clock rate.
void TEmptyVelocronEngine::ReadFromFile(std::istream& F, int32_t SessionVersion, bool IsExtended) {
  TEmptyVelocronEngine r;
  if (SessionVersion >= 1203) {
    if (ReadInt32(F) >= 0) throw EZovaError(MsgVelocronSessionUnsupported);
    r.LatestSampleTime = ReadExt(F, IsExtended);
    r.IsLittleBootstraps = ReadBool(F);
    r.PropagateConstraints = ReadBool(F);
    ReadInt32(F);
    r.StrictClockRate = ReadDouble(F);
    ReadEmptyArray(F, "sample times", IsExtended);
    ReadEmptyArray(F, "raw divergence times", IsExtended);
  }
  r.HasSE = ReadBool(F);
  r.ZValue = ReadExt(F, IsExtended);
  r.IsBlensOnly = ReadBool(F);
  r.NoOfOtus = ReadInt32(F);
  if (r.NoOfOtus < 0 || r.NoOfOtus > MaxVelocronCount) RaiseDamaged("the divergence-time engine's taxon count");
  r.TimeFactor = ReadExt(F, IsExtended);
  r.MinTimeFactor = ReadExt(F, IsExtended);
  r.MaxTimeFactor = ReadExt(F, IsExtended);
  r.LatestTime = ReadExt(F, IsExtended);
  r.IsSamplingTime = ReadBool(F);
  r.MaxRateRatio = ReadExt(F, IsExtended);
  ReadEmptyArray(F, "minimum time constraints", IsExtended);
  ReadEmptyArray(F, "maximum time constraints", IsExtended);
  ReadEmptyArray(F, "minimum times", IsExtended);
  ReadEmptyArray(F, "maximum times", IsExtended);
  // Only the low byte is kept: 0x102 becomes 2.
  r.VarianceMethod = ReadInt32(F) & 0xFF;
  // The caption of an empty engine is empty; one that holds a caption has run.
  const int32_t captionLength = ReadInt32(F);
  CheckCount(F, "divergence-time caption", captionLength, INT32_MAX, 1);
  if (captionLength > 0) throw EZovaError(MsgVelocronSessionUnsupported);
  const int32_t nodes = ReadInt32(F);
  CheckCount(F, "divergence-time nodes", nodes, MaxVelocronCount, 1);
  if (nodes > 0) throw EZovaError(MsgVelocronSessionUnsupported);
  if (SessionVersion >= 1004) r.StrictClockRate = ReadDouble(F);
  if (SessionVersion >= 1203) {
    // A true first flag skips reading the second, which is harmless because the throw ends the
    // parse.
    if (ReadBool(F) || ReadBool(F)) throw EZovaError(MsgVelocronSessionUnsupported);
  }
  *this = r;
}

}  // namespace zova
