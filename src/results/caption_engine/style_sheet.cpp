/*
 * Turns a handful of font settings into CSS rules held as a list of styles, then into text on
 * request. Each rebuild throws the whole list away and makes it again from the settings, so a
 * style added or edited from outside lasts only until the next rebuild, and pointers obtained from
 * the sheet dangle after it. The size-changing calls first alter the numbers and then rebuild; the
 * constructor rebuilds too, so a new sheet already has its rules.
 */
#include "results/caption_engine/style_sheet.h"

#include <fmt/format.h>

#include <cmath>

namespace zova {

void TStyle::Add(const std::string& Declaration) {
  // The empty test must come first, since back() needs at least one character. An empty
  // declaration is stored as a lone ";".
  if (!Declaration.empty() && Declaration.back() == ';')
    Declarations.push_back(Declaration);
  else
    Declarations.push_back(Declaration + ";");
}

std::string TStyle::StyleString() const {
  std::string s = StyleType == stClass ? "." : StyleType == stId ? "#" : "";
  s += Name + " {";
  for (const std::string& d : Declarations) s += d;
  return s + "}";
}

TStyle& TStyleSheet::AddStyle(const std::string& Name, TStyleType Type) {
  Styles.push_back(std::make_unique<TStyle>(Name, Type));
  return *Styles.back();
}

void TStyleSheet::RefreshStyleSheet() {
  ClearStyles();
  // The text already carries its semicolon, so Add stores it unchanged: size 12 gives "font-size:
  // 12px;".
  const auto px = [](int32_t Size) { return fmt::format("{}px;", Size); };
  // This reference stays valid while later AddStyle calls grow the list, because the list holds
  // pointers and the styles themselves do not move.
  TStyle& body = AddStyle("body", stGlobal);
  body.Add(fmt::format("font-family: {};", FontName));
  body.Add("font-size: " + px(BodyFontSize));
  body.Add("background-color: #ffffff;");
  body.Add("margin-left: 10px;");
  body.Add("margin-right: 10px;");
  TStyle& th = AddStyle("th", stGlobal);
  th.Add("border-top: 2px solid black;");
  th.Add("border-bottom: 1px solid black;");
  TStyle& td = AddStyle("td", stGlobal);
  td.Add("padding: 5px;");
  td.Add("text-align: center;");
  TStyle& table = AddStyle("table", stGlobal);
  table.Add("border-collapse: collapse;");
  table.Add("width: 480px;");
  table.Add("font-family: " + FontName + ";");
  AddStyle("content", stId).Add("text-align: justify;");
  TStyle& reference = AddStyle("reference", stClass);
  reference.Add("font-size: " + px(ReferenceFontSize));
  reference.Add("margin: 2px 0px 2px 0px;");
  reference.Add("text-indent: -1em;");
  reference.Add("padding-left: 1em;");
  TStyle& disclaimer = AddStyle("disclaimer", stId);
  disclaimer.Add("font-size: " + px(DisclaimerFontSize));
  disclaimer.Add("margin-top: 15px;");
  AddStyle("rowHeader", stClass).Add("font-weight: bold;");
  // The name holds a descendant selector, giving ".lastRow td {...}"; a lookup by name needs the
  // full "lastRow td".
  AddStyle("lastRow td", stClass).Add("border-bottom: 2px solid black;");
  TStyle& title = AddStyle("figureTitle", stClass);
  title.Add("font-weight: bold;");
  title.Add("font-family: " + FontName + ";");
  title.Add("font-size: " + px(FigureTitleFontSize));
  title.Add("padding: 2px;");
  title.Add("text-align: left;");
  TStyle& note = AddStyle("note", stClass);
  note.Add("font-size: " + px(NoteFontSize));
  note.Add("padding: 2px;");
  note.Add("text-align: justify;");
  AddStyle("highlighted", stClass).Add("font-weight:bold;");
  AddStyle("preventwrap td", stClass).Add("white-space:nowrap;");
}

// Changes the numbers only. Callers refresh afterwards, so a scale of many steps rebuilds the
// rules once.
void TStyleSheet::StepSizes(int32_t Delta) {
  BodyFontSize += Delta;
  ReferenceFontSize += Delta;
  NoteFontSize += Delta;
  FigureTitleFontSize += Delta;
  DisclaimerFontSize += Delta;
}

void TStyleSheet::IncrementFontSizes() {
  if (BodyFontSize == MaxFontSize) return;
  StepSizes(1);
  RefreshStyleSheet();
}

void TStyleSheet::DecrementFontSize() {
  if (BodyFontSize == 6) return;
  StepSizes(-1);
  RefreshStyleSheet();
}

void TStyleSheet::ScaleUpFontSizes(double Factor) {
  // The factor is compared as the single-precision value the screen reports.
  const float f = static_cast<float>(Factor);
  // Written as a negated comparison so that a NaN factor also returns here.
  if (!(f - 1.0f > 1e-12f) || FontsScaledUp) return;
  // Set even when rounding leaves the size as it was: body 12 with factor 1.01 gives target 12, no
  // steps, and later calls still do nothing.
  FontsScaledUp = true;
  // nearbyint rounds halves to the even neighbour in the default mode.
  const double target = std::min<double>(std::nearbyint(BodyFontSize * Factor), MaxFontSize);
  while (BodyFontSize < target) StepSizes(1);
  // The sizes keep their distances, not their ratios: with the defaults and factor 1.5 the body
  // goes from 12 to 18 in six steps, and the figure title from 16 to 22.
  RefreshStyleSheet();
}

std::vector<std::string> TStyleSheet::GetStyleSheet() const {
  std::vector<std::string> lines;
  lines.reserve(Styles.size());
  for (const auto& s : Styles) lines.push_back(s->StyleString());
  return lines;
}

std::string TStyleSheet::GetStyleSheetString() const {
  std::string text;
  for (const std::string& l : GetStyleSheet()) text += l + "\n";
  return text;
}

TStyle* TStyleSheet::GetStyle(int32_t Index) const {
  if (Index < 0 || Index >= static_cast<int32_t>(Styles.size())) return nullptr;
  return Styles[Index].get();
}

// Compares bare names without the prefix, so "content" finds the "#content" rule. With duplicate
// names the first one added wins.
TStyle* TStyleSheet::GetStyleByName(const std::string& Name) const {
  for (const auto& s : Styles)
    if (s->Name == Name) return s.get();
  return nullptr;
}

}  // namespace zova
