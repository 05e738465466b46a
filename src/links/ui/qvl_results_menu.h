#pragma once
// The results menu of one finished Ophrix run. Every item carries the run's
// link Id, which keeps naming the same run while others come and go; a click
// hands the Id and the item's caption (the command) to the owner.

#include <cstdint>
#include <functional>
#include <string>

class QMenu;
class QWidget;

namespace zova {

class TQvlLinker;

using TQvlMenuClick = std::function<void(uint64_t LinkId, const std::string& Command)>;

QMenu* BuildQvlResultsPopupMenu(const TQvlLinker& Link, QWidget* Owner, const TQvlMenuClick& OnClick);

}  // namespace zova
