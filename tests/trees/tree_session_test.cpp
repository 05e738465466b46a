/*
 * Writes tree lists to their binary session record, reads them back and compares field by field.
 * FullTree and FullList supply data with the optional parts filled, Written turns a list into
 * bytes, and TBytes assembles expected or older records by hand. Because the record has no field
 * names, a reader that takes one field too many or too few misreads what follows, so several tests
 * check the exact size or final stream position. The remaining tests cut or patch the bytes and
 * expect an error with no trees left in the list.
 */
#include "trees/tree_session.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <sstream>

#include "common/errors.h"
#include "platform/recording_dialogs.h"
#include "trees/session_bytes.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using test::TBytes;

// A 4-taxon tree with every optional part, values derived from Seed.
std::unique_ptr<TTreeData> FullTree(double Seed, bool BLen, bool SE) {
  // Four tips give nodes 0 to 3, internal nodes 4=(0,1) and 5=(2,3), and root 6=(4,5). The root
  // has no branch, which leaves six branches, 0 to 5.
  auto t = std::make_unique<TTreeData>(4, BLen, SE, true);
  t->SetNode(0, 0, 1);
  t->SetNode(1, 2, 3);
  t->SetNode(2, 4, 5);
  t->Freq = Seed;
  // The three numbers differ, so a reader that swaps them is caught: Seed 1 gives Freq 1, Value
  // 1.25 and Value2 -1.
  t->Value = Seed + 0.25;
  t->Value2 = -Seed;
  for (int32_t k = 0; k < 6; ++k) {
    if (BLen) t->SetBLen(k, Seed * 0.1 + k);
    if (SE) t->SetSE(k, Seed * 0.01 + k);
    t->SetStats(k, 10 * k + Seed);
  }
  t->SetIsStatsStdDev(true);
  t->SetHasMeanBcl(true);
  for (int32_t k = 0; k < 6; ++k) {
    t->SetStatsStdDev(k, 0.5 * k);
    t->SetMeanBcl(k, 90 - k);
  }
  for (int32_t i = 0; i < 3; ++i) t->SetDataCoverage(i, 0.1 * (i + 1));
  // Event flags cover all seven nodes and outgroup flags only the four tips. Setting one entry in
  // each shows a shift by a single position.
  t->SetIsGeneDupEvent(4, true);
  t->SetIsSpeciationEvent(5, true);
  t->SetIsOutgroupMember(3, true);
  return t;
}

std::unique_ptr<TTreeList> FullList() {
  auto L = std::make_unique<TTreeList>();
  for (int i = 0; i < 4; ++i) L->SetOTUName(i, "taxon " + std::to_string(i));
  L->Information().Add("Method=Maximum Likelihood");
  // Quotes and a comma inside a line test the quoting of the information text, which is stored as
  // one comma-separated string.
  L->Information().Add("Note=a \"quoted\", comma");
  L->FreqName = "Freq";
  L->ValueName = "Log L";
  L->Value2Name = "";
  L->StatsName = "Bootstrap";
  L->Add(FullTree(1.0, true, true));
  L->Add(FullTree(2.0, true, true));
  L->SetMaxStats(100);
  L->SetIsRooted(true);
  L->SetSpeciesName(0, "Homo sapiens");
  // Index 1 is skipped on purpose: the list then holds three species entries for four taxa, the
  // middle one empty, and both facts must survive the round trip.
  L->SetSpeciesName(2, "Pan troglodytes");
  return L;
}

