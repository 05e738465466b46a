#include "app/zova_application.h"

#include <exception>

#include "app/zova_form.h"
#include "common/zova_thread.h"
#include "data/input_seq_data.h"
#include "formats/input_options_prompt.h"
#include "formats/install_seq_data.h"
#include "formats/ui/input_data_options_dlg.h"
#include "formats/ui/qt_seq_data_install_host.h"
#include "platform/dialogs.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_main_thread.h"

#include "parsimony/ui/evo_paths_dlg.h"

namespace zova {

TZovaApplication::TZovaApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      FDialogs(std::make_unique<TQtDialogs>()),
      FMainThread(std::make_unique<TQtMainThread>()),
      FInputOptionsPrompt(std::make_unique<TQtInputOptionsPrompt>()),
      FSeqDataInstallHost(std::make_unique<TQtSeqDataInstallHost>()) {
  setApplicationName(QStringLiteral("ZOVA12"));
  setApplicationDisplayName(QStringLiteral("ZOVA12"));
  SetDialogs(FDialogs.get());
  SetMainThread(FMainThread.get());
  SetInputOptionsPrompt(FInputOptionsPrompt.get());
  SetSeqDataInstallHost(FSeqDataInstallHost.get());
  InstallQtParsimDialogs();
  // Thread-count defaults of some analyses depend on the kind of active data.
  SetActiveDataIsAminoOrCodingHook(
      [] { return D_InputSeqData && (D_InputSeqData->GetIsAmino() || D_InputSeqData->GetIsCoding()); });
}

TZovaApplication::~TZovaApplication() {
  if (&Dialogs() == FDialogs.get()) SetDialogs(nullptr);
  if (&MainThread() == FMainThread.get()) SetMainThread(nullptr);
  if (&InputOptionsPrompt() == FInputOptionsPrompt.get()) SetInputOptionsPrompt(nullptr);
  if (&SeqDataInstallHost() == FSeqDataInstallHost.get()) SetSeqDataInstallHost(nullptr);
}

void TZovaApplication::ShowApplicationError(const std::string& Msg) {
  Dialogs().MessageDlg("ZOVA application error: " + Msg, TMsgDlgType::mtError, {mbOK}, 0);
}

bool TZovaApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const std::exception& e) {
    ShowApplicationError(e.what());
  } catch (...) {
    ShowApplicationError("unknown exception");
  }
  return false;
}

int RunZova(TZovaApplication& App) {
  try {
    TZovaForm form;
    form.show();
    return App.exec();
  } catch (const std::exception& e) {
    TZovaApplication::ShowApplicationError(e.what());
  } catch (...) {
    TZovaApplication::ShowApplicationError("unknown exception");
  }
  return 1;
}

}  // namespace zova
