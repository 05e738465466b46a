#pragma once
// The check-box picture the data explorers draw in their names columns: the
// style's own check box, checked or not, at the style's indicator size.

#include <QPixmap>

class QWidget;

namespace zova {

QPixmap GridCheckImage(const QWidget* Widget, bool Checked);

}  // namespace zova
