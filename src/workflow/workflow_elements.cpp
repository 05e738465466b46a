/*
 * Does the work of each kind of workflow step: reading an input file, running an analysis on it,
 * and writing or showing the result. Input steps replace the program-wide active data
 * (D_InputSeqData, D_InputDistData, D_Align()), and the calculations after them work on whatever
 * is active, so a load has to be complete before the next step starts. Analyses end through a
 * callback, while most other steps finish inside PerformOperation. A calculation's results pass on
 * as its analysis descriptor, which later steps get through FindInputElements, and a tree passes
 * on as a temporary Newick file. Steps fail by throwing, by returning false or, once an analysis
 * is under way, through OnElementFailed.
 */
#include "workflow/workflow_elements.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>

#include "alignment/d_align.h"
#include "analysis/analysis_info.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "data/data_services.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "formats/input_options_prompt.h"
#include "formats/install_seq_data.h"
#include "platform/dialogs.h"
#include "table_writer/excel_write.h"
#include "platform/main_thread.h"
#include "formats/open_data_file.h"
#include "launch/dist_command_finalize.h"
#include "trees/tree_list.h"
#include "workflow/workflow_display.h"

namespace zova {

namespace {

// Answers the data-type question of a reader with the workflow's data type,
// so that every file of a run is read alike and nobody is asked per file.
class TWorkflowDataPrompt final : public IInputOptionsPrompt {
 public:
  explicit TWorkflowDataPrompt(TSnTokenCode DataType) : FDataType(DataType) {}
  // Returns true as a confirmed dialog would. AllowDistance is ignored because the workflow's type
  // was settled beforehand. Only a distance run also fixes the layout of the matrix; for sequences
  // DataFormat is left as the reader set it.
  bool PromptInputDataOptions(TInputDataOptions& Options, bool /*AllowDistance*/) override {
    Options.DataType = FDataType;
    if (FDataType == snDistance) Options.DataFormat = snLowerMatrix;
    return true;
  }

 private:
  TSnTokenCode FDataType;
};

// Answers the reader's protein-coding question with the workflow's coding
// flag; every other dialog goes to the installed dialogs.
class TWorkflowDataDialogs final : public IUserDialogs {
 public:
  // Installs itself while it is being built and keeps the handler it displaced, which the
  // destructor puts back. Such objects must therefore end in the reverse order of their creation,
  // as locals do. Copying is barred because a second destructor would restore the handler again.
  explicit TWorkflowDataDialogs(bool IsCoding) : FIsCoding(IsCoding), FPrevious(SetDialogs(this)) {}
  ~TWorkflowDataDialogs() override { SetDialogs(FPrevious); }
  TWorkflowDataDialogs(const TWorkflowDataDialogs&) = delete;
  TWorkflowDataDialogs& operator=(const TWorkflowDataDialogs&) = delete;
  void ShowMessage(const std::string& Msg, const std::string& Caption) override { Next().ShowMessage(Msg, Caption); }
  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx,
                          const std::string& Caption) override {
    // The question is recognised by its exact text, so the reader has to ask it with this same
    // constant. Any other wording is passed on and reaches the user in the middle of a run.
    if (Msg == ProteinCodingQuestion) return FIsCoding ? mrYes : mrNo;
    return Next().MessageDlg(Msg, DlgType, Buttons, HelpCtx, Caption);
  }
  TModalResult MessageDlgCheck(const TCheckDialogRequest& Request, bool& CheckState) override {
    return Next().MessageDlgCheck(Request, CheckState);
  }
  TModalResult ChooseItem(const TChoiceRequest& Request, int32_t& ItemIndex) override {
    return Next().ChooseItem(Request, ItemIndex);
  }
  void ShowHelpContext(int32_t HelpContext) override { Next().ShowHelpContext(HelpContext); }
  void ShowContextSensitiveHelp(const std::string& Keyword) override { Next().ShowContextSensitiveHelp(Keyword); }
  TModalResult QuestionDlg(const std::string& Caption, const std::string& Msg, TMsgDlgType DlgType,
                           const std::vector<TQuestionButton>& Buttons, int32_t HelpCtx) override {
    return Next().QuestionDlg(Caption, Msg, DlgType, Buttons, HelpCtx);
  }

