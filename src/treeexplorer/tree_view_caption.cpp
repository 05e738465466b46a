/*
 * Builds the caption HTML of a tree window from its model. Three small views turn the current tree
 * box, the information window's tree length and the window itself into the interfaces that the
 * caption generators read, and they look at the model anew on each call. Refresh drives the work:
 * it reloads the template if the choice has changed, puts the tab name and tree length into the
 * views, lets the helper fill the generator, binds the window view and keeps the resulting text.
 * The window view refers to the other two views, so they must be created before it.
 */
#include "treeexplorer/tree_view_caption.h"

#include "analysis/analysis_info.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "results/captions/caption_helper.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_view_model.h"

namespace zova {

namespace {

// The switch has no default, so a position outside the three listed falls through to the empty
// phrase.
std::string PositionPhrase(TBranchInfoPosition Position) {
  switch (Position) {
    case bipAboveBranch:
      return "above the branches";
    case bipBelowBranch:
      return "below the branches";
    case bipAutomatic:
      return "next to the branches";
  }
  return {};
}

}  // namespace

// Three things must hold at once: a traditional layout, branch lengths in the tree, and their
// display switched on. A tree with lengths that are hidden gives an empty phrase.
std::string BLenCaptionOf(const TTreeBoxDrawing& Box) {
  if (Box.GetTreeStyle() != tsTraditional || !Box.GetIsBranchLength() || !Box.GetShowBLen()) return {};
  return PositionPhrase(Box.BLenPosition);
}

// Showing either the values or their ranges is enough, but the tree must have statistics in both
// cases.
std::string StatPosCaptionOf(const TTreeBoxDrawing& Box) {
  if (Box.GetTreeStyle() != tsTraditional || !Box.GetIsStats() || !(Box.GetShowStats() || Box.GetShowStatsRange()))
    return {};
  return PositionPhrase(Box.StatsPosition);
}

// ---- the current tree box as the caption generators read it ----

class TTreeViewCaption::TBoxView : public ICaptionTreeBox {
 public:
  // Keeps the model and not the box, so the same view follows the window when another box becomes
  // current.
  explicit TBoxView(TTreeViewModel& M) : FModel(M) {}
  // Needs a current tree. Refresh checks for one before it uses the view, and CurrentTreeBox hands
  // out null instead of this view when there is none.
  const TTreeBoxDrawing& B() const { return *FModel.Tree; }
  TTreeboxType TreeboxType() const override { return B().GetTreeboxType(); }
  TTreeStyle TreeStyle() const override { return B().GetTreeStyle(); }
  int32_t NoOfTrees() const override { return B().NoOfTrees(); }
  int32_t TreeIndex() const override { return B().GetTreeIndex(); }
  // GetSBL cannot be called on a const box, while this interface is const. The cast is allowed
  // because the model holds the box through a non-const pointer.
  double GetSBL(int32_t Index) const override { return const_cast<TTreeBoxDrawing&>(B()).GetSBL(Index); }
  int32_t ConsensusValue() const override { return B().GetConsensusValue(); }
  int32_t CondenseValue() const override { return B().GetCondenseValue(); }
  // A box can hold a consensus and still show one of the single trees; only index 0 counts as the
  // consensus here. At index 2 of the same box this is false.
  bool IsConsensus() const override { return B().isConsensus() && B().GetTreeIndex() == 0; }
  bool IsCondensed() const override { return B().GetIsCondensed(); }
  bool IsStats() const override { return B().GetIsStats(); }
  bool ShowStats() const override { return B().GetShowStats(); }
  bool ShowStatsRange() const override { return B().GetShowStatsRange(); }
  TBranchInfoPosition StatsPosition() const override { return B().StatsPosition; }
  bool IsBranchLength() const override { return B().GetIsBranchLength(); }
  bool ShowBLen() const override { return B().GetShowBLen(); }
  TBranchInfoPosition BLenPosition() const override { return B().BLenPosition; }
  bool ShowTopologyOnly() const override { return B().GetShowTopologyOnly(); }
  bool IsLinearized() const override { return B().IsLinearized; }
  bool IsTimeScale() const override { return B().GetIsTimeScale(); }
  double TimeFactor() const override { return B().TimeFactor; }
  bool ShowDataCoverage() const override { return B().GetShowDataCoverage(); }
  bool IsGeneDups() const override { return B().IsGeneDups; }
  std::string NumDupsBreakdown() const override { return B().GetNumDupsBreakdown(); }
  bool ShowHeightErrBar() const override { return B().ShowHeightErrBar; }
  bool ShowDivergenceTimes() const override { return B().ShowDivergenceTimes; }
  bool ShowCharState() const override { return B().GetShowCharState(); }
  bool IsAncState() const override { return B().isAncState(); }
  std::string SiteIndexForCaption() const override { return B().GetSiteIndexForCaption(); }
  std::string TreeCI() const override { return B().GetTreeCI(); }
  std::string TreeRI() const override { return B().GetTreeRI(); }
  std::string TreeRCI() const override { return B().GetTreeRCI(); }
  std::string TreeCIInfoSites() const override { return B().GetTreeCI_infosites(); }
  std::string TreeRIInfoSites() const override { return B().GetTreeRI_infosites(); }
  std::string TreeRCIInfoSites() const override { return B().GetTreeRCI_infosites(); }

