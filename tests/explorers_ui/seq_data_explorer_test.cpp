/*
 * Drives the sequence explorer window, its grid and the genetic code dialogs the way a user would,
 * and checks what they show, store and hand on. The window tests share a fixture whose Install
 * builds a data set in memory and passes it through InstallSequenceData, after which
 * V_SeqDataExplorer and D_InputSeqData hold the window and the data. Those globals outlive a test
 * body, so the fixture frees the explorer first and the data second, and a test that installs
 * twice does the same in between. Hooks and recorders answer dialogs, so nothing waits for a
 * person. The remaining tests create the dialogs or call the font functions directly.
 */
#include "explorers/ui/seq_data_explorer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <filesystem>

#include "common/genetic_codes.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "editor/ui/editor_form.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/inner_form.h"
#include "explorers/sequence/seq_explorer_actions.h"
#include "explorers/ui/explorer_modal.h"
#include "explorers/ui/genetic_code_dlg.h"
#include "explorers/ui/seq_bird_view.h"
#include "explorers/ui/seq_explorer_features.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "explorers/ui/seq_grid.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "formats/install_seq_data.h"
#include "formats/open_data_file.h"
#include "formats/session_reader.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform_qt/form_properties.h"
#include "results/result_recorders.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// One letter per codon, 64 in all, with * for a stop. The position is 16 * first + 4 * second +
// third base, counting U, C, A, G as 0 to 3, so UUU is position 0 and GUA is 48 + 0 + 2 = 50, a V.
constexpr char StandardCode[] = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";

// All sequences of one data set must have the same length, because Install takes the number of
// sites from the first taxon.
struct TSeqTaxon {
  std::string Name;
  std::string Sequence;
  std::string Group;
};

// Sequence data installed as a reader installs them, with the explorer's
// install host: the window, its view state and the Taxa/Groups dialog.
class SeqWindowTest : public ::testing::Test {
 protected:
  // Installs this fixture's host and keeps the one that was there. Host is declared before
  // FPreviousHost, so it is already constructed when its address is handed over.
  SeqWindowTest() : FPreviousHost(SetSeqDataInstallHost(&Host)) {}
  // The body runs before the members are destroyed, so the host and the dialog recorders are still
  // alive while the windows close. The previous host is put back before Host disappears, otherwise
  // the global would point at a dead object.
  ~SeqWindowTest() override {
    FreeSeqDataExplorers();
    FreeActiveSeqData();
    SetSeqDataInstallHost(FPreviousHost);
    if (EditorForm) {
      // Marks every page unmodified so that deleting the form finds no unsaved text in it.
      for (int32_t i = 0; i < EditorForm->PageCount(); ++i) EditorForm->Page(i)->SetModified(false);
      delete EditorForm.data();
    }
    // Delivers events still queued by the closing windows here, not in the middle of the next
    // test.
    QApplication::processEvents();
  }

  // Domains: (from, to, coding, name) over the sites; none for one domain over all.
  TV_SeqDataExplorer* Install(const std::vector<TSeqTaxon>& Taxa, bool Coding = false,
                              const std::vector<std::tuple<int, int, bool, std::string>>& Domains = {}) {
    // Builds the same kind of description a file reader would supply. Taxa must not be empty,
    // since its first entry sets the number of sites, and the data counts as a nucleotide file
    // called test.fas, the name that window titles and suggested session names are later compared
    // with.
    TSeqDataToInstall data;
    data.DataFileName = "/tmp/test.fas";
    data.DataType = snNucleotide;
    data.NoOfTaxa = static_cast<int32_t>(Taxa.size());
    data.NoOfSites = static_cast<int32_t>(Taxa.front().Sequence.size());
    // The callbacks hold their own copy of the taxa, so they don't depend on how long the caller's
    // list lives.
    data.SetUpTaxon = [Taxa](int32_t Index, TOtuInfo& Info) {
      Info.SetName(Taxa[static_cast<size_t>(Index)].Name);
      Info.SetGpName(Taxa[static_cast<size_t>(Index)].Group);
    };
    data.FillSequence = [Taxa](int32_t Index, char* Buffer) {
      const std::string& s = Taxa[static_cast<size_t>(Index)].Sequence;
      // Copies the letters without a terminating zero. The length is the sequence's own, which is
      // why it has to equal NoOfSites.
      std::memcpy(Buffer, s.data(), s.size());
    };
    if (Coding) {
      data.CodeTableName = "Standard";
      // Without a domain list the one default domain takes the coding flag. With a list, each
      // domain says for itself whether it codes, and Coding only supplies the code table.
      data.DefaultDomainCoding = Domains.empty();
    }
    if (!Domains.empty()) {
      data.Domains = std::make_unique<TAllDomainInfo>();
      data.SiteMarks = std::make_unique<TAllSiteDomainMark>();
      // The marks must know the number of sites before any range is marked.
      data.SiteMarks->SetNoOfSites(data.NoOfSites);
      for (const auto& [from, to, coding, name] : Domains) {
        auto d = std::make_unique<TDomainInfo>();
        d->Name = name;
        d->GeneName = name;
        d->IsCoding = coding;
        // A coding domain starts at codon position 0, a noncoding one carries -1.
        d->CodonStart = coding ? 0 : -1;
        // Both ends are zero-based and included: 100 to 499 covers 400 sites.
        d->FromSite = from;
        d->ToSite = to;
        d->IsUsed = true;
        // Add takes ownership of the domain, and what it returns is used to mark the sites, so d
        // must not be used after this line.
        data.SiteMarks->SetDomainMarks(from, to, data.Domains->Add(std::move(d)));
      }
    }
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. Callers
    // therefore check the returned pointer before they use it.
    EXPECT_TRUE(InstallSequenceData(data, nullptr, true));
    TV_SeqDataExplorer* w = V_SeqDataExplorer;
    // A common size gives the tests a known window to work in. Pending events are then run so that
    // the layout is settled before any cell rectangle is read.
    if (w) w->resize(900, 500);
    QApplication::processEvents();
    return w;
  }

  // n taxa of s sites: repeats of ACGT shifted by the row, a few gaps.
  static std::vector<TSeqTaxon> Generated(int Taxa, int Sites) {
    std::vector<TSeqTaxon> taxa;
    for (int t = 0; t < Taxa; ++t) {
      std::string s(static_cast<size_t>(Sites), 'A');
      // The row only shifts the letter where i % 3 is not 0, so site indexes 0, 3, 6 and so on
      // hold one letter in all rows. For i = 1, row 0 gets 7 % 4 = 3, a T, and row 1 gets 8 % 4 =
      // 0, an A.
      for (int i = 0; i < Sites; ++i) s[static_cast<size_t>(i)] = "ACGT"[(i * 7 + t * (i % 3)) % 4];
      taxa.push_back({"taxon_" + std::to_string(t + 1), s, t % 2 ? "odd" : "even"});
    }
    return taxa;
  }

  // Four codons per taxon. Sites 4, 6, 9 and 12 differ between taxa, and only site 9 splits them
  // two against two (C, C, T, T). Several tests rely on these counts, on the order of the names
  // and on the two groups of two.
  static std::vector<TSeqTaxon> Small() {
    return {{"Mus", "ATGAAACCCGGG", "rodents"},
            {"Rattus", "ATGAAGCCCGGA", "rodents"},
            {"Homo", "ATGAAACCTGGG", "primates"},
            {"Pan", "ATGCAACCTGGG", "primates"}};
  }

