/*
 * Keeps three structures in step: the data set's record list, which owns genes and domains, the
 * dialog's rows, which point into that list, and the site marks, which name the record holding a
 * site. Initialize builds the rows and links domains to genes, and the explorer's adding, editing
 * and deleting commands call it before they look up a mark. Accepted changes reach list and rows
 * first, then the marks, then the count of independent sites. Deleting goes the other way and
 * clears marks and rows before a record is freed. Sites are stored from 0, while typed and
 * displayed numbers start at 1.
 */
#include "explorers/gene_domain_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "common/char_codes.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/longint_list.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/command_data.h"
#include "data/data_export.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// Value is written only on success.
bool ParseSiteNumber(const std::string& Text, int32_t& Value) {
  const std::string t = Trim(Text);
  if (t.empty()) return false;
  std::string_view digits = t;
  if (digits.front() == '+') digits.remove_prefix(1);
  int64_t v = 0;
  // from_chars accepts neither leading blanks nor a plus sign, hence the trimming above. Parsing
  // into 64 bits lets the range test below see values beyond 32 bits, and comparing end with the
  // end of the text rejects "12a", where parsing stops at the letter.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || v < INT32_MIN || v > INT32_MAX)
    return false;
  Value = static_cast<int32_t>(v);
  return true;
}

std::string RecordName(const TDomainInfo& R) { return R.GetIsDomain() ? R.Name : R.GeneName; }

// A site of Record's range may hold Record itself, its gene, or one of its domains.
bool MarkBelongsTo(const TDomainInfo* Mark, const TDomainInfo* Record) {
  // An unmarked site is open to any record, even when Record is null.
  if (!Mark || Mark == Record) return true;
  if (!Record) return false;
  if (Mark == Record->ParentGene) return true;
  // True for the domains of a gene Record. A sibling domain fails here, because its ParentGene is
  // the shared gene and not Record, so two domains of one gene count as strangers.
  return Mark->ParentGene == Record;
}

// No record of the data set keeps pointing at a freed one.
void ForgetRecord(const TDomainInfo* Info) {
  // The cast gives null both when no explorer view is installed and when the view is of another
  // type. Without this step the status bar would keep a pointer to a freed record.
  if (auto* view = dynamic_cast<TSeqExplorerView*>(VS_SeqDataExplorer))
    if (view->StatusBarDomain == Info) view->StatusBarDomain = nullptr;
}

}  // namespace

// ---- The properties editor ----

TDomainProperties PropertiesOfRecord(const TDomainInfo& Record, bool HasDNA) {
  TDomainProperties p;
  p.IsGene = !Record.GetIsDomain();
  p.Name = p.IsGene ? Record.GeneName : Record.Name;
  // A stored 0 is shown as "1", and an unset -1 as an empty text, which ApplyProperties cannot
  // parse and therefore leaves unset in the record.
  p.FromText = Record.FromSite >= 0 ? std::to_string(Record.FromSite + 1) : "";
  p.ToText = Record.ToSite >= 0 ? std::to_string(Record.ToSite + 1) : "";
  p.IsUsed = Record.IsUsed;
  p.IsCoding = Record.IsCoding;
  p.CodonStart = Record.CodonStart;
  p.CodingEnabled = HasDNA;
  return p;
}

// Tests only whether the site texts are numbers, not their range or order, so
// ValidateDomainProperties has to accept the page first. A text that does not parse leaves the
// record's old site in place.
void ApplyProperties(const TDomainProperties& Page, TDomainInfo& Record) {
  (Page.IsGene ? Record.GeneName : Record.Name) = Page.Name;
  int32_t from = 0, to = 0;
  if (ParseSiteNumber(Page.FromText, from)) Record.FromSite = from - 1;
  if (ParseSiteNumber(Page.ToText, to)) Record.ToSite = to - 1;
  Record.IsUsed = Page.IsUsed;
  // Without DNA the page cannot change the coding fields, so the record keeps its own values.
  if (Page.CodingEnabled) {
    Record.IsCoding = Page.IsCoding;
    // The codon-start list is enabled only with "Is Coding".
    if (Page.IsCoding) Record.CodonStart = std::clamp(Page.CodonStart, 0, 2);
  }
}

// Returns the first problem together with the field it concerns; a default result means the page
// is acceptable. The site numbers are parsed first because the later range and mark checks use
// them.
TPropertyCheck ValidateDomainProperties(const TDomainProperties& Page, int32_t NoOfSites, const TD_InputSeqData* Data,
                                        const TDomainInfo* Record) {
  const char* kind = Page.IsGene ? "gene" : "domain";
  int32_t from = 0, to = 0;
  if (!ParseSiteNumber(Page.FromText, from))
    return {fmt::format("A valid integer is required for the {} start site", kind), TPropertyField::From};
  if (!ParseSiteNumber(Page.ToText, to))
    return {fmt::format("A valid integer is required for the {} end site", kind), TPropertyField::To};
  const bool named = !Trim(Page.Name).empty();
  if (Page.IsGene) {
    if (from < 1 || from > to) return {"Invalid gene start site", TPropertyField::From};
  } else {
    if (!named) return {"Domain name is required", TPropertyField::Name};
    if (from < 1 || to < from) return {"Invalid domain start site", TPropertyField::From};
  }
  // Sites beyond the data would never be drawn and cannot be marked.
  if (NoOfSites > 0 && to > NoOfSites)
    return {fmt::format("Invalid {} end site: the data have {} sites", kind, NoOfSites), TPropertyField::To};
  if (Page.IsGene && !named) return {"Gene name is required", TPropertyField::Name};
  if (Data && Data->GetDomainMarks()) {
    const TAllSiteDomainMark& marks = *Data->GetDomainMarks();
    // The typed numbers start at 1, the marks at 0: From 5 and To 8 test the marks 4 to 7. The
    // bound on the marks is still needed, since the end check above is skipped when NoOfSites is
    // 0.
    for (int32_t s = from - 1; s <= to - 1 && s < marks.GetNoOfSites(); ++s) {
      const TDomainInfo* mark = marks.GetDomainMark(s);
      // mark can be dereferenced below because MarkBelongsTo answers true for null. With a null
      // Record, any marked site is a conflict.
      if (!MarkBelongsTo(mark, Record))
        return {fmt::format("Site {} is used by another gene or domain ({}).  Please choose other sites.", s + 1,
                            RecordName(*mark)),
                TPropertyField::From};
    }
  }
  return {};
}

