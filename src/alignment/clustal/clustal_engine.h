#pragma once
// The ClustalW progressive aligner without a thread: all pairwise alignments
// and their distances, the neighbor-joining guide tree (rooted and turned
// into sequence weights), then profile against profile along the tree, with
// divergent sequences added last.
//
// Use: set the settings, SetSeqArray, then DoMultipleAlignment (or the
// stages one by one: PairAlign, MakeGuideTree, MAlign, AlignedSequences).
// Sequences are 0-based here; positions inside a row are 1-based (slot 0 is
// spare, an end marker follows the last residue).
//
// Scores are integers on scaled matrices; every conversion truncates toward
// zero. The pairwise stage and the profile steps on separate branches of the
// guide tree run on NoOfThreads workers (0: every core); each pair and each
// step is computed alone, so the result never depends on the thread count.
//
// Hooks are called on the thread that runs the engine: CheckCancel (true
// stops) once per pair and per profile step, the progress hooks with done
// and total counts, ContinueAfterWarning for "too divergent" (true goes on;
// without it the run stops with that warning as its error).
//
// Failures: stage results 1 done, 0 stopped (cancel or warning declined),
// -1 fatal (no matrix); DoMultipleAlignment then sets its message. A missing
// matrix file raises EZovaError.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alignment/clustal/clustal_matrices.h"
#include "alignment/clustal/clustal_settings.h"
#include "common/distance_matrix.h"

namespace zova {

class TTreeData;

// The edit script a Myers-Miller pass writes: a match is 0, an insert of k
// residues +k, a delete -k; runs of deletes merge, and an insert after a
// delete goes before it so they keep merging. Displ[1..PrintPtr) is the script.
struct TClustalEditScript {
  std::vector<int32_t> Displ;
  int32_t PrintPtr = 1;
  int32_t LastPrint = 0;

  void Del(int32_t k) {
    if (LastPrint < 0)
      LastPrint = Displ[PrintPtr - 1] -= k;
    else
      LastPrint = Displ[PrintPtr++] = -k;
  }
  void Add(int32_t v) {
    if (LastPrint < 0) {
      Displ[PrintPtr - 1] = v;
      Displ[PrintPtr++] = LastPrint;
    } else {
      LastPrint = Displ[PrintPtr++] = v;
    }
  }
  void Match() { LastPrint = Displ[PrintPtr++] = 0; }
};

struct TClustalEngineSettings {
  double MultipleDNAGapOpening = 15.0;
  double MultipleDNAGapExtension = 6.66;
  double MultipleProteinGapOpening = 10.0;
  double MultipleProteinGapExtension = 0.2;
  int32_t GapSeparation = 4;
  int32_t DelayIdentity = 30;
  TProteinMatrix ProteinSeries = TProteinMatrix::gonnet;
  TDNAMatrix NucleotideMatrix = TDNAMatrix::iub;
  bool EqualWeights = false;
  bool KeepNegativeScores = false;
  bool HydrophilicOff = false;
  bool ResidueSpecificOff = false;
  // End gap separation: kept and passed on, but as in clustalw 2.1 it
  // changes no alignment; end gaps count as gaps only when penalised.
  bool CountEndGaps = false;
  bool PenaliseEndGaps = false;
  double PairwiseDNAGapOpening = 15.0;
  double PairwiseDNAGapExtension = 6.66;
  double PairwiseProteinGapOpening = 10.0;
  double PairwiseProteinGapExtension = 0.1;
  TProteinMatrix PairwiseProteinSeries = TProteinMatrix::gonnet;
  TDNAMatrix PairwiseNucleotideMatrix = TDNAMatrix::iub;
  double TransitionWeight = 0.5;
  bool IsNucleotide = false;
  int32_t NoOfThreads = 0;
  // Pairs aligned side by side in vector lanes: 0 as many as the processor
  // takes (16 with AVX-512, 8 with AVX2); 1, 8 or 16 that many (16 runs on
  // AVX2 too, as two halves). The results are the same.
  int32_t VectorLanes = 0;
};

// Pairs the pairwise stage aligns side by side on this processor (16 with
// AVX-512, 8 with AVX2, else 1).
int32_t ClustalVectorLanes();

// The pairwise stage's gap opening and extension for a pair of lengths N and
// M, as its passes charge them (scaled integers). False when the matrix has
// no residue.
bool ClustalPairGapPenalties(const TClustalEngineSettings& Settings, int32_t N, int32_t M, int32_t& Open,
                             int32_t& Extend);

// The engine settings of a component's settings record.
TClustalEngineSettings ClustalEngineSettingsFrom(const TClustalSettings& S, bool IsDNA, int32_t NoOfThreads);

struct TClustalEngineHooks {
  std::function<bool()> CheckCancel;
  std::function<void(int32_t Done, int32_t Total)> PairwiseProgress;
  std::function<void(int32_t Done, int32_t Total)> MultipleProgress;
  std::function<bool(const std::string& Msg)> ContinueAfterWarning;
  // Each profile step with its score: along the tree the number of
  // sequences that take part (called once those steps are done, in step
  // order), for a divergent sequence added last its 1-based number
  // (clustalw's "Group" and "Sequence" log lines).
  std::function<void(int32_t Seqs, int32_t Score, bool Divergent)> ProfileStep;
};

// Sequence weights are normalised to this total (so they stay fine enough
// to tell apart on large sets), as clustalw 2.1 keeps them.
inline constexpr int32_t ClustalWeightTotal = 1000;

inline constexpr char ClustalInternalErrorMsg[] = "Internal error occurred in Clustal. Alignment aborted.";
inline constexpr char ClustalDivergentMsg[] = "Some sequences are too divergent to be aligned.";

class TClustalWEngine {
 public:
  explicit TClustalWEngine(const TClustalEngineSettings& Settings, TClustalEngineHooks Hooks = {});
  ~TClustalWEngine();
  TClustalWEngine(const TClustalWEngine&) = delete;
  TClustalWEngine& operator=(const TClustalWEngine&) = delete;

