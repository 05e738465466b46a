// TZovaForm: creation, showing and activation, the close query and its
// questions, destruction.
#include "app/zova_form.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "launch/ui/analysis_wizard_form.h"
#include "links/iqtree_wizard_rules.h"
#include "links/qvl_linker.h"
#include "links/ui/qvl_ophrix_run.h"
#include "links/ui/applink_options_manager.h"

#include <QApplication>
#include <QPrinter>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <clocale>
#include <filesystem>

#include "alignment/alignment_file_opener.h"
#include "alignment/ui/align_edit_main_form.h"
#include "app/image_form.h"
#include "app/menu_renderer.h"
#include "app/shell/active_data_rules.h"
#include "app/shell/job_queue.h"
#include "app/shell/time_tree_commands.h"
#include "app/unique_instance.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/main_menu_preferences.h"
#include "common/private_files.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/input_seq_data.h"
#include "editor/recently_used_files.h"
#include "editor/ui/editor_form.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/qt_text.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_loader.h"

namespace zova {

TZovaForm* ZovaForm = nullptr;

// ---- Creation ----

TZovaForm::TZovaForm(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName(QStringLiteral("ZovaForm"));
  ZovaForm = this;
  FMenuRenderer = std::make_unique<TMenuRenderer>();

  ZovaRunMode = zrmGui;
  IsPrototyper = false;
  FDataType = snNoToken;

  // Hands the file of a second launch to this copy.
  FUniqueInstance = std::make_unique<TUniqueInstance>();
  FUniqueInstance->OnOtherInstance = [this](const std::vector<std::string>& Args) { OnOtherInstance(Args); };
  FUniqueInstance->Enable();

  // Relative paths in dialogs start from the user's documents.
  {
    std::error_code ec;
    const std::string home = GetHomeDirectory();
    if (std::filesystem::is_directory(home, ec)) QDir::setCurrent(ToQString(home));
  }

  // Number texts never follow the user's locale (Qt adopted it for the C library).
  std::setlocale(LC_NUMERIC, "C");

  CreateActions();
  CreateLinkActions();
  CreateMenus();
  AssignContextHelpToMenus();
  CreateToolBars();
  CreateCentralPanel();

  // The main-menu preferences, then the item every run has.
  PrefMenu = &FPrefMenu;
  FPrefMenu.OnChange = [this] { RebuildPreferencesMenu(); };
  try {
    LoadMainMenuPreferencesOnCreate(GetPrivateFile(PreferencesFileRelativePath, true));
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("The preferences could not be loaded: ") + UserErrorText(e),
                         TMsgDlgType::mtWarning, {mbOK}, 0);
  }
  const bool noProtoNote = CloseProtoTyperPopup();
  UpdatePreferencesMainMenu(PrefNoPrototyperNotification, noProtoNote, PrefBoolToStr(noProtoNote));

  InitRecentlyUsedFiles();
  InitJobQueue();
  ZovaGuiFormCreate();
  setAcceptDrops(true);

