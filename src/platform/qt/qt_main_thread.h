#pragma once
// Synchronize and Queue over the Qt event loop of the application object.

#include "platform/main_thread.h"

namespace zova {

class TQtMainThread final : public IMainThread {
 public:
  void Synchronize(const std::function<void()>& Work) override;
  void Queue(std::function<void()> Work) override;
  bool IsMainThread() const override;
};

}  // namespace zova
