// TMLTreeAnalyzer: ancestral states, expected states and site rates of the
// likelihood tree, with the node numbers and names the displays use.

#include <fmt/format.h>

#include "common/errors.h"
#include "common/string_list.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace zova {

namespace {

// Indexed by state number in FillNoAncAnswer, so the two strings need exactly 4 and 20 letters, in
// the order in which the states are numbered.
constexpr char AncNucStateNames[] = "ATCG";
constexpr char AncAminoStateNames[] = "ARNDCQEGHILKMFPSTWYV";

// Every query that needs the tree comes through here, so a missing tree raises an error naming the
// query instead of dereferencing null.
TMLTree& AncTreeOf(const TMLTreeAnalyzer& a, const char* What) {
  if (!a.MLTree) throw EZovaError(fmt::format("Developer error: {} needs a likelihood tree", What));
  return *a.MLTree;
}

int32_t AncStatesOf(const TMLTree& T) { return T.Model().SeqDataType() == TSeqDataType::Protein ? 20 : 4; }

// A rooted binary tree of n sequences has 2n - 1 nodes: with 4 sequences, tips are 0 to 3 and
// interior nodes 4 to 6. Node numbers start at 0, but site numbers start at 1.
bool IsAncNodeOf(const TMLTree& T, int32_t NodeIndex) { return NodeIndex >= 0 && NodeIndex < 2 * T.NoOfSeqs - 1; }
bool IsAncSiteOf(const TMLTree& T, int32_t Site) { return Site >= 1 && Site <= T.NoOfSites; }

// The records of a question the tree cannot be asked (an index outside it):
// the state names with probability 0.
void FillNoAncAnswer(int32_t States, TAncStateRecArray& Recs) {
  // The array only grows. In a longer one the records past States keep their old contents.
  if (Recs.size() < static_cast<size_t>(States)) Recs.resize(static_cast<size_t>(States));
  const char* Names = States == 20 ? AncAminoStateNames : AncNucStateNames;
  for (int32_t k = 0; k < States; ++k) Recs[static_cast<size_t>(k)] = {std::string(1, Names[k]), 0.0};
}

// The range check comes before the tree is asked, so an index outside it gives false and zero
// records.
bool AskExpectedStates(TMLTree& T, int32_t NodeIndex, int32_t Site, TAncStateRecArray& Recs) {
  if (IsAncNodeOf(T, NodeIndex) && IsAncSiteOf(T, Site)) return T.GetExpectedStateProb(NodeIndex, Site, Recs);
  FillNoAncAnswer(AncStatesOf(T), Recs);
  return false;
}

// The shared sort list holds pointers into records of one query only.
class TSortListGuard {
 public:
  // The list is emptied on entry and again on exit, also when an exception leaves the query, so no
  // pointer outlives the records it points to. A query that sorts its own local records must
  // declare them before the guard, because the guard is then destroyed first.
  explicit TSortListGuard(std::vector<TAncStateRec*>& List) : FList(List) { FList.clear(); }
  ~TSortListGuard() { FList.clear(); }
  TSortListGuard(const TSortListGuard&) = delete;
  TSortListGuard& operator=(const TSortListGuard&) = delete;

 private:
  std::vector<TAncStateRec*>& FList;
};

}  // namespace

// ---- Site rates ----

bool TMLTreeAnalyzer::GetProbOfRateCategoryAtSite(int32_t Site, std::vector<long double>& Probs) {
  TMLTree& T = AncTreeOf(*this, "GetProbOfRateCategoryAtSite");
  if (IsAncSiteOf(T, Site)) return T.GetProbOfRateCategoryAtSite(Site, Probs);
  // One class more than the model's rates: the extra one, at index NoOfRates(), is the class of
  // rate 0 (see GetMLRateAtSite). With 4 rates, entries 0 to 4 are zeroed for a site out of range.
  const size_t Classes = static_cast<size_t>(T.Model().NoOfRates()) + 1;
  if (Probs.size() < Classes) Probs.resize(Classes);
  std::fill(Probs.begin(), Probs.begin() + static_cast<std::ptrdiff_t>(Classes), 0.0L);
  return false;
}

