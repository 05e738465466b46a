#pragma once
// TAnalysisInfo: the analysis descriptor. One object per analysis run carries
// the run from the launcher (which creates it and asks for options) through
// the worker thread (which reads the prepared data and writes results) to the
// result window (which takes it over) and into tree session files. It holds
// the kind, the linked request, the option packs and typed settings, the taxa
// and groups, the prepared data, matrices, trees, engines, the summary and the
// clock, little-bootstrap, model-selection and gene-duplication settings.
//
// Ownership: the descriptor owns its packs, settings, summary, group record,
// trees, matrices, copies of its taxon records (never the active data set's
// records) and the engines handed to it; it links, without owning, the progress window, the options dialog,
// the request (which tells it when it goes away), the prepared sequence lists
// and the label list unless it made them itself. A descriptor still linked to
// its request when destroyed frees the request (workflow runs).
//
// Engines of the modules above (the likelihood analyzer, the divergence-time
// engine, the distance computer) are held through small interfaces declared
// here and implemented there; modules that own such engines register copy
// hooks so that Assign copies them.
//
// Not thread-safe: built on the user-interface thread, written by one worker
// while it runs, read again on the user-interface thread.
//
// Files: analysis_info.cpp (construction, links, Assign), analysis_info_queries.cpp
// (queries, setters, Strell), analysis_info_captions.cpp (caption phrases),
// analysis_info_properties.cpp (published properties), analysis_info_session.cpp
// (session record and diagnostic dump), analysis_info_options.cpp (getting
// and finalising the options), analysis_info_taxa.cpp (taxa, groups,
// outgroup), analysis_info_user_tree.cpp (the user tree).

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_pref_dialog.h"
#include "analysis/process_pack.h"
#include "common/analysis_kinds.h"
#include "common/dist_type.h"
#include "common/distance_matrix.h"
#include "common/published_properties.h"
#include "common/string_list.h"
#include "common/zova_consts.h"
#include "data/data_subsets.h"
#include "data/otu_info.h"

namespace zova {

class IAnalysisSummary;
class IRuntimeProgress;
class TAnalysisInfo;
class TAnalysisPrefs;
class TAnalysisSetting;
class TCalibrations;
class TD_InputSeqData;
class TDistPack;
class TGroupInfo;
class TLittleBootstrapsSummary;
class TModelInfo;
class TPartitionList;
class TSequenceList;
class TTreeData;
class TTreeList;
class TTreePack;
struct TOutgroupNameValuePair;
enum TTreeType : uint8_t;

// Distances of a query to each taxon (Strell).
using TPairwiseDistances = std::vector<double>;

// An engine of a module above that a descriptor owns.
class IAnalysisEngine {
 public:
  virtual ~IAnalysisEngine() = default;
};

// What the descriptor reads of its likelihood analyzer.
class IMLAnalyzerInfo : public IAnalysisEngine {
 public:
  // The fitted models; the first is the chosen one.
  virtual int32_t NumFittedModels() const = 0;
  virtual const TModelInfo* FittedModel(int32_t Index) const = 0;
  // What the captions read: the fit record of the current model and tree
  // (raises without a model), its log likelihood (0 without a tree), whether
  // the user gave the tree, the analyzer's version (4 for analyzers made by
  // this program, lower for ones read from older sessions) and the distance
  // type of the initial tree's distances (gdNone: the model's own).
  virtual void GetModelInfo(TModelInfo& Info) const = 0;
  virtual long double GetLogLikelihood() const = 0;
  virtual bool GetIsUserSuppliedTree() const = 0;
  virtual int32_t GetAnalyzerVersion() const = 0;
  virtual TDistType GetInitialTreeDistType() const = 0;
};

// One taxon's record from the divergence-time service, copied per descriptor.
class TChronoraTaxonDataBase {
 public:
  virtual ~TChronoraTaxonDataBase() = default;
  virtual std::unique_ptr<TChronoraTaxonDataBase> Clone() const = 0;
};

// The built-in reference species tree of gene-duplication analyses
// (divergence times in millions of years).
inline constexpr char UCSC46SpeciesTree[] =
    "(((((((((((((((((Human:6.39,Chimp:6.39):2.32,Gorilla:8.71):7.53,Orangutan:16.24):13.36,(Rhesus:13.2,Baboon:13.2):"
    "16.4):14.6,Marmoset:44.2):26.9,Tarsier:71.1):6.4,(Mouse_Lemur:69.22,Bushbaby:69.22):8.28)Primates:11.6,Tree_"
    "Shrew:89.1):1.9,(((((Mouse:36.95,Rat:36.95):41.95,Kangaroo_Rat:78.9):3.9,Guinea_Pig:82.8):2.34,Squirrel:85.14):"
    "1.26,(Rabbit:39.6,Pika:39.6):46.8):4.6):6.4,(((Alpaca:67.3,(Dolphin:59.1,Cow:59.1):8.2):17.3,((Horse:82.5,(Cat:"
    "52.9,Dog:52.9):29.6):1.7,(Microbat:62.0,Megabat:62.0):22.2):0.4):2.6,(Hedgehog:66.2,Shrew:66.2):21.0):10.2):7.3,"
    "(((Elephant:61.1,Rock_Hyrax:61.1):16.7,Tenrec:77.8):25.5,(Armadillo:70.5,Sloth:70.5):32.8):1.4):71.4,(Opossum:"
    "70.6,Wallaby:70.6):105.5):44.1,Platypus:220.2)Mammals:104.3,((Chicken:97.3,Zebra_Finch:97.3):177.6,Lizard:274.9)"
    ":49.6):36.5,X_tropicalis:361):94,(((Tetraodon:44.1,Fugu:44.1):79.8,(Stickleback:62,Medaka:62):61.9):183.1,"
    "Zebrafish:307.0):148):153,Lamprey:608);";

// The tumour clone analysis's own options dialog, installed by its module:
// mrOk goes on, mrRetry asks again, anything else stops.
using TTumivarOptionsPrompt = std::function<TModalResult()>;
// Installs Prompt (empty removes it); returns the previous one.
TTumivarOptionsPrompt SetTumivarOptionsPrompt(TTumivarOptionsPrompt Prompt);

// Copies what a module above keeps in descriptors (for example its engine)
// from Source into Copy; run by TAnalysisInfo::Assign.
using TAnalysisInfoCopyHook = std::function<void(const TAnalysisInfo& Source, TAnalysisInfo& Copy)>;
void AddAnalysisInfoCopyHook(TAnalysisInfoCopyHook Hook);
// The data-subset caption sentence, made by the caption module.
using TDataSubsetCaptionFunc = std::function<std::string(const TAnalysisInfo& Info)>;
void SetDataSubsetCaptionGenerator(TDataSubsetCaptionFunc Func);

// The gene-duplication counts of a gene tree.
struct TGeneDupsInfo {
  bool GeneTreeRooted = false;
  bool SpeciesTreeRooted = false;
  bool UsedSpeciesTree = false;
  int32_t NumConfigs = 0;
  int32_t NumGeneDups = 0;
  int32_t NumSpeciations = 0;
  int32_t NumSpecies = 0;
  int32_t GeneDupsRootIndex = -1;
  // The method of the analysis that inferred the gene tree, when it came from
  // a Tree Explorer ("Neighbor-Joining"); empty for a tree the user gave.
  // Not part of the stored record.
  std::string GeneTreeMethod;
  bool GeneDupsFound() const { return NumGeneDups > 0; }
  void Assign(const TGeneDupsInfo& Source) { *this = Source; }
  // The 23-byte record.
  void WriteToFile(std::ostream& F, int32_t SessionVersion) const;
  void ReadFromFile(std::istream& F, int32_t SessionVersion);
};

class TAnalysisInfo : public IDataSubsetAnalysisInfo, public IPublishedProperties {
 public:
  static constexpr int32_t CurrentSessionVersion = 1210;
  static constexpr int32_t CurrentRecordVersion = 4;

