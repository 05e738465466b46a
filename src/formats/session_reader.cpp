/*
 * Opens a saved data session by reading the whole file into memory, decoding it from there, and
 * only then swapping the result in as the active data. A sequence session is rebuilt into a data
 * set plus an explorer view; a distance session comes ready from its own reader. Both stay in
 * local objects until the end-of-session check has passed, after which they are handed to the
 * active-data setters and the host. A failure at any step lands in one handler that shows the
 * message.
 */
#include "formats/session_reader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/zova_switches.h"
#include "data/data_export.h"
#include "data/data_session.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "formats/open_data_file.h"

namespace zova {

namespace {

// Turns the read position into a percentage: 512 of 2,048 bytes gives 25. A failed stream reports
// -1 and an empty file has size 0; both leave the bar as it was, but pending events are still
// processed.
void UpdateSessionProgress(std::istream& Stream, IRuntimeProgress& Progress, int64_t Size) {
  const int64_t position = static_cast<int64_t>(Stream.tellg());
  if (Size > 0 && position >= 0) Progress.SetProgress(static_cast<int32_t>(position * 100 / Size));
  ProcessPendingEvents();
}

// The whole file in memory; raises the open failure with the system's reason.
std::string LoadSessionFile(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError(std::string(MsgUnableToOpenSessionForReading) + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators stop at a read error just as at the end of the file, so bad() is what tells a
  // partial read from a complete one.
  if (in.bad()) throw EFileError(std::string(MsgUnableToOpenSessionForReading) + std::strerror(errno));
  return bytes;
}

// A sequence data set and its explorer state, read whole before anything is installed.
struct TRestoredSeqSession {
  // Both are null by default; ProcessDataSessionFile tests Data to see which kind of session was
  // read.
  std::unique_ptr<TD_InputSeqData> Data;
  std::unique_ptr<TSeqExplorerView> View;
};

TRestoredSeqSession RestoreSequenceSession(std::istream& Stream, int32_t Version, IRuntimeProgress& Progress,
                                           const std::string& FileName, int64_t Size) {
  TRestoredSeqSession session;
  Progress.UpdateRunStatusInfo("Status", "Reading data from saved session");
  session.Data = std::make_unique<TD_InputSeqData>();
  TD_InputSeqData& data = *session.Data;
  // Sequence bytes go into buffers obtained from the new data set itself, while everything else
  // arrives in the image.
  std::unique_ptr<TSeqDataSessionImage> image =
      ReadSeqDataSessionBody(Stream, Version, [&data](size_t Bytes) { return data.AddSequenceBuffer(Bytes); });
  UpdateSessionProgress(Stream, Progress, Size);

  Progress.UpdateRunStatusInfo("Status", "Re-creating objects from data");
  session.View = std::make_unique<TSeqExplorerView>();
  // Must come before the moves below, while the image still holds its taxa and domain objects.
  RestoreSeqExplorerView(*image, *session.View);

  // Read before OtuInfos is moved out of the image; without taxa the count is 0.
  const int32_t n = image->OtuInfos ? image->OtuInfos->GetNoOfOtus() : 0;
  data.SetDataFileName(FileName);
  data.SetIsNuc(image->IsNuc);
  data.SetIsAmino(image->IsAmino);
  data.SetIsCoding(image->IsCoding);
  data.SetGapSym(image->GapSym);
  data.SetMissSym(image->MissSym);
  data.SetIdenSym(image->IdenSym);
  data.SetNoOfTaxa(n);
  data.SetOtuInfos(std::move(image->OtuInfos));
  data.SetNoOfSites(image->NoOfMarkedSites);
  data.SetDomainMarks(std::move(image->DomainMarks));
  data.SetAllDomainInfo(std::move(image->DomainInfos));
  data.SetCodeName(image->CodeName);
  // An empty table is not installed, so the data set keeps the one it has.
  if (!image->CodeTable.empty()) data.SetCodeTable(image->CodeTable);
  for (auto& hit : image->SearchResults) data.AddSearchResult(std::move(hit));

  // The display order follows the show-only-selected choice; the translated
  // view is the explorer's to rebuild when it takes the view state over.
  TSeqDataExplorerState& state = data.ViewState();
  state.DispSelTaxaItem = session.View->DispSelTaxaItem;
  state.DispSelTaxaRestored = session.View->DispSelTaxaRestored;
  state.CurAttrDisp = session.View->CurAttrDisp;
  state.DispTranslated = false;

  Progress.UpdateRunStatusInfo("Status", "Preparing visual");
  data.Initialize();
  data.RestoreSessionSiteState(*image);
  // Cleared after all the setup, so a session just opened does not start out marked as changed.
  if (data.GetDomainMarks()) data.GetDomainMarks()->IsDirty = false;
  if (data.GetOtuInfos()) data.GetOtuInfos()->IsDirty = false;
  UpdateSessionProgress(Stream, Progress, Size);
  Progress.UpdateRunStatusInfo("Status", "Done restoring saved session");
  return session;
}

}  // namespace

bool ProcessDataSessionFile(const std::string& FileName) {
  std::unique_ptr<IReaderProgress> progress;
  bool result = false;
  try {
    // Read before the progress window exists, so an unreadable file brings up only the error; the
    // handler therefore tests progress for null.
    const std::string bytes = LoadSessionFile(FileName);
    progress = CreateReaderProgress(ReaderCaption(ReadingSavedSessionCaption));
    progress->UpdateRunStatusInfo("Session File", FileName);
    progress->UpdateRunStatusInfo("Status", "Reading header");
    progress->HideAnalysisOptions();
    progress->Show();
    ProcessPendingEvents();

    std::istringstream stream(bytes);
    const int64_t size = static_cast<int64_t>(bytes.size());
    const TDataSessionHeader header = ReadDataSessionHeader(stream);
    if (header.IsOlderVersion()) {
      // The window is hidden so that it does not cover the warning; reading goes on with the older
      // version's number.
      progress->Hide();
      if (!IsSessionTest) ShowWarningMessage(MsgOlderSessionVersion);
    }
    ProcessPendingEvents();

    // Everything is read and checked before the new data set becomes active.
    TRestoredSeqSession sequences;
    TDistDataSession distances;
    if (header.Kind == SessionKindSequences) {
      sequences = RestoreSequenceSession(stream, header.Version, *progress, FileName, size);
    } else {
      progress->UpdateRunStatusInfo("Status", "Opening Distance Data File");
      progress->UpdateRunStatusInfo("Status", "Restoring Organizational Taxa Unit info and Distances");
      distances = ReadDistDataSessionBody(stream, header.Version);
      UpdateSessionProgress(stream, *progress, size);
    }
    progress->Hide();
    ProcessPendingEvents();
    // The last check that can reject the file. It must stay ahead of the setters below, or a
    // damaged file could replace the active data.
    ReadDataSessionEnd(stream);

    IDataFileOpenerHost& host = DataFileOpenerHost();
    TSnTokenCode dataType;
    if (sequences.Data) {
      // Read before Data is moved away in the next statement.
      dataType = sequences.Data->GetIsNuc() ? snNucleotide : snProtein;
      SetActiveSeqData(std::move(sequences.Data));
      host.SeqExplorerRestored(std::move(sequences.View));
    } else {
      dataType = snDistance;
      SetActiveDistData(std::move(distances.Data));
      host.DistExplorerRestored(std::make_unique<TDistExplorerView>(distances.View));
    }
    host.UpdateMainWindow(FileName, header.Title, header.Description, dataType);
    result = true;
  } catch (const std::exception& e) {
    if (progress) progress->Hide();
    // The main window's data texts describe no data any more when none is active.
    if (!D_InputSeqData && !D_InputDistData) DataFileOpenerHost().UpdateMainWindow({}, {}, {}, snNucleotide);
    // The reason follows the fixed prefix. Nothing is rethrown, so callers learn of the failure
    // from the false result.
    ShowErrorMessage(EZovaError(std::string(MsgUnableToOpenSession) + UserErrorText(e)));
    result = false;
  }
  if (progress) progress->Hide();
  if (IsSessionTest) DataFileOpenerHost().SessionTestFinished();
  return result;
}

}  // namespace zova
