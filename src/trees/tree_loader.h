#pragma once
// Tree files off the user-interface thread: a thread that fills a caller's
// tree list from a Newick file, and a thread that writes a Newick text to a
// file (the tree editor's recovery file after every edit).
//
// Writes and the deletion of such a file are serialised by SaveNewickCS.
// Every write carries a sequence number taken when it was requested; a write
// that finds a newer one already written (or the file deleted after it was
// requested) is skipped, so the file always holds the newest text no matter
// in which order the threads get the lock.

#include <mutex>
#include <string>

#include "common/string_list.h"
#include "common/zova_thread.h"

namespace zova {

class TTreeList;

// Serialises the writes and the deletion of the Newick recovery file.
extern std::mutex SaveNewickCS;

// Fills TreeList in the background. Suspended at creation and freed after its
// OnTerminate handler, which runs on the user-interface thread and may read
// IsSuccess, TreeList and MessagesLog.
class TLoadTreeThread : public TZOVAThread {
 public:
  TLoadTreeThread();
  ~TLoadTreeThread() override;

  TTreeList* GetTreeList() const { return FTreeList; }
  // Not owned: the list belongs to the caller and outlives the thread.
  void SetTreeList(TTreeList* List) { FTreeList = List; }
  TStringList MessagesLog;

 protected:
  void Execute() override;
  virtual bool LoadTree() = 0;

  TTreeList* FTreeList = nullptr;
};

class TLoadNewickTreeThread : public TLoadTreeThread {
 public:
  std::string FileName;

 protected:
  bool LoadTree() override;
};

// Writes NewickText and a line end to FileName; suspended, self-freeing.
class TNewickExportThread : public TZOVAThread {
 public:
  TNewickExportThread(std::string NewickText, std::string FileName);
  ~TNewickExportThread() override;

 protected:
  void Execute() override;

 private:
  std::string FNewickText;
  std::string FFileName;
  uint64_t FSequence;
};

// The tree editor's recovery file: "Private/TreeEditor/recoveryFile.nwk" in
// the user's writable program folder.
std::string NewickRecoveryFileName();

// Starts a TNewickExportThread for the text and returns at once.
void SaveNewickRecoveryFile(const std::string& NewickText, const std::string& FileName);
// Deletes the file when it exists (silently); writes requested before the
// call never recreate it.
void DeleteRecoveryFile(const std::string& FileName);
// Waits until every export thread started so far has finished and been
// freed; on the main thread it meanwhile runs the work the writers wait on.
void WaitForNewickExports();

}  // namespace zova
