// TTreeViewOptions: the round trip of the HTML option dialogs, the
// formatting popup, the Draw Options menu, the cut-off dialog and the
// consensus and condensed displays.

#include <fmt/format.h>

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "browser/render_protocol.h"
#include "browser/ui/html_options_dialog.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/version.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/help_key.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ui/side_panel_frames.h"
#include "treeexplorer/ui/tree_info_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "treeexplorer/ui/tree_view_options.h"

namespace zova {

namespace {

// The window the shared dialog serves now; null when none.
QPointer<TTreeViewOptions> gBoundOptions;

// The native cut-off dialog.
class TTreeCutoffForm : public QDialog {
 public:
  // The values set here are only starting points: ShowCutoffDialog overwrites both fields and
  // decides which of them can be edited before the dialog runs.
  explicit TTreeCutoffForm(QWidget* Parent) : QDialog(Parent) {
    setObjectName("TreeCutoffForm");
    setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Tree Cutoff Options"));
    SetHelpContext(this, 5507);
    auto* l = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    CondensedSEdit = new QSpinBox(this);
    CondensedSEdit->setObjectName("CondensedSEdit");
    ConsensusSEdit = new QSpinBox(this);
    ConsensusSEdit->setObjectName("ConsensusSEdit");
    for (QSpinBox* s : {CondensedSEdit, ConsensusSEdit}) {
      // The range limits what the fields can hold, so a later setValue(120) would show 100. It is
      // set before the value because a spin box clamps to the range in force at that moment.
      s->setRange(0, 100);
      s->setValue(50);
      s->setSuffix(" %");
    }
    form->addRow("Cut-off Value for Condensed Tree", CondensedSEdit);
    form->addRow("Cut-off Value for Consensus Tree", ConsensusSEdit);
    l->addLayout(form);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    l->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowWindowHelp(this); });
  }
  QSpinBox* CondensedSEdit;
  QSpinBox* ConsensusSEdit;
};

}  // namespace

// ---- the round trip ----

void TTreeViewOptions::ShowOptionsDialog() {
  THtmlOptionsDialog& d = TheHtmlOptionsDialog();
  // Another window that still waits on the dialog is released: it will get no answer.
  if (gBoundOptions && gBoundOptions != this) gBoundOptions->HideOptionsDialog();
  // Claimed only after the previous window has let go, because its HideOptionsDialog hides the
  // dialog and clears this pointer when it still finds itself there.
  gBoundOptions = this;
  d.show();
  // The callback holds a guarded pointer, since the shared dialog can outlive this window; after
  // the window is destroyed a cancel does nothing.
  QPointer<TTreeViewOptions> self(this);
  d.OnCancelled = [self](QObject*) {
    if (self) self->ReEnableCallback();
  };
  // For as long as the dialog is open the form is marked as closing, which HideOptionsDialog takes
  // back. Each successful call here therefore needs a matching release through an answer, a cancel
  // or an error path.
  FForm.SetFormIsClosing(true);
  // The view is remembered because Tree() may return another one by the time the dialog closes.
  FBlockedView = Tree();
  FDialogOpen = true;
}

void TTreeViewOptions::HideOptionsDialog() {
  // The dialog is shared, so it is hidden only while it serves this window. The state below is
  // reset in any case, which lets this method run again without harm to another window's dialog.
  if (THtmlOptionsDialog* d = ExistingHtmlOptionsDialog(); d && d->isVisible() && gBoundOptions == this) d->hide();
  FForm.SetFormIsClosing(false);
  // The view blocked when the dialog opened is released, even after a tab change.
  if (FBlockedView) FBlockedView->FormIsClosing = false;
  FBlockedView = nullptr;
  FDialogOpen = false;
  if (gBoundOptions == this) gBoundOptions = nullptr;
  // A tab chosen while the dialog was open is shown now.
  const TSelectedTab tab = FForm.SelectedTab();
  // Maps the selected tab to the tree box that belongs to it. With no tab selected the current
  // tree counts as the wanted one, so the comparison below finds no difference and no tab change
  // is run.
  TTreeBox* wanted = (tab == TSelectedTab::Boot || tab == TSelectedTab::BootConsensus) ? FForm.BootTree
                     : tab == TSelectedTab::Velocron                                   ? FForm.VelocronTree
                     : tab == TSelectedTab::None                                       ? Tree()
                                                                                       : FForm.OriTree;
  if (wanted != Tree()) FForm.TreeTabControlChange();
  if (!FForm.FormIsClosing) {
    FForm.raise();
    FForm.activateWindow();
  }
}

