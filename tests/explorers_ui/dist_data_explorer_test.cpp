#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <filesystem>
#include <functional>

#include "common/string_list.h"
#include "explorers/ui/dist_explorer_results.h"
#include "explorers/ui/dist_grid.h"
#include "explorers_ui_support.h"
#include "formats/open_data_file.h"
#include "formats/session_reader.h"
#include "results/matrix/display_matrix.h"
#include "results/tables/output_choice.h"
#include "results/ui/display_matrix_dlg.h"
#include "results/ui/output_matrix_dlg.h"
#include "results/workbook_reader.h"

namespace zova {
namespace {

using test::ExplorerTest;

TEST_F(ExplorerTest, InitializeShowsTheMatrixWithGroupNames) {
  InstallSmall();
  TV_DistDataExplorer* w = V_DistDataExplorer;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), "Z12: Distance Data Explorer (test.zov)");
  EXPECT_EQ(w->DataGrid->RowCount(), 5);
  EXPECT_EQ(w->DataGrid->ColCount(), 5);
  EXPECT_EQ(w->Precision(), 4);
  EXPECT_TRUE(w->ShowGpNamesAction->isChecked());
  EXPECT_EQ(w->RowLabel(1), "1. Mus musculus {rodents}");
  EXPECT_TRUE(w->AverageMenu->menuAction()->isVisible());
  EXPECT_EQ(w->NumTaxa(), 4);
  EXPECT_EQ(VS_DistDataExplorer, DistExplorerViewState());
  // No data cell has the focus before the user picks one.
  EXPECT_EQ(w->DataGrid->Row(), 0);
  // Turning the group names off narrows the names column by the widest group and "{ }".
  const int wide = w->DataGrid->NamesColWidth();
  w->ShowGpNamesAction->trigger();
  const QFontMetrics fm(w->DataGrid->font());
  EXPECT_EQ(wide - w->DataGrid->NamesColWidth(),
            fm.horizontalAdvance(QStringLiteral("primates")) + fm.horizontalAdvance(QStringLiteral("{ }")));
  EXPECT_EQ(w->RowLabel(1), "1. Mus musculus");
  EXPECT_TRUE(w->View().ViewChanged);
}

TEST_F(ExplorerTest, PrecisionButtonsStopAtZeroAndTen) {
  InstallSmall();
  TV_DistDataExplorer* w = V_DistDataExplorer;
  w->show();
  for (int i = 0; i < 12; ++i) w->IncPrecisionAction->trigger();
  EXPECT_EQ(w->Precision(), 10);
  EXPECT_FALSE(w->IncPrecisionAction->isEnabled());
  EXPECT_EQ(w->View().DecimalPlaces, 10);
  for (int i = 0; i < 12; ++i) w->DecPrecisionAction->trigger();
  EXPECT_EQ(w->Precision(), 0);
  EXPECT_FALSE(w->DecPrecisionAction->isEnabled());
  EXPECT_TRUE(w->IncPrecisionAction->isEnabled());
}

