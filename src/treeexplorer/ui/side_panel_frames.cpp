// The side panel's section framework and its smaller sections.

#include "treeexplorer/ui/side_panel_frames.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/errors.h"

namespace zova {

namespace {

// Hovering swaps the header between these two sheets, so they should differ in nothing but the
// shade.
constexpr char HeaderStyle[] = "background: rgb(204, 204, 204); color: black;";
constexpr char HeaderHoverStyle[] = "background: rgb(221, 221, 221); color: black;";

// The program ships no pictures for its commands: a button of the panel
// whose action has none gets a small drawn one, the tree styles a sketch of
// their shape and every other command the initials of its row's text, so a
// row is a button and its label, never the command's caption twice.
QIcon TreeStyleGlyph(const QString& Action, int Size) {
  QPixmap pm(Size, Size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), std::max(1.0, Size / 12.0)));
  // The sketch fills a centred square with a margin of 15 percent. At Size 20, m is 3, w is 14 and
  // c is 10, so the strokes run from 3 to 17.
  const double m = Size * 0.15, w = Size - 2 * m, c = Size / 2.0;
  QPainterPath path;
  // The first stroke is a bracket open to the right, the second the stem that meets it from the
  // left at mid height.
  if (Action == "ActionRectangular") {
    path.moveTo(m + w, m);
    path.lineTo(m + w / 2, m);
    path.lineTo(m + w / 2, m + w);
    path.lineTo(m + w, m + w);
    path.moveTo(m, c);
    path.lineTo(m + w / 2, c);
  } else if (Action == "ActionSlanted") {
    path.moveTo(m + w, m);
    path.lineTo(m, c);
    path.lineTo(m + w, m + w);
  } else if (Action == "ActionCurved") {
    path.moveTo(m + w, m);
    path.quadTo(m, m, m, c);
    path.quadTo(m, m + w, m + w, m + w);
  } else if (Action == "ActionRadial") {
    // Five spokes, 72 degrees apart, each w / 2 long.
    for (int k = 0; k < 5; ++k) {
      const double a = k * 2 * 3.14159265358979 / 5;
      path.moveTo(c, c);
      path.lineTo(c + w / 2 * std::cos(a), c + w / 2 * std::sin(a));
    }
  } else {
    // Serves ActionCircular and any name not tested above: a circle with one radius drawn in.
    path.addEllipse(QPointF(c, c), w / 2, w / 2);
    path.moveTo(c, c);
    path.lineTo(c + w / 2, c);
  }
  p.drawPath(path);
  return QIcon(pm);
}

// Takes the first letters of at most two words, without the mnemonic mark: "&Gene Duplications"
// gives "GD". A word that starts with a digit or sign is passed over, so "Swap 2 Nodes" gives
// "SN". Empty parts are skipped by the split, which is what makes word[0] valid.
QIcon InitialsGlyph(const QString& Text, int Size) {
  QString initials;
  for (const QString& word : QString(Text).remove('&').split(QRegularExpression("[\\s/-]+"), Qt::SkipEmptyParts))
    if (initials.size() < 2 && word[0].isLetter()) initials += word[0].toUpper();
  QPixmap pm(Size, Size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(90, 110, 140));
  p.setBrush(QColor(222, 230, 242));
  // The half-pixel inset puts the one-pixel outline on whole pixels and keeps it inside the
  // pixmap.
  p.drawRoundedRect(QRectF(0.5, 0.5, Size - 1, Size - 1), Size / 5.0, Size / 5.0);
  QFont f = p.font();
  // Size 20 gives 9 pixels; Size 12 would give 5 and is raised to 6.
  f.setPixelSize(std::max(6, Size * 9 / 20));
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(30, 50, 90));
  p.drawText(pm.rect(), Qt::AlignCenter, initials);
  return QIcon(pm);
}

void SetUnderline(QLabel* L, bool On) {
  QFont f = L->font();
  f.setUnderline(On);
  L->setFont(f);
}

}  // namespace

// ---- small controls ----

