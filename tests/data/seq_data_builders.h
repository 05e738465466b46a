#pragma once
// Small sequence data sets for the tests of the data subsets and the
// composition statistics.

#include <memory>
#include <string>
#include <vector>

#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"

namespace zova::testing_data {

// Taxa t1, t2, ... holding Rows; nucleotides or amino acids.
inline std::unique_ptr<TD_InputSeqData> MakeSeqDataOf(const std::vector<std::string>& Rows, bool Nuc = true) {
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(Nuc);
  data->SetIsAmino(!Nuc);
  for (size_t i = 0; i < Rows.size(); ++i) data->AddTaxon("t" + std::to_string(i + 1), Rows[i]);
  return data;
}

// The same, initialised.
inline std::unique_ptr<TD_InputSeqData> MakeReadySeqData(const std::vector<std::string>& Rows, bool Nuc = true) {
  auto data = MakeSeqDataOf(Rows, Nuc);
  data->Initialize();
  return data;
}

struct TDomainSpec {
  TDomainSpec(int32_t AFrom, int32_t ATo, bool ACoding, std::string AName, std::string AGene = {},
              int32_t ACodonStart = 0, bool AUsed = true)
      : From(AFrom),
        To(ATo),
        Coding(ACoding),
        Name(std::move(AName)),
        Gene(std::move(AGene)),
        CodonStart(ACodonStart),
        Used(AUsed) {}
  int32_t From;
  int32_t To;
  bool Coding;
  std::string Name;
  std::string Gene;
  int32_t CodonStart;
  bool Used;
};

// Genes and domains over the given ranges (before Initialize). Any coding
// range makes the data coding.
inline void AddDomains(TD_InputSeqData& Data, const std::vector<TDomainSpec>& Specs) {
  auto domains = std::make_unique<TAllDomainInfo>();
  auto marks = std::make_unique<TAllSiteDomainMark>();
  marks->SetNoOfSites(Data.GetNoOfSites());
  int n = 0;
  for (const TDomainSpec& s : Specs) {
    auto d = std::make_unique<TDomainInfo>();
    d->Name = s.Name.empty() ? "d" + std::to_string(n + 1) : s.Name;
    d->GeneName = s.Gene;
    d->IsCoding = s.Coding;
    d->CodonStart = s.CodonStart;
    d->FromSite = s.From;
    d->ToSite = s.To;
    d->IsUsed = s.Used;
    if (s.Coding) Data.SetIsCoding(true);
    marks->SetDomainMarks(s.From, s.To, domains->Add(std::move(d)));
    ++n;
  }
  Data.SetAllDomainInfo(std::move(domains));
  Data.SetDomainMarks(std::move(marks));
}

// Coding data: one coding domain over every site, codons from site 0.
inline std::unique_ptr<TD_InputSeqData> MakeCodingData(const std::vector<std::string>& Rows) {
  auto data = MakeSeqDataOf(Rows);
  AddDomains(*data, {{0, data->GetNoOfSites() - 1, true, "gene"}});
  data->Initialize();
  return data;
}

inline TOtuInfoList AllTaxa(const TD_InputSeqData& Data) {
  TOtuInfoList list;
  for (const auto& info : Data.GetOtuInfos()->Items()) list.push_back(info.get());
  return list;
}

}  // namespace zova::testing_data
