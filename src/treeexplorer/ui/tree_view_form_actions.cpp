// TTreeViewForm: the actions, menus and tool bar, the enabling rules, and
// the display commands (styles, numbers at nodes, rooting, mouse tools,
// orders, search).

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTabBar>
#include <QToolBar>

#include "browser/ui/zova_browser_frm.h"
#include "analysis/analysis_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "divtime/correlation_test.h"
#include "divtime/ui/calibration_dlg.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/zova_switches.h"
#include "explorers/taxon_dialogs_rules.h"
#include "explorers/ui/taxon_dialogs.h"
#include "analysis/divizezo_wizard.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/command_dialog.h"
#include "treedraw/tree_node_info.h"
#include "treedraw/ui/tree_box.h"
#include "results/caption_engine/legend_generator.h"
#include "treeexplorer/calibration_tree.h"
#include "treeexplorer/rate_results_display.h"
#include "treeexplorer/tree_view_caption.h"
#include "treeexplorer/ui/tree_info_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "treeexplorer/ui/tree_view_options.h"
#include "trees/tree_list.h"

namespace zova {

// Makes the action a child of the form and files it in FActions under Name, the key by which
// Action(), the menus, the tool bar and the enabling rules find it. Names must be unique, since
// the lookup stops at the first match and a second entry could not be reached by name.
QAction* TTreeViewForm::AddAction(const std::string& Name, const std::string& Caption, std::function<void()> Handler,
                                  const QKeySequence& Shortcut, bool Checkable) {
  auto* a = new QAction(QString::fromStdString(Caption), this);
  a->setObjectName(QString::fromStdString(Name));
  a->setShortcut(Shortcut);
  a->setCheckable(Checkable);
  // An empty Handler leaves the action unconnected: it can be listed, enabled and checked, but
  // triggering it runs nothing here. The fonts and separators are made that way.
  if (Handler)
    connect(a, &QAction::triggered, this, [this, Name, H = std::move(Handler)] {
      // Checked at each trigger, so a command that arrives while the form is being torn down is
      // dropped before it touches the trees or the model.
      if (FormIsClosing) return;
      RunGuarded("Oh no! An error has occurred: ", H);
    });
  FActions.emplace_back(Name, a);
  return a;
}

// Returns null for an unknown name. Most callers dereference the result directly, so a name used
// there must match its AddAction call letter for letter.
QAction* TTreeViewForm::Action(const std::string& Name) const {
  for (const auto& [n, a] : FActions)
    if (n == Name) return a;
  return nullptr;
}

// An EAbort ends the work without a message, as a cancelled command should. Other standard
// exceptions are shown after Prefix and go no further, so an error in one command does not reach
// Qt's event loop. Whatever Work changed before it threw stays changed.
void TTreeViewForm::RunGuarded(const std::string& Prefix, const std::function<void()>& Work) {
  try {
    Work();
  } catch (const EAbort&) {
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(Prefix + UserErrorText(E));
  }
}

// Has to run before CreateMenus, which finds its entries by name, and before the first enabling
// pass, which works through FRuleActions.
void TTreeViewForm::CreateActions() {
  CreateFileActions();
  CreateImageActions();
  CreateToolActions();
  CreateViewActions();
  CreateComputeActions();
  CreateFontActions();
  CreateSearchActions();
  CreateCaptionActions();
  // A separator with a text is drawn as a titled section: these have none.
  AddAction("N2", "", {})->setSeparator(true);
  AddAction("QvlSeparator", "", {})->setSeparator(true);
  // setChecked does not emit triggered, so these starting marks are set without running ToolAction
  // or SortAction.
  Action("ActionPoint")->setChecked(true);
  Action("ActionBalancedTree")->setChecked(true);
  // Caches one action per rule id, so that the frequent enabling passes index an array instead of
  // comparing names. This must follow the Create calls; an id whose name has no action gets null,
  // which ApplyStates skips.
  for (int i = 0; i < TreeActionCount; ++i)
    FRuleActions[static_cast<size_t>(i)] = Action(TreeActionName(static_cast<TTreeActionId>(i)));
}

// ---- file ----

void TTreeViewForm::CreateFileActions() {
  AddAction(
      "ActionSaveSession", "Save Session", [this] { ActionSaveSessionExecute(); }, QKeySequence::Save);
  AddAction("ActionCloneSession", "Clone Session", [this] { CloneSession(); });
  AddAction("ActionExportCurrentTree", "Export Current Tree (&Newick)", [this] { ExportNewick(false); });
  AddAction("ActionExportAllTrees", "Export A&ll Trees (Newick)", [this] { ExportNewick(true); });
  AddAction("ActionExportAnalysisSummary", "Export Anal&ysis Summary", [this] { ExportAnalysisSummary(); });
  AddAction("ActionExportPartitionList", "Exp&ort Partition List", [this] { ExportPartitionList(); });
  AddAction("ActionExportTreeTabular", "&Write Tree in a Table Format", [this] { ExportTreeTabular(); });
  AddAction("ExportPairwiseDistancesAction", "Export Pairwise Distances", [this] { ExportPairwiseDistances(); });
  AddAction("ActionExportGpNames", "&Export Group Names", [this] { ExportGroupNames(); });
  AddAction("ActionImportGpNames", "&Import Group Names", [this] { ImportGroupNames(); });
  AddAction("ActionImportNames", "Import Name Translations", [this] { ImportNameTranslations(); });
  AddAction("ActionExportTaxaNames", "Export Taxa Names", [this] {
    TStringList names;
    Tree()->GetOTUNames(names);
    ShowText("Tree Taxa Names", names.ToVector());
  });
  AddAction("ActionExportCurrentTreeClock", "Export &Divizezo (Tabular)", [this] {
    // Catching the error here gives it a wording of its own; RunGuarded around the handler then
    // sees nothing to report.
    try {
      TStringList caption;
      FCaption->Generator().GenerateLegendAsText(caption);
      FModel->ExportDivizezo(caption, [this](const std::string& Title, const std::vector<std::string>& Lines) {
        ShowText(Title, Lines);
      });
    } catch (const std::exception& E) {
      Dialogs().ShowMessage(std::string("Oh no! An error has occurred when exporting the divizezo results: ") +
                            UserErrorText(E));
    }
  });
  AddAction("ActionExportDivizezoNexus", "Export Divizezo (Ne&xus)", [this] {
    try {
      const std::string data = FModel->AnalysisInfo() ? FModel->AnalysisInfo()->DataFilename : std::string();
      const std::string ext = ExtractFileExt(ExtractFileName(data));
      std::string title = ExtractFileName(data);
      // Cuts as many characters as the extension has and appends the new ending. With no analysis
      // info the data name is empty, and the title is just "_divizezo.nexus".
      title = title.substr(0, title.size() - ext.size()) + "_divizezo.nexus";
      ShowText(title, FModel->DivizezoNexusLines().ToVector());
    } catch (const std::exception&) {
      Dialogs().ShowMessage("Oh no! An error occured when trying to export the clock tree.");
    }
  })->setToolTip("Export the current divizezo to a Nexus file");
  AddAction("ActionExportCurrentTreeCalibrations", "Export &Calibrations", [this] {
    ActionExportCurrentTreeCalibrationsExecute();
  })->setToolTip("Export divizezo calibrations to a text file");
  AddAction(
      "ActionQuit", "&Quit Tree Explorer", [this] { close(); }, QKeySequence("Ctrl+Q"));
}

// ---- image ----

void TTreeViewForm::CreateImageActions() {
  AddAction(
      "ActionCopy", "&Copy to Clipboard", [this] { CopyToClipboard(); }, QKeySequence::Copy);
  AddAction("ActionSaveImageToPng", "Save as PNG file", [this] { DoImageExport(iffPng); });
  AddAction("ActionSaveImageToBmp", "Save as BMP file", [this] { DoImageExport(iffBitmap); });
  AddAction("ActionSaveImageToTIFF", "Save as &TIFF File", [this] { DoImageExport(iffTiff); });
  AddAction("ActionSaveImageToPdf", "Save as PDF file", [this] { DoImageExport(iffPdf); });
  AddAction("ActionSaveImageToSvg", "Save as SVG file", [this] { DoImageExport(iffSvg); });
  AddAction(
      "ActionPrint", "&Print Tree", [this] { PrintTree(false); }, QKeySequence::Print);
  AddAction("ActionPrintSmall", "Print in a S&heet", [this] { PrintTree(true); });
  AddAction("ActionPrinterSetup", "Printer Set&up...", [this] { PrinterSetup(); });
  AddAction("ActionLoadImages", "&Load Taxon Images from a Folder", [this] { LoadTaxonImages(); });
}

// ---- subtree and tools ----

void TTreeViewForm::CreateToolActions() {
  auto refresh = [this] {
    Tree()->Refresh();
    RefreshCaption();
  };
  // The numbers given to ToolAction are positions in its names table: 0 pointer, 1 compress, 2
  // swap, 3 flip, 4 root, 5 separate window. Changing one means changing the table and the tests
  // on Cursor with it.
  AddAction(
      "ActionPoint", "Activate &Pointer", [this] { ToolAction(0); }, QKeySequence("Esc"), true);
  AddAction(
      "ActionCompress", "&Compress/Expand Subtree", [this] { ToolAction(1); }, {}, true);
  AddAction(
      "ActionSwap", "&Swap Subtree", [this] { ToolAction(2); }, {}, true);
  AddAction(
      "ActionFlip", "&Flip Subtree", [this] { ToolAction(3); }, {}, true);
  AddAction(
      "ActionRootOnBranch", "&Root Tree", [this] { RootOnBranchAction(); }, {}, true);
  AddAction(
      "ActionDisplaySeparately", "&Display Subtree in New Window", [this] { ToolAction(5); }, {}, true);
  AddAction(
      "ActionRootOnMidpoint", "Root on &Midpoint",
      [this, refresh] {
        // Measured before the tree is rerooted, because the new root changes the drawing's extent.
        // Only a drawing that fitted is pulled back into view; one the user had enlarged beyond
        // the window keeps its size.
        const bool fitted = DrawingFitsView(*Tree());
        FModel->RootOnMidpointToggle();
        refresh();
        if (fitted) KeepDrawingInView(*Tree());
        ResetStatusBar();
      },
      {}, true);
  AddAction("ActionRootByOutgroup", "Root on Outgroup", [this] { ActionRootByOutgroupExecute(); });
  AddAction("ActionSubtreeOption", "Format S&ubtree", {});
}

// ---- view ----

void TTreeViewForm::CreateViewActions() {
  // The side panel shows the same switches: it follows each toggle.
  auto refresh = [this] {
    Tree()->Refresh();
    RefreshCaption();
    if (Options) Options->UpdateSidePanel();
  };
  AddAction(
      "ActionRectangular", "&Rectangular", [this] { SetTreeStyle(tsTraditional, bsRectangular); }, {}, true);
  AddAction(
      "ActionSlanted", "&Straight", [this] { SetTreeStyle(tsTraditional, bsStraight); }, {}, true);
  AddAction(
      "ActionCurved", "&Curved", [this] { SetTreeStyle(tsTraditional, bsCurved); }, {}, true);
  // A branch style of -1 tells SetTreeStyle to leave the box's branch style alone, so going back
  // to a traditional tree can bring its own style.
  AddAction(
      "ActionRadial", "R&adiation", [this] { SetTreeStyle(tsRadiation, -1); }, {}, true);
  AddAction(
      "ActionCircular", "&Circle", [this] { SetTreeStyle(tsCircle, -1); }, {}, true);
  AddAction(
      "ActionTopology", "Toggle Scaling of &Tree", [this] { ActionTopologyExecute(); }, {}, true);
  AddAction(
      "ActionBranchInfoDisplay", "Toggle Display of Node &Stats", [this] { ToggleNodeLabel(0); }, {}, true);
  AddAction(
      "ActionStatsRangeDisplay", "Toggle Display of Stats &Range", [this] { ToggleNodeLabel(1); }, {}, true);
  AddAction(
      "ActionNodeIdsDisplay", "Toggle Display of Node &IDs", [this] { ToggleNodeLabel(2); }, {}, true);
  AddAction(
      "ActionDataCoverageDisplay", "Toggle Display of &Data Coverage", [this] { ToggleNodeLabel(3); }, {}, true);
  AddAction(
      "ActionBranchLengthDisplay", "Toggle Display of &Branch Lengths",
      [this, refresh] {
        // The new value is taken from the box and then copied to the mark, so the mark ends up
        // right even if the two had drifted apart.
        Tree()->SetShowBLen(!Tree()->GetShowBLen());
        Action("ActionBranchLengthDisplay")->setChecked(Tree()->GetShowBLen());
        refresh();
      },
      {}, true);
  AddAction(
      "ActionScaleBarDisplay", "Toggle Display of Scale &Bar",
      [this] {
        // Qt flips the mark of a checkable action before it emits triggered, so isChecked()
        // already gives the state the user asked for and is not negated here.
        Tree()->ShowScale = Action("ActionScaleBarDisplay")->isChecked();
        Tree()->update();
      },
      {}, true);
  AddAction(
      "DisplayTaxaNamesAction", "Toggle Display of Taxa &Names",
      [this, refresh] {
        Tree()->SetShowOTUName(!Tree()->GetShowOTUName());
        refresh();
      },
      {}, true);
  AddAction(
      "ActionMarkerDisplay", "Toggle Display of Taxon &Marker",
      [this] {
        // The state of OriTree decides for all three boxes, whichever is shown. They therefore end
        // up alike, even if their marker settings differed before.
        const bool show = !OriTree->GetShowOTUMarker();
        for (TTreeBox* box : {OriTree, BootTree, VelocronTree}) box->SetShowOTUMarker(show);
        Tree()->Refresh();
      },
      {}, true);
  AddAction(
      "ActionHideOverlappingTaxa", "Hide &Overlapping Taxa",
      [this] {
        const bool hide = Action("ActionHideOverlappingTaxa")->isChecked();
        // The option goes to all three boxes, so it still holds when the user changes to another
        // tree. Only the shown one is refreshed now.
        for (TTreeBox* box : {OriTree, BootTree, VelocronTree}) box->HideOverlappingTaxa = hide;
        Tree()->Refresh();
      },
      {}, true)
      ->setChecked(true);
  AddAction(
      "AllowNegativeStatsAction", "Allow Negative Node Stat Values",
      [this] {
        Tree()->AllowNegativeNodeStats = Action("AllowNegativeStatsAction")->isChecked();
        Tree()->Refresh();
      },
      {}, true);
  AddAction(
      "ActionEqualBranchLengths", "Equal Branch Lengths",
      [this] {
        Tree()->SetMakeBranchesEqualLength(Action("ActionEqualBranchLengths")->isChecked());
        Tree()->Refresh();
      },
      {}, true);
  AddAction(
      "ActionBalancedTree", "Sort Tree for &Balanced Shape", [this] { SortAction(true); }, {}, true);
  AddAction(
      "ActionInputOrderTree", "Sort Tree by &Input Order", [this] { SortAction(false); }, {}, true);
  AddAction("ActionSortByContinent", "By Continent", [this] {
    Tree()->SortTreeByContinent();
    Tree()->Refresh();
  });
  AddAction("SortTreeByGroup", "By Group", [this] {
    Tree()->SortTreeByGroup();
    Tree()->Refresh();
  });
  AddAction(
      "ActionSortTreeByYear", "By Year",
      [this] {
        // Checked again, it is only unchecked: the order stays.
        if (!Action("ActionSortTreeByYear")->isChecked()) return;
        // An order by year is neither balanced nor input order. The model's flags are cleared
        // along with the marks because SortByCheckedOrder goes by the model, and would otherwise
        // put back an order the user has left.
        FModel->BalancedTreeChecked = FModel->InputOrderTreeChecked = false;
        Action("ActionBalancedTree")->setChecked(false);
        Action("ActionInputOrderTree")->setChecked(false);
        Tree()->SortTreeByYear();
        Tree()->Refresh();
      },
      {}, true);
  AddAction("ActionAutoSize", "&Autosize Tree Horizontally and Vertically", [this] {
    ResizeTreeToFitWindow(true);
  })->setToolTip("Autosize the tree to fit inside the display window");
  AddAction("ActionHorizAutoSize", "Auto-size Tree Horizontally", [this] {
    ResizeTreeToFitWindowHoriz(*Tree(), false);
    Tree()->Refresh();
    // Error bars older than the root move the tree right, which the fit to
    // the names' widths alone does not count: the names are kept in view.
    KeepNamesInView(*Tree());
  })->setToolTip("Auto-adjust the display width of the tree to fit the current window width");
  AddAction("ActionVertAutoSize", "Auto-size Tree Vertically", [this] {
    ResizeTreeToFitWindowVert(*Tree(), false);
    Tree()->Refresh();
  })->setToolTip("Auto-adjust the tree size to fit in the vertical space of the window");
  AddAction(
      "ActionResize", "&Resize Tree", [this] { ActionResizeExecute(); }, {}, true)
      ->setToolTip("Resize the tree by dragging the mouse");
  AddAction(
      "ActionInfo", "Show In&fo", [this] { ActionInfoExecute(); }, QKeySequence("Ctrl+I"), true);
  AddAction(
      "ActionAlignTaxaNames", "Align Taxa Names",
      [this] {
        Tree()->FAlignTaxaNames = !Tree()->FAlignTaxaNames;
        Tree()->Refresh();
      },
      {}, true);
}

// ---- compute, time trees and other sections come with their dialogs ----

// The display of a time tree: its times, their error bars and its axis act
// on the time-tree box (the axis on any tree); the Ratelink test runs on the
// shown time tree's engine.
void TTreeViewForm::CreateTimeTreeActions() {
  // A function rather than a stored answer: the shown box changes with the tabs, so it has to be
  // asked at each click.
  const auto showingTimes = [this] { return Tree() == VelocronTree; };
  const auto redraw = [this] {
    Tree()->Refresh();
    ResetStatusBar();
    RefreshCaption();
  };
  AddAction(
      "ToggleTimescaleAction", "Toggle Display of &Timescale",
      [this, redraw] {
        FModel->SetShowTimeScale(Action("ToggleTimescaleAction")->isChecked());
        redraw();
      },
      {}, true)
      ->setToolTip("Toggle the display of the timescale");
  AddAction(
      "ActionDisplayDivergenceTimes", "Toggle Display of Divergence &Times",
      [this, showingTimes, redraw] {
        QAction* a = Action("ActionDisplayDivergenceTimes");
        if (!showingTimes()) {
          // The click has already flipped the mark. Away from the time tree nothing is toggled, so
          // the mark is put back to what the shown box really displays.
          a->setChecked(Tree()->ShowDivergenceTimes);
          return;
        }
        const bool on = FModel->ToggleDivergenceTimes();
        // The mark follows the state the model reports after the toggle, not the click itself.
        a->setChecked(on);
        // Times and ancestral states share the node labels' place.
        if (on && Options && VelocronTree->GetShowCharState()) Options->ActionAncStateShowNoneExecute();
        redraw();
      },
      {}, true)
      ->setToolTip("Toggle the display of divergence times");
  AddAction(
      "ActionDisplayErrorBars", "Toggle Display of &Node Height Error Bars",
      [this, redraw] {
        const bool on = FModel->ToggleErrorBars();
        Action("ActionDisplayErrorBars")->setChecked(on);
        if (on && Options && VelocronTree->GetShowCharState()) Options->ActionAncStateShowNoneExecute();
        redraw();
        // Intervals older than the root move the tree right: its names stay in view.
        if (on) KeepNamesInView(*Tree());
      },
      {}, true)
      ->setToolTip("Toggle the display of node height error bars");
  AddAction(
      "ActionHideOverlappingDivTimes", "Hide Overlapping Divergence Times",
      [this, showingTimes, redraw] {
        QAction* a = Action("ActionHideOverlappingDivTimes");
        if (!showingTimes()) {
          a->setChecked(Tree()->HideOverlappingDivTimes());
          return;
        }
        Tree()->SetHideOverlappingDivTimes(a->isChecked());
        redraw();
      },
      {}, true)
      ->setToolTip("Hide divergence times that overlap with other tree elements");
  AddAction("RatelinkAction", "Ratelink", [this] {
    try {
      // The test object belongs to this handler and is destroyed when it ends. The display
      // receives it by reference and so must take what it needs during the call.
      const std::unique_ptr<TCorrelationTest> test = FModel->RunRatelink();
      if (FModel->AnalysisInfo()) {
        ShowRatelinkTreeExplorerResult(*FModel->AnalysisInfo(), *test);
      } else {
        // An empty analysis info takes the place of the absent one, because the display wants a
        // reference and cannot be given null.
        TAnalysisInfo none;
        ShowRatelinkTreeExplorerResult(none, *test);
      }
    } catch (const std::exception& E) {
      Dialogs().ShowMessage(std::string("Application error when running Ratelink: ") + UserErrorText(E));
    }
  })->setToolTip("Test for auto-correlation of evolutionary rates");
}

void TTreeViewForm::CreateComputeActions() {
  AddAction("ActionCondensed", "Compute &Condensed Tree", {}, {}, true);
  AddAction("ActionConsensus", "Compute Con&sensus Tree", {}, {}, true);
  AddAction("ActionLinearized", "Linearized Tree", [this] { ActionLinearizedExecute(); }, {}, true);
  AddAction("ActionVelocron", "Compute &Divizezo", [this] { ActionVelocronExecute(); }, {}, true);
  AddAction("ActionRecalibrateDivizezo", "&Recalibrate Divizezo", [this] { ActionRecalibrateDivizezoExecute(); })
      ->setToolTip("Recalibrate the divizezo");
  AddAction("ActionAddCalibration", "&Calibrate the Selected Node", [this] { ActionAddCalibrationExecute(); })
      ->setToolTip("Calibrate the selected node");
  CreateTimeTreeActions();
  AddAction("ActionLaunchGeneDupsSearch", "Find &Gene Duplications", [this] { ActionLaunchGeneDupsSearchExecute(); });
  AddAction(
      "ActionDisplayGeneDupMarkers", "Toggle Display of &Gene Duplication Markers",
      [this] { ToggleGeneDupMarkers(false); }, {}, true);
  AddAction(
      "ActionDisplaySpeciationMarkers", "Toggle Display of S&peciation Markers",
      [this] { ToggleGeneDupMarkers(true); }, {}, true);
  AddAction("ActionDisplaySpeciesNames", "Display Species Names", [this] { ActionDisplaySpeciesNamesExecute(); }, {},
            true);
  AddAction("ActionSearchGeneDups", "&Gene Duplication/Speciation Events", [this] { ActionSearchGeneDupsExecute(); })
      ->setToolTip("Jump to gene duplication / speciation events");
  AddAction(
      "DisplayNetBootstrapAction", "Show Mean BCL Values",
      [this] {
        TTreeBox* t = Tree();
        const bool on = Action("DisplayNetBootstrapAction")->isChecked();
        // Mean values can be below zero and are drawn as node stats, so switching them on also
        // allows negative values, turns the range off and shows the stats. Switching them off
        // resets only this flag here; the other settings stay as they are.
        t->SetShowNBSValues(on);
        if (on) {
          t->AllowNegativeNodeStats = true;
          Action("AllowNegativeStatsAction")->setChecked(true);
          t->SetShowStatsRange(false);
          t->SetShowStats(true);
        }
        t->update();
      },
      {}, true);
  AddAction("OphrixAction", "Launch Ophrix", [this] { OphrixActionExecute(); })->setToolTip("Launch the Ophrix Tool");
  AddAction("IQTreeResultsAction", "IQ-TREE 2 Results", [this] { ShowIQTreeResultsMenu(); })->setEnabled(false);
  AddAction(
      "EditNodeLabelAction", "Edit Node Label",
      [this] {
        TTreeBox* t = Tree();
        // Box nodes are numbered from 1, so a focused index below 1 means that nothing is
        // selected.
        if (!t->NodeFocused() || t->FocusedIndex() < 1) {
          Dialogs().ShowMessage("To edit a node label, you must first select a node");
          return;
        }
        // Tips have the numbers 1 to NoOfOTUs and inner nodes follow. In a tree of 10 taxa, node 7
        // is a tip whose name is edited in place, while node 12 is an inner node and goes on to
        // the label prompt.
        if (t->FocusedIndex() <= t->NoOfOTUs()) {
          t->StartUserEditingName();
          return;
        }
        // Inner node labels are read through the same call as taxon names, so the prompt opens
        // with the present label. Cancelling returns before anything is written.
        std::string label = t->GetOTUName(t->FocusedIndex());
        if (!FileDialogs().InputQuery("Edit Node Label", "Label for node " + std::to_string(t->FocusedIndex()), label))
          return;
        TNodeInfo(*t).SetName(label);
        t->update();
        RenewBranchInfo();
      },
      QKeySequence("Ctrl+L"));
  AddAction(
      "ActionEditTaxonName", "Edit &Taxon Name",
      [this] {
        if (Tree()->NameFocused()) Tree()->StartUserEditingName();
      },
      QKeySequence("Ctrl+E"));
  AddAction("EditGroupAction", "Edit &Group Name", [this] {
    EditGroupName();
  })->setShortcut(QKeySequence("Shift+Ctrl+E"));
}

// ---- fonts (the font dialogs come with the side panel) ----

void TTreeViewForm::CreateFontActions() {
  // Adding 6 to the pointer skips the letters "Action": "ActionBLenFont" gets the caption
  // "BLenFont". The setText calls below replace these provisional captions with the ones the user
  // sees. A name added to this list must start with those six letters.
  for (const char* n : {"ActionTaxonFont", "ActionBLenFont", "ActionBranchInfoFont", "ActionAncStateFont",
                        "ActionTimesFont", "ActionScaleBarFont"})
    AddAction(n, n + 6, {});
  Action("ActionTaxonFont")->setText("&Taxon Name Font");
  Action("ActionBLenFont")->setText("&Branch Length Font");
  Action("ActionBranchInfoFont")->setText("Branch &Information Font");
  Action("ActionAncStateFont")->setText("&Ancestral State Font");
  Action("ActionTimesFont")->setText("&Divergence Times Font");
  Action("ActionScaleBarFont")->setText("&Scale Bar Font");
}

// ---- search ----

void TTreeViewForm::CreateSearchActions() {
  AddAction(
      "GoToNodeBranch1", "&Go To Node\\Branch...", [this] { GoToNode(); }, QKeySequence("Ctrl+G"));
  AddAction(
      "ActionFindTaxaName", "&Find Taxon Name", [this] { ShowFindDlg(false); }, QKeySequence::Find);
  AddAction(
      "ActionFindLabelledNode", "Find &Labelled Node", [this] { ShowFindDlg(true); }, QKeySequence("Shift+Ctrl+F"));
  AddAction("FindMrcaAction", "Find &Most Recent Common Ancestor", [this] { FindMrca(); });
}

// ---- caption ----

void TTreeViewForm::CreateCaptionActions() {
  AddAction(
      "CaptionDockInTEAction", "Show in &Tree Explorer", [this] { CaptionDock(); }, {}, true);
  AddAction(
      "CaptionShowInNewWindowAction", "Display Caption in &New Window", [this] { CaptionShowInNewWindow(); }, {}, true);
  AddAction("CaptionHideAction", "&Hide Caption", [this] { CaptionHide(); });
  AddAction("CaptionZoomInAction", "Zoom &In", [this] { CaptionZoom(1); });
  AddAction("CaptionZoomOutAction", "Zoom &Out", [this] { CaptionZoom(-1); });
  AddAction("CaptionCopyToClipboardAction", "&Copy to Clipboard", [this] {
    if (CaptionViewer) {
      // The viewer copies only what is selected, so the whole text is selected first and the
      // selection is removed afterwards. A selection the user had made is lost. Without a viewer
      // the command does nothing.
      CaptionViewer->selectAll();
      CaptionViewer->copy();
      QTextCursor c = CaptionViewer->textCursor();
      c.clearSelection();
      CaptionViewer->setTextCursor(c);
    }
  });
  AddAction("CaptionSaveToTextAction", "&Save to Text File", [this] { CaptionSaveToText(); });
  AddAction("CaptionPrintAction", "&Print Caption", [this] { CaptionPrint(); });
  AddAction("miCaptionExpert", "Caption Expert", [this] { CaptionShowInNewWindow(); });
  AddAction("FormatCuttoffItem", "Condensed/Consensus Cut-off...", {});
  AddAction(
      "UseSubtreeAttribItem", "Use Subtree Drawing Options",
      [this] {
        Tree()->SetUseSubtreeAttrib(!Tree()->GetUseSubtreeAttrib());
        Tree()->Refresh();
      },
      {}, true);
  AddAction(
      "UseGroupAttribItem", "Use Group Drawing Options",
      [this] {
        Tree()->SetUseGroupAttrib(!Tree()->GetUseGroupAttrib());
        Tree()->Refresh();
      },
      {}, true);
}

// The same QAction objects go into the menu bar, the popup and the tool bar, so enabling, hiding
// or checking one shows in each place at once. Requires that CreateActions has run.
void TTreeViewForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  // Adds the named actions in the order given. "-" stands for a plain separator, and a name
  // without an action is skipped silently, so a misspelt entry shows up only as a missing menu
  // item.
  auto add = [this](QMenu* Menu, std::initializer_list<const char*> Names) {
    for (const char* n : Names) {
      if (std::string(n) == "-")
        Menu->addSeparator();
      else if (QAction* a = Action(n))
        Menu->addAction(a);
    }
  };
  FFileMenu = bar->addMenu("&File");
  FFileMenu->setObjectName("FileMenu");
  add(FFileMenu, {"ActionSaveSession", "ActionCloneSession", "-", "ActionExportCurrentTree", "ActionExportAllTrees",
                  "ActionExportAnalysisSummary", "ActionExportPartitionList", "ActionExportTreeTabular",
                  "ActionExportCurrentTreeClock", "ActionExportDivizezoNexus",
                  "ExportPairwiseDistancesAction", "-", "ActionExportGpNames", "ActionImportGpNames",
                  "ActionImportNames", "-", "ActionQuit"});
  QMenu* image = bar->addMenu("&Image");
  add(image, {"ActionCopy", "-", "ActionSaveImageToPng", "ActionSaveImageToBmp", "ActionSaveImageToTIFF",
              "ActionSaveImageToPdf", "ActionSaveImageToSvg", "-", "ActionPrint", "ActionPrintSmall",
              "ActionPrinterSetup", "-", "ActionLoadImages"});
  QMenu* subtree = bar->addMenu("&Subtree");
  add(subtree, {"ActionSwap", "ActionFlip", "ActionCompress", "ActionDisplaySeparately", "-", "ActionRootOnBranch"});
  QMenu* view = bar->addMenu("&View");
  QMenu* style = view->addMenu("Tree/Branch Style");
  add(style, {"ActionRectangular", "ActionSlanted", "ActionCurved", "-", "ActionRadial", "ActionCircular"});
  add(view, {"ActionTopology", "-", "ActionBranchInfoDisplay", "ActionStatsRangeDisplay", "ActionNodeIdsDisplay",
             "ActionDataCoverageDisplay", "ActionBranchLengthDisplay", "ActionScaleBarDisplay",
             "DisplayTaxaNamesAction", "ActionMarkerDisplay", "ActionHideOverlappingTaxa", "AllowNegativeStatsAction",
             "ActionEqualBranchLengths", "ActionAlignTaxaNames", "-", "ActionRootOnMidpoint", "ActionRootByOutgroup"});
  QMenu* arrange = view->addMenu("&Arrange Taxa");
  add(arrange, {"ActionBalancedTree", "ActionInputOrderTree", "-", "ActionSortByContinent", "SortTreeByGroup",
                "ActionSortTreeByYear"});
  QMenu* autosize = view->addMenu("Auto-size");
  add(autosize, {"ActionAutoSize", "ActionHorizAutoSize", "ActionVertAutoSize"});
  add(view, {"ActionResize"});
  add(view, {"-", "UseSubtreeAttribItem", "UseGroupAttribItem", "-", "ActionInfo"});
  QMenu* compute = bar->addMenu("&Compute");
  add(compute,
      {"ActionCondensed", "ActionConsensus", "FormatCuttoffItem", "ActionVelocron", "ActionRecalibrateDivizezo", "-",
       "ActionDisplayDivergenceTimes", "ActionDisplayErrorBars", "ToggleTimescaleAction",
       "ActionHideOverlappingDivTimes", "RatelinkAction", "-", "ActionLaunchGeneDupsSearch"});
  QMenu* caption = bar->addMenu("C&aption");
  add(caption,
      {"CaptionDockInTEAction", "CaptionShowInNewWindowAction", "CaptionHideAction", "-", "CaptionZoomInAction",
       "CaptionZoomOutAction", "-", "CaptionCopyToClipboardAction", "CaptionSaveToTextAction", "CaptionPrintAction"});
  QMenu* search = bar->addMenu("&Search");
  add(search, {"GoToNodeBranch1", "-", "ActionFindTaxaName", "ActionFindLabelledNode", "FindMrcaAction"});
  QMenu* iqtree = bar->addMenu("IQTree");
  iqtree->setObjectName("IQTreeMenu");
  add(iqtree, {"IQTreeResultsAction"});
  // Commands that wait say why, in their tool tips and on the status bar.
  for (const TWaitingCommand& c : WaitingCommands())
    if (QAction* a = Action(c.Name)) {
      // Set after the actions were created, so the reason for waiting replaces any tool tip given
      // there.
      a->setToolTip(QString::fromUtf8(c.Reason));
      a->setStatusTip(QString::fromUtf8(c.Reason));
    }
  // Qt menus do not show the tool tips of their actions unless told to. The search is recursive
  // and so reaches submenus such as the branch styles; the popup below is not a child of the bar
  // and is switched on separately.
  for (QMenu* m : bar->findChildren<QMenu*>()) m->setToolTipsVisible(true);
  FTreePopupMenu = new QMenu(this);
  FTreePopupMenu->setObjectName("TreePopupMenu");
  FTreePopupMenu->setToolTipsVisible(true);
  // QvlSeparator is an action with a name, which Action() can find to show or hide it. The "-"
  // separators have no such handle.
  add(FTreePopupMenu, {"ActionSwap", "ActionFlip", "ActionCompress", "ActionDisplaySeparately", "-",
                       "ActionRootOnBranch", "-", "OphrixAction", "QvlSeparator", "ActionEditTaxonName",
                       "EditNodeLabelAction", "EditGroupAction", "-", "ActionTaxonFont", "ActionBLenFont",
                       "ActionBranchInfoFont", "ActionAncStateFont", "ActionTimesFont", "ActionScaleBarFont"});
  FToolBar = addToolBar("Tools");
  FToolBar->setObjectName("ToolBar1");
  // The result of Action() is used without a null test here, unlike in the menu helper, so each of
  // these names has to exist.
  for (const char* n :
       {"ActionSaveSession", "ActionCopy", "ActionPrint", "ActionInfo", "ActionRootOnBranch", "ActionFlip",
        "ActionSwap", "ActionCompress", "ActionTopology", "ActionResize", "ActionAutoSize"})
    FToolBar->addAction(Action(n));
  // valueChanged is also emitted when the program sets the box's value, so a setValue elsewhere
  // leads to TreeNumSEditChange too unless signals are blocked. The call is guarded here because
  // it does not pass through AddAction.
  connect(TreeNumSEdit, &QSpinBox::valueChanged, this,
          [this](int N) { RunGuarded("Oh no! An error has occurred: ", [this, N] { TreeNumSEditChange(N); }); });
}

