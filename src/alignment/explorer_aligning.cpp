#include "alignment/explorer_aligning.h"

#include <filesystem>

#include "common/errors.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/zova_thread.h"
#include "data/sequence_list.h"
#include "links/aligner_option_defs.h"
#include "links/muscle_link.h"

namespace zova {

TAlignSelectionCheck CheckAlignSelection(const TAlignGrid& Grid) {
  if (!Grid.BlockSelected() && !Grid.SequenceSelected()) return TAlignSelectionCheck::NothingSelected;
  if (Grid.GetNoOfSelectedSeqs() < 2) return TAlignSelectionCheck::TooFewRows;
  if (!Grid.CanAlignSelectedData()) return TAlignSelectionCheck::OnlyIndels;
  return TAlignSelectionCheck::Ok;
}

std::string TakeGeneticCodeOption(TStringList& Options) {
  const int32_t i = Options.IndexOfName(GeneticCodeTableFlag);
  const std::string value = i < 0 ? std::string() : Trim(Options.ValueFromIndex(i));
  if (value.empty()) throw EZovaError(MsgMissingGeneticCodeTable);
  Options.Delete(i);
  return value;
}

std::unique_ptr<TMuscleLink> NewExplorerMuscleRun(const TAlignGrid& Grid, bool Codons, const TStringList& Options,
                                                  const std::string& ParentFolder) {
  auto link = std::make_unique<TMuscleLink>(ParentFolder);
  link->IsDNA = Grid.GetIsDNA() || Codons;
  link->IscDNA = Codons;
  link->IsProtein = !Grid.GetIsDNA() && !Codons;
  link->Options().Assign(Options);
  link->Threads = GetNoOfProcessors();
  auto rows = std::make_unique<TSequenceList>();
  Grid.GetSelectedData(*rows);
  rows->IsDNA = Grid.GetIsDNA();
  link->SetSequenceData(std::move(rows));
  return link;
}

std::string MuscleRunsFolder() {
  return std::filesystem::path(GetPrivateOutputFile("Private/MUSCLE/runs/run")).parent_path().string();
}

void PutAlignedBlock(TAlignGrid& Grid, const std::vector<std::string>& Texts) {
  struct TEditGuard {
    TAlignGrid& G;
    bool Old;
    ~TEditGuard() { G.EditEnabled = Old; }
  } guard{Grid, Grid.EditEnabled};
  Grid.EditEnabled = true;
  Grid.Replace(Texts);
}

}  // namespace zova
