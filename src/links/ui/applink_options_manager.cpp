/*
 * Prepares, shows and reads the options dialog for the three aligner and tree programs. A request
 * sets the data type, then Show calls Setup, which picks the files, loads the dialog's model and
 * refreshes the grid; after OK the caller's list is filled from that same dialog. The data type,
 * program, two file paths and the dialog are shared between these steps, so the order matters.
 * Handing the dialog to a caller empties FOptionsDlg, and Setup refuses to run after that.
 */
#include "links/ui/applink_options_manager.h"

#include "common/error_handling.h"
#include "links/aligner_option_defs.h"
#include "links/muscle_link.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "analysis/process_pack.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "links/ui/app_options_dlg.h"
#include "links/ui/options_grid_frame.h"
#include "links/app_link.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/command_dialog.h"

namespace zova {

namespace {


// IQ-TREE leaves the switch and shares the final return, so the function has a text for a value
// outside the cases too.
const char* SetupFailure(TAppOptionsProgram P) {
  switch (P) {
    case TAppOptionsProgram::Muscle:
      return "Failed to setup options dialog for MUSCLE alignment";
    case TAppOptionsProgram::Clustal:
      return "Failed to setup options dialog for Clustal alignment";
    case TAppOptionsProgram::IQTree:
      break;
  }
  return "Failed to setup options dialog for IQ-TREE2";
}


}  // namespace

// The hook is one static object returned by reference: assigning to the result changes how dialogs
// are shown for all managers.
std::function<int(TAppOptions&)>& TApplinkOptionsManager::ShowDialogHook() {
  static std::function<int(TAppOptions&)> hook = [](TAppOptions& D) { return CommandDialogResult(D); };
  return hook;
}

TApplinkOptionsManager::TApplinkOptionsManager() : FOptionsDlg(std::make_unique<TAppOptions>()) {}

// Defined here because the header only forward-declares TAppOptions, and unique_ptr needs the
// complete type to delete it.
TApplinkOptionsManager::~TApplinkOptionsManager() = default;

// Remembers the program for ResetDefaultOptions, which is given just a data type. When there is no
// file for the request, both paths are cleared before the throw, so no path of an earlier request
// stays behind.
void TApplinkOptionsManager::ChooseFiles(TAppOptionsProgram Program) {
  FProgram = Program;
  const std::string rel = AppOptionsRelativePath(Program, FDataType, IsModelSelection, IsTreeInference);
  if (rel.empty()) {
    FOptionsFile.clear();
    FSavedOptionsFile.clear();
    throw EZovaError(MissingConfigurationMessage(Program, "(no options for this kind of data)"));
  }
  FOptionsFile = GetPrivateFile(rel, true);
  FSavedOptionsFile = GetPrivateOutputFile(SavedCopyRelativePath(rel));
  // Only the shipped file has to exist. The saved path is merely a place to look and to write, and
  // may name nothing yet.
  if (!RegularFileExists(FOptionsFile)) throw EZovaError(MissingConfigurationMessage(Program, FOptionsFile));
}

// Replaces FDataType with the type the word stands for. Failure is reported by an exception, so a
// normal return is true.
bool TApplinkOptionsManager::GetIQTreeOptionsFiles() {
  FDataType = IQTreeDataTypeFromWord(DataTypeString);
  if (!IsModelSelection && !IsTreeInference)
    throw EZovaError(MissingConfigurationMessage(TAppOptionsProgram::IQTree, "(neither model selection nor tree inference)"));
  ChooseFiles(TAppOptionsProgram::IQTree);
  return true;
}

bool TApplinkOptionsManager::Setup(TAppOptionsProgram Program) {
  if (!FOptionsDlg) throw EZovaError("Application Error: the options dialog was handed over already");
  if (Program == TAppOptionsProgram::IQTree) {
    // A word that is already set wins over FDataType, because GetIQTreeOptionsFiles derives the
    // type from the word. With no word, protein gives "AA", coding gives "CODON" and any other
    // type "DNA".
    if (DataTypeString.empty())
      DataTypeString = FDataType == snProtein ? "AA" : FDataType == snCoding ? "CODON" : "DNA";
    GetIQTreeOptionsFiles();
  } else {
    ChooseFiles(Program);
  }
  if (Program == TAppOptionsProgram::Muscle) {
    const bool muscle5 = MuscleDialectOf(MuscleProgram()) == TMuscleDialect::Muscle5;
    // Installed before the load below so that it is in place for the new rows. It captures a plain
    // bool and so depends on nothing local to this call.
    FOptionsDlg->Frame().Model().OnSettingsLoaded = [muscle5](TSettingsList& Rows) {
      MarkMuscle38OnlyRows(Rows, muscle5);
    };
  }
  std::string msg;
  const bool ok = LoadAppOptions(FOptionsDlg->Frame().Model(), FOptionsFile, FSavedOptionsFile, FDataType, msg);
  // The model was filled directly, without the frame, so the table must be told to read it again.
  FOptionsDlg->Frame().Reload();
  // A message does not mean failure: the load can succeed and still have something to tell the
  // user.
  if (!msg.empty()) Dialogs().ShowMessage(msg);
  FOptionsDlg->OnRestoreDefaults = [this](TSnTokenCode T) { return ResetDefaultOptions(T); };
  FOptionsDlg->SizeFormToFitOptions();
  return ok;
}

// Loads FOptionsFile, the shipped definitions, and leaves the saved copy on disk as it is.
// ChooseFiles runs again because the path depends on the data type; it throws when that file is
// missing.
bool TApplinkOptionsManager::ResetDefaultOptions(TSnTokenCode DataType) {
  FDataType = DataType;
  ChooseFiles(FProgram);
  const bool ok = FOptionsDlg->LoadJSON(FOptionsFile, FDataType);
  FOptionsDlg->SizeFormToFitOptions();
  return ok;
}

// Call after Setup: the MUSCLE help context depends on FDataType, 2029 for protein and 2028
// otherwise.
void TApplinkOptionsManager::ApplyCaption(TAppOptionsProgram Program) {
  switch (Program) {
    case TAppOptionsProgram::Muscle:
      FOptionsDlg->setWindowTitle(QStringLiteral("MUSCLE Alignment Options"));
      FOptionsDlg->SetHelpContext(FDataType == snProtein ? 2029 : 2028);
      // Clears the section, since one left from ClustalW would be joined to the MUSCLE page.
      FOptionsDlg->SetHelpSection({});
      break;
    case TAppOptionsProgram::Clustal:
      FOptionsDlg->setWindowTitle(QStringLiteral("ClustalW Alignment Options"));
      FOptionsDlg->SetHelpContext(2025);
      // The page opens on the dialog of the Alignment Explorer; the grid has its own section.
      FOptionsDlg->SetHelpSection("clustalw-alignment-options");
      break;
    case TAppOptionsProgram::IQTree:
      FOptionsDlg->setWindowTitle(QStringLiteral("IQ-TREE2 Specific Options"));
      break;
  }
}

// Repeats the dialog while it answers Retry: answers 4, 4, 1 show it three times and return mrOk.
// Any other answer, such as 0 from a closed window, becomes mrCancel.
int TApplinkOptionsManager::Show(TAppOptionsProgram Program) {
  if (!Setup(Program)) throw EZovaError(SetupFailure(Program));
  ApplyCaption(Program);
  // Developer defaults count as an OK without showing the dialog, and this early return also skips
  // saving the MUSCLE settings.
  if (IsDeveloperDefaultOptions && Program != TAppOptionsProgram::IQTree) return mrOk;
  int result = ShowDialogHook()(*FOptionsDlg);
  while (result == DialogResultRetry) result = ShowDialogHook()(*FOptionsDlg);
  if (result != mrOk) result = mrCancel;
  if (Program == TAppOptionsProgram::Muscle && result == mrOk) SaveMuscleSettings();
  return result;
}

void TApplinkOptionsManager::SaveMuscleSettings() {
  // Nothing to save once the dialog was handed over or before a file was chosen.
  if (!FOptionsDlg || FSavedOptionsFile.empty()) return;
  SaveFileReplacing(FSavedOptionsFile, FOptionsDlg->GetJSONString() + '\n');
}

// The process types tell the model which analysis the lines are for. Needs the dialog to be loaded
// and still held here.
bool TApplinkOptionsManager::GetMuscleZaoStrings(TStringList& List) {
  TProcessPack pack;
  pack.AddProcessType(ppAlign);
  pack.AddProcessType(ppMuscle);
  return FOptionsDlg->GetZaoStrings(List, pack);
}

bool TApplinkOptionsManager::GetClustalZaoStrings(TStringList& List) {
  TProcessPack pack;
  pack.AddProcessType(ppAlign);
  pack.AddProcessType(ppClustalW);
  return FOptionsDlg->GetZaoStrings(List, pack);
}

// Cancelling the options, the file choice or the overwrite question returns before anything is
// written to the chosen file.
void TApplinkOptionsManager::GetZaoSettings(TAppOptionsProgram Program, TSnTokenCode DataType) {
  try {
    FDataType = DataType;
    if (Show(Program) != mrOk) return;
    TStringList lines;
    if (Program == TAppOptionsProgram::Muscle)
      GetMuscleZaoStrings(lines);
    else
      GetClustalZaoStrings(lines);
    TFileDialogOptions o;
    o.Filter = "ZOVA Analysis Options file|*.zao";
    o.DefaultExt = "zao";
    o.InitialDir = std::filesystem::current_path().string();
    o.FileName = DefaultZaoFileName(Program, DataType);
    const std::string file = FileDialogs().SaveFileName(o);
    if (file.empty()) return;
    if (RegularFileExists(file) &&
        Dialogs().MessageDlg("The specified file already exists.\nAre you sure you want to overwrite it?",
                             TMsgDlgType::mtConfirmation, {mbOK, mbCancel}, 0) != mrOk)
      return;
    lines.SaveToFile(file);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgErrorPrefix) + UserErrorText(e));
  }
}

