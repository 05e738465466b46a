// Calibration records, their text lines and reader, the list's operations
// and arrays, densities (against R's quantile and density functions, kept
// in densities.txt) and the sampling histogram.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/integer_histogram.h"
#include "common/string_list.h"
#include "divtime/velocron_computer.h"
#include "divtime_test_support.h"
#include "file_size_limit.h"
#include "scratch_dir.h"
#include "trees/calibration_density.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

using namespace divtime_test;

// Parses the lines and hands the caller the new records. NumTaxa stays 0 where no record is given
// by a tree number. Turning such a number into a NodeID needs the count of taxa.
std::vector<std::unique_ptr<TCalibrationTime>> Read(const std::vector<std::string>& Lines, int32_t NumTaxa = 0) {
  return TCalibrationReader(NumTaxa).ReadCalibrationStrings(TStringList(Lines));
}

// Turns a refusal into its message so that a table of cases can compare texts. Lines that are
// accepted give "no error", which then shows up as a plain mismatch. Only EZovaError is caught, so
// another kind of exception still fails the test.
std::string ReadError(const std::vector<std::string>& Lines) {
  try {
    Read(Lines);
  } catch (const EZovaError& E) {
    return E.what();
  }
  return "no error";
}

TEST(CalibrationText, TheDocumentedLinesReadBackToThemselves) {
  const std::vector<std::string> Lines = {
      "!MRCA='Homo-Pan' TaxonA='Homo sapiens' TaxonB='Pan troglodytes' MinTime=6.00000000 MaxTime=8.00000000 "
      "calibrationName='primates';",
      "!MRCA='A-B' TaxonA='A' TaxonB='B' Distribution=normal mean=10.00000000 stddev=1.00000000;",
      "!Taxon='seq1' Time=2,009.50000000"};
  // The comparison is of exact text, so the written form is pinned too: eight decimals, commas
  // between thousands, and no closing semicolon on the tip date, unlike the two divergence lines.
  const auto Records = Read(Lines);
  ASSERT_EQ(Records.size(), 3u);
  for (size_t i = 0; i < Lines.size(); ++i) EXPECT_EQ(Records[i]->AsString(), Lines[i]) << i;
  EXPECT_EQ(Records[0]->CalibrationCategory, ccMinMaxTime);
  EXPECT_EQ(Records[1]->CalibrationCategory, ccDensityNormal);
  EXPECT_TRUE(Records[2]->IsSamplingTime());
  EXPECT_EQ(Records[2]->CalibrationTarget, ctLeafNode);
  // The comma in 2,009.5 groups thousands; it is not a decimal sign.
  EXPECT_EQ(Records[2]->GetMinTime(), 2009.5);
  // Index counts the records from 1, so the third one has 3.
  EXPECT_EQ(Records[2]->Index, 3);
}

