// Reading the engine's results: divergence times and their bounds, the
// heights, node labels and the Newick text of the time tree.

#include <fmt/format.h>

#include <cmath>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "divtime/velocron_computer.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// A time factor smaller than this in size counts as none, and plain heights over the clock rate
// are returned.
constexpr long double REps = 1e-12L;
// The leading space separates the mark from a label; adding 1 to the pointer skips it where the
// mark stands alone.
constexpr char OutgroupMarker[] = " [*]";

}  // namespace

// Without a time factor FLatestTime is left out as well. With factor 2, height 3, clock rate 1 and
// FLatestTime 10 the time is 16; with factor -2 it is 4. An index out of range throws.
long double TVelocronComputer::DivTime(int32_t Index) const {
  const long double h = FNodes.at(static_cast<size_t>(Index))->height;
  if (std::fabs(FTimeFactor) < REps) return h / FStrictClockRate;
  return FTimeFactor * h / FStrictClockRate + FLatestTime;
}

long double TVelocronComputer::MaxDivTime(int32_t Index) const {
  const TVelocronTreeNode& v = *FNodes.at(static_cast<size_t>(Index));
  const long double T = FTimeFactor, S = FStrictClockRate;
  if (std::fabs(T) < REps) return v.maxh / S;
  // A negative factor turns the order round, so the lower height gives the larger time. With T =
  // -2, S = 1, FLatestTime 2000 and heights 1 to 3, the maximum is 1998 and MinDivTime gives 1994.
  return (T >= 0 ? T * v.maxh : T * v.minh) / S + FLatestTime;
}

long double TVelocronComputer::MinDivTime(int32_t Index) const {
  const TVelocronTreeNode& v = *FNodes.at(static_cast<size_t>(Index));
  const long double T = FTimeFactor, S = FStrictClockRate;
  if (std::fabs(T) < REps) return v.minh / S;
  return (T >= 0 ? T * v.minh : T * v.maxh) / S + FLatestTime;
}

// Works the bound out again from vh, so the trimming by EnforceNestedBounds does not show here.
// Without a time factor it falls back on the stored bound, which is trimmed.
long double TVelocronComputer::MaxDivTimeRaw(int32_t Index) const {
  const TVelocronTreeNode& v = *FNodes.at(static_cast<size_t>(Index));
  const long double T = FTimeFactor, S = FStrictClockRate, A = FLatestTime;
  if (std::fabs(T) < REps) return v.maxh / S;
  const long double d = FZValue * std::sqrt(v.vh);
  if (T >= 0) return A + (v.h0 + UpperBoundOffset(v.height - v.h0, d)) * FMaxTimeFactor / S;
  return A + (v.h0 + LowerBoundOffset(v.height - v.h0, d)) * FMinTimeFactor / S;
}

long double TVelocronComputer::MinDivTimeRaw(int32_t Index) const {
  const TVelocronTreeNode& v = *FNodes.at(static_cast<size_t>(Index));
  const long double T = FTimeFactor, S = FStrictClockRate, A = FLatestTime;
  if (std::fabs(T) < REps) return v.minh / S;
  const long double d = FZValue * std::sqrt(v.vh);
  if (T >= 0) return A + (v.h0 + LowerBoundOffset(v.height - v.h0, d)) * FMinTimeFactor / S;
  return A + (v.h0 + UpperBoundOffset(v.height - v.h0, d)) * FMaxTimeFactor / S;
}

// Plain heights in node order, leaves included, with no time factor or clock rate applied.
TDivTimesArray TVelocronComputer::GetVelocrons() const {
  TDivTimesArray Result;
  Result.reserve(FNodes.size());
  for (const auto& p : FNodes) Result.push_back(p->height);
  return Result;
}

std::string TVelocronComputer::ResultsFootnote() {
  return fmt::format(
      "Note: {} indicates members of the outgroup. The Velocron method does not estimate times for outgroup nodes.",
      OutgroupMarker + 1);
}

