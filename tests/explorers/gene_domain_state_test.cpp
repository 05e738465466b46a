// Genes and domains: the properties editor's checks, the site picker's
// rules, the genes and domains dialog's rows and commands, and the
// explorer's gene and domain commands.

#include "explorers/gene_domain_state.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "data/data_writers_test_support.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using test::MakeSeqData;
using test::TDomainDef;

std::unique_ptr<TD_InputSeqData> Sites(int32_t N, const std::vector<TDomainDef>& Domains, bool Coding = false) {
  std::string a, b;
  for (int32_t i = 0; i < N; ++i) {
    a += "ACGT"[i % 4];
    b += "ACGA"[i % 4];
  }
  return MakeSeqData({{"a", a}, {"b", b}}, true, Domains, Coding);
}

// The names shown in the grid's first two columns, row by row ("gene/", "/domain", "free").
std::vector<std::string> RowNames(const TGeneDomainDlgState& S) {
  std::vector<std::string> names;
  for (int32_t r = 1; r <= S.NoOfRows(); ++r) {
    const std::string c0 = S.CellLook(0, r).Text;
    const std::string c1 = S.CellLook(1, r).Text;
    names.push_back(c1.empty() ? c0 : c0 + "/" + c1);
  }
  return names;
}

// An editor that answers with a page of typed values (or cancels).
TEditRecord TypedEditor(std::function<void(TDomainProperties&)> Type, bool Ok = true) {
  return [Type, Ok](TDomainInfo& Record) {
    if (!Ok) return false;
    TDomainProperties page = PropertiesOfRecord(Record, true);
    Type(page);
    ApplyProperties(page, Record);
    return true;
  };
}

// ---- The properties editor ----

TEST(GeneDomainEditor, ChecksInTheOrderOfEachPage) {
  struct TCase {
    bool Gene;
    std::string Name, From, To;
    std::string Message;
    TPropertyField Focus;
  };
  const std::vector<TCase> cases{
      {false, "d", "", "", "A valid integer is required for the domain start site", TPropertyField::From},
      {true, "g", "x", "5", "A valid integer is required for the gene start site", TPropertyField::From},
      {true, "g", "3", "5.5", "A valid integer is required for the gene end site", TPropertyField::To},
      {true, "g", "5", "3", "Invalid gene start site", TPropertyField::From},
      {false, "d", "5", "3", "Invalid domain start site", TPropertyField::From},
      {false, "d", "0", "3", "Invalid domain start site", TPropertyField::From},
      // The domain page asks for the name before the range, the gene page after it.
      {false, " ", "5", "3", "Domain name is required", TPropertyField::Name},
      {true, " ", "5", "3", "Invalid gene start site", TPropertyField::From},
      {true, " ", "3", "5", "Gene name is required", TPropertyField::Name},
      // Sites beyond the data never reach the marks.
      {false, "d", "90", "101", "Invalid domain end site: the data have 100 sites", TPropertyField::To},
      {true, "g", " 1 ", "100", "", TPropertyField::None}};
  for (const TCase& c : cases) {
    TDomainProperties page;
    page.IsGene = c.Gene;
    page.Name = c.Name;
    page.FromText = c.From;
    page.ToText = c.To;
    const TPropertyCheck check = ValidateDomainProperties(page, 100);
    EXPECT_EQ(check.Message, c.Message) << c.Name << " " << c.From << "-" << c.To;
    EXPECT_EQ(check.Focus, c.Focus) << c.Message;
  }
}

TEST(GeneDomainEditor, TypedRangesMayNotTakeAnotherRecordsSites) {
  auto data = Sites(40, {{"d1", 10, 19, false, 0, "g"}, {"free", 25, 29}});
  TGeneDomainDlgState dialog(*data);
  dialog.Initialize();
  TDomainInfo* d1 = data->GetAllDomainInfo()->GetDomainInfo(0);
  TDomainProperties page = PropertiesOfRecord(*d1, true);
  page.ToText = "26";
  EXPECT_EQ(ValidateDomainProperties(page, 40, data.get(), d1).Message,
            "Site 26 is used by another gene or domain (free).  Please choose other sites.");
  page.ToText = "24";
  EXPECT_TRUE(ValidateDomainProperties(page, 40, data.get(), d1).Ok());
  // A gene's range may cover its own domains.
  TDomainInfo* gene = d1->ParentGene;
  ASSERT_NE(gene, nullptr);
  TDomainProperties genePage = PropertiesOfRecord(*gene, true);
  genePage.FromText = "5";
  EXPECT_TRUE(ValidateDomainProperties(genePage, 40, data.get(), gene).Ok());
}

