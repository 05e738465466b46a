// The tree box as text: Newick import, Newick text and files of the shown
// tree, the consensus tree, the focused subtree or all trees, the box's own
// tree file, the temporary tree file of older programs, and small queries.

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/session_io.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "treedraw/tree_box.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

// ---- import ----

bool TTreeBoxDrawing::ImportFromNewickStandard(const std::string& FileName, bool Unrooted) {
  FLastImportError.clear();
  auto L = std::make_unique<TTreeList>();
  bool Ok = L->ImportFromNewickFile(FileName, nullptr, true);
  // The flag is changed after a successful read and only from rooted to unrooted; a list that is
  // already unrooted is left as it is.
  if (Ok && Unrooted && L->isRooted()) L->SetIsRooted(false);
  // The message has to be taken before the list is moved away in the next step.
  if (!Ok) FLastImportError = L->ErrorMsg;
  if (Ok) Ok = SetTreeList(std::move(L), false);
  FDataSource = "File: " + FileName;
  return Ok;
}

bool TTreeBoxDrawing::ImportFromNewickString(const std::string& NewickText, const TStringList* NamesList) {
  FLastImportError.clear();
  auto L = std::make_unique<TTreeList>();
  bool Ok = L->ImportFromNewick(NewickText, NamesList, true);
  if (!Ok) FLastImportError = L->ErrorMsg;
  if (Ok) Ok = SetTreeList(std::move(L), false);
  FDataSource = "Tree: " + NewickText;
  return Ok;
}