  // The readers and the data sets report here.
  class TOpenerHost : public IDataFileOpenerHost {
   public:
    explicit TOpenerHost(TZovaForm& Form) : F(Form) {}
    void UpdateMainWindow(const std::string& File, const std::string& Title, const std::string& Descr,
                          TSnTokenCode Type) override {
      F.UpdateMainWindow(File, Title, Descr, Type);
    }
    void SetActiveDataFileName(const std::string& FileName) override { F.SetActiveDataFileName(FileName); }
    std::string GetActiveDataFileName() const override { return F.GetActiveDataFileName(); }
    bool OpenTreeFile(const std::string& FileName) override { return F.OpenTreeFile(FileName); }
    bool OpenAlignmentSession(const std::string& FileName) override {
      return AlignmentExplorerOpener().OpenSessionAsActiveData(FileName);
    }
    void OpenFileAndFocus(const std::string& FileName, int32_t Line, int32_t Column) override {
      F.OpenFileAndFocus(FileName, Line, Column);
    }
    void OpenStringList(const TStringList& Lines, const std::string& Caption) override {
      F.OpenStringList(Lines, Caption);
    }
    // The Distance Data Explorer and its Taxa/Groups dialog.
    void CreateDistTaxaGpsDlg() override { CreateTaxaGpsDlg(&F); }
    void CreateDistDataExplorerViewState() override { zova::CreateDistDataExplorerViewState(); }
    void CreateDistDataExplorer(const std::string& Caption) override { CreateDistDataExplorerWindow(&F, Caption); }
    void InitializeDistDataExplorer() override { zova::InitializeDistDataExplorer(); }
    void ShowDistDataExplorer() override {
      if (V_DistDataExplorer && !IsPrototyper) V_DistDataExplorer->show();
    }
    void FreeDistDataExplorers() override { zova::FreeDistDataExplorers(); }
    void SeqExplorerRestored(std::unique_ptr<TSeqExplorerView> View) override {
      if (!View || !D_InputSeqData) return;
      RestoreSeqDataExplorer(&F, *View,
                             VER_ZOVA_WIN_CAPTION_PREFIX() + ": Sequence Data Explorer (" +
                                 ExtractFileName(D_InputSeqData->GetDataFileName()) + ")");
    }
    void DistExplorerRestored(std::unique_ptr<TDistExplorerView> View) override {
      if (View) RestoreDistDataExplorer(&F, *View, VER_ZOVA_WIN_CAPTION_PREFIX() + ": Distance Data Explorer");
    }

   private:
    TZovaForm& F;
  };
  class TDataHostAdapter : public IDataHost {
   public:
    explicit TDataHostAdapter(TZovaForm& Form) : F(Form) {}
    void SetExplorersDisabledForLargeData(bool Value) override { F.SetExplorersDisabledForLargeData(Value); }
    bool GetExplorersDisabledForLargeData() const override { return F.GetExplorersDisabledForLargeData(); }
    std::string GetDataTitle() const override { return F.GetDataTitle(); }
    std::string GetDataDescr() const override { return F.GetDataDescr(); }
    std::string GetDataFileName() const override { return F.GetDataFileName(); }

   private:
    TZovaForm& F;
  };
  // The text editor belongs to this window and closes with it.
  SetEditorOwner(this);
  FOpenerHost = std::make_unique<TOpenerHost>(*this);
  FDataHost = std::make_unique<TDataHostAdapter>(*this);
  SetDataFileOpenerHost(FOpenerHost.get());
  SetDataHost(FDataHost.get());
  SetTrayHost(this);
  // The genetic code chosen in the sequence explorer is the program's.
  SetSeqExplorerCodeTableHandler([this](const std::string& Name, const std::string& Table) {
    SetCodeTableName(Name);
    SetCodeTable(Table);
  });

  EnableMenusForActiveDataType();
  EnableMenusForRunMode();
}

void TZovaForm::ZovaGuiFormCreate() {
  setWindowTitle(ToQString(VER_ZOVA_CAPTION()));
  FStatusPanel0->setText(ToQString("Build #" + VER_ZOVA_BUILD() + " " + ZovaPlatformName));
  FStatusPanel1->clear();
  resize(1180, 700);
  RestoreWindowProperties();
}

