// Start-up of the result display: every analysis descriptor gets a full
// analysis summary, seeded with the main window's data type, and writes its
// data-subset sentence with the caption module; the Sequence Data
// Explorer finds tip dates in taxon names with the divergence-time engine,
// under a progress window of the search's own.

#include "app/zova_form.h"
#include "explorers/sequence/seq_explorer_core.h"
#include "explorers/tip_date_search.h"
#include "results/captions/shared_sentences.h"
#include "results/summary/analysis_summary.h"

namespace zova {

void InstallResultDisplay() {
  InstallAnalysisSummaryFactory();
  SetActiveDataTypeProvider([] { return ZovaForm ? ZovaForm->DataType() : snNoToken; });
  InstallDataSubsetCaptionGenerator();
  // The Sequence Data Explorer's search for dates in taxon names.
  SetTipDateParser(StartTipDateSearch);
}

}  // namespace zova
