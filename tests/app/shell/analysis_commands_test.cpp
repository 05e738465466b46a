/*
 * Runs analysis commands by action name against a fake main window and checks the outcome, the
 * messages shown and the request that reaches the dispatcher. The fixture swaps in a dispatcher
 * that records requests and throws on demand, and recorded dialogs stand in for message boxes. A
 * run goes from table lookup through the running-calculation guard, the data prompt and the data
 * check to the dispatcher, and a test stops it at one of these by setting flags on the host.
 * Requests, dialogs and host counters add up within a test, so later steps clear them or look at
 * the last entry.
 */
#include "app/shell/analysis_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "common/error_handling.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// The main window as the commands see it.
class TFakeHost : public IAnalysisCommandHost {
 public:
  bool MultithreadedCalcIsRunning() const override { return Running; }
  // Counts each prompt and returns the preset answer without touching the data flags, so a test
  // can tell a cancelled prompt from data of the wrong kind.
  bool AskUserToActivateDataFile() override {
    ++Prompts;
    return PromptAnswer;
  }
  bool HasSequenceData() const override { return Seq; }
  bool HasDistanceData() const override { return Dist; }
  // Nucleotide and codon data both need Seq as well, so setting Nuc or Coding alone leaves the
  // host without usable data.
  bool HasNucleotideData() const override { return Seq && Nuc; }
  bool HasCodonData() const override { return Seq && Coding; }
  // Answers false and leaves Coding unset, as if the user declined; a codon command then has to
  // end in WrongData.
  bool AskUserToSpecifyCodons() override {
    ++CodonQuestions;
    return false;
  }
  bool Running = false, PromptAnswer = true, Seq = false, Dist = false, Nuc = false, Coding = false;
  int Prompts = 0, CodonQuestions = 0;
};

class AnalysisCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dispatcher is shared by the whole program and this lambda captures the fixture, so the
    // previous one is kept here and must be put back before the fixture is destroyed.
    FPrevious = SetAnalysisDispatcher([this](const TAnalysisRequest& R) {
      // The request is stored before any throw, so a failed run still leaves its request in the
      // list.
      Requests.push_back(R);
      // Failure is tested first: while it holds text, LibraryFailure has no effect, and a test
      // must clear it to get the library exception.
      if (!Failure.empty()) throw EZovaError(Failure);
      if (LibraryFailure) throw std::length_error("basic_string::_M_create");
    });
  }
  void TearDown() override { SetAnalysisDispatcher(FPrevious); }
  // Looks the command up by name and runs it against Host; the default sender stands for a call
  // that no menu item or view made.
  TCommandOutcome Run(const char* Action, const TCommandSender& Sender = {}) {
    const TAnalysisCommand* c = FindAnalysisCommand(Action);
    EXPECT_NE(c, nullptr) << Action;
    return RunAnalysisCommand(*c, Host, Sender);
  }

  TScopedRecordingDialogs Dialogs;
  TFakeHost Host;
  std::vector<TAnalysisRequest> Requests;
  std::string Failure;
  bool LibraryFailure = false;
  TAnalysisDispatcher FPrevious;
};

TEST_F(AnalysisCommandsTest, TableIsComplete) {
  std::set<std::string> names;
  for (const auto& c : AnalysisCommands()) {
    // The insert reports false for a name already in the set, so a duplicate action is named here
    // before the count below is compared.
    EXPECT_TRUE(names.insert(c.Action).second) << "twice: " << c.Action;
    EXPECT_FALSE(c.ProcessTypes.empty()) << c.Action;
    EXPECT_FALSE(c.ErrorPrefix.empty()) << c.Action;
    // A data message must exist exactly when the command restricts its data: with Any it has to be
    // empty, with any other requirement it has to be filled.
    EXPECT_EQ(c.DataMessage.empty(), c.Data == TDataRequirement::Any) << c.Action;
  }
  // Adding or removing a command in the table means changing this number too.
  EXPECT_EQ(names.size(), 38u);
  EXPECT_EQ(FindAnalysisCommand("NoSuchAction"), nullptr);
}