  TAnalysisInfo();
  // TAnalysisInfo(), then the linked request and the kind.
  TAnalysisInfo(TDistTreeDlgOption Operation, TProcessPack* ProcessPack);
  ~TAnalysisInfo() override;
  TAnalysisInfo(const TAnalysisInfo&) = delete;
  TAnalysisInfo& operator=(const TAnalysisInfo&) = delete;

  // ---- Links (analysis_info.cpp) ----
  // Unlinks the old request, links Pack (null unlinks) and takes the
  // completion callback of its workflow element.
  void SetMyProcessPack(TProcessPack* Pack);
  TProcessPack* GetMyProcessPack() const { return MyProcessPack; }
  // Unlinks the request Sender; raises "Unexpected sender in
  // ProcessPackFreedNotify" for another sender while a request is linked.
  void ProcessPackFreedNotify(TProcessPack& Sender);
  // Links the progress window (not owned) and hands it the request's
  // workflow progress receiver.
  void SetARP(IRuntimeProgress* Progress);
  IRuntimeProgress* GetARP() const { return ARP; }
  // The progress object of a launched run, owned by the descriptor: it
  // travels with it (launcher, worker thread, completion handler, result
  // window) and is freed with it, before the rest of the descriptor. Links
  // it (SetARP) and gives it the back reference and the data sizes to show.
  void SetOwnedARP(std::unique_ptr<IRuntimeProgress> Progress);
  // Hands the owned progress object over, unlinked from the descriptor
  // (both ways); null when the descriptor owns none.
  std::unique_ptr<IRuntimeProgress> ReleaseARP();
  bool OwnsARP() const { return FOwnedARP != nullptr; }
  // Sets the run-status row Status to "<Progress>%" at most every 50 ms.
  // True when the user asked to stop, so callers may use it as a cancel check.
  bool UpdateProgress(int32_t Progress, const std::string& Status);
  // A deep copy of Source's run data (see analysis_info.cpp); the copy owns
  // its taxon records and has no distance computer and no progress window.
  void Assign(const TAnalysisInfo& Source);

