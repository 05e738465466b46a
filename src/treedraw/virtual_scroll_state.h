#pragma once
// The bookkeeping of a window onto a large virtual drawing area (the "box"):
// scroll position, box size, clamping of wanted positions, scroll-bar
// ranges scaled below 30000, scroll messages, and the conversion between box
// and client coordinates that every tree drawing goes through.
//
// Box coordinates are pixels of the virtual area, origin at its top-left
// corner; client coordinates are pixels of the window. The scroll position is
// the box point shown at the client's top-left corner; it is negative when a
// box smaller than the client is centred (bpCenter).
//
// The window itself is reached through the virtual hooks at the end (client
// size, scroll bars, moving the window contents, invalidation); their
// defaults serve headless use: the client size is whatever SetClientSize
// gave, scroll bars are remembered in ScrollBarInfo, nothing is painted.
// User-interface thread only. GetOptimalPixelFormat's fallback raises
// EZovaError when even a 4-bit image of the area exceeds 2 GB.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/display_styles.h"

namespace zova {

enum TBoxPlacement : uint8_t { bpCenter, bpLeftTop };
enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
// The scroll actions of a scroll bar.
enum TScrollCode : uint8_t {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,
  scTrack,
  scTop,
  scBottom,
  scEndScroll
};

// "Device", "Single bit", "4 bit" ... "32 bit", "Custom".
std::string PixelFormatToString(TPixelFormat Format);
// The pixel format to use for a Width x Height image that could not be made
// as it is: the widest whose bytes stay below 2^31; raises EZovaError "The
// memory required to draw the image exceeds the 2 GB limit" when none does.
TPixelFormat PixelFormatForLargeArea(int64_t Width, int64_t Height);

struct TScrollBarInfo {
  int32_t Max = 0;
  int32_t Page = 0;
  int32_t Position = 0;
  friend bool operator==(const TScrollBarInfo&, const TScrollBarInfo&) = default;
};

class TVirtualScrollState {
 public:
  TVirtualScrollState() = default;
  virtual ~TVirtualScrollState() = default;

  bool AutoScroll = true;
  TBoxPlacement BoxPlacement = bpCenter;
  bool Tracking = true;
  int32_t FLineStep = 9;
  std::function<void()> OnUpdateScrollPosition;

  int32_t ScrollX() const { return FScrollX; }
  int32_t ScrollY() const { return FScrollY; }
  int32_t BoxWidth() const { return FBoxWidth; }
  int32_t BoxHeight() const { return FBoxHeight; }
  float ScrollFactor() const { return FScrollFactor; }

  // Nothing when all four equal the current values; a new (X, Y) becomes the
  // scroll position (UpdateScrollPosition runs); then the box size, then the bars.
  virtual void SetScrollBounds(int32_t X, int32_t Y, int32_t W, int32_t H);
  // Fires OnUpdateScrollPosition.
  virtual void UpdateScrollPosition();
  // Scrolls by at most the wanted distance; DX and DY return what was scrolled.
  void ScrollBy(int32_t& DX, int32_t& DY);
  void ScrollTo(int32_t X, int32_t Y);
  void ScrollToYCoord(int32_t Y) { ScrollTo(FScrollX, Y); }
  void ScrollToBottom() { ScrollTo(FScrollX, FBoxHeight - ClientHeight()); }

  // CX, CY always receive the converted point; the result tells whether it
  // lies inside the box (false, CX = X, CY = Y, when the box has no area).
  bool BoxToClient(int32_t X, int32_t Y, int32_t& CX, int32_t& CY) const;
  TPoint BoxToClient(TPoint P) const;
  // BX = BY = 0 when the box has no area.
  bool ClientToBox(int32_t X, int32_t Y, int32_t& BX, int32_t& BY) const;
  void ConvertToClientCoords(std::span<const TPoint> Src, std::span<TPoint> Dst, int32_t Count) const;
  void ConvertToClientCoords(const TRect& R, TRect& Dst) const;
  void ConvertToBoxCoords(std::span<const TPoint> Src, std::span<TPoint> Dst, int32_t Count) const;
  bool XCoordInView(int32_t X) const { return FScrollX <= X && X <= FScrollX + ClientWidth(); }
  bool YCoordInView(int32_t Y) const { return FScrollY <= Y && Y <= FScrollY + ClientHeight(); }
  bool IsVisible(TPoint P) const { return XCoordInView(P.X) && YCoordInView(P.Y); }

  // A wanted position clamped to the box: 0..max(0, Box - Client) with
  // bpLeftTop; a box smaller than the client centred with bpCenter.
  int32_t CalculateThumbPosition(int32_t Pos, int32_t BoxSize, int32_t ClientSize) const;
  void UpdateScrollBars();
  void RemoveScrollBars();
  void SetAutoScroll(bool Value);
  void SetBoxPlacement(TBoxPlacement Value);
  // A scroll message of bar 0 (horizontal) or 1 (vertical); Pos is the bar
  // position of scPosition and scTrack.
  void HandleScrollMessage(int32_t Bar, TScrollCode Code, int32_t Pos);

  // ---- the window (headless defaults) ----
  virtual int32_t ClientWidth() const { return FClientWidth; }
  virtual int32_t ClientHeight() const { return FClientHeight; }
  void SetClientSize(int32_t W, int32_t H) {
    FClientWidth = W;
    FClientHeight = H;
  }
  virtual bool HandleAllocated() const { return true; }
  virtual void SetScrollBarInfo(int32_t Bar, const TScrollBarInfo& Info) { ScrollBarInfo[Bar & 1] = Info; }
  virtual int32_t GetScrollBarPosition(int32_t Bar) const { return ScrollBarInfo[Bar & 1].Position; }
  virtual void SetScrollBarPosition(int32_t Bar, int32_t Pos) { ScrollBarInfo[Bar & 1].Position = Pos; }
  // Moves the window contents by (DX, DY) and invalidates the uncovered strip.
  virtual void ScrollWindowBy(int32_t /*DX*/, int32_t /*DY*/) {}
  virtual void Invalidate() {}
  virtual void Repaint() {}

  std::array<TScrollBarInfo, 2> ScrollBarInfo{};

 protected:
  void SetScrollPos(int32_t X, int32_t Y) {
    FScrollX = X;
    FScrollY = Y;
  }

  int32_t FScrollX = 0;
  int32_t FScrollY = 0;
  int32_t FBoxWidth = 0;
  int32_t FBoxHeight = 0;
  float FScrollFactor = 1.0f;

 private:
  int32_t FClientWidth = 0;
  int32_t FClientHeight = 0;
};

}  // namespace zova
