// The tree out of the window, read back by tools no one here wrote:
// ImageMagick's identify and compare, xmllint and rsvg-convert for SVG,
// qpdf, pdfinfo, pdffonts, pdftotext, pdfimages and pdftoppm for PDF. Also
// printing to a PDF file, the clipboard, failing writes, the 2 GB limit,
// pictures that cannot be read, and the in-place name editor driven with
// QTest.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "../treedraw/treedraw_test_support.h"
#include "common/errors.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "treedraw/tree_drawing_load.h"
#include "treedraw/ui/tree_custom_control.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// Code stays -1 when the tool was not found, timed out or crashed, so it cannot be mistaken for
// the exit status 0 of a success.
struct TRun {
  int Code = -1;
  std::string Out;
  std::string Err;
};

// Runs an outside tool (installed by scripts/setup-debian.sh).
TRun RunTool(const QString& Program, const QStringList& Args) {
  TRun r;
  const QString path = QStandardPaths::findExecutable(Program);
  // ADD_FAILURE marks the test as failed but lets it run on; a fatal assertion cannot be used in a
  // function that returns a value.
  if (path.isEmpty()) {
    ADD_FAILURE() << Program.toStdString() << " is not installed (scripts/setup-debian.sh installs it)";
    return r;
  }
  QProcess p;
  p.start(path, Args);
  if (!p.waitForFinished(120000)) {
    ADD_FAILURE() << Program.toStdString() << " did not finish";
    return r;
  }
  // The exit code means something only after a normal exit, so a crash is turned into -1.
  r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = p.readAllStandardOutput().toStdString();
  r.Err = p.readAllStandardError().toStdString();
  return r;
}

QString Q(const std::string& S) { return QString::fromStdString(S); }

// Pixels that differ by more than 20 % between two pictures of one size.
double DifferentShare(const std::string& A, const std::string& B, int32_t W, int32_t H) {
  const TRun r = RunTool("compare", {"-metric", "AE", "-fuzz", "20%", Q(A), Q(B), "null:"});
  // Compare exits with 0 for alike and 1 for different pictures; anything else is an error of the
  // run.
  EXPECT_TRUE(r.Code == 0 || r.Code == 1) << r.Err;
  // The count arrives on standard error. An empty answer is replaced by a huge number, so that it
  // fails the caller's limit instead of making stod throw. For scale, 960 differing pixels in a
  // picture of 400 x 300 are a share of 0.008.
  return std::stod(r.Err.empty() ? "1e18" : r.Err) / (static_cast<double>(W) * H);
}

// The value after "Key:" in pdfinfo's report.
std::string PdfInfo(const std::string& File, const std::string& Key) {
  const TRun r = RunTool("pdfinfo", {Q(File)});
  // The colon is part of the search, so a key matches only where its name ends. From a line
  // "Pages:   1" the code skips the padding and returns "1"; a key that is not there gives an
  // empty text.
  const size_t at = r.Out.find(Key + ":");
  if (at == std::string::npos) return {};
  const size_t start = r.Out.find_first_not_of(' ', at + Key.size() + 1);
  return r.Out.substr(start, r.Out.find('\n', start) - start);
}

std::pair<int32_t, int32_t> ImageSize(const std::string& File) {
  // Asks for width and height alone, separated by a space. If the tool prints nothing the size
  // stays (0, 0), which matches no drawing.
  const TRun r = RunTool("identify", {"-format", "%w %h", Q(File)});
  std::istringstream in(r.Out);
  int32_t w = 0;
  int32_t h = 0;
  in >> w >> h;
  return {w, h};
}

class TreeExport : public ::testing::Test {
 protected:
  // The woodmouse tree as the control draws it by default (six font
  // heights a tip).
  void SetUp() override {
    test::LoadNewick(Control, test::WoodmouseNewick(), false);
    // The size of the drawing comes from the layout, so it is read after the Refresh. A test that
    // changes the layout has to read W and H again.
    Control.Refresh();
    W = Control.DrawingWidth();
    H = Control.DrawingHeight();
  }
  // Each test gets its own folder, so files of the same name in different tests do not meet.
  test::TTempDir Dir;
  TTreeCustomControl Control;
  int32_t W = 0;
  int32_t H = 0;
};

