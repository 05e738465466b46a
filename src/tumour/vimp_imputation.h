#pragma once
// The steps of the VIMP imputation that need no likelihood search: the
// per-cell call records of the data (with the all-"A" normal sequence as the
// last, outgroup sequence), writing imputed calls back into the sequences,
// finding the clones of a rooted tree (each cell goes to its nearest
// internal ancestor whose branch carries more than CellClusterCutoff new
// mutations, else to the root's clone), letting the cells of a clone share
// their averaged probabilities, and the results table of the calls.
//
// Sequences are indexed as the tree's taxa (tip i = sequence i); internal
// node n + k has ancestral sequence k. The likelihood iterations that fill
// the probabilities live in the imputation thread. Raises EZovaError for
// calls other than A, T and ? and for a tree that does not fit the data.

#include <cstdint>
#include <string>
#include <vector>

#include "mlanalysis/ml_ancestral_states.h"
#include "tumour/vimp_records.h"

namespace zova {

class TTreeData;

class TVimpImputation {
 public:
  // Seqs: one call string per cell; Names parallel. The normal sequence is
  // appended (name "normal"); the records cover it too.
  TVimpImputation(std::vector<std::string> Seqs, std::vector<std::string> Names, double CellClusterCutoff);

  // Every record whose call changed rewrites its character (ignoring case).
  void ImputeData();
  // Sets the last sequence back to all "A".
  void UpdateNormalSeq();
  // The clones of Tree (rooted, root last, over the current sequences) with
  // the internal nodes' ancestral sequences AncSeqs (entry k: node n + k).
  std::vector<TVimpCLone> FindClones(const TTreeData& Tree, const TAncestralSeqArray& AncSeqs) const;
  // Clones of more than one cell share their averaged probabilities at the
  // sites where more than one of their cells had a call in the input.
  void UpdateCellClones(const std::vector<TVimpCLone>& Clones);
  // The results table: the title row, the site row, five rows per cell
  // (normal sequence left out) and the legend.
  std::vector<std::vector<std::string>> ResultsTable() const;
  // The table as the sheet "VIMP Results" of an Excel workbook (site
  // titles centred); raises EFileError when it cannot be written.
  void WriteResultsWorkbook(const std::string& FileName) const;

  std::vector<std::string> Seqs;
  std::vector<std::string> Names;
  const std::vector<std::string> InputSeqs;
  TVimpSnvInfoArrayArray SnvInfos;
  double CellClusterCutoff;

 private:
  void UpdateCloneSeqs(const TVimpCLone& Clone);
};

}  // namespace zova
