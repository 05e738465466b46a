/*
 * Works out, on plain lists of gene and species names, what the mapping grid needs for a search, a
 * paste, a copy or a check before saving. Both lists are indexed by taxon, but the species list
 * may be the shorter one, so rows are tested against its size before they are read. Nothing is
 * kept between calls: the caller holds the hit list and passes its position back to
 * NextSearchResult.
 */
#include "genedups/taxon_species_rules.h"

#include "common/string_utils.h"

namespace zova {

std::vector<TSpeciesMapSearchResult> BuildSpeciesMapSearchResults(const std::vector<std::string>& Genes,
                                                                  const std::vector<std::string>& Species,
                                                                  const std::string& Term) {
  std::vector<TSpeciesMapSearchResult> Hits;
  const std::string T = LowerCase(Trim(Term));
  // An empty string is found at position 0 of any name, so without this exit a blank term would
  // hit every cell.
  if (T.empty()) return Hits;
  for (size_t I = 0; I < Genes.size(); ++I)
    if (LowerCase(Genes[I]).find(T) != std::string::npos) Hits.push_back({0, int32_t(I)});
  for (size_t I = 0; I < Species.size() && I < Genes.size(); ++I)
    if (LowerCase(Species[I]).find(T) != std::string::npos) Hits.push_back({1, int32_t(I)});
  return Hits;
}

int32_t NextSearchResult(int32_t Current, int32_t Count, bool Down) {
  if (Count <= 0) return -1;
  // A position outside the list counts as none: with 3 hits, -1 or 5 gives 0 going down and 2
  // going up.
  if (Current < 0 || Current >= Count) return Down ? 0 : Count - 1;
  if (Down) return Current + 1 >= Count ? 0 : Current + 1;
  return Current == 0 ? Count - 1 : Current - 1;
}

int32_t PasteSpeciesText(const std::string& Text, int32_t FirstRow, int32_t LastRow,
                         std::vector<std::string>& Species) {
  const std::string T = Trim(Text);
  const int32_t N = int32_t(Species.size());
  if (T.empty() || FirstRow < 0 || FirstRow >= N) return 0;
  int32_t Changed = 0;
  if (T.find('\n') == std::string::npos) {
    for (int32_t R = FirstRow; R <= LastRow && R < N; ++R, ++Changed) Species[R] = T;
    return Changed;
  }
  size_t Pos = 0;
  // LastRow plays no part here. For "a\nb" (size 3) Pos runs 0, 2, 4 and stops the loop after two
  // rows. An empty line in between blanks its row and counts as changed.
  for (int32_t R = FirstRow; R < N && Pos <= T.size(); ++R, ++Changed) {
    size_t End = T.find('\n', Pos);
    if (End == std::string::npos) End = T.size();
    Species[R] = Trim(std::string_view(T).substr(Pos, End - Pos));
    Pos = End + 1;
  }
  return Changed;
}

std::string CopySpeciesMapText(const std::vector<std::string>& Genes, const std::vector<std::string>& Species,
                               int32_t Top, int32_t Bottom, int32_t Left, int32_t Right) {
  std::string Text;
  for (int32_t R = Top; R <= Bottom; ++R) {
    for (int32_t C = Left; C <= Right; ++C) {
      if (R < 0) Text += C == 0 ? "Taxon" : "Species";
      else if (C == 0 && R < int32_t(Genes.size())) Text += Genes[R];
      else if (C == 1 && R < int32_t(Species.size())) Text += Species[R];
      Text += '\t';
    }
    // Takes off the tab that follows the last cell.
    Text = TrimRight(Text) + "\n";
  }
  return Trim(Text);
}

// Rows past the end of Species count as blank: with Count 3 and one filled entry the answer is 1.
int32_t FirstTaxonWithoutSpecies(const std::vector<std::string>& Species, int32_t Count) {
  for (int32_t I = 0; I < Count; ++I)
    if (I >= int32_t(Species.size()) || TrimView(Species[I]).empty()) return I;
  return -1;
}

int32_t SpeciesOverwrittenCount(const std::vector<std::string>& Species, const std::vector<int32_t>& Rows) {
  int32_t N = 0;
  for (int32_t R : Rows)
    if (R >= 0 && R < int32_t(Species.size()) && !TrimView(Species[R]).empty()) ++N;
  return N;
}

}  // namespace zova