// The matrix as drawn: a lower-left triangle, red "n/c" for the missing
// distance, the search hit in aqua and the focused cell in navy.
TEST_F(ExplorerTest, CellsAreDrawnAsTheMatrixRulesSay) {
  InstallSmall();
  TV_DistDataExplorer* w = V_DistDataExplorer;
  w->resize(900, 400);
  w->show();
  QApplication::processEvents();
  auto image = [&] { return w->DataGrid->viewport()->grab().toImage(); };
  auto centre = [&](int Col, int Row) { return w->DataGrid->CellRect(Col, Row).center(); };
  // Text is antialiased: a colour counts when a pixel comes close to it.
  auto hasColour = [&](const QImage& Img, int Col, int Row, QColor C) {
    const QRect r = w->DataGrid->CellRect(Col, Row).adjusted(1, 1, -2, -2);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor p(Img.pixel(x, y));
        if (std::abs(p.red() - C.red()) < 60 && std::abs(p.green() - C.green()) < 60 &&
            std::abs(p.blue() - C.blue()) < 60)
          return true;
      }
    return false;
  };
  QImage img = image();
  // Upper right and diagonal: empty white cells.
  EXPECT_EQ(QColor(img.pixel(centre(3, 1))), QColor(Qt::white));
  EXPECT_FALSE(hasColour(img, 2, 2, QColor(Qt::black)));
  // Row 4 (Pan) and column 2 (Rattus): missing, drawn in red.
  EXPECT_TRUE(hasColour(img, 2, 4, QColor(Qt::red)));
  EXPECT_TRUE(hasColour(img, 1, 2, QColor(Qt::black)));
  // Search for "Homo": its row and column turn aqua below the diagonal.
  w->SearchEdit->setText(QStringLiteral("homo"));
  w->FindFirst();
  EXPECT_EQ(w->SearchResultIndex(), 2);
  img = image();
  EXPECT_TRUE(hasColour(img, 0, 3, QColor(0, 255, 255)));
  EXPECT_TRUE(hasColour(img, 1, 3, QColor(0, 255, 255)) || w->DataGrid->Col() == 1);
  EXPECT_TRUE(hasColour(img, 3, 4, QColor(0, 255, 255)));
  EXPECT_FALSE(hasColour(img, 4, 3, QColor(0, 255, 255)));  // above the diagonal stays white
  // The focused cell is navy and names its pair in the status bar.
  w->DataGrid->SetCurrent(1, 4);
  img = image();
  EXPECT_TRUE(hasColour(img, 1, 4, QColor(0, 0, 128)));
  EXPECT_EQ(w->StatusLabel->text().toStdString(), "Pan-Mus musculus");
  EXPECT_LE(w->DataGrid->PaintedCells(), 25);
}

TEST_F(ExplorerTest, SearchWrapsOnlyWhenAsked) {
  InstallSmall();
  TV_DistDataExplorer* w = V_DistDataExplorer;
  // An empty query: the panel opens and nothing is searched.
  w->FindFirst();
  EXPECT_TRUE(w->SearchPanel->isVisibleTo(w));
  EXPECT_TRUE(Dialogs.Shown().empty());
  w->FindFirst();
  EXPECT_EQ(LastMessage(), "Please enter a query to search for");
  // The row number is part of the label.
  w->SearchEdit->setText(QStringLiteral("3."));
  w->FindFirst();
  EXPECT_EQ(w->SearchResultIndex(), 2);
  // Group names match only while they are shown.
  w->SearchEdit->setText(QStringLiteral("primates"));
  w->FindFirst();
  EXPECT_EQ(w->SearchResultIndex(), 2);
  w->ShowGpNamesAction->trigger();
  Dialogs.Clear();
  w->FindFirst();
  EXPECT_EQ(w->SearchResultIndex(), -1);
  EXPECT_EQ(LastMessage(), "Query \"primates\" not found.");
  // From the last row, Find Next asks to go round; No does nothing more.
  w->SearchEdit->setText(QStringLiteral("mus"));
  w->DataGrid->SetCurrent(1, 4);
  Dialogs.Clear();
  Dialogs.PushReply(mrNo);
  w->FindNext();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Already at the last row. Do you want to search from the beginning?");
  // From row 2 forward: no further "mus"; the question to start again, Yes finds row 1.
  w->DataGrid->SetCurrent(1, 2);
  Dialogs.Clear();
  Dialogs.PushReply(mrYes);
  w->FindNext();
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Query \"mus\" not found. Do you want to go to the top and search again?");
  EXPECT_EQ(w->SearchResultIndex(), 0);
  // Backward from the last taxon without a hit: no question.
  w->SearchEdit->setText(QStringLiteral("zzz"));
  w->DataGrid->SetCurrent(1, 0);
  Dialogs.Clear();
  w->FindPrevious();
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Query \"zzz\" not found.");
}

