// The web tools manager: descriptions and the install marks, which live
// only in the dialog.
#include "links/ui/third_party_form.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace zova {
namespace {

QString Installed(const TThirdPartyForm& F, int Row) { return F.StringGrid1->item(Row, 2)->text(); }

TEST(ThirdPartyForm, MarksAndDescriptions) {
  TThirdPartyForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("ZOVA Web Tools Manager"));
  EXPECT_EQ(form.StringGrid1->item(0, 1)->text(), QStringLiteral("Datamonkey (SLAC)"));
  EXPECT_EQ(form.StringGrid1->item(1, 1)->text(), QStringLiteral("Chronora (Divergence Times)"));
  form.CellSelected(0, 1);
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), SlacDescription);
  form.CellSelected(1, 1);
  EXPECT_EQ(form.Memo1->toPlainText().toStdString(), ChronoraDescription);
  // Nothing ticked: Install marks both "False", Uninstall changes nothing.
  form.InstallButton->click();
  EXPECT_EQ(Installed(form, 0), QStringLiteral("False"));
  form.UninstallButton->click();
  EXPECT_EQ(Installed(form, 1), QStringLiteral("False"));
  // Both ticked and installed; one unticked and Uninstall clears the other.
  for (int r = 0; r < 2; ++r) form.StringGrid1->item(r, 0)->setCheckState(Qt::Checked);
  form.InstallButton->click();
  form.StringGrid1->item(0, 0)->setCheckState(Qt::Unchecked);
  form.UninstallButton->click();
  EXPECT_EQ(Installed(form, 0), QStringLiteral("True"));
  EXPECT_EQ(Installed(form, 1), QString());
}

}  // namespace
}  // namespace zova