void ExpectSameTree(const TTreeData& a, const TTreeData& b) {
  // A fatal assertion leaves only this helper, not the calling test. It keeps the loops below from
  // indexing trees of different sizes.
  ASSERT_EQ(a.NoOfOTUs(), b.NoOfOTUs());
  // Doubles are stored in binary, so exact equality is expected rather than a tolerance.
  EXPECT_EQ(a.Freq, b.Freq);
  EXPECT_EQ(a.Value, b.Value);
  EXPECT_EQ(a.Value2, b.Value2);
  for (int32_t i = 0; i < a.NoOfOTUs() - 1; ++i) {
    EXPECT_EQ(a.GetNode(i).des1, b.GetNode(i).des1);
    EXPECT_EQ(a.GetNode(i).des2, b.GetNode(i).des2);
    EXPECT_EQ(a.GetDataCoverage(i), b.GetDataCoverage(i));
  }
  EXPECT_EQ(a.isBLen(), b.isBLen());
  EXPECT_EQ(a.isSE(), b.isSE());
  EXPECT_EQ(a.isStatsStdDev(), b.isStatsStdDev());
  EXPECT_EQ(a.HasMeanBcl(), b.HasMeanBcl());
  for (int32_t k = 0; k < a.NumBranches(); ++k) {
    EXPECT_EQ(a.GetBLen(k), b.GetBLen(k));
    EXPECT_EQ(a.GetSE(k), b.GetSE(k));
    EXPECT_EQ(a.GetStats(k), b.GetStats(k));
    EXPECT_EQ(a.GetStatsStdDev(k), b.GetStatsStdDev(k));
    EXPECT_EQ(a.GetMeanBcl(k), b.GetMeanBcl(k));
  }
  EXPECT_EQ(a.GeneDupEvents(), b.GeneDupEvents());
  EXPECT_EQ(a.SpeciationEvents(), b.SpeciationEvents());
  EXPECT_EQ(a.OutgroupFlags(), b.OutgroupFlags());
}

std::string Written(const TTreeList& L) {
  std::ostringstream Out;
  L.WriteToFile(Out);
  return Out.str();
}

TEST(TreeSessionTest, CurrentVersionRoundTrip) {
  auto L = FullList();
  const std::string Bytes = Written(*L);
  std::istringstream In(Bytes);
  TTreeList R;
  R.ReadFromFile(In, TreeSessionVersion);
  // A failed stream would give -1 here, so this also shows that reading ended without an error.
  EXPECT_EQ(In.tellg(), static_cast<std::streampos>(Bytes.size()));  // positioned just after the record
  ASSERT_EQ(R.NoOfTrees(), 2);
  ExpectSameTree(*R.Items(0), *L->Items(0));
  ExpectSameTree(*R.Items(1), *L->Items(1));
  EXPECT_EQ(R.OTUNameList().Count(), 4);
  EXPECT_EQ(R.GetOTUName(3), "taxon 3");
  EXPECT_TRUE(R.Information().Equals(L->Information()));
  EXPECT_EQ(R.FreqName, "Freq");
  EXPECT_EQ(R.ValueName, "Log L");
  EXPECT_EQ(R.Value2Name, "");
  EXPECT_EQ(R.StatsName, "Bootstrap");
  EXPECT_TRUE(R.isRooted());
  EXPECT_TRUE(R.isStats());
  EXPECT_EQ(R.MaxStats(), 100);
  // Three species entries, the middle one empty.
  ASSERT_TRUE(R.HasSpeciesNames());
  ASSERT_EQ(R.SpeciesNamesList()->Count(), 3);
  EXPECT_EQ(R.SpeciesName(0), "Homo sapiens");
  EXPECT_EQ(R.SpeciesName(1), "");
  EXPECT_EQ(R.SpeciesName(2), "Pan troglodytes");
  // Writing what was read gives the same bytes.
  EXPECT_EQ(Written(R), Bytes);
}