TEST(GeneDomainEditor, ProteinDataKeepTheCodingValues) {
  TDomainInfo record;
  record.Name = "d";
  record.IsCoding = true;
  record.CodonStart = 2;
  TDomainProperties page = PropertiesOfRecord(record, false);
  EXPECT_EQ(page.FromText, "");
  page.IsCoding = false;
  page.CodonStart = 0;
  page.FromText = "3";
  page.ToText = "9";
  ApplyProperties(page, record);
  EXPECT_TRUE(record.IsCoding);
  EXPECT_EQ(record.CodonStart, 2);
  EXPECT_EQ(record.FromSite, 2);
  EXPECT_EQ(record.ToSite, 8);
}

// ---- The site picker ----

TEST(SitePicker, RefusesSitesOfOtherRecordsAndGaps) {
  // Domain d (sites 10-20) of gene g (sites 5-9 its own), another domain at 25.
  auto data = Sites(40, {{"g", 5, 9, false, 0, "g", true},
                         {"d", 10, 20, false, 0, "g"},
                         {"other", 25, 25},
                         {"sib", 30, 32, false, 0, "g2"},
                         {"sib2", 33, 35, false, 0, "g2"}});
  TGeneDomainDlgState dialog(*data);
  dialog.Initialize();
  TDomainInfo* d = data->GetAllDomainInfo()->GetDomainInfo(1);
  const TSitePickState end(*data, d, true);
  EXPECT_EQ(end.CheckPick(30), MsgSiteUsedByAnotherDomain);
  EXPECT_EQ(end.CheckPick(29), MsgNoncontinuousDomain);
  EXPECT_EQ(end.CheckPick(22), "");
  const TSitePickState start(*data, d, false);
  EXPECT_EQ(start.CheckPick(7), "");  // its own gene
  EXPECT_EQ(start.CheckPick(25), MsgSiteUsedByAnotherDomain);
  // Sites 2 to 20 would take in the gene's own sites 5-9: not one run of the domain.
  EXPECT_EQ(start.CheckPick(2), MsgNoncontinuousDomain);
  // Colours: the record, its gene, independent, another record, a sibling.
  TDomainInfo* sib = data->GetAllDomainInfo()->GetDomainInfo(3);
  const TSitePickState siblings(*data, sib, false);
  EXPECT_EQ(siblings.CellColors(31, false).Background, 0xFFFF00u);
  EXPECT_EQ(siblings.CellColors(34, false).Text, 0x808080u);
  EXPECT_EQ(start.CellColors(7, false).Background, 0xFFA500u);
  EXPECT_EQ(start.CellColors(0, false).Background, 0xFFFFFFu);
  EXPECT_EQ(start.CellColors(25, false).Text, 0xFFFFFFu);
  EXPECT_EQ(start.CellColors(25, true).Background, 0x000080u);
  EXPECT_EQ(start.RecordText(12), "d (g)");
  EXPECT_EQ(start.RecordText(0), "Independent");
}

// ---- The dialog ----

TEST(GeneDomainDialog, OneDomainOverAllSitesLeavesNoRoomToAdd) {
  auto data = Sites(12, {{"Data", 0, 11}});
  TGeneDomainDlgState dialog(*data);
  dialog.Initialize();
  EXPECT_EQ(RowNames(dialog), (std::vector<std::string>{"Data"}));
  EXPECT_EQ(dialog.IndependentCount(), 0);
  EXPECT_EQ(dialog.CellLook(4, 2).Text, "0");  // the Independents row
  for (bool gene : {true, false})
    for (bool insert : {true, false})
      EXPECT_EQ(dialog.NewRecord(gene, insert, 1),
                gene ? MsgNoIndependentSitesForGene : MsgNoIndependentSitesForDomain);
  EXPECT_EQ(dialog.NoOfRows(), 1);
}

