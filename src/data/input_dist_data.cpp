/*
 * Holds pairwise distances with their taxa and serves them to a grid, to means, to analyses, to
 * exports and to session files. Data come in whole through SetOtuInfos or taxon by taxon through
 * AddTaxon; Initialize then checks the rows, builds the display list and finds the largest
 * distance, by which GetAvgAll scales. Two numberings run side by side: a taxon's place in the
 * list, and its Id, which is the column of its distances in the rows. Exports copy the selected
 * taxa into a matrix of their own and hand it to a pairwise or a columnar writer. One object can
 * be the active one, reached through a global pointer and tracked by a change counter.
 */
#include "data/input_dist_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/session_io.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/version.h"
#include "data/data_session.h"
#include "data/own_format_writer.h"
#include "table_writer/excel_write.h"

namespace zova {

// Owns the active data although it is a raw pointer: SetActiveDistData fills it and
// FreeActiveDistData deletes the object.
TD_InputDistdata* D_InputDistData = nullptr;

namespace {
// Goes up on each call of FreeActiveDistData, and so on each SetActiveDistData, even when there
// was nothing to free. Deleting the active object directly clears the pointer without counting.
uint64_t DistDataChanges = 0;
}  // namespace

void SetActiveDistData(std::unique_ptr<TD_InputDistdata> Data) {
  // The old object goes before the new one is published, so the two are never active together.
  // After release() the global is the owner, and a null Data simply leaves no active data.
  FreeActiveDistData();
  D_InputDistData = Data.release();
  SetActiveDistTaxa(D_InputDistData);
}

void FreeActiveDistData() {
  ++DistDataChanges;
  TD_InputDistdata* old = D_InputDistData;
  // Cleared before the delete, so that code reached from the destructor finds no active data
  // instead of an object that is half destroyed.
  D_InputDistData = nullptr;
  delete old;
}

// A value that differs from an earlier one tells a caller that the active data were freed or
// replaced in between. Comparing pointers would not do, since a new object can get the address of
// the old one.
uint64_t ActiveDistDataChanges() { return DistDataChanges; }

// ---- Options ----

bool TDistExportOptions::IsSpreadsheetFormat() const {
  // CSV counts as a spreadsheet because its text, too, is built by TExcelWrite and only fetched
  // back as lines at the end.
  return OutputFormat == ExportExelXML || OutputFormat == ExportExcel || OutputFormat == ExportODS ||
         OutputFormat == ExportCSV;
}

// ---- Life cycle ----

TD_InputDistdata::~TD_InputDistdata() {
  // Both globals are cleared only when they point at this object, so destroying a data set that is
  // not active leaves the active one registered.
  if (ActiveDistTaxa() == this) SetActiveDistTaxa(nullptr);
  if (D_InputDistData == this) D_InputDistData = nullptr;
}

void TD_InputDistdata::SetOtuInfos(std::unique_ptr<TAllOtuInfo> Infos, std::vector<PArrayOfDouble> Rows) {
  // All checks come before the first change to this object, so a throw leaves its previous taxa
  // and rows in place.
  const int32_t n = Infos ? Infos->GetNoOfOtus() : 0;
  if (static_cast<int32_t>(Rows.size()) != n)
    throw EZovaError(fmt::format("{} distance rows were given for {} taxa", Rows.size(), n));
  // With n taxa, each Id within 0..n-1 and none seen twice, the Ids are a permutation of the
  // columns. Three taxa with the Ids 0, 2, 2 are refused at the third.
  std::vector<uint8_t> seen(static_cast<size_t>(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    const TOtuInfo* info = Infos->GetOtuInfo(i);
    if (!info) throw EZovaError(fmt::format("Taxon {} of the distance data is missing", i + 1));
    if (static_cast<int32_t>(Rows[static_cast<size_t>(i)].size()) != n)
      throw EZovaError(fmt::format("The distance row of taxon {} has {} values; {} expected", info->GetName(),
                                   Rows[static_cast<size_t>(i)].size(), n));
    if (info->Id < 0 || info->Id >= n || seen[static_cast<size_t>(info->Id)])
      throw EZovaError(fmt::format("Taxon {} has the input position {} among {} taxa", info->GetName(), info->Id, n));
    seen[static_cast<size_t>(info->Id)] = 1;
  }
  // Each taxon keeps a bare pointer into its row. Moving Rows into FRows below moves the row
  // objects without reallocating their values, so the pointers stay valid; resizing a row later
  // would break them.
  for (int32_t i = 0; i < n; ++i) Infos->GetOtuInfo(i)->SetDistRow(Rows[static_cast<size_t>(i)].data());
  FRows = std::make_shared<std::vector<PArrayOfDouble>>(std::move(Rows));
  FOtuInfos = std::move(Infos);
  FNoOfTaxa = n;
}

TOtuInfo* TD_InputDistdata::AddTaxon(const std::string& Name, PArrayOfDouble Row, const std::string& GroupName) {
  if (!FOtuInfos) FOtuInfos = std::make_unique<TAllOtuInfo>();
  auto info = std::make_unique<TOtuInfo>();
  // The Id is the number of taxa before the insertion, so the third taxon added gets 2 and its
  // distances are expected in column 2 of every row. The length of Row is not checked here, since
  // the final number of taxa is not known yet; CheckRows does that from Initialize.
  info->Id = FOtuInfos->GetNoOfOtus();
  info->SetName(Name);
  info->IsUsed = true;
  if (!GroupName.empty()) {
    info->SetGpName(GroupName);
    info->RsvGpName = GroupName;
    info->IsOutgroupMember = SameText(GroupName, "outgroup");
  }
  // Moving a row keeps its storage, so the pointer stays valid in FRows.
  FRows->push_back(std::move(Row));
  info->SetDistRow(FRows->back().data());
  // The list owns the record from here on; the pointer returned to the caller is only borrowed.
  TOtuInfo* raw = FOtuInfos->Insert(FOtuInfos->GetNoOfOtus(), std::move(info));
  FNoOfTaxa = FOtuInfos->GetNoOfOtus();
  return raw;
}

// Guards the look-ups that follow, which index rows by Id without a check of their own. Every row
// needs one value per taxon, and every taxon needs a row and an Id within 0..n-1.
void TD_InputDistdata::CheckRows() const {
  const int32_t n = FNoOfTaxa;
  if (!FOtuInfos || FOtuInfos->GetNoOfOtus() != n)
    throw EZovaError(fmt::format("The distance data have {} taxon records for {} taxa",
                                 FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0, n));
  for (const PArrayOfDouble& row : *FRows)
    if (static_cast<int32_t>(row.size()) != n)
      throw EZovaError(fmt::format("A distance row has {} values; {} expected", row.size(), n));
  for (const auto& info : FOtuInfos->Items()) {
    if (!info || !info->GetDistRow()) throw EZovaError("A taxon of the distance data has no distances");
    if (info->Id < 0 || info->Id >= n)
      throw EZovaError(fmt::format("Taxon {} has the input position {} among {} taxa", info->GetName(), info->Id, n));
  }
}

void TD_InputDistdata::Initialize() {
  // A negative count means that none was set, and it is then taken from the records. A count set
  // beforehand is kept, and CheckRows raises an error when the records do not match it.
  if (FNoOfTaxa < 0) FNoOfTaxa = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  if (!FOtuInfos) FOtuInfos = std::make_unique<TAllOtuInfo>();
  CheckRows();
  // Starts a new display list, so an order given through SetDispTaxaList before this call is lost.
  // Restoring a saved order has to come after Initialize.
  FDispTaxaList = std::make_unique<TLongintList>();
  UpdateDispTaxaList();
  ComputeMaximumDistance();
}

void TD_InputDistdata::SetDispTaxaList(const TLongintList& List) {
  if (!FDispTaxaList) FDispTaxaList = std::make_unique<TLongintList>();
  FDispTaxaList->Clear();
  FDispTaxaList->SetCapacity(List.Count());
  const int32_t n = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  // An index without a taxon becomes -1 instead of being dropped, so the rows behind it keep their
  // numbers. TaxonAtRow answers null for such a row and the name look-ups give an empty text.
  for (int32_t v : List.Values()) FDispTaxaList->Add(v >= 0 && v < n ? v : -1);
}

TDistExplorerView& TD_InputDistdata::ViewState() const {
  // The cast gives null both when no view state is installed and when the installed one is of
  // another type. In either case the object's own state serves, so callers always get a usable
  // reference.
  if (auto* installed = dynamic_cast<TDistExplorerView*>(VS_DistDataExplorer)) return *installed;
  return FOwnViewState;
}

// ---- Grid and look-ups ----

void TD_InputDistdata::UpdateDispTaxaList() {
  if (!FDispTaxaList) FDispTaxaList = std::make_unique<TLongintList>();
  TDistExplorerView& view = ViewState();
  // With only selected taxa on display, the list and the count in the view are renewed together.
  // Otherwise every taxon is shown in list order and NoOfSelTaxa is left as it was.
  if (view.DispSelTaxaItem && FOtuInfos) {
    view.NoOfSelTaxa = FOtuInfos->ConstructSelTaxaList(FDispTaxaList.get());
    return;
  }
  FDispTaxaList->Clear();
  const int32_t n = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  FDispTaxaList->SetCapacity(n);
  for (int32_t i = 0; i < n; ++i) FDispTaxaList->Add(i);
}

// Turns a display row into a taxon, with null for a row out of range, for a -1 entry and for an
// index that no longer fits the list. The name, group and selection look-ups rely on this and need
// no checks of their own.
const TOtuInfo* TD_InputDistdata::TaxonAtRow(int32_t Row) const {
  if (!FDispTaxaList || !FOtuInfos || Row < 0 || Row >= FDispTaxaList->Count()) return nullptr;
  const int32_t index = FDispTaxaList->Values()[static_cast<size_t>(Row)];
  if (index < 0 || index >= FOtuInfos->GetNoOfOtus()) return nullptr;
  return FOtuInfos->Items()[static_cast<size_t>(index)].get();
}

double TD_InputDistdata::CellContent(int32_t Row, int32_t Col, bool& Missing) const {
  Missing = false;
  const int32_t count = FDispTaxaList ? FDispTaxaList->Count() : 0;
  // Only cells below the diagonal have content. The others return InvalidDistValue with Missing
  // false, which lets a caller tell a blank cell from a pair whose distance is missing.
  if (Row < 0 || Col < 0 || Row >= count || Col >= count || Col >= Row) return InvalidDistValue;
  const auto& disp = FDispTaxaList->Values();
  const int32_t i = disp[static_cast<size_t>(Row)];
  const int32_t j = disp[static_cast<size_t>(Col)];
  if (i < 0 || j < 0) return InvalidDistValue;
  const double d = Distance(i, j);
  // Missing is set only here, for a real pair of taxa.
  Missing = d <= InvalidDistValue;
  return d;
}

std::string TD_InputDistdata::GetColName(int32_t Col) const { return std::to_string(Col + 1); }

std::string TD_InputDistdata::GetTaxaName(int32_t Row) const {
  const TOtuInfo* info = TaxonAtRow(Row);
  return info ? info->GetName() : std::string();
}

std::string TD_InputDistdata::GetGpName(int32_t Row) const {
  const TOtuInfo* info = TaxonAtRow(Row);
  return info ? info->GetGpName() : std::string();
}

bool TD_InputDistdata::GetTaxaUsed(int32_t Row) const {
  const TOtuInfo* info = TaxonAtRow(Row);
  return info && info->IsUsed;
}

int32_t TD_InputDistdata::FindTaxon(const std::string& Query, int32_t Start, bool Forward) const {
  const int32_t count = FDispTaxaList ? FDispTaxaList->Count() : 0;
  // A Start outside the list finds nothing. Row Start itself is searched too, so a "find next" has
  // to begin one row further on, or it returns the same hit again.
  if (count == 0 || Start < 0 || Start >= count) return -1;
  const std::string query = LowerCase(Query);
  // The match is on any part of the name, ignoring case; an empty Query therefore matches the
  // first row that has a taxon.
  for (int32_t row = Start; Forward ? row < count : row >= 0; row += Forward ? 1 : -1) {
    const TOtuInfo* info = TaxonAtRow(row);
    if (info && LowerCase(info->GetName()).find(query) != std::string::npos) return row;
  }
  return -1;
}

int32_t TD_InputDistdata::GetMaxRowNameLen(const TStringList& List) {
  // An empty list gives -1, not 0. WriteColumnarData adds 1 to the result and so arrives at a
  // width of 0. Lengths are counted in bytes.
  int32_t longest = -1;
  for (const std::string& s : List) longest = std::max(longest, static_cast<int32_t>(s.size()));
  return longest;
}

// ---- Means ----

void TD_InputDistdata::ComputeMaximumDistance() {
  // Starting at 0 means that missing (negative) distances never become the maximum, and NaN fails
  // the comparison. The result stays 0 when no distance is positive.
  FMaxDistance = 0;
  const int32_t n = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) {
      const double d = Distance(i, j);
      if (d > FMaxDistance) FMaxDistance = d;
    }
}

double TD_InputDistdata::GetAvgAll() const {
  if (!FOtuInfos) return InvalidDistValue;
  const int32_t n = FOtuInfos->GetNoOfOtus();
  const auto& items = FOtuInfos->Items();
  // Each distance is divided by the largest one so that the running sum stays
  // near the number of pairs; with no positive distance there is nothing to scale.
  const double scale = FMaxDistance > 0 ? FMaxDistance : 1.0;
  // For the distances 2 and 4 and one missing pair, scale is 4, the sum is 0.5 + 1 = 1.5 over 2
  // pairs, and the mean is 1.5 / 2 * 4 = 3.
  double sum = 0;
  int64_t k = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (!items[static_cast<size_t>(i)]->IsUsed) continue;
    for (int32_t j = 0; j < i; ++j) {
      if (!items[static_cast<size_t>(j)]->IsUsed) continue;
      const double d = Distance(i, j);
      if (!(d >= 0)) continue;  // negative (missing) or NaN
      sum += d / scale;
      ++k;
    }
  }
  // No usable pair, as with fewer than two selected taxa, gives the missing value instead of a
  // division by zero.
  if (k == 0) return InvalidDistValue;
  return sum / static_cast<double>(k) * scale;
}

