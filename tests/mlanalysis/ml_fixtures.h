#pragma once
// Shared pieces of the ML analysis tests: the public alignments and trees of
// tests/fixtures/likelihood/tree (read by the likelihood tests' helpers; the
// IQ-TREE 2 fits on fixed topologies in fit_table_iqtree.txt are made by
// make_fit_table_iqtree.sh there), a progress recorder and small hand-made data.

#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "data/data_services.h"
#include "likelihood/tree_fixtures.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::mltest {

using test::ReadFasta;
using test::TAlignment;

inline std::string ReadText(const std::string& Name) {
  std::ifstream In(test::TreeFixturePath(Name));
  if (!In) throw std::runtime_error("missing fixture " + Name);
  std::stringstream s;
  s << In.rdbuf();
  return s.str();
}

// IQ-TREE's optimised log likelihood of Dataset under Model on the fixed tree.
inline double IqTreeLnL(const std::string& Dataset, const std::string& Model) {
  std::istringstream In(ReadText("fit_table_iqtree.txt"));
  std::string line;
  while (std::getline(In, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string d, m;
    double lnL = 0;
    s >> d >> m >> lnL;
    if (d == Dataset && m == Model) return lnL;
  }
  throw std::runtime_error("no IQ-TREE fit for " + Dataset + " " + Model);
}

inline std::unique_ptr<TTreeData> ReadTree(const std::string& Newick, const TStringList& Names) {
  TTreeList list;
  if (!list.ImportFromNewick(Newick, &Names)) throw std::runtime_error("cannot read tree");
  return list[0]->Clone();
}

// Ten sequences of 40 sites with variable columns, gaps and an ambiguity.
inline TStringList TenTaxaDna() {
  return TStringList{"ATGCTAGCTAGGCTAACGTTAGCATCGATCGGATCGATCA", "ATGCTAGCTTGGCTAACGTTAGCATCGTTCGGATCGATCA",
                     "ATGCTCGCTAGGCTAACGATAGCATCGATCGGATCGTTCA", "ATGATAGCTAGGCTCACGTTAGCATCGATCGGCTCGATCA",
                     "ATGCTAGCTAGGCTAACGTTTGCATCGATCGGATCGAACA", "ACGCTAGCTAGGCTAACGTTAGCATCCATCGGATCGATCA",
                     "ATGCTAGCTAGGATAACGTTAGCATCGATCGGATCGATCG", "ATGCTAGCTAGGCTAACGTTAGCTTCGATCGCATCGATCA",
                     "ATGCT-GCTAGGCTAACGTTAGCATCGATCGGATCGANCA", "TTGCTAGCTAGGCTAACGTTAGGATCGATCGGATCGATCA"};
}

inline TStringList TenTaxaNames() {
  TStringList names;
  for (int i = 1; i <= 10; ++i) names.Add("t" + std::to_string(i));
  return names;
}

inline const char* TenTaxaNewick() { return "((((t1,t2),t3),(t4,t5)),((t6,t7),(t8,(t9,t10))));"; }

// A progress window that keeps what it was told and answers "go on".
class TRecordingProgress : public IRuntimeProgress {
 public:
  void SetProgress(int32_t Percent) override {
    std::lock_guard<std::mutex> guard(Lock);
    Percents.push_back(Percent);
  }
  void UpdatePercentProgress(int32_t Percent) override { SetProgress(Percent); }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    std::lock_guard<std::mutex> guard(Lock);
    Rows.push_back(Name + "=" + Value);
  }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
  void RegisterCancellable(TCancellable* Object) override {
    std::lock_guard<std::mutex> guard(Lock);
    Registered.push_back(Object);
  }
  void UnregisterCancellable(TCancellable* Object) override {
    std::lock_guard<std::mutex> guard(Lock);
    std::erase(Registered, Object);
  }
  void SetAnalysisInfo(TAnalysisInfo* Info, TProgressDataSizesFunc = {}) override { FInfo = Info; }
  TAnalysisInfo* GetAnalysisInfo() const override { return FInfo; }

  bool HasRow(const std::string& Prefix) {
    std::lock_guard<std::mutex> guard(Lock);
    for (const auto& r : Rows)
      if (r.rfind(Prefix, 0) == 0) return true;
    return false;
  }

  std::mutex Lock;
  std::vector<int32_t> Percents;
  std::vector<std::string> Rows;
  std::vector<TCancellable*> Registered;

 private:
  TAnalysisInfo* FInfo = nullptr;
};

}  // namespace zova::mltest