// On cancel or on an error while showing the options, List is left untouched and the result is
// false.
bool TApplinkOptionsManager::GetMuscleSettings(TStringList& List, TSnTokenCode DataType) {
  try {
    FDataType = DataType;
    if (ShowMuscleOptions() != mrOk) return false;
    FOptionsDlg->GetCmdArgs(List);
    return true;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgErrorPrefix) + UserErrorText(e));
    return false;
  }
}

bool TApplinkOptionsManager::GetIQTree(TStringList& List, TSnTokenCode DataType, bool Server) {
  try {
    FDataType = DataType;
    // Without this a word from an earlier call would override the DataType given now.
    DataTypeString.clear();
    if (ShowIQTreeOptions() != mrOk) return false;
    if (Server)
      FOptionsDlg->GetCmdArgs(List);
    else
      FOptionsDlg->GetShortCmdArgs(List);
    return true;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgErrorPrefix) + UserErrorText(e));
    return false;
  }
}

std::unique_ptr<TAppOptions> TApplinkOptionsManager::GetMuscleOptionsDlg(TSnTokenCode DataType) {
  FDataType = DataType;
  if (!SetupMuscleOptions()) throw EZovaError(SetupFailure(TAppOptionsProgram::Muscle));
  ApplyCaption(TAppOptionsProgram::Muscle);
  // The move leaves FOptionsDlg null, so a second request on this manager ends in the exception at
  // the top of Setup. Errors here reach the caller, unlike in GetMuscleSettings.
  return std::move(FOptionsDlg);
}

