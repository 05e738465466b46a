#pragma once
// TTreeInputState: everything of the user-tree editor window (TTreeInputForm)
// that is not a widget. It works on the window's editor box and keeps the
// name map between the taxa of the active data and the tips of the tree:
// the automatic pairing when a tree is loaded, mapping and unmapping one
// name, pruning unmapped tips, the checks of OK, random and scratch trees,
// the edits the tool bar runs, the recent-trees list and the recovery file.
// The Qt window shows this state and asks the user the questions it names;
// tests drive it headless.
//
// Modes: as topology editor (ShowAsTopologyEditor) there is no name map and
// the tips carry empty private names; as tree input dialog each tip's
// private name is the data name mapped to it, or "<unmapped>".
//
// Name lists: ActiveNames holds one active=tree line per data taxon in data
// order (an empty value: not mapped), TreeNames one tree=active line per
// tip. Lines are found by name ignoring letter case; tip names and private
// names compare exactly. Rows is the name-map list as shown; HiddenMapRows
// the rows taken out while only unmapped taxa are shown.
//
// Failures raise EZovaError with the window's messages ("Empty list of active
// data names", "Duplicate names found: <name>", "<file> does not exist.",
// "Invalid or corrupt session", ...). User-interface thread only.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "trees/tree_input_session.h"

namespace zova {

class TTreeEditDrawing;
class TTreeData;

// One row of the name-map list: a data name and the tip name mapped to it.
struct TNameMapRow {
  std::string Active;
  std::string Tree;
  friend bool operator==(const TNameMapRow&, const TNameMapRow&) = default;
};

// What OK finds before it accepts the tree.
enum class TTreeInputOk : uint8_t { Accept, TooFewMapped, AskAboutUnmapped };

// States of the items of the mapping drop-down.
enum class TMapCheck : uint8_t { Unchecked, Checked, Grayed };

// Kinds of the developer-mode edit-history entries.
enum TEditType : uint8_t { ERoot, EFlip, EDelete, EAdd };

class TTreeInputState {
 public:
  explicit TTreeInputState(TTreeEditDrawing& Box);

  // ---- data and loading ----
  void SetActiveDataNames(const TStringList& Names);
  // Raises "<FileName> does not exist." for a missing file; the parser's
  // errors pass on.
  void SetTreeFromFile(const std::string& FileName);
  // Loads the first tree of the text; raises "There was an error reading in
  // the newick tree.  Please inspect the input tree file." when it holds none.
  void SetTreeFromNewick(const std::string& Text);
  void SetTreeData(const TTreeData& Tree, const TStringList& Names, bool IsRooted);
  // Replaces the tree by the file's first tree and, in the dialog, pairs the
  // names again.
  void OpenTree(const std::string& FileName);
  void ClearTree();
  // A random binary tree over Count taxa (the data's names first, then
  // "Taxon i"); Count 0 in the dialog: every data name. Count must be
  // at least 1 otherwise (the window asks for it first).
  void GenerateRandomTree(int32_t Count);
  void GenerateScratchTree() { GenerateRandomTree(2); }
  // Joins the nodes of Nodes in random pairs, level by level, into the node
  // array of Tree (internal node N+Offset+k from pair k); the last node made
  // is the root.
  static void JoinRandomPairs(TTreeData& Tree, const std::vector<int32_t>& Nodes, int32_t Offset, int32_t N,
                              std::mt19937_64& Rng);
  std::mt19937_64 Rng;

  // ---- edits of the tool bar (each marks the tree edited and, in the
  // topology editor, writes the recovery file) ----
  void AddOTU();
  void RemoveOTU();
  void RootOnFocusedBranch();
  void FlipFocused();
  void Undo();
  // The word of the undo hint for the top record ("" without one).
  std::string EditOperationHintText() const;
  // The tip's name was edited in place.
  void NameEdited();
  void WriteRecoveryFile();

  // ---- enabling (the window applies these) ----
  bool CanRoot() const;
  bool CanFlip() const;
  bool CanAddOTU() const;
  bool CanRemoveOTU() const;