// A cancel only releases the window. No formatter method is called, because FPendingProc is filled
// when an answer arrives and not when the dialog opens.
void TTreeViewOptions::ReEnableCallback() { HideOptionsDialog(); }

void TTreeViewOptions::DetachFromDialog() {
  // An answer that was copied but not yet applied is dropped here: the timer no longer fires, and
  // without a pending method there would be nothing to call.
  FAnswerTimer->stop();
  FPendingProc = nullptr;
  // When another window is bound, the callbacks on the dialog are that window's and must stay.
  if (gBoundOptions != this) return;
  gBoundOptions = nullptr;
  if (THtmlOptionsDialog* d = ExistingHtmlOptionsDialog()) {
    // The callbacks go before the dialog is hidden, so nothing that hiding sets off can come back
    // to this window through them.
    d->ProcessMessageProc = nullptr;
    d->OnCancelled = nullptr;
    d->ClearObservers();
    if (d->isVisible()) d->hide();
  }
}

void TTreeViewOptions::OpenDialog(const TOptionsDialogInfo& Info, const std::string& Script, TApplyProc Apply,
                                  const char* ErrorPrefix, bool HideOnError) {
  try {
    // Binding comes first, because the handler set below accepts answers only while gBoundOptions
    // is this window. Exceptions from showing, from the setup and from loading the template all
    // end in the same handler.
    ShowOptionsDialog();
    THtmlOptionsDialog& d = TheHtmlOptionsDialog();
    QPointer<TTreeViewOptions> self(this);
    // The handler is replaced at each opening and carries its own copy of Apply, so an answer is
    // always paired with the method for the dialog that was opened last.
    d.ProcessMessageProc = [self, Apply](const TProcessMessage& Message, bool&) {
      // A window gone, or no longer served, takes no answer.
      if (!self || gBoundOptions != self) return;
      self->FPendingProc = Apply;
      self->ReceiveAnswer(Message);
    };
    d.SetDomProcName(Info.Request);
    d.LoadOptionsFile(Info.Template, Script, Info.Title, Info.Width, Info.Height, Info.HelpContext);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(ErrorPrefix + std::string(UserErrorText(e)));
    // Hiding also lifts the closing mark that ShowOptionsDialog put on the form. The subtree and
    // group dialog passes false and skips this step.
    if (HideOnError) HideOptionsDialog();
  }
}

// The arguments are turned into text and kept in members, since Message belongs to the caller. A
// second answer before the timer fires replaces the first, so only the later one is applied.
void TTreeViewOptions::ReceiveAnswer(const TProcessMessage& Message) {
  // Nothing is done inside the browser's callback: the answer is copied and
  // applied from the timer.
  FPendingArgs.clear();
  for (size_t i = 0; i < Message.Args.size(); ++i) FPendingArgs.push_back(Message.ArgText(i));
  // Set even when the message carries no arguments; an empty list still reaches the formatter
  // method.
  FPendingHasArgs = true;
  FAnswerTimer->start();
}

