#pragma once
// The file, folder, font and colour choosers and the text box a window opens
// over itself, as Qt's static getters (QFileDialog::getSaveFileName and the
// like) offer them,
// but with the dialog held by a guard (command_dialog.h): Qt's getters keep
// it on their stack, and a window that goes while it waits takes it along,
// which frees it twice. A chooser whose window went answers as cancelled.
// User-interface thread only.

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QFont>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>

namespace zova {

QString GuardedOpenFileName(QWidget* Parent = nullptr, const QString& Caption = {}, const QString& Dir = {},
                            const QString& Filter = {}, QString* SelectedFilter = nullptr,
                            QFileDialog::Options Options = {});
QStringList GuardedOpenFileNames(QWidget* Parent = nullptr, const QString& Caption = {}, const QString& Dir = {},
                                 const QString& Filter = {}, QString* SelectedFilter = nullptr,
                                 QFileDialog::Options Options = {});
QString GuardedSaveFileName(QWidget* Parent = nullptr, const QString& Caption = {}, const QString& Dir = {},
                            const QString& Filter = {}, QString* SelectedFilter = nullptr,
                            QFileDialog::Options Options = {});
QString GuardedExistingDirectory(QWidget* Parent = nullptr, const QString& Caption = {}, const QString& Dir = {},
                                 QFileDialog::Options Options = QFileDialog::ShowDirsOnly);
// Initial when cancelled (Ok false).
QFont GuardedFont(bool* Ok, const QFont& Initial, QWidget* Parent = nullptr, const QString& Title = {},
                  QFontDialog::FontDialogOptions Options = {});
// Invalid when cancelled.
QColor GuardedColor(const QColor& Initial = Qt::white, QWidget* Parent = nullptr, const QString& Title = {},
                    QColorDialog::ColorDialogOptions Options = {});
// The text typed; Ok false (and the text empty) when cancelled.
QString GuardedText(QWidget* Parent, const QString& Title, const QString& Label,
                    QLineEdit::EchoMode Mode = QLineEdit::Normal, const QString& Text = {}, bool* Ok = nullptr,
                    Qt::InputMethodHints Hints = Qt::ImhNone);

}  // namespace zova