TEST(TreeSessionTest, ListWithoutTreesKeepsItsNames) {
  TTreeList L;
  L.SetOTUName(0, "a");
  L.SetOTUName(1, "b");
  L.SetOTUName(2, "c");
  const std::string Bytes = Written(L);
  // T = 0 then n = 3 after the flags and MaxStats.
  TBytes Head;
  Head.I(0);
  Head.I(0);
  Head.I(0);
  for (int k = 0; k < 4; ++k) Head.I(0);
  // Each empty name is stored as its length alone, a zero int32 with no text after it.
  for (int k = 0; k < 4; ++k) Head.I(0);
  Head.I(0);
  Head.D(-1.0);
  Head.I(0);
  // With no tree to ask, the taxon count comes from the three names, which follow directly after
  // this prefix.
  Head.I(3);
  EXPECT_EQ(Bytes.substr(0, Head.s.size()), Head.s);
  std::istringstream In(Bytes);
  TTreeList R;
  R.ReadFromFile(In, TreeSessionVersion);
  EXPECT_EQ(R.NoOfTrees(), 0);
  ASSERT_EQ(R.OTUNameList().Count(), 3);
  EXPECT_EQ(R.GetOTUName(2), "c");
}

TEST(TreeSessionTest, TreeRecordLayout) {
  // No branch lengths: field 5 is 0 and field 6 is absent.
  TTreeData t(3, false, false, true);
  t.SetNode(0, 0, 1);
  t.SetNode(1, 3, 2);
  std::ostringstream Out;
  t.WriteToFile(Out);
  const std::string b = Out.str();
  // Three doubles (Freq, Value, Value2) take 24 bytes, and each of the two internal nodes takes
  // two int32 child indexes, which puts the first flag at offset 40.
  const size_t AfterNodes = 24 + 2 * 8;
  EXPECT_EQ(b[AfterNodes], 0);      // isBLen
  EXPECT_EQ(b[AfterNodes + 1], 0);  // isSE
  // Stats 4 doubles, coverage 2, events 5 pairs, outgroup 3, two flags.
  EXPECT_EQ(b.size(), AfterNodes + 2 + 4 * 8 + 4 + 2 * 8 + 4 + 10 + 4 + 3 + 2);

  // Support standard deviations without mean confidence levels: 1, doubles, 0.
  t.SetIsStatsStdDev(true);
  t.SetStatsStdDev(0, 2.5);
  std::ostringstream Out2;
  t.WriteToFile(Out2);
  const std::string c = Out2.str();
  TBytes Tail;
  Tail.B(true);
  Tail.D(2.5);
  for (int k = 1; k < 4; ++k) Tail.D(0.0);
  Tail.B(false);
  EXPECT_EQ(c.substr(c.size() - Tail.s.size()), Tail.s);
}

// Older layouts, written by hand, are read with their version.
struct TVersionCase {
  int32_t Version;
};

// Builds the record as version V laid it out. Species names need a version above 603, coverage and
// events above 605, outgroup flags above 700, a tree's own length and error flags above 1201,
// support deviations above 1206, and mean confidence levels 1209 or later. The counts 3, 4, 6 and
// 7 are fixed in the code, so the trees passed in must have four taxa.
std::string OldListRecord(int32_t V, const std::vector<std::unique_ptr<TTreeData>>& Trees, bool ListBLen, bool ListSE) {
  TBytes b;
  b.I(0);
  b.I(0);
  b.S("A=1");
  for (int k = 0; k < 4; ++k) b.I(0);
  b.S("F");
  b.S("V");
  b.S("V2");
  b.S("S");
  b.I((ListBLen ? 1 : 0) | (ListSE ? 2 : 0) | 4);
  b.D(50.0);
  b.I(static_cast<int32_t>(Trees.size()));
  b.I(4);
  for (int i = 0; i < 4; ++i) b.S("t" + std::to_string(i));
  for (const auto& t : Trees) {
    b.D(t->Freq);
    b.D(t->Value);
    b.D(t->Value2);
    for (int i = 0; i < 3; ++i) {
      b.I(t->GetNode(i).des1);
      b.I(t->GetNode(i).des2);
    }
    if (V > 1201) b.B(t->isBLen());
    // Up to version 1201 a tree has no presence flag of its own and the list flags decide. Every
    // tree must then agree with ListBLen and ListSE, or the doubles written would not match what
    // the flags announce.
    if (V > 1201 ? t->isBLen() : ListBLen)
      for (int k = 0; k < 6; ++k) b.D(t->GetBLen(k));
    if (V > 1201) b.B(t->isSE());
    if (V > 1201 ? t->isSE() : ListSE)
      for (int k = 0; k < 6; ++k) b.D(t->GetSE(k));
    for (int k = 0; k < 6; ++k) b.D(t->GetStats(k));  // present: created with support values
    if (V > 605) {
      b.I(3);
      for (int i = 0; i < 3; ++i) b.D(t->GetDataCoverage(i));
      b.I(7);
      for (int k = 0; k < 7; ++k) {
        b.B(t->IsGeneDupEvent(k));
        b.B(t->IsSpeciationEvent(k));
      }
    }
    if (V > 700) {
      b.I(4);
      for (int k = 0; k < 4; ++k) b.B(t->IsOutgroupMember(k));
    }
    if (V > 1206) {
      b.B(true);
      for (int k = 0; k < 6; ++k) b.D(t->GetStatsStdDev(k));
    }
    if (V >= 1209) {
      b.B(true);
      for (int k = 0; k < 6; ++k) b.D(t->GetMeanBcl(k));
    }
  }
  if (V > 603) {
    b.I(2);
    b.S("sp a");
    b.S("");
  }
  return b.s;
}

