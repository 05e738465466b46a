#pragma once
// TTreeViewFormatter: the formatting of a Tree Explorer's tree views without
// the window. It builds the scripts that fill the five HTML option dialogs
// (tree, branches, labels, scale, subtree and group) from the current view,
// reads their answers back into the views, and holds the layout helpers that
// carry one setting to all of the window's views (taxon separation, tree
// width, pixels per unit, radius, start angle, centre margin, horizontal
// names, branch line width, tree style). The side panel, the dialogs'
// answers and the display actions all go through these helpers, so a value
// reaches every view the same way whichever control changed it.
//
// An answer is the list of texts the page sent, by position (0-based). Every
// Apply reads and converts the whole answer before it changes anything: a
// value that does not convert, an unknown name or a picture that does not
// decode leaves every view as it was and is reported with the dialog's own
// message prefix through the host. A font text that cannot be used is
// reported on its own and the rest of the answer applies.
//
// The formatter keeps references to the window's model and host (neither
// owned); both outlive it. User-interface thread only.
//
// Definitions by topic:
//   tree_view_layout.cpp       the layout helpers
//   tree_options_scripts.cpp   the opening scripts of the five dialogs
//   tree_options_apply.cpp     reading and applying their answers

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "treedraw/node_attrib.h"

namespace zova {

class TTreeBoxDrawing;
class TTreeViewModel;

// The dialog's answer: texts by position ("" for a position not sent).
using TAnswerArgs = std::vector<std::string>;

// One of the HTML option dialogs: template (relative private path), window
// title, client size, help context and the request the page is read with.
struct TOptionsDialogInfo {
  const char* Template;
  const char* Title;
  int32_t Width;
  int32_t Height;
  int32_t HelpContext;
  const char* Request;
};
inline constexpr TOptionsDialogInfo TreeOptionsDialogInfo{
    "Private/OptionsDialogs/zova_web_dialogs/tree_options_tree.html",
    "Tree Drawing Options",
    350,
    580,
    5508,
    "visitdomproc-treeoptions"};
inline constexpr TOptionsDialogInfo BranchOptionsDialogInfo{
    "Private/OptionsDialogs/zova_web_dialogs/tree_options_branch.html",
    "Branch Drawing Options",
    395,
    580,
    5509,
    "visitdomproc-treebranchoptions"};
inline constexpr TOptionsDialogInfo LabelOptionsDialogInfo{
    "Private/OptionsDialogs/zova_web_dialogs/tree_options_labels.html",
    "Labels Drawing Options",
    390,
    580,
    5510,
    "visitdomproc-treelabeloptions"};
inline constexpr TOptionsDialogInfo ScaleOptionsDialogInfo{
    "Private/OptionsDialogs/zova_web_dialogs/tree_options_scale.html",
    "Scale Drawing Options",
    390,
    580,
    5511,
    "visitdomproc-treescaleoptions"};
inline constexpr TOptionsDialogInfo SubtreeOptionsDialogInfo{
    "Private/OptionsDialogs/zova_web_dialogs/subtree_drawing_options.html",
    "Subtree Drawing Options",
    400,
    560,
    5513,
    "visitdomproc-subtreedrawingoptions"};

// Message texts the window shows (the prefixes are followed by the error).
inline constexpr char MsgOhNoError[] = "Oh no! An error has occurred: ";
inline constexpr char MsgApplicationError[] = "Application error: ";
inline constexpr char MsgAnApplicationError[] = "An application error has occurred: ";
inline constexpr char MsgApplyFormatError[] = "Application error when applying format updates: ";
inline constexpr char MsgNodeAttribError[] = "Application error when retrieving node attribute options: ";
inline constexpr char MsgBranchFontFailed[] =
    "Application error: Failed to retrieve the selected font settings. Please report this bug to the developers of "
    "ZOVA";
inline constexpr char MsgFontFailed[] =
    "Application error: failed to retrieve the selected font settings. Please report this bug to the developers of "
    "ZOVA";

// ---- Values of an answer (each raises EConvertError naming the position) ----
// Decimal integer.
int32_t AnswerInt(const TAnswerArgs& Args, size_t Position);
// Real with "." as the decimal separator.
double AnswerReal(const TAnswerArgs& Args, size_t Position);
// "true"/"false" in any letter case, or a number (0 is false).
bool AnswerBool(const TAnswerArgs& Args, size_t Position);
// The text itself ("" for a position not sent).
std::string AnswerText(const TAnswerArgs& Args, size_t Position);
// Position 0 reports a failure of the page reading ("RENDER_PROCESS_ERROR").
bool AnswerIsRenderError(const TAnswerArgs& Args);
// "true"/"false" in any case or a number; raises EConvertError otherwise.
bool TextToBool(std::string_view Text);

// ---- Script texts ----
// S made safe between single or double quotes of a script string: backslash
// before backslashes and quotes, line breaks as \n and \r, and "<" as \x3C so
// that no value can close the page's script element.
std::string ScriptString(std::string_view S);

// What the formatter needs of its window. The defaults do nothing (headless).
class ITreeFormatHost {
 public:
  virtual ~ITreeFormatHost() = default;
  // A plain message box (default: the platform's).
  virtual void ShowMessage(const std::string& Text);
  virtual void UpdateInfoBox() {}
  virtual void UpdateSidePanel() {}
  // The Tree section of the side panel (its setters keep its handlers quiet).
  virtual void TreeSectionSetTaxonSeparation(int32_t /*Value*/) {}
  virtual void TreeSectionSetTreeWidth(int32_t /*Value*/) {}
  virtual void TreeSectionSetBranchLength(int32_t /*Value*/, int32_t /*MaxValue*/, const std::string& /*Caption*/) {}
  virtual void TreeSectionSetRadius(int32_t /*Value*/) {}
  virtual void TreeSectionSetStartAngle(int32_t /*Value*/) {}
  virtual void TreeSectionSetCenterMargin(int32_t /*Value*/) {}
  virtual void TreeSectionSetHorizTaxaNames(bool /*Value*/) {}
  // The window's actions by name.
  virtual bool ActionEnabled(std::string_view /*Name*/) const { return false; }
  virtual bool ActionVisible(std::string_view /*Name*/) const { return true; }
  virtual void SetActionChecked(std::string_view /*Name*/, bool /*Checked*/) {}
  // A datum of the window's caption generator.
  virtual void AssignCaptionData(const std::string& /*Name*/, const std::string& /*Value*/) {}
  // The fonts the font pickers offer.
  virtual std::vector<std::string> FontNames() const { return {}; }
  // The window's own file for the picture of the latest subtree answer; ""
  // when none is kept.
  virtual std::string PreviewImageFile() const { return {}; }
  // The save dialog of a picture export with Filter; "" when cancelled.
  virtual std::string AskSaveImageFile(const std::string& /*Filter*/) { return {}; }
  // Writes Image in the format its name's extension names (default: BMP);
  // raises EFileError when it cannot.
  virtual void SaveImageFile(const TTreeImage& Image, const std::string& FileName);
  // Keeps a group's attribute as its default (default: the group options file).
  virtual void SaveGroupOption(const TNodeAttrib& Attrib);
};

// A subtree or group answer read into an attribute, with the two settings of
// the whole view it carries.
struct TNodeAttribAnswer {
  TNodeAttrib Attrib;
  int32_t NodeId = -1;
  bool AlignCaption = false;
  int32_t PixelsPerGroupMember = 0;
  bool SaveAsDefault = false;
  bool ExportImage = false;
  bool ClearImage = false;
  // The picture the page sent (empty when none).
  TTreeImage Image;
};

class TTreeViewFormatter {
 public:
  TTreeViewFormatter(TTreeViewModel& Model, ITreeFormatHost& Host) : FModel(Model), FHost(Host) {}

