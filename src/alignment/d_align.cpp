/*
 * Holds the loaded sequences in one process-wide TD_Align and aligns them with MUSCLE or ClustalW.
 * The free function AlignSequences finds that instance, which picks the aligner from the process
 * pack; the run works on copies, and its handler passes Done either the aligned rows or null with
 * an error text. What goes wrong before a run starts is thrown instead, and Done is then not
 * called. The query placement methods wait for their runs and return a list of pairs, query first
 * and reference second. Loading does nothing while an instance exists, so FreeAlignmentData must
 * come before new data.
 */
#include "alignment/d_align.h"

#include <filesystem>
#include <string_view>

#include "alignment/alignment_file_loader.h"
#include "alignment/clustal/clustalw.h"
#include "alignment/explorer_aligning.h"
#include "analysis/analysis_info.h"
#include "analysis/process_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "common/zova_thread.h"
#include "data/sequence.h"
#include "data/data_services.h"
#include "data/sequence_list.h"
#include "common/number_format.h"
#include "formats/data_file_info.h"
#include "links/muscle_link.h"
#include "platform/main_thread.h"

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
TD_Align::~TD_Align() {
  // A run still going ends without calling back into a half-gone aligner.
  if (FClustalW) FClustalW->OnTerminate = nullptr;
}

void TD_Align::SetSequences(std::unique_ptr<TSequenceList> Sequences) { FSequences = std::move(Sequences); }

void TD_Align::SetGeneticCode(const std::string& CodeTable) {
  if (FSequences) FSequences->CodeTable = CodeTable;
}

void TD_Align::AlignSequences(TProcessPack& Pack, TAlignDoneProc Done) {
  if (!FSequences) throw EZovaError(MsgLoadDataForAlignment);
  // MUSCLE is tested first, so a pack that names both aligners runs MUSCLE.
  if (Pack.HasProcessType(ppMuscle)) return MuscleAlignExecute(Pack, std::move(Done));
  if (Pack.HasProcessType(ppClustalW)) return ClustalAlignExecute(Pack, std::move(Done));
  throw EZovaError("The process pack names no aligner");
}

namespace {

// A MUSCLE link over a copy of Rows: the loaded data stay as they are until
// the caller takes the result.
std::unique_ptr<TMuscleLink> NewMuscleLink(const TProcessPack& Pack, bool IsDNA, bool Coding, const TSequenceList& Rows,
                                           const std::string& CodeTable) {
  auto link = std::make_unique<TMuscleLink>(MuscleRunsFolder());
  link->IsDNA = IsDNA;
  // Codon mode needs nucleotides: with protein data the Coding flag has no effect.
  link->IscDNA = Coding && IsDNA;
  link->IsProtein = !IsDNA;
  link->TranslateCodons = link->IscDNA;
  link->Threads = GetNoOfProcessors();
  AddMuscleUserOptions(link->Options(), Pack.Settings);
  auto copy = std::make_unique<TSequenceList>();
  copy->Assign(Rows);
  copy->CodeTable = CodeTable;
  for (const auto& s : copy->Items()) s->CodeTable = CodeTable;
  link->SetSequenceData(std::move(copy));
  return link;
}

// The aligned rows of an ended MUSCLE run, or null with Error (MUSCLE's log
// included) and the rows it dropped in Warnings.
std::unique_ptr<TSequenceList> MuscleRunResult(TZOVAThread* Sender, std::string& Error, TStringList& Warnings) {
  auto* t = dynamic_cast<TMuscleLinkThread*>(Sender);
  if (!t || !t->Link()) {
    Error = "MUSCLE application linker not initialized";
    return nullptr;
  }
  TMuscleLink& l = *t->Link();
  // Tested before IsSuccess, so a run the user stopped reports the cancel and not a failure with
  // MUSCLE's log.
  if (t->UserAborted()) {
    Error = MsgMuscleCancelled;
    return nullptr;
  }
  if (!t->IsSuccess) {
    Error = Trim(t->Messages().Text());
    const std::string log = Trim(l.RunLogText());
    if (!log.empty()) Error += "\n\nMUSCLE's log:\n" + log;
    if (Error.empty()) Error = "MUSCLE alignment failed with an unknown error";
    return nullptr;
  }
  try {
    TMuscleAlignment result = l.ReadResult();
    std::unique_ptr<TSequenceList> aligned = l.ReleaseSequences();
    // Texts are matched to sequences by position, so ReadResult must give a text for each released
    // sequence in the same order. Codon rows go back to nucleotides only after the loop, when they
    // hold their aligned amino acids.
    for (int32_t i = 0; i < aligned->Count(); ++i) (*aligned)[i]->SetSeqData(result.Texts[static_cast<size_t>(i)]);
    if (l.IscDNA) aligned->Untranslate();
    Warnings = result.Warnings;
    return aligned;
  } catch (const std::exception& e) {
    Error = UserErrorText(e);
    return nullptr;
  }
}

// Called before a run is prepared, so a missing program is thrown to the caller rather than
// reported through Done.
void RequireMuscle() {
  std::string missing;
  if (FindMuscleProgram(missing).empty()) throw EZovaError(missing);
}

}  // namespace

