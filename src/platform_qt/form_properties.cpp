/*
 * Keeps window settings in an INI file through QSettings, with each key prefixed by the section. A
 * TFormProperties opens the file when constructed and, if it cannot be parsed, moves it aside and
 * starts on a new one. When opening throws, FSettings stays null and the object still works: reads
 * give defaults and writes do nothing. The geometry functions build such an object for one call.
 */
#include "platform_qt/form_properties.h"

#include <QFile>
#include <QHeaderView>
#include <QSettings>
#include <QSplitter>
#include <QWidget>
#include <atomic>

#include "common/private_files.h"
#include "platform/dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {
std::atomic<bool> gDamagedNoted{false};

// A file QSettings cannot parse is moved aside (a later save would lose what
// can still be recovered from it by hand) and the user is told once.
bool SetAsideIfDamaged(QSettings& Settings) {
  if (Settings.status() != QSettings::FormatError) return false;
  const QString file = Settings.fileName();
  const QString aside = file + QStringLiteral(".damaged");
  // QFile::rename does not overwrite, so an older ".damaged" file has to go first.
  QFile::remove(aside);
  QFile::rename(file, aside);
  // exchange returns the previous value, so only the first caller sees false and shows the
  // message.
  if (!gDamagedNoted.exchange(true))
    Dialogs().MessageDlg("The file of window sizes and settings was damaged and has been set aside as " +
                             aside.toStdString() + "; windows start with their default sizes.",
                         TMsgDlgType::mtWarning, {mbOK}, 0);
  return true;
}
}  // namespace

void ResetDamagedFormPropertiesNote() { gDamagedNoted = false; }

TFormProperties::TFormProperties(const std::string& Section) : FSection(ToQString(Section)) {
  try {
    const QString file = ToQString(GetPrivateFile(FormPropertiesFile, true));
    FSettings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    // The first object has already met the parse error; a new one on the same path starts without
    // the damaged content.
    if (SetAsideIfDamaged(*FSettings)) FSettings = std::make_unique<QSettings>(file, QSettings::IniFormat);
  } catch (...) {
    // Without a user folder the window keeps its defaults.
  }
}

TFormProperties::~TFormProperties() = default;

QVariant TFormProperties::Value(const QString& Key, const QVariant& Default) const {
  if (!FSettings) return Default;
  // Section "Main" and key "Geometry" give "Main/Geometry", which the INI format stores as
  // Geometry under [Main].
  return FSettings->value(FSection + QLatin1Char('/') + Key, Default);
}

void TFormProperties::SetValue(const QString& Key, const QVariant& Value) {
  if (FSettings) FSettings->setValue(FSection + QLatin1Char('/') + Key, Value);
}

// A missing key, an empty text and a description that QFont cannot parse all lead to Default.
QFont TFormProperties::FontValue(const QString& Key, const QFont& Default) const {
  const QString text = Value(Key).toString();
  if (text.isEmpty()) return Default;
  QFont font;
  if (!font.fromString(text)) return Default;
  if (font.family() == QStringLiteral("default")) font.setFamily(QStringLiteral("Courier New"));
  return font;
}

void TFormProperties::SetFontValue(const QString& Key, const QFont& Font) {
  // Works on a copy, so the caller's font keeps its real family name.
  QFont copy = Font;
  if (copy.family() == QStringLiteral("Courier New")) copy.setFamily(QStringLiteral("default"));
  SetValue(Key, copy.toString());
}

void TFormProperties::Sync() {
  if (FSettings) FSettings->sync();
}

void SaveWindowGeometry(const QWidget& Window, const std::string& Section) {
  TFormProperties p(Section);
  p.SetValue(QStringLiteral("Geometry"), Window.saveGeometry());
  for (const QSplitter* s : Window.findChildren<QSplitter*>())
    if (!s->objectName().isEmpty()) p.SetValue(QStringLiteral("Splitter_") + s->objectName(), s->saveState());
  for (const QHeaderView* h : Window.findChildren<QHeaderView*>())
    if (!h->objectName().isEmpty()) p.SetValue(QStringLiteral("Columns_") + h->objectName(), h->saveState());
  p.Sync();
}

void RestoreWindowGeometry(QWidget& Window, const std::string& Section) {
  const TFormProperties p(Section);
  const QByteArray geometry = p.Value(QStringLiteral("Geometry")).toByteArray();
  // On the first run nothing is stored, and the window is left as it was built.
  if (!geometry.isEmpty()) Window.restoreGeometry(geometry);
  for (QSplitter* s : Window.findChildren<QSplitter*>()) {
    const QByteArray state = p.Value(QStringLiteral("Splitter_") + s->objectName()).toByteArray();
    if (!s->objectName().isEmpty() && !state.isEmpty()) s->restoreState(state);
  }
  for (QHeaderView* h : Window.findChildren<QHeaderView*>()) {
    const QByteArray state = p.Value(QStringLiteral("Columns_") + h->objectName()).toByteArray();
    if (!h->objectName().isEmpty() && !state.isEmpty()) h->restoreState(state);
  }
}

}  // namespace zova
