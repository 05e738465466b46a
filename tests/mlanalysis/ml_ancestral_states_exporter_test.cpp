// The likelihood ancestral-state exports: the state shown under each display
// option, the changes list (columns, changes, colours; read back by openpyxl
// and Python's csv), its text form, and the most probable sequences as FASTA
// against phangorn's marginal reconstruction of woodmouse.

#include "mlanalysis/ml_ancestral_states_exporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "common/errors.h"
#include "common/zova_switches.h"
#include "data/data_writers_test_support.h"
#include "likelihood/phangorn_nodes.h"
#include "mlanalysis/ml_analyzer_fixtures.h"
#include "platform/recording_dialogs.h"
#include "results/result_recorders.h"
#include "results/workbook_reader.h"
#include "table_writer/excel_write.h"

namespace zova {
namespace {

using nlohmann::json;

TAncStateRecArray Recs(std::initializer_list<std::pair<const char*, double>> States) {
  TAncStateRecArray r;
  for (const auto& [name, p] : States) r.push_back({name, p});
  return r;
}

TEST(MLAncestralExport, TheStateShownFollowsTheDisplayOption) {
  struct TCase {
    const char* Option;
    TAncStateRecArray Records;
    const char* State;
    double Prob;
  };
  const TAncStateRecArray ag = Recs({{"A", 0.6}, {"G", 0.35}, {"C", 0.04}, {"T", 0.01}});
  const TAncStateRecArray sure = Recs({{"T", 0.95}, {"A", 0.05}, {"C", 0}, {"G", 0}});
  const std::vector<TCase> cases = {
      {"Show All", ag, "AG", 0.6},  // every state of 0.05 or more, most probable first
      {"", ag, "AG", 0.6},
      {"  ", sure, "TA", 0.95},
      {"show most probable", ag, "A", 0.6},  // letter case does not matter
      {"Hide Ambiguous", ag, "", -1},
      {"Hide Ambiguous", sure, "T", 0.95},
  };
  for (const TCase& c : cases) {
    std::string state;
    double prob = 0;
    TMLAncestralStatesExporter::DisplayedState(c.Option, c.Records, state, prob);
    EXPECT_EQ(state, c.State) << c.Option;
    EXPECT_DOUBLE_EQ(prob, c.Prob) << c.Option;
  }
  std::string state;
  double prob = 0;
  try {
    TMLAncestralStatesExporter::DisplayedState("Show Some", ag, state, prob);
    FAIL() << "an unknown option was accepted";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "missing ancestral states option");
  }
}

// ((A,B)5,(C,D)6)7 in the tree control's numbering.
class TFourTaxaView : public IAncStatesTreeView {
 public:
  int32_t GetNoOfNodes() const override { return 7; }
  int32_t GetAncestorNodeNumber(int32_t Node) const override {
    static const int32_t parent[8] = {-1, 5, 5, 6, 6, 7, 7, -1};
    return parent[Node];
  }
  std::string GetOTUName(int32_t Node) const override {
    static const char* names[8] = {"", "A", "B?", "C", "D", "", "", ""};
    return names[Node];
  }
  int32_t GetMaxSiteIndex() const override { return 2; }
};

// Three sites; the records of analyzer nodes 0..6 (control nodes 1..7).
TAncStateSource ScriptedSource() {
  TAncStateSource s;
  s.NoOfSeqs = 4;
  s.NoOfSites = 3;
  s.RootNode = 6;
  s.NodeTitle = [](int32_t Node) { return Node < 4 ? std::string(1, "ABCD"[Node]) : "Node " + std::to_string(Node); };
  s.RecordsOfSite = [](int32_t Site, std::vector<TAncStateRecArray>& R, std::vector<uint8_t>& Answered) {
    const TAncStateRecArray a = Recs({{"A", 1}, {"C", 0}, {"G", 0}, {"T", 0}});
    R.assign(7, a);
    Answered.assign(7, 1);
    if (Site == 2) {
      R[4] = Recs({{"A", 0.5}, {"G", 0.5}, {"C", 0}, {"T", 0}});  // parent of A and B at exactly 0.5
      R[0] = Recs({{"G", 1}, {"A", 0}, {"C", 0}, {"T", 0}});      // A: A -> G, yellow
      R[5] = Recs({{"C", 0.9}, {"A", 0.1}, {"G", 0}, {"T", 0}});  // parent of C and D at exactly 0.9
      R[2] = Recs({{"T", 1}, {"A", 0}, {"C", 0}, {"G", 0}});      // C: C -> T, near white
      R[3] = Recs({{"A", 0.6}, {"G", 0.4}, {"C", 0}, {"T", 0}});  // D shows AG: C -> AG
    }
    if (Site == 3) {
      R[4] = Recs({{"A", 0.3}, {"C", 0.3}, {"G", 0.2}, {"T", 0.2}});      // below 0.5: red
      R[1] = Recs({{"C", 0.04}, {"A", 0.03}, {"G", 0.02}, {"T", 0.01}});  // B: nothing of 0.05, yet data: "?"
    }
  };
  return s;
}

TEST(MLAncestralExport, TheChangesListListsOnlySitesWithChangesColouredByTheParentsProbability) {
  TScopedRecordingDialogs dialogs;
  TFourTaxaView view;
  TMLAncestralStatesExporter exporter(ScriptedSource(), &view, "Show All");
  const std::vector<int32_t> positions = {11, 12, 14};
  test::TTempDir dir;
  const std::unique_ptr<TExcelWrite> book = exporter.BuildChangesList(positions);
  const std::string file = dir / "changes.xlsx";
  ASSERT_TRUE(book->SaveFile(file, ExportExelXML));
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const json sheet = test::ReadWithIndependentReader("xlsx", file)["sheets"][0];
  EXPECT_EQ(sheet["name"], "Changes List");
  auto cell = [&](int r, int c) -> json {
    const json* x = test::FindCell(sheet, r, c);
    return x ? *x : json();
  };
  EXPECT_EQ(cell(0, 0)["v"], "Probability of inference < 0.9 (90%)");
  EXPECT_EQ(cell(0, 0)["fill"], "E8FF1A");
  EXPECT_EQ(cell(1, 0)["fill"], "E6301A");
  EXPECT_EQ(cell(2, 1)["v"], "Taxa");
  // Columns: A, B?, C, D (their parents 5, 5, 6, 6); node 5 hangs from the root.
  const std::vector<std::string> headings = {"A", "B?", "C", "D"};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(cell(3, c + 1)["v"], headings[static_cast<size_t>(c)]);
    EXPECT_EQ(cell(3, c + 1)["rotation"], 90);
    EXPECT_EQ(cell(3, c + 1)["fill"], "FFD494");
    EXPECT_EQ(cell(4, c + 1)["v"], "\xE2\x86\x92");
    EXPECT_DOUBLE_EQ(cell(5, c + 1)["v"].get<double>(), c < 2 ? 5 : 6);
  }
  EXPECT_EQ(cell(6, 0)["v"], "Site");
  EXPECT_EQ(cell(6, 0)["fill"], "94BFFF");
  // Site 1 has no change: the rows are sites 2 and 3 (positions 12 and 14).
  EXPECT_DOUBLE_EQ(cell(7, 0)["v"].get<double>(), 12);
  EXPECT_EQ(cell(7, 1)["v"], "A \xE2\x86\x92 G");
  EXPECT_EQ(cell(7, 1)["fill"], "E8FF1A");  // parent at 0.5 exactly: yellow
  EXPECT_TRUE(cell(7, 2)["t"] == "blank" || cell(7, 2).is_null());
  EXPECT_EQ(cell(7, 3)["v"], "C \xE2\x86\x92 T");
  EXPECT_EQ(cell(7, 3)["fill"], "FAFAFA");  // parent at 0.9 exactly: near white
  EXPECT_EQ(cell(7, 4)["v"], "C \xE2\x86\x92 AG");
  EXPECT_DOUBLE_EQ(cell(8, 0)["v"].get<double>(), 14);
  EXPECT_EQ(cell(8, 2)["v"], "A \xE2\x86\x92 ?");
  EXPECT_EQ(cell(8, 2)["fill"], "E6301A");  // parent below 0.5: red
  EXPECT_TRUE(cell(9, 0).is_null() || cell(9, 0)["t"] == "blank");
  EXPECT_TRUE(cell(7, 0)["borders"].contains("right"));

