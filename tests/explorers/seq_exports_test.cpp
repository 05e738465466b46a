// Sequence data exports of the explorer: the export options dialog's rules,
// the export thread and its completion, the FASTA files by gene/domain and by
// segment (read back by Biopython), the grouping by identity worker and the
// variant-diagnosis query file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "common/string_list.h"
#include "data/data_export.h"
#include "data/data_writers_test_support.h"
#include "explorers/diagnose_query.h"
#include "explorers/minor_allele_grouping.h"
#include "explorers/seq_data_export_thread.h"
#include "explorers/seq_export_choices.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using test::FileLines;
using test::MakeSeqData;
using test::ReadExport;

// ---- The options dialog's rules ----

TEST(SeqExportChoices, RulesBetweenTheControls) {
  // Name only labels a failure. InterleavedBefore and SitesPerLine are the state before the format
  // changes; the fields from Interleaved on, except SitesPerLine, are what must stand afterwards.
  struct TCase {
    const char* Name;
    int32_t Format;
    int32_t SitesPerLine;
    bool InterleavedBefore;
    bool Interleaved;
    bool InterleavedEnabled;
    int32_t SitesPerLineAfter;
    int32_t Max;
  };
  // Index 6 switches interleaving off and locks the box, although it was on before. Index 4 forces
  // it on, also locked, and cuts 1000 sites per line down to 250. Indexes 3 and 0 leave the box to
  // the user, and only a number above the limit is changed: 60000000 becomes 50000000, while 80
  // stays 80.
  for (const TCase& c : std::vector<TCase>{{"Fasta", 6, 80, true, false, false, 80, SeqExportSitesPerLineLimit},
                                           {"Excel", 4, 1000, false, true, false, 250, 250},
                                           {"PHYLIP", 3, 80, false, false, true, 80, 50000000},
                                           {"own format", 0, 60000000, true, true, true, 50000000, 50000000}}) {
    TSeqExportDlgState s;
    s.FormatIndex = c.Format;
    s.SitesPerLine = c.SitesPerLine;
    s.Interleaved = c.InterleavedBefore;
    // FormatChanged works on the values already in the state, so the old interleaving and line
    // length have to be set before the call. Its corrections are written back into the same
    // object.
    s.FormatChanged();
    EXPECT_EQ(s.Interleaved, c.Interleaved) << c.Name;
    EXPECT_EQ(s.InterleavedEnabled, c.InterleavedEnabled) << c.Name;
    EXPECT_EQ(s.SitesPerLine, c.SitesPerLineAfter) << c.Name;
    EXPECT_EQ(s.SitesPerLineMax, c.Max) << c.Name;
  }
  // Site numbers on top need interleaving.
  TSeqExportDlgState s;
  // The default state is not interleaved, so entry 1 is refused: the call returns the message to
  // show and moves the choice to entry 2 itself. An empty message means the choice stands.
  s.SiteNumIndex = 1;
  EXPECT_EQ(s.SiteNumChanged(), MsgSiteNumbersNeedInterleaving);
  EXPECT_EQ(s.SiteNumIndex, 2);
  s.Interleaved = true;
  s.SiteNumIndex = 1;
  EXPECT_EQ(s.SiteNumChanged(), "");
  s.Interleaved = false;
  // The rule holds from the other side too. Entry 1 was accepted while interleaving was on, so
  // switching interleaving off must move the numbers to the end instead of leaving a forbidden
  // pair of settings.
  s.InterleavedChanged();
  EXPECT_TRUE(s.IsWriteSiteNumAtEnd());
}