// ---- enabling ----

void TTreeViewForm::ApplyStates(const TTreeActionStates& S, bool InitOnly) {
  // FRuleActions and S.Items are both indexed by TTreeActionId, so entry i of one belongs to entry
  // i of the other. A new id needs an entry in both and a name in TreeActionName.
  for (int i = 0; i < TreeActionCount; ++i) {
    QAction* a = FRuleActions[static_cast<size_t>(i)];
    if (!a) continue;
    const TTreeElementState& e = S.Items[static_cast<size_t>(i)];
    a->setEnabled(e.Enabled);
    a->setVisible(e.Visible);
    // With InitOnly the marks are left alone, and InitActionStates sets those it needs from the
    // model afterwards. In a normal pass the marks in S overwrite the ones on the actions.
    if (a->isCheckable() && !InitOnly) a->setChecked(e.Checked);
  }
  // Runs after the rules so that a waiting command stays disabled even where the rules would
  // enable it.
  for (const TWaitingCommand& c : WaitingCommands())
    if (QAction* a = Action(c.Name)) a->setEnabled(false);
}

// Sets the actions to their starting states for the model's present facts. The enabling and
// visibility come from the rules; the marks for rooting, order and negative stats come from flags
// kept in the model.
void TTreeViewForm::InitActionStates() {
  const TTreeActionFacts f = FModel->ActionFacts(SelectedTab(), TreeTabControl->count());
  InitTreeActionStates(f, FStates);
  FStates[taActionRootOnMidpoint].Checked = FModel->RootOnMidpointChecked;
  ApplyStates(FStates, true);
  // Repeated on the action itself because ApplyStates was told not to write marks. The settings
  // from here on come after it, so that the model's values have the last word.
  Action("ActionRootOnMidpoint")->setChecked(FModel->RootOnMidpointChecked);
  Action("ActionBalancedTree")->setChecked(FModel->BalancedTreeChecked);
  Action("ActionInputOrderTree")->setChecked(FModel->InputOrderTreeChecked);
  Action("SortTreeByGroup")->setEnabled(FModel->SortByGroupEnabled);
  Action("ActionSortTreeByYear")->setEnabled(FModel->SortByYearEnabled);
  Action("ActionSortByContinent")->setEnabled(FModel->SortByContinentEnabled);
  Action("AllowNegativeStatsAction")->setChecked(FModel->AllowNegativeStatsChecked);
}

