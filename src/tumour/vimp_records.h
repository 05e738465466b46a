#pragma once
// The records of the VIMP imputation of single-cell calls: one TVimpSnvInfo
// per cell and site (the call as read, the call as imputed, the four
// posterior state probabilities of that tip and site and what the imputation
// did), the clone record TVimpCLone (the cells that descend from one tree
// node); the most probable sequences of internal nodes are the likelihood
// analyzer's TAncestralSeq records.
//
// Calls are "A" (wild type), "T" (mutant) and "?" (no call); "a" and "t"
// read as "A" and "T". Probabilities equal within 1e-12 count as equal.
// Anything else raises EZovaError "invalid VIMP snv info: got <s> but
// expected one of "T", "A", or "?"". Plain values; no shared state.

#include <cstdint>
#include <string>
#include <vector>

#include "likelihood/likelihood_tree.h"
#include "mlanalysis/ml_ancestral_states.h"

namespace zova {

enum TVimpSnvType : uint8_t { vstWild, vstMutant, vstMissingInfo };
enum TVimpImputationType : uint8_t { vitFalsePositive, vitFalseNegative, vitMissingBase, vitNone };

class TVimpSnvInfo {
 public:
  explicit TVimpSnvInfo(TVimpSnvType SnvType);
  static TVimpSnvInfo CreateFromChar(const std::string& Ch) { return TVimpSnvInfo(CharToSnvType(Ch)); }
  static TVimpSnvType CharToSnvType(const std::string& S);
  // "wild", "mutant", "?"
  static std::string SnvTypeString(TVimpSnvType T);
  // "FP", "FN", "MB", "-"
  static std::string ImputationTypeString(TVimpImputationType T);
  // "A", "T" or "?" of the final call.
  std::string SnvTypeToChar() const;
  std::string FinalSnvTypeToString() const { return SnvTypeString(FinalSnvType); }
  std::string OrigSnvTypeToString() const { return SnvTypeString(OrigSnvType); }
  // "-" when the final call is the input call again, else the code.
  std::string ImputationTypeToString() const;
  // The most probable state (states in the order A, C, G, T; a tie goes to the later one).
  TAncStateRec GetHighestProb() const;
  // Stores Probs (at least four records, A, C, G, T) and re-derives the
  // call; with CheckCutoff a best probability below ImputationCutoff
  // changes nothing.
  void UpdatePosteriorProbabilities(const TAncStateRecArray& Probs, bool CheckCutoff);

  double ImputationCutoff = 0.7;
  TVimpSnvType OrigSnvType;
  TVimpSnvType FinalSnvType;
  TVimpImputationType ImputationType = vitNone;
  TAncStateRecArray PosteriorProbabilities;
};

using TVimpSnvInfoArray = std::vector<TVimpSnvInfo>;
using TVimpSnvInfoArrayArray = std::vector<TVimpSnvInfoArray>;

class TVimpCLone {
 public:
  int32_t NumCells() const { return static_cast<int32_t>(Descendents.size()); }
  // -1 outside.
  int32_t GetItems(int32_t Index) const;
  bool HasDescendent(int32_t Cell) const;
  void AddDescendent(int32_t Cell) { Descendents.push_back(Cell); }
  // The cells of Other not yet present, in Other's order.
  void AddDescendents(const TVimpCLone& Other);
  void RemoveDescendent(int32_t Cell);
  void RemoveDescendents(const TVimpCLone& Other);

  int32_t AncestorId = -1;
  std::vector<int32_t> Descendents;
};

}  // namespace zova
