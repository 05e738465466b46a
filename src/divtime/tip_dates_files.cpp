// The tip-date search over the taxon labels of a data file.

#include <fmt/format.h>

#include <fstream>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "divtime/tip_dates_finder.h"
#include "formats/nexus_block.h"
#include "formats/nexus_characters_block.h"
#include "formats/nexus_file.h"

namespace zova {

namespace {

// Only a ">" in the first column starts a label, and the whole rest of that line is the label, not
// just its first word.
std::vector<std::string> FastaLabels(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  if (!In) throw EZovaError("File not found: " + FileName);
  std::vector<std::string> Labels;
  for (std::string Line; std::getline(In, Line);)
    if (!Line.empty() && Line[0] == '>') Labels.push_back(Trim(Line.substr(1)));
  return Labels;
}

// Whether Ext (with its point) is one of the patterns "*.a;*.b".
bool Among(const std::string& Ext, const std::string& Patterns) {
  // The semicolon is part of the text looked for, so ".fas" cannot match inside "*.fasta;" and the
  // last pattern of a list needs its own semicolon.
  return !Ext.empty() && Patterns.find("*" + Ext + ";") != std::string::npos;
}

}  // namespace

void TTipDatesFinder::SetInputDataFile(const std::string& FileName) {
  if (FileName == FInputDataFile) return;
  FInputDataFile = FileName;
  if (!RegularFileExists(FileName)) throw EZovaError(fmt::format("Input data file not found: {}", FileName));
}

std::vector<std::string> TTipDatesFinder::TaxaLabelsToTipDateCalibrations(const std::vector<std::string>& Labels,
                                                                         bool& Success) {
  std::vector<std::string> Lines;
  // No labels leaves Success as the caller set it. FindTipDatesInFile sets it to false beforehand,
  // so a file without labels counts as a failure.
  if (Labels.empty()) return Lines;
  Success = true;
  for (const std::string& Label : Labels) {
    uint16_t y = 0, m = 0, d = 0;
    if (ExtractTimeInfoFromLabel(Label, y, m, d)) {
      // Only found dates are stored here, with no null for a failed label, so after this call the
      // entries need not line up with the labels.
      FTipDates.push_back(std::make_unique<TTipDate>(MakeTipDate(Label, y, m, d)));
      Lines.push_back(TipDateCalibrationString(*FTipDates.back()));
    } else {
      Success = false;
      Log.Add("failed to extract data from taxon label: " + Label);
    }
  }
  return Lines;
}

std::vector<std::string> TTipDatesFinder::FindTipDatesInFile(const std::string& FileName, bool& Success) {
  SetInputDataFile(FileName);
  Success = false;
  // The separators are searched along with the point so that a point in a folder name is not taken
  // for an extension: "run.v2/seqs" stops at "/" and gives an empty one.
  const size_t Dot = FileName.find_last_of("./\\");
  const std::string Ext = Dot != std::string::npos && FileName[Dot] == '.' ? FileName.substr(Dot) : std::string();
  if (Among(Ext, "*.fas;*.fst;*.fta;*.fsa;*.fasta;*.fsta;*.faa;"))
    return TaxaLabelsToTipDateCalibrations(FastaLabels(FileName), Success);
  if (Among(Ext, "*.zov;*.zdsx;*.zova;"))
    throw EZovaError("Tip dates are searched in FASTA and NEXUS files; export the data to one of them first");
  if (!Among(Ext, "*.nexus;*.nex;*.nexorg;")) throw EZovaError("unrecognized file format: " + Ext);
  TNexusFile Nexus;
  Nexus.SetFilename(FileName);
  if (!Nexus.Parse()) {
    Log.Add(Nexus.ErrorString());
    return {};
  }
  std::vector<std::string> Labels;
  // A single characters block is preferred, and the taxa block is read only when there is not
  // exactly one of those.
  if (Nexus.NumCharacterBlocks() == 1) {
    const TStringList& Names = Nexus.GetCharacterBlock(0)->FSeqNames;
    for (int32_t i = 0; i < Names.Count(); ++i) Labels.push_back(Names.Get(i));
  } else if (Nexus.NumTaxaBlocks() == 1) {
    const TStringList& Names = Nexus.GetTaxaBlock(0)->FTaxaLabels;
    for (int32_t i = 0; i < Names.Count(); ++i) Labels.push_back(Names.Get(i));
  } else {
    Log.Add(fmt::format("Expected either 1 taxa block or 1 characters block but found {} and {} blocks respectively",
                        Nexus.NumTaxaBlocks(), Nexus.NumCharacterBlocks()));
    // Success is still false from the start of the method, so the empty result reads as a failure.
    return {};
  }
  return TaxaLabelsToTipDateCalibrations(Labels, Success);
}

}  // namespace zova
