// TZovaForm: the run modes, the prototype data and the enabling of the
// commands by data type and mode.
#include <QAction>
#include <QLabel>
#include <QToolButton>

#include "app/proto_data_type_dlg.h"
#include "app/shell/menu_enabling.h"
#include "app/zova_form.h"
#include "common/error_handling.h"
#include "common/private_files.h"
#include "common/zova_switches.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"

namespace zova {

void TZovaForm::SetRunMode(TZovaRunMode Mode) {
  // Leaving the workflow mode brings back the data it set aside.
  if (Mode == zrmGui && FWorkflowSession && !EndWorkflowSession()) return;
  if (ZovaRunMode == zrmGui && Mode == zrmPrototyper && HasActiveData()) {
    if (Dialogs().MessageDlg("Switching to prototyper mode will require that the active data file be closed. Close "
                             "the current active data file?",
                             TMsgDlgType::mtConfirmation, {mbYes, mbCancel}, 0) != mrYes)
      return;
    CloseDataActionExecute();
    // A pending save question keeps the data until it is answered.
    if (HasActiveData()) return;
  }
  ZovaRunMode = Mode;
  if (Mode == zrmGui) {
    if (IsPrototyper && HasActiveData()) CloseDataActionExecute();
    IsPrototyper = false;
  } else {
    TProtoDataTypeDlg* dlg = ProtoDataTypeDlg;
    std::unique_ptr<TProtoDataTypeDlg> own;
    if (!dlg) {
      own = std::make_unique<TProtoDataTypeDlg>(this);
      dlg = own.get();
    }
    int answer = QDialog::Rejected;
    // Gone with this window while it waited: nothing more to set.
    if (!RunCommandDialog(dlg, &answer)) return;
    if (answer == QDialog::Accepted) {
      if (Mode == zrmWorkflow) BeginWorkflowSession();
      if (FDataType == snTree) FDataType = snNoToken;
      IsPrototyper = true;
      SetProtoDataType(dlg->ItemIndex());
    } else {
      if (Mode == zrmWorkflow)
        Dialogs().ShowMessage(
            "Please click the \"Prototype\" button and select an input data type to work with. Otherwise, the "
            "Skeinry system will not work optimally");
      if (IsPrototyper && HasActiveData()) CloseDataActionExecute();
      IsPrototyper = false;
      // No data type, no prototyper: the program is in its analyze mode, and
      // the options dialogs show their Ok again.
      ZovaRunMode = zrmGui;
    }
  }
  EnableMenusForActiveDataType();
  EnableMenusForRunMode();
  UpdateDataInfo();
  if (Mode == zrmWorkflow && IsPrototyper) OpenWorkflowEditor();
}

void TZovaForm::SetProtoDataType(int32_t Index) {
  if (const TProtoDataType* type = ProtoDataTypeAt(Index)) {
    if (*type->TemplateFile) {
      try {
        OpenFile(GetPrivateFile(type->TemplateFile, true), ".zov", TOpenFrom::OOther);
      } catch (const std::exception& e) {
        Dialogs().MessageDlg(std::string("Oh no! An error has occurred: ") + UserErrorText(e), TMsgDlgType::mtError,
                             {mbOK}, 0);
      }
    }
    FDataType = type->DataType;
    if (type->Coding) FProtoCoding = *type->Coding;
    if (FStatusPanel1) FStatusPanel1->setText(QString::fromLatin1(type->StatusText));
  }
  EnableMenusForActiveDataType();
  UpdateDataInfo();
}

void TZovaForm::EnableMenusForActiveDataType() {
  TMenuEnablingState state;
  state.DataType = FDataType;
  state.IsPrototyper = IsPrototyper;
  state.ProtoCoding = FProtoCoding;
  state.IsDeveloper = IsDeveloper;
  state.IQTreeEnabled = IQTreeEnabled;
  state.QuorvelEnabled = FQuorvelEnabled;
  for (const TActionEnabling& e : zova::EnableMenusForActiveDataType(state)) {
    QAction* a = Action(e.Action);
    if (!a) continue;
    a->setEnabled(e.Enabled);
    if (e.Visible) a->setVisible(*e.Visible);
  }
  // Large data keep the composition statistics off.
  if (FExplorersDisabled) SetExplorersDisabledForLargeData(true);
  // The panel names the prototype's data type; once real data (or none) is
  // in use it would name the wrong kind.
  if (!IsPrototyper && FStatusPanel1) FStatusPanel1->clear();
}

void TZovaForm::EnableMenusForRunMode() {
  for (const TActionEnabling& e : zova::EnableMenusForRunMode(IsPrototyper))
    if (auto* b = findChild<QToolButton*>(QString::fromStdString(e.Action))) b->setEnabled(e.Enabled);
  if (QAction* a = Action("AnalyzeBtn")) {
    a->setCheckable(true);
    a->setChecked(!IsPrototyper);
  }
  if (QAction* a = Action("PrototypeBtn")) {
    a->setCheckable(true);
    a->setChecked(IsPrototyper);
  }
  // The developer settings may have switched IQ-TREE on or off.
  if (FIQTreeBtnAction) {
    FIQTreeBtnAction->setVisible(IQTreeEnabled);
    FIQTreeBtnAction->setEnabled(IQTreeEnabled);
  }
}

}  // namespace zova
