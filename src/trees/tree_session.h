#pragma once
// Tree records inside session files: the TTreeData record, the TTreeList
// record that holds them and the species-name record at its end (defined in
// tree_session.cpp as members of TTreeData and TTreeList). The enclosing file
// passes its session version to every reader; the writers always write the
// newest layout.

#include <cstdint>

namespace zova {

// Session version of the newest tree record layout.
inline constexpr int32_t TreeSessionVersion = 1210;
// Longest text of a tree-list record (information text, value names, taxon
// and species names): readers refuse longer lengths as damage, writers cut.
inline constexpr int32_t MaxTreeSessionString = 8191;

}  // namespace zova