void TTreeViewOptions::ProcessCefMsgTimerTimer() {
  FAnswerTimer->stop();
  // The window is released before the answer is applied, so a tab chosen in the meantime is
  // already in place when the formatter runs.
  HideOptionsDialog();
  // The pending answer is taken into locals and the members are reset before anything is called.
  // An answer that arrives while the formatter or a message box is running then starts from a
  // clean state and is not wiped afterwards.
  const TApplyProc proc = FPendingProc;
  const TAnswerArgs args = std::move(FPendingArgs);
  const bool hasArgs = FPendingHasArgs;
  FPendingProc = nullptr;
  // A moved-from container has no guaranteed content, so it is emptied explicitly.
  FPendingArgs.clear();
  FPendingHasArgs = false;
  if (!proc) return;
  if (!hasArgs) {
    Dialogs().ShowMessage("missing argument list");
    return;
  }
  (FFormatter.*proc)(args);
  UpdateSidePanel();
}

// ---- the four tree dialogs ----

void TTreeViewOptions::TreeStyleOptionsItemClick() {
  std::string script;
  try {
    // The script is built before the dialog is opened. If this fails, the window has not been
    // blocked yet and the message is all that is needed; the other option dialogs below follow the
    // same order.
    script = FFormatter.TreeOptionsScript();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgOhNoError) + UserErrorText(e));
    return;
  }
  OpenDialog(TreeOptionsDialogInfo, script, &TTreeViewFormatter::ApplyTreeOptions, MsgOhNoError, true);
}

void TTreeViewOptions::FormatBranchesItemClick() {
  std::string script;
  try {
    script = FFormatter.BranchOptionsScript();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgOhNoError) + UserErrorText(e));
    return;
  }
  OpenDialog(BranchOptionsDialogInfo, script, &TTreeViewFormatter::ApplyBranchOptions, MsgOhNoError, true);
}

void TTreeViewOptions::FormatLabelsItemClick() {
  std::string script;
  try {
    script = FFormatter.LabelOptionsScript();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgAnApplicationError) + UserErrorText(e));
    return;
  }
  OpenDialog(LabelOptionsDialogInfo, script, &TTreeViewFormatter::ApplyLabelsOptions, MsgAnApplicationError, true);
}

void TTreeViewOptions::FormatScaleItemClick() {
  std::string script;
  try {
    script = FFormatter.ScaleOptionsScript();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgOhNoError) + UserErrorText(e));
    return;
  }
  OpenDialog(ScaleOptionsDialogInfo, script, &TTreeViewFormatter::ApplyScaleOptions, MsgOhNoError, true);
}

// ---- the subtree and group dialog ----

void TTreeViewOptions::SetupSubtreeOptionsDlg(const TNodeAttrib& Attrib, bool IsGroup, int32_t NodeIndex) {
  std::string script;
  try {
    // NodeIndex is the node to format, or -1 for a group. IsGroup also selects the formatter
    // method that receives the answer, so the two must agree.
    script = FFormatter.SubtreeOptionsScript(Attrib, NodeIndex, IsGroup);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgOhNoError) + UserErrorText(e));
    return;
  }
  OpenDialog(SubtreeOptionsDialogInfo, script,
             IsGroup ? &TTreeViewFormatter::ApplyGroupOptions : &TTreeViewFormatter::ApplySubtreeOptions, MsgOhNoError,
             false);
}

void TTreeViewOptions::ActionSubtreeOptionExecute() {
  TTreeBox* t = Tree();
  const int32_t focused = t->FocusedIndex();
  // Valid nodes run from 1 to GetNoOfNodes(); zero or less means that nothing usable is focused.
  if (focused <= 0 || focused > t->GetNoOfNodes()) {
    Dialogs().ShowMessage("Please select a node or branch to apply subtree formatting to");
    return;
  }
  TNodeAttrib a;
  t->GetSubtreeAttrib(a, focused);
  // A node governed by nothing but the tree's base attribute gets no picture.
  if (a.NodeIndex <= 0 && a.Name.empty()) a.ClearImage();
  // The lookup can return the attribute of another node that governs the focused one. If node 12
  // is focused and the attribute belongs to node 15, the dialog starts with the formatting of 15
  // but an empty caption, so that 12 does not take over the name of 15.
  if (a.NodeIndex != focused) a.Caption.clear();
  SetupSubtreeOptionsDlg(a, false, focused);
}