TEST(SeqExportChoices, QueriesAndTheOptionsRecord) {
  // Missing data and gaps: entries 0 to 3.
  const std::pair<bool, bool> removes[] = {{false, false}, {true, true}, {true, false}, {false, true}};
  // Entry 0 keeps both kinds of sites, 1 removes both, 2 removes missing data only and 3 removes
  // gaps only. The order of the pairs above must follow the order of the entries in the dialog.
  for (int32_t i = 0; i < 4; ++i) {
    TSeqExportDlgState s;
    s.MissingGapIndex = i;
    EXPECT_EQ(s.IsRemoveMissData(), removes[i].first) << i;
    EXPECT_EQ(s.IsRemoveGapData(), removes[i].second) << i;
  }
  // Without a highlight the sites choice has no effect.
  TSeqExportDlgState plain;
  // Entry 2 stands for the unhighlighted sites alone. While nothing is highlighted the three
  // queries answer true together, so a choice left over in the dialog cannot empty an export; once
  // HasHighlightedSites is set, the same index narrows it.
  plain.SitesIndex = 2;
  EXPECT_TRUE(plain.IsExportAllSites() && plain.IsExportHighlightedSites() && plain.IsExportUnHighlightedSites());
  plain.HasHighlightedSites = true;
  EXPECT_FALSE(plain.IsExportAllSites() || plain.IsExportHighlightedSites());
  EXPECT_TRUE(plain.IsExportUnHighlightedSites());

  // Coding data: unchecking 3rd removes third positions and ends codon-by-codon writing.
  TSeqExportDlgState coding;
  coding.SetIsChooseBases(true);
  EXPECT_TRUE(coding.IsCodonByCodonWriting());
  // Writing codon by codon needs complete codons, so dropping one position has to end it without
  // the user touching another control.
  coding.Pos3rd = false;
  EXPECT_TRUE(coding.IsRemove3rdBase());
  EXPECT_FALSE(coding.IsCodonByCodonWriting());
  // Non-coding data: the position boxes do nothing.
  TSeqExportDlgState nonCoding;
  // SetIsChooseBases was not called here, so the boxes count as out of use, and unchecked ones
  // must not remove sites.
  nonCoding.Pos1st = nonCoding.Noncoding = false;
  EXPECT_FALSE(nonCoding.IsRemove1stBase() || nonCoding.IsRemove0thBase());

  // The record: FASTA never codon by codon; description lines joined.
  TSeqExportDlgState s;
  s.SetIsChooseBases(true);
  s.KeepFullCodonsBox = true;
  s.FormatIndex = 6;
  s.SetFileTitle("  Mito  ");
  // Blanks at the end of a line are cut, those at its start are kept, and a line that is not empty
  // is joined with one space before it. So "  first line" gives three leading spaces in the
  // result, the empty line adds nothing, and "second" follows after a single space.
  s.DescriptionLines = {"  first line   ", "", "second\t "};
  s.SitesPerLine = 120;
  // Building the record also changes the state: the trimmed description lines are written back, as
  // the check further down shows.
  auto o = s.ExportOptions();
  EXPECT_EQ(o->ExportFormat, zefFasta);
  EXPECT_TRUE(o->IsFastaFormat);
  EXPECT_FALSE(o->IsZOVAFormat);
  EXPECT_FALSE(o->IsCodonByCodonWriting);
  EXPECT_TRUE(o->KeepFullCodons);
  EXPECT_EQ(o->SitesPerLine, 120);
  EXPECT_EQ(o->FileTitle, "Mito");
  EXPECT_EQ(o->FileDescription, "   first line second");
  // Trailing blanks went from the memo lines too.
  EXPECT_EQ(s.DescriptionLines, (std::vector<std::string>{"  first line", "", "second"}));
  // The state is still coding data with its positions checked, so codon-by-codon writing returns
  // with this format. FASTA suppressed it in the record only and did not clear the user's setting.
  s.FormatIndex = 0;
  auto own = s.ExportOptions();
  EXPECT_TRUE(own->IsZOVAFormat && own->IsCodonByCodonWriting);
  s.FormatIndex = 4;
  EXPECT_TRUE(s.ExportOptions()->IsEXCELFormat);
}

TEST(SeqExportChoices, DestinationNamesTakeTheFormatsExtension) {
  // Only the last extension is replaced: "a.b.xls" becomes "a.b.xlsx" with the inner dot kept, and
  // a name without an extension gets one added.
  EXPECT_EQ(ForceExportExtension("/tmp/out.txt", zefFasta), "/tmp/out.fas");
  EXPECT_EQ(ForceExportExtension("/tmp/out", zefPaup3), "/tmp/out.nex");
  EXPECT_EQ(ForceExportExtension("/tmp/a.b.xls", zefExcelXml), "/tmp/a.b.xlsx");
  // A blank title would leave a file name made of an extension alone, hence the fixed fallback
  // name.
  EXPECT_EQ(ProposedExportFileName("  "), "sequence_data");
  EXPECT_EQ(ForceExportExtension(ProposedExportFileName(""), zefZova), "sequence_data.zov");
  EXPECT_EQ(GetFileExportFilter(zefCsv), "CSV file (*.csv)|*.csv|All files (*.*)|*.*");
  EXPECT_EQ(GetFileExtensionForExportType(zefNexus), ".nex");
}

// ---- The export thread ----

class SeqExportThreadTest : public ::testing::Test {
 protected:
  // Three sequences of ten sites; Gorilla has a gap at the eighth, so a writer that drops or
  // shifts gaps shows up in the read-back.
  std::shared_ptr<TD_InputSeqData> Data =
      MakeSeqData({{"Homo", "ACGTACGTAA"}, {"Pan", "ACGTACGTTA"}, {"Gorilla", "ACGAACG-TA"}});
  // Answers are queued with PushReply before the code that asks, and what was asked is read from
  // Shown afterwards, so no test waits for a user.
  TScopedRecordingDialogs Dialogs;
  test::TTempDir Dir;

