#pragma once
// TProcessPack: the request object of an analysis. An ordered list of process
// types names the analysis (family first, then method or scope, then
// refinements; later slots are markers that launchers test), and a name=value
// list carries option values when the request does not come from the options
// dialog (analysis-options files, workflows, outside-tool links).
//
// The main window makes one per action and frees it when PerformAnalysis
// returns; a workflow step keeps one for its life; the options-file reader
// fills one. Every analysis descriptor that links itself to the pack is
// told when the pack goes away (a launcher may link a frame and the run's own
// descriptor to one pack in turn). The pack owns only its settings list;
// every other reference is a non-owning link.
//
// Packs are built and used on the user-interface thread, with one exception:
// a run's descriptor may be released on its worker thread (a stopped or
// failed run) while its pack goes away on the main thread (the command has
// returned). So the list of linked descriptors lives apart from the pack, in
// a TPackLinks that the pack and every linked descriptor share, and each
// change and walk of that list, with the descriptor's own link to the pack,
// is made under its lock: the list is never walked by two threads at once
// and a descriptor never hears from a pack that is gone.
// Dispatch (PPtoDTDO, PerformAnalysis) is in perform_analysis.cpp, the
// options-file text (ToStringList, SaveToFile) in zao_file.cpp.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/analysis_kinds.h"
#include "common/string_list.h"
#include "common/zova_consts.h"

namespace zova {

class IReportsProgress;
class TAnalysisInfo;

// Completion callback of a workflow element; receives the element's output.
using TWorkflowElementFinishedCallBack = std::function<void(void* Output)>;

// What a pack and its descriptor need of the workflow element that owns the pack.
class IWorkflowElement {
 public:
  virtual ~IWorkflowElement() = default;
  virtual TWorkflowElementFinishedCallBack ElementFinishedCallback() const = 0;
};

// 0 to 3 for the four clock-stringency texts ("All clocks (do not merge clock
// rates)" .. "Fewer clocks (merge clock rates on 3 StdErrors)"), -1 for any other.
int32_t ClockStringencyLevel(const std::string& Value);
// The clock level of those texts; clUnknown for any other.
TClockLevel ClockLevelOfText(const std::string& Value);

class TProcessPack;

// The descriptors linked to one pack, shared by the pack and by each of
// them (see the note above). Pack is null once the pack is gone.
struct TPackLinks {
  // Recursive: a descriptor told in ForEachLinkedInfo may be released by
  // what it is told, on the same thread.
  std::recursive_mutex Lock;
  TProcessPack* Pack = nullptr;
  std::vector<TAnalysisInfo*> Infos;
};

class TProcessPack {
 public:
  static constexpr int32_t MaxProcessTypes = 21;
  // Longest value AddKeyValuePairSetting keeps from a line.
  static constexpr std::size_t MaxSettingValueLength = 999999;

  TProcessPack();
  // Clears WorkflowElement, tells every linked descriptor (under the links'
  // lock, so none of them goes away meanwhile) and calls FreeNotify with
  // the pack.
  ~TProcessPack();
  TProcessPack(const TProcessPack&) = delete;
  TProcessPack& operator=(const TProcessPack&) = delete;

  // ---- The request ----
  std::array<TProcessType, MaxProcessTypes> ProcessType{};  // all ppNone at creation
  int32_t NumProcessTypes = 0;

  // Stores t in the next slot (no duplicate check). A pack that already
  // holds MaxProcessTypes types refuses with an error and stays unchanged.
  void AddProcessType(TProcessType t);
  // Appends the member named Name exactly ("ppDistEst"); false, with nothing
  // added, for a text that names no member or when the pack is full. Never raises.
  bool TryAddProcessTypeFromString(const std::string& Name);
  // The number of leading slots that are not ppNone.
  int32_t Count() const;
  // t is among the first NumProcessTypes slots.
  bool HasProcessType(TProcessType t) const;
  // t is in any slot, empty ones included (true for ppNone while a slot is free).
  bool ContainsProcessType(TProcessType t) const;
  bool HasProcessTypeInSet(const TProcessTypesSet& s) const;

  // ---- Settings: option values by row caption ----
  TStringList Settings;
  // Splits Line at its first "=" (no "=": the whole line is the value of the
  // empty name) and sets that name; the value keeps at most
  // MaxSettingValueLength characters. An empty value removes the name.
  void AddKeyValuePairSetting(const std::string& Line);
  void AddKeyValuePairSetting(const std::string& Name, const std::string& Value);

