/*
 * Asks a web service for divergence times and taxon names and turns its JSON replies into records.
 * A search builds a path, Get fetches it over https, and a parser fills the records or throws; the
 * search methods of TChronoraApi turn those exceptions into a message and a failed result.
 * TChronoraApiThread runs one such search in its Execute, and one of its Initialize methods must
 * be called first, since Execute chooses the work by RequestType. Process-wide settings sit behind
 * a mutex and are copied out, so a running search does not share them.
 */
#include "divtime/chronora_api.h"

#include <fmt/format.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/json_errors.h"
#include "common/main_menu_preferences.h"
#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

std::string ChronoraNotSetMessage() {
  return "The divergence-time service address is not set for this installation. Add ChronoraApi=https://... to the "
         "[Web Addresses] section of " +
         PreferencesFileForMessages() + ".";
}

namespace {

// Guards the object behind StoredSettings, which does not lock by itself: callers take this mutex
// before touching the reference. It is not recursive, so code holding it must not call
// ChronoraSettings or SetChronoraSettings.
std::mutex SettingsLock;
TChronoraSettings& StoredSettings() {
  static TChronoraSettings s;
  return s;
}

using json = nlohmann::json;

// A member of the named JSON type, or null.
const json* Member(const json& Object, const char* Name, json::value_t Type) {
  // Looking up a member on something other than an object is answered with null, so callers can
  // treat a wrong shape like a missing member.
  if (!Object.is_object()) return nullptr;
  auto It = Object.find(Name);
  if (It == Object.end()) return nullptr;
  // number_integer stands for any JSON number here. The library has separate types for signed,
  // unsigned and floating values, so an exact comparison would miss a plain 5, which parses as
  // unsigned.
  if (Type == json::value_t::number_integer) return It->is_number() ? &*It : nullptr;
  return It->type() == Type ? &*It : nullptr;
}

const json* StringMember(const json& Object, const char* Name) { return Member(Object, Name, json::value_t::string); }
const json* NumberMember(const json& Object, const char* Name) {
  return Member(Object, Name, json::value_t::number_integer);
}
const json* ObjectMember(const json& Object, const char* Name) { return Member(Object, Name, json::value_t::object); }

// A JSON number as a 4-byte integer, or raise Missing.
int32_t IntOf(const json& Value, const char* Missing) {
  const double d = Value.get<double>();
  // Checking the range as a double keeps 3000000000 from wrapping into a wrong id, and the negated
  // form also rejects NaN. A fraction is cut off by the cast: 2015.9 becomes 2015.
  if (!(d >= INT32_MIN && d <= INT32_MAX)) throw EZovaError(Missing);
  return static_cast<int32_t>(d);
}

json ParseJson(const std::string& Text) {
  try {
    return json::parse(Text);
  } catch (const json::exception& e) {
    throw EZovaError("The divergence-time service's reply could not be read: " + JsonErrorText(e));
  }
}

// The message of an "error" object; one without a message string still fails.
std::string ErrorObjectMessage(const json& Error) {
  const json* m = StringMember(Error, "message");
  return m ? m->get<std::string>() : std::string("the service reported an error without a message");
}

}  // namespace

TChronoraSettings ChronoraSettings() {
  std::lock_guard<std::mutex> g(SettingsLock);
  return StoredSettings();
}

void SetChronoraSettings(const TChronoraSettings& Value) {
  std::lock_guard<std::mutex> g(SettingsLock);
  StoredSettings() = Value;
  // The request paths begin with a slash, so every trailing one is removed from the base to avoid
  // a doubled slash in the joined address.
  while (!StoredSettings().BaseUrl.empty() && StoredSettings().BaseUrl.back() == '/')
    StoredSettings().BaseUrl.pop_back();
}

void SetChronoraBaseUrl(const std::string& Url) {
  // Starts from the current settings so that the HTTP options survive a change of address.
  TChronoraSettings s = ChronoraSettings();
  s.BaseUrl = Url;
  SetChronoraSettings(s);
}

std::string ChronoraBaseUrl() { return ChronoraSettings().BaseUrl; }

// ---- TChronoraApi ----

TChronoraApi::TChronoraApi(TChronoraSettings Settings) : FSettings(std::move(Settings)) {}

