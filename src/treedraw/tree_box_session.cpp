// The tree box record of tree session files: written field by field in the
// newest layout, read in every older one. Everything read is untrusted:
// counts, indices, enumeration bytes and trees are checked before use, and
// a damaged record leaves the box empty.

#include <fmt/format.h>

#include <cmath>
#include <istream>
#include <optional>
#include <ostream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/session_io.h"
#include "treedraw/session_blocks.h"
#include "treedraw/tree_box.h"
#include "treedraw/tree_drawing_load.h"
#include "treedraw/tree_proc.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

using namespace session_io;
using namespace session_blocks;

namespace {

// Session versions from which the record carries a part.
constexpr int32_t AutoCompressSessionVersion = 1007;
constexpr int32_t SamplingTimesSessionVersion = 1003;
// Record version from which field 36 (the latest time) is present.
constexpr int32_t LatestTimeRecordVersion = 14;
// Bounds of what a sane record holds.
constexpr int32_t MaxDecimals = 18;
// That is 1048576, the limit for widths, the radius, the start angle and the margins.
constexpr int32_t MaxLayoutSize = 1 << 20;

// Colours are stored as signed 32-bit numbers; ReadColor makes the opposite cast, so the bits
// survive the round trip.
void WriteColor(std::ostream& F, TGraphicsColor C) { WriteInt32(F, static_cast<int32_t>(C)); }
TGraphicsColor ReadColor(std::istream& F) { return static_cast<TGraphicsColor>(ReadInt32(F)); }

// The display turns each support value into a whole percentage of the
// largest one (SetStats): a value that gives none cannot come from a session
// this program wrote.
void CheckSupportValues(const TTreeData& Tree, double MaxStats, const std::string& Which) {
  if (!Tree.isStats()) return;
  for (int32_t i = 0; i < Tree.NumBranches(); ++i) {
    const double s = Tree.GetStats(i);
    // With a largest value of 1, a support of 0.95 becomes 95. Without a positive largest value
    // the number is taken as it stands, which also avoids dividing by zero.
    const double percent = MaxStats > 0 ? s * 100.0 / MaxStats : s;
    // A percentage of INT32_MAX or more would not fit a 32-bit whole number, and converting such a
    // double is undefined in C++.
    if (!std::isfinite(percent) || std::fabs(percent) >= static_cast<double>(INT32_MAX))
      RaiseDamaged(fmt::format("{}: the support value {} of branch {}", Which, s, i + 1));
  }
}

double ReadFinite(std::istream& F, const char* What) {
  const double v = ReadDouble(F);
  // Infinities are refused as well as NaN, since either would spread through every later
  // calculation of the layout.
  if (!std::isfinite(v)) RaiseDamaged(fmt::format("{} is no number", What));
  return v;
}

void ReadPen(std::istream& F, int32_t SessionVersion, TTreePen& Pen, const char* What) {
  Pen.Color = ReadColor(F);
  Pen.Width = ReadBounded(F, 0, MaxPenWidth, What);
  Pen.Style = ValidPenStyle(ReadStyle(F, SessionVersion));
}

std::unique_ptr<TNodeAttrib> ReadAttrib(std::istream& F, int32_t Version, int32_t SessionVersion, int32_t Nodes) {
  auto A = std::make_unique<TNodeAttrib>();
  A->ReadFromFile(F, Version, SessionVersion);
  // Nodes count from 1, so an index equal to Nodes is still valid; 0 is accepted too.
  if (A->NodeIndex < 0 || A->NodeIndex > Nodes)
    RaiseDamaged(fmt::format("an attribute of node {} in a tree of {} nodes", A->NodeIndex, Nodes));
  return A;
}

// Skips a text of the record; false when its length cannot be one.
bool SkipText(std::istream& F) {
  // A text is a 32-bit length followed by its bytes. A length of zero or less means no bytes
  // follow. The upper bound matters because the caller may be reading at a wrong guess, where any
  // four bytes can turn up as a length.
  const int32_t n = ReadInt32(F);
  if (n <= 0) return true;
  if (n > MaxRecordText) return false;
  SkipBytes(F, n);
  return true;
}

// The record version a record would carry if its field 36 were (or were
// not) present: fields 37 to 57 are skipped to reach it. Empty when the
// bytes cannot be such a record.
std::optional<int32_t> VersionIfLatestTime(std::istream& F, bool Present) {
  // The position is kept because this is a look ahead: the caller goes on reading from here
  // whatever the outcome.
  const std::streampos At = F.tellg();
  std::optional<int32_t> Version;
  try {
    // The latest time is a double of 8 bytes. The four texts skipped next are the scale text,
    // scale unit, time text and time unit.
    if (Present) SkipBytes(F, 8);
    bool Ok = true;
    for (int k = 0; k < 4 && Ok; ++k) Ok = SkipText(F);
    if (Ok) {
      // That is 42 bytes: 14 single-byte styles and switches, the saved condense cut-off, the
      // attribute count and five spare numbers. The record version comes right after them. A field
      // added or removed in this stretch of WriteToFile has to be reflected in this sum.
      SkipBytes(F, 14 + 4 + 4 + 20);  // fields 41-54, 55, 56, 57
      Version = ReadInt32(F);
    }
  } catch (const EFileError&) {
    // Running out of bytes is an answer here, not an error: the record cannot have the assumed
    // shape.
    Version.reset();
  }
  // The flags are cleared before seeking, because seekg does nothing on a stream whose fail bit is
  // set.
  F.clear();
  F.seekg(At);
  return Version;
}

}  // namespace

