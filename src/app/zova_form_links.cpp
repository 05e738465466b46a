// The main window's commands of outside programs: the IQ-TREE 2 wizard
// (tree inference and model selection), codon-by-codon selection, the web
// tools manager, the prototyper's alignment option files, and the tray's
// results menus of finished IQ-TREE runs.

#include <fmt/format.h>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <map>
#include <memory>

#include "app/shell/analysis_commands.h"
#include "app/shell/example_files.h"
#include "app/shell/tray_table.h"
#include "app/zova_form.h"
#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/input_seq_data.h"
#include "explorers/allelefreq/ui/allele_freq_disp_form.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_explorer_features.h"
#include "genedups/ui/gd_wizard_form.h"
#include "launch/iqtree_wizard_run.h"
#include "launch/ui/analysis_wizard_form.h"
#include "links/iqtree_wizard_rules.h"
#include "links/ophrix_example_files.h"
#include "links/ui/applink_options_manager.h"
#include "links/ui/iqtree_results_host.h"
#include "links/ui/iqtree_results_menu.h"
#include "links/ui/qvl_ophrix_run.h"
#include "links/ui/qvl_options_dlg.h"
#include "links/ui/qvl_results_host.h"
#include "links/ui/qvl_results_menu.h"
#include "links/ui/third_party_form.h"
#include "mutation/ui/mutation_dialogs.h"
#include "mutation/ui/mutation_explorer_form.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/window_placement.h"
#include "traces/ui/trace_edit_form.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/tree_view_window.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"
#include "tumour/ui/tumivar_main_form.h"

