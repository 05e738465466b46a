/*
 * Moves rows and view state between a TAlignGrid and files. Exports go through GridExportRows, so
 * each format writer gets the same rows and flags. Loading and inserting FASTA parse into a
 * separate list first and touch the grid's rows only when that list holds something. Inserting
 * picks a reader by the detected kind and repaints once at the end. Sessions make a round trip:
 * GridSessionState collects the fields that ApplySessionToGrid later puts back.
 */
#include "alignment/alignment_file_grid.h"

#include <fstream>

#include "alignment/align_grid.h"
#include "alignment/alignment_format_import.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// Opened in binary so that line ends are handled here alike on each platform: "A\r\nB" gives "A"
// and "B". One trailing carriage return is cut per line, and an empty file gives no lines.
TLines ReadLines(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError("Cannot open the file \"" + FileName + "\"");
  TLines lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

bool InsertRow(TAlignGrid& Grid, const TImportedRow& Row) {
  auto seq = std::make_unique<TSequence>();
  seq->SeqName = Row.Name;
  seq->RawData = Row.Text;
  Grid.InsertSequence(std::move(seq));
  return true;
}

// The question comes before the file is read, and only for a grid that already holds rows of
// non-DNA data. A trace without a row still answers true; false means the user declined.
bool InsertTrace(TAlignGrid& Grid, const std::string& FileName, TInsertFileKind Kind) {
  if (!Grid.GetIsDNA() && !Grid.Empty() && !ConfirmTraceIntoProteinData()) return false;
  const std::string bytes = ReadWholeFile(FileName);
  const auto row =
      Kind == TInsertFileKind::Abif ? ReadAbifRow(bytes) : ReadScfRow(bytes, RowNameFromFileName(FileName));
  if (row) InsertRow(Grid, *row);
  return true;
}

bool InsertTextFile(TAlignGrid& Grid, const std::string& FileName) {
  try {
    bool empty = false;
    const auto row = ReadTextFileRow(
        FileName, [&](char c) { return Grid.IsAcceptedChar(c); }, [](char) { return AskInvalidCharacterContinue(); },
        empty);
    // No row has two meanings, told apart by the flag the reader set: an empty file answers true,
    // anything else false.
    if (!row) return empty;
    return InsertRow(Grid, *row);
  } catch (const std::exception& E) {
    Dialogs().MessageDlg(std::string("Oh no! An error occurred: ") + UserErrorText(E), TMsgDlgType::mtError, {mbOK}, 0);
    // The error has been shown here, so the caller gets true and does not take it for a refusal.
    return true;
  }
}

bool InsertFastaFile(TAlignGrid& Grid, const std::string& FileName) {
  TSequenceList list;
  if (!Grid.ParseFasta(ReadLines(FileName), list, true) || list.IsEmpty()) return false;
  Grid.InsertSequenceList(list);
  return true;
}

}  // namespace

TAlignExportRows GridExportRows(const TAlignGrid& Grid) {
  TAlignExportRows data = TAlignExportRows::FromList(Grid.SeqList());
  // The flags come from the grid and replace whatever FromList took from the list.
  data.IsProteinCoding = Grid.GetIsProteinCoding();
  data.CodeTableName = Grid.CodeTableName;
  data.ForceAlignment = Grid.ForceAlignment;
  return data;
}

bool SaveGridToFastaFile(const TAlignGrid& Grid, const std::string& FileName) {
  return SaveToFastaFile(FileName, GridExportRows(Grid));
}

bool SaveGridToPaupFile(const TAlignGrid& Grid, const std::string& FileName) {
  return SaveToPaupFile(FileName, GridExportRows(Grid));
}

bool SaveGridToZovaFile(const TAlignGrid& Grid, const std::string& FileName) {
  return SaveToZovaFile(FileName, GridExportRows(Grid));
}

bool LoadGridFromFastaFile(TAlignGrid& Grid, const std::string& FileName) {
  const TLines lines = ReadLines(FileName);
  if (lines.empty()) return false;
  TSequenceList list;
  if (!Grid.ParseFasta(lines, list, false) || list.IsEmpty()) return false;
  // Read before Clear, so the new rows keep the data type the grid had until now, whatever Clear
  // resets.
  list.IsDNA = Grid.GetIsDNA();
  Grid.Clear();
  Grid.InsertSequenceList(list);
  Grid.Initialize();
  return true;
}

