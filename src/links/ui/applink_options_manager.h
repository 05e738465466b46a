#pragma once
// The one place that knows which option-definition file belongs to a request
// for MUSCLE, ClustalW or IQ-TREE 2 options: it prefers the user's saved
// copy over the shipped file (a saved copy that cannot be read gives the
// defaults and a message), shows the options dialog with the right caption,
// restores the shipped defaults on request and keeps the user's MUSCLE
// choices. User-interface thread.

#include <functional>
#include <memory>
#include <string>

#include "common/string_list.h"
#include "common/token_codes.h"
#include "links/app_options_files.h"
#include "links/options_grid_model.h"

namespace zova {

class TAppOptions;
class TOptionsGridFrame;

class TApplinkOptionsManager {
 public:
  TApplinkOptionsManager();
  ~TApplinkOptionsManager();
  TApplinkOptionsManager(const TApplinkOptionsManager&) = delete;
  TApplinkOptionsManager& operator=(const TApplinkOptionsManager&) = delete;

  void SetIsDeveloperDefaultOptions(bool Value) { IsDeveloperDefaultOptions = Value; }
  bool IsDeveloperDefaultOptions = false;
  bool IsModelSelection = false;
  bool IsTreeInference = false;
  std::string DataTypeString;

  bool SetupMuscleOptions() { return Setup(TAppOptionsProgram::Muscle); }
  bool SetupClustalOptions() { return Setup(TAppOptionsProgram::Clustal); }
  bool SetupIQTreeOptions() { return Setup(TAppOptionsProgram::IQTree); }
  // Chooses the IQ-TREE files from DataTypeString and the two flags; raises
  // the missing-file message when the shipped file is not there.
  bool GetIQTreeOptionsFiles();

  int ShowMuscleOptions() { return Show(TAppOptionsProgram::Muscle); }
  int ShowClustalOptions() { return Show(TAppOptionsProgram::Clustal); }
  int ShowIQTreeOptions() { return Show(TAppOptionsProgram::IQTree); }

  bool ResetDefaultOptions(TSnTokenCode DataType);

  // Shows the options and saves them as an analysis-options file the user
  // names. Errors are shown, never raised.
  void GetMuscleZaoSettings(TSnTokenCode DataType) { GetZaoSettings(TAppOptionsProgram::Muscle, DataType); }
  void GetClustalZaoSettings(TSnTokenCode DataType) { GetZaoSettings(TAppOptionsProgram::Clustal, DataType); }
  bool GetMuscleZaoStrings(TStringList& List);
  bool GetClustalZaoStrings(TStringList& List);
  // On OK: the long-flag arguments of the grid.
  bool GetMuscleSettings(TStringList& List, TSnTokenCode DataType);
  bool GetServerIQTreeSettings(TStringList& List, TSnTokenCode DataType) { return GetIQTree(List, DataType, true); }
  bool GetLocalIQTreeSettings(TStringList& List, TSnTokenCode DataType) { return GetIQTree(List, DataType, false); }
  void SaveMuscleSettings();
  // The prepared dialog, which the caller owns from then on.
  std::unique_ptr<TAppOptions> GetMuscleOptionsDlg(TSnTokenCode DataType);
  std::unique_ptr<TAppOptions> GetClustalOptionsDlg(TSnTokenCode DataType);
  // A new grid loaded with the IQ-TREE file for the word ("DNA", "AA",
  // "CODON") and the analysis flags; Loaded adjusts its rows.
  std::unique_ptr<TOptionsGridFrame> GetIQTreeOptionsFrame(const std::string& Word, TAppSettingsLoadedProc Loaded,
                                                           const std::string& InputFileName = {});

  TSnTokenCode DataType() const { return FDataType; }
  void SetDataType(TSnTokenCode Value) { FDataType = Value; }
  const std::string& OptionsFile() const { return FOptionsFile; }
  const std::string& SavedOptionsFile() const { return FSavedOptionsFile; }
  TAppOptions* Dialog() const { return FOptionsDlg.get(); }

  // How a dialog is shown (tests answer instead of a person).
  static std::function<int(TAppOptions&)>& ShowDialogHook();

 private:
  bool Setup(TAppOptionsProgram Program);
  int Show(TAppOptionsProgram Program);
  void ChooseFiles(TAppOptionsProgram Program);
  void GetZaoSettings(TAppOptionsProgram Program, TSnTokenCode DataType);
  bool GetIQTree(TStringList& List, TSnTokenCode DataType, bool Server);
  void ApplyCaption(TAppOptionsProgram Program);

  TSnTokenCode FDataType = snNoToken;
  TAppOptionsProgram FProgram = TAppOptionsProgram::Muscle;
  std::string FOptionsFile;
  std::string FSavedOptionsFile;
  std::unique_ptr<TAppOptions> FOptionsDlg;
};

}  // namespace zova