 private:
  IUserDialogs& Next() {
    if (FPrevious) return *FPrevious;
    // None was installed: the fallback that Dialogs() gives without us.
    SetDialogs(nullptr);
    // Has to be fetched while nothing is installed: with this object in place Dialogs() would hand
    // it back, and the forwarded call would return here without end. The line after it reinstalls
    // this object so that later questions of the same read are still answered.
    IUserDialogs& Fallback = Dialogs();
    SetDialogs(this);
    return Fallback;
  }
  bool FIsCoding;
  IUserDialogs* FPrevious;
};

// A distance step hands its descriptor over with the matrix; any other
// descriptor stays the analysis's (see the header).
bool HandsOverDescriptor(const TAnalysisInfo* Info) {
  // True means that the receiver owns the descriptor and must delete it. ElementFinishedCallback
  // then keeps it in FOwnedInfo, and the callback deletes it when the step is already gone. A null
  // descriptor, or one without results, gives false.
  return Info && dynamic_cast<TDistCommandResultsWrapper*>(Info->WorkflowResults.get()) != nullptr;
}

bool FileExistsNow(const std::string& Name) { return !Name.empty() && RegularFileExists(Name); }

// A blank value and the text "Not Applicable" both count as a setting that was not made, which
// lets ApplyDataSettings go on to the next setting name.
bool IsUsable(const std::string& Value) { return !Trim(Value).empty() && Value != "Not Applicable"; }

std::string Stem(const std::string& File) { return std::filesystem::path(File).stem().string(); }

// The sequences of a FASTA file as they stand: an aligner's input need not
// be aligned, so rows of any length are taken.
std::unique_ptr<TSequenceList> ReadUnalignedFasta(const std::string& FileName, bool IsDNA) {
  // Opened as binary, so line ends arrive unchanged and the '\r' of a Windows file is cut off by
  // hand on every platform.
  std::ifstream In(FileName, std::ios::binary);
  if (!In) throw EFileError("input alignment file not found: " + FileName);
  auto List = std::make_unique<TSequenceList>();
  List->IsDNA = IsDNA;
  std::unique_ptr<TSequence> Current;
  std::string Line, Text;
  // Stores the sequence collected so far. A sequence is known to be complete only when the next
  // ">" line or the end of the file arrives, hence the extra call after the loop, without which
  // the last one would be lost. For the lines ">A", "AC", "G T", ">B", "TT" the list gets A with
  // "ACGT" and B with "TT".
  auto Flush = [&] {
    if (!Current) return;
    Current->SetSeqData(Text);
    List->Add(std::move(Current));
    Text.clear();
  };
  for (int32_t LineNo = 1; std::getline(In, Line); ++LineNo) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Trim(Line).empty()) continue;
    if (Line[0] == '>') {
      Flush();
      Current = std::make_unique<TSequence>();
      Current->SeqName = Trim(Line.substr(1));
    } else if (!Current) {
      throw EZovaError(fmt::format("{} line {}: a sequence must follow a \">\" name line", FileName, LineNo));
    } else {
      for (char c : Line)
        if (!std::isspace(static_cast<unsigned char>(c))) Text += c;
    }
  }
  Flush();
  // Reached by an empty file or one with blank lines only; text ahead of the first name has
  // already thrown in the loop.
  if (List->Count() == 0) throw EZovaError("no sequences found in " + FileName);
  return List;
}

// A step that makes its own file (the aligned rows, the estimated distances)
// and opens it as the active data names the data after the file the run
// read: the temporary file is gone with the step, and its name would title
// the main window and every result window made from the data after it.
void NameActiveDataAfter(const std::string& Source, const std::string& Description, TSnTokenCode DataType) {
  if (Source.empty()) return;
  // There are no active sequences after a distance step, which frees them before it opens its
  // matrix, so only the host is told the name then.
  if (D_InputSeqData) D_InputSeqData->SetDataFileName(Source);
  IDataFileOpenerHost& Host = DataFileOpenerHost();
  Host.SetActiveDataFileName(Source);
  Host.UpdateMainWindow(Source, std::filesystem::path(Source).stem().string(), Description, DataType);
}

bool IsFastaName(const std::string& File) {
  // Case does not matter: "Genes.FASTA" counts as FASTA and is read by ReadUnalignedFasta. A file
  // with another extension goes through LoadAlignmentDataFromFile.
  const std::string Ext = LowerCase(std::filesystem::path(File).extension().string());
  return Ext == ".fas" || Ext == ".fasta" || Ext == ".fst" || Ext == ".fsta" || Ext == ".fa";
}

}  // namespace

// Creates an empty file and returns its path. The file stays in place to hold the name, and the
// caller owns it: the elements here overwrite it and remove it either right after use or in their
// destructors.
std::string NewWorkflowTempFile(const std::string& Prefix, const std::string& Extension) {
  static std::atomic<uint32_t> Counter{0};
  std::error_code Ignored;
  const std::filesystem::path Dir = std::filesystem::temp_directory_path(Ignored);
  std::random_device Random;
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    // The random part separates processes and the counter separates calls within one process. The
    // counter is cut to 16 bits to keep it at four digits, so 65535 is followed by 0. With the
    // random value 0x0a1b2c3d and the counter at 5, the prefix "ZOVA_workflow_" gives
    // "ZOVA_workflow_0a1b2c3d0005.nwk".
    const std::string Name = fmt::format("{}{:08x}{:04x}{}", Prefix, Random(), Counter.fetch_add(1) & 0xffffu, Extension);
    const std::string Path = (Dir / Name).string();
    // "x": created only when no file has that name, so two runs never share one.
    if (std::FILE* F = std::fopen(Path.c_str(), "wx")) {
      std::fclose(F);
      return Path;
    }
  }
  // A name that is taken and a folder that cannot be written to look alike to fopen, so both use
  // up attempts, and an unusable folder ends here after 100 of them.
  throw EFileError("could not create a temporary file in " + Dir.string());
}

// Gives each input file of an iterated run its own output name, so that one tree does not
// overwrite another. Base "/out/tree.txt" with input "/in/geneA.fas" gives "/out/tree_geneA.nwk";
// the base's own extension is dropped. Without iteration, or with an empty base, the base comes
// back unchanged.
std::string IterationOutputName(const std::string& Base, const std::string& InputFile, bool Iterated) {
  if (Base.empty() || !Iterated) return Base;
  const std::filesystem::path B(Base);
  return (B.parent_path() / (B.stem().string() + "_" + Stem(InputFile) + ".nwk")).string();
}