// Percent-encodes each byte outside letters, digits and "-._~", so a name cannot add a path
// separator or query mark of its own. A space becomes %20, and the two UTF-8 bytes of "é" become
// %C3%A9. The unsigned loop variable keeps bytes above 127 from turning negative before
// formatting.
std::string TChronoraApi::EncodedString(const std::string& Name) {
  std::string Out;
  for (unsigned char c : Name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~')
      Out += static_cast<char>(c);
    else
      Out += fmt::format("%{:02X}", c);
  }
  return Out;
}

std::string TChronoraApi::NameSearchPath(const std::string& Name) { return "/names/" + EncodedString(Name); }

std::string TChronoraApi::NcbiIdPath(int32_t NcbiId) { return "/taxon/" + std::to_string(NcbiId); }

// Joins the ids in map order with a plus sign: 9606 and 9598 give "/mrca/id/9606+9598/json".
std::string TChronoraApi::MrcaPath(const TChronoraMap& Map) {
  std::string Ids;
  for (int32_t i = 0; i < Map.GetCount(); ++i) {
    if (i > 0) Ids += '+';
    Ids += Map.GetItems(i)->GetNcbiIdStr();
  }
  return "/mrca/id/" + Ids + "/json";
}

std::string TChronoraApi::Get(const std::string& Path) {
  const std::string& Base = FSettings.BaseUrl;
  if (Trim(Base).empty()) throw EZovaError(ChronoraNotSetMessage());
  if (LowerCase(Base).rfind("https://", 0) != 0) throw EZovaError(MsgChronoraNotHttps);
  FUrl = Base + Path;
  // The service may move its pages: up to five redirects, each to https and
  // checked as the first request, keys staying with the first host.
  THttpOptions Options = FSettings.Http;
  // Replaces whatever redirect limit the settings carried, on a local copy.
  Options.MaxRedirects = ChronoraMaxRedirects;
  THttpReply Reply;
  try {
    Reply = HttpGet(FUrl, Options);
  } catch (const THttpError& e) {
    // Failures to reach the service share one general message; other HTTP errors keep their own
    // text.
    if (e.Kind == THttpError::hkCannotConnect || e.Kind == THttpError::hkTimeout || e.Kind == THttpError::hkTls)
      throw EZovaError(MsgChronoraUnreachable);
    throw EZovaError(e.what());
  }
  // Only 200 counts as success; even another 2xx status is refused.
  if (Reply.Status != 200)
    throw EZovaError(fmt::format("The divergence-time service answered with HTTP status {}", Reply.Status));
  return Reply.Body;
}

// Values go into Map as they are read, so an exception on a later member leaves the earlier ones
// set. The times are complete only when this returns normally.
void TChronoraApi::ParseMRCATimeRequest(const std::string& Reply, TChronoraMap& Map) {
  const json Root = ParseJson(Reply);
  if (!Root.is_object()) throw EZovaError("Error parsing age response: the reply is not a JSON object");
  // The service's error may be an object or a bare string. Both are looked for before the data, so
  // its own explanation is reported rather than a missing member.
  if (const json* e = ObjectMember(Root, "error"))
    throw EZovaError("Error parsing age response: " + ErrorObjectMessage(*e));
  if (const json* e = StringMember(Root, "error"))
    throw EZovaError("Error parsing age response: " + e->get<std::string>());
  const json* v = NumberMember(Root, "precomputed_ci_low");
  if (!v) throw EZovaError("Error parsing low CI");
  Map.MinTime = v->get<double>();
  if (!(v = NumberMember(Root, "precomputed_ci_high"))) throw EZovaError("Error parsing high CI");
  Map.MaxTime = v->get<double>();
  if (!(v = NumberMember(Root, "precomputed_age"))) throw EZovaError("Error parsing precomputed_age");
  Map.MedianTime = v->get<double>();
  if (!(v = NumberMember(Root, "taxon_id"))) throw EZovaError("missing mrca_id");
  Map.ChronoraId = IntOf(*v, "missing mrca_id");
  if (const json* Studies = Member(Root, "study_data", json::value_t::array))
    for (const json& s : *Studies) {
      TChronoraStudyData Study;
      // A study that cannot be read is skipped without failing the whole reply, and so is one
      // whose age is -1. The comparison is made in single precision, so a value that rounds to -1
      // counts as well.
      if (ParseStudyData(s, Study) && static_cast<float>(Study.AgeEstimate) != -1.0f) Map.AddStudyData(Study);
    }
}