void TTreeViewOptions::SubtreeOptionSubmenuItemClick(int32_t NodeIndex) {
  // Unlike the focused case above, the caption is kept: the menu entry was built from the
  // attribute's own node, so the caption belongs to it.
  if (NodeIndex == 0) return;
  TNodeAttrib a;
  Tree()->GetSubtreeAttrib(a, NodeIndex);
  SetupSubtreeOptionsDlg(a, false, NodeIndex);
}

void TTreeViewOptions::GroupOptionSubmenuItemClick(const std::string& GroupName) {
  TNodeAttrib a;
  a.Name = GroupName;
  Tree()->GetGroupAttrib(a, GroupName);
  // Set again after the lookup, so the dialog gets the requested name whatever the lookup wrote
  // into the attribute.
  a.Name = GroupName;
  SetupSubtreeOptionsDlg(a, true, -1);
}

// ---- the Draw Options submenu ----

void TTreeViewOptions::DrawOptionsItemClick() {
  if (!DrawOptionsMenu) return;
  // The menu is rebuilt from scratch each time, separators included; only Options1 survives.
  // actions() returns a copy of the list, so removing entries does not disturb the loop, and
  // deleteLater puts off destruction until control is back in the event loop.
  for (QAction* a : DrawOptionsMenu->actions())
    if (a != Options1) {
      DrawOptionsMenu->removeAction(a);
      a->deleteLater();
    }
  TTreeBox* t = Tree();
  bool first = true;
  for (int32_t i = 0; i < t->GroupAttrib.Count(); ++i) {
    const TNodeAttrib& g = *t->GroupAttrib[i];
    if (g.IsTemporaryAttribute) continue;
    // The separator is added with the first entry that is really shown, so a list holding nothing
    // but temporary attributes leaves no stray line.
    if (first) DrawOptionsMenu->addSeparator();
    first = false;
    QAction* item = DrawOptionsMenu->addAction(QString::fromStdString(g.Name));
    item->setToolTip(QString::fromStdString(g.Name));
    // The click comes later, when the attribute list may have changed, so the handler keeps a copy
    // of the name and not the reference.
    const std::string name = g.Name;
    connect(item, &QAction::triggered, this,
            [this, name] { Guarded("Oh no! An error has occurred: ", [&] { GroupOptionSubmenuItemClick(name); }); });
  }
  // Entry 0 is the tree's base attribute and is not offered. With a count of 3 the loop below
  // visits entries 1 and 2; with a count of 1 there is no subtree to list or clear, and the menu
  // ends here.
  if (t->AttribList.Count() <= 1) {
    Options1->setText("Selected Subtree");
    return;
  }
  first = true;
  for (int32_t i = 1; i < t->AttribList.Count(); ++i) {
    const TNodeAttrib& a = *t->AttribList[i];
    if (a.IsTemporaryAttribute) continue;
    if (first) DrawOptionsMenu->addSeparator();
    first = false;
    // The node number serves as tooltip and, when there is no caption, as the label: node 7
    // appears as "(Node 7)".
    const QString hint = QString::number(a.NodeIndex);
    QAction* item =
        DrawOptionsMenu->addAction(a.Caption.empty() ? "(Node " + hint + ")" : QString::fromStdString(a.Caption));
    item->setToolTip(hint);
    const int32_t node = a.NodeIndex;
    connect(item, &QAction::triggered, this,
            [this, node] { Guarded("Oh no! An error has occurred: ", [&] { SubtreeOptionSubmenuItemClick(node); }); });
  }
  DrawOptionsMenu->addSeparator();
  TNodeAttrib governing;
  // A positive index is not enough; the node or its branch must also hold the focus.
  const bool focused = t->FocusedIndex() > 0 && (t->NodeFocused() || t->BranchFocused());
  const bool enabled = focused && FForm.Action("ActionSubtreeOption")->isEnabled();
  if (enabled) t->GetSubtreeAttrib(governing, t->FocusedIndex());
  // An index of zero or less means that only the base attribute applies, so there is nothing to
  // clear for this node.
  const bool governed = enabled && governing.NodeIndex > 0;
  QAction* clear = DrawOptionsMenu->addAction("Clear Selected Subtree Drawing Options");
  clear->setObjectName("ClearSubtreeOptionSubmenuItem");
  clear->setEnabled(governed);
  if (clear->isEnabled()) {
    const QString name = governing.Caption.empty() ? QString("(Node %1)").arg(governing.NodeIndex)
                                                   : QString::fromStdString(governing.Caption);
    clear->setText("Clear \"" + name + "\"");
    Options1->setText(name);
  } else {
    Options1->setText("Selected Subtree");
  }
  connect(clear, &QAction::triggered, this, [this] {
    // Tree and focus are read again at the click, because either may have changed since the menu
    // was built.
    TTreeBox* tb = Tree();
    if (tb->FocusedIndex() > 0 && (tb->NodeFocused() || tb->BranchFocused())) {
      tb->ClearSubtreeAttrib(tb->FocusedIndex(), false);
      tb->Refresh();
    }
  });
  QAction* clearAll = DrawOptionsMenu->addAction("Clear All Subtree Drawing Options");
  clearAll->setObjectName("ClearAllSubtreeOptionSubmenuItem");
  connect(clearAll, &QAction::triggered, this, [this] {
    if (Dialogs().MessageDlg("Are you sure you want to clear all subtree drawing options?", TMsgDlgType::mtConfirmation,
                             {mbYes, mbCancel}, 0) != mrYes)
      return;
    Tree()->ClearAllSubtreeAttrib();
    Tree()->Refresh();
    Options1->setText("Selected Subtree");
  });
}

