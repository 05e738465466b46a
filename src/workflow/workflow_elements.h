#pragma once
// Workflow elements: the steps of a workflow chain. An input element makes
// its file the active data (or hands its file name on), an alignment element
// aligns sequences and loads the result, a calculation runs one of the
// program's analyses through its process pack, and an output element shows
// or writes the last analysis's result. The engine (workflow.h) starts one
// element at a time; an element reports that its work is done through
// OnElementDone, at once or later from the analysis's completion on the
// user-interface thread, and reports a failure that happens there through
// OnElementFailed, so a run never waits for an element that has failed.
//
// Ownership: the workflow owns its elements; an element owns its process
// pack, its file list and its temporary files, never its result windows.
// An analysis descriptor belongs to the analysis that made it, except a
// distance step's, which the analysis hands to the element with its matrix.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/process_pack.h"
#include "common/string_list.h"
#include "common/token_codes.h"
#include "common/zova_consts.h"
#include "workflow/workflow_interfaces.h"

namespace zova {

class TAnalysisInfo;
class TSequenceList;

class TWorkflowElement : public IFormObserver, public IWorkflowElement {
 public:
  explicit TWorkflowElement(std::string AName);
  ~TWorkflowElement() override;
  TWorkflowElement(const TWorkflowElement&) = delete;
  TWorkflowElement& operator=(const TWorkflowElement&) = delete;

  int32_t NodeId = -1;
  // Numbers of the nodes that feed this one, in pin order.
  std::vector<int32_t> InputElementIds;
  std::string ErrorMessage;
  bool IsSuccess = true;
  std::function<void(TWorkflowElement& Sender)> OnElementDone;
  std::function<void(TWorkflowElement& Sender, const std::string& Message)> OnElementFailed;
  std::string Name;

  // The analysis this element started has finished, with its descriptor.
  virtual void ElementFinishedCallback(TAnalysisInfo* Sender);
  // Starts the element's work; false when it could not be started.
  virtual bool PerformOperation() = 0;
  virtual bool DisplayData();
  virtual bool HasDisplayData();

  // IWorkflowElement: the completion that analyses call. A failure raised
  // while the element finishes becomes OnElementFailed, never the caller's.
  TWorkflowElementFinishedCallBack ElementFinishedCallback() const override;

  // IFormObserver
  void AddResultForm(IResultForm* Form) override;
  int32_t RemoveResultsForm(IResultForm* Form) override;
  void ClearResultsForms() { FResultsForms.clear(); }
  // Drops windows that have closed.
  void CheckResultsForms();
  const std::vector<IResultForm*>& ResultsForms() const { return FResultsForms; }

  // "{1 2}", "{}" without inputs.
  std::string InputElementIdsDevString() const;
  // "3. Tree Explorer {1 2}".
  std::string DevToString() const;

 protected:
  void SignalDone();
  // Runs the pack's analysis; when the analysis ends without calling back
  // (a launcher refused it), OnElementFailed follows from the main-thread queue.
  void StartAnalysis(TProcessPack& Pack);

 public:
  // The user's Stop reaches the analysis this element started: its worker
  // is told to end at once, as the progress window's Stop does, instead of
  // waiting for a cancel check that asks the step's node (many analyses
  // never ask it). Nothing happens when no analysis of it runs.
  void StopAnalysis();

 private:
  struct TRunToken {
    ~TRunToken();
    bool Invoked = false;
    std::function<void()> OnAbandoned;
  };
  std::vector<IResultForm*> FResultsForms;
  std::weak_ptr<TRunToken> FRunToken;
  // The pack of the last StartAnalysis (a member of this element).
  TProcessPack* FRunPack = nullptr;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// How an input element reads its file: the data type the workflow was built
// for (snNoToken asks the user as opening a file does).
class TWorkflowInputDataElement : public TWorkflowElement {
 public:
  explicit TWorkflowInputDataElement(std::string AName, TSnTokenCode ADataType = snNoToken);
  std::string InputFileName;
  TSnTokenCode DataType;
  // Nucleotide files are read as protein-coding.
  bool IsCoding = false;
  // False when an aligner reads the file next: its sequences need not be aligned yet.
  bool LoadsData = true;
  void SetInputFileName(const std::string& Value);
  // Makes InputFileName the active data and signals.
  bool PerformOperation() override;
  bool DisplayData() override;
  bool HasDisplayData() override { return true; }

