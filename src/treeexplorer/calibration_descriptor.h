#pragma once
// The calibration editor and the analysis descriptor it calibrates: the
// divergence-time service's taxon records live in the descriptor (one slot
// per taxon of the analysis), so that a mapping made in the editor outlives
// the editor's own list and shows again the next time the editor opens over
// the same analysis; and the taxa's species names in the data reach the
// records of a node's look-up.

#include <cstdint>
#include <memory>

namespace zova {

class TAnalysisInfo;
class TCalibrationEditor;
class TChronoraTaxonData;

// Call after the editor has its taxa (SetAnalysisTaxa): the records Info
// holds for the editor's taxa are applied (the lent tree shows their names),
// every record the editor maps or clears afterwards is written to Info, and
// the species names of Info's taxa go to the look-ups. Info null (or gone)
// disconnects. Taxa are matched by name.
void ConnectCalibrationEditorToAnalysis(TCalibrationEditor& Editor, TAnalysisInfo* Info);

// The service record Info keeps for its taxon Index; null when it has none.
const TChronoraTaxonData* AnalysisChronoraTaxonData(const TAnalysisInfo& Info, int32_t Index);

}  // namespace zova