TZovaForm::~TZovaForm() {
  // The finished runs' files go with their links.
  SetIQTreeResultsSink({});
  IQTreeAppLinksList().Clear();
  SetQvlResultsSink({});
  QvlAppLinksList().Clear();
  FClosing = true;
  FDestroying = true;
  FMenuRenderer->Closing = true;
  // Newick readers still running report to this window: let them finish
  // first (a delete waits for its thread; the handler sees FDestroying).
  for (TZOVAThread* t : FNewickThreads) delete t;
  FNewickThreads.clear();
  try {
    DeleteRecoveryFile(NewickRecoveryFileName());
  } catch (...) {
    // A leftover recovery file is harmless.
  }
  // The explorers' view states outlive no window of this one.
  SetSeqExplorerCodeTableHandler({});
  FreeSeqDataExplorers();
  FreeDistDataExplorers();
  if (&DataFileOpenerHost() == FOpenerHost.get()) SetDataFileOpenerHost(nullptr);
  if (&DataHost() == FDataHost.get()) SetDataHost(nullptr);
  SetTrayHost(nullptr);
  if (PrefMenu == &FPrefMenu) PrefMenu = nullptr;
  FPrefMenu.OnChange = nullptr;
  if (ZovaForm == this) ZovaForm = nullptr;
}

void TZovaForm::ShowCommandError(const std::string& Prefix, const std::exception& E) {
  Dialogs().MessageDlg(Prefix + UserErrorText(E), TMsgDlgType::mtError, {mbOK}, 0);
}

void TZovaForm::Queue(std::function<void()> Work) {
  QTimer::singleShot(0, this, [Work = std::move(Work)] { Work(); });
}

std::string TZovaForm::ChooseFile(const TFileDialogRequest& Request) {
  if (FileDialogHook) return FileDialogHook(Request);
  TCommandDialog<QFileDialog> dialog(this, ToQString(Request.Title), ToQString(Request.InitialDir));
  if (Request.Save) {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
  } else {
    dialog->setFileMode(QFileDialog::ExistingFile);
  }
  const QStringList filters = QtFileFilter(Request.Filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  dialog->setNameFilters(filters);
  if (Request.FilterIndex >= 1 && Request.FilterIndex <= filters.size())
    dialog->selectNameFilter(filters[Request.FilterIndex - 1]);
  if (!Request.FileName.empty()) dialog->selectFile(ToQString(Request.FileName));
  if (!dialog.Answered() || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().front().toStdString();
}

// ---- Showing and activation ----

void TZovaForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (!FCommandLineHandled) {
    // After the window is up, so that questions have a parent to show over.
    Queue([this] { ProcessCommandLineParams(); });
  }
  if (ImageForm) ImageForm->UpdateImgList(this);
  StartServicesOnce();
}

void TZovaForm::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TZovaForm::FormActivate() {
  UpdateMenuForPinupItems(FWindowsMenuItem, this);
  CheckForHighDPI();
  StartServicesOnce();
}

void TZovaForm::StartServicesOnce() {
  // The first showing of a normal run settles the data-collection choice,
  // reports it when the server does not know it yet, then checks for updates.
  if (!FStartupServices || FDataCollectPrefsUpdated || IsSessionTest) return;
  FStartupServices = false;
  Queue([this] {
    GetUserType();
    CheckDataCollectionSettings();
    UploadUserPref();
    if (FDataCollectPrefsUpdated && !IsPrototyper)
      QTimer::singleShot(1500, this, [this] { LaunchUpdateThread(false); });
  });
}

// ---- Closing ----

void TZovaForm::closeEvent(QCloseEvent* Event) {
  if (!FormCloseQuery()) {
    Event->ignore();
    return;
  }
  Event->accept();
  SaveWindowProperties();
  // The other windows are closed; a window that stays hidden (or a thread's
  // window) must not keep the program running.
  if (QuitHook)
    QuitHook();
  else
    QCoreApplication::quit();
}

bool TZovaForm::CloseOtherWindowsForQuit() {
  // Closing one window may close or delete others: a snapshot of guarded pointers.
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible() && w->isWindow()) windows.emplace_back(w);
  for (const QPointer<QWidget>& w : windows) {
    if (!w || !w->isVisible()) continue;
    // A running calculation's window goes with the program (its question was asked above).
    if (auto* tray = dynamic_cast<ITrayWindow*>(w.data()); tray && tray->TrayFacts().ClassName == "TRuntimeProgressDlg")
      continue;
    if (auto* tree = qobject_cast<TTreeViewForm*>(w.data())) {
      if (!tree->CloseForQuit()) return false;
    } else if (auto* align = qobject_cast<TAlignEditMainForm*>(w.data())) {
      if (!align->CloseForQuit()) return false;
    } else if (!w->close()) {
      return false;
    }
  }
  return true;
}

