#pragma once
// IQ-TREE 2 on a user tree, and the imputation of missing bases (VIMP), as
// launched from a process pack.
//
// The IQ-TREE route asks for the options, reads the user tree, prepares and
// checks the data like the likelihood launcher, then runs the outside
// program "iqtree2" (Debian package iqtree) as a child process with an
// argument list, never a shell: the data (NEXUS) and the tree go into a
// private run folder under the user's data folder, with the taxa renamed
// T1, T2, ... so that no name can upset IQ-TREE's parser or the command;
// model, threads and seed come from the options. IQ-TREE's output is shown
// in the progress window while it runs and Stop ends it. When it has
// finished, its tree (.treefile, names restored) opens in a tree window and
// its report (.iqtree) in the text editor. The run folder goes once the
// results are read, and when the run fails or is stopped.
//
// User-interface thread, but for the run itself, which waits on a worker
// thread. Failures are reported here; a missing program says "IQ-TREE 2 is
// not installed (Debian package iqtree)".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/analysis_kinds.h"
#include "common/private_folder.h"
#include "common/string_list.h"
#include "links/iqtree_link.h"

namespace zova {

class TAnalysisInfo;
class TProcessPack;
class TTreeList;

void ProcessSeqIQTreeCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);

// ---- the parts of the IQ-TREE run, for the launcher and its tests ----


// IQ-TREE's name of the model the options chose ("HKY+G4+I", "WAG+F"), or
// "MFP" (ModelFinder chooses) when the options chose none; raises for a
// model IQ-TREE does not know by that name.
std::string IQTreeModelName(const TAnalysisInfo& Info);

// What a run needs: the folder, the files and the argument list.
// Move-only: the run owns its folder, which goes with it.
struct TIQTreeRun {
  TPrivateFolder Folder;
  std::string DataFile;
  std::string TreeFile;
  std::string Prefix;
  std::vector<std::string> Args;
  TStringList Names;  // the real taxon names, T1 = Names[0]
};
// Makes a fresh private folder in Parent and writes the data and the tree
// of the descriptor into it.
TIQTreeRun PrepareIQTreeRun(const TAnalysisInfo& Info, const std::string& Parent);

struct TIQTreeResults {
  std::unique_ptr<TTreeList> Trees;  // one tree, the real names
  long double LogLikelihood = 0;
  std::string Model;
  TStringList Report;
};
// Reads <Prefix>.treefile and <Prefix>.iqtree back; raises "IQ-TREE 2
// finished but its results could not be read: <why>" for missing or
// damaged results.
TIQTreeResults ReadIQTreeResults(const TIQTreeRun& Run);

// The trees of an IQ-TREE result as a Tree Explorer shows them: the log
// likelihood (when the report gave one) as each tree's value ("LogL", in
// the status bar and the information window), and, where the run's taxa hold an outgroup (with an
// ingroup beside it), every tree rooted on the whole outgroup: IQ-TREE roots
// its tree on one taxon. The taxa of Trees are the descriptor's, in its order.
void PrepareIQTreeResultTrees(const TAnalysisInfo& Info, TTreeList& Trees, std::optional<long double> LogLikelihood);

// Runs IQ-TREE to its end on the calling thread: the output lines go to
// OnLine, ShouldStop is asked while it runs. The exit code; 999 when
// ShouldStop stopped it.
int32_t RunIQTree(const TIQTreeRun& Run, const std::function<void(const std::string&)>& OnLine,
                  const std::function<bool()>& ShouldStop);


// ---- VIMP ----

// Runs the imputation (launch/vimp_thread.h).
void ProcessSeqMLVIMPCommand(TDistTreeDlgOption Kind, TProcessPack& Pack);
// Every non-empty line holds only "A", "T" and "?" (any case). Message names
// the first other character.
bool ValidateVIMPData(const TStringList& Sequences, std::string& Message);

}  // namespace zova
