#pragma once
// The calibration editor's tree view commands on the tree box its driver
// lent it (a Tree Explorer's tree or the wizard's own box), and the fit of
// that box into the editor's tree panel. The panel holds the tree box
// only: the editor's tool bar stands beside it. User-interface thread only.

#include <string>

#include <Qt>
#include <cstdint>

class QWidget;

namespace zova {

class TCalibrationDlg;
class TTreeBox;

// "Pointer", "Swap", "Flip", "Find", "Topology", "NodeIds", "Resize",
// "Info", "Copy", "AutoSize", "AutoSizeHorizontally" or
// "AutoSizeVertically" (the editor's OnTreeCommand); others do nothing.
void RunCalibrationTreeCommand(TTreeBox& Box, const QWidget& Panel, const std::string& Command);

// A mouse release on the tree lent to Dlg: a right click focuses the node
// under the pointer; the editor follows the focus (and its service
// look-ups); a right click then opens the editor's tree menu there.
void CalibrationTreeMouseUp(TTreeBox& Box, TCalibrationDlg& Dlg, Qt::MouseButton Button, int32_t X, int32_t Y);

// "Auto-size": the tree fills the panel beside its widest label.
void FitCalibrationTreeToPanel(TTreeBox& Box, const QWidget& Panel);

// The labels changed (a service name mapped or cleared): they are measured
// again and the tree narrows when its widest label would pass the panel's
// right edge.
void FitCalibrationTreeLabels(TTreeBox& Box, const QWidget& Panel);

}  // namespace zova
