// The engine's block in tree session files. Reading goes into a fresh
// engine first; this one takes the result only when the whole block was read
// and its counts, root index and node links were found sound.

#include <fmt/format.h>

#include <istream>
#include <ostream>

#include "common/errors.h"
#include "common/extended_io.h"
#include "common/session_io.h"
#include "divtime/velocron_computer.h"
#include "trees/tree_data.h"

namespace zova {

using namespace session_io;

namespace {

// Most taxa a tree session describes; bounds counts before anything is read.
constexpr int64_t MaxSessionTaxa = 1 << 22;

// Layout that ReadArray expects: an int32 count, then the elements as extended values. An empty
// array is just the count 0.
void WriteArray(std::ostream& F, const TDivTimesArray& A) {
  WriteInt32(F, static_cast<int32_t>(A.size()));
  for (long double v : A) WriteExtended(F, v);
}

// IsExtended tells which width the file holds, 10-byte values or 8-byte doubles. It has to stay
// the same for the whole block, since one wrong width shifts all that follows.
long double ReadExt(std::istream& F, bool IsExtended) {
  long double v = 0;
  BlockReadExtendedType(F, v, IsExtended);
  return v;
}

TDivTimesArray ReadArray(std::istream& F, const char* What, bool IsExtended) {
  const int32_t n = ReadInt32(F);
  // The count comes from the file, so it is checked before the vector is sized: at most 2 *
  // 4194304 = 8388608 elements, with the bytes that each one takes in the file.
  CheckCount(F, What, n, 2 * MaxSessionTaxa, IsExtended ? 10 : 8);
  TDivTimesArray A(static_cast<size_t>(n));
  for (long double& v : A) v = ReadExt(F, IsExtended);
  return A;
}

}  // namespace

// Writes the layout that ReadFromFile expects for V of 1203 or higher, with no version number of
// its own; the caller has to hand the right V to the reader. There are no field tags, so order and
// width are the whole format: a change here needs the same change there.
void TVelocronComputer::WriteToFile(std::ostream& F) const {
  WriteInt32(F, FRoot ? FRoot->index : -1);
  WriteExtended(F, FLatestSampleTime);
  WriteBool(F, FIsLittleBootstraps);
  WriteBool(F, FPropagateConstraints);
  // Filler that the reader takes and drops; without it each later field would be read four bytes
  // off.
  WriteInt32(F, 0);
  WriteDouble(F, FStrictClockRate);
  WriteArray(F, FSampleTimes);
  WriteArray(F, FRawVelocronTimes);
  WriteBool(F, FHasSE);
  WriteExtended(F, FZValue);
  WriteBool(F, FIsBlensOnly);
  WriteInt32(F, FNoOfOtus);
  WriteExtended(F, FTimeFactor);
  WriteExtended(F, FMinTimeFactor);
  WriteExtended(F, FMaxTimeFactor);
  WriteExtended(F, FLatestTime);
  WriteBool(F, FIsSamplingTime);
  WriteExtended(F, FMaxRateRatio);
  WriteArray(F, FMinTimeConstraints);
  WriteArray(F, FMaxTimeConstraints);
  WriteArray(F, FMinTimes);
  WriteArray(F, FMaxTimes);
  WriteInt32(F, FVarianceMethod);
  WriteString(F, FCaptionString);
  // The reader takes exactly this many node records, so the count must agree with the loop below.
  WriteInt32(F, NumNodes());
  for (const auto& p : FNodes) p->WriteToFile(F);
  // Second copy of the rate, at the place where files from 1004 on have it.
  WriteDouble(F, FStrictClockRate);
  // Each optional tree is led by a flag, so a missing one costs only the flag. The reader takes
  // the two in this same order.
  WriteBool(F, FTreeData != nullptr);
  if (FTreeData) FTreeData->WriteToFile(F);
  WriteBool(F, FRatelinkTree != nullptr);
  if (FRatelinkTree) FRatelinkTree->WriteToFile(F);
}

void TVelocronComputer::ReadFromFile(std::istream& F, int32_t V, bool IsExtended) {
  TVelocronComputer R;
  // Stays -1 for files below 1203, which store no root; theirs is searched for once the links
  // exist.
  int32_t RootIndex = -1;
  // Older blocks start at FHasSE. The fields of this group then keep the values of a new engine,
  // and those are what the swaps below bring in.
  if (V >= 1203) {
    RootIndex = ReadInt32(F);
    R.FLatestSampleTime = ReadExt(F, IsExtended);
    R.FIsLittleBootstraps = ReadBool(F);
    R.FPropagateConstraints = ReadBool(F);
    ReadInt32(F);
    R.FStrictClockRate = ReadDouble(F);
    R.FSampleTimes = ReadArray(F, "divergence-time sample times", IsExtended);
    R.FRawVelocronTimes = ReadArray(F, "raw divergence times", IsExtended);
  }
  R.FHasSE = ReadBool(F);
  R.FZValue = ReadExt(F, IsExtended);
  R.FIsBlensOnly = ReadBool(F);
  R.FNoOfOtus = ReadInt32(F);
  // The bound also keeps the node arithmetic below inside int32: 2 * 4194304 - 1 = 8388607.
  if (R.FNoOfOtus < 0 || R.FNoOfOtus > MaxSessionTaxa) RaiseDamaged("the divergence-time engine's taxon count");
  R.FTimeFactor = ReadExt(F, IsExtended);
  R.FMinTimeFactor = ReadExt(F, IsExtended);
  R.FMaxTimeFactor = ReadExt(F, IsExtended);
  R.FLatestTime = ReadExt(F, IsExtended);
  R.FIsSamplingTime = ReadBool(F);
  R.FMaxRateRatio = ReadExt(F, IsExtended);
  R.FMinTimeConstraints = ReadArray(F, "minimum time constraints", IsExtended);
  R.FMaxTimeConstraints = ReadArray(F, "maximum time constraints", IsExtended);
  R.FMinTimes = ReadArray(F, "minimum times", IsExtended);
  R.FMaxTimes = ReadArray(F, "maximum times", IsExtended);
  // Only the low byte counts, so 0x0102 reads as 2. The result lies in 0 .. 255, which is why a
  // test against the highest method is enough.
  const int32_t Method = ReadInt32(F) & 0xFF;
  if (Method > vvmRatesAndSampling) RaiseDamaged(fmt::format("variance method {}", Method));
  R.FVarianceMethod = static_cast<TVelocronVarianceMethod>(Method);
  R.FCaptionString = ReadString(F, 1 << 20);
  const int32_t m = ReadInt32(F);
  // The bytes per record are 18 * 10 + 33 = 213 or 18 * 8 + 33 = 177, where 33 is coverage 8,
  // three int32 12, flags 5 and child numbers 8. Adjust them when the node record changes.
  CheckCount(F, "divergence-time nodes", m, 2 * MaxSessionTaxa, IsExtended ? 213 : 177);
  // A binary tree with n leaves has 2n - 1 nodes, so 4 taxa need 7. Zero nodes is accepted for any
  // taxon count: an engine that holds no tree.
  if (m != 0 && m != 2 * R.FNoOfOtus - 1)
    RaiseDamaged(fmt::format("{} divergence-time nodes for {} taxa", m, R.FNoOfOtus));
  for (int32_t d = 0; d < m; ++d) {
    auto Node = std::make_unique<TVelocronTreeNode>(d);
    Node->ReadFromFile(F, IsExtended);
    // The position wins over the number in the record, because child numbers are used as positions
    // in FNodes.
    Node->index = d;
    R.FNodes.push_back(std::move(Node));
  }
  // Links from the stored child numbers: every node at most one parent.
  for (auto& p : R.FNodes) {
    for (int32_t c : {p->des1Index, p->des2Index}) {
      if (c == -1) continue;
      // An ancestor already set means that another node, or this node's first child number,
      // claimed c before. Children 3 and 3 therefore fail on the second pass.
      if (c < 0 || c >= m || c == p->index || R.FNodes[static_cast<size_t>(c)]->anc)
        RaiseDamaged(fmt::format("divergence-time node {} has child {}", p->index, c));
      R.FNodes[static_cast<size_t>(c)]->anc = p.get();
    }
    // Both numbers are now -1 or within 0 .. m - 1, so the lookups stay in range.
    p->des1 = p->des1Index >= 0 ? R.FNodes[static_cast<size_t>(p->des1Index)].get() : nullptr;
    p->des2 = p->des2Index >= 0 ? R.FNodes[static_cast<size_t>(p->des2Index)].get() : nullptr;
    // OTU() takes a node with one missing child for a leaf, so a half-linked node would hide its
    // other child.
    if ((p->des1 == nullptr) != (p->des2 == nullptr))
      RaiseDamaged(fmt::format("divergence-time node {} has one child", p->index));
  }
  if (RootIndex >= 0) {
    if (RootIndex >= m) RaiseDamaged(fmt::format("divergence-time root {} of {} nodes", RootIndex, m));
    R.FRoot = R.FNodes[static_cast<size_t>(RootIndex)].get();
    // A stored root needs two children and no ancestor, so a single leaf is refused as root. A
    // negative stored number skips this and leaves FRoot null.
    if (R.FRoot->anc || R.FRoot->OTU()) RaiseDamaged("the divergence-time root is not the root");
  } else if (V < 1203 && m > 0) {
    for (auto& p : R.FNodes)
      if (!p->anc) {
        R.FRoot = p.get();
        break;
      }
  }
  // For 1004 to 1202 this is the only copy of the rate; from 1203 on it replaces the one read near
  // the start.
  if (V >= 1004) R.FStrictClockRate = ReadDouble(F);
  if (V >= 1203) {
    // The trees are sized by the taxon count read above, hence the check for at least two taxa
    // before one is made.
    for (std::unique_ptr<TTreeData>* T : {&R.FTreeData, &R.FRatelinkTree}) {
      if (!ReadBool(F)) continue;
      if (R.FNoOfOtus < 2) RaiseDamaged("a divergence-time tree without taxa");
      *T = std::make_unique<TTreeData>(R.FNoOfOtus, true, false, false);
      (*T)->ReadFromFile(F, V);
    }
  }
  // All read: take it over; the nodes and trees held before go with R.
  std::swap(FLatestSampleTime, R.FLatestSampleTime);
  std::swap(FIsLittleBootstraps, R.FIsLittleBootstraps);
  std::swap(FPropagateConstraints, R.FPropagateConstraints);
  std::swap(FStrictClockRate, R.FStrictClockRate);
  std::swap(FSampleTimes, R.FSampleTimes);
  std::swap(FRawVelocronTimes, R.FRawVelocronTimes);
  std::swap(FHasSE, R.FHasSE);
  std::swap(FZValue, R.FZValue);
  std::swap(FIsBlensOnly, R.FIsBlensOnly);
  std::swap(FNoOfOtus, R.FNoOfOtus);
  std::swap(FTimeFactor, R.FTimeFactor);
  std::swap(FMinTimeFactor, R.FMinTimeFactor);
  std::swap(FMaxTimeFactor, R.FMaxTimeFactor);
  std::swap(FLatestTime, R.FLatestTime);
  std::swap(FIsSamplingTime, R.FIsSamplingTime);
  std::swap(FMaxRateRatio, R.FMaxRateRatio);
  std::swap(FMinTimeConstraints, R.FMinTimeConstraints);
  std::swap(FMaxTimeConstraints, R.FMaxTimeConstraints);
  std::swap(FMinTimes, R.FMinTimes);
  std::swap(FMaxTimes, R.FMaxTimes);
  std::swap(FVarianceMethod, R.FVarianceMethod);
  std::swap(FCaptionString, R.FCaptionString);
  // Swapping the vectors moves the owning pointers, not the nodes, so anc, des1, des2 and FRoot
  // still point to the right nodes. FRoot has to be swapped along with them.
  std::swap(FNodes, R.FNodes);
  std::swap(FRoot, R.FRoot);
  // Blocks below 1203 carry no trees, so the ones this engine holds stay instead of being
  // exchanged for null.
  if (V >= 1203) {
    std::swap(FTreeData, R.FTreeData);
    std::swap(FRatelinkTree, R.FRatelinkTree);
  }
}

}  // namespace zova
