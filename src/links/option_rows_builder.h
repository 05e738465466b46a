/*
 * Makes settings objects row by row. TBuilder's methods create an object of the fitting type, fill
 * the shared parts through SetCommon, add limits and a default, and append it to Rows, so the
 * order of calls is the order of the rows. Rows owns the objects until the caller moves them out.
 */
#pragma once
// Building the rows of an option-definition file in code: one call per row
// with its name, caption, flags, command flags and default. Flags are letters:
// R read-only, A applies, O optional, C checked, V visible, X advanced.
// Used by the generators of the shipped definition files only.

#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_settings.h"

namespace zova::option_rows {

inline constexpr char SectionValue[] = "====================";

// The true flags of a row: R read-only, A applies, O optional, C checked,
// V visible, X advanced.
inline void SetFlags(TAnalysisSetting& S, const std::string& Flags) {
  // A letter that is absent sets its property to false, so "AV" also clears optional, checked,
  // read-only and advanced. Order does not matter, lower case does not match, and unknown letters
  // are ignored without notice.
  auto has = [&](char c) { return Flags.find(c) != std::string::npos; };
  S.SetIsReadOnly(has('R'));
  S.SetIsApplicable(has('A'));
  S.SetIsOptional(has('O'));
  S.SetIsChecked(has('C'));
  S.SetIsVisible(has('V'));
  S.SetIsAdvancedSetting(has('X'));
}

inline void SetCommon(TAnalysisSetting& S, const std::string& Name, const std::string& Caption, const std::string& Flags,
               const std::string& Short, const std::string& Long, const std::string& Hint) {
  // An empty caption falls back to the name, which is how Text rows get their display name.
  S.SetDisplayName(Caption.empty() ? Name : Caption);
  S.SetName(Name);
  SetFlags(S, Flags);
  S.SetShortCmdFlag(Short);
  S.SetLongCmdFlag(Long);
  S.SetHint(Hint);
}

using TRows = std::vector<std::unique_ptr<TAnalysisSetting>>;

struct TBuilder {
  TRows Rows;

  // A heading is a string setting whose value is SectionValue. It has no command flags and is
  // read-only unless the caller passes other flags.
  void Header(const std::string& Name, const std::string& Flags = "RAV", const std::string& Caption = "") {
    auto s = std::make_unique<TStringAnalysisSetting>(0);
    SetCommon(*s, Name, Caption, Flags, "", "", "");
    s->SetStringValue(SectionValue);
    Rows.push_back(std::move(s));
  }
  void Text(const std::string& Name, const std::string& Flags, const std::string& Short, const std::string& Long,
            const std::string& Value, const std::string& Hint = "") {
    auto s = std::make_unique<TStringAnalysisSetting>(1);
    SetCommon(*s, Name, "", Flags, Short, Long, Hint);
    s->SetStringValue(Value);
    Rows.push_back(std::move(s));
  }
  void Integer(const std::string& Name, const std::string& Caption, const std::string& Flags, const std::string& Short,
               const std::string& Long, int32_t Value, int32_t Min, int32_t Max, int32_t Step,
               const std::string& Hint) {
    auto s = std::make_unique<TIntegerAnalysisSetting>(1);
    SetCommon(*s, Name, Caption, Flags, Short, Long, Hint);
    // The limits go in before the value, so the object already holds this row's range when the
    // default arrives.
    s->SetMin(Min);
    s->SetMax(Max);
    s->SetIncrement(Step);
    s->SetIntValue(Value);
    Rows.push_back(std::move(s));
  }
  // For a number with its own range and precision. It takes no short flag and no hint; both are
  // left empty.
  void RealRange(const std::string& Name, const std::string& Caption, const std::string& Flags,
                 const std::string& Long, double Value, double Min, double Max, double Step, int32_t Precision) {
    auto s = std::make_unique<TFloatAnalysisSetting>(1);
    SetCommon(*s, Name, Caption, Flags, "", Long, "");
    s->SetMin(Min);
    s->SetMax(Max);
    s->SetIncrement(Step);
    s->SetPrecision(Precision);
    s->SetFloatValue(Value);
    Rows.push_back(std::move(s));
  }
  // For fractions: the range is fixed at 0 to 1 in steps of 0.01 with two decimals. The flags are
  // fixed too, making the row applicable, optional, visible and advanced, but not checked. Use
  // RealRange for anything else.
  void Real(const std::string& Name, const std::string& Caption, const std::string& Short, const std::string& Long,
            double Value, const std::string& Hint) {
    auto s = std::make_unique<TFloatAnalysisSetting>(1);
    SetCommon(*s, Name, Caption, "AOVX", Short, Long, Hint);
    s->SetMin(0.0);
    s->SetMax(1.0);
    s->SetIncrement(0.01);
    s->SetPrecision(2);
    s->SetFloatValue(Value);
    Rows.push_back(std::move(s));
  }
  void Pick(const std::string& Name, const std::string& Caption, const std::string& Flags, const std::string& Short,
            const std::string& Long, const std::string& Items, const std::string& ShortList,
            const std::string& LongList, const std::string& Hint, bool Multi = false) {
    // Held by the base type so that the single and multiple choice forms share the code below.
    std::unique_ptr<TPickListAnalysisSetting> s;
    if (Multi)
      s = std::make_unique<TMultiPickListSetting>(1, "");
    else
      s = std::make_unique<TPickListAnalysisSetting>(1, "");
    SetCommon(*s, Name, Caption, Flags, Short, Long, Hint);
    s->SetShortCmdPickList(ShortList);
    s->SetLongCmdPickList(LongList);
    s->SetPickList(Items);
    // The first entry of Items is the default, so put the wanted default first. The index is set
    // after the list it points into.
    s->SetItemIndex(0);
    SetFlags(*s, Flags);  // a one-item list would have made the row read-only
    Rows.push_back(std::move(s));
  }
};

}  // namespace zova::option_rows