int32_t TMLTreeAnalyzer::GetMLRateCategoryAtSite(int32_t Site) {
  TMLTree& T = AncTreeOf(*this, "GetMLRateCategoryAtSite");
  return IsAncSiteOf(T, Site) ? T.GetMLRateCategoryAtSite(Site) : 0;
}

// The category lookup raises when there is no tree, so MLTree can be used unchecked afterwards.
// The category equal to NoOfRates() has no entry among the model's rates and stands for rate 0.
long double TMLTreeAnalyzer::GetMLRateAtSite(int32_t Site) {
  const int32_t c = GetMLRateCategoryAtSite(Site);
  return c == MLTree->Model().NoOfRates() ? 0.0L : MLTree->Model().GetRate(c);
}

// Reads the analyzer's own Model rather than the tree's, so it needs no likelihood tree; without a
// model the rate is 0.
long double TMLTreeAnalyzer::GetRate(int32_t Category) const { return Model ? Model->GetRate(Category) : 0.0L; }

// ---- Ancestral states ----

bool TMLTreeAnalyzer::GetAncStateProbNotSorted(int32_t NodeIndex, int32_t Site, TAncStateRecArray& Probs) {
  TMLTree& T = AncTreeOf(*this, "GetAncStateProb");
  if (IsAncNodeOf(T, NodeIndex) && IsAncSiteOf(T, Site)) return T.GetAncStateProb(NodeIndex, Site, Probs);
  FillNoAncAnswer(AncStatesOf(T), Probs);
  return false;
}

bool TMLTreeAnalyzer::GetAncStateProb(int32_t NodeIndex, int32_t Site, TStringList& List) {
  List.Clear();
  TAncStateRecArray Recs(static_cast<size_t>(AncStatesOf(AncTreeOf(*this, "GetAncStateProb"))));
  const bool Result = GetAncStateProbNotSorted(NodeIndex, Site, Recs);
  AddAncStateLinesByProb(Recs, AncStateDecimals, List);
  return Result;
}

// Sorts pointers to the records and then copies them out in that order. The records and the
// pointer list are members of the analyzer, so two calls on the same analyzer must not overlap.
bool TMLTreeAnalyzer::GetAncStateProb(int64_t NodeIndex, int64_t Site, TAncStateRecArray& Probs) {
  const size_t S = static_cast<size_t>(AncStatesOf(AncTreeOf(*this, "GetAncStateProb")));
  TSortListGuard Guard(AncStateSortList);
  if (AncStateRecs.size() != S) AncStateRecs.resize(S);
  const bool Result =
      GetAncStateProbNotSorted(static_cast<int32_t>(NodeIndex), static_cast<int32_t>(Site), AncStateRecs);
  for (TAncStateRec& r : AncStateRecs) AncStateSortList.push_back(&r);
  SortAncStateRecs(AncStateSortList, CompareAncStateRecsByProb);
  // Callers size Probs; a shorter array is grown rather than overrun.
  if (Probs.size() < S) Probs.resize(S);
  for (size_t i = 0; i < S; ++i) Probs[i] = *AncStateSortList[i];
  return Result;
}