TEST_F(TreeExport, RasterFilesHoldTheWholeDrawing) {
  // Guards against a nearly empty drawing, for which the size checks below would mean little.
  ASSERT_GT(W, 200);
  ASSERT_GT(H, 200);
  EXPECT_EQ(W % 4, 0);
  for (const char* ext : {"png", "jpg", "tif", "bmp"}) {
    const std::string file = Dir / (std::string("tree.") + ext);
    const std::string e = ext;
    if (e == "png") {
      EXPECT_TRUE(Control.SaveToPNG(file));
    }
    if (e == "jpg") {
      EXPECT_TRUE(Control.SaveToJPEG(file));
    }
    if (e == "tif") {
      EXPECT_TRUE(Control.SaveToTIFF(file));
    }
    if (e == "bmp") {
      EXPECT_TRUE(Control.SaveToBitmap(file));
    }
    EXPECT_EQ(ImageSize(file), std::make_pair(W, H)) << ext;
  }
  // The picture of every export is the whole drawing, even when scrolled.
  Control.resize(120, 120);
  // The control is now smaller than the drawing and scrolled away from its corner; the picture
  // must still have the full W x H.
  Control.ScrollTo(50, 80);
  EXPECT_EQ(Control.TreeImage().size(), QSize(W, H));
  const TJPEGImage jpeg = Control.TreeToJPEG();
  ASSERT_GT(jpeg.Data.size(), 100u);
  // FF D8 is the marker every JPEG stream starts with.
  EXPECT_EQ(jpeg.Data[0], 0xFF);
  EXPECT_EQ(jpeg.Data[1], 0xD8);
}

TEST_F(TreeExport, SvgIsWellFormedAndRendersAsThePng) {
  const std::string svg = Dir / "tree.svg";
  const std::string png = Dir / "tree.png";
  ASSERT_TRUE(Control.SaveToSVG(svg));
  ASSERT_TRUE(Control.SaveToPNG(png));
  // With --noout the file is only parsed, and the exit status tells whether it is well-formed XML.
  const TRun lint = RunTool("xmllint", {"--noout", Q(svg)});
  EXPECT_EQ(lint.Code, 0) << lint.Err;
  const std::string rendered = Dir / "svg.png";
  // The size is forced to W x H so that the two pictures can be compared pixel by pixel, and the
  // background is set to white because areas an SVG leaves unpainted would come out transparent.
  const TRun rsvg = RunTool(
      "rsvg-convert", {"-w", QString::number(W), "-h", QString::number(H), "-b", "white", "-o", Q(rendered), Q(svg)});
  ASSERT_EQ(rsvg.Code, 0) << rsvg.Err;
  EXPECT_EQ(ImageSize(rendered), std::make_pair(W, H));
  // Two renderers smooth edges and text differently, so up to 2 % of the pixels may differ even
  // beyond the fuzz.
  EXPECT_LT(DifferentShare(png, rendered, W, H), 0.02);
}

