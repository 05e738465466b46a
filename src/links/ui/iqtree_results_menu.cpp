/*
 * Turns the item descriptions of a run into Qt actions, either as a plain list or inside a popup
 * menu. Both ways share Build, which ties clicks to the run's Id.
 */
#include "links/ui/iqtree_results_menu.h"

#include <QAction>
#include <QMenu>

#include "links/iqtree_wizard_rules.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

QList<QAction*> Build(const TIQTreeLink& Link, QObject* Owner, const TIQTreeMenuClick& OnClick, bool Popup) {
  QList<QAction*> list;
  const uint64_t id = Link.Id();
  for (const TResultsMenuItem& item : IQTreeResultsMenuItems(Link, Popup)) {
    auto* a = new QAction(ToQString(item.Caption), Owner);
    a->setToolTip(ToQString(item.Hint));
    a->setStatusTip(ToQString(item.Hint));
    a->setEnabled(item.Enabled);
    // Disabled items get neither Id nor connection. The handler copies Id and caption, because
    // Link and item may be gone by the time of the click.
    if (item.Enabled) {
      a->setData(QVariant::fromValue<qulonglong>(id));
      const std::string caption = item.Caption;
      QObject::connect(a, &QAction::triggered, Owner, [OnClick, id, caption] { OnClick(id, caption); });
    }
    list << a;
  }
  return list;
}

}  // namespace

QList<QAction*> BuildMenuItemsList(const TIQTreeLink& Link, QObject* Owner, const TIQTreeMenuClick& OnClick) {
  return Build(Link, Owner, OnClick, false);
}

QMenu* BuildResultsPopupMenu(const TIQTreeLink& Link, QWidget* Owner, const TIQTreeMenuClick& OnClick) {
  auto* menu = new QMenu(Owner);
  menu->setObjectName(QStringLiteral("IQTreeResultsMenu"));
  menu->setToolTipsVisible(true);
  // The menu is the parent of its actions, so deleting it removes them and their connections.
  for (QAction* a : Build(Link, menu, OnClick, true)) menu->addAction(a);
  return menu;
}

}  // namespace zova
