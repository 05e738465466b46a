#pragma once
// TPleaseWait: the small "please wait" indicator shown around a short
// operation on the main thread (exports, saving, tree import): an action
// text, a bar and an optional Cancel button. It owns an optional window,
// TPleaseWaitDlg; made with CreateWithoutGUI it has none and shows nothing,
// so the same code runs without a user interface. The caller drives and
// polls it; main thread only.
//
// The window is never freed behind the object's back: closing it from the
// title bar counts as Cancel and hides it, and a window freed with its
// owner widget is noticed. Freed while a box asked over it is still open,
// it hides and goes once the box has. In prototyper mode it is never shown.

#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>

#include "data/data_services.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zova {

// Where a window is placed when shown.
enum class TFormPosition { poDesigned, poScreenCenter, poOwnerFormCenter };

class TPleaseWaitDlg final : public QDialog {
  Q_OBJECT
 public:
  explicit TPleaseWaitDlg(QWidget* Owner = nullptr);

  // Shows or removes Cancel; without it the title bar has no buttons.
  void SetShowCancel(bool Value);
  bool IsCancelled() const { return FCancelled; }

  QLabel* StringDispPanel = nullptr;
  QPushButton* CancelBtn = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QTimer* Timer1 = nullptr;

 public slots:
  void CancelBtnClick();
  void Timer1Timer();

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void reject() override;

 private:
  bool FCancelled = false;
  bool FShowCancel = true;
};

class TPleaseWait final : public IPleaseWait {
 public:
  // With a hidden window owned by AOwner.
  explicit TPleaseWait(QWidget* AOwner = nullptr);
  static std::unique_ptr<TPleaseWait> CreateWithoutGUI();
  ~TPleaseWait() override;
  TPleaseWait(const TPleaseWait&) = delete;
  TPleaseWait& operator=(const TPleaseWait&) = delete;

  void Show() override;
  void Hide() override;
  void SetVisible(bool AValue) override;
  bool GetVisible() const override;
  void SetPosition(TFormPosition AValue);
  void SetCaption(const std::string& AValue) override;
  // Shows the text at once and lets pending events run.
  void SetAction(const std::string& AValue) override;
  // The bar at min(AValue, 100); a percentage stops the self-advancing bar.
  void SetPercentDone(int32_t AValue) override;
  void SetShowCancel(bool AValue) override;
  bool GetIsCancel() const override;
  void SetToMarqueeMode() override;
  void UseProgressTimer(bool AValue) override;

  // The window, or null (without a user interface, or freed with its owner).
  TPleaseWaitDlg* Window() const { return FWindow.data(); }

 private:
  struct TNoGUI {};
  explicit TPleaseWait(TNoGUI) {}
  bool FCancel = false;
  QPointer<TPleaseWaitDlg> FWindow;
};

}  // namespace zova
