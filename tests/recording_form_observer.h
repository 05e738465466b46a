#pragma once
// A workflow step's side of the result windows, as tests watch it: the
// windows handed to it and every window that told it that it goes.

#include <vector>

#include "platform/result_forms.h"

namespace zova::test {

class TRecordingFormObserver final : public IFormObserver {
 public:
  void AddResultForm(IResultForm* Form) override {
    Added.push_back(Form);
    if (auto* Observed = dynamic_cast<IObservedForm*>(Form)) Observed->AddFormObserver(this);
  }
  int32_t RemoveResultsForm(IResultForm* Form) override {
    Gone.push_back(Form);
    return static_cast<int32_t>(Gone.size()) - 1;
  }
  std::vector<IResultForm*> Added;
  std::vector<IResultForm*> Gone;
};

}  // namespace zova::test
