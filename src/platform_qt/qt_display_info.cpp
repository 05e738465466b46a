#include "platform_qt/qt_display_info.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QScreen>

namespace zova {

std::vector<std::string> TQtDisplayInfo::GetFontNames() const {
  std::vector<std::string> names;
  for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdString());
  return names;
}

int32_t TQtDisplayInfo::ScreenPixelsPerInch() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? static_cast<int32_t>(screen->logicalDotsPerInch() + 0.5) : 96;
}

uint32_t TQtDisplayInfo::SystemColorToRGB(uint32_t Index) const {
  // The system colour numbers of the stored colour values, mapped to the palette roles that play their part.
  QPalette::ColorRole role = QPalette::WindowText;
  switch (Index) {
    case 5:  // window background
      role = QPalette::Base;
      break;
    case 13:  // highlight
      role = QPalette::Highlight;
      break;
    case 14:  // highlighted text
      role = QPalette::HighlightedText;
      break;
    case 15:  // button face
      role = QPalette::Button;
      break;
    case 18:  // button text
      role = QPalette::ButtonText;
      break;
    default:
      role = QPalette::WindowText;
  }
  const QColor c = QApplication::palette().color(role);
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

}  // namespace zova