std::unique_ptr<TResultsWindowSetupOptions> TD_InputDistdata::GetAvgGps(TDistType Kind) const {
  if (Kind != gdWithinGroupMean && Kind != gdBetweenGroupMean && Kind != gdNetGroupMean)
    RaiseErrorMessage(HC_Unexpected_Error, "Unknown kind of group mean");
  // The net mean needs both parts, since it subtracts the within-group means from the
  // between-group mean. For that kind both flags are set and both results are filled.
  const bool within = Kind == gdWithinGroupMean || Kind == gdNetGroupMean;
  const bool between = Kind == gdBetweenGroupMean || Kind == gdNetGroupMean;
  const int32_t n = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;

  // The selected taxa with a group, numbered by group in order of first
  // appearance; names that differ only in case are one group.
  TOtuInfoList members;
  if (FOtuInfos) FOtuInfos->UsedOtuInfos(members, true);
  const int32_t m = static_cast<int32_t>(members.size());
  std::vector<int32_t> ids(members.size() + 1, -1);
  GetGpIdForOtuInfos(members, ids);
  // Group numbers start at 0, so the number of groups is the largest number plus 1. It stays 0
  // when no member has a group, which the checks below turn into an error.
  int32_t groups = 0;
  std::unordered_map<const TOtuInfo*, int32_t> groupOf;
  for (int32_t k = 0; k < m; ++k) {
    groupOf.emplace(members[static_cast<size_t>(k)], ids[static_cast<size_t>(k)]);
    groups = std::max(groups, ids[static_cast<size_t>(k)] + 1);
  }

  if (Kind == gdWithinGroupMean && groups <= 0)
    RaiseErrorMessage(HC_NotEnoughGroups, "At least one group must be defined and selected.");
  if (Kind != gdWithinGroupMean && groups < 2)
    RaiseErrorMessage(HC_NotEnoughGroups, "At least two groups must be defined and selected.");
  // Can apply only to the within-group means: two groups already imply two taxa.
  if (m < 2) RaiseErrorMessage(HC_NotEnoughTaxa, "At least two taxa need to be selected.");

  auto result = std::make_unique<TResultsWindowSetupOptions>();
  PDistanceMatrix pairCounts;
  std::vector<int64_t> withinCounts;
  if (between) {
    result->BetweenGpMeans = NewDistMatrix(groups, false);
    pairCounts = NewDistMatrix(groups, false);
  }
  if (within) {
    result->WithinGpMeans.assign(static_cast<size_t>(groups), 0.0);
    withinCounts.assign(static_cast<size_t>(groups), 0);
  }

  // Group number of each taxon in list order; -1 for taxa outside the means.
  std::vector<int32_t> gp(static_cast<size_t>(n), -1);
  for (int32_t i = 0; i < n; ++i) {
    auto it = groupOf.find(FOtuInfos->Items()[static_cast<size_t>(i)].get());
    if (it != groupOf.end()) gp[static_cast<size_t>(i)] = it->second;
  }
  // Visits each pair of taxa once, leaving out the diagonal. Sums gather in the result's own cells
  // and are divided by their counts afterwards, so until then those cells hold no means.
  for (int32_t i = 1; i < n; ++i) {
    const int32_t gi = gp[static_cast<size_t>(i)];
    if (gi < 0) continue;
    for (int32_t j = 0; j < i; ++j) {
      const int32_t gj = gp[static_cast<size_t>(j)];
      if (gj < 0) continue;
      const double d = Distance(i, j);
      if (!(d >= 0)) continue;
      // The larger group number is the row, so that both orders of a pair fall into one cell of
      // the lower triangle: groups 0 and 2 always count in [2][0].
      const int32_t x = std::max(gi, gj);
      const int32_t y = std::min(gi, gj);
      if (x != y && between) {
        result->BetweenGpMeans[x][y] += d;
        pairCounts[x][y] += 1;
      } else if (x == y && within) {
        result->WithinGpMeans[static_cast<size_t>(x)] += d;
        ++withinCounts[static_cast<size_t>(x)];
      }
    }
  }
  // Means; a cell or group without a usable pair is missing.
  if (between)
    for (int32_t x = 1; x < groups; ++x)
      for (int32_t y = 0; y < x; ++y)
        result->BetweenGpMeans[x][y] =
            pairCounts[x][y] >= 1 ? result->BetweenGpMeans[x][y] / pairCounts[x][y] : InvalidDistValue;
  if (within)
    for (int32_t x = 0; x < groups; ++x) {
      double& mean = result->WithinGpMeans[static_cast<size_t>(x)];
      const int64_t count = withinCounts[static_cast<size_t>(x)];
      // A group with a single taxon has no pair and gets InvalidDistValue, which then also rules
      // out its net means below.
      mean = count >= 1 ? mean / static_cast<double>(count) : InvalidDistValue;
    }
  if (Kind == gdNetGroupMean)
    for (int32_t x = 1; x < groups; ++x)
      for (int32_t y = 0; y < x; ++y) {
        // Must run after both kinds of means are final, because it overwrites the between-group
        // mean in place. A between mean of 0.5 with within means of 0.1 and 0.3 gives 0.5 - 0.4 *
        // 0.5 = 0.3.
        double& cell = result->BetweenGpMeans[x][y];
        const double wx = result->WithinGpMeans[static_cast<size_t>(x)];
        const double wy = result->WithinGpMeans[static_cast<size_t>(y)];
        // A missing between-group mean stays missing.
        cell = (wx > 0 && wy > 0 && !IsInvalidDist(cell)) ? cell - (wx + wy) * 0.5 : InvalidDistValue;
      }

  result->NoOfGps = groups;
  result->GpNames = std::make_unique<TStringList>();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t g = gp[static_cast<size_t>(i)];
    // Numbers were given in order of first appearance, so a number equal to the count marks the
    // first taxon of a new group. With the groups 0, 0, 1, 0, 2 names are added at the first,
    // third and fifth taxon, and name g ends up at index g. Of names that differ only in case, the
    // first spelling is kept.
    if (g >= 0 && g == result->GpNames->Count())
      result->GpNames->Add(FOtuInfos->Items()[static_cast<size_t>(i)]->GetGpName());
  }
  const char* caption = Kind == gdWithinGroupMean    ? ": Avg. distance within groups"
                        : Kind == gdBetweenGroupMean ? ": Avg. distance between groups"
                                                     : ": Avg. net distance between groups";
  result->Caption = VER_ZOVA_WIN_CAPTION_PREFIX() + caption;
  return result;
}

