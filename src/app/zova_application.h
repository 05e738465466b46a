#pragma once
// The application object: title "ZOVA12", the platform interfaces installed
// over Qt, and one place where an exception escaping an event handler is
// shown instead of ending the program.

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class TQtDialogs;
class TQtMainThread;
class TQtInputOptionsPrompt;
class TSeqExplorerInstallHost;
class TQtDisplayInfo;
class TQtDocumentOpener;
class TBrowserResultDisplay;
class TQtFileDialogs;

class TZovaApplication : public QApplication {
  Q_OBJECT
 public:
  TZovaApplication(int& argc, char** argv);
  ~TZovaApplication() override;
  bool notify(QObject* Receiver, QEvent* Event) override;

  // Shows "ZOVA application error: " followed by the message.
  static void ShowApplicationError(const std::string& Msg);

 private:
  std::unique_ptr<TQtDialogs> FDialogs;
  std::unique_ptr<TQtMainThread> FMainThread;
  std::unique_ptr<TQtInputOptionsPrompt> FInputOptionsPrompt;
  std::unique_ptr<TSeqExplorerInstallHost> FSeqDataInstallHost;
  std::unique_ptr<TQtDisplayInfo> FDisplayInfo;
  std::unique_ptr<TQtDocumentOpener> FDocumentOpener;
  std::unique_ptr<TBrowserResultDisplay> FResultDisplay;
  std::unique_ptr<TQtFileDialogs> FFileDialogs;
};

// What the program installs once the application exists and before its
// main window: the progress windows, the analyses with their launchers and
// engines, and the result display. The main window adds its own services
// (TZovaForm::InstallBrowserServices) when RunZova makes it.
void InstallProgramServices();

// The program's arguments without its name and Qt's own options; the file
// argument made absolute.
std::vector<std::string> ProgramArguments();
// Hands the arguments to a running copy (and returns 0), or creates the main
// window and the long-lived dialogs, enters the event loop and returns its
// exit code.
int RunZova(TZovaApplication& App);

}  // namespace zova
