#pragma once
// The alignment grid's file operations, over its edit model TAlignGrid:
// writing its rows in the three export formats, reading a FASTA file in
// place of its rows, inserting a file of any kind as new rows (the kind told
// by content), and saving and restoring it as an alignment session. The
// window calls these and shows what they raise.
//
// A saved session marks the grid saved (MarkSaved); an export is a copy in
// another format and leaves that state alone, so the question about unsaved
// work still comes before the rows are replaced or the window closes. Failed
// writes raise and leave the file as it was. Reads change the grid only once
// the file was read completely. Main thread.

#include <string>

#include "alignment/alignment_format_export.h"
#include "alignment/alignment_session.h"

namespace zova {

class TAlignGrid;

// The grid's rows and flags as the writers take them (a view of the rows).
TAlignExportRows GridExportRows(const TAlignGrid& Grid);

// False and no file when the grid has no rows; EFileError with the reason.
bool SaveGridToFastaFile(const TAlignGrid& Grid, const std::string& FileName);
bool SaveGridToPaupFile(const TAlignGrid& Grid, const std::string& FileName);
bool SaveGridToZovaFile(const TAlignGrid& Grid, const std::string& FileName);

// FASTA in place of the grid's rows (no character checks); false and the
// grid unchanged when the file holds no record.
bool LoadGridFromFastaFile(TAlignGrid& Grid, const std::string& FileName);
// Inserts the file's rows by its content: an ABIF or SCF trace, FASTA
// (characters checked, the user asked about refused ones) or a plain text
// file with one sequence. False when the user declined; true otherwise,
// also when the file gave no row. Damaged traces raise EZovaError.
bool InsertFileIntoGrid(TAlignGrid& Grid, const std::string& FileName);

// The session state of the grid (its display switches, scroll position and
// selection); the font is the window's and is given by it.
TAlignGridSessionState GridSessionState(const TAlignGrid& Grid);
// Writes the grid and the ClustalW settings as a session and marks the grid
// saved. Raises as SaveAlignmentSession does.
void SaveGridSession(TAlignGrid& Grid, const std::string& FileName, const TAlignGridSessionState& State,
                     const TClustalSessionSettings& ClustalW, const TAlignSessionStopCheck& StopCheck = {});
// Makes a read session the grid's content: its rows (names made valid and
// unique as every load does; none leaves the grid's rows, title and data
// type as they were), then the display state, scroll position and selection.
void ApplySessionToGrid(TAlignGrid& Grid, TAlignSessionContent& Content);

}  // namespace zova