TEST_F(ExplorerTest, ReorderingKeepsTheHighlightOnItsTaxon) {
  InstallSmall();
  TV_DistDataExplorer* w = V_DistDataExplorer;
  w->SearchEdit->setText(QStringLiteral("Rattus"));
  w->FindFirst();
  ASSERT_EQ(w->SearchResultIndex(), 1);
  w->SortNameAction->trigger();  // Homo, Mus musculus, Pan, Rattus
  EXPECT_EQ(D_InputDistData->GetTaxaName(0), "Homo");
  EXPECT_EQ(w->SearchResultIndex(), 3);
  EXPECT_EQ(w->RowLabel(4), "4. Rattus {rodents}");
  w->MoveRow(4, 1);
  EXPECT_EQ(D_InputDistData->GetTaxaName(0), "Rattus");
  EXPECT_EQ(w->SearchResultIndex(), 0);
  // Distances follow their taxa.
  bool missing = false;
  EXPECT_DOUBLE_EQ(D_InputDistData->CellContent(2, 0, missing), 0.1);  // Mus musculus - Rattus
  w->SortDistanceAction->trigger();                                    // by distance to Rattus: Homo is farthest
  EXPECT_EQ(D_InputDistData->GetTaxaName(3), "Homo");
  w->SortInputAction->trigger();
  EXPECT_EQ(D_InputDistData->GetTaxaName(0), "Mus musculus");
  EXPECT_EQ(w->SearchResultIndex(), 1);
}

TEST_F(ExplorerTest, SelectingTaxaKeepsTwoAndShowsOnlyTheSelected) {
  InstallSmall();
  TV_DistDataExplorer* w = V_DistDataExplorer;
  w->ShowSelTaxaAction->trigger();
  w->ToggleTaxonSelection(3);  // Homo off: it leaves the display at once
  EXPECT_EQ(w->DataGrid->RowCount(), 4);
  EXPECT_EQ(w->NumTaxa(), 3);
  EXPECT_TRUE(w->View().SubsetChanged);
  w->ToggleTaxonSelection(3);  // Pan off
  EXPECT_EQ(w->DataGrid->RowCount(), 3);
  w->ToggleTaxonSelection(1);  // two left: refused
  EXPECT_EQ(LastMessage(), "Sorry, at least two taxa must be selected at all times.");
  EXPECT_EQ(D_InputDistData->GetOtuInfos()->GetNoOfSelOtus(), 2);
  w->ShowSelTaxaAction->trigger();
  EXPECT_EQ(w->DataGrid->RowCount(), 5);
  // A third, unselected taxon can still be selected.
  w->ToggleTaxonSelection(3);
  EXPECT_EQ(D_InputDistData->GetOtuInfos()->GetNoOfSelOtus(), 3);
}

TEST_F(ExplorerTest, AveragesSaySoWhenNothingIsValid) {
  const double m = InvalidDistValue;
  test::InstallDistData({{"a", ""}, {"b", ""}, {"c", ""}}, {{0, m, m}, {m, 0, m}, {m, m, 0}});
  V_DistDataExplorer->OverallAction->trigger();
  EXPECT_EQ(LastMessage(), "The overall average cannot be computed: no pair of selected taxa has a valid distance.");
  EXPECT_FALSE(V_DistDataExplorer->WithinAction->isEnabled());  // no groups
  AvgGpsCalculation(gdWithinGroupMean);
  EXPECT_EQ(LastMessage(), "At least one group must be defined and selected.");
}

TEST_F(ExplorerTest, GroupAveragesOpenInTheMatrixWindow) {
  InstallSmall();
  V_DistDataExplorer->OverallAction->trigger();
  EXPECT_EQ(LastMessage(), "The overall average is 0.3380");
  QPointer<TDisplayMatrixDlg> window;
  DefaultExplorerResults().OnAveragesWindow = [&](TDisplayMatrixDlg* W) { window = W; };
  V_DistDataExplorer->WithinAction->trigger();
  DefaultExplorerResults().OnAveragesWindow = nullptr;
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle().toStdString(), "Z12: Avg. distance within groups");
  const TD_DisplayMatrix* data = window->Data();
  ASSERT_EQ(data->NoOfGps(), 2);
  EXPECT_EQ(data->GetGpName(0), "rodents");
  EXPECT_DOUBLE_EQ(data->F1xNDist[0], 0.1);
  EXPECT_DOUBLE_EQ(data->F1xNDist[1], 0.02);
  EXPECT_EQ(data->FValueLabel, "Avg.");
  EXPECT_FALSE(window->ShowCaptionAction->isVisible());
  delete window.data();
}

