/*
 * Shows longer messages in one window that is made on first use and then filled again.
 * ShowZovaInfo finds or makes the window, sets its text, which may make it taller, and brings it
 * to the front. The window asks for its tray button whenever it is shown and gives it up when it
 * is destroyed.
 */
#include "platform_qt/zova_info_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/version.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/zova_window_info.h"

namespace zova {

namespace {
QPointer<TZovaInfoForm> gInfoForm;
}  // namespace

TZovaInfoForm* ZovaInfoForm() { return gInfoForm.data(); }

TZovaInfoForm* ShowZovaInfo(QWidget* Owner, const std::string& Text) {
  // Owner counts only when the window is made; later calls keep the first owner. If that owner
  // deletes the window, the guarded pointer turns null and a new one is made.
  if (!gInfoForm) gInfoForm = new TZovaInfoForm(Owner);
  gInfoForm->SetInfoText(Text);
  gInfoForm->show();
  gInfoForm->raise();
  return gInfoForm.data();
}

TZovaInfoForm::TZovaInfoForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("ZovaInfoForm"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX()));
  QFont f = font();
  f.setPointSize(12);
  setFont(f);
  setStyleSheet(QStringLiteral("QLabel#StaticText1 { color: #333333; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* textLayout = new QVBoxLayout;
  textLayout->setContentsMargins(TextBorder, TextBorder, TextBorder, TextBorder);
  StaticText1 = new QLabel(this);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  StaticText1->setWordWrap(true);
  StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  StaticText1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  textLayout->addWidget(StaticText1);
  layout->addLayout(textLayout, 1);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(PanelHeight);
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(0, 4, 0, 4);
  OkButton = new QPushButton(QStringLiteral("OK"), Panel1);
  OkButton->setObjectName(QStringLiteral("OkAction"));
  OkButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  OkButton->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addStretch();
  layout->addWidget(Panel1);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  resize(533, 236);
  setMinimumWidth(OkButton->sizeHint().width() + 20);
}

TZovaInfoForm::~TZovaInfoForm() { RemoveWindowFromTray(this); }

void TZovaInfoForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Runs at every show, so the tray can get several requests for the same window.
  AddWindowToTray(this);
}

int TZovaInfoForm::NeededHeight(const std::string& Text, int LineHeight) {
  const auto lineFeeds = static_cast<int>(std::count(Text.begin(), Text.end(), '\n'));
  return 2 * TextBorder + PanelHeight + (lineFeeds + 3) * LineHeight;
}

void TZovaInfoForm::SetInfoText(const std::string& Text) {
  StaticText1->setText(ToQString(Text));
  const int needed = NeededHeight(Text, Panel1->fontMetrics().height());
  // At the starting height of 236 a need of 173 changes nothing, while 317 makes the window
  // taller; a height the user has enlarged is kept.
  resize(width(), std::max(height(), needed));
}

}  // namespace zova
