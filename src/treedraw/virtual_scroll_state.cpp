/*
 * Holds the scroll position and size of a large virtual box and works out how far each request may
 * move it. Changes of size or placement go through UpdateScrollBars, which clamps the position
 * again and refreshes the bars. Scroll steps go through ScrollBy or HandleScrollMessage, which
 * store the new position, notify the listener, shift the window and then bring the bar into line.
 * Positions are in box pixels; bar values are those pixels times FScrollFactor.
 */
#include "treedraw/virtual_scroll_state.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/numeric_utils.h"

namespace zova {

std::string PixelFormatToString(TPixelFormat Format) {
  switch (Format) {
    case pfDevice:
      return "Device";
    case pf1bit:
      return "Single bit";
    case pf4bit:
      return "4 bit";
    case pf8bit:
      return "8 bit";
    case pf15bit:
      return "15 bit";
    case pf16bit:
      return "16 bit";
    case pf24bit:
      return "24 bit";
    case pf32bit:
      return "32 bit";
    case pfCustom:
      return "Custom";
  }
  return "Custom";
}

TPixelFormat PixelFormatForLargeArea(int64_t Width, int64_t Height) {
  const int64_t a = Width * Height;
  constexpr int64_t limit = 2147483647;
  if (4 * a < limit) return pf32bit;
  if (3 * a < limit) return pf24bit;
  if (2 * a < limit) return pf16bit;
  if (a < limit) return pf8bit;
  if (static_cast<float>(a) / 2.0f < 2147483648.0f) return pf4bit;
  throw EZovaError("The memory required to draw the image exceeds the 2 GB limit");
}

void TVirtualScrollState::SetScrollBounds(int32_t X, int32_t Y, int32_t W, int32_t H) {
  if (X == FScrollX && Y == FScrollY && W == FBoxWidth && H == FBoxHeight) return;
  if (X != FScrollX || Y != FScrollY) {
    // Stored as given, without clamping; the listener runs while the old box size is still set.
    // UpdateScrollBars below then clamps against the new size.
    SetScrollPos(X, Y);
    UpdateScrollPosition();
  }
  FBoxWidth = W;
  FBoxHeight = H;
  UpdateScrollBars();
}

void TVirtualScrollState::UpdateScrollPosition() {
  if (OnUpdateScrollPosition) OnUpdateScrollPosition();
}

// Limits a position to what the client area allows. With a box of 1000 and a client of 300, 900
// becomes 700 and -20 becomes 0. If the box is smaller, the result is 0, or negative when centred:
// box 300 in client 500 has a slack of 200 and gives -100, which puts the box 100 pixels in.
int32_t TVirtualScrollState::CalculateThumbPosition(int32_t Pos, int32_t BoxSize, int32_t ClientSize) const {
  const int32_t slack = (BoxPlacement == bpCenter && BoxSize != 0 && ClientSize >= BoxSize) ? ClientSize - BoxSize : 0;
  const int32_t m = std::min(Pos, BoxSize - ClientSize);
  return std::max(m, -(slack / 2));
}

void TVirtualScrollState::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  const int32_t largest = std::max(FBoxWidth, FBoxHeight);
  // Keeps bar values within 30000: a box side of 60000 gives 0.5. Both bars share the factor of
  // the longer side.
  FScrollFactor = largest < 30001 ? 1.0f : 30000.0f / static_cast<float>(largest);
  const int32_t x = CalculateThumbPosition(FScrollX, FBoxWidth, ClientWidth());
  const int32_t y = CalculateThumbPosition(FScrollY, FBoxHeight, ClientHeight());
  // The clamping is done even with AutoScroll off; just the bars are skipped then.
  if (x != FScrollX || y != FScrollY) {
    SetScrollPos(x, y);
    UpdateScrollPosition();
    Invalidate();
  }
  if (!AutoScroll) return;
  auto scaled = [this](int32_t v) { return static_cast<int32_t>(RoundEven(v * static_cast<double>(FScrollFactor))); };
  SetScrollBarInfo(0, {scaled(FBoxWidth), scaled(ClientWidth()), scaled(FScrollX)});
  SetScrollBarInfo(1, {scaled(FBoxHeight), scaled(ClientHeight()), scaled(FScrollY)});
}

