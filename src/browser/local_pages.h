#pragma once
// The program's own pages (the manual, the option-page templates, generated
// results, a viewed file) are served to the browser under the address scheme
// "zova" instead of as "file:" addresses, so a page can load the scripts and
// style sheets beside it but can never read other files of the computer.
// Each host of the scheme names one folder (or one file); an address's path
// is resolved inside it, and anything that would leave it is refused.

#include <string>

namespace zova {

inline constexpr char LocalPageScheme[] = "zova";
// Generated pages up to this size are shown through their data address;
// larger ones are served from memory (Chromium refuses addresses beyond
// 2 MiB), their long tables split into blocks (long_tables.h).
inline constexpr size_t MaxDataUrlLength = 256 * 1024;

// The file that UrlPath (percent-decoded, beginning with "/") names below
// RootFolder; "" when it climbs out of the folder ("..", "." or empty
// segments, backslashes, NUL, a link leading outside) or names no regular file.
std::string ResolveLocalPagePath(const std::string& RootFolder, const std::string& UrlPath);
// The MIME type of a file by its extension ("text/html" for .htm and .html,
// "text/javascript", "text/css", "image/png" ...; "application/octet-stream" otherwise).
std::string LocalPageMimeType(const std::string& Path);

}  // namespace zova
