// TZovaForm: the actions, the menus and tool bars that share them, the
// central panel and the preferences menu.
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "alignment/alignment_file_opener.h"
#include "app/image_form.h"
#include "app/menu_renderer.h"
#include "app/shell/active_data_rules.h"
#include "app/shell/analysis_commands.h"
#include "app/shell/menu_rules.h"
#include "app/zova_form.h"
#include "common/error_handling.h"
#include "common/number_format.h"
#include "common/zova_switches.h"
#include "data/command_data.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "editor/ui/editor_form.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "launch/composition_threads.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

// A command whose work CreateLinkActions binds.
struct TLinkCommand {
  // Used twice by NewAction: as the Qt object name and as the key under which Action() later finds
  // the command. The menus ask for the command by this exact spelling, so a renamed entry has to
  // be renamed there too.
  const char* Name;
  const char* Caption;
  // An empty string means no status tip and no tool tip of its own. It must not be null, because
  // NewAction reads the first character to decide.
  const char* Hint;
};

}  // namespace

// Creates one action, owned by the form, and registers it under Name so that CreateMenus,
// CreateToolBars and AssignContextHelpToMenus can look it up. Returns the action so that the
// caller can chain further setup, as the Open command does with setShortcut. Empty strings and a
// zero HelpContext switch off the optional parts.
QAction* TZovaForm::NewAction(const char* Name, const char* Caption, std::function<void()> Execute, const char* Hint,
                              const char* ThemeIcon, int32_t HelpContext) {
  auto* a = new QAction(QString::fromUtf8(Caption), this);
  a->setObjectName(QString::fromLatin1(Name));
  // Tests the first character, not the pointer. With an empty hint both tips stay unset, and Qt
  // then derives the tool tip from the caption.
  if (*Hint) {
    a->setStatusTip(QString::fromUtf8(Hint));
    a->setToolTip(QString::fromUtf8(Hint));
  }
  if (*ThemeIcon) a->setIcon(TImageForm::ThemeIcon(ThemeIcon));
  if (HelpContext) SetHelpContext(a, HelpContext);
  // The form is the connection's context object, so the connection ends with the form. Execute is
  // moved into the lambda, which keeps the command's captures alive for as long as the connection
  // exists.
  connect(a, &QAction::triggered, this, [Execute = std::move(Execute)] {
    // Commands catch their own errors; this is the last line of defence.
    try {
      // An exception must not escape from a slot into Qt's event dispatch, which does not support
      // it. The handler covers types derived from std::exception; a command that throws anything
      // else has to catch it itself.
      Execute();
    } catch (const std::exception& e) {
      Dialogs().MessageDlg(std::string("An application error has occurred: ") + UserErrorText(e), TMsgDlgType::mtError,
                           {mbOK}, 0);
    }
  });
  // Names must be unique. A second action with the same name would take over the map entry, while
  // the first one would live on as a child of the form that Action() can no longer reach.
  FActions[Name] = a;
  return a;
}

// Looks a command up without changing the map; operator[] would insert an empty entry for a
// misspelt name. An unknown name gives nullptr, so callers that dereference the result at once,
// such as the shortcut of DiagnoseMutationAction, rely on the command being registered already.
QAction* TZovaForm::Action(const std::string& Name) const {
  const auto it = FActions.find(Name);
  return it == FActions.end() ? nullptr : it->second;
}

