// The settings window's general page and the submission of a job to the
// QVL web service, against a stand-in server on 127.0.0.1: nothing is
// posted before the user confirms, and the reply (a job id or the
// service's refusal) is shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <filesystem>
#include <fstream>

#include "links/ui/qvl_options_dlg.h"
#include "links/ui/qvl_submit_confirm_dlg.h"
#include "loopback_http_server.h"
#include "platform/main_thread.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/qt_main_thread.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;
using TQvlGeneralLines = std::vector<std::string>;

// Keeps only the message texts, in the order shown, so a test can take back() as the latest dialog
// and size() as the number of dialogs so far.
std::vector<std::string> QvlGeneralMessages(const TRecordingDialogs& D) {
  std::vector<std::string> m;
  for (const TRecordedDialog& d : D.Shown()) m.push_back(d.Msg);
  return m;
}

TEST(QvlGeneralPage, ModeSparsityTreeInputsDefaultsAndTheDeveloperPages) {
  // QPointer turns null if the window is destroyed during the test, so the delete at the end
  // cannot free it a second time.
  QPointer<TQvlOptionsDlg> Dlg = new TQvlOptionsDlg;
  // Opened by the main window's command: the general page, no launch.
  EXPECT_EQ(Dlg->Pages->currentWidget(), Dlg->TreeBasedTab);
  // The window is not shown yet, so isVisible() would be false for any child; isVisibleTo asks
  // whether the button would appear once the window does.
  EXPECT_FALSE(Dlg->LaunchBtn->isVisibleTo(Dlg));
  // A single lambda and a lambda interval exclude each other: ticking the interval box disables
  // the single value and enables the fields of the range.
  EXPECT_TRUE(Dlg->LambdaSpinEdit->isEnabled());
  EXPECT_FALSE(Dlg->LambdaMinSpinEdit->isEnabled());
  Dlg->IntervalSparsityParamsCheckbox->setChecked(true);
  EXPECT_FALSE(Dlg->LambdaSpinEdit->isEnabled());
  EXPECT_TRUE(Dlg->Lambda2StepSpinEdit->isEnabled());
  Dlg->SmartSamplingCheckbox->setChecked(false);
  EXPECT_FALSE(Dlg->SmartSamplingSpinEdit->isEnabled());
  // With the cutoff at 0 and smart sampling unticked, neither setting has a line in the lists
  // expected below.
  Dlg->GeneDisplayCutoffFloatSpinEdit->setValue(0);
  Dlg->ResponseFileEdit->setText(QStringLiteral("/data/resp.txt"));
  const auto Pages = Dlg->DevActionPages();
  ASSERT_EQ(Pages.size(), 2u);
  EXPECT_EQ(Pages[0].first, "Tree-based params");
  EXPECT_EQ(Pages[1].first, "Response-based params");
  // These lines are common to both pages. The two grid lines put a space after the name and print
  // eight decimals, while the others use a tab, so a change of format fails the comparison.
  const TQvlGeneralLines Global{"grid_z 0.10000000,1.00000000,0.05000000",
                                "grid_y 0.10000000,1.00000000,0.05000000", "aln_list\talignment_files.txt",
                                "method\tlogistic", "gene_display_limit\t100"};
  // Only the first line differs between the pages. The response file is listed by its bare name,
  // so /data/resp.txt becomes resp.txt. Vectors compare element by element, which fixes the order
  // of the lines too.
  TQvlGeneralLines Tree{"tree\tzova_newick.nwk"}, Response{"response\tresp.txt"};
  Tree.insert(Tree.end(), Global.begin(), Global.end());
  Response.insert(Response.end(), Global.begin(), Global.end());
  EXPECT_EQ(Pages[0].second, Tree);
  EXPECT_EQ(Pages[1].second, Response);
  // Reset restores the general page's defaults.
  Dlg->LambdaSpinEdit->setValue(0.7);
  // The values are moved off their defaults first, or the reset would have nothing to undo: 7 has
  // to come back as 100 and 0.7 as 0.1.
  Dlg->GeneDisplayLimitSpinEdit->setValue(7);
  Dlg->SmartSamplingCheckbox->setChecked(true);
  Dlg->ResetDefaultsActionExecute();
  EXPECT_DOUBLE_EQ(Dlg->LambdaSpinEdit->value(), 0.1);
  EXPECT_EQ(Dlg->GeneDisplayLimitSpinEdit->value(), 100);
  EXPECT_FALSE(Dlg->SmartSamplingCheckbox->isChecked());
  // A tree given as text needs neither a tree file nor a response file.
  Dlg->show();
  // From here on the window is shown, so isVisible() tells a hidden field from a window that was
  // not open.
  EXPECT_TRUE(Dlg->TreeFileEdit->isVisible());
  // The count passed with the tree matches its leaves a, b and c.
  Dlg->SetNewickString("((a,b),c);", 3);
  EXPECT_FALSE(Dlg->TreeFileEdit->isVisible());
  EXPECT_FALSE(Dlg->ResponseFileEdit->isVisible());
  // Ophrix mode shows its own page and may launch.
  Dlg->SetIsOphrix(true);
  EXPECT_EQ(Dlg->Pages->currentWidget(), Dlg->OphrixTab);
  EXPECT_TRUE(Dlg->LaunchBtn->isVisible());
  delete Dlg.data();
}

