/*
 * Keeps an ordered list of owned sequences and edits, joins, translates and prints it as an
 * alignment. The base list changes the sequence texts directly on each append. The fast variant
 * instead queues text blocks per row, finds rows through a name index and tracks row lengths
 * separately, so its row texts are complete only once Finalize has joined the blocks. Its row
 * order, index and length tables describe the same rows and have to change together. A separate
 * check at the end scans a list for stop codons.
 */
#include "data/sequence_list.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "common/error_handling.h"
#include "common/string_utils.h"
#include "common/zova_consts.h"

namespace zova {

namespace {

// Folds only a to z, independent of the locale; other bytes are compared as they are.
std::string FoldAtoZ(const std::string& S) {
  std::string r = S;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// TSequenceList

TSequenceList::~TSequenceList() { TSequenceList::Clear(); }

TSequence* TSequenceList::GetItems(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)].get();
}

std::unique_ptr<TSequence> TSequenceList::SetItems(int32_t Index, std::unique_ptr<TSequence> Seq) {
  if (Index < 0 || Index >= Count())
    RaiseErrorMessage(HC_Unexpected_Error, "List index out of bounds (" + std::to_string(Index) + ")");
  if (Seq) Seq->Index = Index;
  // After the swap Seq holds the former occupant, which is what the caller receives.
  std::swap(FItems[static_cast<size_t>(Index)], Seq);
  return Seq;
}

int32_t TSequenceList::Add(std::unique_ptr<TSequence> Seq) {
  FItems.push_back(std::move(Seq));
  return Count() - 1;
}

void TSequenceList::Insert(int32_t Index, std::unique_ptr<TSequence> Seq) {
  // Index may equal Count, which appends; Move relies on this to reach the last position.
  if (Index < 0 || Index > Count())
    RaiseErrorMessage(HC_Unexpected_Error, "List index out of bounds (" + std::to_string(Index) + ")");
  FItems.insert(FItems.begin() + Index, std::move(Seq));
}

void TSequenceList::Delete(int32_t Index) { Extract(Index).reset(); }

std::unique_ptr<TSequence> TSequenceList::Extract(int32_t Index) {
  if (Index < 0 || Index >= Count())
    RaiseErrorMessage(HC_Unexpected_Error, "List index out of bounds (" + std::to_string(Index) + ")");
  // The pointer is moved out before the erase, so the sequence survives the removal of its slot.
  // The Index members of the sequences behind it are not renumbered.
  std::unique_ptr<TSequence> result = std::move(FItems[static_cast<size_t>(Index)]);
  FItems.erase(FItems.begin() + Index);
  return result;
}

void TSequenceList::Exchange(int32_t Index1, int32_t Index2) {
  if (Index1 < 0 || Index1 >= Count() || Index2 < 0 || Index2 >= Count())
    RaiseErrorMessage(HC_Unexpected_Error, "List index out of bounds");
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

// NewIndex is the position in the finished list, since the item is taken out first: with A B C D,
// Move(0, 2) gives B C A D.
void TSequenceList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  std::unique_ptr<TSequence> item = Extract(CurIndex);
  Insert(NewIndex, std::move(item));
}

void TSequenceList::Clear() {
  while (!FItems.empty()) FItems.pop_back();  // last first
}

std::vector<std::unique_ptr<TSequence>> TSequenceList::RelinquishSequences() {
  std::vector<std::unique_ptr<TSequence>> result = std::move(FItems);
  FItems.clear();
  return result;
}

int32_t TSequenceList::GetMaxNoOfSites() const {
  size_t longest = 0;
  for (const auto& s : FItems) longest = std::max(longest, s->RawData.size());
  return static_cast<int32_t>(longest);
}

int32_t TSequenceList::GetMinNoOfSites() const {
  // An empty list has no front element to start from, so it answers 0.
  if (FItems.empty()) return 0;
  size_t shortest = FItems.front()->RawData.size();
  for (const auto& s : FItems) shortest = std::min(shortest, s->RawData.size());
  return static_cast<int32_t>(shortest);
}

int32_t TSequenceList::LongestSeqLength() const {
  int32_t longest = 0;
  for (const auto& s : FItems) longest = std::max(longest, s->GetNoOfSites());
  return longest;
}

int32_t TSequenceList::IndexOfSeqName(const std::string& Name) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)]->SeqName == Name) return i;
  return -1;
}

bool TSequenceList::HasDuplicateSeqNames() const {
  std::unordered_set<std::string> seen;
  // insert reports false when the folded name is already in the set, so "Mouse" and "MOUSE" count
  // as duplicates and the scan stops there.
  for (const auto& s : FItems)
    if (!seen.insert(FoldAtoZ(s->SeqName)).second) return true;
  return false;
}

