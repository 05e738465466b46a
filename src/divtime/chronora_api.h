#pragma once
// The client of the Chronora divergence-time service: a taxon-name search,
// a taxon look-up by NCBI id and an MRCA time search, each one HTTPS GET with
// a JSON reply, under the base address ChronoraBaseUrl (a setting of the
// installation with no default host). Requests go through the platform's
// HTTP client (TLS always verified, time limits, a size cap); nothing is sent
// when the address is not set or is not an https:// address. Up to
// ChronoraMaxRedirects redirects are followed, each to an https:// address
// only, with the same certificate checks; extra headers and credentials of
// the settings never go to a host other than the service's.
//
// TChronoraApiThread runs one request on a worker of its own, fills only
// records of its own, and hands them over in its termination handler, which
// runs on the main thread; the window that started it takes them there.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "common/zova_thread.h"
#include "divtime/chronora_records.h"
#include "platform/http_client.h"

namespace zova {

inline constexpr char MsgChronoraUnreachable[] = "The divergence-time service cannot be reached";
// Names the settings file the program reads.
std::string ChronoraNotSetMessage();
inline constexpr char MsgChronoraNotHttps[] = "The divergence-time service address must be an https:// address";
inline constexpr int ChronoraMaxRedirects = 5;

// Where the service is and how it is asked (tests give a certificate file
// and short time limits). Thread safe: a copy is handed out.
struct TChronoraSettings {
  std::string BaseUrl;  // scheme and host, no trailing slash
  THttpOptions Http;
};
TChronoraSettings ChronoraSettings();
void SetChronoraSettings(const TChronoraSettings& Value);
void SetChronoraBaseUrl(const std::string& Url);
std::string ChronoraBaseUrl();

// One request. Each search answers with a message on failure and never raises.
class TChronoraApi {
 public:
  explicit TChronoraApi(TChronoraSettings Settings = ChronoraSettings());

  // Fills the estimate and studies of Map from its records' NCBI ids.
  bool ChronoraTimeSearch(TChronoraMap& Map, std::string& Msg);
  // The records the service finds for a name; null with Msg when none.
  TChronoraTaxonDataList ChronoraNameSearch(const std::string& Name, std::string& Msg);
  std::unique_ptr<TChronoraTaxonData> ChronoraNcbIdSearch(int32_t NcbiId, std::string& Msg);

  // Readers of the replies; each raises EZovaError with the failure text.
  static void ParseMRCATimeRequest(const std::string& Reply, TChronoraMap& Map);
  static bool ParseNameRequest(const std::string& Reply, TChronoraTaxonDataList& List);
  static void ParseNameRequestObject(const nlohmann::json& Object, TChronoraTaxonData& Record,
                                     const char* MissingNameMsg);
  static void ParseNcbiIdRequest(const std::string& Reply, TChronoraTaxonData& Record);
  // False when the study cannot be read.
  static bool ParseStudyData(const nlohmann::json& Object, TChronoraStudyData& Study);
  // Name percent-encoded as one URL path segment (a blank is %20; "/", "?",
  // "#" and "%" are encoded too).
  static std::string EncodedString(const std::string& Name);
  // The paths of the three requests (after the base address).
  static std::string NameSearchPath(const std::string& Name);
  static std::string NcbiIdPath(int32_t NcbiId);
  static std::string MrcaPath(const TChronoraMap& Map);

  // The URL of the last request.
  const std::string& Url() const { return FUrl; }

 private:
  std::string Get(const std::string& Path);
  TChronoraSettings FSettings;
  std::string FUrl;
};

// Trims blanks, turns "_" into blanks, and leaves no two blanks side by side.
std::string CleanChronoraQuery(const std::string& Text);

// One request on a self-freeing worker. Create, call one InitializeFor...,
// set OnTerminate (it receives the thread; it runs on the main thread and
// may take TaxaResults and Map), then Start. After the handler the thread is
// gone.
class TChronoraApiThread : public TZOVAThread {
 public:
  TChronoraApiThread();
  void InitializeForNameSearch(const std::string& Name);
  // The thread searches on its own copy of Map; the handler reads it back.
  void InitializeForTimeSearch(const TChronoraMap& Map);
  void InitializeForNcbiIdSearch(const std::string& IdText);

  std::string Msg;
  TChronoraTaxonDataList TaxaResults;
  std::unique_ptr<TChronoraMap> Map;
  std::string Query;
  std::string RequestType;
  // The settings the request uses (those of the installation by default).
  TChronoraSettings Settings;

 protected:
  void Execute() override;

 private:
  void DoNameSearch();
  void DoTimeSearch();
  void DoNcbiIdSearch();
};

}  // namespace zova
