// The alignment grid's clipboard text: whole rows in the five-line row format,
// FASTA, and plain blocks. The view moves the text to and from the system
// clipboard; questions go through the platform dialogs.

#include <algorithm>

#include "alignment/align_grid.h"
#include "alignment/align_grid_operation.h"
#include "platform/dialogs.h"

namespace zova {
namespace {

// Turns the selected part of the grid into text for the clipboard, and clipboard text back into
// rows or block inserts. PasteText looks at the first piece of the text and sends '#' to the
// five-line reader, '>' to the FASTA reader and the rest to Insert as plain lines. Both readers
// collect their rows in a TSequenceList and hand it to the grid only after parsing, so a cancelled
// question leaves the grid unchanged. CopyText writes the five lines in the order
// InsertSequenceFromClipboard reads them, so the two must change together.
char UpperC(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

// Only C is folded to upper case, so Set must be written in capitals; a lower-case letter in it
// would never match.
bool InCharSet(const char* Set, char C) {
  const char u = UpperC(C);
  for (const char* p = Set; *p; ++p)
    if (*p == u) return true;
  return false;
}

std::string Trim(const std::string& S) {
  size_t a = 0, b = S.size();
  while (a < b && (S[a] == ' ' || S[a] == '\t' || S[a] == '\r')) ++a;
  while (b > a && (S[b - 1] == ' ' || S[b - 1] == '\t' || S[b - 1] == '\r')) --b;
  return S.substr(a, b - a);
}

// Empty lines inside the text are kept, because the five-line format counts lines and an empty
// info line is still a line. A closing line break adds no extra entry: "A\r\n\nB\n" gives "A", ""
// and "B".
TLines SplitLines(const std::string& Text) {
  TLines lines;
  std::string line;
  for (char c : Text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) {
    if (line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Pieces split at commas and white space, a quoted piece kept whole.
TLines SplitPieces(const std::string& Text) {
  TLines pieces;
  std::string piece;
  // The flag any remembers that a quote was opened, so a quoted empty piece counts while a run of
  // separators does not: AC, "" GT gives "AC", "" and "GT".
  bool quoted = false, any = false;
  for (char c : Text) {
    if (quoted) {
      if (c == '"')
        quoted = false;
      else
        piece.push_back(c);
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (any || !piece.empty()) pieces.push_back(piece);
      piece.clear();
      any = false;
    } else {
      piece.push_back(c);
    }
  }
  if (any || !piece.empty()) pieces.push_back(piece);
  return pieces;
}

bool Ignore(const std::string& Msg) {
  return Dialogs().MessageDlg(Msg, TMsgDlgType::mtWarning, {mbIgnore, mbCancel}, 0) == mrIgnore;
}

}  // namespace

std::string TAlignGrid::CopyText() const {
  if (Empty()) return {};
  std::string out;
  auto addLine = [&out](const std::string& Line) {
    if (!out.empty()) out += "\n";
    out += Line;
  };
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  if (SequenceSelected()) {
    for (int32_t r = top; r <= bottom; ++r) {
      const TSequence& seq = *GetSequence(r);
      addLine("#" + seq.SeqName);
      addLine(seq.SeqInfo);
      addLine(seq.UId);
      addLine(GetIsDNA() ? "1" : "0");
      addLine(seq.GetSeqData());
    }
  } else if (BlockSelected()) {
    for (int32_t r = top; r <= bottom; ++r) {
      const std::string& t = RowText(r);
      // Sites count from 1 and substr from 0, so sites 3 to 5 of ACGTAC are substr(2, 3), "GTA". A
      // row that ends before first gives an empty string, since substr throws when its start lies
      // beyond the text.
      addLine(first >= 1 && first <= static_cast<int32_t>(t.size())
                  ? t.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1))
                  : std::string());
    }
  } else {
    const std::string& t = RowText(FRow - FFixedRows);
    const int32_t site = FCol - FFixedCols + 1;
    if (site >= 1 && site <= static_cast<int32_t>(t.size())) out = std::string(1, t[static_cast<size_t>(site - 1)]);
  }
  return out;
}

std::string TAlignGrid::CutText() {
  if (!EditEnabled) return {};
  // The text has to be taken before Delete, which removes it and collapses the selection.
  std::string text = CopyText();
  Delete();
  return text;
}

bool TAlignGrid::CopyEnabled() const {
  if (Empty()) return false;
  if (SequenceSelected()) return true;
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  for (int32_t r = top; r <= bottom; ++r)
    if (GetNoOfSites(r) >= first && first >= 1) return true;
  return false;
}

bool TAlignGrid::DelGapEnabled() const {
  if (Empty() || !AlignEnabled) return false;
  int32_t first = 0, last = 0, top = 0, bottom = 0;
  GetRangeOfSelectedSites(first, last);
  GetRangeOfSelectedSeqs(top, bottom);
  for (int32_t r = top; r <= bottom; ++r) {
    const std::string& t = RowText(r);
    for (int32_t s = std::max(first, 1); s <= last && s <= static_cast<int32_t>(t.size()); ++s)
      if (t[static_cast<size_t>(s - 1)] == '-') return true;
  }
  return false;
}

bool TAlignGrid::PasteEnabled(const std::string& ClipboardText) const {
  if (!EditEnabled || ClipboardText.empty()) return false;
  // Without rows only marked text is accepted, because PasteText ignores plain pieces when there
  // is no row to put them in.
  if (!Empty()) return true;
  return ClipboardText[0] == '#' || ClipboardText[0] == '>';
}

// Lines before the first '>' are skipped and a title without data adds no row. A false result
// means the user cancelled, and List is then empty.
bool TAlignGrid::ParseFasta(const TLines& Lines, TSequenceList& List, bool CheckChars) const {
  bool checking = CheckChars;
  size_t i = 0;
  while (i < Lines.size()) {
    if (Lines[i].empty() || Lines[i][0] != '>') {
      ++i;
      continue;
    }
    const std::string title = Trim(Lines[i].substr(1));
    std::string name = title, info;
    const size_t space = title.find(' ');
    if (space != std::string::npos) {
      name = title.substr(0, space);
      info = Trim(title.substr(space + 1));
    }
    // Done after the split at the first space, so underscores can stand for spaces in a name:
    // ">Homo_sapiens sample 1" gives the name "Homo sapiens" and the info "sample 1".
    std::replace(name.begin(), name.end(), '_', ' ');
    std::string data;
    for (++i; i < Lines.size() && !(Lines[i].size() > 0 && Lines[i][0] == '>'); ++i) data += Trim(Lines[i]);
    data.erase(std::remove(data.begin(), data.end(), ' '), data.end());
    data.erase(std::remove(data.begin(), data.end(), '\t'), data.end());
    if (data.empty()) continue;
    for (size_t k = 0; checking && k < data.size(); ++k) {
      const char c = data[k];
      if (c == '-') continue;
      const bool ok = GetIsDNA() ? InCharSet(NucleotideChars, c) : InCharSet(AminoChars, c);
      if (ok) continue;
      const std::string msg = GetIsDNA() && InCharSet(AminoChars, c)
                                  ? std::string("You may insert protein data in DNA data. Continue?")
                                  : std::string("Invalid character '") + c + "' found. Continue?";
      if (!Ignore(msg)) {
        List.Clear();
        return false;
      }
      // One Ignore covers the rest of the text, later records included.
      checking = false;
    }
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = name;
    if (!info.empty()) seq->SeqInfo = info;
    seq->RawData = data;
    List.Add(std::move(seq));
  }
  return true;
}

void TAlignGrid::InsertSequenceFromClipboard(const std::string& Text) {
  const TLines lines = SplitLines(Text);
  if (lines.size() <= 4) return;
  TSequenceList list;
  bool asked = false;
  // The integer division drops an incomplete last record: 12 lines give two rows and the last two
  // lines are ignored.
  for (size_t r = 0; r < lines.size() / 5; ++r) {
    const size_t k = 5 * r;
    const std::string& type = lines[k + 3];
    if (!asked && ((type == "0" && GetIsDNA()) || (type == "1" && !GetIsDNA()))) {
      asked = true;
      if (!Ignore(type == "0" ? "You are inserting protein data in DNA data. Continue?"
                              : "You are inserting DNA data in protein data. Continue?"))
        return;
    }
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = lines[k];
    seq->SeqInfo = lines[k + 1];
    seq->UId = lines[k + 2];
    seq->RawData = lines[k + 4];
    list.Add(std::move(seq));
  }
  if (Empty()) {
    // A grid without rows takes the data type of what is pasted into it.
    if (lines.size() > 3) SetIsDNA(lines[3] != "0");
    AppendSequenceList(list);
  } else {
    InsertSequenceList(list);
  }
}

void TAlignGrid::InsertFastaSequenceFromClipboard(const std::string& Text) {
  const TLines lines = SplitLines(Text);
  if (lines.empty()) return;
  TSequenceList list;
  // The result can be ignored because a cancel clears the list, so the test below covers both a
  // cancel and text without records.
  ParseFasta(lines, list, true);
  if (!list.IsEmpty()) InsertSequenceList(list);
}

bool TAlignGrid::CheckPastePieces(const TLines& Pieces) const {
  for (const auto& piece : Pieces) {
    // Bad characters are only noted here, so a piece raises one question however many it holds.
    // Accepted pieces are pasted unchanged.
    bool bad = false;
    for (char c : piece)
      if (c != '-' && !(GetIsDNA() ? InCharSet(NucleotideChars, c) : InCharSet(AminoChars, c))) bad = true;
    if (bad && !Ignore("Invalid character found. Continue?")) return false;
  }
  return true;
}

void TAlignGrid::PasteText(const std::string& Text) {
  if (!EditEnabled) return;
  const TLines pieces = SplitPieces(Text);
  if (pieces.empty()) return;
  // The readers get the whole Text, not the pieces, because they depend on its line breaks.
  if (!pieces[0].empty() && pieces[0][0] == '#') return InsertSequenceFromClipboard(Text);
  if (!pieces[0].empty() && pieces[0][0] == '>') return InsertFastaSequenceFromClipboard(Text);
  if (Empty() || !CheckPastePieces(pieces)) return;
  if (SequenceSelected()) {
    if (FSelection.Left == FSelection.Right && FSelection.Top == FSelection.Bottom) Insert(pieces);
    return;
  }
  if (BlockSelected()) {
    // Delete and insert are one operation: one undo step gives the block back.
    TGridOperation op(*this);
    // Delete leaves the selection on the first cell of the block, and Insert takes its starting
    // site and row from there.
    Delete();
    Insert(pieces);
    return;
  }
  Insert(pieces);
}

}  // namespace zova
