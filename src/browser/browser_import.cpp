/*
 * Turns the lines of a web page into sequences and passes them to the alignment explorer. Text is
 * tested as FASTA first and as GenBank second, and the answer fixes the format. GenBank text is
 * cut into records with a parallel list of coding regions, which the user's choices can thin out
 * before sequences are built. Both routes leave their result in SequenceList, which the label
 * reply renames in place and the export hands over and empties. The data type comes only from
 * ValidateData, so that call has to precede an export.
 */
#include "browser/browser_import.h"

#include <cctype>

#include "browser/html_text.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// A region whose Gene equals this text stands for the whole record: HasCDSs does not count it, and
// BuildSequenceListFromGenbank then extracts the record without a region list.
constexpr char FullSequenceLabel[] = "full sequence";
}  // namespace

// Text lands inside a double-quoted script literal, so it is escaped first; a bare quote or line
// break in a message would otherwise end the literal and break the script.
std::string JsMessagePageScript(const std::string& Text) {
  return "$(\"#js_message\").append(\"" + EscapeJsString(Text) + "\");";
}

void ShowJsMessagePage(const std::string& Text) {
  IHtmlOptionsDialog* d = HtmlOptionsDialog();
  if (!d) return;
  d->HideHelpAction();
  d->Show();
  // The page may outlive the import that showed it: its answer only hides the dialog.
  d->SetProcessMessageProc([](const TProcessMessage&, bool& R) {
    // The dialog is looked up again instead of capturing d, since the pointer may no longer be
    // valid when the page answers.
    if (IHtmlOptionsDialog* dialog = HtmlOptionsDialog(); dialog && dialog->IsVisible()) dialog->Hide();
    R = true;
  });
  d->SetDomProcName(ReqJsMessageDialog);
  d->LoadOptionsFile(JsMessageDialogTemplate, JsMessagePageScript(Text), "Message", 390, 200, 2014);
}

// Keeps the first character and everything from the first blank on, blank included, so "Homo
// sapiens neanderthalensis" becomes "H. sapiens neanderthalensis".
std::string AbbreviatedSpecies(const std::string& Species) {
  const size_t blank = Species.find(' ');
  if (Trim(Species).empty() || blank == std::string::npos) return Species;
  return Species.substr(0, 1) + "." + Species.substr(blank);
}

std::string MapNameFieldToValue(const std::string& Key, const TSequence& Seq, bool AbbreviateSpecies) {
  if (Key == "empty") return {};
  if (Key == "species") return AbbreviateSpecies ? AbbreviatedSpecies(Seq.Organism) : Seq.Organism;
  if (Key == "subspecies") return Seq.SubSpecies;
  if (Key == "strain") return Seq.Strain;
  if (Key == "host") return Seq.Host;
  if (Key == "senotype") return Seq.Serotype;
  if (Key == "gene") return Seq.Gene;
  if (Key == "allele") return Seq.Allele;
  if (Key == "uids") return Seq.Accession;
  return Key;
}

// Lines is not const because the factory's check may remove lines from it; a caller that needs the
// full text passes a copy.
bool TBrowserImportController::ValidateFastaData(TStringList& Lines) {
  TriedFasta = true;
  if (!TSequenceFactory::ValidateFasta(Lines)) return false;
  // A page of words in capitals passes the line test; FASTA needs a title.
  for (const std::string& line : Lines)
    if (!Trim(line).empty() && Trim(line)[0] == '>') return true;
  return false;
}

bool TBrowserImportController::ValidateGenbankData(const TStringList& Lines) {
  TriedGenbank = true;
  return SequenceFactory.ValidateGenbank(Lines);
}

bool TBrowserImportController::ValidateMessyFastaData(const TStringList& Lines) {
  return TSequenceFactory::ValidateMessyFasta(Lines);
}

