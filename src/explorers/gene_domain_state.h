#pragma once
// Genes, domains and site labels of the active sequence data set, without
// their windows:
//
// - TDomainProperties and ValidateDomainProperties: the values of the gene and
//   domain properties editor (TGenesDomainsPropertiesEditor) and its checks.
// - TSitePickState: the site picker's rules (which site may start or end a
//   record, the colours of its cells, its status texts).
// - TGeneDomainDlgState: the genes and domains dialog (TGeneDomainDlg): its
//   rows, cells, check boxes, add/insert/delete, search, summary, close rule
//   and the label row of its Site Labels page.
// - TGeneDomainCommands: the gene and domain commands of the Sequence Data
//   Explorer's site menu, the domain summary and the single-site domains of
//   the identity grouping.
//
// Ownership: every gene and domain record lives in the data set's domain
// list (TAllDomainInfo), which owns it: records made here join the list at
// once and leave it (freed) when deleted, so the list, the rows, the genes'
// domain lists and the site marks never hold a freed record. Rows and marks
// only point at records. A site belongs to at most one record; its mark is
// that record or none (an independent site).
//
// Sites are 0-based here; the editor shows and takes them 1-based. Site
// numbers beyond the data never reach the marks, and a typed range may not
// take sites of another record (the editor refuses both). Changes of genes,
// domains and their sites set the marks' IsDirty (the "marks changed"
// flag); whoever showed the dialog applies them to the explorer.
//
// Questions and messages go through the platform dialogs; the properties
// editor is reached through TEditRecord (a callback that shows it), so
// everything here runs headless. User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class TD_InputSeqData;
class TDomainInfo;
class TDomainInfoSearch;

// ---- The properties editor ----

// What the editor's visible page holds: the texts of its boxes and the
// states of its check boxes and list.
struct TDomainProperties {
  bool IsGene = false;
  std::string Name;
  std::string FromText = "1";
  std::string ToText = "99999999";
  bool IsUsed = true;
  bool IsCoding = true;
  int32_t CodonStart = 0;
  // Coding controls are enabled only for nucleotide data.
  bool CodingEnabled = true;
};

// The editor's page filled from a record (HasDNA: nucleotide data).
TDomainProperties PropertiesOfRecord(const TDomainInfo& Record, bool HasDNA);
// Copies the page into a record (GetDomainInfoProperties): the name, the
// range (0-based), the used flag and, while enabled, the coding values.
// Call only after ValidateDomainProperties accepted the page.
void ApplyProperties(const TDomainProperties& Page, TDomainInfo& Record);

// Which box a failed check points at.
enum class TPropertyField : uint8_t { None, Name, From, To };
struct TPropertyCheck {
  std::string Message;
  TPropertyField Focus = TPropertyField::None;
  bool Ok() const { return Message.empty(); }
};
// The editor's checks when OK closes it: whole numbers, a start from 1 and
// not after the end, an end not beyond the data's last site (NoOfSites), a
// name; then that no site of the range belongs to another record (Record's
// own gene and its own domains excepted; Data may be null to skip this).
TPropertyCheck ValidateDomainProperties(const TDomainProperties& Page, int32_t NoOfSites,
                                        const TD_InputSeqData* Data = nullptr, const TDomainInfo* Record = nullptr);

// Shows the properties editor for Record (a working copy of the record's
// values) and, on OK, writes the editor's page into Record; false on Cancel.
using TEditRecord = std::function<bool(TDomainInfo& Record)>;

// ---- The site picker ----

inline constexpr char MsgSiteUsedByAnotherDomain[] =
    "Selected site is used by another domain.  Please choose another site.";
inline constexpr char MsgNoncontinuousDomain[] =
    "Current site selection leads to a Noncontinuous domain. Please choose another site.";

class TSitePickState {
 public:
  TSitePickState(const TD_InputSeqData& Data, const TDomainInfo* Edited, bool EndSiteMode)
      : FData(Data), FEdited(Edited), FEndSiteMode(EndSiteMode) {}
  // "" when the 0-based Site may be picked, else why not.
  std::string CheckPick(int32_t Site) const;
  // Cell colours as 0xRRGGBB: background and text of a site's cell.
  struct TColors {
    uint32_t Background;
    uint32_t Text;
  };
  TColors CellColors(int32_t Site, bool Selected) const;
  // The second status panel: the record of a site, or "Independent".
  std::string RecordText(int32_t Site) const;

 private:
  const TD_InputSeqData& FData;
  const TDomainInfo* FEdited;
  bool FEndSiteMode;
};

// ---- The genes and domains dialog ----

inline constexpr char MsgNoIndependentSitesForGene[] = "Cannot add a new gene because there are no independent sites";
inline constexpr char MsgNoIndependentSitesForDomain[] =
    "Cannot add a new domain because there are no independent sites";