TEST(CalibrationText, EveryKindOfCalibrationReadsBack) {
  // Calibrations known by a node name, by a Tree Explorer number, of the
  // ingroup root, of a group, and names holding apostrophes.
  std::vector<std::unique_ptr<TCalibrationTime>> Made;
  auto ByName = std::make_unique<TCalibrationTime>();
  ByName->SetNodeName("Crown primates");
  ByName->MinTime = 50;
  Made.push_back(std::move(ByName));
  auto ByNumber = std::make_unique<TCalibrationTime>();
  // The taxon count goes in before the number, because the conversion depends on it: with 5 taxa,
  // Tree Explorer number 7 is NodeID 7 - 5 - 1 = 1.
  ByNumber->NumTaxa = 5;
  ByNumber->SetNodeIdFromTreeViewFormId(7);
  ByNumber->MaxTime = 30;
  Made.push_back(std::move(ByNumber));
  auto Root = std::make_unique<TIngroupRootCalibration>();
  Root->MinTime = 80;
  Root->MaxTime = 90;
  Made.push_back(std::move(Root));
  auto Group = std::make_unique<TGroupCalibrationTime>(std::vector<std::string>{"A", "B", "C"});
  Group->MaxTime = 12;
  Made.push_back(std::move(Group));
  auto Quote = std::make_unique<TCalibrationTime>();
  Quote->NodeA = "O'Brien's frog";
  Quote->NodeB = "Smith frog";
  Quote->CalibrationName = "frogs' split";
  Quote->MinTime = 3;
  Made.push_back(std::move(Quote));
  // The texts are kept from the first writing, so the last loop can check that writing, reading
  // and writing again changes nothing.
  std::vector<std::string> Lines;
  for (const auto& c : Made) Lines.push_back(c->AsString());
  // The 5 matches the count that ByNumber was made with, so that its number 7 comes back as NodeID
  // 1.
  const auto Back = Read(Lines, 5);
  ASSERT_EQ(Back.size(), Made.size());
  EXPECT_EQ(Back[0]->GetNodeName(), "Crown primates");
  EXPECT_EQ(Back[0]->GetMinTime(), 50);
  EXPECT_EQ(Back[1]->GetTreeViewFormIndex(), 7);
  EXPECT_EQ(Back[1]->NodeID, 1);
  EXPECT_EQ(Back[1]->GetMaxTime(), 30);
  // AsString alone would not show the class. The casts check that the reader makes the derived
  // type again, not a plain record with the same times.
  EXPECT_NE(dynamic_cast<TIngroupRootCalibration*>(Back[2].get()), nullptr);
  EXPECT_EQ(Back[2]->GetMaxTime(), 90);
  auto* g = dynamic_cast<TGroupCalibrationTime*>(Back[3].get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->TaxaNames(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Back[4]->NodeA, "O'Brien's frog");
  EXPECT_EQ(Back[4]->GetCalibrationName(), "frogs' split");
  for (size_t i = 0; i < Made.size(); ++i) EXPECT_EQ(Back[i]->AsString(), Lines[i]) << i;
}

// Points the cases pin down: a blank line still counts in the line number of a message, a minimum
// above the maximum is refused whichever comes first, and taxon names are compared without regard
// to case, so 'x' and 'X' are the same taxon.
TEST(CalibrationText, BadLinesNameTheProblem) {
  struct TCase {
    std::vector<std::string> Lines;
    std::string Message;
  } Cases[] = {
      {{"MRCA='x' TaxonA='a' TaxonB='b' MinTime=1"}, "Calibration commands must start with '!'"},
      {{"!Foo=1"}, "Invalid command, expecting MRCA or NodeName."},
      {{"", "!MRCA='x' TaxonA='a' =3"}, "Invalid calibration entry.  Error on line# 2. Parameter #3 - =3"},
      {{"!MRCA='x' TaxonA='a' TaxonB='b' Age=3"}, "Invalid calibration key(Age).  Error on line# 1. Parameter # 4"},
      {{"!MRCA='x' TaxonA='a' TaxonB='b' MinTime=8 MaxTime=6"}, "Minimum time is larger than maximum time."},
      {{"!MRCA='x' TaxonA='a' TaxonB='b' MaxTime=6 MinTime=8"}, "Minimum time is larger than maximum time."},
      {{"!MRCA='x' TaxonA='a' TaxonB='b' MinTime=5 Time=6"}, "Duplicate time specified."},
      {{"!MRCA='x' TaxonA='x' TaxonB='X'"}, "TaxonB refers to the same name as Taxon A. Both are X"},
      {{"!MRCA='x' MinTime=3"}, "No name for TaxonA was specified"},
      {{"!MRCA='x' TaxonA='a' TaxonB='b' Distribution=normal mean=3"},
       "invalid params for normal distribution - need mean and stddev"},
      {{"!MRCA='x' TaxonA='a' TaxonB='b' MinTime=abc"}, "Minimum time was not a valid number format.   Error on line#1"},
      {{"!MRCA='x' TaxonA='a' TaxonB='b' Distribution=gamma"}, "invalid density distribution: gamma"},
  };
  // Messages must match to the character, double spaces included. A failure prints the last line
  // of its case, the one at fault.
  for (const TCase& c : Cases) EXPECT_EQ(ReadError(c.Lines), c.Message) << c.Lines.back();
}

TEST(CalibrationText, ValuesAndCategories) {
  // The spaces around the first line and the lower-case maxtime are deliberate: neither may stop a
  // line from being read.
  const auto R = Read({"  !MRCA='x' TaxonA='a' TaxonB='b' MinTime=0 maxtime=5  ",
                       "!MRCA='y' TaxonA='a' TaxonB='c' minTime=1,000",
                       "!MRCA='z' TaxonA='a' TaxonB='d' Distribution=Log-Normal offset=5 mean=1 sd=0.5;",
                       "!MRCA='w' TaxonA='a' TaxonB='e' Distribution=exponential offset=5 mean=2",
                       "!Taxon='s1' sampleTime=2020-01-01;"});
  ASSERT_EQ(R.size(), 5u);
  // A minimum of 0 counts as no minimum, so MinTime=0 with maxtime=5 is a maximum only.
  EXPECT_EQ(R[0]->CalibrationCategory, ccMaxTimeOnly);
  EXPECT_EQ(R[1]->GetMinTime(), 1000);
  EXPECT_EQ(R[1]->CalibrationCategory, ccMinTimeOnly);
  EXPECT_EQ(R[2]->CalibrationCategory, ccDensityLogNormal);
  EXPECT_EQ(R[3]->CalibrationCategory, ccDensityExponential);
  // A density record leaves its explicit bounds at -1, so code that wants its interval has to ask
  // the density.
  EXPECT_EQ(R[3]->MinTime, -1);
  EXPECT_EQ(R[3]->MaxTime, -1);
  // The line gives a mean and no rate. The rate is its inverse: 1 / 2 = 0.5.
  EXPECT_DOUBLE_EQ(R[3]->GetCalibrationDensity()->Lambda, 0.5);
  // A calendar date becomes a year with a fraction: the day of the year over the days in that
  // year. January 1 is day 1, and 2020 is a leap year, hence 1/366.
  EXPECT_NEAR(static_cast<double>(R[4]->GetMinTime()), 2020 + 1.0 / 366, 1e-12);
}

TEST(CalibrationText, ABadLineAddsNothingToTheList) {
  TCalibrations List;
  ASSERT_TRUE(List.LoadFromList(TStringList({"!MRCA='x' TaxonA='a' TaxonB='b' MinTime=1"})));
  // The 'y' line is good and comes before the bad one, yet it must not stay in the list: a load
  // adds all its records or none.
  EXPECT_THROW(List.LoadFromList(TStringList({"!MRCA='y' TaxonA='a' TaxonB='c' MinTime=1", "!MRCA='z' Foo=1"})),
               EZovaError);
  EXPECT_EQ(List.Count(), 1);
  // Tip dates after divergence calibrations: the mix is refused by name.
  try {
    // The line is valid by itself. It is refused only because the list already holds a divergence
    // time.
    List.LoadFromList(TStringList({"!Taxon='a' Time=2000"}));
    ADD_FAILURE();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "Invalid calibrations - cannot mix tip dates with divergence times");
  }
  // A file that can't be opened is reported by the return value, not by an exception as bad lines
  // are.
  EXPECT_FALSE(List.LoadFromFile("/no/such/calibrations.txt"));
}