std::unique_ptr<TAppOptions> TApplinkOptionsManager::GetClustalOptionsDlg(TSnTokenCode DataType) {
  FDataType = DataType;
  if (!SetupClustalOptions()) throw EZovaError(SetupFailure(TAppOptionsProgram::Clustal));
  return std::move(FOptionsDlg);
}

// Builds a separate frame and does not touch FOptionsDlg, so it works after the dialog was handed
// over. The callback and input file name go into the model before the load.
std::unique_ptr<TOptionsGridFrame> TApplinkOptionsManager::GetIQTreeOptionsFrame(const std::string& Word,
                                                                                  TAppSettingsLoadedProc Loaded,
                                                                                  const std::string& InputFileName) {
  DataTypeString = Word;
  if (!GetIQTreeOptionsFiles()) throw EZovaError("Application Error: missing IQ-TREE2 settings files");
  auto frame = std::make_unique<TOptionsGridFrame>();
  frame->Model().OnSettingsLoaded = std::move(Loaded);
  frame->Model().InputFileName = InputFileName;
  std::string msg;
  const bool ok = LoadAppOptions(frame->Model(), FOptionsFile, FSavedOptionsFile, FDataType, msg);
  frame->Reload();
  // On failure the message travels in the exception; after a successful load it is just shown.
  if (!ok) throw EZovaError(msg);
  if (!msg.empty()) Dialogs().ShowMessage(msg);
  return frame;
}

}  // namespace zova