// One action per command; menus, tool bars and the tray share them. A new
// command is one line here.
void TZovaForm::CreateActions() {
  // Files and the active data.
  NewAction(
      "OpenFileAction", "Open a File/Session...", [this] { OpenFileActionExecute(); },
      "Open a data, tree or session file", "document-open", 3065)
      ->setShortcut(QKeySequence::Open);
  NewAction(
      "DataOpenAFileAction", "&Open A File/Session ...", [this] { DataOpenAFileActionExecute(); },
      "Open a data file or session for analysis", "document-open", 3065);
  NewAction(
      "DisplayNewickTreeAction", "Display Newick Trees", [this] { DisplayNewickTreeActionExecute(); },
      "Display the trees of a Newick file", "applications-graphics");
  NewAction(
      "EditTreeAction", "Edit/Draw Tree (Manually)", [this] { EditTreeActionExecute(); },
      "Draw a tree by hand or edit one read from a Newick file", "", 5515);
  NewAction(
      "OpenTreeSessionAction", "Open Tree Session", [this] { OpenTreeSessionActionExecute(); },
      "Open a saved Tree Explorer session", "document-open-recent", 3034);
  NewAction(
      "SaveDataAction", "Save Data Session to File...", [this] { SaveDataActionExecute(); },
      "Save the active data and their settings as a session file", "document-save", 3066)
      ->setShortcut(QKeySequence::Save);
  NewAction(
      "CloseDataAction", "Close Data", [this] { CloseDataActionExecute(); }, "Close the currently active data file",
      "window-close", 3004);
  // Goes through the window's close(), so the close event is delivered as if the user had closed
  // the window, and a handler that refuses the event keeps the program running.
  NewAction(
      "DataExitAction", "&Quit ZOVA", [this] { close(); }, "Quit ZOVA", "application-exit", 3008)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  // Run modes.
  NewAction(
      "AnalyzeBtn", "Analyze", [this] { SetRunMode(zrmGui); }, "Analyze data (the graphical mode)", "system-run");
  NewAction(
      "PrototypeBtn", "Prototype", [this] { SetRunMode(zrmPrototyper); },
      "Prepare analysis-options files for later runs (the prototyper mode)", "document-properties");
  NewAction(
      "WorkflowBtn", "Workflow", [this] { SetRunMode(zrmWorkflow); },
      "Build a workflow of analyses and run it, also over every file of a folder", "media-playlist-repeat");

  // The analysis commands (their table is analysis_commands.cpp): each builds
  // its request and hands it to the dispatcher.
  struct TLook {
    // Theme icon name; an empty string leaves the action without an icon.
    const char* Icon;
    // Help context number; 0 means that NewAction sets none.
    int32_t Help;
  };
  // Icon and help context by action name, kept apart from the command table, which supplies the
  // names and captions. A command without an entry still gets its action, just with no icon and
  // context 0. The help numbers appear again in AssignContextHelpToMenus (ConstructMLTreeAction is
  // 3067 in both), so change the two together.
  static const std::map<std::string, TLook> looks = {
      {"FindBestDNAAction", {"applications-science", 3070}},
      {"SubstitutionMatrixAction", {"", 3071}},
      {"TransitionBiasAction", {"", 3072}},
      {"MCLMatrixAction", {"", 3060}},
      {"MCLBiasAction", {"", 3061}},
      {"PatternDisparityAction", {"", 3027}},
      {"CompositionDistanceAction", {"", 3027}},
      {"DisparityIndexAction", {"", 3027}},
      {"PairwiseDistanceAction", {"accessories-calculator", 3021}},
      {"OverallMeanDistanceAction", {"", 3022}},
      {"WithinMeanDistanceAction", {"", 3023}},
      {"BetweenMeanAction", {"", 3024}},
      {"NetMeanAction", {"", 3025}},
      {"MeanDiversityWithinAction", {"", 3026}},
      {"MeanDiversityEntireAction", {"", 3026}},
      {"MeanDiversityInterPopAction", {"", 3026}},
      {"CoefficientOfDifferentiationAction", {"", 3026}},
      {"ConstructMLTreeAction", {"applications-graphics", 3067}},
      {"ConstructNJTreeAction", {"", 3031}},
      {"ConstructMETreeAction", {"", 3032}},
      {"ConstructUPGMATreeAction", {"", 3030}},
      {"ConstructMPTreeAction", {"", 3033}},
      {"AnalyzeTreeMLAction", {"", 3074}},
      {"AnalyzeTreeLSAction", {"", 3062}},
      {"AnalyzeTreeMPAction", {"", 3075}},
      {"AncestralSeqsMLAction", {"", 3068}},
      {"AncestralSeqsMPAction", {"", 3069}},
      {"CodonZTestAction", {"", 3042}},
      {"CodonFisherTestAction", {"", 3041}},
      {"TajimaNeutralityTestAction", {"", 3040}},
      {"GammaParameterMLAction", {"", 3073}},
      {"PositionByPositionRatesMLAction", {"", 3076}},
      {"MolecularClockTestAction", {"", 3059}},
      {"TajimaRateTestAction", {"", 3038}},
  };
  // Turns each captioned row of the command table into an action. For ConstructMLTreeAction the
  // lookup finds the icon "applications-graphics" and context 3067; ConstructNJTreeAction gets
  // 3031 and, its icon name being empty, no icon.
  for (const TAnalysisCommand& c : AnalysisCommands()) {
    // No action is registered for such a row here, so its name must not be put into a menu list on
    // the strength of the table alone.
    if (c.Caption.empty()) continue;  // bound to no control
    const auto look = looks.find(c.Action);
    // Copied because the lambda outlives the loop variable. The lambda looks the action up by name
    // when it is clicked, since the pointer does not exist yet while NewAction's arguments are
    // being built.
    const std::string name = c.Action;
    // The action itself is the sender, as when its menu item is clicked.
    NewAction(
        c.Action.c_str(), c.Caption.c_str(), [this, name] { RunAnalysisCommand(name, Action(name)); }, "",
        look == looks.end() ? "" : look->second.Icon, look == looks.end() ? 0 : look->second.Help);
  }

  // Composition statistics of the active sequence data.
  NewAction("NucleotideCompAction", "Compute Nucleotide Composition",
            [this] { ComputeCompositionStats(TCompositionStat::NucComposition); });
  NewAction("AminoAcidCompAction", "Compute Amino Acid Composition",
            [this] { ComputeCompositionStats(TCompositionStat::AminoComposition); });
  NewAction("CodonUsageAction", "Compute Codon Usage Bias",
            [this] { ComputeCompositionStats(TCompositionStat::CodonUsage); });

  // Help, the web browser and the conversion of foreign alignment files.
  NewAction(
      "DisplayHelpContentsAction", "&Contents", [this] { DisplayHelpContentsActionExecute(); }, "Open the help manual",
      "help-contents")
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  // The help topic is opened by the click itself. The action gets no help context from this call,
  // so 6013 is an argument of the command and not a property of the action.
  NewAction(
      "FirstTimeUserAction", "&First Time User...", [this] { ShowHelpTopicOfContext(6013); },
      "Help with getting started using ZOVA", "help-faq");
  NewAction(
      "TutorialAction", "&Tutorial...", [this] { ShowHelpTopicOfContext(6000); },
      "A brief tutorial of common tasks in ZOVA");
  NewAction(
      "QueryDatabankAction", "&Query Databanks", [this] { QueryDatabankActionExecute(); }, "Query the databanks.");
  NewAction("BLASTAction", "Do &BLAST Search", [this] { BLASTActionExecute(); });
  NewAction(
      "ShowWebBrowserAction", "Show &Web Browser", [this] { ShowBrowserActionExecute(); }, "", "web-browser");

  // The Alignment Explorer, through its opener.
  NewAction("BuildAlignmentAction", "Edit/&Build Alignment", [] { AlignmentExplorerOpener().ShowNewAlignment(); });
  // Needs nothing from the form, so the lambda captures nothing; the opener is fetched when the
  // command runs.
  NewAction("OpenAlignmentAction", "&Open Saved Alignment Session...",
            [] { AlignmentExplorerOpener().OpenAlignmentSessionDialog(); });

  // The outside programs' and other workbenches' commands: their work is
  // bound by CreateLinkActions (zova_form_links.cpp), which knows those windows.
  static const TLinkCommand linked[] = {
      {"EditSequencerAction", "Edit/&View Sequencer Files (Trace)...", ""},
      {"AlignDnaMuscleAction", "MUSCLE DNA Alignment", ""},
      {"AlignCodonsMuscleAction", "MUSCLE Codon Alignment", ""},
      {"AlignProteinMuscleAction", "MUSCLE Protein Alignment", ""},
      {"AlignDnaClustalAction", "Clustal DNA Alignment", ""},
      {"AlignCodonsClustalAction", "Clustal Codon Alignment", ""},
      {"AlignProteinClustalAction", "Clustal Protein Alignment", ""},
      {"SLACAction", "Codon-by-Codon Selection (Datamonkey)", ""},
      {"GeneDupsAction", "&Find Gene Duplications", ""},
      {"IQTREETreeInfAction", "Tree Inference", ""},
      {"IQTREEModelSelAction", "Model Selection", ""},
      {"TumivarAction", "Tumivar", ""},
      {"OphrixAction", "Ophrix", ""},
      {"ThirdPartyToolsAction", "Find Web Tools...", ""},
      {"DiagnoseMutationAction", "Diagnose Mutation(s)", "Diagnose one or more mutations."},
  };
  // The empty lambda does nothing but is still callable. An empty std::function in its place would
  // throw std::bad_function_call when the action is clicked. Registering the commands here lets
  // the menus refer to them by name like the others.
  for (const auto& p : linked)
    NewAction(
        p.Name, p.Caption, [] {}, p.Hint);
  // Must follow the loop: before it Action() would return nullptr, and the result is used
  // unchecked.
  Action("DiagnoseMutationAction")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  CreateClocksActions();

  // Folders of alignments and the genetic code of the active data.
  NewAction("ConcatenateFilesAction", "Open Multiple Files (&concatenate)...",
            [this] { Queue([this] { ConcatenateFilesActionExecute(); }); });
  // Two actions share one handler and differ in the flag. This one, with false, goes into the Data
  // button's drop-down; the next, with true, goes into the main menu's Data menu, where the
  // command stays silent when there are no data.
  NewAction("SelectGeneticCodeAction", "Select Genetic Code Table...",
            [this] { SelectGeneticCodeActionExecute(false); });
  NewAction("DataSelectGeneticCodeAction", "Select Genetic &Code Table...",
            [this] { SelectGeneticCodeActionExecute(true); });
  NewAction(
      "DataPrinterSetupAction", "&Printer Setup...", [this] { DataPrinterSetupActionExecute(); }, "", "", 3007);

  // The data explorers.
  NewAction(
      "ExploreDataAction", "Explore Active Data", [this] { ExploreDataActionExecute(); },
      "Show the active data in the data explorer");
  // Queued, so that its dialogs open once the menu has closed.
  NewAction(
      "ExportDataAction", "Export Data...", [this] { Queue([this] { ExportDataActionExecute(); }); },
      "Export the active data");
  NewAction("SelectTaxaGroupAction", "Select Taxa and Groups...", [this] { SelectTaxaGroupActionExecute(); });
  // Genes and domains of the active sequence data: the explorer's command, which applies the changes.
  NewAction("SelectGeneDomainAction", "Select Genes and Domains...", [this] {
    // Checked at the click, not when the action is created, since data can be opened and closed in
    // between. Both the data and the explorer window are needed; if either is absent the user gets
    // the message.
    if (HasSequenceData() && V_SeqDataExplorer)
      V_SeqDataExplorer->RunAction("ActionEditGenesDomains");
    else
      Dialogs().ShowMessage("Please load a sequence alignment to select genes/domains.");
  });

  // The text editor: only its own command gives an empty window a blank page.
  NewAction("OpenTextEditorAction", "&Edit a Text File", [] { FindTextEditorWindow(true); });
  NewAction("ConvertToZovaFormatAction", "&Convert File Format to ZOVA", [] { ConvertFileToZovaFormat(); });

  // CreateMenus also names commands that the lines above do not register, such as
  // AboutWindowAction, so registration has to be complete before the menus are built.
  CreateServiceActions();
  CreateDisplayActions();
  CreateButtonActions();
}

