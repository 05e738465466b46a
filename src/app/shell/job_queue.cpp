#include "app/shell/job_queue.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"

namespace zova {

bool TJobQueueList::Load() {
  FIds.clear();
  std::ifstream in(FPath, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    FIds.push_back(line);
  }
  return !FIds.empty();
}

bool TJobQueueList::Save() const {
  if (FIds.empty()) return false;
  std::string text;
  for (const std::string& id : FIds) text += id + '\n';
  SaveFileReplacing(FPath, text);
  std::error_code ec;
  return std::filesystem::exists(FPath, ec);
}

bool TJobQueueList::HasJob(const std::string& JobId) const {
  return std::find(FIds.begin(), FIds.end(), JobId) != FIds.end();
}

bool TJobQueueList::Add(const std::string& JobId) {
  if (HasJob(JobId)) return false;
  FIds.push_back(JobId);
  return true;
}

std::string JobResultAddress(const std::string& Service, const std::string& JobId) {
  if (Service.empty() || JobId.empty() || JobId == "." || JobId == "..") return {};
  return Service + "/slac/" + UrlEncodeComponent(JobId);
}

}  // namespace zova
