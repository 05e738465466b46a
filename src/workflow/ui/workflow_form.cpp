/*
 * Paints the workflow graph and runs the editor window and the catalogue window around it. Mouse
 * events on the node panel go to the node list, which answers through three callbacks set in the
 * form's constructor: a change refits and repaints the panel, a click brings the step's options
 * into the settings panel, and a control action opens a file chooser or prepares options. The
 * panel, the settings list and the options area all read the selected step from the node list's
 * LastClickedNode, so code that changes it must refresh them. Option grids and the catalogue are
 * held through QPointer because they can be freed on their own. An open cell edit has to be
 * committed before a run starts or the editor closes.
 */
#include "workflow/ui/workflow_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "analysis/analysis_info.h"
#include "analysis/ui/analysis_pref_dlg.h"
#include "browser/render_process.h"
#include "browser/render_protocol.h"
#include "common/error_handling.h"
#include "common/string_utils.h"
#include "links/ui/options_grid_frame.h"
#include "platform/dialogs.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/help_key.h"
#include "platform_qt/window_order.h"
#include "treeexplorer/tree_view_window.h"
#include "workflow/workflow_catalogue.h"
#include "workflow/workflow_display.h"
#include "workflow/workflow_layout.h"

namespace zova {

namespace {

// Unpacks a 0xRRGGBB number: 0x1785A6 gives red 23, green 133 and blue 166. Bits above the low 24
// are dropped.
QColor Rgb(uint32_t C) { return QColor((C >> 16) & 0xFF, (C >> 8) & 0xFF, C & 0xFF); }
// TWfRect's Right and Bottom lie one past the last pixel, while a QRect built from two points
// includes both. Hence the -1: Left 10 and Right 20 give a QRect 10 wide.
QRect ToQ(const TWfRect& R) { return QRect(QPoint(R.Left, R.Top), QPoint(R.Right - 1, R.Bottom - 1)); }
// Reads the bytes as UTF-8, which is what QString::fromStdString expects.
QString Q(const std::string& S) { return QString::fromStdString(S); }

QLabel* HeaderStrip(const QString& Caption, QWidget* Parent) {
  auto* L = new QLabel(Caption, Parent);
  L->setFixedHeight(26);
  L->setAlignment(Qt::AlignCenter);
  L->setStyleSheet(QStringLiteral("background:#4A4A4A;color:white;font-weight:bold"));
  return L;
}

// The boxes a wire from Source to Target must go around: every other node
// with its sockets and plugs, and the two ends' own boxes (their pins are
// where the wire starts and ends).
std::vector<TWfRect> WireObstacles(const TGuiNodeList& List, const TGuiWorkflowNode& Source,
                                   const TGuiWorkflowNode& Target) {
  std::vector<TWfRect> Boxes;
  Boxes.reserve(List.Items().size());
  for (const auto& Node : List.Items()) {
    const TWfRect& R = Node->Rect;
    // The two ends are recognised by address, so Source and Target must be the very objects held
    // in the list, not copies.
    const bool End = Node.get() == &Source || Node.get() == &Target;
    // 22 pixels are added on each side and none above or below: a node from 100 to 300 becomes an
    // obstacle from 78 to 322.
    Boxes.push_back(End ? R : TWfRect{R.Left - 22, R.Top, R.Right + 22, R.Bottom});
  }
  return Boxes;
}

// An input pin draws only its open socket and returns; the wire is drawn from the output end, so a
// link is painted once. The output end draws either a plug resting at the node or a wire with the
// plug at its far end.
void DrawPin(QPainter& P, const TNodePin& Pin, const TGuiWorkflowNode& Node, const TGuiNodeList& List) {
  P.setPen(QPen(Rgb(Pin.GetPenColor()), 1));
  const int X = Pin.Location.X, Y = Pin.Location.Y;
  if (Pin.Kind == pkInput) {
    P.drawLine(Node.Rect.Left, Y, X, Y);
    P.drawLine(X, Y, X, Y - 5);
    P.drawLine(X, Y - 5, X - 10, Y - 5);
    P.drawLine(X, Y, X, Y + 5);
    P.drawLine(X, Y + 5, X - 10, Y + 5);
    return;
  }
  P.drawLine(Node.Rect.Right, Y, X, Y);
  // A negative DragPoint.X means that there is no drag position yet, so a pin just picked up is
  // still drawn as resting or linked.
  const bool Dragged = Pin.IsDragPin && Pin.DragPoint.X >= 0;
  if (!Pin.ConnectedPin && !Dragged) {
    P.drawRect(X, Y - 4, 8, 8);
    return;
  }
  // The return above leaves only two cases here, so ConnectedPin is not null when Dragged is
  // false. A drag wins over an existing link: the wire then goes to the mouse and not to the
  // linked pin.
  const TWfPoint To = Dragged ? Pin.DragPoint : Pin.ConnectedPin->Location;
  // A loose wire follows the mouse straight; a linked one goes around the
  // nodes between its ends.
  const std::vector<TWfPoint> Route = Dragged
                                          ? std::vector<TWfPoint>{{X, Y}, {To.X - 10, To.Y}}
                                          : WireRoute({X, Y}, To, WireObstacles(List, Node, Pin.ConnectedPin->Node));
  // Written as i + 1 < size because size is unsigned: size - 1 would wrap to a huge number for an
  // empty route.
  for (size_t i = 0; i + 1 < Route.size(); ++i) P.drawLine(Route[i].X, Route[i].Y, Route[i + 1].X, Route[i + 1].Y);
  // The plug starts 10 pixels left of the target, which puts it between the arms of the input
  // socket; those reach from X - 10 to X and 5 pixels up and down.
  P.drawRect(To.X - 10, To.Y - 3, 8, 7);
}

// Node is not const because painting also stores TitleBarHeight and, for input steps, ControlRect
// in it. The height comes from the painter's font, so it is known only here.
void DrawNode(QPainter& P, const TGuiNodeList& List, TGuiWorkflowNode& Node) {
  const QFontMetrics Fm(P.font());
  Node.TitleBarHeight = Fm.height() + 8;
  const bool Hover = List.MouseOverNode == &Node;
  // Hover takes precedence: a selected node under the mouse loses its green two-pixel frame and
  // gets the thin hover frame until the mouse leaves.
  const bool Selected = List.LastClickedNode == &Node && !Hover;
  P.setPen(QPen(Hover ? Rgb(0x1785A6) : Selected ? Rgb(0x00FF00) : Rgb(0xA0A0A0), Selected ? 2 : 1));
  P.setBrush(Rgb(0xF2F2F3));
  P.drawRoundedRect(ToQ(Node.Rect), 5, 5);
  P.setPen(Hover || Selected ? Rgb(0x1785A6) : Rgb(0xA0A0A0));
  // drawText with a point takes the text's baseline, so the font's ascent is added to place the
  // top of the letters 4 pixels below the box's top.
  P.drawText(Node.Rect.Left + 8, Node.Rect.Top + 4 + Fm.ascent(),
             Q(Mince(std::to_string(Node.NodeIndex) + ". " + Node.GetTitleString(), 33)));
  const TWfRect Close = Node.CloseRect();
  // An empty rectangle means that the node offers no close button at the moment.
  if (!Close.IsEmpty()) {
    P.setPen(Rgb(0x800000));
    P.setBrush(Node.ClosePressed ? Rgb(0xC33432) : Rgb(0xF2F2F3));
    P.drawRect(ToQ(Close));
    // Right and Bottom are one past the last pixel, so -4 there is the same inset as +3 at the
    // other side: for a button from 0 to 16 the cross runs from 3 to 12, and the last pixel is 15.
    P.drawLine(Close.Left + 3, Close.Top + 3, Close.Right - 4, Close.Bottom - 4);
    P.drawLine(Close.Left + 3, Close.Bottom - 4, Close.Right - 4, Close.Top + 3);
  }
  // The close button may have left a red brush behind, and DrawPin fills its plugs with whatever
  // brush is set.
  P.setBrush(Rgb(0xF2F2F3));
  for (const auto& Pin : Node.InputPins) DrawPin(P, *Pin, Node, List);
  for (const auto& Pin : Node.OutputPins) DrawPin(P, *Pin, Node, List);
  if (auto* Input = dynamic_cast<TGuiInputBaseNode*>(&Node)) {
    Input->ControlRect = Input->ComputeControlRect();
    const QRect Strip = ToQ(Input->ControlRect);
    P.fillRect(Strip, Hover ? Rgb(0xFF0000) : Rgb(0xC33432));
    P.setPen(Rgb(0x800000));
    // Without a brush the outline leaves the strip just filled visible; the brush still set from
    // the pins would paint over it.
    P.setBrush(Qt::NoBrush);
    P.drawRect(Strip);
    P.setPen(Qt::white);
    P.drawText(Strip.adjusted(0, 0, 0, -1), Qt::AlignCenter, Q(Input->GetControlCaptionString()));
  }
  if (auto* Op = dynamic_cast<TGuiOperationNode*>(&Node)) {
    const QRect Bar = ToQ(Op->ProgressBarRect());
    P.setPen(Rgb(0xA0A0A0));
    P.setBrush(Qt::white);
    P.drawRect(Bar);
    // Qt draws the outline one pixel beyond the rectangle's width, so the inside is width - 1
    // pixels. Progress is held to 0 to 100, so the bar cannot leave its frame, and multiplying
    // before dividing keeps the integer result exact to a pixel: width 101 at 50 percent gives 100
    // * 50 / 100 = 50.
    P.fillRect(QRect(Bar.left() + 1, Bar.top() + 1, (Bar.width() - 1) * std::clamp(Op->Progress, 0, 100) / 100,
                     Bar.height() - 1),
               Rgb(0x06B025));
    if (auto* Output = dynamic_cast<TGuiComputeNode*>(&Node); Output && !Output->GetSettingsStrings().IsEmpty()) {
      P.setPen(Rgb(0x4A4A4A));
      const std::string Model = Output->GetSettingsStrings().Values("Model/Method");
      // Settings without this entry leave the area under the title blank.
      if (!Model.empty())
        P.drawText(QRect(Node.Rect.Left + 8, Node.Rect.Top + Node.TitleBarHeight + 4, 184, 60),
                   Qt::AlignLeft | Qt::TextWordWrap, Q(Model));
    }
  }
  if (auto* Out = dynamic_cast<TGuiOutputNode*>(&Node); Out && !Out->OutputFileName.empty()) {
    P.setPen(Rgb(0x4A4A4A));
    P.drawText(QRect(Node.Rect.Left + 8, Node.Rect.Top + Node.TitleBarHeight + 4, 184, 60),
               Qt::AlignLeft | Qt::TextWordWrap, Q("Saves " + Out->OutputFileName));
  }
  if (auto* Iter = dynamic_cast<TGuiInputIteratorNode*>(&Node); Iter && !Iter->TargetDirectory.empty()) {
    P.setPen(Rgb(0x4A4A4A));
    P.drawText(QRect(Node.Rect.Left + 8, Node.Rect.Top + Node.TitleBarHeight + 4, 184, 60),
               Qt::AlignLeft | Qt::TextWordWrap,
               Q(std::to_string(Iter->NumIterations()) + " files in " + Iter->TargetDirectory));
  }
}

}  // namespace

// ---- The node panel ----

TWorkflowNodePanel::TWorkflowNodePanel(TGuiNodeList& ANodes, QWidget* Parent) : QWidget(Parent), FNodes(ANodes) {
  setObjectName(QStringLiteral("NodePanel"));
  // Without tracking, Qt reports mouse moves only while a button is held, and the hover colours
  // and the info box would not follow the mouse.
  setMouseTracking(true);
  // FitNodePanel reads this minimum as the floor for the panel's size.
  setMinimumSize(400, 300);
}

// Paints from back to front: background and header, legend, nodes in list order, then the info
// box, which has to come last to lie over the nodes. A later node covers an earlier one where they
// overlap.
void TWorkflowNodePanel::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.fillRect(rect(), Qt::white);
  P.fillRect(QRect(0, 0, width(), HeaderHeight), Rgb(0x4A4A4A));
  QFont Bold = P.font();
  Bold.setBold(true);
  P.setFont(Bold);
  P.setPen(Qt::white);
  P.drawText(QRect(0, 0, width(), HeaderHeight), Qt::AlignCenter, QStringLiteral("WORKFLOW EDITOR"));
  // Back to the widget's plain font before measuring: the legend's spacing and the title height in
  // DrawNode both come from the painter's current font.
  P.setFont(font());
  const QFontMetrics Fm(P.font());
  const int Y0 = HeaderHeight + 20;
  int X = 20;
  // The legend names the pins' own colours.
  for (const TLegendEntry& Entry : WorkflowLegend()) {
    P.fillRect(QRect(X, Y0 + 4, 10, 6), Rgb(PinClassColor(Entry.Class)));
    P.setPen(Rgb(0x4A4A4A));
    P.drawText(X + 13, Y0 + Fm.ascent(), QString::fromLatin1(Entry.Label));
    // Moves past the swatch and its gap (13), the label, and 10 pixels of space: a label 40 wide
    // moves X from 20 to 83.
    X += 13 + Fm.horizontalAdvance(QString::fromLatin1(Entry.Label)) + 10;
  }
  P.setRenderHint(QPainter::Antialiasing, false);
  for (const auto& Node : FNodes.Items()) DrawNode(P, FNodes, *Node);
  if (FNodes.MouseOverNode) {
    const QString Info = Q(FNodes.MouseOverNode->GetInfo());
    // In the corner of the part of the panel in view, as the panel scrolls.
    const QRect Seen = visibleRegion().boundingRect().isEmpty() ? rect() : visibleRegion().boundingRect();
    // The box reaches 2 pixels beyond the view, so its right and bottom lines fall outside and
    // only the left and top ones show. With the view ending at 499 and a text 100 wide, X2 is 501
    // and X1 is 385.
    const int X2 = Seen.right() + 2, Y2 = Seen.bottom() + 2;
    const int Y1 = Y2 - Fm.height() - 8, X1 = X2 - Fm.horizontalAdvance(Info) - 16;
    P.setPen(Rgb(0x1785A6));
    P.setBrush(Rgb(0xF2F2F3));
    P.drawRect(QRect(QPoint(X1, Y1), QPoint(X2, Y2)));
    P.drawText(QRect(X1 + 8, Y1, X2 - X1 - 8, Y2 - Y1), Qt::AlignLeft | Qt::AlignVCenter, Info);
  }
}

