/*
 * Carries rows between the nucleotide and protein grids through a temporary list, and looks for
 * early stop codons. The codon work is done by the grid's own Translate and Untranslate, and the
 * saved codons live in Protein, so the way back needs the same grid still translated.
 */
#include "alignment/align_translation.h"

#include <algorithm>

namespace zova {

bool TranslateIntoGrid(const TAlignGrid& Data, TAlignGrid& Protein, bool SelectedOnly, bool KeepSelection,
                       std::string& Message) {
  Message.clear();
  if (Data.Empty()) return false;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  Data.SelectedBlock(left, top, right, bottom);
  TSequenceList list;
  if (SelectedOnly)
    Data.GetSelectedData(list);
  else
    Data.GetAllData(list);
  int32_t longest = 0;
  for (const auto& seq : list.Items()) longest = std::max(longest, seq->GetNoOfSites());
  // Refuses before Protein is touched, so its contents stay. Empty Data also returns false, but
  // without a message.
  if (longest < 3) {
    Message = MsgTranslateTooFewSites;
    return false;
  }
  list.IsDNA = true;
  Protein.EditEnabled = true;
  Protein.CodeTable = Data.CodeTable;
  Protein.CodeTableName = Data.CodeTableName;
  Protein.FixedOrder = true;
  Protein.SetSeqData(list);
  Protein.Translate();
  // Turns site bounds into codon columns: left 4 gives 6 / 3 = 2, and right 9 or 11 gives 3, as an
  // unfinished last codon is not counted.
  if (!SelectedOnly || KeepSelection)
    Protein.SelectBlock((left + 2) / 3, top, right / 3, bottom);
  else
    Protein.SelectBlock(1, 0, 1, 0);
  Protein.EditEnabled = false;
  return true;
}

void UntranslateIntoGrid(TAlignGrid& Protein, TAlignGrid& Data, bool SegmentOnly) {
  if (!Protein.Translated()) return;
  Protein.Untranslate();
  TSequenceList list;
  Protein.GetSeqData(list);
  Protein.Clear();
  // For a segment, Data's selection must still be the block that was translated.
  if (!SegmentOnly) Data.SelectAll();
  TLines lines;
  std::vector<int32_t> marks;
  for (const auto& seq : list.Items()) {
    lines.push_back(seq->RawData);
    marks.push_back(seq->MarkedSite);
  }
  if (!lines.empty()) Data.ReplaceKeepingMarks(lines, marks);
}

bool FindStopCodon(const TAlignGrid& Protein, int32_t& Row, int32_t& Site) {
  if (Protein.GetIsDNA()) return true;
  for (int32_t r = 0; r < Protein.GetNoOfSeqs(); ++r) {
    // An empty row passes, since k + 1 cannot wrap as size() - 1 would. M*K reports Site 2.
    const std::string& t = Protein.RowText(r);
    // Every position but the last: a stop there ends the reading frame early.
    for (size_t k = 0; k + 1 < t.size(); ++k)
      if (t[k] == '*') {
        Row = r;
        Site = static_cast<int32_t>(k) + 1;
        return false;
      }
  }
  return true;
}

}  // namespace zova