namespace {

// Marked as not returning, so the reader can go straight on after a failed check without a dummy
// result.
[[noreturn]] void RaiseBadTempTree(int32_t Line, const std::string& What) {
  throw EZovaError(fmt::format("Damaged temporary tree file: {} (in line {})", What, Line));
}

// What the temporary tree file holds, read and checked before the box changes.
struct TTempTreeFile {
  // The defaults describe a file without branch lengths or support values. Nodes holds 0-based
  // child ids, and BLens and Stats are indexed by the same ids.
  char Method = ' ';
  bool Lengths = false;
  char Support = ' ';
  std::vector<std::string> Names;
  std::vector<TNodeData> Nodes;
  std::vector<double> BLens;
  std::vector<double> Stats;
};

// Reads the file in its fixed order: method code, number of taxa, one line per taxon, then n - 1
// internal nodes with two children each, followed by their lengths and support values if the code
// announces them. Any mismatch throws with the line number.
TTempTreeFile ReadTempTreeFile(std::istream& In) {
  TTempTreeFile R;
  std::string Line;
  int32_t LineNo = 0;
  // Returns a reference to the shared Line, which the next call overwrites. A text needed for
  // longer must be copied, as is done for Code.
  auto next = [&](const char* What) -> std::string& {
    // The missing line has not been counted yet, hence LineNo + 1.
    if (!std::getline(In, Line)) RaiseBadTempTree(LineNo + 1, fmt::format("the file ends before {}", What));
    // The stream is opened in binary mode, so the carriage return of a CR LF line end is still
    // there.
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    ++LineNo;
    return Line;
  };
  const std::string Code = next("the method code");
  // The code names the method, the lengths and the support values in three
  // characters; a shorter line says nothing reliable about them.
  if (Code.size() < 3)
    RaiseBadTempTree(LineNo, fmt::format("the method code \"{}\" has fewer than three characters", Code));
  R.Method = Code[0];
  // The code "NBB", for example, means neighbor joining, branch lengths present and bootstrap
  // support.
  R.Lengths = Code[1] == 'B';
  R.Support = Code[2];
  const bool Support = R.Support == 'B' || R.Support == 'E';
  int32_t n = 0;
  // A tree needs at least two taxa. The message can still quote Line, since no other line has been
  // read in between.
  if (!TryStrToInt(Trim(next("the number of taxa")), n) || n < 2)
    RaiseBadTempTree(LineNo, fmt::format("\"{}\" is no number of taxa", Trim(Line)));
  // Each taxon takes a line of its own: a count beyond the file is damage.
  const int64_t Left = session_io::RemainingBytes(In);
  // A taxon line takes at least a digit and a line break, so two bytes; the 1 allows for a last
  // line without a break. With 10 bytes left, 6 taxa pass and 7 are refused. This comes before the
  // arrays sized by n are allocated.
  if (n > Left / 2 + 1) RaiseBadTempTree(LineNo, fmt::format("{} taxa cannot follow in this file", n));
  for (int32_t i = 0; i < n; ++i) {
    std::istringstream Fields(next("a taxon name"));
    int32_t Ignored = 0;
    // The number has to be present but its value is ignored: the order of the lines decides a
    // taxon's index. The rest of the line is the name, so names may contain blanks.
    if (!(Fields >> Ignored)) RaiseBadTempTree(LineNo, "a taxon line does not begin with its number");
    std::string Rest;
    std::getline(Fields, Rest);
    R.Names.push_back(Trim(Rest));
  }
  // Tips are numbered 1 to n and internal nodes n + 1 to 2n - 1 in the file. With 4 taxa there are
  // 7 nodes, and the first internal line describes node 5.
  const int32_t Nodes = 2 * n - 1;
  std::vector<int32_t> Parents(static_cast<size_t>(Nodes), 0);
  R.BLens.assign(static_cast<size_t>(2 * n - 2), 0.0);
  R.Stats.assign(static_cast<size_t>(2 * n - 2), 0.0);
  for (int32_t k = 0; k < n - 1; ++k) {
    std::istringstream Fields(next("an internal node"));
    int32_t Ignored = 0;
    int32_t c[2] = {0, 0};
    if (!(Fields >> Ignored >> c[0] >> c[1])) RaiseBadTempTree(LineNo, "an internal node needs its two children");
    // The range test has to come first, because it guards the index into Parents. Counting parents
    // refuses a child that is named twice, on one line or on two.
    for (int32_t j = 0; j < 2; ++j)
      if (c[j] < 1 || c[j] > Nodes || c[j] == n + k + 1 || ++Parents[static_cast<size_t>(c[j] - 1)] > 1)
        RaiseBadTempTree(LineNo, fmt::format("node {} is no child of internal node {}", c[j], n + k + 1));
    // The array serves twice: a line gives both lengths first and then both support values, in the
    // order of the children.
    double v[2] = {0, 0};
    if (R.Lengths) {
      if (!(Fields >> v[0] >> v[1])) RaiseBadTempTree(LineNo, "the branch lengths are missing");
      R.BLens[static_cast<size_t>(c[0] - 1)] = v[0];
      R.BLens[static_cast<size_t>(c[1] - 1)] = v[1];
    }
    if (Support) {
      if (!(Fields >> v[0] >> v[1])) RaiseBadTempTree(LineNo, "the support values are missing");
      R.Stats[static_cast<size_t>(c[0] - 1)] = v[0];
      R.Stats[static_cast<size_t>(c[1] - 1)] = v[1];
    }
    // File numbers start at 1 and TNodeData ids at 0, so the children 1 and 2 are stored as 0 and
    // 1.
    R.Nodes.push_back(TNodeData{c[0] - 1, c[1] - 1});
  }
  return R;
}

}  // namespace