// One enabling pass: facts are gathered from the model and the window, the rules turn them into
// FStates, and the states are written to the actions and the side panel. DecideActionUpdate may
// refuse the pass or ask for the commands to be suspended.
void TTreeViewForm::TreeActionListUpdate(bool Force) {
  const auto now = std::chrono::steady_clock::now();
  // Force answers only the question of elapsed time, by reporting 1000 ms instead of, say, the 40
  // ms since the last pass. Loading, closing, a missing tree and a running refresh are still
  // weighed, so even a forced call may update nothing.
  const int64_t ms = Force ? 1000 : std::chrono::duration_cast<std::chrono::milliseconds>(now - FLastUpdate).count();
  switch (DecideActionUpdate(FModel->IsLoadingSession, FormIsClosing, ms, Tree() != nullptr, IsRefreshing)) {
    case TActionUpdateStep::Skip:
      return;
    case TActionUpdateStep::Suspend:
      // FLastUpdate is not touched on this path, so the elapsed time goes on growing and a
      // suspension does not delay the pass that follows it.
      for (const auto& [n, a] : FActions) a->setEnabled(false);
      return;
    case TActionUpdateStep::Apply:
      break;
  }
  // Stamped before the work starts. If the pass throws, the next unforced call again counts from
  // this moment, rather than finding the old time and showing the same message at once.
  FLastUpdate = now;
  RunGuarded("Error when update tree viewer action list: ", [this] {
    TTreeActionFacts f = FModel->ActionFacts(SelectedTab(), TreeTabControl->count());
    // A viewer that exists but is disabled counts as absent for the caption commands.
    f.CaptionViewerExists = CaptionViewer != nullptr && CaptionViewer->isEnabled();
    // isVisibleTo asks whether the panel would be visible if this form were, so the answer does
    // not change while the form itself is hidden.
    f.CaptionPanelVisible = FCaptionPanel && FCaptionPanel->isVisibleTo(this);
    if (CaptionWindow) f.CaptionWindowVisible = CaptionWindow->isVisible();
    // The calibrations the editor would export: those being edited, else the
    // shown time tree's.
    f.IsCalibrating = TreeLentToCalibrationDlg(OriTree);
    // When the tree is lent, the dialog pointer is used without a test, so
    // TreeLentToCalibrationDlg may be true only while FCalibrationDlg exists. With neither an
    // editor nor shown calibrations, the count stays as ActionFacts gave it.
    if (f.IsCalibrating)
      f.NumCalibrationsInEditor = FCalibrationDlg->Editor().GetNumCalibrations();
    else if (const TCalibrations* shown = ShownCalibrations())
      f.NumCalibrationsInEditor = shown->Count();
    // Check marks the rules do not set stay as the commands left them (a
    // mouse tool, the resize mode, the information window).
    for (int i = 0; i < TreeActionCount; ++i)
      if (const QAction* a = FRuleActions[static_cast<size_t>(i)]; a && a->isCheckable())
        FStates.Items[static_cast<size_t>(i)].Checked = a->isChecked();
    // Midpoint rooting loses its mark only while it cannot run (the window's
    // tree lent to a wizard): the window still roots so, and shows it again.
    FStates[taActionRootOnMidpoint].Checked = FModel->RootOnMidpointChecked;
    // The present marks had to be copied into FStates first: the ApplyStates call below writes
    // Checked back to each checkable rule action, and a stale value would switch off a mouse
    // tool's mark.
    InitTreeActionStates(f, FStates);
    UpdateTreeActionStates(f, FStates);
    ApplyStates(FStates, false);
    if (Options) Options->ApplyPanelStates(FStates);
  });
}

