/*
 * Holds the table of analysis commands and runs one of them for a host window. Because a row
 * carries its own data requirement, messages and process types, RunAnalysisCommand needs special
 * treatment only for the two ancestral-sequence actions. A run passes the multithreading guard,
 * the activation of a data file and the data check in that order, then builds a request and hands
 * it to the dispatcher. That dispatcher is a single shared object without a lock, and
 * SetAnalysisDispatcher must have installed one before the first run; until then DispatchAnalysis
 * throws.
 */
#include "app/shell/analysis_commands.h"

#include "common/error_handling.h"
#include "common/errors.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// Error prefixes. The exception's text is appended directly, hence the colon and space at the end
// of each. Every row names its own prefix, so a change here alters the message of all rows that
// share it.
constexpr char P1[] = "Oh no! An error has occurred so that the analysis could not be completed: ";
constexpr char P2[] = "An application error has occurred so that the analysis could not be completed: ";
constexpr char P3[] = "An error has occurred so that the analysis could not be completed: ";
constexpr char P4[] = "Oh no! Living sequence prediction failed: ";
constexpr char P5[] = "Oh no! An error occurred and ZOVA could not complete the analysis: ";
constexpr char P6[] = "Oh no! An error occurred and ZOVA could not complete the command: ";
constexpr char P7[] = "ZOVA application error: ";

// Refusal texts shared by several rows; a text needed once is written in its row.
constexpr char MsgMLTree[] = "Maximum Likelihood tree construction requires sequence data.";
constexpr char MsgMP[] = "Maximum Parsimony Analysis requires sequence data.";
constexpr char MsgML[] = "Maximum Likelihood Analysis requires sequence data.";
constexpr char MsgDiversity[] = "Diversity estimation requires sequence data.";
constexpr char MsgCodon[] = "Codon-based tests of selection require protein-coding DNA sequences.";

// A static inside a function is created on first use, so start-up code in another source file can
// install a dispatcher without depending on the order of initialization. The reference lets
// callers both test and replace it.
TAnalysisDispatcher& Dispatcher() {
  static TAnalysisDispatcher d;
  return d;
}

// Tells whether the active data meet a row's requirement. The host is asked anew on each run,
// because the data may have been activated only a moment earlier.
bool DataPass(TDataRequirement Need, IAnalysisCommandHost& Host) {
  switch (Need) {
    case TDataRequirement::Any:
      return true;
    case TDataRequirement::Sequences:
      return Host.HasSequenceData();
    case TDataRequirement::SequencesOrDistances:
      return Host.HasSequenceData() || Host.HasDistanceData();
    case TDataRequirement::Nucleotides:
      return Host.HasNucleotideData();
    case TDataRequirement::Coding:
      // Coding is the one requirement the user can still meet at this point. If the data are not
      // marked as coding, the host asks for the codons and the test is repeated, because the user
      // may have declined.
      if (Host.HasCodonData()) return true;
      Host.AskUserToSpecifyCodons();
      return Host.HasCodonData();
  }
  // Reached only by a value that is not one of the enumerators. The switch has no default, so
  // compilers can warn about a new requirement without a case.
  return false;
}

