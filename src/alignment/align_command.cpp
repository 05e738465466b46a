/*
 * Runs an alignment for a process pack, saves the result where the user chooses, and plugs
 * alignment into the launcher registry and the query placement. The command first makes sure that
 * alignment data exist, then starts AlignSequences, which hands back either an aligned list or an
 * error text through a callback. D_Align and D_InputSeqData are shared state: the first is filled
 * from the second only when it is empty.
 */
#include "alignment/align_command.h"

#include <algorithm>

#include "alignment/alignment_format_export.h"
#include "alignment/d_align.h"
#include "analysis/analysis_info.h"
#include "analysis/analysis_launchers.h"
#include "analysis/process_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "launch/strell_launcher.h"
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
  // An empty name means that no file was chosen, and the aligned rows are dropped without a
  // message.
  if (file.empty()) return;
  const TAlignExportRows rows = TAlignExportRows::FromList(Aligned);
  // The extension of the name decides the format, not the filter picked in the dialog; anything
  // but ".zov" is written as FASTA.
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
      // The callback has its own handler, so a failed save is reported even if the outer try block
      // has already been left.
      try {
        if (!Aligned) throw EZovaError(Error);
        if (!Warnings.IsEmpty()) Dialogs().ShowMessage(Trim(Warnings.Text()));
        SaveAligned(*Aligned);
      } catch (const std::exception& e) {
        Dialogs().ShowMessage(UserErrorText(e, "Could not save the aligned sequences"));
      }
    });
  } catch (const std::exception& e) {
    // A run that never started leaves nothing loaded for the next command.
    if (!Pack.IsWorkflowPack) FreeAlignmentData();
    Dialogs().ShowMessage(UserErrorText(e, "Could not align the sequences"));
  }
}

void InstallStrellAligner() {
  SetStrellAligner([](TStrellAnalysisInfo& Info, TProcessPack& Pack) {
    // The references are the run's taxa, in the order of its distance
    // matrix, so the query's distances line up with its rows.
    auto references = std::make_unique<TSequenceList>();
    const bool isDNA = !Info.isAminoAcid();
    references->IsDNA = isDNA;
    // Clamped at 0 before the cast, since a negative length would turn into a huge size_t. Without
    // active data the count is 0 and the references get empty strings.
    const size_t sites = D_InputSeqData ? static_cast<size_t>(std::max(D_InputSeqData->GetCharDataLength(), 0)) : 0;
    for (const TOtuInfo* taxon : Info.MyUsedOtuInfos) {
      auto seq = std::make_unique<TSequence>();
      seq->SeqName = taxon->GetName();
      // A taxon without data is still added, by name only, because skipping it would shift the
      // later references against the matrix rows.
      if (const char* data = taxon->GetSequence()) seq->SetSeqData(std::string(data, sites));
      references->Add(std::move(seq));
    }
    TD_Align aligner;
    aligner.SetSequences(std::move(references));
    // Must come before the plain ppMuscle test, which a profile pack would also pass.
    if (Pack.HasProcessType(ppMuscle) && Pack.HasProcessType(ppProfileAlignment))
      return aligner.MuscleAlignProfileExecute(Pack, false, isDNA, Info);
    if (Pack.HasProcessType(ppMuscle)) return aligner.MuscleAlignPairwiseExecute(Pack, false, isDNA, Info);
    return aligner.ClustalWAlignPairwiseExecute(Info);
  });
}

void InstallAlignLauncher() {
  RegisterLauncher(alAlignSequences, [](TDistTreeDlgOption, TProcessPack& Pack) { ProcessAlignCommand(Pack); });
}

}  // namespace zova