  // Encodes the rows; fewer than two leave the engine empty. Upper and lower
  // case read alike; "-" is a gap of the input.
  void SetSeqArray(const std::vector<std::string>& Rows);
  int32_t SeqCount() const { return FSeqCount; }
  bool IsNucleotide() const { return FSettings.IsNucleotide; }

  // All pairs: DistanceTable gets (100 - identity) / 100; PairIdentity the
  // percent identity of the pair's best local alignment.
  int32_t PairAlign();
  const TDistanceMatrix& DistanceTable() const { return FDistances; }
  double PairIdentity(int32_t I, int32_t J) const;

  // The neighbor-joining tree of DistanceTable (two sequences: one node with
  // half the distance on each side).
  void MakeGuideTree();
  const TTreeData& GuideTree() const { return *FGuideTree; }

  // The progressive stage: SeqCount on success, 0 stopped, -1 fatal.
  int32_t MAlign();
  // The weights of the last MAlign (after the tree, before the divergent pass).
  const std::vector<int32_t>& TreeWeights() const { return FTreeWeights; }

  // The rows as letters with "-" for gaps, upper case, in input order.
  std::vector<std::string> AlignedSequences() const;

  // The whole run; true with Output set on success. ErrorMessage is "" for a
  // stop and the fatal message otherwise.
  bool DoMultipleAlignment(std::vector<std::string>& Output, std::string& ErrorMessage);

  // Rooted guide tree, for tests: parent of each of the 2n-1 nodes (-1 at the
  // root), its branch length, leaves first.
  struct TRootedNode {
    int32_t Left = -1, Right = -1, Parent = -1;
    double Dist = 0;
    bool Leaf = false;
    int32_t Order = 0;
  };
  const std::vector<TRootedNode>& RootedTree() const { return FNodes; }
  int32_t RootedTreeRoot() const { return FRoot; }

 private:
  friend struct TClustalProfileAligner;
  bool Cancelled() const { return FHooks.CheckCancel && FHooks.CheckCancel(); }
  void ReadAndRootTree();
  void CalcSeqWeights(std::vector<int32_t>& Weights) const;
  bool TreeDistancesToSimilarities();
  int32_t PrfAlign(const std::vector<int32_t>& Group, const std::vector<uint8_t>& Aligned,
                   const std::vector<int32_t>& Weights, const std::function<bool()>& CheckCancel);
  int32_t AlignAlongTree(const std::vector<std::vector<int32_t>>& Sets, const std::vector<int32_t>& Parents,
                         const std::vector<int32_t>& BestIdentity, std::vector<uint8_t>& Aligned, int32_t Steps);

  TClustalEngineSettings FSettings;
  TClustalEngineHooks FHooks;
  int32_t FSeqCount = 0;
  std::vector<std::vector<uint8_t>> FCodes;  // 0-based rows, slot 0 spare
  std::vector<int32_t> FSeqLengths;
  TDistanceMatrix FDistances;
  std::vector<float> FIdentity;  // n x n
  std::unique_ptr<TTreeData> FGuideTree;
  std::vector<TRootedNode> FNodes;
  int32_t FRoot = -1;
  std::vector<int32_t> FWeights;
  std::vector<int32_t> FTreeWeights;
  int32_t FMultipleDone = 0;
  bool FDivergentStop = false;
};

}  // namespace zova
