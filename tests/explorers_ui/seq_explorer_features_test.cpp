// The Sequence Data Explorer's exports, statistics choices, site labels,
// gene and domain menu and grouping by identity, run from the explorer
// window over installed data, offscreen.

#include "explorers/ui/seq_explorer_features.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "data/data_writers_test_support.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "data/seq_data_workers.h"
#include "editor/ui/editor_form.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/inner_form.h"
#include "explorers/sequence/seq_explorer_stats.h"
#include "explorers/tip_date_search.h"
#include "explorers/ui/explorer_modal.h"
#include "explorers/ui/gene_domain_editor.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "explorers/ui/seq_export_options_dlg.h"
#include "formats/install_seq_data.h"
#include "launch/ui/sequence_identity_options_dlg.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/form_properties.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// One row of the alignment to install. Install takes the number of sites from the first row alone,
// so all rows passed together must have sequences of the same length.
struct TTaxon {
  std::string Name;
  std::string Sequence;
};

// Each test gets its own recorders for message boxes and file dialogs, its own scratch folder and
// its own install host. The modal runner, the install host, the active data and the explorer are
// shared by the whole process, so the destructor has to put them back or clear them for the next
// test.
class ExplorerFeatures : public ::testing::Test {
 protected:
  // The host's address can be passed here because Host is declared before FPreviousHost and is
  // therefore already constructed. SetSeqDataInstallHost returns the host it replaces, and the
  // runner is copied before a test body assigns its own.
  ExplorerFeatures() : FPreviousHost(SetSeqDataInstallHost(&Host)), FRunner(ExplorerModalRunner()) {}
  // The order matters: the test's runner goes first, as its lambda may refer to locals of a test
  // body that has ended. Then the workers finish, the explorers go, and the data they showed goes
  // last.
  ~ExplorerFeatures() override {
    ExplorerModalRunner() = FRunner;
    if (V_SeqDataExplorer) V_SeqDataExplorer->Features().WaitForWorkers();
    FreeSeqDataExplorers();
    FreeActiveSeqData();
    SetSeqDataInstallHost(FPreviousHost);
    if (EditorForm) {
      // Pages are marked unmodified before the form is deleted, so no page counts as holding
      // unsaved text when it closes.
      for (int32_t i = 0; i < EditorForm->PageCount(); ++i) EditorForm->Page(i)->SetModified(false);
      delete EditorForm.data();
    }
    // Events still queued are delivered here, while the recorders and the scratch folder exist;
    // members are destroyed only after this body ends.
    QApplication::processEvents();
  }
  // Installs the taxa as nucleotide data and returns the explorer that results, which may be null,
  // so callers assert on it before use. Taxa must not be empty, because front() supplies the site
  // count.
  TV_SeqDataExplorer* Install(const std::vector<TTaxon>& Taxa) {
    TSeqDataToInstall data;
    data.DataFileName = "/tmp/apes.fas";
    data.DataType = snNucleotide;
    data.NoOfTaxa = static_cast<int32_t>(Taxa.size());
    data.NoOfSites = static_cast<int32_t>(Taxa.front().Sequence.size());
    // Both callbacks capture the taxa by value, so they stay valid however long the install data
    // keeps them, even when the caller passed a temporary.
    data.SetUpTaxon = [Taxa](int32_t Index, TOtuInfo& Info) { Info.SetName(Taxa[static_cast<size_t>(Index)].Name); };
    // Copies exactly the sequence's own length and writes no terminating zero.
    data.FillSequence = [Taxa](int32_t Index, char* Buffer) {
      const std::string& s = Taxa[static_cast<size_t>(Index)].Sequence;
      std::memcpy(Buffer, s.data(), s.size());
    };
    EXPECT_TRUE(InstallSequenceData(data, nullptr, true));
    if (V_SeqDataExplorer) V_SeqDataExplorer->resize(900, 500);
    QApplication::processEvents();
    return V_SeqDataExplorer;
  }
  // Three rows of 16 sites. Against Homo, Pan differs at sites 9 and 16, and Gorilla at sites 4
  // and 9 with a gap at site 8, so the exports below also show whether a gap survives.
  const std::vector<TTaxon> Apes{
      {"Homo", "ACGTACGTAACCGGTT"}, {"Pan", "ACGTACGTTACCGGTA"}, {"Gorilla", "ACGAACG-TACCGGTT"}};
  TSeqExplorerInstallHost Host;
  TScopedRecordingDialogs Dialogs;
  TScopedRecordingFileDialogs Files;
  test::TTempDir Dir;