class OldVersions : public ::testing::TestWithParam<int32_t> {};

TEST_P(OldVersions, ReadsEveryFieldItsVersionHolds) {
  const int32_t V = GetParam();
  std::vector<std::unique_ptr<TTreeData>> Trees;
  Trees.push_back(FullTree(1.0, true, false));
  Trees.push_back(FullTree(3.0, true, false));
  const std::string Bytes = OldListRecord(V, Trees, true, false);
  std::istringstream In(Bytes);
  TTreeList R;
  R.ReadFromFile(In, V);
  // A field read or skipped for the wrong version moves the end position, even where the values
  // happen to look right.
  EXPECT_EQ(In.tellg(), static_cast<std::streampos>(Bytes.size())) << "version " << V;
  ASSERT_EQ(R.NoOfTrees(), 2);
  EXPECT_EQ(R.GetOTUName(1), "t1");
  EXPECT_EQ(R.StatsName, "S");
  EXPECT_EQ(R.MaxStats(), 50.0);
  for (int i = 0; i < 2; ++i) {
    const TTreeData& t = *R.Items(i);
    const TTreeData& w = *Trees[static_cast<size_t>(i)];
    EXPECT_EQ(t.Freq, w.Freq);
    EXPECT_EQ(t.GetNode(2).des2, w.GetNode(2).des2);
    EXPECT_TRUE(t.isBLen());
    EXPECT_FALSE(t.isSE());
    EXPECT_EQ(t.GetBLen(5), w.GetBLen(5));
    EXPECT_EQ(t.GetStats(4), w.GetStats(4));
    // Fields a version does not hold come back as zero or false. FullTree sets event 4 and
    // outgroup tip 3, so the flags below are true exactly when the version stores them.
    EXPECT_EQ(t.GetDataCoverage(2), V > 605 ? w.GetDataCoverage(2) : 0.0);
    EXPECT_EQ(t.IsGeneDupEvent(4), V > 605);
    EXPECT_EQ(t.IsOutgroupMember(3), V > 700);
    EXPECT_EQ(t.isStatsStdDev(), V > 1206);
    EXPECT_EQ(t.HasMeanBcl(), V >= 1209);
    if (V >= 1209) {
      EXPECT_EQ(t.GetMeanBcl(2), w.GetMeanBcl(2));
    }
  }
  EXPECT_EQ(R.HasSpeciesNames(), V > 603);
  if (V > 603) {
    EXPECT_EQ(R.SpeciesNamesList()->Count(), 2);
    EXPECT_EQ(R.SpeciesName(0), "sp a");
  }
}

