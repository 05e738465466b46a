/*
 * Carries out the explorer commands that reach beyond the grid: exports, statistics, genes and
 * domains, site labels, grouping by identity and variant diagnosis. Run maps an action name to its
 * method; the method works on the active data set, changes action states in the window's core and
 * ends with SyncFromCore so the window shows them. Dialogs run their own event loop, in which the
 * window or its data may go, so commands that continue after one test a QPointer to this object
 * and a TCommandData taken beforehand. Exports live on in TSeqDataExportRun, while the grouping
 * worker belongs to this object and is stopped with it.
 */
#include "explorers/ui/seq_explorer_features.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <map>

#include "analysis/progress/runtime_progress.h"
#include "common/char_codes.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "data/command_data.h"
#include "data/data_export.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "data/seq_data_workers.h"
#include "editor/ui/common_windows.h"
#include "editor/ui/editor_form.h"
#include "explorers/diagnose_query.h"
#include "explorers/gene_domain_state.h"
#include "explorers/minor_allele_grouping.h"
#include "explorers/seq_data_export_thread.h"
#include "explorers/seq_export_choices.h"
#include "explorers/sequence/seq_explorer_stats.h"
#include "explorers/ui/explorer_modal.h"
#include "explorers/ui/gene_domain_dlg.h"
#include "explorers/ui/gene_domain_editor.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_data_export_run.h"
#include "explorers/ui/seq_export_options_dlg.h"
#include "launch/composition_threads.h"
#include "launch/ui/sequence_identity_options_dlg.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/result_display.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/modal_wait.h"
#include "results/tables/output_choice.h"
#include "results/ui/write_output_dlg.h"

namespace zova {

namespace {

// The data file's name without folder and extension.
std::string DataFileStem() {
  // The host's file name comes first and the data set's own is the fallback. A name such as
  // "folder/crab.one.fas" gives "crab.one", since stem drops just the last extension; with no name
  // at all the result is empty.
  std::string name = DataHost().GetDataFileName();
  if (name.empty() && D_InputSeqData) name = D_InputSeqData->GetDataFileName();
  return std::filesystem::path(name).stem().string();
}

void ShowLines(const TStringList& Lines, const std::string& Title) { OpenStringList(&Lines, Title, true); }

// The window is already visible when it is returned; the caller owns it and must keep it until the
// worker reporting to it has ended.
std::unique_ptr<IRuntimeProgress> ShownProgress(const std::string& Status) {
  auto progress = std::make_unique<TRuntimeProgress>();
  progress->UpdateRunStatusInfo("Status", Status);
  progress->Show();
  return progress;
}

}  // namespace

// The window holds this object in a unique_ptr, so it gets no QObject parent; the panel and the
// Diagnose button are child widgets of the window. Without a layout the panel is still made but
// not placed.
TSeqExplorerFeatures::TSeqExplorerFeatures(TV_SeqDataExplorer& Window, QVBoxLayout* Layout)
    : QObject(nullptr), FWindow(Window) {
  // The site-label panel on top of the window, hidden until used.
  FLabelsPanel = new QWidget(&Window);
  FLabelsPanel->setObjectName(QStringLiteral("EditLabelsPanel"));
  auto* panelLayout = new QVBoxLayout(FLabelsPanel);
  panelLayout->setContentsMargins(4, 2, 4, 2);
  FLabelsFrame = new TEditSiteLabelsFrame(FLabelsPanel);
  panelLayout->addWidget(FLabelsFrame);
  FLabelsPanel->hide();
  if (Layout) Layout->insertWidget(0, FLabelsPanel);
  connect(FLabelsFrame->CloseBtn, &QToolButton::clicked, FLabelsPanel, &QWidget::hide);
  connect(FLabelsFrame->ApplyBtn, &QPushButton::clicked, this, [this] { ApplySiteLabelsEdit(); });
  connect(FLabelsFrame->HighlighLabelledSitesCBox, &QCheckBox::toggled, this, [this](bool Checked) {
    if (FSyncingLabelsPanel) return;
    // The action runs when the box and the view disagree, so a box set to the state the view
    // already has starts nothing.
    if (Checked != FWindow.View().HighlightLabelled) FWindow.RunAction("ActionHighlightLabelledSites");
  });
  // Typing a label or site numbers must not trigger the single-key commands.
  for (QWidget* edit : {static_cast<QWidget*>(FLabelsFrame->LabelEdit), static_cast<QWidget*>(FLabelsFrame->SitesMemo)})
    edit->installEventFilter(this);

  // The Diagnose button: hidden until a diagnosis client opens an alignment here.
  DiagnoseButton = new QToolButton(&Window);
  DiagnoseButton->setObjectName(QStringLiteral("DiagnoseButton"));
  DiagnoseButton->setText(QStringLiteral("&Diagnose"));
  DiagnoseButton->setToolTip(QStringLiteral("Retrieve evolutionary diagnosis predictions for human exome variants"));
  DiagnoseButton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(DiagnoseButton);
  menu->setObjectName(QStringLiteral("DiagnoseMenu"));
  auto addItem = [this, menu](const std::string& Caption) {
    QAction* a = menu->addAction(QString::fromStdString(Caption));
    // The caption is copied into the handler, because it is both the item's text and the key
    // DiagnoseButtonClick turns into a choice.
    connect(a, &QAction::triggered, this, [this, Caption] { DiagnoseButtonClick(Caption); });
  };
  addItem("All");
  menu->addSeparator();
  for (const std::string& item : DiagnoseMenuItems()) addItem(item);
  DiagnoseButton->setMenu(menu);
  DiagnoseButton->hide();
}

TSeqExplorerFeatures::~TSeqExplorerFeatures() {
  // The window goes: the grouping stops and ends without its completion
  // message. An export needs no window: it goes on with its share.
  if (FAlleleThread) {
    FAlleleThread->Cancel();
    FAlleleThread->WaitFor();
  }
  // A completion may already be queued for this object. It was posted with this object as its
  // context, so Qt drops it when the object is destroyed.
  FAlleleThread.reset();
}

// Watches the label box and the sites memo. Moving from one to the other gives a FocusOut and then
// a FocusIn, so the keys come back briefly and are lifted again. The event itself goes on to the
// edit.
bool TSeqExplorerFeatures::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::FocusIn) LiftLabelKeys(true);
  if (Event->type() == QEvent::FocusOut) LiftLabelKeys(false);
  return QObject::eventFilter(Watched, Event);
}

