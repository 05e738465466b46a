#pragma once
// TTreeList: how trees travel through the program. An ordered list of trees
// that share one list of taxon names (a tree refers to taxon i by number),
// with optional species names, information lines and list-wide flags. The
// list owns its trees.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "trees/newick_export_options.h"
#include "trees/tree_data.h"

namespace zova {

class TCalibrations;
class TDistanceMatrix;
class TCalibrationTime;

// Taxon name and outgroup flag of one taxon of a tree.
struct TOutgroupNameValuePair {
  std::string Name;
  bool IsOutgroupMember = false;
};
using TOutgroupNameValuePairArray = std::vector<TOutgroupNameValuePair>;

class TTreeList {
 public:
  TTreeList();
  virtual ~TTreeList();
  TTreeList(const TTreeList&) = delete;
  TTreeList& operator=(const TTreeList&) = delete;

  // ---- contents ----
  // Frees every tree; empties the information, the names and the value
  // names; MaxStats -1, no distance matrix, not rooted. Species names,
  // parser warnings and ErrorMsg remain.
  virtual void Clear();
  int32_t NoOfTrees() const { return static_cast<int32_t>(FTrees.size()); }
  // Tree i (raises an index error out of range).
  TTreeData* Items(int32_t i) const;
  TTreeData* operator[](int32_t i) const { return Items(i); }
  // Puts Tree at slot i and hands the tree that was there back to the caller.
  std::unique_ptr<TTreeData> SetItems(int32_t i, std::unique_ptr<TTreeData> Tree);

  // Appends the tree and takes ownership. A tree whose taxon count or
  // branch-length presence differs from tree 0's is refused with an
  // EZovaError naming the mismatch; the caller then keeps the tree.
  int32_t Add(std::unique_ptr<TTreeData>&& Tree);
  // Inserts at Index (on an empty list: Add), under the same checks.
  void Insert(int32_t Index, std::unique_ptr<TTreeData>&& Tree);
  // Raises "Error: adding parsimony tree with different tree length" when the
  // tree's Value differs from a held tree's.
  int32_t AddParsimonyTree(std::unique_ptr<TTreeData>&& Tree);
  bool ValidateParsimonyTrees() const;
  void Delete(int32_t i);
  void DeleteAll();
  // Removes tree i without freeing it and hands it over (none out of range).
  std::unique_ptr<TTreeData> Remove(int32_t i);
  void Assign(const TTreeList& Source);
  bool HasIdenticalTree(const TTreeData& Tree) const;

  // ---- list-wide properties ----
  int32_t NoOfOTUs() const { return FTrees.empty() ? 0 : FTrees.front()->NoOfOTUs(); }
  bool isBLen() const { return !FTrees.empty() && FTrees.front()->isBLen(); }
  void SetIsBLen(bool Value);
  bool isSE() const { return !FTrees.empty() && FTrees.front()->isSE(); }
  void SetIsSE(bool Value);
  bool isStats() const { return !FTrees.empty() && FMaxStats > -1e-9; }
  void SetIsStats(bool Value);
  double MaxStats() const { return FMaxStats; }
  void SetMaxStats(double Value) { FMaxStats = Value; }
  bool isRooted() const { return FisRooted; }
  void SetIsRooted(bool Value) { FisRooted = Value; }
  double TotalFrequency() const;
  // Scales every tree's Freq so that they add up to Value (nothing when the
  // current total is 0).
  void SetTotalFrequency(double Value);

  std::string ErrorMsg;
  std::string FreqName;
  std::string ValueName;
  std::string Value2Name;
  std::string StatsName;
  // Handed over by the display set-up; not owned (the list neither frees nor copies it).
  const TDistanceMatrix* DistanceMatrix = nullptr;

  // ---- information lines (name=value) ----
  TStringList& Information() { return FInformation; }
  const TStringList& Information() const { return FInformation; }
  void SetInformation(const TStringList& List) { FInformation.Assign(List); }
  void AddInformation(const std::string& Name, const std::string& Value);
  void LogErrorMsg(const std::string& Msg);
  std::vector<std::string> ToStringList(bool Brief) const;

  // ---- export options ----
  TNewickExportOptions& NewickExportOptions() { return FNewickExportOptions; }
  const TNewickExportOptions& NewickExportOptions() const { return FNewickExportOptions; }
  void SetNewickExportOptions(const TNewickExportOptions& Options) { FNewickExportOptions = Options; }
  bool OutputNodeLabels() const { return FNewickExportOptions.NodeLabels; }
  void SetOutputNodeLabels(bool Value) { FNewickExportOptions.NodeLabels = Value; }

