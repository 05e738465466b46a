#include "platform_qt/window_order.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <vector>

#include "platform_qt/help_key.h"
#include "platform_qt/window_placement.h"
#include "platform_qt/window_system_stacking.h"

namespace zova {

namespace {

using R = TWindowRole;

constexpr unsigned RoleBit(TWindowRole Role) { return 1u << static_cast<unsigned>(Role); }
constexpr unsigned AnyRole = ~0u;

// When a row holds for a pair.
enum class TOrderCondition : uint8_t {
  Blocks,      // the upper window blocks the lower
  Owner,       // the lower is the upper's owner (for help: the window it was asked from)
  OpenedFrom,  // the lower has just shown while the user worked in the upper
  AskedUnder,  // the lower is help asked from a window the upper always rises over
  Always,
};

struct TOrderRule {
  TWindowRole Upper;
  unsigned Lower;  // RoleBit of each role it rises over
  TOrderCondition Condition;
};

// The one table: which window rises over which.
constexpr TOrderRule OrderRules[] = {
    // Nothing hides a question that waits for its answer.
    {R::Question, AnyRole, TOrderCondition::Blocks},
    {R::Help, AnyRole, TOrderCondition::Owner},
    {R::Wizard, AnyRole, TOrderCondition::Owner},
    // The wizard leads: the explorer of the file it read does not bury it.
    {R::Wizard, RoleBit(R::Plain), TOrderCondition::OpenedFrom},
    {R::Tool, AnyRole, TOrderCondition::Owner},
    // A dialog over the window it belongs to (a tool's search box over the tool).
    {R::Dialog, AnyRole, TOrderCondition::Owner},
    // Stay in Front: over the windows the user views and their tools and
    // wizards, and the help asked from those (its Stop stays in view); a
    // dialog opened meanwhile, and its help, is read over it.
    {R::InFront, RoleBit(R::Plain) | RoleBit(R::Tool) | RoleBit(R::Wizard), TOrderCondition::Always},
    {R::InFront, RoleBit(R::Help), TOrderCondition::AskedUnder},
};

// Of windows that rise over one window, where the rules leave their order
// open, the later raised (higher) first: a question on top of all.
int RaiseRank(TWindowRole Role) {
  switch (Role) {
    case R::Plain:
    case R::Dialog:
      return 0;
    case R::Tool:
      return 1;
    case R::Wizard:
      return 2;
    case R::Help:
      return 3;
    case R::InFront:
      return 4;
    case R::Question:
      return 5;
  }
  return 0;
}

}  // namespace

bool RisesOver(const TWindowPair& Pair) {
  for (const TOrderRule& rule : OrderRules) {
    if (rule.Upper != Pair.Upper || !(rule.Lower & RoleBit(Pair.Lower))) continue;
    switch (rule.Condition) {
      case TOrderCondition::Blocks:
        if (Pair.UpperBlocksLower) return true;
        break;
      case TOrderCondition::Owner:
        if (Pair.LowerIsOwner) return true;
        break;
      case TOrderCondition::OpenedFrom:
        if (Pair.LowerOpenedFromUpper) return true;
        break;
      case TOrderCondition::AskedUnder:
        if (Pair.LowerAskedFromUnderUpper) return true;
        break;
      case TOrderCondition::Always:
        return true;
    }
  }
  return false;
}

namespace {

constexpr char RoleRecordName[] = "zovaWindowRole";
constexpr char KeeperName[] = "zovaWindowOrder";
constexpr char WasExposedProperty[] = "zovaWasExposed";

// What the keeper knows of one window; a child of the window, so it goes
// with it.
class TRoleRecord final : public QObject {
 public:
  explicit TRoleRecord(QWidget& Window) : QObject(&Window) { setObjectName(QLatin1String(RoleRecordName)); }
  bool HasRole = false;
  TWindowRole Role = R::Plain;
  bool InFront = false;  // "Stay in Front", over the role it has
  // The window the window system holds this one in front of (its
  // transient); given again whenever Qt makes this one's native window anew
  // (a web page's view added to a shown window does).
  QPointer<QWidget> HeldOver;
  // HeldOver (Owner), then the windows it belonged to or was opened from, as
  // they were when it was given: once it has gone (a dialog closed and
  // freed), the first of them still shown stands for it.
  std::vector<QPointer<QWidget>> HeldLine, OwnerLine;
  bool Holds = false;
  bool HoldsServed = false;  // held over the window it serves, while kept in front
  QPointer<QWidget> Owner;
  // Help that a question asked after it would block: Qt is told it stands
  // over that question (its transient), so that it is read, scrolled and
  // closed while the question waits; to the order it still belongs to the
  // window it was asked from, under the question.
  QPointer<QWidget> FreedBy;
  // The window the user worked in when this one showed; the front goes back
  // to it when this one closes.
  QPointer<QWidget> CameFrom;
  // CameFrom is the front a window closed just before passed on to it: it
  // hands that front on as it goes, whether it had the keys or not.
  bool PassesFrontOn = false;
  uint64_t ShownTurn = 0;  // when it last showed (help: also shown again for another page)
  QPointer<QWidget> AskedAbout;  // a question's: the window it asks about
};

TRoleRecord* RecordOf(const QWidget& Window) {
  return Window.findChild<TRoleRecord*>(QLatin1String(RoleRecordName), Qt::FindDirectChildrenOnly);
}

TRoleRecord& MadeRecordOf(QWidget& Window) {
  TRoleRecord* record = RecordOf(Window);
  return record ? *record : *new TRoleRecord(Window);
}

using TLine = std::vector<QPointer<QWidget>>;
QWidget* FirstShown(const TLine& Line) {
  for (const QPointer<QWidget>& w : Line)
    if (w && w->isVisible()) return w;
  return nullptr;
}

void ApplyHeldOver(QWidget& Window, const TRoleRecord& Record) {
  if (!Record.Holds && !Record.FreedBy) return;
  QWindow* handle = Window.windowHandle();
  if (!handle) return;
  QWidget* held = Record.FreedBy ? Record.FreedBy.data() : Record.HeldOver.data();
  QWidget* over = held ? held->window() : nullptr;
  if (over) over->winId();
  QWindow* parent = over ? over->windowHandle() : nullptr;
  if (handle->transientParent() != parent) handle->setTransientParent(parent);
  // The window manager is told of the window it is asked from alone (not
  // of a question that freed it), so that it keeps it with that window,
  // under the question.
  QWidget* nominal = Record.Holds ? FirstShown(Record.HeldLine) : nullptr;
  if (Window.isVisible()) HoldInFrontOnWindowSystem(Window, nominal);
}

// The windows that take part: those placed (windows, dialogs, tool windows).
bool IsOrderedKind(const QWidget& Window) { return Window.isWindow() && IsPlacedKind(Window); }

bool IsOnScreen(const QWidget& Window) { return Window.isVisible() && !Window.isMinimized(); }

QWidget* WidgetOfWindow(const QWindow* Handle) {
  if (!Handle) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == Handle) return w;
  return nullptr;
}

// The window Window belongs to: its parent's window, else the window it is
// held in front of (by the program's word: help freed by a question is held
// over the question for Qt alone).
QWidget* OpenerWindowOf(const QWidget& Window) {
  if (const QWidget* parent = Window.parentWidget()) return parent->window();
  if (const TRoleRecord* record = RecordOf(Window); record && record->Holds)
    return record->HeldOver ? record->HeldOver->window() : nullptr;
  const QWindow* handle = Window.windowHandle();
  return handle ? WidgetOfWindow(handle->transientParent()) : nullptr;
}

// Window, the window it belongs to, the window that one belongs to... (or
// was opened from, for a window of its own).
TLine LineFrom(QWidget* Window) {
  TLine line;
  for (int depth = 0; Window && depth < 8; ++depth) {
    Window = Window->window();
    if (std::find(line.begin(), line.end(), Window) != line.end()) break;
    line.emplace_back(Window);
    QWidget* next = OpenerWindowOf(*Window);
    const TRoleRecord* record = RecordOf(*Window);
    if (!next && record && record->CameFrom) next = record->CameFrom;
    Window = next;
  }
  // A dialog of no window of its own serves the main window.
  QWidget* main = PlacedMainWindow();
  if (!line.empty() && main && std::find(line.begin(), line.end(), main) == line.end()) line.emplace_back(main);
  return line;
}

bool DescendsFrom(const QWidget& Window, const QWidget& Ancestor) {
  int depth = 0;
  for (const QWidget* w = OpenerWindowOf(Window); w && depth < 64; w = OpenerWindowOf(*w), ++depth)
    if (w == &Ancestor) return true;
  return false;
}

bool IsModalWindow(const QWidget& Window) { return Window.windowModality() != Qt::NonModal && Window.isVisible(); }

// Windows that serve another (a dialog, a question, help, a window kept in
// front) and are not the window a run is started for.
bool StandsIn(TWindowRole Role) {
  return Role == TWindowRole::Dialog || Role == TWindowRole::Question || Role == TWindowRole::InFront ||
         Role == TWindowRole::Help;
}

class TWindowOrder;
TWindowOrder* Keeper();

}  // namespace

