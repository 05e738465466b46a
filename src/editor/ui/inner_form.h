#pragma once
// TInnerForm: one page of the text editor, a borderless widget filling its
// tab that holds the memo (SynMemo1) and the page's file name and title. The
// editor window makes, finds and closes pages; the page loads, saves and
// keeps its text and reports dropped files.
//
// States: untitled (no file), showing a string list (no file, a title given)
// or bound to a file. A page the editor makes starts modified. Open errors
// are raised to the caller; save errors are shown here and leave the page
// modified. User-interface thread only.

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zova {

class TEditorMemo;
class TStringList;

class TInnerForm : public QWidget {
  Q_OBJECT
 public:
  explicit TInnerForm(QWidget* Parent = nullptr);

  // FileName := Name trimmed; Title := its name without folder.
  void SetFileName(const std::string& Name);
  const std::string& FileName() const { return FFileName; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  // Loads a text file (raises EFileError, EOutOfMemory; the page is then
  // unchanged); the page is then unmodified.
  void OpenFile(const std::string& Name);
  // Shows Bytes, read from a file, as the page's unmodified text.
  void LoadFileText(std::string_view Bytes);
  // Writes the text to Name; true on success. A failure is shown as
  // "Oh no! An error occurred when saving the file: ..." and the page stays modified.
  bool SaveFile(const std::string& Name);
  // Saves without asking when the page is modified and its file exists.
  void CloseFile();
  // The question of a page closed while still modified: save to its file,
  // or for a page without a file, ask where to save it. True when the page
  // may go (saved, or the user let the changes go).
  bool FormCloseQuery();

  void SetLines(const TStringList& Lines);
  void AppendStrings(const TStringList& Lines);
  void SetLine(const std::string& Text, int32_t Index);
  std::string GetLine(int32_t Index) const;
  std::unique_ptr<TStringList> GetLines() const;
  bool GetNeedsSaved() const;
  void SetModified(bool Value);

  TEditorMemo* SynMemo1 = nullptr;
  // Called with the dropped files; without it they open in this page.
  std::function<void(const QStringList& Files)> OnFileDrop;

 private:
  void DropFiles(const QStringList& Files);
  std::string FFileName;
  std::string FTitle = "Untitled";
};

}  // namespace zova
