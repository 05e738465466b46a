// The gene-to-species window offscreen: filled from the saved map (a gene named
// twice there is noted, not a reason to drop the map), edited, checked on
// save, and its mapping kept for the next run.

#include "genedups/ui/taxon_species_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "explorers/ui/taxon_dialogs.h"
#include "genedups/taxon_species.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using TLines = std::vector<std::string>;

void WriteSaved(const std::string& Text) {
  std::ofstream(SavedSpeciesMapFile(), std::ios::binary | std::ios::trunc) << Text;
}

struct TDlg {
  TSpeciesMapDlg Dlg;
  QStringList Messages;
  bool Answer = true;
  TDlg() {
    Dlg.ShowMessage = [this](const QString& M) { Messages << M; };
    Dlg.Confirm = [this](const QString& M) {
      Messages << M;
      return Answer;
    };
  }
};

TEST(SpeciesMapDlg, FilledFromTheSavedMapEvenWhenItNamesAGeneTwice) {
  WriteSaved("g1=human\ng2=mouse\ng1=chimp\n");
  TDlg D;
  D.Dlg.LoadTaxaNames({"g1", "G2", "g3"});
  EXPECT_EQ(D.Dlg.SpeciesNames(), (TLines{"human", "", ""}));  // G2 differs in case
  EXPECT_NE(D.Dlg.Notice().indexOf("more than once"), -1);
  EXPECT_NE(D.Dlg.Notice().indexOf("g1"), -1);
  EXPECT_EQ(D.Dlg.Grid()->rowCount(), 3);
  EXPECT_EQ(D.Dlg.Grid()->item(0, 1)->text(), "human");
}

TEST(SpeciesMapDlg, SaveRefusesABlankSpeciesThenKeepsTheMap) {
  WriteSaved("old=cow\n");
  TDlg D;
  D.Dlg.LoadTaxaNames({"g1", "g2"});
  D.Dlg.Grid()->item(0, 1)->setText("Homo");
  D.Dlg.SaveAndClose();
  EXPECT_EQ(D.Messages, QStringList{"All taxa require a species name"});
  EXPECT_EQ(D.Dlg.Grid()->currentRow(), 1);
  EXPECT_EQ(D.Dlg.result(), QDialog::Rejected);
  D.Dlg.Grid()->item(1, 1)->setText("Mus");
  D.Dlg.SaveAndClose();
  EXPECT_EQ(D.Dlg.result(), QDialog::Accepted);
  EXPECT_EQ(D.Dlg.BuildMapList(), (TLines{"g1=Homo", "g2=Mus"}));
  EXPECT_EQ(LoadSavedSpeciesMap().Lookup.size(), 3u);  // the older gene stays
}

TEST(SpeciesMapDlg, ImportNamesMissingGenesAndEmptyFile) {
  WriteSaved("");
  TDlg D;
  D.Dlg.LoadTaxaNames({"HBA human", "HBB mouse"});
  const std::string F = test::ScratchPath("import_map.txt");
  std::ofstream(F, std::ios::binary | std::ios::trunc) << "hba_HUMAN=Homo\nfrog=Xenopus\n";
  D.Dlg.ImportFromFile(QString::fromStdString(F));
  EXPECT_EQ(D.Dlg.SpeciesNames(), (TLines{"Homo", ""}));
  ASSERT_EQ(D.Messages.size(), 1);
  EXPECT_EQ(D.Messages[0], "Some imported names were not found in the active data: \r\n   frog\r\n");
  std::ofstream(F, std::ios::binary | std::ios::trunc) << "";
  D.Dlg.ImportFromFile(QString::fromStdString(F));
  EXPECT_EQ(D.Messages.back(), "Oh no! An error occurred: no key/value pairs found");
  EXPECT_EQ(D.Dlg.SpeciesNames(), (TLines{"Homo", ""}));  // nothing lost
}

