/*
 * Infers clones from tumour samples by alternating between parsimony trees and non-negative
 * regression. Run turns the samples into distinct sequences, builds a tree whose node genotypes
 * become the candidates, and then repeats decomposition passes that add clusters, prune weak
 * candidates and rebuild the tree. The candidates, the current tree and the sequences it was built
 * on are shared between these steps, and the column order of the regression weights must match the
 * candidate order at the time they are used. Genotypes and frequencies reach the solver through
 * files in the run folder, so a file has to be written before the solve that reads it. A last
 * regression on the taxa of the final tree gives the clone frequencies.
 */
#include "tumour/tumivar_inference.h"

#include <algorithm>
#include <boost/math/distributions/students_t.hpp>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <numeric>

#include <fmt/format.h>

#include "common/char_codes.h"
#include "common/errors.h"
#include "parsimony/compute_parsim_info.h"
#include "platform/replace_file.h"
#include "parsimony/parsim_info_services.h"
#include "parsimony/parsim_data.h"
#include "common/string_list.h"
#include "trees/outgroup_rooting.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "tumour/nnls.h"
#include "tumour/tumivar_alignment.h"
#include "tumour/tumor_sample_profile.h"

namespace zova {

namespace {

// Frequencies, variances and means at or below this count as zero, so rounding noise is not taken
// for signal or used as a divisor.
constexpr double Tolerance = 1e-12;
// A genotype with a smaller weight in a tumour forms no cluster there and adds nothing to the
// expected frequencies.
constexpr double ExpectedWeightCutoff = 0.02;

std::string NoCommonSitesMessage() {
  return "No common sites found.  If you selected the complete deletion option then you might achieve better "
         "results using the pairwise deletion option, as complete deletion removes all sites containing a gap in any "
         "part of the alignment. If you selected the pairwise deletion option then ZOVA was unable to calculate the "
         "distance between one and several of the sequence pairs in the alignment. To identify such pairs compute a "
         "pairwise distance matrix using the p-distance method and look for the word \"n/c\" in place of the "
         "pairwise distance value.";
}

// Upper tail of Student's t with Df degrees of freedom.
double StudentUpperTail(double T, double Df) {
  // Df must be above 0; the callers see to it by answering early for fewer than two values. The
  // complement gives the upper tail directly, which keeps precision where 1 - cdf would round to
  // 0.
  const boost::math::students_t dist(Df);
  return boost::math::cdf(boost::math::complement(dist, T));
}

// The solver reads these files back: one cut short by a full disk would be
// solved as if whole, so every write is checked after it reached the file.
void WriteLines(const std::string& FileName, const std::vector<std::string>& Lines, bool Append = false) {
  std::string text;
  for (const auto& line : Lines) text += line + '\n';
  std::string error;
  if (!Append) {
    if (!ReplaceFileText(FileName, text, error)) throw EFileError(error);
    return;
  }
  std::ofstream out(FileName, std::ios::binary | std::ios::app);
  if (!out) throw EFileError("Cannot open file \"" + FileName + "\" to add to it");
  // Cleared so that the message below cannot report an error left over from an earlier call.
  errno = 0;
  out << text;
  // Closing flushes the buffer, so the check has to come after it to catch text that never reached
  // the file.
  out.close();
  if (out.fail()) throw EFileError("Cannot save \"" + FileName + "\": " + WriteFailureText(errno));
}

}  // namespace

// These are defined here because the unique_ptr member needs the complete TTreeData to destroy it,
// and the header only declares that class.
TTumivarTree::TTumivarTree() = default;
TTumivarTree::~TTumivarTree() = default;
TTumivarTree::TTumivarTree(TTumivarTree&&) noexcept = default;
TTumivarTree& TTumivarTree::operator=(TTumivarTree&&) noexcept = default;

std::unique_ptr<TTreeList> CloneTreeList(const TTumivarTree& Tree) {
  auto list = std::make_unique<TTreeList>();
  // The list owns its tree, so it gets a copy and the caller's tree stays unrooted and usable.
  auto copy = std::make_unique<TTreeData>(Tree.Tree->NoOfOTUs(), false, false, false);
  copy->Assign(*Tree.Tree);
  list->Add(std::move(copy));
  TStringList names;
  // Undoes the renaming done in BuildTreeAndCandidates; the outgroup search below looks for
  // "Normal".
  for (const auto& n : Tree.Names) names.Add(n == "hg19" ? "Normal" : n);
  list->SetOTUNames(names);
  // The search roots its tree anywhere; clones descend from the normal sample.
  for (int32_t i = 0; i < names.Count(); ++i)
    if (names[i] == "Normal") list->SetOutgroupMember(i, true);
  RootTreeDataOnOutgroup(*list->Items(0));
  list->SetIsRooted(true);
  return list;
}

void CheckTumivarData(const std::vector<std::string>& Seqs) {
  const size_t sites = Seqs.empty() ? 0 : Seqs[0].size();
  if (sites == 0) throw EZovaError(NoCommonSitesMessage(), HC_NoCommonSites);
  // The normal row counts towards the four. Run merges duplicates first, so the normal sample and
  // three samples that differ from it and from one another are enough.
  if (Seqs.size() < 4) throw EZovaError("At least four samples are needed for the Tumivar analysis", HC_NotEnoughTaxa);
  // An SNV site is informative when at least two samples carry the variant
  // and at least two do not.
  bool informative = false;
  // Sequences must be at least as long as the first one, which sets the number of sites. The loop
  // ends at the first informative site.
  for (size_t s = 0; s < sites && !informative; ++s) {
    size_t variant = 0;
    for (const auto& seq : Seqs) variant += seq[s] == 'T' || seq[s] == 't';
    // With five sequences, a column A, T, T, A, A has 2 variants and 3 others and is informative;
    // A, T, A, A, A has a single variant and is not.
    informative = variant >= 2 && Seqs.size() - variant >= 2;
  }
  if (!informative) throw EZovaError("There are no parsimony informative sites", HC_NoCommonSites);
}

TTumivarTree BuildTumivarMPTree(const std::vector<std::string>& Names, const std::vector<std::string>& Seqs,
                                const TTumivarSearchSettings& Search, const TCheckCancelFunc& CheckCancel) {
  TMPTree engine(Seqs, 8);
  engine.SearchMethod = Search.Method;
  engine.SearchLevel = Search.SearchLevel;
  engine.SetNoOfInitTrees(Search.NoOfInitTrees);
  engine.SetMaxNoOfTrees(Search.MaxNoOfTrees);
  engine.RandomAddition = Search.NoOfInitTrees > 1;
  engine.SetSeed(Search.Seed);
  engine.CheckCancelFunc = CheckCancel;
  engine.MakeInitialTree();
  // An unfinished search leaves no usable result, so it ends the run as a cancellation and the
  // tree is never read.
  if (!engine.SearchMPTree()) throw EAbort();
  TTumivarTree result;
  result.Tree = std::make_unique<TTreeData>(static_cast<int32_t>(Seqs.size()), false, false, false);
  // The search may hold several trees; the one at index 0 is taken.
  engine.GetTreeData(*result.Tree, 0);
  result.Length = engine.GetTreeLength();
  result.Tree->SetValue(result.Length);
  // Names[i] belongs to Seqs[i], and both follow the taxon order of the tree; later steps index
  // them together.
  result.Names = Names;
  return result;
}

std::vector<std::vector<std::string>> AncestralStateSets(const TTumivarTree& Tree,
                                                         const std::vector<std::string>& Seqs) {
  const auto sites = static_cast<int32_t>(Seqs.empty() ? 0 : Seqs[0].size());
  const TParsimTextMaps maps(Seqs, false);
  TComputeParsimInfo info;
  info.SetNucData(true);
  info.SetSeqs(maps.Rows());
  info.NoOfSites = sites;
  info.SetTreeData(*Tree.Tree);
  // A rooted binary tree with n taxa has n - 1 internal nodes, so four sequences give 7 entries: 0
  // to 3 for the taxa and 4 to 6 for the internal nodes.
  const size_t nodes = 2 * Seqs.size() - 1;
  std::vector<std::vector<std::string>> sets(nodes, std::vector<std::string>(static_cast<size_t>(sites)));
  std::vector<int32_t> states;
  for (int32_t s = 0; s < sites; ++s) {
    info.ComputeSiteMPAncStates(s, states);
    for (size_t k = 0; k < nodes; ++k) {
      const int32_t set = states[k] & 0xF;
      // A state without any of the four low bits leaves the string empty, which AncestralGenotypes
      // later turns into "?".
      if (set != 0) sets[k][static_cast<size_t>(s)] = ParsimMapToNucStr(set);
    }
  }
  return sets;
}

// Reduces each state set to one letter: "AT" gives A, "T" gives T and an empty set gives "?".
// Ambiguous sites therefore do not add variants to a candidate.
std::vector<std::string> AncestralGenotypes(const TTumivarTree& Tree, const std::vector<std::string>& Seqs) {
  const auto sets = AncestralStateSets(Tree, Seqs);
  std::vector<std::string> genotypes;
  for (const auto& node : sets) {
    std::string g;
    // Letters come in the order A, T, C, G: A wins a tie with T.
    for (const auto& set : node) g += set.empty() ? '?' : set[0];
    genotypes.push_back(std::move(g));
  }
  return genotypes;
}

std::vector<double> GenotypeMatrix(const std::vector<std::string>& Genotypes, int32_t NoOfSites) {
  // Site j of genotype c lies at c * NoOfSites + j. Genotypes "ATA" and "TTA" over 3 sites give 0,
  // 0.5, 0, 0.5, 0.5, 0. A genotype that is too short leaves zeros, and surplus letters are
  // ignored.
  std::vector<double> a(Genotypes.size() * static_cast<size_t>(NoOfSites), 0.0);
  for (size_t c = 0; c < Genotypes.size(); ++c)
    for (int32_t j = 0; j < NoOfSites && j < static_cast<int32_t>(Genotypes[c].size()); ++j)
      if (Genotypes[c][static_cast<size_t>(j)] == 'T') a[c * static_cast<size_t>(NoOfSites) + j] = 0.5;
  return a;
}

void TestClu(double& P1, double& P2, const std::vector<double>& A, const std::vector<double>& B, double MeanA,
             double MeanB) {
  // Of X just the count matters; the spread comes from the mean alone. With MeanA 0.5, MeanB 0.3
  // and four values in A, se is sqrt(0.25 / 4) = 0.25 and t is 0.8 with 3 degrees of freedom.
  const auto one = [&](const std::vector<double>& X, double Mean) {
    const double variance = (1.0 - Mean) * Mean;
    if (X.size() < 2 || variance <= Tolerance) return 0.0;
    const double se = std::sqrt(variance / static_cast<double>(X.size()));
    return StudentUpperTail(std::fabs(MeanA - MeanB) / se, static_cast<double>(X.size() - 1));
  };
  P1 = one(A, MeanA);
  P2 = one(B, MeanB);
}

double CloneWeightPValue(const std::vector<double>& Weights) {
  const auto n = static_cast<double>(Weights.size());
  if (Weights.size() < 2) return 1.0;
  const double mean = std::accumulate(Weights.begin(), Weights.end(), 0.0) / n;
  if (mean <= Tolerance) return 1.0;
  double ss = 0.0;
  for (double w : Weights) ss += (w - mean) * (w - mean);
  // Weights 0.2 and 0.4 have mean 0.3 and ss 0.02, so t is 3 with 1 degree of freedom and the
  // result is about 0.10. Two tumours thus need very similar weights to get below 0.05.
  const double sd = std::sqrt(ss / (n - 1.0));
  // Equal positive weights have no spread; answering here avoids dividing by zero.
  if (sd <= Tolerance) return 0.0;
  return StudentUpperTail(mean / (sd / std::sqrt(n)), n - 1.0);
}

// ---- TTumivarInference ----

TTumivarInference::TTumivarInference(const TTumorSampleProfileList& Profiles, const TTumivarOptions& Options,
                                     const TTumivarSearchSettings& Search, std::string RunFolder)
    : FProfiles(Profiles), FOptions(Options), FSearch(Search), FRunFolder(std::move(RunFolder)) {
  // File names are appended directly to the folder, so it must end in a slash. An empty folder
  // stays empty and the names are then relative to the working directory.
  if (!FRunFolder.empty() && FRunFolder.back() != '/') FRunFolder += '/';
  FNoOfTumors = Profiles.GetCount();
  FNoOfSNVs = FNoOfTumors > 0 ? Profiles.GetNumReadCounts() : 0;
  for (int32_t t = 0; t < FNoOfTumors; ++t) {
    std::vector<double> obs(static_cast<size_t>(FNoOfSNVs));
    // Frequencies are read once here, but tumour names are still fetched through the FProfiles
    // reference later, so the profile list must outlive this object.
    for (int32_t j = 0; j < FNoOfSNVs; ++j) obs[static_cast<size_t>(j)] = Profiles.GetTumorSampleProfile(t).GetAltFrequency(j);
    FObserved.push_back(std::move(obs));
  }
}

// Without a callback the run cannot be cancelled.
bool TTumivarInference::Cancelled(int32_t Percent) { return CheckCancel && CheckCancel(Percent, ""); }

// Solves from the files rather than from memory, so both must already hold the current data with
// exactly these dimensions. The result has one weight per genotype column.
std::vector<double> TTumivarInference::SolveFiles(const std::string& GenotypeFile, const std::string& FrequencyFile,
                                                  int32_t Rows, int32_t Cols) {
  Log.push_back(fmt::format("zova-nnls {} {} {} {}", GenotypeFile, FrequencyFile, Rows, Cols));
  const auto a = ReadNNLSGenotypeFile(GenotypeFile, Rows, Cols);
  const auto b = ReadNNLSFrequencyFile(FrequencyFile, Rows);
  return SolveNNLS(a, Rows, Cols, b).X;
}

// Writes the genotype file once, then overwrites the frequency file and solves for one tumour
// after another. Genotypes need at least FNoOfSNVs letters, and column c of a returned row belongs
// to Genotypes[c].
std::vector<std::vector<double>> TTumivarInference::Regression(const std::vector<std::string>& Genotypes,
                                                               const std::string& Label) {
  const std::string genotypeFile = FRunFolder + Label + "_genotypes.txt";
  const std::string frequencyFile = FRunFolder + "obs_freqs.txt";
  std::vector<std::string> lines(static_cast<size_t>(FNoOfSNVs));
  // A line is a site and a column is a genotype: "AT" and "TT" become "0.00,0.50" and "0.50,0.50".
  for (int32_t j = 0; j < FNoOfSNVs; ++j) {
    std::string& line = lines[static_cast<size_t>(j)];
    for (size_t c = 0; c < Genotypes.size(); ++c) {
      if (c > 0) line += ',';
      line += Genotypes[c][static_cast<size_t>(j)] == 'T' ? "0.50" : "0.00";
    }
  }
  WriteLines(genotypeFile, lines);
  std::vector<std::vector<double>> weights;
  for (int32_t t = 0; t < FNoOfTumors; ++t) {
    std::vector<std::string> freqs;
    // Seventeen decimals in scientific form let a double survive the trip through the file
    // unchanged.
    for (double o : FObserved[static_cast<size_t>(t)]) freqs.push_back(fmt::format("{:.17e}", o));
    WriteLines(frequencyFile, freqs);
    weights.push_back(SolveFiles(genotypeFile, frequencyFile, FNoOfSNVs, static_cast<int32_t>(Genotypes.size())));
  }
  return weights;
}

std::vector<TTumivarClusterClone> TTumivarInference::TumorClusters(int32_t Tumor,
                                                                   const std::vector<std::string>& Genotypes,
                                                                   const std::vector<double>& Weights) const {
  const std::vector<double>& obs = FObserved[static_cast<size_t>(Tumor)];
  const std::string tumorName = FProfiles.GetTumorSampleProfile(Tumor).Name;
  int32_t minSnvs = 3;
  // The minimum is the second comma-separated field of OptionB: "x,5,y" gives 5. Without a second
  // comma the length is huge and substr takes the rest. Text that is not a number keeps 3, and
  // values below 1 are raised to 1.
  if (const auto first = FOptions.OptionB.find(','); first != std::string::npos) {
    const auto second = FOptions.OptionB.find(',', first + 1);
    try {
      minSnvs = std::max(1, std::stoi(FOptions.OptionB.substr(first + 1, second - first - 1)));
    } catch (const std::exception&) {
    }
  }
  std::vector<TTumivarClusterClone> clusters;
  for (size_t c = 0; c < Genotypes.size(); ++c) {
    if (Weights[c] < ExpectedWeightCutoff) continue;
    std::string seq(static_cast<size_t>(FNoOfSNVs), 'A');
    int32_t sites = 0;
    // Keeps the variants of the clone that this tumour shows and sets the others to "A". For
    // genotype TTTTA with the first three sites observed the cluster is TTTAA with 3 sites.
    for (int32_t j = 0; j < FNoOfSNVs; ++j)
      if (Genotypes[c][static_cast<size_t>(j)] == 'T' && obs[static_cast<size_t>(j)] > Tolerance) {
        seq[static_cast<size_t>(j)] = 'T';
        ++sites;
      }
    // A cluster equal to its own genotype is already a candidate and would add nothing.
    if (sites < minSnvs || seq == Genotypes[c]) continue;
    // The number counts the clusters kept so far for this tumour, so skipped genotypes leave no
    // gaps: Clu0, Clu1 and so on.
    clusters.emplace_back(tumorName, fmt::format("Clu{}", clusters.size()), seq, Weights[c]);
  }
  return clusters;
}

void TTumivarInference::WriteDecompositionDiagnostics(int32_t Tumor, const std::vector<std::string>& Genotypes,
                                                     const std::vector<double>& Weights) const {
  const std::vector<double>& obs = FObserved[static_cast<size_t>(Tumor)];
  const std::string label = "T-" + FProfiles.GetTumorSampleProfile(Tumor).Name;
  // The zero and trace lists start with an extra empty line, because their values are added to
  // that one line instead of one line per value.
  std::vector<std::string> expected{label}, siteLines{label}, pos{label}, neg{label}, zero{label, ""}, trace{label, ""};
  for (size_t c = 0; c < Genotypes.size() && c < Weights.size(); ++c) {
    trace.back() += fmt::format("{}", Weights[c]);
    for (int32_t j = 0; j < FNoOfSNVs; ++j) {
      const bool carried = Genotypes[c][static_cast<size_t>(j)] == 'T' && Weights[c] >= ExpectedWeightCutoff;
      const double e = carried ? 0.5 * Weights[c] : 0.0;
      // Where nothing is expected the observed value is set to 0, so such a site goes to the zero
      // list even if the tumour shows the variant. Sites are listed per genotype and can appear
      // more than once.
      const double o = std::fabs(e) > Tolerance ? obs[static_cast<size_t>(j)] : 0.0;
      expected.push_back(fmt::format("{}", e));
      siteLines.push_back(fmt::format(" S{}: {} Diff: {} Exp: {}", j, o, std::fabs(e) > Tolerance ? e - o : 0.0, e));
      if (e > 0.0 && o > 0.0)
        pos.push_back(std::to_string(j));
      else if (o < 0.0)
        neg.push_back(std::to_string(j));
      else if (std::fabs(o) <= Tolerance)
        zero.back() += std::to_string(j) + ' ';
    }
  }
  // Tumour 0 starts the files afresh, so the tumours must be written in ascending order or earlier
  // blocks are lost.
  const bool append = Tumor > 0;
  WriteLines(FRunFolder + "ExpFreqs2.txt", expected, append);
  WriteLines(FRunFolder + "SL.txt", siteLines, append);
  WriteLines(FRunFolder + "PosSNVArray.txt", pos, append);
  WriteLines(FRunFolder + "NegSNVArray.txt", neg, append);
  WriteLines(FRunFolder + "ZeroSNVArray.txt", zero, append);
  WriteLines(FRunFolder + "ExpArr.txt", trace, append);
}

// Replaces the tree, its sequences and the whole candidate list together. Names are given anew by
// position, so Clone2 of one pass need not be Clone2 of the next.
void TTumivarInference::BuildTreeAndCandidates(const std::vector<std::string>& Names,
                                               const std::vector<std::string>& Seqs) {
  FTree = BuildTumivarMPTree(Names, Seqs, FSearch, CheckCancel);
  FTreeSeqs = Seqs;
  // Taxa become hg19 (the normal sample) and Clone<position>; internal nodes Node-<index>.
  const std::vector<std::string> genotypes = AncestralGenotypes(FTree, Seqs);
  // The ancestral genotypes are already computed, so the renaming affects just the labels. With
  // the normal sample first, the next taxon is Clone2.
  for (size_t i = 0; i < FTree.Names.size(); ++i)
    FTree.Names[i] = FTree.Names[i] == "Normal" ? "hg19" : fmt::format("Clone{}", i + 1);
  FCandidates.ClearItems();
  // Entries beyond the taxa are internal nodes: with four taxa, entries 4 to 6 become Node-4 to
  // Node-6.
  for (size_t k = 0; k < genotypes.size(); ++k)
    FCandidates.AddCandidateClone(k < FTree.Names.size() ? FTree.Names[k] : fmt::format("Node-{}", k), genotypes[k]);
  // An inner node often has the genotype of a taxon. Equal columns would leave the regression free
  // to split a weight between them.
  FCandidates.RemoveDuplicateGenotypes();
}

void TTumivarInference::NewTreeOnCandidates() {
  // The alignment holds copies, so the candidate list can be cleared during the rebuild. The
  // normal row comes first, and an all-"A" candidate is merged into it instead of becoming a
  // second normal taxon.
  TTumivarAlignment alignment;
  alignment.InitializeFromCandidateClones(FCandidates);
  alignment.RemoveDuplicates();
  BuildTreeAndCandidates(alignment.Names(), alignment.Sequences());
}

// Weights must come from a regression on the present candidates, since column c is read as
// candidate c.
void TTumivarInference::PruneCandidates(const std::vector<std::vector<double>>& Weights) {
  std::vector<std::string> keep;
  for (int32_t c = 0; c < FCandidates.Count(); ++c) {
    std::vector<double> w;
    double largest = 0.0;
    for (const auto& row : Weights) {
      w.push_back(row[static_cast<size_t>(c)]);
      largest = std::max(largest, row[static_cast<size_t>(c)]);
    }
    // Either test is enough to stay. With a single tumour the p-value is 1, so the frequency
    // cut-off alone decides.
    if (largest >= FOptions.FrequencyCutoff || CloneWeightPValue(w) <= 0.05) keep.push_back(FCandidates.GetItems(c)->Name);
  }
  // A tree needs three sequences besides the normal one.
  if (keep.size() < 3) return;
  TCandidateClones kept;
  for (int32_t c = 0; c < FCandidates.Count(); ++c) {
    const TClone* clone = FCandidates.GetItems(c);
    // Candidates are matched by name, so two with the same name stay or go together.
    if (std::find(keep.begin(), keep.end(), clone->Name) != keep.end())
      kept.AddCandidateClone(clone->Name, clone->Genotype);
  }
  Log.push_back(fmt::format("Pruned {} of {} candidate clones", FCandidates.Count() - kept.Count(), FCandidates.Count()));
  FCandidates.Assign(kept);
}

bool TTumivarInference::DecompositionPass() {
  // Taken as a copy, because it is the column order of both regressions on the old candidates and
  // the reference for the comparison at the end.
  const std::vector<std::string> before = FCandidates.Genotypes();
  const auto weights = Regression(before, "clone");
  std::vector<TTumivarClusterClone> admitted;
  int32_t clusterCount = 0;
  for (int32_t t = 0; t < FNoOfTumors; ++t) {
    WriteDecompositionDiagnostics(t, before, weights[static_cast<size_t>(t)]);
    const auto clusters = TumorClusters(t, before, weights[static_cast<size_t>(t)]);
    clusterCount += static_cast<int32_t>(clusters.size());
    admitted.insert(admitted.end(), clusters.begin(), clusters.end());
  }
  // Leaving here changes neither candidates nor tree, so Run finishes with the state of the
  // previous pass.
  if (clusterCount > 100) {
    Log.push_back(fmt::format("Decomposition stopped: {} SNV clusters", clusterCount));
    return false;
  }
  if (!admitted.empty()) {
    // The tumour-level regression decides which clusters carry weight.
    std::vector<std::string> combined = before;
    for (const auto& c : admitted) combined.push_back(c.Sequence);
    const auto combo = Regression(combined, "cloclucombo");
    for (size_t k = 0; k < admitted.size(); ++k) {
      double largest = 0.0;
      // Clusters follow the old candidates in the combined columns: with 5 candidates, the cluster
      // at k = 2 is column 7. Its largest weight over the tumours is compared with the cut-off.
      for (const auto& row : combo) largest = std::max(largest, row[before.size() + k]);
      if (largest >= FOptions.FrequencyCutoff) FCandidates.AddCandidateClone(admitted[k].GetName(), admitted[k].Sequence);
    }
    FCandidates.RemoveDuplicateGenotypes();
  }
  // The admitted clusters changed the columns, so the earlier weights no longer fit and a new
  // regression is needed before pruning.
  PruneCandidates(Regression(FCandidates.Genotypes(), "clone"));
  NewTreeOnCandidates();
  std::vector<std::string> after = FCandidates.Genotypes(), sortedBefore = before;
  // The rebuild may reorder and rename candidates, so the genotypes are compared sorted and
  // without names. False means that nothing changed and Run can stop.
  std::sort(after.begin(), after.end());
  std::sort(sortedBefore.begin(), sortedBefore.end());
  return after != sortedBefore;
}

TTumivarResult TTumivarInference::Run() {
  TTumivarAlignment alignment;
  alignment.Initialize(FProfiles);
  // Must come before the check, so that repeated samples do not count towards the required four.
  alignment.RemoveDuplicates();
  CheckTumivarData(alignment.Sequences());
  if (Cancelled(5)) throw EAbort();
  Log.push_back("Searching for MP trees");
  BuildTreeAndCandidates(alignment.Names(), alignment.Sequences());
  TTumivarResult result;
  while (result.Passes < MaxPasses) {
    ++result.Passes;
    // Progress goes from 18 in pass 1 to 90 in pass 10. Multiplying before dividing keeps the
    // integer result from falling to 0.
    if (Cancelled(10 + 80 * result.Passes / MaxPasses)) throw EAbort();
    Log.push_back(fmt::format("Decomposition pass {} with {} candidate clones", result.Passes, FCandidates.Count()));
    if (!DecompositionPass()) break;
  }
  // The clones are the taxa of the last tree; the normal sample is its first.
  for (size_t i = 0; i < FTree.Names.size(); ++i)
    if (FTree.Names[i] != "hg19") result.Clones.AddCandidateClone(FTree.Names[i], FTreeSeqs[i]);
  TTumivarAlignment clones;
  clones.InitializeFromCandidateClones(result.Clones);
  result.CloneSequences = clones.GetAlignmentStrings(false);
  // The normal sample is not among these clones, so column c of the weights is clone c in the loop
  // below.
  const auto weights = Regression(result.Clones.Genotypes(), "final");
  result.Frequencies = std::make_unique<TTumorCloneFrequenciesList>();
  for (int32_t t = 0; t < FNoOfTumors; ++t) {
    auto item = std::make_unique<TTumorCloneFrequencies>();
    item->SetTumorName(FProfiles.GetTumorSampleProfile(t).Name);
    item->SetNumClones(result.Clones.Count());
    for (int32_t c = 0; c < result.Clones.Count(); ++c)
      item->SetCloneFrequency(c, {result.Clones.GetItems(c)->Name, weights[static_cast<size_t>(t)][static_cast<size_t>(c)], ""});
    result.Frequencies->Add(std::move(item));
  }
  if (Cancelled(100)) throw EAbort();
  // The move empties FTree, so it comes after the last use of the tree's names.
  result.CloneTree = std::move(FTree);
  return result;
}

}  // namespace zova