TWindowRole WindowRoleOf(const QWidget& Window) {
  if (IsModalWindow(Window)) return R::Question;
  if (const TRoleRecord* record = RecordOf(Window)) {
    if (record->InFront) return R::InFront;
    if (record->HasRole) return record->Role;
  }
  return qobject_cast<const QDialog*>(&Window) ? R::Dialog : R::Plain;
}

QWidget* WindowOwnerOf(const QWidget& Window) {
  const TRoleRecord* record = RecordOf(Window);
  // Help asked from a dialog that has gone belongs to the window the dialog
  // was opened over.
  if (record && !record->OwnerLine.empty()) return FirstShown(record->OwnerLine);
  // A dialog belongs to the window it is opened over.
  if (WindowRoleOf(Window) == R::Dialog && Window.parentWidget()) return Window.parentWidget()->window();
  return nullptr;
}

namespace {

// Sees the program's windows come and go; raises what the rules keep over a
// window that came to the front.
class TWindowOrder final : public QObject {
 public:
  TWindowOrder() : QObject(qApp) {
    setObjectName(QLatin1String(KeeperName));
    qApp->installEventFilter(this);
    SetWindowSystemRestackHandler([this](QWidget& Window) { Told(Window); });
  }

  QPointer<QWidget> LastServed;  // the last window activated that is neither a dialog nor kept in front

  // The window the user works in: the one last clicked or typed in when
  // that came after the last activation and it is still shown, else the
  // active one. Under a window manager whose keys follow the pointer (twm)
  // the activation of the window clicked may come after the click.
  QWidget* WorkedIn() const {
    if (FLastInput && FInputTurn > FActivationTurn && IsOnScreen(*FLastInput)) return FLastInput;
    return QApplication::activeWindow();
  }
  TWindowStackingSource StackingSource = WindowSystemStacking;

  // Whether Modal blocks Window (as Qt does: an application-modal window
  // blocks every window but its own and the modal windows opened after it,
  // with their own windows, such as their help; a window-modal one, the
  // windows it belongs to).
  bool Blocks(const QWidget& Modal, const QWidget& Window) const {
    if (&Modal == &Window || !IsModalWindow(Modal) || DescendsFrom(Window, Modal)) return false;
    int depth = 0;
    for (const QWidget* w = &Window; w && depth < 64; w = OpenerWindowOf(*w), ++depth)
      if (IsModalWindow(*w) && ShownAfter(*w, Modal)) return false;
    if (Modal.windowModality() == Qt::ApplicationModal) return true;
    return DescendsFrom(Modal, Window);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    switch (Event->type()) {
      // Only the user's input (from the window system) counts, and only it
      // is looked into: keys the program sends itself reach objects that
      // are being taken down (a web view moving its focus as it goes).
      case QEvent::MouseButtonPress:
        if (Event->spontaneous()) NoteInput(Watched);
        return false;
      case QEvent::KeyPress:
        if (!Event->spontaneous()) return false;
        NoteInput(Watched);
        return HandleHelpKey(Watched, Event);
      case QEvent::Expose:
        if (auto* handle = qobject_cast<QWindow*>(Watched); handle && handle->isExposed()) {
          handle->setProperty(WasExposedProperty, true);
          WatchFrameOf(*handle);
        }
        return false;
      case QEvent::Show:
        return Shown(Watched, Event);
      case QEvent::WinIdChange:
        if (QWidget* window = OrderedWindow(Watched)) {
          if (const TRoleRecord* record = RecordOf(*window)) ApplyHeldOver(*window, *record);
          NativeWindowMadeAnew(*window);
        }
        return false;
      case QEvent::Enter:
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate:
      case QEvent::ZOrderChange:
      case QEvent::Hide:
        if (QWidget* window = OrderedWindow(Watched)) Changed(*window, Event->type());
        return false;
      default:
        return false;
    }
  }

