/*
 * Judges calibration records and per-node time bounds against a rooted tree that SetData must load
 * first; PropogateCalibrationsOverAllNodes instead loads the tree it is given into an adapter of
 * its own. Some checks walk the records, others the public MinTimes and MaxTimes arrays, which are
 * indexed like FNodes: leaves at 0 to n-1, internal nodes at n to 2n-2. Findings pile up in
 * Messages and InvalidIndices from one check to the next. ValidateMinMaxTimes rewrites the bounds
 * in place, so ValidateOutgroupConstraint has to run before it.
 */
#include "trees/calibration_validator.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// A bound counts as given when it lies above this, so a time of 0 means that the record or node
// has no such bound.
constexpr long double Tol = 1e-12L;

// Trimming the joined text drops the newline that would otherwise lead the message when Msg starts
// out empty.
void AppendLine(std::string& Msg, const std::string& Line) { Msg = Trim(Msg + "\n" + Line); }

// The date is taken in UTC, so around New Year it can differ from the local year.
int32_t ThisYear() {
  const auto Today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int32_t>(std::chrono::year_month_day(Today).year());
}

}  // namespace

void TCalibrationsValidator::SetData(const TTreeData& Tree, TCalibrationArray Calibrations, const TStringList* Names) {
  FNumTaxa = Tree.NoOfOTUs();
  TStringList NoNames;
  FAdapter.SetTreeData(Tree, true, Names ? *Names : NoNames);
  // The marks must be spread before any check runs, because the outgroup tests look at the leaves'
  // IsOutgroup flags.
  FAdapter.MarkOutgroupMembers();
  FNodes = FAdapter.GetSimpleTreeReference();
  FRoot = FAdapter.Root();
  FCalibrations = std::move(Calibrations);
}

int32_t TCalibrationsValidator::GetOtuIndex(const std::string& Name) const {
  // Leaves fill the first FNumTaxa positions, so the result also serves as an index into per-leaf
  // arrays. The second limit keeps the search inside FNodes.
  for (int32_t i = 0; i < FNumTaxa && i < static_cast<int32_t>(FNodes.size()); ++i)
    if (FNodes[static_cast<size_t>(i)]->OtuName == Name) return i;
  return -1;
}

// Changes the caller's own record: it is switched off as well as reported, so later users of the
// record see it as invalid and deselected.
void TCalibrationsValidator::Reject(TCalibrationTime& c, const std::string& Line, std::string& Msg) {
  AppendLine(Msg, Line);
  Messages.Include(vsError);
  c.IsValid = c.IsSelected = false;
  InvalidIndices.push_back(c.Index);
}

bool TCalibrationsValidator::ValidateCalibrations(std::string& Msg) {
  Msg.clear();
  if (FCalibrations.empty()) {
    Msg = "No calibrations provided";
    Messages.Include(vsError);
    return false;
  }
  bool AnyMin = false, AnyMax = false, IngroupRoot = false, Result = true;
  for (TCalibrationTime* c : FCalibrations) {
    if (dynamic_cast<TIngroupRootCalibration*>(c)) {
      if (IngroupRoot) {
        Msg = "only 1 calibration can be specified for the ingroup-root but more than 1 was found";
        return false;
      }
      IngroupRoot = true;
    }
    const long double Min = c->GetMinTime(), Max = c->GetMaxTime();
    // The two kinds of bound may come from different records: one with a minimum of 5 and another
    // with a maximum of 9 meet the requirement together.
    AnyMin = AnyMin || Min > Tol;
    AnyMax = AnyMax || Max > Tol;
    // Every record with both bounds is checked, not only the first one.
    if (Min > Tol && Max > Tol && Min > Max + Tol) {
      // Rejection does not end the loop, so one call reports all records with crossed bounds. Min
      // 5 with Max 3 lands here; Min 5 with Max 5 passes, and Min 5 with Max 0 has no maximum to
      // break.
      Reject(*c, "Invalid calibration: " + c->AsShortString(), Msg);
      Result = false;
    }
  }
  if (!AnyMin || !AnyMax) {
    AppendLine(Msg, "When calibrations are used, at least one minimum time and one maximum time are required");
    Messages.Include(vsError);
    return false;
  }
  if (Result) Messages.Include(vsOk);
  return Result;
}

