#pragma once
// The main window.

#include <QMainWindow>

namespace zova {

class TZovaForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TZovaForm(QWidget* Parent = nullptr);
  ~TZovaForm() override;
};

// The main-window instance while it exists.
extern TZovaForm* ZovaForm;

}  // namespace zova