// The hover state is brought up to the press position first, so that MouseDown does not work with
// the node found at an earlier mouse position.
void TWorkflowNodePanel::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  const QPoint At = Event->position().toPoint();
  FNodes.MouseOver(At.x(), At.y());
  FNodes.MouseDown(At.x(), At.y());
}

void TWorkflowNodePanel::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint At = Event->position().toPoint();
  FNodes.MouseOver(At.x(), At.y());
}

// The reverse order of a press: the release is handled first, and the hover is then worked out for
// the graph as the release left it.
void TWorkflowNodePanel::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  const QPoint At = Event->position().toPoint();
  FNodes.MouseUp(At.x(), At.y());
  FNodes.MouseOver(At.x(), At.y());
}

void TWorkflowNodePanel::resizeEvent(QResizeEvent*) { FNodes.Resize(width(), height()); }

// ---- The editor window ----

TWorkflowForm::TWorkflowForm(QWidget* Parent) : QWidget(Parent, Qt::Window) {
  setObjectName(QStringLiteral("WorkflowForm"));
  setWindowTitle(QStringLiteral("ZOVA Skeinry"));
  SetHelpPage(this, 0, "Workflows.htm#workflow-editor");
  resize(1287, 753);
  setStyleSheet(QStringLiteral("QWidget#WorkflowForm{background:#F2F2F3;color:#4A4A4A}"));
  // Has to exist before BuildLayout, which hands the editor's node list to the node panel by
  // reference.
  FEditor = std::make_unique<TWorkflowEditor>(*this);
  BuildLayout();
  TGuiNodeList& Nodes = FEditor->Nodes;
  // The callbacks are set after BuildLayout because they use the widgets made there.
  Nodes.OnChange = [this](TGuiNodeList&) {
    // A deleted step's options grid goes with its dialog or with the step.
    DropGoneAlignmentGrids();
    // Runs after the grids were dropped: if the shown grid was among them, FSettingsControl has
    // turned null by itself and the label takes its place.
    if (!FSettingsControl) FNoSelection->show();
    FitNodePanel();
    NodePanel->update();
    UpdateNodeSettingsComboBox();
  };
  Nodes.OnNodeClicked = [this](TGuiNodeList&) { NodesClicked(); };
  Nodes.OnControlAction = [this](TGuiControlNode& Node) { ControlAction(Node); };
  MessagesMemo->setPlainText(QStringLiteral("Idle"));
}

