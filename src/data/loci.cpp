/*
 * Keeps the allele names of a locus in a list that does not exist until a name is added or a copy
 * is made; the read methods treat a missing list as empty.
 */
#include "data/loci.h"

#include <fmt/format.h>

#include "common/string_list.h"

namespace zova {

// Defined here because destroying the unique_ptr needs the complete TStringList, which the header
// only declares.
TLocusInfo::TLocusInfo() = default;
TLocusInfo::~TLocusInfo() = default;

int32_t TLocusInfo::GetNoOfAlleles() const { return AlleleNames ? AlleleNames->Count() : 0; }

void TLocusInfo::AddAlleleName(const std::string& Name) {
  if (!AlleleNames) AlleleNames = std::make_unique<TStringList>();
  AlleleNames->Add(Name);
}

std::string TLocusInfo::GetAlleleName(int32_t Index) const {
  if (!AlleleNames || Index < 0 || Index >= AlleleNames->Count()) return {};
  return AlleleNames->Get(Index);
}

bool TLocusInfo::GetHasName(const std::string& Name) const { return AlleleNames && AlleleNames->IndexOf(Name) >= 0; }

void TLocusInfo::CopyFrom(const TLocusInfo& Source) {
  // Copying a locus onto itself must stop here: clearing the list below would empty the source
  // before it is read.
  if (&Source == this) return;
  Name = Source.Name;
  IsUsed = Source.IsUsed;
  if (!AlleleNames)
    AlleleNames = std::make_unique<TStringList>();
  else
    AlleleNames->Clear();
  for (int32_t i = 0; i < Source.GetNoOfAlleles(); ++i) AlleleNames->Add(Source.AlleleNames->Get(i));
}

std::string TLocusInfo::GetInfoString() const {
  return fmt::format("Locus: {} with {} alleles", Name, GetNoOfAlleles());
}

}  // namespace zova
