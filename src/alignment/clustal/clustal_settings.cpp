/*
 * Converts the numeric ClustalW settings to dialog texts and back, and checks their ranges. Two
 * tables pair each number's place in the record with its text, label and upper limit, so parsing
 * and checking walk the same fields in the same order. Reading parses every text into a scratch
 * copy, passes that copy to the range check, and overwrites the caller's record only when both
 * succeed. The first failure ends the work with a message built from the field's label.
 */
#include "alignment/clustal/clustal_settings.h"

#include <fmt/format.h>

#include "common/number_format.h"

namespace zova {

namespace {

// Gives the shortest text that reads back as the same double, so 6.66 stays "6.66" and is not
// padded with zeros.
std::string NumberText(double v) { return fmt::format("{}", v); }

}  // namespace

TClustalSettingTexts ClustalSettingsToTexts(const TClustalSettings& S) {
  TClustalSettingTexts t;
  t.DNAPWGapOpenPenalty = NumberText(S.DNAPWGapOpenPenalty);
  t.DNAPWGapExtendPenalty = NumberText(S.DNAPWGapExtendPenalty);
  t.DNAGapOpenPenalty = NumberText(S.DNAGapOpenPenalty);
  t.DNAGapExtendPenalty = NumberText(S.DNAGapExtendPenalty);
  t.ProteinPWGapOpenPenalty = NumberText(S.ProteinPWGapOpenPenalty);
  t.ProteinPWGapExtendPenalty = NumberText(S.ProteinPWGapExtendPenalty);
  t.ProteinGapOpenPenalty = NumberText(S.ProteinGapOpenPenalty);
  t.ProteinGapExtendPenalty = NumberText(S.ProteinGapExtendPenalty);
  t.TransitionWeight = NumberText(S.TransitionWeight);
  t.DivergentCutoff = std::to_string(S.DivergentCutoff);
  t.GapSeparationDistance = std::to_string(S.GapSeparationDistance);
  return t;
}

namespace {

// Penalties above this overflow the aligner's scaled integer scores.
constexpr double MaxPenalty = 1000.0;

// Member pointers let one loop reach a number and its text by the same entry. Text points to
// const, so the table can read the typed text but not alter it. The lower limit is 0 for every
// entry and is not stored.
struct TRealLimit {
  double TClustalSettings::*Value;
  const std::string TClustalSettingTexts::*Text;
  const char* Label;
  double Max;
};

// The order here decides which field is named when several are wrong.
constexpr TRealLimit RealLimits[] = {
    {&TClustalSettings::DNAPWGapOpenPenalty, &TClustalSettingTexts::DNAPWGapOpenPenalty,
     "Gap Opening Penalty (pairwise, DNA)", MaxPenalty},
    {&TClustalSettings::DNAPWGapExtendPenalty, &TClustalSettingTexts::DNAPWGapExtendPenalty,
     "Gap Extension Penalty (pairwise, DNA)", MaxPenalty},
    {&TClustalSettings::DNAGapOpenPenalty, &TClustalSettingTexts::DNAGapOpenPenalty,
     "Gap Opening Penalty (multiple, DNA)", MaxPenalty},
    {&TClustalSettings::DNAGapExtendPenalty, &TClustalSettingTexts::DNAGapExtendPenalty,
     "Gap Extension Penalty (multiple, DNA)", MaxPenalty},
    {&TClustalSettings::ProteinPWGapOpenPenalty, &TClustalSettingTexts::ProteinPWGapOpenPenalty,
     "Gap Opening Penalty (pairwise, protein)", MaxPenalty},
    {&TClustalSettings::ProteinPWGapExtendPenalty, &TClustalSettingTexts::ProteinPWGapExtendPenalty,
     "Gap Extension Penalty (pairwise, protein)", MaxPenalty},
    {&TClustalSettings::ProteinGapOpenPenalty, &TClustalSettingTexts::ProteinGapOpenPenalty,
     "Gap Opening Penalty (multiple, protein)", MaxPenalty},
    {&TClustalSettings::ProteinGapExtendPenalty, &TClustalSettingTexts::ProteinGapExtendPenalty,
     "Gap Extension Penalty (multiple, protein)", MaxPenalty},
    {&TClustalSettings::TransitionWeight, &TClustalSettingTexts::TransitionWeight, "Transition Weight", 1.0},
};

struct TIntLimit {
  int32_t TClustalSettings::*Value;
  const std::string TClustalSettingTexts::*Text;
  const char* Label;
  int32_t Max;
};

constexpr TIntLimit IntLimits[] = {
    {&TClustalSettings::DivergentCutoff, &TClustalSettingTexts::DivergentCutoff, "Delay Divergent Cutoff (%)", 100},
    {&TClustalSettings::GapSeparationDistance, &TClustalSettingTexts::GapSeparationDistance, "Gap Separation Distance",
     1000},
};

}  // namespace

bool CheckClustalSettings(const TClustalSettings& Settings, std::string& ErrorMsg) {
  for (const auto& f : RealLimits) {
    const double v = Settings.*f.Value;
    // Written as a negated "inside" test so that NaN, which fails both comparisons, is rejected
    // too; "v < 0 || v > Max" would let it through. Both ends are allowed: a transition weight of
    // 1 passes, 1.01 does not.
    if (!(v >= 0 && v <= f.Max)) {
      ErrorMsg = fmt::format("{} must lie between 0 and {}, not {}.", f.Label, f.Max, v);
      return false;
    }
  }
  for (const auto& f : IntLimits) {
    const int32_t v = Settings.*f.Value;
    if (v < 0 || v > f.Max) {
      ErrorMsg = fmt::format("{} must lie between 0 and {}, not {}.", f.Label, f.Max, v);
      return false;
    }
  }
  return true;
}

bool ClustalSettingsFromTexts(const TClustalSettingTexts& Texts, TClustalSettings& Settings, std::string& ErrorMsg) {
  // Starts from the caller's record because the matrix choices, the switches and the guide tree
  // file have no text here and must carry over.
  TClustalSettings out = Settings;
  for (const auto& f : RealLimits) {
    const std::string& text = Texts.*f.Text;
    if (!TryStrToFloat(text, out.*f.Value)) {
      ErrorMsg = fmt::format("{} must be a number, not \"{}\".", f.Label, text);
      return false;
    }
  }
  for (const auto& f : IntLimits) {
    const std::string& text = Texts.*f.Text;
    if (!TryStrToInt(text, out.*f.Value)) {
      ErrorMsg = fmt::format("{} must be a whole number, not \"{}\".", f.Label, text);
      return false;
    }
  }
  // Ranges are checked only after all texts have parsed: with "2000" as the first penalty and
  // "abc" as the transition weight, the message names the transition weight.
  if (!CheckClustalSettings(out, ErrorMsg)) return false;
  Settings = out;
  // A passing check leaves the message as it was, so an older error is cleared here.
  ErrorMsg.clear();
  return true;
}

}  // namespace zova