// Takes the digit and letter shortcuts from the core's actions and keeps them in FLiftedKeys until
// they are given back. The keys are saved just when that list is empty: a second lift in a row
// would otherwise store the cleared shortcuts, and the real ones would be lost. Giving back with
// an empty list changes no shortcut.
void TSeqExplorerFeatures::LiftLabelKeys(bool Lift) {
  TSeqActionStates& actions = FWindow.Core().Actions();
  if (Lift && FLiftedKeys.empty()) {
    std::vector<std::string> names = DigitKeyActions();
    for (const std::string& n : LetterKeyHighlightActions()) names.push_back(n);
    for (const std::string& n : names) {
      FLiftedKeys.emplace_back(n, actions[n].Shortcut);
      actions[n].Shortcut.clear();
    }
  } else if (!Lift) {
    for (const auto& [name, key] : FLiftedKeys) actions[name].Shortcut = key;
    FLiftedKeys.clear();
  }
  // The states hold the shortcuts; the window's own actions follow them through this call.
  FWindow.SyncFromCore();
}

// Returns false for a name that is not handled here, so the caller can look elsewhere. True means
// the name was recognised, even when the command did nothing because no data are active or the
// user cancelled.
bool TSeqExplorerFeatures::Run(const std::string& Name) {
  static const std::map<std::string, TSeqStatistic> stats = {
      {"ActionNucleotideComposition", TSeqStatistic::NucComposition},
      {"ActionAminoAcidComposition", TSeqStatistic::AminoComposition},
      {"ActionCodonUsage", TSeqStatistic::CodonUsage},
      {"ActionPairFreqsDirectional", TSeqStatistic::DirectionalPairs},
      {"ActionPairFreqsUndirectional", TSeqStatistic::UndirectionalPairs}};
  if (auto it = stats.find(Name); it != stats.end()) {
    RunComposition(it->second);
    return true;
  }
  if (Name == "ActionExportData") {
    ExportData(0);
  } else if (Name == "ActionExportSearchResults") {
    ExportSearchResults();
  } else if (Name == "ActionExportTaxaNames") {
    ExportNames();
  } else if (Name == "ActionDeveloper") {
    DeveloperAction();
  } else if (Name == "ActionPercentHomology" || Name == "ActionMismatchDistribution") {
    Dialogs().ShowMessage("not yet implemented");
  } else if (Name == "ActionEditGenesDomains") {
    EditGenesDomains(false);
  } else if (Name == "ActionAutoLabelSites") {
    EditGenesDomains(true);
  } else if (Name == "ActionAddLabelsBySiteNumber") {
    ShowLabelsPanel();
  } else if (Name == "ActionClearSiteLabels") {
    ClearSiteLabels();
  } else if (Name == "ActionUseUnlabeledSites") {
    ToggleUnlabeledSites();
  } else if (Name == "ActionLabelSitesUsedForGrouping") {
    LabelSitesUsedForGrouping();
  } else if (Name == "ActionGroupSeqsByIdentity") {
    GroupSeqsByIdentity();
  } else if (Name == "ActionDomainInfoSummary" || Name == "ActionAddGeneInfo" || Name == "ActionDeleteGeneInfo" ||
             Name == "ActionEditDomainInfo" || Name == "ActionAddDomainInfo" || Name == "ActionDeleteDomainInfo" ||
             Name == "ActionAddDomainsForGroupIdentitySites") {
    if (!D_InputSeqData) return true;
    EnsureGeneDomainDlg();
    // Must follow EnsureGeneDomainDlg, which makes sure that the dialog and its state belong to
    // the active data set. The commands work on that state, and the site they act on is the one
    // GeneDomainPopup stored.
    TGeneDomainCommands commands(GeneDomainDlg->State(), GeneDomainEditor().Editor());
    if (Name == "ActionDomainInfoSummary") {
      ResultDisplay().ShowTextPage(commands.DomainInfoSummary(), "Domain Info Summary");
      return true;
    }
    bool changed = false;
    // The commands ask first; the window may have gone with its data meanwhile.
    const QPointer<TSeqExplorerFeatures> self(this);
    try {
      if (Name == "ActionAddGeneInfo") changed = commands.AddGeneInfo(FGeneDomainSite);
      if (Name == "ActionDeleteGeneInfo") changed = commands.DeleteGeneInfo(FGeneDomainSite);
      if (Name == "ActionEditDomainInfo") changed = commands.EditDomainInfo(FGeneDomainSite);
      if (Name == "ActionAddDomainInfo") changed = commands.AddDomainInfo(FGeneDomainSite);
      if (Name == "ActionDeleteDomainInfo") changed = commands.DeleteDomainInfo(FGeneDomainSite);
      if (Name == "ActionAddDomainsForGroupIdentitySites")
        changed = commands.AddDomainsForGroupIdentityComparisonSites();
    } catch (const std::exception& E) {
      Dialogs().ShowMessage(std::string("Oh no! An error has occurred") + UserErrorText(E));
    }
    // A command that throws leaves changed false, so the refresh is skipped after the error
    // message.
    if (changed && self) AfterGenesDomainsChanged();
  } else {
    return false;
  }
  return true;
}

