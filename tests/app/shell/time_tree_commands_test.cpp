// The Clocks commands of the main window with a scripted wizard factory:
// which wizard each command makes and how it is set up, the senders the
// Velocron commands accept, the prototyper run mode, the null factory, and
// a new wizard freeing the one before it.

#include "app/shell/time_tree_commands.h"

#include <gtest/gtest.h>

#include "app/shell/analysis_commands.h"
#include "launch/ep_launcher.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// Kept apart from the wizard so that Freed can still be read after the wizard has been destroyed.
struct TWizardLog {
  std::vector<std::string> Calls;
  std::vector<TProcessType> Pack;
  int32_t Freed = 0;
};

class TScriptedWizard : public IDiviZezoWizard {
 public:
  explicit TScriptedWizard(TWizardLog& Log) : L(Log) {}
  ~TScriptedWizard() override { ++L.Freed; }
  // The enum is logged by its number, so the expected texts such as "target 1" or "mode 2" depend
  // on the order of the enum's values.
  void SetUsrOperation(TDistTreeDlgOption Kind) override { L.Calls.push_back("kind " + std::to_string(Kind)); }
  void SetCalibrationType(TCalibrationTarget T) override { L.Calls.push_back("target " + std::to_string(T)); }
  void SetWizardMode(TDiviZezoWizardMode M) override { L.Calls.push_back("mode " + std::to_string(M)); }
  void SetAnalysisType(TDiviZezoAnalysis T) override { L.Calls.push_back("type " + std::to_string(T)); }
  // The pack belongs to this call and is destroyed when it returns, so its process types are
  // copied into the log here.
  void SetProcessPack(std::unique_ptr<TProcessPack> P) override {
    L.Calls.push_back("pack");
    for (int32_t i = 0; i < P->NumProcessTypes; ++i) L.Pack.push_back(P->ProcessType[static_cast<size_t>(i)]);
  }
  void InitAnalysisInfo() override { L.Calls.push_back("info"); }
  void UpdateView(TTtProcessStep S) override { L.Calls.push_back("view " + std::to_string(S)); }
  void Show() override { L.Calls.push_back("show"); }

 private:
  TWizardLog& L;
};

class TScriptedFactory : public IDiviZezoWizardFactory {
 public:
  std::unique_ptr<IDiviZezoWizard> CreateWizard(TDistTreeDlgOption) override {
    // Each wizard keeps a reference to its log. Holding the logs by pointer leaves them in place
    // when the vector grows for a second wizard.
    Logs.push_back(std::make_unique<TWizardLog>());
    return std::make_unique<TScriptedWizard>(*Logs.back());
  }
  std::vector<std::unique_ptr<TWizardLog>> Logs;
};

// By default the host agrees to everything and has sequence data, so a test changes only the
// answer it is about. The counters tell how often the user was asked, and Tray keeps the
// close-data flag of each window added.
struct THost : ITimeTreeCommandHost {
  bool Prototyper = false, Running = false, KeepData = true, Data = true, SeqData = true;
  int32_t KeepAsked = 0, DataAsked = 0;
  std::vector<bool> Tray;
  bool IsPrototyper() const override { return Prototyper; }
  bool MultithreadedCalcIsRunning() const override { return Running; }
  bool AskUserToKeepDataActive() override {
    ++KeepAsked;
    return KeepData;
  }
  bool AskUserToActivateDataFile() override {
    ++DataAsked;
    return Data;
  }
  bool HasSequenceData() const override { return SeqData; }
  void AddWindowToTray(IDiviZezoWizard&, bool ShowCloseData) override { Tray.push_back(ShowCloseData); }
};

// The member order matters. Factory must exist before it is installed, and Host before Commands is
// built on it. On the way out the destructor body first puts the previous factory and dispatcher
// back; then the members go in reverse, so a wizard still held by Commands is freed while
// Factory's logs are alive to count it.
struct TFixture {
  TScopedRecordingDialogs Dialogs;
  TScriptedFactory Factory;
  IDiviZezoWizardFactory* Previous = SetDiviZezoWizardFactory(&Factory);
  THost Host;
  TTimeTreeCommands Commands{Host};
  std::vector<TAnalysisRequest> Dispatched;
  TAnalysisDispatcher PreviousDispatcher =
      SetAnalysisDispatcher([this](const TAnalysisRequest& R) { Dispatched.push_back(R); });
  ~TFixture() {
    SetDiviZezoWizardFactory(Previous);
    SetAnalysisDispatcher(PreviousDispatcher);
  }
  // Gives the last message shown, or an empty text when there was none, so later checks in a test
  // see only the newest refusal.
  std::string Message() const {
    const auto s = Dialogs.Shown();
    return s.empty() ? std::string() : s.back().Msg;
  }
};

