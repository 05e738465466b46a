// The allele-frequency explorer before the tumour clone window that opens it
// exists: "zova --demo-allele-freq FILE" reads the allele- or
// genotype-frequency file FILE and opens the explorer over it.
#include <QTimer>
#include <string>

#include "explorers/allelefreq/ui/allele_freq_disp_form.h"
#include "platform/data_change_hold.h"

namespace zova {

namespace {
constexpr char AlleleFreqDemoSwitch[] = "--demo-allele-freq";
}

// Opens the explorer once the event loop runs when the command line holds
// "--demo-allele-freq FILE"; false otherwise.
bool StartAlleleFreqDemo(int argc, char** argv) {
  std::string fileName;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == AlleleFreqDemoSwitch) fileName = argv[i + 1];
  if (fileName.empty()) return false;
  QTimer::singleShot(0, [fileName, Hold = TDataChangeHold()] { OpenAlleleFreqFile(fileName, nullptr); });
  return true;
}

}  // namespace zova
