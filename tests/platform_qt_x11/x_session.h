#pragma once
// An X server of this test program's own (Xvfb, 1280 x 800, on a display
// it picks itself) with the window manager twm (or the one the program is
// given: --window-manager=openbox), for tests that read how the
// X server stacks the program's windows and that raise a window as the
// window manager does on a click on its title bar, without a word to the
// program. Started by main before the application; when Xvfb or the manager is
// missing, or will not start, XSessionMissing says what, and the tests skip.

#include <string>

namespace zova::test {

// Empty when the session runs (DISPLAY names it); else what is missing.
const std::string& XSessionMissing();
// The window manager the session runs: "twm" or "openbox".
const std::string& XSessionWindowManager();

}  // namespace zova::test