bool TCalibrationsValidator::ValidateAllAreInternalNodes(std::string& Msg) {
  bool Result = true;
  for (TCalibrationTime* c : FCalibrations) {
    // A record aimed at an internal node by its target kind needs no taxon names; other kinds must
    // give two non-blank names that differ.
    if (c->CalibrationTarget == ctInternalNode) continue;
    const std::string A = Trim(c->NodeA), B = Trim(c->NodeB);
    if (!A.empty() && !B.empty() && c->NodeA != c->NodeB) continue;
    Reject(*c, "Invalid calibration: " + c->AsShortString(), Msg);
    Result = false;
  }
  return Result;
}

bool TCalibrationsValidator::ValidateAllAreSampleTimes(std::string& Msg) {
  bool Result = true;
  for (TCalibrationTime* c : FCalibrations) {
    if (c->NodeA == c->NodeB) continue;
    Reject(*c, "Invalid calibration: " + c->AsShortString(), Msg);
    Result = false;
  }
  return Result;
}

bool TCalibrationsValidator::ValidateAllSampleTimesProvided(std::string& Msg) {
  if (FCalibrations.empty()) return true;
  bool Result = true;
  // Holds one date per leaf, where 0 means none was given. If two records name the same taxon, the
  // later one wins.
  std::vector<long double> Sample(static_cast<size_t>(FNumTaxa), 0);
  for (TCalibrationTime* c : FCalibrations) {
    const int32_t i = GetOtuIndex(c->NodeA);
    if (i < 0) {
      AppendLine(Msg, "Taxa name not found - " + c->NodeA);
      Result = false;
    } else {
      Sample[static_cast<size_t>(i)] = c->GetMinTime();
    }
  }
  for (int32_t i = 0; i < FNumTaxa; ++i) {
    // Outgroup taxa may lack a date. For the others the test adds one message line per undated
    // taxon, so the text can repeat.
    if (FNodes[static_cast<size_t>(i)]->IsOutgroup || Sample[static_cast<size_t>(i)] > 0) continue;
    AppendLine(Msg, "Invalid sample time");
    Messages.Include(vsError);
    Result = false;
  }
  return Result;
}

// Walks the tree with an explicit stack, so a deep tree cannot exhaust the call stack. A node is
// met twice: with Done false on the way down and with Done true once both subtrees are finished.
// FRoot must be set.
void TCalibrationsValidator::PropagateBounds() {
  // Maxima flow down before the children are visited, minima up after.
  std::vector<std::pair<TSimpleTreeNode*, bool>> Stack{{FRoot, false}};
  auto At = [](TDivTimesArray& A, const TSimpleTreeNode* v) -> long double& {
    return A[static_cast<size_t>(v->NodeIndex)];
  };
  while (!Stack.empty()) {
    auto [v, Done] = Stack.back();
    Stack.pop_back();
    if (v->IsOtu) continue;
    if (!Done) {
      const TSimpleTreeNode* a = v->Ancestor;
      // A maximum is lowered to its ancestor's, since a node cannot be older than its ancestor:
      // with 10 above and 12 here, this node gets 10. A node without a maximum stays without one.
      if (a && At(MaxTimes, a) > Tol && At(MaxTimes, v) > At(MaxTimes, a)) At(MaxTimes, v) = At(MaxTimes, a);
      // The second visit is pushed first and so comes off the stack last, after both descendants
      // have settled their minima.
      Stack.push_back({v, true});
      Stack.push_back({v->Des2, false});
      Stack.push_back({v->Des1, false});
      continue;
    }
    // Leaves take part as well, so a tip date in MinTimes raises the minimum of the nodes above
    // it.
    for (const TSimpleTreeNode* d : {v->Des1, v->Des2}) At(MinTimes, v) = std::max(At(MinTimes, v), At(MinTimes, d));
  }
}

