/*
 * Describes windows by hand-filled facts and checks the texts and pictures derived from them:
 * button hint, strip and picture, hover hint, and menu caption. No real window is needed, since
 * the functions work from the facts alone. The button lookup and the tray test treat the class
 * name differently, and button hints and hover hints are worded separately, so a change to one
 * does not carry over to the other.
 */
#include "app/shell/tray_table.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

// The defaults let a case name only the facts that its hint depends on.
TTrayWindowFacts Facts(const char* Class, int64_t A = 0, int64_t B = 0, const char* Text = "",
                       TBrowserMode Mode = bmBrowser) {
  TTrayWindowFacts f;
  f.ClassName = Class;
  f.Count1 = A;
  f.Count2 = B;
  f.Text = Text;
  f.BrowserMode = Mode;
  return f;
}

// The lower-case class name is found here, so this lookup ignores case. Number style differs by
// window: 1,234 taxa get a separator, 1200 documents do not. A matrix window without counts keeps
// its button but has an empty hint.
TEST(TrayTable, PicturesAndHints) {
  using enum TTrayStrip;
  const struct {
    TTrayWindowFacts Window;
    TTrayStrip Strip;
    int32_t Picture;
    const char* Hint;
  } cases[] = {
      {Facts("TTreeViewForm", 1234, 0, " - NJ Tree"), Pinups, 7, "Tree Explorer (1,234 taxa)  - NJ Tree"},
      {Facts("tv_seqdataexplorer", 15, 4000), Tray, 0, "Sequence Data Explorer (15 sequences with 4,000 sites)"},
      {Facts("TEditorForm", 1200), Pinups, 0, "Text Editor (1200 documents)"},
      {Facts("TDisplayMatrixDlg", 3, 2), Pinups, 3, "Matrix Display (3 taxa with 2 groups)"},
      {Facts("TDisplayMatrixDlg", 0, 2), Pinups, 3, "Matrix Display (2 groups)"},
      {Facts("TDisplayMatrixDlg"), Pinups, 3, ""},
      {Facts("TZovaBrowserFrm", 0, 0, "Models", bmResults), Pinups, 1, "Results Browser (Models)"},
      {Facts("TZovaBrowserFrm", 0, 0, "NJ", bmCaption), Pinups, 2, "Caption: NJ"},
      {Facts("TZovaBrowserFrm", 0, 0, "NCBI", bmDefaultBrowser), Pinups, 4, "NCBI"},
      {Facts("TZovaBrowserFrm", 0, 0, "", bmHelpBrowser), Tray, 9, "Help Browser"},
      {Facts("TV_DistDataExplorer", 5), Tray, 2, "Distance Data Explorer (5)"},
      {Facts("TRuntimeProgressDlg"), Tray, 8, "Progress"},
      {Facts("TMutationExplorerForm", 3), Pinups, 9, "Mutation Explorer - 3 prediction(s)"},
  };
  for (const auto& c : cases) {
    const TTrayEntry e = GetFormHintAndIconIndex(c.Window, false);
    // Stops the test at a window that was not found, as its other fields would say nothing useful.
    ASSERT_TRUE(e.Found) << c.Window.ClassName;
    EXPECT_EQ(e.Strip, c.Strip) << c.Window.ClassName;
    EXPECT_EQ(e.Picture, c.Picture) << c.Window.ClassName;
    EXPECT_EQ(e.Hint, c.Hint) << c.Window.ClassName;
  }
  EXPECT_EQ(GetFormHintAndIconIndex(Facts("TV_SeqDataExplorer", 2, 3), true).Hint,
            "Sequence Data Explorer is disabled because the active data is too large to display (2 sequences with 3 "
            "sites)");
}

TEST(TrayTable, WindowsWithoutButtons) {
  // Found is false in both situations below; the Error text separates a browser mode that has no
  // button from a class nobody knows.
  for (TBrowserMode quiet : {bmCitation, bmFileViewer}) {
    const TTrayEntry e = GetFormHintAndIconIndex(Facts("TZovaBrowserFrm", 0, 0, "", quiet), false);
    EXPECT_FALSE(e.Found);
    EXPECT_TRUE(e.Error.empty());
  }
  const TTrayEntry unknown = GetFormHintAndIconIndex(Facts("TSomethingElse"), false);
  EXPECT_FALSE(unknown.Found);
  EXPECT_EQ(unknown.Error,
            "ZOVA has encountered an error, we could not locate the proper icon for the form: TSomethingElse");
}

TEST(TrayTable, TrayWindowsAreExactClasses) {
  EXPECT_TRUE(IsTrayForm(Facts("TV_SeqDataExplorer")));
  // Case counts here, unlike in the button lookup, which accepts this same spelling.
  EXPECT_FALSE(IsTrayForm(Facts("tv_seqdataexplorer")));
  EXPECT_TRUE(IsTrayForm(Facts("TZovaBrowserFrm", 0, 0, "", bmHelpBrowser)));
  EXPECT_FALSE(IsTrayForm(Facts("TZovaBrowserFrm", 0, 0, "", bmResults)));
  EXPECT_FALSE(IsTrayForm(Facts("TTreeViewForm")));
  EXPECT_FALSE(IsTrayForm(Facts("")));
}

TEST(TrayTable, HoverHints) {
  TTrayWindowFacts progress = Facts("TRuntimeProgressDlg");
  progress.ProgressPosition = 37;
  progress.StatisticalMethod = "Maximum Likelihood";
  EXPECT_EQ(TrayHoverHint(progress, false), "37% Maximum Likelihood");
  // The hover hint leaves out the two groups that the button hint would mention.
  EXPECT_EQ(TrayHoverHint(Facts("TDisplayMatrixDlg", 4, 2), false), "Matrix Display (4 taxa)");
  EXPECT_EQ(TrayHoverHint(Facts("TZovaBrowserFrm", 0, 0, "Fig", bmCaption), false), "Caption: (Fig)");
  EXPECT_EQ(TrayHoverHint(Facts("TZovaBrowserFrm", 0, 0, "Page", bmFileViewer), false), "Page");
  EXPECT_EQ(TrayHoverHint(Facts("TZovaBrowserFrm", 0, 0, "R", bmResults), false), "Results Browser (R)");
  EXPECT_EQ(TrayHoverHint(Facts("TCalibrationDlg"), false), "");
  EXPECT_EQ(TrayHoverHint(Facts("TTraceEditForm", 1500), false), "Trace Editor (1,500 bases)");
}

TEST(TrayTable, MenuCaptionsAreCutAtSixtyCharacters) {
  const std::string longHint(70, 'x');
  EXPECT_EQ(WindowMenuCaption(longHint), std::string(60, 'x'));
  EXPECT_EQ(WindowMenuCaption("short"), "short");
  // Each accented letter takes two bytes, so 61 of them make 122. Cutting at 60 characters leaves
  // 120 bytes; a cut at 60 bytes would keep only 30 letters.
  std::string accented;
  for (int i = 0; i < 61; ++i) accented += "\xC3\xA9";  // é
  EXPECT_EQ(WindowMenuCaption(accented).size(), 120u);
}

}  // namespace
}  // namespace zova