 private:
  // Host is a member of the fixture, so leaving it installed would leave a pointer to a destroyed
  // object; the destructor hands this one back instead.
  ISeqDataInstallHost* FPreviousHost;
  TModalRunner FRunner;
};

// The explorer's export, run as the user runs it, read back by Biopython.
TEST_F(ExplorerFeatures, AnExportFromTheRunningExplorerIsReadBackByBiopython) {
  TV_SeqDataExplorer* w = Install(Apes);
  ASSERT_NE(w, nullptr);
  // Starts at an impossible index, so the check for 5 also fails if the options dialog never
  // opened.
  int forced = -1;
  // Stands in for running the dialog modally: it acts on the dialog and returns the result a user
  // would have produced. Any dialog other than the export options is rejected.
  ExplorerModalRunner() = [&](QDialog& D) {
    auto* dlg = qobject_cast<TSeqDataExportOptionsDlg*>(&D);
    if (!dlg) return static_cast<int>(QDialog::Rejected);
    forced = dlg->FormatCBx->currentIndex();
    // The forced format is recorded first and then changed to Fasta, so the rest of the export,
    // from the suggested file name to the written file, follows the changed choice.
    dlg->FormatCBx->setCurrentIndex(SeqExportFastaFormatIndex);
    return static_cast<int>(QDialog::Accepted);
  };
  // A name chosen with another extension is written with the format's.
  Files.PushAnswer(Dir / "apes.txt");
  // Queued before the export starts, this answers No to the question about viewing the result.
  Dialogs.PushReply(mrNo);
  w->Features().ExportData(3);
  EXPECT_EQ(forced, 5);  // the CSV button forced "CSV (Excel Importable)"
  // The file is written by a worker, so it may be read, and the closing question checked, only
  // after this wait.
  w->Features().WaitForWorkers();
  ASSERT_FALSE(Files.Calls().empty());
  EXPECT_EQ(Files.Calls()[0].Options.FileName, "apes.fas");
  EXPECT_EQ(Files.Calls()[0].Options.Filter, "Fasta file (*.fas, *.fasta)|*.fasta;*.fas|All files (*.*)|*.*");
  ZOVA_SKIP_WITHOUT_READER("Bio");
  const auto read = test::ReadExport("fasta", Dir / "apes.fas");
  EXPECT_EQ(read["names"], nlohmann::json({"Homo", "Pan", "Gorilla"}));
  EXPECT_EQ(read["seqs"], nlohmann::json({"ACGTACGTAACCGGTT", "ACGTACGTTACCGGTA", "ACGAACG-TACCGGTT"}));
  EXPECT_EQ(Dialogs.Shown().back().Msg, "Do you want to view the result?");
  EXPECT_FALSE(w->Features().ExportRunning());
  // Cancelling the destination writes nothing.
  Files.PushAnswer("", false);
  w->Features().ExportData(0);
  w->Features().WaitForWorkers();
  // One entry proves two things: the cancelled export left no file, and the first one wrote
  // apes.fas without also creating the apes.txt that was picked.
  EXPECT_EQ(Dir.Entries(), (std::vector<std::string>{"apes.fas"}));
}

