/*
 * Checks the rules behind exporting a tree as Newick text or as an image, and the file names
 * proposed for images and sessions, all through plain function calls with no window. The Newick
 * tests follow one round trip: offered options become a form of checkboxes, the form may be
 * edited, and options are read back from it. The image tests tie together two separate numberings,
 * the positions of the export list and the indexes of the save filter. The remaining tests fix the
 * order in which candidate names are tried and which extensions count as sessions.
 */
#include "treeexplorer/tree_export_choices.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/errors.h"
#include "common/private_files.h"
#include "scratch_dir.h"

namespace zova {
namespace {

TEST(NewickExportForm, OffersOnlyWhatTheTreeProvides) {
  TNewickExportOptions offered;
  offered.BranchLengths = true;
  offered.NodeLabels = true;
  offered.QuotedNodeLabels = true;
  TNewickExportForm f = SelectEnabledCheckboxes(offered);
  EXPECT_TRUE(f.BranchLengths.Checked && f.BranchLengths.Enabled);
  EXPECT_FALSE(f.BootstrapValues.Checked || f.BootstrapValues.Enabled);
  EXPECT_TRUE(f.QuotedNodeLabels.Enabled && f.QuotedNodeLabels.Checked);
  EXPECT_TRUE(f.ChronoraHeaderSilver) << "no time tree";
  EXPECT_TRUE(f.GeneTreeHeaderSilver);
  EXPECT_FALSE(f.GeneralHeaderSilver);
  // Without a time tree both time fields come back false.
  TNewickExportOptions back = GetExportOptions(f);
  EXPECT_TRUE(back.BranchLengths && back.NodeLabels && back.QuotedNodeLabels);
  EXPECT_FALSE(back.RelativeTimes || back.DivergenceTimes);

  // Unchecking node labels disables the quotes but keeps their checked state.
  SetNodeLabelsChecked(f, false);
  // Enabled and Checked are separate states here. GetExportOptions reports the checked state of
  // the quotes even while they are disabled, so a caller can receive QuotedNodeLabels true
  // together with NodeLabels false.
  EXPECT_FALSE(f.QuotedNodeLabels.Enabled);
  back = GetExportOptions(f);
  EXPECT_FALSE(back.NodeLabels);
  EXPECT_TRUE(back.QuotedNodeLabels);
}

TEST(NewickExportForm, TimeTreesPreselectDivergenceTimesWhenCalibrated) {
  TNewickExportOptions offered;
  offered.RelativeTimes = true;
  TNewickExportForm f = SelectEnabledCheckboxes(offered);
  EXPECT_FALSE(f.ChronoraHeaderSilver);
  EXPECT_TRUE(f.RelativeTimes.Checked);
  EXPECT_FALSE(f.DivergenceTimes.Enabled);
  EXPECT_TRUE(GetExportOptions(f).RelativeTimes);

  // Offering divergence times as well moves the preselection: relative times stay on offer but
  // lose their check, so the form starts with one of the two time fields checked.
  offered.DivergenceTimes = true;
  f = SelectEnabledCheckboxes(offered);
  EXPECT_TRUE(f.DivergenceTimes.Checked && f.DivergenceTimes.Enabled);
  EXPECT_FALSE(f.RelativeTimes.Checked);
  const TNewickExportOptions back = GetExportOptions(f);
  EXPECT_TRUE(back.DivergenceTimes);
  EXPECT_FALSE(back.RelativeTimes);

  // Only the standard deviations offered: the general header is still silver.
  TNewickExportOptions sd;
  sd.BootstrapStdDev = true;
  EXPECT_TRUE(SelectEnabledCheckboxes(sd).GeneralHeaderSilver);
}

TEST(ImageExportChoices, FormatsExtensionsAndFilterIndexes) {
  // Positions run from 0 to 4, so position 5 is the first one past the end and yields a null
  // pointer, while asking for the position of a format outside the list throws.
  ASSERT_EQ(ImageExportEntryCount(), 5) << "EMF is not offered";
  EXPECT_EQ(ImageExportEntry(1)->Format, iffPdf);
  EXPECT_STREQ(ImageExportEntry(4)->Caption, "TIFF (Tagged Image File Format)");
  EXPECT_EQ(ImageExportEntry(5), nullptr);
  EXPECT_EQ(ImageExportPosition(iffSvg), 3);
  EXPECT_THROW(ImageExportPosition(iffJpeg), EZovaError);
  EXPECT_EQ(ChangeImageExtension("tree.pdf", ".tif"), "tree.tif");
  // A name of blanks only comes back as it was, instead of turning into a bare extension.
  EXPECT_EQ(ChangeImageExtension("  ", ".tif"), "  ");

  // iffEmf takes part here although the export list leaves it out: the save filter covers six
  // formats, the list five, so an index of one must not be used in the other.
  for (TImageFileFormat f : {iffPng, iffBitmap, iffTiff, iffPdf, iffEmf, iffSvg}) {
    const int32_t index = TreeImageFilterIndex(f);
    EXPECT_EQ(TreeImageFormatOfFilterIndex(index), f);
    // The filter entry at that index carries the format's default extension.
    EXPECT_EQ(FilterExtension(TreeImageSaveFilter, index), TreeImageDefaultExt(f));
  }
  // 0 and 7 lie just outside the indexes of the six formats and give no format.
  EXPECT_FALSE(TreeImageFormatOfFilterIndex(0));
  EXPECT_FALSE(TreeImageFormatOfFilterIndex(7));
  EXPECT_EQ(FilterExtension(TreeImageSaveFilter, 7), "");
}

TEST(ImageExportChoices, ValidationChecksTheFolderAndAsksBeforeOverwriting) {
  test::TTempDir dir;
  const TImageFormatEntry& png = *ImageExportEntry(ImageExportPosition(iffPng));
  std::string name = dir / "missing/tree.png";
  EXPECT_EQ(CheckImageExportFileName(name, png), TImageExportCheck::MissingFolder);
  // The name is passed by reference and rewritten to the extension of the chosen format before the
  // file is looked for: tree.pdf becomes tree.png, which does not exist yet, hence Ok.
  name = dir / "tree.pdf";
  EXPECT_EQ(CheckImageExportFileName(name, png), TImageExportCheck::Ok);
  EXPECT_EQ(name, dir / "tree.png");
  // The temporary stream closes at the end of this statement, so tree.png exists when the same
  // name is checked again.
  std::ofstream(dir / "tree.png") << "x";
  EXPECT_EQ(CheckImageExportFileName(name, png), TImageExportCheck::AskOverwrite);
}

// The window's own names win over the main window's data file (another data
// set, say, beside a gene tree read from a file); each keeps its folder
// unless that is the program's own.
TEST(ProposedFileNames, FirstNameThatExistsWins) {
  EXPECT_EQ(ProposeTreeImageFileName("", "", "", "", "png"), "ZOVA_tree_image.png");
  EXPECT_EQ(ProposeTreeImageFileName("/a/s.ztsx", "/b/d.fas", "", "", "svg"), "/a/s.svg");
  EXPECT_EQ(ProposeTreeImageFileName("", "/b/d.fas", "/c/m.zov", "", "pdf"), "/b/d.pdf");
  // The fourth argument outranks the third: /t/u.nwk wins over /c/m.zov, which is used only when
  // the other three are empty.
  EXPECT_EQ(ProposeTreeImageFileName("", "", "/c/m.zov", "/t/u.nwk", "tif"), "/t/u.tif");
  EXPECT_EQ(ProposeTreeImageFileName("", "", "/c/m.zov", "", "bmp"), "/c/m.bmp");
  // An old .zts name is proposed again as .ztsx, so saving does not keep the old extension.
  EXPECT_EQ(ProposeSessionFileName("/a/s.zts", "x.fas", "", ""), "/a/s.ztsx");
  EXPECT_EQ(ProposeSessionFileName("", "/b/d.fas", "", ""), "/b/d.ztsx");
  EXPECT_EQ(ProposeSessionFileName("", "", "/c/m.zov", "/t/genes.nwk"), "/t/genes.ztsx");
  EXPECT_EQ(ProposeSessionFileName("", "", "", ""), "ZOVA_tree_session.ztsx");
  // A shipped example is read in place: what is made from it goes to the user's folder.
  const std::string example = GetPrivateFilesDir() + "Examples/Crab_rRNA.zov";
  EXPECT_EQ(ProposeTreeImageFileName("", example, "", "", "png"), GetHomeDirectory() + "Crab_rRNA.png");
  EXPECT_EQ(ProposeSessionFileName("", example, "", ""), GetHomeDirectory() + "Crab_rRNA.ztsx");
}

// The whole last extension must match, in any letter case. So a.zt and a.ztsx.nwk fail, and in
// dir.zts/tree the dot belongs to the folder, leaving the file without an extension.
TEST(ProposedFileNames, OnlyTreeSessionExtensionsOpenAsSessions) {
  const struct {
    const char* Name;
    bool Session;
  } cases[] = {
      {"a.ztsx", true}, {"a.ZTSX", true},      {"b/a.Zts", true},       {"a.nwk", false},
      {"a.tre", false}, {"a", false},          {"a.z", false},          {"a.zt", false},
      {"a.", false},    {"a.ztsx.nwk", false}, {"dir.zts/tree", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTreeSessionFileName(c.Name), c.Session) << c.Name;
}

}  // namespace
}  // namespace zova