// The catalogue has no parent to free it and refers to this form, so it goes first. The callbacks
// are then cut, so that a later change to the node list cannot call into a form that is being
// taken down. The grids go while the editor and its steps still exist.
TWorkflowForm::~TWorkflowForm() {
  delete FCratell.data();
  TGuiNodeList& Nodes = FEditor->Nodes;
  Nodes.OnChange = nullptr;
  Nodes.OnNodeClicked = nullptr;
  Nodes.OnControlAction = nullptr;
  for (auto& [Node, Grid] : FAlignmentGrids) delete Grid.data();
}

void TWorkflowForm::BuildLayout() {
  auto* Root = new QHBoxLayout(this);
  Root->setContentsMargins(0, 0, 0, 0);
  auto* Split = FSplit = new QSplitter(Qt::Horizontal, this);
  Split->setHandleWidth(5);
  Root->addWidget(Split);

  SettingsPanel = new QWidget(Split);
  SettingsPanel->setObjectName(QStringLiteral("SettingsPanel"));
  SettingsPanel->setMinimumWidth(367);
  auto* Left = new QVBoxLayout(SettingsPanel);
  Left->setContentsMargins(0, 0, 0, 0);
  Left->addWidget(HeaderStrip(QStringLiteral("NODE SETTINGS"), SettingsPanel));
  NodeSettingsComboBox = new QComboBox(SettingsPanel);
  NodeSettingsComboBox->setObjectName(QStringLiteral("NodeSettingsComboBox"));
  // The activated signal comes only from a choice by the user. The setCurrentIndex calls in
  // NodesClicked and UpdateNodeSettingsComboBox therefore do not lead back here.
  connect(NodeSettingsComboBox, &QComboBox::activated, this, [this](int Index) {
    // List entries count from 0 and nodes from 1: entry 2 is node 3.
    FEditor->Nodes.LastClickedNode = NodeByNumber(FEditor->Nodes, Index + 1);
    NodesClicked();
    NodePanel->update();
  });
  Left->addWidget(NodeSettingsComboBox);
  FNoSelection = new QLabel(QStringLiteral("No Workflow Node Selected"), SettingsPanel);
  FNoSelection->setObjectName(QStringLiteral("NodeSettingsText"));
  FNoSelection->setAlignment(Qt::AlignCenter);
  FNoSelection->setWordWrap(true);
  FNoSelection->setMargin(8);
  FNoSelection->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The label has the stretch, so it fills the space between the list and the tools; NodesClicked
  // puts an options grid in this place.
  Left->addWidget(FNoSelection, 1);
  Left->addWidget(HeaderStrip(QStringLiteral("WORKFLOW TOOLS"), SettingsPanel));
  // Makes one tool button and adds it below the earlier ones, so the order of the calls is the
  // order on screen. An empty Run gives a disabled button.
  auto Button = [&](const char* Name, const char* Caption, const char* Hint, std::function<void()> Run) {
    auto* B = new QToolButton(SettingsPanel);
    B->setObjectName(QString::fromLatin1(Name));
    B->setText(QString::fromLatin1(Caption));
    B->setToolTip(QString::fromLatin1(Hint));
    B->setMinimumHeight(43);
    B->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (Run)
      connect(B, &QToolButton::clicked, this, std::move(Run));
    else
      B->setEnabled(false);
    Left->addWidget(B);
    return B;
  };
  Button("CratellAction", "Open Cratell", "Open the Cratell toolshed to activate available tools",
         [this] { ShowCratell(); });
  Button("ExportWorkflowAction", "Export Workflow", "Save the current workflow to file that can be reused later",
         [this] {
           CommitSettingsEdit();
           FEditor->Nodes.FinalizeSettings();
           ShowMessage("not implemented");
         });
  LaunchButton = Button("LaunchWorkflowAction", "Execute Workflow",
                        "Launch the workflow using the currently active data and settings",
                        [this] { LaunchWorkflowActionExecute(); });
  StopButton = Button("StopWorkflowAction", "Stop Workflow", "Stop the running workflow after its current step",
                      [this] { StopWorkflowActionExecute(); });
  StopButton->setEnabled(false);
  Button("ValidateWorkflowAction", "Validate", "Check the workflow for errors", {});
  Button("HelpAction", "Help", "", [this] { ShowWindowHelp(this); });
  auto* Status = new QStatusBar(SettingsPanel);
  Status->setObjectName(QStringLiteral("StatusBar2"));
  Left->addWidget(Status);

  auto* Centre = new QSplitter(Qt::Vertical, Split);
  Centre->setObjectName(QStringLiteral("CenterPanel"));
  Centre->setHandleWidth(5);
  // The graph grows to the right and down as nodes are added or moved: the
  // panel is as large as its nodes need and scrolls in its place.
  NodeScroll = new QScrollArea(Centre);
  NodeScroll->setObjectName(QStringLiteral("NodeScroll"));
  NodeScroll->setFrameShape(QFrame::NoFrame);
  NodePanel = new TWorkflowNodePanel(FEditor->Nodes, NodeScroll);
  NodeScroll->setWidget(NodePanel);
  // The scroll area must leave the panel's size alone, as FitNodePanel sets it from the nodes.
  NodeScroll->setWidgetResizable(false);
  // A resize of the view reaches eventFilter, which fits the panel again.
  NodeScroll->viewport()->installEventFilter(this);
  // The info box sits in the corner of the visible part. Scrolling alone would move its old pixels
  // along with the graph, so the panel is repainted in full.
  for (QScrollBar* Bar : {NodeScroll->horizontalScrollBar(), NodeScroll->verticalScrollBar()})
    connect(Bar, &QScrollBar::valueChanged, NodePanel, [this] { NodePanel->update(); });
  MessagesMemo = new QPlainTextEdit(Centre);
  MessagesMemo->setObjectName(QStringLiteral("MessagesMemo"));
  MessagesMemo->setReadOnly(true);
  MessagesMemo->setMinimumHeight(60);
  Centre->setSizes({600, 139});
  Split->setSizes({367, 915});
}

