#pragma once
// What the likelihood launchers share besides the run counter of
// launch_support.h: the question that lets the user define an outgroup
// before an analysis that needs one, and the two data checks with their
// texts. User-interface thread only.
//
// The outgroup is edited in the Taxa/Groups dialog (its outgroup page),
// which the application installs as an IOutgroupEditor; tests install a
// script. Without one installed, asking for an outgroup is answered as if
// the user cancelled.

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/result_kinds.h"
#include "common/analysis_kinds.h"
#include "platform/dialogs.h"

namespace zova {

class TAnalysisInfo;

class IOutgroupEditor {
 public:
  virtual ~IOutgroupEditor() = default;
  // Shows the taxa with the outgroup page in front, modally; true when the
  // user closed it with OK (the taxa's outgroup marks then hold the choice).
  virtual bool EditOutgroup() = 0;
  // The number of used taxa marked as outgroup.
  virtual int32_t NumActiveOutgroupMembers() const = 0;
};

// Installs Editor (not owned; null uninstalls); returns the previous one.
IOutgroupEditor* SetOutgroupEditor(IOutgroupEditor* Editor);

// Asks for an outgroup as the analysis kind needs it and lets the user
// define one. The answer: mrOk (an outgroup is defined), mrNo (ancestral
// states without an outgroup, no dialog shown), or what ended the question
// (mrCancel, mrAbort). Raises "invalid user operation" for a kind that asks
// no outgroup. On OK the descriptor's taxa (copies) take the outgroup marks
// and group names the dialog saved in the data's taxa, and its group names
// and outgroup marks are rebuilt from them; when the data the run was taken
// from are no longer the active data, it says so and answers mrAbort. The
// progress window is hidden while the question
// is open and shown again afterwards.
TModalResult AskUserForOutgroup(TAnalysisInfo& Info);

// No common sites: code 4511 with the sentence and its advice.
void CheckCommonSites(const TAnalysisInfo& Info);
// Fewer than four taxa and a parsimony start tree: code 4513 and the
// advice to make the start tree by neighbor-joining (not for model tests).
void CheckParsimonyStartTree(const TAnalysisInfo& Info, TDistTreeDlgOption Kind);

inline constexpr char MsgInitialTreeRow[] = "Initial Tree for ML";
inline constexpr char MsgInitialTreeNJ[] = "Make initial tree automatically (Neighbor Joining)";

}  // namespace zova
