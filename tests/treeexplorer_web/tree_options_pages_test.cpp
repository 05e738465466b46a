// The Tree Explorer's five HTML option pages in Qt WebEngine: each opens on
// a tree with the window's values, a value changed on the page comes back
// at its position when OK is pressed, and the tree follows; a window that
// closes while its dialog is open takes no later answer; a tab chosen while
// a dialog is open leaves no view blocked.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <functional>

#include "../browser_ui/browser_ui_support.h"
#include "browser/help_files.h"
#include "browser/html_options.h"
#include "browser/ui/html_options_dialog.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "platform/recording_dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "treeexplorer/ui/tree_view_options.h"
#include "tree_view_windows_cleanup.h"

namespace zova {
namespace {

// Drives real tree windows and the one options dialog they share through whole round trips. The
// fixture's factory records each window that opens. A test then calls a handler on that window's
// options object, waits for the page made from the expected template, runs script in it and
// presses OK or Cancel. The result of a press does not have to be there at once, so it is polled
// with WaitUntil. The templates must be unpacked before a page can open, so set-up begins with
// that.
void UnpackTemplates() {
  TWebDialogFilesManager m;
  ASSERT_TRUE(m.CheckWebDialogFiles(ZOVA_DIALOGS_ARCHIVE, GetPrivateFile(WebDialogsMarkerTemplate, false)))
      << m.LastError;
}

// Windows holds plain pointers to windows that delete themselves after Release. A test that
// releases a window itself therefore clears the list, so that no dangling pointer is left in it.
class TreeOptionsPages : public ::testing::Test {
 protected:
  void SetUp() override {
    UnpackTemplates();
    // The factory captures this fixture, so it must be replaced again before the fixture is
    // destroyed; TearDown does so with the factory kept here.
    FPrevious = SetTreeViewWindowFactory([this]() -> ITreeViewWindow* {
      auto* w = new TTreeViewForm(nullptr, true);
      Windows.push_back(w);
      return w;
    });
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT, when the dialog may still be open. Asking for the
    // existing dialog avoids making one only to hide it.
    if (THtmlOptionsDialog* d = ExistingHtmlOptionsDialog()) d->hide();
    test::ReleaseOpenTreeViewWindows();
    SetTreeViewWindowFactory(std::move(FPrevious));
  }
  // The new window is read from the back of the list, so the factory must have run by the time
  // ShowDistTree returns. A failed wait is only an EXPECT, because ASSERT cannot be used in a
  // function that returns a value.
  TTreeViewForm& Show(std::unique_ptr<TAnalysisInfo> Info) {
    ShowDistTree(std::move(Info));
    TTreeViewForm& w = *Windows.back();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    return w;
  }
  // Waits for the page the dialog loads now (made from the template Name).
  bool WaitForDialogPage(const char* Name) {
    THtmlOptionsDialog& d = TheHtmlOptionsDialog();
    return test::WaitUntil([&] {
      // The order matters: script runs only once the dialog is visible, its address names the
      // template, the view itself has reached that file and loading has ended. Comparing the
      // view's own address keeps a page left from an earlier dialog from passing as the new one.
      return d.isVisible() && d.Url().find(Name) != std::string::npos &&
             d.Browser()->Chromium1->url().toString().contains(QString::fromStdString(ExtractFileName(d.Url()))) &&
             !d.Browser()->BrowserIsLoading() && d.Browser()->LoadCount > 0 &&
             test::RunAndWait(d.Browser(), "typeof $ === 'function' && document.readyState === 'complete'").toBool();
    });
  }
  // Records message boxes instead of showing them, so a test can check that none came up.
  TScopedRecordingDialogs Dialogs_;
  std::vector<TTreeViewForm*> Windows;