// The order matters: GenBank is tried only after FASTA has failed. On failure the data type stays
// as it was, like the format.
bool TBrowserImportController::ValidateData(TStringList& Lines) {
  bool isFasta = false;
  if (ValidateFastaData(Lines)) {
    WebDataFormat = wsdfFasta;
    isFasta = true;
  } else if (ValidateGenbankData(Lines)) {
    WebDataFormat = wsdfGenbank;
  } else {
    return false;
  }
  DetermineDataType(Lines, isFasta);
  return true;
}

// Gathers a sample of residues and lets the factory judge it. For FASTA, lines containing '>' are
// left out. For GenBank, only text from ORIGIN up to "//" counts, without blanks and digits: "61
// acgt ttga" adds "acgtttga".
void TBrowserImportController::DetermineDataType(const TStringList& Lines, bool IsFasta) {
  std::string sample;
  bool collecting = false;
  // Reading stops once the sample is long enough. The last line is read too:
  // a page whose only data line is its last would otherwise always pass for DNA.
  for (int32_t i = 0; i < Lines.Count() && sample.size() < 500; ++i) {
    const std::string& line = Lines[i];
    if (IsFasta) {
      const std::string t = Trim(line);
      if (t.find('>') == std::string::npos) sample += t;
      continue;
    }
    if (line.find("ORIGIN") != std::string::npos) collecting = true;
    if (line.find("//") != std::string::npos) collecting = false;
    if (collecting)
      for (char c : line)
        if (c != ' ' && !std::isdigit(static_cast<unsigned char>(c))) sample += c;
  }
  DataType = TSequenceFactory::DetermineDataType(sample);
}

void TBrowserImportController::BuildSequenceListFromFasta(const TStringList& Lines) {
  auto list = std::make_unique<TSequenceList>();
  if (Lines.Count() > 0) {
    std::string title = Trim(Lines[0]);
    std::string data;
    for (int32_t i = 1; i < Lines.Count(); ++i) {
      const std::string line = Trim(Lines[i]);
      if (!line.empty() && line[0] == '>') {
        list->Add(TSequenceFactory::GenerateFastaSequenceObject(title, data));
        title = line;
        data.clear();
      } else {
        data += line;
      }
    }
    list->Add(TSequenceFactory::GenerateFastaSequenceObject(title, data));
  }
  SequenceList = std::move(list);
}

void TBrowserImportController::ExportFastaToAlignEditor(TStringList& Lines) {
  if (IHtmlOptionsDialog* d = HtmlOptionsDialog()) d->SetShowWaitAfterImport(true);
  // Called for its clean-up of Lines; the result is ignored, and text without a title simply
  // yields no records.
  ValidateFastaData(Lines);
  // Leading lines before the first title (blank lines of the page) are not a record.
  TStringList records;
  bool started = false;
  for (const std::string& line : Lines) {
    if (!started && (Trim(line).empty() || Trim(line)[0] != '>')) continue;
    started = true;
    records.Add(line);
  }
  BuildSequenceListFromFasta(records);
  ExportToAlignEditor();
}

void TBrowserImportController::SetRawSequenceData(const TStringList& Lines) {
  RawData = Lines;
  // The FASTA check may drop lines, so it works on a copy and RawData keeps the full text for the
  // GenBank search.
  TStringList copy = RawData;
  if (ValidateFastaData(copy)) {
    WebDataFormat = wsdfFasta;
  } else if (ValidateGenbankData(RawData)) {
    WebDataFormat = wsdfGenbank;
    FindCDSs();
  } else {
    // Unlike ValidateData, this resets the format when nothing matches.
    WebDataFormat = wsdfUnknown;
  }
}

