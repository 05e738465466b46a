/*
 * Holds the one replaceable opener through which alignment files reach the explorer, and the
 * fallback used until one is installed. AlignmentExplorerOpener picks between them on each call,
 * so callers should not keep the reference across a change. The fallback only shows a message for
 * the window calls, but does open a session as active data.
 */
#include "alignment/alignment_file_opener.h"

#include "alignment/alignment_session.h"
#include "alignment/handoff.h"
#include "common/errors.h"
#include "data/sequence_list.h"
#include "formats/open_data_file.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

void SayNotInstalled() { Dialogs().MessageDlg(MsgAlignmentExplorerNotInstalled, TMsgDlgType::mtError, {mbOK}, 0); }

IAlignmentExplorerOpener& DefaultOpener() {
  static IAlignmentExplorerOpener opener;
  return opener;
}

// Not owned: the installed object must live until another, or null, is set.
IAlignmentExplorerOpener* gOpener = nullptr;

}  // namespace

bool IAlignmentExplorerOpener::ShowAlignmentFromFile(const std::string& /*FileName*/) {
  SayNotInstalled();
  return false;
}

void IAlignmentExplorerOpener::ShowNewAlignment() { SayNotInstalled(); }

void IAlignmentExplorerOpener::OpenAlignmentSessionDialog() { SayNotInstalled(); }

bool IAlignmentExplorerOpener::OpenSessionAsActiveData(const std::string& FileName) {
  TAlignSessionContent content;
  if (ReadAlignmentSession(FileName, content) != TAlignSessionReadResult::Read) return false;
  // The rows are a view into content, which therefore has to stay alive until the handoff returns.
  TAlignExportRows rows = TAlignExportRows::FromList(*content.Sequences);
  rows.IsDNA = content.Grid.IsDNA;
  rows.IsProteinCoding = content.Grid.IsProteinCoding;
  rows.CodeTableName = content.Grid.CodeTableName;
  TAnalysisHandoffSteps steps;
  steps.AskProteinCoding = [] {
    return Dialogs().MessageDlg(MsgProteinCodingQuestion, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
  };
  // The caller has agreed to replace the active data before the session was read.
  steps.CloseActiveData = [] { return true; };
  steps.OpenData = [](const std::string& File) { return DoOpenDataFile(File, true); };
  // Taken out beforehand, because rows is moved away in the same call.
  bool coding = rows.IsProteinCoding;
  return RunAnalysisHandoff(std::move(rows), steps, coding) == TAnalysisHandoffResult::Opened;
}

IAlignmentExplorerOpener& AlignmentExplorerOpener() { return gOpener ? *gOpener : DefaultOpener(); }

// The returned pointer lets a caller put the former opener back; null stands for the default.
IAlignmentExplorerOpener* SetAlignmentExplorerOpener(IAlignmentExplorerOpener* Impl) {
  IAlignmentExplorerOpener* previous = gOpener;
  gOpener = Impl;
  return previous;
}

}  // namespace zova
