/*
 * Fits freshly built IQ-TREE option rows to the loaded data, and handles what follows a run: its
 * results menu and where the finished run is kept. AdjustIQTreeRows finds rows by name and changes
 * them in place. A finished run enters through OfferIQTreeResults, which gives it to the installed
 * sink or else to the program-wide list. The list, the sink and the map from tree-window
 * descriptors to run Ids are process-wide statics used without locking.
 */
#include "links/iqtree_wizard_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <typeinfo>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "platform/replace_file.h"

namespace zova {

namespace {

template <class T>
T& Expect(TAnalysisSetting& S, const char* ClassName) {
  // The pointer form of the cast yields null on a mismatch, which lets the error name the row's
  // actual class; a reference cast would raise std::bad_cast.
  auto* t = dynamic_cast<T*>(&S);
  if (!t) throw EZovaError(std::string("Expected ") + ClassName + " but got " + typeid(S).name());
  return *t;
}

void AdjustOutgroup(TPickListAnalysisSetting& Row, const TIQTreeRowsContext& C) {
  // Shown by their names; given to IQ-TREE by the run's names.
  TStringList items = C.TaxonNames;
  std::string longList;
  // Position links the two lists: for three taxa this gives "o=T1,o=T2,o=T3", so choosing the
  // second name sends T2. TaxonNames must therefore be in the order of the run's files.
  for (int32_t i = 0; i < C.TaxonNames.Count(); ++i) longList += (i ? "," : "") + ("o=T" + std::to_string(i + 1));
  Row.SetLongCmdPickList(longList);
  Row.SetPickList(items.CommaText());
  if (C.TaxonNames.Count() > 0) Row.SetItemIndex(0);
}

void AdjustStartingTree(TPickListAnalysisSetting& Row, bool HaveTree) {
  if (HaveTree) {
    // Index 2 is "User Tree" in the list as built. The other branch removes that item, so a row
    // fitted without a tree can't be refitted with one; build the rows anew.
    Row.SetItemIndex(2);
    Row.SetIsReadOnly(true);
    Row.SetIsApplicable(true);
    Row.SetIsChecked(true);
    Row.SetIsOptional(false);
  } else {
    Row.RemoveValue("User Tree");
    Row.SetItemIndex(0);
    Row.SetIsReadOnly(false);
    Row.SetIsApplicable(true);
    Row.SetIsChecked(false);
  }
}

// A file that exists is fixed as a mandatory, read-only value; otherwise the row is hidden and
// keeps its former text.
void AdjustFileRow(TStringAnalysisSetting& Row, const std::string& File) {
  if (RegularFileExists(File)) {
    Row.SetStringValue(File);
    Row.SetIsReadOnly(true);
    Row.SetIsApplicable(true);
    Row.SetIsChecked(true);
    Row.SetIsOptional(false);
    Row.SetIsVisible(true);
  } else {
    Row.SetIsVisible(false);
    Row.SetIsApplicable(false);
  }
}

}  // namespace

// Compares whole words, so "Vertebrate_Mitochondrial" gives item 1 and is not taken for the
// Invertebrate code at item 4. Where several items hold all the words, the first wins.
int32_t IQTreeGeneticCodeItem(const TStringList& Items, const std::string& Code) {
  const auto Words = [](std::string Text) {
    for (char& c : Text) c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : ' ';
    std::istringstream in(Text);
    std::set<std::string> words;
    for (std::string w; in >> w;) words.insert(w);
    return words;
  };
  const std::set<std::string> wanted = Words(Code);
  // An empty set is contained in every other, so without this test a missing code would select
  // item 0.
  if (wanted.empty()) return -1;
  for (int32_t i = 0; i < Items.Count(); ++i) {
    const std::set<std::string> have = Words(Items[i]);
    // std::includes needs sorted ranges, which std::set provides.
    if (std::includes(have.begin(), have.end(), wanted.begin(), wanted.end())) return i;
  }
  return -1;
}

void AdjustIQTreeRows(TSettingsList& Settings, const TIQTreeRowsContext& C) {
  for (auto& sp : Settings) {
    TAnalysisSetting& s = *sp;
    const std::string name = Trim(s.GetName());
    if (name == "Outgroup Sequence") {
      AdjustOutgroup(Expect<TPickListAnalysisSetting>(s, "TPickListAnalysisSetting"), C);
    } else if (name == "Starting Tree") {
      AdjustStartingTree(Expect<TPickListAnalysisSetting>(s, "TPickListAnalysisSetting"),
                         RegularFileExists(C.UserTreeFile));
    } else if (name == "Tree File") {
      AdjustFileRow(Expect<TStringAnalysisSetting>(s, "TStringAnalysisSetting"), C.UserTreeFile);
    } else if (name == "Alignment File") {
      AdjustFileRow(Expect<TStringAnalysisSetting>(s, "TStringAnalysisSetting"), C.AlignmentFile);
    } else if (name == "Number of Quartets") {
      if (auto* q = dynamic_cast<TIntegerAnalysisSetting*>(&s)) {
        // Forty sequences give a minimum and value of 1000. The product is 32-bit, so it holds up
        // to 85,899,345 sequences.
        q->SetMin(25 * C.NumSeqs);
        q->SetMax(2147483647);
        q->SetIncrement(25);
        q->SetIntValue(25 * C.NumSeqs);
      }
    } else if (name == "Genetic Code Table") {
      auto& row = Expect<TPickListAnalysisSetting>(s, "TPickListAnalysisSetting");
      // With no match the row keeps its current item.
      if (const int32_t item = IQTreeGeneticCodeItem(row.PickListStrings(), C.GeneticCode); item >= 0)
        row.SetItemIndex(item);
    } else if (name == "Number of Threads") {
      // Uses half the processors from four upwards, so 8 give 4; with three or fewer the row's own
      // value stays.
      if (auto* t = dynamic_cast<TIntegerAnalysisSetting*>(&s); t && C.Processors > 3) t->SetIntValue(C.Processors / 2);
    }
  }
}

// An empty preference falls back on the active data. Other values must match exactly, including
// case: "Amino acid" is known, "Amino Acid" raises.
std::string IQTreeDataWord(const std::string& SubstitutionsType, bool ActiveDataAreAmino) {
  if (SubstitutionsType.empty()) return ActiveDataAreAmino ? "AA" : "DNA";
  if (SubstitutionsType == "Codon") return "CODON";
  if (SubstitutionsType == "Amino acid") return "AA";
  if (SubstitutionsType == "Nucleotide") return "DNA";
  throw EZovaError("Application Error - unknown data type: " + SubstitutionsType);
}

// With "CODON2" and 900 sites the charset line reads "charset part1 = CODON2, 1-900;".
bool WriteIQTreePartitionsFile(const std::string& FileName, const std::string& CodeTable, int32_t NumSites,
                               std::string& Error) {
  return ReplaceFileText(
      FileName,
      "#NEXUS\nBEGIN SETS;\n" + fmt::format("      charset part1 = {}, {}-{};", CodeTable, 1, NumSites) + "\n\nEND;\n",
      Error);
}

std::vector<TResultsMenuItem> IQTreeResultsMenuItems(const TIQTreeLink& Link, bool PopupMenu) {
  std::vector<TResultsMenuItem> items;
  const std::string title = Link.ResultsPrefix() + (Link.FIsTreeSearch ? "(Tree Search) " : " (Model Test) ") +
                            FormatDateTime("hh:nn:ss", Link.FStartTime);
  items.push_back({title, "Results files for analysis " + title, false});
  auto add = [&](const char* Caption, const std::string& File, bool TreeOnly) {
    if (TreeOnly && !Link.FIsTreeSearch) return;
    std::error_code ec;
    // The error_code overload doesn't throw, so a file that can't be examined is left out like a
    // missing one. The path travels in the item's Hint.
    if (std::filesystem::is_regular_file(File, ec)) items.push_back({Caption, File, true});
  };
  add(TIQTreeLink::InferredTreeCommand, Link.TreeFile(), true);
  add(TIQTreeLink::ConsensusTreeCommand, Link.ConsensusTreeFile(), true);
  add(TIQTreeLink::BranchLikelihoodCommand, Link.BranchLikelihoodsFile(), false);
  add(TIQTreeLink::SplitsCommand, Link.SplitsFile(), false);
  add(TIQTreeLink::QuartetsCommand, Link.LikelihoodMapFile(), false);
  add(TIQTreeLink::LogFileCommand, Link.RunLogFile(), false);
  add(TIQTreeLink::SummaryCommand, Link.ReportFile(), false);
  items.push_back({TIQTreeLink::SaveResultsCommand, "", true});
  if (PopupMenu) items.push_back({TIQTreeLink::CloseCommand, "Close the results display for this analysis", true});
  return items;
}

// ---- The list of finished runs ----

TIQTreeLinkList& IQTreeAppLinksList() {
  static TIQTreeLinkList list;
  return list;
}

namespace {
// Descriptors are compared by address and never dereferenced. An entry must be forgotten when its
// descriptor is freed, or a new one at the same address would lead to the old run.
std::map<const void*, uint64_t>& ResultInfos() {
  static std::map<const void*, uint64_t> infos;
  return infos;
}
}  // namespace

void RememberIQTreeResultInfo(const void* Info, uint64_t LinkId) { ResultInfos()[Info] = LinkId; }

uint64_t IQTreeLinkIdOf(const void* Info) {
  auto it = ResultInfos().find(Info);
  // Zero means no run is known, so it can't serve as a run's Id. Using find keeps a lookup from
  // adding an entry.
  return it == ResultInfos().end() ? 0 : it->second;
}

void ForgetIQTreeResultInfo(const void* Info) { ResultInfos().erase(Info); }

namespace {
TIQTreeResultsSink& Sink() {
  static TIQTreeResultsSink sink;
  return sink;
}
}  // namespace

void SetIQTreeResultsSink(TIQTreeResultsSink S) { Sink() = std::move(S); }

// Ownership passes to exactly one receiver. An installed sink must add the run to
// IQTreeAppLinksList itself if it should be listed there.
void OfferIQTreeResults(std::unique_ptr<TIQTreeLink> Link) {
  if (Sink())
    Sink()(std::move(Link));
  else
    IQTreeAppLinksList().Add(std::move(Link));
}

}  // namespace zova
