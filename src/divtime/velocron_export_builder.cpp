/*
 * Writes a divergence-time engine's tree as an Excel workbook. Initialize only stores its inputs
 * and picks the layout type; the engine's nodes are read later, when GenerateExport calls the
 * virtual AddHeader, AddLeafNodes and AddInternalNodes in that order. TElapsedTimesExportBuilder
 * overrides these three steps and reuses the cell helpers of the base class. Cells go out left to
 * right with no column addresses, so the header and both row writers must agree on the number and
 * order of cells for each layout type, and a skipped cell needs an explicit blank unless it ends
 * the row.
 */
#include "divtime/velocron_export_builder.h"

#include <fmt/format.h>

#include <cmath>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "divtime/velocron_computer.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

constexpr char SheetName[] = "Divizezo";

// An index outside the array reads as 0, so a constraint array may be empty or shorter than the
// node count.
long double At(const TDivTimesArray& A, int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(A.size()) ? A[static_cast<size_t>(i)] : 0;
}

// A node of the outgroup: an outgroup taxon or a node whose clade holds
// only outgroup taxa. The engine's outgroup marks also reach the root (every
// ancestor of an outgroup taxon), which joins the outgroup to the ingroup
// and is no part of it: labelled "outgroup" it could not be told from the
// outgroup's own node.
bool IsOutgroupNode(const TVelocronTreeNode& v) { return (v.outgroup || v.flag) && v.anc; }

}  // namespace

// Defined here because destroying the unique_ptr to TExcelWrite needs the complete type, and the
// class header only declares it.
TVelocronExportBuilder::TVelocronExportBuilder() = default;
TVelocronExportBuilder::~TVelocronExportBuilder() = default;

// State not assigned here survives a second Initialize: the caption, the labels when Labels is
// null, and the time arrays of another layout. Type decides whether those arrays are read.
void TVelocronExportBuilder::Keep(const TVelocronComputer& Engine, const TStringList& Names,
                                  const std::vector<std::string>* Labels, bool NoDataCoverage,
                                  TVelocronExportType Type) {
  FExportType = Type;
  FEngine = &Engine;
  SetNames(Names);
  SetLabels(Labels);
  FNoDataCoverage = NoDataCoverage;
  FIsInitialized = true;
}

void TVelocronExportBuilder::Initialize(const TVelocronComputer& Engine, const TStringList& Names,
                                        const std::vector<std::string>* Labels, bool NoDataCoverage,
                                        const TDivTimesArray& MinTimes, const TDivTimesArray& MaxTimes) {
  Keep(Engine, Names, Labels, NoDataCoverage, vetMinMaxTimes);
  FMinTimes = MinTimes;
  FMaxTimes = MaxTimes;
}

void TVelocronExportBuilder::Initialize(const TVelocronComputer& Engine, const TStringList& Names,
                                        const std::vector<std::string>* Labels, bool NoDataCoverage,
                                        const TDivTimesArray& SampleTimes) {
  Keep(Engine, Names, Labels, NoDataCoverage, vetSampleTimes);
  FSampleTimes = SampleTimes;
}

void TVelocronExportBuilder::Initialize(const TVelocronComputer& Engine, const TStringList& Names,
                                        const std::vector<std::string>* Labels, bool NoDataCoverage) {
  Keep(Engine, Names, Labels, NoDataCoverage, vetVelocrons);
}

void TVelocronExportBuilder::SetNames(const TStringList& Names) {
  FNames.clear();
  for (int32_t i = 0; i < Names.Count(); ++i) FNames.push_back(Names.Get(i));
}

void TVelocronExportBuilder::SetLabels(const std::vector<std::string>* Labels) {
  if (Labels) FLabels = *Labels;
}

void TVelocronExportBuilder::AddCaptionAsWorksheet(const TStringList& Lines) {
  FCaption.clear();
  for (int32_t i = 0; i < Lines.Count(); ++i) FCaption.push_back(Lines.Get(i));
}

const std::vector<std::unique_ptr<TVelocronTreeNode>>& TVelocronExportBuilder::Nodes() const {
  return FEngine->Nodes();
}

const std::string& TVelocronExportBuilder::Name(int32_t i) const {
  static const std::string None;
  return i >= 0 && i < static_cast<int32_t>(FNames.size()) ? FNames[static_cast<size_t>(i)] : None;
}

// The raw array must have exactly one entry per node because AddInternalNodes indexes it by node
// number. The last test keeps an empty tree, where 0 equals 0, from gaining the column.
bool TVelocronExportBuilder::HasOrigVelocron() const {
  return IsDeveloper && !FEngine->IsSamplingTime() &&
         FEngine->GetRawVelocronTimes().size() == static_cast<size_t>(FEngine->NumNodes()) &&
         FEngine->NumNodes() > 0;
}