// Collects trimmed, non-empty lines from a LOCUS or DEFINITION line to a line that is exactly
// "//". A DEFINITION after LOCUS stays in the open record, while a page lacking LOCUS can start at
// DEFINITION. A record counts only if it had an ORIGIN line; one that never reaches "//" is
// dropped.
bool TBrowserImportController::FindGenbankValidRegions() {
  GenbankRecords.clear();
  TStringList record;
  bool open = false;
  bool hasOrigin = false;
  for (const std::string& raw : RawData) {
    const std::string line = Trim(raw);
    if (line.starts_with("LOCUS") || line.starts_with("DEFINITION")) {
      if (!open) {
        record.Clear();
        hasOrigin = false;
      }
      open = true;
    }
    if (!open) continue;
    if (line.starts_with("ORIGIN")) hasOrigin = true;
    if (!line.empty()) record.Add(line);
    if (line == "//") {
      if (hasOrigin) GenbankRecords.push_back(record);
      record.Clear();
      open = false;
      hasOrigin = false;
    }
  }
  return !GenbankRecords.empty();
}

void TBrowserImportController::FindCDSs() {
  if (RawData.IsEmpty()) return;
  if (GenbankRecords.empty()) {
    try {
      FindGenbankValidRegions();
    } catch (const std::exception& e) {
      GenbankRecords.clear();
      DisplayJSMessageDialog(std::string("An error occurred when parsing Genbank data: ") + UserErrorText(e));
      return;
    }
  }
  CDSs.clear();
  for (const TStringList& record : GenbankRecords) {
    TCdsArray regions = SequenceFactory.GetCDSsForData(record);
    if (!regions.empty()) regions.front().Accession = TSequenceFactory::FindGenbankAccessionNum(record);
    // An empty result is stored too, so CDSs[i] keeps belonging to GenbankRecords[i].
    CDSs.push_back(std::move(regions));
  }
}

bool TBrowserImportController::HasCDSs() const {
  for (const TCdsArray& regions : CDSs)
    if (!regions.empty() && regions.front().Gene != FullSequenceLabel) return true;
  return false;
}

// After a choice the outer list keeps its size even if no region was wanted, so this does not
// search again and undo the choice.
const TCdsArrayArray& TBrowserImportController::GetCDSs() {
  if (CDSs.empty()) FindCDSs();
  return CDSs;
}

int32_t TBrowserImportController::NumCDSs(int32_t RecordIndex) const {
  if (RecordIndex < 0 || RecordIndex >= static_cast<int32_t>(CDSs.size())) return 0;
  return static_cast<int32_t>(CDSs[static_cast<size_t>(RecordIndex)].size());
}

// Region lists shrink but the number of records does not, which keeps the indices in step with
// GenbankRecords. A missing choice means not wanted: with 2 and 1 regions, {{false, true}, {}}
// leaves 1 and 0. A later call must index the reduced lists.
void TBrowserImportController::UpdateIncludedCDSs(const TBoolArrayArray& Choices) {
  TCdsArrayArray chosen(CDSs.size());
  for (size_t i = 0; i < CDSs.size() && i < Choices.size(); ++i)
    for (size_t j = 0; j < CDSs[i].size() && j < Choices[i].size(); ++j)
      if (Choices[i][j]) {
        TCds copy;
        CopyCDS(CDSs[i][j], copy);
        chosen[i].push_back(std::move(copy));
      }
  CDSs = std::move(chosen);
}

std::unique_ptr<TSequence> TBrowserImportController::GetFirstGenbankSequence() {
  if (GenbankRecords.empty()) throw EZovaError("No GenBank record was found in the web document");
  return SequenceFactory.GenerateGenbankSequenceObject(GenbankRecords.front());
}

std::unique_ptr<TSequenceList> TBrowserImportController::BuildSequenceListFromGenbank() {
  SequenceList = std::make_unique<TSequenceList>();
  for (size_t i = 0; i < GenbankRecords.size(); ++i) {
    const TCdsArray* regions = i < CDSs.size() ? &CDSs[i] : nullptr;
    // Leaving here when no region was chosen is what makes regions->front() valid below.
    if (UseChosenCDSs && (!regions || regions->empty())) continue;
    auto seq = std::make_unique<TSequence>();
    if (UseChosenCDSs && regions->front().Gene != FullSequenceLabel)
      SequenceFactory.ExtractAllGenbankData(GenbankRecords[i], *regions, *seq);
    else
      SequenceFactory.ExtractAllGenbankData(GenbankRecords[i], *seq);
    SequenceList->Add(std::move(seq));
  }
  return GetSequenceList();
}