// Distances, diversity and composition.
std::vector<TAnalysisCommand> DistanceCommands() {
  using enum TDataRequirement;
  // Each row gives, by position, the action name, caption, multithreading guard, data requirement,
  // refusal text, process types and error prefix. The rows for the overall, within-group,
  // between-group and net means also accept a distance matrix; the others need sequences. Rows
  // starting with ppDistEst name the kind of average or comparison in their second type.
  return {
      {"PairwiseDistanceAction",
       "Compute Pairwise Distances...",
       false,
       Sequences,
       "Distance calculations require sequence data.",
       {ppDistEst, ppPairTaxa},
       P1},
      {"OverallMeanDistanceAction",
       "Compute Overall Mean Distance...",
       false,
       SequencesOrDistances,
       "Distance computation requires sequence or pairwise distance data.",
       {ppDistEst, ppOverallMean},
       P1},
      {"WithinMeanDistanceAction",
       "Compute Within Group Mean Distance",
       false,
       SequencesOrDistances,
       "Within Group average requires sequence or pairwise distance data.",
       {ppDistEst, ppWithinGpAvg},
       P1},
      {"BetweenMeanAction",
       "Compute Between Group Mean Distance...",
       false,
       SequencesOrDistances,
       "Between Group average requires sequence or pairwise distance data.",
       {ppDistEst, ppBetweenGpAvg},
       P2},
      {"NetMeanAction",
       "Compute Net Between Group Mean Distances",
       false,
       SequencesOrDistances,
       "Net Between Group average requires sequence or pairwise distance data.",
       {ppDistEst, ppNetBetweenGpAvg},
       P1},
      {"MeanDiversityWithinAction",
       "Compute Mean Diversity Within Subpopulations",
       false,
       Sequences,
       "Mean Diversity estimation requires sequence data.",
       {ppDistEst, ppAvgInSubPops},
       P1},
      {"MeanDiversityEntireAction",
       "Compute Mean Diversity in Entire Population",
       false,
       Sequences,
       MsgDiversity,
       {ppDistEst, ppAvgOverallPops},
       P1},
      {"MeanDiversityInterPopAction",
       "Compute Mean Interpopulation Diversity",
       false,
       Sequences,
       MsgDiversity,
       {ppDistEst, ppInterPopDiversity},
       P1},
      {"CoefficientOfDifferentiationAction",
       "Compute Coefficient of Differentiation",
       false,
       Sequences,
       MsgDiversity,
       {ppDistEst, ppPorportionInterDiversity},
       P1},
      {"CompositionDistanceAction",
       "Compute Composition Distances",
       false,
       Sequences,
       "Composition distance calculations require sequence data.",
       {ppEstCompDist},
       P1},
      {"PatternDisparityAction",
       "Compute Pattern Disparity Index",
       false,
       Sequences,
       "Disparity index calculations require sequence data.",
       {ppEstDispIndex},
       P1},
      {"DisparityIndexAction",
       "Disparity Index Test of Pattern Heterogeneity",
       false,
       Sequences,
       "Disparity index calculations requires nucleotide sequence data.",
       {ppDistTestPatternHomo},
       P1},
  };
}

// Trees: inference, user trees, ancestors and living sequences.
std::vector<TAnalysisCommand> PhylogenyCommands() {
  using enum TDataRequirement;
  // Rows with Any have an empty refusal text because DataPass cannot fail for them. The guard is
  // set row by row and does not follow from ppML: ConstructMLTreeAction has it,
  // AncestralSeqsMLAction does not. RunAnalysisCommand compares the names of the two AncestralSeqs
  // actions as text, so renaming one here needs the same change there.
  return {
      {"ConstructNJTreeAction", "Construct/Test Neighbor-Joining Tree...", false, Any, "", {ppInfer, ppNJ}, P1},
      {"ConstructMETreeAction", "Construct/Test Minimum-Evolution Tree...", false, Any, "", {ppInfer, ppME}, P1},
      {"ConstructUPGMATreeAction", "Construct/Test UPGMA Tree...", false, Any, "", {ppInfer, ppUPGMA}, P1},
      {"ConstructMPTreeAction",
       "Construct/Test Maximum Parsimony Tree(s)",
       false,
       Sequences,
       MsgMP,
       {ppInfer, ppMP},
       P1},
      {"ConstructMLTreeAction",
       "Construct/Test Maximum Likelihood Tree...",
       true,
       Sequences,
       MsgMLTree,
       {ppInfer, ppML},
       P3},
      {"AnalyzeTreeLSAction",
       "Analyze User Tree by Least Squares",
       false,
       Any,
       "",
       {ppAnalyzeUserTree, ppLeastSquares},
       P1},
      {"AnalyzeTreeMLAction",
       "Analyze User Tree by Maximum Likelihood",
       true,
       Sequences,
       MsgMLTree,
       {ppAnalyzeUserTree, ppML},
       P1},
      {"AnalyzeTreeMPAction", "Analyze User Tree by Parsimony", false, Sequences, MsgMP, {ppAnalyzeUserTree, ppMP}, P1},
      // Bound to no control.
      {"AnalyzeLbsUserTree", "", true, Sequences, MsgMLTree, {ppAnalyzeUserTree, ppLbsAnalyzeTree, ppML}, P1},
      {"AncestralSeqsMLAction",
       "Infer Ancestral Sequences (ML)...",
       false,
       Sequences,
       "Maximum Likelihood ancestral sequence inference requires sequence data.",
       {ppAncSeq, ppML},
       P1},
      {"AncestralSeqsMPAction", "Infer Ancestral Sequences (Parsimony)", false, Sequences, MsgMP, {ppAncSeq, ppMP}, P1},
      {"PredictLivingSequenceAction",
       "&Predict Living Sequence",
       false,
       Sequences,
       "Predict Living Sequence uses Maximum Likelihood Analysis which requires sequence data.",
       {ppAncSeq, ppML, ppPredictLivingSeq},
       P4},
  };
}