TEST(QvlSubmitConfirmDlg, ListsTheFilesAndSubmitsOnlyWithAnAddress) {
  TQvlSubmitConfirmDlg Dlg(nullptr, "", "https://qvl.example.org/qvl_upload.php", {"/d/g1.fas", "/d/tree.nwk"});
  ASSERT_EQ(Dlg.FilesList->count(), 2);
  EXPECT_EQ(Dlg.FilesList->item(1)->text(), QStringLiteral("/d/tree.nwk"));
  // Each string breaks the address in its own way: empty, no @, nothing after the @, nothing
  // before it, no dot in the domain, two @ signs, a blank inside, and a domain ending in a dot.
  for (const char* Bad : {"", "me", "me@", "@example.org", "me@example", "me@x@y.org", "me @example.org", "me@example."}) {
    Dlg.EmailEdit->setText(QString::fromLatin1(Bad));
    EXPECT_FALSE(Dlg.SubmitBtn->isEnabled()) << Bad;
  }
  // Blanks around the address are tolerated and Email() returns it without them; only a blank
  // inside, as in the list above, disables the button.
  Dlg.EmailEdit->setText(QStringLiteral("  me@example.org "));
  EXPECT_TRUE(Dlg.SubmitBtn->isEnabled());
  EXPECT_EQ(Dlg.Email(), "me@example.org");
}

// Submits and waits for the reply to be shown.
void QvlGeneralSubmitAndWait(TQvlOptionsDlg& Dlg) {
  // ASSERT_TRUE leaves only this helper, so after a refused launch the calling test goes on to its
  // own checks.
  ASSERT_TRUE(Dlg.LaunchQvlAnalysis(true));
  // The loop below runs the event loop because the reply is delivered on this thread; a plain
  // sleep would hold it back. After 20 seconds it gives up, and the check that follows turns a
  // lost reply into a failure, not a hang.
  QElapsedTimer T;
  T.start();
  while (Dlg.Submitting() && T.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(Dlg.Submitting());
}

TEST(QvlGeneralPage, NothingIsPostedBeforeTheConfirmationAndTheReplyIsShown) {
  TQtMainThread QtMain;
  // QtMain is a local object, so the previous main thread is kept here and put back at the end of
  // the test, before QtMain goes away.
  IMainThread* Before = SetMainThread(&QtMain);
  test::TTempDir Dir;
  fs::create_directories(Dir / "genes/more");
  std::ofstream(Dir / "genes/g1.fas") << ">a\nACGT\n>b\nACGA\n";
  std::ofstream(Dir / "genes/more/g2.fas") << ">a\nTTGT\n>b\nACGA\n";
  test::TLoopbackHttpServer Server;
  // Sends the upload to the loopback server. The window passes the same address on to
  // ConfirmSubmission, which is checked below.
  SetQvlUploadEndpointOverride(Server.BaseUrl() + "/qvl_upload.php");
  TScopedRecordingDialogs D;
  QPointer<TQvlOptionsDlg> Dlg = new TQvlOptionsDlg;
  Dlg->SetNewickString("((a,b),c);", 3);
  Dlg->EmailEdit->setText(QStringLiteral("me@example.org"));

  // No folder: refused before anything else.
  Dlg->FastaDirectoryEdit->setText(QString::fromStdString(Dir / "missing"));
  // The message of this refusal is read at the end of the test, as M[0].
  EXPECT_FALSE(Dlg->LaunchQvlAnalysis(true));
  Dlg->FastaDirectoryEdit->setText(QString::fromStdString(Dir / "genes"));

  std::vector<TQvlOptionsDlg::TQvlSubmission> Asked;
  // The callback captures this by reference, so setting it to true later turns the same callback
  // from declining into confirming.
  bool Answer = false;
  Dlg->ConfirmSubmission = [&](TQvlOptionsDlg::TQvlSubmission& S) {
    // The copy is taken before the address is changed, so Asked keeps what the window proposed,
    // while the change to S goes back to the window. The blanks around the new address test that
    // it is trimmed.
    Asked.push_back(S);
    S.Email = " you@example.org ";
    return Answer;
  };
  EXPECT_FALSE(Dlg->LaunchQvlAnalysis(true));
  // Gives a post that was queued by mistake the chance to go out before the request list is found
  // empty.
  QApplication::processEvents();
  EXPECT_TRUE(Server.Requests().empty());
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Email, "me@example.org");
  EXPECT_EQ(Asked[0].Endpoint, Server.BaseUrl() + "/qvl_upload.php");
  ASSERT_EQ(Asked[0].Files.size(), 3u);  // both alignments, subfolders included, and the tree
  EXPECT_EQ(Asked[0].Files[1], Dir / "genes/more/g2.fas");

  // Confirmed: posted with the corrected address; the service's refusal is shown, no job id.
  Answer = true;
  // The refusal comes with status 200, so it can be recognised only from the success field in the
  // body.
  Server.Script(test::TLoopbackHttpServer::TMode::Reply, 200, R"({"success":false,"message":"Invalid archive"})");
  QvlGeneralSubmitAndWait(*Dlg);
  // One request in total also shows that the declined attempt posted nothing.
  ASSERT_EQ(Server.Requests().size(), 1u);
  // In a multipart body a blank line ends a part's headers and the value follows. Matching up to
  // the next line break proves the trimming, since the padded address would not fit between the
  // two.
  EXPECT_NE(Server.Requests()[0].find("name=\"email\"\r\n\r\nyou@example.org\r\n"), std::string::npos);
  // The corrected address is written back to the window, replacing the one typed there.
  EXPECT_EQ(Dlg->EmailEdit->text(), QStringLiteral("you@example.org"));
  EXPECT_EQ(QvlGeneralMessages(D).back(), "ERROR - submission to the Quorvel server failed: Invalid archive");

  // The job id is picked out of the sentence in the message: "Your job ID is abc123." has to give
  // abc123, without the full stop.
  Server.Script(test::TLoopbackHttpServer::TMode::Reply, 200,
                R"({"success":true,"message":"Job submitted. Your job ID is abc123."})");
  QvlGeneralSubmitAndWait(*Dlg);
  EXPECT_EQ(Server.Requests().size(), 2u);
  EXPECT_EQ(QvlGeneralMessages(D).back(),
            "Submission to the Quorvel server was successful. Job ID returned by the server is abc123");
  EXPECT_NE(Dlg->ProgressMemo->toPlainText().indexOf(QStringLiteral("Quorvel job ID: abc123")), -1);

  const std::vector<std::string> M = QvlGeneralMessages(D);
  // Three messages for four launches: the missing folder, the refusal and the success. Declining
  // the confirmation shows none.
  ASSERT_EQ(M.size(), 3u);
  EXPECT_EQ(M[0], "Please specify a valid directory that contains the FASTA alignment files to process");
  SetQvlUploadEndpointOverride("");
  delete Dlg.data();
  SetMainThread(Before);
}