// The view's size, raised to the panel's minimum, goes in as the least extent: a view 350 wide
// counts as 400. The panel is resized only on a real difference, so calls from both the change
// callback and the view's resize cost little.
void TWorkflowForm::FitNodePanel() {
  const QSize View = NodeScroll->viewport()->size();
  const TWfPoint Extent = NodePanelExtent(FEditor->Nodes, std::max(View.width(), NodePanel->minimumWidth()),
                                          std::max(View.height(), NodePanel->minimumHeight()));
  if (NodePanel->size() != QSize(Extent.X, Extent.Y)) NodePanel->resize(Extent.X, Extent.Y);
}

bool TWorkflowForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (NodeScroll && Watched == NodeScroll->viewport() && Event->type() == QEvent::Resize) FitNodePanel();
  // The event is passed on after the fitting, because the scroll area needs its viewport's resize
  // as well.
  return QWidget::eventFilter(Watched, Event);
}

// The running check comes before OnClosing, since that call ends the workflow mode and could not
// be taken back by ignoring the event afterwards.
void TWorkflowForm::closeEvent(QCloseEvent* Event) {
  if (FEditor->WorkflowIsRunning()) {
    ShowMessage(MsgWorkflowRunningAtClose);
    Event->ignore();
    return;
  }
  // With no OnClosing set, the close goes ahead.
  if (OnClosing && !OnClosing()) {
    Event->ignore();
    return;
  }
  // Hidden with its steps, its log and its catalogue: the workflow mode
  // shows them again.
  CommitSettingsEdit();
  // The catalogue is not a child window, so it would stay on screen if it were not closed here.
  if (FCratell) FCratell->close();
  QWidget::closeEvent(Event);
}