  // ---- name mapping ----
  void InitializeActiveDataAndTreeNameMatches();
  bool DoesTreeHaveAllActiveNames() const;
  void RebuildTreeNames();
  void PruneUnwantedTreeNodesAndNames();
  // Pruned, with the data's names.
  std::string GetNewickTree();
  void GetTreeData(TTreeData& Tree);
  bool HasUnusedSequenceData() const { return UnusedSequenceNames.Count() > 0; }
  void CollectUnusedSequences();
  // Tips whose private name is "<unmapped>" are highlighted, no others.
  void SetHighlight();
  void SetTreeNameForActive(const std::string& ActiveName, const std::string& TreeName);
  void ClearActiveNameOnTreeName(const std::string& TreeName);
  void ClearTreeNameFromNameMapList(const std::string& TreeName);
  // Shows all rows or, with OnlyUnmapped, only the unmapped ones; true when
  // hidden rows were put back.
  bool UpdateDispTaxaList();
  // After an undo: the name map follows the restored private names.
  void RefreshListView();
  // A data name dropped on the focused tip or branch. The message of a
  // refused drop is returned ("" when the drop was carried out).
  std::string DropActiveName(const std::string& ActiveName);
  // The mapping drop-down of a row: one item per tip (not "<user added>").
  std::vector<std::pair<std::string, TMapCheck>> MapItems(const std::string& SelectedActive) const;
  // The user checked (Checked true) or unchecked item TreeName for the row.
  // False when a mapping of another row is in the way and Confirm said no.
  bool MapClick(const std::string& SelectedActive, const std::string& TreeName, bool Checked,
                const std::function<bool()>& ConfirmRemap);
  int32_t MappedCount() const;
  int32_t UnmappedCount() const;
  // The checks of OK in the dialog; the topology editor always accepts.
  TTreeInputOk OkCheck() const;
  // The question OK asks about Count unmapped data names.
  static std::string UnmappedQuestion(int32_t Count);

  // ---- recent trees ----
  TTreeInputSession FillFromForm() const;
  void RestoreToForm(const TTreeInputSession& Session);
  // Records the tree under the next free key; DoneEditing stores every data
  // name mapped to itself. Returns the key.
  std::string RecordTree(bool DoneEditing);
  // A topology editor's tree drawn or edited (a change since it was loaded,
  // or an undo step to take) and not recorded as it stands: the work a
  // close of the window keeps by recording it as done editing does.
  bool HasUnrecordedEdits() const;
  // Raises "ZOVA was unable to locate the saved tree session" for an unknown key.
  void RestoreRecentTree(const std::string& Key);
  void RestoreRecentFilesList(const std::string& FileName);
  bool SaveRecentFilesList(const std::string& FileName) const;
  std::string RecentTreesFile;

  // Prunes a Newick file against data names without a window.
  static bool PruneUnwantedTreeNodesAndNamesNoGUI(const std::string& FileName, TStringList& ActiveNames,
                                                  std::string& NewickText, bool& IsRooted, std::string& Message);

  TTreeEditDrawing& Box() const { return FBox; }

  bool ShowAsTopologyEditor = false;
  TStringList ActiveNames;
  TStringList TreeNames;
  TStringList UnusedSequenceNames;
  TStringList HiddenMapRows;
  TStringList RecentTrees;
  std::vector<TNameMapRow> Rows;
  bool OnlyUnmapped = false;
  std::string TreeName;
  std::string DataFileName;
  std::string TreeToOpenOnShow;
  std::string LastHighlightedName;
  bool TreeIsRooted = false;
  bool IsEdited = false;
  bool TreeWasPruned = false;
  int32_t NewNodeCount = 1;
  int32_t UserAddedCount = 0;
  // Where the recovery file goes (the user's private folder by default).
  std::string RecoveryFile;

 private:
  int32_t TipNamed(const std::string& Name) const;
  void SetActiveValue(const std::string& Active, const std::string& Value);
  void EditDone();

  TTreeEditDrawing& FBox;
  // The tree as RecordTree last recorded it.
  std::string FRecordedNewick;
};

}  // namespace zova