 private:
  static bool ShownSince(uint64_t Turn, const QWidget& Closed) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w == &Closed || !IsOrderedKind(*w) || !IsOnScreen(*w)) continue;
      const TRoleRecord* record = RecordOf(*w);
      if (record && record->ShownTurn > Turn) return true;
    }
    return false;
  }

  static QWidget* LiveWidget(QObject* Watched) { return qobject_cast<QWidget*>(Watched); }

  void NoteInput(QObject* Watched) {
    QWidget* widget = LiveWidget(Watched);
    if (!widget) return;
    QWidget* window = widget->window();
    if (!IsOrderedKind(*window)) return;
    FLastInput = window;
    FInputTurn = ++FTurn;
    FToldAnswers.clear();
    // (an answer to the question over what the program came forward with
    // leaves it be)
    if (WindowRoleOf(*window) != R::Question) FBroughtFront = FBroughtWith = nullptr;
  }

  static QWidget* OrderedWindow(QObject* Watched) {
    QWidget* w = LiveWidget(Watched);
    return w && IsOrderedKind(*w) ? w : nullptr;
  }

  // A window shown has been framed by the time it is exposed: the window
  // system tells of that frame's restacks from now on.
  void WatchFrameOf(const QWindow& Handle) {
    std::erase_if(FUnwatched, [](const QPointer<QWidget>& w) { return !w; });
    const auto it = std::find_if(FUnwatched.begin(), FUnwatched.end(),
                                 [&](const QPointer<QWidget>& w) { return w->windowHandle() == &Handle; });
    if (it == FUnwatched.end()) return;
    QWidget* window = *it;
    FUnwatched.erase(it);
    WatchWindowSystemRestacks(*window);
    // Qt takes back the window manager's word of a hold as it maps a window.
    if (const TRoleRecord* record = RecordOf(*window)) ApplyHeldOver(*window, *record);
    // A restack before the frame was watched (the window manager's raise of
    // a window it maps, a click as soon as it shows) went unseen: the order
    // on the screen is looked at once now.
    Told(*window);
  }

  // The window the program showed last, before Showing, that the user has
  // not reached yet (neither activated nor clicked or typed in since), if
  // it is a window of its own: shown right after it (a run's Tree Explorer
  // asking at once whether to compute branch lengths), Showing comes from
  // it, and gives the front back to it, not to the window the user was in.
  // Itself: Showing too.
  QWidget* UnreachedWindow(const QWidget& Showing, bool Itself = false) const {
    for (auto it = FUnreached.rbegin(); it != FUnreached.rend(); ++it) {
      QWidget* w = *it;
      if (!w || (w == &Showing && !Itself) || !IsOnScreen(*w) || StandsIn(WindowRoleOf(*w))) continue;
      if (w != &Showing && Showing.isAncestorOf(w)) continue;
      const TRoleRecord* record = RecordOf(*w);
      if (record && record->ShownTurn > FInputTurn) return w;
    }
    return nullptr;
  }

  static uint64_t ShownTurnOf(const QWidget& Window) {
    const TRoleRecord* record = RecordOf(Window);
    return record ? record->ShownTurn : 0;
  }

  // The window of its own among Windows (but Skip) that showed last, after
  // Turn, and is on the screen (null: none).
  template <typename TWindows>
  static QWidget* NewestShownAfter(uint64_t Turn, const TWindows& Windows, const QWidget* Skip = nullptr) {
    QWidget* newest = nullptr;
    for (QWidget* w : Windows) {
      if (!w || w == Skip || !IsOnScreen(*w) || StandsIn(WindowRoleOf(*w))) continue;
      if (const uint64_t shown = ShownTurnOf(*w); shown > Turn) {
        newest = w;
        Turn = shown;
      }
    }
    return newest;
  }

  // The newest window of its own shown after Turn that has not had the keys
  // since (null: none).
  QWidget* NewestUnreachedSince(uint64_t Turn, const QWidget& Closed) const {
    return NewestShownAfter(Turn, FUnreached, &Closed);
  }

  // A window the program just showed whose native window Qt makes anew (a
  // browser window once its web view is in place) lost the keys the
  // program asked for it with the native window they were asked for: asked
  // again, it has them once it is on the screen.
  void NativeWindowMadeAnew(QWidget& Window) {
    if (!Window.isVisible() || Window.isMinimized() || UnreachedWindow(Window, true) != &Window) return;
    if (QApplication::activeWindow() != &Window) Window.activateWindow();
  }

  // The window a window closed since the user's last input gave the front
  // back to: Showing, shown before that front was seen to (the progress
  // window of a computation the answer started, the next file's question),
  // comes from it too, and gives it back in turn.
  QWidget* FrontPassedOn(const QWidget& Showing) const {
    QWidget* w = FPassedOn;
    if (!w || FPassedOnTurn < FInputTurn || w == &Showing || !IsOnScreen(*w) || Showing.isAncestorOf(w)) return nullptr;
    return w;
  }

  bool ShownAfter(const QWidget& A, const QWidget& B) const {
    const auto a = std::find(FModals.begin(), FModals.end(), &A), b = std::find(FModals.begin(), FModals.end(), &B);
    return a != FModals.end() && b != FModals.end() && a > b;
  }

  bool Shown(QObject* Watched, QEvent* Event);
  void MoveBlockedHelpAside(QWidget& Question);
  void FreeHelpAgain(const QWidget& Answered);
  static bool Frees(const QWidget& Question, const QWidget& Window);
  void Changed(QWidget& Window, QEvent::Type Type);

 public:
  void Told(QWidget& Window);
  // A shown window shown again (help opened for another page): it keeps the
  // front a window closed meanwhile would give back.
  void ShownAgain(QWidget& Window) { MadeRecordOf(Window).ShownTurn = ++FTurn; }

  // The program came forward with Front (BringProgramForward): a question
  // shown next comes from it, and gives the front back to it, also where the
  // window system has not yet told of its activation as the question shows.
  // With: the window Front belongs to, brought forward under it (the
  // workflow editor of its catalogue): it comes back with Front too.
  void BroughtForward(QWidget& Front, QWidget* With) {
    FPassedOn = &Front;
    FPassedOnTurn = ++FTurn;
    FBroughtFront = &Front;
    FBroughtWith = With;
  }

  // The window Window belongs to (a tool's owner), when the user has not
  // visited it either since it showed: the two came up together.
  QWidget* UnvisitedOwnerOf(const QWidget& Window) const {
    QWidget* owner = WindowOwnerOf(Window);
    if (!owner || owner == &Window || !IsOnScreen(*owner)) return nullptr;
    const TRoleRecord* record = RecordOf(*owner);
    return record && record->ShownTurn > FInputTurn ? owner : nullptr;
  }

  // The newest window of its own the program showed since the user last
  // clicked or typed (a run's Tree Explorer, the explorer of a file just
  // read), whether or not the window manager gave it the keys; null: none.
  QWidget* NewestUnvisited() const {
    QList<QWidget*> windows = QApplication::topLevelWidgets();
    windows.removeIf([](const QWidget* w) { return !IsOrderedKind(*w); });
    return NewestShownAfter(FInputTurn, windows);
  }

 private:
  void Schedule();
  void Restack();
  struct TFront;
  void GiveFrontBack(QWidget& Back);
  void RaiseOver(QWidget& Front, const TFront& Came, bool RaiseFront);
  void Raise(QWidget& Window);
  std::vector<QWidget*> PassStacking(const std::vector<QWidget*>& Shown);
  std::vector<QWidget*> WindowsOver(QWidget& Front, bool JustShown, const std::vector<QWidget*>& Shown) const;
  TWindowPair PairOf(QWidget& Upper, QWidget& Lower, bool LowerJustShown) const;

  QObject* FDelivering = nullptr;  // a show being delivered to its window before it is placed
  QPointer<QWidget> FLastInput;
  uint64_t FTurn = 0, FInputTurn = 0, FActivationTurn = 0;  // which came last: input or an activation
  bool FRaising = false;                                    // our own raises are not fronts
  bool FPending = false;
  // The answers given to the window system's word since the user's last
  // input or show, or since the order on the screen was last seen as the
  // rules want it: a window manager that keeps undoing an answer (a rule
  // against its own stacking of transients) brings the same word back at
  // once, before the answer is seen in place, and is left alone past a few
  // quick repeats. An answer seen in place, or asked for again more slowly
  // (a user's next click on a title bar), is given any number of times.
  struct TToldAnswer {
    QWidget* Front = nullptr;
    std::vector<QWidget*> Raised;
    std::chrono::steady_clock::time_point At;
    int QuickRepeats = 0;
  };
  std::vector<TToldAnswer> FToldAnswers;
  bool AnswerToldAgain(QWidget& Front, const std::vector<QWidget*>& Raised);
  // Whether no window of Stacking (lowest first; empty: not known) stands
  // under a window it rises over.
  bool StandsAsTheRulesWant(const std::vector<QWidget*>& Stacking) const {
    for (auto lower = Stacking.begin(); lower != Stacking.end(); ++lower)
      for (auto upper = lower + 1; upper != Stacking.end(); ++upper)
        if (RisesOver(PairOf(**lower, **upper, false))) return false;
    return !Stacking.empty();
  }
  // How a window came to the front.
  struct TFront {
    QPointer<QWidget> Window;
    bool JustShown = false;       // shown, or activated or raised as part of being shown
    bool Showing = false;         // its show itself
    bool ByWindowSystem = false;  // activated or entered: the window manager has stacked what it stacks
    bool ByPointer = false;       // the pointer entered it: acted on only where the order on the screen is known
    bool Told = false;            // the window system said it restacked it
    bool BroughtUp = false;       // raised by the program with a question over it
  };
  // The window Question asks about (SetAskedAbout), when it is on the
  // screen and not the window the user works in (null: none).
  QWidget* AskedAbout(const QWidget& Question) const {
    const TRoleRecord* record = RecordOf(Question);
    QWidget* about = record ? record->AskedAbout.data() : nullptr;
    if (!about || about == &Question || !IsModalWindow(Question) || !IsOnScreen(*about)) return nullptr;
    return about == WorkedIn() ? nullptr : about;
  }
  std::vector<TFront> FFronts;
  // The order on the screen as one pass of Restack sees it: asked of the
  // window system once, with the raises the pass asked for before (the
  // window manager has not done them yet) and after laid over it. Several
  // words of the window system answered in one pass (a busy machine brings
  // them together) then each see the order the raises before will leave.
  struct TPassOrder {
    bool Asked = false;
    std::vector<QWidget*> Order;   // lowest first; empty: not known
    std::vector<QWidget*> Raised;  // in the order asked
  } FPass;
  // The windows those closed while the user worked in them came from, with
  // the turn each closed at.
  std::vector<std::pair<QPointer<QWidget>, uint64_t>> FGiveBack;
  // The last of those, and the turn it closed at.
  QPointer<QWidget> FPassedOn;
  uint64_t FPassedOnTurn = 0;
  // The window the program came forward with and the window it belongs to,
  // until the user works in a window other than a question.
  QPointer<QWidget> FBroughtFront, FBroughtWith;
  std::vector<QPointer<QWidget>> FJustShown;  // shown, not yet activated
  // Shown, not activated themselves since: the window manager's activation
  // of another (the main window as a run's progress window goes) does not
  // reach them.
  std::vector<QPointer<QWidget>> FUnreached;
  std::vector<QPointer<QWidget>> FUnwatched;  // shown, their frames not watched yet
  std::vector<QPointer<QWidget>> FModals;     // in the order shown
};