TEST(GeneDomainDialog, DomainsNamingOneGeneShareOneGeneRow) {
  auto data = Sites(
      60,
      {{"a", 0, 9, false, 0, "adh"}, {"x", 10, 19}, {"b", 30, 39, false, 0, "adh"}, {"c", 40, 44, false, 0, "ADH"}});
  TGeneDomainDlgState dialog(*data);
  dialog.Initialize();
  // Gene names are matched with case when rows are built.
  EXPECT_EQ(RowNames(dialog), (std::vector<std::string>{"adh", "/a", "/b", "x", "ADH", "/c"}));
  TDomainInfo* adh = dialog.RowInfo(0);
  EXPECT_EQ(adh->ChildDomains.size(), 2u);
  EXPECT_EQ(adh->FromSite, 0);
  EXPECT_EQ(adh->ToSite, 39);
  // New genes and domains join the data set's list at once.
  EXPECT_EQ(data->GetAllDomainInfo()->GetNoOfDomains(), 6);
  EXPECT_EQ(dialog.NextAvailableGeneName(), "Gene-1");
  dialog.RenameGene(1, "gene-1");
  EXPECT_EQ(dialog.NextAvailableGeneName(), "Gene-2");
  EXPECT_EQ(dialog.RowInfo(1)->GeneName, "gene-1");  // its domains follow
  EXPECT_EQ(dialog.SummaryText(), "6 genes/domains");
  // Grid cells of a gene and of one of its domains (nucleotide data: nine columns).
  EXPECT_EQ(dialog.ColCount(), 9);
  EXPECT_EQ(dialog.CellLook(2, 1).Text, "1");
  EXPECT_EQ(dialog.CellLook(3, 1).Text, "40");
  EXPECT_EQ(dialog.CellLook(4, 1).Text, "40");
  EXPECT_EQ(dialog.CellLook(7, 2).Image, TGeneDomainCell::TImage::EditButton);
  EXPECT_EQ(dialog.CellLook(0, 0).Text, "Gene");
}

TEST(GeneDomainDialog, CheckBoxesOfGenesAndTheirDomains) {
  auto data = Sites(30, {{"d1", 0, 9, false, 0, "g"}, {"d2", 10, 19, false, 0, "g"}});
  TGeneDomainDlgState dialog(*data);
  dialog.Initialize();
  using I = TGeneDomainCell::TImage;
  auto geneImage = [&] { return dialog.CellLook(0, 1).Image; };
  dialog.ToggleCheck(0, 1);  // untick the gene
  EXPECT_EQ(geneImage(), I::GeneUnchecked);
  EXPECT_EQ(dialog.CellLook(1, 2).Image, I::DomainUnchecked);
  EXPECT_EQ(dialog.CellLook(1, 3).Image, I::DomainUnchecked);
  dialog.ToggleCheck(1, 2);  // a domain back on: the gene stays unticked
  EXPECT_EQ(geneImage(), I::GeneUnchecked);
  dialog.ToggleCheck(0, 1);  // the gene on: both domains on
  EXPECT_EQ(geneImage(), I::GeneChecked);
  dialog.ToggleCheck(1, 3);
  EXPECT_EQ(geneImage(), I::GenePartly);
  EXPECT_TRUE(data->GetDomainMarks()->IsDirty);
  // Nothing used at all: OK is refused.
  dialog.ToggleCheck(0, 1);
  EXPECT_EQ(dialog.CloseRefusal(), "");  // independent sites are still used
  dialog.ToggleCheck(0, 4);
  EXPECT_EQ(dialog.CloseRefusal(), MsgCannotUnselectAllData);
}

