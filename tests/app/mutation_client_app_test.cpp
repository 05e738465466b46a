// The variant-diagnosis client inside the application, against a stand-in
// HTTPS service on 127.0.0.1: the wizard's gene search, the gene's species
// alignment opened as the active data, and the Sequence Data Explorer's
// Diagnose button sending its query, whose predictions the explorer shows.
// With ZOVA_SCREENSHOT_DIR set the windows are photographed.
#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_explorer_features.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "loopback_https_server.h"
#include "mutation/mutation_test_support.h"
#include "main_window_fixture.h"
#include "mutation/mutation_service.h"
#include "mutation/ui/mutation_dialogs.h"
#include "mutation/ui/mutation_detail_view.h"
#include "mutation/ui/mutation_explorer_form.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

using test::MutationFixture;
using test::ReadAll;

void Photograph(QWidget* W, const std::string& Name) {
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  if (!dir || !W) return;
  QTest::qWait(200);
  W->grab().save(QString::fromStdString(std::string(dir) + "/" + Name));
}

class MutationClientApp : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("mutation"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("mutation_app");
    FServer.SaveCertificate((FDir.Path() / "ca.pem").string());
    SetMutationServiceOverride({FServer.BaseUrl(), (FDir.Path() / "ca.pem").string()});
    FServer.Script("/ZOVA-MD/searchForSeq.php", {200, ReadAll(MutationFixture("gene_search_unversioned.xml"))});
    FServer.Script("/ZOVA-MD/46SpeciesAlignments/NM_000059.zov", {200, ReadAll(MutationFixture("NM_000059.zov"))});
    FServer.Script("/ZOVA-MD/uploader.php", {200, ReadAll(MutationFixture("reply.csv"))});
  }
  void TearDown() override {
    delete MutationExplorerForm(nullptr, false);
    SetMutationServiceOverride({});
    CloseMainWindow();
  }
  test::TTempDir FDir;
  test::TLoopbackHttpsServer FServer;
};

TEST_F(MutationClientApp, AGeneSearchOpensItsAlignmentAndTheDiagnoseButtonGetsPredictions) {
  // The program's own install host: the Sequence Data Explorer is made.
  TSeqExplorerInstallHost host([this] { return static_cast<QWidget*>(FForm.get()); });
  SetSeqDataInstallHost(&host);
  // The run-mode question's wizard opens the explorer on its search page.
  TMdWelcomeForm welcome(FForm.get());
  welcome.DoInteractiveButtonClick();
  TMutationExplorerForm* w = MutationExplorerForm(nullptr, false);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  w->SearchEdit()->setText("brca2");
  w->SearchBtnClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->GeneGrid()->rowCount() == 1; }, 10000));

  // Its "Diagnose Variant" link: the species alignment becomes the active data.
  w->DiagnoseGene(0);
  // The alignment is fetched on a worker.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->DetailView() && !w->DetailView()->FetchRunning(); }, 10000));
  ASSERT_TRUE(D_InputSeqData) << testing::PrintToString(FDialogs.Shown().size());
  ASSERT_TRUE(V_SeqDataExplorer);
  EXPECT_EQ(V_SeqDataExplorer->windowTitle(), "Sequence Data Explorer: NP_000050/NM_000059");
  QToolButton* diagnose = V_SeqDataExplorer->Features().DiagnoseButton;
  ASSERT_TRUE(diagnose->isVisible());
  Photograph(V_SeqDataExplorer, "sequence_data_explorer_diagnose.png");

  // The button's query goes to the service; the explorer shows the predictions.
  V_SeqDataExplorer->Features().SetDiagnoseSite(76);
  V_SeqDataExplorer->Features().DiagnoseButtonClick("K (Lysine)");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->NumMutations() == 4 && !w->QueryRunning(); }, 10000));
  const auto requests = FServer.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.back().find("\r\n\r\nNP_000050 76 K\n"), std::string::npos) << requests.back();
  EXPECT_EQ(w->StatusText(0), "  Request completed");
  EXPECT_EQ(w->PageControl()->currentIndex(), 1);
  Photograph(w, "mutation_explorer_in_app.png");
  FForm->ClearData();
  SetSeqDataInstallHost(&FInstallHost);
}

TEST_F(MutationClientApp, AnAccessionTheServiceNamesIsCheckedBeforeUse) {
  FServer.Script("/ZOVA-MD/searchForSeq.php",
                 {200, "<results><result><gene_name>X</gene_name><nmid>../../etc/passwd</nmid>"
                       "<npid>NP_1</npid><product>p</product></result></results>"});
  TMdWelcomeForm welcome(FForm.get());
  welcome.DoInteractiveButtonClick();
  TMutationExplorerForm* w = MutationExplorerForm(nullptr, false);
  w->SearchEdit()->setText("x gene");
  w->SearchBtnClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->GeneGrid()->rowCount() == 1; }, 10000));
  FDialogs.Clear();
  w->DiagnoseGene(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->DetailView() && !w->DetailView()->FetchRunning(); }, 10000));
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_NE(FDialogs.Shown()[0].Msg.find("invalid mRNA accession"), std::string::npos) << FDialogs.Shown()[0].Msg;
  for (const auto& r : FServer.Requests()) EXPECT_EQ(r.find("passwd"), std::string::npos);
  EXPECT_FALSE(D_InputSeqData);
}

}  // namespace
}  // namespace zova