bool TWindowOrder::Shown(QObject* Watched, QEvent* Event) {
  if (Watched == FDelivering) return false;
  QWidget* window = OrderedWindow(Watched);
  if (!window) return false;
  TRoleRecord& record = MadeRecordOf(*window);
  // Where the user was as the window shows: the window closed later gives
  // the front back to it. A window opened together with the window it
  // belongs to (a command's editor and the editor's first dialog or its
  // catalogue, a tool of its own) gives it back to that window, which the
  // user has not reached yet.
  QWidget* opener = OpenerWindowOf(*window);
  if (!opener) opener = WindowOwnerOf(*window);
  const bool openerJustShown =
      opener && opener->isVisible() && std::find(FJustShown.begin(), FJustShown.end(), opener) != FJustShown.end();
  // Shown as no window has the keys, or as the window that has them goes
  // (the question before it): from the window the user last worked in.
  QWidget* from = WorkedIn();
  if (!from || !from->isVisible()) from = LastServed;
  // Opened with it, the window gives the front back to its opener, unless a
  // window of its own that is not the opener's tool showed after the opener
  // and the user has not reached either: that one is newer to the user (the
  // window of a file named at start, shown right after the main window and
  // before the main window's first-start question, whether or not it is a
  // child window of the main window).
  QWidget* unreached = UnreachedWindow(*window);
  const bool newerOfItsOwn = openerJustShown && unreached && unreached != opener &&
                             ShownTurnOf(*unreached) > ShownTurnOf(*opener) && WindowOwnerOf(*unreached) != opener &&
                             HeldOverWindow(*unreached) != opener;
  if (openerJustShown && !newerOfItsOwn)
    record.CameFrom = opener;
  else if (unreached)
    record.CameFrom = unreached;
  else if (QWidget* passed = FrontPassedOn(*window))
    record.CameFrom = passed;
  else if (from && from->isVisible() && from != window && !window->isAncestorOf(from))
    record.CameFrom = from;
  record.PassesFrontOn = record.CameFrom && record.CameFrom == FrontPassedOn(*window);
  record.ShownTurn = ++FTurn;
  FToldAnswers.clear();
  if (IsModalWindow(*window)) {
    std::erase_if(FModals, [&](const QPointer<QWidget>& w) { return !w || w == window; });
    FModals.emplace_back(window);
  }
  std::erase_if(FJustShown, [&](const QPointer<QWidget>& w) { return !w || w == window; });
  FJustShown.emplace_back(window);
  std::erase_if(FUnreached, [&](const QPointer<QWidget>& w) { return !w || w == window; });
  FUnreached.emplace_back(window);
  if (WindowSystemStackingKnown()) {
    std::erase_if(FUnwatched, [&](const QPointer<QWidget>& w) { return !w || w == window; });
    FUnwatched.emplace_back(window);
  }
  // Kept in front and of no window of its own: the window system holds it
  // in front of the window it serves.
  if (record.InFront && !window->parentWidget()) {
    record.HeldOver = ServedWindow(*window);
    record.HeldLine = LineFrom(record.HeldOver);
    record.Holds = record.HoldsServed = true;
    ApplyHeldOver(*window, record);
  }
  // A question about a window other than the one the user works in (a
  // quit asking each window with unsaved work) brings that window up under
  // it: the user sees what it asks about.
  if (QWidget* about = AskedAbout(*window)) FFronts.push_back({about, false, false, false, false, false, true});
  FFronts.push_back({window, true, true, false, false});
  Schedule();
  const bool question = IsModalWindow(*window);
  if (!WindowPlacementInstalled() && !question) return false;
  // The window's own show handling comes first (many a window sizes itself
  // there, a dialog centres itself over its parent); the window is placed
  // after it, still before it reaches the screen.
  QPointer<QWidget> guard(window);
  QObject* outer = FDelivering;
  FDelivering = Watched;
  QCoreApplication::sendEvent(Watched, Event);
  FDelivering = outer;
  if (!guard) return true;
  if (WindowPlacementInstalled()) PlaceNewWindow(*window);
  if (question) MoveBlockedHelpAside(*window);
  return true;
}