// Search results come and go with the data, so this state is worked out from the data set at each
// call; without data the action is off.
void TSeqExplorerFeatures::UpdateActionStates() {
  TSeqActionStates& actions = FWindow.Core().Actions();
  actions.SetEnabled("ActionExportSearchResults", D_InputSeqData && D_InputSeqData->GetNumOfSearchRes() > 0);
}

// ---- Exports ----

void TSeqExplorerFeatures::ExportData(int Force) {
  // The export writes the set shown now as it is shown now, whatever becomes
  // of this window or of the active data while the user answers the dialogs
  // and the attributes are brought up to date: its share (whose edits wait
  // for it), the view and the proposed name are taken first, and nothing of
  // the window is reached after the first dialog.
  TSeqDataReader data = TSeqDataReader::OfActiveSet();
  if (!data) return;
  // The reference is good as long as data holds its share. The share is moved away when the run
  // starts, so d must not be used after that.
  TD_InputSeqData& d = *data;
  const TSeqExplorerView view = CurrentSeqExplorerView(d);
  std::string fileName = ProposedExportFileName(DataFileStem());
  try {
    std::unique_ptr<TSeqExportOptions> options;
    {
      // Data shown translated are offered as amino acids. For coding nucleotide data, IsNucData
      // and the choice of bases are both on in the nucleotide view and both off in the translated
      // view.
      const bool translated = d.IsShowingTranslation();
      // Held by a guard: it goes with the window when that closes meanwhile.
      TCommandDialog<TSeqDataExportOptionsDlg> dlg(&FWindow);
      dlg->IsNucData = d.GetIsNuc() && !translated;
      dlg->SetIsChooseBases(d.GetIsNuc() && d.GetIsCoding() && !translated);
      dlg->SetFileTitle(DataHost().GetDataTitle());
      dlg->SetFileDescription(DataHost().GetDataDescr());
      dlg->HasHighlightedSites = view.CurAttrDisp != zovNone;
      if (Force == 1) dlg->ForceZovaFormat();
      if (Force == 2) dlg->ForceExcelFormat();
      if (Force == 3) dlg->ForceCsvFormat();
      const int answer = RunExplorerModal(*dlg);
      // Tested before the answer and the options are looked at, because a dialog that went with
      // its window can no longer be read.
      if (dlg.Gone()) {
        Dialogs().ShowMessage(ExportStoppedMessage(ExportWindowGoneReason, ""));
        return;
      }
      if (answer != QDialog::Accepted) return;
      // Cuts a larger entry down to the limit in the box itself, because ExportOptions on the next
      // line reads the dialog's controls.
      if (dlg->IsEXCELFormat() && dlg->GetSitesPerLine() > SeqExportExcelSitesPerLineMax)
        dlg->SitesPerLineSE->setValue(SeqExportExcelSitesPerLineMax);
      options = dlg->ExportOptions();
    }
    // A cancelled file dialog ends the export without a message. Otherwise fileName now holds the
    // chosen path with the extension of the format.
    if (!GetFileExportDestination(options->ExportFormat, fileName)) return;
    try {
      // Brought up to date here, before the reader goes to the worker. An EAbort gets its own
      // message with the file name, and other exceptions reach the outer handler.
      d.UpdateSiteAttrArray(false);
    } catch (const EAbort&) {
      Dialogs().ShowMessage(ExportStoppedMessage("the site attributes it needs were not brought up to date", fileName));
      return;
    }
    // Both workbook formats are written interleaved whatever the dialog said; this has to be set
    // before the options are moved into the run.
    if (options->IsEXCELFormat || options->IsExcelXmlFormat) options->IsInterleaved = true;
    TSeqDataExportRun::Start(std::move(data), view, std::move(options), fileName);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Error: ") + UserErrorText(E));
  }
}

// FileName goes in as the proposal and comes out as the chosen path. It is left unchanged when the
// user cancels, and the result is then false.
bool TSeqExplorerFeatures::GetFileExportDestination(TZovaExportFormat Format, std::string& FileName) {
  TFileDialogOptions options;
  options.Title = "Export Data";
  options.Filter = GetFileExportFilter(Format);
  // The proposal gets the extension of the format and loses its folder, so the dialog decides
  // where to start.
  options.FileName = std::filesystem::path(ForceExportExtension(FileName, Format)).filename().string();
  // Drops the leading character of the extension, so that ".txt" is passed as "txt".
  options.DefaultExt = GetFileExtensionForExportType(Format).substr(1);
  options.OverwritePrompt = true;
  const std::string chosen = FileDialogs().SaveFileName(options);
  if (chosen.empty()) return false;
  // Forced once more, because the user may have typed a name with another extension or with none.
  FileName = ForceExportExtension(chosen, Format);
  return true;
}