// ---- TWorkflowElement ----

TWorkflowElement::TWorkflowElement(std::string AName) : Name(std::move(AName)) {}

// Marks the element as gone before anything else. Finished callbacks and queued notices hold only
// a weak reference to this flag and test it before they touch the element, since an analysis can
// end after its workflow was freed.
TWorkflowElement::~TWorkflowElement() {
  *FAlive = false;
  // Its windows outlive the workflow (the next run frees it): they must not
  // tell a gone step that they close.
  for (IResultForm* Form : FResultsForms)
    if (auto* Observed = dynamic_cast<IObservedForm*>(Form)) Observed->RemoveFormObserver(this);
}

void TWorkflowElement::ElementFinishedCallback(TAnalysisInfo* /*Sender*/) { throw EZovaError("not implemented"); }

// Runs when the last copy of the finished callback is destroyed, because after StartAnalysis
// returns only those copies hold the token. If the callback was called at least once, nothing more
// is reported.
TWorkflowElement::TRunToken::~TRunToken() {
  if (!Invoked && OnAbandoned) OnAbandoned();
}

// Builds the function that an analysis calls with its descriptor when it ends. It has to be
// fetched while StartAnalysis is running, as the member refers to the token only weakly: the lock
// makes the callback a holder of it. Fetched later, the callback would have no token, and a run
// dropped without an answer would go unnoticed. Exceptions stop inside the callback and become
// OnElementFailed, so they do not travel into the analysis code.
TWorkflowElementFinishedCallBack TWorkflowElement::ElementFinishedCallback() const {
  auto* Self = const_cast<TWorkflowElement*>(this);
  std::shared_ptr<TRunToken> Token = FRunToken.lock();
  std::weak_ptr<bool> Alive = FAlive;
  return [Self, Token, Alive](void* Output) {
    // Set before any work, so that a callback that fails is reported once, as that failure, and
    // not a second time as an abandoned run.
    if (Token) Token->Invoked = true;
    // The workflow (and this element) may be gone before the analysis ends.
    if (const auto A = Alive.lock(); !A || !*A) {
      auto* Info = static_cast<TAnalysisInfo*>(Output);
      // With the step gone nobody else would take a handed-over descriptor, so it is freed here.
      // Any other descriptor still belongs to its analysis and must be left alone.
      if (HandsOverDescriptor(Info)) delete Info;
      return;
    }
    try {
      Self->ElementFinishedCallback(static_cast<TAnalysisInfo*>(Output));
    } catch (const std::exception& E) {
      Self->IsSuccess = false;
      Self->ErrorMessage = UserErrorText(E);
      if (Self->OnElementFailed) Self->OnElementFailed(*Self, UserErrorText(E));
    }
  };
}

bool TWorkflowElement::DisplayData() {
  if (!HasDisplayData()) return false;
  for (IResultForm* Form : FResultsForms)
    if (Form && Form->IsStillOpen()) Form->BringUp();
  return true;
}

bool TWorkflowElement::HasDisplayData() {
  CheckResultsForms();
  return !FResultsForms.empty();
}

// A form is listed once however often it is added, and null is ignored. Forms that can be observed
// also report to this element, which is why the destructor has to sign off from them.
void TWorkflowElement::AddResultForm(IResultForm* Form) {
  if (!Form) return;
  if (std::find(FResultsForms.begin(), FResultsForms.end(), Form) == FResultsForms.end()) FResultsForms.push_back(Form);
  if (auto* Observed = dynamic_cast<IObservedForm*>(Form)) Observed->AddFormObserver(this);
}

// Returns the place the form had, or -1 if it was not listed. Removing B from A, B, C gives 1, and
// C then moves to place 1.
int32_t TWorkflowElement::RemoveResultsForm(IResultForm* Form) {
  const auto It = std::find(FResultsForms.begin(), FResultsForms.end(), Form);
  if (It == FResultsForms.end()) return -1;
  const auto Index = static_cast<int32_t>(It - FResultsForms.begin());
  FResultsForms.erase(It);
  return Index;
}

void TWorkflowElement::CheckResultsForms() {
  std::erase_if(FResultsForms, [](IResultForm* Form) { return !Form || !Form->IsStillOpen(); });
}

// The ids in braces with single spaces between them: 3 and 5 give "{3 5}", and no inputs give
// "{}".
std::string TWorkflowElement::InputElementIdsDevString() const {
  std::string Ids;
  for (int32_t Id : InputElementIds) Ids += std::to_string(Id) + " ";
  return "{" + Trim(Ids) + "}";
}

std::string TWorkflowElement::DevToString() const {
  return fmt::format("{}. {} {}", NodeId, Name, InputElementIdsDevString());
}

