/*
 * Translates between the checked output action, the export type and the export format, and decides
 * whether a statistic fits the loaded data. One table drives all three conversions, so a new
 * output needs a single new row. The two lookups by action take the first checked row, while the
 * lookup by export type goes the other way and hands the action's name to the explorer core.
 */
#include "explorers/sequence/seq_explorer_stats.h"

#include "common/errors.h"
#include "data/input_seq_data.h"
#include "explorers/sequence/seq_explorer_core.h"

namespace zova {

namespace {
// One output action with its display kind, its save kind and its file format.
struct TStatOutput {
  const char* Action;
  TExportType Display;
  TExportType Save;
  TZovaExportFormat Format;
};
// In the order the checked action is looked for.
constexpr TStatOutput StatOutputs[] = {{"ActionStatDispInXls", EXexcelXmlDisp, EXexcelXmlSave, zefExcelXml},
                                       {"ActionStatDispInXl", EXexcelDisp, EXexcelSave, zefExcel},
                                       {"ActionStatDispInOds", EXodsDisp, EXodsSave, zefOds},
                                       {"ActionStatDispInCsv", EXcsvDisp, EXcsvSave, zefCsv},
                                       {"ActionStatDispInText", EXtext, EXtextSave, zefTxt}};
}  // namespace

TExportType GetSelectedStatsExportType(const TSeqActionStates& Actions) {
  // The first checked row wins, so the table's order decides should more than one action be
  // checked.
  for (const TStatOutput& o : StatOutputs)
    if (Actions.Checked(o.Action)) return o.Display;
  throw EZovaError("Invalid export type");
}

void SetSelectedStatsExportType(TSeqExplorerCore& Core, TExportType Kind) {
  // Either kind of a row leads to the same action: EXcsvDisp and EXcsvSave both check
  // "ActionStatDispInCsv". Reading the choice back then gives EXcsvDisp, so the difference between
  // display and save is not kept.
  for (const TStatOutput& o : StatOutputs)
    if (Kind == o.Display || Kind == o.Save) {
      Core.SetStatisticsOutput(o.Action);
      return;
    }
  throw EZovaError("Application Error: Invalid export type");
}

TZovaExportFormat SelectedStatsZovaExportFormat(const TSeqActionStates& Actions) {
  for (const TStatOutput& o : StatOutputs)
    if (Actions.Checked(o.Action)) return o.Format;
  throw EZovaError("Invalid export type");
}

std::string StatisticDataRefusal(const TD_InputSeqData& Data, TSeqStatistic Statistic, bool Translated) {
  const bool nuc = Data.GetIsNuc();
  // The data type is tested before the translation state, so a user with protein data is told
  // about the wrong type and not asked to untranslate.
  switch (Statistic) {
    case TSeqStatistic::NucComposition:
    case TSeqStatistic::DirectionalPairs:
    case TSeqStatistic::UndirectionalPairs:
      if (!nuc) return "You need to have nucleotide sequences for this function";
      if (Translated) return "The data is currently translated. Please Go to Data Explorer and Untranslate it first.";
      return {};
    case TSeqStatistic::CodonUsage:
      if (!nuc || !Data.GetIsCoding()) return "You need to have protein coding DNA sequences for this function.";
      if (Translated)
        return "The data explorer currently contains translated amino acid sequences.  Please Untranslate.";
      return {};
    case TSeqStatistic::AminoComposition:
      if (!nuc && !Data.GetIsAmino()) return "You need to use sequence data for Amino Acid Composition.";
      // Amino acid data pass whatever Translated says; nucleotide data pass only while translated.
      // The text depends on whether translating is possible: coding data are sent to the translate
      // button, other data are told what is needed.
      if (nuc && !Translated)
        return Data.GetIsCoding() ? "You need to translate your sequences first. Do this by opening the data explorer "
                                    "and clicking the translate button."
                                  : "You need amino acid or TRANSLATED coding DNA sequences to compute amino acid "
                                    "composition.";
      return {};
  }
  return {};
}

std::string StatisticFileName(const std::string& DataFileNameOnly, TSeqStatistic Statistic) {
  // In the order of TSeqStatistic, whose value is the index: "Primates" with DirectionalPairs,
  // value 3, gives "Primates-Directional-Pair-Freqs.txt".
  static constexpr const char* suffixes[] = {"-Nucleotide-Composition.txt", "-Amino-Acid-Composition.txt",
                                             "-Codon-Usage.txt", "-Directional-Pair-Freqs.txt",
                                             "-Undirectional-Pair-Freqs.txt"};
  return DataFileNameOnly + suffixes[static_cast<int>(Statistic)];
}

}  // namespace zova
