/*
 * Builds a popup menu from the items that QvlResultsMenuItems gives for a link, and routes every
 * triggered action to one callback.
 */
#include "links/ui/qvl_results_menu.h"

#include <QAction>
#include <QMenu>

#include "links/qvl_linker.h"
#include "platform_qt/qt_text.h"

namespace zova {

QMenu* BuildQvlResultsPopupMenu(const TQvlLinker& Link, QWidget* Owner, const TQvlMenuClick& OnClick) {
  auto* menu = new QMenu(Owner);
  menu->setObjectName(QStringLiteral("QvlResultsMenu"));
  menu->setToolTipsVisible(true);
  const uint64_t id = Link.Id();
  for (const TResultsMenuItem& item : QvlResultsMenuItems(Link)) {
    QAction* a = menu->addAction(ToQString(item.Caption));
    a->setToolTip(ToQString(item.Hint));
    a->setStatusTip(ToQString(item.Hint));
    a->setData(QVariant::fromValue<qulonglong>(id));
    const std::string caption = item.Caption;
    // Callback, Id and caption are captured by value, so a click needs neither Link nor item to be
    // alive.
    QObject::connect(a, &QAction::triggered, menu, [OnClick, id, caption] { OnClick(id, caption); });
  }
  return menu;
}

}  // namespace zova