// Must give the same count as the list built in AddHeader, since AddInternalNodes derives the
// blanks of an outgroup row from it.
int32_t TVelocronExportBuilder::NumColumns() const {
  // Indexed by the numeric value of TVelocronExportType, so the order follows the enum. For
  // vetMinMaxTimes the 15 are 5 link cells, Velocron and its StdErr, Rate, DivTime, 2 limits and 4
  // constraint cells.
  static constexpr int32_t Base[] = {15, 10, 13, 11, 10};
  int32_t Result = Base[FExportType];
  if (FEngine && HasOrigVelocron()) ++Result;
  if (IsDeveloper) ++Result;  // BLen
  if (!FNoDataCoverage) ++Result;
  return Result;
}

// FLabels is indexed by the tree-data index, not the engine's node index, so the engine has to map
// it. With no engine the index is -1 and the node counts as unlabelled.
std::string TVelocronExportBuilder::GetInternalNodeLabel(const TVelocronTreeNode& Node) const {
  const int32_t i = FEngine ? FEngine->MapNodeIndexToTreeDataIndex(Node.index) : -1;
  const bool Out = IsOutgroupNode(Node);
  if (i >= 0 && i < static_cast<int32_t>(FLabels.size()) && !FLabels[static_cast<size_t>(i)].empty())
    return Out ? "outgroup-" + FLabels[static_cast<size_t>(i)] : FLabels[static_cast<size_t>(i)];
  return Out ? "outgroup" : "-";
}

std::unique_ptr<TExcelWrite> TVelocronExportBuilder::GenerateExport() {
  if (!FIsInitialized) throw EZovaError("TVelocronExport.Intialize must be called before generating a spreadsheet");
  FWorkbook = std::make_unique<TExcelWrite>(SheetName);
  FWorkbook->SetIsExcelOutput(true);
  AddHeader(*FWorkbook);
  AddLeafNodes(*FWorkbook);
  AddInternalNodes(*FWorkbook);
  // The lines are joined just to test them: a caption of blank lines adds no worksheet, while one
  // with some text keeps its blank lines.
  std::string Joined;
  for (const std::string& s : FCaption) Joined += s;
  if (!Trim(Joined).empty()) {
    TStringList Caption;
    for (const std::string& s : FCaption) Caption.Add(s);
    FWorkbook->AddCaptionAsWorksheet(Caption, "Caption");
  }
  FWorkbook->AutoSizeColumns();
  // A member is not moved implicitly on return. Afterwards FWorkbook is null and the caller is the
  // sole owner.
  return std::move(FWorkbook);
}

// ---- cells ----

void TVelocronExportBuilder::WriteHeaderRow(TExcelWrite& W, const std::vector<std::string>& Headers) const {
  for (const std::string& h : Headers) W.Add(h);
  W.WriteLine(0, 'A');
  const TCellRect Rect{0, 0, static_cast<int32_t>(Headers.size()) - 1, 0};
  W.BoldCells(Rect);
  W.AlignCells(Rect, aCenter, aCenter);
}

// Writes the first five cells of a row in both layouts. Ids are index + 1, so Des1 and Des2 match
// the NodeId of the descendants' rows. A leaf gets two blanks in their place.
void TVelocronExportBuilder::AddLinkCells(TExcelWrite& W, const TVelocronTreeNode& v) const {
  if (v.OTU()) {
    W.Add(Name(v.index));
    W.Add(v.index + 1);
    W.Add((v.outgroup || v.flag) ? "yes" : "no");
    W.AddBlankCells(2);
    return;
  }
  const std::string Label = GetInternalNodeLabel(v);
  if (Trim(Label).empty())
    W.AddBlankCell();
  else
    W.Add(Label);
  W.Add(v.index + 1);
  W.Add(IsOutgroupNode(v) ? "yes" : "no");
  W.Add(v.des1->index + 1);
  W.Add(v.des2->index + 1);
}

void TVelocronExportBuilder::AddNumber(TExcelWrite& W, long double Value) const {
  W.AddP(static_cast<double>(Value), 6);
}

void TVelocronExportBuilder::AddDate(TExcelWrite& W, long double Time) const {
  W.Add(TVelocronComputer::VcdtFloatTimeToDateString(Time));
}

void TVelocronExportBuilder::AddCoverage(TExcelWrite& W, const TVelocronTreeNode& v) const {
  if (FNoDataCoverage) return;
  // DataCoverage is a fraction: 0.875 is written as the text 87.50%, with the padding of the
  // 13-wide format trimmed off.
  W.Add(Trim(fmt::format("{:13.2f}%", v.DataCoverage * 100)));
}