void TSeqExplorerFeatures::LaunchDataExportThread(TSeqDataReader Data, std::unique_ptr<TSeqExportOptions> Options,
                                                  const std::string& FileName) {
  if (!Data) return;
  // The view is read through Data, so it has to be taken before the reader is moved into the run
  // on the next line.
  const TSeqExplorerView view = CurrentSeqExplorerView(*Data);
  TSeqDataExportRun::Start(std::move(Data), view, std::move(Options), FileName);
}

// Counts the export runs of the whole program, including those started from a window that has
// since closed.
bool TSeqExplorerFeatures::ExportRunning() const { return TSeqDataExportRun::Running() > 0; }

void TSeqExplorerFeatures::WaitForWorkers() {
  TSeqDataExportRun::WaitForAll();
  if (FAlleleThread) {
    FAlleleThread->WaitFor();
    // Called directly instead of waiting for the queued call. That call, when it arrives later,
    // finds FAlleleThread null and returns, unless another grouping has been started.
    AlleleFreqSearchDone();
  }
}

void TSeqExplorerFeatures::ExportSearchResults() {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d) return;
  std::string fileName = DataFileStem() + "-Search-Results.txt";
  const TCommandData started = TCommandData::OfActiveData();
  const QPointer<TSeqExplorerFeatures> self(this);
  // The dialog is the first operand, so the window and the data are tested after it has closed.
  // The pointer d is used again once both are known to be there.
  if (!GetFileExportDestination(zefTxt, fileName) || !self || !started.StillActive()) return;
  std::unique_ptr<IPleaseWait> wait = CreatePleaseWait(false);
  try {
    wait->SetAction("Exporting Search Results...");
    wait->SetPercentDone(0);
    wait->Show();
    TStringList lines;
    d->WriteSearchResultsOnALine(lines, fileName, EXtext);
    wait->SetPercentDone(100);
    lines.SaveToFile(fileName);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when exporting search results: ") + UserErrorText(E));
  }
  // Reached after success and after a caught error alike, so the wait window does not stay open
  // behind the message.
  wait->Hide();
}

// Writes no file: the names are shown in a text window through ShowLines.
void TSeqExplorerFeatures::ExportNames() {
  if (!D_InputSeqData) return;
  const std::unique_ptr<TStringList> names = D_InputSeqData->GetTaxaNamesList();
  ShowLines(*names, "Sequence Names");
}

void TSeqExplorerFeatures::DeveloperAction() {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d) return;
  // The files narrow the set's own gene and domain choices while they are
  // written: no other worker may read the set meanwhile.
  if (d->ReaderCount() > 0) {
    // Runs the whole command again once the last reader has ended. By then other data may be
    // active, so the captured d is just compared with the active set and the command is dropped
    // when they differ.
    d->WhenNoReaders([self = QPointer<TSeqExplorerFeatures>(this), d] {
      if (self && D_InputSeqData == d) self->DeveloperAction();
    });
    return;
  }
  TFormProperties props("TV_SeqDataExplorer");
  const std::string folder =
      props.Value(QStringLiteral("DeveloperFolder"), QString::fromStdString(GetTemp() + "zova-domains"))
          .toString()
          .toStdString();
  std::error_code failed;
  // The error code is tested, not the return value: create_directories also returns false when the
  // folder is already there, which is no failure here.
  std::filesystem::create_directories(folder, failed);
  if (failed) {
    Dialogs().ShowMessage(std::string(MsgErrorExportingDomains) + "cannot make the folder " + folder);
    return;
  }
  ExportActiveDomainsToFastaFiles(D_InputSeqData.Share(), folder,
                                  [](const std::string& Line) { WriteToDevConsole(Line); });
}

// ---- Statistics ----

void TSeqExplorerFeatures::RunComposition(TSeqStatistic Statistic) {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d) return;
  try {
    if (const std::string refusal = StatisticDataRefusal(*d, Statistic, d->IsShowingTranslation()); !refusal.empty()) {
      Dialogs().ShowMessage(refusal);
      return;
    }
    const bool pairs = Statistic == TSeqStatistic::DirectionalPairs || Statistic == TSeqStatistic::UndirectionalPairs;
    const TExportType defaultKind = GetSelectedStatsExportType(FWindow.Core().Actions());
    std::string fileName = StatisticFileName(DataFileStem(), Statistic);
    const TCommandData started = TCommandData::OfActiveData();
    const QPointer<TSeqExplorerFeatures> self(this);
    const TExportType chosen = PromptUserWriteOutput(fileName, pairs, defaultKind);
    // The window goes with its data: neither is reached once gone.
    if (!self || !started.StillActive() || chosen == EXnone) return;
    // Pair frequencies leave both defaults as they are; the other three statistics store the
    // chosen kind and the choice of sites in the core.
    if (!pairs) {
      // The chosen kind and sites become the explorer's defaults.
      SetSelectedStatsExportType(FWindow.Core(), chosen);
      if (WriteOutputDlg().GetIsUseHighlightedSites())
        FWindow.Core().UseOnlyHighlightedSites();
      else
        FWindow.Core().UseAllSelectedSites();
    }
    FWindow.SyncFromCore();
    // Indexed by the numeric value of Statistic, so the entries must follow the order of the
    // TSeqStatistic enumerators. Both pair statistics use PairFrequencies, and the last argument
    // of the launch tells directional from undirectional.
    static constexpr TCompositionStat stats[] = {TCompositionStat::NucComposition, TCompositionStat::AminoComposition,
                                                 TCompositionStat::CodonUsage, TCompositionStat::PairFrequencies,
                                                 TCompositionStat::PairFrequencies};
    // The reader comes from started, so the thread works on the set the command began with.
    LaunchCompositionStatsThread(started.Reader(), stats[static_cast<int>(Statistic)], fileName, chosen,
                                 Statistic == TSeqStatistic::DirectionalPairs);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Application Error: Unable to perform statistical analysis - ") +
                          UserErrorText(E));
  }
}