// ---- Analyses ----

void TD_InputDistdata::PrepareDataForAnalysis(PDistanceMatrix& Matrix, const TOtuInfoList& Taxa,
                                              int32_t /*Extra*/) const {
  const int32_t m = static_cast<int32_t>(Taxa.size());
  // The caller allocates the matrix. It may be larger than needed, and the rows beyond the taxa
  // are then left untouched.
  if (!Matrix.Assigned() || Matrix.NoOfTaxa() < m)
    RaiseErrorMessage(HC_Unexpected_Error, "Caller function did not send enough memory.");
  // Checked for all taxa before anything is copied, because the loop below uses the row pointers
  // and Ids directly.
  for (const TOtuInfo* info : Taxa)
    if (!info || !info->GetDistRow() || info->Id < 0 || info->Id >= FNoOfTaxa)
      RaiseErrorMessage(HC_Unexpected_Error, "A taxon of the analysis has no distances in the data");
  // Only the lower triangle is filled. Rows follow the order of Taxa, while columns are looked up
  // by Id: for taxa with the Ids 4, 1, 7, cell [2][1] is value 1 in the row of the taxon with Id
  // 7.
  for (int32_t i = 1; i < m; ++i) {
    const double* row = Taxa[static_cast<size_t>(i)]->GetDistRow();
    double* out = Matrix[i];
    for (int32_t j = 0; j < i; ++j) out[j] = row[Taxa[static_cast<size_t>(j)]->Id];
  }
}

