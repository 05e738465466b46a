#include "app/zova_form.h"

#include <QApplication>

namespace zova {

TZovaForm* ZovaForm = nullptr;

TZovaForm::TZovaForm(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName(QStringLiteral("ZovaForm"));
  setWindowTitle(QApplication::applicationName());
  resize(960, 640);
  ZovaForm = this;
}

TZovaForm::~TZovaForm() {
  if (ZovaForm == this) ZovaForm = nullptr;
}

}  // namespace zova