// The values sit on both sides of each layout change: 603/604, 605/606, 700/701, 1201/1202,
// 1206/1207 and 1208/1209.
INSTANTIATE_TEST_SUITE_P(TreeSession, OldVersions,
                         ::testing::Values(401, 603, 604, 605, 606, 700, 701, 1201, 1202, 1206, 1207, 1208, 1209,
                                           1210));

TEST(TreeSessionTest, Version1201TakesPresenceFromTheListFlags) {
  std::vector<std::unique_ptr<TTreeData>> Trees;
  Trees.push_back(FullTree(1.0, true, true));
  const std::string Bytes = OldListRecord(1201, Trees, true, true);
  std::istringstream In(Bytes);
  TTreeList R;
  R.ReadFromFile(In, 1201);
  ASSERT_EQ(R.NoOfTrees(), 1);
  EXPECT_TRUE(R.Items(0)->isSE());
  EXPECT_EQ(R.Items(0)->GetSE(3), Trees[0]->GetSE(3));
}

TEST(TreeSessionTest, TruncatedRecordsGiveAClearError) {
  // Must be in place before the first read, because a failure in the species names is reported
  // through a dialog and not by an exception.
  TScopedRecordingDialogs Dialogs;
  auto L = FullList();
  const std::string Bytes = Written(*L);
  // Where the species-name record starts: 4 + 2 entries of lengths 12 and 0 and 15.
  const size_t Species = Bytes.size() - (4 + 4 + 12 + 4 + 0 + 4 + 15);
  for (size_t Cut = 0; Cut < Bytes.size(); ++Cut) {
    std::istringstream In(Bytes.substr(0, Cut));
    TTreeList R;
    R.SetOTUName(0, "kept?");
    if (Cut < Species) {
      EXPECT_THROW(R.ReadFromFile(In, TreeSessionVersion), EZovaError) << Cut;
      EXPECT_EQ(R.NoOfTrees(), 0);
    } else {
      // The species names are optional: their failure is reported and the list stays.
      EXPECT_NO_THROW(R.ReadFromFile(In, TreeSessionVersion)) << Cut;
      EXPECT_EQ(R.NoOfTrees(), 2);
    }
  }
  bool Reported = false;
  for (const auto& d : Dialogs.Shown()) Reported = Reported || d.Msg.starts_with("Oh no! An error occurred: ");
  EXPECT_TRUE(Reported);
}

// Overwrites the int32 at Offset.
std::string Patched(std::string s, size_t Offset, int32_t v) {
  // Writes the lowest byte first, as the record stores it. The cast to unsigned keeps the shifts
  // well defined for negative values: -5 becomes FB FF FF FF.
  for (int k = 0; k < 4; ++k) s[Offset + k] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
  return s;
}