// ---- display commands ----

void TTreeViewForm::SetTreeStyle(TTreeStyle Style, int BranchStyle) {
  TTreeBox* t = Tree();
  // A radiation tree is drawn to scale, so without branch lengths the request is dropped before
  // anything is changed.
  if (Style == tsRadiation && !t->GetIsBranchLength()) return;
  t->SetTreeStyle(Style);
  // Radiation and topology only exclude each other; ActionTopologyExecute keeps the same rule from
  // the other side by leaving radiation.
  if (Style == tsRadiation) t->SetTopologyOnly(false);
  if (BranchStyle >= 0) t->SetBranchStyle(static_cast<TBranchStyle>(BranchStyle));
  if (Style == tsTraditional && BranchStyle == bsRectangular && FModel->HasBootTree) {
    // With a bootstrap tree present, the rectangular style is carried over to the partner box:
    // from OriTree to BootTree, and from any other box to OriTree. The other styles stay with the
    // box they were chosen for.
    TTreeBox* other = t == OriTree ? BootTree : OriTree;
    other->SetTreeStyle(t->GetTreeStyle());
    other->SetBranchStyle(t->GetBranchStyle());
  }
  t->Refresh();
  RefreshCaption();
  // Forced, because the last pass may have been only moments ago and the style marks would
  // otherwise lag behind the drawing.
  TreeActionListUpdate(true);
}