// ---- Genes and domains ----

void TSeqExplorerFeatures::EnsureGeneDomainDlg() {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d) return;
  // The dialog is reused while its state refers to the active data set. For another set a new one
  // is made, and the cached editor is forgotten so that GeneDomainEditor builds one for the new
  // data and dialog.
  if (!GeneDomainDlg || &GeneDomainDlg->State().Data() != d) {
    CreateGeneDomainDlg(*d, &FWindow);
    FGeneDomainEditor = nullptr;
  }
  GeneDomainDlg->SetPropertiesEditor(&GeneDomainEditor());
}

// Makes the editor on first use. It dereferences the active data set and hands GeneDomainDlg to
// the editor, so both must exist: call it after EnsureGeneDomainDlg with data active.
TGenesDomainsPropertiesEditor& TSeqExplorerFeatures::GeneDomainEditor() {
  if (!FGeneDomainEditor) {
    FGeneDomainEditor = new TGenesDomainsPropertiesEditor(*D_InputSeqData, GeneDomainDlg);
    FGeneDomainEditor->SetMaxSiteIndex(D_InputSeqData->GetCharDataLength());
  }
  return *FGeneDomainEditor;
}

// Prepares the gene and domain menu for the grid column under the mouse. A column in the fixed
// part is ignored, and the site stored by an earlier call then stays.
void TSeqExplorerFeatures::GeneDomainPopup(int Col) {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d || Col < FWindow.Core().FixedCols()) return;
  EnsureGeneDomainDlg();
  // Sites count from 0 here: with two fixed columns, column 2 is site 0 and column 5 is site 3.
  // Run passes this stored site to the command the user picks from the menu.
  FGeneDomainSite = Col - FWindow.Core().FixedCols();
  // No editor is supplied, as these commands are made just to ask which menu items apply at the
  // site.
  const TGeneDomainMenuState s = TGeneDomainCommands(GeneDomainDlg->State(), {}).MenuState(FGeneDomainSite);
  TSeqActionStates& actions = FWindow.Core().Actions();
  actions.SetEnabled("ActionAddGeneInfo", s.AddGene);
  actions.SetEnabled("ActionDeleteGeneInfo", s.DeleteGene);
  actions.SetEnabled("ActionEditDomainInfo", s.EditDomain);
  actions.SetEnabled("ActionAddDomainInfo", s.AddDomain);
  actions.SetEnabled("ActionDeleteDomainInfo", s.DeleteDomain);
}

void TSeqExplorerFeatures::AfterGenesDomainsChanged() {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d) return;
  if (GeneDomainDlg) GeneDomainDlg->Refresh();
  TAllSiteDomainMark* marks = d->GetDomainMarks();
  // The flag marks the genes and domains as changed while ApplyUpdate runs and is taken down
  // afterwards, so a later update does not treat the same change as new.
  if (marks) marks->IsDirty = true;
  FWindow.ApplyUpdate();
  if (marks) marks->IsDirty = false;
}

// Opens the genes and domains dialog, on its second page with the labelling hint when LabelsPage
// is set, and updates the window when the marks were changed.
void TSeqExplorerFeatures::EditGenesDomains(bool LabelsPage) {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d) return;
  EnsureGeneDomainDlg();
  // Set at each opening, since EnsureGeneDomainDlg may just have made a new dialog without a
  // handler.
  GeneDomainDlg->OnAutoLabel = [this] { AutoHighlightSites(); };
  if (LabelsPage) {
    GeneDomainDlg->PageControl->setCurrentIndex(1);
    GeneDomainDlg->ShowHintLabel();
  }
  const TCommandData started = TCommandData::OfActiveData();
  const QPointer<TSeqExplorerFeatures> self(this);
  RunExplorerModal(*GeneDomainDlg);
  if (!self || !started.StillActive()) return;
  if (LabelsPage) GeneDomainDlg->HideHintLabel();
  TAllSiteDomainMark* marks = d->GetDomainMarks();
  // Dialog edits are recognised by the dirty flag of the marks. Without it the costlier update is
  // skipped and the action states alone are brought in line.
  if (!marks || !marks->IsDirty) {
    FWindow.SyncFromCore();
    return;
  }
  std::unique_ptr<IPleaseWait> wait = CreatePleaseWait(false);
  try {
    wait->SetCaption(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Updating...");
    wait->SetAction("Genes/Domains");
    wait->Show();
    FWindow.ApplyUpdate();
    // Cleared after ApplyUpdate has returned. If the update throws, the marks stay dirty and the
    // next closing of the dialog applies them again.
    marks->IsDirty = false;
    FWindow.Core().Actions().SetEnabled("ActionHighlightLabelledSites",
                                        d->HasSiteLabels() && !d->IsShowingTranslation());
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred: ") + UserErrorText(E));
  }
  d->HideProgressDlg();
  wait->Hide();
  FWindow.SyncFromCore();
}

// ---- Site labels ----

