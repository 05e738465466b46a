/*
 * Asks the user to pick the outgroup by clicking a branch in a tree drawing. A modifiable copy of
 * the caller's trees goes into a tree box, and once the dialog is confirmed the focused branch of
 * the first tree is turned into a list of taxa for the caller.
 */
#include "timewizard/ui/outgroup_branch_dlg.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "common/version.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "timewizard/divizezo_wizard_view.h"
#include "treedraw/ui/tree_box.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

// An empty list returns false before any window is built. Outgroup is untouched on that path and
// on cancel, but a confirmed dialog overwrites it even when the result is empty and false is
// returned.
bool AskOutgroupBranch(QWidget* Parent, const TTreeList& Trees, TStringList& Outgroup) {
  if (Trees.NoOfTrees() == 0) return false;
  TCommandDialog<QDialog> dlg(Parent);
  dlg->setObjectName(QStringLiteral("OutgroupBranchDlg"));
  dlg->setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Select the Outgroup Branch"));
  dlg->resize(640, 720);
  auto* v = new QVBoxLayout(dlg.get());
  v->addWidget(new QLabel(QStringLiteral("Click the branch that leads to the outgroup, then OK."), dlg.get()));
  auto* box = new TTreeBox(dlg.get(), tttOriTree);
  // The box takes ownership of the list it shows, so it gets its own copy and the caller's const
  // list stays as it was.
  auto list = std::make_unique<TTreeList>();
  list->Assign(Trees);
  box->SetTreeList(std::move(list), false);
  v->addWidget(box, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg.get());
  v->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dlg.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dlg.get(), &QDialog::reject);
  box->Refresh();
  if (!dlg.Answered()) return false;
  // Records are 1-based over the tree's nodes.
  const int32_t node = box->FocusedIndex() - 1;
  // Node numbers come from the box, so they are resolved against the list it holds, not against
  // Trees.
  const TTreeList* shown = box->GetTreeList();
  Outgroup = OutgroupOfBranch(*shown->Items(0), shown->OTUNameList(), node);
  if (Outgroup.IsEmpty()) {
    Dialogs().ShowMessage("Please select the branch of the outgroup");
    return false;
  }
  return true;
}

}  // namespace zova
