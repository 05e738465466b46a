// TMLTree: per-site questions on a fitted tree: rate-category probabilities,
// the most probable rate, marginal ancestral states and expected states.
// Each recomputes one site's lower and upper vectors at every node; the
// vectors of a node are rescaled together over all categories (their ratios
// are all any answer needs), so deep trees do not underflow.

#include <fmt/format.h>

#include <bit>
#include <cmath>

#include "likelihood/cond_likelihood_kernels.h"
#include "likelihood/likelihood_tree.h"

namespace zova {

namespace {

// Entry k names state index k, the index also used for frequencies and vector entries, so the
// order here cannot change on its own.
constexpr const char* NucStateNames[4] = {"A", "T", "C", "G"};
constexpr const char* AminoStateNames[20] = {"A", "R", "N", "D", "C", "Q", "E", "G", "H", "I",
                                             "L", "K", "M", "F", "P", "S", "T", "W", "Y", "V"};

// x[c][k] = sum_l P[c][k][l] v[c][l] for runtime S (single sites only).
void SitePartial(int32_t R, int32_t S, const double* P, const double* v, double* x) {
  // P holds one S by S matrix per category, back to back, while v and x hold R rows of S. An x
  // that shares storage with v would overwrite entries the next k still reads.
  for (int32_t c = 0; c < R; ++c)
    for (int32_t k = 0; k < S; ++k) {
      double s = 0.0;
      for (int32_t l = 0; l < S; ++l) s += P[(c * S + k) * S + l] * v[c * S + l];
      x[c * S + k] = s;
    }
}

// With Result false, Prob is not read at all, so callers may pass an array they have not filled.
// States grows when too short but does not shrink.
void FillStates(TSeqDataType Type, bool Result, const long double* Prob, TAncStateRecArray& States) {
  const int32_t S = Type == TSeqDataType::DNA ? 4 : 20;
  if (States.size() < static_cast<size_t>(S)) States.resize(static_cast<size_t>(S));
  for (int32_t k = 0; k < S; ++k) {
    States[static_cast<size_t>(k)].Name = S == 4 ? NucStateNames[k] : AminoStateNames[k];
    States[static_cast<size_t>(k)].Prob = Result ? static_cast<double>(Prob[k]) : 0.0;
  }
}

}  // namespace

std::string AncStatesStr(const TAncStateRecArray& States) {
  std::string s;
  for (const TAncStateRec& r : States) s += fmt::format("{}={:.2f} ", r.Name, r.Prob);
  return s;
}

// Tips are loaded first, then lower vectors are built from the tips up, then upper vectors from
// the root down, since an upper vector needs the sister's finished lower one. The root gets no
// lower vector here. With AllNodes false the tips' SiteL0 and SiteScale0 stay as an earlier call
// left them.
void TMLTree::ResetL0L1OfSite(int32_t s, bool AllNodes) {
  const int32_t R = Root->NoOfRates, S = Root->NoOfStates, n = R * S;
  for (int32_t i = 0; i < NoOfSeqs; ++i) {
    TMLTreeNode& t = *Node[static_cast<size_t>(i)];
    const double* Row = t.L1Row(t.conf1[static_cast<size_t>(s)]);
    std::copy(Row, Row + n, t.SiteL1.begin());
    t.SiteScale1 = 0;
  }
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  auto Lower = [&](auto&& Self, TMLTreeNode* v) -> void {
    if (v->OTU()) return;
    // Both children finish before x and y are filled; the buffers are shared by the whole
    // recursion, so filling them earlier would let a child overwrite them.
    Self(Self, v->des1);
    Self(Self, v->des2);
    SitePartial(R, S, v->des1->Prob.data(), v->des1->SiteL1.data(), x.data());
    SitePartial(R, S, v->des2->Prob.data(), v->des2->SiteL1.data(), y.data());
    for (int32_t i = 0; i < n; ++i)
      v->SiteL1[static_cast<size_t>(i)] = x[static_cast<size_t>(i)] * y[static_cast<size_t>(i)];
    // The count of rescalings covers the whole subtree, so it starts from the children's sum and
    // ScaleRow updates it for this row.
    v->SiteScale1 = v->des1->SiteScale1 + v->des2->SiteScale1;
    clv::ScaleRow(v->SiteL1.data(), n, v->SiteScale1);
  };
  Lower(Lower, Root->des1);
  Lower(Lower, Root->des2);
  std::fill(Root->SiteL0.begin(), Root->SiteL0.end(), 1.0);
  Root->SiteScale0 = 0;
  auto Upper = [&](auto&& Self, TMLTreeNode* v) -> void {
    if (v->OTU() && !AllNodes) return;
    const TMLTreeNode* a = v->anc;
    const TMLTreeNode* t = v->GetSisterNode();
    // What lies outside v's subtree is the sister's side times the parent's upper vector. Carried
    // along v's own branch, it becomes SiteL0 at v, so SiteL0 times SiteL1 covers the whole tree.
    SitePartial(R, S, t->Prob.data(), t->SiteL1.data(), x.data());
    for (int32_t i = 0; i < n; ++i) x[static_cast<size_t>(i)] *= a->SiteL0[static_cast<size_t>(i)];
    SitePartial(R, S, v->Prob.data(), x.data(), v->SiteL0.data());
    v->SiteScale0 = a->SiteScale0 + t->SiteScale1;
    clv::ScaleRow(v->SiteL0.data(), n, v->SiteScale0);
    if (v->OTU()) return;
    Self(Self, v->des1);
    Self(Self, v->des2);
  };
  Upper(Upper, Root->des1);
  Upper(Upper, Root->des2);
}

// Prob gets R + 1 entries: the R categories, then the invariant class at index R. On success they
// sum to 1.
bool TMLTree::GetProbOfRateCategoryAtSite(int32_t Site, std::vector<long double>& Prob) {
  TGammaRateVariationModel& M = *FModel;
  const int32_t R = M.NoOfRates(), S = M.NoOfStates();
  if (Prob.size() < static_cast<size_t>(R) + 1) Prob.resize(static_cast<size_t>(R) + 1, 0.0L);
  const int32_t At = TreeSite(Site);
  ResetL0L1OfSite(At, false);
  const size_t Conf = static_cast<size_t>(Root->conf1[static_cast<size_t>(At)]);
  std::fill(Prob.begin(), Prob.begin() + R, 0.0L);
  if (ConfAllGap[Conf]) return false;
  // One node is enough, as the products at a node cover the whole tree; the first that passes the
  // test below supplies the answer and ends the loop.
  for (int32_t i = NoOfSeqs; i < 2 * NoOfSeqs - 1; ++i) {
    const TMLTreeNode& v = *Node[static_cast<size_t>(i)];
    long double Sum = 0.0L;
    for (int32_t k = 0; k < S; ++k) Sum += v.SiteL0[static_cast<size_t>(k)] + v.SiteL1[static_cast<size_t>(k)];
    // Looks at the first category's entries alone. All-ones vectors for DNA give 8, not below 4,
    // and are skipped. The root's upper vector is all ones, so its sum cannot fall below S, and
    // its unfilled lower vector is not used.
    if (!(Sum < S)) continue;
    // A category's weight is the site's likelihood in it, which needs the
    // state frequencies at the node.
    long double Variable = 0.0L;
    for (int32_t c = 0; c < R; ++c) {
      long double p = 0.0L;
      for (int32_t k = 0; k < S; ++k)
        p += M.GetFreq(k) * v.SiteL1[static_cast<size_t>(c * S + k)] * v.SiteL0[static_cast<size_t>(c * S + k)];
      Prob[static_cast<size_t>(c)] = p;
      Variable += p;
    }
    // The invariant class: its posterior against the categories, from the
    // states every tip allows and the unscaled site likelihood.
    Prob[static_cast<size_t>(R)] = 0.0L;
    if (M.UseInvar() && M.Invar() > 0.0L) {
      long double f = 0.0L;
      // Each pass takes the lowest set bit as a state and clears it: mask 0101 adds the
      // frequencies of states 0 and 2.
      for (uint32_t Mask = ConfInvMask[Conf]; Mask; Mask &= Mask - 1) f += M.GetFreq(std::countr_zero(Mask));
      const long double Inv = f * M.Invar();
      // Inv was never rescaled, so the rescaling has to be undone here before the two can be
      // compared. Dividing by R gives each category equal prior weight.
      const long double Var =
          std::ldexp(Variable, -clv::ScaleExponent * (v.SiteScale0 + v.SiteScale1)) / R * (1.0L - M.Invar());
      if (Inv + Var > 0.0L) Prob[static_cast<size_t>(R)] = Inv / (Inv + Var);
    }
    break;
  }
  long double s = 0.0L;
  for (int32_t c = 0; c < R; ++c) s += Prob[static_cast<size_t>(c)];
  if (s > 0.0L) {
    // The categories share what the invariant class leaves: weights 3 and 1 with an invariant
    // posterior of 0.2 become 0.6 and 0.2.
    for (int32_t c = 0; c < R; ++c)
      Prob[static_cast<size_t>(c)] = (1.0L - Prob[static_cast<size_t>(R)]) * Prob[static_cast<size_t>(c)] / s;
    return true;
  }
  std::fill(Prob.begin(), Prob.begin() + R, 0.0L);
  return false;
}

// Returns R for the invariant class. The strict comparison gives ties to the lower index, and an
// all-gap site, whose entries all stay zero, yields category 0.
int32_t TMLTree::GetMLRateCategoryAtSite(int32_t Site) {
  std::vector<long double> Prob(21, 0.0L);
  GetProbOfRateCategoryAtSite(Site, Prob);
  const int32_t R = FModel->NoOfRates();
  int32_t Best = 0;
  for (int32_t i = 1; i <= R; ++i)
    if (Prob[static_cast<size_t>(i)] > Prob[static_cast<size_t>(Best)]) Best = i;
  return Best;
}

long double TMLTree::GetMLRateAtSite(int32_t Site) {
  const int32_t i = GetMLRateCategoryAtSite(Site);
  return i == FModel->NoOfRates() ? 0.0L : FModel->GetRate(i);
}

// Needs ResetL0L1OfSite for the site first, with AllNodes true if TipFromAbove is set. A tip is
// weighed by its own data or, from above, by the rest of the tree without it; an internal node
// uses both vectors. Out is normalised, but the returned sum is not.
long double TMLTree::NodeStateWeights(const TMLTreeNode* X, bool TipFromAbove, long double* Out) const {
  const TGammaRateVariationModel& M = *FModel;
  const int32_t R = M.NoOfRates(), S = M.NoOfStates();
  long double Sum = 0.0L;
  for (int32_t k = 0; k < S; ++k) {
    long double p = 0.0L;
    if (X->OTU() && !TipFromAbove)
      p = X->SiteL1[static_cast<size_t>(k)];
    else if (X->OTU())
      for (int32_t c = 0; c < R; ++c) p += X->SiteL0[static_cast<size_t>(c * S + k)];
    else
      for (int32_t c = 0; c < R; ++c)
        p += X->SiteL0[static_cast<size_t>(c * S + k)] * X->SiteL1[static_cast<size_t>(c * S + k)];
    Out[k] = M.GetFreq(k) * p;
    Sum += Out[k];
  }
  // The weights are of rescaled vectors, so any positive sum is an answer.
  for (int32_t k = 0; k < S; ++k) Out[k] = Sum > 0.0L ? Out[k] / Sum : 0.0L;
  return Sum;
}

namespace {

// The gap sets of an internal node and its two sides, combined: a gap (2)
// means no residue around the node at the site.
bool NodeHasData(const TMLTreeNode* X, int32_t Site) {
  const size_t s = static_cast<size_t>(Site);
  // Sets with a common bit are intersected, otherwise united: 2, 2, 2 stays 2 and has no data,
  // while 2, 1, 2 share nothing, unite to 3 and count as data.
  const uint8_t a = X->g()[s] & X->g1[s] & X->g2()[s];
  const uint8_t v = a ? a : static_cast<uint8_t>(X->g()[s] | X->g1[s] | X->g2()[s]);
  return v != GapSetGap;
}

float RawTipSum(const TMLTreeNode* X, int32_t S) {
  float Raw = 0.0f;
  for (int32_t k = 0; k < S; ++k) Raw += static_cast<float>(X->SiteL1[static_cast<size_t>(k)]);
  return Raw;
}

}  // namespace

bool TMLTree::GetAncStateProb(int32_t NodeIndex, int32_t Site, TAncStateRecArray& States) {
  std::fill(std::begin(StateProb), std::end(StateProb), 0.0L);
  TMLTreeNode* X = Node[static_cast<size_t>(NodeIndex)].get();
  // The root has no lower vector of its own, so it is refused and States is left untouched.
  if (X == Root) return false;
  const int32_t s = TreeSite(Site);
  ResetL0L1OfSite(s, false);
  NodeStateWeights(X, false, StateProb);
  const int32_t S = FModel->NoOfStates();
  // A tip row of all ones sums to S and says nothing about the state, so it gets no answer.
  const bool Result = X->OTU() ? RawTipSum(X, S) < S : NodeHasData(X, s);
  FillStates(FModel->SeqDataType(), Result, StateProb, States);
  return Result;
}

// Rebuilds the vectors once and reads every node from them, where GetAncStateProb rebuilds them at
// each call. The root and empty slots get zero probabilities and stay unanswered.
void TMLTree::GetAncStateProbsAtSite(int32_t Site, std::vector<TAncStateRecArray>& States,
                                     std::vector<uint8_t>& Answered) {
  const size_t N = static_cast<size_t>(2 * NoOfSeqs - 1);  // the node list ends with an empty slot
  States.resize(N);
  Answered.assign(N, 0);
  const int32_t s = TreeSite(Site);
  ResetL0L1OfSite(s, false);
  const int32_t S = FModel->NoOfStates();
  long double Weights[20];
  for (size_t i = 0; i < N; ++i) {
    const TMLTreeNode* X = Node[i].get();
    if (!X || X == Root) {
      FillStates(FModel->SeqDataType(), false, Weights, States[i]);
      continue;
    }
    NodeStateWeights(X, false, Weights);
    const bool Result = X->OTU() ? RawTipSum(X, S) < S : NodeHasData(X, s);
    FillStates(FModel->SeqDataType(), Result, Weights, States[i]);
    Answered[i] = Result;
  }
}

bool TMLTree::GetExpectedStateProb(int32_t NodeIndex, int32_t Site, TAncStateRecArray& States) {
  long double Buffer[20] = {};
  TMLTreeNode* X = Node[static_cast<size_t>(NodeIndex)].get();
  if (X == Root) return false;
  const int32_t s = TreeSite(Site);
  // Tips are weighed from above here, so their upper vectors must be built too.
  ResetL0L1OfSite(s, true);
  NodeStateWeights(X, true, Buffer);
  const int32_t S = FModel->NoOfStates();
  // Unlike GetAncStateProb, a tip summing to exactly S is answered: its own row is not part of the
  // prediction.
  const bool Result = X->OTU() ? !(RawTipSum(X, S) - static_cast<float>(S) > 1e-12f) : NodeHasData(X, s);
  FillStates(FModel->SeqDataType(), Result, Buffer, States);
  return Result;
}

}  // namespace zova
