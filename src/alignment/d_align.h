#pragma once
// TD_Align: aligning a set of sequences without the Alignment Explorer, for
// the analysis dispatcher (a process pack of kind alignment), workflows and
// command runs. One module-level instance, D_Align(), holds the loaded
// sequences; AlignSequences runs the pack's aligner (MUSCLE or our ClustalW) and hands the
// aligned sequences to the caller's completion procedure, on the
// user-interface thread, once the run has ended. Outside a workflow the
// instance is released then; a workflow's element keeps it.
//
// The link's completion hook runs on its worker thread and only reads the
// run's files; nothing here touches a window from a worker.
//
// Failures: loading and starting raise EZovaError with the message the user
// sees; a failed run reaches the completion procedure as its error text
// (with MUSCLE's log) and no sequences.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "common/string_list.h"
#include "common/token_codes.h"

namespace zova {

class TClustalW;
class TProcessPack;
struct TClustalSettings;
class TSequenceList;
class TStrellAnalysisInfo;

inline constexpr char MsgLoadDataForAlignment[] = "You must first load data for alignment";
inline constexpr char MsgTooFewForAlignment[] = "At least two sequences need to be provided for alignment.";

// The end of a run, on the user-interface thread: the aligned sequences (in
// the given order and names) or null with Error set; Warnings name rows the
// aligner dropped and put back as gaps.
using TAlignDoneProc =
    std::function<void(std::unique_ptr<TSequenceList> Aligned, const std::string& Error, const TStringList& Warnings)>;

class TD_Align {
 public:
  TD_Align();
  ~TD_Align();
  TD_Align(const TD_Align&) = delete;
  TD_Align& operator=(const TD_Align&) = delete;

  void SetSequences(std::unique_ptr<TSequenceList> Sequences);
  TSequenceList* Sequences() const { return FSequences.get(); }
  // The code table of the loaded sequences (workflows set it after a load).
  void SetGeneticCode(const std::string& CodeTable);

  // Starts the pack's aligner and returns; Done follows on the
  // user-interface thread. Raises for a pack without loaded data, with
  // fewer than two sequences or naming an aligner this version lacks.
  void AlignSequences(TProcessPack& Pack, TAlignDoneProc Done);

  // The placement roads of a query (StrellInfo's target) against the loaded
  // sequences: a new list of pairs (the query, then sequence i), aligned
  // with each other, for every loaded sequence i. Each run is awaited on the
  // calling thread; the aligners' settings come from the pack's rows.
  // Raise EZovaError naming the run that failed (MUSCLE's log included) or
  // was cancelled; the loaded sequences stay as they are.
  std::unique_ptr<TSequenceList> MuscleAlignProfileExecute(TProcessPack& Pack, bool AlignByCodons, bool IsDNA,
                                                           TStrellAnalysisInfo& StrellInfo);
  std::unique_ptr<TSequenceList> MuscleAlignPairwiseExecute(TProcessPack& Pack, bool AlignByCodons, bool IsDNA,
                                                            TStrellAnalysisInfo& StrellInfo);
  std::unique_ptr<TSequenceList> ClustalWAlignPairwiseExecute(TStrellAnalysisInfo& StrellInfo);

 private:
  void MuscleAlignExecute(TProcessPack& Pack, TAlignDoneProc Done);
  // One MUSCLE run over Rows, awaited: the aligned rows in their order.
  std::unique_ptr<TSequenceList> MuscleAlignAwaited(TProcessPack& Pack, bool AlignByCodons, bool IsDNA,
                                                    const TSequenceList& Rows);
  void ClustalAlignExecute(TProcessPack& Pack, TAlignDoneProc Done);
  std::unique_ptr<TSequenceList> FSequences;
  std::unique_ptr<TClustalW> FClustalW;
};

// The loaded data of the runs without a window; null when none are loaded.
TD_Align* D_Align();
// Reads FileName (own format or FASTA; DataType snNucleotide or snProtein
// for FASTA) into D_Align when nothing is loaded yet; raises for alignment
// session files (.zas, .zasx) and for files that cannot be read.
void LoadAlignmentDataFromFile(const std::string& FileName, TSnTokenCode DataType);
// Uses Sequences as the loaded data when nothing is loaded yet.
void LoadAlignmentDataFromSequences(std::unique_ptr<TSequenceList> Sequences);
// Releases the loaded data.
void FreeAlignmentData();
// Runs the pack's aligner on D_Align; outside a workflow D_Align is released
// when the run has ended, after Done has received the result.
void AlignSequences(TProcessPack& Pack, TAlignDoneProc Done);

// The ClustalW settings of a pack's rows (DNAPWGapOpeningPenalty, ...);
// IsDNA and Coding tell how the data are aligned. Raises naming a row whose
// number cannot be read; an unknown matrix name keeps the current matrix.
void SetupClustalParameters(const TProcessPack& Pack, TClustalSettings& Settings, bool& IsDNA, bool& Coding);
// MUSCLE's option lines from the settings rows of a pack ("Gap Open",
// "Max Iterations", ...), in MUSCLE's order.
void AddMuscleUserOptions(TStringList& Options, const TStringList& Settings);
// MUSCLE's own word for a clustering method the grid shows ("Neighbor
// Joining" is "neighborjoining"); MUSCLE's words stay, other text is kept
// as it stands (trimmed) for MUSCLE to refuse by name.
std::string MuscleClusterMethodValue(const std::string& GridText);
// The usage record of MUSCLE options: "Analysis", "Statistical Method", then
// each option without its leading "-" (the log file left out).
nlohmann::ordered_json MuscleOptionsToJSON(const TStringList& Options);

}  // namespace zova