  // ---- taxon names ----
  TStringList& OTUNameList() { return FOTUNames; }
  const TStringList& OTUNameList() const { return FOTUNames; }
  // Empty beyond the list.
  std::string GetOTUName(int32_t i) const;
  // Appends empty names until entry i exists, then sets it.
  void SetOTUName(int32_t i, const std::string& Name);
  // Overwrites the held names in place when there are any, else copies List.
  void SetOTUNames(const TStringList& List);
  void ChangeOTUName(const std::string& OldName, const std::string& NewName);
  // Map holds old=new lines.
  bool TranslateOTUNames(const TStringList& Map);
  bool HasOTU(const std::string& Name) const;
  int32_t NodeNameToID(const std::string& Name) const;
  int32_t NodeLabelToID(const std::string& Label) const;
  // Prunes the named taxon from every tree; Msgs collects removed-label notes.
  bool RemoveOTU(const std::string& Name, bool PassOutgroupToSibling, std::string& Msgs);
  TStringList GetTrimmedTaxaNames() const;
  static std::string CleanOTUNameForExport(const std::string& Name);
  void CheckForDuplicateNames();
  bool HasParserWarnings() const { return FParserWarnings.Count() > 0; }
  std::string ParserWarnings() const;
  TStringList& ParserWarningsList() { return FParserWarnings; }
  const TStringList& ParserWarningsList() const { return FParserWarnings; }
  bool HasUnwantedTaxa(const TStringList& Names) const;
  bool ValidateActiveDataNames(const TStringList& ActiveNames, TStringList& MissingInTree,
                               TStringList& ExtraInTree) const;
  // The taxon names held more than once, each once, in the order of their
  // second appearance (a list read without a names list keeps repeats).
  TStringList RepeatedOTUNames() const;

  // ---- species names ----
  void SetSpeciesName(int32_t i, const std::string& Name);
  void SetSpeciesNameForOTU(const std::string& Species, const std::string& Taxon);
  std::string SpeciesName(int32_t i) const;
  std::string GetSpeciesNameForOTU(const std::string& Taxon) const;
  bool HasSpeciesNames() const { return FSpeciesNames && FSpeciesNames->Count() > 0; }
  void AssignSpeciesNames(const TStringList& List);
  // nullptr until first use.
  TStringList* SpeciesNamesList() { return FSpeciesNames.get(); }
  const TStringList* SpeciesNamesList() const { return FSpeciesNames.get(); }
  // Creates the species list when absent and returns it.
  TStringList& EnsureSpeciesNames();
  TStringList GetOTUToSpeciesMapList() const;

  // ---- outgroup ----
  void SetOutgroupMember(int32_t i, bool Flag);
  // Raises "otu name not found in tree list" for a name not in the list.
  void SetOutgroupMembers(const TStringList& Names);
  void SetOutgroupMembers(const TArrayOfBoolean& Flags);
  void ClearOutgroup();
  bool MarkTaxonAsOutgroupMember(const std::string& Name);
  // Raises "unknown OtuName" for a name not in the list.
  bool IsOutgroupMember(const std::string& Name) const;
  bool GetOutgroupTaxaNames(int32_t i, TStringList& List) const;
  std::vector<std::string> GetOutgroupTaxaNames(int32_t i) const;
  int32_t NumOutgroupMembers(int32_t i) const;
  TOutgroupNameValuePairArray GetOutgroupNameValuePairs(int32_t i) const;
  void SetOutgroupMemberForRootedTree();

  // ---- other per-tree operations ----
  std::string GetInternalNodeLbl(int32_t Tree, int32_t Node) const;
  std::string GetInternalNodeLblNoQuotes(int32_t Tree, int32_t Node) const;
  bool GetHasInternalNodeLbls(int32_t i) const;
  // nullptr when i is beyond the list.
  const std::vector<std::string>* GetInternalNodeLabelsForTree(int32_t i) const;
  void ClearInternalNodeLabels();
  int32_t FindRootIndex(int32_t i) const;
  bool FindTwoExtantTaxaIDs(int32_t Node, int32_t& A, int32_t& B) const;
  static bool HasGeneDupsOrSpeciationMarkers(const std::string& Text);
  static bool ParseStatsAndStdDevStr(const std::string& Text, std::string& Stats, std::string& StdDev);

