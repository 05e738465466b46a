/*
 * Holds the look of tree parts as plain values, owns those values in a list, and keeps the one
 * picture decoder of the process. A picture has two forms: Bitmap holds the pixels to draw and
 * JPEGImage the original file bytes, with IsJPEG telling that the bytes are in use. Loading reads
 * the file, decodes into a local and only then changes the members, so an exception from reading
 * or decoding leaves the old picture in place. The list hands out borrowed pointers and positions,
 * and removing an entry renumbers those behind it.
 */
#include "treedraw/node_attrib.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "common/errors.h"

namespace zova {

namespace {

// The static inside the function is built on the first call, so a decoder can be installed even
// from another source's static initialization.
TTreeImageDecoder& InstalledDecoder() {
  static TTreeImageDecoder decoder;
  return decoder;
}

std::vector<uint8_t> ReadPictureBytes(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError(fmt::format("Unable to open the picture file {}", FileName));
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EFileError(fmt::format("Unable to read the picture file {}", FileName));
  return bytes;
}

TTreeImage DecodePicture(const std::vector<uint8_t>& Bytes, const std::string& What) {
  const TTreeImageDecoder& decode = InstalledDecoder();
  // Calling an empty std::function would throw std::bad_function_call; this check gives a message
  // that names the picture instead.
  if (!decode) throw EZovaError("No picture reader is available to read " + What);
  TTreeImage image;
  std::string error;
  if (!decode(Bytes, image, error)) throw EZovaError(fmt::format("Unable to read the picture {}: {}", What, error));
  return image;
}

const char* TrueFalse(bool Value) { return Value ? "True" : "False"; }

}  // namespace

TTreeImageDecoder SetTreeImageDecoder(TTreeImageDecoder Decoder) {
  // A moved-from std::function has an unspecified value, so the slot must be assigned on the next
  // line even when Decoder is empty.
  TTreeImageDecoder previous = std::move(InstalledDecoder());
  InstalledDecoder() = std::move(Decoder);
  return previous;
}

bool DecodeTreePicture(const std::vector<uint8_t>& Data, TTreeImage& Image, std::string& Error) {
  const TTreeImageDecoder& decode = InstalledDecoder();
  if (!decode) {
    Error = "no picture reader is available";
    return false;
  }
  return decode(Data, Image, Error);
}

bool TreeImageDecoderInstalled() { return static_cast<bool>(InstalledDecoder()); }

TNodeAttrib::TNodeAttrib() {
  Font = TTreeFont("Arial", 12);
  // Takes its size from Font, so Font must be set first; both start at 12.
  CaptionFont = TTreeFont("default", Font.Size);
}

// The session record writes the line colour in the fill colour's place, so a fill colour set apart
// from the line would be lost on saving.
void TNodeAttrib::SetLineColor(TGraphicsColor Value) {
  LinePen.Color = Value;
  FillBrush.Color = Value;
}

TTreeFont TNodeAttrib::GetBoldFont() const {
  TTreeFont bold = Font;
  bold.Style.Include(fsBold);
  return bold;
}

void TNodeAttrib::Assign(const TNodeAttrib& Source) {
  if (&Source == this) return;
  SetNodeIndex(Source.NodeIndex);
  ManualCompressed = Source.ManualCompressed;
  AutoCompressed = Source.AutoCompressed;
  Caption = Source.Caption;
  Marker = Source.Marker;
  IsJPEG = Source.IsJPEG;
  Bitmap = Source.Bitmap;
  JPEGImage = Source.JPEGImage;
  // The look fields are copied by this call alone; a look field added to the class belongs there,
  // and then both kinds of copy carry it.
  AssignGraphAttrib(Source);
  OverwriteMarker = Source.OverwriteMarker;
  OverwriteDownstream = Source.OverwriteDownstream;
}

void TNodeAttrib::AssignGraphAttrib(const TNodeAttrib& Source) {
  GraphicAlign = Source.GraphicAlign;
  LinePen = Source.LinePen;
  BracketPen = Source.BracketPen;
  Font = Source.Font;
  CaptionFont = Source.CaptionFont;
  FillBrush = Source.FillBrush;
  ShowTaxonName = Source.ShowTaxonName;
  ShowSpeciesName = Source.ShowSpeciesName;
  ShowTaxonMarker = Source.ShowTaxonMarker;
  ShowNodeMarker = Source.ShowNodeMarker;
  ShowCaption = Source.ShowCaption;
  ShowBracket = Source.ShowBracket;
  ShowImage = Source.ShowImage;
  BranchOption = Source.BranchOption;
  BracketStyle = Source.BracketStyle;
}

// Must run whenever Bitmap is replaced by a picture that did not come from the JPEG bytes.
// WriteToFile prefers those bytes while IsJPEG is set, so stale ones would be saved in place of
// the new pixels.
void TNodeAttrib::DropJPEG() {
  if (!IsJPEG) return;
  JPEGImage = TJPEGImage();
  IsJPEG = false;
}

void TNodeAttrib::AssignBitmap(const TTreeImage& Image) {
  Bitmap = Image;
  DropJPEG();
}

void TNodeAttrib::AssignJPEG(const TJPEGImage& Image) {
  // Decoding comes before the first assignment because it raises on bytes that cannot be read.
  TTreeImage decoded = DecodePicture(Image.Data, "in JPEG form");
  JPEGImage = Image;
  Bitmap = std::move(decoded);
  IsJPEG = true;
}

void TNodeAttrib::LoadBitmapFromFile(const std::string& FileName) {
  TTreeImage decoded = DecodePicture(ReadPictureBytes(FileName), FileName);
  Bitmap = std::move(decoded);
  DropJPEG();
}

void TNodeAttrib::LoadJPEGFromFile(const std::string& FileName) {
  // The file bytes are kept beside the pixels so that a session save writes the JPEG as it came,
  // without encoding it again.
  TJPEGImage jpeg{ReadPictureBytes(FileName)};
  TTreeImage decoded = DecodePicture(jpeg.Data, FileName);
  JPEGImage = std::move(jpeg);
  Bitmap = std::move(decoded);
  IsJPEG = true;
}

void TNodeAttrib::ClearImage() {
  Bitmap = TTreeImage();
  DropJPEG();
}

bool TNodeAttrib::IsSameFont(const TTreeFont& AFont) const {
  return Font.Name == AFont.Name && Font.Size == AFont.Size && Font.Color == AFont.Color && Font.Style == AFont.Style;
}

bool TNodeAttrib::ShowLabel() const {
  if (Caption.empty()) return false;
  // Only the manual flag is tested: a subtree that is compressed automatically still follows
  // ShowCaption.
  return ManualCompressed ? ShowTaxonName : ShowCaption;
}

std::string TNodeAttrib::DebugString() const {
  std::string s;
  s += fmt::format("NodeIndex: {} \n", NodeIndex);
  s += fmt::format("ManualCompressed: {} \n", TrueFalse(ManualCompressed));
  s += fmt::format("AutoCompressed: {} \n", TrueFalse(AutoCompressed));
  s += fmt::format("Caption: {} \n", Caption);
  s += fmt::format("OverwriteDownstream: {} \n", TrueFalse(OverwriteDownstream));
  s += fmt::format("Name: {} \n", Name);
  s += fmt::format("BranchOption: {} \n", BranchOptionToStr(BranchOption));
  s += fmt::format("FBracketStyle: {} ", BracketStyleToString(BracketStyle));
  s += fmt::format("LineColor: {}", SColorToHtmlColor(GetLineColor()));
  return s;
}

void TNodeAttrib::DebugStrings(TStringList& List) const {
  // Pads the label to 22 columns so that the equals signs line up: "Name" gets 18 blanks. A longer
  // label is not cut but pushes its sign to the right.
  auto line = [&List](const char* Label, const std::string& Value) {
    List.Add(fmt::format("{:<22}= {}", Label, Value));
  };
  line("FNodeIndex", std::to_string(NodeIndex));
  line("Name", Name);
  line("Caption", Caption);
  line("CaptionSize", std::to_string(CaptionSize));
  line("ShowTaxonName", TrueFalse(ShowTaxonName));
  line("ShowSpeciesName", TrueFalse(ShowSpeciesName));
  line("ShowTaxonMarker", TrueFalse(ShowTaxonMarker));
  line("ShowNodeMarker", TrueFalse(ShowNodeMarker));
  line("ShowCaption", TrueFalse(ShowCaption));
  line("ShowBracket", TrueFalse(ShowBracket));
  line("ShowImage", TrueFalse(ShowImage));
  line("Marker", NodeMarkerShapeToHtmlString(Marker.Shape));
  line("OverwriteMarker", TrueFalse(OverwriteMarker));
  line("OverwriteDownstream", TrueFalse(OverwriteDownstream));
  line("GraphicAlign", GraphicAlignToString(GraphicAlign));
  line("ManualCompressed", TrueFalse(ManualCompressed));
  line("AutoCompressed", TrueFalse(AutoCompressed));
  line("IsTemporaryAttribute", TrueFalse(IsTemporaryAttribute));
  line("BranchOption", BranchOptionToStr(BranchOption));
  line("BracketStyle", BracketStyleToString(BracketStyle));
  line("IsJPEG", TrueFalse(IsJPEG));
  line("ImageScaled", TrueFalse(ImageScaled));
  line("NameFontSize", std::to_string(Font.Size));
  line("CaptFontSize", std::to_string(CaptionFont.Size));
}

// The pointer is borrowed. It stays valid when others are added, since the vector moves only the
// owning pointers, and ends with Delete or DeleteAll. A const list still gives out attributes that
// can be changed.
TNodeAttrib* TNodeAttribList::Items(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
  return FItems[static_cast<size_t>(Index)].get();
}

// Item must not be null, as the name searches and the debug listing dereference the entries. The
// returned index holds until an earlier entry is removed: after deleting entry 0, the former entry
// 2 is entry 1.
int32_t TNodeAttribList::Add(std::unique_ptr<TNodeAttrib> Item) {
  FItems.push_back(std::move(Item));
  return Count() - 1;
}

void TNodeAttribList::Delete(int32_t Index) {
  Items(Index);  // the index check
  FItems.erase(FItems.begin() + Index);
}

std::unique_ptr<TNodeAttrib> TNodeAttribList::Extract(int32_t Index) {
  Items(Index);  // the index check
  // Ownership leaves the slot first, so the erase destroys an empty pointer and not the attribute
  // being handed over.
  std::unique_ptr<TNodeAttrib> Item = std::move(FItems[static_cast<size_t>(Index)]);
  FItems.erase(FItems.begin() + Index);
  return Item;
}

int32_t TNodeAttribList::IndexOfName(const std::string& Name) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)]->Name == Name) return i;
  return -1;
}

TStringList TNodeAttribList::GetNames() const {
  TStringList names;
  for (const auto& a : FItems) names.Add(a->Name);
  return names;
}

TStringList TNodeAttribList::DebugStrings() const {
  TStringList list;
  for (int32_t i = 0; i < Count(); ++i) {
    // Uses the same 22-column layout as the attribute's own lines, so that each block reads as one
    // table; a rule of 30 dashes closes it.
    list.Add(fmt::format("{:<22}= {}", "AttributeIndex", i));
    FItems[static_cast<size_t>(i)]->DebugStrings(list);
    list.Add(std::string(30, '-'));
  }
  return list;
}

}  // namespace zova
