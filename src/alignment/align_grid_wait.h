#pragma once
// TGridWait: the wait window of a long grid operation ("Please Wait", no
// Cancel). The action text changes at most every 200 ms, so updating it costs
// nothing in the row loops; each change lets pending window events run (the
// wait window keeps the user's input from the other windows meanwhile). The
// window is hidden when the object goes. While one is alive a grid operation
// is half done, so results that change the grid wait for it (Busy).

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "data/data_services.h"

namespace zova {

class TGridWait {
 public:
  explicit TGridWait(const std::string& Action, bool Show = true) : FCounted(Show) {
    if (!Show) return;
    ++FBusy;
    FWait = CreatePleaseWait(false);
    if (!FWait) return;
    FWait->SetCaption("Please Wait");
    FWait->SetShowCancel(false);
    FWait->Show();
    // Shown with its text at once: setting the text lets the window paint.
    FWait->SetAction(Action);
  }
  ~TGridWait() {
    if (FWait) FWait->Hide();
    if (FCounted) --FBusy;
  }
  TGridWait(const TGridWait&) = delete;
  TGridWait& operator=(const TGridWait&) = delete;

  // Calls Text for the new action text once more than 200 ms have passed.
  void Step(const std::function<std::string()>& Text) {
    if (!FWait) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - FLast <= std::chrono::milliseconds(200)) return;
    FLast = now;
    FWait->SetAction(Text());
  }

  // True while a grid operation that lets window events run is under way
  // (main thread only).
  static bool Busy() { return FBusy > 0; }

 private:
  static inline int FBusy = 0;
  bool FCounted = false;
  std::unique_ptr<IPleaseWait> FWait;
  std::chrono::steady_clock::time_point FLast = std::chrono::steady_clock::now();
};

// A count with thousands separators ("1,234").
inline std::string GroupedCount(int64_t N) {
  std::string digits = std::to_string(N < 0 ? -N : N), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return N < 0 ? "-" + out : out;
}

}  // namespace zova