// ---- Export ----

std::vector<const TOtuInfo*> TD_InputDistdata::SelectedTaxa() const {
  std::vector<const TOtuInfo*> taxa;
  if (!FOtuInfos) return taxa;
  for (const auto& info : FOtuInfos->Items())
    if (info && info->IsUsed) taxa.push_back(info.get());
  return taxa;
}

// Builds names and distances in the same order, so that name r belongs to row r of the matrix;
// both writers depend on that. The copy lives only for the length of the call, and Saved is passed
// on for the writer to set.
std::unique_ptr<TStringList> TD_InputDistdata::WriteExportToFile(const TDistExportOptions& Options, bool* Saved) const {
  const std::vector<const TOtuInfo*> taxa = SelectedTaxa();
  const int32_t n = static_cast<int32_t>(taxa.size());
  TStringList names;
  for (const TOtuInfo* info : taxa) {
    // The attribute command becomes part of the exported name, so it also counts in the column
    // widths that the writers derive from the names.
    std::string name = info->GetName();
    if (info->GeographicalInfo && info->GeographicalInfo->LabelNeedsCommandString())
      name += info->GeographicalInfo->ZovFileCommandString();
    names.Add(name);
  }
  PDistanceMatrix d = NewDistMatrix(n, false);
  for (int32_t r = 1; r < n; ++r) {
    const double* row = taxa[static_cast<size_t>(r)]->GetDistRow();
    for (int32_t c = 0; c < r; ++c) d[r][c] = row[taxa[static_cast<size_t>(c)]->Id];
  }
  return Options.IsColumnar ? WriteColumnarData(Options, &d, &names, Saved)
                            : WritePairwiseData(Options, &d, &names, Saved);
}

