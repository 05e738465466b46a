// The parsimony ancestral-state exports: the text table against phangorn's
// MPR state sets, the FASTA with its notes (worked out by hand on a small
// tree), the workbook in blocks of 60 sites (read back by openpyxl) and the
// changes list.

#include "mlanalysis/parsimony_ancestral_states_exporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "common/char_codes.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_info_services.h"
#include "platform/recording_dialogs.h"
#include "results/result_recorders.h"
#include "results/workbook_reader.h"
#include "table_writer/excel_write.h"
#include "trees/anc_states_export_header.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using nlohmann::json;

// Parsimony maps of nucleotide sequences over a tree, as the Tree Explorer
// loads them.
struct TParsimSetup {
  // Builds the maps, tree data and node header in the order they depend on each other: the tree is
  // imported first, since both Info and Header read it. Seqs must hold at least one sequence, and
  // none may be shorter than the first, whose length is taken as the number of sites.
  TParsimSetup(const std::vector<std::string>& Names, const std::vector<std::string>& Seqs, const std::string& Newick) {
    TStringList names(Names);
    EXPECT_TRUE(Trees.ImportFromNewick(Newick, &names)) << Trees.ErrorMsg;
    std::vector<const uint8_t*> ptrs;
    for (const std::string& s : Seqs) {
      auto& row = Rows.emplace_back();
      for (char c : s) row.push_back(NucToParsimMap(c));
    }
    // The pointers are taken only once the rows are complete, because push_back can move a row's
    // buffer while it grows.
    for (const auto& r : Rows) ptrs.push_back(r.data());
    Maps = TParsimMapRows::FromBytes(ptrs, static_cast<int32_t>(Seqs.front().size()));
    Info.SetNucData(true);
    Info.NoOfSites = static_cast<int32_t>(Seqs.front().size());
    Info.SetSeqs(Maps);
    Info.SetTreeData(*Trees.Items(0));
    // The header as the tree control fills it: control number k + 1 for node k.
    const int32_t n = static_cast<int32_t>(Names.size());
    // A rooted binary tree of n leaves has n - 1 inner nodes, 2n - 1 in all: 7 for four names. The
    // leaves come first, so k < n tells a leaf.
    Header = TAncStatesExportHeader(2 * n - 1);
    for (int32_t k = 0; k < 2 * n - 1; ++k) {
      TAncStatesExportHeaderElement& e = Header.Items(k);
      e.NodeId = k + 1;
      if (k < n) {
        e.Child1 = e.Child2 = "-";
        e.NodeLabel = Names[static_cast<size_t>(k)];
      } else {
        // Inner nodes are fetched by their own index from 0, while des1 and des2 number leaves and
        // inner nodes together from 0. With four leaves the root is k = 6, fetched as node 2, and
        // its descendants 4 and 5 are written as 5 and 6.
        const TNodeData d = Trees.Items(0)->GetNode(k - n);
        e.Child1 = std::to_string(d.des1 + 1);
        e.Child2 = std::to_string(d.des2 + 1);
        // The dash keeps the label column filled, so a row of the text table splits into the same
        // number of cells for leaves and inner nodes.
        e.NodeLabel = "-";
      }
    }
  }
  TTreeList Trees;
  std::vector<std::vector<uint8_t>> Rows;
  TParsimMapRows Maps;
  TComputeParsimInfo Info;
  TAncStatesExportHeader Header;
};

// ((Homo sapiens, t1)5, (t2, t3)6)7 in control numbers; five sites, the
// fourth all gaps, alignment positions 5, 6, 7, 9, 10. Sets are written
// in the order A T C G.
//   site 1: A A G G  root AG     site 3: C C T T  root TC
//   site 5: A G A A  t1 changes A -> G below (Homo sapiens, t1)
const std::vector<std::string> SmallNames = {"Homo sapiens", "t1", "t2", "t3"};
const std::vector<std::string> SmallSeqs = {"AAC-A", "AAC-G", "GAT-A", "GAT-A"};
// The underscore stands for the blank in "Homo sapiens", so the leaf is matched to its name in
// SmallNames.
const std::string SmallTree = "((Homo_sapiens,t1),(t2,t3));";
// Position 8 is left out, so sites and positions do not differ by one fixed amount: site 3 is
// position 7, but site 4 is position 9.
const std::vector<int32_t> SmallPositions = {5, 6, 7, 9, 10};