void TD_Align::MuscleAlignExecute(TProcessPack& Pack, TAlignDoneProc Done) {
  RequireMuscle();
  if (FSequences->Count() < 2) throw EZovaError(MsgTooFewForAlignment);
  const bool isDNA = Trim(Pack.Settings.Values("datatype")) == "snNucleotide" || FSequences->IsDNA;
  auto thread = std::make_unique<TMuscleLinkThread>(
      NewMuscleLink(Pack, isDNA, SettingIs(Pack, "containsCodingNuc", "True"), *FSequences, FSequences->CodeTable));
  // The thread deletes itself when it ends, which is why the unique_ptr releases it before Start;
  // kept, it would be deleted twice.
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [Done = std::move(Done)](TZOVAThread* Sender) {
    std::string error;
    TStringList warnings;
    std::unique_ptr<TSequenceList> aligned = MuscleRunResult(Sender, error, warnings);
    Done(std::move(aligned), error, warnings);
  };
  thread.release()->Start();
}

std::unique_ptr<TSequenceList> TD_Align::MuscleAlignAwaited(TProcessPack& Pack, bool AlignByCodons, bool IsDNA,
                                                            const TSequenceList& Rows) {
  RequireMuscle();
  // The rows come from the caller but the code table from FSequences, so data must be loaded.
  TMuscleLinkThread thread(NewMuscleLink(Pack, IsDNA, AlignByCodons, Rows, FSequences->CodeTable));
  thread.FreeOnTerminate = false;  // awaited here, then read
  thread.Start();
  thread.WaitFor();
  std::string error;
  TStringList warnings;
  std::unique_ptr<TSequenceList> aligned = MuscleRunResult(&thread, error, warnings);
  if (!aligned) throw EZovaError(error);
  return aligned;
}

