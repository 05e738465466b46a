// The trace editor window offscreen: opening, scales, closing questions,
// search enabling, saving, the picture and printing.

#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <cstdlib>
#include <fstream>

#include "independent_readers.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/qt_dialogs.h"
#include "scratch_dir.h"
#include "traces/ui/trace_edit_form.h"
#include "traces/ui/trace_edit_widget.h"
#include "when_modal.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

// A read of 200 bases "ACGT..." over 2000 samples, a peak of 100 under each.
std::string WriteRead(const test::TTempDir& Dir, const std::string& Name) {
  TTraceData D;
  // The sizes come first, because the loop writes through indexes into arrays that must already be
  // long enough.
  D.SetWidth(2000);
  D.SetNoOfBases(200);
  for (int I = 0; I < 200; ++I) {
    D.Bases[I] = "ACGT"[I % 4];
    D.PeakPositions[I] = 5 + 10 * I;
    // Each peak falls from 100 to 20 over four samples on both sides. The outermost samples
    // written are 1 and 1999, so the loop stays inside the 2000.
    for (int K = -4; K <= 4; ++K) D.Traces[I % 4][5 + 10 * I + K] = static_cast<int16_t>(100 - 20 * std::abs(K));
  }
  // One past the last base: nothing is masked at the right.
  D.RightMask = 201;
  const std::string Path = Dir / Name;
  D.SaveToFile(Path);
  return Path;
}

// Puts itself in place as the program's file dialogs for as long as it lives. The destructor must
// put the old ones back, or the program would keep a pointer to an object that is gone.
struct TScopedFileDialogs : TRecordingFileDialogs {
  TScopedFileDialogs() { FOld = SetFileDialogs(this); }
  ~TScopedFileDialogs() { SetFileDialogs(FOld); }
  // What was installed before; not owned, only handed back.
  IFileDialogs* FOld;
};

// Hidden windows are found too, so an empty list means that no editor exists, not just that none
// is visible.
QList<TTraceEditForm*> OpenWindows() {
  QList<TTraceEditForm*> Found;
  for (QWidget* W : QApplication::topLevelWidgets())
    if (auto* F = qobject_cast<TTraceEditForm*>(W)) Found << F;
  return Found;
}

// Deletes the windows instead of closing them, so that edited reads raise no question. OpenWindows
// returns its own list, which the deletions do not disturb.
void CloseAll() {
  for (TTraceEditForm* F : OpenWindows()) delete F;
}

TEST(TraceWindow, OpeningThreeFilesGivesTwoNewWindowsAndLoadsTheLastHere) {
  test::TTempDir Dir;
  TScopedRecordingDialogs Dialogs;
  TScopedFileDialogs Files;
  auto* W = OpenFileInNewTraceEditorWindow(WriteRead(Dir, "first.scf"));
  ASSERT_NE(W, nullptr);
  W->show();
  EXPECT_EQ(W->windowTitle(), "TraceEditor (first.scf)");
  // A choice of several files is one answer with the paths parted by line breaks.
  Files.PushAnswer(WriteRead(Dir, "a.scf") + "\n" + WriteRead(Dir, "b.scf") + "\n" + WriteRead(Dir, "c.scf"));
  W->Action(TTraceAction::Open)->trigger();
  // The first window stays and takes c.scf, the last file chosen; a.scf and b.scf get windows of
  // their own.
  EXPECT_EQ(OpenWindows().size(), 3);
  EXPECT_EQ(W->windowTitle(), "TraceEditor (c.scf)");
  EXPECT_TRUE(Dialogs.Shown().empty());
  CloseAll();
}

TEST(TraceWindow, ANonTraceFileShowsTheMessageAndLeavesNoWindow) {
  test::TTempDir Dir;
  TScopedRecordingDialogs Dialogs;
  const std::string Path = Dir / "notes.ab1";
  std::ofstream(Path) << "not a chromatogram";
  EXPECT_EQ(OpenFileInNewTraceEditorWindow(Path), nullptr);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Invalid file format. 'notes.ab1' file could not be opened.");
  EXPECT_TRUE(OpenWindows().empty());

  // A damaged file names its problem too, and opens nothing.
  std::string Bytes = test::ReadFileBytes(WriteRead(Dir, "good.scf"));
  // The whole file has 128 + 8 * 2000 + 12 * 200 = 18528 bytes. At 300 the header is complete, so
  // the file is known as SCF, but the sections it points to are cut off.
  Bytes.resize(300);
  std::ofstream(Dir / "cut.scf", std::ios::binary) << Bytes;
  EXPECT_EQ(OpenFileInNewTraceEditorWindow(Dir / "cut.scf"), nullptr);
  EXPECT_NE(Dialogs.Shown().back().Msg.find("lies outside the file"), std::string::npos) << Dialogs.Shown().back().Msg;
  EXPECT_TRUE(OpenWindows().empty());
}