void TVirtualScrollState::RemoveScrollBars() {
  if (!HandleAllocated()) return;
  SetScrollBarInfo(0, {});
  SetScrollBarInfo(1, {});
}

void TVirtualScrollState::SetAutoScroll(bool Value) {
  // Set before the call below, because UpdateScrollBars leaves the bars alone while AutoScroll is
  // false.
  AutoScroll = Value;
  if (Value) {
    UpdateScrollBars();
  } else {
    RemoveScrollBars();
    SetScrollPos(0, 0);
  }
}

void TVirtualScrollState::SetBoxPlacement(TBoxPlacement Value) {
  BoxPlacement = Value;
  // Centring permits negative positions and other placements do not, so the position has to be
  // worked out again.
  UpdateScrollBars();
}

// DX and DY go in as the wanted step and come back as the step taken. At position 690 of a box of
// 1000 in a client of 300, DX = 30 reaches 700 and returns as 10. The window shifts by the
// negative step, since the contents move against the view.
void TVirtualScrollState::ScrollBy(int32_t& DX, int32_t& DY) {
  const int32_t x = CalculateThumbPosition(FScrollX + DX, FBoxWidth, ClientWidth());
  const int32_t y = CalculateThumbPosition(FScrollY + DY, FBoxHeight, ClientHeight());
  DX = x - FScrollX;
  DY = y - FScrollY;
  if (DX == 0 && DY == 0) return;
  SetScrollPos(x, y);
  UpdateScrollPosition();
  ScrollWindowBy(-DX, -DY);
  const auto scaled = [this](int32_t v) {
    return static_cast<int32_t>(RoundEven(v * static_cast<double>(FScrollFactor)));
  };
  if (GetScrollBarPosition(0) != scaled(x)) SetScrollBarPosition(0, scaled(x));
  if (GetScrollBarPosition(1) != scaled(y)) SetScrollBarPosition(1, scaled(y));
}

void TVirtualScrollState::ScrollTo(int32_t X, int32_t Y) {
  UpdateScrollPosition();
  if (X == FScrollX && Y == FScrollY) return;
  const int32_t oldX = FScrollX;
  const int32_t oldY = FScrollY;
  SetScrollPos(std::min(X, FBoxWidth), std::min(Y, FBoxHeight));
  ScrollWindowBy(oldX - X, oldY - Y);
  const auto scaled = [this](int32_t v) {
    return static_cast<int32_t>(RoundEven(v * static_cast<double>(FScrollFactor)));
  };
  if (GetScrollBarPosition(0) != scaled(X)) SetScrollBarPosition(0, scaled(X));
  if (GetScrollBarPosition(1) != scaled(Y)) SetScrollBarPosition(1, scaled(Y));
  Invalidate();
}

// The point is written even when the result is false; for an empty box it is the input unchanged.
bool TVirtualScrollState::BoxToClient(int32_t X, int32_t Y, int32_t& CX, int32_t& CY) const {
  CX = X;
  CY = Y;
  if (FBoxWidth <= 0 || FBoxHeight <= 0) return false;
  CX = X - FScrollX;
  CY = Y - FScrollY;
  return CX >= 0 && CX < FBoxWidth && CY >= 0 && CY < FBoxHeight;
}

TPoint TVirtualScrollState::BoxToClient(TPoint P) const {
  TPoint c;
  // The result is dropped, so a point outside the area is converted all the same.
  BoxToClient(P.X, P.Y, c.X, c.Y);
  return c;
}

// Unlike BoxToClient, an empty box yields (0, 0) here. Otherwise the converted point is written
// even if it lies outside the box.
bool TVirtualScrollState::ClientToBox(int32_t X, int32_t Y, int32_t& BX, int32_t& BY) const {
  BX = 0;
  BY = 0;
  if (FBoxWidth <= 0 || FBoxHeight <= 0) return false;
  BX = X + FScrollX;
  BY = Y + FScrollY;
  return BX >= 0 && BX < FBoxWidth && BY >= 0 && BY < FBoxHeight;
}

