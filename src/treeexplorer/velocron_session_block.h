#pragma once
// The divergence-time engine's block at the end of a tree session file is
// the engine's own (TVelocronComputer::WriteToFile / ReadFromFile); this
// header keeps what the Tree Explorer says of the time trees it cannot open.

namespace zova {

// The message of a session with a little-bootstraps time tree.
inline constexpr char MsgLittleBootstrapsTimeTreeUnsupported[] =
    "This tree session holds a little-bootstraps time tree, which this version of ZOVA cannot open";

}  // namespace zova
