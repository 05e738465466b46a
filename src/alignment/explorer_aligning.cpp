/*
 * Moves selected rows out of the Alignment Explorer's grid into a MUSCLE run and writes aligned or
 * gap-free rows back. The selection check and the option and gap preparation come before
 * NewExplorerMuscleRun copies the rows into a link. PutAlignedBlock is the one place here that
 * replaces grid text, and RemoveGapsForCodons goes through it too. The cursor functions are a pair
 * around a run: what RememberAlignCursor counts, RestoreAlignCursor looks up in the new text. The
 * usage sink is the only state kept between calls.
 */
#include "alignment/explorer_aligning.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "common/environment_info.h"
#include "common/errors.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/zova_thread.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "links/aligner_option_defs.h"
#include "links/muscle_link.h"

namespace zova {

TAlignSelectionCheck CheckAlignSelection(const TAlignGrid& Grid) {
  // The order decides the answer: a single selected row holding only gaps is reported as
  // TooFewRows, not OnlyIndels.
  if (!Grid.BlockSelected() && !Grid.SequenceSelected()) return TAlignSelectionCheck::NothingSelected;
  if (Grid.GetNoOfSelectedSeqs() < 2) return TAlignSelectionCheck::TooFewRows;
  if (!Grid.CanAlignSelectedData()) return TAlignSelectionCheck::OnlyIndels;
  return TAlignSelectionCheck::Ok;
}

std::string TakeGeneticCodeOption(TStringList& Options) {
  const int32_t i = Options.IndexOfName(GeneticCodeTableFlag);
  const std::string value = i < 0 ? std::string() : Trim(Options.ValueFromIndex(i));
  // A value of blanks counts as missing, and raising before Delete leaves Options as they were.
  if (value.empty()) throw EZovaError(MsgMissingGeneticCodeTable);
  Options.Delete(i);
  return value;
}

std::unique_ptr<TMuscleLink> NewExplorerMuscleRun(const TAlignGrid& Grid, bool Codons, const TStringList& Options,
                                                  const std::string& ParentFolder) {
  auto link = std::make_unique<TMuscleLink>(ParentFolder);
  // A codon run counts as DNA even when the grid itself holds protein: with GetIsDNA false and
  // Codons true, IsDNA and IscDNA are true and IsProtein is false.
  link->IsDNA = Grid.GetIsDNA() || Codons;
  link->IscDNA = Codons;
  link->IsProtein = !Grid.GetIsDNA() && !Codons;
  link->Options().Assign(Options);
  link->Threads = GetNoOfProcessors();
  auto rows = std::make_unique<TSequenceList>();
  Grid.GetSelectedData(*rows);
  // The rows keep the grid's own type, which in a codon run can differ from the link's IsDNA.
  rows->IsDNA = Grid.GetIsDNA();
  link->SetSequenceData(std::move(rows));
  return link;
}

std::string MuscleRunsFolder() {
  return std::filesystem::path(GetPrivateOutputFile("Private/MUSCLE/runs/run")).parent_path().string();
}

bool RemoveGapsForCodons(TAlignGrid& Grid) {
  if (!Grid.GetIsProteinCoding()) return false;
  TSequenceList rows;
  Grid.GetSelectedData(rows);
  // Taken before the block is replaced, because the new selection is built from its left column
  // and its rows.
  const TGridRect selection = Grid.CacheSelectionData();
  std::vector<std::string> texts, rests;
  size_t longest = 0, longestRest = 0;
  for (int32_t i = 0; i < rows.Count(); ++i) {
    std::string t = rows[i]->GetSeqData();
    std::erase(t, '-');
    if (t.empty()) throw EZovaError(fmt::format("Could not remove gaps.  Sequence #{} contains only gaps.", i + 1));
    longest = std::max(longest, t.size());
    // Splits off the incomplete last codon: 8 bases give cut 6 and a remainder of 2.
    const size_t cut = t.size() - t.size() % 3;
    rests.push_back(t.substr(cut));
    longestRest = std::max(longestRest, rests.back().size());
    t.resize(cut);
    texts.push_back(std::move(t));
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    // Padding to both maxima gives every row the same length, as a block needs. Gap-free rows
    // ATGAAC and ATGAAACC have longest 8 and longestRest 2, so they become ATGAAC---- and
    // ATGAAA--CC.
    texts[i].resize(longest, '-');
    rests[i].resize(longestRest, '-');
    texts[i] += rests[i];
  }
  PutAlignedBlock(Grid, texts);
  Grid.Select(selection.Left, selection.Top, selection.Left + static_cast<int32_t>(longest - longestRest),
              selection.Bottom);
  return true;
}

TAlignCursorMemory RememberAlignCursor(const TAlignGrid& Grid) {
  TAlignCursorMemory m;
  // Row is still 0 here, which RestoreAlignCursor takes as nothing to do.
  if (Grid.BlockSelected() || Grid.SequenceSelected()) return m;
  const int32_t seq = Grid.Row() - Grid.FixedRows();
  if (seq < 0 || seq >= Grid.SeqList().Count()) return m;
  const std::string& text = Grid.RowText(seq);
  const int32_t site = Grid.Col() - Grid.FixedCols() + 1;
  // For A-CG with the cursor at site 3 this counts two bases and one gap. Their sum is the old
  // site, from which the restore measures the distance to the left edge.
  for (int32_t s = 1; s <= site && s <= static_cast<int32_t>(text.size()); ++s)
    ++(text[static_cast<size_t>(s - 1)] == '-' ? m.GapsBefore : m.BasesBefore);
  m.Row = Grid.Row();
  m.LeftCol = Grid.LeftCol();
  m.TopRow = Grid.TopRow();
  return m;
}

void RestoreAlignCursor(TAlignGrid& Grid, const TAlignCursorMemory& M) {
  if (M.BasesBefore <= 0 || M.Row <= 0) return;
  const int32_t seq = M.Row - Grid.FixedRows();
  if (seq < 0 || seq >= Grid.SeqList().Count()) return;
  const std::string& text = Grid.RowText(seq);
  int32_t bases = 0, site = 0;
  // Stops at the remembered residue: for two bases and the new text --AC-G, site ends as 4.
  for (size_t i = 0; i < text.size() && bases < M.BasesBefore; ++i)
    if (text[i] != '-') {
      ++bases;
      site = static_cast<int32_t>(i) + 1;
    }
  if (bases < M.BasesBefore) return;
  Grid.SetCursor(Grid.SiteIndexToColumn(site), M.Row);
  // As far from the left edge as before: the sites before the cursor moved
  // with it. A view that began at the first site keeps showing the start of
  // the alignment (the gaps the run put there) while the residue stays in it.
  if (M.LeftCol == Grid.FixedCols() && Grid.SiteIndexToColumn(site) < Grid.FixedCols() + Grid.VisibleColCount)
    Grid.SetLeftCol(Grid.FixedCols());
  else
    Grid.SetLeftCol(Grid.SiteIndexToColumn(site) + M.LeftCol - Grid.SiteIndexToColumn(M.BasesBefore + M.GapsBefore));
  Grid.SetTopRow(M.TopRow);
}

std::string ExplorerAlignUsageJson(const std::string& DataType, const TAlignGrid& Grid,
                                   const nlohmann::ordered_json& Settings) {
  nlohmann::ordered_json record;
  record["[Technical Info]"] = GetTechnicalInfoJSON();
  nlohmann::ordered_json general;
  general["Data Type"] = DataType;
  general["No. of Taxa"] = Grid.GetNoOfSeqs();
  general["No. of Sites"] = Grid.GetMaxNoOfSites();
  record["[General Info]"] = general;
  record["[Analysis Settings]"] = Settings;
  return record.dump();
}

std::string MuscleUsageDataType(TSnTokenCode DataType) {
  switch (DataType) {
    case snCoding:
    case snCodingDna:
      return "translated codons";
    case snNucleotide:
      return "dna";
    case snProtein:
      return "amino acid";
    default:
      throw EZovaError("invalid data type specified for MUSCLE alignment");
  }
}

namespace {
// A function-local static exists from its first use, so a sink can be installed at any point of
// start-up. While it is empty, records are dropped.
std::function<void(const std::string&)>& UsageSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void SetAlignUsageSink(std::function<void(const std::string& Json)> Sink) { UsageSink() = std::move(Sink); }

void SendAlignUsageRecord(const std::string& Json) {
  try {
    if (UsageSink()) UsageSink()(Json);
  } catch (...) {
    // A usage record never stops an alignment.
  }
}

void JoinWithUndoStepBelow(TAlignGrid& Grid, int32_t First) {
  // First is the index of the newer step's first record. With 4 records before the step and 6
  // after it, Items(4) is marked as continuing record 3. At 0 there is no step below to join.
  if (First > 0 && First < Grid.UndoList().Count()) Grid.UndoList().Items(First)->Continues = true;
}

void PutAlignedBlock(TAlignGrid& Grid, const std::vector<std::string>& Texts) {
  // The destructor puts the old EditEnabled back even when Replace raises.
  struct TEditGuard {
    TAlignGrid& G;
    bool Old;
    ~TEditGuard() { G.EditEnabled = Old; }
  } guard{Grid, Grid.EditEnabled};
  Grid.EditEnabled = true;
  Grid.Replace(Texts);
}

}  // namespace zova