namespace {
// Brings a data explorer forward, restoring it when minimised.
void BringForward(QWidget* Explorer) {
  // show() alone would leave a minimised window minimised. showNormal() is kept to that case
  // because it would also shrink a maximised window. The calls below then put the window on top
  // and ask for the keyboard focus, which needs a visible window.
  if (Explorer->isMinimized()) Explorer->showNormal();
  Explorer->show();
  Explorer->raise();
  Explorer->activateWindow();
}
}  // namespace

// Does nothing, and says nothing, in prototyper mode or when there is neither sequence nor
// distance data with an explorer. Sequence data are tried first.
void TZovaForm::ExploreDataActionExecute() {
  if (IsPrototyper) return;
  try {
    if (HasSequenceData() && V_SeqDataExplorer)
      BringForward(V_SeqDataExplorer);
    else if (HasDistanceData() && V_DistDataExplorer)
      BringForward(V_DistDataExplorer);
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error occurred when displaying the active data set: ", e);
  }
}

// Hands the export to the explorer that belongs to the active data. Without data the user is told
// so; active data with neither explorer, such as a lone tree, end the command without a message.
void TZovaForm::ExportDataActionExecute() {
  try {
    if (!HasActiveData()) {
      Dialogs().ShowMessage("Nothing to export, as no data sets are active.");
      return;
    }
    if (HasSequenceData() && V_SeqDataExplorer) {
      // The explorer is shown before its export command runs, so the window is visible behind
      // whatever the command opens. Unlike BringForward, this neither restores a minimised window
      // nor raises it.
      V_SeqDataExplorer->show();
      V_SeqDataExplorer->RunAction("ActionExportData");
    } else if (HasDistanceData() && V_DistDataExplorer) {
      V_DistDataExplorer->show();
      // The explorer passes itself as the sender, standing in for the menu item that would
      // normally start the export.
      V_DistDataExplorer->FileSaveToFileItemClick(V_DistDataExplorer);
    }
  } catch (const std::exception& e) {
    ShowCommandError("An application error occurred when exporting data: ", e);
  }
}

