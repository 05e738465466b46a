// The ML block of tree sessions: hand-built blocks of every session and
// block version read field by field, the writer's bytes against the same
// layout, and damaged blocks refused with their messages.

#include "mlanalysis/ml_session_block.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/errors.h"
#include "likelihood/hky_model.h"
#include "likelihood/test_models.h"
#include "mlanalysis/ml_block_bytes.h"

namespace zova::test {
namespace {

// Wraps the bytes in a memory stream and runs the reader on them; a refusal leaves as the reader's
// exception. AtEnd, when asked for, reports whether the reader consumed the block to its last
// byte, which catches a field skipped at the end even when the values before it are right.
TMLSessionBlock ParseMLBlock(const std::string& Bytes, int32_t V, bool Ext, bool* AtEnd = nullptr) {
  std::istringstream F(Bytes);
  TMLSessionBlock B = ReadMLSessionBlock(F, V, Ext);
  if (AtEnd) *AtEnd = F.peek() == std::char_traits<char>::eof();
  return B;
}

// V and Ext go both to MakeBlock and to the reader, because the block bytes alone do not tell the
// reader either of them. Version is stored inside the block and is read back from it.
struct TMLBlockVersionCase {
  int32_t V;
  int32_t Version;
  bool Ext;
};

// Which fields each session version and block version carry.
TEST(MLSessionBlock, ReadsEveryLayoutFieldByField) {
  // The session versions stand in pairs on both sides of a layout change: 601 and 602, 604 and
  // 605, 607 and 608, 1004 and 1005, 1206 and 1207. A limit moved by one in the reader therefore
  // fails at least one case.
  const TMLBlockVersionCase Cases[] = {{1210, 4, true},  {1210, 4, false}, {1210, 1, true}, {1210, 2, true},
                                       {1210, 3, false}, {1004, 4, true},  {1005, 4, true}, {1206, 4, true},
                                       {1207, 4, true},  {604, 3, false},  {605, 4, true},  {607, 4, true},
                                       {608, 4, true},   {601, 4, true},   {602, 4, true}};
  for (const TMLBlockVersionCase& c : Cases) {
    SCOPED_TRACE(testing::Message() << "V " << c.V << " version " << c.Version << " ext " << c.Ext);
    TBlockSpec s;
    s.V = c.V;
    s.Version = c.Version;
    s.Ext = c.Ext;
    bool AtEnd = false;
    const TMLSessionBlock B = ParseMLBlock(MakeBlock(s), c.V, c.Ext, &AtEnd);
    EXPECT_TRUE(AtEnd);

    EXPECT_EQ(B.Settings.Version, c.Version);
    // A field that the layout lacks must stay an empty optional rather than take a default, so
    // that 1004 gives no value and 1005 gives one.
    EXPECT_EQ(B.Settings.NeedsRootByOutgroup.has_value(), c.V > 1004);
    EXPECT_EQ(B.Settings.IsLittleBootstrap.has_value(), c.V >= 1207);
    if (c.V > 1004) {
      EXPECT_TRUE(*B.Settings.NeedsRootByOutgroup);
    }
    EXPECT_EQ(B.Settings.FNoOfRates, 3);
    EXPECT_EQ(B.Settings.FSearchLevel, 5);
    EXPECT_TRUE(B.Settings.FIsGlobalClock);
    EXPECT_EQ(B.Settings.FGlobalClockLevel, 1);
    EXPECT_EQ(B.Settings.NoOfClockOTUs, 3);

    // Three taxa make 2 * 3 - 1 = 5 nodes. Session version 601 has no node records, so the loop
    // below runs zero times there.
    ASSERT_EQ(B.Clock.Nodes.size(), c.V >= 602 ? 5u : 0u);
    for (size_t i = 0; i < B.Clock.Nodes.size(); ++i) {
      const TVelocronNodeValues& v = B.Clock.Nodes[i];
      // Rates differ from node to node, 1 for node 0 up to 5 for node 4, so records read in the
      // wrong order or at a wrong stride show up.
      EXPECT_EQ(v.rate, i + 1.0L);
      EXPECT_EQ(v.vh, 0.5L);
      EXPECT_EQ(v.vb, 0.25L);
      EXPECT_EQ(v.vr, 2.0L);
      // Block versions 1 and 2 carry neither height nor minh, and both must read as zero. From
      // version 3 on, node 3 for example has height 3 / 2 = 1.5.
      EXPECT_EQ(v.height, c.Version >= 3 ? i / 2.0L : 0.0L);
      EXPECT_EQ(v.minh, c.Version >= 3 ? 0.125L : 0.0L);
    }
    // The stored numbers are sums of powers of two, so they survive the change between
    // floating-point widths exactly and can be compared with EXPECT_EQ.
    EXPECT_EQ(B.Clock.FTimeFactor, 2.0L);
    EXPECT_EQ(B.Clock.FLatestTime, 1.5L);
    EXPECT_EQ(B.Clock.FMaxTimeFactor, 4.0L);
    EXPECT_EQ(B.Clock.FMinTimeFactor, 0.5L);

    ASSERT_EQ(B.Seqs.Count(), 3);
    EXPECT_EQ(B.Seqs[2], "ATGTAGCA");

    // The cast proves that the type code in the block selected the model class, before its
    // parameters are compared.
    const auto* M = dynamic_cast<const THKYModel*>(B.Model.get());
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->GetKappa(), 4.0L);
    EXPECT_EQ(M->Gamma(), 0.5L);
    EXPECT_EQ(M->Invar(), 0.25L);
    EXPECT_EQ(M->NoOfRates(), 4);
    EXPECT_EQ(M->GetFreqC(), 0.375L);

    ASSERT_NE(B.Tree, nullptr);
    EXPECT_EQ(B.Tree->GetNode(1).des1, 3);
    EXPECT_EQ(B.Tree->GetBLen(2), 0.5);
    // The two trees follow different limits for standard errors: the main tree has them up to
    // 1201, the initial tree from 608 on. So 604 has them in the main tree alone, 1005 in both and
    // 1210 in the initial tree alone.
    EXPECT_EQ(B.Tree->isSE(), c.V <= 1201);
    ASSERT_NE(B.InitTree, nullptr);
    EXPECT_EQ(B.InitTree->isSE(), c.V >= 608);
    EXPECT_EQ(B.InitTree->GetBLen(3), 0.0625);
    if (B.InitTree->isSE()) {
      EXPECT_EQ(B.InitTree->GetSE(0), 0.0078125);
    }

    // Sampling times depend on the block version, not on the session version: 1210 with version 1
    // has none, 1210 with version 2 has three.
    ASSERT_EQ(B.SamplingTimes.has_value(), c.Version >= 2);
    if (B.SamplingTimes) {
      EXPECT_EQ(*B.SamplingTimes, (std::vector<long double>{0.0L, 0.25L, 0.5L}));
    }
    ASSERT_EQ(B.LogLikelihood.has_value(), c.V >= 605);
    if (B.LogLikelihood) {
      EXPECT_EQ(*B.LogLikelihood, -40.5L);
    }
  }
}

TEST(MLSessionBlock, OptionalPartsMayBeAbsent) {
  TBlockSpec s;
  s.InitTreeFlag = 0;
  s.SamplingCount = 0;
  s.NoOfVelocronNodes = 0;
  bool AtEnd = false;
  const TMLSessionBlock B = ParseMLBlock(MakeBlock(s), 1210, true, &AtEnd);
  EXPECT_TRUE(AtEnd);
  EXPECT_EQ(B.InitTree, nullptr);
  EXPECT_TRUE(B.Clock.Nodes.empty());
  // A stored count of zero gives a present but empty list, which differs from the missing optional
  // of block version 1.
  ASSERT_TRUE(B.SamplingTimes.has_value());
  EXPECT_TRUE(B.SamplingTimes->empty());
}

// A zero byte is a character of the stored sequence; the sequences keep
// their common length.
TEST(MLSessionBlock, ZeroByteInASequenceIsKept) {
  TBlockSpec s;
  // The explicit length is needed because construction from the bare literal would stop at the
  // zero byte and keep three characters.
  s.Seqs[1] = std::string("ACG\0TGCC", 8);
  const TMLSessionBlock B = ParseMLBlock(MakeBlock(s), 1210, true);
  ASSERT_EQ(B.Seqs[1].size(), 8u);
  EXPECT_EQ(B.Seqs[1], std::string("ACG\0TGCC", 8));
}

// Whatever the version read, the writer writes the newest layout: for a
// block of session version 1210 its bytes are the hand-built ones.
TEST(MLSessionBlock, WriterFollowsTheLayout) {
  for (int32_t Version : {4, 2, 1}) {
    TBlockSpec s;
    s.Version = Version;
    const std::string Bytes = MakeBlock(s);
    const TMLSessionBlock B = ParseMLBlock(Bytes, 1210, true);
    TMLSessionBlockOut Out;
    // The settings carry the block version that was read, so each pass expects the bytes of its
    // own version back.
    Out.Settings = B.Settings;
    // Out borrows the parts from B through plain pointers, so B must live until the write is done.
    Out.Clock = &B.Clock;
    Out.Seqs = &B.Seqs;
    Out.Model = B.Model.get();
    Out.Tree = B.Tree.get();
    Out.InitTree = B.InitTree.get();
    if (B.SamplingTimes) Out.SamplingTimes = *B.SamplingTimes;
    // The value is present because 1210 lies above the 605 limit.
    Out.LogLikelihood = *B.LogLikelihood;
    std::ostringstream F;
    WriteMLSessionBlock(F, Out);
    EXPECT_EQ(F.str(), Bytes) << "block version " << Version;
  }
}

TEST(MLSessionBlock, WriterRefusesWhatCouldNotBeReadBack) {
  // A good block supplies the sound parts, so that each case below has one bad part and the
  // message can only come from that one.
  const TMLSessionBlock B = ParseMLBlock(MakeBlock(TBlockSpec{}), 1210, true);
  TEqualRatesProteinModel Uncoded(0.0L, false, 1);
  TStringList Ragged{"ACGT", "ACG", "ACGT"};
  // The cases hold their times as a span, which owns nothing; the vector needs a name to outlive
  // them.
  const std::vector<long double> TwoTimes{0.0L, 1.0L};
  struct TCase {
    const char* What;
    const TGammaRateVariationModel* Model;
    const TStringList* Seqs;
    std::span<const long double> Times;
    const char* Message;
  } Cases[] = {
      {"model without a type code", &Uncoded, &B.Seqs, {}, "cannot be stored in a tree session"},
      {"sequences of unequal lengths", B.Model.get(), &Ragged, {}, "sequence 2 has 3 sites"},
      {"sampling times not one per taxon", B.Model.get(), &B.Seqs, TwoTimes, "2 sampling times for 3 taxa"},
  };
  for (const TCase& c : Cases) {
    TMLSessionBlockOut Out;
    Out.Settings = B.Settings;
    Out.Seqs = c.Seqs;
    Out.Model = c.Model;
    Out.Tree = B.Tree.get();
    Out.SamplingTimes = c.Times;
    std::ostringstream F;
    try {
      WriteMLSessionBlock(F, Out);
      ADD_FAILURE() << c.What << ": written";
    } catch (const EZovaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.What << ": " << e.what();
    }
    // The checks must come before the first byte is written, or a refused block would leave a
    // partial record in the session stream.
    EXPECT_TRUE(F.str().empty()) << c.What;
  }
}

// Offset of the model type code in a default block (V 1210, version 4).
size_t MLBlockModelCodeOffset() { return 4 + 1 + 1 + 4 * 3 + 1 + 4 * 2 + 10 + 4 + 5 * 7 * 10 + 8 + 3 * 8; }

TEST(MLSessionBlock, DamagedBlocksAreRefused) {
  const std::string Good = MakeBlock(TBlockSpec{});
  auto WithCode = [&](int32_t Code) {
    TBlockSpec s;
    s.ModelCode = Code;
    return MakeBlock(s);
  };
  // Overwrites as many bytes as it is given, so the length of the block and all offsets after the
  // patch stay valid.
  auto Patched = [&](size_t Offset, std::string Bytes) {
    std::string b = Good;
    b.replace(Offset, Bytes.size(), Bytes);
    return b;
  };
  // Changes the spec and builds the block anew, for damage that alters the length, such as four
  // node records in place of five.
  auto Edited = [](auto Edit) {
    TBlockSpec s;
    Edit(s);
    return MakeBlock(s);
  };
  const size_t Code = MLBlockModelCodeOffset();
  // Guards the offset sums: if the layout of MakeBlock shifts, the test stops here instead of
  // patching unrelated bytes. Code works out to 423.
  ASSERT_EQ(Good.substr(Code, 4), std::string("\x04\0\0\0", 4));
  const size_t StatesCount = Code + 4 + 4 + 10 + 4 + 1 + 4 + 4 * 10;
  // Steps back over three sequences of eight characters and the two four-byte counts before them:
  // 423 - 24 - 8 = 391.
  const size_t SeqCounts = Code - 8 - 24;
  // Offset 41. Each node record is seven values of ten bytes with the rate first, so the height,
  // its fifth value, starts 40 bytes further on.
  const size_t FirstNodeRate = 4 + 1 + 1 + 12 + 1 + 8 + 10 + 4;
  // Offset 614, where the child pairs of the internal nodes begin. Each pair takes two four-byte
  // indexes, so node 3 is at 614 and node 4 at 622.
  const size_t TreeNodes = Code + 4 + (4 + 10 + 4 + 1 + 4 + 40 + 4 + 40 + 1 + 10 + 1 + 10 + 4 + 8 + 8 + 4 + 10) + 24;

  // The message shows which stage refused. An unknown code fails on the model type, while code 12
  // is a known type and fails only when its data do not fit.
  struct TCase {
    const char* What;
    std::string Bytes;
    const char* Message;
  } Cases[] = {
      {"code 0", WithCode(0), "failed to read model type"},
      {"code 7", WithCode(7), "failed to read model type"},
      {"code 10", WithCode(10), "failed to read model type"},
      {"code 99", WithCode(99), "failed to read model type"},
      {"protein code for nucleotide block", WithCode(12), "failed to read ML model data"},
      {"model block with 5 states", Patched(StatesCount, std::string("\x05\0\0\0", 4)), "failed to read ML model data"},
      {"truncated in the model", Good.substr(0, Code + 30), "failed to read ML model data"},
      {"truncated in the tree", Good.substr(0, TreeNodes + 4), "Damaged session data"},
      {"truncated at the end", Good.substr(0, Good.size() - 3), "Damaged session data"},
      {"huge sequence count", Patched(SeqCounts, std::string("\xff\xff\xff\x0f", 4)), "Damaged session data"},
      {"huge site count", Patched(SeqCounts + 4, std::string("\xff\xff\xff\x0f", 4)), "Damaged session data"},
      {"one sequence", Patched(SeqCounts, std::string("\x01\0\0\0", 4)), "Damaged session data"},
      {"Velocron nodes not 2n - 1", Edited([](TBlockSpec& s) { s.NoOfVelocronNodes = 4; }),
       "4 Velocron nodes for 3 taxa"},
      {"sampling times not n", Edited([](TBlockSpec& s) { s.SamplingCount = 2; }), "2 sampling times for 3 taxa"},
      {"initial-tree flag 2", Edited([](TBlockSpec& s) { s.InitTreeFlag = 2; }), "initial-tree flag 2"},
      {"infinite node rate", Patched(FirstNodeRate, std::string("\0\0\0\0\0\0\0\x80\xff\x7f", 10)),
       "rate for node 0 is not a valid number (probably division by zero)"},
      {"NaN height", Patched(FirstNodeRate + 40, std::string("\0\0\0\0\0\0\0\xc0\xff\x7f", 10)),
       "height for node 0 is not a valid value"},
      // Node 4 names itself and node 3 as its children.
      {"tree with a cycle", Patched(TreeNodes + 8, std::string("\x03\0\0\0\x04\0\0\0", 8)), "not a tree"},
      // The same in the initial tree, 149 bytes of tree record and its two
      // flags further on.
      {"initial tree with a cycle", Patched(TreeNodes + 154 + 8, std::string("\x03\0\0\0\x04\0\0\0", 8)), "not a tree"},
      // Nodes 3 and 4 each other's child: node 2 has no parent.
      {"tree not connected", Patched(TreeNodes, std::string("\x04\0\0\0\x01\0\0\0\x03\0\0\0\x00\0\0\0", 16)),
       "does not connect all its nodes"},
  };
  for (const TCase& c : Cases) {
    try {
      // Only EZovaError counts as a refusal. Another exception, such as a failed allocation for a
      // huge count, escapes the handler and fails the test.
      ParseMLBlock(c.Bytes, 1210, true);
      ADD_FAILURE() << c.What << ": read";
    } catch (const EZovaError& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << c.What << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace zova::test
