/*
 * Checks the binary session records of the analysis descriptor, its model and its
 * little-bootstraps summary, along with the text dump and report made from them. FullDescriptor
 * builds a filled descriptor, Written turns one into bytes, and the tests read those bytes back,
 * cut them, patch them or compare them with bytes assembled by hand through TBytes. The record
 * does not tell the reader its session version: the caller passes it to ReadFromFile, and it
 * decides which trailing parts are expected. Two rules run through the read tests: a good read
 * ends exactly at the end of the stream, and a failed read leaves the target's checked fields as
 * they were.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "analysis/analysis_info.h"
#include "analysis/little_bootstraps_summary.h"
#include "likelihood/model_info.h"
#include "analysis_test_support.h"
#include "common/errors.h"
#include "data/tree_taxa_groups.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using test_analysis::TBytes;

// A descriptor with every part of the record filled.
std::unique_ptr<TAnalysisInfo> FullDescriptor() {
  // The values have to agree with one another: three taxa go with three group ids and three
  // cluster ids, and the site pattern frequencies 2 + 3 + 1 add up to the 6 sites, which also
  // matches the six entries in SiteNumbers.
  auto a = std::make_unique<TAnalysisInfo>();
  a->MergeRates = true;
  a->ClockType = ctGlobal;
  a->ClockLevel = clTwoStdErr;
  a->InitialUsrOperation = dtdoVelocronML;
  a->MySiteCoverage = 90;
  auto cals = std::make_unique<TCalibrations>();
  auto c = std::make_unique<TCalibrationTime>();
  c->NodeA = "a";
  c->NodeB = "b";
  c->MinTime = 5;
  // Ownership moves into the list here, so c is null afterwards and its fields must be set before
  // this call.
  cals->Add(std::move(c));
  a->SetCalibrations(std::move(cals));
  a->VelocronExportLines = std::make_unique<TStringList>(TStringList{"line 1", "line 2"});
  a->NoOfSeqs = 3;
  a->NoOfSites = 6;
  a->NoOfStates = 4;
  a->NoOfInfoSites = 2;
  a->ConstContribute = 1;
  a->TvWeight = 3;
  a->SearchFactor = 2;
  a->SearchLevel = 3;
  a->NoOfGps = 2;
  a->MyGpIds = {0, 1, 1};
  a->MyNoOfClusters = 1;
  a->MyClusterIds = {0, 0, 0};
  a->SubsetOptions = TDataSubsetOptions{dsoUseNuc, dsoPartialDeletion, dsoRecodeBases};
  for (const char* n : {"a", "b", "c"}) a->MyOtuNames.Add(n);
  a->SetMyGpNames(TStringList{"a=g1", "b=g2", "c=g2"});
  a->MySiteFreqs = {2, 3, 1};
  a->SetMyBootReps(100);
  a->NoOfReps = 100;
  a->ValidReps = 98;
  a->SetNumGeneDups(2);
  a->SetGeneDupsRootIndex(4);
  a->SetFixedEvolutionaryRate(0.01);
  a->PercentSitesPerSubSample = 40;
  a->MaxNumSitesPerSubSample = 1000;
  a->MaxNumRepsPerSubSample = 20;
  a->MaxNumBootstrapSubSamples = 10;
  a->DoLbsTimeEstimation = true;
  a->SetTargetPrecisionStdDev(1);
  a->DoLbsDoubleCheck = true;
  a->SkipReplicateTreeSwapping = false;
  a->NumRepsPerSubSample = 3;
  a->NumSubSamples = 4;
  a->IsSubsampling = true;
  a->UseAdaptiveNumSamples = true;
  a->NumSitesPerSubSample = 2;
  a->SiteNumbers = {1, 2, 4, 5, 7, 9};
  a->LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>();
  a->LittleBootstrapsSummary->NumSitePatterns = 1234;
  a->LittleBootstrapsSummary->MLAnalyzerVersion = 4;
  a->NumberOfThreads = 8;
  a->NoOfGammaCat = 5;
  a->BootRepsAskedBeforeStop = 500;
  a->ModelInfo = std::make_unique<TModelInfo>();
  a->ModelInfo->ModelName = "HKY+G";
  a->ModelInfo->Gamma = 0.75;
  a->ModelInfo->Matrix[3][2] = 1.5;
  auto list = std::make_unique<TTreeList>();
  // The index passed is the current number of names, so the three passes write slots 0, 1 and 2
  // and the list grows by one each time.
  for (const char* n : {"a", "b", "c"}) list->SetOTUName(list->OTUNameList().Count(), n);
  auto t = std::make_unique<TTreeData>(3, false, false, false);
  // With three taxa the leaves are 0 to 2 and interior nodes are numbered from 3. The first call
  // joins leaves 0 and 1 into node 3, and the second joins node 3 with leaf 2 into the root, node
  // 4, the same number as the gene duplication root index set above.
  t->SetNode(0, 0, 1);
  t->SetNode(1, 3, 2);
  list->Add(std::move(t));
  a->SetMyOriTreeList(std::move(list));
  a->GroupInfo().SetIsOutgroupMember(0, true);
  return a;
}

// The result is raw binary held in a std::string, so it may contain zero bytes. Take its length
// from size(), not from a C string function.
std::string Written(const TAnalysisInfo& a) {
  std::ostringstream out;
  a.WriteToFile(out);
  return out.str();
}

// Compares fields one at a time first, so that a failure names the field, then compares the
// rewritten bytes, which also covers stored fields that have no check of their own.
TEST(AnalysisInfoSessionTest, CurrentRecordRoundTrips) {
  auto a = FullDescriptor();
  const std::string bytes = Written(*a);
  std::istringstream in(bytes);
  TAnalysisInfo b;
  b.ReadFromFile(in, 1210);
  // Reaching the end shows that the reader consumed as many bytes as the writer produced. A field
  // read with the wrong width could otherwise go unnoticed if it came last.
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
  EXPECT_TRUE(b.MergeRates);
  EXPECT_EQ(b.ClockLevel, clTwoStdErr);
  EXPECT_EQ(b.InitialUsrOperation, dtdoVelocronML);
  EXPECT_EQ(b.NumCalibrations(), 1);
  EXPECT_EQ(b.Calibrations->GetCalibration(0)->MinTime, 5);
  EXPECT_EQ(b.VelocronExportLines->ToVector(), (std::vector<std::string>{"line 1", "line 2"}));
  EXPECT_EQ(b.MyGpIds, a->MyGpIds);
  EXPECT_EQ(b.SubsetOptions, a->SubsetOptions);
  EXPECT_EQ(b.MyOtuNames.ToVector(), a->MyOtuNames.ToVector());
  EXPECT_EQ(b.MySiteFreqs, a->MySiteFreqs);
  EXPECT_EQ(b.GetMyBootReps(), 100);
  EXPECT_EQ(b.ValidReps, 98);
  // A stopped test keeps the count asked for, in the record's first reserved slot.
  EXPECT_EQ(b.BootRepsAskedBeforeStop, 500);
  EXPECT_EQ(b.NumGeneDups(), 2);
  EXPECT_EQ(b.GeneDupsRootIndex(), 4);
  EXPECT_EQ(b.GetOutgroupMembers(), (TBoolArray{1, 0, 0}));
  EXPECT_TRUE(b.MyUsedOtuInfos.empty());
  // Exact comparison of doubles is right here, because the value is stored as its eight bytes and
  // not as rounded text.
  EXPECT_EQ(b.FixedEvolutionaryRate, 0.01);
  EXPECT_EQ(b.GetTargetPrecisionStdDev(), 1);
  EXPECT_TRUE(b.UseAdaptiveNumSamples);
  EXPECT_EQ(b.SiteNumbers, a->SiteNumbers);
  EXPECT_EQ(b.LittleBootstrapsSummary->NumSitePatterns, 1234);
  EXPECT_EQ(b.NumberOfThreads, 8);
  EXPECT_EQ(b.ModelInfo->ModelName, "HKY+G");
  EXPECT_EQ(b.ModelInfo->Matrix[3][2], 1.5);
  // This comes from the argument given to ReadFromFile, not from the bytes.
  EXPECT_EQ(b.SessionVersion, 1210);
  // Writing the restored descriptor gives the same bytes again.
  EXPECT_EQ(Written(b), bytes);
}

// Reads prefixes of a valid record and expects damage for all of them, including the empty one.
// The target is given marker values beforehand, so the test also proves that a failed read does
// not leave a half-filled descriptor behind.
TEST(AnalysisInfoSessionTest, EveryCutOfTheRecordIsDamage) {
  const std::string bytes = Written(*FullDescriptor());
  // The first 400 bytes are cut one at a time, since that part is dense with small fields; after
  // that the step is 97 (400, 497, 594 and so on) to limit the number of reads. The loop stops
  // before the full size, because the uncut record is valid.
  for (size_t cut = 0; cut < bytes.size(); cut += (cut < 400 ? 1 : 97)) {
    TAnalysisInfo b;
    b.NoOfSeqs = 42;
    b.MyOtuNames.Add("kept");
    test_analysis::ExpectDamaged(bytes.substr(0, cut), [&b](std::istream& In) { b.ReadFromFile(In, 1210); });
    EXPECT_EQ(b.NoOfSeqs, 42);
    EXPECT_EQ(b.MyOtuNames.ToVector(), std::vector<std::string>{"kept"});
    // Calibrations sit near the start of the record, so most cuts come after they have been
    // decoded. A count of 0 shows that they are not handed to the target until the whole read has
    // succeeded.
    EXPECT_EQ(b.NumCalibrations(), 0);
  }
}

// A session of version 1203, written by hand from the layout table.
TEST(AnalysisInfoSessionTest, OlderSessionLayout) {
  TBytes b;
  b.B(0);           // MergeRates
  b.B(ctLocal);     // ClockType
  b.B(clUnknown);   // ClockLevel
  b.B(dtdoNJTree);  // InitialUsrOperation
  b.I(70);          // MySiteCoverage
  b.I(0);           // no calibrations
  b.B(0);           // no export text
  b.I(1);           // RecordVersion 1: two bytes of subset options
  b.I(3);           // NoOfSeqs
  b.I(4);           // NoOfSites
  b.I(0);
  b.I(0);
  for (int v : {0, 0, 0, 0, 0, 0, 2}) b.I(v);
  // Lists are stored as a count followed by that many entries, so this 3 must match the number of
  // ids written next.
  b.I(3);
  for (int v : {0, 1, 1}) b.I(v);  // MyGpIds
  b.I(0);                          // MyNoOfClusters
  b.I(0);                          // MyClusterIds
  // The options are a bit set spread over two bytes in this record version. 0x21 sets bits 0 and 5
  // of the first byte, and 0x04 sets bit 2 of the second, giving the three options expected below.
  b.B(0x21);                       // dsoUseNuc, dsoPartialDeletion
  b.B(0x04);                       // dsoUse2ndPos
  // The count covers stored names, including the empty one, so three entries are read although two
  // names remain.
  b.I(3);
  b.S("x");
  b.S("");  // an empty name is not kept
  b.S("z");
  b.I(1);
  b.S("x=g1");
  b.I(0);  // MySiteFreqs
  for (int v : {10, 10, 9}) b.I(v);
  // This flag is 0, so no duplication values follow it; the next byte is already the outgroup
  // flag.
  b.B(0);  // no gene duplications
  b.B(1);  // outgroup flags follow
  b.I(2);
  b.B(0);
  b.B(1);
  b.B(1);    // UseFixedEvolutionaryRate
  b.D(0.5);  // FixedEvolutionaryRate
  b.D(30);   // PercentSitesPerSubSample
  b.I(500);  // MaxNumSitesPerSubSample
  b.I(60);   // MaxNumRepsPerSubSample
  b.I(7);    // MaxNumBootstrapSubSamples
  b.B(0);    // DoLbsTimeEstimation
  b.D(2.5);  // TargetPrecisionStdDev
  b.B(1);    // DoLbsDoubleCheck
  b.B(1);    // SkipReplicateTreeSwapping
  b.I(2);    // NumRepsPerSubSample
  b.I(3);    // NumSubSamples
  // The record ends after NumSubSamples in this version. What later versions append must come from
  // defaults, which the last checks confirm: no subsampling and one thread.
  std::istringstream in(b.s);
  TAnalysisInfo a;
  a.ReadFromFile(in, 1203);
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
  EXPECT_EQ(a.ClockType, ctLocal);
  EXPECT_EQ(a.InitialUsrOperation, dtdoNJTree);
  EXPECT_EQ(a.RecordVersion, 1);
  EXPECT_EQ(a.SubsetOptions, (TDataSubsetOptions{dsoUseNuc, dsoPartialDeletion, dsoUse2ndPos}));
  EXPECT_EQ(a.SiteCoverage(), 70);
  EXPECT_EQ(a.MyOtuNames.ToVector(), (std::vector<std::string>{"x", "z"}));
  EXPECT_EQ(a.MyGpNames().ToVector(), std::vector<std::string>{"x=g1"});
  EXPECT_EQ(a.GetOutgroupMembers(), (TBoolArray{0, 1}));
  EXPECT_FALSE(a.IsGeneDupsTree());
  // No site numbers before version 1204: 1 .. NoOfSites.
  EXPECT_EQ(a.SiteNumbers, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(a.MaxNumBootstrapSubSamples, 7);
  EXPECT_EQ(a.NumSubSamples, 3);
  EXPECT_FALSE(a.IsSubsampling);
  EXPECT_EQ(a.NumberOfThreads, 1);
  EXPECT_EQ(a.BootRepsAskedBeforeStop, 0);
  EXPECT_EQ(a.SessionVersion, 1203);
}

// Covers a nearly empty descriptor, where optional parts are marked as absent, and the difference
// between an export list that is missing and one whose lines are all empty.
TEST(AnalysisInfoSessionTest, SmallCases) {
  TAnalysisInfo a;
  a.VelocronExportLines = std::make_unique<TStringList>(TStringList{"", ""});
  const std::string bytes = Written(a);
  TBytes head;
  head.B(0);
  head.B(ctUnknown);
  head.B(clUnknown);
  head.B(dtdoPairwiseDist);
  head.I(0);
  head.I(0);  // no calibrations: a count of 0 and nothing more
  head.B(1);  // export lines present
  // Two lines are written, each as a length of 0 with no characters. The 4 that follows them is
  // the record version.
  head.I(2);
  head.I(0);
  head.I(0);
  head.I(4);
  ASSERT_EQ(bytes.substr(0, head.s.size()), head.s);
  std::istringstream in(bytes);
  TAnalysisInfo b;
  b.ReadFromFile(in, 1210);
  // The presence flag was 1, so the list object exists after reading, but its two empty lines are
  // dropped and the count is 0. ASSERT is needed because the next line dereferences the pointer.
  ASSERT_NE(b.VelocronExportLines, nullptr);
  EXPECT_EQ(b.VelocronExportLines->Count(), 0);
  EXPECT_FALSE(b.IsGeneDupsTree());
  EXPECT_EQ(b.LittleBootstrapsSummary, nullptr);
  EXPECT_EQ(b.ModelInfo, nullptr);
}

TEST(AnalysisInfoSessionTest, ImpossibleValuesAreDamage) {
  const std::string bytes = Written(*FullDescriptor());
  // A patch: Bytes overwrites the same number of bytes at Offset, so the record keeps its length
  // and the damage lies in the value alone.
  struct TCase {
    size_t Offset;
    std::string Bytes;
  };
  TBytes kind;
  kind.B(200);
  TBytes negative;
  negative.I(-1);
  const TCase Cases[] = {
      {3, kind.s},      // analysis kind
      {8, negative.s},  // number of calibrations
  };
  // The offsets follow from the start of the layout: bytes 0 to 3 are the four one-byte fields, 4
  // to 7 the site coverage, and 8 to 11 the calibration count. Adding a field ahead of these would
  // make the patches hit something else.
  for (const TCase& c : Cases) {
    std::string bad = bytes;
    bad.replace(c.Offset, c.Bytes.size(), c.Bytes);
    TAnalysisInfo b;
    test_analysis::ExpectDamaged(bad, [&b](std::istream& In) { b.ReadFromFile(In, 1210); });
  }
  // A huge count of taxon names in a short record.
  TAnalysisInfo empty;
  std::string small = Written(empty);
  TBytes huge;
  huge.I(0x7fffffff);
  // Four one-byte fields, site coverage, calibration count, export flag, then
  // the record version, 2 + 2 + 4 + 3 numbers, two counts and a number, the options.
  const size_t namesAt = 4 + 4 + 4 + 1 + 4 + 8 + 8 + 16 + 12 + 4 + 4 + 4 + 4;
  // The sum above is 77, and it holds only for an empty descriptor, whose group and cluster lists
  // take no bytes beyond their counts. The patched count claims 2147483647 names where the record
  // has few bytes left.
  small.replace(namesAt, 4, huge.s);
  TAnalysisInfo b;
  test_analysis::ExpectDamaged(small, [&b](std::istream& In) { b.ReadFromFile(In, 1210); });
}

TEST(AnalysisInfoSessionTest, DiagnosticDump) {
  auto a = FullDescriptor();
  a->MyOriD = TDistanceMatrix(3, true);
  // Both halves of the matrix are set, so row 0 reads 0, 0.5, 0 and appears in the dump with three
  // decimals. MyShowD is left unset and is therefore listed as nil.
  a->MyOriD[0][1] = a->MyOriD[1][0] = 0.5;
  const TStringList lines = a->StateToStringList("why");
  EXPECT_EQ(lines[0], "\n");
  EXPECT_EQ(lines[1], "TAnalysisInfo=MyName");
  EXPECT_EQ(lines[2], "Comment=why");
  EXPECT_TRUE(lines.Contains("TAnalysisInfo.MyUsrOperation=dtdoVelocronML"));
  EXPECT_TRUE(lines.Contains("TAnalysisInfo.MyOtuNames[2]=c"));
  EXPECT_TRUE(lines.Contains("TAnalysisInfo.MyProcessPack=nil"));
  EXPECT_TRUE(lines.Contains("TAnalysisInfo.MyShowD=nil"));
  EXPECT_TRUE(lines.Contains("[0.000][0.500][0.000]="));
}

TEST(SessionRecordsTest, ModelAndLittleBootstrapsRecords) {
  TModelInfo m;
  m.ModelName = "WAG+G+F";
  m.DataType = "Protein";
  // Larger than 4294967295, so the value would not survive being stored or read as 32 bits.
  m.NoOfSamples = 5000000000ull;
  m.NoOfSites = 300;
  m.Freq[19] = 0.05;
  std::ostringstream out;
  m.WriteToFile(out);
  // Texts take a four-byte length plus their characters: 4 + 7 for the model name, 4 + 0 for an
  // empty text, 4 + 7 for "Protein". The last terms are arrays of doubles, 160 bytes being 20
  // values and 3200 being 20 by 20. The total is 3631.
  EXPECT_EQ(out.str().size(), 4u + 7 + 4 + 0 + 4 + 7 + 4 + 8 + 40 + 20 + 1 + 8 + 4 + 160 + 160 + 3200);
  std::istringstream in(out.str());
  TModelInfo r;
  r.FullName = "kept";
  r.ReadFromFile(in, 1210);
  EXPECT_EQ(r.ModelName, "WAG+G+F");
  EXPECT_EQ(r.FullName, "kept");  // an empty stored text leaves the field
  EXPECT_EQ(r.NoOfSamples, 5000000000ull);
  EXPECT_EQ(r.Freq[19], 0.05);
  TModelInfo assigned;
  assigned.NoOfSites = 7;
  assigned.Assign(r);
  // Assign copies the model description but not the site count: r holds 300 here, and the target
  // keeps its 7.
  EXPECT_EQ(assigned.NoOfSites, 7);
  EXPECT_EQ(assigned.ModelName, "WAG+G+F");

  TLittleBootstrapsSummary s;
  // A fresh summary counts as subsampled. The answer becomes false once there is one sample, one
  // replicate and 100 percent of the patterns, and a share of 99.999 is enough to turn it back.
  EXPECT_TRUE(s.SubsamplingWasUsed());
  s.FinalNumSamples = 1;
  s.FinalNumReps = 1;
  s.FinalTargetPercentSitePatterns = 100;
  EXPECT_FALSE(s.SubsamplingWasUsed());
  s.FinalTargetPercentSitePatterns = 99.999;
  EXPECT_TRUE(s.SubsamplingWasUsed());
  s.MLAnalyzerVersion = 4;
  s.NumSitePatterns = 1000;
  std::ostringstream sout;
  s.WriteToFile(sout);
  EXPECT_EQ(sout.str().size(), 98u);
  for (int32_t Version : {1206, 1208}) {
    // The analyzer version is the last four bytes, from offset 94. A 1206 record stops before it,
    // and the reader then reports -1 instead of failing.
    std::istringstream sin(sout.str().substr(0, Version >= 1208 ? 98 : 94));
    TLittleBootstrapsSummary t;
    EXPECT_TRUE(t.ReadFromFile(sin, Version));
    EXPECT_EQ(t.MLAnalyzerVersion, Version >= 1208 ? 4 : -1);
    EXPECT_EQ(t.FinalTargetPercentSitePatterns, 99.999);
  }
}

// The summary record from its offset table, field by field with distinct
// values: 98 bytes, little-endian, no padding.
TEST(SessionRecordsTest, TheLittleBootstrapsSummaryIsWrittenByteForByte) {
  // Similar fields get different values, such as 8440 and 8441 for the final and initial subsample
  // sizes, so that two swapped fields change the bytes. A plain round trip would miss a swap made
  // in both the writer and the reader.
  TLittleBootstrapsSummary s;
  s.AvgBcl = 91.25;
  s.AvgBlensMeanSqErr = 0.004;
  s.AvgNumConfigsUsed = 300;
  s.AvgPrecision_BCL95 = 1.5;
  s.FinalNumReps = 21;
  s.FinalNumSamples = 6;
  s.FinalSubsampleSize = 8440;
  s.FinalTargetPercentSitePatterns = 16.88;
  s.FullAlignmentWasForciblyUsed = false;
  s.IsPartialResult = true;
  s.InitialNumReps = 10;
  s.InitialNumSamples = 5;
  s.MeanSitePatternsPerSample = 5862;
  s.NumSampleSizeIncreases = 2;
  s.NumSitePatterns = 5000000000LL;
  s.InitialSubsampleSize = 8441;
  s.InitialTargetPercentSitePatterns = 8.44;
  s.PercentBcl_95 = 97.5;
  s.MLAnalyzerVersion = 4;
  TBytes b;
  b.D(91.25);  // 0 AvgBcl
  b.D(0.004);  // 8 AvgBlensMeanSqErr
  b.I(300);    // 16 AvgNumConfigsUsed
  b.D(1.5);    // 20 AvgPrecision_BCL95
  b.I(21);     // 28 FinalNumReps
  b.I(6);      // 32 FinalNumSamples
  b.I(8440);   // 36 FinalSubsampleSize
  b.D(16.88);  // 40 FinalTargetPercentSitePatterns
  b.B(0);      // 48 FullAlignmentWasForciblyUsed
  b.B(1);      // 49 IsPartialResult
  b.I(10);     // 50 InitialNumReps
  b.I(5);      // 54 InitialNumSamples
  b.I(5862);   // 58 MeanSitePatternsPerSample
  b.I(2);      // 62 NumSampleSizeIncreases
  // Eight bytes at offset 66, which is not a multiple of eight. Writing the struct from memory as
  // one block could insert padding here, so the fields have to be written one by one.
  b.I64(5000000000LL);  // 66 NumSitePatterns
  b.I(8441);   // 74 InitialSubsampleSize
  b.D(8.44);   // 78 InitialTargetPercentSitePatterns
  b.D(97.5);   // 86 PercentBcl_95
  b.I(4);      // 94 MLAnalyzerVersion
  ASSERT_EQ(b.s.size(), 98u);
  std::ostringstream out;
  s.WriteToFile(out);
  EXPECT_EQ(out.str(), b.s);
  // A short record is damage, and the record it was read into keeps its values.
  TLittleBootstrapsSummary kept;
  kept.FinalNumReps = 7;
  // The cut at 60 falls inside MeanSitePatternsPerSample, bytes 58 to 61. FinalNumReps, at offset
  // 28, lies well before it with the value 21, so finding 7 afterwards shows that decoded values
  // are held back until the read is complete.
  test_analysis::ExpectDamaged(b.s.substr(0, 60), [&kept](std::istream& In) { kept.ReadFromFile(In, 1210); });
  EXPECT_EQ(kept.FinalNumReps, 7);
}

// The double-check report: fixed columns, counts with thousands separators,
// and the branch-length variance row by the first record's value: none when
// it was not computed, exponent form below 0.01, fixed form otherwise.
TEST(SessionRecordsTest, TheDoubleCheckReportSetsBothPassesSideBySide) {
  TLittleBootstrapsSummary a, b;
  a.NumSitePatterns = b.NumSitePatterns = 34729;
  a.InitialTargetPercentSitePatterns = 16.88;
  b.InitialTargetPercentSitePatterns = 33.76;
  a.InitialSubsampleSize = 8440;
  b.InitialSubsampleSize = 16880;
  a.InitialNumSamples = 6;
  b.InitialNumSamples = 6;
  a.InitialNumReps = 21;
  b.InitialNumReps = 21;
  a.AvgBcl = 97.126;
  b.AvgBcl = 98.5;
  a.PercentBcl_95 = 95.0;
  b.PercentBcl_95 = 100.0;
  a.AvgPrecision_BCL95 = 1.25;
  b.AvgPrecision_BCL95 = 0.75;
  const std::vector<std::string> Common = {
      "Property                       Result   Dbl-Check",
      "No. of Site Patterns             34,729   34,729",
      "Subsample size (%)                16.88    33.76",
      "No. of Sites per Sample           8,440   16,880",
      "Subsamples                            6        6",
      "Replicates/subsample                 21       21",
      "Avg BCL                           97.13    98.50",
      "%BCL >= 95                        95.00   100.00",
      "Avg Precision of BCL >= 95         1.25     0.75",
  };
  // AvgBlensMeanSqErr has not been set in either record yet, so the report has no variance row.
  // This check must stay ahead of the loop below, which sets it.
  EXPECT_EQ(SummaryReport(a, b).ToVector(), Common);
  struct TCase {
    double First, Second;
    std::string Row;
  };
  // The first value picks the format for both columns. With 0.0 first, 0.5 is printed as
  // 5.000e-01; with 0.5 first, 0.004 is printed in fixed form and shows as 0.00. A zero counts as
  // computed and still gets its row.
  const TCase Cases[] = {
      {0.004, 0.0025, "Avg Branch Length Variance     4.000e-03 2.500e-03"},
      {0.0, 0.5, "Avg Branch Length Variance     0.000e+00 5.000e-01"},
      {0.5, 0.004, "Avg Branch Length Variance         0.50     0.00"},
  };
  for (const TCase& c : Cases) {
    a.AvgBlensMeanSqErr = c.First;
    b.AvgBlensMeanSqErr = c.Second;
    const std::vector<std::string> Lines = SummaryReport(a, b).ToVector();
    ASSERT_EQ(Lines.size(), Common.size() + 1) << c.First;
    EXPECT_EQ(Lines.back(), c.Row);
  }
  // The count is the percentage of all patterns, limited to the total: 30 percent of 1000 is 300,
  // while 120 percent gives 1000 and not 1200. For 34729 patterns, 16.88 percent is 5862.26,
  // returned as 5862.
  EXPECT_EQ(ExpectedPatternsPerSubsample(1000, 30.0), 300);
  EXPECT_EQ(ExpectedPatternsPerSubsample(1000, 120.0), 1000);
  EXPECT_EQ(ExpectedPatternsPerSubsample(34729, 16.88), 5862);
}

// The tail of the descriptor's record as sessions 1206, 1207 and 1208 wrote
// it: from 1206 the summary (94 bytes then), from 1207 the thread and gamma
// counts, from 1208 the summary's analyzer version and the model record.
TEST(AnalysisInfoSessionTest, TheLittleBootstrapsTailOfSessions1206To1208) {
  auto a = FullDescriptor();
  const std::string bytes = Written(*a);
  std::ostringstream model;
  a->ModelInfo->WriteToFile(model);
  // Counted from the end of the record: summary flag, 98-byte summary, thread count, gamma count,
  // model flag, model record. The model's size depends on its texts, so it is measured by writing
  // it separately.
  const size_t tail = 1 + 98 + 4 + 4 + 1 + model.str().size();
  ASSERT_GT(bytes.size(), tail);
  const std::string head = bytes.substr(0, bytes.size() - tail);
  const std::string summary = bytes.substr(head.size() + 1, 98);
  // Skips the flag byte and the 98 summary bytes, then takes the two four-byte counts.
  const std::string counts = bytes.substr(head.size() + 99, 8);
  struct TCase {
    int32_t Version;
    std::string Bytes;
    // The analyzer version is compared only when a summary was read, so the 0 in the 1205 row is
    // never used. Threads is 1, the default, for versions that do not store it.
    int32_t AnalyzerVersion, Threads;
    bool Model;
  };
  // Older records are pieced together from slices of the current one, with '\1' as the flag saying
  // that a summary follows. This works as long as the part before the tail is laid out alike from
  // 1205 on; a change there needs its own bytes for the older versions.
  const TCase Cases[] = {
      {1205, head, 0, 1, false},
      {1206, head + '\1' + summary.substr(0, 94), -1, 1, false},
      {1207, head + '\1' + summary.substr(0, 94) + counts, -1, 8, false},
      {1208, bytes, 4, 8, true},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Version);
    std::istringstream in(c.Bytes);
    TAnalysisInfo b;
    b.ReadFromFile(in, c.Version);
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "the whole record is read";
    EXPECT_EQ(b.LittleBootstrapsSummary != nullptr, c.Version >= 1206);
    if (b.LittleBootstrapsSummary) {
      EXPECT_EQ(b.LittleBootstrapsSummary->NumSitePatterns, 1234);
      EXPECT_EQ(b.LittleBootstrapsSummary->MLAnalyzerVersion, c.AnalyzerVersion);
    }
    EXPECT_EQ(b.NumberOfThreads, c.Threads);
    EXPECT_EQ(b.ModelInfo != nullptr, c.Model);
    // One byte short is damage.
    TAnalysisInfo d;
    test_analysis::ExpectDamaged(c.Bytes.substr(0, c.Bytes.size() - 1),
                                 [&d, &c](std::istream& In) { d.ReadFromFile(In, c.Version); });
  }
}

}  // namespace
}  // namespace zova