// ---- The site picker ----

std::string TSitePickState::CheckPick(int32_t Site) const {
  const TAllSiteDomainMark* marks = FData.GetDomainMarks();
  if (!marks || !FEdited) return {};
  // A marked site is judged by its owner alone: the edited record and its gene are accepted,
  // another record is refused.
  if (const TDomainInfo* mark = marks->GetDomainMark(Site)) {
    return mark == FEdited || mark == FEdited->ParentGene ? "" : MsgSiteUsedByAnotherDomain;
  }
  // The range to scan lies between the pick and the opposite end already stored: with a stored end
  // of 9, picking 5 as the start scans 5 to 9. If the opposite end is unset or on the wrong side,
  // from stays -1 and the loop does not run.
  int32_t from = -1, to = -1;
  if (!FEndSiteMode && FEdited->ToSite >= 0 && Site <= FEdited->ToSite) {
    from = Site;
    to = FEdited->ToSite;
  } else if (FEndSiteMode && FEdited->FromSite >= 0 && FEdited->FromSite <= Site) {
    from = FEdited->FromSite;
    to = Site;
  }
  for (int32_t s = from; s >= 0 && s <= to; ++s) {
    const TDomainInfo* mark = marks->GetDomainMark(s);
    if (mark && mark != FEdited && mark->ParentGene != FEdited) return MsgNoncontinuousDomain;
  }
  return {};
}

TSitePickState::TColors TSitePickState::CellColors(int32_t Site, bool Selected) const {
  // The order of the tests matters: selection wins over any mark, then come the edited record, its
  // gene and its sibling domains, and what is left belongs to other records.
  if (Selected) return {0x000080, 0xFFFFFF};
  const TDomainInfo* mark = FData.GetDomainMarks() ? FData.GetDomainMarks()->GetDomainMark(Site) : nullptr;
  if (!mark) return {0xFFFFFF, 0x000000};
  if (mark == FEdited) return {0xFFFF00, 0x000000};
  if (FEdited && mark == FEdited->ParentGene) return {0xFFA500, 0xFFFFFF};
  // The test for a non-null ParentGene keeps two domains without a gene from passing as siblings,
  // as their null parents would compare equal.
  if (FEdited && FEdited->ParentGene && mark->ParentGene == FEdited->ParentGene) return {0xFF0000, 0x808080};
  return {0xFF0000, 0xFFFFFF};
}

std::string TSitePickState::RecordText(int32_t Site) const {
  const TDomainInfo* mark = FData.GetDomainMarks() ? FData.GetDomainMarks()->GetDomainMark(Site) : nullptr;
  if (!mark) return "Independent";
  return mark->GeneName.empty() ? mark->Name : mark->Name + " (" + mark->GeneName + ")";
}

// ---- The genes and domains dialog ----

TGeneDomainDlgState::TGeneDomainDlgState(TD_InputSeqData& Data) : FData(Data) {}

TGeneDomainDlgState::~TGeneDomainDlgState() = default;

// Hands the record to the data set's list, created here on first use. The returned pointer is not
// owning; rows, marks and gene links may hold it until FreeRecord.
TDomainInfo* TGeneDomainDlgState::OwnRecord(std::unique_ptr<TDomainInfo> Record) {
  if (!FData.GetAllDomainInfo()) FData.SetAllDomainInfo(std::make_unique<TAllDomainInfo>());
  return FData.GetAllDomainInfo()->Add(std::move(Record));
}

// Expects that rows, marks and the parent's ChildDomains no longer name Info; DeleteDomain sees to
// that before it calls here.
void TGeneDomainDlgState::FreeRecord(TDomainInfo* Info) {
  ForgetRecord(Info);
  std::unique_ptr<TDomainInfo> removed;
  if (FData.GetAllDomainInfo()) FData.GetAllDomainInfo()->Remove(Info, removed);
}

void TGeneDomainDlgState::Initialize() {
  if (FInitialized) return;
  // Set before the work starts, so that a call arriving while pending events are processed returns
  // at once and does not add the rows twice.
  FInitialized = true;
  // Works on a copy of the pointers, because AddGtGene can append new genes to the list, which
  // would upset a loop running over the list itself.
  std::vector<TDomainInfo*> records;
  if (const TAllDomainInfo* list = FData.GetAllDomainInfo())
    for (const auto& info : list->DomainInfos()) records.push_back(info.get());
  for (TDomainInfo* record : records) {
    if (!record) continue;
    // A record that fails is reported and skipped, and the remaining ones are still loaded.
    try {
      AddGtDomain(record);
    } catch (const std::exception& E) {
      Dialogs().ShowMessage(std::string("Oh no! An error occurred when initializing domains: ") + UserErrorText(E));
    }
    ProcessPendingEvents();
  }
  // Has to wait until the loop above is done: a gene may come before its domains in the list, and
  // only now are they all attached.
  for (TDomainInfo* row : FRows)
    if (!row->GetIsDomain()) row->UpdateGeneBoundaries();
  RecountIndependents();
}

// Finds the gene a domain names by exact GeneName: first among the rows, then in the list, where
// it may still be waiting for its row. Only when both fail is a gene created, so several domains
// with the same GeneName share one record.
TDomainInfo* TGeneDomainDlgState::AddGtGene(TDomainInfo* Domain) {
  for (TDomainInfo* row : FRows)
    if (!row->GetIsDomain() && row->GeneName == Domain->GeneName) return row;
  // A gene record of the list that has no row yet.
  if (const TAllDomainInfo* list = FData.GetAllDomainInfo())
    for (const auto& info : list->DomainInfos())
      if (info && !info->GetIsDomain() && info->GeneName == Domain->GeneName) {
        FRows.push_back(info.get());
        return info.get();
      }
  auto gene = std::make_unique<TDomainInfo>();
  gene->SetIsDomain(false);
  gene->GeneName = Domain->GeneName;
  // The new gene starts with the range and coding of the first domain naming it. Later domains
  // find its row above and change nothing here.
  gene->FromSite = Domain->FromSite;
  gene->ToSite = Domain->ToSite;
  gene->IsCoding = Domain->IsCoding;
  gene->CodonStart = Domain->CodonStart;
  gene->IsUsed = true;
  TDomainInfo* raw = OwnRecord(std::move(gene));
  FRows.push_back(raw);
  return raw;
}