TEST_F(TreeExport, PdfPassesTheCheckersAndRendersAsThePng) {
  const std::string pdf = Dir / "tree.pdf";
  const std::string png = Dir / "tree.png";
  ASSERT_TRUE(Control.SaveToPDF(pdf));
  ASSERT_TRUE(Control.SaveToPNG(png));
  // The export must leave the control drawing on the canvas, or the next paint would go to another
  // target.
  EXPECT_EQ(Control.GetTreeDrawingTarget(), tdtCanvas);
  const TRun check = RunTool("qpdf", {"--check", Q(pdf)});
  EXPECT_EQ(check.Code, 0) << check.Out << check.Err;
  // The page is 20 points wider and higher than the drawing, one point to a pixel: a drawing of
  // 800 x 600 gives "820 x 620 pts".
  EXPECT_EQ(PdfInfo(pdf, "Page size"), fmt::format("{} x {} pts", W + 20, H + 20));
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
  // Every font is embedded.
  const TRun fonts = RunTool("pdffonts", {Q(pdf)});
  std::istringstream lines(fonts.Out);
  std::string line;
  int32_t listed = 0;
  // Skips the two heading lines of the report, the column names and the rule below them.
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    ++listed;
    EXPECT_NE(line.find(" yes "), std::string::npos) << line;
  }
  // Without this an empty font list would pass, because the loop would have nothing to check.
  EXPECT_GE(listed, 1) << fonts.Out;
  // The dash sends the text to standard output. Finding each tip's name there shows that the names
  // are real text in the document, not just shapes.
  const TRun text = RunTool("pdftotext", {Q(pdf), "-"});
  for (int32_t i = 1; i <= Control.NoOfOTUs(); ++i)
    EXPECT_NE(text.Out.find(Control.GetNode(i)->Name), std::string::npos) << Control.GetNode(i)->Name;
  const std::string page = Dir / "page";
  // At 72 dots per inch one point becomes one pixel, so the page has the scale of the PNG. With
  // -singlefile the output is page.png, without a page number in the name.
  ASSERT_EQ(RunTool("pdftoppm", {"-r", "72", "-png", "-singlefile", Q(pdf), Q(page)}).Code, 0);
  const std::string cropped = Dir / "page-cropped.png";
  // Cuts the drawing out of the larger page, from the top left corner. Here +repage drops the
  // offset of the crop, leaving a plain W x H picture for the comparison.
  ASSERT_EQ(
      RunTool("convert", {Q(page + ".png"), "-crop", QString("%1x%2+0+0").arg(W).arg(H), "+repage", Q(cropped)}).Code,
      0);
  EXPECT_LT(DifferentShare(png, cropped, W, H), 0.02);
}

TEST_F(TreeExport, PdfCarriesItsPictures) {
  auto sub = std::make_unique<TNodeAttrib>();
  sub->NodeIndex = Control.Root()->Des1->Index;
  sub->ShowImage = true;
  // 8 x 6 = 48 pixels, all opaque red; the vector must hold exactly width times height values.
  sub->AssignBitmap(TTreeImage{8, 6, std::vector<uint32_t>(48, 0xFFFF0000u)});
  Control.AttribList.Add(std::move(sub));
  Control.SetAttrIndex();
  Control.Refresh();
  const std::string pdf = Dir / "pic.pdf";
  ASSERT_TRUE(Control.SaveToPDF(pdf));
  EXPECT_EQ(RunTool("qpdf", {"--check", Q(pdf)}).Code, 0);
  const TRun images = RunTool("pdfimages", {"-list", Q(pdf)});
  // Header, rule, then one line per image: the picture is in the document.
  std::istringstream in(images.Out);
  std::string line;
  // Starts at -2 to take off the two heading lines, so one picture gives 1 and an empty report
  // stays below zero.
  int32_t count = -2;
  while (std::getline(in, line)) ++count;
  EXPECT_GE(count, 1) << images.Out;
}

