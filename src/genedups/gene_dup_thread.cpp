/*
 * Runs the gene duplication search on a worker thread, over tree lists the wizard hands in and the
 * completion handler takes back. Search is the outer shell that turns exceptions into end states,
 * while RunSearch checks the input, builds the search and writes its outcome into the gene tree
 * list. The list is changed only after the last check for a Stop, so an interrupted run leaves it
 * as given.
 */
#include "genedups/gene_dup_thread.h"

#include <vector>

#include "common/error_handling.h"
#include "common/errors.h"
#include "genedups/gene_dup_search.h"
#include "genedups/taxon_species.h"
#include "trees/tree_list.h"

namespace zova {

TGeneDuplicationThread::TGeneDuplicationThread(bool GeneTreeFromFile) : GeneTreeFromFile(GeneTreeFromFile) {}

TGeneDuplicationThread::~TGeneDuplicationThread() = default;

void TGeneDuplicationThread::Initialize(std::unique_ptr<TTreeList> GeneTrees, std::unique_ptr<TTreeList> SpeciesTrees) {
  FGeneTreeList = std::move(GeneTrees);
  FSpeciesTreeList = std::move(SpeciesTrees);
}

void TGeneDuplicationThread::DoDrawGeneDupsEvent() {
  if (OnDrawGeneDupsEvent && FGeneTreeList) OnDrawGeneDupsEvent(*FGeneTreeList);
}

void TGeneDuplicationThread::Search() {
  try {
    RunSearch();
  } catch (const TGeneDupCancelled&) {
    // A Stop: the list stays as given and the completion handler shows nothing.
    Terminate();
    // IsSuccess is left alone here, which is how the completion handler tells a Stop from a
    // failure.
    SetCanceled(true);
  } catch (const std::exception& E) {
    IsSuccess = false;
    ErrorMessage = UserErrorText(E);
    Log().Add(ErrorMessage);
  }
}

void TGeneDuplicationThread::RunSearch() {
  SetStatus("Searching Gene Tree");
  OnProgress(0);
  if (!FGeneTreeList || FGeneTreeList->NoOfTrees() == 0) throw EZovaError("There is no gene tree to search");
  TTreeList& Genes = *FGeneTreeList;
  std::vector<std::string> Names, MapLines;
  for (int32_t I = 0; I < Genes.NoOfOTUs(); ++I) {
    Names.push_back(Genes.GetOTUName(I));
    MapLines.push_back(Names.back() + "=" + Genes.SpeciesName(I));
  }
  // Names the genes left without a species.
  const std::vector<std::string> GeneSpecies = SpeciesForGenes(Names, MapLines);

  TSpeciesTreeInput SpeciesInput;
  const bool WithSpecies = UsingSpeciesTree && FSpeciesTreeList && FSpeciesTreeList->NoOfTrees() > 0;
  if (WithSpecies) {
    // Checked before the search object is built, so an unrooted species tree ends the run with
    // this message.
    if (!SpeciesTreeRooted) throw EZovaError(MsgSpeciesTreeNotRooted);
    SpeciesInput.Tree = FSpeciesTreeList->Items(0);
    for (int32_t I = 0; I < FSpeciesTreeList->NoOfOTUs(); ++I)
      SpeciesInput.TipSpecies.push_back(FSpeciesTreeList->GetOTUName(I));
  }
  const TGeneDupSearch Search(*Genes.Items(0), GeneSpecies, WithSpecies ? &SpeciesInput : nullptr);
  if (Terminated()) throw TGeneDupCancelled();
  OnProgress(10);
  if (GeneTreeRooted) {
    TGeneDupSearch::WriteFlags(Search.ClassifyRooted(), *Genes.Items(0));
  } else {
    std::vector<TGeneDupRooting> Best = Search.BestRootings([this](int32_t Percent) {
      // Maps the search's 0 to 100 onto 10 to 95: 50 gives 10 + 4250 / 100 = 52. Returning false
      // asks the search to stop.
      OnProgress(10 + Percent * 85 / 100);
      return !Terminated();
    });
    if (Terminated()) throw TGeneDupCancelled();
    // The names and species stay; the trees become the best rootings. A
    // rooting is the same tree: it keeps the tree's values (its log
    // likelihood, its branch lengths and support values).
    const TTreeData& Source = *Genes.Items(0);
    // Must come before DeleteAll, because Source refers to a tree inside the list being emptied.
    for (TGeneDupRooting& R : Best) {
      R.Tree->Freq = Source.Freq;
      R.Tree->Value = Source.Value;
      R.Tree->Value2 = Source.Value2;
      CopyBranchValuesToRooting(Source, *R.Tree);
    }
    Genes.DeleteAll();
    for (TGeneDupRooting& R : Best) Genes.Add(std::move(R.Tree));
  }
  Genes.SetIsRooted(true);
  OnProgress(100);
}

}  // namespace zova
