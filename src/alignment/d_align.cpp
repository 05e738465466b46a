#include "alignment/d_align.h"

#include <filesystem>

#include "alignment/alignment_file_loader.h"
#include "alignment/explorer_aligning.h"
#include "analysis/process_pack.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "common/zova_thread.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "formats/data_file_info.h"
#include "links/muscle_link.h"

namespace zova {

namespace {

std::unique_ptr<TD_Align>& AlignInstance() {
  static std::unique_ptr<TD_Align> instance;
  return instance;
}

bool SettingIs(const TProcessPack& Pack, const std::string& Name, const std::string& Value) {
  return SameText(Trim(Pack.Settings.Values(Name)), Value);
}

}  // namespace

TD_Align::TD_Align() = default;
TD_Align::~TD_Align() = default;

void TD_Align::SetSequences(std::unique_ptr<TSequenceList> Sequences) { FSequences = std::move(Sequences); }

void TD_Align::SetGeneticCode(const std::string& CodeTable) {
  if (FSequences) FSequences->CodeTable = CodeTable;
}

void TD_Align::AlignSequences(TProcessPack& Pack, TAlignDoneProc Done) {
  if (!FSequences) throw EZovaError(MsgLoadDataForAlignment);
  if (Pack.HasProcessType(ppMuscle)) return MuscleAlignExecute(Pack, std::move(Done));
  if (Pack.HasProcessType(ppClustalW))
    throw EZovaError("Aligning with ClustalW outside the Alignment Explorer is not available in this version");
  throw EZovaError("The process pack names no aligner");
}

void TD_Align::MuscleAlignExecute(TProcessPack& Pack, TAlignDoneProc Done) {
  std::string missing;
  if (FindMuscleProgram(missing).empty()) throw EZovaError(missing);
  if (FSequences->Count() < 2) throw EZovaError(MsgTooFewForAlignment);
  const bool coding = SettingIs(Pack, "containsCodingNuc", "True");
  auto link = std::make_unique<TMuscleLink>(MuscleRunsFolder());
  link->IsDNA = Trim(Pack.Settings.Values("datatype")) == "snNucleotide" || FSequences->IsDNA;
  link->IscDNA = coding && link->IsDNA;
  link->IsProtein = !link->IsDNA;
  link->TranslateCodons = link->IscDNA;
  link->Threads = GetNoOfProcessors();
  AddMuscleUserOptions(link->Options(), Pack.Settings);
  // The link aligns its own copy: the loaded data stay as they are until
  // the caller takes the result.
  auto copy = std::make_unique<TSequenceList>();
  copy->Assign(*FSequences);
  copy->CodeTable = FSequences->CodeTable;
  for (const auto& s : copy->Items()) s->CodeTable = FSequences->CodeTable;
  link->SetSequenceData(std::move(copy));
  auto thread = std::make_unique<TMuscleLinkThread>(std::move(link));
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [Done = std::move(Done)](TZOVAThread* Sender) {
    auto* t = dynamic_cast<TMuscleLinkThread*>(Sender);
    TStringList warnings;
    if (!t || !t->Link()) return Done(nullptr, "MUSCLE application linker not initialized", warnings);
    TMuscleLink& l = *t->Link();
    if (t->UserAborted()) return Done(nullptr, MsgMuscleCancelled, warnings);
    if (!t->IsSuccess) {
      std::string error = Trim(t->Messages().Text());
      const std::string log = Trim(l.RunLogText());
      if (!log.empty()) error += "\n\nMUSCLE's log:\n" + log;
      return Done(nullptr, error.empty() ? std::string("MUSCLE alignment failed with an unknown error") : error,
                  warnings);
    }
    std::unique_ptr<TSequenceList> aligned;
    std::string error;
    try {
      TMuscleAlignment result = l.ReadResult();
      aligned = l.ReleaseSequences();
      for (int32_t i = 0; i < aligned->Count(); ++i) (*aligned)[i]->SetSeqData(result.Texts[static_cast<size_t>(i)]);
      if (l.IscDNA) aligned->Untranslate();
      warnings = result.Warnings;
    } catch (const std::exception& e) {
      aligned.reset();
      error = e.what();
    }
    Done(std::move(aligned), error, warnings);
  };
  thread.release()->Start();
}

std::unique_ptr<TSequenceList> TD_Align::MuscleAlignProfileExecute() { throw EZovaError(MsgStrellNotAvailable); }
std::unique_ptr<TSequenceList> TD_Align::MuscleAlignPairwiseExecute() { throw EZovaError(MsgStrellNotAvailable); }
std::unique_ptr<TSequenceList> TD_Align::ClustalWAlignPairwiseExecute() { throw EZovaError(MsgStrellNotAvailable); }

TD_Align* D_Align() { return AlignInstance().get(); }

void LoadAlignmentDataFromSequences(std::unique_ptr<TSequenceList> Sequences) {
  if (AlignInstance()) return;
  auto a = std::make_unique<TD_Align>();
  a->SetSequences(std::move(Sequences));
  AlignInstance() = std::move(a);
}

void LoadAlignmentDataFromFile(const std::string& FileName, TSnTokenCode DataType) {
  if (AlignInstance()) return;
  const std::string ext = ExtractFileExt(FileName);
  if (SameText(ext, ".zas") || SameText(ext, ".zasx"))
    throw EZovaError("PROGRAMING ERROR: This function should not be used to re-load an Alignment Session file");
  TDataFileInfo info(FileName);
  info.SetDataType(DataType == snProtein ? snProtein : snNucleotide);
  info.SetGapSymbol('-');
  info.SetMissingBaseSymbol('?');
  info.SetIdenticalBaseSymbol('.');
  std::unique_ptr<TAlignmentFileLoader> loader;
  if (SameText(ext, ".zov") || SameText(ext, ".zova"))
    loader = std::make_unique<TZovaAlignmentFileLoader>(FileName, false);
  else
    loader = std::make_unique<TFastaAlignmentLoader>(FileName, info, false);
  // Raised, not shown: the caller reports.
  loader->SetIsConcatenatingFiles(true);
  if (!loader->LoadFile()) throw EZovaError("Failed to read " + ExtractFileName(FileName));
  LoadAlignmentDataFromSequences(loader->CloneSequenceList());
}

void FreeAlignmentData() { AlignInstance().reset(); }

void AlignSequences(TProcessPack& Pack, TAlignDoneProc Done) {
  TD_Align* a = D_Align();
  if (!a) throw EZovaError(MsgLoadDataForAlignment);
  if (SettingIs(Pack, "containsCodingNuc", "True") && a->Sequences()) a->Sequences()->IsProteinCoding = true;
  const bool workflow = Pack.IsWorkflowPack;
  a->AlignSequences(Pack, [workflow, Done = std::move(Done)](std::unique_ptr<TSequenceList> Aligned,
                                                             const std::string& Error, const TStringList& Warnings) {
    if (Done) Done(std::move(Aligned), Error, Warnings);
    if (!workflow) FreeAlignmentData();
  });
}

void AddMuscleUserOptions(TStringList& Options, const TStringList& Settings) {
  static const std::pair<const char*, const char*> rows[] = {
      {"Gap Open", "-gapopen"},
      {"Gap Extend", "-gapextend"},
      {"Max Memory in MB", "-maxmb"},
      {"Max Iterations", "-maxiters"},
      {"Clustering Method (Iteration 1,2)", "-cluster1"},
      {"Clustering Method (Other Iterations)", "-cluster2"},
      {"Min Diag Length (lambda)", "-diaglength"},
      {"Hydrophobicity Multiplier", "-hydrofactor"}};
  for (const auto& [row, flag] : rows)
    if (Settings.IndexOfName(row) >= 0) Options.Add(std::string(flag) + "=" + Settings.Values(row));
}

nlohmann::ordered_json MuscleOptionsToJSON(const TStringList& Options) {
  nlohmann::ordered_json json;
  json["Analysis"] = "Sequence Alignment";
  json["Statistical Method"] = "MUSCLE";
  for (int32_t i = 0; i < Options.Count(); ++i) {
    std::string name = Trim(Options.Names(i));
    if (SameText(name, "-log")) continue;
    if (!name.empty() && name[0] == '-') name.erase(0, 1);
    json[name] = Trim(Options.ValueFromIndex(i));
  }
  return json;
}

}  // namespace zova
