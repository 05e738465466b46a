#pragma once
// The wizard's "Select Branch" dialog: the first tree of a list drawn in a
// tree box; the user clicks the branch above the outgroup and confirms.
// The taxa of that branch's clade are the outgroup (OutgroupOfBranch).

#include "common/string_list.h"

class QWidget;

namespace zova {

class TTreeList;

// False when cancelled or when no branch was chosen (said so).
bool AskOutgroupBranch(QWidget* Parent, const TTreeList& Trees, TStringList& Outgroup);

}  // namespace zova