// Help that a question blocks (asked before it, from a window it blocks)
// stays in view beside the question rather than under it, as near as the
// screen has room beside the question as it stands (the question is not
// moved: help under it hides none of it); and it stays usable meanwhile.
void TWindowOrder::MoveBlockedHelpAside(QWidget& Question) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == &Question || !IsOrderedKind(*w) || !w->isVisible() || WindowRoleOf(*w) != R::Help) continue;
    if (!Blocks(Question, *w)) continue;
    TRoleRecord& record = MadeRecordOf(*w);
    record.FreedBy = &Question;
    ApplyHeldOver(*w, record);
    if (IsOnScreen(*w) && w->frameGeometry().intersects(Question.frameGeometry()))
      PlaceBeside(*w, Question, true, true);
  }
}

// A question answered: help it freed is freed by the question still waiting
// that blocks it, else held over its own window again.
void TWindowOrder::FreeHelpAgain(const QWidget& Answered) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    TRoleRecord* record = RecordOf(*w);
    if (!record || record->FreedBy != &Answered) continue;
    QWidget* by = nullptr;
    for (auto it = FModals.rbegin(); it != FModals.rend() && !by; ++it)
      if (*it && *it != &Answered && (*it)->isVisible() && Blocks(**it, *w)) by = *it;
    record->FreedBy = by;
    ApplyHeldOver(*w, *record);
  }
}

bool TWindowOrder::Frees(const QWidget& Question, const QWidget& Window) {
  const TRoleRecord* record = RecordOf(Window);
  return record && record->FreedBy == &Question;
}

void TWindowOrder::Told(QWidget& Window) {
  if (!IsOrderedKind(Window) || !IsOnScreen(Window)) return;
  FFronts.push_back({&Window, false, false, true, true, true});
  Schedule();
}