 private:
  TTreeViewWindowFactory FPrevious;
};

struct TPageCase {
  const char* Name;
  const char* Template;
  std::function<void(TTreeViewOptions&)> Open;
  const char* Edit;  // script run in the page before OK
  // Polled repeatedly until it returns true, so it must only read the window and must not change
  // it.
  std::function<bool(TTreeViewForm&)> Follows;
};

TEST_F(TreeOptionsPages, EachPageChangesTheTree) {
  const std::vector<TPageCase> cases = {
      {"tree", "tree_options_tree", [](TTreeViewOptions& o) { o.TreeStyleOptionsItemClick(); },
       "$('#tree_options_rect_width').val('612'); true",  // The box keeps its width in whole units of branch length:
                                                          // within a pixel.
       [](TTreeViewForm& w) { return std::abs(w.OriTree->GetTreeWidth() - 612) <= 1; }},
      {"branches", "tree_options_branch", [](TTreeViewOptions& o) { o.FormatBranchesItemClick(); },
       "$('#tree_options_branch_precision').val('6'); true",
       [](TTreeViewForm& w) { return w.OriTree->BLenDecimals == 6; }},
      {"labels", "tree_options_labels", [](TTreeViewOptions& o) { o.FormatLabelsItemClick(); },
       "$('#tree_options_labels_display_taxon_names').prop('checked', false).trigger('change'); true",
       [](TTreeViewForm& w) { return !w.OriTree->GetShowOTUName(); }},
      {"scale", "tree_options_scale", [](TTreeViewOptions& o) { o.FormatScaleItemClick(); },
       "$('#tree_options_scale_name_caption_distance_scale').val('per site'); true",
       [](TTreeViewForm& w) { return w.OriTree->ScaleUnit == "per site"; }},
      {"subtree", "subtree_drawing_options",
       [](TTreeViewOptions& o) {
         // The focus has to be set before the action runs. Number 20 lies above the 15 taxon
         // numbers of this tree, and the check below reads the attributes of the same node.
         o.Form().OriTree->FocusOnNode(20);
         o.ActionSubtreeOptionExecute();
       },
       "$('#subtree_options_name_caption').val('Clade <A>'); $('#subtree_options_node_shape').val('msFilledCircle'); "
       "true",
       [](TTreeViewForm& w) {
         // The caption and marker are compared only if attributes were found for node 20. The
         // angle brackets in the caption show that the text survives the way through the page
         // unchanged.
         TNodeAttrib a;
         return w.OriTree->GetSubtreeAttrib(a, 20) && a.Caption == "Clade <A>" && a.Marker.Shape == msFilledCircle;
       }},
  };
  for (const TPageCase& c : cases) {
    TTreeViewForm& w = Show(test::NJResult());
    TTreeViewOptions& o = *w.Options;
    c.Open(o);
    ASSERT_TRUE(WaitForDialogPage(c.Template)) << c.Name;
    THtmlOptionsDialog& d = TheHtmlOptionsDialog();
    // Despite its name, the flag is expected to be true while the dialog is open and false again
    // once the answer has been taken.
    EXPECT_TRUE(w.FormIsClosing) << c.Name << ": the window waits for its dialog";
    // The scripts end in true so that they return a plain value rather than a jQuery object.
    test::RunAndWait(d.Browser(), c.Edit);
    d.OkActionExecute();
    // A hidden dialog alone is not enough: the answer must also have been handled and the tree
    // changed. If the page refuses the value the dialog stays open, and the failure text then
    // quotes the page's own error line.
    ASSERT_TRUE(test::WaitUntil([&] { return !d.isVisible() && !o.AnswerPending() && c.Follows(w); }))
        << c.Name << (Dialogs_.Shown().empty() ? "" : ": " + Dialogs_.Shown().back().Msg)
        << (d.isVisible()
                ? " page says: " + test::RunAndWait(d.Browser(), "$('#form_error').text()").toString().toStdString()
                : std::string())
        << " width " << w.OriTree->GetTreeWidth() << " style " << int(w.OriTree->GetTreeStyle());
    EXPECT_FALSE(w.FormIsClosing) << c.Name;
    // Element 0 is read only when the check fails, and so only when the list is not empty; gtest
    // does not evaluate the streamed text otherwise.
    EXPECT_TRUE(Dialogs_.Shown().empty()) << c.Name << ": " << Dialogs_.Shown()[0].Msg;
    Dialogs_.Clear();
    w.Release();
    // Carries out the pending deletion now, so that the next case starts without this window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Windows.clear();
  }
}

TEST_F(TreeOptionsPages, TheLabelPageListsEveryTaxonAndReadsItBack) {
  TTreeViewForm& w = Show(test::NJResult());
  // Both kinds of quote and the angle brackets would break an attribute or a script string if the
  // name were put into the page unescaped.
  w.OriTree->SetOTUName(3, "O'Neil \"x\" <b>");
  w.Options->FormatLabelsItemClick();
  ASSERT_TRUE(WaitForDialogPage("tree_options_labels"));
  THtmlOptionsDialog& d = TheHtmlOptionsDialog();
  EXPECT_EQ(test::RunAndWait(d.Browser(), "document.getElementById('taxon_markers_list').rows.length").toInt(), 15);
  // Taxa count from 1 and table rows from 0, so taxon 3 is rows[2].
  EXPECT_EQ(test::RunAndWait(d.Browser(), "document.getElementById('taxon_markers_list').rows[2].getAttribute('value')")
                .toString()
                .toStdString(),
            "O'Neil \"x\" <b>")
      << "the name reaches the page as text";
  // The third taxon gets a filled square in red.
  test::RunAndWait(d.Browser(),
                   "var r = document.getElementById('taxon_markers_list').rows[2];"
                   "r.setAttribute('marker_shape', 'msFilledSquare'); r.setAttribute('color', '#FF0000'); true");
  d.OkActionExecute();
  ASSERT_TRUE(
      test::WaitUntil([&] { return !w.Options->AnswerPending() && w.OriTree->GetMarker(3).Shape == msFilledSquare; }));
  EXPECT_EQ(w.OriTree->GetMarker(3).Color, RGBToColor(255, 0, 0));
  // The neighbouring taxon must stay unmarked, which would show a row read back at the wrong
  // position.
  EXPECT_EQ(w.OriTree->GetMarker(2).Shape, msNone);
}

TEST_F(TreeOptionsPages, AWindowClosedWhileItsDialogIsOpenTakesNoLaterAnswer) {
  TTreeViewForm& w = Show(test::NJResult());
  w.Options->TreeStyleOptionsItemClick();
  ASSERT_TRUE(WaitForDialogPage("tree_options_tree"));
  // The reference stays usable after the window is gone, because the dialog does not belong to the
  // window.
  THtmlOptionsDialog& d = TheHtmlOptionsDialog();
  w.Release();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Windows.clear();
  EXPECT_FALSE(d.isVisible());
  // Both callbacks must be empty by now, since they would otherwise lead back into a deleted
  // window.
  EXPECT_FALSE(static_cast<bool>(d.ProcessMessageProc));
  EXPECT_FALSE(static_cast<bool>(d.OnCancelled));
  // An answer arriving now reaches nobody and breaks nothing.
  TProcessMessage late;
  late.Name = "visitdomproc-treeoptions-complete";
  late.SetArg(0, std::string("80"));
  bool handled = false;
  // An empty callback must not be called, hence the test before the call.
  if (d.ProcessMessageProc) d.ProcessMessageProc(late, handled);
  d.CancelActionExecute();
  // Gives anything queued by the cancel time to run before the message boxes are checked.
  QTest::qWait(200);
  EXPECT_TRUE(Dialogs_.Shown().empty());
}

TEST_F(TreeOptionsPages, ATabChosenWhileADialogIsOpenLeavesNoViewBlocked) {
  TTreeViewForm& w = Show(test::NJBootResult(10));
  ASSERT_GE(w.TreeTabControl->count(), 2);
  w.TreeTabControl->setCurrentIndex(w.OriTreeTabIndex);
  w.Options->TreeStyleOptionsItemClick();
  ASSERT_TRUE(WaitForDialogPage("tree_options_tree"));
  EXPECT_TRUE(w.OriTree->FormIsClosing) << "the view of the dialog is blocked";
  // The bootstrap tab is taken if it exists, otherwise the consensus tab; a negative index means
  // there is no such tab.
  w.TreeTabControl->setCurrentIndex(w.BootTreeTabIndex >= 0 ? w.BootTreeTabIndex : w.BootConsensusTabIndex);
  TheHtmlOptionsDialog().CancelActionExecute();
  ASSERT_TRUE(test::WaitUntil([&] { return !w.FormIsClosing; }));
  // Both views are checked, because the block was set on one view and lifted while another was
  // current.
  EXPECT_FALSE(w.OriTree->FormIsClosing);
  EXPECT_FALSE(w.BootTree->FormIsClosing);
  EXPECT_EQ(w.Tree(), w.BootTree) << "the tab chosen meanwhile is shown";
}

// What is wrong with the page's layout, found in the page itself: the page
// wider than its window, a control cut at the side, or two controls drawn
// over each other (a label and the control it wraps excepted).
constexpr char PageLayoutFaults[] = R"(
(function () {
  var faults = [];
  var width = window.innerWidth;
  if (document.documentElement.scrollWidth > width) faults.push('page ' + document.documentElement.scrollWidth + ' wide');
  var all = document.querySelectorAll('input:not([type=hidden]), select, button, textarea, label, img, legend');
  var shown = [];
  for (var i = 0; i < all.length; ++i) {
    var r = all[i].getBoundingClientRect();
    if (r.width > 0 && r.height > 0 && getComputedStyle(all[i]).visibility !== 'hidden') shown.push([all[i], r]);
  }
  function name(e) { return e.tagName + (e.id ? '#' + e.id : '') + (e.htmlFor ? '[for ' + e.htmlFor + ']' : ''); }
  for (var i = 0; i < shown.length; ++i) {
    var r = shown[i][1];
    if (r.left < -0.5 || r.right > width + 0.5) faults.push(name(shown[i][0]) + ' cut at the side');
    for (var j = i + 1; j < shown.length; ++j) {
      var a = shown[i][0], b = shown[j][0], q = shown[j][1];
      if (a.contains(b) || b.contains(a)) continue;
      var w = Math.min(r.right, q.right) - Math.max(r.left, q.left);
      var h = Math.min(r.bottom, q.bottom) - Math.max(r.top, q.top);
      if (w > 1 && h > 1) faults.push(name(a) + ' over ' + name(b));
    }
  }
  return faults.join('; ');
})()
)";

// Each option page opens whole on the screen at the size asked for, with
// nothing cut or drawn over anything else, and keeps its size; the native
// cut-off dialog too. With ZOVA_SCREENSHOT_DIR set (a person looking,
// under Xvfb) each is also saved as a picture there.
TEST_F(TreeOptionsPages, EachDialogOpensWholeOnScreenAndKeepsItsSize) {
  const QString shots = qEnvironmentVariable("ZOVA_SCREENSHOT_DIR");
  struct TCase {
    const char* Name;
    const char* Template;
    std::function<void(TTreeViewOptions&)> Open;
    int Sections;  // sections of the page's accordion, each looked at open
  };
  const std::vector<TCase> cases = {
      {"tree-rectangular", "tree_options_tree", [](TTreeViewOptions& o) { o.TreeStyleOptionsItemClick(); }, 3},
      {"tree-circle", "tree_options_tree",
       [](TTreeViewOptions& o) {
         // The style is set before the page opens, so the same template is looked at in its circle
         // form, which is listed with no sections to step through.
         o.Form().OriTree->SetTreeStyle(tsCircle);
         o.TreeStyleOptionsItemClick();
       },
       0},
      {"branches", "tree_options_branch", [](TTreeViewOptions& o) { o.FormatBranchesItemClick(); }, 0},
      {"labels", "tree_options_labels", [](TTreeViewOptions& o) { o.FormatLabelsItemClick(); }, 0},
      {"scale", "tree_options_scale", [](TTreeViewOptions& o) { o.FormatScaleItemClick(); }, 0},
      {"subtree", "subtree_drawing_options",
       [](TTreeViewOptions& o) {
         o.Form().OriTree->FocusOnNode(20);
         o.ActionSubtreeOptionExecute();
       },
       4},
  };
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const TCase& c : cases) {
    TTreeViewForm& w = Show(test::NJBootResult(10));
    c.Open(*w.Options);
    ASSERT_TRUE(WaitForDialogPage(c.Template)) << c.Name;
    THtmlOptionsDialog& d = TheHtmlOptionsDialog();
    // Taken once the page has loaded and before a section is opened; each later size is compared
    // with this one.
    const QSize size = d.size();
    // Either rectangle may fit: the frame includes the window's borders and title bar, the plain
    // geometry does not.
    EXPECT_TRUE(screen.contains(d.frameGeometry()) || screen.contains(d.geometry()))
        << c.Name << ": " << d.geometry().x() << "," << d.geometry().y() << " " << size.width() << "x" << size.height();
    // A page without sections is still looked at once. With 3 sections the parts are named
    // tree-rectangular-0 to tree-rectangular-2, while branches keeps its bare name.
    for (int k = 0; k < std::max(1, c.Sections); ++k) {
      const std::string part = c.Name + (c.Sections ? "-" + std::to_string(k) : std::string());
      if (c.Sections)
        test::RunAndWait(d.Browser(), QString("$('#accordion').accordion('option', 'active', %1); true").arg(k));
      // The script joins its findings into one string, so an empty string means that it found
      // none.
      EXPECT_EQ(test::RunAndWait(d.Browser(), PageLayoutFaults).toString().toStdString(), "") << part;
      QTest::qWait(300);
      EXPECT_EQ(d.size(), size) << part << ": the dialog keeps its size";
      if (!shots.isEmpty()) {
        QTest::qWait(500);
        d.grab().save(shots + "/dialog-" + QString::fromStdString(part) + ".png");
      }
    }
    if (std::string(c.Name) == "scale") {
      // The check itself sees a control pushed past the side and over another.
      test::RunAndWait(d.Browser(),
                       "var b = document.createElement('button'); b.id = 'wide'; b.textContent = 'x';"
                       "b.style.position = 'absolute'; b.style.left = '0px'; b.style.top = '40px';"
                       "b.style.width = '2000px'; document.body.appendChild(b); true");
      const std::string faults = test::RunAndWait(d.Browser(), PageLayoutFaults).toString().toStdString();
      EXPECT_NE(faults.find("BUTTON#wide cut at the side"), std::string::npos) << faults;
      // The button was appended last in the document, so it comes second in each pair and its name
      // stands after the word over.
      EXPECT_NE(faults.find(" over BUTTON#wide"), std::string::npos) << faults;
    }
    d.CancelActionExecute();
    ASSERT_TRUE(test::WaitUntil([&] { return !w.FormIsClosing; })) << c.Name;
    w.Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Windows.clear();
  }
  // The cut-off dialog is modal: it is looked at once it shows, then closed.
  TTreeViewForm& w = Show(test::NJBootResult(10));
  bool seen = false;
  // The timer must be started before the dialog is opened, because that call returns only after
  // the dialog has closed; the timer fires inside the dialog's own event loop.
  QTimer::singleShot(300, [&] {
    QWidget* m = QApplication::activeModalWidget();
    if (!m) return;
    seen = true;
    EXPECT_TRUE(screen.contains(m->frameGeometry()) || screen.contains(m->geometry()));
    const QSize size = m->size();
    // Below its minimum size hint the dialog would not have room for its contents.
    EXPECT_GE(size.width(), m->minimumSizeHint().width());
    EXPECT_GE(size.height(), m->minimumSizeHint().height());
    if (!shots.isEmpty()) m->grab().save(shots + "/dialog-cutoff.png");
    QTest::qWait(200);
    EXPECT_EQ(m->size(), size);
    // Ends the modal loop, so that the call that opened the dialog can return.
    static_cast<QDialog*>(m)->reject();
  });
  w.Options->FormatCuttoffItemClick();
  // Without this check the test would pass even if no modal dialog had been there when the timer
  // fired, as the checks inside it would have been skipped.
  EXPECT_TRUE(seen) << "the cut-off dialog showed";
}

}  // namespace
}  // namespace zova