namespace zova {

namespace {

// The tray's results menus of finished runs, by link Id (one map per
// program: IQ-TREE and Ophrix runs count their Ids apart).
std::map<uint64_t, QMenu*>& ResultMenus() {
  static std::map<uint64_t, QMenu*> menus;
  return menus;
}
std::map<uint64_t, QMenu*>& QvlResultMenus() {
  static std::map<uint64_t, QMenu*> menus;
  return menus;
}

// Takes a run's menu off the tray; the menu goes once its own click is over.
void DropResultsMenu(TZovaForm& Form, std::map<uint64_t, QMenu*>& Menus, uint64_t LinkId) {
  auto it = Menus.find(LinkId);
  if (it == Menus.end()) return;
  Form.RemoveDropDownFromTray(it->second);
  it->second->deleteLater();
  Menus.erase(it);
}

// Replaces what an action does.
void Rebind(QAction* A, QObject* Context, const std::function<void()>& Work) {
  if (!A) return;
  QObject::disconnect(A, &QAction::triggered, nullptr, nullptr);
  QObject::connect(A, &QAction::triggered, Context, Work);
}

}  // namespace

void TZovaForm::CreateLinkActions() {
  IQTreeEnabled = true;
  Rebind(Action("IQTREETreeInfAction"), this, [this] { RunIQTreeWizard(false); });
  Rebind(Action("IQTREEModelSelAction"), this, [this] { RunIQTreeWizard(true); });
  Rebind(Action("SLACAction"), this, [this] { SLACActionExecute(); });
  Rebind(Action("ThirdPartyToolsAction"), this, [this] {
    TCommandDialog<TThirdPartyForm> form(this);
    static_cast<void>(form.Run());  // nothing follows it
  });
  struct TAlign {
    const char* Action;
    bool Muscle;
    bool Codons;
  };
  for (const TAlign& a :
       {TAlign{"AlignDnaMuscleAction", true, false}, TAlign{"AlignCodonsMuscleAction", true, true},
        TAlign{"AlignProteinMuscleAction", true, false}, TAlign{"AlignDnaClustalAction", false, false},
        TAlign{"AlignCodonsClustalAction", false, true}, TAlign{"AlignProteinClustalAction", false, false}})
    Rebind(Action(a.Action), this, [this, a] {
      try {
        if (!FAppLinkOptionsManager) FAppLinkOptionsManager = std::make_unique<TApplinkOptionsManager>();
        const TSnTokenCode token = a.Codons ? snCoding : FDataType;
        if (a.Muscle)
          FAppLinkOptionsManager->GetMuscleZaoSettings(token);
        else
          FAppLinkOptionsManager->GetClustalZaoSettings(token);
      } catch (const std::exception& e) {
        Dialogs().ShowMessage(
            std::string("Oh no! An error occurred and the requested operation could not be completed: ") +
            UserErrorText(e));
      }
    });
  // Ophrix starts from a node of a tree in a Tree Explorer: this command brings a tree there.
  Rebind(Action("OphrixAction"), this, [this] {
    try {
      TFileDialogRequest request;
      request.Title = "Select Newick Standard File";
      request.Filter = NewickFilesFilter;
      const std::string file = ChooseFile(request);
      if (!file.empty())
        LaunchNewickThread(file,
                           "To launch the Ophrix analysis, right-click an internal node in the tree and select the "
                           "\"Launch Ophrix\" item");
    } catch (const std::exception& e) {
      ShowCommandError("Application error when displaying a newick tree: ", e);
    }
  });
  SetQvlResultsSink([this](std::unique_ptr<TQvlLinker> Link) { AddOphrixPopupToMainForm(std::move(Link)); });
  NewAction(
      "QuorvelAction", "&Quorvel Sparse Learning...", [this] { QuorvelActionExecute(); },
      "Set up a Quorvel sparse-learning job");
  SetQuorvelEnabled(false);
  // One gene duplication wizard at a time: a new one replaces the last.
  Rebind(Action("GeneDupsAction"), this, [this] {
    static QPointer<TGDWizardForm> Wizard;
    delete Wizard.data();
    Wizard = new TGDWizardForm(this);
    Wizard->show();
  });
  Rebind(Action("EditSequencerAction"), this, [] {
    if (TTraceEditForm* W = CreateNewTraceEditorWindow()) W->show();
  });
  // One tumour window at a time; it belongs to the main window.
  Rebind(Action("TumivarAction"), this, [this] {
    static QPointer<TTumivarMainForm> Window;
    if (Window) {
      if (Dialogs().MessageDlg("Tumivar analysis is already running. Clear current analysis and restart Tumivar?",
                               TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) != mrYes) {
        Window->raise();
        return;
      }
      delete Window.data();
    }
    TTumivarMainForm::SetCloneCompositionViewer([this](TCloneAlleleFreqData Data, const std::string& Source) {
      OpenCloneCompositionView(std::move(Data), Source, this);
    });
    TTumivarMainForm::SetTreeWindowOpener([](std::unique_ptr<TTreeList> List, const std::string& Title) {
      return dynamic_cast<QWidget*>(ShowTreeFromTreeList(std::move(List), Title));
    });
    TTumivarMainForm::TResultWindowHooks hooks;
    // The user has answered the tumour window's question about its results.
    hooks.DiscardTreeWindow = [](QWidget* Window) {
      if (auto* tree = qobject_cast<TTreeViewForm*>(Window)) tree->CloseConfirmed = true;
      Window->close();
    };
    hooks.ActiveExplorer = [] { return static_cast<QWidget*>(V_SeqDataExplorer.data()); };
    hooks.MayReplaceActiveData = [this] { return PromptReplaceActive(); };
    TTumivarMainForm::SetResultWindowHooks(std::move(hooks));
    Window = new TTumivarMainForm(this);
    // A tool of the main window: a click on the main window must not bury it.
    KeepInFrontOfOwner(*Window, this);
    Window->show();
  });
  // The variant-diagnosis client: its run-mode question, the Sequence Data
  // Explorer's Diagnose button, and the species alignments it opens.
  Rebind(Action("DiagnoseMutationAction"), this, [this] {
    TCommandDialog<TMdWelcomeForm> welcome(this);
    static_cast<void>(welcome.Run());  // the form starts what was chosen itself
  });
  // One client, bound to the main window that exists now.
  static std::unique_ptr<TMutationDiagnosisClient> DiagnosisClient;
  auto client = std::make_unique<TMutationDiagnosisClient>(this);
  SetMutationDiagnosisClient(client.get());
  DiagnosisClient = std::move(client);
  TMutationAlignmentHooks hooks;
  hooks.HasActiveData = [this] { return HasActiveData(); };
  hooks.OpenAlignment = [this](const std::string& File, const std::string& Nmid, const std::string& PeptideId,
                               int32_t Site) {
    if (File.empty()) {  // show the explorer of the open alignment
      if (V_SeqDataExplorer) V_SeqDataExplorer->show();
      return V_SeqDataExplorer != nullptr;
    }
    ClearData();
    if (HasActiveData() || !OpenFile(File, "zov", TOpenFrom::OActivate) || !V_SeqDataExplorer) return false;
    V_SeqDataExplorer->setWindowTitle(QString::fromStdString("Sequence Data Explorer: " + PeptideId + "/" + Nmid));
    V_SeqDataExplorer->show();
    V_SeqDataExplorer->Features().ShowDiagnoseButton(Nmid, PeptideId, Site);
    return true;
  };
  hooks.InferAncestors = [this](bool Ml, int32_t Site) {
    QAction sender(QString::fromStdString(Ml ? DiagnosisAncMLCaption : DiagnosisAncMPCaption));
    sender.setProperty(DiagnosedSiteProperty, Site);
    RunAnalysisCommand(Ml ? "AncestralSeqsMLAction" : "AncestralSeqsMPAction", &sender);
  };
  SetMutationAlignmentHooks(std::move(hooks));
  SetIQTreeResultsSink([this](std::unique_ptr<TIQTreeLink> Link) { AddIQTreePopupToMainForm(std::move(Link)); });
}

void TZovaForm::RunIQTreeWizard(bool ModelSelection) {
  try {
    if (!AskUserToActivateDataFile({})) return;
    if (!HasSequenceData()) {
      Dialogs().ShowMessage(ModelSelection ? "IQ-TREE2 requires sequence data."
                                           : "IQ-TREE2 phylogeny construction requires sequence data.");
      return;
    }
    // The data checks come first: a refused run leaves no window or tray
    // button. A prototype has no data to check.
    const std::string problem = IsPrototyper ? std::string() : CheckIQTreeData();
    if (!problem.empty()) {
      Dialogs().ShowMessage(problem);
      return;
    }
    auto wizard = std::make_unique<TAnalysisWizard>();
    wizard->AnalysisType = ttaIQTree;
    wizard->IsModelSelection = ModelSelection;
    wizard->IsTreeSearch = !ModelSelection;
    wizard->UsrOperation = ModelSelection ? dtdoMLModelTestIQTree : dtdoMLIQTree;
    if (ModelSelection) {
      wizard->Pack.AddProcessType(ppModelSelIQTree);
    } else {
      wizard->Pack.AddProcessType(ppInfer);
      wizard->Pack.AddProcessType(ppMLIQTree);
    }
    wizard->ActivateData = [this] { return AskUserToActivateDataFile({}) && HasSequenceData(); };
    if (IsPrototyper) {
      // Only the options, for an options file: no window.
      wizard->GetAnalysisPreferences();
      return;
    }
    RunAnalysisWizardForm(std::move(wizard), true);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred so that the analysis could not be completed: ") +
                          UserErrorText(e));
  }
}

