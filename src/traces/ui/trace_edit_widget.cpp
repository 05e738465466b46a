/*
 * Connects Qt's paint, mouse, key and scroll events to FState, which holds the read, selection and
 * cursor. Input handlers turn viewport pixels into unscrolled ones by adding HorzPosition() and
 * then call setters on FState. Its OnMoved and OnChange callbacks repaint the view and emit the
 * widget's signals. DrawPicture does the painting for both the screen and DrawTraceData. The
 * horizontal bar counts in steps of TraceScrollUnit, so UpdateScrollRange must follow whatever
 * alters the data, the horizontal scale or the viewport width.
 */
#include "traces/ui/trace_edit_widget.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace zova {
namespace {

// Channels 0 to 3 must keep the colours of ChannelColors, so that a letter matches its curve. A
// letter that belongs to none of the four gets dark red.
QColor LetterColor(char Base) {
  switch (TTraceData::ChannelOf(Base)) {
    case 0: return {0, 128, 0};
    case 1: return {0, 0, 255};
    case 2: return Qt::black;
    case 3: return {255, 0, 0};
    default: return {128, 0, 0};
  }
}

const QColor ChannelColors[4] = {{0, 128, 0}, {0, 0, 255}, Qt::black, {255, 0, 0}};

}  // namespace

TTraceEdit::TTraceEdit(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setObjectName("TraceEdit");
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(true);
  QPalette Pal = viewport()->palette();
  Pal.setColor(QPalette::Base, Qt::white);
  viewport()->setPalette(Pal);
  // DragSelectionTo takes this callback out for a moment and puts it back, so code that replaces
  // it must not assume it is set during a drag.
  FState.OnMoved = [this] {
    viewport()->update();
    emit Moved();
  };
  FState.OnChange = [this] {
    // An edit can change the number of bases, and with it the scroll unit, so the range is renewed
    // before the repaint.
    UpdateScrollRange();
    viewport()->update();
    emit Changed();
  };
  UpdateScrollRange();
}

void TTraceEdit::SetData(std::unique_ptr<TTraceData> Data) {
  FState.SetData(std::move(Data));
  // Back to the start before the new range is set; otherwise the old bar value, counted in the old
  // read's units, would carry over to the new read.
  horizontalScrollBar()->setValue(0);
  UpdateScrollRange();
  viewport()->update();
}

// The bar's value survives if it fits the new range. The scroll unit depends on the data alone, so
// the left edge keeps its unscrolled pixel, not its base.
void TTraceEdit::SetHorzScale(double X) {
  FState.SetHorzScale(X);
  UpdateScrollRange();
  viewport()->update();
}

void TTraceEdit::SetVertScale(double X) {
  FState.SetVertScale(X);
  viewport()->update();
}

void TTraceEdit::SetLineWidth(int32_t W) {
  if (W == FLineWidth) return;
  FLineWidth = W;
  viewport()->update();
}

void TTraceEdit::SetMaskColor(QColor C) {
  FMaskColor = C;
  viewport()->update();
}

int32_t TTraceEdit::RowHeight() const { return QFontMetrics(font()).height(); }

int32_t TTraceEdit::TraceHeight() const { return viewport()->height(); }

// The bar holds units, not pixels: with a unit of 12, a bar value of 5 means pixel 60.
int32_t TTraceEdit::HorzPosition() const {
  const TTraceData* D = FState.Data();
  return D ? horizontalScrollBar()->value() * TraceScrollUnit(*D) : 0;
}

void TTraceEdit::SetHorzPosition(int32_t X) {
  const TTraceData* D = FState.Data();
  if (!D || X == HorzPosition()) return;
  const int32_t Max = TraceMaxScroll(*D, FState.HorzScale(), viewport()->width());
  // The division rounds down to a whole unit: with a unit of 12, X = 100 gives bar value 8, and
  // HorzPosition() then returns 96.
  horizontalScrollBar()->setValue(std::clamp(X, 0, Max) / TraceScrollUnit(*D));
}

void TTraceEdit::UpdateScrollRange() {
  const TTraceData* D = FState.Data();
  if (!D || D->NoOfBases == 0) {
    horizontalScrollBar()->setRange(0, 0);
    return;
  }
  const int32_t Unit = TraceScrollUnit(*D);
  const int32_t Max = TraceMaxScroll(*D, FState.HorzScale(), viewport()->width());
  horizontalScrollBar()->setRange(0, Max / Unit);
  horizontalScrollBar()->setSingleStep(1);
  // A window narrower than one unit would give a page step of 0, hence the minimum of 1.
  horizontalScrollBar()->setPageStep(std::max(viewport()->width() / Unit, 1));
}