bool TTreeBoxDrawing::ImportFromZova(const std::string& FileName) {
  std::error_code ec;
  // A path that is no regular file gives false and leaves the box as it is, whereas a file that
  // cannot be opened or is damaged throws. The error code keeps the check itself from throwing.
  if (!std::filesystem::is_regular_file(FileName, ec)) return false;
  std::ifstream In(FileName, std::ios::binary);
  if (!In) throw EFileError("Cannot open the file " + FileName);
  TTempTreeFile R;
  try {
    R = ReadTempTreeFile(In);
  } catch (...) {
    // A damaged file empties the box before the error is passed on, so the previous tree does not
    // stay on display.
    ResetMem();
    throw;
  }
  ResetMem();
  // If anything fails while the box is being filled, it is emptied again rather than left half
  // built.
  try {
    FDataSource = "ZOVA";
    switch (R.Method) {
      case 'N':
        FMethodName = "Neighbor Joining";
        break;
      case 'P':
        FMethodName = "Parsimony";
        break;
      case 'U':
        FMethodName = "UPGMA";
        break;
      default:
        break;
    }
    // Among the methods read here, UPGMA alone gives a rooted tree. The test needs FMethodName, so
    // it follows the switch.
    IsRooted = FMethodName == "UPGMA";
    if (R.Support == 'B' || R.Support == 'E') {
      FListHasStats = true;
      MaxStatsValue = 100;
      FTestName = R.Support == 'B' ? "Bootstrap Test" : "Standard Error Test";
      FListStatsName = R.Support == 'B' ? "%BP Value" : "%CP Value";
    } else {
      FListHasStats = false;
      // -1 marks a tree without support values; with them the maximum is 100, as they are
      // percentages.
      MaxStatsValue = -1;
    }
    FValueName.clear();
    FValue2Name.clear();
    FListHasSE = false;
    NoAutoRoot = false;
    FHasValueName = false;
    FNoOfTrees = 1;
    const int32_t n = static_cast<int32_t>(R.Names.size());
    SetNoOfOTUs(n);
    TreeList = std::make_unique<TTreeList>();
    // The tree always has room for support values. If the file gave none, the zeros set by the
    // reader are stored.
    auto T = std::make_unique<TTreeData>(n, R.Lengths, false, true);
    for (int32_t k = 0; k < n - 1; ++k) T->SetNode(k, R.Nodes[static_cast<size_t>(k)]);
    // A rooted tree of n taxa has 2n - 2 branches, 6 for 4 taxa; the root has none.
    for (int32_t j = 0; j < 2 * n - 2; ++j) {
      if (R.Lengths) T->SetBLen(j, R.BLens[static_cast<size_t>(j)]);
      T->SetStats(j, R.Stats[static_cast<size_t>(j)]);
    }
    TreeList->Add(std::move(T));
    InitMem();
    // Each name goes to the node (1-based) and to the list (0-based), so that both agree.
    for (int32_t i = 1; i <= n; ++i) {
      TpNode node = FNode[static_cast<size_t>(i)];
      node->Name = R.Names[static_cast<size_t>(i - 1)];
      node->OriginalName = node->Name;
      node->PrivateName.clear();
      node->ChronoraData = nullptr;
      TreeList->SetOTUName(i - 1, node->Name);
    }
    TreeList->StatsName = FListStatsName;
    TreeList->SetMaxStats(MaxStatsValue);
    TreeList->SetIsRooted(IsRooted);
    // Runs last, once the tree, the names and the rooted flag are all in place.
    InitTree();
    return true;
  } catch (...) {
    ResetMem();
    throw;
  }
}

// ---- Newick text ----

double TTreeBoxDrawing::NewickCutOff(bool Consensus) const {
  // Gives the support value below which the output is condensed, or 0 if the tree is not
  // condensed. The percentage is scaled to the largest possible value: a maximum of 200 and a
  // setting of 50 give 100.
  if (Consensus) {
    // FDisplay.IsCondensed belongs to the tree on show. It speaks for the consensus tree only
    // while FTreeIndex is 0; otherwise the consensus tree counts as condensed.
    const bool Condensed = FTreeIndex == 0 ? FDisplay.IsCondensed : true;
    return Condensed ? ConsensusMaxStats() * FConsensusValue / 100.0 : 0.0;
  }
  // While the consensus tree is shown, the flag of the list's trees is the one kept in
  // FSavedIsCondensed.
  const bool Condensed = FTreeIndex == 0 ? FSavedIsCondensed : FDisplay.IsCondensed;
  return Condensed ? MaxStatsValue * GetCondenseValue() / 100.0 : 0.0;
}