namespace {

// Decimal digits of the integer part of the largest value (at least 1).
int32_t IntegerDigits(double Largest) {
  // For 12.5 the logarithm is about 1.1, which gives 2 digits. Values below 1 have a negative
  // logarithm and are raised to 1 digit for the leading 0; zero and NaN are caught first.
  if (!(Largest > 0)) return 1;
  const double l = std::floor(std::log10(Largest));
  return static_cast<int32_t>(std::max(l, 0.0)) + 1;
}

// Splits the sheet's text into lines and appends them, so a CSV export reaches the caller in the
// same shape as a text export.
void TakeCsvText(const TExcelWrite& Sheet, TStringList& Result) {
  TStringList lines;
  lines.SetText(Sheet.GetCSVText());
  Result.AddStrings(lines);
}

// Appends Value in fixed notation with Decimals decimals, right-aligned in
// Width (FloatToStrWidth's text), formatted as a double: the matrix writer
// formats every cell, and the extended-precision path misprints values
// below the last decimal shown.
void AppendFixed(std::string& Line, double Value, int32_t Width, int32_t Decimals) {
  // Infinite values, NaN and very wide fields take the general routine, which leaves only ordinary
  // numbers to the fixed buffer.
  if (!std::isfinite(Value) || Width > MaxFixedWidth) {
    Line += FloatToStrWidth(Value, Width, Decimals);
    return;
  }
  const int32_t decimals = std::clamp(Decimals, 0, 60);
  // The buffer avoids an allocation per cell. format_to_n reports the full length even when it had
  // to cut the text, so a size above 128 reveals a value such as 1e100 with many decimals, which
  // is then formatted again straight into Line.
  char buffer[128];
  const auto written = fmt::format_to_n(buffer, sizeof buffer, "{:>{}.{}f}", Value, std::max(Width, 0), decimals);
  if (written.size <= sizeof buffer)
    Line.append(buffer, written.size);
  else
    fmt::format_to(std::back_inserter(Line), "{:>{}.{}f}", Value, std::max(Width, 0), decimals);
}

std::string FixedWidth(double Value, int32_t Width, int32_t Decimals) {
  std::string s;
  AppendFixed(s, Value, Width, Decimals);
  return s;
}

constexpr TSheetColor NotComputedBackground = 255;
constexpr TSheetColor NotComputedFont = 12632256;

}  // namespace

