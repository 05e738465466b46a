// The windows that stay in front of the program's others (progress windows,
// search and information windows, consoles, a non-modal question) do it
// through the window order: over the program's windows, never over a
// question or a dialog opened meanwhile. None sets the window system's
// always-on-top flag, which stood over every dialog (ClustalW's progress
// window over the question its own close asks) and over other programs; a
// modal window needs neither. Those with a "Stay in Front" box follow it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "alignment/ui/clustal_progress_dlg.h"
#include "analysis/progress/ui/please_wait.h"
#include "divtime/chronora_name_search.h"
#include "divtime/ui/chronora_search_dlg.h"
#include "editor/ui/common_windows.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/text_search_dialog.h"
#include "explorers/ui/taxon_dialogs.h"
#include "platform_qt/stay_in_front.h"
#include "platform_qt/zova_custom_msg_dlg.h"
#include "treeexplorer/ui/tree_info_form.h"
#include "window_stacking.h"

namespace zova {
namespace {

struct TInFrontCase {
  const char* Name;
  std::function<QWidget*(QWidget& Owner)> Make;
  std::function<QCheckBox*(QWidget& Window)> Box;  // its "Stay in Front" box; null: none
  bool Modal = false;
};

class StayInFrontWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char arg0[] = "zova";
    static char* argv[] = {arg0, nullptr};
    if (!qApp) FApp = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete FApp;
    FApp = nullptr;
  }
  static inline QApplication* FApp = nullptr;
};

TEST_F(StayInFrontWindows, NoneSetsTheWindowSystemsAlwaysOnTopFlagAndEachFollowsItsBox) {
  QWidget owner;
  owner.setWindowTitle(QStringLiteral("owner"));
  owner.show();
  TChronoraNameSearch search;
  const std::vector<TInFrontCase> cases = {
      {"ClustalW progress", [](QWidget& O) { return new TClustalWProgressDlg(&O); }, {}},
      {"text search", [](QWidget& O) { return new TTextSearchDialog(&O); }, {}},
      {"developer console", [](QWidget& O) { return new TDeveloperConsole(&O); },
       [](QWidget& W) { return static_cast<TDeveloperConsole&>(W).KeepOnTopCheckBox; }},
      {"clean species names", [](QWidget& O) { return new TCleanSpNamesDlg(&O); }, {}},
      {"tree information", [](QWidget& O) { return new TTreeInfoForm(&O); },
       [](QWidget& W) { return W.findChild<QCheckBox*>(QStringLiteral("StayOnTopChkBx")); }},
      {"non-modal message", [](QWidget&) { return new TNonModalMessageDlg; }, {}},
      {"divergence-time name search", [&search](QWidget& O) { return new TChronoraSearchDlg(search, &O); },
       [](QWidget& W) { return static_cast<TChronoraSearchDlg&>(W).KeepOnTopCheckbox; }},
      {"please wait", [](QWidget& O) { return new TPleaseWaitDlg(&O); }, {}, true},
  };
  for (const TInFrontCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<QWidget> window(c.Make(owner));
    QCheckBox* box = c.Box ? c.Box(*window) : nullptr;
    if (box) box->setChecked(true);
    window->show();
    test::Settle();
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    if (c.Modal) {
      EXPECT_TRUE(window->isModal());
      window->hide();
      continue;
    }
    EXPECT_TRUE(StaysInFront(*window));
    if (box) {
      box->setChecked(false);
      EXPECT_FALSE(StaysInFront(*window));
      box->setChecked(true);
      EXPECT_TRUE(StaysInFront(*window));
      EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    window->hide();
  }
}

}  // namespace
}  // namespace zova
