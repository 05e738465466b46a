#pragma once
// Which commands of the main window are enabled for the active data type and
// the run mode, and the prototype data types of the prototyper mode. Pure
// functions of a small state record; the main window applies the answers to
// its actions by name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/token_codes.h"

namespace zova {

struct TMenuEnablingState {
  // snNoToken without data; in prototyper mode also snTree.
  TSnTokenCode DataType = snNoToken;
  bool IsPrototyper = false;
  // The prototype data are protein-coding nucleotides.
  bool ProtoCoding = false;
  bool IsDeveloper = false;
  bool IQTreeEnabled = false;
  // The Quorvel command, switched on only in the developer settings.
  bool QuorvelEnabled = false;
};

struct TActionEnabling {
  std::string Action;
  bool Enabled = false;
  // Set only for the commands whose visibility also follows the state.
  std::optional<bool> Visible;
};

// Every command of the enabling table with its state; commands not listed
// keep theirs.
std::vector<TActionEnabling> EnableMenusForActiveDataType(const TMenuEnablingState& State);
// DataBtn, ExamplesBtn and DiagnoseBtn: disabled in prototyper mode.
std::vector<TActionEnabling> EnableMenusForRunMode(bool IsPrototyper);

// One prototype data type (SetProtoDataType). Index 4 (trees) loads no
// template; the coding flag is only changed where set.
struct TProtoDataType {
  const char* TemplateFile;  // "" for none
  TSnTokenCode DataType;
  std::optional<bool> Coding;
  const char* StatusText;
};
inline constexpr int32_t ProtoDataTypeCount = 5;
// nullptr outside 0..4.
const TProtoDataType* ProtoDataTypeAt(int32_t Index);
// The items of the prototyper's data-type question are ProtoDataTypeItems()
// (analysis/proto_data_type.h), in the same index order.

}  // namespace zova
