#pragma once
// Where the clone inference's launcher finds its input and sends its
// results: the tumour window implements this and installs itself while it
// is open (SetTumivarHost). Headless runs and tests install a recorder.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace zova {

class TTumivarOptions;
class TTumorSampleProfileList;
struct TTumivarResult;

class ITumivarHost {
 public:
  virtual ~ITumivarHost() = default;
  // The read counts held; null when none.
  virtual const TTumorSampleProfileList* TumorSampleProfiles() const = 0;
  virtual std::string DataFileName() const = 0;
  // The options chosen in the last accepted options dialog.
  virtual TTumivarOptions ChosenOptions() const = 0;
  // A finished run's clones, sequences and frequencies (the clone tree goes
  // to the tree window separately).
  virtual void TumivarResultsReady(std::unique_ptr<TTumivarResult> Result) = 0;
  // Names the read counts held: it changes whenever they are replaced (and
  // never comes back), so a run that ends after another file was opened is
  // known as a run of other data. A host that never replaces its data keeps 0.
  virtual uint64_t DataVersion() const { return 0; }
};

// The installed host, or null.
ITumivarHost* TumivarHost();
// Installs Host (not owned; null removes it). Returns the previous one.
ITumivarHost* SetTumivarHost(ITumivarHost* Host);

}  // namespace zova