  // The names in display order.
  std::vector<std::string> DisplayedNames() const {
    std::vector<std::string> names;
    // Counts the display list and not all taxa, so taxa hidden by showing only the selected ones
    // are left out.
    for (int32_t r = 0; r < D_InputSeqData->GetDispTaxaList()->Count(); ++r)
      names.push_back(D_InputSeqData->GetTaxaName(r));
    return names;
  }
  std::string LastMessage() const {
    const auto shown = Dialogs.Shown();
    return shown.empty() ? std::string() : shown.back().Msg;
  }
  // Column 0 is the names column and row 0 the header, so taxon i stands in row i + 1. The points
  // are used as viewport coordinates.
  static QPoint CellCentre(TV_SeqDataExplorer* W, int Col, int Row) { return W->DataGrid->CellRect(Col, Row).center(); }
  static QPoint CheckBoxPoint(TV_SeqDataExplorer* W, int Row) {
    const QRect r = W->DataGrid->CellRect(0, Row);
    // Four pixels in from the left edge of the names cell lies on the check box; clicks on the
    // name itself have to land further right.
    return QPoint(r.left() + 4, r.center().y());
  }

  // The order of these members matters: Host has to exist before FPreviousHost is initialized,
  // since that initializer installs it.
  TSeqExplorerInstallHost Host;
  ISeqDataInstallHost* FPreviousHost;
  TScopedRecordingDialogs Dialogs;
  TScopedRecordingFileDialogs Files;
  test::TTempDir Dir;
};

TEST_F(SeqWindowTest, TheReaderOpensTheExplorerWithItsGridStatusAndCode) {
  TV_SeqDataExplorer* w = Install(Small(), true);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  // Only the title from the colon on is compared, so the program name in front of it may change.
  EXPECT_EQ(w->windowTitle().toStdString().substr(w->windowTitle().indexOf(':')),
            ": Sequence Data Explorer (test.fas)");
  EXPECT_EQ(VS_SeqDataExplorer, SeqDataExplorerViewState());
  TSeqExplorerCore& core = w->Core();
  // The header row and four taxa, then the names column and twelve sites. The cursor starts in
  // column 1, the first site.
  EXPECT_EQ(core.RowCount(), 5);
  EXPECT_EQ(core.ColCount(), 1 + 12);
  EXPECT_EQ(core.Col(), 1);
  EXPECT_EQ(D_InputSeqData->GetCodeName(), "Standard");
  EXPECT_EQ(D_InputSeqData->GetCodeTable(), StandardCode);
  EXPECT_EQ(w->StatusText(2).toStdString(), "4 taxa, 2 groups selected");
  // Pane 0 holds the number of sites, pane 1 the highlight, pane 2 the selection and pane 3 the
  // domain of the current site.
  EXPECT_EQ(w->StatusText(0).toStdString(), "/12");
  EXPECT_EQ(w->StatusText(1).toStdString(), "Highlighted: None");
  EXPECT_EQ(w->StatusText(3).toStdString(), "Data");
  // Coding data: translation and the degeneracy classes are offered; amino acid composition is not.
  EXPECT_TRUE(w->Action("ActionTranslate")->isEnabled());
  EXPECT_TRUE(w->Action("ActionHighlight0FoldDegenSites")->isEnabled());
  EXPECT_FALSE(w->Action("ActionAminoAcidComposition")->isEnabled());
  EXPECT_TRUE(w->Action("ActionUseIdenticalSymbol")->isChecked());
  EXPECT_FALSE(w->Action("ActionExportSearchResults")->isVisible());
  EXPECT_FALSE(w->MainSearchPanel->isVisible());
  // The Taxa/Groups dialog came with the data.
  EXPECT_NE(TaxaGpsDlg, nullptr);
}

// Every dialog the explorer opens is answered Cancel while one stands.
struct TDialogsAnsweredCancel {
  // ExplorerModalRunner returns a reference to the program-wide runner. It is saved first, then
  // replaced by one that returns Rejected without showing the dialog. The destructor puts the
  // saved runner back, so the effect ends with the scope even when an ASSERT leaves the test
  // early.
  TDialogsAnsweredCancel() : Saved(ExplorerModalRunner()) {
    ExplorerModalRunner() = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
  }
  ~TDialogsAnsweredCancel() { ExplorerModalRunner() = Saved; }
  TModalRunner Saved;
};

// Named actions from the menus and tool bar, one row each: what the window then shows.
TEST_F(SeqWindowTest, NamedActionsChangeWhatTheWindowShows) {
  // Check runs after the action was triggered once on a new window, so each row describes the
  // change from the opening state.
  struct TCase {
    const char* Action;
    std::function<void(TV_SeqDataExplorer*)> Check;
  };
  const std::vector<TCase> cases = {
      {"ActionUseIdenticalSymbol",
       [](TV_SeqDataExplorer* w) {
         // This option is on when the window opens, so one trigger turns it off.
         EXPECT_FALSE(w->View().UseIdenticalSymbol);
         EXPECT_FALSE(w->Action("ActionUseIdenticalSymbol")->isChecked());
       }},
      {"ActionColorCells",
       [](TV_SeqDataExplorer* w) {
         EXPECT_TRUE(w->View().ColorCells);
         EXPECT_TRUE(w->Action("ActionColorCells")->isChecked());
       }},
      {"ActionHighlightVariableSites",
       [](TV_SeqDataExplorer* w) {
         EXPECT_EQ(w->View().CurAttrDisp, zovVar);
         EXPECT_TRUE(w->Action("ActionHighlightVariableSites")->isChecked());
         // Sites 4, 6, 9 and 12 vary.
         EXPECT_EQ(w->StatusText(1).toStdString(), "Variable: 4/12");
       }},
      {"ActionDispGroupNames",
       [](TV_SeqDataExplorer* w) {
         // The group column joins the names column as a second fixed column, which moves the first
         // site from column 1 to column 2.
         EXPECT_EQ(w->Core().FixedCols(), 2);
         EXPECT_EQ(w->Core().ColCount(), 2 + 12);
         EXPECT_TRUE(w->Action("ActionShowGroupSize")->isEnabled());
         EXPECT_EQ(w->Core().GroupLabel(0), "rodents (2 taxa)");
       }},
      {"ActionDispTaxaNames",
       [](TV_SeqDataExplorer* w) {
         EXPECT_FALSE(w->View().DispTaxaNames);
         // The column stays when the names are hidden, and shows the row number only.
         EXPECT_EQ(w->Core().FixedCols(), 1);
         EXPECT_EQ(w->Core().CellLook(0, 1, false).Text, "1. ");
       }},
      {"ActionShowFind",
       [](TV_SeqDataExplorer* w) {
         EXPECT_TRUE(w->MainSearchPanel->isVisible());
         EXPECT_EQ(w->SearchTypeCbx->currentText(), QStringLiteral("Motif"));
         // The single-key highlights are lifted while the bar is open.
         EXPECT_TRUE(w->Action("ActionHighlightConserved")->shortcut().isEmpty());
       }},
      {"ActionFindSeqName",
       [](TV_SeqDataExplorer* w) {
         EXPECT_TRUE(w->MainSearchPanel->isVisible());
         EXPECT_EQ(w->SearchTypeCbx->currentText(), QStringLiteral("Name"));
       }},
      {"DispSortBySeqNameItem",
       [this](TV_SeqDataExplorer* w) {
         EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"Homo", "Mus", "Pan", "Rattus"}));
         EXPECT_TRUE(w->Action("DispSortBySeqNameItem")->isChecked());
       }},
      {"ActionTranslate",
       [](TV_SeqDataExplorer* w) {
         EXPECT_TRUE(w->View().DispTranslated);
         // Twelve sites make four codons, so four columns follow the names.
         EXPECT_EQ(w->Core().ColCount(), 1 + 4);
         EXPECT_TRUE(w->Action("ActionAminoAcidComposition")->isEnabled());
         EXPECT_FALSE(w->Action("ActionHighlight0FoldDegenSites")->isEnabled());
         // Column 1 of the header row: all four taxa begin with ATG, so the first amino acid is M.
         EXPECT_EQ(w->Core().CellLook(1, 0, false).Text, "M");
       }},
      {"ActionQuit", [](TV_SeqDataExplorer* w) { EXPECT_FALSE(w->isVisible()); }},
      // The export's options dialog, answered Cancel: nothing is asked or written after it.
      {"ActionExportData", [](TV_SeqDataExplorer* w) { EXPECT_FALSE(w->Features().ExportRunning()); }},
  };
  const TDialogsAnsweredCancel cancel;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Action);
    // Every case gets its own data and window. Most of these actions are toggles, so a shared
    // window would carry the state of one case into the next.
    TV_SeqDataExplorer* w = Install(Small(), true);
    ASSERT_NE(w, nullptr);
    w->Action(c.Action)->trigger();
    QApplication::processEvents();
    c.Check(w);
    // The quit case reads the window after it has closed, so closing must only hide it; it is
    // released here, before its data.
    FreeSeqDataExplorers();
    FreeActiveSeqData();
  }
}