inline constexpr char MsgSelectAGeneFirst[] = "To add a domain to a gene, please select a gene first";
inline constexpr char MsgCannotUnselectAllData[] = "Cannot unselect all data. Please resolve this issue";
inline constexpr char MsgNoSearchQuery[] = "No search query provided";
inline constexpr char MsgNoMatchesFound[] = "No matches found";
inline constexpr char MsgMissingParentRow[] = "gene domain dialog missing parent domain info";

// What a cell of the dialog's grid shows.
struct TGeneDomainCell {
  enum class TImage : uint8_t {
    None,
    GeneChecked,
    GeneUnchecked,
    GenePartly,
    DomainChecked,
    DomainUnchecked,
    CodingChecked,
    CodingUnchecked,
    CodingPartly,
    EditButton
  };
  std::string Text;
  TImage Image = TImage::None;
  bool Header = false;
  bool RightAligned = false;
  bool Centred = false;
  // A name of a row that matches the search.
  bool Magenta = false;
};

class TGeneDomainDlgState {
 public:
  explicit TGeneDomainDlgState(TD_InputSeqData& Data);
  ~TGeneDomainDlgState();
  TGeneDomainDlgState(const TGeneDomainDlgState&) = delete;
  TGeneDomainDlgState& operator=(const TGeneDomainDlgState&) = delete;

  TD_InputSeqData& Data() const { return FData; }

  // Builds the rows once from the data set's records: each domain after its
  // gene's row (one gene row per gene name, made when the list holds none),
  // genes widened over their domains, independent sites counted. Errors of
  // one record are shown and the next follows.
  void Initialize();
  bool Initialized() const { return FInitialized; }

  // ---- Rows (grid row r = row list index r - 1; the last row is "Independents") ----
  int32_t NoOfRows() const { return static_cast<int32_t>(FRows.size()); }
  TDomainInfo* RowInfo(int32_t Index) const;
  // The record of a grid row; null for the header and the Independents row.
  TDomainInfo* GridRowInfo(int32_t GridRow) const { return RowInfo(GridRow - 1); }
  int32_t IndexOfRow(const TDomainInfo* Info) const;
  int32_t RowCount() const { return NoOfRows() + 2; }
  int32_t ColCount() const;
  bool IsIndependentsRow(int32_t GridRow) const { return GridRow == NoOfRows() + 1; }
  TGeneDomainCell CellLook(int32_t Col, int32_t GridRow) const;
  int32_t IndependentCount() const { return FIndependentCount; }
  void RecountIndependents();

  // A row for a record made elsewhere (after its gene's last domain, or at the end).
  void AddInfo(TDomainInfo* Info);
  void RemoveInfo(const TDomainInfo* Info);
  std::string NextAvailableGeneName() const;
  std::string NextAvailableDomainName() const;

  // ---- Commands (each returns a message to show, "" when none) ----
  // Add (at the end) or insert (before the selected row's gene or free domain) a gene or domain.
  std::string NewRecord(bool Gene, bool Insert, int32_t SelectedGridRow);
  std::string AddDomainToGene(int32_t SelectedGridRow, const TEditRecord& Edit);
  bool AddDomainToGeneEnabled(int32_t SelectedGridRow) const;
  bool DeleteEnabled(int32_t SelectedGridRow) const;
  // The confirmation question of deleting a grid row's record ("" for none).
  std::string DeleteQuestion(int32_t SelectedGridRow) const;
  // Deletes a record with its domains (rows, list, gene lists, marks).
  void DeleteDomain(TDomainInfo* Info);
  // A click at a check box (Col 0, or 1 for a domain of a gene).
  void ToggleCheck(int32_t Col, int32_t GridRow);
  // The edit button of a row: the editor for a domain (true when applied).
  bool EditDomainRow(int32_t GridRow, const TEditRecord& Edit);
  // A gene row's name prompt answered with Name.
  void RenameGene(int32_t GridRow, const std::string& Name);
  // Applies an edited record's new values to the marks (its old range
  // cleared, its gene re-ranged and re-marked, its domains re-marked).
  void UpdateMarksForDomainInfo(TDomainInfo& Record, const TDomainInfo& OldValues);
  // Marks a new record's range (its gene keeps its own range).
  void MarkNewRecord(TDomainInfo& Record);

  // ---- Search ----
  std::string FindFirst(const std::string& Text);
  std::string FindNext(const std::string& Text);
  std::string FindPrevious(const std::string& Text);
  void ClearSearch();
  bool SearchActive() const { return FSearch != nullptr; }
  int32_t SelectedGridRow() const { return FSelectedGridRow; }
  void SetSelectedGridRow(int32_t Row) { FSelectedGridRow = Row; }
  const std::string& SearchResultText() const { return FSearchResult; }

