#pragma once
// TStyleSheet: the CSS rules every caption carries, one TStyle per selector,
// rebuilt from a few font settings whenever a size changes. The caption
// engine binds the rules' text as the value "Style"; the template supplies
// the surrounding style element. Font sizes are in px; the body never goes
// below 6 by decrements nor above MaxFontSize by increments, and the other
// four sizes move with it step for step.
//
// A plain owner of its styles; not shared between threads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zova {

enum TStyleType : uint8_t { stGlobal, stClass, stId };

class TStyle {
 public:
  TStyle(std::string AName, TStyleType AStyleType) : Name(std::move(AName)), StyleType(AStyleType) {}
  // Appends the declaration, adding ";" when it does not already end with one.
  void Add(const std::string& Declaration);
  void SetName(const std::string& Value) { Name = Value; }
  void SetStyleType(TStyleType Value) { StyleType = Value; }
  // Prefix ("", "." or "#") + Name + " {" + the declarations run together + "}".
  std::string StyleString() const;

  std::string Name;
  TStyleType StyleType;
  std::vector<std::string> Declarations;
};

class TStyleSheet {
 public:
  TStyleSheet() { RefreshStyleSheet(); }

  // Frees the styles and builds the thirteen rules from the current settings.
  void RefreshStyleSheet();
  // One px up for all five sizes; nothing once the body is at MaxFontSize.
  void IncrementFontSizes();
  // One px down for all five sizes; nothing once the body is at 6.
  void DecrementFontSize();
  // Once per sheet, for factors above 1: grows all five sizes together until
  // the body reaches round-half-even(body x Factor), at most MaxFontSize.
  void ScaleUpFontSizes(double Factor);
  // The StyleString of each rule, in order.
  std::vector<std::string> GetStyleSheet() const;
  // Those lines, each followed by a line break.
  std::string GetStyleSheetString() const;
  // Null outside the list / for a name no rule has (exact).
  TStyle* GetStyle(int32_t Index) const;
  TStyle* GetStyleByName(const std::string& Name) const;
  bool HasStyle(const std::string& Name) const { return GetStyleByName(Name) != nullptr; }
  void ClearStyles() { Styles.clear(); }

  // These store only; the next refresh applies them.
  void SetBodyFontSize(int32_t Value) { BodyFontSize = Value; }
  void SetReferenceFontSize(int32_t Value) { ReferenceFontSize = Value; }
  void SetDisclaimerFontSize(int32_t Value) { DisclaimerFontSize = Value; }
  void SetFigureTitleFontSize(int32_t Value) { FigureTitleFontSize = Value; }
  void SetNoteFontSize(int32_t Value) { NoteFontSize = Value; }
  void SetFontName(const std::string& Value) { FontName = Value; }

  bool FontsScaledUp = false;
  int32_t BodyFontSize = 12;
  int32_t MaxFontSize = 200;
  std::vector<std::unique_ptr<TStyle>> Styles;
  std::string FontName = "Arial, Helvetica, sans-serif";
  int32_t ReferenceFontSize = 12;
  int32_t DisclaimerFontSize = 10;
  int32_t FigureTitleFontSize = 16;
  int32_t NoteFontSize = 14;

 private:
  TStyle& AddStyle(const std::string& Name, TStyleType Type);
  void StepSizes(int32_t Delta);
};

}  // namespace zova