// ---- writing ----

void TTreeBoxDrawing::WriteToFile(std::ostream& F) {
  if (!TreeList) return;
  // This and the two completing steps below come before the first byte is written, since the trees
  // and flags written further down must already be in their final state.
  SaveTreeData(FTreeIndex);
  // The tree list written holds every tree, also those never shown.
  if (FDataSource == "PartitionList")
    for (int32_t i = 1; i <= FNoOfTrees; ++i)
      if (!DataInitialized[static_cast<size_t>(i)]) InitTreeData(i);
  if (FConsensusTree && !DataInitialized[0]) {
    MakeConsensusTree();
    DataInitialized[0] = 1;
  }
  const int32_t N = FNoOfTrees;
  WriteInt32(F, N);
  WriteInt32(F, FNoOfOTUs);
  TreeList->WriteToFile(F);
  if (FConsensusTree) {
    // Bit 1 says that a consensus tree follows, 2 that it has branch lengths, 4 that it has
    // standard errors; a tree with lengths alone gives 3. The reader needs these bits to create
    // the tree before it can read it. Without a tree a single 0 is written, and the two value
    // flags are left out as well.
    WriteInt32(F, 1 + (FConsensusTree->isBLen() ? 2 : 0) + (FConsensusTree->isSE() ? 4 : 0));
    FConsensusTree->WriteToFile(F);
    WriteBool(F, FConsensusHasValue);
    WriteBool(F, FConsensusHasValue2);
  } else {
    WriteInt32(F, 0);
  }
  WriteInt32(F, FTreeIndex);
  // Both rows have N + 1 entries: slot 0 for the consensus tree, slots 1 to N for the trees of the
  // list.
  for (int32_t i = 0; i <= N; ++i) WriteBool(F, LayoutInitialized[static_cast<size_t>(i)] != 0);
  for (int32_t i = 0; i <= N; ++i) WriteBool(F, DataInitialized[static_cast<size_t>(i)] != 0);
  WriteInt32(F, FFreqDecimals);
  WriteInt32(F, FValueDecimals);
  WriteInt32(F, FValue2Decimals);
  WriteInt32(F, BLenDecimals);
  WriteInt32(F, CondenseValue);
  WriteInt32(F, FConsensusValue);
  WriteDouble(F, FDisplay.PixelsPerUnit);
  WriteInt32(F, FLayout.LengthTreeWidth);
  WriteInt32(F, FLayout.TopologyTreeWidth);
  WriteInt32(F, FDisplay.PixelsPerOTU);
  WriteInt32(F, FDisplay.PixelsPerGroupMember);
  WriteInt32(F, Radius);
  WriteInt32(F, StartAngle);
  WriteInt32(F, FDisplay.CenterMargin);
  WriteInt32(F, FDisplay.StatsCutoff);
  WriteByte(F, StatsPosition);
  WriteInt32(F, StatsMargin.X);
  WriteInt32(F, StatsMargin.Y);
  // Three unused places of the layout; ReadBoxLayout reads them and drops the values.
  for (int k = 0; k < 3; ++k) WriteDouble(F, 0.0);
  WriteDouble(F, FDisplay.BLenCutoff);
  WriteByte(F, BLenPosition);
  WriteDouble(F, ScaleValue);
  WriteDouble(F, ScaleTick);
  WriteDouble(F, TimeValue);
  WriteDouble(F, TimeTick);
  WriteDouble(F, TimeFactor);
  // This is the field that older records lack, and the version that tells so is written only
  // later. VersionIfLatestTime therefore counts the bytes from here to the version.
  WriteDouble(F, LatestTime);
  WriteText(F, ScaleText);
  WriteText(F, ScaleUnit);
  WriteText(F, TimeText);
  WriteText(F, TimeUnit);
  WriteByte(F, FTreeStyle);
  WriteByte(F, FDisplay.BranchStyle);
  WriteBool(F, FDisplay.IsCondensed);
  WriteBool(F, IsLinearized);
  WriteBool(F, FDisplay.TopologyOnly);
  WriteBool(F, HorzTaxonName);
  WriteBool(F, AlignCaption);
  WriteBool(F, BaseAttrib().ShowTaxonName);
  WriteBool(F, BaseAttrib().ShowTaxonMarker);
  WriteBool(F, FDisplay.ShowBLen);
  WriteBool(F, FDisplay.ShowStats);
  WriteBool(F, ShowScale);
  WriteBool(F, ShowTimeScale);
  WriteBool(F, ShowSamplingTimeScale);
  WriteInt32(F, FSavedCondenseValue);
  // The count starts at 1, so the number written is one more than the attributes that follow:
  // lists of 2 and 3 attributes give 6. The reader's loop starts at 1 to match.
  int32_t A = 1;
  for (int32_t t = 0; t <= N; ++t) A += SubtreeAttribCount(t);
  WriteInt32(F, A);
  for (int k = 0; k < 5; ++k) WriteInt32(F, 0);
  // The version sits in the middle of the record, after the spare numbers, and the attribute count
  // is repeated behind it as a check for the reader.
  WriteInt32(F, FSessionWriteVersion);
  WriteInt32(F, A);
  WriteBool(F, ShowRoot);
  WriteByte(F, 0);
  // The pen is written twice because the layout has two pen places here; the reader keeps the
  // second.
  WritePen(F, BranchPen);
  WritePen(F, BranchPen);
  WriteFont(F, OTU_Font());
  WriteColor(F, FillBrush.Color);
  WriteStyle(F, FillBrush.Style);
  for (int32_t t = 0; t <= N; ++t)
    for (int32_t k = 0; k < SubtreeAttribCount(t); ++k) {
      // The attributes of all trees form one run, so each is preceded by the number of its tree.
      // The compressed clusters below are instead written as one counted list per tree.
      WriteInt32(F, t);
      SubtreeAttribOf(t, k)->WriteToFile(F);
    }
  WriteInt32(F, N + 1);
  for (int32_t t = 0; t <= N; ++t) {
    const TNodeAttribList& L = CompressedListOf(t);
    WriteInt32(F, L.Count());
    for (int32_t k = 0; k < L.Count(); ++k) L[k]->WriteToFile(F);
  }
  // The table is written with its dimensions, 3 kinds by N + 1 trees. A kind without a row in
  // memory is written as false, so that the number of bytes matches the dimensions.
  WriteInt32(F, 3);
  WriteInt32(F, N + 1);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t t = 0; t <= N; ++t)
      WriteBool(F, r < static_cast<int32_t>(AutoCompressedFlags.size()) &&
                       AutoCompressedFlags[static_cast<size_t>(r)][static_cast<size_t>(t)] != 0);
  // One group index per taxon comes before the groups themselves, so a reader can check the
  // indices only after it knows the number of groups.
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) WriteInt32(F, FNode[static_cast<size_t>(i)]->GroupAttrIndex);
  WriteInt32(F, GroupAttrib.Count());
  for (int32_t g = 0; g < GroupAttrib.Count(); ++g) GroupAttrib[g]->WriteToFile(F);
  WriteBool(F, FDisplay.UseSubtreeAttrib);
  WriteBool(F, FDisplay.UseGroupAttrib);
  WritePen(F, ScalePen);
  WriteFont(F, StatsFont());
  WriteFont(F, ScaleFont());
  WriteFont(F, CharStateFont());
  WriteBool(F, ForceLinearized);
  WriteBool(F, FIsTimes);
  WriteDouble(F, FDivergenceTime);
  WriteInt32(F, static_cast<int32_t>(CalibratedNodeIndices.size()));
  for (int32_t k : CalibratedNodeIndices) WriteInt32(F, k);
  // The flag tells whether the factor follows. It repeats the factor written among the scales
  // above, and the reader lets this later one win.
  WriteBool(F, TimeFactor > 0);
  if (TimeFactor > 0) WriteDouble(F, TimeFactor);
  WriteBool(F, FIsTimingAnalysis);
  WriteBool(F, ShowDivergenceTimes);
  WriteByte(F, TimesPosition);
  WriteInt32(F, TimesMargin.X);
  WriteInt32(F, TimesMargin.Y);
  WriteInt32(F, DivTimeDecimals);
  WriteFont(F, TimesFont());
  WriteBool(F, IsSamplingTimes);
  WriteFont(F, BLensFont());
  WriteBool(F, ShowHeightErrBar);
  WriteBool(F, IsGeneDups);
  WriteBool(F, ShowGeneDupMarkers);
  WriteBool(F, ShowSpeciationMarkers);
  WriteBool(F, FGeneDupsPresent);
  WriteBool(F, HasSpeciations);
}