void TGeneDomainDlgState::AddGtDomain(TDomainInfo* Record) {
  if (!Record->GetIsDomain()) {
    // The gene may already have a row, added by AddGtGene for a domain that came earlier in the
    // list.
    if (IndexOfRow(Record) < 0) FRows.push_back(Record);
    return;
  }
  if (!Trim(Record->GeneName).empty()) {
    TDomainInfo* gene = nullptr;
    try {
      gene = AddGtGene(Record);
    } catch (const std::exception& E) {
      Dialogs().ShowMessage(std::string("Oh no! An error occurred when setting up domains: ") + UserErrorText(E));
    }
    if (gene) {
      Record->ParentGene = gene;
      // The link may exist already from earlier loading; a second entry would make the domain
      // appear twice among the gene's children.
      if (std::find(gene->ChildDomains.begin(), gene->ChildDomains.end(), Record) == gene->ChildDomains.end())
        gene->ChildDomains.push_back(Record);
      AddInfo(Record);
      return;
    }
  }
  // Reached by domains with a blank gene name, and by those whose gene could not be set up. They
  // become rows of their own at the end.
  FRows.push_back(Record);
}

TDomainInfo* TGeneDomainDlgState::RowInfo(int32_t Index) const {
  return Index >= 0 && Index < NoOfRows() ? FRows[static_cast<size_t>(Index)] : nullptr;
}

int32_t TGeneDomainDlgState::IndexOfRow(const TDomainInfo* Info) const {
  const auto it = std::find(FRows.begin(), FRows.end(), Info);
  return it == FRows.end() ? -1 : static_cast<int32_t>(it - FRows.begin());
}

int32_t TGeneDomainDlgState::ColCount() const { return FData.GetIsNuc() ? 9 : 7; }

void TGeneDomainDlgState::RecountIndependents() {
  TAllSiteDomainMark* marks = FData.GetDomainMarks();
  if (!marks) {
    // A count of 0 makes NewRecord refuse, so without marks no record can be added there.
    FIndependentCount = 0;
    return;
  }
  marks->IndependentCount = -1;
  FIndependentCount = marks->GetIndependentCount();
}

TGeneDomainCell TGeneDomainDlgState::CellLook(int32_t Col, int32_t GridRow) const {
  using I = TGeneDomainCell::TImage;
  TGeneDomainCell cell;
  const bool nuc = FData.GetIsNuc();
  if (GridRow == 0) {
    // The array lengths have to match ColCount(): 9 columns for nucleotide data, 7 otherwise. Col
    // is tested against ColCount() before it is used as an index.
    static const char* const NucHeaders[] = {"Gene",      "Domain",      "From", "To", "#Sites",
                                             "Is Coding", "Codon Start", "",     ""};
    static const char* const OtherHeaders[] = {"Gene", "Domain", "From", "To", "#Sites", "", ""};
    if (Col >= 0 && Col < ColCount()) cell.Text = nuc ? NucHeaders[Col] : OtherHeaders[Col];
    cell.Header = true;
    cell.Centred = true;
    return cell;
  }
  if (IsIndependentsRow(GridRow)) {
    const TAllSiteDomainMark* marks = FData.GetDomainMarks();
    if (Col == 0) {
      cell.Image = marks && marks->UseIndependentSites ? I::DomainChecked : I::DomainUnchecked;
      cell.Text = "Independents";
    } else if (Col == 4) {
      cell.Text = std::to_string(FIndependentCount);
      cell.RightAligned = true;
    }
    return cell;
  }
  const TDomainInfo* r = GridRowInfo(GridRow);
  if (!r) return cell;
  const bool gene = !r->GetIsDomain();
  const bool ofGene = !gene && r->ParentGene;
  // Without a running search no name is highlighted.
  const bool match = FSearch && FSearch->DomainNameIsMatch(r);
  auto checkImage = [r, gene]() {
    if (gene) {
      // A gene's box has three states, taken from CheckBoxState; a domain falls through to its own
      // IsUsed below.
      switch (r->CheckBoxState()) {
        case cbsChecked:
          return I::GeneChecked;
        case cbsUnchecked:
          return I::GeneUnchecked;
        case cbsPartiallyChecked:
          return I::GenePartly;
      }
    }
    return r->IsUsed ? I::DomainChecked : I::DomainUnchecked;
  };
  switch (Col) {
    case 0:
      // A record has its name and box in one of the two name columns: genes and free domains in
      // column 0, domains of a gene in column 1. ToggleCheck uses the same split and has to change
      // with it.
      if (gene || !ofGene) {
        cell.Image = checkImage();
        cell.Text = gene ? r->GeneName : r->Name;
        cell.Magenta = match;
      }
      break;
    case 1:
      if (ofGene) {
        cell.Image = checkImage();
        cell.Text = r->Name;
        cell.Magenta = match;
      }
      break;
    case 2:
      cell.Text = r->FromSite >= 0 ? std::to_string(r->FromSite + 1) : "?";
      cell.RightAligned = true;
      break;
    case 3:
      cell.Text = r->ToSite >= 0 ? std::to_string(r->ToSite + 1) : "?";
      cell.RightAligned = true;
      break;
    case 4:
      cell.Text = r->GetNoOfSites() >= 0 ? std::to_string(r->GetNoOfSites()) : "0";
      cell.RightAligned = true;
      break;
    case 5:
      // Column 5 has two roles: the coding box for nucleotide data, and otherwise the edit button,
      // which nucleotide data have in column 7.
      if (!nuc) {
        if (!gene) cell.Image = I::EditButton;
      } else if (!r->IsCoding) {
        cell.Image = I::CodingUnchecked;
      } else if (gene) {
        // all_of is true for an empty list, so a coding gene without domains shows as fully
        // checked.
        const bool all = std::all_of(r->ChildDomains.begin(), r->ChildDomains.end(),
                                     [](const TDomainInfo* d) { return d->IsCoding; });
        cell.Image = all ? I::CodingChecked : I::CodingPartly;
      } else {
        cell.Image = I::CodingChecked;
      }
      break;
    case 6:
      if (nuc && !gene && r->IsCoding) {
        static const char* const Starts[] = {"1st Site", "2nd Site", "3rd Site"};
        // CodonStart counts from 0, so 0 reads "1st Site". The clamp keeps an odd stored value
        // from indexing outside the three texts.
        cell.Text = Starts[std::clamp(r->CodonStart, 0, 2)];
        cell.Centred = true;
      }
      break;
    case 7:
      if (nuc) cell.Image = I::EditButton;
      break;
    default:
      break;
  }
  return cell;
}

