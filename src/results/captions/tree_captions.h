#pragma once
// The caption sentences of tree results: distance-based, consensus,
// strict-clock, gene-duplication and site-coverage trees (TDefaultTreeCaption),
// maximum-likelihood trees with their starting-tree sentence
// (TMLTreeCaption, MLStartingTreeCaption), ancestral states
// (TAncestralSeqsCaption), parsimony trees (TMpTreeCaption) and Velocron time
// trees (TVelocronCaption). The caption helper binds each text as a named
// value of the caption engine, which numbers the citation markers.
//
// Each generator holds references to the objects that describe the result
// (owning none), reads them and changes nothing; one generator per caption.
// The free Generate... functions create one, return its text and free it.
// Exceptions of the objects read pass to the caller; the Velocron caption
// raises for an analysis kind it has no sentence for.
//
// Files: default_tree_caption.cpp, ml_tree_caption.cpp, ancestral_caption.cpp,
// mp_tree_caption.cpp, velocron_caption.cpp.

#include <cstdint>
#include <string>

namespace zova {

class IMLAnalyzerInfo;
class ICaptionTreeBox;
class ICaptionTreeView;
class TAnalysisInfo;

// ---- Distance-based and other trees (default_tree_caption.cpp) ----
class TDefaultTreeCaption {
 public:
  TDefaultTreeCaption(const TAnalysisInfo& AnalysisInfo, const ICaptionTreeView* TreeViewForm,
                      const ICaptionTreeBox* TreeBox)
      : FTreeViewForm(TreeViewForm), FTreeBox(TreeBox), FInfo(AnalysisInfo) {}
  // Ends with " </div>", which closes the division the template opens.
  std::string GenerateCaption() const;
  std::string SiteCoverageCaption() const;
  std::string GeneDupsOnGivenTreeCaption() const;
  std::string StrictClockTreeSnippet() const;

  std::string ActiveTabName() const;
  std::string DivizezoTypeStr() const;
  std::string BLenCaption() const;
  std::string StatPosCaption() const;
  int32_t NoOfTrees() const;
  int32_t TreeIndex() const;
  double SBL(int32_t Index) const;
  int32_t ConsensusValue() const;
  bool IsGeneDups() const;
  bool ShowTopologyOnly() const;
  bool ShowSiteCoverage() const;
  bool IsTimeScale() const;
  bool IsLinearized() const;
  double TimeFactor() const;
  std::string ModelName() const;

 private:
  std::string TreeSentences() const;
  std::string BranchLengthSentences() const;
  std::string DistanceSentences() const;
  const ICaptionTreeView* FTreeViewForm;
  const ICaptionTreeBox* FTreeBox;
  const TAnalysisInfo& FInfo;
};

// The four gene-duplication pieces shared by the default and ML captions.
std::string GeneDuplicationSentences(const TAnalysisInfo& AnalysisInfo, const ICaptionTreeBox& TreeBox);

// ---- Maximum-likelihood trees (ml_tree_caption.cpp) ----
class TMLTreeCaption {
 public:
  // TreeBox is required; Analyzer may be null for the little-bootstrap kinds.
  TMLTreeCaption(const TAnalysisInfo& AnalysisInfo, const IMLAnalyzerInfo* Analyzer, const ICaptionTreeBox& TreeBox);
  std::string GenerateCaption() const;
  std::string StartingTreeCaption() const;
  // "above the branches" / ... or empty when support values are not drawn.
  std::string StatsPosCaption() const;
  // "(shown above the branches)" / ... or empty when lengths are not drawn.
  std::string BranchLengthsCaption() const;

 private:
  const TAnalysisInfo& FInfo;
  const ICaptionTreeBox& FTreeBox;
  const IMLAnalyzerInfo* FAnalyzer;
};

// The starting-tree sentence of a likelihood search (no leading space);
// empty for a start method it has no sentence for.
std::string MLStartingTreeCaption(const TAnalysisInfo& AnalysisInfo);

// ---- Ancestral states (ancestral_caption.cpp) ----
class TAncestralSeqsCaption {
 public:
  // DisplayMode: "Show All", "Show Most Probable", "Hide Ambiguous" or other.
  TAncestralSeqsCaption(const TAnalysisInfo& AnalysisInfo, std::string DisplayMode, bool ExtendedCodes,
                        const ICaptionTreeBox& TreeBox)
      : FTreeBox(TreeBox), FInfo(AnalysisInfo), FDisplayMode(std::move(DisplayMode)), FExtendedCodes(ExtendedCodes) {}
  std::string GenerateCaption() const;
  std::string CurrentDisplayCaption(bool IsML) const;

 private:
  const ICaptionTreeBox& FTreeBox;
  const TAnalysisInfo& FInfo;
  std::string FDisplayMode;
  bool FExtendedCodes;
};

// ---- Parsimony trees (mp_tree_caption.cpp) ----
class TMpTreeCaption {
 public:
  // The window must show a tree box and have its information panel.
  TMpTreeCaption(const TAnalysisInfo& AnalysisInfo, const ICaptionTreeView& TreeViewForm)
      : FInfo(AnalysisInfo), FTreeViewForm(TreeViewForm) {}
  std::string GenerateCaption() const;

 private:
  std::string IndexSentence() const;
  std::string SearchSentence() const;
  const TAnalysisInfo& FInfo;
  const ICaptionTreeView& FTreeViewForm;
};

// ---- Velocron time trees (velocron_caption.cpp) ----
class TVelocronCaption {
 public:
  TVelocronCaption(const TAnalysisInfo& AnalysisInfo, const ICaptionTreeBox& TreeBox, const IMLAnalyzerInfo* Analyzer)
      : FAnalyzer(Analyzer), FInfo(AnalysisInfo), FTreeBox(TreeBox) {}
  std::string GenerateCaption() const;
  std::string DisplayDescription() const;
  std::string AncestralStates() const;

 private:
  std::string BranchLengthSentence() const;
  const IMLAnalyzerInfo* FAnalyzer;
  const TAnalysisInfo& FInfo;
  const ICaptionTreeBox& FTreeBox;
};

std::string GenerateDefaultTreeCaption(const TAnalysisInfo& AnalysisInfo, const ICaptionTreeView* TreeViewForm,
                                       const ICaptionTreeBox* TreeBox);
std::string GenerateMLTreeCaption(const TAnalysisInfo& AnalysisInfo, const IMLAnalyzerInfo* Analyzer,
                                  const ICaptionTreeBox& TreeBox);
std::string GenerateAncestralStatesCaption(const TAnalysisInfo& AnalysisInfo, const std::string& DisplayMode,
                                           bool ExtendedCodes, const ICaptionTreeBox& TreeBox);
std::string GenerateMPTreeCaption(const TAnalysisInfo& AnalysisInfo, const ICaptionTreeView& TreeViewForm);
std::string GenerateVelocronCaption(const TAnalysisInfo& AnalysisInfo, const ICaptionTreeBox& TreeBox,
                                    const IMLAnalyzerInfo* Analyzer);

}  // namespace zova