void TZovaForm::RunAnalysisWizardForm(std::unique_ptr<TAnalysisWizard> Wizard, bool WithData) {
  // The last one stays until the next (its run may still read it).
  delete FAnalysisWizardForm.data();
  FAnalysisWizardForm = new TAnalysisWizardForm(std::move(Wizard), this);
  AddWindowToTray(FAnalysisWizardForm, WithData);
  FAnalysisWizardForm->InitForm(WithData);
  // Gone while it waited (with its button), or this window with it.
  if (RunCommandDialog(FAnalysisWizardForm)) RemoveWindowFromTray(FAnalysisWizardForm);
}

void TZovaForm::SLACActionExecute() {
  try {
    if (!AskUserToKeepDataActive()) return;
    if (HasDistanceData() || (HasSequenceData() && !(D_InputSeqData && D_InputSeqData->GetIsCoding()))) {
      Dialogs().ShowMessage(
          "Codon selection analysis requires protein-coding sequence data. Please close the current data set to run "
          "this analysis.");
      return;
    }
    auto wizard = std::make_unique<TAnalysisWizard>();
    wizard->AnalysisType = ttaHyPhy;
    wizard->UsrOperation = dtdoMLCodonOmega;
    wizard->Pack.AddProcessType(ppEstimateSelectionCodons);
    wizard->ActivateData = [this] { return AskUserToActivateDataFile({}) && HasSequenceData(); };
    RunAnalysisWizardForm(std::move(wizard), HasSequenceData());
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred: ") + UserErrorText(e));
  }
}