// Runs the same tree with and without recoding. Only the root is ambiguous, at sites 1 and 3, so
// the two cases differ in its sequence and in the notes alone.
TEST(ParsimonyAncestralExport, FastaKeepsOneStateWithANoteAndEverySiteInLine) {
  TScopedRecordingDialogs dialogs;
  struct TCase {
    bool Iupac;
    std::string Root;
    std::vector<std::string> Notes;
  };
  const std::string explain1 =
      "Note: indices are given for site positions before and after subsetting, e.g. \"1 (5)\" indicates ";
  const std::string explain2 =
      "      position 1 after data subsetting with 5 being the original position in the full sequence alignment.";
  // Without recoding the first state of the set is kept, in the order A T C G: A of AG and T of
  // TC. With recoding the same two sets become R and Y, and the notes say so instead.
  const std::vector<TCase> cases = {
      {false,
       "AAT-A",
       {explain1, explain2, "",
        "equally parsimonious states   (AG) found. A was kept and G discarded for node 7 at site 1 (5)",
        "equally parsimonious states   (TC) found. T was kept and C discarded for node 7 at site 3 (7)"}},
      {true,
       "RAY-A",
       {explain1, explain2, "", "ambiguous bases were recoded from     AG to R for node 7 at site 1 (5)",
        "ambiguous bases were recoded from     TC to Y for node 7 at site 3 (7)"}},
  };
  for (const TCase& c : cases) {
    TParsimSetup s(SmallNames, SmallSeqs, SmallTree);
    // The numbers are the leaves and the nodes in all, n and 2n - 1.
    TParsimonyAncestralStatesExporter exporter(s.Info, s.Header, 4, 7, c.Iupac);
    std::vector<std::string> notes;
    const std::vector<std::string> fasta = exporter.FastaLines(SmallPositions, notes);
    // Node 5 has A and G below it at site 5, but A on the other side of the root settles it as A,
    // so it needs no note. The gap at site 4 stays in each sequence, which keeps them all five
    // characters long.
    const std::vector<std::string> want = {">Homo_sapiens", "AAC-A", ">t1",         "AAC-G",       ">t2",
                                           "GAT-A",         ">t3",   "GAT-A",       ">5. (1 . 2)", "AAC-A",
                                           ">6. (3 . 4)",   "GAT-A", ">7. (5 . 6)", c.Root};
    EXPECT_EQ(fasta, want) << c.Iupac;
    EXPECT_EQ(notes, c.Notes) << c.Iupac;
  }
  // Without subsetting no explanation is put first.
  TParsimSetup s(SmallNames, SmallSeqs, SmallTree);
  TParsimonyAncestralStatesExporter exporter(s.Info, s.Header, 4, 7, false);
  std::vector<std::string> notes;
  // Each position equals its site number here, so the notes also drop the position in brackets.
  exporter.FastaLines({1, 2, 3, 4, 5}, notes);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], "equally parsimonious states   (AG) found. A was kept and G discarded for node 7 at site 1");

  // Saved: the notes go beside the FASTA file as a .log file.
  test::TTempDir dir;
  ASSERT_TRUE(exporter.ExportStates(EXFastaSave, dir / "anc.fas", SmallPositions));
  std::ifstream log(dir / "anc.log");
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(first, explain1);
  // Shown: two editor pages.
  test::TRecordingResultDisplay display;
  ASSERT_TRUE(exporter.ExportStates(EXfasta, "", SmallPositions));
  ASSERT_EQ(display.TextPages.size(), 2u);
  EXPECT_EQ(display.TextPages[0].Title, "Ancestral States.fas");
  EXPECT_EQ(display.TextPages[1].Title, "Ancestral States Info.txt");
  try {
    exporter.ExportStates(EXnone, "", SmallPositions);
    ADD_FAILURE() << "EXnone accepted";
  } catch (const std::exception& e) {
    // Compared as text, since what() returns a pointer and EXPECT_EQ would compare addresses.
    EXPECT_STREQ(e.what(), "Invalid export type for ancestral states");
  }
  // This kind is refused by the return value, without the exception that EXnone raises.
  EXPECT_FALSE(exporter.ExportStates(EXzova, "", SmallPositions));
}

