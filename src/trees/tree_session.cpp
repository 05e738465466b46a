/*
 * Stores tree lists in session files as binary records and reads them back. A list record holds
 * header texts, flags, counts and taxon names, then one record per tree, then the species names.
 * The fields carry no tags, so readers must take them in exactly the order the writers put them,
 * with the session version deciding which blocks an older record has. Counts are checked before
 * they size or index anything, and damaged values raise an error. The species-name functions
 * instead show failures in a dialog and return false.
 */
#include "trees/tree_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/session_io.h"
#include "common/taxon_names.h"
#include "platform/dialogs.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

using namespace session_io;

namespace {

// Largest taxon count a record may claim (bounds the allocations before the
// per-field checks against the bytes left in the stream).
constexpr int64_t MaxTaxa = 1 << 26;

// Writes no count: the reader must know it from the taxon number or from a count written before.
void WriteDoubles(std::ostream& F, const double* p, size_t Count) {
  for (size_t i = 0; i < Count; ++i) WriteDouble(F, p[i]);
}

// Largest magnitude of a branch's number (length, error, coverage): the
// drawing adds lengths along paths of up to MaxTaxa branches, and those sums
// stay finite.
constexpr double MaxBranchNumber = 1e100;

// Count numbers of one per branch; each finite and within MaxBranchNumber.
void ReadBranchNumbers(std::istream& F, double* p, size_t Count, const char* What) {
  for (size_t i = 0; i < Count; ++i) {
    p[i] = ReadDouble(F);
    // The negated comparison also catches NaN, for which a plain "greater than" test would be
    // false.
    if (!(std::fabs(p[i]) <= MaxBranchNumber)) RaiseDamaged(fmt::format("the {} {} of branch {}", What, p[i], i + 1));
  }
}

// Cuts Text to at most Max bytes without splitting a UTF-8 character.
std::string CutText(const std::string& Text, size_t Max) {
  if (Text.size() <= Max) return Text;
  // Text[Max] is the first byte to be cut off. While it is a continuation byte (10xxxxxx) the cut
  // moves back, so a whole character goes. With Max = 4 and a two-byte character at bytes 3 and 4,
  // three bytes are kept.
  size_t k = Max;
  while (k > 0 && (static_cast<unsigned char>(Text[k]) & 0xC0) == 0x80) --k;
  return Text.substr(0, k);
}

// The information lines as one comma text that fits the record: whole lines
// are dropped from the end rather than cut through a quoted item.
std::string InformationText(const TStringList& Information) {
  // Works on a copy, so saving does not shorten the tree list's own information.
  TStringList Lines(Information);
  std::string Text = Lines.CommaText();
  while (Text.size() > static_cast<size_t>(MaxTreeSessionString) && Lines.Count() > 0) {
    Lines.Delete(Lines.Count() - 1);
    Text = Lines.CommaText();
  }
  return Text;
}

// Readers refuse a string above MaxTreeSessionString, so an uncut long name would make the whole
// record unreadable.
void WriteName(std::ostream& F, const std::string& Name) {
  WriteString(F, CutText(Name, static_cast<size_t>(MaxTreeSessionString)));
}

}  // namespace

// ---------------------------------------------------------------------------
// TTreeData record

