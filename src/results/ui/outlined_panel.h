#pragma once
// A panel of the result dialogs: a plain widget with a background colour and
// a thin outline drawn four pixels inside its edge.

#include <QColor>
#include <QWidget>

namespace zova {

class TOutlinedPanel : public QWidget {
 public:
  explicit TOutlinedPanel(QWidget* Parent = nullptr);
  void SetBackground(const QColor& Colour);
  QColor Background() const { return FBackground; }

  static QColor FormColour() { return {248, 248, 247}; }
  static QColor OutlineColour() { return {139, 170, 198}; }
  static QColor ErrorColour() { return {235, 229, 255}; }

 protected:
  void paintEvent(QPaintEvent* Event) override;

 private:
  QColor FBackground = FormColour();
};

}  // namespace zova