std::unique_ptr<TStringList> TD_InputDistdata::WritePairwiseData(const TDistExportOptions& Options,
                                                                 const PDistanceMatrix* D, const TStringList* Names,
                                                                 bool* Saved) const {
  // Saved is false from the start and becomes true only after the last step, so no way out before
  // that can report success.
  if (Saved) *Saved = false;
  // These argument errors are raised before the try block and reach the caller. Errors inside the
  // block are shown to the user instead, and the method returns normally with Saved still false.
  if (!D || !D->Assigned()) RaiseErrorMessage(HC_Unexpected_Error, "No Distance Data Given, unable to export");
  if (!Names) RaiseErrorMessage(HC_Unexpected_Error, "Names not provided, unable to export");
  const int32_t n = Names->Count();
  if (D->NoOfTaxa() < n)
    RaiseErrorMessage(HC_Unexpected_Error,
                      fmt::format("The distance matrix has {} rows for {} names, unable to export", D->NoOfTaxa(), n));

  auto result = std::make_unique<TStringList>();
  TStringList lines;
  std::unique_ptr<IPleaseWait> wait = CreatePleaseWait(false);
  // Shown first: it holds the other windows' input away while its text paints.
  wait->Show();
  wait->SetAction("Exporting and Formatting to Excel");
  wait->SetPercentDone(0);
  const bool sheet = Options.IsSpreadsheetFormat();
  std::unique_ptr<TExcelWrite> xl;
  try {
    if (sheet) {
      xl = std::make_unique<TExcelWrite>(nullptr, "Distance Data");
      xl->SetIsExcelOutput(true);
    }
    const int32_t L = GetMaxRowNameLen(*Names);
    // Width of the largest row number, so that the bracketed numbers line up: 3 for 120 taxa.
    const int32_t w = static_cast<int32_t>(std::to_string(std::max(n, 1)).size());
    const bool lowerLeft = Options.IsLowerLeft;
    const int32_t d = Options.Precision;
    // The value of names r and c; the diagonal counts as -1 and is never missing.
    auto value = [&](int32_t r, int32_t c, bool& missing) {
      missing = false;
      if (r == c) return -1.0;
      // Always reads the lower triangle, whichever way round r and c come, so a matrix without an
      // upper half is enough.
      const double v = (*D)[std::max(r, c)][std::min(r, c)];
      // Negative distances mean "missing" unless the caller declares them to be real values.
      missing = v < 0 && !Options.AllowNegative;
      return v;
    };
    // An own-format file holds the matrix, never pairs.
    const bool pairs = Options.IsPairsInColumns && Options.OutputFormat != ExportZova;

    if (Options.OutputFormat == ExportZova) {
      lines.Add(ZovaFileHeader);
      lines.Add(ZovaTitleStatement(Options.Title));
      lines.Add(ZovaDistanceFormatStatement(lowerLeft, n));
    } else if (Options.OutputFormat == ExportText && !Options.Title.empty()) {
      lines.Add("Title: " + Options.Title);
    }

    if (pairs) {
      if (sheet) {
        xl->Add(TCellValue("Species 1"));
        xl->Add(TCellValue("Species 2"));
        xl->Add(TCellValue("Dist"));
        xl->WriteLine(0, 'A', "");
        // Pairs run row by row through the lower triangle with the earlier name first: for three
        // taxa 1-2, 1-3, 2-3.
        for (int32_t r = 1; r < n; ++r) {
          for (int32_t c = 0; c < r; ++c) {
            bool missing = false;
            const double v = value(r, c, missing);
            xl->Add(TCellValue(Names->Get(c)));
            xl->Add(TCellValue(Names->Get(r)));
            if (missing)
              xl->Add(TCellValue("n/c"));
            else
              xl->AddP(TCellValue(v), d);
            xl->WriteLine(0, 'A', BuildNumberFormat(d));
          }
          wait->SetPercentDone(r * 100 / n - 1);
        }
      } else {
        lines.Add("");
        lines.Add(StrToStrWidth("Species 1", L + 1) + StrToStrWidth("Species 2", L + 1) + StrToStrWidth("Distance", L));
        for (int32_t r = 1; r < n; ++r)
          for (int32_t c = 0; c < r; ++c) {
            const double v = (*D)[r][c];
            // Digits of the integer part, counted for each value. For 12.3456 with 4 decimals k is
            // 2 and the width is 2 + 4 + 1 = 7, just enough for the text without padding.
            const int32_t k = static_cast<int32_t>(fmt::format("{:.0f}", std::floor(v)).size());
            lines.Add(StrToStrWidth(Names->Get(c), L + 1) + StrToStrWidth(Names->Get(r), L + 1) +
                      FixedWidth(v, k + d + 1, d));
          }
      }
    } else {
      lines.Add("");
      // Lists the numbered names before the matrix, whose text rows carry only the numbers.
      for (int32_t i = 0; i < n; ++i)
        lines.Add("[" + IntToStrWidth(i + 1, w) + "] " + "#" + OtuNameToZovaStr(Names->Get(i)));
      lines.Add("");
      // All cells share one width, so the largest absolute value has to be known before the first
      // row is written. The diagonal counts as 1 here, which does not change the minimum of one
      // digit.
      double largest = 0;
      for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c) {
          bool missing = false;
          const double v = std::fabs(value(r, c, missing));
          if (!missing && v > largest) largest = v;
        }
      // One more place is kept for a minus sign when negative values are allowed. A largest value
      // of 12.5 with 4 decimals gives p = 2 and W = 7, or 8 with the sign.
      const int32_t p = IntegerDigits(largest) + (Options.AllowNegative ? 1 : 0);
      const int32_t W = d == 0 ? p : p + d + 1;
      const int32_t perBlock = Options.ColsPerBlock;
      int32_t previousLast = 0;
      // Writes the matrix in blocks of columns until the last column is done. With 5 taxa and 2
      // columns per block these are 0-1, 2-3 and 4-4. For a single taxon previousLast already
      // equals n - 1, so no block is written.
      for (int32_t b = 0; n > 0 && previousLast != n - 1; ++b) {
        const int32_t first = b * perBlock;
        int32_t last = (b + 1) * perBlock - 1;
        if (last >= n) last = n - 1;
        // A block that would end at or before its first column is stretched to the last column. A
        // ColsPerBlock of 0 or 1 thus puts the whole matrix into one block and the loop is sure to
        // end.
        if (last <= first) last = n - 1;
        std::string header = "[" + BlankString(w + 1) + " ";
        for (int32_t c = first; c <= last; ++c) header += IntToStrWidth(c + 1, W) + " ";
        lines.Add(header + "]");
        for (int32_t row = 0; row < n; ++row) {
          // Leaves out rows without a value in this block: those above its first column in the
          // lower-left layout, those below its last column in the upper-right one.
          if (lowerLeft && row < first) continue;
          if (!lowerLeft && row > last) continue;
          std::string line = "[" + IntToStrWidth(row + 1, w) + "]  ";
          if (sheet) xl->Add(TCellValue(OtuNameToZovaStr(Names->Get(row))));
          for (int32_t c = first; c <= last; ++c) {
            // The upper-right layout fills the places up to the diagonal with blanks, so that the
            // values stay under their column numbers. The sheet gets a blank cell for the same
            // reason.
            if (c == row || (!lowerLeft && c < row)) {
              line += BlankString(W) + " ";
              if (sheet) xl->AddBlankCell(TExcelWrite::White);
              continue;
            }
            // In the lower-left layout nothing follows the diagonal, so the line ends here without
            // padding.
            if (lowerLeft && c > row) break;
            bool missing = false;
            const double v = value(row, c, missing);
            if (missing) {
              line += StrToStrWidth("?", W) + " ";
              if (sheet) xl->Add(TCellValue("?"));
            } else {
              AppendFixed(line, v, W, d);
              line += ' ';
              if (sheet) xl->AddP(TCellValue(v), d);
            }
          }
          lines.Add(line);
          if (sheet) xl->WriteLine(0, 'A', BuildNumberFormat(d));
        }
        lines.Add("");
        if (sheet) xl->WriteLine(0, 'A', "");
        previousLast = last;
      }
    }
    wait->SetPercentDone(100);
    // Plain text and CSV travel back in the returned list. The other spreadsheet formats are saved
    // to SaveLocation, and the list stays empty even on success.
    if (!sheet) {
      result->AddStrings(lines);
    } else if (Options.OutputFormat == ExportCSV) {
      TakeCsvText(*xl, *result);
    } else if (!xl->SaveFile(Options.SaveLocation, Options.OutputFormat, true)) {
      throw EZovaError(xl->LastSaveError());
    }
    if (Saved) *Saved = true;
  } catch (const std::exception& E) {
    // The sheet is told of the failure and released before the message appears. For text formats
    // the lines made so far are still returned, so the caller has to look at Saved to tell a
    // partial export from a full one.
    if (xl) xl->HadError();
    xl.reset();
    if (!sheet && result->IsEmpty()) result->AddStrings(lines);
    ShowErrorMessage(EZovaError(UserErrorText(E)));
  }
  return result;
}

