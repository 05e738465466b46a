// TTreeViewFormatter: the scripts that fill the HTML option dialogs, one line
// per initial value, in the order and line forms the templates expect.

#include <fmt/format.h>

#include <cfloat>
#include <cmath>

#include "common/display_styles.h"
#include "common/html_escape.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "treedraw/session_blocks.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/side_panel_rules.h"
#include "treeexplorer/tree_view_formatter.h"
#include "treeexplorer/tree_view_model.h"

namespace zova {

// Makes a text fit for a JavaScript string in either kind of quotes: Val puts it in double quotes,
// LabelOptionsScript in single ones. The input is walked once, so the added backslashes are not
// escaped again: a\b"c becomes a\\b\"c.
std::string ScriptString(std::string_view S) {
  std::string r;
  r.reserve(S.size() + 8);
  for (char c : S) {
    switch (c) {
      case '\\':
        r += "\\\\";
        break;
      case '"':
        r += "\\\"";
        break;
      case '\'':
        r += "\\'";
        break;
      // A raw line break would end the string literal and make the script a syntax error. It would
      // also break the form of one line per value.
      case '\n':
        r += "\\n";
        break;
      case '\r':
        r += "\\r";
        break;
      case '<':
        // "</script>" inside a value would end the page's script element.
        r += "\\x3C";
        break;
      // Other bytes pass unchanged, so UTF-8 text stays as it is.
      default:
        r += c;
    }
  }
  return r;
}

namespace {

// A real for a spinner: two decimals when they hold the value exactly, else
// every digit it needs (a scale of 0.005 written as 0.00 would come back as
// no scale at all).
std::string SpinnerNumber(double V) {
  const std::string two = fmt::format("{:.2f}", V);
  double back = 0;
  // The two-decimal text is read back and compared with the value. 0.25 survives as "0.25", while
  // 0.005 does not and is written in full below. The tolerance grows with values above 1, so a
  // large number is not rejected for its last binary digits.
  if (TryStrToFloat(two, back) && std::fabs(back - V) <= 1e-12 * std::max(1.0, std::fabs(V))) return two;
  // With no precision given, fmt writes the shortest text that reads back as the same double.
  return fmt::format("{}", V);
}

// The line forms of the option pages.
class TScript {
 public:
  // The page runs the lines in the order they were added, so a later line for the same element
  // wins over an earlier one.
  void Line(const std::string& L) {
    FText += L;
    FText += '\n';
  }
  void Val(std::string_view Id, std::string_view Value) {
    // Only the value is escaped. The id goes in as it stands, so it has to be a fixed name without
    // quotes, as it is in the calls below.
    Line(fmt::format("$(\"#{}\").val(\"{}\");", Id, ScriptString(Value)));
  }
  void Val(std::string_view Id, int32_t Value) { Line(fmt::format("$(\"#{}\").val(\"{}\");", Id, Value)); }
  // Setting a value with jQuery's val does not fire the change event. It is triggered here so that
  // whatever on the page listens to the field follows the new value.
  void ValTrigger(std::string_view Id, std::string_view Value) {
    Line(fmt::format("$(\"#{}\").val(\"{}\").trigger(\"change\");", Id, ScriptString(Value)));
  }
  void ValTrigger(std::string_view Id, int32_t Value) {
    Line(fmt::format("$(\"#{}\").val(\"{}\").trigger(\"change\");", Id, Value));
  }
  // The check box state for the answer, then on screen.
  void Check(std::string_view Id, bool Value) {
    // The state is written twice in two spellings: the attribute as the text "True" or "False",
    // the property as a lower-case JavaScript literal. TextToBool ignores case, so the attribute's
    // spelling reads back as a boolean.
    Line(fmt::format("$(\"#{}\").attr(\"ischecked\", \"{}\");", Id, Value ? "True" : "False"));
    Line(fmt::format("$(\"#{}\").prop(\"checked\", {});", Id, BoolToStrLC(Value)));
  }
  void Disable(std::string_view Id) { Line(fmt::format("$(\"#{}\").prop(\"disabled\", true);", Id)); }
  // Sets the field to the font's CSS text, the same kind of text that ReadFont takes, and then
  // adds the picker. The name list comes from the caller, so a script with several pickers fetches
  // it once.
  void Font(std::string_view Id, const TTreeFont& F, const std::vector<std::string>& Names) {
    Val(Id, CssStringForFont(F));
    Line(JavaScriptFontPickerOptions(Id, Names));
  }
  // System colour constants have no HTML form, so the colour is resolved to plain RGB first.
  void Colour(std::string_view Id, TGraphicsColor C) { Val(Id, SColorToHtmlColor(ColorToRGB(C))); }
  void IntSpinnerRange(std::string_view Id, int32_t Min, int32_t Max, int32_t Step) {
    // Doubled braces are how fmt writes a single one, so -10, 10 and 1 come out as {min: -10, max:
    // 10, step: 1}.
    Line(fmt::format("$(\"#{}\").spinner({{min: {}, max: {}, step: {}}});", Id, Min, Max, Step));
  }
  void RealSpinnerRange(std::string_view Id, double Min, double Max, double Step) {
    Line(fmt::format("$(\"#{}\").spinner({{min: {}, max: {}, step: {}}});", Id, SpinnerNumber(Min), SpinnerNumber(Max),
                     SpinnerNumber(Step)));
  }
  void IntSpinnerValue(std::string_view Id, int32_t Value) {
    // jQuery UI fits a value set this way into the range in force, which is why the scripts write
    // the range line of a spinner before its value line.
    Line(fmt::format("$(\"#{}\").spinner(\"value\", {});", Id, Value));
  }
  void RealSpinnerValue(std::string_view Id, double Value) {
    Line(fmt::format("$(\"#{}\").spinner(\"value\", {});", Id, SpinnerNumber(Value)));
  }
  const std::string& Text() const { return FText; }

