#include "platform_qt/form_properties.h"

#include <QSettings>

#include "common/private_files.h"
#include "platform_qt/qt_text.h"

namespace zova {

TFormProperties::TFormProperties(const std::string& Section) : FSection(ToQString(Section)) {
  try {
    FSettings = std::make_unique<QSettings>(ToQString(GetPrivateFile(FormPropertiesFile, true)), QSettings::IniFormat);
  } catch (...) {
    // Without a user folder the window keeps its defaults.
  }
}

TFormProperties::~TFormProperties() = default;

QVariant TFormProperties::Value(const QString& Key, const QVariant& Default) const {
  if (!FSettings) return Default;
  return FSettings->value(FSection + QLatin1Char('/') + Key, Default);
}

void TFormProperties::SetValue(const QString& Key, const QVariant& Value) {
  if (FSettings) FSettings->setValue(FSection + QLatin1Char('/') + Key, Value);
}

QFont TFormProperties::FontValue(const QString& Key, const QFont& Default) const {
  const QString text = Value(Key).toString();
  if (text.isEmpty()) return Default;
  QFont font;
  if (!font.fromString(text)) return Default;
  if (font.family() == QStringLiteral("default")) font.setFamily(QStringLiteral("Courier New"));
  return font;
}

void TFormProperties::SetFontValue(const QString& Key, const QFont& Font) {
  QFont copy = Font;
  if (copy.family() == QStringLiteral("Courier New")) copy.setFamily(QStringLiteral("default"));
  SetValue(Key, copy.toString());
}

void TFormProperties::Sync() {
  if (FSettings) FSettings->sync();
}

}  // namespace zova
