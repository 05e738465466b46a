#pragma once
// The settings of the ClustalW aligner: one copyable record with its
// defaults, the names the matrix choices carry in settings files and on
// screen, and the checks that turn the set-up dialog's texts into a record.
//
// The record is what the component stores ("Private/Ini/ClustalSession.ini"),
// what the set-up dialog edits and what a run hands to the engine. Nothing
// here touches files or the user; the JSON side is in clustal_settings_json.h.
//
// Failures: the text checks return false with a message that names the field
// and leave the record unchanged.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zova {

enum class TDNAMatrix : int32_t { iub, clustalw };
enum class TProteinMatrix : int32_t { blosum, pam, gonnet, identity };

struct TClustalSettings {
  TDNAMatrix DNAMatrix = TDNAMatrix::iub;
  TProteinMatrix ProteinMatrix = TProteinMatrix::gonnet;
  double DNAPWGapOpenPenalty = 15.0;
  double DNAPWGapExtendPenalty = 6.66;
  double DNAGapOpenPenalty = 15.0;
  double DNAGapExtendPenalty = 6.66;
  double ProteinPWGapOpenPenalty = 10.0;
  double ProteinPWGapExtendPenalty = 0.1;
  double ProteinGapOpenPenalty = 10.0;
  double ProteinGapExtendPenalty = 0.2;
  // Percent identity at or below which a sequence waits for the end.
  int32_t DivergentCutoff = 30;
  // Transitions score this fraction of a match (nucleotides).
  double TransitionWeight = 0.5;
  bool UseNegativeMatrix = false;
  bool ResidueSpecificPenalty = true;
  bool HydrophilicPenalty = true;
  bool EndGapSeparation = false;
  int32_t GapSeparationDistance = 4;
  // Gaps already in the rows are removed before aligning ("Keep Predefined
  // Gaps" is its negation).
  bool ResetGaps = true;
  // Kept as a setting only: the aligner always builds its own guide tree.
  std::string GuideTreeFile;
  // Carried for the caller (codon alignment); the aligner does not use it.
  bool RequestUntranslate = false;

  bool operator==(const TClustalSettings&) const = default;
};

// Names of the matrix choices: given to the engine, written in the settings
// JSON, shown in the set-up dialog. Indexed by the enumeration's ordinal.
inline constexpr std::array<std::string_view, 2> DNAMatrixEngineNames{"iub", "clustalw"};
inline constexpr std::array<std::string_view, 2> DNAMatrixJSONNames{"iub", "clustalw"};
inline constexpr std::array<std::string_view, 2> DNAMatrixLabels{"IUB", "ClustalW (1.6)"};
inline constexpr std::array<std::string_view, 4> ProteinMatrixEngineNames{"blosum", "pam", "gonnet", "id"};
inline constexpr std::array<std::string_view, 4> ProteinMatrixJSONNames{"blosum", "pam", "gonnet", "identity"};
inline constexpr std::array<std::string_view, 4> ProteinMatrixLabels{"BLOSUM", "PAM", "Gonnet", "Identity"};

// The valid letters of a run after upper-casing; every other character is
// replaced by "N" (nucleotides) or "X" (protein) before the run and put back
// after it.
inline constexpr std::string_view ClustalNucleotideLetters = "ABCDGHKMRSTUVWY";
inline constexpr std::string_view ClustalAminoAcidLetters = "ACDEFGHIKLMNPQRSTVWY";

// Whether every number lies in its range: penalties 0..1000, transition
// weight 0..1, cutoff 0..100 (whole percent), separation distance 0..1000.
// False with a message naming the first field out of range.
bool CheckClustalSettings(const TClustalSettings& Settings, std::string& ErrorMsg);

// The set-up dialog's fields as the user typed them. Matrix and ON/OFF
// choices come from fixed lists and need no check.
struct TClustalSettingTexts {
  std::string DNAPWGapOpenPenalty, DNAPWGapExtendPenalty, DNAGapOpenPenalty, DNAGapExtendPenalty;
  std::string ProteinPWGapOpenPenalty, ProteinPWGapExtendPenalty, ProteinGapOpenPenalty, ProteinGapExtendPenalty;
  std::string TransitionWeight, DivergentCutoff, GapSeparationDistance;
};

// The texts of Settings as the dialog shows them ("15", "6.66", "0.5").
TClustalSettingTexts ClustalSettingsToTexts(const TClustalSettings& Settings);

// Reads every field of Texts into Settings. A field that is not a number
// (whole number for the cutoff and the separation distance) or is out of its
// range (CheckClustalSettings) gives false, a message naming the field ("Gap Opening Penalty (pairwise, DNA) must be a
// number, not \"abc\"."), and Settings untouched.
bool ClustalSettingsFromTexts(const TClustalSettingTexts& Texts, TClustalSettings& Settings, std::string& ErrorMsg);

}  // namespace zova
