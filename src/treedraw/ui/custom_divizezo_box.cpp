/*
 * Initialises the virtual base TTreeDrawing directly alongside the control and the drawing base,
 * which takes ownership of LbsTree.
 */
#include "treedraw/ui/custom_divizezo_box.h"

namespace zova {

TCustomDivizezoBox::TCustomDivizezoBox(std::unique_ptr<TLittleBootstrapsDivizezo> LbsTree, QWidget* Parent,
                                       TTreeboxType BoxType)
    : TTreeDrawing(BoxType), TTreeCustomControl(Parent, BoxType), TCustomDivizezoDrawing(std::move(LbsTree), BoxType) {}

TCustomDivizezoBox::~TCustomDivizezoBox() = default;

}  // namespace zova
