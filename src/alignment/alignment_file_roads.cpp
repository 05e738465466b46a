/*
 * Decides how a file is to be read for the explorer and carries out the reading that needs no
 * grid. ReadAlignmentFileForExplorer sorts the file onto a road, by extension and partly by
 * content, and calls the matching reader. Each reader answers with a TAlignFileOutcome, where
 * Loaded tells whether data came back and Road tells the caller how to go on. FASTA is only
 * recognised here; its rows come from a loader thread whose result FastaLoadOutcome turns into the
 * same kind of outcome. The rest helps with dialogs: filters, export names and the question about
 * mixed data types.
 */
#include "alignment/alignment_file_roads.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "alignment/alignment_file_loader.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "formats/format_convert_to_zova.h"
#include "formats/raw_fasta_loader.h"
#include "platform/dialogs.h"

namespace zova {

// Pairs of label and patterns, all separated by bars. It must not end in a bar, because
// AlignOpenFilterWithSessions puts one in before adding the session pair.
const char* const AlignOpenFilter =
    "FASTA (*.fas;*.fst;*.fta;*.fsa;*.fasta;*.fsta;*.faa)|*.fas;*.fst;*.fta;*.fsa;*.fasta;*.fsta;*.faa|"
    "PAUP/MacClade (*.nexus;*.nex;*.nexorg)|*.nexus;*.nex;*.nexorg|ZOVA (*.zov;*.zdsx;*.zova)|*.zov;*.zdsx;*.zova|"
    "CLUSTAL (*.aln)|*.aln|Phylip (*.phylip;*.phylip2)|*.phylip;*.phylip2|GCG (*.gcg)|*.gcg|PIR (*.pir)|*.pir|"
    "NBRF (*.nbrf;*.nbr)|*.nbrf;*.nbr|MSF (*.msf)|*.msf|IG (*.ig)|*.ig|All (*.*)|*.*";
const char* const AlignSessionFilter = "Aln Session (*.zas;*.zasx)|*.zas;*.zasx";

namespace {

// AlignInsertRoadOf searches these lists as plain text for a lower-case extension with its dot, so
// entries must be in lower case.
constexpr char OwnFormatExts[] = "*.zov;*.zdsx;*.zova";
constexpr char AbiExts[] = "*.abi;*.ab1";
constexpr char ScfExts[] = "*.scf;";
constexpr char TextExts[] = "*.txt;*.seq";

// A zero byte among the first 64 KiB: not a text file of any of the formats.
bool LooksBinary(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  char block[65536];
  in.read(block, sizeof block);
  // The search stops at the bytes actually read, so a short file is not judged by the unset rest
  // of the block. A file that cannot be opened gives zero bytes and passes as text, which leaves
  // the error to the reader that follows.
  return std::find(block, block + in.gcount(), '\0') != block + in.gcount();
}

void RefuseBinary(const std::string& FileName) {
  if (LooksBinary(FileName))
    throw EZovaError("\"" + ExtractFileName(FileName) +
                     "\" is not a text file; the Alignment Explorer reads sequence files in text formats");
}

// Nothing is caught here, unlike in the other readers: errors from reading the session go on to
// the caller. Any result other than Read leaves Session null and Loaded false.
TAlignFileOutcome ReadSession(const std::string& FileName) {
  TAlignFileOutcome outcome;
  outcome.Road = TAlignOpenRoad::Session;
  auto content = std::make_unique<TAlignSessionContent>();
  if (ReadAlignmentSession(FileName, *content) == TAlignSessionReadResult::Read) {
    outcome.Session = std::move(content);
    outcome.Loaded = true;
  }
  return outcome;
}

TAlignFileOutcome ReadOwnFormat(const std::string& FileName, bool AskProteinCoding) {
  TAlignFileOutcome outcome;
  outcome.Road = TAlignOpenRoad::OwnFormat;
  try {
    TZovaAlignmentFileLoader loader(FileName, true);
    if (!loader.LoadFile()) return outcome;  // the loader showed its error; a declined question shows nothing
    // A copy is needed because the loader and its list go away at the end of this block.
    auto seqs = loader.CloneSequenceList();
    // Replaces the value the loader found. The flag ends up false only for DNA when the question
    // was asked and not answered with yes.
    seqs->IsProteinCoding = true;
    if (seqs->IsDNA && AskProteinCoding)
      seqs->IsProteinCoding = Dialogs().MessageDlg("Protein-coding nucleotide sequence data?",
                                                   TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
    // Must be read before seqs is moved from on the next line.
    outcome.ShowGroupNames = seqs->HasGroupNames();
    outcome.Sequences = std::move(seqs);
    outcome.Loaded = true;
  } catch (const std::exception& E) {
    Dialogs().MessageDlg(std::string("Oh no! An error has occurred: ") + UserErrorText(E), TMsgDlgType::mtError, {mbOK},
                         0);
  }
  return outcome;
}

// Errors are shown here and give an outcome that is not loaded. FASTA content changes the road and
// returns without reading any rows, which the caller has to check for.
TAlignFileOutcome ReadForeign(const std::string& FileName) {
  TAlignFileOutcome outcome;
  outcome.Road = TAlignOpenRoad::Foreign;
  try {
    if (GetInFileTypeExtended(FileName) == gm_FASTA) {
      outcome.Road = TAlignOpenRoad::Fasta;
      return outcome;
    }
    outcome.Sequences = LoadForeignAlignment(FileName);
    outcome.Loaded = outcome.Sequences != nullptr;
    // On success this keeps ReadAlignmentFileForExplorer from adding its failure message.
    outcome.Reported = outcome.Loaded;
  } catch (const std::exception& E) {
    Dialogs().MessageDlg(
        std::string("Oh no! An error occurred when loading the sequence data file: ") + UserErrorText(E),
        TMsgDlgType::mtError, {mbOK}, 0);
  }
  return outcome;
}

}  // namespace

std::string AlignOpenFilterWithSessions() { return std::string(AlignOpenFilter) + "|" + AlignSessionFilter; }

std::string AlignInsertFilter() {
  return std::string(
             "ABI (*.abi;*.ab1)|*.abi;*.ab1|Staden (*.scf;)|*.scf;|Text (*.txt;*.seq)|*.txt;*.seq|XML "
             "(*.xml)|*.xml|") +
         AlignOpenFilter;
}

// Extensions are tested first, so the file's type is looked up only when none of them decides.
// Whatever is not recognised ends as Foreign and goes to the converter.
TAlignOpenRoad AlignOpenRoadOf(const std::string& FileName) {
  if (IsAlignmentSessionFileExt(FileName)) return TAlignOpenRoad::Session;
  const std::string ext = ExtractFileExt(FileName);
  if (SameText(ext, ".zov")) return TAlignOpenRoad::OwnFormat;
  if (SameText(ext, ".zdsx")) return TAlignOpenRoad::DataSession;
  if (SameText(ext, ".blast")) return TAlignOpenRoad::BlastPage;
  if (GetInFileTypeExtended(FileName) == gm_FASTA) return TAlignOpenRoad::Fasta;
  return TAlignOpenRoad::Foreign;
}

TAlignInsertRoad AlignInsertRoadOf(const std::string& FileName) {
  const std::string ext = LowerCase(ExtractFileExt(FileName));
  // The length test matters because an empty extension would be found in every list, and a lone
  // dot as well. "X.AB1" becomes ".ab1", which occurs in the second list and gives GridFile.
  auto in = [&](const char* List) { return ext.size() > 1 && std::string_view(List).find(ext) != std::string::npos; };
  if (in(OwnFormatExts)) return TAlignInsertRoad::OwnFormat;
  if (in(AbiExts) || in(ScfExts) || in(TextExts)) return TAlignInsertRoad::GridFile;
  if (IsAlignmentSessionFileExt(FileName)) return TAlignInsertRoad::Session;
  return TAlignInsertRoad::Foreign;
}

// "a/b.fas" with ".zov" loses its last 4 of 7 characters and becomes "a/b.zov". NewExt must bring
// its own dot; a name without an extension just gets it appended.
std::string ChangeAlignFileExt(const std::string& FileName, const std::string& NewExt) {
  const std::string ext = ExtractFileExt(FileName);
  return FileName.substr(0, FileName.size() - ext.size()) + NewExt;
}

namespace {

// When both files exist the file system decides, so links and different spellings of one path are
// seen as the same file. Otherwise the cleaned-up absolute paths are compared as text:
// "x/../a.fas" equals "a.fas".
bool NamesSameFile(const std::string& A, const std::string& B) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(A, ec) && fs::exists(B, ec)) return fs::equivalent(A, B, ec);
  return fs::absolute(A, ec).lexically_normal() == fs::absolute(B, ec).lexically_normal();
}

}  // namespace