TEST(CalibrationText, SavingOnAFullDiskKeepsTheCalibrationsOnDisk) {
  test::TTempDir Dir;
  const std::string File = Dir / "calibrations.txt";
  TCalibrations Old;
  ASSERT_TRUE(Old.LoadFromList(TStringList({"!MRCA='x' TaxonA='a' TaxonB='b' MinTime=1 MaxTime=2;"})));
  ASSERT_TRUE(Old.SaveToFile(File));
  const std::string Before = LoadFileContents(File);
  // Far more than the disk will hold: once the old file was truncated first,
  // and 4,096 bytes of the new list were all that was left.
  std::vector<std::string> Lines;
  // Even the shortest of these lines has 55 characters, so the list needs over 110,000 bytes
  // against the 4,096 allowed.
  for (int32_t i = 0; i < 2000; ++i)
    Lines.push_back(fmt::format("!MRCA='n{0}' TaxonA='a{0}' TaxonB='b{0}' MinTime=1 MaxTime=2;", i));
  TCalibrations New;
  ASSERT_TRUE(New.LoadFromList(TStringList(Lines)));
  {
    // The limit lasts until the closing brace. The later save of the same list needs it gone.
    test::TFileSizeLimit Disk(4096);
    EXPECT_FALSE(New.SaveToFile(File));
  }
  EXPECT_EQ(LoadFileContents(File), Before);
  // The failed save must not leave a partial or temporary file beside the old one.
  EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"calibrations.txt"});
  TCalibrations Back;
  ASSERT_TRUE(Back.LoadFromFile(File));
  EXPECT_EQ(Back.Count(), 1);
  // The same list to the same path now succeeds, which shows that the limit alone made the first
  // save fail.
  ASSERT_TRUE(New.SaveToFile(File));
  TCalibrations All;
  ASSERT_TRUE(All.LoadFromFile(File));
  EXPECT_EQ(All.Count(), 2000);
}

