/*
 * Builds three dialogs in code: an update offer, a usage-data consent form with a questionnaire,
 * and an about box with a password prompt in front of the developer settings. Child widgets belong
 * to their dialog, so Qt deletes them with it. Answers leave through callbacks the owner assigns
 * after construction, OnSave for the consent form and OnDeveloperSettings for the about box; both
 * are tested before the call, so an unassigned one is skipped. The update dialog instead opens the
 * address last given to ShowOffer, which therefore has to run before the user can click Download.
 */
#include "app/service_windows.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDate>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/image_form.h"
#include "app/shell/developer_lock.h"
#include "common/error_handling.h"
#include "common/main_menu_preferences.h"
#include "common/private_files.h"
#include "common/version.h"
#include "platform/dialogs.h"
#include "platform/document_opener.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"

namespace zova {

// ---- Update offer ----

TUpdatesDlg::TUpdatesDlg(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("UpdatesDlg"));
  setWindowTitle(QStringLiteral("ZOVA Update Check"));
  auto* layout = new QVBoxLayout(this);
  HeaderLbl = new QLabel(this);
  HeaderLbl->setObjectName(QStringLiteral("HeaderLbl"));
  QFont bold = HeaderLbl->font();
  bold.setBold(true);
  HeaderLbl->setFont(bold);
  layout->addWidget(HeaderLbl);
  MessagesMemo = new QPlainTextEdit(this);
  MessagesMemo->setObjectName(QStringLiteral("MessagesMemo"));
  MessagesMemo->setReadOnly(true);
  // The stretch factor of 1 gives the message text the spare height when the dialog is enlarged.
  layout->addWidget(MessagesMemo, 1);
  IgnoreUpdateCheckBox = new QCheckBox(QStringLiteral("Ignore this update"), this);
  IgnoreUpdateCheckBox->setObjectName(QStringLiteral("IgnoreUpdateCheckBox"));
  layout->addWidget(IgnoreUpdateCheckBox);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* download = buttons->addButton(QStringLiteral("Download"), QDialogButtonBox::AcceptRole);
  download->setObjectName(QStringLiteral("DownloadAction"));
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelAction"));
  layout->addWidget(buttons);
  connect(download, &QPushButton::clicked, this, [this] {
    try {
      // accept() follows OpenUrl inside the try, so an exception while opening leaves the dialog
      // up and the user can try again or cancel.
      DocumentOpener().OpenUrl(FDownloadUrl);
      accept();
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("An application error occurred when attempting to download the update: ") +
                            UserErrorText(e));
    }
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(520, 300);
}

void TUpdatesDlg::ShowOffer(const std::string& Header, const std::vector<std::string>& Lines,
                            const std::string& DownloadUrl) {
  // The Download handler reads this member at the click, not when it was connected, so the latest
  // offer's address is the one opened.
  FDownloadUrl = DownloadUrl;
  HeaderLbl->setText(ToQString(Header));
  // Clearing first lets one dialog serve several offers, because appendPlainText adds each line as
  // a new paragraph after the text already there.
  MessagesMemo->clear();
  for (const std::string& l : Lines) MessagesMemo->appendPlainText(ToQString(l));
}

// ---- Data collection ----

TDataCollectionSettingsForm::TDataCollectionSettingsForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("DataCollectionSettingsForm"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Data Collection Settings"));
  SetHelpPage(this, 0, "Usage_Data_Collection.htm");
  auto* layout = new QVBoxLayout(this);
  auto* allow = new QGroupBox(QStringLiteral("Allow ZOVA to Collect Anonymous Usage Data?"), this);
  auto* allowLayout = new QHBoxLayout(allow);
  // Both buttons get the group box as parent, and that makes them exclusive: Qt applies
  // auto-exclusivity among radio buttons with the same parent.
  YesBtn = new QRadioButton(QStringLiteral("Yes"), allow);
  YesBtn->setObjectName(QStringLiteral("YesBtn"));
  NoBtn = new QRadioButton(QStringLiteral("No"), allow);
  NoBtn->setObjectName(QStringLiteral("NoBtn"));
  allowLayout->addWidget(YesBtn);
  allowLayout->addWidget(NoBtn);
  allowLayout->addStretch();
  layout->addWidget(allow);
  auto* note = new QLabel(
      QStringLiteral("Note: these options can be changed at any time from the preferences menu on the ZOVA main form."),
      this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* why = new QLabel(
      QStringLiteral("The following feedback will help us understand who uses ZOVA and in what capacity and "
                     "help us improve ZOVA. All responses are confidential and will only be used for aggregate "
                     "reporting."),
      this);
  why->setWordWrap(true);
  layout->addWidget(why);
  auto* demo = new QGroupBox(QStringLiteral("Demographics"), this);
  auto* grid = new QGridLayout(demo);
  // Object names in the order of DemographicsCaptions and of TDemographics::Ticked, since one
  // index runs through all three. Moving an entry here alone would put a name on the wrong
  // question, and a list shorter than DemographicsCount would still compile, with null pointers at
  // its end.
  static constexpr const char* Names[DemographicsCount] = {
      "ResearcherAcademiaCb", "ResearcherIndustryCb", "ResearcherGovernmentCb", "PostdocCb",          "Instructor12Cb",
      "InstructorCollegeCb",  "DoctoralStudentCb",    "MastersStudentCb",       "BachelorsStudentCb", "SchoolStudentCb",
      "InUnitedStatesCb",     "UnderRepresentedCb",   "FirstGenerationCb",      "DisabilityCb",       "LowIncomeCb",
      "DeclineReportingCb"};
  for (int i = 0; i < DemographicsCount; ++i) {
    Boxes[static_cast<size_t>(i)] =
        new QCheckBox(QString::fromUtf8(DemographicsCaptions[static_cast<size_t>(i)]), demo);
    Boxes[static_cast<size_t>(i)]->setObjectName(QString::fromLatin1(Names[i]));
    // Fills the grid column by column, eight rows to a column: index 7 goes to row 7 of column 0,
    // index 8 to row 0 of column 1, index 15 to row 7 of column 1.
    grid->addWidget(Boxes[static_cast<size_t>(i)], i % 8, i / 8);
  }
  layout->addWidget(demo);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
  save->setObjectName(QStringLiteral("SaveAction"));
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  layout->addWidget(buttons);
  // The click goes to the checking handler and not straight to accept(), so an incomplete answer
  // can keep the form open.
  connect(save, &QPushButton::clicked, this, [this] { SaveActionExecute(); });
}

// Fills the form before it is shown. Whether Allowed holds a value also decides what reject() does
// later: with a value, closing leaves the stored choice alone; without one, closing stores "No".
void TDataCollectionSettingsForm::SetCurrentOptions(std::optional<bool> Allowed, const TDemographics& Answers) {
  FChoiceStored = Allowed.has_value();
  if (Allowed) {
    (*Allowed ? YesBtn : NoBtn)->setChecked(true);
  } else {
    // No preselected answer: exclusivity would keep one of them checked.
    YesBtn->setAutoExclusive(false);
    NoBtn->setAutoExclusive(false);
    YesBtn->setChecked(false);
    NoBtn->setChecked(false);
    // Exclusivity comes back only after both buttons are cleared; from here on, checking one
    // unchecks the other again.
    YesBtn->setAutoExclusive(true);
    NoBtn->setAutoExclusive(true);
  }
  // Every box is set, ticked or not, so nothing from an earlier call lingers.
  for (size_t i = 0; i < Boxes.size(); ++i) Boxes[i]->setChecked(Answers.Ticked[i]);
}

// Also false when neither button is checked, so code that must tell "No" from "not answered yet"
// has to look at NoBtn too, as SaveActionExecute does.
bool TDataCollectionSettingsForm::Allowed() const { return YesBtn->isChecked(); }

// Reads the boxes whatever the Yes/No answer is: ticks made before the user settled on "No" are
// still returned and passed to OnSave.
TDemographics TDataCollectionSettingsForm::Answers() const {
  TDemographics d;
  for (size_t i = 0; i < Boxes.size(); ++i) d.Ticked[i] = Boxes[i]->isChecked();
  return d;
}

// Each refusal returns before Store and accept(), so the form stays open with the user's entries
// intact.
void TDataCollectionSettingsForm::SaveActionExecute() {
  if (!YesBtn->isChecked() && !NoBtn->isChecked()) {
    Dialogs().ShowMessage("Please choose \"Yes\" or \"No\": may ZOVA collect anonymous usage data?");
    return;
  }
  // The questionnaire goes with the usage data; "No" needs nothing more.
  if (YesBtn->isChecked() && !Answers().SelectionIsMade()) {
    Dialogs().ShowMessage("Please select at least 1 \"Demographics\" item");
    return;
  }
  Store(Allowed());
  accept();
}

// Runs when the form is dismissed without saving; accept() does not come through here. On the
// first start, a user who checks "Yes" and then presses Escape without Save is therefore stored as
// "No".
void TDataCollectionSettingsForm::reject() {
  // Leaving the first question unanswered is a "No".
  if (!FChoiceStored) Store(false);
  QDialog::reject();
}

void TDataCollectionSettingsForm::Store(bool AllowedNow) {
  try {
    if (OnSave) OnSave(AllowedNow, Answers());
    // Set only after OnSave has returned. An exception skips this line, so the choice still counts
    // as not stored and a later reject() tries to store "No".
    FChoiceStored = true;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error when saving user preferences: ") + UserErrorText(e));
  }
}

// ---- About ----

TAboutBox::TAboutBox(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": About ZOVA (Build#: " + VER_ZOVA_BUILD() + ")"));
  auto* layout = new QHBoxLayout(this);
  auto* logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("Image1"));
  logo->setPixmap(TImageForm::DrawLogo(96));
  logo->setAlignment(Qt::AlignTop);
  layout->addWidget(logo);
  auto* text = new QVBoxLayout;
  VersionLabel = new QLabel(ToQString("Version " + VER_ZOVA_MAJOR_CHAR() + VER_ZOVA_MINOR()), this);
  VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
  QFont big = VersionLabel->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  VersionLabel->setFont(big);
  text->addWidget(VersionLabel);
  // The year comes from the computer's clock when the window is built, not from the build.
  CopyRightLabel =
      new QLabel(QStringLiteral("Copyright %1 the ZOVA developers").arg(QDate::currentDate().year()), this);
  CopyRightLabel->setObjectName(QStringLiteral("CopyRightLabel"));
  CopyRightLabel->setMaximumWidth(260);
  CopyRightLabel->setWordWrap(true);
  text->addWidget(CopyRightLabel);
  text->addWidget(new QLabel(ToQString(VER_ZOVA_CAPTION()), this));
  text->addWidget(new QLabel(ToQString("Build " + VER_ZOVA_BUILD() + ", " + ZovaPlatformName), this));
  auto* authors = new QLabel(QStringLiteral("Authors:"), this);
  authors->setObjectName(QStringLiteral("AuthorLabel"));
  text->addWidget(authors);
  auto* names = new QLabel(QStringLiteral("The ZOVA developers"), this);
  QFont bold = names->font();
  bold.setBold(true);
  names->setFont(bold);
  text->addWidget(names);
  DebugLabel = new QLabel(QStringLiteral("DEBUG VERSION"), this);
  DebugLabel->setObjectName(QStringLiteral("DebugLabel"));
  DebugLabel->hide();
  text->addWidget(DebugLabel);
  text->addStretch();
  auto* bottom = new QHBoxLayout;
  // The developer lock: a double click on the picture.
  Image2 = new QLabel(this);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setPixmap(TImageForm::ThemeIcon("changes-prevent").pixmap(16, 16));
  // QLabel has no double-click signal, so the dialog watches the picture's events in eventFilter.
  Image2->installEventFilter(this);
  bottom->addWidget(Image2, 0, Qt::AlignLeft | Qt::AlignBottom);
  bottom->addStretch();
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("Button1"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  bottom->addWidget(close);
  text->addLayout(bottom);
  layout->addLayout(text, 1);
  // The default prompt, which the owner may replace. ok starts as false, so a prompt that leaves
  // it untouched counts as cancelled.
  AskPassword = [this](std::string& Entry) {
    bool ok = false;
    const QString s = GuardedText(this, QStringLiteral("Authentication Needed"), QStringLiteral("Password"),
                                  QLineEdit::Password, QString(), &ok);
    Entry = s.toStdString();
    return ok;
  };
  // The settings file is looked up when Authenticate asks for the digest, not when the window is
  // built.
  ExpectedDigest = [] { return ReadDeveloperLockDigest(GetPrivateFile(PreferencesFileRelativePath, true)); };
}

bool TAboutBox::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Image2 && Event->type() == QEvent::MouseButtonDblClick) {
    Image2DblClick();
    // True ends the handling of the double click here; other events of the picture, such as single
    // clicks, go on to the base class.
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TAboutBox::Image2DblClick() {
  if (Authenticate()) {
    if (OnDeveloperSettings) OnDeveloperSettings();
  } else {
    Dialogs().ShowMessage("Authentication failed");
  }
}

// Remembers only success. After one correct entry, further double clicks in this window go
// straight to the settings; after a failed or cancelled one, the next double click asks again.
bool TAboutBox::Authenticate() {
  if (FAuthenticated) return true;
  std::string entry;
  // A cancelled box counts as an empty entry.
  if (!AskPassword || !AskPassword(entry)) entry.clear();
  FAuthenticated =
      DeveloperLockOpens(entry, ExpectedDigest ? ExpectedDigest() : std::string(), [](const std::string& S) {
        // The digest function is handed over as a callback and yields 32 lower-case hexadecimal
        // digits.
        return QCryptographicHash::hash(QByteArray::fromStdString(S), QCryptographicHash::Md5).toHex().toStdString();
      });
  return FAuthenticated;
}

}  // namespace zova
