// The studies workbook of a look-up: its three sheets read back by openpyxl
// and compared with the kept workbook; an empty search, a taxon without a
// name in the data, a cancelled prompt, and a display kind opening the file.
#include "divtime/chronora_studies_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/export_kinds.h"
#include "divtime/chronora_records.h"
#include "platform/document_opener.h"
#include "platform/recording_dialogs.h"
#include "results/workbook_reader.h"
#include "scratch_dir.h"
#include "table_writer/excel_write.h"

namespace zova {
namespace {

using json = nlohmann::json;

// Two taxa (the second without a name in the data) and two studies.
TChronoraMap FoundMap() {
  TChronoraMap m(5);
  m.ChronoraId = 207598;
  m.MedianTime = 6.4;
  m.MinTime = 5.5;
  m.MaxTime = 7.2;
  TChronoraTaxonData a, b;
  a.NcbiId = 9606;
  a.ChronoraName = "Homo sapiens";
  a.Rank = "species";
  a.Synonym = "human";
  a.OtuName = "Homo_sapiens";
  // Only the id and the name are set here. In the Taxa sheet this second taxon must then show
  // "unknown" in column 2 and nothing under "OTU Name".
  b.NcbiId = 9598;
  b.ChronoraName = "Pan troglodytes";
  m.Add(a);
  m.Add(b);
  // The sheet orders these fields differently: 6.6 goes to column 0, 3 to column 1, the year to
  // column 2, the author to column 3 and the title to column 4.
  m.AddStudyData({6.6, "Kumar S", 3, "Placing confidence limits", 2005});
  m.AddStudyData({6.7, "Hedges SB", 12, "Tree of life", 2015});
  return m;
}

// The cells of a sheet as (row, col) -> value.
std::map<std::pair<int, int>, json> Cells(const json& Sheet) {
  std::map<std::pair<int, int>, json> Out;
  // Rows and columns count from 0, and a cell the reader gives without "v" is kept as null.
  for (const auto& c : Sheet["cells"]) Out[{c["r"].get<int>(), c["c"].get<int>()}] = c.value("v", json());
  return Out;
}

// A missing cell reads as null instead of failing, but operator[] also inserts it, which is why
// the map is taken by non-const reference.
json At(std::map<std::pair<int, int>, json>& Cells, int r, int c) { return Cells[{r, c}]; }

// Records the paths it is asked to open instead of starting a program; NoProgram makes it throw as
// if none were installed.
struct TOpened : IDocumentOpener {
  std::vector<std::string> Files;
  bool NoProgram = false;
  void OpenDocument(const std::string& F) override {
    if (NoProgram) throw ENoApplicationError("no program opens " + F);
    Files.push_back(F);
  }
  void OpenUrl(const std::string&) override {}
};

TEST(ChronoraStudiesExport, TheWorkbookHoldsStudiesSummaryAndTaxa) {
  test::TTempDir Dir;
  const std::string File = Dir / "studies";
  TOpened Opened;
  IDocumentOpener* Previous = SetDocumentOpener(&Opened);
  // The prompt receives the suggested name and overwrites it with a path without extension; its
  // return value picks the export kind. The save kind must leave the opener uncalled.
  SetChronoraStudiesPrompt([&](std::string& Name) {
    EXPECT_EQ(Name, "chronora-studies");
    Name = File;
    return EXexcelXmlSave;
  });
  EXPECT_TRUE(ExportChronoraStudies(FoundMap()));
  EXPECT_TRUE(Opened.Files.empty());
  SetChronoraStudiesPrompt([&](std::string& Name) {
    Name = Dir / "shown";
    return EXexcelXmlDisp;
  });
  EXPECT_TRUE(ExportChronoraStudies(FoundMap()));
  // The opener gets the finished path: ".xlsx" was added to the name the prompt gave.
  EXPECT_EQ(Opened.Files, std::vector<std::string>{Dir / "shown.xlsx"});
  // A workbook that no program here shows is still saved, and the user is
  // told where.
  {
    TScopedRecordingDialogs dialogs;
    Opened.NoProgram = true;
    // The display prompt set above is still in place, so this writes "shown" again; the opener's
    // exception must end in one message, not in a failed export.
    EXPECT_TRUE(ExportChronoraStudies(FoundMap()));
    Opened.NoProgram = false;
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_NE(dialogs.Shown()[0].Msg.find("It was saved as\n" + (Dir / "shown.xlsx")), std::string::npos)
        << dialogs.Shown()[0].Msg;
  }
  SetChronoraStudiesPrompt([](std::string&) { return EXnone; });
  EXPECT_FALSE(ExportChronoraStudies(FoundMap()));
  // Opened is a local, so the global prompt and opener are reset before the reader check, which
  // can end the test early.
  SetChronoraStudiesPrompt(nullptr);
  SetDocumentOpener(Previous);

  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json Book = test::ReadWithIndependentReader("xlsx", File + ".xlsx");
  ASSERT_EQ(Book["sheets"].size(), 3u);
  EXPECT_EQ(Book["sheets"][0]["name"], "Studies");
  EXPECT_EQ(Book["sheets"][1]["name"], "Summary");
  EXPECT_EQ(Book["sheets"][2]["name"], "Taxa");
  auto Studies = Cells(Book["sheets"][0]), Summary = Cells(Book["sheets"][1]), Taxa = Cells(Book["sheets"][2]);
  EXPECT_EQ(At(Studies, 0, 0), "Age Estimate");
  EXPECT_EQ(At(Studies, 0, 4), "Title");
  EXPECT_DOUBLE_EQ(At(Studies, 1, 0).get<double>(), 6.6);
  EXPECT_EQ(At(Studies, 1, 1).get<double>(), 3);
  EXPECT_EQ(At(Studies, 2, 2).get<double>(), 2015);
  EXPECT_EQ(At(Studies, 2, 3), "Hedges SB");
  EXPECT_EQ(At(Summary, 0, 0), "NCBI ID");
  // Summary has no header row: labels stand in column 0 and values in column 1, so row 3 holds
  // MaxTime.
  EXPECT_EQ(At(Summary, 0, 1).get<double>(), 207598);
  EXPECT_EQ(At(Summary, 3, 0), "CI high");
  EXPECT_DOUBLE_EQ(At(Summary, 3, 1).get<double>(), 7.2);
  EXPECT_EQ(At(Taxa, 0, 4), "OTU Name");
  EXPECT_EQ(At(Taxa, 1, 4), "Homo_sapiens");
  EXPECT_EQ(At(Taxa, 2, 1), "Pan troglodytes");
  EXPECT_EQ(At(Taxa, 2, 2), "unknown");
  EXPECT_TRUE(At(Taxa, 2, 4).is_null() || At(Taxa, 2, 4) == "");
  // The same as the workbook kept beside the tests.
  const json Kept =
      test::ReadWithIndependentReader("xlsx", std::string(ZOVA_TEST_DATA_DIR) + "/divtime/chronora-studies.xlsx");
  ASSERT_EQ(Kept["sheets"].size(), 3u);
  // The maps are built afresh because At may have added null entries to the earlier ones, which
  // would upset this exact comparison.
  for (size_t s = 0; s < 3; ++s) EXPECT_EQ(Cells(Book["sheets"][s]), Cells(Kept["sheets"][s])) << s;
}

TEST(ChronoraStudiesExport, ASearchNotReturnedYetGivesHeadersAndItsDefaults) {
  TExcelWrite Writer("Studies");
  Writer.SetIsExcelOutput(true);
  // Writing straight to a writer keeps the workbook in memory, so this test needs no prompt, file
  // or openpyxl.
  WriteChronoraStudies(TChronoraMap(3), Writer);
  const TWorkbook& b = Writer.Workbook();
  ASSERT_EQ(b.GetWorksheetCount(), 3u);
  EXPECT_EQ(b.GetWorksheetByIndex(0)->RowCount(), 1u);
  const TWorksheet& Summary = *b.GetWorksheetByIndex(1);
  // Defaults in Summary row order: the id in row 0 and the upper bound in row 3 are both -1.
  const double Want[] = {-1, 0, -1, -1};
  for (uint32_t r = 0; r < 4; ++r) {
    const TWorksheetCell* c = Summary.FindCell(r, 1);
    // The values must be stored as numbers, not text; the assertion also guards the dereference
    // below.
    ASSERT_TRUE(c && c->Content == TCellContent::ccNumber) << r;
    EXPECT_DOUBLE_EQ(c->Number, Want[r]) << r;
  }
  EXPECT_EQ(b.GetWorksheetByIndex(2)->RowCount(), 1u);
}

}  // namespace
}  // namespace zova
