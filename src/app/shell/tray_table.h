#pragma once
// The window tray's table: which strip of the main window a window's button
// goes to, its picture and its hint, from what the window tells about itself
// (its class name, browser mode, counts and titles). Pure functions; the
// main window's tray places and refreshes the buttons.
//
// Counts shown with "%.0n" get thousands separators and no decimals.

#include <cstdint>
#include <string>

#include "common/tray_window_facts.h"

namespace zova {

enum class TTrayStrip : uint8_t { None, Tray, Pinups };

struct TTrayEntry {
  // False when the window gets no button; Error then says why ("" for the
  // browser windows that silently get none).
  bool Found = false;
  TTrayStrip Strip = TTrayStrip::None;
  int32_t Picture = -1;
  std::string Hint;
  std::string Error;
};

// The sequence explorer's hint changes while the explorers are disabled for
// large data.
TTrayEntry GetFormHintAndIconIndex(const TTrayWindowFacts& Window, bool ExplorersDisabledForLargeData);
// A tray window (the strip of data windows, wizards and progress windows),
// as opposed to a pin-up.
bool IsTrayForm(const TTrayWindowFacts& Window);
// The hint shown when the mouse is over a button; empty means "leave it".
std::string TrayHoverHint(const TTrayWindowFacts& Window, bool ExplorersDisabledForLargeData);
// The caption of a window's item in the Windows menus: the first 60 characters of its hint.
std::string WindowMenuCaption(const std::string& Hint);
// The progress window's own hint: "37% " and its statistical method.
std::string ProgressWindowHint(int32_t Position, const std::string& StatisticalMethod);

// Picture indexes of the pin-up strip used by the result drop-downs.
inline constexpr int32_t IQTreeDropDownPicture = 8;
inline constexpr int32_t OphrixDropDownPicture = 10;
// Picture of the close-data button in the tray strip.
inline constexpr int32_t CloseDataButtonPicture = 4;

}  // namespace zova