// Inserts a row only; the record must already be in the list, and a domain's ParentGene must be
// set and have a row.
void TGeneDomainDlgState::AddInfo(TDomainInfo* Info) {
  if (TDomainInfo* gene = Info->ParentGene) {
    const int32_t geneRow = IndexOfRow(gene);
    // Thrown before the rows are touched, so a failure leaves them as they were.
    if (geneRow < 0) throw EZovaError(MsgMissingParentRow);
    // Directly after the gene's last domain row.
    int32_t at = geneRow + 1;
    while (at < NoOfRows() && FRows[static_cast<size_t>(at)]->ParentGene == gene) ++at;
    FRows.insert(FRows.begin() + at, Info);
  } else {
    FRows.push_back(Info);
  }
  RecountIndependents();
}

// Takes away the row only; the record stays in the list and keeps its marks.
void TGeneDomainDlgState::RemoveInfo(const TDomainInfo* Info) {
  std::erase(FRows, Info);
  RecountIndependents();
}

std::string TGeneDomainDlgState::NextAvailableGeneName() const {
  // The lowest free number is used, so gaps are filled again: with Gene-1 and Gene-3 present the
  // result is Gene-2.
  for (int32_t n = 1; n < INT32_MAX; ++n) {
    const std::string name = "Gene-" + std::to_string(n);
    const bool taken = std::any_of(FRows.begin(), FRows.end(), [&name](const TDomainInfo* r) {
      return !r->GetIsDomain() && SameText(r->GeneName, name);
    });
    if (!taken) return name;
  }
  return "Gene-" + std::to_string(INT32_MAX);
}

std::string TGeneDomainDlgState::NextAvailableDomainName() const {
  const TAllDomainInfo* list = FData.GetAllDomainInfo();
  for (int32_t n = 1; n < INT32_MAX; ++n) {
    const std::string name = "Domain-" + std::to_string(n);
    // The list is asked as well as the rows, so a name held by a record without a row also counts
    // as taken.
    const bool taken =
        std::any_of(FRows.begin(), FRows.end(),
                    [&name](const TDomainInfo* r) { return r->GetIsDomain() && SameText(r->Name, name); }) ||
        (list && list->DomainNameIsUsed(name));
    if (!taken) return name;
  }
  return "Domain-" + std::to_string(INT32_MAX);
}

std::string TGeneDomainDlgState::NewRecord(bool Gene, bool Insert, int32_t SelectedGridRow) {
  // Needed before the count is read, because a dialog that has not been initialized has not
  // counted its independent sites.
  Initialize();
  // The returned text is the reason for refusing; an empty one means that the record was added.
  if (FIndependentCount == 0) return Gene ? MsgNoIndependentSitesForGene : MsgNoIndependentSitesForDomain;
  ClearSearch();
  auto record = std::make_unique<TDomainInfo>();
  record->SetIsDomain(!Gene);
  (Gene ? record->GeneName : record->Name) = Gene ? NextAvailableGeneName() : NextAvailableDomainName();
  record->IsUsed = true;
  record->IsCoding = FData.GetIsNuc() && FData.GetIsCoding();
  // The record gets a row but no marks yet: it has no range until it is edited, and
  // UpdateMarksForDomainInfo then marks its sites.
  TDomainInfo* raw = OwnRecord(std::move(record));
  // With the rows G1, d1, d2 and grid row 3 selected, at starts at 2 and steps back over both
  // domains to 0, so the new row never splits a gene from its domains.
  if (Insert) {
    // Before the gene (or free domain) of the selected row; the
    // Independents row inserts at the end.
    int32_t at = std::clamp(SelectedGridRow - 1, 0, NoOfRows());
    while (at > 0 && at < NoOfRows() && FRows[static_cast<size_t>(at)]->ParentGene) --at;
    FRows.insert(FRows.begin() + at, raw);
  } else {
    FRows.push_back(raw);
  }
  if (FData.GetDomainMarks()) FData.GetDomainMarks()->IsDirty = true;
  return {};
}

bool TGeneDomainDlgState::AddDomainToGeneEnabled(int32_t SelectedGridRow) const {
  const TDomainInfo* r = GridRowInfo(SelectedGridRow);
  return r && !r->GetIsDomain();
}

bool TGeneDomainDlgState::DeleteEnabled(int32_t SelectedGridRow) const {
  return NoOfRows() > 0 && GridRowInfo(SelectedGridRow) != nullptr;
}

