// TSeqExplorerCore: switching between the nucleotide and the translated
// view of protein-coding data, and the genetic code in use.

#include <algorithm>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"
#include "explorers/sequence/seq_explorer_core.h"
#include "platform/dialogs.h"

namespace zova {

int32_t TSeqExplorerCore::AminoSiteForNucSite(const TD_InputSeqData& Data, int32_t C) {
  const TLongintList* p1 = Data.GetCodonPos1();
  const TLongintList* p2 = Data.GetCodonPos2();
  const TLongintList* p3 = Data.GetCodonPos3();
  if (!p1 || !p2 || !p3) return 0;
  const int32_t n = std::min({p1->Count(), p2->Count(), p3->Count()});
  for (int32_t k = 0; k < n; ++k) {
    if (p1->Get(k) == C || p2->Get(k) == C || p3->Get(k) == C) return k;
    // C lies in a gap before this codon: the codon before it.
    if (p3->Get(k) > C) return std::max(k - 1, 0);
  }
  return 0;
}

void TSeqExplorerCore::Translate() {
  TD_InputSeqData* d = Data();
  if (!d) return;
  if (!EditNowOrLater([this] { Translate(); })) return;
  d->ClearComputedStatsCache();
  const bool checked = !FActions.Checked("ActionTranslate");
  FActions.SetChecked("ActionTranslate", checked);
  if (checked || !FView.DispTranslated) {
    FSavedNucCol = std::max(FCol - FFixedCols, 0);
    d->AddJobsPending(TToJobsPending{svUpdateAASeq});
    if (FView.CurAttrDisp == zovLabelled) FView.CurAttrDisp = zovNone;
    bool translated = false;
    try {
      translated = d->DoTranslation();
    } catch (const EAbort&) {
      // A stopped translation ends quietly in the nucleotide view.
    } catch (const std::exception& e) {
      Dialogs().MessageDlg(UserErrorText(e, "Could not translate the sequences"), TMsgDlgType::mtInformation, {mbOK},
                           0);
    }
    if (!translated) {
      FActions.SetChecked("ActionTranslate", false);
      FView.DispTranslated = false;
      Changed();
      return;
    }
    FTranslateHint = "Display nucleotides";
    const int32_t k = AminoSiteForNucSite(*d, FSavedNucCol);
    const int32_t fixed = NumberOfFixedColsVisible();
    SetGridCounts(FRowCount, fixed + d->GetNoOfSites(), fixed);
    FCol = FFixedCols + k;
    // The status bar takes the gene or domain of the site under the cursor again.
    FView.StatusBarDomain = nullptr;
    FNucMotifHistory = FSearchHistory;
    FSearchHistory = FAminoMotifHistory;
  } else {
    FTranslateHint = "Translate Sequences";
    d->DoUntranslation();
    // The status bar takes the gene or domain of the site under the cursor again.
    FView.StatusBarDomain = nullptr;
    const int32_t fixed = NumberOfFixedColsVisible();
    SetGridCounts(FRowCount, fixed + d->GetNoOfNucSites(), fixed);
    FCol = std::min(FFixedCols + FSavedNucCol, FColCount - 1);
    FAminoMotifHistory = FSearchHistory;
    FSearchHistory = FNucMotifHistory;
  }
  FView.GridCol = FCol;
  if (FCol < FLeftCol || FCol >= FLeftCol + FVisibleCols) SetLeftCol(FCol - FVisibleCols / 2);
  // Each view offers its own motif history.
  if (FSearchHistory.empty()) {
    FSearchText = MsgSearchForAMotif;
  } else {
    FSearchText = FSearchHistory.front();
    if (!FSearchText.empty()) FView.MotifQuery = UpperCase(FSearchText);
    ResetSearchBtns();
  }
  FView.CurAttrDisp = zovNone;
  FSiteBoxValue = FCol - NumberOfFixedColsVisible() + 1;
  FSiteBoxMax = std::max(d->GetNoOfSites(), 1);
  FView.FStatusStrings.Set(0, "/" + std::to_string(d->GetNoOfSites()));
  FView.FStatusStrings.Set(1, "Highlighted: None");
  FView.FStatusStrings.Set(3, {});
  AdjustEnabledStatus();
  if (FCol > 0 && FRow > 0) UpdateCurStatisticsStrings(FCol, FRow);
  Changed();
}

void TSeqExplorerCore::UpdateCodeTable() {
  TD_InputSeqData* d = Data();
  if (!d) return;
  if (!EditNowOrLater([this] { UpdateCodeTable(); })) return;
  d->SetCodeTable(d->GetCodeTable());
  d->AddJobsPending(TToJobsPending{svUpdateDegeneracy, svUpdateAASeq});
  FView.CurAttrDisp = zovNone;
  if (FView.DispTranslated) {
    try {
      d->DoTranslation();
    } catch (const EAbort&) {
      // The old translation stays until the next switch.
    }
  }
  HighlightSitesClick(TSeqHighlightKind::None);
  Changed();
}

void TSeqExplorerCore::SelectCodeTable() {
  TD_InputSeqData* d = Data();
  if (!d) return;
  std::string name = d->GetCodeName();
  std::string table;
  const TPromptGuard guard = BeforePrompt();
  if (!Host().ChooseGeneticCode(name, table) || !guard.Lives()) return;
  d->SetCodeName(name);
  d->SetCodeTable(table);
  Host().CodeTableChanged(name, table);
  UpdateCodeTable();
}

}  // namespace zova