// Every command of the explorer's menus, bars and context menus has a
// handler: none ends in the developer error of an action without one.
// Dialogs a command opens are answered Cancel. Two commands are left out
// because they reach outside the program: the assistant opens the web
// browser, the developer action writes a folder of files.
TEST_F(SeqWindowTest, EveryCommandHasAHandler) {
  const TDialogsAnsweredCancel cancel;
  // A dialog that runs its own event loop without going through the modal runner would block the
  // test. The timer also fires inside such a loop and closes whatever modal widget is active,
  // every 20 ms.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  closer.start(20);
  for (const TSeqActionDef& action : SeqExplorerActionDefs()) {
    const std::string name = action.Name;
    if (name == "ActionAskAssistant" || name == "ActionDeveloper") continue;
    SCOPED_TRACE(name);
    TV_SeqDataExplorer* w = Install(Small(), true);
    ASSERT_NE(w, nullptr);
    // The font and colour choosers have hooks of their own. Returning false means that the user
    // gave up.
    w->ChooseFontHook = [](QFont&) { return false; };
    w->ChooseColourHook = [](QColor&) { return false; };
    // Drops messages from the installation, so that only those of the command are examined.
    Dialogs.Clear();
    // Runs the command by its name. Triggering the QAction would do nothing for one that is
    // disabled in this state, and its handler would go untested.
    w->RunAction(name);
    // Some commands, such as saving a session, do their work after the current event, so the queue
    // is run before the messages are read.
    QApplication::processEvents();
    for (const TRecordedDialog& d : Dialogs.Shown())
      EXPECT_EQ(d.Msg.find("Developer error"), std::string::npos) << d.Msg;
    FreeSeqDataExplorers();
    FreeActiveSeqData();
  }
  // A name that no command has is such an error, named by itself.
  TV_SeqDataExplorer* w = Install(Small(), true);
  ASSERT_NE(w, nullptr);
  Dialogs.Clear();
  w->RunAction("NoSuchAction");
  EXPECT_EQ(LastMessage(), "Developer error: the Sequence Data Explorer has no handler for \"NoSuchAction\"");
}

TEST_F(SeqWindowTest, TheGridPaintsOnlyVisibleCellsInTheirColours) {
  TV_SeqDataExplorer* w = Install(Generated(300, 3000));
  ASSERT_NE(w, nullptr);
  w->show();
  QApplication::processEvents();
  TSeqExplorerCore& core = w->Core();
  QImage image = w->DataGrid->viewport()->grab().toImage();
  // An upper bound for one full paint: the visible rows plus two, for the header and a partly
  // visible row, times the visible columns plus the fixed ones and a partly visible one. Painting
  // all 300 rows or 3000 sites would far exceed it.
  const int visible = (core.VisibleRowCount() + 2) * (core.VisibleColCount() + core.FixedCols() + 1);
  // More than a single row's worth, so the upper bound below cannot pass just because nothing was
  // painted.
  EXPECT_GT(w->DataGrid->PaintedCells(), core.VisibleColCount());
  EXPECT_LE(w->DataGrid->PaintedCells(), visible);
  // The current cell is navy.
  const QPoint focus = CellCentre(w, core.Col(), core.Row());
  // Sampled a little up and left of the centre to miss the letter.
  EXPECT_EQ(QColor(image.pixel(focus.x() - 3, focus.y() - 4)), QColor(0, 0, 128));
  // Colour cells: each residue on its own colour.
  w->Action("ActionColorCells")->trigger();
  // Turned off so that every row shows its own letters, not a symbol for those equal to the first
  // row.
  w->Action("ActionUseIdenticalSymbol")->trigger();
  QApplication::processEvents();
  image = w->DataGrid->viewport()->grab().toImage();
  auto corner = [&](int Col, int Row) {
    // Away from the letter, the gene boundary at the left and the current column's frame.
    const QRect r = w->DataGrid->CellRect(Col, Row);
    return QColor(image.pixel(r.right() - 2, r.top() + 1));
  };
  const std::map<char, QColor> residue = {{'A', QColor(0x3C, 0xC6, 0x3C)},
                                          {'C', QColor(0x55, 0xD7, 0xFF)},
                                          {'G', QColor(0xB6, 0x52, 0xF7)},
                                          {'T', QColor(0xF4, 0x60, 0x60)}};
  // Starts at row 2 because row 1 holds the current cell, which has its own colour. Sequences are
  // counted from 0 without the header, hence row - 1.
  for (int row = 2; row <= 4; ++row)
    for (int site = 0; site < 8; ++site) {
      const char ch = D_InputSeqData->GetSequence(row - 1)[site];
      EXPECT_EQ(corner(1 + site, row), residue.at(ch)) << "row " << row << " site " << site + 1 << " " << ch;
    }
  // A highlight paints highlighted sites yellow and the rest white.
  w->Action("ActionHighlightConserved")->trigger();
  QApplication::processEvents();
  image = w->DataGrid->viewport()->grab().toImage();
  for (int site = 0; site < 10; ++site) {
    // The expected colour is taken from the data's own attribute. In this data set site indexes 0,
    // 3, 6 and 9 hold one letter in every taxon and the others do not, so the loop meets both
    // kinds of site.
    const QColor expected = D_InputSeqData->HasAttribute(site, zovConst) ? QColor(Qt::yellow) : QColor(Qt::white);
    EXPECT_EQ(corner(1 + site, 2), expected) << "site " << site + 1;
  }
  // Scrolling by the bar moves the first visible column and paints as much as before.
  const int before = w->DataGrid->PaintedCells();
  w->DataGrid->horizontalScrollBar()->setValue(1500);
  QApplication::processEvents();
  // Grabbing the viewport forces a paint, and PaintedCells is read after it.
  w->DataGrid->viewport()->grab();
  EXPECT_EQ(core.LeftCol(), 1500);
  // The tolerance is one column of cells, the header and a partly visible row included, because a
  // different number of partly visible columns may be in view after scrolling.
  EXPECT_NEAR(w->DataGrid->PaintedCells(), before, core.VisibleRowCount() + 2);
}

