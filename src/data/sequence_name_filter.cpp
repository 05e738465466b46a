#include "data/sequence_name_filter.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/taxon_names.h"
#include "data/sequence_list.h"

namespace zova {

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

int32_t TSequenceNameFilter::CheckZovaSeqName(const std::string& Name) const {
  if (Name.empty()) return 0;
  if (!IsValidFirstChar(Name[0])) return 1;
  for (size_t i = 1; i < Name.size(); ++i)
    if (!IsValidLaterChar(Name[i])) return static_cast<int32_t>(i) + 1;
  return static_cast<int32_t>(Name.size()) > MaxNameLength ? MaxNameLength + 1 : 0;
}

void TSequenceNameFilter::FilterName(TSequence& Seq, int32_t Row) const {
  std::string name = Seq.SeqName;
  if (name.empty()) {
    for (int32_t n = 1;; ++n) {
      std::string candidate = fmt::format("Sequence {}", n);
      if (CheckSeqName(candidate, Row + 1) < 0) {
        Seq.SeqName = std::move(candidate);
        return;
      }
    }
  }
  for (int32_t p = CheckZovaSeqName(name); p > 0; p = CheckZovaSeqName(name)) {
    if (p == MaxNameLength + 1 && static_cast<int32_t>(name.size()) > MaxNameLength)
      name = name.substr(0, static_cast<size_t>(MaxNameLength - 3)) + "...";
    else
      name.erase(static_cast<size_t>(p - 1), 1);
  }
  if (CheckSeqName(name, Row + 1) >= 0) {
    for (int32_t k = 2;; ++k) {
      const std::string suffix = fmt::format("({})", k);
      const size_t keep = static_cast<size_t>(std::max<int32_t>(MaxNameLength - static_cast<int32_t>(suffix.size()), 0));
      std::string candidate = name.substr(0, keep) + suffix;
      if (CheckSeqName(candidate, Row + 1) < 0) {
        name = std::move(candidate);
        break;
      }
    }
  }
  Seq.SeqName = name;
}

}  // namespace zova