// ---- reading ----

bool TTreeBoxDrawing::ReadFromFile(std::istream& F, int32_t SessionVersion) {
  // Starting from an empty box lets parts that an older record does not carry keep their initial
  // values. The method returns true or throws; on a standard exception the half-filled box is
  // emptied again.
  ResetMem();
  try {
    ReadBoxRecord(F, SessionVersion);
  } catch (const EFileError&) {
    ResetMem();
    throw;
  } catch (const std::exception& e) {
    ResetMem();
    // Other exceptions, such as a failed allocation, are turned into the file error that callers
    // of session readers handle; an EFileError passes on unchanged.
    throw EFileError(std::string(MsgDamagedSessionData) + UserErrorText(e));
  }
  return true;
}

// The parts must be read in the order in which WriteToFile puts them. The record version becomes
// known only with the attributes, and it decides whether the times (from 13) and the gene
// duplications (from 15) follow.
void TTreeBoxDrawing::ReadBoxRecord(std::istream& F, int32_t SessionVersion) {
  ReadBoxTrees(F, SessionVersion);
  // The numbers of trees and of taxa the rest of the record is checked against.
  const int32_t N = FNoOfTrees;
  const int32_t n = NoOfOTUs();
  ReadBoxConsensus(F, SessionVersion, N, n);
  ReadBoxLayout(F, N);
  ReadBoxStyle(F);
  const int32_t v = ReadBoxAttributes(F, SessionVersion, N, n);
  RebuildAfterRead();
  // This has to come after the rebuild, which sets the longest path length that the check
  // multiplies.
  CheckStoredScale();
  // A rooted binary tree of n taxa has 2n - 1 nodes: 4 taxa give 7.
  if (v >= 13) ReadBoxTimes(F, SessionVersion, 2 * n - 1);
  if (v >= 15) ReadBoxGeneDups(F, n);
}