TEST_F(SeqWindowTest, CheckBoxesOfTaxaAndOfTheNamesHeader) {
  TV_SeqDataExplorer* w = Install(Small());
  ASSERT_NE(w, nullptr);
  w->show();
  QApplication::processEvents();
  QWidget* grid = w->DataGrid->viewport();
  // Row 2 is the second taxon, index 1. Through this test the number of selected taxa goes 4, 3,
  // 4, 1.
  QTest::mouseClick(grid, Qt::LeftButton, {}, CheckBoxPoint(w, 2));
  EXPECT_FALSE(D_InputSeqData->GetOtuInfos()->GetOtuInfo(1)->IsUsed);
  EXPECT_EQ(w->StatusText(2).toStdString(), "3 taxa, 2 groups selected");
  EXPECT_TRUE(w->View().SubsetChanged);
  // Not all selected: the header's box selects every taxon.
  const QRect header = w->DataGrid->CellRect(0, 0);
  const QPoint headerBox(header.left() + 4, header.center().y());
  QTest::mouseClick(grid, Qt::LeftButton, {}, headerBox);
  EXPECT_EQ(D_InputSeqData->GetOtuInfos()->GetNoOfSelOtus(), 4);
  // All selected: only the first displayed taxon stays.
  QTest::mouseClick(grid, Qt::LeftButton, {}, headerBox);
  EXPECT_EQ(D_InputSeqData->GetOtuInfos()->GetNoOfSelOtus(), 1);
  EXPECT_TRUE(D_InputSeqData->GetOtuInfos()->GetOtuInfo(0)->IsUsed);
  // The last selected taxon cannot be unselected.
  QTest::mouseClick(grid, Qt::LeftButton, {}, CheckBoxPoint(w, 1));
  EXPECT_EQ(LastMessage(), "Sorry, you cannot unselect all sequences");
  EXPECT_TRUE(D_InputSeqData->GetOtuInfos()->GetOtuInfo(0)->IsUsed);
  // Show only selected: one row; the header's box then says why it does nothing.
  w->Action("ActionShowOnlySelected")->trigger();
  // The header and the one taxon that is still selected.
  EXPECT_EQ(w->Core().RowCount(), 2);
  QTest::mouseClick(grid, Qt::LeftButton, {}, headerBox);
  EXPECT_EQ(LastMessage(),
            "The \"Select All\" option is not available when \"Show Only Selected Sequences\" is turned on.");
}

TEST_F(SeqWindowTest, NamesClicksMarkRangesAndHeadersSort) {
  TV_SeqDataExplorer* w = Install(Small());
  ASSERT_NE(w, nullptr);
  w->show();
  QApplication::processEvents();
  QWidget* grid = w->DataGrid->viewport();
  // Ten pixels right of the centre keeps the click on the name and off the check box at the left
  // edge.
  auto nameCell = [&](int Row) { return CellCentre(w, 0, Row) + QPoint(10, 0); };
  QTest::mouseClick(grid, Qt::LeftButton, {}, nameCell(3));
  EXPECT_EQ(w->View().FNameRangeStart, 3);
  EXPECT_EQ(w->View().FNameRangeEnd, 3);
  // A shift-click above the start extends the range upward.
  QTest::mouseClick(grid, Qt::LeftButton, Qt::ShiftModifier, nameCell(1));
  EXPECT_EQ(w->View().FNameRangeStart, 1);
  // The row clicked first stays in the range as its lower end, and the start moves up to the
  // clicked row, so the start never lies below the end.
  EXPECT_EQ(w->View().FNameRangeEnd, 3);
  // The Name header sorts ascending, then descending.
  const QPoint header = CellCentre(w, 0, 0) + QPoint(20, 0);
  QTest::mouseClick(grid, Qt::LeftButton, {}, header);
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"Homo", "Mus", "Pan", "Rattus"}));
  QTest::mouseClick(grid, Qt::LeftButton, {}, header);
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"Rattus", "Pan", "Mus", "Homo"}));
  // Dragging row 1 onto row 3 moves that taxon there.
  QTest::mousePress(grid, Qt::LeftButton, {}, nameCell(1));
  // The event is built by hand to look like a drag: no button changed during the move, while the
  // left one is held down.
  QMouseEvent move(QEvent::MouseMove, QPointF(nameCell(3)), grid->mapToGlobal(QPointF(nameCell(3))), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(grid, &move);
  QTest::mouseRelease(grid, Qt::LeftButton, {}, nameCell(3));
  // Before the drag the order was Rattus, Pan, Mus, Homo. Taking Rattus out of row 1 lets Pan and
  // Mus move up, and it lands in row 3.
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"Pan", "Mus", "Rattus", "Homo"}));
  EXPECT_TRUE(w->View().ViewChanged);
}

TEST_F(SeqWindowTest, NarrowingTheNamesColumnAsksBeforeHidingIt) {
  TV_SeqDataExplorer* w = Install(Small());
  ASSERT_NE(w, nullptr);
  w->show();
  QApplication::processEvents();
  std::vector<std::string> asked;
  bool answer = false;
  // The hook records each question and answers with the current value of answer, which the test
  // changes between drags.
  w->ConfirmHook = [&](const std::string& Q) {
    asked.push_back(Q);
    return answer;
  };
  QWidget* grid = w->DataGrid->viewport();
  auto dragEdgeTo = [&](int X) {
    // The rectangle is read again on every call, because an earlier drag may have moved the edge.
    // QRect::right() is the last pixel inside the cell, so one more is the border to grab.
    const QRect names = w->DataGrid->CellRect(0, 1);
    const QPoint edge(names.right() + 1, names.center().y());
    QTest::mousePress(grid, Qt::LeftButton, {}, edge);
    QMouseEvent move(QEvent::MouseMove, QPointF(X, edge.y()), grid->mapToGlobal(QPointF(X, edge.y())), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(grid, &move);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(X, edge.y()));
  };
  // Wider keeps the column with its new width.
  dragEdgeTo(260);
  // The names column starts at the left of the viewport, so the position the edge is dropped at is
  // also its width.
  EXPECT_EQ(w->Core().FixedColWidth(0), 260);
  EXPECT_TRUE(asked.empty());
  // Narrower than its check box: the user is asked; No keeps it.
  dragEdgeTo(3);
  // Stops the test if the question was not asked exactly once, since the second narrow drag would
  // then prove nothing.
  ASSERT_EQ(asked, (std::vector<std::string>{"Hide column Sequence Names?"}));
  EXPECT_TRUE(w->View().DispTaxaNames);
  answer = true;
  dragEdgeTo(3);
  EXPECT_FALSE(w->View().DispTaxaNames);
  EXPECT_FALSE(w->Action("ActionDispTaxaNames")->isChecked());
}

