#pragma once
// Trees and fixtures for the divergence-time tests: Newick texts read into
// a tree with the outgroup marked, the kept R fixtures, and the tip set of a
// node of the engine (to match nodes with R's by clade).

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "divtime/velocron_computer.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::divtime_test {

inline std::string FixturePath(const std::string& Name) {
  return std::string(ZOVA_TEST_DATA_DIR) + "/divtime/" + Name;
}

inline std::string ReadFixture(const std::string& Name) {
  std::ifstream F(FixturePath(Name));
  std::stringstream S;
  S << F.rdbuf();
  return S.str();
}

struct TLoadedTree {
  std::unique_ptr<TTreeData> Tree;
  TStringList Names;
};

// Reads Newick text; the taxa named in Outgroup are marked as outgroup.
inline TLoadedTree LoadTree(const std::string& Newick, const std::vector<std::string>& Outgroup = {"OUT"}) {
  TTreeList List;
  EXPECT_TRUE(List.ImportFromNewick(Newick)) << List.ErrorMsg;
  TLoadedTree Out;
  Out.Names = List.OTUNameList();
  Out.Tree = List.Items(0)->Clone();
  for (int32_t i = 0; i < Out.Names.Count(); ++i)
    Out.Tree->SetIsOutgroupMember(
        i, std::find(Outgroup.begin(), Outgroup.end(), Out.Names.Get(i)) != Outgroup.end());
  return Out;
}

// The sorted tip names below an engine node, joined by commas.
inline std::string CladeKey(const TVelocronTreeNode* v, const TStringList& Names) {
  std::vector<std::string> Tips;
  std::vector<const TVelocronTreeNode*> Stack{v};
  while (!Stack.empty()) {
    const TVelocronTreeNode* x = Stack.back();
    Stack.pop_back();
    if (x->OTU())
      Tips.push_back(Names.Get(x->index));
    else {
      Stack.push_back(x->des1);
      Stack.push_back(x->des2);
    }
  }
  std::sort(Tips.begin(), Tips.end());
  std::string Key;
  for (const std::string& t : Tips) Key += (Key.empty() ? "" : ",") + t;
  return Key;
}

// Clade key -> value, from "tips<TAB>value" lines.
inline std::map<std::string, double> ReadCladeValues(const std::string& Name) {
  std::map<std::string, double> Out;
  std::istringstream S(ReadFixture(Name));
  std::string Line;
  while (std::getline(S, Line)) {
    const size_t Tab = Line.find('\t');
    if (Tab == std::string::npos) continue;
    Out[Line.substr(0, Tab)] = std::stod(Line.substr(Tab + 1));
  }
  return Out;
}

// The engine node of each clade of the ingroup.
inline std::map<std::string, const TVelocronTreeNode*> IngroupClades(const TVelocronComputer& E,
                                                                     const TStringList& Names) {
  std::map<std::string, const TVelocronTreeNode*> Out;
  std::vector<const TVelocronTreeNode*> Stack{E.Root()->des1};
  while (!Stack.empty()) {
    const TVelocronTreeNode* x = Stack.back();
    Stack.pop_back();
    if (x->OTU()) continue;
    Out[CladeKey(x, Names)] = x;
    Stack.push_back(x->des1);
    Stack.push_back(x->des2);
  }
  return Out;
}

}  // namespace zova::divtime_test