void TWindowOrder::Changed(QWidget& Window, QEvent::Type Type) {
  if (Type == QEvent::Enter) {
    if (!Window.isVisible()) return;
    FFronts.push_back({&Window, false, false, true, true});
  } else if (Type == QEvent::ZOrderChange) {
    if (FRaising || !Window.isVisible()) return;
    // A window raised by the program as it shows is still being shown.
    const bool justShown = std::find(FJustShown.begin(), FJustShown.end(), &Window) != FJustShown.end();
    FFronts.push_back({&Window, justShown, false, false, false});
  } else if (Type == QEvent::WindowActivate) {
    // The activation that follows a show belongs to it; any other ends what
    // was just shown.
    const bool justShown = std::find(FJustShown.begin(), FJustShown.end(), &Window) != FJustShown.end();
    FJustShown.clear();
    // A window a question blocks is not reached by its activation (the
    // window manager's, as it shows while the question waits): the user
    // cannot work in it yet.
    const bool blocked = std::any_of(FModals.begin(), FModals.end(), [&](const QPointer<QWidget>& m) {
      return m && m != &Window && m->isVisible() && Blocks(*m, Window);
    });
    if (!blocked) std::erase_if(FUnreached, [&](const QPointer<QWidget>& w) { return !w || w == &Window; });
    FActivationTurn = ++FTurn;
    FFronts.push_back({&Window, justShown, false, true, false});
    if (!StandsIn(WindowRoleOf(Window))) LastServed = &Window;
  } else if (Type == QEvent::WindowDeactivate) {
    // Qt takes the keys from a window as it hides it: a window hidden while
    // the user works in it leaves a window the user did not pick with them.
    if (!Window.isHidden()) return;
    // Taken now: a box goes as soon as it is answered.
    const TRoleRecord* record = RecordOf(Window);
    // A window that showed meanwhile (a run's result, the Tree Explorer of a
    // file read while the first-start question waited) stays in view: the
    // newest of them the user has not reached gets the front, which a
    // window manager that keeps a question's own window right under it
    // (openbox) would leave to that window; else the window manager's pick
    // stands.
    QWidget* back = nullptr;
    if (record && ShownSince(record->ShownTurn, Window)) {
      back = NewestUnreachedSince(record->ShownTurn, Window);
      if (!back) return;
    } else {
      back = WindowRoleOf(Window) == R::Help ? WindowOwnerOf(Window) : nullptr;
      if (!back && record && record->CameFrom) back = record->CameFrom->window();
    }
    // Not to a window a question blocks: to the question that waits.
    for (auto it = FModals.rbegin(); back && it != FModals.rend(); ++it)
      if (*it && *it != &Window && (*it)->isVisible() && Blocks(**it, *back)) back = *it;
    if (!back || back == &Window) return;
    FGiveBack.emplace_back(back, FTurn);
    FPassedOn = back;
    FPassedOnTurn = FTurn;
  } else {  // Hide (a minimised window is still shown)
    const bool wasModal = std::find(FModals.begin(), FModals.end(), &Window) != FModals.end();
    std::erase_if(FModals, [&](const QPointer<QWidget>& w) { return !w || w == &Window; });
    std::erase_if(FJustShown, [&](const QPointer<QWidget>& w) { return !w || w == &Window; });
    std::erase_if(FUnreached, [&](const QPointer<QWidget>& w) { return !w || w == &Window; });
    if (wasModal) FreeHelpAgain(Window);
    // A window that took over the front a closed one gave back and goes
    // without having had the keys (a progress window shown without them)
    // hands it on; one that had them does as it loses them.
    const TRoleRecord* record = RecordOf(Window);
    if (!record || !record->PassesFrontOn || !record->CameFrom || QApplication::activeWindow() == &Window ||
        ShownSince(record->ShownTurn, Window))
      return;
    FGiveBack.emplace_back(record->CameFrom->window(), FTurn);
    FPassedOn = record->CameFrom->window();
    FPassedOnTurn = FTurn;
  }
  Schedule();
}

void TWindowOrder::Schedule() {
  if (FPending) return;
  FPending = true;
  // After the show has reached the window system: a raise sent before the
  // window is mapped would leave the new window on top.
  QMetaObject::invokeMethod(
      this, [this] { Restack(); }, Qt::QueuedConnection);
}

void TWindowOrder::Restack() {
  FPending = false;
  FPass = {};
  const auto giveBack = std::move(FGiveBack);
  FGiveBack.clear();
  // A window shown between the close and this pass (the next dialog of a
  // command) keeps the front the closed one would give back.
  for (const auto& [w, closedAt] : giveBack)
    if (w && !ShownSince(closedAt, *w)) GiveFrontBack(*w);
  const std::vector<TFront> fronts = std::move(FFronts);
  FFronts.clear();
  // One pass per window, however many events brought it to the front, in
  // the order it last came there.
  std::vector<TFront> merged;
  for (const TFront& f : fronts) {
    if (!f.Window) continue;
    TFront m = f;
    for (auto it = merged.begin(); it != merged.end(); ++it) {
      if (it->Window != f.Window) continue;
      m.JustShown = m.JustShown || it->JustShown;
      m.Showing = m.Showing || it->Showing;
      m.ByWindowSystem = m.ByWindowSystem && it->ByWindowSystem;
      m.ByPointer = m.ByPointer && it->ByPointer;
      m.BroughtUp = m.BroughtUp || it->BroughtUp;
      merged.erase(it);
      break;
    }
    merged.push_back(m);
  }
  for (size_t i = 0; i < merged.size(); ++i) {
    const TFront& f = merged[i];
    // A window shown is raised itself, in the order shown, unless the
    // program raised another after it. The window system's word that came
    // after it in the same pass (an activation the window manager gives as
    // a dialog closes) does not count: no user is that quick.
    const bool raisedLater = std::any_of(merged.begin() + static_cast<std::ptrdiff_t>(i) + 1, merged.end(),
                                         [](const TFront& g) { return !g.ByWindowSystem && !g.Showing; });
    if (f.Window && IsOnScreen(*f.Window)) RaiseOver(*f.Window, f, (f.Showing || f.BroughtUp) && !raisedLater);
  }
  FPass = {};
}

void TWindowOrder::Raise(QWidget& Window) {
  FRaising = true;
  Window.raise();
  FRaising = false;
  FPass.Raised.push_back(&Window);
  if (std::erase(FPass.Order, &Window)) FPass.Order.push_back(&Window);
}

std::vector<QWidget*> TWindowOrder::PassStacking(const std::vector<QWidget*>& Shown) {
  if (!FPass.Asked) {
    FPass.Asked = true;
    FPass.Order = StackingSource(Shown);
    for (QWidget* w : FPass.Raised)
      if (std::erase(FPass.Order, w)) FPass.Order.push_back(w);
  }
  return FPass.Order;
}

