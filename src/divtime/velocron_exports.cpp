// The calibrated entry points, the fixed-width result tables and the NEXUS
// text of the engine.

#include <fmt/format.h>

#include <cmath>
#include <functional>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "divtime/nexus_writer.h"
#include "divtime/velocron_computer.h"
#include "table_writer/excel_write.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"

namespace zova {

namespace {


// Placeholder for a value a row does not have, padded to the column's width so that the columns
// stay aligned.
std::string Dash(int32_t Width) { return fmt::format("{:>{}}", "-", Width); }
// Width is a minimum: 1.5 at width 16 gives 8 spaces and 1.500000, while a longer number is
// written in full and pushes the rest of the row to the right.
std::string F6(long double v, int32_t Width) { return fmt::format("{:>{}.6f}", static_cast<double>(v), Width); }
std::string S(const std::string& s, int32_t Width) { return fmt::format("{:>{}}", s, Width); }
std::string I6(int32_t v) { return fmt::format("{:>6}", v); }

// A longest name of 10 gives 15, of 20 gives 27 and of 140 gives 100. In the middle range the
// extra 7 leaves room for the 4 characters of the " [*]" mark.
int32_t LabelWidth(size_t L) { return L > 100 ? 100 : (L < 15 ? 15 : static_cast<int32_t>(L) + 7); }

// Labels count too because leaf names and node labels share the first column. Lengths are in
// bytes, and an empty list gives 0, which LabelWidth raises to 15.
size_t Longest(const TStringList& Names, const std::vector<std::string>* Labels) {
  size_t L = 0;
  for (int32_t i = 0; i < Names.Count(); ++i) L = std::max(L, Names.Get(i).size());
  if (Labels)
    for (const std::string& s : *Labels) L = std::max(L, s.size());
  return L;
}

// Ends a row: with the coverage column, or without it, the header and
// internal rows lose their last tab while leaf rows keep it.
void EndRow(std::string& Row, bool Coverage, bool Leaf) {
  if (!Coverage && !Leaf) Row = TrimRight(Row);
}

std::string CoverageCell(const TVelocronTreeNode& v) {
  if (v.OTU()) return Dash(13);
  return fmt::format("{:>13.2f}%", v.DataCoverage * 100);
}

// A table's own cells of one node, each followed by a tab.
using TNodeCells = std::function<std::string(const TVelocronTreeNode&)>;

// The frame every clock-tree table shares: the label and link columns, then
// the table's own columns, the coverage column and the footnote.
void WriteClockTable(const TVelocronComputer& C, TStringList& Table, const TStringList& Names, int32_t W, bool Coverage,
                     const std::string& HeaderCells, const TNodeCells& LeafCells, const TNodeCells& InnerCells) {
  // HeaderCells, LeafCells and InnerCells must yield the same columns in the same widths, each
  // closed by a tab; the callers keep the three in step.
  std::string H = MakePrettyTaxonNameString("NodeLabel", W) + "\t";
  for (const char* c : {"NodeId", "Des1", "Des2"}) H += S(c, 6) + "\t";
  H += HeaderCells;
  if (Coverage) H += S("Data Coverage", 13);
  EndRow(H, Coverage, false);
  Table.Add(H);
  const int32_t n = C.NoOfOtus();
  for (const auto& p : C.Nodes()) {
    const TVelocronTreeNode& v = *p;
    std::string Row;
    if (v.OTU()) {
      const std::string Name = v.index < Names.Count() ? Names.Get(v.index) : std::string();
      Row = MakePrettyTaxonNameString(v.outgroup ? Name + " [*]" : Name, W) + "\t" + I6(v.index + 1) + "\t" + Dash(6) +
            "\t" + Dash(6) + "\t" + LeafCells(v);
    } else {
      // Labels of internal nodes are numbered from 0 after the leaves: with 5 leaves, node index 5
      // asks for label 0 and shows NodeId 6.
      Row = MakePrettyTaxonNameString(C.GetInternalNodeLabel(v.index - n, &v), W) + "\t" + I6(v.index + 1) + "\t" +
            I6(v.des1->index + 1) + "\t" + I6(v.des2->index + 1) + "\t" + InnerCells(v);
    }
    if (Coverage) Row += CoverageCell(v);
    EndRow(Row, Coverage, v.OTU());
    Table.Add(Row);
  }
  Table.Add("");
  Table.Add(C.ResultsFootnote());
}

}  // namespace

// False means only that the list is empty. A selected calibration whose node could not be resolved
// is left with a negative id and the result is still true, so callers test NodeID themselves.
// Unselected entries keep the ids they had.
bool TVelocronComputer::CheckCalibrationIds(TCalibrations& Calibrations) const {
  if (Calibrations.Count() == 0) return false;
  for (int32_t i = 0; i < Calibrations.Count(); ++i) {
    TCalibrationTime& c = *Calibrations.GetCalibration(i);
    if (!c.IsSelected) continue;
    // An ingroup-root calibration goes to the root's first descendant, which is taken as the
    // ingroup side, or to -1 without a root. Others go to the common ancestor of their two ids.
    int32_t Node = -1;
    if (dynamic_cast<TIngroupRootCalibration*>(&c))
      Node = FRoot ? FRoot->des1->index : -1;
    else
      Node = FindMRCA(c.NodeIDA, c.NodeIDB);
    c.SetNodeId(Node);
    c.IndexBLens = Node;
  }
  return true;
}

// Rebuilds both arrays with one slot per node, so earlier constraints are lost even if there is no
// root. The maximum array is copied while the minimum is still all zero; then only the slot of the
// root's des1 is filled.
void TVelocronComputer::PrepareIngroupCalibration(const TCalibrationTime& Calibration) {
  FMinTimeConstraints.assign(static_cast<size_t>(NumNodes()), 0);
  FMaxTimeConstraints = FMinTimeConstraints;
  if (!FRoot) return;
  FMinTimeConstraints[static_cast<size_t>(FRoot->des1->index)] = Calibration.GetMinTime();
  FMaxTimeConstraints[static_cast<size_t>(FRoot->des1->index)] = Calibration.GetMaxTime();
}

// The two-argument overload reports failure with a null result; here it becomes an exception
// carrying the last message, or a general text if there are none. A null Table skips the table and
// with it the spreadsheet setup.
std::unique_ptr<TTreeData> TVelocronComputer::ComputeVelocronBLens(const TTreeData& Tree, TStringList* Table,
                                                                   const TStringList& Names, long double MaxRateRatio) {
  auto Result = ComputeVelocronBLens(Tree, MaxRateRatio);
  if (!Result) throw EZovaError(FMessages.Count() ? FMessages.Get(FMessages.Count() - 1) : "Velocron analysis failed");
  if (Table) GenerateClockTreeExport(*Table, Names, &FNodeLabels);
  return Result;
}

// The uncalibrated run comes first because calibration ids are resolved against the engine's tree.
// T is used just to detect failure; the returned tree comes from AnchorClockTree.
std::unique_ptr<TTreeData> TVelocronComputer::ComputeVelocronBLens(const TTreeData& Tree, TStringList* Table,
                                                                   const TStringList& Names,
                                                                   TCalibrations& Calibrations,
                                                                   long double MaxRateRatio) {
  auto T = ComputeVelocronBLens(Tree, MaxRateRatio);
  if (!T) throw EZovaError(FMessages.Count() ? FMessages.Get(FMessages.Count() - 1) : "Velocron analysis failed");
  if (!CheckCalibrationIds(Calibrations)) throw EZovaError("No calibrations were given");
  for (int32_t i = 0; i < Calibrations.Count(); ++i) {
    const TCalibrationTime& c = *Calibrations.GetCalibration(i);
    // Unselected or invalid calibrations may stay without a node; any other unresolved one stops
    // the run before anchoring.
    if (c.IsSelected && c.IsValid && c.NodeID < 0)
      throw EZovaError(fmt::format("The node of calibration '{}' was not found in the tree", c.GetCalibrationName()));
  }
  const int32_t n = FNoOfOtus;
  // A rooted binary tree with n leaves has n - 1 internal nodes, so 5 leaves give 4 label slots.
  // Labels in range are kept, new slots are empty, and max covers n = 0.
  FNodeLabels.resize(static_cast<size_t>(std::max(0, n - 1)));
  Calibrations.PrepareDivTimeArrays(FMinTimeConstraints, FMaxTimeConstraints, n, false, &FNodeLabels, false);
  auto Result = AnchorClockTree(FMinTimeConstraints, FMaxTimeConstraints);
  if (Table) GenerateCalibratedClockTreeExport(*Table, Names, FNodeLabels, FMinTimes, FMaxTimes);
  return Result;
}

// Builds no table and fixes the maximum rate ratio at 20, where the overloads above take it from
// the caller.
std::unique_ptr<TTreeData> TVelocronComputer::ComputeLbsDivTimes(const TTreeData& Tree, TCalibrations& Calibrations) {
  auto T = ComputeVelocronBLens(Tree, 20.0L);
  if (!T) throw EZovaError(FMessages.Count() ? FMessages.Get(FMessages.Count() - 1) : "Velocron analysis failed");
  // The result is ignored, so an empty list raises no error at this point.
  CheckCalibrationIds(Calibrations);
  for (int32_t i = 0; i < Calibrations.Count(); ++i) {
    const TCalibrationTime& c = *Calibrations.GetCalibration(i);
    // IsValid is not consulted here, so a selected calibration without a node stops the run even
    // if it is marked invalid.
    if (c.IsSelected && c.NodeID < 0) throw EZovaError(fmt::format("bad node id({}) for calibration", c.NodeID));
  }
  Calibrations.PrepareDivTimeArrays(FMinTimeConstraints, FMaxTimeConstraints, FNoOfOtus, true, FRoot->des1->index,
                                    false);
  return AnchorClockTree(FMinTimeConstraints, FMaxTimeConstraints);
}

// Every node is measured against the same reference, the latest sample time.
int64_t TVelocronComputer::ElapsedDaysForVcdtTime(int32_t Index) const {
  return VcdtDaysElapsed(FLatestSampleTime, DivTime(Index));
}

// A time that cannot be turned into a date becomes "?", so one bad cell does not abort the table
// or workbook being written.
std::string TVelocronComputer::VcdtFloatTimeToDateString(long double Time) {
  try {
    return FloatTimeToDateString(Time, "yyyy-mm-dd");
  } catch (const std::exception&) {
    return "?";
  }
}

void TVelocronComputer::GenerateClockTreeExport(TStringList& Table, const TStringList& Names,
                                                const std::vector<std::string>* Labels) {
  Table.Clear();
  // Has to run before the rows are built, because Inner tests flag to decide whether a node shows
  // values or dashes.
  FlagOutgroupNodes();
  const int32_t W = LabelWidth(Longest(Names, Labels));
  std::string H;
  for (const char* c : {"Velocron", "CI_Lower", "CI_Upper", "Rate"}) H += S(c, 16) + "\t";
  auto Leaf = [](const TVelocronTreeNode& v) {
    return Dash(16) + "\t" + Dash(16) + "\t" + Dash(16) + "\t" + F6(v.rate, 16) + "\t";
  };
  auto Inner = [this](const TVelocronTreeNode& v) {
    if (v.flag) return Dash(16) + "\t" + Dash(16) + "\t" + Dash(16) + "\t" + Dash(16) + "\t";
    return F6(v.height, 16) + "\t" + F6(MinDivTime(v.index), 16) + "\t" + F6(MaxDivTime(v.index), 16) + "\t" +
           F6(v.rate, 16) + "\t";
  };
  // The coverage test is the negation of what GenerateSpreadsheetExport passes as NoDataCoverage,
  // so the text table and the workbook show or drop the column together.
  WriteClockTable(*this, Table, Names, W, !FIsBlensOnly && !FIsLittleBootstraps, H, Leaf, Inner);
  GenerateSpreadsheetExport(Names, Labels);
}

void TVelocronComputer::GenerateCalibratedClockTreeExport(TStringList& Table, const TStringList& Names,
                                                          const std::vector<std::string>& Labels,
                                                          const TDivTimesArray& MinTimes,
                                                          const TDivTimesArray& MaxTimes) {
  // Labels may be FNodeLabels itself, as in the call from ComputeVelocronBLens; assigning a vector
  // to itself leaves it unchanged.
  FNodeLabels = Labels;
  Table.Clear();
  FlagOutgroupNodes();
  const int32_t W = LabelWidth(Longest(Names, &Labels));
  std::string H;
  for (const char* c : {"Velocron", "StdErr(Velocron)", "Rate", "DivTime", "CI_Lower", "CI_Upper"})
    H += S(c, 16) + "\t";
  // These two headers have 22 characters and would overrun a 16-wide column. StdErr(Velocron)
  // fills its 16 exactly.
  for (const char* c : {"CI_Lower_No_Constraint", "CI_Upper_No_Constraint"}) H += S(c, 23) + "\t";
  for (const char* c : {"MinTime", "MaxTime"}) H += S(c, 16) + "\t";
  auto Bound = [](const TDivTimesArray& a, int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(a.size()) ? a[static_cast<size_t>(i)] : 0.0L;
  };
  auto Leaf = [](const TVelocronTreeNode& v) {
    // Ten cells to match the ten headers: 2 dashes, the rate, 3 dashes, then two of width 23 and
    // two of width 16.
    std::string Row = Dash(16) + "\t" + Dash(16) + "\t" + F6(v.rate, 16) + "\t";
    for (int k = 0; k < 3; ++k) Row += Dash(16) + "\t";
    return Row + Dash(23) + "\t" + Dash(23) + "\t" + Dash(16) + "\t" + Dash(16) + "\t";
  };
  auto Inner = [&](const TVelocronTreeNode& v) {
    std::string Row;
    if (v.flag) {
      for (int k = 0; k < 6; ++k) Row += Dash(16) + "\t";
      return Row + Dash(23) + "\t" + Dash(23) + "\t" + Dash(16) + "\t" + Dash(16) + "\t";
    }
    const long double M = Bound(MinTimes, v.index), X = Bound(MaxTimes, v.index);
    Row += F6(v.height, 16) + "\t" + F6(std::sqrt(v.vh), 16) + "\t" + F6(v.rate, 16) + "\t" + F6(DivTime(v.index), 16) +
           "\t" + F6(MinDivTime(v.index), 16) + "\t" + F6(MaxDivTime(v.index), 16) + "\t";
    // Each side is decided on its own: with a minimum bound but no maximum, the raw lower limit
    // and the bound appear while both upper cells are dashes.
    Row += (M > VelocronNoTime ? F6(MinDivTimeRaw(v.index), 23) : Dash(23)) + "\t";
    Row += (X > VelocronNoTime ? F6(MaxDivTimeRaw(v.index), 23) : Dash(23)) + "\t";
    Row += (M > VelocronNoTime ? F6(M, 16) : Dash(16)) + "\t";
    Row += (X > VelocronNoTime ? F6(X, 16) : Dash(16)) + "\t";
    return Row;
  };
  WriteClockTable(*this, Table, Names, W, !FIsBlensOnly && !FIsLittleBootstraps, H, Leaf, Inner);
  GenerateSpreadsheetExport(Names, &Labels, MinTimes, MaxTimes);
}

void TVelocronComputer::GenerateSampledTimesClockTreeExport(TStringList& Table, const TStringList& Names,
                                                            const std::vector<std::string>& Labels,
                                                            const TDivTimesArray& SampleTimes) {
  FNodeLabels = Labels;
  Table.Clear();
  FlagOutgroupNodes();
  int32_t W = LabelWidth(Longest(Names, nullptr));
  // Labels widen the column by their bare length, without the extra 7 or the limit of 100: names
  // up to 20 and a label of 40 give max(27, 40) = 40.
  for (const std::string& l : Labels) W = std::max(W, static_cast<int32_t>(l.size()));
  auto Fx = [](long double v) { return S(Trim(FormatDoubleSafe(static_cast<double>(v), 7, 16, false)), 16); };
  auto D = [](long double t) { return S(VcdtFloatTimeToDateString(t), 16); };
  auto E = [this](int32_t i) { return S(FormatFloatN(static_cast<float>(ElapsedDaysForVcdtTime(i)), 0), 14); };
  std::string H;
  for (const char* c : {"Velocron", "StdErr(Velocron)", "Rate", "DivTime"}) H += S(c, 16) + "\t";
  H += S("Elapsed (Days)", 14) + "\t";
  for (const char* c : {"CI_Lower", "CI_Upper", "Sample_Time"}) H += S(c, 16) + "\t";
  auto Leaf = [&](const TVelocronTreeNode& v) {
    // SampleTimes is indexed by leaf; a leaf beyond its end falls back to the time stored on the
    // node.
    const long double t =
        v.index < static_cast<int32_t>(SampleTimes.size()) ? SampleTimes[static_cast<size_t>(v.index)] : v.time;
    return (FIsSamplingTime ? Fx(v.height) : Dash(16)) + "\t" + Dash(16) + "\t" + Fx(v.rate) + "\t" + Dash(16) + "\t" +
           E(v.index) + "\t" + Dash(16) + "\t" + Dash(16) + "\t" + (t > VelocronNoTime ? D(t) : Dash(16)) + "\t";
  };
  auto Inner = [&](const TVelocronTreeNode& v) {
    std::string Row;
    if (!FIsSamplingTime) return Row;
    if (v.flag) {
      for (int k = 0; k < 4; ++k) Row += Dash(16) + "\t";
      return Row + Dash(14) + "\t" + Dash(16) + "\t" + Dash(16) + "\t" + Dash(16) + "\t";
    }
    return Fx(v.height) + "\t" + Fx(std::sqrt(v.vh)) + "\t" + Fx(v.rate) + "\t" + D(DivTime(v.index)) + "\t" +
           E(v.index) + "\t" + D(MinDivTime(v.index)) + "\t" + D(MaxDivTime(v.index)) + "\t" + Dash(16) + "\t";
  };
  WriteClockTable(*this, Table, Names, W, !FIsBlensOnly && !FIsLittleBootstraps, H, Leaf, Inner);
  GenerateSpreadsheetExport(Names, &Labels, SampleTimes);
}

std::vector<std::string> TVelocronComputer::GenerateNexusVelocronExport(const TStringList& Names, bool WithTimeFactor,
                                                                        bool WithRates, bool WithDataCoverage) {
  if (!FRoot) throw EZovaError("No time tree is available");
  TNexusWriter Writer;
  // These pointers and the lambdas below refer to the engine without owning anything; they are
  // used only while the local Writer builds the text.
  std::vector<const TVelocronTreeNode*> Nodes;
  for (const auto& p : FNodes) Nodes.push_back(p.get());
  if (WithTimeFactor)
    Writer.SetData(FRoot, Nodes, Names, FNoOfOtus, FTimeFactor);
  else
    Writer.SetData(FRoot, Nodes, Names, FNoOfOtus);
  Writer.DivTimeFunc = [this](int32_t i) { return DivTime(i); };
  Writer.MinDivTimeFunc = [this](int32_t i) { return MaxDivTime(i); };
  Writer.MaxDivTimeFunc = [this](int32_t i) { return MinDivTime(i); };
  Writer.SetHasVelocronStdErr(false);
  Writer.SetHasDataCoverage(WithDataCoverage);
  Writer.SetHasRates(WithRates);
  Writer.IsSamplingTime = FIsSamplingTime;
  return Writer.BuildNexusStrings();
}

// ---- Spreadsheets ----

void TVelocronComputer::GenerateSpreadsheetExport(const TStringList& Names, const std::vector<std::string>* Labels) {
  // The builder is reused from table to table, so a caption set on it earlier stays. After
  // ReleaseControlOfSpreadsheetExport has given it away, a new one is made here.
  if (!FExportBuilder) FExportBuilder = std::make_unique<TVelocronExportBuilder>();
  FExportBuilder->Initialize(*this, Names, Labels, FIsBlensOnly || FIsLittleBootstraps);
}

void TVelocronComputer::GenerateSpreadsheetExport(const TStringList& Names, const std::vector<std::string>* Labels,
                                                  const TDivTimesArray& MinTimes, const TDivTimesArray& MaxTimes) {
  if (!FExportBuilder) FExportBuilder = std::make_unique<TVelocronExportBuilder>();
  // The overload called sets the layout: two arrays give vetMinMaxTimes, one gives vetSampleTimes
  // and none gives vetVelocrons.
  FExportBuilder->Initialize(*this, Names, Labels, FIsBlensOnly || FIsLittleBootstraps, MinTimes, MaxTimes);
}

void TVelocronComputer::GenerateSpreadsheetExport(const TStringList& Names, const std::vector<std::string>* Labels,
                                                  const TDivTimesArray& SampleTimes) {
  if (!FExportBuilder) FExportBuilder = std::make_unique<TVelocronExportBuilder>();
  FExportBuilder->Initialize(*this, Names, Labels, FIsBlensOnly || FIsLittleBootstraps, SampleTimes);
}

// Sets up the spreadsheet from times the engine already holds, without making a text table. Dated
// tips take precedence, then minimum times, then plain velocrons.
void TVelocronComputer::InitSpreadsheetExportFromSessionFile(const TStringList& Names,
                                                             const std::vector<std::string>* Labels) {
  if (FIsSamplingTime)
    GenerateSpreadsheetExport(Names, Labels, FSampleTimes);
  else if (!FMinTimes.empty())
    GenerateSpreadsheetExport(Names, Labels, FMinTimes, FMaxTimes);
  else
    GenerateSpreadsheetExport(Names, Labels);
}

namespace {

// A null caption gives a workbook with no Caption sheet, since the builders passed here are newly
// made and hold none.
std::unique_ptr<TExcelWrite> Finish(TVelocronExportBuilder& Builder, const TStringList* Caption) {
  if (Caption) Builder.AddCaptionAsWorksheet(*Caption);
  return Builder.GenerateExport();
}

}  // namespace

// Keeps the vetMinMaxTimes layout that Initialize picks. The builder is local, so the one held in
// FExportBuilder is untouched.
std::unique_ptr<TExcelWrite> TVelocronComputer::GenerateStrictClockSpreadsheetExport(
    const TStringList& Names, const std::vector<std::string>* Labels, const TDivTimesArray& MinTimes,
    const TDivTimesArray& MaxTimes, const TStringList* Caption) {
  FlagOutgroupNodes();
  TVelocronExportBuilder Builder;
  Builder.Initialize(*this, Names, Labels, FIsBlensOnly || FIsLittleBootstraps, MinTimes, MaxTimes);
  return Finish(Builder, Caption);
}

std::unique_ptr<TExcelWrite> TVelocronComputer::GenerateStrictClockSpreadsheetExport(
    const TStringList& Names, const std::vector<std::string>* Labels, const TStringList* Caption) {
  FlagOutgroupNodes();
  TVelocronExportBuilder Builder;
  Builder.Initialize(*this, Names, Labels, FIsBlensOnly || FIsLittleBootstraps);
  // Must follow Initialize, which sets vetVelocrons. The change adds the DivTime column: 11 base
  // columns in place of 10.
  Builder.SetVelocronExportType(vetStrictClock);
  return Finish(Builder, Caption);
}

std::unique_ptr<TExcelWrite> TVelocronComputer::GenerateElapsedTimesSpreadsheetExport(
    const TStringList& Names, const std::vector<std::string>* Labels, const TStringList* Caption) {
  FlagOutgroupNodes();
  TElapsedTimesExportBuilder Builder;
  const bool NoCoverage = FIsBlensOnly || FIsLittleBootstraps;
  // Minimum times decide the layout before the sampling mode is looked at.
  if (!FMinTimes.empty()) {
    Builder.Initialize(*this, Names, Labels, NoCoverage, FMinTimes, FMaxTimes);
  } else if (FIsSamplingTime) {
    // Leaves occupy the first FNoOfOtus places of FNodes, so Times ends up indexed by leaf.
    TDivTimesArray Times;
    for (int32_t i = 0; i < FNoOfOtus; ++i) Times.push_back(FNodes[static_cast<size_t>(i)]->time);
    Builder.Initialize(*this, Names, Labels, NoCoverage, Times);
  } else {
    Builder.Initialize(*this, Names, Labels, NoCoverage);
  }
  return Finish(Builder, Caption);
}

std::unique_ptr<TVelocronExportBuilder> TVelocronComputer::ReleaseControlOfSpreadsheetExport() {
  // Ownership moves to the caller, so a second call throws until a builder has been set up again
  // or handed back.
  if (!FExportBuilder || !FExportBuilder->IsInitialized())
    throw EZovaError("Spreadsheet export has not yet been initialized");
  return std::move(FExportBuilder);
}

// The builder held before is destroyed. The new one still reads the engine given to its own
// Initialize, which need not be this one. A null argument leaves none held.
void TVelocronComputer::AcceptControlOfSpreadsheetExport(std::unique_ptr<TVelocronExportBuilder> Builder) {
  FExportBuilder = std::move(Builder);
}

}  // namespace zova