// The cell count per type has to match the headers: 2 for vetVelocrons, 3 for vetStrictClock, 5
// for vetSampleTimes and 7 for vetMinMaxTimes. TElapsedTimesExportBuilder repeats these counts in
// its Times variable.
void TVelocronExportBuilder::AddTimeCells(TExcelWrite& W, const TVelocronTreeNode& v) const {
  const int32_t i = v.index;
  const bool Dates = FExportType == vetSampleTimes;
  if (HasDivTime()) Dates ? AddDate(W, FEngine->DivTime(i)) : AddNumber(W, FEngine->DivTime(i));
  if (Dates) W.Add(FEngine->ElapsedDaysForVcdtTime(i));
  if (Dates) {
    AddDate(W, FEngine->MinDivTime(i));
    AddDate(W, FEngine->MaxDivTime(i));
  } else {
    AddNumber(W, FEngine->MinDivTime(i));
    AddNumber(W, FEngine->MaxDivTime(i));
  }
  if (FExportType == vetMinMaxTimes) {
    const long double m = At(FMinTimes, i), M = At(FMaxTimes, i);
    // The unconstrained limit is shown only on a side that has a bound, so a node with just a
    // minimum leaves both upper cells blank. The casts to void match the type of AddNumber, as ?:
    // requires.
    m > VelocronNoTime ? AddNumber(W, FEngine->MinDivTimeRaw(i)) : (void)W.AddBlankCell();
    M > VelocronNoTime ? AddNumber(W, FEngine->MaxDivTimeRaw(i)) : (void)W.AddBlankCell();
    m > VelocronNoTime ? AddNumber(W, m) : (void)W.AddBlankCell();
    M > VelocronNoTime ? AddNumber(W, M) : (void)W.AddBlankCell();
  } else if (Dates) {
    v.time > VelocronNoTime ? AddDate(W, v.time) : (void)W.AddBlankCell();
  }
}

// Five cells: blank DivTime, elapsed days, two blank limits and the sample date, which stays blank
// when the leaf has no time.
void TVelocronExportBuilder::AddLeafSampleCells(TExcelWrite& W, const TVelocronTreeNode& v) const {
  W.AddBlankCell();
  W.Add(FEngine->ElapsedDaysForVcdtTime(v.index));
  W.AddBlankCells(2);
  v.time > VelocronNoTime ? AddDate(W, v.time) : (void)W.AddBlankCell();
}

// ---- base layout ----

void TVelocronExportBuilder::AddHeader(TExcelWrite& W) {
  std::vector<std::string> H{"NodeLabel", "NodeId", "Outgroup", "Des1", "Des2"};
  if (HasOrigVelocron()) H.push_back("Orig_Velocron");
  H.insert(H.end(), {"Velocron", "StdErr(Velocron)"});
  if (IsDeveloper) H.push_back("BLen");
  H.push_back("Rate");
  if (HasDivTime()) H.push_back("DivTime");
  if (FExportType == vetSampleTimes) H.push_back("Elapsed (days)");
  H.insert(H.end(), {"CI_Lower", "CI_Upper"});
  if (FExportType == vetMinMaxTimes)
    H.insert(H.end(), {"CI_Lower_No_Constraint", "CI_Upper_No_Constraint", "MinTime", "MaxTime"});
  if (FExportType == vetSampleTimes) H.push_back("SampleTime");
  if (!FNoDataCoverage) H.push_back("Data Coverage");
  WriteHeaderRow(W, H);
}

void TVelocronExportBuilder::AddLeafNodes(TExcelWrite& W) {
  const bool Orig = HasOrigVelocron();
  for (int32_t i = 0; i < FEngine->NoOfOtus(); ++i) {
    const TVelocronTreeNode& v = *Nodes()[static_cast<size_t>(i)];
    AddLinkCells(W, v);
    W.AddBlankCells(Orig ? 3 : 2);
    if (IsDeveloper) AddNumber(W, v.blen);
    AddNumber(W, v.rate);
    if (FExportType == vetSampleTimes) AddLeafSampleCells(W, v);
    W.WriteLine(0, 'A');
  }
}

