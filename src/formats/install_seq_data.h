#pragma once
// Installing read sequence data as the active data set. Every sequence
// reader ends in the same step: its taxa and sequences become a new
// TD_InputSeqData with its taxon list, genes and domains, site marks,
// symbols and data-type flags; the user is asked whether nucleotide data are
// protein-coding and which genetic code applies; the sequence data explorer
// and its dialogs are created; and the main window is told about the data.
//
// The members: ActivateParsedSequenceData (own format), ActivateFastaData,
// ActivateNexusData (with the small NEXUS reading front ReadNexusFile), and
// the general InstallSequenceData that they share, open to any other reader.
//
// A failed installation shows its error, frees what it built and returns
// false; the active data set is replaced only once the new one is complete.
// The windows (explorer, dialogs, genetic-code dialog, information window)
// are reached through ISeqDataInstallHost, which the user interface installs;
// questions go through the platform dialogs, so tests can answer them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/token_codes.h"

namespace zova {

class IDataSourceFile;
class IRuntimeProgress;
class TAllDomainInfo;
class TAllSiteDomainMark;
class TDataFileInfo;
class TLexSeq;
class TNexusFile;
class TOtuInfo;
struct TFastaAlignment;

// The question asked before the genetic code.
inline constexpr char ProteinCodingQuestion[] = "Protein-coding nucleotide sequence data?";
// The data explorers are disabled above this many bases (taxa x sites).
inline constexpr int64_t LargeDataBaseLimit = 2000000000;

// ---- The windows an installation reaches ----
class ISeqDataInstallHost {
 public:
  virtual ~ISeqDataInstallHost() = default;
  // The taxa-and-groups and genes-and-domains dialogs (TaxaGpsDlg, GeneDomainDlg).
  virtual void CreateTaxaGpsDlg() {}
  virtual void CreateGeneDomainDlg() {}
  // The explorer's view state (VS_SeqDataExplorer) and window (V_SeqDataExplorer).
  virtual void CreateSeqDataExplorerViewState() {}
  virtual void CreateSeqDataExplorer(const std::string& /*Caption*/) {}
  // Called once the new data set is active.
  virtual void InitializeSeqDataExplorer() {}
  virtual void InitializeSeqDataExplorerViewState() {}
  // After a failed installation: frees the explorer, its view state and both dialogs.
  virtual void FreeSeqDataExplorers() {}
  // The information window that explains disabled explorers.
  virtual void ShowLargeDataInfo(const std::string& /*Text*/) {}
  virtual void RepaintMainWindow() {}

  // ---- The genetic-code dialog ----
  // Selects the named table; false with the dialog's message ("Code Table : "
  // + Name + " was not found.") when it does not know the name.
  virtual bool SetCodeTableName(const std::string& Name, std::string& ErrorMessage);
  // Shows the dialog modally; true when the user chose OK. The default asks
  // nobody and keeps the selection (the standard code unless one was named).
  virtual bool ShowGeneticCodeDialog() { return true; }
  virtual std::string GetCodeTableName() const;
  // The selected table's 64 letters.
  virtual std::string GetCodeTable() const;