// Looked at under Xvfb: the general page, the confirmation and a reply in the log.
TEST(QvlGeneralPageLook, DISABLED_Screenshots) {
  const char* Out = std::getenv("ZOVA_SCREENSHOT_DIR");
  // GTEST_SKIP returns from the test, so Out is not null below.
  if (!Out) GTEST_SKIP() << "ZOVA_SCREENSHOT_DIR is not set";
  QPointer<TQvlOptionsDlg> Dlg = new TQvlOptionsDlg;
  Dlg->EmailEdit->setText(QStringLiteral("me@example.org"));
  Dlg->FastaDirectoryEdit->setText(QStringLiteral("/home/me/fungi/genes"));
  Dlg->show();
  // Lets the pending layout and paint events run, so that the picture shows the finished window.
  QApplication::processEvents();
  Dlg->grab().save(QString::fromStdString(std::string(Out) + "/qvl_general_page.png"));
  TQvlSubmitConfirmDlg Confirm(nullptr, "me@example.org", "https://qvl.example.org/qvl_upload.php",
                               {"/home/me/fungi/genes/g1.fas", "/home/me/fungi/genes/g2.fas",
                                "the tree of this window (as zova_newick.nwk)"});
  Confirm.show();
  QApplication::processEvents();
  Confirm.grab().save(QString::fromStdString(std::string(Out) + "/qvl_submit_confirm.png"));
  Confirm.hide();
  // No submission runs here, so the panel is opened by hand and the log lines are fed in directly.
  Dlg->ProgressPanel->show();
  Dlg->UpdateProgress("contacting server at https://qvl.example.org/qvl_upload.php");
  Dlg->UpdateProgress("ERROR - submission to the Quorvel server failed: Invalid archive");
  // Resizes the window to fit its contents, now that the panel takes up room as well.
  Dlg->adjustSize();
  QApplication::processEvents();
  Dlg->grab().save(QString::fromStdString(std::string(Out) + "/qvl_general_reply.png"));
  delete Dlg.data();
  // An Ophrix window as the Tree Explorer opens it.
  QPointer<TQvlOptionsDlg> Ophrix = new TQvlOptionsDlg;
  Ophrix->SetIsOphrix(true);
  Ophrix->SetNumTaxaInTargetClade(5);
  Ophrix->SetActiveData({});
  Ophrix->OphFastaDirectoryEdit->setText(QStringLiteral("/home/me/fungi/genes"));
  Ophrix->show();
  QApplication::processEvents();
  Ophrix->grab().save(QString::fromStdString(std::string(Out) + "/qvl_ophrix_page.png"));
  delete Ophrix.data();
}

}  // namespace
}  // namespace zova