// Answers for all nodes of one site with a single call to the tree, then sorts each node's records
// by probability. For a site out of range, each of the 2n - 1 nodes gets zero records and an
// Answered flag of 0.
void TMLTreeAnalyzer::GetAncStateProbsOfSite(int32_t Site, std::vector<TAncStateRecArray>& Probs,
                                             std::vector<uint8_t>& Answered) {
  TMLTree& T = AncTreeOf(*this, "GetAncStateProb");
  if (!IsAncSiteOf(T, Site)) {
    Probs.resize(static_cast<size_t>(2 * T.NoOfSeqs - 1));
    for (TAncStateRecArray& r : Probs) FillNoAncAnswer(AncStatesOf(T), r);
    Answered.assign(Probs.size(), 0);
    return;
  }
  T.GetAncStateProbsAtSite(Site, Probs, Answered);
  TSortListGuard Guard(AncStateSortList);
  TAncStateRecArray Sorted;
  for (TAncStateRecArray& node : Probs) {
    AncStateSortList.clear();
    for (TAncStateRec& r : node) AncStateSortList.push_back(&r);
    SortAncStateRecs(AncStateSortList, CompareAncStateRecsByProb);
    Sorted.clear();
    for (const TAncStateRec* r : AncStateSortList) Sorted.push_back(*r);
    // The swap gives the node its sorted records and leaves its old buffer in Sorted for the next
    // node. The pointers then refer to that old buffer, which is why the list is cleared at the
    // top of each round.
    node.swap(Sorted);
  }
}

bool TMLTreeAnalyzer::GetAncStateProbAlphabetical(int32_t NodeIndex, int32_t Site, TAncStateRecArray& Probs) {
  const int32_t S = AncStatesOf(AncTreeOf(*this, "GetAncStateProb"));
  // Room for 20 states whichever data type is used; only the first S entries are read below.
  // Order[i] is the state number of the i-th letter: for states numbered A, T, C, G, alphabetical
  // order is 0, 2, 3, 1.
  TAncStateRecArray Recs(20);
  const bool Result = GetAncStateProbNotSorted(NodeIndex, Site, Recs);
  const std::span<const int32_t> Order = AlphabeticalStateOrder(S);
  if (Probs.size() < static_cast<size_t>(S)) Probs.resize(static_cast<size_t>(S));
  for (int32_t i = 0; i < S; ++i)
    Probs[static_cast<size_t>(i)] = Recs[static_cast<size_t>(Order[static_cast<size_t>(i)])];
  return Result;
}

// ---- Expected states ----

bool TMLTreeAnalyzer::GetExpectedStateProb(int32_t NodeIndex, int32_t Site, TStringList& List) {
  List.Clear();
  TMLTree& T = AncTreeOf(*this, "GetExpectedStateProb");
  TAncStateRecArray Recs(static_cast<size_t>(AncStatesOf(T)));
  const bool Result = AskExpectedStates(T, NodeIndex, Site, Recs);
  AddAncStateLinesByProb(Recs, ExpectedStateDecimals, List);
  return Result;
}

TAncStateRecArray TMLTreeAnalyzer::GetExpectedStateProb(int32_t NodeIndex, int32_t Site) {
  TMLTree& T = AncTreeOf(*this, "GetExpectedStateProb");
  TAncStateRecArray Result(static_cast<size_t>(AncStatesOf(T)));
  // This overload returns no success flag, so a failed query shows only as probabilities that are
  // all 0.
  if (!AskExpectedStates(T, NodeIndex, Site, Result))
    for (TAncStateRec& r : Result) r.Prob = 0.0;
  TSortListGuard Guard(AncStateSortList);
  for (TAncStateRec& r : Result) AncStateSortList.push_back(&r);
  SortAncStateRecs(AncStateSortList, CompareAncStateRecsByName);
  TAncStateRecArray Sorted;
  Sorted.reserve(Result.size());
  for (const TAncStateRec* r : AncStateSortList) Sorted.push_back(*r);
  return Sorted;
}

bool TMLTreeAnalyzer::GetExpectedStateProbAlphabetical(int32_t NodeIndex, int32_t Site, TStringList& List) {
  GetExpectedStateProb(NodeIndex, Site, List);
  // The lines arrive ordered by probability and are sorted again as text. The return value tells
  // whether there are lines, not whether the tree answered.
  List.CustomSort(SortAlpha);
  return List.Count() > 0;
}

