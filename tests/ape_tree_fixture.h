#pragma once
// A tree written by the fixture scripts from R ape: the taxon names, then
// each split as a 0/1 string over those names with its summed branch length.
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zova::test {

struct TApeTree {
  std::vector<std::string> Names;
  std::map<std::string, double> Splits;
};

inline TApeTree ReadApeTree(const std::string& File) {
  TApeTree T;
  std::ifstream In(File);
  std::string Word;
  int n = 0, k = 0;
  In >> Word >> n;
  for (int i = 0; i < n; ++i) {
    In >> Word;
    T.Names.push_back(Word);
  }
  In >> Word >> k;
  for (int e = 0; e < k; ++e) {
    std::string Bits;
    double Length = 0;
    In >> Bits >> Length;
    T.Splits[Bits] += Length;
  }
  return T;
}

}  // namespace zova::test