// An edit asked for while a worker reads the data is put off, not waited
// for in a loop: the call returns at once (the window paints meanwhile and
// the worker's Stop is within reach), nothing the worker reads changes, and
// the edit runs once the worker lets the data go. One put off by an
// explorer that has gone since runs nowhere.
TEST_F(ExplorerFeatures, AnEditAskedForWhileAWorkerReadsRunsWhenItEnds) {
  TV_SeqDataExplorer* w = Install(Apes);
  ASSERT_NE(w, nullptr);
  auto names = [] {
    std::vector<std::string> shown;
    for (int32_t r = 0; r < D_InputSeqData->GetDispTaxaList()->Count(); ++r)
      shown.push_back(D_InputSeqData->GetTaxaName(r));
    return shown;
  };
  // Holding a reader on the active set plays the part of a worker, which lets the test decide
  // exactly when the reading ends.
  TSeqDataReader reader = TSeqDataReader::OfActiveSet();
  // Ascending order would be Gorilla, Homo, Pan. The names still come back in their installed
  // order just below, so the call returned without sorting.
  w->Core().SortByNameAsc();
  EXPECT_EQ(names(), (std::vector<std::string>{"Homo", "Pan", "Gorilla"}));
  EXPECT_EQ(w->Core().PutOffEdits(), 1);
  EXPECT_EQ(w->Core().StatusPanels()[1], MsgEditWaitsForReaders);
  // The release comes from another thread, as it would from a real worker, while the sort must
  // still take place in the explorer.
  std::thread worker([&reader] { reader.Release(); });
  worker.join();
  // Waiting this way keeps the event loop running, which gives the put-off edit its chance to run;
  // a plain sleep would block it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->Core().PutOffEdits() == 0; }, 10000));
  EXPECT_EQ(names(), (std::vector<std::string>{"Gorilla", "Homo", "Pan"}));
  EXPECT_NE(w->Core().StatusPanels()[1], MsgEditWaitsForReaders);

  reader = TSeqDataReader::OfActiveSet();
  w->Core().SortByNameDesc();
  // Shares ownership of the data, so it outlives the explorers and its order can still be read
  // after they are gone.
  std::shared_ptr<TD_InputSeqData> kept = D_InputSeqData.Share();
  FreeSeqDataExplorers();
  reader.Release();
  QApplication::processEvents();
  // Had the descending sort run after its explorer was freed, the order would be Pan, Homo,
  // Gorilla.
  EXPECT_EQ(names(), (std::vector<std::string>{"Gorilla", "Homo", "Pan"}));
}