// Tests of selection, neutrality and the clock, models and rates, site coverage.
std::vector<TAnalysisCommand> TestAndModelCommands() {
  using enum TDataRequirement;
  // The two Coding rows can make DataPass open the codon question; the Nucleotides rows refuse
  // other data without asking. VimpAction puts ppVIMP in front of the same three types that
  // PredictLivingSequenceAction uses.
  return {
      {"CodonZTestAction", "Codon-based Z-test of Selection", false, Coding, MsgCodon, {ppZtest}, P1},
      {"CodonFisherTestAction",
       "Codon-based Fisher's Exact Test of Selection",
       false,
       Coding,
       MsgCodon,
       {ppFisherExact},
       P1},
      {"TajimaNeutralityTestAction",
       "Tajima's Test of Neutrality",
       false,
       Sequences,
       "Tajima's test of neutrality require sequence data.",
       {ppTajimaNeutrality},
       P1},
      {"FindBestDNAAction", "Find Best DNA/Protein Models (ML)...", true, Sequences, MsgML, {ppModelSelML}, P5},
      {"SubstitutionMatrixAction",
       "Estimate Substitution Matrix (ML)...",
       false,
       Sequences,
       MsgMLTree,
       {ppSubPatternEstML},
       P1},
      {"TransitionBiasAction",
       "Estimate Transition/Transversion Bias (ML)...",
       false,
       Nucleotides,
       "This Maximum Likelihood analysis requires DNA/RNA sequence data.",
       {ppTsTvML},
       P1},
      {"MCLMatrixAction",
       "Compute MCL Substitution Matrix",
       false,
       Nucleotides,
       "MCL substitution matrix calculations require nucleotide sequence data.",
       {ppSubPatternEstMCL},
       P1},
      {"MCLBiasAction",
       "Compute MCL Transition/Transversion Bias",
       false,
       Nucleotides,
       "Transition/transversion bias calculations require nucleotide sequence data.",
       {ppTsTvMCL},
       P1},
      {"GammaParameterMLAction",
       "Estimate Gamma Parameter for Site Rates (ML)...",
       true,
       Sequences,
       MsgMLTree,
       {ppEstRateVarAmongSitesML},
       P1},
      {"PositionByPositionRatesMLAction",
       "Estimate Position-by-Position Rates (ML)...",
       false,
       Sequences,
       MsgMLTree,
       {ppEstRateBySite},
       P1},
      {"MolecularClockTestAction", "Test Molecular - Clock ML", false, Sequences, MsgML, {ppMLClock}, P6},
      {"TajimaRateTestAction",
       "&Tajima's Relative Rate Test",
       false,
       Sequences,
       "Tajima's relative rate test requires sequence data.",
       {ppTajimaRelativeRate},
       P1},
      {"SiteCoverageAction",
       "Compute Site Coverage",
       false,
       Sequences,
       "Computing site coverage analysis requires sequence data.",
       {ppSiteCoverage},
       P7},
      {"VimpAction",
       "VIMP",
       false,
       Sequences,
       "VIMP analysis requires sequence data.",
       {ppVIMP, ppAncSeq, ppML, ppPredictLivingSeq},
       P7},
  };
}

}  // namespace

const std::vector<TAnalysisCommand>& AnalysisCommands() {
  // Built by the lambda on the first call and not changed afterwards. References to the table and
  // pointers to its rows therefore stay valid until the program ends, which FindAnalysisCommand
  // relies on.
  static const std::vector<TAnalysisCommand> table = [] {
    std::vector<TAnalysisCommand> All = DistanceCommands();
    // The elements of a braced list are const, so the rows are copied into All. The resulting
    // order is distances, trees, then tests and models.
    for (const auto& Part : {PhylogenyCommands(), TestAndModelCommands()})
      All.insert(All.end(), Part.begin(), Part.end());
    return All;
  }();
  return table;
}