// Nothing is shifted on the viewport: paintEvent reads the position from the bar, so a full
// repaint is enough.
void TTraceEdit::scrollContentsBy(int, int) { viewport()->update(); }

void TTraceEdit::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  UpdateScrollRange();
}

// Left and Right are unscrolled; Shift is subtracted to get the painter's x. To put unscrolled 500
// at 20, DrawTraceData passes a Shift of 480. Marks adds the selection, cursor, hover line and
// drag band, which belong to the screen only.
void TTraceEdit::DrawPicture(QPainter& P, int32_t Left, int32_t Right, int32_t Shift, int32_t Dy, bool Marks) const {
  const TTraceData* D = FState.Data();
  if (!D || D->NoOfBases == 0 || D->Width == 0) return;
  const double Scale = FState.HorzScale();
  const int32_t H = RowHeight(), Height = TraceHeight(), Top = TopMargin();
  const int32_t LastX = static_cast<int32_t>((D->Width - 1) * Scale);
  const auto X = [&](int32_t Unscrolled) { return Unscrolled - Shift; };
  P.setFont(font());

  // Masked ends, shaded over the whole height.
  if (D->LeftMask >= 1) {
    // LeftMask counts the masked bases, so the shading ends midway between the last masked and the
    // first unmasked one. With LeftMask 3 and bases 2 and 3 (from zero) at 40 and 52, it ends at
    // 46. QRect includes its bottom right corner, hence the -1.
    const int32_t End = D->LeftMask < D->NoOfBases ? (FState.BaseX(D->LeftMask - 1) + FState.BaseX(D->LeftMask)) / 2 : LastX;
    P.fillRect(QRect(QPoint(X(std::max(0, Left)), Dy), QPoint(X(std::min(End, Right)) - 1, Dy + Height - 1)), FMaskColor);
  }
  // RightMask is the number, counted from one, of the first masked base; NoOfBases + 1 means no
  // mask. With RightMask 10, the border lies midway between indexes 8 and 9.
  if (D->NoOfBases >= D->RightMask) {
    const int32_t Begin =
        D->RightMask >= 2 ? (FState.BaseX(D->RightMask - 2) + FState.BaseX(D->RightMask - 1)) / 2 : 0;
    P.fillRect(QRect(QPoint(X(std::max(Begin, Left)), Dy), QPoint(X(std::min(LastX, Right)), Dy + Height - 1)),
               FMaskColor);
  }

  // The traces: only the samples in view.
  const int32_t First = std::max(static_cast<int32_t>(std::floor(Left / Scale)) - 1, 0);
  // One sample more on each side lets the curves run through the edges of the view. At scale 2,
  // Left 100 and Right 300 give samples 49 to 151.
  const int32_t Last = std::min(static_cast<int32_t>(std::ceil(Right / Scale)) + 1, D->Width - 1);
  for (int Ch = 0; Ch < 4; ++Ch) {
    P.setPen(QPen(ChannelColors[Ch], FLineWidth));
    const auto& S = D->Traces[Ch];
    QPolygon Line;
    Line.reserve(Last - First + 1);
    for (int32_t I = First; I <= Last; ++I)
      Line << QPoint(X(static_cast<int32_t>(I * Scale)),
                     Dy + TraceSampleY(S[static_cast<size_t>(I)], FState.VertScale(), D->MaxPeak, Height, Top));
    P.drawPolyline(Line);
  }

  // Letters and the numbers of every tenth unmasked base.
  const QFontMetrics Fm(font());
  // Without a selection both bounds are -1, and the test below then holds for no base.
  const int32_t SelFirst = Marks ? FState.SelStart() : -1;
  const int32_t SelEnd = SelFirst >= 0 ? SelFirst + FState.SelLength() : -1;
  for (int32_t T = 0; T < D->NoOfBases; ++T) {
    const int32_t Bx = FState.BaseX(T);
    // Letters and numbers are centred on their base, so one just outside the view can still reach
    // into it; a row height of slack keeps those.
    if (Bx < Left - H || Bx > Right + H) continue;
    const QString Letter(QChar(D->Bases[static_cast<size_t>(T)]));
    const int32_t W = Fm.horizontalAdvance(Letter);
    const QRect Cell(X(Bx) - W / 2, Dy + H, W, H);
    const bool Selected = T >= SelFirst && T < SelEnd;
    const bool Masked = T < D->LeftMask || T >= D->RightMask - 1;
    // The selection colour takes precedence over the mask colour.
    P.fillRect(Cell, Selected ? QColor(0, 0, 128) : Masked ? FMaskColor : QColor(Qt::white));
    P.setPen(Selected ? QColor(Qt::white) : LetterColor(D->Bases[static_cast<size_t>(T)]));
    P.drawText(Cell, Qt::AlignCenter, Letter);
    if (const int32_t N = TraceBaseNumber(*D, T); N > 0) {
      const QString Num = QString::number(N);
      const int32_t Nw = Fm.horizontalAdvance(Num);
      P.setPen(Qt::black);
      P.drawText(QRect(X(Bx) - Nw / 2, Dy, Nw, H), Qt::AlignCenter, Num);
    }
  }
  P.setPen(QPen(Qt::black, FLineWidth));
  P.drawLine(X(Left), Dy + Height - 1, X(Right), Dy + Height - 1);

  if (!Marks) return;
  // The cursor is a line in the letter row, shown only while nothing is selected.
  if (SelFirst < 0 && FState.Cursor() >= 0) {
    P.setPen(QPen(Qt::black, 1));
    P.drawLine(X(FState.Cursor()), Dy + H, X(FState.Cursor()), Dy + 2 * H);
  }
  // The hover line appears only with the pointer in the letter row. It starts two and a half rows
  // down, where TopMargin() ends. FPointer starts at y = -1, so no line shows before the first
  // mouse move.
  if (FPointer.y() >= H && FPointer.y() < 2 * H) {
    P.setPen(QPen(QColor(128, 128, 128), 1));
    P.drawLine(X(FPointer.x()), Dy + 5 * H / 2, X(FPointer.x()), Dy + Height - 1);
  }
  if (FBandDrag) {
    P.setPen(QPen(Qt::black, 1, Qt::DotLine));
    P.drawRect(QRect(QPoint(X(FDragStart.x()), FDragStart.y()), QPoint(X(FDragEnd.x()), FDragEnd.y())).normalized());
  }
}