TEST(CalibrationRecord, NamesNumbersAndTexts) {
  TCalibrationTime c;
  c.NodeA = "A";
  c.NodeB = "B";
  // With no CalibrationName set, the name is built from the two taxa.
  EXPECT_EQ(c.GetCalibrationName(), "A-B-split");
  EXPECT_EQ(c.GetNodeLabel(), "A-B");
  c.NodeA = std::string(60, 'a');
  c.NodeB = std::string(60, 'b');
  // Each long name is cut to 40 characters: its first 18, three dots and its last 19.
  EXPECT_EQ(c.GetCalibrationName(), std::string(18, 'a') + "..." + std::string(19, 'a') + "-" + std::string(18, 'b') +
                                        "..." + std::string(19, 'b') + "-split");
  c.MinTime = 10;
  c.MaxTime = 10.000000001;
  // The bounds differ by 1e-9, which eight decimals can't show, so they are written as a single
  // Time.
  EXPECT_EQ(c.TimeString(), " Time=10.00000000");
  c.MinTime = 0;
  c.MaxTime = 1234.5;
  // A bound of 0 is left out of the text, in line with the reader, which takes 0 as no bound.
  EXPECT_EQ(c.TimeString(), " MaxTime=1,234.50000000");
  // Node numbers with five taxa.
  c.NumTaxa = 5;
  // Number 7 is an internal node: NodeID 7 - 5 - 1 = 1. The engine's index is the number less one,
  // 6.
  c.SetNodeIdFromTreeViewFormId(7);
  EXPECT_EQ(c.NodeID, 1);
  EXPECT_EQ(c.GetVelocronTreeIndex(), 6);
  c.TreeViewFormNodeId = -1;
  // Number 2 is a taxon. Taxa follow the four internal nodes 0 to 3, so it becomes NodeID 4 + 1 =
  // 5, while its engine index is 2 - 1 = 1.
  c.SetNodeIdFromTreeViewFormId(2);
  EXPECT_EQ(c.NodeID, 5);
  EXPECT_EQ(c.GetVelocronTreeIndex(), 1);
  // -1 stands for no node and must come back as -1, not be shifted into a valid number.
  c.SetNodeId(-1);
  EXPECT_EQ(c.GetTreeViewFormIndex(), -1);
  // A density and explicit bounds exclude each other.
  c.SetCalibrationDensity(std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateNormalDist(100, 10)));
  EXPECT_EQ(c.CalibrationCategory, ccDensityNormal);
  EXPECT_THROW(c.SetMinTime(3), EZovaError);
  // Going back to explicit bounds drops the density. The minimum then reads 0, not the 3 that was
  // refused just above.
  c.SetCalibrationCategory(ccMinMaxTime);
  EXPECT_FALSE(c.IsStatisticalDensity());
  EXPECT_EQ(c.GetMinTime(), 0);
}

TEST(CalibrationRecord, FinalizingTenSamplesTakesTheEnds) {
  TCalibrationTime c;
  c.SetCalibrationDensity(std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateUniformDist(1, 20)));
  // The times run from 10 down to 1, so the samples are not in ascending order.
  for (int32_t i = 0; i < 10; ++i) c.SetSamplingDivTime(i, 10 - i);
  // Only the first ten replicates hold times; the arrays keep 10000 slots.
  TCalibrationTime d;
  d.SetCalibrationDensity(std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateUniformDist(1, 20)));
  // No time was set for this replicate, so it reads 0, which is not a sampled time.
  EXPECT_EQ(d.GetSamplingMinTime(5), 0);
  c.FinalizeCalibrationDensity();
  EXPECT_EQ(c.OrigMinTime, 1);
  // The original bounds are those of the uniform density, 1 and 20; the largest sample is only 10.
  EXPECT_EQ(c.OrigMaxTime, 20);
}

