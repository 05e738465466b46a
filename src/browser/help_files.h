#pragma once
// The manual and the option-page templates ship as zip archives in the
// read-only private folder and are unpacked into the per-user folder, where
// the help window and the options dialog read them. At start-up the main
// window runs one check of each on a worker thread of its own:
//
// - THelpFilesManager unpacks the archive entries that are missing on disk
//   and succeeds when the start page exists. A stamp beside the pages names
//   the manual they came from: when the shipped archive differs (a newer
//   build), every page of the archive is unpacked again; files the archive
//   does not hold stay, and a page the user changed after it was unpacked
//   is first copied into the folder "<manual folder>_kept" (an earlier kept
//   copy is never overwritten);
// - TWebDialogFilesManager unpacks the whole template archive when the
//   marker template is missing, and does nothing while it is there.
//
// Archives whose entries would land outside the folder are refused. Failures
// are kept in LastError; the threads put them into Log for the main window's
// completion handler. The managers touch only the file system.

#include <string>
#include <vector>

#include "common/zova_thread.h"

namespace zova {

// The stamp's name inside the manual's folder.
inline constexpr char HelpStampFileName[] = ".zova_manual_stamp";

class THelpFilesManager {
 public:
  // The per-user start page and the shipped archive.
  std::string GetIndexFileName() const;
  std::string GetArchiveFileName() const;
  // False with LastError "missing help archive: %s" when the archive is
  // missing, "failed to unzip help archive: %s" when the start page is still
  // missing after unpacking (LastError stays empty when nothing had to be
  // unpacked). Raises "failed to create directory for extracting help files:
  // %s" when the manual's folder cannot be made, and the archive reader's
  // errors.
  bool CheckHelpFiles();
  // The same for explicit paths (the checks of tests).
  bool CheckHelpFiles(const std::string& Archive, const std::string& IndexFile);
  // The archive's entry names, in archive order.
  std::vector<std::string> GetFileListWithoutExtractingFiles(const std::string& Archive) const;

  std::string LastError;
};

class TWebDialogFilesManager {
 public:
  // True at once while the marker template exists; otherwise unpacks the
  // archive and answers whether the marker exists now. LastError: "missing
  // web dialogs files archive: %s" or "failed to extract web dialog files
  // archive: %s".
  bool CheckWebDialogFiles();
  bool CheckWebDialogFiles(const std::string& Archive, const std::string& MarkerFile);

  std::string LastError;
};

// Checks the help files on its own thread; IsSuccess and Log (the failure
// text) are read by the completion handler.
class TCheckHelpFilesThread : public TZOVAThread {
 public:
  explicit TCheckHelpFilesThread(bool CreateSuspended) : TZOVAThread(CreateSuspended) { IsSuccess = false; }
  std::string AnalysisDescription() const override { return "Help files check"; }
  THelpFilesManager Manager;
  std::string LogText;

 protected:
  void Execute() override;
};

class TWebDialogFilesThread : public TZOVAThread {
 public:
  explicit TWebDialogFilesThread(bool CreateSuspended) : TZOVAThread(CreateSuspended) { IsSuccess = false; }
  std::string AnalysisDescription() const override { return "Web dialog files check"; }
  TWebDialogFilesManager Manager;
  std::string LogText;

 protected:
  void Execute() override;
};

}  // namespace zova