// Compares sets by clade instead of by node number, so the reference may number its nodes in its
// own way. The first line of mpr_sets.txt is the tree, and each later line holds a clade, a site
// and its set.
TEST(ParsimonyAncestralExport, TheTextTableHoldsPhangornsMprSetsAtEveryNode) {
  const std::string dir = std::string(ZOVA_TEST_DATA_DIR) + "/parsimony/";
  std::vector<std::string> names, seqs;
  {
    std::ifstream f(dir + "mpr_small.fasta");
    std::string line;
    while (std::getline(f, line)) {
      if (line.empty()) continue;
      if (line[0] == '>') {
        names.push_back(line.substr(1));
        seqs.emplace_back();
      } else {
        // A sequence may run over several lines. A name line must come before it, or there is no
        // string to append to.
        seqs.back() += line;
      }
    }
  }
  std::ifstream sets(dir + "mpr_sets.txt");
  std::string newick;
  std::getline(sets, newick);
  TParsimSetup s(names, seqs, newick);
  const int32_t n = static_cast<int32_t>(names.size());
  TParsimonyAncestralStatesExporter exporter(s.Info, s.Header, n, 2 * n - 1, false);
  exporter.DataFileName = "/some/folder/mpr_small.fasta";
  std::vector<int32_t> positions(seqs[0].size());
  for (size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<int32_t>(i) + 1;
  const std::vector<std::string> table = exporter.TextTable(positions);
  ASSERT_EQ(table.size(), static_cast<size_t>(6 + 2 * n - 1 + 1));
  EXPECT_EQ(table[0], "Ancestral States For All Sites");
  EXPECT_EQ(table[1], "Filename: mpr_small.fasta");
  EXPECT_EQ(table[2], "No of Taxa: " + std::to_string(n));
  EXPECT_EQ(table[3], "No of Sites: " + std::to_string(seqs[0].size()));
  EXPECT_EQ(table[5].rfind("Index    Label", 0), 0u);

  // Each node's row: its id, label, descendants, then one set per site.
  std::map<std::string, std::vector<std::string>> rowOfClade;
  std::vector<std::vector<std::string>> tips(static_cast<size_t>(2 * n - 1));
  for (int32_t k = 0; k < 2 * n - 1; ++k) {
    std::istringstream in(table[static_cast<size_t>(6 + k)]);
    std::vector<std::string> cells;
    std::string cell;
    while (in >> cell) cells.push_back(cell);
    // Index, label and two descendants come before the sites. The split is at blanks, so a leaf
    // name with a blank in it would give a cell too many and fail here.
    ASSERT_EQ(cells.size(), 4 + seqs[0].size()) << k;
    EXPECT_EQ(cells[0], std::to_string(k + 1));
    if (k < n) {
      tips[static_cast<size_t>(k)] = {names[static_cast<size_t>(k)]};
    } else {
      const TNodeData d = s.Trees.Items(0)->GetNode(k - n);
      // The descendants' lists must already be filled, so this relies on each node having a higher
      // number than its descendants.
      tips[static_cast<size_t>(k)] = tips[static_cast<size_t>(d.des1)];
      const auto& b = tips[static_cast<size_t>(d.des2)];
      tips[static_cast<size_t>(k)].insert(tips[static_cast<size_t>(k)].end(), b.begin(), b.end());
    }
    std::vector<std::string> sorted = tips[static_cast<size_t>(k)];
    std::sort(sorted.begin(), sorted.end());
    std::string key;
    // Sorted names joined by commas give one key per clade whatever the order of its branches: t3
    // and t1 become "t1,t3". The clades in the reference file must be written in the same sorted
    // form.
    for (const std::string& t : sorted) key += (key.empty() ? "" : ",") + t;
    rowOfClade[key] = std::vector<std::string>(cells.begin() + 4, cells.end());
  }
  std::string line;
  int32_t checked = 0;
  while (std::getline(sets, line)) {
    std::istringstream in(line);
    std::string clade, set;
    int32_t site = 0;
    in >> clade >> site >> set;
    // Checked before the lookup below, where operator[] would add an empty row for an unknown
    // clade and the site index would then run past its end.
    ASSERT_TRUE(rowOfClade.count(clade)) << clade;
    std::string ours = rowOfClade[clade][static_cast<size_t>(site)];
    // The table writes sets in the order A T C G and the reference alphabetically, so TC has to
    // become CT before the two are compared. The site numbers of the reference count from 0.
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, set) << clade << " site " << site;
    ++checked;
  }
  // Keeps a reference file cut short from passing with little or nothing compared.
  EXPECT_GT(checked, 1000);
}