// Compares the whole name, with case, and returns null when no row has it. Test the result before
// passing the row to RunAnalysisCommand, which takes a reference. If two rows had the same name,
// the first would be found.
const TAnalysisCommand* FindAnalysisCommand(std::string_view Action) {
  for (const auto& c : AnalysisCommands())
    if (c.Action == Action) return &c;
  return nullptr;
}

std::string MultithreadedMLRunningMessage() {
  return "A multi-threaded Maxmimum Likelihood analysis is \n"
         "already running in ZOVA but only one multithreaded\n"
         "calculation may be run at a time. To run multiple\n"
         "ML analyses simultaneously, run each analysis using \n"
         "a single thread.";
}

// Returns the previous dispatcher, so a caller can install its own for a while and put the old one
// back. Installing an empty one makes DispatchAnalysis throw again.
TAnalysisDispatcher SetAnalysisDispatcher(TAnalysisDispatcher D) {
  TAnalysisDispatcher old = std::move(Dispatcher());
  Dispatcher() = std::move(D);
  return old;
}

void DispatchAnalysis(const TAnalysisRequest& Request) {
  // Turns a missing dispatcher into an error with a text of the program's own.
  if (!Dispatcher()) throw EZovaError(MsgAnalysesNotInThisBuild);
  Dispatcher()(Request);
}

// Runs one command and reports how far it got. Only exceptions from building and dispatching the
// request become Failed; one thrown by the host during the checks before that goes on to the
// caller.
TCommandOutcome RunAnalysisCommand(const TAnalysisCommand& Command, IAnalysisCommandHost& Host,
                                   const TCommandSender& Sender) {
  // Comes before any question about data, so the user is not asked to open a file for a command
  // that cannot start now. Rows without the guard do not query the host at all.
  if (Command.MLGuard && Host.MultithreadedCalcIsRunning()) {
    Dialogs().MessageDlg(MultithreadedMLRunningMessage(), TMsgDlgType::mtInformation, {mbOK}, 0);
    return TCommandOutcome::Guarded;
  }
  const bool ancestralML = Command.Action == "AncestralSeqsMLAction";
  const bool ancestralMP = Command.Action == "AncestralSeqsMPAction";
  // The request to activate a data file is left out only for AncestralSeqsMLAction sent by the
  // diagnosis action; the parsimony action has no such exception. The data check below applies in
  // either case.
  if (!(ancestralML && Sender.IsDiagnosisMLAction) && !Host.AskUserToActivateDataFile()) return TCommandOutcome::NoData;
  // Has to follow the activation, since the data to be judged may have been opened only there.
  if (!DataPass(Command.Data, Host)) {
    Dialogs().ShowMessage(Command.DataMessage);
    return TCommandOutcome::WrongData;
  }
  try {
    TAnalysisRequest request;
    // A copy, because the diagnosis case below appends a type, while the row has to stay as it is
    // for later runs.
    request.ProcessTypes = Command.ProcessTypes;
    // Other commands, and runs without a sender, leave the name and the diagnosed site as the
    // request was created.
    if ((ancestralML || ancestralMP) && Sender.HasSender) {
      request.CommonName = Sender.Caption;
      // The caption tells a diagnosis from the ordinary command, and each action is compared with
      // its own text. With DiagnosisAncMLCaption, the ML action sends ppAncSeq, ppML and
      // ppQuenbyAncestInfer plus the site; with another caption it sends just ppAncSeq and ppML.
      // The match is exact, so the sender's caption and the constant must change together.
      if (request.CommonName == (ancestralML ? DiagnosisAncMLCaption : DiagnosisAncMPCaption)) {
        request.ProcessTypes.push_back(ppQuenbyAncestInfer);
        request.DiagnosedSite = Sender.DiagnosedSite;
      }
    }
    DispatchAnalysis(request);
    // Says that the dispatcher returned without an exception, not that the analysis has finished
    // or succeeded.
    return TCommandOutcome::Dispatched;
  } catch (const std::exception& e) {
    // A warning the user has already answered travels with no text: it is
    // not an error to report again.
    if (*e.what() != '\0') Dialogs().ShowMessage(Command.ErrorPrefix + UserErrorText(e));
    // Also the outcome for an exception without text, where no message was shown here.
    return TCommandOutcome::Failed;
  }
}

}  // namespace zova
