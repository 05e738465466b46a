/*
 * Turns a kind of tree analysis and its option lines into an ordered list of flags plus a few
 * numbers, and derives display names from that list. ConstructPack clears the pack, puts the
 * method in slot 0, then appends the flags of the kind and those of the initial-tree, search and
 * test options. Slot order therefore carries meaning: the method names read slot 0 and
 * GetSearchName reads slots 1 and 2, while DoesContain looks through the whole list. AddType and
 * Unwind work only while Locked is false and GetNext only while it is true, so a pack is filled,
 * unwound, locked and then read.
 */
#include "analysis/tree_pack.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <random>

#include "analysis/citation_keys.h"
#include "analysis/on_screen_tree.h"
#include "analysis/option_lines.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/random.h"

namespace zova {

namespace {

// Indexed by the enum value, so the entries must stand in the order of TTreeType. A missing entry
// would compile but leave a null pointer at the end, which TreeTypeName would then turn into a
// string.
constexpr std::array<const char*, EnumMemberCount<TTreeType>> TreeTypeNames = {
    "ttNone",
    "ttNJ",
    "ttUPGMA",
    "ttME",
    "ttBioNJ",
    "ttMP",
    "ttML",
    "ttMCL",
    "ttInferTree",
    "ttUseInitialTree",
    "ttUserTree",
    "ttBranchBound",
    "ttMPMinMini",
    "ttRandomAddition",
    "ttRzhetskyNei",
    "ttPurdomKumar",
    "ttLeadingTaxon",
    "ttFixedSearchFactor",
    "ttPropSearchFactor",
    "ttDtSearch",
    "ttCNI",
    "ttNNI",
    "ttSPR",
    "ttTBR",
    "ttSPRFast",
    "ttSPRExtensive",
    "ttOptimizePreBLens",
    "ttUseOLS",
    "ttWtParsim",
    "ttTvParsim",
    "ttNucParsim",
    "ttAminoParsim",
    "ttBootstrap",
    "ttCPTest",
    "ttFourCluster",
    "ttClock",
    "ttClockTest",
    "ttModelTest",
    "ttBLens",
    "ttAncState",
    "ttPattern",
    "ttTsTvBias",
    "ttCodonOmega",
    "ttSiteRates",
    "ttGamma",
    "ttEstimateVar",
    "ttPredictLivingSeq",
    "ttKeepUserTreeBLens",
    "tt46SpeciesTree",
    "ttTumorTree",
    "ttEpML",
    "ttPruvex",
};

// True is written as "-1", not "1"; anything that reads the StateToStringList lines has to expect
// that.
std::string TrueFalse(bool Value) { return Value ? "-1" : "0"; }

}  // namespace

// A value past the table gives an empty string instead of reading beyond it.
std::string TreeTypeName(TTreeType t) { return t < TreeTypeNames.size() ? TreeTypeNames[t] : std::string(); }

// ---- Flag list ----

void TTreePack::Clear() {
  // Unused slots hold ttNone, which GetNext takes as the end of the list. Clear also unlocks the
  // pack, so ConstructPack can refill a locked one. TreeFile, FMLInitialTreesMethod and the global
  // clock fields are not reset here.
  TreeType.fill(ttNone);
  Where = 0;
  Locked = false;
  // -1 marks a number as not set; AddSearchOptions relies on this when it tests RandSeed for a
  // negative value before drawing one.
  BootReps = -1;
  RandSeed = -1;
  RandomAddReps = -1;
  MaxTrees = 1;
  SearchFactor = -1;
  SearchLevel = -1;
  TvWeight = -1;
}

// A locked pack refuses quietly with false, while a full one raises. Duplicates are not filtered:
// adding a flag twice uses two slots.
bool TTreePack::AddType(TTreeType t) {
  if (Locked) return false;
  if (Where < 0 || Where >= MaxTreeTypes)
    throw EZovaError(fmt::format("Application Error: a tree option pack holds at most {} options; {} was refused",
                                 MaxTreeTypes, TreeTypeName(t)));
  TreeType[static_cast<size_t>(Where)] = t;
  ++Where;
  return true;
}

// Moves the position back to slot 0 but leaves the flags in place. Reading needs this step before
// locking, since Where otherwise stands behind the last flag added; an AddType after it overwrites
// from slot 0.
void TTreePack::Unwind() {
  if (!Locked) Where = 0;
}

TTreeType TTreePack::GetNext() {
  if (!Locked || Where < 0 || Where >= MaxTreeTypes) return ttNone;
  const TTreeType t = TreeType[static_cast<size_t>(Where)];
  // The position stays on the first ttNone, so further calls keep returning ttNone once the list
  // has ended.
  if (t != ttNone) ++Where;
  return t;
}

// Looks at every slot whatever Where is, so it works locked or unlocked and does not disturb a
// GetNext walk. Asking for ttNone is true as long as one slot is free.
bool TTreePack::DoesContain(TTreeType t) const {
  for (TTreeType s : TreeType)
    if (s == t) return true;
  return false;
}

// Changes each occurrence in place, so the slot order stays. It does not look at Locked.
void TTreePack::ReplaceType(TTreeType Old, TTreeType New) {
  for (TTreeType& s : TreeType)
    if (s == Old) s = New;
}

// Accepts 0, 1 and 3 to 6. A refused value raises before the assignment, so the previous method
// stays.
void TTreePack::SetMLInitialTreesMethod(int32_t Value) {
  if (Value < 0 || Value > 6 || Value == 2)
    throw EZovaError("Invalid value given for TTreePack.FMLInitialTreesMethod.");
  FMLInitialTreesMethod = Value;
}

void TTreePack::Assign(const TTreePack& Source) {
  // Everything is copied from Source except the initial-trees method: the target's own is saved
  // before the copy and put back after it.
  const int32_t Method = FMLInitialTreesMethod;
  *this = Source;
  FMLInitialTreesMethod = Method;
}

// ---- Building from option lines ----

void TTreePack::ConstructPack(TDistTreeDlgOption Kind, const TStringList& Options, bool /*IsCodingData*/) {
  Clear();
  // A range test on the enum: kinds declared before dtdoMLClockTest or after dtdoLbsTiming leave
  // the pack cleared, so the declaration order of TDistTreeDlgOption matters here.
  if (Kind < dtdoMLClockTest || Kind > dtdoLbsTiming) return;
  // The method has to be added first, because the name functions look for it in slot 0. A kind
  // without a method leaves the pack empty and its option lines unread.
  if (!AddMethodOfKind(Kind)) return;
  AddFlagsOfKind(Kind);
  // Option lines. The choice each step reads is handed to the next one.
  std::string C = AddInitialTreeOptions(Options);
  AddSearchOptions(Options, C);
  AddTestOptions(Options, C);
}

bool TTreePack::AddMethodOfKind(TDistTreeDlgOption Kind) {
  switch (Kind) {
    case dtdoMCLComputePattern:
    case dtdoMCLTsTvBias:
      AddType(ttMCL);
      break;
    case dtdoNJTree:
      AddType(ttNJ);
      break;
    case dtdoMETree:
      AddType(ttME);
      break;
    case dtdoUPGMATree:
      AddType(ttUPGMA);
      break;
    case dtdoMPTree:
    case dtdoMPInferAncSeq:
    case dtdoMPComputeUserTreeBLens:
    case dtdoMPInferAncSeqQuenby:
      AddType(ttMP);
      break;
    case dtdoOLSInteriorBranchTest:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoVelocronLS:
    case dtdoStrell:
    case dtdoVcdtLS:
      AddType(ttUseOLS);
      break;
    case dtdoSiteCoverage:
      AddType(ttUserTree);
      break;
    case dtdoCompositionDistance:
    case dtdoDisparityIndex:
    case dtdoDisparityIndexTest:
    case dtdoMPPredictLivingSeq:
    // These kinds get no flags at all; false makes ConstructPack stop.
    case dtdoVelocronBLens:
    case dtdoOLSComputeUserTreeBLensMetagenomics:
    case dtdoAlign:
    case dtdoUnknown:
    case dtdoGeneDupInference:
    case dtdoCalTest:
    case dtdoFindClones:
    case dtdoBuildTumorTree:
    case dtdoRatelinkBlens:
    case dtdoVcdtBlens:
      return false;
    // A kind added to the enum inside the accepted range becomes a likelihood analysis unless it
    // is listed above.
    default:
      AddType(ttML);
      break;  // the likelihood kinds
  }
  return true;
}

void TTreePack::AddFlagsOfKind(TDistTreeDlgOption Kind) {
  switch (Kind) {
    case dtdoMLClockTest:
    case dtdoMLClockTestLocal:
    case dtdoVelocronML:
    case dtdoRatelinkML:
    case dtdoVcdtML:
      AddType(ttClockTest);
      break;
    case dtdoMLModelTest:
    case dtdoMLModelTestIQTree:
      AddType(ttModelTest);
      break;
    case dtdoMLPruvex:
      AddType(ttPruvex);
      break;
    case dtdoMCLComputePattern:
    case dtdoMLComputePattern:
      AddType(ttPattern);
      break;
    case dtdoMCLTsTvBias:
    case dtdoMLTsTvBias:
      AddType(ttTsTvBias);
      break;
    case dtdoNJTree:
    case dtdoMETree:
    case dtdoMPTree:
    case dtdoUPGMATree:
    case dtdoMLTree:
    case dtdoMLIQTree:
    case dtdoLbsInference:
      AddType(ttInferTree);
      break;
    case dtdoOLSInteriorBranchTest:
      AddType(ttCPTest);
      break;
    case dtdoMPInferAncSeq:
    case dtdoMLInferAncSeq:
    case dtdoMPInferAncSeqQuenby:
    case dtdoMLInferAncSeqQuenby:
      AddType(ttAncState);
      break;
    case dtdoMLPredictLivingSeq:
      AddType(ttAncState);
      AddType(ttPredictLivingSeq);
      break;
    case dtdoMLGammRates:
      AddType(ttGamma);
      break;
    case dtdoMLInferSiteBySiteRates:
      AddType(ttSiteRates);
      break;
    case dtdoMLCodonOmega:
      AddType(ttCodonOmega);
      break;
    case dtdoMPComputeUserTreeBLens:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoMLComputeUserTreeBLens:
    case dtdoStrell:
      AddType(ttBLens);
      break;
    case dtdoEpML:
      AddType(ttAncState);
      AddType(ttPredictLivingSeq);
      AddType(ttUserTree);
      break;
    case dtdoVIMP:
      AddType(ttInferTree);
      // ttML is already in slot 0 for this kind, so it takes a second slot here; DoesContain
      // answers the same either way.
      AddType(ttML);
      AddType(ttGamma);
      AddType(ttAncState);
      AddType(ttPredictLivingSeq);
      break;
    case dtdoLbsAnalyzeTree:
    case dtdoLbsTiming:
      AddType(ttUserTree);
      break;
    default:
      break;
  }
  // Adds to the flag set in the switch: dtdoMLInferAncSeqQuenby ends up with ttML, ttAncState,
  // ttUserTree in slots 0 to 2.
  if (Kind == dtdoMPInferAncSeqQuenby || Kind == dtdoMLInferAncSeqQuenby) AddType(ttUserTree);
}

std::string TTreePack::AddInitialTreeOptions(const TStringList& Options) {
  std::string C;
  // Each name present adds ttUseInitialTree, and the last one present decides C.
  for (const char* Name : {"Tree to Use", "Initial Tree for ME", "Initial Tree for ML"}) {
    if (HasOption(Options, Name)) {
      AddType(ttUseInitialTree);
      C = Options.Values(Name);
    }
  }
  if (Options.Values("Keep user tree branch lengths") == "Yes") AddType(ttKeepUserTreeBLens);
  // The choices are compared as whole texts, so rewording one in a dialog without changing it here
  // drops its flag silently. An unknown text adds nothing.
  if (C == "Obtain initial tree by ME")
    AddType(ttME);
  else if (C == "Obtain initial tree by Neighbor-Joining" || C == "Obtain by Neighbor-Joining Method" ||
           C == "Automatic (Neighbor-joining tree)" || C == "Make initial tree automatically (Neighbor Joining)")
    AddType(ttNJ);
  else if (C == "Use tree from file" || C == "Use Topology Editor" || C == UseOnScreenTreeItem)
    AddType(ttUserTree);
  else if (C == "Make initial tree automatically (BioNJ)")
    AddType(ttBioNJ);
  if (HasOption(Options, "User Tree File")) TreeFile = Options.Values("User Tree File");
  // Read second, so the initial tree file wins when both lines are present.
  if (HasOption(Options, "Initial Tree File")) TreeFile = Options.Values("Initial Tree File");
  return C;
}

// C comes in holding the initial-tree choice and is overwritten only when a search line exists;
// the caller then passes it on to AddTestOptions.
void TTreePack::AddSearchOptions(const TStringList& Options, std::string& C) {
  for (const char* Name : {"ME Heuristic Method", "MP Search Method", "ML Heuristic Method"})
    if (HasOption(Options, Name)) C = Options.Values(Name);
  if (C == "Nearest-Neighbor-Interchange (NNI)") {
    // The specific flag goes in before ttDtSearch. GetMPSearchName returns the first flag it
    // knows, so an SPR search reads "SPR"; with the two swapped it would read "CNI".
    AddType(ttNNI);
    AddType(ttDtSearch);
  } else if (C == "Subtree-Pruning-Regrafting - Fast (SPR level 3)") {
    AddType(ttSPRFast);
    AddType(ttDtSearch);
  } else if (C == "Subtree-Pruning-Regrafting - Extensive (SPR level 5)") {
    AddType(ttSPRExtensive);
    AddType(ttDtSearch);
  } else if (C == "Subtree-Pruning-Regrafting (SPR)") {
    AddType(ttSPR);
    AddType(ttDtSearch);
  } else if (C == "Tree-Bisection-Reconnection (TBR)") {
    AddType(ttTBR);
    AddType(ttDtSearch);
  } else if (C == "Min-Mini Heuristic") {
    AddType(ttMPMinMini);
  } else if (C == "Max-mini Branch-&-bound") {
    AddType(ttBranchBound);
  } else if (C == "Close-Neighbor-Interchange (CNI)") {
    AddType(ttCNI);
    AddType(ttDtSearch);
  } else if (C == "Close-Neighbor-Interchange (CNI) on Random Trees") {
    AddType(ttDtSearch);
    AddType(ttRandomAddition);
  }

  if (HasOption(Options, "ME Search Level")) {
    SearchFactor = IntOption(Options, "ME Search Level");
    MaxTrees = 1;
  }
  if (HasOption(Options, "MP Search level")) {
    // The level means different things by method: Min-Mini takes it as SearchFactor, the searches
    // from random addition trees as SearchLevel. Other methods, such as plain CNI, take only
    // MaxTrees from this block.
    if (C == "Min-Mini Heuristic") {
      SearchFactor = IntOption(Options, "MP Search level");
    } else if (C == "Subtree-Pruning-Regrafting (SPR)" || C == "Tree-Bisection-Reconnection (TBR)" ||
               C == "Close-Neighbor-Interchange (CNI) on Random Trees") {
      RandomAddReps = IntOption(Options, "No. of Initial Trees (random addition)");
      SearchLevel = IntOption(Options, "MP Search level");
      // The random addition orders draw from this seed, kept with the
      // analysis so that its result can be repeated.
      if (RandSeed < 0) RandSeed = std::uniform_int_distribution<int32_t>(0, 999)(GeneralRandom());
    }
    MaxTrees = IntOption(Options, "Max No. of Trees to Retain");
  }
}

void TTreePack::AddTestOptions(const TStringList& Options, std::string C) {
  // Without a test line C still holds the search or initial-tree choice, which matches none of the
  // test names below, so no test flag is added.
  if (HasOption(Options, "Test of Phylogeny")) C = Options.Values("Test of Phylogeny");
  if (C == "Interior-branch test")
    AddType(ttCPTest);
  else if (C == "Bootstrap method" || C == "Little Bootstraps (fast)" || C == "Standard Bootstrap (slow)" ||
           C == "Adaptive Bootstrap (medium)" || C == "Adaptive Bootstrap (fast)")
    AddType(ttBootstrap);
  // Depends on the line being present, not on the test chosen. The new seed, 0 to 999, replaces
  // one AddSearchOptions may have drawn: a parsimony SPR search with bootstrap keeps this one.
  if (HasOption(Options, "Bootstrap Replicates")) {
    BootReps = IntOption(Options, "Bootstrap Replicates");
    RandSeed = std::uniform_int_distribution<int32_t>(0, 999)(GeneralRandom());
  }
  if (Options.Values("Assume Molecular Clock") == "Yes") AddType(ttClock);
  if (Options.Values("Double Optimize Branch Lengths") == "Yes (more accurate)") AddType(ttOptimizePreBLens);
  // Uses flags set by the earlier steps, so it must come after them; other methods ignore the
  // substitutions line.
  if ((DoesContain(ttMP) || DoesContain(ttMCL)) && HasOption(Options, "Substitutions Type")) {
    const std::string Type = Options.Values("Substitutions Type");
    if (Type == "Nucleotide")
      AddType(ttNucParsim);
    else if (Type == "Amino acid")
      AddType(ttAminoParsim);
  }
}

// ---- Names ----

std::string TTreePack::GetNameAcronym() const {
  // Only slot 0 counts. A pack that starts with ttUserTree, as for dtdoSiteCoverage, or an empty
  // one gives "None".
  switch (TreeType[0]) {
    case ttNJ:
      return "NJ";
    case ttUPGMA:
      return "UPGMA";
    case ttME:
      return "ME";
    case ttMP:
      return "MP";
    case ttML:
      return "ML";
    case ttFourCluster:
      return "4-C";
    default:
      return "None";
  }
}

std::string TTreePack::GetTreeMethodName() const {
  switch (TreeType[0]) {
    case ttNJ:
      return "Neighbor-Joining";
    case ttUPGMA:
      return "UPGMA";
    case ttME:
      return "Minimum Evolution";
    case ttMP:
      return "Maximum Parsimony";
    case ttML:
      return "Maximum Likelihood";
    case ttUseOLS:
      return "Least Squares";
    case ttFourCluster:
      return "Four-cluster analysis";
    default:
      return "None";
  }
}

std::string TTreePack::GetTreeMethodCitation() const {
  switch (TreeType[0]) {
    case ttNJ:
      return citation::NJ;
    case ttUPGMA:
      return citation::UPGMA;
    case ttME:
      return citation::ME;
    case ttMP:
      return citation::MP;
    case ttML:
      return citation::NeiKumar2000;
    case ttUseOLS:
      return citation::OLS;
    default:
      return "None";
  }
}

std::string TTreePack::GetQuenbyTreeMethodCitation() const { return citation::QuenbyTree; }

// Both 3 and 6 give "mp", so the number cannot be recovered from the text.
std::string TTreePack::GetMLInitialTreeMethodStr() const {
  switch (FMLInitialTreesMethod) {
    case 0:
      return "nj";
    case 1:
      return "bionj";
    case 2:
      return "me";
    case 3:
      return "mp";
    case 4:
      return "default";
    case 5:
      return "userTree";
    case 6:
      return "mp";
    default:
      throw EZovaError(fmt::format("invalid initial trees method = {}", FMLInitialTreesMethod));
  }
}

std::string TTreePack::GetSearchName() const {
  // Only minimum evolution and parsimony packs name a search here; for others the empty result
  // makes GetFullName return the bare method name.
  if (TreeType[0] != ttME && TreeType[0] != ttMP) return {};
  std::string Name;
  switch (TreeType[1]) {
    case ttBranchBound:
      Name = "Branch-&-Bound";
      break;
    case ttMPMinMini:
      Name = "Min-Mini";
      break;
    case ttDtSearch:
      Name = "CNI";
      break;
    default:
      break;
  }
  // Slot 2 overrides what slot 1 gave. A parsimony tree by Min-Mini with no initial-tree options
  // holds ttMP, ttInferTree, ttMPMinMini, so the name comes from here and GetFullName returns
  // "Maximum Parsimony (Min-Mini)".
  switch (TreeType[2]) {
    case ttMPMinMini:
      Name = "Min-Mini";
      break;
    case ttRzhetskyNei:
      Name = "CNI";
      break;
    case ttLeadingTaxon:
      Name = "Leading Taxon algorithm";
      break;
    default:
      break;
  }
  return Name;
}

std::string TTreePack::GetFullName() const {
  const std::string Search = GetSearchName();
  return Search.empty() ? GetTreeMethodName() : GetTreeMethodName() + " (" + Search + ")";
}

std::string TTreePack::GetHeuristicMethod() const {
  // The first match wins, in this order and not in slot order, in contrast to GetMPSearchName.
  if (DoesContain(ttNNI)) return "Nearest-Neighbor-Interchange (NNI)";
  if (DoesContain(ttCNI)) return "Close-Neighbor-Interchange (CNI)";
  if (DoesContain(ttTBR)) return "Tree-Bisection-Reconnection (TBR)";
  if (DoesContain(ttSPR)) return "Subtree-Pruning-Regrafting (SPR)";
  return {};
}

TTreeType TTreePack::GetTestType() const {
  // Bootstrap takes precedence when a pack holds more than one test flag.
  for (TTreeType t : {ttBootstrap, ttCPTest, ttFourCluster})
    if (DoesContain(t)) return t;
  return ttNone;
}

std::string TTreePack::GetTestAttributes() const {
  std::string Name;
  switch (GetTestType()) {
    case ttBootstrap:
      Name = "Felsenstein's Bootstrap";
      break;
    case ttCPTest:
      Name = "CP Test";
      break;
    case ttFourCluster:
      Name = "4-cluster analysis";
      break;
    default:
      break;
  }
  return fmt::format("{} ({} replications)", Name, BootReps);
}

std::string TTreePack::GetMPInitialTreesMethod() const {
  switch (TreeType[2]) {
    case ttMPMinMini:
      return "Min-Mini";
    case ttRandomAddition:
      return "Random Addition";
    default:
      return "???";
  }
}

std::string TTreePack::GetMPSearchName() const {
  // Goes by slot order and skips flags it has no name for: a CNI search holds ttCNI before
  // ttDtSearch, and the latter yields "CNI".
  for (TTreeType t : TreeType) {
    switch (t) {
      case ttBranchBound:
        return "Branch-&-Bound";
      case ttMPMinMini:
        return "Min-Mini";
      case ttDtSearch:
        return "CNI";
      case ttSPR:
        return "SPR";
      case ttTBR:
        return "TBR";
      default:
        break;
    }
  }
  return {};
}

TStringList TTreePack::StateToStringList(const std::string& Comment) const {
  TStringList List;
  // A comment, when given, becomes the first line, ahead of the key=value lines.
  if (!Comment.empty()) List.Add(Comment);
  List.Add("TTreePack=MyName");
  List.Add("IsValid=" + TrueFalse(GetIsValid()));
  List.Add("IsInfered=" + TrueFalse(GetIsInfered()));
  List.Add("IsAncestral=" + TrueFalse(GetIsAncesteral()));
  List.Add("IsDoubleOptimized=" + TrueFalse(GetIsDoubleOptimized()));
  List.Add("KeepUserTreeBLens=" + TrueFalse(GetKeepUserTreeBLens()));
  List.Add("GlobalClock=" + TrueFalse(GlobalClock));
  List.Add(fmt::format("MaxTrees={}", MaxTrees));
  List.Add(fmt::format("SearchLevel={}", SearchLevel));
  List.Add(fmt::format("RandomAddReps={}", RandomAddReps));
  List.Add(fmt::format("BootReps={}", BootReps));
  List.Add(fmt::format("RandSeed={}", RandSeed));
  List.Add(fmt::format("MLInitialTreesMethod={}", FMLInitialTreesMethod));
  List.Add(fmt::format("TvWeight={}", TvWeight));
  List.Add(fmt::format("GlobalClockLevel={}", GlobalClockLevel));
  List.Add("TreeFile=" + TreeFile);
  List.Add("NameAcronym=" + GetNameAcronym());
  List.Add("TreeMethodName=" + GetTreeMethodName());
  List.Add("TreeMethodCitation=" + GetTreeMethodCitation());
  List.Add("SearchName=" + GetSearchName());
  List.Add("HeuristicMethod=" + GetHeuristicMethod());
  List.Add("FullName=" + GetFullName());
  List.Add("TestAttributes=" + GetTestAttributes());
  List.Add("MPInitialTreesMethod=" + GetMPInitialTreesMethod());
  List.Add("MPSearchName=" + GetMPSearchName());
  List.Add("TestType=" + TreeTypeName(GetTestType()));
  // Going through the scientific form rounds to four significant digits before the fixed form is
  // made: 1234.56 becomes 1.235e+03, so 1235 is what gets formatted.
  const double Rounded = std::strtod(fmt::format("{:.3e}", SearchFactor).c_str(), nullptr);
  List.Add("SearchFactor=" + FormatFixed(Rounded, 4));
  return List;
}

std::string TTreePack::DebugTreeTypes() const {
  std::string s;
  // Lists the whole array, including the ttNone of unused slots, regardless of Where.
  for (size_t i = 0; i < TreeType.size(); ++i) {
    if (i > 0) s += ", ";
    s += TreeTypeName(TreeType[i]);
  }
  return s;
}

}  // namespace zova