TEST(ParsimonyAncestralExport, TheWorkbookComesInBlocksOfSixtySites) {
  TScopedRecordingDialogs dialogs;
  // One site more than a block holds. The first 60 sites split A A G G and leave AG at the root;
  // the last is A A A G, which settles on A.
  const std::vector<std::string> seqs = {std::string(61, 'A'), std::string(61, 'A'), std::string(60, 'G') + "A",
                                         std::string(61, 'G')};
  TParsimSetup s(SmallNames, seqs, SmallTree);
  TParsimonyAncestralStatesExporter exporter(s.Info, s.Header, 4, 7, false);
  std::vector<int32_t> positions(61);
  // Odd numbers from 1 to 121, so a heading that showed the site number instead of the position
  // would be noticed.
  for (int32_t i = 0; i < 61; ++i) positions[static_cast<size_t>(i)] = 2 * i + 1;
  test::TTempDir dir;
  test::TRecordingDocumentOpener opener;
  const std::string file = dir / "states.xlsx";
  ASSERT_TRUE(exporter.ExportStates(EXexcelXmlSave, file, positions));
  EXPECT_TRUE(opener.Opened.empty());
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json sheet = test::ReadWithIndependentReader("xlsx", file)["sheets"][0];
  EXPECT_EQ(sheet["name"], "Ancestral States");
  // Rows and columns count from 0. A cell that is absent comes back as null, so a check on its
  // value fails without a crash and is_null can test that nothing was written.
  auto cell = [&](int r, int c) -> json {
    const json* x = test::FindCell(sheet, r, c);
    return x ? *x : json();
  };
  EXPECT_EQ(cell(0, 0)["v"], "Inferred Ancestral States");
  EXPECT_TRUE(cell(0, 0)["bold"]);
  EXPECT_EQ(cell(1, 4)["v"], "Site No.");
  // Row 1, columns 4 to 63: the title spans the 60 site columns, after the four that describe the
  // node.
  EXPECT_TRUE(std::find(sheet["merges"].begin(), sheet["merges"].end(), json::array({1, 4, 1, 63})) !=
              sheet["merges"].end())
      << sheet["merges"];
  // Block one: sites 1 to 60 (positions 1, 3, ..., 119), seven node rows.
  EXPECT_EQ(cell(2, 0)["v"], "Index");
  EXPECT_EQ(cell(2, 3)["v"], "Des 2");
  EXPECT_DOUBLE_EQ(cell(2, 4)["v"].get<double>(), 1);
  // Column 63 is site 60, with position 2 * 59 + 1 = 119.
  EXPECT_DOUBLE_EQ(cell(2, 63)["v"].get<double>(), 119);
  EXPECT_EQ(cell(2, 63)["fill"], "99FFFF");
  EXPECT_TRUE(cell(2, 64).is_null());
  // Node k stands in row k + 2 of this block, so the root is in row 9. The name keeps its blank
  // here, unlike in the FASTA.
  EXPECT_EQ(cell(3, 1)["v"], "Homo sapiens");
  EXPECT_EQ(cell(3, 2)["v"], "-");
  EXPECT_DOUBLE_EQ(cell(9, 2)["v"].get<double>(), 5);  // the root's first descendant as a number
  // The whole set is written even without recoding, where the FASTA would keep A alone.
  EXPECT_EQ(cell(9, 4)["v"], "AG");
  EXPECT_EQ(cell(9, 4)["halign"], "center");
  EXPECT_TRUE(cell(5, 3)["borders"].contains("right"));
  // Block two: the last site alone.
  EXPECT_EQ(cell(11, 0)["v"], "Index");
  EXPECT_DOUBLE_EQ(cell(11, 4)["v"].get<double>(), 121);
  EXPECT_TRUE(cell(11, 5).is_null());
  EXPECT_EQ(cell(14, 4)["v"], "A");
  EXPECT_EQ(cell(18, 4)["v"], "A");  // the root: A below it on both sides at the last site

  // A displayed kind is opened; a file that cannot be written is reported.
  ASSERT_TRUE(exporter.ExportStates(EXodsDisp, dir / "shown.ods", positions));
  EXPECT_EQ(opener.Opened, std::vector<std::string>{dir / "shown.ods"});
  EXPECT_FALSE(exporter.ExportStates(EXexcelSave, "/no/such/folder/states.xlsx", positions));
}