TUpDown::TUpDown(QWidget* Parent, bool Horizontal, int32_t AIncrement) : QWidget(Parent), Increment(AIncrement) {
  // The cast gives both arms of the conditional a common pointer type.
  auto* l = Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  PrevButton = new QToolButton(this);
  NextButton = new QToolButton(this);
  PrevButton->setArrowType(Horizontal ? Qt::LeftArrow : Qt::DownArrow);
  NextButton->setArrowType(Horizontal ? Qt::RightArrow : Qt::UpArrow);
  for (QToolButton* b : {PrevButton, NextButton}) b->setFixedSize(Horizontal ? QSize(18, 18) : QSize(18, 11));
  // Next is the right or the upper arrow, so the vertical pair is added in the opposite order.
  if (Horizontal) {
    l->addWidget(PrevButton);
    l->addWidget(NextButton);
  } else {
    l->addWidget(NextButton);
    l->addWidget(PrevButton);
  }
  // The signal carries only the direction, true for next; Increment is not applied here.
  connect(NextButton, &QToolButton::clicked, this, [this] { emit Clicked(true); });
  connect(PrevButton, &QToolButton::clicked, this, [this] { emit Clicked(false); });
}

// Red sits in the lowest byte and blue in the third: 0xB1A216 becomes red 22, green 162, blue 177,
// or "#16a2b1". Higher bits are ignored.
void ShowColourOnButton(QPushButton* Button, TGraphicsColor C) {
  const QColor q(static_cast<int>(C & 0xFF), static_cast<int>((C >> 8) & 0xFF), static_cast<int>((C >> 16) & 0xFF));
  Button->setStyleSheet(QString("background: %1; min-width: 40px;").arg(q.name()));
}

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. Reordering it changes which style a given index means.
const std::vector<TFPBrushStyle>& FillPatternOrder() {
  static const std::vector<TFPBrushStyle> order{bsSolid, bsClear,     bsBDiagonal,  bsFDiagonal,
                                                bsCross, bsDiagCross, bsHorizontal, bsVertical};
  return order;
}

const std::vector<TGraphicAlign>& ImagePositionOrder() {
  static const std::vector<TGraphicAlign> order{gaRight, gaLeft, gaTop, gaBottom};
  return order;
}

// ---- the standard section ----

TTreeToolbarFrame::TTreeToolbarFrame(QWidget* Owner, const std::string& Caption, TSideSection Kind)
    : QFrame(Owner), FKind(Kind) {
  // A section is a fixed-height header, Panel1, above a body, Panel2. Collapsing hides only the
  // body, so the header stays there to be clicked.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(Kind == TSideSection::GeneDups ? 30 : 20);
  Panel1->setAttribute(Qt::WA_StyledBackground, true);
  Panel1->setStyleSheet(HeaderStyle);
  auto* h = new QHBoxLayout(Panel1);
  h->setContentsMargins(5, 0, 4, 0);
  h->setSpacing(6);
  Image1 = new QLabel(QString::fromUtf8("\u25BC"), Panel1);
  Image1->setObjectName("Image1");
  Image1->setFixedWidth(10);
  TitleLabel = new QLabel(QString::fromStdString(Caption), Panel1);
  TitleLabel->setObjectName("TitleLabel");
  QFont bold = TitleLabel->font();
  bold.setBold(true);
  TitleLabel->setFont(bold);
  h->addWidget(Image1);
  h->addWidget(TitleLabel, 1);
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  FBodyLayout = new QVBoxLayout(Panel2);
  FBodyLayout->setContentsMargins(8, 4, 6, 6);
  FBodyLayout->setSpacing(3);
  outer->addWidget(Panel1);
  outer->addWidget(Panel2);
  // Spaces and slashes are dropped from the name: a caption "Show/Hide Names" gives
  // "ShowHideNamesFrame".
  setObjectName(QString::fromStdString(Caption).remove(' ').remove('/') + "Frame");
}

// Asks whether the body would show if the frame did. Plain isVisible would call each section
// closed while the window itself is hidden.
bool TTreeToolbarFrame::IsOpen() const { return Panel2->isVisibleTo(const_cast<TTreeToolbarFrame*>(this)); }

void TTreeToolbarFrame::ToggleCollapseBodyPanel() {
  if (!FCollapsible) return;
  Panel2->setVisible(!Panel2->isVisibleTo(this));
  // The arrow is read from the new state, so this line has to follow the change.
  Image1->setText(QString::fromUtf8(Panel2->isVisibleTo(this) ? "\u25BC" : "\u25B6"));
}