// Keeps an export from being proposed under the name of the file the data came from. Other names
// are returned as they are, even when such a file exists.
std::string AlignExportProposal(const std::string& Proposed, const std::string& InputFile) {
  if (Proposed.empty() || InputFile.empty() || !NamesSameFile(Proposed, InputFile)) return Proposed;
  const std::string ext = ExtractFileExt(Proposed);
  const std::string stem = Proposed.substr(0, Proposed.size() - ext.size());
  std::error_code ec;
  // If "data.fas" is the input, "data-1.fas" is tried, then "data-2.fas", until a name is free. A
  // failing existence check also counts as free, so the loop cannot hang on it.
  for (int n = 1;; ++n) {
    std::string name = fmt::format("{}-{}{}", stem, n, ext);
    if (!std::filesystem::exists(name, ec)) return name;
  }
}

// Null means that the conversion failed or gave no rows; binary files raise before the converter
// sees them.
std::unique_ptr<TSequenceList> LoadForeignAlignment(const std::string& FileName) {
  RefuseBinary(FileName);
  TFormatConvertToZova converter(FileName);
  converter.UpdateFileType(false);
  converter.DoLoadInputData();
  // Relies on the two calls before it, which settle the file type and load the input.
  if (!converter.Convert(converter.FFileType)) return nullptr;
  auto list = std::make_unique<TSequenceList>();
  const TStringList& map = converter.FSeqMap;
  for (int32_t i = 0; i < map.Count(); ++i) {
    const std::string& line = map[i];
    // Each entry is "name=data", cut at the first equals sign: "s1=AC GT" gives the name "s1" and
    // the data "ACGT". Without the sign the whole line is the name and the row stays empty.
    const size_t eq = line.find('=');
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = line.substr(0, eq);
    if (eq != std::string::npos)
      for (size_t k = eq + 1; k < line.size(); ++k)
        if (line[k] != ' ' && line[k] != '\t') seq->RawData += line[k];
    list->Add(std::move(seq));
  }
  if (list->IsEmpty()) return nullptr;
  // A guess from the content, so it has to wait until all rows are in the list.
  list->IsDNA = list->LooksLikeDNA();
  return list;
}

