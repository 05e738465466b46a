// The sequence export options dialog, the genes and domains dialog, the
// properties editor and the site picker, offscreen, driven from case tables.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

#include "data/data_export.h"
#include "data/data_writers_test_support.h"
#include "explorers/ui/explorer_modal.h"
#include "explorers/ui/gene_domain_dlg.h"
#include "explorers/ui/gene_domain_editor.h"
#include "explorers/ui/seq_export_options_dlg.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// ---- Export options ----

TEST(SeqExportOptionsDlg, FormatRulesAndTheOptionsRecord) {
  // Installed before the dialog exists and alive for the whole test, so the message raised by the
  // site number choice further down lands in Shown().
  TScopedRecordingDialogs dialogs;
  struct TCase {
    int Format;
    bool InterleavedEnabled;
    bool Interleaved;
    int Max;
    TZovaExportFormat Expected;
  };
  // Each row gives a format index, whether the interleaving box stays enabled and checked, the
  // highest sites-per-line value and the resulting export format. Excel (4) disables the box yet
  // leaves it checked, whereas Fasta (6) disables and unchecks it.
  for (const TCase& c : std::vector<TCase>{{6, false, false, SeqExportSitesPerLineLimit, zefFasta},
                                           {4, false, true, 250, zefExcel},
                                           {3, true, true, 50000000, zefPhylip},
                                           {1, true, true, 50000000, zefPaup4}}) {
    TSeqDataExportOptionsDlg dlg;
    // The box is ticked and 1000 entered before the format changes, so that the format rules have
    // something to act on: an unchecked box afterwards can only come from the switch.
    dlg.InterleavedChkBx->setChecked(true);
    dlg.SitesPerLineSE->setValue(1000);
    // QComboBox signals a change only when the index really differs. Stepping to another entry
    // first makes the next line a true change even if the dialog opened on c.Format, for example 0
    // and then 6.
    dlg.FormatCBx->setCurrentIndex(c.Format == 0 ? 1 : 0);
    dlg.FormatCBx->setCurrentIndex(c.Format);
    EXPECT_EQ(dlg.InterleavedChkBx->isEnabled(), c.InterleavedEnabled) << c.Format;
    EXPECT_EQ(dlg.InterleavedChkBx->isChecked(), c.Interleaved) << c.Format;
    EXPECT_EQ(dlg.SitesPerLineSE->maximum(), c.Max) << c.Format;
    EXPECT_EQ(dlg.ExportOptions()->ExportFormat, c.Expected);
    dlg.reject();
  }
  // Site numbers on top without interleaving: the message, and the ends instead.
  TSeqDataExportOptionsDlg dlg;
  dlg.FormatCBx->setCurrentIndex(0);
  // Interleaving has to be off before index 1 is chosen. With it off, the choice is answered by
  // the message and the box moves on to index 2.
  dlg.InterleavedChkBx->setChecked(false);
  dlg.SiteNumCBx->setCurrentIndex(1);
  EXPECT_EQ(dlg.SiteNumCBx->currentIndex(), 2);
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_EQ(dialogs.Shown().back().Msg, MsgSiteNumbersNeedInterleaving);
  // Codon positions only for coding data.
  EXPECT_FALSE(dlg.Pos3rdChkBx->isEnabled());
  // The codon position boxes become usable for coding data. The record holds the opposite of the
  // box: unticking the third position gives IsRemove3rdBase true.
  dlg.SetIsChooseBases(true);
  dlg.Pos3rdChkBx->setChecked(false);
  auto options = dlg.ExportOptions();
  EXPECT_TRUE(options->IsRemove3rdBase);
  EXPECT_FALSE(options->IsCodonByCodonWriting);
  dlg.SetFileDescription("  a description  ");
  // The description is built from the non-blank lines, each trimmed at its end and given one space
  // in front. "first   " gives " first", the blank line gives nothing and "  second " gives "
  // second", which join to " first   second". The edit box keeps its blank line and leading spaces
  // and loses just the trailing ones.
  dlg.DescriptionEdit->setPlainText(QStringLiteral("first   \n\n  second "));
  EXPECT_EQ(dlg.GetFileDescription(), " first   second");
  EXPECT_EQ(dlg.DescriptionEdit->toPlainText().toStdString(), "first\n\n  second");
  dlg.reject();
}

