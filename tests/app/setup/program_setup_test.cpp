// The set-up of the running program (the application, the services main()
// installs, then the main window's own): every window and engine that a
// lower module reaches through a hook is installed, so no command meets a
// default that only says it was left out. The Alignment Explorer's Edit
// Sequencer File opens the example trace in the viewer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <fstream>

#include "alignment/align_grid.h"
#include "alignment/alignment_file_opener.h"
#include "alignment/handoff.h"
#include "alignment/ui/align_edit_main_form.h"
#include "analysis/divizezo_wizard.h"
#include "analysis/tree_input_editor.h"
#include "app/main_window_fixture.h"
#include "app/shell/example_files.h"
#include "common/private_files.h"
#include "data/sequence.h"
#include "explorers/sequence/seq_explorer_core.h"
#include "launch/strell_launcher.h"
#include "mlanalysis/ep_thread.h"
#include "traces/ui/trace_edit_form.h"

namespace zova {
namespace {

class ProgramSetUp : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    StartApplication("setup");
    InstallProgramServices();
  }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("zova_setup_" + std::to_string(getpid()));
    FForm->InstallBrowserServices();
  }
  void TearDown() override {
    if (TAlignEditMainForm* f = AlignEditMainForm()) {
      f->AlignGrid1->MarkSaved();
      f->CheckSaveChanges();
      QTRY_VERIFY(AlignEditMainForm() == nullptr);
    }
    for (QWidget* top : QApplication::topLevelWidgets())
      if (qobject_cast<TTraceEditForm*>(top)) top->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CloseMainWindow();
  }
};

// Whether Set (an installer returning the previous hook) had something
// installed; it is put back at once.
template <typename T>
bool Installed(T (*Set)(T)) {
  T previous = Set(T{});
  const bool installed = static_cast<bool>(previous);
  Set(std::move(previous));
  return installed;
}

TEST_F(ProgramSetUp, InstallsEveryHookedWindowAndEngine) {
  const std::vector<std::pair<const char*, bool>> hooks = {
      {"Alignment Explorer window", Installed(&SetAlignmentExplorerOpener)},
      {"trace viewer of the Alignment Explorer", Installed(&SetTraceEditorOpener)},
      {"aligner of a Strell query", Installed(&SetStrellAligner)},
      {"time tree of the EP calculation", Installed(&SetEpTimeTreeMaker)},
      {"dates in sequence names", Installed(&SetTipDateParser)},
      {"time-tree wizard", Installed(&SetDiviZezoWizardFactory)},
      {"topology editor", Installed(&SetTreeInputEditorFactory)},
  };
  for (const auto& [name, installed] : hooks) EXPECT_TRUE(installed) << name;
  // The installed factories make their windows.
  EXPECT_NE(DiviZezoWizardFactory().CreateWizard(dtdoVelocronBLens), nullptr);
  EXPECT_NE(CreateTreeInputEditor(), nullptr);
  EXPECT_TRUE(FDialogs.Shown().empty());
}

TEST_F(ProgramSetUp, EditSequencerFileOpensTheRowsTraceInTheViewer) {
  test::TTempDir dir;
  const std::string fasta = dir / "two.fas";
  std::ofstream(fasta) << ">one\nACGTACGTAC\n>two\nACGTTCGTAC\n";
  ASSERT_TRUE(AlignmentExplorerOpener().ShowAlignmentFromFile(fasta));
  TAlignEditMainForm* f = AlignEditMainForm();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([f] { return f->AlignGrid1->GetNoOfSeqs() == 2; }, 5000));
  const std::string abi = GetPrivateFile(TExampleFiles::ResExampleFileName("ABI01.abi"), false);
  TSequence* row = f->AlignGrid1->GetSequence(1);
  ASSERT_NE(row, nullptr);
  row->TraceFileName = abi;
  f->AlignGrid1->SelectSequenceAt(1);
  f->Act(TAlignAct::ActionTraceEdit)->trigger();
  auto* viewer = WaitForWindow<TTraceEditForm>(5000);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetNoOfBases(), 240);
  EXPECT_EQ(row->TraceFileName, viewer->ShownFile());
  for (const TRecordedDialog& d : FDialogs.Shown()) ADD_FAILURE() << d.Msg;
}

}  // namespace
}  // namespace zova