void TTreeViewForm::ActionTopologyExecute() {
  TTreeBox* t = Tree();
  t->SetTopologyOnly(!t->GetTopologyOnly());
  if (t->GetTopologyOnly()) {
    // A radiation tree cannot be drawn without lengths, so it becomes rectangular. Topology only
    // is already on at this point, and SetTreeStyle leaves it on for a traditional tree.
    if (t->GetTreeStyle() == tsRadiation) SetTreeStyle(tsTraditional, bsRectangular);
    // Aligned names and equal branch lengths are dropped together with the scale. Their marks are
    // cleared by hand, since no click on those two commands did it.
    t->FAlignTaxaNames = false;
    t->SetMakeBranchesEqualLength(false);
    Action("ActionAlignTaxaNames")->setChecked(false);
    Action("ActionEqualBranchLengths")->setChecked(false);
  }
  // The taxa are put back in the order the model has checked, and this must come before the
  // refresh that shows it.
  FModel->SortByCheckedOrder(*t);
  t->Refresh();
  RefreshCaption();
  TreeActionListUpdate(true);
}

// Unlike the menu command, calling this twice leaves the coverage displayed.
void TTreeViewForm::ActionDataCoverageDisplayExecute() {
  // From off, so that the toggle turns it on whatever the box showed.
  Tree()->SetShowDataCoverage(false);
  ToggleNodeLabel(3);
}

