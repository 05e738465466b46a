#pragma once
// The shared vocabulary of the program: enumerations and sets that travel
// between subsystems, array and record types, callback types and typed
// constants. Session and options files store several enumerations by ordinal,
// so member order is binding: append nothing in the middle, reorder nothing.
// Every enumeration is one byte; members are unscoped so their prefixed names
// read as they do everywhere else in the program (dtdoMLTree, ExportCSV).
// The run-time switches and program-wide locks are in zova_switches.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/enum_set.h"
#include "platform/callbacks.h"

namespace zova {

// Number of members of an enumeration (specialised below for each one).
template <typename E>
inline constexpr std::size_t EnumMemberCount = 0;

#define ZOVA_ENUM_COUNT(E, LastMember) \
  template <>                          \
  inline constexpr std::size_t EnumMemberCount<E> = static_cast<std::size_t>(LastMember) + 1

// ---------------------------------------------------------------------------
// Data set and site description

// One attribute of an alignment column; zovLast closes the range.
enum TSiteAttrType : uint8_t {
  zovNone,
  zovUse,
  zov0thBase,
  zov1stBase,
  zov2ndBase,
  zov3rdBase,
  zovGap,
  zovMissing,
  zovConst,
  zovVar,
  zovParsimInfo,
  zovSingleton,
  zovLabelled,
  zov0Fold,
  zov2Fold,
  zov4Fold,
  zovCoverage,
  zovCpG,
  zovAminoConst,
  zovAminoVar,
  zovAminoParsimInfo,
  zovAminoSingleton,
  zovAminoLabelled,
  zovAminoGap,
  zovAminoMissing,
  zovNucConst,
  zovNucGap,
  zovNucMissing,
  zovNucVar,
  zovNucParsimInfo,
  zovNucSingleton,
  zovNucLabelled,
  zovCod0Fold,
  zovCod2Fold,
  zovCod4Fold,
  zovLast
};
ZOVA_ENUM_COUNT(TSiteAttrType, zovLast);
static_assert(EnumMemberCount<TSiteAttrType> == 36);
// All attributes of one column.
using TSiteAttr = TEnumSet<TSiteAttrType, 32>;
static_assert(sizeof(TSiteAttr) == 32);

// A codon position to include.
enum icsSetType : uint8_t { zov1stSite, zov2ndSite, zov3rdSite, zovNoncoding };
ZOVA_ENUM_COUNT(icsSetType, zovNoncoding);
using TIncludeCodonPos = TEnumSet<icsSetType>;

enum TIncludeDegeneracy : uint8_t { zovAllFold, zovZeroFold, zovTwoFold, zovFourFold };
ZOVA_ENUM_COUNT(TIncludeDegeneracy, zovFourFold);

// One choice that shapes the data subset handed to an analysis.
enum dsoDataSubsetOption : uint8_t {
  dsoUseNuc,
  dsoUseAmino,
  dsoUseCodon,
  dsoCompleteDeletion,
  dsoPairwiseDeletion,
  dsoPartialDeletion,
  dsoUseOnlyLabelledSites,
  dsoUseOnlyUnlabelledSites,
  dsoUseNonCod,
  dsoUse1stPos,
  dsoUse2ndPos,
  dsoUse3rdPos,
  dsoParsimMap,
  dsoNucToTvParsim,
  dsoDistMap,
  dsoNoMap,
  dsoRemoveInvar,
  dsoRemoveUninfoVar,
  dsoRecodeBases
};
ZOVA_ENUM_COUNT(dsoDataSubsetOption, dsoRecodeBases);
static_assert(EnumMemberCount<dsoDataSubsetOption> == 19);
using TDataSubsetOptions = TEnumSet<dsoDataSubsetOption>;
static_assert(sizeof(TDataSubsetOptions) == 4);

// Which taxon attribute serves as the group; gtiRsv is the group name read from the data.
enum TGroupTagIndex : uint8_t {
  gtiRsv,
  gtiSpecies,
  gtiPopulation,
  gtiContinent,
  gtiCountry,
  gtiCity,
  gtiYear,
  gtiMonth,
  gtiDay,
  gtiTime,
  gtiNone
};
ZOVA_ENUM_COUNT(TGroupTagIndex, gtiNone);

enum TCalendarMonth : uint8_t {
  NoMonth,
  January,
  February,
  March,
  April,
  May,
  June,
  July,
  August,
  September,
  October,
  November,
  December
};
ZOVA_ENUM_COUNT(TCalendarMonth, December);
static_assert(EnumMemberCount<TCalendarMonth> == 13);

enum TOtuDataType : uint8_t { DataDist, DataString };
ZOVA_ENUM_COUNT(TOtuDataType, DataString);

enum TZovaCheckBoxState : uint8_t { cbsChecked, cbsUnchecked, cbsPartiallyChecked };
ZOVA_ENUM_COUNT(TZovaCheckBoxState, cbsPartiallyChecked);

// Format of an input file. dfZov, dfZas, dfZts, dfZdsx and dfZao are the own
// data format, alignment session, tree session, data session and options file.
enum TDataFileFormat : uint8_t {
  dfUnknown,
  dfFasta,
  dfZov,
  dfNexus,
  dfZas,
  dfZts,
  dfNewick,
  dfZdsx,
  dfPhylip,
  dfPir,
  dfNbrf,
  dfMsf,
  dfIg,
  dfClustal,
  dfText,
  dfCsv,
  dfAbi,
  dfXml,
  dfStaden,
  dfGcg,
  dfBlast,
  dfZao,
  dfHtml
};
ZOVA_ENUM_COUNT(TDataFileFormat, dfHtml);
static_assert(EnumMemberCount<TDataFileFormat> == 23);

// ---------------------------------------------------------------------------
// Export and output

// Output kind of a result: the Disp kinds (and EXtext) are shown, the Save kinds
// written; Excel is the older workbook format, ExcelXml is xlsx.
enum TExportType : uint8_t {
  EXInvalid,
  EXnone,
  EXtext,
  EXtextSave,
  EXcsvDisp,
  EXcsvSave,
  EXexcelDisp,
  EXexcelSave,
  EXexcelXmlDisp,
  EXexcelXmlSave,
  EXfasta,
  EXFastaSave,
  EXodsDisp,
  EXodsSave,
  EXzova
};
ZOVA_ENUM_COUNT(TExportType, EXzova);
using TExportTypeSet = TEnumSet<TExportType>;

// Format of a written file. The first member's spelling is historical and kept.
enum TOutputFileType : uint8_t {
  ExportExelXML,
  ExportExcel,
  ExportODS,
  ExportCSV,
  ExportText,
  ExportZova,
  ExportFasta,
  ExportNone,
  ExportInvalid
};
ZOVA_ENUM_COUNT(TOutputFileType, ExportInvalid);

enum TZovaExportFormat : uint8_t {
  zefPaup4,
  zefPaup3,
  zefZova,
  zefFasta,
  zefPhylip,
  zefExcel,
  zefExcelXml,
  zefOds,
  zefCsv,
  zefTxt,
  zefNexus
};
ZOVA_ENUM_COUNT(TZovaExportFormat, zefNexus);

enum TImageFileFormat : uint8_t { iffPng, iffBitmap, iffTiff, iffJpeg, iffPdf, iffEmf, iffSvg };
ZOVA_ENUM_COUNT(TImageFileFormat, iffSvg);

enum TAncestralStatesExportType : uint8_t {
  asExportMostProbable,
  asExportCurrentSite,
  asExportAllSites,
  asExportChangesList,
  asExportDetails
};
ZOVA_ENUM_COUNT(TAncestralStatesExportType, asExportDetails);

// ---------------------------------------------------------------------------
// Trees and their drawing

enum TTreeDataValue : uint8_t {
  tdvValue,
  tdvValue2,
  tdvValue3,
  tdvTreeLength,
  tdvInitialLogLikelihood,
  tdvLogLikelihood
};
ZOVA_ENUM_COUNT(TTreeDataValue, tdvLogLikelihood);
using TTreeDataValueSet = TEnumSet<TTreeDataValue>;

enum TTreeboxType : uint8_t { tttOriTree, tttBootTree, tttVelocronTree, tttEditBox, tttCustomDivizezoBox };
ZOVA_ENUM_COUNT(TTreeboxType, tttCustomDivizezoBox);

enum TTreeStyle : uint8_t { tsTraditional, tsRadiation, tsCircle };
ZOVA_ENUM_COUNT(TTreeStyle, tsCircle);

enum TBranchStyle : uint8_t { bsRectangular, bsCurved, bsStraight };
ZOVA_ENUM_COUNT(TBranchStyle, bsStraight);

enum TBranchOption : uint8_t { boFullBranch, boHalfBranch, boNoBranch, boBranchOnly };
ZOVA_ENUM_COUNT(TBranchOption, boBranchOnly);

enum TBracketStyle : uint8_t { brsSquare, brsLine, brsNone };
ZOVA_ENUM_COUNT(TBracketStyle, brsNone);

enum TGraphicAlign : uint8_t { gaLeft, gaRight, gaTop, gaBottom };
ZOVA_ENUM_COUNT(TGraphicAlign, gaBottom);

enum TBranchInfoPosition : uint8_t { bipAutomatic, bipAboveBranch, bipBelowBranch };
ZOVA_ENUM_COUNT(TBranchInfoPosition, bipBelowBranch);

enum TNodeType : uint8_t { ntNone, ntNoFocus, ntOTU, ntInterior, ntCompressed, ntHidden, ntRoot };
ZOVA_ENUM_COUNT(TNodeType, ntRoot);

enum TBranchType : uint8_t { btNone, btNoFocus, btExterior, btRootedExterior, btInterior, btRootedInterior };
ZOVA_ENUM_COUNT(TBranchType, btRootedInterior);

enum TNodeMarkerShape : uint8_t {
  msNone,
  msOpenCircle,
  msFilledCircle,
  msOpenSquare,
  msFilledSquare,
  msOpenUpTriangle,
  msFilledUpTriangle,
  msOpenDownTriangle,
  msFilledDownTriangle,
  msOpenDiamond,
  msFilledDiamond
};
ZOVA_ENUM_COUNT(TNodeMarkerShape, msFilledDiamond);

// An undoable tree-editor operation.
enum UndoAction : uint8_t {
  uNone,
  uSetOTUName,
  uSetOTUPrivateName,
  uMoveNode,
  uRemoveOTU,
  uInsertOTU,
  uFlipCluster,
  uFlipAllCluster,
  uMakeRootOnMidPoint,
  uMakeRootByOutgroup,
  uMakeRootOnBranch,
  uEditBranchLength
};
ZOVA_ENUM_COUNT(UndoAction, uEditBranchLength);

// Phase of a tree redraw reported to a progress display.
enum TTreeRebuildPhase : uint8_t {
  rpIdle,
  rpSetPosition,
  rpSetSize,
  rpCreateMetafile,
  rpDrawBranches,
  rpDrawMarkers,
  rpDrawNodeIds,
  rpDrawDivTimes,
  rpDrawStats,
  rpDrawDataCoverage,
  rpDrawBranchLengths,
  rpDrawCharState,
  rpDrawScale,
  rpPaint
};
ZOVA_ENUM_COUNT(TTreeRebuildPhase, rpPaint);

enum TSearchDirection : uint8_t { sdForward, sdBackward };
ZOVA_ENUM_COUNT(TSearchDirection, sdBackward);

// Per-node status flags of the minimum-evolution search.
enum TOLSStatusFlag : uint8_t { msGetPartition, msGetOLS, msReversal };
ZOVA_ENUM_COUNT(TOLSStatusFlag, msReversal);
using TOLSStatus = TEnumSet<TOLSStatusFlag>;

enum TClockType : uint8_t { ctGlobal, ctLocal, ctUnknown };
ZOVA_ENUM_COUNT(TClockType, ctUnknown);

// Clock (linearised tree) test level in standard errors.
enum TClockLevel : uint8_t { clNoStdErr, clOneStdErr, clTwoStdErr, clThreeStdErr, clUnknown };
ZOVA_ENUM_COUNT(TClockLevel, clUnknown);

// ---------------------------------------------------------------------------
// Divergence times and calibrations

enum TCalibrationDensityDistribution : uint8_t { cddNormal, cddExponential, cddUniform, cddLognormal, cddNone };
ZOVA_ENUM_COUNT(TCalibrationDensityDistribution, cddNone);

enum TCalibrationCategory : uint8_t {
  ccDensityNormal,
  ccDensityExponential,
  ccDensityUniform,
  ccMinTimeOnly,
  ccMaxTimeOnly,
  ccMinMaxTime,
  ccFixedTime,
  ccFixedRate,
  ccDensityLogNormal,
  ccNone
};
ZOVA_ENUM_COUNT(TCalibrationCategory, ccNone);

enum TCalibrateClockMode : uint8_t { ccmEvoRate, ccmDivTime, ccmNone };
ZOVA_ENUM_COUNT(TCalibrateClockMode, ccmNone);

enum TConstraintConsistencyStatus : uint8_t { ccsOk, ccsOverestimated, ccsUnderestimated };
ZOVA_ENUM_COUNT(TConstraintConsistencyStatus, ccsUnderestimated);

enum TVelocronVarianceMethod : uint8_t { vvmNone, vvmBootstrap, vvmRates, vvmSampling, vvmRatesAndSampling };
ZOVA_ENUM_COUNT(TVelocronVarianceMethod, vvmRatesAndSampling);

// Analysis chosen in the time-tree wizard.
enum TDiviZezoAnalysis : uint8_t { ttaVelocron, ttaRatelink, ttaEP, ttaLbsInference, ttaLbsTreeTiming };
ZOVA_ENUM_COUNT(TDiviZezoAnalysis, ttaLbsTreeTiming);

enum TDiviZezoWizardMode : uint8_t { ttwmSeqData, ttwmBlens, ttwmVelocronCalibrations };
ZOVA_ENUM_COUNT(TDiviZezoWizardMode, ttwmVelocronCalibrations);

// Step of the time-tree wizard.
enum TTtProcessStep : uint8_t {
  ttpsLoadTree,
  ttpsLoadSeqData,
  ttpsDoOutgroup,
  ttpsDoCalibrations,
  ttpsDoIQSettings,
  ttpsSelectIQTreeOption,
  ttpsDoSettings,
  ttpsLaunchAnalysis,
  ttpsDone,
  ttpsCancelAnalysis,
  ttpsDisableOutgroup
};
ZOVA_ENUM_COUNT(TTtProcessStep, ttpsDisableOutgroup);

// ---------------------------------------------------------------------------
// Tools, validation and run modes

enum TAnalysisWizardMode : uint8_t { awmSeqData };
ZOVA_ENUM_COUNT(TAnalysisWizardMode, awmSeqData);

enum TAnalysisWizardAnalysis : uint8_t { ttaHyPhy, ttaIQTree };
ZOVA_ENUM_COUNT(TAnalysisWizardAnalysis, ttaIQTree);

// A filter of the species-name cleaner.
enum TSpeciesNameTokenFilter : uint8_t { sntfNumber, sntfNonAlphaNumeric, sntfText, sntfRegex };
ZOVA_ENUM_COUNT(TSpeciesNameTokenFilter, sntfRegex);
using TSpeciesNameTokenFilterArray = std::vector<TSpeciesNameTokenFilter>;

enum TValidationMessage : uint8_t { vsError, vsWarning, vsOk };
ZOVA_ENUM_COUNT(TValidationMessage, vsOk);
using TValidationMessages = TEnumSet<TValidationMessage>;

enum TZovaReleaseType : uint8_t { zrtAlpha, zrtBeta, zrtStable, zrtDeveloper };
ZOVA_ENUM_COUNT(TZovaReleaseType, zrtDeveloper);

// What a browser window is for; it decides its tools, title and tray button.
enum TBrowserMode : uint8_t {
  bmBrowser,
  bmCaption,
  bmResults,
  bmHelpBrowser,
  bmDefaultBrowser,
  bmCitation,
  bmFileViewer
};
ZOVA_ENUM_COUNT(TBrowserMode, bmFileViewer);

// How the main window works: analyses run on real data (zrmGui), or write
// analysis-options files over template data (zrmPrototyper; zrmWorkflow is
// the same entered from the workflow tools).
enum TZovaRunMode : uint8_t { zrmGui, zrmPrototyper, zrmWorkflow };
ZOVA_ENUM_COUNT(TZovaRunMode, zrmWorkflow);

// Developer test mode that preloads test files and starts one analysis.
enum TVeskDevType : uint8_t {
  vdtVelocron,
  vdtVcdt,
  vdtVcdtInferDates,
  vdtLoadTreeFile,
  vdtLoadAlignmentFile,
  vdtLoadDistMatrixFile,
  vdtInferML,
  vdtMLUserTree,
  vdtMLGamma,
  vdtMLTsTvBias,
  vdtSiteCoverage,
  vdtIQTree,
  vdtLbsTiming,
  vdtModelSelection,
  vdtConcatenation,
  vdtEP,
  vdtInferNJ,
  vdtTreeSession,
  vdtMLAncestors,
  vdtSiteRates,
  vdtMPTree,
  vdtTopologyEditor,
  vdtMPAncestors,
  vdtCalibrations
};
ZOVA_ENUM_COUNT(TVeskDevType, vdtCalibrations);
static_assert(EnumMemberCount<TVeskDevType> == 24);

// ---------------------------------------------------------------------------
// Records

// The two children of an internal node of a binary tree: tips are 0..n-1 and
// internal node n+i is entry i.
struct TNodeData {
  int32_t des1 = 0;
  int32_t des2 = 0;
};

// A point on the screen.
struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

// One corner of a gradient fill.
struct TTriVertex {
  uint32_t x = 0;
  uint32_t y = 0;
  uint16_t Red = 0;
  uint16_t Green = 0;
  uint16_t Blue = 0;
  uint16_t Alpha = 0;
};

struct TXmlAttribute {
  std::string Name;
  std::string Value;
};

// Carriers of one value to a call queued on the user-interface thread (a file
// to open after a drop, the answer of a close question).
struct TASyncString {
  std::string Value;
};
struct TASyncBoolean {
  bool Value = false;
};

// One motif-search hit.
class TSearchResult {
 public:
  TSearchResult() = default;
  TSearchResult(int32_t aStartSite, int32_t aSeqIndex, int32_t aEndSite, std::string aUserMotif,
                std::string aSearchedMotif, std::string aMatchedText);
  void Assign(const TSearchResult& Source);