void TTreeData::WriteToFile(std::ostream& F) const {
  // The taxon count is not part of this record; the list record carries it, and the reader
  // constructs the tree with it beforehand.
  const size_t NB = static_cast<size_t>(NumBranches());
  WriteDouble(F, Freq);
  WriteDouble(F, Value);
  WriteDouble(F, Value2);
  for (const TNodeData& Nd : FNodeArray) {
    WriteInt32(F, Nd.des1);
    WriteInt32(F, Nd.des2);
  }
  WriteBool(F, isBLen());
  if (isBLen()) WriteDoubles(F, FBLen.data(), NB);
  WriteBool(F, isSE());
  if (isSE()) WriteDoubles(F, FSE.data(), NB);
  // Support values have no flag in front and are written even for a tree without them; dropping
  // them would shift every later field.
  WriteDoubles(F, FStats.data(), NB);
  WriteInt32(F, static_cast<int32_t>(FDataCoverage.size()));
  WriteDoubles(F, FDataCoverage.data(), FDataCoverage.size());
  // The two flags of a node are written as a pair, so the shorter array limits the count.
  const size_t e = std::min(FIsGeneDupEvent.size(), FIsSpeciationEvent.size());
  WriteInt32(F, static_cast<int32_t>(e));
  for (size_t k = 0; k < e; ++k) {
    WriteBool(F, FIsGeneDupEvent[k] != 0);
    WriteBool(F, FIsSpeciationEvent[k] != 0);
  }
  WriteInt32(F, static_cast<int32_t>(FIsOutgroupMember.size()));
  for (uint8_t b : FIsOutgroupMember) WriteBool(F, b != 0);
  WriteBool(F, isStatsStdDev());
  if (isStatsStdDev()) WriteDoubles(F, FStatsStdDev.data(), NB);
  WriteBool(F, HasMeanBcl());
  if (HasMeanBcl()) WriteDoubles(F, FMeanBcl.data(), NB);
}

// Fills a tree already constructed for the right number of taxa. Blocks absent from an older
// session keep what the constructor set up. A new field needs a version test here that matches its
// place in WriteToFile.
void TTreeData::ReadFromFile(std::istream& F, int32_t SessionVersion) {
  const int32_t n = FNoOfOTUs;
  const size_t NB = static_cast<size_t>(NumBranches());
  // A node record is two 32-bit numbers, hence 8 bytes.
  CheckCount(F, "node records", n - 1, MaxTaxa, 8);
  Freq = ReadDouble(F);
  // Frequencies add up to the consensus tree's support values.
  if (!std::isfinite(Freq)) RaiseDamaged(fmt::format("a tree of frequency {}", Freq));
  Value = ReadDouble(F);
  Value2 = ReadDouble(F);
  for (int32_t i = 0; i < n - 1; ++i) {
    const int32_t d1 = ReadInt32(F);
    const int32_t d2 = ReadInt32(F);
    // Descendants index the tree's arrays: a value outside them is damage.
    if (d1 < 0 || d1 > 2 * n - 2 || d2 < 0 || d2 > 2 * n - 2)
      RaiseDamaged(fmt::format("node {} of a tree of {} taxa has descendants {} and {}", n + i, n, d1, d2));
    FNodeArray[static_cast<size_t>(i)] = TNodeData{d1, d2};
  }
  // Up to version 1201 the record has no flag of its own, and the choice passed to the constructor
  // from the list's header stands.
  if (SessionVersion > 1201) SetIsBLen(ReadBool(F));
  if (isBLen()) ReadBranchNumbers(F, FBLen.data(), NB, "branch length");
  if (SessionVersion > 1201) SetIsSE(ReadBool(F));
  if (isSE()) ReadBranchNumbers(F, FSE.data(), NB, "standard error");
  if (SessionVersion > 400 || isStats()) {
    for (size_t b = 0; b < NB; ++b) FStats[b] = ReadDouble(F);
    // The values are consumed in any case to keep the stream position, but must be finite just
    // when the tree really has support values.
    if (isStats())
      for (size_t b = 0; b < NB; ++b)
        if (!std::isfinite(FStats[b])) RaiseDamaged(fmt::format("the support value {} of branch {}", FStats[b], b + 1));
  }
  if (SessionVersion > 605) {
    const int32_t c = ReadInt32(F);
    // The count must not exceed the n - 1 internal nodes, since the values go straight into
    // FDataCoverage.
    CheckCount(F, "data coverage", c, n - 1, 8);
    ReadBranchNumbers(F, FDataCoverage.data(), static_cast<size_t>(c), "data coverage");
    const int32_t e = ReadInt32(F);
    CheckCount(F, "event flags", e, 2 * n - 1, 2);
    // The flag arrays keep one entry per node; a shorter record fills the
    // leading entries.
    for (int32_t k = 0; k < e; ++k) {
      FIsGeneDupEvent[static_cast<size_t>(k)] = ReadBool(F);
      FIsSpeciationEvent[static_cast<size_t>(k)] = ReadBool(F);
    }
  }
  if (SessionVersion > 700) {
    const int32_t g = ReadInt32(F);
    // A record may hold fewer flags than taxa; the remaining taxa keep their initial value.
    CheckCount(F, "outgroup flags", g, n, 1);
    for (int32_t k = 0; k < g; ++k) FIsOutgroupMember[static_cast<size_t>(k)] = ReadBool(F);
  }
  if (SessionVersion > 1206) {
    const bool Has = ReadBool(F);
    SetIsStatsStdDev(Has);
    if (Has) ReadBranchNumbers(F, FStatsStdDev.data(), NB, "support deviation");
  }
  if (SessionVersion >= 1209) {
    const bool Has = ReadBool(F);
    SetHasMeanBcl(Has);
    if (Has) ReadBranchNumbers(F, FMeanBcl.data(), NB, "mean support");
  }
}