  // Runs the worker to its end but does not finish the export. The caller still has to pass the
  // thread to FinishSeqDataExport, which reports the outcome and, for workbooks, saves the file.
  std::unique_ptr<TExportSeqDataThread> Run(TZovaExportFormat Format, const std::string& File,
                                            std::function<bool(int32_t)> CheckCancel = {}) {
    auto options = std::make_unique<TSeqExportOptions>();
    options->SetExportFormat(Format);
    options->IsInterleaved = false;
    auto thread = std::make_unique<TExportSeqDataThread>(TSeqDataReader(Data), std::move(options), File, nullptr);
    // The cancel callback must be in place before Start, because the worker may ask it from its
    // first progress step.
    thread->CheckCancel = std::move(CheckCancel);
    thread->Start();
    thread->WaitFor();
    // The thread object is still alive here, so the count of workers drops when the thread's work
    // ends and not when the object is destroyed.
    EXPECT_EQ(RunningSeqDataWorkers(), 0);
    return thread;
  }
};

TEST_F(SeqExportThreadTest, AFastaExportIsReadBackByBiopythonAndOfferedForViewing) {
  const std::string file = Dir / "apes.fas";
  auto thread = Run(zefFasta, file);
  std::string viewed;
  // Starts as true so that the later check for false proves the viewer callback really was called
  // with that value.
  bool workbook = true;
  Dialogs.PushReply(mrYes);
  ASSERT_TRUE(FinishSeqDataExport(*thread, [&](const std::string& File, bool Workbook) {
    viewed = File;
    workbook = Workbook;
  }));
  EXPECT_EQ(viewed, file);
  EXPECT_FALSE(workbook);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Do you want to view the result?");
  EXPECT_EQ(Dialogs.Shown()[0].Caption, "Data Exported Successfully");
  // The checks that need no outside reader stand above this line, so a skip loses only the
  // read-back.
  ZOVA_SKIP_WITHOUT_READER("Bio");
  const auto read = ReadExport("fasta", file);
  EXPECT_EQ(read["names"], nlohmann::json({"Homo", "Pan", "Gorilla"}));
  EXPECT_EQ(read["seqs"], nlohmann::json({"ACGTACGTAA", "ACGTACGTTA", "ACGAACG-TA"}));
  // The data set has no listener left.
  EXPECT_FALSE(Data->DoProgressCheckCancel(50, "x"));
}

TEST_F(SeqExportThreadTest, AWorkbookIsSavedWhenTheThreadHasEnded) {
  const std::string file = Dir / "apes.xlsx";
  auto thread = Run(zefExcelXml, file);
  EXPECT_FALSE(std::filesystem::exists(file));  // the thread only filled the workbook
  bool workbook = false;
  Dialogs.PushReply(mrYes);
  // This call writes the file the line above found absent; the second argument of the callback
  // tells the viewer that it is a workbook.
  ASSERT_TRUE(FinishSeqDataExport(*thread, [&](const std::string&, bool Workbook) { workbook = Workbook; }));
  EXPECT_TRUE(workbook);
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const auto sheets = test::ReadWithIndependentReader("xlsx", file);
  ASSERT_FALSE(sheets.empty());
  const auto* name = test::FindCell(sheets["sheets"][0], 0, 0);
  ASSERT_NE(name, nullptr);
}

// Each workbook kind, written interleaved as the explorer writes workbooks,
// read back by its own independent reader: every row is a name followed by
// one cell per site.
TEST_F(SeqExportThreadTest, WorkbooksAndCsvReadBackWithTheSequences) {
  // Kind serves both as the file's extension and as the key that picks the independent reader, so
  // the two must agree.
  const struct {
    TZovaExportFormat Format;
    const char* Kind;
  } kinds[] = {{zefExcelXml, "xlsx"}, {zefExcel, "xls"}, {zefOds, "ods"}, {zefCsv, "csv"}};
  ZOVA_SKIP_WITHOUT_READER("openpyxl", "xlrd", "odf");
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Kind);
    const std::string file = Dir / (std::string("apes.") + k.Kind);
    auto options = std::make_unique<TSeqExportOptions>();
    options->SetExportFormat(k.Format);
    options->IsInterleaved = true;
    auto thread = std::make_unique<TExportSeqDataThread>(TSeqDataReader(Data), std::move(options), file, nullptr);
    thread->Start();
    thread->WaitFor();
    // Declining to view the file does not make the export a failure: FinishSeqDataExport still
    // returns true.
    Dialogs.PushReply(mrNo);
    ASSERT_TRUE(FinishSeqDataExport(*thread, [](const std::string&, bool) {}));
    const nlohmann::json book = test::ReadWithIndependentReader(k.Kind, file);
    // The csv reader answers rows of texts; the workbook readers, cells.
    std::map<int, std::map<int, std::string>> rows;
    // Both shapes are brought into one map of row to column to text, with empty texts left out.
    // The maps are ordered, so walking a row later joins its sites from left to right whatever the
    // order of the reader's cells.
    if (book.contains("rows")) {
      for (size_t r = 0; r < book["rows"].size(); ++r)
        for (size_t c = 0; c < book["rows"][r].size(); ++c)
          if (!book["rows"][r][c].get<std::string>().empty())
            rows[static_cast<int>(r)][static_cast<int>(c)] = book["rows"][r][c].get<std::string>();
    } else {
      ASSERT_TRUE(book.contains("sheets") && !book["sheets"].empty()) << book.dump();
      for (const auto& cell : book["sheets"][0]["cells"])
        if (cell["v"].is_string() && !cell["v"].get<std::string>().empty())
          rows[cell["r"].get<int>()][cell["c"].get<int>()] = cell["v"].get<std::string>();
    }
    std::vector<std::pair<std::string, std::string>> read;
    for (const auto& [r, cells] : rows) {
      // Column 0 must hold the name; a row with sites but no name fails here rather than at the
      // lookup below. For Homo, the cells in columns 1 to 10 are joined again to "ACGTACGTAA".
      ASSERT_TRUE(cells.count(0)) << "row " << r;
      std::string seq;
      for (const auto& [c, v] : cells)
        if (c > 0) seq += v;
      read.emplace_back(cells.at(0), seq);
    }
    EXPECT_EQ(read, (std::vector<std::pair<std::string, std::string>>{
                        {"Homo", "ACGTACGTAA"}, {"Pan", "ACGTACGTTA"}, {"Gorilla", "ACGAACG-TA"}}));
  }
}

