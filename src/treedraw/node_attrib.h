#pragma once
// Drawing attributes of a part of a tree (TNodeAttrib): branch pen, bracket,
// caption and its font, taxon-name font, taxon marker, an optional picture,
// what is shown, and whether the part is drawn compressed. One attribute
// governs a subtree (bound to the node at its root by NodeIndex, 1-based), a
// named taxa group, a compressed cluster, or the whole tree (the base
// attribute, entry 0 of a drawing's attribute list). Everything is data:
// pens, brushes and fonts are values, the picture is a pixel block.
//
// TNodeAttribList owns its attributes. Items() with an index outside the
// list raises EZovaError "List index (%d) out of bounds". Pictures read from
// files go through the installed image decoder (the user interface installs
// one over its image library); without one the loaders raise. Used on the
// user-interface thread only.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "common/display_styles.h"
#include "common/string_list.h"
#include "treedraw/canvas_state.h"
#include "treedraw/tree_node.h"

namespace zova {

// A picture in drawable form: 0xAARRGGBB pixels, row after row. Empty when
// either side is 0.
struct TTreeImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Pixels;
  bool Empty() const { return Width <= 0 || Height <= 0; }
  friend bool operator==(const TTreeImage&, const TTreeImage&) = default;
};

// A JPEG picture as its file bytes.
struct TJPEGImage {
  std::vector<uint8_t> Data;
  bool Empty() const { return Data.empty(); }
  friend bool operator==(const TJPEGImage&, const TJPEGImage&) = default;
};

// Decodes picture file bytes (PNG, BMP, JPEG ...); false with a reason when
// the bytes are no picture it can read.
using TTreeImageDecoder = std::function<bool(const std::vector<uint8_t>& Data, TTreeImage& Image, std::string& Error)>;
// Installs the decoder (an empty function removes it); returns the previous one.
TTreeImageDecoder SetTreeImageDecoder(TTreeImageDecoder Decoder);
// Decodes through the installed decoder; false with a reason when none is
// installed or it cannot read the bytes.
bool DecodeTreePicture(const std::vector<uint8_t>& Data, TTreeImage& Image, std::string& Error);
bool TreeImageDecoderInstalled();

// Version of the attribute record the writer produces (stored negated as its
// first word); records of older programs carry no marker.
inline constexpr int32_t NodeAttribRecordVersion = 11;

class TNodeAttrib {
 public:
  TNodeAttrib();

  int32_t NodeIndex = 0;
  std::string Caption;
  TNodeMarker Marker;
  bool OverwriteMarker = false;
  bool OverwriteDownstream = false;
  TGraphicAlign GraphicAlign = gaRight;
  std::string Name;
  int32_t CaptionSize = 0;  // working value of the layout; not copied, not stored
  bool AutoCompressed = false;
  bool IsTemporaryAttribute = false;
  TTreePen LinePen;
  TTreePen BracketPen;
  TTreeFont Font;
  TTreeFont CaptionFont;
  TTreeBrush FillBrush;
  bool ManualCompressed = false;
  bool ShowTaxonName = true;
  bool ShowSpeciesName = false;
  bool ShowTaxonMarker = true;
  bool ShowNodeMarker = true;
  bool ShowCaption = false;
  bool ShowBracket = false;
  bool ShowImage = false;
  TBranchOption BranchOption = boHalfBranch;
  TBracketStyle BracketStyle = brsSquare;
  TTreeImage Bitmap;
  TJPEGImage JPEGImage;
  bool IsJPEG = false;
  bool ImageScaled = false;

