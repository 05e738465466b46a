#pragma once
// The Alignment Explorer's aligning steps without the window: the checks of
// the selection before a run, the MUSCLE run built from the selection of a
// grid, and putting the aligned rows back as one undoable replacement. The
// window (align_edit_aligning.cpp) asks the questions and runs the thread.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "alignment/align_grid.h"
#include "common/token_codes.h"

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

inline constexpr char MsgRemoveGapsTitle[] = "Remove Gaps";
inline constexpr char MsgRemoveGapsQuestion[] = "Would you like to remove gaps before alignment?";
inline constexpr char MsgMuscleRemoveGapsFailed[] = "ZOVA was not able to remove gaps prior to cDNA alignment.";
inline constexpr char MsgClustalRemoveGapsFailed[] = "Error, was not able to remove gaps prior to codon alignment.";

// Before a codon run: takes the gaps out of the selected block of
// protein-coding rows, so translation reads whole codons. Per row: its
// gap-free codons padded with '-' to the longest gap-free row, then the
// bases of an incomplete last codon padded to the longest such remainder;
// one undo step. The block is selected again over the same rows, from its
// left column to that column plus the longest row less the longest
// remainder. False (nothing changed) unless Grid holds protein-coding rows;
// raises "Could not remove gaps.  Sequence #<n> contains only gaps." naming
// the first selected row (1-based) with nothing but gaps, before any change.
bool RemoveGapsForCodons(TAlignGrid& Grid);

// Where the cursor stood when a run took the whole alignment, so that after
// the run it stands on the same residue of the same row, as far from the
// left edge as before, with the same top row. Row 0: nothing remembered.
struct TAlignCursorMemory {
  int32_t Row = 0;          // grid row of the cursor
  int32_t LeftCol = 0;      // first visible column
  int32_t TopRow = 0;       // first visible row
  int32_t BasesBefore = 0;  // non-gap characters at sites 1..cursor site of the row
  int32_t GapsBefore = 0;   // '-' at those sites (counting ends with the row)
};
// Remembers the cursor when neither a block nor rows are selected; else nothing.
TAlignCursorMemory RememberAlignCursor(const TAlignGrid& Grid);
// Puts the cursor back on the remembered residue, as far from the left edge
// as before (a view at the first site stays there while the residue is in
// view); nothing without a remembered residue or when the row no longer
// holds that many.
void RestoreAlignCursor(TAlignGrid& Grid, const TAlignCursorMemory& Memory);

// The opt-in usage record of an explorer run, as compact JSON:
// "[Technical Info]", "[General Info]" ("Data Type", "No. of Taxa" and "No.
// of Sites": the rows and the longest row of Grid) and "[Analysis Settings]".
std::string ExplorerAlignUsageJson(const std::string& DataType, const TAlignGrid& Grid,
                                   const nlohmann::ordered_json& Settings);
// "translated codons", "dna" or "amino acid" for MUSCLE's data type; raises
// "invalid data type specified for MUSCLE alignment" for any other.
std::string MuscleUsageDataType(TSnTokenCode DataType);
// Where usage records go. The application installs its upload, which sends
// only with the user's consent; by default records are dropped.
void SetAlignUsageSink(std::function<void(const std::string& Json)> Sink);
// Hands Json to the sink; errors never reach the caller.
void SendAlignUsageRecord(const std::string& Json);

// Makes the undo step that starts at record First (Grid's undo count when
// it began) and the step below it one step: a codon run's gap removal and
// its alignment go back together. Nothing when no record was added.
void JoinWithUndoStepBelow(TAlignGrid& Grid, int32_t First);

// Replaces Grid's selected block by Texts (one per selected row, in order)
// as one undo step, also on a read-only grid.
void PutAlignedBlock(TAlignGrid& Grid, const std::vector<std::string>& Texts);

}  // namespace zova