void TWorkflowElement::StartAnalysis(TProcessPack& Pack) {
  // Launchers that refuse a run show their reason and free the run's
  // descriptor without calling back; the token notices that and ends the
  // workflow instead of leaving it waiting.
  auto Token = std::make_shared<TRunToken>();
  std::weak_ptr<bool> Alive = FAlive;
  Token->OnAbandoned = [this, Alive] {
    // The last callback copy may be dropped on a worker thread, so the report is queued for the
    // main thread. The element can be destroyed before the queue gets to it, hence the check of
    // the flag inside the queued function.
    QueueOnMainThread([this, Alive] {
      const auto A = Alive.lock();
      if (!A || !*A) return;
      IsSuccess = false;
      ErrorMessage = Name + " stopped without a result";
      if (OnElementFailed) OnElementFailed(*this, ErrorMessage);
    });
  };
  // Must be set before PerformAnalysis, which is when the finished callback is fetched and locks
  // this token. The local Token keeps it alive until then; if no callback took it, it dies when
  // this method returns and the run counts as abandoned.
  FRunToken = Token;
  FRunPack = &Pack;
  Pack.PerformAnalysis();
}

void TWorkflowElement::StopAnalysis() {
  // Still waited for: the token lives while the run's descriptor holds the callback.
  if (!FRunPack || FRunToken.expired()) return;
  // Told under the pack's links lock: a run released on its worker meanwhile
  // waits, instead of going while it is told.
  FRunPack->ForEachLinkedInfo([](TAnalysisInfo& Info) {
    if (IRuntimeProgress* Progress = Info.GetARP()) Progress->StopUnasked();
  });
}

void TWorkflowElement::SignalDone() {
  if (OnElementDone) OnElementDone(*this);
}

// ---- Input elements ----

TWorkflowInputDataElement::TWorkflowInputDataElement(std::string AName, TSnTokenCode ADataType)
    : TWorkflowElement(std::move(AName)), DataType(ADataType) {}

void TWorkflowInputDataElement::SetInputFileName(const std::string& Value) {
  if (Value != InputFileName) InputFileName = Value;
}

void TWorkflowInputDataElement::LoadActiveData(const std::string& FileName, const std::string& What) {
  TWorkflowDataDialogs CodingAnswer(IsCoding);
  TWorkflowDataPrompt Prompt(DataType);
  std::unique_ptr<TScopedInputOptionsPrompt> Scoped;
  if (DataType != snNoToken) Scoped = std::make_unique<TScopedInputOptionsPrompt>(Prompt);
  if (!DoOpenDataFile(FileName, false)) throw EZovaError("failed to open the input " + What + " file: " + FileName);
  // A reader can report success and still leave nothing to analyse. Sequences count only with both
  // taxa and sites, so 5 taxa with 0 sites are no data unless a distance matrix is loaded.
  const bool Sequences = D_InputSeqData && D_InputSeqData->GetNoOfTaxa() > 0 && D_InputSeqData->GetNoOfSites() > 0;
  const bool Distances = D_InputDistData && D_InputDistData->GetNoOfTaxa() > 0;
  if (!Sequences && !Distances) throw EZovaError("alignment file loader found no data: " + FileName);
}

bool TWorkflowInputDataElement::PerformOperation() {
  if (!FileExistsNow(InputFileName)) throw EFileError("input alignment file not found: " + InputFileName);
  // The chain analyses this file: it becomes the active data before the next step.
  if (LoadsData) LoadActiveData(InputFileName);
  SignalDone();
  return true;
}

bool TWorkflowInputDataElement::DisplayData() {
  if (!FileExistsNow(InputFileName)) return false;
  return DoOpenDataFile(InputFileName, true);
}

// Only checks that the tree file is there and loads nothing: the analysis reads it by the name
// that FindInputFiles copies into its pack. A missing file gives false here, where the other
// inputs throw.
bool TNewickInputDataElement::PerformOperation() {
  const bool Found = FileExistsNow(InputFileName);
  if (Found) SignalDone();
  return Found;
}

TGroupsInputDataElement::TGroupsInputDataElement(std::string AName, const std::string& AFileName)
    : TWorkflowInputDataElement(std::move(AName)) {
  InputFileName = AFileName;
}

// Neither loads the file nor signals that the step is done. The name alone matters, and it reaches
// the analysis through TNativeCalculation::FindInputFiles.
bool TGroupsInputDataElement::PerformOperation() {
  if (!FileExistsNow(InputFileName)) throw EFileError("input groups file not found: " + InputFileName);
  return true;
}

TCalibrationsInputDataElement::TCalibrationsInputDataElement(std::string AName, const std::string& AFileName)
    : TWorkflowInputDataElement(std::move(AName)) {
  InputFileName = AFileName;
}

bool TCalibrationsInputDataElement::PerformOperation() {
  if (!FileExistsNow(InputFileName)) throw EFileError("input calibrations file not found: " + InputFileName);
  return true;
}

// ---- Step settings ----

