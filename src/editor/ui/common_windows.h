#pragma once
// Three small shared windows and helpers:
//
// - TZovaImageViewer: shows one picture file, loads another and saves the
//   shown picture (format by the file's extension). Frees itself on close.
// - TDeveloperConsole (DeveloperConsole): a text log that exists only in
//   developer mode; WriteToDevConsole appends lines and shows it.
// - TTableViewColumns: the grid column resizer's view of a QTableView
//   (TGridColumnResizer works on it; the arithmetic is editor/grid_column_resizer.h).
//
// User-interface thread only.

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <string>

#include "editor/grid_column_resizer.h"

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTableView;

namespace zova {

class TZovaImageViewer : public QMainWindow {
  Q_OBJECT
 public:
  explicit TZovaImageViewer(QWidget* Owner = nullptr);
  // Loads the picture and sizes the window to it; raises when it cannot be read.
  void LoadImageFromFile(const std::string& FileName);
  // Caption := "<prefix>: <Text>".
  void SetCaption(const std::string& Text);
  // Saves the shown picture; raises when it cannot be written.
  void SaveImageToFile(const std::string& FileName);

  // Told when the viewer closes.
  std::function<void()> OnClose;
  QScrollArea* ScrollBox = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* StatusLabel = nullptr;
  QAction* SaveToFileAction = nullptr;
  QAction* LoadFromFileAction = nullptr;
  QAction* QuitAction = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;
};

class TDeveloperConsole : public QDialog {
  Q_OBJECT
 public:
  explicit TDeveloperConsole(QWidget* Owner = nullptr);
  int32_t LineCount() const;
  void AppendLine(const std::string& Text);

  QPlainTextEdit* Memo = nullptr;
  QPushButton* ClearButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QCheckBox* KeepOnTopCheckBox = nullptr;
};

// The console while it exists.
extern QPointer<TDeveloperConsole> DeveloperConsole;
// Appends Text (numbered with the line count when Numbered) and shows the
// console; does nothing outside developer mode.
void WriteToDevConsole(const std::string& Text, bool Numbered = false);

class TTableViewColumns : public IResizableGrid {
 public:
  explicit TTableViewColumns(QTableView& View) : FView(View) {}
  int32_t ColCount() const override;
  int32_t ColWidth(int32_t Col) const override;
  void SetColWidth(int32_t Col, int32_t Width) override;
  int32_t ClientWidth() const override;
  int32_t TextWidth(const std::string& Text) const override;
  void Invalidate() override;

 private:
  QTableView& FView;
};

}  // namespace zova