TEST_F(TreeExport, PrintingToAPdfFileGivesThePagesOfThePlacement) {
  // Tall enough to need more than one page at full size.
  Control.SetPixelsPerOTU(150);
  Control.Refresh();
  // The taller rows changed the layout, so the sizes taken in SetUp no longer hold.
  W = Control.DrawingWidth();
  H = Control.DrawingHeight();
  for (bool small : {false, true}) {
    // A new printer for each pass, since each writes its own file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string out = Dir / (small ? "small.pdf" : "full.pdf");
    printer.setOutputFileName(Q(out));
    if (small)
      Control.PrintSmall(printer);
    else
      Control.Print(printer);
    // Converts the drawing from screen pixels to printer dots. 960 pixels at 96 dots per inch on a
    // printer of 1200 become 960 * 1200 / 96 = 12000. Multiplying before dividing keeps the
    // integer result exact to the dot.
    const int32_t pw = W * printer.logicalDpiX() / Control.logicalDpiX();
    const int32_t ph = H * printer.logicalDpiY() / Control.logicalDpiY();
    const size_t expected = small ? 1 : FullSizePrintPlacements(pw, ph, printer.width(), printer.height()).size();
    // The page count is checked twice, as the control reports it and as pdfinfo finds it in the
    // file.
    EXPECT_EQ(static_cast<size_t>(Control.LastPrintPageCount()), expected);
    EXPECT_EQ(PdfInfo(out, "Pages"), std::to_string(expected));
    if (!small) {
      // Makes sure that the full-size pass really covers the case of several pages.
      EXPECT_GE(expected, 2u);
    }
  }
}

// The placements are rectangles for the whole picture in page coordinates. In the last case the
// room is 1300 - 300 = 1000 each way, so 2000 x 1000 is halved to 1000 x 500 and centred: left
// (1300 - 1000) / 2 = 150, top (1300 - 500) / 2 = 400.
TEST(TreePrintLayout, PagesAndPlacements) {
  // Smaller than a page less 125: one page, the picture at (125, 125).
  EXPECT_EQ(FullSizePrintPlacements(100, 200, 1000, 1400), (std::vector<TRect>{{125, 125, 225, 325}}));
  // 2000 x 1500 on 1000 x 1400 pages: 875 across, 1275 down -> 3 x 2 pages,
  // each showing its slice of the one picture.
  const auto pages = FullSizePrintPlacements(2000, 1500, 1000, 1400);
  ASSERT_EQ(pages.size(), 6u);
  // Pages run down before they run across. The second page moves the picture up by 1275, to a top
  // of -1150, and the third starts the next column by moving it left by 875, to -750. The picture
  // keeps its full size on each, and the page edge cuts out the slice.
  EXPECT_EQ(pages[1], (TRect{125, 125 - 1275, 2125, 125 - 1275 + 1500}));
  EXPECT_EQ(pages[2], (TRect{125 - 875, 125, 125 - 875 + 2000, 1625}));
  // Never enlarged; centred.
  EXPECT_EQ(SmallPrintPlacement(100, 50, 1000, 800), (TRect{450, 375, 550, 425}));
  // Reduced to the page less 300 on the tighter side.
  EXPECT_EQ(SmallPrintPlacement(2000, 1000, 1300, 1300), (TRect{150, 400, 1150, 900}));
}

TEST_F(TreeExport, TheClipboardGetsThePictureAndItsSvg) {
  Control.CopyImageToClipboard();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasImage());
  const QImage image = qvariant_cast<QImage>(data->imageData());
  EXPECT_EQ(image.size(), QSize(W, H));
  // The same clipboard entry carries the drawing a second time as SVG, for programs that can take
  // it without loss.
  ASSERT_TRUE(data->hasFormat("image/svg+xml"));
  const QByteArray svg = data->data("image/svg+xml");
  // The text starts with the svg element itself, with no XML declaration before it.
  EXPECT_TRUE(svg.startsWith("<svg "));
  EXPECT_TRUE(svg.trimmed().endsWith("</svg>"));
}