  // ---- Kind, request and options ----
  TDistTreeDlgOption InitialUsrOperation = dtdoPairwiseDist;
  std::unique_ptr<TDistPack> MyDistPack;
  std::unique_ptr<TTreePack> MyTreePack;
  IAnalysisPrefDialog* AnalysisPrefDlg = nullptr;
  // The typed option rows copied out of the options dialog.
  std::vector<std::unique_ptr<TAnalysisSetting>> AnalysisSettings;
  // The typed setting of that name; null when none.
  TAnalysisSetting* FindAnalysisSetting(std::string_view Name) const;
  std::unique_ptr<TStringList> OptionValues;
  bool UsesAppLinkerOptions = false;
  bool IsQuenbyAnalysis = false;
  // The site a variant query asked about (1-based; -1 for none).
  int32_t QuenbySite = -1;
  bool TransposeData = false;
  bool CodonsTreatedAsMissingData = false;
  TWorkflowElementFinishedCallBack WorkflowElementFinishedCallback;
  // What a run of a workflow step leaves for the workflow to show or discard
  // (a distance command's matrix result); owned.
  std::unique_ptr<IAnalysisEngine> WorkflowResults;
  std::unique_ptr<IAnalysisSummary> AnalysisSummary;
  std::chrono::steady_clock::time_point LastProgressUpdate;
  int32_t SessionVersion = CurrentSessionVersion;
  int32_t RecordVersion = CurrentRecordVersion;

  // ---- Data and data subset ----
  std::string DataFilename;
  int32_t NoOfSeqs = 0;
  int32_t NoOfSites = 0;
  int32_t NoOfStates = 0;
  int32_t NoOfInfoSites = 0;
  int32_t ConstContribute = 0;
  int32_t TvWeight = 0;
  int32_t NoOfGammaCat = 0;
  int32_t MySiteCoverage = 0;
  int32_t SearchFactor = 0;
  int32_t SearchLevel = 0;
  int32_t MaxNoOfTrees = 0;
  TDataSubsetOptions SubsetOptions;
  std::string RecodeScheme;
  std::string RecodeSchemeName;
  TStringList* MyLabelsUsed = nullptr;  // not owned
  std::string SiteLabelsText;
  std::vector<int32_t> SiteNumbers;
  // Prepared sequences (not owned unless made by the descriptor itself).
  TStringList* MySeqStrings = nullptr;
  TStringList* MyOriSeqStrings = nullptr;
  std::vector<std::unique_ptr<TStringList>> MyPartitionSeqs;
  TSeqRowList MyDistSeqData;
  // The genetic code of the data set MyDistSeqData came from, taken with them
  // so that a worker computing from them never reads the open data set.
  std::string DistCodeTable;
  TSeqRowList MySiteData;
  std::vector<int32_t> MySiteFreqs;
  int64_t NumSitePatterns = 0;
  int64_t NumSitePatternsUsed = 0;
  std::vector<int32_t> BootTable;
  bool TaxaRemovedForLackOfData = false;

  // ---- Taxa and groups ----
  // The used taxon records in analysis order: the descriptor's own copies,
  // with a share of the character buffers they point at, so the descriptor
  // and the windows that keep it never read the data set it came from.
  TOwnedOtuInfos MyUsedOtuInfos;
  TStringList MyOtuNames;
  int32_t NoOfGps = 0;
  std::vector<int32_t> MyGpIds;
  int32_t MyNoOfClusters = 0;
  std::vector<int32_t> MyClusterIds;
  std::string EpFocalSequenceName;

  // ---- Trees, matrices and engines ----
  std::unique_ptr<TTreeList> MyOriTreeList;
  std::unique_ptr<TTreeData> MyOriTree;
  std::unique_ptr<TPartitionList> MyBootPartitionList;
  // The bootstrap list holds subsampling means (a TMeanBclPartitionList).
  bool BootPartitionListIsMeanBcl = false;
  std::string UserTreeFile;
  std::string MyUserNewickTree;
  bool UserTreeIsRooted = false;
  bool UserTreeFromEditor = false;
  bool TaxaDroppedByUserTree = false;
  bool TreeContainsTimes = false;
  bool KeepUserTreeTimes = false;
  TDistanceMatrix MyOriD;
  TDistanceMatrix MyShowD;
  TDistanceMatrix MyBootD;
  std::unique_ptr<IMLAnalyzerInfo> MyMLAnalyzer;
  std::unique_ptr<IAnalysisEngine> MyVelocronComputer;
  std::unique_ptr<TModelInfo> ModelInfo;
  int32_t MyInitialTreeMethod = 0;
  // -1 until the options set it: the analyzer keeps its own (no filter).
  // A filter of 0 would keep every rearrangement search from growing.
  long double MLSearchFilter = -1;
  int32_t NumberOfThreads = 1;
  int32_t NumStartingMpTrees = 1;
  int32_t NoOfReps = 0;
  int32_t ValidReps = 0;
  // The bootstrap replicates asked for, when the user stopped the run before
  // they were all done (its supports then stand on ValidReps of them, and the
  // window and caption say so); -1 for a stopped run whose count was
  // adaptive; 0 for a run that was not stopped. Sessions keep it.
  int32_t BootRepsAskedBeforeStop = 0;
  // The distance computer of the run; Owned: freed with the descriptor.
  void SetMyDistComputer(IAnalysisEngine* Computer, bool Owned);
  IAnalysisEngine* GetMyDistComputer() const { return FDistComputer; }
  int32_t NumBestFitModels() const;

