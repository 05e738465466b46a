#pragma once
// Placing windows on the screen. Every new top-level window and dialog opens
// wholly inside the free area (task bars excluded) of the screen that holds
// the main window, cascaded one step down and right from the last window of
// its kind (its class) that is still shown, and clear of the main window's
// title and menu bar where the screen has room for that. A window larger
// than the area shrinks to it. A window shown again keeps where the user put
// it, moved back onto its screen if it left it.
//
// PlaceWindowFrame is the rule, on rectangles only (no widget, no screen),
// so that it is tested without a display. PlaceNewWindow applies it to one
// window; InstallWindowPlacement makes the application apply it to every
// window the first time it is shown. Rectangles are frames: decoration
// included. User-interface thread only.

#include <QRect>

class QApplication;
class QObject;
class QWidget;

namespace zova {

// Rect moved (not resized) so that it lies inside Area as far as its size
// allows; a rectangle wider or taller than Area keeps Area's left or top.
QRect MovedInto(QRect Rect, const QRect& Area);
// Rect bounded to Area's size, then moved into it.
QRect FittedInto(QRect Rect, const QRect& Area);

struct TWindowPlacementInput {
  QRect Area;       // free area of the screen that holds the main window
  QRect Frame;      // where and how large the window asks to be
  QRect Previous;   // the last shown window of its kind; null when there is none
  QRect KeepClear;  // the main window's title and menu bar; null for none
  int Step = 30;    // the cascade's offset, right and down
};

// Where the window goes. With a previous window: one step right and down from
// it; where that leaves the area, at the area's top left. The frame is then
// bounded to the area and moved into it, and moved below KeepClear when it
// would cover it and fits below it. It never lands exactly on the previous
// window: when no other place is left it takes the step and gives up size.
QRect PlaceWindowFrame(const TWindowPlacementInput& In);

// Places Window by the rule at its first show: called before the show, it
// takes effect when the window is shown, after the window's own show
// handling (which may size it) and before it reaches the screen. Once placed,
// a call keeps the window on its screen. Windows shown minimised, maximised
// or full screen are left to the window system.
void PlaceNewWindow(QWidget& Window);

// From now on every top-level window and dialog of App is placed by
// PlaceNewWindow when it is shown (by the window order keeper, which sees
// every show: window_order.h); MainWindow (kept by a guarded pointer) names
// the screen and the menu bar to keep clear. Popups, menus and tool tips are
// not touched. Returns the object that holds it, owned by App (deleting it
// ends the placement); a second call replaces the first.
QObject* InstallWindowPlacement(QApplication& App, QWidget* MainWindow);
// Whether it is installed (and not ended).
bool WindowPlacementInstalled();
// The main window it was installed with (null: none, or not installed).
QWidget* PlacedMainWindow();
// Windows, dialogs and tool windows: the kinds placed (and stacked by the
// window order); popups, menus, tool tips and splash screens see to
// themselves.
bool IsPlacedKind(const QWidget& Window);

// Shrinks and moves Window so that its frame (decoration included) lies
// inside the free area of its screen.
void KeepOnScreen(QWidget& Window);

// Where a window of Size goes beside Owner (frames), and where Owner then
// stands: right of Owner where that fits in Area, else left of it; where
// neither fits but both side by side fit the area's width, Owner moves to
// the area's left edge and the window goes right of it. A window that may
// narrow to MinWidth (0: it may not) then takes the room on the roomier side
// where that is at least MinWidth, else, where Owner and MinWidth fit the
// width, the room right of Owner moved to the left edge. Else the window
// goes against the side of Area with more room, covering as little of Owner
// as the area allows. Tops aligned with Owner's, moved into Area. OwnerStays:
// the steps that move Owner are left out.
struct TBesidePlacement {
  QRect Owner, Window;
};
TBesidePlacement PlaceBesideFrame(const QRect& Area, const QRect& Owner, const QSize& Size, int MinWidth = 0,
                                  bool OwnerStays = false);
// Moves Window (not yet shown, or shown), and Owner where the rule says,
// by that rule on Owner's screen: an editor opened by a wizard leaves the
// wizard in view. MayNarrow: Window may give up width, down to 480 pixels
// (half the screen on a narrower one), to stand beside Owner. OwnerStays:
// Owner is not moved, and Window goes as near beside it as that leaves
// room for. A window not shown yet stays there at its first show
// (PlaceNewWindow then only keeps it on the screen).
void PlaceBeside(QWidget& Window, QWidget& Owner, bool MayNarrow = false, bool OwnerStays = false);

// The window system keeps Window in front of Owner's window (Window is its
// transient, and a plain window becomes a dialog window with title bar,
// minimise and close buttons), without making Owner its parent: whoever
// owns Window still frees it; and the window order keeps it over Owner as a
// wizard (window_order.h), also under window managers that stack by the
// last click alone. Call it before showing Window. Owner null: nothing
// changes.
void KeepInFrontOf(QWidget& Window, QWidget* Owner);

// The same for a window Owner also owns (frees): Window becomes Owner's
// child window of the dialog kind, with a main window's title bar buttons
// (minimise, maximise, close), kept over Owner as its tool: a tool of the
// main window, or a window of a tool.
void KeepInFrontOfOwner(QWidget& Window, QWidget* Owner);

// A window of its own that belongs to Owner (not a tool kept over it) opens
// clear of Owner's title, menu bar and tool bars where the screen has room
// below them, so that it hides none of Owner's commands.
void KeepClearOfOwnerBars(QWidget& Window, QWidget* Owner);

}  // namespace zova
