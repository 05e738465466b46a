// The tree out of the window, headless: the SVG file of the whole drawing,
// the refused EMF export, and the topology as a comma-separated table.

#include <fmt/format.h>

#include <filesystem>

#include "common/error_handling.h"
#include "common/errors.h"
#include "platform/dialogs.h"
#include "platform/replace_file.h"
#include "treedraw/svg_tree_renderer.h"
#include "treedraw/tree_drawing.h"

namespace zova {

bool TTreeDrawing::SaveToSVG(const std::string& FileName) {
  // The cast gives null both for an empty slot and for a renderer of another type. This is checked
  // before the target or the pass flags change, so the throw leaves the drawing as it was.
  auto* svg = dynamic_cast<TSvgTreeRenderer*>(FRenderers[tdtSvg].get());
  if (!svg) throw EZovaError("invalid tree drawing target");
  const TTreeDrawingTarget saved = FDrawingTarget;
  SetTreeDrawingTarget(tdtSvg);
  FPass.PaintWholeTree = true;
  std::string error;
  // A picture that failed half-way never takes the place of the file of that name.
  ReplaceFileFromPath(
      FileName,
      [&](const std::string& Temp, std::string& Why) {
        // Errors are caught here and handed on as text, so control comes back to the lines that
        // reset PaintWholeTree and the drawing target; the exception is thrown after those.
        try {
          svg->Initialize(Temp, 4 * FLayout.QuarterWidth, 4 * FLayout.QuarterHeight, FileName);
          ScrollTo(0, 0);
          Invalidate();
          DrawTree();
        } catch (const std::exception& e) {
          Why = UserErrorText(e);
        }
        // The renderer is finalized even after a failed drawing. An error from drawing came first
        // and is kept in favour of one from finalizing.
        try {
          svg->Finalize();
        } catch (const std::exception& e) {
          if (Why.empty()) Why = UserErrorText(e);
        }
        return Why.empty();
      },
      error);
  FPass.PaintWholeTree = false;
  SetTreeDrawingTarget(saved == tdtSvg ? tdtCanvas : saved);
  if (!error.empty()) throw EFileError(error);
  std::error_code ec;
  return std::filesystem::exists(FileName, ec);
}

bool TTreeDrawing::SaveToEMF(const std::string& /*FileName*/) {
  Dialogs().ShowMessage("Unable to save as .emf file");
  return false;
}

// One row for each inner node with two children. Tips appear by name and inner nodes by number:
// node 5 over tip A and node 4 gives "5, A, 4", with the two branch lengths to ten decimals if the
// tree has them.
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