TEST(CalibrationList, ReplaceDuplicatesAndMarking) {
  TCalibrations L;
  L.NumTaxa = 4;
  // Three calibrations share node 1, with minimums 10, 11 and 12, so two of them count as
  // duplicates.
  for (int32_t k = 0; k < 3; ++k) {
    auto c = std::make_unique<TCalibrationTime>();
    c->SetNodeId(1);
    c->Index = k + 1;
    c->MinTime = 10 + k;
    c->NumTaxa = 4;
    L.Add(std::move(c));
  }
  EXPECT_EQ(L.NumDuplicates(), 2);
  TCalibrations Copy;
  // The work is done on copies, because the replace step below needs all three calibrations still
  // in L.
  Copy.Assign(L);
  EXPECT_EQ(Copy.CountAndUnselectDuplicates(), 2);
  // The first calibration of a node is the one that stays selected and valid.
  EXPECT_TRUE(Copy.GetCalibration(0)->IsSelected && Copy.GetCalibration(0)->IsValid);
  Copy.Assign(L);
  Copy.RemoveDuplicates();
  EXPECT_EQ(Copy.Count(), 1);
  // Replace: the held calibration of the node takes the new contents.
  L.InitFastNodeIdLookupList(L.NumNodes());
  auto New = std::make_unique<TCalibrationTime>();
  New->SetNodeId(1);
  New->MinTime = 99;
  // -1 says that nothing was appended, and the count stays at 3. The lookup by node has been built
  // before this call.
  EXPECT_EQ(L.Add(New, true), -1);
  EXPECT_EQ(L.Count(), 3);
  L.ClearFastNodeIdLookupList();
  // Rejected ids of both kinds: calibration 3 by its index, and the node at
  // engine index 3 (a taxon) - which must not be calibration 3.
  TCalibrations M;
  M.NumTaxa = 4;
  auto Tip = std::make_unique<TCalibrationTime>();
  Tip->NumTaxa = 4;
  Tip->SetNodeId(6);  // the taxon with engine index 3
  Tip->Index = 1;
  M.Add(std::move(Tip));
  auto Third = std::make_unique<TCalibrationTime>();
  Third->NumTaxa = 4;
  // NodeID 0 is an internal node, at engine index 4 with four taxa, so position 3 can't mean this
  // record; only its Index is 3.
  Third->SetNodeId(0);
  Third->Index = 3;
  M.Add(std::move(Third));
  std::string Msg;
  // Read as a position, 3 is the taxon with NodeID 6, since 6 - (4 - 1) = 3. The same number is
  // then passed as a calibration index and must hit the other record.
  M.MarkInvalidConstraints({3}, rikNodePosition, Msg);
  EXPECT_FALSE(M.GetCalibration(0)->IsValid);
  EXPECT_TRUE(M.GetCalibration(1)->IsValid);
  M.MarkInvalidConstraints({3}, rikCalibrationIndex, Msg);
  EXPECT_FALSE(M.GetCalibration(1)->IsValid);
}

TEST(CalibrationList, ArraysForTheEngine) {
  TCalibrations L;
  L.NumTaxa = 4;
  auto c = std::make_unique<TCalibrationTime>();
  c->NumTaxa = 4;
  c->SetNodeId(1);
  c->MaxTime = 7;
  L.Add(std::move(c));
  auto u = std::make_unique<TCalibrationTime>();
  u->NumTaxa = 4;
  u->SetNodeId(2);
  u->MinTime = 3;
  u->IsSelected = false;
  L.Add(std::move(u));
  TDivTimesArray Min, Max;
  L.PrepareDivTimeArrays(Min, Max, 4, false, nullptr, true);
  // A tree of 4 taxa has 2 x 4 - 1 = 7 nodes, and each has a slot.
  ASSERT_EQ(Min.size(), 7u);
  // With the last argument true the slots follow the engine's order, taxa first: NodeID 1 lands at
  // 1 + 4 = 5. With false, below, the slot is the NodeID itself.
  EXPECT_EQ(Max[5], 7);
  // A missing minimum is passed as 0.
  EXPECT_EQ(Min[5], 0);
  EXPECT_EQ(Min[6], 0);  // unselected
  L.PrepareDivTimeArrays(Min, Max, 4, false, nullptr, false);
  EXPECT_EQ(Max[1], 7);
  // Tip dates by name, whatever the order of the names.
  TCalibrations Tips;
  for (const auto& [Name, Time] : std::vector<std::pair<std::string, double>>{{"b", 2001}, {"c", 2003}, {"z", 1999}}) {
    auto t = std::make_unique<TCalibrationTime>(true);
    t->SetNodeName(Name);
    // A tip date is one point in time, so both bounds hold it.
    t->MinTime = t->MaxTime = Time;
    Tips.Add(std::move(t));
  }
  Tips.SetCalibrationsType(ctLeafNode);
  TDivTimesArray Times;
  Tips.PrepareSamplingTimeArray(Times, TStringList({"c", "a", "b"}));
  // The result follows the order of the names asked for: c, a, b. The undated a gets 0, and z,
  // which is not among the names, is left out.
  EXPECT_EQ(Times, (TDivTimesArray{2003, 0, 2001}));
  EXPECT_EQ(Tips.GetLatestSamplingTime(), 2003);
  // L holds divergence times, so asking it for a latest sampling date is an error, not a 0.
  EXPECT_THROW(L.GetLatestSamplingTime(), EZovaError);
}

