#include "common/export_kinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "common/token_codes.h"
#include "common/version.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

TEST(ExportKinds, ExportTypesMapToFileTypesExtensionsAndKinds) {
  struct TCase {
    TExportType type;
    TOutputFileType fileType;
    const char* extension;
    bool text, csv, excel8, excelXml, ods, display, save;
  };
  const TCase cases[] = {
      {EXInvalid, ExportInvalid, "", false, false, false, false, false, false, false},
      {EXnone, ExportNone, "", false, false, false, false, false, false, false},
      {EXtext, ExportText, ".txt", true, false, false, false, false, false, false},
      {EXtextSave, ExportText, ".txt", true, false, false, false, false, false, false},
      {EXcsvDisp, ExportCSV, ".csv", false, true, false, false, false, true, false},
      {EXcsvSave, ExportCSV, ".csv", false, true, false, false, false, false, true},
      {EXexcelDisp, ExportExcel, ".xls", false, false, true, false, false, true, false},
      {EXexcelSave, ExportExcel, ".xls", false, false, true, false, false, false, true},
      {EXexcelXmlDisp, ExportExelXML, ".xlsx", false, false, false, true, false, true, false},
      {EXexcelXmlSave, ExportExelXML, ".xlsx", false, false, false, true, false, false, true},
      {EXfasta, ExportFasta, ".fas", false, false, false, false, false, false, false},
      {EXFastaSave, ExportNone, "", false, false, false, false, false, false, false},
      {EXodsDisp, ExportODS, ".ods", false, false, false, false, true, true, false},
      {EXodsSave, ExportODS, ".ods", false, false, false, false, true, false, true},
      {EXzova, ExportNone, "", false, false, false, false, false, false, false},
  };
  ASSERT_EQ(std::size(cases), EnumMemberCount<TExportType>);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(ExcelExportToFileType(c.type), c.fileType);
    EXPECT_EQ(FileExtensionForExportType(c.type), c.extension);
    EXPECT_EQ(ExportIsText(c.type), c.text);
    EXPECT_EQ(ExportIsTextEditorDisplay(c.type), c.text);
    EXPECT_EQ(ExportIsCSV(c.type), c.csv);
    EXPECT_EQ(ExportIsExcel8(c.type), c.excel8);
    EXPECT_EQ(ExportIsExcelXML(c.type), c.excelXml);
    EXPECT_EQ(ExportIsODS(c.type), c.ods);
    EXPECT_EQ(ExportIsWorkbookDisplay(c.type), c.display);
    EXPECT_EQ(ExportIsWorkbookSave(c.type), c.save);
  }
}

TEST(ExportKinds, OutputFileTypes) {
  struct TCase {
    TOutputFileType type;
    const char* extension;
    TExportType exportType;
    bool workbook;
  };
  const TCase cases[] = {
      {ExportExelXML, ".xlsx", EXnone, true}, {ExportExcel, ".xls", EXexcelSave, true},
      {ExportODS, ".ods", EXnone, true},      {ExportCSV, ".csv", EXcsvSave, true},
      {ExportText, ".txt", EXtext, false},    {ExportZova, ".zov", EXnone, false},
      {ExportFasta, ".fas", EXfasta, false},  {ExportNone, "", EXnone, false},
      {ExportInvalid, "", EXnone, false},
  };
  ASSERT_EQ(std::size(cases), EnumMemberCount<TOutputFileType>);
  for (const auto& c : cases) {
    EXPECT_EQ(FileExtensionForOutputFileType(c.type), c.extension);
    EXPECT_EQ(OutputFileTypeToExportType(c.type), c.exportType);
    EXPECT_EQ(IsWorkbookFormat(c.type), c.workbook);
  }
  EXPECT_EQ(StringToOutputFileType("ZOVA"), ExportZova);
  EXPECT_EQ(StringToOutputFileType("Fasta"), ExportFasta);
  EXPECT_EQ(StringToOutputFileType("Excel Workbook (.xlsx 2007+)"), ExportExelXML);
  EXPECT_EQ(StringToOutputFileType("Excel Workbook (.xls all versions)"), ExportExcel);
  EXPECT_EQ(StringToOutputFileType("Open/Libre Office Workbook (.ods)"), ExportODS);
  EXPECT_EQ(StringToOutputFileType("CSV (Comma Separated Values)"), ExportCSV);
  EXPECT_EQ(StringToOutputFileType("Text"), ExportText);
  EXPECT_EQ(StringToOutputFileType("text"), ExportInvalid);  // exact match only
  EXPECT_EQ(StringToOutputFileType(""), ExportInvalid);
  EXPECT_TRUE(IsExcel2010OrGreater());
}