TEST_F(AnalysisCommandsTest, DataChecksByTheTable) {
  Host.Dist = true;  // a distance matrix is the active data
  EXPECT_EQ(Run("PairwiseDistanceAction"), TCommandOutcome::WrongData);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Distance calculations require sequence data.");
  // A command refused for its data must stop before the dispatcher, so nothing has been recorded
  // yet and the next run fills entry 0.
  EXPECT_TRUE(Requests.empty());
  EXPECT_EQ(Run("OverallMeanDistanceAction"), TCommandOutcome::Dispatched);
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].ProcessTypes, (std::vector<TProcessType>{ppDistEst, ppOverallMean}));
  // Distance-tree and least-squares commands take any data.
  for (const char* any :
       {"ConstructNJTreeAction", "ConstructMETreeAction", "ConstructUPGMATreeAction", "AnalyzeTreeLSAction"})
    EXPECT_EQ(Run(any), TCommandOutcome::Dispatched) << any;
  // The last request belongs to AnalyzeTreeLSAction, the final name of the loop, so the order of
  // that list matters here.
  EXPECT_EQ(Requests.back().ProcessTypes, (std::vector<TProcessType>{ppAnalyzeUserTree, ppLeastSquares}));

  // Amino acids: no nucleotide-only analyses.
  Host.Dist = false;
  // With Seq set and Nuc left false the host has sequences that are not nucleotides, which is
  // enough to refuse the bias command but not the disparity test.
  Host.Seq = true;
  Dialogs.Clear();
  EXPECT_EQ(Run("MCLBiasAction"), TCommandOutcome::WrongData);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Transition/transversion bias calculations require nucleotide sequence data.");
  // The disparity test accepts any sequence data, whatever its message says.
  EXPECT_EQ(Run("DisparityIndexAction"), TCommandOutcome::Dispatched);
}

TEST_F(AnalysisCommandsTest, CodonTestsOfferCodonsFirst) {
  Host.Seq = Host.Nuc = true;
  EXPECT_EQ(Run("CodonZTestAction"), TCommandOutcome::WrongData);
  // The question came up once and was declined, and only then was the data found wrong.
  EXPECT_EQ(Host.CodonQuestions, 1);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Codon-based tests of selection require protein-coding DNA sequences.");
  Host.Coding = true;
  EXPECT_EQ(Run("CodonFisherTestAction"), TCommandOutcome::Dispatched);
  // Once the data is coding the command goes straight on, so the count stays at 1 from the first
  // run.
  EXPECT_EQ(Host.CodonQuestions, 1);
  // Entry 0 is the Fisher test, because the refused Z-test never reached the dispatcher.
  EXPECT_EQ(Requests[0].ProcessTypes, std::vector<TProcessType>{ppFisherExact});
}

TEST_F(AnalysisCommandsTest, LikelihoodGuardAndDataPrompt) {
  Host.Seq = true;
  Host.Running = true;
  EXPECT_EQ(Run("ConstructMLTreeAction"), TCommandOutcome::Guarded);
  // The guard comes before the data prompt: a user who cannot start the analysis is not asked for
  // a data file first.
  EXPECT_EQ(Host.Prompts, 0);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg,
            "A multi-threaded Maxmimum Likelihood analysis is \nalready running in ZOVA but only one "
            "multithreaded\ncalculation may be run at a time. To run multiple\nML analyses simultaneously, run each "
            "analysis using \na single thread.");
  // The clock test has no guard.
  EXPECT_EQ(Run("MolecularClockTestAction"), TCommandOutcome::Dispatched);
  EXPECT_EQ(Host.Prompts, 1);

  // No data and the prompt cancelled: no message at all.
  Host.Running = false;
  // Seq is still true, so the NoData outcome below comes from the cancelled prompt and not from
  // the data flags.
  Host.PromptAnswer = false;
  Dialogs.Clear();
  EXPECT_EQ(Run("ConstructMLTreeAction"), TCommandOutcome::NoData);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(AnalysisCommandsTest, AncestralCommandsFromTheDiagnosisView) {
  Host.Seq = true;
  TCommandSender menu;
  menu.HasSender = true;
  menu.Caption = "Infer Ancestral Sequences (ML)...";
  Run("AncestralSeqsMLAction", menu);
  EXPECT_EQ(Requests.back().ProcessTypes, (std::vector<TProcessType>{ppAncSeq, ppML}));
  EXPECT_EQ(Requests.back().CommonName, "Infer Ancestral Sequences (ML)...");
  // An ordinary menu item sets no site, and the request then carries -1.
  EXPECT_EQ(Requests.back().DiagnosedSite, -1);

  TCommandSender view;
  view.HasSender = true;
  view.IsDiagnosisMLAction = true;
  view.Caption = DiagnosisAncMLCaption;
  view.DiagnosedSite = 42;
  // Restarts the count, so that the two checks below see only the runs made from the view.
  Host.Prompts = 0;
  Run("AncestralSeqsMLAction", view);
  EXPECT_EQ(Host.Prompts, 0);  // the view brings its own data
  // The same action gains a third process type when it comes from the diagnosis view, and the site
  // travels with the request.
  EXPECT_EQ(Requests.back().ProcessTypes, (std::vector<TProcessType>{ppAncSeq, ppML, ppQuenbyAncestInfer}));
  EXPECT_EQ(Requests.back().DiagnosedSite, 42);

  // The parsimony command always asks for data.
  view.Caption = DiagnosisAncMPCaption;
  Run("AncestralSeqsMPAction", view);
  // The likelihood run before it left the count at 0, so this single prompt belongs to the
  // parsimony command.
  EXPECT_EQ(Host.Prompts, 1);
  EXPECT_EQ(Requests.back().ProcessTypes, (std::vector<TProcessType>{ppAncSeq, ppMP, ppQuenbyAncestInfer}));
  // Without a sender the name stays empty.
  Run("AncestralSeqsMPAction");
  EXPECT_TRUE(Requests.back().CommonName.empty());
}