// Overwrites just the settings the pack names; the rest keep what S held. A number that cannot be
// read throws, and S may then be partly changed. Coding data count as not DNA, because
// ClustalAlignExecute translates them and aligns amino acids: DataType "snNucleotide" with
// containsCodingNuc "True" gives IsDNA false, Coding true and the protein penalties.
void SetupClustalParameters(const TProcessPack& Pack, TClustalSettings& S, bool& IsDNA, bool& Coding) {
  const TStringList& v = Pack.Settings;
  auto number = [&v](const char* Name, double& Value) {
    if (v.IndexOfName(Name) < 0) return;
    const std::string text = Trim(v.Values(Name));
    if (!TryStrToFloat(text, Value)) throw EZovaError(std::string("The ClustalW setting ") + Name + " is not a number: " + text);
  };
  auto integer = [&v](const char* Name, int32_t& Value) {
    if (v.IndexOfName(Name) < 0) return;
    const std::string text = Trim(v.Values(Name));
    if (!TryStrToInt(text, Value)) throw EZovaError(std::string("The ClustalW setting ") + Name + " is not a whole number: " + text);
  };
  // A row that is present turns the flag on only for the exact text "ON"; other text turns it off,
  // while a missing row keeps it.
  auto on = [&v](const char* Name, bool& Value) {
    if (v.IndexOfName(Name) >= 0) Value = Trim(v.Values(Name)) == "ON";
  };
  Coding = SettingIs(Pack, "containsCodingNuc", "True");
  const std::string d = Trim(v.Values("DataType"));
  IsDNA = (d == "DNA" || d == "snNucleotide") && !Coding;
  if (IsDNA) {
    number("DNAPWGapOpeningPenalty", S.DNAPWGapOpenPenalty);
    number("DNAPWGapExtensionPenalty", S.DNAPWGapExtendPenalty);
    number("DNAMAGapOpeningPenalty", S.DNAGapOpenPenalty);
    number("DNAMAGapExtensionPenalty", S.DNAGapExtendPenalty);
    number("TransitionWeightNEdit", S.TransitionWeight);
    const std::string m = LowerCase(Trim(v.Values("DNAWeightMatrix")));
    if (m.rfind("clustalw", 0) == 0) S.DNAMatrix = TDNAMatrix::clustalw;
    if (m == "iub") S.DNAMatrix = TDNAMatrix::iub;
  } else {
    number("ProteinPWGapOpeningPenalty", S.ProteinPWGapOpenPenalty);
    number("ProteinPWGapExtensionPenalty", S.ProteinPWGapExtendPenalty);
    number("ProteinMAGapOpeningPenalty", S.ProteinGapOpenPenalty);
    number("ProteinMAGapExtensionPenalty", S.ProteinGapExtendPenalty);
    // An unknown matrix name keeps the current matrix.
    const std::string m = LowerCase(Trim(v.Values("ProteinWeightMatrix")));
    // The index of the name is the ordinal of the matrix, so ProteinMatrixJSONNames must follow
    // the enum's order, and its names must be in lower case to match m.
    for (size_t i = 0; i < ProteinMatrixJSONNames.size(); ++i)
      if (m == ProteinMatrixJSONNames[i]) S.ProteinMatrix = static_cast<TProteinMatrix>(i);
    on("Residue-specificPenalties", S.ResidueSpecificPenalty);
    on("HydrophillicPenalties", S.HydrophilicPenalty);
    integer("GapSeperationDistance", S.GapSeparationDistance);
    on("EndGapSeperation", S.EndGapSeparation);
  }
  on("UseNegativeMatrix", S.UseNegativeMatrix);
  integer("DelayDivergentCutoff", S.DivergentCutoff);
  // The sense is turned round: "0" for keeping gaps sets ResetGaps, and other text clears it.
  if (v.IndexOfName("KeepPredefinedGaps") >= 0) S.ResetGaps = Trim(v.Values("KeepPredefinedGaps")) == "0";
  if (v.IndexOfName("GuideTree") >= 0) S.GuideTreeFile = Trim(v.Values("GuideTree"));
}

