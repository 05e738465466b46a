/*
 * Wraps the Scintilla control through its message interface, with text and positions handled as
 * UTF-8 bytes. Ordinary edits come back through SCN_MODIFIED to OnModified, which widens the
 * number margin and marks the touched lines. LoadTextBytes and ReplaceRanges step round that path,
 * one with FLoading and the other by silencing the events, so each does the needed upkeep itself.
 * Modified state is the surface's own save point combined with FForcedModified. File drags are
 * taken before the base class sees them and leave as FilesDropped.
 */
#include "editor/ui/editor_memo.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPalette>
#include <QUrl>
#include <algorithm>

#include "editor/text_search.h"

namespace zova {

namespace {

// Gives an empty list for null data or data without URLs. Non-local URLs such as web links are
// left out, so a mixed drag yields just its files. Nothing checks that a path exists or whether it
// is a folder.
QStringList LocalFiles(const QMimeData* Data) {
  QStringList files;
  if (!Data || !Data->hasUrls()) return files;
  for (const QUrl& url : Data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

}  // namespace

TEditorMemo::TEditorMemo(QWidget* Parent) : QsciScintilla(Parent) {
  setObjectName(QStringLiteral("SynMemo1"));
  setUtf8(true);
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setPointSize(10);
  setFont(font);
  setCursor(Qt::IBeamCursor);
  // Editing options: auto indent, tabs as spaces, no right margin, nothing special shown.
  setAutoIndent(true);
  setIndentationsUseTabs(false);
  setTabWidth(8);
  setEdgeMode(QsciScintilla::EdgeNone);
  setWhitespaceVisibility(QsciScintilla::WsInvisible);
  setEolVisibility(false);
  setEolMode(QsciScintilla::EolUnix);
  setWrapMode(QsciScintilla::WrapNone);
  // The horizontal scroll bar follows the longest line shown, not a fixed width.
  SendScintilla(SCI_SETSCROLLWIDTH, 1UL);
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);

  // The gutter, in order.
  SendScintilla(SCI_SETMARGINS, 5);
  setMarginType(MarginBookmarks, QsciScintilla::SymbolMargin);
  setMarginWidth(MarginBookmarks, 14);
  setMarginSensitivity(MarginBookmarks, true);
  // Each margin draws just the markers in its mask. Without this one, the change marks would show
  // up among the bookmarks.
  setMarginMarkerMask(MarginBookmarks, 1 << MarkerBookmark);
  markerDefine(QsciScintilla::Circle, MarkerBookmark);
  setMarkerBackgroundColor(QColor(0, 90, 200), MarkerBookmark);

  setMarginType(MarginNumbers, QsciScintilla::NumberMargin);
  setMarginMarkerMask(MarginNumbers, 0);
  setMarginsBackgroundColor(palette().color(QPalette::Button));
  setMarginsForegroundColor(palette().color(QPalette::ButtonText));

  setMarginType(MarginChanges, QsciScintilla::SymbolMargin);
  setMarginWidth(MarginChanges, 4);
  // Markers 1 and 2 give the mask 2 | 4 = 6, which leaves out the bookmark's bit 1.
  setMarginMarkerMask(MarginChanges, (1 << MarkerModifiedLine) | (1 << MarkerSavedLine));
  markerDefine(QsciScintilla::FullRectangle, MarkerModifiedLine);
  markerDefine(QsciScintilla::FullRectangle, MarkerSavedLine);
  // Colour 59900 of the design: red 252, green 233, blue 0.
  setMarkerBackgroundColor(QColor(252, 233, 0), MarkerModifiedLine);
  // Outline and fill share a colour, so the narrow strip looks solid.
  setMarkerForegroundColor(QColor(252, 233, 0), MarkerModifiedLine);
  setMarkerBackgroundColor(QColor(0, 160, 0), MarkerSavedLine);
  setMarkerForegroundColor(QColor(0, 160, 0), MarkerSavedLine);

  setMarginType(MarginSeparator, QsciScintilla::SymbolMarginColor);
  setMarginWidth(MarginSeparator, 2);
  setMarginMarkerMask(MarginSeparator, 0);
  setMarginBackgroundColor(MarginSeparator, QColor(Qt::gray));

  setFolding(QsciScintilla::BoxedTreeFoldStyle, MarginFold);
  UpdateNumberMarginWidth();

  // A click in the bookmark margin toggles the bookmark of that line; clicks in other margins are
  // ignored here.
  connect(this, &QsciScintilla::marginClicked, this, [this](int Margin, int Line, Qt::KeyboardModifiers) {
    if (Margin != MarginBookmarks) return;
    if (markersAtLine(Line) & (1 << MarkerBookmark))
      markerDelete(Line, MarkerBookmark);
    else
      markerAdd(Line, MarkerBookmark);
  });
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int Position, int Type, const char*, int, int LinesAdded, int, int, int, int, int) {
            OnModified(Position, Type, LinesAdded);
          });
}