  // "1 gene/domain", "%d genes/domains"; the previous text with no rows.
  std::string SummaryText();
  // "" when OK may close the dialog.
  std::string CloseRefusal() const;

  // ---- Site Labels page ----
  // A key typed in the label row: a valid label character or a blank
  // labels the site ("_" and blank clear it); false when ignored.
  bool TypeLabel(int32_t Site, char Key);
  // "Site %.0n" and the gene/domain text of a site.
  std::string SiteText(int32_t Site) const;
  std::string SiteRecordText(int32_t Site) const;
  // Expires when this state goes (with its dialog and explorer): a command
  // that asked the user meanwhile sees whether it is still there.
  std::weak_ptr<const int> AliveToken() const { return FAlive; }

 private:
  void AddGtDomain(TDomainInfo* Domain);
  TDomainInfo* AddGtGene(TDomainInfo* Domain);
  TDomainInfo* OwnRecord(std::unique_ptr<TDomainInfo> Record);
  void FreeRecord(TDomainInfo* Info);
  void ClearMarksOf(const TDomainInfo* Info, int32_t From, int32_t To);
  void MarkRange(TDomainInfo* Info);
  void UpdateGeneCoordinates(TDomainInfo& Gene);
  std::string ShowMatch(TDomainInfo* Match);

  TD_InputSeqData& FData;
  std::shared_ptr<const int> FAlive = std::make_shared<const int>(0);
  bool FInitialized = false;
  std::vector<TDomainInfo*> FRows;
  int32_t FIndependentCount = 0;
  std::unique_ptr<TDomainInfoSearch> FSearch;
  std::string FSearchResult;
  int32_t FSelectedGridRow = 1;
  std::string FSummary = "1 Domain";
};

// ---- Site labels typed as a list ----

inline constexpr char MsgLabelRequired[] = "Site label must be one of the following: A-Z a-z 0-9 * + - _";
inline constexpr char MsgNoSitesToLabel[] = "No sites specified for labelling";
// The problems of labelling with Label (its first character) the 1-based
// sites of a comma-separated list, one line each as the site marks report
// them; "" when every entry is a site of the data (leading and trailing
// commas and blanks are allowed).
std::string CheckSiteLabelList(const std::string& Label, const std::string& SiteList, int32_t NoOfSites);

// ---- The explorer's gene and domain commands ----

inline constexpr char MsgCannotAddGeneToGene[] = "cannot add a gene to a gene";
inline constexpr char MsgCannotAddDomainToDomain[] = "cannot add a domain to another domain";
inline constexpr char MsgDomainNotFound[] = "Oh no! Domain info was not found at those coordinates";
inline constexpr char MsgGeneNotFound[] = "Oh no! No gene info was found for those coordinates";

// Which commands the site menu offers at a site.
struct TGeneDomainMenuState {
  bool AddGene = false;
  bool DeleteGene = false;
  bool EditDomain = false;
  bool AddDomain = false;
  bool DeleteDomain = false;
};

class TGeneDomainCommands {
 public:
  // Dialog: the genes and domains dialog's state (rows and free names).
  TGeneDomainCommands(TGeneDomainDlgState& Dialog, TEditRecord Edit) : FDialog(Dialog), FEdit(std::move(Edit)) {}

  // The nucleotide site of a view site: in the translated view the first
  // codon position of the amino-acid site (-1 outside the data).
  int32_t NucSiteOf(int32_t ViewSite) const;
  TGeneDomainMenuState MenuState(int32_t ViewSite) const;
  // Each returns true when the data changed.
  bool AddGeneInfo(int32_t ViewSite);
  bool AddDomainInfo(int32_t ViewSite);
  bool EditDomainInfo(int32_t ViewSite);
  bool DeleteDomainInfo(int32_t ViewSite);
  bool DeleteGeneInfo(int32_t ViewSite);
  // One line per record of the data set's list ("domain info #%d is nil" for a missing one).
  std::vector<std::string> DomainInfoSummary() const;
  // A single-site domain for each identity-comparison site; with no
  // independent site, asks first whether to replace every gene and domain.
  bool AddDomainsForGroupIdentityComparisonSites();

 private:
  // Runs Prompt (a question, the record editor): false when declined, and
  // when the dialog's state or the data went while it waited, so that the
  // command reaches neither (data/command_data.h).
  bool Answered(const std::function<bool()>& Prompt) const;
  bool Confirmed(const std::string& Question, const std::string& Caption) const;

  TGeneDomainDlgState& FDialog;
  TEditRecord FEdit;
};

}  // namespace zova