void TWindowOrder::GiveFrontBack(QWidget& Back) {
  if (!IsOnScreen(Back)) return;
  // A question shown meanwhile keeps the front.
  QWidget* active = QApplication::activeWindow();
  if (active && active != &Back && active->isVisible() && WindowRoleOf(*active) == R::Question) return;
  // The window the program came forward with gets the front back with the
  // window it belongs to (a question of the main window, which openbox
  // brings up with it, went over both).
  if (&Back == FBroughtFront && FBroughtWith && IsOnScreen(*FBroughtWith)) Raise(*FBroughtWith);
  Raise(Back);
  Back.activateWindow();
  FFronts.push_back({&Back, false, false, false, false});
}

TWindowPair TWindowOrder::PairOf(QWidget& Upper, QWidget& Lower, bool LowerJustShown) const {
  TWindowPair p;
  p.Upper = WindowRoleOf(Upper);
  p.Lower = WindowRoleOf(Lower);
  // Help stays over the window it was asked from also while a question
  // blocks both: the window manager holds it in front of that window, so
  // one that keeps a question's own window right under the question
  // (openbox) raises the help between the two.
  p.LowerIsOwner = WindowOwnerOf(Upper) == &Lower;
  p.UpperBlocksLower = p.Upper == R::Question && Blocks(Upper, Lower);
  if (p.Lower == R::Help) {
    const QWidget* asker = WindowOwnerOf(Lower);
    p.LowerAskedFromUnderUpper = asker != &Upper && (!asker || RisesOver({p.Upper, WindowRoleOf(*asker)}));
  }
  if (LowerJustShown) {
    const TRoleRecord* record = RecordOf(Lower);
    p.LowerOpenedFromUpper = record && record->CameFrom == &Upper;
  }
  return p;
}

std::vector<QWidget*> TWindowOrder::WindowsOver(QWidget& Front, bool JustShown,
                                                const std::vector<QWidget*>& Shown) const {
  // Every window the rules keep over the front, and over those.
  std::vector<QWidget*> over;
  std::vector<QWidget*> todo{&Front};
  while (!todo.empty()) {
    QWidget* lower = todo.back();
    todo.pop_back();
    for (QWidget* w : Shown) {
      if (w == &Front || std::find(over.begin(), over.end(), w) != over.end()) continue;
      if (!RisesOver(PairOf(*w, *lower, JustShown && lower == &Front))) continue;
      over.push_back(w);
      todo.push_back(w);
    }
  }
  // Lowest first: a window once those it rises over are raised; where the
  // rules leave the order open, by rank, then as the windows were listed.
  std::vector<QWidget*> order;
  while (!over.empty()) {
    auto ready = over.end();
    for (auto it = over.begin(); it != over.end(); ++it) {
      const bool waits = std::any_of(over.begin(), over.end(), [&](QWidget* other) {
        return other != *it && RisesOver(PairOf(**it, *other, false));
      });
      if (waits) continue;
      if (ready == over.end() || RaiseRank(WindowRoleOf(**it)) < RaiseRank(WindowRoleOf(**ready))) ready = it;
    }
    if (ready == over.end()) ready = over.begin();  // rules that go round: any order ends it
    order.push_back(*ready);
    over.erase(ready);
  }
  return order;
}

// Raises Front where it was shown and the windows the rules keep over it.
void TWindowOrder::RaiseOver(QWidget& Front, const TFront& Came, bool RaiseFront) {
  const bool JustShown = Came.JustShown;
  std::vector<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (IsOrderedKind(*w) && IsOnScreen(*w)) shown.push_back(w);
  // A window the program shows comes to the front, also where the window
  // manager would have stacked it under the window with the keys (openbox
  // does, for a window that did not get them).
  if (RaiseFront) Raise(Front);
  const std::vector<QWidget*> over = WindowsOver(Front, JustShown, shown);
  if (over.empty()) return;
  // The order on the screen is worth asking only once the window manager
  // has stacked what it stacks (an activation, the pointer): a window just
  // shown, or raised by the program as it shows, is not stacked yet.
  const bool ask = StackingSource && Came.ByWindowSystem && !JustShown && !RaiseFront;
  std::vector<QWidget*> stacking = ask ? PassStacking(shown) : std::vector<QWidget*>();
  if (stacking.empty() && Came.ByPointer) return;
  const auto under = [&](QWidget& W) {
    const auto at = std::find(stacking.begin(), stacking.end(), &W);
    for (auto above = at; above != stacking.end(); ++above)
      if (*above != &W && RisesOver(PairOf(W, **above, JustShown && *above == &Front))) return true;
    return at == stacking.end();
  };
  std::vector<QWidget*> toRaise;
  for (QWidget* w : over) {
    if (!stacking.empty()) {
      if (!under(*w)) continue;
      std::erase(stacking, w);
      stacking.push_back(w);
    }
    toRaise.push_back(w);
  }
  if (Came.Told && toRaise.empty() && StandsAsTheRulesWant(stacking)) FToldAnswers.clear();
  if (Came.Told && !toRaise.empty() && !AnswerToldAgain(Front, toRaise)) return;
  for (QWidget* w : toRaise) Raise(*w);
  // Typing goes to the question that waits, not to the window it blocks.
  if (QApplication::activeWindow() != &Front) return;
  for (auto it = over.rbegin(); it != over.rend(); ++it) {
    if (WindowRoleOf(**it) == R::Question && Blocks(**it, Front) && !Frees(**it, Front)) {
      (*it)->activateWindow();
      break;
    }
  }
}

bool TWindowOrder::AnswerToldAgain(QWidget& Front, const std::vector<QWidget*>& Raised) {
  // Sooner than a user clicks again, later than a window manager answers.
  constexpr std::chrono::milliseconds Quick(1000);
  // A busy machine brings a few quick repeats of a good answer: the window
  // manager's word on a raise comes before it has done the next one.
  constexpr int QuickRepeatsAnswered = 8;
  const auto now = std::chrono::steady_clock::now();
  auto it = std::find_if(FToldAnswers.begin(), FToldAnswers.end(),
                         [&](const TToldAnswer& A) { return A.Front == &Front && A.Raised == Raised; });
  if (it == FToldAnswers.end()) {
    FToldAnswers.push_back({&Front, Raised, now, 0});
    return true;
  }
  it->QuickRepeats = now - it->At < Quick ? it->QuickRepeats + 1 : 0;
  it->At = now;
  return it->QuickRepeats <= QuickRepeatsAnswered;
}

