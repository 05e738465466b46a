#pragma once
// TComputeParsimInfo: parsimony statistics of one fixed tree over data coded
// as parsimony maps (parsim_data.h): steps per site and the tree length, the
// consistency, retention and rescaled consistency indices over all and over
// the informative sites, the most parsimonious state sets of every node per
// site, steps histograms and a gamma shape from them; and (defined in
// compute_parsim_paths.cpp) the enumeration of the equally parsimonious
// reconstructions of a site with the change matrix and the average
// parsimony branch lengths.
//
// Numbering: taxa 0..n-1, internal node n+i is entry i of the tree's node
// array, the root is node 2n-2 (the tree's last node). Sites from 0. State
// sets are words (bit k: state k; 255 or 0x0FFFFFFF: unknown).
// One thread at a time. ComputeAvgMPBLens may run on a worker (see there);
// everything else runs on the user-interface thread: it shows wait and
// progress windows and asks questions through the platform dialogs.
// Failures raise EZovaError.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/dist_type.h"
#include "parsimony/parsim_data.h"

namespace zova {

class IEvoPathsDialog;
class IParsimProgress;
class IRuntimeProgress;
class IPleaseWait;
class TStringList;
class TTreeData;

class TComputeParsimInfo {
 public:
  TComputeParsimInfo();
  ~TComputeParsimInfo();
  TComputeParsimInfo(const TComputeParsimInfo&) = delete;
  TComputeParsimInfo& operator=(const TComputeParsimInfo&) = delete;

  int32_t CurSite = -1;
  int32_t MaxPathsToExplore = 50000000;
  // The per-site limit each ComputeAvgMPBLens starts from (MaxPathsToExplore
  // then follows the answers of the paths dialog).
  int32_t InitialMaxPathsToExplore = 50000000;
  TDistType Model = gdNone;
  bool IsNucData = true;
  int32_t NoOfSites = -1;
  bool AskAgain = true;
  bool HasAvgMPBLens = false;

  void SetSeqs(const TParsimMapRows& Rows) { FSeqs = Rows; }
  // The rows the statistics are computed from (tree sessions store them).
  const TParsimMapRows& Seqs() const { return FSeqs; }
  void SetNucData(bool Value);
  void SetModel(TDistType Value) { Model = Value; }
  // Raises when the tree's root is not its last node.
  void SetTreeData(const TTreeData& Tree);
  void ClearMemory();

  int32_t NoOfOTUs() const { return FNoOfOTUs; }
  int32_t NoOfStates() const { return FNoOfStates; }
  const std::vector<double>& BLens() const { return FBLens; }

  // ---- one site ----
  void LoadCurSite(int32_t Site);
  bool IsConstantSite() const { return FIsConstantSite; }
  bool IsValidSite() const { return FIsValidSite; }
  // Among the taxa with one state, at least two states held by two or more.
  bool CheckParsimInfo();
  int32_t CharToMap(char C) const;
  char MapToChar(int32_t M) const;
  static int32_t GetNoOfBases(uint32_t Set) { return __builtin_popcount(Set); }
  static int32_t GetBaseIndex(uint32_t Set) { return Set == 0 ? 0 : __builtin_ctz(Set); }
  void BuildDownPass(int32_t Node);
  void BuildUpPass(int32_t Node);
  const std::vector<uint32_t>& FinalSets() const { return FFinalSets; }

  // ---- lengths and indices ----
  // -1 for a site without data, 0 for a constant site, else the Fitch steps.
  int32_t GetStepsAt(int32_t Site);
  int32_t ComputeTreeLen();
  void GetStepsList(TStringList& List);
  void GetStepsHistogram(TStringList& List);
  bool GetBasicInfoForIndices(int32_t Site, int32_t& Steps, int32_t& MinSteps, int32_t& MaxSteps);
  bool ComputeIndicesAtSite(int32_t Site, int32_t& Steps, double& CI, double& RI, double& RC);
  // Indices with no step anywhere are 0.
  void ComputeTreeIndices(double& CI, double& RI, double& RC, double& InfoCI, double& InfoRI, double& InfoRC);

