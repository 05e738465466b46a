#pragma once
// The calibration editor's tree view commands on the tree box its driver
// lent it (a Tree Explorer's tree or the wizard's own box), and the fit of
// that box into the editor's tree panel. The panel holds the tree box
// only: the editor's tool bar stands beside it. User-interface thread only.

#include <string>

class QWidget;

namespace zova {

class TTreeBox;

// "Pointer", "Swap", "Flip", "Find", "Topology", "NodeIds", "Resize",
// "Info", "Copy" or "AutoSize" (the editor's OnTreeCommand); others do
// nothing.
void RunCalibrationTreeCommand(TTreeBox& Box, const QWidget& Panel, const std::string& Command);

// "Auto-size": the tree fills the panel beside its widest label.
void FitCalibrationTreeToPanel(TTreeBox& Box, const QWidget& Panel);

// The labels changed (a service name mapped or cleared): they are measured
// again and the tree narrows when its widest label would pass the panel's
// right edge.
void FitCalibrationTreeLabels(TTreeBox& Box, const QWidget& Panel);

}  // namespace zova
