// TZovaForm: the right-hand column of outside tools (Ophrix, the
// divergence-time service, the codon-selection service, IQ-TREE) with their
// pop-ups, the links of the bottom strip (recent publications, the
// assistant, the hidden feedback link), the workflow tools and the few
// commands that only lead out of the program. Every web address is a
// setting: without one a command says which is missing and opens nothing.
#include <QAction>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <map>

#include "app/image_form.h"
#include "app/shell/service_settings.h"
#include "app/zova_form.h"
#include "browser/ui/zova_browser_frm.h"
#include "common/zova_switches.h"
#include "platform/dialogs.h"
#include "platform/document_opener.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

constexpr char PrototyperManualPath[] = "/web_help/index.htm#t=Prototyper_Overview.htm";
constexpr char CitationsPath[] = "/citations";
// The paper on version 12; the installation may name it otherwise.
constexpr char PublicationCaption[] = "ZOVA 12: the paper on this version";

// A text link: a hand cursor, one colour under the mouse and another after
// it left, and a click handler.
class TLinkLabel : public QLabel {
 public:
  TLinkLabel(const QString& Text, QColor Hover, QColor Left, QWidget* Parent)
      : QLabel(Text, Parent), FHover(Hover), FLeft(Left) {
    setCursor(Qt::PointingHandCursor);
  }
  std::function<void()> OnClick;
  void SetColour(const QColor& C) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, C);
    setPalette(p);
    update();
  }

 protected:
  void enterEvent(QEnterEvent* Event) override {
    SetColour(FHover);
    QLabel::enterEvent(Event);
  }
  void leaveEvent(QEvent* Event) override {
    SetColour(FLeft);
    QLabel::leaveEvent(Event);
  }
  void mouseReleaseEvent(QMouseEvent* Event) override {
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()) && OnClick) OnClick();
    QLabel::mouseReleaseEvent(Event);
  }

 private:
  QColor FHover, FLeft;
};

}  // namespace

void TZovaForm::CreateButtonActions() {
  NewAction(
      "WorkflowToolsAction", "Open Workflow Tools...", [this] { OpenWorkflowTools(); },
      "Open the Skeinry workflow tools");
  NewAction(
      "ZovaPrototyperOnlineManualAction", "ZOVA &Prototyper Online Manual",
      [this] {
        OpenServiceUrl(ServiceSettings().Website, PrototyperManualPath, "ZOVA web-site", "Website", "failed to open ");
      },
      "View the online documentation for the prototyper mode");
  NewAction("ZOVAXPubAction", PublicationCaption,
            [this] { OpenWebsitePage(ServiceSettings().Website, CitationsPath, "ZOVA web-site", "Website", "ZOVA"); });
  NewAction("ZovaNewsStoryAction", "ZOVA Software News",
            [this] { OpenWebsitePage(ServiceSettings().NewsStory, "", "news story", "NewsStory", "ZOVA"); });
  NewAction("ReconstructMigrationsAction", "Reconstruct Migrations", [] { Dialogs().ShowMessage("not implemented"); });
  // In no menu: the shortcut of a developer's test of the browser window.
  addAction(
      NewAction("ZOVABrowserAction", "Show ZOVA web browser", [] { Dialogs().ShowMessage("Hello ZOVABrowser."); }));
  // The codon-selection service's pop-up names its analysis, not the service.
  NewAction("SLACPopupAction", "Codon by Codon Selection (SLAC)", [this] {
    if (QAction* slac = Action("SLACAction")) slac->trigger();
  });
}

void TZovaForm::OpenWebsitePage(const std::string& Service, const std::string& Path, const std::string& What,
                                const std::string& Key, const std::string& Tab) {
  if (Service.empty()) {
    Dialogs().ShowMessage(ServiceNotSetMessage(What, Key));
    return;
  }
  try {
    TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(bmDefaultBrowser, this, false);
    w->GoToUrl(Service + Path, Tab);
    w->show();
  } catch (const std::exception& e) {
    ShowCommandError("Oh no! An error occurred when displaying the web browser: ", e);
  }
}

