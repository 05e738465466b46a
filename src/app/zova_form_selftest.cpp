// TZovaForm: the self tests of the session formats. Each test writes a
// session from a shipped example and reads it back with the normal reader
// before the next starts; the run ends with 0 only when every read-back has
// succeeded, and a watchdog ends a run that never finishes with 500.
#include <QApplication>
#include <QTimer>
#include <memory>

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
#include "trees/tree_list.h"

namespace zova {

namespace {

std::string ShippedExample(const char* Name) { return GetPrivateFile(TExampleFiles::ResExampleFileName(Name), false); }

// Nobody answers a message box in a self-test run: messages are recorded,
// and an error or warning among them fails the test that caused it.
void RaiseOnComplaint(TRecordingDialogs& Dialogs) {
  for (const TRecordedDialog& d : Dialogs.Shown()) {
    const bool complaint = d.Kind == TRecordedDialog::TKind::Message ||
                           (d.Kind == TRecordedDialog::TKind::MessageDlg &&
                            (d.DlgType == TMsgDlgType::mtError || d.DlgType == TMsgDlgType::mtWarning));
    if (complaint) {
      Dialogs.Clear();
      throw EZovaError(d.Msg);
    }
  }
  Dialogs.Clear();
}

}  // namespace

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
  const std::string tree = ShippedExample(SessionTestTreeExample);
  const std::vector<TSessionFileTest> tests = {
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
      {"ztsx",
       [tree, &dialogs] {
         auto list = std::make_unique<TTreeList>();
         if (!list->ImportFromNewickFile(tree)) throw EZovaError("session test failed - could not read " + tree);
         ITreeViewWindow* window = ShowTreeFromTreeList(std::move(list), tree);
         if (!window) throw EZovaError("tree session file testing failed");
         TTreeDisplaySetup setup;
         bool ok = false;
         try {
           ok = setup.DoSessionTest(*window);
         } catch (...) {
           window->SetFormIsClosing(true);
           window->Release();
           throw;
         }
         window->SetFormIsClosing(true);
         window->Release();
         RaiseOnComplaint(dialogs);
         if (!ok) throw EZovaError("tree session file testing failed");
       }},
  };
  const int32_t status = zova::RunSessionFileTests({data, tree}, tests, log);
  watchdog->stop();
  // After a time-out the run has already ended with the failure status.
  if (!*timedOut) QApplication::exit(status);
}

}  // namespace zova