std::unique_ptr<TStringList> TD_InputDistdata::WriteColumnarData(const TDistExportOptions& Options,
                                                                 const PDistanceMatrix* D, const TStringList* Names,
                                                                 bool* Saved) const {
  if (Saved) *Saved = false;
  auto result = std::make_unique<TStringList>();
  TStringList lines;
  std::unique_ptr<IPleaseWait> wait = CreatePleaseWait(false);
  // Shown first: it holds the other windows' input away while its text paints.
  wait->Show();
  wait->SetAction("Exporting Distance Data");
  wait->SetPercentDone(0);
  const bool sheet = Options.IsSpreadsheetFormat();
  std::unique_ptr<TExcelWrite> xl;
  try {
    // Checked inside the try block, unlike in WritePairwiseData: a missing matrix or name list is
    // shown as a message here and does not raise to the caller.
    if (!D || !D->Assigned()) throw EZovaError("No Distance Data Given, unable to export");
    if (!Names) throw EZovaError("Names not provided, unable to export");
    const int32_t n = Names->Count();
    if (D->NoOfTaxa() < n)
      throw EZovaError(fmt::format("The distance matrix has {} rows for {} names, unable to export", D->NoOfTaxa(), n));
    if (sheet) {
      xl = std::make_unique<TExcelWrite>(nullptr, "Distance Data");
      xl->SetIsExcelOutput(true);
    }
    // The first cell of row i is its value. Row 0 of a lower-triangular
    // matrix holds only its diagonal, which no writer fills: no value.
    auto value = [&](int32_t i, bool& missing) {
      if (i == 0 && !D->IsSquare()) {
        missing = true;
        return InvalidDistValue;
      }
      const double v = (*D)[i][0];
      missing = v < 0 && !Options.AllowNegative;
      return v;
    };
    // The width of the value column follows from the largest absolute value, so all rows are read
    // once before the first is written.
    double largest = 0;
    for (int32_t i = 0; i < n; ++i) {
      bool missing = false;
      const double v = std::fabs(value(i, missing));
      if (!missing && v > largest) largest = v;
    }
    wait->SetPercentDone(9);
    lines.Add("Title: " + Options.Title);
    lines.Add("");
    wait->SetPercentDone(20);
    const int32_t d = Options.Precision;
    // The same width rule as in WritePairwiseData: integer digits, a place for the sign if needed,
    // then the point and the decimals. With a Precision of 0 there is no point and W is p alone.
    const int32_t p = IntegerDigits(largest) + (Options.AllowNegative ? 1 : 0);
    const int32_t W = d == 0 ? p : p + d + 1;
    const int32_t N = GetMaxRowNameLen(*Names) + 1;
    lines.Add(BlankString(N) + " " + StrToStrWidth(Options.ColumnCaption, W));
    // The caption starts in column B because column A holds the names.
    if (sheet) {
      xl->Add(TCellValue(Options.ColumnCaption));
      xl->WriteLine(0, 'B', "");
    }
    for (int32_t i = 0; i < n; ++i) {
      bool missing = false;
      const double v = value(i, missing);
      std::string line = StrToStrWidth(Names->Get(i), N) + " ";
      if (sheet) xl->Add(TCellValue(Names->Get(i)));
      if (missing) {
        line += StrToStrWidth("n/c", W) + " ";
        // The text is padded to W like a number, so the column stays aligned; in the sheet the
        // cell is also set apart by its colours.
        if (sheet) xl->Add(TCellValue("n/c"), NotComputedBackground, NotComputedFont);
      } else {
        AppendFixed(line, v, W, d);
        if (sheet) xl->AddP(TCellValue(v), d);
      }
      lines.Add(line);
      if (sheet) xl->WriteLine(0, 'A', "");
      wait->SetPercentDone(i * 100 / n + 20);
    }
    wait->SetPercentDone(100);
    if (!sheet) {
      result->AddStrings(lines);
    } else if (Options.OutputFormat == ExportCSV) {
      TakeCsvText(*xl, *result);
    } else if (!xl->SaveFile(Options.SaveLocation, Options.OutputFormat, true)) {
      throw EZovaError(xl->LastSaveError());
    }
    if (Saved) *Saved = true;
  } catch (const std::exception& E) {
    // As in the pairwise writer, an unfinished text export keeps the lines built so far and Saved
    // stays false.
    if (xl) xl->HadError();
    if (!sheet && result->IsEmpty()) result->AddStrings(lines);
    ShowErrorMessage(EZovaError(UserErrorText(E)));
  }
  return result;
}

