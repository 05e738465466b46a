#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "browser/web_sequence_import.h"
#include "browser_test_support.h"

namespace zova {
namespace {

// Binary mode keeps the fixture's bytes and line ends as they are on every platform. A file that
// cannot be opened gives an empty string here, so the failure shows up in the test that uses it.
std::string ReadFixture(const std::string& Name) {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/browser/" + Name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TStringList LinesOf(const std::string& Text) {
  TStringList l;
  l.SetText(Text);
  return l;
}

// Builds a page's answer; each argument lands at its position in the list, which is how the import
// tells them apart.
TProcessMessage Message(const std::string& Name, std::vector<std::string> Args, uint64_t Token = 0) {
  TProcessMessage m;
  m.Name = Name;
  m.Token = Token;
  for (size_t i = 0; i < Args.size(); ++i) m.SetArg(i, Args[i]);
  return m;
}

// The label reply that keeps the names of the records.
TProcessMessage KeepNames() {
  // The first four entries are the label parts, the fifth says whether to abbreviate the species,
  // and the last is a label typed for the first record. The sixth stays blank in these tests.
  return Message("visitdomproc-seqname-options-complete", {"empty", "empty", "empty", "empty", "false", "", ""});
}

// GoogleTest creates a new fixture for each test, so recorded pages and names do not carry over.
// Import is declared last and is therefore destroyed first, before the dialog and the target.
class WebImport : public ::testing::Test {
 protected:
  test::TRecordingOptionsDialog Dialog;
  test::TRecordingImportTarget Target;
  TWebSequenceImport Import;
};

// What Biopython reads from the same page (make_genbank_expected.py).
TEST_F(WebImport, GenbankRecordsAndRegionsEqualBiopython) {
  const auto expected = nlohmann::json::parse(ReadFixture("genbank_expected.json"));
  TBrowserImportController c;
  TStringList lines = LinesOf(ReadFixture("genbank_page.txt"));
  ASSERT_TRUE(c.ValidateData(lines));
  EXPECT_EQ(c.GetWebDataFormat(), wsdfGenbank);
  EXPECT_EQ(c.GetDataType(), snNucleotide);
  c.SetRawSequenceData(lines);
  // The record without an ORIGIN block is not one.
  ASSERT_EQ(c.NumValidGenbankResults(), static_cast<int32_t>(expected.size()));
  EXPECT_TRUE(c.HasCDSs());
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& e = expected[i];
    const TCdsArray& regions = c.GetCDSs()[i];
    const auto& cds = e["cds"];
    // A record without coding regions still gets one entry that covers all of it, so index 0
    // exists for every record and the accession check below needs no special case.
    if (cds.empty()) {
      ASSERT_EQ(regions.size(), 1u);
      EXPECT_EQ(regions[0].Gene, "full sequence");
    } else {
      ASSERT_EQ(regions.size(), cds.size());
      for (size_t k = 0; k < cds.size(); ++k) {
        EXPECT_EQ(regions[k].Gene, cds[k]["gene"].get<std::string>());
        // The comparison covers the first range only; the text of a region made of several ranges
        // is checked through its sequence further down.
        EXPECT_EQ(regions[k].Ranges.front().Start, cds[k]["first_start"].get<int>());
        EXPECT_EQ(regions[k].Ranges.front().End, cds[k]["first_end"].get<int>());
        // Biopython marks the reverse strand with -1.
        EXPECT_EQ(regions[k].IsComplement, cds[k]["strand"].get<int>() == -1);
      }
    }
    EXPECT_EQ(regions[0].Accession, e["accession"].get<std::string>());
  }
  // Whole records: sequences, accessions and organisms as Biopython has them.
  const auto all = c.BuildSequenceListFromGenbank();
  ASSERT_EQ(all->Count(), static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < all->Count(); ++i) {
    EXPECT_EQ((*all)[i]->GetSeqData(), expected[i]["sequence"].get<std::string>());
    EXPECT_EQ((*all)[i]->Accession, expected[i]["accession"].get<std::string>());
    EXPECT_EQ((*all)[i]->Organism, expected[i]["organism"].get<std::string>());
    EXPECT_EQ((*all)[i]->Strain, expected[i]["strain"].get<std::string>());
  }
  // One chosen region of each coding record: its text as Biopython extracts it.
  for (size_t k = 0; k < expected[0]["cds"].size(); ++k) {
    // A new controller for each region keeps the choice of the previous pass out of this one.
    TBrowserImportController one;
    one.SetRawSequenceData(lines);
    // One row per record and one flag per region. The first record has two regions, of which pass
    // k selects one; the second has just its full-sequence entry, which is selected in both
    // passes.
    TBoolArrayArray choice(2);
    choice[0] = {k == 0, k == 1};
    choice[1] = {1};
    // Both the flag and the choice are set before the list is built; the whole-record list above
    // was built without either.
    one.UseChosenCDSs = true;
    one.UpdateIncludedCDSs(choice);
    const auto list = one.BuildSequenceListFromGenbank();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ((*list)[0]->GetSeqData(), expected[0]["cds"][k]["sequence"].get<std::string>()) << k;
    EXPECT_EQ((*list)[1]->GetSeqData(), expected[1]["sequence"].get<std::string>());
  }
}

TEST_F(WebImport, FastaGoesStraightToTheTargetInOrder) {
  // The blank line in front and the link text behind the last record stand for what surrounds
  // sequences on a copied page; neither may end up in the data.
  TStringList lines = LinesOf("\n>a first\nACGT\n>b\nACGA\nExternal link\n");
  ASSERT_TRUE(Import.LoadSequencesFromHtml(lines));
  EXPECT_TRUE(Dialog.Pages.empty());
  EXPECT_TRUE(Dialog.ShowWaitAfterImport);
  EXPECT_EQ(Target.Data, (std::vector<std::string>{"ACGT", "ACGA"}));
  EXPECT_EQ(Target.Names.size(), 2u);
  EXPECT_EQ(Target.Shown, 1);
}

TEST_F(WebImport, PagesWithoutSequencesSayHowToShowThem) {
  // Words in capitals would pass as sequence lines; without a title they are no FASTA.
  for (const char* page : {"Hello world, no sequences here.", "NCBI\nBLAST\n", ""}) {
    // The recorded pages are emptied on each pass, so the count of one below belongs to the
    // current text alone.
    Dialog.Pages.clear();
    TStringList lines = LinesOf(page);
    EXPECT_FALSE(Import.LoadSequencesFromHtml(lines)) << page;
    ASSERT_EQ(Dialog.Pages.size(), 1u);
    EXPECT_EQ(Dialog.Pages[0].Template, JsMessageDialogTemplate);
    EXPECT_EQ(Dialog.Pages[0].DomProcName, "visitdomproc-js-message-dialog");
    EXPECT_TRUE(Dialog.Pages[0].HelpHidden);
    EXPECT_NE(Dialog.Pages[0].Script.find("FASTA(default) or GenBank"), std::string::npos);
  }
  EXPECT_TRUE(Target.Names.empty());
  // The page's OK only hides the dialog.
  Dialog.Visible = true;
  // Answer reports whether the page's handler took the message.
  EXPECT_TRUE(Dialog.Answer(Message("visitdomproc-js-message-dialog-complete", {})));
  EXPECT_FALSE(Dialog.Visible);
}

TEST_F(WebImport, GenbankWithRegionsAsksForThemAndThenForLabels) {
  TStringList lines = LinesOf(ReadFixture("genbank_page.txt"));
  // The call returns once the region page is shown. The rest of the import happens inside the
  // answers below, so nothing has reached the target yet.
  ASSERT_TRUE(Import.ImportLines(lines));
  ASSERT_EQ(Dialog.Pages.size(), 1u);
  const auto& cdsPage = Dialog.Pages[0];
  EXPECT_EQ(cdsPage.Template, SelectCdsTemplate);
  EXPECT_EQ(cdsPage.Caption, "Features to Import");
  EXPECT_EQ(cdsPage.HelpContext, 2014);
  // The groups are numbered gp0, gp1 and so on, the same ids the region request reads back from
  // the page.
  EXPECT_NE(cdsPage.Script.find("gp0"), std::string::npos);
  EXPECT_NE(cdsPage.Script.find("sites (3..14)"), std::string::npos);
  // Only abcB of the first record; the flag text is longer than the record's
  // regions, which is ignored.
  Dialog.Answer(Message("visitdomproc-select-cds-to-import-complete", {"true", "false", "FTTT", "T"}));
  ASSERT_EQ(Dialog.Pages.size(), 2u);
  EXPECT_EQ(Dialog.Pages[1].Template, SeqNameOptionTemplate);
  EXPECT_EQ(Dialog.Pages[1].DomProcName, "visitdomproc-seqname-options");
  Dialog.Answer(KeepNames());
  ASSERT_EQ(Target.Data.size(), 2u);
  // "FT" drops the first region and takes the second, so only that region's 12 bases arrive
  // instead of the record's 66.
  EXPECT_EQ(Target.Data[0], "CGTACGCGGATC");
  // The second record has no coding regions, so its single T selects the entry for the full
  // sequence.
  EXPECT_EQ(Target.Data[1], "CCGTAGGCTAACGTTTACCGGATCGATCCATGGCATGCAA");
}

TEST_F(WebImport, AnAnswerOtherThanOnlyRegionsTakesWholeRecords) {
  TStringList lines = LinesOf(ReadFixture("genbank_page.txt"));
  Import.ImportLines(lines);
  // With "false" in the first argument the flags no longer matter: both groups say F, yet both
  // records are imported whole.
  Dialog.Answer(Message("visitdomproc-select-cds-to-import-complete", {"false", "true", "FF", "F"}));
  Dialog.Answer(KeepNames());
  ASSERT_EQ(Target.Data.size(), 2u);
  EXPECT_EQ(Target.Data[0].size(), 66u);
  // A render-process error is reported on the message page; nothing imported.
  Target.Data.clear();
  // The same import object and the same lines can be used again; a second call starts over with
  // the region page.
  Import.ImportLines(lines);
  // The error text arrives in argument 0, where the answer "true" or "false" normally stands.
  Dialog.Answer(Message("visitdomproc-select-cds-to-import-complete",
                        {"RENDER_PROCESS_ERROR: invalid CDS import html file", "false"}));
  EXPECT_EQ(Dialog.Pages.back().Template, JsMessageDialogTemplate);
  EXPECT_NE(Dialog.Pages.back().Script.find("An error occurred when processing CDSs options: "), std::string::npos);
  EXPECT_TRUE(Target.Data.empty());
}

TEST_F(WebImport, LabelsFromTheChosenParts) {
  TStringList lines = LinesOf(ReadFixture("genbank_page.txt"));
  Import.ImportLines(lines);
  // One argument is enough when whole records are wanted, since the group flags are not needed
  // then.
  Dialog.Answer(Message("visitdomproc-select-cds-to-import-complete", {"false"}));
  // Species abbreviated, two empty parts kept as blanks inside, ends trimmed.
  Dialog.Answer(Message("visitdomproc-seqname-options-complete",
                        {"species", "empty", "uids", "empty", "true", "", "H. sapiens  AB000001"}));
  // The parts are joined with blanks: "H. sapiens", nothing, "AB000001", nothing. The empty part
  // in the middle leaves two blanks side by side, and the one at the end is trimmed away.
  EXPECT_EQ(Target.Names, (std::vector<std::string>{"H. sapiens  AB000001", "M. musculus  AB000002"}));
  // A part that is no key is its own value; the first label typed renames only the first.
  Target.Names.clear();
  Import.ImportLines(lines);
  Dialog.Answer(Message("visitdomproc-select-cds-to-import-complete", {"false"}));
  Dialog.Answer(Message("visitdomproc-seqname-options-complete",
                        {"isolate", "strain", "empty", "empty", "false", "", "My first"}));
  // For the second record the word isolate stands as written, and no strain text follows it.
  EXPECT_EQ(Target.Names, (std::vector<std::string>{"My first", "isolate"}));
}

TEST_F(WebImport, OneWordSpeciesIsNotAbbreviated) {
  // The first word shrinks to its initial and a full stop only if another word follows; a single
  // word comes back unchanged.
  EXPECT_EQ(AbbreviatedSpecies("Homo sapiens"), "H. sapiens");
  EXPECT_EQ(AbbreviatedSpecies("Homo"), "Homo");
  TStringList lines = LinesOf(ReadFixture("genbank_one_word_species.txt"));
  ASSERT_TRUE(Import.ImportLines(lines));
  ASSERT_EQ(Dialog.Pages.back().Template, SeqNameOptionTemplate);  // no coding regions: labels at once
  EXPECT_NE(Dialog.Pages.back().Script.find("$(\"#abbreviated_name\").val(\"Homo\");"), std::string::npos);
  Dialog.Answer(Message("visitdomproc-seqname-options-complete", {"species", "empty", "empty", "empty", "true"}));
  EXPECT_EQ(Target.Names, std::vector<std::string>{"Homo"});
}

TEST_F(WebImport, TextWithoutRecordsGivesAClearMessage) {
  // GenBank-like text whose block has no LOCUS or DEFINITION line.
  TStringList lines = LinesOf("ACCESSION   X1\nORIGIN\n        1 acgt\n//\n");
  // The result is true although nothing is imported: the text passes as GenBank, and the missing
  // records are reported on the message page.
  EXPECT_TRUE(Import.ImportLines(lines));
  ASSERT_FALSE(Dialog.Pages.empty());
  EXPECT_NE(Dialog.Pages.back().Script.find("No GenBank record was found in the web document"), std::string::npos);
  EXPECT_TRUE(Target.Names.empty());
}

TEST_F(WebImport, ALateReplyNeverReplacesAnImportUnderWay) {
  TProcessMessage first = Message(ReplyFetchSeqsFromHtml, {ReadFixture("genbank_page.txt")}, 1);
  // The expected token has to be registered before the reply comes in, as a reply with another
  // token is refused.
  Import.ExpectFetchReply(1);
  ASSERT_TRUE(Import.HandleFetchSeqsReply(first));
  TBrowserImportController* underWay = Import.ImportController();
  // The handler of the open region page is kept here, because the dialog holds on to the current
  // one only and the test calls this one after another import has run.
  const auto cdsPageProc = Dialog.CurrentProc();
  // The user asked again; the earlier request's reply arrives late.
  Import.ExpectFetchReply(2);
  // Token 1 was valid until token 2 was registered. The late reply is refused before its text is
  // used, so the running controller stays in place.
  EXPECT_FALSE(Import.HandleFetchSeqsReply(Message(ReplyFetchSeqsFromHtml, {">x\nAAAA\n"}, 1)));
  EXPECT_EQ(Import.ImportController(), underWay);
  EXPECT_TRUE(Target.Names.empty());
  // The reply of the current request starts a new import; the open page still
  // works on the import that showed it.
  ASSERT_TRUE(Import.HandleFetchSeqsReply(Message(ReplyFetchSeqsFromHtml, {">x\nAAAA\n"}, 2)));
  // FASTA needs no dialog, so this import finishes at once, while the region page of the first one
  // is still waiting for its answer.
  EXPECT_EQ(Target.Data, std::vector<std::string>{"AAAA"});
  bool handled = false;
  // This answers the older page directly. Its handler must still reach the GenBank records,
  // although a newer import has been started since.
  cdsPageProc(Message("visitdomproc-select-cds-to-import-complete", {"false"}), handled);
  Dialog.Answer(KeepNames());
  // One FASTA sequence came first and the two GenBank records follow it, so index 1 is the first
  // whole record with its 66 bases.
  ASSERT_EQ(Target.Data.size(), 3u);
  EXPECT_EQ(Target.Data[1].size(), 66u);
}

TEST_F(WebImport, TargetChecksBeforeTheHandOver) {
  Target.InProgress = true;
  TStringList lines = LinesOf(">a\nACGT\n");
  Import.ImportLines(lines);
  // The check comes before any hand-over, so a refused import leaves the target without a single
  // new name.
  EXPECT_TRUE(Target.Names.empty());
  EXPECT_NE(Dialog.Pages.back().Script.find("while a sequence alignment is still in progress"), std::string::npos);
  // Protein into a DNA alignment: a warning, and the sequences go in all the same.
  Target.InProgress = false;
  // One existing name makes this an alignment that already holds data; with the added protein the
  // count below is two.
  Target.Names = {"dna"};
  Target.Translated = true;
  lines = LinesOf(">p\nMKVLAAGIVGLLLWPSSQARE\n");
  Import.ImportLines(lines);
  // Adding the protein also takes the alignment out of its translated state.
  EXPECT_FALSE(Target.Translated);
  EXPECT_EQ(Target.Names.size(), 2u);
  EXPECT_NE(Dialog.Pages.back().Script.find("added protein sequence(s) to DNA alignment"), std::string::npos);
}

TEST(WebImportScripts, NamesAreEscapedWhereTheyLand) {
  // The first record is left without regions on purpose, so that group numbers and record indexes
  // differ.
  TCdsArrayArray cds(2);
  TCds r;
  // These names hold the characters that could end a quoted script string, an attribute or the
  // script element itself, since the text passes through all three.
  r.Accession = "AB1'\"<x>";
  r.Gene = "g</script>";
  r.Ranges.push_back({3, 14, false});
  cds[1].push_back(r);
  std::vector<int32_t> groups;
  const std::string script = CdsPageScript(cds, groups);
  // The list leads from a group on the page back to its record: gp0 stands for record 1 here.
  // Without it, an answer for the first group would be applied to the wrong record.
  EXPECT_EQ(groups, std::vector<int32_t>{1});  // the record without regions gets no group
  // The markup sits inside a single-quoted script string, which is why the quotes around the id
  // carry backslashes.
  EXPECT_NE(script.find("id=\\'gp0\\'"), std::string::npos);
  EXPECT_EQ(script.find("</script>"), std::string::npos);
  EXPECT_EQ(script.find("'\"<x>"), std::string::npos);
  // The first line break is also the last character, so the whole script is one line.
  EXPECT_EQ(script.find('\n'), script.size() - 1);
}

}  // namespace
}  // namespace zova
