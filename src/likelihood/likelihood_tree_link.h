#pragma once
// What a substitution model needs of the likelihood tree it optimises its
// parameters on. The likelihood tree implements it; tests implement it with
// small trees whose likelihood they know.

namespace zova {

class ILikelihoodTree {
 public:
  virtual ~ILikelihoodTree() = default;
  // The stored log likelihood of the tree.
  virtual long double LogLikelihood() const = 0;
  virtual void SetLogLikelihood(long double Value) = 0;
  // Recomputes every branch's transition matrices from the model's current
  // parameters (through the model's ComputeProbOfNode).
  virtual void ResetProb() = 0;
  // Recomputes the conditional likelihoods and returns the log likelihood
  // without storing it.
  virtual long double ResetL1() = 0;
};

// The log likelihood after Set() has changed a model parameter, through the
// tree's matrices and conditional likelihoods; the stored value is untouched.
template <class TSet>
long double ProbeLikelihood(ILikelihoodTree& Tree, TSet&& Set) {
  Set();
  Tree.ResetProb();
  return Tree.ResetL1();
}

// Stores the likelihood of the current parameters; when it falls below L0,
// Restore() puts the previous parameters back and theirs is stored again.
template <class TRestore>
void KeepUnlessWorse(ILikelihoodTree& Tree, long double L0, TRestore&& Restore) {
  Tree.ResetProb();
  Tree.SetLogLikelihood(Tree.ResetL1());
  if (Tree.LogLikelihood() < L0) {
    Restore();
    Tree.ResetProb();
    Tree.SetLogLikelihood(Tree.ResetL1());
  }
}

}  // namespace zova
