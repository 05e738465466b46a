#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "browser/help_context.h"
#include "browser/help_files.h"
#include "browser/html_options.h"
#include "browser/ui/browser_services.h"
#include "browser/ui/html_options_dialog.h"
#include "browser/ui/local_page_server.h"
#include "browser/ui/zova_browser_frm.h"
#include "browser/web_links.h"
#include "browser_ui_support.h"
#include "common/private_files.h"
#include "data/sequence_list.h"
#include "platform/recording_dialogs.h"
#include "window_stacking.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// The templates of this build, unpacked into the run's user folder.
void UnpackTemplates() {
  TWebDialogFilesManager m;
  ASSERT_TRUE(m.CheckWebDialogFiles(ZOVA_DIALOGS_ARCHIVE, GetPrivateFile(WebDialogsMarkerTemplate, false)))
      << m.LastError;
}

// A dialog of a test's own installs itself as the application's options
// dialog and uninstalls on going: declared before it, this puts back the
// one installed before (the application's shared dialog, once made), so
// the later web import still finds it.
class TRestoredOptionsDialog {
 public:
  ~TRestoredOptionsDialog() { SetHtmlOptionsDialog(FPrevious); }

 private:
  IHtmlOptionsDialog* FPrevious = HtmlOptionsDialog();
};

struct TAnswer {
  int Count = 0;
  TProcessMessage Message;
};

TEST(OptionsDialog, RefusesAnInvalidFormThenAnswers) {
  UnpackTemplates();
  TRestoredOptionsDialog restored;
  THtmlOptionsDialog dlg;
  TAnswer answer;
  int done = 0;
  dlg.SetProcessMessageProc([&](const TProcessMessage& M, bool& R) {
    ++answer.Count;
    answer.Message = M;
    R = true;
  });
  dlg.SetDomProcName(ReqInputDataOptions);
  dlg.AddObserver({}, [&](QObject*) { ++done; });
  int loads = 0;
  dlg.OnPageLoaded = [&](bool) { ++loads; };
  // An empty missing-data symbol is not a valid form.
  dlg.LoadOptionsFile(InputDataOptionsTemplate, "$(\"#dna_missing_data\").val(\"\");", "Input Data", 420, 360, 3058);
  // The dialog never waits for its page: the call is back before the page has loaded.
  EXPECT_EQ(loads, 0);
  ASSERT_TRUE(test::WaitUntil([&] { return loads > 0; }));
  EXPECT_EQ(dlg.windowTitle(), "Input Data");
  EXPECT_TRUE(fs::path(dlg.Url()).filename().string().starts_with("input_data_options-"));
  dlg.OkActionExecute();
  QTest::qWait(700);
  EXPECT_EQ(answer.Count, 0);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(dlg.FormValidated);
  EXPECT_EQ(test::RunAndWait(dlg.Browser(), "$('#form_error').text()").toString(),
            "Each special symbol must be exactly one character.");
  // Corrected by the user, then taken.
  test::RunAndWait(dlg.Browser(), "$('#dna_missing_data').val('N'); true");
  dlg.OkActionExecute();
  ASSERT_TRUE(test::WaitUntil([&] { return answer.Count == 1; }));
  EXPECT_TRUE(dlg.FormValidated);
  EXPECT_EQ(answer.Message.Name, "visitdomproc-input-data-options-complete");
  EXPECT_EQ(answer.Message.ArgText(0), "N");
  EXPECT_EQ(answer.Message.ArgText(1), "-");
  EXPECT_EQ(answer.Message.ArgText(9), "true");
  EXPECT_EQ(answer.Message.ArgText(10), "false");
  EXPECT_EQ(answer.Message.ArgText(7), "true");
  EXPECT_EQ(done, 1);
  // A second OK after the answer calls nothing again.
  dlg.OkActionExecute();
  QTest::qWait(300);
  EXPECT_EQ(answer.Count, 1);
}

