// The tree out of the window, headless: the SVG file of the whole drawing,
// the refused EMF export, and the topology as a comma-separated table.

#include <fmt/format.h>

#include <filesystem>

#include "common/errors.h"
#include "platform/dialogs.h"
#include "treedraw/svg_tree_renderer.h"
#include "treedraw/tree_drawing.h"

namespace zova {

namespace {

// Removes what a failed export left, but only an ordinary file: the name
// may be a device (/dev/full) or something that is not ours to delete.
void RemovePartialFile(const std::string& FileName) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(FileName, ec)) std::filesystem::remove(FileName, ec);
}

}  // namespace

bool TTreeDrawing::SaveToSVG(const std::string& FileName) {
  auto* svg = dynamic_cast<TSvgTreeRenderer*>(FRenderers[tdtSvg].get());
  if (!svg) throw EZovaError("invalid tree drawing target");
  const TTreeDrawingTarget saved = FDrawingTarget;
  SetTreeDrawingTarget(tdtSvg);
  FPass.PaintWholeTree = true;
  std::string error;
  bool opened = false;
  try {
    svg->Initialize(FileName, 4 * FLayout.QuarterWidth, 4 * FLayout.QuarterHeight);
    opened = true;
    ScrollTo(0, 0);
    Invalidate();
    DrawTree();
  } catch (const std::exception& e) {
    error = e.what();
  }
  FPass.PaintWholeTree = false;
  try {
    svg->Finalize();
  } catch (const std::exception& e) {
    if (error.empty()) error = e.what();
  }
  SetTreeDrawingTarget(saved == tdtSvg ? tdtCanvas : saved);
  if (!error.empty()) {
    // A file that failed half-way must not pass for a finished picture; one
    // that could not even be opened is not ours to delete.
    if (opened) RemovePartialFile(FileName);
    throw EFileError(error);
  }
  std::error_code ec;
  return std::filesystem::exists(FileName, ec);
}

bool TTreeDrawing::SaveToEMF(const std::string& /*FileName*/) {
  Dialogs().ShowMessage("Unable to save as .emf file");
  return false;
}

TStringList TTreeDrawing::WriteTreeInTableFormat() const {
  TStringList list;
  const bool lengths = GetIsBranchLength();
  list.Add(lengths ? "AncId, Desc1, Desc2, Branch Length 1, Branch Length 2" : "AncId, Desc1, Desc2");
  auto label = [](TpNode n) { return n->IsOTU ? n->Name : std::to_string(n->Index); };
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (!n->Des1 || !n->Des2) continue;
    std::string line = fmt::format("{}, {}, {}", n->Index, label(n->Des1), label(n->Des2));
    if (lengths) line += fmt::format(", {:.10f}, {:.10f}", n->Des1->Branch.Length, n->Des2->Branch.Length);
    list.Add(line);
  }
  return list;
}

}  // namespace zova