// Uses the constructor that also takes the tree list and the tree, which the changes list needs.
TEST(ParsimonyAncestralExport, TheChangesListShowsBranchesBelowTheRootChildrenAndReportsFailures) {
  TScopedRecordingDialogs dialogs;
  TParsimSetup s(SmallNames, SmallSeqs, SmallTree);
  TParsimonyAncestralStatesExporter exporter(s.Header, s.Info, s.Trees, *s.Trees.Items(0), 4, 7, false);
  const std::unique_ptr<TExcelWrite> book = exporter.ChangesListWorkbook(SmallPositions);
  const TWorksheet& sheet = *book->Workbook().GetWorksheetByIndex(0);
  EXPECT_EQ(sheet.Name(), "Ancestral States");
  EXPECT_EQ(sheet.GetCellText(2, 0), " ");
  // The four leaves, below nodes 5 and 6.
  EXPECT_EQ(sheet.GetCellText(3, 1), "Homo sapiens");
  EXPECT_EQ(sheet.GetCellText(3, 4), "t3");
  // There is no fifth column: the branches to nodes 5 and 6 start at the root and are not listed.
  // Sites 1 and 3 change only on those branches, so they get no row either.
  EXPECT_EQ(sheet.GetCellText(3, 5), "");
  // One site changes: the fifth, position 10, in t1's column.
  const TWorksheetCell* site = sheet.FindCell(7, 0);
  ASSERT_NE(site, nullptr);
  ASSERT_EQ(site->Content, TCellContent::ccNumber);
  EXPECT_DOUBLE_EQ(site->Number, 10);
  // The bytes are the UTF-8 form of a right arrow. Node 5 has A at this site and t1 has G, while
  // Homo sapiens keeps A and its column stays empty.
  EXPECT_EQ(sheet.GetCellText(7, 2), "A \xE2\x86\x92 G");
  const TWorksheetCell* next = sheet.FindCell(8, 2);
  EXPECT_TRUE(!next || next->Content == TCellContent::ccEmpty);
  EXPECT_EQ(sheet.GetCellText(7, 1), "");

  test::TTempDir dir;
  test::TRecordingDocumentOpener opener;
  ASSERT_TRUE(exporter.ExportChangesList(EXcsvDisp, dir / "changes.csv", SmallPositions));
  EXPECT_EQ(opener.Opened, std::vector<std::string>{dir / "changes.csv"});
  EXPECT_FALSE(exporter.ExportChangesList(EXexcelSave, "/no/such/folder/changes.xlsx", SmallPositions));
  // The failed write above is told by the return value alone. With nothing shown so far, the one
  // message counted below must come from the exporter without a tree.
  EXPECT_TRUE(dialogs.Shown().empty());
  // An exporter made for the all-sites exports has no tree to list.
  TParsimonyAncestralStatesExporter noTree(s.Info, s.Header, 4, 7, false);
  EXPECT_FALSE(noTree.ExportChangesList(EXtext, "", SmallPositions));
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg.rfind("Oh no! An error has occurred: ", 0), 0u);

  // The order of the letters does not matter: GA gives R just as AG does.
  EXPECT_EQ(TParsimonyAncestralStatesExporter::IupacRecode("GA"), "R");
  EXPECT_EQ(TParsimonyAncestralStatesExporter::IupacRecode("CGT"), "B");
  EXPECT_EQ(TParsimonyAncestralStatesExporter::IupacRecode("ATG"), "D");
  EXPECT_EQ(TParsimonyAncestralStatesExporter::IupacRecode("ATC"), "H");
  EXPECT_EQ(TParsimonyAncestralStatesExporter::IupacRecode("ACG"), "V");
  // The full set comes back unchanged and is not turned into N.
  EXPECT_EQ(TParsimonyAncestralStatesExporter::IupacRecode("ATCG"), "ATCG");
}

}  // namespace
}  // namespace zova
