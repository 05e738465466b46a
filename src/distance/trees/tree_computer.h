#pragma once
// Tree computers: objects that build one tree from one full symmetric
// distance matrix into a TTreeData, reporting progress through a callback
// that may stop them. The distance-tree threads and their bootstrap run them;
// a computer may run MakeTree again after its matrix was refilled.
//
// The joining computers (UPGMA, NJ) do what the routines of tree_est_func.h
// do, with the same matrix contract (lower-left triangle used, restored from
// the upper-right one before MakeTree returns) and tree layout (join k makes
// node n+k, the root is 2n-2). Progress counts run from 0 to MaxProgress();
// after a stop the tree is incomplete and the owner discards it.
//
// A computer owns neither its tree nor its matrix; both must outlive it. Not
// thread-safe: one computer per thread.

#include <cstdint>
#include <functional>
#include <string>

#include "common/distance_matrix.h"

namespace zova {

class TTreeData;

// Status text, a second argument the computers pass as 0, and the progress
// count; true asks the computer to stop.
using TTreeComputerProgressFunc = std::function<bool(const std::string& Status, int32_t Unused, int32_t Count)>;

class TTreeComputer {
 public:
  virtual ~TTreeComputer() = default;

  // Empty: no progress is reported and the computer never stops early.
  TTreeComputerProgressFunc ProgressCallback;
  // Scans candidate pairs in a random order for every join (decides only
  // between pairs of equal criterion).
  bool RandomOrder = false;

  virtual int32_t MaxProgress() const = 0;
  virtual void MakeTree() = 0;
};

class TCustomTreeComputer : public TTreeComputer {
 public:
  TCustomTreeComputer(TTreeData* Tree, PDistanceMatrix* D) : FTree(Tree), FD(D) {}

  TTreeData* Tree() const { return FTree; }
  PDistanceMatrix* D() const { return FD; }

 protected:
  // Calls the callback, when installed; its answer.
  bool ReportProgress(const std::string& Status, int32_t Count) const {
    return ProgressCallback && ProgressCallback(Status, 0, Count);
  }

  TTreeData* FTree;
  PDistanceMatrix* FD;
};

// n(n-1) progress steps for n taxa; after the join of m clusters the count is
// MaxProgress - (m-1)(m-2), and a last report gives MaxProgress.
class TUPGMATreeComputer : public TCustomTreeComputer {
 public:
  using TCustomTreeComputer::TCustomTreeComputer;
  int32_t MaxProgress() const override;
  // Status "Searching UPGMA Tree".
  void MakeTree() override;
};

class TNJTreeComputer : public TCustomTreeComputer {
 public:
  using TCustomTreeComputer::TCustomTreeComputer;
  int32_t MaxProgress() const override;
  // Status "Searching NJ Tree".
  void MakeTree() override;
};

}  // namespace zova