TWindowOrder* Keeper() {
  if (!qApp) return nullptr;
  if (auto* keeper = qApp->findChild<TWindowOrder*>(QLatin1String(KeeperName), Qt::FindDirectChildrenOnly))
    return keeper;
  return new TWindowOrder;
}

}  // namespace

void InstallWindowOrder() { Keeper(); }

void NoteWindowSystemRestack(QWidget& Window) {
  if (TWindowOrder* keeper = Keeper()) keeper->Told(Window);
}

TWindowStackingSource SetWindowStackingSource(TWindowStackingSource Source) {
  TWindowOrder* keeper = Keeper();
  if (!keeper) return {};
  std::swap(keeper->StackingSource, Source);
  return Source;
}

void SetWindowRole(QWidget& Window, TWindowRole Role, QWidget* Owner) {
  InstallWindowOrder();
  TRoleRecord& record = MadeRecordOf(Window);
  if (Role == R::InFront) {
    record.InFront = true;
    return;
  }
  record.HasRole = Role != R::Plain && Role != R::Question;
  record.Role = record.HasRole ? Role : R::Plain;
  record.Owner = Owner;
  record.OwnerLine = LineFrom(Owner);
}

void SetAskedAbout(QWidget& Question, QWidget& Window) {
  InstallWindowOrder();
  MadeRecordOf(Question).AskedAbout = Window.window();
}

void HoldOver(QWidget& Window, QWidget* Owner) {
  InstallWindowOrder();
  TRoleRecord& record = MadeRecordOf(Window);
  record.HeldOver = Owner;
  record.HeldLine = LineFrom(Owner);
  record.Holds = true;
  ApplyHeldOver(Window, record);
}

QWidget* HeldOverWindow(const QWidget& Window) {
  const TRoleRecord* record = RecordOf(Window);
  return record && record->Holds ? FirstShown(record->HeldLine) : nullptr;
}

void ReleaseHold(QWidget& Window) {
  TRoleRecord* record = RecordOf(Window);
  if (!record || !record->Holds) return;
  record->Holds = false;
  record->HeldOver = nullptr;
  record->HeldLine.clear();
  if (QWindow* handle = Window.windowHandle(); handle && !Window.parentWidget()) handle->setTransientParent(nullptr);
}

void SetKeptInFront(QWidget& Window, bool On) {
  if (On) InstallWindowOrder();
  TRoleRecord* record = On ? &MadeRecordOf(Window) : RecordOf(Window);
  if (!record) return;
  record->InFront = On;
  if (!On && record->HoldsServed) {
    record->HoldsServed = false;
    ReleaseHold(Window);
  }
}

bool KeptInFront(const QWidget& Window) {
  const TRoleRecord* record = RecordOf(Window);
  return record && record->InFront;
}

QWidget* ServedWindow(const QWidget& Window) {
  const auto standsIn = [](const QWidget& W) { return StandsIn(WindowRoleOf(W)); };
  QWidget* active = QApplication::activeWindow();
  if (active && active != &Window && !standsIn(*active)) return active;
  const TWindowOrder* keeper = Keeper();
  QWidget* last = keeper ? keeper->LastServed.data() : nullptr;
  if (last && last != &Window && last->isVisible() && !standsIn(*last)) return last;
  // Nothing activated yet: the window the active dialog belongs to.
  while (active && (active == &Window || standsIn(*active)))
    active = active->parentWidget() ? active->parentWidget()->window() : nullptr;
  return active && active->isVisible() ? active : nullptr;
}

void ShowHelpWindow(QWidget& Help) {
  InstallWindowOrder();
  // Asked from the modal dialog being answered, the help window is that
  // dialog's: Qt then lets the user read, scroll and close it while the
  // dialog waits.
  QWidget* asker = QApplication::activeModalWidget();
  if (!asker || asker == &Help) asker = Keeper()->WorkedIn();
  if (asker == &Help || (asker && Help.isAncestorOf(asker))) asker = WindowOwnerOf(Help);
  if (asker && !asker->isVisible()) asker = nullptr;
  SetWindowRole(Help, R::Help, asker);
  Help.winId();
  HoldOver(Help, asker);
  if (Help.isMinimized()) Help.setWindowState(Help.windowState() & ~Qt::WindowMinimized);
  const auto frame = [&Help] { return Help.isVisible() ? Help.frameGeometry() : QRect(Help.pos(), Help.size()); };
  // Shown again, it took its help size where it stands: whole on the screen
  // first, then beside what it would cover there.
  if (Help.isVisible()) KeepOnScreen(Help);
  // Beside a dialog, hiding none of its buttons.
  if (asker && WindowRoleOf(*asker) != R::Plain && WindowRoleOf(*asker) != R::Tool) {
    if (!Help.isVisible() || frame().intersects(asker->frameGeometry())) PlaceBeside(Help, *asker, true);
  } else {
    // Beside a window kept in front that stays over it (a run's progress
    // window and its Stop), rather than under it, as near as there is room
    // beside it as it stands.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w == &Help || w == asker || !IsOrderedKind(*w) || !IsOnScreen(*w) || WindowRoleOf(*w) != R::InFront) continue;
      if (!frame().intersects(w->frameGeometry())) continue;
      PlaceBeside(Help, *w, true, true);
      break;
    }
  }
  if (Help.isVisible()) {
    Keeper()->ShownAgain(Help);
    Help.raise();
  } else {
    Help.show();
  }
  Help.activateWindow();
}

void ShowAnew(QWidget& Window) {
  InstallWindowOrder();
  if (Window.isMinimized()) Window.showNormal();
  if (Window.isVisible()) Keeper()->ShownAgain(Window);
  Window.show();
  Window.raise();
}

void BringProgramForward(QWidget& Main) {
  InstallWindowOrder();
  if (Main.isMinimized()) Main.showNormal();
  QWidget* front = Keeper()->NewestUnvisited();
  if (!front) front = &Main;
  QWidget* with = Keeper()->UnvisitedOwnerOf(*front);
  if (with) with->raise();
  front->raise();
  front->activateWindow();
  Keeper()->BroughtForward(*front, with);
}

bool WindowLostFromScreen(const QWidget& Window) {
  if (!IsOnScreen(Window)) return false;
  const QWindow* handle = Window.windowHandle();
  return handle && handle->property(WasExposedProperty).toBool() && !handle->isExposed();
}

}  // namespace zova
