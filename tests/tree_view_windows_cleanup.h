#pragma once
// The end of a test that opened Tree Explorers: every one still open is
// released and the deferred deletes run, so the next test starts with none.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include "treeexplorer/ui/tree_view_form.h"

namespace zova::test {

inline void ReleaseOpenTreeViewWindows() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->Release();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace zova::test