std::string K(TDistTreeDlgOption Kind) { return "kind " + std::to_string(Kind); }

// The sender's name matters beyond being accepted: Velocron commands started from a Vcdt menu item
// pack a ppVcdt process type, and from a Velocron item a ppVelocron one. Without sequence data the
// ML command goes straight from the pack to showing the wizard, with no "info" or "view 0".
TEST(TimeTreeCommands, EachMenuItemOpensItsWizard) {
  struct TCase {
    TTimeTreeCommand Command;
    const char* Sender;
    bool SeqData;
    std::vector<std::string> Calls;
    std::vector<TProcessType> Pack;
    bool ShowCloseData;
  } cases[] = {
      {TTimeTreeCommand::VelocronML,
       "VcdtMlMenu2",
       true,
       {K(dtdoVcdtML), "target 1", "pack", "info", "view 0", "show"},
       {ppVcdtMl},
       true},
      {TTimeTreeCommand::VelocronML,
       "VcdtMLMenuItem",
       false,
       {K(dtdoVcdtML), "target 1", "pack", "show"},
       {ppVcdtMl},
       true},
      {TTimeTreeCommand::VelocronLS,
       "VelocronOlsMenuItem",
       true,
       {K(dtdoVelocronLS), "pack", "info", "view 0", "show"},
       {ppVelocronLS},
       true},
      {TTimeTreeCommand::VelocronBlens,
       "VelocronBLensMenu2",
       false,
       {K(dtdoVelocronBLens), K(dtdoVelocronBLens), "pack", "mode 1", "show"},
       {ppVelocronBLens},
       false},
      {TTimeTreeCommand::RatelinkBlens,
       "",
       true,
       {K(dtdoRatelinkBlens), "pack", "mode 1", "type 1", K(dtdoRatelinkBlens), "show"},
       {ppRatelinkBlens},
       false},
      {TTimeTreeCommand::EvolutionaryProbs,
       "",
       true,
       {K(dtdoEpML), "pack", K(dtdoEpML), "type 2", "info", "view 0", "show"},
       {ppEpML},
       true},
      {TTimeTreeCommand::GenerateCalibrations,
       "",
       true,
       {K(dtdoVelocronCalibrations), K(dtdoVelocronCalibrations), "mode 2", "show"},
       {},
       false},
  };
  for (const auto& c : cases) {
    // A new fixture for each case gives it an empty log, tray and dialog list.
    TFixture x;
    x.Host.SeqData = c.SeqData;
    x.Commands.Execute(c.Command, c.Sender);
    ASSERT_EQ(x.Factory.Logs.size(), 1u) << c.Sender << " " << x.Message();
    // The full sequence is compared, repeated kind calls included, so a changed order of set-up
    // steps fails as well as a missing one.
    EXPECT_EQ(x.Factory.Logs[0]->Calls, c.Calls) << c.Sender;
    EXPECT_EQ(x.Factory.Logs[0]->Pack, c.Pack) << c.Sender;
    // One entry is expected, so a window added to the tray twice would fail even with the right
    // flag.
    EXPECT_EQ(x.Host.Tray, std::vector<bool>{c.ShowCloseData}) << c.Sender;
    EXPECT_TRUE(x.Dialogs.Shown().empty()) << x.Message();
  }
}

TEST(TimeTreeCommands, ARefusedSenderOrANoSaysSoAndMakesNoWizard) {
  struct TCase {
    TTimeTreeCommand Command;
    std::string Message;
  } cases[] = {
      {TTimeTreeCommand::VelocronML,
       "An error has occurred so that the analysis could not be completed: invalid caller for Velocron ML action"},
      {TTimeTreeCommand::VelocronLS,
       "An application error occurred when setting up the Velocron analysis: Invalid caller for Velocron OLS action"},
      {TTimeTreeCommand::VelocronBlens,
       "An application error has occurred: invalid caller for Velocron branch lengths action"},
  };
  // An empty sender matches none of the menu items these commands accept, so they stop with their
  // own message before a wizard is made.
  for (const auto& c : cases) {
    TFixture x;
    x.Commands.Execute(c.Command, "");
    EXPECT_EQ(x.Message(), c.Message);
    EXPECT_TRUE(x.Factory.Logs.empty());
  }
  TFixture x;
  // A no to the question about keeping the data ends the command quietly: no wizard and no message
  // either.
  x.Host.KeepData = false;
  x.Commands.Execute(TTimeTreeCommand::RatelinkML, "");
  EXPECT_TRUE(x.Factory.Logs.empty());
  EXPECT_TRUE(x.Dialogs.Shown().empty());
  // KeepData is still false from here on, so the refusals that follow must come before that
  // question or without it.
  x.Host.Running = true;
  x.Commands.Execute(TTimeTreeCommand::EvolutionaryProbs, "");
  EXPECT_EQ(x.Message(), MsgOneMultithreadedCalc);
  // Cleared so that the next refusal can come only from the EP run mark, which lasts until the end
  // of the inner block.
  x.Host.Running = false;
  {
    // An EP run goes on (one thread, so uncounted as multi-threaded): no second one.
    const TEPRunMark running;
    x.Commands.Execute(TTimeTreeCommand::EvolutionaryProbs, "");
    EXPECT_EQ(x.Message(), MsgEPRunGoesOn);
    EXPECT_TRUE(x.Factory.Logs.empty());
  }
  // With both kinds of run out of the way, the missing sequence data is what stops the command.
  x.Host.SeqData = false;
  x.Commands.Execute(TTimeTreeCommand::EvolutionaryProbs, "");
  EXPECT_EQ(x.Message(), "The EP calculation uses Maximum Likelihood analysis which requires sequence data.");
  EXPECT_TRUE(x.Factory.Logs.empty());
}

