#pragma once
// Shared pieces of the tree-drawing tests: loading Newick text into a
// drawing, a renderer that records every primitive with the canvas state it
// was called with, the ape/phangorn fixture reader, and clade sets of a
// drawn tree for rooted Robinson-Foulds comparisons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "treedraw/tree_drawing.h"
#include "treedraw/tree_drawing_load.h"
#include "treedraw/tree_walk.h"
#include "trees/tree_list.h"

namespace zova::test {

// Reads Newick text into Drawing; Rooted sets the drawing's IsRooted first
// (then no automatic rerooting happens); the taxa named in Outgroup are
// flagged as the outgroup.
inline void LoadNewick(TTreeDrawing& Drawing, const std::string& Newick, bool Rooted,
                       const std::set<std::string>& Outgroup = {}) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick(Newick)) << list.ErrorMsg;
  std::vector<std::string> names;
  for (int32_t i = 0; i < list.NoOfOTUs(); ++i) {
    names.push_back(list.GetOTUName(i));
    list.Items(0)->SetIsOutgroupMember(i, Outgroup.count(names.back()) > 0);
  }
  Drawing.IsRooted = Rooted;
  // Support values only when the text has them, in the list's scale.
  list.Items(0)->SetIsStats(list.isStats());
  Drawing.MaxStatsValue = std::max(0.0, list.MaxStats());
  AssignTreeData(Drawing, *list.Items(0), names);
}

// The neighbour-joining tree of the woodmouse fixture, as Newick text.
inline std::string WoodmouseNewick() {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/treedraw/woodmouse_nj.nwk");
  EXPECT_TRUE(in.good()) << "woodmouse_nj.nwk is missing";
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

inline TpNode NodeByName(const TTreeDrawing& Drawing, const std::string& Name) {
  for (int32_t i = 1; i <= Drawing.NoOfOTUs(); ++i)
    if (Drawing.GetNode(i)->Name == Name) return Drawing.GetNode(i);
  return nullptr;
}

inline std::string TipsBelow(TpNode Node) {
  std::vector<std::string> names;
  WalkPreOrder(Node, [&](TNode* n) {
    if (n->IsOTU) names.push_back(n->Name);
  });
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& s : names) joined += (joined.empty() ? "" : ",") + s;
  return joined;
}

// The clades of the drawn (rooted) tree: every internal node but the root.
inline std::set<std::string> Clades(const TTreeDrawing& Drawing) {
  std::set<std::string> clades;
  for (int32_t i = Drawing.NoOfOTUs() + 1; i <= Drawing.GetNoOfNodes(); ++i)
    if (Drawing.GetNode(i) != Drawing.Root()) clades.insert(TipsBelow(Drawing.GetNode(i)));
  return clades;
}

// The names of a comma-separated list.
inline std::set<std::string> NameSet(const std::string& Joined) {
  std::set<std::string> names;
  std::stringstream in(Joined);
  std::string name;
  while (std::getline(in, name, ',')) names.insert(name);
  return names;
}

inline double RootToTip(TpNode Tip) {
  double d = 0;
  for (TpNode n = Tip; n->Anc; n = n->Anc) d += n->Branch.Length;
  return d;
}

// One block of ape_treedraw.txt.
struct TApeCase {
  std::string Kind, Name, Newick;
  std::vector<std::vector<std::string>> Rows;  // every other line, split at blanks
};

// Blocks of a fixture file (a path below the fixtures folder).
inline std::vector<TApeCase> ReadApeCases(const std::string& File = "treedraw/ape_treedraw.txt") {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/" + File);
  std::vector<TApeCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string head;
    words >> head;
    if (head == "case") {
      cases.emplace_back();
      words >> cases.back().Kind >> cases.back().Name;
    } else if (head == "newick") {
      words >> cases.back().Newick;
    } else if (head != "end" && !head.empty()) {
      // The Newick reader turns underscores in names into blanks.
      std::vector<std::string> row{head};
      std::string w;
      while (words >> w) row.push_back(w);
      for (auto& field : row) std::replace(field.begin(), field.end(), '_', ' ');
      cases.back().Rows.push_back(row);
    }
  }
  return cases;
}