  std::string PublishedClassName() const override { return "TTreeBox"; }
  // Names are compared exactly, including case. A name added here must also go into
  // PublishedPropertyNames, while PublishesProperty follows by itself because it asks this method.
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override {
    if (Name == "isAncState") return TPublishedValue::Boolean(IsAncState());
    if (Name == "SiteIndex") return TPublishedValue::Integer(B().GetSiteIndex());
    if (Name == "NoOfTrees") return TPublishedValue::Integer(NoOfTrees());
    if (Name == "NoOfOTUs") return TPublishedValue::Integer(B().NoOfOTUs());
    return std::nullopt;
  }
  bool PublishesProperty(std::string_view Name) const override { return GetPublishedValue(Name).has_value(); }
  std::vector<std::string> PublishedPropertyNames() const override {
    return {"isAncState", "SiteIndex", "NoOfTrees", "NoOfOTUs"};
  }

 private:
  TTreeViewModel& FModel;
};

class TTreeViewCaption::TInfoView : public ICaptionTreeInfo {
 public:
  // Written by Refresh before each generation; 0 until then.
  double Length = 0;
  double TreeLength() const override { return Length; }
  std::string PublishedClassName() const override { return "TTreeInfoForm"; }
  // The single name occurs in three methods of this class, which have to change together.
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override {
    if (Name == "TreeLength") return TPublishedValue::Float(Length);
    return std::nullopt;
  }
  bool PublishesProperty(std::string_view Name) const override { return Name == "TreeLength"; }
  std::vector<std::string> PublishedPropertyNames() const override { return {"TreeLength"}; }
};

class TTreeViewCaption::TWindowView : public ICaptionTreeView {
 public:
  // Box and Info are kept as references, so they must live as long as this view. The caption
  // object owns all three.
  TWindowView(TTreeViewModel& M, const TBoxView& Box, const TInfoView& Info) : FModel(M), FBox(Box), FInfo(Info) {}
  std::string TabName;
  std::string ActiveTabName() const override { return TabName; }
  std::string DivizezoTypeStr() const override { return FModel.ChronoraTypeStr(); }
  // Tests for a tree itself, because unlike the box view this view can be read while the window
  // has none.
  std::string BLenCaption() const override { return FModel.Tree ? BLenCaptionOf(*FModel.Tree) : std::string(); }
  std::string StatPosCaption() const override { return FModel.Tree ? StatPosCaptionOf(*FModel.Tree) : std::string(); }
  std::string IsMLStr() const override { return FModel.IsMLStr(); }
  // Either source is enough: calibrations of the analysis, or those of the shown tree when there
  // is no analysis or it has none.
  bool HasCalibrations() const override {
    return (FModel.AnalysisInfo() && FModel.AnalysisInfo()->HasCalibrations()) ||
           (FModel.Tree && FModel.Tree->HasCalibrations());
  }
  TStrictClockSettings StrictClock() const override { return {}; }
  // Null tells the reader that there is no box; handing out the box view would lead to a null
  // dereference on its first read.
  const ICaptionTreeBox* CurrentTreeBox() const override { return FModel.Tree ? &FBox : nullptr; }
  const ICaptionTreeInfo* TreeInfo() const override { return &FInfo; }