// Which is 0 for stats, 1 for the range, 2 for node numbers and 3 for data coverage. The new state
// is the opposite of what the box shows for that one label.
void TTreeViewForm::ToggleNodeLabel(int Which) {
  TTreeBox* t = Tree();
  // Support values, their range, node numbers and data coverage exclude
  // one another.
  const bool on = !(Which == 0   ? t->GetShowStats()
                    : Which == 1 ? t->GetShowStatsRange()
                    : Which == 2 ? t->GetShowNodeIds()
                                 : t->GetShowDataCoverage());
  // All four are written each time. If the range is showing and Which is 0, on becomes true, stats
  // are set and the range is cleared. If stats were showing already, on is false and no label is
  // left.
  t->SetShowStats(on && Which == 0);
  t->SetShowStatsRange(on && Which == 1);
  t->SetShowNodeIds(on && Which == 2);
  t->SetShowDataCoverage(on && Which == 3);
  t->Refresh();
  RefreshCaption();
  TreeActionListUpdate(true);
  if (Options) Options->UpdateSidePanel();
}

// A tool works in two ways. With a node or branch focused it acts on that at once; with nothing
// focused it is armed for the mouse, and choosing it again disarms it. FCurrentTool holds the
// armed tool, 0 being the pointer.
void TTreeViewForm::ToolAction(int Cursor) {
  static const char* names[] = {"ActionPoint", "ActionCompress",     "ActionSwap",
                                "ActionFlip",  "ActionRootOnBranch", "ActionDisplaySeparately"};
  TTreeBox* t = Tree();
  // Returns to the pointer: one mark, the tool number, the box's own Cursor and the Qt cursor
  // shape have to change together, or the window would show one tool and act as another.
  auto point = [this, t] {
    for (const char* n : names) Action(n)->setChecked(false);
    Action("ActionPoint")->setChecked(true);
    FCurrentTool = 0;
    t->Cursor = 0;
    t->unsetCursor();
  };
  if (Cursor == 0) return point();
  if (Cursor == 5) {
    if (t->NodeFocused() && TNodeInfo(*t).NodeType() == ntRoot) {
      Dialogs().ShowMessage("Please select a subtree in order to view it separately");
      // The click flipped the mark though nothing was done. It is set again to say whether this
      // tool is the armed one.
      Action(names[Cursor])->setChecked(FCurrentTool == Cursor);
      return;
    }
    if (t->NodeFocused() || t->BranchFocused()) {
      ShowSubtreeWindow();
      // Under the pointer the marks are reset after the single action. A tool that was armed stays
      // armed.
      if (FCurrentTool == 0) point();
      return;
    }
  } else {
    // The commands below work on a focused node, so a focused branch is exchanged for the node
    // with the same index.
    if (t->BranchFocused()) t->FocusOnNode(t->FocusedIndex());
    if (t->NodeFocused() && t->FocusedIndex() > 0) {
      // The box's names differ from the menu's: flip (3) calls FlipAllCluster, and swap (2) calls
      // FlipCluster.
      if (Cursor == 3) t->FlipAllCluster();
      if (Cursor == 2) t->FlipCluster();
      if (Cursor == 1) {
        if (TNodeInfo(*t).NodeType() == ntOTU) return;
        if (TNodeInfo(*t).NodeType() != ntRoot) {
          TNodeAttrib attrib;
          // A subtree without attributes of its own starts from a fresh record with an empty name.
          // One that has them keeps the rest, and only the compressed flag is inverted before the
          // record is stored again.
          if (!t->GetSubtreeAttrib(attrib, t->FocusedIndex())) attrib.Name.clear();
          attrib.ManualCompressed = !attrib.ManualCompressed;
          t->SetSubtreeAttrib(attrib, t->FocusedIndex());
        }
      }
      if (Cursor == 2 || Cursor == 3) {
        // A subtree turned by hand is in neither sorted order. If the flags stayed set, a later
        // SortByCheckedOrder, as when topology is toggled, would undo the user's arrangement.
        FModel->BalancedTreeChecked = FModel->InputOrderTreeChecked = false;
        Action("ActionBalancedTree")->setChecked(false);
        Action("ActionInputOrderTree")->setChecked(false);
      }
      t->Refresh();
      RenewBranchInfo();
      Action(names[Cursor])->setChecked(FCurrentTool == Cursor);
      if (FCurrentTool == 0) point();
      return;
    }
  }
  // Nothing focused: the tool is armed, or switched off when it was.
  if (FCurrentTool == Cursor) return point();
  for (const char* n : names) Action(n)->setChecked(false);
  Action(names[Cursor])->setChecked(true);
  FCurrentTool = Cursor;
  // The box's Cursor field carries the tool number for its mouse handling, while setCursor only
  // changes the shape the user sees. Rooting gets the hand, the others the cross.
  t->Cursor = Cursor;
  t->setCursor(Cursor == 4 ? Qt::PointingHandCursor : Qt::CrossCursor);
}