TEST(OptionsDialog, CancelTellsTheCancelObserverOnceAndPagesGoWithTheDialog) {
  UnpackTemplates();
  std::vector<std::string> pages;
  TRestoredOptionsDialog restored;
  {
    THtmlOptionsDialog dlg;
    int cancels = 0, dones = 0, cancelled = 0;
    dlg.AddObserver([&](QObject*) { ++cancels; }, [&](QObject*) { ++dones; });
    dlg.OnCancelled = [&](QObject*) { ++cancelled; };
    dlg.SetDomProcName(ReqJsMessageDialog);
    dlg.LoadOptionsFile(JsMessageDialogTemplate, "", "Message", 390, 200, 2014);
    dlg.LoadOptionsFile(JsMessageDialogTemplate, "", "Message", 390, 200, 2014);
    dlg.CancelActionExecute();
    dlg.CancelActionExecute();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(dones, 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(dlg.isVisible());
    pages = dlg.TempFiles();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0], pages[1]);
    for (const auto& p : pages) EXPECT_TRUE(fs::exists(p));
  }
  for (const auto& p : pages) EXPECT_FALSE(fs::exists(p)) << p;
}

TEST(OptionsDialog, MissingTemplatesAndAMissingRequestAreReported) {
  TRestoredOptionsDialog restored;
  THtmlOptionsDialog dlg;
  try {
    dlg.LoadOptionsFile("Private/OptionsDialogs/zova_web_dialogs/no_such_page.html", "", "X", 300, 200, 0);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "Oh no! An options settings file (Private/OptionsDialogs/zova_web_dialogs/no_such_page.html) is missing "
              "from your computer. Please restart ZOVA to try and resolve this issue");
  }
  UnpackTemplates();
  dlg.SetDomProcName(" ");
  EXPECT_THROW(dlg.OkActionExecute(), std::runtime_error);
}

// The whole web import: an NCBI page of a stand-in server shows a GenBank
// record; "Add To Alignment" reads it, the label page is answered as the
// user would, and the sequence reaches the import target.
TEST(OptionsDialog, WebImportFromAStandInNcbiPage) {
  UnpackTemplates();
  THtmlOptionsDialog& dlg = TheHtmlOptionsDialog();
  test::TStandInServer ncbi;
  const char* record =
      "LOCUS       AB000002                  40 bp    DNA     linear   ROD 01-JAN-2020\n"
      "DEFINITION  Mus musculus clone 12 genomic sequence.\n"
      "ACCESSION   AB000002\n"
      "FEATURES             Location/Qualifiers\n"
      "     source          1..40\n"
      "                     /organism=\"Mus musculus\"\n"
      "ORIGIN\n"
      "        1 ccgtaggcta acgtttaccg gatcgatcca tggcatgcaa\n"
      "//\n";
  ncbi.Answers["/nucleotide"].Body = QByteArray("<html><body><pre>") + record + "</pre></body></html>";
  SetNcbiSiteUrl(ncbi.Url().toStdString());
  struct TTarget : ISequenceImportTarget {
    TTarget() { SetSequenceImportTarget(this); }
    ~TTarget() override { SetSequenceImportTarget(nullptr); }
    bool AlignmentInProgress() const override { return false; }
    bool ShowsTranslatedPage() const override { return false; }
    void ShowNucleotidePage() override {}
    bool IsEmpty() const override { return true; }
    bool IsDNA() const override { return true; }
    void SetDataType(bool) override {}
    void AppendSequences(const TSequenceList& L) override {
      for (int32_t i = 0; i < L.Count(); ++i) Got.push_back({L[i]->SeqName, L[i]->GetSeqData()});
    }
    void ShowAndInit() override {}
    std::vector<std::pair<std::string, std::string>> Got;
  } target;

  std::unique_ptr<TZovaBrowserFrm> w(CreateNewChromiumBrowserWindow(bmDefaultBrowser, nullptr, true));
  w->InitialTab("data:text/html,<p>start</p>");
  ASSERT_TRUE(test::WaitForPage(w->ActiveFrame(), [](const QUrl& U) { return U.scheme() == "data"; }));
  w->QueryGene(true);
  ASSERT_TRUE(test::WaitForPage(w->ActiveFrame(), [](const QUrl& U) { return U.path() == "/nucleotide"; }));
  int loads = 0;
  dlg.OnPageLoaded = [&](bool) { ++loads; };
  w->AddToAlignmentExecute();
  ASSERT_TRUE(test::WaitUntil([&] { return loads > 0 && dlg.isVisible(); }));
  EXPECT_EQ(dlg.windowTitle(), "Input Sequence Label");
  // The record's name stands in the label box; OK takes it.
  EXPECT_EQ(test::RunAndWait(dlg.Browser(), "$('#seqname_seq_label').val()").toString(),
            "Mus musculus clone 12 genomic sequence.");
  test::RunAndWait(dlg.Browser(), "$('#seqname_first').val('species').trigger('change'); true");
  dlg.OkActionExecute();
  ASSERT_TRUE(test::WaitUntil([&] { return !target.Got.empty(); }));
  EXPECT_EQ(target.Got[0].first, "Mus musculus");
  EXPECT_EQ(target.Got[0].second, "CCGTAGGCTAACGTTTACCGGATCGATCCATGGCATGCAA");
  EXPECT_FALSE(dlg.isVisible());
  dlg.OnPageLoaded = nullptr;
  SetNcbiSiteUrl("");
}

