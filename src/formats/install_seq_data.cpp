/*
 * Turns what a reader has parsed into a TD_InputSeqData and makes that the active data set. The
 * three Activate functions describe their source in a TSeqDataToInstall, with callbacks that
 * deliver one taxon at a time, and InstallSequenceData does the rest for them. It works in a fixed
 * order: taxa and characters, domains and site marks, the user's answers, the genetic code, then
 * the hand-over and activation. Windows and the selected code table are reached through the
 * installed host. ParseNexusFile and ReadNexusFile put parsing, error positions and a progress
 * window in front of the NEXUS path.
 */
#include "formats/install_seq_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/genetic_codes.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "data/sequence_name_filter.h"
#include "formats/data_file_info.h"
#include "formats/fasta_reader.h"
#include "formats/nexus_characters_block.h"
#include "formats/nexus_file.h"
#include "formats/open_data_file.h"
#include "formats/own_format_reader.h"
#include "platform/dialogs.h"

namespace zova {

// ---- The host ----

namespace {

// The fallback host lives as long as the program, so SeqDataInstallHost can return a reference
// whether or not a user interface has installed its own. InstalledHost is a plain pointer: whoever
// installs a host must take it out again before destroying it.
ISeqDataInstallHost DefaultHost;
ISeqDataInstallHost* InstalledHost = nullptr;

// Code-table names compare ignoring case, with "_" and blank alike (the own
// format writes names with underscores).
std::string CodeTableKey(std::string_view Name) {
  // Trimming comes before the replacement, so only real blanks are cut from the ends.
  // "Vertebrate_Mitochondrial" and " vertebrate mitochondrial" both give "vertebrate
  // mitochondrial".
  std::string key = LowerCase(Trim(Name));
  std::replace(key.begin(), key.end(), '_', ' ');
  return key;
}

}  // namespace

// Searches the default tables from index 0 and takes the first whose key matches. The index found
// is what GetCodeTableName and GetCodeTable read later. When nothing matches, the earlier
// selection stays and only ErrorMessage changes; on success ErrorMessage is left alone.
bool ISeqDataInstallHost::SetCodeTableName(const std::string& Name, std::string& ErrorMessage) {
  const std::string key = CodeTableKey(Name);
  const int32_t n = GetNoOfDefaultCodeTables();
  for (int32_t i = 0; i < n; ++i) {
    if (CodeTableKey(GetDefaultCodeTableName(i)) == key) {
      FSelectedCodeTable = i;
      return true;
    }
  }
  ErrorMessage = "Code Table : " + Name + " was not found.";
  return false;
}

std::string ISeqDataInstallHost::GetCodeTableName() const { return GetDefaultCodeTableName(FSelectedCodeTable); }

std::string ISeqDataInstallHost::GetCodeTable() const { return GetDefaultCodeTable(FSelectedCodeTable); }

ISeqDataInstallHost& SeqDataInstallHost() { return InstalledHost ? *InstalledHost : DefaultHost; }

ISeqDataInstallHost* SetSeqDataInstallHost(ISeqDataInstallHost* Impl) {
  ISeqDataInstallHost* previous = InstalledHost;
  InstalledHost = Impl;
  return previous;
}

// ---- The information window ----

std::string LargeDataInfoText(const std::string& DataTypeText, int64_t TaxaCount, int64_t SiteCount) {
  std::string s;
  s += "    The Sequence Data Explorer is disabled because the size of the active dataset exceeds it's capacity.\n\n";
  s += "    No. of Taxa:  " + FormatFloatN(static_cast<long double>(TaxaCount), 0) + "\n";
  s += "    No. of Sites: " + FormatFloatN(static_cast<long double>(SiteCount), 0) + "\n";
  s += "    Data Type:    " + DataTypeText + "\n\n";
  s += "    The active data is currently stored in memory and analyses can still be run using the active " +
       DataTypeText + " data.";
  return s;
}

// The 64-bit parameters widen the caller's 32-bit counts before they are multiplied, so the
// product of two such counts can't overflow. The limit itself is still allowed: 20,000 taxa with
// 100,000 sites make exactly 2,000,000,000 and pass, while 100,001 sites exceed it.
bool ExceedsLargeDataLimit(int64_t TaxaCount, int64_t SiteCount) {
  return TaxaCount * SiteCount > LargeDataBaseLimit && !IsPrototyper.load() && !IsDeveloper.load();
}

// ---- The shared installation ----

namespace {

void SetStatus(IRuntimeProgress* Progress, const std::string& Status) {
  if (Progress) Progress->UpdateRunStatusInfo("Status", Status);
}

void SetGauge(IRuntimeProgress* Progress, int32_t Percent) {
  if (Progress) Progress->SetProgress(Percent);
}

// The default domain "Data" over all sites, with its marks.
void AddDefaultDataDomain(TAllDomainInfo& Domains, TAllSiteDomainMark& Marks, int32_t NoOfSites) {
  // Site ranges are 0-based and include both ends, so 900 sites give 0 to 899. With no sites
  // ToSite becomes -1, an empty range.
  auto data = std::make_unique<TDomainInfo>();
  data->Name = "Data";
  data->FromSite = 0;
  data->ToSite = NoOfSites - 1;
  // Domains takes over the object, and the marks get only the pointer it returns. The marks
  // therefore depend on the domain list and must not be used after it is gone.
  TDomainInfo* raw = Domains.Add(std::move(data));
  if (NoOfSites > 0) Marks.SetDomainMarks(0, NoOfSites - 1, raw);
}

// Two taxa of one name could not be told apart in a tree, a matrix or a
// table: the later ones are numbered as the Alignment Explorer numbers them.
// Returns the notice for the user ("" when all names differ).
std::string KeepSeqNamesApart(TAllOtuInfo& Infos) {
  // The list is filled in taxon order, so the Row of a reported change is also the index of the
  // taxon to rename. Every taxon must already be in Infos, since each entry is used without a null
  // check.
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(Infos.GetNoOfOtus()));
  for (int32_t i = 0; i < Infos.GetNoOfOtus(); ++i) names.push_back(Infos.GetOtuInfo(i)->GetName());
  const std::vector<TSeqNameChange> changes = MakeSeqNamesDistinct(names);
  for (const TSeqNameChange& c : changes) Infos.GetOtuInfo(c.Row)->SetName(c.New);
  return SeqNameChangesMessage(changes);
}

}  // namespace