std::string TGeneDomainDlgState::AddDomainToGene(int32_t SelectedGridRow, const TEditRecord& Edit) {
  TDomainInfo* gene = GridRowInfo(SelectedGridRow);
  if (!gene || gene->GetIsDomain()) return MsgSelectAGeneFirst;
  ClearSearch();
  auto domain = std::make_unique<TDomainInfo>();
  domain->SetIsDomain(true);
  domain->Name = NextAvailableDomainName();
  domain->GeneName = gene->GeneName;
  domain->ParentGene = gene;
  domain->IsCoding = gene->IsCoding;
  domain->IsUsed = true;
  const TDomainInfo old;  // no range before
  // Until the editor accepts, only this function knows the domain, so a cancel simply destroys it
  // and there is nothing to undo. A cancel returns an empty text, just like success.
  if (!Edit || !Edit(*domain)) return {};
  ClearSearch();
  TDomainInfo* raw = OwnRecord(std::move(domain));
  // Has to precede UpdateMarksForDomainInfo, which derives the gene's range from ChildDomains and
  // would otherwise miss the new domain.
  gene->ChildDomains.push_back(raw);
  AddInfo(raw);
  UpdateMarksForDomainInfo(*raw, old);
  return {};
}

void TGeneDomainDlgState::ClearMarksOf(const TDomainInfo* Info, int32_t From, int32_t To) {
  TAllSiteDomainMark* marks = FData.GetDomainMarks();
  if (!marks || From < 0) return;
  // Sites in the range that meanwhile belong to another record are left alone.
  for (int32_t s = std::max(From, 0); s <= To && s < marks->GetNoOfSites(); ++s)
    if (marks->GetDomainMark(s) == Info) marks->SetDomainMark(s, nullptr);
}

// A domain takes over sites of its gene, and a gene takes over sites of its own domains. Whoever
// marks a gene must therefore mark its domains again afterwards, or their marks are lost.
void TGeneDomainDlgState::MarkRange(TDomainInfo* Info) {
  TAllSiteDomainMark* marks = FData.GetDomainMarks();
  if (!marks || Info->FromSite < 0 || Info->ToSite < Info->FromSite) return;
  // Within the data only; sites of unrelated records keep their owners.
  for (int32_t s = Info->FromSite; s <= Info->ToSite && s < marks->GetNoOfSites(); ++s)
    if (MarkBelongsTo(marks->GetDomainMark(s), Info)) marks->SetDomainMark(s, Info);
}

void TGeneDomainDlgState::UpdateGeneCoordinates(TDomainInfo& Gene) {
  // Must come first, while the gene still has its old range; once the range has changed, marks
  // outside the new one would be missed.
  ClearMarksOf(&Gene, Gene.FromSite, Gene.ToSite);
  int32_t from = -1, to = -1;
  for (const TDomainInfo* d : Gene.ChildDomains) {
    // A domain without a complete range does not count. If none has one, from stays -1 and the
    // gene keeps the range it had.
    if (d->FromSite < 0 || d->ToSite < 0) continue;
    from = from < 0 ? d->FromSite : std::min(from, d->FromSite);
    to = std::max(to, d->ToSite);
  }
  if (from >= 0) {
    // Domains at 10 to 19 and 30 to 39 give a gene from 10 to 39, and the sites 20 to 29 between
    // them are marked with the gene itself.
    Gene.FromSite = from;
    Gene.ToSite = to;
  }
  if (Gene.FromSite >= 0 && Gene.ToSite >= Gene.FromSite) {
    MarkRange(&Gene);
    // Gives the domains back the sites that marking the gene has just taken.
    for (TDomainInfo* d : Gene.ChildDomains) MarkRange(d);
  }
  // One coding domain is enough to make the gene coding; CellLook shows the mixed case as partly
  // checked. A gene without domains keeps its own flag.
  if (FData.GetIsNuc() && !Gene.ChildDomains.empty())
    Gene.IsCoding = std::any_of(Gene.ChildDomains.begin(), Gene.ChildDomains.end(),
                                [](const TDomainInfo* d) { return d->IsCoding; });
}

// Called after an edit, when Record already has its new range, which is why the old one comes
// separately. If a free domain moves from 10..19 to 15..24, sites 10 to 14 become independent. For
// a domain of a gene they go to the gene when its recomputed range still covers them.
void TGeneDomainDlgState::UpdateMarksForDomainInfo(TDomainInfo& Record, const TDomainInfo& OldValues) {
  ClearMarksOf(&Record, OldValues.FromSite, OldValues.ToSite);
  if (Record.ParentGene) UpdateGeneCoordinates(*Record.ParentGene);
  MarkRange(&Record);
  // When Record is a gene, the line above has overwritten its domains' marks, so they are set
  // again.
  for (TDomainInfo* d : Record.ChildDomains) MarkRange(d);
  RecountIndependents();
  if (FData.GetDomainMarks()) FData.GetDomainMarks()->IsDirty = true;
  // Signalled last, so that whoever reacts finds ranges, marks and count already up to date.
  FData.DomainsChanged();
}

// For a record that holds no marks yet, so unlike UpdateMarksForDomainInfo it has no old range to
// clear.
void TGeneDomainDlgState::MarkNewRecord(TDomainInfo& Record) {
  MarkRange(&Record);
  RecountIndependents();
  if (FData.GetDomainMarks()) FData.GetDomainMarks()->IsDirty = true;
  FData.DomainsChanged();
}

std::string TGeneDomainDlgState::DeleteQuestion(int32_t SelectedGridRow) const {
  const TDomainInfo* r = GridRowInfo(SelectedGridRow);
  if (!r) return {};
  return r->GetIsDomain() ? "Are you sure you want to delete the selected domain (" + r->Name + ")?"
                          : "Are you sure you want to delete the selected gene (" + r->GeneName + ")?";
}

void TGeneDomainDlgState::DeleteDomain(TDomainInfo* Info) {
  if (!Info) return;
  ClearSearch();
  // Deleting a gene deletes its domains with it. They are copied to a separate list, with the gene
  // last, so that the gene outlives the children that point to it.
  std::vector<TDomainInfo*> doomed(Info->ChildDomains.begin(), Info->ChildDomains.end());
  doomed.push_back(Info);
  // The gene survives when only a domain is deleted, so it must drop its pointer to that domain.
  if (TDomainInfo* gene = Info->ParentGene) std::erase(gene->ChildDomains, Info);
  for (TDomainInfo* d : doomed) {
    ClearMarksOf(d, d->FromSite, d->ToSite);
    // Marks outside the stored range (a range edited by hand) go too.
    if (TAllSiteDomainMark* marks = FData.GetDomainMarks())
      for (int32_t s = 0; s < marks->GetNoOfSites(); ++s)
        if (marks->GetDomainMark(s) == d) marks->SetDomainMark(s, nullptr);
    // The row goes before the record is freed, since FRows does not own its records and would be
    // left with a dangling pointer.
    std::erase(FRows, d);
    FreeRecord(d);
  }
  if (TAllSiteDomainMark* marks = FData.GetDomainMarks()) marks->IsDirty = true;
  FData.DomainsChanged();
  RecountIndependents();
}

