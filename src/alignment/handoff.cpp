/*
 * Passes alignment rows to the phylogenetic analysis, the sequencer trace viewer and web lookups.
 * The analysis path writes a private file that lives as long as a local object, and windows are
 * reached through callbacks or a replaceable opener. The BLAST and GenBank functions build an
 * address and leave opening it to the caller.
 */
#include "alignment/handoff.h"

#include <algorithm>

#include "browser/web_links.h"
#include "common/errors.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "data/sequence.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

ITraceEditorOpener* gTraceOpener = nullptr;

// Used while gTraceOpener is null; the local static is built on first use, so start-up order does
// not matter.
ITraceEditorOpener& DefaultTraceOpener() {
  static ITraceEditorOpener opener;
  return opener;
}

}  // namespace

std::optional<std::string> ITraceEditorOpener::OpenFileInNewTraceEditorWindow(const std::string& /*FileName*/) {
  Dialogs().MessageDlg(MsgTraceViewerNotInstalled, TMsgDlgType::mtError, {mbOK}, 0);
  return std::nullopt;
}

ITraceEditorOpener& TraceEditorOpener() { return gTraceOpener ? *gTraceOpener : DefaultTraceOpener(); }

ITraceEditorOpener* SetTraceEditorOpener(ITraceEditorOpener* Impl) {
  ITraceEditorOpener* previous = gTraceOpener;
  gTraceOpener = Impl;
  return previous;
}

void RunTraceEditHandoff(TSequence* Selected) {
  const std::string file = Selected ? Selected->TraceFileName : std::string();
  const std::optional<std::string> shown = TraceEditorOpener().OpenFileInNewTraceEditorWindow(file);
  // A failed open leaves the old name in place, and a row that had no trace gets none from the
  // empty editor.
  if (shown && Selected && !file.empty()) Selected->TraceFileName = *shown;
}

TAnalysisHandoffFile::TAnalysisHandoffFile()
    : FFolder(GetPrivateDir(), "PhyloAnalysis-"), FFileName(FFolder.File(AnalysisHandoffFileName)) {}

TAnalysisHandoffResult RunAnalysisHandoff(TAlignExportRows Data, const TAnalysisHandoffSteps& Steps,
                                          bool& ProteinCoding) {
  ProteinCoding = Data.IsProteinCoding;
  const bool hasSites =
      std::any_of(Data.Rows.begin(), Data.Rows.end(), [](const TSequence* r) { return r->GetNoOfSites() > 0; });
  if (!hasSites) {
    Dialogs().ShowMessage(MsgEmptyAnalysisData);
    return TAnalysisHandoffResult::Empty;
  }
  if (Data.IsDNA && Steps.AskProteinCoding) ProteinCoding = Steps.AskProteinCoding();
  Data.IsProteinCoding = ProteinCoding;
  Data.Title = "Phylogenetic Analysis";
  Data.ForceAlignment = true;
  // Its destructor removes the folder on each return below and when an error is raised, so
  // OpenData must be done with the file when it returns.
  TAnalysisHandoffFile file;
  SaveToZovaFile(file.FileName(), Data);
  // Comes after the write, so a write error raises while the active data set is still open.
  // Without this step, opening goes ahead.
  if (Steps.CloseActiveData && !Steps.CloseActiveData()) return TAnalysisHandoffResult::KeptActiveData;
  if (!Steps.OpenData || !Steps.OpenData(file.FileName())) return TAnalysisHandoffResult::OpenFailed;
  return TAnalysisHandoffResult::Opened;
}

std::string BlastQueryText(std::string_view Row, char GapSym) {
  std::string query;
  query.reserve(Row.size());
  for (char c : Row)
    if (c != GapSym && c != ' ') query += c;
  return query;
}

std::string BlastSearchAddress(std::string_view Row, bool IsDNA) { return BlastAddress(BlastQueryText(Row), IsDNA); }

std::string GenBankRecordAddress(const std::string& Accession, bool IsDNA) {
  // "." and ".." would name the folder above the record, even encoded.
  if (Accession.find_first_not_of('.') == std::string::npos) return {};
  // Encoded as one path segment, so "/", "?", "#" and "%" cannot act.
  return NcbiSiteUrl() + (IsDNA ? "/nuccore/" : "/protein/") + UrlEncodeComponent(Accession);
}

}  // namespace zova