TEST(ExportKinds, DivergenceTimeFamilies) {
  int ml = 0, nonMl = 0, blens = 0, ratelink = 0;
  for (std::size_t i = 0; i < EnumMemberCount<TDistTreeDlgOption>; ++i) {
    const auto o = static_cast<TDistTreeDlgOption>(i);
    ml += IsVelocronMLAnalysis(o);
    nonMl += IsVelocronNonMLAnalysis(o);
    blens += IsVelocronBLensAnalysis(o);
    ratelink += IsRatelinkAnalysis(o);
    EXPECT_EQ(IsVelocronAnalysis(o), IsVelocronMLAnalysis(o) || IsVelocronNonMLAnalysis(o));
    if (IsVelocronBLensAnalysis(o)) {
      EXPECT_TRUE(IsVelocronNonMLAnalysis(o));
    }
  }
  EXPECT_EQ(ml, 4);
  EXPECT_EQ(nonMl, 5);
  EXPECT_EQ(blens, 3);
  EXPECT_EQ(ratelink, 2);
  EXPECT_TRUE(IsVelocronMLAnalysis(dtdoLbsTiming));
  EXPECT_TRUE(IsVelocronNonMLAnalysis(dtdoVcdtLS));
  EXPECT_FALSE(IsVelocronAnalysis(dtdoVelocronCalibrations));

  EXPECT_TRUE(IsVelocronAnalysis(TProcessTypesSet{ppInfer, ppLbsTiming}));
  EXPECT_TRUE(IsVelocronAnalysis(TProcessTypesSet{ppRatelinkBlens}));
  EXPECT_FALSE(IsVelocronAnalysis(TProcessTypesSet{ppInfer, ppML, ppLbsInference}));
  EXPECT_FALSE(IsVelocronAnalysis(TProcessTypesSet{}));
}