bool TSequenceList::HasGroupNames() const {
  return std::any_of(FItems.begin(), FItems.end(), [](const auto& s) { return !s->GroupName.empty(); });
}

bool TSequenceList::HasAtLeast2SeqsWithSitesWithBases() const {
  int32_t found = 0;
  for (const auto& s : FItems) {
    const std::string& text = s->GetSeqData();
    // The counter grows only for a sequence with a character other than '-', because && skips the
    // increment otherwise.
    if (text.find_first_not_of('-') != std::string::npos && ++found >= 2) return true;
  }
  return false;
}

bool TSequenceList::LooksLikeDNA() const {
  int64_t nucleotides = 0;
  int64_t aminoAcids = 0;
  for (const auto& s : FItems) {
    // The smaller of the two lengths bounds the scan, so RawData is never read past its end even
    // where the site count differs from its size.
    const size_t n = std::min(static_cast<size_t>(s->GetNoOfSites()), s->RawData.size());
    for (size_t i = 0; i < n; ++i) {
      const char c = UpperChar(s->RawData[i]);
      // DNABases is tested first, so a letter found in both sets counts as a nucleotide.
      if (InCharSet(DNABases, c))
        ++nucleotides;
      else if (InCharSet(AABases, c))
        ++aminoAcids;
    }
  }
  // DNA needs more than 27 nucleotides per amino acid letter: with 100 nucleotides, 3 amino acids
  // (81) still mean DNA but 4 (108) do not. A list without amino acid letters, even an empty one,
  // answers true.
  return !(aminoAcids > 0 && 27 * aminoAcids >= nucleotides);
}

std::string TSequenceList::DataTypeString() const { return (IsProteinCoding || IsDNA) ? "dna" : "protein"; }

void TSequenceList::AppendMissingSeq(TSequence& Seq, char Missing, int32_t Count) {
  auto copy = std::make_unique<TSequence>();
  copy->Assign(Seq);
  if (!FItems.empty() && Count > 0)
    copy->SetSeqData(std::string(static_cast<size_t>(Count), Missing) + copy->GetSeqData());
  // Set before the push, while Count is still the position the copy will get.
  copy->Index = this->Count();
  FItems.push_back(std::move(copy));
}

void TSequenceList::LengthenShortSeqs(char Missing) {
  // Measured once before padding; rows are only filled up to this width, so it stays valid
  // throughout the loop.
  const int32_t longest = LongestSeqLength();
  for (auto& s : FItems) {
    const int32_t n = s->GetNoOfSites();
    if (n < longest) s->SetSeqData(s->GetSeqData() + std::string(static_cast<size_t>(longest - n), Missing));
  }
}

bool TSequenceList::AppendSequences(TSequenceList& Other, char Missing, bool ByOrder) {
  // The first alignment appended to an empty list is taken whole, by order too.
  if (ByOrder && !FItems.empty() && Other.Count() != Count()) return false;
  if (FItems.empty()) {
    // The count of 0 matters because the list stops being empty after the first row, and later
    // rows must not get a prefix either.
    for (auto& s : Other.FItems) AppendMissingSeq(*s, Missing, 0);
    return true;
  }
  // Taken before any row grows, as the first row may itself be extended below. With rows A and B
  // of 5 sites and an Other holding A and C of 3 sites, A becomes 8 long and C gets 5 missing
  // symbols plus its 3.
  const int32_t width = FItems.front()->GetNoOfSites();
  if (ByOrder) {
    for (int32_t i = 0; i < Other.Count(); ++i) {
      TSequence& mine = *FItems[static_cast<size_t>(i)];
      const TSequence& theirs = *Other.FItems[static_cast<size_t>(i)];
      if (theirs.SeqName != mine.SeqName) return false;
      mine.SetSeqData(mine.GetSeqData() + theirs.GetSeqData());
    }
    return true;
  }
  for (auto& s : Other.FItems) {
    const int32_t row = IndexOfSeqName(s->SeqName);
    if (row >= 0) {
      TSequence& mine = *FItems[static_cast<size_t>(row)];
      mine.SetSeqData(mine.GetSeqData() + s->GetSeqData());
    } else {
      AppendMissingSeq(*s, Missing, width);
    }
  }
  // Rows of this list that Other lacks are still short here; in the example above B gets its 3
  // missing symbols now.
  LengthenShortSeqs(Missing);
  return true;
}