TNewickExportOptions TTreeBoxDrawing::DerivedOptions(const TTreeList& List, int32_t TreeNo,
                                                     bool QuotedNodeLabels) const {
  TNewickExportOptions o;
  o.BranchLengths = List.isBLen();
  o.BootstrapValues = List.isStats();
  o.BootstrapStdDev = false;
  // The bounds are tested before the item is read, so a tree number outside the list simply means
  // no labels.
  o.NodeLabels = TreeNo >= 0 && TreeNo < List.NoOfTrees() && List.Items(TreeNo)->HasInternalNodeLbls();
  o.GeneDuplications = FGeneDupsPresent;
  o.Speciations = HasSpeciations;
  const float Factor = static_cast<float>(TimeFactor);
  // Times are written as divergence times only if a factor above 1 scales them. In that box type a
  // factor of 1 gives relative times instead, so the two options are never both set.
  o.DivergenceTimes = FTreeboxType == tttVelocronTree && Factor > 1 && std::fabs(Factor - 1.0) > 1e-12;
  o.RelativeTimes = FTreeboxType == tttVelocronTree && !o.DivergenceTimes;
  o.QuotedNodeLabels = QuotedNodeLabels;
  return o;
}

// Builds a separate list with the consensus tree as its single item, so the list's writers can be
// used on it and changes do not reach FConsensusTree.
std::unique_ptr<TTreeList> TTreeBoxDrawing::ConsensusList(bool WithLengths, bool WithStats) const {
  auto L = std::make_unique<TTreeList>();
  L->SetMaxStats(ConsensusMaxStats());
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) L->SetOTUName(i - 1, GetOTUName(i));
  // The size and flags are set here too, because without a consensus tree nothing is copied over
  // them.
  auto N = std::make_unique<TTreeData>(FNoOfOTUs, WithLengths, false, WithStats);
  if (FConsensusTree) {
    N->Assign(*FConsensusTree);
    // The copy carries what the caller asked for, not what the tree holds.
    N->SetIsSE(false);
    if (!WithStats) N->SetIsStats(false);
    N->SetIsBLen(WithLengths);
  }
  L->Add(std::move(N));
  return L;
}

// FTreeIndex 0 means the consensus tree; from 1 on it names a tree of the list, whose items start
// at 0. Hence the FTreeIndex - 1 in the calls of this section.
std::string TTreeBoxDrawing::GetNewickTree(const TNewickExportOptions& Options) {
  if (!TreeList) return {};
  SaveTreeData(FTreeIndex);
  if (FTreeIndex == 0) return GetBootstrapNewickString(Options);
  return TreeList->OutputNewickTree(FTreeIndex - 1, Options, NewickCutOff(false));
}

std::string TTreeBoxDrawing::GetNewickTree(bool QuotedNodeLabels) {
  if (!TreeList) return {};
  SaveTreeData(FTreeIndex);
  if (FTreeIndex == 0) {
    // The consensus tree is no item of the list: it is written on its own.
    const std::unique_ptr<TTreeList> L = ConsensusList(false, GetShowStats());
    // The temporary list only serves to derive the options; GetBootstrapNewickString builds its
    // own for the text.
    return GetBootstrapNewickString(DerivedOptions(*L, 0, QuotedNodeLabels));
  }
  return TreeList->OutputNewickTree(FTreeIndex - 1, DerivedOptions(*TreeList, FTreeIndex - 1, QuotedNodeLabels),
                                    NewickCutOff(false));
}