TEST(CalibrationDensity, IntervalsAndDensitiesAgreeWithR) {
  std::istringstream S(ReadFixture("densities.txt"));
  std::string Line;
  int32_t Checked = 0;
  // Each line holds a kind, the parameters and, last, the value from R. At least one number is
  // needed, because v.back() is undefined on an empty vector.
  while (std::getline(S, Line)) {
    std::istringstream L(Line);
    std::string Kind;
    L >> Kind;
    std::vector<double> v;
    double x;
    while (L >> x) v.push_back(x);
    const double Expected = v.back();
    // A kind that none of the tests below knows leaves Got at 0, which then fails against any
    // expected value other than 0.
    double Got = 0;
    if (Kind == "normal_min") Got = TCalibrationDensity::CreateNormalDist(v[0], v[1]).MinTime();
    if (Kind == "normal_max") Got = TCalibrationDensity::CreateNormalDist(v[0], v[1]).MaxTime();
    if (Kind == "lognormal_min") Got = TCalibrationDensity::CreateLogNormalDist(v[0], v[1], v[2]).MinTime();
    if (Kind == "lognormal_max") Got = TCalibrationDensity::CreateLogNormalDist(v[0], v[1], v[2]).MaxTime();
    if (Kind == "exponential_min") Got = TCalibrationDensity::CreateExponentialDistUsingLambda(v[0], v[1]).MinTime();
    if (Kind == "exponential_max") Got = TCalibrationDensity::CreateExponentialDistUsingLambda(v[0], v[1]).MaxTime();
    if (Kind == "normal_pdf") Got = TCalibrationDensity::CreateNormalDist(v[0], v[1]).NormalPdf(v[2]);
    // The file gives the time itself, but the density function takes the distance above the
    // offset, so the offset v[0] is subtracted. The exponential below does the same.
    if (Kind == "lognormal_pdf")
      Got = TCalibrationDensity::CreateLogNormalDist(v[0], v[1], v[2]).LogNormalPdf(v[3] - v[0]);
    if (Kind == "exponential_pdf")
      Got = TCalibrationDensity::CreateExponentialDistUsingLambda(v[0], v[1]).ExponentialPdf(v[2] - v[0]);
    // The interval bounds are kept in single precision.
    EXPECT_NEAR(Got, Expected, 1e-6 * std::fabs(Expected)) << Line;
    ++Checked;
  }
  // Without this count an empty or shortened file would pass with nothing compared.
  EXPECT_EQ(Checked, 15);
  // The lower end would be 1 - 1.96 x 2 = -2.92. Times can't be negative, so it is cut to 0.
  EXPECT_EQ(TCalibrationDensity::CreateNormalDist(1, 2).MinTime(), 0);
}