// Scintilla closes the gap in its buffer to hand out one contiguous pointer, so nothing is copied.
// An empty document gives an empty view.
std::string_view TEditorMemo::TextView() const {
  const long length = SendScintilla(SCI_GETLENGTH);
  const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
  if (!text || length <= 0) return {};
  return std::string_view(text, static_cast<size_t>(length));
}

// Text must not be a view of this memo, because the old text is cleared before Text is read.
// FForcedModified keeps its value, so a caller that wants a clean state also calls
// SetModified(false), as TInnerForm::LoadFileText does.
void TEditorMemo::LoadTextBytes(std::string_view Text) {
  // Keeps OnModified from marking every loaded line as changed.
  FLoading = true;
  SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
  SendScintilla(SCI_CLEARALL);
  if (!Text.empty()) SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(Text.size()), Text.data());
  // Emptying the undo buffer also sets Scintilla's save point, so the loaded text counts as
  // unmodified. Collection is off meanwhile, so the history cannot hold steps that refer to the
  // former text.
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
  markerDeleteAll(MarkerModifiedLine);
  markerDeleteAll(MarkerSavedLine);
  SendScintilla(SCI_GOTOPOS, 0UL);
  FLoading = false;
  UpdateNumberMarginWidth();
}

std::string TEditorMemo::SelectedBytes() const {
  const size_t from = SelectionStartByte(), to = SelectionEndByte();
  const std::string_view text = TextView();
  // An empty selection gives an empty string, and the size check keeps substr inside the text.
  if (from >= to || to > text.size()) return {};
  return std::string(text.substr(from, to - from));
}

size_t TEditorMemo::SelectionStartByte() const { return static_cast<size_t>(SendScintilla(SCI_GETSELECTIONSTART)); }
size_t TEditorMemo::SelectionEndByte() const { return static_cast<size_t>(SendScintilla(SCI_GETSELECTIONEND)); }

void TEditorMemo::SelectBytes(size_t From, size_t To) {
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(From), static_cast<long>(To));
  SendScintilla(SCI_SCROLLCARET);
}

void TEditorMemo::ReplaceSelectionBytes(std::string_view Text) {
  // The copy also lets Text be a view of the memo's own buffer, which the edit would change.
  const std::string copy(Text);  // Scintilla reads a terminated string
  SendScintilla(SCI_REPLACESEL, 0UL, copy.c_str());
}

