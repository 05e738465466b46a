// Start-up of the result display: every analysis descriptor gets a full
// analysis summary, seeded with the main window's data type, and writes its
// data-subset sentence with the caption module.

#include "app/zova_form.h"
#include "results/captions/shared_sentences.h"
#include "results/summary/analysis_summary.h"

namespace zova {

void InstallResultDisplay() {
  InstallAnalysisSummaryFactory();
  SetActiveDataTypeProvider([] { return ZovaForm ? ZovaForm->DataType() : snNoToken; });
  InstallDataSubsetCaptionGenerator();
}

}  // namespace zova