TEST(TreeSessionTest, DamagedCountsAreRefusedBeforeAllocating) {
  auto L = FullList();
  const std::string Bytes = Written(*L);
  const size_t Info = 8;  // length of the information text
  const int32_t InfoLen = static_cast<int32_t>(L->Information().CommaText().size());
  // Skips two int32s, the length and bytes of the information text, and four more int32s. The
  // offset is that of the first name's length, not its text.
  const size_t Names = 12 + InfoLen + 16;                                 // first value name
  // Adds "Freq", "Log L", the empty name and "Bootstrap", each with its length, then the int32 of
  // flags and the double MaxStats: 46 bytes.
  const size_t Counts = Names + (4 + 4) + (4 + 5) + 4 + (4 + 9) + 4 + 8;  // T, then n
  // Confirms the offset arithmetic before anything is patched. Past T, n and the first name's
  // length (12 bytes) the first taxon name must begin; otherwise the cases below would damage the
  // wrong fields.
  ASSERT_EQ(Bytes.substr(Counts + 12, 7), "taxon 0");
  const size_t Tree0 = Counts + 8 + 4 * (4 + 7);
  // Within tree 0 this passes three doubles, three nodes, lengths and errors with a flag byte
  // each, and six support values, 194 bytes in all. The event count lies behind the coverage count
  // and its three doubles.
  const size_t Coverage = Tree0 + 24 + 24 + 1 + 48 + 1 + 48 + 48;
  struct TCase {
    const char* What;
    size_t Offset;
    int32_t Value;
  };
  const TCase Cases[] = {
      {"information length", Info, 1 << 30},
      {"negative information length", Info, -5},
      {"value name length", Names, 100000},
      {"tree count", Counts, INT32_MAX},
      {"negative tree count", Counts, -1},
      {"taxon count", Counts + 4, INT32_MAX},
      {"taxon count against trees", Counts + 4, 1},
      {"taxon name length", Counts + 8, 9000},
      {"descendant", Tree0 + 24, 77},
      {"coverage count", Coverage, 4},
      {"event count", Coverage + 4 + 24, 8},
  };
  for (const auto& c : Cases) {
    std::istringstream In(Patched(Bytes, c.Offset, c.Value));
    TTreeList R;
    try {
      R.ReadFromFile(In, TreeSessionVersion);
      ADD_FAILURE() << c.What << ": no error";
    } catch (const EFileError& E) {
      EXPECT_NE(std::string(E.what()).find("amaged"), std::string::npos) << c.What << ": " << E.what();
    } catch (const std::exception& E) {
      ADD_FAILURE() << c.What << ": " << E.what();
    }
    EXPECT_EQ(R.NoOfTrees(), 0) << c.What;
  }
}

TEST(TreeSessionTest, LongTextsAreCutToTheRecordLimit) {
  TTreeList L;
  L.SetOTUName(0, std::string(9000, 'a'));
  L.SetOTUName(1, "b");
  for (int i = 0; i < 1000; ++i) L.Information().Add("Line" + std::to_string(i) + "=some text here");
  // The text is 8192 bytes long. Keeping just the first byte of the last character would leave
  // invalid UTF-8, so the whole character is dropped and 8190 bytes remain.
  L.ValueName = std::string(8190, 'x') + "\xC3\xA9";  // a two-byte character across the limit
  std::istringstream In(Written(L));
  TTreeList R;
  R.ReadFromFile(In, TreeSessionVersion);
  EXPECT_EQ(R.GetOTUName(0).size(), 1024u);  // cut, then normalised like every read name
  EXPECT_EQ(R.ValueName, std::string(8190, 'x'));
  ASSERT_GT(R.Information().Count(), 0);
  // A thousand lines of at least 20 characters exceed the limit, so the tail is lost. What was
  // written must still parse, with its first line intact.
  EXPECT_LT(R.Information().Count(), 1000);
  EXPECT_EQ(R.Information().Get(0), L.Information().Get(0));
}

TEST(TreeSessionTest, GeneDuplicationRecord) {
  auto t = FullTree(1.0, false, false);
  std::ostringstream Out;
  t->WriteGeneDupInfoToSession(Out);
  // Here each event array has its own count and one byte per node, 22 bytes for seven nodes. The
  // tree record instead stores one count followed by pairs of flags.
  EXPECT_EQ(Out.str().size(), 4u + 7 + 4 + 7);
  TTreeData r(4, false, false, true);
  std::istringstream In(Out.str());
  r.ReadGeneDupInfoFromSession(In);
  EXPECT_EQ(r.GeneDupEvents(), t->GeneDupEvents());
  EXPECT_EQ(r.SpeciationEvents(), t->SpeciationEvents());
  // Offset 0 holds the first count. A value of 100 does not fit a tree of seven nodes and must be
  // refused.
  std::istringstream Bad(Patched(Out.str(), 0, 100));
  EXPECT_THROW(r.ReadGeneDupInfoFromSession(Bad), EFileError);
}

}  // namespace
}  // namespace zova
