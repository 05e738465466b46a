#include "common/unique_sequence_counter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"

namespace zova {
namespace {

std::vector<const char*> SequencePointers(const std::vector<std::string>& Seqs) {
  std::vector<const char*> p;
  for (const auto& s : Seqs) p.push_back(s.c_str());
  return p;
}

TEST(UniqueSequenceCounter, FnvHashKnownValues) {
  // FNV-1a 64-bit: the published value of "abc", and the offset basis for no bytes.
  EXPECT_EQ(TUniqueSequenceCounter::FnvHash("abc", 3), 0xE71FA2190541574BULL);
  EXPECT_EQ(TUniqueSequenceCounter::FnvHash("", 0), 0xCBF29CE484222325ULL);
  // "a": (basis ^ 0x61) * prime mod 2^64, worked by hand.
  EXPECT_EQ(TUniqueSequenceCounter::FnvHash("a", 1), 0xAF63DC4C8601EC8CULL);
  const std::vector<std::string> seqs = {"abcdef"};
  TUniqueSequenceCounter counter(SequencePointers(seqs), 3);
  EXPECT_EQ(counter.GetHashForSequence(seqs[0].c_str()), 0xE71FA2190541574BULL);
}

TEST(UniqueSequenceCounter, CountsDistinctSequencesPerGroup) {
  const std::vector<std::string> seqs = {"ACGT", "ACGT", "ACGA", "ACGT", "TTTT", "ACGTxx", "ACGTyy"};
  TUniqueSequenceCounter counter(SequencePointers(seqs), 4);
  // Groups in order of first appearance: 0 = {0,1,2}, 1 = {3,4}, 2 = {5,6}.
  counter.Initialize({0, 0, 0, 1, 1, 2, 2});
  EXPECT_EQ(counter.NumUniqueSeqsInGroup(0), 2);
  EXPECT_EQ(counter.NumUniqueSeqsInGroup(1), 2);  // ACGT counts again in another group
  EXPECT_EQ(counter.NumUniqueSeqsInGroup(2), 1);  // they differ only after the length compared
  EXPECT_THROW(counter.NumUniqueSeqsInGroup(3), std::out_of_range);
}

TEST(UniqueSequenceCounter, SingleSequenceGroupAndUninitialisedUse) {
  const std::vector<std::string> seqs = {"A"};
  TUniqueSequenceCounter counter(SequencePointers(seqs), 1);
  try {
    counter.NumUniqueSeqsInGroup(0);
    ADD_FAILURE() << "no error before Initialize";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Developer error: TUniqueSequenceCounter was not properly initialized");
  }
  counter.Initialize({0});
  EXPECT_EQ(counter.NumUniqueSeqsInGroup(0), 1);
}

// Every sequence gets the same hash: only the byte comparison tells them apart.
class TCollidingCounter : public TUniqueSequenceCounter {
 public:
  using TUniqueSequenceCounter::TUniqueSequenceCounter;
  uint64_t GetHashForSequence(const char*) const override { return 42; }
};

TEST(UniqueSequenceCounter, EqualHashesOfDifferentSequencesStillCountTwice) {
  const std::vector<std::string> seqs = {"AAAA", "CCCC", "AAAA", "GGGG"};
  TCollidingCounter counter(SequencePointers(seqs), 4);
  counter.Initialize({0, 0, 0, 0});
  EXPECT_EQ(counter.NumUniqueSeqsInGroup(0), 3);
}

}  // namespace
}  // namespace zova