// Works in four stages: lift the markers off the affected lines, replace from last to first, put
// the markers back on their new lines, then mark the changed lines. Text must not point into the
// memo's buffer, since it is read again for each match while the buffer changes.
void TEditorMemo::ReplaceRanges(const std::vector<size_t>& Positions, size_t Length, std::string_view Text) {
  if (Positions.empty()) return;
  const size_t from = Positions.front();
  const size_t to = Positions.back() + Length;
  const std::string_view old = TextView();
  // The surface merges the marks of the lines inside a replaced span and
  // moves them about: take them off first and put them back where their
  // lines went.
  const auto lineBreaks = [](std::string_view S) { return static_cast<long>(std::count(S.begin(), S.end(), '\n')); };
  // Line breaks are counted in the first match alone, so all the ranges must hold the same number
  // of them. Replacing a line break by a space gives 0 - 1 = -1 line per match.
  const long linesPerHit = lineBreaks(Text) - lineBreaks(old.substr(from, Length));
  // The markers of one line as they stood before the edits. Start is the old byte position of the
  // line and is later compared with the old match positions, so it has to be read before the text
  // changes.
  struct TMark {
    long Line;
    size_t Start;
    int Mask;
  };
  std::vector<TMark> marks;
  const long firstLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(from));
  const long lastLine = SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(to));
  // The mask -1 finds a line with any marker, so bookmarks are carried along with the change
  // marks.
  for (long line = SendScintilla(SCI_MARKERNEXT, static_cast<unsigned long>(firstLine), -1L);
       line >= 0 && line <= lastLine; line = SendScintilla(SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), -1L))
    marks.push_back({line, static_cast<size_t>(SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))),
                     static_cast<int>(SendScintilla(SCI_MARKERGET, static_cast<unsigned long>(line)))});
  for (const TMark& m : marks) SendScintilla(SCI_MARKERDELETE, static_cast<unsigned long>(m.Line), -1L);
  // Unheard: the surface's listeners do work in proportion to the position
  // of every edit they hear of (character offsets for accessibility), which
  // made one heard edit per match take minutes; the edits' effects follow
  // below. One small edit per match, last first so that no position moves:
  // the text is moved once as the edits walk to its start, where replacing
  // the whole span copied it several times (undo record, buffer, both ways).
  const long eventMask = SendScintilla(SCI_GETMODEVENTMASK);
  // With no events raised, OnModified does not run for these edits either.
  SendScintilla(SCI_SETMODEVENTMASK, 0UL);
  SendScintilla(SCI_BEGINUNDOACTION);
  for (auto hit = Positions.rbegin(); hit != Positions.rend(); ++hit) {
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(*hit), static_cast<long>(*hit + Length));
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(Text.size()), Text.data());
  }
  SendScintilla(SCI_ENDUNDOACTION);
  // The former mask must come back before returning, or later typing would no longer reach
  // OnModified.
  SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask));
  UpdateNumberMarginWidth();
  for (const TMark& m : marks) {
    // Each replacement that ended before the line moved it by linesPerHit lines.
    const auto before = std::upper_bound(Positions.begin(), Positions.end(), m.Start,
                                         [Length](size_t Start, size_t Hit) { return Start < Hit + Length; }) -
                        Positions.begin();
    // The count covers matches whose old end is at or before the old line start. With Length 3 and
    // matches at 2 and 10, a line starting at 5 has one match before it (2 + 3 <= 5), and with
    // linesPerHit 1 it moves down one line.
    const long line = m.Line == firstLine ? firstLine : m.Line + linesPerHit * static_cast<long>(before);
    // When lines are joined, several old lines can land on the same new one. The sets are added,
    // so their markers unite there, and the clamp keeps a mark from rising above the first
    // affected line.
    SendScintilla(SCI_MARKERADDSET, static_cast<unsigned long>(std::max(line, firstLine)), static_cast<long>(m.Mask));
  }
  // Only the lines that took a replacement are changed lines.
  const size_t shift = Text.size() - Length;  // modulo arithmetic also for shorter replacements
  int lastMarked = -1;
  for (size_t k = 0; k < Positions.size(); ++k) {
    // Match k has been moved by the k replacements before it. With Length 3 and a Text of 5 bytes,
    // shift is 2 and a second match at 10 now starts at 12. With a Text of 1 byte, shift wraps
    // round to stand for -2 and the sum comes to 8.
    const size_t at = Positions[k] + k * shift;
    const int first = static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(at)));
    const int last =
        static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(at + Text.size())));
    for (int line = std::max(first, lastMarked + 1); line <= last; ++line) MarkLineChanged(line);
    lastMarked = std::max(lastMarked, last);
  }
  // The silenced edits sent no change signal of their own, so listeners get this single one.
  emit textChanged();
}

// A forced flag holds until SetModified(false), even if undo returns to the save point. The signal
// is sent here because a change of FForcedModified alone would go unnoticed by the surface.
void TEditorMemo::SetModified(bool Value) {
  FForcedModified = Value;
  if (!Value) setModified(false);
  emit modificationChanged(Modified());
}

void TEditorMemo::GoToLine(int32_t Line) {
  // Zero and negative numbers go to the first line; 5 becomes index 4.
  const int line = std::max(Line, 1) - 1;
  setCursorPosition(line, 0);
  // Unfolds the line if it lies inside a collapsed fold.
  ensureLineVisible(line);
}