void TZovaForm::CreateOutsideToolsColumn() {
  FToolsColumn = new QToolBar(QStringLiteral("Outside tools"), this);
  FToolsColumn->setObjectName(QStringLiteral("ScrollBox1"));
  FToolsColumn->setMovable(false);
  FToolsColumn->setIconSize(QSize(44, 44));
  addToolBar(Qt::RightToolBarArea, FToolsColumn);

  auto popup = [this](const char* Name, std::initializer_list<const char*> Items) {
    auto* m = new QMenu(this);
    m->setObjectName(QString::fromLatin1(Name));
    AddSettingsToPopupMenu(m);
    for (const char* item : Items) m->addAction(Action(item));
    return m;
  };
  popup("IQTreePopup", {"IQTREETreeInfAction", "IQTREEModelSelAction"});
  popup("ChronoraDBPopup", {"NodeTimeAction", "TimelineAction", "DivizezoAction"});
  QMenu* datamonkey = popup("DatamonkeyPopup", {"SLACPopupAction"});
  // The service's job list lives in the Tools menu; here its item stays hidden.
  QAction* jobs = datamonkey->addAction(QStringLiteral("Job Results"));
  jobs->setObjectName(QStringLiteral("DatamonkeyPopupJobResults"));
  jobs->setVisible(false);

  struct TToolButton {
    const char* Name;
    const char* Caption;
    const char* Hint;
    const char* Icon;
    const char* Popup;  // "" for a command of its own
  };
  static constexpr TToolButton buttons[] = {
      {"OphrixBtn", "Ophrix", "Sparse learning of the genetic basis of a clade's traits (Ophrix)",
       "applications-engineering", ""},
      {"ChronoraBtn", "Chronora", "Visit the Chronora web site for pairwise divergence times, timelines and divizezos",
       "appointment-new", "ChronoraDBPopup"},
      {"DatamonkeyBtn", "Datamonkey",
       "Infer nonsynonymous (dN) and synonymous (dS) substitution rates on a per-site basis for a given coding "
       "alignment and corresponding phylogeny",
       "applications-internet", "DatamonkeyPopup"},
      {"IQTreeBtn", "IQ-TREE", "IQ-TREE2 tree inference and model selection", "applications-science", "IQTreePopup"},
  };
  for (const TToolButton& t : buttons) {
    auto* b = new QToolButton(FToolsColumn);
    b->setObjectName(QString::fromLatin1(t.Name));
    b->setText(QString::fromLatin1(t.Caption));
    b->setToolTip(QString::fromUtf8(t.Hint));
    b->setIcon(TImageForm::ThemeIcon(t.Icon));
    b->setIconSize(FToolsColumn->iconSize());
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumSize(73, 44);
    const std::string popupName = t.Popup;
    if (popupName.empty())
      connect(b, &QToolButton::clicked, this, [this] {
        if (QAction* a = Action("OphrixAction")) a->trigger();
      });
    else
      connect(b, &QToolButton::clicked, this, [this, popupName] { PopupBesideToolsColumn(popupName); });
    QAction* placed = FToolsColumn->addWidget(b);
    if (popupName == "IQTreePopup") FIQTreeBtnAction = placed;
  }
}

QPoint TZovaForm::ToolsPopupPoint(const QMenu& Popup, const QWidget& Button) const {
  // Left of the column, below the button: the menu never covers the column
  // or leaves the window's side, whatever the icon size.
  const QPoint buttonBottom = Button.mapTo(this, QPoint(0, Button.height()));
  const int left = FToolsColumn ? FToolsColumn->geometry().left() : Button.mapTo(this, QPoint(0, 0)).x();
  return {left - Popup.sizeHint().width(), buttonBottom.y()};
}