 protected:
  // Opens FileName as the active data without explorers; raises
  // "failed to open the input <What> file: <name>" when it cannot be read.
  void LoadActiveData(const std::string& FileName, const std::string& What = "alignment");
};

class TNewickInputDataElement : public TWorkflowInputDataElement, public IGetsInputDataFilename {
 public:
  using TWorkflowInputDataElement::TWorkflowInputDataElement;
  std::string FileName() const override { return InputFileName; }
  bool PerformOperation() override;
};

class TGroupsInputDataElement : public TWorkflowInputDataElement, public IGetsInputDataFilename {
 public:
  TGroupsInputDataElement(std::string AName, const std::string& AFileName);
  std::string FileName() const override { return InputFileName; }
  bool PerformOperation() override;
};

class TCalibrationsInputDataElement : public TWorkflowInputDataElement, public IGetsInputDataFilename {
 public:
  TCalibrationsInputDataElement(std::string AName, const std::string& AFileName);
  std::string FileName() const override { return InputFileName; }
  bool PerformOperation() override;
};

// The process types and name=value settings of a step as the editor's node
// keeps them; the one form in which settings travel from the options dialog
// to an element.
struct TStepSettings {
  std::vector<std::string> ProcessTypes;
  TStringList Settings;
};

// Fills Pack from Step: process types (names of members, any case) and the
// settings lines. Raises "failed to parse analysis settings" for a name that
// is no process type or a line that is not name=value, before Pack changes.
void ParseStepSettings(const TStepSettings& Step, TProcessPack& Pack);

class TAlignmentInputDataElement : public TWorkflowInputDataElement {
 public:
  TAlignmentInputDataElement(std::string AName, const TStepSettings& Step, IReportsProgress* Progress,
                             TSnTokenCode ADataType = snNoToken);
  TProcessPack ProcessPack;
  // Loads InputFileName as the active data, applies the genetic code and the
  // codon positions of the settings, and signals.
  bool PerformOperation() override;

 protected:
  void ApplyDataSettings();
};

class TWorkflowAlignmentElement : public TAlignmentInputDataElement {
 public:
  TWorkflowAlignmentElement(std::string AName, const TStepSettings& Step, const std::string& FileToAlign,
                            TSnTokenCode ADataType, bool AIsCoding, IReportsProgress* Progress);
  ~TWorkflowAlignmentElement() override;
  std::string TempAlignmentFile;
  std::string SourceAlignmentFile;
  // Loads SourceAlignmentFile into the aligner and starts it; errors become
  // false with ErrorMessage set.
  bool PerformOperation() override;
  // The aligner's end: writes the alignment to TempAlignmentFile and loads it.
  void AlignmentFinished(std::unique_ptr<TSequenceList> Aligned, const std::string& Error);
};

// A distance matrix file made the active data.
class TDistMatrixInputDataElement : public TWorkflowInputDataElement {
 public:
  TDistMatrixInputDataElement(std::string AName, const TStepSettings& Step);
  TProcessPack ProcessPack;
  bool PerformOperation() override;
};

class TFileIteratorElement : public TWorkflowInputDataElement, public IIsWorkflowIterator, public IHasIterationCount {
 public:
  TFileIteratorElement(std::string AName, std::vector<std::string> Files, TSnTokenCode ADataType = snNoToken);
  int32_t Index = 0;
  const std::vector<std::string>& FileList() const { return FFileList; }
  int32_t Count() const { return static_cast<int32_t>(FFileList.size()); }
  bool HasNext() const { return Index < Count(); }
  // The file at Index, "" past the last.
  std::string CurrentFileName() const;
  int32_t NumIterations() const override { return Count(); }
  // Raises "index out of bounds" for an index not below Count.
  void SetIteration(int32_t Iteration) override;
  // Raises "Input file not found: <file>"; loads the file as the active data.
  bool PerformOperation() override;

