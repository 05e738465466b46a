// A small viewer of the tree drawing control: shows the first tree of a
// Newick file in a window, in the style asked for. With --png it saves the
// window as it appears on the screen (and, with --whole, the whole drawing)
// and quits, which is how drawings are looked at under Xvfb:
//
//   xvfb-run -a tree_viewer tests/fixtures/treedraw/woodmouse_nj.nwk --layout circle --png circle.png
//
// Options: --layout traditional|radiation|circle, --branch rectangular|curved|straight,
// --rooted, --ppo N (room per tip), --size WxH (window), --png FILE, --whole FILE,
// --lengths (show branch lengths), --stats (show support values), --focus N
// (focus node N), --edit N (open the name editor on tip N), --export PREFIX
// (write PREFIX.png, .svg and .pdf), --clipboard (copy the tree, then print
// what xclip lists as the clipboard's targets).

#include <QApplication>
#include <QFontDatabase>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "treedraw/tree_drawing_load.h"
#include "treedraw/ui/tree_custom_control.h"
#include "trees/tree_list.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: tree_viewer FILE [--layout traditional|radiation|circle] [--branch rectangular|curved|straight]\n"
      "                   [--rooted] [--ppo N] [--size WxH] [--png FILE] [--whole FILE] [--lengths] [--stats]\n"
      "                   [--focus N] [--edit N] [--export PREFIX] [--clipboard]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) return Usage();
  std::string style = "traditional", branch = "rectangular", png, whole, exportPrefix;
  int ppo = 20, width = 900, height = 700, focus = 0, edit = 0;
  bool rooted = false, lengths = false, stats = false, clipboard = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--layout")
      style = next();
    else if (a == "--branch")
      branch = next();
    else if (a == "--rooted")
      rooted = true;
    else if (a == "--lengths")
      lengths = true;
    else if (a == "--stats")
      stats = true;
    else if (a == "--ppo")
      ppo = std::atoi(next().c_str());
    else if (a == "--png")
      png = next();
    else if (a == "--whole")
      whole = next();
    else if (a == "--focus")
      focus = std::atoi(next().c_str());
    else if (a == "--edit")
      edit = std::atoi(next().c_str());
    else if (a == "--export")
      exportPrefix = next();
    else if (a == "--clipboard")
      clipboard = true;
    else if (a == "--size")
      std::sscanf(next().c_str(), "%dx%d", &width, &height);
    else
      return Usage();
  }
  zova::TTreeList list;
  try {
    if (!list.ImportFromNewickFile(argv[1]) || list.NoOfTrees() == 0) {
      std::fprintf(stderr, "Cannot read a tree from %s: %s\n", argv[1], list.ErrorMsg.c_str());
      return 1;
    }
    zova::TTreeCustomControl control(nullptr, zova::tttOriTree);
    control.setWindowTitle(QString::fromStdString("Tree viewer: " + std::string(argv[1])));
    control.resize(width, height);
    control.SetPixelsPerOTU(ppo);
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.NoOfOTUs(); ++i) names.push_back(list.GetOTUName(i));
    control.IsRooted = rooted;
    list.Items(0)->SetIsStats(list.isStats());
    control.MaxStatsValue = std::max(0.0, list.MaxStats());
    zova::AssignTreeData(control, *list.Items(0), names);
    control.SetTreeStyle(zova::StringToTreeStyle(style));
    control.SetBranchStyle(zova::StringToBranchStyle(branch));
    control.SetShowBLen(lengths);
    control.SetShowStats(stats);
    control.AllowMouseDrag = true;
    control.AllowArrowKeys = true;
    control.Refresh();
    control.show();
    if (focus > 0) control.FocusOnNode(focus);
    if (edit > 0) QTimer::singleShot(100, [&] { control.FocusOnName(edit); });
    if (!exportPrefix.empty()) {
      control.SaveToPNG(exportPrefix + ".png");
      control.SaveToSVG(exportPrefix + ".svg");
      control.SaveToPDF(exportPrefix + ".pdf");
    }
    QProcess xclip;
    if (clipboard) {
      // xclip asks this process for the targets, so the event loop must run.
      QTimer::singleShot(300, [&] {
        control.CopyImageToClipboard();
        QObject::connect(&xclip, &QProcess::finished, [&] {
          std::printf("%s", xclip.readAllStandardOutput().constData());
          app.quit();
        });
        xclip.start("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"});
      });
    } else if (!png.empty() || !whole.empty()) {
      QTimer::singleShot(300, [&] {
        if (!png.empty()) control.grab().save(QString::fromStdString(png));
        if (!whole.empty()) control.RenderImage().save(QString::fromStdString(whole));
        app.quit();
      });
    }
    return app.exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