 protected:
  int32_t FSelectedCodeTable = 0;  // index among the default code tables
};

// The installed host; never null.
ISeqDataInstallHost& SeqDataInstallHost();
// Installs Impl (not owned; null restores the default); returns the previous one.
ISeqDataInstallHost* SetSeqDataInstallHost(ISeqDataInstallHost* Impl);

// ---- The shared installation ----
// When the protein-coding question is put.
enum class TProteinCodingQuestion : uint8_t {
  Never,
  // Nucleotide data without "!Format" statement and with fewer than two genes or domains.
  WhenNoFormatAndFewDomains,
  // Nucleotide data.
  WhenNucleotide,
};

// What a reader hands over; see InstallSequenceData.
struct TSeqDataToInstall {
  std::string DataFileName;
  TSnTokenCode DataType = snNoToken;
  // snNucleotide (and, for NEXUS and FASTA, snCoding) count as nucleotide data.
  bool CodingCountsAsNucleotide = false;
  int32_t NoOfTaxa = 0;
  int32_t NoOfSites = 0;
  char GapSym = '-';
  char MissingSym = '?';
  char IdenticalSym = '.';
  // The genetic code named in the file; the user is asked when it is empty
  // or unknown.
  std::string CodeTableName;
  // The file had a "!Format" statement (a cancelled genetic-code dialog then
  // keeps the data coding).
  bool FormatSeen = false;
  TProteinCodingQuestion AskProteinCoding = TProteinCodingQuestion::Never;
  // Genes and domains with their site marks; both null for the default
  // domain "Data" over all sites.
  std::unique_ptr<TAllDomainInfo> Domains;
  std::unique_ptr<TAllSiteDomainMark> SiteMarks;
  // With the default domain: its coding flag (codon start 0), as a NEXUS
  // block states it.
  bool DefaultDomainCoding = false;
  // Status row shown while the taxa are set up.
  std::string FirstStatus = "Setting up Sequence/group names";
  // The explorer's view state even without explorers (NEXUS, own format).
  bool ViewStateWithoutExplorers = true;
  // The explorer window is initialised only while the data are not too large (FASTA).
  bool InitExplorerOnlyWhenNotLarge = false;
  // What the main window shows.
  std::string MainWindowTitle;
  std::string MainWindowDescription;
  // The parsed source file the data set keeps (NEXUS).
  std::unique_ptr<IDataSourceFile> SourceFile;

  // Names taxon Index (0-based, input order) and sets its group, species,
  // population, outgroup flag and attributes on Info.
  std::function<void(int32_t Index, TOtuInfo& Info)> SetUpTaxon;
  // Writes taxon Index's NoOfSites characters and a closing zero into Buffer.
  std::function<void(int32_t Index, char* Buffer)> FillSequence;
};

// Builds the data set from Data and makes it D_InputSeqData. Progress (may
// be null) gets the status rows and the gauge; with CreateExplorers false no
// window or dialog is created. Returns false after showing the error when
// the installation failed; the previous active data set then stays.
bool InstallSequenceData(TSeqDataToInstall& Data, IRuntimeProgress* Progress, bool CreateExplorers);

// ---- The members ----
// What the own-format sequence reader has read (ReadData done). The parser
// keeps its sequence pieces; its genes, domains and site marks move to the data set.
bool ActivateParsedSequenceData(TLexSeq& Parser, IRuntimeProgress* Progress, bool CreateExplorers);
// Aligned FASTA data; the sequence buffers are taken from Alignment.
bool ActivateFastaData(const TDataFileInfo& Info, TFastaAlignment& Alignment, IRuntimeProgress* Progress,
                       bool CreateExplorers);
// The selected (else the first) CHARACTERS block of a parsed NEXUS file,
// which the data set keeps.
bool ActivateNexusData(std::unique_ptr<TNexusFile> NexusFile, IRuntimeProgress* Progress, bool CreateExplorers);
// Parses a NEXUS file and installs it; false with the error position and
// message when it could not be read or installed.
bool ParseNexusFile(const TDataFileInfo& Info, int32_t& ErrorLine, int32_t& ErrorColumn, std::string& ErrorMessage,
                    IRuntimeProgress* Progress, bool CreateExplorers);
// The NEXUS reader behind a progress window; shows its own errors (the file
// opened in the text editor at the error) and returns false for them.
bool ReadNexusFile(const TDataFileInfo& Info, bool CreateExplorers);

// Whether data of this size disable the data explorers: more than
// LargeDataBaseLimit bases (computed in 64 bits), except in prototyper or
// developer mode.
bool ExceedsLargeDataLimit(int64_t TaxaCount, int64_t SiteCount);
// The text of the information window of disabled explorers.
std::string LargeDataInfoText(const std::string& DataTypeText, int64_t TaxaCount, int64_t SiteCount);

}  // namespace zova