TEST(CalibrationDensity, CurveDrawsAndRecords) {
  const auto Curve = TCalibrationDensity::CreateNormalDist(1, 0.25).XYValsForAreaChart();
  ASSERT_EQ(Curve.size(), 118u);
  // The interval's lower end is 1 - 1.959964 x 0.25 = 0.51, and the curve begins 0.1 before it.
  EXPECT_NEAR(Curve[0].X, 0.41, 1e-5);  // the interval's lower end is kept in single precision
  // Draws are continuous (not on a grid of thousandths) and refuse a zero rate.
  std::mt19937_64 Rng(54);
  for (const TCalibrationDensity& d : {TCalibrationDensity::CreateLogNormalDist(5, 0, 0.5),
                                       TCalibrationDensity::CreateExponentialDistUsingLambda(10, 0.5)}) {
    // Counting distinct values exposes a grid: draws rounded to thousandths would often repeat.
    std::set<double> Seen;
    for (int32_t i = 0; i < 2000; ++i) {
      long double a = 0, b = 0;
      d.GetSampleTimesFromDistribution(a, b, Rng);
      // The two times of a draw come as a pair, the lower one first.
      EXPECT_LE(a, b);
      Seen.insert(static_cast<double>(a));
    }
    // At most nine of the 2000 draws may repeat an earlier value.
    EXPECT_GT(Seen.size(), 1990u);
  }
  long double a = 0, b = 0;
  EXPECT_THROW(TCalibrationDensity::CreateExponentialDistUsingLambda(10, 0).GetSampleTimesFromDistribution(a, b, Rng),
               EZovaError);
  // A uniform density keeps its bounds through its session record.
  std::ostringstream Out;
  TCalibrationDensity::CreateUniformDist(3, 8).WriteToFile(Out);
  // The record's size is pinned, because a field added or dropped would shift whatever a reader
  // expects after it.
  EXPECT_EQ(Out.str().size(), 33u);
  std::istringstream In(Out.str());
  TCalibrationDensity Back;
  Back.LoadFromFile(In);
  EXPECT_EQ(Back.Distribution, cddUniform);
  EXPECT_EQ(Back.MinTime(), 3);
  EXPECT_EQ(Back.MaxTime(), 8);
  EXPECT_EQ(TCalibrationDensity::CreateExponentialDistUsingLambda(10, 0.5).AsCalibrationString(),
            "Distribution=exponential offset=10.00000000 lambda=0.50000000");
}

TEST(IntegerHistogram, UnitBinsAndCsv) {
  struct TCase {
    std::vector<long double> Values;
    std::vector<std::pair<int64_t, int64_t>> Bins;
  } Cases[] = {{{}, {{-1, 0}}},
               {{0.5, 1.0, 2.7}, {{0, 1}, {1, 1}, {2, 1}, {3, 0}}},
               {{-0.5, 0.5}, {{-1, 1}, {0, 1}, {1, 0}}}};
  for (const TCase& c : Cases) {
    // Values go to the bin of their floor: 2.7 to bin 2, and -0.5 to bin -1, where cutting toward
    // zero would give 0. One empty bin follows the highest, and no values at all give the single
    // bin -1 with frequency 0.
    const TBinArray Bins = TIntegerHistogram().GenerateHistogram(c.Values);
    ASSERT_EQ(Bins.size(), c.Bins.size());
    for (size_t i = 0; i < Bins.size(); ++i) {
      EXPECT_EQ(Bins[i].Bin, c.Bins[i].first);
      EXPECT_EQ(Bins[i].Frequency, c.Bins[i].second);
    }
  }
  EXPECT_EQ(TCsvHistogramWriter().GetStrings({{3, 2}, {4, 0}}), (std::vector<std::string>{"bin,frequency", "3,2", "4,0"}));
}

TEST(VelocronCalibrations, TheEngineAnchorsOnACalibrationList) {
  TLoadedTree T = LoadTree(ReadFixture("rtree_30.nwk"));
  TCalibrations L;
  L.NumTaxa = T.Names.Count();
  ASSERT_TRUE(L.LoadFromList(TStringList({"!MRCA='young' TaxonA='t19' TaxonB='t3' MinTime=30 MaxTime=35;",
                                          "!IngroupRoot MinTime=90 MaxTime=110;"})));
  for (int32_t i = 0; i < L.Count(); ++i) {
    TCalibrationTime& c = *L.GetCalibration(i);
    // The text holds taxon names only. The engine finds the node from taxon indices, so they must
    // be filled in before the run.
    c.NodeIDA = T.Names.IndexOf(c.NodeA);
    c.NodeIDB = T.Names.IndexOf(c.NodeB);
  }
  TVelocronComputer E;
  TStringList Table;
  auto Result = E.ComputeVelocronBLens(*T.Tree, &Table, T.Names, L, 20);
  ASSERT_TRUE(Result);
  // The NodeID is read after the run. The check below makes sure that it is the clade of exactly
  // t19 and t3, so the times compared are those of the right node.
  const int32_t Young = L.GetCalibration(0)->NodeID;
  EXPECT_EQ(CladeKey(E.GetNode(Young), T.Names), "t19,t3");
  // The slack of 1e-9 allows for rounding when a time sits right on a bound.
  EXPECT_GE(E.DivTime(Young), 30 - 1e-9);
  EXPECT_LE(E.DivTime(Young), 35 + 1e-9);
  // The ingroup root is the first child of the tree's root, not the root itself, and the
  // IngroupRoot bounds apply there.
  const int32_t Root = E.Root()->des1->index;
  EXPECT_GE(E.DivTime(Root), 90 - 1e-9);
  EXPECT_LE(E.DivTime(Root), 110 + 1e-9);
  // The calibration's name labels its node in the table.
  bool Labelled = false;
  // rfind with position 0 tests only the start of the row, so "young" further along would not
  // count.
  for (int32_t i = 0; i < Table.Count(); ++i) Labelled = Labelled || Table.Get(i).rfind("young", 0) == 0;
  EXPECT_TRUE(Labelled);
}