  // ---- Clock and divergence times ----
  TClockType ClockType = ctUnknown;
  TClockLevel ClockLevel = clUnknown;
  int32_t GlobalClockType = 0;
  bool ClockTypeSet = false;
  bool MergeRates = false;
  long double MaxRateRatio = 20;
  bool UseFixedEvolutionaryRate = false;
  double FixedEvolutionaryRate = 1.0;
  bool PropagateConstraints = true;
  // The calibrations or tip dates of the run (owned only when the
  // descriptor made the list: from a session or by Assign).
  TCalibrations* Calibrations = nullptr;
  void SetCalibrations(std::unique_ptr<TCalibrations> List);
  std::string CalibrationFile;
  std::unique_ptr<TStringList> VelocronExportLines;
  std::string LogLikelihoodWithClock;
  std::string LogLikelihoodWithoutClock;
  std::string MolecularClockTest;
  std::string InvarWithClock;
  std::string GammaWithClock;
  std::string InvarWithoutClock;
  std::string GammaWithoutClock;
  std::string DegreesOfFreedom;
  std::string FullModelName;
  std::string CodonPositionsUsed;

  // ---- Little bootstraps and subsampling ----
  bool IsSubsampling = false;
  double PercentSitesPerSubSample = -1;
  int64_t MaxNumSitesPerSubSample = 0;
  int32_t MaxNumRepsPerSubSample = 50;
  int32_t MaxNumBootstrapSubSamples = -1;
  int32_t NumRepsPerSubSample = 1;
  int32_t NumSubSamples = 1;
  int32_t NumSitesPerSubSample = 0;
  bool UseAdaptiveRepsPerSample = false;
  bool UseAdaptiveNumSamples = false;
  bool UseAdaptivePercentageOfSites = false;
  bool DoLbsDoubleCheck = false;
  bool SkipReplicateTreeSwapping = true;
  bool DoLbsTimeEstimation = false;
  std::unique_ptr<TLittleBootstrapsSummary> LittleBootstrapsSummary;

  // ---- Model selection ----
  bool UseSmartFiltersForModelTest = false;
  double ModelTestBicDelta = 20;
  std::string PruvexCaption;
  std::string ModelSelectionCaption;

  // ---- Strell ----
  std::string StrellTargetSequence;
  std::string StrellTargetName;

  // ---- Queries and setters (analysis_info_queries.cpp) ----
  bool IsCodonByCodon() const { return SubsetOptions.Contains(dsoUseCodon); }
  bool NeedsMissingDataCounted() const { return IsSubsampling && UseAdaptivePercentageOfSites; }
  int64_t TotalNoOfSites() const { return static_cast<int64_t>(NoOfSeqs) * NoOfSites; }
  bool IsLargeDataForML() const;
  bool IsTimingAnalysis() const;
  bool IsAncestralSeqsOperation() const;
  bool IsPairwiseStyleAnalysis() const;
  bool TreeNeedsRootedOnOutgroup(TDistTreeDlgOption Operation) const;
  // From the distance pack, else as recorded when the descriptor was linked
  // to its request on the main thread (worker threads ask it too, and never
  // reach the open data). Raises "AnalysisInfo is missing packs" with
  // neither, unless the descriptor is a gene-duplication or branch-length
  // divergence-time one.
  bool isAminoAcid() const;
  // Whether the data the analysis took its taxa from were protein-coding, as
  // recorded when it took them; a descriptor that took none (one read from a
  // session) had no codons to speak of.
  bool IsCoding() const;
  bool HasDistPack() const { return MyDistPack != nullptr; }
  int32_t NoOfTaxa() const;
  int32_t OrigNumSites() const;
  int32_t GetMyBootReps() const { return FMyBootReps; }
  void SetMyBootReps(int32_t Value) { FMyBootReps = Value; }
  void SetFixedEvolutionaryRate(double Rate);
  double GetTargetPrecisionStdDev() const { return FTargetPrecisionStdDev; }
  // Accepts 1 or 2.5; raises "invalid target precision std dev. Must be 1 or
  // 2.5 but got <value>" otherwise.
  void SetTargetPrecisionStdDev(double Value);
  std::string PercentSitesPerSubSampleStr() const;
  bool AllLittleBootstrapParamsAreAdaptive() const;
  bool AllLittleBootstrapParamsAreFixed() const;
  bool CanDisplayConsensusTree() const;
  bool IsPruvex() const { return InitialUsrOperation == dtdoMLPruvex; }
  int32_t NumCalibrations() const;
  bool HasCalibrations() const { return NumCalibrations() > 0; }
  bool IsVcdt() const;
  bool UsesCalibrationDensities() const;
  bool IsCompleteDeletion() const { return SubsetOptions.Contains(dsoCompleteDeletion); }
  bool IsPairwiseDeletion() const { return SubsetOptions.Contains(dsoPairwiseDeletion); }
  bool IsPartialDeletion() const { return SubsetOptions.Contains(dsoPartialDeletion); }
  bool HasDeletionOption() const { return IsCompleteDeletion() || IsPairwiseDeletion() || IsPartialDeletion(); }
  int32_t SiteCoverage() const { return IsPartialDeletion() ? MySiteCoverage : -1; }
  int32_t SiteCoverageReverse() const { return 100 - SiteCoverage(); }
  // The group record bound to the used taxa and the tree list.
  TGroupInfo& GroupInfo();
  TStringList& MyGpNames();
  void SetMyGpNames(const TStringList& List);
  // The outgroup flags by taxon index.
  TBoolArray GetOutgroupMembers() const;
  // Copies the records of List (with a share of the active data set's
  // character buffers) as the used taxa; the group record takes them.
  void SetMyOtuInfos(const TOtuInfoList& List);
  // Main thread. Whether the open sequence data are still those the taxa
  // were taken from (true when none were taken): a launch that asked the user
  // meanwhile prepares nothing from other data (data/command_data.h).
  bool TaxaSourceIsActive() const;
  // Takes the tree list, binds the group record to it and copies the
  // species names of the used taxa into it.
  void SetMyOriTreeList(std::unique_ptr<TTreeList> List);
  double MaxPercentSnvDiffForIdentSeqs() const;
  TVelocronVarianceMethod VelocronVarianceMethod() const;
  TStringList AnalysisPrefsChosen() const;
  std::string OperatingSystem() const;
  std::string UserTreeFileNameOnly() const;
  // The focal sequence of the evolutionary-probability analysis; raises when
  // it is not defined or has no prepared sequence.
  std::string GetEPFocalSequence() const;
  std::string DataTitle() const;
  bool OutgroupDefined() const;
  bool IngroupDefined() const;