TEST_F(TreeExport, FailedWritesRaiseAndLeaveNoFile) {
  EXPECT_THROW(Control.SaveToPNG(Dir / "missing/tree.png"), EFileError);
  // The export must not create the missing folder either.
  EXPECT_FALSE(std::filesystem::exists(Dir / "missing"));
  // A name taken by a folder: the old check (does the name exist?) passed it.
  std::filesystem::create_directory(Dir / "taken.png");
  EXPECT_THROW(Control.SaveToPNG(Dir / "taken.png"), EFileError);
  // Clearing up after a failed write must not remove something that was there before, here the
  // folder.
  EXPECT_TRUE(std::filesystem::is_directory(Dir / "taken.png"));
  // On Linux this device can be opened, but every write to it fails for lack of space. The error
  // therefore shows only while the data is written out, and the device must survive it.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_THROW(Control.SaveToBitmap("/dev/full"), EFileError);
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
  }
  // Unlike the raster exports, the PDF export does not throw: it returns false and shows a dialog,
  // which is recorded here.
  TScopedRecordingDialogs dialogs;
  EXPECT_FALSE(Control.SaveToPDF(Dir / "missing/tree.pdf"));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_TRUE(dialogs.Shown()[0].Msg.starts_with("Oh no! An error occurred when generating the PDF file: "));
  // After a failure too, the control has to be back on its canvas target and out of whole-tree
  // painting.
  EXPECT_EQ(Control.GetTreeDrawingTarget(), tdtCanvas);
  EXPECT_FALSE(Control.PaintWholeTree());
}

TEST(TreeExportLimits, ATreeBeyondTwoGigabytesGetsTheMessageAndNoFile) {
  test::TTempDir dir;
  TTreeCustomControl c;
  std::string newick = "(t0:1,t1:1)";
  // Grows a ladder by wrapping the tree once per tip: i = 2 gives ((t0:1,t1:1):1,t2:1). At 2047
  // pixels a tip, 3000 tips are about six million pixels high.
  for (int i = 2; i < 3000; ++i) newick = "(" + newick + fmt::format(":1,t{}:1)", i);
  test::LoadNewick(c, newick + ";", true);
  c.SetPixelsPerOTU(2047);
  c.SetTreeWidth(2000);
  c.Refresh();
  // More pixels than 32 bits can count (about 4.295e9), so a size check whose 32-bit product
  // wrapped round would be found out. The cast makes this product itself a double.
  ASSERT_GT(static_cast<double>(c.DrawingWidth()) * c.DrawingHeight(), 4.3e9);
  try {
    c.SaveToPNG(dir / "huge.png");
    ADD_FAILURE() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_NE(std::string(e.what()).find("The memory required to draw the image exceeds the 2 GB limit"),
              std::string::npos)
        << e.what();
  }
  // The refusal comes before the file is opened, so not even an empty file is left.
  EXPECT_TRUE(dir.Entries().empty());
  // An older picture of that name is left alone: the export never reached it.
  std::ofstream(dir / "older.png") << "older picture";
  EXPECT_THROW(c.SaveToPNG(dir / "older.png"), EZovaError);
  std::ifstream older(dir / "older.png");
  std::string kept;
  std::getline(older, kept);
  EXPECT_EQ(kept, "older picture");
}

TEST(TreePictures, AFileThatIsNoPictureIsNamed) {
  test::TTempDir dir;
  TTreeCustomControl c;  // installs the picture reader
  std::ofstream(dir / "bad.png") << "not a picture";
  TNodeAttrib a;
  try {
    a.LoadBitmapFromFile(dir / "bad.png");
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.png"), std::string::npos) << e.what();
  }
  // A load that fails leaves the attribute without a picture.
  EXPECT_TRUE(a.Bitmap.Empty());
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30));
  ASSERT_TRUE(image.save(QString::fromStdString(dir / "good.png")));
  a.LoadBitmapFromFile(dir / "good.png");
  EXPECT_EQ(a.Bitmap.Width, 3);
  // Pixels are stored as alpha, red, green, blue: the opaque colour 10, 20, 30 is FF 0A 14 1E in
  // hexadecimal.
  EXPECT_EQ(a.Bitmap.Pixels[0], 0xFF0A141Eu);
}

// ---- the in-place name editor ----

class TreeNameEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    Control.resize(700, 500);
    Control.SetPixelsPerOTU(24);
    test::LoadNewick(Control, "(((alpha:1,beta:2):1,gamma:2):1,(delta:1,epsilon:3):2);", true);
    Control.show();
    // The tests send real mouse and key events and ask whether the editor is visible, so the
    // window must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Control));
    Control.Refresh();
    Control.ScrollTo(0, 0);
  }
  // Clicks the middle of a tip's name and double-clicks it.
  void OpenEditor(const std::string& Name) {
    TpNode tip = nullptr;
    for (int32_t i = 1; i <= Control.NoOfOTUs(); ++i)
      if (Control.GetNode(i)->Name == Name) tip = Control.GetNode(i);
    ASSERT_NE(tip, nullptr);
    // The name starts at the tip's position, so half its width further on is its middle.
    // BoxToClient turns the point of the drawing into one of the viewport, where the clicks go.
    const TPoint p = Control.BoxToClient(TPoint{Control.GetLeftMargin() + tip->Position.X + tip->NameSize.X / 2,
                                                Control.GetTopMargin() + tip->Position.Y});
    // Opening takes two steps: the first click puts the focus on the name, which is checked, and
    // the double click on the focused name opens the editor.
    QTest::mouseClick(Control.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(p.X, p.Y));
    ASSERT_EQ(Control.FocusedNameIndex, tip->Index);
    QTest::mouseDClick(Control.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(p.X, p.Y));
    Editor = Control.GetEditBox();
    ASSERT_TRUE(Editor->isVisible());
    Tip = tip;
  }
  TTreeCustomControl Control;
  QLineEdit* Editor = nullptr;
  TpNode Tip = nullptr;
};

TEST_F(TreeNameEditor, TypeAndEnterRenames) {
  OpenEditor("gamma");
  EXPECT_EQ(Editor->text(), "gamma");
  QTest::keyClicks(Editor, "Gallus gallus");  // replaces the selected name
  QTest::keyClick(Editor, Qt::Key_Return);
  EXPECT_FALSE(Editor->isVisible());
  EXPECT_EQ(Tip->Name, "Gallus gallus");
  // Once the name is accepted nothing has the focus any more; 0 stands for no node.
  EXPECT_EQ(Control.FocusedIndex(), 0);
}

TEST_F(TreeNameEditor, EscapeRestoresTheName) {
  OpenEditor("beta");
  QTest::keyClicks(Editor, "wrong");
  // Escape closes the editor and drops what was typed.
  QTest::keyClick(Editor, Qt::Key_Escape);
  EXPECT_FALSE(Editor->isVisible());
  EXPECT_EQ(Tip->Name, "beta");
}

