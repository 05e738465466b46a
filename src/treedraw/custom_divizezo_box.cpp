/*
 * Draws a tree whose node times come from LbsTree. The constructor installs callbacks through
 * which the inherited drawing code can ask for times, and these turn its node numbers, counted
 * from one, into the time tree's indexes from zero. Without a time tree the getters answer -1.0.
 * The overrides of layout, scale, reset and file access call the TTreeBoxDrawing version and add
 * the outgroup's position, the kept time step or the time tree. A reader must be installed through
 * SetLittleBootstrapsReader before ReadFromFile can succeed.
 */
#include "treedraw/custom_divizezo_box.h"

#include <fmt/format.h>

#include <cmath>
#include <ostream>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Built on first use, so a reader can be installed during static initialisation whatever the order
// of the source files.
TLittleBootstrapsReader& InstalledReader() {
  static TLittleBootstrapsReader Reader;
  return Reader;
}

}  // namespace

void SetLittleBootstrapsReader(TLittleBootstrapsReader Reader) { InstalledReader() = std::move(Reader); }

TCustomDivizezoDrawing::TCustomDivizezoDrawing(std::unique_ptr<TLittleBootstrapsDivizezo> ALbsTree,
                                               TTreeboxType BoxType)
    : TTreeDrawing(BoxType), TTreeBoxDrawing(BoxType), LbsTree(std::move(ALbsTree)) {
  SetShowBLen(false);
  ShowRoot = false;
  IsRooted = true;
  SetIsTimes(true);
  ShowDivergenceTimes = true;
  ShowTimeScale = true;
  ShowScale = false;
  // Reads LbsTree, which the initialiser list has already filled; with a null tree the step is 0.
  TimeValue = GetBestTimeScale();
  ShowHeightErrBar = false;
  // The callbacks capture this, so they are valid only for this object at this address.
  DivTimeFunc = [this](int32_t Index) { return DivTime(Index); };
  MinTimeFunc = [this](int32_t Index) { return MinTime(Index); };
  MaxTimeFunc = [this](int32_t Index) { return MaxTime(Index); };
  HeightErrBarProc = [this](int32_t Index, double& err0, double& err1) { ErrBarBounds(Index, err0, err1); };
  TimeFactor = 1.0;
  SetShowStats(false);
  SetShowNodeIds(false);
  SetShowDataCoverage(false);
  SetShowStatsRange(false);
}

TCustomDivizezoDrawing::~TCustomDivizezoDrawing() = default;

// Aims at a step near a fifth of the ingroup root's time: a root at 50 asks NiceStep for about 10.
// When no step can be found it returns 0 and leaves TimeTick and TimeText as they were.
double TCustomDivizezoDrawing::GetBestTimeScale() {
  if (!LbsTree) return 0.0;
  const double x = LbsTree->GetIngroupRootDivTime() * 2 / 10;
  if (std::fabs(x) < 1e-14) return 0.0;
  // A root time in the past is positive; a negative fifth has no step.
  const double tick = NiceStep(x);
  if (tick == 0.0) return 0.0;
  TimeTick = tick;
  // The label is moved by LatestTime, but its decimals follow from the step alone.
  TimeText = FormatFixed(tick + LatestTime, StepDecimals(tick));
  return tick;
}

double TCustomDivizezoDrawing::MinTime(int32_t NodeIndex) const {
  return LbsTree ? LbsTree->MinTime(NodeIndex - 1) : -1.0;
}

double TCustomDivizezoDrawing::MaxTime(int32_t NodeIndex) const {
  return LbsTree ? LbsTree->MaxTime(NodeIndex - 1) : -1.0;
}

double TCustomDivizezoDrawing::DivTime(int32_t NodeIndex) const {
  return LbsTree ? LbsTree->DivTime(NodeIndex - 1) : -1.0;
}

void TCustomDivizezoDrawing::ErrBarBounds(int32_t NodeIndex, double& err0, double& err1) const {
  if (!LbsTree) {
    err0 = -1.0;
    err1 = -1.0;
    return;
  }
  LbsTree->ErrorBarHeight(NodeIndex - 1, err0, err1);
}

void TCustomDivizezoDrawing::SetCalibrations(TCalibrations* Calibrations) {
  if (LbsTree) LbsTree->SetCalibrations(Calibrations);
}

