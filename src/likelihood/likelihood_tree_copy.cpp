// TMLTree: the copy of a whole tree and the text dumps of its state.

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "common/string_list.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_factory.h"

namespace zova {

namespace {

// The value is narrowed to double for fmt and rounded to five decimals: 0.0001 gives "0.00010",
// and anything below 0.000005 in size prints as zero.
std::string FixedText(long double x) { return fmt::format("{:.5f}", static_cast<double>(x)); }

}  // namespace

// Sequences and model are duplicated into locals first, so when the model cannot be copied the
// throw leaves this tree unchanged.
void TMLTree::Assign(const TMLTree& Source) {
  auto Seqs = std::make_unique<TStringList>(*Source.FSeqs);
  // A model of the source's own class with all its parameters, so that the
  // copy computes as its source does.
  auto Model = CopyModel(Source.FModel);
  if (!Model) throw EZovaError("Developer error: the likelihood tree's model could not be copied");
  FOwnSeqs = std::move(Seqs);
  // FSeqs, like FModel below, is a plain pointer into the copy owned here, so it must be set again
  // whenever the owner is replaced.
  FSeqs = FOwnSeqs.get();
  FOwnModel = std::move(Model);
  FModel = FOwnModel.get();
  NoOfSeqs = Source.NoOfSeqs;
  NoOfSites = Source.NoOfSites;
  FLogLikelihood = Source.FLogLikelihood;
  NoOfThreads = Source.NoOfThreads;
  // The nodes' configurations are numbered in the source's parts.
  FConfParts = Source.FConfParts;
  FPartStarts = Source.FPartStarts;
  FPartGap = Source.FPartGap;
  FPartsOnRootBlocks = Source.FPartsOnRootBlocks;
  FColumnFirstSites.clear();  // of the source's columns, taken again when needed
  FTreeSiteOf = Source.FTreeSiteOf;
  FAlignmentSiteOf = Source.FAlignmentSiteOf;
  Initialized = Source.Initialized;
  // The copy computes likelihoods as its source does.
  ConfCount = Source.ConfCount;
  ConfWeight = Source.ConfWeight;
  // The invariant-site term reads these per configuration: a copy made over
  // other data must not index past its own.
  ConfInvMask = Source.ConfInvMask;
  // LogLikelihoodInput reuses FInvTerm while the model's frequencies and invariant share match its
  // key. The key does not cover the masks, so new masks with an equal model would otherwise keep
  // the old terms.
  FInvKeyValid = false;
  ConfAllGap = Source.ConfAllGap;
  // Needed before the node loop below, which passes it to each node's constructor along with
  // NoOfSeqs, NoOfSites and the new model's rate count.
  OrigNoOfSites = Source.OrigNoOfSites;
  OrigRootDes1 = Source.OrigRootDes1;
  OrigRootDes2 = Source.OrigRootDes2;
  InitialLogLikelihood = Source.InitialLogLikelihood;
  NeedsRootedOnOutgroup = Source.NeedsRootedOnOutgroup;
  MaxIter = Source.MaxIter;
  deltaL = Source.deltaL;
  std::copy(std::begin(Source.StateProb), std::end(Source.StateProb), std::begin(StateProb));

  // Slot i of the copy stands for slot i of the source, and empty slots stay empty, so an index
  // means the same node in both trees.
  std::vector<std::unique_ptr<TMLTreeNode>> Nodes(Source.Node.size());
  for (size_t i = 0; i < Source.Node.size(); ++i) {
    const TMLTreeNode* S = Source.Node[i].get();
    if (!S) continue;
    Nodes[i] = std::make_unique<TMLTreeNode>(static_cast<int32_t>(i), S->OTU(), NoOfSeqs, NoOfSites,
                                             FModel->NoOfRates(), S->NoOfStates, OrigNoOfSites);
    Nodes[i]->Assign(*S);
  }
  // After the node copy the links still lead to the source's nodes. Own swaps such a pointer for
  // the copy with the same index: a link to source node 7 becomes Nodes[7], and null stays null.
  // This takes a second loop because a link may name a node in a later slot.
  auto Own = [&Nodes](const TMLTreeNode* p) { return p ? Nodes[static_cast<size_t>(p->index)].get() : nullptr; };
  for (auto& v : Nodes)
    if (v) {
      v->anc = Own(v->anc);
      v->des1 = Own(v->des1);
      v->des2 = Own(v->des2);
    }
  // Moving the vector leaves the node objects where they are, so the links just set remain valid.
  Node = std::move(Nodes);
  // Source.Root is read after this tree's former nodes are gone, so Source must be a different
  // tree.
  Root = Node[static_cast<size_t>(Source.Root->index)].get();
}

std::string TMLTree::DebugHeaderString() const {
  return fmt::format("{:>6s}\t{:>4s}\t{:>4s}\t{:>4s}\t{:>6s}\t{:>5s}\t{:>5s}\t{:>5s}\t{:>5s}\t{:>8s}\t{:>5s}\t{:>6s}\t",
                     "index", "anc", "des1", "des2", "depth", "blen", "rate", "Ixx", "vh", "hse", "vb", "height");
}

std::unique_ptr<TStringList> TMLTree::DebugStrings() const {
  auto List = std::make_unique<TStringList>();
  List->Add(DebugHeaderString());
  // A rooted binary tree of n tips has 2n - 1 nodes: 4 sequences give 7 rows under the header.
  // Each of these slots must hold a node.
  for (int32_t i = 0; i < 2 * NoOfSeqs - 1; ++i) List->Add(Node[static_cast<size_t>(i)]->DebugString());
  return List;
}

std::string TMLTree::DescString() const {
  std::string s = "[TMLTree.ToString()] \n";
  s += fmt::format("[NoOfSites] {}\n", NoOfSites);
  s += fmt::format("[NoOfSeqs] {}\n", NoOfSeqs);
  s += fmt::format("[MaxIter] {}\n", MaxIter);
  s += fmt::format("[NoOfThreads] {}\n", NoOfThreads);
  s += "[LogLikelihood] " + FixedText(FLogLikelihood) + "\n";
  s += "[deltaL] " + FixedText(deltaL) + "\n";
  s += "[TGammaRateVariationModel] need toString for model\n";
  s += "[Seqs] need toString sequences\n";
  return s;
}

std::unique_ptr<TStringList> TMLTree::StateToStringList(const std::string& Comment) const {
  auto List = std::make_unique<TStringList>();
  List->Add("TMLTree=MyName");
  if (!Comment.empty()) List->Add("TMLTree.Comment=" + Comment);
  List->Add(fmt::format("TMLTree.NoOfSites={}", NoOfSites));
  List->Add(fmt::format("TMLTree.NoOfSeqs={}", NoOfSeqs));
  List->Add(fmt::format("TMLTree.MaxIter={}", MaxIter));
  List->Add(fmt::format("TMLTree.NoOfThreads={}", NoOfThreads));
  List->Add("TMLTree.LogLikelihood=" + FixedText(FLogLikelihood));
  List->Add("TMLTree.deltaL=" + FixedText(deltaL));
  List->Add("TMLTree.TGammaRateVariationModel=need StateToStringList for model");
  List->Add("TMLTree.Seqs=need StateToStringList for sequences");
  // Goes by the slots present rather than by NoOfSeqs and names the empty ones, so a partly filled
  // tree can be dumped too.
  for (size_t i = 0; i < Node.size(); ++i)
    List->Add(Node[i] ? Node[i]->DebugString() : fmt::format("node[{}] is nil", i));
  return List;
}

bool TMLTree::StateToFile(const std::string& FileName, const std::string& Comment) const {
  StateToStringList(Comment)->SaveToFile(FileName);
  // True means that a file of this name exists after the save; its content is not read back.
  return std::filesystem::exists(FileName);
}

}  // namespace zova
