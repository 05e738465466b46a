#pragma once
// Shared by the tests of the data writers: small data sets built in code and
// the independent readers of tests/data/read_exports.py (Biopython for NEXUS,
// FASTA and PHYLIP; a reader of the own format written from its grammar).

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "results/workbook_reader.h"

namespace zova::test {

struct TSeqRow {
  std::string Name;
  std::string Seq;
  std::string Group = {};
};

// A domain or gene over sites From..To (0-based, inclusive).
struct TDomainDef {
  std::string Name;
  int32_t From;
  int32_t To;
  bool Coding = false;
  int32_t CodonStart = 0;
  std::string GeneName = {};
  bool IsGene = false;
};

// Nucleotide (or protein) data with the given rows, domains marked in the
// order given (later ones over earlier ones) and initialised.
inline std::unique_ptr<TD_InputSeqData> MakeSeqData(const std::vector<TSeqRow>& Rows, bool IsNuc = true,
                                                    const std::vector<TDomainDef>& Domains = {}, bool Coding = false) {
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(IsNuc);
  data->SetIsAmino(!IsNuc);
  data->SetIsCoding(Coding);
  for (const TSeqRow& r : Rows) data->AddTaxon(r.Name, r.Seq, r.Group);
  auto infos = std::make_unique<TAllDomainInfo>();
  auto marks = std::make_unique<TAllSiteDomainMark>();
  marks->SetNoOfSites(data->GetNoOfSites());
  for (const TDomainDef& d : Domains) {
    auto info = std::make_unique<TDomainInfo>();
    info->Name = d.Name;
    info->GeneName = d.GeneName;
    info->IsGene = d.IsGene;
    info->IsCoding = d.Coding;
    info->CodonStart = d.CodonStart;
    info->FromSite = d.From;
    info->ToSite = d.To;
    TDomainInfo* raw = infos->Add(std::move(info));
    marks->SetDomainMarks(d.From, d.To, raw);
  }
  data->SetAllDomainInfo(std::move(infos));
  data->SetDomainMarks(std::move(marks));
  data->Initialize();
  return data;
}

// What read_exports.py finds in File read as Kind.
inline nlohmann::json ReadExport(const std::string& Kind, const std::string& File) {
  const std::string python = ReaderPython();
  if (access(python.c_str(), X_OK) != 0) {
    ADD_FAILURE() << python << " is missing; scripts/setup-debian.sh installs it with python3-biopython";
    return {};
  }
  std::vector<std::string> argv{python, std::string(ZOVA_SOURCE_DIR) + "/tests/data/read_exports.py", Kind, File};
  std::string out, err;
  const int code = RunProgram(argv, out, err, File + ".stderr");
  std::filesystem::remove(File + ".stderr");
  if (code != 0) {
    ADD_FAILURE() << "The independent " << Kind << " reader failed on " << File << " (exit " << code << "): " << err
                  << "\n--- file ---\n"
                  << ReadFileBytes(File);
    return {};
  }
  return nlohmann::json::parse(out);
}

inline std::vector<std::string> FileLines(const std::string& File) {
  std::vector<std::string> lines;
  std::ifstream in(File);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace zova::test