// Unlike the pairs in the tree record, this writes two separate lists, each with its own count.
// ReadGeneDupInfoFromSession expects the same order.
void TTreeData::WriteGeneDupInfoToSession(std::ostream& F) const {
  WriteInt32(F, static_cast<int32_t>(FIsGeneDupEvent.size()));
  for (uint8_t b : FIsGeneDupEvent) WriteBool(F, b != 0);
  WriteInt32(F, static_cast<int32_t>(FIsSpeciationEvent.size()));
  for (uint8_t b : FIsSpeciationEvent) WriteBool(F, b != 0);
}

void TTreeData::ReadGeneDupInfoFromSession(std::istream& F) {
  const int32_t Nodes = 2 * FNoOfOTUs - 1;
  for (TArrayOfBoolean* Flags : {&FIsGeneDupEvent, &FIsSpeciationEvent}) {
    const int32_t Count = ReadInt32(F);
    CheckCount(F, "event flags", Count, Nodes, 1);
    // Clears old flags first, so a list shorter than the node count leaves false in the rest. The
    // check above has already bounded Count by the number of nodes.
    std::fill(Flags->begin(), Flags->end(), 0);
    for (int32_t k = 0; k < Count; ++k) (*Flags)[static_cast<size_t>(k)] = ReadBool(F);
  }
}

// ---------------------------------------------------------------------------
// TTreeList record

void TTreeList::WriteToFile(std::ostream& F) const {
  // These two zeros and the four below hold no data; the reader skips them, so they must stay to
  // keep the layout.
  WriteInt32(F, 0);
  WriteInt32(F, 0);
  WriteString(F, InformationText(FInformation));
  for (int k = 0; k < 4; ++k) WriteInt32(F, 0);
  WriteName(F, FreqName);
  WriteName(F, ValueName);
  WriteName(F, Value2Name);
  WriteName(F, StatsName);
  // One bit per property: a rooted tree list with branch lengths and no other data gives 1 + 8 =
  // 9.
  int32_t Flags = 0;
  if (isBLen()) Flags |= 1;
  if (isSE()) Flags |= 2;
  if (isStats()) Flags |= 4;
  if (isRooted()) Flags |= 8;
  WriteInt32(F, Flags);
  WriteDouble(F, FMaxStats);
  WriteInt32(F, NoOfTrees());
  // Exactly n names, so that the reader finds the trees where it expects them.
  const int32_t n = NoOfTrees() > 0 ? NoOfOTUs() : FOTUNames.Count();
  WriteInt32(F, n);
  for (int32_t i = 0; i < n; ++i) WriteName(F, GetOTUName(i));
  for (const auto& Tree : FTrees) Tree->WriteToFile(F);
  WriteSpeciesNamesToSession(F);
}

