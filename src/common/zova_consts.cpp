/*
 * Holds the program-wide text settings behind get and set functions, along with the few
 * out-of-line functions of the shared types. User type, log file and web address share one mutex,
 * while the heap-trace label has its own mutex and a fixed buffer. Getters hand out copies, so no
 * caller keeps a reference to text that another thread may replace.
 */
#include "common/zova_consts.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "common/version.h"
#include "common/zova_switches.h"

namespace zova {

TSearchResult::TSearchResult(int32_t aStartSite, int32_t aSeqIndex, int32_t aEndSite, std::string aUserMotif,
                             std::string aSearchedMotif, std::string aMatchedText)
    : StartSite(aStartSite),
      SeqIndex(aSeqIndex),
      EndSite(aEndSite),
      UserMotif(std::move(aUserMotif)),
      SearchedMotif(std::move(aSearchedMotif)),
      MatchedText(std::move(aMatchedText)) {}

// Copies field by field, so a field added to the class must be added here too.
void TSearchResult::Assign(const TSearchResult& Source) {
  if (&Source == this) return;
  StartSite = Source.StartSite;
  SeqIndex = Source.SeqIndex;
  EndSite = Source.EndSite;
  UserMotif = Source.UserMotif;
  SearchedMotif = Source.SearchedMotif;
  MatchedText = Source.MatchedText;
}

// There is no default branch; a value outside the enumeration falls through to the empty text.
std::string ConstraintConsistencyStatusString(TConstraintConsistencyStatus Status) {
  switch (Status) {
    case ccsOk:
      return "Ok";
    case ccsOverestimated:
      return "Over Estimated";
    case ccsUnderestimated:
      return "Under Estimated";
  }
  return {};
}

// ---------------------------------------------------------------------------
// Text-valued globals

namespace {

std::mutex gTextGlobalsLock;
std::string gUserLogFile;
std::string gUserType = "Unknown";
std::string gWebsiteUrl = DefaultWebsiteUrl;

// The heap-trace label lives in a fixed buffer so that reading it from an
// allocation hook never allocates.
std::mutex gHeapTraceLabelLock;
// The extra byte is for the terminating zero; the stored length does not count it.
char gHeapTraceLabel[HeapTraceLabelCapacity + 1] = "HeapTraceSectionLabel";
std::size_t gHeapTraceLabelLength = std::strlen("HeapTraceSectionLabel");

}  // namespace

std::string USER_TYPE() {
  std::lock_guard<std::mutex> lock(gTextGlobalsLock);
  // The returned copy is made before the lock is released.
  return gUserType;
}

void SetUserType(const std::string& Value) {
  std::lock_guard<std::mutex> lock(gTextGlobalsLock);
  gUserType = Value;
}

std::string UserLogFile() {
  std::lock_guard<std::mutex> lock(gTextGlobalsLock);
  return gUserLogFile;
}

void SetUserLogFile(const std::string& Value) {
  std::lock_guard<std::mutex> lock(gTextGlobalsLock);
  gUserLogFile = Value;
}

std::string HeapTraceSectionLabel() {
  std::lock_guard<std::mutex> lock(gHeapTraceLabelLock);
  return std::string(gHeapTraceLabel, gHeapTraceLabelLength);
}

void SetHeapTraceSectionLabel(const std::string& Value) {
  std::lock_guard<std::mutex> lock(gHeapTraceLabelLock);
  // A longer label is cut to the capacity without notice. The limit also keeps the terminator
  // written below inside the buffer.
  gHeapTraceLabelLength = std::min(Value.size(), HeapTraceLabelCapacity);
  std::memcpy(gHeapTraceLabel, Value.data(), gHeapTraceLabelLength);
  gHeapTraceLabel[gHeapTraceLabelLength] = '\0';
}

// Writes no terminating zero, so the caller must use the returned count. Dest needs room for
// MaxChars bytes or the label's length, whichever is smaller.
std::size_t CopyHeapTraceSectionLabel(char* Dest, std::size_t MaxChars) {
  std::lock_guard<std::mutex> lock(gHeapTraceLabelLock);
  const std::size_t n = std::min(gHeapTraceLabelLength, MaxChars);
  std::memcpy(Dest, gHeapTraceLabel, n);
  return n;
}

std::string WEBSITE_URL() {
  std::lock_guard<std::mutex> lock(gTextGlobalsLock);
  return gWebsiteUrl;
}

void SetWebsiteUrl(const std::string& Url) {
  // Trimming works on a local copy, so the lock is held only for the assignment.
  std::string u = Url;
  while (!u.empty() && u.back() == '/') u.pop_back();
  std::lock_guard<std::mutex> lock(gTextGlobalsLock);
  // An empty address, or one made only of slashes such as "///", restores the default.
  gWebsiteUrl = u.empty() ? std::string(DefaultWebsiteUrl) : u;
}

}  // namespace zova