// The export options dialog of the result display, answered with its preselection.
TEST_F(ExplorerTest, ExportThroughTheExportOptionsDialog) {
  InstallSmall();
  std::string preselected;
  DefaultExplorerResults().ExecExportDialog = [&](TOutputMatrixDlg& Dlg) {
    Dlg.Choices.Activate();
    preselected = Dlg.Choices.SelectedFormatText();
    return static_cast<int>(QDialog::Accepted);
  };
  V_DistDataExplorer->ExportTextAction->trigger();
  EXPECT_EQ(preselected, "Unformatted text");
  ASSERT_TRUE(EditorForm);
  TInnerForm* page = EditorForm->GetActiveInnerForm();
  EXPECT_EQ(page->Title(), "Distance Data");
  const std::string text(page->SynMemo1->TextView());
  EXPECT_NE(text.find("Mus"), std::string::npos) << text;
  // CSV goes to the editor too, and leaves no file behind.
  V_DistDataExplorer->ExportCsvAction->trigger();
  DefaultExplorerResults().ExecExportDialog = nullptr;
  EXPECT_EQ(preselected, "CSV: Comma-Separated-Values");
  EXPECT_NE(std::string(EditorForm->GetActiveMemo()->TextView()).find("Mus"), std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator(ResultsTempFolder()))
    ADD_FAILURE() << "left behind: " << entry.path();
}

// The result display's windows are reached through IDistExplorerResults.
class TFakeResults : public IDistExplorerResults {
 public:
  void ShowGroupAverages(std::unique_ptr<TResultsWindowSetupOptions> A, TDistType K) override {
    Shown = std::move(A);
    Kind = K;
  }
  std::unique_ptr<TDistExportOptions> AskExportOptions(const TDistExportRequest& R) override {
    Request = R;
    if (WhileAsked) WhileAsked();
    if (!Answer) return nullptr;
    return std::make_unique<TDistExportOptions>(*Answer);
  }
  void RunAProgram(const std::string& File) override { Opened = File; }
  std::unique_ptr<TResultsWindowSetupOptions> Shown;
  TDistType Kind = gdNone;
  TDistExportRequest Request;
  std::unique_ptr<TDistExportOptions> Answer;
  std::string Opened;
  // Runs while the options are asked (the main window's events go on meanwhile).
  std::function<void()> WhileAsked;
};

TEST_F(ExplorerTest, ExportsGoThroughTheResultDisplay) {
  InstallSmall();
  TFakeResults results;
  IDistExplorerResults* previous = SetDistExplorerResults(&results);
  TV_DistDataExplorer* w = V_DistDataExplorer;
  AvgGpsCalculation(gdBetweenGroupMean);
  ASSERT_TRUE(results.Shown);
  EXPECT_EQ(results.Kind, gdBetweenGroupMean);
  EXPECT_NEAR(results.Shown->BetweenGpMeans[1][0], (0.5 + 0.52 + 0.55) / 3, 1e-12);  // Rattus-Pan missing

  // Workbook: written where the dialog said, opened with the system, read back by openpyxl.
  results.Answer = std::make_unique<TDistExportOptions>();
  results.Answer->OutputFormat = ExportExelXML;
  results.Answer->Precision = 3;
  results.Answer->SaveLocation = Dir / "dist.xlsx";
  w->ExportExcelAction->trigger();
  EXPECT_EQ(results.Request.Preset, ExportExelXML);
  EXPECT_EQ(results.Request.Rows, 4);
  EXPECT_EQ(results.Request.HelpContext, 3537);
  EXPECT_EQ(results.Opened, Dir / "dist.xlsx");
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const nlohmann::json wb = test::ReadWithIndependentReader("xlsx", Dir / "dist.xlsx");
  ASSERT_FALSE(wb.is_null());
  bool found = false;
  for (const auto& cell : wb["sheets"][0]["cells"])
    if (cell["v"].is_number() && std::abs(cell["v"].get<double>() - 0.55) < 1e-12) found = true;
  EXPECT_TRUE(found) << wb.dump();

  // CSV: shown in the editor page "Distance Data" and read back by Python's csv module.
  results.Answer->OutputFormat = ExportCSV;
  results.Answer->SaveLocation = Dir / "dist.csv";
  w->ExportCsvAction->trigger();
  ASSERT_TRUE(EditorForm);
  TInnerForm* page = EditorForm->GetActiveInnerForm();
  EXPECT_EQ(page->Title(), "Distance Data");
  const std::string csvPath = Dir / "shown.csv";
  std::ofstream(csvPath) << page->SynMemo1->TextView();
  const nlohmann::json csv = test::ReadWithIndependentReader("csv", csvPath);
  ASSERT_FALSE(csv.is_null());
  EXPECT_NE(csv.dump().find("Homo"), std::string::npos) << csv.dump();
  // Cancelled: nothing happens.
  results.Answer.reset();
  const int32_t pages = EditorForm->PageCount();
  w->ExportAction->trigger();
  EXPECT_EQ(EditorForm->PageCount(), pages);
  SetDistExplorerResults(previous);
}

