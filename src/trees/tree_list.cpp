/*
 * Keeps a set of trees together with the taxon names they share, and edits both in step. Position
 * i in FOTUNames names taxon i of each tree, and FSpeciesNames, when present, runs parallel to it,
 * so removing a taxon has to touch the names and the trees together. Add and Insert admit a tree
 * after CheckCompatible has compared it with the first one, which is why several queries about the
 * whole list ask the first tree alone. Name lookups mostly pass through NodeNameToID, which
 * ignores letter case. The free functions at the end wrap a single tree or text in a temporary
 * list to reuse the Newick code.
 */
#include "trees/tree_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"

namespace zova {

namespace {

[[noreturn]] void ThrowIndexError(int32_t i) { throw EZovaError(fmt::format("List index out of bounds ({})", i)); }

}  // namespace

TTreeList::TTreeList() = default;

TTreeList::~TTreeList() = default;

void TTreeList::Clear() {
  FTrees.clear();
  FInformation.Clear();
  FOTUNames.Clear();
  FreqName.clear();
  ValueName.clear();
  Value2Name.clear();
  StatsName.clear();
  // -1.0 is the value SetIsStats(false) stores too: a list without support values.
  FMaxStats = -1.0;
  DistanceMatrix = nullptr;
  FisRooted = false;
}

// The list keeps ownership; the pointer is good until that tree is deleted, replaced or cleared. A
// bad index raises here, whereas Delete ignores it and Remove answers nullptr.
TTreeData* TTreeList::Items(int32_t i) const {
  if (i < 0 || i >= NoOfTrees()) ThrowIndexError(i);
  return FTrees[static_cast<size_t>(i)].get();
}

std::unique_ptr<TTreeData> TTreeList::SetItems(int32_t i, std::unique_ptr<TTreeData> Tree) {
  if (i < 0 || i >= NoOfTrees()) ThrowIndexError(i);
  // After the swap Tree holds the previous occupant, which goes back to the caller; dropping the
  // result destroys it.
  std::swap(FTrees[static_cast<size_t>(i)], Tree);
  return Tree;
}

// An empty list accepts any tree, and that first tree then fixes the taxon count and the presence
// of branch lengths. Comparing with the front tree is enough as long as the trees agree among
// themselves. Standard errors and support values are not compared.
void TTreeList::CheckCompatible(const TTreeData& Tree) const {
  if (FTrees.empty()) return;
  const TTreeData& first = *FTrees.front();
  if (Tree.NoOfOTUs() != first.NoOfOTUs())
    throw EZovaError(fmt::format("Cannot add a tree of {} taxa to a tree list whose trees have {} taxa",
                                 Tree.NoOfOTUs(), first.NoOfOTUs()));
  if (Tree.isBLen() != first.isBLen())
    throw EZovaError(first.isBLen() ? "Cannot add a tree without branch lengths to a tree list whose trees have them"
                                    : "Cannot add a tree with branch lengths to a tree list whose trees have none");
}

int32_t TTreeList::Add(std::unique_ptr<TTreeData>&& Tree) {
  if (!Tree) throw EZovaError("Cannot add an empty tree to a tree list");
  CheckCompatible(*Tree);
  // The parameter is an rvalue reference and is moved from only here, so when a check above
  // raises, the caller still owns the tree.
  FTrees.push_back(std::move(Tree));
  return NoOfTrees() - 1;
}

void TTreeList::Insert(int32_t Index, std::unique_ptr<TTreeData>&& Tree) {
  // In an empty list Index is not looked at: the tree simply becomes number 0, and Add does the
  // null check.
  if (FTrees.empty()) {
    Add(std::move(Tree));
    return;
  }
  if (!Tree) throw EZovaError("Cannot add an empty tree to a tree list");
  // Index equal to NoOfTrees() is allowed and appends.
  if (Index < 0 || Index > NoOfTrees()) ThrowIndexError(Index);
  CheckCompatible(*Tree);
  FTrees.insert(FTrees.begin() + Index, std::move(Tree));
}

int32_t TTreeList::AddParsimonyTree(std::unique_ptr<TTreeData>&& Tree) {
  if (!Tree) throw EZovaError("Cannot add an empty tree to a tree list");
  // Equally parsimonious trees share one length, kept in Value. The tolerance absorbs rounding in
  // the stored doubles, and the new tree is compared with each one held, so small differences
  // cannot add up along the list.
  for (const auto& t : FTrees)
    if (std::fabs(t->Value - Tree->Value) > 1e-12)
      throw EZovaError("Error: adding parsimony tree with different tree length");
  return Add(std::move(Tree));
}

// Tells whether the trees already held have the same Value as the first, within the tolerance
// AddParsimonyTree uses; zero or one tree passes.
bool TTreeList::ValidateParsimonyTrees() const {
  if (FTrees.size() <= 1) return true;
  const double v = FTrees.front()->Value;
  return std::all_of(FTrees.begin(), FTrees.end(), [v](const auto& t) { return std::fabs(t->Value - v) <= 1e-12; });
}

void TTreeList::Delete(int32_t i) {
  if (i < 0 || i >= NoOfTrees()) return;
  FTrees.erase(FTrees.begin() + i);
}

// Drops the trees alone; taxon names, information lines and value names stay, unlike in Clear.
void TTreeList::DeleteAll() {
  while (!FTrees.empty()) FTrees.pop_back();
}

std::unique_ptr<TTreeData> TTreeList::Remove(int32_t i) {
  if (i < 0 || i >= NoOfTrees()) return nullptr;
  // The tree is moved out before the erase, which would otherwise destroy it. The slot is then
  // closed up, so later trees move down by one index.
  std::unique_ptr<TTreeData> t = std::move(FTrees[static_cast<size_t>(i)]);
  FTrees.erase(FTrees.begin() + i);
  return t;
}

void TTreeList::Assign(const TTreeList& Source) {
  // Without this test, assigning a list to itself would clear the very data about to be copied.
  if (&Source == this) return;
  Clear();
  FInformation.Assign(Source.FInformation);
  FOTUNames.Assign(Source.FOTUNames);
  if (Source.FSpeciesNames) EnsureSpeciesNames().AddStrings(*Source.FSpeciesNames);
  FreqName = Source.FreqName;
  ValueName = Source.ValueName;
  Value2Name = Source.Value2Name;
  StatsName = Source.StatsName;
  FisRooted = Source.FisRooted;
  FMaxStats = Source.FMaxStats;
  FNewickExportOptions = Source.FNewickExportOptions;
  FTrees.reserve(Source.FTrees.size());
  for (const auto& t : Source.FTrees) {
    // Copies are plain TTreeData whatever the source holds, so the node heights and times of a
    // TDivizezoData or the search values of a TMPMLTreeData do not come along. The size must match
    // beforehand, because TTreeData::Assign copies nothing when the taxon counts differ.
    auto copy = std::make_unique<TTreeData>(t->NoOfOTUs(), t->isBLen(), t->isSE(), true);
    copy->Assign(*t);
    FTrees.push_back(std::move(copy));
  }
}

bool TTreeList::HasIdenticalTree(const TTreeData& Tree) const {
  return std::any_of(FTrees.begin(), FTrees.end(), [&](const auto& t) { return t->Identical(Tree); });
}

void TTreeList::SetIsBLen(bool Value) {
  if (Value == isBLen()) return;
  // The change goes to each tree, keeping the list uniform as CheckCompatible expects. Switching
  // on gives zeroed lengths; switching off frees the existing ones.
  for (auto& t : FTrees) t->SetIsBLen(Value);
}

void TTreeList::SetIsSE(bool Value) {
  if (Value == isSE()) return;
  for (auto& t : FTrees) t->SetIsSE(Value);
}

void TTreeList::SetIsStats(bool Value) {
  if (Value == isStats()) return;
  // Support values are recorded for the list as a whole through FMaxStats; the trees' own isStats
  // flags and values are not touched.
  FMaxStats = Value ? 0.0 : -1.0;
}

double TTreeList::TotalFrequency() const {
  double sum = 0.0;
  for (const auto& t : FTrees) sum += t->Freq;
  return sum;
}

// Scales each Freq by the same factor, so proportions are kept. Frequencies 1 and 3 with Value 1
// give factor 0.25 and become 0.25 and 0.75. When the present total is zero there is no proportion
// to keep and nothing changes.
void TTreeList::SetTotalFrequency(double Value) {
  const double current = TotalFrequency();
  if (Value == current || current == 0.0) return;  // nothing to scale from
  const double factor = Value / current;
  for (auto& t : FTrees) t->Freq *= factor;
}

void TTreeList::AddInformation(const std::string& Name, const std::string& Value) {
  // Using the separator of FInformation itself lets the entry be split into name and value again
  // by that list.
  FInformation.Add(fmt::format("{}{}{}", Name, FInformation.NameValueSeparator(), Value));
}

// Trim removes the leading line break that joining would leave when ErrorMsg was empty.
void TTreeList::LogErrorMsg(const std::string& Msg) { ErrorMsg = Trim(ErrorMsg + "\n" + Msg); }

std::vector<std::string> TTreeList::ToStringList(bool Brief) const {
  std::vector<std::string> out;
  out.push_back("\tInfo");
  out.push_back("[isRooted]=" + BoolToStr(FisRooted));
  out.push_back("[isBLen]=" + BoolToStr(isBLen()));
  out.push_back("[isSE]=" + BoolToStr(isSE()));
  out.push_back("[isStats]=" + BoolToStr(isStats()));
  out.push_back(fmt::format("[NoOfTrees]={}", NoOfTrees()));
  out.push_back(fmt::format("[NoOfOTUs]={}", NoOfOTUs()));
  out.push_back("[ValueName]=" + ValueName);
  out.push_back("[Value2Name]=" + Value2Name);
  out.push_back("[FreqName]=" + FreqName);
  out.push_back("[StatsName]=" + StatsName);
  out.push_back(fmt::format("[MaxStats]={:.5f}", FMaxStats));
  out.push_back(fmt::format("[TotalFrequency]={:.5f}", TotalFrequency()));
  out.push_back(" ");
  out.push_back("\tTrees");
  for (int32_t i = 0; i < NoOfTrees(); ++i) {
    const TTreeData& t = *FTrees[static_cast<size_t>(i)];
    if (Brief) {
      // The brief form of a tree is a single line, hence front(). Trees are numbered from 1 here
      // but from 0 in the full form below.
      out.push_back(fmt::format("TreeData-{}: {}", i + 1, t.StateToStringList(true).front()));
    } else {
      out.push_back(fmt::format("[TreeData:[={}]", i));
      for (auto& line : t.StateToStringList(false)) out.push_back(std::move(line));
    }
  }
  out.push_back(" ");
  out.push_back("\tOTUNames");
  for (int32_t i = 0; i < FOTUNames.Count(); ++i) out.push_back(fmt::format("{} = {}", i, FOTUNames[i]));
  if (FInformation.Count() > 0) {
    out.push_back(" ");
    out.push_back("\tInformation");
    for (int32_t i = 0; i < FInformation.Count(); ++i)
      out.push_back(fmt::format("[Information_{}]={}", i, FInformation[i]));
  }
  return out;
}

// ---- taxon names ----

std::string TTreeList::GetOTUName(int32_t i) const {
  if (i < 0 || i >= FOTUNames.Count()) return {};
  return FOTUNames[i];
}

// Pads with empty names up to i, so taxa can be named in any order; a negative index raises.
void TTreeList::SetOTUName(int32_t i, const std::string& Name) {
  if (i < 0) ThrowIndexError(i);
  while (FOTUNames.Count() <= i) FOTUNames.Add(std::string());
  FOTUNames.Put(i, Name);
}

void TTreeList::SetOTUNames(const TStringList& List) {
  if (FOTUNames.Count() > 0) {
    // Once names exist, List overwrites the leading ones and any further names stay. A longer List
    // raises before the first name is changed.
    if (List.Count() > FOTUNames.Count()) ThrowIndexError(FOTUNames.Count());
    for (int32_t i = 0; i < List.Count(); ++i) FOTUNames.Put(i, List[i]);
  } else {
    FOTUNames.Clear();
    FOTUNames.AddStrings(List);
  }
}

// Renames the first taxon that matches OldName with letter case ignored; an unknown name is passed
// over silently.
void TTreeList::ChangeOTUName(const std::string& OldName, const std::string& NewName) {
  const int32_t i = NodeNameToID(OldName);
  if (i >= 0) FOTUNames.Put(i, NewName);
}

// Each line of Map reads old name, separator, new name. Fewer lines than taxa fails with ErrorMsg
// set and no name changed; lines without a separator, or with an unknown old name, are skipped.
bool TTreeList::TranslateOTUNames(const TStringList& Map) {
  ErrorMsg.clear();
  if (Map.Count() < FOTUNames.Count()) {
    ErrorMsg =
        fmt::format("Found {} OTUs in tree but there are {} translations provided", FOTUNames.Count(), Map.Count());
    return false;
  }
  // Look old names up among the names as they were, so that a swap (a=b,
  // b=a) does not chain into one name.
  const TStringList original(FOTUNames);
  // Marks taxa already given a new name, so when two taxa share an old name, a second line for
  // that name reaches the second taxon. With taxa a and b, the lines a=b and b=a match positions 0
  // and 1 of the old names and leave b and a.
  std::vector<uint8_t> renamed(static_cast<size_t>(FOTUNames.Count()), 0);
  for (int32_t line = 0; line < Map.Count(); ++line) {
    const std::string& s = Map[line];
    const size_t eq = s.find(Map.NameValueSeparator());
    if (eq == std::string::npos) continue;
    const std::string_view oldName(s.data(), eq);
    for (int32_t i = 0; i < original.Count(); ++i) {
      if (!renamed[static_cast<size_t>(i)] && SameText(original[i], oldName)) {
        // Everything after the first separator is the new name, so it may contain the separator
        // itself.
        FOTUNames.Put(i, s.substr(eq + 1));
        renamed[static_cast<size_t>(i)] = 1;
        break;
      }
    }
  }
  return true;
}

bool TTreeList::HasOTU(const std::string& Name) const { return NodeNameToID(Name) >= 0; }

// The result is a taxon number, usable directly in the trees. With repeated names the lowest
// number wins; -1 means not found.
int32_t TTreeList::NodeNameToID(const std::string& Name) const {
  for (int32_t i = 0; i < FOTUNames.Count(); ++i)
    if (SameText(FOTUNames[i], Name)) return i;
  return -1;
}

// Searches the labels of the first tree only. The result is a NodeArray index, so the node number
// is that index plus the taxon count.
int32_t TTreeList::NodeLabelToID(const std::string& Label) const {
  if (FTrees.empty()) return -1;
  const auto& labels = FTrees.front()->GetInternalNodeLabels();
  for (size_t i = 0; i < labels.size(); ++i)
    if (SameText(labels[i], Label)) return static_cast<int32_t>(i);
  return -1;
}

// Removes one taxon from the names, the species names and each tree. Msgs is appended to, never
// cleared, with a line break before each tree's message.
bool TTreeList::RemoveOTU(const std::string& Name, bool PassOutgroupToSibling, std::string& Msgs) {
  std::string name = Name;
  TrimTaxaName(name);
  // The number must be found before the name is deleted, since the species list and the trees are
  // then addressed by it.
  const int32_t index = NodeNameToID(name);
  if (index < 0) return false;
  FOTUNames.Delete(index);
  // Species names stay aligned with the taxa.
  if (FSpeciesNames && index < FSpeciesNames->Count()) FSpeciesNames->Delete(index);
  for (auto& t : FTrees) {
    std::string msg;
    t->RemoveOTU(index, PassOutgroupToSibling, name, msg);
    if (!msg.empty()) Msgs += "\n" + msg;
  }
  return true;
}

TStringList TTreeList::GetTrimmedTaxaNames() const {
  TStringList result;
  result.Reserve(FOTUNames.Count());
  for (const auto& s : FOTUNames) result.Add(TrimmedTaxaName(s));
  return result;
}

std::string TTreeList::CleanOTUNameForExport(const std::string& Name) {
  const std::string trimmed = Trim(Name);
  // Plain form: blanks become underscores. It is used whenever reading it back
  // unquoted gives the same name; otherwise the name is quoted so that
  // characters Newick gives a meaning to, underscores and every other
  // character the reader would clean away survive a round trip.
  std::string plain = trimmed;
  bool special = false;
  for (char& c : plain) {
    switch (c) {
      case ' ':
        c = '_';
        break;
      case '(':
      case ')':
      case ':':
      case ';':
      case '\'':
      case ',':
      case '[':
      case ']':
      case '\t':
      case '"':
        special = true;
        break;
      default:
        break;
    }
  }
  // Reading the plain form back must give the trimmed name: "Homo sapiens" can go out as
  // Homo_sapiens, while a name with a real underscore would come back with a blank and is quoted.
  if (!special && TrimmedTaxaName(plain) == trimmed) return plain;
  std::string quoted;
  quoted.reserve(trimmed.size() + 2);
  quoted += '\'';
  for (char c : trimmed) {
    // Inside quotes an apostrophe is written twice, so O'Brien leaves as 'O''Brien'.
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  quoted += '\'';
  return quoted;
}

void TTreeList::CheckForDuplicateNames() {
  // The map is ordered, so warnings come out sorted by name, one for each repeated name however
  // often it occurs. The comparison is exact, including letter case.
  std::map<std::string, int32_t> counts;
  for (const auto& s : FOTUNames) ++counts[s];
  for (const auto& [name, count] : counts)
    if (count > 1) FParserWarnings.Add("duplicate name found: " + name);
}

std::string TTreeList::ParserWarnings() const {
  std::string s;
  for (const auto& w : FParserWarnings) {
    s += w;
    s += '\n';
  }
  return s;
}

// True when some taxon of the list is absent from Names. Names must match exactly here, unlike in
// NodeNameToID.
bool TTreeList::HasUnwantedTaxa(const TStringList& Names) const {
  std::unordered_set<std::string> wanted(Names.begin(), Names.end());
  return std::any_of(FOTUNames.begin(), FOTUNames.end(), [&](const std::string& s) { return !wanted.count(s); });
}

// Compares both ways by exact text. Both result lists are emptied first and filled in the order of
// their source lists; true means neither received a name.
bool TTreeList::ValidateActiveDataNames(const TStringList& ActiveNames, TStringList& MissingInTree,
                                        TStringList& ExtraInTree) const {
  MissingInTree.Clear();
  ExtraInTree.Clear();
  const std::unordered_set<std::string> active(ActiveNames.begin(), ActiveNames.end());
  const std::unordered_set<std::string> inTree(FOTUNames.begin(), FOTUNames.end());
  for (const auto& s : ActiveNames)
    if (!inTree.count(s)) MissingInTree.Add(s);
  for (const auto& s : FOTUNames)
    if (!active.count(s)) ExtraInTree.Add(s);
  return MissingInTree.Count() == 0 && ExtraInTree.Count() == 0;
}

TStringList TTreeList::RepeatedOTUNames() const {
  TStringList repeated;
  std::unordered_set<std::string> seen, told;
  for (const auto& s : FOTUNames)
    if (!seen.insert(s).second && told.insert(s).second) repeated.Add(s);
  return repeated;
}

namespace {

// The first few of Names ("t1, t2, t3 and 4 more"), so that a long list
// does not fill the screen.
std::string FirstNames(const TStringList& Names) {
  constexpr int32_t Shown = 3;
  std::string text;
  const int32_t n = Names.Count();
  for (int32_t i = 0; i < n && i < Shown; ++i) {
    // The last name gets " and " only when the list ends within the names shown: three names give
    // "t1, t2 and t3", while five give "t1, t2, t3 and 2 more".
    if (i > 0) text += i + 1 == n ? " and " : ", ";
    text += Names[i];
  }
  if (n > Shown) text += fmt::format(" and {} more", n - Shown);
  return text;
}

}  // namespace

// An empty list adds no line, so an empty result means there is no mismatch to tell about.
std::vector<std::string> TaxaMismatchLines(const TStringList& Missing, const TStringList& Extra,
                                           const TStringList& Repeated) {
  std::vector<std::string> lines;
  if (!Missing.IsEmpty()) lines.push_back("Taxa of the data not in the tree: " + FirstNames(Missing) + ".");
  if (!Extra.IsEmpty()) lines.push_back("Taxa of the tree not in the data: " + FirstNames(Extra) + ".");
  if (!Repeated.IsEmpty()) lines.push_back("Taxa more than once in the tree: " + FirstNames(Repeated) + ".");
  return lines;
}

// ---- species names ----

TStringList& TTreeList::EnsureSpeciesNames() {
  // The list is created on first need; a null FSpeciesNames means no species were ever assigned,
  // which the readers below treat as empty.
  if (!FSpeciesNames) FSpeciesNames = std::make_unique<TStringList>();
  return *FSpeciesNames;
}

void TTreeList::SetSpeciesName(int32_t i, const std::string& Name) {
  if (i < 0) ThrowIndexError(i);
  TStringList& sp = EnsureSpeciesNames();
  while (sp.Count() <= i) sp.Add(std::string());
  sp.Put(i, TrimmedTaxaName(Name));
}

void TTreeList::SetSpeciesNameForOTU(const std::string& Species, const std::string& Taxon) {
  TStringList& sp = EnsureSpeciesNames();
  // The cleaned form of the name is tried first, then the text as given, in case the stored name
  // was not cleaned. When neither is found the call raises.
  int32_t index = FOTUNames.IndexOf(TrimmedTaxaName(Taxon));
  if (index < 0) index = FOTUNames.IndexOf(Taxon);
  if (index < 0) ThrowIndexError(index);
  while (sp.Count() <= index) sp.Add(std::string());
  sp.Put(index, TrimmedTaxaName(Species));
}

std::string TTreeList::SpeciesName(int32_t i) const {
  if (!FSpeciesNames || i < 0 || i >= FSpeciesNames->Count()) return {};
  return (*FSpeciesNames)[i];
}

std::string TTreeList::GetSpeciesNameForOTU(const std::string& Taxon) const {
  const int32_t i = FOTUNames.IndexOf(Taxon);
  return i < 0 ? std::string() : SpeciesName(i);
}

void TTreeList::AssignSpeciesNames(const TStringList& List) { EnsureSpeciesNames().Assign(List); }

TStringList TTreeList::GetOTUToSpeciesMapList() const {
  TStringList result;
  // Pairs are built only when each taxon has a species entry; otherwise the two lists cannot be
  // matched by position and the result is empty.
  if (FSpeciesNames && FSpeciesNames->Count() > 0 && FSpeciesNames->Count() == FOTUNames.Count())
    for (int32_t i = 0; i < FOTUNames.Count(); ++i) result.Add(FOTUNames[i] + "=" + (*FSpeciesNames)[i]);
  return result;
}

// ---- outgroup ----

void TTreeList::SetOutgroupMember(int32_t i, bool Flag) {
  // The range is tested against each tree, so an index outside it is ignored rather than raising.
  for (auto& t : FTrees)
    if (i >= 0 && i < t->NoOfOTUs()) t->SetIsOutgroupMember(i, Flag);
}

void TTreeList::SetOutgroupMembers(const TStringList& Names) {
  // The new names replace the old outgroup. An unknown name raises at its turn, when the old flags
  // are gone and the names before it are already marked.
  ClearOutgroup();
  for (const auto& name : Names) {
    const int32_t i = NodeNameToID(name);
    if (i < 0) throw EZovaError("otu name not found in tree list");
    SetOutgroupMember(i, true);
  }
}

void TTreeList::SetOutgroupMembers(const TArrayOfBoolean& Flags) {
  // Taxa beyond the end of Flags keep their present flag, and surplus flags are ignored.
  for (auto& t : FTrees)
    for (int32_t i = 0; i < t->NoOfOTUs() && static_cast<size_t>(i) < Flags.size(); ++i)
      t->SetIsOutgroupMember(i, Flags[static_cast<size_t>(i)] != 0);
}

void TTreeList::ClearOutgroup() {
  for (auto& t : FTrees) std::fill(t->OutgroupFlags().begin(), t->OutgroupFlags().end(), 0);
}

bool TTreeList::MarkTaxonAsOutgroupMember(const std::string& Name) {
  const int32_t i = NodeNameToID(Name);
  if (i < 0) return false;
  SetOutgroupMember(i, true);
  return true;
}

// An unknown name raises, whereas a list without trees answers false. The first tree speaks for
// the list, because the setters by name mark each tree alike.
bool TTreeList::IsOutgroupMember(const std::string& Name) const {
  const int32_t i = NodeNameToID(Name);
  if (i < 0) throw EZovaError("unknown OtuName");
  if (FTrees.empty() || i >= FTrees.front()->NoOfOTUs()) return false;
  return FTrees.front()->IsOutgroupMember(i);
}

bool TTreeList::GetOutgroupTaxaNames(int32_t i, TStringList& List) const {
  List.Clear();
  for (const auto& s : GetOutgroupTaxaNames(i)) List.Add(s);
  return List.Count() > 0;
}

// A bad tree index raises through Items; names come in taxon order.
std::vector<std::string> TTreeList::GetOutgroupTaxaNames(int32_t i) const {
  std::vector<std::string> result;
  const TTreeData* t = Items(i);
  for (int32_t k = 0; k < t->NoOfOTUs(); ++k)
    if (t->IsOutgroupMember(k)) result.push_back(GetOTUName(k));
  return result;
}

int32_t TTreeList::NumOutgroupMembers(int32_t i) const {
  if (i < 0 || i >= NoOfTrees()) return 0;
  return FTrees[static_cast<size_t>(i)]->NumOutgroupMembers();
}

TOutgroupNameValuePairArray TTreeList::GetOutgroupNameValuePairs(int32_t i) const {
  const TTreeData* t = Items(i);
  TOutgroupNameValuePairArray result;
  result.reserve(static_cast<size_t>(t->NoOfOTUs()));
  for (int32_t k = 0; k < t->NoOfOTUs(); ++k)
    result.push_back(TOutgroupNameValuePair{TrimmedTaxaName(GetOTUName(k)), t->IsOutgroupMember(k)});
  return result;
}

void TTreeList::SetOutgroupMemberForRootedTree() {
  ClearOutgroup();
  if (FTrees.empty()) return;
  const TTreeData& t = *FTrees.front();
  const int32_t n = t.NoOfOTUs();
  int32_t node = t.RootIndex();
  // Follows the second descendant from the root until a taxon is reached. With n = 4 and root 6,
  // NodeArray[2].des2 = 5 leads to NodeArray[1].des2, and a 3 there ends the walk. The step limit
  // ends it even if the links formed a loop, and a missing root (-1) never enters it.
  for (int32_t steps = 0; node >= n && steps < n; ++steps) node = t.GetNode(node - n).des2;
  // The taxon is found in the first tree but marked in each one.
  if (node >= 0 && node < n) SetOutgroupMember(node, true);
}

// ---- other per-tree operations ----

std::string TTreeList::GetInternalNodeLbl(int32_t Tree, int32_t Node) const {
  return Items(Tree)->GetInternalNodeLabel(Node);
}

std::string TTreeList::GetInternalNodeLblNoQuotes(int32_t Tree, int32_t Node) const {
  std::string s = GetInternalNodeLbl(Tree, Node);
  if (!s.empty()) TrimTaxaName(s);
  return s;
}

bool TTreeList::GetHasInternalNodeLbls(int32_t i) const { return Items(i)->HasInternalNodeLbls(); }

// Points into the tree, so it must not be kept past that tree's lifetime; a bad index gives
// nullptr instead of raising.
const std::vector<std::string>* TTreeList::GetInternalNodeLabelsForTree(int32_t i) const {
  if (i < 0 || i >= NoOfTrees()) return nullptr;
  return &FTrees[static_cast<size_t>(i)]->GetInternalNodeLabels();
}

void TTreeList::ClearInternalNodeLabels() {
  for (auto& t : FTrees) t->ClearInternalNodeLabels();
}

int32_t TTreeList::FindRootIndex(int32_t i) const { return Items(i)->RootIndex(); }

bool TTreeList::FindTwoExtantTaxaIDs(int32_t Node, int32_t& A, int32_t& B) const {
  if (FTrees.empty()) {
    A = B = -1;
    return false;
  }
  return FTrees.front()->FindTwoExtantTaxa(Node, A, B);
}

bool TTreeList::HasGeneDupsOrSpeciationMarkers(const std::string& Text) {
  return Text.find("[GeneDuplication]") != std::string::npos || Text.find("[Speciation]") != std::string::npos;
}

// Splits text such as 95[stddev=1.2]: the mark is at 2, so Stats is "95"; the '=' at 9 and the ']'
// at 13 enclose "1.2". True requires both parts to be numbers. After a false result the outputs
// may still hold text, so the result has to be tested first.
bool TTreeList::ParseStatsAndStdDevStr(const std::string& Text, std::string& Stats, std::string& StdDev) {
  Stats.clear();
  StdDev.clear();
  const size_t mark = Text.find("[stddev=");
  if (mark == std::string::npos) return false;
  Stats = Text.substr(0, mark);
  const size_t eq = Text.find('=');
  const size_t close = Text.find(']');
  if (eq == std::string::npos || close == std::string::npos || close < eq) return false;
  StdDev = Text.substr(eq + 1, close - eq - 1);
  double a = 0, b = 0;
  return TryStrToFloat(Stats, a) && TryStrToFloat(StdDev, b);
}

// ---- conveniences over one tree ----

std::string TreeDataToString(const TTreeData& Tree, const TStringList& Names) {
  TTreeList list;
  list.OTUNameList().Assign(Names);
  // The list takes ownership of what it is given, so it gets a clone and the caller's tree stays
  // untouched.
  list.Add(Tree.Clone());
  // Adding a tree does not tell the list about support values; this does, before the text is
  // written.
  if (Tree.isStats()) list.SetMaxStats(0.0);
  return list.OutputNewickTree(0, Tree.isBLen(), Tree.isStats(), 0.0);
}

bool WriteTreeToNewickFile(const TTreeData& Tree, const TStringList& Names, const std::string& FileName,
                           std::string& ErrMsg, double MaxStats) {
  try {
    TTreeList list;
    list.OTUNameList().Assign(Names);
    list.Add(Tree.Clone());
    if (Tree.isStats()) list.SetMaxStats(MaxStats);
    return list.ExportToNewickFile(FileName, Tree.isBLen(), Tree.isStats(), 0.0, 0);
  } catch (const std::exception& e) {
    ErrMsg = UserErrorText(e);
    return false;
  }
}

bool IsRootedTree(const std::string& NewickText, const TStringList* Names) {
  TTreeList list;
  try {
    // The import must come first, since the rooted flag describes the tree just read. Text that
    // cannot be read counts as not rooted, whether the import returns false or raises.
    return list.ImportFromNewick(NewickText, Names, false) && list.isRooted();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zova
