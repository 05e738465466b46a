#pragma once
// Form properties: what windows keep between runs (dialog folders and file
// names, fonts, sizes, check boxes) in "Private/Ini/ZOVASessionFile.ini" of
// the user's folder, one section per window class. A file that cannot be
// used is ignored (the defaults apply): a damaged one is renamed aside with
// ".damaged" added and the user is warned once per run, so it is neither
// read nor written over. User-interface thread only.

#include <QFont>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>

class QSettings;
class QWidget;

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

// A window's size and place, and the state of each named splitter and table
// header in it (columns), under Section. Restoring ignores values that do not
// fit (a screen that has gone, a header with other columns).
void SaveWindowGeometry(const QWidget& Window, const std::string& Section);
void RestoreWindowGeometry(QWidget& Window, const std::string& Section);
// The file is set aside and the warning shown at most once per run; tests
// reset the note.
void ResetDamagedFormPropertiesNote();

}  // namespace zova