// ---- Session ----

void TD_InputDistdata::SaveSession(const std::string& FileName) const {
  try {
    // Thrown inside the try block on purpose of the handler below, which gives it the same prefix
    // as a failed write, so callers see one kind of error.
    if (!FOtuInfos) throw EZovaError("There are no taxa to save");
    const TDistExplorerView& view = ViewState();
    // The order of the writes is the file layout, since the values are put down one after another
    // without names. A reader has to take them in exactly this order, so a field that is moved or
    // inserted here needs the same change there.
    WriteFileReplacing(FileName, [&](std::ostream& w) {
      WriteDataSessionHeader(w, SessionKindDistances);
      WriteOtuInfosToFile(w, *FOtuInfos, DataDist);
      WriteLongintListToFile(w, FDispTaxaList.get());
      // From here on the display settings are saved. They come from ViewState, so they are those
      // of the installed explorer if there is one, else the object's own.
      session_io::WriteBool(w, view.DispSelTaxaItem);
      session_io::WriteBool(w, view.DispGpNamesItem);
      WriteIntToFile(w, view.DecimalPlaces);
      WriteIntToFile(w, view.IntegerPartWidth);
      WriteStringToFile(w, view.FontName);
      WriteIntToFile(w, view.FontCharset);
      WriteIntToFile(w, view.FontSize);
      WriteIntToFile(w, 0);
      FinishDataSession(w);
    });
  } catch (const std::exception& E) {
    // Every failure is raised again with the name of the operation in front, so the caller must
    // expect an exception and gets no return value to check.
    RaiseErrorMessage(HC_Unexpected_Error,
                      std::string("Unable to save Distance Data Input Session: ") + UserErrorText(E));
  }
}

}  // namespace zova
