#pragma once
// Program-wide run-mode switches and the program-wide locks. Every global the
// program keeps lives here. Switches read by worker threads are atomic; the
// locks are plain mutexes that exist for the whole run.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/zova_consts.h"

namespace zova {

// Developer mode: developer-only actions and option rows appear.
inline std::atomic<bool> IsDeveloper{false};
// Analyses write analysis-options files instead of running.
inline std::atomic<bool> IsPrototyper{false};
// The run mode the user asked for; IsPrototyper says whether the program
// actually works in prototyper mode.
inline std::atomic<TZovaRunMode> ZovaRunMode{zrmGui};
// Session readers and windows run without user interaction (self-tests).
inline std::atomic<bool> IsSessionTest{false};
// A programming fault the program survives in a user's build (a worker
// thread that reaches the active data set: that run fails, the session
// lives) stops the program instead, naming it, so the test that reaches it
// fails at once. Every test program sets it (tests/stop_at_program_faults.cpp).
inline std::atomic<bool> StopAtProgramFaults{false};
// The self-test reads session files of older versions.
inline std::atomic<bool> IsLegacySessionTest{false};
// The options dialog offers the little-bootstrap (subsampling) rows.
inline std::atomic<bool> EnableSubsamplingAnalyses{false};
inline std::atomic<bool> IQTreeEnabled{false};
// Developer test files are preloaded; which ones VeskDevType says.
inline std::atomic<bool> IsVeskDevMode{false};
inline std::atomic<TVeskDevType> VeskDevType{vdtMLUserTree};
// Model-selection, little-bootstrap and pattern analyses show their run logs.
inline std::atomic<bool> ShowLogFiles{false};
// Analysis summaries are written in full beside their results.
inline std::atomic<bool> RunVerbose{false};
// Little-bootstrap stopping thresholds use the mean of the replicate values.
inline std::atomic<bool> UseLbsMeanForCutoffs{true};
// Set for the rest of the run once a query-placement analysis is performed.
inline std::atomic<bool> IsStrellAnalysis{false};
inline std::atomic<bool> OphrixEnabled{true};
// -1.0 except while most probable ancestral sequences are exported; states at
// or below the cut-off are then written as missing data.
inline std::atomic<double> AncestralStatesProbabilityCutoff{-1.0};
inline std::atomic<bool> KeepUserTreeBLens{false};
inline std::atomic<bool> AddPartitionLabels{false};
inline std::atomic<bool> CompressMLData{false};
inline std::atomic<bool> ExportIncludedSitesSummary{false};
inline std::atomic<bool> DoBootstrapReplicateTiming{false};
inline std::atomic<bool> IsLittleBootstrap{false};
inline std::atomic<bool> IsMapReduceMapper{false};
inline std::atomic<bool> IsMapReduceFinalize{false};

// Text values: read and written through these accessors, which lock.
// When not empty, maximum-likelihood search threads append their log lines to this file.
// The user type of the opt-in usage records; "Unknown" until read from the
// user's settings.
std::string USER_TYPE();
void SetUserType(const std::string& Value);
std::string UserLogFile();
void SetUserLogFile(const std::string& Value);
// Label the heap-trace hooks attach to each allocation; kept in a fixed buffer
// (at most HeapTraceLabelCapacity characters) so the hooks never allocate.
inline constexpr std::size_t HeapTraceLabelCapacity = 255;
std::string HeapTraceSectionLabel();
void SetHeapTraceSectionLabel(const std::string& Value);
// Copies at most MaxChars characters of the label to Dest (no terminator);
// returns how many. Never allocates.
std::size_t CopyHeapTraceSectionLabel(char* Dest, std::size_t MaxChars);

// Peak memory use in bytes; updates take PeakMemoryCS.
inline std::atomic<int64_t> PeakMemoryUsedByZova{0};

// Program-wide locks. They exist from program start to program end.
inline std::mutex PeakMemoryCS;
inline std::mutex TreeBoxSessionPropsCI;        // the tree-drawing control's session properties
inline std::mutex CheckUpdatesCS;               // handling of update-check results
inline std::mutex FSessionTestCriticalSection;  // the session self-tests
inline std::mutex AlignmentSessionPropsCI;      // alignment session properties
inline std::mutex AnalysisPrefsCriticalSection;  // the remembered analysis settings and their file

}  // namespace zova