TEST(GeneDomainDialog, AddInsertAndDelete) {
  auto data = Sites(50, {{"d1", 0, 9, false, 0, "g"}, {"d2", 10, 19, false, 0, "g"}, {"free", 30, 34}});
  TGeneDomainDlgState dialog(*data);
  dialog.Initialize();
  EXPECT_EQ(dialog.IndependentCount(), 25);
  // Inserting a domain with a domain of a gene selected puts a free domain above the gene.
  EXPECT_EQ(dialog.NewRecord(false, true, 3), "");
  EXPECT_EQ(RowNames(dialog), (std::vector<std::string>{"Domain-1", "g", "/d1", "/d2", "free"}));
  EXPECT_EQ(dialog.NewRecord(true, false, 1), "");
  EXPECT_EQ(RowNames(dialog).back(), "Gene-1");
  // Adding a domain to a gene: after its last domain row; cancelled, nothing changes.
  EXPECT_EQ(dialog.AddDomainToGene(1, nullptr), MsgSelectAGeneFirst);
  EXPECT_FALSE(dialog.AddDomainToGeneEnabled(1));
  EXPECT_TRUE(dialog.AddDomainToGeneEnabled(2));
  EXPECT_EQ(dialog.AddDomainToGene(2, TypedEditor([](TDomainProperties&) {}, false)), "");
  EXPECT_EQ(dialog.NoOfRows(), 6);
  EXPECT_EQ(dialog.AddDomainToGene(2, TypedEditor([](TDomainProperties& P) {
                                     P.FromText = "21";
                                     P.ToText = "25";
                                   })),
            "");
  EXPECT_EQ(RowNames(dialog), (std::vector<std::string>{"Domain-1", "g", "/d1", "/d2", "/Domain-2", "free", "Gene-1"}));
  TDomainInfo* gene = dialog.RowInfo(1);
  EXPECT_EQ(gene->ToSite, 24);
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(22), dialog.RowInfo(4));
  EXPECT_EQ(dialog.IndependentCount(), 20);
  // Deleting the gene: its domain rows go, their sites become independent.
  EXPECT_EQ(dialog.DeleteQuestion(2), "Are you sure you want to delete the selected gene (g)?");
  EXPECT_EQ(dialog.DeleteQuestion(6), "Are you sure you want to delete the selected domain (free)?");
  const int32_t before = data->GetAllDomainInfo()->GetNoOfDomains();
  dialog.DeleteDomain(gene);
  EXPECT_EQ(RowNames(dialog), (std::vector<std::string>{"Domain-1", "free", "Gene-1"}));
  EXPECT_EQ(dialog.IndependentCount(), 45);
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(5), nullptr);
  EXPECT_EQ(data->GetAllDomainInfo()->GetNoOfDomains(), before - 4);
  EXPECT_FALSE(dialog.DeleteEnabled(4));  // the Independents row
}

TEST(GeneDomainDialog, SearchStepsThroughMatchesAndRunsOffTheEnds) {
  auto data = Sites(40, {{"kinase-a", 0, 4}, {"other", 5, 9}, {"Kinase-b", 10, 14}, {"kin", 15, 19}});
  TGeneDomainDlgState dialog(*data);
  dialog.Initialize();
  EXPECT_EQ(dialog.FindNext(" "), MsgNoSearchQuery);
  EXPECT_EQ(dialog.FindNext("kinase"), "match 1 of 2");
  EXPECT_EQ(dialog.SelectedGridRow(), 1);
  EXPECT_TRUE(dialog.CellLook(0, 3).Magenta);
  EXPECT_FALSE(dialog.CellLook(0, 2).Magenta);
  EXPECT_EQ(dialog.FindNext("kinase"), "match 2 of 2");
  EXPECT_EQ(dialog.SelectedGridRow(), 3);
  EXPECT_EQ(dialog.FindNext("kinase"), MsgNoMatchesFound);
  EXPECT_EQ(dialog.FindPrevious("kinase"), "match 2 of 2");
  dialog.ClearSearch();
  EXPECT_EQ(dialog.FindPrevious("kinase"), "match 2 of 2");
  EXPECT_EQ(dialog.FindFirst("zzz"), MsgNoMatchesFound);
  EXPECT_FALSE(dialog.SearchActive());
}