TEST_F(SeqWindowTest, KeysMoveByPagesAndTheSiteBoxMovesTheCursor) {
  TV_SeqDataExplorer* w = Install(Generated(40, 600), true);
  ASSERT_NE(w, nullptr);
  w->show();
  QApplication::processEvents();
  TSeqExplorerCore& core = w->Core();
  const int page = core.VisibleColCount();
  // A page has to be clearly longer than one step, otherwise the checks below could not tell the
  // two apart.
  ASSERT_GT(page, 5);
  w->DataGrid->setFocus();
  // The view moves a page; the cursor, on the first visible column, goes
  // with it and then takes the arrow's own step.
  QTest::keyClick(w->DataGrid, Qt::Key_Right, Qt::ShiftModifier);
  // With a page of 20 columns the view goes from column 1 to 21, the cursor goes with it to 21 and
  // then steps to 22.
  EXPECT_EQ(core.LeftCol(), 1 + page);
  EXPECT_EQ(core.Col(), 2 + page);
  QTest::keyClick(w->DataGrid, Qt::Key_Down);
  EXPECT_EQ(core.Row(), 2);
  // With one fixed column the column number equals the site number counted from 1.
  EXPECT_EQ(w->SiteNumSpinEdit->value(), 2 + page);
  // Typing the digit 2 into the site box goes to site 2 and does not highlight 2-fold sites.
  QApplication::setActiveWindow(w);
  w->SiteNumSpinEdit->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(w->Action("ActionHighlight2FoldDegenSites")->isEnabled());
  // Selecting the old number first makes the typed digit replace it instead of being added to it.
  w->SiteNumSpinEdit->selectAll();
  QTest::keyClick(w->SiteNumSpinEdit, Qt::Key_2);
  EXPECT_EQ(core.Col(), 2);
  EXPECT_EQ(w->View().CurAttrDisp, zovNone);
  w->DataGrid->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(w->Action("ActionHighlight2FoldDegenSites")->isEnabled());
  // Ctrl+End goes to the last site of the last taxon and shows it; Ctrl+Home back
  // to the first; End alone to the last site of the row.
  QTest::keyClick(w->DataGrid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(core.Row(), core.RowCount() - 1);
  EXPECT_EQ(core.Col(), core.ColCount() - 1);
  // The first visible row plus the visible ones, less one, is the last visible row, so the final
  // taxon sits at the bottom edge. The next check does the same for columns.
  EXPECT_EQ(core.TopRow() + core.VisibleRowCount() - 1, core.RowCount() - 1);
  EXPECT_EQ(core.LeftCol() + core.VisibleColCount() - 1, core.ColCount() - 1);
  QTest::keyClick(w->DataGrid, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(core.Row(), 1);
  EXPECT_EQ(core.Col(), core.FixedCols());
  QTest::keyClick(w->DataGrid, Qt::Key_End);
  EXPECT_EQ(core.Row(), 1);
  EXPECT_EQ(core.Col(), core.ColCount() - 1);
}

// The window grows to the rows it shows, and stays on the screen wherever it was put.
TEST_F(SeqWindowTest, TheWindowOpensWholeOnTheScreen) {
  TV_SeqDataExplorer* w = Install(Generated(400, 600), false);
  ASSERT_NE(w, nullptr);
  const QRect area = w->screen()->availableGeometry();
  // Hidden first, so that the following show has to place a window that is wider than the screen
  // and, at 500 pixels high, starts only about 200 above the bottom.
  w->hide();
  w->resize(area.width() + 100, 500);
  w->move(area.left() + 40, area.bottom() - 200);
  w->show();
  QApplication::processEvents();
  // Whole from top to bottom; from the left edge on (the tool bar keeps it
  // wider than the small test screen).
  const QRect f = w->frameGeometry();
  EXPECT_GE(f.top(), area.top());
  EXPECT_LE(f.bottom(), area.bottom());
  // A window wider than the screen cannot fit, so it is expected at the left edge, where its
  // beginning can be reached.
  EXPECT_EQ(f.left(), area.left());
}

TEST_F(SeqWindowTest, MotifSearchFromTheBarStepsAndCounts) {
  // GCAT occurs in taxon a at sites 3 and 9, not at all in b, and in c at site 1: three hits over
  // two rows.
  std::vector<TSeqTaxon> taxa = {{"a", "TTGCATTTGCAT", ""}, {"b", "TTTTTTTTTTTT", ""}, {"c", "GCATTTTTTTTT", ""}};
  TV_SeqDataExplorer* w = Install(taxa);
  ASSERT_NE(w, nullptr);
  w->show();
  w->Action("ActionFindMotif")->trigger();
  ASSERT_TRUE(w->MainSearchPanel->isVisible());
  // Typed in lower case; the search turns it into GCAT, the form stored in the view and shown in
  // the count.
  w->SearchBox->setEditText(QStringLiteral("gcat"));
  QTest::mouseClick(w->SearchBtn, Qt::LeftButton);
  // The first hit: row 1, site 3; the step buttons replace Search.
  EXPECT_EQ(w->Core().Row(), 1);
  EXPECT_EQ(w->Core().Col(), 1 + 2);
  EXPECT_FALSE(w->SearchBtn->isVisible());
  EXPECT_TRUE(w->FindNextBtn->isVisible());
  EXPECT_EQ(w->View().MotifQuery, "GCAT");
  // The first hit is there at once, but the count arrives later through the event loop, so the
  // test waits for its text for up to five seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->MotifCountLabel->text().startsWith(QStringLiteral("Motif '")); }, 5000));
  EXPECT_EQ(w->MotifCountLabel->text().toStdString(), "Motif 'GCAT' found 3 times");
  QTest::mouseClick(w->FindNextBtn, Qt::LeftButton);
  // The second hit begins at index 8, and the names column adds one.
  EXPECT_EQ(w->Core().Col(), 1 + 8);
  QTest::mouseClick(w->FindNextBtn, Qt::LeftButton);
  // The step skips row 2, which has no hit, and continues in row 3.
  EXPECT_EQ(w->Core().Row(), 3);
  EXPECT_EQ(w->Core().Col(), 1);
  // Closing the bar keeps the query but no longer marks the hits.
  QTest::mouseClick(w->CloseSearchPanel, Qt::LeftButton);
  EXPECT_FALSE(w->MainSearchPanel->isVisible());
  // Column 4 of row 1 lies inside the first hit, which covers columns 3 to 6. The cursor is now in
  // row 3, so white here can only mean that the hit is no longer marked.
  EXPECT_EQ(w->Core().CellLook(1 + 3, 1, false).Background, 0xFFFFFFu);
}

TEST_F(SeqWindowTest, ASessionSavedHereReadsBackWithTheSameView) {
  TV_SeqDataExplorer* w = Install(Small(), true);
  ASSERT_NE(w, nullptr);
  w->show();
  w->Action("ActionColorCells")->trigger();
  w->Action("ActionDispGroupNames")->trigger();
  w->Action("ActionHighlightParsimInfoSites")->trigger();
  // Two fixed columns plus 5 is column 7, the sixth site. The position is away from the start, so
  // a view that was not restored would show.
  w->Core().SelectCell(w->Core().FixedCols() + 5, 3);
  // Given without an extension; the save adds .zdsx to it. The answer has to be queued before the
  // command asks for a file.
  const std::string file = Dir / "saved";
  Files.PushAnswer(file);
  w->Action("ActionSaveSession")->trigger();
  // The save runs after the current event.
  EXPECT_TRUE(Files.Calls().empty());
  QApplication::processEvents();
  ASSERT_EQ(Files.Calls().size(), 1u);
  // The suggested name is the data file's name, test.fas, with its extension exchanged.
  EXPECT_EQ(Files.Calls()[0].Options.FileName, "test.zdsx");
  ASSERT_TRUE(std::filesystem::exists(file + ".zdsx"));
  EXPECT_FALSE(w->View().ViewChanged);

  // The window and data are removed before reading, so everything checked afterwards has come from
  // the file.
  FreeSeqDataExplorers();
  FreeActiveSeqData();
  TDefaultDataFileOpenerHost opener;
  // The opener host receives what the session reader finds, the explorer's view among it. It is a
  // local object, so the previous host is put back once the file is read.
  IDataFileOpenerHost* previous = SetDataFileOpenerHost(&opener);
  ASSERT_TRUE(ProcessDataSessionFile(file + ".zdsx"));
  SetDataFileOpenerHost(previous);
  ASSERT_TRUE(opener.SeqView);
  RestoreSeqDataExplorer(nullptr, *opener.SeqView, "Z12: Sequence Data Explorer (saved.zdsx)");
  TV_SeqDataExplorer* restored = V_SeqDataExplorer;
  ASSERT_NE(restored, nullptr);
  EXPECT_TRUE(restored->isVisible());
  EXPECT_TRUE(restored->Action("ActionColorCells")->isChecked());
  EXPECT_TRUE(restored->Action("ActionDispGroupNames")->isChecked());
  EXPECT_TRUE(restored->Action("ActionHighlightParsimInfoSites")->isChecked());
  EXPECT_EQ(restored->View().CurAttrDisp, zovParsimInfo);
  EXPECT_EQ(restored->Core().FixedCols(), 2);
  EXPECT_EQ(restored->Core().Col(), 2 + 5);
  EXPECT_EQ(restored->Core().Row(), 3);
  // Restoring sets many options, but none of them may count as a change the user still has to
  // save.
  EXPECT_FALSE(restored->View().ViewChanged);
}

TEST_F(SeqWindowTest, SelectCodeTableGivesTheChoiceToTheDataAndTheMainWindow) {
  TV_SeqDataExplorer* w = Install(Small(), true);
  ASSERT_NE(w, nullptr);
  std::string offered, handedName, handedTable;
  // The hook receives the current name and table and overwrites both. Returning true accepts the
  // choice.
  w->ChooseCodeHook = [&](std::string& Name, std::string& Table) {
    offered = Name;
    Name = GetDefaultCodeTableName(1);
    Table = GetDefaultCodeTable(1);
    return true;
  };
  SetSeqExplorerCodeTableHandler([&](const std::string& Name, const std::string& Table) {
    handedName = Name;
    handedTable = Table;
  });
  w->Action("ActionSelectCodeTable")->trigger();
  // The handler refers to local variables of this test, so it must not stay registered after the
  // test returns.
  SetSeqExplorerCodeTableHandler({});
  EXPECT_EQ(offered, "Standard");
  EXPECT_EQ(D_InputSeqData->GetCodeName(), GetDefaultCodeTableName(1));
  EXPECT_EQ(D_InputSeqData->GetCodeTable(), GetDefaultCodeTable(1));
  EXPECT_EQ(handedName, GetDefaultCodeTableName(1));
  EXPECT_EQ(handedTable, GetDefaultCodeTable(1));
}

TEST_F(SeqWindowTest, TaxaGroupsEditsReachTheGrid) {
  TV_SeqDataExplorer* w = Install(Small());
  ASSERT_NE(w, nullptr);
  ASSERT_NE(TaxaGpsDlg, nullptr);
  // All four taxa are selected at this point, so no row disappears yet; the option only takes
  // effect when the dialog unselects one.
  w->Action("ActionShowOnlySelected")->trigger();
  // The dialog unselects a taxon and closes.
  QTimer::singleShot(0, [] {
    TAllOtuInfo* infos = D_InputSeqData->GetOtuInfos();
    infos->GetOtuInfo(2)->IsUsed = false;
    // The dirty flag tells the explorer that the taxa were edited; the explorer is expected to
    // clear it once it has taken the change over.
    infos->IsDirty = true;
    TaxaGpsDlg->CloseFormActionExecute();
  });
  w->Action("ActionEditGroups")->trigger();
  // The header and three taxa, because Homo, index 2, is now unselected and hidden.
  EXPECT_EQ(w->Core().RowCount(), 4);
  EXPECT_EQ(DisplayedNames(), (std::vector<std::string>{"Mus", "Rattus", "Pan"}));
  EXPECT_EQ(w->StatusText(2).toStdString(), "3 taxa, 2 groups selected");
  EXPECT_FALSE(D_InputSeqData->GetOtuInfos()->IsDirty);
  EXPECT_TRUE(w->View().SubsetChanged);
}

TEST_F(SeqWindowTest, TheSummaryStripShowsGenesAndMovesTheGrid) {
  std::vector<TSeqTaxon> taxa = Generated(5, 1000);
  // Site indexes 0 to 99 and 900 to 999 belong to no domain, which gives the strip a column before
  // the first gene and one after the second.
  TV_SeqDataExplorer* w = Install(taxa, false, {{100, 499, false, "geneA"}, {500, 899, false, "geneB"}});
  ASSERT_NE(w, nullptr);
  w->show();
  QApplication::processEvents();
  // Two genes between runs of independent sites: four columns, 100 : 400 : 400 : 100.
  EXPECT_TRUE(w->Bird->isVisible());
  EXPECT_TRUE(w->Action("ActionShowSummaryView")->isChecked());
  const auto& columns = w->Bird->Columns();
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0].Sites, 100);
  EXPECT_EQ(columns[1].Sites, 400);
  EXPECT_EQ(columns[2].Sites, 400);
  EXPECT_EQ(columns[3].Sites, 100);
  // Widths follow the number of sites, 400 against 100. Two pixels are allowed for rounding.
  EXPECT_NEAR(columns[1].Width, 4 * columns[0].Width, 2);
  EXPECT_EQ(w->Bird->CellText(1, 0), QStringLiteral("geneA"));
  EXPECT_EQ(w->Bird->CellText(0, 0), QString());
  // A click near the right end never scrolls the grid beyond its last column.
  QTest::mouseClick(w->Bird, Qt::LeftButton, {}, QPoint(w->Bird->width() - 2, 5));
  TSeqExplorerCore& core = w->Core();
  EXPECT_LE(core.LeftCol() + core.VisibleColCount(), core.ColCount());
  EXPECT_GT(core.Col(), 900);
  EXPECT_EQ(w->SiteNumSpinEdit->value(), core.Col());
  // The status bar names the gene of the current site, or "Independent".
  EXPECT_EQ(w->StatusText(3).toStdString(), "Independent");
  // Column 400 is site index 399, inside geneA's range of 100 to 499.
  w->Core().SelectCell(400, 1);
  EXPECT_EQ(w->StatusText(3).toStdString(), "geneA (geneA)");
  // One gene or none: no strip.
  FreeSeqDataExplorers();
  FreeActiveSeqData();
  TV_SeqDataExplorer* single = Install(taxa, false, {{100, 899, false, "geneA"}});
  // Sites before and after a single gene are not enough to bring the strip up.
  single->show();
  QApplication::processEvents();
  EXPECT_FALSE(single->Bird->isVisible());
}

