#include "alignment/align_command.h"

#include "alignment/alignment_format_export.h"
#include "alignment/d_align.h"
#include "analysis/analysis_launchers.h"
#include "analysis/process_pack.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"
#include "data/sequence_list.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"

namespace zova {

namespace {

void SaveAligned(const TSequenceList& Aligned) {
  TFileDialogOptions o;
  o.Title = AlignCommandSaveTitle;
  o.Filter = "FASTA files (*.fas)|*.fas|ZOVA files (*.zov)|*.zov";
  o.DefaultExt = "fas";
  o.OverwritePrompt = true;
  const std::string file = FileDialogs().SaveFileName(o);
  if (file.empty()) return;
  const TAlignExportRows rows = TAlignExportRows::FromList(Aligned);
  if (SameText(ExtractFileExt(file), ".zov"))
    SaveToZovaFile(file, rows);
  else
    SaveToFastaFile(file, rows);
}

}  // namespace

void ProcessAlignCommand(TProcessPack& Pack) {
  try {
    if (!D_Align()) {
      if (!D_InputSeqData) throw EZovaError(MsgLoadDataForAlignment);
      LoadAlignmentDataFromSequences(D_InputSeqData->GenerateTSequenceList());
    }
    if (Pack.IsWorkflowPack) return AlignSequences(Pack, {});
    AlignSequences(Pack, [](std::unique_ptr<TSequenceList> Aligned, const std::string& Error,
                            const TStringList& Warnings) {
      try {
        if (!Aligned) throw EZovaError(Error);
        if (!Warnings.IsEmpty()) Dialogs().ShowMessage(Trim(Warnings.Text()));
        SaveAligned(*Aligned);
      } catch (const std::exception& e) {
        Dialogs().ShowMessage(e.what());
      }
    });
  } catch (const std::exception& e) {
    // A run that never started leaves nothing loaded for the next command.
    if (!Pack.IsWorkflowPack) FreeAlignmentData();
    Dialogs().ShowMessage(e.what());
  }
}

void InstallAlignLauncher() {
  RegisterLauncher(alAlignSequences, [](TDistTreeDlgOption, TProcessPack& Pack) { ProcessAlignCommand(Pack); });
}

}  // namespace zova