// Roots at once when a node or branch is focused. Otherwise it arms the rooting tool, or disarms
// it if it was armed already.
void TTreeViewForm::RootOnBranchAction() {
  TTreeBox* t = Tree();
  if (t->FocusedIndex() >= 1 && (t->NodeFocused() || t->BranchFocused())) {
    // A root drawn on the left takes room that a fitted tree gives up.
    const bool fitted = DrawingFitsView(*t);
    FModel->RootOnBranch();
    // The user has picked a root, so the midpoint mark no longer describes the tree. ToolAction(0)
    // then returns to the pointer, even if rooting was armed.
    Action("ActionRootOnMidpoint")->setChecked(false);
    ToolAction(0);
    t->Refresh();
    if (fitted) KeepDrawingInView(*t);
  } else if (FCurrentTool == 4) {
    ToolAction(0);
  } else {
    ToolAction(4);
  }
  ResetStatusBar();
  RenewBranchInfo();
  RefreshCaption();
}

// The two arguments can only switch flags on. A false one leaves what an earlier call set on the
// box, so a second call cannot withdraw markers.
void TTreeViewForm::ShowGeneDupMarkers(bool HasGeneDups, bool HasSpeciations) {
  TTreeBox* t = Tree();
  t->ShowGeneDupMarkers = true;
  if (HasGeneDups) t->IsGeneDups = true;
  if (HasSpeciations) t->HasSpeciations = t->ShowSpeciationMarkers = true;
  // Gene trees are drawn as inferred, never linearized.
  t->LinearizeFunc = nullptr;
  t->update();
}

void TTreeViewForm::RootOnNode(int32_t Index) {
  TTreeBox* t = Tree();
  // The box numbers its nodes from 1.
  t->FocusOnNode(Index + 1);
  // If the box did not accept the focus there is nothing to root on, and the tree is left as it
  // was.
  if (!t->NodeFocused()) return;
  FModel->RootOnBranch();
  t->Refresh();
  RenewBranchInfo();
  RefreshCaption();
}

void TTreeViewForm::SetCharStateTipsOnly(bool Value) {
  Tree()->CharStateTipsOnly = Value;
  Tree()->update();
}

void TTreeViewForm::ActionRootByOutgroupExecute() {
  const bool fitted = DrawingFitsView(*Tree());
  FModel->RootByOutgroup();
  Tree()->Refresh();
  if (fitted) KeepDrawingInView(*Tree());
  RenewTreeInfo();
  RenewBranchInfo();
}

void TTreeViewForm::SortAction(bool Balanced) {
  if (Balanced)
    FModel->BalancedTreeToggle();
  else
    FModel->InputOrderTreeToggle();
  // Both marks are read back from the model, because turning one order on may turn the other off.
  Action("ActionBalancedTree")->setChecked(FModel->BalancedTreeChecked);
  Action("ActionInputOrderTree")->setChecked(FModel->InputOrderTreeChecked);
  Tree()->Refresh();
}

// ---- search ----

void TTreeViewForm::GoToNode() {
  // Asks until the number is valid or the prompt is cancelled. The last answer is kept between
  // rounds, so the user can correct it instead of typing it again.
  TTreeBox* t = Tree();
  const int32_t nodes = t->GetNoOfNodes();
  std::string answer;
  while (FileDialogs().InputQuery("Go To Node\\Branch", "Node or Branch number [1-" + std::to_string(nodes) + "]",
                                  answer)) {
    int32_t n = -1;
    // Text that is not a number becomes -1 and gets the same message as a number out of range. In
    // a tree of 19 nodes, "abc", "0" and "20" are all refused.
    if (!TryStrToInt(Trim(answer), n)) n = -1;
    if (n >= 1 && n <= nodes) {
      t->FocusOnNode(n);
      TreeJumpToTreeNode(n, true);
      RenewBranchInfo();
      return;
    }
    Dialogs().ShowMessage("Node ID value must be between 1 and " + std::to_string(nodes) + ".");
  }
}

// Paints the remembered taxon's highlight white. It is looked up by name, not by index, since the
// shown tree may number its taxa differently from the one in which it was marked. Returns true
// whenever a name was remembered, even if this tree does not hold it.
bool TTreeViewForm::ClearPrevHighlightedTaxa() {
  if (FPrevHighlightedTaxon.empty()) return false;
  TTreeBox* t = Tree();
  for (int32_t i = 1; i <= t->NoOfOTUs(); ++i)
    if (t->GetOTUName(i) == FPrevHighlightedTaxon) {
      t->SetCustomHilightColorOTUName(i, true, 0xFFFFFF);
      break;
    }
  return true;
}

void TTreeViewForm::TreeJumpToTreeNode(int32_t Index, bool Highlight) {
  // -1 means that no node was found, and leaves the view and the highlight alone.
  if (Index == -1) return;
  TTreeBox* t = Tree();
  const TRect r = t->NodeCoords(Index);
  t->ScrollTo(r.Left, r.Top);
  if (Highlight) {
    // The old highlight goes first. If the same taxon is chosen again, the reverse order would
    // paint white over the new colour.
    ClearPrevHighlightedTaxa();
    // Blue (the high byte of the colour value).
    t->SetCustomHilightColorOTUName(Index, true, 0xFF0000);
    FPrevHighlightedTaxon = t->GetOTUName(Index);
    t->FocusOnNode(Index);
  }
  t->Refresh();
}

