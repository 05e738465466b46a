#pragma once
// Result windows and the workflow steps that opened them. A step keeps the
// windows its analysis showed (to bring them up again later) and observes
// them; a window tells its observers when it closes, and an observer that
// goes first tells its windows to forget it. One definition for both sides:
// the Tree Explorer and the other result windows implement the window side,
// the workflow elements the observer side.
//
// User-interface thread only; nothing here is owned through these pointers.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zova {

class IFormObserver;

// A result window as a step keeps it.
class IResultForm {
 public:
  virtual ~IResultForm() = default;
  // False once the window has been closed (it may still exist, hidden).
  virtual bool IsStillOpen() const = 0;
  // Shows the window again and raises it.
  virtual void BringUp() = 0;
};

class IFormObserver {
 public:
  virtual ~IFormObserver() = default;
  // The window is going; the index it had in the observer's list, -1 when
  // it was not registered.
  virtual int32_t RemoveResultsForm(IResultForm* Form) = 0;
  virtual void AddResultForm(IResultForm* Form) = 0;
};

// A result window that tells its observers when it closes.
class IObservedForm {
 public:
  virtual ~IObservedForm() = default;
  // Observer (not owned) is told once, when the window closes; added once.
  virtual void AddFormObserver(IFormObserver* Observer) = 0;
  // An observer that goes before the window.
  virtual void RemoveFormObserver(IFormObserver* Observer) = 0;
};

// The observers of one window, for the windows that implement IObservedForm.
class TFormObserverList {
 public:
  void Add(IFormObserver* Observer) {
    if (Observer && std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end())
      FObservers.push_back(Observer);
  }
  void Remove(IFormObserver* Observer) { std::erase(FObservers, Observer); }
  // Form is closing or being freed: every observer forgets it, once.
  void TellFormGoes(IResultForm* Form) {
    // An observer may add or remove observers while it is told.
    const std::vector<IFormObserver*> Told = std::move(FObservers);
    FObservers.clear();
    for (IFormObserver* Observer : Told) Observer->RemoveResultsForm(Form);
  }
  const std::vector<IFormObserver*>& Observers() const { return FObservers; }

 private:
  std::vector<IFormObserver*> FObservers;
};

}  // namespace zova