// Replaces the list's content. Damage in the header or in a tree empties the list and passes the
// error on, so no half-read list remains. Species names are read outside that block: a failure
// there leaves the trees in place.
void TTreeList::ReadFromFile(std::istream& F, int32_t SessionVersion) {
  Clear();
  try {
    ReadInt32(F);
    ReadInt32(F);
    FInformation.SetCommaText(ReadString(F, MaxTreeSessionString));
    for (int k = 0; k < 4; ++k) ReadInt32(F);
    FreqName = ReadString(F, MaxTreeSessionString);
    ValueName = ReadString(F, MaxTreeSessionString);
    Value2Name = ReadString(F, MaxTreeSessionString);
    StatsName = ReadString(F, MaxTreeSessionString);
    const int32_t Flags = ReadInt32(F);
    const bool HasBLen = (Flags & 1) != 0, HasSE = (Flags & 2) != 0, HasStats = (Flags & 4) != 0;
    FisRooted = (Flags & 8) != 0;
    const double MaxStats = ReadDouble(F);
    if (!std::isfinite(MaxStats)) RaiseDamaged(fmt::format("the largest support value {}", MaxStats));
    const int32_t T = ReadInt32(F);
    const int32_t n = ReadInt32(F);
    CheckCount(F, "number of taxa", n, MaxTaxa, 4);
    // A list without trees may have any taxon count down to 0. For the size check that follows, a
    // tree over 5 taxa needs at least 24 + 8 * 4 = 56 bytes.
    if (T != 0 && n < 2) RaiseDamaged(fmt::format("{} trees over {} taxa", T, n));
    // Each tree record holds at least its three scores and its node array.
    CheckCount(F, "number of trees", T, INT32_MAX, 24 + 8 * static_cast<int64_t>(std::max(n - 1, 0)));
    for (int32_t i = 0; i < n; ++i) {
      std::string Name = ReadString(F, MaxTreeSessionString);
      TrimTaxaName(Name);
      FOTUNames.Add(Name);
    }
    for (int32_t t = 0; t < T; ++t) {
      auto Tree = std::make_unique<TTreeData>(n, HasBLen, HasSE, HasStats);
      Tree->ReadFromFile(F, SessionVersion);
      Add(std::move(Tree));
    }
    // Stored after the trees are added, so the recorded value stands whatever Add does to it.
    FMaxStats = MaxStats;
  } catch (...) {
    Clear();
    throw;
  }
  if (SessionVersion > 603) ReadSpeciesNamesFromSession(F);
}

// A missing species list is written as count 0, which the reader needs to find at this place.
bool TTreeList::WriteSpeciesNamesToSession(std::ostream& F) const {
  try {
    const int32_t k = FSpeciesNames ? FSpeciesNames->Count() : 0;
    WriteInt32(F, k);
    for (int32_t i = 0; i < k; ++i) WriteName(F, FSpeciesNames->Get(i));
    return true;
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred: ") + UserErrorText(E));
    return false;
  }
}

bool TTreeList::ReadSpeciesNamesFromSession(std::istream& F) {
  try {
    const int32_t k = ReadInt32(F);
    CheckCount(F, "number of species names", k, MaxTaxa, 4);
    // A count of 0 leaves the current species names as they are and creates no list.
    if (k == 0) return true;
    // Names are collected here first, so a failure halfway does not replace the current ones with
    // a partial list.
    TStringList Names;
    for (int32_t i = 0; i < k; ++i) Names.Add(ReadString(F, MaxTreeSessionString));
    EnsureSpeciesNames().Assign(Names);
    return true;
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred: ") + UserErrorText(E));
    return false;
  }
}

}  // namespace zova