TEST_F(SeqWindowTest, FontColourAndAssistantAddressComeFromTheSettings) {
  TV_SeqDataExplorer* w = Install(Small());
  ASSERT_NE(w, nullptr);
  w->show();
  QApplication::processEvents();
  // A larger font widens the columns; the choice is kept for the next window.
  const int narrow = w->Core().DefaultColWidth();
  w->ChooseFontHook = [](QFont& Font) {
    Font.setPointSize(20);
    return true;
  };
  w->Action("ActionChangeFont")->trigger();
  EXPECT_GT(w->Core().DefaultColWidth(), narrow);
  EXPECT_EQ(w->View().FontSize, 20);
  EXPECT_TRUE(w->View().ViewChanged);
  // Red highlights: the colour is kept as 0x00BBGGRR and painted.
  w->ChooseColourHook = [](QColor& Colour) {
    Colour = Qt::red;
    return true;
  };
  w->Action("ActionSelectHighlightColor")->trigger();
  EXPECT_EQ(w->View().HighlightColor, 0x0000FF);
  w->Action("ActionHighlightConserved")->trigger();
  QApplication::processEvents();
  const QImage image = w->DataGrid->viewport()->grab().toImage();
  // Site 2 is T in all four taxa and so is conserved. Row 2 keeps the sample away from the cursor
  // in row 1.
  const QRect site2 = w->DataGrid->CellRect(2, 2);
  EXPECT_EQ(QColor(image.pixel(site2.right() - 2, site2.top() + 1)), QColor(Qt::red));
  // An empty assistant address disables its menu item.
  EXPECT_TRUE(w->Action("ActionAskAssistant")->isEnabled());
  {
    // The inner block ends the properties object before the window looks at the setting again.
    TFormProperties props("TV_SeqDataExplorer");
    props.SetValue(QStringLiteral("AssistantUrl"), QString());
  }
  // The action's state is not tied to the setting; it is worked out again when the window
  // synchronizes.
  w->SyncFromCore();
  EXPECT_FALSE(w->Action("ActionAskAssistant")->isEnabled());
  FreeSeqDataExplorers();
  FreeActiveSeqData();
  TV_SeqDataExplorer* next = Install(Small());
  EXPECT_EQ(next->View().FontSize, 20);
  EXPECT_EQ(next->View().HighlightColor, 0x0000FF);
  {
    // The settings folder is shared by the whole run, so the values are put back for later tests.
    // In the 0x00BBGGRR form 65535 is 0x00FFFF, full red and green, the yellow that the painting
    // test expects.
    TFormProperties props("TV_SeqDataExplorer");
    props.SetValue(QStringLiteral("AssistantUrl"), QString::fromLatin1(ZovaAssistantUrl));
    props.SetValue(QStringLiteral("FontDialog1.Font.Size"), 10);
    props.SetValue(QStringLiteral("ColorDialog1.Color"), 65535);
  }
}

