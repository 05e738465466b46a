#pragma once
// Helpers of the distance tests: fixture readers, sequences coded for the
// computers, option packs from flags and one-call computations.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/dist_pack.h"
#include "common/char_codes.h"
#include "common/distance_matrix.h"
#include "data/codons.h"
#include "distance/seq_dist_base.h"

namespace zova::test_distance {

inline std::string FixturePath(const std::string& Name) {
  return std::string(ZOVA_TEST_DATA_DIR) + "/distance/" + Name;
}

// Name and text of each record of a FASTA file, in file order.
inline std::vector<std::pair<std::string, std::string>> ReadFasta(const std::string& Name) {
  std::ifstream in(FixturePath(Name));
  EXPECT_TRUE(in.good()) << Name;
  std::vector<std::pair<std::string, std::string>> records;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '>')
      records.emplace_back(line.substr(1), std::string());
    else if (!records.empty())
      records.back().second += line;
  }
  return records;
}

// The rows of a tab-separated file with a header line, as maps by column name.
inline std::vector<std::map<std::string, std::string>> ReadTsv(const std::string& Name) {
  std::ifstream in(FixturePath(Name));
  EXPECT_TRUE(in.good()) << Name;
  std::vector<std::map<std::string, std::string>> rows;
  std::string line;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, '\t')) cells.push_back(cell);
    if (header.empty()) {
      header = cells;
      continue;
    }
    std::map<std::string, std::string> row;
    for (size_t k = 0; k < header.size() && k < cells.size(); ++k) row[header[k]] = cells[k];
    rows.push_back(std::move(row));
  }
  return rows;
}

// Sequences coded for a computer, with the pointer list it takes.
struct TCodedSeqs {
  std::vector<std::vector<uint8_t>> Rows;
  std::vector<const uint8_t*> Pointers() const {
    std::vector<const uint8_t*> p;
    for (const auto& r : Rows) p.push_back(r.data());
    return p;
  }
  int32_t NoOfSites() const { return Rows.empty() ? 0 : static_cast<int32_t>(Rows[0].size()); }
};

inline TCodedSeqs CodeNucleotides(const std::vector<std::string>& Texts) {
  TCodedSeqs s;
  for (const std::string& t : Texts) {
    std::vector<uint8_t> row;
    for (char c : t) row.push_back(NucToDistMap(c));
    s.Rows.push_back(std::move(row));
  }
  return s;
}

inline TCodedSeqs CodeAminoAcids(const std::vector<std::string>& Texts) {
  TCodedSeqs s;
  for (const std::string& t : Texts) {
    std::vector<uint8_t> row;
    for (char c : t) row.push_back(AminoToDistMap(c));
    s.Rows.push_back(std::move(row));
  }
  return s;
}

// Codon bytes of texts whose length is a multiple of 3.
inline TCodedSeqs CodeCodons(const std::vector<std::string>& Texts) {
  TCodedSeqs s;
  for (const std::string& t : Texts) {
    std::vector<uint8_t> row;
    for (size_t k = 0; k + 2 < t.size(); k += 3) row.push_back(TCodons::MakeCodonBitMap(t[k], t[k + 1], t[k + 2]));
    s.Rows.push_back(std::move(row));
  }
  return s;
}

inline TDistPack MakePack(std::initializer_list<TDistType> Flags, double Gamma = 0) {
  TDistPack pack;
  for (TDistType t : Flags) pack.AddType(t);
  pack.GammaParameter = Gamma;
  return pack;
}

// A computer set up for all pairs of Seqs with square outputs.
struct TPairwiseRun {
  PDistanceMatrix D, V;
  template <class TComputer>
  void Prepare(TComputer& Computer, const TDistPack& Pack, const TCodedSeqs& Seqs, int32_t Threads = 1) {
    const int32_t n = static_cast<int32_t>(Seqs.Rows.size());
    D = NewDistMatrix(n, true);
    V = NewDistMatrix(n, true);
    Computer.SetDistPack(Pack);
    Computer.FSequences = Seqs.Pointers();
    Computer.FNoOfSeqs = n;
    Computer.FNoOfSites = Seqs.NoOfSites();
    Computer.FDistMat = &D;
    Computer.FVarMat = &V;
    Computer.FNoOfThreads = Threads;
  }
  template <class TComputer>
  void Run(TComputer& Computer, const TDistPack& Pack, const TCodedSeqs& Seqs, int32_t Threads = 1) {
    Prepare(Computer, Pack, Seqs, Threads);
    if (Pack.DoesContain(gdMCL))
      Computer.ComputeDistancesSE();
    else
      Computer.ComputeDistances();
  }
};

// Distance and variance of a two-sequence computation that does not stop at
// a failed pair; a failure leaves the invalid value and the computer's code.
struct TPairOutcome {
  double D = InvalidDistValue, V = InvalidDistValue;
  int32_t Code = 0;
  std::string Message;
};

template <class TComputer>
TPairOutcome ComputePair(TComputer& Computer, const TDistPack& Pack, const TCodedSeqs& Seqs) {
  Computer.FRaiseOnInvalidDist = false;
  TPairwiseRun run;
  run.Run(Computer, Pack, Seqs);
  return {run.D[1][0], run.V[1][0], Computer.FErrorCode, Computer.FErrorMessage};
}

// The error that ends a computation over all pairs of Seqs, by the joint
// path (ComputeDistancesSE) or pair by pair, with failed pairs only marked
// missing; code 0 when it ends without one.
struct TRunError {
  int32_t Code = 0;
  std::string Message;
};

template <class TComputer>
TRunError ComputationError(TComputer& Computer, const TDistPack& Pack, const TCodedSeqs& Seqs, bool Joint = false) {
  TPairwiseRun run;
  run.Prepare(Computer, Pack, Seqs);
  double overall = 0, overallVar = 0;
  Computer.FOverallMeanDist = &overall;
  Computer.FOverallMeanVar = &overallVar;
  Computer.FRaiseOnInvalidDist = false;
  try {
    if (Joint)
      Computer.ComputeDistancesSE();
    else
      Computer.ComputeDistances();
  } catch (const EDistComputationError& e) {
    return {e.ErrorCode(), e.what()};
  }
  return {};
}

}  // namespace zova::test_distance