void TD_Align::ClustalAlignExecute(TProcessPack& Pack, TAlignDoneProc Done) {
  if (FSequences->Count() < 2) throw EZovaError(MsgTooFewForAlignment);
  auto clustal = std::make_unique<TClustalW>();
  // Otherwise the settings of this pack would replace the user's saved ones when the component is
  // destroyed.
  clustal->SaveOnDestroy = false;
  bool isDNA = true, coding = false;
  SetupClustalParameters(Pack, clustal->Settings(), isDNA, coding);
  // The nucleotides as given, for codon runs to go back to.
  auto originals = std::make_shared<TSequenceList>();
  // Held by a shared_ptr because the handler below lives in a std::function, whose captures must
  // be copyable.
  originals->Assign(*FSequences);
  originals->IsDNA = FSequences->IsDNA;
  const bool translate = coding && originals->IsDNA;
  const std::string table = Trim(Pack.Settings.Values("GeneticCodeTable"));
  originals->CodeTable = table.empty() ? FSequences->CodeTable : table;
  TSequenceList rowsList;
  TSequenceList* rows = &rowsList;
  rows->Assign(*originals);
  rows->IsDNA = originals->IsDNA;
  rows->CodeTable = originals->CodeTable;
  if (translate) rows->Translate();
  std::vector<std::string> texts, names;
  for (int32_t i = 0; i < rows->Count(); ++i) {
    texts.push_back((*rows)[i]->GetSeqData());
    names.push_back((*rows)[i]->SeqName);
  }
  clustal->SetSequences(texts);
  clustal->SetSeqNames(names);
  clustal->SetIsDNA(isDNA && !translate);
  TClustalW* raw = clustal.get();
  FClustalW = std::move(clustal);
  raw->OnTerminate = [this, originals, translate, Done = std::move(Done)](TCustomClustalW* C) {
    // The component is still on the stack: it goes after this handler, and
    // the loaded data may go with Done.
    std::shared_ptr<TClustalW> keep(FClustalW.release());
    // The queued lambda does nothing; its captured pointer keeps the component alive until the
    // main thread has run it. From here on the handler leaves the TD_Align alone, as Done may free
    // it.
    MainThread().Queue([keep] {});
    TStringList none;
    if (!C->Succeeded()) {
      const std::string why = C->ErrorMessage().empty() ? std::string("ClustalW alignment cancelled") : C->ErrorMessage();
      return Done(nullptr, why, none);
    }
    auto aligned = std::make_unique<TSequenceList>();
    aligned->Assign(*originals);
    aligned->IsDNA = originals->IsDNA;
    aligned->CodeTable = originals->CodeTable;
    // Translated once more, so the aligned amino acid rows replace the same sequences they came
    // from, by position; Untranslate then brings back the nucleotides.
    if (translate) aligned->Translate();
    for (int32_t i = 0; i < aligned->Count(); ++i)
      (*aligned)[i]->SetSeqData(C->Sequences()[static_cast<size_t>(i)]);
    if (translate) aligned->Untranslate();
    Done(std::move(aligned), "", none);
  };
  if (!raw->Align()) {
    // A refused run raises no OnTerminate, so the reason is thrown instead of reaching Done. It is
    // copied first because the reset destroys raw.
    const std::string why = raw->ErrorMessage();
    FClustalW.reset();
    throw EZovaError(why);
  }
}

// ---- Query placement ----

namespace {

std::unique_ptr<TSequence> NamedSequence(const std::string& Name, const std::string& Text) {
  auto s = std::make_unique<TSequence>();
  s->SeqName = Name;
  s->SetSeqData(Text);
  return s;
}

void ShowStatus(const TStrellAnalysisInfo& Info, const std::string& Text) {
  if (IRuntimeProgress* p = Info.GetARP()) p->UpdateRunStatusInfo("status", Text);
}

}  // namespace

// One run over the loaded rows and the query gives a shared alignment, which is then dealt out in
// pairs. Reference i lands at 2i+1 with a copy of the query at 2i: two references give query,
// first, query, second. The query copies are the same text, with gaps made by the whole set.
std::unique_ptr<TSequenceList> TD_Align::MuscleAlignProfileExecute(TProcessPack& Pack, bool AlignByCodons, bool IsDNA,
                                                                   TStrellAnalysisInfo& StrellInfo) {
  if (!FSequences || FSequences->Count() < 1) throw EZovaError(MsgLoadDataForAlignment);
  ShowStatus(StrellInfo, "Waiting for MUSCLE to perform profile alignment");
  TSequenceList rows;
  rows.Assign(*FSequences);
  // Added last, so its row in the result is number n; this needs a result in input order with no
  // row missing.
  rows.Add(NamedSequence(StrellInfo.StrellTargetName, StrellInfo.StrellTargetSequence));
  std::unique_ptr<TSequenceList> aligned = MuscleAlignAwaited(Pack, AlignByCodons, IsDNA, rows);
  ShowStatus(StrellInfo, "Reading profile alignment");
  const int32_t n = FSequences->Count();
  auto pairs = std::make_unique<TSequenceList>();
  pairs->IsDNA = IsDNA;
  const TSequence& query = *(*aligned)[n];
  for (int32_t i = 0; i < n; ++i) {
    pairs->Add(NamedSequence(query.SeqName, query.GetSeqData()));
    pairs->Add(NamedSequence((*aligned)[i]->SeqName, (*aligned)[i]->GetSeqData()));
  }
  return pairs;
}

