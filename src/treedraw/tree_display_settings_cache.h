#pragma once
// Display switches parked while the user resizes a large tree: the tree
// drawing control saves its label and scale switches here, turns them off so
// that the resize stays fast, and restores them when the resize ends. All
// slots are false at creation. Plain data.

namespace zova {

struct TTreeDisplaySettingsCache {
  bool ShowBLen = false;
  bool ShowCharState = false;
  bool ShowCompressedClusterSize = false;
  bool ShowDivergenceTimes = false;
  bool ShowGeneDupMarkers = false;
  bool ShowHeightErrBar = false;
  bool Reserved = false;  // kept for the slot order; the control does not use it
  bool ShowNodeIds = false;
  bool ShowNodeLabels = false;
  bool ShowSamplingTimeScale = false;
  bool ShowScale = false;
  bool ShowSpeciationMarkers = false;
  bool ShowStats = false;
  bool ShowStatsRange = false;
  bool ShowDataCoverage = false;
  bool ShowTimeScale = false;
};

}  // namespace zova
