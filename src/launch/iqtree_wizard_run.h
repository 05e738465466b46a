#pragma once
// The IQ-TREE 2 runs of the outside-tool wizard (tree inference and model
// selection): the analysis preferences and the prepared data, a run whose
// private folder holds the data and the loaded tree under the run's taxon
// names (T1, T2, ...), the run on a worker with the progress window and
// Stop, and the results: the tree (real names) in a Tree Explorer, the
// report in the text editor, and the run offered in the main window's tray.
//
// User-interface thread, but for the run itself.

#include <memory>
#include <string>

#include "common/analysis_kinds.h"
#include "common/string_list.h"
#include "links/iqtree_link.h"
#include "links/iqtree_wizard_rules.h"

namespace zova {

class TAnalysisInfo;
class TProcessPack;

inline constexpr char MsgIQTreeNeedsThreeSeqs[] = "Sequence data must have at least three sequences to run IQ-TREE2 analysis.";
inline constexpr char MsgIQTreeNeedsSites[] = "Sequence data must have at least one site to run IQ-TREE2 analysis.";
inline constexpr char MsgIQTreeNeedsNucOrAmino[] =
    "Sequence data must have either nucleotide or protein data to run IQ-TREE2 analysis.";
inline constexpr char MsgIQTreeCodonsNeedCoding[] =
    "Codon substitutions need protein-coding sequence data; please choose nucleotide or amino acid substitutions.";
inline constexpr char MsgIQTreeCancelled[] = "IQ-TREE2 calculation has been cancelled";

// "DNA", "AA" or "CODON" for the chosen "Substitutions Type" and the data.
std::string IQTreeDataWordOf(const TAnalysisInfo& Info);
// Whether the chosen "Substitutions Type" asks IQ-TREE for codon models.
bool IQTreeRunsOnCodons(const TAnalysisInfo& Info);

// The section of an analysis-options file that holds the IQ-TREE arguments.
inline constexpr char IQTreeOptionsSection[] = "[ IQTreeOptions ]";
// Prototyper mode: asks where, then writes the options file of the
// preferences followed by the IQ-TREE section (the grid's short arguments,
// one per line). Errors are shown, never raised.
void SaveIQTreeZaoFile(const TAnalysisInfo& Info, const TStringList& ShortArgs);

// The checks of the active data before an IQ-TREE wizard opens; "" when they pass.
std::string CheckIQTreeData();

// A loaded tree checked against the active data: every taxon of the data is
// in the tree and the tree holds no other. Raises a message naming the
// first taxon that does not match.
std::string ReadIQTreeUserTree(const std::string& FileName);

// The settings step's engine part: asks the analysis preferences of Kind
// and prepares the data (in prototyper mode: only the preferences). Null
// when the user declined; raises on bad data.
std::unique_ptr<TAnalysisInfo> GetIQTreeAnalysisOptions(TDistTreeDlgOption Kind, TProcessPack& Pack);

// A run: its folder with the data (and the tree, Newick of the real names,
// when not empty) written under the run's names.
std::unique_ptr<TIQTreeLink> CreateIQTreeWizardLink(const TAnalysisInfo& Info, const std::string& UserTreeNewick,
                                                    bool TreeSearch);
// The rows' context of that run.
TIQTreeRowsContext IQTreeRowsContextOf(const TIQTreeLink& Link, const TAnalysisInfo& Info);

// Starts the run with the grid's short arguments; the results follow on the
// user-interface thread when it ends.
void LaunchIQTreeWizardRun(std::unique_ptr<TIQTreeLink> Link, std::unique_ptr<TAnalysisInfo> Info,
                           const TStringList& ShortArgs);

}  // namespace zova