// Data is used up by the call: its source file, domains and site marks are moved out, even when
// the installation then fails. The new set stays in the local pointer until it is complete, and
// the flag "active" tells the error handler who owns it at that moment.
bool InstallSequenceData(TSeqDataToInstall& Data, IRuntimeProgress* Progress, bool CreateExplorers) {
  ISeqDataInstallHost& host = SeqDataInstallHost();
  std::unique_ptr<TD_InputSeqData> data;
  bool active = false;
  try {
    const int32_t n = Data.NoOfTaxa;
    const int32_t s = Data.NoOfSites;
    const TSnTokenCode t = Data.DataType;
    // A set without taxa is refused, but zero sites are accepted: each sequence is then just its
    // closing zero.
    if (n <= 0) throw EZovaError("No sequences found");
    if (s < 0) throw EZovaError(fmt::format("Invalid number of sites: {}", s));
    if (!Data.SetUpTaxon || !Data.FillSequence) throw EZovaError("No sequence data to install");

    data = std::make_unique<TD_InputSeqData>();
    data->SetDataFileName(Data.DataFileName);
    data->SetProgress(Progress);
    // The file moves into the data set before the taxa are read. The NEXUS callbacks point into
    // it, so it has to stay alive throughout the loop below; moving the owning pointer doesn't
    // move the file object.
    if (Data.SourceFile) data->SetNexusFile(std::move(Data.SourceFile));

    // Taxa and their characters.
    SetStatus(Progress, Data.FirstStatus);
    auto infos = std::make_unique<TAllOtuInfo>();
    infos->SetNoOfOtus(n);
    SetGauge(Progress, 0);
    int32_t lastPercent = 0;
    for (int32_t i = 0; i < n; ++i) {
      auto info = std::make_unique<TOtuInfo>();
      info->Id = i;
      Data.SetUpTaxon(i, *info);
      // Set after the reader's callback, so every taxon starts out in use whatever the callback
      // did.
      info->IsUsed = true;
      // One character more than the sites, for the closing zero. It is written here after the
      // callback because the FASTA and NEXUS callbacks copy only the sites.
      char* buffer = data->AddSequenceBuffer(static_cast<size_t>(s) + 1);
      Data.FillSequence(i, buffer);
      buffer[s] = '\0';
      info->SetSequence(buffer);
      infos->SetOtuInfo(i, std::move(info));
      // The product is computed in 64 bits because taxon number times 100 leaves the 32-bit range
      // above about 21 million taxa. With 400 taxa, the sixth gives 600 / 400 = 1. The gauge and
      // the event queue are served only when the whole percentage changes, so at most 100 times
      // rather than once per taxon.
      const auto percent = static_cast<int32_t>((static_cast<int64_t>(i) + 1) * 100 / n);
      if (percent != lastPercent) {
        lastPercent = percent;
        SetGauge(Progress, percent);
        ProcessPendingEvents();
      }
    }
    // Names can only be compared once all taxa are set up. The notice is kept back and shown after
    // the data set has been initialized.
    const std::string renamedNotice = KeepSeqNamesApart(*infos);
    if (CreateExplorers) host.CreateTaxaGpsDlg();

    // Genes, domains and site marks.
    SetStatus(Progress, "Setting up genes/domains information");
    ProcessPendingEvents();
    if (CreateExplorers) host.CreateGeneDomainDlg();
    std::unique_ptr<TAllDomainInfo> domains = std::move(Data.Domains);
    std::unique_ptr<TAllSiteDomainMark> marks = std::move(Data.SiteMarks);
    if (!domains) domains = std::make_unique<TAllDomainInfo>();
    // Counted before the default domain is added, so 0 still means that the reader brought none.
    // The protein-coding question below relies on this earlier count.
    const int32_t d = domains->GetNoOfDomains();
    if (!marks) {
      marks = std::make_unique<TAllSiteDomainMark>();
      marks->SetNoOfSites(s);
    }
    // Marks supplied by a reader must cover exactly the sites of the sequences, because both are
    // addressed by the same site index.
    if (marks->GetNoOfSites() != s)
      throw EZovaError(fmt::format("The site marks cover {} sites of {}", marks->GetNoOfSites(), s));
    // Also applies when a reader supplies marks but no domains: the default domain is then marked
    // over all sites.
    if (d == 0) {
      AddDefaultDataDomain(*domains, *marks, s);
      if (Data.DefaultDomainCoding) {
        domains->GetDomainInfo(0)->IsCoding = true;
        domains->GetDomainInfo(0)->CodonStart = 0;
      }
    }
    // Looks up the domain of the first site afresh at each call. The result can be null when that
    // site belongs to no domain, so callers test it. It must not be called once the marks have
    // been moved into the data set.
    auto site0Domain = [&marks]() { return marks->GetDomainMark(0); };

    // For data of type snCoding this is true from FASTA and NEXUS, which set
    // CodingCountsAsNucleotide, and false from the own format, which leaves it off.
    const bool isNuc = t == snNucleotide || (Data.CodingCountsAsNucleotide && t == snCoding);
    bool ask = false;
    switch (Data.AskProteinCoding) {
      case TProteinCodingQuestion::Never:
        break;
      case TProteinCodingQuestion::WhenNoFormatAndFewDomains:
        // Tests the type itself rather than isNuc, so data already declared as coding are not
        // asked about. One domain without a format statement asks; two domains do not.
        ask = t == snNucleotide && !Data.FormatSeen && d < 2;
        break;
      case TProteinCodingQuestion::WhenNucleotide:
        ask = isNuc;
        break;
    }
    if (ask) {
      if (Progress) Progress->Hide();
      const TModalResult answer =
          Dialogs().MessageDlg(ProteinCodingQuestion, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0);
      if (answer == mrYes) {
        // A Yes marks only the domain that holds the first site, with its first codon starting at
        // offset 0. A No leaves the domains as they are.
        if (TDomainInfo* first = site0Domain()) {
          first->IsCoding = true;
          first->CodonStart = 0;
        }
      }
    }

    // The explorer and the large-data limit.
    SetStatus(Progress, "Organizing sequence information");
    ProcessPendingEvents();
    if (CreateExplorers || Data.ViewStateWithoutExplorers) host.CreateSeqDataExplorerViewState();
    if (CreateExplorers)
      host.CreateSeqDataExplorer(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Sequence Data Explorer (" +
                                 ExtractFileName(Data.DataFileName) + ")");
    // Decided once and used three times: for the information window, for disabling the explorers
    // and for skipping the explorer's initialization.
    const bool large = ExceedsLargeDataLimit(n, s);
    if (large) {
      // Read after the protein-coding question, so that a Yes is already reflected in the data
      // type shown.
      const TDomainInfo* first = site0Domain();
      const std::string typeText = MapTokenCodeToDataTypeString(first && first->IsCoding ? snCoding : t);
      host.ShowLargeDataInfo(LargeDataInfoText(typeText, n, s));
    }

    data->SetIsNuc(isNuc);
    data->SetIsAmino(t == snProtein);

    // The genetic code.
    bool coding = false;
    // A known table name settles the code without a dialog. An unknown name shows its message and
    // then falls through to the dialog, as does an empty one.
    if (isNuc && marks->IsCoding()) {
      coding = true;
      bool askCode = true;
      if (!Data.CodeTableName.empty()) {
        std::string message;
        if (host.SetCodeTableName(Data.CodeTableName, message))
          askCode = false;
        else
          Dialogs().ShowMessage(message);
      }
      // The order of the tests matters: the dialog opens only if the code is still undecided.
      // Cancelling it withdraws the coding flag from the first site's domain, unless the file had
      // a format statement; then the data stay coding and use the table selected at that moment.
      if (askCode && !host.ShowGeneticCodeDialog() && !Data.FormatSeen) {
        if (TDomainInfo* first = site0Domain()) {
          first->IsCoding = false;
          first->CodonStart = -1;
        }
        coding = false;
      }
    }
    data->SetIsCoding(coding);
    // Asks the marks again instead of using the local flag, since other domains may still be
    // coding after a cancelled dialog. It follows the dialog so that the host's selection is
    // final.
    if (marks->IsCoding()) {
      data->SetCodeName(host.GetCodeTableName());
      data->SetCodeTable(host.GetCodeTable());
    }

    data->SetGapSym(Data.GapSym);
    data->SetMissSym(Data.MissingSym);
    data->SetIdenSym(Data.IdenticalSym);
    data->SetNoOfTaxa(n);
    // From here on the taxa, and below the domains and marks, belong to the data set and the local
    // pointers are empty. All of it must be handed over before Initialize. The marks keep pointing
    // at the right domains, as only the owning pointers move.
    data->SetOtuInfos(std::move(infos));
    data->SetNoOfSites(s);
    data->SetAllDomainInfo(std::move(domains));
    data->SetDomainMarks(std::move(marks));
    data->Initialize();
    // Initialize judges the size without the prototyper mode; this decision
    // stands, and reaches the main window once the set is active.
    data->SetExplorersDisabled(large);
    SetGauge(Progress, 80);

    if (!renamedNotice.empty()) {
      if (Progress) Progress->Hide();
      Dialogs().ShowMessage(renamedNotice);
    }
    // Only a complete data set replaces the active one.
    SetActiveSeqData(std::move(data));
    active = true;
    // Large FASTA data skip the explorer window's initialization; the other readers leave this
    // switch off and initialize it at any size. The view state is initialized in both cases.
    if (CreateExplorers && !(Data.InitExplorerOnlyWhenNotLarge && large)) {
      host.InitializeSeqDataExplorer();
      SetGauge(Progress, 90);
      ProcessPendingEvents();
    }
    if (CreateExplorers) host.InitializeSeqDataExplorerViewState();

    // Nothing has changed since reading.
    D_InputSeqData->GetDomainMarks()->IsDirty = false;
    D_InputSeqData->GetOtuInfos()->IsDirty = false;
    DataFileOpenerHost().UpdateMainWindow(Data.DataFileName, Data.MainWindowTitle, Data.MainWindowDescription, t);
    SetGauge(Progress, 100);
    // The data set outlives the progress object, which ReadNexusFile destroys on return, so the
    // pointer must not stay behind.
    D_InputSeqData->SetProgress(nullptr);
    return true;
  } catch (const std::exception& e) {
    ShowErrorMessage(e);
    // After activation the failed set is no longer held by the local pointer and has to be removed
    // as the active one. Before it, the reset below frees the unfinished set and the earlier
    // active one is not touched.
    if (active) FreeActiveSeqData();
    data.reset();
    // Called for every failure, even one before the windows were created or with CreateExplorers
    // false, so a host must accept it with nothing to free.
    host.FreeSeqDataExplorers();
    host.RepaintMainWindow();
    return false;
  }
}

// ---- Own format ----

bool ActivateParsedSequenceData(TLexSeq& Parser, IRuntimeProgress* Progress, bool CreateExplorers) {
  // The callbacks below hold the parser by reference. That works because InstallSequenceData calls
  // them before it returns and doesn't keep them.
  TSeqDataToInstall data;
  try {
    data.DataFileName = Parser.FDataFileName;
    data.DataType = Parser.FDataType;
    data.NoOfTaxa = Parser.FNoOfTaxa;
    data.NoOfSites = Parser.FNoOfSites;
    data.GapSym = Parser.FGapSym;
    data.MissingSym = Parser.FMissingSym;
    data.IdenticalSym = Parser.FIdenticalSym;
    data.CodeTableName = Parser.FCodeTableName;
    data.FormatSeen = Parser.FFormatSeen;
    data.AskProteinCoding = TProteinCodingQuestion::WhenNoFormatAndFewDomains;
    data.MainWindowTitle = Parser.FTitle;
    data.MainWindowDescription = Parser.FDescription;
    // Must run before the two moves below, which leave the parser without its domains and marks.
    // An exception here is shown by the local handler, since the one in InstallSequenceData isn't
    // in force yet.
    Parser.ConstructAllSiteDomainMark();
    data.Domains = std::move(Parser.FAllDomainInfo);
    data.SiteMarks = std::move(Parser.FSiteDomainMark);
  } catch (const std::exception& e) {
    ShowErrorMessage(e);
    return false;
  }
  data.SetUpTaxon = [&Parser](int32_t i, TOtuInfo& Info) {
    Info.SetName(Parser.GetTaxon(i));
    if (const TGeographicalInfo* geo = Parser.GetGeographicalInfo(i)) Info.AssignGeographicalInfo(*geo);
    Info.SetGpName(Parser.GetGpName(i));
    Info.SetSpName(Parser.GetSpName(i));
    Info.SetPopName(Parser.GetPopName(i));
    Info.IsOutgroupMember = Parser.GetIsOutgroupMember(i);
  };
  data.FillSequence = [&Parser](int32_t i, char* Buffer) { Parser.GetSequenceInto(i, Buffer); };
  return InstallSequenceData(data, Progress, CreateExplorers);
}

// ---- FASTA ----

bool ActivateFastaData(const TDataFileInfo& Info, TFastaAlignment& Alignment, IRuntimeProgress* Progress,
                       bool CreateExplorers) {
  TSeqDataToInstall data;
  data.DataFileName = Info.GetFileName();
  data.DataType = Info.GetDataType();
  data.CodingCountsAsNucleotide = true;
  data.NoOfTaxa = Alignment.Count();
  data.NoOfSites = Alignment.SiteCount;
  data.GapSym = Info.GetGapSymbol();
  data.MissingSym = Info.GetMissingBaseSymbol();
  data.IdenticalSym = Info.GetIdenticalBaseChar();
  data.AskProteinCoding = TProteinCodingQuestion::WhenNucleotide;
  data.ViewStateWithoutExplorers = false;
  data.InitExplorerOnlyWhenNotLarge = true;
  data.MainWindowTitle = "fasta file";
  // Both callbacks index by taxon without a range check, so a short sequence list has to be caught
  // before the installation starts.
  if (Alignment.Sequences.size() < Alignment.Names.size()) {
    ShowErrorMessage(EZovaError("The FASTA data hold fewer sequences than names"));
    return false;
  }
  data.SetUpTaxon = [&Alignment](int32_t i, TOtuInfo& Info) { Info.SetName(Alignment.Names[static_cast<size_t>(i)]); };
  data.FillSequence = [&Alignment](int32_t i, char* Buffer) {
    // A reference, so that the reset below empties the reader's own entry. Freeing each sequence
    // after its copy keeps the two full sets from being in memory together, but an alignment can't
    // be installed a second time, even after a failure.
    std::unique_ptr<char[]>& own = Alignment.Sequences[static_cast<size_t>(i)];
    const size_t sites = static_cast<size_t>(Alignment.SiteCount);
    if (!own) throw EZovaError(fmt::format("Sequence {} is missing", i + 1));
    std::memcpy(Buffer, own.get(), sites);
    // The data set holds its own copy; the reader's buffer goes at once.
    own.reset();
  };
  return InstallSequenceData(data, Progress, CreateExplorers);
}

// ---- NEXUS ----

bool ActivateNexusData(std::unique_ptr<TNexusFile> NexusFile, IRuntimeProgress* Progress, bool CreateExplorers) {
  // A null file and a file without a usable block end in the same error. The block is a plain
  // pointer into the file, valid only as long as the file lives.
  TCharactersBlock* block = nullptr;
  if (NexusFile) {
    block = NexusFile->GetSelectedCharsBlock();
    if (!block) block = NexusFile->GetCharacterBlock(0);
  }
  if (!block) {
    ShowErrorMessage(EZovaError("No CHARACTERS block was found in the NEXUS file"));
    return false;
  }
  TSeqDataToInstall data;
  data.DataFileName = NexusFile->GetFilename();
  data.DataType = block->FDataType;
  data.CodingCountsAsNucleotide = true;
  data.NoOfTaxa = block->NumSequences();
  data.NoOfSites = block->FNumSites;
  data.GapSym = block->FGapSymbol;
  data.MissingSym = block->FMissingSymbol;
  data.IdenticalSym = block->FIdenticalSymbol;
  // The block states whether its data are coding, so this flag takes the place of the question,
  // which is switched off below.
  data.DefaultDomainCoding = block->FContainsCodingNuc;
  data.FirstStatus = "Setting up sequence information";
  data.AskProteinCoding = TProteinCodingQuestion::Never;
  data.MainWindowTitle = "NEXUS file";
  data.MainWindowDescription = block->Title;
  if (block->FSeqNames.Count() < data.NoOfTaxa) {
    ShowErrorMessage(EZovaError("The CHARACTERS block holds fewer names than sequences"));
    return false;
  }
  data.SetUpTaxon = [block](int32_t i, TOtuInfo& Info) { Info.SetName(TrimmedTaxaName(block->FSeqNames[i])); };
  data.FillSequence = [block, sites = data.NoOfSites](int32_t i, char* Buffer) {
    const std::string& seq = block->FSequences[i];
    // The length must match exactly: a longer sequence would run past the buffer of sites plus
    // one, and a shorter one would leave characters unset.
    if (seq.size() != static_cast<size_t>(sites))
      throw EZovaError(fmt::format("Sequence {} has {} sites; {} expected", i + 1, seq.size(), sites));
    std::memcpy(Buffer, seq.data(), seq.size());
  };
  // Handed over last, because the file name is read through NexusFile above. The block captured by
  // the callbacks stays valid under the new owner.
  data.SourceFile = std::move(NexusFile);
  return InstallSequenceData(data, Progress, CreateExplorers);
}

bool ParseNexusFile(const TDataFileInfo& Info, int32_t& ErrorLine, int32_t& ErrorColumn, std::string& ErrorMessage,
                    IRuntimeProgress* Progress, bool CreateExplorers) {
  // A position of -1 means that none is known. Only a failed parse fills it in; a missing block
  // gives a message alone.
  ErrorLine = -1;
  ErrorColumn = -1;
  ErrorMessage.clear();
  try {
    auto file = std::make_unique<TNexusFile>();
    file->SetFilename(Info.GetFileName());
    if (!file->Parse()) {
      ErrorLine = file->ErrorLine;
      ErrorColumn = file->ErrorColumn;
      ErrorMessage = file->ErrorString();
      return false;
    }
    if (file->NumCharacterBlocks() == 0) {
      ErrorMessage = "No CHARACTERS block was found in the NEXUS file";
      return false;
    }
    // A failed installation has already shown its error, so false comes back with an empty message
    // and ReadNexusFile adds no second one.
    return ActivateNexusData(std::move(file), Progress, CreateExplorers);
  } catch (const EAbort&) {
    // This handler has to stand before the general one, so that an abort reaches the caller
    // without a message.
    throw;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred while parsing the NEXUS file: ") + UserErrorText(e));
    return false;
  }
}

// Owns the progress window and hides it on each way out, before any error is shown. On failure the
// file is opened at the reported position, or with -1 for line and column when none is known.
bool ReadNexusFile(const TDataFileInfo& Info, bool CreateExplorers) {
  std::unique_ptr<IReaderProgress> progress = CreateReaderProgress(ReaderCaption(": Reading Input Nexus File"));
  int32_t line = -1, column = -1;
  std::string message;
  try {
    progress->UpdateRunStatusInfo("Data file", Info.GetFileName());
    progress->UpdateRunStatusInfo("Status", "Reading sequence data");
    progress->HideAnalysisOptions();
    progress->Show();
    ProcessPendingEvents();
    const bool result = ParseNexusFile(Info, line, column, message, progress.get(), CreateExplorers);
    ProcessPendingEvents();
    progress->Hide();
    if (!result) {
      DataFileOpenerHost().OpenFileAndFocus(Info.GetFileName(), line, column);
      if (!message.empty()) Dialogs().ShowMessage(message);
    }
    return result;
  } catch (const EAbort&) {
    progress->Hide();
    throw;
  } catch (const std::exception& e) {
    progress->Hide();
    DataFileOpenerHost().OpenFileAndFocus(Info.GetFileName(), line, column);
    ShowErrorMessage(e);
    return false;
  }
}

}  // namespace zova
