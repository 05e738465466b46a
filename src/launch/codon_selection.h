#pragma once
// Codon-by-codon selection (SLAC) through the Datamonkey web service: the
// codon data of the active sequences are written as a NEXUS request file,
// posted to the service's "/slac" address with the data's genetic code, and
// the job the service answers with is opened in the system's browser and
// remembered in the job queue ("Private/Ini/JobQueueIDs.ini").
//
// Safety: the request file is created exclusively in a private folder of
// the user and removed on every way out; taxon names are quoted in it. The
// service's address is a setting (https by default; TLS is always checked);
// its reply is read as JSON and the job path in it must be a plain path
// below "/slac", else nothing is opened or recorded. The post runs on a
// worker thread while a please-wait window with Cancel is shown.
//
// User-interface thread only. Failures are shown to the user here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/analysis_kinds.h"
#include "common/string_list.h"

namespace zova {

class TAnalysisInfo;
class TProcessPack;

void ProcessCodonOmegaCommand(TDistTreeDlgOption Kind, const std::string& Text, TProcessPack& Pack);
// Takes the run over and releases it on every way out.
void ExecuteCodonOmegaCommand(std::unique_ptr<TAnalysisInfo> Info);

// ---- the parts, for the launcher and its tests ----

// The service's base address: the setting "Selection service" of section
// "Web services" in Settings.ini when present, else the default; Override
// (tests) wins over both while it is set.
std::string SelectionServiceAddress();
std::string& SelectionServiceAddressOverride();
inline constexpr char DefaultSelectionService[] = "https://www.datamonkey.org";

// The service's number of a genetic code table (64 letters, TCAG order);
// -1 for a table it does not offer.
int32_t SelectionServiceGeneticCode(const std::string& CodeTable);

// "HyPhyNexus.nex", else "HyPhyNexus0.nex", "HyPhyNexus1.nex", ...: the first
// name free in Folder, created exclusively (an existing file or link is
// never opened) with Lines; returns its path.
std::string CreateRequestFile(const std::string& Folder, const TStringList& Lines);

// Posts the request and returns the job path (the part of the reply's
// "upload_redirect_path" after "/slac"). Raises "The selection service
// cannot be reached" without a connection, and a message naming the
// problem for an error status, a reply that is no JSON object or a path
// that is not a plain path below "/slac". Cancel is asked while it waits.
std::string PostSelectionJob(const std::string& BaseAddress, const std::string& RequestFile, int32_t GeneticCode,
                             const std::function<bool()>& Cancel);

// The remembered job paths, oldest first; Add appends a path not yet there.
TStringList ReadJobQueue();
void AddToJobQueue(const std::string& JobPath);

inline constexpr char MsgSelectionServiceUnreachable[] = "The selection service cannot be reached";

}  // namespace zova