// The first dialog lives in its own block, so it is accepted and destroyed before the second is
// built. What the second one shows must therefore come from kept choices and not from a shared
// widget.
TEST(SeqExportOptionsDlg, ChoicesAreKeptForTheNextExport) {
  {
    TSeqDataExportOptionsDlg dlg;
    dlg.FormatCBx->setCurrentIndex(5);
    dlg.MissingAndGapDataCBx->setCurrentIndex(3);
    dlg.ExportSitesCBx->setCurrentIndex(1);
    dlg.Pos2ndChkBx->setChecked(false);
    dlg.SitesPerLineSE->setValue(60);
    dlg.InterleavedChkBx->setChecked(true);
    dlg.accept();
  }
  TSeqDataExportOptionsDlg dlg;
  EXPECT_EQ(dlg.FormatCBx->currentIndex(), 5);
  EXPECT_EQ(dlg.MissingAndGapDataCBx->currentIndex(), 3);
  EXPECT_EQ(dlg.ExportSitesCBx->currentIndex(), 1);
  EXPECT_FALSE(dlg.Pos2ndChkBx->isChecked());
  EXPECT_EQ(dlg.SitesPerLineSE->value(), 60);
  // Interleaving starts unchecked each time.
  EXPECT_FALSE(dlg.InterleavedChkBx->isChecked());
  // Accepting again replaces the kept choices, so a dialog opened later in this process starts
  // from these values and not from the 60 sites and the unticked second position above.
  dlg.ForceZovaFormat();
  dlg.Pos2ndChkBx->setChecked(true);
  dlg.MissingAndGapDataCBx->setCurrentIndex(0);
  dlg.ExportSitesCBx->setCurrentIndex(0);
  dlg.SitesPerLineSE->setValue(80);
  dlg.accept();
}

// ---- Genes and domains ----

class GeneDomainWindows : public ::testing::Test {
 protected:
  // ExplorerModalRunner() hands out a reference to one shared runner that a test may overwrite, so
  // the current one is saved here for TearDown.
  void SetUp() override { SavedRunner = ExplorerModalRunner(); }
  // The runner goes back first, because a test's lambda refers to locals that no longer exist by
  // now. The editor has no parent and is deleted here, ahead of the dialog it was given to. Data
  // is a member and outlives both windows. If Open was never called, Editor is null and the delete
  // does nothing.
  void TearDown() override {
    ExplorerModalRunner() = SavedRunner;
    delete Editor;
    FreeGeneDomainDlg();
    QApplication::processEvents();
  }
  // Builds two taxa with 60 sites, then the dialog and its editor on the same data. The editor is
  // attached before Initialize. The length of 60 is what the range message and the picker's upper
  // limit rest on.
  void Open(const std::vector<test::TDomainDef>& Domains) {
    std::string a, b;
    for (int i = 0; i < 60; ++i) {
      a += "ACGT"[i % 4];
      b += "ACGA"[i % 4];
    }
    Data = test::MakeSeqData({{"Homo", a, "apes"}, {"Pan", b}}, true, Domains, true);
    Dlg = CreateGeneDomainDlg(*Data, nullptr);
    Editor = new TGenesDomainsPropertiesEditor(*Data, nullptr);
    Dlg->SetPropertiesEditor(Editor);
    Dlg->Initialize();
  }
  // Lists the grid as text, leaving out the heading row and the last row, which is Independents.
  // Column 0 holds a gene or a free domain and column 1 a domain inside a gene, so d1 under g
  // reads "/d1". With 6 grid rows, rows 1 to 4 are read.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int r = 1; r < Dlg->Grid->model()->rowCount() - 1; ++r) {
      const std::string c0 = Dlg->Grid->model()->index(r, 0).data().toString().toStdString();
      const std::string c1 = Dlg->Grid->model()->index(r, 1).data().toString().toStdString();
      names.push_back(c1.empty() ? c0 : c0 + "/" + c1);
    }
    return names;
  }
  TModalRunner SavedRunner;
  std::unique_ptr<TD_InputSeqData> Data;
  TGeneDomainDlg* Dlg = nullptr;
  TGenesDomainsPropertiesEditor* Editor = nullptr;
  TScopedRecordingDialogs Dialogs;
};

