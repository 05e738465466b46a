#pragma once
// The texts and tables of the Tree Explorer's ancestral-state exports that
// are built from the shown tree: the states of every internal node at the
// current site, the detailed text of a likelihood result's probabilities,
// the most probable sequences, and the expected states of a living taxon.
// The window asks for the output kind and file and shows or saves what
// these return; the change list and the all-sites table come from the
// ancestral-state exporters of the likelihood analyses.
//
// Node numbers are the tree box's (1-based; taxa first); sites are the
// analysed positions (1-based) with their input site numbers given apart.
// The analyzer is asked one query at a time; user-interface thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"

namespace zova {

class TExcelWrite;
class TMLTreeAnalyzer;
class TTreeBoxDrawing;

// ---- States at the current site ----
// Likelihood: the probabilities of every state at each internal node but
// the root; parsimony: the node's state text (NodeText, by node number).
TStringList CurrentSiteAncestorsText(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer* Analyzer, int32_t SiteNumber,
                                     int32_t Site, const std::function<std::string(int32_t Node)>& NodeText);
// The same as the rows of a table: per internal node but the root, its
// children (names, or numbers for unnamed nodes) and its probabilities
// (likelihood) or its state text (parsimony).
struct TSiteAncestorRow {
  int32_t Node = 0;
  std::string Child1, Child2;
  std::vector<double> Probs;
  std::string State;
};
struct TSiteAncestorTable {
  bool Likelihood = false;
  int32_t SiteNumber = 0;
  std::vector<std::string> States;
  std::vector<TSiteAncestorRow> Rows;
};
TSiteAncestorTable CurrentSiteAncestorsTable(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer* Analyzer, int32_t SiteNumber,
                                             int32_t Site, const std::function<std::string(int32_t Node)>& NodeText);
// Writes the table into the sheet "Ancestral States" of X (ancestral_state_sheets.cpp).
void CurrentSiteAncestorsSheet(TExcelWrite& X, const TSiteAncestorTable& Table);
// The same saved as a spreadsheet of the kind's file type; raises EFileError
// with the writer's reason when it cannot be saved.
void SaveCurrentSiteAncestorsSheet(const TSiteAncestorTable& Table, const std::string& FileName, TExportType Kind);
// A probability as the current-site text writes it in twelve characters:
// blank below 0.0001, (p) below 0.5, [p] below 0.9, else the value.
std::string CurrentSiteProbCell(double P);

// ---- Detailed text (likelihood) ----
// For every internal node but the root: ">Node n", a blank line, the header
// and one line per analysed site (its input number, then each state's
// probability with two decimals).
TStringList DetailedAncestralText(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer& Analyzer,
                                  const std::vector<int32_t>& SiteNumbers);

// ---- Most probable sequences (likelihood) ----
// FASTA of every node but the root, 80 states per line; a state whose
// probability is at or below Cutoff (when Cutoff > 0) is "?", a node
// without probabilities "-".
TStringList MostProbableSequencesFasta(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer& Analyzer, double Cutoff);

// ---- Living sequence (developer mode) ----
TStringList PredictedLivingSequenceText(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer* Analyzer, int32_t Taxon,
                                        int32_t NumSites, const std::function<std::string(int32_t Site)>& StateText);

// ---- Most probable sequences as a sheet or text (likelihood) ----
inline constexpr int32_t MostProbableBlockSites = 80;
// A cell: the most probable state's letter and its probability; '-' and 0
// without a probability.
struct TMostProbableCell {
  char State = '-';
  double Prob = 0.0;
};
// The rows of every block of sites: every node but the root, in the tree's
// node order. Cells are read from the analyzer when asked for.
struct TMostProbableRows {
  int32_t Sites = 0;  // analysed sites
  int32_t Nodes = 0;  // rows of a block
  size_t LongestTaxonName = 0;
  // "%d. %s": the node's number and its name, or its place in the tree.
  std::function<std::string(int32_t Row)> Label;
  // The cells of analysed sites First..Last (from 1) of row Row (from 1).
  std::function<void(int32_t Row, int32_t First, int32_t Last, std::vector<TMostProbableCell>& Cells)> CellsOf;
};
TMostProbableRows MostProbableRows(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer& A);
// The fill of a cell (the sheet's colours, low byte red): red below 0.5,
// yellow below 0.9, else none, also without a probability.
uint32_t MostProbableCellColor(double Prob);
// The sheet "Most Probable Seqs": legends, the input numbers of each
// block's sites, one row per node and an empty row after each block
// (ancestral_state_sheets.cpp).
void MostProbableSequencesSheet(TExcelWrite& X, const TMostProbableRows& Rows, const std::vector<int32_t>& SiteNumbers);
// The same rows as aligned text: the label and ":" padded to the longest
// taxon name + 5, then each state after a blank; an empty line after each
// block.
TStringList MostProbableSequencesText(const TMostProbableRows& Rows);
// The sheet saved as a spreadsheet of the kind's file type; raises
// EFileError with the writer's reason when it cannot be saved.
void SaveMostProbableSequencesSheet(const TMostProbableRows& Rows, const std::vector<int32_t>& SiteNumbers,
                                    const std::string& FileName, TExportType Kind);
// The name a spreadsheet of the kind is saved under (its extension put in).
std::string SavedSheetFileName(const std::string& FileName, TExportType Kind);

// ---- Predicted living sequence as a table (developer mode) ----
struct TLivingSequenceTable {
  std::string TaxonName;
  bool Likelihood = false;
  std::vector<std::string> States;         // likelihood: column heads, "T/U" for nucleotide T
  std::vector<std::vector<double>> Probs;  // likelihood: per site, in the order of States
  std::vector<std::string> StateTexts;     // parsimony: per site
};
TLivingSequenceTable PredictedLivingSequenceTable(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer* Analyzer, int32_t Taxon,
                                                  int32_t NumSites,
                                                  const std::function<std::string(int32_t Site)>& StateText);
// The sheet "Results" saved as a spreadsheet of the kind's file type
// (ancestral_state_sheets.cpp); raises EFileError when it cannot be saved.
void SavePredictedLivingSequenceSheet(const TLivingSequenceTable& Table, const std::string& FileName, TExportType Kind);

}  // namespace zova