TEST(VelocronCalibrations, AReplicateTreeIsTimedLikeTheCalibratedRun) {
  TLoadedTree T = LoadTree(ReadFixture("rtree_30.nwk"));
  // Makes a new list for each run, so that what one run writes into its records, such as the
  // NodeID, can't help the next.
  auto List = [&](const std::string& Young) {
    auto L = std::make_unique<TCalibrations>();
    L->NumTaxa = T.Names.Count();
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a function that
    // returns a list can't do.
    EXPECT_TRUE(L->LoadFromList(TStringList({Young, "!IngroupRoot MinTime=90 MaxTime=110;"})));
    for (int32_t i = 0; i < L->Count(); ++i) {
      TCalibrationTime& c = *L->GetCalibration(i);
      c.NodeIDA = T.Names.IndexOf(c.NodeA);
      c.NodeIDB = T.Names.IndexOf(c.NodeB);
    }
    return L;
  };
  const std::string Young = "!MRCA='young' TaxonA='t19' TaxonB='t3' MinTime=30 MaxTime=35;";
  auto L1 = List(Young), L2 = List(Young);
  TVelocronComputer Calibrated, Replicate;
  ASSERT_TRUE(Calibrated.ComputeVelocronBLens(*T.Tree, nullptr, T.Names, *L1, 20));
  ASSERT_TRUE(Replicate.ComputeLbsDivTimes(*T.Tree, *L2));
  // The tolerance grows with the time: about 9.1e-8 for a node at 90, and never below 1e-9 near
  // the tips.
  for (int32_t i = 0; i < Calibrated.NumNodes(); ++i)
    EXPECT_NEAR(Replicate.DivTime(i), Calibrated.DivTime(i), 1e-9 * (1 + Calibrated.DivTime(i))) << i;
  const int32_t Young1 = L2->GetCalibration(0)->NodeID;
  EXPECT_GE(Replicate.DivTime(Young1), 30 - 1e-9);
  EXPECT_LE(Replicate.DivTime(Young1), 35 + 1e-9);
  // A taxon the replicate lacks, and bounds that contradict the root's.
  auto Missing = List(Young);
  // -1 is the index of a name that was not found, as for a taxon absent from the tree.
  Missing->GetCalibration(0)->NodeIDB = -1;
  // The young clade lies inside the ingroup, whose root is at most 110, so a minimum of 130 would
  // make a descendant older than its ancestor.
  auto Contradicting = List("!MRCA='young' TaxonA='t19' TaxonB='t3' MinTime=130 MaxTime=135;");
  const std::vector<std::pair<TCalibrations*, std::string>> Bad{
      {Missing.get(), "bad node id(-1) for calibration"},
      {Contradicting.get(), "Invalid divergence time constraints"}};
  for (const auto& [L, Message] : Bad) {
    // Each case gets a new engine, so a run stopped halfway leaves nothing behind for the next.
    TVelocronComputer E;
    try {
      E.ComputeLbsDivTimes(*T.Tree, *L);
      ADD_FAILURE() << Message;
    } catch (const EZovaError& e) {
      EXPECT_EQ(std::string(e.what()), Message);
    }
  }
}

}  // namespace
}  // namespace zova