void TTreeToolbarFrame::SetParentControl(QWidget* AParent) {
  setParent(AParent);
  // Forgets a closing caused by disabling, so enabling the section under its new parent does not
  // reopen it.
  FCollapsedByDisabling = false;
}

void TTreeToolbarFrame::changeEvent(QEvent* Event) {
  QFrame::changeEvent(Event);
  // Font, style and other changes arrive here too and are ignored, as are sections that cannot
  // collapse.
  if (Event->type() != QEvent::EnabledChange || !FCollapsible) return;
  // A disabled section closes and opens again when it is enabled; this
  // reopening tells nobody and closes no other section.
  if (!isEnabled() && IsOpen()) {
    Panel2->setVisible(false);
    // Marks that disabling closed the body. A section the user had closed is not marked, and so
    // stays closed when it is enabled again.
    FCollapsedByDisabling = true;
  } else if (isEnabled() && FCollapsedByDisabling && !IsOpen()) {
    Panel2->setVisible(true);
    FCollapsedByDisabling = false;
  }
}

// ---- frame utilities ----

void TActionLabelPair::CheckLabelEnabled() const {
  // The label is touched only when its state differs from the action's, and a pair lacking either
  // half is skipped.
  if (Action && ActionLabel && ActionLabel->isEnabled() != Action->isEnabled())
    ActionLabel->setEnabled(Action->isEnabled());
}

TFrameUtils::TFrameUtils(const TSidePanelMetrics& AMetrics, QObject* Parent) : QObject(Parent), Metrics(AMetrics) {}

// The filter goes on the arrow and the title as well as on the header, because the mouse event is
// delivered first to the child under the pointer. A container without a vertical box layout only
// becomes the parent; the frame is then not placed by a layout.
void TFrameUtils::InitFrame(TTreeToolbarFrame* Frame, QWidget* Container, bool Expanded) {
  Frame->SetParentControl(Container);
  if (auto* l = qobject_cast<QVBoxLayout*>(Container->layout())) l->addWidget(Frame);
  Frame->Panel1->installEventFilter(this);
  Frame->Image1->installEventFilter(this);
  Frame->TitleLabel->installEventFilter(this);
  Frame->Panel1->setStyleSheet(HeaderStyle);
  // Relies on the frame still being open, as it is when built: the call toggles, so an already
  // closed frame would open.
  if (!Expanded) DoToggleCollapsePanel(Frame);
  Frame->Image1->update();
}

// The callback runs before the toggle, while this frame still counts as closed. It is left out
// when closing and for a frame hidden within its parent.
void TFrameUtils::DoToggleCollapsePanel(TTreeToolbarFrame* Frame) {
  // Opening: the window first closes the other sections.
  if (!Frame->IsOpen() && OnPanelOpening && Frame->isVisibleTo(Frame->parentWidget())) OnPanelOpening(Frame);
  Frame->ToggleCollapseBodyPanel();
}