  // Gene duplications: every setter creates the record on demand.
  bool IsGeneDupsTree() const { return FGeneDupsInfo != nullptr; }
  void SetIsGeneDupsTree(bool Value);
  void SetIsGeneDups(bool Value) { SetIsGeneDupsTree(Value); }
  TGeneDupsInfo& GeneDupsInfo();
  const TGeneDupsInfo* GetGeneDupsInfo() const { return FGeneDupsInfo.get(); }
  bool GeneTreeRooted() const { return FGeneDupsInfo && FGeneDupsInfo->GeneTreeRooted; }
  bool SpeciesTreeRooted() const { return FGeneDupsInfo && FGeneDupsInfo->SpeciesTreeRooted; }
  bool UsedSpeciesTree() const { return FGeneDupsInfo && FGeneDupsInfo->UsedSpeciesTree; }
  int32_t NumConfigs() const { return FGeneDupsInfo ? FGeneDupsInfo->NumConfigs : 0; }
  int32_t NumGeneDups() const { return FGeneDupsInfo ? FGeneDupsInfo->NumGeneDups : 0; }
  int32_t NumSpeciations() const { return FGeneDupsInfo ? FGeneDupsInfo->NumSpeciations : 0; }
  int32_t NumSpecies() const { return FGeneDupsInfo ? FGeneDupsInfo->NumSpecies : 0; }
  int32_t GeneDupsRootIndex() const { return FGeneDupsInfo ? FGeneDupsInfo->GeneDupsRootIndex : -1; }
  bool GeneDupsFound() const { return FGeneDupsInfo && FGeneDupsInfo->GeneDupsFound(); }
  void SetGeneTreeRooted(bool Value) { GeneDupsInfo().GeneTreeRooted = Value; }
  void SetSpeciesTreeRooted(bool Value) { GeneDupsInfo().SpeciesTreeRooted = Value; }
  void SetUsedSpeciesTree(bool Value) { GeneDupsInfo().UsedSpeciesTree = Value; }
  void SetNumConfigs(int32_t Value) { GeneDupsInfo().NumConfigs = Value; }
  void SetNumGeneDups(int32_t Value) { GeneDupsInfo().NumGeneDups = Value; }
  void SetNumSpeciations(int32_t Value) { GeneDupsInfo().NumSpeciations = Value; }
  void SetNumSpecies(int32_t Value) { GeneDupsInfo().NumSpecies = Value; }
  void SetGeneDupsRootIndex(int32_t Value) { GeneDupsInfo().GeneDupsRootIndex = Value; }

  // Per-taxon divergence-time service data: NoOfTaxa slots made on first use.
  void SetMyChronoraTaxonData(int32_t Index, const TChronoraTaxonDataBase* Data);
  int32_t ChronoraTaxonDataCount() const;
  bool HasChronoraData() const { return ChronoraTaxonDataCount() > 0; }
  const TChronoraTaxonDataBase* GetChronoraTaxonData(int32_t Index) const;