  // The text form keeps every cell as it is: the arrow, and "?" as a state
  // and in a name (it is not turned into ">").
  test::TRecordingResultDisplay display;
  ASSERT_TRUE(exporter.ExportChangesList(EXtext, "", positions));
  ASSERT_EQ(display.TextPages.size(), 1u);
  EXPECT_EQ(display.TextPages[0].Title, "Changes List");
  const std::vector<std::string>& lines = display.TextPages[0].Lines;
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_NE(lines[3].find("B?"), std::string::npos);
  EXPECT_NE(lines[8].find("A \xE2\x86\x92 ?"), std::string::npos);
  EXPECT_EQ(lines[8].find('>'), std::string::npos);
  // Columns line up: the first is as wide as its widest cell (the 36
  // characters of the legend) plus 3.
  EXPECT_EQ(lines[7].find("A \xE2\x86\x92 G"), 39u);
  EXPECT_EQ(lines[3].substr(39, 5), "A    ");

  // Saved as CSV and read back by Python's csv.
  const std::string csv = dir / "changes.csv";
  ASSERT_TRUE(exporter.ExportChangesList(EXcsvSave, csv, positions));
  const json rows = test::ReadWithIndependentReader("csv", csv)["rows"];
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[8][0], "14");
  EXPECT_EQ(rows[8][2], "A \xE2\x86\x92 ?");
  // A displayed kind is saved and opened.
  test::TRecordingDocumentOpener opener;
  const std::string shown = dir / "shown.xlsx";
  ASSERT_TRUE(exporter.ExportChangesList(EXexcelXmlDisp, shown, positions));
  ASSERT_EQ(opener.Opened.size(), 1u);
  EXPECT_EQ(opener.Opened[0], shown);
  EXPECT_FALSE(exporter.ExportChangesList(EXfasta, dir / "x.fas", positions));
  for (const TRecordedDialog& d : dialogs.Shown()) ADD_FAILURE() << d.Msg;
}