std::unique_ptr<TSequenceList> TBrowserImportController::GetSequenceList() const {
  if (!SequenceList) return nullptr;
  auto copy = std::make_unique<TSequenceList>();
  copy->Assign(*SequenceList);
  return copy;
}

// Arguments 0 to 3 are label keys, 4 is "true" for abbreviated species, and 6 is a name for the
// first sequence alone. With keys species, uids, empty, empty, a "Homo sapiens" entry with
// accession X1 is named "H. sapiens X1". If all four come out blank, the sequence keeps its name.
void TBrowserImportController::ProcessSeqNameOptionsMessage(const TProcessMessage& Message, bool& Result) {
  // Hidden before the error test, so the dialog also closes when the reply raises.
  if (IHtmlOptionsDialog* d = HtmlOptionsDialog()) d->Hide();
  if (IsRenderProcessError(Message)) throw EZovaError(Message.ArgText(0));
  UseInitialInSpecies = Message.ArgText(4);
  const bool abbreviate = UseInitialInSpecies == "true";
  const std::string keys[4] = {Message.ArgText(0), Message.ArgText(1), Message.ArgText(2), Message.ArgText(3)};
  const std::string firstLabel = Message.ArgText(6);
  if (!SequenceList) SequenceList = std::make_unique<TSequenceList>();
  for (int32_t i = 0; i < SequenceList->Count(); ++i) {
    TSequence& seq = *SequenceList->GetItems(i);
    std::string label;
    for (const std::string& key : keys) {
      if (&key != &keys[0]) label += ' ';
      label += MapNameFieldToValue(key, seq, abbreviate);
    }
    label = Trim(label);
    std::string name = seq.SeqName;
    if (!label.empty()) {
      seq.OtherLabel = label;
      name = label;
    }
    // The user's own name replaces only SeqName; OtherLabel keeps the label built from the keys.
    if (i == 0 && !firstLabel.empty() && firstLabel != name) name = firstLabel;
    seq.SeqName = name;
  }
  ExportToAlignEditor();
  Result = true;
}

// While an alignment is running, nothing is handed over and SequenceList is kept. An empty target
// takes on the type of the import; a filled one keeps its own, and a mismatch only warns before
// the sequences are appended.
void TBrowserImportController::ExportToAlignEditor() {
  ISequenceImportTarget* target = SequenceImportTarget();
  if (!target) throw EZovaError("The Alignment Explorer is not available");
  if (target->AlignmentInProgress()) {
    DisplayJSMessageDialog(
        "Cannot import sequence data to Alignment Explorer while a sequence alignment is still in progress");
    return;
  }
  if (target->ShowsTranslatedPage()) target->ShowNucleotidePage();
  const bool isDNA = DataType == snNucleotide;
  if (target->IsEmpty()) {
    target->SetDataType(isDNA);
  } else if (!isDNA && target->IsDNA()) {
    DisplayJSMessageDialog("Warning: added protein sequence(s) to DNA alignment. Please check the data carefully.");
  } else if (isDNA && !target->IsDNA()) {
    DisplayJSMessageDialog("Warning: added DNA sequence(s) to protein alignment. Please check the data carefully.");
  }
  if (SequenceList) target->AppendSequences(*SequenceList);
  // Emptied after the hand-over, so a second export does not append the same sequences again.
  SequenceList.reset();
  target->ShowAndInit();
}

void TBrowserImportController::DisplayJSMessageDialog(const std::string& Text) { ShowJsMessagePage(Text); }

void TBrowserImportController::ProcessJSMessage(const TProcessMessage&, bool& Result) {
  if (IHtmlOptionsDialog* d = HtmlOptionsDialog(); d && d->IsVisible()) d->Hide();
  Result = true;
}

}  // namespace zova