  // ---- Caption phrases (analysis_info_captions.cpp) ----
  std::string DistComputationTypeTitleCaption() const;
  std::string DistComputationTypeShortCaption() const;
  std::string DistUnitCaption() const;
  std::string DistGammaParaCaption() const;
  std::string DistHeteroPatternCaption() const;
  std::string DisparityInfoCaption() const;
  std::string DistModelName() const;
  std::string MLRatesCaption() const;
  std::string CodonPositions() const;
  std::string SiteLabelsCaption() const { return SiteLabelsText; }
  std::string DataSubsetSummary() const;
  TStringList SubsetOptionsToStringList() const;

  // ---- Published properties (analysis_info_properties.cpp) ----
  // Reading never opens a window; a descriptor without packs reads
  // isAminoAcid as false.
  std::string PublishedClassName() const override { return "TAnalysisInfo"; }
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override;
  bool PublishesProperty(std::string_view Name) const override;
  std::vector<std::string> PublishedPropertyNames() const override;

  // ---- Session record (analysis_info_session.cpp) ----
  // Writes the current layout (fields that need a session above 601 only
  // when Version is above 601). Raises EFileError on a write error.
  void WriteToFile(std::ostream& F, int32_t Version = CurrentSessionVersion) const;
  // Reads the layout of a session of Version into this (fresh) descriptor. A
  // damaged or short record raises EFileError ("Damaged session data: ...")
  // and leaves the descriptor as it was.
  void ReadFromFile(std::istream& F, int32_t Version);
  // Diagnostic name=value lines of the whole descriptor.
  TStringList StateToStringList(const std::string& Comment) const;

  // ---- Getting and finalising the options (analysis_info_options.cpp) ----
  // Asks for the options of the run (the options dialog, or the settings of
  // a workflow step) and finalises the run settings. False when the launcher
  // is to stop: the user cancelled, or the options of a workflow step were
  // only collected. Errors of the taxon set-up and of the data checks pass
  // to the launcher.
  bool GetAnalysisOptions(TDistTreeDlgOption Operation);
  // The same with the given dialog (the program-wide one when null).
  bool DoGetAnalysisOptions(TDistTreeDlgOption Operation, IAnalysisPrefDialog* Dialog);
  // The options of the analysis and of an outside program: true only when
  // the dialog stored both (Save Settings).
  bool GetZovaAndAppLinkerOptions(TDistTreeDlgOption Operation);
  // The options road of the tumour clone analysis (its own dialog first).
  bool GetTumivarOptions(TDistTreeDlgOption Operation);
  void InitAnalysisPrefsDlg(TDistTreeDlgOption Operation);
  // Raises code 4505 "Codon-based tests Of selection require coding
  // sequences." for a codon-based selection test without coding data.
  void CheckCodonBasedTestCorrectData(TDistTreeDlgOption Operation) const;
  void ConstructDistPack(TDistTreeDlgOption Operation, const TStringList& Settings);
  void ConstructTreePack(TDistTreeDlgOption Operation, const TStringList& Settings);
  void SetupDeletionOption();
  void UpdateClockSettings(TDistTreeDlgOption Operation);
  // Switches the dialog's kind to its subsampling kind when the user chose
  // the fast method; true for the six subsampling kinds.
  bool CheckIfSubsamplingSelected();
  bool CheckSwitchToSubsamplingOperation();
  void AddChosenOptionsToRuntimeProgress(const TStringList& Options);
  void SetupSiteLabelTypeOptions();
  void FetchSiteLabelTypeOptions();
  void AddCodonPositionSubsets();
  void FinalizeDistSubsetOptions(TDistTreeDlgOption Operation);
  void FinalizeMPSubsetOptions(TDistTreeDlgOption Operation);
  void FinalizeMLOptions();
  void FinalizeMLThreadAndInitialTreeOptions(TDistTreeDlgOption Operation);
  void FinalizeIQTreeSubsetOptions();
  void FinalizeCodonOmegaOptions();
  // The subset options every distance and every parsimony analysis adds.
  void AddDistanceSubsets();
  void AddParsimonySubsets();
  bool HasSiteLabelTypes() const;
  bool IsIncludeOnlyLabelledSites() const;
  bool IsIncludeOnlyUnlabelledSites() const;
  bool IsRecodeBases() const;
  // The dialog's rules and state; null without a dialog.
  TAnalysisPrefs* Prefs() const;
  void SetUseSmartFiltersForModelTest(bool Value) { UseSmartFiltersForModelTest = Value; }
  // The chosen options as the dialog listed them when the run was accepted.
  const TStringList& ChosenOptionStrings() const { return FChosenOptionStrings; }