TEST(SpeciesMapDlg, PasteCopyToRightAndSearch) {
  WriteSaved("");
  TDlg D;
  D.Dlg.LoadTaxaNames({"a1", "b1", "a2"});
  QApplication::clipboard()->setText("sp");
  D.Dlg.Grid()->setCurrentCell(0, 1);
  D.Dlg.Grid()->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 1), true);
  D.Dlg.PasteIntoSelection();
  EXPECT_EQ(D.Dlg.SpeciesNames(), (TLines{"sp", "sp", ""}));
  D.Answer = false;
  D.Dlg.CopyTaxaToSpecies(true);
  EXPECT_EQ(D.Messages.back(), "2 species name(s) will be overwritten. Is this ok?");
  EXPECT_EQ(D.Dlg.SpeciesNames(), (TLines{"sp", "sp", ""}));
  D.Answer = true;
  D.Dlg.CopyTaxaToSpecies(true);
  EXPECT_EQ(D.Dlg.SpeciesNames(), (TLines{"a1", "b1", "a2"}));
  D.Dlg.SearchEdit()->setText(" A ");
  D.Dlg.Search(false);  // up from nothing: the last hit (species of a2)
  EXPECT_EQ(D.Dlg.Grid()->currentRow(), 2);
  EXPECT_EQ(D.Dlg.Grid()->currentColumn(), 1);
  D.Dlg.Search(true);  // down from the last wraps to the first (gene a1)
  EXPECT_EQ(D.Dlg.Grid()->currentRow(), 0);
  EXPECT_EQ(D.Dlg.Grid()->currentColumn(), 0);
  D.Dlg.SearchEdit()->setText("zz");
  D.Dlg.Search(true);
  EXPECT_EQ(D.Messages.back(), "The search term 'zz' was not found");
}

// A picture of the dialog for a look under Xvfb (ZOVA_SCREENSHOT_DIR set).
TEST(SpeciesMapDlg, Screenshot) {
  const char* Dir = getenv("ZOVA_SCREENSHOT_DIR");
  if (!Dir) GTEST_SKIP() << "ZOVA_SCREENSHOT_DIR not set";
  WriteSaved("HBA_human=homo sapiens\nHBA_human=pan\n");
  TDlg D;
  D.Dlg.LoadTaxaNames({"HBA_human", "HBA_mouse", "HBB_rat", "MYO_frog"});
  D.Dlg.show();
  QTest::qWait(200);
  D.Dlg.grab().save(QString(Dir) + "/taxon_species_dlg.png");
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

TEST(SpeciesMapDlg, CleaningChangesTheChosenRowsAndRevertsOnNo) {
  WriteSaved("");
  TDlg D;
  D.Dlg.LoadTaxaNames({"g1", "g2", "g3"});
  const TLines Typed = {"Homo sapiens 12", "Mus 7 musculus", "Rattus 3"};
  for (int R = 0; R < 3; ++R) D.Dlg.Grid()->item(R, 1)->setText(QString::fromStdString(Typed[R]));
  D.Dlg.Grid()->clearSelection();
  D.Dlg.Grid()->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 1), true);
  D.Answer = true;  // only the selected rows
  D.Dlg.CleanSpeciesNames();
  EXPECT_EQ(D.Messages.back(), "Edit species names only for selected rows?");
  auto* Clean = D.Dlg.CleanDialog();
  Clean->StripNumericTokensCheckbox->setChecked(true);
  Clean->StripNonAlphaNumericCheckBox->setChecked(false);
  Clean->StripTextCheckBox->setChecked(false);
  Clean->StripByRegexCheckBox->setChecked(false);
  Clean->MaxTokensCheckbox->setChecked(false);
  Clean->ApplyClick();
  EXPECT_EQ(D.Dlg.SpeciesNames(), (TLines{"Homo sapiens", "Mus musculus", "Rattus 3"}));
  D.Answer = false;  // do not keep the changes
  Clean->DoneClick();
  EXPECT_EQ(D.Messages.back(), "One or more species names have been modified. Save these changes?");
  EXPECT_EQ(D.Dlg.SpeciesNames(), Typed);
}

// A message over the dialog may outlast it: its window closes meanwhile and
// takes the dialog along. Import and search then touch nothing of it after
// the message (under AddressSanitizer a touch is a use after free).
TEST(SpeciesMapDlg, AMessageDuringWhichTheWindowWentEndsTheCommand) {
  WriteSaved("");
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "import" : "search");
    auto* window = new QWidget;
    QPointer<TSpeciesMapDlg> dlg = new TSpeciesMapDlg(window);
    int shown = 0;
    dlg->ShowMessage = [&shown, window](const QString&) {
      ++shown;
      delete window;
    };
    dlg->LoadTaxaNames({"g1", "g2"});
    if (which == 0) {
      dlg->ImportFromFile(QString::fromStdString(test::ScratchPath("no_such_map.txt")));
    } else {
      dlg->SearchEdit()->setText("absent");
      dlg->Search(true);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(dlg.isNull());
  }
}

}  // namespace
}  // namespace zova
