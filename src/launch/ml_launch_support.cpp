#include "launch/ml_launch_support.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "data/command_data.h"
#include "data/data_services.h"
#include "launch/launch_support.h"

namespace zova {

namespace {

IOutgroupEditor*& InstalledEditor() {
  static IOutgroupEditor* editor = nullptr;
  return editor;
}

// Up to this many "define one, please" rounds: the dialog cannot be left
// without an outgroup for ever.
constexpr int32_t MaxOutgroupRounds = 100;

}  // namespace

IOutgroupEditor* SetOutgroupEditor(IOutgroupEditor* Editor) { return std::exchange(InstalledEditor(), Editor); }

TModalResult AskUserForOutgroup(TAnalysisInfo& Info) {
  IRuntimeProgress* progress = Info.GetARP();
  if (progress) progress->Hide();
  auto done = [&](TModalResult Answer) {
    if (progress) progress->Show();
    return Answer;
  };
  const TDistTreeDlgOption kind = Info.InitialUsrOperation;
  const bool ancestral = kind == dtdoMLInferAncSeq;
  std::string question;
  if (kind == dtdoMLClockTest)
    question =
        "The molecular clock test requires a rooted tree. You can select taxa to create an outgroup for "
        "rooting the tree. Do you want to continue?";
  else if (Info.DoLbsTimeEstimation)
    question =
        "Subsampling time estimation requires that you specify a single outgroup taxon. Do you want to "
        "continue?";
  else if (kind == dtdoEpML)
    question = "EP calculation requires that you specify an outgroup. Do you want to continue?";
  else if (kind == dtdoMLComputeUserTreeBLens)
    question =
        "Assuming a molecular clock for user tree analysis requires that you specify an outgroup. Do you want "
        "to continue?";
  else if (ancestral)
    question =
        "For ancestral sequence inference you have the option to specify an outgroup for rooting the input "
        "tree (does not change the result). Do you want to specify an outgroup?";
  else
    throw EZovaError("invalid user operation");
  const TModalResult answer = ancestral
                                  ? Dialogs().MessageDlg(question, TMsgDlgType::mtCustom, {mbYes, mbNo, mbCancel}, 0)
                                  : Dialogs().MessageDlg(question, TMsgDlgType::mtCustom, {mbOK, mbCancel}, 0);
  if (ancestral && answer != mrYes) return done(answer == mrNo ? mrNo : mrCancel);
  if (!ancestral && answer != mrOk) return done(answer);

  IOutgroupEditor* editor = InstalledEditor();
  if (!editor || !editor->EditOutgroup()) return done(mrAbort);
  for (int32_t round = 0;; ++round) {
    const int32_t count = editor->NumActiveOutgroupMembers();
    std::string ask;
    if (Info.DoLbsTimeEstimation && count != 1)
      ask = fmt::format(
          "Subsampling time estimation requires a single outgroup taxon but {} have been specified. Do "
          "you want to update the outgroup?",
          count);
    else if (!Info.DoLbsTimeEstimation && count == 0)
      ask = "The analysis requires an outgroup but 0 outgroup taxa been specified. Do you want to update the outgroup?";
    if (ask.empty()) break;
    if (round >= MaxOutgroupRounds ||
        Dialogs().MessageDlg(ask, TMsgDlgType::mtConfirmation, {mbOK, mbCancel}, 0) != mrOk || !editor->EditOutgroup())
      return done(mrAbort);
  }
  // The dialog edited the data's taxa; the run holds copies of them, which
  // take the outgroup it saved (only from the data the run was taken from).
  if (!Info.TaxaSourceIsActive()) {
    Dialogs().ShowMessage(MsgDataChangedDuringPrompt);
    return done(mrAbort);
  }
  Info.TakeOutgroupOfActiveData();
  // The run's groups and outgroup follow the taxa as the dialog left them.
  Info.SetupOutgroupMembers();
  if (Info.MyOriTreeList) Info.UpdateTreeListOutgroupMembersFromOtuInfos();
  return done(mrOk);
}

void CheckCommonSites(const TAnalysisInfo& Info) {
  if (Info.NoOfSites < 1) RaiseErrorMessage(HC_NoCommonSites, "No common sites found. \n" + CommonSitesAdvice());
}

void CheckParsimonyStartTree(const TAnalysisInfo& Info, TDistTreeDlgOption Kind) {
  if (Kind == dtdoMLModelTest || Kind == dtdoMLModelTestIQTree || Kind == dtdoMLPruvex) return;
  // Start trees made by parsimony need four taxa: method 3 (parsimony), 4
  // (the better of NJ and parsimony, also the analyzer's choice when the
  // options have no such row) and 6 (several parsimony trees).
  const int32_t method = Info.MyInitialTreeMethod;
  const bool parsimonyStart = method == 3 || method == 4 || method == 6 || !Info.HasSetting(MsgInitialTreeRow);
  if (Info.NoOfSeqs < 4 && parsimonyStart)
    RaiseErrorMessage(HC_NotEnoughTaxa,
                      fmt::format("At least 4 taxa are needed to use MP for creating the initial tree. Try setting "
                                  "the \"{}\" setting to \"{}\"",
                                  MsgInitialTreeRow, MsgInitialTreeNJ));
}

}  // namespace zova
