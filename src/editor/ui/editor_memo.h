#pragma once
// TEditorMemo: the editing surface of an editor page, QScintilla set up as
// the page's memo: a gutter of bookmarks, line numbers, changed-line marks
// (modified lines in yellow, saved ones in green), a separator and folding
// marks; grouped undo; drag-and-drop editing of the selection; dropped files
// are handed on instead of pasted. No highlighting.
//
// Text crosses as UTF-8 bytes: positions are byte offsets, as in the engine's
// search. Loading bypasses the undo history (a loaded text is not an edit).
// User-interface thread only.

#include <Qsci/qsciscintilla.h>

#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace zova {

class TEditorMemo : public QsciScintilla {
  Q_OBJECT
 public:
  static constexpr int MarginBookmarks = 0;
  static constexpr int MarginNumbers = 1;
  static constexpr int MarginChanges = 2;
  static constexpr int MarginSeparator = 3;
  static constexpr int MarginFold = 4;
  static constexpr int MarkerBookmark = 0;
  static constexpr int MarkerModifiedLine = 1;
  static constexpr int MarkerSavedLine = 2;

  explicit TEditorMemo(QWidget* Parent = nullptr);

  // The whole text; the view stays valid until the next edit.
  std::string_view TextView() const;
  std::string TextBytes() const { return std::string(TextView()); }
  // Replaces the text without an undo step and without change marks.
  void LoadTextBytes(std::string_view Text);
  std::string SelectedBytes() const;
  size_t SelectionStartByte() const;
  size_t SelectionEndByte() const;
  // Selects [From, To) and shows it.
  void SelectBytes(size_t From, size_t To);
  // Replaces the selection (one undo step).
  void ReplaceSelectionBytes(std::string_view Text);
  // Replaces Length bytes at each of Positions (ascending, non-overlapping)
  // by Text, as one undo step and one edit of the surface (one pass over
  // the text, whatever the number of positions); the lines that took a
  // replacement are marked changed, marks stay with their lines, and
  // textChanged is emitted once.
  void ReplaceRanges(const std::vector<size_t>& Positions, size_t Length, std::string_view Text);
  // Unsaved changes: an edit since the last load or save, or a page marked
  // modified (the surface alone cannot mark an unedited text modified).
  bool Modified() const { return FForcedModified || isModified(); }
  void SetModified(bool Value);
  // Caret to the start of a 1-based line, made visible.
  void GoToLine(int32_t Line);
  bool Overtype() const;

  // Lines changed since load are marked modified; a save marks them saved.
  void MarkLinesSaved();
  // The lines (0-based) carrying a change mark.
  std::vector<int> LinesWithMarker(int Marker) const;

  bool GutterVisible() const { return FGutterVisible; }
  void SetGutterVisible(bool Value);

 signals:
  // Files dropped on the memo (local paths, in drop order).
  void FilesDropped(const QStringList& Files);

 protected:
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  void OnModified(int Position, int Type, int LinesAdded);
  void MarkLineChanged(int Line);
  void UpdateNumberMarginWidth();
  bool FLoading = false;
  bool FForcedModified = false;
  bool FGutterVisible = true;
  int FNumberDigits = 0;
};

}  // namespace zova