  TTreeViewModel& Model() const { return FModel; }
  ITreeFormatHost& Host() const { return FHost; }
  // The current view (never null while the window shows a tree).
  TTreeBoxDrawing& Current() const;

  // ==== layout helpers (tree_view_layout.cpp) ====
  // Each sets one value on the window's views (Ori, Boot, Velocron, custom,
  // in this order, as each row of the Tree Explorer's rules says), tells the
  // Tree section and redraws the current view.
  void UpdateTreePPU(int32_t AValue);
  void UpdatePixelsPerUnit(double AValue);
  void UpdateTreeWidth(int32_t AValue);
  void UpdateRadius(int32_t AValue);
  void UpdateStartAngle(int32_t AValue);
  void UpdateCenterMargin(int32_t AValue);
  void UpdateHorizTaxaNames(bool AValue);
  void UpdateTaxonSeparation(int32_t AValue);
  // The current view's branch width; subtree and group attributes that had
  // the old width follow it, the others keep theirs.
  void SetTreeLineWidth(int32_t AWidth);
  // The current view's tree style (and branch style for the traditional
  // style) to the other views; the bootstrap view never gets radiation.
  void PropagateTreeStyleChange();
  // Taxon names on or off on the three main views as the current view has them.
  void ToggleTaxaNames();
  // The original view's taxon-marker switch to the bootstrap and time views.
  void UpdateMarkerDisplay();

  // ==== opening scripts (tree_options_scripts.cpp) ====
  std::string TreeOptionsScript() const;
  std::string BranchOptionsScript() const;
  std::string LabelOptionsScript() const;
  std::string ScaleOptionsScript() const;
  // Attrib is only read; NodeIndex is -1 for a group.
  std::string SubtreeOptionsScript(const TNodeAttrib& Attrib, int32_t NodeIndex, bool IsGroup) const;

  // ==== answers (tree_options_apply.cpp) ====
  // Each reports its own failure through the host and returns false; true
  // when the answer was applied.
  bool ApplyTreeOptions(const TAnswerArgs& Args);
  bool ApplyBranchOptions(const TAnswerArgs& Args);
  bool ApplyLabelsOptions(const TAnswerArgs& Args);
  bool ApplyScaleOptions(const TAnswerArgs& Args);
  bool ApplySubtreeOptions(const TAnswerArgs& Args);
  bool ApplyGroupOptions(const TAnswerArgs& Args);
  // Reads a subtree or group answer over Start (the attribute it changes).
  // Raises with the reason; nothing outside Result changes.
  TNodeAttribAnswer ReadNodeAttribAnswer(const TAnswerArgs& Args, const TNodeAttrib& Start) const;

 private:
  void DoApplyTreeOptions(const TAnswerArgs& Args);
  void DoApplyBranchOptions(const TAnswerArgs& Args);
  void DoApplyLabelsOptions(const TAnswerArgs& Args);
  void DoApplyScaleOptions(const TAnswerArgs& Args);
  void DoApplySubtreeOptions(const TAnswerArgs& Args);
  void DoApplyGroupOptions(const TAnswerArgs& Args);
  void FinishAttribAnswer(TNodeAttribAnswer& Answer);
  // The views that exist, in the order Ori, Boot, Velocron, custom.
  std::vector<TTreeBoxDrawing*> Views() const;

  TTreeViewModel& FModel;
  ITreeFormatHost& FHost;
};

}  // namespace zova
