// The distance-matrix window over a real matrix before the distance
// launcher exists: "zova --demo-matrix FILE [--demo-groups GROUPS]" reads the
// FASTA alignment FILE, computes the p-distance of every pair of sequences
// with its analytical standard error (sites with a gap or missing base in
// either sequence left out of that pair), and opens the matrix window with
// its caption.
// GROUPS, when given, is a text file of "taxon=group" lines.
#include "app/matrix_demo.h"

#include <QTimer>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "app/zova_form.h"
#include "common/char_codes.h"
#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "distance/nuc_dist.h"
#include "formats/raw_fasta_loader.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform_qt/qt_text.h"
#include "results/caption_engine/legend_generator.h"
#include "results/ui/display_matrix_dlg.h"

namespace zova {

namespace {

constexpr char MatrixDemoSwitch[] = "--demo-matrix";
constexpr char GroupsDemoSwitch[] = "--demo-groups";

// taxon -> group from "taxon=group" lines; blank lines skipped.
TStringList ReadGroups(const std::string& FileName) {
  TStringList groups;
  if (FileName.empty()) return groups;
  std::ifstream in(FileName);
  if (!in) throw EZovaError("Cannot read the groups file " + FileName);
  std::string line;
  while (std::getline(in, line))
    if (!Trim(line).empty()) groups.Add(Trim(line));
  return groups;
}

}  // namespace

std::unique_ptr<TD_DisplayMatrix> PDistanceTable(const std::string& FileName, const TStringList& Groups) {
  TRawFastaLoader loader(FileName, '-', '.', '?');
  if (!loader.Parse()) throw EZovaError("Could not read " + FileName + ": " + loader.GetLogText());
  TSequenceList list;
  loader.GetSequences(list);
  const int32_t n = list.Count();
  if (n < 2) throw EZovaError("The file holds fewer than two sequences.");
  std::vector<std::vector<uint8_t>> codes(static_cast<size_t>(n));
  std::vector<const uint8_t*> rows;
  int32_t sites = INT32_MAX;
  for (int32_t i = 0; i < n; ++i) {
    for (char c : list[i]->GetSeqData()) codes[static_cast<size_t>(i)].push_back(NucToDistMap(c));
    sites = std::min(sites, static_cast<int32_t>(codes[static_cast<size_t>(i)].size()));
    rows.push_back(codes[static_cast<size_t>(i)].data());
  }

  TDistPack pack;
  for (TDistType t : {gdOneNuc, gdPairwise, gdPropDist, gdAnalyticalVar}) pack.AddType(t);
  TNucDist computer;
  TDistanceMatrix d = NewDistMatrix(n, true), v = NewDistMatrix(n, true);
  computer.SetDistPack(pack);
  computer.FSequences = rows;
  computer.FNoOfSeqs = n;
  computer.FNoOfSites = sites;
  computer.FRaiseOnInvalidDist = false;
  computer.FDistMat = &d;
  computer.FVarMat = &v;
  computer.ComputeDistances();

  auto m = std::make_unique<TD_DisplayMatrix>();
  m->FDisplayKind = gdPairwise;
  m->SetNoOfTaxa(n);
  std::set<std::string> distinct;
  for (int32_t i = 0; i < n; ++i) {
    m->SetTaxonName(i, list[i]->SeqName);
    const std::string group = Groups.Values(list[i]->SeqName);
    m->SetGpName(i, group);
    if (!group.empty()) distinct.insert(group);
  }
  m->SetNoOfGps(static_cast<int32_t>(distinct.size()));
  m->FNxNDist = TDistanceMatrix(n, false);
  m->FNxNStdErr = TDistanceMatrix(n, false);
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) {
      m->FNxNDist[i][j] = d[i][j];
      m->FNxNStdErr[i][j] = IsInvalidDist(d[i][j]) || v[i][j] < 0 ? InvalidDistValue : std::sqrt(v[i][j]);
    }
  m->FTitle = ExtractFileName(FileName);
  m->FValueLabel = "d";
  m->FStdErrLabel = "S.E.";
  m->FMethodName = "p-distance";
  m->SetDescription(TStringList{"Analysis[fsBold]", "  Scope = Pairs of taxa", "  Method = p-distance",
                                "  Variance Estimation Method = Analytical method",
                                "  Gaps/Missing Data Treatment = Pairwise deletion"});
  m->Initialize();

  // The caption, as the distance finaliser prepares it: the template of a
  // distance matrix with the options, the data and the analysis bound (the
  // window binds itself when the caption is asked for).
  TAnalysisInfo info;
  info.NoOfSeqs = n;
  info.NoOfSites = sites;
  info.MyDistPack = std::make_unique<TDistPack>(pack);
  TLegendGenerator& caption = m->LegendGenerator();
  if (caption.LoadTemplateFromFile("Distance_Matrix.htm")) {
    caption.BindData(info.MyDistPack.get());
    caption.BindData(m.get());
    caption.BindData(&info);
  }
  return m;
}

TDisplayMatrixDlg* RunMatrixDemo(const std::string& FileName, const std::string& GroupsFile) {
  try {
    std::unique_ptr<TD_DisplayMatrix> data = PDistanceTable(FileName, ReadGroups(GroupsFile));
    auto summary = std::make_unique<TStringList>(TStringList{"Data file = " + FileName, "Method = p-distance",
                                                             "No. of taxa = " + std::to_string(data->NoOfTaxa())});
    auto* window = new TDisplayMatrixDlg(ZovaForm);
    window->setWindowFlag(Qt::Window);
    window->setWindowTitle(
        ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Distance Explorer (" + ExtractFileName(FileName) + ")"));
    window->LinkVisualStatusClass(std::make_unique<TVS_DisplayMatrix>());
    window->LinkDataClass(std::move(data));
    window->SetAnalysisSummary(std::move(summary));
    window->show();
    return window;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Distance calculation failed - ") + UserErrorText(e));
  }
  return nullptr;
}

// Opens the window once the event loop runs when the command line holds
// "--demo-matrix FILE" (and maybe "--demo-groups GROUPS"); false otherwise.
bool StartMatrixDemo(int argc, char** argv) {
  std::string fileName, groups;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == MatrixDemoSwitch) fileName = argv[i + 1];
    if (std::string(argv[i]) == GroupsDemoSwitch) groups = argv[i + 1];
  }
  if (fileName.empty()) return false;
  QTimer::singleShot(0, [fileName, groups, Hold = TDataChangeHold()] { RunMatrixDemo(fileName, groups); });
  return true;
}

}  // namespace zova
