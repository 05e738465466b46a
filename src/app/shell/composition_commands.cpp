#include "app/shell/composition_commands.h"

#include "data/data_services.h"
#include "launch/composition_threads.h"

namespace zova {

std::string CompositionCommandRefusal(TCompositionStat Stat, const TCompositionDataFacts& F) {
  switch (Stat) {
    case TCompositionStat::NucComposition:
    case TCompositionStat::PairFrequencies:
      if (!F.HasNucleotideData) return "You need to have nucleotide sequences for this function";
      if (F.TranslatedView)
        return "The data is currently translated. Please Go to Data Explorer and Untranslate it first.";
      return {};
    case TCompositionStat::AminoComposition:
      if (!F.HasSequenceData) return "You need to use sequence data for Amino Acid Composition.";
      if (F.HasAminoAcidData || (F.TranslatedView && F.HasCodonData)) return {};
      if (F.HasCodonData)
        return "You need to translate your sequences first. Do this by opening the data explorer and clicking the "
               "translate button.";
      return "You need amino acid or TRANSLATED coding DNA sequences to compute amino acid composition.";
    case TCompositionStat::CodonUsage:
      if (!F.HasCodonData) return "You need to have protein coding DNA sequences for this function.";
      if (F.TranslatedView)
        return "The data explorer currently contains translated amino acid sequences.  Please Untranslate.";
      return {};
  }
  return {};
}

std::string CompositionOutputFileName(TCompositionStat Stat, const std::string& DataFileNameOnly) {
  switch (Stat) {
    case TCompositionStat::AminoComposition:
      return DataFileNameOnly + "_amino-acid-composition";
    case TCompositionStat::CodonUsage:
      return DataFileNameOnly + "_codon-usage";
    default:
      return DataFileNameOnly + "_nucleotide-composition";
  }
}

std::string CompositionErrorPrefix(TCompositionStat Stat) {
  switch (Stat) {
    case TCompositionStat::AminoComposition:
      return "Unable to calculate Amino Acid Composition Error: ";
    case TCompositionStat::CodonUsage:
      return "Unable to calculate Codon Usage Bias Error: ";
    default:
      return "Unable to calculate Nucleotide Composition Error: ";
  }
}

int32_t CompositionSitesPreset(bool UseHighlighted, bool UseUnhighlighted) {
  if (UseHighlighted) return 1;
  if (UseUnhighlighted) return 2;
  return 0;
}

}  // namespace zova
