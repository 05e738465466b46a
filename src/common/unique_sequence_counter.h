#pragma once
// TUniqueSequenceCounter counts, for each group of sequences, how many
// distinct sequences the group holds (the distance computers' finite-sample
// factor of diversity within and among groups). Every sequence is hashed once
// with FNV-1a over its first SequenceLength bytes; each group keeps a hash
// table, and sequences with equal hashes are told apart by their bytes, so a
// hash collision never merges two different sequences.
//
// The sequences belong to the caller and must outlive the counter. Groups are
// numbered 0, 1, 2 ... in order of first appearance in the sequence list (the
// numbering of GetGpIdForOtuInfos), and queries are by that number. Not
// thread safe; Initialize once, then query from any one thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zova {

// One distinct sequence: its first byte (not owned) and the length compared.
class TSequenceData {
 public:
  TSequenceData(const char* ASequence, int32_t ALength) : Sequence(ASequence), Length(ALength) {}
  // The same bytes, or equal first Length bytes.
  bool IsEqual(const char* Other) const;

  const char* Sequence;
  int32_t Length;
};

class TUniqueSequenceCounter {
 public:
  // Sequences stay owned by the caller; SequenceLength bytes of each are read.
  TUniqueSequenceCounter(std::vector<const char*> Sequences, int32_t SequenceLength);
  virtual ~TUniqueSequenceCounter() = default;

  // GroupIds holds one group number per sequence; builds the tables.
  void Initialize(const std::vector<int32_t>& GroupIds);
  // Distinct sequences in group Group. Raises "Developer error:
  // TUniqueSequenceCounter was not properly initialized" before Initialize
  // and an index error for a group number that no sequence has.
  int32_t NumUniqueSeqsInGroup(int32_t Group) const;
  // FNV-1a (64-bit) over the first SequenceLength bytes. Virtual so that a
  // test can force collisions.
  virtual uint64_t GetHashForSequence(const char* Sequence) const;

  static constexpr uint64_t FnvOffsetBasis = 0xCBF29CE484222325ULL;
  static constexpr uint64_t FnvPrime = 0x100000001B3ULL;
  static uint64_t FnvHash(const char* Bytes, size_t Count);

 private:
  using THashTable = std::unordered_map<uint64_t, std::vector<TSequenceData>>;
  void ComputeFrequenciesByGroup();

  bool FInitialized = false;
  std::vector<const char*> FSequences;
  int32_t FSequenceLength;
  int32_t FNumSequences;
  std::vector<int32_t> FGroupIds;
  // Tables by position, in order of first appearance; FGroupPosition maps a
  // group number to its position.
  std::vector<THashTable> FGroupTables;
  std::unordered_map<int32_t, size_t> FGroupPosition;
};

}  // namespace zova