// The exceptions thrown inside serve as early exits and end as false. Study may then be partly
// filled, which is why the caller hands in a new one for each entry.
bool TChronoraApi::ParseStudyData(const json& Object, TChronoraStudyData& Study) {
  try {
    const json* v = StringMember(Object, "first_author");
    if (!v) throw EZovaError("missing \"first_author\"");
    Study.FirstAuthor = v->get<std::string>();
    if (!(v = StringMember(Object, "title"))) throw EZovaError("missing \"title\"");
    Study.Title = v->get<std::string>();
    if (!(v = NumberMember(Object, "pub_year"))) throw EZovaError("missing \"pub_year\"");
    Study.PubYear = IntOf(*v, "missing \"pub_year\"");
    if (!(v = NumberMember(Object, "tree_count"))) throw EZovaError("missing \"tree_count\"");
    Study.TreeCount = IntOf(*v, "missing \"tree_count\"");
    // The age is expected as a JSON string, unlike the year and tree count, and is therefore
    // parsed from text; a bare number is rejected as missing.
    if (!(v = StringMember(Object, "age_estimate"))) throw EZovaError("missing \"age_estimate\"");
    double Age = 0;
    if (!TryStrToFloat(Trim(v->get<std::string>()), Age, '.', '\0')) throw EZovaError("invalid \"age_estimate\"");
    Study.AgeEstimate = Age;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The id and scientific name are required, while synonym and rank are optional and leave Record's
// fields alone when absent. MissingNameMsg lets the two callers word the same failure differently.
void TChronoraApi::ParseNameRequestObject(const json& Object, TChronoraTaxonData& Record, const char* MissingNameMsg) {
  if (!Object.is_object()) throw EZovaError("Error parsing the name response: a taxon is not a JSON object");
  if (const json* e = ObjectMember(Object, "error")) throw EZovaError(ErrorObjectMessage(*e));
  const json* v = NumberMember(Object, "ncbi_id");
  if (!v) throw EZovaError("Error parsing ncbi_id from name response");
  Record.NcbiId = IntOf(*v, "Error parsing ncbi_id from name response");
  if (!(v = StringMember(Object, "scientific_name"))) throw EZovaError(MissingNameMsg);
  Record.ChronoraName = v->get<std::string>();
  if ((v = StringMember(Object, "c_syn_name"))) Record.Synonym = v->get<std::string>();
  if ((v = StringMember(Object, "taxonomic_rank"))) {
    // The rank may be a flat string or nested as rank, this, name; the flat form wins when both
    // are present.
    Record.Rank = v->get<std::string>();
  } else if (const json* Rank = ObjectMember(Object, "rank")) {
    if (const json* This = ObjectMember(*Rank, "this"))
      if ((v = StringMember(*This, "name"))) Record.Rank = v->get<std::string>();
  }
}

bool TChronoraApi::ParseNameRequest(const std::string& Reply, TChronoraTaxonDataList& List) {
  const json Root = ParseJson(Reply);
  auto Read = [&List](const json& Object) {
    auto Record = std::make_unique<TChronoraTaxonData>();
    ParseNameRequestObject(Object, *Record, "Error parsing scientific_name from name response");
    List.push_back(std::move(Record));
  };
  // A single match may come as a bare object instead of an array. One bad entry throws and ends
  // the whole reading, and a reply that is neither array nor object leaves the list empty.
  if (Root.is_array())
    for (const json& Item : Root) Read(Item);
  else if (Root.is_object())
    Read(Root);
  return !List.empty();
}

void TChronoraApi::ParseNcbiIdRequest(const std::string& Reply, TChronoraTaxonData& Record) {
  const json Root = ParseJson(Reply);
  if (!Root.is_object()) throw EZovaError("unexpected JSONType");
  ParseNameRequestObject(Root, Record, "Error parsing scientific_name from response");
}

// Exceptions from building, fetching and parsing all stop here: false means Msg holds the reason.
bool TChronoraApi::ChronoraTimeSearch(TChronoraMap& Map, std::string& Msg) {
  try {
    ParseMRCATimeRequest(Get(MrcaPath(Map)), Map);
    return true;
  } catch (const std::exception& e) {
    Msg = UserErrorText(e);
    return false;
  }
}

TChronoraTaxonDataList TChronoraApi::ChronoraNameSearch(const std::string& Name, std::string& Msg) {
  TChronoraTaxonDataList List;
  try {
    if (!ParseNameRequest(Get(NameSearchPath(Name)), List)) {
      Msg = "Failed to parse the name search response";
      List.clear();
    }
  } catch (const std::exception& e) {
    Msg = UserErrorText(e);
    // Drops records read before the failure, because DoNameSearch takes a non-empty list as
    // success.
    List.clear();
  }
  return List;
}

std::unique_ptr<TChronoraTaxonData> TChronoraApi::ChronoraNcbIdSearch(int32_t NcbiId, std::string& Msg) {
  auto Record = std::make_unique<TChronoraTaxonData>();
  try {
    ParseNcbiIdRequest(Get(NcbiIdPath(NcbiId)), *Record);
    return Record;
  } catch (const std::exception& e) {
    Msg = UserErrorText(e);
    // Null is the sign of failure, so a half-filled record never reaches the caller.
    return nullptr;
  }
}

std::string CleanChronoraQuery(const std::string& Text) {
  std::string s = ReplaceAll(Trim(Text), "_", " ");
  // The second trim is needed because underscores at the ends have just become spaces. The loop
  // then collapses runs of spaces, so "_Homo__sapiens" becomes "Homo sapiens".
  s = Trim(s);
  std::string Out;
  for (char c : s)
    if (!(c == ' ' && !Out.empty() && Out.back() == ' ')) Out += c;
  return Out;
}

// ---- TChronoraApiThread ----

TChronoraApiThread::TChronoraApiThread() : TZOVAThread(true), Settings(ChronoraSettings()) {
  // The settings were copied when the object was constructed, so a later change of address does
  // not affect this search.
  IsSuccess = false;
  FreeOnTerminate = true;
}

void TChronoraApiThread::InitializeForNameSearch(const std::string& Name) {
  RequestType = "name_search";
  Query = CleanChronoraQuery(Name);
}

void TChronoraApiThread::InitializeForTimeSearch(const TChronoraMap& Source) {
  RequestType = "mrca_time_search";
  // The search writes its times and studies into this clone, so results are read from the thread's
  // Map and not from Source.
  Map = Source.Clone();
}

void TChronoraApiThread::InitializeForNcbiIdSearch(const std::string& IdText) {
  RequestType = "ncbi_id_search";
  Query = Trim(IdText);
}

// Chooses the search by RequestType; a thread that was never initialised matches none and ends
// with the "invalid request type" message.
void TChronoraApiThread::Execute() {
  try {
    if (RequestType == "name_search")
      DoNameSearch();
    else if (RequestType == "mrca_time_search")
      DoTimeSearch();
    else if (RequestType == "ncbi_id_search")
      DoNcbiIdSearch();
    else
      throw EZovaError("invalid request type: " + RequestType);
  } catch (const std::exception& e) {
    // Catches standard exceptions from the Do methods here, so they surface as a failed result
    // with a message and do not leave the thread function.
    IsSuccess = false;
    Msg = UserErrorText(e);
  }
}

void TChronoraApiThread::DoNameSearch() {
  TChronoraApi Api(Settings);
  TaxaResults = Api.ChronoraNameSearch(Query, Msg);
  // An empty list is the only sign of failure from the name search; the fallback text covers a
  // failure that left no message.
  IsSuccess = !TaxaResults.empty();
  if (!IsSuccess && Msg.empty()) Msg = "Chronora name search failed with an unknown error";
}

void TChronoraApiThread::DoTimeSearch() {
  if (!Map) throw EZovaError("Chronora mrca time searched failed with an unknown error");
  TChronoraApi Api(Settings);
  IsSuccess = Api.ChronoraTimeSearch(*Map, Msg);
  if (!IsSuccess && Msg.empty()) Msg = "Chronora mrca time searched failed with an unknown error";
}

void TChronoraApiThread::DoNcbiIdSearch() {
  int32_t Id = 0;
  // Checked before any request is made, so "96a" fails locally; Execute turns the exception into
  // Msg.
  if (!TryStrToInt(Query, Id)) throw EZovaError("NCBI Id must be an integer value");
  TChronoraApi Api(Settings);
  if (auto Record = Api.ChronoraNcbIdSearch(Id, Msg)) {
    // The one record goes into the same list a name search fills, so whoever reads the results can
    // handle both kinds alike.
    TaxaResults.push_back(std::move(Record));
    IsSuccess = true;
  } else {
    IsSuccess = false;
    if (Msg.empty()) Msg = "Chronora name search failed with an unknown error";
  }
}

}  // namespace zova
