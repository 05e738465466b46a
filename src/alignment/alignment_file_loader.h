#pragma once
// Loaders that read one alignment file for the alignment explorer (and the
// concatenator) without touching the active data set, and hand back its
// sequences as a TSequenceList:
//
// - TZovaAlignmentFileLoader: the own text format, read with TLexSeq. A file
//   with a "!Format" statement loads without a question; otherwise the user
//   is asked for the data type and symbols (Cancel answers false quietly).
// - TFastaAlignmentLoader: FASTA, read with TFastaParser against the
//   caller's description of the file (data type and symbols).
//
// Use: create; optionally SetIsConcatenatingFiles(true) (and, for the own
// format, UpdateExpectedFileInfo); LoadFile; on true GetSequenceList or
// CloneSequenceList and TryGetSpecialChars; on false GetLogText.
//
// Failures: outside concatenation LoadFile never raises. It logs the error,
// opens the file in the text editor at the error's line and column (through
// the data-file opener host), shows the error and answers false. In
// concatenation nothing is asked or shown and the error is raised with its
// message. A failed load leaves the result list empty. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/string_list.h"

namespace zova {

class IReaderProgress;
class TDataFileInfo;
class TSequenceList;

class TAlignmentFileLoader {
 public:
  TAlignmentFileLoader(const std::string& FileName, bool ShowProgress);
  virtual ~TAlignmentFileLoader();
  TAlignmentFileLoader(const TAlignmentFileLoader&) = delete;
  TAlignmentFileLoader& operator=(const TAlignmentFileLoader&) = delete;

  virtual bool LoadFile() = 0;
  // The symbols of the loaded data; the base answers false.
  virtual bool TryGetSpecialChars(char& Gap, char& Identical, char& Missing) const;

  void SetIsConcatenatingFiles(bool Value) { FIsConcatenatingFiles = Value; }
  void SetShowProgress(bool Value) { FShowProgress = Value; }
  // The loader's own list (empty until a load succeeds).
  TSequenceList& GetSequenceList() const { return *FSequenceList; }
  // A copy that the caller owns.
  std::unique_ptr<TSequenceList> CloneSequenceList() const;
  // The log lines joined by line feeds; empty when nothing was logged.
  std::string GetLogText() const;
  // Where the last error was found (1-based line, 0-based column); 0 when unknown.
  int32_t ErrorLine() const { return FErrorLine; }
  int32_t ErrorColumn() const { return FErrorColumn; }

 protected:
  void InitProgress();
  void Status(const std::string& Text);
  void HideProgress();
  // The error ending of LoadFile: raises in concatenation, else logs, opens
  // the file at the place and shows the error.
  bool FailLoad(const std::exception& E, int32_t Line, int32_t Column);

  TStringList FLoadLog;
  bool FIsConcatenatingFiles = false;
  bool FShowProgress;
  std::unique_ptr<IReaderProgress> FProgress;
  std::unique_ptr<TSequenceList> FSequenceList;
  std::string FFileName;
  int32_t FErrorLine = 0;
  int32_t FErrorColumn = 0;
};

class TZovaAlignmentFileLoader : public TAlignmentFileLoader {
 public:
  TZovaAlignmentFileLoader(const std::string& FileName, bool ShowProgress);
  ~TZovaAlignmentFileLoader() override;

  // The description used in concatenation when the file states none.
  void UpdateExpectedFileInfo(const TDataFileInfo& Info);
  bool LoadFile() override;
  bool TryGetSpecialChars(char& Gap, char& Identical, char& Missing) const override;
  // The description the load used (null before a load).
  const TDataFileInfo* GetDataFileInfo() const { return FDataFileInfo.get(); }

  // Called after the user accepted the data-options question.
  std::function<void()> OnDone;

 private:
  bool DoGetDataFileInfo();
  bool DoLoadFile();

  std::unique_ptr<TDataFileInfo> FDataFileInfo;
  std::unique_ptr<TDataFileInfo> FExpectedFileInfo;
  char FGap = '-';
  char FIdentical = '.';
  char FMissing = '?';
};

class TFastaAlignmentLoader : public TAlignmentFileLoader {
 public:
  // Info (not owned; must outlive the loader) gives the data type and symbols.
  TFastaAlignmentLoader(const std::string& FileName, const TDataFileInfo& Info, bool ShowProgress);
  ~TFastaAlignmentLoader() override;

  bool LoadFile() override;
  // The caller's symbols; always true.
  bool TryGetSpecialChars(char& Gap, char& Identical, char& Missing) const override;

 private:
  const TDataFileInfo& FFastaFileInfo;
};

}  // namespace zova