void ParseStepSettings(const TStepSettings& Step, TProcessPack& Pack) {
  // The types are collected first and everything is checked before the pack is touched, so bad
  // settings throw and leave the pack as it was.
  std::vector<TProcessType> Types;
  for (const std::string& Name : Step.ProcessTypes) {
    TProcessType t;
    if (!TryProcessTypeFromName(Trim(Name), t, true))
      throw EZovaError("failed to parse analysis settings: unknown process type \"" + Name + "\"");
    Types.push_back(t);
  }
  for (int32_t i = 0; i < Step.Settings.Count(); ++i)
    if (Step.Settings[i].find('=') == std::string::npos)
      throw EZovaError("failed to parse analysis settings: \"" + Step.Settings[i] + "\" is not name=value");
  // Checked before repeated types are dropped, so a type named twice counts twice towards the
  // limit although the loop after it adds it once.
  if (Pack.NumProcessTypes + static_cast<int32_t>(Types.size()) > TProcessPack::MaxProcessTypes)
    throw EZovaError("failed to parse analysis settings: too many process types");
  for (TProcessType t : Types)
    if (!Pack.HasProcessType(t)) Pack.AddProcessType(t);
  for (int32_t i = 0; i < Step.Settings.Count(); ++i) Pack.AddKeyValuePairSetting(Step.Settings[i]);
  // Read from the merged settings, so a value the pack already held counts as well. Case is
  // ignored, and a missing entry gives false.
  Pack.ContainsCodingNuc = SameText(Pack.Settings.Values("containsCodingNuc"), "True");
}

// ---- Alignment input ----

TAlignmentInputDataElement::TAlignmentInputDataElement(std::string AName, const TStepSettings& Step,
                                                       IReportsProgress* Progress, TSnTokenCode ADataType)
    : TWorkflowInputDataElement(std::move(AName), ADataType) {
  // Only the settings are taken from the step, not its process types; the alignment step, which
  // needs both, fills the pack through ParseStepSettings instead.
  ProcessPack.Settings.Assign(Step.Settings);
  ProcessPack.WorkflowElement = this;
  ProcessPack.SetIsWorkflowPack(true);
  ProcessPack.ProgressDelegate = Progress;
}

// Needs the file to be loaded already, because the genetic code is set on the active data. The
// first usable source wins: "Genetic Code" together with "Genetic Code Table", then the cDNA
// setting, then "GeneticCodeTable". One half of the first pair without the other is not enough and
// falls through to the later names.
void TAlignmentInputDataElement::ApplyDataSettings() {
  const TStringList& S = ProcessPack.Settings;
  const std::string Code = S.Values("Genetic Code"), Table = S.Values("Genetic Code Table");
  if (IsUsable(Code) && IsUsable(Table)) {
    if (D_InputSeqData) {
      D_InputSeqData->SetCodeName(Table);
      D_InputSeqData->SetCodeTable(Code);
    }
  } else if (IsUsable(S.Values("Genetic Code (when using cDNA)"))) {
    if (D_Align()) D_Align()->SetGeneticCode(S.Values("Genetic Code (when using cDNA)"));
  } else if (IsUsable(S.Values("GeneticCodeTable"))) {
    if (D_Align()) D_Align()->SetGeneticCode(S.Values("GeneticCodeTable"));
  }
  // Coding nucleotides get all codon positions unless the settings already name a selection, which
  // is kept. A pack that is still set to align is left without the entry.
  if (D_InputSeqData && ProcessPack.ProcessType[0] != ppAlign && D_InputSeqData->GetIsNuc() &&
      D_InputSeqData->GetIsCoding() && S.IndexOfName("Select Codon Positions") < 0)
    ProcessPack.AddKeyValuePairSetting("Select Codon Positions", "1st, 2nd, 3rd, Non-Coding");
}

bool TAlignmentInputDataElement::PerformOperation() {
  if (!FileExistsNow(InputFileName)) throw EFileError("input alignment file not found");
  LoadActiveData(InputFileName);
  ApplyDataSettings();
  // LoadActiveData is also content with a distance matrix, but this step promises sequences to the
  // analyses after it, so they are checked again.
  if (!D_InputSeqData || D_InputSeqData->GetNoOfTaxa() == 0 || D_InputSeqData->GetNoOfSites() == 0)
    throw EZovaError("alignment file loader found no data");
  SignalDone();
  return true;
}

// ---- Alignment ----

TWorkflowAlignmentElement::TWorkflowAlignmentElement(std::string AName, const TStepSettings& Step,
                                                     const std::string& FileToAlign, TSnTokenCode ADataType,
                                                     bool AIsCoding, IReportsProgress* Progress)
    : TAlignmentInputDataElement(std::move(AName), {}, Progress, ADataType) {
  IsCoding = AIsCoding;
  InputFileName = FileToAlign;
  SourceAlignmentFile = FileToAlign;
  // The base was given an empty step, so the settings and process types enter the pack through
  // this one call.
  ParseStepSettings(Step, ProcessPack);
}

// The aligned file has to last as long as the step, because InputFileName points to it once the
// alignment has ended and DisplayData opens it from there.
TWorkflowAlignmentElement::~TWorkflowAlignmentElement() {
  FreeAlignmentData();
  std::error_code Ignored;
  if (!TempAlignmentFile.empty()) std::filesystem::remove(TempAlignmentFile, Ignored);
}