// Runs MUSCLE once per reference, so the gaps in a pair come from those two rows alone, and the
// query's text can differ from pair to pair. The list has the same layout as that of the profile
// method. The caller is blocked for as many runs as there are references.
std::unique_ptr<TSequenceList> TD_Align::MuscleAlignPairwiseExecute(TProcessPack& Pack, bool AlignByCodons, bool IsDNA,
                                                                    TStrellAnalysisInfo& StrellInfo) {
  if (!FSequences || FSequences->Count() < 1) throw EZovaError(MsgLoadDataForAlignment);
  ShowStatus(StrellInfo, "Performing pairwise alignments using MUSCLE");
  auto pairs = std::make_unique<TSequenceList>();
  pairs->IsDNA = IsDNA;
  for (int32_t i = 0; i < FSequences->Count(); ++i) {
    TSequenceList rows;
    // The query goes first, so rows 0 and 1 of the result are already in pair order.
    rows.Add(NamedSequence(StrellInfo.StrellTargetName, StrellInfo.StrellTargetSequence));
    rows.Add(NamedSequence((*FSequences)[i]->SeqName, (*FSequences)[i]->GetSeqData()));
    std::unique_ptr<TSequenceList> aligned = MuscleAlignAwaited(Pack, AlignByCodons, IsDNA, rows);
    for (int32_t k = 0; k < 2; ++k) pairs->Add(NamedSequence((*aligned)[k]->SeqName, (*aligned)[k]->GetSeqData()));
  }
  ShowStatus(StrellInfo, " ");
  return pairs;
}

// Aligns the query with the references one pair after the other, reusing one component. Messages
// and the progress window are off, as failures are thrown with the reference's name; the first one
// ends the call, and the pairs made so far are lost.
std::unique_ptr<TSequenceList> TD_Align::ClustalWAlignPairwiseExecute(TStrellAnalysisInfo& StrellInfo) {
  if (!FSequences || FSequences->Count() < 1) throw EZovaError(MsgLoadDataForAlignment);
  const bool isDNA = FSequences->IsDNA;
  TClustalW clustal;
  clustal.SaveOnDestroy = false;
  clustal.ShowErrors = false;
  clustal.SetShowProgress(false);
  if (const TProcessPack* pack = StrellInfo.GetMyProcessPack()) {
    // The pack's aligner rows, read for the data's own kind: the query and
    // the references are aligned as they are, never as codons.
    TProcessPack rows;
    // A copy takes the two overrides, so the caller's pack stays as it was. With containsCodingNuc
    // "False" the data's kind alone decides which penalties are read.
    rows.Settings.Assign(pack->Settings);
    rows.Settings.SetValue("DataType", isDNA ? "DNA" : "Protein");
    rows.Settings.SetValue("containsCodingNuc", "False");
    bool dna = isDNA, coding = false;
    SetupClustalParameters(rows, clustal.Settings(), dna, coding);
  }
  auto pairs = std::make_unique<TSequenceList>();
  pairs->IsDNA = isDNA;
  for (int32_t i = 0; i < FSequences->Count(); ++i) {
    const TSequence& reference = *(*FSequences)[i];
    ShowStatus(StrellInfo, "ClustalW aligning pair: " + std::to_string(i + 1));
    clustal.SetSequences({StrellInfo.StrellTargetSequence, reference.GetSeqData()});
    clustal.SetSeqNames({StrellInfo.StrellTargetName, reference.SeqName});
    clustal.SetIsDNA(isDNA);
    const std::string what = "ClustalW could not align the query with " + reference.SeqName;
    if (!clustal.Align()) throw EZovaError(what + ": " + clustal.ErrorMessage());
    // Align returns while the worker runs, so the result may be read only after this wait.
    clustal.WaitFor();
    if (!clustal.Succeeded())
      throw EZovaError(what + ": " +
                       (clustal.ErrorMessage().empty() ? std::string("the run was cancelled") : clustal.ErrorMessage()));
    pairs->Add(NamedSequence(StrellInfo.StrellTargetName, clustal.Sequences()[0]));
    pairs->Add(NamedSequence(reference.SeqName, clustal.Sequences()[1]));
  }
  return pairs;
}