// The reference cases of rerooting, common ancestors and tip distances.
inline constexpr const char* TreeFilesFixture = "treefiles/treefiles.txt";

inline std::vector<TApeCase> ApeCasesOfKind(const std::string& Kind,
                                            const std::string& File = "treedraw/ape_treedraw.txt") {
  std::vector<TApeCase> all = ReadApeCases(File);
  std::vector<TApeCase> some;
  for (auto& c : all)
    if (c.Kind == Kind) some.push_back(c);
  return some;
}

// One recorded primitive: its kind, points (client coordinates), text and
// the canvas it saw.
struct TRecordedCall {
  std::string Kind;
  std::vector<TPoint> Points;
  std::string Text;
  int32_t Angle = 0;
  TTreePen Pen;
  TTreeBrush Brush;
  TTreeFont Font;
  bool Filled = false;
};

class TRecordingRenderer : public TAbstractTreeRenderer {
 public:
  explicit TRecordingRenderer(std::vector<TRecordedCall>* Sink) : TAbstractTreeRenderer(nullptr), FSink(Sink) {}
  void MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle) override {
    Record("text", {{X, Y}}).Text = Text;
    FSink->back().Angle = Angle;
  }
  void MPolyline(std::span<const TPoint> P) override { Record("polyline", {P.begin(), P.end()}); }
  void MPolygon(std::span<const TPoint> P) override { Record("polygon", {P.begin(), P.end()}); }
  void MRectangle(std::span<const TPoint> P, bool Filled) override {
    Record("rectangle", {P.begin(), P.end()}).Filled = Filled;
  }
  void MRoundRectangle(const TRect& R, bool Filled, int32_t, int32_t) override {
    Record("roundrect", {{R.Left, R.Top}, {R.Right, R.Bottom}}).Filled = Filled;
  }
  void MPolyBezier(std::span<const TPoint> P, int32_t NumPts, bool Filled, bool) override {
    Record("bezier", {P.begin(), P.begin() + std::min<size_t>(P.size(), NumPts)}).Filled = Filled;
  }
  void MDrawImage(int32_t X, int32_t Y, const TTreeImage&) override { Record("image", {{X, Y}}); }
  void MDrawArc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t S, int32_t W) override {
    Record("arc", {{X1, Y1}, {X2, Y2}, {S, W}});
  }
  void MDrawEllipse(const TRect& R) override { Record("ellipse", {{R.Left, R.Top}, {R.Right, R.Bottom}}); }
  void MDrawSquare(int32_t X, int32_t Y, int32_t Size, double, bool Filled) override {
    Record("square", {{X, Y}, {Size, Size}}).Filled = Filled;
  }

 private:
  TRecordedCall& Record(const char* Kind, std::vector<TPoint> Points) {
    TRecordedCall c;
    c.Kind = Kind;
    c.Points = std::move(Points);
    if (FCanvas) {
      c.Pen = FCanvas->Pen;
      c.Brush = FCanvas->Brush;
      c.Font = FCanvas->Font;
    }
    FSink->push_back(std::move(c));
    return FSink->back();
  }
  std::vector<TRecordedCall>* FSink;
};

// A drawing that records what it draws; the client area shows the whole box.
class TRecordedDrawing : public TTreeDrawing {
 public:
  explicit TRecordedDrawing(TTreeboxType Type = tttOriTree) : TTreeDrawing(Type) {
    InstallRenderer(tdtCanvas, std::make_unique<TRecordingRenderer>(&Calls));
    SetPixelsPerOTU(20);
  }
  // Lays out and draws everything once (the whole box painted).
  void DrawAll() {
    Refresh();
    Calls.clear();
    SetClientSize(std::max(BoxWidth(), 1), std::max(BoxHeight(), 1));
    Canvas().ClipRect = TRect{0, 0, std::max(BoxWidth(), 1), std::max(BoxHeight(), 1)};
    DrawTree();
  }
  std::vector<TRecordedCall> CallsOf(const std::string& Kind) const {
    std::vector<TRecordedCall> some;
    for (const auto& c : Calls)
      if (c.Kind == Kind) some.push_back(c);
    return some;
  }
  std::vector<TRecordedCall> Calls;
};

}  // namespace zova::test