bool TCalibrationsValidator::ValidateMinMaxTimes(std::string& Msg) {
  const size_t N = FNodes.size();
  // PropagateBounds indexes both arrays by NodeIndex without a range check, so their sizes must be
  // verified first.
  if (MinTimes.size() < N || MaxTimes.size() < N)
    throw EZovaError(fmt::format("{} minimum and {} maximum times for {} nodes", MinTimes.size(), MaxTimes.size(), N));
  PropagateBounds();
  for (int32_t i = FNumTaxa; i < 2 * FNumTaxa - 1; ++i) {
    const long double Max = MaxTimes[static_cast<size_t>(i)];
    // Minima have moved up by now, so comparing within one node also finds conflicts between
    // generations: a maximum of 5 above a descendant with minimum 8 shows up here as 5 against 8.
    if (Max > Tol && Max < MinTimes[static_cast<size_t>(i)]) {
      Msg =
          "Calibration(s) are invalid. At least one max time calibration is less than the min time calibration of a "
          "descendent node";
      Messages.Include(vsError);
      return false;
    }
  }
  return true;
}

bool TCalibrationsValidator::ClusterHasOutgroupTaxon(const TSimpleTreeNode* Node) const {
  std::vector<const TSimpleTreeNode*> Stack{Node};
  while (!Stack.empty()) {
    const TSimpleTreeNode* v = Stack.back();
    Stack.pop_back();
    if (v->IsOtu) {
      if (v->IsOutgroup) return true;
      continue;
    }
    Stack.push_back(v->Des2);
    Stack.push_back(v->Des1);
  }
  return false;
}

// Must see the bounds as entered. After ValidateMinMaxTimes a minimum set deep in the ingroup has
// also reached the root, and this check would report it as a calibration on the root.
bool TCalibrationsValidator::ValidateOutgroupConstraint(std::string& Msg) {
  Msg.clear();
  bool Result = true;
  try {
    // The checked at() calls turn arrays that are too short into an exception, which ends as a
    // message and a false verdict.
    for (int32_t i = FNumTaxa; i < 2 * FNumTaxa - 1; ++i) {
      const TSimpleTreeNode* v = FNodes.at(static_cast<size_t>(i));
      const bool IsRoot = v->Ancestor == nullptr;
      if (!IsRoot && !ClusterHasOutgroupTaxon(v)) continue;
      if (!(MinTimes.at(static_cast<size_t>(i)) > 0) && !(MaxTimes.at(static_cast<size_t>(i)) > 0)) continue;
      Result = false;
      InvalidIndices.push_back(i);
      Messages.Include(vsWarning);
      // Msg is overwritten, so with several offenders the text describes the last one, while
      // InvalidIndices lists them all.
      Msg = IsRoot ? "A calibration refers to the root node and this is not allowed."
                   : "At least one calibration refers to a node in the outgroup cluster and this is not allowed.";
    }
  } catch (const std::exception& E) {
    Msg = std::string("An exception was encountered when validating constraints: ") + UserErrorText(E);
    return false;
  }
  return Result;
}

bool TCalibrationsValidator::ValidateSampledTimes(std::string& Msg) {
  Msg.clear();
  bool Result = true;
  try {
    // One year of slack is allowed: with CurrentYear 2020 the limit is 2021, so 2021.0 passes and
    // 2021.5 fails.
    const long double Latest = (CurrentYear > 0 ? CurrentYear : ThisYear()) + 1;
    for (int32_t i = 0; i < FNumTaxa && i < static_cast<int32_t>(MinTimes.size()); ++i) {
      const long double t = MinTimes[static_cast<size_t>(i)];
      if (!(t > 0) || t <= Latest) continue;
      Result = false;
      if (i < static_cast<int32_t>(FCalibrations.size()) && FCalibrations[static_cast<size_t>(i)])
        InvalidIndices.push_back(FCalibrations[static_cast<size_t>(i)]->Index);
      Messages.Include(vsWarning);
      AppendLine(Msg, fmt::format("Sample times must be dates that do not extend into the future but at least one "
                                  "calibration violates this (time is {:.2f})",
                                  static_cast<double>(t)));
    }
  } catch (const std::exception& E) {
    Msg = std::string("An exception was encountered when validating constraints: ") + UserErrorText(E);
    return false;
  }
  return Result;
}

