#pragma once
// The engine's and the windows' road to file choices and one-line questions:
// open and save dialogs and an input box, behind one interface so that tests
// script the answers (TRecordingFileDialogs) and headless runs get a fallback
// that answers "cancelled". The Qt application installs TQtFileDialogs.
//
// Filters use the "Name|*.a;*.b|Name2|*.c" form. Every call returns the
// chosen path, or "" when the user gave up.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zova {

struct TFileDialogOptions {
  std::string Title;
  std::string Filter;
  std::string InitialDir;
  std::string FileName;
  std::string DefaultExt;        // without the dot; added to a name without extension
  int32_t FilterIndex = 1;       // 1-based
  bool OverwritePrompt = false;  // save dialogs: the dialog itself asks before overwriting
};

class IFileDialogs {
 public:
  virtual ~IFileDialogs() = default;
  // An existing file to read; "" when cancelled.
  virtual std::string OpenFileName(const TFileDialogOptions& Options) = 0;
  // Existing files to read, in the order chosen; empty when cancelled. By
  // default one file through OpenFileName.
  virtual std::vector<std::string> OpenFileNames(const TFileDialogOptions& Options);
  // A file to write (it need not exist); "" when cancelled.
  virtual std::string SaveFileName(const TFileDialogOptions& Options) = 0;
  // A one-line input box; false when cancelled (Value then unchanged).
  virtual bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) = 0;
};

// The installed implementation; never null (a fallback that cancels).
IFileDialogs& FileDialogs();
// Installs Impl (not owned; null restores the fallback); returns the previous one.
IFileDialogs* SetFileDialogs(IFileDialogs* Impl);

// Scripted answers for tests: each call takes the next answer (or "" /
// false when none is left) and is recorded.
class TRecordingFileDialogs : public IFileDialogs {
 public:
  struct TCall {
    enum class TKind { Open, Save, Input } Kind = TKind::Open;
    TFileDialogOptions Options;
    std::string Caption, Prompt;
  };
  // The next answer; for an input box Accept false answers "cancelled".
  void PushAnswer(const std::string& Answer, bool Accept = true);
  std::vector<TCall> Calls() const;
  void Clear();

  std::string OpenFileName(const TFileDialogOptions& Options) override;
  // One answer holds several files separated by line feeds.
  std::vector<std::string> OpenFileNames(const TFileDialogOptions& Options) override;
  std::string SaveFileName(const TFileDialogOptions& Options) override;
  bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) override;

 private:
  bool Pop(std::string& Answer);
  mutable std::mutex FLock;
  std::deque<std::pair<std::string, bool>> FAnswers;
  std::vector<TCall> FCalls;
};

// Installs a recorder for the lifetime of the object.
class TScopedRecordingFileDialogs : public TRecordingFileDialogs {
 public:
  TScopedRecordingFileDialogs() : FPrevious(SetFileDialogs(this)) {}
  ~TScopedRecordingFileDialogs() override { SetFileDialogs(FPrevious); }
  TScopedRecordingFileDialogs(const TScopedRecordingFileDialogs&) = delete;
  TScopedRecordingFileDialogs& operator=(const TScopedRecordingFileDialogs&) = delete;

 private:
  IFileDialogs* FPrevious;
};

}  // namespace zova