  void SetNodeIndex(int32_t Value) { NodeIndex = Value; }
  bool GetManualCompressed() const { return ManualCompressed; }
  void SetManualCompressed(bool Value) { ManualCompressed = Value; }
  void SetAutoCompressed(bool Value) { AutoCompressed = Value; }
  void SetIsTemporaryAttribute(bool Value) { IsTemporaryAttribute = Value; }
  void SetShowBracket(bool Value) { ShowBracket = Value; }
  const TTreeFont& GetFont() const { return Font; }
  void SetFont(const TTreeFont& Value) { Font = Value; }
  void SetCaptionFont(const TTreeFont& Value) { CaptionFont = Value; }
  TGraphicsColor GetLineColor() const { return LinePen.Color; }
  // Also the fill colour of a compressed subtree's shape.
  void SetLineColor(TGraphicsColor Value);
  int32_t GetLineWidth() const { return LinePen.Width; }
  void SetLineWidth(int32_t Value) { LinePen.Width = Value; }
  TFPPenStyle GetLineStyle() const { return LinePen.Style; }
  void SetLineStyle(TFPPenStyle Value) { LinePen.Style = Value; }
  int32_t GetBracketLineWidth() const { return BracketPen.Width; }
  void SetBracketLineWidth(int32_t Value) { BracketPen.Width = Value; }
  TGraphicsColor GetBracketLineColor() const { return BracketPen.Color; }
  void SetBracketLineColor(TGraphicsColor Value) { BracketPen.Color = Value; }
  TFPBrushStyle GetFillStyle() const { return FillBrush.Style; }
  void SetFillStyle(TFPBrushStyle Value) { FillBrush.Style = Value; }

  // The name font with bold added; Font itself is not changed.
  TTreeFont GetBoldFont() const;
  // A copy of Source except Name, CaptionSize, IsTemporaryAttribute and ImageScaled.
  void Assign(const TNodeAttrib& Source);
  // The look only: pens, fonts, brush, show flags, branch option, bracket
  // style and picture side; not the node, name, caption, marker, compression,
  // overwrite flags or picture.
  void AssignGraphAttrib(const TNodeAttrib& Source);

  // ---- picture ----
  void AssignBitmap(const TTreeImage& Image);
  // Keeps the JPEG bytes and decodes them into Bitmap; raises when they cannot
  // be decoded (nothing changed then).
  void AssignJPEG(const TJPEGImage& Image);
  // Raise EFileError for a file that cannot be read and EZovaError for bytes
  // that are no picture; nothing changes then.
  void LoadBitmapFromFile(const std::string& FileName);
  void LoadJPEGFromFile(const std::string& FileName);
  void ClearImage();
  bool IsImage() const { return !Bitmap.Empty(); }

  // Same name (case-sensitive), size, colour and styles.
  bool IsSameFont(const TTreeFont& AFont) const;
  // A caption exists and is shown: for a manually compressed subtree by
  // ShowTaxonName, otherwise by ShowCaption.
  bool ShowLabel() const;
  bool IsCompressed() const { return ManualCompressed || AutoCompressed; }

  std::string DebugString() const;
  void DebugStrings(TStringList& List) const;

  // ---- session record (node_attrib_session.cpp) ----
  // Appends the attribute record in the newest layout (NodeAttribRecordVersion),
  // the picture as a BMP file image or, when it came as one, a JPEG stream.
  // GraphicAlign, ShowSpeciesName, ShowImage, CaptionSize, ImageScaled and
  // the temporary mark are not stored. File errors raise.
  void WriteToFile(std::ostream& F) const;
  // Reads one record into this attribute. A record that starts with a version
  // marker carries its own version; an older one is read as Version. Fields
  // the record does not carry keep their values. A damaged record (a text of
  // 4,096 bytes or more, an enumeration byte or pen or brush style outside
  // its members, a picture that cannot be read) raises EFileError "Damaged
  // session data: ..."; the attribute may then be partly overwritten.
  bool ReadFromFile(std::istream& F, int32_t Version, int32_t SessionVersion);

 private:
  void DropJPEG();
};

class TNodeAttribList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  TNodeAttrib* Items(int32_t Index) const;
  TNodeAttrib* operator[](int32_t Index) const { return Items(Index); }
  // Takes the attribute and returns its index.
  int32_t Add(std::unique_ptr<TNodeAttrib> Item);
  // Frees attribute Index (raises out of range).
  void Delete(int32_t Index);
  // Removes attribute Index and hands it over (raises out of range).
  std::unique_ptr<TNodeAttrib> Extract(int32_t Index);
  // Frees every attribute and empties the list.
  void DeleteAll() { FItems.clear(); }
  // The first attribute whose Name equals Name exactly; -1 when none.
  int32_t IndexOfName(const std::string& Name) const;
  TStringList GetNames() const;
  bool IsSameFont(int32_t Index, const TTreeFont& AFont) const { return Items(Index)->IsSameFont(AFont); }
  TStringList DebugStrings() const;

 private:
  std::vector<std::unique_ptr<TNodeAttrib>> FItems;
};

}  // namespace zova