TEST(MLAncestralExport, MostProbableSequencesEqualPhangornsMarginalStates) {
  auto a = test::WoodmouseAnalyzer();
  const test::TAlignment data = test::ReadFasta("woodmouse.fasta");
  const TStringList names(data.Names);
  a->SeqNames = &names;
  TMLAncestralStatesExporter exporter(*a, nullptr, "");
  const std::vector<std::string> fasta = exporter.ExportMostProbableToFasta();
  const int32_t n = a->GetNoOfSeqs();
  const int32_t sites = a->GetNoOfSites();
  // Two lines per node when the sequence is shorter than 80, else more:
  // collect each node's sequence by its title.
  std::map<std::string, std::string> seqOf;
  std::string title;
  for (const std::string& line : fasta) {
    if (!line.empty() && line[0] == '>')
      title = line.substr(1);
    else
      seqOf[title] += line;
  }
  ASSERT_EQ(static_cast<int32_t>(seqOf.size()), 2 * n - 2);  // every node but the root
  for (const auto& [t, s] : seqOf) EXPECT_EQ(static_cast<int32_t>(s.size()), sites) << t;
  EXPECT_EQ(seqOf.count(a->SeqNames->Get(0)), 1u);
  const std::string node = "Node_" + std::to_string(n + 2) + "_" + a->CoordsName(n + 1);
  EXPECT_EQ(seqOf.count(node), 1u) << node;

  int32_t matched = 0, checked = 0;
  for (const test::TPhangornAncRow& r : test::ReadPhangornAncestralStates(*a->MLTree, data.Names, matched)) {
    const int best = static_cast<int>(std::max_element(r.p, r.p + 4) - r.p);
    if (r.p[best] < 0.5) continue;
    const std::string t = "Node_" + std::to_string(r.Node + 1) + "_" + a->CoordsName(r.Node);
    ASSERT_EQ(seqOf.count(t), 1u) << t;
    EXPECT_EQ(seqOf[t][static_cast<size_t>(r.Site - 1)], "ACGT"[best]) << t << " site " << r.Site;
    ++checked;
  }
  EXPECT_GT(checked, 12 * 70);

  // Biopython reads the same sequences back from the written file.
  test::TTempDir dir;
  const std::string file = dir / "ancestors.fas";
  {
    std::ofstream out(file);
    for (const std::string& line : fasta) out << line << "\n";
  }
  ZOVA_SKIP_WITHOUT_READER("Bio");
  const json read = test::ReadExport("fasta", file);
  ASSERT_EQ(read["names"].size(), seqOf.size());
  for (size_t i = 0; i < read["names"].size(); ++i) {
    const std::string name = read["names"][i];
    ASSERT_EQ(seqOf.count(name), 1u) << name;
    EXPECT_EQ(read["seqs"][i], seqOf[name]) << name;
  }

  // The batch of one site equals the node-by-node queries.
  std::vector<TAncStateRecArray> all;
  std::vector<uint8_t> answered;
  TAncStateRecArray one(4);
  for (int32_t site : {1, 17, sites}) {
    a->GetAncStateProbsOfSite(site, all, answered);
    for (int32_t v = 0; v < 2 * n - 1; ++v) {
      const bool ok = a->GetAncStateProb(int64_t{v}, int64_t{site}, one);
      EXPECT_EQ(ok, answered[static_cast<size_t>(v)] != 0) << "node " << v << " site " << site;
      if (!ok) continue;  // the root: no states, and the single query leaves its records as they were
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(all[static_cast<size_t>(v)][static_cast<size_t>(k)].Name, one[static_cast<size_t>(k)].Name)
            << "node " << v << " site " << site;
        EXPECT_DOUBLE_EQ(all[static_cast<size_t>(v)][static_cast<size_t>(k)].Prob, one[static_cast<size_t>(k)].Prob);
      }
    }
  }

  // With a cut-off, a best state at or below it is written "?".
  AncestralStatesProbabilityCutoff.store(0.999999);
  const std::vector<std::string> cut = exporter.ExportMostProbableToFasta();
  AncestralStatesProbabilityCutoff.store(-1.0);
  std::string joined;
  for (const std::string& l : cut)
    if (l.empty() || l[0] != '>') joined += l;
  EXPECT_NE(joined.find('?'), std::string::npos);
}