// Gives the editor the current view width before the steps are added. The result tells the
// catalogue whether to close: on false it stays open with its marks.
bool TWorkflowForm::AddAppStoreSelections(const TStringList& Selections) {
  FEditor->ViewWidth = NodeScroll ? NodeScroll->viewport()->width() : 0;
  const bool Added = FEditor->AddAppStoreSelections(Selections);
  UpdateNodeSettingsComboBox();
  NodePanel->update();
  return Added;
}

TCratellForm* TWorkflowForm::ShowCratell() {
  if (!FCratell) {
    // A window of its own that the editor frees, not a child window of the
    // editor: with the catalogue's web view in a child window, Qt composed
    // the editor's window with the view's textures, and once the editor had
    // been hidden, showing it again crashed in that composition. The window
    // system and the window order keep the catalogue over the editor.
    FCratell = new TCratellForm(*this);
    // Asking for the id makes Qt create the native window now, before the window order and role
    // are set on it.
    FCratell->winId();
    HoldOver(*FCratell, this);
    SetWindowRole(*FCratell, TWindowRole::Tool, this);
  }
  ShowAnew(*FCratell);
  FCratell->activateWindow();
  return FCratell;
}

// An empty question means that there is nothing to lose, and the dialog is skipped. Any answer
// other than Yes keeps the program open.
bool TWorkflowForm::ConfirmQuit() {
  const std::string Question = DiscardWorkflowQuestion(FEditor->Nodes.GetCount());
  return Question.empty() ||
         Dialogs().MessageDlg(Question, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0, DiscardWorkflowCaption) == mrYes;
}

