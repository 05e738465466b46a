/*
 * Decides what the editor window may do and turns user input and file bytes into checked values.
 * Most functions depend only on their arguments; the throttle keeps the time of its last run, and
 * the file functions touch the disk. Loading goes from size check to read, binary check and
 * removal of the byte-order mark, so text reaches the caller only after all of them. Failures
 * there are raised as exceptions, while a bad Go To Line answer is returned as a result.
 */
#include "editor/editor_rules.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/text_input.h"

namespace zova {

TEditorEnabling EditorEnabling(const TEditorPageFacts& Facts) {
  TEditorEnabling e;
  e.PageControlVisible = Facts.HasPage;
  // Without a page the defaults stand, which disable every command.
  if (!Facts.HasPage) return e;
  e.SetFont = e.ShowLineNumbers = true;
  e.ShowLineNumbersChecked = Facts.GutterVisible;
  e.Copy = e.Cut = e.Delete = Facts.HasSelection;
  e.Paste = Facts.CanPaste;
  e.Undo = Facts.CanUndo;
  e.Redo = Facts.CanRedo;
  e.SelectAll = true;
  // Save needs unsaved changes, while Save As is open to any page.
  e.Save = Facts.Modified;
  e.SaveAs = true;
  e.Print = e.CloseFile = e.CloseButton = e.Find = e.Replace = e.GoToLine = true;
  e.FormatSequence = e.ReverseComplement = Facts.HasSelection;
  return e;
}

// A refused call leaves FLast alone, so steady typing cannot put off the next run for ever. After
// a run at 0 ms, calls at 300 and 499 are refused and one at 500 runs. The constructor's start
// time counts as a run.
bool TActionUpdateThrottle::ShouldRun(TClock::time_point Now) {
  if (Now - FLast < MinInterval) return false;
  FLast = Now;
  return true;
}

// "*Untitled" becomes "*Untitled.txt" and then "Untitled.txt"; "*a.b" has a dot and gives "a.b".
std::string SuggestedSaveName(const std::string& TabCaption) {
  std::string name = TabCaption;
  if (name.find('.') == std::string::npos) name += ".txt";
  if (!name.empty() && name[0] == '*') name.erase(0, 1);
  return name;
}

std::string StringListTitle(const std::string& Title) {
  // Cuts up to and including the first star, so blanks before it go too: "  *Data" gives "Data". A
  // second star stays.
  if (!Trim(Title).empty() && Trim(Title)[0] == '*') return Title.substr(Title.find('*') + 1);
  return Title;
}

TGoToLineAnswer ParseGoToLine(const std::string& Answer, int32_t LineCount) {
  TGoToLineAnswer a;
  const std::string text = Trim(Answer);
  if (text.empty()) return a;
  int64_t value = 0;
  if (!TryStrToInt64(text, value)) {
    a.Kind = TGoToLineAnswer::TKind::Invalid;
    a.Message = "Invalid value: " + text;
    return a;
  }
  a.Kind = TGoToLineAnswer::TKind::Line;
  // Read as 64 bits and then limited, so 5000000000 goes to the last line instead of wrapping
  // round or counting as invalid.
  a.Line = ClampCaretLine(value > INT32_MAX   ? INT32_MAX
                          : value < INT32_MIN ? INT32_MIN
                                              : static_cast<int32_t>(value),
                          LineCount);
  return a;
}

int32_t ClampCaretLine(int32_t Line, int32_t LineCount) {
  if (Line > LineCount) Line = LineCount;
  return Line < 1 ? 1 : Line;
}

std::string ReadEditorTextFile(const std::string& FileName) {
  std::error_code ec;
  // On some platforms fopen opens a folder and only the read fails, so folders are caught here. If
  // the test itself fails, it counts as no folder and fopen reports the trouble.
  if (std::filesystem::is_directory(FileName, ec)) throw EFileError(FileName + " is a folder, not a text file");
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(FileName.c_str(), "rb"), &std::fclose);
  if (!f) throw EFileError("Cannot open " + FileName + ": " + std::strerror(errno));
  struct stat st {};
  if (fstat(fileno(f.get()), &st) != 0) throw EFileError("Cannot read " + FileName + ": " + std::strerror(errno));
  // Tested before memory is taken; a file of exactly 1073741824 bytes still passes.
  if (st.st_size > MaxEditorFileBytes) throw EOutOfMemory(MsgFileTooLarge);
  std::string bytes;
  try {
    bytes.resize(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(MsgFileTooLarge);
  }
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
  // A short read without an error, as when the file shrank after fstat, is accepted and the buffer
  // cut to what arrived.
  if (got != bytes.size() && std::ferror(f.get()))
    throw EFileError("Cannot read " + FileName + ": " + std::strerror(errno));
  bytes.resize(got);
  if (const auto zero = FindBinaryByte(bytes)) throw EFileError(BinaryFileMessage(FileName, *zero));
  StripUtf8Bom(bytes);
  return bytes;
}

void WriteEditorTextFile(const std::string& FileName, std::string_view Text) {
  if (Trim(FileName).empty()) throw EFileError("No file name was given");
  SaveFileReplacing(FileName, std::string(Text));
}

// Appends to Lines without clearing it. "a\r\n\nb" gives "a", "" and "b"; empty text adds nothing.
void SplitEditorLines(std::string_view Text, TStringList& Lines) {
  size_t start = 0;
  while (start < Text.size()) {
    size_t brk = Text.find('\n', start);
    const size_t end = brk == std::string_view::npos ? Text.size() : brk;
    size_t len = end - start;
    // The length test keeps an empty line from looking at the character before its start.
    if (len > 0 && Text[end - 1] == '\r') --len;
    Lines.Add(std::string(Text.substr(start, len)));
    if (brk == std::string_view::npos) break;
    start = brk + 1;
  }
}

// The last line gets a break too, so "a" and "b" give "a\nb\n"; CR LF breaks removed by the split
// come back as LF.
std::string JoinEditorLines(const TStringList& Lines) {
  std::string out;
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    out += Lines[i];
    out += '\n';
  }
  return out;
}

std::string DevConsoleLine(int32_t LineCount, const std::string& Text, bool Numbered) {
  if (Text == "\n" || !Numbered) return Text;
  // 8 is a minimum width: a longer number pushes the text right and is not cut.
  return fmt::format("{:>8} {}", FormatFloatN(LineCount, 0), Text);
}

std::string SaveChangesQuestion(const std::string& Title) { return "Save changes to '" + Title + "'?"; }

std::string ConversionFailedMessage(int32_t ErrorLine) {
  if (ErrorLine < 1) return MsgConversionFailed;
  return "Error: Conversion failed at line (" + std::to_string(ErrorLine) + ")";
}

}  // namespace zova