// ---- The genetic-code dialogs ----

TEST(GeneticCodeDlg, ChoosingAddingEditingAndDeletingTables) {
  TScopedRecordingDialogs dialogs;
  TSelectGeneticCodeDlg dlg;
  EXPECT_EQ(dlg.NamesLBx->count(), GetNoOfDefaultCodeTables());
  EXPECT_EQ(dlg.NamesLBx->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(dlg.GetCodeTableName(), GetDefaultCodeTableName(0));
  // The name is matched without regard to case, and a space matches an underscore, so the stored
  // spelling comes back.
  dlg.SetCodeTableName("vertebrate mitochondrial");
  const int vert = dlg.Choice().CheckedIndex();
  EXPECT_EQ(dlg.GetCodeTableName(), "Vertebrate_Mitochondrial");
  EXPECT_EQ(dlg.NamesLBx->item(vert)->checkState(), Qt::Checked);
  // An unknown name throws and does not fall back to some other table.
  EXPECT_THROW(dlg.SetCodeTableName("Klingon"), std::exception);
  // Highlighting another row does not change the choice; ticking it does.
  dlg.NamesLBx->setCurrentRow(0);
  EXPECT_EQ(dlg.GetCodeTableName(), "Vertebrate_Mitochondrial");
  // Only one row can be ticked: ticking row 0 has to untick the earlier choice.
  dlg.NamesLBx->item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(dlg.Choice().CheckedIndex(), 0);
  EXPECT_EQ(dlg.NamesLBx->item(vert)->checkState(), Qt::Unchecked);
  dlg.SetCheckedBox(vert);

  // Adding "standard" is refused and the editor opens again; then "My Code" with a stop at UUU.
  std::vector<std::string> opened;
  // Stands in for the user in the editor. On the first opening it enters a name already taken, on
  // the second a free one, and it returns whether the editor accepted.
  dlg.RunEditorHook = [&](TDefineNewGeneticCodeDlg& Editor) {
    opened.push_back(Editor.GetTableName());
    if (opened.size() == 1) {
      Editor.NewTableNameEdit->setText(QStringLiteral("standard"));
    } else {
      // The refused name is still in the field, so the user can correct it without typing it
      // again.
      EXPECT_EQ(Editor.GetTableName(), "standard");
      Editor.NewTableNameEdit->setText(QStringLiteral("My Code"));
      // List 0 belongs to UUU, and its entry 0 is the stop.
      Editor.CodonList(0)->setCurrentIndex(0);
    }
    Editor.OkActionExecute();
    return Editor.result() == QDialog::Accepted;
  };
  dlg.NamesLBx->setCurrentRow(0);
  dlg.AddTable();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "Enter Genetic Code Name");
  EXPECT_EQ(dialogs.Shown().back().Msg, "Error: Duplicate name - standard . Try again!");
  const int added = dlg.NamesLBx->count() - 1;
  EXPECT_EQ(dlg.Choice().Name(added), "My Code");
  // The standard table with only its first letter, the one for UUU, replaced by the stop.
  EXPECT_EQ(dlg.Choice().Table(added), std::string("*") + std::string(StandardCode).substr(1));
  // The new table is highlighted, not chosen.
  EXPECT_EQ(dlg.NamesLBx->currentRow(), added);
  EXPECT_EQ(dlg.GetCodeTableName(), "Vertebrate_Mitochondrial");

  // Deleting the chosen table is refused; deleting a row above it keeps the choice.
  dlg.NamesLBx->setCurrentRow(vert);
  dlg.DeleteTable();
  EXPECT_EQ(dialogs.Shown().back().Msg, "Select another code table before deleting this one.");
  // Removing row 0 moves every later row up by one, so the checked index has to move along or it
  // would point at the next table.
  dlg.NamesLBx->setCurrentRow(0);
  dlg.DeleteTable();
  EXPECT_EQ(dlg.GetCodeTableName(), "Vertebrate_Mitochondrial");
  EXPECT_EQ(dlg.NamesLBx->item(dlg.Choice().CheckedIndex())->text(), QStringLiteral("Vertebrate_Mitochondrial"));
}