// A stop is said, and it never costs the user the file that the export
// would have replaced.
TEST_F(SeqExportThreadTest, StopEndsTheExportSayingSoAndKeepsTheFile) {
  const std::string file = Dir / "stopped.fas";
  int32_t asked = 0;
  // The counter is captured by reference and read only after Run has waited for the thread, so the
  // test does not race with the callback.
  auto thread = Run(zefFasta, file, [&](int32_t) {
    ++asked;
    return true;
  });
  EXPECT_GE(asked, 1);
  EXPECT_TRUE(thread->Cancelled());
  // No viewer callback is needed, because a stopped export makes no offer to view anything.
  EXPECT_FALSE(FinishSeqDataExport(*thread, nullptr));
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg,
            "The export was stopped: it was cancelled before the file was complete. No file was written.");
  EXPECT_FALSE(std::filesystem::exists(file));

  // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
  // old content is on disk before the second export starts.
  std::ofstream(file) << "kept\n";
  auto again = Run(zefFasta, file, [](int32_t) { return true; });
  EXPECT_FALSE(FinishSeqDataExport(*again, nullptr));
  // The last sentence, with the file's name, is added only when a file was already there; the
  // first stop, on an empty place, ends after "No file was written."
  EXPECT_EQ(Dialogs.Shown().back().Msg,
            "The export was stopped: it was cancelled before the file was complete. No file was written. The file \"" +
                file + "\" on disk was left as it was.");
  std::ifstream in(file);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "kept");
}

TEST_F(SeqExportThreadTest, AFailedWriteIsReportedWithItsMessage) {
  // Independent sites switched off: no site is selected at all.
  Data->GetDomainMarks()->UseIndependentSites = false;
  // This set has no domains, so its ten sites are all independent and switching those off leaves 0
  // to export. The flag is set directly, and this call tells the data set that its selection has
  // changed.
  Data->SiteChoiceChanged();
  const std::string file = Dir / "none.fas";
  auto thread = Run(zefFasta, file);
  EXPECT_FALSE(thread->Success());
  EXPECT_FALSE(FinishSeqDataExport(*thread, nullptr));
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  // rfind with position 0 finds the text only at the very start, so a result of 0 means the
  // message begins with it. The rest of the message is left open.
  EXPECT_EQ(Dialogs.Shown()[0].Msg.rfind("An application error occurred when exporting sequence data: Error: There "
                                         "are 0 selected sites",
                                         0),
            0u)
      << Dialogs.Shown()[0].Msg;
  // An unwritable folder: a clear message, nothing written.
  Data->GetDomainMarks()->UseIndependentSites = true;
  // The sites must be selected again, or the next export would stop at the empty selection and
  // never reach the missing folder.
  Data->SiteChoiceChanged();
  auto unwritable = Run(zefFasta, Dir / "no/such/folder.fas");
  EXPECT_FALSE(FinishSeqDataExport(*unwritable, nullptr));
  EXPECT_NE(Dialogs.Shown().back().Msg.find("Cannot save \"" + Dir / "no/such/folder.fas" + "\": the folder"),
            std::string::npos)
      << Dialogs.Shown().back().Msg;
  // A workbook that cannot be saved where a folder of that name stands: its
  // reason, and no offer to view a file that is not there.
  const std::string folder = Dir / "book.xlsx";
  std::filesystem::create_directory(folder);
  // The thread only fills the workbook, so this failure arises in FinishSeqDataExport, which must
  // report it and return false instead of going on to the viewing question.
  auto book = Run(zefExcelXml, folder);
  EXPECT_FALSE(FinishSeqDataExport(*book, [](const std::string&, bool) { ADD_FAILURE() << "offered for viewing"; }));
  EXPECT_EQ(
      Dialogs.Shown().back().Msg.rfind("An application error occurred when exporting sequence data: Cannot save", 0),
      0u)
      << Dialogs.Shown().back().Msg;
}