// The explorer's own workers, started from the window on a large set: an
// export, the grouping by identity and the search for dates in the names.
// At a random moment the main window closes the data or opens another file,
// and the explorer goes with its data. Every worker ends, frees nothing it
// reads meanwhile, and nothing the explorer started asks the user anything
// once it has gone.
TEST_F(ExplorerFeatures, TheExplorersWorkersEndQuietlyWhenItGoesWithItsData) {
  // A thousand taxa of 3000 sites give the workers enough to do that some are likely to be still
  // busy when the explorer goes.
  std::vector<TTaxon> large;
  for (int32_t t = 0; t < 1000; ++t) {
    std::string seq;
    // Only every fifth site depends on the taxon. At site index 0, taxa 0 to 3 get A, C, G and T,
    // while at index 1 every taxon gets T, as 7 % 4 is 3. Taxa whose numbers differ by a multiple
    // of 4 are identical, which leaves four distinct sequences to group.
    for (int32_t s = 0; s < 3000; ++s) seq += "ACGT"[(s * 7 + t * (s % 5 == 0 ? 1 : 0)) % 4];
    // Names such as t12_2012 end in a year, which gives the date search something to match with
    // the yyyy format.
    large.push_back({"t" + std::to_string(t) + "_2012", seq});
  }
  struct TCase {
    const char* Name;
    std::function<void(TV_SeqDataExplorer&)> Start;
  };
  const TCase cases[] = {
      {"export",
       [this](TV_SeqDataExplorer& W) {
         auto options = std::make_unique<TSeqExportOptions>();
         options->SetExportFormat(zefFasta);
         // Starts the worker directly, without the options or file dialog, and passes it the
         // reader that marks the active set as being read.
         W.Features().LaunchDataExportThread(TSeqDataReader::OfActiveSet(), std::move(options), Dir / "large.fas");
       }},
      {"grouping",
       [](TV_SeqDataExplorer& W) {
         // This runner stays in place for the later rounds too; the fixture's destructor restores
         // the former one.
         ExplorerModalRunner() = [](QDialog& D) {
           auto* dlg = qobject_cast<TSequenceIdentityOptionsDlg*>(&D);
           if (!dlg) return static_cast<int>(QDialog::Rejected);
           dlg->OkAction->trigger();
           // Returns the dialog's own result rather than a fixed Accepted, so options the dialog
           // refuses would not pass as accepted.
           return dlg->result();
         };
         W.Features().GroupSeqsByIdentity();
       }},
      {"dates in the names",
       [](TV_SeqDataExplorer& W) {
         // Answers the request for a date format in place of an input dialog, so the search can
         // start without a user.
         W.Core().SetInputAsker([](const std::string&, const std::string&, std::string& Value) {
           Value = "yyyy";
           return true;
         });
         W.Core().SelectEarliestDatedSeqInEachGroup();
       }},
  };
  const TTipDateParser previousParser = SetTipDateParser(StartTipDateSearch);
  // The fixed seed repeats the same delays from run to run, and the trace below prints the delay
  // of a failing round; thread timing still varies.
  std::mt19937 rng(51);
  std::uniform_int_distribution<int> moment(0, 40);
  for (const TCase& c : cases) {
    // Each kind of worker meets each ending twice. Closing comes after 0 to 40 ms, while opening
    // another file always comes at once.
    for (const bool close : {true, false, true, false}) {
      // At once (the workers' ends still queued when the explorer goes), or later.
      const int ms = close ? moment(rng) : 0;
      SCOPED_TRACE(std::string(c.Name) + (close ? ": data closed" : ": another file opened") + " after " +
                   std::to_string(ms) + " ms");
      TV_SeqDataExplorer* w = Install(large);
      ASSERT_NE(w, nullptr);
      // Drops what earlier rounds recorded, so that the indexes below refer to this round alone.
      Dialogs.Clear();
      c.Start(*w);
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      while (std::chrono::steady_clock::now() < until) QApplication::processEvents();
      // Messages up to this point came while the explorer was alive and are allowed. Those
      // recorded from this index on fail the test.
      const size_t asked = Dialogs.Shown().size();
      // As the main window closes the data: the explorers go first.
      FreeSeqDataExplorers();
      if (close)
        FreeActiveSeqData();
      else
        Install(Apes);
      // The workers may outlast both the explorer and the active data, so the test waits for their
      // count to reach zero, for a minute at most.
      ASSERT_TRUE(QTest::qWaitFor([] { return RunningSeqDataWorkers() == 0; }, 60000));
      // Delivers whatever the ending workers queued, so a late question would be recorded before
      // the loop below looks for it.
      QApplication::processEvents();
      for (size_t i = asked; i < Dialogs.Shown().size(); ++i) {
        const std::string& msg = Dialogs.Shown()[i].Msg;
        ADD_FAILURE() << "the gone explorer asked: " << msg;
      }
      // After another file was opened there is a new explorer with its own data; both go, so the
      // next round starts from nothing.
      FreeSeqDataExplorers();
      FreeActiveSeqData();
    }
  }
  SetTipDateParser(previousParser);
}

TEST_F(ExplorerFeatures, StatisticsOutputKinds) {
  TV_SeqDataExplorer* w = Install(Apes);
  ASSERT_NE(w, nullptr);
  TSeqExplorerCore& core = w->Core();
  // Text is the output kind before the user has chosen any.
  EXPECT_EQ(GetSelectedStatsExportType(core.Actions()), EXtext);
  w->RunAction("ActionStatDispInCsv");
  EXPECT_EQ(GetSelectedStatsExportType(core.Actions()), EXcsvDisp);
  EXPECT_EQ(SelectedStatsZovaExportFormat(core.Actions()), zefCsv);
  // Choosing a kind from code must move the check mark as well: the CSV item checked above loses
  // it to the Excel item, so one kind is selected at a time.
  SetSelectedStatsExportType(core, EXexcelSave);
  EXPECT_TRUE(core.Actions().Checked("ActionStatDispInXl"));
  EXPECT_FALSE(core.Actions().Checked("ActionStatDispInCsv"));
  EXPECT_THROW(SetSelectedStatsExportType(core, EXfasta), std::exception);
  // EXPECT_THROW does not hand over the exception, so the call is repeated to read its text. If
  // nothing were thrown here the catch would be passed over, but the check above already covers
  // that.
  try {
    SetSelectedStatsExportType(core, EXfasta);
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Application Error: Invalid export type");
  }
  // Amino-acid composition of untranslated non-coding nucleotides is refused before any dialog.
  w->RunAction("ActionAminoAcidComposition");
  EXPECT_EQ(Dialogs.Shown().back().Msg,
            "You need amino acid or TRANSLATED coding DNA sequences to compute amino acid composition.");
  w->RunAction("ActionPercentHomology");
  EXPECT_EQ(Dialogs.Shown().back().Msg, "not yet implemented");
}