// Writes the shown tree as rooted and without support values. The changes are made on a copy, so
// the box and its list keep their own settings.
std::string TTreeBoxDrawing::GetRootedNewickTreeNoBcl() {
  if (!TreeList) return {};
  SaveTreeData(FTreeIndex);
  std::unique_ptr<TTreeList> L;
  double CutOff = 0;
  if (FTreeIndex == 0) {
    L = ConsensusList(false, GetShowStats());
    CutOff = NewickCutOff(true);
  } else {
    // Only the shown tree is needed: the copy holds it alone.
    L = std::make_unique<TTreeList>();
    // The cut-off and the support values are on the list's scale, so the copy takes over its
    // maximum.
    L->SetMaxStats(TreeList->MaxStats());
    L->OTUNameList().Assign(TreeList->OTUNameList());
    L->Add(TreeList->Items(FTreeIndex - 1)->Clone());
    CutOff = NewickCutOff(false);
  }
  L->SetIsRooted(true);
  TNewickExportOptions o = DerivedOptions(*L, 0, true);
  // The values are left out of the text only; the cut-off still condenses the tree by them.
  o.BootstrapValues = false;
  return L->OutputNewickTree(0, o, CutOff);
}

std::string TTreeBoxDrawing::GetSubtreeNewick(bool QuotedNodeLabels) {
  TpNode F = GetNode(FocusedIndex());
  // With no focus, or with the root or a tip focused, the whole tree is written instead.
  if (!F || F == FRoot || F->IsOTU) return GetNewickTree(QuotedNodeLabels);
  const std::unique_ptr<TTreeList> L = GetSubtreeTreeList();
  if (!L) return GetNewickTree(QuotedNodeLabels);
  // A cut-off of 0 is passed, so the subtree is not condensed even if the shown tree is.
  return L->OutputNewickTree(0, DerivedOptions(*L, 0, QuotedNodeLabels), 0.0);
}

std::string TTreeBoxDrawing::GetBootstrapNewickString(const TNewickExportOptions& Options) {
  // Checked here because ConsensusList would otherwise return a tree without any content.
  if (!FConsensusTree) return {};
  const std::unique_ptr<TTreeList> L = ConsensusList(false, GetShowStats());
  return L->OutputNewickTree(0, Options, NewickCutOff(true));
}

TStringList TTreeBoxDrawing::GetAllNewickTrees(const TNewickExportOptions& Options) {
  if (!TreeList) return {};
  SaveTreeData(FTreeIndex);
  return TreeList->OutputAllNewickTrees(Options, TTreeDataValueSet{}, NewickCutOff(false));
}

bool TTreeBoxDrawing::ExportCurrentTreeToNewickFile(const std::string& FileName) {
  if (!TreeList) return false;
  SaveTreeData(FTreeIndex);
  // With topology only, the lengths are dropped from the file but the support values still follow
  // the display setting.
  const bool Lengths = !GetTopologyOnly();
  if (FTreeIndex == 0) {
    const std::unique_ptr<TTreeList> L = ConsensusList(Lengths, GetShowStats());
    return L->ExportATreeToNewickFile(0, FileName, Lengths, GetShowStats(), "", NewickCutOff(true));
  }
  return TreeList->ExportATreeToNewickFile(FTreeIndex - 1, FileName, Lengths, GetShowStats(), "", NewickCutOff(false));
}

bool TTreeBoxDrawing::ExportAllTreesToNewickFile(const std::string& FileName) {
  if (!TreeList) return false;
  SaveTreeData(FTreeIndex);
  return TreeList->ExportToNewickFile(FileName, !GetTopologyOnly(), GetShowStats(), NewickCutOff(false), 0);
}

// ---- the own tree file ----

void TTreeBoxDrawing::WriteOwnHeader(std::ostream& F) const {
  F << "#zova\n";
  F << "!Title: " << GetInformation().Values("Title") << ";\n";
  F << "!Format: datatype=tree ntaxa=" << FNoOfOTUs << ";\n";
  F << "\n";
  // Taxa are listed with their numbers from 1, and ExportTree refers to them by these numbers.
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) F << "[" << i << "] #" << OtuNameToZovaStr(GetOTUName(i)) << "\n";
  F << "\n";
}

