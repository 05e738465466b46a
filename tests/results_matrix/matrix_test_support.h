#pragma once
// Small pairwise and group tables for the matrix tests.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "results/matrix/display_matrix.h"

namespace zova::test {

// A pairwise table of Names (groups optional, "" for none) whose pair (i, j),
// i > j, holds Value(i, j); standard errors from StdErr when given.
inline std::unique_ptr<TD_DisplayMatrix> PairwiseMatrix(const std::vector<std::string>& Names,
                                                        const std::function<double(int, int)>& Value,
                                                        const std::vector<std::string>& Groups = {},
                                                        const std::function<double(int, int)>& StdErr = {},
                                                        int32_t NoOfGps = -1) {
  auto m = std::make_unique<TD_DisplayMatrix>();
  m->FDisplayKind = gdPairwise;
  const int n = static_cast<int>(Names.size());
  m->SetNoOfTaxa(n);
  for (int i = 0; i < n; ++i) m->SetTaxonName(i, Names[static_cast<size_t>(i)]);
  std::vector<std::string> distinct;
  for (int i = 0; i < static_cast<int>(Groups.size()); ++i) {
    m->SetGpName(i, Groups[static_cast<size_t>(i)]);
    const std::string& g = Groups[static_cast<size_t>(i)];
    if (!g.empty() && std::find(distinct.begin(), distinct.end(), g) == distinct.end()) distinct.push_back(g);
  }
  m->SetNoOfGps(NoOfGps >= 0 ? NoOfGps : static_cast<int32_t>(distinct.size()));
  m->FNxNDist = TDistanceMatrix(n, false);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) m->FNxNDist[i][j] = Value(i, j);
  if (StdErr) {
    m->FNxNStdErr = TDistanceMatrix(n, false);
    for (int i = 1; i < n; ++i)
      for (int j = 0; j < i; ++j) m->FNxNStdErr[i][j] = StdErr(i, j);
  }
  m->FTitle = "t";
  m->FValueLabel = "d";
  m->FStdErrLabel = "S.E.";
  m->FMethodName = "p-distance";
  return m;
}

// A one-column table of groups with values (and standard errors when given).
inline std::unique_ptr<TD_DisplayMatrix> ColumnMatrix(TDistType Kind, const std::vector<std::string>& Groups,
                                                      const std::vector<double>& Values,
                                                      const std::vector<double>& StdErrs = {}) {
  auto m = std::make_unique<TD_DisplayMatrix>();
  m->FDisplayKind = Kind;
  m->SetNoOfGps(static_cast<int32_t>(Groups.size()));
  for (size_t i = 0; i < Groups.size(); ++i) m->SetGpName(static_cast<int32_t>(i), Groups[i]);
  m->F1xNDist = Values;
  m->F1xNStdErr = StdErrs;
  m->FValueLabel = "Avg.";
  m->FStdErrLabel = "S.E.";
  return m;
}

}  // namespace zova::test
