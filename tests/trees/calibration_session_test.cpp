#include <gtest/gtest.h>

#include <bit>
#include <sstream>

#include "common/errors.h"
#include "trees/calibration_records.h"
#include "trees/session_bytes.h"

namespace zova {
namespace {

using test::TBytes;

// One record laid out as the session block states, for a session of Version.
std::string RecordBytes(int32_t Version, bool WithDensity) {
  TBytes b;
  if (Version > 1005) b.B(0);  // tip date
  if (Version > 606) {
    b.B(1);  // valid
    b.B(0);  // selected
  }
  b.I(3);      // index
  b.D(10.5);   // minimum
  b.D(20.25);  // maximum
  b.I(1);      // node
  b.I(0);      // taxon A
  b.I(4);      // taxon B
  b.B(1);      // needs MRCA
  b.I(5);      // taxa
  b.I(7);      // Tree Explorer node
  b.S("A-E");
  b.S("root");
  b.S("A");
  b.S("E");
  b.S("cal1");
  if (Version > 1001) {
    b.I(WithDensity ? 0 : 1);
    if (WithDensity) {
      b.D(15);
      b.D(0);
      b.D(2);
      b.D(1);
      b.B(cddNormal);
    }
  }
  if (Version > 1003) b.B(ccDensityNormal);
  return b.s;
}

TEST(CalibrationSessionTest, RecordLayoutAndRoundTrip) {
  TCalibrations list;
  auto c = std::make_unique<TCalibrationTime>(false);
  c->IsSelected = false;
  c->Index = 3;
  c->MinTime = 10.5;
  c->MaxTime = 20.25;
  c->NodeID = 1;
  c->NodeIDA = 0;
  c->NodeIDB = 4;
  c->NeedsMRCA = true;
  c->NumTaxa = 5;
  c->TreeViewFormNodeId = 7;
  c->NodeA = "A";
  c->NodeB = "E";
  c->SetNodeName("root");
  c->CalibrationName = "cal1";
  c->CalibrationDensity = std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateNormalDist(15, 2));
  c->CalibrationDensity->Lambda = 0;
  c->CalibrationDensity->Offset = 1;
  c->CalibrationCategory = ccDensityNormal;
  list.Add(std::move(c));
  list.IsValidated = true;
  std::ostringstream out;
  list.WriteToSessionFile(out);
  TBytes header;
  header.I(0);
  header.B(1);
  header.B(0);
  EXPECT_EQ(out.str(), header.s + RecordBytes(1210, true));