  int32_t StartSite = 0;      // site where the hit starts
  int32_t SeqIndex = 0;       // taxon whose sequence holds the hit
  int32_t EndSite = 0;        // site after the last matched site
  std::string UserMotif;      // the motif as typed
  std::string SearchedMotif;  // the motif, or the k-mer with "?" at mismatches
  std::string MatchedText;    // the matched characters of the sequence
};
using TSearchResults = std::vector<std::unique_ptr<TSearchResult>>;

// ---------------------------------------------------------------------------
// Arrays. Dynamic arrays are std::vector; the blocks that were reached through
// pointers are owning std::vector storage with the same element width and
// 0-based indexing.

using TIntArray = std::vector<int32_t>;
using TArrayOfInteger = TIntArray;
using ArrayOfInteger = TIntArray;
using T2DArrayOfInteger = std::vector<TIntArray>;
using T2dArrayOfLongInt = std::vector<std::vector<int32_t>>;
using TArrayOfInt64 = std::vector<int64_t>;
using TArrayOfExt = std::vector<long double>;
using ArrayOfExtended = TArrayOfExt;
using TDivTimesArray = TArrayOfExt;  // one divergence-time bound per node
using TArrayOfArrayOfExt = std::vector<TArrayOfExt>;
using T2DExtArray = TArrayOfArrayOfExt;
using T2dArrayOfExtended = TArrayOfArrayOfExt;
using ArrayOfDouble = std::vector<double>;
using T2DDoubleArray = std::vector<ArrayOfDouble>;
using T3DDoubleArray = std::vector<T2DDoubleArray>;
// One byte per value: std::vector<bool> would pack bits and hand out proxies.
using TBoolArray = std::vector<uint8_t>;
using TArrayOfBoolean = TBoolArray;
using TBoolArrayArray = std::vector<TBoolArray>;
using TArrayArrayOfBoolean = TBoolArrayArray;
using TArrayOfString = std::vector<std::string>;
using T2DStringArray = std::vector<TArrayOfString>;
using TPointArray = std::vector<TPoint>;
using TArrayOfPAnsiChar = std::vector<const char*>;
using TCheckCancelFuncArray = std::vector<TCheckCancelFunc>;

using TArrayOfInt = std::vector<int32_t>;
using PArrayOfInt = TArrayOfInt;
using TArrayOfLongint = std::vector<int32_t>;
using PArrayOfLongint = TArrayOfLongint;
using TArrayOfSmallint = std::vector<int16_t>;
using PArrayOfSmallint = TArrayOfSmallint;
using TArrayOfSingle = std::vector<float>;
using PArrayOfSingle = TArrayOfSingle;
using TArrayOfDouble = std::vector<double>;
using PArrayOfDouble = TArrayOfDouble;
using TArrayOfExtended = std::vector<long double>;
using PArrayOfExtended = TArrayOfExtended;
using TArrayOfBool = std::vector<uint8_t>;
using PArrayOfBool = TArrayOfBool;
using TSiteAttrArray = std::vector<TSiteAttr>;
using PSiteAttrArray = TSiteAttrArray;
using TArrayOfNodeData = std::vector<TNodeData>;
using PArrayOfNodeData = TArrayOfNodeData;
using TArrayOfTPoint = std::vector<TPoint>;
using PArrayOfTPoint = TArrayOfTPoint;
using TArrayOfPChar = std::vector<char*>;
using PArrayOfPChar = TArrayOfPChar;
using TArrayOfPointer = std::vector<void*>;
using TpArrayOfPointer = TArrayOfPointer;
// Rows of integers; rows may differ in length. (Square matrices of extended
// values are TMatrixOfExtended, likelihood/matrix_functions.h.)
using TArrayOfInt2D = std::vector<std::vector<int32_t>>;
using PArrayOfInt2D = TArrayOfInt2D;
using TMatrixOfInt = std::vector<std::vector<int32_t>>;
using PMatrixOfInt = TMatrixOfInt;
using TArrayOfLongint2D = std::vector<std::vector<int32_t>>;
using PArrayOfLongint2D = TArrayOfLongint2D;

// Exactly 65,536 entries, indexed 0..65535.
inline constexpr std::size_t OLSStatusArrayLength = 65536;
using TArrayOfTOLSStatus = std::array<TOLSStatus, OLSStatusArrayLength>;
using PArrayOfTOLSStatus = std::unique_ptr<TArrayOfTOLSStatus>;
// 26 entries indexed by the letters A..Z (index 0 = 'A').
using TArrayAtoZofChar = std::array<char, 26>;

// Pointer aliases.
using PInt = int32_t*;
using PLongint = int32_t*;
using PSmallInt = int16_t*;
using PSingle = float*;
using PDouble = double*;
using PString = std::string*;
using PArrayOfExt = TArrayOfExt*;
using PPointArray = TPointArray*;
using PTriVertex = TTriVertex*;
using PNotifyEvent = TNotifyEvent*;

// ---------------------------------------------------------------------------
// Callback types not already in platform/callbacks.h

using TProgressAndStatusCheckCancel =
    std::function<bool(int32_t Progress, const std::string& AType, const std::string& AInfo)>;
using TRebuildStatusCallback = std::function<void(TTreeRebuildPhase AStatus)>;

// ---------------------------------------------------------------------------
// Typed constants (fixed: never assigned at run time)

inline constexpr char DNAStr[] = "DNA";
inline constexpr char ProteinStr[] = "Protein";
inline constexpr char MuscleExe[] = "muscledarwin64";
inline constexpr char IQTreeExe[] = "iqtreeMac64";
inline constexpr char IQTreeOutputPrefix[] = "IQTree-2-result";
inline constexpr char MuscleInput[] = "SelectedDataFromZOVA";
inline constexpr char MuscleOutput[] = "MuscleResultForSelectedData";
inline constexpr char MuscleRunLog[] = "MuscleRunLog";
// Addresses of outside services; settings of the installation.
inline constexpr char CipresRestUrl[] = "https://cipresrest.sdsc.edu/cipresrest/v1";
inline constexpr char ZovaAssistantUrl[] = "https://www.zova.org/assistant";
inline constexpr TZovaReleaseType ZovaReleaseType = zrtStable;

// Sets of characters as 256-entry membership tables, indexed by unsigned char.
using TCharSet = std::array<bool, 256>;
constexpr TCharSet MakeCharSet(const char* Letters) {
  TCharSet s{};
  for (const char* p = Letters; *p; ++p) s[static_cast<unsigned char>(*p)] = true;
  return s;
}
// Letters of the nucleotides other than N, and of the twenty amino acids.
inline constexpr TCharSet DNABases = MakeCharSet("ABCDGHKMRSTUVWY");
inline constexpr TCharSet AABases = MakeCharSet("ACDEFGHIKLMNPQRSTVWY");
constexpr bool InCharSet(const TCharSet& Set, char C) { return Set[static_cast<unsigned char>(C)]; }

// The lookup table of the reflected CRC-32 polynomial EDB88320.
constexpr std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    t[i] = c;
  }
  return t;
}
inline constexpr std::array<uint32_t, 256> Table = MakeCrc32Table();

// ---------------------------------------------------------------------------

// "Ok", "Over Estimated" or "Under Estimated".
std::string ConstraintConsistencyStatusString(TConstraintConsistencyStatus Status);

}  // namespace zova