// ---- the formatting popup ----

void TTreeViewOptions::ActionFormattingToolsExecute(QObject* Sender) {
  TTreeBox* t = Tree();
  // Items are found by object name, so renaming one elsewhere would silently end its enabling
  // here. The cut-off item is available when at least one of the two displays can be used.
  for (QAction* a : TreeOptionsPopup->actions()) {
    if (a->objectName() == "FormatScaleItem") a->setEnabled(t->GetIsScale());
    if (a->objectName() == "FormatCuttoffItemPopup")
      a->setEnabled(FForm.Action("ActionCondensed")->isEnabled() || FForm.Action("ActionConsensus")->isEnabled());
  }
  // The popup opens just below the widget that sent the request. Any other sender, such as an
  // action, fails the cast, and the place is then taken from the subtree panel's button if that
  // panel is visible, else from the cursor. For a button 24 pixels high the offset is 2 * 24 + 10
  // = 58 pixels from its top.
  QPoint at = QCursor::pos();
  if (auto* w = qobject_cast<QWidget*>(Sender))
    at = w->mapToGlobal(QPoint(0, w->height()));
  else if (SubtreeFrame && SubtreeFrame->isVisible())
    at = SubtreeFrame->FormatSubtreeBtn->mapToGlobal(QPoint(0, 2 * SubtreeFrame->FormatSubtreeBtn->height() + 10));
  TreeOptionsPopup->popup(at);
}

// ---- cut-offs, consensus and condensed ----