// Returning true means only that the aligner was started; the step is done when AlignmentFinished
// has loaded the result. Errors before the start are stored and answered with false. Later ones
// arrive when the caller has already returned, so the callback reports them through
// OnElementFailed.
bool TWorkflowAlignmentElement::PerformOperation() {
  try {
    // A previous step's sequences must not be aligned in place of this file's.
    FreeAlignmentData();
    if (IsFastaName(SourceAlignmentFile))
      LoadAlignmentDataFromSequences(ReadUnalignedFasta(SourceAlignmentFile, DataType != snProtein));
    else
      LoadAlignmentDataFromFile(SourceAlignmentFile, DataType == snProtein ? snProtein : snNucleotide);
    // The flag sits on the sequence list that was just loaded, so it can be set only now, and it
    // has to be set before the aligner starts.
    if (IsCoding && D_Align() && D_Align()->Sequences()) D_Align()->Sequences()->IsProteinCoding = true;
    AlignSequences(ProcessPack, [this](std::unique_ptr<TSequenceList> Aligned, const std::string& Error,
                                       const TStringList&) {
      try {
        AlignmentFinished(std::move(Aligned), Error);
      } catch (const std::exception& E) {
        IsSuccess = false;
        ErrorMessage = UserErrorText(E);
        if (OnElementFailed) OnElementFailed(*this, UserErrorText(E));
      }
    });
    return true;
  } catch (const std::exception& E) {
    IsSuccess = false;
    ErrorMessage = UserErrorText(E);
    return false;
  }
}

void TWorkflowAlignmentElement::AlignmentFinished(std::unique_ptr<TSequenceList> Aligned, const std::string& Error) {
  // No list means that the aligner failed. Its own text is passed on where it gave one.
  if (!Aligned) throw EZovaError(Error.empty() ? std::string("the aligner gave no alignment") : Error);
  TempAlignmentFile = NewWorkflowTempFile("ZOVA_temp_alignment", ".fas");
  TStringList Lines;
  for (int32_t i = 0; i < Aligned->Count(); ++i) {
    Lines.Add(">" + Aligned->GetItems(i)->SeqName);
    Lines.Add(Aligned->GetItems(i)->GetSeqData());
  }
  Lines.SaveToFile(TempAlignmentFile);
  SourceAlignmentFile = InputFileName;
  // The base's PerformOperation loads whatever InputFileName holds, so the name must point to the
  // aligned rows before that call. The file the user chose is kept beside it to name the data.
  InputFileName = TempAlignmentFile;
  // The pack no longer stands for an alignment to be made, which lets ApplyDataSettings add the
  // default codon positions for the aligned data.
  ProcessPack.ProcessType[0] = ppFastaAlignment;
  TAlignmentInputDataElement::PerformOperation();
  NameActiveDataAfter(SourceAlignmentFile, "Aligned in a workflow from " + ExtractFileName(SourceAlignmentFile),
                      D_InputSeqData && !D_InputSeqData->GetIsNuc() ? snProtein : snNucleotide);
}

// ---- Distance matrix input ----

TDistMatrixInputDataElement::TDistMatrixInputDataElement(std::string AName, const TStepSettings& Step)
    : TWorkflowInputDataElement(std::move(AName), snDistance) {
  ProcessPack.Settings.Assign(Step.Settings);
}

bool TDistMatrixInputDataElement::PerformOperation() {
  if (!FileExistsNow(InputFileName)) throw EFileError("input distance matrix file not found: " + InputFileName);
  // The analyses after it work on these distances, not on sequences loaded before.
  FreeActiveSeqData();
  LoadActiveData(InputFileName, "distance matrix");
  // LoadActiveData would also accept a file that turned out to hold sequences, so the matrix
  // itself is tested here.
  if (!D_InputDistData) throw EZovaError("the file holds no distance matrix: " + InputFileName);
  SignalDone();
  return true;
}

// ---- File iterator ----

TFileIteratorElement::TFileIteratorElement(std::string AName, std::vector<std::string> Files, TSnTokenCode ADataType)
    : TWorkflowInputDataElement(std::move(AName), ADataType), FFileList(std::move(Files)) {}

// Empty when no file is left. PerformOperation then finds no such file and throws.
std::string TFileIteratorElement::CurrentFileName() const {
  return HasNext() ? FFileList[static_cast<size_t>(Index)] : std::string();
}

// Index and InputFileName are changed together so that they always mean the same file. With 3
// files 0 to 2 are accepted, and 3 or -1 throws before anything changes.
void TFileIteratorElement::SetIteration(int32_t Iteration) {
  if (Iteration < 0 || Iteration >= Count()) throw EZovaError("index out of bounds");
  Index = Iteration;
  InputFileName = FFileList[static_cast<size_t>(Iteration)];
}

// Works on the current file without moving on to the next; the position is changed by
// SetIteration.
bool TFileIteratorElement::PerformOperation() {
  if (!FileExistsNow(CurrentFileName())) throw EFileError("Input file not found: " + CurrentFileName());
  InputFileName = CurrentFileName();
  if (LoadsData) LoadActiveData(InputFileName);
  SignalDone();
  return true;
}

// ---- Calculations ----

TNativeCalculation::TNativeCalculation(std::string AName, const TStepSettings& Step, IReportsProgress* Progress)
    : TWorkflowElement(std::move(AName)) {
  ProcessPack.WorkflowElement = this;
  ProcessPack.SetIsWorkflowPack(true);
  ProcessPack.ProgressDelegate = Progress;
  ParseStepSettings(Step, ProcessPack);
}

TNativeCalculation::~TNativeCalculation() {
  // The pack is a member and is destroyed after this body has run, so its pointer back to the
  // element is cleared while the element is still whole.
  ProcessPack.WorkflowElement = nullptr;
  std::error_code Ignored;
  if (!TempTreeFile.empty()) std::filesystem::remove(TempTreeFile, Ignored);
}

