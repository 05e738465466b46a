#pragma once
// Inputs of the likelihood benchmarks: an alignment with its fixed tree, read
// from the test fixtures or evolved along a random tree (200 taxa x 10,000
// sites under HKY+G4, kappa 4, shape 0.5, frequencies 0.3 0.3 0.2 0.2), and a
// writer that puts an input into FASTA and Newick files for running other
// programs on the same data. The generated alignment depends only on its
// seed, so every run and every program sees the same sites.

#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "likelihood/hky_model.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::bench {

struct TBenchInput {
  TStringList Names;
  TStringList Seqs;
  std::unique_ptr<TTreeData> Tree;
};

// Scale multiplies every branch length (short branches give supports
// below 100 %).
inline TBenchInput SimulatedAlignment(int32_t n = 200, int32_t L = 10000, uint64_t Seed = 20240611,
                                      double Scale = 1.0) {
  std::mt19937_64 Rng(Seed);
  TBenchInput i;
  i.Tree = std::make_unique<TTreeData>(n, true, false, false);
  std::vector<int32_t> Active(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) Active[static_cast<size_t>(k)] = k;
  std::uniform_real_distribution<double> Len(0.005 * Scale, 0.08 * Scale), U(0.0, 1.0);
  for (int32_t k = 0; k < n - 1; ++k) {
    const size_t a = Rng() % Active.size();
    const int32_t x = Active[a];
    Active.erase(Active.begin() + static_cast<std::ptrdiff_t>(a));
    const size_t b = Rng() % Active.size();
    const int32_t y = Active[b];
    Active[b] = n + k;
    i.Tree->SetNode(k, x, y);
    i.Tree->SetBLen(x, Len(Rng));
    i.Tree->SetBLen(y, Len(Rng));
  }
  THKYModel M(0.5, false, 4);
  M.SetFreqs(0.3, 0.3, 0.2, 0.2);
  M.SetParams(4.0);
  M.SetGamma(0.5);
  std::vector<std::vector<int8_t>> State(static_cast<size_t>(2 * n - 1), std::vector<int8_t>(static_cast<size_t>(L)));
  std::vector<int8_t> Cat(static_cast<size_t>(L));
  for (int32_t s = 0; s < L; ++s) Cat[static_cast<size_t>(s)] = static_cast<int8_t>(Rng() % 4);
  auto Draw = [&](const double* p) {
    double u = U(Rng), c = 0;
    for (int k = 0; k < 3; ++k)
      if (u < (c += p[k])) return static_cast<int8_t>(k);
    return static_cast<int8_t>(3);
  };
  const double Pi[4] = {0.3, 0.3, 0.2, 0.2};
  for (int32_t s = 0; s < L; ++s) State[static_cast<size_t>(2 * n - 2)][static_cast<size_t>(s)] = Draw(Pi);
  std::vector<double> P(64);
  for (int32_t k = n - 2; k >= 0; --k) {
    const TNodeData d = i.Tree->GetNode(k);
    for (int32_t c : {d.des1, d.des2}) {
      M.ComputeProbOfNode(P, i.Tree->GetBLen(c));
      for (int32_t s = 0; s < L; ++s) {
        const int8_t From = State[static_cast<size_t>(n + k)][static_cast<size_t>(s)];
        State[static_cast<size_t>(c)][static_cast<size_t>(s)] =
            Draw(P.data() + (Cat[static_cast<size_t>(s)] * 4 + From) * 4);
      }
    }
  }
  for (int32_t k = 0; k < n; ++k) {
    std::string q(static_cast<size_t>(L), 'A');
    for (int32_t s = 0; s < L; ++s)
      q[static_cast<size_t>(s)] = "ATCG"[State[static_cast<size_t>(k)][static_cast<size_t>(s)]];
    i.Seqs.Add(q);
    i.Names.Add("t" + std::to_string(k));
  }
  return i;
}

// Names and sequences of a FASTA file (sequence lines joined).
inline TBenchInput ReadFastaFile(const std::string& Path) {
  std::ifstream In(Path);
  if (!In) throw std::runtime_error("cannot read " + Path);
  TBenchInput a;
  std::string Line, Seq;
  bool Any = false;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (!Line.empty() && Line[0] == '>') {
      if (Any) a.Seqs.Add(Seq);
      a.Names.Add(Line.substr(1));
      Seq.clear();
      Any = true;
    } else {
      Seq += Line;
    }
  }
  if (Any) a.Seqs.Add(Seq);
  return a;
}

// The Newick tree of a file with taxa numbered as in Names.
inline std::unique_ptr<TTreeData> ReadNewickFile(const std::string& Path, const TStringList& Names) {
  std::ifstream In(Path);
  if (!In) throw std::runtime_error("cannot read " + Path);
  std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  TTreeList List;
  if (!List.ImportFromNewick(Text, &Names)) throw std::runtime_error("cannot read the tree of " + Path);
  return List[0]->Clone();
}

// Folder/Stem.fasta and Folder/Stem.nwk.
inline void WriteInput(const TBenchInput& In, const std::string& Folder, const std::string& Stem) {
  std::ofstream F(Folder + "/" + Stem + ".fasta");
  for (int32_t k = 0; k < In.Seqs.Count(); ++k) F << ">" << In.Names[k] << "\n" << In.Seqs[k] << "\n";
  TTreeList List;
  List.OTUNameList() = In.Names;
  List.Add(In.Tree->Clone());
  std::ofstream T(Folder + "/" + Stem + ".nwk");
  T << List.OutputNewickTree(0, true, false, 0.0) << "\n";
}

}  // namespace zova::bench