// LabelIndex counts from the first internal node; one out of range acts like an empty label. For
// an outgroup or flagged node "A" becomes "A [*]", while "-" and an empty label become "[*]".
// Other nodes keep their label, or get "-" when it is empty.
std::string TVelocronComputer::GetInternalNodeLabel(int32_t LabelIndex, const TVelocronTreeNode* Node) const {
  std::string L;
  if (LabelIndex >= 0 && LabelIndex < static_cast<int32_t>(FNodeLabels.size()))
    L = FNodeLabels[static_cast<size_t>(LabelIndex)];
  const bool Out = Node && (Node->outgroup || Node->flag);
  if (!L.empty()) {
    if (!Out) return L;
    const std::string T = Trim(L);
    return !T.empty() && T != "-" ? L + OutgroupMarker : std::string(OutgroupMarker + 1);
  }
  return Out ? std::string(OutgroupMarker + 1) : std::string("-");
}

std::string TVelocronComputer::ChronoraToNewickString(const TStringList& Names, bool DivTimes) const {
  if (!FRoot || FRoot->OTU()) throw EZovaError("No time tree is available");
  // The size of the factor is used so that its sign cannot make a length negative.
  const long double M = DivTimes ? std::fabs(FTimeFactor) : 1.0L;
  auto Length = [&](const TVelocronTreeNode* Parent, const TVelocronTreeNode* Child) -> std::string {
    long double d = Parent->height - Child->height;
    long double Len;
    if (!Child->OTU()) {
      // Rounding can leave a tiny difference of either sign between nodes at the same height,
      // which would be printed as a length.
      if (std::fabs(d) <= REps) d = 0;
      Len = (FIsSamplingTime ? M : (DivTimes ? std::fabs(FTimeFactor) : 1.0L)) * d;
    } else if (FIsSamplingTime) {
      Len = DivTimes ? DivTime(Child->index) - DivTime(Parent->index) : Parent->height - Child->height;
    } else {
      // Without sampling times leaves stand at height 0, so the parent's height is the whole
      // length.
      Len = (DivTimes ? std::fabs(FTimeFactor) : 1.0L) * Parent->height;
    }
    // An exact zero would come out in exponent form ("0.00E+000").
    if (Len == 0) return std::string("0");
    return Trim(FormatDoubleSafe(static_cast<double>(Len), 7, 16, false));
  };
  auto Name = [&](const TVelocronTreeNode* Leaf) {
    // A leaf with no entry in Names gets an empty string here and does not cause an error.
    const std::string N = Leaf->index < Names.Count() ? Names.Get(Leaf->index) : std::string();
    return TTreeList::CleanOTUNameForExport(N);
  };
  std::string Out;
  // (node, state): 0 opens it, 1 follows its first subtree, 2 closes it.
  std::vector<std::pair<const TVelocronTreeNode*, int>> Stack{{FRoot->des1, 0}};
  while (!Stack.empty()) {
    auto [v, State] = Stack.back();
    Stack.pop_back();
    if (v->OTU()) {
      Out += Name(v);
      continue;
    }
    // For ((A,B),C) state 0 writes both opening brackets, state 1 the length of the first child
    // and the comma, and state 2 the second length and the closing bracket, as in
    // ((A:1,B:1):2,C:3);
    if (State == 0) {
      Out += '(';
      Stack.push_back({v, 1});
      Stack.push_back({v->des1, 0});
    } else if (State == 1) {
      Out += ':' + Length(v, v->des1) + ',';
      Stack.push_back({v, 2});
      Stack.push_back({v->des2, 0});
    } else {
      Out += ':' + Length(v, v->des2) + ')';
      const std::string Label = GetInternalNodeLabel(v->index - FNoOfOtus, v);
      // The "-" placeholder is not exported. Newick quotes labels with single quotes and doubles
      // those inside, so x'y is written 'x''y'.
      if (!Label.empty() && Label != "-") Out += '\'' + ReplaceAll(Label, "'", "''") + '\'';
    }
  }
  return Out + ';';
}

}  // namespace zova
