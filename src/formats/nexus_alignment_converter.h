#pragma once
// TNexusAlignmentConverter turns a NEXUS file holding one aligned data matrix
// into the lines of the own text format, and gives the taxa and sequences it
// read. HandNexusDataToActiveDataSet is where a parsed NEXUS file is handed
// to the active data set.

#include <cstdint>
#include <memory>
#include <string>

#include "common/string_list.h"
#include "formats/nexus_file.h"

namespace zova {

class TSequenceList;

class TNexusAlignmentConverter {
 public:
  TNexusAlignmentConverter() : FNexusFile(std::make_unique<TNexusFile>(false)) {}

  // True when Lines now holds the own-format text of the file's single
  // CHARACTERS or DATA block; false with the reasons in FMessages (Lines
  // untouched). Structural NEXUS faults arrive as exceptions.
  bool ConvertNexusToZovaAlignment(const std::string& FileName, TStringList& Lines);
  // The block that was converted (null before a successful conversion). Its
  // labels are in the own-format form ("Homo_sapiens", no quotes).
  const TCharactersBlock* ConvertedBlock() const { return FConverted; }

  TStringList FMessages;
  std::unique_ptr<TNexusFile> FNexusFile;

 private:
  const TCharactersBlock* FConverted = nullptr;
};

// Appends one sequence per taxon of a validated block (label as its name,
// as the block holds it) to Sequences, and sets the list's nucleotide flag
// from the block's data type.
void NexusBlockToSequences(const TCharactersBlock& Block, TSequenceList& Sequences);

// Installs the selected (else the first) CHARACTERS or DATA block of a parsed
// NEXUS file as the active data set, the data set keeping the file object
// (ActivateNexusData). Shows any error and returns false with the previous
// active data set in place.
bool HandNexusDataToActiveDataSet(std::unique_ptr<TNexusFile> NexusFile, bool CreateExplorers);

}  // namespace zova
