/*
 * Maps the path of a page address to a real file below a root folder and names the content type by
 * extension. The path is first checked as text, segment by segment, then resolved on disk and
 * compared with the resolved root; an empty result means refused or not found.
 */
#include "browser/local_pages.h"

#include <filesystem>

#include "common/string_utils.h"

namespace zova {

namespace fs = std::filesystem;

std::string ResolveLocalPagePath(const std::string& RootFolder, const std::string& UrlPath) {
  if (RootFolder.empty() || UrlPath.size() < 2 || UrlPath.front() != '/') return {};
  const std::string rel = UrlPath.substr(1);
  if (rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos) return {};
  size_t start = 0;
  // The <= lets a trailing slash show up as an empty last segment: for "a/" start reaches 2, the
  // size, and the path is refused.
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    const std::string segment = rel.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return {};
    start = end + 1;
  }
  std::error_code ec;
  // The error-code form turns a missing folder or file into an empty result instead of an
  // exception.
  const fs::path root = fs::canonical(RootFolder, ec);
  if (ec) return {};
  const fs::path file = fs::canonical(root / rel, ec);
  if (ec || !fs::is_regular_file(file, ec)) return {};
  // A link inside the folder may lead elsewhere: the real path must stay below the root.
  const std::string rootText = root.string() + "/";
  // The slash ending rootText keeps "/m/help2/x.htm" from matching the root "/m/help".
  const std::string fileText = file.string();
  if (fileText.compare(0, rootText.size(), rootText) != 0) return {};
  return fileText;
}

std::string LocalPageMimeType(const std::string& Path) {
  // A dot in a folder name does no harm: "/a.b/readme" gives "b/readme", which matches no type
  // below.
  const size_t dot = Path.find_last_of('.');
  const std::string ext = dot == std::string::npos ? std::string() : LowerCase(Path.substr(dot + 1));
  if (ext == "htm" || ext == "html") return "text/html";
  if (ext == "js") return "text/javascript";
  if (ext == "css") return "text/css";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "txt") return "text/plain";
  if (ext == "pdf") return "application/pdf";
  return "application/octet-stream";
}

}  // namespace zova
