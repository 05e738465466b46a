// Gene, domain and site-label statements of own-format sequence files: the
// part of TLexSeq that reads "!gene ...;", "!domain ...;" and "!label ...;"
// between the blocks of taxon rows, and turns them into genes and domains
// (TDomainInfo) and per-site marks (TAllSiteDomainMark).
//
// A gene or domain statement opens a gene or domain at the first site of the
// block that follows it; the next such statement, or the end of the data,
// closes it at the last site before that point. A label statement gives one
// label character to each site of the block just read ("_" for none).

#include <algorithm>

#include "common/char_codes.h"
#include "formats/own_format_reader.h"

namespace zova {

void TLexSeq::ReadDataCommand() {
  NextToken();
  SkipCommentsAndStrings();
  const bool isLabel = TokenSymbolIs("label");
  if (!isLabel && !TokenSymbolIs("gene") && !TokenSymbolIs("domain"))
    Error("All command statements in sequence data files must begin with gene, domain or mark keywords.");
  FBlockEndSite = FBlockStartSite + FCurBlockSites - 1;
  if (isLabel) {
    if (FFirstBlock) {
      FSeqsPerBlock = FCurBlockSeqs;
      FCurBlockSeqs = 0;
    }
    FSitesDone += FCurBlockSites;
    if (FCurBlockSites > 0)
      ProcessMarkStatement(FBlockStartSite, FBlockEndSite);
    else
      Error("No sequence data in the current block, so Mark statement is invalid.");
    FCurBlockSites = 0;
    return;
  }
  if (!FFirstBlock && FCurBlockSeqs != FSeqsPerBlock) Error("Previous block did not contain enough sequences.");
  if (FCurBlockSeqs > 0 && (FFirstBlock || FCurBlockSeqs == FSeqsPerBlock)) FSitesDone += FCurBlockSites;
  ProcessCommandStatement(FSitesDone, true);
  FCurBlockSites = 0;
  FCurBlockSeqs = 0;
}

void TLexSeq::ProcessCommandStatement(int32_t Site, bool ReadNew) {
  if (FDomainOpen) {
    auto info = std::make_unique<TDomainInfo>();
    info->Name = FDomainName;
    info->FromSite = FDomainStart;
    info->ToSite = Site - 1;
    if (!FGeneName.empty()) info->GeneName = FGeneName;
    info->IsCoding = false;
    if (FDataType == snNucleotide && (FProperty == snExon || FProperty == snCoding)) {
      info->IsCoding = true;
      info->CodonStart = FCodonStart;
    }
    FAllDomainInfo->Add(std::move(info));
    FDomainName.clear();
    FGeneName.clear();
    FProperty = snNoncoding;
    FDomainOpen = false;
  } else {
    FProperty = snNoncoding;
  }
  if (FCurBlockSeqs > 0 && FSeqsPerBlock <= 0) FSeqsPerBlock = FCurBlockSeqs;
  if (!ReadNew) return;

  // A list of assignments up to ";", the command word being the first variable.
  FPushedBack = false;
  std::string variable, value;
  for (;;) {
    if (FToken == '[' || FToken == '"') {
      SkipCommentsAndStrings();
      continue;
    }
    if (FToken == ';') break;
    if (FToken == '#' || FToken == '!' || FToken == toEOF)
      Error(" all command statements should end with a semicolon.");
    ReadAssignmentStatement(variable, value);
    UpdateOptions(variable, value);
    NextToken();
  }
  if (FProperty == snDomainEnd) return;
  FDomainStart = std::max(Site, 0);
  if (!FGeneName.empty() && FDomainName.empty()) FDomainName = FGeneName + " data";
  if (FGeneName.empty() && FDomainName.empty()) Error("No Gene/Domain name given.");
  FDomainOpen = true;
}

void TLexSeq::ProcessMarkStatement(int32_t FirstSite, int32_t LastSite) {
  FPushedBack = false;
  int32_t site = FirstSite;
  FSingleChar = true;
  FMaxTokenLen = 1;
  struct TResetSingleChar {
    bool& Flag;
    ~TResetSingleChar() { Flag = false; }
  } reset{FSingleChar};
  for (;;) {
    NextToken();
    if (FToken == ';') break;
    SkipCommentsAndStrings();
    if (FToken == ';') break;
    if (FToken == '#' || FToken == '!' || FToken == toEOF) Error("All mark statements must end with a semicolon");
    if (site > LastSite) Error("Mark statements contains too many labels");
    const std::string_view text = TokenView();
    const char ch = text.empty() ? '\0' : text[0];
    if (!IsValidSiteLabel(ch)) Error("Invalid site mark found.");
    if (ch != '_') {
      FLabelledSites.Add(site);
      FSiteLabels.push_back(ch);
    }
    ++site;
  }
  FPushedBack = false;
}

void TLexSeq::ConstructAllSiteDomainMark() {
  if (FSiteDomainMark) return;
  FSiteDomainMark = std::make_unique<TAllSiteDomainMark>();
  FSiteDomainMark->SetNoOfSites(FNoOfSites);
  if (!FAllDomainInfo) FAllDomainInfo = std::make_unique<TAllDomainInfo>();
  if (FAllDomainInfo->GetNoOfDomains() == 0) {
    auto data = std::make_unique<TDomainInfo>();
    data->Name = "Data";
    data->FromSite = 0;
    data->ToSite = FNoOfSites - 1;
    FAllDomainInfo->Add(std::move(data));
  }
  for (const auto& info : FAllDomainInfo->DomainInfos()) {
    if (!info->GetIsDomain() || info->FromSite < 0) continue;
    const int32_t last = std::min(info->ToSite, FNoOfSites - 1);
    for (int32_t s = info->FromSite; s <= last; ++s) FSiteDomainMark->SetDomainMark(s, info.get());
  }
  for (int32_t i = 0; i < FLabelledSites.Count(); ++i) {
    const int32_t s = FLabelledSites.Get(i);
    if (s >= 0 && s < FNoOfSites) FSiteDomainMark->SetSiteMark(s, FSiteLabels[static_cast<size_t>(i)]);
  }
}

}  // namespace zova
