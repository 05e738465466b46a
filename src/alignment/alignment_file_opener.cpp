#include "alignment/alignment_file_opener.h"

#include "common/errors.h"
#include "formats/open_data_file.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

void SayNotAvailable() {
  Dialogs().MessageDlg(MsgAlignmentExplorerNotAvailable, TMsgDlgType::mtInformation, {mbOK}, 0);
}

IAlignmentExplorerOpener& DefaultOpener() {
  static IAlignmentExplorerOpener opener;
  return opener;
}

IAlignmentExplorerOpener* gOpener = nullptr;

}  // namespace

bool IAlignmentExplorerOpener::ShowAlignmentFromFile(const std::string& /*FileName*/) {
  SayNotAvailable();
  return false;
}

void IAlignmentExplorerOpener::ShowNewAlignment() { SayNotAvailable(); }

void IAlignmentExplorerOpener::OpenAlignmentSessionDialog() { SayNotAvailable(); }

bool IAlignmentExplorerOpener::OpenSessionAsActiveData(const std::string& /*FileName*/) {
  throw EZovaError(MsgAlignmentEditorUnavailable);
}

IAlignmentExplorerOpener& AlignmentExplorerOpener() { return gOpener ? *gOpener : DefaultOpener(); }

IAlignmentExplorerOpener* SetAlignmentExplorerOpener(IAlignmentExplorerOpener* Impl) {
  IAlignmentExplorerOpener* previous = gOpener;
  gOpener = Impl;
  return previous;
}

}  // namespace zova