void TTreeViewOptions::ShowCutoffDialog(bool) {
  TTreeBox* t = Tree();
  int32_t consensus = t->GetConsensusValue();
  int32_t condensed = t->GetCondenseValue();
  const bool radiation = t->GetTreeStyle() == tsRadiation;
  // The two conditions demand opposite values of ConsensusChecked, so at most one cut-off can be
  // edited. In the radiation style neither can.
  const bool condensedEnabled = t->GetIsStats() && !radiation && !ConsensusChecked;
  const bool consensusEnabled = t->isConsensus() && !radiation && ConsensusChecked;
  bool ok = false;
  // When AskCutoffs is set it answers in place of the native dialog, and both ways end in the same
  // check of ok.
  if (AskCutoffs) {
    ok = AskCutoffs(consensus, condensed, consensusEnabled, condensedEnabled);
  } else {
    TCommandDialog<TTreeCutoffForm> f(&FForm);
    f->CondensedSEdit->setValue(condensed);
    f->ConsensusSEdit->setValue(consensus);
    f->CondensedSEdit->setEnabled(condensedEnabled);
    f->ConsensusSEdit->setEnabled(consensusEnabled);
    int result = QDialog::Rejected;
    // Gone with the window while it waited: nothing to apply.
    if (!f.Run(&result)) return;
    ok = result == QDialog::Accepted;
    consensus = f->ConsensusSEdit->value();
    condensed = f->CondensedSEdit->value();
  }
  if (ok) ApplyConsensusCondensedTreeOptions(consensus, condensed);
}

void TTreeViewOptions::FormatCuttoffItemClick() { ShowCutoffDialog(true); }

void TTreeViewOptions::ActionConsensusExecute(QObject*) {
  TTreeBox* t = Tree();
  if (!ConsensusChecked) {
    // Set before the dialog, because ShowCutoffDialog enables the consensus field by this flag and
    // ApplyConsensusCondensedTreeOptions switches to the consensus tree only when it is set.
    ConsensusChecked = true;
    ShowCutoffDialog(true);
    // Cancelled: the tree of the list stays.
    if (t->GetTreeIndex() != 0) ConsensusChecked = false;
  } else {
    ConsensusChecked = false;
    TTreeViewModel& m = FForm.Model();
    // Returns to the tree that was shown before the consensus, as recorded when it was applied: if
    // tree 4 was shown, the index went from 4 to 0 and now goes back to 4. Without a positive
    // recorded index the first tree is taken.
    const int32_t back = t == FForm.OriTree ? m.OriTreeIndex : m.BootTreeIndex;
    t->SetTreeIndex(back > 0 ? back : 1);
    QTabBar* tabs = FForm.TreeTabControl;
    for (int i = 0; i < tabs->count(); ++i) {
      if (t == FForm.OriTree && tabs->tabText(i) == "Consensus Tree") tabs->setTabText(i, "Original Tree");
      if (t == FForm.BootTree && tabs->tabText(i) == "Bootstrap Consensus Tree") tabs->setTabText(i, "Bootstrap Tree");
    }
    FForm.ResetStatusBar();
    t->Refresh();
    UpdateSidePanel();
  }
  // The menu check follows the flag on both paths, so a cancelled dialog also removes the mark
  // that the click itself may have set.
  FForm.Action("ActionConsensus")->setChecked(ConsensusChecked);
}

void TTreeViewOptions::ActionCondensedExecute(QObject* Sender) {
  TTreeBox* t = Tree();
  // The direction is chosen by the state of the tree and not by the flag, so a flag left over from
  // another tab does not reverse the command.
  if (t->GetIsCondensed()) {
    CondensedChecked = false;
    t->SetIsCondensed(false);
    FForm.ResetStatusBar();
    t->Refresh();
    UpdateSidePanel();
  } else {
    CondensedChecked = true;
    // The button in the compute panel uses the cut-offs already entered there and asks nothing.
    if (ComputeFrame && Sender == ComputeFrame->CondensedTreeBtn)
      ApplyConsensusCondensedTreeOptions(ComputeFrame->ConsensusTreeCutoffSpinEdit->value(),
                                         ComputeFrame->CondensedTreeCutoffSpinEdit->value());
    else
      ShowCutoffDialog(true);
    // Still not condensed means that the dialog was cancelled, so the flag set above is taken
    // back.
    if (!t->GetIsCondensed()) CondensedChecked = false;
  }
  FForm.Action("ActionCondensed")->setChecked(CondensedChecked);
}