TEST(GeneticCodeDlg, TheEditorMapsLettersAndCleansNames) {
  TScopedRecordingDialogs dialogs;
  TDefineNewGeneticCodeDlg editor;
  // A letter outside the twenty amino acids comes back as a stop.
  editor.SetCodeTable(std::string("X") + std::string(StandardCode).substr(1));
  EXPECT_EQ(editor.GetCodeTable(), std::string("*") + std::string(StandardCode).substr(1));
  // The list of codon GUA (2nd base U) shows Val; its name follows the chart's numbering.
  const int gua = 16 * 3 + 4 * 0 + 2;
  EXPECT_EQ(editor.CodonList(gua)->currentText(), QStringLiteral("Val"));
  EXPECT_EQ(editor.CodonList(gua)->objectName(), QStringLiteral("ComboBox%1").arg(CodeEditorListNumber(3, 0, 2)));
  editor.NewTableNameEdit->setText(QString(50, QLatin1Char('a')));
  editor.OkActionExecute();
  // Fifty letters were typed and forty are kept; a name that is too long is cut, not refused.
  EXPECT_EQ(editor.GetTableName(), std::string(40, 'a'));
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  TDefineNewGeneticCodeDlg refused;
  // Nothing usable remains of a name made up of punctuation, so the editor reports it and does not
  // accept.
  refused.NewTableNameEdit->setText(QStringLiteral("!!! ???"));
  refused.OkActionExecute();
  EXPECT_EQ(dialogs.Shown().back().Msg, "Invalid Codon Table Name.  Try again!");
  EXPECT_NE(refused.result(), QDialog::Accepted);
}

TEST(GeneticCodeDlg, TheChartGoesToTheEditorAndTheInstallHostKeepsTheChoice) {
  TScopedRecordingDialogs dialogs;
  {
    // Collects the pages that would otherwise open in the editor, for as long as this block lasts.
    test::TRecordingResultDisplay pages;
    TSelectGeneticCodeDlg dlg;
    // Answers the question about the output format with text.
    dlg.OutputPromptHook = [](std::string&) { return EXtext; };
    dlg.ViewTable();
    ASSERT_EQ(pages.TextPages.size(), 1u);
    EXPECT_EQ(pages.TextPages[0].Title, "Code Table: " + GetDefaultCodeTableName(0));
    const std::vector<std::string>& lines = pages.TextPages[0].Lines;
    EXPECT_EQ(lines.size(), 22u);
    // One line of the chart holds the four codons with the same first and third base, here G and
    // A, with the second running through U, C, A, G.
    EXPECT_NE(std::find(lines.begin(), lines.end(), " | GUA  Val | GCA  Ala | GAA  Glu | GGA  Gly | "), lines.end());
    // The statistics page: synonymous sites of the first table.
    dlg.ComputeStatistics();
    ASSERT_EQ(pages.TextPages.size(), 2u);
    EXPECT_EQ(pages.TextPages[1].Title, "Syn/Nonsyn sites");
    EXPECT_EQ(pages.TextPages[1].Lines[1], "Method:     Nei-Gojobori (1986) methodology");
    // Giving up in the prompt writes nothing.
    dlg.OutputPromptHook = [](std::string&) { return EXnone; };
    dlg.ViewTable();
    EXPECT_EQ(pages.TextPages.size(), 2u);
  }
  // The install host remembers what the dialog chose, added tables included.
  TSeqExplorerInstallHost host;
  std::string error;
  // Unlike the dialog, which throws, the host returns false and puts the reason into error.
  EXPECT_FALSE(host.SetCodeTableName("Klingon", error));
  EXPECT_EQ(error, "Code Table : Klingon was not found.");
  host.RunCodeDialogHook = [](TSelectGeneticCodeDlg& Dialog) {
    Dialog.Choice().AddTable("Made Here", std::string(64, 'A'));
    // A new table is appended, so it is the last one, and it has to be ticked to become the
    // choice.
    Dialog.SetCheckedBox(Dialog.Choice().Count() - 1);
    return true;
  };
  EXPECT_TRUE(host.ShowGeneticCodeDialog());
  EXPECT_EQ(host.GetCodeTableName(), "Made Here");
  EXPECT_EQ(host.GetCodeTable(), std::string(64, 'A'));
  host.RunCodeDialogHook = [](TSelectGeneticCodeDlg&) { return false; };
  EXPECT_FALSE(host.ShowGeneticCodeDialog());
  // Giving up in the dialog leaves the earlier choice in place, the added table included.
  EXPECT_EQ(host.GetCodeTableName(), "Made Here");
}

TEST(SeqGridFont, MissingFamiliesFallBackAndCourierNewIsStoredAsDefault) {
  // Arguments are the wanted family, the installed ones and a fallback. The comparison ignores
  // case and the installed spelling is returned.
  EXPECT_EQ(SeqGridFontFamily("Courier New", {"DejaVu Sans Mono", "courier new"}, "Mono"), "courier new");
  EXPECT_EQ(SeqGridFontFamily("Courier New", {"DejaVu Sans Mono"}, "DejaVu Sans Mono"), "DejaVu Sans Mono");
  EXPECT_EQ(GridFontNameToIni("Courier New"), "default");
  EXPECT_EQ(GridFontNameToIni("Liberation Mono"), "Liberation Mono");
  EXPECT_EQ(GridFontNameFromIni("default"), "Courier New");
  // An empty entry reads like the word default, so settings without a font still give a usable
  // family.
  EXPECT_EQ(GridFontNameFromIni(""), "Courier New");
  EXPECT_EQ(GridFontNameFromIni("Liberation Mono"), "Liberation Mono");
}

// Pictures to look at under Xvfb (run with --gtest_also_run_disabled_tests and
// ZOVA_SCREENSHOT_DIR set): plain, highlighted, translated, search, code dialog.
TEST_F(SeqWindowTest, DISABLED_Screenshots) {
  const char* dirEnv = std::getenv("ZOVA_SCREENSHOT_DIR");
  // Without the variable the pictures go to the test's own scratch folder.
  const std::string dir = dirEnv ? dirEnv : Dir.Path().string();
  // Two coding genes of 300 sites each, followed by 300 sites that belong to no gene.
  TV_SeqDataExplorer* w = Install(Generated(60, 900), true, {{0, 299, true, "cox1"}, {300, 599, true, "cytb"}});
  ASSERT_NE(w, nullptr);
  w->resize(1100, 600);
  w->show();
  QApplication::processEvents();
  // Runs pending events and waits another 100 ms, so that late repaints are in the picture.
  auto shot = [&](const char* Name) {
    QApplication::processEvents();
    QTest::qWait(100);
    w->grab().save(QString::fromStdString(dir + "/" + Name + ".png"));
  };
  shot("sde_plain");
  w->Action("ActionDispGroupNames")->trigger();
  w->Action("ActionHighlightVariableSites")->trigger();
  shot("sde_highlighted");
  // A second trigger turns the highlight off again, so the next picture shows the cell colours.
  w->Action("ActionHighlightVariableSites")->trigger();
  w->Action("ActionColorCells")->trigger();
  w->Action("ActionTranslate")->trigger();
  shot("sde_translated");
  // Back to nucleotides, because the motif searched for next is a nucleotide one.
  w->Action("ActionTranslate")->trigger();
  w->Action("ActionFindMotif")->trigger();
  w->SearchBox->setEditText(QStringLiteral("ACG"));
  QTest::mouseClick(w->SearchBtn, Qt::LeftButton);
  (void)QTest::qWaitFor([&] { return w->MotifCountLabel->text().startsWith(QStringLiteral("Motif")); }, 5000);
  shot("sde_search");
  TSelectGeneticCodeDlg codes(w);
  // Shown without a modal loop, so that the test can go on and take the picture.
  codes.show();
  QApplication::processEvents();
  codes.grab().save(QString::fromStdString(dir + "/sde_code_dialog.png"));
  TDefineNewGeneticCodeDlg editor(w);
  editor.SetCodeTable(StandardCode);
  editor.show();
  QApplication::processEvents();
  editor.grab().save(QString::fromStdString(dir + "/sde_code_editor.png"));
}

}  // namespace
}  // namespace zova