void TTreeBoxDrawing::ExportTree(std::ostream& F, int32_t Index) const {
  const TTreeData* T = TreeOf(Index);
  if (!T) return;
  const int32_t n = T->NoOfOTUs();
  // The root is the internal node no other node has as a child.
  std::vector<uint8_t> IsChild(static_cast<size_t>(2 * n - 1), 0);
  for (int32_t k = 0; k < n - 1; ++k) {
    const TNodeData d = T->GetNode(k);
    if (d.des1 >= 0 && d.des1 < 2 * n - 1) IsChild[static_cast<size_t>(d.des1)] = 1;
    if (d.des2 >= 0 && d.des2 < 2 * n - 1) IsChild[static_cast<size_t>(d.des2)] = 1;
  }
  // Searches downwards from the highest internal id: with 4 taxa 6, 5, 4. The first one that is
  // nobody's child is the root.
  int32_t Root = 2 * n - 2;
  while (Root >= n && IsChild[static_cast<size_t>(Root)]) --Root;
  // If every internal node is some node's child there is no root to start from, and nothing is
  // written.
  if (Root < n) return;
  // Written without recursion: a stack of nodes to write and of literal texts.
  struct TItem {
    int32_t Node;  // -1 for a literal
    // Points to string literals only, so nothing has to be freed or kept alive.
    const char* Text;
  };
  std::vector<TItem> Stack;
  // The text of internal node k: its first child, ",", its second child;
  // an internal child in parentheses, a tip as its number.
  auto PushBody = [&](int32_t k) {
    // Pushed in reverse, because the last item pushed is written first: des1, the comma, then
    // des2.
    const TNodeData d = T->GetNode(k - n);
    Stack.push_back({d.des2, nullptr});
    Stack.push_back({-1, ","});
    Stack.push_back({d.des1, nullptr});
  };
  auto Drain = [&]() {
    while (!Stack.empty()) {
      const TItem It = Stack.back();
      Stack.pop_back();
      if (It.Node < 0) {
        F << It.Text;
      } else if (It.Node < n) {
        F << It.Node + 1;
      } else {
        // The closing parenthesis goes under the body on the stack and so comes out after it,
        // while the opening one is written at once. For ((1,2),3) the output grows as "(", "1",
        // ",", "2", ")", ",", "3".
        Stack.push_back({-1, ")"});
        PushBody(It.Node);
        F << "(";
      }
    }
  };
  const TNodeData r = T->GetNode(Root - n);
  F << "(";
  // A rooted tree keeps its two branches at the top. An unrooted one is written with three, which
  // takes an internal child to open, so a tree of two tips also goes this way.
  if (IsRooted || (r.des1 < n && r.des2 < n)) {
    PushBody(Root);
    Drain();
  } else if (r.des1 < n) {
    // The internal child is opened and its parentheses are dropped: (1,(2,3)) becomes (1,2,3).
    F << r.des1 + 1 << ",";
    PushBody(r.des2);
    Drain();
  } else if (r.des2 < n) {
    PushBody(r.des1);
    Drain();
    F << "," << r.des2 + 1;
  } else {
    // With two internal children the first is opened and the second keeps its parentheses:
    // ((1,2),(3,4)) becomes (1,2,(3,4)). Each Drain must empty the stack before the next text is
    // written directly.
    PushBody(r.des1);
    Drain();
    F << ",(";
    PushBody(r.des2);
    Drain();
    F << ")";
  }
  F << ");\n";
}

void TTreeBoxDrawing::ExportCurrentTreeToFile(const std::string& FileName) {
  SaveTreeData(FTreeIndex);
  WriteFileReplacing(FileName, [&](std::ostream& F) {
    WriteOwnHeader(F);
    // The tag tells the consensus tree from a tree of the list.
    F << (FTreeIndex == 0 ? "#ZOVAConsensusTree=" : "#ZOVATree=");
    ExportTree(F, FTreeIndex);
  });
}