TEST_F(ExplorerFeatures, SiteLabelsByNumberAndTheirHighlight) {
  TV_SeqDataExplorer* w = Install(Apes);
  ASSERT_NE(w, nullptr);
  TSeqExplorerFeatures& f = w->Features();
  w->RunAction("ActionAddLabelsBySiteNumber");
  EXPECT_TRUE(f.EditLabelsPanel()->isVisibleTo(w));
  struct TCase {
    std::string Label, Sites;
    std::string Message;
  };
  // Each row pairs a label and a site list with the message expected. In the last row 2 is valid,
  // x9 is no number and 99 lies beyond the 16 sites; both faults appear in one message and site 2
  // stays unlabelled.
  for (const TCase& c : std::vector<TCase>{{" ", "1", "Site label must be one of the following: A-Z a-z 0-9 * + - _"},
                                           {"a", "  ", "No sites specified for labelling"},
                                           {"#", "1",
                                            "updating site labels failed (site label must be one of A-z "
                                            "a-z 0-9 * + - _). Please check the label carefully"},
                                           {"a", "2, x9, 99",
                                            "updating site labels failed (\nx9 is not a valid "
                                            "integer\n99 is not a valid site number). Please check "
                                            "the label carefully"}}) {
    f.LabelsFrame()->LabelEdit->setText(QString::fromStdString(c.Label));
    f.LabelsFrame()->SitesMemo->setPlainText(QString::fromStdString(c.Sites));
    f.ApplySiteLabelsEdit();
    EXPECT_EQ(Dialogs.Shown().back().Msg, c.Message);
    // A list with a bad entry labels nothing.
    EXPECT_FALSE(D_InputSeqData->HasSiteLabels()) << c.Sites;
  }
  // Only the first character of the text becomes the label, so ab marks the sites with a.
  f.LabelsFrame()->LabelEdit->setText(QStringLiteral("ab"));
  // Empty entries between commas and stray spaces are passed over, leaving sites 3 and 5. Users
  // count sites from 1 and the marks from 0, hence the indexes 2 and 4 below.
  f.LabelsFrame()->SitesMemo->setPlainText(QStringLiteral(" ,3 , 5,"));
  f.LabelsFrame()->HighlighLabelledSitesCBox->setChecked(true);
  // An unchanged count after applying shows that a valid list brings up no message.
  const size_t shown = Dialogs.Shown().size();
  f.ApplySiteLabelsEdit();
  EXPECT_EQ(Dialogs.Shown().size(), shown);
  EXPECT_EQ(D_InputSeqData->GetDomainMarks()->GetSiteMark(2), 'a');
  EXPECT_EQ(D_InputSeqData->GetDomainMarks()->GetSiteMark(4), 'a');
  EXPECT_TRUE(w->View().HighlightLabelled);
  EXPECT_EQ(w->View().CurAttrDisp, zovLabelled);
  // The status counts the labelled sites against all sites in use.
  EXPECT_EQ(w->View().FStatusStrings.Get(1), "Labelled: 2/16");
  // Clearing the labels ends their highlight first.
  w->RunAction("ActionClearSiteLabels");
  EXPECT_FALSE(D_InputSeqData->HasSiteLabels());
  EXPECT_FALSE(w->View().HighlightLabelled);
  // With no labels left there is nothing to highlight, so the command is disabled too.
  EXPECT_FALSE(w->Core().Actions().Enabled("ActionHighlightLabelledSites"));
}