std::string TCustomDivizezoDrawing::GetNewickNoOutgroup() const {
  return LbsTree ? LbsTree->GetNewickNoOutgroup(LbsTree->HasCalibrations()) : std::string();
}

// The first outgroup member wins. If there is none, FOutgroupNode keeps its 0 and the next
// SetPosition searches again.
void TCustomDivizezoDrawing::FindOutgroup() {
  for (int32_t i = 1; i <= NoOfOTUs(); ++i)
    if (GetOutgroup(i)) {
      FOutgroupNode = i;
      return;
    }
}

void TCustomDivizezoDrawing::SetPosition() {
  if (FOutgroupNode == 0) FindOutgroup();
  // The inherited layout comes first, because the correction below uses its MaxPathLength and
  // XUnit and overwrites one X it has set: 2.5 and 120 put the outgroup at 300.
  TTreeBoxDrawing::SetPosition();
  if (!FTreeLoaded || FOutgroupNode == 0 || FOutgroupNode > NoOfOTUs()) return;
  if (GetTopologyOnly() || FTreeStyle != tsTraditional) return;
  // The outgroup has no time of its own: it is drawn level with the tips.
  FNode[static_cast<size_t>(FOutgroupNode)]->Position.X =
      static_cast<int32_t>(std::lround(FLayout.MaxPathLength * FLayout.XUnit));
}

void TCustomDivizezoDrawing::InitScale() {
  // The step is saved across the inherited InitScale and put back, so a value set there does not
  // replace it. Both labels are then rebuilt from the kept step.
  const double Kept = TimeValue;
  TTreeBoxDrawing::InitScale();
  TimeFactor = 1.0;
  TimeValue = Kept;
  ScaleUnit = fmt::format("{:.2f}", TimeValue);
  TimeText = FormatFixed(TimeValue + LatestTime, StepDecimals(TimeValue));
}

void TCustomDivizezoDrawing::DrawScale() {
  if (FLayout.TopologyLayout || (!ShowTimeScale && !ShowScale)) return;
  // Drawing primitives read the canvas at the time of the call, so pen and brush must be set
  // before the scale is drawn.
  FCanvas->Pen = ScalePen;
  FCanvas->Brush.Style = bsClear;
  DrawScaleForLinearized();
}

void TCustomDivizezoDrawing::ResetMem() {
  // Forgets the cached outgroup, whose number need not fit the next tree; SetPosition then looks
  // it up afresh.
  FOutgroupNode = 0;
  TTreeBoxDrawing::ResetMem();
}

void TCustomDivizezoDrawing::WriteToFile(std::ostream& F) {
  // The box part goes first and the time tree after it, the order in which ReadFromFile takes them
  // back.
  TTreeBoxDrawing::WriteToFile(F);
  // A record without its time tree could not be read back.
  if (!LbsTree || !LbsTree->SaveToSessionFile(F)) throw EFileError(MsgSaveCustomDivizezoBoxFailed);
}

bool TCustomDivizezoDrawing::ReadFromFile(std::istream& F, int32_t SessionVersion, bool ExtendedCompatible) {
  // The old time tree belongs to the trees the record replaces.
  LbsTree.reset();
  const bool BoxRead = TTreeBoxDrawing::ReadFromFile(F, SessionVersion);
  if (TreeList && TreeList->NoOfTrees() > 0) {
    const TTreeData& First = *TreeList->Items(0);
    // Outgroup flags count from one here and from zero in the tree; the loop stops at the smaller
    // of the two counts.
    for (int32_t i = 1; i <= NoOfOTUs() && i <= First.NoOfOTUs(); ++i) SetOutgroup(i, First.IsOutgroupMember(i - 1));
  }
  try {
    // The exceptions thrown in this block only lead to the shared return of false, and their texts
    // are dropped. LbsTree is assigned last, so after a failure it stays null and the time getters
    // answer -1.0.
    if (!BoxRead) throw EZovaError("TTreeBox.ReadFromFile failed");
    const TLittleBootstrapsReader& Reader = InstalledReader();
    if (!Reader) throw EZovaError("no reader of little-bootstraps time trees");
    auto Tree = Reader(F, SessionVersion, ExtendedCompatible, TreeList ? TreeList->NoOfOTUs() : 0,
                       TreeList ? TreeList->OTUNameList() : TStringList());
    if (!Tree) throw EZovaError("no time tree read");
    LbsTree = std::move(Tree);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace zova
