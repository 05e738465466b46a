// Pictures of the matrix window for a look under Xvfb (not run by default):
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a tests/results_ui/test_results_ui
//     --gtest_also_run_disabled_tests --gtest_filter='*Screenshots*'

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <cmath>
#include <cstdlib>

#include "results/ui/display_matrix_dlg.h"
#include "results/ui/display_matrix_model.h"
#include "results_matrix/matrix_test_support.h"

namespace zova {
namespace {

// Pending events and a short wait give the window time to lay out and paint before it is grabbed.
// The environment variable must be set, since a null pointer cannot become a std::string; the test
// skips itself without it.
void Save(QWidget* W, const std::string& Name) {
  QApplication::processEvents();
  QTest::qWait(200);
  W->grab().save(QString::fromStdString(std::string(std::getenv("ZOVA_SCREENSHOT_DIR")) + "/" + Name + ".png"));
}

// Takes over the data and returns a shown window that the caller has to close.
TDisplayMatrixDlg* Open(std::unique_ptr<TD_DisplayMatrix> M) {
  M->Initialize();
  auto* w = new TDisplayMatrixDlg;
  w->LinkVisualStatusClass(std::make_unique<TVS_DisplayMatrix>());
  w->LinkDataClass(std::move(M));
  w->show();
  return w;
}

TEST(DisplayMatrixDlgLook, DISABLED_Screenshots) {
  if (!std::getenv("ZOVA_SCREENSHOT_DIR")) GTEST_SKIP() << "ZOVA_SCREENSHOT_DIR is not set";
  std::vector<std::string> names, groups;
  for (int i = 0; i < 50; ++i) {
    // Numbers rise by 37, so index 7 gives 1000 + 259 = 1259, the name searched for below.
    names.push_back("Mus_sylvaticus_" + std::to_string(1000 + i * 37));
    groups.push_back("Pop" + std::to_string(1 + i % 4));
  }
  // Below the diagonal i - j is positive, so values stay between 0.01 and 0.0425. The root in the
  // error formula therefore has a positive argument.
  auto d = [](int i, int j) {
    return 0.01 + 0.002 * std::fabs(std::sin(i * 1.3 + j * 0.7)) * (i % 4 + 1) + 0.0005 * (i - j);
  };
  auto se = [&](int i, int j) { return std::sqrt(d(i, j) * (1 - d(i, j)) / 965); };
  auto m = test::PairwiseMatrix(names, d, groups, se);
  // One missing distance in the lower triangle puts an undefined cell among the numbers.
  m->FNxNDist[17][9] = InvalidDistValue;
  TDisplayMatrixDlg* w = Open(std::move(m));
  w->resize(900, 600);
  w->Grid()->setCurrentIndex(w->Model()->index(4, 2));
  Save(w, "matrix50_se");
  w->SearchEdit->setText("1259");
  w->FindFirstAction->trigger();
  Save(w, "matrix50_search");
  w->SortBy(TMatrixSort::msByDistance);
  Save(w, "matrix50_sorted");
  w->UpperRightAction->trigger();
  w->ShowGroupNamesItem->trigger();
  Save(w, "matrix50_upper_groups");

  // A test result: probabilities below, statistics above.
  std::vector<std::string> few{"Human", "Chimpanzee", "Gorilla", "Orangutan", "Gibbon", "Macaque"};
  // Mixes signs and sizes: pair (2,1) gives -0.03 * 1 / 5 = -0.006, pair (1,0) gives 0.01 and pair
  // (2,0) gives 0.14.
  auto p = [](int i, int j) {
    if ((i + j) % 3 == 0) return -0.03 * (i - j) / 5;
    return (i + j) % 3 == 1 ? 0.01 * (i + j) : std::fmod(0.01 * (i * 7 + j * 3), 0.9);
  };
  auto stat = [](int i, int j) { return 0.5 * i + j; };
  const std::function<double(int, int)> probability = p, statistic = stat;
  auto t = test::PairwiseMatrix(few, probability, {}, statistic);
  t->FIsTestResult = true;
  t->FValueLabel = "Prob";
  t->FStdErrLabel = "Stat";
  t->FMethodName = "Codon-based Test of Neutrality";
  TDisplayMatrixDlg* test = Open(std::move(t));
  Save(test, "test_result");

  // The second group has no valid mean, which shows how a gap looks in the one-column table.
  auto within = test::ColumnMatrix(gdWithinGroupMean, {"Pop1", "Pop2", "Pop3", "Pop4"},
                                   {0.0123, InvalidDistValue, 0.0345, 0.021}, {0.002, 0.001, 0.003, 0.0025});
  TDisplayMatrixDlg* column = Open(std::move(within));
  Save(column, "within_groups");
  for (TDisplayMatrixDlg* x : {w, test, column}) x->close();
}

}  // namespace
}  // namespace zova