 private:
  std::vector<std::string> FFileList;
};

class TNativeCalculation : public TWorkflowElement, public IGetsDataFromAnalysisInfo {
 public:
  TNativeCalculation(std::string AName, const TStepSettings& Step, IReportsProgress* Progress);
  ~TNativeCalculation() override;
  std::string TempTreeFile;
  TAnalysisInfo* AnalysisInfo = nullptr;
  TProcessPack ProcessPack;

  void AddProcessType(TProcessType t) { ProcessPack.AddProcessType(t); }
  // A groups, calibrations or Newick element's file goes into the pack.
  void FindInputFiles(TWorkflowElement& Element);
  void FindInputElements(TAnalysisInfo* Info) override;
  bool PerformOperation() override;
  using TWorkflowElement::ElementFinishedCallback;
  void ElementFinishedCallback(TAnalysisInfo* Sender) override;
  virtual void DoPostProcessing() {}

 protected:
  // Writes tree 0 of Info's tree list to a new temporary Newick file and
  // makes it the pack's user-tree file.
  void HandOnTree(TAnalysisInfo& Info, bool WithLengths, std::string& File);
  // A descriptor that a distance step handed over (see the file comment).
  std::unique_ptr<TAnalysisInfo> FOwnedInfo;
};

class TWorkflowTreeSearchElement : public TNativeCalculation {
 public:
  using TNativeCalculation::TNativeCalculation;
  void FindInputElements(TAnalysisInfo* Info) override;
};

// Loads the estimated distances as the active data for the next step.
class TWorkflowDistEstimationElement : public TNativeCalculation {
 public:
  using TNativeCalculation::TNativeCalculation;
  void DoPostProcessing() override;
};

class TWorkflowOutputDataElement : public TWorkflowElement, public IGetsDataFromAnalysisInfo {
 public:
  using TWorkflowElement::TWorkflowElement;
  TAnalysisInfo* AnalysisInfo = nullptr;
  std::string OutputBaseFileName;
  void SetOutputBaseFileName(const std::string& Value) { OutputBaseFileName = Value; }
  void FindInputElements(TAnalysisInfo* Info) override { AnalysisInfo = Info; }
  // Output elements end the run: the engine reads the result of
  // PerformOperation and reports it once.
  using TWorkflowElement::ElementFinishedCallback;
  void ElementFinishedCallback(TAnalysisInfo*) override {}
};

// Shows the tree of the last analysis in a Tree Explorer and, when an output
// file was chosen, writes it there as Newick.
class TWorkflowOutputTreeElement : public TWorkflowOutputDataElement {
 public:
  using TWorkflowOutputDataElement::TWorkflowOutputDataElement;
  bool PerformOperation() override;
  // The Newick file of the last run ("" when none was written).
  std::string WrittenNewickFile;
};

// Shows a model selection's results window; false for other analyses.
class TWorkflowOutputCaptionExpertElement : public TWorkflowOutputDataElement {
 public:
  using TWorkflowOutputDataElement::TWorkflowOutputDataElement;
  bool PerformOperation() override;
};

class TWorkflowOutputDistancesElement : public TWorkflowOutputDataElement {
 public:
  using TWorkflowOutputDataElement::TWorkflowOutputDataElement;
  void FindInputElements(TAnalysisInfo* Info) override;
  bool PerformOperation() override;
};

// Writes a model selection's table to SpreadsheetFile and opens it.
class TWorkflowOutputSpreadsheetElement : public TWorkflowOutputDataElement {
 public:
  // EXnone leaves the kind EXInvalid.
  TWorkflowOutputSpreadsheetElement(std::string AName, TExportType AExportType, std::string ASpreadsheetFile);
  TExportType ExportType = EXInvalid;
  std::string SpreadsheetFile;
  // True when the file exists afterwards.
  bool PerformOperation() override;
  // SpreadsheetFile with the extension of ExportType (what the export writes).
  std::string WrittenFileName() const;
};

// A new temporary file name with Prefix and Extension in the system's
// temporary folder; the file is created empty so no other run takes it.
std::string NewWorkflowTempFile(const std::string& Prefix, const std::string& Extension);

// Where a run's Newick output goes: Base itself outside an iteration, else
// Base's folder and stem, "_", the input file's stem and ".nwk", so the
// runs over a folder never overwrite one another.
std::string IterationOutputName(const std::string& Base, const std::string& InputFile, bool Iterated);

}  // namespace zova