// The tree list, and the taxa of the nodes.
void TTreeBoxDrawing::ReadBoxTrees(std::istream& F, int32_t SessionVersion) {
  const int32_t N = ReadInt32(F);
  const int32_t n = ReadInt32(F);
  // Every tree takes at least its node array in the file.
  CheckCount(F, "number of trees", N, INT32_MAX - 1, 1);
  // Half of INT32_MAX keeps the node count 2n - 1 within 32 bits, as the limit on trees above
  // keeps N + 1 within them.
  CheckCount(F, "number of taxa", n, INT32_MAX / 2, 1);
  // The list is read into a local object and becomes the box's own only after its counts and node
  // arrays have passed, so later code can follow the nodes of its trees without checking them
  // again.
  auto List = std::make_unique<TTreeList>();
  List->ReadFromFile(F, SessionVersion);
  if (List->NoOfTrees() != N)
    RaiseDamaged(fmt::format("the record names {} trees, its tree list holds {}", N, List->NoOfTrees()));
  // Fewer than two taxa are refused even when the counts agree, because such a tree has no root
  // with two children.
  if (List->OTUNameList().Count() != n || n < 2)
    RaiseDamaged(fmt::format("the record names {} taxa, its tree list {}", n, List->OTUNameList().Count()));
  for (int32_t i = 0; i < N; ++i) {
    std::string Why;
    if (!CheckTreeNodeArray(*List->Items(i), Why)) RaiseDamaged(fmt::format("tree {}: {}", i + 1, Why));
  }
  TreeList = std::move(List);
  // With this source a later WriteToFile does not run its step for partition lists.
  FDataSource = "ZTS";
  FListHasSE = TreeList->isSE();
  FListHasStats = TreeList->isStats();
  IsRooted = TreeList->isRooted();
  NoAutoRoot = false;
  FListStatsName = TreeList->StatsName;
  MaxStatsValue = TreeList->MaxStats();
  FFreqName = TreeList->FreqName;
  FHasValueName = !TreeList->ValueName.empty();
  FValueName = TreeList->ValueName;
  FHasValue2Name = !TreeList->Value2Name.empty();
  FValue2Name = TreeList->Value2Name;
  // Both counts are set before InitMem; after it the nodes are used up to n and the per-tree flags
  // up to N.
  FNoOfTrees = N;
  SetNoOfOTUs(n);
  InitMem();
  for (int32_t i = 1; i <= n; ++i) {
    TpNode node = FNode[static_cast<size_t>(i)];
    // Node numbers start at 1, taxon positions in the list at 0.
    node->Name = TreeList->GetOTUName(i - 1);
    node->OriginalName = node->Name;
    node->PrivateName.clear();
    node->ChronoraData = nullptr;
  }
}

// The consensus tree, when the record holds one.
void TTreeBoxDrawing::ReadBoxConsensus(std::istream& F, int32_t SessionVersion, int32_t N, int32_t n) {
  const int32_t C = ReadInt32(F);
  // Besides 0, the odd values 1, 3, 5 and 7 are valid. A value such as 6 would announce lengths
  // and errors for a tree that is not there.
  if (C < 0 || C > 7 || (C != 0 && (C & 1) == 0)) RaiseDamaged(fmt::format("consensus flags {}", C));
  if (C > 0) {
    // The tree is created with the parts named by the flags, 2 for lengths and 4 for standard
    // errors, before its contents are read into it.
    FConsensusTree = std::make_unique<TTreeData>(n, (C & 2) != 0, (C & 4) != 0, true);
    FConsensusTree->ReadFromFile(F, SessionVersion);
    std::string Why;
    if (!CheckTreeNodeArray(*FConsensusTree, Why)) RaiseDamaged("the consensus tree: " + Why);
    FConsensusHasValue = ReadBool(F);
    FConsensusHasValue2 = ReadBool(F);
    // A record may hold a consensus tree alone. The list then has no tree to tell what is
    // available, so the consensus tree answers for it.
    if (N == 0) {
      FListHasSE = FConsensusTree->isSE();
      FListHasStats = true;
    }
  }
  if (N == 0 && !FConsensusTree) RaiseDamaged("the record holds no tree to show");
  // The support values are checked once both kinds of tree are in place, because each kind is
  // measured against its own largest value.
  for (int32_t i = 0; i < N; ++i) CheckSupportValues(*TreeList->Items(i), MaxStatsValue, fmt::format("tree {}", i + 1));
  if (FConsensusTree) CheckSupportValues(*FConsensusTree, ConsensusMaxStats(), "the consensus tree");
}