bool TEditorMemo::Overtype() const { return SendScintilla(SCI_GETOVERTYPE) != 0; }

void TEditorMemo::OnModified(int Position, int Type, int LinesAdded) {
  // Scintilla reports marker and style changes through the same notification. Letting only text
  // changes pass keeps the markers set below from leading back into MarkLineChanged.
  if (!(Type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))) return;
  UpdateNumberMarginWidth();
  if (FLoading) return;
  const int first = static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Position)));
  const int last = first + std::max(LinesAdded, 0);
  for (int line = first; line <= last && line < lines(); ++line) MarkLineChanged(line);
}

void TEditorMemo::MarkLineChanged(int Line) {
  markerDelete(Line, MarkerSavedLine);
  // Scintilla would store a second copy of the same marker on the line, and markerDelete takes
  // away one copy at a time. The test avoids building up copies.
  if (!(markersAtLine(Line) & (1 << MarkerModifiedLine))) markerAdd(Line, MarkerModifiedLine);
}

// The result is in ascending order. Each search resumes one line below the last hit, as it would
// otherwise find that line again, and a negative answer ends it.
std::vector<int> TEditorMemo::LinesWithMarker(int Marker) const {
  std::vector<int> found;
  long line = SendScintilla(SCI_MARKERNEXT, 0UL, static_cast<long>(1 << Marker));
  while (line >= 0) {
    found.push_back(static_cast<int>(line));
    line = SendScintilla(SCI_MARKERNEXT, static_cast<unsigned long>(line + 1), static_cast<long>(1 << Marker));
  }
  return found;
}

void TEditorMemo::MarkLinesSaved() {
  // The lines are collected before any marker changes, so the search is not disturbed by the
  // removals.
  for (int line : LinesWithMarker(MarkerModifiedLine)) {
    markerDelete(line, MarkerModifiedLine);
    markerAdd(line, MarkerSavedLine);
  }
}

void TEditorMemo::UpdateNumberMarginWidth() {
  // At least two digits; grows with the line count.
  int digits = 2;
  // 99 lines stay at 2 digits, 100 lines make 3 and 1000 lines make 4.
  for (int n = lines(); n >= 100; n /= 10) ++digits;
  if (digits == FNumberDigits) return;
  FNumberDigits = digits;
  // The width is measured from a string of nines with one more character than needed, as spare
  // room. While the gutter is hidden only FNumberDigits is updated, and SetGutterVisible uses it
  // when the gutter returns.
  if (FGutterVisible) setMarginWidth(MarginNumbers, QString(digits + 1, QLatin1Char('9')));
}

void TEditorMemo::SetGutterVisible(bool Value) {
  FGutterVisible = Value;
  setMarginWidth(MarginBookmarks, Value ? 14 : 0);
  if (Value)
    setMarginWidth(MarginNumbers, QString(FNumberDigits + 1, QLatin1Char('9')));
  else
    setMarginWidth(MarginNumbers, 0);
  setMarginWidth(MarginChanges, Value ? 4 : 0);
  setMarginWidth(MarginSeparator, Value ? 2 : 0);
  setFolding(Value ? QsciScintilla::BoxedTreeFoldStyle : QsciScintilla::NoFoldStyle, MarginFold);
}

// Enter, move and drop apply the same test, so a drag shown as accepted is also the one that
// dropEvent hands on. Anything without a local file keeps the base class's behaviour.
void TEditorMemo::dragEnterEvent(QDragEnterEvent* Event) {
  if (!LocalFiles(Event->mimeData()).isEmpty()) {
    Event->acceptProposedAction();
    return;
  }
  QsciScintilla::dragEnterEvent(Event);
}

void TEditorMemo::dragMoveEvent(QDragMoveEvent* Event) {
  if (!LocalFiles(Event->mimeData()).isEmpty()) {
    Event->acceptProposedAction();
    return;
  }
  QsciScintilla::dragMoveEvent(Event);
}

void TEditorMemo::dropEvent(QDropEvent* Event) {
  const QStringList files = LocalFiles(Event->mimeData());
  if (!files.isEmpty()) {
    Event->acceptProposedAction();
    emit FilesDropped(files);
    return;
  }
  QsciScintilla::dropEvent(Event);
}

}  // namespace zova