void TSequenceList::AddSequences(const TSequenceList& Other) {
  for (const auto& s : Other.FItems) {
    auto copy = std::make_unique<TSequence>();
    copy->Assign(*s);
    FItems.push_back(std::move(copy));
  }
}

void TSequenceList::Assign(const TSequenceList& Other) {
  // Assigning a list to itself has to stop here, because Clear would destroy the sequences about
  // to be copied.
  if (&Other == this || Other.FItems.empty()) return;
  Clear();
  AddSequences(Other);
  CheckCancelFunc = Other.CheckCancelFunc;
  Title = Other.Title;
  IsDNA = Other.IsDNA;
  IsProteinCoding = Other.IsProteinCoding;
  // The code table follows only for protein-coding data; otherwise this list keeps the one it had.
  if (IsProteinCoding) CodeTable = Other.CodeTable;
}

// Marks each column in which some sequence has a character other than '-', then squeezes the rows:
// "A-C-" and "AG--" become "A-C" and "AG-". Shorter rows have no say in the columns they do not
// reach.
void TSequenceList::Pack() {
  const int32_t maxSites = GetMaxNoOfSites();
  if (maxSites == 0) return;
  // A site is decided by its own column only, so one pass over the columns
  // gives what deleting from the last site backwards gives.
  std::vector<char> keep(static_cast<size_t>(maxSites), 0);
  for (const auto& s : FItems) {
    const size_t n = std::min(static_cast<size_t>(s->GetNoOfSites()), s->RawData.size());
    for (size_t i = 0; i < n; ++i)
      if (s->RawData[i] != '-') keep[i] = 1;
  }
  for (auto& s : FItems) {
    std::string& raw = s->RawData;
    size_t out = 0;
    for (size_t i = 0; i < raw.size(); ++i)
      if (keep[i]) raw[out++] = raw[i];
    raw.resize(out);
  }
}

void TSequenceList::Polish() {
  for (auto& s : FItems) {
    const size_t last = s->RawData.find_last_not_of('-');
    // A row of gaps only becomes empty, while inner gaps stay: "A-C--" becomes "A-C".
    s->RawData.resize(last == std::string::npos ? 0 : last + 1);
  }
}

void TSequenceList::Translate() {
  // The flag tells which state the list is in, so a second call does not translate the sequences
  // again.
  if (!IsDNA) return;
  for (auto& s : FItems) {
    // Each sequence translates with its own table, so the list's table has to be handed over
    // first.
    s->CodeTable = CodeTable;
    s->Translate();
  }
  IsDNA = false;
}

void TSequenceList::Untranslate() {
  if (IsDNA) return;
  // One scratch string is lent to each sequence in turn.
  std::string builder;
  // A sequence added after the list was translated has no translation to
  // take its gaps from; rebuilding it would drop its gap codons.
  for (auto& s : FItems)
    if (s->IsTranslated) s->Untranslate(builder);
  IsDNA = true;
}

std::string TSequenceList::FormatLabelForZovaFile(const std::string& Label) {
  std::string r = Label;
  // The size test keeps a lone quote from being taken as both ends of a pair. "'Homo sapiens'"
  // becomes "Homo_sapiens".
  if (r.size() >= 2 && r.front() == '\'' && r.back() == '\'') r = r.substr(1, r.size() - 2);
  std::replace(r.begin(), r.end(), ' ', '_');
  return r;
}

void TSequenceList::FormatSequenceBlock(std::string_view Text, TStringList& Lines) {
  Lines.Clear();
  constexpr size_t LineLength = 80;
  constexpr size_t GroupLength = 10;
  std::string line;
  // A text of 95 characters gives a line of 80 with 7 blanks between its groups, then a line with
  // groups of 10 and 5. An empty text gives no lines.
  for (size_t start = 0; start < Text.size(); start += LineLength) {
    const std::string_view part = Text.substr(start, LineLength);
    line.clear();
    for (size_t g = 0; g < part.size(); g += GroupLength) {
      const std::string_view group = part.substr(g, GroupLength);
      line.append(group);
      // A blank after every complete group but the eighth of the line.
      if (group.size() == GroupLength && g + GroupLength < LineLength) line.push_back(' ');
    }
    Lines.Add(line);
  }
}

