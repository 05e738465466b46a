#pragma once
// TLexSeq reads a sequence file of the program's own text format: the header
// ("#zova", title, description and format commands), then the taxon rows,
// each a label followed by the taxon's characters, optionally in interleaved
// blocks, between which gene, domain and site-label statements may stand
// (domain_statements.cpp). It checks every character against the data type
// and the symbols, works out the number of taxa and sites from what it reads,
// compares them with the declared numbers, and afterwards hands out each
// taxon's whole sequence with identical-site symbols replaced by the first
// sequence's characters.
//
// Use: create, SetKeywords, SetDataFile (or SetDataFromStringList),
// optionally SetRuntimeProgress / SetStopButton; ReadHeader; when no
// "!Format" statement was read the caller may write the data type, layout
// and symbols; ReadData; then the results and GetSequence for every taxon.
// A reader is used once. Sites are 0-based here; messages and "codonstart"
// count from 1.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/longint_list.h"
#include "data/domain_info.h"
#include "formats/own_format_tokenizer.h"

namespace zova {

class TLexSeq : public TTokenizer {
 public:
  TLexSeq();
  ~TLexSeq() override;

  bool ReadHeader();
  bool ReadData();

  // The whole sequence of taxon Index: FNoOfSites characters and a closing
  // zero. Raises "Index overrun in TLexSeq." for an index outside the taxa
  // and "Site count mismatch in TLexSeq." when the pieces do not add up.
  std::unique_ptr<char[]> GetSequence(int32_t Index) const;
  // The same into Dest, which holds at least FNoOfSites + 1 bytes.
  void GetSequenceInto(int32_t Index, char* Dest) const;

  // ---- Format handlers and symbol checks ----
  void UpdateOptions(const std::string& Variable, const std::string& Value);
  void UpdateDefaults();
  void IsEverythingOK();
  void ExamineThreeSymbols(char Gap, char Missing, char Identical);
  static bool ValidNucSpecialIs(char Ch);
  static bool ValidAminoSpecialIs(char Ch);
  bool IsValidBase(char Ch) const;

  // An older way to count taxa and blocks; the reading path does not use it.
  void DetectNoOfTaxa(int32_t& Taxa, int32_t& Blocks) const;

  // ---- Genes, domains and site labels (domain_statements.cpp) ----
  void ProcessCommandStatement(int32_t Site, bool ReadNew);
  void ProcessMarkStatement(int32_t FirstSite, int32_t LastSite);
  // Builds FSiteDomainMark once (a file without statements gets one domain
  // "Data" over all sites).
  void ConstructAllSiteDomainMark();
  int32_t GetNoOfDomains() const { return FAllDomainInfo ? FAllDomainInfo->GetNoOfDomains() : 0; }
  int32_t GetNoOfLabelledSites() const { return FLabelledSites.Count(); }
  int32_t GetLabelledSiteNo(int32_t Index) const { return FLabelledSites.Get(Index); }
  char GetSiteLabel(int32_t Index) const { return FSiteLabels.at(static_cast<size_t>(Index)); }

  // ---- Results ----
  int32_t FNoOfSites = 0;
  std::string FCodeTableName;
  // Handed to the caller (who takes them with std::move).
  std::unique_ptr<TAllDomainInfo> FAllDomainInfo;
  std::unique_ptr<TAllSiteDomainMark> FSiteDomainMark;

 private:
  void ReadSequenceData();
  void ReadLabelAndSequence();
  // Reads the characters of one row into FRowBuffer.
  void ReadRowCharacters();
  void CloseDataSection();
  void ReadDataCommand();
  // Asks whether to go on with the counts read; raises Message unless Yes.
  void ConfirmCountMismatch(const std::string& Message);
  void BuildBaseTables();
  void AddTaxonFromLabel();
  int32_t FindTaxon(const std::string& Name) const;

  std::vector<std::string> FSeqPieces;  // one per row, in reading order
  TLongintList FLabelledSites;
  std::vector<char> FSiteLabels;
  bool FDomainOpen = false;
  int32_t FDomainStart = -1;
  int32_t FCodonStart = 0;
  std::string FDomainName;
  std::string FGeneName;
  TSnTokenCode FProperty = snNoncoding;
  std::string FRowBuffer;
  bool FPendingCommand = false;
  bool FFirstBlock = true;
  int32_t FSitesDone = 0;
  int32_t FSeqsPerBlock = 0;
  int32_t FBlocksDone = 0;
  int32_t FCurBlockSites = 0;
  int32_t FCurBlockSeqs = 0;
  int32_t FBlockStartSite = 0;
  int32_t FBlockEndSite = 0;
  int32_t FFirstRowLength = 0;

  // Lower-case taxon name -> index in FTaxa.
  std::unordered_map<std::string, int32_t> FTaxonIndex;
  // Per byte: a valid character of a row (the identical symbol excluded in
  // the first table, included in the second).
  std::array<bool, 256> FValidFirstRow{};
  std::array<bool, 256> FValidOtherRow{};
};

}  // namespace zova