bool TZovaForm::FormCloseQuery() {
  // The workflow mode ends first: the data it set aside are back to be
  // asked about below.
  if (!CloseWorkflowEditorForQuit()) return false;
  // Prototyper mode closes without questions but the one about the
  // workflow's steps, which cannot be saved.
  if (IsPrototyper) {
    if (!WorkflowStepsMayGo()) return false;
    try {
      SaveMainMenuPreferencesOnDestroy();
    } catch (...) {
    }
    return true;
  }
  if (FProgressWindowCount > 0 && !FCloseDespiteCalculations) {
    Queue([this] { WarnUserThatCalculationsAreRunning(); });
    return false;
  }
  // The text editor asks about its unsaved pages first; a page kept open keeps the program running.
  if (EditorForm && EditorForm->isVisible() && !EditorForm->close()) return false;
  if (HasActiveData()) {
    try {
      bool checked = false;
      std::string value;
      if (TryToGetPreferencesMainMenu(PrefExitWithoutConfirmation, checked, value) && checked) {
        UpdatePreferencesMainMenu(PrefExitWithoutConfirmation, true, "True");
      } else if (!FExitConfirmed) {
        Queue([this] { ConfirmCloseZova(false); });
        return false;
      }
    } catch (...) {
      // A damaged preference never keeps the program from closing.
    }
  }
  // Tree Explorers, browsers and option dialogs close with the program. The preferences are
  // saved only once the close is certain: a cancelled save question keeps
  // the program running with its preferences still open.
  auto savePreferences = [] {
    try {
      SaveMainMenuPreferencesOnDestroy();
    } catch (...) {
    }
  };
  // The workflow's steps are asked about once the close is otherwise certain.
  if (!HasActiveData()) {
    if (!WorkflowStepsMayGo() || !CloseOtherWindowsForQuit()) return false;
    savePreferences();
    return true;
  }
  FClosing = true;
  if (!FDataSessionHandled && (HasDataSubsetChanged() || HasDataViewChanged())) {
    SaveSessionWithPermission();
    return false;
  }
  if (!WorkflowStepsMayGo() || !CloseOtherWindowsForQuit()) {
    FClosing = false;
    return false;
  }
  savePreferences();
  ClearData();
  CleanUpTempFiles();
  return true;
}

void TZovaForm::CleanUpTempFiles() { CleanUpTempResultFiles(GetTemp()); }

void TZovaForm::ConfirmCloseZova(bool DoNotAsk) {
  TCheckDialogRequest request;
  request.Msg = "Are you sure you want to close ZOVA?                ";
  request.Caption = "Closing ZOVA";
  request.CheckText = "Do not ask me when closing ZOVA again.";
  request.UseYesNoButtons = true;
  bool checked = DoNotAsk;
  if (Dialogs().MessageDlgCheck(request, checked) == mrYes) {
    UpdatePreferencesMainMenu(PrefExitWithoutConfirmation, checked, "True");
    FExitConfirmed = true;
    close();
  } else {
    UpdatePreferencesMainMenu(PrefExitWithoutConfirmation, checked, "False");
    FExitConfirmed = false;
  }
}

void TZovaForm::WarnUserThatCalculationsAreRunning() {
  FCloseDespiteCalculations = true;
  if (Dialogs().MessageDlg(
          "At least one calculation is currently running in ZOVA. Are you sure you want to close ZOVA?",
          TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0, "Confirm cancel calculation") == mrYes)
    close();
}

}  // namespace zova
