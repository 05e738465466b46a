#pragma once
// A window with work of its own (unsaved edits, results) that a quit asks
// about before any window closes: with two such windows, a Cancel at the
// second must not find the first already gone with its work.

namespace zova {

class IQuitAskedWindow {
 public:
  virtual ~IQuitAskedWindow() = default;
  // Asks what closing the window asks (Yes saves) and leaves the window as
  // it was, so that a quit cancelled later asks again; false when the user
  // keeps the window (Cancel, or a save that did not happen).
  virtual bool AskForQuit() = 0;
  // Every answer is in: closes the window, asking nothing.
  virtual void CloseAfterQuitAnswers() = 0;
};

}  // namespace zova
