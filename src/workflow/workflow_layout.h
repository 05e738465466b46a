#pragma once
// Where things go on the workflow editor's node panel: the legend of pin
// colours, the route of a wire around the nodes it does not join, the free
// place for a node that is laid out, and the size the panel needs to show
// every node. All in integer pixels of the panel, as the node list keeps
// them; plain functions without the window, tested headless.
//
// Thread safety: none needed (no state).

#include <cstdint>
#include <string>
#include <vector>

#include "workflow/workflow_nodes.h"

namespace zova {

// The colour (RGB) of the pins and wires of one class of data; the legend
// uses the same, so what it says is what the panel shows.
uint32_t PinClassColor(TPinClass Class);

struct TLegendEntry {
  const char* Label;
  TPinClass Class;
};
// One entry per pin class, in the order the panel shows them ("Sequence",
// "Distance", "Tree", "Calibrations", "Groups", "Spreadsheet").
const std::vector<TLegendEntry>& WorkflowLegend();

// The corners of a wire from an output plug at From to the socket whose
// anchor is To: the plug's line runs to (To.X - 10, To.Y). Straight when
// that line crosses none of Obstacles (the boxes to keep off: the nodes it
// does not join, with their pins, and its own two); otherwise a path of
// horizontal and vertical runs that keeps a few pixels off every obstacle
// (one or two turns beside the ends where they do, else the shortest way
// through the gaps between the nodes); straight again when there is none.
// A box that holds one of the two ends is not kept off (it cannot be).
// The first point is From, the last (To.X - 10, To.Y).
std::vector<TWfPoint> WireRoute(TWfPoint From, TWfPoint To, const std::vector<TWfRect>& Obstacles);

// True when the two boxes, each widened by Margin on every side, overlap.
bool BoxesOverlap(const TWfRect& A, const TWfRect& B, int32_t Margin);

// Moves Node down from where it stands, a node's height and a gap at a
// time, until its box (with its pins) overlaps none of Placed.
void MoveClearOf(TGuiWorkflowNode& Node, const std::vector<const TGuiWorkflowNode*>& Placed);

// The panel size that shows every node of List whole, with its pins and a
// margin, and never less than (MinWidth, MinHeight).
TWfPoint NodePanelExtent(const TGuiNodeList& List, int32_t MinWidth, int32_t MinHeight);

}  // namespace zova
