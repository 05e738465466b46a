/*
 * Guards the numbers and byte layouts that stored files depend on, together with global defaults,
 * lookup tables and version texts. Sizes are checked at compile time, ordinals and set bits at run
 * time. The set tests convert members to raw bytes and back, so a change in member order, width or
 * bit order shows up. Tests that change a global put it back at their end, because later tests in
 * the same process read it.
 */
#include "common/zova_consts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "common/analysis_kinds.h"
#include "common/version.h"
#include "common/zova_switches.h"

namespace zova {
namespace {

// Every enumeration is stored in one byte.
static_assert(sizeof(TSiteAttrType) == 1 && sizeof(icsSetType) == 1 && sizeof(TIncludeDegeneracy) == 1 &&
              sizeof(dsoDataSubsetOption) == 1 && sizeof(TGroupTagIndex) == 1 && sizeof(TCalendarMonth) == 1 &&
              sizeof(TOtuDataType) == 1 && sizeof(TZovaCheckBoxState) == 1 && sizeof(TDataFileFormat) == 1 &&
              sizeof(TExportType) == 1 && sizeof(TOutputFileType) == 1 && sizeof(TZovaExportFormat) == 1 &&
              sizeof(TImageFileFormat) == 1 && sizeof(TAncestralStatesExportType) == 1 && sizeof(TTreeDataValue) == 1 &&
              sizeof(TTreeboxType) == 1 && sizeof(TTreeStyle) == 1 && sizeof(TBranchStyle) == 1 &&
              sizeof(TBranchOption) == 1 && sizeof(TBracketStyle) == 1 && sizeof(TGraphicAlign) == 1 &&
              sizeof(TBranchInfoPosition) == 1 && sizeof(TNodeType) == 1 && sizeof(TBranchType) == 1 &&
              sizeof(TNodeMarkerShape) == 1 && sizeof(UndoAction) == 1 && sizeof(TTreeRebuildPhase) == 1 &&
              sizeof(TSearchDirection) == 1 && sizeof(TOLSStatusFlag) == 1 && sizeof(TClockType) == 1 &&
              sizeof(TClockLevel) == 1 && sizeof(TCalibrationDensityDistribution) == 1 &&
              sizeof(TCalibrationCategory) == 1 && sizeof(TCalibrateClockMode) == 1 &&
              sizeof(TConstraintConsistencyStatus) == 1 && sizeof(TVelocronVarianceMethod) == 1 &&
              sizeof(TDiviZezoAnalysis) == 1 && sizeof(TDiviZezoWizardMode) == 1 && sizeof(TTtProcessStep) == 1 &&
              sizeof(TAnalysisWizardMode) == 1 && sizeof(TAnalysisWizardAnalysis) == 1 &&
              sizeof(TSpeciesNameTokenFilter) == 1 && sizeof(TValidationMessage) == 1 &&
              sizeof(TZovaReleaseType) == 1 && sizeof(TVeskDevType) == 1 && sizeof(TDistTreeDlgOption) == 1 &&
              sizeof(TProcessType) == 1);
// Stored set widths.
static_assert(sizeof(TSiteAttr) == 32 && sizeof(TDataSubsetOptions) == 4 && sizeof(TIncludeCodonPos) == 4 &&
              sizeof(TExportTypeSet) == 4 && sizeof(TOLSStatus) == 4 && sizeof(TProcessTypesSet) == 11);
// The division gives the number of elements, since sizeof alone counts bytes: at 4 bytes a status
// the array takes 262144 bytes.
static_assert(sizeof(TArrayOfTOLSStatus) / sizeof(TOLSStatus) == 65536);

// Ordinals that files store, spot-checked across the enumerations (a member
// moved or added in the middle shifts one of them).
TEST(ZovaConsts, StoredOrdinals) {
  // Actual is a plain int so that members of unrelated enumerations fit in one table. Name goes
  // into the failure message, as the two numbers alone would not tell which member moved.
  struct TCase {
    int Actual;
    int Expected;
    const char* Name;
  };
  const TCase cases[] = {
      {zovNone, 0, "zovNone"},
      {zovCoverage, 16, "zovCoverage"},
      {zovNucConst, 25, "zovNucConst"},
      {zovLast, 35, "zovLast"},
      {zovNoncoding, 3, "zovNoncoding"},
      {dsoPartialDeletion, 5, "dsoPartialDeletion"},
      {dsoNoMap, 15, "dsoNoMap"},
      {dsoRecodeBases, 18, "dsoRecodeBases"},
      {gtiNone, 10, "gtiNone"},
      {December, 12, "December"},
      {dfZdsx, 7, "dfZdsx"},
      {dfZao, 21, "dfZao"},
      {EXexcelXmlSave, 9, "EXexcelXmlSave"},
      {EXzova, 14, "EXzova"},
      {ExportExelXML, 0, "ExportExelXML"},
      {ExportCSV, 3, "ExportCSV"},
      {ExportInvalid, 8, "ExportInvalid"},
      {zefNexus, 10, "zefNexus"},
      {iffSvg, 6, "iffSvg"},
      {tdvLogLikelihood, 5, "tdvLogLikelihood"},
      {msFilledDiamond, 10, "msFilledDiamond"},
      {uEditBranchLength, 11, "uEditBranchLength"},
      {rpPaint, 13, "rpPaint"},
      {ccDensityLogNormal, 8, "ccDensityLogNormal"},
      {ttpsDisableOutgroup, 10, "ttpsDisableOutgroup"},
      {vdtMLUserTree, 7, "vdtMLUserTree"},
      {vdtCalibrations, 23, "vdtCalibrations"},
      {dtdoPairwiseDist, 0, "dtdoPairwiseDist"},
      {dtdoMLTree, 27, "dtdoMLTree"},
      {dtdoVelocronCalibrations, 70, "dtdoVelocronCalibrations"},
      {ppNone, 0, "ppNone"},
      {ppPorportionInterDiversity, 39, "ppPorportionInterDiversity"},
      {ppSkipMinMax, 56, "ppSkipMinMax"},
      {ppOphrix, 83, "ppOphrix"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.Name;
  // Ordinals start at 0, so a count is the last ordinal plus one: zovLast is 35 and the count 36.
  // FromRaw takes such a count to tell bits with a member from bits without one.
  EXPECT_EQ(EnumMemberCount<TSiteAttrType>, 36u);
  EXPECT_EQ(EnumMemberCount<dsoDataSubsetOption>, 19u);
  EXPECT_EQ(EnumMemberCount<TDistTreeDlgOption>, 71u);
  EXPECT_EQ(EnumMemberCount<TProcessType>, 84u);
}

// Bit n of a stored set is member n: bit n % 8 of byte n / 8.
TEST(EnumSet, StoredLayoutAndRoundTrip) {
  TSiteAttr a{zovNone, zovUse, zovCpG, zovLast};
  const auto& raw = a.Raw();
  EXPECT_EQ(raw[0], 0x03);  // ordinals 0 and 1
  // 17 = 2 * 8 + 1, so byte 2 has bit 1 set, which is 0x02. In the same way 35 = 4 * 8 + 3 gives
  // bit 3 of byte 4, which is 0x08.
  EXPECT_EQ(raw[2], 0x02);  // zovCpG = 17
  EXPECT_EQ(raw[4], 0x08);  // zovLast = 35
  // 36 members need just five bytes, but the stored set is 32 wide. The rest must be zero, or
  // equal sets would be written as different bytes.
  for (std::size_t i = 5; i < 32; ++i) EXPECT_EQ(raw[i], 0) << i;

  uint8_t bytes[32];
  // WriteRaw fills the whole stored width, so the buffer must be as large as the set: 32 bytes
  // here, 4 for the options below.
  a.WriteRaw(bytes);
  EXPECT_EQ(TSiteAttr::FromRaw(bytes), a);

  TDataSubsetOptions o{dsoUseCodon, dsoRecodeBases};
  uint8_t four[4];
  o.WriteRaw(four);
  // dsoUseCodon is ordinal 2, which is bit 2 of byte 0. 18 = 2 * 8 + 2 sets the same bit two bytes
  // further on.
  EXPECT_EQ(four[0], 0x04);
  EXPECT_EQ(four[2], 0x04);  // dsoRecodeBases = 18
  EXPECT_EQ(four[1] | four[3], 0);
}

TEST(EnumSet, BitsOfNoMemberFromAFileAreDropped) {
  const uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // The 19 members fill bytes 0 and 1 and the low three bits of byte 2, so 0xFF becomes 0x07 there
  // and byte 3 becomes 0. Without the member count, 32 bits would be taken as members.
  auto o = TDataSubsetOptions::FromRaw(bytes, EnumMemberCount<dsoDataSubsetOption>);
  EXPECT_EQ(o.Count(), 19);
  EXPECT_TRUE(o.Contains(dsoRecodeBases));
  // The cast makes the first value past the last member, which is 18.
  EXPECT_FALSE(o.Contains(static_cast<dsoDataSubsetOption>(19)));
  EXPECT_EQ(o.Raw()[2], 0x07);
  EXPECT_EQ(o.Raw()[3], 0x00);
}

TEST(EnumSet, MembershipAndAlgebra) {
  TDataSubsetOptions a{dsoUseNuc, dsoCompleteDeletion, dsoDistMap};
  TDataSubsetOptions b{dsoCompleteDeletion, dsoRemoveInvar};
  EXPECT_TRUE(a.Contains(dsoDistMap));
  EXPECT_FALSE(a.Contains(dsoRemoveInvar));
  // The operators are union, difference and intersection. The extra brackets around the set keep
  // the commas of its list from splitting the macro's arguments.
  EXPECT_EQ(a + b, (TDataSubsetOptions{dsoUseNuc, dsoCompleteDeletion, dsoDistMap, dsoRemoveInvar}));
  EXPECT_EQ(a - b, (TDataSubsetOptions{dsoUseNuc, dsoDistMap}));
  EXPECT_EQ(a * b, (TDataSubsetOptions{dsoCompleteDeletion}));
  EXPECT_TRUE((a * b).IsSubsetOf(a));
  EXPECT_FALSE(a.IsSubsetOf(b));
  EXPECT_TRUE(a.Intersects(b));
  // Both calls return the set itself, not a copy, so the chain changes a.
  a.Exclude(dsoUseNuc).Include(dsoUse1stPos);
  // Members are listed by ordinal, not in the order they were put in: dsoUse1stPos was added last
  // but comes second.
  EXPECT_EQ(a.Members(), (std::vector<dsoDataSubsetOption>{dsoCompleteDeletion, dsoUse1stPos, dsoDistMap}));
  EXPECT_EQ(a.Count(), 3);
  a.Clear();
  EXPECT_TRUE(a.Empty());

  // The last process type sits in the eleventh byte.
  TProcessTypesSet p{ppOphrix};
  EXPECT_TRUE(p.Contains(ppOphrix));
  EXPECT_EQ(p.Raw()[10], 0x08);  // 83 = 10 * 8 + 3

  // A member beyond the set's width cannot be stored and is not reported.
  TEnumSet<TVeskDevType, 1> narrow;
  // A single byte ends at ordinal 7, far below vdtCalibrations at 23. Include then leaves the set
  // as it was and does not write past its end.
  narrow.Include(vdtCalibrations);
  EXPECT_TRUE(narrow.Empty());
  EXPECT_FALSE(narrow.Contains(vdtCalibrations));
}

TEST(ZovaConsts, ConstraintConsistencyStatusString) {
  EXPECT_EQ(ConstraintConsistencyStatusString(ccsOk), "Ok");
  EXPECT_EQ(ConstraintConsistencyStatusString(ccsOverestimated), "Over Estimated");
  EXPECT_EQ(ConstraintConsistencyStatusString(ccsUnderestimated), "Under Estimated");
}

TEST(ZovaConsts, SearchResultConstructAndAssign) {
  TSearchResult empty;
  EXPECT_EQ(empty.StartSite, 0);
  EXPECT_EQ(empty.SeqIndex, 0);
  EXPECT_EQ(empty.EndSite, 0);
  EXPECT_TRUE(empty.UserMotif.empty() && empty.SearchedMotif.empty() && empty.MatchedText.empty());

  // The order is start site, sequence index, end site, then user motif, searched motif and matched
  // text. The values all differ, so two swapped fields would be noticed.
  TSearchResult hit(10, 3, 14, "ACGT", "AC?T", "ACTT");
  TSearchResult copy;
  copy.Assign(hit);
  EXPECT_EQ(copy.StartSite, 10);
  EXPECT_EQ(copy.SeqIndex, 3);
  EXPECT_EQ(copy.EndSite, 14);
  EXPECT_EQ(copy.UserMotif, "ACGT");
  EXPECT_EQ(copy.SearchedMotif, "AC?T");
  EXPECT_EQ(copy.MatchedText, "ACTT");
  // Assigning an object to itself must not clear its texts before they are copied.
  copy.Assign(copy);
  EXPECT_EQ(copy.MatchedText, "ACTT");
}

TEST(ZovaConsts, SwitchDefaults) {
  // These defaults hold only if no earlier test in the process has left a switch changed.
  EXPECT_FALSE(IsDeveloper);
  EXPECT_FALSE(IsPrototyper);
  EXPECT_FALSE(IsSessionTest);
  EXPECT_TRUE(UseLbsMeanForCutoffs);
  EXPECT_TRUE(OphrixEnabled);
  EXPECT_EQ(VeskDevType.load(), vdtMLUserTree);
  // No export of most probable ancestral sequences is in progress.
  EXPECT_EQ(AncestralStatesProbabilityCutoff.load(), -1.0);
  EXPECT_EQ(ZovaReleaseType, zrtStable);
  EXPECT_EQ(HeapTraceSectionLabel(), "HeapTraceSectionLabel");
  EXPECT_EQ(UserLogFile(), "");
}

// The published CRC-32 check value: "123456789" gives CBF43926.
TEST(ZovaConsts, Crc32Table) {
  EXPECT_EQ(Table[0], 0u);
  EXPECT_EQ(Table[1], 0x77073096u);
  EXPECT_EQ(Table[255], 0x2D02EF8Du);
  // The register starts with all bits set and is inverted at the end. The table covers just the
  // step for one byte, so a user of it must do both to get the standard value.
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : std::string("123456789")) crc = (crc >> 8) ^ Table[(crc ^ static_cast<uint8_t>(c)) & 0xFF];
  EXPECT_EQ(crc ^ 0xFFFFFFFFu, 0xCBF43926u);
}

TEST(ZovaConsts, BaseLetterSets) {
  std::string dna, aa;
  // c is an int because an 8-bit counter could not reach 256 and the loop would not end. Counting
  // upwards collects the letters in alphabetical order, and a stray character in a set, such as a
  // lower-case letter, would appear as an extra one.
  for (int c = 0; c < 256; ++c) {
    if (InCharSet(DNABases, static_cast<char>(c))) dna += static_cast<char>(c);
    if (InCharSet(AABases, static_cast<char>(c))) aa += static_cast<char>(c);
  }
  EXPECT_EQ(dna, "ABCDGHKMRSTUVWY");  // every nucleotide letter but N
  EXPECT_EQ(aa, "ACDEFGHIKLMNPQRSTVWY");
}

TEST(Version, IdentityTexts) {
  EXPECT_EQ(BUILD_CODE(), 12261022);
  EXPECT_EQ(VER_ZOVA_BUILD(), "12261022-x86_64");
  EXPECT_EQ(VER_ZOVA_MAJOR(), "ZOVA 12");
  EXPECT_EQ(VER_ZOVA_MAJOR_CHAR(), "12");
  EXPECT_EQ(VER_ZOVA_MINOR_STR(), ".1.3");
  EXPECT_EQ(VER_ZOVA_WIN_CAPTION_PREFIX(), "Z12");
  EXPECT_EQ(ZOVA_USER_DIR(), "ZOVA12_12261022-x86_64/");
  EXPECT_EQ(USER_INTERFACE(), "Graphical");
  // A developer session keeps its own user folder.
  IsDeveloper = true;
  EXPECT_EQ(VER_ZOVA_BUILD(), "12261022-x86_64-DEVELOPER");
  EXPECT_EQ(ZOVA_USER_DIR(), "ZOVA12_12261022-x86_64-DEVELOPER/");
  IsDeveloper = false;
}

TEST(Version, WebsiteUrlSetting) {
  // This is a copy, so it still holds the first address after the calls below.
  const std::string original = WEBSITE_URL();
  EXPECT_EQ(original, DefaultWebsiteUrl);
  // The slash at the end is dropped, so a path with its own leading slash can be appended.
  SetWebsiteUrl("https://example.org/");
  EXPECT_EQ(WEBSITE_URL(), "https://example.org");
  // An empty text brings back the default address.
  SetWebsiteUrl("");
  EXPECT_EQ(WEBSITE_URL(), DefaultWebsiteUrl);
  SetWebsiteUrl(original);
}

}  // namespace
}  // namespace zova
