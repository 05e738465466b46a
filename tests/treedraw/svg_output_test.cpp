// SVG output: the element strings of every drawing primitive and of the
// element builders, written against the element templates by hand, the
// escaping of text, font names and the document name, and what happens
// when the file cannot be written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/errors.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "treedraw/svg_strings.h"
#include "treedraw/svg_tree_renderer.h"
#include "treedraw_test_support.h"

namespace zova {
namespace {

// Reads the file without its line ends. A file that cannot be opened gives an empty list, not an
// error, so a caller sees a failed write as missing lines.
std::vector<std::string> Lines(const std::string& FileName) {
  std::ifstream in(FileName);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Runs Draw on an open document and returns the lines between the
// background and the closing element.
std::vector<std::string> Drawn(TTreeCanvas& Canvas, const std::function<void(TSvgTreeRenderer&)>& Draw) {
  // The folder is declared first, so it outlives the renderer that writes into it.
  test::TTempDir dir;
  TSvgTreeRenderer r(&Canvas);
  r.Initialize(dir / "t.svg", 40, 30);
  Draw(r);
  // The file is read only after Finalize, which writes the closing group and svg elements that the
  // checks below count on.
  r.Finalize();
  std::vector<std::string> lines = Lines(dir / "t.svg");
  // An empty drawing already has five lines: the svg element, the white background, the opening
  // group, and the two closing elements.
  EXPECT_GE(lines.size(), 5u);
  // EXPECT does not stop the function, and the ASSERT macros cannot be used in one that returns a
  // value. Without this return a short file would make the indexes and the iterator range below
  // run outside the vector.
  if (lines.size() < 5) return {};
  EXPECT_EQ(lines[2], "<g transform=\"translate(0.5,0.5)\">");
  EXPECT_EQ(lines[lines.size() - 2], "</g>");
  // Drops three lines in front and two behind, so a file of exactly five lines gives an empty
  // list.
  return std::vector<std::string>(lines.begin() + 3, lines.end() - 2);
}

// Colours hold blue in the high byte and red in the low one, so 0x0000FF comes out as #FF0000 in
// the expected strings. Pen, brush and font have different colours, which shows at once when an
// element takes its colour from the wrong one.
TTreeCanvas MakeCanvas() {
  TTreeCanvas c;
  c.Pen = TTreePen{psSolid, 2, 0x0000FF};     // red
  c.Brush = TTreeBrush{bsSolid, 0x00FF00};    // green
  c.Font = TTreeFont("Arial", 12, 0xFF0000);  // blue, 16 px
  return c;
}

// One row of the table. Setup changes the standard canvas and may be null; Draw makes the calls;
// Expected holds the complete lines between the frame, and an empty list means that nothing may be
// written.
struct TPrimitiveCase {
  const char* Name;
  std::function<void(TTreeCanvas&)> Setup;
  std::function<void(TSvgTreeRenderer&)> Draw;
  std::vector<std::string> Expected;
};

// Numbers worth tracing: flat text at 10,20 lands at 14,36, that is 4 to the right and one font
// height of 16 down. Text turned by 900, in tenths of a degree, becomes rotate(270), because SVG
// turns clockwise. Continuous bezier points share their ends, so seven points give pieces 0-3 and
// 3-6; separate ones are taken in fours, and the three left over are dropped.
TEST(SvgRenderer, EveryPrimitiveWritesItsElement) {
  // The draw functions capture these arrays by reference, so they must live as long as the table.
  // Their lengths matter, since the element chosen depends on the number of points.
  const TPoint two[2] = {{1, 2}, {30, 4}};
  const TPoint three[3] = {{1, 2}, {3, 4}, {5, 6}};
  const TPoint one[1] = {{7, 8}};
  const TPoint seven[7] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
  const std::vector<TPrimitiveCase> cases = {
      {"horizontal text moves to its baseline",
       nullptr,
       [](auto& r) { r.MTextOut(10, 20, "A&B <c>", 0); },
       {"<text x=\"14\" y=\"36\" fill=\"#0000FF\" font-size=\"16\" font-family=\"Arial\" >A&amp;B &lt;c&gt;</text>"}},
      {"turned text keeps its anchor",
       nullptr,
       [](auto& r) { r.MTextOut(10, 20, "x", 900); },
       {"<text x=\"10\" y=\"20\" transform=\"rotate(270 10,20)\" fill=\"#0000FF\" font-size=\"16\" "
        "font-family=\"Arial\" >x</text>"}},
      {"two points are a line",
       nullptr,
       [&](auto& r) { r.MPolyline(two); },
       {"<line x1=\"1\" y1=\"2\" x2=\"30\" y2=\"4\" stroke=\"#FF0000\" stroke-width=\"2\" "
        "stroke-linecap=\"square\"/>"}},
      {"a dashed line carries its dash array",
       [](auto& c) { c.Pen.Style = psDashDot; },
       [&](auto& r) { r.MPolyline(two); },
       {"<line x1=\"1\" y1=\"2\" x2=\"30\" y2=\"4\" stroke-dasharray=\"4 2\" stroke=\"#FF0000\" stroke-width=\"2\" "
        "stroke-linecap=\"square\"/>"}},
      {"three points are a polyline",
       [](auto& c) { c.Pen.Style = psDot; },
       [&](auto& r) { r.MPolyline(three); },
       {"<polyline points=\"1,2 3,4 5,6\" fill=\"none\" stroke-dasharray=\"2\" stroke=\"#FF0000\" "
        "stroke-width=\"2\" stroke-linecap=\"square\"/>"}},
      {"one point is a polyline of one pair",
       nullptr,
       [&](auto& r) { r.MPolyline(one); },
       {"<polyline points=\"7,8\" fill=\"none\" stroke=\"#FF0000\" stroke-width=\"2\" stroke-linecap=\"square\"/>"}},
      {"a polygon with a clear brush is white",
       [](auto& c) { c.Brush.Style = bsClear; },
       [&](auto& r) { r.MPolygon(three); },
       {"<polygon points=\"1,2 3,4 5,6 \" fill=\"white\" stroke=\"#FF0000\" stroke-width=\"2\" "
        "stroke-linecap=\"square\"/>"}},
      {"a rectangle is a polygon filled by the brush",
       nullptr,
       [&](auto& r) { r.MRectangle(three, false); },
       {"<polygon points=\"1,2 3,4 5,6 \" fill=\"#00FF00\" stroke=\"#FF0000\" stroke-width=\"2\" "
        "stroke-linecap=\"square\"/>"}},
      {"an unfilled rounded rectangle is white",
       nullptr,
       [](auto& r) {
         // The rectangle is given by its edges and the element by its size: 11 - 1 = 10 wide and
         // 22 - 2 = 20 high. The radii 3 and 4 go through unchanged.
         r.MRoundRectangle(TRect{1, 2, 11, 22}, false, 3, 4);
       },
       {"<rect x=\"1\" y=\"2\" rx=\"3\" ry=\"4\" width=\"10\" height=\"20\" fill=\"white\" stroke=\"#FF0000\" "
        "stroke-width=\"2\" stroke-linecap=\"square\" />"}},
      {"a bezier of three points writes nothing", nullptr, [&](auto& r) { r.MPolyBezier(three, 3, false, true); }, {}},
      {"seven continuous points are two paths",
       nullptr,
       [&](auto& r) { r.MPolyBezier(seven, 7, true, true); },
       {"<path fill=\"#00FF00\" stroke=\"#FF0000\" stroke-width=\"2\" d=\"M0,0 C1,1 2,2 3,3\" />",
        "<path fill=\"#00FF00\" stroke=\"#FF0000\" stroke-width=\"2\" d=\"M3,3 C4,4 5,5 6,6\" />"}},
      {"seven separate points are one path",
       nullptr,
       [&](auto& r) { r.MPolyBezier(seven, 7, false, false); },
       {"<path fill=\"none\" stroke=\"#FF0000\" stroke-width=\"2\" d=\"M0,0 C1,1 2,2 3,3\" />"}},
      {"a picture is not part of the output",
       nullptr,
       [](auto& r) {
         // A valid picture of 2 by 2 with its four pixels, so the empty result does not come from
         // empty input.
         r.MDrawImage(1, 1, TTreeImage{2, 2, {0, 0, 0, 0}});
       },
       {}},
      {"an ellipse with a clear brush is white, without stroke width",
       [](auto& c) { c.Brush.Style = bsClear; },
       [](auto& r) {
         // Odd sizes show the rounding, where halves go to the even number: the centre 12.5,25.5
         // becomes 12,26 and the radii 2.5 and 5.5 become 2 and 6. Rounding halves up would give
         // 13 and 3 instead.
         r.MDrawEllipse(TRect{10, 20, 15, 31});
       },
       {"<ellipse cx=\"12\" cy=\"26\" rx=\"2\" ry=\"6\" fill=\"white\" stroke=\"#FF0000\" />"}},
      {"a filled square",
       nullptr,
       [](auto& r) { r.MDrawSquare(5, 6, 3, 0.5, true); },
       {"<rect width=\"6\" height=\"6\" x=\"5\" y=\"6\" fill=\"#00FF00\" />"}},
      {"an unfilled square has no fill",
       nullptr,
       [](auto& r) { r.MDrawSquare(5, 6, 3, 0.5, false); },
       {"<rect width=\"6\" height=\"6\" x=\"5\" y=\"6\" fill=\"none\" />"}},
      {"a clear pen draws no line",
       [](auto& c) { c.Pen.Style = psClear; },
       [&](auto& r) { r.MPolyline(two); },
       {"<line x1=\"1\" y1=\"2\" x2=\"30\" y2=\"4\" stroke=\"none\" stroke-width=\"2\" stroke-linecap=\"square\"/>"}},
  };
  for (const auto& c : cases) {
    // A new canvas for each row, because Setup changes pen or brush and the next row expects the
    // standard look.
    TTreeCanvas canvas = MakeCanvas();
    // A null Setup is an empty std::function, and calling one throws.
    if (c.Setup) c.Setup(canvas);
    // Compares the whole list, so an extra element fails the row just as a wrong one does.
    EXPECT_EQ(Drawn(canvas, c.Draw), c.Expected) << c.Name;
  }
}

// The arc is checked by its shape and not by exact strings: how many pieces there are, how each
// begins, and that together they close.
TEST(SvgRenderer, AWholeCircleBecomesOnePathPerPieceWithoutFill) {
  TTreeCanvas canvas = MakeCanvas();
  // A sweep of 5760 is a full turn, which makes 16 units to a degree.
  const auto lines = Drawn(canvas, [](auto& r) { r.MDrawArc(0, 0, 100, 100, 0, 5760); });
  // Also guards the front and back calls below, which need a line to look at.
  ASSERT_GE(lines.size(), 4u);
  for (const auto& l : lines) {
    // The canvas has a solid green brush, so fill none shows that an arc ignores the brush.
    EXPECT_TRUE(l.starts_with("<path fill=\"none\" stroke=\"#FF0000\" stroke-width=\"2\" d=\"M")) << l;
  }
  // The pieces join: each starts where the one before ended.
  auto ends = [](const std::string& l) {
    // Skips the four characters of the match itself, leaving the position at the first coordinate.
    const size_t m = l.find("d=\"M") + 4;
    const std::string d = l.substr(m, l.find('"', m) - m);
    // The start is the text before the first blank and the end the text after the last one: a path
    // of M0,0 C1,1 2,2 3,3 gives 0,0 and 3,3.
    return std::make_pair(d.substr(0, d.find(' ')), d.substr(d.rfind(' ') + 1));
  };
  // The points are compared as written text, so neighbouring pieces must round their common point
  // alike.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(ends(lines[i]).first, ends(lines[i - 1]).second);
  // The last piece has to come back to the start of the first, or the circle would stay open.
  EXPECT_EQ(ends(lines.back()).second, ends(lines.front()).first);
}

TEST(SvgRenderer, DocumentFrameAndEscapedNames) {
  test::TTempDir dir;
  TTreeCanvas canvas = MakeCanvas();
  // Holds all four characters that are replaced in an attribute value: the quote, the ampersand
  // and both angle brackets.
  canvas.Font.Name = "Fancy \"Sans\" & <Co>";
  TSvgTreeRenderer r(&canvas);
  r.MTextOut(1, 1, "before", 0);  // nothing is open yet
  // The same characters in the file name, which is written into the name attribute of the svg
  // element without its folder.
  const std::string name = dir / "a&b\"<c>.svg";
  r.Initialize(name, 200, 100);
  r.MTextOut(0, 0, "t", 0);
  r.Finalize();
  // Finalize has closed the document, so this call must leave the file as it is.
  r.MTextOut(1, 1, "after", 0);
  const auto lines = Lines(name);
  // Exactly six lines: five for the frame and one for the text t. Either of the two calls outside
  // the open document would make it more.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0],
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
            "width=\"200\" height=\"100\" name=\"a&amp;b&quot;&lt;c&gt;.svg\" y=\"0\" viewBox=\"0 0 200 100\">");
  // Five points, the last equal to the first, so the outline of the background is closed.
  EXPECT_EQ(lines[1], "<polyline points=\"200,100 0,100 0,0 200,0 200,100\" fill=\"white\" />");
  // The drawing sits in a group that puts coordinates on pixel centres.
  EXPECT_EQ(lines[2], "<g transform=\"translate(0.5,0.5)\">");
  // Text at 0,0 shows the bare offset to the baseline: 4 across and the 16 of the font height
  // down.
  EXPECT_EQ(lines[3],
            "<text x=\"4\" y=\"16\" fill=\"#0000FF\" font-size=\"16\" "
            "font-family=\"Fancy &quot;Sans&quot; &amp; &lt;Co&gt;\" >t</text>");
  EXPECT_EQ(lines[4], "</g>");
  EXPECT_EQ(lines[5], "</svg>");
}

TEST(SvgRenderer, DocumentWithAnId) {
  test::TTempDir dir;
  TTreeCanvas canvas = MakeCanvas();
  TSvgTreeRenderer r(&canvas);
  r.Initialize(dir / "x.svg", 5, 6);
  // Called while the document is open, so it writes a second svg element inside the group. The
  // arguments after the name are width, height, y and id.
  r.OpenSVG("n", 7, 8, 9, "id1");
  r.Finalize();
  // Index 3 is the first line after the frame. The id stands between y and viewBox; the document
  // element of the test above, opened without one, has no id attribute at all.
  EXPECT_EQ(Lines(dir / "x.svg")[3],
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
            "width=\"7\" height=\"8\" name=\"n\" y=\"9\" id=\"id1\" viewBox=\"0 0 7 8\">");
}

TEST(SvgStrings, ElementBuilders) {
  // Two attributes, to show that they are written in the order given.
  const TXmlAttribute attrs[2] = {{"fill", "red"}, {"id", "a"}};
  const TPoint pts[2] = {{1, 2}, {3, 4}};
  struct TCase {
    std::string Got, Expected;
  };
  // TextToSvgText writes its text as it stands, so a<b stays unescaped and the caller has to run
  // HtmlEntities first where that is wanted. In the wrapping row the blank before each word
  // counts: aa bb takes 6 characters or 12 of the 14 units, and cc would bring it to 18, so it
  // starts a new span.
  const std::vector<TCase> cases = {
      {PointsToSvgLine(pts, attrs), "<polyline points=\"1,2 3,4\" fill=\"red\" id=\"a\" />"},
      {PointsToSvgPolygon(pts, {}), "<polygon points=\"1,2 3,4\" />"},
      {TextToSvgText(5, 6, "a<b", attrs), "<text x=\"5\" y=\"6\" fill=\"red\" id=\"a\" >a<b</text>"},
      {TextToVerticalSvgText(5, 6, "t", attrs),
       "<text x=\"5\" y=\"6\" fill=\"red\" id=\"a\" transform=\"rotate(90 5,6)\" >t</text>"},
      {RectToSvgRect(TRect{1, 2, 11, 7}, attrs),
       "<rect x=\"2\" y=\"2\" width=\"10\" height=\"5\" fill=\"red\" id=\"a\" />"},
      {RectToSvgRect(TRect{1, 2, 11, 7}, {}), "<rect x=\"2\" y=\"2\" width=\"10\" height=\"5\" />"},
      {RectToPolyline(TRect{0, 0, 2, 3}, {}), "<polyline points=\"0,0 2,0 2,3 0,3 0,0\" />"},
      {CircleToSvgCircle(1, 2, 3, attrs), "<circle cx=\"1\" cy=\"2\" r=\"3\" fill=\"red\" id=\"a\" />"},
      {SvgImageTag(1, 2, 3, 4, "p.png"), "<image x=\"1\" y=\"2\" width=\"3\" height=\"4\" xlink:href=\"p.png\" />"},
      {HtmlEntities("a&b\"c<d>e'f"), "a&amp;b&quot;c&lt;d&gt;e'f"},
      {EscapeSqlSpecialChars("a\"b,c;d"), "a\\\"b\\,c\\;d"},
      {RemoveTabChars("a\tb\t"), "a b "},
      // 24 wide holds 3 characters of 8.
      {AddSvgTextToRect(TRect{0, 0, 24, 10}, "abc", {}, 8), "<text x=\"12\" y=\"7\" >abc</text>"},
      {AddSvgTextToRect(TRect{0, 0, 23, 10}, "a", {}, 8), ""},
      {AddSvgTextToRect(TRect{0, 0, 40, 10}, "   ", {}, 8), ""},
      {AddWrappedSvgTextToRect(TRect{0, 0, 10, 30}, "<tspan>a</tspan><TSPAN>b</TSPAN>", {}, 10),
       "<text x=\"5\" y=\"5\" ><tspan>a</tspan><TSPAN>b</TSPAN></text>"},
      {AddVerticalSvgTextToRect(TRect{0, 0, 20, 40}, "ab", "10", {}),
       "<text x=\"7\" y=\"20\" transform=\"rotate(90 7,20)\" >ab</text>"},
      {AddVerticalSvgTextToRect(TRect{0, 0, 9, 40}, "ab", "10", {}), ""},
      // Lines of at most 2 X = 14 units, 2 units a character.
      {WrapTextInTSpan("aa bb cc", 7, 12, 2),
       "<tspan x=\"7\" dy=\"12\"> aa bb</tspan><tspan x=\"7\" dy=\"12\"> cc</tspan>"},
      {WrapTextInTSpan("   ", 5, 12, 1), "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Expected);
  // The width grows with the text, 4 characters of 7, while the height stays that of one line.
  EXPECT_EQ(CustomTextWidth("abcd", 7), 28);
  EXPECT_EQ(CustomTextHeight("abcd", 7), 7);
}

// ---- the export of a drawn tree ----

TEST(SvgExport, WholeDrawingAtFourTimesTheQuarterExtentAndTheTargetRestored) {
  test::TTempDir dir;
  test::TRecordedDrawing d;
  test::LoadNewick(d, "((a:1,b:2):1,(c:1,d:3):2);", true);
  d.Refresh();
  d.SetClientSize(50, 50);  // smaller than the drawing: the export still has all of it
  // Scrolled away from the origin, so an export that kept the view's offset would shift the
  // drawing.
  d.ScrollTo(10, 10);
  ASSERT_TRUE(d.SaveToSVG(dir / "t.svg"));
  // The export switches the drawing to another target; both settings must be back for the next
  // paint on screen.
  EXPECT_EQ(d.GetTreeDrawingTarget(), tdtCanvas);
  EXPECT_FALSE(d.PaintWholeTree());
  // The view is at the origin afterwards, not at the 10 set above.
  EXPECT_EQ(d.ScrollX(), 0);
  const auto lines = Lines(dir / "t.svg");
  ASSERT_FALSE(lines.empty());
  // The size is that of the drawing, not of the 50 by 50 window.
  EXPECT_NE(lines[0].find(fmt::format("width=\"{}\" height=\"{}\"", d.DrawingWidth(), d.DrawingHeight())),
            std::string::npos);
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  // The brackets tie each name to the content of an element, so a letter inside an attribute does
  // not count.
  for (const char* name : {"> a<", "> b<", "> c<", "> d<"}) EXPECT_NE(all.find(name), std::string::npos) << name;
  EXPECT_EQ(lines.back(), "</svg>");
}

TEST(SvgExport, AFailedWriteRaisesAndLeavesNoFileClaimingSuccess) {
  test::TTempDir dir;
  test::TRecordedDrawing d;
  test::LoadNewick(d, "((a:1,b:2):1,(c:1,d:3):2);", true);
  d.Refresh();
  // A folder that does not exist.
  EXPECT_THROW(d.SaveToSVG(dir / "missing/t.svg"), EFileError);
  // A name taken by a folder: an old check ("does the name exist") said yes.
  std::filesystem::create_directory(dir / "taken.svg");
  EXPECT_THROW(d.SaveToSVG(dir / "taken.svg"), EFileError);
  // A failed save must not remove something that it did not create.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.svg"));
  // The target is reset on the way out of an exception too.
  EXPECT_EQ(d.GetTreeDrawingTarget(), tdtCanvas);
  // A full disk: the write fails when the text reaches the device, which
  // is left alone.
  if (std::filesystem::exists("/dev/full")) {
    // Written as try and catch because the message is checked as well as the type.
    try {
      d.SaveToSVG("/dev/full");
      ADD_FAILURE() << "a write to a full disk passed";
    } catch (const EFileError& e) {
      EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
  }
}

TEST(TreeExport, EmfIsRefusedAndTheTableListsInternalNodes) {
  test::TTempDir dir;
  // Catches message boxes while it is in scope, so the refusal can be read back below.
  TScopedRecordingDialogs dialogs;
  test::TRecordedDrawing d;
  test::LoadNewick(d, "((a:0.5,b:0.25):0.125,(c:1,d:2):3);", true);
  EXPECT_FALSE(d.SaveToEMF(dir / "t.emf"));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Unable to save as .emf file");
  // The refusal comes without even an empty file left behind.
  EXPECT_TRUE(dir.Entries().empty());

  const TStringList table = d.WriteTreeInTableFormat();
  ASSERT_EQ(table.Count(), 4);  // header and n - 1 internal nodes
  EXPECT_EQ(table[0], "AncId, Desc1, Desc2, Branch Length 1, Branch Length 2");
  // A set, because the order of the two inner rows is not fixed; only the root's place is checked.
  std::set<std::string> rows;
  for (int32_t i = 1; i < table.Count(); ++i) rows.insert(table[i]);
  // Tips by name, inner nodes by number; the root (7) is the last line.
  const TpNode ab = d.GetNode(test::NodeByName(d, "a")->Anc->Index);
  const TpNode cd = d.GetNode(test::NodeByName(d, "c")->Anc->Index);
  EXPECT_TRUE(rows.count(fmt::format("{}, a, b, 0.5000000000, 0.2500000000", ab->Index)));
  EXPECT_TRUE(rows.count(fmt::format("{}, c, d, 1.0000000000, 2.0000000000", cd->Index)));
  // With four tips the nodes number 2 * 4 - 1 = 7. The lengths are those of the two branches below
  // the root, in the order of the descendants.
  EXPECT_EQ(table[3], fmt::format("7, {}, {}, 0.1250000000, 3.0000000000", ab->Index, cd->Index));

  // Without branch lengths the two length columns go, but the number of rows stays.
  test::TRecordedDrawing plain;
  test::LoadNewick(plain, "((a,b),(c,d));", true);
  const TStringList t2 = plain.WriteTreeInTableFormat();
  EXPECT_EQ(t2[0], "AncId, Desc1, Desc2");
  EXPECT_EQ(t2.Count(), 4);
}

}  // namespace
}  // namespace zova