TEST_F(GeneDomainWindows, TheDialogListsEditsAndDeletes) {
  // Sites are counted from 0 with both ends included, while the grid, the editor and the messages
  // count from 1. The rows become 1 g, 2 d1, 3 d2, 4 free and 5 Independents.
  Open({{"d1", 0, 9, true, 0, "g"}, {"d2", 10, 19, true, 1, "g"}, {"free", 30, 39}});
  EXPECT_EQ(Names(), (std::vector<std::string>{"g", "/d1", "/d2", "free"}));
  EXPECT_EQ(Dlg->SummaryLabel->text().toStdString(), "4 genes/domains");
  EXPECT_EQ(Dlg->Grid->model()->index(3, 6).data().toString().toStdString(), "2nd Site");
  // d1, d2 and free take 10 sites each, so 60 - 30 = 30 remain.
  EXPECT_EQ(Dlg->Grid->model()->index(5, 4).data().toString().toStdString(), "30");  // Independents
  // The editor from the domain's edit button: the typed range is checked, then applied.
  struct TStep {
    std::string From, To;
    std::string Message;
  };
  // 99 lies past the 60 sites. 11 to 35 runs into free, whose first site 30 is shown as 31. 11 to
  // 25 touches no other domain and is accepted.
  std::vector<TStep> steps{
      {"11", "99", "Invalid domain end site: the data have 60 sites"},
      {"11", "35", "Site 31 is used by another gene or domain (free).  Please choose other sites."},
      {"11", "25", ""}};
  size_t step = 0;
  // Stands in for running the dialog modally: it gets the open editor, works its fields and
  // returns the result. A dialog of another type is turned down at once.
  ExplorerModalRunner() = [&](QDialog& D) {
    auto* editor = qobject_cast<TGenesDomainsPropertiesEditor*>(&D);
    if (!editor) return static_cast<int>(QDialog::Rejected);
    EXPECT_FALSE(editor->IsEditingGene());
    EXPECT_EQ(editor->DomainNameEdit->text().toStdString(), "d2");
    for (; step < steps.size(); ++step) {
      editor->DomainFromSiteEdit->setText(QString::fromStdString(steps[step].From));
      editor->DomainToSiteEdit->setText(QString::fromStdString(steps[step].To));
      // The count before OK shows that a refused range raises exactly one new message. The editor
      // stays usable, so the next pair is typed into the same window.
      const size_t shown = Dialogs.Shown().size();
      editor->OkAction->trigger();
      if (steps[step].Message.empty()) break;
      EXPECT_EQ(Dialogs.Shown().size(), shown + 1);
      EXPECT_EQ(Dialogs.Shown().back().Msg, steps[step].Message);
    }
    return editor->result();
  };
  // The second argument is the grid row, here d2. The call returns after the runner has finished,
  // so the marks can be checked at once: shown site 25 is index 24, and index 9 still belongs to
  // d1.
  Dlg->GridClick(7, 3, 4);
  EXPECT_EQ(Data->GetDomainMarks()->GetDomainMark(24)->Name, "d2");
  EXPECT_EQ(Data->GetDomainMarks()->GetDomainMark(9)->Name, "d1");
  EXPECT_EQ(Dlg->Grid->model()->index(1, 3).data().toString().toStdString(), "25");  // the gene follows
  // Unticking the gene's box unticks its domains.
  Dlg->GridClick(0, 1, 5);
  EXPECT_FALSE(Data->GetAllDomainInfo()->GetDomainInfo(0)->IsUsed);
  // Deleting the free domain after Yes.
  Dlg->SelectRow(4);
  // The reply must be queued before the action runs, because the question is asked and answered
  // inside trigger().
  Dialogs.PushReply(mrYes);
  Dlg->DeleteAction->trigger();
  EXPECT_EQ(Dialogs.Shown().back().Msg, "Are you sure you want to delete the selected domain (free)?");
  EXPECT_EQ(Names(), (std::vector<std::string>{"g", "/d1", "/d2"}));
  // A new gene at the end; OK refuses while nothing is used.
  Dlg->ActionAddGene->trigger();
  EXPECT_EQ(Names().back(), "Gene-1");
  // With free deleted, Gene-1 has taken row 4. Gene g was unticked earlier, so once Gene-1 and
  // Independents are off nothing is left in use and OK must refuse.
  Dlg->GridClick(0, 4, 5);                                   // Gene-1 off
  Dlg->GridClick(0, Dlg->Grid->model()->rowCount() - 1, 5);  // Independents off
  Dlg->OkAction->trigger();
  EXPECT_EQ(Dialogs.Shown().back().Msg, MsgCannotUnselectAllData);
  // The search.
  Dlg->SearchEdit->setText(QStringLiteral("d"));
  // Two names hold a "d", d1 and d2. The first is in row 2, which becomes the selected row.
  Dlg->FindNextAction->trigger();
  EXPECT_EQ(Dlg->SearchResultLabel->text().toStdString(), "match 1 of 2");
  EXPECT_EQ(Dlg->SelectedRow(), 2);
}