TEST(HelpWindow, OpensTheManualAtItsTopic) {
  TScopedRecordingDialogs dialogs;
  TZovaBrowserFrm* w = ShowContextSensitiveHelp("Introduction.htm");
  ASSERT_TRUE(w) << (dialogs.Shown().empty() ? "" : dialogs.Shown()[0].Msg);
  EXPECT_EQ(w, HelpBrowser());
  ASSERT_TRUE(test::WaitForPage(w->ActiveFrame(), [](const QUrl& U) { return U.path().endsWith("/Introduction.htm"); }))
      << w->ActiveFrame()->Chromium1->url().toString().toStdString();
  EXPECT_EQ(test::RunAndWait(w->ActiveFrame(), "document.title").toString(), "Introduction");
  EXPECT_EQ(w->windowTitle(), "ZOVA Help");
  // A topic inside a folder of the manual, written with %2F.
  ShowContextSensitiveHelp(HelpContextTopic(2014));
  ASSERT_TRUE(test::WaitForPage(w->ActiveFrame(), [](const QUrl& U) { return U.path().endsWith("/Edit_Menu.htm"); }));
  // A topic with a section opens its page scrolled to that section.
  ShowContextSensitiveHelp("Analysis_Preferences_Likelihood_Analyses.htm#ml-gamma-parameter");
  ASSERT_TRUE(test::WaitForPage(w->ActiveFrame(), [](const QUrl& U) {
    return U.path().endsWith("/Analysis_Preferences_Likelihood_Analyses.htm") && U.fragment() == "ml-gamma-parameter";
  })) << w->ActiveFrame()->Chromium1->url().toString().toStdString();
  EXPECT_TRUE(test::WaitUntil([&] {
    return test::RunAndWait(w->ActiveFrame(), "window.scrollY > 0 && Math.abs(document.getElementById("
                                              "'ml-gamma-parameter').getBoundingClientRect().top) < 2")
        .toBool();
  }));
  // From the Contents page (reached by its link) a topic is one more fragment
  // of the same page: the manual still has to open the topic.
  w->ActiveFrame()->Chromium1->load(TLocalPageServer::Instance().UrlOfFile(THelpFilesManager().GetIndexFileName()));
  ASSERT_TRUE(test::WaitForPage(w->ActiveFrame(), [](const QUrl& U) { return U.path().endsWith("/index.htm"); }));
  ShowContextSensitiveHelp("Introduction.htm");
  ASSERT_TRUE(test::WaitForPage(w->ActiveFrame(), [](const QUrl& U) { return U.path().endsWith("/Introduction.htm"); }))
      << w->ActiveFrame()->Chromium1->url().toString().toStdString();
  // A minimised help window comes back for the next topic.
  w->showMinimized();
  ASSERT_TRUE(test::WaitUntil([&] { return w->isMinimized(); }));
  ShowContextSensitiveHelp("First_Time_User.htm");
  EXPECT_FALSE(w->isMinimized());
  EXPECT_TRUE(w->isVisible());
  // Closing frees the window; the next request makes a new one.
  w->close();
  EXPECT_EQ(HelpBrowser(), nullptr);
}