void TTraceEdit::DrawTraceData(QPainter& P, int32_t Left, int32_t Right, int32_t Dx, int32_t Dy) const {
  const TTraceData* D = FState.Data();
  if (!D || Right < 0 || Left >= static_cast<int32_t>((D->Width - 1) * FState.HorzScale())) return;
  P.save();
  // DrawPicture reaches past Left and Right with its extra samples and edge letters; the clip cuts
  // these off.
  P.setClipRect(QRect(Dx, Dy, Right - Left + 1, TraceHeight()));
  DrawPicture(P, Left, Right, Left - Dx, Dy, false);
  P.restore();
}

void TTraceEdit::paintEvent(QPaintEvent*) {
  QPainter P(viewport());
  const int32_t Left = HorzPosition();
  DrawPicture(P, Left, Left + viewport()->width(), Left, 0, true);
}

// A press outside the letter row clears selection and cursor and starts a band. A left press
// within it selects a base, places the cursor or, with Shift, extends the selection.
void TTraceEdit::mousePressEvent(QMouseEvent* Event) {
  if (!FState.Data()) return QAbstractScrollArea::mousePressEvent(Event);
  const int32_t H = RowHeight();
  const int32_t X = static_cast<int32_t>(Event->position().x()) + HorzPosition();
  const int32_t Y = static_cast<int32_t>(Event->position().y());
  if (Y < H || Y >= 2 * H) {
    FState.SetSelLength(1);
    FState.SetSelStart(-1);
    FState.SetCursor(-1);
    FBandDrag = true;
    FDragStart = FDragEnd = QPoint(X, Y);
  } else if (Event->button() == Qt::LeftButton) {
    // A click hits a base when it lies within half the width of a G from its centre.
    const int32_t Hw = QFontMetrics(font()).horizontalAdvance('G') / 2;
    const TTraceData& D = *FState.Data();
    const auto Near = [&](int32_t T) { return std::abs(FState.BaseX(T) - X) <= Hw; };
    // With bases 5 to 8 selected, a Shift click on 10 gives length 6 (5 to 10), on 6 length 2 (5
    // to 6), and on 2 length 7 (2 to 8): up to the start, the old end stays.
    if ((Event->modifiers() & Qt::ShiftModifier) && FState.HasSelection()) {
      for (int32_t T = 0; T < D.NoOfBases; ++T) {
        if (!Near(T)) continue;
        const int32_t Start = FState.SelStart(), End = Start + FState.SelLength() - 1;
        if (T > Start) {
          FState.SetSelLength(T - Start + 1);
        } else {
          // The length drops to 1 before the start moves, so the new start is never paired with
          // the old length.
          FState.SetSelLength(1);
          FState.SetSelStart(T);
          FState.SetSelLength(End - T + 1);
        }
        break;
      }
    } else {
      FState.SetSelLength(1);
      // Relies on BaseX rising with T: the first base right of X, with no hit before it, means the
      // click fell in a gap, and the cursor goes there.
      for (int32_t T = 0; T < D.NoOfBases; ++T) {
        if (Near(T)) {
          FState.SetCursor(-1);
          FState.SetSelStart(T);
          FSelectionDrag = true;
          FAnchor = T;
          break;
        }
        if (X < FState.BaseX(T)) {
          FState.SetSelStart(-1);
          FState.SetCursor(X);
          break;
        }
      }
    }
  }
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  viewport()->update();
}