// Takes one of two routes. Sequence data go to the explorer's own command; other active data use
// the shared dialog directly, and the distance explorer is refreshed only if the dialog was
// accepted and the groups were really changed.
void TZovaForm::SelectTaxaGroupActionExecute() {
  try {
    if (!HasActiveData()) {
      Dialogs().ShowMessage("Please load a data file to select taxa/groups.");
      return;
    }
    if (!TaxaGpsDlg) return;
    // With sequence data the explorer's own command opens the dialog: it
    // presets the group source and shows the changes.
    if (HasSequenceData() && V_SeqDataExplorer) {
      V_SeqDataExplorer->RunAction("ActionEditGroups");
      return;
    }
    // Taken before the dialog opens, so that StillActive() can tell afterwards whether the data
    // the user started with are still the active ones. The user may close or replace them while
    // the dialog is up.
    const TCommandData started = TCommandData::OfActiveData();
    // The dialog goes with its data; other data have nothing to apply.
    if (!RunCommandDialog(TaxaGpsDlg) || !started.StillActive()) return;
    // Fetched after the check above rather than before the dialog, since a pointer taken earlier
    // could belong to data that have gone in the meantime.
    TAllOtuInfo* infos = CurrentAllOtuInfos();
    if (infos && infos->IsDirty) {
      // Applied before the flag is cleared: if ApplyUpdate throws, IsDirty stays true and the
      // change still counts as pending. Without a distance explorer the flag is cleared with
      // nothing to refresh.
      if (V_DistDataExplorer) V_DistDataExplorer->ApplyUpdate();
      infos->IsDirty = false;
    }
  } catch (const std::exception& e) {
    ShowCommandError("An error has occurred: ", e);
  }
}

// Qt does not pass a widget's style on to its children, so each menu and submenu needs its own
// call. setStyle does not take ownership either: FMenuRenderer keeps the style and has to outlive
// the menus that use it.
void TZovaForm::AddSettingsToPopupMenu(QMenu* Menu) {
  if (Menu) Menu->setStyle(FMenuRenderer.get());
}

// Run it after CreateActions and CreateMenus, because it finds the commands by name and the Data
// drop-down by object name; whatever does not exist yet gets no context.
void TZovaForm::AssignContextHelpToMenus() {
  // The help key on the window, a menu or a highlighted command opens its page.
  static const std::vector<std::pair<int32_t, std::vector<const char*>>> contexts = {
      {3065, {"OpenFileAction", "DataOpenAFileAction"}},
      {5000, {"OpenTextEditorAction"}},
      {3006, {"ConvertToZovaFormatAction"}},
      {3066, {"SaveDataAction"}},
      {3003, {"ExportDataAction"}},
      {3004, {"CloseDataAction"}},
      {3010, {"ExploreDataAction"}},
      {3013, {"SelectGeneDomainAction"}},
      {3011, {"SelectTaxaGroupAction"}},
      {3014, {"SelectGeneticCodeAction"}},
      {3045, {"OpenAlignmentAction"}},
      {3044, {"BuildAlignmentAction"}},
      {3049, {"EditSequencerAction"}},
      {3007, {"DataPrinterSetupAction"}},
      {3008, {"DataExitAction"}},
      {3031, {"ConstructNJTreeAction"}},
      {3032, {"ConstructMETreeAction"}},
      {3030, {"ConstructUPGMATreeAction"}},
      {3067, {"ConstructMLTreeAction"}},
      {3033, {"ConstructMPTreeAction"}},
      {3042, {"CodonZTestAction"}},
      {3041, {"CodonFisherTestAction"}},
      {3040, {"TajimaNeutralityTestAction"}},
      {3038, {"TajimaRateTestAction"}},
      {3059, {"MolecularClockTestAction"}},
      {3068, {"AncestralSeqsMLAction"}},
      {3069, {"AncestralSeqsMPAction"}},
      {3070, {"FindBestDNAAction"}},
      {3071, {"SubstitutionMatrixAction"}},
      {3072, {"TransitionBiasAction"}},
      {3073, {"GammaParameterMLAction"}},
      {3060, {"MCLMatrixAction"}},
      {3061, {"MCLBiasAction"}},
      {3076, {"PositionByPositionRatesMLAction"}},
      {3027, {"PatternDisparityAction", "CompositionDistanceAction", "DisparityIndexAction"}},
      {3526, {"NucleotideCompAction"}},
      {3529, {"AminoAcidCompAction"}},
      {3528, {"CodonUsageAction"}},
      {3021, {"PairwiseDistanceAction"}},
      {3022, {"OverallMeanDistanceAction"}},
      {3023, {"WithinMeanDistanceAction"}},
      {3024, {"BetweenMeanAction"}},
      {3025, {"NetMeanAction"}},
      {3026,
       {"MeanDiversityWithinAction", "MeanDiversityEntireAction", "MeanDiversityInterPopAction",
        "CoefficientOfDifferentiationAction"}},
      {3062, {"AnalyzeTreeLSAction"}},
      {3074, {"AnalyzeTreeMLAction"}},
      {3075, {"AnalyzeTreeMPAction"}},
      {3034, {"OpenTreeSessionAction"}},
      {3048, {"ZOVABrowserAction", "ShowWebBrowserAction"}},
      {3046, {"QueryDatabankAction"}},
      {3047, {"BLASTAction"}},
      // Commands whose windows have pages of their own.
      {3014, {"DataSelectGeneticCodeAction"}},
      {3077, {"SLACAction"}},
      {3094, {"GeneDupsAction"}},
      {3096, {"DiagnoseMutationAction"}},
      {3097, {"EvolutionaryProbsAction"}},
      {3098, {"RatelinkMLAction", "RatelinkBlensAction"}},
  };
  // The window's own context, used for help on the form as a whole rather than on one of its
  // commands.
  SetHelpContext(this, 3000);
  SetHelpContext(findChild<QMenu*>(QStringLiteral("DataPopupMenu")), 3009);
  // The table is a list of pairs and not a map, so a number may occur twice: 3014 is given to
  // SelectGeneticCodeAction near the top and to DataSelectGeneticCodeAction near the end. One row
  // can also serve several commands, as 3026 does for the four diversity commands.
  for (const auto& [context, names] : contexts)
    for (const char* name : names) SetHelpContext(Action(name), context);
  // The window has no help keyword of its own: every context has a page.
  InstallHelpKey(this, "", "Oh no! Failed to initialize the help browser: ");
}