  // ---- Data questions, against the active data sets ----
  bool UseSequenceData() const;
  bool UseDistanceData() const;
  bool HasNucleotideData() const;
  bool HasCodonData() const;
  // Coding data count: they can be translated.
  bool HasAminoAcidData() const;
  bool HasMultiFileData() const { return false; }
  // "coding", "protein", "nucleotide", "distances" or empty.
  std::string DataTypeString() const;
  // Always raises "ZOVA needs <DataKind> data to perform this analysis".
  [[noreturn]] void Needs(const std::string& DataKind) const;
  // The kind needs an input tree, or the settings choose a tree from a file.
  // Raises the error of PPtoDTDO for a pack it cannot map.
  bool NeedsTree() const;
  // Analyses that read branch lengths from a tree file and need no sequences.
  bool NeedsTreeFileOnly() const;

  // ---- Dispatch (perform_analysis.cpp) ----
  // The analysis kind of the pack; raises for a request it cannot map.
  TDistTreeDlgOption PPtoDTDO() const;
  // Checks the loaded data and calls the launcher of the request. Errors pass
  // to the caller, except in the session-test run, which ends the program.
  void PerformAnalysis();

  // ---- Workflows ----
  bool IsWorkflowPack = false;
  IWorkflowElement* WorkflowElement = nullptr;
  void* WorkflowNode = nullptr;  // a workflow-editor node, only carried
  // The descriptor that collected this step's options without running it.
  TAnalysisInfo* AnalysisInfo = nullptr;
  // The workflow's progress receiver, handed to the run's progress window.
  IReportsProgress* ProgressDelegate = nullptr;
  std::string TreeFileName;
  std::string CalibrationFileName;
  std::string GroupsFileName;
  // Called with the pack while it is destroyed.
  std::function<void(TProcessPack& Sender)> FreeNotify;
  // The descriptors that link this pack (TAnalysisInfo::SetMyProcessPack
  // links and unlinks through the shared list).
  const std::shared_ptr<TPackLinks>& Links() const { return FLinks; }
  bool HasLinkedInfos() const;
  // Calls Tell with each linked descriptor under the links' lock: none of
  // them is released meanwhile on another thread; one that Tell releases
  // (or unlinks) is not told again, and a descriptor linked meanwhile is not told.
  void ForEachLinkedInfo(const std::function<void(TAnalysisInfo&)>& Tell) const;
  int32_t ProcessImageIndex = -1;
  int32_t ProcessParentImageIndex = -1;
  std::string CommonName;
  bool ContainsCodingNuc = false;
  // The variant's site (1-based) in a variant-service alignment, which its
  // ancestral run opens on; -1 for none.
  int32_t QuenbySite = -1;

  void SetIsWorkflowPack(bool Value) { IsWorkflowPack = Value; }
  // A workflow pack in the prototyper run mode: launchers only collect options.
  bool IsGettingWorkflowSettings() const;

  // ---- Typed getters over Settings ----
  std::string GetCalibrationFile() const;
  TClockLevel GetClockLevel() const;
  // 0 to 3 for the clock texts, -1 otherwise.
  int32_t ClockLevel() const;
  TClockType GetClockType() const;
  // "Not Applicable" gives 0; raises for a missing or non-numeric value.
  int32_t GetBootVarReps() const;
  bool GetRateMergeOption() const { return false; }
  // 20 without the setting; raises for a non-numeric value.
  long double MaxRateRatio() const;
  // -1 unless "Branch Swap Filter" is one of None, Strong, Moderate, Weak.
  long double MLSearchFilter() const;

  // ---- Other ----
  // The default base name for saved options of this request.
  std::string ProposeFileName(const std::string& Suffix) const;
  // Diagnostic name=value lines, "TProcessPack=MyName" first.
  TStringList StateToStringList(const std::string& Comment) const;
  // Copies the request, settings and workflow data; not FreeNotify, the
  // linked descriptors, WorkflowNode, AnalysisInfo, ProgressDelegate or GroupsFileName.
  void Assign(const TProcessPack& Source);
  // The analysis-options file text of the pack (zao_file.cpp).
  TStringList ToStringList() const;
  void SaveToFile(const std::string& FileName) const;

 private:
  std::shared_ptr<TPackLinks> FLinks;
};

}  // namespace zova