std::unique_ptr<TStringList> TSequenceList::GetZovaSequenceAlignmentFileStrings(const std::string& Description,
                                                                                const std::string& IndelSymbol,
                                                                                const std::string& IdenticalSymbol,
                                                                                const std::string& MissingSymbol) {
  auto out = std::make_unique<TStringList>();
  // The header takes its site count from the first row alone, so the rows should already be
  // equally long.
  const int32_t sites = FItems.empty() ? 0 : FItems.front()->GetNoOfSites();
  out->Add("#ZOVA");
  out->Add("!TITLE " + Title + ";");
  out->Add("");
  out->Add("!Format");
  out->Add("   NSeqs=" + std::to_string(Count()) + " NSites=" + std::to_string(sites));
  out->Add("   DataType=" + DataTypeString() + " Indel=" + IndelSymbol + " Identical=" + IdenticalSymbol +
           " Missing=" + MissingSymbol + ";");
  out->Add("!DESCRIPTION - " + Description + ";");
  TStringList block;
  for (int32_t i = 0; i < Count(); ++i) {
    const TSequence& s = *FItems[static_cast<size_t>(i)];
    out->Add("");
    out->Add("#" + FormatLabelForZovaFile(s.SeqName));
    FormatSequenceBlock(s.GetSeqData(), block);
    out->AddStrings(block);
    if (CheckCancelFunc) {
      // Rounds half to even, as the percentages always have.
      Progress = static_cast<int32_t>(std::nearbyint(static_cast<double>(i) / Count() * 100.0));
      CheckCancelFunc(Progress, "Assembling alignment...");
    }
  }
  return out;
}

std::unique_ptr<TStringList> TSequenceList::ToStringList() const {
  auto out = std::make_unique<TStringList>();
  out->Reserve(2 * Count());
  for (const auto& s : FItems) {
    out->Add(s->SeqName);
    out->Add(s->GetSeqData());
  }
  return out;
}

// ---------------------------------------------------------------------------
// TFastSequenceList
//
// A row's text is its holder's current text followed by the blocks not yet
// joined; Finalize moves the blocks into the holder.

void TFastSequenceList::Clear() {
  // The index holds plain pointers to the sequences, so it is emptied before the base class frees
  // them.
  NameIndex.clear();
  Chunks.clear();
  SeqLengths.clear();
  PadLength = 0;
  TSequenceList::Clear();
}

int64_t TFastSequenceList::GetSeqLength(int32_t Row) const {
  if (Row < 0 || static_cast<size_t>(Row) >= SeqLengths.size()) return -1;
  // Counts the queued blocks as well, so the value is right before Finalize too.
  return SeqLengths[static_cast<size_t>(Row)];
}

int32_t TFastSequenceList::IndexOfSeqName(const std::string& Name) const {
  const auto it = NameIndex.find(Name);
  // The row is read from the holder's Index, which therefore has to match its position in FItems.
  return it == NameIndex.end() ? -1 : it->second->Index;
}

// Works from the tracked lengths, because the holders' own texts lag behind until Finalize.
int32_t TFastSequenceList::LongestSeqLength() const {
  int64_t longest = 0;
  for (int64_t n : SeqLengths) longest = std::max(longest, n);
  return static_cast<int32_t>(longest);
}

// Registers the row in the three side tables but leaves FItems to the caller. The index can keep
// the holder's address because the list stores pointers, so the sequence itself stays put when the
// vector grows.
void TFastSequenceList::AddRow(TSequence& Holder, int64_t Length) {
  if (NameIndex.count(Holder.SeqName))
    RaiseErrorMessage(HC_Unexpected_Error, "Duplicate hash list entry: " + Holder.SeqName);
  NameIndex.emplace(Holder.SeqName, &Holder);
  Chunks.emplace_back();
  SeqLengths.push_back(Length);
}

void TFastSequenceList::AddBlock(int32_t Row, std::string Block) {
  if (Row < 0 || static_cast<size_t>(Row) >= Chunks.size())
    RaiseErrorMessage(HC_Unexpected_Error, "Row " + std::to_string(Row) + " is outside the alignment");
  // Leaving out empty blocks lets Finalize skip a row that received no text.
  if (Block.empty()) return;
  SeqLengths[static_cast<size_t>(Row)] += static_cast<int64_t>(Block.size());
  Chunks[static_cast<size_t>(Row)].push_back(std::move(Block));
}

void TFastSequenceList::AppendMissingSeq(TSequence& Seq, char Missing, int32_t Count) {
  const int32_t row = this->Count();
  auto holder = std::make_unique<TSequence>();
  holder->SeqName = Seq.SeqName;
  holder->Index = row;
  AddRow(*holder, 0);  // refuses a duplicate name before anything changes
  FItems.push_back(std::move(holder));
  // A negative Count is treated as 0. Unlike in the base class, the prefix is added even when the
  // list is empty, so the caller has to pass 0 then.
  std::string block(static_cast<size_t>(std::max(Count, 0)), Missing);
  block += Seq.GetSeqData();
  AddBlock(row, std::move(block));
  Seq.Index = row;
}