  // ---- ancestral states ----
  // States receives 2n-1 final sets (0 at a site without data).
  void ComputeSiteMPAncStates(int32_t Site, std::vector<int32_t>& States);
  // 2n-1 texts of NoOfSites characters: the final set of nodes 0..2n-3 per site (the root's stays blank).
  void ComputeMPAncSeqs(std::vector<std::string>& Seqs);
  void GetMPGammaPara(double& Mean, double& Variance, double& Alpha, TStringList& List);

  // ---- reconstructions (compute_parsim_paths.cpp) ----
  void UpdateMPRBaseLists(bool UseIndex);
  int32_t GetCurMPRBase(int32_t Node) const;
  // False when the user aborted.
  bool CalculateEquivocalPathways();
  // Either output may be null; Matrix is NoOfStates x NoOfStates.
  void ComputeChangeMatrix(std::vector<double>* Freqs, std::vector<std::vector<double>>* Matrix);
  // Every most parsimonious reconstruction of Site (2n-2 states each, value mode).
  void ComputeMPRPathways(int32_t Site, std::vector<std::vector<int32_t>>& Pathways, int32_t& MinChanges);
  // Average parsimony changes per branch (2n-2 entries), summed over sites.
  // Progress (not owned) is the window to report to and to take the Stop
  // from; null: the installed parsimony progress window. StopRequested, when
  // set, is a stop already confirmed (a worker's Terminate): no question.
  // After a stop the sums of the sites finished are kept (SitesUsed()).
  // May run on a worker: its questions and the paths dialog then go to the
  // user-interface thread and wait for the answer there.
  void ComputeAvgMPBLens(std::vector<double>& BLens, IRuntimeProgress* Progress = nullptr,
                         std::function<bool()> StopRequested = {});
  // The sites whose changes the last ComputeAvgMPBLens summed, and whether
  // the user stopped it.
  int32_t SitesUsed() const { return FSitesUsed; }
  bool AvgMPBLensStopped() const { return FAvgMPBLensStopped; }
  int32_t NoOfMPPaths() const { return FNoOfMPPaths; }

 private:
  uint32_t UnknownCode() const { return IsNucData ? 255u : 0x0FFFFFFFu; }
  int32_t DownSteps();
  void EvaluatePathwaysWithRoot();
  void EvaluatePathway(int32_t Node);
  void OutputPathway();
  bool Known(int32_t s) const { return FIndexMode ? s >= 0 : s > 0; }
  void FreeEnumeration();
  void SetRow(const std::string& Name, const std::string& Value);

  TParsimMapRows FSeqs;
  int32_t FNoOfOTUs = 0;
  int32_t FNoOfStates = 4;
  int32_t FNoOfNodes = 0;
  int32_t FRoot = 0;
  std::vector<std::pair<int32_t, int32_t>> FNodes;
  std::vector<double> FBLens;
  std::vector<uint32_t> FSiteStates;
  bool FIsConstantSite = false;
  bool FIsValidSite = false;
  std::vector<uint32_t> FDownSets, FUpSets, FFinalSets;
  int32_t FSteps = 0;

  // Enumeration state.
  bool FIndexMode = false;
  std::vector<std::vector<int32_t>> FMPRBaseLists;
  std::vector<int32_t> FCurMPRIndex;
  std::vector<int32_t> FPathStates;
  bool FHavePathStates = false;
  std::vector<std::vector<int32_t>>* FPathList = nullptr;
  int32_t FNoOfMPPaths = 0;
  int32_t FMinChanges = 0;
  int32_t FPathChanges = 0;
  std::vector<int32_t> FPathNodeChanges, FMPNodeChanges;
  std::vector<int32_t> FPathChangeMatrix, FMPChangeMatrix;
  int32_t FPathStatus = 0;
  // The progress window of ComputeAvgMPBLens while it runs (owned or given).
  std::unique_ptr<IParsimProgress> FOwnProgress;
  IRuntimeProgress* FProgress = nullptr;
  std::function<bool()> FStopRequested;
  int32_t FSitesUsed = 0;
  bool FAvgMPBLensStopped = false;
};

}  // namespace zova