bool ParseBlastHtmlFile(const std::string& FileName) {
  std::ifstream in(FileName);
  std::string line;
  return static_cast<bool>(std::getline(in, line));
}

// For an insert each listed road returns from the switch, so the part below it serves opening. An
// outcome that is not loaded is not always a failure: the user may have declined, or the rows may
// be left for another reader.
TAlignFileOutcome ReadAlignmentFileForExplorer(const std::string& FileName, bool Insert, bool AskProteinCoding) {
  if (Insert) {
    switch (AlignInsertRoadOf(FileName)) {
      case TAlignInsertRoad::OwnFormat:
        return ReadOwnFormat(FileName, AskProteinCoding);
      case TAlignInsertRoad::GridFile: {
        TAlignFileOutcome outcome;
        outcome.Road = TAlignOpenRoad::Foreign;
        outcome.Reported = false;  // the grid reads it (InsertFile)
        return outcome;
      }
      case TAlignInsertRoad::Session: {
        Dialogs().ShowMessage(MsgInsertSessionNotImplemented);
        TAlignFileOutcome outcome;
        outcome.Road = TAlignOpenRoad::Session;
        return outcome;
      }
      case TAlignInsertRoad::Foreign:
        return ReadForeign(FileName);
    }
  }
  TAlignFileOutcome outcome;
  outcome.Road = AlignOpenRoadOf(FileName);
  switch (outcome.Road) {
    case TAlignOpenRoad::Session:
      return ReadSession(FileName);
    case TAlignOpenRoad::OwnFormat:
      return ReadOwnFormat(FileName, AskProteinCoding);
    case TAlignOpenRoad::DataSession:
      Dialogs().ShowMessage(MsgZdsxInExplorer);
      return outcome;
    case TAlignOpenRoad::BlastPage:
      outcome.Loaded = ParseBlastHtmlFile(FileName);
      return outcome;
    // Nothing is read yet; the road alone tells the caller that the FASTA loader has to run.
    case TAlignOpenRoad::Fasta:
      return outcome;
    case TAlignOpenRoad::Foreign:
      outcome = ReadForeign(FileName);
      // The road is tested again because ReadForeign may have changed it to Fasta, where missing
      // rows are expected. Files with a FASTA extension get no message either.
      if (!outcome.Reported && outcome.Road == TAlignOpenRoad::Foreign && !HasFastaFileExtension(FileName)) {
        outcome.Reported = true;
        Dialogs().MessageDlg(MsgFailedToLoadSequenceFile, TMsgDlgType::mtError, {mbOK}, 0);
      }
      return outcome;
  }
  return outcome;
}