// The anchor stays selected whichever way the drag goes. With bases at 10, 22, 34 and 46 and the
// anchor at 22, X = 40 selects 22 and 34, and X = 5 selects 10 and 22.
void TTraceEdit::DragSelectionTo(int32_t X) {
  const TTraceData& D = *FState.Data();
  int32_t From = FAnchor, To = FAnchor;
  if (X >= FState.BaseX(FAnchor)) {
    while (To + 1 < D.NoOfBases && FState.BaseX(To + 1) < X) ++To;
  } else {
    From = 0;
    while (From < FAnchor && FState.BaseX(From) <= X) ++From;
  }
  // Quietly: no Moved while the drag runs.
  const auto Moved = std::move(FState.OnMoved);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  // mouseReleaseEvent emits Moved once when the drag is over.
  FState.OnMoved = nullptr;
  FState.SetSelLength(1);
  FState.SetSelStart(From);
  FState.SetSelLength(To - From + 1);
  FState.OnMoved = Moved;
}

void TTraceEdit::mouseMoveEvent(QMouseEvent* Event) {
  if (!FState.Data()) return QAbstractScrollArea::mouseMoveEvent(Event);
  const int32_t H = RowHeight();
  // While a button is held, Qt also reports moves outside the viewport. Clamping stops the drag at
  // the visible edge.
  const int32_t Px = std::clamp(static_cast<int32_t>(Event->position().x()), 0, viewport()->width());
  const int32_t Py = std::clamp(static_cast<int32_t>(Event->position().y()), 0, viewport()->height());
  viewport()->setCursor(Py >= H && Py < 2 * H ? Qt::IBeamCursor : Qt::ArrowCursor);
  const int32_t X = Px + HorzPosition();
  if (FSelectionDrag && (Event->buttons() & Qt::LeftButton)) DragSelectionTo(X);
  FPointer = QPoint(X, Py);
  if (FBandDrag) FDragEnd = FPointer;
  viewport()->update();
}

void TTraceEdit::mouseReleaseEvent(QMouseEvent* Event) {
  if (FBandDrag && FState.Data()) {
    const int32_t H = RowHeight();
    const QRect Band = QRect(FDragStart, FDragEnd).normalized();
    // A band selects only if its vertical span touches the letter row. With H = 16 that row is y
    // 16 to 31: a drag from y 100 up to 20 selects, one up to 60 does not.
    if (Band.top() < 2 * H && Band.bottom() >= H) {
      const int32_t Start = FState.PosToSite(Band.left());
      const int32_t Length = FState.PosToSite(Band.right()) - Start;
      FState.SetSelLength(1);
      FState.SetSelStart(Start);
      FState.SetSelLength(std::max(Length, 1));
    }
  }
  if (FSelectionDrag) emit Moved();
  FBandDrag = FSelectionDrag = false;
  viewport()->update();
  QAbstractScrollArea::mouseReleaseEvent(Event);
}

// Refusing the focus change keeps Tab from leaving the control; the key then reaches
// keyPressEvent, where it counts as Other.
bool TTraceEdit::focusNextPrevChild(bool) { return false; }

void TTraceEdit::keyPressEvent(QKeyEvent* Event) {
  const Qt::KeyboardModifiers M = Event->modifiers();
  const TTraceKeyModifiers Mods{(M & Qt::ShiftModifier) != 0, (M & Qt::ControlModifier) != 0,
                                (M & Qt::AltModifier) != 0};
  TTraceKey Key = TTraceKey::Other;
  char Letter = 0;
  switch (Event->key()) {
    case Qt::Key_Left: Key = TTraceKey::Left; break;
    case Qt::Key_Right: Key = TTraceKey::Right; break;
    case Qt::Key_Delete: Key = TTraceKey::Delete; break;
    default:
      // Qt's codes for A to Z are contiguous and the same with or without Shift, so Letter is
      // always upper case and Shift travels in Mods.
      if (Event->key() >= Qt::Key_A && Event->key() <= Qt::Key_Z) {
        Key = TTraceKey::Letter;
        Letter = static_cast<char>('A' + (Event->key() - Qt::Key_A));
      }
  }
  if (Key == TTraceKey::Other) return QAbstractScrollArea::keyPressEvent(Event);
  FState.KeyDown(Key, Letter, Mods);
  viewport()->update();
}

}  // namespace zova