// ---- FASTA files by gene/domain and by segment ----

// The columns Sites of every sequence of a full export.
nlohmann::json Slice(const nlohmann::json& Seqs, const std::vector<int32_t>& Sites) {
  // Sites are zero-based and must lie within the sequence, since the index below is not checked.
  // For "ACGTACGT" and the sites 2 to 4 the result is "GTA".
  nlohmann::json out = nlohmann::json::array();
  for (const auto& s : Seqs) {
    const std::string seq = s.get<std::string>();
    std::string cut;
    for (int32_t site : Sites) cut += seq[static_cast<size_t>(site)];
    out.push_back(cut);
  }
  return out;
}

// Both ends are included: Range(8, 9) gives 8 and 9. A To below From gives an empty list.
std::vector<int32_t> Range(int32_t From, int32_t To) {
  std::vector<int32_t> r;
  for (int32_t s = From; s <= To; ++s) r.push_back(s);
  return r;
}

TEST(FastaByDomain, OneFilePerUsedRecordEqualToTheSliceOfTheFullExport) {
  TScopedRecordingDialogs dialogs;
  test::TTempDir dir;
  // Sites 0-3 gene adh (one domain), 4-7 and 8-9 two domains of gene pgm,
  // 10-11 a domain without any name, 12-13 a domain named "../etc", 14-15
  // an unused domain, 16-19 independent.
  std::shared_ptr<TD_InputSeqData> data =
      MakeSeqData({{"a", "ACGTACGTACGTACGTACGT"}, {"b", "ACCTACGTTCGTACGAACGA"}, {"c", "GCGTACGTACCTACGTACGG"}}, true,
                  {{"exon1", 0, 3, false, 0, "adh"},
                   {"d1", 4, 7, false, 0, "pgm"},
                   {"d2", 8, 9, false, 0, "pgm"},
                   {"", 10, 11},
                   {"../etc", 12, 13},
                   {"off", 14, 15}});
  data->GetAllDomainInfo()->GetDomainInfo(5)->IsUsed = false;
  data->SiteChoiceChanged();
  const std::string full = dir / "full.fas";
  TSeqExportOptions all;
  all.SetExportFormat(zefFasta);
  all.IsInterleaved = false;
  // The full export has to contain every site, because Slice takes a site's number as its column.
  // With the sixth domain off, sites 14 and 15 would be missing and site 16 would stand in column
  // 14.
  for (int32_t i = 0; i < 6; ++i) data->GetAllDomainInfo()->GetDomainInfo(i)->IsUsed = true;
  data->SiteChoiceChanged();
  ASSERT_TRUE(WriteExportDataToFile(*data, all, full, nullptr, nullptr));
  // The domain is switched off again so that the export by domain meets an unused record, for
  // which no file may appear.
  data->GetAllDomainInfo()->GetDomainInfo(5)->IsUsed = false;
  data->SiteChoiceChanged();
  ZOVA_SKIP_WITHOUT_READER("Bio");
  const auto seqs = ReadExport("fasta", full)["seqs"];

  std::vector<std::string> lines;
  ASSERT_TRUE(ExportActiveDomainsToFastaFiles(data, dir.Path().string(),
                                              [&](const std::string& Line) { lines.push_back(Line); }));
  struct TFile {
    const char* Name;
    std::vector<int32_t> Sites;
  };
  // A gene with one domain gives the file its gene name alone, while the two domains of pgm need
  // the domain name added to stay apart. In "../etc" the leading dot and the slash become
  // underscores, which gives "_._etc" and keeps the file inside the folder.
  for (const TFile& f : std::vector<TFile>{{"adh", Range(0, 3)},
                                           {"pgm_d1", Range(4, 7)},
                                           {"pgm_d2", Range(8, 9)},
                                           {"nameless_domain", Range(10, 11)},
                                           {"_._etc", Range(12, 13)},
                                           {"independent", Range(16, 19)}}) {
    const std::string file = dir / (std::string(f.Name) + ".fas");
    ASSERT_TRUE(std::filesystem::exists(file)) << f.Name;
    const auto read = ReadExport("fasta", file);
    EXPECT_EQ(read["names"], nlohmann::json({"a", "b", "c"})) << f.Name;
    EXPECT_EQ(read["seqs"], Slice(seqs, f.Sites)) << f.Name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "off.fas"));
  // If the domain's name were used as a path, its file would land here, one level above the chosen
  // folder.
  EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "etc.fas"));
  // The first of six steps is 16.7 percent, shown as 17.
  EXPECT_EQ(lines.front(), "17% generating domain data adh");
  // The selection is as before.
  EXPECT_FALSE(data->GetAllDomainInfo()->GetDomainInfo(5)->IsUsed);
  EXPECT_TRUE(data->GetAllDomainInfo()->GetDomainInfo(0)->IsUsed);
  EXPECT_TRUE(data->GetDomainMarks()->UseIndependentSites);
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST(FastaByDomain, SkippedRecordsAreLoggedAndNoRecordsWriteNothing) {
  test::TTempDir dir;
  std::shared_ptr<TD_InputSeqData> data =
      MakeSeqData({{"a", "ACGTACGT"}, {"b", "ACGTTCGT"}}, true,
                  {{"g1", 0, 2, false, 0, "", true}, {"g2", 3, 5, false, 0, "", true}});
  data->GetAllDomainInfo()->GetDomainInfo(1)->IsUsed = false;
  // The thread is used directly here because its list of written files and its log can be read
  // after it has ended.
  TExportActiveDomainsToFastaThread thread(TSeqDataReader(data), dir.Path().string());
  thread.Start();
  thread.WaitFor();
  // g2 is unused and gets no file. Sites 6 and 7 lie outside both domains and go to the
  // independent file, which comes last.
  EXPECT_EQ(thread.FilesWritten(), (std::vector<std::string>{dir / "g1.fas", dir / "independent.fas"}));
  const std::string log = thread.LogLines().Text();
  EXPECT_NE(log.find("preparing to process 2 domain infos"), std::string::npos) << log;
  // The log counts records from 1, so the record at index 1 is reported as number 2.
  EXPECT_NE(log.find("skipping unused domain info 2  g2"), std::string::npos) << log;
  EXPECT_FALSE(data->GetAllDomainInfo()->GetDomainInfo(1)->IsUsed);
  EXPECT_TRUE(data->GetAllDomainInfo()->GetDomainInfo(0)->IsUsed);

  // Without any domain record the export refuses and returns false, even though the four
  // independent sites could have been written.
  EXPECT_FALSE(
      ExportActiveDomainsToFastaFiles(MakeSeqData({{"a", "ACGT"}, {"b", "ACGA"}}), dir.Path().string(), nullptr));
}