TEST_F(AnalysisCommandsTest, FailuresShowOneMessageWithTheCommandsPrefix) {
  Host.Seq = true;
  // The text ends in a space, and the checks below expect it unchanged, directly after the prefix.
  Failure = "Unable to determine what Statistical Method to use to perform a ";
  const struct {
    const char* Action;
    const char* Prefix;
  } cases[] = {
      {"ConstructNJTreeAction", "Oh no! An error has occurred so that the analysis could not be completed: "},
      {"BetweenMeanAction", "An application error has occurred so that the analysis could not be completed: "},
      {"ConstructMLTreeAction", "An error has occurred so that the analysis could not be completed: "},
      {"PredictLivingSequenceAction", "Oh no! Living sequence prediction failed: "},
      {"FindBestDNAAction", "Oh no! An error occurred and ZOVA could not complete the analysis: "},
      {"MolecularClockTestAction", "Oh no! An error occurred and ZOVA could not complete the command: "},
      {"VimpAction", "ZOVA application error: "},
  };
  // Each case shows its own prefix, so the error text has to come from the command's table entry
  // and not from one shared string.
  for (const auto& c : cases) {
    Dialogs.Clear();
    EXPECT_EQ(Run(c.Action), TCommandOutcome::Failed) << c.Action;
    ASSERT_EQ(Dialogs.Shown().size(), 1u) << c.Action;
    EXPECT_EQ(Dialogs.Shown()[0].Msg, std::string(c.Prefix) + Failure);
  }
  // A library's exception: the prefix, then what happened in plain words.
  Failure.clear();
  LibraryFailure = true;
  Dialogs.Clear();
  EXPECT_EQ(Run("ConstructNJTreeAction"), TCommandOutcome::Failed);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  // The expected text is built with UserErrorText, so the test fixes the route a library exception
  // takes and not its wording.
  EXPECT_EQ(Dialogs.Shown()[0].Msg, std::string(cases[0].Prefix) + UserErrorText(std::length_error("")));
  LibraryFailure = false;
  // Without a dispatcher the command says that the analyses are missing.
  SetAnalysisDispatcher({});
  Dialogs.Clear();
  // An empty dispatcher is reported like any other failure, with the command's prefix; TearDown
  // still restores the one saved in SetUp.
  EXPECT_EQ(Run("TajimaRateTestAction"), TCommandOutcome::Failed);
  EXPECT_EQ(Dialogs.Shown()[0].Msg,
            std::string("Oh no! An error has occurred so that the analysis could not be completed: ") +
                MsgAnalysesNotInThisBuild);
}

TEST_F(AnalysisCommandsTest, AnAnsweredWarningIsNotReportedAgainAsAnError) {
  // The group check of the descriptor warns and stops the analysis.
  Host.Seq = true;
  // This replaces the fixture's recording dispatcher, so Requests stays empty in this test and
  // only the dialogs are checked.
  SetAnalysisDispatcher([](const TAnalysisRequest&) {
    RaiseErrorMessage(4512, "At least one group must be defined.", TMsgDlgType::mtWarning);
  });
  for (const char* action : {"WithinMeanDistanceAction", "BetweenMeanAction"}) {
    for (TModalResult answer : {mrOk, mrNone /* Help */}) {
      SCOPED_TRACE(std::string(action) + (answer == mrOk ? " OK" : " Help"));
      Dialogs.Clear();
      // The reply has to be queued before the run, because the warning is raised and answered
      // inside it.
      Dialogs.PushReply(answer);
      EXPECT_EQ(Run(action), TCommandOutcome::Failed);
      int warnings = 0;
      for (const auto& d : Dialogs.Shown()) {
        // Opening help is recorded as a dialog entry too; skipping those entries leaves the
        // message boxes, of which there must be exactly one for either answer.
        if (d.Kind == TRecordedDialog::TKind::HelpKeyword || d.Kind == TRecordedDialog::TKind::HelpContext) continue;
        EXPECT_EQ(d.Msg, "At least one group must be defined.");
        EXPECT_EQ(d.DlgType, TMsgDlgType::mtWarning);
        ++warnings;
      }
      EXPECT_EQ(warnings, 1);
    }
  }
}

}  // namespace
}  // namespace zova