TEST_F(ExplorerFeatures, TheSiteMenuAndTheGenesAndDomainsCommands) {
  TV_SeqDataExplorer* w = Install(Apes);
  ASSERT_NE(w, nullptr);
  TSeqExplorerFeatures& f = w->Features();
  // Gene commands, a separator, then the domain commands.
  QStringList menu;
  for (QAction* a : w->GeneDomainPopupMenu->actions()) menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(menu.join(QLatin1Char('|')).toStdString(),
            "&Add Gene Info|&Delete Gene Info|-|Edit D&omain Info|Add Do&main Info|De&lete Domain Info");
  // The reader's one domain over all sites: a domain site.
  f.GeneDomainPopup(w->Core().FixedCols());
  // The popup takes a grid column, and the fixed columns come before the sites, so the column
  // equal to FixedCols() is site index 0.
  EXPECT_EQ(f.GeneDomainSite(), 0);
  EXPECT_TRUE(w->Core().Actions().Enabled("ActionEditDomainInfo"));
  EXPECT_FALSE(w->Core().Actions().Enabled("ActionAddGeneInfo"));
  // Edit the domain down to sites 1-8: the rest become independent, then a gene goes there.
  ExplorerModalRunner() = [](QDialog& D) {
    // One runner serves both commands below. The editor itself tells whether a gene or a domain is
    // being edited, and the fields are filled in to suit.
    auto* editor = qobject_cast<TGenesDomainsPropertiesEditor*>(&D);
    if (!editor) return static_cast<int>(QDialog::Rejected);
    if (editor->IsEditingGene()) {
      editor->GeneNameEdit->setText(QStringLiteral("adh"));
      editor->GeneFromSiteEdit->setText(QStringLiteral("9"));
      editor->GeneToSiteEdit->setText(QStringLiteral("16"));
    } else {
      editor->DomainToSiteEdit->setText(QStringLiteral("8"));
    }
    editor->OkAction->trigger();
    return editor->result();
  };
  w->RunAction("ActionEditDomainInfo");
  // Site index 10 is the eleventh site. It lies outside the domain, now cut down to sites 1 to 8,
  // so a gene may be added there.
  f.GeneDomainPopup(w->Core().FixedCols() + 10);
  EXPECT_TRUE(w->Core().Actions().Enabled("ActionAddGeneInfo"));
  w->RunAction("ActionAddGeneInfo");
  // Index 12 is site 13, which falls within the new gene's range of 9 to 16.
  const TDomainInfo* gene = D_InputSeqData->GetDomainMarks()->GetDomainMark(12);
  ASSERT_NE(gene, nullptr);
  EXPECT_EQ(gene->GeneName, "adh");
  // The two entries are the shortened domain and the one added with the gene adh.
  EXPECT_EQ(D_InputSeqData->GetAllDomainInfo()->GetNoOfDomains(), 2);
  EXPECT_FALSE(D_InputSeqData->GetDomainMarks()->IsDirty);
  w->RunAction("ActionDomainInfoSummary");
}

TEST_F(ExplorerFeatures, GroupingByIdentityFromTheExplorer) {
  // Two distinct sequences: t1, t3 and t5 share one, t2 and t4 the other. They differ at site 2
  // alone, so the two kinds are 75 percent identical, and each kind should form its own group.
  TV_SeqDataExplorer* w = Install({{"t1", "AAGT"}, {"t2", "ACGT"}, {"t3", "AAGT"}, {"t4", "ACGT"}, {"t5", "AAGT"}});
  ASSERT_NE(w, nullptr);
  ExplorerModalRunner() = [](QDialog& D) {
    auto* dlg = qobject_cast<TSequenceIdentityOptionsDlg*>(&D);
    if (!dlg) return static_cast<int>(QDialog::Rejected);
    dlg->MinCutoffEdit->setValue(30);
    dlg->MaxCutoffEdit->setValue(50);
    dlg->OkAction->trigger();
    return dlg->result();
  };
  // Declines the offer to view the report, which comes when the grouping is done.
  Dialogs.PushReply(mrNo);
  w->Features().GroupSeqsByIdentity();
  // Group names are checked only after the worker has ended, since it is the worker's result that
  // sets them.
  w->Features().WaitForWorkers();
  EXPECT_EQ(Dialogs.Shown().back().Caption, "View Report?");
  // Index 0 is t1 and index 3 is t4, one taxon from each kind of sequence.
  EXPECT_EQ(D_InputSeqData->GetOtuInfos()->GetOtuInfo(0)->GetGpName(), "Group-1");
  EXPECT_EQ(D_InputSeqData->GetOtuInfos()->GetOtuInfo(3)->GetGpName(), "Group-2");
  EXPECT_TRUE(w->Core().Actions().Checked("ActionDispGroupNames"));
  // Fewer than two selected taxa: refused at once.
  for (int32_t i = 1; i < 5; ++i) D_InputSeqData->GetOtuInfos()->GetOtuInfo(i)->IsUsed = false;
  // Only t1 is still in use after the loop. The refusal comes within the call itself, so no wait
  // for workers is needed before reading the message.
  w->Features().GroupSeqsByIdentity();
  EXPECT_EQ(Dialogs.Shown().back().Msg,
            "grouping by sequence identity requires that at least 2 sequences are selected");
}

