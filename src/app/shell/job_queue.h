#pragma once
// The identifiers of remote codon-selection jobs the user started, kept one
// per line in "Private/Ini/JobQueueIDs.ini" (every line is an entry, an empty
// one too), oldest first, and the address of a job's result page.
//
// An identifier comes from an outside service, so it is percent-encoded as
// one path segment before it joins an address; "." and ".." (which would
// climb the service's path) and empty identifiers give no address.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

inline constexpr char JobQueueFile[] = "Private/Ini/JobQueueIDs.ini";

class TJobQueueList {
 public:
  explicit TJobQueueList(std::string StorageFilePath) : FPath(std::move(StorageFilePath)) {}
  // Every line becomes an entry; false when the file is missing or empty.
  bool Load();
  // Writes the entries oldest first; nothing is written for an empty list.
  bool Save() const;
  // Appends JobId unless listed; whether it was added.
  bool Add(const std::string& JobId);
  bool HasJob(const std::string& JobId) const;
  int32_t GetCount() const { return static_cast<int32_t>(FIds.size()); }
  const std::vector<std::string>& Ids() const { return FIds; }

 private:
  std::string FPath;
  std::vector<std::string> FIds;
};

// Service + "/slac/" + the encoded id; "" when either is unusable.
std::string JobResultAddress(const std::string& Service, const std::string& JobId);

}  // namespace zova