TEST(TraceWindow, TheHorizontalTrackBarScalesAroundTheCentre) {
  test::TTempDir Dir;
  auto* W = OpenFileInNewTraceEditorWindow(WriteRead(Dir, "r.scf"));
  ASSERT_NE(W, nullptr);
  W->resize(700, 320);
  W->show();
  TTraceEdit* E = W->TraceEdit();
  EXPECT_DOUBLE_EQ(E->State().HorzScale(), 1.0);
  auto* Bar = W->findChild<QSlider*>("HorzTrackBar");
  ASSERT_NE(Bar, nullptr);
  EXPECT_EQ(Bar->value(), 4);
  // Taken once, as the window keeps its size while the scale changes.
  const int Width = E->viewport()->width();
  E->SetHorzPosition(500);
  // The position is in pixels, so the middle of the view divided by the scale gives the sample
  // there. With a view 600 wide, (500 + 300) / 1 is sample 800; at scale 2 the position must
  // become about 1300 to keep it, as (1300 + 300) / 2 = 800.
  const double CentreSample = (E->HorzPosition() + Width / 2) / E->State().HorzScale();
  Bar->setValue(8);
  EXPECT_DOUBLE_EQ(E->State().HorzScale(), 2.0);
  const double After = (E->HorzPosition() + Width / 2) / E->State().HorzScale();
  // Scrolling moves in units of 10 pixels, which are 5 samples at scale 2, so the centre cannot be
  // met exactly.
  EXPECT_NEAR(After, CentreSample, 10.0 / 2);  // within a scroll unit
  auto* Vert = W->findChild<QSlider*>("VertTrackBar");
  Vert->setValue(3);
  EXPECT_DOUBLE_EQ(E->State().VertScale(), 4.0);
  CloseAll();
}

