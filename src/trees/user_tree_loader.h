#pragma once
// How analyses that work on a tree the user supplies obtain it: the loader
// asks for a Newick file, reads it over the analysis's taxon names into the
// descriptor's tree list, keeps its Newick text, and lets the descriptor
// resolve taxa the analysis does not use before reading the resolved tree.

#include <functional>
#include <memory>
#include <string>

#include "common/string_list.h"

namespace zova {

class TTreeList;

// What the loader reads and writes of an analysis descriptor; the descriptor
// (TAnalysisInfo) implements it.
class IUserTreeAnalysisInfo {
 public:
  virtual ~IUserTreeAnalysisInfo() = default;
  // The analysis's taxon names (MyOtuNames); nullptr when absent.
  virtual const TStringList* GetMyOtuNames() const = 0;
  // The names of the used taxon records (MyUsedOtuInfos).
  virtual TStringList GetMyUsedOtuNames() const = 0;
  virtual TTreeList& GetMyOriTreeList() = 0;
  virtual std::string GetMyUserNewickTree() const = 0;
  virtual void SetMyUserNewickTree(const std::string& Value) = 0;
  virtual void SetMyUserTreeFile(const std::string& Value) = 0;
  // Resolves a tree with taxa the analysis lacks with the user (prune, edit
  // or cancel; GetUserTreeInput for the descriptor's InitialUsrOperation with
  // its progress window, no message list and ttML as the alternative tree
  // type) and leaves the resolved tree in MyUserNewickTree; false when the
  // user cancelled.
  virtual bool GetUserTreeInput(const std::string& UserTreeFile) = 0;
};

class ITreeLoader {
 public:
  virtual ~ITreeLoader() = default;
  virtual bool LoadTree(IUserTreeAnalysisInfo& AnalysisInfo, const std::string& FileName) = 0;
  virtual std::string GetMsg() const = 0;
};

// Shows an open-file dialog (title, default extension, filter, starting
// folder) and returns the chosen file, empty when cancelled.
using TChooseFileToOpenFunc = std::function<std::string(const std::string& Title, const std::string& DefaultExt,
                                                        const std::string& Filter, const std::string& InitialDir)>;

// The loader of the windowed program. Messages accumulate in LoaderMsg.
class TGuiTreeLoader : public ITreeLoader {
 public:
  explicit TGuiTreeLoader(TChooseFileToOpenFunc ChooseFile);
  // FileName is not used: the file always comes from the user.
  bool LoadTree(IUserTreeAnalysisInfo& AnalysisInfo, const std::string& FileName) override;
  std::string GetMsg() const override { return LoaderMsg; }

  std::string LoaderMsg;

 private:
  TChooseFileToOpenFunc FChooseFile;
};

}  // namespace zova