// The shown tree, the trees' flags, the numbers of the layout and the scales.
void TTreeBoxDrawing::ReadBoxLayout(std::istream& F, int32_t N) {
  FTreeIndex = ReadInt32(F);
  // Index 0 stands for the consensus tree and is valid only when the record held one; 1 to N are
  // the trees of the list.
  if (FTreeIndex < 0 || FTreeIndex > N || (FTreeIndex == 0 && !FConsensusTree))
    RaiseDamaged(fmt::format("the shown tree {} is none of the {} trees", FTreeIndex, N));
  // Two rows of N + 1 one-byte flags follow, so 3 trees need 8 bytes.
  CheckCount(F, "tree flags", N + 1, INT32_MAX, 2);
  for (int32_t i = 0; i <= N; ++i) LayoutInitialized[static_cast<size_t>(i)] = ReadBool(F);
  for (int32_t i = 0; i <= N; ++i) DataInitialized[static_cast<size_t>(i)] = ReadBool(F);
  // A tree is set up for display only after its data was completed.
  for (int32_t i = 0; i <= N; ++i)
    if (!DataInitialized[static_cast<size_t>(i)]) LayoutInitialized[static_cast<size_t>(i)] = 0;
  FFreqDecimals = ReadBounded(F, 0, MaxDecimals, "frequency decimals");
  FValueDecimals = ReadBounded(F, 0, MaxDecimals, "value decimals");
  FValue2Decimals = ReadBounded(F, 0, MaxDecimals, "second value decimals");
  BLenDecimals = ReadBounded(F, 0, MaxDecimals, "branch length decimals");
  CondenseValue = ReadBounded(F, 0, 100, "condense cut-off");
  FConsensusValue = ReadBounded(F, 0, 100, "consensus cut-off");
  FDisplay.PixelsPerUnit = ReadFinite(F, "pixels per unit");
  // Zero is allowed and means that no scale is stored: CheckStoredScale and the width correction
  // in RebuildAfterRead then do nothing.
  if (FDisplay.PixelsPerUnit < 0) RaiseDamaged("negative pixels per unit");
  FLayout.LengthTreeWidth = ReadBounded(F, 0, MaxLayoutSize, "tree width");
  FLayout.TopologyTreeWidth = ReadBounded(F, 0, MaxLayoutSize, "topology tree width");
  FDisplay.PixelsPerOTU = ReadBounded(F, 0, 2047, "pixels per taxon");
  FDisplay.PixelsPerGroupMember = ReadBounded(F, 0, 8191, "pixels per group member");
  Radius = ReadBounded(F, 0, MaxLayoutSize, "radius");
  StartAngle = ReadBounded(F, -MaxLayoutSize, MaxLayoutSize, "start angle");
  SetCenterMargin(ReadInt32(F));
  FDisplay.StatsCutoff = ReadBounded(F, 0, 100, "support cut-off");
  StatsPosition =
      static_cast<TBranchInfoPosition>(ReadEnumByte(F, EnumMemberCount<TBranchInfoPosition>, "support value position"));
  StatsMargin.X = ReadBounded(F, -MaxLayoutSize, MaxLayoutSize, "support value margin");
  StatsMargin.Y = ReadBounded(F, -MaxLayoutSize, MaxLayoutSize, "support value margin");
  // These keep the reading position in step with the three spare places; their values are ignored
  // and so not checked.
  for (int k = 0; k < 3; ++k) ReadDouble(F);
  FDisplay.BLenCutoff = ReadFinite(F, "branch length cut-off");
  BLenPosition =
      static_cast<TBranchInfoPosition>(ReadEnumByte(F, EnumMemberCount<TBranchInfoPosition>, "branch length position"));
  ScaleValue = ReadFinite(F, "scale value");
  ScaleTick = ReadFinite(F, "scale tick");
  TimeValue = ReadFinite(F, "time value");
  TimeTick = ReadFinite(F, "time tick");
  TimeFactor = ReadFinite(F, "time factor");
  // Whether the latest time is stored follows the record's own version,
  // which comes later in the record: it is looked up ahead.
  bool HasLatestTime = FSessionReadVersion >= LatestTimeRecordVersion;
  if (F.tellg() != std::streampos(-1)) {
    // The record is read ahead as if the time were present. If the number found at the place of
    // the version is 14 or more, the time is taken to be there: a record of version 15 gives 15
    // and its time is read. When the stream cannot report a position, this is not possible and the
    // version already held by the box decides.
    const std::optional<int32_t> With = VersionIfLatestTime(F, true);
    HasLatestTime = With && *With >= LatestTimeRecordVersion;
  }
  if (HasLatestTime) LatestTime = ReadFinite(F, "latest time");
  auto ReadNumberText = [&](const char* What) {
    const std::string Text = ReadText(F, What);
    // An empty text is valid and stays empty, so it must not reach the number conversion. A text
    // that cannot be converted is reported as damage under the name of its field.
    if (Text.empty()) return Text;
    try {
      return NormalizeFloatString(Text);
    } catch (const std::exception& e) {
      RaiseDamaged(fmt::format("{}: {}", What, UserErrorText(e)));
    }
  };
  ScaleText = ReadNumberText("scale text");
  ScaleUnit = ReadText(F, "scale unit");
  TimeText = ReadNumberText("time text");
  TimeUnit = ReadText(F, "time unit");
  if (FTreeIndex == 0) {
    FSavedIsCondensed = FDisplay.IsCondensed;
    FSavedTopologyOnly = FDisplay.TopologyOnly;
    FSavedIsRooted = IsRooted;
    // The consensus tree is shown with its own cut-off, which here replaces the condense value
    // read earlier.
    CondenseValue = FConsensusValue;
  }
}