// Copies the name of a groups, calibrations or tree file into the pack. Another file input is
// accepted but changes nothing, as its content reaches the analysis as active data. An element
// without a file name throws.
void TNativeCalculation::FindInputFiles(TWorkflowElement& Element) {
  auto* Source = dynamic_cast<IGetsInputDataFilename*>(&Element);
  if (!Source) throw EZovaError("expected IGetsInputDataFilename but got something else instead: " + Element.Name);
  if (dynamic_cast<TGroupsInputDataElement*>(&Element))
    ProcessPack.GroupsFileName = Source->FileName();
  else if (dynamic_cast<TCalibrationsInputDataElement*>(&Element))
    ProcessPack.CalibrationFileName = Source->FileName();
  else if (dynamic_cast<TNewickInputDataElement*>(&Element))
    ProcessPack.TreeFileName = Source->FileName();
}

// Writes the first tree of the previous analysis for the next one to read. File is both input and
// result: if empty it gets a new temporary name, otherwise the same file is overwritten, so a step
// that runs repeatedly leaves one file for its destructor to remove. Lengths and support values
// are written only if they are asked for and the tree has them; with WithLengths false the file
// holds the branching order alone.
void TNativeCalculation::HandOnTree(TAnalysisInfo& Info, bool WithLengths, std::string& File) {
  TTreeList* Trees = Info.MyOriTreeList.get();
  if (!Trees || Trees->NoOfTrees() == 0) throw EZovaError("the previous analysis produced no tree to hand on");
  if (File.empty()) File = NewWorkflowTempFile("ZOVA_workflow_", ".nwk");
  const bool Lengths = WithLengths && Trees->isBLen();
  if (!Trees->ExportATreeToNewickFile(0, File, Lengths, WithLengths && Trees->isStats(), "", 0.0))
    throw EFileError("could not write the tree for the next analysis to " + File);
  ProcessPack.TreeFileName = File;
}

void TNativeCalculation::FindInputElements(TAnalysisInfo* Info) {
  AnalysisInfo = Info;
  if (Info && ProcessPack.NeedsTree()) HandOnTree(*Info, true, TempTreeFile);
}

bool TNativeCalculation::PerformOperation() {
  StartAnalysis(ProcessPack);
  return true;
}

// The order matters. A handed-over descriptor is taken first, so it is freed with the step even if
// the work after it throws; this also frees the one from an earlier run. Post-processing comes
// before SignalDone because the next step may use the data it makes active. If it throws,
// SignalDone is not reached and the callback reports the failure.
void TNativeCalculation::ElementFinishedCallback(TAnalysisInfo* Sender) {
  if (!Sender) throw EZovaError("TNativeCalculation requires TAnalysisInfo but got nil");
  if (HandsOverDescriptor(Sender)) FOwnedInfo.reset(Sender);
  AnalysisInfo = Sender;
  DoPostProcessing();
  SignalDone();
}

// Unlike the base version, hands the tree on without lengths, and does so for user-tree and
// ancestral-sequence analyses too. Without a previous analysis there is nothing to hand on, and a
// tree file named by an input element stays in the pack.
void TWorkflowTreeSearchElement::FindInputElements(TAnalysisInfo* Info) {
  if (!Info) return;
  if (ProcessPack.HasProcessType(ppAnalyzeUserTree) || ProcessPack.HasProcessType(ppAncSeq) ||
      ProcessPack.NeedsTree())
    HandOnTree(*Info, false, TempTreeFile);
}

void TWorkflowDistEstimationElement::DoPostProcessing() {
  if (!AnalysisInfo->WorkflowResults) throw EZovaError("missing DistCommandResultsWrapper");
  auto* Wrapper = dynamic_cast<TDistCommandResultsWrapper*>(AnalysisInfo->WorkflowResults.get());
  if (!Wrapper) throw EZovaError("invalid type cast for TDistCommandResultsWrapper");
  // The next step works on the estimated distances.
  const std::string Source = AnalysisInfo->DataFilename;
  // The matrix goes to the active data by way of a file, because the ordinary reader fills it. The
  // file is removed straight after reading and before the check, so a failed read leaves none
  // behind.
  const std::string File = NewWorkflowTempFile("ZOVA_workflow_", ".zov");
  Wrapper->ExportText.SaveToFile(File);
  FreeActiveSeqData();
  TWorkflowDataPrompt Prompt(snDistance);
  TScopedInputOptionsPrompt Scoped(Prompt);
  const bool Read = DoOpenDataFile(File, false);
  std::error_code Ignored;
  std::filesystem::remove(File, Ignored);
  if (!Read || !D_InputDistData) throw EZovaError("failed to process distance matrix results");
  NameActiveDataAfter(Source, "Distances estimated in a workflow from " + ExtractFileName(Source), snDistance);
}

// ---- Outputs ----