TEST(FastaBySegment, RunsOfSitesWithTheLastOneCut) {
  TScopedRecordingDialogs dialogs;
  test::TTempDir dir;
  std::string a, b;
  // The first sequence repeats after 4 sites, so its slices starting at 0, 300, 600 and 900 look
  // alike. The second holds each base for 7 sites and repeats after 28, so those starts fall at
  // different points of its pattern and a misplaced slice is noticed.
  for (int32_t i = 0; i < 1000; ++i) {
    a += "ACGT"[i % 4];
    b += "TGCA"[(i / 7) % 4];
  }
  // The domain covers only part of the first segment. Segments must ignore its borders, and the
  // record must be back in place afterwards.
  std::shared_ptr<TD_InputSeqData> data = MakeSeqData({{"a", a}, {"b", b}}, true, {{"dom", 100, 199}});
  TDomainInfo* dom = data->GetAllDomainInfo()->GetDomainInfo(0);
  // A segment as long as the data would cut nothing, so the call returns false. It must not leave
  // a file either, or the count of four at the end would fail.
  EXPECT_FALSE(ExportDataInSegmentsToFastaFiles(data, dir.Path().string(), 1000, nullptr));
  ASSERT_TRUE(ExportDataInSegmentsToFastaFiles(data, dir.Path().string(), 300, nullptr));
  // File names count sites from 1 and the ranges beside them from 0, both with inclusive ends:
  // sites_901_to_1000 is 900 to 999, the short rest of 100 sites.
  const std::pair<const char*, std::pair<int32_t, int32_t>> files[] = {{"sites_1_to_300", {0, 299}},
                                                                       {"sites_301_to_600", {300, 599}},
                                                                       {"sites_601_to_900", {600, 899}},
                                                                       {"sites_901_to_1000", {900, 999}}};
  ZOVA_SKIP_WITHOUT_READER("Bio");
  for (const auto& [name, range] : files) {
    const auto read = ReadExport("fasta", dir / (std::string(name) + ".fas"));
    EXPECT_EQ(read["seqs"], Slice(nlohmann::json({a, b}), Range(range.first, range.second))) << name;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 4);
  // Records and marks are as before.
  EXPECT_EQ(data->GetAllDomainInfo()->GetNoOfDomains(), 1);
  // Comparing pointers shows that the mark leads to the same record object as before the export,
  // not to an equal copy.
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(150), dom);
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(250), nullptr);
  EXPECT_TRUE(dom->IsUsed);
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST(FastaByDomain, FileNamesAreSafe) {
  // Slashes of both kinds become underscores, blanks around the name are cut, and a leading dot is
  // replaced, so ".." turns into "_." and can no longer mean the parent folder. A name with
  // nothing left gets a fixed one.
  EXPECT_EQ(SafeFileNamePart("a/b\\c"), "a_b_c");
  EXPECT_EQ(SafeFileNamePart(".."), "_.");
  EXPECT_EQ(SafeFileNamePart(" .hidden "), "_hidden");
  EXPECT_EQ(SafeFileNamePart("  "), "nameless_domain");
}