// The styles and the switches of what is shown.
void TTreeBoxDrawing::ReadBoxStyle(std::istream& F) {
  // The order follows WriteToFile. These fields and the number after them have a fixed length that
  // VersionIfLatestTime skips, so a change here has to be made in three places.
  FTreeStyle = static_cast<TTreeStyle>(ReadEnumByte(F, EnumMemberCount<TTreeStyle>, "tree style"));
  FDisplay.BranchStyle = static_cast<TBranchStyle>(ReadEnumByte(F, EnumMemberCount<TBranchStyle>, "branch style"));
  FDisplay.IsCondensed = ReadBool(F);
  IsLinearized = ReadBool(F);
  FDisplay.TopologyOnly = ReadBool(F);
  HorzTaxonName = ReadBool(F);
  AlignCaption = ReadBool(F);
  BaseAttrib().ShowTaxonName = ReadBool(F);
  BaseAttrib().ShowTaxonMarker = ReadBool(F);
  FDisplay.ShowBLen = ReadBool(F);
  FDisplay.ShowStats = ReadBool(F);
  ShowScale = ReadBool(F);
  ShowTimeScale = ReadBool(F);
  ShowSamplingTimeScale = ReadBool(F);
  FSavedCondenseValue = ReadBounded(F, 0, 100, "saved condense cut-off");
}

// The record version, the pens and fonts, and the subtree, compressed-cluster
// and group attributes; returns the record version.
int32_t TTreeBoxDrawing::ReadBoxAttributes(std::istream& F, int32_t SessionVersion, int32_t N, int32_t n) {
  const int32_t A = ReadInt32(F);
  for (int k = 0; k < 5; ++k) ReadInt32(F);
  const int32_t v = ReadInt32(F);
  // A version above the one this program knows is refused, since its layout could not be followed
  // from here on.
  if (v < 0 || v > TreeBoxRecordVersion) RaiseDamaged(fmt::format("tree box record version {}", v));
  FSessionReadVersion = v;
  if (v >= 1) {
    // From version 1 on the second count must equal the first. In version 0 the place exists but
    // its value is ignored.
    if (ReadInt32(F) != A) RaiseDamaged("the two attribute counts differ");
  } else {
    ReadInt32(F);
  }
  // Each attribute record takes at least 60 bytes.
  CheckCount(F, "number of attributes", int64_t{A} - 1, INT32_MAX, 60);
  // The byte is present in every version but carries the root switch only from version 3; before
  // that it is read just to move on.
  if (v >= 3)
    ShowRoot = ReadBool(F);
  else
    ReadByte(F);
  ReadByte(F);
  TTreePen Pen;
  // The first of the two pens is read to pass over it; the second, which is kept, goes into
  // BranchPen.
  ReadPen(F, SessionVersion, Pen, "branch line width");
  ReadPen(F, SessionVersion, BranchPen, "branch line width");
  TTreeFont& Names = OTU_Font();
  std::string FontName = ReadText(F, "taxon font name");
  // An empty name leaves the present font in place. The size may be negative, within the same
  // limit as a positive one.
  if (!FontName.empty()) Names.Name = FontName;
  Names.Color = ReadColor(F);
  Names.Size = ReadBounded(F, -MaxTreeFontSize, MaxTreeFontSize, "taxon font size");
  BaseAttrib().Font.Name = Names.Name;
  BaseAttrib().Font.Color = Names.Color;
  BaseAttrib().Font.Size = Names.Size;
  BaseAttrib().LinePen.Width = BranchPen.Width;
  BaseAttrib().LinePen.Color = BranchPen.Color;
  BaseAttrib().LinePen.Style = BranchPen.Style;
  Names.Style = ValidFontStyles(static_cast<uint8_t>(ReadStyle(F, SessionVersion) & 0xFF));
  FillBrush.Color = ReadColor(F);
  FillBrush.Style = ValidBrushStyle(ReadStyle(F, SessionVersion));

  const int32_t Nodes = GetNoOfNodes();
  // Counting from 1 makes up for the extra one in A: a stored 6 reads five attributes.
  for (int32_t k = 1; k < A; ++k) {
    const int32_t t = ReadInt32(F);
    // The tree number is used as an index into the attribute lists right after, so it is checked
    // before the attribute is read. Slot 0 belongs to the consensus tree.
    if (t < 0 || t > N) RaiseDamaged(fmt::format("an attribute of tree {} in a record of {} trees", t, N));
    SubtreeAttribLists[static_cast<size_t>(t)].Add(ReadAttrib(F, v, SessionVersion, Nodes));
  }
  // This part depends on the version of the session, not on that of the record, so the two must
  // not be mixed up.
  if (SessionVersion >= AutoCompressSessionVersion) {
    const int32_t L = ReadInt32(F);
    // Fewer lists than trees are accepted, and the trees without one get no compressed clusters.
    // More would run past the end of CompressedAttribLists.
    if (L < 0 || L > N + 1) RaiseDamaged(fmt::format("{} compressed-cluster lists for {} trees", L, N));
    for (int32_t t = 0; t < L; ++t) {
      const int32_t Count = ReadInt32(F);
      // Nodes is the upper limit, as a tree cannot have more compressed clusters than nodes.
      CheckCount(F, "compressed clusters", Count, Nodes, 60);
      for (int32_t k = 0; k < Count; ++k)
        CompressedAttribLists[static_cast<size_t>(t)].Add(ReadAttrib(F, v, SessionVersion, Nodes));
    }
    const int32_t R = ReadInt32(F);
    const int32_t M = ReadInt32(F);
    // Up to 3 rows are accepted, each of N + 1 flags. With no rows the second number has no
    // meaning and is not checked.
    if (R < 0 || R > 3 || (R > 0 && M != N + 1))
      RaiseDamaged(fmt::format("compression flags of {} x {} for {} trees", R, M, N));
    for (int32_t r = 0; r < R; ++r)
      for (int32_t t = 0; t < M; ++t) AutoCompressedFlags[static_cast<size_t>(r)][static_cast<size_t>(t)] = ReadBool(F);
  }
  if (v >= 6) {
    // The indices stand before the groups they refer to, so they are held back until the number of
    // groups is known.
    std::vector<int32_t> Groups(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) Groups[static_cast<size_t>(i)] = ReadInt32(F);
    const int32_t G = ReadInt32(F);
    CheckCount(F, "number of groups", G, INT32_MAX, 60);
    for (int32_t g = 0; g < G; ++g) GroupAttrib.Add(ReadAttrib(F, v, SessionVersion, Nodes));
    for (int32_t i = 0; i < n; ++i) {
      const int32_t g = Groups[static_cast<size_t>(i)];
      // -1 means that the taxon is in no group. Other values must lie below G, since they index
      // GroupAttrib: with 3 groups, 0 to 2 are valid.
      if (g < -1 || g >= G) RaiseDamaged(fmt::format("taxon {} is in group {} of {}", i + 1, g, G));
      FNode[static_cast<size_t>(i + 1)]->GroupAttrIndex = g;
    }
  }
  if (v >= 8) {
    FDisplay.UseSubtreeAttrib = ReadBool(F);
    FDisplay.UseGroupAttrib = ReadBool(F);
  }
  ReadPen(F, SessionVersion, ScalePen, "scale line width");
  ReadFont(F, SessionVersion, StatsFont(), "support value font name");
  ReadFont(F, SessionVersion, ScaleFont(), "scale font name");
  ReadFont(F, SessionVersion, CharStateFont(), "character state font name");
  if (v >= 2) ForceLinearized = ReadBool(F);
  return v;
}

