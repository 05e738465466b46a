#pragma once
// Shared by the ClustalW tests: the check sets made by
// tests/fixtures/alignment/clustal/make_fixtures.sh, a FASTA reader, the
// unrooted splits of a tree, and sum-of-pairs and total-column scores.

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <iterator>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "trees/tree_data.h"
#include "zova_test_paths.h"

namespace zova::test {

struct TFastaSet {
  std::vector<std::string> Names;
  std::vector<std::string> Rows;
};

inline std::string ClustalFixture(const std::string& Name) {
  return std::string(ZOVA_TEST_DATA_DIR) + "/alignment/clustal/" + Name;
}

inline TFastaSet ReadFastaSet(const std::string& Path) {
  std::ifstream in(Path);
  if (!in) throw std::runtime_error("missing fixture " + Path);
  TFastaSet s;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '>') {
      s.Names.push_back(line.substr(1));
      s.Rows.emplace_back();
    } else {
      s.Rows.back() += line;
    }
  }
  return s;
}

// "Sequences (1:2) Aligned. Score:  97" lines: identity of pair (i, j), 0-based.
inline std::map<std::pair<int32_t, int32_t>, int32_t> ReadClustalScores(const std::string& Path) {
  std::ifstream in(Path);
  std::map<std::pair<int32_t, int32_t>, int32_t> out;
  std::string line;
  while (std::getline(in, line)) {
    int32_t i = 0, j = 0, score = 0;
    if (std::sscanf(line.c_str(), "Sequences (%d:%d) Aligned. Score: %d", &i, &j, &score) == 3)
      out[{i - 1, j - 1}] = score;
  }
  return out;
}

// An unrooted tree as its splits (the side without taxon 0, as a 0/1 string)
// with their lengths; pendant edges are splits of one taxon.
using TSplitLengths = std::map<std::string, double>;

inline std::string NormalSplit(std::string s) {
  if (s[0] == '1')
    for (char& c : s) c = c == '1' ? '0' : '1';
  return s;
}

inline void AddSplit(TSplitLengths& Out, const std::string& Side, double Len) {
  const std::string s = NormalSplit(Side);
  if (s.find('1') == std::string::npos) return;
  Out[s] += Len;
}

inline TSplitLengths TreeDataSplits(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  std::vector<std::string> below(2 * n - 1, std::string(n, '0'));
  for (int32_t i = 0; i < n; ++i) below[i][i] = '1';
  for (int32_t j = 0; j < n - 1; ++j) {
    const TNodeData& nd = Tree.NodeArray()[j];
    for (int32_t k = 0; k < n; ++k)
      if (below[nd.des1][k] == '1' || below[nd.des2][k] == '1') below[n + j][k] = '1';
  }
  TSplitLengths out;
  for (int32_t k = 0; k < 2 * n - 2; ++k) AddSplit(out, below[k], Tree.GetBLen(k));
  return out;
}

// Splits of a Newick text whose labels are the given names.
inline TSplitLengths NewickSplits(const std::string& Text, const std::vector<std::string>& Names) {
  const int32_t n = static_cast<int32_t>(Names.size());
  std::string t;
  for (char c : Text)
    if (!std::isspace(static_cast<unsigned char>(c))) t.push_back(c);
  size_t pos = 0;
  TSplitLengths out;
  // Returns the taxa below the node that starts at pos.
  auto readLength = [&]() {
    double len = 0;
    if (pos < t.size() && t[pos] == ':') {
      ++pos;
      size_t used = 0;
      len = std::stod(t.substr(pos), &used);
      pos += used;
    }
    return len;
  };
  std::function<std::string()> node = [&]() -> std::string {
    std::string side(n, '0');
    if (t[pos] == '(') {
      ++pos;
      for (;;) {
        const std::string child = node();
        const double len = readLength();
        AddSplit(out, child, len);
        for (int32_t k = 0; k < n; ++k)
          if (child[k] == '1') side[k] = '1';
        if (t[pos] == ',') {
          ++pos;
          continue;
        }
        ++pos;  // ')'
        break;
      }
      return side;
    }
    const size_t e = t.find_first_of(":,)", pos);
    const std::string name = t.substr(pos, e - pos);
    pos = e;
    const auto it = std::find(Names.begin(), Names.end(), name);
    if (it == Names.end()) throw std::runtime_error("unknown name " + name);
    side[it - Names.begin()] = '1';
    return side;
  };
  node();
  return out;
}

// Pairs of residues aligned in the same column, as (row, position, row, position).
inline std::vector<std::array<int32_t, 4>> AlignedPairs(const std::vector<std::string>& Rows) {
  std::vector<std::array<int32_t, 4>> out;
  const size_t len = Rows.empty() ? 0 : Rows[0].size();
  std::vector<int32_t> pos(Rows.size(), 0);
  for (size_t c = 0; c < len; ++c) {
    for (size_t a = 0; a < Rows.size(); ++a) {
      if (Rows[a][c] == '-') continue;
      for (size_t b = a + 1; b < Rows.size(); ++b)
        if (Rows[b][c] != '-')
          out.push_back({static_cast<int32_t>(a), pos[a], static_cast<int32_t>(b), pos[b]});
    }
    for (size_t a = 0; a < Rows.size(); ++a)
      if (Rows[a][c] != '-') ++pos[a];
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Sum-of-pairs score: the share of the reference's aligned residue pairs
// that the test alignment aligns too.
inline double SPScore(const std::vector<std::string>& Test, const std::vector<std::string>& Reference) {
  const auto ref = AlignedPairs(Reference);
  const auto got = AlignedPairs(Test);
  std::vector<std::array<int32_t, 4>> common;
  std::set_intersection(ref.begin(), ref.end(), got.begin(), got.end(), std::back_inserter(common));
  return ref.empty() ? 1.0 : static_cast<double>(common.size()) / static_cast<double>(ref.size());
}

// Total-column score: the share of the reference's gap-free columns found
// whole in the test alignment.
inline double TCScore(const std::vector<std::string>& Test, const std::vector<std::string>& Reference) {
  auto columns = [](const std::vector<std::string>& Rows, bool GapFreeOnly) {
    std::vector<std::vector<int32_t>> out;
    std::vector<int32_t> pos(Rows.size(), 0);
    for (size_t c = 0; c < Rows[0].size(); ++c) {
      std::vector<int32_t> col(Rows.size(), -1);
      bool full = true;
      for (size_t r = 0; r < Rows.size(); ++r) {
        if (Rows[r][c] == '-') {
          full = false;
          continue;
        }
        col[r] = pos[r]++;
      }
      if (full || !GapFreeOnly) out.push_back(col);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto ref = columns(Reference, true);
  const auto got = columns(Test, false);
  size_t found = 0;
  for (const auto& c : ref)
    if (std::binary_search(got.begin(), got.end(), c)) ++found;
  return ref.empty() ? 1.0 : static_cast<double>(found) / static_cast<double>(ref.size());
}

}  // namespace zova::test