// ---- Grouping by identity ----

TEST(MinorAlleleGrouping, TheWorkerGroupsIdenticalSequencesAndReports) {
  // Site 1 splits the taxa 3:2; the other sites are constant.
  std::shared_ptr<TD_InputSeqData> data =
      MakeSeqData({{"t1", "AAGT"}, {"t2", "ACGT"}, {"t3", "AAGT"}, {"t4", "ACGT"}, {"t5", "AAGT"}});
  auto groupsOf = [](const TD_InputSeqData& Data) {
    std::vector<std::string> groups;
    for (int32_t i = 0; i < 5; ++i) groups.push_back(Data.GetOtuInfos()->GetOtuInfo(i)->GetGpName());
    return groups;
  };
  // The last two arguments bound the minor allele frequency. The splitting site has C in 2 of 5
  // sequences, 0.40, which lies between 0.3 and 0.5, so it is used for grouping.
  TAlleleFreqsThread thread(TSeqDataReader(data), nullptr, false, false, 0.3, 0.5);
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.IsSuccess);
  EXPECT_EQ(thread.NumGroups, 2);
  // The worker only read the set (the explorer drew the names meanwhile);
  // the names are installed on the main thread, and in no other set.
  EXPECT_EQ(groupsOf(*data), std::vector<std::string>(5));
  auto other = MakeSeqData({{"t1", "AAGT"}, {"t2", "ACGT"}, {"t3", "AAGT"}, {"t4", "ACGT"}, {"t5", "AAGT"}});
  // The other set has the same names and sequences but is a different object. Installing into it
  // must do nothing, so a set opened while the worker ran does not receive groups that were
  // computed for another.
  thread.InstallGroupNames(*other);
  EXPECT_EQ(groupsOf(*other), std::vector<std::string>(5));
  thread.InstallGroupNames(*data);
  EXPECT_EQ(groupsOf(*data), (std::vector<std::string>{"Group-1", "Group-2", "Group-1", "Group-2", "Group-1"}));
  ASSERT_NE(thread.Report, nullptr);
  // The report counts sites from 1, so the site at index 1 is printed as 2, with A at 3 of 5 or 60
  // percent. Only the first 40 characters are compared, which cuts the line inside the minor
  // allele's percentage.
  EXPECT_EQ(thread.Report->Get(thread.Report->Count() - 1).substr(0, 40), "site=    2  Major=A(60.00%)  Minor=C(40.");
  EXPECT_EQ(GroupingReportQuestion(thread.NumGroups),
            "Open a text file report of sites with minor alleles used to group identical sequences?");

  // Raising the lower bound to 0.45 shuts out the only varying site, at 0.40. The worker then ends
  // without success and gives the reason in its log.
  TAlleleFreqsThread none(TSeqDataReader(data), nullptr, false, false, 0.45, 0.5);
  none.Start();
  none.WaitFor();
  EXPECT_FALSE(none.IsSuccess);
  EXPECT_EQ(none.GetLogText(), "No sites with minor allele frequency in the range (45.00% - 50.00%) were found\n");
  EXPECT_EQ(RunningSeqDataWorkers(), 0);
}

