// How long a large result page takes to show its first screen and to load
// whole, and what a browser window and a further tab cost in memory (this
// process and the browser's helper processes together). Runs offscreen; each
// iteration shows the page in a fresh window.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QWebEngineView>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "browser/ui/browser_setup.h"
#include "browser/ui/zova_browser_frm.h"

namespace {

// Resident memory of a process and its descendants, in MiB.
double TreeMemoryMB(int Pid) {
  double kb = 0;
  {
    std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmRSS:", 0) == 0) kb += std::stod(line.substr(6));
  }
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      const int pid = std::atoi(e->d_name);
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string s;
      std::getline(stat, s);
      const size_t close = s.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(s.substr(close + 2));
      char state;
      int ppid = 0;
      rest >> state >> ppid;
      if (ppid == Pid) kb += TreeMemoryMB(pid) * 1024;
    }
    closedir(d);
  }
  return kb / 1024;
}

std::string BigTable(size_t Bytes) {
  std::string html = "<html><body><table>";
  int i = 0;
  while (html.size() < Bytes) {
    html += "<tr><td>taxon_" + std::to_string(i++) +
            "</td><td>0.123456</td><td>0.234567</td><td>0.345678</td><td>0.456789</td></tr>\n";
  }
  return html + "</table></body></html>";
}

bool WaitLoaded(zova::TZovaBrowserFrm& W, int Before) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 120000) {
    zova::TBrowserFrame* f = W.ActiveFrame();
    if (f && f->LoadCount > Before && !f->BrowserIsLoading()) return true;
    QTest::qWait(5);
  }
  return false;
}

// True once the view shows text (dark pixels) in its upper left part, where
// the first rows of the table land.
bool ShowsRows(QWebEngineView* View) {
  if (!View) return false;
  const QImage image = View->grab().toImage();
  int dark = 0;
  for (int y = 0; y < std::min(image.height(), 200); y += 2)
    for (int x = 0; x < std::min(image.width(), 300); x += 2) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  return dark > 200;
}

QVariant RunInPage(zova::TBrowserFrame* Frame, const QString& Script) {
  QVariant result;
  bool done = false;
  Frame->Chromium1->page()->runJavaScript(Script, [&](const QVariant& R) {
    result = R;
    done = true;
  });
  QElapsedTimer t;
  t.start();
  while (!done && t.elapsed() < 120000) QTest::qWait(5);
  return result;
}

// The time until the first rows of a large result table are on screen (the
// iteration time), until the whole page has loaded ("whole_ms"), and the
// page's own first contentful paint after its navigation began ("fcp_ms").
void BM_ShowResultPage(benchmark::State& State) {
  const std::string html = BigTable(static_cast<size_t>(State.range(0)) * 1024 * 1024);
  double whole = 0, fcp = 0;
  for (auto _ : State) {
    zova::TZovaBrowserFrm w;
    w.RunInExcelExportMode();
    w.resize(1000, 700);
    w.show();
    QElapsedTimer t;
    t.start();
    w.LoadHtmlFromString(html);
    double first = -1;
    while (t.elapsed() < 120000) {
      zova::TBrowserFrame* f = w.ActiveFrame();
      if (first < 0 && ShowsRows(w.ActiveTabChromium())) first = t.elapsed();
      if (first >= 0 && f && f->LoadCount > 0 && !f->BrowserIsLoading()) break;
      QTest::qWait(5);
    }
    if (first < 0 || !WaitLoaded(w, 0)) State.SkipWithError("the page did not show");
    whole += t.elapsed();
    State.SetIterationTime(first / 1000.0);
    fcp += RunInPage(w.ActiveFrame(),
                     "(performance.getEntriesByName('first-contentful-paint')[0]||{startTime:-1}).startTime")
               .toDouble();
  }
  State.counters["MiB"] = static_cast<double>(html.size()) / (1024 * 1024);
  State.counters["whole_ms"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
  State.counters["fcp_ms"] = benchmark::Counter(fcp, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShowResultPage)->Arg(1)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemoryPerWindowAndTab(benchmark::State& State) {
  for (auto _ : State) {
    const double before = TreeMemoryMB(getpid());
    zova::TZovaBrowserFrm w;
    w.RunInDefaultWebBrowserMode();
    w.show();
    w.InitialTab("data:text/html,<p>first</p>");
    WaitLoaded(w, 0);
    QTest::qWait(300);
    const double oneTab = TreeMemoryMB(getpid());
    w.NewTab("data:text/html,<p>second</p>");
    WaitLoaded(w, 0);
    QTest::qWait(300);
    const double twoTabs = TreeMemoryMB(getpid());
    State.counters["window_MiB"] = oneTab - before;
    State.counters["tab_MiB"] = twoTabs - oneTab;
  }
}
BENCHMARK(BM_MemoryPerWindowAndTab)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  zova::PrepareBrowserFramework();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
