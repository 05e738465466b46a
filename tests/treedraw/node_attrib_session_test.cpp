// The node attribute record: the writer's bytes against the layout built by
// hand, round trips, older layouts and damaged records.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "common/errors.h"
#include "treedraw/node_attrib.h"
#include "treedraw/session_blocks.h"
#include "trees/session_bytes.h"

namespace zova {
namespace {

using test::TBytes;

TNodeAttrib SampleAttrib() {
  TNodeAttrib a;
  a.NodeIndex = 17;
  a.Name = "Rodents";
  a.Caption = "Mus + Rattus";
  a.BranchOption = boBranchOnly;
  a.ShowCaption = true;
  a.ShowNodeMarker = false;
  a.ShowBracket = true;
  a.BracketStyle = brsLine;
  a.ManualCompressed = true;
  a.AutoCompressed = true;
  a.LinePen = TTreePen{psDash, 3, 0x0000FF};
  a.BracketPen = TTreePen{psDot, 2, 0x00FF00};
  a.Font = TTreeFont("Liberation Serif", 14, 0x123456);
  a.Font.Style.Include(fsItalic);
  a.CaptionFont = TTreeFont("Courier", 9, 0x654321);
  a.CaptionFont.Style.Include(fsBold).Include(fsUnderline);
  a.FillBrush = TTreeBrush{bsCross, 0x0000FF};
  a.Marker = TNodeMarker{msFilledDiamond, 0xABCDEF};
  a.ShowTaxonName = false;
  a.ShowTaxonMarker = false;
  a.OverwriteMarker = true;
  a.OverwriteDownstream = true;
  return a;
}

// The record of SampleAttrib as the layout table gives it.
TBytes SampleRecordBytes() {
  TBytes b;
  b.I(-11);
  b.I(17);
  b.S("Rodents");
  b.S("Mus + Rattus");
  for (int k = 0; k < 4; ++k) b.I(12);  // caption length, four times
  b.B(3);                               // boBranchOnly
  b.B(1);
  b.B(0);
  b.B(1);
  b.B(1);  // brsLine
  b.B(1);
  b.B(1);
  b.I(0x0000FF), b.I(3), b.I(1);                            // line pen: colour, width, psDash
  b.I(0x00FF00), b.I(2), b.I(2);                            // bracket pen, psDot
  b.S("Liberation Serif"), b.I(0x123456), b.I(14), b.I(2);  // italic
  b.S("Courier"), b.I(0x654321), b.I(9), b.I(1 + 4);        // bold, underline
  b.I(0x0000FF);                                            // fill colour = line colour
  b.I(6);                                                   // bsCross
  b.B(10);                                                  // msFilledDiamond
  b.I(0xABCDEF);
  b.I(0);  // no picture, so no kind word
  b.B(0), b.B(0), b.B(1), b.B(1);
  return b;
}

void ExpectSameStored(const TNodeAttrib& x, const TNodeAttrib& y) {
  EXPECT_EQ(x.NodeIndex, y.NodeIndex);
  EXPECT_EQ(x.Name, y.Name);
  EXPECT_EQ(x.Caption, y.Caption);
  EXPECT_EQ(x.BranchOption, y.BranchOption);
  EXPECT_EQ(x.ShowCaption, y.ShowCaption);
  EXPECT_EQ(x.ShowNodeMarker, y.ShowNodeMarker);
  EXPECT_EQ(x.ShowBracket, y.ShowBracket);
  EXPECT_EQ(x.BracketStyle, y.BracketStyle);
  EXPECT_EQ(x.ManualCompressed, y.ManualCompressed);
  EXPECT_EQ(x.AutoCompressed, y.AutoCompressed);
  EXPECT_EQ(x.LinePen, y.LinePen);
  EXPECT_EQ(x.BracketPen, y.BracketPen);
  EXPECT_EQ(x.Font, y.Font);
  EXPECT_EQ(x.CaptionFont, y.CaptionFont);
  EXPECT_EQ(x.FillBrush, y.FillBrush);
  EXPECT_EQ(x.Marker, y.Marker);
  EXPECT_EQ(x.Bitmap, y.Bitmap);
  EXPECT_EQ(x.JPEGImage, y.JPEGImage);
  EXPECT_EQ(x.IsJPEG, y.IsJPEG);
  EXPECT_EQ(x.ShowTaxonName, y.ShowTaxonName);
  EXPECT_EQ(x.ShowTaxonMarker, y.ShowTaxonMarker);
  EXPECT_EQ(x.OverwriteMarker, y.OverwriteMarker);
  EXPECT_EQ(x.OverwriteDownstream, y.OverwriteDownstream);
}

TEST(NodeAttribRecord, WriterGivesTheLayoutFieldByField) {
  std::ostringstream out;
  SampleAttrib().WriteToFile(out);
  EXPECT_EQ(out.str(), SampleRecordBytes().s);
}

TEST(NodeAttribRecord, ReadsBackWithAnyVersionArgumentBecauseTheMarkerSaysEleven) {
  const TNodeAttrib a = SampleAttrib();
  for (int32_t Version : {0, 3, 10, 11}) {
    SCOPED_TRACE(Version);
    std::stringstream io;
    a.WriteToFile(io);
    TNodeAttrib b;
    b.GraphicAlign = gaTop;  // not stored: stays
    ASSERT_TRUE(b.ReadFromFile(io, Version, 1210));
    ExpectSameStored(a, b);
    EXPECT_EQ(b.GraphicAlign, gaTop);
    EXPECT_EQ(io.peek(), std::char_traits<char>::eof()) << "the reader consumed every byte";
  }
}

TEST(NodeAttribRecord, PicturesRoundTripAsBitmapsAndJpegStreams) {
  TNodeAttrib a;
  TTreeImage img{3, 2, {0xFF102030, 0x80405060, 0xFF000000, 0xFFFFFFFF, 0x00ABCDEF, 0xFF0000FF}};
  a.AssignBitmap(img);
  std::stringstream io;
  a.WriteToFile(io);
  TNodeAttrib b;
  b.ReadFromFile(io, 11, 1210);
  EXPECT_EQ(b.Bitmap, img);
  EXPECT_FALSE(b.IsJPEG);

  // Without a picture reader the JPEG bytes travel unchanged.
  TNodeAttrib j;
  j.JPEGImage.Data = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 0xFF, 0xD9};
  j.IsJPEG = true;
  std::stringstream jo;
  j.WriteToFile(jo);
  TNodeAttrib k;
  k.ReadFromFile(jo, 11, 1210);
  EXPECT_TRUE(k.IsJPEG);
  EXPECT_EQ(k.JPEGImage, j.JPEGImage);
}

TEST(NodeAttribRecord, AttributeWithoutPictureLeavesTheFreshOneEmpty) {
  TNodeAttrib a;
  std::stringstream io;
  a.WriteToFile(io);
  TNodeAttrib b;
  b.ReadFromFile(io, 11, 1210);
  EXPECT_FALSE(b.IsImage());
}

// A record of an older program: no marker, version 10 from the caller, so no
// OverwriteDownstream byte; session 702 makes every style a single byte;
// before session 1007 there is no AutoCompressed byte.
TEST(NodeAttribRecord, RecordsWithoutMarkerFollowTheCallersVersionAndTheSessionVersion) {
  TBytes b;
  b.I(5);  // the node index comes first
  b.S("grp");
  b.S("cap");
  for (int k = 0; k < 4; ++k) b.I(3);
  b.B(2), b.B(1), b.B(1), b.B(0), b.B(2), b.B(1);  // option, caption, node marker, bracket, style, manual
  b.I(0x111111), b.I(4), b.B(3);                   // line pen, psDashDot as one byte
  b.I(0x222222), b.I(1), b.B(0);
  b.S("Arial"), b.I(0x333333), b.I(11), b.B(8);  // strike-out
  b.S(""), b.I(0x444444), b.I(7), b.B(0);        // empty caption font name: kept
  b.I(0x555555), b.B(1);                         // fill colour and bsClear
  b.B(1), b.I(0x666666), b.I(0);                 // marker, no picture
  b.B(0), b.B(1), b.B(1);                        // taxon name, taxon marker, overwrite marker
  std::istringstream in(b.s);
  TNodeAttrib a;
  a.OverwriteDownstream = true;
  a.AutoCompressed = true;
  a.CaptionFont.Name = "Keep";
  ASSERT_TRUE(a.ReadFromFile(in, 10, 702));
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
  EXPECT_EQ(a.NodeIndex, 5);
  EXPECT_EQ(a.Name, "grp");
  EXPECT_EQ(a.BranchOption, boNoBranch);
  EXPECT_EQ(a.BracketStyle, brsNone);
  EXPECT_TRUE(a.ManualCompressed);
  EXPECT_TRUE(a.AutoCompressed) << "not in a session before 1007";
  EXPECT_EQ(a.LinePen, (TTreePen{psDashDot, 4, 0x111111}));
  EXPECT_TRUE(a.Font.Style.Contains(fsStrikeOut));
  EXPECT_EQ(a.CaptionFont.Name, "Keep");
  EXPECT_EQ(a.CaptionFont.Size, 7);
  EXPECT_EQ(a.FillBrush, (TTreeBrush{bsClear, 0x555555}));
  EXPECT_EQ(a.Marker, (TNodeMarker{msOpenCircle, 0x666666}));
  EXPECT_FALSE(a.ShowTaxonName);
  EXPECT_TRUE(a.OverwriteMarker);
  EXPECT_TRUE(a.OverwriteDownstream) << "version 10 carries no such byte";
}

TEST(NodeAttribRecord, DamagedRecordsAreRefusedWithTheFieldNamed) {
  struct TCase {
    const char* Name;
    size_t Offset;  // where to patch the sample record
    std::string Patch;
    const char* Expected;
  };
  auto le = [](int32_t v) {
    TBytes b;
    b.I(v);
    return b.s;
  };
  const TBytes Good = SampleRecordBytes();
  const size_t NameAt = 8, BranchOptionAt = 8 + 4 + 7 + 4 + 12 + 16, LinePenStyleAt = BranchOptionAt + 7 + 8;
  const size_t FontSizeAt = LinePenStyleAt + 4 + 12 + 4 + 16 + 4;
  const size_t CaptionFontSizeAt = FontSizeAt + 4 + 4 + 4 + 7 + 4;
  const TCase Cases[] = {
      {"name of 4096 bytes", NameAt, le(4096), "attribute name of 4096 bytes"},
      {"branch option 4", BranchOptionAt, std::string(1, '\x04'), "branch option 4"},
      {"pen style 8", LinePenStyleAt, le(8), "line style 8"},
      // Sizes whose pixel height overflowed int when the tree was drawn.
      {"font size INT32_MIN", FontSizeAt, le(INT32_MIN), "attribute font name: font size -2147483648"},
      {"font size 30000000", FontSizeAt, le(30000000), "attribute font name: font size 30000000"},
      {"caption font size 1001", CaptionFontSizeAt, le(1001), "caption font name: font size 1001"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    std::string bytes = Good.s;
    bytes.replace(c.Offset, c.Patch.size(), c.Patch);
    std::istringstream in(bytes);
    TNodeAttrib a;
    try {
      a.ReadFromFile(in, 11, 1210);
      ADD_FAILURE() << "accepted";
    } catch (const EFileError& e) {
      EXPECT_NE(std::string(e.what()).find("Damaged session data: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
    }
  }
  // Cut short anywhere, and a picture whose bytes are no bitmap.
  std::istringstream cut(Good.s.substr(0, Good.s.size() - 3));
  TNodeAttrib a;
  EXPECT_THROW(a.ReadFromFile(cut, 11, 1210), EFileError);
  std::string pic = Good.s;
  const size_t PictureLengthAt = pic.size() - 8;
  pic.replace(PictureLengthAt, 4, le(4) + "junk" + le(0));
  std::istringstream junk(pic);
  EXPECT_THROW(a.ReadFromFile(junk, 11, 1210), EFileError);
}

TEST(SessionBlocks, BmpWriterAndReaderAgreeOnRowOrderAndPadding) {
  // 24-bit BMP written by hand: 2 x 2, rows padded to 8 bytes, bottom row first.
  std::vector<uint8_t> bmp = {'B', 'M'};
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) bmp.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  auto u16 = [&](uint16_t v) {
    bmp.push_back(static_cast<uint8_t>(v));
    bmp.push_back(static_cast<uint8_t>(v >> 8));
  };
  u32(54 + 16), u32(0), u32(54), u32(40), u32(2), u32(2), u16(1), u16(24), u32(0), u32(16), u32(0), u32(0), u32(0),
      u32(0);
  // bottom row: blue, green; top row: red, white (B, G, R order)
  for (uint8_t v : {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0}) bmp.push_back(v);
  TTreeImage img;
  ASSERT_TRUE(session_blocks::DecodeBmp(bmp, img));
  EXPECT_EQ(img.Pixels, (std::vector<uint32_t>{0xFFFF0000, 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00}));
  TTreeImage back;
  ASSERT_TRUE(session_blocks::DecodeBmp(session_blocks::EncodeBmp(img), back));
  EXPECT_EQ(back, img);
}

}  // namespace
}  // namespace zova
