#pragma once
// The Alignment Explorer's aligning steps without the window: the checks of
// the selection before a run, the MUSCLE run built from the selection of a
// grid, and putting the aligned rows back as one undoable replacement. The
// window (align_edit_aligning.cpp) asks the questions and runs the thread.

#include <memory>
#include <string>
#include <vector>

#include "alignment/align_grid.h"

namespace zova {

class TMuscleLink;
class TStringList;

inline constexpr char MsgNothingSelectedForAlignment[] = "Nothing selected for alignment. Select all?";
inline constexpr char MsgMuscleTooFewRows[] = "At least two sequences need to be selected for alignment.";
inline constexpr char MsgClustalTooFewRows[] = "You need to have more than one sequence selected for alignment.";
inline constexpr char MsgOnlyIndels[] = "Alignable data not found. Cannot align only indels";
inline constexpr char MsgMuscleCancelled[] = "MUSCLE alignment cancelled";
inline constexpr char MsgMissingGeneticCodeTable[] = "Missing genetic code table";

enum class TAlignSelectionCheck : uint8_t { Ok, NothingSelected, TooFewRows, OnlyIndels };

// NothingSelected when neither a block nor rows are selected; then
// TooFewRows below two selected rows; OnlyIndels when fewer than two rows
// hold a character that is neither gap nor missing.
TAlignSelectionCheck CheckAlignSelection(const TAlignGrid& Grid);

// Takes the "Genetic Code Table" line out of MUSCLE's options and returns its
// value; raises MsgMissingGeneticCodeTable when it is missing or empty.
std::string TakeGeneticCodeOption(TStringList& Options);

// A MUSCLE run over the selected rows of Grid (its current texts), in a new
// private folder under ParentFolder. Codons: Grid holds the translated rows
// of protein-coding data.
std::unique_ptr<TMuscleLink> NewExplorerMuscleRun(const TAlignGrid& Grid, bool Codons, const TStringList& Options,
                                                  const std::string& ParentFolder);

// The folder under which the explorer's MUSCLE runs make their own folders.
std::string MuscleRunsFolder();

// Replaces Grid's selected block by Texts (one per selected row, in order)
// as one undo step, also on a read-only grid.
void PutAlignedBlock(TAlignGrid& Grid, const std::vector<std::string>& Texts);

}  // namespace zova