TEST(MLAncestralExport, SequencesAreCutIntoLinesOfEightyWithTheRemainderAlwaysWritten) {
  for (int32_t sites : {80, 160, 81}) {
    TAncStateSource s = ScriptedSource();
    s.NoOfSites = sites;
    s.RecordsOfSite = [](int32_t, std::vector<TAncStateRecArray>& R, std::vector<uint8_t>& Answered) {
      R.assign(7, Recs({{"C", 0.9}, {"A", 0.1}, {"G", 0}, {"T", 0}}));
      Answered.assign(7, 1);
      Answered[2] = 0;  // taxon C has no answer: "-"
    };
    TMLAncestralStatesExporter exporter(s, nullptr, "");
    const std::vector<std::string> fasta = exporter.ExportMostProbableToFasta();
    const size_t perNode = static_cast<size_t>(sites / 80 + 2);
    ASSERT_EQ(fasta.size(), 6 * perNode) << sites;
    EXPECT_EQ(fasta[0], ">A");
    EXPECT_EQ(fasta[1], std::string(80, 'C'));
    EXPECT_EQ(fasta[perNode - 1], std::string(static_cast<size_t>(sites % 80), 'C'));
    EXPECT_EQ(fasta[2 * perNode + 1], std::string(80, '-'));
    EXPECT_EQ(fasta[4 * perNode], ">Node_4");
  }
}

}  // namespace
}  // namespace zova
