/*
 * Carries parsed NEXUS data to three targets: own-format text lines, a sequence list, or the
 * active data set. The text conversion accepts a file with exactly one character block and
 * collects its reasons for refusal in FMessages.
 */
#include "formats/nexus_alignment_converter.h"

#include <fmt/format.h>

#include <algorithm>

#include "data/sequence_list.h"
#include "formats/install_seq_data.h"

namespace zova {

bool TNexusAlignmentConverter::ConvertNexusToZovaAlignment(const std::string& FileName, TStringList& Lines) {
  FNexusFile->SetFilename(FileName);
  if (!FNexusFile->Parse()) {
    FMessages.Add(FNexusFile->ErrorString());
    return false;
  }
  const int32_t blocks = FNexusFile->NumCharacterBlocks();
  if (blocks == 0) {
    FMessages.Add("alignment data not found in NEXUS file");
    return false;
  }
  if (blocks > 1) {
    FMessages.Add(
        fmt::format("multiple sequence data blocks are not supported but {} CHARACTER/DATA blocks were found", blocks));
    return false;
  }
  TCharactersBlock* block = FNexusFile->GetCharacterBlock(0);
  // The text is complete before Lines is cleared, so an exception while building it leaves the
  // caller's lines as they were.
  std::unique_ptr<TStringList> text = block->GetZovaSequenceAlignmentFileStrings();
  Lines.Clear();
  Lines.AddStrings(*text);
  FConverted = block;
  return true;
}

void NexusBlockToSequences(const TCharactersBlock& Block, TSequenceList& Sequences) {
  // The smaller count keeps both lists in range: 5 names with 4 sequences append 4 entries.
  const int32_t n = std::min(Block.FSeqNames.Count(), Block.FSequences.Count());
  for (int32_t i = 0; i < n; ++i) {
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = Block.FSeqNames[i];
    seq->SetSeqData(Block.FSequences[i]);
    Sequences.Add(std::move(seq));
  }
  // Both flags describe the whole list, so they are overwritten even when Sequences already held
  // entries.
  Sequences.IsDNA = Block.FDataType == snNucleotide;
  Sequences.IsProteinCoding = Block.FContainsCodingNuc;
}

bool HandNexusDataToActiveDataSet(std::unique_ptr<TNexusFile> NexusFile, bool CreateExplorers) {
  return ActivateNexusData(std::move(NexusFile), nullptr, CreateExplorers);
}

}  // namespace zova
