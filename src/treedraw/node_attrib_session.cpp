// The node attribute record of tree session files and group option files.

#include <fmt/format.h>

#include <istream>
#include <ostream>

#include "common/session_io.h"
#include "treedraw/node_attrib.h"
#include "treedraw/session_blocks.h"

namespace zova {

using namespace session_io;
using namespace session_blocks;

namespace {

// Session version from which attributes carry their automatic compression.
constexpr int32_t AutoCompressedSessionVersion = 1007;
// Largest picture a record may hold (a subtree picture is a small image).
constexpr int64_t MaxRecordPicture = int64_t{1} << 30;

int32_t ReadStyleBelow(std::istream& F, int32_t SessionVersion, int32_t Count, const char* What) {
  const int32_t Value = ReadStyle(F, SessionVersion);
  if (Value < 0 || Value >= Count) RaiseDamaged(fmt::format("{} {} is none of its {} values", What, Value, Count));
  return Value;
}

void ReadAttribPen(std::istream& F, int32_t SessionVersion, TTreePen& Pen, const char* Width, const char* Style) {
  Pen.Color = static_cast<TGraphicsColor>(ReadInt32(F));
  Pen.Width = ReadBounded(F, 0, MaxPenWidth, Width);
  Pen.Style = static_cast<TFPPenStyle>(ReadStyleBelow(F, SessionVersion, EnumMemberCount<TFPPenStyle>, Style));
}

}  // namespace

void TNodeAttrib::WriteToFile(std::ostream& F) const {
  WriteInt32(F, -NodeAttribRecordVersion);
  WriteInt32(F, NodeIndex);
  WriteText(F, Name);
  WriteText(F, Caption);
  // The reserved words repeat the caption's stored length.
  const int32_t CaptionLength = static_cast<int32_t>(std::min<size_t>(Caption.size(), MaxRecordText));
  for (int k = 0; k < 4; ++k) WriteInt32(F, CaptionLength);
  WriteByte(F, BranchOption);
  WriteBool(F, ShowCaption);
  WriteBool(F, ShowNodeMarker);
  WriteBool(F, ShowBracket);
  WriteByte(F, BracketStyle);
  WriteBool(F, ManualCompressed);
  WriteBool(F, AutoCompressed);
  WritePen(F, LinePen);
  WritePen(F, BracketPen);
  WriteFont(F, Font);
  WriteFont(F, CaptionFont);
  // The fill colour always equals the line colour.
  WriteInt32(F, static_cast<int32_t>(LinePen.Color));
  WriteStyle(F, FillBrush.Style);
  WriteByte(F, Marker.Shape);
  WriteInt32(F, static_cast<int32_t>(Marker.Color));
  // The picture goes through a buffer first so that its length precedes it.
  std::vector<uint8_t> Picture;
  if (IsJPEG && !JPEGImage.Empty())
    Picture = JPEGImage.Data;
  else if (!Bitmap.Empty())
    Picture = EncodeBmp(Bitmap);
  WriteInt32(F, static_cast<int32_t>(Picture.size()));
  if (!Picture.empty()) {
    WriteBytes(F, Picture.data(), Picture.size());
    WriteInt32(F, IsJPEG && !JPEGImage.Empty() ? 1 : 0);
  }
  WriteBool(F, ShowTaxonName);
  WriteBool(F, ShowTaxonMarker);
  WriteBool(F, OverwriteMarker);
  WriteBool(F, OverwriteDownstream);
}

bool TNodeAttrib::ReadFromFile(std::istream& F, int32_t Version, int32_t SessionVersion) {
  int32_t v = Version;
  const int32_t V0 = ReadInt32(F);
  if (V0 <= -NodeAttribRecordVersion) {
    // A newer record's layout is unknown here.
    if (V0 < -NodeAttribRecordVersion)
      RaiseDamaged(fmt::format("attribute record version {}", -static_cast<int64_t>(V0)));
    v = -V0;
    NodeIndex = ReadInt32(F);
  } else {
    NodeIndex = V0;
  }
  if (v >= 6) {
    Name = ReadText(F, "attribute name");
  } else {
    ReadInt32(F);  // older records kept only the length of the name
  }
  Caption = ReadText(F, "attribute caption");
  for (int k = 0; k < 4; ++k) ReadInt32(F);
  BranchOption = static_cast<TBranchOption>(ReadEnumByte(F, EnumMemberCount<TBranchOption>, "branch option"));
  ShowCaption = ReadBool(F);
  if (v >= 7) ShowNodeMarker = ReadBool(F);
  if (v >= 5) ShowBracket = ReadBool(F);
  if (v >= 6)
    BracketStyle = static_cast<TBracketStyle>(ReadEnumByte(F, EnumMemberCount<TBracketStyle>, "bracket style"));
  if (v >= 9) ManualCompressed = ReadBool(F);
  if (SessionVersion >= AutoCompressedSessionVersion) AutoCompressed = ReadBool(F);

  ReadAttribPen(F, SessionVersion, LinePen, "line width", "line style");
  FillBrush.Color = LinePen.Color;  // the colour setter of the line keeps the fill colour with it
  ReadAttribPen(F, SessionVersion, BracketPen, "bracket line width", "bracket line style");
  ReadFont(F, SessionVersion, Font, "attribute font name");
  if (v >= 1) ReadFont(F, SessionVersion, CaptionFont, "caption font name");
  FillBrush.Color = static_cast<TGraphicsColor>(ReadInt32(F));
  FillBrush.Style =
      static_cast<TFPBrushStyle>(ReadStyleBelow(F, SessionVersion, EnumMemberCount<TFPBrushStyle>, "fill style"));

  if (v >= 4) {
    Marker.Shape = static_cast<TNodeMarkerShape>(ReadEnumByte(F, EnumMemberCount<TNodeMarkerShape>, "marker shape"));
    Marker.Color = static_cast<TGraphicsColor>(ReadInt32(F));
    const int32_t N = ReadInt32(F);
    if (N > 0) {
      CheckCount(F, "picture", N, MaxRecordPicture, 1);
      std::vector<uint8_t> Bytes(static_cast<size_t>(N));
      ReadBytes(F, Bytes.data(), N);
      const int32_t Kind = ReadInt32(F);
      if (Kind == 0) {
        TTreeImage Image;
        if (!DecodeBmp(Bytes, Image)) RaiseDamaged(fmt::format("the picture of {} bytes is no readable bitmap", N));
        AssignBitmap(Image);
      } else if (Kind == 1) {
        TTreeImage Image;
        std::string Error;
        // Without a picture reader (a program without windows) the JPEG
        // stream is kept as it is, so that it is written back unchanged.
        if (TreeImageDecoderInstalled() && !DecodeTreePicture(Bytes, Image, Error))
          RaiseDamaged(fmt::format("the JPEG picture of {} bytes cannot be read: {}", N, Error));
        JPEGImage.Data = std::move(Bytes);
        Bitmap = std::move(Image);
        IsJPEG = true;
      }
    }
  }
  if (v >= 5) {
    ShowTaxonName = ReadBool(F);
    ShowTaxonMarker = ReadBool(F);
  }
  if (v >= 10) OverwriteMarker = ReadBool(F);
  if (v >= 11) OverwriteDownstream = ReadBool(F);
  return true;
}

}  // namespace zova
