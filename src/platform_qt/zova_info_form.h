#pragma once
// TZovaInfoForm: the information window. It shows a message of any length
// with one OK button and has its own button in the main window's tray (the
// data readers explain with it why the explorers of a large data set are off).
// One window at a time (ZovaInfoForm). User-interface thread only.

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace zova {

class TZovaInfoForm : public QDialog {
  Q_OBJECT
 public:
  explicit TZovaInfoForm(QWidget* Owner);
  ~TZovaInfoForm() override;
  // Shows Text; the window grows to fit its lines and never shrinks here.
  void SetInfoText(const std::string& Text);
  // The height the text needs: borders, the button panel and a line per
  // line feed plus three, lines LineHeight high.
  static int NeededHeight(const std::string& Text, int LineHeight);

  QLabel* StaticText1 = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* OkButton = nullptr;

  static constexpr int TextBorder = 20;
  static constexpr int PanelHeight = 43;

 protected:
  void showEvent(QShowEvent* Event) override;
};

// The window when it exists.
TZovaInfoForm* ZovaInfoForm();
// The window (made with Owner when it does not exist) showing Text.
TZovaInfoForm* ShowZovaInfo(QWidget* Owner, const std::string& Text);

}  // namespace zova