void TFastSequenceList::AppendExistingSeq(const TSequence& Seq, int32_t Row) { AddBlock(Row, Seq.GetSeqData()); }

void TFastSequenceList::LengthenShortSeqs(char Missing) {
  // With rows of 8 and 5, the second gets a block of 3 missing symbols; no holder text is touched.
  const int64_t longest = LongestSeqLength();
  for (size_t row = 0; row < SeqLengths.size(); ++row)
    if (SeqLengths[row] < longest)
      AddBlock(static_cast<int32_t>(row), std::string(static_cast<size_t>(longest - SeqLengths[row]), Missing));
}

bool TFastSequenceList::AppendSequences(TSequenceList& Other, char Missing, bool ByOrder) {
  if (ByOrder && !FItems.empty() && Other.Count() != Count()) return false;
  if (FItems.empty()) {
    for (int32_t i = 0; i < Other.Count(); ++i) AppendMissingSeq(*Other.GetItems(i), Missing, 0);
  } else if (ByOrder) {
    for (int32_t i = 0; i < Other.Count(); ++i) {
      const TSequence& theirs = *Other.GetItems(i);
      // Rows before the mismatch already have their blocks queued, and PadLength keeps its former
      // value.
      if (theirs.SeqName != FItems[static_cast<size_t>(i)]->SeqName) return false;
      AppendExistingSeq(theirs, i);
    }
  } else {
    for (int32_t i = 0; i < Other.Count(); ++i) {
      TSequence& theirs = *Other.GetItems(i);
      const int32_t row = IndexOfSeqName(theirs.SeqName);
      if (row >= 0) {
        AppendExistingSeq(theirs, row);
        theirs.Index = row;
      } else {
        // PadLength still holds the width from before this append, whatever rows have grown
        // meanwhile, so the new row starts at the right column.
        AppendMissingSeq(theirs, Missing, static_cast<int32_t>(PadLength));
      }
    }
  }
  if (!ByOrder) LengthenShortSeqs(Missing);
  // Has to come after the padding, so that the next append prefixes its new rows with the full
  // width reached here.
  PadLength = std::max<int64_t>(PadLength, LongestSeqLength());
  return true;
}

void TFastSequenceList::Assign(const TSequenceList& Other) {
  // Tested here as well because the base class returns without clearing in these cases, and the
  // loop below would then register the existing rows again.
  if (&Other == this || Other.IsEmpty()) return;
  TSequenceList::Assign(Other);  // clears the rows too (Clear is virtual)
  for (int32_t row = 0; row < Count(); ++row) {
    TSequence& item = *FItems[static_cast<size_t>(row)];
    // Renumbered here because IndexOfSeqName answers with this member.
    item.Index = row;
    AddRow(item, item.GetNoOfSites());
  }
  PadLength = FItems.front()->GetNoOfSites();
}

// Joins the holder's present text with its queued blocks in order, then drops the blocks, so a
// second call without new appends changes nothing.
void TFastSequenceList::Finalize() {
  std::string text;
  for (size_t row = 0; row < Chunks.size(); ++row) {
    auto& blocks = Chunks[row];
    if (blocks.empty()) continue;
    TSequence& holder = *FItems[row];
    text.clear();
    // The tracked length covers the old text plus its blocks, so the row is built without repeated
    // reallocation.
    text.reserve(static_cast<size_t>(SeqLengths[row]));
    text += holder.GetSeqData();
    for (const std::string& b : blocks) text += b;
    holder.SetSeqData(text);
    blocks.clear();
    blocks.shrink_to_fit();
  }
}

// ---------------------------------------------------------------------------

bool CheckStopCodons(const TSequenceList& Sequences, int32_t& SeqNo, int32_t& Site) {
  // Both results are set first, so they are defined even when no stop is found.
  SeqNo = -1;
  Site = -1;
  for (int32_t i = 0; i < Sequences.Count(); ++i) {
    const std::string& text = Sequences.GetItems(i)->GetSeqData();
    const size_t pos = text.find('*');
    if (pos != std::string::npos) {
      // The earliest sequence in list order wins, even if a later one has its stop at a smaller
      // site. A stop in "MK*" as second sequence gives SeqNo 2 and Site 3.
      SeqNo = i + 1;
      Site = static_cast<int32_t>(pos) + 1;
      return true;
    }
  }
  return false;
}

}  // namespace zova
