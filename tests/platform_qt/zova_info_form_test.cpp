// The information window: one window, growing to fit its text but never
// shrinking, closed by OK.
#include "platform_qt/zova_info_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

namespace zova {
namespace {

TEST(ZovaInfoForm, GrowsToItsTextAndKeepsOneWindow) {
  // 2 x 20 border + 43 panel + (line feeds + 3) lines.
  EXPECT_EQ(TZovaInfoForm::NeededHeight("one line", 15), 40 + 43 + 3 * 15);
  EXPECT_EQ(TZovaInfoForm::NeededHeight("a\nb\nc", 15), 40 + 43 + 5 * 15);

  TZovaInfoForm* f = ShowZovaInfo(nullptr, "a\nb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ZovaInfoForm(), f);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->StaticText1->text(), QStringLiteral("a\nb"));
  const int start = f->height();
  EXPECT_GE(start, 236);  // two line feeds fit the designed size
  std::string tall;
  for (int i = 0; i < 40; ++i) tall += "line\n";
  EXPECT_EQ(ShowZovaInfo(nullptr, tall), f);
  const int line = f->Panel1->fontMetrics().height();
  EXPECT_EQ(f->height(), TZovaInfoForm::NeededHeight(tall, line));
  if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR")) {
    TZovaInfoForm fresh(nullptr);
    fresh.SetInfoText(
        "The Sequence Data Explorer is disabled because the active data is too large to display.\n\nAnalyses "
        "still use every site.");
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    fresh.grab().save(QString::fromStdString(std::string(dir) + "/info_form.png"));
  }
  f->SetInfoText("short again");
  EXPECT_EQ(f->height(), TZovaInfoForm::NeededHeight(tall, line));
  QTest::mouseClick(f->OkButton, Qt::LeftButton);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->result(), QDialog::Accepted);
  delete f;
  EXPECT_EQ(ZovaInfoForm(), nullptr);
}

}  // namespace
}  // namespace zova