void TWorkflowForm::ShowMessage(const std::string& Text) { Dialogs().ShowMessage(Text); }

void TWorkflowForm::AddLogLine(const std::string& Text) {
  // Numbered messages go on top, status lines of running steps at the end.
  const bool Numbered = !Text.empty() && Text[0] >= '0' && Text[0] <= '9';
  if (Numbered) {
    // A cursor of its own on the document can insert although the memo is read-only, which only
    // stops the user's edits.
    QTextCursor C(MessagesMemo->document());
    C.movePosition(QTextCursor::Start);
    C.insertText(Q(Text) + QLatin1Char('\n'));
    // Scrolls to the top, so that the line just inserted is in view.
    MessagesMemo->moveCursor(QTextCursor::Start);
  } else {
    MessagesMemo->appendPlainText(Q(Text));
  }
}

void TWorkflowForm::SetGuiRunMode() {
  if (OnSetGuiRunMode) OnSetGuiRunMode();
}

void TWorkflowForm::WorkflowFinished() {
  UpdateRunButtons();
  NodePanel->update();
}

void TWorkflowForm::LaunchWorkflowActionExecute() {
  // Comes before the launch because the run reads the steps' options, and a value still in an open
  // cell editor would be missed.
  CommitSettingsEdit();
  FEditor->LaunchWorkflow();
  UpdateRunButtons();
}

void TWorkflowForm::StopWorkflowActionExecute() {
  FEditor->StopWorkflow();
  UpdateRunButtons();
}

void TWorkflowForm::UpdateRunButtons() {
  // Execute stays enabled: a second launch is refused with its reason.
  const bool Running = FEditor->WorkflowIsRunning();
  // Workflow() is followed only when a run is under way; the order of the two tests matters.
  StopButton->setEnabled(Running && !FEditor->Workflow()->GetStopRequested());
}

// Null passes through: a null node or one of another kind fails the first cast, and a compute step
// without options or with another kind of dialog gives null as well.
TAnalysisPrefDlg* TWorkflowForm::SettingsDialogOf(TGuiWorkflowNode* Node) const {
  auto* Compute = dynamic_cast<TGuiComputeNode*>(Node);
  if (!Compute || !Compute->OptionsInfo()) return nullptr;
  return dynamic_cast<TAnalysisPrefDlg*>(Compute->OptionsInfo()->AnalysisPrefDlg);
}

TOptionsGridFrame* TWorkflowForm::AlignmentGridOf(TGuiWorkflowNode* Node) {
  auto* Align = dynamic_cast<TGuiAlignmentNode*>(Node);
  if (!Align || !Align->AppOptions()) return nullptr;
  // Indexing adds an empty entry for a new step. Grid refers to the map's own entry, so assigning
  // to it below stores the grid.
  QPointer<TOptionsGridFrame>& Grid = FAlignmentGrids[Node];
  // Options loaded anew need a grid of their own.
  if (Grid && &Grid->Model() != Align->AppOptions()) delete Grid.data();
  if (!Grid) {
    // The grid edits the step's own options, which the run reads.
    Grid = new TOptionsGridFrame(Align->SharedAppOptions(), SettingsPanel);
    // Stays hidden until NodesClicked puts it in the layout; otherwise it could appear unplaced
    // over the settings panel.
    Grid->hide();
    Grid->Reload();
  }
  return Grid;
}

// A step's preference dialog comes first, the aligner grid second. Null means that the step has no
// grid, and the caller shows the text label.
QWidget* TWorkflowForm::SettingsControlOf(TGuiWorkflowNode* Node) {
  if (TAnalysisPrefDlg* Dlg = SettingsDialogOf(Node)) return Dlg->OptionsChosenGrid;
  return AlignmentGridOf(Node);
}

// The keys may point to steps that are already freed, so they serve only for lookup and are not
// followed here. Since erase returns the next entry, the iterator is advanced only for entries
// that stay.
void TWorkflowForm::DropGoneAlignmentGrids() {
  for (auto It = FAlignmentGrids.begin(); It != FAlignmentGrids.end();) {
    if (FEditor->Nodes.Contains(It->first)) {
      ++It;
      continue;
    }
    delete It->second.data();
    It = FAlignmentGrids.erase(It);
  }
}

void TWorkflowForm::CommitSettingsEdit() {
  // A cell editor writes its value when it loses the focus; the toolbar's
  // buttons do not take the focus from it.
  QWidget* Focus = QApplication::focusWidget();
  // isAncestorOf is false for the grid itself, so only a widget inside it, such as an open cell
  // editor, loses the focus.
  if (FSettingsControl && Focus && FSettingsControl->isAncestorOf(Focus)) Focus->clearFocus();
}