TAncStateRecArrayArray TMLTreeAnalyzer::GetExpectedStateProbArray(int32_t NodeIndex) {
  const int32_t m = GetNoOfSites();
  // A negative site count would turn into a huge size in the cast, hence the floor at 0. Site s is
  // stored at element s - 1.
  TAncStateRecArrayArray Result(static_cast<size_t>(std::max(m, 0)));
  for (int32_t s = 1; s <= m; ++s) Result[static_cast<size_t>(s - 1)] = GetExpectedStateProb(NodeIndex, s);
  return Result;
}

// ---- Sequences and tips ----

TAncestralSeqArray TMLTreeAnalyzer::GetAllAncSeqs() {
  TMLTree& T = AncTreeOf(*this, "GetAllAncSeqs");
  const int32_t n = GetNoOfSeqs();
  const int32_t m = GetNoOfSites();
  TAncestralSeqArray Result(static_cast<size_t>(n));
  TAncStateRecArray Recs(static_cast<size_t>(AncStatesOf(T)));
  std::vector<TAncStateRec*> Order;
  Order.reserve(Recs.size());
  // Interior nodes only: with 4 sequences, nodes 4, 5 and 6 fill elements 0, 1 and 2.
  for (int32_t i = n; i <= 2 * n - 2; ++i) {
    TAncestralSeq& a = Result[static_cast<size_t>(i - n)];
    a.NodeIndex = i;
    // Sites the tree gives no answer for keep this gap character.
    a.Seq.assign(static_cast<size_t>(m), '-');
    for (int32_t s = 1; s <= m; ++s) {
      if (!GetAncStateProbNotSorted(i, s, Recs)) continue;
      Order.clear();
      for (TAncStateRec& r : Recs) Order.push_back(&r);
      // Sorting moves the pointers only, so Recs stays in state order for the next site; the first
      // pointer is then the most probable state.
      SortAncStateRecs(Order, CompareAncStateRecsByProb);
      if (!Order[0]->Name.empty()) a.Seq[static_cast<size_t>(s - 1)] = Order[0]->Name[0];
    }
  }
  return Result;
}

void TMLTreeAnalyzer::GetLivingSeqsExpectProbs(const TTipStateProbsSink& Update) {
  TMLTree& T = AncTreeOf(*this, "GetLivingSeqsExpectProbs");
  if (AncStatesOf(T) != 4) throw EZovaError("Application Error: invalid data type specified for GetAllAncStates");
  for (int32_t i = 0; i < T.NoOfSeqs; ++i) {
    // The tree may be rooted at a tip, and that tip is left out. For the others the sink gets a
    // tip number from 0, a site number from 1 and the records sorted by state name.
    if (T.Node[static_cast<size_t>(i)].get() == T.Root) continue;
    for (int32_t j = 1; j <= T.NoOfSites; ++j) Update(i, j, GetExpectedStateProb(i, j));
  }
}

// ---- Node names and numbers ----

int32_t TMLTreeAnalyzer::MapNodeIndexToTreeDataIndex(int32_t NodeIndex) const {
  const int32_t n = GetNoOfSeqs();
  return NodeIndex < n ? NodeIndex + n - 1 : NodeIndex - n;
}

std::string TMLTreeAnalyzer::CoordsName(int32_t NodeIndex) const {
  const TMLTree& T = AncTreeOf(*this, "CoordsName");
  if (!IsAncNodeOf(T, NodeIndex)) return {};
  const TMLTreeNode* v = T.Node[static_cast<size_t>(NodeIndex)].get();
  // Tips have no descendants and get an empty name, as does an index out of range. An interior
  // node above nodes 0 and 1 is named parent_of_1_and_2.
  if (!v->des1 || !v->des2) return {};
  return fmt::format("parent_of_{}_and_{}", v->des1->index + 1, v->des2->index + 1);
}

}  // namespace zova