TEST(ExportKinds, NamesOfSmallEnumerations) {
  EXPECT_TRUE(IsBootstrapTreeSearchClass("TBootstrapNJThread"));
  EXPECT_TRUE(IsBootstrapTreeSearchClass("tbootstrapminimini_cnisearchthread"));
  EXPECT_FALSE(IsBootstrapTreeSearchClass("TMLTreeSearchThread"));

  const char* expected[] = {"Neighbor-Joining", "BIONJ",     "Minimum Evolution",           "Maximum Parsimony",
                            "Default (NJ/MP)",  "User Tree", "Maximum Parsimony (multiple)"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(MLInitTreeTypeToString(i), expected[i]);
  EXPECT_EQ(MLInitTreeTypeToString(7), "Undefined");
  EXPECT_EQ(MLInitTreeTypeToString(-1), "Undefined");

  EXPECT_EQ(DensityDistributToCalibrationCategory(cddNormal), ccDensityNormal);
  EXPECT_EQ(DensityDistributToCalibrationCategory(cddExponential), ccDensityExponential);
  EXPECT_EQ(DensityDistributToCalibrationCategory(cddUniform), ccDensityUniform);
  EXPECT_EQ(DensityDistributToCalibrationCategory(cddLognormal), ccDensityLogNormal);
  EXPECT_EQ(DensityDistributToCalibrationCategory(cddNone), ccNone);

  const TDataSubsetOptions options{dsoRecodeBases, dsoUseNuc, dsoPartialDeletion};
  EXPECT_EQ(SubsetOptionsToStringList(options).ToVector(),
            (std::vector<std::string>{"dsoUseNuc", "dsoPartialDeletion", "dsoRecodeBases"}));
  EXPECT_EQ(SubsetOptionsToString(options), "dsoUseNuc\ndsoPartialDeletion\ndsoRecodeBases\n");
  EXPECT_EQ(SubsetOptionsToString({}), "");
  EXPECT_EQ(DataSubsetOptionName(dsoUseOnlyUnlabelledSites), "dsoUseOnlyUnlabelledSites");
  EXPECT_EQ(DataSubsetOptionName(dsoNucToTvParsim), "dsoNucToTvParsim");
}

TEST(ExportKinds, DataTypeCaptionsAndTokens) {
  EXPECT_EQ(MapTokenCodeToDataTypeString(snNucleotide), "Nucleotide (Non-coding)");
  EXPECT_EQ(MapTokenCodeToDataTypeString(snCoding), "Nucleotide(Coding)");
  EXPECT_EQ(MapTokenCodeToDataTypeString(snProtein), "Amino Acid");
  EXPECT_EQ(MapTokenCodeToDataTypeString(snDistance), "Distance Matrix (Zova format)");
  EXPECT_EQ(MapTokenCodeToDataTypeString(snTree), "");

  struct TCase {
    const char* text;
    TSnTokenCode code;
  };
  const TCase cases[] = {
      {"Nucleotide (Non-coding)", snNucleotide},
      {"Nucleotide(Coding)", snNucleotide},
      {"nucleotide(coding)", snNoToken},
      {"DNA", snNucleotide},
      {"Rna", snNucleotide},
      {"NUCLEOTIDE", snNucleotide},
      {"snNucleotide", snNucleotide},
      {"Amino Acid", snProtein},
      {"amino acid", snNoToken},
      {"Protein", snProtein},
      {"SNPROTEIN", snProtein},
      {"Distance Matrix (Zova format)", snDistance},
      {"distance", snDistance},
      {"snDistance", snDistance},
      {"coding", snNoToken},
      {"", snNoToken},
  };
  for (const auto& c : cases) EXPECT_EQ(MapDataTypeStringToTokenCode(c.text), c.code) << c.text;

  EXPECT_EQ(MapTsnTokenCodeStringToTokenCode("snNucleotide"), snNucleotide);
  EXPECT_EQ(MapTsnTokenCodeStringToTokenCode("snCoding"), snCoding);
  EXPECT_EQ(MapTsnTokenCodeStringToTokenCode("snProtein"), snProtein);
  EXPECT_EQ(MapTsnTokenCodeStringToTokenCode("snDistance"), snDistance);
  EXPECT_EQ(MapTsnTokenCodeStringToTokenCode("sncoding"), snNoToken);
}

TEST(ExportKinds, AnalysisOptionsFileHeader) {
  TStringList lines{"[ DataSettings ]", "x = 1"};
  AddZAOFileHeader(lines, "{:<6} = {}");
  ASSERT_EQ(lines.Count(), 6);
  EXPECT_EQ(lines[0], "; Please do not edit this file! If this file is modified, results are unpredictable.");
  EXPECT_EQ(lines[1],
            "; Instead of modifying this file, simply create a new ZOVA Analysis Options file by using ZOVA.");
  EXPECT_EQ(lines[2], "[ ZOVAinfo ]");
  EXPECT_EQ(lines[3], "ver    = " + VER_ZOVA_BUILD() + " Linux");
  EXPECT_EQ(lines[4], "[ DataSettings ]");
  TStringList more;
  EXPECT_THROW(AddZAOFileHeader(more, "{:<6} = {} {}"), EZovaError);
  EXPECT_EQ(more.Count(), 0);
}

TEST(ExportKinds, NewickWellFormedness) {
  struct TCase {
    const char* text;
    bool ok;
  };
  const TCase cases[] = {
      {"(a,b);", true},         {"(a,b);(c,d);", true},
      {"((a,b),(c,d));", true}, {"((a),b);", false},      // a group closed with no comma
      {"(a,b;", false},                                   // unbalanced
      {"(a,b));", false},       {"(a,b)(;c,d);", false},  // a tree ended with a group still open
      {"(a[x(y)],b);", true},                             // parentheses in a comment
      {"('a)(b',c);", true},                              // ... and in a quoted label
      {"('it''s (',b);", true},                           // a doubled quote inside a label
      {"('a''',b)[(];", true},                            // the last character is never examined
      {"(a,b)\n;", true},       {"((a,b) ,c);", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPerfectTreeFileWithInternalLabels(c.text), c.ok) << c.text;

  // A missing semicolon is appended silently here ...
  EXPECT_TRUE(IsPerfectTreeFileWithInternalLabels("(a,b)"));
  // ... and asked about here.
  {
    TScopedRecordingDialogs dialogs;
    dialogs.PushReply(mrNo);
    EXPECT_FALSE(IsPerfectTreeFile("(a,b)"));
    dialogs.PushReply(mrYes);
    EXPECT_TRUE(IsPerfectTreeFile("(a,b)"));
    const auto shown = dialogs.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Caption, "Semicolon Missing");
    EXPECT_EQ(shown[0].DlgType, TMsgDlgType::mtWarning);
    EXPECT_EQ(shown[0].Msg,
              "While reading in your newick tree file we noticed it did not terminate with a semicolon as the "
              "newick standard requires.\nThis could indicate a corrupted file, would you like to continue?");
    EXPECT_TRUE(IsPerfectTreeFile("(a,b);"));
    EXPECT_EQ(dialogs.Shown().size(), 2u);
  }

  // A file's lines are joined without separators.
  const fs::path file = test::ScratchDir() / "zova_newick_check_test.nwk";
  {
    std::ofstream out(file);
    out << "((a,\n b),\r\n(c,d));\n";
  }
  EXPECT_TRUE(IsPerfectTreeFile(file.string()));
  {
    std::ofstream out(file);
    out << "((a),\nb);\n";
  }
  EXPECT_FALSE(IsPerfectTreeFile(file.string()));
  fs::remove(file);
}

TEST(ExportKinds, SmallHelpers) {
  std::stringstream stream;
  ASSERT_TRUE(Base64ToStream("SGVsbG8s\nIFpPVkEh", stream));
  std::string decoded;
  std::getline(stream, decoded);
  EXPECT_EQ(decoded, "Hello, ZOVA!");
  std::stringstream empty;
  EXPECT_FALSE(Base64ToStream("   ", empty));
  EXPECT_EQ(Base64Decode("YWJjZA=="), "abcd");
  EXPECT_EQ(Base64Decode("YW*Jj"), "abc");

  EXPECT_TRUE(ValidEmail("someone@example.org"));
  EXPECT_TRUE(ValidEmail("mail me: a@b.c please"));
  EXPECT_FALSE(ValidEmail("someone@example"));
  EXPECT_FALSE(ValidEmail("@b.c"));

  EXPECT_EQ(UpperFileExtension("tree.nwk"), "NWK");
  EXPECT_EQ(UpperFileExtension("/data/x.tar.gz"), "GZ");
  EXPECT_EQ(UpperFileExtension("/data.d/README"), "");
  EXPECT_EQ(UpperFileExtension("plain"), "");

  const fs::path groups = test::ScratchDir() / "zova_groups_test.txt";
  {
    std::ofstream out(groups);
    out << "Human=Primates\nChicken = OutGroup\n";
  }
  EXPECT_TRUE(GroupsFileHasOutgroup(groups.string()));
  {
    std::ofstream out(groups);
    out << "Human=Primates\noutgroup=Birds\n";
  }
  EXPECT_FALSE(GroupsFileHasOutgroup(groups.string()));
  fs::remove(groups);
  EXPECT_FALSE(GroupsFileHasOutgroup(groups.string()));
}

}  // namespace
}  // namespace zova
