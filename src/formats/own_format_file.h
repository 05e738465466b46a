#pragma once
// Reading own-format sequence and distance files (or such text held in
// lines) into the active data set: the own-format readers run behind a
// progress window, the caller's data type and symbols stand in for a missing
// "!Format" statement, and the result is installed, sequences through the
// common installation step, distances here. When the text is faulty the file
// (or the lines) is shown in the text editor at the fault before the error
// is passed on with its message ("%s (in line %d)").

#include <memory>
#include <string>

#include "common/token_codes.h"

namespace zova {

class IReaderProgress;
class IRuntimeProgress;
class TLexDist;
class TLexSeq;
class TStringList;

// The private keyword file of the own-format readers.
inline constexpr char ZKeywordsFileName[] = "Private/Ini/ZKeywords.ini";

// Reads and installs a sequence file; true when the data set was installed,
// false when the installation failed (it has shown why). A parse error is
// raised again after the file was shown at the error (the caret one line
// below the tokenizer's row position, as the editor counts from the top).
bool ReadSequenceFile(const std::string& FileName, bool UseGivenFormat, TSnTokenCode DataType, TSnTokenCode DataFormat,
                      char Missing, char Identical, char Gap, bool CreateExplorers);
// The same for text held in lines, installed under DataFileName as if read
// from a file of that name; a faulty text is shown as "Sequence Data".
bool ReadSequenceFile(const TStringList& Lines, bool UseGivenFormat, TSnTokenCode DataType, TSnTokenCode DataFormat,
                      char Missing, char Identical, char Gap, bool CreateExplorers,
                      const std::string& DataFileName = {});
// Reads and installs a distance file (or lines) as the active distance data;
// its Distance Data Explorer is shown unless ShowExplorer is false (data a
// step of a workflow reads for the next step).
bool ReadDistFile(const std::string& FileName, bool UseGivenFormat, TSnTokenCode DataType, TSnTokenCode DataFormat,
                  bool ShowExplorer = true);
bool ReadDistFile(const TStringList& Lines, bool UseGivenFormat, TSnTokenCode DataType, TSnTokenCode DataFormat);

// Parsers set up with the keyword file, the input and the progress window
// (its gauge and Stop button); owned by the caller.
std::unique_ptr<TLexSeq> InitSeqDataParser(const std::string& FileName, IReaderProgress* Progress);
std::unique_ptr<TLexSeq> InitSeqDataParser(const TStringList& Lines, IReaderProgress* Progress);
std::unique_ptr<TLexDist> InitDistDataParser(const TStringList& Lines, IReaderProgress* Progress);

// Header, caller's format, data and installation.
bool DoReadSequenceFile(TLexSeq& Parser, IReaderProgress* Progress, bool UseGivenFormat, TSnTokenCode DataType,
                        TSnTokenCode DataFormat, char Missing, char Identical, char Gap, bool CreateExplorers);
bool DoReadDistFile(TLexDist& Parser, IReaderProgress* Progress, bool UseGivenFormat, TSnTokenCode DataType,
                    TSnTokenCode DataFormat, bool ShowExplorer = true);

// Installs what a distance reader has read as the active distance data set
// (the active one, if any, is replaced only once the new one is complete).
// On an error the main window's data texts are cleared and the error is
// raised again; nothing half-built stays active.
void ActivateParsedDistanceData(TLexDist& Parser, IRuntimeProgress* Progress, bool ShowExplorer = true);

}  // namespace zova