std::unique_ptr<TStringList> TCalibrationsValidator::PropogateCalibrationsOverAllNodes(
    const TTreeData& Tree, const TStringList& Names, const TCalibrationArray& Calibrations) {
  const int32_t n = Tree.NoOfOTUs();
  if (Names.Count() != n) throw EZovaError("Invalid otu names list");
  TSimpleTreeDataAdapter Adapter;
  Adapter.SetTreeData(Tree, true, Names);
  const TSimpleTreeNodeArray Nodes = Adapter.GetSimpleTreeReference();
  // Records from an earlier call are destroyed here, so pointers to them must not be kept across
  // calls.
  FSpread.clear();
  for (int32_t k = 0; k + 1 < n; ++k) FSpread.push_back(std::make_unique<TCalibrationTime>(false));
  for (const TCalibrationTime* c : Calibrations) {
    if (!c) continue;
    // NodeID counts internal nodes from 0: with 4 taxa, 0 to 2 stand for nodes 4 to 6. If two
    // calibrations share a NodeID, the later one replaces the earlier.
    if (c->NodeID < 0 || c->NodeID >= n - 1) throw EZovaError(fmt::format("bad node id({}) for calibration", c->NodeID));
    FSpread[static_cast<size_t>(c->NodeID)]->Assign(*c);
  }
  auto Record = [&](const TSimpleTreeNode* v) -> TCalibrationTime& {
    return *FSpread[static_cast<size_t>(v->NodeIndex - n)];
  };
  auto Tip = [](const TSimpleTreeNode* v, bool First) {
    while (!v->IsOtu) v = First ? v->Des1 : v->Des2;
    return v->OtuName;
  };
  for (int32_t k = n; k < 2 * n - 1; ++k) {
    const TSimpleTreeNode* v = Nodes[static_cast<size_t>(k)];
    TCalibrationTime& c = Record(v);
    // Naming comes after Assign, so the names from the tree replace those the calibration brought
    // along.
    c.NodeA = Tip(v, true);
    c.NodeB = Tip(v, false);
    c.SetNodeName(c.NodeA + "-" + c.NodeB);
  }
  // Maxima down before the children are visited, minima up after.
  std::vector<std::pair<const TSimpleTreeNode*, bool>> Stack{{Adapter.Root(), false}};
  while (!Stack.empty()) {
    auto [v, Done] = Stack.back();
    Stack.pop_back();
    if (v->IsOtu) continue;
    TCalibrationTime& c = Record(v);
    if (!Done) {
      const TSimpleTreeNode* a = v->Ancestor;
      // Unlike PropagateBounds, this fills in missing maxima and leaves given ones alone. As
      // ancestors come first, a maximum of 10 on the root passes through a whole chain of nodes
      // without one.
      if (a && Record(a).GetMaxTime() > Tol && c.GetMaxTime() < Tol) c.SetMaxTime(Record(a).GetMaxTime());
      Stack.push_back({v, true});
      Stack.push_back({v->Des2, false});
      Stack.push_back({v->Des1, false});
      continue;
    }
    // Leaves have no entry in FSpread; Record would compute a negative index for them.
    for (const TSimpleTreeNode* d : {v->Des1, v->Des2})
      if (!d->IsOtu && Record(d).GetMinTime() > c.GetMinTime()) c.SetMinTime(Record(d).GetMinTime());
  }
  auto Result = std::make_unique<TStringList>();
  for (const auto& c : FSpread) Result->Add(c->AsString());
  return Result;
}

}  // namespace zova