TEST_F(TreeNameEditor, CtrlZRestoresTheTextAndKeepsEditing) {
  OpenEditor("delta");
  QTest::keyClicks(Editor, "typo");
  // Unlike Escape, this keeps the editor open. It puts the name from before the edit back and
  // selects all of it, so the next typing replaces it whole.
  QTest::keyClick(Editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(Editor->isVisible());
  EXPECT_EQ(Editor->text(), "delta");
  EXPECT_EQ(Editor->selectedText(), "delta");
  QTest::keyClicks(Editor, "Delta");
  // The Enter key of the number pad accepts the name just as Return does.
  QTest::keyClick(Editor, Qt::Key_Enter);
  EXPECT_EQ(Tip->Name, "Delta");
}

TEST_F(TreeNameEditor, ArrowKeysMoveTheFocus) {
  Control.setFocus();
  Control.FocusOnNode(Control.Root()->Index);
  // From the root, Up goes to the branch of its first child; Right then moves from that branch to
  // the node at its end, and Home returns to the root.
  QTest::keyClick(&Control, Qt::Key_Up);
  EXPECT_TRUE(Control.BranchFocused());
  EXPECT_EQ(Control.FocusedIndex(), Control.Root()->Des1->Index);
  QTest::keyClick(&Control, Qt::Key_Right);
  EXPECT_TRUE(Control.NodeFocused());
  QTest::keyClick(&Control, Qt::Key_Home);
  EXPECT_TRUE(Control.IsFocusedOnRoot());
}

// The owner sees presses and releases, events routed through the
// forwarders act like the control's own, a closing window takes no input,
// and an ended drag scrolls no more.
using TreeMouse = TreeNameEditor;

TEST_F(TreeMouse, OwnersSeeTheMouseAndCanEndADrag) {
  Control.SetPixelsPerOTU(200);  // taller than the window
  Control.Refresh();
  Control.ScrollTo(0, 0);
  Control.AllowMouseDrag = true;
  std::vector<std::string> seen;
  Control.OnMouseDown = [&](Qt::MouseButton B, Qt::KeyboardModifiers M, int32_t X, int32_t Y) {
    seen.push_back(fmt::format("down {} {} {} {}", static_cast<int>(B), M.testFlag(Qt::ShiftModifier), X, Y));
  };
  const QPointF empty(5, 5);  // no name, node or branch there
  // B is the button that caused the event and Held the buttons down after it: a press has both, a
  // move only Held, and the release of the last button only B.
  auto event = [&](QEvent::Type T, QPointF At, Qt::MouseButton B, Qt::MouseButtons Held) {
    return QMouseEvent(T, At, Control.viewport()->mapToGlobal(At), B, Held, Qt::NoModifier);
  };
  QTest::mouseClick(Control.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 30));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], fmt::format("down {} true 40 30", static_cast<int>(Qt::LeftButton)));

  // A drag through the forwarders scrolls by the mouse's way.
  QMouseEvent press = event(QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
  Control.DoMouseDown(&press);
  // A press on an empty spot focuses nothing, and this is what lets it start a drag.
  EXPECT_EQ(Control.FocusedIndex(), 0);
  ASSERT_TRUE(Control.Dragging());
  // The mouse goes from Y 5 to -45, which is 50 pixels up, so the view scrolls down by 50.
  QMouseEvent move = event(QEvent::MouseMove, QPointF(5, -45), Qt::NoButton, Qt::LeftButton);
  Control.DoMouseMove(&move);
  EXPECT_EQ(Control.ScrollY(), 50);
  // The owner ends the drag while the button is still held. The next move, 100 pixels further up,
  // must then change nothing.
  Control.DoDragEnd();
  QMouseEvent further = event(QEvent::MouseMove, QPointF(5, -145), Qt::NoButton, Qt::LeftButton);
  Control.DoMouseMove(&further);
  EXPECT_EQ(Control.ScrollY(), 50);

  // The owner takes the release.
  int32_t ups = 0;
  Control.OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int32_t, int32_t) { ++ups; };
  QMouseEvent release = event(QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);
  Control.DoMouseUp(&release);
  EXPECT_EQ(ups, 1);

  // While the window closes nothing reaches the control or its owner.
  Control.FormIsClosing = true;
  const TpNode inner = Control.Root()->Des1;
  // The node's place in the viewport is worked out once, at the present scroll position, and used
  // for the press during closing and the one after it.
  const QPoint at = [&] {
    const TPoint p = Control.BoxToClient(
        TPoint{Control.GetLeftMargin() + inner->Position.X, Control.GetTopMargin() + inner->Position.Y});
    return QPoint(p.X, p.Y);
  }();
  QMouseEvent onNode = event(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Control.DoMouseDown(&onNode);
  Control.DoMouseUp(&release);
  // The two entries are the click with Shift and the press that began the drag; the press during
  // closing added none.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(Control.FocusedIndex(), 0);
  Control.FormIsClosing = false;
  // The same press as before now gets through and focuses the node, which shows that only the
  // closing flag had held it back.
  Control.DoMouseDown(&onNode);
  EXPECT_EQ(Control.FocusedIndex(), inner->Index);
  EXPECT_FALSE(Control.Dragging());  // the tree took the press
}

}  // namespace
}  // namespace zova
