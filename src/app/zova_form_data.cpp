// TZovaForm: the active data. Its identity and accessors, the questions
// asked before data are replaced or closed, saving the data session and the
// release of every data object.
#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <filesystem>

#include "app/shell/active_data_rules.h"
#include "app/shell/example_files.h"
#include "app/zova_form.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/genetic_codes.h"
#include "common/private_files.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/command_data.h"
#include "data/data_services.h"
#include "data/data_session.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "data/seq_data_workers.h"
#include "editor/ui/editor_form.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "platform/dialogs.h"
#include "platform_qt/qt_text.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/tree_view_window.h"

namespace zova {

namespace {

// The question whether a command may go on with the active data.
TCheckDialogRequest ReuseDataRequest(const std::string& DataFileName) {
  TCheckDialogRequest request;
  request.Msg = ReuseActiveDataQuestion(DataFileName);
  request.Caption = "Use the active file?";
  request.CheckText = "Remember to reuse currently active data.";
  request.UseYesNoButtons = true;
  return request;
}

// The buttons of a save question: yes, no and, with five entries, cancel.
std::vector<TQuestionButton> SaveQuestionButtons(const std::vector<std::string>& Question) {
  std::vector<TQuestionButton> buttons = {{Question[2], mrYes}, {Question[3], mrNo}};
  if (Question.size() == 5) buttons.push_back({Question[4], mrCancel});
  return buttons;
}

}  // namespace

// ---- Identity ----

void TZovaForm::SetDataType(TSnTokenCode Value) {
  if (FDataType == Value) return;
  FDataType = Value;
  UpdateDataInfo();
}

void TZovaForm::SetDataTitle(const std::string& Value) {
  if (FDataTitle == Value) return;
  FDataTitle = Value;
  UpdateDataInfo();
}

void TZovaForm::SetDataFile(const std::string& FileName) {
  FDataFileName = FileName;
  if (!IsPrototyper && !FileName.empty()) SwitchDirectory(FileName);
  AddFileNameToStatusBar(FileName);
  UpdateDataInfo();
}

void TZovaForm::AddFileNameToStatusBar(const std::string& FileName) {
  if (FStatusFilePanel)
    FStatusFilePanel->setText(FileName.empty() ? QString() : ToQString(ExtractFileName(FileName) + "     "));
}

std::string TZovaForm::GetCodeTable() {
  if (FCodeTableName.empty()) {
    FCodeTableName = "Standard";
    FCodeTable = GetStandardGeneticCode();
  }
  return FCodeTable;
}

std::string TZovaForm::GetCodeTableName() {
  if (FCodeTable.empty()) {
    FCodeTableName = "Standard";
    FCodeTable = GetStandardGeneticCode();
  }
  return FCodeTableName;
}

namespace {
TActiveDataFacts Facts(TSnTokenCode Type) {
  TActiveDataFacts f;
  f.HasSequenceData = D_InputSeqData != nullptr;
  f.HasDistanceData = D_InputDistData != nullptr && Type == snDistance;
  if (D_InputSeqData) {
    f.IsNucleotide = D_InputSeqData->GetIsNuc();
    f.IsAmino = D_InputSeqData->GetIsAmino();
    f.IsCoding = D_InputSeqData->GetIsCoding();
  }
  return f;
}
}  // namespace

bool TZovaForm::HasSequenceData() const { return D_InputSeqData != nullptr; }
bool TZovaForm::HasDistanceData() const { return D_InputDistData != nullptr && FDataType == snDistance; }
bool TZovaForm::HasNucleotideData() const { return zova::HasNucleotideData(Facts(FDataType)); }
bool TZovaForm::HasAminoAcidData() const { return zova::HasAminoAcidData(Facts(FDataType)); }
bool TZovaForm::HasCodonData() const { return zova::HasCodonData(Facts(FDataType)); }
std::string TZovaForm::DataTypeString() const { return zova::DataTypeString(Facts(FDataType)); }

bool TZovaForm::HasDataSubsetChanged() const {
  if (VS_SeqDataExplorer) return VS_SeqDataExplorer->SubsetChanged;
  if (VS_DistDataExplorer) return VS_DistDataExplorer->SubsetChanged;
  return false;
}

bool TZovaForm::HasDataViewChanged() const {
  if (VS_SeqDataExplorer) return VS_SeqDataExplorer->ViewChanged;
  if (VS_DistDataExplorer) return VS_DistDataExplorer->ViewChanged;
  return false;
}

std::string TZovaForm::DataFileNameOnly() const {
  const std::string name = ExtractFileName(FDataFileName);
  const std::string ext = ExtractFileExt(name);
  return name.substr(0, name.size() - ext.size());
}

void TZovaForm::UpdateMainWindow(const std::string& FileName, const std::string& Title, const std::string& Description,
                                 TSnTokenCode ADataType) {
  if (!D_InputSeqData && !D_InputDistData) return;
  FDataType = ADataType;
  SetDataFile(FileName);
  FDataTitle = Title;
  FDataDescription = Description;
  if (V_DistDataExplorer && D_InputDistData)
    V_DistDataExplorer->setWindowTitle(
        ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Distance Data Explorer (" + ExtractFileName(FileName) + ")"));
  if (D_InputSeqData && ADataType == snNucleotide && D_InputSeqData->GetIsCoding()) {
    FCodeTableName = D_InputSeqData->GetCodeName();
    FCodeTable = D_InputSeqData->GetCodeTable();
  }
  UpdateDataInfo();
  EnableMenusForActiveDataType();
}

void TZovaForm::SetExplorersDisabledForLargeData(bool Disabled) {
  FExplorersDisabled = Disabled;
  for (const char* name : {"NucleotideCompAction", "AminoAcidCompAction", "CodonUsageAction"})
    if (QAction* a = Action(name)) a->setEnabled(!Disabled);
}

// Tree sessions open in a Tree Explorer; in the session self-test the window
// also saves and reads its session again, and any failure reaches the
// caller, which ends the run with a failure status.
bool TZovaForm::OpenTreeFile(const std::string& FileName) {
  ITreeViewWindow* window = ShowTreeFromFile(FileName);
  if (!window) return false;
  if (IsSessionTest) {
    TTreeDisplaySetup setup;
    const bool ok = setup.DoSessionTest(*window);
    window->SetFormIsClosing(true);
    window->Release();
    return ok;
  }
  return true;
}

void TZovaForm::OpenFileAndFocus(const std::string& FileName, int32_t Line, int32_t Column) {
  zova::OpenFileAndFocus(FileName, Line, Column);
}

void TZovaForm::OpenStringList(const TStringList& Lines, const std::string& Caption) {
  zova::OpenStringList(&Lines, Caption, true);
}

// ---- Questions before other data become active ----

void TZovaForm::PromptCloseCurrentlyActive() {
  try {
    if (IsPrototyper) {
      CloseDataActionExecute();
    } else if (HasActiveData()) {
      if (Dialogs().MessageDlg("A file is already activated for analysis. Would you like to use another?",
                               TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes)
        CloseDataActionExecute();
    }
  } catch (const std::exception& e) {
    ShowCommandError("ZOVA application error: ", e);
  }
}

bool TZovaForm::PromptReplaceActive() {
  try {
    if (!HasActiveData() || IsPrototyper) return true;
    if (Dialogs().MessageDlg("A file is already activated for analysis. Would you like to use another?",
                             TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
      return false;
    // The save question is answered before the file is read: queued, its
    // answer would release the data after the new file had been refused.
    return OfferToSaveChanges();
  } catch (const std::exception& e) {
    ShowCommandError("ZOVA application error: ", e);
    return false;
  }
}

bool TZovaForm::OpenAsActiveData(const std::string& FileName, bool CreateExplorers, TDataOpenedNotify OnDataReady) {
  // The current data step aside while the file is read. A worker reading
  // them keeps its own share: nothing waits for it.
  std::shared_ptr<TD_InputSeqData> oldSeq = TakeActiveSeqData();
  std::unique_ptr<TD_InputDistdata> oldDist(D_InputDistData);
  D_InputDistData = nullptr;
  const std::string oldFile = FDataFileName, oldTitle = FDataTitle, oldDescr = FDataDescription;
  const std::string oldCode = FCodeTable, oldCodeName = FCodeTableName;
  const TSnTokenCode oldType = FDataType;
  const bool oldDisabled = FExplorersDisabled;
  auto restore = [&] {
    if (oldSeq) {
      RestoreActiveSeqData(std::move(oldSeq));
      // A failed read of other sequence data took the explorer with it.
      if (!V_SeqDataExplorer) {
        CreateTaxaGpsDlg(this);
        CreateSeqDataExplorerViewState();
        CreateSeqDataExplorerWindow(
            this, VER_ZOVA_WIN_CAPTION_PREFIX() + ": Sequence Data Explorer (" + ExtractFileName(oldFile) + ")");
        InitializeSeqDataExplorer();
        InitializeSeqDataExplorerViewState();
        TaxaGpsDlg->Initialize();
      } else if (!TaxaGpsDlg) {
        CreateTaxaGpsDlg(this);
        TaxaGpsDlg->Initialize();
      }
    }
    if (oldDist) {
      SetActiveDistData(std::move(oldDist));
      // A failed read of other distance data took the explorer with it.
      if (!V_DistDataExplorer) {
        CreateTaxaGpsDlg(this);
        CreateDistDataExplorerViewState();
        CreateDistDataExplorerWindow(
            this, VER_ZOVA_WIN_CAPTION_PREFIX() + ": Distance Data Explorer (" + ExtractFileName(oldFile) + ")");
        D_InputDistData->UpdateDispTaxaList();
        InitializeDistDataExplorer();
      } else if (!TaxaGpsDlg) {
        CreateTaxaGpsDlg(this);
        TaxaGpsDlg->Initialize();
      }
    }
    FDataFileName = oldFile;
    FDataTitle = oldTitle;
    FDataDescription = oldDescr;
    FCodeTable = oldCode;
    FCodeTableName = oldCodeName;
    FDataType = oldType;
    SetExplorersDisabledForLargeData(oldDisabled);
    AddFileNameToStatusBar(FDataFileName);
    EnableMenusForActiveDataType();
    UpdateDataInfo();
  };
  bool ok = false;
  try {
    ok = DoOpenDataFile(FileName, CreateExplorers, std::move(OnDataReady)) && (D_InputSeqData || D_InputDistData);
  } catch (...) {
    restore();
    throw;
  }
  if (!ok) {
    restore();
    return false;
  }
  // Freeing the old data must not undo what the new data set decided.
  const bool disabled = FExplorersDisabled;
  // The old kind's explorer goes; the Taxa/Groups dialog is the new data's.
  if (oldDist && !D_InputDistData) FreeDistDataExplorers(false);
  if (oldSeq && !D_InputSeqData) FreeSeqDataExplorers(false);
  oldSeq.reset();
  oldDist.reset();
  SetExplorersDisabledForLargeData(disabled);
  FDataSessionHandled = false;
  return true;
}

void TZovaForm::CloseActiveData(const char* ErrorPrefix) {
  try {
    if (!HasActiveData()) return;
    if (!IsPrototyper && (HasDataSubsetChanged() || HasDataViewChanged()))
      SaveSessionWithPermission();
    else
      ClearData();
  } catch (const std::exception& e) {
    ShowCommandError(ErrorPrefix, e);
  }
}

void TZovaForm::CloseDataActionExecute() { CloseActiveData("An application error has occurred: "); }

void TZovaForm::CloseDataBtnClick() { CloseActiveData("Oh no! An error has occurred: "); }

// Releases the active data before another file is chosen for a command.
// Unsaved selections are offered for saving first (the question is asked
// now, not queued, so that it still refers to the data it names); a
// cancelled question keeps the data and ends the command.
bool TZovaForm::ReleaseForNewFile() {
  if (!OfferToSaveChanges()) return false;
  ClearData();
  return true;
}

bool TZovaForm::OfferToSaveChanges() {
  const std::vector<std::string> question =
      SaveSessionQuestion(HasDataSubsetChanged(), HasDataViewChanged(), FDataFileName, IsSessionTest);
  if (question.empty()) return true;
  const TModalResult answer =
      Dialogs().QuestionDlg(question[0], question[1], TMsgDlgType::mtCustom, SaveQuestionButtons(question), -1);
  if (answer == mrCancel && question.size() == 5) return false;
  // A chooser cancelled (or a session not written) is a Cancel: only a
  // written session or "Close Without Saving" lets the data go.
  if (answer == mrYes) return SaveSession(question.size() == 5);
  return true;
}

bool TZovaForm::AskUserToActivateDataFile(TDataOpenedNotify OnDataReady) {
  if (IsSessionTest) return true;
  if (IsPrototyper) {
    if (!HasActiveData()) SetProtoDataType(0);
    return true;
  }
  if (!HasActiveData()) {
    GetFileAndOpenData("zov", OnDataReady);
    return HasActiveData();
  }
  bool checked = false;
  std::string value;
  if (TryToGetPreferencesMainMenu(PrefReuseActiveData, checked, value) && checked) {
    if (value == "True") return true;
  } else {
    const TCheckDialogRequest request = ReuseDataRequest(FDataFileName);
    bool check = false;
    if (Dialogs().MessageDlgCheck(request, check) == mrYes) {
      UpdatePreferencesMainMenu(PrefReuseActiveData, check, "True");
      return true;
    }
    UpdatePreferencesMainMenu(PrefReuseActiveData, check, "False");
  }
  if (!ReleaseForNewFile()) return false;
  GetFileAndOpenData("zov", OnDataReady);
  return HasActiveData();
}

bool TZovaForm::AskUserToKeepDataActive() {
  if (IsPrototyper) return HasActiveData();
  if (!HasActiveData()) return true;
  bool checked = false;
  std::string value;
  if (TryToGetPreferencesMainMenu(PrefReuseActiveData, checked, value) && checked) {
    if (value == "True") return true;
    if (!ReleaseForNewFile()) return false;
    UpdatePreferencesMainMenu(PrefReuseActiveData, checked, "False");
    return true;
  }
  const TCheckDialogRequest request = ReuseDataRequest(FDataFileName);
  bool check = false;
  // Yes, No and Cancel: the check-box dialog offers two buttons, so the
  // third answer comes from closing it, which it reports as neither.
  const TModalResult answer = Dialogs().MessageDlgCheck(request, check);
  if (answer == mrYes) {
    UpdatePreferencesMainMenu(PrefReuseActiveData, check, "True");
    return true;
  }
  if (answer == mrNo) {
    if (!ReleaseForNewFile()) return false;
    UpdatePreferencesMainMenu(PrefReuseActiveData, check, "False");
    return true;
  }
  return false;
}

void TZovaForm::GetFileAndOpenData(const std::string& DefaultExt, TDataOpenedNotify OnDataReady) {
  try {
    TFileDialogRequest request;
    request.Title = "Choose a Data File to Analyze";
    request.Filter = DefaultExt == "zov" ? DataFileOpenFilter() : std::string(AllFilesFilter);
    request.FilterIndex = 1;
    if (!FOpenFileDir.empty()) {
      request.FileName = ExtractFileName(FOpenFileDir);
      request.InitialDir = ExtractFilePath(FOpenFileDir);
      request.FilterIndex = DataFileFilterIndex(request.FileName);
    } else {
      // The examples are the program's own files; without them (a copy
      // that never had them) the user's home shows every file, so that a
      // NEXUS or PHYLIP file is not hidden behind the own-format filter.
      const std::string examples = GetExampleFilesFolderName();
      std::error_code ec;
      if (std::filesystem::is_directory(examples, ec)) {
        request.InitialDir = examples;
      } else {
        request.InitialDir = GetHomeDirectory();
        if (DefaultExt == "zov") request.FilterIndex = DataFileAllFilesIndex;
      }
    }
    const std::string file = ChooseFile(request);
    if (file.empty()) return;
    FOpenFileDir = file;
    if (PromptReplaceActive()) OpenAsActiveData(file, true, std::move(OnDataReady));
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error has occurred: ", e);
  }
}

// Whether and when to offer codons is open: data are made protein-coding
// when they are read, so there is nothing to offer here.
bool TZovaForm::AskUserToSpecifyCodons() { return HasCodonData(); }

// ---- Saving ----

bool TZovaForm::SaveSession(bool AskForName) {
  try {
    if (!D_InputSeqData && !D_InputDistData) {
      ShowErrorMessage(
          EZovaError("Error: Neither Sequence data nor Distance data is present, can not save a file without data."));
      return false;
    }
    std::string file = FDataFileName;
    const TCommandData started = TCommandData::OfActiveData();
    if (AskForName) {
      TFileDialogRequest request;
      request.Title = "Save Data Session";
      request.Filter = "ZOVA Session file|*.zdsx";
      request.InitialDir = ExtractFilePath(FDataFileName);
      request.FileName = DataFileNameOnly() + ".zdsx";
      request.Save = true;
      file = ChooseFile(request);
      if (file.empty()) return false;
      if (ExtractFileExt(file).empty()) file += ".zdsx";
      // Saved under the name asked for only while those are the data.
      if (!started.StillActive()) {
        Dialogs().ShowMessage(MsgDataChangedDuringPrompt);
        return false;
      }
    }
    if (D_InputSeqData)
      zova::SaveSession(*D_InputSeqData, file);
    else
      D_InputDistData->SaveSession(file);
    return true;
  } catch (const std::exception& e) {
    ShowCommandError("An application error has occurred: ", e);
    return false;
  }
}

void TZovaForm::SaveDataActionExecute() {
  try {
    SaveSession(true);
  } catch (const std::exception& e) {
    ShowCommandError("An application error occurred when saving data: ", e);
  }
}

bool TZovaForm::SaveSessionWithPermission() {
  try {
    const std::vector<std::string> question =
        SaveSessionQuestion(HasDataSubsetChanged(), HasDataViewChanged(), FDataFileName, IsSessionTest);
    if (question.empty()) return true;
    Queue([this, question] { CheckSaveDataSession(question); });
  } catch (const std::exception& e) {
    ShowCommandError("Application error: ", e);
  }
  return true;
}

void TZovaForm::CheckSaveDataSession(const std::vector<std::string>& Question) {
  const std::string sizeError = SaveQuestionSizeError(Question.size());
  if (!sizeError.empty()) {
    Dialogs().ShowMessage(sizeError);
    return;
  }
  const std::vector<TQuestionButton> buttons = SaveQuestionButtons(Question);
  // A cancel, or a session that was not written (its chooser cancelled, the
  // file not writable), keeps the data and ends the close.
  auto keepData = [this] {
    FExitConfirmed = false;
    FDataSessionHandled = false;
    FClosing = false;
  };
  if (Question.size() == 4) {
    if (Dialogs().QuestionDlg(Question[0], Question[1], TMsgDlgType::mtCustom, buttons, -1) == mrYes &&
        !SaveSession(false)) {
      keepData();
      return;
    }
    FDataSessionHandled = true;
    ClearData();
    if (FClosing) close();
    return;
  }
  switch (Dialogs().QuestionDlg(Question[0], Question[1], TMsgDlgType::mtCustom, buttons, -1)) {
    case mrCancel:
      keepData();
      return;
    case mrYes:
      if (!SaveSession(true)) {
        keepData();
        return;
      }
      [[fallthrough]];
    case mrNo:
      ClearData();
      AddFileNameToStatusBar("");
      FDataSessionHandled = true;
      if (FClosing)
        close();
      else
        FDataSessionHandled = false;
      return;
    default:
      return;
  }
}

// ---- Release ----

void TZovaForm::ClearData() {
  FDataExplorerButton = nullptr;
  FDataTitle.clear();
  FDataDescription.clear();
  if (!HasActiveData()) {
    UpdateDataInfo();
    return;
  }
  std::unique_ptr<IPleaseWait> wait = CreatePleaseWait(false);
  wait->SetAction("Freeing used memory. Please wait...");
  wait->Show();
  struct THide {
    IPleaseWait& W;
    ~THide() { W.Hide(); }
  } hide{*wait};
  FDataType = snNoToken;
  // The explorers go first (they stop the workers they own); other readers
  // keep their shares of the data.
  FreeSeqDataExplorers();
  FreeDistDataExplorers();
  FreeActiveSeqData();
  ProcessPendingEvents();
  FreeActiveDistData();
  ProcessPendingEvents();
  AddFileNameToStatusBar("");
  SetDataFile("");
  FDataSessionHandled = false;
  EnableMenusForActiveDataType();
  UpdateDataInfo();
}

}  // namespace zova
