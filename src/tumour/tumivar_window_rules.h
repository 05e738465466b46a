#pragma once
// The rules of the tumour window and its grids, free of any window: what
// each grid cell shows, where a magnitude bar goes, which page-tree branches
// are visible, how the read coverage answer is read, the options dialog's
// form state, and saving the results. The window (tumour/ui) applies them.
//
// Grids: row 0 and column 0 are headers; data cell (col, row) shows item
// (col - 1, row - 1). In counts mode each sample has two columns (":ref",
// ":alt"), otherwise one column of alternative-allele percentages.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zova {

class TTumorCloneFrequencies;

class TCnvProfileList;
class TTumorSampleProfileList;
class TTumivarOptions;
struct TTumivarResult;

struct TGridSize {
  int32_t Cols = 0;
  int32_t Rows = 0;
};

TGridSize ReadCountsGridSize(const TTumorSampleProfileList* Profiles, bool ShowCounts);
// The window's status line for the read counts: the data columns (two per
// sample in counts mode) and the read counts, without the header row and
// column: "Columns: 8, Rows: 12, ShowCounts: True". Without profiles both are 0.
std::string ReadCountsStatusText(const TTumorSampleProfileList* Profiles, bool ShowCounts);
TGridSize CnvGridSize(const TCnvProfileList* Profiles);
std::string ReadCountsCellText(const TTumorSampleProfileList& Profiles, bool ShowCounts, int32_t Col, int32_t Row);
std::string CnvCellText(const TCnvProfileList& Profiles, int32_t Col, int32_t Row);
// The percentage of a magnitude bar in a read-count cell (the alternative
// column in counts mode), when its alternative frequency is above 0.01.
std::optional<int32_t> ReadCountsBarPercent(const TTumorSampleProfileList& Profiles, bool ShowCounts, int32_t Col,
                                            int32_t Row);

struct TCellRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TCellRect&) const = default;
};
// w = Percent x width / 100 (ties to even); the bar starts 3 pixels in, 4
// from top and bottom, and stops at left + w (w <= 10) or left + w - 3.
TCellRect GetProgressRect(const TCellRect& Rect, int32_t Percent);

// Which branches and leaves of the page tree are visible.
struct TTumivarTreeState {
  bool TumorProfiles = false;
  bool Clones = false;
  bool CloneAlignment = false;
  bool ClonalComposition = false;
  bool CloneTree = false;
  bool ReadCoverage = false;
};
struct TTumivarDataState {
  int32_t Samples = 0;
  int32_t CcfRows = 0;
  int32_t CloneSequenceLines = 0;
  int32_t FrequencyTumours = 0;
  bool HasCloneTree = false;
  bool HasCcf = false;
};
TTumivarTreeState EnableDisableTreeNodes(const TTumivarDataState& State);

// A read coverage answer: a number from 1 to 2147483647 (its whole part);
// none otherwise.
std::optional<double> ParseReadCoverage(const std::string& Text);
std::string ReadCoverageRangeMessage();

// The options dialog's state when shown: which input items are enabled and
// which is selected (0 CNV, 1 SNV, 2 CCF), and whether the read coverage may
// be edited.
struct TTumivarDialogState {
  bool CnvEnabled = false, SnvEnabled = false, CcfEnabled = false;
  int32_t Selected = 0;
  bool ReadCoverageEnabled = false;
};
TTumivarDialogState TumivarDialogStateOnShow(bool Prototyper, bool HasCnv, bool HasCcf, int32_t CurrentSelection);

// The option texts of the dialog's switch groups ("5,3,Off", "Off,5").
std::string OptionBText(int32_t MaxClusters, int32_t MinSnvs, bool On);
std::string OptionCDText(bool On, int32_t Snvs);

// The text of a clone frequency cell: the frequency with five decimals, and
// " (p = <p-value>)" once p-values were loaded for it.
std::string CloneFrequencyCellText(const TTumorCloneFrequencies& Tumor, int32_t Clone);

// Writes what results exist next to BaseName (its extension replaced):
// "-frequencies.txt", "-clones.fas" and "-clone-tree.nwk"; the file BaseName
// itself is not written. Each file is replaced whole or not at all; the
// first that cannot be written stops the save with EFileError naming it and
// the reason (the files after it are not touched). Returns the files written.
std::vector<std::string> SaveTumivarResults(const std::string& BaseName, const TTumivarResult& Result);
// The files SaveTumivarResults would write for BaseName, in its order, and
// those of them that exist already (the user is asked before they go).
std::vector<std::string> TumivarResultFileNames(const std::string& BaseName, const TTumivarResult& Result);
std::vector<std::string> ExistingTumivarResultFiles(const std::string& BaseName, const TTumivarResult& Result);

}  // namespace zova
