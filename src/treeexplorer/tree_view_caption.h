#pragma once
// The figure caption of a Tree Explorer: the template chosen for the
// window's analysis and current tree box, the views through which the
// caption generators read the box, the window and its information window,
// and the caption phrases the window publishes. The window shows the HTML
// this object produces; nothing here draws.
//
// Views publish their properties under the names templates use
// ("TTreeBox", "TTreeViewForm", "TTreeInfoForm"). The object refers to the
// model it was made for and must not outlive it. User-interface thread only;
// errors of the caption engine pass to the caller.

#include <functional>
#include <memory>
#include <string>

#include "results/caption_engine/legend_generator.h"
#include "results/captions/caption_sources.h"

namespace zova {

class TTreeBoxDrawing;
class TTreeViewModel;

// "above the branches", "below the branches", "next to the branches" for
// branch lengths drawn on a traditional tree; empty otherwise.
std::string BLenCaptionOf(const TTreeBoxDrawing& Box);
// The same for support values (or their ranges) drawn on a traditional tree.
std::string StatPosCaptionOf(const TTreeBoxDrawing& Box);

class TTreeViewCaption {
 public:
  explicit TTreeViewCaption(TTreeViewModel& Model);
  ~TTreeViewCaption();

  // Chooses and loads the template for the descriptor and the current box;
  // false with the helper's reason in Msg.
  bool LoadTemplate(std::string& Msg);
  // Produces the caption again into CaptionHtml; an empty text without a
  // descriptor or in the rooting-only mode. ActiveTabName is the selected
  // tab's caption, TreeLength the information window's tree length.
  const std::string& Refresh(const std::string& ActiveTabName, double TreeLength);
  TLegendGenerator& Generator() { return FGenerator; }
  const std::string& CaptionHtml() const { return FHtml; }
  // The window's published properties as the templates read them.
  const ICaptionTreeView& WindowView() const;
  // The IQ-TREE run whose tree the window shows (none for other results),
  // asked afresh each time: the run is handed over after its window opens,
  // and may be cleared while the window lives.
  std::function<const IPublishedProperties*()> IQTreeRun;

 private:
  class TBoxView;
  class TInfoView;
  class TWindowView;
  TTreeViewModel& FModel;
  TLegendGenerator FGenerator;
  std::unique_ptr<TBoxView> FBox;
  std::unique_ptr<TInfoView> FInfo;
  std::unique_ptr<TWindowView> FWindow;
  std::string FHtml;
  // The template the helper chose when it was last loaded.
  std::string FTemplateName;
  TTreeboxType CurrentBoxKind() const;
  std::string ChosenTemplate() const;
};

}  // namespace zova
