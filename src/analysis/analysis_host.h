#pragma once
// What the analysis descriptors and option packs need of the main window: the
// kind of the active data (which, in the prototyper run mode, the user chose
// without loading data) and the name of the active genetic code table. The
// main window installs its own host; until then a stand-in answers from the
// active data sets, so the engine runs headless.

#include <cstdint>
#include <string>

#include "common/token_codes.h"
#include "common/zova_thread.h"

namespace zova {

class IAnalysisHost {
 public:
  virtual ~IAnalysisHost() = default;
  // The active data type: snNucleotide (coding or not), snProtein, snDistance,
  // snTree, or snNoToken when none is active.
  virtual TSnTokenCode GetDataType() const = 0;
  // Whether the active nucleotide data are protein-coding.
  virtual bool GetIsCodingData() const = 0;
  // Name of the active genetic code table ("Standard" when none was chosen).
  virtual std::string GetCodeTableName() const = 0;
  // Running likelihood analyses that hold the single-thread restriction.
  virtual int32_t NumSingleThreadedMLAnalyses() const { return NumSingleThreadedMLRuns.load(); }
  // A multithreaded calculation (a bootstrap) is running.
  virtual bool MultithreadedCalcIsRunning() const { return MultiThreadedCalcRunning.load(); }
};

// The stand-in: sequence data give snNucleotide or snProtein, distance data
// snDistance; the code table is the sequence data's, else "Standard".
class TDefaultAnalysisHost : public IAnalysisHost {
 public:
  TSnTokenCode GetDataType() const override;
  bool GetIsCodingData() const override;
  std::string GetCodeTableName() const override;
};

// The installed host; never null.
IAnalysisHost& AnalysisHost();
// Installs Impl (not owned; null restores the stand-in); returns the previous one.
IAnalysisHost* SetAnalysisHost(IAnalysisHost* Impl);

// The main window's word for the active data type: "coding", "nucleotide",
// "protein", "distances", or empty.
std::string HostDataTypeString();

}  // namespace zova
