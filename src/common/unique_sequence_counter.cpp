/*
 * Sorts a list of sequences into per-group hash tables and reports how many distinct ones each
 * group holds. Initialize must run first: it copies the group numbers and drops the old tables,
 * then one pass hashes each sequence and stores it only if its bytes are new to its group. Queries
 * then add up the bucket sizes.
 */
#include "common/unique_sequence_counter.h"

#include <cstring>
#include <stdexcept>

#include "common/errors.h"

namespace zova {

bool TSequenceData::IsEqual(const char* Other) const {
  // Pointer identity spares the byte comparison. With Length 0 any two sequences are equal, so a
  // group then counts one.
  return Other == Sequence || std::memcmp(Other, Sequence, static_cast<size_t>(Length)) == 0;
}

TUniqueSequenceCounter::TUniqueSequenceCounter(std::vector<const char*> Sequences, int32_t SequenceLength)
    : FSequences(std::move(Sequences)),
      FSequenceLength(SequenceLength < 0 ? 0 : SequenceLength),
      FNumSequences(static_cast<int32_t>(FSequences.size())) {}

uint64_t TUniqueSequenceCounter::FnvHash(const char* Bytes, size_t Count) {
  uint64_t hash = FnvOffsetBasis;
  for (size_t i = 0; i < Count; ++i) {
    hash ^= static_cast<unsigned char>(Bytes[i]);
    hash *= FnvPrime;  // modulo 2^64 by unsigned wrap-around
  }
  return hash;
}

uint64_t TUniqueSequenceCounter::GetHashForSequence(const char* Sequence) const {
  return FnvHash(Sequence, static_cast<size_t>(FSequenceLength));
}

void TUniqueSequenceCounter::Initialize(const std::vector<int32_t>& GroupIds) {
  if (static_cast<int32_t>(GroupIds.size()) < FNumSequences)
    throw EZovaError("Developer error: TUniqueSequenceCounter needs one group number per sequence");
  FGroupIds.assign(GroupIds.begin(), GroupIds.begin() + FNumSequences);
  FGroupTables.clear();
  FGroupPosition.clear();
  ComputeFrequenciesByGroup();
  FInitialized = true;
}

void TUniqueSequenceCounter::ComputeFrequenciesByGroup() {
  for (int32_t i = 0; i < FNumSequences; ++i) {
    const char* seq = FSequences[static_cast<size_t>(i)];
    const uint64_t hash = GetHashForSequence(seq);
    // The table count passed in is the next free position, and try_emplace ignores it when the
    // group is already known. Group numbers 7, 3, 7 thus get positions 0, 1, 0.
    auto [pos, added] = FGroupPosition.try_emplace(FGroupIds[static_cast<size_t>(i)], FGroupTables.size());
    if (added) FGroupTables.emplace_back();
    // Taken only after emplace_back, which may move the tables and would leave an earlier
    // reference dangling.
    std::vector<TSequenceData>& same = FGroupTables[pos->second][hash];
    bool found = false;
    for (const TSequenceData& d : same)
      if (d.IsEqual(seq)) {
        found = true;
        break;
      }
    if (!found) same.emplace_back(seq, FSequenceLength);
  }
}

int32_t TUniqueSequenceCounter::NumUniqueSeqsInGroup(int32_t Group) const {
  if (!FInitialized) throw EZovaError("Developer error: TUniqueSequenceCounter was not properly initialized");
  if (Group < 0 || static_cast<size_t>(Group) >= FGroupTables.size())
    throw std::out_of_range("List index (" + std::to_string(Group) + ") out of bounds");
  int32_t count = 0;
  // A bucket holds more than one entry only when different sequences share a hash, so list sizes
  // are added rather than buckets counted.
  for (const auto& [hash, list] : FGroupTables[static_cast<size_t>(Group)]) count += static_cast<int32_t>(list.size());
  return count;
}

}  // namespace zova
