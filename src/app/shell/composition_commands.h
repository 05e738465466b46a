#pragma once
// The rules of the main window's composition commands (nucleotide and
// amino-acid composition, codon usage): whether the active data allow the
// command, the output file name, the preset of the sites choice and the
// messages. The main window asks the output question and starts the thread
// (launch/composition_threads.h).

#include <cstdint>
#include <string>

namespace zova {

// launch/composition_threads.h
enum class TCompositionStat : uint8_t;

struct TCompositionDataFacts {
  bool HasSequenceData = false;
  bool HasNucleotideData = false;  // nucleotide, coding or not
  bool HasCodonData = false;       // protein-coding nucleotide data
  bool HasAminoAcidData = false;
  bool TranslatedView = false;  // the sequence explorer shows amino acids
};

// The message that refuses the command, or "" when it may go on.
std::string CompositionCommandRefusal(TCompositionStat Stat, const TCompositionDataFacts& Facts);
// DataFileNameOnly + "_nucleotide-composition", "_amino-acid-composition" or "_codon-usage".
std::string CompositionOutputFileName(TCompositionStat Stat, const std::string& DataFileNameOnly);
// "Unable to calculate Nucleotide Composition Error: " and the others.
std::string CompositionErrorPrefix(TCompositionStat Stat);
// The sites choice preset of the nucleotide command: 1 highlighted, 2
// unhighlighted, else 0 (all sites).
int32_t CompositionSitesPreset(bool UseHighlighted, bool UseUnhighlighted);
// The composition reports count all selected sites or the highlighted ones.
inline constexpr char CompositionUnhighlightedRefusal[] =
    "Composition statistics of the unhighlighted sites alone are not available. Please choose all sites or only "
    "the highlighted sites.";

}  // namespace zova
