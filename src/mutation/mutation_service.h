#pragma once
// The requests of the variant-diagnosis service: gene search (GET, XML
// reply), batch prediction (POST of one chunk file, text reply) and the
// species alignment of a transcript (GET, an own-format data file). The
// service's base address is a setting with no default; it must be an https
// address, or every request is refused with a message saying so.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zova {

struct TMutationServiceSettings {
  std::string BaseUrl;  // scheme and host, such as "https://host:port"
  std::string CaFile;   // tests: a certificate authority of their own
  // The settings file the address was looked up in, in full (the message
  // for an unset address names it); empty for settings given directly.
  std::string SettingsFile = {};
};

// Where the installation keeps the address: the settings file's section of
// web addresses, beside the program's other services.
inline constexpr char MutationServiceSection[] = "Web Addresses";
inline constexpr char MutationServiceKey[] = "VariantDiagnosis";
// The settings in use: the override when one is set, else VariantDiagnosis=
// of the [Web Addresses] section of the settings file.
TMutationServiceSettings MutationServiceSettings();
// Tests and the program's options set this; an empty BaseUrl clears it.
void SetMutationServiceOverride(const TMutationServiceSettings& Settings);
// The base address without its trailing "/", or raises EZovaError with the
// message the user sees when it is unset (naming the settings file, in full
// when known) or not https.
std::string CheckedBaseUrl(const TMutationServiceSettings& Settings);

inline constexpr long GeneSearchTimeoutSeconds = 20;
inline constexpr long UploadTimeoutSeconds = 30;

// How a typed search term is sent.
enum class TSearchKind : uint8_t { None, RsID, MRNA, Peptide, GeneOrFunction };
struct TSearchRequest {
  TSearchKind Kind = TSearchKind::None;
  std::string Key;    // "rsid=", "nmid=", "npid=", "geneorfunc="
  std::string Value;  // not yet encoded
  std::string Error;  // why nothing is sent
};
// The term is trimmed and upper-cased. "RS" and digits is an rsID (the digits
// are sent); a term holding "NM_" or "NP_" and digits is that accession; any
// other term of at least MinSearchTermLength characters is a gene name or
// function.
inline constexpr size_t MinSearchTermLength = 4;
TSearchRequest ClassifySearchTerm(std::string_view Typed);

// The addresses, values percent-encoded (as Python's urllib.parse.quote with
// no safe characters).
std::string GeneSearchUrl(const std::string& BaseUrl, const TSearchRequest& Request);
std::string UploadUrl(const std::string& BaseUrl);
// Raises EZovaError unless Nmid is "NM_", digits and an optional ".digits".
std::string AlignmentUrl(const std::string& BaseUrl, const std::string& Nmid);
bool IsValidNmid(std::string_view Nmid);

// Cancel is asked while a request runs; true abandons it.
using TCancelCheck = std::function<bool()>;

// Gets Url and answers the reply body; raises EZovaError with the reason when
// no reply comes or its status is not 200.
std::string ServiceGet(const TMutationServiceSettings& Settings, const std::string& Url, long TimeoutSeconds,
                       const TCancelCheck& Cancel = {});
// Gets Url into File (nothing is written on failure); raises as ServiceGet.
void ServiceGetToFile(const TMutationServiceSettings& Settings, const std::string& Url, const std::string& File,
                      long TimeoutSeconds, const TCancelCheck& Cancel = {});
// Posts Body as form data; answers the reply body, or raises as ServiceGet.
std::string ServicePostChunk(const TMutationServiceSettings& Settings, const std::string& Body,
                             const TCancelCheck& Cancel = {});

}  // namespace zova