// Needs the actions registered first, and must itself run before CreateToolBars, whose family
// buttons find their menus by the object names set here. The order of the calls is the order of
// the items on screen.
void TZovaForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  bar->setStyle(FMenuRenderer.get());
  // Builds one menu from action names, with "-" for a separator. Without a Parent the menu goes on
  // the menu bar, otherwise it becomes a submenu. Names are passed on unchecked, so each must be
  // registered; the fill helper below skips unknown ones instead.
  auto menu = [this, bar](const char* Name, const char* Title, std::initializer_list<const char*> Items,
                          QMenu* Parent = nullptr) {
    // Both forms of addMenu create a menu owned by the bar or by the parent menu. That keeps it
    // inside the form's object tree, where findChild can reach it.
    QMenu* m = Parent ? Parent->addMenu(QString::fromUtf8(Title)) : bar->addMenu(QString::fromUtf8(Title));
    m->setObjectName(QString::fromLatin1(Name));
    AddSettingsToPopupMenu(m);
    for (const char* item : Items) {
      // Compared as a std::string because comparing two const char* values would compare
      // addresses, not text.
      if (std::string(item) == "-")
        m->addSeparator();
      else
        m->addAction(Action(item));
    }
    return m;
  };
  // The File menu opens any file; the data-only open command sits in the
  // Data menus, so that the File menu does not offer two look-alike items.
  QMenu* file = menu("FileMenu", "&File", {"OpenFileAction", "DisplayNewickTreeAction", "OpenTreeSessionAction"});
  // Added by hand between two groups of actions, since the helper handles only actions and
  // separators. The rest of the File menu is therefore appended in a second step, after this
  // submenu.
  FRecentFilesMenu = file->addMenu(QStringLiteral("Open a &Recently Used File"));
  FRecentFilesMenu->setObjectName(QStringLiteral("DataRecentlyUsedFilesSessionsItem"));
  AddSettingsToPopupMenu(FRecentFilesMenu);
  // Starts greyed out because it has no entries yet.
  FRecentFilesMenu->setEnabled(false);
  for (const char* item : {"ExampleFilesAction", "-", "SaveDataAction", "CloseDataAction", "-", "AnalyzeBtn",
                           "PrototypeBtn", "WorkflowBtn", "-", "DataPrinterSetupAction", "DataExitAction"}) {
    if (std::string(item) == "-")
      file->addSeparator();
    else
      file->addAction(Action(item));
  }
  // The main menu's Data menu and the Data button's drop-down hold the same
  // commands but for the genetic code, whose main-menu command says nothing
  // without data.
  auto dataItems = [](const char* GeneticCode) {
    // Holds plain pointers, which stay valid after the return because the list and both callers'
    // arguments are string literals.
    return std::vector<const char*>{"DataOpenAFileAction",
                                    "-",
                                    "ExploreDataAction",
                                    "ExportDataAction",
                                    "-",
                                    "SelectTaxaGroupAction",
                                    "SelectGeneDomainAction",
                                    GeneticCode,
                                    "-",
                                    "NucleotideCompAction",
                                    "AminoAcidCompAction",
                                    "CodonUsageAction",
                                    "SiteCoverageAction",
                                    "-",
                                    "ConcatenateFilesAction",
                                    "OpenTextEditorAction",
                                    "ConvertToZovaFormatAction",
                                    "EditTreeAction"};
  };
  // Unlike the menu helper it works on an existing menu, so it can serve both the Data menu on the
  // bar and the free-standing drop-down.
  auto fill = [this](QMenu* M, const std::vector<const char*>& Items) {
    AddSettingsToPopupMenu(M);
    for (const char* item : Items) {
      if (std::string(item) == "-")
        M->addSeparator();
      else if (QAction* a = Action(item))
        M->addAction(a);
    }
  };
  QMenu* dataMenu = bar->addMenu(QStringLiteral("&Data"));
  dataMenu->setObjectName(QStringLiteral("DataMenu"));
  fill(dataMenu, dataItems("DataSelectGeneticCodeAction"));
  // Not attached to the menu bar, so the form is its parent. That gives it an owner, since
  // QToolButton::setMenu takes none, and lets findChild find it for the Data button and the help
  // contexts.
  auto* dataPopup = new QMenu(this);
  dataPopup->setObjectName(QStringLiteral("DataPopupMenu"));
  fill(dataPopup, dataItems("SelectGeneticCodeAction"));
  menu("AlignPopupMenu", "&Align",
       {"BuildAlignmentAction", "OpenAlignmentAction", "EditSequencerAction", "-", "AlignDnaMuscleAction",
        "AlignCodonsMuscleAction", "AlignProteinMuscleAction", "AlignDnaClustalAction", "AlignCodonsClustalAction",
        "AlignProteinClustalAction", "-", "QueryDatabankAction", "BLASTAction", "ShowWebBrowserAction"});
  // Starts empty and is filled by the submenus that follow. The same submenu objects also open
  // from the family buttons on the tool bar, so an item added to one shows up in both places.
  QMenu* analysis = menu("AnalysisMenu", "A&nalysis", {});
  menu("ModelsPopupMenu", "Models",
       {"FindBestDNAAction", "SubstitutionMatrixAction", "TransitionBiasAction", "-", "MCLMatrixAction",
        "MCLBiasAction", "-", "PatternDisparityAction", "CompositionDistanceAction", "DisparityIndexAction"},
       analysis);
  menu("DistancePopupMenu", "Distance",
       {"PairwiseDistanceAction", "OverallMeanDistanceAction", "WithinMeanDistanceAction", "BetweenMeanAction",
        "NetMeanAction"},
       analysis);
  menu("DiversityPopupMenu", "Diversity",
       {"MeanDiversityWithinAction", "MeanDiversityEntireAction", "MeanDiversityInterPopAction",
        "CoefficientOfDifferentiationAction"},
       analysis);
  menu("PhylogenyPopupMenu", "Phylogeny",
       {"ConstructMLTreeAction", "ConstructNJTreeAction", "ConstructMETreeAction", "ConstructUPGMATreeAction",
        "ConstructMPTreeAction", "-", "GeneDupsAction"},
       analysis);
  menu("UserTreePopupMenu", "User Tree", {"AnalyzeTreeMLAction", "AnalyzeTreeLSAction", "AnalyzeTreeMPAction"},
       analysis);
  menu("AncestorsPopupMenu", "Ancestors",
       {"AncestralSeqsMLAction", "AncestralSeqsMPAction", "PredictLivingSequenceAction"}, analysis);
  menu("SelectionPopupMenu", "Selection",
       {"CodonZTestAction", "CodonFisherTestAction", "TajimaNeutralityTestAction", "-", "SLACAction"}, analysis);
  menu("RatesPopupMenu", "Rates", {"GammaParameterMLAction", "PositionByPositionRatesMLAction"}, analysis);
  menu("ClocksPopupMenu", "Clocks",
       {"MolecularClockTestAction", "TajimaRateTestAction", "-", "ComputeDivizezoMLAction", "ComputeDivizezoLSAction",
        "VelocronBlensAction", "VcdtMLAction", "VcdtLSAction", "VcdtBlensAction", "-", "RatelinkMLAction",
        "RatelinkBlensAction", "-", "EvolutionaryProbsAction", "GenerateCalibrationsAction", "CalibrateClockAction"},
       analysis);
  menu("DiagnosePopupMenu", "Diagnose", {"DiagnoseMutationAction"}, analysis);
  QMenu* tools =
      menu("ToolsMenu", "&Tools",
           {"IQTREETreeInfAction", "IQTREEModelSelAction", "-", "TumivarAction", "VimpAction", "OphrixAction",
            "QuorvelAction", "-", "WorkflowToolsAction", "ThirdPartyToolsAction", "ReconstructMigrationsAction"});
  // Hiding the action, not a menu item, removes it wherever it is used. The entry keeps its place
  // in the list and reappears once the action is made visible.
  Action("ReconstructMigrationsAction")->setVisible(false);
  FJobResultsMenu = tools->addMenu(QStringLiteral("Job Results"));
  FJobResultsMenu->setObjectName(QStringLiteral("DatamonkeyJobResults"));
  AddSettingsToPopupMenu(FJobResultsMenu);
  // A submenu's entry is represented by its menuAction(). Hiding the QMenu itself would merely
  // close the popup and leave the entry in the Tools menu.
  FJobResultsMenu->menuAction()->setVisible(false);
  FWindowsMenuItem = menu("WindowsMenuItem", "&Windows", {});
  QMenu* help = menu(
      "HelpMenu", "&Help",
      {"DisplayHelpContentsAction", "FirstTimeUserAction", "TutorialAction", "OnlineManualAction",
       "ZovaPrototyperOnlineManualAction", "AskZovaAssistantAction", "-", "ZOVAWebsiteAction", "ChronoraWebsiteAction",
       "CitationBtn", "UpdatesBtn", "-", "DisplaySettingsAction", "DataCollectPrefsAction", "-"});
  // Left empty here; RebuildPreferencesMenu fills it and may be called again at any time. The "-"
  // that ends the Help list and the separator added next set the submenu off from its neighbours,
  // with the About command last.
  FPreferencesMenu = menu("PreferencesPopupMenu", "Preferences", {}, help);
  help->addSeparator();
  help->addAction(Action("AboutWindowAction"));
}

