#pragma once
// The parts of a tree drawing's state (tree_drawing.h), one record each: the
// display choices behind its Get/Set accessors, its label fonts, the layout
// the last build computed, and the scratch of one drawing pass.

#include <cstdint>
#include <string>
#include <vector>

#include "common/display_styles.h"
#include "common/zova_consts.h"
#include "treedraw/canvas_state.h"
#include "treedraw/label_occupancy.h"
#include "treedraw/tree_node.h"

namespace zova {

class TNodeAttrib;

// What the user chose to show and how (the tree style itself is kept with
// the tree, since every layout step asks for it).
struct TTreeDisplayChoices {
  TBranchStyle BranchStyle = bsRectangular;
  bool TopologyOnly = false;
  bool IsCondensed = false;
  int32_t PixelsPerOTU = 0;
  int32_t PixelsPerGroupMember = 8;
  double PixelsPerUnit = 0.0;
  int32_t CenterMargin = 20;
  bool MakeBranchesEqualLength = false;
  bool UseSubtreeAttrib = true;
  bool UseGroupAttrib = false;
  bool ShowStats = true;
  bool ShowStatsRange = false;
  bool ShowDataCoverage = false;
  bool ShowNodeIds = false;
  bool ShowNBSValues = false;
  bool ShowBLen = false;
  bool ShowCharState = false;
  bool DrawBoxForHighlightedNames = false;
  int32_t StatsCutoff = 0;
  double BLenCutoff = 0.0;
};

// The label fonts: the host's where it handed one over (not owned), else
// the drawing's own. Not copied: the pointers point into the record.
struct TTreeFonts {
  TTreeFonts() {
    Own[0] = TTreeFont("Arial", 12);
    for (int i = 1; i < 9; ++i) Own[i] = TTreeFont("Arial", 9);
  }
  TTreeFonts(const TTreeFonts&) = delete;
  TTreeFonts& operator=(const TTreeFonts&) = delete;
  TTreeFont Own[9];
  TTreeFont* OTU = &Own[0];
  TTreeFont* Stats = &Own[1];
  TTreeFont* BLens = &Own[2];
  TTreeFont* Times = &Own[3];
  TTreeFont* Scale = &Own[4];
  TTreeFont* CharState = &Own[5];
  TTreeFont* NodeLabel = &Own[6];
  TTreeFont* Caption = &Own[7];
  TTreeFont* Private = &Own[8];
};

// What the last layout computed: units, extents and the centre of the
// radial styles.
struct TTreeLayoutState {
  bool TopologyLayout = false;
  int32_t MaxDepth = 1;
  int32_t TopologyTreeWidth = 400;
  int32_t LengthTreeWidth = 400;
  double MaxPathLength = 0.0;
  double XUnit = 1.0;
  int32_t YMax = 0;
  int32_t EqualLengthMaxX = 0;
  bool IsResizing = false;
  int32_t ProgressStep = 1;
  int32_t QuarterWidth = 0;
  int32_t QuarterHeight = 0;
  int32_t CenterX = 0;
  int32_t CenterY = 0;
};

// The state of one drawing pass: what is painted, the attribute and pen in
// force, where the last labels went, and the scratch of the walks.
struct TTreePassState {
  TRect PaintArea;
  bool PaintWholeTree = false;
  bool IsDrawing = false;
  bool InPaint = false;
  TNodeAttrib* CurAttrib = nullptr;
  int32_t EnclosingAttrIndex = 0;
  bool FlipNames = false;
  int32_t LastNameBottom = 0;
  TRect LastNameRect;
  TRect NameRect;
  int32_t ScaleBarHeight = 0;
  std::vector<TRect> OccupiedRects;                                   // scratch of the radiation scale placement
  int32_t CurNoOfOTUs = 0;                                            // visible leaves, counted once per branch pass
  std::vector<int32_t> SpanTop, SpanBottom;                           // y range of each cluster (traditional layout)
  std::vector<TpNode> CurveStart1, CurveStart2, TopLeaf, BottomLeaf;  // curved-branch scratch
  std::string LabelError;                                             // first label failure of the current pass
  bool LabelErrorReported = false;                                    // reset when a tree is loaded
  // Node texts written in this pass (box coordinates): a branch length that
  // would cover one is left out, and so is a time when overlapping times are
  // hidden.
  TLabelOccupancy WrittenLabels;
  std::vector<bool> BLenLabelLeftOut;  // by node index, as the last pass decided
};

}  // namespace zova