// The divergence times (record version 13 on).
void TTreeBoxDrawing::ReadBoxTimes(std::istream& F, int32_t SessionVersion, int32_t Nodes) {
  FIsTimes = ReadBool(F);
  FDivergenceTime = ReadFinite(F, "divergence time");
  // This is done before the stored time factor is read below, so the factor from the record has
  // the last word.
  if (FDivergenceTime > 0) DoSetDivergenceTime(FDivergenceTime);
  const int32_t K = ReadInt32(F);
  CheckCount(F, "calibrated nodes", K, INT32_MAX, 4);
  std::vector<int32_t> Calibrated(static_cast<size_t>(K));
  // Each index is checked while still in a local vector; the box's own list is replaced when at
  // least one node was read.
  for (int32_t& k : Calibrated) k = ReadBounded(F, 0, Nodes, "calibrated node");
  if (K > 0) CalibratedNodeIndices = std::move(Calibrated);
  // The factor is present only when the flag before it is set. Without it, the record sets no new
  // value here.
  if (ReadBool(F)) TimeFactor = ReadFinite(F, "time factor");
  FIsTimingAnalysis = ReadBool(F);
  ShowDivergenceTimes = ReadBool(F);
  TimesPosition =
      static_cast<TBranchInfoPosition>(ReadEnumByte(F, EnumMemberCount<TBranchInfoPosition>, "time position"));
  TimesMargin.X = ReadBounded(F, -MaxLayoutSize, MaxLayoutSize, "time margin");
  TimesMargin.Y = ReadBounded(F, -MaxLayoutSize, MaxLayoutSize, "time margin");
  DivTimeDecimals = ReadBounded(F, 0, MaxDecimals, "time decimals");
  ReadFont(F, SessionVersion, TimesFont(), "time font name");
  // This switch follows the session version although the rest of the part follows the record
  // version. Reading it from an older session would shift all fields after it by one byte.
  if (SessionVersion >= SamplingTimesSessionVersion) IsSamplingTimes = ReadBool(F);
  ReadFont(F, SessionVersion, BLensFont(), "branch length font name");
  ShowHeightErrBar = ReadBool(F);
}

