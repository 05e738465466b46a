#pragma once
// The rules of the text editor window that need no window: which commands are
// enabled for the state of the active page, how often the enabling may run,
// what Save suggests as a name, how a Go To Line answer is read, how a text
// file is checked before it is shown, and the messages the window shows.
// Pure functions and constants; thread safe.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zova {

class TStringList;

// ---- Enabling ----

// What the enabling reads of the window and its active page.
struct TEditorPageFacts {
  bool HasPage = false;  // an active page exists
  bool Modified = false;
  bool HasSelection = false;
  bool CanPaste = false;
  bool CanUndo = false;
  bool CanRedo = false;
  bool GutterVisible = true;
};

// The enabled state of the page-dependent commands (and the line-number check mark).
struct TEditorEnabling {
  bool PageControlVisible = false;
  bool Copy = false, Cut = false, Paste = false, Delete = false, SelectAll = false;
  bool Undo = false, Redo = false;
  bool Save = false, SaveAs = false, Print = false, CloseFile = false, CloseButton = false;
  bool Find = false, Replace = false, GoToLine = false;
  bool FormatSequence = false, ReverseComplement = false;
  bool ShowLineNumbers = false, ShowLineNumbersChecked = false, SetFont = false;
};
TEditorEnabling EditorEnabling(const TEditorPageFacts& Facts);

// Close Other Files and Close All Files of the tab menu: more than one page.
inline bool TabMenuCloseManyEnabled(int32_t PageCount) { return PageCount > 1; }

// The enabling runs at most once per half second (typing in a large page
// would otherwise rerun it for every key).
class TActionUpdateThrottle {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds MinInterval{500};
  explicit TActionUpdateThrottle(TClock::time_point Start = TClock::now()) : FLast(Start) {}
  // True (and the time noted) when more than 499 ms passed since the last run.
  bool ShouldRun(TClock::time_point Now = TClock::now());
  void Reset(TClock::time_point Now) { FLast = Now; }

 private:
  TClock::time_point FLast;
};

// ---- Names and answers ----

// Save of a page without a file: the tab caption with ".txt" appended when
// it holds no ".", then without a leading "*".
std::string SuggestedSaveName(const std::string& TabCaption);

// A sheet's caption: the title, after "*" while modified.
inline std::string TabCaption(const std::string& Title, bool Modified) { return Modified ? "*" + Title : Title; }

// The title of a string-list page: Title without its first character when
// Title, trimmed, begins with "*".
std::string StringListTitle(const std::string& Title);

// The answer of the Go To Line box.
struct TGoToLineAnswer {
  enum class TKind { Nothing, Invalid, Line } Kind = TKind::Nothing;
  int32_t Line = 0;     // 1-based, within 1 .. line count, for Line
  std::string Message;  // "Invalid value: <answer>" for Invalid
};
// Blank (also a cancelled box): nothing; not a whole number: invalid; else
// the line clamped to 1 .. LineCount (at least 1).
TGoToLineAnswer ParseGoToLine(const std::string& Answer, int32_t LineCount);

// The caret line (1-based) for OpenFileAndFocus: below 1 the first line,
// above the line count the last.
int32_t ClampCaretLine(int32_t Line, int32_t LineCount);

// ---- Text files ----

// The largest file the editor loads; larger ones are refused at once.
inline constexpr int64_t MaxEditorFileBytes = int64_t(1) << 30;

// The bytes of a text file to show, without a leading UTF-8 byte-order mark.
// Raises EOutOfMemory for files above MaxEditorFileBytes and EFileError for
// files that cannot be read or that hold a zero byte near their start
// (binary data, common/text_input.h).
std::string ReadEditorTextFile(const std::string& FileName);
// Writes Text as it is (line breaks kept); raises EFileError.
void WriteEditorTextFile(const std::string& FileName, std::string_view Text);

// Lines of Text (LF or CR LF breaks; a last line without break counts, a
// final break adds no empty line) and the text of Lines joined by LF.
void SplitEditorLines(std::string_view Text, TStringList& Lines);
std::string JoinEditorLines(const TStringList& Lines);

// ---- Developer console ----

// The line WriteToDevConsole appends: Text alone, or with Numbered the line
// number (LineCount, thousands separated, right-aligned in 8 characters), a
// blank and Text. A lone line feed is appended as it is.
std::string DevConsoleLine(int32_t LineCount, const std::string& Text, bool Numbered);

// ---- Messages ----
inline constexpr char MsgEditorCaption[] = ": Text File Editor and Format Converter";
inline constexpr char MsgFileTooLarge[] =
    "The file you are trying to open is too large for ZOVAs text editor to handle.";
inline constexpr char MsgProblemOpening[] = "There was a problem opening the text file.\n\nDetails: ";
inline constexpr char MsgProblemSaving[] =
    "There was a problem saving the text file.  We suggest that you try saving to a different location, using Save "
    "As.\n\nDetails: ";
inline constexpr char MsgSaveError[] = "Oh no! An error occurred when saving the file: ";
inline constexpr char MsgCloseEditorCheck[] = "Always close Text Editor without warning.";
inline constexpr char MsgConversionComplete[] =
    "File conversion complete.  Please note that a data file may not be in the exact format that ZOVA expects for "
    "importing. Therefore, you must check the converted results carefully on the screen before proceeding further.";
inline constexpr char MsgConversionNotWritten[] =
    "The converted data were not written to a file: the existing file was kept.";
inline constexpr char MsgConversionFailed[] = "Sorry.  The file conversion failed!";
inline constexpr char MsgUnknownImportType[] = "Unknown input file type to import.";

// "Save changes to '<title>'?"
std::string SaveChangesQuestion(const std::string& Title);
// "Error: Conversion failed at line (<n>)", or MsgConversionFailed below 1.
std::string ConversionFailedMessage(int32_t ErrorLine);

}  // namespace zova
