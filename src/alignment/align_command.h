#pragma once
// The analysis dispatcher's road for a pack of kind alignment, as an
// analysis-options file gives it (ppAlign with ppMuscle or ppClustalW and
// the aligner's rows): the data loaded for alignment, or else the active
// sequence data, are aligned without the Alignment Explorer, and the result
// is written where the user says (FASTA, or the own format for a ".zov"
// name). A workflow's pack hands the run to its element instead.
//
// User-interface thread. Failures are shown, never raised: a failed run
// names its reason (with the aligner's log), and nothing is written.

namespace zova {

class TProcessPack;

inline constexpr char AlignCommandSaveTitle[] = "Save Aligned Sequences";

void ProcessAlignCommand(TProcessPack& Pack);
// Registers ProcessAlignCommand as the launcher of alignment packs.
void InstallAlignLauncher();
// Installs the aligner of the query placement (Strell) launcher: the query
// against each taxon of the run, by MUSCLE (as a profile with
// ppProfileAlignment, else pair by pair) or by our ClustalW pair by pair.
void InstallStrellAligner();

}  // namespace zova
