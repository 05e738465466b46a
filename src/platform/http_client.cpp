/*
 * Makes blocking web requests with libcurl and returns the reply in memory. Each public call gets
 * a new handle and passes it to Perform, which sets all options, runs the transfer and turns a
 * libcurl failure into a THttpError. The callbacks share a TTransfer with Perform, so that the
 * error can tell a cancelled or oversized transfer from a network failure. HttpGet alone follows
 * redirects, one Perform per step, and decides at each step what may travel on.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <mutex>

#include "platform/replace_file.h"

namespace zova {

namespace {

// curl_global_init has to be done before any handle is made; call_once also makes other threads
// wait until it has finished.
void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one transfer, living on Perform's stack. The two flags record why a callback stopped
// libcurl, which its result code alone does not say.
struct TTransfer {
  const THttpOptions* Options = nullptr;
  std::string Body;
  bool TooLarge = false;
  bool Cancelled = false;
};

size_t WriteBody(char* Data, size_t Size, size_t Count, void* User) {
  auto* t = static_cast<TTransfer*>(User);
  const size_t n = Size * Count;
  // Tested before appending, so Body never grows past the limit. With a limit of 100 and 90 bytes
  // held, a block of 10 is taken and one of 11 ends the transfer.
  if (t->Body.size() + n > t->Options->MaxReplyBytes) {
    t->TooLarge = true;
    return 0;  // makes libcurl stop with a write error
  }
  t->Body.append(Data, n);
  return n;
}

// libcurl calls this during the transfer, also while no data arrives, so Cancel works on a silent
// connection too. A nonzero result aborts the transfer.
int Progress(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<TTransfer*>(User);
  if (t->Options->Cancel && t->Options->Cancel()) {
    t->Cancelled = true;
    return 1;
  }
  return 0;
}

struct TCurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct TMimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct THeaderDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Url without its user part ("user:password@"): what a message may show,
// and what a redirect's next step may use.
std::string WithoutUserPart(std::string Url) {
  const size_t scheme = Url.find("://");
  if (scheme == std::string::npos) return Url;
  const size_t start = scheme + 3;
  const size_t end = std::min(Url.find_first_of("/?#", start), Url.size());
  const size_t at = Url.rfind('@', end == 0 ? 0 : end - 1);
  if (at != std::string::npos && at >= start && at < end) Url.erase(start, at + 1 - start);
  return Url;
}

// The flags are looked at before the code, because a reply over the limit reaches here as a plain
// write error. Without a detailed text from libcurl, its general text for the code is used.
THttpError ErrorFor(CURLcode Code, const TTransfer& T, const std::string& Address, const char* Detail) {
  const std::string Url = WithoutUserPart(Address);
  const std::string reason = Detail && *Detail ? Detail : curl_easy_strerror(Code);
  if (T.Cancelled || Code == CURLE_ABORTED_BY_CALLBACK)
    return THttpError(THttpError::hkCancelled, "The request to " + Url + " was cancelled");
  if (T.TooLarge) return THttpError(THttpError::hkTooLarge, "The reply from " + Url + " is larger than allowed");
  switch (Code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return THttpError(THttpError::hkCannotConnect, "Cannot connect to " + Url + ": " + reason);
    case CURLE_OPERATION_TIMEDOUT:
      return THttpError(THttpError::hkTimeout, "No reply from " + Url + " in time: " + reason);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return THttpError(THttpError::hkTls, "The secure connection to " + Url + " failed: " + reason);
    default:
      return THttpError(THttpError::hkOther, "The request to " + Url + " failed: " + reason);
  }
}

using TCurl = std::unique_ptr<CURL, TCurlDeleter>;

TCurl NewHandle() {
  GlobalInitOnce();
  TCurl curl(curl_easy_init());
  if (!curl) throw THttpError(THttpError::hkOther, "Cannot make a web request");
  return curl;
}

std::string Lowered(std::string S) {
  // The cast matters: tolower is undefined for negative values, which bytes above 127 have where
  // char is signed.
  for (char& ch : S) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return S;
}

}  // namespace

// Uses libcurl's own address parser, and gives "" when it rejects Url. The host text is allocated
// by libcurl and must go back through curl_free.
std::string HttpHostOf(const std::string& Url) {
  CURLU* u = curl_url();
  std::string host;
  if (u && curl_url_set(u, CURLUPART_URL, Url.c_str(), 0) == CURLUE_OK) {
    char* h = nullptr;
    if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) {
      host = h;
      curl_free(h);
    }
  }
  if (u) curl_url_cleanup(u);
  return host;
}

std::string HttpOriginOf(const std::string& Url) {
  const size_t colon = Url.find("://");
  if (colon == std::string::npos) return {};
  const std::string scheme = Lowered(Url.substr(0, colon));
  if (scheme != "https" && scheme != "http") return {};
  const size_t start = colon + 3;
  std::string authority = Lowered(Url.substr(start, Url.find_first_of("/?#", start) - start));
  if (authority.empty()) return {};
  // "user@host" is kept whole: it never equals the service's own origin.
  const size_t bracket = authority.rfind(']');
  const size_t portColon = authority.rfind(':');
  // Colons inside a bracketed IPv6 address are not a port: in "[::1]" the last colon stands before
  // the bracket, so the default port is added.
  if (portColon == std::string::npos || (bracket != std::string::npos && portColon < bracket))
    authority += scheme == "https" ? ":443" : ":80";
  return scheme + "://" + authority;
}

namespace {

// Body and ContentType are used when Form is null and ContentType is not
// empty. RedirectUrl, when given, receives the absolute address a redirect
// reply points to ("" for none).
THttpReply Perform(CURL* c, const std::string& Url, const THttpOptions& Options, curl_mime* Form,
                   const std::string* Body = nullptr, const std::string& ContentType = {},
                   std::string* RedirectUrl = nullptr) {
  // The callbacks get this object's address, so it has to stay in place until curl_easy_perform
  // returns.
  TTransfer t;
  t.Options = &Options;
  char error[CURL_ERROR_SIZE] = {0};
  // "Expect: 100-continue" costs a round trip and some services never answer it.
  std::unique_ptr<curl_slist, THeaderDeleter> headers(curl_slist_append(nullptr, "Expect:"));
  if (Body && !ContentType.empty()) {
    // Appending to a non-empty list keeps its head.
    curl_slist_append(headers.get(), ("Content-Type: " + ContentType).c_str());
  }

  curl_easy_setopt(c, CURLOPT_URL, Url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // A 3xx reply comes back as an ordinary reply, leaving the decision to HttpGet.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!Options.CaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, Options.CaFile.c_str());
  // Keeps libcurl from using signals for its timeouts, which would not suit a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, Options.ConnectTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, Options.TotalTimeoutSeconds);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // Progress is off by default in libcurl; without this line the callback, and with it Cancel,
  // would never be asked.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  for (const auto& [name, value] : Options.Headers) {
    // A line break in a name or value would start another header line, so the request is refused
    // before anything is sent.
    if ((name + value).find_first_of("\r\n") != std::string::npos || name.empty())
      throw THttpError(THttpError::hkOther, "The request header " + name + " is not a single line");
    // The list is released first because append returns the head of the same list; a reset while
    // still owning it would free the nodes just extended.
    headers.reset(curl_slist_append(headers.release(), (name + ": " + value).c_str()));
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  // Credentials go to their own service only, never to another origin.
  const std::string origin = HttpOriginOf(Url);
  if (!Options.BasicUser.empty() && !origin.empty() && origin == HttpOriginOf(Options.AuthAddress)) {
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c, CURLOPT_USERNAME, Options.BasicUser.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, Options.BasicPassword.c_str());
  }
  curl_easy_setopt(c, CURLOPT_USERAGENT, "ZOVA");
  if (Form) curl_easy_setopt(c, CURLOPT_MIMEPOST, Form);
  if (Body) {
    // libcurl keeps only the pointer, so Body must live until the transfer ends. The explicit size
    // lets the body contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, Body->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Body->size()));
  }

  const CURLcode rc = curl_easy_perform(c);
  // Only transfer failures raise. A status such as 404 or 500 is returned as a reply, and the
  // caller has to check it.
  if (rc != CURLE_OK) throw ErrorFor(rc, t, Url, error);
  THttpReply reply;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.Status);
  char* type = nullptr;
  // The text belongs to the handle, so it is copied while the handle still exists.
  if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) reply.ContentType = type;
  char* next = nullptr;
  if (RedirectUrl && curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) *RedirectUrl = next;
  reply.Body = std::move(t.Body);
  return reply;
}

}  // namespace

THttpReply HttpGet(const std::string& Url, const THttpOptions& Options) {
  // Redirects are followed here, step by step, rather than by libcurl, which
  // would pass the extra headers on to whichever address a reply names.
  const std::string firstOrigin = HttpOriginOf(Url);
  // A copy, because a redirect to another origin empties its headers while the caller's options
  // stay unchanged.
  THttpOptions step = Options;
  std::string url = Url;
  for (int redirects = 0;; ++redirects) {
    // A fresh handle for each step: nothing set for one host stays for the next.
    TCurl curl = NewHandle();
    std::string next;
    THttpReply reply = Perform(curl.get(), url, step, nullptr, nullptr, {}, &next);
    // With no redirects allowed, or with no address to go to, the 3xx reply itself is the result.
    if (Options.MaxRedirects <= 0 || reply.Status < 300 || reply.Status > 399 || next.empty()) return reply;
    // libcurl resolves a relative address with the Basic user and password
    // in it; they go as the request's credentials, never in an address.
    next = WithoutUserPart(next);
    // With MaxRedirects 2, the redirects seen at counts 0 and 1 are followed and a third one
    // raises.
    if (redirects == Options.MaxRedirects)
      throw THttpError(THttpError::hkOther, "The request to " + WithoutUserPart(Url) + " was redirected more than " +
                                                std::to_string(Options.MaxRedirects) + " times");
    // Applies even when the first address was plain http.
    if (Lowered(next).rfind("https://", 0) != 0)
      throw THttpError(THttpError::hkOther, "The request to " + WithoutUserPart(Url) +
                                                " was redirected to an address that is not https: " + next);
    // The headers stay gone for all later steps, even if one leads back to the first origin. The
    // Basic user needs no clearing here, since Perform compares origins each time.
    if (HttpOriginOf(next) != firstOrigin) step.Headers.clear();
    url = next;
  }
}

THttpReply HttpGetToFile(const std::string& Url, const std::string& Path, const THttpOptions& Options) {
  // The whole reply is in memory before the file is touched, so a failed or cancelled request
  // leaves Path alone.
  THttpReply reply = HttpGet(Url, Options);
  std::string error;
  if (!ReplaceFileText(Path, reply.Body, error)) throw THttpError(THttpError::hkOther, error);
  // The text is now in the file; the caller gets just the status and content type.
  reply.Body.clear();
  return reply;
}

THttpReply HttpPostForm(const std::string& Url, const std::vector<THttpFormPart>& Parts, const THttpOptions& Options) {
  TCurl curl = NewHandle();
  // The form belongs to this handle. Being declared later, it is freed first, after the transfer
  // has ended.
  std::unique_ptr<curl_mime, TMimeDeleter> form(curl_mime_init(curl.get()));
  for (const THttpFormPart& p : Parts) {
    curl_mimepart* part = curl_mime_addpart(form.get());
    curl_mime_name(part, p.Name.c_str());
    if (p.FilePath.empty()) {
      // libcurl copies the value, and the given size lets it hold zero bytes.
      curl_mime_data(part, p.Value.data(), p.Value.size());
      continue;
    }
    // The content is read only during the transfer; opening the file here reports an unreadable
    // one by name before connecting.
    if (!std::ifstream(p.FilePath, std::ios::binary))
      throw THttpError(THttpError::hkOther, "Cannot read the file to send: " + p.FilePath);
    if (curl_mime_filedata(part, p.FilePath.c_str()) != CURLE_OK)
      throw THttpError(THttpError::hkOther, "Cannot read the file to send: " + p.FilePath);
    // Must follow curl_mime_filedata, which sets the sent name from the path.
    if (!p.FileName.empty()) curl_mime_filename(part, p.FileName.c_str());
  }
  return Perform(curl.get(), Url, Options, form.get());
}

THttpReply HttpPostBody(const std::string& Url, const std::string& Body, const std::string& ContentType,
                        const THttpOptions& Options) {
  TCurl curl = NewHandle();
  // Body is passed by address and not copied; the call blocks until the transfer ends, so the
  // reference stays valid.
  return Perform(curl.get(), Url, Options, nullptr, &Body, ContentType);
}

}  // namespace zova