void TZovaForm::PopupBesideToolsColumn(const std::string& PopupName) {
  static const std::map<std::string, const char*> buttonOf = {
      {"IQTreePopup", "IQTreeBtn"}, {"ChronoraDBPopup", "ChronoraBtn"}, {"DatamonkeyPopup", "DatamonkeyBtn"}};
  const auto it = buttonOf.find(PopupName);
  if (it == buttonOf.end()) return;
  auto* popup = findChild<QMenu*>(ToQString(PopupName));
  auto* button = findChild<QToolButton*>(QString::fromLatin1(it->second));
  if (!popup || !button) return;
  popup->popup(mapToGlobal(ToolsPopupPoint(*popup, *button)));
}

void TZovaForm::CreateBottomLinks() {
  auto* pubs = new QMenu(this);
  pubs->setObjectName(QStringLiteral("PublicationsPopupMenu"));
  AddSettingsToPopupMenu(pubs);
  pubs->addAction(Action("ZOVAXPubAction"));
  pubs->addAction(Action("ZovaNewsStoryAction"));

  auto* spacer = new QWidget(FBottomToolbar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  FBottomToolbar->addWidget(spacer);

  auto* links = new QWidget(FBottomToolbar);
  links->setObjectName(QStringLiteral("BottomLinksPanel"));
  auto* column = new QVBoxLayout(links);
  column->setContentsMargins(8, 2, 8, 2);
  auto* publications =
      new TLinkLabel(QStringLiteral("RECENT PUBLICATIONS"), QColor(0, 152, 55), QColor(0, 0, 42), links);
  publications->setObjectName(QStringLiteral("PublicationsLink"));
  QFont bold = publications->font();
  bold.setBold(true);
  publications->setFont(bold);
  publications->SetColour(QColor(0, 42, 12));
  publications->OnClick = [this] { PublicationsLinkClick(); };
  column->addWidget(publications);
  auto* assistant = new TLinkLabel(QStringLiteral("ASK ZOVA Assistant"), QColor(0, 152, 55), QColor(0, 0, 42), links);
  assistant->setObjectName(QStringLiteral("ZovaAssistantLink"));
  assistant->setToolTip(QStringLiteral("Get help using the ZOVA AI Assistant"));
  assistant->OnClick = [this] { OpenServiceUrl(ServiceSettings().Assistant, "", "assistant", "Assistant"); };
  column->addWidget(assistant);
  FBottomToolbar->addWidget(links);

  // Kept hidden, as in the window's design; the bug button does the same.
  // A child of the pin-up strip, not one of its entries (those are windows).
  auto* feedback = new TLinkLabel(QStringLiteral("Feedback"), QColor(19, 149, 86), QColor(0, 42, 12), FPinupsToolbar);
  feedback->setObjectName(QStringLiteral("FeedbackLink"));
  feedback->OnClick = [this] { BugReportBtnClick(); };
  feedback->hide();
}

void TZovaForm::PublicationsLinkClick() {
  auto* popup = findChild<QMenu*>(QStringLiteral("PublicationsPopupMenu"));
  auto* label = findChild<QLabel*>(QStringLiteral("PublicationsLink"));
  if (!popup || !label) return;
  // Above the label, so that it never leaves the bottom of the window.
  const QPoint top = label->mapTo(this, QPoint(0, 0));
  popup->popup(mapToGlobal(QPoint(top.x(), top.y() - popup->sizeHint().height())));
}

void TZovaForm::BugReportBtnClick() {
  const std::string site = ServiceSettings().Website;
  if (site.empty()) {
    Dialogs().ShowMessage(ServiceNotSetMessage("ZOVA web-site", "Website"));
    return;
  }
  try {
    DocumentOpener().OpenUrl(site + "/bugs");
  } catch (const std::exception&) {
    Dialogs().ShowMessage("Oh no! An error occurred so that the requested operation could not be completed");
  }
}

void TZovaForm::OpenWorkflowTools() {
  if (ZovaRunMode != zrmWorkflow) {
    SetRunMode(zrmWorkflow);
    // A prototype data type was chosen: the switch opened the tools.
    if (IsPrototyper) return;
  }
  OpenWorkflowEditor();
}

}  // namespace zova
