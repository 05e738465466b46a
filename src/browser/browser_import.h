#pragma once
// TBrowserImportController: one import of sequences shown on a web page (an
// NCBI record, a BLAST result, any page with FASTA or GenBank text) into the
// alignment explorer. It recognises the format of the page's lines, splits
// GenBank text into records, finds their coding regions (CDS), builds the
// sequences, names them after the user's choices on the sequence-label page
// and hands them to the import target (html_options.h). Records are parsed
// by TSequenceFactory.
//
// Indices are 0-based (records, regions, arguments). The controller owns its
// lines, records and sequences. Messages to the user go to the options
// dialog's message page. User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/html_options.h"
#include "common/string_list.h"
#include "common/token_codes.h"
#include "common/zova_consts.h"
#include "data/sequence_factory.h"
#include "data/sequence_list.h"

namespace zova {

class TBrowserImportController {
 public:
  TBrowserImportController() = default;

  // FASTA (at least one title line) or GenBank; sets the format and the data
  // type. False, format unchanged, for anything else. FASTA validation drops
  // the lines holding "External link" from Lines.
  bool ValidateData(TStringList& Lines);
  TWebSeqDataFormat GetWebDataFormat() const { return WebDataFormat; }
  // The FASTA route: builds the sequences and hands them to the target.
  void ExportFastaToAlignEditor(TStringList& Lines);
  // Keeps a copy of the lines; finds the GenBank records and their regions.
  void SetRawSequenceData(const TStringList& Lines);
  // Some record's first region is a real coding region (not "full sequence").
  bool HasCDSs() const;
  const TCdsArrayArray& GetCDSs();
  int32_t NumValidGenbankResults() const { return static_cast<int32_t>(CDSs.size()); }
  // 0 for an index outside the records.
  int32_t NumCDSs(int32_t RecordIndex) const;
  // Choices[i][j]: region j of record i is wanted. The wanted regions replace CDSs.
  void UpdateIncludedCDSs(const TBoolArrayArray& Choices);
  // The first record as a sequence. Raises EZovaError "No GenBank record was
  // found in the web document" when there is none.
  std::unique_ptr<TSequence> GetFirstGenbankSequence();
  // One sequence per record (only records with chosen regions when
  // UseChosenCDSs); kept as SequenceList; returns a copy.
  std::unique_ptr<TSequenceList> BuildSequenceListFromGenbank();
  // The sequence-label reply: names the sequences and hands them over.
  // Raises EZovaError with the page's text on an error reply.
  void ProcessSeqNameOptionsMessage(const TProcessMessage& Message, bool& Result);
  // A message on the options dialog's message page.
  void DisplayJSMessageDialog(const std::string& Text);
  void ProcessJSMessage(const TProcessMessage& Message, bool& Result);

  bool ValidateFastaData(TStringList& Lines);
  bool ValidateGenbankData(const TStringList& Lines);
  bool ValidateMessyFastaData(const TStringList& Lines);
  std::unique_ptr<TSequenceList> GetSequenceList() const;
  void SetSequenceList(std::unique_ptr<TSequenceList> List) { SequenceList = std::move(List); }
  TSnTokenCode GetDataType() const { return DataType; }
  const std::vector<TStringList>& GetGenbankRecords() const { return GenbankRecords; }

  bool UseChosenCDSs = false;

 private:
  void DetermineDataType(const TStringList& Lines, bool IsFasta);
  bool FindGenbankValidRegions();
  void FindCDSs();
  void BuildSequenceListFromFasta(const TStringList& Lines);
  void ExportToAlignEditor();

  TStringList RawData;
  std::unique_ptr<TSequenceList> SequenceList;
  TSequenceFactory SequenceFactory;
  bool TriedFasta = false;
  bool TriedGenbank = false;
  std::string UseInitialInSpecies;
  TSnTokenCode DataType = snNoToken;
  TWebSeqDataFormat WebDataFormat = wsdfUnknown;
  std::vector<TStringList> GenbankRecords;
  TCdsArrayArray CDSs;
};

// The message page's script.
std::string JsMessagePageScript(const std::string& Text);
// Shows Text on the options dialog's message page, whose OK only hides the
// dialog; does nothing when no dialog is installed.
void ShowJsMessagePage(const std::string& Text);

// The species text as a sequence label shows it when abbreviation is on:
// "Homo sapiens" becomes "H. sapiens"; a one-word name stays as it is.
std::string AbbreviatedSpecies(const std::string& Species);
// The value of a label key of the sequence-label page for Seq ("species",
// "uids", ...); an unknown key is its own value.
std::string MapNameFieldToValue(const std::string& Key, const TSequence& Seq, bool AbbreviateSpecies);

}  // namespace zova