void TZovaForm::AddIQTreePopupToMainForm(std::unique_ptr<TIQTreeLink> Link) {
  TIQTreeLink& link = IQTreeAppLinksList().Add(std::move(Link));
  QMenu* menu = BuildResultsPopupMenu(
      link, this, [this](uint64_t Id, const std::string& Command) { IQTreeDropdownItemClick(Id, Command); });
  ResultMenus()[link.Id()] = menu;
  AddDropDownToTray(menu, IQTreeDropDownPicture,
                    link.ResultsPrefix() + (link.FIsTreeSearch ? " (Tree Search) " : " (Model Test) ") +
                        FormatDateTime("yyyy-mm-dd hh:nn:ss", link.FStartTime));
}

void TZovaForm::IQTreeDropdownItemClick(uint64_t LinkId, const std::string& Command) {
  TIQTreeLink* link = IQTreeAppLinksList().Find(LinkId);
  TIQTreeResultsHost host;
  bool cleared = false;
  if (!link || !link->DoResultsCommand(Command, host, cleared)) {
    Dialogs().ShowMessage("Application Error: IQ-TREE2 result not found");
    return;
  }
  if (!cleared) return;
  DropResultsMenu(*this, ResultMenus(), LinkId);
  IQTreeAppLinksList().Remove(LinkId);
}

void TZovaForm::SetQuorvelEnabled(bool Value) {
  FQuorvelEnabled = Value;
  EnableMenusForActiveDataType();
}

void TZovaForm::QuorvelActionExecute() {
  try {
    TQvlOptionsDlg* dlg = QvlOptionsDlg();
    // An open Ophrix window holds a clade's tree: emptying its tree text
    // would launch Ophrix without it, so a general window replaces it.
    if (dlg && dlg->IsOphrix()) {
      if (!dlg->close()) return;  // it said why
      dlg = nullptr;
    }
    if (!dlg) dlg = new TQvlOptionsDlg(nullptr);
    dlg->SetNewickString("", 0);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error has occurred: ", e);
  }
}

void TZovaForm::CheckOphrixHelpFiles() {
  auto* thread = new TOphrixExampleFiles(GetExampleFilesFolderName());
  QPointer<TZovaForm> self(this);
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [self](TZOVAThread* Sender) {
    const auto& t = *static_cast<TOphrixExampleFiles*>(Sender);
    if (self && !t.IsSuccess)
      Dialogs().MessageDlg(fmt::format("Application (build {}) error. Failed to extract Ophrix example files: {}",
                                       VER_ZOVA_BUILD(), t.Message),
                           TMsgDlgType::mtError, {mbOK}, 0);
  };
  try {
    thread->Start();
  } catch (const std::exception&) {
    delete thread;
    Dialogs().ShowMessage("Failed to extract Ophrix example files");
  }
}

void TZovaForm::AddOphrixPopupToMainForm(std::unique_ptr<TQvlLinker> Link) {
  TQvlLinker& link = QvlAppLinksList().Add(std::move(Link));
  QMenu* menu = BuildQvlResultsPopupMenu(
      link, this, [this](uint64_t Id, const std::string& Command) { QvlResultsDropdownItemClick(Id, Command); });
  QvlResultMenus()[link.Id()] = menu;
  AddDropDownToTray(menu, OphrixDropDownPicture, "Ophrix: " + link.TargetNodeName);
}

void TZovaForm::QvlResultsDropdownItemClick(uint64_t LinkId, const std::string& Command) {
  try {
    TQvlLinker* link = QvlAppLinksList().Find(LinkId);
    TQvlResultsHost host;
    bool cleared = false;
    if (!link || !link->DoResultsCommand(Command, host, cleared)) {
      Dialogs().ShowMessage("Application Error: Ophrix result not found");
      return;
    }
    // A "Clear Results" that the user cancelled, or whose save failed, keeps the run.
    if (!cleared) return;
    DropResultsMenu(*this, QvlResultMenus(), LinkId);
    QvlAppLinksList().Remove(LinkId);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error: ") + UserErrorText(e));
  }
}

}  // namespace zova
