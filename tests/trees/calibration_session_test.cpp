/*
 * Checks the session form of calibration lists: the exact bytes written, what is read back, and
 * which damaged input is refused. RecordBytes() builds one record by hand for a given session
 * version; tests compare it with the writer's output or change bytes at computed offsets before
 * reading. The reader takes the version and the record count as arguments, so both must fit the
 * stream. Further tests use records made in memory to check node lookups and copying.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "common/errors.h"
#include "session_limit_values.h"
#include "trees/calibration_records.h"
#include "trees/session_bytes.h"

namespace zova {
namespace {

using test::TBytes;

// One record laid out as the session block states, for a session of Version.
std::string RecordBytes(int32_t Version, bool WithDensity) {
  // Fields are appended in file order, and later tests count byte offsets into the result, so
  // adding or moving a field here means updating those offsets too.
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
    // The flag is inverted: 0 announces that a density follows, 1 that none does.
    b.I(WithDensity ? 0 : 1);
    if (WithDensity) {
      // Order in the file: mean, lambda, standard deviation, offset, then the kind of
      // distribution.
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
  // The list header is the calibrations' type and two flag bytes, 6 bytes in all; it holds no
  // record count.
  TBytes header;
  header.I(0);
  header.B(1);
  header.B(0);
  // Comparing with hand-made bytes catches a layout change shared by writer and reader, which a
  // round trip alone would let through.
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
    // None of these streams starts with the 6 header bytes. The trailing X is a sentinel: finding
    // it next proves that the reader consumed exactly one record.
    std::istringstream in(RecordBytes(Version, true) + "X");
    TCalibrations back;
    back.ReadFromSessionFile(in, Version, 1);
    const TCalibrationTime& r = *back.GetCalibration(0);
    EXPECT_EQ(r.CalibrationCategory, ccNone) << Version;
    EXPECT_EQ(r.CalibrationDensity != nullptr, Version > 1001) << Version;
    // Version 606 stores no flags, so the record stays selected by default; the other two hold a
    // 0.
    EXPECT_EQ(r.IsSelected, Version <= 606) << Version;
    EXPECT_EQ(in.get(), 'X') << Version;
  }
}

TEST(CalibrationSessionTest, DamagedBlocksAreRefused) {
  TBytes badType;
  // The record that follows this type is intact, so the type alone must cause the refusal.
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
  // Flags 3, index 4, two times 16, node and two taxa 12, needs-MRCA 1, taxa and Tree Explorer
  // node 8: the length starts at byte 44.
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
  // 30 bytes are the 6-byte header and 24 bytes of the record, so the data ends one byte into the
  // node number at offset 23.
  std::istringstream shortIn(std::string(longText.s + rec).substr(0, 30));
  TCalibrations back;
  EXPECT_THROW(back.ReadFromSessionFile(shortIn, 1210, 1), EFileError);
  // The stream holds one record but 1000 are asked for, so reading must fail at the end of the
  // data.
  std::istringstream many(longText.s + rec);
  EXPECT_THROW(back.ReadFromSessionFile(many, 1210, 1000), EFileError);
}

TEST(CalibrationSessionTest, NodeNumbersNoTreeHasAreRefusedWhenRead) {
  // Where the numbers sit in RecordBytes(1210, ...), a record for 5 taxa.
  constexpr size_t NodeAt = 3 + 4 + 16, TaxonAAt = NodeAt + 4, TaxonBAt = NodeAt + 8, NumTaxaAt = NodeAt + 13,
                   ExplorerNodeAt = NumTaxaAt + 4;
  struct TCase {
    const char* Name;
    size_t At;
    int32_t Value;
    const char* Message;  // empty: accepted
  };
  // A tree of 5 taxa has 2 * 5 - 1 = 9 nodes. Calibration nodes count from 0, so 8 is the last and
  // -1 means none yet; Tree Explorer nodes count from 1, so 9 is the last and 0 is refused.
  const TCase Cases[] = {
      // These overflowed int when the node was looked up or its bounds were placed.
      {"taxa INT32_MAX", NumTaxaAt, INT32_MAX, "calibration for 2147483647 taxa"},
      {"taxa negative", NumTaxaAt, -3, "calibration for -3 taxa"},
      {"node INT32_MAX", NodeAt, INT32_MAX, "calibration node 2147483647 is not a node of a tree of 5 taxa"},
      {"node INT32_MIN", NodeAt, INT32_MIN, "calibration node -2147483648"},
      {"node past the last", NodeAt, 9, "calibration node 9 is not a node of a tree of 5 taxa"},
      {"taxon A past the last", TaxonAAt, 9, "calibration taxon 9"},
      {"taxon B negative", TaxonBAt, -7, "calibration taxon -7"},
      {"Tree Explorer node 0", ExplorerNodeAt, 0, "calibration Tree Explorer node 0"},
      {"Tree Explorer node past the last", ExplorerNodeAt, 10, "calibration Tree Explorer node 10"},
      {"last node", NodeAt, 8, ""},
      {"last Tree Explorer node", ExplorerNodeAt, 9, ""},
      {"no node yet", NodeAt, -1, ""},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TBytes head, value;
    head.I(0), head.B(0), head.B(0);
    value.I(c.Value);
    std::string rec = RecordBytes(1210, false);
    rec.replace(c.At, 4, value.s);
    std::istringstream in(head.s + rec);
    TCalibrations back;
    try {
      back.ReadFromSessionFile(in, 1210, 1);
      EXPECT_STREQ(c.Message, "") << "accepted";
      EXPECT_EQ(back.Count(), 1);
    } catch (const EFileError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("Damaged session data: ") + c.Message), std::string::npos)
          << e.what();
      // An empty message would match any damage report in the check above, so a wrongly refused
      // case has to be caught here.
      EXPECT_NE(std::string(c.Message), "") << e.what();
      EXPECT_EQ(back.Count(), 0);
    }
  }
}

TEST(CalibrationSessionTest, NumbersNoTreeHasNameNoNodeAndPlaceNoBound) {
  // Records made in memory (not read) with such numbers: no overflow, no node.
  const std::pair<int32_t, int32_t> Cases[] = {{INT32_MAX, 5}, {INT32_MIN, 5}, {5, INT32_MIN}};
  for (const auto& [taxa, node] : Cases) {
    TCalibrations list;
    auto c = std::make_unique<TCalibrationTime>(false);
    c->NumTaxa = taxa;
    c->NodeID = node;
    c->MinTime = 1;
    c->MaxTime = 2;
    // The list takes over the record, so a plain pointer is kept for the checks; it is valid while
    // the list holds the record.
    const TCalibrationTime* p = c.get();
    list.Add(std::move(c));
    EXPECT_LT(p->GetVelocronTreeIndex(), 0) << taxa << " " << node;
    EXPECT_EQ(p->GetTreeViewFormIndex(), -1) << taxa << " " << node;
    TDivTimesArray mins, maxs;
    // Without a usable node there is no array slot for the times, so the call must throw.
    EXPECT_THROW(list.PrepareDivTimeArrays(mins, maxs, 5, false, nullptr, true), EZovaError);
  }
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
  // The cast gives null unless Assign made an object of the group class, so a copy into a plain
  // TCalibrationTime would fail here.
  auto* cg = dynamic_cast<TGroupCalibrationTime*>(copy.GetCalibration(0));
  ASSERT_NE(cg, nullptr);
  EXPECT_EQ(cg->TaxaNames(), (std::vector<std::string>{"A", "B"}));
  // The test did not set this name; it is built from the two taxa.
  EXPECT_EQ(copy.GetCalibration(0)->CalibrationName, "A-B-split");
  EXPECT_EQ(copy.GetCalibration(0)->MaxTime, 3);
  EXPECT_NE(dynamic_cast<TIngroupRootCalibration*>(copy.GetCalibration(1)), nullptr);
  EXPECT_TRUE(copy.IsBLensOnly);

  TCalibrations tips;
  auto t = std::make_unique<TCalibrationTime>(true);
  // A tip date concerns one taxon at one time, so both taxa and both bounds are equal.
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
  // The record layout has no field for a group's taxa, so the class is checked for the ingroup
  // root alone.
  EXPECT_NE(dynamic_cast<TIngroupRootCalibration*>(back.GetCalibration(1)), nullptr);
  EXPECT_EQ(back.GetCalibration(1)->GetMinTime(), 5);
}

// The limits of each field's type at every offset of a calibration block
// with a density: refused naming the field, or read with times and density
// parameters that are numbers (the estimate starts from them).
TEST(CalibrationSessionTest, EveryFieldAtTheLimitsOfItsTypeIsRefusedOrANumber) {
  TBytes head;
  head.I(0);  // calibrations of internal nodes
  head.B(1);
  head.B(0);
  const std::string good = head.s + RecordBytes(1210, true);
  int read = 0;
  int refused = 0;
  // The callback gets an altered copy of the block, with the offset and the value put there.
  test::SweepLimitValues(good, 0, 1, [&](const std::string& Bytes, size_t At, const test::TLimitValue& V) {
    std::istringstream in(Bytes);
    TCalibrations back;
    try {
      back.ReadFromSessionFile(in, 1210, 1);
    } catch (const EFileError&) {
      ++refused;
      EXPECT_EQ(back.Count(), 0);
      return;
    }
    ++read;
    const TCalibrationTime& c = *back.GetCalibration(0);
    EXPECT_TRUE(std::isfinite(c.MinTime) && std::isfinite(c.MaxTime)) << V.Name << " at " << At;
    // May be null, since the sweep can also change the flag that announces a density.
    if (const TCalibrationDensity* d = c.CalibrationDensity.get())
      for (const double x : {d->Mean, d->StdDev, d->Lambda, d->Offset, d->LowerBound, d->UpperBound})
        EXPECT_TRUE(std::isfinite(x)) << V.Name << " at " << At;
  });
  // Without these counts the test would pass if the sweep made no call or if the reader refused
  // everything.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace zova
