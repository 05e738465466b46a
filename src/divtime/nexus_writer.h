#pragma once
// TNexusWriter: the NEXUS text of a Velocron time tree (a Taxa block, a
// Trees block with a Translate table and one rooted tree whose nodes carry
// [&key=value,...] comments: rate, branch length, relative time, its
// standard error, divergence time, its 95% interval, data coverage). The
// tree is the ingroup (the root's first subtree); outgroup taxa are left out
// of every block. Numbers are written "%e"-style with 17 significant digits
// (5.0000000000000000E-001). Taxon names have blanks made "_"; a name that
// would break NEXUS tokens (punctuation, quotes) is written in single quotes
// with inner quotes doubled.
//
// The nodes and root belong to the Velocron engine; the writer borrows them
// for one build. The time callbacks must be set when the tree is calibrated
// or has dated tips. Walks use explicit stacks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "divtime/velocron_tree_node.h"

namespace zova {

using TNodeTimeFunc = std::function<long double(int32_t)>;

class TNexusWriter {
 public:
  std::string ConfidenceIntervalPrefix = "velocron";
  bool HasDataCoverage = false;
  bool HasRates = false;
  bool HasVelocronStdErr = false;
  bool IsSamplingTime = false;
  bool HasCalibrations = false;
  TNodeTimeFunc DivTimeFunc, MaxDivTimeFunc, MinDivTimeFunc;

  // Calibrated trees: lengths are height differences times |TimeFactor|.
  void SetData(const TVelocronTreeNode* Root, const std::vector<const TVelocronTreeNode*>& Nodes,
               const TStringList& Names, int32_t NoOfOTUs, long double TimeFactor);
  void SetData(const TVelocronTreeNode* Root, const std::vector<const TVelocronTreeNode*>& Nodes,
               const TStringList& Names, int32_t NoOfOTUs);
  void SetHasRates(bool Value) { HasRates = Value; }
  void SetHasDataCoverage(bool Value) { HasDataCoverage = Value; }
  void SetHasVelocronStdErr(bool Value) { HasVelocronStdErr = Value; }
  void SetConfidenceIntervalPrefix(const std::string& Value) { ConfidenceIntervalPrefix = Value; }

  // The whole file, one line per entry. Raises EZovaError before SetData.
  std::vector<std::string> BuildNexusStrings();

  // 17 significant digits, "E", the exponent's sign and at least three digits.
  static std::string FormatE(long double Value);
  // The name as a NEXUS word: blanks to "_", quoted when needed.
  static std::string NexusName(const std::string& Name);

 private:
  std::string CommentFor(const TVelocronTreeNode* Node) const;
  std::string Newick() const;

  const TVelocronTreeNode* FRoot = nullptr;
  std::vector<const TVelocronTreeNode*> FNodes;
  TStringList FNames;
  std::vector<std::string> FIngroupNames;
  std::vector<int32_t> FTranslateNumbers;
  long double FTimeFactor = 1.0L;
};

}  // namespace zova