bool TWorkflowOutputTreeElement::PerformOperation() {
  if (!AnalysisInfo) throw EZovaError("no analysis result reached the tree output");
  // Bootstrap trees carry their support in the Newick file, which the Tree Explorer reads.
  switch (AnalysisInfo->InitialUsrOperation) {
    case dtdoNJTree:
    case dtdoMETree:
    case dtdoUPGMATree:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoMPTree:
    case dtdoMPInferAncSeq:
    case dtdoMPComputeUserTreeBLens:
    case dtdoMPInferAncSeqQuenby:
    case dtdoMLTree:
    case dtdoMLInferAncSeq:
    case dtdoMLComputeUserTreeBLens:
    case dtdoMLInferAncSeqQuenby:
      break;
    // These analyses stop the run with a reason. Operations that match no case, such as
    // dtdoMLModelTest, return false instead.
    case dtdoVelocronML:
    case dtdoVelocronBLens:
    case dtdoVelocronLS:
    case dtdoGeneDupInference:
    case dtdoCalTest:
    case dtdoBuildTumorTree:
    case dtdoMLIQTree:
    case dtdoVcdtML:
    case dtdoVcdtLS:
    case dtdoVcdtBlens:
    case dtdoVIMP:
      throw EZovaError("not implemented for workflow");
    default:
      return false;
  }
  TTreeList* Trees = AnalysisInfo->MyOriTreeList.get();
  if (!Trees || Trees->NoOfTrees() == 0) throw EZovaError("the analysis produced no tree");
  // Likelihood runs leave the taxon names to the result window, which takes
  // them from the descriptor; the written file needs them too.
  if (Trees->OTUNameList().IsEmpty() && AnalysisInfo->MyOtuNames.Count() == Trees->NoOfOTUs())
    Trees->SetOTUNames(AnalysisInfo->MyOtuNames);
  const bool Chosen = !OutputBaseFileName.empty();
  const std::string File = Chosen ? OutputBaseFileName : NewWorkflowTempFile("ZOVA_workflow_", ".nwk");
  if (!Trees->ExportATreeToNewickFile(0, File, Trees->isBLen(), Trees->isStats(), "", 0.0))
    throw EFileError("could not write the tree to " + File);
  // Set before the tree is shown, so the name is already there during that call. For a temporary
  // file it is cleared again below, and the name then never points to a file that is gone.
  WrittenNewickFile = File;
  WorkflowTreeDisplay().ShowWorkflowTree(*this, *AnalysisInfo, File);
  if (!Chosen) {
    std::error_code Ignored;
    std::filesystem::remove(File, Ignored);
    WrittenNewickFile.clear();
  }
  return true;
}

bool TWorkflowOutputCaptionExpertElement::PerformOperation() {
  if (!AnalysisInfo || AnalysisInfo->InitialUsrOperation != dtdoMLModelTest) return false;
  WorkflowTreeDisplay().ShowModelSelection(*this, *AnalysisInfo, EXnone, "");
  return true;
}

// Checks the kind of result when the step is connected, so a wrong predecessor fails before the
// output runs.
void TWorkflowOutputDistancesElement::FindInputElements(TAnalysisInfo* Info) {
  AnalysisInfo = Info;
  if (!Info || !Info->WorkflowResults) throw EZovaError("missing required TDistCommandResultsWrapper");
  if (!dynamic_cast<TDistCommandResultsWrapper*>(Info->WorkflowResults.get()))
    throw EZovaError("invalid type cast for TDistCommandResultsWrapper");
}

bool TWorkflowOutputDistancesElement::PerformOperation() {
  if (!AnalysisInfo) throw EZovaError("missing required TDistCommandResultsWrapper");
  ShowDistCalculationResults(*AnalysisInfo, this);
  return true;
}

// EXnone becomes EXInvalid because WrittenFileName tests only for EXInvalid; with no export kind
// chosen the file name is then used as it stands.
TWorkflowOutputSpreadsheetElement::TWorkflowOutputSpreadsheetElement(std::string AName, TExportType AExportType,
                                                                     std::string ASpreadsheetFile)
    : TWorkflowOutputDataElement(std::move(AName)),
      ExportType(AExportType == EXnone ? EXInvalid : AExportType),
      SpreadsheetFile(std::move(ASpreadsheetFile)) {}

std::string TWorkflowOutputSpreadsheetElement::WrittenFileName() const {
  // The workbook writer gives the file the extension of its kind.
  if (ExportType == EXInvalid || SpreadsheetFile.empty()) return SpreadsheetFile;
  return TExcelWrite::ChangeFileExtForOutputFileType(SpreadsheetFile, ExcelExportToFileType(ExportType));
}

bool TWorkflowOutputSpreadsheetElement::PerformOperation() {
  const std::string Written = WrittenFileName();
  if (AnalysisInfo && AnalysisInfo->InitialUsrOperation == dtdoMLModelTest) {
    // A file left by an earlier run must not pass for this run's table.
    std::error_code Ignored;
    const bool Existed = FileExistsNow(Written);
    const auto Before =
        Existed ? std::filesystem::last_write_time(Written, Ignored) : std::filesystem::file_time_type::min();
    WorkflowTreeDisplay().ShowModelSelection(*this, *AnalysisInfo, ExportType, SpreadsheetFile);
    // An unchanged time means that this run wrote nothing: a table from 10:00 that still says
    // 10:00 gives false. If the file has vanished, the failed query returns the smallest time,
    // which differs from Before, and the existence check below returns false.
    if (Existed && std::filesystem::last_write_time(Written, Ignored) == Before) return false;
  }
  // For results other than a model test nothing is written here; the file must already be there to
  // be opened.
  if (!FileExistsNow(Written)) return false;
  WorkflowTreeDisplay().OpenWithDefaultProgram(Written);
  return true;
}

}  // namespace zova
