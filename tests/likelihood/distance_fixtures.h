/*
 * Parses line-based fixture files into plain structs, with the first word of each line choosing
 * how the rest is read. Lines with other tags, blank ones included, are skipped, and a file that
 * cannot be opened yields an empty fixture rather than an error.
 */
#pragma once
// Readers of the distance fixtures made by make_pair_distances.R and
// make_mcl.R (tests/fixtures/likelihood).

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/string_list.h"

namespace zova::test {

struct TPairCase {
  std::string Name, Likelihood;  // "full" or "hky"
  // The defaults survive a case line that ends early: one that stops after Kappa keeps the four
  // frequencies at 0.25 and Alpha, Invar and Distance at 0.
  long double Kappa = 1, PiA = 0.25, PiT = 0.25, PiC = 0.25, PiG = 0.25, Alpha = 0, Invar = 0;
  long double Distance = 0;
};

struct TPairFixture {
  std::string Seq1, Seq2;
  std::vector<TPairCase> Cases;
};

inline TPairFixture ReadPairFixture() {
  TPairFixture f;
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/pair_distances.txt");
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream s(Line);
    std::string Tag;
    s >> Tag;
    if (Tag == "seq1") s >> f.Seq1;
    if (Tag == "seq2") s >> f.Seq2;
    if (Tag == "case") {
      TPairCase c;
      // The values are positional, with frequencies in the order A, T, C, G.
      s >> c.Name >> c.Likelihood >> c.Kappa >> c.PiA >> c.PiT >> c.PiC >> c.PiG >> c.Alpha >> c.Invar >> c.Distance;
      f.Cases.push_back(c);
    }
  }
  return f;
}

struct TMCLCase {
  std::string Name, FreqRule;
  long double K1 = 0, K2 = 0, Alpha = 0;
  std::vector<std::tuple<int32_t, int32_t, double>> D;
  // Filled from a separate "k" line, unlike K1 and K2, which come from the case line; without one
  // they stay 0.
  long double EstK1 = 0, EstK2 = 0;
};

struct TMCLFixture {
  TStringList Seqs;
  std::vector<TMCLCase> Cases;
};

inline TMCLFixture ReadMCLFixture() {
  TMCLFixture f;
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/mcl_cases.txt");
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream s(Line);
    std::string Tag;
    s >> Tag;
    if (Tag == "seq") {
      std::string q;
      s >> q;
      f.Seqs.Add(q);
    } else if (Tag == "case") {
      TMCLCase c;
      // FreqRule comes last on the line, although it is declared beside Name.
      s >> c.Name >> c.K1 >> c.K2 >> c.Alpha >> c.FreqRule;
      f.Cases.push_back(c);
    } else if (Tag == "d") {
      int32_t i, j;
      double d;
      s >> i >> j >> d;
      // Distances belong to the latest case, so "d" and "k" lines must follow a "case" line;
      // back() needs a non-empty vector.
      f.Cases.back().D.emplace_back(i, j, d);
    } else if (Tag == "k") {
      s >> f.Cases.back().EstK1 >> f.Cases.back().EstK2;
    }
  }
  return f;
}

}  // namespace zova::test
