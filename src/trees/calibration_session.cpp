// The calibration block of session files: the list header and one record per
// calibration. Restored tip dates target their leaf and the ingroup root
// comes back as such; a group comes back as a plain record of its node.

#include <fmt/format.h>

#include <cmath>
#include <istream>
#include <ostream>

#include "common/errors.h"
#include "common/session_io.h"
#include "trees/calibration_records.h"

namespace zova {

using namespace session_io;

namespace {

constexpr int32_t MaxCalibrationString = 4096;
// More taxa than any tree can hold; node numbers (2n - 1 of them) then fit in 32 bits.
constexpr int32_t MaxCalibrationTaxa = 1 << 29;

// A node number of a stored record: -1 (none) or one of the 2n - 1 nodes of
// a tree of NumTaxa taxa (below 2 x MaxCalibrationTaxa when the record
// names no taxa count). From 1 for Tree Explorer numbers.
void CheckStoredNode(const char* What, int32_t Value, int32_t NumTaxa, int32_t First) {
  const int64_t last = (NumTaxa > 0 ? 2 * int64_t{NumTaxa} - 1 : 2 * int64_t{MaxCalibrationTaxa}) - 1 + First;
  if (Value != -1 && (Value < First || Value > last))
    RaiseDamaged(fmt::format("calibration {} {} is not a node of a tree of {} taxa", What, Value, NumTaxa));
}

std::string ReadCalibrationString(std::istream& F) {
  const int32_t Length = ReadInt32(F);
  if (Length < 0 || Length > MaxCalibrationString)
    throw EFileError(
        fmt::format("Application Error: invalid number of characters({}) when loading calibration times", Length));
  CheckCount(F, "calibration text length", Length, MaxCalibrationString, 1);
  std::string s(static_cast<size_t>(Length), '\0');
  ReadBytes(F, s.data(), Length);
  return s;
}

}  // namespace

void TCalibrationTime::WriteToFile(std::ostream& F) const {
  WriteBool(F, FIsSamplingTime);
  WriteBool(F, IsValid);
  WriteBool(F, IsSelected);
  WriteInt32(F, Index);
  WriteDouble(F, MinTime);
  WriteDouble(F, MaxTime);
  WriteInt32(F, NodeID);
  WriteInt32(F, NodeIDA);
  WriteInt32(F, NodeIDB);
  WriteBool(F, NeedsMRCA);
  WriteInt32(F, NumTaxa);
  WriteInt32(F, TreeViewFormNodeId);
  for (const std::string& s : {GetMrcaName(), GetNodeName(), NodeA, NodeB, CalibrationName}) {
    if (s.size() > static_cast<size_t>(MaxCalibrationString))
      throw EFileError(fmt::format("A calibration text of {} characters is too long to be stored", s.size()));
    WriteString(F, s);
  }
  WriteInt32(F, CalibrationDensity ? 0 : 1);
  if (CalibrationDensity) CalibrationDensity->WriteToFile(F);
  WriteByte(F, CalibrationCategory);
}

void TCalibrationTime::LoadFromFile(int32_t SessionVersion, std::istream& F) {
  if (SessionVersion > 1005) FIsSamplingTime = ReadBool(F);
  if (SessionVersion > 606) {
    IsValid = ReadBool(F);
    IsSelected = ReadBool(F);
  }
  Index = ReadInt32(F);
  MinTime = ReadDouble(F);
  MaxTime = ReadDouble(F);
  // An unset bound is -1; the time estimate starts from both.
  if (!std::isfinite(MinTime) || !std::isfinite(MaxTime))
    RaiseDamaged(fmt::format("calibration times {} to {}", MinTime, MaxTime));
  NodeID = ReadInt32(F);
  NodeIDA = ReadInt32(F);
  NodeIDB = ReadInt32(F);
  NeedsMRCA = ReadBool(F);
  NumTaxa = ReadInt32(F);
  TreeViewFormNodeId = ReadInt32(F);
  // The node-number conversions add and subtract these: out of range, they
  // would overflow, and a bound would land on a node that does not exist.
  if (NumTaxa < 0 || NumTaxa > MaxCalibrationTaxa) RaiseDamaged(fmt::format("calibration for {} taxa", NumTaxa));
  CheckStoredNode("node", NodeID, NumTaxa, 0);
  CheckStoredNode("taxon", NodeIDA, NumTaxa, 0);
  CheckStoredNode("taxon", NodeIDB, NumTaxa, 0);
  CheckStoredNode("Tree Explorer node", TreeViewFormNodeId, NumTaxa, 1);
  MrcaName = ReadCalibrationString(F);
  SetNodeName(ReadCalibrationString(F));
  NodeA = ReadCalibrationString(F);
  NodeB = ReadCalibrationString(F);
  CalibrationName = ReadCalibrationString(F);
  if (SessionVersion > 1001) {
    const int32_t DensityFlag = ReadInt32(F);
    if (DensityFlag != 0 && DensityFlag != 1) RaiseDamaged(fmt::format("calibration density flag {}", DensityFlag));
    if (DensityFlag == 0) {
      auto Density = std::make_unique<TCalibrationDensity>();
      Density->LoadFromFile(F);
      // Older files kept no uniform bounds; the record's own times are them.
      if (Density->Distribution == cddUniform && Density->LowerBound <= 0 && Density->UpperBound <= 0 && MaxTime > 0) {
        Density->LowerBound = MinTime > 0 ? MinTime : 0;
        Density->UpperBound = MaxTime;
      }
      CalibrationDensity = std::move(Density);
    }
  }
  if (SessionVersion > 1003) {
    const uint8_t c = ReadByte(F);
    if (c >= EnumMemberCount<TCalibrationCategory>) RaiseDamaged(fmt::format("calibration category {}", c));
    CalibrationCategory = static_cast<TCalibrationCategory>(c);
  }
}

void TCalibrations::WriteToSessionFile(std::ostream& F) const {
  WriteInt32(F, CalibrationsType);
  WriteBool(F, IsValidated);
  WriteBool(F, IsBLensOnly);
  for (const auto& Item : FItems) Item->WriteToFile(F);
}

void TCalibrations::ReadFromSessionFile(std::istream& F, int32_t SessionVersion, int32_t Count) {
  // A record holds at least its numbers and five text lengths.
  CheckCount(F, "number of calibrations", Count, INT32_MAX, 4 + 16 + 12 + 1 + 8 + 20);
  TCalibrations Read;
  if (SessionVersion > 1005) {
    const int32_t Type = ReadInt32(F);
    if (Type != ctInternalNode && Type != ctLeafNode) throw EFileError("Application Error: invalid calibrations type");
    Read.CalibrationsType = static_cast<TCalibrationTarget>(Type);
    Read.IsValidated = ReadBool(F);
    Read.IsBLensOnly = ReadBool(F);
  }
  for (int32_t i = 0; i < Count; ++i) {
    std::unique_ptr<TCalibrationTime> Item = std::make_unique<TCalibrationTime>(false);
    Item->LoadFromFile(SessionVersion, F);
    // The record keeps its kind: a tip date targets its leaf, and the
    // ingroup root is known by its node name.
    if (Item->IsSamplingTime()) Item->CalibrationTarget = ctLeafNode;
    if (Item->GetNodeName() == "ingroup-root") {
      auto Root = std::make_unique<TIngroupRootCalibration>();
      Root->Assign(*Item);
      Item = std::move(Root);
    }
    Read.FItems.push_back(std::move(Item));
  }
  FItems = std::move(Read.FItems);
  CalibrationsType = Read.CalibrationsType;
  IsValidated = Read.IsValidated;
  IsBLensOnly = Read.IsBLensOnly;
}

}  // namespace zova