void TTreeViewOptions::ApplyConsensusCondensedTreeOptions(int32_t AConsensusValue, int32_t ACondensedValue) {
  TTreeBox* t = Tree();
  TTreeViewModel& m = FForm.Model();
  QTabBar* tabs = FForm.TreeTabControl;
  // Renames the first tab with the given title and returns its position, or -1 if there is none. A
  // tab that already carries the new title does not match, and the callers then leave the stored
  // tab index as it is.
  auto retitle = [tabs](const QString& From, const QString& To) {
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == From) {
        tabs->setTabText(i, To);
        return i;
      }
    return -1;
  };
  t->SetCondenseValue(ACondensedValue);
  t->SetConsensusValue(AConsensusValue);
  if (t == FForm.BootTree && CondensedChecked) t->SetCondenseValue(ACondensedValue);
  if (ConsensusChecked) {
    if (m.HasBootTree) {
      if (t == FForm.OriTree) {
        if (const int i = retitle("Original Tree", "Consensus Tree"); i >= 0) FForm.ConsensusTreeTabIndex = i;
      } else if (t == FForm.BootTree) {
        if (const int i = retitle("Bootstrap Tree", "Bootstrap Consensus Tree"); i >= 0)
          FForm.BootConsensusTabIndex = i;
      }
    }
    // The index has to be recorded before SetTreeIndex(0) below, since afterwards only 0 could be
    // read and the way back would be lost.
    if (t == FForm.OriTree) m.OriTreeIndex = t->GetTreeIndex();
    if (t == FForm.BootTree && !CondensedChecked) m.BootTreeIndex = t->GetTreeIndex();
    t->SetTreeIndex(0);
    if (MultiTreesFrame) MultiTreesFrame->hide();
  }
  // Runs after the consensus part, so with both flags set the original or bootstrap view ends on a
  // tree of the list and not on index 0.
  if (CondensedChecked) {
    t->SetIsCondensed(true);
    if (m.HasBootTree) {
      if (t == FForm.OriTree) {
        if (const int i = retitle("Consensus Tree", "Original Tree"); i >= 0) FForm.OriTreeTabIndex = i;
      } else if (t == FForm.BootTree && !t->isConsensus()) {
        if (const int i = retitle("Bootstrap Consensus Tree", "Bootstrap Tree"); i >= 0) FForm.BootTreeTabIndex = i;
      }
    }
    if (t == FForm.OriTree) t->SetTreeIndex(m.OriTreeIndex > 0 ? m.OriTreeIndex : 1);
    if (t == FForm.BootTree) t->SetTreeIndex(m.BootTreeIndex > 0 ? m.BootTreeIndex : 1);
    if (MultiTreesFrame) {
      if (t->NoOfTrees() < 2) {
        MultiTreesFrame->hide();
      } else {
        // The lock is held while the fields are filled by code. The maximum is set before the
        // value because the spin box clamps: with an old maximum of 5, tree 8 would appear as 5.
        TSideToolbarLockGuard lock(SideToolbarLock);
        MultiTreesFrame->TreeNumSEdit->setMaximum(t->NoOfTrees());
        MultiTreesFrame->TreeNumSEdit->setValue(std::max(1, t->GetTreeIndex()));
        // The number is padded on the right to six characters, so 12 gives "of 12" followed by
        // four spaces and the text keeps its length as the count changes.
        MultiTreesFrame->NumTreesLabel->setText(QString::fromStdString(fmt::format("of {:<6d}", t->NoOfTrees())));
        MultiTreesFrame->show();
      }
    }
  }
  // The info windows are renewed only while visible, and after the tree index is final, so that
  // they describe the tree now shown.
  if (FForm.TreeInfoForm && FForm.TreeInfoForm->isVisible()) {
    FForm.RenewTreeInfo();
    FForm.RenewBranchInfo();
  }
  FForm.ResetStatusBar();
  t->Refresh();
  UpdateSidePanel();
}

}  // namespace zova