// The gene duplications and speciations (record version 15 on): the record
// holds the switches, the events come from the shown tree.
void TTreeBoxDrawing::ReadBoxGeneDups(std::istream& F, int32_t n) {
  // Taxa take the nodes 1 to n and internal nodes the rest: with 5 taxa there are 9 nodes, and the
  // events below belong to nodes 6 to 9.
  const int32_t Nodes = 2 * n - 1;
  IsGeneDups = ReadBool(F);
  ShowGeneDupMarkers = ReadBool(F);
  ShowSpeciationMarkers = ReadBool(F);
  FGeneDupsPresent = ReadBool(F);
  HasSpeciations = ReadBool(F);
  if (TreeList->HasSpeciesNames())
    for (int32_t i = 1; i <= n; ++i) FNode[static_cast<size_t>(i)]->SpeciesName = TreeList->SpeciesName(i - 1);
  // The events are taken from trees of the list, so nothing is filled in when the consensus tree
  // is shown.
  if (FTreeIndex != 0) {
    const TTreeData& T = *TreeOf(FTreeIndex);
    for (int32_t i = n + 1; i <= Nodes; ++i) {
      TpNode node = FNode[static_cast<size_t>(i)];
      // Node i has position i - 1 in the events. The size is tested first because a tree may hold
      // no events, or fewer than it has nodes.
      node->IsGeneDup = i - 1 < static_cast<int32_t>(T.GeneDupEvents().size()) && T.IsGeneDupEvent(i - 1);
      node->IsSpeciation = i - 1 < static_cast<int32_t>(T.SpeciationEvents().size()) && T.IsSpeciationEvent(i - 1);
      // The coverage counts internal nodes from 0: with 5 taxa, node 6 asks for position 0 and
      // node 9 for position 3.
      node->DataCoverage = T.GetDataCoverage(i - n - 1);
      // Events found in the tree switch the two flags on even if the record stored them as off. A
      // node with both events counts here as a duplication.
      if (node->IsGeneDup)
        FGeneDupsPresent = true;
      else if (node->IsSpeciation)
        HasSpeciations = true;
    }
  }
}

// A stored scale draws the shown tree at that many pixels per unit of length
// (the layout takes the width from it): the width must be one a layout holds.
void TTreeBoxDrawing::CheckStoredScale() const {
  if (!(FDisplay.PixelsPerUnit > 0) || !GetIsBranchLength() || FLayout.TopologyLayout) return;
  const double Width = FLayout.MaxPathLength * FDisplay.PixelsPerUnit;
  // Written as a negated comparison so that a NaN width is refused too. A longest path of 0.5 at
  // 400 pixels per unit gives 200 pixels and passes; at 3000000 per unit it gives 1500000 and is
  // refused.
  if (!(Width <= MaxLayoutSize))
    RaiseDamaged(fmt::format("pixels per unit {} draw the tree {} pixels wide, more than {}", FDisplay.PixelsPerUnit,
                             Width, MaxLayoutSize));
}

// Brings the shown tree into its displayed state from what was read. The nodes must be loaded
// first, as all later steps work on them, and the attribute lists are made current before
// SetAttrIndex assigns them.
void TTreeBoxDrawing::RebuildAfterRead() {
  LoadTreeData(FTreeIndex);
  SetStats();
  if (GetIsBranchLength()) {
    SetMaxLength(FRoot);
    // The sum starts from zero, so a value left from an earlier state cannot enter it.
    FTotalBranchLength = 0;
    for (int32_t i = 1; i < GetNoOfNodes(); ++i) FTotalBranchLength += FNode[static_cast<size_t>(i)]->Branch.Length;
  }
  SetClusterSize(FRoot);
  SetClusterWidth(FRoot);
  SetClusterHeight();
  SetAttribListToAttributesForActiveTree();
  SetCompressedAttribList();
  SetAttrIndex();
  // The path length follows the way the tree is drawn: the height of the root when it is
  // linearized, otherwise the longer of the root's two sides.
  if (GetIsBranchLength() && FRoot->Des1 && FRoot->Des2) {
    if (IsLinearized || ForceLinearized)
      FLayout.MaxPathLength = FRoot->Height;
    else
      FLayout.MaxPathLength = std::max(FRoot->Des1->Branch.MaxLen2, FRoot->Des2->Branch.MaxLen2);
  }
  // Older records kept the widths in internal units, four times the pixels.
  // Only a tree drawn with its lengths tells: a topology has no path length
  // to compare the width with.
  if (FDisplay.PixelsPerUnit > 0 && !FLayout.TopologyLayout && FLayout.MaxPathLength > 0 &&
      std::ceil(FLayout.MaxPathLength * FDisplay.PixelsPerUnit * 2) < GetTreeWidth()) {
    // With a longest path of 0.5 and 400 pixels per unit the tree is 200 pixels wide. An old
    // record holds 800, which exceeds twice the true width, 400, and is cut to 200; a stored 200
    // does not and stays. Testing against twice the width leaves room for rounding on both sides.
    // Rounding up keeps a small positive width from becoming zero.
    FLayout.LengthTreeWidth = static_cast<int32_t>(std::ceil(FLayout.LengthTreeWidth / 4.0));
    FLayout.TopologyTreeWidth = static_cast<int32_t>(std::ceil(FLayout.TopologyTreeWidth / 4.0));
  }
}

}  // namespace zova