void TTreeViewForm::TreeJumpToTreeName(const std::string& Name, bool Highlight) {
  TTreeBox* t = Tree();
  t->BringOTUNameIntoView(Name);
  if (Highlight) {
    // The old mark is cleared before the new name is looked up, so a different name that this tree
    // lacks still removes the previous highlight. The same name keeps its colour.
    if (FPrevHighlightedTaxon != Name) ClearPrevHighlightedTaxa();
    int32_t index = -1;
    // Stops at the first tip with this name; duplicates further on are not marked.
    for (int32_t i = 1; i <= t->NoOfOTUs() && index < 0; ++i)
      if (t->GetOTUName(i) == Name) index = i;
    if (index > 0) {
      t->SetCustomHilightColorOTUName(index, true, 0xFF0000);
      FPrevHighlightedTaxon = Name;
      t->FocusOnName(index);
    }
  }
  t->update();
}

void TTreeViewForm::FindMrca() {
  // Guarded here as well as in AddAction, so that errors carry a message of their own.
  RunGuarded("Application error when navigating to MRCA of taxa group: ", [this] {
    std::string answer;
    if (!FileDialogs().InputQuery("Find MRCA of taxa",
                                  "Enter a comma delimited list of taxa names whose MRCA is to be found", answer))
      return;
    TStringList names;
    for (std::string n : SplitOnSingleChar(answer, ',', false)) {
      // The loop variable is a copy, which TrimTaxaName2 changes in place. An entry such as " B"
      // from "A, B" thus needs its cleaning before the exact names go to the search.
      TrimTaxaName2(n);
      names.Add(n);
    }
    // A name the tree does not hold finds no ancestor.
    int32_t node = -1;
    try {
      node = Tree()->FindMRCA(names);
    } catch (const EZovaError&) {
      // Only this error is read as "not found". Any other exception passes to the guard and is
      // reported as a failure.
      node = -1;
    }
    if (node >= 1) {
      Tree()->FocusOnNode(node);
      Tree()->update();
    } else {
      Dialogs().ShowMessage("MRCA was not found for the specified taxa");
    }
  });
}

namespace {
// The find dialog searches the current tree box and repaints it.
class TTreeBoxSearch : public ITreeNameSearchTarget {
 public:
  // Holds a function that returns the box, not the box itself, so an open find dialog follows the
  // user to another tree.
  explicit TTreeBoxSearch(std::function<TTreeBox*()> Box) : FBox(std::move(Box)) {}
  int32_t SearchTipNames(const std::string& Query, bool Contains, bool HighlightAll, bool NewSearch,
                         int32_t& MatchPosition) override {
    TTreeBox* t = FBox();
    // Without a box the result is no matches, and MatchPosition is left as the caller set it.
    if (!t) return 0;
    const int32_t n = t->SearchTipNames(Query, Contains, HighlightAll, NewSearch, MatchPosition);
    t->update();
    return n;
  }
  int32_t SearchLabelledNodes(const std::string& Query, bool Contains, bool HighlightAll, bool NewSearch,
                              int32_t& MatchPosition) override {
    TTreeBox* t = FBox();
    if (!t) return 0;
    const int32_t n = t->SearchLabelledNodes(Query, Contains, HighlightAll, NewSearch, MatchPosition);
    t->update();
    return n;
  }

 private:
  std::function<TTreeBox*()> FBox;
};
}  // namespace

void TTreeViewForm::ShowFindDlg(bool LabelledNodes) {
  // One dialog serves both searches and is kept once made. The form is its parent, while the
  // search target belongs to FFindTarget and the dialog holds only a raw pointer to it, so the
  // target must live as long as the dialog can search.
  if (!FindDlg) {
    FindDlg = new TFindDlg(this);
    FFindTarget = std::make_unique<TTreeBoxSearch>([this] { return Tree(); });
  }
  FindDlg->SetIsNodeSearch(LabelledNodes);
  FindDlg->TreeControl = FFindTarget.get();
  FindDlg->show();
  // The dialog may be open already behind the window, where show() alone would not bring it
  // forward.
  FindDlg->raise();
}

void TTreeViewForm::EditGroupName() {
  TTreeBox* t = Tree();
  if (t->FocusedIndex() < 1 || !(t->NodeFocused() || t->BranchFocused())) {
    Dialogs().ShowMessage("To edit a group name, please select a node first");
    return;
  }
  std::string taxon, group;
  t->GetFocusedTaxonNameAndGroup(taxon, group);
  std::string chosen;
  // When this function is set, it takes the place of the dialog. It starts with the current group
  // in chosen, may change it, and returns false to cancel, which leaves the groups untouched.
  if (AskGroupName) {
    chosen = group;
    if (!AskGroupName(t->GetGroupNames().ToVector(), taxon, chosen)) return;
  } else {
    if (!GroupNamesEditor) GroupNamesEditor = new TGroupNamesEditor(this);
    GroupNamesEditor->SetGroupNames(t->GetGroupNames().ToVector());
    GroupNamesEditor->SetTaxonGroupName(taxon, group);
    if (!CommandDialogAnswered(GroupNamesEditor)) return;
    chosen = GroupNamesEditor->GetGroupName();
  }
  // With 10 taxa, focused node 7 sets the group of that one taxon by name, and node 12 sets it by
  // index for the subtree. A focused branch always takes the index form, even when it leads to a
  // tip.
  if (t->NodeFocused() && t->FocusedIndex() <= t->NoOfOTUs())
    t->SetTaxonGroupName(taxon, chosen);
  else
    t->SetTaxaGroupName(chosen, t->FocusedIndex());
  t->Refresh();
  RenewBranchInfo();
}

void TTreeViewForm::ShowSubtreeWindow() {
  TTreeBox* t = Tree();
  // A tip or the root opens no window and gives no message; ToolAction has already told the user
  // about a focused root.
  if (t->FocusedIndex() <= t->NoOfOTUs() || TNodeInfo(*t).NodeType() == ntRoot) return;
  auto* w = new TTreeViewForm(nullptr, false);
  // The subtree is of this window's data, whatever file is open by now.
  w->Model().SetSourceDataFileName(FModel->OwnDataFileName());
  // Fills the new window's main box with the focused subtree. This has to come before the spacing
  // is worked out, which counts the taxa of the new tree, not of this one.
  t->GetSubtree(*w->OriTree);
  w->Model().VelocronUnavailable = true;
  w->OriTree->SetTreeWidth(t->GetTreeWidth());
  const int32_t n = w->OriTree->NoOfOTUs();
  // Converts the font size from points to pixels at 96 dots per inch: 12 points give 12 * 96 / 72
  // = 16 pixels.
  const int32_t height = t->OTU_Font().Size * 96 / 72;
  // Small trees get wider rows. At a height of 16, up to 20 taxa are spaced by 32 pixels, 21 to 40
  // by 24, and more than 40 by 16. The row height of the parent tree is kept if it is larger.
  int32_t spacing = n > 40 ? height : n > 20 ? height * 3 / 2 : height * 2;
  w->OriTree->SetPixelsPerOTU(std::max(spacing, t->GetPixelsPerOTU()));
  w->Model().SetTree(w->OriTree);
  w->Model().TreesChanged = true;
  w->Action("ActionSaveSession")->setText("Save this subtree");
  w->Action("ActionExportCurrentTree")->setText("Export this subtree");
  std::string title = windowTitle().toStdString();
  // The last character is taken to be a closing bracket, which the new ending supplies again:
  // "Tree (genes)" becomes "Tree (genes-subtree)". The test for an empty title is needed because
  // pop_back on an empty string is undefined.
  if (!title.empty()) title.pop_back();
  w->SetTitle(title + "-subtree)");
  w->DisableCaption();
  w->FTreesChangedOnShow = true;
  w->Show();
}

}  // namespace zova