 private:
  std::string FText;
};

std::string Base64Encode(const std::vector<uint8_t>& Bytes) {
  static constexpr char A[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  // Every started group of three bytes gives four characters: 3 bytes need 4, and 4 bytes need 8.
  r.reserve((Bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < Bytes.size(); i += 3) {
    // Three bytes are packed into 24 bits and cut into four groups of six. Missing bytes count as
    // zero here and are marked by '=' below. The single byte 0x4D gives the indexes 19 and 16, so
    // the result is "TQ==".
    const uint32_t n = (static_cast<uint32_t>(Bytes[i]) << 16) |
                       (i + 1 < Bytes.size() ? static_cast<uint32_t>(Bytes[i + 1]) << 8 : 0u) |
                       (i + 2 < Bytes.size() ? static_cast<uint32_t>(Bytes[i + 2]) : 0u);
    r += A[(n >> 18) & 63];
    r += A[(n >> 12) & 63];
    r += i + 1 < Bytes.size() ? A[(n >> 6) & 63] : '=';
    r += i + 2 < Bytes.size() ? A[n & 63] : '=';
  }
  return r;
}

// Gives the largest power of ten that is not above Value: for 0.037 the logarithm is about -1.43,
// its floor -2, the result 0.01.
double DecadeBelow(double Value) {
  // Zero and negative values have no usable logarithm and give 0. Written with a negation, the
  // test catches NaN too.
  if (!(Value > 0.0)) return 0.0;
  return std::pow(10.0, std::floor(std::log10(Value)));
}

}  // namespace

std::string TTreeViewFormatter::TreeOptionsScript() const {
  const TTreeBoxDrawing& t = Current();
  int32_t maxValue = 0;
  std::string caption;
  // The call also fills the largest value and a caption, but only the returned number is needed
  // here. DoApplyTreeOptions turns it back into the internal unit.
  const int32_t ppu = t.PixelsPerUnitDisplayValue(maxValue, caption);
  TScript s;
  s.Line(
      fmt::format("$(\"#{}\").spinner(\"value\", \"{}\");", "tree_options_rect_taxon_separation", t.GetPixelsPerOTU()));
  s.Val("tree_options_rect_width", t.GetTreeWidth());
  // The name direction and the start angle are written to both the circle and the radiation panel,
  // because the view keeps one setting for both. The answer carries them separately and the panel
  // of the current style counts.
  s.Check("tree_options_tree_taxon_name_circle", t.HorzTaxonName);
  s.Val("tree_options_circle_start_angle", t.StartAngle);
  s.Val("tree_options_circle_radius", t.Radius);
  s.Val("tree_options_circle_center_hole", t.GetCenterMargin());
  s.Check("tree_options_tree_taxon_name_rad", t.HorzTaxonName);
  s.Val("tree_options_rad_branch_length", ppu);
  s.Val("tree_options_rad_start_angle", t.StartAngle);
  // Panels are counted from 0. For the traditional style no line is written, and the page opens on
  // its own default panel.
  if (t.GetTreeStyle() == tsRadiation) s.Line("$(\"#accordion\").accordion(\"option\", \"active\", 2);");
  if (t.GetTreeStyle() == tsCircle) s.Line("$(\"#accordion\").accordion(\"option\", \"active\", 1);");
  return s.Text();
}

std::string TTreeViewFormatter::BranchOptionsScript() const {
  const TTreeBoxDrawing& t = Current();
  const std::vector<std::string> fonts = FHost.FontNames();
  TScript s;
  s.ValTrigger("tree_options_branch_lines", t.BranchPen.Width);
  // Each of the three id lists serves twice: by index when the view has the data, and as a whole
  // to disable the fields when it has not. The order must match the indexes used below it.
  static constexpr const char* TimeIds[] = {
      "tree_options_branch_display_divergence",  "tree_options_branch_time_placement",
      "tree_options_branch_divergence_font",     "tree_options_branch_divergence_precision",
      "tree_options_branch_distance_horizontal", "tree_options_branch_distance_vertical"};
  if (t.GetIsTimes()) {
    s.Check(TimeIds[0], t.ShowDivergenceTimes);
    // The placement is written as its ordinal, the form that AnswerPlacement reads and limits to 0
    // to 2.
    s.Val(TimeIds[1], static_cast<int32_t>(t.TimesPosition));
    s.Font(TimeIds[2], t.TimesFont(), fonts);
    s.Val(TimeIds[3], t.DivTimeDecimals);
    s.Val(TimeIds[4], t.TimesMargin.X);
    s.Val(TimeIds[5], t.TimesMargin.Y);
  } else {
    for (const char* id : TimeIds) s.Disable(id);
  }
  static constexpr const char* StatIds[] = {"tree_options_branch_display_stats",   "tree_options_branch_stat_placement",
                                            "tree_options_branch_statistics_font", "tree_options_branch_horizontal",
                                            "tree_options_branch_vertical",        "tree_options_branch_hide_lower",
                                            "tree_options_branch_hide_values"};
  if (t.GetIsStats()) {
    s.Check(StatIds[0], t.GetShowStats());
    s.Val(StatIds[1], static_cast<int32_t>(t.StatsPosition));
    s.Font(StatIds[2], t.StatsFont(), fonts);
    const int32_t ppo = t.GetPixelsPerOTU();
    // The limits follow the taxon spacing: sideways by one full spacing either way, vertically
    // from 1 to half a spacing. A spacing of 20 gives -20 to 20 and 1 to 10.
    s.IntSpinnerRange(StatIds[3], -ppo, ppo, 1);
    s.IntSpinnerValue(StatIds[3], t.StatsMargin.X);
    s.IntSpinnerRange(StatIds[4], 1, ppo / 2, 1);
    s.IntSpinnerValue(StatIds[4], t.StatsMargin.Y);
    // A cut-off of zero means none, matching what DoApplyBranchOptions stores for an unticked box.
    s.Check(StatIds[5], t.GetStatsCutoff() != 0);
    s.Val(StatIds[6], t.GetStatsCutoff());
  } else {
    for (const char* id : StatIds) s.Disable(id);
  }
  static constexpr const char* BLenIds[] = {
      "tree_options_branch_display_branch", "tree_options_branch_branch_placement", "tree_options_branch_length_font",
      "tree_options_branch_precision",      "tree_options_branch_hide_shorter",     "tree_options_hide_shorter"};
  // The branch length fields are open only in the traditional style; the other styles get them
  // disabled even when the tree has branch lengths.
  if (t.GetIsBranchLength() && t.GetTreeStyle() == tsTraditional) {
    s.Check(BLenIds[0], t.GetShowBLen());
    s.Val(BLenIds[1], static_cast<int32_t>(t.BLenPosition));
    s.Font(BLenIds[2], t.BLensFont(), fonts);
    s.Val(BLenIds[3], t.BLenDecimals);
    // The box is ticked only when the cut-off really hides something. With a shortest branch of
    // 0.01, a cut-off of 0.05 ticks it and one of 0.01 does not.
    s.Check(BLenIds[4], t.GetMinBranchLength() < t.GetBLenCutoff());
    // The cut-off written with as many decimals as the branch lengths show.
    s.Line(
        fmt::format("$(\"#{}\").val(\"{:.{}f}\");", BLenIds[5], t.GetBLenCutoff(), std::clamp(t.BLenDecimals, 0, 16)));
  } else {
    for (const char* id : BLenIds) s.Disable(id);
  }
  return s.Text();
}

std::string TTreeViewFormatter::LabelOptionsScript() const {
  const TTreeBoxDrawing& t = Current();
  TScript s;
  s.Check("tree_options_labels_display_taxon_names", t.GetShowOTUName());
  s.Font("tree_options_branch_labels_font", t.OTU_Font(), FHost.FontNames());
  // The colour has a field of its own beside the font, and DoApplyLabelsOptions reads it from a
  // position of its own.
  s.Colour("tree_options_branch_labels_color", t.OTU_Font().Color);
  s.Check("tree_options_labels_display_taxon_markers", t.GetShowOTUMarker());
  // One row for each taxon, in taxon order and without gaps, because DoApplyLabelsOptions finds
  // the taxon of a row by its place in the list alone.
  for (int32_t i = 1; i <= t.NoOfOTUs(); ++i) {
    const TNodeMarker m = t.GetMarker(i);
    // The name passes through two layers. It is escaped for HTML here, since it lands in an
    // attribute and in a cell, and the finished row is escaped for JavaScript below. Both are
    // needed: a name such as A<B must stay text once the row becomes markup.
    const std::string name = EscapeHtml(t.GetOTUName(i));
    const std::string row = fmt::format("<tr marker_shape=\"{}\" color=\"{}\" value=\"{}\"><td>{}</td><td>{}</td></tr>",
                                        NodeMarkerShapeToHtmlString(m.Shape), SColorToHtmlColor(ColorToRGB(m.Color)),
                                        name, MarkerToAnchorString(m.Shape, m.Color), name);
    // The browser undoes the script escapes when it reads the string, so append receives real tags
    // again. The quotes are passed as arguments to keep the format string readable.
    s.Line(fmt::format("$(\"#{}\").append({}{}{});", "taxon_markers_list", '\'', ScriptString(row), '\''));
  }
  return Trim(s.Text());
}

std::string TTreeViewFormatter::ScaleOptionsScript() const {
  const TTreeBoxDrawing& t = Current();
  TScript s;
  // Without a scale there are no values to fill in, so the fields are disabled and the script ends
  // before any range is worked out.
  if (!t.GetIsScale()) {
    s.Disable("tree_options_scale_distance_scale");
    s.Disable("tree_options_scale_distance_scale");
    for (const char* id : {"tree_options_scale_name_caption_distance_scale", "tree_options_distance_scale_length",
                           "tree_options_distance_tick_interval", "tree_options_scale_time_scale",
                           "tree_options_scale_name_caption_time_scale", "tree_options_scale_major_tick",
                           "tree_options_scale_minor_tick"})
      s.Disable(id);
    return s.Text();
  }
  s.Check("tree_options_scale_distance_scale", t.ShowScale);
  s.ValTrigger("tree_options_scale_lines", std::to_string(t.ScalePen.Width));
  s.Val("tree_options_scale_name_caption_distance_scale", t.ScaleUnit);
  s.Font("tree_options_scale_font", t.ScaleFont(), FHost.FontNames());
  // The longest path is the upper limit of the scale length. A circle tree gets ten per cent more.
  double longest = t.GetLongestPath();
  if (t.GetTreeStyle() == tsCircle) longest *= 1.1;
  // The lower limit is the decade at or below a hundredth of the longest path: 2.5 gives 0.025 and
  // so 0.01.
  const double minValue = DecadeBelow(longest / 100.0);
  double value = 0.0;
  // The result of the parse is not tested, so value is given a defined start above.
  TryStrToFloat(t.ScaleText, value);
  // The step comes from the text as written, not from the number. It is also used for the tick
  // interval and, without sampling times, for the time ticks.
  const double step = ScaleTextStep(t.ScaleText);
  s.RealSpinnerRange("tree_options_distance_scale_length", minValue, longest, step);
  s.RealSpinnerValue("tree_options_distance_scale_length", value);
  const bool timed = t.IsLinearized || FHost.ActionEnabled("ToggleTimescaleAction");
  if (timed) {
    s.Line("$(\"#tree_options_distance_tick_interval\").prop(\"disabled\", false);");
    s.Val("tree_options_scale_name_caption_time_scale", t.TimeUnit);
    // The upper limit is the scale length itself, so a tick interval cannot be chosen longer than
    // the scale.
    s.RealSpinnerRange("tree_options_distance_tick_interval", minValue, value, step);
    s.RealSpinnerValue("tree_options_distance_tick_interval", t.ScaleTick);
    // The error bar box is open only when its menu action is both enabled and visible.
    const bool bars = FHost.ActionEnabled("ActionDisplayErrorBars") && FHost.ActionVisible("ActionDisplayErrorBars");
    s.Line(fmt::format("$(\"#tree_options_scale_node_height_err\").prop(\"disabled\", {});", BoolToStrLC(!bars)));
    s.Check("tree_options_scale_node_height_err", t.ShowHeightErrBar);
  } else {
    s.Disable("tree_options_distance_tick_interval");
    // The box is set to unticked as well as disabled, so that its "ischecked" attribute holds a
    // definite state.
    s.Check("tree_options_scale_node_height_err", false);
    s.Disable("tree_options_scale_node_height_err");
  }
  // Both tests are needed: the view must have a time scale, and the tree must be linearized or
  // allow the time scale action.
  if (t.GetIsTimeScale() && timed) {
    s.Line(fmt::format("$(\"#tree_options_scale_time_scale\").prop(\"checked\", {})", BoolToStrLC(t.ShowTimeScale)));
    s.Line(fmt::format("$(\"#tree_options_scale_time_scale\").attr(\"ischecked\", \"{}\");",
                       t.ShowTimeScale ? "True" : "False"));
    s.Val("tree_options_scale_name_caption_time_scale", t.TimeUnit);
    // Two views are mixed here. The major tick and the sampling switch come from the Velocron
    // view, the caption, time text and minor tick from the view shown.
    const TTreeBoxDrawing& v = *FModel.VelocronTree;
    // The sign is dropped because DoApplyScaleOptions stores the text with a minus for sampling
    // times, while the spinner shows a plain length.
    const double major = std::fabs(v.TimeValue);
    double min2 = 0.0, max2 = 0.0, step2 = 0.0;
    if (v.IsSamplingTimes) {
      // Sampling times get practically no upper limit. The step is a tenth of the major tick, in
      // whole numbers above 10: 25 gives 2.5 and so 2, while 8 keeps 0.8. Since only values above
      // 10 are rounded down, the rounding cannot produce a step of zero.
      max2 = DBL_MAX;
      step2 = major / 10.0;
      if (major > 10.0) step2 = std::floor(step2);
    } else {
      double time = 0.0;
      // A time text that cannot be read leaves time at 0 and does not stop the script. DecadeBelow
      // then returns 0 for the lower limit instead of working on the logarithm of zero.
      try {
        time = StringToFloatRegardlessOfLocale(t.TimeText);
      } catch (const std::exception&) {
      }
      // The range reaches ten times the current time, and its lower end is the decade at or below
      // a hundredth of that: a time of 5 gives 50 and 0.1.
      max2 = 10.0 * std::fabs(time);
      min2 = DecadeBelow(max2 / 100.0);
      step2 = step;
    }
    s.RealSpinnerRange("tree_options_scale_major_tick", min2, max2, step2);
    s.RealSpinnerValue("tree_options_scale_major_tick", major);
    // The major tick is the upper limit here, so the minor tick cannot be chosen larger than it.
    s.RealSpinnerRange("tree_options_scale_minor_tick", min2, major, step2);
    s.RealSpinnerValue("tree_options_scale_minor_tick", t.TimeTick);
  } else {
    for (const char* id : {"tree_options_scale_time_scale", "tree_options_scale_name_caption_time_scale",
                           "tree_options_scale_major_tick", "tree_options_scale_minor_tick"})
      s.Disable(id);
    // The fields are disabled, yet the box still gets the view's current state, so its attribute
    // does not keep whatever the template held.
    s.Check("tree_options_scale_time_scale", t.ShowTimeScale);
  }
  return s.Text();
}

std::string TTreeViewFormatter::SubtreeOptionsScript(const TNodeAttrib& A, int32_t NodeIndex, bool IsGroup) const {
  const TTreeBoxDrawing& t = Current();
  const std::vector<std::string> fonts = FHost.FontNames();
  TScript s;
  // Saving as the default exists only for groups, and DoApplyGroupOptions is the one that acts on
  // it.
  if (IsGroup) s.Line("$(\"#subtree_options_defaults\").removeAttr(\"disabled\");");
  // Name and node number tell the apply methods what the answer is for: groups are looked up by
  // name, subtrees by number.
  s.Val("group_name", A.Name);
  s.Val("node_id", NodeIndex);
  s.Font("subtree_options_caption_font", A.CaptionFont, fonts);
  s.Font("subtree_options_display_font", A.Font, fonts);
  s.Val("subtree_options_name_caption", A.Caption);
  s.Val("subtree_options_node_shape", NodeMarkerShapeToHtmlString(A.Marker.Shape));
  s.Colour("subtree_color", A.Marker.Color);
  s.Check("subtree_options_apply_to_taxon_markers", A.OverwriteMarker);
  s.ValTrigger("subtree_options_branch_lines", BranchOptionToStr(A.BranchOption));
  s.Colour("subtree_color2", A.GetLineColor());
  s.ValTrigger("subtree_options_branch_width", A.GetLineWidth());
  s.Val("subtree_options_branch_style", PenStyleToHtmlLineTypeStr(A.GetLineStyle()));
  s.Check("subtree_options_display_caption", A.ShowCaption);
  // This value and the pixels per group member below come from the view and not from A, so
  // changing them for one subtree changes them for the whole tree.
  s.Check("subtree_options_align_vertically", t.AlignCaption);
  s.Check("subtree_options_display_bracket", A.ShowBracket);
  s.Val("subtree_options_bracket_style", BracketStyleToString(A.BracketStyle));
  s.Colour("subtree_color3", A.GetBracketLineColor());
  s.Val("subtree_options_display_line_width", A.GetBracketLineWidth());
  s.Check("subtree_options_display_taxon_name", A.ShowTaxonName);
  s.Check("subtree_options_display_node", A.ShowNodeMarker);
  s.Check("subtree_options_display_taxon_marker", A.ShowTaxonMarker);
  // The names font colour is written apart from the font text. ReadNodeAttribAnswer likewise sets
  // it after the font.
  s.Colour("subtree_color4", A.Font.Color);
  // The fill pattern and the vertical unit matter for a compressed subtree, so they are opened
  // together with the tick. Otherwise nothing is written and the three controls stay as the
  // template has them.
  if (A.GetManualCompressed()) {
    s.Check("subtree_options_compress", true);
    s.Line("$(\"#subtree_options_fill_pattern\").prop(\"disabled\", false);");
    s.Line("$(\"#subtree_drawing_options_vertical_unit\").spinner(\"enable\");");
  }
  s.IntSpinnerValue("subtree_drawing_options_vertical_unit", t.GetPixelsPerGroupMember());
  s.ValTrigger("subtree_options_fill_pattern", BrushStyleToString(A.GetFillStyle()));
  // The box is ticked only when there is a picture to show, even if the attribute's switch is on
  // without one.
  s.Check("subtree_options_display_image", A.ShowImage && A.IsImage());
  s.Val("subtree_options_image_options", GraphicAlignToString(A.GraphicAlign));
  s.Check("subtree_options_overwrite", A.OverwriteDownstream);
  // The preview shows this attribute's own picture, carried in the page: the
  // page reads nothing outside its folder, and a shared file could hold
  // another subtree's picture.
  if (A.IsImage())
    s.Line(fmt::format("$(\"#subtree_options_image\").attr(\"src\", \"data:image/bmp;base64,{}\");",
                       Base64Encode(session_blocks::EncodeBmp(A.Bitmap))));
  s.Val("subtree_options_image_path", "");
  // Clearing and exporting are requests for a single answer and not stored settings, so both start
  // switched off each time the script is built.
  for (const char* id : {"subtree_options_clear_image_button", "subtree_options_export_image_button"}) {
    s.Line(fmt::format("$(\"#{}\").attr(\"ischecked\", \"False\");", id));
    s.Line(fmt::format("$(\"#{}\").prop(\"checked\", false);", id));
  }
  return s.Text();
}

}  // namespace zova
