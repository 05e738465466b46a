/*
 * Turns call characters into records and derives a new call from four state probabilities. A
 * record keeps the input call beside the final one, so what the imputation did can be told by
 * comparing them. The clone part is a plain list of cell indexes with set-like adding and
 * removing.
 */
#include "tumour/vimp_records.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "common/errors.h"
#include "common/string_utils.h"

namespace zova {

namespace {
constexpr double ProbTolerance = 1e-12;
}

// The four entries must exist from the start, as updates assign by index and do not grow the
// array.
TVimpSnvInfo::TVimpSnvInfo(TVimpSnvType SnvType)
    : OrigSnvType(SnvType), FinalSnvType(SnvType), PosteriorProbabilities(4) {}

// The whole string has to match, so an empty or longer one raises as well; the message shows it as
// given, not upper-cased.
TVimpSnvType TVimpSnvInfo::CharToSnvType(const std::string& S) {
  const std::string upper = UpperCase(S);
  if (upper == "T") return vstMutant;
  if (upper == "A") return vstWild;
  if (S == "?") return vstMissingInfo;
  throw EZovaError(fmt::format("invalid VIMP snv info: got {} but expected one of \"T\", \"A\", or \"?\"", S));
}

std::string TVimpSnvInfo::SnvTypeString(TVimpSnvType T) {
  switch (T) {
    case vstWild:
      return "wild";
    case vstMutant:
      return "mutant";
    default:
      return "?";
  }
}

std::string TVimpSnvInfo::ImputationTypeString(TVimpImputationType T) {
  switch (T) {
    case vitFalsePositive:
      return "FP";
    case vitFalseNegative:
      return "FN";
    case vitMissingBase:
      return "MB";
    default:
      return "-";
  }
}

std::string TVimpSnvInfo::SnvTypeToChar() const {
  return FinalSnvType == vstWild ? "A" : FinalSnvType == vstMutant ? "T" : "?";
}

// Compares the calls first because ImputationType is not cleared when a call returns to its input.
std::string TVimpSnvInfo::ImputationTypeToString() const {
  return OrigSnvType == FinalSnvType ? "-" : ImputationTypeString(ImputationType);
}

TAncStateRec TVimpSnvInfo::GetHighestProb() const {
  TAncStateRec best = PosteriorProbabilities[0];
  for (size_t i = 1; i < 4 && i < PosteriorProbabilities.size(); ++i) {
    const double p = PosteriorProbabilities[i].Prob;
    // The tolerance lets a later state win a tie: A and T at 0.5 each give T.
    if (p > best.Prob || std::fabs(p - best.Prob) <= ProbTolerance) best = PosteriorProbabilities[i];
  }
  return best;
}

void TVimpSnvInfo::UpdatePosteriorProbabilities(const TAncStateRecArray& Probs, bool CheckCutoff) {
  // Stored before the cutoff test, so a best probability of 0.65 leaves the call alone but still
  // replaces the probabilities. Fewer than four records make at() throw.
  for (size_t i = 0; i < 4; ++i) PosteriorProbabilities[i] = Probs.at(i);
  const TAncStateRec best = GetHighestProb();
  // A best probability of exactly 0.7 passes despite rounding.
  if (CheckCutoff && best.Prob < ImputationCutoff && std::fabs(best.Prob - ImputationCutoff) > ProbTolerance) return;
  const TVimpSnvType next = CharToSnvType(best.Name.substr(0, 1));
  if (next == FinalSnvType) return;
  FinalSnvType = next;
  // The type is judged against the input call, not the previous final one. When the call returns
  // to its input no branch applies and the old type stays, which ImputeData relies on to restore
  // the character.
  if (OrigSnvType == vstMutant && next == vstWild)
    ImputationType = vitFalsePositive;
  else if (OrigSnvType == vstWild && next == vstMutant)
    ImputationType = vitFalseNegative;
  else if (OrigSnvType == vstMissingInfo)
    ImputationType = vitMissingBase;
}

int32_t TVimpCLone::GetItems(int32_t Index) const {
  return Index >= 0 && Index < NumCells() ? Descendents[static_cast<size_t>(Index)] : -1;
}

bool TVimpCLone::HasDescendent(int32_t Cell) const {
  return std::find(Descendents.begin(), Descendents.end(), Cell) != Descendents.end();
}

void TVimpCLone::AddDescendents(const TVimpCLone& Other) {
  const std::vector<int32_t> cells = Other.Descendents;  // Other may be this clone
  for (int32_t c : cells)
    if (!HasDescendent(c)) AddDescendent(c);
}

// Removes every copy of Cell, and does nothing if it is absent.
void TVimpCLone::RemoveDescendent(int32_t Cell) { std::erase(Descendents, Cell); }

void TVimpCLone::RemoveDescendents(const TVimpCLone& Other) {
  // Copied first, since Other may be this clone, which then ends up empty.
  const std::vector<int32_t> cells = Other.Descendents;
  for (int32_t c : cells) RemoveDescendent(c);
}

}  // namespace zova
