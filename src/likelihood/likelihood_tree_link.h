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

}  // namespace zova
