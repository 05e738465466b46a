#pragma once
// TTumivarAlignment: tumour samples or candidate clones as an SNV alignment
// in the program's own sequence format ("#ZOVA", "!Title SNVs;", "!Format
// datatype=dna;", an empty line, then "#name" and sequence lines). The normal
// sample is the all-"A" sequence "#Normal", first, so a sample or clone
// without variants is dropped in its favour when duplicates are removed.
//
// The alignment keeps alternating name and sequence lines (line 2k the name
// of sequence k). Failures raise EZovaError before anything changes.

#include <string>
#include <vector>

namespace zova {

class TCandidateClones;
class TTumorSampleProfileList;

// A sample (or clone) dropped for carrying the same variants as a kept one.
struct TMergedSample {
  std::string Dropped;
  std::string KeptAs;
};
// The notice that samples were merged, with how many sequences remain (the
// normal one included); "" when nothing was merged.
std::string MergedSamplesMessage(const std::vector<TMergedSample>& Merged, size_t Remaining);

class TTumivarAlignment {
 public:
  static void GetZovaFileHeader(std::vector<std::string>& Lines);
  // "#Normal" with the all-"A" sequence, then every profile's presence string.
  bool Initialize(const TTumorSampleProfileList& Profiles);
  // "#Normal" then every clone; true when more than one line results.
  bool InitializeFromCandidateClones(const TCandidateClones& Clones);
  // Name and sequence pairs without the normal row; true when more than one line results.
  bool InitializeFromNamedSeqs(const std::vector<std::pair<std::string, std::string>>& Seqs);
  // The header, an empty line and the lines; with RemoveDuplicates this
  // alignment drops its repeated sequences first.
  std::vector<std::string> GetAlignmentStrings(bool RemoveDuplicates);
  bool WriteAlignmentStringsToFile(const std::string& FileName, bool RemoveDuplicates);
  bool RemoveDuplicates();
  // What the last RemoveDuplicates merged.
  const std::vector<TMergedSample>& Merged() const { return FMerged; }
  // Keeps the first of every sequence (compared ignoring case against every
  // kept line); raises "invalid tumivar alignment strings - must be
  // name/value pairs" for an odd number of lines. True when more than one
  // line remains.
  static bool RemoveDuplicateSeqs(std::vector<std::string>& Lines);
  // The same, naming what was merged into what.
  static std::vector<TMergedSample> RemoveDuplicateSeqsNoting(std::vector<std::string>& Lines);
  const std::vector<std::string>& Lines() const { return FLines; }
  // Names (without "#") and sequences of the current lines.
  std::vector<std::string> Names() const;
  std::vector<std::string> Sequences() const;

 private:
  std::vector<std::string> FLines;
  std::vector<TMergedSample> FMerged;
};

}  // namespace zova