  // Typed settings by name (names are compared on their first 255 characters).
  bool HasSetting(std::string_view Name) const { return FindAnalysisSetting(Name) != nullptr; }
  bool HasFloatSetting(std::string_view Name) const;
  bool HasIntegerSetting(std::string_view Name) const;
  // A string or a pick-list setting.
  bool HasStringSetting(std::string_view Name) const;
  // Raise "The setting named "<name>" was not found in TAnalysisInfo", or a
  // message naming the expected type, instead of answering.
  double GetFloatSetting(std::string_view Name) const;
  int32_t GetIntegerSetting(std::string_view Name) const;
  std::string GetStringSetting(std::string_view Name) const;
  void ClearAnalysisSettings();
  // The value of Name in OptionValues; empty without it.
  std::string GetOptionValue(const std::string& Name) const;
  // The current value of the dialog's pick-list row; empty without a dialog.
  std::string GetPickListSettingValue(const std::string& Name) const;
  // "Number of Threads" of OptionValues, else the processors less one (at least 1).
  int32_t NumThreadsToUseCC() const;

  // ---- Taxa, groups and outgroup (analysis_info_taxa.cpp) ----
  // Takes the selected taxa (only grouped ones for group analyses), numbers
  // the groups and checks there are enough taxa and groups for Operation.
  void SetupUsedOtuInfos(TDistTreeDlgOption Operation);
  void SetupOutgroupMembers();
  void SetupOutgroupMembers(const TOtuInfoList& List);
  void SetupGroupIds();
  // Marks the outgroup taxa named in a groups file; true when any was marked.
  bool LoadGroupAndOutgroupInfo(const std::string& FileName, const TStringList& Names);
  bool GetMyOutgroupMembers(int32_t Index) const;
  void SetMyOutgroupMembers(int32_t Index, bool Value);
  TBoolArray MyOutgroupMembersArray() const { return GetOutgroupMembers(); }
  void CountIngroupAndOutgroupNodes(int32_t& Ingroup, int32_t& Outgroup) const;
  bool TransferTreeOutgroupInfoToOtuInfos(int32_t TreeIndex);
  bool TransferTreeOutgroupInfoToOtuInfos(const std::vector<TOutgroupNameValuePair>& Pairs);
  void UpdateTreeListOutgroupMembersFromOtuInfos();
  // The used taxa are copies: after the user edits the outgroup of the
  // active data, this takes the marks and group names of the taxa of the
  // same names.
  void TakeOutgroupOfActiveData();
  // Appends the taxa chosen as Taxon A, Taxon B and Outgroup.
  void FillThreeOutInfos(TOtuInfoList& List) const;
  void GetThreeTaxa(int32_t& A, int32_t& B, int32_t& Outgroup) const;
  TStringList GetOtuNamesList() const { return MyOtuNames; }
  TStringList GetUsedOtuNames() const;
  void SetupOtuNamesFromTreeList();
  bool AllOtusHaveSpName() const;
  bool AtLeastOneOtuHasSpName() const;
  TStringList AllSpeciesNamesToStringList() const;
  TStringList UniqueSpeciesNamesToStringList() const;
  bool UpdateSpNamesInTreeList();
  TStringList SequencesToStringList() const;
  // The prepared sequences become the original ones; Seqs the new ones.
  void AddSubsampleSeqs(const TStringList& Seqs);
  bool SeqStringsToZovaFile(const std::string& FileName, const std::string& Title, const std::string& DataType) const;
  // Writes Seqs named by Names in the program's own sequence format.
  static bool DoSeqStringsToZovaFile(const TStringList* Seqs, const TStringList& Names, const std::string& FileName,
                                     const std::string& Title, const std::string& DataType);
  // Expands a resampled alignment of site-pattern counts (see
  // ExpandBootAlignmentToFullSeqData) and writes it as DoSeqStringsToZovaFile does.
  static bool ExpandLbsBootAlignmentToZovaFile(const std::vector<int32_t>& Counts, int32_t NumPatterns,
                                               int32_t NumSites, const TStringList& Seqs, const TStringList& Names,
                                               const std::string& FileName, const std::string& DataType);

  // ---- The user tree (analysis_info_user_tree.cpp) ----
  // Reads and checks the user's tree file against the taxa of the analysis,
  // prunes tree taxa the data lack, and asks the user how to resolve a tree
  // that lacks data taxa or is not Newick. False when the user cancelled.
  bool GetUserTreeInput(TDistTreeDlgOption Operation, const std::string& TreeFile, IRuntimeProgress* Progress,
                        TStringList* Names, TTreeType Replacement, bool NoAutomaticTree);
  // The strict check of a divergence-time tree; errors are shown, false.
  bool GetVelocronUserTreeInput(const std::string& TreeFile, const TOtuInfoList& OtuInfos);
  bool GetUCSC_46_SpeciesTree();