// An export writes the data it was asked for or says why it did not: data
// closed or replaced while the options were chosen are not there to write
// (the explorer went with them), and a workbook that cannot be saved names
// the reason. Nothing is written and nothing opened then.
TEST_F(ExplorerTest, AnExportThatCannotBeWrittenSaysWhyAndWritesNothing) {
  struct TCase {
    const char* Name;
    std::function<void()> WhileAsked;
    std::string File;
    std::string Message;  // the start of what the user is told
  };
  const std::string folder = Dir / "folder.xlsx";
  std::filesystem::create_directory(folder);
  const TCase cases[] = {
      {"the data closed",
       [] {
         FreeDistDataExplorers();
         FreeActiveDistData();
       },
       Dir / "closed.xlsx",
       "The export was stopped: the distance data were closed while its options were chosen. No file was written."},
      {"another file opened",
       [] {
         FreeDistDataExplorers();
         FreeActiveDistData();
         test::InstallDistData({{"A", ""}, {"B", ""}}, {{0, 0.3}, {0.3, 0}});
       },
       Dir / "other.xlsx",
       "The export was stopped: the distance data were closed while its options were chosen. No file was written."},
      {"a folder where the workbook goes", nullptr, folder,
       "Cannot save \"" + folder + "\": a folder of that name exists"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    InstallSmall();
    TFakeResults results;
    IDistExplorerResults* previous = SetDistExplorerResults(&results);
    results.Answer = std::make_unique<TDistExportOptions>();
    results.Answer->OutputFormat = ExportExelXML;
    results.Answer->SaveLocation = c.File;
    results.WhileAsked = c.WhileAsked;
    Dialogs.Clear();
    V_DistDataExplorer->ExportDistances(ExportExelXML);
    EXPECT_EQ(LastMessage().rfind(c.Message, 0), 0u) << LastMessage();
    EXPECT_TRUE(results.Opened.empty()) << results.Opened;
    if (c.File != folder) EXPECT_FALSE(std::filesystem::exists(c.File));
    SetDistExplorerResults(previous);
    FreeDistDataExplorers();
    FreeActiveDistData();
  }
}

TEST_F(ExplorerTest, SessionsRoundTripTheDataAndTheViewState) {
  InstallSmall();
  TV_DistDataExplorer* w = V_DistDataExplorer;
  w->IncPrecisionAction->trigger();
  w->ShowGpNamesAction->trigger();
  w->SortNameAction->trigger();
  const std::string file = Dir / "mine";
  Files.PushAnswer(file);
  w->DoSaveSession();
  ASSERT_TRUE(std::filesystem::exists(file + ".zdsx"));
  EXPECT_FALSE(w->View().ViewChanged);
  ASSERT_EQ(Files.Calls().size(), 1u);
  EXPECT_EQ(Files.Calls()[0].Options.Title, "Please Choose a name for your Zova Data Session file");
  EXPECT_EQ(Files.Calls()[0].Options.FileName, "*.zdsx");
  // Read back by the session reader into a fresh explorer.
  FreeDistDataExplorers();
  FreeActiveDistData();
  TDefaultDataFileOpenerHost host;
  IDataFileOpenerHost* previous = SetDataFileOpenerHost(&host);
  const bool read = ProcessDataSessionFile(file + ".zdsx");
  SetDataFileOpenerHost(previous);
  ASSERT_TRUE(read);
  ASSERT_TRUE(host.DistView);
  RestoreDistDataExplorer(nullptr, *host.DistView, "Z12: Distance Data Explorer (mine.zdsx)");
  ASSERT_TRUE(V_DistDataExplorer);
  EXPECT_EQ(V_DistDataExplorer->Precision(), 5);
  EXPECT_FALSE(V_DistDataExplorer->ShowGpNamesAction->isChecked());
  EXPECT_FALSE(V_DistDataExplorer->View().ViewChanged);
  EXPECT_EQ(V_DistDataExplorer->NumTaxa(), 4);
  EXPECT_EQ(D_InputDistData->GetTaxaName(0), "Homo");
  bool missing = false;
  const std::string names = D_InputDistData->GetTaxaName(1) + "," + D_InputDistData->GetTaxaName(3);
  EXPECT_EQ(names, "Mus musculus,Rattus");
  EXPECT_DOUBLE_EQ(D_InputDistData->CellContent(3, 1, missing), 0.1);
}

TEST_F(ExplorerTest, TheTaxaGroupsDialogHandsOverItsOrder) {
  InstallSmall();
  ASSERT_TRUE(TaxaGpsDlg);
  // Tree: All, primates(Homo, Pan), rodents(Mus musculus, Rattus).
  TaxaGpsDlg->show();
  TaxaGpsDlg->CloseFormAction->trigger();
  EXPECT_EQ(DistExplorerViewState()->GetTaxaGpsDlgOrder(2), 2);  // Homo
  EXPECT_EQ(DistExplorerViewState()->GetTaxaGpsDlgOrder(0), 5);  // Mus musculus
  D_InputDistData->GetOtuInfos()->SortByTaxaGpsDlg();
  D_InputDistData->UpdateDispTaxaList();
  EXPECT_EQ(D_InputDistData->GetTaxaName(0), "Homo");
  EXPECT_EQ(D_InputDistData->GetTaxaName(3), "Rattus");
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The windows as a user sees them; pictures are kept when ZOVA_SCREENSHOT_DIR names a folder.
TEST_F(ExplorerTest, WindowsOpenWholeOnTheScreen) {
  std::vector<test::TDistTaxon> taxa;
  std::vector<std::vector<double>> m(50, std::vector<double>(50, 0.0));
  for (int i = 0; i < 50; ++i) {
    taxa.push_back({"Apodemus_sylvaticus_" + std::to_string(i), i < 20 ? "wood mice" : i < 35 ? "field mice" : ""});
    for (int j = 0; j < i; ++j) m[i][j] = m[j][i] = 0.01 * ((i * 7 + j * 3) % 40) + (i == 7 && j == 3 ? -1e9 : 0);
  }
  test::InstallDistData(taxa, m);
  TV_DistDataExplorer* w = V_DistDataExplorer;
  w->resize(1000, 640);
  w->show();
  w->SearchEdit->setText(QStringLiteral("sylvaticus_12"));
  w->FindFirst();
  w->DataGrid->SetCurrent(5, 9);
  QApplication::processEvents();
  EXPECT_GE(w->DataGrid->VisibleRowCount(), 10);
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  if (dir) w->grab().save(QString::fromStdString(std::string(dir) + "/dist_explorer.png"));
  TaxaGpsDlg->show();
  QApplication::processEvents();
  EXPECT_GT(TaxaGpsDlg->GroupTreeView->visualRect(TaxaGpsDlg->TreeModel->index(0, 0, {})).height(), 0);
  if (dir) TaxaGpsDlg->grab().save(QString::fromStdString(std::string(dir) + "/taxa_groups.png"));
  TaxaGpsDlg->JumpToOutgroupPage();
  QApplication::processEvents();
  if (dir) TaxaGpsDlg->grab().save(QString::fromStdString(std::string(dir) + "/taxa_groups_outgroup.png"));
  TaxaGpsDlg->hide();
}

}  // namespace
}  // namespace zova
