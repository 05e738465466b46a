/*
 * Keeps the current file dialogs in one static pointer and implements the scripted recorder. Each
 * recorder call logs itself and takes the next answer from a single queue shared by open, save and
 * input calls, so answers must be pushed in the order the calls will come. FLock guards both the
 * log and the queue.
 */
#include "platform/file_dialogs.h"

#include <algorithm>

namespace zova {

namespace {

class TCancellingFileDialogs : public IFileDialogs {
 public:
  std::string OpenFileName(const TFileDialogOptions&) override { return {}; }
  std::string SaveFileName(const TFileDialogOptions&) override { return {}; }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
};

// Returns the pointer by reference so that SetFileDialogs can assign it. It starts at a fallback,
// so it is not null before the first installation either.
IFileDialogs*& Slot() {
  static TCancellingFileDialogs fallback;
  static IFileDialogs* impl = &fallback;
  return impl;
}

}  // namespace

IFileDialogs& FileDialogs() { return *Slot(); }

IFileDialogs* SetFileDialogs(IFileDialogs* Impl) {
  static TCancellingFileDialogs fallback;
  IFileDialogs* previous = Slot();
  Slot() = Impl ? Impl : &fallback;
  return previous;
}

// ---- Recorder ----

void TRecordingFileDialogs::PushAnswer(const std::string& Answer, bool Accept) {
  std::lock_guard<std::mutex> lock(FLock);
  FAnswers.emplace_back(Answer, Accept);
}

std::vector<TRecordingFileDialogs::TCall> TRecordingFileDialogs::Calls() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FCalls;
}

void TRecordingFileDialogs::Clear() {
  std::lock_guard<std::mutex> lock(FLock);
  FCalls.clear();
  FAnswers.clear();
}

// The caller must hold FLock. An empty queue counts as a cancelled dialog.
bool TRecordingFileDialogs::Pop(std::string& Answer) {
  if (FAnswers.empty()) {
    Answer.clear();
    return false;
  }
  Answer = FAnswers.front().first;
  const bool accept = FAnswers.front().second;
  FAnswers.pop_front();
  return accept;
}

std::vector<std::string> IFileDialogs::OpenFileNames(const TFileDialogOptions& Options) {
  std::string One = OpenFileName(Options);
  if (One.empty()) return {};
  return {std::move(One)};
}

std::string TRecordingFileDialogs::OpenFileName(const TFileDialogOptions& Options) {
  std::lock_guard<std::mutex> lock(FLock);
  FCalls.push_back({TCall::TKind::Open, Options, {}, {}});
  std::string answer;
  return Pop(answer) ? answer : std::string();
}

// Takes no lock itself: OpenFileName locks FLock, which is not recursive. The call is therefore
// logged as one Open.
std::vector<std::string> TRecordingFileDialogs::OpenFileNames(const TFileDialogOptions& Options) {
  std::vector<std::string> files;
  const std::string answer = OpenFileName(Options);
  size_t start = 0;
  while (start < answer.size()) {
    // Without a further line feed, end becomes the text's size and the loop finishes. "a\n\nb"
    // gives "a" and "b"; the empty piece is dropped.
    const size_t end = std::min(answer.find('\n', start), answer.size());
    if (end > start) files.push_back(answer.substr(start, end - start));
    start = end + 1;
  }
  return files;
}

std::string TRecordingFileDialogs::SaveFileName(const TFileDialogOptions& Options) {
  std::lock_guard<std::mutex> lock(FLock);
  FCalls.push_back({TCall::TKind::Save, Options, {}, {}});
  std::string answer;
  return Pop(answer) ? answer : std::string();
}

bool TRecordingFileDialogs::InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  std::lock_guard<std::mutex> lock(FLock);
  FCalls.push_back({TCall::TKind::Input, {}, Caption, Prompt});
  std::string answer;
  // A cancelled answer leaves Value as it was, while an accepted empty one sets it to "" and
  // returns true.
  if (!Pop(answer)) return false;
  Value = answer;
  return true;
}

}  // namespace zova