TEST(GeneDomainDialog, TheLabelRowTakesLabelCharacters) {
  auto data = Sites(10, {});
  TGeneDomainDlgState dialog(*data);
  dialog.Initialize();
  TAllSiteDomainMark& marks = *data->GetDomainMarks();
  EXPECT_TRUE(dialog.TypeLabel(3, 'p'));
  EXPECT_EQ(marks.GetSiteMark(3), 'p');
  EXPECT_FALSE(dialog.TypeLabel(3, '#'));
  EXPECT_EQ(marks.GetSiteMark(3), 'p');
  std::string msg;
  ASSERT_TRUE(marks.AddSiteLabelOverrides('q', "4", msg));
  EXPECT_TRUE(dialog.TypeLabel(3, '_'));
  EXPECT_FALSE(marks.HasLabelledSites());
  EXPECT_EQ(dialog.SiteText(1233), "Site 1,234");
}

// ---- The explorer's commands ----

TEST(GeneDomainCommands, TheSiteMenuOffersWhatTheSiteAllows) {
  auto data = Sites(30, {{"g", 0, 4, false, 0, "g", true}, {"d", 5, 9, false, 0, "g"}, {"free", 10, 14}});
  TGeneDomainDlgState dialog(*data);
  TGeneDomainCommands commands(dialog, nullptr);
  struct TCase {
    int32_t Site;
    TGeneDomainMenuState Expected;
  };
  for (const TCase& c : std::vector<TCase>{{2, {false, true, false, true, false}},
                                           {7, {false, true, true, false, true}},
                                           {12, {false, false, true, false, true}},
                                           {20, {true, false, false, true, false}}}) {
    const TGeneDomainMenuState s = commands.MenuState(c.Site);
    EXPECT_EQ(s.AddGene, c.Expected.AddGene) << c.Site;
    EXPECT_EQ(s.DeleteGene, c.Expected.DeleteGene) << c.Site;
    EXPECT_EQ(s.EditDomain, c.Expected.EditDomain) << c.Site;
    EXPECT_EQ(s.AddDomain, c.Expected.AddDomain) << c.Site;
    EXPECT_EQ(s.DeleteDomain, c.Expected.DeleteDomain) << c.Site;
  }
}

TEST(GeneDomainCommands, AddEditAndDeleteOnTheGrid) {
  TScopedRecordingDialogs dialogs;
  auto data = Sites(40, {{"d", 5, 9, false, 0, "g"}});
  TGeneDomainDlgState dialog(*data);
  bool cancel = false;
  std::string range;
  // The editor answers with the typed range, or cancels.
  TGeneDomainCommands commands(dialog, [&](TDomainInfo& Record) {
    if (cancel) return false;
    TDomainProperties page = PropertiesOfRecord(Record, true);
    page.FromText = range.substr(0, range.find('-'));
    page.ToText = range.substr(range.find('-') + 1);
    ApplyProperties(page, Record);
    return true;
  });
  EXPECT_FALSE(commands.AddDomainInfo(6));
  EXPECT_EQ(dialogs.Shown().back().Msg, MsgCannotAddDomainToDomain);
  cancel = true;
  EXPECT_FALSE(commands.AddGeneInfo(30));
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(30), nullptr);
  EXPECT_EQ(dialog.NoOfRows(), 2);
  cancel = false;
  range = "31-36";
  ASSERT_TRUE(commands.AddGeneInfo(30));
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(30)->GeneName, "Gene-1");
  EXPECT_FALSE(commands.AddGeneInfo(31));
  EXPECT_EQ(dialogs.Shown().back().Msg, MsgCannotAddGeneToGene);
  // A domain added on a site of a gene is that gene's domain, shown after its last domain row.
  range = "33-34";
  ASSERT_TRUE(commands.AddDomainInfo(32));
  EXPECT_EQ(RowNames(dialog), (std::vector<std::string>{"g", "/d", "Gene-1", "/Domain-1"}));
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(33)->Name, "Domain-1");
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(30)->GeneName, "Gene-1");
  // Editing: the old sites are cleared, the new ones marked, the gene follows.
  TDomainInfo* d = data->GetAllDomainInfo()->GetDomainInfo(0);
  range = "7-9";
  ASSERT_TRUE(commands.EditDomainInfo(5));
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(5), nullptr);
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(7), d);
  EXPECT_EQ(d->ParentGene->FromSite, 6);
  EXPECT_FALSE(commands.EditDomainInfo(20));
  EXPECT_EQ(dialogs.Shown().back().Msg, MsgDomainNotFound);
  // Delete Gene Info on a domain of a gene deletes the gene and its domains.
  dialogs.PushReply(mrYes);
  ASSERT_TRUE(commands.DeleteGeneInfo(7));
  EXPECT_EQ(dialogs.Shown().back().Msg, "Are you sure you want to delete the gene named g");
  for (int32_t s : {6, 7, 8}) EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(s), nullptr) << s;
  EXPECT_EQ(RowNames(dialog), (std::vector<std::string>{"Gene-1", "/Domain-1"}));
  dialogs.PushReply(mrNo);
  EXPECT_FALSE(commands.DeleteDomainInfo(33));
  EXPECT_EQ(RowNames(dialog).size(), 2u);
  EXPECT_FALSE(commands.DeleteGeneInfo(20));
  EXPECT_EQ(dialogs.Shown().back().Msg, MsgGeneNotFound);
}