// Serves two kinds of widget: labels registered by MakeClickable, looked up first, and the header
// parts of a section. Anything else passes through untouched.
bool TFrameUtils::eventFilter(QObject* Watched, QEvent* Event) {
  for (auto& [label, run] : FClickable)
    if (Watched == label) {
      // The underline marks a label that can be clicked, so a disabled one gets none; leaving
      // removes it in either state.
      if (Event->type() == QEvent::Enter && label->isEnabled()) SetUnderline(label, true);
      if (Event->type() == QEvent::Leave) SetUnderline(label, false);
      if (Event->type() == QEvent::MouseButtonRelease && label->isEnabled() &&
          static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
        run();
      return false;
    }
  auto* w = qobject_cast<QWidget*>(Watched);
  if (!w) return false;
  TTreeToolbarFrame* frame = nullptr;
  // Climbs from the widget through its parents to the nearest section, since the event may come
  // from a label inside the header.
  for (QWidget* p = w; p && !frame; p = p->parentWidget()) frame = qobject_cast<TTreeToolbarFrame*>(p);
  if (!frame || (w != frame->Panel1 && w != frame->Image1 && w != frame->TitleLabel)) return false;
  switch (Event->type()) {
    case QEvent::Enter:
      frame->Panel1->setStyleSheet(HeaderHoverStyle);
      break;
    case QEvent::Leave:
      frame->Panel1->setStyleSheet(HeaderStyle);
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        DoToggleCollapsePanel(frame);
        // Consuming the release matters: a label would otherwise let it travel on to Panel1, which
        // has the same filter, and the section would toggle twice.
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

// eventFilter stops at the first entry for a label, so registering the same label again would not
// replace its action.
void TFrameUtils::MakeClickable(QLabel* Label, std::function<void()> Run) {
  Label->setCursor(Qt::PointingHandCursor);
  Label->installEventFilter(this);
  FClickable.emplace_back(Label, std::move(Run));
}

// Builds one row of buttons with an optional label. Alignment 0 starts it at the left; any other
// value puts a stretch in front to match the one at the end, which centres it. The returned bar
// belongs to the row, and the row to the section's body.
QToolBar* TFrameUtils::AddToolbarToFrame(TTreeToolbarFrame* Frame, const std::vector<QAction*>& Actions, QLabel* Label,
                                         int Alignment) {
  auto* row = new QWidget(Frame->Panel2);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(Alignment == 0 ? Metrics.LeftMargin - 4 : 0, Metrics.TopMargin / 2, 0, 0);
  h->setSpacing(Metrics.LeftMargin / 2);
  auto* bar = new QToolBar(row);
  bar->setIconSize(QSize(Metrics.ToolbarHeight - 6, Metrics.ToolbarHeight - 6));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  const int glyph = Metrics.ToolbarHeight - 6;
  for (QAction* a : Actions) {
    bar->addAction(a);
    // An action that has its own picture keeps it; the drawn glyph is only a stand-by.
    if (!a->icon().isNull()) continue;
    auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    if (!b) continue;
    const QString name = a->objectName();
    const bool style = name == "ActionRectangular" || name == "ActionSlanted" || name == "ActionCurved" ||
                       name == "ActionRadial" || name == "ActionCircular";
    // The label's text is preferred over the action's, so that the initials match the words beside
    // the button.
    const QIcon icon = style ? TreeStyleGlyph(name, glyph) : InitialsGlyph(Label ? Label->text() : a->text(), glyph);
    b->setIcon(icon);
    // The button takes the action's (empty) picture again whenever the action changes.
    connect(a, &QAction::changed, b, [b, icon] {
      // The test lets a real picture given to the action later win over the glyph. With the button
      // as context, the connection ends when the button is destroyed.
      if (b->icon().isNull()) b->setIcon(icon);
    });
  }
  if (Alignment != 0) h->addStretch(1);
  h->addWidget(bar);
  if (Label) {
    Label->setParent(row);
    // setParent hides a widget, so the label has to be shown again.
    Label->show();
    h->addWidget(Label);
    // Only with a single action is it clear what a click on the label should run; a label beside
    // several buttons stays plain text.
    if (Actions.size() == 1) {
      QAction* a = Actions.front();
      MakeClickable(Label, [a] {
        // The label's state can lag behind until CheckLabelsEnabled runs, so the action itself is
        // asked at the moment of the click.
        if (a->isEnabled()) a->trigger();
      });
      FPairs.push_back({a, Label});
    }
  }
  h->addStretch(1);
  // With ToolbarHeight 26 and TopMargin 4 the icons are 20 pixels and the row is 26 + 4 + 2 = 32
  // high.
  row->setFixedHeight(Metrics.ToolbarHeight + 4 + Metrics.TopMargin / 2);
  Frame->BodyLayout()->addWidget(row);
  return bar;
}

void TFrameUtils::AddSpacerToFrame(TTreeToolbarFrame* Frame) {
  auto* spacer = new QWidget(Frame->Panel2);
  spacer->setFixedHeight(10);
  Frame->BodyLayout()->addWidget(spacer);
}

void TFrameUtils::AddPanelToFrame(TTreeToolbarFrame* Frame, QWidget* Panel) {
  // The body becomes the panel's parent and from then on deletes it.
  Panel->setParent(Frame->Panel2);
  Frame->BodyLayout()->addWidget(Panel);
}

// Labels do not follow their actions by themselves, so this has to be called after actions are
// enabled or disabled.
void TFrameUtils::CheckLabelsEnabled() const {
  for (const TActionLabelPair& p : FPairs) p.CheckLabelEnabled();
}

}  // namespace zova