TEST_F(GeneDomainWindows, TheLabelRowAndTheSitePicker) {
  Open({{"d1", 10, 19, false, 0, "g"}, {"other", 25, 25}});
  Dlg->show();
  Dlg->PageControl->setCurrentIndex(1);
  // Sites are passed from 0 and shown from 1, so 12 reads "Site 13". It lies within d1 (10 to 19)
  // of gene g, hence "g(d1)".
  Dlg->EstablishNewCurrentSite(12);
  EXPECT_EQ(Dlg->SiteNumberLabel->text().toStdString(), "Site 13");
  EXPECT_EQ(Dlg->SiteNameLabel->text().toStdString(), "g(d1)");
  Dlg->LabelGrid->setFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  // sendEvent delivers the key at once and does not take ownership, so an event on the stack works
  // and the mark can be read on the next line. The underscore below removes the label again.
  QApplication::sendEvent(Dlg->LabelGrid, &press);
  EXPECT_EQ(Data->GetDomainMarks()->GetSiteMark(12), 'x');
  QKeyEvent clear(QEvent::KeyPress, Qt::Key_Underscore, Qt::NoModifier, QStringLiteral("_"));
  QApplication::sendEvent(Dlg->LabelGrid, &clear);
  EXPECT_FALSE(Data->GetDomainMarks()->HasLabelledSites());
  Dlg->hide();

  TSitePickForm picker(*Data);
  TDomainInfo* d1 = Data->GetAllDomainInfo()->GetDomainInfo(0);
  picker.SetEdited(d1, true);
  // Ending at 29 would carry d1, which starts at 10, across the domain at 25, so the pick is
  // refused. 22 stops short of it and is accepted.
  picker.GotoSite(29);
  EXPECT_FALSE(picker.TryAccept());
  EXPECT_EQ(Dialogs.Shown().back().Msg, MsgNoncontinuousDomain);
  picker.GotoSite(22);
  EXPECT_TRUE(picker.TryAccept());
  EXPECT_EQ(picker.GetSitePicked(), 22);
  // A value above the sites snaps back.
  picker.SiteSpinEdit->setValue(61);
  EXPECT_LE(picker.SiteSpinEdit->value(), 60);
  // Ticking the box overrides the position: the picked site becomes -1 whatever the spin box
  // shows.
  picker.LeaveUndefinedCheckBox->setChecked(true);
  EXPECT_EQ(picker.GetSitePicked(), -1);
}

// Screenshots for looking at under Xvfb:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a tests/explorers_ui/test_explorers_ui (one line)
//     --gtest_also_run_disabled_tests --gtest_filter='*GeneDomainWindows*Screenshot*'
TEST_F(GeneDomainWindows, DISABLED_Screenshots) {
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  // Stops the test before the helper below builds a std::string from the pointer, which must not
  // be null.
  ASSERT_NE(dir, nullptr);
  Open({{"exon1", 0, 8, true, 0, "adh"}, {"exon2", 9, 20, true, 2, "adh"}, {"promoter", 30, 39}});
  // Events are processed between show and grab so that layout and pending painting are done before
  // the picture is taken.
  auto shot = [dir](QWidget& W, const char* Name) {
    W.show();
    QApplication::processEvents();
    W.grab().save(QString::fromStdString(std::string(dir) + "/" + Name));
  };
  shot(*Dlg, "gene_domain_dlg.png");
  Dlg->PageControl->setCurrentIndex(1);
  Dlg->ShowHintLabel();
  Dlg->EstablishNewCurrentSite(4);
  shot(*Dlg, "gene_domain_labels.png");
  Dlg->hide();
  Editor->InitFromDomainInfo(*Data->GetAllDomainInfo()->GetDomainInfo(1));
  shot(*Editor, "gene_domain_editor.png");
  Editor->hide();
  Editor->SitePicker->SetEdited(Data->GetAllDomainInfo()->GetDomainInfo(1), false);
  Editor->SitePicker->GotoSite(9);
  shot(*Editor->SitePicker, "site_picker.png");
  TSeqDataExportOptionsDlg options;
  options.SetIsChooseBases(true);
  options.SetFileTitle("Woodmouse mitochondria");
  shot(options, "export_options.png");
  options.reject();
  TEditSiteLabelsFrame frame;
  frame.resize(600, 90);
  shot(frame, "site_labels_frame.png");
}

}  // namespace
}  // namespace zova