TEST(GeneDomainCommands, TheTranslatedViewStoresNucleotideSites) {
  // A coding gene over the first three codons; two codons outside it.
  auto data =
      MakeSeqData({{"a", "ATGAAACCCGGGTTT"}, {"b", "ATGAAACCAGGGTTT"}}, true, {{"G", 0, 8, true, 0, "G", true}}, true);
  data->ViewState().DispTranslated = true;
  ASSERT_TRUE(data->DoTranslation());
  ASSERT_TRUE(data->IsShowingTranslation());
  TGeneDomainDlgState dialog(*data);
  TGeneDomainCommands commands(dialog, [](TDomainInfo&) { return true; });
  EXPECT_EQ(commands.NucSiteOf(2), 6);
  EXPECT_EQ(commands.NucSiteOf(3), -1);
  // Amino-acid site 2 is nucleotide site 6: the new domain starts and ends there.
  ASSERT_TRUE(commands.AddDomainInfo(2));
  const TDomainInfo* added = data->GetDomainMarks()->GetDomainMark(6);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Name, "Domain-1");
  EXPECT_EQ(added->FromSite, 6);
  EXPECT_EQ(added->ToSite, 6);
  EXPECT_EQ(added->GeneName, "G");
}

TEST(GeneDomainCommands, SummaryLinesAndSingleSiteDomains) {
  TScopedRecordingDialogs dialogs;
  auto data =
      MakeSeqData({{"t1", "AAGT"}, {"t2", "ACGT"}, {"t3", "AAGT"}, {"t4", "ACGT"}}, true, {{"all", 0, 3, true, 0}});
  data->GetAllDomainInfo()->GetDomainInfo(0)->IsUsed = false;
  TGeneDomainDlgState dialog(*data);
  TGeneDomainCommands commands(dialog, nullptr);
  const std::vector<std::string> summary = commands.DomainInfoSummary();
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0],
            fmt::format("{} {:<20} {:>20} {}", "Domain: ", "all", "(1 - 4)", "inactive Coding; CodonStart = 1;"));
  data->GetAllDomainInfo()->GetDomainInfo(0)->IsUsed = true;
  ASSERT_EQ(data->ComputeAlleleFrequencies(false, true, 0.4, 0.6), 1);
  // Every site belongs to a domain: asked first; No changes nothing.
  dialogs.PushReply(mrNo);
  EXPECT_FALSE(commands.AddDomainsForGroupIdentityComparisonSites());
  EXPECT_EQ(dialogs.Shown().back().Caption, "Overwrite Existing Domain?");
  EXPECT_EQ(data->GetAllDomainInfo()->GetNoOfDomains(), 1);
  dialogs.PushReply(mrYes);
  ASSERT_TRUE(commands.AddDomainsForGroupIdentityComparisonSites());
  ASSERT_EQ(data->GetAllDomainInfo()->GetNoOfDomains(), 1);
  const TDomainInfo* single = data->GetAllDomainInfo()->GetDomainInfo(0);
  EXPECT_EQ(single->Name, "Domain-1");
  EXPECT_EQ(single->FromSite, 1);
  EXPECT_EQ(single->ToSite, 1);
  EXPECT_EQ(RowNames(dialog), (std::vector<std::string>{"Domain-1"}));
  EXPECT_EQ(data->GetDomainMarks()->GetDomainMark(0), nullptr);
}

}  // namespace
}  // namespace zova