TEST(TimeTreeCommands, ThePrototyperDispatchesAtOnce) {
  TFixture x;
  x.Host.Prototyper = true;
  x.Commands.Execute(TTimeTreeCommand::EvolutionaryProbs, "");
  x.Commands.Execute(TTimeTreeCommand::VelocronBlens, "VcdtBlensMenuItem");
  x.Commands.Execute(TTimeTreeCommand::VelocronLS, "VcdtOLSMenu2");
  // The counter covers all three commands, so a question from either of the other two would raise
  // it to 2.
  EXPECT_EQ(x.Host.KeepAsked, 1) << "least squares asks in this mode too";
  ASSERT_EQ(x.Dispatched.size(), 3u);
  // The order is part of the check: the EP request carries the ancestral and ML types ahead of its
  // own.
  EXPECT_EQ(x.Dispatched[0].ProcessTypes, (std::vector<TProcessType>{ppAncSeq, ppML, ppEpML}));
  EXPECT_EQ(x.Dispatched[1].ProcessTypes, std::vector<TProcessType>{ppVcdtBlens});
  EXPECT_EQ(x.Dispatched[2].ProcessTypes, std::vector<TProcessType>{ppVcdtLs});
  x.Commands.Execute(TTimeTreeCommand::GenerateCalibrations, "");
  EXPECT_EQ(x.Message(),
            "An application error has occurred: Calibrations cannot be generated when in \"Prototype\" mode. Please "
            "switch to \"Analyze\" mode first.");
  // Prototype mode skips the wizard but not the data check: ML is still refused without sequences.
  x.Host.SeqData = false;
  x.Commands.Execute(TTimeTreeCommand::VelocronML, "VelocronMlMenuItem");
  EXPECT_EQ(x.Message(), "Maximum Likelihood Analysis requires sequence data.");
  EXPECT_TRUE(x.Factory.Logs.empty());
}

TEST(TimeTreeCommands, ANewWizardFreesTheOneBefore) {
  TFixture x;
  x.Commands.Execute(TTimeTreeCommand::VelocronBlens, "VelocronBlensMenuItem");
  x.Commands.Execute(TTimeTreeCommand::RatelinkBlens, "");
  // Two logs mean that a second wizard was really made and the first not reused; the freed counts
  // below then tell them apart.
  ASSERT_EQ(x.Factory.Logs.size(), 2u);
  EXPECT_EQ(x.Factory.Logs[0]->Freed, 1);
  EXPECT_EQ(x.Factory.Logs[1]->Freed, 0);
  x.Commands.FreeWizard();
  EXPECT_EQ(x.Factory.Logs[1]->Freed, 1);
  EXPECT_EQ(x.Commands.Wizard(), nullptr);
}

// The program installs the wizard at start-up; without it a command stops
// with a developer error and puts nothing in the tray.
TEST(TimeTreeCommands, WithoutAWizardModuleTheCommandsSaySo) {
  // TFixture is not used here because it would install the scripted factory; this test needs the
  // slot without one.
  TScopedRecordingDialogs dialogs;
  THost host;
  TTimeTreeCommands commands(host);
  // The sender is a valid one, so the message cannot be a refusal of the caller.
  commands.Execute(TTimeTreeCommand::VelocronBlens, "VelocronBlensMenuItem");
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, MsgDiviZezoWizardNotInstalled);
  EXPECT_TRUE(host.Tray.empty());
}

}  // namespace
}  // namespace zova