// The export and the grouping read the share of the active set their
// launch took, on the main thread, before their threads start: the data
// closed between the launch and the start are still what they read.
TEST(SeqDataWorkers, AnExportAndAGroupingReadTheShareTheirLaunchTook) {
  TScopedRecordingDialogs dialogs;
  test::TTempDir dir;
  SetActiveSeqData(MakeSeqData({{"t1", "AAGT"}, {"t2", "ACGT"}, {"t3", "AAGT"}, {"t4", "ACGT"}, {"t5", "AAGT"}}));
  // A weak pointer watches the set without keeping it alive, so it can show below whether the
  // workers' readers are what holds the data.
  const std::weak_ptr<TD_InputSeqData> opened = D_InputSeqData.Share();
  auto options = std::make_unique<TSeqExportOptions>();
  options->SetExportFormat(zefFasta);
  options->IsInterleaved = false;
  TExportSeqDataThread exportThread(TSeqDataReader::OfActiveSet(), std::move(options), dir / "t.fas", nullptr);
  TAlleleFreqsThread grouping(TSeqDataReader::OfActiveSet(), nullptr, false, false, 0.3, 0.5);
  // Neither thread has started yet: a reader counts as a running worker from the moment it is
  // taken.
  EXPECT_EQ(RunningSeqDataWorkers(), 2);  // readers from the launch
  // This gives up only the active set's own share. The readers inside the two threads still hold
  // theirs, so the data must outlive the call.
  FreeActiveSeqData();
  EXPECT_FALSE(opened.expired());
  exportThread.Start();
  grouping.Start();
  exportThread.WaitFor();
  grouping.WaitFor();
  EXPECT_TRUE(exportThread.Success()) << exportThread.Messages().Text();
  EXPECT_EQ(grouping.NumGroups, 2);
  // Both thread objects are still in scope, so their claims on the data have to end with their
  // runs.
  EXPECT_EQ(RunningSeqDataWorkers(), 0);
  ZOVA_SKIP_WITHOUT_READER("Bio");
  EXPECT_EQ(ReadExport("fasta", dir / "t.fas")["seqs"], nlohmann::json({"AAGT", "ACGT", "AAGT", "ACGT", "AAGT"}));
}

TEST(MinorAlleleGrouping, RefusalsBeforeTheWorkerStarts) {
  auto data = MakeSeqData({{"t1", "AA"}, {"t2", "AC"}, {"t3", "AC"}});
  // An empty answer means that grouping may start; otherwise the answer is the message to show.
  EXPECT_EQ(GroupingRefusal(*data, true), "");
  data->GetOtuInfos()->GetOtuInfo(0)->IsUsed = false;
  // The flag asks for grouping with a reference, here the first sequence. Deselecting it is
  // refused with the flag set, while without it the two remaining sequences are enough.
  EXPECT_EQ(GroupingRefusal(*data, true), MsgReferenceMustBeSelected);
  EXPECT_EQ(GroupingRefusal(*data, false), "");
  data->GetOtuInfos()->GetOtuInfo(1)->IsUsed = false;
  // Only t3 is still selected now, and one sequence alone cannot be grouped.
  EXPECT_EQ(GroupingRefusal(*data, false), MsgGroupingNeedsTwoSequences);
}

// ---- Variant diagnosis ----

TEST(DiagnoseQuery, QueryFilesNameTheVariants) {
  test::TTempDir dir;
  const std::string folder = dir.Path().string() + "/";
  // A choice arrives as the text of a menu entry: the part in parentheses and the ampersand that
  // marks the shortcut key are dropped.
  EXPECT_EQ(DiagnoseChoice("K (Lysine)"), "K");
  EXPECT_EQ(DiagnoseChoice("&All"), "All");
  const std::string first = WriteDiagnoseQuery(folder, "NM_000546", "P", 245, DiagnoseChoice("K (Lysine)"));
  EXPECT_EQ(first, folder + "NM_000546_245_0_result.xml");
  EXPECT_EQ(FileLines(first), (std::vector<std::string>{"P 245 K"}));
  const std::string second = WriteDiagnoseQuery(folder, "NM_000546", "P", 245, "All");
  // The name is built from accession, site and a running number. Number 0 is taken by the first
  // query, so the second gets 1 and the earlier file is not overwritten.
  EXPECT_EQ(second, folder + "NM_000546_245_1_result.xml");
  const auto lines = FileLines(second);
  // "All" is written out as one line for each of twenty amino acid letters, from A to Y.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines.front(), "P 245 A");
  EXPECT_EQ(lines.back(), "P 245 Y");
  // No site yet: site 1. An accession cannot leave the folder.
  const std::string third = WriteDiagnoseQuery(folder, "../../x/y", "P", -1, "W");
  // Slashes and the leading dot become underscores, as in the names of the domain files, and the
  // site -1 is written as 1.
  EXPECT_EQ(third, folder + "_._.._x_y_1_0_result.xml");
  EXPECT_EQ(DiagnoseButtonCaption(7), " Diagnose Variant (Site#7) ");
  EXPECT_EQ(DiagnoseMenuItems().size(), 20u);
  // The service's query lines name a protein without its version.
  EXPECT_EQ(DiagnoseQueryLines("NP_000050.2", 76, "K"), (std::vector<std::string>{"NP_000050 76 K"}));
  // Only a numeric ending counts as a version: ".2" is cut above, but ".x" is part of the name and
  // stays.
  EXPECT_EQ(DiagnoseQueryLines("NP_1.x", 2, "A"), (std::vector<std::string>{"NP_1.x 2 A"}));
  // No client has been installed in this test, so callers have to be ready for a null pointer.
  EXPECT_EQ(MutationDiagnosisClient(), nullptr);
}

}  // namespace
}  // namespace zova