TEST(TraceWindow, ClosingAsksAfterEditsAndMasksAndCancelKeepsTheWindow) {
  test::TTempDir Dir;
  TScopedRecordingDialogs Dialogs;
  struct TCase {
    const char* What;
    // Works on the state directly, without the window's menus, so the question has to follow from
    // the state itself.
    std::function<void(TTraceEditState&)> Edit;
    bool Asks;
  };
  const TCase Cases[] = {
      {"nothing", [](TTraceEditState&) {}, false},
      {"a mask",
       [](TTraceEditState& S) {
         S.SetSelStart(3);
         S.MaskLeft();
       },
       true},
      {"a base",
       [](TTraceEditState& S) {
         S.SetSelStart(3);
         S.ChangeBase('N');
       },
       true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    // The recorder is shared by the cases, and the counts below hold for one case.
    Dialogs.Clear();
    // Becomes null when the window is deleted, which shows below that closing also destroys it.
    QPointer<TTraceEditForm> W = OpenFileInNewTraceEditorWindow(WriteRead(Dir, "r.scf"));
    W->show();
    C.Edit(W->TraceEdit()->State());
    if (C.Asks) {
      Dialogs.PushReply(mrCancel);
      // Cancel refuses the close, so the same window can be asked again. The second time the reply
      // is No, which closes it without saving.
      EXPECT_FALSE(W->close());
      ASSERT_EQ(Dialogs.Shown().size(), 1u);
      // (the question names the window's file: a quit asks several windows)
      EXPECT_EQ(Dialogs.Shown()[0].Msg, "Closing Trace Editor (r.scf). Do you wish to save the data to file?");
      EXPECT_TRUE(W->isVisible());
      Dialogs.PushReply(mrNo);
    }
    EXPECT_TRUE(W->close());
    // Closing only schedules the deletion. No event loop runs here to carry it out, so it is done
    // by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(W.isNull());
    // An edited window has asked twice, once for Cancel and once for No; an untouched one not at
    // all.
    EXPECT_EQ(Dialogs.Shown().size(), C.Asks ? 2u : 0u);
  }
}

// A quit from the main window asks each edited window in turn: the question
// is a box of the window it asks about (so that it stands over it, and the
// window with it), not of the window the user quit from, and names its file.
TEST(TraceWindow, TheCloseQuestionIsABoxOfItsWindowWhileAnotherIsActive) {
  test::TTempDir Dir;
  // Real message boxes are needed here, since the recording dialogs show no box whose parent could
  // be looked at.
  TQtDialogs Boxes;
  IUserDialogs* Previous = SetDialogs(&Boxes);
  QMainWindow Other;
  Other.setWindowTitle("main");
  Other.show();
  QPointer<TTraceEditForm> W = OpenFileInNewTraceEditorWindow(WriteRead(Dir, "asked.scf"));
  W->show();
  W->TraceEdit()->State().SetSelStart(3);
  W->TraceEdit()->State().MaskLeft();
  Other.activateWindow();
  // Activation arrives through the event loop and may take a while. Until the other window is
  // active, the box's parent would not show whether it was chosen by the window asked about or by
  // the active one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &Other; }, 10000));
  QWidget* Parent = nullptr;
  std::string Text;
  // Set up before AskForQuit, which does not return while its box is open. The callback notes
  // parent and text and then presses Cancel, which lets the call go on.
  test::TWhenModal<QMessageBox> Answer([&](QMessageBox& Box) {
    Parent = Box.parentWidget();
    Text = Box.text().toStdString();
    Box.button(QMessageBox::Cancel)->click();
  });
  const bool MayGo = W->AskForQuit();
  // Done before Boxes goes out of scope, as the program would otherwise be left with a pointer to
  // it.
  SetDialogs(Previous);
  // Shows that a box really appeared; without one, Parent and Text would just keep their starting
  // values.
  EXPECT_TRUE(Answer.Done());
  EXPECT_FALSE(MayGo);
  EXPECT_EQ(Parent, W.data());
  EXPECT_EQ(Text, "Closing Trace Editor (asked.scf). Do you wish to save the data to file?");
  // The refused quit leaves the window open and edited; deleting it asks no further question.
  delete W.data();
}

TEST(TraceWindow, SearchCommandsWaitForAQueryAndSavingRenamesTheRead) {
  test::TTempDir Dir;
  TScopedRecordingDialogs Dialogs;
  TScopedFileDialogs Files;
  auto* W = OpenFileInNewTraceEditorWindow(WriteRead(Dir, "r.scf"));
  W->show();
  EXPECT_FALSE(W->Action(TTraceAction::FindNext)->isEnabled());
  EXPECT_FALSE(W->Action(TTraceAction::FindPrev)->isEnabled());
  EXPECT_FALSE(W->Action(TTraceAction::Undo)->isEnabled());
  // The search query is answered from the same queue as the file names. Lower case matches too: in
  // ACGTACGT, GTA starts at 2 and then at 6, counted from 0.
  Files.PushAnswer("gta");
  W->Action(TTraceAction::Find)->trigger();
  EXPECT_EQ(W->TraceEdit()->State().SelStart(), 2);
  EXPECT_TRUE(W->Action(TTraceAction::FindNext)->isEnabled());
  W->Action(TTraceAction::FindNext)->trigger();
  EXPECT_EQ(W->TraceEdit()->State().SelStart(), 6);
  // TTT cannot occur in a read of repeated ACGT.
  Files.PushAnswer("ttt");
  W->Action(TTraceAction::Find)->trigger();
  ASSERT_FALSE(Dialogs.Shown().empty());
  EXPECT_EQ(Dialogs.Shown().back().Msg, "The query sequence was not found.");

  // The state is changed behind the window's back, so UpdateActions has to be called before the
  // Undo command reflects it. Repeated ACGT is its own reverse complement, so the letters stay the
  // same, yet there is a step to undo.
  W->TraceEdit()->State().ReverseComplement();
  W->UpdateActions();
  EXPECT_TRUE(W->Action(TTraceAction::Undo)->isEnabled());
  Files.PushAnswer(Dir / "sample.scf");
  W->Action(TTraceAction::Save)->trigger();
  EXPECT_EQ(W->windowTitle(), "TraceEdit (sample.scf)");
  // Saving also renames the read after the new file, and the edits no longer count as unsaved.
  EXPECT_EQ(W->TraceEdit()->State().Data()->SampleName, "sample");
  EXPECT_FALSE(W->TraceEdit()->State().Modified());
  EXPECT_EQ(Files.Calls().back().Options.FileName, Dir / "r.scf");  // the read's folder and name proposed
  // Both dialogs start in the read's folder, not wherever the program began.
  EXPECT_EQ(Files.Calls().back().Options.InitialDir, Dir.Path().string());
  Files.PushAnswer(Dir / "sample.fas");
  W->Action(TTraceAction::Export)->trigger();
  EXPECT_EQ(Files.Calls().back().Options.InitialDir, Dir.Path().string());
  EXPECT_TRUE(std::filesystem::exists(Dir / "sample.fas"));
  CloseAll();
}

TEST(TraceWindow, ThePicturePaintsLettersTracesAndMasks) {
  test::TTempDir Dir;
  auto* W = OpenFileInNewTraceEditorWindow(WriteRead(Dir, "r.scf"));
  W->resize(700, 320);
  W->show();
  TTraceEdit* E = W->TraceEdit();
  E->State().SetSelStart(2);
  E->State().MaskLeft();  // bases 0-2 masked
  QImage Image(E->viewport()->size(), QImage::Format_ARGB32);
  Image.fill(Qt::white);
  QPainter P(&Image);
  E->DrawTraceData(P, 0, E->viewport()->width(), 0, 0);
  // The painter must let go of the image before its pixels are read.
  P.end();
  // The mask's grey at the far left, a trace's green at base 4's peak (x 45).
  EXPECT_EQ(Image.pixelColor(1, E->viewport()->height() / 2), QColor(192, 192, 192));
  bool Green = false;
  // Looks down the whole column, as the height of the curve depends on the vertical scale; one
  // green pixel is enough. Base 4 is an A, and at scale 1 its sample 45 is also pixel 45.
  for (int Y = 0; Y < Image.height(); ++Y) Green |= Image.pixelColor(45, Y) == QColor(0, 128, 0);
  EXPECT_TRUE(Green);

  QPrinter Printer(QPrinter::HighResolution);
  // Output to a PDF file needs no printer on the machine, and its first four bytes show that
  // something was written.
  Printer.setOutputFormat(QPrinter::PdfFormat);
  Printer.setOutputFileName(QString::fromStdString(Dir / "print.pdf"));
  W->PrintTo(Printer);
  EXPECT_EQ(test::ReadFileBytes(Dir / "print.pdf").substr(0, 4), "%PDF");
  CloseAll();
}

// A look at the window on a real read, for a person to judge:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/traces_ui/test_traces_ui
TEST(TraceWindow, Screenshot) {
  // Runs only on request: the test writes pictures and checks little by itself.
  const char* Shots = std::getenv("ZOVA_SCREENSHOT_DIR");
  if (!Shots) GTEST_SKIP() << "ZOVA_SCREENSHOT_DIR not set";
  test::TTempDir Dir;
  std::string Out, Err;
  ASSERT_EQ(test::RunProgram({"/bin/gzip", "-dc", std::string(ZOVA_TEST_DATA_DIR) + "/traces/3730.ab1.gz"}, Out, Err,
                             Dir / "err"),
            0);
  std::ofstream(Dir / "3730.ab1", std::ios::binary) << Out;
  QIcon::setThemeName("Adwaita");  // as the application sets it
  auto* W = OpenFileInNewTraceEditorWindow(Dir / "3730.ab1");
  ASSERT_NE(W, nullptr);
  W->show();
  // Lets the event loop run so that the window is laid out and painted before it is worked on.
  QTest::qWait(300);
  W->TraceEdit()->State().SetSelStart(30);
  W->TraceEdit()->State().MaskLeft();
  W->TraceEdit()->State().SetSelLength(1);
  // The selection moves on after masking, so that the picture shows both a masked start and three
  // selected bases, 40 to 42.
  W->TraceEdit()->State().SetSelStart(40);
  W->TraceEdit()->State().SetSelLength(3);
  W->TraceEdit()->SetHorzPosition(200);
  W->UpdateActions();
  QTest::qWait(300);
  W->grab().save(QString::fromStdString(std::string(Shots) + "/trace_window.png"));
  // The second picture shows whether everything still fits at the smallest size the window allows.
  W->resize(W->minimumSize());
  QTest::qWait(300);
  W->grab().save(QString::fromStdString(std::string(Shots) + "/trace_window_min.png"));
  CloseAll();
}

}  // namespace
}  // namespace zova
