#pragma once
// TImageForm, the holder of the pictures every window shares (ImageForm, made
// at start-up and kept for the run): the icons of tool bars, menus and
// actions, the logo and the help picture, in a normal and a large size chosen
// by the display's scale and the main window's icon-size setting.
//
// Pictures come from the freedesktop icon theme installed with the program
// (Adwaita), looked up by name; the logo is drawn by the program. Qt dialogs
// use real push buttons, so there are no pictures of dialog buttons.
//
// User-interface thread only.

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

class QToolBar;
class QWidget;

namespace zova {

class TImageForm : public QObject {
  Q_OBJECT
 public:
  explicit TImageForm(QObject* Parent = nullptr);
  ~TImageForm() override;

  // Makes the installed icon theme the one QIcon::fromTheme uses.
  static void UseIconTheme();
  // The theme's icon of that name; an empty icon when the theme lacks it.
  static QIcon ThemeIcon(const char* Name);

  // The main window's icon-size setting.
  bool UseLargeIconSize = false;

  // The display scale of the primary screen (1 at the design's 96 dpi or below).
  static double DisplayScaleNow();
  // n pixels at the screen's dots per inch.
  static int ScaleButtonImage(int Pixels);
  // The tool bars of Form take the shared icon size (18, or 32 with large
  // icons); the main window's own strips are left alone.
  void UpdateImgList(QWidget* Form) const;
  void UpdateToolbar(QToolBar* ToolBar) const;

  // The logo in 80 or, from a display scale of 1.25, 160 pixels.
  QList<QPixmap> GetLogoImageList() const;
  // Picture 0 normal, 1 under the mouse; 18 or 50 pixels.
  QList<QPixmap> GetHelpIconImageList() const;
  // The program's logo drawn at Size pixels.
  static QPixmap DrawLogo(int Size);
};

// The shared instance while it exists.
extern TImageForm* ImageForm;

}  // namespace zova
