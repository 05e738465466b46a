// Installing the joined sequences of a concatenation as the active data set,
// and the two roads that start a concatenation and install what it joined.
#include "formats/concatenate_alignments.h"

#include <fmt/format.h>

#include <cstring>

#include "common/error_handling.h"
#include "common/errors.h"
#include "data/data_services.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "data/sequence_list.h"
#include "formats/data_file_info.h"
#include "formats/install_seq_data.h"
#include "formats/open_data_file.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"

namespace zova {

// Works in two stages: the try block only fills a TSeqDataToInstall, and InstallSequenceData then
// acts on it. An exception in the first stage therefore leaves the active data set untouched.
// Domains is used up by the call; Sequences is only borrowed, but must live until the installation
// returns.
bool SetupConcatenatedSequencesInformation(TSequenceList& Sequences, std::unique_ptr<TAllDomainInfo> Domains,
                                           IRuntimeProgress* Progress, bool CreateExplorers,
                                           const TDataFileInfo* Symbols) {
  TSeqDataToInstall data;
  TSnTokenCode type = snNoToken;
  try {
    const int32_t n = Sequences.Count();
    if (n == 0) throw EZovaError("No sequences found");
    // The first sequence sets the length for all. A longer one passes the check below and is cut
    // to this length when copied.
    const int32_t s = Sequences[0]->GetNoOfSites();
    // The joined sequences share one length; a shorter one must not be read past its end.
    for (int32_t i = 0; i < n; ++i) {
      const TSequence& seq = *Sequences[i];
      if (seq.GetNoOfSites() < s)
        throw EZovaError(
            fmt::format("The sequence of {} has {} sites; {} expected", seq.SeqName, seq.GetNoOfSites(), s));
    }
    type = Sequences.IsDNA ? snNucleotide : snProtein;
    if (!Domains) Domains = std::make_unique<TAllDomainInfo>();
    auto marks = std::make_unique<TAllSiteDomainMark>();
    marks->SetNoOfSites(s);
    // Sites count from 0 and both ends are included. With s = 100, a domain of 90 to 120 marks 90
    // to 99, and one starting at 100 marks nothing.
    for (int32_t i = 0; i < Domains->Count(); ++i) {
      TDomainInfo* d = Domains->GetDomainInfo(i);
      // Protein sites have no codons.
      if (type == snProtein) d->IsCoding = false;
      // A range outside the data marks only the sites that exist.
      if (d->GetIsDomain() && d->FromSite >= 0 && d->ToSite >= d->FromSite && d->FromSite < s)
        marks->SetDomainMarks(d->FromSite, std::min(d->ToSite, s - 1), d);
    }

    if (type == snNucleotide) {
      if (Progress) Progress->Hide();
      const TModalResult answer =
          Dialogs().MessageDlg(ProteinCodingQuestion, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0);
      // Only Yes changes the domains; after any other answer, IsCoding stays as the caller set it.
      // CodonStart 0 starts the reading frame at the first position.
      if (answer == mrYes) {
        for (int32_t i = 0; i < Domains->Count(); ++i) {
          Domains->GetDomainInfo(i)->IsCoding = true;
          Domains->GetDomainInfo(i)->CodonStart = 0;
        }
        data.DefaultDomainCoding = true;  // when no domain was given
      }
    }

    // The explorer is captioned after the data file name; the data set and
    // the main window get their own names once the data are installed.
    data.DataFileName = ConcatenatedExplorerName;
    data.DataType = type;
    data.NoOfTaxa = n;
    data.NoOfSites = s;
    if (Symbols) {
      data.GapSym = Symbols->GetGapSymbol();
      data.MissingSym = Symbols->GetMissingBaseSymbol();
      data.IdenticalSym = Symbols->GetIdenticalBaseChar();
    }
    // The question was already put above for nucleotide data and has no meaning for protein, so
    // the common installation must not ask it again.
    data.AskProteinCoding = TProteinCodingQuestion::Never;
    data.Domains = std::move(Domains);
    data.SiteMarks = std::move(marks);
    data.FirstStatus = "Setting up Sequence names";
    data.MainWindowDescription =
        type == snNucleotide ? "Concatenated DNA alignments" : "Concatenated protein alignments";
    // Both callbacks hold a reference to Sequences, not a copy, and index it by taxon from 0 to n
    // - 1.
    data.SetUpTaxon = [&Sequences](int32_t i, TOtuInfo& Info) {
      Info.SetName(Sequences[i]->SeqName);
      Info.IsOutgroupMember = false;
    };
    // Copies exactly s bytes and adds no terminator. The length check above is what keeps this
    // read within every sequence.
    data.FillSequence = [&Sequences, s](int32_t i, char* Buffer) {
      std::memcpy(Buffer, Sequences[i]->GetSeqData().data(), static_cast<size_t>(s));
    };
  } catch (const std::exception& e) {
    ShowErrorMessage(e);
    return false;
  }
  // The names below are set only after a successful installation, so a failed one does not rename
  // the data set or the main window.
  if (!InstallSequenceData(data, Progress, CreateExplorers)) return false;
  D_InputSeqData->SetDataFileName(ConcatenatedDataFileName);
  DataFileOpenerHost().UpdateMainWindow(ConcatenatedMainWindowFileName, "", data.MainWindowDescription, type);
  return true;
}

namespace {

// At most Max bytes of Text, not cutting a UTF-8 character in two.
std::string Head(const std::string& Text, size_t Max) {
  if (Text.size() <= Max) return Text;
  // Text is longer than Max here, so Text[cut] exists. Bytes of the form 10xxxxxx continue a
  // character: if a two-byte character starts at 199 and Max is 200, cut steps back to 199 and the
  // whole character is dropped.
  size_t cut = Max;
  while (cut > 0 && (static_cast<unsigned char>(Text[cut]) & 0xC0) == 0x80) --cut;
  return Text.substr(0, cut);
}

// Errors before any thread runs: a cancelled question shows its own words.
void ReportLaunchError(const std::exception& E) {
  if (dynamic_cast<const EAbort*>(&E))
    Dialogs().ShowMessage(UserErrorText(E, "Could not start the analysis"));
  else
    Dialogs().ShowMessage(std::string(MsgFailedToConcatenate) + UserErrorText(E));
}

}  // namespace

bool ConcatenateFilesDone(TAlignConcatThread& Thread, IRuntimeProgress* Progress, bool CreateExplorers) {
  if (!Thread.IsSuccess || !Thread.GetSequences()) {
    if (Progress) Progress->Hide();
    if (!Thread.IsCancelled())
      ShowErrorMessage(EZovaError(std::string(MsgConcatenationFailed) + Head(Thread.GetLogMessages(), 200)));
    return false;
  }
  // Ownership moves to this local, which outlives the installation callbacks that refer to it. The
  // thread's own getter returns null from here on.
  std::unique_ptr<TSequenceList> sequences = Thread.TakeSequences();
  const bool installed = SetupConcatenatedSequencesInformation(*sequences, Thread.TakeAllDomainInfo(), Progress,
                                                               CreateExplorers, &Thread.GetDataFileInfo());
  if (Progress) Progress->Hide();
  return installed;
}

TAlignConcatThread* LaunchConcatenateAlignmentsThread(const std::string& Folder, TCheckCancelFunc CheckCancel,
                                                      IRuntimeProgress* Progress, TConcatDoneHandler OnDone) {
  try {
    // Deriving the info may ask the user something, so it happens here on the calling thread,
    // before any worker exists.
    auto thread = std::make_unique<TAlignConcatThread>(Folder, DeriveConcatenationInfo(Folder));
    thread->SetCheckCancel(std::move(CheckCancel));
    if (Progress)
      thread->SetUpdateRunStatusInfoProc([Progress](const std::string& Name, const std::string& Value) {
        Progress->UpdateRunStatusInfo(Name, Value);
      });
    thread->FreeOnTerminate = true;
    // The handler is attached only to this thread object, which makes the static_cast valid.
    // Progress is captured as a plain pointer, hence the caller's duty to keep it alive.
    thread->OnTerminate = [Progress, Done = std::move(OnDone)](TZOVAThread* Sender) {
      auto& t = static_cast<TAlignConcatThread&>(*Sender);
      if (Done)
        Done(t);
      else
        ConcatenateFilesDone(t, Progress);
    };
    if (Progress) Progress->Show();
    TAlignConcatThread* raw = thread.get();
    // The unique_ptr still owns the thread during this call, so an exception from Start destroys
    // it and ends in the handler below.
    raw->Start();
    // Running now; it frees itself when done.
    return thread.release();
  } catch (const std::exception& e) {
    if (Progress) Progress->Hide();
    ReportLaunchError(e);
    return nullptr;
  }
}

bool OpenConcatenatedAlignments(const std::string& Folder, bool CreateExplorers) {
  std::unique_ptr<TDataFileInfo> info;
  try {
    // Done before the progress window is created, so a question to the user or an early error
    // appears without it.
    info = DeriveConcatenationInfo(Folder);
  } catch (const std::exception& e) {
    ReportLaunchError(e);
    return false;
  }
  std::unique_ptr<IReaderProgress> progress = CreateReaderProgress(ReaderCaption(": Concatenating Alignments"));
  progress->UpdateRunStatusInfo("Folder", Folder);
  progress->UpdateRunStatusInfo("Status", "Reading alignment files");
  progress->HideAnalysisOptions();
  progress->Show();
  // The join blocks this thread, so pending events are handled now to let the window paint first.
  ProcessPendingEvents();

  // The work of the thread, run here; the object is never started.
  TAlignConcatThread worker(Folder, std::move(info));
  // The callbacks keep this plain pointer. The window is declared before the worker and so is
  // destroyed after it.
  IReaderProgress* p = progress.get();
  worker.SetUpdateRunStatusInfoProc([p](const std::string& Name, const std::string& Value) {
    p->UpdateRunStatusInfo(Name, Value);
    ProcessPendingEvents();
  });
  // Events are handled before the flag is read, because a click on Cancel arrives only through
  // them. Returning true makes the join raise EAbort.
  worker.SetCheckCancel([p](int32_t Percent, const std::string&) {
    p->SetProgress(Percent);
    ProcessPendingEvents();
    return p->GetUserCancelled();
  });
  try {
    // EAbort is also a std::exception, so its handler must stay first; otherwise a stop by the
    // user would be shown as a failure.
    worker.ConcatenateFiles();
  } catch (const EAbort&) {
    // The user stopped it and knows.
    progress->Hide();
    return false;
  } catch (const std::exception& e) {
    progress->Hide();
    Dialogs().ShowMessage(std::string(MsgFailedToConcatenate) + UserErrorText(e));
    return false;
  }
  std::unique_ptr<TSequenceList> sequences = worker.TakeSequences();
  const bool installed = SetupConcatenatedSequencesInformation(*sequences, worker.TakeAllDomainInfo(), progress.get(),
                                                               CreateExplorers, &worker.GetDataFileInfo());
  progress->Hide();
  return installed;
}

}  // namespace zova
