/*
 * Pairs a file name edit with a format list and keeps the two in step: a change of the name text,
 * whether typed, browsed or set by the caller, reaches FileNameEditChange, which picks the list
 * row from the name. The row number doubles as the TImportFormatType value, so the controls
 * themselves hold the answer. The Help, Cancel and OK buttons only trigger the matching actions,
 * so a click and a shortcut take the same path. Once the dialog has closed, the caller reads the
 * result through the two getters.
 */
#include "formats/ui/format_convert_opt_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "common/version.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"

namespace zova {

TFormatConvertOptDlg::TFormatConvertOptDlg(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("FormatConvertOptDlg"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Select File and Format"));
  SetHelpPage(this, HelpContext);
  auto* layout = new QVBoxLayout(this);
  auto bold = [this](const char* Text) {
    auto* label = new QLabel(QString::fromUtf8(Text), this);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: grey"));
    return label;
  };
  layout->addWidget(bold("DATA FILE TO CONVERT:"));
  auto* fileRow = new QHBoxLayout();
  FileNameEdit = new QLineEdit(QStringLiteral("*.*"), this);
  FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
  fileRow->addWidget(FileNameEdit, 1);
  BitBtn4 = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QString(), this);
  BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
  BitBtn4->setToolTip(QStringLiteral("Choose a file"));
  fileRow->addWidget(BitBtn4);
  layout->addLayout(fileRow);
  layout->addWidget(bold("DATA FORMAT"));
  FormatCbx = new QComboBox(this);
  FormatCbx->setObjectName(QStringLiteral("FormatCbx"));
  FormatCbx->setEditable(false);
  // Row i has to stand for the TImportFormatType of value i, because rows and enum values are cast
  // into each other; a name added or moved here needs the same change in the enum.
  for (const char* name : FormatNames) FormatCbx->addItem(QString::fromUtf8(name));
  FormatCbx->setCurrentIndex(0);
  layout->addWidget(FormatCbx);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  HelpBtn = new QPushButton(QStringLiteral("Help"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  OkBtn->setDefault(true);
  for (QPushButton* b : {HelpBtn, CancelBtn, OkBtn}) {
    b->setMinimumSize(115, 30);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);

  OkAction = new QAction(QStringLiteral("OK"), this);
  OkAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  CancelAction = new QAction(QStringLiteral("Cancel"), this);
  CancelAction->setShortcut(QKeySequence(Qt::Key_Escape));
  HelpAction = new QAction(QStringLiteral("Help"), this);
  HelpAction->setShortcut(QKeySequence(Qt::Key_F1));
  // A shortcut works only once its action has been added to a widget.
  for (QAction* a : {OkAction, CancelAction, HelpAction}) addAction(a);
  connect(OkAction, &QAction::triggered, this, &QDialog::accept);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(HelpAction, &QAction::triggered, this, [] { Dialogs().ShowHelpContext(HelpContext); });
  connect(OkBtn, &QPushButton::clicked, OkAction, &QAction::trigger);
  connect(CancelBtn, &QPushButton::clicked, CancelAction, &QAction::trigger);
  connect(HelpBtn, &QPushButton::clicked, HelpAction, &QAction::trigger);
  // Connected after "*.*" is in place, so building the form selects no format. Unlike textEdited,
  // textChanged also fires for setText, which is how SetImportFileName updates the list.
  connect(FileNameEdit, &QLineEdit::textChanged, this, [this] { FileNameEditChange(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  resize(398, 183);
}

void TFormatConvertOptDlg::SetImportFileName(const std::string& Name) { FileNameEdit->setText(ToQString(Name)); }

std::string TFormatConvertOptDlg::GetImportFileName() const { return FileNameEdit->text().toStdString(); }

TImportFormatType TFormatConvertOptDlg::GetImportFileType() const {
  const int i = FormatCbx->currentIndex();
  if (i < 0 || i >= ImportFormatCount) return gm_NONE;
  return static_cast<TImportFormatType>(i);
}

void TFormatConvertOptDlg::FileNameEditChange() {
  // Replaces a format picked by hand whenever the name text changes, so a manual choice lasts only
  // if it is made after the name.
  FormatCbx->setCurrentIndex(static_cast<int>(GetInFileType(GetImportFileName())));
}

void TFormatConvertOptDlg::BitBtn4Click() {
  TFileDialogOptions options;
  options.Title = "Choose a file to convert";
  const QFileInfo current(FileNameEdit->text());
  // A pattern such as the initial "*.*" is normally no existing file, and the browser then opens
  // without a preset folder or name.
  if (current.isFile()) {
    options.InitialDir = current.absolutePath().toStdString();
    options.FileName = current.absoluteFilePath().toStdString();
  }
  const std::string chosen = FileDialogs().OpenFileName(options);
  // An empty result keeps the old name and format.
  if (!chosen.empty()) SetImportFileName(chosen);
}

}  // namespace zova
