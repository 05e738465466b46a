// TTreeViewFormatter: reading the answers of the HTML option dialogs and
// applying them. Each answer is read and converted whole before anything
// changes, so a bad value never leaves the views half changed.

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "common/display_styles.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_view_formatter.h"
#include "treeexplorer/tree_view_model.h"

namespace zova {

// ---- values of an answer ----

bool TextToBool(std::string_view Text) {
  // Case and outer spaces do not matter, so " TRUE " reads as true. A text that is neither word is
  // tried as a number, where "0" gives false and "2" gives true. Anything else throws, and the
  // message quotes the text as it came in, before trimming.
  const std::string t = LowerCase(Trim(std::string(Text)));
  if (t == "true") return true;
  if (t == "false") return false;
  long double v = 0;
  // The test for empty comes before the parse, so a blank text ends in the exception below instead
  // of quietly counting as false.
  if (!t.empty() && TryStrToFloat(t, v)) return v != 0;
  throw EConvertError(fmt::format("'{}' is not a valid boolean value", Text));
}

// A position past the end reads as an empty text, so a short answer cannot index out of range.
// What that means is up to the reader on top: ReadFont takes it as "no font given", while
// AnswerBool refuses it.
std::string AnswerText(const TAnswerArgs& Args, size_t Position) {
  return Position < Args.size() ? Args[Position] : std::string();
}

int32_t AnswerInt(const TAnswerArgs& Args, size_t Position) {
  const std::string t = AnswerText(Args, Position);
  int32_t v = 0;
  // The exception is what keeps the apply methods whole: it leaves them before their first setter
  // runs. The position goes into the message because the text alone would not tell which field of
  // the page was wrong.
  if (!TryStrToInt(t, v))
    throw EConvertError(fmt::format("'{}' is not a valid integer value (answer position {})", t, Position));
  return v;
}

double AnswerReal(const TAnswerArgs& Args, size_t Position) {
  const std::string t = AnswerText(Args, Position);
  double v = 0;
  // An infinity or NaN can parse as a number, so finiteness is tested as well; such a value is
  // refused like any unreadable text and cannot reach a tick interval or a cut-off.
  if (!TryStrToFloat(Trim(t), v) || !std::isfinite(v))
    throw EConvertError(fmt::format("'{}' is not a valid floating point value (answer position {})", t, Position));
  return v;
}

bool AnswerBool(const TAnswerArgs& Args, size_t Position) {
  const std::string t = AnswerText(Args, Position);
  // TextToBool knows only the text, so its error is caught and raised again with the position
  // added.
  try {
    return TextToBool(t);
  } catch (const EConvertError&) {
    throw EConvertError(fmt::format("'{}' is not a valid boolean value (answer position {})", t, Position));
  }
}

// The mark may stand anywhere in the first element, so text around it does no harm. An empty
// answer is not a render error and goes on to the position readers.
bool AnswerIsRenderError(const TAnswerArgs& Args) {
  return !Args.empty() && Args[0].find("RENDER_PROCESS_ERROR") != std::string::npos;
}

namespace {

// The whole first element becomes the message. The apply methods call this before they convert
// position 0; otherwise the error text would be reported as a bad number or boolean and its real
// meaning would be lost.
void RaiseRenderError(const TAnswerArgs& Args) {
  if (AnswerIsRenderError(Args)) throw EZovaError(Args[0]);
}

// A placement ordinal the tree view can take.
TBranchInfoPosition AnswerPlacement(const TAnswerArgs& Args, size_t Position) {
  const int32_t v = AnswerInt(Args, Position);
  // The range is tested before the cast, because the cast itself would accept any integer. 0, 1
  // and 2 pass; -1 and 3 throw.
  if (v < 0 || v > 2) throw EConvertError(fmt::format("invalid placement {} (answer position {})", v, Position));
  return static_cast<TBranchInfoPosition>(v);
}

int32_t AnswerDecimals(const TAnswerArgs& Args, size_t Position) {
  const int32_t v = AnswerInt(Args, Position);
  // Both ends are allowed, so 0 and 16 pass. BranchOptionsScript clamps to the same range when it
  // formats the branch length cut-off.
  if (v < 0 || v > 16)
    throw EConvertError(fmt::format("invalid number of decimals {} (answer position {})", v, Position));
  return v;
}

TGraphicsColor AnswerColour(const TAnswerArgs& Args, size_t Position) {
  std::string t = AnswerText(Args, Position);
  int32_t length = 0;
  // Black is handed over as the default colour. The length that the converter takes by name is not
  // used here.
  return SHtmlColorToColor(t, length, clBlack);
}

// A font read from its CSS text: nothing for an empty text, the updated copy
// of Start, or an error flag when the text cannot be used.
struct TFontAnswer {
  // Font may be used only when Given is true and Failed is false. Failed is set only after Given,
  // so an empty text leaves both false.
  bool Given = false;
  bool Failed = false;
  TTreeFont Font;
};

TFontAnswer ReadFont(const TAnswerArgs& Args, size_t Position, const TTreeFont& Start) {
  TFontAnswer r;
  const std::string css = Trim(AnswerText(Args, Position));
  if (css.empty()) return r;
  r.Given = true;
  // The CSS text is worked into a copy, so a text that fails halfway cannot leave the view's own
  // font partly changed.
  r.Font = Start;
  if (!UpdateFontFromCssString(r.Font, css)) r.Failed = true;
  return r;
}

// Applies a font answer; a font that cannot be used is reported and the font
// stays as it was.
void ApplyFont(const TFontAnswer& A, TTreeFont& Target, ITreeFormatHost& Host, const char* FailText) {
  // An empty font text is normal and ends here without a message.
  if (!A.Given) return;
  // A bad font does not throw: the caller carries on and its remaining options are still applied.
  // ReadNodeAttribAnswer is stricter and refuses the whole answer.
  if (A.Failed) {
    Host.ShowMessage(FailText);
    return;
  }
  Target = A.Font;
}

// Runs Work and turns its outcome into the bool that the public apply methods return. EAbort ends
// it quietly, while other standard exceptions are shown with Prefix in front. The EAbort handler
// has to stand first, so that a general handler cannot pick up an abort and show a message for it.
// An exception not derived from std::exception passes through.
bool Guarded(ITreeFormatHost& Host, const char* Prefix, const std::function<void()>& Work) {
  try {
    Work();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    Host.ShowMessage(Prefix + std::string(UserErrorText(e)));
    return false;
  }
}

}  // namespace

// ---- tree options ----

bool TTreeViewFormatter::ApplyTreeOptions(const TAnswerArgs& Args) {
  // The lambda holds references to the arguments, which is fine because Guarded runs it before
  // returning and does not keep it.
  return Guarded(FHost, MsgApplyFormatError, [&] { DoApplyTreeOptions(Args); });
}

void TTreeViewFormatter::DoApplyTreeOptions(const TAnswerArgs& Args) {
  // A failed page reading is no answer, whatever style is shown.
  RaiseRenderError(Args);
  TTreeBoxDrawing& cur = Current();
  // Each style has its own positions in the answer: 0 and 1 for traditional, 2 to 5 for circle, 6
  // to 8 for radiation. Only those of the style shown are read, so a bad value in another panel
  // does not block the answer.
  switch (cur.GetTreeStyle()) {
    case tsTraditional: {
      // Both numbers are converted before the first setter, so a bad width cannot leave a new
      // separation behind. The other two cases keep the same order.
      const int32_t separation = AnswerInt(Args, 0);
      const int32_t width = AnswerInt(Args, 1);
      cur.SetTreeWidth(width);
      UpdateTaxonSeparation(separation);
      // The width is read back from the view, so UpdateTreeWidth gets the value the view holds
      // after its setter and not the raw number from the page.
      UpdateTreeWidth(cur.GetTreeWidth());
      break;
    }
    case tsRadiation: {
      const bool horizontal = AnswerBool(Args, 6);
      const int32_t branch = AnswerInt(Args, 7);
      const int32_t angle = AnswerInt(Args, 8);
      UpdateHorizTaxaNames(horizontal);
      UpdateStartAngle(angle);
      // The page works with the display value that TreeOptionsScript wrote, so the number is
      // converted to the view's internal unit before it is used.
      UpdatePixelsPerUnit(cur.PixelsPerUnitInternalValue(branch));
      break;
    }
    case tsCircle: {
      const bool horizontal = AnswerBool(Args, 2);
      const int32_t angle = AnswerInt(Args, 3);
      const int32_t radius = AnswerInt(Args, 4);
      const int32_t hole = AnswerInt(Args, 5);
      UpdateHorizTaxaNames(horizontal);
      UpdateStartAngle(angle);
      UpdateRadius(radius);
      UpdateCenterMargin(hole);
      break;
    }
  }
  FHost.UpdateInfoBox();
  cur.Refresh();
  FHost.UpdateSidePanel();
}

// ---- branch options ----

bool TTreeViewFormatter::ApplyBranchOptions(const TAnswerArgs& Args) {
  return Guarded(FHost, MsgApplicationError, [&] { DoApplyBranchOptions(Args); });
}

void TTreeViewFormatter::DoApplyBranchOptions(const TAnswerArgs& Args) {
  RaiseRenderError(Args);
  TTreeBoxDrawing& cur = Current();
  const bool stats = cur.GetIsStats();
  const bool times = cur.GetIsTimes();
  // The views are compared by address. While the boot tree is the one shown, its branch length
  // settings are neither read nor changed here.
  const bool isBoot = &cur == FModel.BootTree;
  const bool blens = !isBoot && cur.GetIsBranchLength();
  // Everything read first.
  const int32_t lineWidth = AnswerInt(Args, 0);
  // These start values are only placeholders. The same flags (stats, times, blens) decide first
  // what is read and later what is applied; if the two places used different tests, a placeholder
  // would overwrite a real setting.
  bool showStats = false, hideLower = false;
  int32_t statsCutoff = 0, statsX = 0, statsY = 0;
  TBranchInfoPosition statsPos = bipAutomatic;
  TFontAnswer statsFont;
  if (stats) {
    showStats = AnswerBool(Args, 1);
    hideLower = AnswerBool(Args, 5);
    // The cut-off is read only when its box is ticked, so text left in an unused field cannot make
    // the answer fail.
    if (hideLower) statsCutoff = AnswerInt(Args, 6);
    statsPos = AnswerPlacement(Args, 2);
    statsX = AnswerInt(Args, 3);
    statsY = AnswerInt(Args, 4);
    // The three font texts stand at the end of the answer: 17 for statistics, 18 for branch
    // lengths, 19 for times.
    statsFont = ReadFont(Args, 17, cur.StatsFont());
  }
  bool showTimes = false;
  TBranchInfoPosition timesPos = bipAutomatic;
  int32_t timeDecimals = 0, timesX = 0, timesY = 0;
  TFontAnswer timesFont;
  if (times) {
    showTimes = AnswerBool(Args, 12);
    timesPos = AnswerPlacement(Args, 13);
    timeDecimals = AnswerDecimals(Args, 14);
    timesX = AnswerInt(Args, 15);
    timesY = AnswerInt(Args, 16);
    timesFont = ReadFont(Args, 19, cur.TimesFont());
  }
  bool showBLen = false, hideShorter = false;
  double blenCutoff = 0;
  TBranchInfoPosition blenPos = bipAutomatic;
  TFontAnswer blenFont;
  if (blens) {
    showBLen = AnswerBool(Args, 7);
    hideShorter = AnswerBool(Args, 10);
    if (hideShorter) blenCutoff = AnswerReal(Args, 11);
    blenPos = AnswerPlacement(Args, 8);
    blenFont = ReadFont(Args, 18, cur.BLensFont());
  }
  int32_t blenDecimals = 0;
  // The decimals are read for every view but the boot tree, even one without branch lengths, so
  // position 9 has to hold a valid number there.
  if (!isBoot) blenDecimals = AnswerDecimals(Args, 9);

  // Changes start here. Every conversion that can throw on a bad value is above this line, and a
  // new field should be read up there too.
  SetTreeLineWidth(lineWidth);
  if (stats) {
    cur.SetShowStats(showStats);
    // Zero means that no cut-off is in use, and BranchOptionsScript ticks the box when the value
    // is not zero. A ticked box with 50 stores 50 and opens ticked again; an unticked one stores
    // 0, whatever the field held.
    cur.SetStatsCutoff(hideLower ? statsCutoff : 0);
    cur.StatsPosition = statsPos;
    cur.StatsMargin = TPoint{statsX, statsY};
    ApplyFont(statsFont, cur.StatsFont(), FHost, MsgBranchFontFailed);
  }
  if (times) {
    cur.ShowDivergenceTimes = showTimes;
    // The menu action and the caption data repeat this flag, so they are set together with it;
    // otherwise they would go on showing the former state.
    FHost.SetActionChecked("ActionDisplayDivergenceTimes", showTimes);
    FHost.AssignCaptionData("DisplayingDivTimes", showTimes ? "True" : "False");
    cur.TimesPosition = timesPos;
    cur.DivTimeDecimals = timeDecimals;
    cur.TimesMargin = TPoint{timesX, timesY};
    ApplyFont(timesFont, cur.TimesFont(), FHost, MsgBranchFontFailed);
  }
  if (!isBoot) {
    if (blens) {
      cur.SetShowBLen(showBLen);
      // With the box off, the cut-off becomes the smallest positive branch length, so that no
      // positive length lies below it.
      cur.SetBLenCutoff(hideShorter ? blenCutoff : cur.SmallestPositiveBranchLength());
      cur.BLenPosition = blenPos;
      ApplyFont(blenFont, cur.BLensFont(), FHost, MsgBranchFontFailed);
    }
    cur.BLenDecimals = blenDecimals;
    // The boot tree takes over the same number of decimals, so both views write branch lengths
    // alike. HasBootTree is tested first because the pointer is used right after it.
    if (FModel.HasBootTree && FModel.BootTree->GetIsBranchLength()) FModel.BootTree->BLenDecimals = blenDecimals;
  }
  FHost.UpdateInfoBox();
  cur.Refresh();
  FHost.UpdateSidePanel();
}

// ---- label options ----

bool TTreeViewFormatter::ApplyLabelsOptions(const TAnswerArgs& Args) {
  return Guarded(FHost, MsgAnApplicationError, [&] { DoApplyLabelsOptions(Args); });
}

void TTreeViewFormatter::DoApplyLabelsOptions(const TAnswerArgs& Args) {
  RaiseRenderError(Args);
  TTreeBoxDrawing& cur = Current();
  const bool showNames = AnswerBool(Args, 0);
  const bool showMarkers = AnswerBool(Args, 1);
  TFontAnswer font = ReadFont(Args, 3, cur.OTU_Font());
  // The colour has its own position and is added to the font read from the CSS text. It counts
  // only together with a usable font text.
  if (font.Given && !font.Failed) font.Font.Color = AnswerColour(Args, 5);
  // The marker rows in page order: row k is taxon k + 1.
  std::vector<TNodeMarker> markers;
  TStringList lines;
  // Trimming drops blank lines at both ends, and the loop skips blank ones in between, so they do
  // not use up a taxon number.
  lines.SetText(Trim(AnswerText(Args, 4)));
  for (const std::string& line : lines) {
    if (Trim(line).empty()) continue;
    TNodeMarker m;
    // A row that leaves out its shape or colour keeps these values: no marker, black.
    m.Shape = msNone;
    m.Color = clBlack;
    for (std::string part : SplitOnSingleChar(line, ',', false)) {
      part = Trim(part);
      // Keys are matched in lower case, but the value is cut from the original text. Both keys are
      // six characters long, hence substr(6): "Color=#FF0000" gives "#FF0000".
      const std::string lower = LowerCase(part);
      if (lower.starts_with("shape="))
        m.Shape = HtmlStringToTNodeMarkerShape(part.substr(6));
      else if (lower.starts_with("color=")) {
        std::string c = part.substr(6);
        int32_t length = 0;
        m.Color = SHtmlColorToColor(c, length, clBlack);
      }
    }
    // The marker is added even when the row held neither key, since leaving it out would shift the
    // rows after it to the wrong taxa.
    markers.push_back(m);
  }

  // An unusable font is only reported; the switches and markers below are still applied.
  if (font.Given && font.Failed) FHost.ShowMessage(MsgFontFailed);
  if (font.Given && !font.Failed) {
    // Attributes that still use a view's name font follow the new font; one
    // given a font of its own keeps it.
    std::vector<TTreeBoxDrawing*> views{FModel.OriTree};
    if (FModel.HasBootTree) views.push_back(FModel.BootTree);
    if (FModel.IsVelocronTree()) views.push_back(FModel.VelocronTree);
    for (TTreeBoxDrawing* v : views) {
      // The font is taken by value because the comparisons below need it as it was before this
      // answer, even while attributes are being changed.
      const TTreeFont old = v->OTU_Font();
      for (int32_t i = 0; i < v->GroupAttrib.Count(); ++i)
        if (v->GroupAttrib[i]->IsSameFont(old)) v->GroupAttrib[i]->Font = font.Font;
      // Entry 0 is left out of the loop. It gets the new font below without a comparison.
      for (int32_t i = 1; i < v->AttribList.Count(); ++i) {
        const TNodeAttrib& a = *v->AttribList[i];
        if (!a.IsSameFont(old)) continue;
        // The list entry is only read; the change is made in a copy. SetSubtreeAttrib therefore
        // gets an object of its own and not a reference into the list it works on. The copy keeps
        // its NodeIndex, so the font goes back to the same subtree.
        TNodeAttrib copy;
        copy.Assign(a);
        copy.Font = font.Font;
        v->SetSubtreeAttrib(copy, copy.NodeIndex);
      }
      v->AttribList[0]->Font = font.Font;
    }
    cur.OTU_Font() = font.Font;
  }
  cur.SetShowOTUName(showNames);
  cur.SetShowOTUMarker(showMarkers);
  for (size_t k = 0; k < markers.size(); ++k) {
    // The current marker is fetched first, so whatever it holds besides shape and colour is kept.
    // Row 0 goes to taxon 1, and taxa without a row keep their markers.
    TNodeMarker m = cur.GetMarker(static_cast<int32_t>(k) + 1);
    m.Shape = markers[k].Shape;
    m.Color = markers[k].Color;
    cur.SetMarker(static_cast<int32_t>(k) + 1, m);
  }
  cur.Refresh();
  FHost.UpdateSidePanel();
}

// ---- scale options ----

bool TTreeViewFormatter::ApplyScaleOptions(const TAnswerArgs& Args) {
  return Guarded(FHost, MsgApplicationError, [&] { DoApplyScaleOptions(Args); });
}

void TTreeViewFormatter::DoApplyScaleOptions(const TAnswerArgs& Args) {
  RaiseRenderError(Args);
  TTreeBoxDrawing& cur = Current();
  const int32_t lineWidth = AnswerInt(Args, 0);
  const bool showScale = AnswerBool(Args, 1);
  const std::string caption = AnswerText(Args, 2);
  // This text and the major tick are passed on as text, so they are trimmed here before being
  // checked. The captions are free text and keep their spaces.
  const std::string length = Trim(AnswerText(Args, 3));
  const double tick = AnswerReal(Args, 4);
  const bool showTime = AnswerBool(Args, 5);
  const std::string timeCaption = AnswerText(Args, 6);
  const std::string major = Trim(AnswerText(Args, 7));
  const double minor = AnswerReal(Args, 8);
  const bool errorBars = AnswerBool(Args, 9);
  const TFontAnswer font = ReadFont(Args, 10, cur.ScaleFont());
  // The two texts the views parse themselves are checked here, so that no
  // view changes before a bad one is found.
  double probe = 0;
  if (cur.GetIsScale() && !TryStrToFloat(length, probe))
    throw EConvertError(fmt::format("'{}' is not a valid floating point value", length));
  TTreeBoxDrawing* velocron = FModel.VelocronTree;
  // Time settings go to the Velocron view alone, and only when it has a scale and a time factor
  // that is not practically zero. When this is false, the major tick is neither checked nor
  // applied.
  const bool timePart = FModel.IsVelocronTree() && velocron->GetIsScale() && std::fabs(velocron->TimeFactor) > 1e-12;
  if (cur.GetIsScale() && timePart && !TryStrToFloat(major, probe))
    throw EConvertError(fmt::format("'{}' is not a valid floating point value", major));

  ApplyFont(font, cur.ScaleFont(), FHost, MsgFontFailed);
  if (cur.GetIsScale()) {
    // The distance scale settings go to each view that has a scale, so switching between them
    // shows the same scale. A view without one is left alone.
    std::vector<TTreeBoxDrawing*> views;
    if (FModel.OriTree->GetIsScale()) views.push_back(FModel.OriTree);
    if (FModel.HasBootTree && FModel.BootTree->GetIsScale()) views.push_back(FModel.BootTree);
    if (FModel.IsVelocronTree() && velocron->GetIsScale()) views.push_back(velocron);
    for (TTreeBoxDrawing* v : views) {
      v->ShowScale = showScale;
      v->ScalePen.Width = lineWidth;
      v->ScaleUnit = caption;
      v->SetScaleText(length);
      v->ScaleTick = tick;
      // Only the Velocron view takes the time settings. With a major tick of "5" it gets the text
      // "-5" when it uses sampling times and "5" when it does not; ScaleOptionsScript removes the
      // sign again with fabs.
      if (v == velocron && timePart) {
        v->ShowTimeScale = showTime;
        v->TimeUnit = timeCaption;
        // Times before the latest sampling date run the other way.
        v->SetTimeText((v->IsSamplingTimes ? "-" : "") + major);
        v->TimeTick = minor;
      }
    }
  }
  // This stands outside the scale test, so the error bar switch is stored even when the shown view
  // has no scale.
  cur.ShowHeightErrBar = errorBars;
  velocron->ShowHeightErrBar = errorBars;
  FHost.SetActionChecked("ActionDisplayErrorBars", cur.ShowHeightErrBar);
  FHost.AssignCaptionData("DisplayingErrorBars", velocron->ShowHeightErrBar ? "True" : "False");
  FHost.UpdateInfoBox();
  cur.Refresh();
  FHost.UpdateSidePanel();
}

// ---- subtree and group options ----

TNodeAttribAnswer TTreeViewFormatter::ReadNodeAttribAnswer(const TAnswerArgs& Args, const TNodeAttrib& Start) const {
  if (Args.empty()) throw EZovaError("missing cef argument list");
  TNodeAttribAnswer r;
  TNodeAttrib& a = r.Attrib;
  // The answer starts as a copy of the current attribute, so a setting that the page does not send
  // keeps its value. All work is done on the local result, and a throw at any position leaves the
  // view untouched.
  a.Assign(Start);
  a.Name = Start.Name;
  const TFontAnswer caption = ReadFont(Args, 1, a.CaptionFont);
  // A font that cannot be used ends the reading here, unlike in ApplyFont. Note the order in the
  // answer: the names font is position 0, the caption font position 1.
  if (caption.Failed) throw EZovaError("Application Error: failed to update caption font");
  if (caption.Given) a.CaptionFont = caption.Font;
  const TFontAnswer names = ReadFont(Args, 0, a.Font);
  if (names.Failed) throw EZovaError("Application Error: failed to update subtree font");
  if (names.Given) a.Font = names.Font;
  a.Name = AnswerText(Args, 30);
  // The id is handed back as the page sent it. DoApplySubtreeOptions resolves -1 itself and sets
  // the node index from its own result.
  r.NodeId = AnswerInt(Args, 31);
  a.Caption = AnswerText(Args, 2);
  a.Marker.Shape = HtmlStringToTNodeMarkerShape(AnswerText(Args, 3));
  a.Marker.Color = AnswerColour(Args, 4);
  a.OverwriteMarker = AnswerBool(Args, 5);
  a.BranchOption = StringToBranchOption(AnswerText(Args, 6));
  a.SetLineColor(AnswerColour(Args, 7));
  a.SetLineWidth(AnswerInt(Args, 8));
  a.SetLineStyle(HtmlLineTypeStrToPenStyle(AnswerText(Args, 9)));
  a.ShowCaption = AnswerBool(Args, 10);
  // Caption alignment and the pixels per group member belong to the whole view and not to one
  // attribute, so they travel beside Attrib in the result.
  r.AlignCaption = AnswerBool(Args, 11);
  a.SetShowBracket(AnswerBool(Args, 12));
  a.BracketStyle = StringToBracketStyle(AnswerText(Args, 13));
  a.SetBracketLineColor(AnswerColour(Args, 14));
  a.SetBracketLineWidth(AnswerInt(Args, 15));
  a.ShowTaxonName = AnswerBool(Args, 16);
  a.ShowNodeMarker = AnswerBool(Args, 17);
  a.ShowTaxonMarker = AnswerBool(Args, 18);
  a.SetManualCompressed(AnswerBool(Args, 19));
  r.PixelsPerGroupMember = AnswerInt(Args, 20);
  a.SetFillStyle(StringToBrushStyle(AnswerText(Args, 21)));
  a.ShowImage = AnswerBool(Args, 22);
  a.GraphicAlign = StringToGraphicAlign(AnswerText(Args, 23));
  a.OverwriteDownstream = AnswerBool(Args, 24);
  // This has to come after the names font has been assigned above, because that assignment
  // replaces the whole font, colour included.
  a.Font.Color = AnswerColour(Args, 29);
  const std::string data = Trim(AnswerText(Args, 26));
  // An empty text means that no new picture was chosen, and the one copied from Start stays.
  if (!data.empty()) {
    const std::string bytes = Base64Decode(data);
    std::string error;
    // Pictures are read by what they are (PNG, JPEG, BMP ...), not by a guess.
    if (bytes.empty() || !DecodeTreePicture(std::vector<uint8_t>(bytes.begin(), bytes.end()), r.Image, error))
      throw EZovaError("the chosen picture cannot be read" + (error.empty() ? std::string() : ": " + error));
    // A new picture switches the display on, overriding the box read from position 22.
    if (!r.Image.Empty()) {
      a.ShowImage = true;
      a.AssignBitmap(r.Image);
    }
  }
  // These two are compared with "true" and not read by AnswerBool, so an empty or absent value
  // means no instead of raising an error.
  r.ExportImage = AnswerText(Args, 28) == "true";
  r.ClearImage = AnswerText(Args, 27) == "true";
  // Clearing comes after the new picture has been assigned, so when an answer carries both, the
  // attribute ends up without a picture.
  if (r.ClearImage) a.ClearImage();
  // Position 32 is optional. With 32 elements or fewer, or a blank text, SaveAsDefault keeps its
  // initial value.
  if (Args.size() > 32 && !Trim(Args[32]).empty()) r.SaveAsDefault = AnswerBool(Args, 32);
  return r;
}

void TTreeViewFormatter::FinishAttribAnswer(TNodeAttribAnswer& Answer) {
  // The picture of the answer is kept in the window's own preview file.
  if (!Answer.Image.Empty()) {
    const std::string preview = FHost.PreviewImageFile();
    // An empty path means there is no preview file to write, and the picture is used without one.
    if (!preview.empty()) FHost.SaveImageFile(Answer.Image, preview);
  }
  if (Answer.ExportImage) {
    // A picture sent with this answer is exported in preference to the one the attribute already
    // had. With neither, the user is not asked for a file.
    const TTreeImage& image = !Answer.Image.Empty() ? Answer.Image : Answer.Attrib.Bitmap;
    if (!image.Empty()) {
      const std::string file = FHost.AskSaveImageFile("Bitmap Files|*.bmp");
      // An empty name writes nothing. The extension is replaced, not appended, so "tree.png" is
      // saved as "tree.bmp".
      if (!file.empty()) FHost.SaveImageFile(image, std::filesystem::path(file).replace_extension(".bmp").string());
    }
  }
}

bool TTreeViewFormatter::ApplySubtreeOptions(const TAnswerArgs& Args) {
  return Guarded(FHost, MsgApplicationError, [&] { DoApplySubtreeOptions(Args); });
}

void TTreeViewFormatter::DoApplySubtreeOptions(const TAnswerArgs& Args) {
  RaiseRenderError(Args);
  TTreeBoxDrawing& cur = Current();
  int32_t node = AnswerInt(Args, 31);
  // -1 stands for the focused node. The range test follows the replacement, so it also covers a
  // focus that is not on a valid node; nodes run from 1 to GetNoOfNodes.
  if (node == -1) node = cur.FocusedIndex();
  if (node < 1 || node > cur.GetNoOfNodes()) throw EZovaError(fmt::format("invalid node {} in the answer", node));
  TNodeAttrib start;
  cur.GetSubtreeAttrib(start, node);
  TNodeAttribAnswer answer;
  // The reason is shown here under its own prefix. The exception thrown afterwards makes Guarded
  // show a second, shorter message and return false. Nothing in the view has changed by then.
  try {
    answer = ReadNodeAttribAnswer(Args, start);
  } catch (const std::exception& e) {
    FHost.ShowMessage(MsgNodeAttribError + std::string(UserErrorText(e)));
    throw EZovaError("failed to retrieve node attribute values");
  }
  // Files are written and the save dialog runs before the view is touched, so an exception from
  // there leaves the tree as it was.
  FinishAttribAnswer(answer);
  TNodeAttrib& a = answer.Attrib;
  // The resolved node is used here, since the answer itself may have carried -1.
  a.SetNodeIndex(node);
  cur.AlignCaption = answer.AlignCaption;
  cur.SetPixelsPerGroupMember(answer.PixelsPerGroupMember);
  cur.SetClusterName(node, a.Caption);
  // The attribute has to be stored before the next step: OverwriteAttribDownstream gets only the
  // node number and so depends on what the view already holds for it.
  cur.SetSubtreeAttrib(a, node);
  if (a.OverwriteDownstream) cur.OverwriteAttribDownstream(node);
  if (a.OverwriteMarker) cur.SetTaxonMarkerOfSubtree(node, a.Marker);
  cur.Refresh();
  FHost.UpdateSidePanel();
}

bool TTreeViewFormatter::ApplyGroupOptions(const TAnswerArgs& Args) {
  return Guarded(FHost, MsgApplicationError, [&] { DoApplyGroupOptions(Args); });
}

void TTreeViewFormatter::DoApplyGroupOptions(const TAnswerArgs& Args) {
  RaiseRenderError(Args);
  TTreeBoxDrawing& cur = Current();
  const std::string name = AnswerText(Args, 30);
  const int32_t k = cur.GroupAttrib.IndexOfName(name);
  // Groups are found by the name in position 30, not by a node number. An unknown name is refused
  // before the rest of the answer is read.
  if (k < 0) throw EZovaError("the tree has no group named \"" + name + "\"");
  // The group's own settings are the start, so that what the page does not
  // send (its picture, its species-name switch ...) is kept.
  TNodeAttrib start;
  cur.GetGroupAttrib(start, name);
  start.Name = name;
  TNodeAttribAnswer answer;
  try {
    answer = ReadNodeAttribAnswer(Args, start);
  } catch (const std::exception& e) {
    FHost.ShowMessage(MsgNodeAttribError + std::string(UserErrorText(e)));
    throw EZovaError("failed to retrieve group attribute values");
  }
  FinishAttribAnswer(answer);
  TNodeAttrib& a = answer.Attrib;
  a.Name = name;
  cur.SetPixelsPerGroupMember(answer.PixelsPerGroupMember);
  cur.AlignCaption = answer.AlignCaption;
  cur.SetGroupAttrib(a, name);
  if (a.OverwriteMarker) cur.SetTaxonMarkerOfGroup(name, a.Marker);
  cur.Refresh();
  // Only groups can be saved as the default, and only after the settings have been applied.
  // DoApplySubtreeOptions does not look at this flag.
  if (answer.SaveAsDefault) FHost.SaveGroupOption(a);
  FHost.UpdateSidePanel();
}

}  // namespace zova