  std::string PublishedClassName() const override { return "TTreeViewForm"; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override {
    if (Name == "IsMLStr") return TPublishedValue::String(IsMLStr());
    if (Name == "ChronoraTypeStr") return TPublishedValue::String(DivizezoTypeStr());
    if (Name == "ActiveTabName") return TPublishedValue::String(TabName);
    if (Name == "AnalysisType") return TPublishedValue::String(FModel.AnalysisType());
    if (Name == "BLenCaption") return TPublishedValue::String(BLenCaption());
    if (Name == "StatPosCaption") return TPublishedValue::String(StatPosCaption());
    // This and the next two entries are fixed values. Without them PublishesProperty would answer
    // false for names that PublishedPropertyNames lists.
    if (Name == "AncStateCaption") return TPublishedValue::String("");
    if (Name == "MolecularClockTest") return TPublishedValue::Float(-1);
    if (Name == "codonsUsed") return TPublishedValue::String("");
    return std::nullopt;
  }
  bool PublishesProperty(std::string_view Name) const override { return GetPublishedValue(Name).has_value(); }
  std::vector<std::string> PublishedPropertyNames() const override {
    return {"IsMLStr",        "ChronoraTypeStr", "ActiveTabName",      "AnalysisType", "BLenCaption",
            "StatPosCaption", "AncStateCaption", "MolecularClockTest", "codonsUsed"};
  }

 private:
  TTreeViewModel& FModel;
  const TBoxView& FBox;
  const TInfoView& FInfo;
};

// Members are initialised in the order the class declares them, so FBox and FInfo already exist
// when FWindow takes references to them, and FWindow is destroyed first. Moving the declarations
// would break this.
TTreeViewCaption::TTreeViewCaption(TTreeViewModel& Model)
    : FModel(Model),
      FBox(std::make_unique<TBoxView>(Model)),
      FInfo(std::make_unique<TInfoView>()),
      FWindow(std::make_unique<TWindowView>(Model, *FBox, *FInfo)) {}

// Defined here because the view classes are complete only in this file, and unique_ptr needs the
// complete type to delete them.
TTreeViewCaption::~TTreeViewCaption() = default;

const ICaptionTreeView& TTreeViewCaption::WindowView() const { return *FWindow; }

// Clears the generator first, so that data bound for the former template does not reach the new
// one. The name is kept for Refresh to compare with.
bool TTreeViewCaption::LoadTemplate(std::string& Msg) {
  FGenerator.ClearAllCaptionData();
  FTemplateName = ChosenTemplate();
  // These inputs must stay the same as those in ChosenTemplate; otherwise the remembered name
  // would not describe the template loaded here. IQTreeRun is tested before it is called because
  // calling an empty std::function throws.
  return TTemplateHelper().LoadTemplate(FModel.AnalysisInfo(), CurrentBoxKind(), IQTreeRun && IQTreeRun() != nullptr,
                                        FGenerator, Msg);
}

// Without a tree the kind falls back to tttOriTree, so a template can be chosen before any tree is
// shown.
TTreeboxType TTreeViewCaption::CurrentBoxKind() const {
  return FModel.Tree ? FModel.Tree->GetTreeboxType() : tttOriTree;
}

std::string TTreeViewCaption::ChosenTemplate() const {
  return ChooseTreeCaptionTemplate(FModel.AnalysisInfo(), CurrentBoxKind(), IQTreeRun && IQTreeRun() != nullptr);
}

// The result refers to FHtml and changes with the next call, so a caller that wants to keep the
// text must copy it.
const std::string& TTreeViewCaption::Refresh(const std::string& ActiveTabName, double TreeLength) {
  // An earlier caption is emptied too, so the window does not go on showing text for a tree or
  // analysis that is gone. The lines below rely on this test when they dereference the tree.
  if (FModel.JustRootingATree || !FModel.AnalysisInfo() || !FModel.Tree) {
    FHtml.clear();
    return FHtml;
  }
  // The run arrived (or went), or a time tree took the place of the tree
  // (or left it), since the template was chosen.
  if (ChosenTemplate() != FTemplateName) {
    std::string msg;
    if (!LoadTemplate(msg)) {
      FHtml.clear();
      return FHtml;
    }
  }
  // Both values must be in place before the helper and the binding below read the views, or the
  // caption would show the tab and length of the previous call.
  FWindow->TabName = ActiveTabName;
  FInfo->Length = TreeLength;
  FGenerator.FlushTemplate(FBox.get());
  FGenerator.FlushTemplate(FModel.AnalysisInfo());
  if (IQTreeRun) FGenerator.FlushTemplate(IQTreeRun());
  FGenerator.LoadStyleSheet();
  TCaptionHelper helper;
  helper.TreeBox = FBox.get();
  helper.TreeInfoForm = FInfo.get();
  helper.TreeViewForm = FWindow.get();
  helper.AnalysisInfo = FModel.AnalysisInfo();
  helper.MLAnalyzer = FModel.MLAnalyzer();
  if (IQTreeRun) helper.IQTreeLink = IQTreeRun();
  // Taken from the current tree on each call, so switching times or error bars on or off shows in
  // the caption only after another Refresh.
  helper.DisplayingDivTimes = FModel.Tree->ShowDivergenceTimes;
  helper.DisplayingErrorBars = FModel.Tree->ShowHeightErrBar;
  helper.UpdateFigureGenerator(FGenerator);
  FGenerator.FlushTemplate(FWindow.get());
  // The window view is bound after the helper has updated the generator and just before the legend
  // is generated.
  FGenerator.BindData(FWindow.get());
  FHtml = FGenerator.GenerateLegend();
  return FHtml;
}

}  // namespace zova