bool InsertFileIntoGrid(TAlignGrid& Grid, const std::string& FileName) {
  bool inserted = false;
  switch (const TInsertFileKind kind = DetectInsertFileKind(FileName)) {
    case TInsertFileKind::Abif:
    case TInsertFileKind::Scf:
      inserted = InsertTrace(Grid, FileName, kind);
      break;
    case TInsertFileKind::Fasta:
      inserted = InsertFastaFile(Grid, FileName);
      break;
    case TInsertFileKind::Text:
      inserted = InsertTextFile(Grid, FileName);
      break;
  }
  // True can also mean that no row was added; the repaint is then merely redundant.
  if (inserted) Grid.Invalidate();
  return inserted;
}

TAlignGridSessionState GridSessionState(const TAlignGrid& Grid) {
  TAlignGridSessionState s;
  s.Title = Grid.GetTitle();
  s.IsDNA = Grid.GetIsDNA();
  s.IsProteinCoding = Grid.SeqList().IsProteinCoding;
  s.CodeTableName = Grid.CodeTableName;
  s.CodeTable = Grid.CodeTable;
  s.SearchBox = Grid.SearchBox();
  s.HighlightSearchBox = Grid.HighlightSearchBox;
  s.EditEnabled = Grid.EditEnabled;
  s.AlignEnabled = Grid.AlignEnabled;
  s.ForceAlignment = Grid.ForceAlignment;
  s.ShowColor = Grid.ShowColor;
  s.ShowBGColor = Grid.ShowBGColor;
  s.LeftCol = Grid.LeftCol();
  s.TopRow = Grid.TopRow();
  const TGridRect& sel = Grid.Selection();
  s.SelLeft = sel.Left;
  s.SelRight = sel.Right;
  s.SelTop = sel.Top;
  s.SelBottom = sel.Bottom;
  s.ShowConservedSites = Grid.ShowConservedSites;
  s.ConservedLevel = Grid.ConservedLevel;
  return s;
}

void SaveGridSession(TAlignGrid& Grid, const std::string& FileName, const TAlignGridSessionState& State,
                     const TClustalSessionSettings& ClustalW, const TAlignSessionStopCheck& StopCheck) {
  SaveAlignmentSession(FileName, State, GridExportRows(Grid).Rows, ClustalW, StopCheck);
  // Reached only when the write did not raise, so a failed save leaves the grid's unsaved state
  // standing.
  Grid.MarkSaved();
}

// Rows go in first, because the scroll position and selection set further down refer to them.
void ApplySessionToGrid(TAlignGrid& Grid, TAlignSessionContent& Content) {
  const TAlignGridSessionState& s = Content.Grid;
  // Copied through the grid's name rules: a session from elsewhere may hold
  // names the grid does not allow, or the same name twice.
  if (Content.Sequences && !Content.Sequences->IsEmpty()) Grid.SetSeqData(*Content.Sequences);
  Grid.CodeTableName = s.CodeTableName;
  // A table of any other size is passed over and the grid keeps the one it has.
  if (s.CodeTable.size() == 64) Grid.CodeTable = s.CodeTable;
  Grid.SetSearchBox(s.SearchBox);
  Grid.HighlightSearchBox = s.HighlightSearchBox;
  Grid.EditEnabled = s.EditEnabled;
  Grid.AlignEnabled = s.AlignEnabled;
  Grid.ForceAlignment = s.ForceAlignment;
  Grid.ShowColor = s.ShowColor;
  Grid.ShowBGColor = s.ShowBGColor;
  Grid.SetLeftCol(s.LeftCol);
  Grid.SetTopRow(s.TopRow);
  // The order here is left, top, right, bottom, unlike the left, right, top, bottom order in
  // GridSessionState.
  Grid.SetSelection({s.SelLeft, s.SelTop, s.SelRight, s.SelBottom});
  Grid.ShowConservedSites = s.ShowConservedSites;
  Grid.ConservedLevel = s.ConservedLevel;
  // Comes after the setters, so nothing they change can leave the freshly restored grid counted as
  // unsaved.
  Grid.MarkSaved();
  Grid.Invalidate();
}

}  // namespace zova