void TWorkflowForm::ResizeSettingsGrids() {
  TGuiNodeList& Nodes = FEditor->Nodes;
  for (int32_t i = 0; i < Nodes.GetCount(); ++i)
    if (TAnalysisPrefDlg* Dlg = SettingsDialogOf(Nodes.GetNode(i))) {
      Dlg->FormResize();
    }
  for (auto& [Node, Grid] : FAlignmentGrids) {
    // An entry outlives its grid if the grid was freed elsewhere.
    if (!Grid) continue;
    Grid->ResizeColumns();
    Grid->AdjustColWidths();
  }
  update();
}

// Brings the settings panel in line with LastClickedNode, after a click in the graph, a choice in
// the list or newly prepared options. The old grid is hidden first, then either the label or the
// new step's grid is shown.
void TWorkflowForm::NodesClicked() {
  if (FSettingsControl) FSettingsControl->hide();
  FSettingsControl = nullptr;
  TGuiWorkflowNode* Node = FEditor->Nodes.LastClickedNode;
  // Steps without an options grid say what they read or write; the list
  // above and the panel always name the same node.
  FNoSelection->setText(Q(NodeSettingsText(Node)));
  if (!Node) {
    FNoSelection->show();
    UpdateNodeSettingsComboBox();
    return;
  }
  FEditor->AddMessage("Selected " + Node->GetInfo());
  NodeSettingsComboBox->setCurrentIndex(Node->NodeIndex - 1);
  QWidget* Control = SettingsControlOf(Node);
  FNoSelection->setVisible(Control == nullptr);
  if (!Control) return;
  // The grid stays the dialog's; the panel only shows it. Selecting moves
  // nothing: the panel keeps its width (the grid scrolls to its wider
  // columns) and the graph stays under the mouse, so the next drag lands
  // where it is aimed.
  const QList<int> Sizes = FSplit->sizes();
  const int Width = width();
  auto* Left = static_cast<QVBoxLayout*>(SettingsPanel->layout());
  // With no minimum width and an ignored width hint, a wide grid cannot push the splitter or the
  // window wider.
  Control->setMinimumWidth(0);
  Control->setSizePolicy(QSizePolicy::Ignored, Control->sizePolicy().verticalPolicy());
  // The control is either the table itself or a frame with a table inside.
  auto* Table = qobject_cast<QTableView*>(Control);
  if (!Table) Table = Control->findChild<QTableView*>();
  if (Table) Table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  Left->insertWidget(Left->indexOf(FNoSelection), Control, 1);
  Control->show();
  FSettingsControl = Control;
  // Follows show() and the assignment above, so the columns are laid out with the grid already in
  // its place.
  ResizeSettingsGrids();
  if (width() != Width) resize(Width, height());
  if (FSplit->sizes() != Sizes) FSplit->setSizes(Sizes);
}

void TWorkflowForm::UpdateNodeSettingsComboBox() {
  // Refilling an empty combo box makes its first entry current, which is why the index is set
  // explicitly below.
  NodeSettingsComboBox->clear();
  for (const std::string& Entry : NodeComboEntries(FEditor->Nodes)) NodeSettingsComboBox->addItem(Q(Entry));
  // The entry of the node the panel shows; none while none is selected (a
  // deleted node's number must not pass to the node after it).
  const TGuiWorkflowNode* Selected = FEditor->Nodes.LastClickedNode;
  // -1 shows no entry; otherwise node 3 selects entry 2.
  NodeSettingsComboBox->setCurrentIndex(Selected ? Selected->NodeIndex - 1 : -1);
  // While a grid is shown the label is hidden, so its text is left for NodesClicked to set.
  if (!FSettingsControl) FNoSelection->setText(Q(NodeSettingsText(Selected)));
}

// The node's type picks the action, and the first cast that fits wins: folder, input file, output
// file, or settings of a compute step. A cancelled chooser returns an empty path and leaves the
// step as it was.
void TWorkflowForm::ControlAction(TGuiControlNode& Node) {
  // A chooser whose window went answers as cancelled; the steps went with it.
  const QPointer<TWorkflowForm> self(this);
  const QString Start = QDir::currentPath();
  if (auto* Iter = dynamic_cast<TGuiInputIteratorNode*>(&Node)) {
    const QString Dir = GuardedExistingDirectory(this, QStringLiteral("Select Directory"), Start);
    if (Dir.isEmpty()) return;
    try {
      Iter->SetTargetDirectory(Dir.toStdString());
      // The folder stays set even when no files were found in it; the user is only warned.
      if (Iter->FileList.empty()) ShowMessage("Warning: failed to load files");
    } catch (const std::exception& E) {
      ShowMessage(UserErrorText(E, "Could not set the step up"));
    }
  } else if (auto* Input = dynamic_cast<TGuiInputNode*>(&Node)) {
    QString Filter = Q(Input->GetFileDlgFilter());
    Filter.replace(QLatin1Char('|'), QStringLiteral(";;"));
    const QString File = GuardedOpenFileName(this, Q(Input->GetControlCaptionString()), Start);
    if (!File.isEmpty()) Input->SetFileName(File.toStdString());
  } else if (auto* Out = dynamic_cast<TGuiOutputNode*>(&Node)) {
    const QString File = GuardedSaveFileName(this, Q(Out->GetControlCaptionString()), Start);
    if (!File.isEmpty()) Out->SetOutputFileName(File.toStdString());
  } else if (auto* Compute = dynamic_cast<TGuiComputeNode*>(&Node)) {
    // Settings that exist are only displayed. Default options are prepared when the text is empty
    // after trimming.
    const std::string Text = Trim(Compute->GetSettingsStrings().Text());
    if (!Text.empty()) {
      ShowMessage(Text);
    } else {
      try {
        Compute->GetDefaultOptions();
      } catch (const std::exception& E) {
        ShowMessage(UserErrorText(E, "Could not set the step up"));
      }
      // The options were prepared anew: the panel shows the new grid.
      if (FEditor->Nodes.LastClickedNode == &Node) NodesClicked();
    }
  }
  // The dialogs above run their own event loop, in which this window can be destroyed. The lines
  // below use its members, so they must not run then.
  if (!self) return;
  NodePanel->update();
  UpdateNodeSettingsComboBox();
}

