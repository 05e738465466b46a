#include <gtest/gtest.h>

#include <QTimer>
#include <stdexcept>

#include "app/zova_application.h"
#include "app/zova_form.h"
#include "common/error_handling.h"
#include "main_window_fixture.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

TEST(ApplicationStart, MainWindowOpensAndClosesOffscreen) {
  test::TTestApplication application;
  TZovaApplication& app = *application;
  EXPECT_EQ(QApplication::applicationName().toStdString(), "ZOVA12");

  TScopedRecordingDialogs dialogs;
  TZovaForm form;
  form.show();
  EXPECT_EQ(ZovaForm, &form);
  EXPECT_TRUE(form.isVisible());

  // An exception thrown inside an event handler is shown, not fatal, and a
  // library's text is not what the user reads.
  QTimer::singleShot(0, [] { throw std::runtime_error("boom"); });
  QTimer::singleShot(10, &form, &QWidget::close);
  QTimer::singleShot(20, &app, &QApplication::quit);
  app.exec();
  EXPECT_FALSE(form.isVisible());
  auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Msg, "ZOVA application error: " + UserErrorText(std::runtime_error("boom")));
}

}  // namespace
}  // namespace zova