  std::istringstream in(out.str());
  TCalibrations back;
  back.ReadFromSessionFile(in, 1210, 1);
  ASSERT_EQ(back.Count(), 1);
  const TCalibrationTime& r = *back.GetCalibration(0);
  EXPECT_EQ(r.GetMrcaName(), "A-E");
  EXPECT_EQ(r.GetNodeName(), "root");
  EXPECT_EQ(r.MaxTime, 20.25);
  EXPECT_EQ(r.TreeViewFormNodeId, 7);
  EXPECT_FALSE(r.IsSelected);
  ASSERT_NE(r.CalibrationDensity, nullptr);
  EXPECT_EQ(r.CalibrationDensity->StdDev, 2);
  EXPECT_EQ(r.CalibrationCategory, ccDensityNormal);
  EXPECT_TRUE(back.IsValidated);
  EXPECT_TRUE(back.GetUsesCalibrationDensities());
}

TEST(CalibrationSessionTest, OlderSessionsHoldFewerFields) {
  // 1003: a density but no category byte; 1001: neither; 606: no list header, no flags.
  for (int32_t Version : {1003, 1001, 606}) {
    std::istringstream in(RecordBytes(Version, true) + "X");
    TCalibrations back;
    back.ReadFromSessionFile(in, Version, 1);
    const TCalibrationTime& r = *back.GetCalibration(0);
    EXPECT_EQ(r.CalibrationCategory, ccNone) << Version;
    EXPECT_EQ(r.CalibrationDensity != nullptr, Version > 1001) << Version;
    EXPECT_EQ(r.IsSelected, Version <= 606) << Version;
    EXPECT_EQ(in.get(), 'X') << Version;
  }
}

TEST(CalibrationSessionTest, DamagedBlocksAreRefused) {
  TBytes badType;
  badType.I(2);
  badType.B(0);
  badType.B(0);
  TBytes longText;
  longText.I(0);
  longText.B(0);
  longText.B(0);
  const std::string rec = RecordBytes(1210, false);
  // Replace the length of the MRCA name by 5000.
  std::string bad = rec;
  const size_t at = 3 + 4 + 16 + 12 + 1 + 8;
  TBytes len;
  len.I(5000);
  bad.replace(at, 4, len.s);
  const std::pair<std::string, std::string> Cases[] = {
      {badType.s + rec, "Application Error: invalid calibrations type"},
      {longText.s + bad, "Application Error: invalid number of characters(5000) when loading calibration times"},
  };
  for (const auto& [bytes, message] : Cases) {
    std::istringstream in(bytes);
    TCalibrations back;
    try {
      back.ReadFromSessionFile(in, 1210, 1);
      ADD_FAILURE() << message;
    } catch (const EFileError& e) {
      EXPECT_EQ(e.what(), message);
    }
    EXPECT_EQ(back.Count(), 0);
  }
  std::istringstream shortIn(std::string(longText.s + rec).substr(0, 30));
  TCalibrations back;
  EXPECT_THROW(back.ReadFromSessionFile(shortIn, 1210, 1), EFileError);
  std::istringstream many(longText.s + rec);
  EXPECT_THROW(back.ReadFromSessionFile(many, 1210, 1000), EFileError);
}

TEST(CalibrationSessionTest, CopiesAndRestoredRecordsKeepTheirKind) {
  // A copied list and a list read back from a session keep tip dates on
  // their leaves and the ingroup root as such; a copy keeps a group too.
  TCalibrations list;
  auto g = std::make_unique<TGroupCalibrationTime>(std::vector<std::string>{"A", "B"});
  g->NodeA = "A";
  g->NodeB = "B";
  g->MaxTime = 3;
  list.Add(std::move(g));
  auto r = std::make_unique<TIngroupRootCalibration>();
  r->MinTime = 5;
  r->MaxTime = 9;
  list.Add(std::move(r));
  list.CalibrationsType = ctInternalNode;
  list.IsBLensOnly = true;
  TCalibrations copy;
  copy.Assign(list);
  ASSERT_EQ(copy.Count(), 2);
  auto* cg = dynamic_cast<TGroupCalibrationTime*>(copy.GetCalibration(0));
  ASSERT_NE(cg, nullptr);
  EXPECT_EQ(cg->TaxaNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(copy.GetCalibration(0)->CalibrationName, "A-B-split");
  EXPECT_EQ(copy.GetCalibration(0)->MaxTime, 3);
  EXPECT_NE(dynamic_cast<TIngroupRootCalibration*>(copy.GetCalibration(1)), nullptr);
  EXPECT_TRUE(copy.IsBLensOnly);

  TCalibrations tips;
  auto t = std::make_unique<TCalibrationTime>(true);
  t->NodeA = t->NodeB = "A";
  t->SetNodeName("A");
  t->MinTime = t->MaxTime = 2010.5;
  tips.Add(std::move(t));
  tips.CalibrationsType = ctLeafNode;
  for (TCalibrations* l : {&list, &tips}) {
    std::ostringstream out;
    l->WriteToSessionFile(out);
    std::istringstream in(out.str());
    TCalibrations back;
    back.ReadFromSessionFile(in, 1210, l->Count());
    ASSERT_EQ(back.Count(), l->Count());
    for (int32_t i = 0; i < l->Count(); ++i) {
      EXPECT_EQ(back.GetCalibration(i)->CalibrationTarget, l->GetCalibration(i)->CalibrationTarget) << i;
      EXPECT_EQ(back.GetCalibration(i)->IsSamplingTime(), l->GetCalibration(i)->IsSamplingTime()) << i;
    }
  }
  std::ostringstream out;
  list.WriteToSessionFile(out);
  std::istringstream in(out.str());
  TCalibrations back;
  back.ReadFromSessionFile(in, 1210, 2);
  EXPECT_NE(dynamic_cast<TIngroupRootCalibration*>(back.GetCalibration(1)), nullptr);
  EXPECT_EQ(back.GetCalibration(1)->GetMinTime(), 5);
}

}  // namespace
}  // namespace zova
