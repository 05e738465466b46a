#pragma once
// Web requests over libcurl: a GET, and a POST of a multipart form with text
// fields and files. Used from worker threads (or with a please-wait window)
// for the program's web services.
//
// Safe defaults that callers cannot switch off: the peer's TLS certificate
// and host name are always verified against the system's trusted
// certificates; only http and https are spoken; a reply larger than
// MaxReplyBytes is refused; every request has a connect and a total time
// limit. Redirects are not followed unless a GET asks for some
// (MaxRedirects): then each step must lead to an https address, gets the
// same certificate checks, and the extra headers (keys) and the basic
// credentials go only to the origin (scheme, host and port) they were meant
// for: another port of the same host may be another service.
//
// The HTTP status of a reply is returned, not judged: a 404 or 500 is a reply
// like any other. Failures to get a reply at all raise THttpError, whose Kind
// says why (no connection, time-out, TLS, cancelled, too large). Stateless;
// each call uses its own handle, so calls on different threads do not meet.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_error.h"

namespace zova {

// One part of a multipart form: a text field, or a file when FilePath is set.
struct THttpFormPart {
  std::string Name;
  std::string Value;     // the text of a field
  std::string FilePath;  // a file part: the file sent
  std::string FileName;  // the name the file is sent under; its own name when empty
};

struct THttpReply {
  long Status = 0;
  std::string Body;
  std::string ContentType;
};

struct THttpOptions {
  long ConnectTimeoutSeconds = 20;
  long TotalTimeoutSeconds = 300;
  size_t MaxReplyBytes = 16 * 1024 * 1024;
  // Asked while the request runs; true abandons it (THttpError hkCancelled).
  std::function<bool()> Cancel;
  // A file of trusted certificates to use instead of the system's (tests).
  std::string CaFile;
  // Extra request headers (name, value); a name or value holding a line
  // break is refused (THttpError hkOther).
  std::vector<std::pair<std::string, std::string>> Headers;
  // HTTP basic authentication, sent only to the origin of AuthAddress (an
  // address of the service the credentials belong to): a request to any
  // other origin, or with no AuthAddress, carries none.
  std::string BasicUser;
  std::string BasicPassword;
  std::string AuthAddress;
  // Redirects a GET follows, one after the other (0: a redirect reply is
  // returned as it is). A step to an address that is not https://, or one
  // more step than allowed, raises THttpError (hkOther). Headers are sent
  // only while the request stays on the first address's origin.
  int MaxRedirects = 0;
};

class THttpError : public EPlatformError {
 public:
  enum TKind : uint8_t { hkCannotConnect, hkTimeout, hkTls, hkCancelled, hkTooLarge, hkOther };
  THttpError(TKind AKind, const std::string& Message) : EPlatformError(Message), Kind(AKind) {}
  TKind Kind;
};

THttpReply HttpGet(const std::string& Url, const THttpOptions& Options = {});
// Gets Url into the file Path (made or replaced), at most MaxReplyBytes;
// the reply's Body stays empty. Nothing is written when the request fails.
THttpReply HttpGetToFile(const std::string& Url, const std::string& Path, const THttpOptions& Options = {});
// The host part of an address ("" when it has none).
std::string HttpHostOf(const std::string& Url);
// "scheme://host:port" of an https or http address, lower case, with the
// default port filled in; "" when the address has no host. An address with
// user information before its host has an origin of its own.
std::string HttpOriginOf(const std::string& Url);
// Posts the parts as multipart/form-data in the order given. A file part
// whose file cannot be read raises THttpError (hkOther) naming it.
THttpReply HttpPostForm(const std::string& Url, const std::vector<THttpFormPart>& Parts,
                        const THttpOptions& Options = {});
// Posts Body as it is, with the header "Content-Type: " ContentType.
THttpReply HttpPostBody(const std::string& Url, const std::string& Body, const std::string& ContentType,
                        const THttpOptions& Options = {});

}  // namespace zova
