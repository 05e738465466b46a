#pragma once
// TGeneDuplicationThread: the worker that marks gene duplications (and, with
// a species tree, speciations) on a gene tree. It runs TGeneDupSearch on the
// gene tree as rooted, or over every rooting when the gene tree is not
// rooted, and writes the result into its gene tree list: the flags on tree 0,
// or one tree per best rooting in place of the input tree.
//
// Ownership: Initialize takes the gene tree list (tree 0 with one species
// name per taxon on the list) and the species tree list (null without one);
// the thread owns both until the completion handler takes the result with
// TakeGeneTreeList. Threads are made suspended; the launcher decides whether
// they free themselves.
//
// Endings, read by the completion handler on the user-interface thread:
//  - success: IsSuccess, not Canceled, the flagged list;
//  - a user's Stop (Terminate, polled through the progress reports):
//    IsSuccess and Canceled; the every-rooting search then loads nothing and
//    the list stays as given;
//  - a failure (a gene without species, a species missing from the species
//    tree, an unrooted species tree, trees that are not binary): IsSuccess
//    false and ErrorMessage says why.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "distance/trees/tree_search_thread.h"

namespace zova {

class TTreeList;

inline constexpr char MsgSpeciesTreeNotRooted[] =
    "The species tree must be rooted: root it in the wizard, or give a species tree file that is rooted";

class TGeneDuplicationThread : public TTreeSearchThread {
 public:
  // GeneTreeFromFile: the wizard read the gene tree from a file (the result
  // opens in a new window) rather than taking it from a Tree Explorer.
  explicit TGeneDuplicationThread(bool GeneTreeFromFile);
  ~TGeneDuplicationThread() override;

  const bool GeneTreeFromFile;
  // Set before Initialize.
  bool GeneTreeRooted = false;
  bool UsingSpeciesTree = false;
  bool SpeciesTreeRooted = false;
  std::string ErrorMessage;

  // Takes the trees; SpeciesTrees may be null (then no species tree is used).
  void Initialize(std::unique_ptr<TTreeList> GeneTrees, std::unique_ptr<TTreeList> SpeciesTrees);
  TTreeList* GeneTreeList() const { return FGeneTreeList.get(); }
  std::unique_ptr<TTreeList> TakeGeneTreeList() { return std::move(FGeneTreeList); }

  // Draws the result into the Tree Explorer the search was started from
  // (rooted gene trees only); called by the completion handler.
  std::function<void(const TTreeList& Result)> OnDrawGeneDupsEvent;
  void DoDrawGeneDupsEvent();

  std::string AnalysisDescription() const override { return "Gene duplication search"; }

 protected:
  void Search() override;

 private:
  void RunSearch();
  std::unique_ptr<TTreeList> FGeneTreeList;
  std::unique_ptr<TTreeList> FSpeciesTreeList;
};

}  // namespace zova