TD_Align* D_Align() { return AlignInstance().get(); }

// Loaded data are not replaced: with an instance in place, the list passed in is simply destroyed.
// Otherwise its ownership moves to the new aligner.
void LoadAlignmentDataFromSequences(std::unique_ptr<TSequenceList> Sequences) {
  if (AlignInstance()) return;
  auto a = std::make_unique<TD_Align>();
  a->SetSequences(std::move(Sequences));
  AlignInstance() = std::move(a);
}

// Data already loaded win here too, before the file name is looked at.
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
  // The extension alone decides: these two go to TZovaAlignmentFileLoader, and a file with another
  // extension is taken as FASTA.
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

// Marks the loaded data as coding when the pack says so, then wraps Done. Outside a workflow the
// data are freed once Done has returned, so the caller must take what it needs there; when the run
// cannot start, the exception leaves them loaded.
void AlignSequences(TProcessPack& Pack, TAlignDoneProc Done) {
  TD_Align* a = D_Align();
  if (!a) throw EZovaError(MsgLoadDataForAlignment);
  if (SettingIs(Pack, "containsCodingNuc", "True") && a->Sequences()) a->Sequences()->IsProteinCoding = true;
  // Read now, because the handler may run after Pack is gone.
  const bool workflow = Pack.IsWorkflowPack;
  a->AlignSequences(Pack, [workflow, Done = std::move(Done)](std::unique_ptr<TSequenceList> Aligned,
                                                             const std::string& Error, const TStringList& Warnings) {
    if (Done) Done(std::move(Aligned), Error, Warnings);
    if (!workflow) FreeAlignmentData();
  });
}

// Turns rows of the options grid into command options and skips those not set: a "Gap Open" of
// -2.9 becomes "-gapopen=-2.9". Both ways of running MUSCLE get them through NewMuscleLink.
void AddMuscleUserOptions(TStringList& Options, const TStringList& Settings) {
  static const std::pair<const char*, const char*> rows[] = {
      {"Gap Open", "-gapopen"},
      {"Gap Extend", "-gapextend"},
      {"Max Memory in MB", "-maxmb"},
      {"Max Iterations", "-maxiters"},
      {"Clustering Method (Iteration 1,2)", "-cluster1"},
      {"Clustering Method (Other Iterations)", "-cluster2"},
      // The options grid names these two rows so.
      {"Cluster Method (Iterations 1,2)", "-cluster1"},
      {"Cluster Method (Other Iterations)", "-cluster2"},
      {"Min Diag Length (lambda)", "-diaglength"},
      {"Hydrophobicity Multiplier", "-hydrofactor"}};
  for (const auto& [row, flag] : rows) {
    if (Settings.IndexOfName(row) < 0) continue;
    std::string value = Settings.Values(row);
    // The grid names the clustering methods for people; MUSCLE 3 takes only
    // its own words and stops at "Neighbor Joining".
    if (std::string_view(flag).starts_with("-cluster")) value = MuscleClusterMethodValue(value);
    Options.Add(std::string(flag) + "=" + value);
  }
}

// Both the grid's words and MUSCLE's own are accepted: "Neighbor Joining" gives "neighborjoining",
// as does "neighborjoining" itself. Unknown text is passed on trimmed, for MUSCLE to judge.
std::string MuscleClusterMethodValue(const std::string& GridText) {
  static const std::pair<const char*, const char*> methods[] = {
      {"UPGMA", "upgma"}, {"UPGMB", "upgmb"}, {"Neighbor Joining", "neighborjoining"}};
  const std::string text = Trim(GridText);
  for (const auto& [shown, own] : methods)
    if (SameText(text, shown) || SameText(text, own)) return own;
  return text;
}

// The MUSCLE counterpart of GetSettingsAsJSON. "-gapopen=-2.9" becomes the member gapopen with the
// text "-2.9": values stay strings, one leading dash is removed, -log is left out, and a repeated
// name keeps its last value.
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