  // ---- IDataSubsetAnalysisInfo ----
  TDataSubsetOptions GetSubsetOptions() const override { return SubsetOptions; }
  const TOtuInfoList& GetUsedOtuInfos() const override { return MyUsedOtuInfos.List(); }
  void DeleteUsedOtuInfo(int32_t Index) override;
  const TStringList* GetLabelsUsed() const override { return MyLabelsUsed; }
  std::string GetRecodeScheme() const override { return RecodeScheme; }
  int32_t GetSiteCoverage() const override { return SiteCoverage(); }
  TDistTreeDlgOption GetUsrOperation() const override { return InitialUsrOperation; }
  // The linked list, or one of the descriptor's own made on first use.
  TStringList& GetSeqStrings() override;
  int32_t GetNoOfSeqs() const override { return NoOfSeqs; }
  void SetNoOfSeqs(int32_t Value) override { NoOfSeqs = Value; }
  int32_t GetNoOfSites() const override { return NoOfSites; }
  void SetNoOfSites(int32_t Value) override { NoOfSites = Value; }
  TStringList& GetOtuNames() override { return MyOtuNames; }
  std::string GetUserNewickTree() const override { return MyUserNewickTree; }
  void SetUserNewickTree(const std::string& Value) override { MyUserNewickTree = Value; }
  TTreeList* GetOriTreeList() override { return MyOriTreeList.get(); }
  IAnalysisSummarySink* GetAnalysisSummary() override;
  IRuntimeProgress* GetProgress() override { return ARP; }
  bool GetTransposeData() const override { return TransposeData; }
  void SetTaxaRemovedForLackOfData(bool Value) override { TaxaRemovedForLackOfData = Value; }

  // Hands over owned copies of taxon records; the descriptor then owns them.
  void SetOwnedOtuInfos(std::vector<std::unique_ptr<TOtuInfo>> Records);

 protected:
  TProcessPack* MyProcessPack = nullptr;
  IRuntimeProgress* ARP = nullptr;
  std::unique_ptr<IRuntimeProgress> FOwnedARP;

 private:
  friend class TProcessPack;
  void LinkPack(TProcessPack* Pack);
  void UnlinkPack();
  // The request Sender is going away: called by it under its links' lock.
  void ForgetProcessPack(TProcessPack& Sender);
  // The links of the request MyProcessPack, shared with it: they outlive
  // the request, so a descriptor released on a worker thread can unlink
  // itself while the request goes away on the main thread.
  std::shared_ptr<TPackLinks> FPackLinks;
  std::unique_ptr<TGroupInfo> FGroupInfo;
  std::unique_ptr<TGeneDupsInfo> FGeneDupsInfo;
  // Characters per sequence of the data set the used taxa were copied from.
  int32_t FUsedCharLength = -1;
  // Whether that data set was protein-coding, taken with its taxa.
  std::optional<bool> FUsedDataIsCoding;
  // Whether the request's data were amino acids (or codons), taken when the
  // descriptor was linked to the request.
  std::optional<bool> FDataIsAmino;
  // The sequence set the taxa were taken from, not kept alive by this; set
  // once they were taken.
  std::weak_ptr<TD_InputSeqData> FTaxaSource;
  bool FTaxaTaken = false;
  std::unique_ptr<TStringList> FOwnedSeqStrings;
  std::unique_ptr<TStringList> FOwnedLabelsUsed;
  std::unique_ptr<TStringList> FOwnedOriSeqStrings;
  // The private options dialog of a workflow step collecting its settings.
  std::unique_ptr<IAnalysisPrefDialog> FPrivatePrefDlg;
  TStringList FChosenOptionStrings;
  // The temporary file of a pruned user tree; removed with the descriptor.
  std::string FPrunedTreeFile;
  std::unique_ptr<TCalibrations> FOwnedCalibrations;
  IAnalysisEngine* FDistComputer = nullptr;
  std::unique_ptr<IAnalysisEngine> FOwnedDistComputer;
  std::vector<std::unique_ptr<TChronoraTaxonDataBase>> FChronoraTaxonData;
  bool FHasChronoraSlots = false;
  // Outgroup flags read from a session, for when no tree list is bound yet.
  TBoolArray FSessionOutgroupFlags;
  int32_t FMyBootReps = 0;
  double FTargetPrecisionStdDev = 2.5;
};

// The Strell query-placement descriptor: the query and its distances.
class TStrellAnalysisInfo : public TAnalysisInfo {
 public:
  TStrellAnalysisInfo();
  TStrellAnalysisInfo(TDistTreeDlgOption Operation, TProcessPack* ProcessPack);
  ~TStrellAnalysisInfo() override;
  // The query aligned with each taxon, as consecutive pairs of sequences.
  std::unique_ptr<TSequenceList> PairWiseAlignments;
  TPairwiseDistances TargetDistances;
  // Reads the query file: a line with ">" names the query (text after its
  // first character), any other line is the sequence; the last of each wins.
  void ReadTargetData(const std::string& FileName);
  // TargetDistances from PairWiseAlignments, by the installed computer.
  void ComputePwDistances();
  // MyOriD grown by the query, which becomes the last taxon of the matrix
  // and of MyOtuNames.
  void UpdateAugmentedMatrix();
};

using TPairwiseDistancesComputer = std::function<TPairwiseDistances(const TStrellAnalysisInfo& Info)>;
// Installed by the distance module.
void SetPairwiseDistancesComputer(TPairwiseDistancesComputer Computer);

}  // namespace zova