void TGeneDomainDlgState::ToggleCheck(int32_t Col, int32_t GridRow) {
  TAllSiteDomainMark* marks = FData.GetDomainMarks();
  if (IsIndependentsRow(GridRow)) {
    if (Col != 0 || !marks) return;
    marks->UseIndependentSites = !marks->UseIndependentSites;
    // The explorer refreshes its site choice as for any other check box.
    marks->IsDirty = true;
    FData.SiteChoiceChanged();
    return;
  }
  TDomainInfo* r = GridRowInfo(GridRow);
  if (!r) return;
  const bool ofGene = r->GetIsDomain() && r->ParentGene;
  // Only a click in the column where CellLook draws the box has an effect; other columns are
  // ignored.
  if ((Col == 0 && !ofGene) || (Col == 1 && ofGene)) {
    r->IsUsed = !r->IsUsed;
    // A gene passes its new state on to its domains, whatever they were before. Toggling a domain
    // changes that domain alone.
    if (!r->GetIsDomain())
      for (TDomainInfo* d : r->ChildDomains) d->IsUsed = r->IsUsed;
    if (marks) marks->IsDirty = true;
    FData.SiteChoiceChanged();
  }
}

bool TGeneDomainDlgState::EditDomainRow(int32_t GridRow, const TEditRecord& Edit) {
  TDomainInfo* r = GridRowInfo(GridRow);
  if (!r || !r->GetIsDomain() || !Edit) return false;
  // Copied before the editor runs, because Edit writes straight into the record. The copy serves
  // to clear old marks, not to restore values, so an Edit that returns false must leave the record
  // unchanged.
  TDomainInfo old;
  old.Assign(*r);
  if (!Edit(*r)) return false;
  ClearSearch();
  UpdateMarksForDomainInfo(*r, old);
  return true;
}

void TGeneDomainDlgState::RenameGene(int32_t GridRow, const std::string& Name) {
  TDomainInfo* r = GridRowInfo(GridRow);
  if (!r || r->GetIsDomain()) return;
  r->GeneName = Name;
  // Its domains name their gene: they follow, so the link survives a session and the exports.
  for (TDomainInfo* d : r->ChildDomains) d->GeneName = Name;
  if (FData.GetDomainMarks()) FData.GetDomainMarks()->IsDirty = true;
}

// ---- Search ----

void TGeneDomainDlgState::ClearSearch() {
  // The search was built from the rows as they were, so the methods that add, edit or delete
  // records drop it, and the next find starts afresh.
  FSearch.reset();
  FSearchResult.clear();
}

// Requires a live FSearch, from which the match numbers are read.
std::string TGeneDomainDlgState::ShowMatch(TDomainInfo* Match) {
  FSearchResult = fmt::format("match {} of {}", FSearch->CurrentMatchNo, FSearch->NumMatches);
  // Grid row 0 is the header, so row index 0 is grid row 1. A match without a row selects 0.
  FSelectedGridRow = IndexOfRow(Match) + 1;
  return FSearchResult;
}

std::string TGeneDomainDlgState::FindFirst(const std::string& Text) {
  if (Trim(Text).empty()) return FSearchResult = MsgNoSearchQuery;
  FSearch = std::make_unique<TDomainInfoSearch>(FRows, Text);
  if (TDomainInfo* m = FSearch->FindFirst()) return ShowMatch(m);
  // Dropping the search after a miss makes the next FindNext or FindPrevious build a new one
  // instead of continuing an empty one.
  FSearch.reset();
  return FSearchResult = MsgNoMatchesFound;
}

std::string TGeneDomainDlgState::FindNext(const std::string& Text) {
  if (Trim(Text).empty()) return FSearchResult = MsgNoSearchQuery;
  // Text matters only when a search has to be started; an existing one goes on with the text it
  // was built from.
  if (!FSearch) return FindFirst(Text);
  if (TDomainInfo* m = FSearch->FindNext()) return ShowMatch(m);
  return FSearchResult = MsgNoMatchesFound;
}

std::string TGeneDomainDlgState::FindPrevious(const std::string& Text) {
  if (Trim(Text).empty()) return FSearchResult = MsgNoSearchQuery;
  // Without a running search, going backward starts at the last match, where FindNext would start
  // at the first.
  if (!FSearch) {
    FSearch = std::make_unique<TDomainInfoSearch>(FRows, Text);
    if (TDomainInfo* m = FSearch->FindLast()) return ShowMatch(m);
    FSearch.reset();
    return FSearchResult = MsgNoMatchesFound;
  }
  if (TDomainInfo* m = FSearch->FindPrevious()) return ShowMatch(m);
  return FSearchResult = MsgNoMatchesFound;
}

std::string TGeneDomainDlgState::SummaryText() {
  if (NoOfRows() == 1)
    FSummary = "1 gene/domain";
  else if (NoOfRows() > 1)
    FSummary = fmt::format("{} genes/domains", NoOfRows());
  return FSummary;
}

std::string TGeneDomainDlgState::CloseRefusal() const {
  const bool anyUsed = std::any_of(FRows.begin(), FRows.end(), [](const TDomainInfo* r) { return r->IsUsed; });
  const TAllSiteDomainMark* marks = FData.GetDomainMarks();
  // An empty result allows closing. One used record or the use of independent sites is enough;
  // with neither, the analysis would have no data left.
  return anyUsed || (marks && marks->UseIndependentSites) ? "" : MsgCannotUnselectAllData;
}

// ---- Site Labels page ----

