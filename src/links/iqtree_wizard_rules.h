#pragma once
// The rules of the IQ-TREE 2 wizard and of its results, without windows:
// fitting the option rows to the data, the partition file of codon runs, the
// items of a run's results menu, and the program-wide list of finished runs
// whose results the main window keeps offering.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "links/iqtree_link.h"
#include "links/options_grid_model.h"

namespace zova {

// What the option rows are fitted to. Taxa are listed by their real names;
// the run's files call them T1, T2, ... in this order.
struct TIQTreeRowsContext {
  TStringList TaxonNames;
  std::string UserTreeFile;   // the run's copy of a loaded tree, or ""
  std::string AlignmentFile;  // the run's input file, or ""
  int32_t NumSeqs = 0;
  int32_t Processors = 1;
  // The data's genetic code ("Vertebrate_Mitochondrial"), or "".
  std::string GeneticCode;
};
// The "Genetic Code Table" item of the code named Code: the first item that
// holds every word of the name ("_" separates words; case ignored), or -1.
int32_t IQTreeGeneticCodeItem(const TStringList& Items, const std::string& Code);
// The wizard's rows-loaded step: the outgroup lists the taxa (its argument
// is the run's name of the taxon), "Starting Tree" and "Tree File" follow
// the loaded tree, the alignment row names the run's input, the quartets
// follow the number of sequences, the threads the processors and the genetic
// code the data's (IQ-TREE stops at a stop codon of a wrong code). Raises
// "Expected TPickListAnalysisSetting but got ..." for a row of another kind.
void AdjustIQTreeRows(TSettingsList& Settings, const TIQTreeRowsContext& Context);

// "DNA", "AA" or "CODON" from the preference "Substitutions Type"; raises
// "Application Error - unknown data type: <value>".
std::string IQTreeDataWord(const std::string& SubstitutionsType, bool ActiveDataAreAmino);

// The partition file of a codon run: one charset over sites 1..NumSites
// tagged with the genetic code, written whole or not at all. False, with
// Error naming the file and the reason (a full disk), when it was not.
bool WriteIQTreePartitionsFile(const std::string& FileName, const std::string& CodeTable, int32_t NumSites,
                               std::string& Error);

// One item of a run's results menu.
struct TResultsMenuItem {
  std::string Caption;
  std::string Hint;
  bool Enabled = true;  // false for the title
};
// The title, the result files that exist (tree files for tree searches
// only), "Save Results to File System..." and, for the popup menu, "Clear Results".
std::vector<TResultsMenuItem> IQTreeResultsMenuItems(const TIQTreeLink& Link, bool PopupMenu);

// The finished IQ-TREE runs whose results are offered.
using TIQTreeLinkList = TAppLinkList<TIQTreeLink>;
TIQTreeLinkList& IQTreeAppLinksList();

// The descriptor that a run's tree window shows, so that window finds its
// run (by Id) for its IQ-TREE menu.
void RememberIQTreeResultInfo(const void* Info, uint64_t LinkId);
uint64_t IQTreeLinkIdOf(const void* Info);
void ForgetIQTreeResultInfo(const void* Info);

// Where a finished run goes to be offered (the main window installs it; by
// default the run joins IQTreeAppLinksList and nothing is shown).
using TIQTreeResultsSink = std::function<void(std::unique_ptr<TIQTreeLink> Link)>;
void SetIQTreeResultsSink(TIQTreeResultsSink Sink);
void OfferIQTreeResults(std::unique_ptr<TIQTreeLink> Link);

}  // namespace zova