bool TSeqExplorerFeatures::AskUntranslate() {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d || !d->IsShowingTranslation()) return true;
  const TCommandData started = TCommandData::OfActiveData();
  const QPointer<TSeqExplorerFeatures> self(this);
  if (Dialogs().MessageDlg("Site labels are not supported for translated data. Untranslate the data and continue?",
                           TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0, "Not supported for translated data") != mrYes)
    return false;
  // False also when the window or its data went meanwhile: the caller ends.
  if (!self || !started.StillActive()) return false;
  FWindow.RunAction("ActionTranslate");
  // The answer is read from the data after the action has run, so a translation that could not be
  // undone gives false and the caller stops.
  return !d->IsShowingTranslation();
}

void TSeqExplorerFeatures::ShowLabelsPanel() {
  if (!AskUntranslate()) return;
  FLabelsPanel->show();
  FLabelsFrame->Clear();
  // The box is set from the view, not by the user, so its toggled handler is muted for this one
  // assignment.
  FSyncingLabelsPanel = true;
  FLabelsFrame->HighlighLabelledSitesCBox->setChecked(FWindow.View().HighlightLabelled);
  FSyncingLabelsPanel = false;
  FWindow.SyncFromCore();
}

void TSeqExplorerFeatures::ApplySiteLabelsEdit() {
  if (!AskUntranslate()) return;
  // Read after AskUntranslate, because the question it may ask runs an event loop in which the
  // active data can change.
  TD_InputSeqData* d = D_InputSeqData;
  if (!d || !d->GetDomainMarks()) return;
  const std::string label = Trim(FLabelsFrame->LabelEdit->text().toStdString());
  if (label.empty()) {
    Dialogs().ShowMessage(MsgLabelRequired);
    return;
  }
  const std::string sites = Trim(FLabelsFrame->SitesMemo->toPlainText().toStdString());
  if (sites.empty()) {
    Dialogs().ShowMessage(MsgNoSitesToLabel);
    return;
  }
  // Nothing is labelled while any entry is wrong.
  std::string problems = CheckSiteLabelList(label, sites, d->GetDomainMarks()->GetNoOfSites());
  // The list is checked first and applied when that finds no problem; applying reports through the
  // same string, so one test covers both. The first character of the label is what marks the
  // sites, and the label cannot be empty here.
  if (problems.empty()) d->GetDomainMarks()->AddSiteLabelOverrides(label[0], sites, problems);
  if (!problems.empty()) {
    Dialogs().ShowMessage("updating site labels failed (" + problems + "). Please check the label carefully");
    return;
  }
  d->SiteChoiceChanged();
  // The attributes are brought up to date after the new labels and before the highlight below is
  // set from them.
  d->UpdateSiteAttrArray(false);
  const bool highlight = FLabelsFrame->HighlighLabelledSitesCBox->isChecked();
  // The box decides. When it differs from the view, the highlight is switched over; when both are
  // on, it is applied again so the newly labelled sites are included; when both are off, nothing
  // is done.
  if (highlight != FWindow.View().HighlightLabelled)
    FWindow.Core().HighlightActionExecute(TSeqHighlightKind::Labelled);
  else if (highlight)
    FWindow.Core().HighlightSitesClick(TSeqHighlightKind::Labelled, true);
  TSeqActionStates& actions = FWindow.Core().Actions();
  actions.SetEnabled("ActionHighlightLabelledSites", d->HasSiteLabels() && !d->IsShowingTranslation());
  // Unlike the highlight, this action depends on the labels alone and not on whether the data are
  // shown translated.
  actions.SetEnabled("ActionUseUnlabeledSites", d->HasSiteLabels());
  FWindow.SyncFromCore();
}

void TSeqExplorerFeatures::ClearSiteLabels() {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d) return;
  // This call switches the highlight over, so it is made when the highlight is on; calling it with
  // the highlight off would turn it on.
  if (FWindow.View().HighlightLabelled) FWindow.Core().HighlightActionExecute(TSeqHighlightKind::Labelled);
  if (TAllSiteDomainMark* marks = d->GetDomainMarks()) {
    marks->ClearSiteMarks();
    d->SiteChoiceChanged();
  }
  TSeqActionStates& actions = FWindow.Core().Actions();
  // With the labels gone, neither highlighting them nor using unlabelled sites has a meaning, so
  // both actions are turned off without asking the data.
  actions.SetEnabled("ActionHighlightLabelledSites", false);
  actions.SetEnabled("ActionUseUnlabeledSites", false);
  FWindow.SyncFromCore();
}

// Called by the genes and domains dialog through OnAutoLabel. It labels the sites that have the
// chosen attribute and enables the matching actions; it does not switch the highlight on.
void TSeqExplorerFeatures::AutoHighlightSites() {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d || !GeneDomainDlg) return;
  try {
    // The order must match the entries AutoLabelIndex counts: 0 gives zovConst and 4 gives
    // zov0Fold. The bound of 7 in the test below is the length of this table, and the two have to
    // change together.
    static const TSiteAttrType attrs[] = {zovConst, zovVar, zovParsimInfo, zovSingleton, zov0Fold, zov2Fold, zov4Fold};
    const int32_t index = GeneDomainDlg->AutoLabelIndex();
    if (index < 0 || index >= 7) return;
    // The labels are made from the site attributes, so those are brought up to date first.
    d->UpdateSiteAttrArray(true);
    d->AutoLabelSites(attrs[index]);
    d->HideProgressDlg();
    TSeqActionStates& actions = FWindow.Core().Actions();
    actions.SetEnabled("ActionHighlightLabelledSites", d->HasSiteLabels() && !d->IsShowingTranslation());
    actions.SetEnabled("ActionUseUnlabeledSites", d->HasSiteLabels());
    FWindow.SyncFromCore();
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(UserErrorText(E, "Could not highlight the sites"));
  }
}

