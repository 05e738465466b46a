#pragma once
// The explorer's translation steps without the window: filling the translated
// grid from the data grid, the stop-codon check, and the way back.

#include <cstdint>
#include <string>

#include "alignment/align_grid.h"

namespace zova {

inline constexpr char MsgStopCodonsFound[] =
    "Stop Codon(s) are found in the translated sequences. Please select a correct Genetic Code or coding frame.";
inline constexpr char MsgTranslateTooFewSites[] =
    "At least 3 sites (one codon) must be selected to translate the data.";

// Fills Protein with the rows of Data (the selected block when SelectedOnly)
// and translates it; Protein gets Data's code and becomes read-only. Refuses,
// with Message set, when fewer than 3 sites would be translated; Data is never
// changed. True when Protein holds the translation.
bool TranslateIntoGrid(const TAlignGrid& Data, TAlignGrid& Protein, bool SelectedOnly, bool KeepSelection,
                       std::string& Message);

// The way back: Protein's rows (possibly re-aligned with gaps) are untranslated
// onto their saved codons, Protein is emptied, and the nucleotide rows replace
// Data's selection (all of Data unless only a segment was translated) in one
// undo step.
void UntranslateIntoGrid(TAlignGrid& Protein, TAlignGrid& Data, bool SegmentOnly);

// A stop before a row's last residue (a stop at the very end closes a coding
// sequence). True when none; else Row and Site (0-based row, 1-based site) of
// the first one. Nucleotide grids have none.
bool FindStopCodon(const TAlignGrid& Protein, int32_t& Row, int32_t& Site);

}  // namespace zova