// Call it once per finished thread, since the sequences are moved out of it. HeaderString is
// written only when there are rows, and keeps its old value after a cancel or an error.
TAlignFileOutcome FastaLoadOutcome(TRawFastaLoaderThread& Thread, std::string& HeaderString) {
  TAlignFileOutcome outcome;
  outcome.Road = TAlignOpenRoad::Fasta;
  // Tested first, so a cancelled load gets its own notice and is not reported as a failed one.
  if (Thread.FIsCancelled) {
    Dialogs().ShowMessage(MsgFastaLoadCancelled);
    return outcome;
  }
  try {
    if (!Thread.FIsSuccess) throw EZovaError("failed to load fasta file: " + Trim(Thread.GetLogText()));
    if (!Thread.FSequences || Thread.FSequences->IsEmpty()) throw EZovaError(MsgNoSequencesInFasta);
    HeaderString = Thread.FHeaderString;
    outcome.Sequences = std::move(Thread.FSequences);
    outcome.Sequences->IsDNA = Thread.FIsLikelyDNA;
    outcome.Loaded = true;
  } catch (const std::exception& E) {
    Dialogs().MessageDlg(std::string("Application Error: ") + UserErrorText(E), TMsgDlgType::mtError, {mbOK}, 0);
  }
  return outcome;
}

// Matching types pass without a question. Otherwise only Ignore answers true, so any other way of
// ending the dialog stops the insert. For OwnFormat, a DNA grid and protein rows read "Grid
// expects dna data but file has protein data".
bool ConfirmInsertOfOtherDataType(TAlignInsertKind Kind, bool GridIsDNA, bool RowsAreDNA) {
  if (GridIsDNA == RowsAreDNA) return true;
  std::string question;
  // There is no default case, so a new kind needs its own text here or the dialog would come up
  // empty.
  switch (Kind) {
    case TAlignInsertKind::OwnFormat:
      question = fmt::format("Incompatible data type. Grid expects {} data but file has {} data",
                             GridIsDNA ? "dna" : "protein", RowsAreDNA ? "dna" : "protein");
      break;
    case TAlignInsertKind::Foreign:
      question = GridIsDNA ? "You may insert protein sequences in DNA data. Continue?"
                           : "You may insert DNA sequences in protein data. Continue?";
      break;
    case TAlignInsertKind::Fasta:
      question = GridIsDNA ? "You may be inserting protein sequences in DNA data. Are you sure you wish to continue?"
                           : "You may be inserting DNA sequences in protein data. Are you sure you wish to continue?";
      break;
  }
  return Dialogs().MessageDlg(question, TMsgDlgType::mtWarning, {mbCancel, mbIgnore}, 0) == mrIgnore;
}

}  // namespace zova
