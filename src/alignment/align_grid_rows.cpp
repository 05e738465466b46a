// Whole rows of the alignment grid: adding and removing sequences, reverse and
// complement, data out, names and groups, sorting and the conserved-site counts.

#include <algorithm>
#include <array>
#include <cmath>

#include "alignment/align_grid.h"
#include "alignment/align_grid_operation.h"
#include "alignment/align_grid_wait.h"
#include "common/errors.h"

namespace zova {
namespace {

// Raises ASCII letters alone, whatever the locale; other bytes pass through unchanged.
char UpperCh(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

bool FirstNameChar(char C) {
  return C == '+' || C == '-' || C == '.' || (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// Allows all that FirstNameChar does, plus the space and the further punctuation listed here.
bool LaterNameChar(char C) {
  static constexpr char Others[] = " ()*+-./:=\\_|";
  for (const char* p = Others; *p; ++p)
    if (*p == C) return true;
  return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// Besides being the limit, this is the value CheckZovaSeqName returns for a name that is too long.
constexpr int32_t MaxNameLength = 1024;

std::string LowerAscii(std::string S) {
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

}  // namespace

// ---- Rows without records ----

void TAlignGrid::InsertSequenceAt(int32_t Index, std::unique_ptr<TSequence> Seq) {
  // A null pointer becomes an empty row, so the list gets a real object to hold.
  if (!Seq) Seq = std::make_unique<TSequence>();
  // An index equal to the row count appends.
  Index = std::clamp(Index, 0, GetNoOfSeqs());
  {
    // The lock covers the list change alone and is released before the header is asked for.
    std::lock_guard<std::mutex> lock(FRowsLock);
    FSeqList.Insert(Index, std::move(Seq));
  }
  SetModified(true);
  // Inside an operation the change is just noted, and the end of the outermost frame asks for one
  // header update. Outside, the request is made here unless a header run is already under way.
  if (FOpDepth > 0)
    NoteChangedSite(1);
  else if (!HeaderRunning())
    UpdateHeaderString(1);
}

void TAlignGrid::DeleteSequenceAt(int32_t Index) {
  if (Index < 0 || Index >= GetNoOfSeqs()) return;
  {
    std::lock_guard<std::mutex> lock(FRowsLock);
    FSeqList.Delete(Index);
  }
  SetModified(true);
  if (FOpDepth > 0) NoteChangedSite(1);
}

void TAlignGrid::WidenNameColumn(const std::string& Name) {
  // The wanted width is DefaultColWidth for each character, so 12 characters at width 10 ask for
  // 120. A wider request is capped to leave room beside the name column.
  const int32_t want = DefaultColWidth * static_cast<int32_t>(Name.size());
  if (FNameColWidth < want) FNameColWidth = std::min(want, ClientWidth - TextWidth("W") - 4);
}

std::string TAlignGrid::NewBlankName() const {
  // The search starts one above the row count: with three rows "Sequence 4" is tried first, then 5
  // and so on until a name is free.
  for (int32_t k = GetNoOfSeqs() + 1;; ++k) {
    std::string name = "Sequence " + std::to_string(k);
    if (CheckSeqName(name) < 0) return name;
  }
}

// Inserts Seq at Index with an upAddSeq record; Select selects the new row.
void TAlignGrid::InsertNewSequence(std::unique_ptr<TSequence> Seq, int32_t Index, bool Select) {
  // The record is made first because X0 must hold the name column width from before
  // WidenNameColumn changes it.
  auto info = NewUndoInfo(upAddSeq);
  info->X0 = FNameColWidth;
  info->Y0 = Index;
  // The name is copied because Seq is moved away in the next call.
  const std::string name = Seq->SeqName;
  InsertSequenceAt(Index, std::move(Seq));
  if (GetNoOfSeqs() == 1) ResetSize();
  WidenNameColumn(name);
  ResetRowCount();
  ResetColCount();
  FCol = FFixedCols;
  if (Select) SelectSequenceAt(Index);
  AddUndo(std::move(info));
}

// ---- Rows with records ----

void TAlignGrid::InsertSequence(std::unique_ptr<TSequence> Seq) {
  if (!Seq) return;
  // An empty grid has no cursor row to insert at, so the row is appended instead.
  if (Empty()) return AppendSequence(std::move(Seq));
  TGridOperation op(*this);
  // The name is settled before the row joins the list; afterwards the duplicate check would meet
  // the row's own name.
  FilterSeqName(*Seq);
  InsertNewSequence(std::move(Seq), std::clamp(FRow - FFixedRows, 0, GetNoOfSeqs()), true);
  Changed();
}

void TAlignGrid::InsertSequenceList(TSequenceList& List) {
  if (List.IsEmpty()) return;
  if (Empty()) return AppendSequenceList(List);
  TGridOperation op(*this);
  const int32_t p = std::clamp(FRow - FFixedRows, 0, GetNoOfSeqs());
  auto items = List.RelinquishSequences();
  // Walking backwards while inserting at the same p keeps the order of the list: for A, B, C,
  // first C goes to p, then B above it, then A. Names are checked in that order too, so of two
  // equal names the later row keeps it and the earlier one gets a suffix.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    FilterSeqName(**it);
    InsertNewSequence(std::move(*it), p, false);
  }
  ResetColWidth();
  // The pointers have been moved out, but the vector keeps its length and still gives the count.
  const int32_t count = static_cast<int32_t>(items.size());
  // The selection runs from column 0 to the last column, so the inserted rows are selected whole.
  SetSelection({0, p + FFixedRows, FColCount - 1, p + FFixedRows + count - 1});
  FRow = p + FFixedRows;
  Changed();
}

void TAlignGrid::InsertBlankSequence() {
  if (!EditEnabled) return;
  if (Empty()) return AppendBlankSequence();
  TGridOperation op(*this);
  auto seq = std::make_unique<TSequence>();
  seq->SeqName = NewBlankName();
  // The blank row goes below the cursor row, whereas InsertSequence puts its row at the cursor.
  const int32_t index = std::clamp(FRow - FFixedRows + 1, 0, GetNoOfSeqs());
  InsertNewSequence(std::move(seq), index, false);
  FRow = index + FFixedRows;
  FSelection = {FCol, FRow, FCol, FRow};
  Changed();
}

void TAlignGrid::AppendSequence(std::unique_ptr<TSequence> Seq) {
  if (!Seq) return;
  TGridOperation op(*this);
  FilterSeqName(*Seq);
  const int32_t index = GetNoOfSeqs();
  InsertNewSequence(std::move(Seq), index, true);
  FRow = index + FFixedRows;
  if (GetNoOfSeqs() > 1) ResetColWidth();
  Changed();
}

void TAlignGrid::AppendSequenceList(TSequenceList& List) {
  if (List.IsEmpty()) return;
  TGridOperation op(*this);
  // The old row count is kept as the index of the first appended row, for the selection at the
  // end.
  const int32_t start = GetNoOfSeqs();
  auto items = List.RelinquishSequences();
  for (auto& seq : items) {
    FilterSeqName(*seq);
    InsertNewSequence(std::move(seq), GetNoOfSeqs(), false);
  }
  FRow = GetNoOfSeqs() - 1 + FFixedRows;
  ResetColWidth();
  SetSelection({0, start + FFixedRows, FColCount - 1, GetNoOfSeqs() - 1 + FFixedRows});
  Changed();
}

void TAlignGrid::AppendBlankSequence() {
  if (!EditEnabled) return;
  TGridOperation op(*this);
  auto seq = std::make_unique<TSequence>();
  seq->SeqName = NewBlankName();
  const int32_t index = GetNoOfSeqs();
  InsertNewSequence(std::move(seq), index, false);
  FRow = index + FFixedRows;
  FSelection = {FCol, FRow, FCol, FRow};
  Changed();
}

void TAlignGrid::DeleteSequence() {
  if (!SequenceSelected()) return;
  TGridOperation op(*this);
  int32_t first = 0, last = 0;
  GetRangeOfSelectedSeqs(first, last);
  // The selection is saved before it collapses to the cursor, and each record carries it.
  const TGridRect remembered = FSelection;
  FSelection = {FCol, FRow, FCol, FRow};
  FCol = FLeftCol;
  // Deleting from the bottom up leaves the indices of the rows still to go unchanged. Undo runs
  // the other way and finds each Y0 valid again.
  for (int32_t i = last; i >= first; --i) {
    const TSequence& seq = *GetSequence(i);
    auto info = NewUndoInfo(upDelSeq);
    info->X0 = FNameColWidth;
    info->Y0 = i;
    info->X1 = seq.MarkedSite;
    info->Col = FFixedCols;
    info->Row = FFixedRows + i;
    info->Selection = remembered;
    // Group and accession travel too, so undo gives the row back whole.
    info->Data = {seq.SeqName, seq.SeqInfo, seq.UId, seq.RawData, seq.GroupName, seq.Accession};
    // The record has copied its strings by now; seq refers into the row that is deleted here and
    // must not be used after this line.
    DeleteSequenceAt(i);
    AddUndo(std::move(info));
  }
  ResetColWidth();
  ResetRowCount();
  ResetColCount();
  // The cursor goes to the row that moved up into the gap. If the last rows were deleted it falls
  // back to the new last row, and in an empty grid it stays at FFixedRows.
  FRow = FFixedRows + first;
  if (FRow >= FRowCount) FRow = FRowCount - 1;
  FRow = std::max(FRow, FFixedRows);
  FCol = std::min(FCol, FColCount - 1);
  FSelection = {FCol, FRow, FCol, FRow};
  Changed();
}

// ---- Reverse and complement ----

// Per-character maps of the transforms: the complement (IUPAC codes, upper
// case) or, for a plain reverse, the upper case.
struct TTransformTables {
  std::array<char, 256> Complement{};
  std::array<char, 256> Upper{};
  TTransformTables() {
    // All 256 byte values get an entry, so a lookup through uint8_t needs no range check.
    for (int c = 0; c < 256; ++c) {
      Complement[static_cast<size_t>(c)] = ComplementNucleotide(static_cast<char>(c));
      Upper[static_cast<size_t>(c)] = UpperCh(static_cast<char>(c));
    }
  }
  // Complement and reverse complement share one map; the turning round is done apart, in
  // ApplyTransform.
  const std::array<char, 256>& For(TRowTransform T) const { return T == rtReverse ? Upper : Complement; }
};

const TTransformTables& Tables() {
  // The tables are built at the first call and shared from then on; C++ makes this initialisation
  // safe between threads.
  static const TTransformTables tables;
  return tables;
}

// From and To are sites counted from 1, both included. To is cut to the row's length, and an empty
// range changes nothing.
void TAlignGrid::ApplyTransform(int32_t Row, int32_t From, int32_t To, TRowTransform Transform) {
  const auto& map = Tables().For(Transform);
  std::lock_guard<std::mutex> lock(FRowsLock);
  std::string& text = Text(Row);
  To = std::min<int32_t>(To, static_cast<int32_t>(text.size()));
  if (From < 1 || From > To) return;
  const auto a = text.begin() + (From - 1), b = text.begin() + To;
  if (Transform != rtComplement) std::reverse(a, b);
  for (auto it = a; it != b; ++it) *it = map[static_cast<uint8_t>(*it)];
  // The higher generation no longer equals the one UpdateConsensusSequence stored with its counts,
  // which shows that they are out of date.
  ++FEditGeneration;
}

// Each row is transformed in place; the record keeps only the characters the
// inverse transform would not give back (lower case, U, unknown letters), so
// undo costs no copy of the rows.
void TAlignGrid::TransformRows(TRowTransform Transform) {
  if (!EditEnabled || !GetIsDNA() || Empty() || !(BlockSelected() || SequenceSelected())) return;
  TGridOperation op(*this);
  FBatchEdit = true;
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  // Reverse complement works on whole rows even when just a block is selected; the other two keep
  // to the block unless sequences are selected.
  const bool whole = Transform == rtReverseComplement || SequenceSelected();
  auto info = NewUndoInfo(upTransform);
  info->Transform = Transform;
  info->X0 = whole ? 1 : first;
  // X0 1 with X1 0 stands for whole rows, since rows of different lengths have no common last
  // site.
  info->X1 = whole ? 0 : last;
  info->Y0 = top;
  info->Y1 = bottom;
  // There is one patch string for each row, at index r - top; it stays empty where the inverse
  // transform restores all.
  info->Data.resize(static_cast<size_t>(bottom - top + 1));
  const auto& map = Tables().For(Transform);
  // Both text arrays are indexed by Transform, so their order must follow the values of
  // TRowTransform.
  static constexpr const char* Actions[] = {"Reverse complimenting selection", "Reversing selection",
                                            "Complimenting selection"};
  static constexpr const char* Progress[] = {"Reversing complimenting selection ", "Reversing selection ",
                                             "Complimenting selection "};
  TGridWait wait(Actions[Transform]);
  for (int32_t r = top; r <= bottom; ++r) {
    wait.Step([&] {
      // A single row counts as 100 percent, which also avoids dividing by zero. With top 0 and
      // bottom 4, row 1 gives 25.
      const int32_t percent = bottom == top ? 100 : static_cast<int32_t>(std::lround(100.0 * (r - top) / (bottom - top)));
      return Progress[Transform] + std::to_string(percent) + "%";
    });
    const int32_t from = whole ? 1 : first;
    const int32_t to = std::min(whole ? GetNoOfSites(r) : last, GetNoOfSites(r));
    // A row that ends before the block has nothing to transform: with first 10 and 6 sites, to is
    // 6 and the row is skipped.
    if (from > to) continue;
    std::string& patch = info->Data[static_cast<size_t>(r - top)];
    const std::string& text = RowText(r);
    for (int32_t k = from - 1; k < to; ++k) {
      const char c = text[static_cast<size_t>(k)];
      // Mapping twice shows what undo would give back. For a complement 'A' goes to 'T' and back,
      // so nothing is stored; 'a' would come back as 'A' and needs an entry.
      if (map[static_cast<uint8_t>(map[static_cast<uint8_t>(c)])] == c) continue;
      const auto pos = static_cast<uint32_t>(k);
      // An entry takes five bytes: the position counted from 0, lowest byte first, then the
      // character. Position 300 is stored as 2C 01 00 00. The position refers to the text before
      // the transform.
      for (int b = 0; b < 4; ++b) patch.push_back(static_cast<char>((pos >> (8 * b)) & 0xFF));
      patch.push_back(c);
    }
    // The patch has to be complete by now, because this call overwrites the text it was read from.
    ApplyTransform(r, from, to, Transform);
  }
  FModified = true;
  AddUndo(std::move(info));
  FBatchEdit = false;
  Changed();
}

void TAlignGrid::ReverseCompliment() { TransformRows(rtReverseComplement); }
void TAlignGrid::ReverseSelection() { TransformRows(rtReverse); }
void TAlignGrid::ComplimentSelection() { TransformRows(rtComplement); }

// ---- Data out ----

void TAlignGrid::GetSelectedData(TSequenceList& List) const {
  List.Clear();
  if (Empty()) return;
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  // Selected sequences are copied from site 1 to the length of the longest row; substr stops at
  // the end of shorter ones.
  if (SequenceSelected()) {
    first = 1;
    last = GetMaxNoOfSites();
  }
  for (int32_t r = top; r <= bottom && r < GetNoOfSeqs(); ++r) {
    const TSequence& row = *GetSequence(r);
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = row.SeqName;
    seq->GroupName = row.GroupName;
    seq->SeqInfo = row.SeqInfo;
    seq->UId = row.UId;
    seq->Accession = row.Accession;
    const std::string& text = row.GetSeqData();
    // A row that ends before the block still gives a copy, with empty data. The test also keeps
    // substr from throwing on a start past the end.
    if (first >= 1 && first <= static_cast<int32_t>(text.size()))
      seq->RawData = text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
    // A mark inside the block is one of the copy's sites.
    if (row.MarkedSite >= first && row.MarkedSite <= last) seq->MarkedSite = row.MarkedSite - first + 1;
    List.Add(std::move(seq));
  }
  List.IsDNA = GetIsDNA();
}

void TAlignGrid::GetAllData(TSequenceList& List) const {
  List.Clear();
  if (!Empty()) List.Assign(FSeqList);
}

bool TAlignGrid::CanAlignSelectedData() const {
  TSequenceList list;
  GetSelectedData(list);
  return list.HasAtLeast2SeqsWithSitesWithBases();
}

// ---- Names and groups ----

int32_t TAlignGrid::CheckSeqName(const std::string& Name) const { return FSeqList.IndexOfSeqName(Name); }

// Returns 0 for an acceptable name, otherwise the position, counted from 1, of the first forbidden
// character: "AB#C" gives 3. An empty name passes, and one that is merely too long gives
// MaxNameLength.
int32_t TAlignGrid::CheckZovaSeqName(const std::string& Name) {
  if (Name.empty()) return 0;
  if (!FirstNameChar(Name[0])) return 1;
  for (size_t i = 1; i < Name.size(); ++i)
    if (!LaterNameChar(Name[i])) return static_cast<int32_t>(i) + 1;
  return static_cast<int32_t>(Name.size()) > MaxNameLength ? MaxNameLength : 0;
}

void TAlignGrid::FilterSeqName(TSequence& Seq) const {
  std::string& name = Seq.SeqName;
  if (name.empty()) {
    for (int32_t k = 1;; ++k) {
      name = "Sequence " + std::to_string(k);
      if (CheckSeqName(name) < 0) return;
    }
  }
  // Each turn shortens the name and checks it again, so the loop ends with an acceptable or an
  // empty name.
  for (int32_t p = CheckZovaSeqName(name); p > 0 && !name.empty(); p = CheckZovaSeqName(name)) {
    // The result MaxNameLength has two meanings: a forbidden character at that position, or a name
    // that is too long. This test tells them apart, so that a valid long name is shortened instead
    // of losing characters one by one.
    const bool allAllowed = p == MaxNameLength && static_cast<int32_t>(name.size()) > MaxNameLength &&
                            LaterNameChar(name[MaxNameLength - 1]) && (MaxNameLength > 1 || FirstNameChar(name[0]));
    if (allAllowed && CheckZovaSeqName(name.substr(0, MaxNameLength)) == 0)
      name = name.substr(0, MaxNameLength - 3) + "...";
    else
      name.erase(static_cast<size_t>(p - 1), 1);
  }
  // A name made up of forbidden characters has become empty; the second call gives it a numbered
  // name through the branch at the top.
  if (name.empty()) return FilterSeqName(Seq);
  if (CheckSeqName(name) < 0) return;
  for (int32_t k = 2;; ++k) {
    const std::string suffix = "(" + std::to_string(k) + ")";
    // The base is cut to make room for the suffix, so the result stays within the limit. "Seq"
    // becomes "Seq(2)", and a base of 1024 characters keeps 1021 of them.
    std::string candidate = name.substr(0, static_cast<size_t>(MaxNameLength) - suffix.size()) + suffix;
    if (CheckSeqName(candidate) < 0) {
      name = candidate;
      return;
    }
  }
}

// Checks neither characters nor duplicates; ApplyEditedName does that before it calls this.
void TAlignGrid::ChangeSeqName(int32_t Index, const std::string& Name) {
  TSequence* seq = GetSequence(Index);
  if (Name.empty() || !seq) return;
  auto info = NewUndoInfo(upSeqName);
  info->X0 = Index;
  info->Data.push_back(seq->SeqName);
  AddUndo(std::move(info));
  seq->SeqName = Name;
  ResetColWidth();
  SetModified(true);
  Changed();
}

// Unlike a sequence name, a group name may be empty, which clears the group.
void TAlignGrid::ChangeGrpName(int32_t Index, const std::string& Name) {
  TSequence* seq = GetSequence(Index);
  if (!seq) return;
  auto info = NewUndoInfo(upGrpName);
  info->X0 = Index;
  info->Data.push_back(seq->GroupName);
  AddUndo(std::move(info));
  seq->GroupName = Name;
  ResetColWidth();
  SetModified(true);
  Changed();
}

// An empty result means that the edit was accepted or changed nothing; otherwise the result is the
// message for the user. BadPos is set for a refused character and stays 0 for a duplicate name.
std::string TAlignGrid::ApplyEditedName(int32_t Index, const std::string& Text, bool IsGroup, int32_t& BadPos) {
  BadPos = 0;
  TSequence* seq = GetSequence(Index);
  if (!seq) return {};
  std::string trimmed = Text;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
  size_t lead = 0;
  while (lead < trimmed.size() && (trimmed[lead] == ' ' || trimmed[lead] == '\t')) ++lead;
  trimmed.erase(0, lead);
  // An unchanged name returns before a record is made, so it adds no undo step.
  if (trimmed == (IsGroup ? seq->GroupName : seq->SeqName)) return {};
  // The check runs on Text as passed in, so BadPos counts from its start and not from the start of
  // the trimmed name.
  const int32_t p = CheckZovaSeqName(Text);
  if (p > 0) {
    BadPos = p;
    const char c = Text[static_cast<size_t>(p - 1)];
    if (p == 1) return std::string("'") + c + "' is forbidden for the first character in the ZOVA format.";
    return std::string("A forbidden character '") + c + "' is found.";
  }
  // Group names may repeat, so they skip the duplicate check below.
  if (IsGroup) {
    ChangeGrpName(Index, trimmed);
    return {};
  }
  if (CheckSeqName(trimmed) < 0) {
    ChangeSeqName(Index, trimmed);
    return {};
  }
  return "The sequence name already exists. An unique name is required.";
}

void TAlignGrid::SortByName(TColumnsSortOrder Order) {
  if (FixedOrder || Empty()) return;
  TGridOperation op(*this);
  const int32_t n = GetNoOfSeqs();
  // The sort works on copies of the names; the rows are then moved one at a time to match.
  std::vector<std::string> sorted;
  for (const auto& seq : FSeqList.Items()) sorted.push_back(seq->SeqName);
  // Upper and lower case compare as equal, and names that differ in case alone keep their present
  // order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::string& A, const std::string& B) { return LowerAscii(A) < LowerAscii(B); });
  FSelection = {FCol, FRow, FCol, FRow};
  // Rows above Target are already in place, so the search starts below it. MoveRow is given rows
  // counted from 1: for B, C, A the first step is MoveRow(3, 1), after which the order is right
  // and the later calls do nothing.
  auto place = [&](int32_t Target, const std::string& Name) {
    if (GetSequence(Target)->SeqName == Name) return;
    for (int32_t j = Target + 1; j < n; ++j)
      if (GetSequence(j)->SeqName == Name) return MoveRow(j + 1, Target + 1);
  };
  if (Order == soAscending) {
    // The last row needs no step, as it is in place once the others are.
    for (int32_t i = 0; i <= n - 2; ++i) place(i, sorted[static_cast<size_t>(i)]);
  } else {
    // The largest name goes to the top: with three rows, i 2 fills row 0 and i 1 fills row 1.
    for (int32_t i = n - 1; i >= 1; --i) place(n - 1 - i, sorted[static_cast<size_t>(i)]);
  }
  NoteChangedSite(1);
  NameSortOrder = Order == soAscending ? soAscending : soDescending;
  Changed();
}

// ---- Conserved-site counts ----

namespace {

// Counter of a character: nucleotides 1 A, 2 T/U, 3 C, 4 G, 5 gap; amino acids
// 1..20 in ACDEFGHIKLMNPQRSTVWY order, 21 gap; 0 for anything else.
int32_t CounterOf(char Ch, bool IsDNA) {
  const char c = UpperCh(Ch);
  if (IsDNA) return c == 'A' ? 1 : (c == 'T' || c == 'U') ? 2 : c == 'C' ? 3 : c == 'G' ? 4 : c == '-' ? 5 : 0;
  static constexpr char Amino[] = "ACDEFGHIKLMNPQRSTVWY-";
  for (int i = 0; Amino[i]; ++i)
    if (Amino[i] == c) return i + 1;
  return 0;
}

// The width is one more than the highest counter, so a counter serves directly as an offset; slot
// 0 stays unused.
size_t CountsWidth(bool IsDNA) { return IsDNA ? 6 : 22; }

}  // namespace

void TAlignGrid::UpdateConsensusSequence() {
  const bool dna = GetIsDNA();
  const size_t width = CountsWidth(dna);
  // Classifying each byte value once spares a CounterOf call for each character of the alignment.
  std::array<int8_t, 256> counter{};
  for (int c = 0; c < 256; ++c) counter[static_cast<size_t>(c)] = static_cast<int8_t>(CounterOf(static_cast<char>(c), dna));
  // The longest row sets the size, so the index below stays in range for all rows. In DNA data a
  // 'C' at index 2 is counted at 2 * 6 + 3 = 15.
  FSiteCounts.assign(static_cast<size_t>(GetMaxNoOfSites()) * width, 0);
  for (const auto& seq : FSeqList.Items()) {
    const std::string& t = seq->GetSeqData();
    for (size_t s = 0; s < t.size(); ++s) {
      const int8_t k = counter[static_cast<uint8_t>(t[s])];
      if (k > 0) ++FSiteCounts[s * width + static_cast<size_t>(k)];
    }
  }
  FCountsGeneration = FEditGeneration;
  // The data type is stored with the counts because it fixes their width; IsConsensusBase rejects
  // counts made for the other type.
  FCountsDNA = dna;
}

// Index counts sites from 0, unlike MarkedSite. Missing counts, an index past them or an empty
// grid give false, and the last test also prevents a division by zero.
bool TAlignGrid::IsConsensusBase(char Ch, int32_t Index) const {
  const size_t width = CountsWidth(GetIsDNA());
  if (Index < 0 || FCountsDNA != GetIsDNA() || static_cast<size_t>(Index) >= FSiteCounts.size() / width || Empty())
    return false;
  const int32_t k = CounterOf(Ch, GetIsDNA());
  const int32_t count = k > 0 ? FSiteCounts[static_cast<size_t>(Index) * width + static_cast<size_t>(k)] : 0;
  // The share is taken of all rows, including those with a gap or no character at this site. 7 of
  // 8 rows are 87.5 and round to 88, while 5 of 8 are 62.5 and round to 62.
  const double percent = std::nearbyint(100.0 * count / GetNoOfSeqs());  // halves to even
  return percent >= ConservedLevel;
}

}  // namespace zova