void TSeqExplorerFeatures::ToggleUnlabeledSites() {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d) return;
  TSeqActionStates& actions = FWindow.Core().Actions();
  // The new value is the opposite of the checked state in the core. It is stored there and passed
  // to the data, and SiteChoiceChanged then tells the set that its choice of sites is different.
  const bool use = !actions.Checked("ActionUseUnlabeledSites");
  actions.SetChecked("ActionUseUnlabeledSites", use);
  d->SetUseUnlabeledSites(use);
  d->SiteChoiceChanged();
  FWindow.SyncFromCore();
}

void TSeqExplorerFeatures::LabelSitesUsedForGrouping() {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d) return;
  std::string answer;
  const TCommandData started = TCommandData::OfActiveData();
  const QPointer<TSeqExplorerFeatures> self(this);
  // Asks again until the answer is one valid character or the user cancels: "ab" has two
  // characters and brings the question back. The window and the data are tested after each
  // question, since either may go while it is open.
  for (;;) {
    answer.clear();
    if (!FileDialogs().InputQuery("Please provide a character to use for labelling sites",
                                  "Valid characters are: A-Z a-z 0-9 * + - _", answer))
      return;
    if (!self || !started.StillActive()) return;
    if (answer.size() == 1 && IsValidSiteLabel(answer[0])) break;
  }
  d->LabelSitesUsedForMinorAlleleIdentityComparisons(answer[0]);
  // A highlight that is already on is applied again so that it covers the sites just labelled.
  if (FWindow.View().HighlightLabelled) FWindow.Core().HighlightSitesClick(TSeqHighlightKind::Labelled, true);
  TSeqActionStates& actions = FWindow.Core().Actions();
  actions.SetEnabled("ActionHighlightLabelledSites", d->HasSiteLabels() && !d->IsShowingTranslation());
  FWindow.SyncFromCore();
}

// ---- Grouping by identity ----

void TSeqExplorerFeatures::GroupSeqsByIdentity() {
  TD_InputSeqData* d = D_InputSeqData;
  if (!d || !d->GetOtuInfos()) return;
  if (d->GetOtuInfos()->GetNoOfSelOtus() < 2) {
    Dialogs().ShowMessage(MsgGroupingNeedsTwoSequences);
    return;
  }
  // One grouping runs at a time; the command is ignored while another has not been completed.
  if (FAlleleThread) return;
  const TCommandData started = TCommandData::OfActiveData();
  const QPointer<TSeqExplorerFeatures> self(this);
  TCommandDialog<TSequenceIdentityOptionsDlg> dlg(&FWindow);
  const int answer = RunExplorerModal(*dlg);
  // The window goes with its data (and takes the dialog along).
  if (!self || dlg.Gone() || !started.StillActive() || answer != QDialog::Accepted || FAlleleThread) return;
  const TSequenceIdentityOptions choices = dlg->Options();
  try {
    if (const std::string refusal = GroupingRefusal(*d, choices.FirstSequenceIsReference); !refusal.empty())
      throw EZovaError(refusal);
    FAlleleProgress = ShownProgress("Computing allele frequencies...");
    FAlleleProgress->HideAnalysisOptions();
    // The thread gets a plain pointer to the progress window, so FAlleleProgress has to stay until
    // the thread has been joined. Both cutoffs are divided by 100 on the way.
    FAlleleThread = std::make_unique<TAlleleFreqsThread>(
        started.Reader(), FAlleleProgress.get(), choices.FirstSequenceIsReference,
        choices.UseRefSeqInFrequencyCalculation, choices.MinCutoff / 100, choices.MaxCutoff / 100);
    // The comparison sites are the run's until it ends.
    FWindow.Core().Actions().SetEnabled("ActionLabelSitesUsedForGrouping", false);
    FWindow.Core().Actions().SetEnabled("ActionAddDomainsForGroupIdentitySites", false);
    FWindow.SyncFromCore();
    FAlleleThread->OnTerminate = [this](TZOVAThread*) {
      // Queued with this object as context, so the completion runs in its thread, after the
      // handler has returned, and is dropped when the object has gone.
      QMetaObject::invokeMethod(
          this, [this] { AlleleFreqSearchDone(); }, Qt::QueuedConnection);
    };
    FAlleleThread->Start();
  } catch (const std::exception& E) {
    FAlleleProgress.reset();
    Dialogs().ShowMessage(std::string("Error: ") + UserErrorText(E));
  }
}

void TSeqExplorerFeatures::AlleleFreqSearchDone() {
  // Null when WaitForWorkers has already run the completion for this thread.
  if (!FAlleleThread) return;
  FAlleleThread->WaitFor();
  // Ownership moves to a shared pointer because ShowGrouping may put itself off and keep the
  // results in a copied callback. FAlleleThread is null from here on, so a new grouping can start.
  // The progress window is closed after the join, since the worker reported to it.
  std::shared_ptr<TAlleleFreqsThread> thread(FAlleleThread.release());
  if (FAlleleProgress) FAlleleProgress->Close();
  FAlleleProgress.reset();
  ShowGrouping(std::move(thread));
}