void TTreeBoxDrawing::ExportAllTreesToFile(const std::string& FileName) {
  SaveTreeData(FTreeIndex);
  WriteFileReplacing(FileName, [&](std::ostream& F) {
    WriteOwnHeader(F);
    // The list's trees are written, so each carries its own label, whatever is shown.
    for (int32_t i = 1; i <= FNoOfTrees; ++i) {
      // The numbers start at 1, as in TreeOf; 0 would be the consensus tree, which is not written
      // here.
      F << "#ZOVATree" << i << "=";
      ExportTree(F, i);
    }
  });
}

// ---- queries ----

const TStringList& TTreeBoxDrawing::GetInformation() const {
  // A shared empty list, so that a reference can be returned even if the box has no tree list.
  static const TStringList None;
  return TreeList ? TreeList->Information() : None;
}

TStringList TTreeBoxDrawing::GetOTUNamesList() const {
  TStringList List;
  GetOTUNames(List);
  return List;
}

void TTreeBoxDrawing::GetOTUNames(TStringList& List) const {
  List.Clear();
  if (TreeList) List.Assign(TreeList->OTUNameList());
}

// Appends to List without clearing it, unlike GetOTUNames, so the caller decides what it holds
// beforehand.
void TTreeBoxDrawing::GetOutgroupTaxa(TStringList& List) const {
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    if (FNode[static_cast<size_t>(i)]->Outgroup) List.Add(FNode[static_cast<size_t>(i)]->Name);
}

TStringList TTreeBoxDrawing::GetOutgroupInfo() const { return GetGroupInfo(); }

// The result is null without a tree list. A tree of the list still belongs to the box and Owned
// stays empty; the consensus tree is a fresh copy held by Owned, and the returned pointer is valid
// only as long as Owned keeps it.
TTreeData* TTreeBoxDrawing::GetCurrentTree(std::unique_ptr<TTreeData>& Owned) {
  Owned.reset();
  if (!TreeList) return nullptr;
  SaveTreeData(FTreeIndex);
  if (FTreeIndex != 0) return TreeOf(FTreeIndex);
  // The tree is taken out of the temporary list, which is destroyed at the end of this statement.
  Owned = std::move(ConsensusList(!GetTopologyOnly(), GetShowStats())->Remove(0));
  return Owned.get();
}

bool TTreeBoxDrawing::FinalizeCalibration(TCalibrationTime& Calibration) {
  // Calibrations between two taxa are left to the tree list; without one they fail. Only tip dates
  // are resolved here.
  if (!Calibration.IsSamplingTime()) return TreeList && TreeList->FinalizeCalibration(Calibration);
  std::string Name = Calibration.GetNodeName();
  // A tip date without a name gets it from the node it was set on, if that node exists.
  if (Name.empty()) {
    TpNode n = GetNode(Calibration.TreeViewFormNodeId);
    if (n) Name = n->Name;
    Calibration.SetNodeName(Name);
  }
  const int32_t Id = FindNodeId(Name);
  // An unknown taxon makes the record invalid and unselected, yet the method still returns true.
  // For tip dates callers have to look at IsValid.
  if (Id < 1) {
    Calibration.IsValid = false;
    Calibration.IsSelected = false;
  } else {
    // A tip date's node id is the taxon's index.
    Calibration.TreeViewFormNodeId = Id;
    // NodeID counts from 0 and the form's id from 1, so taxon 5 has NodeID 4.
    Calibration.NodeID = Id - 1;
  }
  // Both ends carry the same name, since a tip date concerns a single taxon.
  Calibration.NodeA = Name;
  Calibration.NodeB = Name;
  return true;
}

}  // namespace zova
