#pragma once
// What the tree caption generators read of the Tree Explorer: the tree box
// on screen, the window and its tree-information panel, and, for the Ophrix
// caption, the sparse-learning link. The windows implement these views (the
// engine never sees a widget); each view also publishes its properties under
// the class name that templates use ("TTreeBox", "TTreeViewForm",
// "TTreeInfoForm"), so the caption helper can bind it.
//
// Every accessor reads current state and changes nothing.

#include <cstdint>
#include <string>

#include "common/published_properties.h"
#include "common/zova_consts.h"

namespace zova {

class ICaptionTreeBox : public IPublishedProperties {
 public:
  virtual TTreeboxType TreeboxType() const = 0;
  virtual TTreeStyle TreeStyle() const = 0;
  virtual int32_t NoOfTrees() const = 0;
  // 0 is the consensus tree.
  virtual int32_t TreeIndex() const = 0;
  // Sum of branch lengths of tree Index (0 without branch lengths).
  virtual double GetSBL(int32_t Index) const = 0;
  // Cut-off percentages of the consensus and of condensed trees.
  virtual int32_t ConsensusValue() const = 0;
  virtual int32_t CondenseValue() const = 0;
  virtual bool IsConsensus() const = 0;
  virtual bool IsCondensed() const = 0;
  virtual bool IsStats() const = 0;
  virtual bool ShowStats() const = 0;
  virtual bool ShowStatsRange() const = 0;
  virtual TBranchInfoPosition StatsPosition() const = 0;
  virtual bool IsBranchLength() const = 0;
  virtual bool ShowBLen() const = 0;
  virtual TBranchInfoPosition BLenPosition() const = 0;
  virtual bool ShowTopologyOnly() const = 0;
  virtual bool IsLinearized() const = 0;
  // A time scale can be drawn and a time factor is set.
  virtual bool IsTimeScale() const = 0;
  // Node height to time.
  virtual double TimeFactor() const = 0;
  virtual bool ShowDataCoverage() const = 0;
  virtual bool IsGeneDups() const = 0;
  // The caption text with the numbers of gene duplications and speciations.
  virtual std::string NumDupsBreakdown() const = 0;
  virtual bool ShowHeightErrBar() const = 0;
  virtual bool ShowDivergenceTimes() const = 0;
  virtual bool ShowCharState() const = 0;
  // The tree shows ancestral states.
  virtual bool IsAncState() const = 0;
  // The current site number as text.
  virtual std::string SiteIndexForCaption() const = 0;
  // Consistency, retention and rescaled consistency index texts, over all
  // sites and over parsimony-informative sites.
  virtual std::string TreeCI() const = 0;
  virtual std::string TreeRI() const = 0;
  virtual std::string TreeRCI() const = 0;
  virtual std::string TreeCIInfoSites() const = 0;
  virtual std::string TreeRIInfoSites() const = 0;
  virtual std::string TreeRCIInfoSites() const = 0;
};

class ICaptionTreeInfo : public IPublishedProperties {
 public:
  // The tree length the panel shows.
  virtual double TreeLength() const = 0;
};

// The strict-clock settings of the Tree Explorer's molecular-clock action.
struct TStrictClockSettings {
  // Non-zero: a divergence time was given (2 before the action ran).
  uint8_t DivTimeGiven = 2;
  double ClockRate = 0;
  double DivTime = 0;
  int32_t DivTimeNode = 0;
};

class ICaptionTreeView : public IPublishedProperties {
 public:
  // The selected tab's caption ("Divizezo", "Bootstrap Consensus Tree",
  // "Consensus tree", ...), empty without one.
  virtual std::string ActiveTabName() const = 0;
  // "tttStrictClocksMain", "tttStrictClocksLocal", "tttVelocronLocal",
  // "tttVelocronMain" or "tttNone".
  virtual std::string DivizezoTypeStr() const = 0;
  // "above the branches", "below the branches", "next to the branches", or
  // empty when the values are not drawn.
  virtual std::string BLenCaption() const = 0;
  virtual std::string StatPosCaption() const = 0;
  // "true" for the likelihood analysis kinds, else "false".
  virtual std::string IsMLStr() const = 0;
  virtual bool HasCalibrations() const = 0;
  virtual TStrictClockSettings StrictClock() const = 0;
  // The tree box on screen and the tree-information panel (may be null).
  virtual const ICaptionTreeBox* CurrentTreeBox() const = 0;
  virtual const ICaptionTreeInfo* TreeInfo() const = 0;
};

// What the Ophrix caption reads of the sparse-learning link.
struct TOphrixCaptionFacts {
  int64_t NumRows = 0;     // species of the input matrix
  int64_t NumColumns = 0;  // genes of the input matrix
  int64_t CladeSize = 0;   // species in the selected clade
  int64_t NumSpeciesDisplayed = 0;
  int64_t MaxGenesDisplayed = 0;
  // "FASTA_FILES", "ALIGNMENT_SEGMENTS" or "ALIGNMENT_DOMAINS".
  std::string DataSource;
};

}  // namespace zova
