#include "platform_qt/window_title_fit.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>

namespace zova {

QString ShownWindowTitle(const QString& Title) {
  // As Qt hands a title to X11 window managers: the application's display
  // name follows it ("Z12: Alignment Editor — ZOVA12").
  const QString app = QGuiApplication::applicationDisplayName();
  if (Title.isEmpty() || app.isEmpty() || Title == app) return Title;
  return Title + QString::fromUtf8(" \u2014 ") + app;
}

int32_t TitleFitWidth(const QString& Title) {
  // Title bars use the application's title-bar font where the style names
  // one; a bold variant of the ordinary font is the wider common case
  // (openbox's own title font is bold).
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(ShownWindowTitle(Title)) + TitleBarAllowance;
}

void FitTitle(QDialog& Dialog) {
  Dialog.setMinimumWidth(std::max(Dialog.minimumWidth(), TitleFitWidth(Dialog.windowTitle())));
}

void FitTitle(QMessageBox& Box) {
  auto* grid = qobject_cast<QGridLayout*>(Box.layout());
  if (!grid) return;
  const int32_t margins = grid->contentsMargins().left() + grid->contentsMargins().right();
  grid->addItem(
      new QSpacerItem(TitleFitWidth(Box.windowTitle()) - margins, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
      grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace zova