void TVelocronExportBuilder::AddInternalNodes(TExcelWrite& W) {
  const bool Orig = HasOrigVelocron();
  // Cells between Des2 and Data Coverage, left empty for outgroup nodes.
  const int32_t Middle = NumColumns() - 5 - (FNoDataCoverage ? 0 : 1);
  for (int32_t i = FEngine->NoOfOtus(); i < FEngine->NumNodes(); ++i) {
    // Tested inside the loop, so the header and the leaf rows have already been written when it
    // throws.
    if (FExportType == vetElapsedTimes) throw EZovaError("invalid Velocron export type");
    const TVelocronTreeNode& v = *Nodes()[static_cast<size_t>(i)];
    AddLinkCells(W, v);
    // Blanks depend on flag alone, while the Outgroup cell also looks at outgroup and at whether
    // the node has an ancestor, so the two can differ on one row.
    if (v.flag) {
      // With vetVelocrons, coverage shown and no developer columns, NumColumns is 11 and Middle is
      // 11 - 5 - 1 = 5.
      W.AddBlankCells(Middle);
    } else {
      if (Orig) AddNumber(W, FEngine->GetRawVelocronTimes()[static_cast<size_t>(i)]);
      AddNumber(W, v.height);
      AddNumber(W, std::sqrt(v.vh));
      if (IsDeveloper) AddNumber(W, v.blen);
      AddNumber(W, v.rate);
      AddTimeCells(W, v);
    }
    AddCoverage(W, v);
    W.WriteLine(0, 'A');
  }
}

// ---- elapsed-times layout ----

void TElapsedTimesExportBuilder::AddHeader(TExcelWrite& W) {
  std::vector<std::string> H{"NodeLabel", "NodeId",    "Outgroup",  "Des1",      "Des2",     "Velocron",
                             "StdErr(Velocron)", "Des1 BLen", "Des2 BLen", "Des1 Rate", "Des2 Rate"};
  if (HasDivTime()) H.push_back("DivTime");
  if (FExportType == vetSampleTimes) H.push_back("Elapsed (days)");
  H.insert(H.end(), {"CI_Lower", "CI_Upper"});
  if (FExportType == vetMinMaxTimes)
    H.insert(H.end(), {"CI_Lower_No_Constraint", "CI_Upper_No_Constraint", "MinTime", "MaxTime"});
  if (FExportType == vetSampleTimes) H.push_back("SampleTime");
  H.insert(H.end(), {"Des1 Elapsed Time", "Des2 Elapsed Time"});
  if (!FNoDataCoverage) H.push_back("Data Coverage");
  WriteHeaderRow(W, H);
}

void TElapsedTimesExportBuilder::AddLeafNodes(TExcelWrite& W) {
  for (int32_t i = 0; i < FEngine->NoOfOtus(); ++i) {
    const TVelocronTreeNode& v = *Nodes()[static_cast<size_t>(i)];
    AddLinkCells(W, v);
    W.AddBlankCells(6);  // Velocron to Des2 Rate
    if (FExportType == vetSampleTimes) AddLeafSampleCells(W, v);
    W.AddBlankCells(2);
    W.WriteLine(0, 'A');
  }
}

// Nothing is subtracted for a leaf descendant. With v at 12.5 and an internal d at 4.5 the result
// is 8. If d is the older one, the calibrated and strict-clock layouts give a negative value,
// while fabs drops the sign for vetVelocrons and vetSampleTimes.
long double TElapsedTimesExportBuilder::ElapsedTime(const TVelocronTreeNode& v, const TVelocronTreeNode& d) const {
  const long double t = FEngine->DivTime(v.index);
  if (d.OTU()) return t;
  const long double Diff = t - FEngine->DivTime(d.index);
  return FExportType == vetVelocrons || FExportType == vetSampleTimes ? std::fabs(Diff) : Diff;
}

void TElapsedTimesExportBuilder::AddInternalNodes(TExcelWrite& W) {
  int32_t Times = 2;  // CI_Lower, CI_Upper
  if (HasDivTime()) ++Times;
  if (FExportType == vetSampleTimes) Times += 2;
  if (FExportType == vetMinMaxTimes) Times += 4;
  for (int32_t i = FEngine->NoOfOtus(); i < FEngine->NumNodes(); ++i) {
    if (FExportType == vetElapsedTimes) throw EZovaError("invalid Velocron export type");
    const TVelocronTreeNode& v = *Nodes()[static_cast<size_t>(i)];
    AddLinkCells(W, v);
    if (v.flag) {
      W.AddBlankCells(2);
    } else {
      AddNumber(W, v.height);
      AddNumber(W, std::sqrt(v.vh));
    }
    // Written for outgroup nodes as well: these four cells describe the descendants, not the node
    // itself.
    AddNumber(W, v.des1->blen);
    AddNumber(W, v.des2->blen);
    AddNumber(W, v.des1->rate);
    AddNumber(W, v.des2->rate);
    if (v.flag) {
      // The 2 extra are the elapsed times: a vetMinMaxTimes row skips 2 + 1 + 4 + 2 = 9 cells so
      // that coverage lands in its column.
      W.AddBlankCells(Times + 2);
    } else {
      AddTimeCells(W, v);
      AddNumber(W, ElapsedTime(v, *v.des1));
      AddNumber(W, ElapsedTime(v, *v.des2));
    }
    AddCoverage(W, v);
    W.WriteLine(0, 'A');
  }
}

}  // namespace zova
