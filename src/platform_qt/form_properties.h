#pragma once
// Form properties: what windows keep between runs (dialog folders and file
// names, fonts, sizes, check boxes) in "Private/Ini/ZOVASessionFile.ini" of
// the user's folder, one section per window class. A file that cannot be
// used is ignored (the defaults apply). User-interface thread only.

#include <QFont>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>

class QSettings;

namespace zova {

inline constexpr char FormPropertiesFile[] = "Private/Ini/ZOVASessionFile.ini";

class TFormProperties {
 public:
  explicit TFormProperties(const std::string& Section);
  ~TFormProperties();
  TFormProperties(const TFormProperties&) = delete;
  TFormProperties& operator=(const TFormProperties&) = delete;

  QVariant Value(const QString& Key, const QVariant& Default = {}) const;
  void SetValue(const QString& Key, const QVariant& Value);
  // A font kept as its description; "Courier New" is stored as "default"
  // and "default" is read back as "Courier New".
  QFont FontValue(const QString& Key, const QFont& Default) const;
  void SetFontValue(const QString& Key, const QFont& Font);
  void Sync();

 private:
  std::unique_ptr<QSettings> FSettings;
  QString FSection;
};

}  // namespace zova
