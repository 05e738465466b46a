/*
 * Constructs the tree box, initialising the virtual base TTreeDrawing directly with BoxType.
 */
#include "treedraw/ui/tree_box.h"

namespace zova {

TTreeBox::TTreeBox(QWidget* Parent, TTreeboxType BoxType)
    : TTreeDrawing(BoxType), TTreeCustomControl(Parent, BoxType), TTreeBoxDrawing(BoxType) {}

TTreeBox::~TTreeBox() = default;

}  // namespace zova