  // ---- Newick reading (newick_reader.cpp) ----
  // Clears the list, then reads every tree of NewickStr. With a NamesList the
  // taxa get the indexes of their names in it: each taxon must be one of
  // those names, once, and the n taxa of the first tree the first n of them
  // (a list may name more taxa than the tree holds); later trees hold the
  // first tree's taxa. When they do not, the reason names the names the tree
  // lacks, those it has that the list lacks and those it repeats
  // (TaxaMismatchLines). Raises only for an empty text; any other failure
  // gives false, an empty list and the reason in ErrorMsg.
  bool ImportFromNewick(const std::string& NewickStr, const TStringList* NamesList = nullptr,
                        bool ShowProgress = false);
  // False when the file does not exist; raises EFileError when it cannot be read.
  bool ImportFromNewickFile(const std::string& FileName, const TStringList* NamesList = nullptr,
                            bool ShowProgress = false);
  std::string StripExtraneousParens(const std::string& Data);

  // ---- Newick writing (newick_writer.cpp) ----
  // The Newick text of tree TreeIndex; empty when building it fails.
  std::string OutputNewickTree(int32_t TreeIndex, bool BLen, bool Stats, double CutOff);
  std::string OutputNewickTree(int32_t TreeIndex, const TNewickExportOptions& Options, double CutOff);
  bool WriteATreeToNewickFile(int32_t TreeIndex, std::ostream& F, bool BLen, bool Stats, double CutOff);
  bool ExportATreeToNewickFile(int32_t TreeIndex, const std::string& FileName, bool BLen, bool Stats,
                               const std::string& Header, double CutOff);
  bool ExportToNewickFile(const std::string& FileName, bool BLen, bool Stats, double CutOff, int32_t MaxTrees);
  // One line per tree, each preceded by a comment of the chosen values.
  TStringList OutputAllNewickTrees(const TNewickExportOptions& Options, const TTreeDataValueSet& Values, double CutOff);
  bool ExportToNewickFile(const std::string& FileName, bool BLen, bool Stats, const TTreeDataValueSet& Values,
                          double CutOff);
  std::string DebugOutputNewickTree(std::unique_ptr<TTreeData>& Tree, const TStringList& Names);

  // ---- session records (defined with the session-file code) ----
  void WriteToFile(std::ostream& F) const;
  void ReadFromFile(std::istream& F, int32_t SessionVersion);
  bool WriteSpeciesNamesToSession(std::ostream& F) const;
  bool ReadSpeciesNamesFromSession(std::istream& F);

  // ---- calibration names (defined with the calibration code) ----
  void ResolveCalibrationTimeNames(TCalibrations& Calibrations);
  void ResolveCalibrationTimeName(TCalibrationTime& Calibration);
  void ResolveGroupCalibrationTimeName(TCalibrationTime& Calibration);
  bool FinalizeCalibration(TCalibrationTime& Calibration);
  int32_t FindMrca(const std::string& NameA, const std::string& NameB) const;

 protected:
  std::vector<std::unique_ptr<TTreeData>> FTrees;

 private:
  // Refuses (raises) a tree that cannot join this list.
  void CheckCompatible(const TTreeData& Tree) const;

  TStringList FParserWarnings;
  TStringList FInformation;
  TStringList FOTUNames;
  std::unique_ptr<TStringList> FSpeciesNames;
  double FMaxStats = -1.0;
  bool FisRooted = false;
  TNewickExportOptions FNewickExportOptions = InitDefaultNewickExportOptions();
};

// Conveniences over one tree (each works on a temporary list).
std::string TreeDataToString(const TTreeData& Tree, const TStringList& Names);
bool WriteTreeToNewickFile(const TTreeData& Tree, const TStringList& Names, const std::string& FileName,
                           std::string& ErrMsg, double MaxStats);
bool IsRootedTree(const std::string& NewickText, const TStringList* Names);

// What does not fit between the data's taxa and a tree's, one sentence per
// kind that occurs ("Taxa of the data not in the tree: t1, t2 and t3.",
// "Taxa of the tree not in the data: ...", "Taxa more than once in the tree:
// ..."), each naming the first few and how many more.
std::vector<std::string> TaxaMismatchLines(const TStringList& Missing, const TStringList& Extra,
                                           const TStringList& Repeated);

// Reads the user tree of a run over the run's taxa into List, the tree
// holding every one of Names: raises EZovaError "failed to load the newick
// string: " and the reason (naming the taxa that do not fit) when it cannot.
void ImportRunUserTree(TTreeList& List, const std::string& Newick, const TStringList& Names);

}  // namespace zova
