#pragma once
// The results menu of one finished IQ-TREE run: a title, the run's result
// files, "Save Results to File System..." and, in the tray's popup,
// "Clear Results". Every active item carries the run's link Id, which keeps
// naming the same run while others come and go; a click hands the Id and
// the item's caption (the command) to the owner.

#include <QList>
#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace zova {

class TIQTreeLink;

using TIQTreeMenuClick = std::function<void(uint64_t LinkId, const std::string& Command)>;

QList<QAction*> BuildMenuItemsList(const TIQTreeLink& Link, QObject* Owner, const TIQTreeMenuClick& OnClick);
QMenu* BuildResultsPopupMenu(const TIQTreeLink& Link, QWidget* Owner, const TIQTreeMenuClick& OnClick);

}  // namespace zova
