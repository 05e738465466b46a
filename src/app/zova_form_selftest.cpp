// TZovaForm: the self tests of the session formats (alignment, data and,
// from the likelihood command's tree, tree sessions). Each test writes a
// session from a shipped example and reads it back with the normal reader
// before the next starts; the run ends with 0 only when every read-back has
// succeeded, and a watchdog ends a run that never finishes with 500.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <optional>

#include "alignment/ui/align_edit_main_form.h"
#include "app/shell/example_files.h"
#include "app/shell/session_self_tests.h"
#include "app/zova_form.h"
#include "common/errors.h"
#include "common/private_files.h"
#include "common/zova_switches.h"
#include "data/data_session.h"
#include "data/input_seq_data.h"
#include "platform/recording_dialogs.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/tree_view_window.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

std::string ShippedExample(const char* Name) { return GetPrivateFile(TExampleFiles::ResExampleFileName(Name), false); }

// The tree test's Tree Explorers, once its analysis has shown one.
std::vector<TTreeViewForm*> TreeExplorers() {
  std::vector<TTreeViewForm*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w)) found.push_back(t);
  return found;
}

// Nobody answers a message box in a self-test run: messages are recorded,
// and an error or warning among them (the first one shown is returned here)
// fails the test that caused it.
std::optional<std::string> Complaint(const TRecordingDialogs& Dialogs) {
  for (const TRecordedDialog& d : Dialogs.Shown()) {
    const bool complaint = d.Kind == TRecordedDialog::TKind::Message ||
                           (d.Kind == TRecordedDialog::TKind::MessageDlg &&
                            (d.DlgType == TMsgDlgType::mtError || d.DlgType == TMsgDlgType::mtWarning));
    if (complaint) return d.Msg;
  }
  return std::nullopt;
}

void RaiseOnComplaint(TRecordingDialogs& Dialogs) {
  const std::optional<std::string> msg = Complaint(Dialogs);
  Dialogs.Clear();
  if (msg) throw EZovaError(*msg);
}

// How long the tree test waits for its analysis (the watchdog ends the run later).
constexpr int TreeTestWaitMs = 240 * 1000;

}  // namespace

void TZovaForm::RunZasxFileTest(const std::string& Data, TRecordingDialogs& Dialogs) {
  TAlignEditMainForm* explorer = FindAlignmentEditorWindow(false);
  if (!explorer) throw EZovaError("session test failed - the Alignment Explorer could not be created");
  // The explorer goes with the test, whatever happens.
  struct TCloseExplorer {
    ~TCloseExplorer() {
      if (TAlignEditMainForm* w = AlignEditMainForm()) delete w;
    }
  } closeExplorer;
  const bool opened = explorer->OpenFile(Data);
  RaiseOnComplaint(Dialogs);
  const int32_t sequences = explorer->NumSequences();
  if (!opened || sequences == 0) throw EZovaError("session test failed - could not read " + Data);
  const TSessionTestTempFile session(".zasx");
  explorer->AskFile = [&session](const std::string&, const std::string&, const std::string&, bool) {
    return session.Name();
  };
  const bool saved = explorer->SaveSession(true);
  explorer->AskFile = nullptr;
  RaiseOnComplaint(Dialogs);
  if (!saved) throw EZovaError("session test failed for zasx file: " + session.Name());
  TAlignEditMainForm* reread = ShowAlignmentFromFile(session.Name());
  RaiseOnComplaint(Dialogs);
  if (!reread || reread->NumSequences() != sequences)
    throw EZovaError("session test failed for zasx file: " + session.Name());
}

void TZovaForm::RunZtsxFileTest(const std::string& Data, TRecordingDialogs& Dialogs) {
  const bool opened = OpenAsActiveData(Data, false, {});
  RaiseOnComplaint(Dialogs);
  if (!opened || !D_InputSeqData) throw EZovaError("session test failed - could not read " + Data);
  // The maximum-likelihood command with its default options; showing its
  // tree writes the tree session and reads it back in the Tree Explorer.
  const size_t before = TreeExplorers().size();
  RunAnalysisCommand("ConstructMLTreeAction", nullptr);
  QEventLoop wait;
  QTimer poll;
  QElapsedTimer waited;
  waited.start();
  bool shown = false;
  auto done = [&] {
    shown = TreeExplorers().size() > before;
    return shown || Complaint(Dialogs).has_value() || waited.elapsed() > TreeTestWaitMs;
  };
  connect(&poll, &QTimer::timeout, &wait, [&] {
    if (done()) wait.quit();
  });
  poll.start(50);
  if (!done()) wait.exec();
  poll.stop();
  // Let a completion handler still queued finish before the windows go.
  QCoreApplication::processEvents();
  const std::vector<TTreeViewForm*> windows = TreeExplorers();
  for (size_t i = before; i < windows.size(); ++i) {
    windows[i]->SetFormIsClosing(true);
    windows[i]->Release();
  }
  ClearData();
  RaiseOnComplaint(Dialogs);
  if (!shown) throw EZovaError("tree session file testing failed");
}

void TZovaForm::RunSessionFileTests() {
  IsSessionTest = true;
  IsLegacySessionTest = false;
  std::string log;
  try {
    log = SessionTestLogFile();
  } catch (const std::exception&) {
    QApplication::exit(SessionTestsFailedExitCode);
    return;
  }
  // A question left open or a reader that never returns must not keep CI waiting.
  auto* watchdog = new QTimer(this);
  watchdog->setSingleShot(true);
  auto timedOut = std::make_shared<bool>(false);
  connect(watchdog, &QTimer::timeout, this, [log, timedOut] {
    *timedOut = true;
    try {
      zova::AppendSessionLog(log, NewSessionTestsFailureLine(Now(), "the session tests did not finish in time"));
    } catch (...) {
    }
    QApplication::exit(SessionTestsFailedExitCode);
  });
  watchdog->start(SessionTestTimeoutSeconds * 1000);

  TScopedRecordingDialogs dialogs;
  const std::string data = ShippedExample(SessionTestDataExample);
  const std::vector<TSessionFileTest> tests = {
      {"zasx", [this, data, &dialogs] { RunZasxFileTest(data, dialogs); }},
      {"zdsx",
       [this, data, &dialogs] {
         const bool opened = OpenAsActiveData(data, false, {});
         RaiseOnComplaint(dialogs);
         if (!opened || !D_InputSeqData) throw EZovaError("session test failed - could not read " + data);
         const TSessionTestTempFile session(".zdsx");
         if (!zova::SaveSession(*D_InputSeqData, session.Name()))
           throw EZovaError("session test failed for zdsx file: " + session.Name());
         const int32_t taxa = D_InputSeqData->GetNoOfTaxa(), sites = D_InputSeqData->GetNoOfSites();
         ClearData();
         const bool read = OpenAsActiveData(session.Name(), false, {});
         RaiseOnComplaint(dialogs);
         const bool same =
             read && D_InputSeqData && D_InputSeqData->GetNoOfTaxa() == taxa && D_InputSeqData->GetNoOfSites() == sites;
         ClearData();
         if (!same) throw EZovaError("session test failed for zdsx file: " + session.Name());
       }},
      {"ztsx", [this, data, &dialogs] { RunZtsxFileTest(data, dialogs); }},
  };
  const int32_t status = zova::RunSessionFileTests({data}, tests, log);
  watchdog->stop();
  // After a time-out the run has already ended with the failure status.
  if (!*timedOut) QApplication::exit(status);
}

}  // namespace zova