void TVirtualScrollState::ConvertToClientCoords(std::span<const TPoint> Src, std::span<TPoint> Dst,
                                                int32_t Count) const {
  // Converts no more points than the shorter span holds. A negative Count is raised to 0 before
  // the cast, which would otherwise turn it into a huge size.
  const size_t n = std::min({Src.size(), Dst.size(), static_cast<size_t>(std::max(Count, 0))});
  for (size_t i = 0; i < n; ++i) BoxToClient(Src[i].X, Src[i].Y, Dst[i].X, Dst[i].Y);
}

void TVirtualScrollState::ConvertToClientCoords(const TRect& R, TRect& Dst) const {
  // Coordinates are passed by value, so Dst may be the same rectangle as R.
  BoxToClient(R.Left, R.Top, Dst.Left, Dst.Top);
  BoxToClient(R.Right, R.Bottom, Dst.Right, Dst.Bottom);
}

void TVirtualScrollState::ConvertToBoxCoords(std::span<const TPoint> Src, std::span<TPoint> Dst, int32_t Count) const {
  const size_t n = std::min({Src.size(), Dst.size(), static_cast<size_t>(std::max(Count, 0))});
  for (size_t i = 0; i < n; ++i) ClientToBox(Src[i].X, Src[i].Y, Dst[i].X, Dst[i].Y);
}

void TVirtualScrollState::HandleScrollMessage(int32_t Bar, TScrollCode Code, int32_t Pos) {
  if (!AutoScroll) return;
  const bool horizontal = Bar == 0;
  const int32_t current = horizontal ? FScrollX : FScrollY;
  const int32_t box = horizontal ? FBoxWidth : FBoxHeight;
  const int32_t client = horizontal ? ClientWidth() : ClientHeight();
  double wanted = current;
  switch (Code) {
    case scLineUp:
      wanted = current - FLineStep;
      break;
    case scLineDown:
      wanted = current + FLineStep;
      break;
    case scPageUp:
      wanted = current - client;
      break;
    case scPageDown:
      wanted = current + client;
      break;
    case scPosition:
      // Pos is in bar units; dividing by the factor gives box pixels, so 6000 at a factor of 0.5
      // means 12000.
      wanted = Pos / static_cast<double>(FScrollFactor);
      break;
    case scTrack:
      // With Tracking off, the box stays put while the thumb is dragged.
      if (!Tracking) return;
      wanted = Pos / static_cast<double>(FScrollFactor);
      break;
    case scTop:
      wanted = 0;
      break;
    case scBottom:
      wanted = box - client;
      break;
    case scEndScroll:
      Repaint();
      return;
  }
  // Limits the target to the last full page; at 600 in a box of 1000 and a client of 300, a page
  // down wants 900 and gets 700.
  wanted = std::clamp(wanted, 0.0, static_cast<double>(std::max(box - client, 0)));
  const int32_t diff = static_cast<int32_t>(RoundEven(wanted - current));
  if (diff == 0) return;
  const int32_t next = static_cast<int32_t>(RoundEven(wanted));
  if (horizontal)
    SetScrollPos(next, FScrollY);
  else
    SetScrollPos(FScrollX, next);
  // The position is stored before the listener and the window shift, so both work with the new
  // one.
  UpdateScrollPosition();
  const int32_t moved = next - current;
  if (horizontal)
    ScrollWindowBy(-moved, 0);
  else
    ScrollWindowBy(0, -moved);
  // Uses the unrounded target, so a thumb position of 6000 comes back as 6000.
  const int32_t barPos = static_cast<int32_t>(RoundEven(wanted * static_cast<double>(FScrollFactor)));
  if (GetScrollBarPosition(Bar) != barPos) SetScrollBarPosition(Bar, barPos);
}

}  // namespace zova