TEST_F(ExplorerFeatures, TheDeveloperActionWritesTheActiveDomainsAsFasta) {
  TV_SeqDataExplorer* w = Install(Apes);
  ASSERT_NE(w, nullptr);
  {
    // The action reads its target folder from the explorer's stored properties, so the value is
    // written and synced before the action runs.
    TFormProperties props("TV_SeqDataExplorer");
    props.SetValue(QStringLiteral("DeveloperFolder"), QString::fromStdString(Dir / "domains"));
    props.Sync();
  }
  w->RunAction("ActionDeveloper");
  ZOVA_SKIP_WITHOUT_READER("Bio");
  const auto read = test::ReadExport("fasta", Dir / "domains/Data.fas");
  EXPECT_EQ(read["names"], nlohmann::json({"Homo", "Pan", "Gorilla"}));
  // Index 2 is Gorilla, the one sequence with a gap, which must come through the export unchanged.
  EXPECT_EQ(read["seqs"][2], "ACGAACG-TACCGGTT");
}

// Screenshots for looking at under Xvfb:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a tests/explorers_ui/test_explorers_ui (one line)
//     --gtest_also_run_disabled_tests --gtest_filter='*ExplorerFeatures*Screenshot*'
TEST_F(ExplorerFeatures, DISABLED_Screenshots) {
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  ASSERT_NE(dir, nullptr);
  TV_SeqDataExplorer* w = Install(Apes);
  ASSERT_NE(w, nullptr);
  w->RunAction("ActionAddLabelsBySiteNumber");
  w->Features().LabelsFrame()->LabelEdit->setText(QStringLiteral("a"));
  w->Features().LabelsFrame()->SitesMemo->setPlainText(QStringLiteral("3, 5, 9"));
  w->Features().LabelsFrame()->HighlighLabelledSitesCBox->setChecked(true);
  w->Features().ApplySiteLabelsEdit();
  w->show();
  // Lets the window lay itself out and paint before it is grabbed.
  QApplication::processEvents();
  w->grab().save(QString::fromStdString(std::string(dir) + "/explorer_labels.png"));
  // The site menu over a domain site and the Statistics menu.
  w->Features().GeneDomainPopup(w->Core().FixedCols() + 2);
  // Carries the state of the commands, as set for the chosen site, over to the window's actions
  // before the menu is shown.
  w->SyncFromCore();
  // popup() returns at once, unlike exec(), so the menu can be grabbed while it is open.
  w->GeneDomainPopupMenu->popup(w->mapToGlobal(QPoint(200, 150)));
  QApplication::processEvents();
  w->GeneDomainPopupMenu->grab().save(QString::fromStdString(std::string(dir) + "/explorer_site_menu.png"));
  w->GeneDomainPopupMenu->hide();
  // The menu is found by its text without the mnemonic sign. text() returns a copy, so removing
  // the sign leaves the action itself unchanged.
  for (QAction* a : w->menuBar()->actions())
    if (a->menu() && a->text().remove(QLatin1Char('&')) == QStringLiteral("Statistics")) {
      a->menu()->popup(w->mapToGlobal(QPoint(300, 20)));
      QApplication::processEvents();
      a->menu()->grab().save(QString::fromStdString(std::string(dir) + "/explorer_statistics_menu.png"));
      a->menu()->hide();
    }
}

}  // namespace
}  // namespace zova