// Asked from a modal dialog (Help in Input Data), the help window opens
// beside it and takes the user's clicks while the dialog waits, also once
// its page view is in place (Qt then makes the window's native window anew).
TEST(HelpWindow, AskedFromAModalDialogItOpensBesideItAndTakesClicks) {
  TScopedRecordingDialogs dialogs;
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Input Data"));
  dialog.resize(300, 180);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == &dialog; }));
  TZovaBrowserFrm* help = ShowContextSensitiveHelp("Input_Data_Options.htm");
  ASSERT_TRUE(help);
  ASSERT_TRUE(test::WaitForPage(help->ActiveFrame(),
                                [](const QUrl& U) { return U.path().endsWith("/Input_Data_Options.htm"); }));
  EXPECT_FALSE(help->frameGeometry().intersects(dialog.frameGeometry()));
  auto* address = help->findChild<QLineEdit*>();
  ASSERT_TRUE(address);
  test::TEventCount presses(*address, QEvent::MouseButtonPress);
  // As the window system delivers it, to the window (a modal dialog that
  // blocks the window drops it).
  QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, address->mapTo(help, address->rect().center()));
  EXPECT_EQ(presses.Count, 1);
  EXPECT_TRUE(dialog.isVisible());
  help->close();
  dialog.hide();
}

// Some tools destroy a window of another program (XDestroyWindow): Qt keeps
// taking the help window for shown, yet it is on no screen, and raising or
// showing it brings nothing back. The next request makes a new one, and the
// lost one is freed.
TEST(HelpWindow, AHelpWindowGoneFromTheScreenIsMadeAgain) {
  TScopedRecordingDialogs dialogs;
  QPointer<TZovaBrowserFrm> lost = ShowContextSensitiveHelp("Introduction.htm");
  ASSERT_TRUE(lost);
  ASSERT_TRUE(test::WaitUntil([&] { return lost->windowHandle() && lost->windowHandle()->isExposed(); }));
  // What is left of it once its native window is gone: shown, not minimised, not on the screen.
  lost->hide();
  lost->setAttribute(Qt::WA_DontShowOnScreen);
  lost->show();
  ASSERT_TRUE(test::WaitUntil([&] { return !lost->windowHandle()->isExposed(); }));
  ASSERT_TRUE(lost->isVisible());
  TZovaBrowserFrm* again = ShowContextSensitiveHelp("First_Time_User.htm");
  ASSERT_TRUE(again);
  EXPECT_NE(again, lost.data());
  EXPECT_EQ(HelpBrowser(), again);
  EXPECT_TRUE(test::WaitUntil([&] { return again->windowHandle() && again->windowHandle()->isExposed(); }));
  EXPECT_TRUE(
      test::WaitForPage(again->ActiveFrame(), [](const QUrl& U) { return U.path().endsWith("/First_Time_User.htm"); }));
  EXPECT_TRUE(test::WaitUntil([&] { return lost.isNull(); }));
  again->close();
  EXPECT_EQ(HelpBrowser(), nullptr);
}

}  // namespace
}  // namespace zova
