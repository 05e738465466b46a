#pragma once
// The divergence-time (Velocron) engine's block at the end of a tree session
// file. This program does not compute divergence times yet, so the Tree
// Explorer's engine is always empty: it writes the block of a new, empty
// engine (no root, no nodes, no trees, the engine's defaults), and reads
// back a block only as long as it describes such an engine. A block that
// holds a computed engine is refused by name, before anything of it is used.
//
// Layout by session version: 1203 and later carry every field; 1004-1202
// begin at the has-standard-errors flag and end with the second strict-clock
// rate; older files end with the nodes. Extended values are 10 bytes, or
// 8-byte doubles where the file's platform wrote them so.
//
// A short or damaged block raises EFileError ("Damaged session data: ...").

#include <cstdint>
#include <iosfwd>

namespace zova {

// The state of the empty engine as stored.
struct TEmptyVelocronEngine {
  long double LatestSampleTime = 0;
  bool IsLittleBootstraps = false;
  bool PropagateConstraints = true;
  double StrictClockRate = 1.0;
  bool HasSE = false;
  long double ZValue = 1.96L;
  bool IsBlensOnly = false;
  int32_t NoOfOtus = 0;
  long double TimeFactor = 0;
  long double MinTimeFactor = 0;
  long double MaxTimeFactor = 0;
  long double LatestTime = 0;
  bool IsSamplingTime = false;
  long double MaxRateRatio = 20;
  int32_t VarianceMethod = 0;

  // The block of session version 1210.
  void WriteToFile(std::ostream& F) const;
  // Reads a block of SessionVersion. Raises EZovaError naming the
  // divergence-time engine when the block holds nodes, times or trees.
  void ReadFromFile(std::istream& F, int32_t SessionVersion, bool IsExtended);
};

// The message of a session whose time tree cannot be opened.
inline constexpr char MsgVelocronSessionUnsupported[] =
    "This tree session holds a divergence-time (Velocron) result, which this version of ZOVA cannot open";
// The message of a session with a little-bootstraps time tree.
inline constexpr char MsgLittleBootstrapsTimeTreeUnsupported[] =
    "This tree session holds a little-bootstraps time tree, which this version of ZOVA cannot open";

}  // namespace zova
