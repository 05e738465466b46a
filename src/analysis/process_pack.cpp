/*
 * Holds what one analysis is asked to do and answers questions about it: an ordered array of
 * process types, option texts looked up by caption, and links to the descriptors using it. Types
 * and settings are filled in first; the data questions and typed getters then read them afresh on
 * each call. The data questions also read the global active data sets, so their answers can change
 * when other data is loaded. The destructor and the walk over linked descriptors work under the
 * lock of the shared link object.
 */
#include "analysis/process_pack.h"

#include <fmt/format.h>

#include <algorithm>

#include "analysis/analysis_host.h"
#include "analysis/analysis_info.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/option_lines.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"

namespace zova {

TProcessPack::TProcessPack() : FLinks(std::make_shared<TPackLinks>()) { FLinks->Pack = this; }

TProcessPack::~TProcessPack() {
  // Cleared first, so whatever the calls below reach through the pack no longer finds the workflow
  // element.
  WorkflowElement = nullptr;
  {
    // A descriptor released on its worker meanwhile waits for this lock, and
    // then finds the pack gone.
    std::lock_guard<std::recursive_mutex> Guard(FLinks->Lock);
    FLinks->Pack = nullptr;
    // This walks the list itself, not a copy, so ForgetProcessPack must not change Infos; the
    // clear below empties it in one go.
    for (TAnalysisInfo* Info : FLinks->Infos) Info->ForgetProcessPack(*this);
    FLinks->Infos.clear();
  }
  // Runs after the lock is released and the list emptied, while the members still exist, so the
  // callback can read the pack but finds no linked descriptors.
  if (FreeNotify) {
    // A destructor cannot pass an error on.
    try {
      FreeNotify(*this);
    } catch (...) {
    }
  }
}

bool TProcessPack::HasLinkedInfos() const {
  std::lock_guard<std::recursive_mutex> Guard(FLinks->Lock);
  return !FLinks->Infos.empty();
}

void TProcessPack::ForEachLinkedInfo(const std::function<void(TAnalysisInfo&)>& Tell) const {
  std::lock_guard<std::recursive_mutex> Guard(FLinks->Lock);
  // Walks a copy because Tell may unlink descriptors and so change the list. With A, B and C
  // linked, if telling A releases B, the copy still holds B's old pointer; the search compares
  // only addresses, misses it in the live list and goes on to C without touching B.
  const std::vector<TAnalysisInfo*> Linked = FLinks->Infos;
  for (TAnalysisInfo* Info : Linked)
    if (std::find(FLinks->Infos.begin(), FLinks->Infos.end(), Info) != FLinks->Infos.end()) Tell(*Info);
}

// ---- The request ----

void TProcessPack::AddProcessType(TProcessType t) {
  // Tested before the write: with 21 slots the last valid index is 20, so a 22nd type must not
  // reach the array.
  if (NumProcessTypes >= MaxProcessTypes)
    throw EZovaError(fmt::format("Application Error: a process pack holds at most {} process types; {} was refused",
                                 MaxProcessTypes, ProcessTypeName(t)));
  ProcessType[static_cast<size_t>(NumProcessTypes)] = t;
  ++NumProcessTypes;
}

bool TProcessPack::TryAddProcessTypeFromString(const std::string& Name) {
  try {
    TProcessType t;
    if (!TryProcessTypeFromName(Name, t)) return false;
    AddProcessType(t);
    return HasProcessType(t);
  } catch (const std::exception&) {
    return false;
  }
}

// Scans for the first ppNone instead of using NumProcessTypes. The two differ if ppNone itself was
// appended: A, ppNone, B gives 1 here while NumProcessTypes is 3.
int32_t TProcessPack::Count() const {
  for (int32_t i = 0; i < MaxProcessTypes; ++i)
    if (ProcessType[static_cast<size_t>(i)] == ppNone) return i;
  // Every slot is filled.
  return MaxProcessTypes;
}

bool TProcessPack::HasProcessType(TProcessType t) const {
  for (int32_t i = 0; i < NumProcessTypes; ++i)
    if (ProcessType[static_cast<size_t>(i)] == t) return true;
  return false;
}

bool TProcessPack::ContainsProcessType(TProcessType t) const {
  for (TProcessType p : ProcessType)
    if (p == t) return true;
  return false;
}

bool TProcessPack::HasProcessTypeInSet(const TProcessTypesSet& s) const {
  for (int32_t i = 0; i < NumProcessTypes; ++i)
    if (s.Contains(ProcessType[static_cast<size_t>(i)])) return true;
  return false;
}

// ---- Settings ----

void TProcessPack::AddKeyValuePairSetting(const std::string& Line) {
  // Only the first "=" splits, so "Name=a=b" stores "a=b" under "Name".
  const std::size_t Eq = Line.find('=');
  std::string Name, Value;
  if (Eq == std::string::npos) {
    Value = Line;
  } else {
    Name = Line.substr(0, Eq);
    Value = Line.substr(Eq + 1);
  }
  // Only this overload cuts the value; the one taking name and value passes it on at full length.
  if (Value.size() > MaxSettingValueLength) Value.resize(MaxSettingValueLength);
  Settings.SetValue(Name, Value);
}

void TProcessPack::AddKeyValuePairSetting(const std::string& Name, const std::string& Value) {
  Settings.SetValue(Name, Value);
}

// ---- Data questions ----

bool TProcessPack::UseSequenceData() const {
  // The null test comes first, and the sequence questions below rely on it: they call
  // D_InputSeqData only after this has returned true.
  return D_InputSeqData != nullptr && HasProcessTypeInSet(ProcessTypesThatRequireSequenceAlignment());
}

bool TProcessPack::UseDistanceData() const { return D_InputDistData != nullptr; }

bool TProcessPack::HasNucleotideData() const { return UseSequenceData() && D_InputSeqData->GetIsNuc(); }

bool TProcessPack::HasCodonData() const { return HasNucleotideData() && D_InputSeqData->GetIsCoding(); }

bool TProcessPack::HasAminoAcidData() const {
  return UseSequenceData() && (D_InputSeqData->GetIsAmino() || HasCodonData());
}

// The order matters: coding data also satisfies HasAminoAcidData and HasNucleotideData, so testing
// for it later would report it as "protein" or "nucleotide".
std::string TProcessPack::DataTypeString() const {
  if (HasCodonData()) return "coding";
  if (HasAminoAcidData()) return "protein";
  if (HasNucleotideData()) return "nucleotide";
  if (UseDistanceData()) return "distances";
  return {};
}

void TProcessPack::Needs(const std::string& DataKind) const {
  throw EZovaError("ZOVA needs " + DataKind + " data to perform this analysis");
}

bool TProcessPack::NeedsTree() const {
  switch (PPtoDTDO()) {
    case dtdoMLClockTest:
    case dtdoOLSInteriorBranchTest:
    case dtdoMPInferAncSeq:
    case dtdoMLInferAncSeq:
    case dtdoMLPredictLivingSeq:
    case dtdoMPComputeUserTreeBLens:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoMLComputeUserTreeBLens:
    case dtdoVelocronML:
    case dtdoVelocronBLens:
    case dtdoVelocronLS:
    case dtdoStrell:
    case dtdoRatelinkBlens:
    case dtdoRatelinkML:
    case dtdoEpML:
    case dtdoVcdtML:
    case dtdoVcdtLS:
    case dtdoVcdtBlens:
      return true;
    default:
      break;
  }
  // Reached only for kinds that do not need a tree by themselves; either caption choosing a file
  // is then enough, compared by exact text.
  return Settings.Values("Tree to Use") == "Use tree from file" ||
         Settings.Values("Initial Tree for ML") == "Use tree from file";
}

bool TProcessPack::NeedsTreeFileOnly() const {
  return ContainsProcessType(ppVelocronBLens) || ContainsProcessType(ppRatelinkBlens) ||
         ContainsProcessType(ppVcdtBlens);
}

bool TProcessPack::IsGettingWorkflowSettings() const { return IsWorkflowPack && IsPrototyper; }

// ---- Typed getters ----

int32_t ClockStringencyLevel(const std::string& Value) {
  if (Value == "All clocks (do not merge clock rates)") return 0;
  if (Value == "Many clocks (merge clock rates on 1 StdError)") return 1;
  if (Value == "Few clocks (merge clock rates on 2 StdErrors)") return 2;
  if (Value == "Fewer clocks (merge clock rates on 3 StdErrors)") return 3;
  return -1;
}

TClockLevel ClockLevelOfText(const std::string& Value) {
  switch (ClockStringencyLevel(Value)) {
    case 0:
      return clNoStdErr;
    case 1:
      return clOneStdErr;
    case 2:
      return clTwoStdErr;
    case 3:
      return clThreeStdErr;
    default:
      return clUnknown;
  }
}

std::string TProcessPack::GetCalibrationFile() const {
  return HasOption(Settings, "Calibrations File (optional)") ? Settings.Values("Calibrations File (optional)")
                                                             : std::string();
}

// The first caption present decides, even if its text is unknown; the second is not tried then.
// "Clock Type" plays no part here, unlike in ClockLevel.
TClockLevel TProcessPack::GetClockLevel() const {
  std::string Value;
  if (HasOption(Settings, "Clock Stringency"))
    Value = Settings.Values("Clock Stringency");
  else if (HasOption(Settings, "Clock Stringency Type"))
    Value = Settings.Values("Clock Stringency Type");
  else
    return clUnknown;
  return ClockLevelOfText(Value);
}

int32_t TProcessPack::ClockLevel() const {
  std::string Value;
  if (HasOption(Settings, "Clock Type"))
    Value = Settings.Values("Clock Type");
  else if (HasOption(Settings, "Clock Stringency"))
    Value = Settings.Values("Clock Stringency");
  else if (HasOption(Settings, "Clock Stringency Type"))
    Value = Settings.Values("Clock Stringency Type");
  else
    return -1;
  // Global clocks share 0 with "All clocks (do not merge clock rates)", so the number alone does
  // not tell them apart.
  if (Value == "Global clocks") return 0;
  return ClockStringencyLevel(Value);
}

TClockType TProcessPack::GetClockType() const {
  if (!HasOption(Settings, "Clock Type")) return ctUnknown;
  const std::string Value = Settings.Values("Clock Type");
  if (Value == "Global clocks") return ctGlobal;
  if (Value.empty()) return ctLocal;
  return ctUnknown;
}

int32_t TProcessPack::GetBootVarReps() const {
  const std::string Value = Settings.Values("Bootstrap Replicates");
  if (Value == "Not Applicable") return 0;
  return StrToInt(Value);
}

long double TProcessPack::MaxRateRatio() const {
  if (!HasOption(Settings, "Max Relative Rate Ratio")) return 20.0L;
  long double Ratio = 0;
  if (!TryStrToFloat(Settings.Values("Max Relative Rate Ratio"), Ratio))
    throw EZovaError("Invalid value for Max Relative Rate Ratio. A numeric value is required");
  return Ratio;
}

long double TProcessPack::MLSearchFilter() const {
  const std::string Value = Settings.Values("Branch Swap Filter");
  if (Value == "None") return 1.000000000001L;
  if (Value == "Strong") return 0.5L;
  if (Value == "Moderate") return 0.7L;
  if (Value == "Weak") return 0.9L;
  return -1.0L;
}

// ---- Other ----

std::string TProcessPack::ProposeFileName(const std::string& Suffix) const {
  // These three kinds are tested in this order and win over the general naming, so a pack with
  // both ppVIMP and ppEpML takes the ppVIMP name. They return before the space replacement at the
  // end, and the first two ignore Suffix.
  if (HasProcessType(ppVIMP)) return ProcessTypeString(ppVIMP) + "_SNV";
  if (HasProcessType(ppFindClones)) return ProcessTypeString(ppFindClones) + "_SNV";
  if (HasProcessType(ppEpML)) return ProcessTypeString(ppEpML) + "_" + Suffix;
  std::string Result;
  const int32_t n = Count();
  if (n == 0) {
    Result = "ZOVA_result";
  } else {
    for (int32_t i = 0; i < n; ++i) {
      if (i > 0) Result += "_";
      Result += ProcessTypeString(ProcessType[static_cast<size_t>(i)]);
    }
    // Blankness is judged on the trimmed text, but Suffix is appended as given. Types reading "A
    // B" and "C" with suffix "x y" build "A B_C_x y", which the last line turns into "A_B_C_x_y".
    if (!Trim(Suffix).empty()) {
      Result += "_" + Suffix;
    } else {
      const std::string Word = HostDataTypeString();
      if (!Word.empty()) Result += "_" + Word;
    }
  }
  return ReplaceAll(Result, " ", "_");
}

TStringList TProcessPack::StateToStringList(const std::string& Comment) const {
  TStringList List;
  List.Add("TProcessPack=MyName");
  if (!Comment.empty()) List.Add("Comment=" + Comment);
  for (int32_t i = 0; i < NumProcessTypes; ++i)
    List.Add(fmt::format("ProcessType[{}]={}", i, ProcessTypeName(ProcessType[static_cast<size_t>(i)])));
  List.Add(fmt::format("ProcessImageIndex={}", ProcessImageIndex));
  List.Add(fmt::format("ProcessParentImageIndex={}", ProcessParentImageIndex));
  List.Add("CommonName=" + CommonName);
  return List;
}

void TProcessPack::Assign(const TProcessPack& Source) {
  // Without this, a self-assignment would clear the types below before copying them from itself.
  if (&Source == this) return;
  IsWorkflowPack = Source.IsWorkflowPack;
  WorkflowElement = Source.WorkflowElement;
  Settings.Assign(Source.Settings);
  TreeFileName = Source.TreeFileName;
  CalibrationFileName = Source.CalibrationFileName;
  ProcessImageIndex = Source.ProcessImageIndex;
  ProcessParentImageIndex = Source.ProcessParentImageIndex;
  CommonName = Source.CommonName;
  ContainsCodingNuc = Source.ContainsCodingNuc;
  QuenbySite = Source.QuenbySite;
  // All slots are cleared, not just the count reset: copying three types over five would otherwise
  // leave two old ones that Count and ContainsProcessType still see.
  ProcessType.fill(ppNone);
  NumProcessTypes = 0;
  for (int32_t i = 0; i < Source.NumProcessTypes; ++i) AddProcessType(Source.ProcessType[static_cast<size_t>(i)]);
}

}  // namespace zova