// Must run after CreateMenus and CreateActions: the buttons below take their menus by object name
// and the run modes their actions by name.
void TZovaForm::CreateToolBars() {
  // The analysis families, each opening its menu.
  FToolBar1 = addToolBar(QStringLiteral("Analyses"));
  FToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  FToolBar1->setMovable(false);
  FToolBar1->setIconSize(QSize(32, 32));
  FToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  struct TFamily {
    const char* Button;
    const char* Caption;
    const char* Menu;
    const char* Icon;
  };
  static const TFamily families[] = {
      {"AlignBtn", "Align", "AlignPopupMenu", "format-justify-fill"},
      {"DataBtn", "Data", "DataPopupMenu", "document-open"},
      {"ModelsBtn", "Models", "ModelsPopupMenu", "applications-science"},
      {"DistanceBtn", "Distance", "DistancePopupMenu", "accessories-calculator"},
      {"DiversityBtn", "Diversity", "DiversityPopupMenu", "applications-other"},
      {"PhylogenyBtn", "Phylogeny", "PhylogenyPopupMenu", "applications-graphics"},
      {"UserTreeBtn", "User Tree", "UserTreePopupMenu", "document-properties"},
      {"AncestorsBtn", "Ancestors", "AncestorsPopupMenu", "go-up"},
      {"SelectionBtn", "Selection", "SelectionPopupMenu", "emblem-important"},
      {"RatesBtn", "Rates", "RatesPopupMenu", "view-sort-descending"},
      {"ClocksBtn", "Clocks", "ClocksPopupMenu", "appointment-new"},
      {"DiagnoseBtn", "Diagnose", "DiagnosePopupMenu", "edit-find"},
  };
  // The buttons are widgets and not actions, so the tool bar's own button style does not reach
  // them and is set again for each one.
  for (const auto& f : families) {
    auto* b = new QToolButton(FToolBar1);
    b->setObjectName(QString::fromLatin1(f.Button));
    b->setText(QString::fromLatin1(f.Caption));
    b->setIcon(TImageForm::ThemeIcon(f.Icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // One click anywhere on the button opens the menu. The default mode would need a long press,
    // and a plain click would do nothing because the button has no action of its own.
    b->setPopupMode(QToolButton::InstantPopup);
    // The name must match the object name given in CreateMenus. On a mismatch findChild returns
    // null and the button silently has no menu. For the Models button, "ModelsPopupMenu" finds the
    // submenu of the Analysis menu, which keeps its owner.
    b->setMenu(findChild<QMenu*>(QString::fromLatin1(f.Menu)));
    b->setMinimumWidth(72);
    FToolBar1->addWidget(b);
  }
  FToolBar1->addSeparator();
  // The same action objects as in the File menu, so a change of their enabled state or caption
  // shows in both places.
  FToolBar1->addAction(Action("AnalyzeBtn"));
  FToolBar1->addAction(Action("PrototypeBtn"));
  FToolBar1->addAction(Action("WorkflowBtn"));

  CreateOutsideToolsColumn();

  // The tray of open data windows and the pin-ups of all other windows.
  addToolBarBreak(Qt::BottomToolBarArea);
  // Follows the tool bar break, so the tray starts a new row in the bottom area. The pin-ups bar
  // is added after it and takes the next place.
  FTrayToolbar = new QToolBar(QStringLiteral("Tray"), this);
  FTrayToolbar->setObjectName(QStringLiteral("TrayToolbar2"));
  FTrayToolbar->setMovable(false);
  FTrayToolbar->setIconSize(QSize(47, 47));
  addToolBar(Qt::BottomToolBarArea, FTrayToolbar);
  FCloseDataBtn = new QToolButton(FTrayToolbar);
  FCloseDataBtn->setObjectName(QStringLiteral("CloseDataBtn"));
  FCloseDataBtn->setToolTip(QStringLiteral("Close the currently active data file"));
  FCloseDataBtn->setIcon(TImageForm::ThemeIcon("window-close"));
  connect(FCloseDataBtn, &QToolButton::clicked, this, [this] { CloseDataBtnClick(); });
  // Once a widget is in a tool bar its visibility is governed by the action that addWidget
  // returns, so that action is kept. The button starts hidden and is shown or hidden through it.
  FCloseDataBtnAction = FTrayToolbar->addWidget(FCloseDataBtn);
  FCloseDataBtnAction->setVisible(false);
  FPinupsToolbar = new QToolBar(QStringLiteral("Windows"), this);
  FPinupsToolbar->setObjectName(QStringLiteral("PinupsToolbar"));
  FPinupsToolbar->setMovable(false);
  FPinupsToolbar->setIconSize(QSize(60, 60));
  addToolBar(Qt::BottomToolBarArea, FPinupsToolbar);
  CreateBottomToolBar();

  // Status bar: the build, a message panel and the active file's name.
  statusBar()->setObjectName(QStringLiteral("MainStatusBar"));
  FStatusPanel0 = new QLabel(this);
  FStatusPanel0->setMinimumWidth(275);
  FStatusPanel1 = new QLabel(this);
  FStatusPanel1->setObjectName(QStringLiteral("StatusMessagePanel"));
  FStatusFilePanel = new QLabel(this);
  FStatusFilePanel->setObjectName(QStringLiteral("StatusFilePanel"));
  statusBar()->addWidget(FStatusPanel0);
  // The stretch factor of 1 gives the message panel the free width, while the first panel keeps
  // its minimum of 275 pixels.
  statusBar()->addWidget(FStatusPanel1, 1);
  // A permanent widget stays visible while the status bar shows a temporary message. The two
  // panels added above are covered then, for example by a command's status tip while the pointer
  // is on its menu item.
  statusBar()->addPermanentWidget(FStatusFilePanel);
}

// Builds the logo and the data summary side by side, then fills the summary once. UpdateDataInfo
// comes last because it returns without effect until the label exists.
void TZovaForm::CreateCentralPanel() {
  auto* center = new QWidget(this);
  center->setObjectName(QStringLiteral("CenterPanel"));
  auto* layout = new QHBoxLayout(center);
  auto* logo = new QLabel(center);
  logo->setObjectName(QStringLiteral("ZovaLogoImg"));
  logo->setPixmap(TImageForm::DrawLogo(80));
  logo->setAlignment(Qt::AlignTop);
  layout->addWidget(logo);
  FDataInfoLabel = new QLabel(center);
  FDataInfoLabel->setObjectName(QStringLiteral("DataInfoLabel"));
  FDataInfoLabel->setTextFormat(Qt::RichText);
  FDataInfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FDataInfoLabel->setWordWrap(true);
  // With stretch 1 the text takes the width that the logo leaves, and word wrap follows the window
  // as it is resized.
  layout->addWidget(FDataInfoLabel, 1);
  setCentralWidget(center);
  UpdateDataInfo();
}

// Rebuilds the whole summary from the current state, so it can be called after any change of data
// or run mode. A call before CreateCentralPanel has made the label is ignored.
void TZovaForm::UpdateDataInfo() {
  if (!FDataInfoLabel) return;
  // The label renders rich text, so text from the data must be escaped or it would be read as
  // markup: a file called a<b>.fas becomes a&lt;b&gt;.fas and shows as written.
  auto esc = [](const std::string& S) { return ToQString(S).toHtmlEscaped(); };
  QString html;
  if (!HasActiveData()) {
    html = QStringLiteral(
        "<h3>No active data</h3><p>Open a data file with <b>File &gt; Open a File/Session...</b>, or "
        "drop one on this window. Analyses ask for a file when none is active.</p>");
  } else {
    html = QStringLiteral("<h3>Active data: %1</h3>").arg(esc(ActiveDataHeading(FDataTitle, FDataFileName)));
    html += QStringLiteral("<table cellspacing='4'>");
    // Inserts Value as it stands, so callers pass text from the data through esc first; the counts
    // are numbers and need none. Name and Value are substituted in one step, so a file name that
    // contains "%1" is not taken for a placeholder.
    auto row = [&html](const QString& Name, const QString& Value) {
      html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(Name, Value);
    };
    if (ShowsDataTitle(FDataTitle)) row(QStringLiteral("Title"), esc(FDataTitle));
    row(QStringLiteral("File"), esc(FDataFileName));
    std::string kind = DataTypeString();
    // Covers a tree loaded on its own, for which the type string is empty. For other types an
    // empty string stays as it is and the row is left blank.
    if (kind.empty() && FDataType == snTree) kind = "tree";
    row(QStringLiteral("Data type"), esc(kind));
    if (HasSequenceData()) {
      row(QStringLiteral("Sequences"), ToQString(FormatFloatN(D_InputSeqData->GetNoOfTaxa(), 0)));
      row(QStringLiteral("Sites"), ToQString(FormatFloatN(D_InputSeqData->GetNoOfSites(), 0)));
      // A genetic code has a meaning for coding sequences only, so the row is left out for other
      // sequence data.
      if (HasCodonData()) row(QStringLiteral("Genetic code"), esc(GetCodeTableName()));
    } else if (HasDistanceData()) {
      row(QStringLiteral("Taxa"), ToQString(FormatFloatN(D_InputDistData->GetNoOfTaxa(), 0)));
    }
    if (!FDataDescription.empty()) row(QStringLiteral("Description"), esc(FDataDescription));
    html += QStringLiteral("</table>");
  }
  // Outside the branches above, so the note appears with and without active data.
  if (IsPrototyper) html += QStringLiteral("<p><i>Prototyper mode: analyses write analysis-options files.</i></p>");
  FDataInfoLabel->setText(html);
}

// Replaces the items with the current contents of FPrefMenu. Call it again after any change there,
// since the menu holds copies of the captions and states. Before CreateMenus has run there is no
// menu and the call does nothing.
void TZovaForm::RebuildPreferencesMenu() {
  if (!FPreferencesMenu) return;
  // Also deletes the old actions, which belong to this menu, together with their connections.
  FPreferencesMenu->clear();
  for (size_t i = 0; i < FPrefMenu.Items.size(); ++i) {
    const TPreferenceItem& item = FPrefMenu.Items[i];
    QAction* a = FPreferencesMenu->addAction(ToQString(item.Caption));
    // Comes before setChecked, because a check mark needs a checkable action.
    a->setCheckable(true);
    a->setChecked(item.Checked);
    a->setEnabled(item.Enabled);
    // The position is captured by value rather than the item by reference, since the list may
    // change before a queued toggle runs. With two preferences the actions carry 0 and 1, which
    // Toggle takes as positions in FPrefMenu.Items.
    const int32_t index = static_cast<int32_t>(i);
    // Rebuilding inside the click would delete the action that is running.
    connect(a, &QAction::triggered, this, [this, index] { Queue([this, index] { FPrefMenu.Toggle(index); }); });
  }
  // A disabled placeholder, so that the submenu opens with an explanation instead of appearing
  // empty.
  if (FPrefMenu.Items.empty()) FPreferencesMenu->addAction(QStringLiteral("(no preferences yet)"))->setEnabled(false);
}

}  // namespace zova
