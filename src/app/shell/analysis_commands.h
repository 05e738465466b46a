#pragma once
// The analysis commands of the main window: one table row per command (its
// action, the likelihood guard, the data it needs and the message when they
// are missing, the process types of its request and the prefix of its error
// message) and the one procedure every command runs: guard, data prompt,
// data check, request, dispatch, one message box for any failure.
//
// A command computes nothing: it hands its request to the dispatcher, which
// builds the process pack and calls PerformAnalysis. The main window installs
// that dispatcher; until one is installed a request is refused with a
// message that says the analyses are not part of this build.
//
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/analysis_kinds.h"

namespace zova {

enum class TDataRequirement : uint8_t { Any, Sequences, SequencesOrDistances, Nucleotides, Coding };

struct TAnalysisCommand {
  std::string Action;  // "ConstructMLTreeAction"; the command is Action + "Execute"
  std::string Caption;
  bool MLGuard = false;
  TDataRequirement Data = TDataRequirement::Any;
  std::string DataMessage;
  std::vector<TProcessType> ProcessTypes;
  std::string ErrorPrefix;
};

// Every command of the table, in the table's order.
const std::vector<TAnalysisCommand>& AnalysisCommands();
// nullptr when no command has that action name.
const TAnalysisCommand* FindAnalysisCommand(std::string_view Action);

// The box shown when a guarded command meets a running multi-threaded
// likelihood calculation.
std::string MultithreadedMLRunningMessage();
// The caption of the mutation diagnosis view's actions that start the two
// ancestral-sequence commands.
inline constexpr char DiagnosisAncMLCaption[] = "Infer Ancestral Seqs (ML)";
inline constexpr char DiagnosisAncMPCaption[] = "Infer Ancestral Seqs (MP)";
// The property of such an action that holds the variant's site.
inline constexpr char DiagnosedSiteProperty[] = "DiagnosedSite";

// What a command hands to the dispatcher.
struct TAnalysisRequest {
  std::vector<TProcessType> ProcessTypes;
  std::string CommonName;
  int32_t DiagnosedSite = -1;
};
// Builds the process pack of Request and calls PerformAnalysis; raises what they raise.
using TAnalysisDispatcher = std::function<void(const TAnalysisRequest& Request)>;
// Installs Dispatcher (empty restores the refusing default); returns the previous one.
TAnalysisDispatcher SetAnalysisDispatcher(TAnalysisDispatcher Dispatcher);
void DispatchAnalysis(const TAnalysisRequest& Request);
inline constexpr char MsgAnalysesNotInThisBuild[] =
    "the analysis dispatcher (PerformAnalysis) and its launchers are not part of this build of ZOVA yet";

// What the procedure asks of the main window.
class IAnalysisCommandHost {
 public:
  virtual ~IAnalysisCommandHost() = default;
  virtual bool MultithreadedCalcIsRunning() const = 0;
  // Asks for data when needed; false stops the command without a message.
  virtual bool AskUserToActivateDataFile() = 0;
  virtual bool HasSequenceData() const = 0;
  virtual bool HasDistanceData() const = 0;
  virtual bool HasNucleotideData() const = 0;
  virtual bool HasCodonData() const = 0;
  virtual bool AskUserToSpecifyCodons() = 0;
};

// Who started a command, for the two ancestral-sequence commands.
struct TCommandSender {
  // The caption of the control that started the command; empty for none.
  std::string Caption;
  bool HasSender = false;
  // The mutation diagnosis view's likelihood action: no data prompt.
  bool IsDiagnosisMLAction = false;
  // The diagnosis view's current site.
  int32_t DiagnosedSite = -1;
};

enum class TCommandOutcome : uint8_t { Guarded, NoData, WrongData, Dispatched, Failed };

// Runs the common procedure of Command. Messages go through the platform
// dialogs; nothing escapes.
TCommandOutcome RunAnalysisCommand(const TAnalysisCommand& Command, IAnalysisCommandHost& Host,
                                   const TCommandSender& Sender = {});

}  // namespace zova
