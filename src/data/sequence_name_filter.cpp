/*
 * Makes sequence names valid and distinct. One route works on a plain vector of names, only
 * resolves duplicates and records each change for a message to the user. The other is a filter
 * over a sequence list that first removes forbidden characters and cuts long names, then numbers
 * those still in use. Both settle clashes with the same numbering helper, which learns from a
 * callback whether a candidate is taken.
 */
#include "data/sequence_name_filter.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

#include "common/taxon_names.h"
#include "data/sequence_list.h"

namespace zova {
namespace {

// Name itself when Taken denies it, else the first of "Name(2)", "Name(3)" ...
// (cut to keep within MaxNameLength) that Taken denies.
std::string NumberedSeqName(const std::string& Name, int32_t MaxNameLength,
                            const std::function<bool(const std::string&)>& Taken) {
  if (!Taken(Name)) return Name;
  for (int32_t k = 2;; ++k) {
    const std::string suffix = fmt::format("({})", k);
    // The suffix counts towards the limit: with a limit of 10, "Drosophila" becomes "Drosoph(2)",
    // and at "(10)" only 6 letters remain.
    const size_t keep = static_cast<size_t>(std::max<int32_t>(MaxNameLength - static_cast<int32_t>(suffix.size()), 0));
    std::string candidate = Name.substr(0, keep) + suffix;
    if (!Taken(candidate)) return candidate;
  }
}

}  // namespace

// Renames the earlier duplicates and lets the last one keep its name: "cat", "cat", "cat" become
// "cat(2)", "cat(3)", "cat". A name that clashes with nothing is left alone, even if it is too
// long.
std::vector<TSeqNameChange> MakeSeqNamesDistinct(std::vector<std::string>& Names, int32_t MaxNameLength) {
  std::vector<TSeqNameChange> changes;
  std::unordered_map<std::string, int32_t> carried;
  carried.reserve(Names.size() * 2);
  for (const std::string& name : Names) ++carried[name];
  // As many different names as rows means there are no duplicates.
  if (carried.size() == Names.size()) return changes;
  for (size_t r = 0; r < Names.size(); ++r) {
    std::string& name = Names[r];
    // The row's own name is taken out of the count so that it does not clash with itself; the name
    // it ends up with is counted again below.
    --carried[name];
    std::string distinct = NumberedSeqName(name, std::max(MaxNameLength, 4), [&](const std::string& Candidate) {
      const auto it = carried.find(Candidate);
      return it != carried.end() && it->second > 0;
    });
    if (distinct != name) {
      // The old name is copied into the record before the next line overwrites it.
      changes.push_back({static_cast<int32_t>(r), name, distinct});
      name = std::move(distinct);
    }
    ++carried[name];
  }
  return changes;
}

std::string SeqNameChangesMessage(const std::vector<TSeqNameChange>& Changes) {
  if (Changes.empty()) return {};
  std::string text = "Some sequences have the same name. ZOVA renamed them so that they can be told apart:";
  constexpr size_t Listed = 10;
  for (size_t i = 0; i < Changes.size() && i < Listed; ++i)
    text += fmt::format("\n  \"{}\" (sequence {}) is now \"{}\"", Changes[i].Old, Changes[i].Row + 1, Changes[i].New);
  // With 12 changes, 10 are listed and this line says "... and 2 more".
  if (Changes.size() > Listed) text += fmt::format("\n  ... and {} more", Changes.size() - Listed);
  return text;
}

// The minimum of 4 leaves at least one character in front of "..." or "(2)". The count is taken
// once, so sequences added later are not looked at, and the list must outlive the filter.
TSequenceNameFilter::TSequenceNameFilter(TSequenceList& List, int32_t AMaxNameLength)
    : MaxNameLength(std::max(AMaxNameLength, 4)), SeqCount(List.Count()), SeqList(&List) {}

bool TSequenceNameFilter::IsValidFirstChar(char C) { return IsValidTaxaNameStartChar(C); }

// Blanks and underscores may stand inside a name here, unlike in a cleaned taxon name.
bool TSequenceNameFilter::IsValidLaterChar(char C) { return C == ' ' || C == '_' || IsValidTaxaNameChar(C); }

int32_t TSequenceNameFilter::CheckSeqName(const std::string& Name, int32_t Start) const {
  for (int32_t r = std::max(Start, 0); r < SeqCount; ++r) {
    const TSequence* seq = SeqList->GetItems(r);
    if (seq && seq->SeqName == Name) return r;
  }
  return -1;
}

// Returns 0 for an acceptable name, else the 1-based position of the first problem: "ab@c" gives
// 3. A name that is merely too long gives MaxNameLength + 1.
int32_t TSequenceNameFilter::CheckZovaSeqName(const std::string& Name) const {
  if (Name.empty()) return 0;
  if (!IsValidFirstChar(Name[0])) return 1;
  for (size_t i = 1; i < Name.size(); ++i)
    if (!IsValidLaterChar(Name[i])) return static_cast<int32_t>(i) + 1;
  return static_cast<int32_t>(Name.size()) > MaxNameLength ? MaxNameLength + 1 : 0;
}

std::string TSequenceNameFilter::FilteredName(std::string Name,
                                              const std::function<bool(const std::string&)>& Taken) const {
  // Each pass makes the name shorter, by one character or by the cut, so the loop ends.
  for (int32_t p = CheckZovaSeqName(Name); p > 0; p = CheckZovaSeqName(Name)) {
    if (p == MaxNameLength + 1 && static_cast<int32_t>(Name.size()) > MaxNameLength)
      Name = Name.substr(0, static_cast<size_t>(MaxNameLength - 3)) + "...";
    else
      Name.erase(static_cast<size_t>(p - 1), 1);
  }
  // Also a name that had nothing but characters that go ("@@@", a name in
  // another script) is numbered: an empty name cannot be told apart.
  if (Name.empty()) {
    for (int32_t n = 1;; ++n) {
      std::string candidate = fmt::format("Sequence {}", n);
      if (!Taken(candidate)) return candidate;
    }
  }
  return NumberedSeqName(Name, MaxNameLength, Taken);
}

void TSequenceNameFilter::FilterName(TSequence& Seq, int32_t Row) const {
  Seq.SeqName = FilteredName(Seq.SeqName, [&](const std::string& Candidate) {
    for (int32_t r = 0; r < SeqCount; ++r) {
      const TSequence* seq = SeqList->GetItems(r);
      // The row itself is skipped, otherwise its own unchanged name would count as taken.
      if (r != Row && seq && seq->SeqName == Candidate) return true;
    }
    return false;
  });
}

void TSequenceNameFilter::FilterAll(const std::function<void(int32_t Row)>& Between) const {
  // The names every row carries now, counted, so that a list of any length
  // takes one pass and each row is checked as FilterName would check it.
  std::unordered_map<std::string, int32_t> carried;
  carried.reserve(static_cast<size_t>(SeqCount) * 2);
  for (int32_t r = 0; r < SeqCount; ++r)
    if (const TSequence* seq = SeqList->GetItems(r)) ++carried[seq->SeqName];
  for (int32_t r = 0; r < SeqCount; ++r) {
    TSequence* seq = SeqList->GetItems(r);
    if (!seq) continue;
    // Rows not yet visited still count with their old names: if "A@" is followed by "A", the first
    // is cleaned to "A", finds it taken and becomes "A(2)".
    --carried[seq->SeqName];
    seq->SeqName = FilteredName(seq->SeqName, [&](const std::string& Candidate) {
      const auto it = carried.find(Candidate);
      return it != carried.end() && it->second > 0;
    });
    // The new name is counted at once, so later rows cannot choose it.
    ++carried[seq->SeqName];
    // Runs after the row has its final name; empty slots get no call.
    if (Between) Between(r);
  }
}

}  // namespace zova
