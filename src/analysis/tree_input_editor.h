#pragma once
// The topology editor as the analyses see it: a window in which the user
// draws or repairs a tree over the taxa of the analysis. Analyses that take
// a user tree open it when the tree file cannot be used as it is. The
// program installs the tree module's window as the factory at start-up;
// asking for the editor without one raises MsgTreeInputEditorNotInstalled.
//
// User-interface thread only.

#include <functional>
#include <memory>
#include <string>

#include "common/string_list.h"

namespace zova {

class ITreeInputEditor {
 public:
  virtual ~ITreeInputEditor() = default;
  // The taxon names of the data the tree is to cover.
  virtual void SetActiveDataNames(const TStringList& Names) = 0;
  virtual void SetTreeFromFile(const std::string& FileName) = 0;
  virtual void InitializeActiveDataAndTreeNameMatches() = 0;
  virtual bool DoesTreeHaveAllActiveNames() const = 0;
  // The file the window opens when it is shown.
  virtual void TreeToOpenTreeOnShow(const std::string& FileName) = 0;
  // Shows the window modally; true when the user accepted the tree.
  virtual bool ShowModal() = 0;
  // Maps the tree's names back to the data's names.
  virtual void RebuildTreeNames() = 0;
  // The edited tree in Newick form, with the data's names.
  virtual std::string GetNewickTree() const = 0;
  virtual std::string GetTreeFile() const = 0;
  virtual bool IsRooted() const = 0;
  // Data taxa the tree leaves out, and their names.
  virtual bool HasUnusedSequenceData() const = 0;
  virtual TStringList UnusedSequenceNames() const = 0;
  // The user removed unwanted taxa from the tree.
  virtual bool TaxaRemoved() const = 0;
};

inline constexpr char MsgTreeInputEditorNotInstalled[] = "Developer error: no topology editor window is installed";

using TTreeInputEditorFactory = std::function<std::unique_ptr<ITreeInputEditor>()>;
// A new editor; raises EZovaError(MsgTreeInputEditorNotInstalled) when no
// factory is installed.
std::unique_ptr<ITreeInputEditor> CreateTreeInputEditor();
// Installs Factory (empty removes it); returns the previous one.
TTreeInputEditorFactory SetTreeInputEditorFactory(TTreeInputEditorFactory Factory);

}  // namespace zova