void TSeqExplorerFeatures::ShowGrouping(std::shared_ptr<TAlleleFreqsThread> Thread) {
  TD_InputSeqData* d = D_InputSeqData;
  // The group names are an edit of the data: the other readers end first,
  // and a dialog being answered (a command that goes on with these data).
  if (d && Thread->IsSuccess && (d->ReaderCount() > 0 || DataChangesWait())) {
    // The callback keeps the finished thread and its results alive. It calls this method from the
    // start, so both conditions are tested again, and a wait for readers can be followed by a wait
    // for a dialog.
    auto again = [self = QPointer<TSeqExplorerFeatures>(this), Thread] {
      if (self) self->ShowGrouping(Thread);
    };
    if (d->ReaderCount() > 0)
      d->WhenNoReaders(std::move(again));
    else
      WhenNoModalDialog(std::move(again));
    return;
  }
  const TCommandData started = TCommandData::OfActiveData();
  const QPointer<TSeqExplorerFeatures> self(this);
  if (Thread->IsSuccess) {
    if (d) Thread->InstallGroupNames(*d);
    // Raised around ApplyUpdate so that it takes the new group names as a change, and taken down
    // again once the window has followed.
    if (d && d->GetOtuInfos()) d->GetOtuInfos()->IsDirty = true;
    FWindow.ApplyUpdate();
    if (d && d->GetOtuInfos()) d->GetOtuInfos()->IsDirty = false;
    FWindow.Core().ResetGroupCounts();
    // The action switches the display over, so it is run when group names are not shown yet;
    // otherwise it would hide them.
    if (!FWindow.Core().Actions().Checked("ActionDispGroupNames")) FWindow.RunAction("ActionDispGroupNames");
    if (Dialogs().MessageDlg(GroupingReportQuestion(Thread->NumGroups), TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0,
                             "View Report?") == mrYes &&
        Thread->Report)
      ShowLines(*Thread->Report, "Allele Frequencies");
    // The question and the report may have let the window or its data go, and the lines below use
    // both.
    if (!self || !started.StillActive()) return;
  } else {
    Dialogs().ShowMessage("Operation failed: " + Thread->GetLogText());
  }
  // Gives back the two actions that were turned off when the run started, after a failure too,
  // provided the data have comparison sites.
  const bool sites = d && d->NumAlleleComparisonSitesUsed() > 0;
  FWindow.Core().Actions().SetEnabled("ActionLabelSitesUsedForGrouping", sites);
  FWindow.Core().Actions().SetEnabled("ActionAddDomainsForGroupIdentitySites", sites);
  FWindow.SyncFromCore();
}

// ---- Variant diagnosis ----

void TSeqExplorerFeatures::SetDiagnoseSite(int32_t Site) {
  TSeqExplorerCore& core = FWindow.Core();
  core.SelectCell(Site + core.NumberOfFixedColsVisible() - 1, std::max(core.Row(), 1));
  FWindow.View().FDiagnoseSite = Site;
  FWindow.SyncFromCore();
}

void TSeqExplorerFeatures::ShowDiagnoseButton(const std::string& Accession, const std::string& ProteinId,
                                              int32_t Site) {
  // The stored accession also switches on FollowDiagnoseSite, which does nothing while it is
  // empty.
  FDiagnoseAccession = Accession;
  FDiagnoseProteinId = ProteinId;
  if (DiagnoseToolAction) DiagnoseToolAction->setVisible(true);
  DiagnoseButton->show();
  // A site below 1 is taken as the first site. The caption is then made from the site stored in
  // the view, so the two agree.
  SetDiagnoseSite(Site < 1 ? 1 : Site);
  UpdateDiagnoseBtnCaption(FWindow.View().FDiagnoseSite);
}

// Keeps the button on the site of the selected cell, the reverse of SetDiagnoseSite: with two
// fixed columns, column 11 gives site 10.
void TSeqExplorerFeatures::FollowDiagnoseSite() {
  if (FDiagnoseAccession.empty() || !DiagnoseButton->isVisible()) return;
  const TSeqExplorerCore& core = FWindow.Core();
  const int32_t site = core.Col() - core.NumberOfFixedColsVisible() + 1;
  // A cell in the fixed columns gives a site below 1 and leaves the last site in place; with two
  // fixed columns, column 1 gives 0. An unchanged site needs no new caption.
  if (site < 1 || site == FWindow.View().FDiagnoseSite) return;
  FWindow.View().FDiagnoseSite = site;
  UpdateDiagnoseBtnCaption(site);
}

void TSeqExplorerFeatures::UpdateDiagnoseBtnCaption(int32_t Site) {
  const QString caption = QString::fromStdString(DiagnoseButtonCaption(Site));
  // The fixed width is computed anew for each caption, because the number of digits in the site
  // changes the length of the text.
  DiagnoseButton->setFixedWidth(DiagnoseButton->fontMetrics().horizontalAdvance(caption) + 45);
  DiagnoseButton->setText(caption);
}

// Writes a query file into the temporary folder for the stored accession, protein and site, then
// hands it to the diagnosis client. Caption is the menu text and selects what is asked for.
// Failures, a missing client among them, are shown in a message.
void TSeqExplorerFeatures::DiagnoseButtonClick(const std::string& Caption) {
  try {
    // While no site has been set in the view, the first one is used.
    const int32_t site = FWindow.View().FDiagnoseSite < 1 ? 1 : FWindow.View().FDiagnoseSite;
    const std::string file =
        WriteDiagnoseQuery(GetTemp(), FDiagnoseAccession, FDiagnoseProteinId, site, DiagnoseChoice(Caption));
    IMutationDiagnosisClient* client = MutationDiagnosisClient();
    if (!client) throw EZovaError("the mutation diagnosis client is not part of this build of ZOVA");
    client->ImportDataQueryFileDirect(file);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("An error occurred when querying mutation data: ") + UserErrorText(E));
  }
}

}  // namespace zova