bool TGeneDomainDlgState::TypeLabel(int32_t Site, char Key) {
  TAllSiteDomainMark* marks = FData.GetDomainMarks();
  if (!marks || Site < 0 || Site >= marks->GetNoOfSites()) return false;
  if (Key != ' ' && !IsValidSiteLabel(Key)) return false;
  // A typed blank and a typed underscore both store a blank.
  const char label = Key == '_' ? ' ' : Key;
  marks->RemoveLabelOverride(Site);
  marks->SetSiteMark(Site, label);
  FData.SiteChoiceChanged();
  return true;
}

std::string TGeneDomainDlgState::SiteText(int32_t Site) const { return "Site " + FormatFloatN(Site + 1, 0); }

std::string TGeneDomainDlgState::SiteRecordText(int32_t Site) const {
  const TDomainInfo* r = FData.GetDomainMarks() ? FData.GetDomainMarks()->GetDomainMark(Site) : nullptr;
  if (!r) return {};
  return r->GeneName.empty() ? r->Name : r->GeneName + "(" + r->Name + ")";
}

// ---- Site labels typed as a list ----

std::string CheckSiteLabelList(const std::string& Label, const std::string& SiteList, int32_t NoOfSites) {
  // Only the first character of Label is checked.
  if (Label.empty() || !IsValidSiteLabel(Label[0])) return "site label must be one of A-z a-z 0-9 * + - _";
  std::string text = Trim(SiteList);
  while (!text.empty() && text.back() == ',') text.pop_back();
  while (!text.empty() && text.front() == ',') text.erase(0, 1);
  // Gathers all bad entries instead of stopping at the first, each on a line of its own; an empty
  // result means the list is fine. With 500 sites, "3, x,,900" reports x as no integer and 900 as
  // no site number, and skips the empty entry.
  std::string problems;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string entry = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!entry.empty()) {
      int32_t site = 0;
      if (!ParseSiteNumber(entry, site))
        problems += "\n" + entry + " is not a valid integer";
      else if (site < 1 || site > NoOfSites)
        problems += "\n" + entry + " is not a valid site number";
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return problems;
}

// ---- The explorer's commands ----

int32_t TGeneDomainCommands::NucSiteOf(int32_t ViewSite) const {
  const TD_InputSeqData& d = FDialog.Data();
  if (d.IsShowingTranslation()) {
    // In the translated view a view site is a codon, and this list gives the codon's first
    // nucleotide. The marks are kept per nucleotide, so the commands convert here before looking
    // one up. A result of -1 means there is no such site.
    const TLongintList* first = d.GetCodonPos1();
    return first && ViewSite >= 0 && ViewSite < first->Count() ? first->Get(ViewSite) : -1;
  }
  return ViewSite >= 0 && ViewSite < d.GetCharDataLength() ? ViewSite : -1;
}

TGeneDomainMenuState TGeneDomainCommands::MenuState(int32_t ViewSite) const {
  TGeneDomainMenuState s;
  const int32_t site = NucSiteOf(ViewSite);
  // Outside the data all commands stay disabled.
  if (site < 0) return s;
  const TDomainInfo* r =
      FDialog.Data().GetDomainMarks() ? FDialog.Data().GetDomainMarks()->GetDomainMark(site) : nullptr;
  if (!r) {
    s.AddGene = s.AddDomain = true;
  } else if (!r->GetIsDomain()) {
    // A site held by a gene can still take a domain inside that gene, but not a second gene.
    s.DeleteGene = s.AddDomain = true;
  } else {
    s.DeleteGene = !r->GeneName.empty();
    s.EditDomain = s.DeleteDomain = true;
  }
  return s;
}

bool TGeneDomainCommands::Answered(const std::function<bool()>& Prompt) const {
  // Both snapshots have to be taken before the prompt. While it is open the dialog may be
  // destroyed or another data set become active, and a yes then counts as no. After false, callers
  // must return without touching FDialog or a mark they looked up earlier.
  const std::weak_ptr<const int> alive = FDialog.AliveToken();
  const TCommandData started = TCommandData::OfActiveData();
  const bool yes = Prompt();
  return yes && !alive.expired() && started.StillActive();
}

bool TGeneDomainCommands::Confirmed(const std::string& Question, const std::string& Caption) const {
  return Answered([&] {
    return Dialogs().MessageDlg(Question, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0, Caption) == mrYes;
  });
}

bool TGeneDomainCommands::AddGeneInfo(int32_t ViewSite) {
  FDialog.Initialize();
  const int32_t site = NucSiteOf(ViewSite);
  TAllSiteDomainMark* marks = FDialog.Data().GetDomainMarks();
  if (site < 0 || !marks) return false;
  if (const TDomainInfo* r = marks->GetDomainMark(site); r && !r->GetIsDomain()) {
    Dialogs().ShowMessage(MsgCannotAddGeneToGene);
    return false;
  }
  auto gene = std::make_unique<TDomainInfo>();
  gene->SetIsDomain(false);
  gene->GeneName = FDialog.NextAvailableGeneName();
  // The editor opens on a range of one site, the one clicked, which the user can widen.
  gene->FromSite = gene->ToSite = site;
  gene->IsUsed = true;
  // A refusal destroys the gene here; list, rows and marks have not seen it.
  if (!FEdit || !Answered([&] { return FEdit(*gene); })) return false;
  if (!FDialog.Data().GetAllDomainInfo()) FDialog.Data().SetAllDomainInfo(std::make_unique<TAllDomainInfo>());
  // The order is fixed: the list takes ownership first, then the row and the marks may hold the
  // plain pointer.
  TDomainInfo* raw = FDialog.Data().GetAllDomainInfo()->Add(std::move(gene));
  FDialog.AddInfo(raw);
  FDialog.MarkNewRecord(*raw);
  return true;
}