// ---- The catalogue ----

TCratellForm::TCratellForm(TWorkflowForm& AEditor, QWidget* Parent) : QWidget(Parent, Qt::Window), FEditor(AEditor) {
  setObjectName(QStringLiteral("CratellForm"));
  setWindowTitle(QStringLiteral("ZOVA Cratell"));
  SetHelpPage(this, 0, "Workflows.htm#cratell");
  resize(800, 800);
  auto* Layout = new QVBoxLayout(this);
  Chromium1 = new QWebEngineView(this);
  Chromium1->setHtml(Q(CatalogueHtml()));
  Layout->addWidget(Chromium1, 1);
  auto* Bottom = new QHBoxLayout();
  // One stretch before the buttons and one after them keep them centred.
  Bottom->addStretch(1);
  auto Button = [&](const char* Name, const char* Caption, std::function<void()> Run) {
    auto* B = new QToolButton(this);
    B->setObjectName(QString::fromLatin1(Name));
    B->setText(QString::fromLatin1(Caption));
    B->setMinimumSize(115, 30);
    connect(B, &QToolButton::clicked, this, std::move(Run));
    Bottom->addWidget(B);
  };
  Button("HelpAction", "Help", [this] { ShowWindowHelp(this); });
  Button("CancelAction", "&Cancel", [this] { close(); });
  Button("OkAction", "&Ok", [this] { OkButtonClick(); });
  Bottom->addStretch(1);
  Layout->addLayout(Bottom);
}

// runJavaScript returns at once and the rest happens in the callback, after the page has answered.
// The callback therefore holds the request by value and the form through a QPointer, as the
// catalogue may be gone by then.
void TCratellForm::OkButtonClick() {
  const TProcessMessage Request{ReqCratellGetSelections, {}, 0};
  QPointer<TCratellForm> Self(this);
  // The reading script runs apart from the page's own scripts.
  Chromium1->page()->runJavaScript(
      Q(SnapshotScript(ReadPlanFor(Request.Name))), QWebEngineScript::ApplicationWorld,
      [Self, Request](const QVariant& Result) {
        if (!Self) return;
        // Stays empty when the script gives no result or the text cannot be parsed; the code then
        // ends at the message asking for a tool.
        TDomSnapshot Doc;
        try {
          if (Result.isValid()) Doc = ParseDomSnapshot(Result.toString().toStdString());
        } catch (const std::exception&) {
          // An unreadable page has no selections.
        }
        TRenderProcessHandler Handler;
        const auto Reply = Handler.HandleRenderProcessMessage(Request, Doc);
        TStringList Lines;
        // Without a reply, or with blank arguments only, Lines stays empty.
        if (Reply)
          for (size_t i = 0; i < Reply->Args.size(); ++i)
            if (!Reply->ArgText(i).empty()) Lines.Add(Reply->ArgText(i));
        if (Lines.IsEmpty()) {
          Dialogs().ShowMessage("Please choose at least one tool (click it), then press Ok.");
          return;
        }
        // Loading the page anew clears the marks for the next opening. If the editor refuses the
        // selections, the page stays open with its marks.
        if (Self->FEditor.AddAppStoreSelections(Lines)) {
          Self->Chromium1->setHtml(Q(CatalogueHtml()));
          Self->close();
        }
      });
}

namespace {
// The QPointer turns null when the form is destroyed, for example with its parent, so
// GetWorkflowForm then makes a new one instead of using a dead pointer.
QPointer<TWorkflowForm>& TheWorkflowForm() {
  static QPointer<TWorkflowForm> Form;
  return Form;
}
}  // namespace

TWorkflowForm* GetWorkflowForm(QWidget* Parent) {
  QPointer<TWorkflowForm>& Form = TheWorkflowForm();
  // Parent counts only when the form is made; a later call with another parent gets the existing
  // form unchanged.
  if (!Form) Form = new TWorkflowForm(Parent);
  // Left open from an earlier workflow session, it is opened anew.
  ShowAnew(*Form);
  return Form;
}

TWorkflowForm* FindWorkflowForm() { return TheWorkflowForm().data(); }

}  // namespace zova