bool TGeneDomainCommands::AddDomainInfo(int32_t ViewSite) {
  FDialog.Initialize();
  const int32_t site = NucSiteOf(ViewSite);
  TAllSiteDomainMark* marks = FDialog.Data().GetDomainMarks();
  if (site < 0 || !marks) return false;
  // What holds the site decides the kind of domain: an unmarked site gives a domain without a
  // gene, and a gene's site gives a domain of that gene, which takes over its name and coding.
  TDomainInfo* mark = marks->GetDomainMark(site);
  if (mark && mark->GetIsDomain()) {
    Dialogs().ShowMessage(MsgCannotAddDomainToDomain);
    return false;
  }
  auto domain = std::make_unique<TDomainInfo>();
  domain->SetIsDomain(true);
  domain->Name = FDialog.NextAvailableDomainName();
  if (mark) {
    domain->GeneName = mark->GeneName;
    domain->ParentGene = mark;
    domain->IsCoding = mark->IsCoding;
  } else {
    domain->IsCoding = FDialog.Data().GetIsNuc() && FDialog.Data().GetIsCoding();
  }
  domain->FromSite = domain->ToSite = site;
  domain->IsUsed = true;
  if (!FEdit || !Answered([&] { return FEdit(*domain); })) return false;  // the gene never saw it
  if (!FDialog.Data().GetAllDomainInfo()) FDialog.Data().SetAllDomainInfo(std::make_unique<TAllDomainInfo>());
  TDomainInfo* raw = FDialog.Data().GetAllDomainInfo()->Add(std::move(domain));
  if (mark) mark->ChildDomains.push_back(raw);
  FDialog.AddInfo(raw);
  FDialog.MarkNewRecord(*raw);
  return true;
}

bool TGeneDomainCommands::EditDomainInfo(int32_t ViewSite) {
  FDialog.Initialize();
  const int32_t site = NucSiteOf(ViewSite);
  TAllSiteDomainMark* marks = FDialog.Data().GetDomainMarks();
  TDomainInfo* r = site >= 0 && marks ? marks->GetDomainMark(site) : nullptr;
  if (!r) {
    Dialogs().ShowMessage(MsgDomainNotFound);
    return false;
  }
  // Keeps the range from before the edit, which UpdateMarksForDomainInfo needs to clear the old
  // marks.
  TDomainInfo old;
  old.Assign(*r);
  if (!FEdit || !Answered([&] { return FEdit(*r); })) return false;
  FDialog.UpdateMarksForDomainInfo(*r, old);
  return true;
}

bool TGeneDomainCommands::DeleteDomainInfo(int32_t ViewSite) {
  FDialog.Initialize();
  const int32_t site = NucSiteOf(ViewSite);
  TAllSiteDomainMark* marks = FDialog.Data().GetDomainMarks();
  TDomainInfo* r = site >= 0 && marks ? marks->GetDomainMark(site) : nullptr;
  if (!r) return false;
  if (!Confirmed("Are you sure you want to delete the domain named " + r->Name, "Confirm Deletion")) return false;
  FDialog.DeleteDomain(r);
  return true;
}

bool TGeneDomainCommands::DeleteGeneInfo(int32_t ViewSite) {
  FDialog.Initialize();
  const int32_t site = NucSiteOf(ViewSite);
  TAllSiteDomainMark* marks = FDialog.Data().GetDomainMarks();
  TDomainInfo* r = site >= 0 && marks ? marks->GetDomainMark(site) : nullptr;
  // A click on a domain means its gene. A domain without one leads to null and so to the message.
  if (r && r->GetIsDomain()) r = r->ParentGene;
  if (!r) {
    Dialogs().ShowMessage(MsgGeneNotFound);
    return false;
  }
  if (!Confirmed("Are you sure you want to delete the gene named " + r->GeneName, "Confirm Deletion")) return false;
  // Deletes the gene's domains along with it.
  FDialog.DeleteDomain(r);
  return true;
}

std::vector<std::string> TGeneDomainCommands::DomainInfoSummary() const {
  std::vector<std::string> lines;
  if (const TAllDomainInfo* list = FDialog.Data().GetAllDomainInfo())
    if (auto infos = list->FullInfosStringList())
      for (int32_t i = 0; i < infos->Count(); ++i) lines.push_back(infos->Get(i));
  return lines;
}

bool TGeneDomainCommands::AddDomainsForGroupIdentityComparisonSites() {
  FDialog.Initialize();
  TD_InputSeqData& d = FDialog.Data();
  TAllSiteDomainMark* marks = d.GetDomainMarks();
  if (!marks || d.NumAlleleComparisonSitesUsed() == 0) return false;
  // New domains can only be placed on independent sites. When none are left, all existing records
  // have to go first, which needs the user's consent.
  if (marks->GetIndependentCount() == 0) {
    if (!Confirmed("Independent sites are needed to add new domains. Do you want to overwrite existing domain "
                   "information?",
                   "Overwrite Existing Domain?"))
      return false;
    while (FDialog.NoOfRows() > 0) FDialog.DeleteDomain(FDialog.RowInfo(0));
    // Deleting row by row misses records that never got a row, so the rest is taken from the list
    // directly. Index 0 is used each time because the list shrinks.
    if (TAllDomainInfo* list = d.GetAllDomainInfo())
      while (list->GetNoOfDomains() > 0) {
        TDomainInfo* left = list->GetDomainInfo(0);
        ForgetRecord(left);
        std::unique_ptr<TDomainInfo> removed;
        list->Remove(left, removed);
      }
    // Records removed straight from the list did not have their marks cleared, so all marks are
    // reset before new domains are added.
    marks->ClearAll();
  }
  // The call below does not report what it adds, so the new records are found by comparing the
  // list with these earlier pointers. Those that have no row yet get one.
  std::vector<TDomainInfo*> before;
  if (const TAllDomainInfo* list = d.GetAllDomainInfo())
    for (const auto& info : list->DomainInfos()) before.push_back(info.get());
  d.AddDomainsToSitesUsedFromMinorAlleleIdentityComparisons();
  if (const TAllDomainInfo* list = d.GetAllDomainInfo())
    for (const auto& info : list->DomainInfos())
      if (std::find(before.begin(), before.end(), info.get()) == before.end() && FDialog.IndexOfRow(info.get()) < 0)
        FDialog.AddInfo(info.get());
  marks->IsDirty = true;
  // Needed even when no row was added, since AddInfo recounts only when it runs.
  FDialog.RecountIndependents();
  return true;
}

}  // namespace zova
